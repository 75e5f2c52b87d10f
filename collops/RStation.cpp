/*
 * Adds to the plain station what needs the collection or a computation: derived variables,
 * transfers from stations of other collections, change records for edited samples, and metadata
 * rows for export. Stored values come from the base class, while derived ones are computed at the
 * first data() request and kept in memory areas of the object behind implementation(). For a
 * transfer, RStationTransfer settles once per pair of collections which variable goes where, and
 * loadFrom() applies that to a station. Export labels and export values are built by two methods
 * that must agree on their columns.
 */
#include "collops/RStation.h"

#include "collection/ImportedStation.h"
#include "collection/PCollection.h"
#include "collection/PStation.h"
#include "collection/QELCompositeLabel.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "maps/RGeographicMap.h"
#include "util/Formatting.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// Flag character of newly computed derived values before their computation sets them.
constexpr char drvdFillFlag = '1';
} // namespace

RStation::RStation(RCollection* collection, int capacity) : QELStation(collection, capacity), coll(collection) { }

RStation::~RStation() = default;

// A derived variable is computed only when its array is new; later calls return the array that was
// kept. A request for another derived variable may move the block, so a pointer must not be held
// across it.
double* RStation::data(const QELVariable* var, bool applySampleFilter)
{
    if (!var || var->isMetaVar() || !var->isNumeric() || sampleCount() <= 0)
        return nullptr;
    if (!var->isDerived())
        return QELStation::data(var, applySampleFilter);
    auto* drvd = dynamic_cast<RDrvdVariable*>(const_cast<QELVariable*>(var));
    if (!drvd)
        return nullptr;

    // Whole-profile kinds always work on the filtered samples.
    const bool filtered = drvd->isSampleBySampleDerived() ? applySampleFilter : true;
    PStation* p = implementation();
    const int n = sampleCount();
    bool created = false;
    // If created is false, an earlier call has already filled the array and nothing is computed
    // again.
    double* values = p->doubleDataPtr(var, n, filtered, created);
    if (!values || !created)
        return values;
    bool flagsCreated = false;
    p->qfDataPtr(var, n, drvdFillFlag, flagsCreated);
    // A result of 0 or less counts as failure. The flag array was requested first because the
    // computation sets the flags as well.
    if (drvd->calcValues(this, filtered) <= 0) {
        // The computation may have requested its inputs' arrays after this one: give back this
        // variable's array, not merely the last one, so that no partial result stays cached.
        RMemArea& area = filtered ? p->filteredDataArea() : p->doubleDataArea();
        if (area.lastRequestIndex() == var->varID())
            p->releaseLastDoubleData(filtered);
        else
            area.releaseRequest(var->varID());
    }
    // The inputs' requests may have moved the area's block.
    return p->doubleDataPtr(var, n, filtered, created);
}

