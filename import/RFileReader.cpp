#include "import/RFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RMessageList.h"
#include "util/TextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <functional>
#include <vector>

const QString RFileReader::msgBADLBLHL = QStringLiteral("Header line %1. Bad label: expected '%2' - found '%3.");
const QString RFileReader::msgBADQLBLHL = QStringLiteral("Header line %1. Bad quality flag label for variable '%2'.");
const QString RFileReader::msgHLNSEMANHE
    = QStringLiteral("Header line %1. '%2' is not in the semantic header. Cannot import this variable.");
const QString RFileReader::msgNCBSEMANH
    = QStringLiteral("Non-comment line before SDN Semantic Header (line=%1). Line discarded.");
const QString RFileReader::msgNDATA = QStringLiteral("No usable data found (line=%1). File discarded.");
const QString RFileReader::msgNFEATTYP = QStringLiteral("featureType attribute not found.");
const QString RFileReader::msgNGSPR
    = QStringLiteral("Non-generic QEL spreadsheet. File discarded. Use single-file import to import this file.");
const QString RFileReader::msgNHEADL = QStringLiteral("Header line not found (line=%1). File discarded.");
const QString RFileReader::msgNIDATE = QStringLiteral("No or invalid date (line=%1). File discarded.");
const QString RFileReader::msgNMANDV = QStringLiteral("Mandatory variable '%1' not found.");
const QString RFileReader::msgNMATCHV = QStringLiteral("No matching variables in header line and SDN semantic header.");
const QString RFileReader::msgNMDF = QStringLiteral("No CDI metadata found (EDMO_code=%1, LOCAL_CDI_ID=%2).");
const QString RFileReader::msgNOPEN = QStringLiteral("File could not be opened.");
const QString RFileReader::msgNOPRIMV = QStringLiteral("Could not detect primary variable. File discarded.");
const QString RFileReader::msgNQFLAGHL
    = QStringLiteral("Header line %1. Missing quality flag column for variable '%2'.");
const QString RFileReader::msgNSDNNC = QStringLiteral("Not a SeaDataNet NetCDF file.");
const QString RFileReader::msgNSEMANH = QStringLiteral("SDN Semantic Header not found (line=%1). File discarded.");
const QString RFileReader::msgNSEMANHE = QStringLiteral("No valid semantic header entry found (line=%1).");
const QString RFileReader::msgNSEMANHEHL
    = QStringLiteral("Semantic header entry '%1' not found in header line %2. Ignored.");
const QString RFileReader::msgNVFEATTYP = QStringLiteral("Unknown SeaDataNet featureType '%1'.");
const QString RFileReader::msgNWHPB = QStringLiteral("Not a WHP BOTTLE exchange file.");
const QString RFileReader::msgNWHPC = QStringLiteral("Not a WHP CTD exchange file.");
const QString RFileReader::msgOCMT = QStringLiteral("File only has comment lines.");
const QString RFileReader::msgTFCOLS = QStringLiteral("Not enough columns %1 / %2 (line=%3). Line discarded.");
const QString RFileReader::msgTFCOLSHL = QStringLiteral("Header line %1. Not enough columns.");
const QString RFileReader::msgTFUNITS = QStringLiteral("Units line (line=%1) has too few entries.");
const QString RFileReader::msgUEMPTYL = QStringLiteral("Unexpected empty line (line=%1).");
const QString RFileReader::msgUEOF = QStringLiteral("Unexpected end of file.");
const QString RFileReader::msgUPRIMVC
    = QStringLiteral("Invalid parameter code '%1' for primary variable '%2'. File discarded.");
const QString RFileReader::msgUPRIMVL
    = QStringLiteral("Unexpected primary variable label: expected '%1' but found '%2'.");

namespace {

using ConnectorTest = std::function<bool(const RVarConnector*)>;

QList<int> keysWhere(const RFileReader::ConnectionMap& map, const ConnectorTest& test)
{
    QList<int> keys;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value() && test(it.value()))
            keys.append(it.key());
    return keys;
}

// Each connector passing the test goes with all its keys, deleted once.
void disconnectWhere(RFileReader::ConnectionMap& map, const ConnectorTest& test)
{
    for (int key : keysWhere(map, test))
        RFileReader::disconnectTargetVar(key, map);
}

} // namespace

RFileReader::RFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : importer(importer), importPath(importFilePath.isEmpty() ? userFilePath : importFilePath), userPath(userFilePath),
      memArea(importer ? importer->memArea() : nullptr)
{
    importFileIsTemporary = importPath != userPath;
    const QFileInfo info(importPath);
    importByteSize = info.size();
    importLastModified = info.lastModified();
}

