// The six status panes, the progress bar with the progress callback of every long operation, and
// the busy indication.

#include "app/RMainWindow.h"

#include "app/RCanvas.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "drawing/RTextRenderer.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocument>

#include <algorithm>
#include <initializer_list>

namespace {

// The passes of the event loop during a report: often enough for the bar to move smoothly and for
// Escape to be felt at once, seldom enough that painting never outweighs the work reported.
constexpr qint64 progressPassMs = 40;

// Whether a word-wrapped label's plain text lies on one line at the label's width with room to spare,
// so that laying it out at that width and unbounded gives one height. Texts it cannot judge cheaply
// (rich text, breaks, tabs) and those near the width are laid out.
bool fitsOneLine(const QLabel* label)
{
    const QString text = label->text();
    if (text.isEmpty())
        return true;
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    const QFontMetrics metrics = label->fontMetrics();
    const QMargins margins = label->contentsMargins();
    const int x = metrics.horizontalAdvance(QLatin1Char('x'));
    const int room = label->width() - margins.left() - margins.right() - 2 * label->margin()
        - std::max(label->indent(), 0) - 3 * x;
    // Measuring costs about half the layouts: a text that by its average width needs more lines
    // goes to them at once.
    if (qint64(text.size()) * metrics.averageCharWidth() > room)
        return false;
    return metrics.horizontalAdvance(text) <= room;
}

} // namespace

bool RMainWindow::repaintsAtOnce() const
{
    return !progressBarPtr && !(batchMode && isHeadless());
}

void RMainWindow::createStatusPanes()
{
    // The panes lie on an area without a layout: a pane's new text then asks only that area for a
    // new layout, not the status bar, whose every layout lays out the window and its docks again.
    paneArea = new QWidget(statusBar());
    for (int i = 0; i < sbPanesCount; ++i) {
        auto* pane = new QLabel(paneArea);
        pane->setFrameStyle(QFrame::StyledPanel);
        Qt::Alignment alignment = Qt::AlignVCenter;
        if (i == SBAccess || i == SBSampleFilter || i == SBStationFilter)
            alignment |= Qt::AlignHCenter;
        pane->setAlignment(alignment);
        // The status and the tools' instructions are read whole: a text too long for its pane
        // takes more lines, and the status bar grows to hold them.
        if (i == SBStatus)
            pane->setWordWrap(true);
        // Placed by layoutStatusPanes, not by the status bar's layout.
        panes << pane;
    }
    statusBar()->installEventFilter(this);
    paneArea->installEventFilter(this);
}

void RMainWindow::setSBMessage(int pane, const QString& text, const QString& toolTip)
{
    if (pane < 0 || pane >= panes.size())
        return;
    panes[pane]->setText(text);
    if (repaintsAtOnce())
        panes[pane]->repaint();
    panes[pane]->setToolTip(toolTip);
}

void RMainWindow::setSBModeMessage(const QString& text)
{
    setSBMessage(SBViewSummary, text, QString());
}

// The user count matters just in ReadWrite mode: with users == 1 the pane reads RW, with 2 it
// reads R-. Any other mode gives R whatever the count is.
void RMainWindow::setSBaccessPane(QEL::AccessMode mode, int users)
{
    if (mode == QEL::ReadWrite && users == 1)
        setSBMessage(SBAccess, QStringLiteral("RW"), QStringLiteral("ReadWrite access"));
    else if (mode == QEL::ReadWrite)
        setSBMessage(SBAccess, QStringLiteral("R-"), QStringLiteral("ReadOnly access because of other users"));
    else
        setSBMessage(SBAccess, QStringLiteral("R"), QStringLiteral("ReadOnly access"));
}

// The text starts empty and is filled just for kinds 1, 3 and 4, so another kind, a missing view
// or a missing filter clears the pane instead of leaving an old text there. winID counts for kind
// 1 alone, where it must be at least 1.
void RMainWindow::setSBsampleFilterPane(int kind, int winID)
{
    QString text;
    if (RView* view = currentView()) {
        if (kind == 1 && winID >= 1) {
            if (RDataWindow* window = view->dataWindow(winID))
                text = window->sampleFilterStatusString();
        } else if (kind == 4) {
            if (view->isoVarSet)
                if (QELSampleFilter* filter = view->isoVarSet->sampleFilter())
                    text = filter->statusString();
        } else if (kind == 3) {
            text = QStringLiteral("-|-");
        }
    }
    setSBMessage(SBSampleFilter, text, QString());
}

