/*
 * Drives the netCDF setup wizard and its helper dialogs through real widget clicks, with a
 * scripted main window answering in place of a user. A test writes a small netCDF file, queues a
 * script under a dialog's class name, and then starts the opening or runs the dialog, which plays
 * the script while it is up. Inside the script the test clicks through the pages and compares what
 * the widgets show with what the shared RNetCdfFileReader holds, because the pages pass their
 * choices on through that reader. Scripts must be queued before the call or click that opens their
 * dialog. Page pointers have to be fetched again after Back or Next, since pages are built anew.
 */
#include "dialogs/import/DlgNcEmulation.h"

#include "collops/RCollection.h"
#include "dialogs/import/DlgNCSubsetDim.h"
#include "dialogs/import/DlgNcePage1.h"
#include "dialogs/import/DlgNcePage2.h"
#include "dialogs/import/DlgNcePage3.h"
#include "dialogs/import/DlgNcePage4.h"
#include "dialogs/import/DlgSelectNcEmulation.h"
#include "drawing/RWindow.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "maps/RGeographicMap.h"
#include "ui/RPixmapWidget.h"

#include "NcTestFile.h"
#include "ScriptedWindow.h"
#include "Shots.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Script = std::function<void(DlgNcEmulation&)>;

// Opens a netCDF file as a collection through the importer, the wizard answered by the script;
// the script's last step decides: Finish accepts, anything else cancels.
struct Opening
{
    // Declared first so that it is destroyed last: installed holds its address, and the importer
    // is constructed with it as its window.
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    std::unique_ptr<RImporter> importer;
    std::unique_ptr<RCollection> collection;
    // Stays false until openNetCdfFile succeeds; the destructor picks its order of destruction by
    // it.
    bool result = false;

    QString file(const char* name) const { return window.dir.filePath(QLatin1String(name)); }
    // Queues the script before openNetCdfFile, because the wizard is run inside that call. When
    // open returns, the script has finished and the wizard with its pages is gone, so anything a
    // test needs later must be copied out by the script.
    bool open(const QString& path, const Script& script)
    {
        // The script is captured by value, so the queued entry holds its own copy. The cast relies
        // on the queue's key being the class name of the dialog that receives the script.
        window.dialogScripts["DlgNcEmulation"] << [script](QDialog& form) {
            script(static_cast<DlgNcEmulation&>(form));
            return false;
        };
        importer = std::make_unique<RImporter>(&window, RImporter::NetCdfAction, QString());
        collection = std::make_unique<RCollection>(path);
        collection->open(QEL::ReadOnly);
        QString emulation;
        bool wizardUsed = false;
        result = importer->openNetCdfFile(path, collection.get(), emulation, false, wizardUsed);
        return result;
    }
    ~Opening()
    {
        // An open collection's storage owns the reader: the importer goes first.
        if (result)
            importer.reset();
        collection.reset();
        // Does nothing after a successful opening, where the importer is already null. After a
        // cancelled one it destroys the importer second, behind the collection.
        importer.reset();
    }
};

QStringList rows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// The texts come in row order whatever the order of selection, so they can be compared with a
// literal list.
QStringList selectedRows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            texts << list->item(i)->text();
    return texts;
}

// Returns the first match, or -1. The marker is part of the row's text, so a start such as "  4:
// depth" finds the row only while its marker is blank; once the variable is in use the row begins
// with "*".
int rowStarting(const QListWidget* list, const QString& start)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(start))
            return i;
    return -1;
}

// The markers of the rows, one character each.
QString markers(const QListWidget* list)
{
    // The markers met in these tests are "*" for an associated row, "+" for a target with a
    // default value and a blank for neither. A row's text must not be empty, as its first
    // character is read unchecked.
    QString text;
    for (int i = 0; i < list->count(); ++i)
        text += list->item(i)->text().at(0);
    return text;
}

// Finds the page by its type and expects it to be the one on display. A failed expectation doesn't
// stop the script, and the result may be null, so callers check the pointer before using it.
template<typename Page> Page* shown(DlgNcEmulation& wizard)
{
    auto* page = wizard.findChild<Page*>();
    // isVisibleTo asks whether the page would be visible if the wizard were, so the check also
    // holds while the wizard itself is not on screen.
    EXPECT_TRUE(page && page->isVisibleTo(&wizard));
    return page;
}

void grab(QWidget& widget, const QString& name)
{
    saveShot(widget, name + QStringLiteral(".png"));
}

// Makes a value generator for a test variable: linear(0, 10) gives 0, 10, 20, 30 for the indexes 0
// to 3.
std::function<double(size_t)> linear(double first, double step)
{
    return [first, step](size_t i) { return first + step * double(i); };
}

// Five casts along one dimension, four depths each.
bool writeStationList(const QString& path, size_t casts = 5, const char* lonName = "lon",
                      const char* lonUnits = "degrees_east")
{
    // The steps shrink with the number of casts, so the stations stay within 10 degrees of
    // longitude and 5 of latitude: 5 casts lie 2 degrees apart from -30 to -22, 5000 casts 0.002
    // apart. The order of the variables matters, since tests refer to time as ID 2 and temp as ID
    // 4.
    return writeNcTestFile(path, {{"casts", casts}, {"depth", 4}},
                           {{lonName, {"casts"}, lonUnits, "", linear(-30, 10.0 / double(casts))},
                            {"lat", {"casts"}, "degrees_north", "", linear(10, 5.0 / double(casts))},
                            {"time", {"casts"}, "days since 2000-01-01 00:00:00", "", linear(100, 1)},
                            {"depth", {"depth"}, "m", "", linear(0, 10)},
                            {"temp", {"casts", "depth"}, "degC", "", {}}});
}

// 20 x 10 positions at three times, with a sample and a depth dimension.
bool writeGrid(const QString& path)
{
    // temp runs along time, so it drops out when that dimension is deselected, while sample
    // depends on N_SAMPLES alone and stays. The test that steps back and forth relies on this
    // difference.
    return writeNcTestFile(path, {{"lon", 20}, {"lat", 10}, {"time", 3}, {"N_SAMPLES", 2}, {"depth", 4}},
                           {{"lon", {"lon"}, "degrees_east", "", linear(0, 1)},
                            {"lat", {"lat"}, "degrees_north", "", linear(40, 1)},
                            {"time", {"time"}, "days since 1990-01-01", "", linear(0, 30)},
                            {"sample", {"N_SAMPLES"}, "", "", {}},
                            {"depth", {"depth"}, "m", "", linear(5, 10)},
                            {"temp", {"time", "lat", "lon"}, "degC", "", {}}});
}

// A failed assertion leaves only this helper, not the calling script. The caller then goes on, and
// its check for the expected page reports the missing step.
void next(DlgNcEmulation& wizard)
{
    ASSERT_TRUE(wizard.nextButton->isEnabled());
    wizard.nextButton->click();
}

