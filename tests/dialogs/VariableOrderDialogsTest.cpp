/*
 * Tests the display order of variables, first as a text file of ids and then in the dialog that
 * edits it. The dialog works directly on the caller's list, so moves, sorts and loads show there
 * before OK, and Cancel has to put the old order back. A loaded file is parsed into ids, which are
 * then merged into the order the dialog already has. A change count kept along the way decides
 * whether OK is an acceptance.
 */
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "collection/QELCruiseInfo.h"
#include "collection/PCruiseInfo.h"
#include "collection/PCollectionInventory.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "dialogs/variables/DlgOrderedVarList.h"
#include "dialogs/variables/VarOrderFile.h"
#include "util/Formatting.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using V = QELVariable;

// A derived variable with a name, no units and no values, which gives the order entries beyond the
// stored variables.
class LabelOnly : public RDrvdVariable
{
public:
    LabelOnly(QEL::Status& status, QString& message, const QString& name)
        : RDrvdVariable(status, message, nullptr, name, QString(), DRVDVART::EXPRESSION, 3, {1}, {}, {}, {}, nullptr)
    {
    }
    int calcValues(RStation*, bool) override { return 0; }
};

// Five stored variables and two derived ones (32000, 32001) on a storage of the format; with
// counts, an inventory that knows the values of each stored variable (-1: unknown to it).
struct OrderCollection
{
    explicit OrderCollection(CollectionFormat format = QELCF6, const std::vector<int>& counts = {},
                             QEL::AccessMode mode = QEL::ReadWrite)
        : collection(dir.filePath(QStringLiteral("order.qel")))
    {
        // The position in this list is the id, 0 to 4, and also the index into counts.
        storage = new testcoll::FakeStorage(testcoll::stationMetaVars(),
                                            {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                             {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                             {"Salinity", "", V::BASIC, 3, V::FLOAT},
                                             {"Oxygen", "umol/kg", V::BASIC, 1, V::FLOAT},
                                             {"Nitrate", "umol/kg", V::BASIC, 2, V::FLOAT}},
                                            format);
        storage->markOpen();
        storage->mode = mode;
        collection.setCollection(storage);
        collection.allocMembers();
        // With no counts the storage gets no inventory, which is a case of its own for the
        // availability sort and differs from an inventory full of zeros.
        if (!counts.empty()) {
            auto* inventory = new RCollectionInventory(&collection);
            PCollectionInventory* p = inventory->implementation();
            p->summaryCruiseInfo = std::make_unique<QELCruiseInfo>(inventory);
            // The counts are matched to the stored variables by position, so they must be pushed
            // in id order, the -1 of an unknown variable included.
            for (int count : counts)
                p->summaryCruiseInfo->implementation()->dataCounts.push_back(count);
            storage->setCollectionInventory(inventory);
        }
        QEL::Status status = QEL::NoErr;
        QString message;
        // Appending in this order gives Anomaly the id 32000 and Density 32001; the constants d0
        // and d1 rely on it.
        set.appendVar(new LabelOnly(status, message, "Anomaly"), QEL::missINT32);
        set.appendVar(new LabelOnly(status, message, "Density"), QEL::missINT32);
        collection.setDerivedVarSet(&set);
    }
    // The set is destroyed before the collection, as members go in reverse order, so the
    // collection has to let go of it first.
    ~OrderCollection() { collection.setDerivedVarSet(nullptr); }

    // Declared first because the collection's initializer builds its path from it.
    QTemporaryDir dir;
    RCollection collection;
    testcoll::FakeStorage* storage = nullptr;
    RDrvdVarSet set;
};

constexpr int d0 = 32000;
constexpr int d1 = 32001;

// Answers the file dialogs with the paths queued, recording captions; none left cancels.
class OrderWindow : public ScriptedWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool, const QString&) override
    {
        // The suggested path comes in through the same reference that carries the answer out, so
        // it is recorded before it is overwritten. The tests compare the five parts joined by
        // bars.
        asked << QStringLiteral("%1|%2|%3|%4|%5").arg(caption).arg(mode).arg(filters, startDir, path);
        if (paths.isEmpty())
            return false;
        // Each queued path answers one question. A second click without a new path therefore acts
        // as a cancel.
        path = paths.takeFirst();
        return true;
    }
    QStringList paths;
};

