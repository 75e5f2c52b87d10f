/*
 * Converts, counts, reorders and checks samples that are held either as packed bytes of one value
 * type or as doubles. A switch on the type picks a template instance whose loop reads and writes
 * the packed bytes without asking for alignment; a missing sample is -1e10 among the doubles and
 * the type's own marker among the packed values, and the conversions translate between the two.
 * Several entry points first ask vectorBuilds::avx2() which build of the same loops to run, some
 * of them only from shortRun values on. Quality flags lie beside the values, one character per
 * sample, so sortRawData moves both by one order and validateQfValues fits the flags to what is
 * missing. The buffers belong to the caller and nothing is kept between calls.
 */
#include "collection/DataValues.h"

#include "util/QEL.h"
#include "collection/QELQualityFlagSet.h"
#include "util/UnalignedAccess.h"
#include "util/VectorBuilds.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using VT = QELVariable::ValueType;

// FLOAT to SIGNED_BYTE.
bool isNumeric(VT type)
{
    // This rests on the order of the enumerators: one added between these two counts as numeric at
    // once. It then needs a case in withNumericType too, because the array conversions return true
    // after this test without looking at what withNumericType returned.
    return type >= VT::FLOAT && type <= VT::SIGNED_BYTE;
}

// Calls f with a value of the C++ type that holds values of a numeric type; false for any other type.
template<typename F> bool withNumericType(VT type, F&& f)
{
    // The value handed to f only carries a type: the callers read decltype(value) and ignore the
    // zero itself. A generic lambda is thus instantiated once per case, and the switch runs once
    // per array instead of once per value.
    switch (type) {
    case VT::FLOAT:
        f(float());
        return true;
    case VT::DOUBLE:
        f(double());
        return true;
    case VT::BYTE:
        f(uint8_t());
        return true;
    case VT::SHORT:
        f(int16_t());
        return true;
    case VT::INTEGER:
        f(int32_t());
        return true;
    case VT::UNSIGNED_SHORT:
        f(uint16_t());
        return true;
    case VT::UNSIGNED_INTEGER:
        f(uint32_t());
        return true;
    case VT::SIGNED_BYTE:
        f(int8_t());
        return true;
    default:
        return false;
    }
}

// Below this many values a loop's vector steps and the choice of its build cost more than they save: the samples of
// a small station, a single meta value.
constexpr int shortRun = 32;

// The marker is found by C++ type, so that one template loop serves every width. There is no
// general definition, so a type without a specialization below fails to link instead of running
// with a wrong marker.
template<typename T> T marker();
template<> float marker<float>()
{
    return QEL::missFLOAT;
}
template<> double marker<double>()
{
    return QEL::missDOUBLE;
}
template<> uint8_t marker<uint8_t>()
{
    return QEL::missUINT8;
}
template<> int8_t marker<int8_t>()
{
    return QEL::missINT8;
}
template<> int16_t marker<int16_t>()
{
    return QEL::missINT16;
}
template<> uint16_t marker<uint16_t>()
{
    return QEL::missUINT16;
}
template<> int32_t marker<int32_t>()
{
    return QEL::missINT32;
}
template<> uint32_t marker<uint32_t>()
{
    return QEL::missUINT32;
}

// Truncation toward zero; what the type cannot hold becomes its missing marker.
// -1e10 is exact in both floating types, so their markers are the plain conversions of each other.
static_assert(static_cast<float>(QEL::missDOUBLE) == QEL::missFLOAT, "float marker");
// A float has 24 bits of mantissa, and 1e10 is 9765625 times 2 to the 10th, where 9765625 is below
// 2 to the 24th; so the way from double to float and back loses nothing.
static_assert(static_cast<double>(QEL::missFLOAT) == QEL::missDOUBLE, "double marker");

// The range is tested after truncation, so for BYTE 255.9 becomes 255 and is kept, while 256
// becomes the marker. -0.5 truncates to zero and is kept as 0 even for an unsigned type.
template<typename T> T fromDouble(double d)
{
    if constexpr (std::is_floating_point_v<T>) {
        // -1e10 converts to the marker by itself; a plain conversion lets the loops run in vector steps.
        return static_cast<T>(d);
    } else {
        // NaN has to be caught here: both range comparisons below are false for it, and converting
        // it to an integer is undefined.
        if (d == QEL::missDOUBLE || !std::isfinite(d))
            return marker<T>();
        const double t = std::trunc(d);
        // The limits of the integer types used here have at most 32 bits and are exact in a
        // double, so the comparison itself does not round.
        if (t < static_cast<double>(std::numeric_limits<T>::min())
            || t > static_cast<double>(std::numeric_limits<T>::max()))
            return marker<T>();
        return static_cast<T>(t);
    }
}

// The inverse of fromDouble for a single value. An integer marker has to be translated to -1e10,
// or it would pass as a measured number; a floating marker already converts to it.
template<typename T> double toDouble(const char* p)
{
    const T v = loadUnaligned<T>(p);
    if constexpr (std::is_floating_point_v<T>)
        return static_cast<double>(v);
    else
        return v == marker<T>() ? QEL::missDOUBLE : static_cast<double>(v);
}

