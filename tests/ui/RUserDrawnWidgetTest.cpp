/*
 * Checks the user-drawn page widget by building it over small data sets and looking at pixels,
 * contour levels and exported files. The fixture holds a fake main window with a fixed date, a
 * parent frame that gives the page its size, and one data object per plot kind; tests pick a kind
 * and pass the matching untyped pointer. Images are read back through Qt, and through libtiff and
 * giflib for what Qt does not give. The PostScript preamble is static state, so the test that sets
 * it also clears it again.
 */
#include "ui/RUserDrawnWidget.h"

#include "../drawing/Ghostscript.h"
#include "../drawing/LabelFonts.h"
#include "ScriptedWindow.h"
#include "Shots.h"
#include "datawindows/RField.h"
#include "datawindows/RMisfitField.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "util/AppStatus.h"

#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector>

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A window with a fixed identifier and date, installed for its lifetime.
class PageWindow : public ScriptedWindow
{
public:
    // The destructor installs null, not an earlier object, so the lifetimes of two such windows
    // must not overlap.
    PageWindow() { RMainWindowServices::install(this); }
    ~PageWindow() override { RMainWindowServices::install(nullptr); }
    // With all four flags set the result is "Quelara 4.1 64 bit Linux", the wording that the image
    // test expects inside the description.
    QString appIdentifierString(bool name, bool version, bool bits, bool platform) override
    {
        QStringList parts;
        if (name)
            parts << "Quelara";
        if (version)
            parts << "4.1";
        if (bits)
            parts << "64 bit";
        if (platform)
            parts << "Linux";
        return parts.join(' ');
    }
    QDateTime currentDateTime() override { return QDateTime(QDate(2026, 3, 7), QTime(9, 30)); }
};

// The points of an x-y-z plot: a plane of values over 0..10 x 0..5.
void fillField(RField& field, int n, double (*value)(double x, double y))
{
    // Needs n of at least 2, because the steps divide by n - 1. With n = 15 the last index 14
    // gives exactly x = 10 and y = 5.
    field.setup(n * n, "Temperature [degC]", "Pressure [dbar]", "Density", false, false, false, false);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j, ++k) {
            field.xData[k] = 10.0 * i / (n - 1);
            field.yData[k] = 5.0 * j / (n - 1);
            field.zData[k] = value(field.xData[k], field.yData[k]);
            field.valid[k] = 1;
        }
    }
    field.pointCount = k;
}

// The TIFF tag ImageDescription as libtiff reads it; Qt's reader does not give it.
QString tiffDescription(const QString& path)
{
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "r");
    if (!tiff)
        return "<unreadable>";
    char* text = nullptr;
    // The text belongs to the open TIFF, so it is copied into a QString before TIFFClose. A file
    // without the tag gives a null string, which differs from the marker for a file that cannot be
    // opened.
    const QString description
        = TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text) == 1 ? QString::fromUtf8(text) : QString();
    TIFFClose(tiff);
    return description;
}

// The comment and the global colour map of a GIF file as giflib reads them; Qt's reader gives
// neither.
struct GifContents
{
    QByteArray comment;
    QVector<QRgb> colors;
};

// A file that cannot be opened or decoded, or that holds no image, gives empty contents; the
// callers' comparisons then fail instead of crashing.
GifContents readGif(const QString& path)
{
    GifContents contents;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    if (!gif)
        return contents;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        // Extension blocks ahead of the first image hang on that image once the file is slurped.
        // Their bytes carry no terminating zero, hence the explicit length.
        for (int i = 0; i < gif->SavedImages[0].ExtensionBlockCount; ++i) {
            const ExtensionBlock& block = gif->SavedImages[0].ExtensionBlocks[i];
            if (block.Function == COMMENT_EXT_FUNC_CODE)
                contents.comment += QByteArray(reinterpret_cast<const char*>(block.Bytes), block.ByteCount);
        }
        // Falls back to the first image's own map when there is no global one; with neither, the
        // loop below does not run and the colours stay empty.
        const ColorMapObject* map = gif->SColorMap ? gif->SColorMap : gif->SavedImages[0].ImageDesc.ColorMap;
        for (int i = 0; map && i < map->ColorCount; ++i)
            contents.colors << qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    }
    // Closing frees the saved images and colour maps, so it has to come after the copying above.
    DGifCloseFile(gif, &error);
    return contents;
}

