#include "import/netcdf/RNetCdfFileReader.h"

#include "collection/DataValues.h"
#include "collection/QELSampleFilter.h"
#include "import/RImporter.h"
#include "import/netcdf/NcAccess.h"
#include "import/netcdf/RNcCache.h"
#include "util/QEL.h"
#include "util/RProgress.h"
#include "util/VectorBuilds.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// Hyperslab reads, their conversion to doubles and preloading. Every numeric value comes from the
// variable's preloaded values, else (remote sources) the read cache, else the library.

namespace {


// Per netCDF type: the strided and whole-variable reads, the library's default fill (always
// missing) and the program's own missing value that preloading takes for absent attributes.
template <typename T> struct NcTraits;

#define QUELARA_NC_TRAITS(T, suffix, defaultFill, ownMissing)                                                     \
    template <> struct NcTraits<T>                                                                                \
    {                                                                                                              \
        static int vars(int nc, int var, const size_t* s, const size_t* c, const ptrdiff_t* st, T* out)           \
        {                                                                                                          \
            return nc_get_vars_##suffix(nc, var, s, c, st, out);                                                   \
        }                                                                                                          \
        static int whole(int nc, int var, T* out) { return nc_get_var_##suffix(nc, var, out); }                    \
        static constexpr T fill = defaultFill;                                                                    \
        static constexpr T own = ownMissing;                                                                      \
    };

QUELARA_NC_TRAITS(signed char, schar, NC_FILL_BYTE, QEL::missINT8)
QUELARA_NC_TRAITS(char, text, 0, 0)
QUELARA_NC_TRAITS(short, short, NC_FILL_SHORT, QEL::missINT16)
QUELARA_NC_TRAITS(int, int, NC_FILL_INT, QEL::missINT32)
QUELARA_NC_TRAITS(float, float, NC_FILL_FLOAT, QEL::missFLOAT)
QUELARA_NC_TRAITS(double, double, NC_FILL_DOUBLE, QEL::missDOUBLE)
QUELARA_NC_TRAITS(unsigned char, uchar, NC_FILL_UBYTE, QEL::missUINT8)
QUELARA_NC_TRAITS(unsigned short, ushort, NC_FILL_USHORT, QEL::missUINT16)
QUELARA_NC_TRAITS(unsigned int, uint, NC_FILL_UINT, QEL::missUINT32)
QUELARA_NC_TRAITS(long long, longlong, NC_FILL_INT64, QEL::missINT64)
QUELARA_NC_TRAITS(unsigned long long, ulonglong, NC_FILL_UINT64, QEL::missUINT64)
#undef QUELARA_NC_TRAITS

// Calls f with a null pointer of the C type of ncType; false for strings and user types.
template <typename F> bool withNcType(int ncType, F&& f)
{
    switch (ncType) {
    case NC_BYTE: f(static_cast<signed char*>(nullptr)); return true;
    case NC_CHAR: f(static_cast<char*>(nullptr)); return true;
    case NC_SHORT: f(static_cast<short*>(nullptr)); return true;
    case NC_INT: f(static_cast<int*>(nullptr)); return true;
    case NC_FLOAT: f(static_cast<float*>(nullptr)); return true;
    case NC_DOUBLE: f(static_cast<double*>(nullptr)); return true;
    case NC_UBYTE: f(static_cast<unsigned char*>(nullptr)); return true;
    case NC_USHORT: f(static_cast<unsigned short*>(nullptr)); return true;
    case NC_UINT: f(static_cast<unsigned int*>(nullptr)); return true;
    case NC_INT64: f(static_cast<long long*>(nullptr)); return true;
    case NC_UINT64: f(static_cast<unsigned long long*>(nullptr)); return true;
    default: return false;
    }
}

// An attribute value in the variable's type; false when absent or not representable.
template <typename T> bool attributeAs(double value, T& out)
{
    if (value == QEL::missDOUBLE)
        return false;
    if (std::is_floating_point<T>::value) {
        out = static_cast<T>(value);
        return std::isfinite(value);
    }
    // The largest 64-bit integers read as the power of two above them.
    if (sizeof(T) == 8 && value == double(std::numeric_limits<T>::max())) {
        out = std::numeric_limits<T>::max();
        return true;
    }
    if (!(value >= double(std::numeric_limits<T>::lowest()) && value < double(std::numeric_limits<T>::max()) + 1.0))
        return false;
    out = static_cast<T>(value);
    return true;
}

// The missing-value tests of one variable in its own type.
template <typename T> struct MissingRule
{
    T missing;
    T fill;
    // Quality flags keep values equal to their fill value in request reads.
    bool fillCounts;

    // Request reads: absent attributes mean the library's default fill.
    static MissingRule forRequest(const RNcVariable& v)
    {
        MissingRule r{NcTraits<T>::fill, NcTraits<T>::fill, v.parentVarIndex < 0};
        attributeAs(v.missingValue, r.missing);
        attributeAs(v.fillValue, r.fill);
        return r;
    }
    // Preloading: absent attributes mean the program's own missing value; fills always count.
    static MissingRule forPreload(const RNcVariable& v)
    {
        MissingRule r{NcTraits<T>::own, NcTraits<T>::own, true};
        attributeAs(v.missingValue, r.missing);
        attributeAs(v.fillValue, r.fill);
        return r;
    }

    // Without branches on the value, so that a pass over many values can run in vector registers.
    bool isMissing(T v) const
    {
        bool gone = (v == missing) | (v == NcTraits<T>::fill) | (fillCounts & (v == fill));
        if (std::is_floating_point<T>::value)
            gone |= !(std::fabs(v) <= std::numeric_limits<T>::max());
        return gone;
    }
    static double valueOf(T v)
    {
        return std::is_same<T, char>::value ? double(static_cast<signed char>(v)) : double(v);
    }
    double convert(T v) const { return isMissing(v) ? QEL::missDOUBLE : valueOf(v); }
};

// The values kept by preloading, in one pass over the values as read: the missing-value tests in
// the variable's own type, then the scaling.
template<typename T>
void convertForPreload(const T* raw, uint64_t n, const MissingRule<T>& rule, const NcScaling& scaling, double* out)
{
    if (scaling.plain) {
        // What the scaling does to a value: x * 1 + 0. Every value is written before the test
        // overwrites it: a conversion the compiler could not move into a branch keeps the loop free
        // of branches.
        for (uint64_t i = 0; i < n; ++i) {
            const T v = raw[i];
            out[i] = MissingRule<T>::valueOf(v) + 0.0;
            if (rule.isMissing(v))
                out[i] = QEL::missDOUBLE;
        }
        return;
    }
    for (uint64_t i = 0; i < n; ++i) {
        double x = rule.convert(raw[i]);
        scaling.apply(x);
        out[i] = x;
    }
}

// Request values as doubles, in one pass without branches on the value (as convertForPreload).
template<typename T> void convertRunLoop(const T* raw, int n, const MissingRule<T>& rule, double* out)
{
    for (int i = 0; i < n; ++i) {
        const T v = raw[i];
        out[i] = MissingRule<T>::valueOf(v);
        if (rule.isMissing(v))
            out[i] = QEL::missDOUBLE;
    }
}

// Floats are tested as the doubles they become, which they equal exactly (a float above the largest is
// a double above it): tests and result of one width, which vectorise where mixed widths do not.
void convertRunLoop(const float* raw, int n, const MissingRule<float>& rule, double* out)
{
    const double missing = rule.missing, fill = rule.fill, largest = std::numeric_limits<float>::max();
    constexpr double defaultFill = NcTraits<float>::fill;
    const bool fillCounts = rule.fillCounts;
    for (int i = 0; i < n; ++i) {
        const double v = raw[i];
        const bool gone = (v == missing) | (v == defaultFill) | (fillCounts & (v == fill)) | !(std::fabs(v) <= largest);
        out[i] = gone ? QEL::missDOUBLE : v;
    }
}

#ifdef QUELARA_AVX2_BUILD
template<typename T>
QUELARA_AVX2_BUILD void convertRunAvx2(const T* raw, int n, const MissingRule<T>& rule, double* out)
{
    convertRunLoop(raw, n, rule, out);
}
#endif

template<typename T> void convertRun(const T* raw, int n, const MissingRule<T>& rule, double* out)
{
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return convertRunAvx2(raw, n, rule, out);
#endif
    convertRunLoop(raw, n, rule, out);
}

// True when list holds n consecutive ascending numbers.
bool isConsecutive(const int* list, int n)
{
    if (int64_t(list[0]) + n > int64_t(std::numeric_limits<int>::max()) + 1)
        return false;
    // In unsigned arithmetic, which wraps where int would overflow and vectorises without 64-bit compares.
    const unsigned first = unsigned(list[0]);
    unsigned differing = 0;
    for (int i = 1; i < n; ++i)
        differing |= (unsigned(list[i]) - unsigned(i)) ^ first;
    return differing == 0;
}

uint64_t selectedCount(const RNcVariable& v, const RNcHyperSlab& slab)
{
    uint64_t n = 1;
    for (int k = 0; k < v.dimCount; ++k)
        n *= slab.count[k];
    return n;
}

} // namespace

uint64_t RNetCdfFileReader::requestValueCount(const RNcVariable& v, const RNcHyperSlab& slab) const
{
    uint64_t b = 1;
    for (int k = 0; k < v.dimCount; ++k)
        if (dimensions[v.dimIds[k]].type != 0)
            b *= slab.count[k];
    return b;
}

RNcCache* RNetCdfFileReader::readCache() const
{
    return cache.get();
}

bool RNetCdfFileReader::ncIndexOfDataVar(int dataVarId, int& ncIndex) const
{
    const auto it = dataVarMap.constFind(dataVarId);
    if (it == dataVarMap.constEnd())
        return false;
    ncIndex = it.value();
    return true;
}

int RNetCdfFileReader::errorVarOf(int ncVar) const
{
    return ncVar >= 0 && ncVar < int(variables.size()) ? variables[size_t(ncVar)]->errVarIndex : -1;
}

int RNetCdfFileReader::qcVarOf(int ncVar) const
{
    return ncVar >= 0 && ncVar < int(variables.size()) ? variables[size_t(ncVar)]->qcVarIndex : -1;
}

char RNetCdfFileReader::qfBaseCharOf(int ncVar) const
{
    const int qc = qcVarOf(ncVar);
    return qc >= 0 && qc < int(variables.size()) ? variables[size_t(qc)]->qfOffset : '0';
}

// Request builders

void RNetCdfFileReader::setFixedDimRequest(const RNcDimension& d, int k, RNcHyperSlab& slab) const
{
    slab.stride[k] = 1;
    if (d.type != 0) {
        slab.start[k] = size_t(std::max(d.currentIndex, 0));
        slab.count[k] = d.count != 0 ? 1 : 0;
    } else {
        slab.start[k] = 0;
        slab.count[k] = size_t(d.length);
    }
}

int RNetCdfFileReader::setHyperSlabCurrStatAllSmpls(int var, RNcHyperSlab& slab)
{
    if (var < 0 || var >= int(variables.size()))
        return 0;
    const RNcVariable& v = *variables[size_t(var)];
    uint64_t values = 1;
    for (int k = 0; k < v.dimCount; ++k) {
        const RNcDimension& d = dimensions[v.dimIds[k]];
        slab.stride[k] = 1;
        if (d.rowSizeVarIndex >= 0) {
            const RNcVariable& rows = *variables[size_t(d.rowSizeVarIndex)];
            const bool known = currentStation >= 0 && rows.rowOffsets && rows.data;
            slab.start[k] = known ? size_t(rows.rowOffsets[currentStation]) : 0;
            const double size = known ? rows.data[currentStation] : 0;
            slab.count[k] = size > 0 ? size_t(size) : 0;
        } else if (d.isLeadDim) {
            slab.start[k] = size_t(d.subsetStart);
            slab.count[k] = size_t(d.count);
            slab.stride[k] = d.subsetStride;
        } else {
            setFixedDimRequest(d, k, slab);
        }
        if (d.type != 0)
            values *= slab.count[k];
    }
    slab.valueCount = values;
    return int(values);
}

int RNetCdfFileReader::setHyperSlabCurrStatOneSmpl(int var, int sample, RNcHyperSlab& slab)
{
    if (var < 0 || var >= int(variables.size()))
        return 0;
    const RNcVariable& v = *variables[size_t(var)];
    for (int k = 0; k < v.dimCount; ++k) {
        const RNcDimension& d = dimensions[v.dimIds[k]];
        slab.stride[k] = 1;
        slab.count[k] = 1;
        if (d.isLeadDim)
            slab.start[k] = size_t(sample * d.subsetStride + d.subsetStart);
        else if (d.type != 0)
            slab.start[k] = size_t(std::max(d.currentIndex, 0));
        else {
            slab.start[k] = 0;
            slab.count[k] = size_t(d.length);
        }
    }
    slab.valueCount = 1;
    return 1;
}

int RNetCdfFileReader::setHyperSlabAllStatsOneSmpl(int var, int sample, RNcHyperSlab& slab)
{
    if (var < 0 || var >= int(variables.size()))
        return 0;
    const RNcVariable& v = *variables[size_t(var)];
    uint64_t values = 1;
    for (int k = 0; k < v.dimCount; ++k) {
        const int id = v.dimIds[k];
        const RNcDimension& d = dimensions[id];
        slab.stride[k] = 1;
        if (d.isLeadDim) {
            slab.start[k] = size_t(d.subsetStart + sample * d.subsetStride);
            slab.count[k] = 1;
        } else if (stationDimIndexes.contains(id)) {
            slab.start[k] = size_t(d.subsetStart);
            slab.count[k] = size_t(d.count);
            slab.stride[k] = d.subsetStride;
        } else {
            setFixedDimRequest(d, k, slab);
        }
        if (d.type != 0)
            values *= slab.count[k];
    }
    slab.valueCount = values;
    return int(values);
}

// Typed reads

template <typename T> bool RNetCdfFileReader::readValues(const RNcVariable& v, const RNcHyperSlab& slab, T* buffer)
{
    // The cache keys on the request's value count, so only requests whose every selected value
    // enters that count are cached.
    RNcCache* c = (cache && cache->isActive() && selectedCount(v, slab) == slab.valueCount) ? cache.get() : nullptr;
    if (c) {
        c->checkHeader();
        if (c->fetchValues(buffer, v.varId, v.dimCount, slab))
            return true;
    }
    RProgress* progress = importer ? importer->progressHandler() : nullptr;
    const int level = (progress && isRemote) ? progress->pushLevel(RProgress::RetrievingRemoteData, 1, 1.0) : 0;
    const int status = NcTraits<T>::vars(ncId, v.varId, slab.start, slab.count, slab.stride, buffer);
    if (status == NC_NOERR && c)
        c->storeValues(buffer, v.varId, v.dimCount, slab);
    if (level > 0)
        progress->deleteLevel(level);
    return status == NC_NOERR;
}

template <typename T>
int RNetCdfFileReader::readAsDoubles(const RNcVariable& v, const RNcHyperSlab& slab, const int* list, int n,
                                     bool perValue, double* out, int64_t listBase)
{
    const uint64_t selected = selectedCount(v, slab);
    const uint64_t a = std::max<uint64_t>(selected, 1);
    // The read fills the selected values; only the rest is cleared (a request of nothing reads a 0).
    const size_t size = size_t(std::max<uint64_t>(a, uint64_t(std::max(n, 1))));
    std::unique_ptr<T[]> buffer(new (std::nothrow) T[size]);
    if (!buffer) {
        std::fill(out, out + n, QEL::missDOUBLE);
        return 0;
    }
    std::fill(buffer.get() + std::min<uint64_t>(selected, size), buffer.get() + size, T(0));
    // A failed read is all missing, and nothing of it reaches the cache.
    if (!readValues(v, slab, buffer.get())) {
        std::fill(out, out + n, QEL::missDOUBLE);
        return 0;
    }
    const MissingRule<T> rule = MissingRule<T>::forRequest(v);
    const T* const values = buffer.get();
    if (!list) {
        if (!perValue) {
            std::fill(out, out + n, rule.convert(values[0]));
            return n;
        }
        const int inside = int(std::min<uint64_t>(uint64_t(n), a));
        convertRun(values, inside, rule, out);
        std::fill(out + inside, out + n, QEL::missDOUBLE);
        return n;
    }
    // Stations listed in file order, as a window of consecutive stations lists them, convert as one run.
    const int64_t first = int64_t(list[0]) - listBase;
    if (n > 0 && first >= 0 && uint64_t(first) + uint64_t(n) <= a && isConsecutive(list, n)) {
        convertRun(values + first, n, rule, out);
        return n;
    }
    for (int i = 0; i < n; ++i) {
        const int64_t at = list[i] - listBase;
        out[i] = (at >= 0 && uint64_t(at) < a) ? rule.convert(values[size_t(at)]) : QEL::missDOUBLE;
    }
    return n;
}

// Values as doubles

int RNetCdfFileReader::getData(int var, RNcHyperSlab& slab, int n, double* out)
{
    if (var < 0 || var >= int(variables.size()) || !out)
        return 0;
    const RNcVariable& v = *variables[size_t(var)];
    if (v.ncType == NC_CHAR && v.stringLength > 1)
        return 0;
    const uint64_t b = requestValueCount(v, slab);
    // One value fills every output (a station value over its samples). A request that selects
    // nothing, or fewer values than asked for, leaves the rest missing rather than repeating a value.
    if (b == 0) {
        std::fill(out, out + std::max(n, 0), QEL::missDOUBLE);
        return 0;
    }
    const bool broadcast = b == 1 && n > 1;
    if (!broadcast && uint64_t(std::max(n, 0)) > b) {
        std::fill(out + b, out + n, QEL::missDOUBLE);
        const int valid = getData(var, slab, int(b), out);
        return valid;
    }

    if (v.data && (v.dimCount == 1 || v.dimCount == 2)) {
        const uint64_t length = dataCount(v);
        const auto at = [&](uint64_t i) { return i < length ? v.data[i] : QEL::missDOUBLE; };
        const uint64_t l2 = v.dimCount == 2 ? dimensions[v.dimIds[1]].length : 1;
        const uint64_t first = v.dimCount == 2 ? l2 * slab.start[0] + slab.start[1] : slab.start[0];
        if (broadcast) {
            if (n < 1)
                return 0;
            const double value = at(first);
            std::fill(out, out + n, value);
            return value == QEL::missDOUBLE ? 0 : n;
        }
        int valid = 0;
        int j = 0;
        if (v.dimCount == 1) {
            for (; j < n; ++j)
                valid += (out[j] = at(slab.start[0] + uint64_t(j * slab.stride[0]))) != QEL::missDOUBLE;
        } else {
            for (uint64_t i = 0; i < slab.count[0] && j < n; ++i)
                for (uint64_t k = 0; k < slab.count[1] && j < n; ++k, ++j)
                    valid += (out[j] = at((slab.start[0] + i * uint64_t(slab.stride[0])) * l2 + slab.start[1]
                                          + k * uint64_t(slab.stride[1])))
                        != QEL::missDOUBLE;
        }
        return valid;
    }
    if (n < 1)
        return 0;
    int read = -1;
    withNcType(v.ncType, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        read = readAsDoubles<T>(v, slab, nullptr, n, !broadcast, out);
    });
    if (read == 0)
        return 0;
    return ncScaleData(v, n, out);
}

