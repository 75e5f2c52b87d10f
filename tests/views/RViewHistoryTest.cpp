/*
 * Checks an undo history on its own, then through a view and its window. Numbered fake snapshots
 * make states comparable: a step pairs a memo with the state before that change, while the history
 * holds the current state apart from both lists. Undo and redo pass the current state to the
 * opposite list and take the step's state in its place, so the tests read both lists and the
 * current tag after each move. The last test needs the application status set to Ready and drives
 * the same moves through the view, reading what its window was told.
 */
#include "views/RViewHistory.h"

#include "ScriptedWindow.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <gtest/gtest.h>

namespace {

// Snapshots S0, S1, ... in the order they are taken: the view after each change.
class Snapshots
{
public:
    QDomDocument take()
    {
        QDomDocument document;
        QDomElement root = document.createElement("View");
        // The counter goes up on each call, so a tag shows which capture a state came from, and an
        // extra or missing capture shifts all later tags.
        root.setAttribute("n", QString("S%1").arg(next++));
        document.appendChild(root);
        return document;
    }
    // The callback is bound to this object, which therefore has to outlive any history that may
    // still call it.
    RViewHistory::SnapshotCallback callback() { return RViewHistory::SnapshotCallback(this, &Snapshots::take); }
    int next = 0;
};

QString tag(const QDomDocument& document)
{
    return document.documentElement().attribute("n");
}

// "memo:snapshot" per step, in list order.
QStringList steps(const RViewHistory::StepList& list)
{
    QStringList out;
    // Steps hold packed bytes, so each one is unpacked before its tag can be read.
    for (const auto& step : list)
        out << step.first + ':' + tag(RViewHistory::unpacked(step.second));
    return out;
}

// The menus as the main window gets them.
struct Menus
{
    void setup(const QStringList& redo, const QStringList& undo)
    {
        // Redo comes before undo in the argument order. Both are string lists, so swapping them
        // would still compile.
        redoMemos = redo;
        undoMemos = undo;
        ++calls;
    }
    QStringList redoMemos;
    QStringList undoMemos;
    int calls = 0;
};

// A main window that keeps what the view tells it.
class ViewWindow : public ScriptedWindow
{
public:
    // Stores the flag's value at the moment of the call, not the view, so a test can tell that the
    // flag was already up to date when the window was informed.
    void updateCurrentViewControls(RView* view) override { controlsOf << view->modified; }
    void setupUndoRedoMenus(const QStringList& redo, const QStringList& undo) override
    {
        menus.setup(redo, undo);
    }
    QList<bool> controlsOf;
    Menus menus;
};

struct ReadyStatus
{
    // The status is shared by the whole process. The value handed back by the setter is kept and
    // restored in the destructor, which also runs when a fatal assertion leaves the test early.
    ReadyStatus() : before(AppStatus::instance()->setAppStatus(AppStatus::Ready)) { }
    ~ReadyStatus() { AppStatus::instance()->setAppStatus(before); }
    AppStatus::ID before;
};

} // namespace

TEST(RViewHistory, UndoAndRedoMoveStepsAsInTheWorkedExample)
{
    Snapshots snapshots;
    RViewHistory history(snapshots.callback(), false);
    Menus menus;
    history.setMenuSetupCb(RViewHistory::MenuSetupCallback(&menus, &Menus::setup));
    // Installing the callback calls it at once, so the menus are set up before the first change.
    EXPECT_EQ(menus.calls, 1);
    EXPECT_FALSE(history.isModified());
    for (const char* memo : {"a", "b", "c"})
        history.addUndoStep(memo);
    // Creating the history takes S0. Adding "a" files S0 under that memo and captures S1 as the
    // current state, and so on, until "c" holds S2 and S3 is current.
    EXPECT_EQ(steps(history.undoList()), QStringList({"a:S0", "b:S1", "c:S2"}));
    EXPECT_EQ(tag(history.getViewSnapshot()), "S3");
    EXPECT_EQ(menus.undoMemos, QStringList({"a", "b", "c"}));

    history.undo(2);
    EXPECT_EQ(steps(history.undoList()), QStringList({"a:S0"}));
    // Undoing "c" files the current S3 for redo and makes S2 current; undoing "b" then files S2
    // and makes S1 current. A redo step thus holds the state after its change.
    EXPECT_EQ(steps(history.redoList()), QStringList({"c:S3", "b:S2"}));
    EXPECT_EQ(tag(history.getViewSnapshot()), "S1");
    // Both lists in list order, the next step last.
    EXPECT_EQ(menus.redoMemos, QStringList({"c", "b"}));
    EXPECT_EQ(menus.undoMemos, QStringList({"a"}));

    history.redo(1);
    // The redo takes "b:S2" from the end of the list, files the current S1 under "b" for undo and
    // makes S2 current.
    EXPECT_EQ(steps(history.undoList()), QStringList({"a:S0", "b:S1"}));
    EXPECT_EQ(steps(history.redoList()), QStringList({"c:S3"}));
    EXPECT_EQ(tag(history.getViewSnapshot()), "S2");

    // Too few steps, or none asked: nothing moves.
    for (int n : {0, -1, 2}) {
        // Only one step is left to redo, so a request for 2 is refused as a whole rather than cut
        // down to 1.
        history.redo(n);
        EXPECT_EQ(steps(history.redoList()), QStringList({"c:S3"})) << n;
        EXPECT_EQ(tag(history.getViewSnapshot()), "S2") << n;
    }

    // A new step drops what could be redone.
    history.addUndoStep("d");
    EXPECT_TRUE(history.redoList().isEmpty());
    EXPECT_EQ(steps(history.undoList()), QStringList({"a:S0", "b:S1", "d:S2"}));
    // The tag is S4, not S3, because undo and redo reuse stored states and only a new step takes a
    // fresh capture.
    EXPECT_EQ(tag(history.getViewSnapshot()), "S4");
}

