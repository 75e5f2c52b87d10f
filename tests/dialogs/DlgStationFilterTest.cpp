/*
 * Checks the station filter dialog against a real filter, map and canvas but without exec().
 * FilterFixture builds a small collection, a view and a window that answers the point tools and
 * file questions; open() creates the dialog on a page. The tests then set its controls and call
 * accept() or reject() themselves. The outcome is read from the filter and from the fixture's
 * result, which is 10 times the page, plus 1 if OK wrote a change, and -1 while the dialog has not
 * finished. The point tools answer only when settle() runs the event loop.
 */
#include "dialogs/selection/DlgStationFilter.h"

#include "ScriptedPoints.h"
#include "Shots.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "maps/MapWindowFixture.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <sys/resource.h>

#include <array>
#include <memory>

#include <gtest/gtest.h>

namespace {

using maptest::station;

// Answers the point and zoom tools and the file dialog from the test; its program directory is
// the installation's, where the wind rose lies.
class FilterWindow : public maptest::MapTestWindow
{
public:
    // The points come from the tools member, so a test sets them before it clicks the button that
    // starts a tool.
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        return tools.give(x, y, maxPoints, n);
    }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool, const QString&) override
    {
        // Every question is logged before it is answered, so a test can check the folder offered
        // even if the choice is cancelled.
        asked << QStringLiteral("file: %1 | %2 | %3 | %4").arg(caption).arg(mode).arg(filters, startDir);
        // An empty chosenPath plays the user who cancels; path is then left as it came in.
        if (chosenPath.isEmpty())
            return false;
        path = chosenPath;
        return true;
    }
    QString programDirectory() override { return installDir() + QStringLiteral("bin/"); }

    ScriptedPoints tools;
    QString chosenPath;
};

// The storage's data folder, where the collection settings lie.
struct StorageDirs : testcoll::FakeStorage
{
    using testcoll::FakeStorage::baseDirPath;
};

// Lets a test add a variable to a storage made already.
struct StorageVars : testcoll::FakeStorage
{
    using testcoll::FakeStorage::addMetaVar;
};

// The meta variables of a fixture collection: those of the filter tests with an accession number
// (ids 11 deepest sample, 12 bottom depth, 13 "Project", 14 "Platform", 15 accession number), or the
// mandatory ones only (0..10).
enum class Metas { Filter, MandatoryOnly };

// Provides a collection whose storage the tests can still reach. The standard storage is built
// first, and only then adjusted or replaced according to the meta variables asked for.
struct FixtureCollection
{
    FixtureCollection(const std::vector<filtertest::StoredStation>& stations, Metas metas, CollectionFormat format)
        : collection(dir.filePath(QStringLiteral("filter.qel"))), storage(filtertest::storage(stations))
    {
        if (metas == Metas::MandatoryOnly) {
            std::vector<testcoll::Var> datas;
            for (const char* name : {"Var 0", "Var 1", "Var 2", "Var 3", "Var 4", "Var 5"})
                datas.push_back({name, "", QELVariable::BASIC, 2, QELVariable::FLOAT});
            // A new storage is built with only the mandatory meta variables and takes over the
            // stations of the standard one.
            auto* plain = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas);
            plain->markOpen();
            plain->stored = storage->stored;
            // The first storage has not been given to the collection yet, so it is deleted here,
            // after its stations were copied.
            delete storage;
            storage = plain;
        } else {
            auto* accession = new QELVariable(QStringLiteral("Accession Number"), QString(),
                                              QELVariable::METAACCESSIONNUMBER, 0, QELVariable::UNSIGNED_INTEGER);
            (storage->*(&StorageVars::addMetaVar))(accession);
        }
        storage->format = format;
        collection.setCollection(storage);
        collection.allocMembers();
    }

    // Declared before the collection, whose path is made from it, and removed only after the
    // collection is gone.
    QTemporaryDir dir;
    RCollection collection;
    testcoll::FakeStorage* storage;
};

