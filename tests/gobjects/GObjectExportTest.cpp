#include "gobjects/DataForOGR.h"

#include "OgrFiles.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "drawing/DrawingFixtures.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "util/RConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {
using ogrfiles::LayerContent;

// Answers the save dialog with a chosen path and keeps the questions and boxes.
class ExportWindow : public ScriptedWindow
{
public:
    ExportWindow() { RMainWindowServices::install(this); }
    ~ExportWindow() override { RMainWindowServices::install(nullptr); }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString&, QString& path,
                        bool overwrite, const QString&) override
    {
        asked << QStringLiteral("%1|%2|%3|%4|%5").arg(caption).arg(mode).arg(filters, path).arg(overwrite);
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    }
    QString chosen;
};

struct Objects
{
    explicit Objects(QTemporaryDir& dir) : dir(dir) { }
    ~Objects() { qDeleteAll(list); }

    Objects& polyline(std::vector<double> x, std::vector<double> y)
    {
        return path(otPolyline, x, y);
    }
    Objects& polygon(std::vector<double> x, std::vector<double> y) { return path(otPolygon, x, y); }
    Objects& path(RObjectType type, const std::vector<double>& x, const std::vector<double>& y)
    {
        list << new RPath(window.get(), type, ptDefault, x.data(), y.data(), static_cast<int>(x.size()), -1, -1, 1,
                          lwThin, lsSolid, false, tmNone, 1, tmNone, 1, true, false, true);
        return *this;
    }
    Objects& symbol(double x, double y)
    {
        list << new RSymbol(window.get(), x, y, stDot, 1, 2, 1, lwThin, lsSolid, true, false, true);
        return *this;
    }
    Objects& symbolSet(std::vector<double> x, std::vector<double> y, const QString& label)
    {
        list << new RSymbolSet(window.get(), x.data(), y.data(), static_cast<int>(x.size()), stDot, 1, 2, 1, lwThin,
                               lsSolid, 1, lwNone, lsSolid, true, label, true, false, true);
        return *this;
    }
    Objects& annotation()
    {
        list << new RAnnotation(window.get(), "Label", 5, 2.5, 14, 0, RTextAlign::CenterBottom, 1, 5, 3, lwThin,
                                lsSolid, atUser, true, false, true);
        return *this;
    }
    // A shape file of the kind holding the features, as a graphics file.
    Objects& graphicsFile(OGRwkbGeometryType type, std::vector<const char*> wkts)
    {
        const QString path = dir.filePath(QStringLiteral("source%1.shp").arg(list.size()));
        std::vector<ogrfiles::Feature> features;
        for (const char* wkt : wkts)
            features.push_back({ogrfiles::fromWkt(wkt), ""});
        EXPECT_TRUE(ogrfiles::writeLayer(path, type, features));
        return file(path);
    }
    Objects& file(const QString& path)
    {
        list << new RGraphicsFile(window.get(), nullptr, path, path.endsWith(".cdt"), stDot, 1, 2, 1, lwThin, lsSolid,
                                  1, lwThin, lsSolid, true, false, false);
        return *this;
    }

    QTemporaryDir& dir;
    std::unique_ptr<RWindow> window = fortyWindow();
    QList<RGObject*> list;
};

// Runs the export into the chosen path; the boxes shown.
QStringList exportTo(Objects& objects, const QString& chosen, RCollection* collection = nullptr,
                     QStringList* asked = nullptr)
{
    ExportWindow window;
    window.chosen = chosen;
    QString name = QStringLiteral("objects.gob");
    RGObject::saveInFormat(&objects.list, collection, name, objects.window.get(), nullptr);
    if (asked)
        *asked = window.asked;
    return window.boxes;
}

QString written(int count, const QString& path)
{
    return QStringLiteral("Graphics Export: %1 graphics object(s) written to file:\n\n%2 (1)").arg(count).arg(path);
}

QString failed(const char* text)
{
    return QStringLiteral("Export failed: %1 (2)").arg(text);
}

struct Layer
{
    std::string name;
    OGRwkbGeometryType type;
    bool named;
    std::vector<std::string> wkts;
    std::vector<std::string> names;
};
} // namespace

