#pragma once

#include "app/RCommandCatalogue.h"
#include "collops/ProcessActions.h"
#include "datawindows/RVarIdentifier.h"
#include "derived/RDrvdVarQuestions.h"
#include "drawing/GOIdentifier.h"
#include "util/AppStatus.h"
#include "util/QEL.h"
#include "util/RDownloader.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdio>
#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QCoreApplication;
class QDialog;
class QDockWidget;
class QPainter;
class QResizeEvent;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QShowEvent;
class QTabBar;
class QUrl;
class QVBoxLayout;
class RCanvas;
class RCollection;
class RCollectionManager;
class RConfig;
class RDockWidget;
class QELCruiseInfo;
class QELVarPtrList;
class RDivaManager;
class QELCollectionInfo;
class RFileType;
class RMapLayerSeriesFamily;
class RMenu;
class RMessageList;
class RProgress;
class QProgressBar;
class RView;
namespace ActionEnabling {
struct Terms;
class States;
}
class RWindow;
class DlgCalculatorUtil;
class RAnimation;
class RDataWindow;
class RIsoVariable;
class RMapWindow;
class RPointGetter;
class RStation;
class RStationFilter;

// The program's single main window: it builds and owns every long-lived object of a run (the
// settings, the program folders, the collection manager, the canvas, the status panes) and is
// the window through which the code below reaches the user. Its sources are split by subject:
// RMainWindow.cpp (entry and lifetime), RMainWindowSettings.cpp (the program settings file),
// RMainWindowDirectories.cpp (installation, user and run folders), RMainWindowCommandLine.cpp,
// RMainWindowQuestions.cpp (boxes, questions and dialogs), RMainWindowScreens.cpp and
// RMainWindowBatch.cpp with RMainWindowBatchDelete.cpp (command files), RMainWindowActions.cpp
// (the command catalogue), RMainWindowMenus.cpp (menus, context menus and keys),
// RMainWindowDispatch.cpp (the dispatcher) and RMainWindowRecentFiles.cpp.
class RMainWindow : public QMainWindow, public RMainWindowServices, public RWindowServices, public RDrvdVarQuestions
{
    Q_OBJECT

public:
    // The builds whose settings file and binary folder names the program knows; -1 is the
    // running one.
    enum ArchID { RunningArch = -1, ArchMacX = 0, ArchMacX64 = 1, ArchLinux64 = 2 };
    static constexpr int runningArch = ArchLinux64;
    static const char* const archSuffixes[3];

    // The six status panes.
    enum SBPaneID { SBStatus = 0, SBMouse = 1, SBAccess = 2, SBSampleFilter = 3, SBStationFilter = 4, SBViewSummary = 5 };
    static constexpr int sbPanesCount = 6;

    // The application's identity, set by main.
    static const QString applicationName;
    static const QString applicationVersion;
    // major × 10000 + minor × 100 + patch of the version above.
    static constexpr int applicationVersionValue = 50201;
    static const QString organizationEmail;
    static const QString websiteURL;
    static const QString downloadRootURL;
    static const QString vocabRootURL;
    static const QString copyrightNotice;
    // The platform in the identification and the update check.
    static const QString platformName;
    // The 3-D viewer and the DIVA programs, in the binary directory.
    static const QString viewer3DName;
    static const QString divaProgramPart;
    static const QString divaMeshProgramPart;
    // The installation a run falls back to when nothing else names one.
    static const QString defaultInstallDir;
    // No administrator password is built in.
    static const QString defaultAdminPassword;
    static constexpr quint16 defaultPort = 8088;
    // The status-pane text while no collection is open.
    static const QString noCollectionText;

    static const QString gsReference;
    static const QString gsBugReport;
    static const QString gsWarnCollDelete;
    static const QString ttGridButtonN;
    static const QString ttGridButtonL;
    static const QString ttUndoButton;
    static const QString ttRedoButton;
    static const QString ttPlusButton;
    static const QString ttSaveButton;

    // The application name, version, organization and the properties "Copyright", "URL",
    // "FileRootURL" and "VocabRootURL".
    static void setApplicationIdentity(QCoreApplication* app);

    // The one main window, created and initialised on the first call; null when its
    // initialisation failed (it is deleted then).
    static RMainWindow* instance();
    // The window when one exists; never creates one.
    static RMainWindow* existing() { return pInstance; }
    ~RMainWindow() override;

    RCollection* collection();
    // Name, version, "64 bit" and the platform in parentheses, as the flags ask.
    QString appIdentifierString(bool withName, bool withVersion, bool with64Bit, bool withPlatform) override;
    // The retry question of sorting and condensing; No unasked in batch mode.
    bool collDel(QString text) override;
    // A collection file or a netCDF file.
    static bool isAcceptableCollectionFileType(const QString& path);
    // Whether a file may be dropped on the window: while a collection is open other than
    // read-write only collections and netCDF files (RMainWindowDrops.cpp).
    bool isAcceptableFileType(const QString& path);
    // The import action of a dropped data file's kind; -1 for none.
    static int importActionIdFromFileType(const RFileType& type);