// Three stations in two cruises on a map over -20..40 E, 10..50 N, with a canvas.
struct FilterFixture
{
    // Builds a view and then replaces its windows, map and filter with ones of known size. The map
    // comes first, because both the filter and the map window are created with it.
    explicit FilterFixture(RGeographicMap::MapType type = RGeographicMap::DefaultProjection, double west = -20,
                           double east = 40, double south = 10, double north = 50, Metas metas = Metas::Filter,
                           CollectionFormat format = QELCF6)
        : data({station("C1", "1", 0, 20), station("C1", "2", 5, 25), station("C2", "3", 10, 30)}, metas, format),
          view(&window, &data.collection)
    {
        view.deleteDataWindows();
        view.setMapWin(nullptr);
        // The view's own map goes only after its data windows and map window have been removed.
        delete view.geoMap;
        view.geoMap = new RGeographicMap(west, east, south, north, RMapLayerSeries(), false, type);
        view.canvasWidget = &window.canvasWidget;
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(window.canvasWidget.displayPixmap()));
        view.setMapWin(map);
        data.storage->*(&StorageDirs::baseDirPath) = data.dir.filePath("filter.Data") + '/';
        // The settings folder must exist before a test can write an entry there.
        QDir().mkpath(QFileInfo(data.collection.settingsFilePath()).absolutePath());
        RMainWindowServices::install(&window);
    }
    ~FilterFixture()
    {
        // The dialog goes first, while the view, the window and the installed services are all
        // still there.
        dialog.reset();
        RMainWindowServices::install(nullptr);
        // Carries out pending deleteLater() calls now, while the members they may refer to still
        // exist; no event loop runs afterwards that would do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    RStationFilter& filter() { return *view.stationFilter; }
    DlgStationFilter& open(int page = 0, bool mapInteraction = true)
    {
        // The new dialog is constructed before the assignment deletes the one before it, so on a
        // second open() both exist for a moment.
        dialog = std::make_unique<DlgStationFilter>(&window, &view, mapInteraction, page);
        // The only place that sets result. On a second open() it still holds the first outcome
        // until the new dialog finishes.
        QObject::connect(dialog.get(), &QDialog::finished, [this](int r) { result = r; });
        return *dialog;
    }
    template<typename W> W* control(const char* name)
    {
        W* w = dialog->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QLineEdit* edit(const char* name) { return control<QLineEdit>(name); }
    QComboBox* box(const char* name) { return control<QComboBox>(name); }
    void click(const char* name) { control<QPushButton>(name)->click(); }
    QString tabText(int page) { return control<QTabWidget>("tabWidget")->tabText(page); }
    // The four domain edits, west, east, south, north.
    QStringList domainTexts()
    {
        return {edit("westLongitude")->text(), edit("eastLongitude")->text(), edit("southLatitude")->text(),
                edit("northLatitude")->text()};
    }
    // The west edit stands for all four here.
    bool domainEnabled() { return edit("westLongitude")->isEnabled(); }
    static void settle()
    {
        // Several rounds, because handling one event can post the next, as when a tool ends and
        // the dialog shows itself again.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QString write(const char* name, const QByteArray& text)
    {
        const QString path = data.dir.filePath(name);
        writeFile(path, text);
        return path;
    }
    // The whole map painted on the canvas, as the view shows it.
    QImage paintedCanvas()
    {
        // The canvas gets the size of the map first, so that no part of the picture is cut off.
        window.canvasWidget.resizeCanvas(map->effCanvasWidth, map->effCanvasHeight);
        view.canvasWidget = &window.canvasWidget;
        view.paint(-1, true);
        return canvasImage();
    }
    QImage canvasImage()
    {
        // Ends the painting before the pixmap is read, so that the picture is complete.
        window.canvasWidget.endPainting();
        return window.canvasWidget.displayPixmap()->toImage();
    }

    // The order of the members matters on destruction: the dialog goes first, then the view, the
    // data and last the window.
    FilterWindow window;
    FixtureCollection data;
    RView view;
    RMapWindow* map = nullptr;
    std::unique_ptr<DlgStationFilter> dialog;
    int result = -1;
};

// Fetches all name criteria at once and returns the cruise patterns; the type and the ids go only
// to pointers that are not null. The ids are 0-based, as the filter stores them.
QStringList namesOf(const RStationFilter& f, QString* type = nullptr, int* firstId = nullptr, int* lastId = nullptr)
{
    QStringList cruises;
    QString t, first, last;
    int a = 0, b = 0;
    f.names(cruises, t, first, last, a, b);
    if (type)
        *type = t;
    if (firstId)
        *firstId = a;
    if (lastId)
        *lastId = b;
    return cruises;
}

// A polygon record of a graphics-object file of the version.
QByteArray polygonFile(int version, const QByteArray& points, const QByteArray& count = "3")
{
    QByteArray text = QByteArray("%GOB1.0") + QByteArray::number(version) + " graphics objects\n\n";
    text += ":ANNOTATION\nText=label\n";
    text += ":POLYGON\n";
    if (version >= 3)
        text += "coordinates=1\n";
    text += "clip=1\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=0\nLineType=0\nLineWidth=3\nFillColor=-1\n";
    if (version >= 4)
        text += "SymbolTypeAtStart=-1\nSymbolSizeAtStart=1\nSymbolTypeAtEnd=-1\nSymbolSizeAtEnd=1\n";
    text += "nPts=" + count + "\nnStrokePts=-1\n" + points;
    return text;
}

long maxResidentKb()
{
    // This is the peak of the process so far, in kilobytes on Linux. It never falls, so only a
    // difference between two calls says anything.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST(DlgStationFilter, FormShowsTheOpeningCriteria)
{
    FilterFixture f;
    // The arguments are the cruise patterns, the type, the first and last station label, and the
    // first and last id counted from 0.
    f.filter().setNames({"C1", "C2"}, "C", "3", "9", 4, 19);
    f.filter().setPeriod(2001, 2, 3, 4, 5, 2002, 6, 7, 8, 9);
    f.filter().setSeason(3, 1, 5, 31);
    f.filter().setDayTime(6, 30, 18, 45);
    f.filter().isInverting = true;
    DlgStationFilter& d = f.open(DlgStationFilter::DatePage);
    EXPECT_EQ(d.windowTitle(), "Station Filter");
    EXPECT_TRUE(d.isSizeGripEnabled());
    EXPECT_EQ(d.currentPage(), DlgStationFilter::DatePage);
    // The collection's cruises are offered, the patterns stand in the edit text.
    QComboBox* cruises = f.box("cruiseLabel");
    // The two patterns in the edit text do not become a row: the list still has only the two
    // cruises.
    EXPECT_EQ(cruises->count(), 2);
    EXPECT_EQ(cruises->itemText(1), "C2");
    EXPECT_EQ(cruises->currentText(), "C1 || C2");
    EXPECT_EQ(f.edit("stationLabel1")->text(), "3");
    EXPECT_EQ(f.edit("stationLabel2")->text(), "9");
    EXPECT_TRUE(f.control<QRadioButton>("typeCTD")->isChecked());
    // Ids show 1-based.
    EXPECT_EQ(f.edit("seqNum1")->text(), "5");
    EXPECT_EQ(f.edit("seqNum2")->text(), "20");
    const struct
    {
        const char* name;
        QString text;
    } combos[] = {{"fromMonPeriod", "Feb"}, {"fromDayPeriod", "03"},  {"fromHourPeriod", "04"},
                  {"fromMinutePeriod", "05"}, {"toMonPeriod", "Jun"}, {"toDayPeriod", "07"},
                  {"toHourPeriod", "08"},   {"toMinutePeriod", "09"}, {"fromMonSeason", "Mar"},
                  {"fromDaySeason", "01"},  {"toMonSeason", "May"},   {"toDaySeason", "31"},
                  {"fromHour", "06"},       {"fromMinute", "30"},     {"toHour", "18"},
                  {"toMinute", "45"}};
    for (const auto& c : combos)
        EXPECT_EQ(f.box(c.name)->currentText(), c.text) << c.name;
    EXPECT_EQ(f.control<QSpinBox>("fromYearPeriod")->value(), 2001);
    EXPECT_EQ(f.control<QSpinBox>("toYearPeriod")->value(), 2002);
    EXPECT_TRUE(f.control<QCheckBox>("invertCheckBox")->isChecked());
    // Every page but the domain, meta data and availability holds a criterion.
    const QStringList tabs = {"Name / &Range *", "Date / &Time *", "&Domain", "Meta Data", "&Availability",
                              "In&vert *"};
    for (int page = 0; page < DlgStationFilter::pageCount; ++page)
        EXPECT_EQ(f.tabText(page), tabs.at(page)) << page;
    // The wind rose of the installation lies between the edits.
    QFrame* rose = f.control<QFrame>("frWindRose");
    // The rose is a single child in its frame. The next check loads the picture file itself, so a
    // missing file can be told from a faulty form.
    ASSERT_EQ(rose->children().size(), 1);
    EXPECT_FALSE(QImage(installDir() + "bin/windrose.png").isNull());
    // Takes each page in turn, at a size fitted to the page, for a picture of its own.
    for (int page = 0; page < DlgStationFilter::pageCount; ++page) {
        d.setCurrentPage(page);
        d.adjustSize();
        EXPECT_TRUE(saveShot(d, QStringLiteral("DlgStationFilter-%1.png").arg(page)));
    }
}

TEST(DlgStationFilter, ResultIsTheLastPageAndWhetherSomethingChanged)
{
    for (int page = 0; page < DlgStationFilter::pageCount; ++page) {
        FilterFixture f;
        f.open(page).accept();
        // Page 3 gives 30, for example: the units digit stays 0 because an untouched form writes
        // nothing.
        EXPECT_EQ(f.result, 10 * page) << page;
        EXPECT_EQ(f.dialog->changes, 0) << page;
    }
    {
        FilterFixture f;
        f.open(DlgStationFilter::InvertPage);
        // Switched on and off again: OK compares with the opening state, so the result is 50 and
        // not 51.
        f.control<QCheckBox>("invertCheckBox")->click();
        f.control<QCheckBox>("invertCheckBox")->click();
        f.dialog->accept();
        EXPECT_EQ(f.result, 50);
    }
    {
        FilterFixture f;
        f.open(DlgStationFilter::DatePage);
        // Index 2 is March, stored as month 3. That one change turns 10 into 11.
        f.box("fromMonSeason")->setCurrentIndex(2);
        f.dialog->accept();
        EXPECT_EQ(f.result, 11);
        double m0 = 0, d0 = 0, m1 = 0, d1 = 0;
        f.filter().season(m0, d0, m1, d1);
        EXPECT_EQ(m0, 3);
    }
    // Cancel after edits on several pages leaves the filter as it was.
    FilterFixture f;
    // The XML text holds the filter's criteria in one string, so a single comparison covers the
    // edits made on four pages.
    const QString before = f.filter().toXml();
    f.open(DlgStationFilter::DomainPage);
    f.box("cruiseLabel")->setEditText("C1");
    f.control<QSpinBox>("fromYearPeriod")->setValue(2000);
    f.edit("westLongitude")->setText("0");
    f.control<QCheckBox>("invertCheckBox")->setChecked(true);
    f.dialog->reject();
    EXPECT_EQ(f.result, 20);
    EXPECT_EQ(f.filter().toXml(), before);
}

TEST(DlgStationFilter, AcceptReadsTheControlsAsTheFilterTakesThem)
{
    {
        // Blanks around the separators and a trailing separator.
        FilterFixture f;
        // The empty part behind the last separator is dropped, and the blanks around the names go
        // too.
        f.open().findChild<QComboBox*>("cruiseLabel")->setEditText("A || B ||");
        f.dialog->accept();
        EXPECT_EQ(namesOf(f.filter()), QStringList({"A", "B"}));
        // Zero means that OK wrote nothing; any other value adds the 1 to the result code.
        EXPECT_EQ(f.dialog->changes, 1);
    }
    {
        // A type the buttons do not offer checks none and is written as no type with the names.
        FilterFixture f;
        // Q is the type that no button stands for; the other criteria are the defaults and limit
        // nothing.
        f.filter().setNames({"*"}, "Q", "0", "99999999", 0, 99999999);
        f.open();
        for (const char* type : {"typeBottle", "typeCTD", "typeXBT", "typeAny"})
            EXPECT_FALSE(f.control<QRadioButton>(type)->isChecked()) << type;
        f.dialog->accept();
        QString type = "?";
        namesOf(f.filter(), &type);
        EXPECT_EQ(type, "");
        // Counted as a change although no control was touched, because the empty type differs from
        // the stored Q.
        EXPECT_EQ(f.dialog->changes, 1);
    }
    {
        // Ids that are no integers are the widest range.
        FilterFixture f;
        f.filter().setNames({"*"}, "*", "0", "99999999", 4, 9);
        f.open();
        // Neither text is an integer, 12.5 included, so both ends fall back: 0 for the first id
        // and 99999999 for the last.
        f.edit("seqNum1")->setText("first");
        f.edit("seqNum2")->setText("12.5");
        f.dialog->accept();
        int first = -1, last = -1;
        namesOf(f.filter(), nullptr, &first, &last);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 99999999);
        EXPECT_EQ(f.dialog->changes, 2);
    }
    {
        // An opening value beyond a combo's rows reads back clamped: the filter's periods and seasons
        // hold only real dates, but a day time may end past midnight.
        FilterFixture f;
        // In fractions of a day 0.25 is 6 o'clock and 1.5 is hour 36. The hours end at 23, so the
        // combo shows 23.
        f.filter().setDayTimeByFractionalDays(0.25, 1.5);
        f.open(DlgStationFilter::DatePage);
        EXPECT_EQ(f.box("toHour")->currentText(), "23");
        f.dialog->accept();
        EXPECT_EQ(f.result, 11);
        // The clamped hour is written back by OK without any edit, and so counts as a change.
        EXPECT_EQ(f.dialog->changes, 1);
        double h0 = 0, m0 = 0, h1 = 0, m1 = 0;
        f.filter().dayTime(h0, m0, h1, m1);
        EXPECT_EQ(h0, 6);
        EXPECT_EQ(h1, 23);
    }
}

// A tab is marked if its controls, as they stand, would limit the stations. Each case edits one
// control in a fresh dialog and then leaves the page, which is when the mark is renewed.
TEST(DlgStationFilter, PageMarksFollowTheControls)
{
    using Edit = std::function<void(FilterFixture&)>;
    const struct
    {
        const char* what;
        int page;
        // Left empty for the cases that check the mark of an untouched page.
        Edit edit;
        // A box marks its page only if it cuts into the map: with a northern edge of 50, the value
        // 40 marks it and 60 does not. A bound that is no number, or a period of which only the
        // hour was set, does not mark it either.
        bool marked;
    } cases[] = {
        {"the default names", 0, nullptr, false},
        {"a cruise", 0, [](FilterFixture& f) { f.box("cruiseLabel")->setEditText("C1"); }, true},
        // The mark does not trim; accept does.
        {"a blank before the asterisk", 0, [](FilterFixture& f) { f.box("cruiseLabel")->setEditText(" *"); }, true},
        {"the highest label", 0, [](FilterFixture& f) { f.edit("stationLabel2")->setText("zzzzzzzzzzzzzzzzzzzz"); },
         false},
        {"a type", 0, [](FilterFixture& f) { f.control<QRadioButton>("typeCTD")->setChecked(true); }, true},
        {"a first id", 0, [](FilterFixture& f) { f.edit("seqNum1")->setText("2"); }, true},
        {"the default time", 1, nullptr, false},
        {"a period year", 1, [](FilterFixture& f) { f.control<QSpinBox>("toYearPeriod")->setValue(2000); }, true},
        {"only the period's hour", 1, [](FilterFixture& f) { f.box("fromHourPeriod")->setCurrentIndex(5); }, false},
        {"a season", 1, [](FilterFixture& f) { f.box("fromDaySeason")->setCurrentIndex(1); }, true},
        {"a day time", 1, [](FilterFixture& f) { f.box("toMinute")->setCurrentIndex(0); }, true},
        {"the map's domain", 2, nullptr, false},
        {"a smaller box", 2, [](FilterFixture& f) { f.edit("northLatitude")->setText("40"); }, true},
        {"a larger box", 2, [](FilterFixture& f) { f.edit("northLatitude")->setText("60"); }, false},
        {"a bound that is no number", 2, [](FilterFixture& f) { f.edit("westLongitude")->setText("west"); }, false},
        {"no meta data criterion", 3, nullptr, false},
        {"no required variable", 4, nullptr, false},
        {"not inverted", 5, nullptr, false},
        {"inverted", 5, [](FilterFixture& f) { f.control<QCheckBox>("invertCheckBox")->setChecked(true); }, true},
    };
    for (const auto& c : cases) {
        FilterFixture f;
        f.open(c.page);
        // Calling an empty std::function would throw, so it is tested first.
        if (c.edit)
            c.edit(f);
        // Leaving the page refreshes its mark.
        f.dialog->setCurrentPage(c.page == 0 ? 1 : 0);
        EXPECT_EQ(f.tabText(c.page).endsWith(" *"), c.marked) << c.what;
    }
    {
        FilterFixture f;
        f.filter().appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50);
        f.filter().setRequiredVarIDs({1}, false);
        f.open();
        // These two marks are there right after opening, without a change of page.
        EXPECT_EQ(f.tabText(3), "Meta Data *");
        EXPECT_EQ(f.tabText(4), "&Availability *");
    }
    // The asterisk with a blank before it counts no change on OK.
    FilterFixture f;
    f.open();
    f.box("cruiseLabel")->setEditText(" *");
    f.dialog->accept();
    EXPECT_EQ(f.result, 0);
}

// The relax buttons reset the controls and the mark at once; the filter itself changes only on OK.
// All name and date criteria are limited beforehand, so that a control left out of the reset would
// show.
TEST(DlgStationFilter, RelaxButtonsRestoreTheDefaultsAtOnce)
{
    FilterFixture f;
    f.filter().setNames({"C1"}, "B", "2", "5", 3, 7);
    f.filter().setPeriod(2001, 2, 3, 4, 5, 2002, 6, 7, 8, 9);
    f.filter().setSeason(3, 1, 5, 31);
    f.filter().setDayTime(6, 30, 18, 45);
    f.open();
    EXPECT_EQ(f.tabText(0), "Name / &Range *");
    f.click("relaxNameRange");
    EXPECT_EQ(f.tabText(0), "Name / &Range");
    EXPECT_EQ(f.box("cruiseLabel")->currentText(), "*");
    EXPECT_EQ(f.edit("stationLabel1")->text(), "0");
    EXPECT_EQ(f.edit("stationLabel2")->text(), "99999999");
    EXPECT_TRUE(f.control<QRadioButton>("typeAny")->isChecked());
    // The ids show 1-based, so the stored range 0 to 99999999 reads as 1 to 100000000.
    EXPECT_EQ(f.edit("seqNum1")->text(), "1");
    EXPECT_EQ(f.edit("seqNum2")->text(), "100000000");
    // The period's hour and minute keep their rows and do not count.
    EXPECT_EQ(f.tabText(1), "Date / &Time *");
    f.click("relaxDateTime");
    EXPECT_EQ(f.tabText(1), "Date / &Time");
    // The hour keeps its 4, yet the page is unmarked, since a period over the default years limits
    // nothing.
    EXPECT_EQ(f.box("fromHourPeriod")->currentText(), "04");
    EXPECT_EQ(f.box("toMinutePeriod")->currentText(), "09");
    EXPECT_EQ(f.box("toDaySeason")->currentText(), "31");
    EXPECT_EQ(f.box("toHour")->currentText(), "23");
    f.dialog->accept();
    QString type;
    int first = -1, last = -1;
    EXPECT_EQ(namesOf(f.filter(), &type, &first, &last), QStringList {"*"});
    EXPECT_EQ(type, "*");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 99999999);
    // Year, month, day, hour and minute of the start, then the same of the end, so the years are
    // at 0 and 5.
    double p[10];
    f.filter().period(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]);
    EXPECT_EQ(p[0], RStationFilter::dfltYearMin);
    EXPECT_EQ(p[5], RStationFilter::dfltYearMax);
}