void RMainWindow::updateStatusBarModePane(RView* view)
{
    RCollection* open = collection();
    // Without a view or a collection both panes are emptied, and the tab tool tips stay as they
    // were.
    if (!view || !open) {
        setSBMessage(SBStationFilter, QString(), QString());
        setSBMessage(SBViewSummary, QString(), QString());
        return;
    }
    // A view without a map window counts as showing 0 stations, so the filter pane reads S unless
    // the collection is empty as well.
    const int shown = view->mapWin ? view->mapWin->validStations.size() : 0;
    const int total = open->stationCount();
    const QString name = view->fileName();

    QString text = QStringLiteral("%1 / %2: %3").arg(shown).arg(total).arg(name);
    if (view->modified)
        text += QStringLiteral(" *");
    QString tip = QStringLiteral("Viewing %1 of %2 stations.\nView:\t%3")
                      .arg(shown)
                      .arg(total)
                      .arg(QDir::toNativeSeparators(view->filePath));
    if (view->mapWin && view->mapWin->section.defined) {
        const RSection& section = view->mapWin->section;
        tip += QStringLiteral("\nSection:\t%1\n\t%2 Stations, %3 Samples")
                   .arg(QDir::toNativeSeparators(section.filePath()))
                   .arg(section.stationIndexes.size())
                   .arg(section.sampleTotal);
    }
    if (tabBar) {
        // The tab is looked up by the view's name; a negative index means that no tab carries it.
        const int tab = tabIndexOf(name);
        if (tab >= 0)
            tabBar->setTabToolTip(tab, tip);
    }
    // The filter state is derived from the counts: 120 of 120 stations gives "-" and "inactive",
    // 80 of 120 gives "S" and "active".
    const bool all = shown == total;
    const QString filterText = all ? QStringLiteral("-") : QStringLiteral("S");
    const QString filterTip
        = QStringLiteral("Station selection filter %1active").arg(all ? QStringLiteral("in") : QString());
    setSBMessage(SBViewSummary, text, tip);
    setSBMessage(SBStationFilter, filterText, filterTip);
}

void RMainWindow::clearSBPanes()
{
    const bool repaint = repaintsAtOnce();
    for (QLabel* pane : panes) {
        pane->clear();
        if (repaint)
            pane->repaint();
    }
}

void RMainWindow::showSBPanes()
{
    statusBar()->clearMessage();
    for (QLabel* pane : panes)
        pane->show();
    if (repaintsAtOnce())
        statusBar()->repaint();
}

void RMainWindow::hideSBPanes()
{
    for (QLabel* pane : panes)
        pane->hide();
}

// Sets the application's status and the pane text together. A non-empty text wins over the
// standard one; a status without a case below leaves the pane empty when no text is given.
void RMainWindow::setAppStatus(int status, const QString& text)
{
    AppStatus::instance()->setAppStatus(AppStatus::ID(AppStatus::StatusID(status)));
    // The panes are cleared before the new text is written further down; in the other order the
    // clearing would wipe it.
    if (status == AppStatus::NoCollection)
        clearSBPanes();
    QString shown = text;
    if (shown.isEmpty()) {
        switch (status) {
        case AppStatus::NoCollection:
            shown = noCollectionText;
            break;
        case AppStatus::Ready:
            shown = QStringLiteral("Ready");
            break;
        case AppStatus::LayoutMode:
            shown = QStringLiteral("Change Layout:  R-MSE-CLICK menu.");
            break;
        case AppStatus::Working:
            shown = QStringLiteral("Working...");
            break;
        case AppStatus::MovingCanvas:
            shown = QStringLiteral("Move Canvas...");
            break;
        case AppStatus::MovingGObject:
            shown = QStringLiteral("Move Graphics Object...");
            break;
        default:
            break;
        }
    }
    setSBMessage(SBStatus, shown, QString());
    updateStatusBarModePane(manager ? manager->currentView() : nullptr);
}

