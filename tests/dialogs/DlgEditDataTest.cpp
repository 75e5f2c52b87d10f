/*
 * Tests the sample data editor through its buttons and table, with a main window whose questions
 * are answered by prepared scripts. The fixture writes a small collection to disk, opens it in
 * that window and runs the dialog modally on a station read from it. A test queues its answers
 * first, then calls edit(), whose script clicks through the dialog and ends it with OK or Cancel.
 * Afterwards the outcome is checked on freshly read stations and on the texts of the change
 * records, not on the station the dialog worked on. The later tests build their own collections
 * for long stations and for numbers that are hard to format.
 */
#include "../app/MainWindowFixture.h"

#include "Shots.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/variables/DlgEditData.h"
#include "dialogs/variables/EditTableColumns.h"
#include "manager/RCollectionManager.h"
#include "ui/DlgSelectItem.h"
#include "util/Formatting.h"
#include "views/RView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QString, which is Qt's own when Qt is built with one. A failed comparison then prints the text
// in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

using V = QELVariable;

// Object names of the buttons that change data. With no samples there is nothing for them to work
// on, so the empty-station test expects each of them disabled.
const char* const editButtons[] = {"cvalButton", "cerrButton", "deleteButton", "delErrButton", "cqfButton"};

QPushButton* button(QDialog& form, const char* name)
{
    // findChild searches the whole tree of children by object name. A wrong name is reported here,
    // but EXPECT does not stop the test, and callers use the returned pointer at once.
    auto* b = form.findChild<QPushButton*>(QLatin1String(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

QTableView* table(QDialog& form)
{
    return form.findChild<QTableView*>(QStringLiteral("tbl"));
}

// The label under test words the selection in one of two ways: "1 of 45 samples selected", or "All
// 45 samples selected" once nothing is left out. "All 0 samples selected" is the form for an empty
// station.
QString selectionLabel(QDialog& form)
{
    return form.findChild<QLabel*>(QStringLiteral("textLabel1"))->text();
}

// Selects the rows first..last as the user's shift-click does.
void selectRows(QDialog& form, int first, int last)
{
    QTableView* t = table(form);
    // The range runs from column 0 to column 3, so whole rows are selected, and both ends count:
    // rows 0 to 5 are six samples. ClearAndSelect drops the row that came selected with the
    // dialog.
    t->selectionModel()->select(QItemSelection(t->model()->index(first, 0), t->model()->index(last, 3)),
                                QItemSelectionModel::ClearAndSelect);
}

} // namespace

// A collection of Depth (primary), Temperature and a text Note; station 0 has 45 samples at 10,
// 20, ... 450 m, every flag "0", Temperature 4.5 + 0.01 × sample but missing at every third
// sample from sample 1 on, error values 0.002 at samples 0 to 4 where the format keeps them.
class EditData : public MainWindowTest
{
protected:
    // Each test starts with a window but no collection; it has to call open() itself before
    // edit(), chooseFlag() or records(), which all use coll.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(work.isValid());
        window = startWindow([](TestMainWindow& w) { w.keepOpen = true; });
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The station was constructed with a pointer to the window's collection, so it is released
        // before the base class takes its turn.
        edited.reset();
        if (window)
            window->keepOpen = false;
        MainWindowTest::TearDown();
    }
    // Samples 1, 4, 7 and so on are missing. Of the ones the tests use, sample 0 is 4.5, sample 2
    // is 4.52, sample 3 is 4.53 and sample 6 is 4.56.
    static double temperature(int s) { return s % 3 == 1 ? QEL::missDOUBLE : 4.5 + 0.01 * s; }
    // Temperature's flags as stored: a missing value keeps the flag it was given, as a present one does.
    static QByteArray storedAs(char flag) { return QByteArray(samples, flag); }
    // Writes the collection, closes it and opens it again in the window. A failed ASSERT leaves
    // only this function, so the calling test would go on with coll and view as they were.
    void open(CollectionFormat format = QELCF6, QEL::AccessMode mode = QEL::ReadWrite)
    {
        // The counter gives every call its own file, edit1.qel, edit2.qel and so on, so a test can
        // open several collections one after the other.
        const QString path = work.filePath(QStringLiteral("edit%1.qel").arg(++made));
        ASSERT_EQ(fixture::createFromSpecs(
                      path,
                      {{"Depth", "m", V::DOUBLE, 1}, {"Temperature", "degC", V::DOUBLE, 3}, {"Note", "", V::TEXT, 0}},
                      format),
                  QEL::NoErr);
        {
            // The block ends the life of this collection and its station before the window opens
            // the same file below.
            RCollection coll(path);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&coll, 100);
            std::vector<double> depths, temps;
            QStringList notes;
            for (int s = 0; s < samples; ++s) {
                depths.push_back(10.0 * (s + 1));
                temps.push_back(temperature(s));
                // Odd samples get an empty note, even ones "n0", "n2" and so on. Rows 0 and 1
                // together therefore hold one text and one gap, which the deletion test for texts
                // uses.
                notes << (s % 2 ? QString() : QStringLiteral("n%1").arg(s));
            }
            ASSERT_EQ(fixture::appendStation(coll, st, "C1", {depths, temps}, samples, 2, notes), QEL::NoErr);
            // Error values go in by a second pass: the appended station is read back, given its
            // errors and written again. The other format is left without them.
            if (format == QELCF6) {
                ASSERT_EQ(st.readData(0), QEL::NoErr);
                std::vector<double> errors(samples, QEL::missDOUBLE);
                // Only samples 0 to 4 get an error value; sample 5 has a temperature but no error,
                // so the counts of values and of errors differ over the same rows.
                std::fill(errors.begin(), errors.begin() + 5, 0.002);
                ASSERT_EQ(st.setRawErrorValues(coll.dataVar(1), samples, errors.data()), QEL::NoErr);
                ASSERT_EQ(st.writeData(0, false, false), QEL::NoErr);
            }
        }
        ASSERT_TRUE(window->collectionManager()->openCollection(path, "$FullScreenMap$", mode));
        coll = window->collection();
        view = window->currentView();
        ASSERT_NE(view, nullptr);
        // Sample 2 becomes current, and the editor opens with the view's current sample selected.
        // Tests that click a button without selecting first therefore work on 30 m, 4.52 and "n2".
        view->currentChanged(0, 2, true);
        ASSERT_EQ(view->currentSample, 2);
    }
    // The editor on a copy of station 0 (or on a station without samples) for the variable,
    // answered by the script; the dialog's result.
    int edit(int var, const std::function<void(QDialog&)>& script, bool emptyStation = false, int capacity = 100)
    {
        // The variable is given as a position among the data variables: 0 is Depth, 1 Temperature,
        // 2 Note.
        window->setCurrentVariable(RVarIdentifier(var, RVarIdentifier::DataVar));
        // The station is a member, so it outlives the dialog that holds its pointer; a second
        // edit() replaces it. The capacity must suffice for the station's samples, hence the
        // larger one passed for long stations.
        edited = std::make_unique<RStation>(coll, capacity);
        if (!emptyStation) {
            EXPECT_EQ(edited->readData(0), QEL::NoErr);
        }
        // The script has to be queued before exec(), which blocks until the dialog ends. The
        // dialog is shown and its events are handled first, so that the script finds the layout
        // done and can check widths, visibility and cell positions.
        window->dialogScripts["DlgEditData"] << [script](QDialog& form) {
            form.show();
            QApplication::processEvents();
            script(form);
            return false;
        };
        DlgEditData dialog(window, edited.get(), coll, view);
        return dialog.exec();
    }
    // The flag of that position in Temperature's scheme, chosen in the flag list.
    void chooseFlag(char flag, int* preset = nullptr)
    {
        // The position is worked out now and copied into the script, so open() must come before
        // this call, and the call before the edit() that clicks the flag button.
        const int position = coll->dataVar(1)->qfSet().indexOf(flag);
        // The row the list came up with is read before the new one is set; afterwards the preset
        // would be lost. The preset pointer must stay valid until the list has been shown.
        window->dialogScripts["DlgSelectItem"] << [=](QDialog& form) {
            auto& choice = static_cast<DlgSelectItem&>(form);
            if (preset)
                *preset = form.findChild<QListWidget*>("listWidget")->currentRow();
            choice.setCurrentRow(position);
            ScriptedWindow::clickButton(form, "okButton");
            return false;
        };
    }
    // The station's change records of the tag, texts only.
    QStringList records(const QString& tag)
    {
        // The station is read only for its accession number, under which the collection keeps the
        // history.
        RStation st(coll, 10);
        EXPECT_EQ(st.readMetaData(0), QEL::NoErr);
        QStringList found;
        // A history string is split at tabs: field 2 is the tag, and everything from field 3 on is
        // the text. The texts keep their stored order, which the tests on several records rely on.
        for (const QString& r : coll->historyStrings(st.accessionNumber()))
            if (r.section('\t', 2, 2) == tag)
                found << r.section('\t', 3);
        return found;
    }
    QByteArray storedFlags(int var)
    {
        // A new station reads the flags from the collection, so changes that were made in the
        // dialog but not stored do not show up. Without flag data the result is an empty array.
        RStation st(coll, 100);
        EXPECT_EQ(st.readData(0), QEL::NoErr);
        const char* f = st.qfData(coll->dataVar(var));
        return f ? QByteArray(f, st.sampleCount()) : QByteArray();
    }

    // More than two full records of twenty: a change of all samples gives records of 20, 20 and 5
    // pairs.
    static constexpr int samples = 45;
    int made = 0;
    QTemporaryDir work;
    TestMainWindow* window = nullptr;
    RCollection* coll = nullptr;
    RView* view = nullptr;
    std::unique_ptr<RStation> edited;
};