TEST(DlgNcEmulation, DimensionPagePreselectsOneDimensionPerRole)
{
    Opening o;
    const QString path = o.file("times.nc");
    // The time dimension carries temp and its companions besides its own coordinate, date_time
    // just its own coordinate. That makes time the more used of the two and gives the preselection
    // a clear winner.
    ASSERT_TRUE(writeNcTestFile(path, {{"time", 3}, {"date_time", 2}, {"station", 4}, {"strlen", 8}},
                                {{"time", {"time"}, "days since 2000-01-01", "", {}},
                                 {"temp", {"time", "station"}, "degC", "", {}},
                                 {"temp_WODflag", {"time", "station"}, "", "", {}},
                                 {"temp_err", {"time", "station"}, "degC", "", {}},
                                 {"date_time", {"date_time"}, "days since 2000-01-01", "", {}},
                                 {"name", {"station", "strlen"}, "", "", {}, "", true}}));
    // Set from within the script: if the wizard never came up, none of the expectations in the
    // script would run and the test would pass without having checked anything.
    bool ran = false;
    EXPECT_FALSE(o.open(path, [&](DlgNcEmulation& wizard) {
        ran = true;
        EXPECT_EQ(wizard.windowTitle(), "NetCDF Setup Wizard");
        EXPECT_EQ(wizard.size(), QSize(794, 512));
        // Equal minimum and maximum sizes mean that the wizard cannot be resized.
        EXPECT_EQ(wizard.minimumSize(), wizard.maximumSize());
        auto* page = shown<DlgNcePage1>(wizard);
        ASSERT_TRUE(page);
        grab(wizard, "nce_page1");
        const DlgNcePage1::Form& f = page->form;
        EXPECT_EQ(rows(f.dimensionList), QStringList({"time[3]", "date_time[2]", "station[4]", "strlen[8]"}));
        // The two time dimensions: only the more used one.
        EXPECT_EQ(selectedRows(f.dimensionList), QStringList({"time[3]", "station[4]", "strlen[8]"}));
        EXPECT_EQ(f.countLabel->text(), "3 of 4 dimensions selected");
        const QStringList shownVars = rows(f.variableList);
        EXPECT_TRUE(shownVars.contains("temp [degC]"));
        // A variable is listed only while its dimensions are selected, so date_time goes with its
        // dimension. The next check shows that the page has also written the choice into the
        // reader, where isUsed is 0.
        EXPECT_FALSE(shownVars.contains("date_time [days since 2000-01-01]"));
        EXPECT_EQ(wizard.reader->dimensions[wizard.reader->dimIndexOf("date_time")].isUsed, 0);
        EXPECT_TRUE(wizard.nextButton->isEnabled());

        f.dimensionList->selectAll();
        EXPECT_EQ(f.countLabel->text(), "All 4 dimensions selected");
        // With all dimensions selected nothing is hidden for want of a dimension, so the flag and
        // error companions of temp must be missing for their own sake.
        for (const QString& label : rows(f.variableList))
            EXPECT_FALSE(label.startsWith("temp_WODflag") || label.startsWith("temp_err")) << label.toStdString();
        EXPECT_TRUE(rows(f.variableList).contains("date_time [days since 2000-01-01]"));

        // An empty selection has to reach three places: the variable list, the Next button, and
        // the usable mark of each variable in the reader.
        f.dimensionList->clearSelection();
        EXPECT_EQ(f.countLabel->text(), "0 of 4 dimensions selected");
        EXPECT_EQ(f.variableList->count(), 0);
        EXPECT_FALSE(wizard.nextButton->isEnabled());
        for (const auto& v : wizard.reader->variables)
            EXPECT_EQ(v->usable, 0) << v->name;
    }));
    EXPECT_TRUE(ran);
    // A cancelled wizard must not leave the collection open.
    EXPECT_FALSE(o.collection->isOpen());
}

TEST(DlgNcEmulation, DimensionPageTakesTheLaterOfEquallyUsedDimensions)
{
    Opening o;
    const QString path = o.file("depths.nc");
    // Each dimension is used by exactly one variable, so the counts tie at one and the position in
    // the file decides: pressure comes second and wins.
    ASSERT_TRUE(writeNcTestFile(path, {{"depth", 3}, {"pressure", 2}},
                                {{"depth", {"depth"}, "m", "", {}}, {"pressure", {"pressure"}, "dbar", "", {}}}));
    // Filled by the script and compared after the opening. If the page never appears the list
    // stays empty and the comparison fails, so no separate flag is needed.
    QStringList selected;
    o.open(path, [&](DlgNcEmulation& wizard) {
        if (auto* page = shown<DlgNcePage1>(wizard))
            selected = selectedRows(page->form.dimensionList);
    });
    EXPECT_EQ(selected, QStringList({"pressure[2]"}));
}

// Records what the text viewer is asked to show.
struct ViewerWindow : ScriptedWindow
{
    // Keeps the request as the path, a blank and the flag as a number, so a call with
    // createIfMissing false is recorded as "path 0". It returns true, as if the viewer had
    // started.
    bool spawnViewer(const QString& path, bool createIfMissing) override
    {
        shown << QStringLiteral("%1 %2").arg(path).arg(createIfMissing);
        return true;
    }
    QStringList shown;
};

TEST(DlgNcEmulation, HeaderButtonShowsTheInfoFile)
{
    // Opening holds a plain ScriptedWindow, so a test that overrides a window method has to set up
    // window, importer and collection itself, in the same order as Opening::open.
    ViewerWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QString path = window.dir.filePath("grid.nc");
    ASSERT_TRUE(writeGrid(path));
    RImporter importer(&window, RImporter::NetCdfAction, QString());
    auto collection = std::make_unique<RCollection>(path);
    collection->open(QEL::ReadOnly);
    window.dialogScripts["DlgNcEmulation"] << [](QDialog& form) {
        auto* page = form.findChild<DlgNcePage1*>();
        EXPECT_TRUE(page);
        if (page)
            page->form.headerButton->click();
        // No button of the wizard was clicked, so the opening counts as cancelled and
        // openNetCdfFile returns false below.
        return false;
    };
    QString emulation;
    bool wizardUsed = false;
    EXPECT_FALSE(importer.openNetCdfFile(path, collection.get(), emulation, false, wizardUsed));
    // The trailing " 0" means that the viewer was told not to create a missing file; the info file
    // must therefore exist already, which the next line checks.
    EXPECT_EQ(window.shown, QStringList(collection->infoFilePath() + " 0"));
    EXPECT_TRUE(QFileInfo(collection->infoFilePath()).isFile());
    // The opening was cancelled, so the collection is destroyed while the importer is still alive,
    // as in ~Opening.
    collection.reset();
}

TEST(DlgNcEmulation, WithoutNetCdfReaderNothingIsAsked)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    // No file is opened through this importer, so the wizard finds no netCDF reader. It must then
    // build no pages, and exec has to return without putting up a dialog.
    RImporter importer(&window, RImporter::NetCdfAction, QString());
    DlgNcEmulation wizard(&window, nullptr, &importer);
    EXPECT_EQ(wizard.reader, nullptr);
    EXPECT_TRUE(wizard.findChildren<DlgNcePage1*>().isEmpty());
    EXPECT_EQ(wizard.exec(), QDialog::Rejected);
    EXPECT_TRUE(window.asked.isEmpty());
}

