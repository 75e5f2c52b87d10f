/*
 * Imports stations from another collection, which is opened as the source. Analysis opens it,
 * copies its description into import variables and closes it again. For reading,
 * prepareReadyRead() opens it anew and resolves the connections into links that hold the source
 * variable and a ready flag table; readStation() then moves one station ahead per call and fills
 * the import station through these links. performPostReadActions() comes last, since it copies the
 * files gathered during reading and closes the source.
 */
#include "import/RCollectionFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/ValueExtraction.h"
#include "util/QEL.h"
#include "util/RMessageList.h"

#include <algorithm>

namespace {


bool isSkippedMetaType(QELVariable::VarType type)
{
    // The target gives its own accession numbers and computes the primary-variable range.
    return type == QELVariable::METAACCESSIONNUMBER || type == QELVariable::METAPRIMVARMIN
        || type == QELVariable::METAPRIMVARMAX;
}

} // namespace

// The import path has precedence; the user's path is taken when it is empty. The source is opened
// later, by openSource().
RCollectionFileReader::RCollectionFileReader(RImporter* importer, const QString& userFilePath,
                                             const QString& importFilePath)
    : RFileReader(importer, userFilePath, importFilePath),
      source(std::make_unique<RCollection>(importFilePath.isEmpty() ? userFilePath : importFilePath))
{
}

RCollectionFileReader::~RCollectionFileReader()
{
    // work is borrowed from the source's station, so it is let go before the source is destroyed.
    work = nullptr;
    source.reset();
}

// Translates each possible flag byte once, so that reading a sample costs one lookup. Where char
// is signed, char(200) is negative, so users of the table must index it through uchar: the flag
// -56 then finds entry 200.
std::array<char, 256> RCollectionFileReader::flagTable(const QELQualityFlagSet& from, const QELQualityFlagSet& to)
{
    std::array<char, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[size_t(c)] = from.mapTo(char(c), to);
    return table;
}

bool RCollectionFileReader::openSource(RMessageList* messages)
{
    const QEL::Status status = source->open(QEL::ReadOnly);
    // A collection that can be opened for reading alone is good enough here, but one without a
    // station object is of no use to readStation().
    if ((status == QEL::NoErr || status == QEL::CollReadOnly) && source->station())
        return true;
    // Closed on failure too, since open() may have succeeded and only the station be missing.
    source->close();
    // A password or another run's lock: say so rather than drop the file without a word.
    if (RMessageList* list = messages ? messages : (importer ? importer->messageList() : nullptr))
        list->appendErrorMsg(msgNOPEN);
    return false;
}

// Size, date and signature are taken while the source is open and kept in members, so they can be
// asked for after it is closed.
bool RCollectionFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    if (!openSource(messages))
        return false;
    importByteSize = source->fileSize(true, true);
    importLastModified = source->lastModified();
    signatureText = source->signature(false, true, true);
    const bool ok = createImportVarsFromImportFile(messages, nullptr);
    source->close();
    return ok;
}

bool RCollectionFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*)
{
    // The order matters: connections to target variables are undone before the list of import
    // variables is cleared, and primaryImportVar, which points into that list, is reset with it.
    disconnectTargetVars(dataConnections);
    disconnectTargetVars(metaConnections);
    clearImportVarList();
    primaryImportVar = nullptr;
    deleteCollectionInfo();
    // A copy of the description is kept, as the source is closed after analysis;
    // sharedCollectionInfo marks it as this reader's own.
    sourceCollectionInfo = new QELCollectionInfo(source->collectionInfo());
    sharedCollectionInfo = false;
    dataField = int(sourceCollectionInfo->dataField());
    dataType = int(sourceCollectionInfo->dataType());
    sampleQFSetID = int(sourceCollectionInfo->sampleQFSetID());
    stationQFSetID = int(sourceCollectionInfo->stationQFSetID());

    // The index in the source serves as the variable's file ID, also when others are skipped: with
    // number 1 left out, the IDs run 0, 2, 3. resolveConnections() finds the source variable by
    // this ID.
    for (int i = 0; i < sourceCollectionInfo->metaVarCount(); ++i) {
        const QELVariable* v = sourceCollectionInfo->metaVar(i);
        if (v && !isSkippedMetaType(v->type()))
            createImportVarCopy(i, *v);
    }
    const int primaryID = sourceCollectionInfo->primaryVarID();
    for (int i = 0; i < sourceCollectionInfo->dataVarCount(); ++i) {
        const QELVariable* v = sourceCollectionInfo->dataVar(i);
        if (!v)
            continue;
        RImportVariable* copy = createImportVarCopy(i, *v);
        copy->setVarID(i);
        if (i == primaryID)
            primaryImportVar = copy;
    }
    // A source whose primary variable cannot be found counts as a failed analysis, although the
    // other import variables have been made.
    return primaryImportVar != nullptr;
}