void RMainWindow::layoutStatusPanes()
{
    if (panes.size() < sbPanesCount)
        return;
    const QSizeF paper = RTextRenderer::instance()->cmPaperSize();
    const double paperWidth = std::max(paper.width(), paper.height());
    const double u = paperWidth > 0 ? screenGeometry().width() / paperWidth : 0;
    const int h = statusBar()->height();
    const int W = width() + 6;
    const int c = std::min(W * 30 / 100, int(6.5 * u));

    // The short panes' widths are of the paper's centimetres; on a small screen or at a large text
    // size they widen to hold their widest texts.
    const auto holding = [this](int pane, int width, std::initializer_list<const char*> texts) {
        const QLabel* label = panes[pane];
        PaneWidest& widest = paneWidest[pane];
        if (widest.width < 0 || !(widest.font == label->font())) {
            const QFontMetrics metrics = label->fontMetrics();
            widest.font = label->font();
            widest.width = 0;
            for (const char* text : texts)
                widest.width = std::max(widest.width, metrics.horizontalAdvance(QLatin1String(text)));
        }
        const QMargins margins = label->contentsMargins();
        return std::max(width, widest.width + 2 + margins.left() + margins.right());
    };
    const int left5 = W - c;
    const int right5 = W - 1 - int(0.5 * u);
    const int w4 = holding(SBStationFilter, int(0.3 * u), {"-", "S"});
    const int left4 = left5 - w4;
    const int w3 = holding(SBSampleFilter, int(0.55 * u), {"Q|R", "Q|-", "-|R", "-|-"});
    const int left3 = left4 - w3;
    const int w2 = holding(SBAccess, int(0.45 * u), {"RW", "R-", "R"});
    const int left2 = left3 - w2;
    const int w1 = std::min(int(0.38 * left2), int(6.5 * u));
    const int left1 = left2 - w1;

    // The size grip, where the status bar has one, stays uncovered at the right.
    paneArea->setGeometry(0, 0, std::max(right5 + 1, 0), h);
    panes[SBStatus]->setGeometry(0, 0, std::max(left1, 0), h);
    panes[SBMouse]->setGeometry(left1, 0, w1, h);
    panes[SBAccess]->setGeometry(left2, 0, w2, h);
    panes[SBSampleFilter]->setGeometry(left3, 0, w3, h);
    panes[SBStationFilter]->setGeometry(left4, 0, w4, h);
    panes[SBViewSummary]->setGeometry(left5, 0, std::max(right5 - left5 + 1, 0), h);
    if (progressBarPtr)
        createProgressBar();
    fitStatusBarHeight();
}

void RMainWindow::fitStatusBarHeight()
{
    if (panes.size() < sbPanesCount)
        return;
    const QLabel* status = panes[SBStatus];
    const int width = status->width();
    if (width <= 0)
        return;
    // The lines beyond the first that the status text takes at the pane's width. Each fit lays the
    // text out twice, and the layouts of a start ask four times for the same text and width.
    if (status->text() != fitted.text || width != fitted.width || !(status->font() == fitted.font)) {
        fitted.text = status->text();
        fitted.width = width;
        fitted.font = status->font();
        fitted.extra = fitsOneLine(status)
            ? 0
            : std::max(status->heightForWidth(width) - status->heightForWidth(QWIDGETSIZE_MAX), 0);
    }
    const int extra = fitted.extra;
    const int wanted = extra > 0 ? statusBar()->sizeHint().height() + extra : 0;
    // A height fixed by somebody else stays.
    if (statusBar()->minimumHeight() != fittedStatusBarHeight || wanted == fittedStatusBarHeight)
        return;
    fittedStatusBarHeight = wanted;
    statusBar()->setMinimumHeight(wanted);
}

bool RMainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Resize || event->type() == QEvent::FontChange) && watched == statusBar())
        layoutStatusPanes();
    // A new text of a pane asks the pane area for a new layout.
    if (event->type() == QEvent::LayoutRequest && (watched == paneArea || watched == statusBar()))
        fitStatusBarHeight();
    if (event->type() == QEvent::Resize && watched == scroll && canvasPtr)
        canvasPtr->setAllowDraggingFlag();
    return QMainWindow::eventFilter(watched, event);
}

// Replaces an existing bar and carries its value over, so a resize in the middle of a task does
// not throw the display back to 0. Without panes the bar has no parent and a fixed size of 100 by
// 20.
void RMainWindow::createProgressBar()
{
    QLabel* parent = panes.size() >= 2 ? panes[SBMouse] : nullptr;
    int value = 0;
    if (progressBarPtr) {
        value = progressBarPtr->value();
        delete progressBarPtr;
        progressBarPtr = nullptr;
    }
    progressBarPtr = new QProgressBar(parent);
    progressBarPtr->setGeometry(0, 0, parent ? parent->width() : 100, parent ? parent->height() : 20);
    progressBarPtr->setTextVisible(true);
    progressBarPtr->setValue(value);
    progressBarPtr->show();
}

namespace {

int busyStatusOf(RProgress::Task task)
{
    switch (task) {
    case RProgress::InspectingDuplicates:
    case RProgress::InspectingOutliers:
        return AppStatus::Inspecting;
    case RProgress::Printing:
    case RProgress::WritingPostScript:
    case RProgress::WritingImage:
        return AppStatus::Printing;
    default:
        return AppStatus::Working;
    }
}

} // namespace

