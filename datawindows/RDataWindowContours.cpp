// Automatic contour levels, gridding along isopycnals and the field outlier scan of a data window.

#include "datawindows/RDataWindow.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "drawing/AxisMarks.h"
#include "science/RHistogram.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double halfPi = 1.5707963267948966;
// Peak levels span the peak's mean plus and minus this many spreads.
constexpr double peakSpreads = 1.75;
// A peak counts when its bins hold on average this many times the background's.
constexpr double peakContrast = 5.0;
constexpr double peakLength = 10.0;
constexpr double levelLength = 20.0;
constexpr int longitudeKind = 0;
// Widening of the density range on both ends before the tan stretch, relative to its maximum.
constexpr double densityMargin = 0.012;
constexpr double stretchTop = 1.05;
constexpr double stretchBottom = -0.25;
constexpr double noDistance = 1000.0;
constexpr int workStationCapacity = 10000;
constexpr int outlierSteps = 6;

// Levels computed as first + i * spacing carry rounding noise; snapped to the decimal grid of the
// spacing, a peak, minor and major level of the same value become one map key.
double snappedLevel(double level, double spacing)
{
    return myround(level, defaultDecimalCount(std::fabs(spacing)) + 6);
}

bool isUsableRange(double lo, double hi)
{
    return std::isfinite(lo) && std::isfinite(hi) && lo != QEL::missDOUBLE && hi != QEL::largeDOUBLE && lo != hi;
}

// Mean m and spread s of the bins standing out of the histogram, with the ratio of their mean count
// to the background's; the ratio is NaN when either group is empty.
struct PeakAnalysis
{
    double ratio = std::nan("");
    double mean = std::nan("");
    double spread = 0;

    explicit PeakAnalysis(const RHistogram& h)
    {
        const int nb = h.binCount;
        double cmin = 0, cmax = 0;
        h.countsMinMax(cmin, cmax);
        const double threshold = std::min(2.5 * h.totalCount() / double(nb), 0.25 * cmax);
        double backgroundSum = 0, peakSum = 0, centreSum = 0, centreSquares = 0;
        double backgroundBins = 0, peakBins = 0;
        for (int i = 0; i < nb && i < int(h.counts.size()); ++i) {
            const double c = h.counts[size_t(i)];
            if (c <= threshold) {
                backgroundSum += c;
                ++backgroundBins;
                continue;
            }
            const double u = i * h.binWidth + h.start + 0.5 * h.binWidth;
            peakSum += c;
            centreSum += u;
            centreSquares += u * u;
            ++peakBins;
        }
        ratio = (peakSum / peakBins) / (backgroundSum / backgroundBins);
        mean = centreSum / peakBins;
        spread = h.binWidth;
        if (peakBins >= 2) {
            const double variance = (centreSquares - centreSum * mean) / (peakBins - 1);
            spread = variance > 0 ? std::sqrt(variance) : std::sqrt(QEL::largeDOUBLE);
        }
    }
};

} // namespace

