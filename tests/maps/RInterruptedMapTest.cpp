#include "maps/RInterruptedMap.h"

#include "../drawing/Ghostscript.h"
#include "../drawing/MapResourceFiles.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;

constexpr int depthId = 0;
constexpr int temperatureId = 1;
// Low resolutions keep the pages small; the geometry scales with them.
constexpr int lowDpi = 40;

// A closed box segment of a ".cdt" file.
CdtSegment box(double west, double east, double south, double north)
{
    return {{{west, south}, {east, south}, {east, north}, {west, north}, {west, south}}, 5};
}

// A view of stations every 30 degrees over the globe, each with two samples of depth and a
// temperature that falls towards the poles; its map window holds every station as valid, and
// the map's layer series (a coastline and one bathymetry layer) lives in a temporary folder.
struct World
{
    World() : collection(dir.filePath(QStringLiteral("world.qel"))), view(nullptr, &collection)
    {
        const std::vector<testcoll::Var> datas = {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                  {"Temperature", "degC", V::BASIC, 3, V::FLOAT}};
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas);
        storage->markOpen();
        for (int lon = -165; lon < 180; lon += 30) {
            for (int lat = -75; lat <= 75; lat += 30) {
                testcoll::StoredStation s;
                s.meta = {{V::METALONGITUDE, lon},
                          {V::METALATITUDE, lat},
                          {V::METAYEAR, 2001},
                          {V::METAMONTH, 3},
                          {V::METADAY, 4}};
                s.metaTexts = {{V::METACRUISE, "C"}, {V::METASTATION, "S"}, {V::METATYPE, "B"}};
                s.sampleCount = 2;
                s.data[depthId].values = {0, 10};
                const double t = 28 - 0.3 * std::abs(lat) + 0.01 * lon;
                s.data[temperatureId].values = {t, t - 1};
                storage->stored.push_back(s);
            }
        }
        collection.setCollection(storage);
        collection.allocMembers();

        series.baseDir = dir.path() + "/";
        series.name = "Series";
        series.type = RMapLayerSeries::SingleFile;
        QDir().mkpath(series.baseDir + "Series/bathymetry");
        writeFile(series.baseDir + "Series/World.cdt", cdtBytes({box(140, 170, -40, -10)}, false));
        writeFile(series.baseDir + "Series/bathymetry/1000m.cdt", cdtBytes({box(150, 160, -30, -20)}, false));

        delete view.geoMap;
        view.geoMap = new RGeographicMap(-180.0, 180.0, -90.0, 90.0, series, true);
        view.setStationFilter(new RStationFilter(&collection, view.geoMap));
        map = new RMapWindow(&view, &collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        for (int id = 0; id < collection.stationCount(); ++id)
            map->validStations.append(id);
        map->validStations.mapWindow = map;
        isoSet = new RIsoVarSet(&collection, &map->validStations, view.geoMap);
        isoSet->setBasicVars();
        view.setIsoVarSet(isoSet);
    }

