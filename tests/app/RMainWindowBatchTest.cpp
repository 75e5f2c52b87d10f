#include "MainWindowFixture.h"

#include "FileMutations.h"
#include "app/RCanvas.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/RCollectionInventory.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "gobjects/RAnnotation.h"
#include "import/RSpreadSheetFileReader.h"
#include "import/netcdf/NcTestFiles.h"
#include "import/readers/WodNcTestFile.h"
#include "manager/RCollectionManager.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/LeakCheck.h"
#include "util/RConfig.h"
#include "util/TextFiles.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QDirIterator>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>

#include <random>

namespace {

using V = QELVariable;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The stations an Argo trajectory import should give, as netCDF4 reads them.
QStringList argoTrajectoryStations(const QString& file)
{
    QProcess python;
    python.start("/usr/bin/python3",
                 {QDir::cleanPath(testDataDir() + "../import/netcdf/argo_stations.py"), "122", file});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The flags beside a column of an exported spreadsheet's rows, counted apart for the present
// and the missing values.
struct ExportedFlags
{
    std::map<std::string, int> present;
    std::map<std::string, int> missing;
};

ExportedFlags columnFlags(const QStringList& rows, int column)
{
    ExportedFlags flags;
    for (const QString& row : rows) {
        const QStringList cells = row.split('\t');
        auto& counts = cells.value(column).isEmpty() ? flags.missing : flags.present;
        ++counts[cells.value(column + 1).toStdString()];
    }
    return flags;
}

} // namespace

// A window over a folder of the test's own, the working directory meanwhile.
class BatchTest : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(work.isValid());
        dir = work.path() + "/";
        savedCwd = QDir::currentPath();
        QDir::setCurrent(dir);
        window = startWindow([](TestMainWindow& w) { w.keepOpen = true; });
        ASSERT_NE(window, nullptr);
        // Only shown windows are closed by a quit.
        window->show();
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCwd);
        if (window)
            window->keepOpen = false;
        MainWindowTest::TearDown();
    }

    // A QELCF6 collection of three stations with the labels and longitudes given.
    QString makeCollection(const QString& name, const QStringList& cruises = {"C1", "C2", "C3"},
                           const QStringList& stations = {"St1", "St2", "St3"},
                           const QList<double>& lons = {350, 12.1, 12.5})
    {
        const QString path = dir + name;
        EXPECT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}},
                                           QELCF6),
                  QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(fixture::appendStation(coll, st, cruises[i], {{10, 20}, {5, 4}}, 2), QEL::NoErr);
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            st.setMetaValue(V::METALONGITUDE, lons[i], '0');
            st.setMetaValue(V::METALATITUDE, 10.0 * i, '0');
            st.setMetaValue(V::METASTATION, stations[i], '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        return path;
    }
    RView* openCollection(const QString& path, const QString& spec = "$TwoScatterWin$",
                          QEL::AccessMode mode = QEL::ReadWrite)
    {
        if (!window->collectionManager()->openCollection(path, spec, mode))
            return nullptr;
        return window->currentView();
    }
    // The command file's text through the run as the menu starts it (no out flag) unless quit
    // is given.
    bool run(const QByteArray& text, bool* quit = nullptr, const QString& name = "run.cmd")
    {
        EXPECT_TRUE(writeFile(dir + name, text));
        return window->processCommandFile(dir + name, quit, true);
    }
    // The lines of the one run log of the command file.
    QStringList runLog(const QString& base = "run")
    {
        const QStringList logs
            = QDir(dir).entryList({base + "_*.log"}, QDir::Files).filter(QRegularExpression("_\\d{4}-\\d\\d-\\d\\dT"));
        if (logs.size() != 1) {
            ADD_FAILURE() << "logs: " << logs.join(", ").toStdString();
            return {};
        }
        return fileContents(dir + logs.first());
    }
    // The file imported by a command file into a new collection of the template and exported from
    // its map: the rows of the spreadsheet, the header first, without the comment lines.
    QStringList importedAndExported(const QByteArray& collection, const QByteArray& templateName,
                                    const QByteArray& file, const QByteArray& format)
    {
        EXPECT_TRUE(run("create_collection " + collection + ", " + templateName + "\n"
                        "open_collection " + collection + "\n"
                        "import_data " + file + ", " + format + "\n"
                        "load_view $FullScreenMap$\n"
                        "export_data " + dir.toUtf8() + "exported.txt\n"))
            << window->boxes.join('\n').toStdString();
        QStringList rows;
        for (const QString& line : fileContents(dir + "exported.txt"))
            if (!line.startsWith("//"))
                rows << line;
        return rows;
    }
    void removeLogs()
    {
        for (const QString& log : QDir(dir).entryList({"*.log"}, QDir::Files))
            QFile::remove(dir + log);
    }

    QTemporaryDir work;
    QString dir;
    QString savedCwd;
    TestMainWindow* window = nullptr;
};

TEST_F(BatchTest, ImportNamesAndKeywordTable)
{
    struct
    {
        const char* name;
        int id;
    } names[] = {{"ARGOPROFILES", 121}, {"ARGOTRAJECTORIES", 122}, {"CORA", 126}, {"GTSPP", 123}, {"GOCD", 134},
                 {"GOSUD", 133}, {"MEDATLAS", 124}, {"MEDATLASPROFILES", 124}, {"MEDATLASTIMESERIES", 124},
                 {"MEDATLASSEDIMENTTRAP", 124}, {"WORLDOCEANDATABASE", 132}, {"", -1}, {"cora", -1},
                 {"MEDATLASBOTTLE", -1}};
    for (const auto& row : names)
        EXPECT_EQ(RMainWindow::importActionIdFromName(row.name), row.id) << row.name;

    // An empty file succeeds and changes nothing but the status.
    EXPECT_TRUE(run(""));
    EXPECT_EQ(int(AppStatus::ID(*AppStatus::instance())), int(AppStatus::NoCollection));
    // A missing file fails without a run.
    EXPECT_FALSE(window->processCommandFile(dir + "missing.cmd"));
    EXPECT_FALSE(window->isBatchMode());
}

