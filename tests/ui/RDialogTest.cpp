/*
 * Checks what an RDialog does to its surroundings while it exists, and that it undoes this when
 * destroyed. The surroundings are the open dialog count, the canvas highlight and the override
 * cursor, reached through the test window that is alive at the time. Most tests therefore create
 * the window first and put the dialogs in inner scopes, so that the state can be read before,
 * during and after. The remaining tests cover size limits, the help button, centring, freezing and
 * widening to the title.
 */
#include "ui/RDialog.h"

#include "DialogTestWindow.h"
#include "ui/TitleFit.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The smallest concrete dialog: it supplies dialogName() and republishes centeredResize() so that
// a test can call it directly.
class PlainDialog : public RDialog
{
public:
    explicit PlainDialog(QWidget* parent = nullptr) : RDialog(parent) { }
    QString dialogName() const override { return QStringLiteral("PlainDialog"); }
    using RDialog::centeredResize;
};

// A dialog with a help button.
class HelpDialog : public PlainDialog
{
public:
    // The button has to exist before enableHelp() is called with it, and whether it ends up hidden
    // is already settled when the constructor returns.
    HelpDialog()
    {
        help = new QPushButton(QStringLiteral("Help"), this);
        enableHelp(help, QStringLiteral("IDH_UseNetcdfFiles"));
    }
    // Owned by the dialog as its Qt parent; public only so that tests can click and inspect it.
    QPushButton* help;
};

int cursorDepth()
{
    // Counts the override cursors by taking them off and putting them back.
    QList<Qt::CursorShape> shapes;
    // Qt shows only the top of the cursor stack, so counting means emptying it. Prepending keeps
    // the bottom cursor first: with Wait below Arrow, Arrow is taken off first, yet the list ends
    // as Wait, Arrow, and setting them in that order puts Arrow back on top. Only shapes are kept,
    // which is enough for the standard cursors used here.
    while (QApplication::overrideCursor()) {
        shapes.prepend(QApplication::overrideCursor()->shape());
        QApplication::restoreOverrideCursor();
    }
    for (Qt::CursorShape shape : shapes)
        QApplication::setOverrideCursor(shape);
    return shapes.size();
}

} // namespace

TEST(RDialog, OpenDialogCountFollowsTheDialogsAlive)
{
    const struct
    {
        const char* what;
        int before;
    } cases[] = {{"from none", 0}, {"from one already open", 1}};
    for (const auto& c : cases) {
        DialogTestWindow window;
        // Starting from 1 as well as 0 shows that dialogs add to the count they find instead of
        // setting it.
        window.setOpenDialogCount(c.before);
        {
            PlainDialog outer;
            EXPECT_EQ(window.openDialogCount(), c.before + 1) << c.what;
            {
                // Although it has a parent, the inner dialog is a local declared later, so it is
                // destroyed first and the outer one never deletes it.
                PlainDialog inner(&outer);
                EXPECT_EQ(window.openDialogCount(), c.before + 2) << c.what;
            }
            EXPECT_EQ(window.openDialogCount(), c.before + 1) << c.what;
        }
        EXPECT_EQ(window.openDialogCount(), c.before) << c.what;
    }
}

TEST(RDialog, ModelessDialogGoneBeforeAModalOneLeavesTheCountAsItWas)
{
    DialogTestWindow window;
    // Held by pointers because scopes could only destroy them in reverse order. Here the older one
    // goes first. A dialog that saved the count and put it back would fail: the second would have
    // saved 1 and would leave 1 behind, with nothing open.
    auto modeless = std::make_unique<PlainDialog>();
    auto modal = std::make_unique<PlainDialog>();
    EXPECT_EQ(window.openDialogCount(), 2);
    modeless.reset();
    EXPECT_EQ(window.openDialogCount(), 1);
    modal.reset();
    EXPECT_EQ(window.openDialogCount(), 0);
    // Never below 0, whatever set the count meanwhile.
    auto late = std::make_unique<PlainDialog>();
    // The count is now 0 with one dialog alive, so a plain decrement in the destructor would give
    // -1.
    window.setOpenDialogCount(0);
    late.reset();
    EXPECT_EQ(window.openDialogCount(), 0);
}

TEST(RDialog, HighlightIsOffWhileADialogExistsAndBackOnlyWhenItWasOn)
{
    for (bool on : {true, false}) {
        DialogTestWindow window;
        // The false pass guards against a destructor that simply switches the highlight on.
        window.canvasWidget.highlightCurrent = on;
        {
            PlainDialog outer;
            EXPECT_FALSE(window.canvasWidget.highlightCurrent);
            {
                PlainDialog inner;
                EXPECT_FALSE(window.canvasWidget.highlightCurrent);
            }
            // The inner one found it off and leaves it so.
            EXPECT_FALSE(window.canvasWidget.highlightCurrent);
        }
        EXPECT_EQ(window.canvasWidget.highlightCurrent, on);
    }
}

