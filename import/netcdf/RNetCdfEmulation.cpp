/*
 * Presents the variables of a netCDF file as a collection of stations with samples. Metadata
 * variables are matched to file variables, a primary variable is chosen, and setCoordinates
 * derives from the connections which dimensions carry longitude, latitude and time. The domain
 * methods narrow and thin the longitude and latitude subsets, setupEmulation builds the data
 * variables, and setStation turns a station number back into dimension indexes. The methods share
 * the dimensions' subset, count and currentIndex fields, so after a subset changes, its count must
 * be renewed and setStationIndexingPrms run before stations are read. Dimension types used here
 * are 1 for time, 2 for profile samples, 3 for latitude and 4 for longitude.
 */
#include "import/netcdf/RNetCdfFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "maps/RGeographicMap.h"
#include "util/CNVINFO.h"
#include "util/GeoHelpers.h"
#include "util/QEL.h"
#include "util/TextRecords.h"
#include "views/RViewDoc.h"

#include <netcdf.h>

#include <QDomDocument>
#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Sampling positions moves the dimensions' current indexes; the current station keeps its own.
class CurrentIndexesKept
{
public:
    explicit CurrentIndexesKept(QVector<RNcDimension>& dims) : dims(dims)
    {
        for (const RNcDimension& d : dims)
            saved.append(d.currentIndex);
    }
    ~CurrentIndexesKept()
    {
        // Restores by position and stops at the shorter list, so a dimension list that changed its
        // size in between is not overrun.
        for (int d = 0; d < dims.size() && d < saved.size(); ++d)
            dims[d].currentIndex = saved[d];
    }

private:
    // A reference, so the dimension list must outlive this object.
    QVector<RNcDimension>& dims;
    QVector<int> saved;
};

// Such variables belong to another variable or hold sample counts, so they become neither data
// variables nor the primary variable.
bool isFlagErrorOrCount(const RNcVariable& v)
{
    return v.parentVarIndex >= 0 || v.errParentIndex >= 0 || v.sampleDimIndex >= 0;
}
} // namespace

// Tries three routes in falling order of certainty: the metadata variable's own name, the
// catalogue's labels, then words or dimension roles for latitude and longitude. Gives the index of
// the first usable match, or -1, also for a null metaVariable. conversion is nonzero only when a
// catalogue entry supplied it.
int RNetCdfFileReader::ncVarID(const QELVariable* metaVariable, ConversionType& conversion) const
{
    conversion = ConversionType(0);
    if (!metaVariable)
        return -1;
    const auto firstUsable = [this](const std::function<bool(const RNcVariable&)>& test) {
        for (size_t i = 0; i < variables.size(); ++i)
            if (variables[i]->usable && test(*variables[i]))
                return int(i);
        return -1;
    };
    const QString name = metaVariable->nameLabel(false);
    // A prefix test, so a label may go on after the name, for example with units. Labels with date
    // key words are passed over here but can still match through the catalogue below.
    int found = firstUsable([&name](const RNcVariable& v) {
        const QString label = v.fullLabel();
        return label.startsWith(name, Qt::CaseInsensitive) && !containsDateKeyWords(label);
    });
    if (found >= 0)
        return found;
    const RMetaVarInfoSet catalogue(RMetaVarInfoSet::Mandatory | RMetaVarInfoSet::Optional
                                    | RMetaVarInfoSet::Aliases);
    // The order of the catalogue decides: an earlier entry wins over a later one, even when the
    // later one would match a variable nearer the start of the file.
    for (const RMetaVarInfo& info : catalogue.infoListFor(metaVariable->type())) {
        found = firstUsable(
            [&info](const RNcVariable& v) { return v.fullLabel().startsWith(info.label, Qt::CaseInsensitive); });
        if (found >= 0) {
            conversion = ConversionType(info.conversionType);
            return found;
        }
    }
    const auto byLabelOrRole = [&](const char* const* words, int role) {
        return firstUsable([&](const RNcVariable& v) {
            const QString label = v.fullLabel();
            for (const char* const* w = words; *w; ++w)
                if (label.contains(QLatin1String(*w), Qt::CaseInsensitive))
                    return true;
            // The role test helps only once a dimension has been given type 3 or 4. Words and role
            // are tested together for each variable, so a one-dimensional variable with the right
            // role wins over a later one with a matching label.
            return v.dimCount == 1 && dimensions[v.dimIds[0]].type == role;
        });
    };
    static const char* const latWords[] = {"degree_n", "degrees_n", "latitude", nullptr};
    static const char* const lonWords[] = {"degree_e", "degrees_e", "longitude", nullptr};
    if (metaVariable->type() == QELVariable::METALATITUDE)
        return byLabelOrRole(latWords, 3);
    if (metaVariable->type() == QELVariable::METALONGITUDE)
        return byLabelOrRole(lonWords, 4);
    return -1;
}

