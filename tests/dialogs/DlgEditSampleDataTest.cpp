/*
 * Runs the sample editor dialog against real collections on disk, in two storage formats, and
 * against storages in memory. Each test queues the answers that nested prompts will get in a
 * window object, then runs the dialog with a script that clicks its buttons and checks the table.
 * Afterwards the test compares the dialog's result, the stored values and the change records. The
 * disk tests that check for stored changes reopen the collection first, so that they read what was
 * written and not what the dialog still held. The in-memory tests cover failing writes and the
 * choice of where a change record goes.
 */
#include "StationEditFixture.h"

#include "collection/QELQualityFlagSet.h"
#include "dialogs/variables/DlgEditSampleData.h"
#include "views/RView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace stationedit;

namespace {

// The buttons that edit the current row. The tests expect all of them disabled while no row is
// current, and also in a read-only collection.
const char* const editButtons[] = {"cvalButton", "cerrButton", "deleteButton", "delErrButton", "cqfButton"};
// The row number equals the variable's index in the collection: row 1 shows dataVar(1). Row 0 is
// Depth, row 2 Note and row 3 Sampler.
const int temperatureRow = 1;

QTableView* table(QDialog& form)
{
    return form.findChild<QTableView*>(QStringLiteral("tbl"));
}

// Reads the display text, so expectations are strings as the user sees them. Column 0 is the label
// with its units, 1 the value, 2 the error and 3 the quality flag.
QString cell(QDialog& form, int row, int column)
{
    QTableView* t = table(form);
    return t->model()->index(row, column).data().toString();
}

// Makes the row current as a click on its first cell does.
void clickRow(QDialog& form, int row)
{
    QTableView* t = table(form);
    // Current index and selection are separate in Qt. The flags make the selection follow, so that
    // the whole row is selected and an earlier selection is dropped.
    t->selectionModel()->setCurrentIndex(t->model()->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QModelIndex current(QDialog& form)
{
    return table(form)->selectionModel()->currentIndex();
}

// setText emits textChanged but not textEdited, and no Enter key is sent. The tests therefore
// expect the search to react to the text change alone.
void search(QDialog& form, const QString& text)
{
    form.findChild<RSearchBox*>(QStringLiteral("searchBox"))->findChild<QLineEdit*>()->setText(text);
}

} // namespace

// The editor on sample 1 (10 m, Temperature 12.345) of station 0 of a collection on disk.
class EditSampleData : public ::testing::TestWithParam<CollectionFormat>
{
protected:
    void SetUp() override
    {
        data = std::make_unique<DiskCollection>(GetParam());
        data->open();
    }
    void TearDown() override
    {
        // View and station were built on the collection that data owns, so they are released while
        // it still exists.
        view.reset();
        station.reset();
        data.reset();
    }
    // The view and the station over the collection go before it does.
    void reopen()
    {
        view.reset();
        station.reset();
        data->reopen();
    }
    // Opens the dialog on station 0 at the given sample, counted from 0, and plays the script in
    // it. A null coll means the collection on disk. The result is 1 when OK was accepted and 0
    // when the dialog was rejected. The station outlives the dialog, so a test can still look at
    // its values after the run.
    int edit(const std::function<void(QDialog&)>& script, int sample = 1, RCollection* coll = nullptr)
    {
        if (!coll)
            coll = data->coll.get();
        station = std::make_unique<RStation>(coll, 10);
        // An EXPECT, because a fatal ASSERT needs a function returning void and this one returns
        // int.
        EXPECT_EQ(station->readData(0), QEL::NoErr);
        view = std::make_unique<RView>(&window, coll);
        // The view tells the dialog which sample to edit. Index 1 of three samples appears in the
        // window title as "2 / 3".
        view->currentStation = 0;
        view->currentSample = sample;
        DlgEditSampleData dialog(&window, station.get(), coll, view.get());
        return run(window, dialog, script);
    }
    // Looked up at each call, so that no pointer obtained before a reopen is used after it.
    const QELVariable* temperature() const { return data->coll->dataVar(1); }
    // Temperature's value, error and flag at sample 1 as stored.
    std::tuple<double, double, char> storedTemperature()
    {
        // Reads through a station of its own, so values changed only in the station given to the
        // dialog do not show up here.
        RStation st(data->coll.get(), 10);
        EXPECT_EQ(st.readData(0), QEL::NoErr);
        const QELVariable* t = data->coll->dataVar(1);
        const double* values = st.data(t, false);
        const double value = values ? values[1] : miss;
        const double* errors = st.errorData(t);
        // A null array counts as a missing value. The error is therefore miss both when the
        // variable has no error array and when its error was deleted.
        const double error = errors ? errors[1] : miss;
        const char* flags = st.qfData(t);
        // Without a flag array the result is the null character, which differs from the flag '0'.
        return {value, error, flags ? flags[1] : char(0)};
    }

    // Declared first and so destroyed last, since the view is given a pointer to it.
    Window window;
    std::unique_ptr<DiskCollection> data;
    std::unique_ptr<RStation> station;
    std::unique_ptr<RView> view;
};

// Every TEST_P of this suite runs once per format, and the format's name ends the test's name.
// Error values are expected only for QELCF6, hence the cf6 branches in the tests.
INSTANTIATE_TEST_SUITE_P(Formats, EditSampleData, ::testing::Values(QELCF6, QELCF5),
                         [](const auto& info) { return info.param == QELCF6 ? "QELCF6" : "QELCF5"; });

// Edits one sample in up to three steps: value 12.345 to 12.5, deletion of the error 0.01 (QELCF6
// only) and a new flag. The change records must come in the order of these clicks.
TEST_P(EditSampleData, EditsAreStoredAndRecordedInEditOrder)
{
    const bool cf6 = GetParam() == QELCF6;
    const QELQualityFlagSet scheme = temperature()->qfSet();
    const char defaultFlag = temperature()->defaultQfVal();
    const char newFlag = scheme.qfVal(3);
    // With equal flags the flag step would change nothing and the expected EDITFLAGS record would
    // have no cause, so the test stops here.
    ASSERT_NE(newFlag, defaultFlag);
    // The answers are queued before the dialog runs, because the prompts open in the middle of
    // button clicks in the script.
    window.typeText(QStringLiteral("12.5"));
    window.yesNoAnswers << RMainWindowServices::Yes;
    window.chooseFlag(scheme, newFlag);
    const int result = edit([&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Edit Sample Data - 2 / 3");
        EXPECT_EQ(cell(form, temperatureRow, 0), "Temperature [degC]");
        EXPECT_EQ(cell(form, temperatureRow, 1), "12.345");
        EXPECT_EQ(cell(form, temperatureRow, 2), cf6 ? "0.01" : "");
        EXPECT_EQ(cell(form, 2, 1), "note 1");
        EXPECT_EQ(cell(form, 3, 0), "Sampler");
        if (cf6)
            EXPECT_EQ(cell(form, 3, 1), "Niskin");
        clickRow(form, temperatureRow);
        button(form, "cvalButton")->click();
        EXPECT_EQ(cell(form, temperatureRow, 1), "12.5");
        // Editing the value leaves the flag at its default. Only the flag button changes it below.
        EXPECT_EQ(cell(form, temperatureRow, 3), QString(QChar(defaultFlag)));
        if (cf6)
            button(form, "delErrButton")->click();
        button(form, "cqfButton")->click();
        EXPECT_EQ(cell(form, temperatureRow, 3), QString(QChar(newFlag)));
        button(form, "okButton")->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(window.offers, QStringList {"12.345"});
    EXPECT_EQ(window.prompts, QStringList {"Temperature [degC] @ Depth [m] = 10.0:\t\t\t"});
    EXPECT_EQ(window.flagLists, QStringList {"Edit Quality Flag | Select new quality flag | 440x520"});
    // The flag list opens with the current flag preselected, given as its index in the scheme and
    // not as its character.
    EXPECT_EQ(window.presets, QList<int> {scheme.safeIndexOf(defaultFlag)});
    if (cf6)
        EXPECT_EQ(
            window.asked.filter("query:"),
            QStringList {"query: Edit Sample Data - 2 / 3 | Really want to delete Temperature [degC] error value?"});

    reopen();
    const auto [value, error, flag] = storedTemperature();
    EXPECT_EQ(value, 12.5);
    EXPECT_EQ(error, miss);
    EXPECT_EQ(flag, newFlag);
    // The braces hold the depth and the old value. An edit adds the new value after the arrow,
    // while a deletion ends at the brace. The texts are compared exactly, including depth 10.0 in
    // the value record and 10 in the other two.
    QStringList expected {"EDITDATA\tTemperature [degC] @ Depth [m] = {10.0:12.345} -> 12.5"};
    if (cf6)
        expected << "DELETEERRORDATA\tTemperature [degC] @ Depth [m] = {10:0.01}";
    expected << QStringLiteral("EDITFLAGS\tTemperature [degC] @ Depth [m] = {10:%1} -> %2")
                    .arg(QChar(defaultFlag), QChar(newFlag));
    EXPECT_EQ(data->records(0), expected);
    // The second station was not edited and must have no record.
    EXPECT_TRUE(data->records(1).isEmpty());
}

TEST_P(EditSampleData, DeletingAValueAndATextStoresMissingWithTheMissingFlag)
{
    // One answer for each deletion, in click order: Yes for Temperature, No for the first try on
    // the note, Yes for the second.
    window.yesNoAnswers << RMainWindowServices::Yes << RMainWindowServices::No << RMainWindowServices::Yes;
    const int result = edit([&](QDialog& form) {
        clickRow(form, temperatureRow);
        button(form, "deleteButton")->click();
        EXPECT_EQ(cell(form, temperatureRow, 1), "");
        // A No leaves the text.
        clickRow(form, 2);
        button(form, "deleteButton")->click();
        EXPECT_EQ(cell(form, 2, 1), "note 1");
        button(form, "deleteButton")->click();
        EXPECT_EQ(cell(form, 2, 1), "");
        button(form, "okButton")->click();
    });
    EXPECT_EQ(result, 1);
    reopen();
    EXPECT_EQ(std::get<0>(storedTemperature()), miss);
    // Deleting a value also changes its flag to the one the variable uses for missing values.
    EXPECT_EQ(std::get<2>(storedTemperature()), temperature()->missQfVal());
    RStation st(data->coll.get(), 10);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.stringValue(data->coll->dataVar(2), 1, nullptr, -1, false), "");
    // The note of the neighbouring sample stays, so the deletion reached sample 1 only.
    EXPECT_EQ(st.stringValue(data->coll->dataVar(2), 0, nullptr, -1, false), "note 0");
    // Two records for three clicks on Delete: the refused one leaves no trace.
    EXPECT_EQ(data->records(0),
              (QStringList {"DELETEDATA\tTemperature [degC] @ Depth [m] = {10:12.345}",
                            "DELETEDATA\tNote @ Depth [m] = {10:note 1}"}));
}

TEST_P(EditSampleData, InputsThatChangeNothingRecordNothingAndOkRejects)
{
    // The offered text, a number within the tolerance, no number, nothing.
    const QString inputs[] = {"12.345", "12.3450000001", "abc", ""};
    for (const QString& input : inputs)
        window.typeText(input);
    const int result = edit([&](QDialog& form) {
        clickRow(form, temperatureRow);
        for (const QString& input : inputs) {
            // Each click takes the next queued input. The second input differs from the stored
            // value by only 1e-10 and must count as no change, so the cell keeps showing 12.345.
            button(form, "cvalButton")->click();
            EXPECT_EQ(cell(form, temperatureRow, 1), "12.345") << input.toStdString();
            EXPECT_EQ(cell(form, temperatureRow, 3), "0") << input.toStdString();
        }
        auto& dialog = static_cast<DlgEditSampleData&>(form);
        EXPECT_TRUE(dialog.recordTags().isEmpty());
        button(form, "okButton")->click();
    });
    // OK without an edit ends like Cancel, with 0, so a caller can tell from the result that
    // nothing was stored.
    EXPECT_EQ(result, 0);
    // The prompt did open four times, so the unchanged cell is not due to a click without effect.
    EXPECT_EQ(window.offers.size(), 4);
    reopen();
    EXPECT_EQ(std::get<0>(storedTemperature()), 12.345);
    EXPECT_EQ(std::get<2>(storedTemperature()), '0');
    EXPECT_TRUE(data->records(0).isEmpty());
}

TEST_P(EditSampleData, ErrorControlsFollowTheFormatAndTheValue)
{
    const bool cf6 = GetParam() == QELCF6;
    // Sample 2 has no Temperature.
    edit(
        [&](QDialog& form) {
            // No row has been clicked yet, so there is nothing the buttons could act on.
            for (const char* name : editButtons)
                EXPECT_FALSE(button(form, name)->isEnabled()) << name;
            EXPECT_EQ(button(form, "cerrButton")->isVisible(), cf6);
            EXPECT_EQ(button(form, "delErrButton")->isVisible(), cf6);
            // The error column stays in the table for both formats, which keeps the flag in column
            // 3. For QELCF5 it is hidden by a width of zero.
            EXPECT_EQ(table(form)->columnWidth(2) == 0, !cf6);
            EXPECT_GT(table(form)->columnWidth(3), 0);
            EXPECT_FALSE(form.findChild<QLabel*>(QStringLiteral("readOnlyLabel"))->isVisible());
            // Which rows allow error edits at sample 2: Temperature has no value there and Note is
            // a text, so neither does in any format. Depth does, but only in QELCF6. Value and
            // flag can be edited in all three rows.
            struct
            {
                int row;
                bool errorsEditable;
            } cases[] = {{temperatureRow, false}, {0, cf6}, {2, false}};
            for (const auto& c : cases) {
                clickRow(form, c.row);
                EXPECT_TRUE(button(form, "cvalButton")->isEnabled()) << c.row;
                EXPECT_TRUE(button(form, "cqfButton")->isEnabled()) << c.row;
                EXPECT_EQ(button(form, "cerrButton")->isEnabled(), c.errorsEditable) << c.row;
                EXPECT_EQ(button(form, "delErrButton")->isEnabled(), c.errorsEditable) << c.row;
            }
            button(form, "cancelButton")->click();
        },
        2);
}

TEST_P(EditSampleData, SearchFindsOneCellPerRowAndWrapsAround)
{
    edit([&](QDialog& form) {
        // "NOTE" matches regardless of case and stops at the label in column 0, although "note 1"
        // in column 1 of that row matches as well. "12.3" is found within the value 12.345, so
        // labels and values are both searched.
        struct
        {
            const char* text;
            int row;
            int column;
        } cases[] = {{"NOTE", 2, 0}, {"12.3", 1, 1}, {"sampler", 3, 0}};
        for (const auto& c : cases) {
            search(form, c.text);
            EXPECT_EQ(current(form).row(), c.row) << c.text;
            EXPECT_EQ(current(form).column(), c.column) << c.text;
        }
        // "e" is in every variable's label.
        search(form, "e");
        auto& dialog = static_cast<DlgEditSampleData&>(form);
        // From row 0 the next matches are 1, 2 and 3, then the search wraps to 0. One step back
        // from there wraps to 3.
        const int steps[] = {1, 2, 3, 0};
        for (int row : steps) {
            dialog.findNextMatch();
            EXPECT_EQ(current(form).row(), row);
        }
        dialog.findPreviousMatch();
        EXPECT_EQ(current(form).row(), 3);
        search(form, "no such text");
        // A text that is not found leaves the current cell where it was, whereas an empty text
        // moves it to the first cell.
        EXPECT_EQ(current(form).row(), 3);
        search(form, "");
        EXPECT_EQ(current(form).row(), 0);
        EXPECT_EQ(current(form).column(), 0);
        button(form, "cancelButton")->click();
    });
}

TEST_P(EditSampleData, CancelStoresNothing)
{
    window.typeText(QStringLiteral("13"));
    const int result = edit([&](QDialog& form) {
        clickRow(form, temperatureRow);
        button(form, "cvalButton")->click();
        EXPECT_EQ(cell(form, temperatureRow, 1), "13");
        button(form, "cancelButton")->click();
    });
    EXPECT_EQ(result, 0);
    // Checks the station in memory before reopen() destroys it. Cancel must leave the station as
    // well as the file unchanged.
    EXPECT_EQ(station->value(temperature(), 1), 12.345);
    reopen();
    EXPECT_EQ(std::get<0>(storedTemperature()), 12.345);
    EXPECT_TRUE(data->records(0).isEmpty());
}

TEST_P(EditSampleData, AValueThatCannotBeSetStoresNothingAndKeepsTheEdits)
{
    window.typeText(QStringLiteral("12.5"));
    const int result = edit([&](QDialog& form) {
        clickRow(form, temperatureRow);
        button(form, "cvalButton")->click();
        // A station without samples takes no value.
        station->clear();
        button(form, "okButton")->click();
        EXPECT_TRUE(form.isVisible());
        // Stops the script when no box was shown, because first() below needs an entry. In a
        // lambda an ASSERT leaves only the lambda, so the checks after edit() still run.
        ASSERT_EQ(window.boxes.size(), 1);
        EXPECT_TRUE(window.boxes.first().startsWith("Edit Sample Data - 2 / 3: Temperature [degC] could not be set."))
            << window.boxes.first().toStdString();
        EXPECT_TRUE(data->records(0).isEmpty());
        // The station was read again, so that the kept edit can be stored now.
        EXPECT_EQ(station->sampleCount(), 3);
        EXPECT_EQ(cell(form, temperatureRow, 1), "12.5");
        // The same edit is stored by a second OK, without typing it again.
        button(form, "okButton")->click();
    });
    EXPECT_EQ(result, 1);
    reopen();
    EXPECT_EQ(std::get<0>(storedTemperature()), 12.5);
    // The failed attempt left no record, so the successful one is the only entry.
    EXPECT_EQ(data->records(0).size(), 1);
}

TEST_P(EditSampleData, AReadOnlyCollectionShowsTheValuesOnly)
{
    // SetUp opened the collection for writing. It is closed and opened again before edit() creates
    // a station or a view on it.
    data->close();
    data->open(QEL::ReadOnly);
    const int result = edit([&](QDialog& form) {
        EXPECT_EQ(cell(form, temperatureRow, 1), "12.345");
        clickRow(form, temperatureRow);
        for (const char* name : editButtons)
            EXPECT_FALSE(button(form, name)->isEnabled()) << name;
        // OK is disabled too, which leaves Cancel as the way out of the dialog for this script.
        EXPECT_FALSE(button(form, "okButton")->isEnabled());
        auto* note = form.findChild<QLabel*>(QStringLiteral("readOnlyLabel"));
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), "Read-only collection: changes cannot be stored.");
        button(form, "cancelButton")->click();
    });
    EXPECT_EQ(result, 0);
}

// A storage in memory whose writes can fail and which has no log to record into.
class EditSampleDataInMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test keeps the plain pointer after handing the storage to the collection, to switch
        // on write failures and to count writes. It does not delete the storage itself.
        storage = new testcoll::FakeStorage(
            testcoll::stationMetaVars(),
            {{"Depth", "m", V::BASIC, 1, V::DOUBLE}, {"Temperature", "degC", V::BASIC, 3, V::DOUBLE}}, QELCF5);
        storage->markOpen();
        testcoll::StoredStation s;
        s.sampleCount = 2;
        s.meta[V::METALONGITUDE] = 10;
        s.meta[V::METALATITUDE] = 20;
        s.data[0].values = {5, 10};
        // The values run in sample order, so sample 1 is Temperature 12.345 at depth 10, the same
        // numbers as in the tests on disk.
        s.data[1].values = {12.0, 12.345};
        storage->stored.push_back(s);
        // The order matters: the filled storage goes into the collection, allocMembers follows,
        // and only then is a station created and read.
        coll.setCollection(storage);
        coll.allocMembers();
        station = std::make_unique<RStation>(&coll, 10);
        ASSERT_EQ(station->readData(0), QEL::NoErr);
        view = std::make_unique<RView>(&window, &coll);
        view->currentStation = 0;
        view->currentSample = 1;
    }
    void TearDown() override
    {
        view.reset();
        station.reset();
    }
    // Changes Temperature to 12.5 and clicks OK. afterOk then runs inside the same script whether
    // or not OK was accepted, so a test of a refused OK must close the dialog there.
    int changeTemperature(const std::function<void(QDialog&)>& afterOk)
    {
        window.typeText(QStringLiteral("12.5"));
        DlgEditSampleData dialog(&window, station.get(), &coll, view.get());
        return run(window, dialog, [&](QDialog& form) {
            clickRow(form, temperatureRow);
            button(form, "cvalButton")->click();
            button(form, "okButton")->click();
            afterOk(form);
        });
    }

    Window window;
    // Declared before coll, whose initializer takes its path from this directory.
    QTemporaryDir dir;
    RCollection coll {dir.filePath(QStringLiteral("memory.qel"))};
    testcoll::FakeStorage* storage = nullptr;
    std::unique_ptr<RStation> station;
    std::unique_ptr<RView> view;
};