// Runs all four pairs of map interaction and closing button on one canvas. Each round must restore
// the picture exactly, because the next one is compared with the same base.
TEST(DlgStationFilter, CruiseHighlightingOnlyWithMapInteraction)
{
    FilterFixture f;
    // A filled square of a good size, so that the pixel at a station's centre surely belongs to
    // its symbol.
    f.map->setSymbolProperties(stSquare, 1, 2.0, 0.2);
    const QImage before = f.paintedCanvas();
    // Station 2 is the only one of cruise C2; station 0 belongs to C1 and must not change.
    const QPoint c2(f.map->validStations.px[2], f.map->validStations.py[2]);
    const QPoint c1(f.map->validStations.px[0], f.map->validStations.py[0]);
    for (bool interaction : {false, true}) {
        for (bool accept : {false, true}) {
            DlgStationFilter& d = f.open(0, interaction);
            d.cruiseChange("C2");
            const QImage shown = f.canvasImage();
            // The left side tells whether the pixel changed, so one line covers both cases: it
            // must change with map interaction and stay without.
            EXPECT_EQ(shown.pixel(c2) != before.pixel(c2), interaction) << interaction;
            EXPECT_EQ(shown.pixel(c1), before.pixel(c1));
            if (interaction) {
                EXPECT_TRUE(saveShot(shown, "DlgStationFilter-highlight.png"));
            }
            if (accept)
                d.accept();
            else
                d.reject();
            // The highlight is removed by OK as well as by Cancel.
            EXPECT_EQ(f.canvasImage(), before) << interaction << accept;
        }
    }
}

