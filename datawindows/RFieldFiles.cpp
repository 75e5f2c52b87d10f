// Gridding files of a field: points, estimated field, grid and layout, and the diagnostic dump.

#include "datawindows/RField.h"
#include "datawindows/RFieldText.h"

#include "util/QEL.h"
#include "drawing/RProjector.h"
#include "util/ByteCursor.h"
#include "util/FileFaults.h"
#include "util/NumericRanges.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace fieldtext;

namespace {

// The closing line of a grid file names the node ranges as the plot programs expect them.
constexpr const char* gridTrailer = "1 %1  1 %2 1.00 10000 1\n";
// A layout keyword is right-aligned in this many columns, so that values start in column 11.
constexpr int keywordWidth = 8;
// The ten lines are the three labels, the five X values and the first two Y values; readLayout
// leaves the rest of the layout unread.
constexpr int layoutLines = 10;
// Bytes of a layout line beyond this many are ignored by readLayout, so a longer label comes back
// cut.
constexpr int layoutLineLength = 199;
// Rebuilt equidistant axes get scale lengths of this share of their range.
constexpr double rebuiltScaleShare = 0.075;
// A binary header record is six float32 values.
constexpr int headerRecordBytes = 6 * 4;

// Padding never cuts: 12.5 becomes "    12.50", and a number wider than nine columns is written
// whole. Ranges are rounded to hundredths here, so readLayout gets them back no finer than that.
QByteArray layoutNumber(double v)
{
    return fixed(v, 2).rightJustified(9, ' ');
}

// A label on one layout line: line ends would start lines of their own.
QByteArray layoutLabel(const QString& label)
{
    QByteArray bytes = label.toLocal8Bit();
    // One blank replaces each line end, which matters because readLayout finds its values by line
    // number alone: an extra line in the title would shift every range below it.
    bytes.replace('\n', ' ');
    bytes.replace('\r', ' ');
    return bytes;
}

// Values each preceded by a blank, a line feed after every perLine of them and one after the list.
template<typename Format> void addList(ReplacingFile& out, int n, int perLine, Format format)
{
    // When n is a multiple of perLine the list ends in an empty line: 12 values at 6 per line give
    // feeds after 6 and 12 and one more. NumberScanner skips such blanks; an empty list is just
    // the final feed.
    for (int i = 0; i < n; ++i) {
        out.add(' ');
        out.add(format(i));
        if ((i + 1) % perLine == 0)
            out.add('\n');
    }
    out.add('\n');
}

// The bytes of a regular file, mapped rather than copied; none when it cannot be read.
class MappedFile
{
public:
    explicit MappedFile(const QString& path) : file(path)
    {
        // Only regular files are opened, so a directory or a pipe counts as unreadable.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return;
        const qint64 size = file.size();
        // An empty file cannot be mapped. It still counts as open, with both pointers null and a
        // size of 0, and the callers turn it down for having no content.
        if (size > 0) {
            const uchar* p = file.map(0, size);
            if (!p)
                return;
            first = reinterpret_cast<const char*>(p);
            last = first + size;
        }
        opened = true;
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool isOpen() const { return opened; }
    const char* begin() const { return first; }
    const char* end() const { return last; }
    int64_t size() const { return last - first; }

private:
    // Owns the mapping: first and last point into it and are valid only while this object lives,
    // so the scanners and cursors over them must not outlive it.
    QFile file;
    bool opened = false;
    const char* first = nullptr;
    const char* last = nullptr;
};

bool isBlank(char c)
{
    // The range from tab to carriage return also holds line feed, vertical tab and form feed, so
    // files with either kind of line end read alike. Unlike isspace, the test does not depend on
    // the locale and takes negative char values.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Numbers of a text read the way scanf reads "%f" and "%d": blanks and line ends before a number
// are skipped, and reading stops at the first text that is no finite number.
class NumberScanner
{
public:
    NumberScanner(const char* begin, const char* end) : p(begin), last(end) { }

    // The position moves only on success; after a failure it is still before the blanks that
    // preceded the rejected text, and v is unchanged.
    bool next(double& v)
    {
        const char* q = start();
        bool negative = false;
        // The sign is taken here because from_chars accepts no leading plus, which scanf does.
        if (q < last && (*q == '+' || *q == '-'))
            negative = *q++ == '-';
        double value = 0;
        const auto r = std::from_chars(q, last, value, std::chars_format::general);
        // from_chars also reads "inf" and "nan", which the finite test rejects, and reports
        // numbers beyond the range of double as an error. Text after a number is left for the next
        // call: "1.5abc" yields 1.5 and then fails at "abc".
        if (r.ec != std::errc() || !std::isfinite(value))
            return false;
        p = r.ptr;
        v = negative ? -value : value;
        return true;
    }
    // Reads whole digits only: "12.7" yields 12 and leaves ".7" as the next number. Magnitudes
    // above the largest int are refused, so callers can negate or narrow the result without
    // overflow.
    bool next(long long& v)
    {
        const char* q = start();
        bool negative = false;
        if (q < last && (*q == '+' || *q == '-'))
            negative = *q++ == '-';
        unsigned long long value = 0;
        const auto r = std::from_chars(q, last, value);
        if (r.ec != std::errc() || value > static_cast<unsigned long long>(std::numeric_limits<int>::max()))
            return false;
        p = r.ptr;
        v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        return true;
    }
    // Skips n numbers; false when fewer follow.
    bool skip(long long n)
    {
        // Numbers skipped before a failure stay consumed, so a false return leaves the position
        // after the last one that could be read.
        double v;
        for (long long i = 0; i < n; ++i) {
            if (!next(v))
                return false;
        }
        return true;
    }
    const char* position() const { return p; }
    int64_t remaining() const { return last - p; }

private:
    const char* start() const
    {
        const char* q = p;
        while (q < last && isBlank(*q))
            ++q;
        return q;
    }

    const char* p;
    const char* last;
};

// The lines of a text, without their line feeds.
class LineCursor
{
public:
    // A last line without a feed is still delivered, and a feed at the very end starts no further
    // line: "a\nb" gives two lines, "a\n" one. A carriage return stays in the line, where the
    // callers treat it as a blank.
    LineCursor(const char* begin, const char* end) : p(begin), last(end) { }
    bool next(const char*& lineBegin, const char*& lineEnd)
    {
        if (p >= last)
            return false;
        lineBegin = p;
        const void* feed = std::memchr(p, '\n', static_cast<size_t>(last - p));
        lineEnd = feed ? static_cast<const char*>(feed) : last;
        p = feed ? lineEnd + 1 : last;
        return true;
    }

private:
    const char* p;
    const char* last;
};

// An empty line counts as blank too, since all_of holds for an empty range.
bool isBlankLine(const char* begin, const char* end)
{
    return std::all_of(begin, end, isBlank);
}

// Node counts read from a file: positive, their magnitudes taken when allowNegative.
bool nodeCount(long long v, bool allowNegative, int& n)
{
    // The magnitude is taken in 64 bits, so an int32 of -2147483648 becomes 2147483648 and is
    // refused below instead of overflowing. n keeps its old value on failure.
    if (allowNegative)
        v = v < 0 ? -v : v;
    if (v < 1 || v > std::numeric_limits<int>::max())
        return false;
    n = static_cast<int>(v);
    return true;
}

void equidistantAxis(double lo, double hi, int n, double* nodes, float* nodesT, double* scales)
{
    // For a range of 0 to 10 and 5 nodes, the nodes are 0, 2.5, 5, 7.5 and 10, and every scale
    // length is 0.75. A descending range works as well, as the scale uses the absolute width.
    const double scale = std::fabs(hi - lo) * rebuiltScaleShare;
    for (int i = 0; i < n; ++i) {
        nodes[i] = n > 1 ? lo + i * (hi - lo) / (n - 1) : lo;
        nodesT[i] = static_cast<float>(nodes[i]);
        scales[i] = scale;
    }
    // Rounding in the interpolation could leave the last node just short of or past the end of the
    // range, so it is set exactly.
    if (n > 1)
        nodes[n - 1] = hi;
}

// Smallest and largest scale length, the missing ones left out; 0 and 1 when every one is missing.
void scaleRange(const double* scales, int n, double& lo, double& hi)
{
    // The limits start crossed, at plus and minus infinity, and the first scale length found
    // uncrosses them. If lo is still above hi after the loop, there was none, which includes n =
    // 0.
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    for (int i = 0; i < n; ++i) {
        if (scales[i] != QEL::missDOUBLE) {
            lo = std::min(lo, scales[i]);
            hi = std::max(hi, scales[i]);
        }
    }
    if (lo > hi) {
        lo = 0;
        hi = 1;
    }
}

// Node positions to write: each X node unprojected with the first Y node, each Y node with the first X node.
void unprojectedNodes(const RField& f, RProjector* projector, std::vector<double>& xs, std::vector<double>& ys)
{
    // Works on copies, so the field keeps its own nodes; without a projector they go out
    // unchanged.
    xs.assign(f.xNodes, f.xNodes + f.nx);
    ys.assign(f.yNodes, f.yNodes + f.ny);
    if (!projector || f.nx < 1 || f.ny < 1)
        return;
    for (int i = 0; i < f.nx; ++i) {
        // Both coordinates are set afresh for each node because unproject changes the pair in
        // place. Only the one belonging to this axis is kept.
        double x = f.xNodes[i], y = f.yNodes[0];
        projector->unproject(x, y);
        xs[i] = x;
    }
    for (int j = 0; j < f.ny; ++j) {
        double x = f.xNodes[0], y = f.yNodes[j];
        projector->unproject(x, y);
        ys[j] = y;
    }
}

} // namespace

QByteArray fieldtext::fixed(double v, int decimals)
{
    // The largest double has 309 digits before the point; with a sign, the point and at most 40
    // decimals that makes 351 characters, which fit. to_chars writes a point whatever the locale,
    // as NumberScanner needs it.
    char text[512];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, std::clamp(decimals, 0, 40));
    return r.ec == std::errc() ? QByteArray(text, static_cast<int>(r.ptr - text)) : QByteArray("nan");
}

QByteArray fieldtext::general(double v)
{
    // Six significant digits, as with "%g": 1234567 becomes 1.23457e+06. Positions and values
    // written this way lose any finer digits when read back.
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return r.ec == std::errc() ? QByteArray(text, static_cast<int>(r.ptr - text)) : QByteArray("nan");
}

int RField::writeData(const QString& base, int all)
{
    return writeUnprojectedData(base, nullptr, all);
}

int RField::writeUnprojectedData(const QString& base, RProjector* projector, int all)
{
    ReplacingFile out(base + QStringLiteral(".oai"));
    // Three decimals more than the field's own setting for each quantity: a setting of 2 writes 5.
    const int xd = xDecimals + 3, yd = yDecimals + 3, zd = zDecimals + 3;
    for (int i = 0, n = xData && valid ? usedPoints() : 0; i < n; ++i) {
        // The file has no column for the valid flag. Flagged points written because all is
        // non-zero therefore come back from readData as valid, as long as they have a value.
        if (!all && valid[i] != 1)
            continue;
        double x = xData[i], y = yData[i];
        if (projector)
            projector->unproject(x, y);
        // Four numbers per record are what readData counts on, so points without errors get a 1 to
        // fill the last column.
        out.add(fixed(x, xd) + ' ' + fixed(y, yd) + ' ' + fixed(zData[i], zd) + ' ' + fixed(zErr ? zErr[i] : 1.0, zd)
                + '\n');
    }
    return out.finish(&lastWriteFailure);
}

int RField::writeField(const QString& base, int withNormDist, int binary)
{
    return writeFieldFile(base, nullptr, false, withNormDist, binary);
}

int RField::writeUnprojectedField(const QString& base, RProjector* projector, int withNormDist, int binary)
{
    return writeFieldFile(base, projector, true, withNormDist, binary);
}

// The flag is separate from the projector because it also picks the number format: fixed decimals
// when set, six significant digits otherwise. Text from writeUnprojectedField is therefore fixed
// even with a null projector.
int RField::writeFieldFile(const QString& base, RProjector* projector, bool unprojected, int withNormDist, int binary)
{
    ReplacingFile out(base + (binary ? QStringLiteral(".oaob") : QStringLiteral(".oao")));
    // Distances must exist even when they are not asked for. Without a complete grid the file is
    // still written, with counts of 0 and 0, which readField refuses.
    const bool hasGrid = nx > 0 && ny > 0 && xNodes && yNodes && estimate && normDist;
    const int gx = hasGrid ? nx : 0, gy = hasGrid ? ny : 0;
    const long long nodes = static_cast<long long>(gx) * gy;
    std::vector<double> xs, ys;
    if (hasGrid)
        unprojectedNodes(*this, unprojected ? projector : nullptr, xs, ys);
    if (binary) {
        // The leading 0 is the number of header records, then come the two counts, the X nodes,
        // the Y nodes and the values row by row with X running fastest. Nothing tells whether
        // distances follow: readField refuses a file that lacks them when asked for them, and
        // leaves them unread otherwise.
        out.addBinary<int32_t>(0);
        out.addBinary<int32_t>(gx);
        out.addBinary<int32_t>(gy);
        for (double x : xs)
            out.addBinary(static_cast<float>(x));
        for (double y : ys)
            out.addBinary(static_cast<float>(y));
        for (long long k = 0; k < nodes; ++k)
            out.addBinary(static_cast<float>(estimate[k]));
        for (long long k = 0; withNormDist && k < nodes; ++k)
            out.addBinary(normDist[k]);
        return out.finish(&lastWriteFailure);
    }
    // Same order as the binary form, again with no header records. readField goes by the sequence
    // of numbers alone, so the line lengths below are free.
    out.add("0\n");
    out.add(QByteArray::number(gx) + ' ' + QByteArray::number(gy) + '\n');
    const int xd = xDecimals + 3, yd = yDecimals + 3, zd = zDecimals + 3;
    addList(out, gx, 6, [&](int i) { return unprojected ? fixed(xs[i], xd) : general(xs[i]); });
    addList(out, gy, 6, [&](int j) { return unprojected ? fixed(ys[j], yd) : general(ys[j]); });
    addList(out, static_cast<int>(nodes), 5,
            [&](int k) { return unprojected ? fixed(estimate[k], zd) : general(estimate[k]); });
    if (withNormDist)
        addList(out, static_cast<int>(nodes), 5,
                [&](int k) { return unprojected ? fixed(normDist[k], 6) : general(normDist[k]); });
    return out.finish(&lastWriteFailure);
}

int RField::writeGrid(const QString& base)
{
    return writeGridFile(base, nullptr, false);
}

int RField::writeUnprojectedGrid(const QString& base, RProjector* projector)
{
    return writeGridFile(base, projector, true);
}

int RField::writeGridFile(const QString& base, RProjector* projector, bool unprojected)
{
    ReplacingFile out(base + QStringLiteral(".oag"));
    const bool hasGrid = nx > 0 && ny > 0 && xNodes && yNodes && xScale && yScale;
    const int gx = hasGrid ? nx : 0, gy = hasGrid ? ny : 0;
    std::vector<double> xs, ys;
    if (hasGrid)
        unprojectedNodes(*this, unprojected ? projector : nullptr, xs, ys);
    // The blank second line has to stay: readGrid drops that line without looking at it, and a
    // node there would be lost.
    out.add(QByteArray::number(gx) + ' ' + QByteArray::number(gy) + "\n\n");
    const auto addAxis = [&](const std::vector<double>& nodes, const double* scales, int decimals) {
        // Unprojected nodes no longer match the scale lengths, so -1 is written for each. readGrid
        // takes a negative scale length as the sign to rebuild both axes from the field's ranges.
        for (size_t i = 0; i < nodes.size(); ++i)
            out.add(fixed(nodes[i], decimals) + ' ' + (unprojected ? QByteArray("-1") : fixed(scales[i], 6)) + '\n');
        out.add('\n');
    };
    addAxis(xs, xScale, xDecimals + 3);
    addAxis(ys, yScale, yDecimals + 3);
    // With 50 by 40 nodes the line reads "1 50  1 40 1.00 10000 1". readGrid stops after the last
    // Y node and never reaches it.
    out.add(QByteArray(gridTrailer).replace("%1", QByteArray::number(gx)).replace("%2", QByteArray::number(gy)));
    return out.finish(&lastWriteFailure);
}

int RField::writeLayout(const QString& base, double x0, double x1, double xLength, double xOffset, double y0, double y1,
                        double yLength, double yOffset)
{
    // Without an estimation the scale length ranges have no meaningful values to plot, so the
    // fields themselves, not just the output, are set to 0.5 and 1.
    if (!estimated) {
        xScaleMin = yScaleMin = 0.5;
        xScaleMax = yScaleMax = 1;
    }
    // The 27 keywords pair with the values by position: three labels, four ranges of five numbers
    // and four lengths and offsets. A change in either list needs the same change in the other,
    // and the first ten must stay in place because readLayout ignores the keywords.
    static const char* const keywords[]
        = {"title", "xtitle", "ytitle",  "xmin",  "xmax",   "xstart", "xtic",    "xltic", "ymin",
           "ymax",  "ystart", "ytic",    "yltic", "sxmin",  "sxmax",  "sxstart", "sxtic", "sxltic",
           "symin", "symax",  "systart", "sytic", "syltic", "xslen",  "xof",     "yslen", "yof"};
    QList<QByteArray> values {layoutLabel(zLabel), layoutLabel(xLabel), layoutLabel(yLabel)};
    // Each range is followed by the first major tick and the minor and major spacings of its axis.
    const auto addRange = [&values](double lo, double hi) {
        double first, last, firstMajor, minor, major;
        // The rounded ends first and last are not used; the layout keeps the exact range and takes
        // only the ticks from the scaling.
        autoScale(lo, hi, first, last, firstMajor, minor, major);
        for (double v : {lo, hi, firstMajor, minor, major})
            values.append(layoutNumber(v));
    };
    addRange(x0, x1);
    addRange(y0, y1);
    addRange(xScaleMin, xScaleMax);
    addRange(yScaleMin, yScaleMax);
    for (double v : {xLength, xOffset, yLength, yOffset})
        values.append(layoutNumber(v));

    ReplacingFile out(base + QStringLiteral(".oal"));
    // A keyword takes eight columns and " =" two more, so xmin at 12.5 becomes "    xmin =
    // 12.50" with its value field starting in column 11.
    for (int i = 0; i < values.size(); ++i)
        out.add(QByteArray(keywords[i]).rightJustified(keywordWidth, ' ') + " =" + values.at(i) + '\n');
    return out.finish(&lastWriteFailure);
}

void RField::exportToSpreadsheet(const QString& path) const
{
    {
        ReplacingFile out(path);
        out.add("Cruise\tStation\tX\tXt\tY\tYt\tZ\tsdvZ/nErr\tnDist\tfZ\n");
        // Scaled coordinates exist only with a grid.
        const bool scaled = nx > 0 && ny > 0 && xNodes && yNodes;
        // Every point is listed, flagged ones included, with its flag in the last column. Stations
        // count from 1, whereas grid nodes below count from 0.
        for (int i = 0, n = xData && xt && valid ? usedPoints() : 0; i < n; ++i) {
            QByteArray line = "Data\t" + QByteArray::number(i + 1);
            const double sx = scaled ? double(xt[i]) : 0.0;
            const double sy = scaled ? double(yt[i]) : 0.0;
            for (double v : {xData[i], sx, yData[i], sy, zData[i], zErr ? double(zErr[i]) : QEL::missDOUBLE})
                line += '\t' + general(v);
            // The two tabs leave the nDist column empty, which only grid rows fill; those in turn
            // end in a tab for the empty fZ column.
            out.add(line + "\t\t" + QByteArray::number(valid[i]) + '\n');
        }
        const bool hasGrid = nx > 0 && ny > 0 && xNodes && xNodesT && yNodes && yNodesT && estimate && sdv && normDist;
        for (int iy = 0; hasGrid && iy < ny; ++iy) {
            for (int ix = 0; ix < nx; ++ix) {
                const long long k = ix + static_cast<long long>(nx) * iy;
                QByteArray line = "Grid\t" + QByteArray::number(ix) + '/' + QByteArray::number(iy);
                for (double v : {xNodes[ix], double(xNodesT[ix]), yNodes[iy], double(yNodesT[iy]), estimate[k],
                                 double(sdv[k]), double(normDist[k])})
                    line += '\t' + general(v);
                out.add(line + "\t\n");
            }
        }
        out.finish();
    }
    // The tile index goes to a second file next to the first, and only if it has been built.
    if (!tileCount || !tileFirst || tileNx < 1 || tileNy < 1)
        return;
    ReplacingFile tiles(path + QStringLiteral("_tile_"));
    tiles.add("ix\tiy\tnPts\toffset\n");
    for (int iy = 0; iy < tileNy; ++iy) {
        for (int ix = 0; ix < tileNx; ++ix) {
            // Tiles are stored row by row with X running fastest, the same numbering the
            // estimation uses; the offset column is where the tile's points start in the point
            // list.
            const int t = ix + tileNx * iy;
            tiles.add(QByteArray::number(ix) + '\t' + QByteArray::number(iy) + '\t' + QByteArray::number(tileCount[t])
                      + '\t' + QByteArray::number(tileFirst[t]) + '\n');
        }
    }
    tiles.finish();
}

int RField::readData(const QString& base)
{
    const MappedFile file(base + QStringLiteral(".oai"));
    if (!file.isOpen() || file.size() == 0)
        return 0;
    // Records are counted first, so that no more points are allocated than the file holds.
    const auto readRecords = [&file](auto store) {
        // Each pass starts its own scanner at the beginning. Reading ends quietly at the first
        // text that is no number, and an incomplete last record is dropped: 10 numbers make 2
        // records.
        NumberScanner in(file.begin(), file.end());
        int records = 0;
        double v[4];
        while (records < std::numeric_limits<int>::max() && in.next(v[0]) && in.next(v[1]) && in.next(v[2])
               && in.next(v[3]))
            store(records++, v);
        return records;
    };
    const int records = readRecords([](int, const double*) {});
    // A file without a single full record returns before setup, so the field keeps what it had.
    if (records == 0 || !setup(records, QString(), QString(), QString(), false, false, false, false))
        return 0;
    // The second pass meets the same records as the first, so i stays below the count given to
    // setup. The fourth number is read only to keep the records aligned. The scaled coordinates
    // start as plain copies.
    readRecords([this](int i, const double* v) {
        xData[i] = v[0];
        yData[i] = v[1];
        zData[i] = v[2];
        xt[i] = static_cast<float>(v[0]);
        yt[i] = static_cast<float>(v[1]);
        valid[i] = v[2] != QEL::missDOUBLE ? 1 : 0;
    });
    pointCount = records;
    return records;
}

// Returns 0 on success and 1 on failure, unlike readData, where 0 means that nothing was read.
int RField::readField(const QString& base, int withNormDist, int binary)
{
    const MappedFile file(base + (binary ? QStringLiteral(".oaob") : QStringLiteral(".oao")));
    if (!file.isOpen())
        return 1;
    // Cleared only once the file is open: a missing file leaves the field as it was, a malformed
    // one leaves it empty.
    clear();
    const long long lists = withNormDist ? 2 : 1;
    int gx = 0, gy = 0;
    if (binary) {
        ByteCursor in(file.begin(), file.size());
        const int32_t headers = in.take<int32_t>(-1);
        // The header size is computed in 64 bits, as a large count times 24 bytes would overflow
        // an int. Negative node counts are accepted as their magnitudes.
        if (headers < 0 || !in.skip(static_cast<int64_t>(headers) * headerRecordBytes)
            || !nodeCount(in.take<int32_t>(0), true, gx) || !nodeCount(in.take<int32_t>(0), true, gy))
            return 1;
        // Every value is there before anything is allocated.
        const long long values = gx + static_cast<long long>(gy) + lists * gx * static_cast<long long>(gy);
        // For 50 by 40 nodes with distances this asks for 50 + 40 + 2 * 2000 = 4090 values, or
        // 16360 bytes. The sum stays below 2^63 even for the largest counts; the remaining bytes
        // are divided because multiplying the sum by 4 could overflow.
        if (values > in.remaining() / 4 || !allocateGrid(gx, gy))
            return 1;
        const long long nodes = static_cast<long long>(nx) * ny;
        const auto readFloats = [&in](long long n, auto store) {
            for (long long k = 0; k < n; ++k)
                store(k, in.take<float>());
        };
        // The file holds no scale lengths, so the scaled nodes are set to the plain positions.
        readFloats(nx, [this](long long k, float v) {
            xNodes[k] = v;
            xNodesT[k] = v;
        });
        readFloats(ny, [this](long long k, float v) {
            yNodes[k] = v;
            yNodesT[k] = v;
        });
        readFloats(nodes, [this](long long k, float v) { estimate[k] = v; });
        if (withNormDist)
            readFloats(nodes, [this](long long k, float v) { normDist[k] = v; });
        return 0;
    }
    NumberScanner in(file.begin(), file.end());
    long long headers = -1, lx = 0, ly = 0;
    // A header record is six numbers of at least a separator and a digit each, hence 12 bytes.
    // Checking this first rejects an absurd count before the skip loop and keeps 6 * headers
    // small.
    if (!in.next(headers) || headers < 0 || headers > in.remaining() / 12 || !in.skip(6 * headers) || !in.next(lx)
        || !in.next(ly) || !nodeCount(lx, true, gx) || !nodeCount(ly, true, gy))
        return 1;
    // Each value takes at least a blank and a digit.
    const long long values = gx + static_cast<long long>(gy) + lists * gx * static_cast<long long>(gy);
    if (values > (in.remaining() + 1) / 2 || !allocateGrid(gx, gy))
        return 1;
    const long long nodes = static_cast<long long>(nx) * ny;
    const auto readList = [&in](long long n, auto store) {
        double v;
        for (long long k = 0; k < n; ++k) {
            if (!in.next(v))
                return false;
            store(k, v);
        }
        return true;
    };
    // The chain reads the lists in file order and stops at the first that falls short, so its
    // terms must not be reordered.
    const bool ok = readList(nx,
                             [this](long long k, double v) {
                                 xNodes[k] = v;
                                 xNodesT[k] = static_cast<float>(v);
                             })
        && readList(ny,
                    [this](long long k, double v) {
                        yNodes[k] = v;
                        yNodesT[k] = static_cast<float>(v);
                    })
        && readList(nodes, [this](long long k, double v) { estimate[k] = v; })
        && (!withNormDist || readList(nodes, [this](long long k, double v) { normDist[k] = static_cast<float>(v); }));
    // Unlike the binary form, a text can only be found too short or unreadable while it is being
    // stored, so the half-filled grid is removed.
    if (!ok) {
        clearGrid();
        return 1;
    }
    return 0;
}

int RField::readGrid(const QString& base)
{
    const MappedFile file(base + QStringLiteral(".oag"));
    if (!file.isOpen())
        return 1;
    LineCursor lines(file.begin(), file.end());
    const char *b, *e;
    long long lx = 0, ly = 0;
    int gx = 0, gy = 0;
    if (!lines.next(b, e))
        return 1;
    // The scanner sees this line only, so both counts must stand on it; a count on the following
    // line is not picked up.
    NumberScanner counts(b, e);
    if (!counts.next(lx) || !counts.next(ly) || !nodeCount(lx, false, gx) || !nodeCount(ly, false, gy))
        return 1;
    // The second line separates the counts from the nodes.
    if (!lines.next(b, e))
        return 1;
    // Nodes are gathered first: a file announcing more nodes than it holds allocates nothing.
    std::vector<double> nodes, scales;
    // Both axes go into the same two vectors, the X nodes first. Blank lines are skipped wherever
    // they occur, and anything after the second number of a line is ignored. A file that ends
    // early leaves n above 0 and fails.
    const auto readAxis = [&](int n) {
        while (n > 0 && lines.next(b, e)) {
            if (isBlankLine(b, e))
                continue;
            NumberScanner in(b, e);
            double node, scale;
            if (!in.next(node) || !in.next(scale))
                return false;
            nodes.push_back(node);
            scales.push_back(scale);
            --n;
        }
        return n == 0;
    };
    // The X axis must be read before the Y axis, and allocation comes last, so a malformed file is
    // turned down before the field is touched.
    if (!readAxis(gx) || !readAxis(gy) || !allocateGrid(gx, gy))
        return 1;
    std::copy(nodes.begin(), nodes.begin() + nx, xNodes);
    std::copy(scales.begin(), scales.begin() + nx, xScale);
    std::copy(nodes.begin() + nx, nodes.end(), yNodes);
    std::copy(scales.begin() + nx, scales.end(), yScale);
    std::transform(xNodes, xNodes + nx, xNodesT, [](double v) { return static_cast<float>(v); });
    std::transform(yNodes, yNodes + ny, yNodesT, [](double v) { return static_cast<float>(v); });
    scaleRange(xScale, nx, xScaleMin, xScaleMax);
    scaleRange(yScale, ny, yScaleMin, yScaleMax);
    // One negative scale length on either axis is enough to drop all positions from the file and
    // keep only the counts. The new axes span the field's current ranges, so these must be set
    // beforehand: 0 to 20 with 5 nodes gives a spacing of 5 and scale lengths of 1.5.
    if (xScaleMin < 0 || yScaleMin < 0) {
        equidistantAxis(xMin, xMax, nx, xNodes, xNodesT, xScale);
        equidistantAxis(yMin, yMax, ny, yNodes, yNodesT, yScale);
        xScaleMin = xScaleMax = xScale[0];
        yScaleMin = yScaleMax = yScale[0];
    }
    return 0;
}

int RField::readLayout(const QString& base)
{
    const MappedFile file(base + QStringLiteral(".oal"));
    if (!file.isOpen())
        return 1;
    // Lines 1 to 3 hold the labels, lines 4 and 5 the X range, 9 and 10 the Y range.
    QString* const labels[] = {&zLabel, &xLabel, &yLabel};
    // Indexed by line - 4; the null entries are the first major tick and the two tick spacings,
    // which are passed over without being parsed.
    double* const numbers[] = {&xMin, &xMax, nullptr, nullptr, nullptr, &yMin, &yMax};
    LineCursor lines(file.begin(), file.end());
    const char *b, *e;
    for (int line = 1; line <= layoutLines; ++line) {
        if (!lines.next(b, e))
            return 1;
        const int length = static_cast<int>(std::min<int64_t>(e - b, layoutLineLength));
        // Values start in column 11, after the keyword and " =".
        constexpr int valueColumn = keywordWidth + 2;
        // Trimming removes the padding and a carriage return. A line with nothing after column 10
        // gives an empty value: fine for a label, a failure for a range limit.
        const QByteArray value
            = length > valueColumn ? QByteArray(b + valueColumn, length - valueColumn).trimmed() : QByteArray();
        if (line <= 3) {
            *labels[line - 1] = QString::fromLocal8Bit(value);
            continue;
        }
        double* const number = numbers[line - 4];
        if (number) {
            // Members are filled as the lines are read, so a failure here leaves the labels and
            // any earlier limits already replaced.
            NumberScanner in(value.constData(), value.constData() + value.size());
            if (!in.next(*number))
                return 1;
        }
    }
    return 0;
}

int RField::loadReferenceField(const QString& base)
{
    // The points come first because readData sets the field up anew; the layout and grid are then
    // added to it.
    const int points = readData(base);
    if (points == 0)
        return 0;
    // The result is not checked: a missing or faulty layout does not stop the loading. It has to
    // precede readGrid, which may rebuild the axes from the ranges read here.
    readLayout(base);
    // Returns 0 although the points are already loaded, so a caller must not take 0 to mean an
    // unchanged field.
    if (readGrid(base) != 0)
        return 0;
    // The scaled coordinates depend on the grid just read, and the tiles are searched in scaled
    // coordinates, so the transformation stands between the two.
    transform();
    initTiles(40, 40);
    sortDataPoints();
    return points;
}
