#include "MenuWindowFixture.h"
#include "Shots.h"

#include "app/RTextSize.h"
#include "app/RWaitMessage.h"
#include "datawindows/RValidStatSet.h"
#include "drawing/RTextRenderer.h"
#include "util/AppStatus.h"
#include "util/RProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabBar>

namespace {

QString paneText(RMainWindow* w, int pane)
{
    return w->statusLabels().at(pane)->text();
}

int appStatus()
{
    return int(AppStatus::ID(*AppStatus::instance()));
}

} // namespace

TEST_F(MenuWindowTest, AppStatusDefaultTexts)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->statusLabels().size(), 6);

    struct Case
    {
        int status;
        QString text;
        QString shown;
    };
    const QList<Case> cases {
        {AppStatus::Ready, "", "Ready"},
        {AppStatus::Ready, "Done with it", "Done with it"},
        {AppStatus::Zooming | AppStatus::Working, "", ""},
        {AppStatus::LayoutMode, "", "Change Layout:  R-MSE-CLICK menu."},
        {AppStatus::Working, "", "Working..."},
        {AppStatus::Inspecting, "", ""},
        {AppStatus::MovingCanvas, "", "Move Canvas..."},
        {AppStatus::MovingGObject, "", "Move Graphics Object..."},
        {AppStatus::PickingPoints, "", ""},
        {AppStatus::Printing, "", ""},
        {AppStatus::NoCollection, "", "Choose File>Open to open or File>New to create a collection."},
    };
    for (const Case& c : cases) {
        w->setAppStatus(c.status, c.text);
        EXPECT_EQ(appStatus(), c.status);
        EXPECT_EQ(paneText(w, 0), c.shown) << c.status;
    }

    // Status 1 empties every pane, whatever the text.
    for (int i = 1; i < 6; ++i)
        w->setSBMessage(i, "x", "tip");
    w->setAppStatus(AppStatus::NoCollection, "Closed");
    EXPECT_EQ(paneText(w, 0), "Closed");
    for (int i = 1; i < 6; ++i)
        EXPECT_TRUE(paneText(w, i).isEmpty()) << i;
}

TEST_F(MenuWindowTest, AccessAndViewSummaryPanes)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    struct Access
    {
        QEL::AccessMode mode;
        int users;
        QString text;
        QString tip;
    };
    for (const Access& a : QList<Access> {{QEL::ReadWrite, 1, "RW", "ReadWrite access"},
                                          {QEL::ReadWrite, 2, "R-", "ReadOnly access because of other users"},
                                          {QEL::ReadOnly, 1, "R", "ReadOnly access"}}) {
        w->setSBaccessPane(a.mode, a.users);
        EXPECT_EQ(paneText(w, 2), a.text);
        EXPECT_EQ(w->statusLabels().at(2)->toolTip(), a.tip);
    }

    // Without a collection the summary panes are empty.
    w->updateStatusBarModePane(nullptr);
    EXPECT_TRUE(paneText(w, 4).isEmpty());
    EXPECT_TRUE(paneText(w, 5).isEmpty());

    RView* view = open(w, makeCollection("ten.qel", std::vector<int>(10, 2)));
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->mapWin);
    const QString name = view->fileName();

    view->modified = false;
    w->updateStatusBarModePane(view);
    EXPECT_EQ(paneText(w, 5), QStringLiteral("10 / 10: %1").arg(name));
    EXPECT_EQ(paneText(w, 4), "-");
    EXPECT_EQ(w->statusLabels().at(4)->toolTip(), "Station selection filter inactive");

    view->mapWin->validStations.clear();
    for (int id = 0; id < 4; ++id)
        view->mapWin->validStations.append(id);
    view->modified = true;
    w->updateStatusBarModePane(view);
    EXPECT_EQ(paneText(w, 5), QStringLiteral("4 / 10: %1 *").arg(name));
    EXPECT_EQ(paneText(w, 4), "S");
    EXPECT_EQ(w->statusLabels().at(4)->toolTip(), "Station selection filter active");
    const QString tip = w->statusLabels().at(5)->toolTip();
    EXPECT_TRUE(tip.startsWith("Viewing 4 of 10 stations.\nView:\t")) << tip.toStdString();
    // The view's tab carries the same tool tip.
    auto* tabs = w->findChild<QTabBar*>();
    ASSERT_TRUE(tabs);
    const int tab = w->tabTexts().indexOf(name);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(tabs->tabToolTip(tab), tip);

    w->setSBModeMessage("mode");
    EXPECT_EQ(paneText(w, 5), "mode");
    EXPECT_TRUE(w->statusLabels().at(5)->toolTip().isEmpty());

    // The canvas's sample-filter text of a data window, and the sample dock's fixed one.
    w->setSBsampleFilterPane(3, 0);
    EXPECT_EQ(paneText(w, 3), "-|-");
    w->setSBsampleFilterPane(1, 1);
    EXPECT_EQ(paneText(w, 3), view->dataWindow(1)->sampleFilterStatusString());
    w->setSBsampleFilterPane(2, 1);
    EXPECT_TRUE(paneText(w, 3).isEmpty());
}