TEST(DlgStationFilter, OpeningDomain)
{
    {
        // Without a box the map's bounds, and OK writes none.
        FilterFixture f;
        f.open(DlgStationFilter::DomainPage);
        EXPECT_EQ(f.domainTexts(), QStringList({"-20", "40", "10", "50"}));
        EXPECT_TRUE(f.domainEnabled());
        f.dialog->accept();
        EXPECT_EQ(f.result, 20);
        // The bounds shown came from the map and not from the filter, so OK must not turn them
        // into a box.
        EXPECT_FALSE(f.filter().checkDomain);
        EXPECT_EQ(f.filter().lonMin, QEL::missDOUBLE);
    }
    {
        // A box reaching beyond the map's west opens with the whole map.
        FilterFixture f;
        // The four bounds are set directly, and -30 lies west of the map's edge at -20.
        f.filter().lonMin = -30;
        f.filter().lonMax = 10;
        f.filter().latMin = 20;
        f.filter().latMax = 30;
        f.open(DlgStationFilter::DomainPage);
        EXPECT_EQ(f.domainTexts(), QStringList({"-20", "40", "10", "50"}));
    }
    {
        // Bounds that six digits cannot show stay as they are on OK.
        FilterFixture f;
        f.filter().setDomain(1.23456789, 10.5, 20.987654321, 30);
        f.open(DlgStationFilter::DomainPage);
        // The edits show four decimals at most: 1.23456789 becomes 1.2346 and 20.987654321 becomes
        // 20.9877.
        EXPECT_EQ(f.domainTexts(), QStringList({"1.2346", "10.5", "20.9877", "30"}));
        EXPECT_EQ(f.tabText(2), "&Domain *");
        f.dialog->accept();
        EXPECT_EQ(f.result, 20);
        // Reading the text back would have stored 1.2346; an unchanged edit keeps the exact bound.
        EXPECT_EQ(f.filter().lonMin, 1.23456789);
    }
    // A polygon opens with its bounding box in disabled edits, and OK keeps it.
    FilterFixture f;
    const double x[] = {0, 10, 10}, y[] = {20, 20, 30};
    f.filter().setPolygon(x, y, 3);
    f.open(DlgStationFilter::DomainPage);
    EXPECT_EQ(f.domainTexts(), QStringList({"0", "10", "20", "30"}));
    EXPECT_FALSE(f.domainEnabled());
    EXPECT_EQ(f.tabText(2), "&Domain *");
    f.dialog->accept();
    EXPECT_EQ(f.result, 20);
    // Three corners were given and four points are stored, since the first is repeated to close
    // the ring.
    EXPECT_EQ(f.filter().polygon.size(), 4);
    // "Map Domain" gives the edits back, and OK drops the polygon for no box.
    f.open(DlgStationFilter::DomainPage);
    f.click("mapDomain");
    EXPECT_TRUE(f.domainEnabled());
    EXPECT_EQ(f.domainTexts(), QStringList({"-20", "40", "10", "50"}));
    EXPECT_EQ(f.tabText(2), "&Domain");
    f.dialog->accept();
    // Page 2 with a change, 20 + 1. The bounds shown equal the map's, so the polygon gives way to
    // no domain at all.
    EXPECT_EQ(f.result, 21);
    EXPECT_TRUE(f.filter().polygon.isEmpty());
    EXPECT_FALSE(f.filter().checkDomain);
}

