#include "maps/RMapWindow.h"

#include "app/RCanvas.h"
#include "app/RDerivedVarServices.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/settings/DlgWindowDataCopy.h"
#include "import/RSpreadSheetFileReader.h"
#include "maps/RGeographicMap.h"
#include "science/R3VarStatistics.h"
#include "science/RHistogram.h"
#include "util/Calendar.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <vector>

void RMapWindow::calcStatistics()
{
    clearStatistics();
    const RCollectionInventory* inventory = collection ? collection->collectionInventory() : nullptr;
    RGeographicMap* map = geographicMap();
    const int n = inventory ? validStations.size() : 0;
    const int* ids = validStations.stationIds.constData();
    std::vector<double> first(static_cast<size_t>(n));
    std::vector<double> second(static_cast<size_t>(n));
    if (n > 0) {
        inventory->longitudes(first.data(), n, ids, map);
        inventory->latitudes(second.data(), n, ids);
    }
    // Without any value the ranges are open: -1e10 to 1e10.
    if (mimaex(n, first.data(), QEL::missDOUBLE, lonMin, lonMax) == 0) {
        lonMin = -1e10;
        lonMax = 1e10;
    }
    if (mimaex(n, second.data(), QEL::missDOUBLE, latMin, latMax) == 0) {
        latMin = -1e10;
        latMax = 1e10;
    }
    if (map && n > 0)
        map->project(n, first.data(), second.data());

    statistics = new R3VarStatistics();
    statistics->setParent(this);
    statistics->setup(n, first.data(), second.data(), nullptr, QStringLiteral("Longitude"), QStringLiteral("Latitude"),
                      QString(), xMin, xMax, yMin, yMax, -1e10, 1e10);

    if (n > 0)
        inventory->decimalYears(second.data(), n, ids);
    for (int i = 0; i < n; ++i)
        first[static_cast<size_t>(i)] = second[static_cast<size_t>(i)] == QEL::missDOUBLE
                                            ? QEL::missDOUBLE
                                            : double(getDayOfYear(second[static_cast<size_t>(i)]));

    double tMin = -1e10;
    double tMax = 1e10;
    // Without any dated station the histogram stays empty: a range from the missing limits
    // would ask for some 2e10 bins.
    if (mimaex(n, second.data(), QEL::missDOUBLE, tMin, tMax) > 0) {
        double lo = 0;
        double hi = 0;
        double firstMajor = 0;
        double minor = 0;
        double major = 0;
        autoScale(tMin, tMax, lo, hi, firstMajor, minor, major);
        timeHist = new RHistogram(std::min(1.0, 0.25 * minor), lo, hi, n, second.data(), QStringLiteral("Time [yrs]"));
    } else {
        timeHist = new RHistogram();
        timeHist->title = QStringLiteral("Time [yrs]");
    }
    seasonHist = new RHistogram(26, 0.0, 366.0, n, first.data(), QStringLiteral("Day of Year"));
    seasonHist->title = QStringLiteral("Day of Year");
}

void RMapWindow::clearStatistics()
{
    delete statistics;
    delete timeHist;
    delete seasonHist;
    statistics = nullptr;
    timeHist = nullptr;
    seasonHist = nullptr;
}

R3VarStatistics* RMapWindow::varStatistics(double& lonLo, double& lonHi, double& latLo, double& latHi)
{
    if (!statistics)
        calcStatistics();
    lonLo = lonMin;
    lonHi = lonMax;
    latLo = latMin;
    latHi = latMax;
    return statistics;
}

RHistogram* RMapWindow::timeHistogram()
{
    if (!timeHist)
        calcStatistics();
    return timeHist;
}

RHistogram* RMapWindow::seasonHistogram()
{
    if (!seasonHist)
        calcStatistics();
    return seasonHist;
}

int RMapWindow::clipboardCopy()
{
    RGeographicMap* map = geographicMap();
    const bool linear = !projector || projector->isLinearProjection();
    int source = 0;
    int coordinates = 0;
    int separator = 0;
    bool labels = true;
    bool metadata = false;
    bool missingZ = true;
    DlgWindowDataCopy dialog(canvas(), &source, &coordinates, &separator, &labels, &metadata, &missingZ, false,
                             linear);
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    separator = std::min(4, std::max(0, separator));
    const QString sep(QChar(RSpreadSheetFileReader::csciSS[separator].separator));
    const QChar end(QLatin1Char('\n'));
    const bool projected = coordinates == 1 && !linear;
    RStation* station = collection ? collection->station() : nullptr;
    const int n = station ? validStations.size() : 0;

    QString text;
    text.reserve((n + 1) * (metadata ? 60 : 20));
    if (labels) {
        text += QStringLiteral("Longitude [degrees East]") + sep + QStringLiteral("Latitude [degrees North]");
        if (metadata)
            text += sep + QStringLiteral("Station ID") + sep + QStringLiteral("Cruise") + sep
                    + QStringLiteral("Station") + sep + QStringLiteral("Type") + sep
                    + QStringLiteral("yyyy-mm-ddThh:mm:ss.sss");
        text += end;
    }

    int level = 0;
    if (n > 20000 && progress)
        level = progress->pushLevel(RProgress::CopyingToClipboard, n / 20000, 1);
    for (int i = 0; i < n; ++i) {
        if (level > 0 && i % 20000 == 0)
            progress->increment(false);
        const int id = validStations.stationIds.at(i);
        if (station->readMetaData(id) != QEL::NoErr)
            continue;
        double lon = station->metaLongitude(map, nullptr);
        double lat = station->metaValue(static_cast<int>(QELVariable::LATITUDEID));
        if (projected)
            projector->project(lon, lat);
        // Appended piece by piece into the reserved buffer: no row-sized temporaries.
        text += QString::number(lon, 'g', 6);
        text += sep;
        text += QString::number(lat, 'g', 6);
        if (metadata) {
            text += sep;
            text += QString::number(id + 1);
            text += sep;
            text += station->metaStringValue(QELVariable::CRUISEID);
            text += sep;
            text += station->metaStringValue(QELVariable::STATIONID);
            text += sep;
            text += station->metaStringStationType();
            text += sep;
            text += station->metaStringIsoDateTime();
        }
        text += end;
    }
    if (level > 0)
        progress->deleteLevel(level);

    // The shared work station was overwritten.
    if (RDerivedVarServices* window = mainWindow())
        window->reloadCurrent();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    return text.length();
}
