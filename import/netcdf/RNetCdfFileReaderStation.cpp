/*
 * Reads what describes the current station of a netCDF file: meta values, position, times and
 * string texts. Single numbers mostly go through currentStationValue, which selects one sample
 * with a hyperslab and fetches it, and times then pass through timeAsGregorianDay. Which station
 * is current is state held by the reader, so it has to be set before these methods run. The slab
 * passed in by callers is only working space that is set up again for each read. Missing numbers
 * are reported as QEL::missDOUBLE, missing texts as empty strings.
 */
#include "import/netcdf/RNetCdfFileReader.h"

#include "collection/QELCollection.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELStation.h"
#include "collection/QELVariable.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/ValueExtraction.h"
#include "util/Calendar.h"
#include "util/GeoHelpers.h"
#include "util/QEL.h"

#include <netcdf.h>

#include <cstring>
#include <vector>

// Meta values, position, time and texts of the current station.

namespace {


} // namespace

double RNetCdfFileReader::currentStationValue(int var, RNcHyperSlab& slab)
{
    // Preset to missing, so an index outside the variable list, or a read that writes nothing,
    // yields missDOUBLE.
    double value = QEL::missDOUBLE;
    if (var < 0 || var >= int(variables.size()))
        return value;
    setHyperSlabCurrStatOneSmpl(var, 0, slab);
    getData(var, slab, 1, &value);
    return value;
}

// Fills the station in layers: reset, general texts, connector defaults, then values from the
// file. A null station or collection also returns true, so the result does not prove that anything
// was stored.
bool RNetCdfFileReader::extractMetaValues(QELStation* station, int stationIndex)
{
    if (!station)
        return true;
    QELCollection* collection = station->collectionHandle();
    if (!collection)
        return true;
    station->initializeMetaVars();
    const auto setText = [station, collection](QELVariable::VarType type, const QString& text) {
        if (QELVariable* m = collection->metaVar(type))
            station->setMetaValue(type, text, m->defaultQfVal());
    };
    setText(QELVariable::METACRUISE, userFileName());
    // Station labels count from 1: index 0 becomes "1".
    setText(QELVariable::METASTATION, QString::number(stationIndex + 1));
    setText(QELVariable::METATYPE, QELStation::stationTypeFromSampleCount(primaryVarLength));

    const ConnectionMap& connections = metaVarConnections();
    for (auto it = connections.constBegin(); it != connections.constEnd(); ++it) {
        const RVarConnector* c = it.value();
        QELVariable* meta = it.key() >= 0 && it.key() < collection->metaVarCount() ? collection->metaVar(it.key()) : nullptr;
        // This pass handles only connectors without an import variable; those with one get their
        // value from the file in the next loop.
        if (!c || !meta || c->importVariable() || c->defaultText().isEmpty())
            continue;
        if (meta->isNumeric())
            station->setMetaValue(it.key(), c->defaultValue(), meta->defaultQfVal());
        else
            station->setMetaValue(it.key(), c->defaultText(), meta->defaultQfVal());
    }

    RNcHyperSlab slab;
    for (auto it = connections.constBegin(); it != connections.constEnd(); ++it) {
        const RVarConnector* c = it.value();
        const int var = c && c->importVariable() ? c->infileID() : -1;
        QELVariable* meta = it.key() >= 0 && it.key() < collection->metaVarCount() ? collection->metaVar(it.key()) : nullptr;
        if (!meta || var < 0 || var >= int(variables.size()))
            continue;
        const RNcVariable& v = *variables[size_t(var)];
        setHyperSlabCurrStatOneSmpl(var, 0, slab);
        QString text;
        double number = QEL::missDOUBLE;
        const bool isChar = v.ncType == NC_CHAR;
        if (isChar) {
            // One zero byte more than the string length keeps the text terminated even when the
            // file fills the whole width without a terminator.
            std::vector<char> buffer(size_t(std::max(v.stringLength, 1)) + 1, '\0');
            if (getTextData(var, slab, 1, buffer.data()) == 1)
                text = QString::fromUtf8(buffer.data()).simplified();
        } else {
            getData(var, slab, 1, &number);
        }
        if (meta->isNumeric()) {
            if (isChar) {
                // Text that does not parse as a number leaves number at missDOUBLE.
                bool ok = false;
                const double parsed = text.toDouble(&ok);
                if (ok)
                    number = parsed;
            }
            const double value = extractValue(number, meta->type(), c->conversionType(), v.refTime, QEL::missDOUBLE);
            station->setMetaValue(it.key(), value, meta->defaultQfVal());
        } else {
            // Six significant digits are kept, so 1234567 becomes "1.23457e+06".
            if (!isChar)
                text = QString::number(number, 'g', 6);
            if (!text.isEmpty())
                station->setMetaValue(it.key(), text, meta->defaultQfVal());
        }
    }
    station->setStationQfValue(QELQualityFlagSet(QELQualityFlagSet::QFSetID(0)).defaultQfVal(false));
    return true;
}

// Either pointer may be null if the caller needs only one coordinate; both are still read.
void RNetCdfFileReader::getCurrentPos(double* lon, double* lat, RNcHyperSlab& slab)
{
    const double x = currentLongitude(slab);
    const double y = currentLatitude(slab);
    if (lon)
        *lon = x;
    if (lat)
        *lat = y;
}