TEST_F(EditSampleDataInMemory, AFailedWriteIsReportedAndTheDialogStaysOpen)
{
    storage->failWrites = true;
    const int result = changeTemperature([&](QDialog& form) {
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(window.boxes,
                  QStringList {RMainWindowServices::errorMsgFromStatus(QEL::FileWriteErr, coll.filePath())});
        // The edit is kept in the dialog, the station is as stored.
        EXPECT_EQ(cell(form, temperatureRow, 1), "12.5");
        // The new value must not stay in the station when the write fails, or station and storage
        // would disagree.
        EXPECT_EQ(station->value(coll.dataVar(1), 1), 12.345);
        button(form, "cancelButton")->click();
    });
    EXPECT_EQ(result, 0);
    // The failed write is counted as well, so 1 means that OK tried once and that Cancel did not
    // write.
    EXPECT_EQ(storage->dataWrites, 1);
}

TEST_F(EditSampleDataInMemory, ARecordThatCannotBeWrittenIsReportedAfterTheWrite)
{
    // Nothing to do after OK: the data write succeeds, so the dialog is accepted although the
    // record fails.
    const int result = changeTemperature([](QDialog&) {});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(storage->dataWrites, 1);
    EXPECT_EQ(window.boxes,
              QStringList {"Edit Sample Data - 2 / 2: The data were stored, but their change record "
                           "could not be written. (2)"});
}