TEST(DlgNcEmulation, BackAndNextRebuildTheMetaVariablePage)
{
    Opening o;
    const QString path = o.file("grid.nc");
    ASSERT_TRUE(writeGrid(path));
    o.open(path, [&](DlgNcEmulation& wizard) {
        next(wizard);
        auto* page2 = shown<DlgNcePage2>(wizard);
        ASSERT_TRUE(page2);
        EXPECT_GE(rowStarting(page2->form.sourceList, "* ") >= 0 ? 0 : -1, 0);
        EXPECT_TRUE(rows(page2->form.sourceList).join('\n').contains("temp [degC]; var=temp"));
        wizard.backButton->click();
        auto* page1 = shown<DlgNcePage1>(wizard);
        ASSERT_TRUE(page1);
        // Back removes the second page at once instead of hiding it, which leaves the page2
        // pointer dangling until it is fetched again below.
        EXPECT_EQ(wizard.findChildren<DlgNcePage2*>().size(), 0);
        // Without the time dimension neither time nor temp is left.
        page1->form.dimensionList->item(rowStarting(page1->form.dimensionList, "time["))->setSelected(false);
        next(wizard);
        page2 = shown<DlgNcePage2>(wizard);
        ASSERT_TRUE(page2);
        // temp and time both run along the deselected dimension and must be gone from the rebuilt
        // list. sample uses another dimension, which shows that the list was filtered and not
        // merely emptied.
        const QString sources = rows(page2->form.sourceList).join('\n');
        EXPECT_FALSE(sources.contains("var=temp"));
        EXPECT_FALSE(sources.contains("var=time"));
        EXPECT_TRUE(sources.contains("var=sample"));
    });
}

TEST(DlgNcEmulation, MetaVariablePageAssociates)
{
    Opening o;
    const QString path = o.file("stations.nc");
    ASSERT_TRUE(writeStationList(path));
    o.open(path, [&](DlgNcEmulation& wizard) {
        next(wizard);
        auto* page = shown<DlgNcePage2>(wizard);
        ASSERT_TRUE(page);
        grab(wizard, "nce_page2");
        const DlgNcePage2::Form& f = page->form;
        QListWidget* src = f.sourceList;
        QListWidget* trg = f.targetList;
        // Rows 0 to 2 are cruise, station and type, row 3 is the longitude, row 4 the latitude,
        // and rows 5 to 10 are the parts of date and time. The row number equals the key that
        // metaVarConnector takes.
        ASSERT_EQ(trg->count(), 11);
        // A source row shows the marker, the variable's number, its label and its name in the
        // file. The number counts from 1, so "1: lon" is variable ID 0, "3: time" is ID 2 and "5:
        // temp" is ID 4.
        EXPECT_EQ(rows(src).first(), "* 1: lon [degrees_east]; var=lon");
        // Longitude, latitude and the six parts of the date and time are recognised.
        EXPECT_EQ(markers(trg), "   ********");
        EXPECT_TRUE(wizard.nextButton->isEnabled());
        EXPECT_EQ(f.targetCount->text(), "8 of 11 variables associated");
        // Nothing is selected in either list on arrival, so no action has anything to work on.
        for (QPushButton* b : {f.associateButton, f.convertButton, f.defaultButton, f.undoButton, f.addButton})
            EXPECT_FALSE(b->isEnabled());

        // Unfed, the time parts take the "days since" variable through one conversion.
        for (int row = 5; row <= 10; ++row) {
            trg->setCurrentRow(row);
            EXPECT_TRUE(f.undoButton->isEnabled());
            f.undoButton->click();
        }
        // The search text starts with a blank marker, so it matches only after the last of the six
        // time parts has been undone. Looked up before the loop, the row would still begin with
        // "*".
        const int timeRow = rowStarting(src, "  3: time");
        ASSERT_GE(timeRow, 0);
        EXPECT_EQ(markers(trg), "   **      ");
        src->setCurrentRow(timeRow);
        trg->setCurrentRow(5);
        // Clearing and choosing the source again after the target makes the source the last
        // selection to change. The Convert button must be enabled in that order too.
        src->setCurrentRow(-1);
        src->setCurrentRow(timeRow);
        EXPECT_TRUE(f.convertButton->isEnabled());
        // A single click with just row 5 selected feeds the whole date and time, so the markers of
        // rows 5 to 10 change together.
        f.convertButton->click();
        EXPECT_EQ(markers(trg), "   ********");
        EXPECT_EQ(src->item(timeRow)->text().at(0), '*');
        // All six connectors must lead back to variable ID 2, the time variable, and carry a real
        // conversion, since none of the parts can be copied directly from a number of days.
        for (int key = 5; key <= 10; ++key) {
            ASSERT_NE(wizard.reader->metaVarConnector(key), nullptr);
            EXPECT_EQ(wizard.reader->metaVarInfileIDFor(key), 2);
            EXPECT_NE(wizard.reader->metaVarConnector(key)->conversionType(), ConversionType(0));
        }
        // Row 5 is still the current target and is now fed: it can be undone, but not converted a
        // second time.
        EXPECT_TRUE(f.undoButton->isEnabled());
        EXPECT_FALSE(f.convertButton->isEnabled());

        // Cruise, station and type are never converted; longitude may be.
        trg->setCurrentRow(3);
        f.undoButton->click();
        const int tempRow = rowStarting(src, "  5: temp");
        ASSERT_GE(tempRow, 0);
        // temp serves as an arbitrary source that suits none of the targets, so what the buttons
        // allow depends on the target row alone.
        src->setCurrentRow(tempRow);
        // Rows 0 to 2 allow a plain association only, row 3 a conversion as well. The loop ends
        // with row 3 current and temp still the source, and the conversion further down starts
        // from exactly this selection.
        for (int row = 0; row <= 3; ++row) {
            trg->setCurrentRow(row);
            EXPECT_TRUE(f.associateButton->isEnabled()) << row;
            EXPECT_EQ(f.convertButton->isEnabled(), row > 2) << row;
        }
        // The longitude was undone above, and without a complete position the wizard must not go
        // on.
        EXPECT_FALSE(wizard.nextButton->isEnabled());

        // Any other target takes a general linear transformation with the user's factor and offset.
        QString asked;
        // Queued before the click on Convert, as the conversion dialog opens and closes within
        // that click. For the same reason the title it stores in asked can be compared right
        // afterwards.
        o.window.dialogScripts["DlgLinearConversion"] << [&asked](QDialog& form) {
            asked = form.windowTitle();
            form.findChild<QLineEdit*>("factorEdit")->setText("2");
            form.findChild<QLineEdit*>("offsetEdit")->setText("-1");
            form.findChild<QPushButton*>("okButton")->click();
            return false;
        };
        f.convertButton->click();
        EXPECT_EQ(asked, "Conversion temp [degC] -> Longitude [degrees_east]");
        const RVarConnector* converted = wizard.reader->metaVarConnector(3);
        ASSERT_NE(converted, nullptr);
        // temp is shown as number 5 in the list and has the ID 4 in the file.
        EXPECT_EQ(converted->infileID(), 4);
        EXPECT_EQ(converted->conversionType(), CnvGeneralLinear);
        EXPECT_EQ(converted->factor(), 2.0);
        EXPECT_EQ(converted->offset(), -1.0);
        EXPECT_TRUE(wizard.nextButton->isEnabled());
        f.undoButton->click();
        // Undo drops the connector from the reader, so converted must not be read from here on.
        EXPECT_EQ(wizard.reader->metaVarConnector(3), nullptr);

        // A default longitude satisfies the position; an emptied default unfeeds.
        QStringList defaults;
        for (const QString answer : {"12.5", ""})
            o.window.dialogScripts["TextQuery"] << [&defaults, answer](QDialog& form) {
                defaults << form.findChild<QLineEdit*>()->text();
                form.findChild<QLineEdit*>()->setText(answer);
                // The script clicks no button in this dialog, so it is the returned true that
                // confirms the entered text.
                return true;
            };
        trg->setCurrentRow(3);
        f.defaultButton->click();
        EXPECT_EQ(trg->item(3)->text().at(0), '+');
        EXPECT_TRUE(wizard.nextButton->isEnabled());
        trg->setCurrentRow(4);
        f.defaultButton->click();
        EXPECT_EQ(trg->item(4)->text().at(0), ' ');
        EXPECT_EQ(wizard.reader->metaVarConnector(4), nullptr);
        EXPECT_FALSE(wizard.nextButton->isEnabled());
        // The latitude's question starts from the importer's default, there being no default yet.
        EXPECT_EQ(defaults.size(), 2);
    });
}

