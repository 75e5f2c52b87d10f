#pragma once

#include "util/CBFunctor.h"
#include "util/QEL.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QDateTime;
class QDialog;
class QLabel;
class QObject;
class QPainter;
class QPixmap;
class QELQualityFlagSet;
class QELSampleFilter;
class QRect;
class QRectF;
class QWidget;
class RDrawingSurface;
class RCollection;
class RCollectionManager;
class RConfig;
class RDataWindow;
class RDivaManager;
class RMapLayerSeriesFamily;
class RMapWindow;
class RProgress;
class RProjector;
class RScriptedDialog;
class RView;
class RWindow;
class RWindowServices;

// What code below the main window asks of it: its folders and settings, its state, the busy
// indication, the status bar, and every box, question and file dialog. The main window
// implements it; tests and batch runs install their own. Each default stands for a run without
// a window: nothing is there, nothing is shown and every question is cancelled.
class RMainWindowServices
{
public:
    using IdentifyCallback = CBFunctor2wRet<const QString, int*, bool>;

    // The standard button codes of the questions.
    enum Answer { Yes = 0x00004000, No = 0x00010000, Cancel = 0x00400000 };
    // The icons of message boxes.
    enum Icon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3, Question = 4 };
    // The answers of the question for one of a series of items.
    enum Confirmation { ConfirmClosed = -1, ConfirmNo = 0, ConfirmYes = 1, ConfirmYesToAll = 2, ConfirmNoToAll = 3 };
    // How a text question shows what is typed, as QLineEdit does.
    enum EchoMode { EchoNormal = 0, EchoNone = 1, EchoPassword = 2, EchoPasswordOnEdit = 3 };

    virtual ~RMainWindowServices() = default;

    // The window the dialogs and message boxes answer through instead of showing widgets; null
    // when none is installed. The main window installs itself; so do tests and batch runs.
    static RMainWindowServices* installed();
    // Null uninstalls.
    static void install(RMainWindowServices* window);

    // The run.
    // True while a command file or another batch run executes; questions are then not shown.
    virtual bool isBatchMode() { return false; }
    // The program settings, one object for the whole run; null without them.
    virtual RConfig* programSettings() { return nullptr; }
    // The program settings file; empty when there is none.
    virtual QString settingsFilePath() { return QString(); }
    // The run's temporary folder; empty when the run has none.
    virtual QString tmpDirPath() { return QString(); }
    // The folders; each ends with "/". The installation's program directory is where the
    // outside programs lie.
    virtual QString userDirectory() { return QString(); }
    virtual QString includeDirectory() { return QString(); }
    virtual QString programDirectory() { return QString(); }
    // The installation the run uses; empty without one.
    virtual QString installDirectory() { return QString(); }
    // The configured web browser and text viewer commands; both empty without a window.
    virtual void programCommands(QString& browser, QString& viewer) const
    {
        browser.clear();
        viewer.clear();
    }
    // The run's session log; empty when the run keeps none.
    virtual QString sessionLogPath() { return QString(); }
    // The program identification of logs, exports and file headers: the name, the version,
    // "64 bit" and the platform, as the flags ask. Without a window only name and version.
    virtual QString appIdentifierString(bool withName, bool withVersion, bool with64Bit, bool withPlatform);
    // The local time: the notes below are dated with it and the annotation text functions show it.
    virtual QDateTime currentDateTime();
    // Null without a progress display.
    virtual RProgress* progressReporter() { return nullptr; }
    // Busy indication; null without a window.
    virtual RWindowServices* windowServices() { return nullptr; }

    // The window's state; null without it.
    virtual RCollection* currentCollection() { return nullptr; }
    virtual RCollectionManager* collectionManager() { return nullptr; }
    virtual RView* currentView() { return nullptr; }
    // The current view's map projector.
    virtual RProjector* currentMapProjector() { return nullptr; }
    // The id (1..n) of the data window selected on the current view's canvas; 0 when none is.
    virtual int currentDataWindowId() { return 0; }
    virtual RDrawingSurface* canvas() { return nullptr; }
    // The canvas's current-station highlight flag; the setter also schedules a repaint. The
    // dialogs switch it off while they exist.
    virtual bool canvasHighlight() { return false; }
    virtual void setCanvasHighlight(bool on) { (void)on; }
    // Owned by the main window.
    virtual RMapLayerSeriesFamily* mapLayerSeriesFamily() { return nullptr; }
    virtual RDivaManager* divaManager() { return nullptr; }
    virtual bool isMaximized() { return false; }
    // The parent of the dialogs and boxes the window shows; null without a window.
    virtual QWidget* mainWidget() { return nullptr; }
    // The dialogs open now: while above 0 the view buttons and the view tabs ignore the user.
    int openDialogCount() const { return dialogCount; }
    void setOpenDialogCount(int count) { dialogCount = count; }
    // The name the variable identification dialog shows.
    virtual QString currentDerivedVarName() { return QString(); }
    virtual void setCurrentDerivedVarName(const QString& name) { (void)name; }
    // Captions the variable identification dialog.
    virtual void setVarIdentificationTitle(const QString& title) { (void)title; }
    // Asks the user to identify the collection variable of a key-variable label; the default
    // asks nothing and identifies nothing.
    virtual IdentifyCallback varIdentificationCallback();

    // The status bar, the menus and the dock windows.
    // The status-bar labels; the first two serve the point tool.
    virtual QList<QLabel*> statusLabels() { return QList<QLabel*>(); }
    // A status-bar text of the pane.
    virtual void setSBMessage(int pane, const QString& text, const QString& toolTip)
    {
        (void)pane;
        (void)text;
        (void)toolTip;
    }
    // Sets the application status (1 no collection, 2 ready, ...) with a status-bar text.
    virtual void setAppStatus(int status, const QString& text);
    // Shown stations, view name, section and filter state.
    virtual void updateStatusBarModePane(RView* view) { (void)view; }
    // The view buttons: save marked when modified, undo and redo active as the history allows.
    virtual void updateCurrentViewControls(RView* view) { (void)view; }
    // Rebuilds the undo and redo menus; the last memo of each list is the next step.
    virtual void setupUndoRedoMenus(const QStringList& redoMemos, const QStringList& undoMemos)
    {
        (void)redoMemos;
        (void)undoMemos;
    }
    // The graphics-object actions follow the current object.
    virtual void enableActionCurrGOChanged() { }
    // The z-variable action is enabled only for an existing data window with a z axis.
    virtual void enableActionScopeChanged(int windowId) { (void)windowId; }
    // The pick-list commands follow the pick list and the current station.
    virtual void enableMenuPickList() { }
    // Re-announces the current station and sample of the current view.
    virtual void reloadCurrent() { }
    // The dock windows: 0 current station, 1 isosurface values, 2 current sample.
    virtual void showDockWindows() { }
    virtual void hideDockWindows() { }
    virtual void clearDockWidget(int dockWindowId) { (void)dockWindowId; }
    // Rebuilds the list of the dock window of an id.
    virtual void updateDockWidgetList(int dockWindowId) { (void)dockWindowId; }
    // The dock refills itself at its next update.
    virtual void setDockWidgetStale(int dockWindowId) { (void)dockWindowId; }
    // Refreshes the values the dock windows show, their tables kept.
    virtual void updateDockContents() { }
    // Makes the dock windows of an open collection; without a window there are none.
    virtual void createDockWindows(RCollection* collection, int isoVarCount)
    {
        (void)collection;
        (void)isoVarCount;
    }
    virtual bool hasStationDock() { return false; }

    // Boxes and questions. The callers below go through the free functions further down, which
    // show nothing in batch mode.
    // Reports a failure the user must know of.
    virtual void errorMessage(const QString& text) { (void)text; }
    // A box with an OK button; icon one of Icon.
    virtual void showMessageBox(const QString& title, const QString& text, const QString& informativeText, int icon);
    // A box that batch mode keeps from showing: a command-file run names its text as the reason of
    // the line that failed. The default forgets it.
    virtual void noteUnshownBox(const QString& title, const QString& text, const QString& informativeText, int icon)
    {
        (void)title;
        (void)text;
        (void)informativeText;
        (void)icon;
    }
    // Something the user must learn that asks for no answer, such as a part of a view document
    // that could not be applied: the window shows it in its status bar and the session log, a
    // command-file run as a warning of its line. The default drops it.
    virtual void showNotice(const QString& text) { (void)text; }
    // A yes-or-no question (with a Cancel button when asked): Yes, No or Cancel. A keep-asking
    // flag that is false, or an answer other than Yes that clears it, gives No (Cancel when
    // offered) unasked; the free function below gives the default answer in batch mode.
    virtual int yesNoQuery(const QString& title, const QString& text, bool* keepAsking, int defaultAnswer,
                           bool withCancel)
    {
        (void)title;
        (void)text;
        (void)keepAsking;
        (void)withCancel;
        return defaultAnswer;
    }
    // The status's message for the path in a warning box; nothing for NoErr and UserAbort.
    virtual void errorMessageBox(QEL::Status status, const QString& title, const QString& path);
    // The text the user reads for a status; the path fills the texts that name a file or folder.
    static QString errorMsgFromStatus(QEL::Status status, const QString& path);
    // Yes, Yes to All, No and No to All for one of a series of items (a Confirmation); closed
    // when the question was closed or not shown.
    virtual int confirmation(const QString& title, const QString& text);
    // A message whose Details button shows the text file, with an Undo button when asked; true
    // for OK, false for Undo, Escape or when not shown.
    virtual bool messageBoxWithDetails(const QString& title, const QString& text, const QString& detailsFilePath,
                                       bool withUndo);
    // A line of text, preset with text; false when cancelled.
    virtual bool getText(const QString& title, const QString& label, QString* text);
    // The same shown as echoMode (an EchoMode) says. The default asks the plain question for the
    // normal echo mode and nothing otherwise.
    virtual bool getText(const QString& title, const QString& label, QString* text, int echoMode);
    // An integer in min..max; false when cancelled.
    virtual bool getInteger(const QString& title, const QString& label, int value, int min, int max, int step,
                            int* result);
    virtual bool selectItem(const QString& title, const QString& label, const QList<QString>& items, int* index,
                            int width, int height);
    // mode -1: one or more, else exactly one.
    virtual bool selectItems(const QString& title, const QStringList& items, const QList<int>& ids,
                             QList<int>* chosenIds, int mode);
    // Points in the window's user coordinates into x and y (room for maxPoints); n receives
    // their number. False when cancelled.
    virtual bool getPoints(RWindow* window, double* x, double* y, int maxPoints, int* n);
    // True when the mouse tools on the canvas take their points and corners from getPoints
    // instead of the mouse: windows that script a run. The main window lets the mouse give them.
    virtual bool scriptsCanvasTools() { return false; }

    // The mouse tools on the canvas widget over a window: they draw their rubber shape into the
    // picture with the painter, show their instructions and coordinates in the two labels (with
    // the decimals), report once through their callback after the start has returned (only while
    // the receiver lives) and then delete themselves. The start gives the tool, or null when none
    // could start (the default).
    struct CanvasTool
    {
        QWidget* widget = nullptr;
        RWindow* window = nullptr;
        QPixmap* picture = nullptr;
        QPainter* painter = nullptr;
        QLabel* instructions = nullptr;
        QLabel* coordinates = nullptr;
        int xDecimals = 2;
        int yDecimals = 2;
        QObject* receiver = nullptr;
    };
    // The tool, the points in the window's user coordinates and their number.
    using PointsDone = std::function<void(QObject* tool, double* x, double* y, int n)>;
    // The window and the rectangle in its projected coordinates (see startZoomer).
    using RectDone = std::function<void(RWindow* window, const QRectF& rect)>;
    // Up to maxPoints clicked points into x and y, inside area unless it is empty; a closed tool
    // collects the corners of a polygon. The application status is picking points meanwhile.
    virtual QObject* startPointGetter(const CanvasTool& tool, double* x, double* y, int maxPoints, const QRect& area,
                                      bool closed, int color, int alpha, const PointsDone& done);
    // The rubber rectangle from (x1, y1) upper left to (x2, y2) lower right in projected
    // coordinates; done receives it (x and width along the left-to-right axis, y the upper edge),
    // or QRectF(-1e10, -1e10, 0, 0) when aborted. The application status is zooming meanwhile.
    virtual QObject* startZoomer(const CanvasTool& tool, double x1, double y1, double x2, double y2,
                                 const RectDone& done);

    // File dialogs.
    // mode 0 open, 3 save; true with the chosen path.
    virtual bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                                QString& path, bool overwriteQuestion, const QString& presetFilter);
    // Several existing files; empty when cancelled.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& startDir, const QString& filters,
                                         const QString& presetFilter, const QList<QUrl>& places);
    virtual QList<QUrl> sideBarUrlList();
    // True when the file may be written: nothing is there, or the user agrees to replace it.
    virtual bool confirmFileOverWrite(const QString& path);

    // Runs a dialog through the window; true when accepted. The dialog comes with its form built;
    // an answer that ends it by its buttons has set its results by then. The default runs the form
    // modally and answers a form without widgets as cancelled.
    virtual bool answerDialog(RScriptedDialog& dialog);
    // Runs a message box, input dialog or file dialog built by the standard dialogs; returns what
    // QDialog::exec returns. The default shows it modally.
    virtual int runStandardDialog(QDialog& dialog);
    // The flag choice of the quality-flag commands (see DlgAssignQF); true when a flag of the
    // scheme was chosen. The default runs the dialog through answerDialog.
    virtual bool assignQFDialog(const QString& text, const QELQualityFlagSet& scheme, int preset, int* newFlag,
                                int* condition, int* compareFlag, bool showConditions);
    // The sample-filter dialog on the filter (see DlgSampleFilter); 1 when it was changed, else 0
    // with the filter as it came. The default runs the dialog through answerDialog.
    virtual int sampleFilterDialog(QELSampleFilter* filter, RCollection* collection, RView* view,
                                   const QString& title, bool rangePage, bool qualityPage);
    // The parameters of the geostrophic-flow export (see DlgGeostrophyPrms); true when accepted,
    // with the four outputs set. The default runs the dialog through answerDialog.
    virtual bool geostrophyParamsDialog(RCollection* collection, int* refVarId, double* refValue,
                                        double* minDistance, double* equatorBand);
    // The WHP exchange export's options (DlgExportFileProperties of type 4: data filter, data
    // flags, data errors) and its header stamp (DlgWoceWhpExportStamp over the settings); true
    // when accepted, the outputs then set. The defaults run the dialogs through answerDialog.
    virtual bool whpxExportOptionsDialog(RCollection* collection, bool* applySampleFilter, bool* dataQualityFlags,
                                         bool* dataErrors);
    virtual bool whpxExportStampDialog(RConfig* settings, QString* division, QString* institution, QString* initials,
                                       QString* comments);
    // The SeaDataNet aggregation options (see DlgSdnAggregationProperties): the algorithm (1 Best-Of,
    // 0 Use-All) and the per-sample infos flag, both written only when accepted. The default runs the
    // dialog on the main widget.
    virtual bool sdnAggregationDialog(int* algorithm, int* perSampleInfos);
    // The resolution of an image export in dpi for a screen of screenDpi (see DlgResolution); true
    // when accepted, with dpi set. The default runs the dialog through answerDialog.
    virtual bool imageResolutionDialog(int screenDpi, int* dpi);

    // Help and the text viewer.
    // Opens the user guide; the default shows nothing.
    virtual void spawnHelp(const QString& topic) { (void)topic; }
    // Shows the file in the configured text viewer, creating it empty first when asked; false
    // when it does not exist (and is not created) or no viewer starts.
    virtual bool spawnViewer(const QString& path, bool createIfMissing)
    {
        (void)path;
        (void)createIfMissing;
        return false;
    }

    // The collection screen, the view tab bar and the window's collection services.
    // Saves the closing collection's dock layout, removes the docks, hides the tab bar and the
    // view buttons and draws the start picture.
    virtual void setStartScreen(RCollection* collection) { (void)collection; }
    // Creates the docks and shows the view controls for the opened collection and its first view.
    // The view is registered as a tab by the collection manager when the window did not.
    virtual void setCollectionScreen(RCollection* collection, RView* firstView)
    {
        (void)collection;
        (void)firstView;
    }
    // The view tab bar: one tab per view, its text the view's tab name. Without a window the
    // texts are kept here, so that tab names stay unique in runs without one.
    virtual void addTab(const QString& text) { tabs << text; }
    // The first tab of that text.
    virtual void removeTab(const QString& text) { tabs.removeOne(text); }
    virtual void renameTab(const QString& oldText, const QString& newText);
    virtual void setCurrentTab(const QString& text) { currentTab = text; }
    virtual QStringList tabTexts() { return tabs; }
    // -1 when no tab has that text.
    int tabIndexOf(const QString& text) { return tabTexts().indexOf(text); }
    virtual void setWindowTitle(const QString& title) { (void)title; }
    // Yes, No or Cancel for saving the modified views; No at once for an empty list.
    virtual int yesNoQueryViewSave(const QStringList& viewNames, const QString& title);
    // The access mode and the user count in the access pane of the status bar.
    virtual void setSBaccessPane(QEL::AccessMode mode, int userCount)
    {
        (void)mode;
        (void)userCount;
    }
    virtual void clearSBPanes() { }
    // Enables the menu actions for the application status.
    virtual void enableActionStatusChanged(int status) { (void)status; }
    // The collection path at the top of the recent list.
    virtual void addToRecent(const QString& path) { (void)path; }
    // The directory of the most recent collection, else the user directory's "data/".
    virtual QString mostRecentCollectionPath() { return userDirectory() + QStringLiteral("data/"); }
    // Asks whether to retry when the collection is used elsewhere; true for Yes.
    virtual bool collDel(QString text);
    // With draw, the current view is redrawn, marked modified when markModified is not 0.
    virtual void drawCanvas(bool draw, int markModified)
    {
        (void)draw;
        (void)markModified;
    }
    // Rebuilds the tables of every dock window.
    virtual void updateDockLists() { }
    // The previous value; in batch mode no box is shown and questions take their default.
    virtual bool setBatchMode(bool on)
    {
        (void)on;
        return isBatchMode();
    }

    // What the current view shows as graphics-object files (app/RMainWindowGobExports.cpp): each
    // asks for the file (starting in the program settings' "Recent" "GObjectDir") when there is
    // something to write, and does nothing without a collection or a window to export from.
    void gobExportStationDots(RMapWindow* mapWindow);
    void gobExportSelPolygon();
    void gobExportSectionPolygon();
    void gobExportSectionStationLabels(RDataWindow* window);
    void gobExportSampleDots(RDataWindow* window);
    void gobExportContours(RDataWindow* window);

    // What the general settings dialog reads and sets of the window. The full canvas sizes are
    // in device pixels for the current screen, 0 without a window; the text point size is the
    // settings' text size (0 the platform's); the user directory ends with "/"; the synchronisation flag is the canvas's
    // axis-range synchronisation of the open collection.
    virtual int fullCanvasWidth() { return 0; }
    virtual int fullCanvasHeight() { return 0; }
    virtual void showMaximizedWindow() { }
    virtual void setTextPointSize(int points) { (void)points; }
    // The text size of a settings file that stores none.
    static constexpr int defaultTextPointSize = 10;
    virtual void setProgramCommands(const QString& browser, const QString& viewer)
    {
        (void)browser;
        (void)viewer;
    }
    virtual void setUserDirectory(const QString& path) { (void)path; }
    virtual bool canvasSynchronizesRanges() { return true; }
    virtual void setCanvasSynchronizesRanges(bool on) { (void)on; }

    // Services built on the above.
    // Appends "FAILURE", "SUCCESS", "INFO" or "WARNING" (kind 0 to 3), a tab and the text as one line to the
    // session log; false when there is none or it cannot be written. Addresses in the text lose
    // their user information ("user:password@").
    bool appendLogRecord(int kind, const QString& text);
    // The user folder's "palettes/" folder, the name and ".pal" when missing, native separators.
    QString palettePathFromName(const QString& name);
    // The user directory's resources: the names of the ".pal" files of "palettes/", and the ".nc"
    // files of "bathymetry/" as base names or, with fullPaths, as paths.
    virtual QStringList palettesList();
    virtual QStringList griddedBathymetryResourceList(bool fullPaths);
    // Notes shown at most once in a while, dated in the program settings' group "Recent DlgShows":
    // true when more whole minutes than given have passed since the key was last remembered.
    bool shouldShowDlg(const QString& key, int minutes);
    void rememberDlgShow(const QString& key);

