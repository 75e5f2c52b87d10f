#include "gobjects/GobRecordScan.h"

#include "drawing/DrawingGeometry.h"
#include "util/TextDecoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Longer lines are cut: a byte array cannot hold them.
constexpr ssize_t maxLineLength = ssize_t(1) << 30;
// Point arrays grow with the lines read; a count alone reserves no more than this.
constexpr int maxReservedPoints = 4096;

// The number at the start of [p, end) as "%d" and "%lg" read it: blanks and a plus sign skipped,
// what follows left. Doubles must be finite. The end of the number, or none when there is none.
template<typename T> const char* scanNumber(const char* p, const char* end, T& value)
{
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    T v {};
    std::from_chars_result result;
    if constexpr (std::is_floating_point_v<T>)
        result = std::from_chars(p, end, v, std::chars_format::general);
    else
        result = std::from_chars(p, end, v);
    if (result.ec != std::errc())
        return nullptr;
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(v))
            return nullptr;
    value = v;
    return result.ptr;
}

template<typename T> bool leadingNumber(const QByteArray& text, T& value)
{
    return scanNumber(text.constData(), text.constData() + text.size(), value) != nullptr;
}

// A point line: x and y, separated by blanks.
bool pointOf(const QByteArray& line, double& x, double& y)
{
    const char* end = line.constData() + line.size();
    const char* p = scanNumber(line.constData(), end, x);
    return p && p < end && (*p == ' ' || *p == '\t') && scanNumber(p, end, y);
}

} // namespace

GobLines::~GobLines()
{
    std::free(buffer);
}

bool GobLines::next(QByteArray& line)
{
    if (held) {
        held = false;
        line = heldLine;
        return true;
    }
    ssize_t n = ::getline(&buffer, &capacity, file);
    if (n < 0)
        return false;
    n = std::min(n, maxLineLength);
    while (n > 0 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r'))
        --n;
    line = QByteArray(buffer, int(n));
    return true;
}

void GobLines::giveBack(const QByteArray& line)
{
    heldLine = line;
    held = true;
}

void RecordScan::text(const char* key, QString& value)
{
    QByteArray bytes;
    if (valueOf(key, bytes))
        value = decodedUtf8OrLatin1(bytes);
}

void RecordScan::number(const char* key, int& value)
{
    QByteArray bytes;
    if (valueOf(key, bytes) && !leadingNumber(bytes, value))
        mismatch();
}

void RecordScan::number(const char* key, double& value)
{
    QByteArray bytes;
    if (valueOf(key, bytes) && !leadingNumber(bytes, value))
        mismatch();
}

void RecordScan::width(const char* key, LineWidth& value)
{
    int code = value;
    number(key, code);
    if (matching)
        value = version <= 2 ? lineWidthFromQEL3(code) : static_cast<LineWidth>(code);
}

void RecordScan::commonKeys(int& coordinates, int& clip, int& order, int& fixed)
{
    if (version >= 3)
        number("coordinates", coordinates);
    number("clip", clip);
    number("iOrder", order);
    number("isFixed", fixed);
}

bool RecordScan::points(int n, std::vector<double>& x, std::vector<double>& y)
{
    if (!matching)
        return false;
    x.clear();
    y.clear();
    x.reserve(size_t(std::clamp(n, 0, maxReservedPoints)));
    y.reserve(size_t(std::clamp(n, 0, maxReservedPoints)));
    QByteArray line;
    for (int i = 0; i < n; ++i) {
        if (!lines.next(line))
            return false;
        double px = 0, py = 0;
        if (!pointOf(line, px, py)) {
            lines.giveBack(line);
            return false;
        }
        x.push_back(px);
        y.push_back(py);
    }
    return true;
}

bool RecordScan::valueOf(const char* key, QByteArray& value)
{
    if (!matching)
        return false;
    QByteArray line;
    if (!lines.next(line)) {
        matching = false;
        return false;
    }
    const int length = int(std::strlen(key));
    if (line.size() <= length || line.at(length) != '=' || !line.startsWith(key)) {
        lines.giveBack(line);
        matching = false;
        return false;
    }
    value = line.mid(length + 1);
    pending = line;
    return true;
}

void RecordScan::mismatch()
{
    lines.giveBack(pending);
    matching = false;
}

bool GobPathRecord::read(RecordScan& scan, int minPoints)
{
    keys.read(scan);
    scan.number("doSmooth", smooth);
    scan.number("LineColor", lineColor);
    scan.number("LineType", lineStyle);
    scan.width("LineWidth", lineWidth);
    scan.number("FillColor", fillColor);
    if (scan.fileVersion() >= 4) {
        scan.number("SymbolTypeAtStart", startType);
        scan.number("SymbolSizeAtStart", startSize);
        scan.number("SymbolTypeAtEnd", endType);
        scan.number("SymbolSizeAtEnd", endSize);
    }
    scan.number("nPts", count);
    scan.number("nStrokePts", strokeCount);
    if (count < minPoints || !scan.points(count, x, y)) {
        x.clear();
        y.clear();
        return false;
    }
    return true;
}

bool readFirstGobPolygon(FILE* file, int version, std::vector<double>& x, std::vector<double>& y)
{
    x.clear();
    y.clear();
    GobLines lines(file);
    QByteArray line;
    while (lines.next(line)) {
        if (!line.contains(":POLYGON"))
            continue;
        RecordScan scan(lines, version);
        GobPathRecord record;
        if (record.read(scan, 1)) {
            x.swap(record.x);
            y.swap(record.y);
        }
        return true;
    }
    return false;
}
