#include "maps/RMapWindow.h"

#include "app/RCanvas.h"
#include "app/RDerivedVarServices.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collection/PStation.h"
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
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The rows of a copy of a million stations: the numbers and the date are written into a character
// buffer and appended once, instead of being made as strings one by one. Every text stays what the
// string functions give; values outside the plain forms below are handed to them.
class RowText
{
public:
    explicit RowText(QString& text) : text(text) { }

    void put(char c) { *end++ = c; }
    // As QString::number(value, 'g', 6).
    void putNumber(double value)
    {
        if (std::isfinite(value) && !halfway(value)) {
            end = std::to_chars(end, buffer + sizeof buffer, value, std::chars_format::general, 6).ptr;
            return;
        }
        flush();
        text += QString::number(value, 'g', 6);
    }
    void putInteger(int value) { end = std::to_chars(end, buffer + sizeof buffer, value).ptr; }
    // The station's date and time as QELStation::metaStringIsoDateTime gives them.
    void putIsoDateTime(const QELStation& station)
    {
        const PStation* meta = station.implementation();
        const double year = meta->metaValue(QELVariable::YEARID);
        if (year == QEL::missDOUBLE || !(year >= 0 && year < 10000)) {
            // No year gives no date; other years are padded the string functions' way.
            flush();
            text += station.metaStringIsoDateTime();
            return;
        }
        const double month = meta->metaValue(QELVariable::MONTHID);
        const double day = meta->metaValue(QELVariable::DAYID);
        const double hour = meta->metaValue(QELVariable::HOURID);
        const double minute = meta->metaValue(QELVariable::MINUTEID);
        const double seconds = meta->metaValue(QELVariable::SECONDID);
        const int y = static_cast<int>(std::trunc(year));
        putTwo(y / 100);
        putTwo(y % 100);
        if (month >= 1.0 && month <= 12.0) {
            put('-');
            putTwo(int(std::trunc(month)));
            if (day >= 1.0 && day <= 31.0) {
                put('-');
                putTwo(int(std::trunc(day)));
            }
        }
        if (hour >= 0.0 && hour < 24.0) {
            put('T');
            putTwo(int(std::trunc(hour)));
            if (minute >= 0.0 && minute < 60.0) {
                put(':');
                putTwo(int(std::trunc(minute)));
                if (seconds >= 0.0 && seconds < 60.0) {
                    put(':');
                    putTwo(int(std::trunc(seconds)));
                }
            }
        }
    }
    void putString(const QString& s)
    {
        flush();
        text += s;
    }
    // Rows of numbers alone gather in the buffer while a row's worth of room remains.
    void endRow()
    {
        put('\n');
        if (buffer + sizeof buffer - end < 96)
            flush();
    }
    void flush()
    {
        if (end != buffer)
            text.append(QLatin1String(buffer, int(end - buffer)));
        end = buffer;
    }

private:
    // Whether the value lies outside 1e-4 .. 1e6 or exactly halfway between two values of six
    // significant digits: rounding such a half differs between the two formatters (to even against
    // away from zero), and the plain forms are the bulk anyway.
    static bool halfway(double value)
    {
        static const double powers[] = {1e-4, 1e-3, 1e-2, 1e-1, 1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
        static const double scales[] = {1e9, 1e8, 1e7, 1e6, 1e5, 1e4, 1e3, 1e2, 1e1, 1};
        const double magnitude = std::fabs(value);
        if (!(magnitude >= powers[0] && magnitude < powers[10]))
            return true;
        int e = 0;
        while (magnitude >= powers[e + 1])
            ++e;
        // Six digits before the point; the product is exact only when no bit was lost.
        const double scaled = magnitude * scales[e];
        return std::fma(magnitude, scales[e], -scaled) == 0 && scaled - std::floor(scaled) == 0.5;
    }

    void putTwo(int v)
    {
        put(char('0' + v / 10));
        put(char('0' + v % 10));
    }

    QString& text;
    // Above the room a row's numbers and date take.
    char buffer[512];
    char* end = buffer;
};

// The text of a station's cruise or type field, made again only when the field's stored bytes
// change: consecutive stations mostly share them.
class FieldText
{
public:
    explicit FieldText(int id) : id(id) { }

    template<typename Make> const QString& of(const PStation* meta, Make make)
    {
        if (!looked) {
            field = meta->mandatoryMetaField(id);
            looked = true;
        }
        const bool text = field.type == QELVariable::TEXT || field.type == QELVariable::INDEXED_TEXT;
        const char* image = meta->metaDataPtr();
        if (!image || field.offset < 0 || !text || field.size <= 0 || field.size > int(sizeof last)) {
            value = make();
            known = false;
            return value;
        }
        const char* bytes = image + field.offset;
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
    const char sepChar = RSpreadSheetFileReader::csciSS[separator].separator;
    RowText row(text);
    FieldText cruise(QELVariable::CRUISEID);
    FieldText type(QELVariable::TYPEID);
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
        row.putNumber(lon);
        row.put(sepChar);
        row.putNumber(lat);
        if (metadata) {
            row.put(sepChar);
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
    row.flush();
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