// The language against a collection of three stations with a view of two data windows.
TEST_F(BatchTest, EdgeCases)
{
    const QString collPath = makeCollection("three.qel");
    RView* view = openCollection(collPath);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->dataWinCount(RDataWindow::AnyScope), 2);
    const QByteArray d = dir.toUtf8();

    struct Row
    {
        const char* name;
        QByteArray text;
        bool ok;
        QStringList exist;
        QStringList absent;
    };
    const Row rows[] = {
        {"substitution", "set_var DIR = " + d + "sub\nsave_view %DIR%/../v1.xview\n", true, {"v1.xview"}, {}},
        {"a later definition is not applied to earlier lines",
         "set_base_directory " + d + "\nsave_view %LATER%.xview\nset_var LATER = late\n", true, {"%LATER%.xview"},
         {"late.xview"}},
        {"substituted values are stored substituted",
         "set_var A = " + d + "a\nset_var B = %A%/../b2\nsave_view %B%.xview\n", true, {"b2.xview"}, {}},
        {"# cuts a definition too", "set_var H = c # d\nsave_view " + d + "%H%.xview\n", true, {"c.xview"}, {"c # d.xview"}},
        {"# after substitution", "set_var H = " + d + "h\nsave_view %H%#.xview\n", true, {"h"}, {"h#.xview"}},
        {"a comment line", "# save_view " + d + "comment.xview\n", true, {}, {"comment.xview"}},
        {"base directory", "set_base_directory " + d + "\nsave_view base.xview\n", true, {"base.xview"}, {}},
        {"without base directory the working directory", "save_view cwd.xview\n", true, {"cwd.xview"}, {}},
        {"create_collection file then template", "create_collection " + d + "new.qel, GTSPP\n", true, {"new.qel"}, {}},
        {"create_collection template first fails", "create_collection GTSPP, " + d + "new2.qel\nsave_view after.xview\n",
         false, {}, {"new2.qel", "after.xview"}},
        {"a 300-character line is one command", "save_view " + QByteArray(280, '.').replace("..", "./") + "/long.xview\n",
         true, {"long.xview"}, {}},
        {"keywords inside quotes do nothing",
         "create_annotation 1,,,0,5 \"open_collection later\"\nsave_view quoted.xview\n", true, {"quoted.xview"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        removeLogs();
        for (const QString& f : row.exist + row.absent)
            QFile::remove(dir + f);
        const bool batchBefore = window->isBatchMode();
        EXPECT_EQ(run(row.text), row.ok) << window->boxes.join('\n').toStdString();
        EXPECT_EQ(window->isBatchMode(), batchBefore);
        EXPECT_EQ(int(AppStatus::ID(*AppStatus::instance())), int(AppStatus::Ready));
        for (const QString& f : row.exist)
            EXPECT_TRUE(QFileInfo::exists(dir + f)) << f.toStdString();
        for (const QString& f : row.absent)
            EXPECT_FALSE(QFileInfo::exists(dir + f)) << f.toStdString();
        ASSERT_NE(window->collection(), nullptr);
        EXPECT_EQ(window->collection()->filePath(), collPath);
    }
}

// Failing lines are named: in the run's log beside the command file, the session log and a box.
TEST_F(BatchTest, AFailingLineIsNamed)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath), nullptr);
    window->boxes.clear();
    EXPECT_FALSE(run("set_var X = 1\n\n  create_collection GTSPP, broken.qel  # second\nquit\n", nullptr, "fail.cmd"));
    const QString failure
        = "l: 3. Command failed: create_collection GTSPP, broken.qel. Unknown collection template broken.qel.";
    EXPECT_EQ(runLog("fail"), QStringList {"ERROR:\t" + failure});
    EXPECT_EQ(window->boxes, QStringList {"Batch File: " + failure + " (2)"});
    EXPECT_TRUE(QString::fromUtf8(readAll(window->sessionLogPath()))
                    .contains("FAILURE\tCommand file " + dir + "fail.cmd: " + failure));
    EXPECT_FALSE(QFileInfo::exists(dir + "broken.qel"));
    // The run stopped: "quit" was not read.
    EXPECT_EQ(window->closeRequests, 0);
}

// A run log that cannot be written is reported as a write error, not lost.
TEST_F(BatchTest, AnUnwritableRunLogIsReported)
{
    // Folders in the place of the log files of the next seconds.
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 5; ++s)
        ASSERT_TRUE(QDir().mkpath(dir + "w_" + now.addSecs(s).toString(Qt::ISODate).replace(':', '-') + ".log"));
    window->boxes.clear();
    EXPECT_FALSE(run("open_collection missing.qel\n", nullptr, "w.cmd"));
    ASSERT_EQ(window->boxes.size(), 2);
    EXPECT_TRUE(window->boxes[1].startsWith("Batch File: Error when writing to file:\n\n" + dir + "w_"))
        << window->boxes[1].toStdString();
    EXPECT_TRUE(QString::fromUtf8(readAll(window->sessionLogPath())).contains("Error when writing to file:"));
}

TEST_F(BatchTest, QuitAndItsFailures)
{
    // Without a view "save_view" is passed over and "quit" is found.
    bool quit = false;
    EXPECT_TRUE(run("save_view quit.xview\n", &quit));
    EXPECT_TRUE(quit);
    EXPECT_EQ(window->closeRequests, 1);
    EXPECT_FALSE(QFileInfo::exists(dir + "quit.xview"));
    // The caller that keeps its windows hears no quit.
    ASSERT_TRUE(writeFile(dir + "q.cmd", "quit\n"));
    EXPECT_TRUE(window->processCommandFile(dir + "q.cmd", &quit, false));
    EXPECT_FALSE(quit);
    EXPECT_EQ(window->closeRequests, 1);
    // "quit" then a failure: false, and the windows still close.
    EXPECT_FALSE(run("quit\nopen_collection " + dir.toUtf8() + "missing.qel\n", &quit));
    EXPECT_TRUE(quit);
    EXPECT_EQ(window->closeRequests, 2);
    // A block passed over without a view fails, so that its value lines never run.
    EXPECT_FALSE(run("delete_stations_matching Cruise\nquit\ndelete_stations_end\n", &quit));
    EXPECT_FALSE(quit);
    // "xopen_collection" is "open_collection".
    EXPECT_FALSE(run("xopen_collection missing.qel\n"));
}