    // The update check (dialogs/settings/RMainWindowUpdateCheck.cpp): automatic at start when
    // the last one is more than 10 days old; mode 0 automatic, 1 requested.
    void autoCheckForUpdates();
    void checkForUpdates(int mode);
    // The listed version of key minus the running one (text gets the listed version);
    // QEL::missINT32 for fewer than three parts.
    static int versionDiff(RConfig* config, const QString& key, QString* text);
    // Brings the unit table and the P35 vocabulary up to date, then runs the P35-aggregated export
    // (RMainWindowVocabulary.cpp).
    void downloadP35Files();
    QString vocabularyImportDir() const;

signals:
    void importRequested(int actionId, const QStringList& files);
    void processCommandFileRequested(const QString& path);

public slots:
    // One import run of the dropped files with the action of the first one's kind.
    void doDataImport(int actionId, const QStringList& files);
    void onCheckForUpdatesFinished(RDownloader* downloader, RStringPairList completed, QVariant userData);
    void onCheckForUpdatesError(RDownloader* downloader, RStringPairList completed, QVariant userData,
                                QString currUrl, QString currFilePath, QString errMsg);
    void onDownloadP35FilesStage1Finish(RDownloader* downloader, RStringPairList completed, QVariant userData);
    void onDownloadP35FilesFinish(RDownloader* downloader, RStringPairList completed, QVariant userData);
    void onDownloadP35FilesError(RDownloader* downloader, RStringPairList completed, QVariant userData,
                                 QString currUrl, QString currFilePath, QString errMsg);

public:
    // Opening what the command line or the desktop hands over, through the collection manager;
    // the first view is drawn.
    virtual bool openCollectionFile(const QString& path, const QString& viewSpec, QEL::AccessMode mode);
    virtual bool openDataFile(const QString& path);

    // The program settings file.
    static QString settingsFileName(int archID);
    static QString settingsFilePath(int archID);
    // The file's name before the program was renamed; copied once when only it exists.
    static QString oldSettingsFileName(int archID);
    // "bin" for the running build, "bin_macx" and "bin_macx64" for the others.
    static QString binaryDirName(int archID);
    // Reads the file into the program at start-up and places the window; gives the canvas size.
    void readIniFile(int& canvasWidth, int& canvasHeight);
    void writeSettingsFile();
    void programCommands(QString& browser, QString& viewer) const override;
    void setProgramCommands(const QString& browser, const QString& viewer) override;
    QString etopo2File() const { return etopo2Path; }
    QString gebco1File() const { return gebco1Path; }
    int statusDockWidth() const { return statDockWidth; }

    // The program folders.
    bool getSetupInfo();
    bool setInstallDir(const QString& appDirPath);
    bool verifyInstallDir(int withMessage, const QString& title);
    bool verifyTempDir(int withMessage, const QString& title);
    // Copies the installation's resources into the user directory once per program version;
    // the number of files copied.
    int copyInstallFiles();
    // With overwrite false nothing is copied into a target already holding a match.
    static int copyDir(const QString& sourceDir, const QString& targetDir, const QString& nameFilter, bool overwrite);
    // The file reaches path through a temporary copy beside it, so that a failed copy leaves
    // path as it was. False when the source is missing or the copy fails.
    static bool replaceFile(const QString& sourcePath, const QString& path);
    QString coastDirPath() const { return installCoastDir; }
    QString installDirPath() const { return installDir; }
    QString homeDirPath() const { return homeDir; }
    QString tempBaseDirPath() const { return tempBaseDir; }
    QString docDirPath() const { return docDir; }
    QString userGuidePath() const { return userGuide; }
    bool hasViewer3D() const { return viewer3D; }
    bool hasTransposedExport() const { return transposedExport; }
    // "QEL_" + the user name made safe as one folder name.
    static QString runFolderName(const QString& user);
    // The run directory's name: the date-time with "-" for ":", "-" and the process id.
    static QString runDirName(const QDateTime& time, qint64 processId);
    // True for a name runDirName gives, also with the suffix a second window of the process adds.
    static bool isRunDirName(const QString& name);

    // The command line.
    struct CommandLine
    {
        bool quit = false;
        QString commandFile;
        QEL::AccessMode access = QEL::ReadWrite;
        quint16 port = defaultPort;
        QString adminPassword = defaultAdminPassword;
        QString viewSpec;
        QString file;
    };
    // Argument 0 is the program and is skipped.
    static CommandLine parseCommandLine(const QStringList& arguments);
    // Acts on the arguments; true when the program is to quit without an event loop.
    bool processCommandLine(const QStringList& arguments, quint16& port, QString& adminPassword);
    bool setBatchMode(bool on) override;
    bool isBatchMode() override { return batchMode; }

    // Command files. Runs one in batch mode; false when it cannot be read, a command failed or
    // the run was aborted (the failing line is then named in the run's log file beside the
    // command file, in the session log, and on standard error when quit is given, else in a
    // box). quit receives whether the file asked to quit and closeOnQuit; with closeOnQuit a
    // "quit" closes all windows at the end.
    bool processCommandFile(const QString& path, bool* quit = nullptr, bool closeOnQuit = true);
    // Whether the command file of the command line failed; main ends with exit code 2 then.
    bool commandFileFailed() const { return cmdFileFailed; }
    // The importer action of an import name of command files; -1 for any other name.
    static int importActionIdFromName(const QString& name);
    // Reads the block of a "delete_stations_matching" line (names: the text after the keyword)
    // from the command file and deletes the matching stations; lineNumber follows the lines read.
    // False after an error in the block, which messages then names.
    bool processCmdDeleteStations(const QString& cmdFilePath, FILE* file, const QString& names, int& lineNumber,
                                  RMessageList& messages, RView* view, RCollection* collection);
    // One whole line of a command file without its line end, UTF-8 or else Latin-1; false at
    // the end of the file.
    static bool readBatchLine(FILE* file, QString& line);
    // While a command file runs: the warning boxes batch mode did not show and the notices, each
    // since the last call; outside a run there are none.
    QStringList takeUnshownBoxes();
    QStringList takeNotices();
    void noteUnshownBox(const QString& title, const QString& text, const QString& informativeText, int icon) override;
    void showNotice(const QString& text) override;
    // Why the collection's stations cannot be changed now, in the user's words (open read-only, or
    // also open in another run); empty when they can.
    static QString changeRefusal(RCollection* collection);