// Starts from no connections and gives true only when every metadata variable that is required by
// the last loop is fed. A null target falls back to the importer's current source collection;
// without either, the old connections are already gone and the result is false.
bool RNetCdfFileReader::autoConnectTargetMetaVars(const QELCollectionInfo* target)
{
    disconnectTargetVars(metaConnections);
    const QELCollectionInfo* description
        = target ? target : (importer ? importer->currentSourceCollectionInfo() : nullptr);
    if (!description)
        return false;
    for (int i = 0; i < description->metaVarCount(); ++i) {
        ConversionType conversion;
        const int v = ncVarID(description->metaVar(i), conversion);
        RImportVariable* iv = importVarFor(v);
        if (!iv)
            continue;
        iv->setType(QELVariable::METABASIC);
        connectTargetMetaVar(i, new RVarConnector(iv, conversion, 1, 0, RDateTime(0, 1, 1, 0, 0, 0), QString()));
    }
    const auto fed = [this](int key) { return metaVarInfileIDFor(key) >= 0; };
    // One missing part of the date is enough to look for combined time variables. A single
    // variable recognised by its label can then feed several date and time metadata variables
    // through its conversion code.
    if (!fed(QELVariable::YEARID) || !fed(QELVariable::MONTHID) || !fed(QELVariable::DAYID)) {
        for (size_t i = 0; i < variables.size(); ++i) {
            const int entry = identifyTimeConversion(variables[i]->fullLabel(), &metaVarConversionInfos);
            if (entry < 0)
                continue;
            RImportVariable* iv = importVarFor(int(i));
            iv->setType(QELVariable::METABASIC);
            connectTargetTimeMetaVars(ConversionType(metaVarConversionInfos.at(entry).code), iv, metaConnections);
        }
    }
    for (int i = 0; i < description->metaVarCount(); ++i) {
        // The time of day and the primary variable's range may stay unconnected; any other
        // metadata variable without a source makes the result false.
        switch (description->metaVar(i)->type()) {
        case QELVariable::METAMINUTE:
        case QELVariable::METAHOUR:
        case QELVariable::METASECOND:
        case QELVariable::METAPRIMVARMIN:
        case QELVariable::METAPRIMVARMAX: continue;
        default:
            if (!fed(i))
                return false;
        }
    }
    return true;
}

// Makes a file variable primary with all its dimensions as lead dimensions, whereas
// setPrimaryVarInfo marks just the first. The variable must have at least one dimension. An index
// out of range changes nothing.
bool RNetCdfFileReader::setPrimaryVar(int varIndex)
{
    if (varIndex < 0 || varIndex >= int(variables.size()))
        return false;
    for (RNcDimension& d : dimensions)
        d.isLeadDim = 0;
    primaryVar = variables[size_t(varIndex)].get();
    primaryVarID = varIndex;
    dmyPrimaryVarVal = QEL::missDOUBLE;
    sampleCountVar = sampleCountNcVar(primaryVar->dimIds[0]);
    // The length is the product of the subset counts, so dimensions of 10 and 4 give 40 samples.
    // It is cut to INT_MAX because the length is kept as an int.
    uint64_t n = 1;
    for (int d = 0; d < primaryVar->dimCount; ++d) {
        RNcDimension& dim = dimensions[primaryVar->dimIds[d]];
        n *= dim.count;
        dim.isLeadDim = 1;
    }
    primaryVarLength = int(std::min<uint64_t>(n, INT_MAX));
    return true;
}

// Index -2 stands for a made-up time variable and -1 for a dummy one; both take their length from
// levels, as the file has none for them. For a file variable, levels below 1 mean the full length
// of its first dimension. A refusal is also noted in refusedPrimaryVarInfo, which loadEmulation
// reads.
bool RNetCdfFileReader::setPrimaryVarInfo(int index, int levels, double value)
{
    // Saved emulations come from elsewhere: an id the file has no variable for is refused.
    if (index < -2 || index >= int(variables.size())) {
        refusedPrimaryVarInfo = true;
        return false;
    }
    for (RNcDimension& d : dimensions)
        d.isLeadDim = 0;
    primaryVarID = index;
    dmyPrimaryVarVal = value;
    if (index < 0) {
        primaryVar = nullptr;
        sampleCountVar = nullptr;
        primaryVarLength = levels;
    } else {
        primaryVar = variables[size_t(index)].get();
        RNcDimension& first = dimensions[primaryVar->dimIds[0]];
        sampleCountVar = sampleCountNcVar(first.id);
        primaryVarLength = levels >= 1 ? levels : int(std::min<uint64_t>(first.length, INT_MAX));
        first.isLeadDim = 1;
    }
    return true;
}

void RNetCdfFileReader::primaryVarInfo(int& index, int& levels, double& value)
{
    index = primaryVarID;
    levels = primaryVarLength;
    value = dmyPrimaryVarVal;
}