TEST_F(BatchTest, AxesAnnotationsAndGraphics)
{
    const QString collPath = makeCollection("three.qel");
    RView* view = openCollection(collPath);
    ASSERT_NE(view, nullptr);
    RDataWindow* w1 = view->dataWins.value(0);
    ASSERT_NE(w1, nullptr);

    double lo = 0, hi = 0;
    ASSERT_TRUE(run("set_axis_range 1,y,2,400\n"));
    w1->getRange(RProjector::Y, lo, hi);
    EXPECT_EQ(lo, 2);
    EXPECT_EQ(hi, 400);
    // The comma must follow the window number; the window must exist; the axis must be x, y or z.
    // A line that cannot be carried out fails and says why; nothing changes.
    const struct
    {
        const char* line;
        const char* reason;
    } refused[] = {
        {"set_axis_range 1 ,y,0,500", "A window number directly followed by a comma and an axis is needed."},
        {"set_axis_range 3,y,0,500", "The view has no data window 3; it has 2."},
        {"set_axis_range 1,w,0,500", "The axis must be x, y or z."},
        {"set_axis_full_ranges 3", "The view has no data window 3; it has 2."},
        {"set_axis_full_ranges -2", "The view has no data window -2; it has 2."},
        {"set_axis_full_ranges x", "No window number read."},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.line);
        removeLogs();
        EXPECT_FALSE(run(QByteArray(row.line) + "\n"));
        EXPECT_EQ(runLog(), QStringList {QStringLiteral("ERROR:\tl: 1. Command failed: %1. %2").arg(row.line, row.reason)});
        w1->getRange(RProjector::Y, lo, hi);
        EXPECT_EQ(lo, 2);
        EXPECT_EQ(hi, 400);
    }
    // A missing minimum is -1e10, which the window takes as an automatic range.
    EXPECT_TRUE(run("set_axis_range 1,y,,500\nset_axis_range 1,Y,3\n"));
    EXPECT_TRUE(run("set_axis_full_ranges 1\nset_axis_full_ranges 0\n"));

    // At the domain start, at the front of the window's list, in the style set.
    ASSERT_TRUE(run("set_annotation_style 20,3\ncreate_annotation 1, , , 0, 5, \"Station, one\" \n"));
    ASSERT_FALSE(w1->gObjList.isEmpty());
    auto* annotation = dynamic_cast<RAnnotation*>(w1->gObjList.first());
    ASSERT_NE(annotation, nullptr);
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    w1->userDomain(xMin, xMax, yMin, yMax);
    EXPECT_EQ(annotation->x, xMin);
    EXPECT_EQ(annotation->y, yMin);
    EXPECT_EQ(annotation->textColor, 3);
    EXPECT_EQ(annotation->backgroundColor, -1);
    const int objects = w1->gObjList.size();
    for (const char* line : {"create_annotation 1,,,0,5", "create_annotation 1,,,0,5 \"\"", "create_annotation 9,,,0,5 \"t\"",
                             "create_annotation one,,,0,5 \"t\""}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(run(QByteArray(line) + "\n"));
        EXPECT_EQ(w1->gObjList.size(), objects);
    }

    // A number that does not read fails and leaves an existing image as it was.
    ASSERT_TRUE(writeFile(dir + "map.png", "not an image yet"));
    window->boxes.clear();
    EXPECT_FALSE(run("export_graphics 0, map.png, high\n"));
    EXPECT_EQ(readAll(dir + "map.png"), QByteArray("not an image yet"));
    EXPECT_TRUE(run("export_graphics 0, map.png, 72\n")) << window->boxes.join('\n').toStdString();
    EXPECT_FALSE(QImage(dir + "map.png").isNull());
    EXPECT_EQ(QFileInfo(dir + "map.png").permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    // Nothing is left beside it.
    EXPECT_EQ(QDir(dir).entryList({"*.png"}, QDir::Files | QDir::Hidden), QStringList {"map.png"});
}

// A line whose command needs what is not there fails and says what is missing.
TEST_F(BatchTest, ImportNeedsAReadWriteCollection)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath, "$FullScreenMap$", QEL::ReadOnly), nullptr);
    const QString argo = sharedDataDir() + "samples/argo/2902746_BRtraj.nc";
    EXPECT_FALSE(run("import_data " + argo.toUtf8() + ", ARGOTRAJECTORIES\n"));
    EXPECT_EQ(runLog(), QStringList {"ERROR:\tl: 1. Command failed: import_data " + argo
                                     + ", ARGOTRAJECTORIES. The collection is open read-only."});
    EXPECT_EQ(window->collection()->stationCount(), 3);
    // "delete_collection" is refused too; the collection stays.
    removeLogs();
    EXPECT_FALSE(run("delete_collection " + collPath.toUtf8() + "\n"));
    EXPECT_TRUE(QFileInfo::exists(collPath));
    window->collectionManager()->closeCollection(true, false);
    removeLogs();
    EXPECT_FALSE(run("export_data " + dir.toUtf8() + "out.txt\n"));
    EXPECT_EQ(runLog(), QStringList {"ERROR:\tl: 1. Command failed: export_data " + dir + "out.txt. No collection is open."});
    EXPECT_FALSE(QFileInfo::exists(dir + "out.txt"));
}

TEST_F(BatchTest, LineEndsAndEncodings)
{
    // Lone carriage returns run as line feeds; the converted copy goes. Without a view the second
    // line fails.
    EXPECT_FALSE(run("set_base_directory " + dir.toUtf8() + "\rsave_view cr.xview\r"));
    EXPECT_EQ(runLog(), QStringList {"ERROR:\tl: 2. Command failed: save_view cr.xview. No collection is open."});
    EXPECT_FALSE(QFileInfo::exists(dir + "cr.xview"));
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath), nullptr);
    EXPECT_TRUE(run("set_base_directory " + dir.toUtf8() + "\rsave_view cr.xview\rsave_view cr2.xview"));
    EXPECT_TRUE(QFileInfo::exists(dir + "cr.xview"));
    EXPECT_TRUE(QFileInfo::exists(dir + "cr2.xview"));
    QStringList left;
    QDirIterator it(window->tmpDirPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_TRUE(left.filter("/QEL_EOL_").isEmpty() && left.filter("/QEL_UTF16_").isEmpty())
        << left.join(", ").toStdString();

    // UTF-16 with a byte-order mark, and a Latin-1 name in a UTF-8 file.
    const QString text = "set_base_directory " + dir + "\r\nsave_view utf16-\u00e9.xview\r\n";
    QByteArray utf16("\xff\xfe");
    for (QChar c : text)
        utf16 += char(c.unicode() & 0xff), utf16 += char(c.unicode() >> 8);
    EXPECT_TRUE(run(utf16));
    EXPECT_TRUE(QFileInfo::exists(dir + "utf16-\u00e9.xview"));
    EXPECT_TRUE(run("set_base_directory " + dir.toUtf8() + "\nsave_view latin-\xe9.xview\nsave_view utf8-\xc3\xa9.xview\n"));
    EXPECT_TRUE(QFileInfo::exists(dir + "latin-\u00e9.xview"));
    EXPECT_TRUE(QFileInfo::exists(dir + "utf8-\u00e9.xview"));
}

// The stations of the collection as "cruise/station" texts.
QStringList stationLabels(RCollection* coll)
{
    QStringList labels;
    RStation st(coll, 1);
    for (int id = 0; id < coll->stationCount(); ++id)
        if (st.readMetaData(id) == QEL::NoErr)
            labels << st.metaStringValue(V::METACRUISE) + "/" + st.metaStringValue(V::METASTATION);
    return labels;
}

TEST_F(BatchTest, DeleteStationsReportsAsTheExample)
{
    const QString collPath = makeCollection("same.qel", {"C1", "C1", "C1"}, {"S1", "S1", "S1"});
    ASSERT_NE(openCollection(collPath, "$FullScreenMap$"), nullptr);
    const QString signature = window->collection()->signature(true, true, true);
    ASSERT_TRUE(writeFile(dir + "del_never_matched.log", "C9\tS9\nC1\tS1\nkept\n"));
    EXPECT_TRUE(run("delete_stations_matching Cruise, \"Station\"\nC1\tS1\nC9\t S9 \ndelete_stations_end\n", nullptr,
                    "del.cmd"))
        << window->boxes.join('\n').toStdString();
    const QStringList expected = {signature,
                                  "",
                                  "Cruise\tStation\tmatching station count\tmatched",
                                  "",
                                  "C1\tS1\t3\ty",
                                  "C9\t S9 \t0\tn",
                                  "",
                                  "Total entry match count:    \t1",
                                  "Total entry non-match count:\t1",
                                  "Total station match count:  \t3",
                                  "Requested station deletes:  \t3",
                                  "Actual station deletes:     \t3"};
    const QStringList log = runLog("del");
    EXPECT_EQ(log, expected) << log.join("|\n").toStdString();
    EXPECT_EQ(window->collection()->stationCount(), 0);
    // The never-matched file only loses the line that matched.
    EXPECT_EQ(fileContents(dir + "del_never_matched.log"), (QStringList {"C9\tS9", "kept"}));
}