TEST(DlgStationFilter, ZoomRectangle)
{
    // The corners go through the canvas's pixels: a few hundredths of a degree are lost.
    const struct
    {
        const char* what;
        RGeographicMap::MapType type;
        QList<QPointF> corners;
        // West, east, south and north. On the Mollweide map a degree of longitude at 40 N is about
        // 0.846 times as wide as on the equator, so the x of 20 E there lies at 20 / 0.846 = 23.64
        // E.
        std::array<double, 4> bounds;
    } cases[] = {
        {"larger than the map", RGeographicMap::DefaultProjection, {{-30, 60}, {50, 0}}, {-20, 40, 10, 50}},
        {"inside the map", RGeographicMap::DefaultProjection, {{0, 40}, {20, 20}}, {0, 20, 20, 40}},
        {"aborted", RGeographicMap::DefaultProjection, {}, {-20, 40, 10, 50}},
        // The lower-right corner's x lies at 20 E on the equator but further east at 40 N: the box
        // holds the whole outline.
        {"on a Mollweide map", RGeographicMap::Mollweide, {{-20, 40}, {20, 0}}, {-20, 23.64, 0, 40}},
    };
    for (const auto& c : cases) {
        FilterFixture f(c.type, -60, 60, -60, 60);
        if (c.type == RGeographicMap::DefaultProjection) {
            // The geographic map and the window that draws it both get the domain, so that pixels
            // and degrees agree.
            f.view.geoMap->setDomain(-20, 40, 10, 50);
            f.map->setDomain(-20, 40, 10, 50, false);
        }
        f.window.tools.points = c.corners;
        DlgStationFilter& d = f.open(DlgStationFilter::DomainPage);
        // The dialog has to be visible before a tool can hide it. The qualified call goes straight
        // to QDialog, past any override.
        d.QDialog::setVisible(true);
        f.click("zoomDomain");
        // Hidden while the tool runs, shown again when it ends.
        EXPECT_FALSE(d.isVisible()) << c.what;
        // The tool delivers its points from the event loop, so the edits still hold the old bounds
        // before this call.
        f.settle();
        EXPECT_TRUE(d.isVisible()) << c.what;
        EXPECT_EQ(f.window.tools.requests, 1) << c.what;
        const QStringList texts = f.domainTexts();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(texts.at(i).toDouble(), c.bounds[size_t(i)], 0.4) << c.what << " " << i;
        // Without a rectangle nothing goes through pixels, so the texts must be exactly the
        // opening ones.
        if (c.corners.isEmpty()) {
            EXPECT_EQ(texts, QStringList({"-20", "40", "10", "50"}));
        }
        // Hiding the dialog for the tool must not count as finishing it.
        EXPECT_EQ(f.result, -1) << c.what;
    }
}

TEST(DlgStationFilter, DrawnPolygon)
{
    {
        // Two points give none.
        FilterFixture f;
        // Two points enclose no area: the dialog comes back with its edits still enabled and the
        // filter without a polygon.
        f.window.tools.points = {{0, 20}, {10, 30}};
        DlgStationFilter& d = f.open(DlgStationFilter::DomainPage);
        d.QDialog::setVisible(true);
        f.click("definePolygon");
        EXPECT_FALSE(d.isVisible());
        f.settle();
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(f.domainEnabled());
        d.accept();
        EXPECT_EQ(f.result, 20);
        EXPECT_TRUE(f.filter().polygon.isEmpty());
    }
    FilterFixture f;
    // Four corners give five stored points, the last equal to the first. Unlike the zoom
    // rectangle, the corners come back without pixel rounding.
    f.window.tools.points = {{0, 20}, {10, 20}, {10, 30}, {0, 30}};
    DlgStationFilter& d = f.open(DlgStationFilter::DomainPage);
    f.click("definePolygon");
    f.settle();
    EXPECT_FALSE(f.domainEnabled());
    d.accept();
    EXPECT_EQ(f.result, 21);
    ASSERT_EQ(f.filter().polygon.size(), 5);
    EXPECT_EQ(f.filter().polygon.first(), f.filter().polygon.last());
    EXPECT_EQ(f.filter().polygon.at(2), QPointF(10, 30));
}

TEST(DlgStationFilter, LoadedPolygon)
{
    // Longitudes from 0 to 360 are shifted onto the map, which runs from -20 to 40: 350 becomes
    // -10, 355 becomes -5, and 5 stays.
    const QByteArray points("350 20\n355 30\n5 25\n");
    const struct
    {
        const char* what;
        QByteArray text;
        // Whether a message box appears. A file without the header line shows none here, while a
        // proper file without a usable polygon does.
        bool shown;
        // The ring as the filter holds it after OK, closed by its first point; empty if nothing
        // was loaded.
        QList<QPointF> polygon;
    } cases[] = {
        {"version 4", polygonFile(4, points), false, {{-10, 20}, {-5, 30}, {5, 25}, {-10, 20}}},
        {"version 3", polygonFile(3, points), false, {{-10, 20}, {-5, 30}, {5, 25}, {-10, 20}}},
        {"no polygon", "%GOB1.04 graphics objects\n\n:ANNOTATION\nText=label\n", true, {}},
        {"two points", polygonFile(4, "0 20\n5 25\n", "2"), true, {}},
        {"fewer point lines than claimed", polygonFile(4, points, "4"), true, {}},
        {"a point that is no number", polygonFile(4, "0 20\n5 x\n10 25\n"), true, {}},
        {"a huge count", polygonFile(4, points, "1000000000"), true, {}},
        {"no graphics-object file", "just text\n:POLYGON\n", false, {}},
    };
    for (const auto& c : cases) {
        FilterFixture f;
        f.window.chosenPath = f.write("poly.gob", c.text);
        // Taken before loading to catch memory claimed from the count alone: 1000000000 points of
        // two doubles would need 16 GB, and the limit below is 64 MB.
        const long before = maxResidentKb();
        f.open(DlgStationFilter::DomainPage);
        f.click("loadPolygon");
        EXPECT_LT(maxResidentKb() - before, 64 * 1024) << c.what;
        const QString message = QStringLiteral("Load Graphics Object: No POLYGON data in file:\n\n%1. (2)")
                                    .arg(shortPath(f.window.chosenPath, 90, true));
        EXPECT_EQ(f.window.boxes, c.shown ? QStringList {message} : QStringList()) << c.what;
        // The edits are disabled only if a polygon was taken; after a failed load the box can
        // still be typed.
        EXPECT_EQ(f.domainEnabled(), c.polygon.isEmpty()) << c.what;
        f.dialog->accept();
        EXPECT_EQ(f.filter().polygon, QPolygonF(c.polygon.toVector())) << c.what;
    }
}

TEST(DlgStationFilter, PolygonFilesStartInTheRecentFolderWithoutWritingIt)
{
    FilterFixture f;
    f.open(DlgStationFilter::DomainPage);
    // With no recent folder stored yet, the question starts in the collection's own folder for
    // graphics objects. No path is chosen, so both questions end as cancelled.
    f.click("loadPolygon");
    const QString recent = f.data.dir.filePath("gobs");
    QDir().mkpath(recent);
    {
        // The block ends the life of the settings object before the file's bytes are read below.
        RConfig settings(f.data.collection.settingsFilePath(), nullptr, QStringLiteral("Recent"));
        settings.setEntry(QStringLiteral("GObjectDir"), recent);
    }
    const QByteArray stored = fileBytes(f.data.collection.settingsFilePath());
    f.click("loadPolygon");
    const QString filters = QStringLiteral("file: Load Graphics Object | 1 | Graphics Object Files (*.gob) | ");
    EXPECT_EQ(f.window.asked.join('\n').toStdString(),
              QStringList({filters + f.data.collection.gObjectsDir(), filters + recent}).join('\n').toStdString());
    // The bytes are compared as a whole, so even an entry rewritten with the same value in another
    // form would show.
    EXPECT_EQ(fileBytes(f.data.collection.settingsFilePath()), stored);
}