TEST(GObjectExport, LayersOfEveryMix)
{
    struct
    {
        const char* name;
        const char* file;
        std::function<void(Objects&)> make;
        // Layers as GDAL reads the folder (shape files) or the document (KML, whose layers have no type).
        std::vector<Layer> layers;
        int count;
        const char* failure;
    } cases[] = {
        {"polyline and polygon share a polygon layer", "a.shp",
         [](Objects& o) { o.polyline({0, 1, 2}, {0, 1, 0}).polygon({0, 0, 1, 0}, {0, 1, 1, 0}); },
         {{"a", wkbPolygon, false, {"POLYGON ((0 0,1 1,2 0,0 0))", "POLYGON ((0 0,0 1,1 1,0 0))"}, {}}}, 2, nullptr},
        {"the same in KML", "a.kml",
         [](Objects& o) { o.polyline({0, 1, 2}, {0, 1, 0}).polygon({0, 0, 1, 0}, {0, 1, 1, 0}); },
         {{"a_polygons.kml", wkbUnknown, true, {"POLYGON ((0 0,1 1,2 0,0 0))", "POLYGON ((0 0,0 1,1 1,0 0))"}, {}}},
         2, nullptr},
        {"polylines alone are line strings", "a.kml",
         [](Objects& o) { o.polyline({0, 1}, {0, 1}).polyline({2, 3, 4}, {2, 3, 2}); },
         {{"a_lines.kml", wkbUnknown, true, {"LINESTRING (0 0,1 1)", "LINESTRING (2 2,3 3,4 2)"}, {}}}, 2,
         nullptr},
        {"a symbol and a symbol set share a named multi-point layer", "a.shp",
         [](Objects& o) { o.symbol(3, 4).symbolSet({1, 5}, {2, 6}, "Set A"); },
         {{"a", wkbMultiPoint, true, {"MULTIPOINT (3 4)", "MULTIPOINT (1 2,5 6)"}, {"<unset>", "Set A"}}}, 2, nullptr},
        {"a symbol alone is a point without fields", "a.shp", [](Objects& o) { o.symbol(3, 4); },
         {{"a", wkbPoint, false, {"POINT (3 4)"}, {}}}, 1, nullptr},
        {"points and lines in two layers", "a.shp",
         [](Objects& o) { o.symbol(3, 4).polyline({0, 1}, {0, 1}).polygon({0, 0, 1, 0}, {0, 1, 1, 0}); },
         {{"a", wkbPoint, false, {"POINT (3 4)"}, {}},
          {"a_polygons.shp", wkbPolygon, false, {"POLYGON ((0 0,1 1,0 0))", "POLYGON ((0 0,0 1,1 1,0 0))"}, {}}},
         3, nullptr},
        {"every kind in one KML document, layer by layer", "a.kml",
         [](Objects& o) {
             o.symbolSet({1, 5}, {2, 6}, "Set A").polyline({0, 1, 2}, {0, 1, 0}).polygon({0, 0, 1, 0}, {0, 1, 1, 0});
             o.symbol(3, 4);
         },
         {{"a_points.kml", wkbUnknown, true, {"MULTIPOINT (1 2,5 6)", "MULTIPOINT (3 4)"}, {"Set A", "<unset>"}},
          {"a_polygons.kml", wkbUnknown, true, {"POLYGON ((0 0,1 1,2 0,0 0))", "POLYGON ((0 0,0 1,1 1,0 0))"}, {}}},
         4, nullptr},
        {"the same kinds interleaved in shape files", "a.shp",
         [](Objects& o) {
             o.polygon({0, 0, 1, 0}, {0, 1, 1, 0}).symbolSet({1, 5}, {2, 6}, "Set A").polyline({0, 1, 2}, {0, 1, 0});
             o.symbol(3, 4);
         },
         {{"a", wkbMultiPoint, true, {"MULTIPOINT (1 2,5 6)", "MULTIPOINT (3 4)"}, {"Set A", "<unset>"}},
          {"a_polygons.shp", wkbPolygon, false, {"POLYGON ((0 0,0 1,1 1,0 0))", "POLYGON ((0 0,1 1,2 0,0 0))"}, {}}},
         4, nullptr},
        {"graphics files copy their features", "a.shp",
         [](Objects& o) { o.graphicsFile(wkbPoint, {"POINT (1 2)", "POINT (3 4)"}); },
         {{"a", wkbPoint, false, {"POINT (1 2)", "POINT (3 4)"}, {}}}, 1, nullptr},
        {"an annotation stops the export", "a.shp", [](Objects& o) { o.symbol(3, 4).annotation().symbol(5, 6); },
         {{"a", wkbPoint, false, {"POINT (3 4)"}, {}}}, 0, "This feature has not been implemented yet."},
        {"a coastline file stops the export", "a.shp",
         [](Objects& o) {
             writeFile(o.dir.filePath("c.cdt"), QByteArray());
             o.symbol(3, 4).file(o.dir.filePath("c.cdt"));
         },
         {{"a", wkbPoint, false, {"POINT (3 4)"}, {}}}, 0, "This feature has not been implemented yet."},
        {"a polygon layer refuses the lines of a graphics file", "a.shp",
         [](Objects& o) { o.graphicsFile(wkbLineString, {"LINESTRING (5 5,6 6)"}).polygon({0, 0, 1, 0}, {0, 1, 1, 0}); },
         {{"a", wkbPolygon, false, {}, {}}}, 0, "Error occured when writing to export file."},
    };
    for (const auto& c : cases) {
        QTemporaryDir sources;
        QTemporaryDir dir;
        Objects objects(sources);
        c.make(objects);
        const QString path = dir.filePath(c.file);
        const QStringList boxes = exportTo(objects, path);
        EXPECT_EQ(boxes, QStringList {c.failure ? failed(c.failure) : written(c.count, path)}) << c.name;

        const std::vector<LayerContent> layers = ogrfiles::readLayers(path.endsWith(".kml") ? path : dir.path());
        ASSERT_EQ(layers.size(), c.layers.size()) << c.name;
        for (size_t i = 0; i < layers.size(); ++i) {
            const Layer& expected = c.layers[i];
            // GDAL names layers of a single shape file after the file; the KML document keeps the names.
            EXPECT_EQ(layers[i].name, expected.name) << c.name;
            EXPECT_EQ(layers[i].type, expected.type) << c.name;
            EXPECT_EQ(layers[i].wkts, expected.wkts) << c.name;
            const bool hasName = std::find(layers[i].fields.begin(), layers[i].fields.end(), "Name")
                                 != layers[i].fields.end();
            EXPECT_EQ(hasName, expected.named) << c.name;
            if (!expected.names.empty())
                EXPECT_EQ(layers[i].names, expected.names) << c.name;
        }
    }
}