    // The screens.
    void drawStartScreen();
    void setStartScreen(RCollection* closed) override;
    void setCollectionScreen(RCollection* collection, RView* view) override;
    // Redraws the current view on the canvas (marked modified first when markModified is not
    // 0); nothing without a collection. The view may finish later, after fetching map tiles.
    void drawCanvas(bool redraw, int markModified) override;
    // The canvas size in device pixels that fills the screen; the out-parameters may be null.
    int fullCanvasWidth(bool* hasDock);
    int fullCanvasHeight(bool* shown);
    // For the general settings dialog.
    int fullCanvasWidth() override { return fullCanvasWidth(nullptr); }
    int fullCanvasHeight() override { return fullCanvasHeight(nullptr); }
    void showMaximizedWindow() override { showMaximized(); }
    // The size is applied through the application font, without a style sheet.
    void setTextPointSize(int points) override;
    void setUserDirectory(const QString& path) override { userDir = path; }
    bool canvasSynchronizesRanges() override;
    void setCanvasSynchronizesRanges(bool on) override;
    // The popup context: 0 none, 1 canvas, 2 to 4 the dock tables.
    int popupContext() const { return popupCtx; }

    // The services of the window.
    RCollection* currentCollection() override;
    RCollectionManager* collectionManager() override { return manager.get(); }
    RView* currentView() override;
    // The canvas's current window when it is a data window, else 0.
    int currentDataWindowId() override;
    RDrawingSurface* canvas() override;
    RCanvas* canvasWidget() const { return canvasPtr; }
    RConfig* programSettings() override { return settings.get(); }
    QString settingsFilePath() override { return settingsFilePath(RunningArch); }
    QString userDirectory() override { return userDir; }
    QString includeDirectory() override { return installIncludeDir; }
    QString programDirectory() override { return binaryDir; }
    QString installDirectory() override { return installDir; }
    QString tmpDirPath() override { return runTmpDir; }
    QString sessionLogPath() override { return sessionLog; }
    QDateTime currentDateTime() override;
    RProgress* progressReporter() override { return progress.get(); }
    RWindowServices* windowServices() override { return this; }
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return mapFamily.get(); }
    RDivaManager* divaManager() override { return diva.get(); }
    QList<QLabel*> statusLabels() override { return panes; }
    bool isMaximized() override { return QMainWindow::isMaximized(); }
    QWidget* mainWidget() override { return this; }
    bool canvasHighlight() override { return highlight; }
    void setCanvasHighlight(bool on) override;
    QString currentDerivedVarName() override { return derivedVarName; }
    void setCurrentDerivedVarName(const QString& name) override { derivedVarName = name; }
    void setVarIdentificationTitle(const QString& title) override { identificationTitle = title; }
    QString varIdentificationTitle() const { return identificationTitle; }
    IdentifyCallback varIdentificationCallback() override;
    void setWindowTitle(const QString& title) override { QMainWindow::setWindowTitle(title); }
    void setSBMessage(int pane, const QString& text, const QString& toolTip) override;
    void setAppStatus(int status, const QString& text) override;
    void clearSBPanes() override;
    void addTab(const QString& text) override;
    void removeTab(const QString& text) override;
    void renameTab(const QString& oldText, const QString& newText) override;
    void setCurrentTab(const QString& text) override;
    QStringList tabTexts() override;

    // Boxes, questions and dialogs. On the offscreen platform nobody could answer them: boxes go
    // to standard error, questions take their default answer and dialogs count as cancelled.
    static bool isHeadless();
    void errorMessage(const QString& text) override;
    void showMessageBox(const QString& title, const QString& text, const QString& informativeText, int icon) override;
    int yesNoQuery(const QString& title, const QString& text, bool* keepAsking, int defaultAnswer,
                   bool withCancel) override;
    int confirmation(const QString& title, const QString& text) override;
    bool messageBoxWithDetails(const QString& title, const QString& text, const QString& detailsFilePath,
                               bool withUndo) override;
    bool getText(const QString& title, const QString& label, QString* text) override;
    bool getText(const QString& title, const QString& label, QString* text, int echoMode) override;
    bool getInteger(const QString& title, const QString& label, int value, int min, int max, int step,
                    int* result) override;
    virtual bool getDouble(const QString& title, const QString& label, double value, double min, double max,
                           int decimals, double* result);
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwriteQuestion, const QString& presetFilter) override;
    // Desktop, documents, the user directory, the two extra places of the settings that exist
    // and the open collection's folder.
    QList<QUrl> sideBarUrlList() override;
    // Asks before a long task of the table is given up; a No withdraws the abort.
    void confirmAbortTask(RProgress::Task task) override;
    QStringList getOpenFileNames(const QString& caption, const QString& startDir, const QString& filters,
                                 const QString& presetFilter, const QList<QUrl>& places) override;
    bool confirmFileOverWrite(const QString& path) override;
    bool selectItem(const QString& title, const QString& label, const QList<QString>& items, int* index, int width,
                    int height) override;
    bool selectItems(const QString& title, const QStringList& items, const QList<int>& ids, QList<int>* chosenIds,
                     int mode) override;
    int selectConversion(const QString& label, const QString& targetLabel, const QList<CNVINFO>* list,
                         int preset) override;
    QObject* startPointGetter(const CanvasTool& tool, double* x, double* y, int maxPoints, const QRect& area,
                              bool closed, int color, int alpha, const PointsDone& done) override;
    QObject* startZoomer(const CanvasTool& tool, double x1, double y1, double x2, double y2,
                         const RectDone& done) override;
    bool answerDialog(RScriptedDialog& dialog) override;
    int runStandardDialog(QDialog& dialog) override;

    // The derived-variable questions.
    bool identifyVariable(QString label, int* id) override;
    bool getReferenceValue(RefVar which, const QString& title, double* value) override;
    // The settings dialogs of new carbonate-system, aggregated and converted variables
    // (mode 1: one converted source).
    bool editCarbonSettings(const QString& title, RCollection* collection, DRVDVART::VarType kind,
                            QEL::CO2EquConstants* constants, OCSInputType* inputType, double* inputPressure,
                            double* inputTemperature, double* outputPressure, double* outputTemperature,
                            QEL::pH_Scale* inputScale, QEL::pH_Scale* outputScale) override;
    bool editAggregatedVar(const QString& title, RCollection* collection, QString* name, QString* units, int* decimals,
                           QVector<int>* inputIds, QVector<int>* iParams, QVector<double>* fParams, int mode) override;
    // The derived-variable manager over the view's variables; true when it was accepted with a change.
    bool editDerivedVariables(RView* view);
    // Variable order, coverage criteria, reference data and time settings (dialogs/variables/).
    bool editTimeSettings(int* unit, int* year, int* month, int* day) override;
    bool selectReferenceData(const QString& path, RField* field, QString* out1, QString* dataPath) override;
    // The current view's display order; true when accepted.
    bool editVariableDisplayOrder();
    // The open collection's good-coverage criteria; true when accepted.
    bool editGoodCoverageCriteria();
    bool editExpression(RCollection* collection, QString& name, QString& units, int& decimals, QString& expression,
                        QVector<int>* inputIds, bool* saveAs) override;
    // Asks whether to create a new macro or edit an existing file, then runs the macro editor on it.
    void openMacroEditor();

    // The view controls.
    QPushButton* plusButton() const { return plusBtn; }
    QPushButton* undoButton() const { return undoBtn; }
    QPushButton* redoButton() const { return redoBtn; }
    QPushButton* gridButton() const { return gridBtn; }
    QPushButton* saveButton() const { return saveBtn; }
    QTabBar* viewTabBar() const { return tabBar; }
    QScrollArea* scrollArea() const { return scroll; }

    // The numbered commands: ids below Commands::slotCount, each with at most one action whose data
    // is its id. Null for an id without an action and for an id outside the table.
    QAction* action(int id) const;
    QAction* action(CommandId id) const { return action(int(id)); }
    // Makes the action of id, replacing (and so removing from its menus) the one it had; null
    // for an id outside the table. Every action triggers processMenuAction.
    QAction* newAction(int id, const QString& text, const QString& statusTip);
    QAction* newAction(int id, const QString& text, const QKeySequence& key, const QString& statusTip,
                       Qt::ShortcutContext context);
    QAction* newAction(int id, const QString& text, const QList<QKeySequence>& keys, const QString& statusTip);
    // The one dispatcher of command ids: the ranges of the recent files, window properties, undo,
    // redo, quality-flag assignment and view tabs first, then the table of single ids. Ids
    // outside the slots do nothing.
    virtual void processMenuID(int id);
    int lastCommandId() const { return lastCmdId; }
    // A row of the single-id table. The handler takes the collection and the view from the
    // collection manager when it needs them, so that a command closing or replacing them leaves
    // nothing stale behind. An empty handler removes the row; an id a range takes, 0 and ids
    // outside the slots are ignored.
    using CommandHandler = std::function<void()>;
    void setCommandHandler(CommandId id, CommandHandler handler);
    bool hasCommandHandler(CommandId id) const { return commands.contains(int(id)); }
    // The rows of the table whose operations exist.
    void createCommandTable();
    // Set by the plus view button; the layout templates read it; every single-id command clears it.
    int plusMark() const { return plusMk; }
    void setPlusMark(int mark) { plusMk = mark; }
    // Set by the window changes of layout mode, read and cleared when it ends.
    // What layout mode replaced, put back when it ends.
    AppStatus::ID layoutSavedStatus = AppStatus::Ready;
    QString layoutSavedText;
    // The collection's general properties (dialogs/variables/); general and primary tell what
    // changed. False when cancelled.
    bool collectionPropertiesDlg(QELCollectionInfo& info, bool editable, bool* general, bool* primary);
    bool layoutChanged() const { return layoutChangedFlag; }
    void setLayoutChanged(bool changed) { layoutChangedFlag = changed; }
    // The variable last made current in a dock window; a negative id is stored as 0.
    RVarIdentifier currentVariable() const { return currVar; }
    void setCurrentVariable(const RVarIdentifier& variable);
    // The patch files of a new patches variable, chosen in a dialog; false when cancelled.
    bool composePatches(RCollection* collection, QStringList& files) override;

    // The menus: a table of 81 slots, each empty or holding one menu.
    static constexpr int menuSlots = 81;
    // Null for an empty slot and a slot outside the table.
    RMenu* menu(int slot) const;
    // Makes the menu of slot, replacing the one it had; null for a slot outside the table.
    RMenu* newMenu(int slot, const QString& title);
    void setMenuTmplt();
    // The actions whose keys work in a dock window's table; a null widget does nothing.
    void addActionsToCurrStationDockWin(QWidget* w);
    void addActionsToCurrSampleDockWin(QWidget* w);
    void addActionsToIsoVarDockWin(QWidget* w);
    // The canvas's context menu for the window id under the mouse (-1 the canvas, 0 the map, k
    // data window k) and the objects there.
    void contextMenu(int windowId, QList<GOIdentifier>& objects, QPoint globalPos, bool shift, bool control);
    // Pops the menu up without waiting for it, after setting the popup context.
    void execPopup(RMenu* menu, QPoint globalPos, int context);
    void setPopupContext(int context) { popupCtx = context; }
    int menuLevelCount() const { return menuLevel; }

    // The recent-files list (RMainWindowRecentFiles.cpp): newest first, at most 20 collection
    // paths or addresses, kept in the settings group "Recent Files". Addresses are stored without
    // their user information; the full address is known only for this run.
    static constexpr int recentFilesMax = 20;
    // Rebuilds the list from the settings file; its length.
    int readRecentFiles();
    void writeRecentFiles();
    void addToRecent(const QString& path) override;
    QString mostRecentCollectionPath() override;
    QStringList recentFiles() const { return recentList; }
    // The entry as it is to be opened: an address with the user information it had this run.
    QString recentFileToOpen(int index) const;
    // An address without "user:password@"; any other text as it is.
    static QString withoutUserInfo(const QString& path);

    // Outside programs, help and the user directory's resources (RMainWindowOutside.cpp). Only
    // "http", "https", "mailto" and "file" addresses are opened.
    bool openUrlInBrowser(const QString& url);
    bool spawnViewer(const QString& path, bool createIfMissing) override;
    void spawnHelp(const QString& topic) override;
    void spawnEmailClientForBugReport();
    // The help pages: 0 the user guide, 1 getting started, 2 how-to, 3 the guide's index.
    QString appURL(int page) const;
    // File>Open: a collection or netCDF file is opened, a data file imported.
    bool openAppFile();
    QStringList macrosList();
    QString macroPathFromName(const QString& name);
    bool hasCurrentStation();
    bool hasDIVA() const { return diva != nullptr; }
    // The viewer command's program and arguments: split at blanks, "\ " keeps a blank in a part.
    static QStringList splitViewerCommand(const QString& command);
    // Starts the installation's 3-D viewer "Tervolux" on the scene file.
    void spawn3DViewer(const QString& scene);

    // The dialogs the menu commands run, each defined beside its dialog (the dialogs build on the
    // window, not the other way round). Each runs modally through answerDialog; the bools are
    // true when the dialog was accepted.
    void addLogFileCommentDlg();
    void changePasswordDlg();
    // What the settings changed: 0 nothing to redraw, 1 fonts or series priority, 2 the canvas
    // size, 3 the text font size.
    int generalSettingsDlg();
    void gridGeneratorDlg(const QString& startDir);
    void aboutDlg(const QString& picturePath);
    void listFileGeneratorDlg();
    bool identifyKeyVarsDlg(RCollection* collection, bool* changed);
    bool isoVarDlg(RCollection* collection, RView* view);
    bool pickListEditorDlg(RCollection* collection);
    bool axisRangesDlg(RView* view, int windowId, bool synchronize);
    bool isopycnalsDlg(RDataWindow* window, const QString& directory);
    void mapStatisticsDlg(RCollection* collection, RMapWindow* mapWindow);
    void statisticsDlg(RCollection* collection, RDataWindow* window, int windowId);
    bool gazetteerDlg();
    // transparent null: the option is not offered.
    bool interruptedMapDlg(QString* title, QString* label, QString* copyright, double* fontFactor, int* resolution,
                           bool* southPolar, bool* northPolar, bool* transparent);
    // level receives 0 nothing changed, 1 properties changed, 2 or more the set or order changed.
    bool varListEditorDlg(RCollection* collection, const QString& title, int* level, QELVarPtrList* list,
                          int dataVarCount, bool context, int currentIndex, bool storedOnly);