    // Surface temperature over the map, every step pending.
    RDataWindow* surfaceWindow(RDataWindow::WindowPlotMode mode)
    {
        const int key = isoSet->appendVar(
            new RIsoVariable(isoSet, temperatureId, depthId, RIsoVariable::firstSample), QEL::missINT32);
        auto* w = new RDataWindow(&view, &collection, RDataWindow::SURFACE);
        view.setDataWin(w, 0);
        w->setAxisVariable(RProjector::X, RVarIdentifier(0, RVarIdentifier::IsoVar), false);
        w->setAxisVariable(RProjector::Y, RVarIdentifier(1, RVarIdentifier::IsoVar), false);
        w->setAxisVariable(RProjector::Z, RVarIdentifier(key, RVarIdentifier::IsoVar), false);
        w->setPlotMode(mode);
        w->colorScale.setZRange(0, 30);
        w->setColorBarAlignment(1);
        w->setToDo(RDataWindow::LoadData);
        return w;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RMapLayerSeries series;
    RCollection collection;
    RView view;
    RMapWindow* map = nullptr;
    RIsoVarSet* isoSet = nullptr;
};

// EPS pages use the installed prolog, which defines every procedure they call.
class EpsPrologue
{
public:
    EpsPrologue() : saved(RPostscript::preamble()) { RPostscript::setPreamble(prologPath()); }
    ~EpsPrologue() { RPostscript::setPreamble(saved); }

private:
    QString saved;
};

// The objects of a PostScript document in the order they begin.
QStringList objectNames(const QByteArray& document)
{
    QStringList names;
    static const QRegularExpression begin(QStringLiteral("^%<([^/>][^>]*)>$"), QRegularExpression::MultilineOption);
    auto it = begin.globalMatch(QString::fromLatin1(document));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

TEST(RInterruptedMap, PartTableAndPageGeometryFollowTheCaps)
{
    World w;
    const struct
    {
        bool north, south;
        std::vector<RInterruptedMap::PartID> ids;
        double topCm, bottomCm;
    } cases[] = {
        // The page texts below the lobes keep the bottom low without the south cap too.
        {false, false, {}, 18.75, 0.25},
        {true, false, {RInterruptedMap::NorthCap}, 20.8, 0.25},
        {false, true, {RInterruptedMap::SouthCap}, 18.75, 0.25},
        {true, true, {RInterruptedMap::NorthCap, RInterruptedMap::SouthCap}, 20.8, 0.25},
    };
    for (const auto& c : cases) {
        for (int dpi : {lowDpi, 300}) {
            RInterruptedMap page(w.path("page.png"), &w.series, "Test", c.north, c.south, dpi, false);
            const double p = dpi / 2.54;
            const QPixmap* image = page.page();
            ASSERT_NE(image, nullptr);
            // A4 landscape, each side truncated to whole pixels.
            EXPECT_EQ(image->width(), int(29.7 * p)) << dpi;
            EXPECT_EQ(image->height(), int(21.0 * p)) << dpi;
            const QRect r = page.boundingRect();
            EXPECT_EQ(r.left(), 0);
            EXPECT_EQ(r.right(), int(29.5 * p) - 1);
            EXPECT_EQ(r.top(), image->height() - int(c.topCm * p)) << c.north << c.south << dpi;
            EXPECT_EQ(r.height(), int((c.topCm - c.bottomCm) * p)) << c.north << c.south << dpi;
            ASSERT_EQ(page.partCountAdded(), 6 + int(c.ids.size()));
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(page.partID(i), RInterruptedMap::PartID(i));
            for (size_t k = 0; k < c.ids.size(); ++k)
                EXPECT_EQ(page.partID(6 + int(k)), c.ids[k]);
        }
    }

    // Every part sits in its box of the 28.5 x 13.232265 cm map area from (0.5, 5.0) cm.
    RInterruptedMap page(w.path("page.png"), &w.series, "Test", true, true, lowDpi, false);
    for (int i = 0; i < page.partCountAdded(); ++i) {
        double xl, xo, yl, yo;
        RInterruptedMap::relativeGeometry(page.partID(i), xl, xo, yl, yo);
        double bxl, bxo, byl, byo;
        page.partWindow(i)->geometryBB(bxl, bxo, byl, byo);
        EXPECT_NEAR(bxl, xl * 28.5, 1e-9) << i;
        EXPECT_NEAR(bxo, xo * 28.5 + 0.5, 1e-9) << i;
        EXPECT_NEAR(byl, yl * 13.232265, 1e-9) << i;
        EXPECT_NEAR(byo, yo * 13.232265 + 5.0, 1e-9) << i;
        double west, east, south, north;
        page.partWindow(i)->geographicMap()->domain(west, east, south, north);
        double tw, te, ts, tn;
        RInterruptedMap::domain(page.partID(i), tw, te, ts, tn);
        EXPECT_DOUBLE_EQ(west, tw) << i;
        EXPECT_DOUBLE_EQ(east, te) << i;
        EXPECT_DOUBLE_EQ(south, ts) << i;
        EXPECT_DOUBLE_EQ(north, tn) << i;
    }
    // The lobes share one longitude scale: x length and offset follow from the domain.
    for (int id = 0; id < 6; ++id) {
        double west, east, south, north, xl, xo, yl, yo;
        RInterruptedMap::domain(RInterruptedMap::PartID(id), west, east, south, north);
        RInterruptedMap::relativeGeometry(RInterruptedMap::PartID(id), xl, xo, yl, yo);
        EXPECT_NEAR(xl, (east - west) / 395, 1e-12) << id;
        EXPECT_NEAR(xo, (west + 100) / 395, 1e-12) << id;
    }
}

TEST(RInterruptedMap, ImagePagesOpenAgainAndKeepTransparencyOnlyWhereTheFormatCan)
{
    World w;
    const struct
    {
        const char* name;
        bool transparent;
        int pageAlpha;
    } cases[] = {
        {"page.png", true, 0},   {"page.png", false, 255},  {"page.jpg", true, 255},
        {"page.gif", true, 255}, {"page.tiff", true, 0},    {"page.tiff", false, 255},
    };
    for (const auto& c : cases) {
        const QString path = w.path(c.name);
        QFile::remove(path);
        RInterruptedMap page(path, &w.series, "Quelara 5.2.1", false, false, lowDpi, c.transparent);
        page.draw(w.map, &w.collection);
        EXPECT_EQ(qAlpha(page.page()->toImage().pixel(0, 0)), c.pageAlpha) << c.name << c.transparent;
        const QRect rect = page.boundingRect();
        ASSERT_TRUE(page.writeImage(rect)) << c.name;
        EXPECT_TRUE(page.finish()) << c.name;
        EXPECT_TRUE(page.isWritten()) << c.name;

        QImageReader reader(path);
        const QString description = reader.text(QStringLiteral("Description"));
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << c.name << reader.errorString().toStdString();
        EXPECT_EQ(back.size(), rect.size()) << c.name;
        // The page corner is background: see-through only for a transparent PNG or TIFF.
        EXPECT_EQ(qAlpha(back.pixel(0, 0)), c.pageAlpha) << c.name << c.transparent;
        if (QString(c.name).endsWith("png")) {
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^Created by Quelara 5\\.2\\.1 on \\d{1,2}\\. [A-Z][a-z]{2} "
                                                          "\\d{4}$"))
                            .match(description)
                            .hasMatch())
                << description.toStdString();
        }
    }
}