// Keeps results under a tag and the exact input values. With created true the caller has to fill
// the returned values; with created false they are ready. If filling fails, dropSharedArray() must
// take the entry out, or the next call would find it as finished. Null means a bad tag or count,
// or no memory.
double* RStation::sharedArray(int tag, std::initializer_list<KeySpan> key, int count, bool& created)
{
    created = false;
    if (count < 0 || tag <= 0)
        return nullptr;
    size_t keyCount = 0;
    for (const KeySpan& span : key)
        keyCount += size_t(std::max(span.count, 0));
    // The spans are compared as one joined run: {1, 2} with {3} makes the same key as {1} with {2,
    // 3} under the same tag. The length test comes first and keeps memcmp within the stored key.
    const auto matches = [&](const SharedArray& entry) {
        if (entry.tag != tag || entry.key.size() != keyCount || entry.values.size() != size_t(count))
            return false;
        const double* at = entry.key.data();
        for (const KeySpan& span : key) {
            // Bytes, not values: a NaN or a negative zero among the inputs matches only itself.
            if (span.count > 0 && std::memcmp(at, span.values, sizeof(double) * size_t(span.count)) != 0)
                return false;
            at += std::max(span.count, 0);
        }
        return true;
    };
    for (SharedArray& entry : shared) {
        if (matches(entry)) {
            entry.lastUse = ++sharedUses;
            return entry.values.data();
        }
    }
    SharedArray* slot = nullptr;
    if (int(shared.size()) < sharedArrayLimit) {
        shared.emplace_back();
        slot = &shared.back();
    } else {
        // At the limit the entry unused for the longest time gives way: of the last uses 7, 3 and
        // 9 it is the one with 3. Its array is overwritten, so a pointer from an earlier call must
        // not be kept across calls with new inputs.
        slot = &*std::min_element(shared.begin(), shared.end(), [](const SharedArray& a, const SharedArray& b) {
            return a.lastUse < b.lastUse;
        });
    }
    // Both allocations come before the tag is set. If one fails the slot is emptied, so that no
    // half-made key stays beside old values.
    try {
        slot->key.resize(keyCount);
        slot->values.assign(size_t(count), QEL::missDOUBLE);
    } catch (const std::bad_alloc&) {
        *slot = SharedArray();
        return nullptr;
    }
    double* at = slot->key.data();
    for (const KeySpan& span : key) {
        if (span.count > 0)
            std::memcpy(at, span.values, sizeof(double) * size_t(span.count));
        at += std::max(span.count, 0);
    }
    // From here on the entry can be found, although the caller has yet to fill it; until then its
    // values read as missing.
    slot->tag = tag;
    slot->lastUse = ++sharedUses;
    ++sharedFills;
    created = true;
    return slot->values.data();
}

// Tag 0 takes the entry out of the search, because sharedArray() refuses tags below 1; the memory
// stays until the slot is reused. A pointer that belongs to no entry changes nothing.
void RStation::dropSharedArray(const double* values)
{
    for (SharedArray& entry : shared) {
        if (!entry.values.empty() && entry.values.data() == values)
            entry.tag = 0;
    }
}

// One character per data variable: ~ without values, else the tenths of the samples that have one,
// so 5 of 12 gives 50 / 12 = 4, and a full variable gives 9 instead of 10. A bar follows the
// indexes that 9 divides and a dot the others that 4 divides, index 0 excepted; ten full variables
// read 99999.9999.9|.
QString RStation::availabilityString()
{
    QString text;
    if (!coll)
        return text;
    const int n = coll->dataVarCount();
    const int samples = sampleCount();
    text.reserve(n + n / 4 + 1);
    for (int i = 0; i < n; ++i) {
        const int count = dataCount(coll->dataVar(i));
        if (count <= 0 || samples <= 0)
            text.append(QLatin1Char('~'));
        else
            text.append(QLatin1Char(static_cast<char>('0' + std::min(9, count * 10 / samples))));
        if (i > 0) {
            if (i % 9 == 0)
                text.append(QLatin1Char('|'));
            else if (i % 4 == 0)
                text.append(QLatin1Char('.'));
        }
    }
    return text;
}

// A null source clears the station, here and in copyMetaData().
void RStation::copy(RStation* source)
{
    if (source)
        implementation()->copy(source->implementation());
    else
        clear();
}

void RStation::copyMetaData(RStation* source)
{
    if (source)
        implementation()->copyMetaData(source->implementation());
    else
        clear();
}

// Without a primary variable the label is empty and one decimal is used, as in "=12.5". Both texts
// go into one arg() call, so that a percent sequence in the label is not taken for a place marker.
QString RStation::sampleRecordText(const RCollection* collection, double primaryValue)
{
    const QELVariable* primary = collection ? collection->primaryVar() : nullptr;
    const QString label = primary ? toQString(primary->fullLabel(false, false)) : QString();
    const int decimals = primary ? primary->decimalCount(1) : 1;
    return QStringLiteral("%1=%2").arg(label, QString::number(primaryValue, 'f', decimals));
}