// QRect's bottom() and right() are the last row and column inside it, hence the inclusive loops.
// The mask drops alpha, and the area must lie within the image.
int nonWhitePixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += (image.pixel(x, y) & 0xffffff) != 0xffffff;
    return count;
}

// The data objects of every kind, made small.
struct Pages
{
    Pages()
    {
        for (int i = 0; i < 200; ++i) {
            // Stays within 1 to 9, so no value falls outside the histogram's range 0 to 10.
            values.push_back(5 + 4 * std::sin(i * 0.37));
            // Together with the next line this lays out 20 columns by 10 rows. Index 25 is column
            // 5, row 1: x = 50 / 19 = 2.63 and y = 10 / 9 = 1.11; the integer division i / 20
            // picks the row.
            xs.push_back(10.0 * (i % 20) / 19);
            ys.push_back(10.0 * (i / 20) / 9);
        }
        histogram = std::make_unique<RHistogram>(20, 0, 10, int(values.size()), values.data(), "Temperature");
        histogram2D = std::make_unique<RHistogram2D>(10, 0, 10, 10, 0, 10, int(xs.size()), xs.data(), ys.data(),
                                                     "Longitude", "Latitude");
        misfitPoints.setup(int(xs.size()), "Distance [km]", "Depth [m]", "Salinity", false, false, false, false);
        for (int i = 0; i < int(xs.size()); ++i) {
            misfitPoints.xData[i] = xs[size_t(i)];
            misfitPoints.yData[i] = ys[size_t(i)];
            misfitPoints.zData[i] = values[size_t(i)];
            misfitPoints.valid[i] = 1;
            estimates.push_back(values[size_t(i)] + 0.5 * std::cos(i * 0.5));
        }
        misfitPoints.pointCount = int(xs.size());
        owner = std::make_unique<RWindow>(nullptr, 0, 10, 20, 2, 0, 10, 10, 3, static_cast<QPaintDevice*>(nullptr));
        // Takes the raw buffer of the estimates only after the last push_back, since a growing
        // vector would move it.
        misfits = std::make_unique<RMisfitField>(owner.get(), RColorScale(), &misfitPoints, estimates.data(), 1.0);
        // A plain x-z curve: the y axis has no title and its data are not filled. x runs from 30
        // to 39.8 and z from 20 to 27.35.
        curve.setup(50, "Salinity", "", "Density", false, false, false, false);
        for (int i = 0; i < 50; ++i) {
            curve.xData[i] = 30 + i * 0.2;
            curve.zData[i] = 20 + i * 0.15;
            curve.valid[i] = 1;
        }
        curve.pointCount = 50;
        fillField(plane, 15, [](double x, double y) { return 2 * x + y; });
    }
    // The static type is lost here, so the kind handed to the widget must be the one asked for
    // here. Kind 4 takes the default branch.
    void* data(int kind)
    {
        switch (kind) {
        case 0:
            return histogram.get();
        case 1:
            return histogram2D.get();
        case 2:
            return misfits.get();
        case 3:
            return &curve;
        default:
            return &plane;
        }
    }

    std::vector<double> values, xs, ys, estimates;
    std::unique_ptr<RHistogram> histogram;
    std::unique_ptr<RHistogram2D> histogram2D;
    RField misfitPoints;
    // Declared before the misfit field that is given its pointer: members die in reverse order, so
    // the window outlives it.
    std::unique_ptr<RWindow> owner;
    std::unique_ptr<RMisfitField> misfits;
    RField curve;
    RField plane;
};

class UserDrawnWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        labelRenderer();
        frame.resize(870, 620);
    }
    std::unique_ptr<RUserDrawnWidget> page(int kind, void* data, double scale = 1)
    {
        // The cast lets a test pass a number that is no plot kind, such as 5.
        return std::make_unique<RUserDrawnWidget>(&frame, &window, RUserDrawnWidget::UDWType(kind), data, scale);
    }

    PageWindow window;
    QFrame frame;
    Pages pages;
    QTemporaryDir dir;
};

} // namespace

TEST_F(UserDrawnWidget, EveryKindDrawsInsideItsPlotAndOthersDrawAWhitePage)
{
    for (int kind = 0; kind <= 4; ++kind) {
        auto widget = page(kind, pages.data(kind));
        EXPECT_EQ(widget->size(), frame.size()) << kind;
        const QImage image = widget->grab().toImage();
        saveShot(image, QStringLiteral("page_kind%1.png").arg(kind));
        // The middle third lies inside the plot, away from titles and axes. For an 870 x 620 image
        // it is 290 x 206 pixels, so more than 298 of them must be coloured.
        const QRect plot(image.width() / 3, image.height() / 3, image.width() / 3, image.height() / 3);
        EXPECT_GT(nonWhitePixels(image, plot), plot.width() * plot.height() / 200) << kind;
        EXPECT_FALSE(widget->boundingRectPS().isNull()) << kind;
    }
    // The pointer only has to be non-null here; the page must stay white and its box null.
    int unknown = 0;
    auto widget = page(5, &unknown);
    const QImage image = widget->grab().toImage();
    EXPECT_EQ(nonWhitePixels(image, image.rect()), 0);
    EXPECT_TRUE(widget->boundingRectPS().isNull());
}

TEST_F(UserDrawnWidget, XyzPlotContoursFromZeroWithinTheValueRange)
{
    // 2x + y over 0..10 x 0..5: values 0..25.
    auto widget = page(4, &pages.plane);
    const QMap<double, RContourSpec>& levels = widget->contourSpecs();
    ASSERT_FALSE(levels.isEmpty());
    EXPECT_EQ(levels.firstKey(), 0);
    EXPECT_LE(levels.lastKey(), 25);
    for (auto it = levels.begin(); it != levels.end(); ++it) {
        EXPECT_EQ(it.value().lineColor, 15);
        EXPECT_EQ(it.value().labelColor, 15);
        EXPECT_EQ(it.value().lineStyle, lsSolid);
        EXPECT_EQ(it.value().lineWidth, LineWidth(3));
        EXPECT_EQ(it.value().labelCount, 1);
        EXPECT_EQ(it.value().fontSize, 12);
        EXPECT_EQ(it.value().fillColor, -1);
    }
    // The widget works on the caller's field: constructing the page has left the estimated grid in
    // it.
    EXPECT_TRUE(pages.plane.estimated);
    EXPECT_EQ(pages.plane.nx, 250);
    EXPECT_EQ(pages.plane.ny, 200);

    // Neither field has a level: one runs from -1 down to -16, below the first level at zero, and
    // the other has no range to divide.
    struct
    {
        const char* name;
        double (*value)(double, double);
    } noLevels[] = {
        {"all negative", [](double x, double y) { return -1 - x - y; }},
        {"all equal", [](double, double) { return 3.0; }},
    };
    for (const auto& c : noLevels) {
        RField field;
        fillField(field, 6, c.value);
        auto flat = page(4, &field);
        EXPECT_TRUE(flat->contourSpecs().isEmpty()) << c.name;
        const QImage image = flat->grab().toImage();
        EXPECT_GT(nonWhitePixels(image, image.rect()), 1000) << c.name;
        // Even a field of equal values must end up with a colour range of non-zero width.
        EXPECT_LT(flat->colorScale().zMin, flat->colorScale().zMax) << c.name;
    }
}

