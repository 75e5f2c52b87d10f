#pragma once

#include "science/RHistogram.h"
#include "science/RHistogram2D.h"

#include <QString>

// The statistics reports as the templates spell them, written with QString's own formatting from
// the histograms' fields, for the dialogs' tests to compare with byte by byte.
namespace statisticstext {

inline QString general(double v)
{
    return QString::number(v, 'g', 6);
}

// A variable block: heading, the two summary lines, the bin heading and one line per bin.
inline QString block(const QString& heading, const QString& name, double mean, double sdev, int count, double lo,
                     double hi, const RHistogram& h)
{
    QString text = heading;
    text += QStringLiteral("%1:\t%2 +- %3 %4\tMean+-Sdev nPts (Visible)\n%5:\t%6 - %7\tMin Max (All)")
                .arg(name, general(mean), general(sdev))
                .arg(count)
                .arg(name, general(lo), general(hi));
    text += "\n\n";
    text += QStringLiteral("%1: Bin Counts (Visible)\n#\tleft\tright\tcount\n").arg(name);
    for (int k = 0; k < h.binCount; ++k) {
        const double left = h.start + k * h.binWidth;
        text += QStringLiteral("%1\t%2\t%3\t%4\n")
                    .arg(k + 1)
                    .arg(general(left), general(left + h.binWidth))
                    .arg(int(h.counts[size_t(k)]));
    }
    return text + "\n\n";
}

// The tile table: the heading, then the tiles with iy outer and ix inner.
inline QString tiles(const QString& heading, const RHistogram2D& h)
{
    QString text = heading;
    for (int iy = 1; iy <= h.ny; ++iy) {
        for (int ix = 1; ix <= h.nx; ++ix)
            text += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\n")
                        .arg(ix)
                        .arg(iy)
                        .arg(general(h.xStart + (ix - 1) * h.xWidth), general(h.xStart + ix * h.xWidth),
                             general(h.yStart + (iy - 1) * h.yWidth), general(h.yStart + iy * h.yWidth))
                        .arg(int(h.counts[size_t(ix - 1 + (iy - 1) * h.nx)]));
    }
    return text + "\n\n";
}

} // namespace statisticstext