// The record is written after the change and only for a result of 0 or more, so a failed insertion
// leaves none.
int RStation::insertSample(double primaryValue, char flag, bool store)
{
    const int result = implementation()->insertSample(primaryValue, flag, store);
    if (result >= 0 && coll)
        coll->writeChangeRecord(QStringLiteral("INSERTSAMPLE"), sampleRecordText(coll, primaryValue), this, QString());
    return result;
}

int RStation::deleteSample(int index)
{
    // A station keeps at least one sample: with fewer than 2 nothing is deleted.
    if (!coll || sampleCount() < 2)
        return -1;
    const QELVariable* primary = coll->primaryVar();
    // Read before the deletion, after which the index would stand for another sample or for none.
    const double primaryValue = primary ? value(primary, index, nullptr, false) : QEL::missDOUBLE;
    const int result = implementation()->deleteSample(index);
    if (result >= 0)
        coll->writeChangeRecord(QStringLiteral("DELETESAMPLE"), sampleRecordText(coll, primaryValue), this, QString());
    return result;
}

bool RStation::hasGoodCoverage(int varId, double from, double to)
{
    return coll && coll->hasGoodCoverage(this, varId, from, to);
}

// Settles where each target variable gets its values and whether they can be copied packed. The
// map entry at index i belongs to target data variable i: its varID() names the source variable,
// its types describe the values to store. The transfer keeps pointers to variables of the
// collections and maps, which must outlive it.
RStationTransfer::RStationTransfer(RCollection* source, RCollection* target, QList<QELVariable*>* metaMap,
                                   QList<QELVariable*>* dataMap, bool keepAccessionNumbers, bool addP35Contributors)
    : source(source), target(target), addP35Contributors(addP35Contributors)
{
    if (!source || !target)
        return;
    const PCollection* from = source->collection();
    const PCollection* to = target->collection();
    // Packed values are copied as they lie where both storages hold them so.
    const bool packedCopies = from && to && from->rawValuesAreNative() && to->rawValuesAreNative();
    // Target variables past the end of the map get no entry, and loadFrom() leaves them as clear()
    // did.
    const int dataCount = dataMap ? std::min(dataMap->size(), target->dataVarCount()) : 0;
    for (int i = 0; i < dataCount; ++i) {
        DataEntry d;
        d.entry = dataMap->at(i);
        // A null entry or a negative id means no source; loadFrom() then sets the count of that
        // target to 0.
        const int id = d.entry ? d.entry->varID() : -1;
        d.sourceVar = id >= 0 ? source->dataVar(id) : nullptr;
        d.target = target->dataVar(i);
        if (d.sourceVar) {
            d.packed = packedCopies && PStation::copiesPackedValues(d.sourceVar, d.entry);
            d.sourceFlags = d.sourceVar->qfSet();
            d.sameFlags = d.entry->qfSet() == d.sourceFlags;
        }
        // Entries without a source are kept too, because the position i is also the target index
        // that loadFrom() passes to the storage object.
        datas.push_back(d);
    }
    for (int k = 0, n = target->metaVarCount(); k < n; ++k) {
        MetaEntry m;
        m.target = target->metaVar(k);
        if (m.target) {
            // For METABASIC the map names the source variable; for the other types the type itself
            // does, and the map is not consulted.
            if (m.target->type() == QELVariable::METABASIC) {
                const QELVariable* entry = metaMap && k < metaMap->size() ? metaMap->at(k) : nullptr;
                m.sourceVar = entry ? source->metaVar(entry->varID()) : nullptr;
            } else {
                m.sourceVar = source->metaVar(m.target->type());
            }
            // A numeric accession number stays behind unless keepAccessionNumbers is set; the
            // target then gets a missing value and its default flag.
            m.fromSource = m.sourceVar
                        && (!m.target->isNumeric() || m.target->type() != QELVariable::METAACCESSIONNUMBER
                            || keepAccessionNumbers);
            m.copiesStored = m.fromSource && PStation::copiesStoredMetaValue(m.target, m.sourceVar);
            m.targetFlags = m.target->qfSet();
            if (m.sourceVar)
                m.sourceFlags = m.sourceVar->qfSet();
        }
        metas.push_back(m);
    }
}