// A variable is usable unless one of its dimensions is neither marked as used nor given a role. A
// variable without dimensions therefore stays usable. The result is the number of usable
// variables.
int RNetCdfFileReader::setVariablesUsedStatus()
{
    int n = 0;
    for (const auto& v : variables) {
        v->usable = 1;
        for (int d = 0; d < v->dimCount; ++d) {
            const RNcDimension& dim = dimensions[v->dimIds[d]];
            if (!dim.isUsed && dim.type != 0)
                v->usable = 0;
        }
        n += v->usable;
    }
    return n;
}

// Needs longitude and latitude to be connected, otherwise nothing changes. The result is true only
// when time is connected too, so after false the longitude and latitude fields may still be newly
// set.
bool RNetCdfFileReader::setCoordinates()
{
    const auto connected = [this](int key) {
        const int id = metaVarInfileIDFor(key);
        return id >= 0 && id < int(variables.size()) ? id : -1;
    };
    const int lon = connected(QELVariable::LONGITUDEID);
    const int lat = connected(QELVariable::LATITUDEID);
    if (lon < 0 || lat < 0)
        return false;
    lonVarID = lon;
    latVarID = lat;
    timeVarID = connected(QELVariable::YEARID);
    const RVarConnector* time = timeVarID >= 0 ? metaVarConnector(QELVariable::YEARID) : nullptr;
    timeConversion = time ? time->conversionType() : ConversionType(0);
    const RNcVariable& lonVar = *variables[size_t(lon)];
    const RNcVariable& latVar = *variables[size_t(lat)];
    // Grids are taken as (..., latitude, longitude). With both variables on (y, x), longitude
    // takes x, the last dimension, and latitude takes y, the one before it. When both are
    // one-dimensional on the same dimension, the two indexes are equal, which the domain methods
    // treat as a list of positions.
    lonDimIndex = lonVar.dimIds[lonVar.dimCount - 1];
    latDimIndex = latVar.dimCount > 1 ? latVar.dimIds[latVar.dimCount - 2] : latVar.dimIds[0];
    timeDimIndex = timeVarID >= 0 ? variables[size_t(timeVarID)]->dimIds[0] : -1;
    // The order matters on a shared dimension, where the last assignment stays: 3 replaces 4, and
    // 1 replaces both when time lies there as well.
    dimensions[lonDimIndex].type = 4;
    dimensions[latDimIndex].type = 3;
    if (timeDimIndex >= 0)
        dimensions[timeDimIndex].type = 1;
    return timeDimIndex >= 0;
}

// Gives the role to the dimension that a connected metadata variable runs along. Two dimensions
// are resolved only for longitude (the second) and latitude (the first); other shapes are refused
// and leave the roles alone.
bool RNetCdfFileReader::setDimType(int metaVarId, int role)
{
    const int id = metaVarInfileIDFor(metaVarId);
    if (id < 0 || id >= int(variables.size()))
        return false;
    const RNcVariable& v = *variables[size_t(id)];
    int dim = -1;
    if (v.dimCount == 1)
        dim = v.dimIds[0];
    else if (v.dimCount == 2 && metaVarId == QELVariable::LONGITUDEID)
        dim = v.dimIds[1];
    else if (v.dimCount == 2 && metaVarId == QELVariable::LATITUDEID)
        dim = v.dimIds[0];
    if (dim < 0)
        return false;
    dimensions[dim].type = role;
    return true;
}

// The caller owns the result, which is null for an unusable variable and for flags, errors and
// sample counts. dataIndex is the position among the data variables: it selects a stored digit
// count, and without one the variable's own decimals are kept.
QELVariable* RNetCdfFileReader::newDataVarFromNcVar(const RNcVariable& variable, int dataIndex) const
{
    if (!variable.usable || isFlagErrorOrCount(variable))
        return nullptr;
    QELVariable::ValueType valueType;
    int byteSize;
    int decimals;
    QELQualityFlagSet::QFSetID scheme;
    varPropertiesFor(variable, valueType, byteSize, decimals, scheme);
    if (dataIndex >= 0 && dataIndex < dataDigitsCounts.size())
        decimals = dataDigitsCounts.at(dataIndex);
    // A TEXT value holds the characters and a terminator: the reader's texts lie at that stride.
    auto* v = new QELVariable(variable.nameLabel(), QString::fromUtf8(variable.units), variable.commentLabel(),
                              decimals, scheme, QELVariable::BASIC, valueType,
                              valueType == QELVariable::TEXT ? byteSize : 21);
    return v;
}