TEST_F(EditData, AStationWithoutSamplesShowsAnEmptyTableAndOkRejects)
{
    open();
    // Passing true leaves the station unread, so the dialog gets one without samples. OK then
    // finds no change to store and ends like Cancel.
    const int result = edit(
        1,
        [](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Edit Data - Temperature [degC]");
            EXPECT_EQ(table(form)->model()->rowCount(), 0);
            EXPECT_EQ(selectionLabel(form), "All 0 samples selected");
            for (const char* name : editButtons)
                EXPECT_FALSE(button(form, name)->isEnabled()) << name;
            button(form, "okButton")->click();
        },
        true);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(records("EDITFLAGS").isEmpty());
}

TEST_F(EditData, ErrorColumnAndButtonsOnlyForNumbersInCollectionsKeepingErrors)
{
    // Both conditions must hold for error values: Temperature has them in QELCF6 but not in
    // QELCF5, and the text variable Note has none even in QELCF6.
    struct
    {
        CollectionFormat format;
        int var;
        bool errors;
    } cases[] = {{QELCF6, 1, true}, {QELCF5, 1, false}, {QELCF6, 2, false}};
    for (const auto& c : cases) {
        open(c.format);
        edit(c.var, [&](QDialog& form) {
            auto& editor = static_cast<DlgEditData&>(form);
            EXPECT_EQ(editor.errorsSupported(), c.errors);
            EXPECT_EQ(button(form, "cerrButton")->isHidden(), !c.errors);
            EXPECT_EQ(button(form, "delErrButton")->isHidden(), !c.errors);
            QTableView* t = table(form);
            // The vertical scroll bar may come or go after the dialog's last resize: either room.
            const auto fitted = [&] {
                const std::array<int, 4> shown {t->columnWidth(0), t->columnWidth(1), t->columnWidth(2),
                                                t->columnWidth(3)};
                // The columns share the table's width less the vertical header. The expected
                // widths come from the same function the dialog's rule is tested with below, so
                // this test covers only that the rule is applied.
                const int room = t->width() - t->verticalHeader()->width();
                return shown == editTableColumnWidths(room, c.errors)
                       || shown == editTableColumnWidths(room - t->verticalScrollBar()->width(), c.errors);
            };
            EXPECT_TRUE(fitted());
            EXPECT_EQ(t->columnWidth(2) > 0, c.errors);
            // The columns follow the dialog's size.
            const int before = t->columnWidth(1);
            form.resize(800, 600);
            QApplication::processEvents();
            EXPECT_GT(t->columnWidth(1), before);
            EXPECT_TRUE(fitted());
            button(form, "cancelButton")->click();
        });
        // Closed before the next round, which opens another file in the same window.
        window->collectionManager()->closeCollection(true, true);
    }
}