// The stride is the distance in bytes from one value to the next. By default the values are
// packed; doublesFromRecords passes the record size instead, so with a stride of 20 the value of
// record 3 is read at byte 60.
template<typename T> void toDoubles(double* doubles, const char* values, int count, size_t stride = sizeof(T))
{
    for (int i = 0; i < count; ++i)
        doubles[i] = toDouble<T>(values + static_cast<size_t>(i) * stride);
}

template<typename T> void fromDoubles(char* values, const double* doubles, int count)
{
    for (int i = 0; i < count; ++i)
        storeUnaligned<T>(values + i * sizeof(T), fromDouble<T>(doubles[i]));
}

// Whether the double at index i of bytes is -1e10, the only bit pattern equal to it. Compared as two 32-bit
// halves, loops over it run in vector steps, which a comparison of doubles does not give on every machine.
struct MissBits
{
    // The halves are named by their place in memory, not by their weight. The marker and the
    // tested value are split in the same way, so the test does not depend on the byte order of the
    // machine.
    uint32_t low, high;
    MissBits()
    {
        const double miss = QEL::missDOUBLE;
        std::memcpy(&low, &miss, 4);
        std::memcpy(&high, reinterpret_cast<const char*>(&miss) + 4, 4);
    }
    bool at(const char* bytes, int i) const
    {
        uint32_t a, b;
        std::memcpy(&a, bytes + 8 * static_cast<size_t>(i), 4);
        std::memcpy(&b, bytes + 8 * static_cast<size_t>(i) + 4, 4);
        // An exclusive or is zero only where both sides agree in every bit, and the or of two such
        // results is zero only when both halves agree. There is no branch, so callers can add the
        // result to a counter directly.
        return ((a ^ low) | (b ^ high)) == 0;
    }
};

// fromDoubles and the count of doubles that are not -1e10, in one pass.
template<typename T> int fromDoublesCounted(char* values, const double* doubles, int count)
{
    // The count is of the doubles as given, before packing. A double that the type cannot hold is
    // therefore still counted as present, although its packed value is the marker; the overload
    // with stored tells the two apart.
    const MissBits miss;
    const char* bytes = reinterpret_cast<const char*>(doubles);
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        missing += miss.at(bytes, i);
        storeUnaligned<T>(values + i * sizeof(T), fromDouble<T>(doubles[i]));
    }
    return count - missing;
}

// Whether the value at p is the type's missing marker. The floating markers are neither zero nor NaN, so a value
// equals one exactly when its bits do, which takes an integer comparison instead of a floating one.
template<typename T> bool isMarkerAt(const char* p)
{
    // The bits are loaded as an integer of the same width. A NaN has other bits than the marker,
    // so it counts as present here, as it does in a floating comparison.
    if constexpr (std::is_floating_point_v<T>) {
        using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;
        static_assert(sizeof(Bits) == sizeof(T), "bits of a floating type");
        const T m = marker<T>();
        Bits bits;
        std::memcpy(&bits, &m, sizeof bits);
        return loadUnaligned<Bits>(p) == bits;
    } else {
        return loadUnaligned<T>(p) == marker<T>();
    }
}

// fromDoublesCounted, giving also in stored the values that are not the marker once packed (a double of a value the
// type cannot hold, or one that rounds to the marker, is missing there though not -1e10).
template<typename T> int fromDoublesCounted(char* values, const double* doubles, int count, int& stored)
{
#ifdef __SSE2__
    if constexpr (std::is_same_v<T, float>) {
        // Two values a step in the baseline's vector registers: a small station's ten FLOAT values took a loop set
        // up for four a step, then its remainder one by one. The conversion rounds as the scalar one does, and
        // the markers, neither zero nor NaN, compare equal exactly when their bits do.
        const __m128d missDouble = _mm_set1_pd(QEL::missDOUBLE);
        const __m128 missFloat = _mm_set1_ps(QEL::missFLOAT);
        __m128i missing = _mm_setzero_si128();
        __m128i markers = _mm_setzero_si128();
        int i = 0;
        // Each step takes two doubles; with a count of 5 the loop handles indexes 0 to 3 and the
        // code after it handles index 4.
        for (; i + 2 <= count; i += 2) {
            const __m128d d = _mm_loadu_pd(doubles + i);
            const __m128 f = _mm_cvtpd_ps(d);
            // Only the lower two floats are stored, which is 8 bytes. Storing the whole register
            // would write past the end of the values in the last step.
            _mm_storel_pi(reinterpret_cast<__m64*>(values + 4 * static_cast<size_t>(i)), f);
            // A comparison that holds fills its lane with ones, which read as an integer is -1.
            // Subtracting it adds one to that lane's count.
            missing = _mm_sub_epi64(missing, _mm_castpd_si128(_mm_cmpeq_pd(d, missDouble)));
            // The upper two lanes of the conversion are zero, never the marker.
            markers = _mm_sub_epi32(markers, _mm_castps_si128(_mm_cmpeq_ps(f, missFloat)));
        }
        int64_t missingLanes[2];
        int32_t markerLanes[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(missingLanes), missing);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(markerLanes), markers);
        // The lanes were counted separately and are summed here. Of the marker counts only lanes 0
        // and 1 belong to converted values.
        int missed = static_cast<int>(missingLanes[0] + missingLanes[1]);
        int marked = markerLanes[0] + markerLanes[1];
        if (i < count) {
            const float f = static_cast<float>(doubles[i]);
            storeUnaligned<float>(values + 4 * static_cast<size_t>(i), f);
            missed += doubles[i] == QEL::missDOUBLE;
            marked += f == QEL::missFLOAT;
        }
        // The two counts differ when packing makes a value missing. Floats near 1e10 are 1024
        // apart, so -9999999999 is stored as -1e10: for the doubles -1e10, -9999999999 and 5 the
        // result is 2 present and 1 stored.
        stored = count - marked;
        return count - missed;
    }
