#pragma once

#include "util/QEL.h"
#include "collection/QELCollection.h"
#include "collops/RCollectionTemplates.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RVarIdentifier.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QELCollectionInfo;
class QELQualityFlagSet;
class QELVariable;
class QTextStream;
class RCollection;
class RField3D;
class RGeographicMap;
class RValidStatSet;
class RImporter;
class RMainWindowServices;
class RProgress;
class RStation;
class RSection;
class RView;

// The document controller of the main window: it owns the one open collection and the views
// that show it, one tab each, and knows which view is current. The current view lends its
// derived variables to the collection. Walks over the views go in tab-name order.
class RCollectionManager : public QObject
{
    Q_OBJECT

public:
    // Without a window nothing is shown and every question takes its default answer.
    explicit RCollectionManager(RMainWindowServices* mainWindow = nullptr);
    ~RCollectionManager() override;
    RCollectionManager(const RCollectionManager&) = delete;
    RCollectionManager& operator=(const RCollectionManager&) = delete;

    // The titles of the built-in collection templates; empty for an id without one.
    void setCollectionTemplateTitles();
    QString collectionTemplateTitle(int templateId) const;

    bool isCollectionOpen() const;
    // A netCDF-backed collection read from a remote address.
    bool isCollectionRemote() const;
    // Makes the importer whose reader becomes the engine of a netCDF file being opened; without
    // one (the default) it is the netCDF import action's, whose reader reads the file or server.
    using NetCdfImporterMaker = std::function<std::unique_ptr<RImporter>(RMainWindowServices* window)>;
    void setNetCdfImporterMaker(NetCdfImporterMaker maker) { makeNetCdfImporter = std::move(maker); }
    // The current collection; null when none is open.
    RCollection* collection() const { return current; }

    // File>New: closes the collection (after the question about the other modified views, whose
    // Cancel keeps it open), asks for the new file and its template and creates it. The created
    // collection's path, empty when nothing was created; the caller opens it.
    QString newAppFile();
    // Creates the defined collection at path, which gets ".qel" and may become a unique name; an
    // existing one is replaced after the user agreed (or in batch mode), unless a program run uses
    // it. customize, outside batch mode, lets the user edit the variables and properties of the
    // definition first (a change of the data variables drops its key-variable associations).
    // CollCreateErr for a definition without meta or data variables, UserAbort when refused or
    // cancelled, else the storage's status. The collection is not opened.
    QEL::Status createCollection(QString& path, QELCollectionInfo* info, bool customize);
    QEL::Status createCollectionByCollectionTemplate(QString& path, CollectionTemplate templateId, bool customize);
    // The definition of a template file the user picks: a collection file, or a spreadsheet
    // exchange file whose header defines the variables. UserAbort when none is picked.
    QEL::Status createCollectionByFileTemplate(QString& path, bool customize);
    QEL::Status createCollectionByTemplateCollection(QString& path, const QString& templatePath, bool customize);
    // templatePath: the user template folder and the base name of the ".qel" definition and the
    // ".kvs" key-variable associations beside it.
    QEL::Status createCollectionByUserTemplate(QString& path, const QString& templatePath, bool customize);
    // The user's template folder, "templates/collections/" in the user directory.
    QString userTemplateDirectory() const;
    // Closes the open collection and opens the collection file, netCDF file or remote netCDF
    // address in a first view of the specification (a view file, a layout name between dollar
    // signs, or empty for the last view); true when it is open and shown. A path that does not
    // exist or is of no known kind leaves the open collection as it was.
    bool openCollection(const QString& path, const QString& viewSpecification, QEL::AccessMode mode);
    // Closes the collection with its views; the current view is saved without a question (into
    // its tilde copy when its file exists) and, with rememberView, recorded as the last view.
    // False only when the question about the other modified views is cancelled. True without
    // closing anything when no view is current.
    bool closeCollection(bool doNotAsk, bool rememberView);
    // Closes the collection without saving its current view and deletes its files.
    QEL::Status closeAndRemoveCollection();
    // Imports a data file that is no collection into a new collection; true when one is open then.
    bool openDataFile(const QString& path);
    // Before an operation closes the collection without asking: outside batch mode the modified
    // views other than the current one are offered for saving. False for Cancel (nothing
    // changed); Yes writes them to their own files, No leaves them to be dropped.
    bool offerOtherViewsSave(const QString& title);
    // The sort-and-condense offer is made above this sorting or storage state.
    static bool isPoorlySorted(double sortingState, double storageState);

