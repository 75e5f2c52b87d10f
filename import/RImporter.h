#pragma once

#include "collection/NetCdfEngine.h"
#include "import/RFileReader.h"
#include "util/QEL.h"
#include "util/RMemArea.h"
#include "util/RFileType.h"
#include "util/RMessageList.h"

#include <QBitArray>

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class ImportHiddenStations;
class QELCollectionInfo;
class RCollectionManager;
class RCollection;
class RCoreMetaData;
class QELVariable;
class RMainWindowServices;
class RFileReader;
class RImportStation;
class RImportVariable;
class RView;
class RProgress;
class RSampleMatcher;
class RStation;
class RStationFinder;
class RVarConnector;

// The driver of one import run, made for one import action (one outside format): it reads the
// import settings, creates the format's static reader resources for its lifetime, prepares the
// user's files and makes one reader per import file. Readers get the run's memory arena,
// target collection, private temporary folder, message list and progress reporter.
class RImporter : public QObject, public NetCdfEngineSource
{
    Q_OBJECT
public:
    enum ImportMode { ADD = 0, MERGE = 1, UPDATE = 2 };
    // The outside format an importer is made for; 135 and ids outside the list have no format.
    enum ImportActionID {
        ArgoProfileAction = 121,
        ArgoTrajectoryAction = 122,
        GtsppAction = 123,
        MedatlasAction = 124,
        CollectionAction = 125,
        CoraAction = 126,
        SeaDataNetAction = 127,
        SeabirdAction = 128,
        SpreadsheetAction = 129,
        WhpBottleAction = 130,
        WhpCtdAction = 131,
        WodAction = 132,
        GosudAction = 133,
        GocdAction = 134,
        ListingAction = 136,
        NetCdfAction = 137
    };
    // What the factory makes for an action and an import file; the kinds not built yet get no reader.
    enum ReaderKind {
        NoReader,
        ArgoProfReader,
        ArgoTrajReader,
        GtsppReader,
        MedatlasReader,
        CollectionReader,
        SdnNcReader,
        SdnTxtReader,
        SeabirdReader,
        SpreadSheetReader,
        WhpBottleReader,
        WhpCtdReader,
        WodNcReader,
        WodTxtReader,
        GosudReader,
        Q4xReader,
        NetCdfReader
    };

    // The steps of a run that only some formats take, as their driver rows say.
    enum Capability : unsigned {
        // The readers prepare their files before categorisation and may drop them.
        PreprocessesFiles = 0x1,
        // A file's analysis and categorisation messages stand indented under its line.
        IndentedFileMessages = 0x2,
        // The analysis log is written also without errors and warnings.
        KeepsAnalysisLog = 0x4,
        // A target collection is named after its primary variable, never asked for.
        TargetNamedByVariable = 0x8,
        // One user file with one reader names the target collection after itself.
        SingleFileNamesTarget = 0x10,
        // The import summary counts the files without CDI metadata.
        CountsMissingCdi = 0x20,
        // Depths come from the pressures where a profile has none or is told so.
        DepthsFromPressures = 0x40,
        // The source's ISO 8601 times are taken as they are.
        TakesIsoTimes = 0x80
    };

    // The mode names by index, "ADD", "MERGE", "UPDATE".
    static const QStringList importActions;

    // The row of the import-driver table (RImportDrivers.h); null for an id without one.
    struct ImportDriver;
    static const ImportDriver* importDriver(int importActionID);
    // The format that a command file's "import_data" names (exact case); -1 for none.
    static int importActionForBatchName(const QString& name);
    // The first name of each format a command file imports, in the table's order.
    static QStringList batchFormatNames();
    // The format that a drop, File > Open and the command line import a file of the kind with; -1 for none.
    static int importActionForFileType(RFileType::Type type);
    // The format a menu command starts; -1 for none.
    static int importActionForMenuCommand(int command);
    // The menu commands that start imports, in the table's order.
    static QVector<int> importMenuCommands();

    // mainWindow (not owned) may be null: no settings, no progress, every question cancelled.
    // An empty userName means the login name in logs and histories.
    explicit RImporter(RMainWindowServices* mainWindow = nullptr, int importActionID = 0,
                       const QString& userName = QString());
    // Frees the action's resources, the readers and descriptions, then the temporary folder.
    ~RImporter() override;

    // The reader of the table for the action, null when there is none. An empty importFilePath
    // means the user file itself. Virtual so that a run can be given readers of its own.
    virtual RFileReader* createFileReader(const QString& userFilePath, const QString& importFilePath);
    // The factory's choice by action and, for SeaDataNet and the World Ocean Database, by the
    // suffix of the path read (any case).
    static ReaderKind readerKind(int importActionID, const QString& pathRead);