#endif
    const MissBits miss;
    const char* bytes = reinterpret_cast<const char*>(doubles);
    int missing = 0, markers = 0;
    for (int i = 0; i < count; ++i) {
        missing += miss.at(bytes, i);
        char* at = values + i * sizeof(T);
        storeUnaligned<T>(at, fromDouble<T>(doubles[i]));
        // The value is read back from where it was just written, so this counts the markers that
        // came from -1e10 as well as those fromDouble put in for a value the type cannot hold.
        markers += isMarkerAt<T>(at);
    }
    stored = count - markers;
    return count - missing;
}

template<typename T> void fill(char* values, int count)
{
    for (int i = 0; i < count; ++i)
        storeUnaligned<T>(values + i * sizeof(T), marker<T>());
}

// Whatever differs from the marker counts as present. For the floating types that includes NaN,
// which is unequal to everything.
template<typename T> int countPresent(const char* values, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n += loadUnaligned<T>(values + i * sizeof(T)) != marker<T>();
    return n;
}

// The number at the start of a text field, as "%lg" reads it but independent of
// the C locale, never reading beyond the field.
double textToDouble(const char* text, int length)
{
    // An empty field is missing, not zero. The test also keeps a negative length from becoming a
    // huge size in memchr.
    if (length <= 0)
        return QEL::missDOUBLE;
    // The field has a fixed width and need not end in a zero byte. A zero within it ends the text
    // early; without one the whole width is read.
    const char* end = static_cast<const char*>(std::memchr(text, 0, length));
    if (!end)
        end = text + length;
    const char* p = text;
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    // std::from_chars skips no white space and accepts no plus sign, so both are handled here
    // before it is called.
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
        // std::from_chars would itself take a minus sign, so without this test "+-5" would be read
        // as -5 and "--5" as 5.
        if (p < end && (*p == '+' || *p == '-'))
            return QEL::missDOUBLE;
    }
    double v = 0;
    // Parsing stops at the first character that does not fit, and the rest is ignored: "12.5 m"
    // gives 12.5. A field of blanks or a lone sign reports an error and is missing.
    const auto result = std::from_chars(p, end, v, std::chars_format::general);
    // The texts "inf" and "nan" are parsed without an error, so the value needs its own test. A
    // number beyond the range of a double, such as 1e999, is reported through ec.
    if (result.ec != std::errc() || !std::isfinite(v))
        return QEL::missDOUBLE;
    return negative ? -v : v;
}

// These are the types whose samples lie side by side at a fixed width. NCSTRING and UNKNOWN are
// not among them, even though valueByteSize gives NCSTRING a size of 1.
bool hasPackedValues(VT type)
{
    return isNumeric(type) || type == VT::TEXT || type == VT::INDEXED_TEXT;
}

} // namespace

// Only TEXT depends on textLength, which is returned unchecked. It can thus be zero or negative,
// and callers that multiply by the size or allocate from it have to test it first, as
// rawDataPtrToSample does.
int DataValues::valueByteSize(QELVariable::ValueType type, int textLength)
{
    switch (type) {
    case VT::FLOAT:
    case VT::INTEGER:
    case VT::UNSIGNED_INTEGER:
    case VT::INDEXED_TEXT:
        return 4;
    case VT::DOUBLE:
        return 8;
    case VT::SHORT:
    case VT::UNSIGNED_SHORT:
        return 2;
    case VT::BYTE:
    case VT::SIGNED_BYTE:
    case VT::NCSTRING:
        return 1;
    case VT::UNKNOWN:
        return 0;
    case VT::TEXT:
        break;
    }
    return textLength;
}

// This is the marker as the type itself stores it, widened to double. It is not what the
// conversions to double return for a missing integer, which is -1e10; do not compare converted
// values with it.
double DataValues::missValue(QELVariable::ValueType type)
{
    switch (type) {
    case VT::BYTE:
        return QEL::missUINT8;
    case VT::SHORT:
        return QEL::missINT16;
    case VT::INTEGER:
        return QEL::missINT32;
    case VT::UNSIGNED_SHORT:
        return QEL::missUINT16;
    case VT::UNSIGNED_INTEGER:
        return QEL::missUINT32;
    case VT::SIGNED_BYTE:
        return QEL::missINT8;
    case VT::TEXT:
    case VT::INDEXED_TEXT:
        return 0;
    default:
        return QEL::missDOUBLE;
    }
}

int DataValues::nativeDecimalCount(QELVariable::ValueType type)
{
    return type == VT::FLOAT ? 7 : type == VT::DOUBLE ? 14 : 0;
}