// The returned pointer is the object held in importVars, so changes made by the caller apply to
// the list's entry.
RImportVariable* RCollectionFileReader::createImportVarCopy(int infileID, const QELVariable& v)
{
    auto* copy = new RImportVariable(v);
    copy->setOrigin(infileID, -1, -1, -1);
    importVars.append(copy);
    return copy;
}

// Uses the signature kept by the analysis and asks the source only when there is none.
QString RCollectionFileReader::fileSignature() const
{
    return signatureText.isEmpty() ? source->signature(false, true, true) : signatureText;
}

bool RCollectionFileReader::isAtEnd() const
{
    // At the end once the last station was read, so that an empty source is at its end at once.
    return !readPrepared || currentId + 1 >= source->stationCount();
}

// Counts by the zero-based index of the current station: index 500 of 2000 gives 250. The product
// is formed in 64 bits because an index above about 2.1 million times 1000 would overflow an int.
// Before the first station the index is -1, and the lower bound turns the result into 0.
int RCollectionFileReader::permilleRead() const
{
    const int n = source->stationCount();
    if (n <= 0)
        return 0;
    return std::max(0, int(qint64(currentId) * 1000 / n));
}

bool RCollectionFileReader::prepareReadyRead()
{
    // A repeated call changes nothing, so reading goes on from the current station.
    if (readPrepared)
        return true;
    if (!openSource(nullptr))
        return false;
    // These IDs later limit the search for file references in the metadata to variables that are
    // connected. Connections with a default have a negative ID and are left out.
    connectedMetaIds.clear();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it)
        if (it.value() && it.value()->infileID() >= 0)
            connectedMetaIds << it.value()->infileID();
    // Has to follow openSource(), because the links keep pointers to variables of the opened
    // source.
    resolveConnections(importer ? importer->currentTargetCollectionInfo() : nullptr);
    // One before the first station, as readStation() steps forward before it reads.
    currentId = -1;
    sourceMiscDir = source->miscDir();
    work = source->station();
    readPrepared = true;
    return true;
}

// Builds what the reading loops need for one target variable. Without a target variable the QEL
// flag scheme applies and the target is taken as numeric. Without a source variable the flag table
// stays as it was constructed, and the readers use the default flag instead.
RCollectionFileReader::Link RCollectionFileReader::makeLink(int key, const RVarConnector* connector,
                                                           const QELVariable* targetVar, const QELVariable* sourceVar)
{
    Link link;
    link.target = key;
    link.connector = connector;
    link.source = sourceVar;
    const QELQualityFlagSet targetSet = targetVar ? targetVar->qfSet() : QELQualityFlagSet(QELQualityFlagSet::QEL);
    link.targetIsText = targetVar && !targetVar->isNumeric();
    link.defaultFlag = targetSet.defaultQfVal(false);
    if (sourceVar)
        link.flagMap = flagTable(sourceVar->qfSet(), targetSet);
    return link;
}

