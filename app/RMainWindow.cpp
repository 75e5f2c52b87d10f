// The main window's creation, initialisation, close handling and destruction, and the window
// state the code below reads through its services.

#include "app/RMainWindow.h"

#include "app/RCanvas.h"
#include "app/RMenu.h"
#include "app/RResourceIcon.h"
#include "app/RTextSize.h"
#include "collops/RCollection.h"
#include "datawindows/RDivaManager.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapLayer.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "science/TEOS10.h"
#include "ui/RDialog.h"
#include "util/AppStatus.h"
#include "util/RConfig.h"
#include "util/RFileType.h"
#include "util/RProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QVBoxLayout>

// This pointer follows the window's life: start sets it before init, a failed start clears it, and
// the destructor clears it when it still names the window being destroyed. While init runs,
// instance() therefore returns a window whose later parts may still be null.
RMainWindow* RMainWindow::pInstance = nullptr;

// The ArchID values 0 to 2 index this table, so its order must follow the enum. RunningArch is -1
// and must be mapped to runningArch before it is used as an index.
const char* const RMainWindow::archSuffixes[3] = {"_macx", "_macx64", "_linux64"};

const QString RMainWindow::applicationName = QStringLiteral("Quelara");
// Change this together with applicationVersionValue in the header (5 × 10000 + 2 × 100 + 1 =
// 50201) and with the citation text in gsReference, which spells the version out again.
const QString RMainWindow::applicationVersion = QStringLiteral("5.2.1");
// Addresses in the reserved domain ".invalid", so that no run contacts a host nobody owns
// until a deployment sets its own in the settings file's [Website].
const QString RMainWindow::organizationEmail = QStringLiteral("support@quelara.invalid");
const QString RMainWindow::websiteURL = QStringLiteral("https://quelara.invalid/");
const QString RMainWindow::downloadRootURL = QStringLiteral("https://quelara.invalid/download/");
const QString RMainWindow::vocabRootURL = QStringLiteral("https://vocab.nerc.ac.uk/collection/");
const QString RMainWindow::copyrightNotice
    = QStringLiteral("Copyright (C) the Quelara developers. Quelara is provided as is, without warranty of any kind.");
const QString RMainWindow::platformName = QStringLiteral("Linux");
const QString RMainWindow::viewer3DName = QStringLiteral("Tervolux");
const QString RMainWindow::divaProgramPart = QStringLiteral("diva/diva");
const QString RMainWindow::divaMeshProgramPart = QStringLiteral("diva/generopt");
const QString RMainWindow::defaultInstallDir = QStringLiteral("/opt/quelara/");
const QString RMainWindow::defaultAdminPassword;
const QString RMainWindow::noCollectionText
    = QStringLiteral("Choose File>Open to open or File>New to create a collection.");

const QString RMainWindow::gsReference = QStringLiteral(
    "If you use Quelara for scientific work, please cite it in your publications.\n\n"
    "The Quelara developers: Quelara, version 5.2.1, https://quelara.invalid/, 2026.");
const QString RMainWindow::gsBugReport = QStringLiteral(
    "If you report a bug, please include information about your computer platform, operating system, and QEL "
    "version along with a detailed description of the problem. \n\nIf possible, also send additional material, "
    "such as screen shots, view and collection files to help reproduce, identify and correct the problem.\n\n"
    "Proceed sending a bug report?");
// The %1 is a placeholder that the caller has to fill in with QString::arg before showing the
// text.
const QString RMainWindow::gsWarnCollDelete
    = QStringLiteral("Collection  %1\nalready exists!\n\nProceed and delete the existing collection?");
const QString RMainWindow::ttGridButtonN = QStringLiteral("Switches to window layout mode.");
const QString RMainWindow::ttGridButtonL
    = QStringLiteral("Accepts (left-click) or discards (right-click) modifications.");
const QString RMainWindow::ttUndoButton = QStringLiteral(
    "Undoes last current view change (left-click) or shows change history and allows undo (right-click).");
const QString RMainWindow::ttRedoButton = QStringLiteral(
    "Redoes last current view change (left-click) or shows change history and allows redo (right-click).");