bool DataValues::isMissValue(const char* value, QELVariable::ValueType type)
{
    // A sample that does not exist counts as missing, so the null pointer that rawDataPtrToSample
    // gives for a bad index can be passed straight in.
    if (!value)
        return true;
    switch (type) {
    case VT::FLOAT:
        return loadUnaligned<float>(value) == marker<float>();
    case VT::DOUBLE:
        return loadUnaligned<double>(value) == marker<double>();
    case VT::BYTE:
        return loadUnaligned<uint8_t>(value) == marker<uint8_t>();
    case VT::SHORT:
        return loadUnaligned<int16_t>(value) == marker<int16_t>();
    case VT::INTEGER:
        return loadUnaligned<int32_t>(value) == marker<int32_t>();
    case VT::UNSIGNED_SHORT:
        return loadUnaligned<uint16_t>(value) == marker<uint16_t>();
    case VT::UNSIGNED_INTEGER:
    case VT::INDEXED_TEXT:
        return loadUnaligned<uint32_t>(value) == marker<uint32_t>();
    case VT::SIGNED_BYTE:
        return loadUnaligned<int8_t>(value) == marker<int8_t>();
    case VT::TEXT:
        // A text field is missing when it is empty, so its first byte decides and the field length
        // is not needed.
        return *value == 0;
    default:
        return true;
    }
}

bool DataValues::initRawData(char* values, QELVariable::ValueType type, int textLength, int count)
{
    // The result tells whether the type has packed values, not whether something was written: with
    // no values or a null buffer it is still true.
    if (!hasPackedValues(type))
        return false;
    if (count <= 0 || !values)
        return true;
    switch (type) {
    case VT::FLOAT:
        fill<float>(values, count);
        break;
    case VT::DOUBLE:
        fill<double>(values, count);
        break;
    case VT::BYTE:
        fill<uint8_t>(values, count);
        break;
    case VT::SHORT:
        fill<int16_t>(values, count);
        break;
    case VT::INTEGER:
        fill<int32_t>(values, count);
        break;
    case VT::UNSIGNED_SHORT:
        fill<uint16_t>(values, count);
        break;
    case VT::UNSIGNED_INTEGER:
    case VT::INDEXED_TEXT:
        fill<uint32_t>(values, count);
        break;
    case VT::SIGNED_BYTE:
        fill<int8_t>(values, count);
        break;
    case VT::TEXT:
        // The whole of every field is cleared and not just the first byte, so no old characters
        // remain behind the terminating zero.
        if (textLength > 0)
            std::memset(values, 0, static_cast<size_t>(textLength) * count);
        break;
    default:
        break;
    }
    return true;
}

namespace {
bool doublesFromRawLoops(double* doubles, const char* values, QELVariable::ValueType type, int count)
{
    // False means that the type has no numbers, and doubles is then untouched. An empty or null
    // array of a numeric type gives true and writes nothing.
    if (!isNumeric(type))
        return false;
    if (count <= 0 || !doubles || !values)
        return true;
    withNumericType(type, [&](auto value) { toDoubles<decltype(value)>(doubles, values, count); });
    return true;
}

#ifdef QUELARA_AVX2_BUILD
// The body is the plain loops again, under the macro's build. It is only called after
// vectorBuilds::avx2() has returned true, and any change to the loops reaches both builds.
QUELARA_AVX2_BUILD bool doublesFromRawLoopsAvx2(double* doubles, const char* values, QELVariable::ValueType type, int count)
{
    return doublesFromRawLoops(doubles, values, type, count);
}
#endif
} // namespace

bool DataValues::doubleDataFromRaw(double* doubles, const char* values, QELVariable::ValueType type, int count)
{
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return doublesFromRawLoopsAvx2(doubles, values, type, count);
#endif
    return doublesFromRawLoops(doubles, values, type, count);
}

// Reads one variable out of count records that lie stride bytes apart; first points to its value
// in the first record. Unlike doubleDataFromRaw, it also reads numbers out of text and fills
// doubles for every type, so the caller gets no uninitialized values.
void DataValues::doublesFromRecords(double* doubles, const char* first, size_t stride, QELVariable::ValueType type,
                                    int textLength, int count)
{
    if (!doubles || count <= 0)
        return;
    // withNumericType returns false for a type that is not numeric without calling the lambda, so
    // such types go on to the loop below. A null first also goes there and makes every double
    // missing.
    if (first && withNumericType(type, [&](auto value) { toDoubles<decltype(value)>(doubles, first, count, stride); }))
        return;
    for (int i = 0; i < count; ++i)
        doubles[i] = first && type == VT::TEXT ? textToDouble(first + static_cast<size_t>(i) * stride, textLength)
                                               : QEL::missDOUBLE;
}

namespace {
bool rawFromDoublesLoops(char* values, const double* doubles, QELVariable::ValueType type, int count)
{
    if (!isNumeric(type))
        return false;
    if (count <= 0 || !doubles || !values)
        return true;
    withNumericType(type, [&](auto value) { fromDoubles<decltype(value)>(values, doubles, count); });
    return true;
}

#ifdef QUELARA_AVX2_BUILD
QUELARA_AVX2_BUILD bool rawFromDoublesLoopsAvx2(char* values, const double* doubles, QELVariable::ValueType type, int count)
{
    return rawFromDoublesLoops(values, doubles, type, count);
}
#endif
} // namespace

