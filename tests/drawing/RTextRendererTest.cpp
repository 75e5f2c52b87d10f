#include "drawing/RTextAlign.h"
#include "drawing/RTextRenderer.h"
#include "LabelFonts.h"
#include "util/AppStatus.h"
#include "util/Formatting.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {
constexpr double labelSize = 20;

QFont labelFont(const RTextRenderer* renderer, double pointSize)
{
    QFont font(renderer->normalName());
    font.setPointSizeF(pointSize);
    font.setWeight(RTextRenderer::fontWeights[renderer->weight()]);
    font.setItalic(renderer->isItalic());
    return font;
}

double advance(const RTextRenderer* renderer, const QPaintDevice* device, const QString& c, double pointSize)
{
    return QFontMetricsF(labelFont(renderer, pointSize), device).horizontalAdvance(c);
}

QImage blankImage()
{
    QImage image(400, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// A label measured and drawn by the renderer with its anchor at (20, 80).
QImage renderedLabel(RTextRenderer* renderer, const QString& text, DRAWLABELINFO& info)
{
    QImage image = blankImage();
    QPainter painter(&image);
    painter.translate(20, 80);
    RTextAlign(RTextAlign::LeftBottom).setLabelOffset(&info);
    renderer->scanString(&painter, text, labelSize, &info, 0);
    DRAWLABELINFO measured = info;
    renderer->scanString(&painter, text, labelSize, &measured, 1);
    return image;
}

// Plain characters drawn one by one where the label's measurement puts them.
struct Glyph
{
    QString character;
    double sizeFactor;
    double shift;
};

QImage expectedLabel(const RTextRenderer* renderer, const DRAWLABELINFO& info, const std::vector<Glyph>& glyphs)
{
    QImage image = blankImage();
    QPainter painter(&image);
    painter.translate(20, 80);
    double x = info.textX;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        painter.setFont(labelFont(renderer, labelSize * glyphs[k].sizeFactor));
        painter.drawText(QPoint(int(x), int(info.baseY - glyphs[k].shift * info.boxHeight)), glyphs[k].character);
        x += info.charWidths[k];
    }
    return image;
}
} // namespace

TEST(RTextRenderer, SuperscriptsSubscriptsAndSymbolLetters)
{
    RTextRenderer* renderer = labelRenderer();
    const QImage device = blankImage();
    struct
    {
        QString text;
        bool italic;
        std::vector<Glyph> glyphs;
        // Factor on the advance of the character before a superscript.
        double widened;
    } cases[] = {
        {QStringLiteral("T~^2"), true, {{"T", 1, 0}, {"2", 0.625, 0.325}}, 1.2},
        {QStringLiteral("T~^2"), false, {{"T", 1, 0}, {"2", 0.625, 0.325}}, 1},
        {QStringLiteral("O~_2"), true, {{"O", 1, 0}, {"2", 0.625, -0.08}}, 1},
        {QStringLiteral("~$a~#b"), false, {{QString(toQChar('a', 1)), 1, 0}, {"b", 1, 0}}, 1},
        {QStringLiteral("~$~^p"), false, {{QString(toQChar('p', 1)), 0.625, 0.325}}, 1},
        {QStringLiteral("x~"), false, {{"x", 1, 0}, {"~", 1, 0}}, 1},
        {QStringLiteral("5~%~q"), false, {{"5", 1, 0}, {QString(QChar(0x2030)), 1, 0}, {"~", 1, 0}, {"q", 1, 0}}, 1},
    };
    for (const auto& c : cases) {
        renderer->setItalic(c.italic);
        DRAWLABELINFO info;
        const QImage drawn = renderedLabel(renderer, c.text, info);
        ASSERT_EQ(info.charWidths.size(), c.glyphs.size()) << c.text.toStdString();
        double total = 0;
        for (size_t k = 0; k < c.glyphs.size(); ++k) {
            double expected = advance(renderer, &device, c.glyphs[k].character, labelSize * c.glyphs[k].sizeFactor);
            if (k + 1 < c.glyphs.size() && c.glyphs[k + 1].shift > 0)
                expected *= c.widened;
            EXPECT_NEAR(info.charWidths[k], expected, 1e-9) << c.text.toStdString() << " " << k;
            total += info.charWidths[k];
        }
        const double iWidth = advance(renderer, &device, QStringLiteral("I"), labelSize);
        EXPECT_NEAR(info.labelWidth, total + 1.5 * iWidth, 1e-9) << c.text.toStdString();
        EXPECT_TRUE(drawn == expectedLabel(renderer, info, c.glyphs)) << c.text.toStdString();
    }
}