const QString RMainWindow::ttPlusButton
    = QStringLiteral("Opens a template view (left-click) or one or more additional view files (right-click).");
const QString RMainWindow::ttSaveButton = QStringLiteral("Saves (left-click) or Saves As (right-click) the current view.");

// The first four values are static in Qt and can be set without an application object. The
// properties need one, so a null app gets the names and the version but none of the properties.
void RMainWindow::setApplicationIdentity(QCoreApplication* app)
{
    QCoreApplication::setApplicationName(applicationName);
    QCoreApplication::setOrganizationName(organizationEmail);
    QCoreApplication::setOrganizationDomain(websiteURL);
    QCoreApplication::setApplicationVersion(applicationVersion);
    if (!app)
        return;
    app->setProperty("Copyright", copyrightNotice);
    app->setProperty("URL", websiteURL);
    app->setProperty("FileRootURL", downloadRootURL);
    app->setProperty("VocabRootURL", vocabRootURL);
}

// The result of start is not needed here: after a failure start has already reset pInstance, so
// the call returns null and the next call tries again with a new window. Callers must be ready for
// null.
RMainWindow* RMainWindow::instance()
{
    if (!pInstance)
        start(new RMainWindow);
    return pInstance;
}

// The initialisation is separate from the constructor because createActions, createMenus and
// others are virtual: once the object is complete, the calls in init reach the overrides of a
// derived class. The function takes over the window and deletes it on failure, so the caller must
// not use its pointer after a false.
bool RMainWindow::start(RMainWindow* window)
{
    // Stored first: what init calls already finds the window.
    pInstance = window;
    if (window->init())
        return true;
    delete window;
    pInstance = nullptr;
    return false;
}

// The bases are constructed in the order of their declaration, so the RMainWindowServices part
// already exists when its reference is passed to RDrvdVarQuestions.
RMainWindow::RMainWindow() : QMainWindow(nullptr), RDrvdVarQuestions(static_cast<RMainWindowServices&>(*this))
{
    // An accepted close deletes the window, so it has to be created with new and nobody else may
    // delete it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(520, 340);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
    progress = std::make_unique<RProgress>(progressCallback());
    // No context menu over the menu bar.
    menuBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the custom policy Qt only emits this signal, and its slot is empty. The right click
    // ends here and does not bring up QMainWindow's own menu of docks and tool bars.
    connect(menuBar(), &QWidget::customContextMenuRequested, this, &RMainWindow::dontShowContextMenu);
    RMainWindowServices::install(this);
    // Dropped files are imported or run after the drop has returned.
    connect(this, &RMainWindow::importRequested, this, &RMainWindow::doDataImport, Qt::QueuedConnection);
    connect(this, &RMainWindow::processCommandFileRequested, this, &RMainWindow::onProcessCommandFile,
            Qt::QueuedConnection);
}

RMainWindow::~RMainWindow()
{
    // Dialogs still open give the window back its highlight, focus and dialog count as they go, so
    // they go while it is whole: among the children that QWidget deletes, they would reach a window
    // whose own parts are already gone.
    QList<QPointer<RDialog>> dialogs;
    // The search is recursive, so a dialog owned by another dialog is listed too. Deleting the
    // owner deletes both. The QPointer of the inner one then becomes null, and deleting null does
    // nothing.
    for (RDialog* d : findChildren<RDialog*>())
        dialogs << d;
    for (const QPointer<RDialog>& d : dialogs)
        delete d.data();
    // Nothing called during the tear-down may reach a half-destroyed window.
    if (pInstance == this)
        pInstance = nullptr;
    RTextSize::release(this);
    // The services are withdrawn only when they are still this window's, so that another window
    // installed in the meantime stays installed.
    if (RMainWindowServices::installed() == this)
        RMainWindowServices::install(nullptr);
    // Qt would drop these connections only in the QObject destructor, after the members are gone.
    // A status change during the tear-down would otherwise still run enableActionStatusChanged on
    // the window.
    QObject::disconnect(AppStatus::instance(), nullptr, this, nullptr);
    // Menus closing while the window's children go count nothing any more.
    for (RMenu* m : menuTable)
        if (m)
            QObject::disconnect(m, nullptr, this, nullptr);
    // Nothing asked for a menu while the window's children go makes one.
    menuTable.clear();
    pendingMenus.clear();

    // The reset empties the pointer before it deletes the manager, so collection() and
    // currentView() return null even while the manager is being destroyed.
    manager.reset();
    // The DIVA manager was given a plain pointer to the settings, so it has to go before them.
    diva.reset();
    // Writes the file once more when something changed since the last write.
    settings.reset();
    // A deleted widget leaves its parent's list of children, so the window's own clean-up does not
    // delete the panes a second time.
    qDeleteAll(panes);
    panes.clear();
    mapFamily.reset();
    progress.reset();
    TEOS10::clear();
    // The run directory goes last because the session log lies in it, and the parts destroyed
    // above could still use it until then.
    removeRunDir();
}

