#include "collection/PCruiseInfo.h"

#include "collection/PCollection.h"
#include "collection/PStation.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELStation.h"
#include "maps/GeoHelpers.h"
#include "util/Calendar.h"

#include <QByteArray>
#include <QString>

#include <algorithm>

namespace {
constexpr double miss = -1e10;

// Meta values by mandatory position.
enum MetaPos { LonPos = 3, LatPos = 4, YearPos = 5, MonthPos = 6, DayPos = 7 };
} // namespace

PCruiseInfo::PCruiseInfo(QELCruiseInfo* owner, QELCollectionInventory* inventory) : owner(owner), inventory(inventory)
{
}

void PCruiseInfo::addStation(QELStation* station)
{
    if (!station)
        return;
    const int s = station->stationID();
    ++stations;
    minStation = std::min(minStation, s);
    maxStation = std::max(maxStation, s);

    const double year = station->metaValue(YearPos);
    const double month = station->metaValue(MonthPos);
    const double day = station->metaValue(DayPos);
    if (year != miss && month != miss && day != miss) {
        const int g = gregorianDay(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day));
        minDay = std::min(minDay, g);
        maxDay = std::max(maxDay, g);
    }

    double lon = station->metaValue(LonPos);
    double lat = station->metaValue(LatPos);
    if (lon != miss && lat != miss) {
        validateCoordinates(lon, lat);
        domain.append(lon, lat);
    }

    samples += station->sampleCount();
    const PCollection* storage = station->implementation() ? station->implementation()->collection() : nullptr;
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] += storage ? station->dataCount(storage->dataVar(static_cast<int>(i))) : 0;
}

int PCruiseInfo::removeStation(QELStation* station)
{
    if (!station)
        return stations;
    --stations;
    samples -= station->sampleCount();
    const PCollection* storage = station->implementation() ? station->implementation()->collection() : nullptr;
    for (size_t i = 0; i < counts.size(); ++i)
        counts[i] -= storage ? station->dataCount(storage->dataVar(static_cast<int>(i))) : 0;
    return stations;
}

void PCruiseInfo::addCruise(const PCruiseInfo* other)
{
    if (!other)
        return;
    stations += other->stations;
    samples += other->samples;
    if (counts.empty())
        counts.assign(other->counts.size(), 0);
    for (size_t i = 0; i < counts.size() && i < other->counts.size(); ++i)
        counts[i] += other->counts[i];
    if (other->minStation != noMin)
        minStation = std::min(minStation, other->minStation);
    if (other->maxStation != noMax)
        maxStation = std::max(maxStation, other->maxStation);
    if (other->minDay != noMin)
        minDay = std::min(minDay, other->minDay);
    if (other->maxDay != noMax)
        maxDay = std::max(maxDay, other->maxDay);
    domain.append(other->domain);
}

void PCruiseInfo::changeSampleInfo(int sampleDiff, const std::vector<int32_t>& countDiffs)
{
    samples += sampleDiff;
    for (size_t i = 0; i < counts.size() && i < countDiffs.size(); ++i)
        counts[i] += countDiffs[i];
}

void PCruiseInfo::applyOrderChange(int s)
{
    if (s < minStation)
        --minStation;
    if (s < maxStation)
        --maxStation;
}

void PCruiseInfo::clear()
{
    cruise = -1;
    domain.clear();
    stations = samples = 0;
    std::fill(counts.begin(), counts.end(), 0);
    minStation = minDay = noMin;
    maxStation = maxDay = noMax;
}

void PCruiseInfo::read(QDataStream& in)
{
    in >> cruise >> stations >> samples >> minStation >> maxStation >> minDay >> maxDay;
    double v[6];
    for (double& x : v)
        in >> x;
    quint32 n = 0;
    in >> n;
    if (in.status() != QDataStream::Ok)
        return;
    domain.setDomainValues(v[0], v[1], v[2], v[3], v[4], v[5]);
    // The count comes from the file: grow only by what was actually read.
    counts.clear();
    for (quint32 i = 0; i < n; ++i) {
        qint32 c = 0;
        in >> c;
        if (in.status() != QDataStream::Ok)
            break;
        counts.push_back(c);
    }
}

void PCruiseInfo::write(QDataStream& out) const
{
    out << cruise << stations << samples << minStation << maxStation << minDay << maxDay;
    double v[6];
    domain.domainValues(v[0], v[1], v[2], v[3], v[4], v[5]);
    for (double x : v)
        out << x;
    out << static_cast<quint32>(counts.size());
    for (int32_t c : counts)
        out << c;
}

void PCruiseInfo::writeASCII(FILE* f) const
{
    if (!f || !owner)
        return;
    // Joined rather than substituted, so no text can act as a place marker.
    const QString tab = QStringLiteral("\t");
    const QString line = QString::number(cruise + 1) + tab + QString::number(stations) + tab + QString::number(samples)
        + tab + QString::number(minStation + 1) + QStringLiteral(" - ") + QString::number(maxStation + 1) + tab
        + owner->longitudeRangeString() + tab + owner->latitudeRangeString() + tab
        + owner->dateString(false, QEL::DayShortMonthYear) + QStringLiteral(" - ")
        + owner->dateString(true, QEL::DayShortMonthYear) + tab + owner->availabilityString();
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), f);
}
