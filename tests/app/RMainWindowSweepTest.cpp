#include "MenuWindowFixture.h"

#include "datawindows/RDataWindow.h"
#include "maps/RSection.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <set>

namespace {

// Every question answered with Cancel (No where there is no Cancel), every file and item choice
// cancelled, nothing started outside the program.
class SweepWindow : public MenuWindow
{
public:
    int yesNoQuery(const QString& title, const QString& text, bool*, int, bool withCancel) override
    {
        asked << QStringLiteral("%1: %2").arg(title, text);
        return withCancel ? Cancel : No;
    }
    int yesNoQueryViewSave(const QStringList&, const QString&) override { return Cancel; }
    bool getText(const QString&, const QString&, QString*, int) override { return false; }
    bool getInteger(const QString&, const QString&, int, int, int, int, int*) override { return false; }
    bool getDouble(const QString&, const QString&, double, double, double, int, double*) override { return false; }
    bool selectItem(const QString&, const QString&, const QList<QString>&, int*, int, int) override { return false; }
    bool selectItems(const QString&, const QStringList&, const QList<int>&, QList<int>*, int) override { return false; }
    bool getFileNameDlg(const QString&, int, const QString&, const QString&, QString&, bool, const QString&) override
    {
        return false;
    }
    QStringList getOpenFileNames(const QString&, const QString&, const QString&, const QString&,
                                 const QList<QUrl>&) override
    {
        return {};
    }
    bool spawnViewer(const QString& path, bool) override
    {
        outside << path;
        return true;
    }