// What GDAL's own lister reads from the written files: every object of a mixed export, in KML as in
// shape files.
TEST(GObjectExport, OgrinfoListsEveryObjectOfAMixedExport)
{
    for (const char* file : {"mixed.kml", "mixed.shp"}) {
        QTemporaryDir dir;
        Objects objects(dir);
        objects.symbolSet({1, 5}, {2, 6}, "Set A").polyline({0, 1, 2}, {0, 1, 0}).polygon({0, 0, 1, 0}, {0, 1, 1, 0});
        objects.symbol(3, 4);
        const QString path = dir.filePath(file);
        EXPECT_EQ(exportTo(objects, path), QStringList {written(4, path)}) << file;
        QProcess ogrinfo;
        ogrinfo.start("ogrinfo", {"-ro", "-al", QString(file).endsWith(".kml") ? path : dir.path()});
        ASSERT_TRUE(ogrinfo.waitForFinished(60000)) << file;
        const QString listing = QString::fromUtf8(ogrinfo.readAllStandardOutput());
        EXPECT_EQ(ogrinfo.exitCode(), 0) << file;
        EXPECT_EQ(listing.count("OGRFeature("), 4) << file << listing.toStdString();
        for (const char* geometry : {"MULTIPOINT ((1 2),(5 6))", "MULTIPOINT ((3 4))", "POLYGON ((0 0,1 1,2 0,0 0))",
                                     "POLYGON ((0 0,0 1,1 1,0 0))"})
            EXPECT_TRUE(listing.contains(geometry)) << file << " " << geometry;
    }
}

TEST(GObjectExport, SilentEnds)
{
    struct
    {
        const char* name;
        const char* file;
    } cases[] = {
        {"upper-case KML", "a.KML"},
        {"no known extension", "a.txt"},
        {"cancelled", ""},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        Objects objects(dir);
        objects.symbol(1, 1).annotation();
        const QString path = *c.file ? dir.filePath(c.file) : QString();
        EXPECT_TRUE(exportTo(objects, path).isEmpty()) << c.name;
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << c.name;
    }
}

TEST(GObjectExport, GraphicsObjectFiles)
{
    QTemporaryDir dir;
    Objects none(dir);
    const QString empty = dir.filePath("empty.gob");
    EXPECT_EQ(exportTo(none, empty), QStringList {written(0, empty)});
    EXPECT_EQ(fileBytes(empty), QByteArray("%GOB1.04 graphics objects\n\n"));

    Objects some(dir);
    some.symbol(3, 4).annotation();
    const QString path = dir.filePath("some.gob");
    EXPECT_EQ(exportTo(some, path), QStringList {written(2, path)});
    const QByteArray bytes = fileBytes(path);
    EXPECT_TRUE(bytes.startsWith("%GOB1.04 graphics objects\n\n:SINGLESYMBOL\n"));
    EXPECT_TRUE(bytes.contains(":ANNOTATION\nText=Label\n"));
}