void RCollectionFileReader::resolveConnections(const QELCollectionInfo* target)
{
    // The flag translation of every pair of schemes is made here, once, not per sample.
    dataLinks.clear();
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        // A missing connector or a negative ID leads to a link without a source, which
        // readStation() and extractMetaValues() treat as a default connection.
        const int infileID = it.value() ? it.value()->infileID() : -1;
        dataLinks.push_back(makeLink(it.key(), it.value(), target ? target->dataVar(it.key()) : nullptr,
                                     infileID >= 0 ? source->QELCollection::dataVar(infileID) : nullptr));
    }
    metaLinks.clear();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int infileID = it.value() ? it.value()->infileID() : -1;
        metaLinks.push_back(makeLink(it.key(), it.value(), target ? target->metaVar(it.key()) : nullptr,
                                     infileID >= 0 ? source->metaVar(infileID) : nullptr));
    }
    const QELQualityFlagSet targetStationSet
        = target ? QELQualityFlagSet(target->stationQFSetID()) : QELQualityFlagSet(QELQualityFlagSet::QEL);
    stationFlagMap = flagTable(source->stationQfSet(), targetStationSet);
}

// Fills the import station from the next source station and returns its sample count. 0 is also
// returned at the end, on a failed read and when reading was not prepared, so it does not by
// itself mean the end; isAtEnd() tells that.
int RCollectionFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (!station)
        return 0;
    // Cleared before the checks, so a call that returns 0 early leaves no data of the previous
    // station behind.
    station->clearData();
    history.clear();
    if (!readPrepared || !work)
        return 0;
    // The step is taken before the read, so a station that fails is passed over and the next call
    // goes on with the one after it.
    ++currentId;
    if (currentId >= source->stationCount())
        return 0;
    if (work->readData(currentId) != QEL::NoErr) {
        // What a failed read leaves in the work station is not this station's data.
        if (RMessageList* list = messages ? messages : (importer ? importer->messageList() : nullptr))
            list->appendErrorMsg(QStringLiteral("Station %1 of the source could not be read.").arg(currentId + 1));
        return 0;
    }
    const int n = work->sampleCount();
    history = work->historyStrings();
    // The data variables' references are taken below from the texts read anyway.
    work->localFileRefs(&referencedFiles, &connectedMetaIds, nullptr);
    // Set before the links are worked through, since values and flags are written below by index
    // into containers that the loops do not enlarge.
    station->setSampleCount(n);
    extractMetaValues(station);

    for (const Link& link : dataLinks) {
        // A link whose target has no container in this station is skipped.
        if (link.target < 0 || link.target >= int(station->varDataContainers().size()))
            continue;
        RVarDataContainer& c = station->varDataContainerAt(link.target);
        if (!link.source) {
            // A default connection: every sample gets the default.
            const double value = link.connector ? link.connector->defaultValue() : QEL::missDOUBLE;
            const QString text = link.connector ? link.connector->defaultText() : QString();
            const int m = std::min(n, int(c.values.size()));
            for (int i = 0; i < m; ++i) {
                c.values[size_t(i)] = value;
                c.flags[i] = link.defaultFlag;
            }
            if (link.targetIsText) {
                c.texts.clear();
                for (int i = 0; i < m; ++i)
                    c.texts << text;
            }
            c.nonMissDataCount += m;
            continue;
        }
        // Most variables hold no info texts; their n empty texts are not made.
        const QStringList infos
            = work->containsDataInfos(link.source) ? work->infoStringValues(link.source) : QStringList();
        c.hasInfos = !infos.isEmpty();
        for (const QString& info : infos)
            addFileRefs(info, link.source);
        if (link.targetIsText || !link.source->isNumeric()) {
            // Texts into a text target; numbers come as their texts. A text source of a numeric
            // target is only looked through for file references.
            const char* flags = work->qfData(link.source);
            // The texts are appended below, so the list must start empty for entry i to belong to
            // sample i.
            if (link.targetIsText)
                c.texts.clear();
            for (int i = 0; i < n && i < c.flags.size(); ++i) {
                char flag = 0;
                const QString text = work->stringValue(link.source, i, &flag, -1);
                if (!link.source->isNumeric())
                    addFileRefs(text, link.source);
                if (!link.targetIsText)
                    continue;
                // Empty texts are appended too, to keep the positions in step with the samples,
                // but they are not counted and get no flag from the source. For "a", "", "b" the
                // list holds three entries and the count grows by 2.
                c.texts << text;
                if (!text.isEmpty()) {
                    ++c.nonMissDataCount;
                    if (flags)
                        c.flags[i] = link.flagMap[uchar(flags[i])];
                }
            }
            if (c.hasInfos && link.targetIsText)
                c.infoTexts = infos;
            continue;
        }
        const double* values = work->data(link.source, false);
        if (!values)
            continue;
        const double* errors = work->containsDataErrors(link.source) ? work->errorData(link.source) : nullptr;
        const char* flags = work->qfData(link.source);
        c.hasErrors = errors != nullptr;
        // Room for errors is made only when the source has some; the added entries start as
        // missing.
        if (c.hasErrors && c.errors.size() < c.values.size())
            c.errors.resize(c.values.size(), QEL::missDOUBLE);
        for (int i = 0; i < n && i < int(c.values.size()); ++i) {
            // A missing value leaves the container's value, flag and error for this sample
            // untouched and is not counted.
            if (values[i] == QEL::missDOUBLE)
                continue;
            ++c.nonMissDataCount;
            c.values[size_t(i)] = extractDataValue(values[i], link.connector, false, QEL::missDOUBLE);
            if (flags)
                c.flags[i] = link.flagMap[uchar(flags[i])];
            // An error can be missing by itself; the value is still taken.
            if (errors && errors[i] != QEL::missDOUBLE)
                c.errors[size_t(i)] = extractDataValue(errors[i], link.connector, false, QEL::missDOUBLE);
        }
        if (c.hasInfos)
            c.infoTexts = infos;
    }
    return n;
}