// Builds the data variables with the primary one first, then sets up the stations. description is
// not touched until the stations are known, so a refused set-up leaves it as it was; the variables
// made so far are freed with the local list.
bool RNetCdfFileReader::setupEmulation(QELCollectionInfo* description)
{
    emulationValid = false;
    dataVarMap.clear();
    if (!description)
        return false;
    // A primary variable that gives no data variable, or ragged samples without their counts,
    // cannot be read.
    if (primaryVarID >= 0) {
        // These are the cases in which newDataVarFromNcVar gives null, so the primary entry made
        // below can be used without a test.
        if (!primaryVar || !primaryVar->usable || isFlagErrorOrCount(*primaryVar))
            return false;
        if (raggedMode && !sampleCountVar)
            return false;
    } else if (primaryVarID < -2) {
        return false;
    }

    // Connected variables get their reference time from the units text, such as "days since" a
    // date.
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const int id = it.value() ? it.value()->infileID() : -1;
        if (id >= 0 && id < int(variables.size()))
            variables[size_t(id)]->refTime.setDateTime(variables[size_t(id)]->units);
    }

    // Equal labels: the later variable wins.
    QMap<QString, int> byLabel;
    for (size_t i = 0; i < variables.size(); ++i)
        if (variables[i]->usable)
            byLabel.insert(variables[i]->nameLabel(), int(i));

    std::vector<std::unique_ptr<QELVariable>> made;
    QMap<int, int> map;
    if (primaryVarID == -2) {
        made.emplace_back(new QELVariable(QStringLiteral("Time"), QStringLiteral("yrs"), QString(), 3,
                                          QELQualityFlagSet::QEL, QELVariable::BASIC, QELVariable::DOUBLE));
    } else if (primaryVarID == -1) {
        made.emplace_back(new QELVariable(QStringLiteral("Dummy"), QString(), QString(), 0, QELQualityFlagSet::QEL,
                                          QELVariable::BASIC, QELVariable::FLOAT));
        dmyPrimaryVarVal = 0;
    } else {
        made.emplace_back(newDataVarFromNcVar(*primaryVar, 0));
    }
    // Needed for the time and dummy variables, which do not go through newDataVarFromNcVar and so
    // have not yet received the first stored digit count.
    if (!dataDigitsCounts.isEmpty())
        made.front()->setDecimalCount(dataDigitsCounts.first());
    // Keys are positions among the data variables and values are file variable ids, or -1 and -2
    // for the made-up primary variables.
    map.insert(0, primaryVarID);

    QELCollection::DataType type = QELCollection::GeneralType;
    if (primaryVarID == -2) {
        type = QELCollection::TimeSeries;
    } else if (primaryVarID >= 0) {
        const int role = dimensions[primaryVar->dimIds[0]].type;
        if (role == 1 || primaryVarID == timeVarID)
            type = QELCollection::TimeSeries;
        else if (role == 2)
            type = QELCollection::Profiles;
    }

    // Two passes put numeric variables before texts. Within each pass the map yields its values in
    // label order, not in file order.
    for (const bool texts : {false, true}) {
        for (const int i : byLabel) {
            const RNcVariable& v = *variables[size_t(i)];
            const bool isText = v.ncType == NC_CHAR || v.ncType == NC_STRING;
            if (i == primaryVarID || isText != texts)
                continue;
            if (QELVariable* dv = newDataVarFromNcVar(v, int(made.size()))) {
                map.insert(int(made.size()), i);
                made.emplace_back(dv);
            }
        }
    }

    // Set before the station set-up, because that step may make the shown collection load its
    // inventory; cleared again when there are no stations.
    dataVarMap = map;
    if (setStationIndexingPrms() <= 0) {
        dataVarMap.clear();
        return false;
    }
    description->setDataField(QELCollection::GeneralField);
    description->setDataType(type);
    for (auto& v : made)
        description->appendDataVar(v.release());
    description->setPrimaryVarID(0);
    return emulationValid;
}

bool RNetCdfFileReader::isStationDim(int dimIndex) const
{
    return isIndependentDim(dimensions[dimIndex]);
}

