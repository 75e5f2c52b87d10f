// Draws the program's own artwork: the start-screen and about-box logos and the 24 × 24 view-button
// icons. The PNGs are kept in resources/ so that every build shows the same pictures whatever fonts
// the machine has; run this program to draw them again:
//     drawartwork <folder of the logos> <folder of the icons>

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

// These plain colour values need no application object, so they can be built before main runs.
// Changing navy alters the lowest wave, the sample outlines, the rim and the word together; sea
// also colours the start screen's tagline.
const QColor navy(18, 52, 96);
const QColor sea(24, 120, 186);
const QColor foam(120, 190, 230);

// The mark: a round window on the sea with a profile of three measured levels falling through it.
void drawMark(QPainter& p, const QRectF& box)
{
    // The box has to be square: the radius comes from the width alone, and every offset and nearly
    // every stroke below scales with it.
    const double r = box.width() / 2.0;
    const QPointF c = box.center();
    p.save();
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    p.setClipPath(disc);
    p.fillRect(box, QColor(236, 246, 252));
    // Three waves, darker downwards.
    const QColor waves[] = {foam, sea, navy};
    // Each wave is filled down to the bottom of the box, so a later one paints over the lower part
    // of the one before and the order must stay top to bottom. In the start logo r is 60 and the
    // centre is at y 75, which puts the mean levels at 64.2, 84.6 and 105, each swinging by 5.4.
    for (int k = 0; k < 3; ++k) {
        const double y0 = c.y() - 0.18 * r + k * 0.34 * r;
        QPainterPath wave;
        wave.moveTo(box.left(), box.bottom());
        for (int i = 0; i <= 64; ++i) {
            const double x = box.left() + box.width() * i / 64.0;
            // Across the box (x - left) / r goes from 0 to 2, so the sine covers 6.6 radians, a
            // little over one period; k * 1.1 shifts the waves against each other.
            wave.lineTo(x, y0 + 0.09 * r * std::sin((x - box.left()) / r * 3.3 + k * 1.1));
        }
        wave.lineTo(box.right(), box.bottom());
        wave.closeSubpath();
        p.fillPath(wave, waves[k]);
    }
    // Drops the circular clip, whose edge would otherwise cut into the antialiased outside of the
    // rim.
    p.restore();
    // The profile: a line with its samples.
    p.setPen(QPen(Qt::white, std::max(1.0, 0.07 * r), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF samples[] = {c + QPointF(-0.12 * r, -0.55 * r), c + QPointF(0.05 * r, -0.05 * r),
                               c + QPointF(0.22 * r, 0.32 * r), c + QPointF(0.26 * r, 0.62 * r)};
    p.drawPolyline(samples, 4);
    p.setBrush(Qt::white);
    p.setPen(QPen(navy, std::max(1.0, 0.04 * r)));
    // The dots come after the polyline so that they cover its joints.
    for (const QPointF& s : samples)
        p.drawEllipse(s, 0.1 * r, 0.1 * r);
    // Without clearing the white brush, the rim's ellipse would be filled and hide the whole
    // picture.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(navy, std::max(1.5, 0.09 * r)));
    // The radius is reduced by half the stroke width so the rim ends exactly at r: for r = 60 the
    // pen is 5.4 wide and the radius 57.3.
    p.drawEllipse(c, r - 0.045 * r, r - 0.045 * r);
}

QFont wordFont(double pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Pixel sizes rather than points keep the layout independent of the screen resolution; a
    // fraction is cut off.
    font.setPixelSize(int(pixelSize));
    return font;
}

void drawWord(QPainter& p, const QRectF& box, double pixelSize, Qt::Alignment align)
{
    p.setFont(wordFont(pixelSize));
    p.setPen(navy);
    p.drawText(box, int(align), QStringLiteral("Quelara"));
}

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is painted
    // with transparency.
    image.fill(Qt::transparent);
    return image;
}

// Start screen: the mark beside the name and a line under it.
QImage startLogo()
{
    // The text is measured first because the image width depends on it. This needs a running
    // QGuiApplication and the same size, 68, as the drawWord call below.
    const double wordWidth = QFontMetricsF(wordFont(68)).horizontalAdvance(QStringLiteral("Quelara"));
    QImage image = canvas(150 + int(std::ceil(wordWidth)) + 16, 150);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawMark(p, QRectF(12, 15, 120, 120));
    drawWord(p, QRectF(150, 18, wordWidth + 8, 86), 68, Qt::AlignLeft | Qt::AlignVCenter);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(17);
    p.setFont(small);
    p.setPen(sea);
    p.drawText(QRectF(153, 98, wordWidth, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ocean station data"));
    return image;
}

// About box: the mark above the name.
QImage aboutLogo()
{
    QImage image = canvas(200, 200);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawMark(p, QRectF(45, 8, 110, 110));
    drawWord(p, QRectF(0, 126, 200, 60), 40, Qt::AlignHCenter | Qt::AlignVCenter);
    return image;
}

// The icons are drawn on a 24-pixel grid with antialiased strokes about 2 pixels wide.
using Painter = void (*)(QPainter&, const QColor&);

// The cells start at 3 and 13.5 and are 7.5 wide, so they end at 10.5 and 21, leaving a gap and
// margins of 3 before the stroke is added.
void grid(QPainter& p, const QColor& c, bool filled)
{
    p.setPen(QPen(c, 1.6));
    p.setBrush(filled ? QBrush(c) : QBrush(Qt::NoBrush));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRoundedRect(QRectF(3.0 + col * 10.5, 3.0 + row * 10.5, 7.5, 7.5), 1.2, 1.2);
}

void arrow(QPainter& p, const QColor& c, bool redo)
{
    p.save();
    if (redo) {
        // Together these two calls map x to 24 - x, moving the arrow tip from 2 to 22. Swapped,
        // they would push the drawing off the canvas.
        p.translate(24, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath bend;
    bend.moveTo(6.5, 9.5);
    bend.lineTo(14.0, 9.5);
    bend.cubicTo(22.0, 9.5, 22.0, 20.0, 14.0, 20.0);
    bend.lineTo(9.0, 20.0);
    p.drawPath(bend);
    // The head is filled without an outline, which would enlarge it; it covers the round start of
    // the shaft at x = 6.5.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const QPointF head[] = {QPointF(2.0, 9.5), QPointF(9.0, 4.0), QPointF(9.0, 15.0)};
    p.drawPolygon(head, 3);
    p.restore();
}

void plus(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 4.5), QPointF(12, 19.5));
    p.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
}

void disk(QPainter& p, const QColor& c)
{
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(3.5, 3.5);
    body.lineTo(17.0, 3.5);
    body.lineTo(20.5, 7.0);
    body.lineTo(20.5, 20.5);
    body.lineTo(3.5, 20.5);
    body.closeSubpath();
    p.drawPath(body);
    // Shutter and label.
    p.setBrush(c);
    p.drawRect(QRectF(7.5, 3.5, 8.0, 5.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(6.5, 12.5, 11.0, 8.0));
}

// The variant flag goes straight to the drawing function: filled for grid, mirrored for arrow.
QImage icon(void (*draw)(QPainter&, const QColor&, bool), const QColor& c, bool variant)
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, c, variant);
    return image;
}

QImage icon(Painter draw, const QColor& c)
{
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, c);
    return image;
}

bool save(const QImage& image, const QString& path)
{
    // The format is given explicitly, so it doesn't depend on the file suffix. Folders aren't
    // created; a missing one makes the save fail.
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is constructed, since that is when Qt picks its
    // platform plugin; offscreen lets the program run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: drawartwork <folder of the logos> <folder of the icons>\n");
        return 2;
    }
    const QDir logos(QString::fromLocal8Bit(argv[1]));
    const QDir icons(QString::fromLocal8Bit(argv[2]));
    const QColor black(20, 20, 20);
    const QColor dark(70, 70, 70);
    const QColor gray(165, 165, 165);
    const QColor red(205, 30, 30);
    bool ok = save(startLogo(), logos.filePath("qel_logo.png"));
    // save stands left of && so that it still runs after an earlier failure; one failed file is
    // reported, the rest are written, and the exit code becomes 1.
    ok = save(aboutLogo(), logos.filePath("qel_about-logo.png")) && ok;
    ok = save(icon(grid, black, false), icons.filePath("black_grid.png")) && ok;
    ok = save(icon(grid, dark, true), icons.filePath("dark_grid.png")) && ok;
    ok = save(icon(arrow, black, false), icons.filePath("black_undo.png")) && ok;
    ok = save(icon(arrow, gray, false), icons.filePath("gray_undo.png")) && ok;
    ok = save(icon(arrow, black, true), icons.filePath("black_redo.png")) && ok;
    ok = save(icon(arrow, gray, true), icons.filePath("gray_redo.png")) && ok;
    ok = save(icon(plus, black), icons.filePath("black_plus.png")) && ok;
    ok = save(icon(disk, black), icons.filePath("black_save.png")) && ok;
    ok = save(icon(disk, red), icons.filePath("red_save.png")) && ok;
    return ok ? 0 : 1;
}
