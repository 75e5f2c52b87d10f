#pragma once

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

class QELCollectionInfo;
class RCollection;
class RImportStation;
class RImportVariable;
class RImporter;
class RMemArea;
class RMessageList;
class RVarConnector;

// The base of every import reader. A reader knows the user file (the one the user chose) and the
// import file (the one it reads: the user file itself or a file extracted from it), owns the
// import variables it finds there, the connectors that feed the target collection's variables
// and the description of the collection its file would form on its own. The importer drives it
// through the virtual operations below and deletes it through this class.
class RFileReader
{
public:
    // Target variable index to connector. A connector may stand under several keys (a date-time
    // column under year to second); the map owns it once.
    using ConnectionMap = QMap<int, RVarConnector*>;

    // importer (not owned) may be null; an empty importFilePath means the user file itself.
    RFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);
    RFileReader(const RFileReader&) = delete;
    RFileReader& operator=(const RFileReader&) = delete;

    // Checks the format, creates the import variables, sets the primary import variable and the
    // description's field, type and schemes. False rejects the file. confirmed arrives true for
    // an interactive import into an open collection; true afterwards makes the importer show its
    // association dialogs for the first file of each target.
    virtual bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                                   bool& confirmed);
    // True when the target's primary variable is connected afterwards.
    virtual bool autoConnectTargetDataVars(const QELCollectionInfo* target);
    // True when longitude and latitude (keys 3 and 4) are connected afterwards.
    virtual bool autoConnectTargetMetaVars(const QELCollectionInfo* target);
    // Built on the first call, owned by the reader: the mandatory meta variables, "PrimaryVarMin"
    // and "PrimaryVarMax", the file's further meta variables, then its data variables.
    virtual QELCollectionInfo* collectionInfoFromImportFile();
    // Empties both maps and the import variables, then creates the file's variables.
    // propertyLabels (column label to properties text) may be null.
    virtual bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* propertyLabels);
    // Identifies the content of the user file: modification time, byte size and MD5 digest.
    virtual QString fileSignature() const;
    // The history lines of the station read last.
    virtual QStringList stationHistory() const;
    virtual bool isAtEnd() const;
    // Called once after the last station.
    virtual void performPostReadActions(RMessageList* messages);
    // 0 to 1000.
    virtual int permilleRead() const;
    // Puts the reader's own prefix before the messages it produced since the last call.
    virtual void prefixLastMessages(RMessageList* messages);
    // Opens the import file for reading and sets readPrepared; a second call returns true at once.
    virtual bool prepareReadyRead();
    // True when the file was consumed as auxiliary data; the importer then drops the reader.
    virtual bool preprocessImportFile();
    // Clears the station, reads the next one into it and returns its sample count; 0 when none.
    virtual int readStation(RImportStation* station, RMessageList* messages);
    // Adds to target what source has and target lacks; nothing is removed or reordered.
    virtual void updateCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source);
    // Releases the description unless shared, the connectors, the import variables and, when it
    // lies inside the importer's temporary folder, the import file.
    virtual ~RFileReader();

    const QString& userFilePath() const { return userPath; }
    const QString& importFilePath() const { return importPath; }
    QString userFileName() const;
    QString importFileName() const;
    // Ends with "/".
    QString userFileDirPath() const;
    QString userFileNameNoExtension() const;
    // "user name" alone, or "user name:import name" when the reader reads an extracted file.
    QString fileNameDescriptor() const;
    qint64 importFileByteSize() const { return importByteSize; }
    // The importer's target; null without one.
    RCollection* collection() const;

    // A new import variable whose first origin is infileID, appended to importVars; the reader owns it.
    RImportVariable* createImportVar(int infileID, const QString& label, int decimals, QELVariable::VarType varType,
                                     QELVariable::ValueType valueType, int valueByteSize,
                                     QELQualityFlagSet::QFSetID qfSetID, const QString& comment);
    RImportVariable* createImportVar(int infileID, const QString& name, const QString& units, int decimals,
                                     QELVariable::VarType varType, QELVariable::ValueType valueType, int valueByteSize,
                                     QELQualityFlagSet::QFSetID qfSetID, const QString& comment);
    // Deletes every import variable and every connector that reads one; default values stay.
    void clearImportVarList();
    const QList<RImportVariable*>& importVariables() const { return importVars; }

    // The first match in list order, null when none; index (may be null) gets its list position.
    // By name, case-sensitive.
    RImportVariable* findImportVarByName(const QString& name, int* index = nullptr) const;
    // By name, units and vocabulary codes, ignoring case.
    RImportVariable* findImportVarByVar(const QELVariable* v, int* index = nullptr) const;
    RImportVariable* findImportVarByVarType(QELVariable::VarType varType, int* index = nullptr) const;
    RImportVariable* findImportVarFor(int infileID, int* index = nullptr) const;

    // Deletes the source description unless it is shared.
    void deleteCollectionInfo();

    ConnectionMap& dataVarConnections() { return dataConnections; }
    ConnectionMap& metaVarConnections() { return metaConnections; }
    const ConnectionMap& dataVarConnections() const { return dataConnections; }
    const ConnectionMap& metaVarConnections() const { return metaConnections; }
    int dataVarConnectionCount() const { return dataConnections.size(); }
    int metaVarConnectionCount() const { return metaConnections.size(); }
    // Null when the key is absent.
    RVarConnector* dataVarConnector(int id) const { return dataConnections.value(id); }
    RVarConnector* metaVarConnector(int id) const { return metaConnections.value(id); }

    // The in-file id feeding meta variable id; -1 when it is unconnected or fed by a default value.
    int metaVarInfileIDFor(int id) const;
    // The smallest data-variable key fed from infileID; -1 when none.
    int targetDataVarIDFromInfileID(int infileID) const;
    // Every key of map fed from infileID, ascending.
    static QList<int> targetVarIDsFromInfileID(int infileID, const ConnectionMap& map);
    // Every meta-variable key fed by v, ascending.
    QList<int> targetMetaVarIDsFromImportVar(const RImportVariable* v) const;
    // Forgets the last value of every meta connector, at the end of a station.
    void clearLastMetaVarValues();

    // Puts connector under id, which first loses its previous connector (and so do the other keys
    // sharing that one); the map takes ownership. Nothing changes when id already holds connector.
    static void connectTargetVar(int id, RVarConnector* connector, ConnectionMap& map);
    void connectTargetDataVar(int id, RVarConnector* connector);
    void connectTargetMetaVar(int id, RVarConnector* connector);
    // Removes id and every key sharing its connector, which is deleted once.
    static void disconnectTargetVar(int id, ConnectionMap& map);
    void disconnectTargetMetaVar(int id);
    // Empties the map, deleting each distinct connector once.
    static void disconnectTargetVars(ConnectionMap& map);

    // The index of the target description this file joins, appending a copy of its own
    // description when none fits; -1 without a primary import variable. Into an open collection
    // (newCollection false) every file joins the first description.
    int categorizeImportFile(QList<QELCollectionInfo*>& targets, bool newCollection);
    // The first description whose primary variable has the same full label, case-sensitive; -1 when none.
    static int collectionInfoIndex(const QELVariable* primaryVar, const QList<QELCollectionInfo*>& targets);
    // Appends the source's meta variables after the mandatory ones whose labels the target lacks.
    static void updateCollectionInfoMetaVars(QELCollectionInfo* target, const QELCollectionInfo* source);
    // True without a target; otherwise whether the primary import variable has the label of the
    // target's primary variable (ignoring case), else an error in messages (may be null).
    bool hasMatchingPrimaryVar(const RCollection* target, RMessageList* messages) const;

    // Message texts all readers share, filled in with QString::arg.
    static const QString msgBADLBLHL;
    static const QString msgBADQLBLHL;
    static const QString msgHLNSEMANHE;
    static const QString msgNCBSEMANH;
    static const QString msgNDATA;
    static const QString msgNFEATTYP;
    static const QString msgNGSPR;
    static const QString msgNHEADL;
    static const QString msgNIDATE;
    static const QString msgNMANDV;
    static const QString msgNMATCHV;
    static const QString msgNMDF;
    static const QString msgNOPEN;
    static const QString msgNOPRIMV;
    static const QString msgNQFLAGHL;
    static const QString msgNSDNNC;
    static const QString msgNSEMANH;
    static const QString msgNSEMANHE;
    static const QString msgNSEMANHEHL;
    static const QString msgNVFEATTYP;
    static const QString msgNWHPB;
    static const QString msgNWHPC;
    static const QString msgOCMT;
    static const QString msgTFCOLS;
    static const QString msgTFCOLSHL;
    static const QString msgTFUNITS;
    static const QString msgUEMPTYL;
    static const QString msgUEOF;
    static const QString msgUPRIMVC;
    static const QString msgUPRIMVL;