bool DataValues::rawDataFromDouble(char* values, const double* doubles, QELVariable::ValueType type, int count)
{
    // A single value is converted in place, without choosing a build. The result is the same as
    // from the loops: false for a type that is not numeric.
    if (count == 1 && values && doubles)
        return withNumericType(type, [&](auto value) {
            storeUnaligned<decltype(value)>(values, fromDouble<decltype(value)>(*doubles));
        });
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return rawFromDoublesLoopsAvx2(values, doubles, type, count);
#endif
    return rawFromDoublesLoops(values, doubles, type, count);
}

namespace {
bool rawFromDoublesCountedLoops(char* values, const double* doubles, QELVariable::ValueType type, int count,
                                int& present)
{
    // Set before the early returns, so the caller reads 0 and not an old count when nothing is
    // converted.
    present = 0;
    if (!isNumeric(type))
        return false;
    if (count <= 0 || !doubles || !values)
        return true;
    withNumericType(type, [&](auto value) { present = fromDoublesCounted<decltype(value)>(values, doubles, count); });
    return true;
}

#ifdef QUELARA_AVX2_BUILD
QUELARA_AVX2_BUILD bool rawFromDoublesCountedLoopsAvx2(char* values, const double* doubles,
                                                       QELVariable::ValueType type, int count, int& present)
{
    return rawFromDoublesCountedLoops(values, doubles, type, count, present);
}
#endif
} // namespace

// Gives both counts: present of the doubles that are not -1e10, and stored of the packed values
// that are not the marker. It does not choose a build but runs the same loops for every count.
bool DataValues::rawDataFromDouble(char* values, const double* doubles, QELVariable::ValueType type, int count,
                                   int& present, int& stored)
{
    present = stored = 0;
    if (!isNumeric(type))
        return false;
    if (count <= 0 || !doubles || !values)
        return true;
    withNumericType(type,
                    [&](auto value) { present = fromDoublesCounted<decltype(value)>(values, doubles, count, stored); });
    return true;
}

bool DataValues::rawDataFromDouble(char* values, const double* doubles, QELVariable::ValueType type, int count,
                                   int& present)
{
#ifdef QUELARA_AVX2_BUILD
    // With shortRun at 32, an array of 31 values takes the plain loops and one of 32 may take the
    // other build.
    if (count >= shortRun && vectorBuilds::avx2())
        return rawFromDoublesCountedLoopsAvx2(values, doubles, type, count, present);
#endif
    return rawFromDoublesCountedLoops(values, doubles, type, count, present);
}

bool DataValues::isNumber(QELVariable::ValueType type)
{
    return isNumeric(type);
}

// Tells whether values can go to doubles and back unchanged. Integers of up to 32 bits are exact
// in a double and their markers are translated both ways; a FLOAT that is not a number may come
// back with other bits, so only FLOAT values are looked at. For FLOAT with a positive count,
// values must not be null.
bool DataValues::survivesDoubles(const char* values, QELVariable::ValueType type, int count)
{
    if (!isNumeric(type))
        return false;
    if (type != VT::FLOAT)
        return true;
    // A pass without a branch per value: an exponent of all ones with a mantissa is not a number.
    int32_t notNumbers = 0;
    for (int i = 0; i < count; ++i) {
        int32_t bits;
        std::memcpy(&bits, values + 4 * static_cast<size_t>(i), sizeof bits);
        // The mask drops the sign, and 0x7F800000 is infinity. 0x7FC00000 lies above it and is not
        // a number, whereas minus infinity, 0xFF800000, is equal to it once masked and passes.
        notNumbers |= int32_t((bits & 0x7FFFFFFF) > 0x7F800000);
    }
    return notNumbers == 0;
}

double DataValues::toDoubleValue(const char* value, QELVariable::ValueType type, int textLength)
{
    return toDoubleFunction(type)(value, textLength);
}

// The type is resolved once, so a caller with many values of one type can keep the function and
// skip the switch per value. The functions take null as missing, and the length matters to TEXT
// alone. INDEXED_TEXT falls to the default, so its 4 bytes are not taken for a measured number.
DataValues::ToDouble DataValues::toDoubleFunction(QELVariable::ValueType type)
{
    switch (type) {
    case VT::FLOAT:
        return [](const char* v, int) { return v ? toDouble<float>(v) : QEL::missDOUBLE; };
    case VT::DOUBLE:
        return [](const char* v, int) { return v ? toDouble<double>(v) : QEL::missDOUBLE; };
    case VT::BYTE:
        return [](const char* v, int) { return v ? toDouble<uint8_t>(v) : QEL::missDOUBLE; };
    case VT::SHORT:
        return [](const char* v, int) { return v ? toDouble<int16_t>(v) : QEL::missDOUBLE; };
    case VT::INTEGER:
        return [](const char* v, int) { return v ? toDouble<int32_t>(v) : QEL::missDOUBLE; };
    case VT::UNSIGNED_SHORT:
        return [](const char* v, int) { return v ? toDouble<uint16_t>(v) : QEL::missDOUBLE; };
    case VT::UNSIGNED_INTEGER:
        return [](const char* v, int) { return v ? toDouble<uint32_t>(v) : QEL::missDOUBLE; };
    case VT::SIGNED_BYTE:
        return [](const char* v, int) { return v ? toDouble<int8_t>(v) : QEL::missDOUBLE; };
    case VT::TEXT:
        return [](const char* v, int length) { return v ? textToDouble(v, length) : QEL::missDOUBLE; };
    default:
        return [](const char*, int) { return QEL::missDOUBLE; };
    }
}