TEST(DlgNcEmulation, AddedMetaVariableStaysOnASecondVisit)
{
    Opening o;
    const QString path = o.file("stations.nc");
    ASSERT_TRUE(writeStationList(path));
    o.open(path, [&](DlgNcEmulation& wizard) {
        next(wizard);
        auto* page = shown<DlgNcePage2>(wizard);
        ASSERT_TRUE(page);
        // The row is looked up with a blank marker: depth is not associated with any target when
        // the page first appears.
        const int depthRow = rowStarting(page->form.sourceList, "  4: depth");
        ASSERT_GE(depthRow, 0);
        page->form.sourceList->setCurrentRow(depthRow);
        EXPECT_TRUE(page->form.addButton->isEnabled());
        page->form.addButton->click();
        // The new target is appended behind the 11 standard ones, becomes the current row and is
        // fed by its source straight away.
        EXPECT_EQ(page->form.targetList->count(), 12);
        EXPECT_EQ(page->form.targetList->currentRow(), 11);
        EXPECT_EQ(page->form.targetList->item(11)->text(), "* depth [m]");
        EXPECT_EQ(page->form.sourceList->item(depthRow)->text().at(0), '*');
        // The addition is made in the importer's collection info and not just in the list, which
        // is why it outlives the page.
        EXPECT_EQ(o.importer->currentSourceCollectionInfo()->metaVarCount(), 12);
        wizard.backButton->click();
        next(wizard);
        page = shown<DlgNcePage2>(wizard);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->form.targetList->count(), 12);
        // Only the label is compared on the second visit; mid(2) cuts off the marker and the blank
        // behind it.
        EXPECT_EQ(page->form.targetList->item(11)->text().mid(2), "depth [m]");
    });
}

TEST(DlgNcEmulation, PrimaryVariablePagePreselects)
{
    // One file layout and the row that the primary variable page should choose for it.
    struct Case
    {
        const char* name;
        std::vector<NcTestDim> dims;
        std::vector<NcTestVar> vars;
        // The preselected row; empty for the dummy variable.
        QString selected;
    };
    // Puts longitude and latitude along the same dimension, which makes the file a list of
    // stations rather than a grid.
    const auto position = [](const char* dim) {
        return std::vector<NcTestVar> {{"lon", {dim}, "degrees_east", "", linear(0, 1)},
                                       {"lat", {dim}, "degrees_north", "", linear(0, 1)}};
    };
    // Takes the first list by value, so it can be extended and returned while the caller's list
    // stays untouched.
    const auto with = [](std::vector<NcTestVar> a, const std::vector<NcTestVar>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const NcTestVar time {"time", {"time"}, "days since 2000-01-01", "", {}};
    // The cases go from the strongest candidate to none. Where "N_SAMPLES" or "N_LEVELS" is
    // expected, the text is the name of a dimension and not of a variable in the file: the page
    // offers a dimension as a candidate too. In the second case pres and depth share the dimension
    // levels, so it is the axis attribute of pres that decides.
    const Case cases[] = {
        {"N_SAMPLES beats depth",
         {{"lon", 3}, {"lat", 3}, {"time", 2}, {"N_SAMPLES", 2}, {"depth", 4}},
         {{"lon", {"lon"}, "degrees_east", "", {}},
          {"lat", {"lat"}, "degrees_north", "", {}},
          time,
          {"depth", {"depth"}, "m", "", {}},
          {"sample", {"N_SAMPLES"}, "", "", {}}},
         "N_SAMPLES"},
        {"a depth with axis z beats one without",
         {{"lon", 3}, {"lat", 3}, {"levels", 2}},
         {{"lon", {"lon"}, "degrees_east", "", {}},
          {"lat", {"lat"}, "degrees_north", "", {}},
          {"pres", {"levels"}, "dbar", "Z", {}},
          {"depth", {"levels"}, "m", "", {}}},
         "pres [dbar]"},
        {"time only without depth",
         {{"lon", 3}, {"lat", 3}, {"time", 2}},
         {{"lon", {"lon"}, "degrees_east", "", {}}, {"lat", {"lat"}, "degrees_north", "", {}}, time},
         "time [days since 2000-01-01]"},
        {"only longitude and latitude dimensions",
         {{"lon", 3}, {"lat", 3}},
         {{"lon", {"lon"}, "degrees_east", "", {}},
          {"lat", {"lat"}, "degrees_north", "", {}},
          {"temp", {"lat", "lon"}, "degC", "", {}}},
         ""},
        {"a station list numbers its casts as stations",
         {{"casts", 4}},
         with(position("casts"),
              {{"time", {"casts"}, "days since 2000-01-01", "", {}}, {"temp", {"casts"}, "degC", "", {}}}),
         ""},
        {"a station list with levels",
         {{"N_PROF", 2}, {"N_LEVELS", 3}},
         with(
             position("N_PROF"),
             {{"JULD", {"N_PROF"}, "days since 1950-01-01", "", {}}, {"TEMP", {"N_PROF", "N_LEVELS"}, "degC", "", {}}}),
         "N_LEVELS"},
    };
    // Every case gets its own Opening and with it a new window, so no script or reader state
    // carries over from one layout to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Opening o;
        const QString path = o.file("case.nc");
        ASSERT_TRUE(writeNcTestFile(path, c.dims, c.vars));
        bool ran = false;
        o.open(path, [&](DlgNcEmulation& wizard) {
            next(wizard);
            next(wizard);
            auto* page = shown<DlgNcePage3>(wizard);
            ASSERT_TRUE(page);
            // Set only once the third page has been found, so a wizard that stops on an earlier
            // page fails the case as well.
            ran = true;
            const DlgNcePage3::Form& f = page->form;
            EXPECT_TRUE(wizard.nextButton->isEnabled());
            int index = 0, levels = 0;
            double value = 0;
            // Fills its arguments: index is the ID of a variable, -1 for the dummy variable or -2
            // for the decimal time, and levels is the number of samples per station.
            wizard.reader->primaryVarInfo(index, levels, value);
            if (c.selected.isEmpty()) {
                EXPECT_TRUE(f.dummyButton->isChecked());
                EXPECT_FALSE(f.selectedButton->isEnabled());
                EXPECT_TRUE(selectedRows(f.candidateList).isEmpty());
                // The dummy variable stands for a single sample at each station, so the reader
                // reports one level and there is no row to select.
                EXPECT_EQ(index, -1);
                EXPECT_EQ(levels, 1);
                // Ends the script for this case only; the checks below need a selected row.
                return;
            }
            EXPECT_TRUE(f.selectedButton->isChecked());
            ASSERT_GE(f.candidateList->currentRow(), 0);
            EXPECT_EQ(f.candidateList->currentItem()->text(), c.selected);
            EXPECT_EQ(selectedRows(f.candidateList), QStringList(c.selected));
            // rowVariables translates a row of the list into a variable ID. The two numbers differ
            // as soon as a variable of the file is not offered as a candidate.
            EXPECT_EQ(index, page->rowVariables.at(f.candidateList->currentRow()));
            // Exactly one dimension may be the lead dimension, the first one of the primary
            // variable. Both sides are compared for every dimension, so a mark left over from an
            // earlier choice would show up.
            for (const RNcDimension& d : wizard.reader->dimensions)
                EXPECT_EQ(d.isLeadDim != 0, d.id == wizard.reader->variables[size_t(index)]->dimIds[0]) << d.name;
        });
        EXPECT_TRUE(ran);
    }
}