RFileReader::~RFileReader()
{
    deleteCollectionInfo();
    disconnectTargetVars(dataConnections);
    disconnectTargetVars(metaConnections);
    qDeleteAll(importVars);
    // Two texts may name one user file ("./A.txt" and its absolute path, or two letter cases), so
    // only a file the importer extracted or converted into its own folder is deleted.
    if (importFileIsTemporary && importer && liesBelow(importPath, importer->importTmpDirPath()))
        QFile::remove(importPath);
}

bool RFileReader::analyzeImportFile(RMessageList*, bool, bool, bool, bool&)
{
    return true;
}

QELCollectionInfo* RFileReader::collectionInfoFromImportFile()
{
    if (sourceCollectionInfo)
        return sourceCollectionInfo;

    QELVarPtrList metaVars = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    metaVars.append(RMetaVarInfoSet::primaryVarMinMaxVars());
    QELVarPtrList dataVars;
    // Case-blind look-ups of what each list holds, so that files of very many columns are described
    // in linear time; a folded match that does not compare equal (text that is no valid UTF-16) is
    // searched in the list.
    using Key = QPair<QString, QString>;
    const auto keyOf = [](const QELVariable* v) {
        return Key(caseFoldedText(v->nameLabel()), caseFoldedText(v->unitLabel()));
    };
    const auto indexIn = [](const QELVarPtrList& list, const QHash<Key, int>& index, const QELVariable* v,
                            const Key& key) {
        const int i = index.value(key, -1);
        if (i < 0 || list.at(i)->compareFullName(v->nameLabel(), v->unitLabel(), Qt::CaseInsensitive))
            return i;
        return list.indexOf(v->nameLabel(), v->unitLabel(), Qt::CaseInsensitive);
    };
    QHash<Key, int> metaIndex;
    QHash<Key, int> dataIndex;
    for (int i = 0; i < metaVars.size(); ++i)
        if (!metaIndex.contains(keyOf(metaVars.at(i))))
            metaIndex.insert(keyOf(metaVars.at(i)), i);
    int primaryID = 0;
    // Fixed tables, indexed once for the process rather than for every file.
    static const RMetaVarInfoSet catalogue(RMetaVarInfoSet::Mandatory | RMetaVarInfoSet::Optional
                                           | RMetaVarInfoSet::Aliases);
    for (RImportVariable* v : qAsConst(importVars)) {
        const Key key = keyOf(v);
        if (v->isMetaVar()) {
            const int entry = catalogue.firstMatchingIndex(v->fullLabel(), true);
            const QELVariable::VarType type = entry >= 0 ? catalogue.varTypeAt(entry) : v->type();
            // The mandatory ones are there already, whatever the column calls them.
            if (QELVariable::isMandatoryMetaVar(type) || indexIn(metaVars, metaIndex, v, key) >= 0)
                continue;
            v->setType(type);
            if (!metaIndex.contains(key))
                metaIndex.insert(key, metaVars.size());
            metaVars.append(v->createClone());
            continue;
        }
        const int described = indexIn(dataVars, dataIndex, v, key);
        if (described >= 0) {
            // A repeated primary column is described by its first namesake.
            if (v == primaryImportVar)
                primaryID = described;
            continue;
        }
        if (v == primaryImportVar)
            primaryID = dataVars.size();
        if (!dataIndex.contains(key))
            dataIndex.insert(key, dataVars.size());
        dataVars.append(v->createClone());
    }
    sourceCollectionInfo = new QELCollectionInfo(
        metaVars, dataVars, primaryID, {}, static_cast<QELCollection::DataField>(dataField),
        static_cast<QELCollection::DataType>(dataType), static_cast<QELQualityFlagSet::QFSetID>(sampleQFSetID),
        static_cast<QELQualityFlagSet::QFSetID>(stationQFSetID));
    return sourceCollectionInfo;
}

bool RFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*)
{
    return false;
}

QString RFileReader::fileSignature() const
{
    return ::fileSignature(userPath);
}

QStringList RFileReader::stationHistory() const
{
    return QStringList();
}

bool RFileReader::isAtEnd() const
{
    return true;
}

void RFileReader::performPostReadActions(RMessageList*) { }

int RFileReader::permilleRead() const
{
    return 0;
}

void RFileReader::prefixLastMessages(RMessageList*) { }

bool RFileReader::prepareReadyRead()
{
    return false;
}

bool RFileReader::preprocessImportFile()
{
    return false;
}

int RFileReader::readStation(RImportStation*, RMessageList*)
{
    return 0;
}