TEST(RViewHistory, UndoThreeThenRedoThreeRestoresMemosAndSnapshot)
{
    Snapshots snapshots;
    RViewHistory history(snapshots.callback(), false);
    for (const char* memo : {"a", "b", "c", "d"})
        history.addUndoStep(memo);
    const QStringList before = steps(history.undoList());
    history.undo(3);
    EXPECT_EQ(tag(history.getViewSnapshot()), "S1");
    history.redo(3);
    EXPECT_EQ(steps(history.undoList()), before);
    EXPECT_TRUE(history.redoList().isEmpty());
    EXPECT_EQ(tag(history.getViewSnapshot()), "S4");
}

TEST(RViewHistory, KeepsTwentyStepsAndRemembersTheLoss)
{
    Snapshots snapshots;
    RViewHistory history(snapshots.callback(), false);
    for (int i = 0; i < 21; ++i)
        history.addUndoStep(QString("m%1").arg(i));
    // Memos run from m0 to m20, one more than fits, so m0 and its state S0 are dropped. The check
    // is fatal because the next one reads the first element.
    ASSERT_EQ(history.undoList().size(), RViewHistory::maxUndoSteps);
    // The oldest change can no longer be undone.
    EXPECT_EQ(history.undoList().first().first, "m1");
    history.undo(20);
    EXPECT_TRUE(history.undoList().isEmpty());
    EXPECT_EQ(tag(history.getViewSnapshot()), "S1");
    // S0 is out of reach, so even with an empty undo list the state differs from the one the
    // history began with.
    EXPECT_TRUE(history.isModified());

    // The second argument starts a history with the loss already noted, so it counts as modified
    // before any step is added.
    RViewHistory lost(snapshots.callback(), true);
    EXPECT_TRUE(lost.isModified());
    EXPECT_TRUE(lost.undoList().isEmpty());
}

TEST(RViewHistory, RecordsNothingWithoutSnapshot)
{
    RViewHistory history(RViewHistory::SnapshotCallback(), false);
    history.addUndoStep("a");
    EXPECT_TRUE(history.undoList().isEmpty());
    EXPECT_FALSE(history.isModified());
}

TEST(RViewHistory, SnapshotIsACopy)
{
    Snapshots snapshots;
    RViewHistory history(snapshots.callback(), false);
    QDomDocument copy = history.getViewSnapshot();
    // Copies of a QDomDocument share their nodes, so this edit would reach the history's own state
    // if the getter did not return a deep copy.
    copy.documentElement().setAttribute("n", "changed");
    EXPECT_EQ(tag(history.getViewSnapshot()), "S0");
}