TEST(RInterruptedMap, EpsPageNamesItsPartsByListIndexAndRunsThroughGhostscript)
{
    World w;
    EpsPrologue prologue;
    const struct
    {
        bool north, south;
        QStringList parts;
    } cases[] = {
        {false, true,
         {"InterruptedMap_Part0", "InterruptedMap_Part1", "InterruptedMap_Part2", "InterruptedMap_Part3",
          "InterruptedMap_Part4", "InterruptedMap_Part5", "InterruptedMap_Part6"}},
        {true, true,
         {"InterruptedMap_Part0", "InterruptedMap_Part1", "InterruptedMap_Part2", "InterruptedMap_Part3",
          "InterruptedMap_Part4", "InterruptedMap_Part5", "InterruptedMap_Part6", "InterruptedMap_Part7"}},
    };
    for (const auto& c : cases) {
        const QString path = w.path("page.eps");
        QFile::remove(path);
        {
            RInterruptedMap page(path, &w.series, "Test", c.north, c.south, lowDpi, false);
            ASSERT_TRUE(page.hasPostscript());
            page.draw(w.map, &w.collection);
            page.drawTitle("Title", 22, 0);
            page.drawCopyright("ACME", 7.25, 0);
            page.drawStamp("Quelara", 7, 0);
            EXPECT_FALSE(page.writeImage(page.boundingRect()));
            // Nothing is complete before the page is finished.
            EXPECT_FALSE(QFile::exists(path));
        }
        const QByteArray eps = fileBytes(path);
        ASSERT_FALSE(eps.isEmpty());
        EXPECT_TRUE(eps.startsWith("%!PS-Adobe-3.0 EPSF-3.0")) << eps.left(40).constData();
        EXPECT_TRUE(eps.contains("%<Document=")) << "page end";
        QStringList parts = objectNames(eps).filter("InterruptedMap_Part");
        EXPECT_EQ(parts, c.parts);
        for (const QString& part : c.parts)
            EXPECT_TRUE(eps.contains("%<" + part.toLatin1() + ">\ngsave\n/frame? false def\n")) << part.toStdString();
        // The credit line: the circled c (the symbol font's copyright sign), one blank and the text.
        EXPECT_TRUE(eps.contains("(~$\\323~# ACME)"));
        EXPECT_TRUE(runGhostscript({"-dNODISPLAY", path}));
    }
}