TEST_F(BatchTest, DeleteStationsMatchingAndErrors)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath, "$FullScreenMap$"), nullptr);
    struct
    {
        const char* name;
        QByteArray block;
        bool ok;
        QString error;
        QStringList left;
    } rows[] = {
        {"no such variable", "delete_stations_matching Cruise, Nothing\nC1\tSt1\n", false,
         "ERROR:\tl: 1. No meta variable = Nothing", {"C1/St1", "C2/St2", "C3/St3"}},
        {"no names", "delete_stations_matching\nC1\n", false, "ERROR:\tl: 1. No meta variable = ",
         {"C1/St1", "C2/St2", "C3/St3"}},
        {"too few values", "delete_stations_matching Cruise, Station\nC1\tSt1\nC2\n", false,
         "ERROR:\tl: 3. Not enough values", {"C1/St1", "C2/St2", "C3/St3"}},
        {"too many values", "delete_stations_matching Cruise, Station\nC1\tSt1\tx\n", false,
         "ERROR:\tl: 2. Not enough values", {"C1/St1", "C2/St2", "C3/St3"}},
        {"a bad number", "delete_stations_matching Cruise, Longitude [degrees_east]\nC1\tabc\n", false,
         "ERROR:\tl: 2. Bad value item = 2", {"C1/St1", "C2/St2", "C3/St3"}},
        {"an empty text", "delete_stations_matching Cruise, Station\n\tSt1\n", false, "ERROR:\tl: 2. Bad value item = 1",
         {"C1/St1", "C2/St2", "C3/St3"}},
        {"a text matches only exactly", "delete_stations_matching Station\nst1\nSt1 x\ndelete_stations_end\n", true, "",
         {"C1/St1", "C2/St2", "C3/St3"}},
        // A FLOAT longitude stored as 12.1 equals the typed 12.1; 12.50 equals 12.5.
        {"numbers in the variable's type", "delete_stations_matching longitude [DEGREES_EAST]\n12.1\n12.50\ndelete_stations_end\n", true, "",
         {"C1/St1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        removeLogs();
        window->collectionManager()->closeCollection(true, false);
        QFile::remove(collPath);
        QDir(dir + "three.Data").removeRecursively();
        makeCollection("three.qel");
        ASSERT_NE(openCollection(collPath, "$FullScreenMap$"), nullptr);
        const bool ok = run(row.block + "save_view after.xview\n");
        const QStringList log = runLog();
        EXPECT_EQ(ok, row.ok) << log.join('\n').toStdString();
        if (!row.error.isEmpty()) {
            EXPECT_TRUE(log.contains(row.error)) << log.join('\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(dir + "after.xview"));
        }
        EXPECT_EQ(stationLabels(window->collection()), row.left);
        QFile::remove(dir + "after.xview");
    }
    // A block without its end is carried out; a read-only collection refuses it.
    removeLogs();
    EXPECT_TRUE(run("delete_stations_matching Cruise\nC1"));
    EXPECT_EQ(stationLabels(window->collection()), QStringList());
    ASSERT_NE(openCollection(collPath, "$FullScreenMap$", QEL::ReadOnly), nullptr);
    removeLogs();
    EXPECT_FALSE(run("delete_stations_matching Cruise\nC1\n"));
    EXPECT_TRUE(runLog().contains("ERROR:\tCollection not ReadWrite."));
}

TEST_F(BatchTest, NeverMatchedFileOfACarriageReturnFile)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath, "$FullScreenMap$"), nullptr);
    ASSERT_TRUE(writeFile(dir + "cr_never_matched.log", "C2\nC7\n"));
    EXPECT_TRUE(run("delete_stations_matching Cruise\rC2\rC7\rdelete_stations_end\r", nullptr, "cr.cmd"));
    EXPECT_EQ(fileContents(dir + "cr_never_matched.log"), QStringList {"C7"});
    EXPECT_EQ(stationLabels(window->collection()), (QStringList {"C1/St1", "C3/St3"}));
}

namespace {

// The command file of the main road over the Argo trajectory sample, in a folder of its own.
QByteArray argoCommandFile(const QString& folder, int dpi)
{
    return "set_var SAMPLES = " + QDir::cleanPath(sharedDataDir() + "samples").toUtf8() + "\n"
         + "set_base_directory " + folder.toUtf8() + "\n"
         + "create_collection Float.qel, ARGOTRAJECTORIES\n"
         + "open_collection Float.qel\n"
         + "import_data %SAMPLES%/argo/2902746_BRtraj.nc, ARGOTRAJECTORIES\n"
         + "load_view $FullScreenMap$\n"
         + "export_graphics -1, map.png, " + QByteArray::number(dpi) + "\n"
         + "export_data float.txt\n"
         + "save_view float.xview\n"
         + "quit\n";
}

int screenDpi()
{
    return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
}

} // namespace