// Builds a transfer for this one call; for many stations of the same two collections, build it
// once and use the other form.
void RStation::loadFrom(RStation* source, QList<QELVariable*>* metaMap, QList<QELVariable*>* dataMap,
                        bool keepAccessionNumbers, bool addP35Contributors)
{
    RCollection* sourceColl = source ? source->collection() : nullptr;
    if (!coll || !sourceColl) {
        clear();
        return;
    }
    loadFrom(source, RStationTransfer(sourceColl, coll, metaMap, dataMap, keepAccessionNumbers, addP35Contributors));
}

// The station is cleared first, so that an early return leaves it empty. The data come before the
// metadata, because the metadata take up the contributor codes collected in the data loop. The
// transfer must have been made for the collections of these two stations.
void RStation::loadFrom(RStation* source, const RStationTransfer& transfer)
{
    clear();
    RCollection* sourceColl = source ? source->collection() : nullptr;
    if (!coll || !sourceColl)
        return;

    setStationQfValue(sourceColl->stationQfSet().mapTo(source->stationQfValue(), coll->stationQfSet()));

    const int n = source->sampleCount();
    scratchFlags.resize(std::max(n, 0));
    PStation* p = implementation();
    const PStation* sourceStation = source->implementation();
    QStringList contributorCodes;

    for (int i = 0, count = int(transfer.datas.size()); i < count; ++i) {
        const RStationTransfer::DataEntry& d = transfer.datas[size_t(i)];
        const QELVariable* entry = d.entry;
        QELVariable* sourceVar = d.sourceVar;
        const char* packed = d.packed ? sourceStation->packedValues(sourceVar) : nullptr;
        // The values are asked for first, so that a derived source has been computed and counted.
        const double* values = sourceVar && !packed ? source->data(sourceVar, false) : nullptr;
        const char* sourceFlags = sourceVar ? source->qfData(sourceVar) : nullptr;
        // Text variables have no array of doubles, so a missing array rules out numeric variables
        // only.
        if (!sourceVar || (entry->isNumeric() && !values && !packed) || source->dataCount(sourceVar) < 1
            || !sourceFlags) {
            p->setDataCount(d.target, 0);
            continue;
        }
        const char* flags = sourceFlags;
        if (!d.sameFlags) {
            const QELQualityFlagSet to = entry->qfSet();
            for (int s = 0; s < n; ++s)
                scratchFlags[s] = d.sourceFlags.mapTo(sourceFlags[s], to);
            flags = scratchFlags.constData();
        }
        if (packed) {
            // Refused, with nothing set, for values that do not come back from doubles bit for bit.
            if (p->setRawValuesFrom(i, entry->valueType(), entry->valueByteSize(), n, packed, flags,
                                    entry->defaultQfVal(), entry->sampleNumbers().presentFlags)
                != QEL::BadParameter)
                continue;
            values = source->data(sourceVar, false);
            if (!values) {
                p->setDataCount(d.target, 0);
                continue;
            }
        }
        QStringList texts;
        if (!entry->isNumeric()) {
            texts.reserve(n);
            for (int s = 0; s < n; ++s)
                texts.append(source->stringValue(sourceVar, s, nullptr, -1, false));
        }
        // Errors and info texts are fetched only where the source has some; otherwise null and an
        // empty list are passed.
        const bool hasErrors = source->containsDataErrors(sourceVar);
        const bool hasInfos = source->containsDataInfos(sourceVar);
        p->setRawData(i, entry, n, flags, values, texts, hasErrors, hasErrors ? source->errorData(sourceVar) : nullptr,
                      hasInfos, hasInfos ? source->infoStringValues(sourceVar) : QStringList());
        if (transfer.addP35Contributors && sourceVar->isDerived()) {
            const auto* drvd = dynamic_cast<const RDrvdVariable*>(sourceVar);
            if (drvd && drvd->drvdType() == DRVDVART::SDNAGGREGATEDVAR)
                contributorCodes.append(drvd->p35ContributorP01Codes(source));
        }
    }

    // A target takes the stored value as it lies where that is possible, else the double or the
    // text. Without a source, a numeric target becomes missing and keeps its default flag.
    for (const RStationTransfer::MetaEntry& m : transfer.metas) {
        const QELVariable* target = m.target;
        if (!target)
            continue;
        QELVariable* sourceVar = m.sourceVar;
        // A copy of the stored value where it gives what the double or the text would.
        if (m.copiesStored
            && p->copyStoredMetaValue(target->varID(), *sourceStation, sourceVar->varID(), target->valueType(),
                                      target->valueByteSize(),
                                      m.sourceFlags.mapTo(sourceStation->metaFlag(sourceVar), m.targetFlags)))
            continue;
        char flag = target->defaultQfVal();
        QString text;
        // These codes stay only where the source has no variable of this type; otherwise the
        // source's own text replaces them.
        if (target->type() == QELVariable::METASDNP35CONTRIBUTORCODES)
            text = contributorCodes.join(QStringLiteral(", "));
        if (target->isNumeric()) {
            double value = QEL::missDOUBLE;
            if (m.fromSource) {
                char sourceFlag = 0;
                // metaValue() sets the source flag, so it has to run before the mapping.
                value = source->metaValue(sourceVar, &sourceFlag);
                flag = m.sourceFlags.mapTo(sourceFlag, m.targetFlags);
            }
            setRawValue(target, 0, value, flag);
        } else {
            if (m.fromSource) {
                char sourceFlag = 0;
                text = source->metaStringValue(sourceVar, &sourceFlag, -1);
                flag = m.sourceFlags.mapTo(sourceFlag, m.targetFlags);
            }
            setStringValue(target, 0, text, flag, false);
        }
    }

    // The loops above are done with scratchFlags, so it can be filled again here. Null flags go on
    // to setSampleQfValues() as they are.
    const char* sampleFlags = source->sampleQfData();
    if (sampleFlags && sourceColl->sampleQfSet().setID() != coll->sampleQfSet().setID()) {
        const QELQualityFlagSet from = sourceColl->sampleQfSet();
        const QELQualityFlagSet to = coll->sampleQfSet();
        for (int s = 0; s < n; ++s)
            scratchFlags[s] = from.mapTo(sampleFlags[s], to);
        sampleFlags = scratchFlags.constData();
    }
    setSampleQfValues(n, sampleFlags);
}