public slots:
    // The slot of every action: dispatches the id the triggering action carries.
    void processMenuAction();
    // Rebuild their menus before they show.
    void setMenuRecentFiles();
    void setMenuAssignQF();
    void setMenuWinPr();
    void setMenuGotoViews();
    // Count the open menus; each returns the new count.
    int incrementMenuLevelCount();
    int decrementMenuLevelCount();
    // The menu bar's context menu: none.
    void dontShowContextMenu() { }
    // A dropped command file, reached through a queued connection.
    void onProcessCommandFile(const QString& path);
    // Opens the address in the desktop's handler; a box when that fails.
    void spawnBrowser(const QString& url);
    void showCalculatorHelp();
    // The menu of the bar holding the settings command, and that command, as the user reads them.
    QString settingsMenuName() const;
    QString settingsEntryName() const;

protected:
    // The desktop's URL handler and the start of a detached program, recorded by tests.
    virtual bool openUrl(const QUrl& url);
    virtual bool startDetached(const QString& program, const QStringList& arguments);
    // Builds what needs no settings; installs itself as the window of the code below.
    RMainWindow();
    // Stores the window as the one instance and initialises it; false (the window deleted and
    // the instance null) when that failed.
    static bool start(RMainWindow* window);
    bool init();

    // The actions and menus.
    virtual void createActions();
    virtual void createMenus();
    virtual void addActions();
    // Completes at once the menu bar's menus holding a command whose key the window itself does not hold.
    void completeMenusWithOwnKeys();
    // Adds the entries of slot's recipe to its menu.
    void addMenuEntries(int slot);
    // Shows a popup menu at the position without waiting for it; tests look at it instead.
    virtual void popupMenu(RMenu* menu, const QPoint& globalPos);
    // The optional parts found at start: the 3-D viewer program and the transposed export's
    // table. Read when the menus and the window's action list are built.
    void setOptionalParts(bool hasViewer3D, bool hasTransposedExport)
    {
        viewer3D = hasViewer3D;
        transposedExport = hasTransposedExport;
    }

    // What the window learns of its screen and its system, so that tests can give their own.
    virtual QRect primaryScreenGeometry();
    virtual QRect screenGeometry();
    virtual QRect availableScreenGeometry();
    virtual int leftFrameWidth();
    virtual int titleBarHeight();
    virtual qreal screenPixelRatio();
    // A uniformly drawn integer in -d..d.
    virtual int randomOffset(int d);
    virtual QString executableDirPath();
    // The installation looked for when nothing else names one.
    virtual QString fallbackInstallDir() { return defaultInstallDir; }
    virtual QString currentUserName();
    virtual qint64 processId();
    // The point size of the window's font as the platform gives it, whatever text size is set.
    virtual int windowFontPointSize();
    // Reports a start-up failure: always on standard error, and in a box.
    void startupFailure(const QString& title, const QString& text, const QString& informativeText);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The arrow keys, Home, End and the page keys move through the samples and valid stations.
    void keyPressEvent(QKeyEvent* event) override;
    // Escape for the canvas tools, and the shared shortcuts Alt+P and Ctrl+F.
    void keyReleaseEvent(QKeyEvent* event) override;
    // The command of the id when its action is enabled.
    void runIfEnabled(CommandId id);