// A running tool may lose its dialog, or the dialog its view. In both cases the queued request
// must be dropped and no points asked for.
TEST(DlgStationFilter, EndedAfterItsViewWentOrWhileItsToolRuns)
{
    {
        // The tool ends with the dialog, unreported, and gives the canvas back.
        FilterFixture f;
        f.window.tools.points = {{0, 20}, {10, 20}, {10, 30}};
        f.open(DlgStationFilter::DomainPage);
        f.click("definePolygon");
        EXPECT_TRUE(*AppStatus::instance() == AppStatus::ID(AppStatus::PickingPoints));
        // Deletes the dialog while its tool still waits for the event loop.
        f.dialog.reset();
        f.settle();
        // The scripted points were never fetched, although the event loop ran afterwards.
        EXPECT_EQ(f.window.tools.requests, 0);
        EXPECT_FALSE(*AppStatus::instance() == AppStatus::ID(AppStatus::PickingPoints));
    }
    // Released by its view while zooming: nothing more is drawn or written.
    FilterFixture f;
    f.window.tools.points = {{0, 40}, {20, 20}};
    DlgStationFilter& d = f.open(DlgStationFilter::DomainPage);
    f.click("zoomDomain");
    // The zoom is still pending at this point. Once released, the dialog neither reads the
    // rectangle nor shows itself again.
    d.releaseView();
    f.settle();
    EXPECT_EQ(f.window.tools.requests, 0);
    EXPECT_FALSE(d.isVisible());
    d.accept();
    // OK still finishes with the number of the page, but without a view it writes nothing.
    EXPECT_EQ(f.result, 20);
}


namespace {

// Rows of the two combos in the fixture's standard collection, numeric variables first. They are
// positions in the lists, not variable ids: the bottom depth is row 1 but id 12.
enum MetaRow { DeepestRow = 0, BotDepthRow = 1, AccessionRow = 2 };
enum TextRow { ProjectRow = 0, PlatformRow = 1 };

QStringList itemTexts(QComboBox* box)
{
    // The texts include the mark in front: an asterisk and a blank for a filtered variable, two
    // blanks for another.
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

QStringList rowTexts(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QList<int> selectedRows(QListWidget* list)
{
    // Going through the rows gives them in ascending order, whatever the order in which they were
    // selected.
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

} // namespace

TEST(DlgStationFilter, MetaDataListsOfferTheVariablesByType)
{
    {
        // One variable of each list is filtered, and neither is in the first row. The edits
        // therefore open empty and fill only when that row is picked.
        FilterFixture f;
        f.filter().appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50);
        f.filter().appendMetaVarStringFilter(filtertest::PlatformId, {"ARGO", "GL*"}, Qt::CaseInsensitive);
        f.open(DlgStationFilter::MetaDataPage);
        EXPECT_EQ(itemTexts(f.box("cbNumMV")),
                  QStringList({"  Deepest Sample [m]", "* Bot. Depth [m]", "  Accession Number"}));
        EXPECT_EQ(itemTexts(f.box("cbStringMV")), QStringList({"  Project", "* Platform"}));
        EXPECT_EQ(f.control<QLabel>("tlNumMV")->text(), "1 of 3 variable(s) range filtering");
        EXPECT_EQ(f.control<QLabel>("tlStringMV")->text(), "1 of 2 variable(s) wildcard filtering");
        EXPECT_TRUE(f.control<QPushButton>("relaxMVRange")->isEnabled());
        EXPECT_EQ(f.tabText(3), "Meta Data *");
        // The first rows are shown: nothing is filtered there.
        EXPECT_EQ(f.edit("rangeLower")->text(), "");
        f.box("cbNumMV")->setCurrentIndex(BotDepthRow);
        f.box("cbStringMV")->setCurrentIndex(PlatformRow);
        EXPECT_EQ(f.edit("rangeLower")->text(), "5");
        EXPECT_EQ(f.edit("rangeUpper")->text(), "50");
        EXPECT_EQ(f.edit("leStringMV")->text(), "ARGO || GL*");
        EXPECT_TRUE(saveShot(*f.dialog, "DlgStationFilter-3-filled.png"));
        f.dialog->accept();
        // Picking other rows and looking at their criteria is no edit, so OK reports no change.
        EXPECT_EQ(f.result, 30);
    }
    {
        // A range on each of the three numeric variables, which turns the wording from a count
        // into "All 3".
        FilterFixture f;
        f.filter().appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50);
        f.filter().appendMetaVarRangeFilter(filtertest::PrimVarMaxId, 1, 2);
        f.filter().appendMetaVarRangeFilter(15, 1, 1000);
        f.open(DlgStationFilter::MetaDataPage);
        EXPECT_EQ(f.control<QLabel>("tlNumMV")->text(), "All 3 variable(s) range filtering");
    }
    // Only the mandatory meta variables: nothing is offered.
    FilterFixture f(RGeographicMap::DefaultProjection, -20, 40, 10, 50, Metas::MandatoryOnly);
    f.open(DlgStationFilter::MetaDataPage);
    // An empty list disables its whole group and leaves the count text blank.
    EXPECT_FALSE(f.control<QGroupBox>("gbNumMV")->isEnabled());
    EXPECT_FALSE(f.control<QGroupBox>("gbStringMV")->isEnabled());
    EXPECT_EQ(f.control<QLabel>("tlNumMV")->text(), "");
    EXPECT_EQ(f.control<QLabel>("tlStringMV")->text(), "");
    EXPECT_EQ(f.tabText(3), "Meta Data");
    f.dialog->accept();
    EXPECT_EQ(f.result, 30);
}

TEST(DlgStationFilter, RangesAreStoredAsTyped)
{
    {
        // Typed and committed by OK.
        FilterFixture f;
        f.open(DlgStationFilter::MetaDataPage);
        f.box("cbNumMV")->setCurrentIndex(BotDepthRow);
        f.edit("rangeLower")->setText("5");
        f.edit("rangeUpper")->setText("50");
        // The bottom depth is still the current row, so OK itself has to take over what stands in
        // the edits.
        f.dialog->accept();
        EXPECT_EQ(f.result, 31);
        EXPECT_EQ(f.filter().metaVarRangeFilters, QList<RRangeFilter> {RRangeFilter(filtertest::BotDepthId, 5, 50)});
    }
    {
        // Both edits cleared: the entry goes when another variable is picked.
        FilterFixture f;
        f.filter().appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50);
        f.open(DlgStationFilter::MetaDataPage);
        f.box("cbNumMV")->setCurrentIndex(BotDepthRow);
        f.edit("rangeLower")->clear();
        f.edit("rangeUpper")->clear();
        // Picking another row commits the one that is left. Two empty edits mean no range, so the
        // entry is removed and the mark with it.
        f.box("cbNumMV")->setCurrentIndex(AccessionRow);
        EXPECT_EQ(f.box("cbNumMV")->itemText(BotDepthRow), "  Bot. Depth [m]");
        EXPECT_EQ(f.tabText(3), "Meta Data");
        f.dialog->accept();
        EXPECT_EQ(f.result, 31);
        EXPECT_TRUE(f.filter().metaVarRangeFilters.isEmpty());
    }
    {
        // Shown with the variable's one decimal and left unchanged: the exact limits stay.
        FilterFixture f;
        f.filter().appendMetaVarRangeFilter(filtertest::PrimVarMaxId, 5.123456, 50);
        f.open(DlgStationFilter::MetaDataPage);
        f.box("cbNumMV")->setCurrentIndex(DeepestRow);
        EXPECT_EQ(f.edit("rangeLower")->text(), "5.1");
        EXPECT_EQ(f.edit("rangeUpper")->text(), "50.0");
        // Leaving the row without an edit must not read the rounded 5.1 back in place of 5.123456.
        f.box("cbNumMV")->setCurrentIndex(BotDepthRow);
        f.dialog->accept();
        EXPECT_EQ(f.result, 30);
        EXPECT_EQ(f.filter().metaVarRangeFilters,
                  QList<RRangeFilter> {RRangeFilter(filtertest::PrimVarMaxId, 5.123456, 50)});
    }
    {
        // An edited entry moves to the end of the list; a text that is no number is an open bound.
        FilterFixture f;
        f.filter().appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50);
        f.filter().appendMetaVarRangeFilter(filtertest::PrimVarMaxId, 1, 2);
        f.open(DlgStationFilter::MetaDataPage);
        f.box("cbNumMV")->setCurrentIndex(BotDepthRow);
        // The lower edit is left alone and keeps its 5; the upper bound becomes the largest value,
        // which excludes nothing.
        f.edit("rangeUpper")->setText("deep");
        f.box("cbNumMV")->setCurrentIndex(AccessionRow);
        f.dialog->accept();
        EXPECT_EQ(f.result, 31);
        // One row was edited, so one change is counted, even though the order of the list changed
        // as well.
        EXPECT_EQ(f.dialog->changes, 1);
        EXPECT_EQ(f.filter().metaVarRangeFilters,
                  QList<RRangeFilter>({RRangeFilter(filtertest::PrimVarMaxId, 1, 2),
                                       RRangeFilter(filtertest::BotDepthId, 5, QEL::largeDOUBLE)}));
    }
    // "Relax Criteria" empties the list at once; the combo keeps its row.
    FilterFixture f;
    f.filter().appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50);
    f.open(DlgStationFilter::MetaDataPage);
    f.box("cbNumMV")->setCurrentIndex(BotDepthRow);
    f.click("relaxMVRange");
    // The button affects the whole list but does not move the user to another row, so the text of
    // the current one loses its asterisk in place.
    EXPECT_EQ(f.box("cbNumMV")->currentIndex(), BotDepthRow);
    EXPECT_EQ(f.box("cbNumMV")->currentText(), "  Bot. Depth [m]");
    EXPECT_EQ(f.edit("rangeLower")->text(), "");
    EXPECT_EQ(f.edit("rangeUpper")->text(), "");
    EXPECT_EQ(f.control<QLabel>("tlNumMV")->text(), "0 of 3 variable(s) range filtering");
    EXPECT_FALSE(f.control<QPushButton>("relaxMVRange")->isEnabled());
    EXPECT_EQ(f.tabText(3), "Meta Data");
    f.dialog->accept();
    EXPECT_EQ(f.result, 31);
    EXPECT_TRUE(f.filter().metaVarRangeFilters.isEmpty());
}