// Unlike loadFrom(), this reads the source with the variables of this station's own collection, so
// both stations need the same meta variables. The source's flags are not taken over, and without a
// source the initialised metadata remain.
void RStation::loadMetadataFrom(RStation* source)
{
    initializeMetaVars();
    if (!coll || !source)
        return;
    const int metaCount = coll->metaVarCount();
    for (int k = 0; k < metaCount; ++k) {
        const QELVariable* v = coll->metaVar(k);
        if (!v)
            continue;
        // Flag 127 keeps the flag as initialised.
        if (v->isNumeric())
            setRawValue(v, 0, source->metaValue(v), static_cast<char>(QEL::missINT8));
        else
            setStringValue(v, 0, source->stringValue(v, 0, nullptr, -1), static_cast<char>(QEL::missINT8), false);
    }
}

// Keeps a text within one field of one line. With ; as separator, "A;B" followed by a carriage
// return and a line feed becomes "A B" and two spaces.
QString exportFieldText(const QString& text, const QString& separator)
{
    QString field = text;
    // An empty separator would match at every position and spread spaces through the text.
    if (!separator.isEmpty())
        field.replace(separator, QStringLiteral(" "));
    for (QChar& c : field)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return field;
}

namespace {
bool isListedExtended(const QELVariable* v, const QList<int>* extendedIds)
{
    return extendedIds && extendedIds->contains(v->varID());
}
} // namespace