TEST(RInterruptedMap, UnwritableTargetsAreReportedAsFailed)
{
    World w;
    EpsPrologue prologue;
    for (const char* name : {"blocked.png", "blocked.eps", "blocked.gif"}) {
        // A directory stands where the file must go.
        const QString path = w.path(name);
        ASSERT_TRUE(QDir().mkpath(path));
        RInterruptedMap page(path, &w.series, "Test", false, false, lowDpi, false);
        EXPECT_FALSE(page.hasPostscript()) << name;
        page.draw(w.map, &w.collection);
        EXPECT_FALSE(page.writeImage(page.boundingRect())) << name;
        EXPECT_FALSE(page.finish()) << name;
        EXPECT_FALSE(page.isWritten()) << name;
        EXPECT_TRUE(QFileInfo(path).isDir()) << name;
    }
    // A page that was never written is no written file either.
    RInterruptedMap unwritten(w.path("never.png"), &w.series, "Test", false, false, lowDpi, false);
    EXPECT_FALSE(unwritten.finish());
    EXPECT_FALSE(QFile::exists(w.path("never.png")));
}

TEST(RInterruptedMap, CapGridsTakeLongitudeStepsOfAtLeastThirtyDegrees)
{
    World w;
    auto grid = [&](int index, double lonStep) {
        RInterruptedMap page(w.path("grid.png"), &w.series, "Test", true, true, lowDpi, false);
        page.drawGrid(index, lonStep, 10, 8, lwVeryThin);
        return page.page()->toImage();
    };
    const struct
    {
        int index;
        bool same;
    } cases[] = {{6, true}, {7, true}, {0, false}, {5, false}};
    for (const auto& c : cases) {
        const QImage ten = grid(c.index, 10);
        const QImage thirty = grid(c.index, 30);
        EXPECT_EQ(ten == thirty, c.same) << c.index;
        // Something was drawn at all.
        EXPECT_NE(thirty, grid(c.index, 1e9)) << c.index;
    }
}

TEST(RInterruptedMap, DotsLieOverTheMapLayersWhileGriddedFieldsCoverThem)
{
    World w;
    EpsPrologue prologue;
    const struct
    {
        RDataWindow::WindowPlotMode mode;
        bool layers;
        QString data;
    } cases[] = {
        {RDataWindow::ColoredDots, true, "DataMarks"},
        {RDataWindow::QuickGriddingMode, false, "ShadedField"},
        {RDataWindow::WeightedAverageMode, false, "ShadedField"},
        // Without a DIVA manager the parts stay unestimated: no field, only coastlines and grid.
        {RDataWindow::DivaMode, false, ""},
    };
    for (const auto& c : cases) {
        RDataWindow* dw = w.surfaceWindow(c.mode);
        const QString path = w.path("data.eps");
        QFile::remove(path);
        {
            RInterruptedMap page(path, &w.series, "Test", true, true, lowDpi, false);
            page.draw(w.map, dw, &w.collection, nullptr);

            for (int i = 0; i < page.partCountAdded(); ++i) {
                RDataWindow* part = page.partDataWindow(i);
                ASSERT_NE(part, nullptr) << i;
                EXPECT_GT(part->field.pointCount, 0) << i;
                // Every part loads on its own extended domain.
                double west, east, south, north, tw, te, ts, tn;
                part->geographicMap()->domain(west, east, south, north);
                RInterruptedMap::extendedDomain(page.partID(i), tw, te, ts, tn);
                EXPECT_DOUBLE_EQ(west, tw) << i;
                EXPECT_DOUBLE_EQ(north, tn) << i;
                if (c.mode == RDataWindow::ColoredDots) {
                    EXPECT_EQ(part->field.nx, 0) << i;
                    continue;
                }
                // 60 equidistant nodes per cm of the part's plot area, estimated.
                double xl, xo, yl, yo;
                part->geometry(xl, xo, yl, yo);
                EXPECT_EQ(part->field.nx, int(60 * xl)) << i;
                EXPECT_EQ(part->field.ny, int(60 * yl)) << i;
                EXPECT_EQ(part->field.gridType, int(EquidistantGrid)) << i;
                EXPECT_NEAR(part->field.xNodes[1] - part->field.xNodes[0],
                            part->field.xNodes[part->field.nx - 1] - part->field.xNodes[part->field.nx - 2], 1e-9);
                EXPECT_EQ(part->isToDo(RDataWindow::FieldEstimation), c.data.isEmpty()) << i;
            }
            // The view's isosurface set follows the view's map again.
            EXPECT_EQ(w.isoSet->map(), w.view.geoMap);
        }
        const QByteArray eps = fileBytes(path);
        const QStringList names = objectNames(eps);
        // The lobes first: part 0 lies between its own brackets.
        const int begin = names.indexOf("InterruptedMap_Part0");
        const int end = names.indexOf("InterruptedMap_Part1");
        ASSERT_GE(begin, 0);
        ASSERT_GT(end, begin);
        const QStringList part0 = names.mid(begin, end - begin);
        const int layers = part0.indexOf("MapLayers");
        const int coast = part0.lastIndexOf("CDT=World");
        ASSERT_GE(coast, 0) << part0.join(' ').toStdString();
        EXPECT_EQ(layers >= 0, c.layers) << part0.join(' ').toStdString();
        if (c.data.isEmpty()) {
            EXPECT_FALSE(part0.contains("ShadedField")) << part0.join(' ').toStdString();
            w.view.deleteDataWindows();
            continue;
        }
        const int data = part0.indexOf(c.data);
        ASSERT_GE(data, 0) << c.data.toStdString() << part0.join(' ').toStdString();
        if (c.layers) {
            EXPECT_LT(layers, data);
        }
        // The coastlines come after the data either way.
        EXPECT_GT(coast, data) << part0.join(' ').toStdString();
        EXPECT_TRUE(runGhostscript({"-dNODISPLAY", path}));
        w.view.deleteDataWindows();
    }
}

