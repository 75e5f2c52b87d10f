/*
 * Drives the dialog that maps a label to a collection variable, and briefly the collection
 * properties dialog, without a user. Scripted windows answer exec by choosing rows and clicking
 * the form's own buttons, while other tests call the form directly. The dialog reports through two
 * channels that are checked separately: the result of exec and the int whose address it was given.
 * That int supplies the initial choice and must keep its value until the dialog ends.
 */
#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "dialogs/variables/DlgCollProperties.h"
#include "dialogs/variables/DlgIdentifyVar.h"
#include "ui/RSearchBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using V = QELVariable;

// A derived variable that only needs a label here.
class LabelOnly : public RDrvdVariable
{
public:
    LabelOnly(QEL::Status& status, QString& message, const QString& name, const QString& units)
        : RDrvdVariable(status, message, nullptr, name, units, DRVDVART::EXPRESSION, 3, {1}, {}, {}, {}, nullptr)
    {
    }
    // The dialog shows labels and ids, so these tests need no computed values.
    int calcValues(RStation*, bool) override { return 0; }
};

// Six stored data variables (one in capitals, two sharing "Temperature") and two derived ones,
// 32000 and 32001.
struct IdentifyCollection
{
    IdentifyCollection() : collection(dir.filePath(QStringLiteral("identify.qel")))
    {
        // The position in this list is the variable's id, 0 to 5, on which the expected ids and
        // rows of the tests rest. The form shows the id plus one, so Depth, id 0, is listed as
        // number 1.
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(),
                                                  {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                   {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                   {"Salinity", "", V::BASIC, 3, V::FLOAT},
                                                   {"OXYGEN", "umol/kg", V::BASIC, 1, V::FLOAT},
                                                   {"Pot. Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                   {"Nitrate", "umol/kg", V::BASIC, 2, V::FLOAT}});
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
        QEL::Status status = QEL::NoErr;
        QString message;
        // The derived ids follow the order of appending: this one becomes 32000, the next 32001.
        set.appendVar(new LabelOnly(status, message, "Temp. Anomaly", "degC"), QEL::missINT32);
        set.appendVar(new LabelOnly(status, message, "Density", "kg/m3"), QEL::missINT32);
        collection.setDerivedVarSet(&set);
    }
    // Members are destroyed in reverse order, so set goes before collection. Detaching it here
    // keeps the collection from holding a pointer to a destroyed set while it is torn down itself.
    ~IdentifyCollection() { collection.setDerivedVarSet(nullptr); }

    // Must stay ahead of collection, whose initializer takes its file path from this directory.
    QTemporaryDir dir;
    RCollection collection;
    RDrvdVarSet set;
};

QListWidget* listOf(QDialog& form)
{
    return form.findChild<QListWidget*>("listWidget");
}

QPushButton* button(QDialog& form, const char* name)
{
    return form.findChild<QPushButton*>(name);
}

void typeSearch(QDialog& form, const QString& text)
{
    // setText emits textChanged but not textEdited, and nothing at all when the text stays the
    // same, so a test that types must change the text to start a search.
    form.findChild<RSearchBox*>("searchBox")->findChild<QLineEdit*>("lineEdit")->setText(text);
}

// Ends the dialog with the answer of the least form: the chosen id by OK, -2 by "Not Available",
// anything else by Cancel; a negative id accepted is an accept by program without a row.
class IdentifyingWindow : public ScriptedWindow
{
public:
    // The name is recorded before the cast, so that a dialog of another kind would show up in
    // asked as well. Both paths return false, and the results the test expects come from how the
    // form was ended here.
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        auto* identify = dynamic_cast<DlgIdentifyVar*>(&dialog);
        if (!identify)
            return false;
        // Turns the id into its row: 32001 is the last entry of rowIds, row 7. The ids -1 and -2
        // are not in rowIds, so indexOf gives -1 and the list is left without a current row.
        listOf(*identify)->setCurrentRow(identify->rowIds().indexOf(answer));
        // Without a row the OK button is disabled, and click() on a disabled button does nothing.
        // Calling accept directly is the way to reach that case.
        if (accept && answer < 0)
            identify->accept();
        else if (accept)
            button(*identify, "okButton")->click();
        else
            button(*identify, answer == -2 ? "notAvailableButton" : "cancelButton")->click();
        return false;
    }
    int answer = 0;
    bool accept = false;
};

} // namespace

TEST(VariableDialogs, IdentificationLeavesTheResultCode)
{
    IdentifyCollection data;
    struct
    {
        const char* what;
        bool batch;
        int answer;
        bool accept;
        // The value of the int before the dialog runs; id below is the one expected afterwards.
        // Cancelling, for example, turns 2 into -1 and does not restore the 2.
        int entry;
        int accepted;
        int id;
    } cases[] = {
        {"a variable chosen", false, 4, true, -1, 1, 4},
        {"a derived variable chosen", false, 32001, true, 2, 1, 32001},
        {"cancelled", false, 5, false, 2, 0, -1},
        {"not available", false, -2, false, 2, 0, -2},
        {"accepted without a variable", false, -1, true, 3, 0, -1},
        {"batch runs ask nothing", true, 4, true, 3, 0, -1},
    };
    for (const auto& k : cases) {
        IdentifyingWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        window.batch = k.batch;
        window.answer = k.answer;
        window.accept = k.accept;
        int id = k.entry;
        // No variable is called Chlorophyll, so the label cannot choose a row and the incoming id
        // alone decides the initial one.
        DlgIdentifyVar dialog(&window, &data.collection, "Identify Variable", "Chlorophyll", &id);
        EXPECT_EQ(dialog.exec(), k.accepted) << k.what;
        EXPECT_EQ(id, k.id) << k.what;
        // In batch mode the window must not be asked at all. The scripted answer 4 is then unused,
        // and the id becomes -1 as if cancelled.
        EXPECT_EQ(window.asked, k.batch ? QStringList() : QStringList {"DlgIdentifyVar"}) << k.what;
    }
    // Without a collection there is nothing to choose.
    int id = 5;
    // The id 5 is valid in the test collection, but without a collection there is no row to hold
    // it, so OK stays disabled.
    DlgIdentifyVar empty(nullptr, nullptr, "t", "l", &id);
    EXPECT_EQ(empty.rowIds(), QList<int>());
    EXPECT_FALSE(button(empty, "okButton")->isEnabled());
}

TEST(VariableDialogs, IdentificationFormAndInitialRow)
{
    IdentifyCollection data;
    int id = -1;
    // The label carries markup for a Greek letter: the part ~$m~# appears on the form as the
    // single character U+03BC.
    DlgIdentifyVar dialog(nullptr, &data.collection, "Identify Variable", "Oxygen [~$m~#mol/kg]", &id);
    EXPECT_EQ(dialog.windowTitle(), "Identify Variable");
    EXPECT_EQ(dialog.findChild<QLabel*>("txtLabel")->text(), QString::fromUtf8("Identify: Oxygen [\u03bcmol/kg]"));
    EXPECT_EQ(dialog.size(), QSize(480, 520));
    QStringList rows;
    for (int row = 0; row < listOf(dialog)->count(); ++row)
        rows << listOf(dialog)->item(row)->text();
    // Each row starts with four characters, either the id plus one padded with blanks or "drvd",
    // then a colon. Salinity has empty units and therefore no brackets.
    EXPECT_EQ(rows, QStringList({"   1: Depth [m]", "   2: Temperature [degC]", "   3: Salinity",
                                 "   4: OXYGEN [umol/kg]", "   5: Pot. Temperature [degC]", "   6: Nitrate [umol/kg]",
                                 "drvd: Temp. Anomaly [degC]", "drvd: Density [kg/m3]"}));
    // Runs parallel to the rows above: the entry at a row's index is the id that choosing the row
    // yields.
    EXPECT_EQ(dialog.rowIds(), QList<int>({0, 1, 2, 3, 4, 5, 32000, 32001}));
    EXPECT_EQ(listOf(dialog)->font().family(), "MS Shell Dlg 2");
    EXPECT_EQ(listOf(dialog)->focusPolicy(), Qt::ClickFocus);

    // The incoming id is tried first and the label is the fallback. 17 belongs to no variable, so
    // "oxygen" decides and finds row 3. "TEMPERATURE" must give row 1, not row 4, whose label
    // merely contains the word.
    const struct
    {
        const char* what;
        int entry;
        const char* label;
        int row;
    } cases[] = {
        {"the incoming id beats a label match", 4, "Temperature", 4},
        {"a derived id", 32001, "Temperature", 7},
        {"a label in capitals finds the first row in any case", -1, "TEMPERATURE", 1},
        {"a label found in capitals", 17, "oxygen", 3},
        {"no match", -1, "Chlorophyll", -1},
    };
    for (const auto& c : cases) {
        int entry = c.entry;
        DlgIdentifyVar d(nullptr, &data.collection, "t", c.label, &entry);
        EXPECT_EQ(d.initialRow(), c.row) << c.what;
        EXPECT_EQ(d.currentRow(), c.row) << c.what;
        EXPECT_EQ(listOf(d)->currentRow(), c.row) << c.what;
        // OK depends on there being a current row, whichever way it was found.
        EXPECT_EQ(button(d, "okButton")->isEnabled(), c.row >= 0) << c.what;
        EXPECT_EQ(entry, c.entry) << c.what << ": written only when closed";
    }
}

TEST(VariableDialogs, IdentificationSearch)
{
    IdentifyCollection data;
    int id = 2;
    // The id 2 wins over the label "Depth", which would give row 0. Row 2 is thereby the initial
    // row to which the emptied search returns below.
    DlgIdentifyVar dialog(nullptr, &data.collection, "t", "Depth", &id);
    auto* search = dialog.findChild<RSearchBox*>("searchBox");
    ASSERT_EQ(dialog.currentRow(), 2);

    typeSearch(dialog, "1");
    EXPECT_EQ(dialog.currentRow(), 0) << "the number prefix matches";
    dialog.findNextMatch();
    EXPECT_EQ(dialog.currentRow(), 0) << "one match: no other";

    // Three rows contain the text in some case: 1, 4 and 6. Typing goes to the first of them.
    typeSearch(dialog, "TEMP");
    EXPECT_EQ(dialog.currentRow(), 1);
    QList<int> seen;
    // Three steps from row 1 visit 4 and 6 and come back to 1, which proves the wrap. Stepping
    // back from there must wrap the other way, to 6.
    for (int i = 0; i < 3; ++i) {
        search->nextMatch();
        seen << dialog.currentRow();
    }
    EXPECT_EQ(seen, QList<int>({4, 6, 1})) << "next wraps around to the first";
    search->previousMatch();
    EXPECT_EQ(dialog.currentRow(), 6) << "previous from the first goes to the third";

    // Without a match the row stays at 6 and remains a valid choice, so OK is still enabled and
    // stepping on does not move.
    typeSearch(dialog, "xyz");
    EXPECT_EQ(dialog.currentRow(), 6) << "no match keeps the row";
    EXPECT_TRUE(button(dialog, "okButton")->isEnabled());
    search->nextMatch();
    EXPECT_EQ(dialog.currentRow(), 6);

    typeSearch(dialog, "");
    EXPECT_EQ(dialog.currentRow(), 2) << "an empty search returns to the initial row";

    // A click first clears the search, then its row becomes current.
    typeSearch(dialog, "nitr");
    EXPECT_EQ(dialog.currentRow(), 5);
    QListWidget* list = listOf(dialog);
    // Showing the form lays out the list, so that the click position computed from the item's
    // rectangle is the one on screen.
    dialog.show();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(3)).center());
    EXPECT_EQ(search->searchText(), "");
    EXPECT_EQ(dialog.currentRow(), 3);
    EXPECT_EQ(list->currentRow(), 3);
    // Searching and clicking moved the dialog's row but left the caller's int alone, as the dialog
    // has not ended.
    EXPECT_EQ(id, 2);
}