TEST(DlgNcEmulation, PrimaryVariablePageChoices)
{
    Opening o;
    const QString path = o.file("stations.nc");
    ASSERT_TRUE(writeStationList(path));
    o.open(path, [&](DlgNcEmulation& wizard) {
        next(wizard);
        next(wizard);
        auto* page = shown<DlgNcePage3>(wizard);
        ASSERT_TRUE(page);
        grab(wizard, "nce_page3");
        const DlgNcePage3::Form& f = page->form;
        RNetCdfFileReader& r = *wizard.reader;
        // lon, lat and time run along casts and number the stations, and temp depends on both
        // dimensions, so depth remains as the only candidate.
        EXPECT_EQ(rows(f.candidateList), QStringList({"depth [m]"}));
        EXPECT_TRUE(f.timeButton->isEnabled());
        int index = 0, levels = 0;
        double value = 0;
        f.dummyButton->click();
        r.primaryVarInfo(index, levels, value);
        EXPECT_EQ(index, -1);
        // Choosing the dummy must also clear the row, or the list would contradict the checked
        // option.
        EXPECT_TRUE(selectedRows(f.candidateList).isEmpty());

        // The option means the row shown.
        f.selectedButton->click();
        r.primaryVarInfo(index, levels, value);
        EXPECT_EQ(index, r.ncVarIDFromName("depth"));
        EXPECT_EQ(levels, 4);

        // The decimal time has the time variable's samples, along its dimension.
        f.timeButton->click();
        r.primaryVarInfo(index, levels, value);
        // -2 is no variable ID, so it must not be used to index reader->variables.
        EXPECT_EQ(index, -2);
        EXPECT_EQ(levels, 5);
        // The mark moves from depth to casts. With both marked, the count of stations and the
        // count of samples would no longer belong to the same choice.
        EXPECT_EQ(r.dimensions[r.dimIndexOf("casts")].isLeadDim, 1);
        EXPECT_EQ(r.dimensions[r.dimIndexOf("depth")].isLeadDim, 0);

        // Going back to the dummy first gives the click on the row something to change: it has to
        // switch the option as well as select the row.
        f.dummyButton->click();
        QTest::mouseClick(f.candidateList->viewport(), Qt::LeftButton, {},
                          f.candidateList->visualItemRect(f.candidateList->item(0)).center());
        r.primaryVarInfo(index, levels, value);
        EXPECT_EQ(index, r.ncVarIDFromName("depth"));
        EXPECT_TRUE(f.selectedButton->isChecked());
        EXPECT_TRUE(wizard.nextButton->isEnabled());

        // A default year leaves no time to take the samples from.
        wizard.backButton->click();
        auto* page2 = shown<DlgNcePage2>(wizard);
        ASSERT_TRUE(page2);
        o.window.dialogScripts["TextQuery"] << [](QDialog& form) {
            form.findChild<QLineEdit*>()->setText("2001");
            return true;
        };
        // Row 5 is the year. Giving it a fixed value replaces its link to the time variable, and
        // the decimal time needs that link for its samples.
        page2->form.targetList->setCurrentRow(5);
        page2->form.defaultButton->click();
        EXPECT_EQ(page2->form.targetList->item(5)->text().at(0), '+');
        next(wizard);
        page = shown<DlgNcePage3>(wizard);
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->form.timeButton->isEnabled());
    });
}

// Runs the wizard to its last page with every default.
DlgNcePage4* toSubsetPage(DlgNcEmulation& wizard)
{
    // Three steps lead from the first page to the fourth. The result is null when a page blocks
    // Next or the last page isn't there, so callers test it before use.
    for (int k = 0; k < 3; ++k) {
        if (!wizard.nextButton->isEnabled())
            return nullptr;
        wizard.nextButton->click();
    }
    return wizard.findChild<DlgNcePage4*>();
}

TEST(DlgNcEmulation, SubsetPageThinsALargeGrid)
{
    Opening o;
    const QString path = o.file("grid.nc");
    ASSERT_TRUE(writeNcTestFile(path, {{"lon", 2000}, {"lat", 1000}},
                                {{"lon", {"lon"}, "degrees_east", "", linear(-180, 0.18)},
                                 {"lat", {"lat"}, "degrees_north", "", linear(-89.9, 0.18)},
                                 {"temp", {"lat", "lon"}, "degC", "", {}}}));
    o.open(path, [&](DlgNcEmulation& wizard) {
        DlgNcePage4* page = toSubsetPage(wizard);
        ASSERT_TRUE(page);
        grab(wizard, "nce_page4_grid");
        const RNetCdfFileReader& r = *wizard.reader;
        // References into the reader, not copies, so they show the subset that the page has set.
        // count is the length left after subsetting, not the length in the file.
        const RNcDimension& lon = r.dimensions[r.dimIndexOf("lon")];
        const RNcDimension& lat = r.dimensions[r.dimIndexOf("lat")];
        EXPECT_GT(lon.subsetStride, 1);
        EXPECT_EQ(lat.subsetStride, lon.subsetStride);
        const int stations = int(lon.count * lat.count);
        // Together the two limits leave one common stride for this grid of 2,000,000 positions.
        // Stride 2 keeps 1000 x 500 = 500,000 stations, which is too many; stride 3 keeps 667 x
        // 334 = 222,778; stride 4 keeps 500 x 250 = 125,000, fewer than needed.
        EXPECT_LE(stations, 300000);
        EXPECT_GT(stations, 150000);
        EXPECT_EQ(page->form.information->text(),
                  QStringLiteral("%1 stations. You can reduce the number of stations by subsetting one or more "
                                 "dimensions or by zooming into the map.")
                      .arg(stations));
        // The rows read first:stride:last. The last index is shown as set, even where the stride
        // doesn't hit it: with stride 3 the last longitude taken is 1998, not 1999.
        EXPECT_EQ(rows(page->form.dimensionList),
                  QStringList({QStringLiteral("lon[2000]  use[0:%1:1999]").arg(lon.subsetStride),
                               QStringLiteral("lat[1000]  use[0:%1:999]").arg(lat.subsetStride)}));
        // This is the last page, so Finish takes over from Next.
        EXPECT_TRUE(wizard.finishButton->isEnabled());
        EXPECT_FALSE(wizard.nextButton->isEnabled());
        // The preview samples the grid, not every station.
        EXPECT_GT(page->drawnDots, 1000);
        EXPECT_LT(page->drawnDots, 40000);
    });
}