// In these cases the four widths add up to three less than the room: 143 + 174 + 130 + 50 is 497
// for 500, and 3 + 3 is 6 for 9. Without errors the third column is 0 and the first two take its
// share; in a very narrow table the flag column goes as well.
TEST_F(EditData, TheFourColumnRule)
{
    struct
    {
        int width;
        bool errors;
        std::array<int, 4> expected;
    } cases[] = {{500, true, {143, 174, 130, 50}}, {500, false, {201, 246, 0, 50}}, {9, false, {3, 3, 0, 0}}};
    for (const auto& c : cases)
        EXPECT_EQ(editTableColumnWidths(c.width, c.errors), c.expected) << c.width;
}

TEST_F(EditData, AFlagChangeOfManySamplesIsRecordedTwentySamplesARecord)
{
    open();
    int preset = -1;
    chooseFlag('4', &preset);
    EXPECT_EQ(edit(1,
                   [&](QDialog& form) {
                       // The view's current sample comes selected.
                       EXPECT_EQ(selectionLabel(form), "1 of 45 samples selected");
                       EXPECT_EQ(table(form)->model()->index(2, 3).data().toString(), "0");
                       // Inverting turns the one selected row into the 44 others, and selecting
                       // all gives the label its other wording.
                       button(form, "invertButton")->click();
                       EXPECT_EQ(selectionLabel(form), "44 of 45 samples selected");
                       button(form, "selectAllButton")->click();
                       EXPECT_EQ(selectionLabel(form), "All 45 samples selected");
                       // One typed value cannot stand for many samples, so the value button is off
                       // for a multiple selection, while one flag can be given to all of them.
                       EXPECT_FALSE(button(form, "cvalButton")->isEnabled());
                       EXPECT_TRUE(button(form, "cqfButton")->isEnabled());
                       button(form, "cqfButton")->click();
                       EXPECT_EQ(table(form)->model()->index(44, 3).data().toString(), "4");
                       button(form, "okButton")->click();
                   }),
              QDialog::Accepted);
    // With many samples the choice starts at the scheme's default flag.
    EXPECT_EQ(preset, coll->dataVar(1)->qfSet().indexOf(coll->dataVar(1)->qfSet().defaultQfVal(false)));
    EXPECT_EQ(storedFlags(1), storedAs('4'));
    const QStringList texts = records("EDITFLAGS");
    // 45 samples at 20 a record make three: 10 to 200 m, 210 to 400 m and 410 to 450 m.
    ASSERT_EQ(texts.size(), 3);
    const QByteArray old = storedAs('0');
    QStringList pairs;
    // A pair is the depth and the flag before the change: sample 0 gives "10:0", sample 19
    // "200:0".
    for (int s = 0; s < 20; ++s)
        pairs << QStringLiteral("%1:%2").arg(10 * (s + 1)).arg(QChar::fromLatin1(old[s]));
    EXPECT_EQ(texts[0], "Temperature [degC] @ Depth [m] = {" + pairs.join(' ') + "} -> 4");
    // Colons occur only between a depth and its old flag, so counting them counts the pairs.
    EXPECT_EQ(texts[1].count(':'), 20);
    EXPECT_EQ(texts[2], "Temperature [degC] @ Depth [m] = {410:0 420:0 430:0 440:0 450:0} -> 4");
}

