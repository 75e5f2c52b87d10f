#pragma once

#include "derived/RDrvdVariable.h"
#include "science/OceanCarbonate.h"
#include "util/CBFunctor.h"
#include "util/CNVINFO.h"

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QVector>

class QDateTime;
class QLabel;
class QUrl;
class RDrawingSurface;
class RCollection;
class RDivaManager;
class RGeographicMap;
class RMapLayerSeriesFamily;
class RView;
class RWindow;
class RCollectionManager;
class RConfig;
class RProgress;
class RScriptedDialog;
class RWindowServices;
class RField;
class RProjector;

// What the completion of a new derived variable asks of the main window and the dialogs
// behind it. The main window implements it; every question answers false (or -1) when
// cancelled.
class RDerivedVarServices
{
public:
    using IdentifyCallback = CBFunctor2wRet<const QString, int*, bool>;

    virtual ~RDerivedVarServices() = default;

    // The collection and view state the completion works on.
    virtual RCollection* currentCollection() = 0;
    // The current view's map projector; null without a view.
    virtual RProjector* currentMapProjector() = 0;
    // The program settings, one object for the whole run.
    virtual RConfig* programSettings() = 0;
    // Both end with "/".
    virtual QString userDirectory() = 0;
    virtual QString includeDirectory() = 0;
    virtual bool isBatchMode() = 0;
    // The name the identification dialog shows.
    virtual QString currentDerivedVarName() = 0;
    virtual void setCurrentDerivedVarName(const QString& name) = 0;
    // Reports a failure the user must know of.
    virtual void errorMessage(const QString& text) = 0;