protected:
    RImporter* importer;
    QString importPath;
    QString userPath;
    // Of the import file at construction; a reader may put the size of what it really reads.
    qint64 importByteSize = 0;
    QDateTime importLastModified;
    // The two paths differ.
    bool importFileIsTemporary = false;
    bool readPrepared = false;
    // A data connection converts pressure and depth or potential temperature.
    bool hasSpecialConversions = false;
    // Stations of this file the importer wrote into the target.
    int writtenStationCount = 0;
    QList<RImportVariable*> importVars;
    // One of importVars, usually depth or pressure; null until the analysis finds it.
    RImportVariable* primaryImportVar = nullptr;
    // QELCollection::DataField, QELCollection::DataType and two QELQualityFlagSet::QFSetID.
    int dataField = 0;
    int dataType = 0;
    int sampleQFSetID = 0;
    int stationQFSetID = 0;
    QELCollectionInfo* sourceCollectionInfo = nullptr;
    // sourceCollectionInfo belongs to someone else.
    bool sharedCollectionInfo = false;
    ConnectionMap dataConnections;
    // Keys 0 to 10 are cruise, station, type, longitude, latitude, year to second; 11 the
    // accession number in QELCF6 collections.
    ConnectionMap metaConnections;
    // The importer's; null without one.
    RMemArea* memArea = nullptr;

private:
    // The importer counts the stations it writes.
    friend class RImporter;

    // Takes v over with infileID as its first origin.
    RImportVariable* appendImportVar(int infileID, RImportVariable* v);
    // The first import variable passing the test; index (may be null) gets its position or -1.
    RImportVariable* findImportVar(const std::function<bool(const RImportVariable*)>& test, int* index) const;
};