// Only the folder set-up can make this fail; the steps after it have no failure path. Their order
// matters: the folders come before the paths built from them, the settings before the parts that
// read them, and the manager before the canvas that is connected to it.
bool RMainWindow::init()
{
    // This is set before the status signal is connected below, so this change does not reach
    // enableActionStatusChanged while no action exists yet.
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    if (!getSetupInfo())
        return false;
    connect(AppStatus::instance(), &AppStatus::statusChanged, this,
            [this](AppStatus::ID status) { enableActionStatusChanged(int(status)); });
    // The name is appended without a separator, so runTmpDir has to end in a slash; the same holds
    // for installIncludeDir and userDir below.
    sessionLog = runTmpDir + QStringLiteral("session.log");

    int canvasWidth = 0;
    int canvasHeight = 0;
    readIniFile(canvasWidth, canvasHeight);

    createActions();
    createMenus();
    addActions();
    completeMenusWithOwnKeys();
    createStatusPanes();

    // A manager that is already there, for example one set by a derived class, is kept. It is
    // created before the canvas, so canvas() still returns null while its constructor runs.
    if (!manager)
        manager = std::make_unique<RCollectionManager>(this);
    createCommandTable();
    if (!diva)
        diva = std::make_unique<RDivaManager>(this, divaProgramPart, divaMeshProgramPart, settings.get());

    const QByteArray teos10 = (installIncludeDir + QStringLiteral("teos10/gsw_data_v3_0")).toLatin1();
    TEOS10::setDataPath(teos10.constData());

    mapFamily = std::make_unique<RMapLayerSeriesFamily>(
        RMapLayerSet::coastDir(installCoastDir, QString(), RMapLayerSet::NoSet), userDir + QStringLiteral("coast/"));
    settings->refresh(QStringLiteral("Setup"));
    QStringList priorities = settings->getListEntry(QStringLiteral("MapSeriesPriority"), QLatin1Char(','));
    // Trimming comes before the removal because an entry of blanks only becomes empty by it: "A,
    // ,B," is split into "A", " ", "B" and "" and leaves A and B, in the order of the setting.
    for (QString& name : priorities)
        name = name.trimmed();
    priorities.removeAll(QString());
    mapFamily->setSeriesPriorityList(priorities);

    createViewControls(canvasWidth, canvasHeight);
    connectViewControls();
    guardSharedShortcuts();
    return true;
}