// Adds the files named in a text, resolved against the source's directory. The path is the key, so
// a file named by many samples is held once.
void RCollectionFileReader::addFileRefs(const QString& text, const QELVariable* v)
{
    if (text.isEmpty())
        return;
    for (const QString& path : RCollection::resolvedFilePaths(text, v->type(), sourceMiscDir, true, false))
        referencedFiles.insert(path, 1);
}

void RCollectionFileReader::extractMetaValues(RImportStation* station)
{
    if (!station || !work)
        return;
    station->clearMetaData();
    for (const Link& link : metaLinks) {
        // Without a source variable the connector's default text and the target's default flag are
        // set.
        if (!link.source) {
            station->setMetaValue(link.target, link.connector ? link.connector->defaultText() : QString(),
                                  link.defaultFlag, link.connector);
            continue;
        }
        char flag = 0;
        const QString text = work->metaStringValue(link.source, &flag, -2);
        station->setMetaValue(link.target, text, link.flagMap[uchar(flag)], link.connector);
    }
    // Runs after the links are done, so that the completion sees the metadata already filled in.
    if (importer)
        importer->autoCompleteCoreMetaData(&station->coreMetaData());
    // The station's flag has its own table, since its scheme is separate from those of the
    // variables.
    station->setStationQualityFlag(stationFlagMap[uchar(work->stationQfValue())]);
}

void RCollectionFileReader::performPostReadActions(RMessageList*)
{
    RCollection* target = importer ? importer->currentTargetCollection() : nullptr;
    // Copying comes before close(), while the source can still be asked for its state and
    // directory. It needs a target collection and at least one file gathered during reading.
    if (target && !referencedFiles.isEmpty() && source->state() != 0)
        RCollection::copyLocalFiles(&referencedFiles, source->miscDir(), target->miscDir());
    // The station belongs to the source about to be closed; with work empty, a further
    // readStation() returns 0.
    work = nullptr;
    source->close();
}