// Main road: a collection created, imported, drawn and exported by a command file.
TEST_F(BatchTest, TheArgoTrajectoryEndToEnd)
{
    const QStringList stations = argoTrajectoryStations(sharedDataDir() + "samples/argo/2902746_BRtraj.nc");
    ASSERT_GE(stations.size(), 5);
    // The canvas's own resolution, so that the picture is drawn at the canvas's scale.
    int dpi = 0;
    {
        RView* first = openCollection(makeCollection("first.qel"), "$FullScreenMap$");
        ASSERT_NE(first, nullptr);
        dpi = int(first->cnvsWin->xPixelsPerCm * 2.54);
        window->collectionManager()->closeCollection(true, false);
    }
    bool quit = false;
    EXPECT_TRUE(run(argoCommandFile(dir, dpi), &quit, "argo.cmd")) << window->boxes.join('\n').toStdString();
    EXPECT_TRUE(quit);
    EXPECT_EQ(window->closeRequests, 1);
    RCollection* coll = window->collection();
    ASSERT_NE(coll, nullptr);
    EXPECT_EQ(coll->filePath(), dir + "Float.qel");
    EXPECT_EQ(coll->stationCount(), stations.size());
    RView* view = window->currentView();
    ASSERT_NE(view, nullptr);
    RMapWindow* map = view->mapWin;
    ASSERT_NE(map, nullptr);

    // The picture: the canvas at its own resolution, cut to what is drawn (the map), the first
    // stations marked where the map puts them.
    const QImage picture(dir + "map.png");
    ASSERT_FALSE(picture.isNull());
    const QRect drawn = map->RWindow::boundingRect.intersected(QRect(0, 0, view->cnvsWin->effCanvasWidth,
                                                                       view->cnvsWin->effCanvasHeight));
    EXPECT_EQ(picture.size(), drawn.size());
    const QRect plot = map->plotRect.translated(-drawn.topLeft()).intersected(picture.rect());
    const QRgb common = mostCommonColour(picture, plot, picture.pixel(plot.center()));
    for (int k = 0; k < 5; ++k) {
        const QStringList fields = stations[k].split('\t');
        double x = fields.value(1).toDouble();
        double y = fields.value(2).toDouble();
        ASSERT_TRUE(map->geographicMap()->project(x, y));
        const QPoint at = QPoint(map->pixelX(x), map->pixelY(y)) - drawn.topLeft();
        EXPECT_TRUE(markedNear(picture, at, {common})) << "station " << k << " at " << at.x() << "," << at.y();
    }

    // The view file names the collection.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(readAll(dir + "float.xview")));
    EXPECT_EQ(document.documentElement().tagName(), "View");
    EXPECT_EQ(document.documentElement().attribute("collection"), "Float");

    // The spreadsheet file read again into a new collection gives the same stations, labels and
    // positions.
    QStringList labelsBefore = stationLabels(coll);
    QStringList before;
    RStation st(coll, 1);
    for (int id = 0; id < coll->stationCount(); ++id) {
        ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
        before << QStringLiteral("%1 %2")
                      .arg(st.metaValue(V::METALONGITUDE), 0, 'f', 3)
                      .arg(st.metaValue(V::METALATITUDE), 0, 'f', 3);
    }
    window->closeRequests = 0;
    EXPECT_TRUE(run("open_data_file " + dir.toUtf8() + "float.txt\n", nullptr, "again.cmd"))
        << window->boxes.join('\n').toStdString();
    RCollection* again = window->collection();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->filePath(), dir + "Float.qel");
    QStringList after;
    RStation st2(again, 1);
    for (int id = 0; id < again->stationCount(); ++id) {
        ASSERT_EQ(st2.readMetaData(id), QEL::NoErr);
        after << QStringLiteral("%1 %2")
                     .arg(st2.metaValue(V::METALONGITUDE), 0, 'f', 3)
                     .arg(st2.metaValue(V::METALATITUDE), 0, 'f', 3);
    }
    before.sort();
    after.sort();
    EXPECT_EQ(after, before);
    QStringList labelsAfter = stationLabels(again);
    labelsBefore.sort();
    labelsAfter.sort();
    EXPECT_EQ(labelsAfter, labelsBefore);
    EXPECT_EQ(labelsAfter.size(), stations.size());
}

// A B-Argo profile file keeps no flags of its pressures: they are taken as not checked ("0"),
// never as missing ("9"), in the collection and in what is exported from it.
TEST_F(BatchTest, ValuesWithoutFlagsInTheFileAreExportedAsNotChecked)
{
    // Each file's variables without a flag variable in it, and their values' count.
    const struct
    {
        const char* file;
        const char* kind;
        QStringList columns;
        int values;
    } cases[] = {
        // Two profiles of 495 and 66 levels.
        {"BD5906206_016.nc", "ARGOPROFILES", {"Pressure (original) [decibar]"}, 561},
        // 818 time steps; positions at 91 of them.
        {"2902746_BRtraj.nc", "ARGOTRAJECTORIES", {"Measurement Code", "Cycle Number (original)"}, 818},
        {"2902746_BRtraj.nc", "ARGOTRAJECTORIES", {"Longitude [degrees_east]", "Latitude [degrees_north]"}, 91},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString name = QString::fromLatin1(c.file);
        QFile::remove(dir + name);
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/argo/" + name, dir + name));
        const QByteArray collection = dir.toUtf8() + "flags" + QByteArray::number(++made) + ".qel";
        QStringList rows = importedAndExported(collection, c.kind, dir.toUtf8() + c.file, c.kind);
        ASSERT_GT(rows.size(), 1);
        const QStringList header = rows.takeFirst().split('\t');
        for (const QString& column : c.columns) {
            SCOPED_TRACE(column.toStdString());
            // The last column of the name: the data variable after a meta variable of the same name.
            const int at = header.lastIndexOf(column);
            ASSERT_GE(at, 0);
            ASSERT_EQ(header.value(at + 1), "QV:ARGO");
            EXPECT_EQ(columnFlags(rows, at).present, (std::map<std::string, int> {{"0", c.values}}));
        }
        window->collectionManager()->closeCollection(true, false);
    }
}

// A World Ocean Database netCDF file into a GTSPP collection: the salinities, which have no
// flag variable in the file, are not checked ("0"), never missing ("9"), but for the one the file
// leaves out; the depths keep their file flags.
TEST_F(BatchTest, WodNetCdfValuesWithoutFlagsInTheFileAreExportedAsNotChecked)
{
    // Every cast placed; the second salinity of the first cast unwritten.
    QByteArray cdl = wodCdl();
    cdl.replace("lon = -172.25, 0, _ ;", "lon = -172.25, 0, 12.5 ;");
    cdl.replace("Salinity = 35.125, 35.25,", "Salinity = 35.125, _,");
    const QString file = ncgenFile(dir, "wod", cdl, "classic");
    ASSERT_FALSE(file.isEmpty());
    QStringList rows = importedAndExported(dir.toUtf8() + "G.qel", "GTSPP", file.toUtf8(), "WORLDOCEANDATABASE");
    ASSERT_GT(rows.size(), 1);
    const QStringList header = rows.takeFirst().split('\t');
    const int depth = header.indexOf("Depth [m]");
    const int salinity = header.indexOf("Salinity [psu]");
    ASSERT_GE(depth, 0) << header.join(' ').toStdString();
    ASSERT_GE(salinity, 0) << header.join(' ').toStdString();
    ASSERT_EQ(header.value(depth + 1), "QV:GTSPP");
    ASSERT_EQ(header.value(salinity + 1), "QV:GTSPP");
    // Two casts of 3 and 5 depths.
    const ExportedFlags salinities = columnFlags(rows, salinity);
    EXPECT_EQ(salinities.present, (std::map<std::string, int> {{"0", 7}}));
    EXPECT_EQ(salinities.missing, (std::map<std::string, int> {{"9", 1}}));
    // Depth flags 0, 3 and a fill (read as 0), then 0, 0, 0, 0, 1.
    const QELQualityFlagSet wod(QELQualityFlagSet::WOD);
    std::map<std::string, int> mapped;
    for (char flag : QByteArray("03000001"))
        ++mapped[std::string(1, wod.mapTo(flag, QELQualityFlagSet::GTSPP))];
    const ExportedFlags depths = columnFlags(rows, depth);
    EXPECT_EQ(depths.present, mapped);
    EXPECT_TRUE(depths.missing.empty());
}

