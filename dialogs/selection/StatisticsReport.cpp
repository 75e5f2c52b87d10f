#include "dialogs/selection/StatisticsReport.h"

#include "science/RHistogram.h"
#include "science/RHistogram2D.h"
#include "util/NumericRanges.h"

#include <QLatin1String>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Room for any double in general format with 6 digits and any int.
constexpr int fieldSize = 32;

// Writes the number at out and returns the end; Qt's spelling of zero and NaN.
char* writeGeneral(char* out, double value)
{
    if (value == 0)
        value = 0; // "0", not "-0"
    if (std::isnan(value)) {
        static const char nan[] = "nan";
        return std::copy(nan, nan + 3, out);
    }
    return std::to_chars(out, out + fieldSize, value, std::chars_format::general, 6).ptr;
}

char* writeInt(char* out, int value)
{
    return std::to_chars(out, out + fieldSize, value).ptr;
}

char* writeCount(char* out, double count)
{
    return writeInt(out, truncatedInt(count, 0));
}

void append(QString& text, const char* begin, const char* end)
{
    text.append(QLatin1String(begin, static_cast<int>(end - begin)));
}

} // namespace

void appendGeneral(QString& text, double value)
{
    char buffer[fieldSize];
    append(text, buffer, writeGeneral(buffer, value));
}

void appendVariableBlock(QString& report, const QString& heading, const VariableSummary& summary,
                         const RHistogram* histogram)
{
    const int bins = histogram ? std::min<int>(histogram->binCount, static_cast<int>(histogram->counts.size())) : 0;
    report.reserve(report.size() + heading.size() + 3 * summary.name.size() + 160 + bins * 40);
    // "name:\ta<sep>b<rest>"
    const auto summaryLine = [&report, &summary](double a, const char* separator, double b, const QString& rest) {
        report += summary.name;
        report += QLatin1String(":\t");
        appendGeneral(report, a);
        report += QLatin1String(separator);
        appendGeneral(report, b);
        report += rest;
    };
    report += heading;
    summaryLine(summary.mean, " +- ", summary.standardDeviation,
                QLatin1Char(' ') + QString::number(summary.count) + QLatin1String("\tMean+-Sdev nPts (Visible)\n"));
    summaryLine(summary.minimum, " - ", summary.maximum, QStringLiteral("\tMin Max (All)\n\n"));
    report += summary.name;
    report += QLatin1String(": Bin Counts (Visible)\n#\tleft\tright\tcount\n");

    char line[4 * fieldSize + 4];
    for (int k = 0; k < bins; ++k) {
        const double left = histogram->start + k * histogram->binWidth;
        char* end = writeInt(line, k + 1);
        *end++ = '\t';
        end = writeGeneral(end, left);
        *end++ = '\t';
        end = writeGeneral(end, left + histogram->binWidth);
        *end++ = '\t';
        end = writeCount(end, histogram->counts[static_cast<size_t>(k)]);
        *end++ = '\n';
        append(report, line, end);
    }
    report += QLatin1String("\n\n");
}

void appendTileTable(QString& report, const QString& heading, const RHistogram2D& tiles)
{
    const int nx = tiles.nx;
    const int ny = tiles.ny;
    const bool complete = nx > 0 && ny > 0 && tiles.counts.size() >= static_cast<size_t>(nx) * static_cast<size_t>(ny);
    const int lines = complete ? nx * ny : 0;
    // Tile lines of small grids are some 40 characters long, those of large ones some 60.
    report.reserve(report.size() + heading.size() + 2 + lines * 64);
    report += heading;

    char line[7 * fieldSize + 8];
    for (int iy = 1; iy <= ny && complete; ++iy) {
        const double down = tiles.yStart + (iy - 1) * tiles.yWidth;
        const double up = tiles.yStart + iy * tiles.yWidth;
        // The row's part of each line, written once.
        char rowPart[3 * fieldSize + 4];
        char* rowEnd = rowPart;
        *rowEnd++ = '\t';
        rowEnd = writeInt(rowEnd, iy);
        *rowEnd++ = '\t';
        const char* const rowMiddle = rowEnd;
        char tail[2 * fieldSize + 4];
        char* tailEnd = writeGeneral(tail, down);
        *tailEnd++ = '\t';
        tailEnd = writeGeneral(tailEnd, up);
        *tailEnd++ = '\t';
        const size_t rowLength = static_cast<size_t>(rowMiddle - rowPart);
        const size_t tailLength = static_cast<size_t>(tailEnd - tail);
        const double* counts = tiles.counts.data() + static_cast<size_t>(iy - 1) * static_cast<size_t>(nx);
        for (int ix = 1; ix <= nx; ++ix) {
            char* end = writeInt(line, ix);
            end = std::copy(rowPart, rowPart + rowLength, end);
            end = writeGeneral(end, tiles.xStart + (ix - 1) * tiles.xWidth);
            *end++ = '\t';
            end = writeGeneral(end, tiles.xStart + ix * tiles.xWidth);
            *end++ = '\t';
            end = std::copy(tail, tail + tailLength, end);
            end = writeCount(end, counts[ix - 1]);
            *end++ = '\n';
            append(report, line, end);
        }
    }
    report += QLatin1String("\n\n");
}