TEST(RViewHistory, StepsKeepCompressedTextThatParsesToTheSameDocument)
{
    // A document of many alike elements, as a view's picks and symbol points are.
    struct Large
    {
        QDomDocument take()
        {
            QDomDocument document;
            QDomElement root = document.createElement("View");
            root.setAttribute("n", QString("S%1").arg(next++));
            for (int i = 0; i < 5000; ++i) {
                QDomElement pick = document.createElement("Pick");
                pick.setAttribute("id", i);
                pick.setAttribute("label", QString::fromUtf8("Station \u00b0%1 <a & b>").arg(i));
                pick.appendChild(document.createTextNode(QStringLiteral("x \"y\"\nz\t&")));
                // An XML parser turns a raw line break or tab in an attribute into a space, so
                // these survive only if written as character references.
                pick.setAttribute("lines", QStringLiteral("a\nb\tc \"d\" 'e'"));
                root.appendChild(pick);
            }
            // XML allows neither a double hyphen inside a comment nor a hyphen at its end, so this
            // text can't be written out unchanged.
            root.appendChild(document.createComment("T -- x-"));
            root.appendChild(document.createElement("Empty"));
            document.appendChild(document.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
            document.appendChild(root);
            return document;
        }
        int next = 0;
    } large;
    RViewHistory history(RViewHistory::SnapshotCallback(&large, &Large::take), false);
    // S0 again, as the history took it.
    large.next = 0;
    // An indent of -1 adds no whitespace, so the size compared below isn't inflated by formatting.
    const QByteArray text = large.take().toByteArray(-1);
    history.addUndoStep("a");
    const QByteArray kept = history.undoList().first().second;
    EXPECT_LT(kept.size(), text.size() / 10);
    // The same document comes back, element by element, the comment's hyphens parted.
    const QDomDocument original = [&] {
        large.next = 0;
        return large.take();
    }();
    auto same = [&](const QDomDocument& back) {
        const QDomNodeList a = original.documentElement().childNodes();
        const QDomNodeList b = back.documentElement().childNodes();
        if (a.size() != b.size())
            return false;
        for (int i = 0; i < a.size(); ++i) {
            // A comment node converts to a null element with empty name and text, so this loop
            // can't tell comments apart; their text is checked separately below.
            const QDomElement x = a.at(i).toElement(), y = b.at(i).toElement();
            if (x.tagName() != y.tagName() || x.text() != y.text())
                return false;
            for (const char* name : {"id", "label", "lines"})
                if (x.attribute(name) != y.attribute(name))
                    return false;
        }
        return back.documentElement().attribute("n") == "S0";
    };
    EXPECT_TRUE(same(RViewHistory::unpacked(kept)));
    EXPECT_EQ(RViewHistory::unpacked(kept).documentElement().lastChild().previousSibling().toComment().data(),
              "T - - x- ");
    history.undo(1);
    EXPECT_TRUE(same(history.getViewSnapshot()));
    const QDomElement first = history.getViewSnapshot().documentElement().firstChildElement("Pick");
    EXPECT_EQ(first.attribute("lines"), QStringLiteral("a\nb\tc \"d\" 'e'"));
    EXPECT_EQ(first.text(), QStringLiteral("x \"y\"\nz\t&"));
    EXPECT_EQ(first.attribute("label"), QString::fromUtf8("Station \u00b0%1 <a & b>").arg(0));
    // A null document and an empty byte array stand for each other in both directions.
    EXPECT_TRUE(RViewHistory::unpacked(QByteArray()).isNull());
    EXPECT_TRUE(RViewHistory::packed(QDomDocument()).isEmpty());
}

TEST(RViewHistory, ViewRecordsUndoesAndRedoesWithItsWindow)
{
    ReadyStatus ready;
    ViewWindow window;
    RView view(&window, nullptr);
    ASSERT_NE(view.history, nullptr);
    EXPECT_FALSE(view.modified);
    view.filePath = "/views/a.xview";

    for (int i = 1; i <= 21; ++i)
        ASSERT_TRUE(view.addUndoStep(QString("Change %1").arg(i)));
    EXPECT_TRUE(view.modified);
    EXPECT_EQ(view.undoMemos().size(), 20);
    EXPECT_EQ(window.menus.undoMemos.last(), "Change 21");

    view.undo(3);
    EXPECT_EQ(window.menus.redoMemos, QStringList({"Change 21", "Change 20", "Change 19"}));
    // Undo replaces the view's state, but the path of its file has to survive that.
    EXPECT_EQ(view.filePath, "/views/a.xview");
    view.redo(3);
    EXPECT_TRUE(window.menus.redoMemos.isEmpty());
    EXPECT_EQ(window.menus.undoMemos.last(), "Change 21");

    // All undone: still modified, as the oldest change was lost.
    view.undo(20);
    EXPECT_TRUE(view.undoMemos().isEmpty());
    EXPECT_TRUE(view.modified);
    // The window is told after the flag is settled, so the recorded value matches the view's.
    EXPECT_EQ(window.controlsOf.last(), true);

    // A fresh history without loss: undoing everything leaves the view unmodified.
    view.resetHistory(false);
    view.addUndoStep("Edit Map Properties");
    view.undo(1);
    EXPECT_FALSE(view.modified);
    EXPECT_EQ(window.controlsOf.last(), false);
    view.redo(1);
    EXPECT_TRUE(view.modified);
    EXPECT_EQ(view.undoMemos(), QStringList({"Edit Map Properties"}));

    // Nothing is recorded in window-layout mode; the layout change is recorded once it ends.
    AppStatus::instance()->setAppStatus(AppStatus::LayoutMode);
    // Cleared by hand, since the redo above left it true and a refused step could not be seen to
    // leave it alone.
    view.modified = false;
    EXPECT_FALSE(view.addUndoStep("Edit Window 1 Properties"));
    EXPECT_FALSE(view.modified);
    EXPECT_EQ(view.undoMemos(), QStringList({"Edit Map Properties"}));
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    // The argument says whether the layout really changed: false adds no step, true adds one under
    // a fixed memo.
    view.finishLayoutChange(false);
    EXPECT_EQ(view.undoMemos().size(), 1);
    view.finishLayoutChange(true);
    EXPECT_EQ(view.undoMemos(), QStringList({"Edit Map Properties", "Change Window Layout"}));
}