TEST(GObjectExport, OutputsReplaceOnlyFormerOutputFiles)
{
    QTemporaryDir dir;
    // A folder of the output's name is the user's: it stays with what it holds.
    const QString folder = dir.filePath("a.shp");
    ASSERT_TRUE(QDir(dir.path()).mkdir("a.shp"));
    writeFile(folder + "/keep.txt", "kept");
    Objects objects(dir);
    objects.symbol(1, 2);
    exportTo(objects, folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(fileBytes(folder + "/keep.txt"), QByteArray("kept"));

    // A former document is replaced as a whole.
    const QString kml = dir.filePath("b.kml");
    writeFile(kml, "former contents");
    EXPECT_EQ(exportTo(objects, kml), QStringList {written(1, kml)});
    const std::vector<LayerContent> layers = ogrfiles::readLayers(kml);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].wkts, std::vector<std::string> {"POINT (1 2)"});
}

TEST(GObjectExport, FolderRememberedOnSuccessOnly)
{
    QTemporaryDir dir;
    const QString collectionPath = dir.filePath("Objects.qel");
    ASSERT_EQ(fixture::createCf5(collectionPath, {{"Depth", "m", QELVariable::FLOAT, 1}}), QEL::NoErr);
    RCollection collection(collectionPath);
    ASSERT_EQ(collection.open(QEL::ReadWrite), QEL::NoErr);
    auto remembered = [&] {
        return RConfig(collection.settingsFilePath(), nullptr, "Recent").getEntry("GObjectDir", "<none>");
    };
    const QString caption = QStringLiteral("Export GObjects") + QChar(0x2026);
    const QString filters = QStringLiteral("Graphics Object Files (*.gob);;Shapefiles (*.shp)");

    Objects objects(dir);
    objects.symbol(1, 2);
    QStringList asked;
    exportTo(objects, QString(), &collection, &asked);
    EXPECT_EQ(asked, QStringList {caption + "|3|" + filters + "|" + collection.gObjectsDir() + "objects|1"});
    EXPECT_EQ(remembered(), "<none>");

    const QString first = dir.filePath("first");
    ASSERT_TRUE(QDir().mkpath(first));
    exportTo(objects, first + "/a.shp", &collection);
    EXPECT_EQ(remembered(), first + "/");
    exportTo(objects, QString(), &collection, &asked);
    EXPECT_EQ(asked, QStringList {caption + "|3|" + filters + "|" + first + "/objects|1"});

    // A failed export keeps the folder of the last good one.
    const QString second = dir.filePath("second");
    ASSERT_TRUE(QDir().mkpath(second));
    objects.annotation();
    EXPECT_EQ(exportTo(objects, second + "/b.shp", &collection),
              QStringList {failed("This feature has not been implemented yet.")});
    EXPECT_EQ(remembered(), first + "/");
}

TEST(DataForOGR, NamesDriversAndLayers)
{
    struct
    {
        const char* name;
        const char* file;
        const char* driver;
        const char* baseName;
        const char* extension;
        const char* pointLayer;
    } cases[] = {
        {"shape file", "a.shp", "ESRI Shapefile", "a", ".shp", "a"},
        {"KML document", "a.kml", "KML", "a", ".kml", "a_points.kml"},
        {"upper-case KML is no KML", "b.KML", "ESRI Shapefile", "b", ".KML", "b_points.KML"},
        {"no dot among the last five characters", "x.abcde", "ESRI Shapefile", "x.abcde", "", "x.abcde_points"},
        {"the last dot", "t.tar.gz", "ESRI Shapefile", "t.tar", ".gz", "t.tar_points.gz"},
        {"no extension", "plain", "ESRI Shapefile", "plain", "", "plain_points"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        DataForOGR output;
        EXPECT_EQ(output.createLayer(wkbPoint, nullptr), nullptr) << c.name;
        ASSERT_EQ(output.openOGRFileForWrite(QFile::encodeName(dir.filePath(c.file)).constData()), 0) << c.name;
        EXPECT_TRUE(output.isOpen);
        EXPECT_STREQ(output.driver->GetDescription(), c.driver) << c.name;
        EXPECT_EQ(output.baseName, c.baseName) << c.name;
        EXPECT_EQ(output.extension, c.extension) << c.name;
        OGRLayer* points = output.createLayer(wkbPoint, "Name");
        ASSERT_NE(points, nullptr) << c.name;
        EXPECT_STREQ(points->GetName(), c.pointLayer) << c.name;
        EXPECT_EQ(points->GetLayerDefn()->GetFieldIndex("Name"), 0) << c.name;
        EXPECT_EQ(output.createLayer(wkbMultiPoint, nullptr), points) << c.name;
        OGRLayer* lines = output.createLayer(wkbLineString, nullptr);
        ASSERT_NE(lines, nullptr) << c.name;
        EXPECT_EQ(output.createLayer(wkbPolygon, nullptr), lines) << c.name;
        EXPECT_EQ(output.createLayer(wkbMultiPolygon, nullptr), nullptr) << c.name;
        EXPECT_EQ(output.lineLayer, lines);
        EXPECT_TRUE(output.close()) << c.name;
        EXPECT_FALSE(output.isOpen);
    }
}