    QStringList outside;

protected:
    bool openUrl(const QUrl& url) override
    {
        outside << url.toString();
        return true;
    }
    bool startDetached(const QString& program, const QStringList&) override
    {
        outside << program;
        return true;
    }
};

// The warnings of painting and of connections that must never be printed, counted with the
// command that printed them.
QStringList* caughtWarnings = nullptr;
int runningCommand = -1;
QtMessageHandler previousHandler = nullptr;

void countWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const char* const kinds[]
        = {"QPainter::begin", "Painter not active", "QWidget::repaint: Recursive repaint", "QObject::connect"};
    if (caughtWarnings)
        for (const char* kind : kinds)
            if (message.contains(QLatin1String(kind)))
                *caughtWarnings << QStringLiteral("%1: %2").arg(runningCommand).arg(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Closes what a command left open outside the scripted answers: a modal dialog that waits for
// nobody, a popup. Each is recorded with the command.
class Watchdog : public QObject
{
public:
    Watchdog()
    {
        timer.setInterval(50);
        connect(&timer, &QTimer::timeout, this, &Watchdog::sweep);
        timer.start();
    }
    void sweep()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            unanswered << QStringLiteral("%1: %2 %3")
                              .arg(runningCommand)
                              .arg(QLatin1String(modal->metaObject()->className()), modal->windowTitle());
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
    QStringList unanswered;

private:
    QTimer timer;
};

class SweepTest : public MenuWindowTest
{
protected:
    void SetUp() override
    {
        MenuWindowTest::SetUp();
        caughtWarnings = &warnings;
        previousHandler = qInstallMessageHandler(countWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        caughtWarnings = nullptr;
        MenuWindowTest::TearDown();
    }

    enum State { NoCollection, FirstLook, Scatter, Section };

    // Puts the window into the state unless it is in it; false when that fails.
    bool establish(SweepWindow* w, State state, const QString& path)
    {
        RCollectionManager* manager = w->collectionManager();
        // A command may leave a tool running, layout mode or a dialog of its own.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible() && !qobject_cast<QMenu*>(top))
                top->close();
        if (*AppStatus::instance() & (AppStatus::PickingPoints | AppStatus::Zooming)) {
            QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &escape);
        }
        if (*AppStatus::instance() & AppStatus::LayoutMode)
            w->processMenuID(367);
        if (state == NoCollection) {
            if (w->collection())
                manager->closeCollection(true, false);
            AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
            w->canvasWidget()->currentWinId = -1;
            w->enableActionStatusChanged(AppStatus::NoCollection);
            return !w->collection();
        }
        const QString spec = state == FirstLook ? QString()
            : state == Scatter                  ? QStringLiteral("$OneScatterWin$")
                                                : QStringLiteral("$OneSectionWin$");
        RView* view = w->currentView();
        const RDataWindow::WindowScope scope = state == Scatter ? RDataWindow::SCATTER : RDataWindow::SECTION;
        const bool holds = w->collection() && view && view->mapWin
            && (state == FirstLook
                || (view->dataWindow(1) && view->dataWindow(1)->scope == scope
                    && (state != Section || view->mapWin->section.implemented)));
        if (!holds) {
            if (w->collection())
                manager->closeCollection(true, false);
            if (!manager->openCollection(path, spec, QEL::ReadWrite))
                return false;
            view = w->currentView();
            if (!view || !view->mapWin)
                return false;
            if (state == Section) {
                RSection& section = view->mapWin->section;
                section.width = RSection::dfltWidth;
                const double lon[] = {15, 22};
                const double lat[] = {36.2, 36.2};
                section.defineSection(lon, lat, 2);
                if (!section.implement())
                    return false;
                view->finishSectionAction(true, true, true);
            }
        }
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->canvasWidget()->currentWinId = state == FirstLook ? 0 : 1;
        w->enableActionStatusChanged(AppStatus::Ready);
        return true;
    }

    QStringList warnings;
};

// Commands whose row the table leaves out on purpose.
const std::set<int> withoutRow = {28, 151, 152, 401, 418};

bool inRange(int id)
{
    return (id >= 600 && id <= 619) || (id >= 700 && id <= 750) || (id >= 801 && id <= 849) || (id >= 432 && id <= 489)
        || (id >= 510 && id <= 539);
}

} // namespace

// Every enabled entry of the catalogue, in four states of the program, answered with Cancel
// wherever it asks: the window stays whole, every command has its row, nothing warns of broken
// painting or connections, and no dialog waits outside the scripted answers.
TEST_F(SweepTest, EveryEnabledCommandInFourStates)
{
    auto* w = new SweepWindow;
    w->boxSink = &lastBoxes;
    ASSERT_TRUE(TestMainWindow::start(w));
    w->keepOpen = true;
    w->show();
    const QPointer<SweepWindow> alive(w);
    Watchdog watchdog;
    QStringList rowless;

    const struct
    {
        State state;
        const char* name;
    } states[] = {{NoCollection, "no collection"},
                  {FirstLook, "first look"},
                  {Scatter, "scatter window"},
                  {Section, "section window"}};
    for (const auto& s : states) {
        SCOPED_TRACE(s.name);
        const QString folder = dir + QString::number(int(s.state)) + '/';
        QDir().mkpath(folder);
        const QString path = s.state == NoCollection ? QString() : copyOfInstalled("MapView", folder);
        ASSERT_TRUE(establish(w, s.state, path));
        QList<int> enabled;
        for (int id = 0; id < Commands::slotCount; ++id)
            if (QAction* a = w->action(id); a && a->isEnabled())
                enabled << id;
        ASSERT_FALSE(enabled.isEmpty());
        for (int id : enabled) {
            ASSERT_TRUE(establish(w, s.state, path)) << "after " << runningCommand;
            QAction* a = w->action(id);
            if (!a || !a->isEnabled())
                continue;
            if (id >= 1 && id <= 800 && !inRange(id) && !w->hasCommandHandler(CommandId(id)) && !withoutRow.count(id))
                rowless << QStringLiteral("%1 %2").arg(id).arg(a->text());
            runningCommand = id;
            a->trigger();
            QCoreApplication::processEvents();
            ASSERT_FALSE(alive.isNull()) << id;
            ASSERT_EQ(RMainWindow::existing(), w) << id;
            ASSERT_NE(w->canvasWidget(), nullptr) << id;
        }
        runningCommand = -1;
    }
    rowless.removeDuplicates();
    EXPECT_TRUE(rowless.isEmpty()) << rowless.join('\n').toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(watchdog.unanswered.isEmpty()) << watchdog.unanswered.join('\n').toStdString();
    // Still drawing.
    ASSERT_TRUE(establish(w, FirstLook, copyOfInstalled("MapView", dir + "last/")));
    w->drawCanvas(true, 0);
    ASSERT_NE(w->canvasWidget()->displayPixmap(), nullptr);
    EXPECT_FALSE(w->canvasWidget()->displayPixmap()->isNull());
    w->keepOpen = false;
}