TEST(VariableDialogs, IdentificationEndings)
{
    IdentifyCollection data;
    using Steps = std::function<void(DlgIdentifyVar&)>;
    // Clicks the middle of a row with a real mouse event. For a double click the list's signal is
    // then emitted by hand with the index at the same point, so the row is already current when
    // the dialog receives it.
    const auto clickRow = [](DlgIdentifyVar& d, int row, bool twice) {
        QListWidget* list = listOf(d);
        d.show();
        const QPoint at = list->visualItemRect(list->item(row)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            emit list->doubleClicked(list->indexAt(at));
    };
    // Not Available and Cancel both give the result 0; a caller can tell them apart by the id
    // alone, -2 against -1. Accepting without a row also counts as a rejection and leaves -1.
    const struct
    {
        const char* what;
        int entry;
        Steps steps;
        int result;
        int id;
    } cases[] = {
        {"OK on the initial row", 3, [](DlgIdentifyVar& d) { button(d, "okButton")->click(); }, 1, 3},
        {"double click", 3, [&](DlgIdentifyVar& d) { clickRow(d, 6, true); }, 1, 32000},
        {"Not Available", 3, [](DlgIdentifyVar& d) { button(d, "notAvailableButton")->click(); }, 0, -2},
        {"Cancel", 3, [](DlgIdentifyVar& d) { button(d, "cancelButton")->click(); }, 0, -1},
        {"the close button", 3,
         [](DlgIdentifyVar& d) {
             // QDialog turns a close event into a rejection only while it is visible, so the form
             // has to be shown first.
             d.show();
             d.close();
         },
         0, -1},
        {"OK without a row", -1, [](DlgIdentifyVar& d) { d.accept(); }, 0, -1},
        {"the Down key, then OK", 3,
         [](DlgIdentifyVar& d) {
             QListWidget* list = listOf(d);
             d.show();
             list->setFocus();
             // The key goes to the list, and the dialog's own row must follow from 3 to 4, since
             // OK is expected to write the id 4.
             QTest::keyClick(list, Qt::Key_Down);
             EXPECT_EQ(d.currentRow(), 4);
             EXPECT_EQ(list->currentRow(), 4);
             button(d, "okButton")->click();
         },
         1, 4},
        {"the Up key, then OK", 3,
         [](DlgIdentifyVar& d) {
             QListWidget* list = listOf(d);
             d.show();
             list->setFocus();
             // The same in the other direction, from row 3 to row 2.
             QTest::keyClick(list, Qt::Key_Up);
             EXPECT_EQ(d.currentRow(), 2);
             button(d, "okButton")->click();
         },
         1, 2},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        // The script runs inside exec below, so the captured case and window are still alive. The
        // cast relies on the script being registered under this dialog's name.
        window.dialogScripts["DlgIdentifyVar"] << [&](QDialog& form) {
            c.steps(static_cast<DlgIdentifyVar&>(form));
            EXPECT_FALSE(form.isVisible()) << c.what << ": ended by its own buttons";
            return true;
        };
        // A fresh int and dialog per case, since each ending overwrites the id.
        int id = c.entry;
        DlgIdentifyVar dialog(&window, &data.collection, "Identify Variable", "Chlorophyll", &id);
        EXPECT_EQ(dialog.exec(), c.result) << c.what;
        EXPECT_EQ(id, c.id) << c.what;
    }
}

TEST(VariableDialogs, CollectionPropertiesAnsweredByTheWindow)
{
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    // Empty variable lists are enough, as the test looks at the result of exec and not at the
    // form's contents.
    QELCollectionInfo info(QELVarPtrList(), QELVarPtrList(), 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                           QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    // The dialog gets no parent, so the installed main window is what answers it. A dialog not
    // listed in acceptedDialogs ends with 0.
    EXPECT_EQ(DlgCollProperties(nullptr, info, true).exec(), 0);
    window.acceptedDialogs << "DlgCollProperties";
    EXPECT_EQ(DlgCollProperties(nullptr, info, true).exec(), 1);
    // The name is still listed as accepted, yet the result falls back to 0: batch mode outranks
    // the list.
    window.batch = true;
    EXPECT_EQ(DlgCollProperties(nullptr, info, true).exec(), 0);
}