// The same file through the program itself, and with a broken third line.
TEST_F(BatchTest, TheExecutableRunsACommandFile)
{
    const QString program = installDir() + "bin/quelara";
    ASSERT_TRUE(QFileInfo(program).isExecutable());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QELHOME");

    const QString good = dir + "good/";
    ASSERT_TRUE(QDir().mkpath(good));
    ASSERT_TRUE(writeFile(good + "argo.cmd", argoCommandFile(good, screenDpi())));
    QProcess run;
    run.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    run.start(program, {"-q", "-x", good + "argo.cmd"});
    ASSERT_TRUE(run.waitForFinished(120000));
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(good + "map.png").isFile());
    EXPECT_TRUE(QFileInfo(good + "float.txt").isFile());

    const QString bad = dir + "bad/";
    ASSERT_TRUE(QDir().mkpath(bad));
    QList<QByteArray> lines = argoCommandFile(bad, screenDpi()).split('\n');
    lines[2] = "create_collection GTSPP, broken.qel";
    ASSERT_TRUE(writeFile(bad + "argo.cmd", lines.join('\n')));
    QProcess broken;
    broken.setProcessEnvironment(env);
    broken.start(program, {"-q", "-x", bad + "argo.cmd"});
    ASSERT_TRUE(broken.waitForFinished(120000));
    EXPECT_EQ(broken.exitCode(), 2);
    const QString failure
        = "l: 3. Command failed: create_collection GTSPP, broken.qel. Unknown collection template broken.qel.";
    EXPECT_TRUE(QString::fromUtf8(broken.readAllStandardError()).contains(failure));
    const QStringList logs = QDir(bad).entryList({"argo_*.log"}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_TRUE(fileContents(bad + logs.first()).contains("ERROR:\t" + failure));
    EXPECT_FALSE(QFileInfo::exists(bad + "broken.qel"));
    EXPECT_FALSE(QFileInfo::exists(bad + "Float.qel"));
    EXPECT_FALSE(QFileInfo::exists(bad + "map.png"));
}

// The damaged command files, a quarter of them a test, so that the quarters run side by side.
class HostileCommandFiles : public BatchTest, public ::testing::WithParamInterface<int>
{
};

// Damaged command files of harmless commands never hang or crash, and a failing one names its line.
TEST_P(HostileCommandFiles, NeverHangAndNameTheFailingLine)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath, "$FullScreenMap$"), nullptr);
    const QByteArray original = "set_var BASE = " + dir.toUtf8() + "\n"
                              + "set_base_directory %BASE%\n"
                              + "load_view $TwoScatterWin$\n"
                              + "set_axis_range 1,y,0,500\n"
                              + "set_axis_full_ranges 0\n"
                              + "set_annotation_style 12,1,-1,-1,1\n"
                              + "create_annotation 1,,,0,5 \"mutant, text\"\n"
                              + "delete_stations_matching Cruise, Station\n"
                              + "C1\tSt1\n"
                              + "C2\tSt9\n"
                              + "delete_stations_end\n";
    std::vector<FileMutation> cases = fileMutations(original, 99, 2000);
    std::mt19937 random(17);
    for (int i = 0; i < 100; ++i) {
        QByteArray bytes(int(random() % 600), '\0');
        for (char& c : bytes)
            c = char(random());
        cases.push_back({QStringLiteral("random bytes %1").arg(i), bytes});
    }
    // Every fourth case, from the quarter's own first. Under the sanitizers every case costs several
    // times as much: every sixteenth keeps a quarter of all within the test's time limit; the
    // command-file fuzz target goes deeper there.
#ifdef QUELARA_LSAN
    const size_t stride = 16;
#else
    const size_t stride = 4;
#endif
    std::vector<FileMutation> quarter;
    for (size_t i = size_t(GetParam()); i < cases.size(); i += stride)
        quarter.push_back(cases[i]);
    cases.swap(quarter);
    int failed = 0;
    for (const FileMutation& m : cases) {
        SCOPED_TRACE(m.what.toStdString());
        removeLogs();
        ASSERT_TRUE(writeFile(dir + "hostile.cmd", m.bytes));
        QElapsedTimer clock;
        clock.start();
        const bool ok = window->processCommandFile(dir + "hostile.cmd");
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_FALSE(window->isBatchMode());
        if (!ok) {
            ++failed;
            const QStringList logs = QDir(dir).entryList({"hostile_*.log"}, QDir::Files);
            ASSERT_EQ(logs.size(), 1);
            const QStringList lines = fileContents(dir + logs.first());
            ASSERT_FALSE(lines.isEmpty());
            EXPECT_TRUE(lines.last().startsWith("ERROR:\tl: ")) << lines.last().toStdString();
        }
        if (!window->collection()) {
            ASSERT_NE(openCollection(collPath, "$FullScreenMap$"), nullptr);
        }
        // The program's event loop runs between command files; here it does not, and what the
        // windows and views of a case leave for deletion would pile up over two thousand cases.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_GT(failed, 0);
    window->collectionManager()->closeCollection(true, false);
    EXPECT_NE(openCollection(collPath, "$FullScreenMap$"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Quarters, HostileCommandFiles, ::testing::Range(0, 4));

// A variable that doubles itself line by line stops at the line that would pass the cap, named as
// any failing line is, long before it could take the memory.
TEST_F(BatchTest, ASelfDoublingVariableFailsItsLine)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath), nullptr);
    window->boxes.clear();
    QByteArray doubling = "set_var a = xxxxxxxxxxxxxxxx\n";
    for (int i = 0; i < 40; ++i)
        doubling += "set_var a = %a%%a%\n";
    EXPECT_FALSE(run(doubling + "quit\n", nullptr, "double.cmd"));
    // The value of line k holds 16 * 2^(k-1) characters: line 17 would hold 1 Mi of them and its command.
    const QString failure = "l: 17. Line longer than 1048576 characters with its variables substituted.";
    EXPECT_EQ(runLog("double"), QStringList {"ERROR:\t" + failure});
    EXPECT_EQ(window->boxes, QStringList {"Batch File: " + failure + " (2)"});
    EXPECT_EQ(window->closeRequests, 0);
}

// A failing line of a megabyte is named in the box by its start and its reason, and whole in the
// run's log.
TEST_F(BatchTest, AVeryLongFailingLineIsShortenedInTheBox)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath), nullptr);
    window->boxes.clear();
    const QByteArray name = QByteArray(1000000, 'a') + ".xview";
    EXPECT_FALSE(run("load_view " + name + "\n", nullptr, "long.cmd"));
    const QStringList log = runLog("long");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("ERROR:\tl: 1. Command failed: load_view aaaa")) << log[0].left(80).toStdString();
    EXPECT_TRUE(log[0].contains(QString::fromLatin1(name)));
    ASSERT_EQ(window->boxes.size(), 1);
    const QString box = window->boxes[0];
    EXPECT_LT(box.size(), 400);
    EXPECT_TRUE(box.startsWith("Batch File: l: 1. Command failed: load_view aaaa")) << box.toStdString();
    // The end, with the reason, stays; no word is wider than the box can show.
    EXPECT_EQ(box.right(20), log[0].right(16) + " (2)") << box.toStdString();
    for (const QString& word : box.split(' '))
        EXPECT_LE(word.size(), 80) << word.toStdString();
}