    // Asks for the user files (a batch argument may hold wildcards); dir comes back as the
    // folder of the first file. Empty when nothing was chosen or found.
    QStringList inquireUserImportFileList(QString& dir);
    // Unpacks or converts the user file as needed and appends one reader per import file;
    // the number of readers added.
    int prepareUserImportFile(const QString& userFile, QList<RFileReader*>& readers);

    int importActionID() const { return actionID; }
    // Whether the run's format takes the step.
    bool hasCapability(Capability capability) const;
    ImportMode importMode() const { return mode; }
    void setImportMode(ImportMode importMode) { mode = importMode; }
    // "imported", "merged" or "updated".
    QString importActionVerb() const;
    // The text a meta variable of the type gets when the user sets no value.
    QString defaultMetaVarValue(int varType) const;
    // Fills empty cruise, station and type; how many of the three were empty.
    int autoCompleteCoreMetaData(RCoreMetaData* core) const;

    static QHash<QString, QString>* tbl_ArgoRefTbl4();
    // The data centres of GOSUD files: those of Argo reference table 4 and one more.
    static QHash<QString, QString>* gosudDataCentreTable();
    static QHash<QString, QString>* tbl_WMO1770();

    const QString& formatName() const { return format; }
    const QString& title() const { return titleText; }
    const QString& caption() const { return captionText; }
    const QString& defaultCollectionBaseName() const { return defaultBaseName; }
    const QString& fileFilter() const { return filter; }
    const QString& timeStamp() const { return stamp; }
    const QString& userName() const { return user; }
    // Ends with "/"; empty until set.
    const QString& outputDirPath() const { return outputDir; }
    double stationBreakPositionTolerance() const { return positionTolerance; }
    double stationBreakTimeTolerance() const { return timeTolerance; }
    double cnvBinSize() const { return binSize; }
    bool cnvSplitUpDownCasts() const { return splitCasts; }

    // Absolute, ending with "/"; archives are unpacked and converted copies made below it.
    // Empty when no private folder could be made.
    const QString& importTmpDirPath() const { return importTmpDir; }
    RMemArea* memArea() { return &memory; }
    RMessageList* messageList() { return &messages; }
    // Null when the run reports no progress.
    RProgress* progressHandler() const { return progress; }
    // The window that answers the readers' dialogs; may be null.
    RMainWindowServices* window() const { return mainWindow; }
    // Null until the run opens a target.
    RCollection* collection() const { return target; }
    RCollection* currentTargetCollection() const { return target; }
    RFileReader* currentFileReader() const { return currentReader; }
    void setCurrentFileReader(RFileReader* reader) { currentReader = reader; }
    QELCollectionInfo* currentSourceCollectionInfo() const { return currentSourceInfo; }
    QELCollectionInfo* currentTargetCollectionInfo() const { return currentTargetInfo; }
    // Made from the target's settings when the import environment opens; null before.
    RSampleMatcher* sampleMatcher() const { return sampleMatcherPtr.get(); }
    // Stations written into the target in this run.
    int writtenStationCount() const { return writtenCount; }

    // The run: preparation, analysis, categorisation, then per target collection association,
    // reading and writing. Into the open collection of the window's collection manager, else
    // into new collections in the output folder.
    void importData(const QStringList& userFiles);
    void importData(const QString& userFile);
    enum RegistrationPhase { AnalysisPhase = 1, CategorisationPhase = 2, ImportPhase = 3 };
    // Whether the reader's user file is a new one.
    bool registerImportFile(RFileReader* reader, int phase);
    // The path of the new collection of category i of n; empty when the user cancels.
    QString targetCollectionFilePath(int i, int n, QList<RFileReader*>* readers);
    // The import view, the exclusive write lock and the header lines of the import log. False
    // (nothing changed, the lock refusal reported) without an open collection or the lock.
    bool openImportEnvironment(RCollection* collection);
    // Unless skipping, finishes the import and deletes the replaced stations; then releases the
    // lock and the view and, unless keepOpen, closes the collection.
    void closeImportEnvironment(bool skipFinishing, bool keepOpen);
    // WHP bottle and CTD descriptions take the order of their built-in templates.
    void beautifySourceCollectionInfos();
    // Deletes the variables and (each once) the connectors; both come back empty.
    static void deleteTemplateConnectors(QList<RImportVariable*>* vars, RFileReader::ChosenConnections* connections);