// The columns are cruise, station, type, date and time, longitude, latitude and the listed
// extended variables, each followed by a flag column if asked, with the station flag at the end. A
// change here needs the same change in metaValuesAsString().
QString RStation::metaLabelsAsString(bool isoDateTime, bool withQualityFlags, const char* separator,
                                     const QList<int>* extendedIds)
{
    if (!coll)
        return QString();
    QStringList columns;
    auto qfLabel = [](const QELVariable* v) {
        return QELCompositeLabel::qfCompositeLabel(v ? v->qfSet() : QELQualityFlagSet(QELQualityFlagSet::QEL));
    };
    auto labelled = [&](const QELVariable* v, const QString& label) {
        columns.append(label);
        if (withQualityFlags)
            columns.append(qfLabel(v));
    };
    // A variable that the collection lacks still gets its column, with an empty label, so that the
    // later columns keep their place.
    auto varColumn = [&](const QELVariable* v) {
        labelled(v, v ? QELCompositeLabel().compositeLabel(v, -1, false).label() : QString());
    };
    varColumn(coll->metaVar(QELVariable::METACRUISE));
    varColumn(coll->metaVar(QELVariable::METASTATION));
    varColumn(coll->metaVar(QELVariable::METATYPE));
    // The ISO form has one column with the flag scheme of the year, the other form two, with those
    // of year and hour. RMetaVarInfoSet recognises these labels by its alias table, so a new
    // wording here needs a row there.
    if (isoDateTime) {
        labelled(coll->metaVar(QELVariable::METAYEAR), QStringLiteral("yyyy-mm-ddThh:mm:ss.sss"));
    } else {
        labelled(coll->metaVar(QELVariable::METAYEAR), QStringLiteral("mon/day/yr"));
        labelled(coll->metaVar(QELVariable::METAHOUR), QStringLiteral("hh:mm"));
    }
    varColumn(coll->metaVar(QELVariable::METALONGITUDE));
    varColumn(coll->metaVar(QELVariable::METALATITUDE));
    // The columns follow the order of the collection, whatever the order of the ids.
    for (const QELVariable* v : coll->extendedMetaVarPtrList())
        if (isListedExtended(v, extendedIds))
            varColumn(v);
    if (withQualityFlags)
        columns.append(QStringLiteral("QV:%1:STATION").arg(QEL::enumName(coll->stationQfSet().setID())));
    return columns.join(QLatin1String(separator));
}