// The widgets are made without a parent. setWidget-like ownership comes at the end, when the
// layout is set on the central widget and that widget is given to the window; from then on they
// are deleted with it. The collection manager must exist before the call, since the canvas's
// resize signal is connected to it.
void RMainWindow::createViewControls(int canvasWidth, int canvasHeight)
{
    scroll = new QScrollArea;
    scroll->setBackgroundRole(QPalette::Base);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Made filled with its background colour.
    canvasPtr = new RCanvas(this, scroll, canvasWidth, canvasHeight, Qt::white);
    // Every resize of the picture resizes the views' windows.
    connect(canvasPtr, &RCanvas::changedCanvasSize, manager.get(), &RCollectionManager::onCanvasSizeChanged);
    // The scroll area's resizes decide whether the canvas can be moved by the mouse.
    scroll->installEventFilter(this);

    central = new QWidget;
    tabBar = new QTabBar;
    tabBar->setObjectName(QStringLiteral("viewTabBar"));
    // The close button of a tab only emits a signal; the tab stays until removeTab is called.
    tabBar->setTabsClosable(true);
    tabBar->setShape(QTabBar::TriangularNorth);
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto button = [](const char* name, const char* icon, const QString& toolTip) {
        auto* b = new QPushButton;
        b->setObjectName(QLatin1String(name));
        b->setIcon(resourceIcon(QLatin1String(icon)));
        b->setToolTip(toolTip);
        // A click on a button leaves the keyboard focus where it was, so that the window goes on
        // receiving the arrow and page keys.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    gridBtn = button("gridButton", ":/black_grid.png", ttGridButtonN);
    undoBtn = button("undoButton", ":/black_undo.png", ttUndoButton);
    redoBtn = button("redoButton", ":/black_redo.png", ttRedoButton);
    plusBtn = button("plusButton", ":/black_plus.png", ttPlusButton);
    saveBtn = button("saveButton", ":/black_save.png", ttSaveButton);

    controlsRow = new QHBoxLayout;
    // The list gives the order from left to right. The casts are needed because the elements of a
    // braced list in a range-based loop must all have one type.
    for (QWidget* w : {static_cast<QWidget*>(plusBtn), static_cast<QWidget*>(undoBtn),
                       static_cast<QWidget*>(redoBtn), static_cast<QWidget*>(gridBtn),
                       static_cast<QWidget*>(saveBtn), static_cast<QWidget*>(tabBar)})
        controlsRow->addWidget(w);
    // The stretch takes the spare width, which keeps the buttons and tabs together at the left.
    controlsRow->addStretch(1);
    controlsRow->setSpacing(10);
    controlsRow->setContentsMargins(10, 0, 0, 0);
    column = new QVBoxLayout;
    column->addLayout(controlsRow);
    // The factor 1 gives the scroll area all height that the row of controls does not need.
    column->addWidget(scroll, 1);
    column->setSpacing(2);
    column->setContentsMargins(0, 6, 0, 0);
    central->setLayout(column);
    setCentralWidget(central);
}

void RMainWindow::closeEvent(QCloseEvent* event)
{
    // Nothing is closed under a running import, export or scan: the operation is asked to stop.
    if (*AppStatus::instance() & (AppStatus::Working | AppStatus::Inspecting | AppStatus::Printing)) {
        // This only requests the stop and does not wait for it. The close is refused, so the user
        // has to close again once the operation has ended.
        if (progress)
            progress->setAborted(true);
        event->ignore();
        return;
    }
    // The collection manager can veto the close by returning false. The ignored event then keeps
    // the window open and undeleted.
    if (manager && !manager->closeCollection(false, true)) {
        event->ignore();
        return;
    }
    // The window can receive a further close event before it is deleted; the flag keeps the
    // settings from being written again.
    if (!settingsWrittenAtClose) {
        writeSettingsFile();
        settingsWrittenAtClose = true;
    }
    event->accept();
}

void RMainWindow::showEvent(QShowEvent* event)
{
    // The flag has to be set before layoutWidgets, which is declared to do nothing before the
    // first show.
    windowShown = true;
    QMainWindow::showEvent(event);
    layoutWidgets();
}

// Null before init has made the manager, during the tear-down, and whenever the manager has no
// collection to give.
RCollection* RMainWindow::collection()
{
    return manager ? manager->collection() : nullptr;
}

RCollection* RMainWindow::currentCollection()
{
    return collection();
}

RView* RMainWindow::currentView()
{
    return manager ? manager->currentView() : nullptr;
}

RDrawingSurface* RMainWindow::canvas()
{
    return canvasPtr;
}

void RMainWindow::setCanvasHighlight(bool on)
{
    // The state is kept even without a canvas, so canvasHighlight() reports what was last set.
    highlight = on;
    if (canvasPtr) {
        canvasPtr->highlightCurrent = on;
        canvasPtr->refresh();
    }
}

QDateTime RMainWindow::currentDateTime()
{
    return QDateTime::currentDateTime();
}

// Each part puts its separator in front only when some text precedes it. All four flags give
// "Quelara 5.2.1 - 64 bit (Linux)", name and platform give "Quelara (Linux)", and the 64-bit flag
// alone gives "64 bit".
QString RMainWindow::appIdentifierString(bool withName, bool withVersion, bool with64Bit, bool withPlatform)
{
    QString text;
    if (withName)
        text = applicationName;
    if (withVersion) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += applicationVersion;
    }
    if (with64Bit) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += QStringLiteral("64 bit");
    }
    if (withPlatform) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QStringLiteral("(%1)").arg(platformName);
    }
    return text;
}