    // Station writing into the open target.
    // Station matching for the target: finder, replacement set and match ids; false (matching
    // off) when the target had no stations at opening.
    bool startStationMatching(bool sdn);
    // Fills the station from the import station; always true.
    bool transferImportStationToStation(RStation* station);
    // NoErr written; UserAbort a question was closed; InvalidStationData the collection refused the
    // station (no position, no values); FileWriteErr left out by the answers or the import mode;
    // any other status the storage's failure to write, which ends the run. Unless NoErr,
    // refusalReason() tells why.
    QEL::Status writeStation(RStation* station, const QString& historyMessage, bool match, bool sdn, bool& warn);
    // Why the last station writeStation did not write was left out, as a user reads it ("no valid
    // position", "No space left on device").
    const QString& refusalReason() const { return refusal; }
    // The first station matching the import station, -1 when none; newMatch tells a fresh search.
    int findStationId(bool sdn, bool& newMatch, unsigned* accessionNumber);
    // The merge station holding station id with the imported samples merged or put in; null when
    // there is nothing to merge into. Nothing is written.
    RStation* modifyStation(RStation* station, int id);
    // One existing sample index per imported sample (-1 none); null without imported primary
    // values. The caller deletes the array.
    int* doSampleMatching(RStation* imported, RStation* existing, QELVariable* primary);

    // Opens a netCDF file as the collection's data engine through an emulation: the given or,
    // with useLastView, the collection's last view, else a saved view the user picks, else the
    // set-up wizard (wizardUsed tells). False when the file cannot be analysed or no emulation
    // was set up; the file itself is only read.
    bool openNetCdfFile(const QString& filePath, RCollection* collection, QString& emulationFile, bool useLastView,
                        bool& wizardUsed);
    // The reader leaves the importer's list; its new owner deletes it.
    void releaseFileReader(RFileReader* reader) { readerList.removeAll(reader); }
    // The current reader as a netCDF engine; null for any other reader.
    NetCdfEngine* currentNetCdfEngine() const override;
    QELCollectionInfo* currentEngineDefinition() const override { return currentSourceInfo; }
    void releaseNetCdfEngine() override { releaseFileReader(currentReader); }

    // Logs and summaries.
    void appendUserImportFileLogMessage();
    QString currUserFileSummaryLogMessage() const;
    QString importSummary() const;
    void updateHistoryMessage();
    // The result box of the target, with the import log as details; true when the user chose
    // Undo (only offered in ADD mode).
    bool showImportResultDialog(bool problems, const QString& importLogPath);
    // The text of that box; logWritten false adds the sentence that the log is missing.
    QString importResultText(bool problems, bool logWritten) const;
    // ADD only: the stations written into the target are taken out of its files again and its
    // history cut back to its length at opening; true when the target was cut back.
    bool undoImport();
    // The box listing the collections made, after a run with several targets.
    void showImportSummaryDialog();
    QString importSummaryText() const;
    // Why the run ended before its last file, empty when it did not: the station whose write
    // failed, the system's reason and how many user files were imported and how many not.
    const QString& stopReason() const { return stopText; }
    // The stations of the target not written, each "name: reason".
    const QStringList& leftOutStations() const { return leftOut; }
    // The user files of the run that gave no station, each "path: reason".
    QStringList filesWithoutStations() const;
    // The box of a run whose every file was refused: each refused file with why, the first ten named.
    QString noFileImportableText() const;
    // Written stations that the station filter or the map of the window's current view leave out,
    // with why; 0 and empty when nothing is hidden.
    int hiddenStationCount() const;
    QString hiddenStationsText() const;
    const QString& historyMessage() const { return historyText; }
    const QString& analysisLogFilePath() const { return analysisLogPath; }
    const QString& importLogFilePath() const { return importLogPath; }
    // The import station of the open environment; null otherwise.
    RImportStation* importStation() const { return importStationPtr.get(); }
    // The station map of the open environment: a view of the target registered under its tab name;
    // null otherwise.
    RView* importView() const { return view.get(); }
    // Stations drawn on it so far.
    int drawnStationCount() const { return drawnStations; }
    static const QString importViewTabName;
    static const QString importViewLayout;
    // Paths (shortened) and names of the collections written into, in run order.
    const QStringList& targetCollectionPaths() const { return targetPaths; }
    const QStringList& targetCollectionNames() const { return targetNames; }
    // Stations marked for deletion when the target closes.
    int markedStationCount() const { return markedCount; }

private:
    // The main window's status-bar pane that names the file being worked on.
    static constexpr int fileStatusPane = 5;

    void readSettings();
    void createResources();
    void freeResources();
    void makeImportTmpDir();
    // False without a temporary folder, so that nothing is unpacked outside it.
    bool makeUnzipDir(const QString& dir) const;