int RDataWindow::autoContourLineSpecs(int labelCount, double color, double fontSize, double fillColor,
                                      QMap<double, RContourSpec>* specs)
{
    QMap<double, RContourSpec>& target = specs ? *specs : contourSpecs;
    target.clear();
    const RHistogram* histogram = statistics.histogram(RProjector::Z);
    if (!histogram)
        return 0;
    if (fontSize < 0)
        fontSize = 0.8 * defaultFontSize();

    int written = 0;
    auto writeLevels = [&](qint64 from, qint64 to, double first, double spacing, LineStyle style, LineWidth width) {
        // Index ranges beyond any axis's marks come only from unusable spacings.
        if (to - from > maxAxisMarks || !std::isfinite(first) || !std::isfinite(spacing))
            return;
        for (qint64 i = from; i <= to; ++i) {
            const double level = snappedLevel(first + double(i) * spacing, spacing);
            target.insert(level, RContourSpec(level, color, style, width, labelCount, color, fontSize, fillColor));
            ++written;
        }
    };

    double first, minor, major;
    int i0, i1;
    const PeakAnalysis peak(*histogram);
    if (peak.ratio > peakContrast) {
        autoTicMarkSpacings(peak.mean - peakSpreads * peak.spread, peak.mean + peakSpreads * peak.spread, peakLength,
                            longitudeKind, first, minor, major, i0, i1);
        writeLevels(i0, i1, first, major, lsDashed, lwVeryThin);
    }

    // The regular levels follow the colour scale; an unset range has none to offer.
    if (!isUsableRange(colorScale.zMin, colorScale.zMax))
        return written;
    autoTicMarkSpacings(colorScale.zMin, colorScale.zMax, levelLength, longitudeKind, first, minor, major, i0, i1);
    if (i0 <= 2 * qint64(i1))
        writeLevels(i0, 2 * qint64(i1), first, minor, lsSolid, lwVeryThin);
    writeLevels(i0, i1, first, major, lsSolid, lwThinMedium);
    return written;
}

void RDataWindow::discardIsopycnicGridding()
{
    delete isoAuxY;
    delete isoAuxZ;
    isoAuxY = nullptr;
    isoAuxZ = nullptr;
}

bool RDataWindow::prepareIsopycnicGridding()
{
    discardIsopycnicGridding();
    int density = QEL::missINT32;
    if (!allowsIsopycnicGridding(DivaGridding, &density))
        return false;
    const RVarIdentifier densityVar(density, RVarIdentifier::DataVar);

    std::unique_ptr<RDataWindow> overDensity(new RDataWindow(this, progress, false, 1, 1));
    overDensity->setAxisVariable(RProjector::Y, densityVar, true);
    std::unique_ptr<RDataWindow> densityField(new RDataWindow(this, progress, false, 1, 1));
    densityField->setAxisVariable(RProjector::Z, densityVar, false);
    RDataWindow* b = densityField.get();
    b->setDivaProperties(b->divaSignalToNoise, b->divaNonNegativity, b->divaBathymetryFile, b->divaBathymetryValue, 0);

    if (overDensity->loadData() <= 0)
        return false;
    b->loadData();
    RField& a = overDensity->field;
    RField& densities = b->field;
    double dmin = 0, dmax = 0;
    if (mimaex(densities.pointCount, densities.zData, QEL::missDOUBLE, dmin, dmax) <= 0)
        return false;
    const double lo = dmin - densityMargin * dmax;
    const double hi = dmax + densityMargin * dmax;
    const double g = halfPi / (hi - lo);
    if (!(hi > lo) || !std::isfinite(g))
        return false;
    // Densities map onto 0 and up, stretched towards the dense end.
    auto stretch = [lo, g](double* values, int n) {
        for (int i = 0; i < n; ++i)
            if (values[i] != QEL::missDOUBLE)
                values[i] = std::tan((values[i] - lo) * g);
    };
    stretch(a.yData, a.pointCount);
    stretch(densities.zData, densities.pointCount);
    double tmin = 0, tmax = 0;
    mimaex(densities.pointCount, densities.zData, QEL::missDOUBLE, tmin, tmax);

    double x0, x1, y0, y1;
    userDomain(x0, x1, y0, y1);
    overDensity->setUserDomain(x0, x1, stretchTop * tmax, stretchBottom);
    double ax0, ax1, ay0, ay1;
    overDensity->userDomain(ax0, ax1, ay0, ay1);
    if (a.setupGrid(&field, 1, 1, false, ay0, ay1, yScaleLength, true, ax0, ax1, xScaleLength) <= 0
        || densities.setupGrid(&field, 1, 1, true, y0, y1, yScaleLength, true, x0, x1, xScaleLength) <= 0)
        return false;

    isoAuxY = overDensity.release();
    isoAuxZ = densityField.release();
    return true;
}