TEST(DlgNcEmulation, SubsetPageDrawsTheStations)
{
    Opening o;
    const QString path = o.file("three.nc");
    const double lons[] = {10, -60, 120};
    const double lats[] = {20, -30, 45};
    ASSERT_TRUE(writeNcTestFile(path, {{"casts", 3}},
                                {{"lon", {"casts"}, "degrees_east", "", [&](size_t i) { return lons[i]; }},
                                 {"lat", {"casts"}, "degrees_north", "", [&](size_t i) { return lats[i]; }}}));
    o.open(path, [&](DlgNcEmulation& wizard) {
        DlgNcePage4* page = toSubsetPage(wizard);
        ASSERT_TRUE(page);
        ASSERT_TRUE(page->window);
        grab(wizard, "nce_page4_three");
        EXPECT_EQ(page->drawnDots, 3);
        // The picture is read back from the widget, so the test covers what the user sees and not
        // just the counter of dots.
        const QImage image = page->form.pictureWidget->pixmap()->toImage();
        const QRgb white = qRgb(255, 255, 255);
        for (int i = 0; i < 3; ++i) {
            // Converts longitude and latitude into a pixel of the same picture; a point outside it
            // would make the colour check below meaningless.
            const QPoint p = page->window->pixelPoint(lons[i], lats[i]);
            ASSERT_TRUE(image.rect().contains(p)) << i;
            // The mask removes the alpha byte, so only red, green and blue are compared.
            EXPECT_NE(image.pixel(p) & 0xffffff, white & 0xffffff) << "station " << i;
        }
        // Between the stations the picture stays white.
        EXPECT_EQ(image.pixel(page->window->pixelPoint(60, -10)) & 0xffffff, white & 0xffffff);
    });
}

TEST(DlgNcEmulation, SubsetPageDrawsAtMost1500StationsOfAList)
{
    Opening o;
    const QString path = o.file("many.nc");
    ASSERT_TRUE(writeStationList(path, 5000));
    o.open(path, [&](DlgNcEmulation& wizard) {
        DlgNcePage4* page = toSubsetPage(wizard);
        ASSERT_TRUE(page);
        // The text still counts all 5000 stations: the thinning affects the preview alone, not the
        // stations that will be imported. The lower limit on the dots guards against thinning far
        // too much.
        EXPECT_TRUE(page->form.information->text().startsWith("5000 stations."));
        EXPECT_LE(page->drawnDots, 1500);
        EXPECT_GT(page->drawnDots, 1000);
    });
}

// A grid whose coordinates run along their own dimensions takes each row's latitude and each column's
// longitude once: its preview is the one of the same grid with both coordinates over both dimensions,
// which the page reads station by station, to the pixel and dot for dot, longitudes beyond a turn and
// latitudes beyond a pole included.
TEST(DlgNcEmulation, SubsetPageDrawsARegularGridAsItsStationsOneByOne)
{
    // The ranges overshoot on purpose for this comparison: longitudes run from -370 to 367.18,
    // latitudes from -95 to 93.58.
    constexpr size_t columns = 900, rowCount = 450;
    const auto lonAt = [](size_t i) { return -370.0 + 0.82 * double(i); };
    const auto latAt = [](size_t j) { return -95.0 + 0.42 * double(j); };
    // Holds what is kept of each wizard after it has closed. The counts start at -1, which no real
    // preview yields.
    struct Preview
    {
        QImage image;
        int dots = -1;
        int defining = -1;
    } previews[2];
    for (int curvilinear = 0; curvilinear < 2; ++curvilinear) {
        Opening o;
        const QString path = o.file(curvilinear ? "curvilinear.nc" : "regular.nc");
        std::vector<NcTestVar> vars;
        if (curvilinear) {
            // The generator gets one running index over both dimensions, with x varying fastest.
            // Index 1801, for example, is column 1801 % 900 = 1 in row 1801 / 900 = 2.
            vars = {{"lon", {"y", "x"}, "degrees_east", "", [&](size_t k) { return lonAt(k % columns); }},
                    {"lat", {"y", "x"}, "degrees_north", "", [&](size_t k) { return latAt(k / columns); }}};
        } else {
            vars = {{"lon", {"x"}, "degrees_east", "", lonAt}, {"lat", {"y"}, "degrees_north", "", latAt}};
        }
        vars.push_back({"temp", {"y", "x"}, "degC", "", {}});
        ASSERT_TRUE(writeNcTestFile(path, {{"y", rowCount}, {"x", columns}}, vars));
        o.open(path, [&](DlgNcEmulation& wizard) {
            DlgNcePage4* page = toSubsetPage(wizard);
            ASSERT_TRUE(page);
            ASSERT_TRUE(page->window);
            // toImage makes an image of its own, which stays valid when the wizard and its pixmap
            // are destroyed at the end of this pass.
            previews[curvilinear].image = page->form.pictureWidget->pixmap()->toImage();
            previews[curvilinear].dots = page->drawnDots;
            previews[curvilinear].defining = wizard.reader->stationCount(previews[curvilinear].defining, nullptr);
        });
    }
    // Two empty previews would be equal too, so the number of dots and, further down, the image
    // itself are checked for content before the comparison counts.
    EXPECT_GT(previews[0].dots, 1000);
    EXPECT_EQ(previews[0].dots, previews[1].dots);
    EXPECT_EQ(previews[0].defining, previews[1].defining);
    ASSERT_FALSE(previews[0].image.isNull());
    EXPECT_TRUE(previews[0].image == previews[1].image);
}

// Answers the zoom tool's corners in the window's user coordinates.
struct ZoomWindow : ScriptedWindow
{
    // Stands in for the user picking two corners with the mouse. With fewer than two corners set,
    // or room for fewer than two points, it returns false and leaves the output arguments alone.
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        if (maxPoints < 2 || corners.size() < 2)
            return false;
        for (int i = 0; i < 2; ++i) {
            x[i] = corners[i].x();
            y[i] = corners[i].y();
        }
        *n = 2;
        return true;
    }
    QList<QPointF> corners;
};