    RMainWindowServices* mainWindow;
    RProgress* progress = nullptr;
    QString user;
    int actionID;
    QString format;
    ImportMode mode = ADD;
    QString stamp;
    QString titleText;
    QString captionText;
    QString defaultBaseName;
    QString filter;
    QString importTmpDir;
    // A folder of our own that holds importTmpDir when the run has no temporary folder.
    QString privateDir;
    QString outputDir;
    double positionTolerance = 0.1;
    double timeTolerance = 1.0;
    double binSize = 1.0;
    bool splitCasts = true;
    bool shortCruiseLabels = true;
    QString settingsPath;
    QString userDir;
    QString includeDir;
    RMemArea memory;
    RMessageList messages;

    QList<RFileReader*> readerList;
    QMultiMap<int, RFileReader*> categoryMap;
    RFileReader* currentReader = nullptr;
    QList<QELCollectionInfo*> sourceInfos;
    QList<QELCollectionInfo*> targetInfos;
    QELCollectionInfo* currentSourceInfo = nullptr;
    QELCollectionInfo* currentTargetInfo = nullptr;
    RCollection* target = nullptr;
    int writtenCount = 0;

    // Run state.
    enum ReplaceAnswer { AskReplace, ReplaceAll, KeepAll };
    RCollectionManager* manager() const;
    // The steps of importData after the preparation; false when the run ends.
    bool analyzeAndCategorize(bool batch, bool newCollections, bool& interactive);
    // The readers of category i in categorisation order; the map loses the category.
    QList<RFileReader*> takeCategory(int i);
    // One category's readers, with the environment open; false when the run must stop.
    // chosenMeta and chosenData: the first file's associations of an interactive run, else null.
    bool importCategory(const RFileReader::ChosenConnections* chosenMeta,
                        const RFileReader::ChosenConnections* chosenData, bool match, bool sdn, int readerStep,
                        bool& aborted);
    void deleteReaders(QList<RFileReader*>& readers);
    void finishTargetLines();
    QString lockHolderText(RCollection* collection) const;
    void releaseTarget();
    // A plain line of the message list.
    void appendLine(const QString& text = QString()) { messages.appendMsg(text, RMessageList::Plain); }
    // The station named in the messages and the result with refusal(); true when the write failed
    // in the storage and the run must stop.
    bool noteLeftOutStation(RStation* station, QEL::Status status);
    // The text of the storage's last failed write: the system's reason where it tells one.
    QString writeFailureReason() const;
    // The side files (comments) a reader made for a file none of whose stations was written.
    void removeSideFilesOf(RFileReader* reader, RStation* station);
    // The lines of the results that tell why the run stopped; empty when it did not.
    QString stopLines() const;
    // Notes whether the current user file of the import phase gave stations, and why not.
    void noteUserFileOutcome();
    // Keeps the lines of an import log whose collection is removed in the run's analysis log.
    void keepImportLog();
    // From the window's current view, when it shows the target; for hiddenStationCount().
    void watchCurrentView();
    void noteHiddenStation(RStation* written);

    QString currentUserFile;
    QString currentFileSignature;
    int userFileWritten = 0;
    int userFileFailed = 0;
    // The first reason the current user file gave for a station or for itself.
    QString userFileReason;
    // Its first line in the message list.
    int userFileFirstLine = 0;
    QString refusal;
    QString stopText;
    QStringList leftOut;
    // User file and reason, in the order found.
    QList<QPair<QString, QString>> noStationFiles;
    // The user files of the run, and those of them that gave stations.
    int runUserFileCount = 0;
    QSet<QString> importedUserFiles;
    std::unique_ptr<ImportHiddenStations> hidden;
    QString historyText;
    QString analysisLogPath;
    QString importLogPath;
    QStringList targetPaths;
    QStringList targetNames;
    QStringList importLogLines;
    QStringList userFileList;
    QList<int> userFileStationCounts;
    int filesWithData = 0;
    int categoryReaderCount = 0;
    int stationCountAtOpening = -1;
    unsigned historyLengthAtOpening = 0;
    bool importLogWritten = true;
    ReplaceAnswer replaceAnswer = AskReplace;
    std::unique_ptr<RView> view;
    int drawnStations = 0;
    // One symbol at the written station's position on the import view's map.
    void drawStation(RStation* written);
    std::unique_ptr<RImportStation> importStationPtr;
    std::unique_ptr<RStation> mergeStation;
    std::unique_ptr<RSampleMatcher> sampleMatcherPtr;
    std::unique_ptr<RStationFinder> stationFinder;
    QBitArray replacementSet;
    std::vector<int> matchedIds;
    int matchCount = 0;
    int markedCount = 0;
    qint64 lastEdmoCode = -1;
    quint64 lastCdiHash = 0;
};