QPushButton* button(QDialog& form, const char* name)
{
    return form.findChild<QPushButton*>(name);
}

QStringList rows(QDialog& form)
{
    QStringList texts;
    const QListWidget* list = form.findChild<QListWidget*>("listWidget");
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

TEST(VarOrderFile, ReadsLeadingIdsUntilALineWithoutNumber)
{
    // Parsing keeps repeats and unknown ids; dropping them is left to the merge. The first line
    // that is neither blank nor led by a number ends the reading for good: in the second case x
    // hides the 0 after it. A number too large for an int ends it in the same way, so 2147483648
    // hides the 1.
    const struct
    {
        const char* what;
        // Held as QByteArray so that the long inputs can be put together from repeated characters.
        QByteArray bytes;
        QList<int> ids;
    } cases[] = {
        {"one per line", "3\n0\n1\n2\n", {3, 0, 1, 2}},
        {"blank lines skipped, the first text ends", "2\n9\n2\n\n  \t\nx\n0\n", {2, 9, 2}},
        {"signs, blanks and trailing text", "  -5\n+7 apples\r\n12abc\n", {-5, 7, 12}},
        {"no line end at the end", "4\n5", {4, 5}},
        {"a text first", "x\n1\n", {}},
        {"empty", "", {}},
        {"a sign alone ends", "1\n-\n2\n", {1}},
        {"the int range ends", "2147483647\n-2147483648\n2147483648\n1\n", {2147483647, -2147483647 - 1}},
        {"300 digits end the reading", "1\n" + QByteArray(300, '7') + "\n2\n", {1}},
        // Only the first 255 characters of a line count: the id lies beyond them.
        {"a long blank run", QByteArray(260, ' ') + "6\n", {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(parseVarOrder(k.bytes), k.ids) << k.what;
}

TEST(VarOrderFile, WritesOneIdPerLineAndMergesIntoAnOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.varorder");
    ASSERT_TRUE(writeVarOrderFile(path, {3, 0, 1, 2}));
    EXPECT_EQ(fileBytes(path), QByteArray("3\n0\n1\n2\n"));
    // The list read back has to equal the one written, including its order.
    QList<int> back;
    ASSERT_TRUE(readVarOrderFile(path, &back));
    EXPECT_EQ(back, (QList<int> {3, 0, 1, 2}));
    // Replacing writes the new order whole.
    ASSERT_TRUE(writeVarOrderFile(path, {-1, 32000}));
    EXPECT_EQ(fileBytes(path), QByteArray("-1\n32000\n"));
    // An empty order is a successful write that leaves an empty file, with nothing of the longer
    // content before it.
    ASSERT_TRUE(writeVarOrderFile(path, {}));
    EXPECT_EQ(fileBytes(path), QByteArray());
    // A missing file and a missing folder are reported by the return value; the folder is not
    // created on the way.
    EXPECT_FALSE(readVarOrderFile(dir.filePath("missing.varorder"), &back));
    EXPECT_FALSE(writeVarOrderFile(dir.filePath("no/such/folder/x.varorder"), {1}));

    // The result holds the ids of order, each once: first those that are listed, in the listed
    // sequence, then the rest as they stood. From {5, 32000, 1} with {1, 7, 32000} listed, 1 comes
    // first, 7 is skipped as it is not in the order, 32000 follows and 5 is left for the end.
    const struct
    {
        QList<int> order, listed, merged;
    } cases[] = {
        {{0, 1, 2, 3}, {2, 9, 2}, {2, 0, 1, 3}},
        {{0, 1, 2, 3}, {}, {0, 1, 2, 3}},
        {{0, 1, 2, 3}, {3, 2, 1, 0}, {3, 2, 1, 0}},
        {{5, 32000, 1}, {1, 7, 32000}, {1, 32000, 5}},
        {{}, {1, 2}, {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(mergedVarOrder(k.order, k.listed), k.merged);
}

TEST(DlgOrderedVarList, MovesTheCurrentVariable)
{
    OrderCollection data;
    const QList<int> start = {0, 1, 2, 3, 4, d0, d1};
    // The row is where the variable stands before the click, current where it is expected after
    // it. The selection travels with the variable: moved to the top from row 3 it ends in row 0,
    // to the bottom in row 6.
    const struct
    {
        const char* what;
        int row;
        const char* button;
        QList<int> order;
        int current;
    } cases[] = {
        {"top", 3, "topButton", {3, 0, 1, 2, 4, d0, d1}, 0},
        {"up", 3, "upButton", {0, 1, 3, 2, 4, d0, d1}, 2},
        {"down", 3, "downButton", {0, 1, 2, 4, 3, d0, d1}, 4},
        {"bottom", 3, "bottomButton", {0, 1, 2, 4, d0, d1, 3}, 6},
        {"down from the one before the last", 5, "downButton", {0, 1, 2, 3, 4, d1, d0}, 6},
        {"up from the second", 1, "upButton", {1, 0, 2, 3, 4, d0, d1}, 0},
    };
    for (const auto& k : cases) {
        OrderWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        QList<int> order = start;
        // The id -1 asks for no preselection, so the row set next is the one that counts.
        DlgOrderedVarList dialog(&window, &data.collection, &order, -1);
        dialog.setCurrentRow(k.row);
        button(dialog, k.button)->click();
        // The caller's list is already changed by the click, without OK.
        EXPECT_EQ(order, k.order) << k.what;
        EXPECT_EQ(dialog.currentRow(), k.current) << k.what;
        EXPECT_EQ(dialog.changeCount(), 1) << k.what;
        // The displayed text must move together with the id: the row now current has to show the
        // label of the variable that the expected order has there.
        EXPECT_EQ(rows(dialog).value(k.current),
                  toQString(data.collection.dataVar(k.order.value(k.current))->fullLabel(false, true)))
            << k.what;
    }

    // The buttons follow the row: none without one, no way up from the first nor down from the last.
    OrderWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    QList<int> order = start;
    DlgOrderedVarList dialog(&window, &data.collection, &order, -1);
    // The columns of enabled below follow this sequence, as the loop uses one index for both.
    const char* moves[] = {"topButton", "upButton", "downButton", "bottomButton"};
    const struct
    {
        int row;
        bool enabled[4];
    } states[] = {{-1, {false, false, false, false}}, {0, {false, false, true, true}},
                  {3, {true, true, true, true}}, {6, {true, true, false, false}}};
    for (const auto& s : states) {
        dialog.setCurrentRow(s.row);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(button(dialog, moves[b])->isEnabled(), s.enabled[b]) << s.row << " " << moves[b];
    }
    EXPECT_EQ(rows(dialog).value(0), "   1: Depth [m]");
    // Salinity has empty units, so no brackets follow its name.
    EXPECT_EQ(rows(dialog).value(2), "   3: Salinity");
}

TEST(DlgOrderedVarList, PreselectsTheGivenVariableBelowTheFirstRow)
{
    OrderCollection data;
    // The variable 0 stands in row 0 and is not preselected; it gives -1 just like the id 99,
    // which is not in the order at all. From row 1 on the variable's row is taken, as for d1 in
    // row 6.
    const struct
    {
        int select;
        int row;
    } cases[] = {{2, 2}, {d1, 6}, {0, -1}, {-1, -1}, {99, -1}};
    for (const auto& k : cases) {
        QList<int> order = {0, 1, 2, 3, 4, d0, d1};
        DlgOrderedVarList dialog(nullptr, &data.collection, &order, k.select);
        EXPECT_EQ(dialog.currentRow(), k.row) << k.select;
    }
}

TEST(DlgOrderedVarList, OkWithoutAnOperationIsRejectedAndCancelRestores)
{
    OrderCollection data;
    // Differs from the default order, so that restoring it on Cancel cannot be confused with a
    // reset to the default.
    const QList<int> start = {4, 3, 2, 1, 0, d1, d0};
    const struct
    {
        const char* what;
        // Clicked one after the other in a single run of the dialog.
        std::vector<const char*> clicks;
        int result;
        QList<int> order;
    } cases[] = {
        {"OK alone", {"okButton"}, 0, start},
        {"default order", {"defaultOrderButton", "okButton"}, 1, {0, 1, 2, 3, 4, d0, d1}},
        {"moved, then cancelled", {"topButton", "defaultOrderButton", "cancelButton"}, 0, start},
    };
    for (const auto& k : cases) {
        OrderWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        window.dialogScripts["DlgOrderedVarList"] << [&](QDialog& form) {
            // The move buttons are disabled without a row, so one is chosen before the clicks. In
            // the cancelled case the variable 2 goes to the top, the default order replaces that,
            // and Cancel must undo both steps.
            static_cast<DlgOrderedVarList&>(form).setCurrentRow(2);
            for (const char* name : k.clicks)
                button(form, name)->click();
            return false;
        };
        QList<int> order = start;
        DlgOrderedVarList dialog(&window, &data.collection, &order, -1);
        // OK alone gives 0 because no operation was counted, although the dialog was not
        // cancelled.
        EXPECT_EQ(dialog.exec(), k.result) << k.what;
        EXPECT_EQ(order, k.order) << k.what;
    }

    // The default order counts even when nothing moves.
    QList<int> order = {0, 1, 2, 3, 4, d0, d1};
    DlgOrderedVarList dialog(nullptr, &data.collection, &order, -1);
    // The order is the default one already, yet the request is counted, so OK would be an
    // acceptance.
    dialog.processDefaultOrder();
    EXPECT_EQ(dialog.changeCount(), 1);
}

TEST(DlgOrderedVarList, SortsByDataAvailability)
{
    // With counts 10, 0, 50, -1, 10 the variable 2 leads with 50, then 0 and 4 tie at 10 and stay
    // in id order. The derived ones come after the stored variables that have values and before 1,
    // which has none, and 3, which is unknown. Without an inventory no stored variable has known
    // values, so the derived ones lead.
    const struct
    {
        const char* what;
        std::vector<int> counts;
        QList<int> order;
    } cases[] = {
        // Equal counts keep the collection's order; the variable the inventory does not know
        // stays, behind those without values.
        {"counts 10, 0, 50, unknown, 10", {10, 0, 50, -1, 10}, {2, 0, 4, d0, d1, 1, 3}},
        {"all with values", {5, 7, 3, 9, 1}, {3, 1, 0, 2, 4, d0, d1}},
        {"without an inventory", {}, {d0, d1, 0, 1, 2, 3, 4}},
    };
    for (const auto& k : cases) {
        OrderCollection data(QELCF6, k.counts);
        // Starts scrambled, with d1 ahead of d0, so that ties resolved by the previous order
        // instead of the collection's would show up.
        QList<int> order = {d1, 4, 3, 2, 1, 0, d0};
        DlgOrderedVarList dialog(nullptr, &data.collection, &order, -1);
        dialog.processAvailSort();
        EXPECT_EQ(order, k.order) << k.what;
        // The sort puts the selection on the first row, unlike a move, where it stays with the
        // variable.
        EXPECT_EQ(dialog.currentRow(), 0) << k.what;
        EXPECT_EQ(dialog.changeCount(), 1) << k.what;
    }
}

TEST(DlgOrderedVarList, SavesAndLoadsVariableOrderFiles)
{
    OrderCollection data;
    const QString path = data.dir.filePath("mine.varorder");
    {
        OrderWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        QList<int> order = {3, 0, 1, 2};
        DlgOrderedVarList dialog(&window, &data.collection, &order, -1);
        // Given without an extension; the file is nevertheless expected under the name ending in
        // .varorder.
        window.paths << data.dir.filePath("mine");
        button(dialog, "saveButton")->click();
        EXPECT_EQ(fileBytes(path), QByteArray("3\n0\n1\n2\n"));
        // The recorded parts are caption, mode, filters, start folder and suggested name. Saving
        // asks with mode 3 and suggests a name, loading asks with mode 0 and suggests none.
        EXPECT_EQ(window.asked.value(0), "Save Variable Order ...|3|varorder Files (*.varorder)|"
                                             + data.collection.miscDir() + "|default.varorder");
        // Saving is no change of the order.
        EXPECT_EQ(dialog.changeCount(), 0);
        // Cancelled: the file stays.
        button(dialog, "saveButton")->click();
        EXPECT_EQ(fileBytes(path), QByteArray("3\n0\n1\n2\n"));

        // Loading it back on another order gives the saved one.
        QList<int> other = {d1, 2, 1, 0, d0, 3};
        DlgOrderedVarList loader(&window, &data.collection, &other, -1);
        window.paths << path;
        button(loader, "loadButton")->click();
        EXPECT_EQ(other, (QList<int> {3, 0, 1, 2, d1, d0}));
        EXPECT_EQ(window.asked.last(), "Load Variable Order ...|0|varorder Files (*.varorder)|"
                                           + data.collection.miscDir() + "|");
    }
    {
        OrderWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        // Saving an empty order replaces the four lines written above by an empty file. The path
        // already ends in .varorder, and a second extension would leave the old content in place.
        QList<int> order;
        DlgOrderedVarList dialog(&window, &data.collection, &order, -1);
        window.paths << path;
        button(dialog, "saveButton")->click();
        EXPECT_EQ(fileBytes(path), QByteArray());
    }

    // The selection stays with its variable across a load. In the second case row 0 holds the
    // variable 0, and the file's 3 and 2 push it down to row 2. Without a row before, there is
    // none afterwards either.
    const struct
    {
        const char* what;
        QByteArray file;
        int row;
        QList<int> order;
        int current;
    } cases[] = {
        {"repeats, unknown ids and the lines after a text", "2\n9\n2\n\nx\n0\n", 3, {2, 0, 1, 3}, 3},
        {"the current variable followed", "3\n2\n", 0, {3, 2, 0, 1}, 2},
        {"a text first changes nothing", "x\n3\n", 1, {0, 1, 2, 3}, 1},
        {"no row before, none after", "1\n", -1, {1, 0, 2, 3}, -1},
    };
    for (const auto& k : cases) {
        OrderWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        writeFile(path, k.file);
        QList<int> order = {0, 1, 2, 3};
        DlgOrderedVarList dialog(&window, &data.collection, &order, -1);
        dialog.setCurrentRow(k.row);
        window.paths << path;
        button(dialog, "loadButton")->click();
        EXPECT_EQ(order, k.order) << k.what;
        EXPECT_EQ(dialog.currentRow(), k.current) << k.what;
        // A file that was read counts as one change even if it lists nothing usable and the order
        // stays the same, as in the case that starts with a text.
        EXPECT_EQ(dialog.changeCount(), 1) << k.what;
    }
    // A file that cannot be read is no change.
    OrderWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    QList<int> order = {0, 1, 2, 3};
    DlgOrderedVarList dialog(&window, &data.collection, &order, -1);
    window.paths << data.dir.filePath("missing.varorder");
    button(dialog, "loadButton")->click();
    EXPECT_EQ(dialog.changeCount(), 0);
}

TEST(DlgOrderedVarList, FileButtonsNeedAStoredFormatAndSavingWriteAccess)
{
    // Both buttons need one of the two QELCF formats, and saving needs write access in addition: a
    // read-only QELCF6 collection can still load an order.
    const struct
    {
        const char* what;
        CollectionFormat format;
        QEL::AccessMode mode;
        bool save, load;
    } cases[] = {
        {"QELCF6", QELCF6, QEL::ReadWrite, true, true},
        {"QELCF5", QELCF5, QEL::ReadWrite, true, true},
        {"QELCF6 read only", QELCF6, QEL::ReadOnly, false, true},
        {"netCDF", NETCDF, QEL::ReadWrite, false, false},
        {"generic", QELGENERIC, QEL::ReadWrite, false, false},
    };
    for (const auto& k : cases) {
        // Built anew for each case, as the format is fixed when the storage is constructed.
        OrderCollection data(k.format, {}, k.mode);
        QList<int> order = {0, 1};
        DlgOrderedVarList dialog(nullptr, &data.collection, &order, -1);
        EXPECT_EQ(button(dialog, "saveButton")->isEnabled(), k.save) << k.what;
        EXPECT_EQ(button(dialog, "loadButton")->isEnabled(), k.load) << k.what;
        // isHidden tells whether the button itself was hidden. isVisible would be false here for
        // any child, because the dialog is not shown.
        EXPECT_TRUE(button(dialog, "helpButton")->isHidden()) << k.what;
    }
}

TEST(DlgOrderedVarList, LooksReadable)
{
    OrderCollection data;
    QList<int> order = {0, 1, 2, 3, 4, d0, d1};
    // Preselects the variable 2, so that the picture includes a selected row.
    DlgOrderedVarList dialog(nullptr, &data.collection, &order, 2);
    EXPECT_EQ(dialog.windowTitle(), "Display Order - Variables");
    EXPECT_EQ(dialog.size(), QSize(500, 560));
    // Shown before the picture is taken, so that the layout has been applied.
    dialog.show();
    saveShot(dialog, "DlgOrderedVarList.png");
}