double* RNetCdfFileReader::getData(int var, int& count)
{
    if (var < 0 || var >= int(variables.size()))
        return nullptr;
    const RNcVariable& v = *variables[size_t(var)];
    if (v.ncType == NC_CHAR && v.stringLength > 1)
        return nullptr;
    RNcHyperSlab slab;
    count = int(wholeSubsetRequest(v, slab));
    auto* values = new (std::nothrow) double[size_t(std::max(count, 1))];
    if (!values)
        return nullptr;
    std::fill(values, values + std::max(count, 1), QEL::missDOUBLE);
    getData(var, slab, count, values);
    return values;
}

uint64_t RNetCdfFileReader::wholeSubsetRequest(const RNcVariable& v, RNcHyperSlab& slab) const
{
    uint64_t n = 1;
    for (int k = 0; k < v.dimCount; ++k) {
        const RNcDimension& d = dimensions[v.dimIds[k]];
        slab.start[k] = size_t(d.subsetStart);
        slab.count[k] = size_t(d.count);
        slab.stride[k] = d.subsetStride;
        n *= d.count;
    }
    slab.valueCount = n;
    return n;
}

double RNetCdfFileReader::getFirstValue(int var)
{
    if (var < 0 || var >= int(variables.size()))
        return QEL::missDOUBLE;
    const RNcVariable& v = *variables[size_t(var)];
    RNcHyperSlab slab;
    for (int k = 0; k < v.dimCount; ++k) {
        slab.start[k] = 0;
        slab.count[k] = 1;
        slab.stride[k] = 1;
    }
    slab.valueCount = 1;
    double value = QEL::missDOUBLE;
    getData(var, slab, 1, &value);
    return value;
}