QString DataValues::stringValue(double value, QELVariable::ValueType type, int decimals)
{
    if (value == QEL::missDOUBLE)
        return QString();
    switch (type) {
    case VT::FLOAT:
    case VT::DOUBLE:
        // A negative decimals asks for the default of 6 places.
        return QString::number(value, 'f', decimals < 0 ? 6 : decimals);
    case VT::BYTE:
    case VT::UNSIGNED_SHORT:
    case VT::UNSIGNED_INTEGER:
    case VT::SHORT:
    case VT::INTEGER:
    case VT::SIGNED_BYTE: {
        if (!std::isfinite(value))
            return QString();
        // Through 64 bits, then wrapped to 32 as the stored widths are.
        const double t = std::trunc(value);
        // Converting a double outside the range of int64_t is undefined, so large values are
        // clamped first. The bounds lie just inside the real limits of about 9.22e18.
        const int64_t wide = t <= -9.2e18 ? INT64_MIN : t >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(t);
        const bool isUnsigned = type == VT::BYTE || type == VT::UNSIGNED_SHORT || type == VT::UNSIGNED_INTEGER;
        // The value is not limited to its type's own width: a BYTE of 300 gives "300". Only 32
        // bits remain, so -1 gives "4294967295" for an unsigned type and 4294967296 gives "0".
        return isUnsigned ? QString::number(static_cast<uint32_t>(wide)) : QString::number(static_cast<int32_t>(wide));
    }
    default:
        return QString();
    }
}

QString DataValues::toValueTypeString(QELVariable::ValueType type, int textLength)
{
    const QString name = QEL::enumName(type);
    // Only a text needs its width to be described in full: with a length of 20 the name is
    // followed by ":20".
    return type == VT::TEXT ? QStringLiteral("%1:%2").arg(name).arg(textLength) : name;
}

namespace {
int presentDoublesLoops(const double* doubles, int count)
{
    if (!doubles)
        return 0;
    const MissBits miss;
    const char* bytes = reinterpret_cast<const char*>(doubles);
    int missing = 0;
    for (int i = 0; i < count; ++i)
        missing += miss.at(bytes, i);
    // For a negative count the loop does not run and the result is 0, not the negative count.
    return std::max(count, 0) - missing;
}

#ifdef QUELARA_AVX2_BUILD
QUELARA_AVX2_BUILD int presentDoublesLoopsAvx2(const double* doubles, int count)
{
    return presentDoublesLoops(doubles, count);
}
#endif
} // namespace

int DataValues::nonMissCount(const double* doubles, int count)
{
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return presentDoublesLoopsAvx2(doubles, count);
#endif
    return presentDoublesLoops(doubles, count);
}

// QString treats a null and an empty string as equal, so an empty missText counts both as missing.
int DataValues::nonMissCount(const QStringList& texts, const QString& missText)
{
    int n = 0;
    for (const QString& text : texts)
        n += text != missText;
    return n;
}

namespace {
int presentValuesLoops(const char* values, QELVariable::ValueType type, int textLength, int count)
{
    if (!values || count <= 0)
        return 0;
    switch (type) {
    case VT::FLOAT:
        return countPresent<float>(values, count);
    case VT::DOUBLE:
        return countPresent<double>(values, count);
    case VT::BYTE:
        return countPresent<uint8_t>(values, count);
    case VT::SHORT:
        return countPresent<int16_t>(values, count);
    case VT::INTEGER:
        return countPresent<int32_t>(values, count);
    case VT::UNSIGNED_SHORT:
        return countPresent<uint16_t>(values, count);
    case VT::UNSIGNED_INTEGER:
    case VT::INDEXED_TEXT:
        return countPresent<uint32_t>(values, count);
    case VT::SIGNED_BYTE:
        return countPresent<int8_t>(values, count);
    case VT::TEXT: {
        if (textLength <= 0)
            return 0;
        int n = 0;
        // Fields start textLength bytes apart, and only the first byte of each is looked at, as in
        // isMissValue.
        for (int i = 0; i < count; ++i)
            n += values[static_cast<size_t>(i) * textLength] != 0;
        return n;
    }
    default:
        return 0;
    }
}

#ifdef QUELARA_AVX2_BUILD
QUELARA_AVX2_BUILD int presentValuesLoopsAvx2(const char* values, QELVariable::ValueType type, int textLength, int count)
{
    return presentValuesLoops(values, type, textLength, count);
}
#endif
} // namespace