QString RStation::metaValuesAsString(LongitudeRange lonRange, bool isoDateTime, QEL::DateFormat dateFormat,
                                     bool withQualityFlags, bool withValues, const char* separator,
                                     const QList<int>* extendedIds)
{
    if (!coll)
        return QString();
    const QString sep = QLatin1String(separator);
    // Gives the separators of a row of empty columns, where m counts the value columns. Date, time
    // and one extended variable make m = 7 + 1 = 8: 7 separators for 8 columns, or 16 for the 17
    // columns with quality flags, the last being the station flag.
    if (!withValues) {
        int m = isoDateTime ? 6 : 7;
        for (const QELVariable* v : coll->extendedMetaVarPtrList())
            if (isListedExtended(v, extendedIds))
                ++m;
        return sep.repeated(withQualityFlags ? 2 * m : m - 1);
    }

    QStringList columns;
    auto add = [&](const QString& value, char flag) {
        columns.append(exportFieldText(value, sep));
        if (withQualityFlags)
            columns.append(QString(QLatin1Char(flag)));
    };
    // Each getter overwrites this flag. The text is fetched in a statement of its own before
    // add(), because the order in which the arguments of a call are evaluated is not fixed and the
    // flag could be read too early.
    char flag = 0;
    for (int id : {QELVariable::CRUISEID, QELVariable::STATIONID, QELVariable::TYPEID}) {
        const QString text = metaStringValue(id, &flag);
        add(text, flag);
    }
    if (isoDateTime) {
        // Called for the flag alone; the value is dropped.
        metaValue(QELVariable::YEARID, &flag);
        add(metaStringIsoDateTime(), flag);
    } else {
        const QString date = metaStringDate(dateFormat, &flag);
        add(date, flag);
        const QString time = metaStringTime(static_cast<QEL::TimeFormat>(0), &flag);
        add(time, flag);
    }
    const QELVariable* lonVar = coll->metaVar(QELVariable::METALONGITUDE);
    // Two decimals more than the longitude variable has, used for the latitude too: 3 gives 5.
    const int d = (lonVar ? lonVar->decimalCount() : 0) + 2;
    double lon = metaValue(QELVariable::LONGITUDEID, &flag);
    // 200 becomes -160, while 180 and the values below it stay.
    if (lonRange == LonRangeMinus180To180 && lon > 180)
        lon -= 360;
    add(QString::number(lon, 'f', d), flag);
    const QString lat = metaStringValue(QELVariable::LATITUDEID, &flag, d);
    add(lat, flag);
    for (const QELVariable* v : coll->extendedMetaVarPtrList()) {
        if (!isListedExtended(v, extendedIds))
            continue;
        const QString text = metaStringValue(v, &flag, -1);
        add(text, flag);
    }
    if (withQualityFlags)
        columns.append(QString(QLatin1Char(stationQfValue())));
    return columns.join(sep);
}

double RStation::metaLongitude(RGeographicMap* map, char* flag) const
{
    return longitudeOnMap(QELStation::metaLongitude(flag), map);
}

// Only west and east of the map's domain are used; without a map the longitude comes back
// unchanged.
double RStation::longitudeOnMap(double lon, RGeographicMap* map)
{
    if (map) {
        double west = 0, east = 0, south = 0, north = 0;
        map->domain(west, east, south, north);
        adjustLongitude(west, east, &lon, 1, QEL::LonRelative);
    }
    return lon;
}

double RStation::primaryVarGridStepFactor() const
{
    return coll ? coll->primaryVarGridStepFactor() : 1.0;
}

// Does nothing for stored variables, whose counts must keep fitting their values.
void RStation::setDataCountDrvdVar(int varId, int count)
{
    const QELVariable* v = coll ? coll->dataVar(varId) : nullptr;
    if (v && v->isDerived())
        implementation()->setDataCount(v, count);
}

void RStation::setRawData(int varIndex, const QELVariable* var, int count, const char* flags, const double* values,
                          const QStringList& texts, bool hasErrors, const double* errors, bool hasInfos,
                          const QStringList& infos)
{
    implementation()->setRawData(varIndex, var, count, flags, values, texts, hasErrors, errors, hasInfos, infos);
}

void RStation::setRawDataFromImportStation(ImportedStation* station, bool& cut)
{
    // Set before the test, so that the caller's variable is defined even without a station.
    cut = false;
    if (!station)
        return;
    // Without a flag for every sample the samples get the scheme's default.
    const int n = station->sampleCount();
    const QByteArray& flags = station->sampleQualityFlags();
    setSampleQfValues(n, flags.size() >= n ? flags.constData() : nullptr);
    implementation()->setRawData(*station, cut);
}

void RStation::setRawMetaDataFromImportStation(ImportedStation* station)
{
    if (station)
        implementation()->setRawMetaData(*station);
}

void RStation::setState(int state)
{
    implementation()->setState(state);
}

bool RStation::setSampleFilter(const QELSampleFilter& filter)
{
    return QELStation::setSampleFilter(filter);
}

void RStation::setStandardSampleCount(int n)
{
    implementation()->setStandardSampleCount(n);
}

int RStation::standardSampleCount() const
{
    return implementation()->standardSampleCount();
}

RMemArea& RStation::standardDataArea()
{
    return implementation()->standardDataArea();
}