protected:
    QStringList tabs;
    QString currentTab;
private:
    int dialogCount = 0;
};

// The boxes and questions of code below the main window, asked of a window that may be null.
// Nothing is shown, and nothing accepted, without a window or in batch mode.
void messageBox(RMainWindowServices* window, const QString& title, const QString& text,
                const QString& informativeText, int icon);
// The default answer without a window or in batch mode.
int yesNoQuery(RMainWindowServices* window, const QString& title, const QString& text, int defaultAnswer,
               bool withCancel);
// The main window's question: the default answer unasked without a window or in batch mode,
// the keep-asking flag (may be null) then untouched.
int yesNoQuery(RMainWindowServices* window, const QString& title, const QString& text, bool* keepAsking,
               int defaultAnswer, bool withCancel);
// -1 without a window or in batch mode.
int confirmation(RMainWindowServices* window, const QString& title, const QString& text);
bool messageBoxWithDetails(RMainWindowServices* window, const QString& title, const QString& text,
                           const QString& detailsFilePath, bool withUndo);
bool getTextDlg(RMainWindowServices* window, const QString& title, const QString& label, QString* text);
bool getTextDlg(RMainWindowServices* window, const QString& title, const QString& label, QString* text,
                int echoMode);
bool getIntegerDlg(RMainWindowServices* window, const QString& title, const QString& label, int value, int min,
                   int max, int step, int* result);
bool getFileNameDlg(RMainWindowServices* window, const QString& caption, int mode, const QString& filters,
                    const QString& startDir, QString& path, bool confirmOverwrite, const QString& presetFilter);
QStringList getOpenFileNamesDlg(RMainWindowServices* window, const QString& caption, const QString& startDir,
                                const QString& filters, const QString& presetFilter, const QList<QUrl>& places);