TEST(RTextRenderer, CharacterReferences)
{
    RTextRenderer* renderer = labelRenderer();
    const QString perMille(QChar(0x2030));
    struct
    {
        QString text;
        QStringList characters;
    } cases[] = {
        {QStringLiteral("&#8240;"), {perMille}},
        {QStringLiteral("&#x2030;"), {perMille}},
        {QStringLiteral("&#zz;"), {}},
        {QStringLiteral("&#X2030;"), {}},
        {QStringLiteral("a&b"), {"a", "&", "b"}},
        {QStringLiteral("&#65"), {"&", "#", "6", "5"}},
        {QStringLiteral("~$&#97;a"), {"a", QString(toQChar('a', 1))}},
        {QStringLiteral("&#128512;"), {QString::fromUcs4(U"\U0001F600", 1)}},
    };
    for (const auto& c : cases) {
        DRAWLABELINFO info;
        const QImage drawn = renderedLabel(renderer, c.text, info);
        ASSERT_EQ(info.charWidths.size(), size_t(c.characters.size())) << c.text.toStdString();
        std::vector<Glyph> glyphs;
        for (const QString& ch : c.characters)
            glyphs.push_back({ch, 1, 0});
        EXPECT_TRUE(drawn == expectedLabel(renderer, info, glyphs)) << c.text.toStdString();
    }
}

TEST(RTextRenderer, BoxGeometry)
{
    RTextRenderer* renderer = labelRenderer();
    const QImage device = blankImage();
    for (bool italic : {false, true}) {
        renderer->setItalic(italic);
        const double iWidth = advance(renderer, &device, QStringLiteral("I"), labelSize);
        const double fontHeight = QFontMetricsF(labelFont(renderer, labelSize), &device).height();
        struct
        {
            RTextAlign::TA code;
            double x0;
            double y0;
        } cases[] = {{RTextAlign::LeftBottom, 0, 0}, {RTextAlign::CenterCenter, -0.5, 0.5}, {RTextAlign::RightTop, -1, 1}};
        for (const auto& c : cases) {
            QImage image = blankImage();
            QPainter painter(&image);
            DRAWLABELINFO info;
            RTextAlign(c.code).setLabelOffset(&info);
            renderer->scanString(&painter, QStringLiteral("Label"), labelSize, &info, 0);
            const double w = info.labelWidth;
            const double h = info.boxHeight;
            EXPECT_NEAR(info.fontHeight, fontHeight, 1e-9);
            EXPECT_NEAR(h, 1.3 * fontHeight, 1e-9);
            const double x0 = c.x0 * w;
            const double y0 = c.y0 * h;
            const double xs[5] = {x0, x0 + w, x0 + w, x0, x0};
            const double ys[5] = {y0, y0, y0 - h, y0 - h, y0};
            for (int k = 0; k < 5; ++k) {
                EXPECT_NEAR(info.boxX[k], xs[k], 1e-9);
                EXPECT_NEAR(info.boxY[k], ys[k], 1e-9);
                EXPECT_EQ(info.boxPolygon[k], QPoint(int(xs[k]), int(ys[k])));
            }
            // The text starts three quarters of an "I" inside its box, 0.6 in italics.
            EXPECT_NEAR(info.textX - x0, (italic ? 0.6 : 0.75) * iWidth, 1e-9) << italic;
            EXPECT_NEAR(info.baseY, y0 - 0.366 * fontHeight, 1e-9);
        }
    }

    // Labels shrink to 0.8 while graphics are printed or exported; an empty text does nothing.
    renderer->setItalic(false);
    DRAWLABELINFO plain;
    renderer->scanString(nullptr, QStringLiteral("M"), labelSize, &plain, 0);
    const AppStatus::ID previous = AppStatus::instance()->setAppStatus(AppStatus::Printing);
    DRAWLABELINFO printed;
    renderer->scanString(nullptr, QStringLiteral("M"), labelSize, &printed, 0);
    AppStatus::instance()->setAppStatus(previous);
    EXPECT_NEAR(printed.charWidths[0], advance(renderer, nullptr, QStringLiteral("M"), 0.8 * labelSize), 1e-9);
    EXPECT_LT(printed.charWidths[0], plain.charWidths[0]);
    DRAWLABELINFO untouched;
    untouched.labelWidth = 7;
    renderer->scanString(nullptr, QString(), labelSize, &untouched, 0);
    EXPECT_EQ(untouched.labelWidth, 7);
}