bool RMainWindow::updateProgressBar(double percent, RProgress::Task task, int level, bool checkAbort)
{
    AppStatus* status = AppStatus::instance();
    if (progressBarPtr && percent >= 100) {
        // A status the task set since its last report (a collection it opened) outlives the task,
        // as it does at every report.
        if (!(*status & AppStatus::ID(AppStatus::Working | AppStatus::Inspecting | AppStatus::Printing))
            && int(AppStatus::ID(*status)) != progressSavedStatus) {
            progressSavedStatus = int(AppStatus::ID(*status));
            progressSavedText.clear();
            progressSavedTip.clear();
        }
        setAppStatus(progressSavedStatus, progressSavedText);
        // A notice shown before the task keeps its whole text.
        if (!progressSavedTip.isEmpty() && !panes.isEmpty())
            panes[SBStatus]->setToolTip(progressSavedTip);
        if (!progressInspecting)
            QApplication::restoreOverrideCursor();
        progressLastTask = 0;
        progressLastLevel = 0;
        delete progressBarPtr;
        progressBarPtr = nullptr;
        if (progressPaintsNothing) {
            progressPaintsNothing = false;
            setUpdatesEnabled(true);
        }
        // The restored texts are painted at once, as outside a report.
        if (paneArea && repaintsAtOnce())
            paneArea->repaint();
        return false;
    }
    const int busy = busyStatusOf(task);
    // A pass once the last one is that long ago; a new report and a new task or level pass at once.
    bool pass = !progressPassClock.isValid() || progressPassClock.hasExpired(progressPassMs);
    if (!progressBarPtr) {
        if (percent >= 100)
            return false;
        progressInspecting = busy == AppStatus::Inspecting;
        progressSavedStatus = int(AppStatus::ID(*status));
        status->setAppStatus(AppStatus::ID(AppStatus::StatusID(busy)));
        progressSavedText = panes.isEmpty() ? QString() : panes[SBStatus]->text();
        progressSavedTip = panes.isEmpty() ? QString() : panes[SBStatus]->toolTip();
        createProgressBar();
        if (!progressInspecting)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        // Nobody sees a batch run without a window: it paints nothing until the report ends.
        progressPaintsNothing = batchMode && isHeadless() && updatesEnabled();
        if (progressPaintsNothing)
            setUpdatesEnabled(false);
        pass = true;
    }
    if (level != progressLastLevel || int(task) != progressLastTask) {
        setSBMessage(SBStatus, progress ? progress->message(QString()) : QString(), QString());
        progressLastTask = int(task);
        progressLastLevel = level;
        pass = true;
    }
    if (!(*status & AppStatus::ID(AppStatus::Working | AppStatus::Inspecting | AppStatus::Printing))) {
        progressSavedStatus = int(AppStatus::ID(*status));
        status->setAppStatus(AppStatus::ID(AppStatus::StatusID(busy)));
    }
    if (percent <= 100)
        progressBarPtr->setValue(int(percent));
    // Events are processed at a bounded rate, not at every report: a pass paints what changed and
    // delivers Escape, and every report between two passes costs next to nothing.
    if (pass) {
        QCoreApplication::processEvents();
        progressPassClock.start();
    }
    if (!progress)
        return false;
    if (checkAbort && progress->isAborted())
        confirmAbortTask(task);
    return progress->isAborted();
}

// Both modes raise the same depth. Pane mode pushes the present status text for endWaitIndication
// to restore; the other mode hides the panes to make room for a message of the bar itself. The
// matching end call must pass the same paneMode.
void RMainWindow::beginWaitIndication(bool paneMode)
{
    if (paneMode)
        waitSavedPaneTexts << (panes.isEmpty() ? QString() : panes[SBStatus]->text());
    else
        hideSBPanes();
    ++waitDepth;
    if (canvasPtr)
        canvasPtr->setCursor(Qt::WaitCursor);
}

void RMainWindow::showWaitText(const QString& text, bool paneMode)
{
    if (paneMode) {
        if (!panes.isEmpty())
            panes[SBStatus]->setText(text);
        return;
    }
    // The message of the innermost indication; its end shows the outer one's again.
    if (waitMessages.size() < waitDepth - waitSavedPaneTexts.size())
        waitMessages << text;
    else if (!waitMessages.isEmpty())
        waitMessages.last() = text;
    statusBar()->showMessage(text);
}

void RMainWindow::endWaitIndication(bool paneMode)
{
    if (paneMode) {
        if (!waitSavedPaneTexts.isEmpty()) {
            const QString saved = waitSavedPaneTexts.takeLast();
            if (!panes.isEmpty())
                panes[SBStatus]->setText(saved);
        }
    } else {
        if (!waitMessages.isEmpty())
            waitMessages.removeLast();
        if (waitMessages.isEmpty())
            showSBPanes();
        else
            statusBar()->showMessage(waitMessages.last());
    }
    // Held at 0, so an end without a begin cannot drive the depth negative and upset the next
    // indication.
    waitDepth = std::max(waitDepth - 1, 0);
    // The arrow returns with the outermost indication; inner ones leave the wait cursor in place.
    if (canvasPtr && waitDepth == 0)
        canvasPtr->setCursor(Qt::ArrowCursor);
}