TEST(RDialog, BusyCursorIsCoveredByAnArrowWhileTheDialogExists)
{
    for (bool busy : {true, false}) {
        DialogTestWindow window;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        // Measured after the busy cursor is set, so it is 1 in the busy pass and 0 in the other.
        const int depth = cursorDepth();
        {
            PlainDialog dialog;
            if (busy) {
                ASSERT_TRUE(QApplication::overrideCursor());
                EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
                EXPECT_EQ(cursorDepth(), depth + 1);
            } else {
                // With no busy cursor there is nothing to cover, so no arrow is pushed.
                EXPECT_EQ(cursorDepth(), depth);
            }
        }
        EXPECT_EQ(cursorDepth(), depth);
        if (busy) {
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            // The test takes off its own wait cursor, as override cursors are application-wide and
            // would carry over into later tests.
            QApplication::restoreOverrideCursor();
        }
        EXPECT_FALSE(QApplication::overrideCursor());
    }
}

TEST(RDialog, SizeLimitHelpAndTheRunWithoutAWindow)
{
    {
        DialogTestWindow window;
        PlainDialog dialog;
        EXPECT_EQ(dialog.maximumSize(), QSize(1200, 1200));
        // The mask strips the bits that encode the window type and leaves the hints. With
        // CustomizeWindowHint the default decorations are off, so only the title bar is asked for
        // and no close button.
        EXPECT_EQ(dialog.windowFlags() & ~Qt::WindowType_Mask, Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        HelpDialog help;
        EXPECT_FALSE(help.help->isHidden());
        help.help->click();
        EXPECT_EQ(window.helpTopics, QStringList({"IDH_UseNetcdfFiles"}));
        EXPECT_EQ(help.help->shortcut(), QKeySequence(QKeySequence::HelpContents));
        // The standard help key, F1 here, as the keyboard gives it.
        ScriptedWindow::pressKey(help, Qt::Key_F1);
        // A shortcut clicks its button animated, after a moment.
        QElapsedTimer waited;
        waited.start();
        // Polls until the second topic arrives, but gives up after two seconds so that a shortcut
        // that doesn't work fails the check below instead of hanging.
        while (window.helpTopics.size() < 2 && waited.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(window.helpTopics, QStringList({"IDH_UseNetcdfFiles", "IDH_UseNetcdfFiles"}));
    }
    // The test window went out of scope above. Without one there is no 1200 pixel limit, only Qt's
    // own maximum.
    PlainDialog unlimited;
    EXPECT_EQ(unlimited.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    HelpDialog help;
    EXPECT_TRUE(help.help->isHidden());
    // There is nothing to compare: the call just has to return when no window can show the topic.
    help.showHelp();
}

TEST(RDialog, CenteredResizeAndFrozenSize)
{
    DialogTestWindow window;
    QWidget reference;
    reference.setGeometry(100, 50, 800, 600);
    PlainDialog dialog;
    dialog.centeredResize(&reference, 401, 201);
    // QRect::center() works in integers: (100 + 899) / 2 = 499 and (50 + 649) / 2 = 349. Taking
    // off half the new size, 401 / 2 = 200 and 201 / 2 = 100, gives 299 and 249.
    EXPECT_EQ(dialog.geometry(), QRect(299, 249, 401, 201));
    dialog.resize(300, 200);
    dialog.freezeSize();
    EXPECT_EQ(dialog.minimumSize(), QSize(300, 200));
    EXPECT_EQ(dialog.maximumSize(), QSize(300, 200));
    // With equal minimum and maximum sizes Qt clamps this request back to 300 x 200.
    dialog.resize(500, 400);
    EXPECT_EQ(dialog.size(), QSize(300, 200));
}

// Shown, a dialog narrower than its title needs in the title bar is widened, as far as its maximum
// width lets it; a wide one keeps its size.
TEST(RDialog, AShownDialogIsWidenedToItsTitle)
{
    DialogTestWindow window;
    const QString title = QStringLiteral("Argo Profile Data Import of a long title");
    struct Case
    {
        int width;
        int maximum;
    };
    PlainDialog probe;
    const int needed = titleBarWidth(&probe, title);
    // Makes sure that the widths 150 and 180 used below really are too narrow for the title,
    // otherwise the cases would prove nothing.
    ASSERT_GT(needed, 200);
    for (const Case& c : {Case {150, QWIDGETSIZE_MAX}, Case {needed + 50, QWIDGETSIZE_MAX}, Case {150, 180}}) {
        SCOPED_TRACE(c.width);
        PlainDialog dialog;
        dialog.setWindowTitle(title);
        dialog.setMaximumWidth(c.maximum);
        dialog.resize(c.width, 120);
        dialog.show();
        QApplication::processEvents();
        // The three cases give needed, needed + 50 and 180: widened to the title, left alone, and
        // widened from 150 only as far as the maximum.
        EXPECT_EQ(dialog.width(), std::min(std::max(c.width, needed), c.maximum));
        EXPECT_EQ(dialog.height(), 120);
        dialog.hide();
    }
}