int DataValues::nonMissCount(const char* values, QELVariable::ValueType type, int textLength, int count)
{
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return presentValuesLoopsAvx2(values, type, textLength, count);
#endif
    return presentValuesLoops(values, type, textLength, count);
}

// Returns a pointer into the caller's own buffer, at index times the sample size: sample 3 of a
// DOUBLE array lies 24 bytes in. Null stands for a bad index and for a type or text length without
// a fixed size above zero.
const char* DataValues::rawDataPtrToSample(const char* values, QELVariable::ValueType type, int textLength, int count,
                                           int index)
{
    if (!values || index < 0 || index >= count || !hasPackedValues(type))
        return nullptr;
    const int size = valueByteSize(type, textLength);
    if (size <= 0)
        return nullptr;
    return values + static_cast<size_t>(index) * size;
}

// The cast only takes away the const that was added for the call; the buffer came in as writable.
char* DataValues::rawDataPtrToSample(char* values, QELVariable::ValueType type, int textLength, int count, int index)
{
    return const_cast<char*>(rawDataPtrToSample(static_cast<const char*>(values), type, textLength, count, index));
}

// order[i] is the old position of the sample that goes to position i: with the order 2, 0, 1 the
// samples a, b, c become c, a, b. byteSize is used as the text length, so it matters for TEXT
// only.
bool DataValues::sortRawData(char* values, QELVariable::ValueType type, char* flags, int count, int byteSize,
                             const int* order)
{
    if (count <= 0)
        return hasPackedValues(type);
    if (!order)
        return false;
    const bool withValues = hasPackedValues(type) && values;
    const size_t size = withValues ? static_cast<size_t>(std::max(valueByteSize(type, byteSize), 0)) : 0;
    if (withValues && size == 0)
        return false;
    // One buffer serves three steps in turn: marks of the positions seen, a copy of the flags, and
    // a copy of the values. The first two need a byte per sample, hence at least 1 even when there
    // are no values to move.
    const std::unique_ptr<char[]> temp(new (std::nothrow) char[static_cast<size_t>(count) * std::max<size_t>(size, 1)]);
    if (!temp)
        return false;

    // A repeated or out-of-range position would duplicate one sample over another.
    std::memset(temp.get(), 0, count);
    // The whole order is checked before anything moves, so a bad one leaves flags and values as
    // they were. As many positions as samples, all in range and none repeated, means that each
    // sample is used exactly once.
    for (int i = 0; i < count; ++i) {
        const int o = order[i];
        if (o < 0 || o >= count || temp[o])
            return false;
        temp[o] = 1;
    }

    if (flags) {
        std::memcpy(temp.get(), flags, count);
        for (int i = 0; i < count; ++i)
            flags[i] = temp[order[i]];
    }
    // At this point flags that were given are already reordered, so false does not mean here that
    // nothing has changed.
    if (!withValues)
        return false;
    std::memcpy(temp.get(), values, static_cast<size_t>(count) * size);
    for (int i = 0; i < count; ++i)
        std::memcpy(values + i * size, temp.get() + order[i] * size, size);
    return true;
}

// Merges a second measurement into value, error and flag. The result is true only when value was
// missing and the new one was taken over; it is false both when the new value is missing, which
// changes nothing, and when the two were averaged.
bool DataValues::mergeDataValues(double newValue, double& value, const double* newError, double& error, char newFlag,
                                 char& flag, const QELQualityFlagSet& scheme)
{
    if (newValue == QEL::missDOUBLE)
        return false;
    if (value == QEL::missDOUBLE) {
        value = newValue;
        flag = newFlag;
        if (newError)
            error = *newError;
        return true;
    }
    // This is the mean of two values, not a running mean: merging 20 and then 40 into 10 gives 15
    // and then 27.5, so later values weigh more.
    value = (value + newValue) * 0.5;
    // Generic flags rank from good to bad by character code; the new flag wins a tie.
    if (scheme.mapTo(newFlag, QELQualityFlagSet::QEL) >= scheme.mapTo(flag, QELQualityFlagSet::QEL))
        flag = newFlag;
    // An error that was missing is replaced by the new one. Otherwise both are combined by their
    // squares: 3 and 4 give 5, divided by 1.4 about 3.57.
    if (newError)
        error = error == QEL::missDOUBLE ? *newError : std::sqrt(error * error + *newError * *newError) / 1.4;
    return false;
}

namespace {
// A flag of the scheme stays as it is, for a present value and a missing one alike; another character becomes
// the default flag (present[]) or the missing-value flag (missing[]), by character code.
// Every flag replaced by present[flag]. Flags mostly come in runs of one character, which are taken eight at a time.
void lookUpFlags(char* flags, int count, const char* present)
{
    // Multiplying a byte by this constant repeats it in all eight bytes: 0x32 becomes
    // 0x3232323232323232.
    constexpr uint64_t everyByte = 0x0101010101010101ull;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, flags + i, sizeof word);
        const uint64_t first = word & 0xFF;
        // Equality means that all eight flags are the same character, so a single look-up does for
        // all of them. The lowest byte serves as the sample on any byte order, because in such a
        // word every byte is the same.
        if (word == first * everyByte) {
            // The cast is needed for characters above 127: a negative char would be sign-extended,
            // and its upper bits would spoil the product.
            const uint64_t replaced = static_cast<unsigned char>(present[first]) * everyByte;
            std::memcpy(flags + i, &replaced, sizeof replaced);
        } else {
            for (int k = i; k < i + 8; ++k)
                flags[k] = present[static_cast<unsigned char>(flags[k])];
        }
    }
    // The last flags, up to seven of them, do not fill a word and are looked up one by one.
    for (; i < count; ++i)
        flags[i] = present[static_cast<unsigned char>(flags[i])];
}