// Gives the number of stations and the variable that defines them, counted over the current
// subsets. counts may be null, otherwise it needs room for one entry per variable; entries that do
// not take part are 1.
int64_t RNetCdfFileReader::stationCount64(int& definingVar, int64_t* counts) const
{
    definingVar = -1;
    int64_t stations = 0;
    const int n = int(variables.size());
    const auto usableOther = [this](int i) { return variables[size_t(i)]->usable && i != primaryVarID; };
    if (!raggedMode) {
        for (int i = 0; i < n; ++i) {
            int64_t c = 1;
            if (usableOther(i)) {
                const RNcVariable& v = *variables[size_t(i)];
                // The product of the independent dimensions: 50 latitudes and 100 longitudes give
                // 5000 stations. The variable with the largest product defines the stations, and
                // on a tie the earlier one does. The primary variable is left out.
                for (int d = 0; d < v.dimCount; ++d)
                    if (isStationDim(v.dimIds[d]))
                        c = int64_t(std::min<uint64_t>(uint64_t(c) * dimensions[v.dimIds[d]].count, INT64_MAX / 2));
            }
            if (counts)
                counts[i] = c;
            if (usableOther(i) && c > stations) {
                stations = c;
                definingVar = i;
            }
        }
        return stations;
    }
    // Ragged samples have one station per entry of the sample count variable's dimension. That
    // number counts only if another usable variable also lies on a counted sample dimension.
    const RNcVariable* countVar = primaryVar ? sampleCountNcVar(primaryVar->dimIds[0]) : nullptr;
    const int instanceDim = countVar ? countVar->dimIds[0] : -1;
    const int64_t instances = instanceDim >= 0 ? int64_t(dimensions[instanceDim].count) : 0;
    for (int i = 0; i < n; ++i) {
        int64_t c = 1;
        if (usableOther(i) && instanceDim >= 0 && sampleCountNcVar(variables[size_t(i)]->dimIds[0])) {
            c = instances;
            stations = instances;
        }
        if (counts)
            counts[i] = c;
    }
    // A one-dimensional variable on the instance dimension serves as the defining one. None may
    // exist, so definingVar can be -1 although there are stations.
    for (int i = 0; stations > 0 && i < n; ++i) {
        const RNcVariable& v = *variables[size_t(i)];
        if (usableOther(i) && v.dimCount == 1 && v.dimIds[0] == instanceDim) {
            definingVar = i;
            break;
        }
    }
    return stations;
}

int RNetCdfFileReader::stationCount(int& definingVar, int* counts)
{
    std::vector<int64_t> wide(counts ? variables.size() : 0);
    const int64_t n = stationCount64(definingVar, counts ? wide.data() : nullptr);
    // The single counts are cut to INT_MAX, while the total below becomes 0 when it is too large.
    for (size_t i = 0; i < wide.size(); ++i)
        counts[i] = int(std::min<int64_t>(wide[i], INT_MAX));
    // Station ids are ints: more stations than that cannot be a collection.
    return n > INT_MAX ? 0 : int(n);
}

// Must run after each change of subsets, strides or primary variable. Gives the number of
// stations, or 0 with the emulation marked invalid.
int RNetCdfFileReader::setStationIndexingPrms()
{
    // Only the collection that shows this emulation follows its station count.
    RCollection* shown = collection() && collection()->ncFileReader() == this ? collection() : nullptr;
    // The inventory describes the old stations, so it is dropped before the count changes and
    // loaded again below if the collection is open.
    if (shown)
        shown->invalidateCollectionInventory();
    int defining = -1;
    const int n = stationCount(defining, nullptr);
    stationDimIndexes.clear();
    stationDimDivisors.clear();
    currentStation = -1;
    if (n <= 0) {
        emulationValid = false;
        return 0;
    }
    if (raggedMode) {
        // One station per instance of the subset; its rows follow from the instance index.
        stationDimIndexes.append(sampleCountVar->dimIds[0]);
        stationDimDivisors.append(1);
    } else if (defining >= 0) {
        const RNcVariable& v = *variables[size_t(defining)];
        // Each divisor is the number of stations covered by one step of that dimension, with the
        // last dimension running fastest. Counts of 3, 50 and 100 give 15000 stations and the
        // divisors 5000, 100 and 1, which setStation uses to split a station number.
        int64_t rest = n;
        for (int d = 0; d < v.dimCount; ++d) {
            const int dim = v.dimIds[d];
            if (!isStationDim(dim))
                continue;
            const uint64_t c = dimensions[dim].count;
            rest = c ? rest / int64_t(c) : 0;
            stationDimIndexes.append(dim);
            stationDimDivisors.append(rest);
        }
    }
    emulationValid = true;
    if (shown) {
        shown->setStationCount(n);
        if (shown->isOpen())
            shown->loadCollectionInventory(true, false);
    }
    return n;
}