double RNetCdfFileReader::currentLongitude(RNcHyperSlab& slab)
{
    // A position needs both variables, so a longitude without a latitude counts as missing.
    if (lonVarID < 0 || latVarID < 0)
        return QEL::missDOUBLE;
    double x = currentStationValue(lonVarID, slab);
    // The latitude's own checks leave the longitude as it is.
    double y = QEL::missDOUBLE;
    validateCoordinates(x, y);
    // Western longitudes move to the 0 to 360 range, for example -30 becomes 330. The test for
    // missDOUBLE keeps the missing marker from being shifted into a seemingly real value.
    if (x != QEL::missDOUBLE && x < 0)
        x += 360.;
    return x;
}

double RNetCdfFileReader::currentLatitude(RNcHyperSlab& slab)
{
    if (lonVarID < 0 || latVarID < 0)
        return QEL::missDOUBLE;
    double x = QEL::missDOUBLE;
    double y = currentStationValue(latVarID, slab);
    validateCoordinates(x, y);
    return y;
}

bool RNetCdfFileReader::variableRunsAlong(int ncVar, int dimIndex) const
{
    // An unknown variable is reported as running along the dimension, so true is also the answer
    // for an invalid index.
    if (ncVar < 0 || ncVar >= int(variables.size()))
        return true;
    const RNcVariable& v = *variables[size_t(ncVar)];
    for (int k = 0; k < v.dimCount; ++k)
        if (v.dimIds[k] == dimIndex)
            return true;
    return false;
}

double RNetCdfFileReader::timeAsGregorianDay(double t) const
{
    // A missing time is no date.
    if (t == QEL::missDOUBLE || timeVarID < 0 || timeVarID >= int(variables.size()))
        return QEL::missDOUBLE;
    // The date parts start as missing so that a conversion that sets no full date can be
    // recognised below.
    int year = QEL::missINT32, month = QEL::missINT32, day = QEL::missINT32;
    int hour = QEL::missINT32, minute = QEL::missINT32;
    double seconds = QEL::missDOUBLE;
    // convertDate gets a pointer to a copy, so the variable's own reference time cannot change.
    RDateTime reference = variables[size_t(timeVarID)]->refTime;
    convertDate(t, timeConversion, &reference, year, month, day, hour, minute, seconds);
    if (year == QEL::missINT32 || month == QEL::missINT32 || day == QEL::missINT32)
        return QEL::missDOUBLE;
    return gregorianDay(year, month, day) + decimalDay(hour, minute, seconds);
}

double RNetCdfFileReader::getCurrentTime(RNcHyperSlab& slab)
{
    if (timeVarID < 0)
        return QEL::missDOUBLE;
    return timeAsGregorianDay(currentStationValue(timeVarID, slab));
}

// Returns the number of valid times, not n. Once the arguments pass the first check, out is filled
// with missDOUBLE, so it holds defined values even when 0 is returned.
int RNetCdfFileReader::getCurrentTimesAsYears(int n, double* out)
{
    if (!out || n < 1)
        return 0;
    std::fill(out, out + n, QEL::missDOUBLE);
    if (timeVarID < 0 || timeVarID >= int(variables.size()))
        return 0;
    RNcHyperSlab slab;
    if (setHyperSlabCurrStatAllSmpls(timeVarID, slab) <= 0)
        return 0;
    getData(timeVarID, slab, n, out);
    int valid = 0;
    // Converts in place from raw file time to Gregorian day to decimal year; missing entries keep
    // their position, so indices still match the samples.
    for (int i = 0; i < n; ++i) {
        const double day = timeAsGregorianDay(out[i]);
        out[i] = day == QEL::missDOUBLE ? QEL::missDOUBLE : decimalYearFromGregorianDay(day);
        valid += out[i] != QEL::missDOUBLE;
    }
    return valid;
}

QString RNetCdfFileReader::getNcString(const QELVariable* variable, int sample)
{
    if (!variable)
        return QString();
    int var = -1;
    if (variable->isMetaVar()) {
        ConversionType conversion = ConversionType(0);
        var = ncVarID(variable, conversion);
        // Meta variables have one value per station, so the caller's sample number is ignored.
        sample = 0;
    } else {
        var = dataVarMap.value(variable->varID(), -1);
    }
    if (var < 0 || var >= int(variables.size()) || ncStatus != 0)
        return QString();
    const RNcVariable& v = *variables[size_t(var)];
    if (v.ncType != NC_STRING)
        return QString();
    size_t start[ncMaxDims];
    size_t count[ncMaxDims];
    for (int k = 0; k < v.dimCount; ++k) {
        const RNcDimension& d = dimensions[v.dimIds[k]];
        count[k] = 1;
        // Dimensions of type 0 are read in full, all others at a single index. On the lead
        // dimension the sample is mapped through the subset: start 10, stride 5 and sample 3 give
        // index 25. A negative current index is read as 0.
        if (d.type == 0) {
            start[k] = 0;
            count[k] = size_t(d.length);
        } else if (d.isLeadDim) {
            start[k] = size_t(d.subsetStart + sample * d.subsetStride);
        } else {
            start[k] = size_t(std::max(d.currentIndex, 0));
        }
    }
    size_t values = 1;
    for (int k = 0; k < v.dimCount; ++k)
        values *= count[k];
    // At least one null entry exists, so strings[0] can be tested even if a dimension has length
    // 0.
    std::vector<char*> strings(std::max<size_t>(values, 1), nullptr);
    if (nc_get_vara_string(ncId, v.varId, start, count, strings.data()) != NC_NOERR)
        return QString();
    // Only the first string is returned, and it is copied before the library's memory is released.
    const QString text = strings[0] ? QString::fromUtf8(strings[0]) : QString();
    // The netCDF library allocated the strings; the vector owns just the pointers and would not
    // free them.
    nc_free_string(values, strings.data());
    return text;
}
