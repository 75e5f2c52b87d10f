// Draws the compass rose that the station filter and the map properties show between their four
// domain edits: eight points, the cardinal ones long and dark, on a transparent ground. The PNG is
// kept in resources/ so that every build shows the same picture; run this program to draw it again:
//     drawwindrose <path of windrose.png>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

constexpr int side = 88;
const QColor navy(18, 52, 96);
const QColor sea(24, 120, 186);
const QColor pale(236, 246, 252);

// One point of the rose from the centre towards the angle (degrees clockwise from north), as two
// halves: the left one light, the right one in the colour, so that the rose looks lit from one side.
void drawPoint(QPainter& p, const QPointF& c, double angle, double length, double width, const QColor& color)
{
    const double a = angle * M_PI / 180.0;
    const QPointF tip = c + QPointF(std::sin(a), -std::cos(a)) * length;
    const QPointF left = c + QPointF(std::sin(a - M_PI / 2), -std::cos(a - M_PI / 2)) * width;
    const QPointF right = c + QPointF(std::sin(a + M_PI / 2), -std::cos(a + M_PI / 2)) * width;
    QPainterPath light;
    light.moveTo(c);
    light.lineTo(left);
    light.lineTo(tip);
    light.closeSubpath();
    QPainterPath dark;
    dark.moveTo(c);
    dark.lineTo(tip);
    dark.lineTo(right);
    dark.closeSubpath();
    p.setPen(QPen(navy, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(pale);
    p.drawPath(light);
    p.setBrush(color);
    p.drawPath(dark);
}

QImage windRose()
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(side / 2.0, side / 2.0);
    const double r = side / 2.0 - 2;
    p.setPen(QPen(sea, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, 0.62 * r, 0.62 * r);
    for (int k = 0; k < 4; ++k)
        drawPoint(p, c, 45 + 90 * k, 0.62 * r, 0.13 * r, sea);
    for (int k = 0; k < 4; ++k)
        drawPoint(p, c, 90 * k, r, 0.17 * r, navy);
    p.setPen(QPen(navy, 1.0));
    p.setBrush(pale);
    p.drawEllipse(c, 0.07 * r, 0.07 * r);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: drawwindrose <path of windrose.png>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (!windRose().save(path, "PNG")) {
        std::fprintf(stderr, "Could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