TEST(DlgStationFilter, WildcardsAreStoredAsTyped)
{
    // The separator is the double bar with its blanks. "A*||B?" has none and stays a single
    // pattern, and an empty text removes the entry.
    const struct
    {
        const char* text;
        QStringList patterns;
    } cases[] = {{"A* || B?", {"A*", "B?"}}, {"A*||B?", {"A*||B?"}}, {"", {}}};
    for (const auto& c : cases) {
        FilterFixture f;
        // An entry to start from, so that each case is a change, including the one that ends
        // without any.
        f.filter().appendMetaVarStringFilter(filtertest::ProjectId, {"old"}, Qt::CaseInsensitive);
        f.open(DlgStationFilter::MetaDataPage);
        f.edit("leStringMV")->setText(c.text);
        f.dialog->accept();
        EXPECT_EQ(f.result, 31) << c.text;
        // A reference into the filter after OK has written it, so it shows the new list.
        const QList<RStringFilter>& list = f.filter().metaVarStringFilters;
        ASSERT_EQ(list.size(), c.patterns.isEmpty() ? 0 : 1) << c.text;
        if (!list.isEmpty()) {
            EXPECT_EQ(list.first().patterns, c.patterns) << c.text;
        }
    }
    // An exact text that the pool of an indexed-text variable lacks.
    FilterFixture f;
    f.open(DlgStationFilter::MetaDataPage);
    f.box("cbStringMV")->setCurrentIndex(PlatformRow);
    QLabel* warning = f.control<QLabel>("tlMvStrWarning");
    // The test never clicks this box: it follows the text, on for an exact one and off as soon as
    // a wildcard appears.
    QCheckBox* caseBox = f.control<QCheckBox>("cbCase");
    f.edit("leStringMV")->setText("Argo 12");
    EXPECT_EQ(warning->text(), "'Argo 12' not found.");
    EXPECT_EQ(warning->styleSheet(), "color: red");
    EXPECT_TRUE(caseBox->isChecked());
    EXPECT_TRUE(saveShot(*f.dialog, "DlgStationFilter-3-warning.png"));
    // A pattern with a wildcard is not looked up in the pool, so the warning goes away.
    f.edit("leStringMV")->setText("Argo 12*");
    EXPECT_EQ(warning->text(), "");
    EXPECT_FALSE(caseBox->isChecked());
    // A text the pool holds warns of nothing.
    f.edit("leStringMV")->setText("GLIDER");
    EXPECT_EQ(warning->text(), "");
    EXPECT_TRUE(caseBox->isChecked());
    f.dialog->accept();
    ASSERT_EQ(f.filter().metaVarStringFilters.size(), 1);
    // The sensitivity stored is the one the box showed for the exact text.
    EXPECT_EQ(f.filter().metaVarStringFilters.first().caseSensitivity, Qt::CaseSensitive);
    // A stored exact text shows the entry's own sensitivity.
    {
        FilterFixture h;
        // The entry is exact but ignores case. The box must then show the stored choice rather
        // than the one it takes for a text just typed.
        h.filter().appendMetaVarStringFilter(filtertest::PlatformId, {"ARGO"}, Qt::CaseInsensitive);
        h.open(DlgStationFilter::MetaDataPage);
        h.box("cbStringMV")->setCurrentIndex(PlatformRow);
        EXPECT_EQ(h.edit("leStringMV")->text(), "ARGO");
        EXPECT_FALSE(h.control<QCheckBox>("cbCase")->isChecked());
        h.box("cbStringMV")->setCurrentIndex(ProjectRow);
        h.dialog->accept();
        EXPECT_EQ(h.result, 30);
    }
    // "Relax Criteria" empties the list.
    FilterFixture g;
    g.filter().appendMetaVarStringFilter(filtertest::ProjectId, {"P*"}, Qt::CaseInsensitive);
    g.open(DlgStationFilter::MetaDataPage);
    EXPECT_EQ(g.edit("leStringMV")->text(), "P*");
    g.click("relaxMVRegExp");
    EXPECT_EQ(g.box("cbStringMV")->currentText(), "  Project");
    EXPECT_EQ(g.edit("leStringMV")->text(), "");
    EXPECT_EQ(g.control<QLabel>("tlStringMV")->text(), "0 of 2 variable(s) wildcard filtering");
    EXPECT_EQ(g.tabText(3), "Meta Data");
    // The entry is removed from the filter only now; the button changed what the dialog holds.
    g.dialog->accept();
    EXPECT_TRUE(g.filter().metaVarStringFilters.isEmpty());
}