public:
    // ---- dock windows (RDockWidgetHost.cpp, RMainWindowCommandsDocks.cpp) ----
    // The kinds of the dock windows.
    enum DockWinID { CurrStationDock = 0, IsoValuesDock = 1, CurrSampleDock = 2 };
    // Nothing unless the collection is open and holds a station; the isosurface dock only for a
    // positive count. Docks that exist already are kept.
    void createDockWindows(RCollection* collection, int isoVarCount) override;
    bool hasStationDock() override { return stationDockPtr != nullptr; }
    // Stores the station dock's width under "StatDock-Width" first.
    void deleteDockWindows();
    // 0 the station dock, 1 the isosurface dock, any other value the sample dock; may be null.
    RDockWidget* dockWidget(int id) const;
    void hideDockWindows() override;
    void showDockWindows() override;
    // True when a dock is missing or the three together are higher than the canvas area.
    bool isDockWidgetFull();
    void updateDockLists() override;
    void updateDockContents() override;
    void clearDockWidget(int dockWindowId) override;
    void setDockWidgetStale(int dockWindowId) override;
    // Rebuilds the dock's rows when the variables or the view's list changed, else refills it.
    void updateDockWidgetList(int dockWindowId) override;
    // The table dialogs of the current station's cruise and of the data availability.
    void showCurrentCruiseInformation();
    void showDataAvailability();

