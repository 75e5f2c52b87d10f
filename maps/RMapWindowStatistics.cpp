/*
 * Summarises the map's valid stations on demand and exports the same stations as a text table to
 * the clipboard. One calculation builds the position statistics, both histograms and the longitude
 * and latitude limits together. The getters trigger it when their pointer is null, and clearing
 * nulls the pointers so that the next request starts over. The export reads each station's
 * metadata through the collection's shared work station, so it ends by having the main window
 * reload the current one.
 */
#include "maps/RMapWindow.h"
#include "util/QEL.h"

#include "util/host/RMainWindowServices.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collection/PStation.h"
#include "collection/RCollectionInventory.h"
#include "collection/RowText.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/settings/DlgWindowDataCopy.h"
#include "drawing/RDrawingSurface.h"
#include "maps/RGeographicMap.h"
#include "science/R3VarStatistics.h"
#include "science/RHistogram.h"
#include "util/Calendar.h"
#include "util/ColumnSeparators.h"
#include "util/NumericRanges.h"
#include "util/RProgress.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The text of a station's cruise or type field, made again only when the field's stored bytes
// change: consecutive stations mostly share them.
class FieldText
{
public:
    explicit FieldText(int id) : id(id) { }

    // Calls make only when the stored bytes differ from those of the previous call: three stations
    // in a row with the same cruise bytes cost one call. The reference is to the cached string,
    // which the next call may change.
    template<typename Make> const QString& of(const PStation* meta, Make make)
    {
        // Type, offset and size come from the first station and are reused for later ones, so one
        // instance must serve only stations with the same metadata layout.
        if (!looked) {
            field = meta->mandatoryMetaField(id);
            looked = true;
        }
        const bool text = field.type == QELVariable::TEXT || field.type == QELVariable::INDEXED_TEXT;
        const char* image = meta->metaDataPtr();
        // Without a raw image, or for a field that is not text or exceeds the 64 bytes of last,
        // the text is made on every call. Clearing known keeps a later call from matching stale
        // bytes.
        if (!image || field.offset < 0 || !text || field.size <= 0 || field.size > int(sizeof last)) {
            value = make();
            known = false;
            return value;
        }
        const char* bytes = image + field.offset;
        // known is tested first because last holds nothing until the first copy.
        if (!known || std::memcmp(bytes, last, size_t(field.size)) != 0) {
            std::memcpy(last, bytes, size_t(field.size));
            value = make();
            known = true;
        }
        return value;
    }

private:
    int id;
    bool looked = false;
    PStation::MetaField field;
    bool known = false;
    char last[64];
    QString value;
};

} // namespace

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
        lonMin = QEL::missDOUBLE;
        lonMax = 1e10;
    }
    if (mimaex(n, second.data(), QEL::missDOUBLE, latMin, latMax) == 0) {
        latMin = QEL::missDOUBLE;
        latMax = 1e10;
    }
    // Projects in place, so the limits had to be taken before: they stay in degrees, while the
    // statistics below receive projected coordinates.
    if (map && n > 0)
        map->project(n, first.data(), second.data());

    statistics = new R3VarStatistics();
    statistics->setParent(this);
    statistics->setup(n, first.data(), second.data(), nullptr, QStringLiteral("Longitude"), QStringLiteral("Latitude"),
                      QString(), xMin, xMax, yMin, yMax, -QEL::largeDOUBLE, QEL::largeDOUBLE);

    if (n > 0)
        inventory->decimalYears(second.data(), n, ids);
    // Both buffers are reused: second now holds decimal years and first the day of year derived
    // from them. A missing date stays missing instead of being converted.
    for (int i = 0; i < n; ++i)
        first[static_cast<size_t>(i)] = second[static_cast<size_t>(i)] == QEL::missDOUBLE
                                            ? QEL::missDOUBLE
                                            : double(getDayOfYear(second[static_cast<size_t>(i)]));

    double tMin = QEL::missDOUBLE;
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
        // The bin width is a quarter of the minor step but at most one year: a step of 2 gives
        // 0.5, while a step of 10 would give 2.5 and is cut to 1.
        timeHist = new RHistogram(std::min(1.0, 0.25 * minor), lo, hi, n, second.data(), QStringLiteral("Time [yrs]"));
    } else {
        timeHist = new RHistogram();
        timeHist->title = QStringLiteral("Time [yrs]");
    }
    seasonHist = new RHistogram(26, 0.0, 366.0, n, first.data(), QStringLiteral("Day of Year"));
    seasonHist->title = QStringLiteral("Day of Year");
}

// Pointers handed out by the getters dangle after this. The four limits keep their old values, but
// varStatistics recalculates them before reading them.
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
    // Copied only after the calculation above, which may just have set them.
    lonLo = lonMin;
    lonHi = lonMax;
    latLo = latMin;
    latHi = latMax;
    return statistics;
}

RHistogram* RMapWindow::timeHistogram()
{
    // The calculation replaces all three results, not just this one.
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
    DlgWindowDataCopy dialog(dialogParent(), &source, &coordinates, &separator, &labels, &metadata, &missingZ, false,
                             linear);
    // Cancelling returns before the clipboard or the work station is touched.
    if (dialog.exec() != QDialog::Accepted)
        return 0;

    // Keeps the dialog's choice within indices 0 to 4 before it selects an entry of csciSS.
    separator = std::min(4, std::max(0, separator));
    const QString sep(QChar(csciSS[separator].separator));
    const QChar end(QLatin1Char('\n'));
    // linear is also true without a projector, so projected implies that there is one to call in
    // the loop.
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

    // Stays 0 for 20000 stations or fewer or without a progress display, which also turns off the
    // increments and the final deleteLevel.
    int level = 0;
    if (n > 20000 && progress)
        level = progress->pushLevel(RProgress::CopyingToClipboard, n / 20000, 1);
    const char sepChar = csciSS[separator].separator;
    RowText row(text);
    FieldText cruise(QELVariable::CRUISEID);
    FieldText type(QELVariable::TYPEID);
    for (int i = 0; i < n; ++i) {
        if (level > 0 && i % 20000 == 0)
            progress->increment(false);
        const int id = validStations.stationIds.at(i);
        // A station whose metadata cannot be read is left out, so the table can have fewer than n
        // rows.
        if (station->readMetaData(id) != QEL::NoErr)
            continue;
        double lon = station->metaLongitude(map, nullptr);
        double lat = station->metaValue(static_cast<int>(QELVariable::LATITUDEID));
        if (projected)
            projector->project(lon, lat);
        row.putNumber(lon);
        row.put(sepChar);
        row.putNumber(lat);
        if (metadata) {
            row.put(sepChar);
            // Ids count from 0 internally and from 1 in the table: id 0 is written as 1.
            row.putInteger(id + 1);
            row.put(sepChar);
            const PStation* meta = station->implementation();
            row.putString(cruise.of(meta, [station] { return station->metaStringValue(QELVariable::CRUISEID); }));
            row.put(sepChar);
            row.putString(station->metaStringValue(QELVariable::STATIONID));
            row.put(sepChar);
            row.putString(type.of(meta, [station] { return station->metaStringStationType(); }));
            row.put(sepChar);
            row.putIsoDateTime(*station);
        }
        row.endRow();
    }
    // Must come before text is used below, so that rows still held by the writer are included.
    row.flush();
    if (level > 0)
        progress->deleteLevel(level);

    // The shared work station was overwritten.
    if (RMainWindowServices* window = mainWindow())
        window->reloadCurrent();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    return text.length();
}