TEST(RInterruptedMap, ColourBarCarriesTheGivenTitleOrTheZLabel)
{
    World w;
    EpsPrologue prologue;
    const struct
    {
        const char* name;
        RDataWindow::WindowPlotMode mode;
        int alignment;
        QString title;
        QByteArray shown;
    } cases[] = {
        {"dots, Z label", RDataWindow::ColoredDots, 1, "", "(Temperature [degC] @ Depth [m]=first)"},
        {"gridded, given title", RDataWindow::QuickGriddingMode, 1, "Sea surface", "(Sea surface)"},
        {"no bar", RDataWindow::ColoredDots, 0, "Sea surface", ""},
    };
    for (const auto& c : cases) {
        RDataWindow* dw = w.surfaceWindow(c.mode);
        dw->setColorBarAlignment(c.alignment);
        const QString path = w.path("bar.eps");
        QFile::remove(path);
        {
            RInterruptedMap page(path, &w.series, "Test", false, false, lowDpi, false);
            page.setColorBarTitle(c.title);
            page.draw(w.map, dw, &w.collection, nullptr);
        }
        const QByteArray eps = fileBytes(path);
        const QStringList names = objectNames(eps);
        // The bar follows the last part.
        EXPECT_EQ(names.contains("ColorBar"), !c.shown.isEmpty()) << c.name;
        if (!c.shown.isEmpty()) {
            EXPECT_GT(names.indexOf("ColorBar"), names.indexOf("InterruptedMap_Part5")) << c.name;
            EXPECT_TRUE(eps.contains(c.shown)) << c.name;
        }
        w.view.deleteDataWindows();
    }
}

TEST(RInterruptedMap, StationsAppearOnThePartsThatCoverThem)
{
    World w;
    RInterruptedMap page(w.path("stations.png"), &w.series, "Test", true, true, 300, false);
    page.draw(w.map, &w.collection);
    const QImage image = page.page()->toImage();
    const QColor symbol = page.partWindow(0)->colorScale.colorf(w.map->symbolColor);
    const struct
    {
        double lon, lat;
        int index;
    } cases[] = {
        {-165, -15, 0}, // east of 180 on the South Pacific lobe
        {-135, 15, 1},  {75, -15, 2}, {75, 15, 3}, {15, -45, 4}, {-45, 45, 5},
        {-165, 75, 6},  {15, -75, 7},
    };
    for (const auto& c : cases) {
        RWindow* part = page.partWindow(c.index);
        double west, east, south, north;
        part->geographicMap()->domain(west, east, south, north);
        double x = c.lon < west ? c.lon + 360 : c.lon;
        double y = c.lat;
        part->geographicMap()->project(x, y);
        const QPoint pixel = part->pixelPoint(x, y);
        EXPECT_EQ(QColor(image.pixel(pixel)).name(), symbol.name()) << c.lon << " " << c.lat << " on " << c.index;
    }
}

