// The rows of the isosurface and key-variable commands over their real dialogs.

#include "MenuWindowFixture.h"

#include "collops/RCollection.h"
#include "derived/RIsoVariable.h"
#include "util/RConfig.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>

namespace {

// Keeps the second argument of every canvas redraw before passing the call on, so a test can tell
// both how often a command drew and with which mark.
class DrawingWindow : public MenuWindow
{
public:
    void drawCanvas(bool redraw, int markModified) override
    {
        draws << markModified;
        MenuWindow::drawCanvas(redraw, markModified);
    }
    QList<int> draws;
};

class VariableRowsTest : public MenuWindowTest
{
protected:
    // Returns a started window with the named two-station collection open, or null when starting
    // or opening fails, which is why each test asserts the result first.
    DrawingWindow* startOver(const QString& name)
    {
        auto* w = new DrawingWindow;
        w->boxSink = &lastBoxes;
        if (!TestMainWindow::start(w))
            return nullptr;
        if (!open(w, makeCollection(name, {3, 4}), "$TwoScatterWin$"))
            return nullptr;
        // Clearing the modified flag and the recorded draws comes last, so that whatever opening
        // the collection caused is not counted as the work of the command under test.
        w->currentView()->setModified(false);
        w->draws.clear();
        return w;
    }
};

void click(QDialog& form, const char* name)
{
    form.findChild<QAbstractButton*>(QLatin1String(name))->click();
}

} // namespace

TEST_F(VariableRowsTest, IsosurfaceRowRecordsOnlyARealChange)
{
    DrawingWindow* w = startOver("iso.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    ASSERT_NE(view->isoVarSet, nullptr);
    const int before = view->isoVarSet->size();
    const QStringList memos = view->undoMemos();

    // The script has to be queued before the menu command, which brings up the dialog that the
    // script then answers. Accepting the dialog unchanged must leave neither an undo memo nor a
    // redraw.
    w->dialogScripts["DlgIsoVar"] << [](QDialog& form) {
        click(form, "okButton");
        return false;
    };
    w->processMenuID(55);
    EXPECT_EQ(view->undoMemos(), memos);
    EXPECT_TRUE(w->draws.isEmpty());

    w->dialogScripts["DlgIsoVar"] << [](QDialog& form) {
        form.findChild<QComboBox*>("valueCombo")->setEditText("last");
        click(form, "addButton");
        click(form, "okButton");
        return false;
    };
    w->processMenuID(55);
    EXPECT_EQ(view->isoVarSet->size(), before + 1);
    // Comparing the whole memo list, not just its last entry, proves that adding one variable
    // records exactly one undo step.
    QStringList recorded = memos;
    recorded << "Edit Isosurface Variable(s)";
    EXPECT_EQ(view->undoMemos(), recorded);
    EXPECT_EQ(w->draws, QList<int> {QEL::missINT32});
}

TEST_F(VariableRowsTest, KeyVariableRowStoresTheAssociations)
{
    DrawingWindow* w = startOver("keys.qel");
    ASSERT_NE(w, nullptr);
    w->dialogScripts["DlgIdentifyKeyVars"] << [](QDialog& form) {
        auto* keys = form.findChild<QListWidget*>("keyList");
        auto* colls = form.findChild<QListWidget*>("collList");
        const QList<QListWidgetItem*> found = keys->findItems("Temperature [degC]", Qt::MatchEndsWith);
        EXPECT_EQ(found.size(), 1);
        // Taking the item by value(0) yields null for an empty result, so a failed search is
        // reported by the expectation above rather than by an index out of range.
        keys->setCurrentItem(found.value(0));
        colls->setCurrentRow(1);
        click(form, "associateButton");
        click(form, "okButton");
        return false;
    };
    w->processMenuID(26);
    EXPECT_EQ(w->draws, QList<int> {0});
    // The association is read back from the collection's settings file, which shows that OK stored
    // it and did not only change the dialog.
    const RConfig settings(w->collection()->settingsFilePath(), nullptr, QStringLiteral("Key Variables"));
    EXPECT_EQ(settings.getEntry("Temperature [degC]"), "1");
}