void RDataWindow::finishIsopycnicGridding()
{
    if (!isoAuxY || !isoAuxZ) {
        discardIsopycnicGridding();
        return;
    }
    const RField& a = isoAuxY->field;
    const RField& densities = isoAuxZ->field;
    const int nx = field.nx, ny = field.ny;
    if (field.estimate && field.normDist && nx > 0 && ny > 0) {
        std::fill(field.estimate, field.estimate + nx * ny, QEL::missDOUBLE);
        std::fill(field.normDist, field.normDist + nx * ny, float(noDistance));
        if (a.nx == nx && densities.nx == nx && densities.ny == ny && densities.estimate) {
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const int k = i + nx * j;
                    field.estimate[k] = a.valueAt(i, densities.estimate[k], &field.normDist[k], nullptr);
                }
        }
        // Only estimated auxiliary windows give the window its estimation; otherwise it stays pending.
        if (!isoAuxY->isToDo(FieldEstimation) && !isoAuxZ->isToDo(FieldEstimation)) {
            field.estimated = true;
            setDone(FieldEstimation);
        }
    }
    discardIsopycnicGridding();
}

QEL::Status RDataWindow::findOutliers(RValidStatSet* stations, const QString& path, int& count, QString* failure)
{
    count = 0;
    int level = 0;
    if (progress)
        level = progress->pushLevel(RProgress::IdentifyingOutliers, outlierSteps, 1.0);
    // The field's grid spans the user domain, so the whole grid is the fraction range 0..1.
    const int flagged = field.flagOutliersLoop(0, 1, 0, 1, 2, 2, progress);

    QEL::Status status = QEL::NoErr;
    if (flagged > 0) {
        count = flagged;
        RSaveFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            status = QEL::FileOpenErr;
            if (failure)
                *failure = file.failureReason();
        } else {
            QELVariable* z = axisVar(RProjector::Z);
            const QString label = z ? z->fullLabel(true, false) : axisFullLabel(RProjector::Z);
            RStation station(collection, workStationCapacity);
            QByteArray report = QString::asprintf("Field-Outlier-Scan:\tvarID=%d\t", zVar.id + 1).toLatin1();
            report += label.toLocal8Bit() + '\n';
            report += ("statID\tvalID\tsmplID\tValue\tQF\t" + station.identifierHeaderString(true, true) + '\n')
                          .toLocal8Bit();
            int lines = 0;
            int readId = -2;
            bool read = false;
            for (int p = 0, n = std::min(field.pointCount, field.capacity); p < n && z && field.valid; ++p) {
                if (field.valid[p] != 0)
                    continue;
                const int validIndex = dataPointSet.valID(p);
                const int id = stations ? stations->stationId(validIndex) : -1;
                if (id != readId) {
                    readId = id;
                    read = id >= 0 && station.readData(id) == QEL::NoErr;
                }
                const int sample = dataPointSet.sampleIndex.value(p, -1);
                if (!read || sample < 0)
                    continue;
                char flag = 0;
                const double value = station.value(z, sample, &flag);
                if (value == QEL::missDOUBLE)
                    continue;
                report += QString::asprintf("%d\t%d\t%d\t%g\t%c\t", id + 1, validIndex + 1, sample + 1, value, flag)
                              .toLatin1();
                report += (station.identifierString(true, true) + '\n').toLocal8Bit();
                ++lines;
            }
            if (file.write(report) == report.size() && file.commit()) {
                count = lines;
            } else {
                status = QEL::FileWriteErr;
                if (failure)
                    *failure = file.failureReason();
            }
        }
    }

    if (!outlierFilterOn && field.valid) {
        for (int p = 0, n = std::min(field.pointCount, field.capacity); p < n; ++p)
            if (field.valid[p] == 0)
                field.valid[p] = 1;
    }
    // The loop left its doubled-scale estimate in the field, which is not the window's.
    field.estimated = false;
    setToDo(FieldEstimation);

    if (progress) {
        progress->increment(false);
        if (progress->deleteLevel(level))
            status = QEL::UserAbort;
    }
    return status;
}
