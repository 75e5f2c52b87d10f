/*
 * Computes a derived variable's values for one station and supplies helpers for its kinds.
 * calcValues has prepareInputs gather the input values, errors and quality flags, joins them with
 * the result arrays in a DerivedFrame, lets the kind choose the computation, then records the
 * sample count and applies the sample filter in filtered mode. Addresses into a station's memory
 * may go stale when another array is created, so the arrays are requested before addresses are
 * kept, and hasGoodCoverage fetches them anew. Flags of different schemes become comparable
 * through the genericFlags tables.
 */
#include "derived/DerivedKinds.h"
#include "derived/RDrvdVariable.h"

#include "collection/DataValues.h"
#include "collection/PCollection.h"
#include "collection/PStation.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "science/EOS80.h"
#include "util/NumericRanges.h"
#include "util/XChoice.h"

#include <QLocale>

#include <array>
#include <climits>

namespace {

// Macros and aggregations compute with whatever inputs a station holds.
bool isTolerantKind(DRVDVART::VarType kind)
{
    // prepareInputs lets these kinds go on with null values in some slots, but an id that names no
    // variable stops them like the others.
    return kind == DRVDVART::MACRO || kind == DRVDVART::EXPRESSION || kind == DRVDVART::AGGREGATEDVAR
        || kind == DRVDVART::SDNAGGREGATEDVAR;
}

QString shortestNumber(double value)
{
    // Gives the fewest digits that still read back as the same double, so 0.1 shows as 0.1 and not
    // with 17 digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The link to a sample's information text; empty when it has none.
QString infoLink(const QELVariable* variable, RStation* station, int sample)
{
    const QString info = station ? station->infoStringValue(variable, sample) : QString();
    if (info.isEmpty())
        return QString();
    QString target = info;
    target.remove(QStringLiteral("lf:infos/"));
    // The text comes from imported files: it must stay inside the attribute.
    return QStringLiteral(" <a href=\"%1\">&#x1F6C8;</a>").arg(target.toHtmlEscaped());
}

// Whether a computation may read input v from the station's packed values as they lie: stored numbers of a
// storage that keeps them as such, with no double array made yet (that one is cheaper) and no filter that would
// change them.
bool readsPacked(RStation* station, const QELVariable* v, bool filtered)
{
    PStation* p = station->implementation();
    const PCollection* storage = p ? p->collection() : nullptr;
    // The width check makes the stored size agree with the natural size of the type, since
    // prepareInputs hands both on in Packed.
    if (!storage || !storage->rawValuesAreNative() || v->isDerived() || v->isMetaVar() || !v->isNumeric()
        || !DataValues::isNumber(v->valueType())
        || v->valueByteSize() != DataValues::valueByteSize(v->valueType(), 0) || !p->packedValues(v))
        return false;
    // The array looked up must match the mode: filtered and unfiltered doubles lie in separate
    // areas, and one may exist without the other.
    if ((filtered ? p->filteredDataArea() : p->doubleDataArea()).regionAddress(v->varID()))
        return false;
    const QELSampleFilter& filter = p->sampleFilter();
    return !filtered
        || !(filter.isQualityFiltering(v->varID()) || filter.isRangeFiltering() || filter.isWildCardFiltering());
}

} // namespace

// Gives a 256-entry table from a scheme's flag byte to its generic value. The tables are static,
// so RDrvdInputs may keep plain pointers to them. The scheme's id indexes the array directly and
// must lie in 0 to setCount - 1.
const GenericFlagTable& genericFlags(const QELQualityFlagSet& scheme)
{
    // Every scheme's table, looked up once.
    static const auto tables = [] {
        std::array<GenericFlagTable, QELQualityFlagSet::setCount> made {};
        for (int id = 0; id < QELQualityFlagSet::setCount; ++id) {
            const QELQualityFlagSet set(static_cast<QELQualityFlagSet::QFSetID>(id));
            // The index is the flag byte read as unsigned. Readers must cast through unsigned char
            // too: where char is signed, byte 200 would otherwise become index -56.
            for (int c = 0; c < 256; ++c)
                made[id][c] = static_cast<signed char>(set.genericQfVal(static_cast<char>(c)));
        }
        return made;
    }();
    return tables[scheme.setID()];
}

// Fills the variable's array for one station and returns the recorded sample count. It returns 0
// without touching the count or applying the filter when there is no station, the inputs cannot be
// prepared or the kind computes nothing.
int RDrvdVariable::calcValues(RStation* station, bool filtered)
{
    if (!station)
        return 0;
    // The changed mode holds for the rest of the method: it selects the input arrays and the
    // result array and decides whether the filter runs at the end.
    if (!isSampleBySampleDerived())
        filtered = true;
    RDrvdInputs inputs;
    // Macros convert their inputs a block at a time, so that no station-sized arrays are made for them.
    const bool packedInputs = kind == DRVDVART::MACRO || kind == DRVDVART::EXPRESSION;
    // This must come before the result arrays are fetched, because creating an input's array can
    // move the station's memory and leave earlier addresses dangling.
    const int n = prepareInputs(station, filtered, inputs, packedInputs);
    if (n <= 0)
        return 0;
    // The area exists already, so this starts no second computation.
    double* values = station->data(this, filtered);
    char* flags = station->qfData(this);
    if (!values || !flags)
        return 0;

    // The frame refers to inputs but holds its own copies of the two array addresses. A kind may
    // refresh those copies, so code after the switch must use frame.values and not the local
    // pointer.
    DerivedFrame frame {*this, station, inputs, n, values, flags, iParam(0, QEL::missINT32), 0.0, 0.0};
    frame.filtered = filtered;
    // A missing position enters the frame as 0.0, so the missing marker never gets into a formula
    // as a coordinate. A kind therefore cannot tell from these fields whether the position was
    // missing or really zero.
    const double longitude = station->metaValue(QELVariable::LONGITUDEID);
    const double latitude = station->metaValue(QELVariable::LATITUDEID);
    frame.longitude = longitude == QEL::missDOUBLE ? 0.0 : longitude;
    frame.latitude = latitude == QEL::missDOUBLE ? 0.0 : latitude;

    int computed = 0;
    switch (kind) {
    case DRVDVART::PRESSURE:
    case DRVDVART::POTTEMP:
    case DRVDVART::POTDENSITY:
    case DRVDVART::SOUNDVEL:
    case DRVDVART::DEPTH:
    case DRVDVART::TFREEZING:
    case DRVDVART::SPECIFICHEAT:
        computed = calcEos80Kind(frame);
        break;
    case DRVDVART::GAMMA_N:
        computed = calcNeutralDensity(frame);
        break;
    case DRVDVART::OXYSATUR:
    case DRVDVART::AOU:
        computed = calcOxygenKind(frame, kind == DRVDVART::OXYSATUR);
        break;
    case DRVDVART::RATIO:
        computed = calcRatio(frame);
        break;
    case DRVDVART::MACRO:
    case DRVDVART::EXPRESSION:
        computed = calcMacroKind(frame);
        break;
    case DRVDVART::PATCHES:
        computed = calcPatches(frame);
        break;
    case DRVDVART::DIFFREF:
        computed = calcReferenceDifference(frame);
        break;
    case DRVDVART::TIME:
    case DRVDVART::DAYOFYEAR:
    case DRVDVART::DAYOFMONTH:
    case DRVDVART::MONTHOFYEAR:
    case DRVDVART::YEAR:
    case DRVDVART::DAYTIME:
    case DRVDVART::DAYOFWEEK:
    case DRVDVART::LONGITUDE:
    case DRVDVART::LATITUDE:
    case DRVDVART::STATIONNO:
    case DRVDVART::CRUISENO:
    case DRVDVART::METAVARVALUE:
    case DRVDVART::SECTION_COORDINATE:
        computed = calcStationConstantKind(frame);
        break;
    case DRVDVART::QUALITYFLAG:
        computed = calcQualityFlag(frame);
        break;
    case DRVDVART::DATAERRORVAR:
        computed = calcDataError(frame);
        break;
    case DRVDVART::STRINGID:
        computed = calcStringId(frame);
        break;
    case DRVDVART::DYNHEIGHT:
        computed = calcDynamicHeight(frame);
        break;
    case DRVDVART::BVFREQU:
    case DRVDVART::POTVORTICITY:
    case DRVDVART::TEOS_TURNERANGLE:
    case DRVDVART::TEOS_STABILITYRATIO:
        computed = calcStabilityKind(frame);
        break;
    case DRVDVART::DERIVATIVE:
        computed = calcDerivative(frame);
        break;
    case DRVDVART::DERIVATIVE2:
        computed = calcSecondDerivative(frame);
        break;
    case DRVDVART::INTEGRAL:
        computed = calcIntegral(frame);
        break;
    case DRVDVART::INSITUTEMP:
    case DRVDVART::INSITUDENSITY:
    case DRVDVART::SPECIFICVOLANOM:
    case DRVDVART::SPICINESS:
        computed = calcEos80SampleKind(frame);
        break;
    case DRVDVART::FCO2_PCO2:
    case DRVDVART::PCO2_FCO2:
        computed = calcFugacityKind(frame);
        break;
    case DRVDVART::AGGREGATEDVAR:
    case DRVDVART::CONVERTEDVAR:
        computed = calcAggregatedKind(frame);
        break;
    case DRVDVART::SDNAGGREGATEDVAR:
        computed = calcSdnAggregatedKind(frame);
        break;
    case DRVDVART::INTERPOLATEDVAR:
        computed = calcInterpolatedKind(frame);
        break;
    // The two range tests depend on the order of the enumerators: a kind inserted between the
    // bounds is routed there unless it has its own case above. The tests run in sequence and the
    // first match wins.
    default:
        // Kinds without a computation, NONE and kinds beyond the catalogue compute nothing.
        if (kind >= DRVDVART::TEOS_ABSSAL && kind <= DRVDVART::TEOS_SPICINESS2)
            computed = calcTeos10Kind(frame);
        else if (kind >= DRVDVART::CO2_ANYP && kind <= DRVDVART::TALK_ANYP)
            computed = calcAnyPairCarbonateKind(frame);
        else if (isOlderCarbonateKind(kind))
            computed = calcOlderCarbonateKind(frame);
        else if (isTraceGasKind(kind))
            computed = calcTraceGasKind(frame);
        else if (isTimeVariableKind(kind))
            computed = calcTimeVariableKind(frame);
        break;
    }
    if (computed <= 0)
        return 0;

    // A count once recorded for the station is never lowered.
    const int count = std::max(computed, station->dataCount(this));
    // With 50 samples recorded and 40 computed now, 50 stays and is also returned. The filtered
    // and unfiltered arrays share this one count.
    station->setDataCountDrvdVar(varID(), count);
    // The kind may have fetched the arrays again.
    if (filtered)
        station->applySampleFilter(this, frame.values);
    return count;
}

// Works in three passes: request every array, build the lists slot by slot, then read the final
// addresses. Returns the station's sample count, or 0 with nothing added to inputs. Lists indexed
// by slot keep an entry for an unset id, so slot numbers match inputIds.
int RDrvdVariable::prepareInputs(RStation* station, bool filtered, RDrvdInputs& inputs, bool packedInputs) const
{
    inputs.clear();
    // Input ids name variables of the own collection only.
    if (!station || !coll || station->collection() != coll || station->sampleCount() <= 0)
        return 0;
    const bool tolerant = isTolerantKind(kind);
    bool anyId = false, anyValues = false;
    // Error arrays are asked for once more below only where the first request found some.
    QVector<bool> withErrors(inputIds.size(), false);
    QVector<bool> asPacked(inputIds.size(), false);
    // Every array is requested once before any address is kept: a later request may move the
    // station's memory, and a derived input computes here.
    for (int slot = 0; slot < inputIds.size(); ++slot) {
        const int id = inputIds.at(slot);
        if (id == QEL::missINT32)
            continue;
        anyId = true;
        QELVariable* v = coll->dataVar(id);
        if (!v)
            return 0;
        // A packed slot gets no double array, so its values stay null here and asPacked stands in
        // for them in the checks below.
        asPacked[slot] = packedInputs && readsPacked(station, v, filtered);
        const double* values = asPacked.at(slot) ? nullptr : station->data(v, filtered);
        withErrors[slot] = station->containsDataErrors(v) && station->errorData(v);
        // The result is not needed yet; the call makes sure the flag array exists before any
        // address is kept.
        station->qfData(v);
        if (!values && !asPacked.at(slot) && !tolerant)
            return 0;
        anyValues = anyValues || values || asPacked.at(slot);
    }
    // Gives up when ids were set but none of them has values. Without any id the kind goes on, as
    // it has no input to wait for.
    if (tolerant && anyId && !anyValues)
        return 0;

    const int slotCount = inputIds.size();
    inputs.variables.reserve(slotCount);
    inputs.values.reserve(slotCount);
    inputs.errors.reserve(slotCount);
    inputs.flags.reserve(slotCount);
    inputs.schemes.reserve(slotCount);
    inputs.schemeStore.reserve(slotCount);
    inputs.flagSources.reserve(slotCount);
    inputs.packed.assign(static_cast<size_t>(slotCount), RDrvdInputs::Packed {});
    for (int slot = 0; slot < slotCount; ++slot) {
        const int id = inputIds.at(slot);
        QELVariable* v = id == QEL::missINT32 ? nullptr : coll->dataVar(id);
        inputs.variables.append(v);
        inputs.values.append(v && !asPacked.at(slot) ? station->data(v, filtered) : nullptr);
        inputs.errors.append(v && withErrors.at(slot) ? station->errorData(v) : nullptr);
        char* flags = v ? station->qfData(v) : nullptr;
        inputs.flags.append(flags);
        if (v) {
            // Each scheme is its own heap object, so the raw pointers in schemes survive growth of
            // schemeStore. They are valid only as long as schemeStore keeps the objects.
            inputs.schemeStore.push_back(std::make_unique<QELQualityFlagSet>(v->qfSet()));
            inputs.schemes.append(inputs.schemeStore.back().get());
        } else {
            inputs.schemes.append(nullptr);
        }
    }
    // A later input's array can grow and move the station's memory area: the arrays are asked for again
    // once all of them exist, which moves nothing.
    for (int slot = 0; slot < slotCount; ++slot) {
        QELVariable* v = inputs.variables.at(slot);
        if (!v)
            continue;
        if (asPacked.at(slot)) {
            const PStation* p = station->implementation();
            inputs.packed[slot] = {p->packedValues(v), v->valueType(), v->valueByteSize()};
        } else {
            inputs.values[slot] = station->data(v, filtered);
        }
        inputs.errors[slot] = withErrors.at(slot) ? station->errorData(v) : nullptr;
        inputs.flags[slot] = station->qfData(v);
        // Filled only in this last pass, when the addresses are final. Slots without flags are
        // left out, so a position in flagSources is not a slot number.
        if (inputs.flags.at(slot))
            inputs.flagSources.emplace_back(genericFlags(*inputs.schemes.at(slot)).data(), inputs.flags.at(slot));
    }
    return station->sampleCount();
}

// The highest generic value among the inputs wins: 1, 0 and 4 give 4. Without any flag source the
// result is the missing marker, which differs from 0. The sample index is not checked.
char RDrvdInputs::combinedFlag(int sample) const
{
    if (flagSources.empty())
        return static_cast<char>(QEL::missINT8);
    signed char result = 0;
    for (const auto& source : flagSources)
        result = std::max(result, source.first[static_cast<unsigned char>(source.second[sample])]);
    return static_cast<char>(result);
}

// An empty slot or one out of range gives the missing marker, so callers may ask for optional
// inputs. The sample index must be valid.
char RDrvdInputs::genericFlag(int slot, int sample) const
{
    const QELQualityFlagSet* scheme = slot >= 0 && slot < schemes.size() ? schemes.at(slot) : nullptr;
    const char* f = slot >= 0 && slot < flags.size() ? flags.at(slot) : nullptr;
    if (!scheme || !f)
        return static_cast<char>(QEL::missINT8);
    return static_cast<char>(genericFlags(*scheme)[static_cast<unsigned char>(f[sample])]);
}

// The coverage query may move the station's arrays, so inputs, values and flags are fetched again
// afterwards, even when coverage is poor. Callers must drop any address they copied from the frame
// before the call. A changed sample count also gives false.
bool DerivedFrame::hasGoodCoverage(int slot, double from, double to)
{
    const bool good = station->hasGoodCoverage(variable.inputVarID(slot), from, to);
    const bool fetched = variable.prepareInputs(station, filtered, inputs) == sampleCount;
    values = station->data(&variable, filtered);
    flags = station->qfData(&variable);
    return good && fetched && values && flags;
}

// Lays out regions of count 8-byte elements each, numbered from 0. Clearing the area first voids
// whatever it held, so two users cannot share it at once. Check good before using a region.
WorkRegions::WorkRegions(RMemArea& workArea, int regions, int count) : area(workArea)
{
    area.clear();
    // The last test keeps 8 * count within int: 268435455 elements need 2147483640 bytes, while
    // one more would overflow.
    if (regions <= 0 || count <= 0 || count > INT_MAX / 8)
        return;
    area.requestMulti(0, regions - 1, 8 * count);
    good = true;
    for (int k = 0; k < regions && good; ++k)
        good = area.regionAddress(k) != nullptr;
}

// Applies the rule of combinedFlag to separate lists, paired by position up to the shorter one.
// Counting the used pairs tells flags that are all 0 from no flags at all.
char RDrvdVariable::qfMaxGenericValue(const QVector<const QELQualityFlagSet*>& schemes, const QVector<char*>& flags,
                                      int sample)
{
    signed char result = 0;
    int used = 0;
    const int n = std::min(schemes.size(), flags.size());
    for (int j = 0; j < n; ++j) {
        if (!schemes.at(j) || !flags.at(j))
            continue;
        const signed char generic = genericFlags(*schemes.at(j))[static_cast<unsigned char>(flags.at(j)[sample])];
        if (generic > result)
            result = generic;
        ++used;
    }
    return used == 0 ? static_cast<char>(QEL::missINT8) : static_cast<char>(result);
}

double RDrvdVariable::averageVal(double a, double b, double missing)
{
    if (a != missing && b != missing)
        return (a + b) / 2.0;
    if (a != missing)
        return a;
    // Also covers both being missing, since b is then the missing value itself.
    return b;
}

// Missing entries do not count in the divisor: 2, missing and 4 give 3. A null array or no usable
// entry gives missing.
double RDrvdVariable::averageVal(const double* values, int n, double missing)
{
    double sum = 0.0;
    int used = 0;
    for (int i = 0; values && i < n; ++i) {
        if (values[i] != missing) {
            sum += values[i];
            ++used;
        }
    }
    return used > 0 ? sum / used : missing;
}

// work and order are scratch space from the caller, each with room for n entries. Missing values
// are dropped first, so the median is that of the k values left.
double RDrvdVariable::medianVal(const double* values, int n, double missing, double* work, int* order)
{
    if (!values || !work || !order || n <= 0)
        return missing;
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (values[i] != missing)
            work[k++] = values[i];
    if (k == 0)
        return missing;
    indexx(k, work, order);
    // order lists positions in work by ascending value. Values 7, 3, 5 give order 1, 2, 0, and
    // order[1] picks 5; with 9 added, positions 1 and 2 pick 5 and 7, giving 6.
    return k % 2 == 1 ? work[order[k / 2]] : (work[order[k / 2 - 1]] + work[order[k / 2]]) / 2.0;
}

// choice is either a marker or the pressure itself: 500 means 500 for every sample. Markers are
// compared exactly, so choice must be passed on without arithmetic or rounding.
double RDrvdVariable::ocsPressure(double choice, const double* values, int sample, double samplePressure)
{
    if (choice == XCHOICE0)
        return samplePressure;
    if (choice == XCHOICE1)
        return values ? values[sample] : QEL::missDOUBLE;
    return choice;
}

// The markers are numbered differently from ocsPressure: here XCHOICE1 computes the potential
// temperature at reference pressure 0, and XCHOICE2 reads the array. Values p, t and s go to theta
// unchecked.
double RDrvdVariable::ocsTemperature(double choice, const double* values, int sample, double p, double t, double s)
{
    if (choice == XCHOICE0)
        return t;
    if (choice == XCHOICE1)
        return theta(p, t, s, 0.0);
    if (choice == XCHOICE2)
        return values ? values[sample] : QEL::missDOUBLE;
    return choice;
}

// Builds HTML telling whether the sample's y is an original value or an estimate. An estimate is
// followed by the nearest usable sample on each side, and a side without one is omitted.
QString RDrvdVariable::interpolationInfo(int sample, int count, const double* x, const double* y,
                                         const QELVariable* variable, RStation* station)
{
    if (!x || !y || sample < 0 || sample >= count)
        return QString();
    if (y[sample] != QEL::missDOUBLE)
        return QStringLiteral("<p><b>Original Value</b>") + infoLink(variable, station, sample)
            + QStringLiteral("</p>");
    QString text = QStringLiteral("<p><b>Linear least-squares estimate</b></p>");
    // The bracketed number is the signed distance from the sample: a neighbour at x 80 for a
    // sample at 100 shows 80 (-20).
    const auto neighbour = [&](int k, const char* side) {
        text += QStringLiteral("<p>Closest %1: %2 (%3)")
                    .arg(QLatin1String(side), shortestNumber(x[k]), shortestNumber(x[k] - x[sample]))
            + infoLink(variable, station, k) + QStringLiteral("</p>");
    };
    // LOW and HIGH go by sample index, so they match lower and higher x only where x ascends. Both
    // x and y must be present for a neighbour to count.
    for (int k = sample - 1; k >= 0; --k) {
        if (x[k] != QEL::missDOUBLE && y[k] != QEL::missDOUBLE) {
            neighbour(k, "LOW");
            break;
        }
    }
    for (int k = sample + 1; k < count; ++k) {
        if (x[k] != QEL::missDOUBLE && y[k] != QEL::missDOUBLE) {
            neighbour(k, "HIGH");
            break;
        }
    }
    return text;
}