TEST(RTextRenderer, FontSettingsAndPostScriptNames)
{
    RTextRenderer* renderer = labelRenderer();
    struct
    {
        QString family;
        int weight;
        bool italic;
        QString psName;
    } cases[] = {
        {"Times New Roman", 1, true, "Times-Italic"},
        {"Times New Roman", 3, true, "Times-BoldItalic"},
        {"Helvetica", 3, false, "Arial-Bold"},
        {"Courier New", 0, false, "Courier"},
        {"Liberation Sans", 2, false, "Arial"},
        {"times", 3, false, "Arial-Bold"},
    };
    for (const auto& c : cases) {
        renderer->setNormalName(c.family);
        renderer->setWeight(c.weight);
        renderer->setItalic(c.italic);
        EXPECT_EQ(renderer->getPSFontName(), c.psName) << c.family.toStdString();
    }

    renderer->setNormalName(QString());
    EXPECT_EQ(renderer->normalName(), QStringLiteral("times"));
    renderer->setWeight(2);
    renderer->setWeight(4);
    renderer->setWeight(-1);
    EXPECT_EQ(renderer->weight(), 2);
    renderer->setScaleFactor(0);
    renderer->setScaleFactor(-2);
    EXPECT_EQ(renderer->scaleFactor(), 1);
    renderer->setScaleFactor(1.25);
    EXPECT_EQ(renderer->scaleFactor(), 1.25);

    // The font of setFont: size times the scale factor, on the painter.
    QImage image = blankImage();
    QPainter painter(&image);
    renderer->setFont(&painter, false, 8);
    EXPECT_DOUBLE_EQ(painter.font().pointSizeF(), 10);
    EXPECT_EQ(painter.font().weight(), 63);
    renderer->setUnderline(true);
    renderer->setStrikeOut(true);
    renderer->setFont(&painter, false, 8);
    EXPECT_TRUE(painter.font().underline());
    EXPECT_TRUE(painter.font().strikeOut());
    EXPECT_TRUE(renderer->doUnderline() && renderer->doStrikeOut());

    EXPECT_EQ(RTextRenderer::fontWeightNames, QStringList({"light", "normal", "medium", "bold"}));
    EXPECT_EQ(renderer->cmPaperSize(), QSizeF(29.7, 21.0));
    renderer->setPaperFormat(RTextRenderer::Letter);
    EXPECT_EQ(renderer->cmPaperSize(), QSizeF(27.94, 21.59));
    renderer->setPaperFormat(RTextRenderer::A4);
    const double f = RTextRenderer::dfltFontScaleFactor();
    EXPECT_GE(f, 0.9);
    EXPECT_LE(f, 1.5);
}