protected:
    // On with a label and its summary, off with an empty label and none; the view's map draws it.
    virtual void highlightCruiseOnMap(const QString& label, const QELCruiseInfo* cruise);

private:
    RDockWidget* stationDockPtr = nullptr;
    RDockWidget* isoDockPtr = nullptr;
    RDockWidget* sampleDockPtr = nullptr;
    // ---- end of dock windows ----

public:
    // ---- status bar, progress display and busy indication ----
    void setSBaccessPane(QEL::AccessMode mode, int users) override;
    // The sample-filter state of data window winID (kind 1, the canvas) or of a dock's samples.
    void setSBsampleFilterPane(int kind, int winID);
    void updateStatusBarModePane(RView* view) override;
    void showSBPanes();
    void hideSBPanes();
    // Places the six panes (and the progress bar over pane 1) on the status bar.
    void layoutStatusPanes();
    // The status bar as high as the status pane's text needs at its width.
    void fitStatusBarHeight();
    void createProgressBar();
    QProgressBar* progressBar() const { return progressBarPtr; }
    bool updateProgressBar(double percent, RProgress::Task task, int level, bool checkAbort) override;
    void beginWaitIndication(bool paneMode) override;
    void showWaitText(const QString& text, bool paneMode) override;
    void endWaitIndication(bool paneMode) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void setSBModeMessage(const QString& text);

private:
    QProgressBar* progressBarPtr = nullptr;
    int progressSavedStatus = 0;
    QString progressSavedText;
    QString progressSavedTip;
    int progressLastTask = 0;
    int progressLastLevel = 0;
    bool progressInspecting = false;
    // Busy indications nest: pane 0's texts saved in pane mode, the messages of the other mode.
    QStringList waitSavedPaneTexts;
    QStringList waitMessages;
    int waitDepth = 0;
    // Whether a pane's new text is painted at once: not during a report, whose passes of the event
    // loop paint it, and never in a batch run without a window.
    bool repaintsAtOnce() const;
    // The six panes' parent, a child of the status bar.
    QWidget* paneArea = nullptr;
    // The last pass of the event loop of the running report.
    QElapsedTimer progressPassClock;
    // The window paints nothing during the running report (a batch run without a window).
    bool progressPaintsNothing = false;
    // ---- end of status bar ----