TEST_F(MenuWindowTest, PaneGeometry)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    w->resize(1200, 800);
    w->layoutStatusPanes();
    const double u = 1440
        / std::max(RTextRenderer::instance()->cmPaperSize().width(), RTextRenderer::instance()->cmPaperSize().height());
    const QList<QLabel*> p = w->statusLabels();
    const int W = 1206;
    const int c = std::min(W * 30 / 100, int(6.5 * u));
    EXPECT_EQ(p[5]->x(), W - c);
    EXPECT_EQ(p[5]->geometry().right(), W - 1 - int(0.5 * u));
    EXPECT_EQ(p[4]->width(), int(0.3 * u));
    EXPECT_EQ(p[4]->geometry().right(), W - c - 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p[i]->geometry().right() + 1, p[i + 1]->x()) << i;
    EXPECT_EQ(p[0]->x(), 0);
    EXPECT_EQ(p[1]->width(), std::min(int(0.38 * p[2]->x()), int(6.5 * u)));
    for (QLabel* pane : p)
        EXPECT_EQ(pane->height(), w->statusBar()->height());
}

// Closing the collection through the menu leaves the start screen's hint in the status bar, as the
// start shows it, and the other panes empty.
TEST_F(MenuWindowTest, ClosingShowsTheStartScreensHint)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    ASSERT_NE(open(w, makeCollection("hint.qel", {3, 4}), "$TwoScatterWin$"), nullptr);
    w->setAppStatus(AppStatus::Ready, QString());
    ASSERT_EQ(paneText(w, RMainWindow::SBAccess), QStringLiteral("RW"));
    ASSERT_TRUE(w->action(3)->isEnabled());
    w->action(3)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(appStatus(), int(AppStatus::NoCollection));
    EXPECT_EQ(paneText(w, RMainWindow::SBStatus), RMainWindow::noCollectionText);
    for (int pane = 1; pane < RMainWindow::sbPanesCount; ++pane)
        EXPECT_TRUE(paneText(w, pane).isEmpty()) << pane;
}

// The status text takes the lines it needs at every width of the window, and one line where it fits:
// the bar is one line high again.
TEST_F(MenuWindowTest, StatusTextTakesTheLinesItNeedsAtEveryWidth)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    w->show();
    const QString texts[] = {RMainWindow::noCollectionText,
                             QStringLiteral("Click on the canvas to add points; press Esc to end, Backspace to remove "
                                            "the last point, Enter to close the polygon."),
                             QStringLiteral("Ready"), QStringLiteral("<b>Bold</b> and plain text of some length here")};
    QLabel* pane = w->statusLabels().at(RMainWindow::SBStatus);
    for (const QString& text : texts)
        for (int width = 520; width <= 1600; width += 9) {
            w->resize(width, 700);
            w->setSBMessage(RMainWindow::SBStatus, text, QString());
            QCoreApplication::processEvents();
            const int lines = pane->heightForWidth(pane->width()) - pane->heightForWidth(QWIDGETSIZE_MAX);
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(text).arg(width).toStdString());
            EXPECT_GE(pane->height(), pane->heightForWidth(pane->width()));
            if (lines <= 0) {
                EXPECT_EQ(w->statusBar()->minimumHeight(), 0);
            }
        }
    w->setSBMessage(RMainWindow::SBStatus, QString(), QString());
}

// The access, sample-filter and station-filter panes hold their widest texts at every text size the
// settings offer, in a normal and in a narrow window; at the program's size they keep their widths.
TEST_F(MenuWindowTest, ShortPanesHoldTheirTextsAtEveryTextSize)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    const struct
    {
        int pane;
        QStringList texts;
    } panes[] = {{2, {"RW", "R-", "R"}}, {3, {"Q|R", "-|-"}}, {4, {"-", "S"}}};
    for (int points : {0, 10, 14, 24, 40})
        for (int width : {1200, 700}) {
            w->resize(width, 800);
            w->setTextPointSize(points);
            const QList<QLabel*> p = w->statusLabels();
            for (const auto& pane : panes)
                for (const QString& text : pane.texts) {
                    w->setSBMessage(pane.pane, text, QString());
                    const int room = p[pane.pane]->contentsRect().width();
                    EXPECT_GE(room, p[pane.pane]->fontMetrics().horizontalAdvance(text))
                        << text.toStdString() << " at " << points << " pt, " << width;
                }
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(p[i]->geometry().right() + 1, p[i + 1]->x()) << i;
        }
    w->setTextPointSize(0);
}