void RFileReader::updateCollectionInfo(QELCollectionInfo* target, const QELCollectionInfo* source)
{
    if (!target || !source)
        return;
    updateCollectionInfoMetaVars(target, source);
    const QELVarPtrList sourceVars = source->dataVars();
    for (const QELVariable* v : sourceVars)
        if (!target->dataVarsPtr()->contains(v->nameLabel(), v->unitLabel(), Qt::CaseSensitive))
            target->appendDataVar(v->createClone());
}

QString RFileReader::userFileName() const
{
    return QFileInfo(userPath).fileName();
}

QString RFileReader::importFileName() const
{
    return QFileInfo(importPath).fileName();
}

QString RFileReader::userFileDirPath() const
{
    QString dir, name;
    decomposePath(userPath, dir, name);
    return dir;
}

QString RFileReader::userFileNameNoExtension() const
{
    QString dir, base, ext;
    decomposePathEx(userPath, dir, base, ext);
    return base;
}

QString RFileReader::fileNameDescriptor() const
{
    if (importPath == userPath)
        return userFileName();
    return userFileName() + QLatin1Char(':') + importFileName();
}

RCollection* RFileReader::collection() const
{
    return importer ? importer->collection() : nullptr;
}

RImportVariable* RFileReader::createImportVar(int infileID, const QString& label, int decimals,
                                              QELVariable::VarType varType, QELVariable::ValueType valueType,
                                              int valueByteSize, QELQualityFlagSet::QFSetID qfSetID,
                                              const QString& comment)
{
    return appendImportVar(infileID,
                           new RImportVariable(label, decimals, varType, valueType, valueByteSize, qfSetID, comment));
}

RImportVariable* RFileReader::createImportVar(int infileID, const QString& name, const QString& units, int decimals,
                                              QELVariable::VarType varType, QELVariable::ValueType valueType,
                                              int valueByteSize, QELQualityFlagSet::QFSetID qfSetID,
                                              const QString& comment)
{
    return appendImportVar(
        infileID, new RImportVariable(name, units, decimals, varType, valueType, valueByteSize, qfSetID, comment));
}

RImportVariable* RFileReader::appendImportVar(int infileID, RImportVariable* v)
{
    v->setOrigin(infileID, -1, -1, -1);
    importVars.append(v);
    return v;
}

void RFileReader::clearImportVarList()
{
    // A connector must not outlive the variable it reads.
    const QSet<const RImportVariable*> vars(importVars.cbegin(), importVars.cend());
    const auto readsOne = [&vars](const RVarConnector* c) { return vars.contains(c->importVariable()); };
    disconnectWhere(dataConnections, readsOne);
    disconnectWhere(metaConnections, readsOne);
    qDeleteAll(importVars);
    importVars.clear();
    primaryImportVar = nullptr;
}

RImportVariable* RFileReader::findImportVarByName(const QString& name, int* index) const
{
    return findImportVar([&](const RImportVariable* v) { return v->nameLabel() == name; }, index);
}

RImportVariable* RFileReader::findImportVarByVar(const QELVariable* v, int* index) const
{
    // A label declared for a meta and a data column names two variables; the kind tells them apart.
    if (RImportVariable* same = findImportVar(
            [v](const RImportVariable* iv) {
                return v && iv->isMetaVar() == v->isMetaVar() && iv->compareFullNameAndCodes(v, Qt::CaseInsensitive);
            },
            index))
        return same;
    return findImportVar(
        [v](const RImportVariable* iv) { return v && iv->compareFullNameAndCodes(v, Qt::CaseInsensitive); }, index);
}

RImportVariable* RFileReader::findImportVarByVarType(QELVariable::VarType varType, int* index) const
{
    return findImportVar([varType](const RImportVariable* v) { return v->type() == varType; }, index);
}

RImportVariable* RFileReader::findImportVarFor(int infileID, int* index) const
{
    return findImportVar([infileID](const RImportVariable* v) { return v->infileID() == infileID; }, index);
}