TEST(DlgNcEmulation, ZoomAndFullDomain)
{
    // The corners have to be set while the wizard is open, so the window is a ZoomWindow and the
    // opening is written out here instead of using Opening.
    ZoomWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QString path = window.dir.filePath("stations.nc");
    // Longitudes -10 to 5 and latitudes 10 to 15: the map's west is negative.
    ASSERT_TRUE(writeNcTestFile(path, {{"casts", 11}},
                                {{"lon", {"casts"}, "degrees_east", "", linear(-10, 1.5)},
                                 {"lat", {"casts"}, "degrees_north", "", linear(10, 0.5)}}));
    bool ran = false;
    // The script returns a value, so it can't use the ASSERT macros, which return nothing. It
    // checks the page by hand instead; a missing page leaves ran false, and the test fails at the
    // end.
    window.dialogScripts["DlgNcEmulation"] << [&](QDialog& form) -> bool {
        auto& wizard = static_cast<DlgNcEmulation&>(form);
        DlgNcePage4* page = toSubsetPage(wizard);
        if (!page)
            return false;
        ran = true;
        double w0, e0, s0, n0;
        page->map->domain(w0, e0, s0, n0);
        EXPECT_LT(w0, 0);
        // The upper left and the lower right corner as longitude and latitude, in the map's own
        // negative western longitudes.
        window.corners = {QPointF(-8, 14), QPointF(-4, 11)};
        page->form.zoomButton->click();
        // The zoom is still under way when the click returns. Until it is finished the wizard may
        // not be left in any direction, nor a second zoom started.
        for (QPushButton* b : {wizard.cancelButton, wizard.backButton, wizard.finishButton})
            EXPECT_FALSE(b->isEnabled());
        EXPECT_FALSE(page->form.zoomButton->isEnabled());
        EXPECT_TRUE(page->form.fullDomainButton->isEnabled());
        // The zoom completes through the event loop, so events have to be processed before the
        // buttons come back. The limit of five rounds turns a zoom that never ends into a failed
        // test instead of a hang.
        for (int k = 0; k < 5 && !wizard.finishButton->isEnabled(); ++k)
            QApplication::processEvents();
        EXPECT_TRUE(wizard.finishButton->isEnabled());
        EXPECT_TRUE(wizard.cancelButton->isEnabled());
        double w, e, s, n;
        page->map->domain(w, e, s, n);
        // The map keeps two western longitudes east of Greenwich.
        EXPECT_NEAR(w, 352, 0.2);
        EXPECT_NEAR(e, 356, 0.2);
        EXPECT_NEAR(s, 11, 0.2);
        EXPECT_NEAR(n, 14, 0.2);
        // Zooming shortens the casts dimension itself, so the reader, and not just the picture, is
        // limited to the stations in view.
        const int zoomed = wizard.reader->dimensions[wizard.reader->dimIndexOf("casts")].count;
        EXPECT_LT(zoomed, 11);
        EXPECT_GT(zoomed, 0);
        EXPECT_TRUE(page->form.information->text().startsWith(QStringLiteral("%1 stations.").arg(zoomed)));

        page->form.fullDomainButton->click();
        double w1, e1, s1, n1;
        page->map->domain(w1, e1, s1, n1);
        double fw, fe, fs, fn;
        // The page keeps the domain it started with, and the button must restore it along with all
        // 11 stations.
        EXPECT_TRUE(page->fullDomain.domain(fw, fe, fs, fn, false));
        EXPECT_NEAR(w1, fw, 1e-6);
        EXPECT_NEAR(e1, fe, 1e-6);
        EXPECT_NEAR(s1, fs, 1e-6);
        EXPECT_NEAR(n1, fn, 1e-6);
        EXPECT_TRUE(page->form.information->text().startsWith("11 stations."));

        // A rectangle reaching east of the plot area in the other longitude convention comes back
        // by a turn.
        page->zoomFinish(page->window.get(), QRectF(QPointF(355, 14), QPointF(365, 11)));
        page->map->domain(w, e, s, n);
        EXPECT_NEAR(w, -5, 1e-9);
        EXPECT_NEAR(e, 5, 1e-9);
        const int shifted = wizard.reader->dimensions[wizard.reader->dimIndexOf("casts")].count;
        EXPECT_GE(shifted, 4);
        EXPECT_LE(shifted, 5);
        return false;
    };
    RImporter importer(&window, RImporter::NetCdfAction, QString());
    auto collection = std::make_unique<RCollection>(path);
    collection->open(QEL::ReadOnly);
    QString emulation;
    bool wizardUsed = false;
    EXPECT_FALSE(importer.openNetCdfFile(path, collection.get(), emulation, false, wizardUsed));
    EXPECT_TRUE(ran);
    collection.reset();
}

TEST(DlgNcEmulation, SubsettingALeadDimensionChangesTheSamples)
{
    Opening o;
    const QString path = o.file("stations.nc");
    ASSERT_TRUE(writeStationList(path));
    o.open(path, [&](DlgNcEmulation& wizard) {
        DlgNcePage4* page = toSubsetPage(wizard);
        ASSERT_TRUE(page);
        int index = 0, levels = 0;
        double value = 0;
        wizard.reader->primaryVarInfo(index, levels, value);
        // depth must be the primary variable here, because only then does a subset of its
        // dimension change the number of samples.
        ASSERT_EQ(index, wizard.reader->ncVarIDFromName("depth"));
        EXPECT_EQ(levels, 4);
        o.window.dialogScripts["DlgNCSubsetDim"] << [](QDialog& form) {
            auto& d = static_cast<DlgNCSubsetDim&>(form);
            EXPECT_EQ(d.windowTitle(), "Subset Dimension depth");
            // First 1, last 3 and increment 2 pick the indexes 1 and 3, which leaves two of the
            // four levels.
            d.form.firstEdit->setText("1");
            d.form.lastEdit->setText("3");
            d.form.incrementBox->setValue(2);
            d.form.okButton->click();
            return false;
        };
        const int row = rowStarting(page->form.dimensionList, "depth[");
        ASSERT_GE(row, 0);
        page->form.dimensionList->setCurrentRow(row);
        EXPECT_TRUE(page->form.subsetButton->isEnabled());
        page->form.subsetButton->click();
        wizard.reader->primaryVarInfo(index, levels, value);
        EXPECT_EQ(levels, 2);
        EXPECT_EQ(page->form.dimensionList->item(row)->text(), "depth[4]  use[1:2:3]");
        // The stations run along casts, so their number doesn't change when depth is thinned.
        EXPECT_TRUE(page->form.information->text().startsWith("5 stations."));
    });
}

// A reader over a file of one coordinate dimension, its values loaded.
struct SubsetFixture
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    std::unique_ptr<RNetCdfFileReader> reader;
    // -1 until the constructor has looked up the dimension in the analysed file.
    int dim = -1;

    explicit SubsetFixture(size_t length)
    {
        const QString path = window.dir.filePath("axis.nc");
        EXPECT_TRUE(writeNcTestFile(path, {{"depth", length}}, {{"depth", {"depth"}, "m", "", linear(0, 0.5)}}));
        // A reader on its own, without an importer. It has to analyse the file before dimensions
        // and variables can be looked up by name, and load the variable's values before the dialog
        // can list them.
        reader = std::make_unique<RNetCdfFileReader>(nullptr, path, QString());
        bool confirmed = false;
        EXPECT_TRUE(reader->analyzeImportFile(nullptr, true, false, false, confirmed));
        dim = reader->dimIndexOf("depth");
        EXPECT_TRUE(reader->preloadDataOf(reader->ncVarIDFromName("depth")));
    }
    // Builds a new dialog for each call and returns its exit code, which depends on the button
    // that the steps click. The subset lives in the reader, so a second call starts from what the
    // first one left behind.
    int run(const std::function<void(DlgNCSubsetDim&)>& steps)
    {
        window.dialogScripts["DlgNCSubsetDim"] << [steps](QDialog& form) {
            steps(static_cast<DlgNCSubsetDim&>(form));
            return false;
        };
        DlgNCSubsetDim dialog(nullptr, nullptr, reader.get(), dim);
        return dialog.exec();
    }
    // Gives access to the reader's own entry, so it shows the state after the latest run.
    RNcDimension& d() { return reader->dimensions[dim]; }
};