    // A view of the specification, derived from the current view for a built-in layout unless
    // noDerivation; becomes current.
    RView* appendView(const QString& viewSpecification, const QString& tabName, bool noDerivation);
    // The manager takes the view; its tab name is made unique and its file path follows it. A
    // null view is a tab shown by others (the importer's): never current, skipped by every walk.
    RView* appendView(RView* view, const QString& tabName);
    RView* appendView(const QString& tabName) { return appendView(nullptr, tabName); }
    // The unique tab name for the wanted one; the view's file path becomes its directory, the
    // name and ".xview".
    QString uniqueViewName(RView* view, const QString& wantedName);
    // The view made current, or null for a name without view.
    RView* selectView(const QString& tabName);
    // False when no view has that name. When the current view closes, the first remaining one in
    // tab-name order becomes current; otherwise none is current afterwards.
    bool closeView(const QString& tabName);
    // The tab names of the modified views, in tab-name order.
    QStringList modifiedViewNames(bool excludeCurrent) const;
    // The view's tab follows its file name after another view file was loaded into it.
    void updateViewName(RView* view, const QString& oldName);
    // Writes the current view to the path (".xview" appended when missing); its tab follows.
    void saveCurrentViewAs(QString& path);
    // View files the user picks, each a new view.
    void loadViews();
    // Every view reloads: the map from mapAction and the data windows of the scope showing the
    // variable (any with QEL::missINT32) from windowAction; negative actions request nothing.
    void reloadViews(int mapAction = 0, int windowAction = RDataWindow::LoadData,
                     RDataWindow::WindowScope scope = RDataWindow::AnyScope,
                     const RVarIdentifier& variable = RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
    // View files of another collection the user picks, moved to the open one; their number.
    int inheritViewFilesFrom(const QString& otherCollectionPath);
    // The root attribute "collection" of each parseable view file becomes the collection's name.
    static void setCollectionNameInViewFiles(const QStringList& viewFiles, const QString& collectionPath);

    // Exports the valid stations of the current view to a spreadsheet exchange file, the data
    // or, with metadataOnly, the station metadata, after asking for the file, the variables and
    // the options. The number of stations exported; 0 when cancelled or nothing was written.
    int exportAsSpreadsheetFile(bool metadataOnly);
    // Exports the valid stations of the current view to a netCDF file after asking for the file,
    // the variables and the options; the primary variable is always exported. The number of
    // stations exported; 0 when cancelled or nothing was written.
    int exportAsNetCDFFile();
    // Exports the valid stations of the current view in the WOCE WHP exchange format, command
    // 157 as one bottle file, any other as a zip archive of CTD files, after asking for the file,
    // the variables (bottle), the options and the stamp (RCollectionManagerWhpx.cpp). The number
    // of stations exported; 0 when cancelled or nothing was written.
    int exportAsWHPX(int commandId);

    // The tab names, in tab-name order.
    QStringList viewNames() const { return views.keys(); }
    // Null for a tab without view or a name without tab.
    RView* view(const QString& name) const { return views.value(name, nullptr); }
    RView* currentView() const { return currView; }
    QString currentViewName() const { return currViewName; }
    // After views of another collection were taken over: the current view's set again.
    void lendCurrentDerivedVarSet();
    // Asks for a file and the options, then writes the history records of the current view's
    // valid stations or of its current station (RCollectionManagerHistory.cpp).
    void exportHistory();

    // Whole-collection commands on the open collection. Each saves the current view first
    // (modified views with a file into their tilde copy), so that the files carry its state.
    // True when the copy was written; the open collection stays as it was.
    bool copyCollection();
    // True when the files moved; the collection is open again afterwards, under the new name on
    // success and under the old one on failure.
    bool renameCollection();
    // True when the zip package was written; an existing package goes only for a whole new one.
    bool packageCollection();
    // Null lists keep the collection's; primaryVarIndex -1 keeps the primary variable. With
    // rewrite the collection is rewritten and opened again; without it only the properties change.
    // A netCDF-backed collection is never rewritten: its view's emulation keeps the change. True
    // when the change was made.
    bool convertCollection(QList<QELVariable*>* metaVars, QList<QELVariable*>* dataVars,
                           QELCollection::DataField dataField, QELCollection::DataType dataType, int primaryVarIndex,
                           bool rewrite);

    // The valid stations of the current view into a new collection with the extended meta and
    // the data variables the user picks.
    void exportAsCollection();
    // The same for callers that give the variables: the path of the new collection, empty when
    // cancelled, refused or failed. In batch mode nothing is asked or shown and the target (the
    // collection's directory, prefix, name and ".qel") is replaced.
    QString exportAsCollectionProc(const QString& title, const QString& action, const QString& prefix,
                                   const QString& info1, const QString& info2, const QList<QELVariable*>& metaVars,
                                   const QList<int>& dataVarIds);

    // Estimations at listed positions and box averages, written beside the input file with "_est"
    // before its extension. 1-D and 2-D read the current data window (2-D its gridded field), 3-D
    // and box averaging the valid stations of the current view's map.
    void run1DEstimation();
    void run2DEstimation();
    void run3DEstimation();
    void runBoxAveraging();
    // The quality flag of a 3-D estimate by its normalised distance.
    static const char* qualityFlag3D(double normalizedDistance);
    // Fills the estimation set with the samples of the valid stations where both variables have
    // values, at the map-projected station positions; the points loaded, 0 on abort or for an
    // unknown variable.
    int loadValidData(RField3D* set, RValidStatSet* stations, RGeographicMap* map, int verticalVarId, int valueVarId);
    // Geostrophic velocities and transports between neighbouring section stations of good
    // temperature and salinity coverage, as a new collection of pair stations at targetPath with
    // its log as info file and the section in its views (RCollectionManagerGeostrophy.cpp). True
    // when the target was created and filled, also without any computed pair.
    bool exportGeostrophicFlows(const QString& targetPath, RSection* section);

    // Quality flags (RCollectionManagerQualityFlags.cpp). Scopes are the menu's command ids: 432 the
    // current sample, 433 the current station, 434 the valid stations, 435 every station, 440 + n
    // the samples shown in data window n + 1. Conditions: 0 any old flag, 1 only an old flag equal
    // to the comparison flag, 2 only one that differs. Flags are indexes in the variable's scheme.
    // Asks for the flag (and, beyond one station, whether to go on), assigns it and refreshes; the
    // number of values changed. Outside batch mode stations that could not be written are told.
    int assignQF(int varIndex, int scope);
    // Assigns under the collection's exclusive write lock, writing each changed station and then
    // its "EDITFLAGS" records of at most 20 values; asks and refreshes nothing. The number of
    // values written; 0 when the lock cannot be had. unwritten (may be null) receives the number of
    // stations that could not be written, which keep their old flags and get no record.
    int assignQFCore(int varIndex, int scope, int newFlagIndex, int condition, int compareFlagIndex,
                     const QString& comment, int* unwritten = nullptr);
    // The isosurface values, windows and docks that depend on the variable's flags follow them.
    void respondToQualityFlagChange(int varIndex);
    // The flag of the current sample or station from a dialog; true when a new flag was written.
    bool assignSampleQF();
    bool assignStationQF();

    // Change responses and collection-wide queries (RCollectionManagerResponses.cpp).
    // After the current station's data were edited: before is an unedited copy, stationId the
    // station's id after the write, sample the sample to make current (negative: the current one).
    void respondToDataChange(RStation* before, int stationId, int sample);
    void respondToMetaDataChange(int stationId, RStation* before);
    // After the derived variables were edited.
    void respondToVarSetChange();
    // Command 52 edits the filter of window number windowNo (1..n; any other number, or a SURFACE
    // window, the isosurface variables' filter) in its dialog, 64 accepts all data, 65 rejects
    // outliers; true when the filter changed, which is then an undo step.
    bool modifySampleFilter(int windowNo, int command);
    // Counts the distinct texts of the variable over the valid stations and offers to copy them.
    void collectVarStringValues(const RVarIdentifier& variable);
    // The ";"-separated report comparing the data counts of the open collection with those of the
    // collection at otherPath; false, no file written, when either has no loaded inventory, the
    // other cannot be opened or the report cannot be written, with the reason in why (a clause
    // that ends a sentence about the other collection). An older report stays until the new one
    // is complete.
    bool compareDataAvailability(const QString& otherPath, const QString& reportPath, QString* why = nullptr);

    // SeaDataNet exports (RCollectionManagerSdn.cpp, RCollectionManagerSdnTransposed.cpp). The
    // valid stations with one variable per P35 aggregated parameter whose contributors the
    // collection holds: the new collection's path, empty when nothing was exported.
    QString exportAsP35AggregatedColl();
    // The valid stations with the variables of one P01 parameter merged in its preferred unit.
    void exportAsSdnHarmonizedCollection();
    // Appends one derived variable per harmonisation group of the open collection; varIds becomes
    // the primary variable (when it has values), the new variables and the stored variables with
    // values that are no source. The number of variables appended.
    int appendSdnHarmonizedVars(int algorithm, int perSampleInfos, QELQualityFlagSet* qfSet, QList<int>& varIds,
                                QString& messages, QString& description);
    // One line per sample and exported variable of the valid stations, with the station's metadata
    // and the decomposition of the variable's P01 code.
    void exportAsSdnTransposedSpreadsht();
    // Overview views of a whole collection (RCollectionManagerOverviews.cpp): the map overview and
    // the variable overviews in the collection's views directory and the command file
    // "create_overview_images.cmd" beside them, which loads each, brings it to full ranges, saves
    // it and exports it as a 300 dpi GIF beside the collection file. Files are replaced; one that
    // cannot be written is skipped. No command file is written when the collection's directory
    // or name would change the commands it holds.
    void createDefaultViewFiles(const QString& collectionPath, const QELCollectionInfo& info);
    static void createDefaultMapViewFile(const QString& path, const QString& collectionName);
    // Each writes the windows of the variables at the front of the list (data-variable indices)
    // and removes those it placed.
    static void createTimeSeriesOverviewViewFile(const QString& path, const QString& collectionName,
                                                 int primaryVarIndex, QList<int>& varIndices);
    static void createProfileOverviewViewFile(const QString& path, const QString& collectionName,
                                              int primaryVarIndex, QList<int>& varIndices);
    static void writeViewFileFooter(QTextStream& out);
    // The views directory the overviews of the collection file go into, ending with "/".
    QString overviewViewsDir(const QString& collectionPath) const;

public slots:
    void onCanvasSizeChanged(int newWidth, int newHeight);

private:
    RMainWindowServices* window() const;
    RProgress* progress() const;
    // The collection goes before its netCDF importer, whose reader the storage holds.
    void deleteCollection();
    // A netCDF-backed collection's variables take the properties of the edited ones of equal id.
    void adoptVariableProperties(const QList<QELVariable*>* metaVars, const QList<QELVariable*>* dataVars);
    // The current view saved without a question before the collection's files are used.
    void saveCurrentViewBeforeFileWork();
    // The valid stations of the current view.
    QVector<int> validStationIds() const;
    // Writes the stations into a collection at a staged name beside target and puts it in
    // target's place only once every station was written; an abort or failure removes the staged
    // collection and leaves an existing target as it was (failure, when given, telling why a
    // write failed in the user's words).
    QEL::Status exportStaged(const QString& target, QList<QELVariable*>& metaVars, QList<QELVariable*>& dataVars,
                             QVector<int>& stationIds, bool withLocalFiles, const QString& historyText,
                             bool addP35Contributors, QString* failure = nullptr);
    // Whether the target may be written: not in use by any run; an existing one only when the
    // user agrees (never asked in batch mode). Tells the user outside batch mode.
    bool exportTargetAccepted(const QString& target, const QString& title);
    // The box of an export that failed, with the reason of a failed write when there is one.
    void reportExportFailure(QEL::Status status, const QString& title, const QString& target, const QString& failure);
    void rememberExportDir(const QString& target);
    // Deletes the temporary variables of the SeaDataNet exports; the number deleted.
    int deleteSdnAggregatedVars();

    RMainWindowServices* mainWindow;
    // Stands for the window in a run without one.
    std::unique_ptr<RMainWindowServices> headless;
    RCollection* current = nullptr;
    // The netCDF engine's importer of the open collection, or none.
    std::unique_ptr<RImporter> ncImporter;
    NetCdfImporterMaker makeNetCdfImporter;
    QMap<QString, RView*> views;
    RView* currView = nullptr;
    QString currViewName;
    QMap<int, QString> templateTitles;
};