    // Questions and dialogs.
    // False in batch mode or without a collection.
    virtual bool identifyVariable(QString label, int* id) = 0;
    virtual bool getReferenceValue(RefVar which, const QString& title, double* value) = 0;
    // mode 0 open, 3 save.
    virtual bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                                QString& path, bool overwriteQuestion, const QString& presetFilter) = 0;
    virtual bool selectItem(const QString& title, const QString& label, const QList<QString>& items, int* index,
                            int width, int height) = 0;
    // mode -1: one or more, else exactly one.
    virtual bool selectItems(const QString& title, const QStringList& items, const QList<int>& ids,
                             QList<int>* chosenIds, int mode) = 0;
    // The chosen index of the list, -1 when cancelled.
    virtual int selectConversion(const QString& label, const QString& targetLabel, const QList<CNVINFO>* list,
                                 int preset) = 0;
    // A pressure of 1e10 or a temperature of 2e10 means a value from a variable.
    virtual bool editCarbonSettings(const QString& title, RCollection* collection, DRVDVART::VarType kind,
                                    QEL::CO2EquConstants* constants, OCSInputType* inputType, double* inputPressure,
                                    double* inputTemperature, double* outputPressure, double* outputTemperature,
                                    QEL::pH_Scale* inputScale, QEL::pH_Scale* outputScale) = 0;
    // unit 0 years, 1 days, 2 hours since the date.
    virtual bool editTimeSettings(int* unit, int* year, int* month, int* day) = 0;
    virtual bool editExpression(RCollection* collection, QString& name, QString& units, int& decimals,
                                QString& expression, QVector<int>* inputIds, bool* saveAs) = 0;
    virtual bool editAggregatedVar(const QString& title, RCollection* collection, QString* name, QString* units,
                                   int* decimals, QVector<int>* inputIds, QVector<int>* iParams,
                                   QVector<double>* fParams, int mode) = 0;
    virtual bool composePatches(RCollection* collection, QStringList& files) = 0;
    // Loads the chosen data set into field; dataPath receives its data file.
    virtual bool selectReferenceData(const QString& path, RField* field, QString* out1, QString* dataPath) = 0;

    // What an import run asks. The defaults stand for a run without a window: nothing is
    // there and every question is cancelled.
    // The program settings file; empty when there is none.
    virtual QString settingsFilePath() { return QString(); }
    // The run's temporary folder; empty when the run has none.
    virtual QString tmpDirPath() { return QString(); }
    // Null without a progress display.
    virtual RProgress* progressReporter() { return nullptr; }
    // Busy indication; null without a window.
    virtual RWindowServices* windowServices() { return nullptr; }
    // Captions the variable identification dialog.
    virtual void setVarIdentificationTitle(const QString& title) { (void)title; }
    virtual QList<QUrl> sideBarUrlList();
    // Several existing files; empty when cancelled.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& startDir, const QString& filters,
                                         const QString& presetFilter, const QList<QUrl>& places);
    virtual void showMessageBox(const QString& title, const QString& text, const QString& informativeText,
                                QMessageBox::Icon icon);
    // Runs a dialog through the window; true when accepted. The dialog's results are set by then.
    virtual bool answerDialog(RScriptedDialog& dialog)
    {
        (void)dialog;
        return false;
    }
    // The window's collection manager; null without one.
    virtual RCollectionManager* collectionManager() { return nullptr; }
    // A status-bar text of the pane.
    virtual void setSBMessage(int pane, const QString& text, const QString& toolTip)
    {
        (void)pane;
        (void)text;
        (void)toolTip;
    }
    // A yes-or-no question (with a Cancel button when asked); the default answer when not shown.
    virtual QMessageBox::StandardButton yesNoQuery(const QString& title, const QString& text,
                                                   QMessageBox::StandardButton defaultAnswer, bool withCancel)
    {
        (void)title;
        (void)text;
        (void)withCancel;
        return defaultAnswer;
    }
    // Re-announces the current station and sample of the current view.
    virtual void reloadCurrent() { }

    // What the map and data windows read of the main window. The defaults stand for a run
    // without a window: nothing is there and nothing is shown.
    // The installation's program directory, where the outside programs lie; ends with "/".
    virtual QString programDirectory() { return QString(); }
    virtual RView* currentView() { return nullptr; }
    virtual RDrawingSurface* canvas() { return nullptr; }
    // Owned by the main window; null without one.
    virtual RMapLayerSeriesFamily* mapLayerSeriesFamily() { return nullptr; }
    virtual RDivaManager* divaManager() { return nullptr; }
    virtual bool isMaximized() { return false; }
    // The status-bar labels; the first two serve the point tool.
    virtual QList<QLabel*> statusLabels() { return QList<QLabel*>(); }
    virtual QString appIdentifierString(bool withVersion, bool withPlatform, bool withDate, bool withUser);
    // Shown stations, view name, section and filter state.
    virtual void updateStatusBarModePane(RView* view) { (void)view; }
    // The graphics-object actions follow the current object.
    virtual void enableActionCurrGOChanged() { }
    // Rebuilds the list of the dock window of an id (2: current sample).
    virtual void updateDockWidgetList(int dockWindowId) { (void)dockWindowId; }
    // An integer from the user; false when cancelled.
    virtual bool getInteger(const QString& title, const QString& label, int value, int min, int max, int step,
                            int* result);
    // Points in the window's user coordinates into x and y (room for maxPoints); n receives
    // their number. False when cancelled.
    virtual bool getPoints(RWindow* window, double* x, double* y, int maxPoints, int* n);
    // The local time: the notes below are dated with it and the annotation text functions show it.
    virtual QDateTime currentDateTime();

    // What a view asks of the main window. The defaults stand for a run without a window.
    // Sets the application status (1 no collection, 2 ready, ...) with a status-bar text.
    virtual void setAppStatus(int status, const QString& text);
    // The view buttons: save marked when modified, undo and redo active as the history allows.
    virtual void updateCurrentViewControls(RView* view) { (void)view; }
    // Rebuilds the undo and redo menus; the last memo of each list is the next step.
    virtual void setupUndoRedoMenus(const QStringList& redoMemos, const QStringList& undoMemos)
    {
        (void)redoMemos;
        (void)undoMemos;
    }
    // The z-variable action is enabled only for an existing data window with a z axis.
    virtual void enableActionScopeChanged(int windowId) { (void)windowId; }
    // The pick-list commands follow the pick list and the current station.
    virtual void enableMenuPickList() { }
    // The dock windows: 0 current station, 1 isosurface values, 2 current sample.
    virtual void showDockWindows() { }
    virtual void hideDockWindows() { }
    virtual void clearDockWidget(int dockWindowId) { (void)dockWindowId; }
    // The dock refills itself at its next update.
    virtual void setDockWidgetStale(int dockWindowId) { (void)dockWindowId; }
    // The run's session log; empty when the run keeps none.
    virtual QString sessionLogPath() { return QString(); }
    // Appends "FAILURE", "SUCCESS" or "INFO" (kind 0, 1, 2), a tab and the text as one line to the
    // session log; false when there is none or it cannot be written.
    bool appendLogRecord(int kind, const QString& text);
    // The user folder's "palettes/" folder, the name and ".pal" when missing, native separators.
    QString palettePathFromName(const QString& name);
    // Switches the map to the series "GlobHR" when the folder of its series does not exist;
    // whether it switched.
    bool validateLayerSeries(RGeographicMap* map);
    // Notes shown at most once in a while, dated in the program settings' group "Recent DlgShows":
    // true when more whole minutes than given have passed since the key was last remembered.
    bool shouldShowDlg(const QString& key, int minutes);
    void rememberDlgShow(const QString& key);

    // The window the dialogs and message boxes answer through instead of showing widgets; null
    // when none is installed. The main window installs itself; so do tests and batch runs.
    static RDerivedVarServices* installed();
    // Null uninstalls.
    static void install(RDerivedVarServices* window);

    // Services built on the above.
    // The new variable (owned by the caller, in no set yet) or null; reason() tells why.
    RDrvdVariable* newDerivedVariable(const RDrvdVarInfo* info);
    // Why the last newDerivedVariable gave null; empty when it gave a variable or gave no reason.
    QString lastCompletionReason() const { return completionReason; }
    // include directory + "atmhist/" + the kind's history file.
    QString traceGasHistoryFilePath(DRVDVART::VarType type);
    static QString traceGasHistoryFilePath(const QString& includeDir, DRVDVART::VarType type);
    // Bound to identifyVariable.
    IdentifyCallback varIdentificationCallback()
    {
        return IdentifyCallback([this](const QString label, int* id) { return identifyVariable(label, id); });
    }

private:
    QString completionReason;
};