// Moves the dimensions' current indexes to a station, which must lie between 0 and the station
// count minus 1, and gives its number of samples. setStationIndexingPrms must have run for the
// present subsets.
int RNetCdfFileReader::setStation(int station)
{
    currentStation = station;
    // Dimensions that do not number stations stay at the start of their subset.
    for (RNcDimension& d : dimensions)
        d.currentIndex = d.subsetStart;
    currentSampleCount = primaryVarLength;
    if (raggedMode && sampleCountVar && !stationDimIndexes.isEmpty()) {
        const RNcDimension& instance = dimensions[stationDimIndexes.first()];
        // The station counts entries of the subset, while counts and offsets are stored for the
        // whole file. With start 10 and stride 2, station 3 reads entry 16.
        const int64_t index = int64_t(instance.subsetStart) + int64_t(station) * instance.subsetStride;
        const uint64_t rows = dataCount(*sampleCountVar);
        if (station < 0 || index < 0 || uint64_t(index) >= rows || !sampleCountVar->data) {
            // An instance outside the count variable, or counts without loaded data, gives a
            // station with no samples.
            currentSampleCount = 0;
        } else {
            currentSampleCount = int(std::max(sampleCountVar->data[index], 0.0));
            RNcDimension& sample = dimensions[sampleCountVar->sampleDimIndex];
            // The rows of the stations lie one after another, so the offset is the first row of
            // this station in the sample dimension.
            sample.currentIndex = int(std::min<uint64_t>(sampleCountVar->rowOffsets[index], INT_MAX));
        }
    }
    int64_t s = station;
    // Splits the number like digits. With the divisors 5000, 100 and 1, station 5203 gives
    // positions 1, 2 and 3, which stride and start then turn into file indexes.
    for (int k = 0; k < stationDimIndexes.size(); ++k) {
        RNcDimension& d = dimensions[stationDimIndexes[k]];
        const int64_t divisor = std::max<int64_t>(stationDimDivisors[k], 1);
        d.currentIndex = int((s / divisor) * d.subsetStride + d.subsetStart);
        s %= divisor;
    }
    return currentSampleCount;
}

// Both ends are included: 0 to 9 with stride 4 gives 9 / 4 + 1 = 3, the indexes 0, 4 and 8. An end
// before the start means an empty subset.
uint64_t RNetCdfFileReader::subsetCount(const RNcDimension& d)
{
    if (d.subsetEnd < d.subsetStart)
        return 0;
    return uint64_t(d.subsetEnd - d.subsetStart) / uint64_t(std::max(d.subsetStride, 1)) + 1;
}

// Thins longitude and latitude alike to bring the number of stations down towards maximum; zero or
// less means no thinning. It sets strides and counts but not the station indexing, which the
// caller must renew.
int RNetCdfFileReader::setLonLatIncrements(int maximum)
{
    if (lonDimIndex < 0 || latDimIndex < 0)
        return 0;
    RNcDimension& x = dimensions[lonDimIndex];
    RNcDimension& y = dimensions[latDimIndex];
    // The strides go back to 1 first, so that n is the unthinned count and repeated calls do not
    // thin further and further.
    x.subsetStride = y.subsetStride = 1;
    x.count = subsetCount(x);
    y.count = subsetCount(y);
    int defining = -1;
    const int64_t n = stationCount64(defining, nullptr);
    // Thinning two directions by k divides the stations by about k * k, hence the root. 1000 by
    // 1000 stations with a maximum of 300000 give k = 2, and 500 by 500 = 250000 remain.
    const int k = maximum > 0 ? int(std::ceil(std::sqrt(double(n) / double(maximum)))) : 1;
    if (k < 2)
        return int(std::min<int64_t>(n, INT_MAX));
    x.subsetStride = k;
    // Multiplied rather than assigned because x and y may be the same dimension. A list of
    // positions then gets the stride k * k, which thins it as strongly as a grid; on two
    // dimensions y simply gets k.
    y.subsetStride *= k;
    x.count = subsetCount(x);
    y.count = subsetCount(y);
    return int(std::min<int64_t>(stationCount64(defining, nullptr), INT_MAX));
}

// Opens longitude and latitude to their whole length, thinned towards 300000 stations. Subsets of
// other dimensions, such as time, stay as they are.
int RNetCdfFileReader::setFullDomain()
{
    if (lonDimIndex < 0 || latDimIndex < 0)
        return 0;
    for (int dim : {lonDimIndex, latDimIndex}) {
        RNcDimension& d = dimensions[dim];
        d.subsetStart = 0;
        // The end is cut to INT_MAX. For length 0 the subtraction wraps round and the cast gives
        // -1, an end before the start, which subsetCount takes as empty.
        d.subsetEnd = int(std::min<uint64_t>(d.length, uint64_t(INT_MAX) + 1) - 1);
    }
    setLonLatIncrements(300000);
    dimensions[lonDimIndex].count = subsetCount(dimensions[lonDimIndex]);
    dimensions[latDimIndex].count = subsetCount(dimensions[latDimIndex]);
    return setStationIndexingPrms();
}

// The caller sets the current indexes first. A position with a missing longitude or latitude adds
// nothing to the domain.
void RNetCdfFileReader::readPositionAt(QELMapDomain& domain)
{
    RNcHyperSlab slab;
    double lon = QEL::missDOUBLE;
    double lat = QEL::missDOUBLE;
    getCurrentPos(&lon, &lat, slab);
    if (lon != QEL::missDOUBLE && lat != QEL::missDOUBLE)
        domain.append(lon, lat);
}