TEST(DlgNCSubsetDim, ListsCoordinatesAndPicksIndexes)
{
    SubsetFixture f(12000);
    EXPECT_EQ(f.run([&](DlgNCSubsetDim& dialog) {
        grab(dialog, "nc_subset_dim");
        QListWidget* list = dialog.form.valueList;
        // The 12000 values are too many for one row each, so the list takes every second index: 0
        // to 11998 gives 6000 rows, and the last index is added as one more.
        ASSERT_EQ(list->count(), 6001);
        EXPECT_EQ(list->item(0)->text(), "0: 0");
        // Row n stands for index 2n, and the value is half the index: row 1 shows index 2 with the
        // value 1. Only the final row breaks the pattern, with index 11999 directly after 11998.
        EXPECT_EQ(list->item(1)->text(), "2: 1");
        EXPECT_EQ(list->item(5999)->text(), "11998: 5999");
        EXPECT_EQ(list->item(6000)->text(), "11999: 5999.5");
        EXPECT_FALSE(dialog.form.firstButton->isEnabled());
        list->setCurrentRow(3);
        EXPECT_TRUE(dialog.form.firstButton->isEnabled());
        dialog.form.firstButton->click();
        list->setCurrentRow(6000);
        dialog.form.lastButton->click();
        // The buttons must copy the index and not the row number: row 3 is index 6, and row 6000
        // is index 11999.
        EXPECT_EQ(dialog.form.firstEdit->text(), "6");
        EXPECT_EQ(dialog.form.lastEdit->text(), "11999");
        dialog.form.okButton->click();
    }),
              QDialog::Accepted);
    EXPECT_EQ(f.d().subsetStart, 6);
    EXPECT_EQ(f.d().subsetEnd, 11999);
    // Both ends count: 11999 - 6 + 1 = 11994.
    EXPECT_EQ(f.d().count, 11994u);

    // "Use All" restores the whole range.
    EXPECT_EQ(f.run([](DlgNCSubsetDim& dialog) {
        // The first run left the range at 6 to 11999, so going back to the whole range is a real
        // change and OK accepts it. Without that earlier run the same steps would end in Rejected.
        dialog.form.incrementBox->setValue(7);
        dialog.form.allButton->click();
        EXPECT_EQ(dialog.form.incrementBox->value(), 1);
        dialog.form.okButton->click();
    }),
              QDialog::Accepted);
    EXPECT_EQ(f.d().subsetStart, 0);
    EXPECT_EQ(f.d().subsetStride, 1);
    EXPECT_EQ(f.d().subsetEnd, 11999);
    EXPECT_EQ(f.d().count, 12000u);
}

TEST(DlgNCSubsetDim, RefusesWhatDoesNotChangeOrFit)
{
    SubsetFixture f(50);
    EXPECT_EQ(f.run([](DlgNCSubsetDim& dialog) {
        EXPECT_EQ(dialog.form.valueList->count(), 50);
        // OK with nothing altered counts as Rejected, which tells the caller that there is nothing
        // to recompute.
        dialog.form.okButton->click();
    }),
              QDialog::Rejected);
    // Not a number leaves the index as it was.
    EXPECT_EQ(f.run([](DlgNCSubsetDim& dialog) {
        dialog.form.firstEdit->setText("x");
        dialog.form.okButton->click();
    }),
              QDialog::Rejected);

    // One case for each way to be refused: first after last, an index below 0, and a last index of
    // 50 where 49 is the highest of the 50 values.
    struct Case
    {
        const char* first;
        const char* last;
    } cases[] = {{"20", "5"}, {"-1", "10"}, {"0", "50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        bool stayedOpen = false;
        // The window collects the message boxes over all cases, and the check below expects
        // exactly one for this case.
        f.window.boxes.clear();
        EXPECT_EQ(f.run([&](DlgNCSubsetDim& dialog) {
            dialog.form.firstEdit->setText(c.first);
            dialog.form.lastEdit->setText(c.last);
            // The answer to the message box is queued before OK is clicked, since the box opens
            // during that click.
            f.window.standardScripts << [](QDialog& box) { box.accept(); };
            dialog.form.okButton->click();
            stayedOpen = dialog.result() == 0 && !dialog.isHidden() ? true : dialog.result() == 0;
            // The refusal leaves the dialog open, so it has to be closed here for exec to return.
            dialog.form.cancelButton->click();
        }),
                  QDialog::Rejected);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(f.window.boxes.size(), 1);
        EXPECT_TRUE(f.window.boxes.first().contains(
            "First and last index must lie between 0 and 49, and First must not exceed Last."));
        // None of the refused entries may have reached the reader.
        EXPECT_EQ(f.d().subsetStart, 0);
        EXPECT_EQ(f.d().subsetEnd, 49);
    }
}

TEST(DlgSelectNcEmulation, ChoosesANewOrASavedView)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QStringList views = {"a.xview", "b.cfg"};
    const QString dir = "/views/";
    // Starts with a value that isn't a valid answer, so that a dialog which forgets to clear it is
    // noticed.
    QString chosen = "stale";
    window.dialogScripts["DlgSelectNcEmulation"] << [](QDialog& form) {
        auto& d = static_cast<DlgSelectNcEmulation&>(form);
        grab(d, "nc_select_view");
        EXPECT_EQ(d.windowTitle(), "Open netCDF File");
        EXPECT_TRUE(d.form.newButton->isChecked());
        EXPECT_EQ(d.form.viewList->currentRow(), 0);
        d.form.okButton->click();
        return false;
    };
    DlgSelectNcEmulation first(&window, views, dir, &chosen);
    // Rejected with an empty path is the answer for a new view even though OK was clicked, so a
    // caller can't read it as a cancelled dialog.
    EXPECT_EQ(first.exec(), QDialog::Rejected);
    EXPECT_TRUE(chosen.isEmpty());

    window.dialogScripts["DlgSelectNcEmulation"] << [](QDialog& form) {
        auto& d = static_cast<DlgSelectNcEmulation&>(form);
        QListWidget* list = d.form.viewList;
        // The dialog is shown first so that its list is laid out; the rectangle of a row, and with
        // it the point to click, depends on that.
        d.show();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        // Clicking a saved view must switch the option over by itself, otherwise OK would still
        // mean a new view.
        EXPECT_TRUE(d.form.existingButton->isChecked());
        d.form.okButton->click();
        return false;
    };
    DlgSelectNcEmulation second(&window, views, dir, &chosen);
    EXPECT_EQ(second.exec(), QDialog::Accepted);
    // The path is the directory followed by the name of the row, with the slash coming from dir.
    EXPECT_EQ(chosen, "/views/b.cfg");

    window.dialogScripts["DlgSelectNcEmulation"] << [](QDialog& form) {
        auto& d = static_cast<DlgSelectNcEmulation&>(form);
        QListWidget* list = d.form.viewList;
        d.show();
        const QPoint at = list->visualItemRect(list->item(0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        // A double click both chooses the view and accepts the dialog, so the OK button is never
        // touched here.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        return false;
    };
    DlgSelectNcEmulation third(&window, views, dir, &chosen);
    EXPECT_EQ(third.exec(), QDialog::Accepted);
    EXPECT_EQ(chosen, "/views/a.xview");

    // A batch run asks nothing: a new view.
    window.batch = true;
    // Removes what the three dialogs before may have recorded, so that the final check speaks for
    // the batch run alone. No script is queued for it either.
    window.asked.clear();
    DlgSelectNcEmulation batch(&window, views, dir, &chosen);
    EXPECT_EQ(batch.exec(), QDialog::Rejected);
    // chosen still held the path from the double click, so the batch run has to clear it actively.
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(window.asked.isEmpty());
}

} // namespace