TEST_F(EditData, ValueChangesResetTheFlagErrorChangesDoNot)
{
    // Answers are used up in order, one for each click: three go to the value button and the last
    // to the error button.
    open();
    // Within the tolerance nothing changes; a text that is no number neither.
    window->textAnswers << "4.52000000001"
                        << "warm"
                        << "5"
                        << "0.25";
    EXPECT_EQ(edit(1,
                   [&](QDialog& form) {
                       QAbstractItemModel* m = table(form)->model();
                       button(form, "cvalButton")->click();
                       button(form, "cvalButton")->click();
                       auto& editor = static_cast<DlgEditData&>(form);
                       // After "4.52000000001", which is 1e-11 off the stored 4.52, and after
                       // "warm", the editor must have nothing to record and the flag must still be
                       // "0".
                       EXPECT_TRUE(editor.recordTags().isEmpty());
                       EXPECT_EQ(m->index(2, 3).data().toString(), "0");
                       button(form, "cvalButton")->click();
                       EXPECT_EQ(m->index(2, 1).data().toString(), "5");
                       // The new value takes the flag "1" in place of "0". The error change below,
                       // on the next row, leaves its "0" alone.
                       EXPECT_EQ(m->index(2, 3).data().toString(), "1");
                       selectRows(form, 3, 3);
                       button(form, "cerrButton")->click();
                       EXPECT_EQ(m->index(3, 2).data().toString(), "0.25");
                       EXPECT_EQ(m->index(3, 3).data().toString(), "0");
                       button(form, "okButton")->click();
                   }),
              QDialog::Accepted);
    // Rejected answers were asked for as well, so the value question appears three times. The
    // error question names sample 3, at 40 m, and its label ends in three tabs.
    EXPECT_EQ(window->asked.filter("text:"),
              QStringList({"text: Enter new data value | Temperature [degC] @ Depth [m] = 30.0:",
                           "text: Enter new data value | Temperature [degC] @ Depth [m] = 30.0:",
                           "text: Enter new data value | Temperature [degC] @ Depth [m] = 30.0:",
                           "text: Enter new error value | Error Temperature [degC] @ Depth [m] = 40.0:\t\t\t"}));
    // A change of a single sample writes the depth with a decimal, "30.0", while the records of
    // many samples write "30".
    EXPECT_EQ(records("EDITDATA"), QStringList {"Temperature [degC] @ Depth [m] = {30.0:4.52} -> 5"});
    EXPECT_EQ(records("EDITERRORDATA"), QStringList {"Temperature [degC] @ Depth [m] = {40.0:0.002} -> 0.25"});
    RStation st(coll, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_DOUBLE_EQ(st.value(coll->dataVar(1), 2), 5.0);
    EXPECT_DOUBLE_EQ(st.errorValue(coll->dataVar(1), 3), 0.25);
    // Only sample 2, whose value changed, has a new flag; sample 3 got a new error value and keeps
    // "0".
    EXPECT_EQ(storedFlags(1).left(4), "0010");
}

TEST_F(EditData, TextValuesAreChangedAndDeleted)
{
    open();
    // The first answer equals the text already at sample 2, so of the two clicks only the second
    // leaves a record.
    window->textAnswers << "n2"
                        << "deep";
    window->yesNoAnswers << RMainWindowServices::Yes;
    EXPECT_EQ(edit(2,
                   [&](QDialog& form) {
                       // The same text is no change.
                       button(form, "cvalButton")->click();
                       button(form, "cvalButton")->click();
                       selectRows(form, 0, 1);
                       button(form, "deleteButton")->click();
                       button(form, "okButton")->click();
                   }),
              QDialog::Accepted);
    EXPECT_EQ(records("EDITDATA"), QStringList {"Note @ Depth [m] = {30.0:n2} -> deep"});
    // The record lists both selected rows, the empty one as "20:" with nothing behind the colon,
    // while the question below counts only the one text that is there.
    EXPECT_EQ(records("DELETEDATA"), QStringList {"Note @ Depth [m] = {10:n0 20:}"});
    EXPECT_TRUE(window->asked.contains("Edit Data - Note: Really want to delete 1 values?"));
    RStation st(coll, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.stringValue(coll->dataVar(2), 2), "deep");
    EXPECT_EQ(st.stringValue(coll->dataVar(2), 0), "");
}

TEST_F(EditData, DeletingAsksAboutTheValuesThereButClearsEverySelectedRow)
{
    open();
    // One answer for each deletion asked about: the first No must leave the data alone, the two
    // Yes delete the values and then the error values.
    window->yesNoAnswers << RMainWindowServices::No << RMainWindowServices::Yes << RMainWindowServices::Yes;
    EXPECT_EQ(edit(1,
                   [&](QDialog& form) {
                       // Samples 0 to 5: 1 and 4 have no value.
                       selectRows(form, 0, 5);
                       button(form, "deleteButton")->click();
                       EXPECT_TRUE(static_cast<DlgEditData&>(form).recordTags().isEmpty());
                       button(form, "deleteButton")->click();
                       button(form, "delErrButton")->click();
                       button(form, "okButton")->click();
                   }),
              QDialog::Accepted);
    const QString question = "Edit Data - Temperature [degC]: Really want to delete %1 values?";
    // Six rows are selected, but samples 1 and 4 have no value, which leaves 4 to ask about. Error
    // values stand at samples 0 to 4, so that question says 5.
    EXPECT_EQ(window->asked.filter("Really"),
              QStringList({question.arg(4), question.arg(4),
                           "Edit Data - Temperature [degC]: Really want to delete 5 error values?"}));
    // The records list all six rows. A missing value is written as its number, -1e+10, not left
    // blank as in the table.
    EXPECT_EQ(records("DELETEDATA"),
              QStringList {"Temperature [degC] @ Depth [m] = {10:4.5 20:-1e+10 30:4.52 40:4.53 50:-1e+10 60:4.55}"});
    EXPECT_EQ(
        records("DELETEERRORDATA"),
        QStringList {"Temperature [degC] @ Depth [m] = {10:0.002 20:0.002 30:0.002 40:0.002 50:0.002 60:-1e+10}"});
    RStation st(coll, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(st.value(coll->dataVar(1), s), QEL::missDOUBLE) << s;
        EXPECT_EQ(st.errorValue(coll->dataVar(1), s), QEL::missDOUBLE) << s;
    }
    EXPECT_DOUBLE_EQ(st.value(coll->dataVar(1), 6), 4.56);
    // All six selected rows get the flag "1", the two that had no value included. Sample 6 lies
    // outside the selection and keeps both its value and its "0".
    EXPECT_EQ(storedFlags(1).left(7), "1111110");
}

TEST_F(EditData, OkWithoutAChangeRejectsAndCancelWritesNothing)
{
    open();
    // The editor is run twice on the same collection: OK with nothing changed, then Cancel after a
    // change. Both must end as rejected, and the stored flags stay "0".
    EXPECT_EQ(edit(1, [](QDialog& form) { button(form, "okButton")->click(); }), QDialog::Rejected);
    chooseFlag('4');
    EXPECT_EQ(edit(1,
                   [](QDialog& form) {
                       button(form, "cqfButton")->click();
                       button(form, "cancelButton")->click();
                   }),
              QDialog::Rejected);
    EXPECT_EQ(storedFlags(1), storedAs('0'));
    EXPECT_TRUE(records("EDITFLAGS").isEmpty());
}

TEST_F(EditData, AFailedStationWriteIsReportedAndRecordsNothing)
{
    // The editor still takes the flag change in a collection opened for reading only; it is the
    // write on OK that fails. This gives a write error without tampering with the file.
    open(QELCF6, QEL::ReadOnly);
    chooseFlag('4');
    EXPECT_EQ(edit(1,
                   [](QDialog& form) {
                       button(form, "cqfButton")->click();
                       button(form, "okButton")->click();
                   }),
              QDialog::Rejected);
    // The expected text is put together from the same status function and the file path, so the
    // test follows changes in the wording of the message. The number at the end is the kind of
    // box.
    EXPECT_TRUE(
        window->boxes.contains(QStringLiteral("Edit Data: %1 (%2)")
                                   .arg(RMainWindowServices::errorMsgFromStatus(QEL::CollWriteErr, coll->filePath()))
                                   .arg(int(RMainWindowServices::Warning))))
        << window->boxes.join('\n').toStdString();
    EXPECT_TRUE(records("EDITFLAGS").isEmpty());
    EXPECT_EQ(storedFlags(1), storedAs('0'));
}

TEST_F(EditData, OneSelectedRowBecomesTheViewsCurrentSample)
{
    open();
    edit(1, [&](QDialog& form) {
        QTableView* t = table(form);
        // visualRect gives viewport coordinates, so the click has to go to the viewport and not to
        // the table, whose headers would shift it.
        const QRect cell = t->visualRect(t->model()->index(7, 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(selectionLabel(form), "1 of 45 samples selected");
        // The view stood at sample 2 when the dialog opened, so a 7 can only come from the click.
        // It is checked while the dialog is still open.
        EXPECT_EQ(view->currentSample, 7);
        EXPECT_TRUE(window->canvasHighlight());
        saveShot(form, "DlgEditData.png");
        button(form, "cancelButton")->click();
    });
}

TEST_F(EditData, ALongStationShowsItsOwnPrimaryValues)
{
    // The station's arrays of converted values move while further ones are read; the table must
    // not follow them.
    const QString path = work.filePath("long.qel");
    // FLOAT variables make the station convert when doubles are asked for. The depths are
    // multiples of 0.5 up to 50000, which a float holds exactly, so the texts can be compared
    // without a tolerance.
    ASSERT_EQ(
        fixture::createFromSpecs(path, {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}}, QELCF6),
        QEL::NoErr);
    const int n = 100000;
    {
        // This local name hides the fixture's file counter; the test does not use open() and its
        // numbered files. The same holds in the next test.
        RCollection made(path);
        ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&made, n);
        std::vector<double> depths(n), temps(n, 4.5);
        for (int s = 0; s < n; ++s)
            depths[std::size_t(s)] = 0.5 * (s + 1);
        ASSERT_EQ(fixture::appendStation(made, st, "C1", {depths, temps}, n), QEL::NoErr);
    }
    ASSERT_TRUE(window->collectionManager()->openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    coll = window->collection();
    view = window->currentView();
    view->currentChanged(0, 0, true);
    edit(
        1,
        [&](QDialog& form) {
            QAbstractItemModel* m = table(form)->model();
            ASSERT_EQ(m->rowCount(), n);
            // First, second, middle and last row. Row 50000 has the depth 25000.5, which just fits
            // the six digits of the format.
            for (int row : {0, 1, n / 2, n - 1})
                EXPECT_EQ(m->index(row, 0).data().toString(), QString::number(0.5 * (row + 1), 'g', 6)) << row;
            button(form, "cancelButton")->click();
        },
        false, n);
}

TEST_F(EditData, CellsAndBulkRecordsReadAsTheStringFunctionsWriteThem)
{
    // Numbers the fast formatting must write as QString::number does: halves at the sixth digit,
    // values beyond its plain range, negative zero, missing values; primary values as well.
    const double awkward[]
        = {0.5,  1,          1.25, 10.000005, 0.0001, 0.00012345678, 9.5e-5,  123456.5,       999999.5,
           1e6,  1234567,    -0.5, -123.456,  0.125,  1e-10,         4.35,    1.0000005,      0.1 + 0.2,
           1e15, 3.14159265, -0.0, 2.5e-3,    0.0015, -99999.95,     1.5e300, QEL::missDOUBLE};
    // The 26 numbers are used twice, which gives 52 samples and so records of 20, 20 and 12 pairs.
    const int count = int(std::size(awkward));
    const int n = 2 * count;
    std::vector<double> depths(n), temps(n), errors(n);
    for (int s = 0; s < n; ++s) {
        // The first half has the awkward numbers themselves as depths. In the second half they are
        // small additions to a growing depth: sample 26 is 260 + 0.0005.
        depths[std::size_t(s)] = s < count ? awkward[s] : 10.0 * s + awkward[s - count] * 1e-3;
        // The shifts by 7 and 3 put different numbers side by side. Sample 0 has 123456.5 as value
        // and 10.000005 as error, so a mix-up of columns would show.
        temps[std::size_t(s)] = awkward[(s + 7) % count];
        errors[std::size_t(s)] = awkward[(s + 3) % count];
    }
    const QString path = work.filePath("awkward.qel");
    ASSERT_EQ(
        fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temperature", "degC", V::DOUBLE, 3}}, QELCF6),
        QEL::NoErr);
    {
        RCollection made(path);
        ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&made, n);
        ASSERT_EQ(fixture::appendStation(made, st, "C1", {depths, temps}, n), QEL::NoErr);
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        ASSERT_EQ(st.setRawErrorValues(made.dataVar(1), n, errors.data()), QEL::NoErr);
        ASSERT_EQ(st.writeData(0, false, false), QEL::NoErr);
    }
    ASSERT_TRUE(window->collectionManager()->openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
    coll = window->collection();
    view = window->currentView();
    view->currentChanged(0, 0, true);
    // What the station holds, as the editor gets it.
    RStation stored(coll, n);
    // The expected texts are built from what is read back, not from the arrays above, so changes
    // made by storing do not count as formatting errors.
    ASSERT_EQ(stored.readData(0), QEL::NoErr);
    const QELVariable* temperature = coll->dataVar(1);
    // Copies: the station's arrays move while further ones are asked for.
    const auto copied = [n](const auto* values) {
        // A null array is reported and replaced by n zero elements, so that the comparisons below
        // can run on without reading through it.
        EXPECT_NE(values, nullptr);
        return values ? std::vector<std::decay_t<decltype(*values)>>(values, values + n)
                      : std::vector<std::decay_t<decltype(*values)>>(std::size_t(n));
    };
    const std::vector<double> p = copied(stored.data(coll->dataVar(0), false));
    const std::vector<double> v = copied(stored.data(temperature, false));
    const std::vector<double> e = copied(stored.errorData(temperature));
    const std::vector<char> f = copied(stored.qfData(temperature));
    // Table cells show a missing value as empty text. The record texts below do not go through
    // this function and write the number instead.
    const auto g = [](double x) { return x == QEL::missDOUBLE ? QString() : QString::number(x, 'g', 6); };

    // The records as the string functions made them, 20 pairs a record.
    const auto bulk = [&](const std::function<QString(int)>& pair, const QString& tail) {
        QStringList texts;
        QStringList pairs;
        // A record is closed after 20 pairs or at the last sample, so the last one may be shorter
        // but never empty.
        for (int s = 0; s < n; ++s) {
            pairs << pair(s);
            if (pairs.size() == 20 || s == n - 1) {
                texts << "Temperature [degC] @ Depth [m] = {" + pairs.join(' ') + tail;
                pairs.clear();
            }
        }
        return texts;
    };
    const QStringList flagTexts
        = bulk([&](int s) { return QStringLiteral("%1:%2").arg(QString::number(p[s], 'g'), QChar::fromLatin1(f[s])); },
               "} -> 4");
    const QStringList deleteTexts
        = bulk([&](int s) { return QString::number(p[s], 'g') + ':' + QString::number(v[s], 'g'); }, "}");
    const QStringList errorTexts = bulk(
        [&](int s) { return QStringLiteral("%1:%2").arg(QString::number(p[s], 'g'), QString::number(e[s], 'g')); },
        "}");

    // The flag and both confirmations are queued before edit(): one Yes for the error values and
    // one for the values.
    chooseFlag('4');
    window->yesNoAnswers << RMainWindowServices::Yes << RMainWindowServices::Yes;
    EXPECT_EQ(
        edit(
            1,
            [&](QDialog& form) {
                QAbstractItemModel* m = table(form)->model();
                ASSERT_EQ(m->rowCount(), n);
                for (int s = 0; s < n; ++s) {
                    // The missing value is passed on unrounded, because g() recognises it only by
                    // exact equality.
                    EXPECT_EQ(m->index(s, 0).data().toString(), g(p[s] == QEL::missDOUBLE ? p[s] : myround(p[s], 1)))
                        << s;
                    EXPECT_EQ(m->index(s, 1).data().toString(), g(v[s])) << s;
                    EXPECT_EQ(m->index(s, 2).data().toString(), g(e[s])) << s;
                    EXPECT_EQ(m->index(s, 3).data().toString(), QString(QChar::fromLatin1(f[s]))) << s;
                }
                button(form, "selectAllButton")->click();
                // The flags are changed first, so the flag records must name the flags as read.
                // The value deletion at the end then overwrites the new '4' with the variable's
                // flag for missing values.
                button(form, "cqfButton")->click();
                // Error values can be deleted only while some value is there.
                button(form, "delErrButton")->click();
                button(form, "deleteButton")->click();
                for (int s = 0; s < n; ++s) {
                    EXPECT_EQ(m->index(s, 1).data().toString(), QString()) << s;
                    EXPECT_EQ(m->index(s, 2).data().toString(), QString()) << s;
                    EXPECT_EQ(m->index(s, 3).data().toString(), QString(QChar::fromLatin1(temperature->missQfVal())))
                        << s;
                }
                button(form, "okButton")->click();
            },
            false, n),
        QDialog::Accepted);
    const struct
    {
        const char* tag;
        const QStringList& expected;
    } written[] = {{"EDITFLAGS", flagTexts}, {"DELETEDATA", deleteTexts}, {"DELETEERRORDATA", errorTexts}};
    for (const auto& w : written) {
        const QStringList texts = records(w.tag);
        // An ASSERT, because the loop below indexes both lists by the same number.
        ASSERT_EQ(texts.size(), w.expected.size()) << w.tag;
        for (int i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], w.expected[i]) << w.tag << " " << i;
    }
}

TEST_F(EditData, CollectionsWithoutHistoriesLogTheEdit)
{
    open(QELCF5);
    window->textAnswers << "6.5";
    EXPECT_EQ(edit(1,
                   [](QDialog& form) {
                       button(form, "cvalButton")->click();
                       button(form, "okButton")->click();
                   }),
              QDialog::Accepted);
    RStation st(coll, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_DOUBLE_EQ(st.value(coll->dataVar(1), 2), 6.5);
    // In this format the edit is looked for in the collection's log file, not in the histories
    // that records() reads.
    const QStringList log = fixture::fileLines(coll->logFilePath());
    ASSERT_FALSE(log.filter("EDITDATA").isEmpty()) << log.join('\n').toStdString();
    // endsWith leaves whatever precedes the text in the log line out of the comparison. The text
    // itself is the one a history record would have.
    EXPECT_TRUE(log.filter("EDITDATA").last().endsWith("Temperature [degC] @ Depth [m] = {30.0:4.52} -> 6.5"))
        << log.filter("EDITDATA").last().toStdString();
}