bool RNetCdfFileReader::getMinMax(int var, double& min, double& max)
{
    min = 1e38;
    max = -1e38;
    if (var < 0 || var >= int(variables.size()))
        return false;
    const RNcVariable& v = *variables[size_t(var)];
    if (v.ncType == NC_CHAR && v.stringLength > 1)
        return false;
    int count = 0;
    std::unique_ptr<double[]> values(getData(var, count));
    if (!values)
        return false;
    for (int i = 0; i < count; ++i)
        if (values[i] != QEL::missDOUBLE) {
            min = std::min(min, values[i]);
            max = std::max(max, values[i]);
        }
    return true;
}

int RNetCdfFileReader::getTextData(int var, RNcHyperSlab& slab, int count, char* out)
{
    if (!out || var < 0 || var >= int(variables.size()) || count < 1)
        return 0;
    const RNcVariable& v = *variables[size_t(var)];
    if (v.ncType != NC_CHAR)
        return 0;
    const int length = std::max(v.stringLength, 1);
    const uint64_t b = requestValueCount(v, slab);
    if (b == 0)
        return 0;
    const uint64_t selected = std::max<uint64_t>(selectedCount(v, slab), 1);
    std::vector<char> buffer;
    try {
        buffer.assign(size_t(std::max<uint64_t>(std::max<uint64_t>(b, uint64_t(count)) * uint64_t(length), selected)),
                      '\0');
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (nc_get_vars_text(ncId, v.varId, slab.start, slab.count, slab.stride, buffer.data()) != NC_NOERR)
        return 0;
    const bool broadcast = b == 1;
    if (!broadcast)
        count = int(std::min<uint64_t>(uint64_t(count), b));
    for (int i = 0; i < count; ++i)
        std::memcpy(out + size_t(i) * size_t(length + 1), buffer.data() + (broadcast ? 0 : size_t(length) * size_t(i)),
                    size_t(length));
    return count;
}

// Sample reads across stations

int RNetCdfFileReader::getSampleData(int var, int sample, int count, const int* stations, double* out)
{
    if (var < 0 || var >= int(variables.size()) || !out || count < 1)
        return 0;
    const RNcVariable& v = *variables[size_t(var)];
    RNcHyperSlab slab;
    const int a = setHyperSlabAllStatsOneSmpl(var, sample, slab);
    if (a == 1 && v.dimCount == 1 && v.data) {
        const double value = slab.start[0] < dataCount(v) ? v.data[slab.start[0]] : QEL::missDOUBLE;
        std::fill(out, out + count, value);
        return count;
    }
    if (v.ncType == NC_CHAR && v.stringLength > 1)
        return 0;
    // Only the rows of the outermost station dimension that hold listed stations are read: a
    // window of one time step of a gridded file needs a twelfth of a year's values.
    int64_t base = 0;
    if (stations) {
        int k0 = -1;
        for (int k = 0; k < v.dimCount && k0 < 0; ++k)
            if (stationDimIndexes.contains(v.dimIds[k]) && !dimensions[v.dimIds[k]].isLeadDim)
                k0 = k;
        if (k0 >= 0 && slab.count[k0] > 1) {
            uint64_t inner = 1;
            for (int k = k0 + 1; k < v.dimCount; ++k)
                inner *= slab.count[k];
            // Two plain reductions, which the compiler vectorises, where minmax_element keeps to one value a step.
            int lowest = stations[0], highest = stations[0];
            for (int i = 1; i < count; ++i) {
                lowest = std::min(lowest, stations[i]);
                highest = std::max(highest, stations[i]);
            }
            if (lowest >= 0 && inner > 0) {
                const uint64_t lo = uint64_t(lowest) / inner;
                const uint64_t hi = std::min<uint64_t>(uint64_t(highest) / inner, slab.count[k0] - 1);
                if (lo <= hi && (lo > 0 || hi + 1 < slab.count[k0])) {
                    slab.valueCount = slab.valueCount / slab.count[k0] * (hi - lo + 1);
                    slab.start[k0] += size_t(lo) * size_t(slab.stride[k0]);
                    slab.count[k0] = size_t(hi - lo + 1);
                    base = int64_t(lo * inner);
                }
            }
        }
    }
    int read = -1;
    const bool known = withNcType(v.ncType, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        read = readAsDoubles<T>(v, slab, stations, stations ? count : std::min(count, std::max(a, 0)), false, out,
                                base);
    });
    if (!known || read == 0)
        return 0;
    return ncScaleData(v, read, out);
}

