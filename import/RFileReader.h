#pragma once

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "util/CBFunctor.h"
#include "util/QEL.h"
#include "util/RDateTime.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include <functional>

class QELCollectionInfo;
class QELVarPtrList;
class RCollection;
class RCoreMetaData;
class RImportStation;
class RImportVariable;
class RImporter;
class RKeyVarInfo;
class RMemArea;
class RMessageList;
class RVarConnector;
class RVarDataContainer;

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
    // The associations the user chose for the first file of a target, held by the importer with
    // copies of their import variables; it deletes both when the target is done.
    using ChosenConnections = QMultiMap<int, RVarConnector*>;
    // Asks which data variable plays a key role: the label, the id to set; true when one was chosen.
    using IdentifyCallback = CBFunctor2wRet<const QString, int*, bool>;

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
    // Empties the data map and connects by name and units as the static form does; true when the
    // target's primary variable is connected afterwards.
    virtual bool autoConnectTargetDataVars(const QELCollectionInfo* target);
    // The static form on the target's meta variables, the import variables and the meta map;
    // true when longitude and latitude (keys 3 and 4) are connected afterwards.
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
    // Puts one clone of connector under each date or time key its conversion feeds, or under id
    // when it feeds none, and deletes connector (also out of map, should map hold it).
    static void connectConvertToTargetVar(int id, RVarConnector* connector, ConnectionMap& map);
    // One connector for a date or time column under every key its conversion feeds; the
    // reference comes from the units after "since". Nothing for a conversion that feeds no key
    // or a reference that cannot be read.
    static void connectTargetTimeMetaVars(ConversionType conversion, RImportVariable* variable, ConnectionMap& map);
    // Keys 3 and 4.
    static bool hasLatLonMetaVarConnections(const ConnectionMap& map);
    // Keys 0 to 7, cruise to day.
    static bool hasMandatoryMetaVarConnections(const ConnectionMap& map);

    // Data variables by name and units, ignoring case, the first of equal import variables
    // winning; existing keys stay. True when the map is not empty afterwards.
    static bool autoConnectTargetDataVars(const QELVarPtrList& targetDataVars, const QList<RImportVariable*>& vars,
                                          ConnectionMap& map);
    // Rebuilds the data map from another file's chosen associations, copying their conversions.
    // True when the target's primary variable is connected.
    bool autoConnectTargetDataVars(const QELCollectionInfo* target, const ChosenConnections& chosen);
    // Meta variables by var type, then by name and units or name alone (the last matching import
    // variable winning), then dates and times by the catalogue's aliases; earlier connections
    // stay unless replaced. True when keys 3 and 4 are connected afterwards.
    static bool autoConnectTargetMetaVars(const QELVarPtrList& targetMetaVars, const QList<RImportVariable*>& vars,
                                          ConnectionMap& map);
    // Applies another file's chosen meta associations; a key whose variable this file lacks keeps
    // its connection. True when keys 3 and 4 are connected.
    bool autoConnectTargetMetaVars(const QELCollectionInfo* target, const ChosenConnections& chosen);
    // Applies the group "MetaVar Connections" of the settings file fileName beside the user file:
    // target meta-variable label = "<import variable name>" or a fixed value. Each entry applied
    // is reported in messages (the importer's when null); the file is never written.
    void autoConnectTargetMetaVarsFromFile(const QELCollectionInfo* target, const QString& fileName,
                                           RMessageList* messages = nullptr);

    // Whether two rows belong to one station: identifier, cruise and type must agree where
    // connected; with a connected and equal station label, times within timeTolerance hours and
    // positions within positionTolerance degrees count as the same, otherwise any difference
    // starts a new station.
    bool compareMetaData(const RCoreMetaData& a, const RCoreMetaData& b, double positionTolerance,
                         double timeTolerance) const;
    // With an hour, a missing minute and second become 0; the number of fields set.
    static int autoCompleteDayTimeData(RCoreMetaData& core);
    // Date and time parts of convertDate or convertTime into the core meta data, missing ones
    // as -1e10.
    static void setCoreDateTime(RCoreMetaData& core, int year, int month, int day, int hour, int minute, double second);
    // Pressure to depth and back, then potential to in-situ temperature through the key
    // variables, in place; only while hasSpecialConversions is set. keyVars may be null (no
    // temperature conversion). A station without latitude is left alone with a warning in
    // messages (the importer's when null).
    void applySpecialConversions(RImportStation* station, RKeyVarInfo* keyVars, const IdentifyCallback& identify,
                                 RMessageList* messages = nullptr);
    // Unpacks the data connection at it for filling the station's container of that key.
    // targetVar and container are null when the key lies outside the station's description;
    // without an import variable importVar is null and the four origins are -1.
    void getConnectionPrms(ConnectionMap::const_iterator it, RImportStation* station, int& targetID,
                           QELVariable*& targetVar, QELQualityFlagSet& qfSet, char& defaultFlag, bool& isNumeric,
                           RVarDataContainer*& container, RImportVariable*& importVar, int& infileID, int& origin2,
                           int& origin3, int& origin4, ConversionType& conversion, double& factor, double& offset,
                           double& defaultValue, QString& defaultText) const;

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
    // A new connector after another file's chosen one: its default value, or this file's variable
    // of the same name, units and codes with the chosen conversion (null when there is none).
    // overrideNameRules sets the conversion even where the variable's name imposes its own.
    RVarConnector* connectorLike(const RVarConnector* chosen, bool overrideNameRules) const;
    // The list given, else the importer's; null when there is neither.
    RMessageList* runMessages(RMessageList* given) const;
    // The first import variable passing the test; index (may be null) gets its position or -1.
    RImportVariable* findImportVar(const std::function<bool(const RImportVariable*)>& test, int* index) const;
};

// The unpacked parameters of one data connection of a reader (RFileReader::getConnectionPrms), for unpacking once
// what every sample of a station uses.
struct RConnectionPrms
{
    RConnectionPrms() = default;
    // fallbackSet and fallbackNumeric stand when the target lies outside the station's description;
    // each format keeps its own.
    RConnectionPrms(const RFileReader& reader, RFileReader::ConnectionMap::const_iterator it, RImportStation* station,
                    QELQualityFlagSet::QFSetID fallbackSet = QELQualityFlagSet::QEL, bool fallbackNumeric = true);

    int targetID = -1;
    QELVariable* targetVar = nullptr;
    QELQualityFlagSet qfSet {QELQualityFlagSet::QEL};
    char defaultFlag = '0';
    bool isNumeric = true;
    // Null when the target lies outside the station's description.
    RVarDataContainer* container = nullptr;
    // Null for a default value.
    RImportVariable* importVar = nullptr;
    const RVarConnector* connector = nullptr;
    // In-file ids of the variable and of its flag and error companions; -1 for none.
    int infileID = -1;
    int flagID = -1;
    int errorID = -1;
    int origin4 = -1;
    ConversionType conversion = CnvIdentity;
    double factor = 1;
    double offset = 0;
    double defaultValue = QEL::missDOUBLE;
    QString defaultText;
};