// A view document nested deeper than the parser's stack allows is refused: a command file's line
// fails, a collection opened with it says why and where; the program goes on.
TEST_F(BatchTest, DeeplyNestedViewDocumentsAreRefused)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_NE(openCollection(collPath), nullptr);
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        QByteArray deep = "<?xml version=\"1.0\"?>\n<View xview=\"0.15\" collection=\"three\">";
        deep += QByteArray("<a>").repeated(25000);
        if (closed)
            deep += QByteArray("</a>").repeated(25000) + "</View>\n";
        ASSERT_TRUE(writeFile(dir + "deep.xview", deep));
        window->boxes.clear();
        removeLogs();
        EXPECT_FALSE(run("load_view " + dir.toUtf8() + "deep.xview\n", nullptr, "deep.cmd"));
        const QStringList log = runLog("deep");
        ASSERT_EQ(log.size(), 1);
        // The reader's own words are the reason.
        EXPECT_TRUE(log[0].startsWith("ERROR:\tl: 1. Command failed: load_view " + dir + "deep.xview. "))
            << log[0].toStdString();
        EXPECT_TRUE(log[0].contains("elements nested deeper than 500 levels")) << log[0].toStdString();
        ASSERT_NE(window->currentView(), nullptr);

        window->collectionManager()->closeCollection(true, false);
        window->boxes.clear();
        EXPECT_TRUE(window->collectionManager()->openCollection(collPath, dir + "deep.xview", QEL::ReadWrite));
        EXPECT_EQ(window->boxes.filter("elements nested deeper than 500 levels").size(), 1)
            << window->boxes.join('\n').toStdString();
        ASSERT_NE(window->currentView(), nullptr);
    }
}

// An Argo profile cut short and an archive that inflates a thousandfold are refused, each named in
// the import log, and nothing of them is imported.
TEST_F(BatchTest, CutProfilesAndInflatingArchivesAreRefusedInTheImportLog)
{
    const QByteArray sample = readAll(sharedDataDir() + "samples/argo/BR2902746_001.nc");
    ASSERT_EQ(sample.left(4), QByteArray("CDF\x01"));
    ASSERT_TRUE(writeFile(dir + "cut.nc", sample.left(16000)));
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                      "    z.writestr('profile.nc', bytes(20 << 20))\n",
                                      dir + "bomb.zip"});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    ASSERT_LT(QFileInfo(dir + "bomb.zip").size(), 100000);

    // Each import that gives nothing fails its line.
    EXPECT_FALSE(run("set_base_directory " + dir.toUtf8() + "\n" + "create_collection Float.qel, ARGOPROFILES\n"
                     + "open_collection Float.qel\n" + "import_data " + dir.toUtf8() + "cut.nc, ARGOPROFILES\n"));
    EXPECT_FALSE(run("import_data " + dir.toUtf8() + "bomb.zip, ARGOPROFILES\n", nullptr, "bomb.cmd"));
    RCollection* coll = window->collection();
    ASSERT_NE(coll, nullptr);
    EXPECT_EQ(coll->filePath(), dir + "Float.qel");
    EXPECT_EQ(coll->stationCount(), 0);
    // Files refused on analysis are named in the analysis log beside them.
    QStringList log;
    for (const QString& name : QDir(dir).entryList({"analysis_log_*.txt"}, QDir::Files))
        log += fileContents(dir + name);
    const QString text = log.join('\n');
    EXPECT_TRUE(text.contains("cut.nc")) << text.toStdString();
    EXPECT_TRUE(text.contains("File could not be opened.")) << text.toStdString();
    EXPECT_TRUE(text.contains("bomb.zip")) << text.toStdString();
    EXPECT_TRUE(text.contains("archive entries inflate to more than 200 times the archive's size")) << text.toStdString();
}