int RNetCdfFileReader::getFilteredSampleData(int var, int varId, int sample, int count, const int* stations,
                                             double* out, const QELSampleFilter* filter)
{
    if (!out || count < 1)
        return 0;
    std::fill(out, out + count, QEL::missDOUBLE);
    if (var < 0 || var >= int(variables.size()))
        return 0;
    const RNcVariable& v = *variables[size_t(var)];
    const int qcVar = v.qcVarIndex;
    const bool qualityFiltering = filter && filter->isQualityFiltering(varId) && qcVar >= 0
        && qcVar < int(variables.size());
    const QBitArray accepted = qualityFiltering ? filter->qualityFilter(varId) : QBitArray();
    struct RangeTest
    {
        int ncVar;
        double low;
        double high;
    };
    std::vector<RangeTest> ranges;
    if (filter)
        for (int id : filter->rangeFilterVarIDs()) {
            // Derived, dummy and time variables have no netCDF values to test: no test.
            const int nc = dataVarMap.value(id, -1);
            if (nc < 0 || nc >= int(variables.size()))
                continue;
            const QPair<double, double> range = filter->rangeFilter(id);
            ranges.push_back({nc, range.first, range.second});
        }

    getSampleData(var, sample, count, stations, out);
    // Every test writes the missing value over the values it rejects, in a pass of its own that the compiler
    // vectorises; a value rejected once stays missing whatever the tests after it say.
    std::vector<double> tested;
    for (const RangeTest& r : ranges) {
        // A range on the variable itself tests the values just read.
        if (r.ncVar == var) {
            for (int i = 0; i < count; ++i) {
                const double x = out[i];
                out[i] = (x < r.low) | (x > r.high) ? QEL::missDOUBLE : x;
            }
            continue;
        }
        tested.assign(size_t(count), QEL::missDOUBLE);
        getSampleData(r.ncVar, sample, count, stations, tested.data());
        const double* x = tested.data();
        for (int i = 0; i < count; ++i)
            out[i] = (x[i] < r.low) | (x[i] > r.high) ? QEL::missDOUBLE : out[i];
    }
    if (qualityFiltering) {
        tested.assign(size_t(count), QEL::missDOUBLE);
        getSampleData(qcVar, sample, count, stations, tested.data());
        const char offset = variables[size_t(qcVar)]->qfOffset;
        for (int i = 0; i < count; ++i) {
            const double f = tested[size_t(i)];
            const int asInt = (f >= -2147483648.0 && f <= 2147483647.0) ? int(f) : 0;
            const int code = int(static_cast<signed char>(asInt & 0xff)) + offset;
            if (code < 0 || code >= accepted.size() || !accepted.testBit(code))
                out[i] = QEL::missDOUBLE;
        }
    }
    return DataValues::nonMissCount(out, count);
}