// Estimates the area from samples instead of reading every position: a list gives up to 2500 of
// them, and a grid is read along its four edges with up to 50 per pass. full ignores the subset
// and takes the whole file.
QELMapDomain RNetCdfFileReader::mapDomain(bool full)
{
    QELMapDomain domain;
    if (lonDimIndex < 0 || latDimIndex < 0)
        return domain;
    const CurrentIndexesKept kept(dimensions);
    RNcDimension& x = dimensions[lonDimIndex];
    RNcDimension& y = dimensions[latDimIndex];
    const bool same = lonDimIndex == latDimIndex;
    const int64_t n = same ? 2500 : 50;
    const auto range = [full](const RNcDimension& d, int64_t& start, int64_t& end) {
        start = full ? 0 : d.subsetStart;
        end = full ? int64_t(d.length) - 1 : d.subsetEnd;
    };
    int64_t x0, x1, y0, y1;
    range(x, x0, x1);
    range(y, y0, y1);
    const int64_t xStride = std::max(x.subsetStride, 1);
    const int64_t yStride = std::max(y.subsetStride, 1);
    // The step is a multiple of the stride, so the samples lie on stations of the subset. For 0 to
    // 999 with stride 4 and n = 50 it is 4 * (249 / 50 + 1) = 20, which gives 50 samples.
    const int64_t xStep = xStride * (std::max<int64_t>(x1 - x0, 0) / xStride / n + 1);
    const int64_t yStep = yStride * (std::max<int64_t>(y1 - y0, 0) / yStride / n + 1);
    if (same) {
        for (int64_t i = x0; i <= x1; i += xStep) {
            x.currentIndex = int(i);
            readPositionAt(domain);
        }
    } else {
        for (int64_t i = x0; i <= x1; i += xStep)
            for (const int64_t j : {y0, y1}) {
                x.currentIndex = int(i);
                y.currentIndex = int(j);
                readPositionAt(domain);
            }
        for (int64_t j = y0; j <= y1; j += yStep)
            for (const int64_t i : {x0, x1}) {
                x.currentIndex = int(i);
                y.currentIndex = int(j);
                readPositionAt(domain);
            }
    }
    return domain;
}

namespace {
// 0, a, 2a, ... below length, and length - 1.
QVector<int64_t> candidates(uint64_t length, double fileRange, double boxRange)
{
    QVector<int64_t> list;
    if (length == 0)
        return list;
    // Aims at up to about 100 indexes inside the box. A length of 36000 over 360 degrees with a
    // box of 36 degrees gives 1000 parts and a step of 37, so about 97 of the box's 3600 indexes
    // are tried. A box without width leaves just the first and last index.
    const double parts = boxRange > 0 ? 100.0 * fileRange / boxRange : 1.0;
    // The limit keeps the conversion to an integer in range when the box is tiny compared with the
    // file.
    const int64_t divisor = std::max<int64_t>(1, parts < 1e15 ? int64_t(parts) : int64_t(1e15));
    const int64_t a = int64_t(length) / divisor + 1;
    for (int64_t i = 0; i < int64_t(length); i += a)
        list.append(i);
    if (list.last() != int64_t(length) - 1)
        list.append(int64_t(length) - 1);
    return list;
}
} // namespace

// Finds the index range whose sampled positions fall into the box and makes it the subset, then
// thins it towards maximum. The range is a rectangle of indexes, so on a curved grid it can
// include positions outside the box.
int RNetCdfFileReader::applyDomain(double west, double east, double south, double north, int maximum)
{
    if (lonDimIndex < 0 || latDimIndex < 0)
        return 0;
    // The whole file must be open first: the domain read next serves as the file's range, and an
    // earlier, smaller subset would falsify the sampling step.
    setFullDomain();
    const QELMapDomain fileDomain = mapDomain(false);
    RGeographicMap::validateMapDomain(west, east, south, north, RGeographicMap::MapType(0));
    std::unique_ptr<CurrentIndexesKept> kept(new CurrentIndexesKept(dimensions));
    RNcDimension& x = dimensions[lonDimIndex];
    RNcDimension& y = dimensions[latDimIndex];
    const bool same = lonDimIndex == latDimIndex;
    // For a list of positions x and y are one dimension. The single -1 makes the outer loop run
    // once and leaves the index to the inner loop.
    const QVector<int64_t> xs = same ? QVector<int64_t>{-1}
                                     : candidates(x.length, fileDomain.longitudeRange(), east - west);
    const QVector<int64_t> ys = candidates(y.length, fileDomain.latitudeRange(), north - south);
    int64_t xMin = INT64_MAX, xMax = -1, yMin = INT64_MAX, yMax = -1;
    for (const int64_t i : xs) {
        for (const int64_t j : ys) {
            if (i >= 0)
                x.currentIndex = int(i);
            y.currentIndex = int(j);
            RNcHyperSlab slab;
            double lon = QEL::missDOUBLE;
            double lat = QEL::missDOUBLE;
            getCurrentPos(&lon, &lat, slab);
            if (lon == QEL::missDOUBLE || lat == QEL::missDOUBLE)
                continue;
            adjustLongitude(west, east, &lon, 1, QEL::LonRelative);
            // Fractions of the box, with the edges included: between 20 and 60 degrees a longitude
            // of 30 gives 0.25. Values below 0 or above 1 lie outside.
            const double fx = (lon - west) / (east - west);
            const double fy = (lat - south) / (north - south);
            if (fx < 0 || fx > 1 || fy < 0 || fy > 1)
                continue;
            xMin = std::min(xMin, i);
            xMax = std::max(xMax, i);
            yMin = std::min(yMin, j);
            yMax = std::max(yMax, j);
        }
    }
    // Restored here and not at the end of the function, where it would overwrite indexes moved by
    // the station set-up below.
    kept.reset();
    // Without a single hit the subset stays the full domain that was set at the start.
    if (yMax >= 0) {
        if (!same) {
            x.subsetStart = int(xMin);
            x.subsetEnd = int(xMax);
        }
        y.subsetStart = int(yMin);
        y.subsetEnd = int(yMax);
    }
    x.count = subsetCount(x);
    y.count = subsetCount(y);
    // Strides are chosen after the range is narrowed, so a small box keeps a finer resolution than
    // the whole file.
    setLonLatIncrements(maximum);
    return setStationIndexingPrms();
}

