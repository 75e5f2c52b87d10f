#pragma once

#include <QString>

class RHistogram;
class RHistogram2D;

// The tab-separated statistics reports of the window and map statistics dialogs: real numbers in
// general format with 6 significant digits, counts as decimal integers (a count held as a real cut
// towards zero), "\n" line ends, a blank line after each block.

// What the summary lines of a variable block show.
struct VariableSummary
{
    QString name;
    double mean;
    double standardDeviation;
    int count;
    double minimum;
    double maximum;
};

// The heading line, "name:\tmean +- sdev count\tMean+-Sdev nPts (Visible)\nname:\tmin - max\tMin Max
// (All)\n\n", the bin heading "name: Bin Counts (Visible)\n#\tleft\tright\tcount\n", one line per bin
// of the histogram (bins numbered from 1; none without a histogram) and "\n\n".
void appendVariableBlock(QString& report, const QString& heading, const VariableSummary& summary,
                         const RHistogram* histogram);
// The heading (title and column line, each ending in "\n"), one line "ix\tiy\tx from\tx to\ty from\t
// y to\tcount\n" per tile, iy outer and ix inner, both from 1, and "\n\n".
void appendTileTable(QString& report, const QString& heading, const RHistogram2D& tiles);
// The number as QString::number(value, 'g', 6) writes it, whatever the locale.
void appendGeneral(QString& text, double value);