// Preloading

int RNetCdfFileReader::preloadDataOf(RNcVariable* variable)
{
    if (!variable || variable->data || variable->ncType == NC_CHAR || variable->ncType == NC_STRING)
        return 0;
    RNcVariable& v = *variable;
    const bool coordinate = (lonVarID >= 0 && v.varId == lonVarID) || (latVarID >= 0 && v.varId == latVarID)
        || (timeVarID >= 0 && v.varId == timeVarID);
    if (!coordinate && v.dimCount > 1)
        return 0;
    // A damaged header can claim any length; more than 2^27 values are left to the requests.
    const uint64_t n = dataCount(v);
    if (n < 1 || n > uint64_t(1) << 27)
        return 0;
    // Every path below writes every value or gives the array back.
    if (!v.allocateData(n))
        return 0;
    double* const values = v.data;
    if (v.isIndexVariable) {
        for (uint64_t i = 0; i < n; ++i)
            values[i] = double(i);
        return int(n);
    }
    bool ok = true;
    const bool known = withNcType(v.ncType, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        // The values as read lie at the end of the array they become: memory that is touched anyway,
        // where a second array would cost as much again in fresh pages as in the copy.
        static_assert(sizeof(T) <= sizeof(double), "a value read fits the place of its double");
        char* const bytes = reinterpret_cast<char*>(values);
        const size_t rawOffset = (sizeof(double) - sizeof(T)) * size_t(n);
        T* const raw = reinterpret_cast<T*>(bytes + rawOffset);
        RNcHyperSlab slab;
        for (int k = 0; k < v.dimCount; ++k) {
            slab.start[k] = 0;
            slab.count[k] = size_t(dimensions[v.dimIds[k]].length);
            slab.stride[k] = 1;
        }
        slab.valueCount = n;
        RNcCache* c = (cache && cache->isActive()) ? cache.get() : nullptr;
        if (c)
            c->checkHeader();
        const bool cached = c && c->itemCount() > 0 && c->fetchValues(raw, v.varId, v.dimCount, slab);
        if (!cached) {
            if (NcTraits<T>::whole(ncId, v.varId, raw) != NC_NOERR) {
                ok = false;
                return;
            }
            if (c)
                c->storeValues(raw, v.varId, v.dimCount, slab);
        }
        // Block by block from the front: the doubles of a block end where the values read of the
        // next block begin at the earliest, and a block is copied out before its doubles are written.
        const MissingRule<T> rule = MissingRule<T>::forPreload(v);
        const NcScaling scaling(v);
        constexpr size_t block = 2048;
        T read[block];
        for (size_t start = 0; start < size_t(n); start += block) {
            const size_t m = std::min(block, size_t(n) - start);
            std::memcpy(read, bytes + rawOffset + start * sizeof(T), m * sizeof(T));
            convertForPreload(read, m, rule, scaling, values + start);
        }
    });
    // A failed read leaves the variable to later reads, which go to the cache or the file.
    if (!known || !ok) {
        v.releaseData();
        return 0;
    }
    return int(n);
}

bool RNetCdfFileReader::preloadDataOf(int varIndex)
{
    if (varIndex < 0 || varIndex >= int(variables.size()))
        return false;
    RNcVariable* v = variables[size_t(varIndex)].get();
    return preloadDataOf(v) > 0 || v->data;
}

void RNetCdfFileReader::preloadData()
{
    for (const auto& v : variables)
        preloadDataOf(v.get());
}