TEST(RInterruptedMap, GifPagesTakeTheColourScaleAsTheirColourTable)
{
    World w;
    RDataWindow* dw = w.surfaceWindow(RDataWindow::ColoredDots);
    const QString path = w.path("data.gif");
    RInterruptedMap page(path, &w.series, "Quelara 5.2.1", false, true, lowDpi, true);
    page.draw(w.map, dw, &w.collection, nullptr);
    ASSERT_TRUE(page.writeImage(page.boundingRect()));
    ASSERT_TRUE(page.finish());

    QImageReader reader(path, "gif");
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
    // The description is the file's comment, in one short block.
    EXPECT_TRUE(fileBytes(path).contains("Created by Quelara 5.2.1 on "));
    // Antialiased edges would bring colours of their own; the page keeps to the scale's.
    const QVector<QRgb> table = dw->colorScale.colorTable();
    int foreign = 0;
    for (int y = 0; y < back.height(); y += 3)
        for (int x = 0; x < back.width(); x += 3)
            foreign += table.contains(back.pixel(x, y) | 0xff000000u) ? 0 : 1;
    EXPECT_EQ(foreign, 0);
}

TEST(RInterruptedMap, ThePageBoxHoldsTitleCreditAndColourBarWithOrWithoutTheSouthCap)
{
    World w;
    EpsPrologue prologue;
    RDataWindow* dw = w.surfaceWindow(RDataWindow::ColoredDots);
    for (bool south : {false, true}) {
        // The image: every inked pixel of a transparent page lies inside the box.
        QRect inked;
        QRect box;
        {
            RInterruptedMap page(w.path("texts.png"), &w.series, "Test", false, south, lowDpi, true);
            page.draw(w.map, dw, &w.collection, nullptr);
            page.drawTitle("Title", 22, 0);
            page.drawCopyright("ACME", 7.25, 0);
            page.drawStamp("Quelara", 7, 0);
            const QImage image = page.page()->toImage();
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qAlpha(image.pixel(x, y)) > 0)
                        inked |= QRect(x, y, 1, 1);
            box = page.boundingRect();
        }
        ASSERT_TRUE(inked.isValid()) << south;
        EXPECT_TRUE(box.contains(inked)) << south << ": ink from row " << inked.top() << " to " << inked.bottom()
                                         << ", box from " << box.top() << " to " << box.bottom();

        // The EPS: Ghostscript's inked box lies inside the declared one.
        const QString path = w.path("texts.eps");
        QFile::remove(path);
        {
            RInterruptedMap page(path, &w.series, "Test", false, south, lowDpi, false);
            page.draw(w.map, dw, &w.collection, nullptr);
            page.drawTitle("Title", 22, 0);
            page.drawCopyright("ACME", 7.25, 0);
            page.drawStamp("Quelara", 7, 0);
        }
        QProcess gs;
        gs.start(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path});
        ASSERT_TRUE(gs.waitForFinished(60000));
        const QRegularExpression re(QStringLiteral("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)"));
        const QRegularExpressionMatch ink = re.match(QString::fromLatin1(gs.readAllStandardError()));
        const QRegularExpressionMatch declared = re.match(QString::fromLatin1(fileBytes(path)));
        ASSERT_TRUE(ink.hasMatch() && declared.hasMatch()) << south;
        for (int i : {1, 2})
            EXPECT_GE(ink.captured(i).toInt(), declared.captured(i).toInt() - 1) << south << " " << i;
        for (int i : {3, 4})
            EXPECT_LE(ink.captured(i).toInt(), declared.captured(i).toInt() + 1) << south << " " << i;
    }
}