TEST_F(MenuWindowTest, ProgressReportSetsAndRestoresTheBusyState)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    RProgress* progress = w->progressReporter();
    ASSERT_TRUE(progress);

    // A first call at 100 makes no bar.
    EXPECT_FALSE(w->updateProgressBar(100, RProgress::LoadingData, 1, false));
    EXPECT_FALSE(w->progressBar());

    struct Case
    {
        RProgress::Task task;
        int busy;
        bool waitCursor;
    };
    const QList<Case> cases {{RProgress::LoadingData, AppStatus::Working, true},
                             {RProgress::InspectingDuplicates, AppStatus::Inspecting, false},
                             {RProgress::InspectingOutliers, AppStatus::Inspecting, false},
                             {RProgress::Printing, AppStatus::Printing, true},
                             {RProgress::WritingPostScript, AppStatus::Printing, true},
                             {RProgress::WritingImage, AppStatus::Printing, true}};
    for (const Case& c : cases) {
        w->setAppStatus(AppStatus::Ready, "before");
        const int level = progress->pushLevel(c.task, 4, 1);
        EXPECT_FALSE(progress->increment(false));
        ASSERT_TRUE(w->progressBar()) << c.task;
        EXPECT_EQ(w->progressBar()->value(), 25);
        EXPECT_EQ(w->progressBar()->parentWidget(), w->statusLabels().at(1));
        EXPECT_EQ(appStatus(), c.busy) << c.task;
        EXPECT_EQ(paneText(w, 0), progress->message(QString()));
        EXPECT_EQ(QApplication::overrideCursor() != nullptr, c.waitCursor) << c.task;
        progress->deleteLevel(level);
        EXPECT_FALSE(w->progressBar());
        EXPECT_EQ(appStatus(), int(AppStatus::Ready));
        EXPECT_EQ(paneText(w, 0), "before");
        EXPECT_FALSE(QApplication::overrideCursor()) << c.task;
    }

    // An abort request set during a report (as Escape does) is answered.
    const int level = progress->pushLevel(RProgress::LoadingData, 4, 1);
    progress->setAborted(true);
    EXPECT_TRUE(progress->increment(false));
    progress->deleteLevel(level);
    EXPECT_FALSE(w->progressBar());
}

TEST_F(MenuWindowTest, NestedWaitMessagesRestoreWhatTheySaved)
{
    MenuWindow* w = start();
    ASSERT_TRUE(w);
    w->show();
    w->setSBMessage(0, "first", QString());
    {
        RWaitMessage outer(w, "Outer", true);
        EXPECT_EQ(paneText(w, 0), "Outer  Please wait ...");
        {
            RWaitMessage inner(w, "Inner", true);
            EXPECT_EQ(paneText(w, 0), "Inner  Please wait ...");
            EXPECT_EQ(w->canvasWidget()->cursor().shape(), Qt::WaitCursor);
        }
        EXPECT_EQ(paneText(w, 0), "Outer  Please wait ...");
        EXPECT_FALSE(w->statusLabels().at(0)->isHidden());
    }
    EXPECT_EQ(paneText(w, 0), "first");
    EXPECT_EQ(w->canvasWidget()->cursor().shape(), Qt::ArrowCursor);

    {
        RWaitMessage outer(w, "Outer", false);
        EXPECT_EQ(w->statusBar()->currentMessage(), "Outer  Please wait ...");
        for (QLabel* pane : w->statusLabels())
            EXPECT_TRUE(pane->isHidden());
        {
            RWaitMessage inner(w, "Inner", false);
            EXPECT_EQ(w->statusBar()->currentMessage(), "Inner  Please wait ...");
        }
        EXPECT_EQ(w->statusBar()->currentMessage(), "Outer  Please wait ...");
        EXPECT_TRUE(w->statusLabels().at(0)->isHidden());
    }
    EXPECT_TRUE(w->statusBar()->currentMessage().isEmpty());
    for (QLabel* pane : w->statusLabels())
        EXPECT_FALSE(pane->isHidden());
    EXPECT_EQ(w->canvasWidget()->cursor().shape(), Qt::ArrowCursor);

    w->setSBaccessPane(QEL::ReadWrite, 1);
    w->setSBMessage(1, "lon 10.5 lat 3.2", QString());
    w->setAppStatus(AppStatus::Ready, QString());
    saveShot(w->statusBar(), "statusbar.png");
}