public:
    // ---- command enabling and view controls (RMainWindowEnabling.cpp, RMainWindowViewControls.cpp) ----
    // The actions' states follow the window's state: the status operation sets all of them (a
    // repeated working or inspecting status and a canvas move change nothing), the others what
    // follows the current object, window, station and variable.
    void enableActionStatusChanged(int status) override;
    void enableActionCurrGOChanged() override;
    void enableActionScopeChanged(int windowId) override;
    void enableMenuPickList() override;
    void enableActionCurrVarChanged();
    // At most one of the actions of the Delete key stays enabled.
    void solveDelKeyAmbiguity();
    // The snapshot the rules read, for the status given; the files it looks for and the
    // collection's user count are read once per status.
    ActionEnabling::Terms enablingTerms(int status);
    void applyActionStates(const ActionEnabling::States& states);
    // The save, undo and redo icons for the view, then the mode pane.
    void updateCurrentViewControls(RView* view) override;
    // Undo menu: most recent step first (801), a separator and "Undo All Changes" (800); Redo
    // menu: the next step last (830).
    void setupUndoRedoMenus(const QStringList& redoMemos, const QStringList& undoMemos) override;
    // The five buttons and the tab bar.
    void hideViewControls();
    // The tab the last tab context menu or tab close request was made on; -1 beside every tab.
    int rememberedTabIndex() const { return tabMemo; }
    void setRememberedTabIndex(int index) { tabMemo = index; }

public slots:
    void onPlusButtonClicked();
    void onPlusButtonContextMenuRequested(const QPoint& pos);
    void onUndoButtonClicked();
    void onUndoButtonContextMenuRequested(const QPoint& pos);
    void onRedoButtonClicked();
    void onRedoButtonContextMenuRequested(const QPoint& pos);
    void onGridButtonClicked();
    void onGridButtonContextMenuRequested(const QPoint& pos);
    void onSaveButtonClicked();
    void onSaveButtonContextMenuRequested(const QPoint& pos);
    void onTabBarClicked(int index);
    void onTabCloseRequested(int index);
    void onShowTabContextMenu(const QPoint& pos);

private:
    void connectViewControls();
    // A shared key whose press Qt gave to one enabled action is not dispatched again on release.
    void guardSharedShortcuts();
    int tabMemo = -1;
    // ---- end of command enabling and view controls ----

public:
    // ---- canvas painting, screens and layout mode ----
    // Re-announces the current view's current station and sample; nothing without one.
    void reloadCurrent() override;
    // The layout picture of the view: page grid, window boxes with their snapshots, map frame.
    void drawLayout(QPainter* painter, RView* view);
    // Nothing when already in layout mode; savedStatus and savedText receive what it replaced.
    void enterLayoutMode(AppStatus::ID& savedStatus, QString& savedText, RView* view);
    void leaveLayoutMode(AppStatus::ID status, const QString& text);
    // Places the status panes and sizes the view buttons; nothing before the first show.
    void layoutWidgets();
    // The canvas's horizontal (X) or vertical (Y) scroll value; 0 for any other axis.
    int scrollValue(int axis) const;
    // Repaints the canvas at once, only the rectangle when given.
    void updateMW(QRect* rect);
    // The windows' pictures taken when layout mode began, by drawing window.
    const QHash<RWindow*, QPixmap>& layoutSnapshots() const { return layoutPictures; }

public slots:
    void drawCanvasFinish(RView* view);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The first dock window; null while there is none.
    QDockWidget* firstDockWindow() const;
    QHash<RWindow*, QPixmap> layoutPictures;
    // ---- end of canvas painting ----