int RNetCdfFileReader::setDomain(double west, double east, double south, double north, int maximum)
{
    return applyDomain(west, east, south, north, maximum);
}

int RNetCdfFileReader::setDomain(const RGeographicMap* map, int maximum)
{
    if (!map)
        return 0;
    const QELMapDomain box = map->mapDomain();
    return applyDomain(box.westLongitude(), box.eastLongitude(), box.southLatitude(), box.northLatitude(), maximum);
}

// Takes an emulation from a saved view document. A file that cannot be opened or parsed changes
// nothing; a document refused later is rolled back, but connections and station indexing are then
// cleared, not restored, and the emulation is invalid.
bool RNetCdfFileReader::loadEmulation(const QString& viewDocPath, QELCollectionInfo* description)
{
    QFile file(viewDocPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QDomDocument document;
    if (!RViewDoc::parseDocument(bytes, document, nullptr) || !RViewDoc::isValidXViewDocument(document, nullptr))
        return false;

    // What a refused document must not leave behind.
    const QVector<RNcDimension> savedDims = dimensions;
    struct VarState
    {
        int usable;
        double factor;
        double offset;
    };
    std::vector<VarState> savedVars;
    for (const auto& v : variables)
        savedVars.push_back({v->usable, v->cnvFactor, v->cnvOffset});
    // Import variables made during the extraction are appended behind this count, which lets a
    // refusal remove just those.
    const int importVarCount = importVars.size();
    RNcVariable* const savedPrimary = primaryVar;
    RNcVariable* const savedCounts = sampleCountVar;
    const int savedId = primaryVarID;
    const int savedLength = primaryVarLength;
    const double savedDummy = dmyPrimaryVarVal;

    dataDigitsCounts.clear();
    // Refusals of the document's primary variable arrive through setPrimaryVarInfo.
    refusedPrimaryVarInfo = false;
    QList<int> metaDigits;
    QList<int> dataDigits;
    const bool extracted = RViewDoc::extractNCEmulation(document, this, description, metaDigits, dataDigits);
    if (!extracted || refusedPrimaryVarInfo) {
        dimensions = savedDims;
        for (size_t i = 0; i < variables.size(); ++i) {
            variables[i]->usable = savedVars[i].usable;
            variables[i]->cnvFactor = savedVars[i].factor;
            variables[i]->cnvOffset = savedVars[i].offset;
        }
        // The connections go first, since their connectors refer to import variables that may be
        // deleted next.
        disconnectTargetVars(metaConnections);
        while (importVars.size() > importVarCount)
            delete importVars.takeLast();
        primaryVar = savedPrimary;
        sampleCountVar = savedCounts;
        primaryVarID = savedId;
        primaryVarLength = savedLength;
        dmyPrimaryVarVal = savedDummy;
        stationDimIndexes.clear();
        stationDimDivisors.clear();
        emulationValid = false;
        lonVarID = latVarID = timeVarID = -1;
        lonDimIndex = latDimIndex = timeDimIndex = -1;
        return false;
    }
    // Kept for setupEmulation, which gives the counts to the data variables by position.
    dataDigitsCounts = dataDigits;
    setVariablesUsedStatus();
    // The result is not tested: a missing time variable does not refuse the document.
    setCoordinates();
    for (size_t i = 0; i < variables.size(); ++i)
        preloadDataOf(int(i));
    // The digits are matched by position, so a list of another length is ignored as a whole.
    if (description && !metaDigits.isEmpty() && metaDigits.size() == description->metaVarCount())
        for (int i = 0; i < metaDigits.size(); ++i)
            description->metaVar(i)->setDecimalCount(metaDigits.at(i));
    return true;
}