// Fits each flag to its value and returns how many values are present. The tables are indexed by
// character code, so flags are cast to unsigned char before each look-up; a negative char would
// read in front of the table.
template<typename T>
int validateFlags(char* flags, const char* values, int count, const char* present, const char* missing)
{
    if (count < shortRun) {
        // One pass: a station's few samples gain nothing from vector steps.
        int n = 0;
        for (int i = 0; i < count; ++i) {
            const bool isMissing = isMarkerAt<T>(values + static_cast<size_t>(i) * sizeof(T));
            n += !isMissing;
            flags[i] = (isMissing ? missing : present)[static_cast<unsigned char>(flags[i])];
        }
        return n;
    }
    // Two passes: the missing values' flags, then the look-ups of all, which leave a flag of the scheme as it is.
    int missingCount = 0;
    // The order of the two passes matters: a missing value's flag has to be replaced from the
    // missing table first, since the look-up of all flags would otherwise turn a foreign flag into
    // the default one. It also needs every entry of the missing table to be a flag of the scheme,
    // which the second pass leaves alone.
    for (int i = 0; i < count; ++i) {
        const bool isMissing = loadUnaligned<T>(values + static_cast<size_t>(i) * sizeof(T)) == marker<T>();
        missingCount += isMissing;
        if (isMissing)
            flags[i] = missing[static_cast<unsigned char>(flags[i])];
    }
    lookUpFlags(flags, count, present);
    return count - missingCount;
}
} // namespace

namespace {
int validateFlagsLoops(char* flags, const QELQualityFlagSet& scheme, const char* values,
                                 QELVariable::ValueType type, int textLength, int count)
{
    // Without values nothing is known to be missing, so the flags stay untouched and the count is
    // 0. This differs from a type without packed values, whose flags are all replaced below.
    if (!flags || !values || count <= 0)
        return 0;
    const char* present = scheme.presentValueFlags();
    const char* missing = scheme.missingValueFlags();
    switch (type) {
    case VT::FLOAT:
        return validateFlags<float>(flags, values, count, present, missing);
    case VT::DOUBLE:
        return validateFlags<double>(flags, values, count, present, missing);
    case VT::BYTE:
        return validateFlags<uint8_t>(flags, values, count, present, missing);
    case VT::SHORT:
        return validateFlags<int16_t>(flags, values, count, present, missing);
    case VT::INTEGER:
        return validateFlags<int32_t>(flags, values, count, present, missing);
    case VT::UNSIGNED_SHORT:
        return validateFlags<uint16_t>(flags, values, count, present, missing);
    case VT::UNSIGNED_INTEGER:
    case VT::INDEXED_TEXT:
        return validateFlags<uint32_t>(flags, values, count, present, missing);
    case VT::SIGNED_BYTE:
        return validateFlags<int8_t>(flags, values, count, present, missing);
    case VT::TEXT:
        // A TEXT without a positive length has no fields to look at; it leaves the switch and is
        // treated as missing throughout.
        if (textLength > 0) {
            // A text is missing when empty, that is when its first byte is zero.
            int n = 0;
            for (int i = 0; i < count; ++i) {
                // The same two passes as in validateFlags: only the missing texts' flags are
                // changed here, and the look-up after the loop handles the others.
                if (values[static_cast<size_t>(i) * static_cast<size_t>(textLength)] == 0)
                    flags[i] = missing[static_cast<unsigned char>(flags[i])];
                else
                    ++n;
            }
            lookUpFlags(flags, count, present);
            return n;
        }
        break;
    default:
        break;
    }
    // Without packed values every value counts as missing.
    for (int i = 0; i < count; ++i)
        flags[i] = missing[static_cast<unsigned char>(flags[i])];
    return 0;
}

#ifdef QUELARA_AVX2_BUILD
QUELARA_AVX2_BUILD int validateFlagsLoopsAvx2(char* flags, const QELQualityFlagSet& scheme, const char* values,
                                 QELVariable::ValueType type, int textLength, int count)
{
    return validateFlagsLoops(flags, scheme, values, type, textLength, count);
}
#endif
} // namespace

// Brings the flags into the scheme in place and returns the number of present values. From 32
// values on the other build may run; below that the plain loops do, where validateFlags takes its
// single pass.
int DataValues::validateQfValues(char* flags, const QELQualityFlagSet& scheme, const char* values,
                                 QELVariable::ValueType type, int textLength, int count)
{
#ifdef QUELARA_AVX2_BUILD
    if (count >= shortRun && vectorBuilds::avx2())
        return validateFlagsLoopsAvx2(flags, scheme, values, type, textLength, count);
#endif
    return validateFlagsLoops(flags, scheme, values, type, textLength, count);
}