public:
    // ---- tool, window and station commands (app/RMainWindowTools.cpp; the dialogs they run in
    // dialogs/<area>/RMainWindowTools*.cpp) ----
    // The decision for one group of duplicate stations; false when the dialog was closed.
    bool processDupsAction(int group, int stationCount, QEL::ProcessDupsAction& action,
                           QEL::ProcessActionApplyTo& applyTo, unsigned int& stationNo);
    // The decision for one outlier line of a table, the value made current first; false when the
    // dialog was closed.
    bool processOutlsAction(int stationId, int sampleIndex, double value, char valueFlag, const QString& identifier,
                            const QELQualityFlagSet* flags, QEL::ProcessOutlsAction& action,
                            QEL::ProcessActionApplyTo& applyTo, char& flag);
    // The scans' set-up and result dialogs; true when accepted. A null inspect offers no inspection.
    bool duplicateTolDlg(RCollection* collection, QList<int>* compareIds, QList<int>* outputIds, double* longitude,
                         double* latitude, double* hours);
    bool duplicateResultsDlg(const QString& text, bool* viewList, bool* inspect);
    bool outlierScanPrmsDlg(RCollection* collection, int id, int* variable, int* mode, double* p1, double* p2,
                            double* p3, double* p4);
    bool outlierResultsDlg(const QString& text, bool* viewList, bool* edit, bool editable);
    bool statNumberSelectDlg(RCollection* collection, RStationFilter* filter, int* id, bool byAccessionNumber);
    bool statNameSelectDlg(RCollection* collection, RMapWindow* mapWindow, RStationFilter* filter, int* id);
    // The station editor of command 389 (metadata), 390 (data) or 397 (sample data) over the edited
    // copy; true when accepted.
    bool stationEditorDlg(int command, RCollection* collection, RStation* edited, RView* view, int stationId);
    bool gObjectManagerDlg(RView* view, int windowId);
    // The window number is the animated window's: 0 the map, k data window k.
    bool animHeaderTimeDlg(RCollection* collection, int windowNumber, int* day, int* month, int* year,
                           double* step, double* width, int* count, int kind, int* intervalType, bool* adjustRange,
                           bool* adjustColours);
    bool animIsoVarDlg(RCollection* collection, RIsoVariable* variable, double* start, double* step, int* count,
                       bool* adjustRange, bool* adjustColours);
    bool animRangeDlg(RCollection* collection, int windowNumber, int* variable, int* count, double* start,
                      double* step, double* width, int* intervalType, bool* adjustRange, bool* adjustColours);
    // Layout mode keeps no picture of a window that goes.
    void forgetLayoutSnapshot(RWindow* window) { layoutPictures.remove(window); }
    // Writes the animation (its frames labelled frameLabel) to the file; the frames written.
    virtual int saveAnimation(RAnimation& animation, const QString& frameLabel, const QString& path);
    // The one modeless calculator window, created when missing.
    void showCalculator();
    DlgCalculatorUtil* calculatorUtil() const { return calculatorPtr; }
    // Where the next duplicate and outlier question opens; the dialogs write back where they ended.
    QPoint dupsDialogPos {500, 20};
    QPoint outlsDialogPos {500, 20};
    // The data window whose patch the point tool of command 400 takes.
    QPointer<RDataWindow> patchWindow;

public slots:
    // The polygon of the patch tool: named and stored for three or more vertices; the arrays are
    // released in every case.
    void definePatch(RPointGetter* getter, double* x, double* y, int count);
    // Null forgets the calculator window (its destroyed signal).
    void setCalculatorUtil(DlgCalculatorUtil* util = nullptr) { calculatorPtr = util; }

private:
    DlgCalculatorUtil* calculatorPtr = nullptr;
    // ---- end of tool, window and station commands ----

private:
    static RMainWindow* pInstance;

    bool makeRunDir(const QString& runFolder);
    // Removes the run directories beside this run's whose processes have ended; how many went.
    int removeDeadRunDirs();
    void removeRunDir();
    void createStatusPanes();
    void createViewControls(int canvasWidth, int canvasHeight);

    std::unique_ptr<RProgress> progress;
    std::unique_ptr<RConfig> settings;
    std::unique_ptr<RCollectionManager> manager;
    std::unique_ptr<RDivaManager> diva;
    std::unique_ptr<RMapLayerSeriesFamily> mapFamily;

    QWidget* central = nullptr;
    QHBoxLayout* controlsRow = nullptr;
    QVBoxLayout* column = nullptr;
    QPushButton* plusBtn = nullptr;
    QPushButton* undoBtn = nullptr;
    QPushButton* redoBtn = nullptr;
    QPushButton* gridBtn = nullptr;
    QPushButton* saveBtn = nullptr;
    QTabBar* tabBar = nullptr;
    QScrollArea* scroll = nullptr;
    RCanvas* canvasPtr = nullptr;
    QList<QLabel*> panes;
    int statDockWidth = 200;
    // The place the settings gave and where the start's random offset put the window.
    QPoint settingsPlace;
    QPoint startPlace;

    QString homeDir;
    QString installDir;
    QString binaryDir;
    QString installCoastDir;
    QString installIncludeDir;
    QString userDir;
    QString docDir;
    QString tempBaseDir;
    QString runTmpDir;
    QString userGuide;
    QString sessionLog;
    QString etopo2Path;
    QString gebco1Path;
    QString browserCommand = QStringLiteral("xdg-open");
    QString viewerCommand = QStringLiteral("xdg-open");

    bool windowShown = false;
    bool batchMode = false;
    // Command files running, one inside another; what the boxes and notices told their line.
    int batchRuns = 0;
    QStringList unshownBoxes;
    QStringList notices;
    bool cmdFileFailed = false;
    bool viewer3D = false;
    bool transposedExport = false;
    bool highlight = true;
    bool settingsWrittenAtClose = false;
    int popupCtx = 0;
    QVector<QAction*> actionTable;
    int lastCmdId = 0;
    QHash<int, CommandHandler> commands;
    // The status bar's minimum height as the status pane's text last asked for it; 0 for one line.
    int fittedStatusBarHeight = 0;
    // The lines beyond the first that the status text took at the last fit, with what they depend on.
    struct StatusFit
    {
        QString text;
        int width = -1;
        QFont font;
        int extra = 0;
    } fitted;
    // The widest text of each short pane in the font it was measured in: the panes are laid out
    // several times a start, and measuring their texts was most of it.
    struct PaneWidest
    {
        QFont font;
        int width = -1;
    };
    PaneWidest paneWidest[sbPanesCount];
    int plusMk = 0;
    bool layoutChangedFlag = false;
    RVarIdentifier currVar {0, RVarIdentifier::MetaVar};
    QVector<RMenu*> menuTable;
    // The menu bar's menus whose entries come at their first use.
    QList<int> pendingMenus;
    int menuLevel = 0;
    QStringList recentList;
    // The addresses opened this run with their user information, by the entry they are stored as.
    QHash<QString, QString> fullAddresses;
    QString identificationTitle;
    QString derivedVarName;
};