TEST_F(UserDrawnWidget, ImagesAreTheDpiTimesTheWidgetWithTheirDescription)
{
    auto widget = page(1, pages.data(1));
    const QString description = "Created by Quelara 4.1 64 bit Linux on 7. Mar 2026";
    // 870 * 300 / 72 is 3625; the height 2583.33 is cut to 2583.
    const int w = int(870 * 300.0 / 72);
    const int h = int(620 * 300.0 / 72);
    const AppStatus::ID before = *AppStatus::instance();
    for (const char* suffix : {"png", "gif", "jpg", "tif"}) {
        const QString path = dir.filePath(QStringLiteral("page.%1").arg(suffix));
        ASSERT_EQ(widget->exportGraphics(path, 300, 72), 0) << suffix;
        // An export may change the application status while it runs but has to leave it as it was.
        EXPECT_EQ(*AppStatus::instance(), before);
        QImageReader reader(path);
        EXPECT_EQ(reader.size(), QSize(w, h)) << suffix;
        EXPECT_FALSE(reader.read().isNull()) << suffix;
        if (QString(suffix) == "tif") {
            EXPECT_EQ(tiffDescription(path), description);
            continue;
        }
        if (QString(suffix) != "gif") {
            EXPECT_EQ(QImageReader(path).text("Description"), description) << suffix;
            continue;
        }
        const GifContents gif = readGif(path);
        EXPECT_EQ(QString::fromUtf8(gif.comment), description);
        const QVector<QRgb> table = widget->colorScale().colorTable();
        // The GIF map may be longer than the colour table, as its size is a power of two. The
        // assertion also guards the indexing below.
        ASSERT_GE(gif.colors.size(), table.size());
        for (int i = 0; i < table.size(); ++i)
            EXPECT_EQ(gif.colors[i] & 0xffffff, table[i] & 0xffffff) << i;
    }
    // Asks for 1,740,000,000 by 1,240,000,000 pixels. Both sides still fit in an int, yet the
    // export must report failure.
    EXPECT_EQ(widget->exportGraphics(dir.filePath("page.png"), 2000000, 1), 1);
    EXPECT_EQ(widget->exportGraphics(dir.filePath("missing/page.png"), 300, 72), 10);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

TEST_F(UserDrawnWidget, PostScriptBoxIsTheDrawingsGrownByTenPoints)
{
    for (int kind : {0, 3, 4}) {
        auto widget = page(kind, pages.data(kind));
        // Paints the page first, so that the box read next is that of a finished drawing.
        widget->grab();
        const QRect drawn = widget->boundingRectPS();
        const QString path = dir.filePath(QStringLiteral("page%1.eps").arg(kind));

        // Without a preamble the export must fail before it leaves a file behind.
        RPostscript::setPreamble(QString());
        EXPECT_EQ(widget->exportGraphics(path, 300, 72), QEL::PSPreambleNotFound) << kind;
        EXPECT_FALSE(QFile::exists(path));

        RPostscript::setPreamble(prologPath());
        ASSERT_EQ(widget->exportGraphics(path, 300, 72), QEL::NoErr) << kind;
        RPostscript::setPreamble(QString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        const QRegularExpressionMatch box
            = QRegularExpression("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)").match(text);
        ASSERT_TRUE(box.hasMatch()) << kind;
        // The drawing's box has y pointing up, so bottom() is the smaller y and top() the larger.
        // Left 50, bottom 40, right 500, top 400 would give the box 40 30 510 410.
        EXPECT_EQ(box.captured(1).toInt(), drawn.left() - 10) << kind;
        EXPECT_EQ(box.captured(2).toInt(), drawn.bottom() - 10) << kind;
        EXPECT_EQ(box.captured(3).toInt(), drawn.right() + 10) << kind;
        EXPECT_EQ(box.captured(4).toInt(), drawn.top() + 10) << kind;
        EXPECT_TRUE(runGhostscript({"-sDEVICE=bbox", path})) << kind;
    }
}