// True tells the caller to try again, false to give up. The text passed in is not used. No is the
// default answer, so a retry happens only after an explicit Yes.
bool RMainWindow::collDel(QString)
{
    if (isBatchMode())
        return false;
    return yesNoQuery(QStringLiteral("Sorting and Condensing"),
                      QStringLiteral("The collection appears to be used by another application and cannot be "
                                     "modified.\nPlease close the other application and click Yes to retry."),
                      nullptr, No, false)
        == Yes;
}

bool RMainWindow::isAcceptableCollectionFileType(const QString& path)
{
    const RFileType type(path);
    return type.isCollection() || type.isNetCDF();
}

// The opened collection's first view is drawn at once: nothing else redraws after a file given
// on the command line or by the system.
bool RMainWindow::openCollectionFile(const QString& path, const QString& viewSpec, QEL::AccessMode mode)
{
    if (!manager || !manager->openCollection(path, viewSpec, mode))
        return false;
    // The second argument 0 draws the view without marking it modified, so merely opening a file
    // does not count as a change.
    drawCanvas(true, 0);
    return true;
}

bool RMainWindow::openDataFile(const QString& path)
{
    if (!manager || !manager->openDataFile(path))
        return false;
    drawCanvas(true, 0);
    return true;
}

// Returns the previous mode so that the caller can put it back: a command file started inside
// another one gets true and leaves batch mode on when it restores it.
bool RMainWindow::setBatchMode(bool on)
{
    const bool was = batchMode;
    batchMode = on;
    return was;
}

// The callback holds a plain pointer to the window and must not be called after the window is
// gone.
RMainWindowServices::IdentifyCallback RMainWindow::varIdentificationCallback()
{
    return IdentifyCallback([this](const QString label, int* id) { return identifyVariable(label, id); });
}

// Until createViewControls has made the tab bar, this and the four tab methods below use the base
// class's versions, so they can be called at any time during init.
void RMainWindow::addTab(const QString& text)
{
    if (tabBar)
        tabBar->addTab(text);
    else
        RMainWindowServices::addTab(text);
}

void RMainWindow::removeTab(const QString& text)
{
    if (!tabBar)
        return RMainWindowServices::removeTab(text);
    const int i = tabIndexOf(text);
    // A negative index means that no tab has this text; the request then does nothing.
    if (i >= 0)
        tabBar->removeTab(i);
}

void RMainWindow::renameTab(const QString& oldText, const QString& newText)
{
    if (!tabBar)
        return RMainWindowServices::renameTab(oldText, newText);
    const int i = tabIndexOf(oldText);
    if (i >= 0)
        tabBar->setTabText(i, newText);
}

void RMainWindow::setCurrentTab(const QString& text)
{
    if (!tabBar)
        return RMainWindowServices::setCurrentTab(text);
    const int i = tabIndexOf(text);
    if (i >= 0) {
        // Changing the index would emit currentChanged. The blocker silences the bar until the end
        // of this block, so a tab chosen by the program is not taken for a choice of the user.
        const QSignalBlocker quiet(tabBar);
        tabBar->setCurrentIndex(i);
    }
}

QStringList RMainWindow::tabTexts()
{
    if (!tabBar)
        return RMainWindowServices::tabTexts();
    QStringList texts;
    for (int i = 0; i < tabBar->count(); ++i)
        texts << tabBar->tabText(i);
    return texts;
}