// A collection that keeps histories by accession number, of a station that has none.
TEST(EditSampleDataWithoutAccession, TheRecordGoesToTheCollectionLog)
{
    struct Storage : testcoll::FakeStorage
    {
        explicit Storage(const QString& dir)
            : FakeStorage(testcoll::stationMetaVars(),
                          {{"Depth", "m", V::BASIC, 1, V::DOUBLE}, {"Temperature", "degC", V::BASIC, 3, V::DOUBLE}})
        {
            // Gives the storage a directory on disk, unlike the one in EditSampleDataInMemory.
            // Here the change record is expected in a log file that can be opened.
            baseDirPath = dir + '/';
        }
    };
    Window window;
    QTemporaryDir dir;
    auto* storage = new Storage(dir.path());
    storage->markOpen();
    testcoll::StoredStation s;
    s.sampleCount = 2;
    s.data[0].values = {5, 10};
    s.data[1].values = {12.0, 12.345};
    storage->stored.push_back(s);
    RCollection coll(dir.filePath(QStringLiteral("memory.qel")));
    coll.setCollection(storage);
    coll.allocMembers();
    // These two conditions make up the case: the collection uses accession numbers, but this
    // station's number is missing, so no history can be chosen by it.
    ASSERT_TRUE(coll.keepsAccessionNumbers());
    RStation station(&coll, 10);
    ASSERT_EQ(station.readData(0), QEL::NoErr);
    ASSERT_EQ(station.accessionNumber(), QEL::missUINT32);
    RView view(&window, &coll);
    view.currentStation = 0;
    view.currentSample = 1;
    window.typeText(QStringLiteral("12.5"));
    DlgEditSampleData dialog(&window, &station, &coll, &view);
    const int result = run(window, dialog, [&](QDialog& form) {
        clickRow(form, temperatureRow);
        button(form, "cvalButton")->click();
        button(form, "okButton")->click();
    });
    EXPECT_EQ(result, 1);
    // Writing the record to the collection log counts as success, so no message appears.
    EXPECT_TRUE(window.boxes.isEmpty()) << window.boxes.join('\n').toStdString();
    QFile log(coll.logFilePath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    // Fields are separated by tabs and counted from 0: fields 2 and 3 hold the kind of change and
    // the station, and the text from field 5 on is the change itself. The other fields are not
    // checked.
    EXPECT_EQ(lines.first().section('\t', 2, 3), "EDITDATA\t" + station.identifierString(true, true));
    EXPECT_EQ(lines.first().section('\t', 5), "Temperature [degC] @ Depth [m] = {10.0:12.345} -> 12.5");
}