TEST(DlgStationFilter, AvailabilityMarksFollowTheSelection)
{
    FilterFixture f;
    // Two names contain "sal" in different case, at rows 1 and 4, for the search further down.
    f.data.collection.dataVar(1)->setName("Salinity");
    f.data.collection.dataVar(4)->setName("Bottle salinity");
    f.filter().setRequiredVarIDs({0, 2}, false);
    DlgStationFilter& d = f.open(DlgStationFilter::AvailabilityPage);
    QListWidget* list = f.control<QListWidget>("requiredVarList");
    QLabel* count = f.control<QLabel>("textLabel1");
    // Each row has its mark, the variable's number counted from 1 and its name. The ids 0 and 2
    // are therefore the numbers 1 and 3.
    EXPECT_EQ(rowTexts(list), QStringList({"*    1: Var 0", "     2: Salinity", "*    3: Var 2", "     4: Var 3",
                                           "     5: Bottle salinity", "     6: Var 5"}));
    EXPECT_EQ(selectedRows(list), QList<int>({0, 2}));
    EXPECT_EQ(count->text(), "2 of 6 variables selected");
    EXPECT_TRUE(f.control<QRadioButton>("rbAND")->isChecked());
    EXPECT_EQ(f.tabText(4), "&Availability *");
    // The list must be shown and laid out before the mouse can press a row at its position.
    d.QDialog::setVisible(true);
    d.resize(640, 420);
    f.settle();
    EXPECT_TRUE(saveShot(d, "DlgStationFilter-4-filled.png"));

    // A press with Ctrl adds a row; the marks and the count follow at once.
    const auto press = [list](int row, Qt::KeyboardModifiers modifiers) {
        // The item rectangles are in the coordinates of the viewport, so the press has to go there
        // and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->item(row)).center());
    };
    press(5, Qt::ControlModifier);
    EXPECT_EQ(selectedRows(list), QList<int>({0, 2, 5}));
    EXPECT_TRUE(list->item(5)->text().startsWith('*'));
    EXPECT_EQ(count->text(), "3 of 6 variables selected");
    // A press alone keeps only its row.
    press(3, Qt::NoModifier);
    EXPECT_EQ(selectedRows(list), QList<int>({3}));
    // The marks must agree with the selection, so exactly one text begins with an asterisk.
    EXPECT_EQ(rowTexts(list).filter(QRegularExpression("^\\*")).size(), 1);
    EXPECT_EQ(count->text(), "1 of 6 variables selected");
    // The keyboard moves the selection too.
    list->setFocus();
    // Shift extends the selection from row 3, left by the last press, down to row 4.
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(list), QList<int>({3, 4}));
    EXPECT_TRUE(list->item(4)->text().startsWith('*'));
    EXPECT_EQ(count->text(), "2 of 6 variables selected");
    list->selectAll();
    EXPECT_EQ(count->text(), "All 6 variables selected");

    // The search finds rows anywhere, whatever the case; next and previous wrap.
    RSearchBox* search = f.control<RSearchBox>("searchBox");
    // All six rows are selected at this point. Had the search used the selection to move, this
    // list would shrink to one row.
    const QList<int> before = selectedRows(list);
    search->findChild<QLineEdit*>()->setText("SAL");
    // From here the matches are rows 1 and 4: next goes to 4 and wraps to 1, previous wraps back
    // to 4.
    EXPECT_EQ(list->currentRow(), 1);
    search->nextMatchClicked();
    EXPECT_EQ(list->currentRow(), 4);
    search->nextMatchClicked();
    EXPECT_EQ(list->currentRow(), 1);
    search->previousMatchClicked();
    EXPECT_EQ(list->currentRow(), 4);
    // The search covers the whole row text, number included, and the leading blanks count: this
    // finds number 5, which is row 4.
    search->findChild<QLineEdit*>()->setText("  5:");
    EXPECT_EQ(list->currentRow(), 4);
    // Moving to a match leaves the selection.
    EXPECT_EQ(selectedRows(list), before);

    // "None Required" deselects every row and removes the mark.
    f.click("relaxAvail");
    EXPECT_TRUE(selectedRows(list).isEmpty());
    EXPECT_FALSE(f.control<QPushButton>("relaxAvail")->isEnabled());
    EXPECT_EQ(f.tabText(4), "&Availability");
    EXPECT_EQ(count->text(), "0 of 6 variables selected");
    d.accept();
    // Page 4 with a change, 40 + 1.
    EXPECT_EQ(f.result, 41);
    EXPECT_TRUE(f.filter().requiredVarIds.isEmpty());
}

TEST(DlgStationFilter, RequiredVariablesRewrittenOnlyWhenEdited)
{
    // The page is written back only if it was edited and can be edited. Each case opens with the
    // variables 0 and 2 required, given as ids or as an expression.
    const struct
    {
        const char* what;
        Metas metas;
        CollectionFormat format;
        const char* expression;
        std::function<void(FilterFixture&)> edit;
        bool pageEnabled;
        // Text typed into the search and cleared again counts as an edit, so the same ids are
        // written once more and give 2, just as the switch to OR does.
        int changes;
        QList<int> ids;
        bool orLogic;
    } cases[] = {
        {"nothing", Metas::Filter, QELCF6, "", nullptr, true, 0, {0, 2}, false},
        {"the search cleared", Metas::Filter, QELCF6, "",
         [](FilterFixture& f) {
             QLineEdit* text = f.control<RSearchBox>("searchBox")->findChild<QLineEdit*>();
             text->setText("Var");
             text->clear();
         },
         true, 2, {0, 2}, false},
        {"OR alone", Metas::Filter, QELCF6, "",
         [](FilterFixture& f) { f.control<QRadioButton>("rbOR")->setChecked(true); }, true, 2, {0, 2}, true},
        {"a netCDF collection", Metas::Filter, NETCDF, "",
         [](FilterFixture& f) {
             // The page is disabled here. Setting the radio button in code still takes effect,
             // while the click on a disabled button does nothing; OK must ignore both.
             f.control<QRadioButton>("rbOR")->setChecked(true);
             f.click("relaxAvail");
         },
         false, 0, {0, 2}, false},
        {"an expression", Metas::Filter, QELCF6, "0 .and. 2",
         [](FilterFixture& f) {
             // The ids 0 and 2 come from the expression itself. Choosing OR must neither replace
             // it nor alter the logic.
             f.control<QRadioButton>("rbOR")->setChecked(true);
             f.click("relaxAvail");
         },
         false, 0, {0, 2}, false},
    };
    for (const auto& c : cases) {
        FilterFixture f(RGeographicMap::DefaultProjection, -20, 40, 10, 50, c.metas, c.format);
        // Tests the first character, so an empty text chooses the plain list of ids.
        if (*c.expression)
            f.filter().setRequiredVarExpression(c.expression);
        else
            f.filter().setRequiredVarIDs({0, 2}, false);
        f.open(DlgStationFilter::AvailabilityPage);
        EXPECT_EQ(f.control<QTabWidget>("tabWidget")->isTabEnabled(4), c.pageEnabled) << c.what;
        if (c.edit)
            c.edit(f);
        f.dialog->accept();
        EXPECT_EQ(f.dialog->changes, c.changes) << c.what;
        EXPECT_EQ(f.filter().requiredVarIds, c.ids) << c.what;
        EXPECT_EQ(f.filter().useOrLogic, c.orLogic) << c.what;
        // The expression has to survive OK word for word, not only the ids taken from it.
        if (*c.expression) {
            EXPECT_EQ(f.filter().requiredVarExpression, c.expression) << c.what;
        }
    }
}

TEST(DlgStationFilter, ListsChangedMeanwhileStayWithoutEdits)
{
    // An undo replaced the lists while the dialog was open: OK without edits keeps what it brought.
    FilterFixture f;
    f.filter().appendMetaVarRangeFilter(filtertest::BotDepthId, 5, 50);
    f.open(DlgStationFilter::MetaDataPage);
    // The filter is changed behind the open dialog, which still shows the range from 5 to 50.
    f.filter().clearMetaVarRangeFilters();
    f.filter().appendMetaVarStringFilter(filtertest::ProjectId, {"P*"}, Qt::CaseInsensitive);
    f.dialog->accept();
    // Had OK written its own copy of the lists back, the range would return and the new text entry
    // would be lost.
    EXPECT_EQ(f.result, 30);
    EXPECT_TRUE(f.filter().metaVarRangeFilters.isEmpty());
    EXPECT_EQ(f.filter().metaVarStringFilters.size(), 1);
}