namespace {

// A command file through the program as the command line runs it.
struct ProgramRun
{
    int exitCode = -1;
    QString errors;
};

ProgramRun runProgram(const QString& home, const QString& commandFile)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QELHOME");
    program.setProcessEnvironment(env);
    program.start(installDir() + "bin/quelara", {"-q", "-x", commandFile});
    ProgramRun run;
    if (!program.waitForFinished(120000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = program.exitCode();
    run.errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

// The entry of another run in the collection's access file, dated now.
void addAccessEntry(const QString& collectionPath, const QString& key, const QString& who, const QString& mode)
{
    const QString dataDir = collectionPath.left(collectionPath.size() - 4) + ".Data/";
    RConfig access(dataDir + ".access", nullptr, "Current Access");
    access.setEntry(key, QStringLiteral("%1\t%2\t%3")
                             .arg(QDateTime::currentDateTime().toString("yyyy-MM-dd'T'HH:mm:ss"), who, mode));
    EXPECT_TRUE(access.write());
}

} // namespace

// The lines that did nothing and ended with 0: a misspelled command, a missing import file, an
// import format the batch does not know. Each fails as a failing line does: exit code 2, the line
// on standard error and in the run's log, and nothing after it runs.
TEST_F(BatchTest, LinesThatDoNothingEndTheProgramWithTwo)
{
    const QString collPath = makeCollection("three.qel");
    const QByteArray open = "open_collection " + collPath.toUtf8() + "\n";
    const struct
    {
        QByteArray line;
        QString failure;
    } rows[] = {
        {"exprot_data x.txt", "l: 2. Unknown command: exprot_data x.txt"},
        {"import_data " + dir.toUtf8() + "nothere.nc, ARGOPROFILES",
         "l: 2. Command failed: import_data " + dir + "nothere.nc, ARGOPROFILES. No file " + dir + "nothere.nc."},
        {"import_data " + dir.toUtf8() + "three.qel, SEABIRD",
         "l: 2. Command failed: import_data " + dir
             + "three.qel, SEABIRD. Unknown import format SEABIRD; a command file imports ARGOPROFILES, "
               "ARGOTRAJECTORIES, CORA, GTSPP, GOCD, GOSUD, MEDATLAS and WORLDOCEANDATABASE."},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        const QString folder = dir + QStringLiteral("run%1/").arg(++n);
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(writeFile(folder + "lines.cmd", open + row.line + "\nexport_data " + folder.toUtf8() + "after.txt\n"));
        const ProgramRun run = runProgram(home.path(), folder + "lines.cmd");
        EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.split('\n').contains(row.failure)) << run.errors.toStdString();
        const QStringList logs = QDir(folder).entryList({"lines_*.log"}, QDir::Files);
        ASSERT_EQ(logs.size(), 1);
        EXPECT_EQ(fileContents(folder + logs.first()), QStringList {"ERROR:\t" + row.failure});
        EXPECT_FALSE(QFileInfo::exists(folder + "after.txt"));
    }
}

// Every command of the language on a line it cannot carry out: the line fails, the run's log
// names it with the reason, and nothing is written.
TEST_F(BatchTest, EveryCommandThatCannotBeCarriedOutSaysWhy)
{
    const QString collPath = makeCollection("three.qel");
    ASSERT_TRUE(writeFile(dir + "plain.txt", "a file, not a folder\n"));
    const QString d = dir;
    const QString notFolder = dir + "plain.txt is not a folder.";
    const struct
    {
        QString line;
        QString reason;
    } rows[] = {
        {"open_collection", "No collection file given."},
        {"open_collection " + d + "three.qel, " + d + "nosuch", "No view file " + d + "nosuch."},
        {"open_data_file " + d + "nosuch.txt", "No file " + d + "nosuch.txt."},
        {"open_data_file " + d + "three.qel", d + "three.qel is not a text file."},
        {"create_collection " + d + "new.qel", "A file and a template are needed, separated by a comma."},
        {"create_collection " + d + "new.qel, SEABIRD", "Unknown collection template SEABIRD."},
        {"create_collection " + d + "three.qel, GTSPP", "File " + d + "three.qel exists already."},
        {"create_collection " + d + "plain.txt/new.qel, GTSPP", notFolder},
        {"delete_collection " + d + "other.qel",
         d + "other.qel is not the open collection, the only one a command file may delete."},
        {"save_view " + d + "plain.txt/v.xview", notFolder},
        {"load_view nosuch", "No view file nosuch."},
        {"load_cfg " + d + "nosuch.cfg", "No view file " + d + "nosuch.cfg."},
        {"set_var NAME", "A name and a value are needed: NAME = value."},
        {"set_var = value", "A name and a value are needed: NAME = value."},
        {"set_annotation_style big", "No number read."},
        {"export_graphics 0, " + d + "plain.txt/map.png, 72", notFolder},
        {"export_graphics 0, " + d + "map.png, high", "The window number and the resolution must be numbers."},
        {"export_graphics 7, " + d + "map.png, 72", "The view has no data window 7; it has 2."},
        {"export_graphics 0, " + d + "missing/map.png, 72", "Folder " + d + "missing does not exist."},
        {"export_3d_data", "No window number read."},
        {"export_3d_data 7", "The view has no data window 7; it has 2."},
        {"export_isoanimation", "Isosurface animations cannot be exported from a command file."},
        {"export_data " + d + "plain.txt/out.txt", notFolder},
        {"export_data " + d + "missing/deeper/out.txt", "Folder " + d + "missing/deeper does not exist."},
        {"export_data " + d, d.left(d.size() - 1) + " is a folder."},
        {"import_data " + d + "three.qel", "A file and an import format are needed, separated by a comma."},
        {"import_data " + d + "*.nosuch, ARGOPROFILES", "No file matches " + d + "*.nosuch."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        if (!window->collection())
            ASSERT_NE(openCollection(collPath), nullptr);
        removeLogs();
        window->boxes.clear();
        EXPECT_FALSE(run(row.line.toUtf8() + "\nsave_view " + d.toUtf8() + "after.xview\n"));
        EXPECT_EQ(runLog(), QStringList {"ERROR:\tl: 1. Command failed: " + row.line + ". " + row.reason});
        EXPECT_EQ(window->boxes, QStringList {"Batch File: l: 1. Command failed: " + row.line + ". " + row.reason + " (2)"});
        EXPECT_FALSE(QFileInfo::exists(d + "after.xview"));
        EXPECT_FALSE(QFileInfo::exists(d + "new.qel"));
        EXPECT_FALSE(QFileInfo::exists(d + "map.png"));
    }
    // The collection the lines were refused on is whole.
    ASSERT_NE(openCollection(collPath), nullptr);
    EXPECT_EQ(stationLabels(window->collection()), (QStringList {"C1/St1", "C2/St2", "C3/St3"}));
}

// Opening failures name the reason the program knows: a password that a command file cannot give,
// a collection locked by another run; through the program, on standard error and in the log.
TEST_F(BatchTest, OpeningFailuresNameTheirReason)
{
    const QString secret = makeCollection("secret.qel");
    {
        RCollection coll(secret);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        ASSERT_TRUE(coll.changePassword("", "right"));
    }
    const QString locked = makeCollection("locked.qel");
    addAccessEntry(locked, "424242", "colleague@elsewhere", "RWL");
    const struct
    {
        QString path;
        QString reason;
    } rows[] = {
        {secret, "The collection is password protected, and a command file cannot give a password."},
        {locked, "The collection is locked by another run of the program (colleague@elsewhere)."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        removeLogs();
        ASSERT_TRUE(writeFile(dir + "open.cmd", "open_collection " + row.path.toUtf8() + "\n"));
        const ProgramRun run = runProgram(home.path(), dir + "open.cmd");
        const QString failure = "l: 1. Command failed: open_collection " + row.path + ". Collection " + row.path
            + " could not be opened! Reason: " + row.reason;
        EXPECT_EQ(run.exitCode, 2) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.split('\n').contains(failure)) << run.errors.toStdString();
        EXPECT_EQ(runLog("open"), QStringList {"ERROR:\t" + failure});
    }
}

// A view saved with another collection keeps the rule that its station filter is not applied, and
// the run says so: a warning line on standard error and in the log, the line's work done as asked.
TEST_F(BatchTest, AStationFilterThatCannotBeAppliedIsNamed)
{
    // The view of "other": its filter passes the two stations north of 5 N.
    const QString other = makeCollection("other.qel");
    RView* view = openCollection(other, "$FullScreenMap$");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->stationFilter->setDomain(-180, 180, 5, 90));
    view->mapWin->setToDo(RMapWindow::SelectStations);
    window->drawCanvas(true, 0);
    ASSERT_EQ(view->mapWin->validStations.size(), 2);
    ASSERT_TRUE(RViewDoc::writeView(view, dir + "north.xview"));
    window->collectionManager()->closeCollection(true, false);
    const QString three = makeCollection("three.qel");

    for (const QString& collection : {other, three}) {
        SCOPED_TRACE(collection.toStdString());
        removeLogs();
        QFile::remove(dir + "out.txt");
        ASSERT_TRUE(writeFile(dir + "filter.cmd", "open_collection " + collection.toUtf8() + ", " + dir.toUtf8()
                                                      + "north.xview\nexport_data " + dir.toUtf8() + "out.txt\n"));
        const ProgramRun run = runProgram(home.path(), dir + "filter.cmd");
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList exported
            = QString::fromUtf8(readAll(dir + "out.txt")).split('\n').filter(QRegularExpression("^C\\d\t"));
        QSet<QString> cruises;
        for (const QString& line : exported)
            cruises.insert(line.section('\t', 0, 0));
        const QString warning = "l: 1. Station filter not applied: the view was saved for collection "
                                "\"other\", not for \"three\".";
        if (collection == other) {
            // Its own collection takes the filter, and nothing is said.
            EXPECT_EQ(cruises, (QSet<QString> {"C2", "C3"}));
            EXPECT_FALSE(run.errors.contains("Station filter")) << run.errors.toStdString();
            EXPECT_TRUE(QDir(dir).entryList({"filter_*.log"}, QDir::Files).isEmpty());
        } else {
            EXPECT_EQ(cruises, (QSet<QString> {"C1", "C2", "C3"}));
            EXPECT_TRUE(run.errors.split('\n').contains("Warning: " + warning)) << run.errors.toStdString();
            EXPECT_EQ(runLog("filter"), QStringList {"WARNING:\t" + warning});
        }
    }
}
