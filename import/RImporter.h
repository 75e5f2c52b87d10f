#pragma once

#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <QHash>
#include <QList>
#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QELCollectionInfo;
class RCollection;
class RCoreMetaData;
class RDerivedVarServices;
class RFileReader;
class RProgress;

// The driver of one import run, made for one import action (one outside format): it reads the
// import settings, creates the format's static reader resources for its lifetime, prepares the
// user's files and makes one reader per import file. Readers get the run's memory arena,
// target collection, private temporary folder, message list and progress reporter.
class RImporter : public QObject
{
    Q_OBJECT
public:
    enum ImportMode { ADD = 0, MERGE = 1, UPDATE = 2 };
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

    // The mode names by index, "ADD", "MERGE", "UPDATE".
    static const QStringList importActions;

    // mainWindow (not owned) may be null: no settings, no progress, every question cancelled.
    // An empty userName means the login name in logs and histories.
    explicit RImporter(RDerivedVarServices* mainWindow = nullptr, int importActionID = 0,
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
    ImportMode importMode() const { return mode; }
    void setImportMode(ImportMode importMode) { mode = importMode; }
    // "imported", "merged" or "updated".
    QString importActionVerb() const;
    // The text a meta variable of the type gets when the user sets no value.
    QString defaultMetaVarValue(int varType) const;
    // Fills empty cruise, station and type; how many of the three were empty.
    int autoCompleteCoreMetaData(RCoreMetaData* core) const;

    static QHash<QString, QString>* tbl_ArgoRefTbl4();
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
    // Null until the run opens a target.
    RCollection* collection() const { return target; }
    RCollection* currentTargetCollection() const { return target; }
    RFileReader* currentFileReader() const { return currentReader; }
    void setCurrentFileReader(RFileReader* reader) { currentReader = reader; }
    QELCollectionInfo* currentSourceCollectionInfo() const { return currentSourceInfo; }
    QELCollectionInfo* currentTargetCollectionInfo() const { return currentTargetInfo; }
    // Stations written into the target in this run.
    int writtenStationCount() const { return writtenCount; }

private:
    void readSettings();
    void createResources();
    void freeResources();
    void makeImportTmpDir();
    // False without a temporary folder, so that nothing is unpacked outside it.
    bool makeUnzipDir(const QString& dir) const;

    RDerivedVarServices* mainWindow;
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
};