RImportVariable* RFileReader::findImportVar(const std::function<bool(const RImportVariable*)>& test, int* index) const
{
    for (int i = 0; i < importVars.size(); ++i) {
        if (test(importVars.at(i))) {
            if (index)
                *index = i;
            return importVars.at(i);
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

void RFileReader::deleteCollectionInfo()
{
    if (sharedCollectionInfo)
        return;
    delete sourceCollectionInfo;
    sourceCollectionInfo = nullptr;
}

int RFileReader::metaVarInfileIDFor(int id) const
{
    const RVarConnector* c = metaConnections.value(id);
    return c ? c->infileID() : -1;
}

int RFileReader::targetDataVarIDFromInfileID(int infileID) const
{
    const QList<int> keys = targetVarIDsFromInfileID(infileID, dataConnections);
    return keys.isEmpty() ? -1 : keys.first();
}

QList<int> RFileReader::targetVarIDsFromInfileID(int infileID, const ConnectionMap& map)
{
    return keysWhere(map, [infileID](const RVarConnector* c) { return c->infileID() == infileID; });
}

QList<int> RFileReader::targetMetaVarIDsFromImportVar(const RImportVariable* v) const
{
    if (!v)
        return QList<int>();
    return keysWhere(metaConnections, [v](const RVarConnector* c) { return c->importVariable() == v; });
}

void RFileReader::clearLastMetaVarValues()
{
    for (RVarConnector* c : qAsConst(metaConnections))
        if (c)
            c->setLastValue(QString());
}

void RFileReader::connectTargetVar(int id, RVarConnector* connector, ConnectionMap& map)
{
    // Disconnecting the key first would delete the very connector that is to stay.
    if (connector && map.value(id) == connector)
        return;
    disconnectTargetVar(id, map);
    map.insert(id, connector);
}

void RFileReader::connectTargetDataVar(int id, RVarConnector* connector)
{
    connectTargetVar(id, connector, dataConnections);
}

void RFileReader::connectTargetMetaVar(int id, RVarConnector* connector)
{
    connectTargetVar(id, connector, metaConnections);
}

void RFileReader::disconnectTargetVar(int id, ConnectionMap& map)
{
    RVarConnector* connector = map.value(id);
    if (!connector)
        return;
    for (auto it = map.begin(); it != map.end();)
        it = it.value() == connector ? map.erase(it) : std::next(it);
    delete connector;
}

void RFileReader::disconnectTargetMetaVar(int id)
{
    disconnectTargetVar(id, metaConnections);
}

void RFileReader::disconnectTargetVars(ConnectionMap& map)
{
    // One connector may serve several targets; a sorted list, not a set, so that each file's
    // deletion costs one allocation.
    std::vector<RVarConnector*> distinct;
    distinct.reserve(size_t(map.size()));
    for (RVarConnector* c : qAsConst(map))
        if (c)
            distinct.push_back(c);
    map.clear();
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    qDeleteAll(distinct);
}

int RFileReader::categorizeImportFile(QList<QELCollectionInfo*>& targets, bool newCollection)
{
    if (!primaryImportVar)
        return -1;
    int i = collectionInfoIndex(primaryImportVar, targets);
    if (i < 0 && !newCollection && !targets.isEmpty())
        i = 0;
    if (i >= 0) {
        updateCollectionInfo(targets[i], collectionInfoFromImportFile());
        return i;
    }
    targets.append(new QELCollectionInfo(*collectionInfoFromImportFile()));
    return targets.size() - 1;
}

int RFileReader::collectionInfoIndex(const QELVariable* primaryVar, const QList<QELCollectionInfo*>& targets)
{
    if (!primaryVar)
        return -1;
    const QString label = primaryVar->fullLabel();
    for (int i = 0; i < targets.size(); ++i) {
        const QELVariable* p = targets.at(i) ? targets.at(i)->primaryVar() : nullptr;
        if (p && p->fullLabel() == label)
            return i;
    }
    return -1;
}

void RFileReader::updateCollectionInfoMetaVars(QELCollectionInfo* target, const QELCollectionInfo* source)
{
    if (!target || !source)
        return;
    // The leading mandatory variables are the same in every description.
    const QELVarPtrList sourceVars = source->metaVars();
    for (int i = RMetaVarInfoSet::mandatoryMetaVarCount(QELCF6); i < sourceVars.size(); ++i) {
        const QELVariable* v = sourceVars.at(i);
        if (!target->metaVarsPtr()->contains(v->nameLabel(), v->unitLabel(), Qt::CaseSensitive))
            target->appendMetaVar(v->createClone());
    }
}

bool RFileReader::hasMatchingPrimaryVar(const RCollection* target, RMessageList* messages) const
{
    if (!target)
        return true;
    const QELVariable* targetPrimary = target->primaryVar();
    const QString importLabel = primaryImportVar ? primaryImportVar->fullLabel() : QString();
    const QString targetLabel = targetPrimary ? targetPrimary->fullLabel() : QString();
    if (primaryImportVar && targetPrimary && importLabel.compare(targetLabel, Qt::CaseInsensitive) == 0)
        return true;
    if (messages)
        messages->appendErrorMsg(QStringLiteral("Primary variable %1 not matching target %2. File will not be used.")
                                     .arg(importLabel, targetLabel));
    return false;
}
