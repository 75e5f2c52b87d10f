/*
 * Counts the stations written during an import that a view will not show, and the reasons for it.
 * The constructor copies the view's filter and derives from it one filter per active test; note
 * then runs a written station through the whole filter and, when that rejects it, through each
 * single test. reasons turns the counts into texts. The vector tests has to stay unchanged after
 * construction, since countByTest refers to its entries by index.
 */
#include "import/RImporterHidden.h"

#include "collection/PCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "maps/RGeographicMap.h"

#include <algorithm>
#include <functional>

namespace {

// The filter's tests that are switched by a flag, by the names the station filter dialog uses.
const struct
{
    const char* name;
    bool RStationFilter::*check;
} flagTests[] = {
    {"station label", &RStationFilter::checkStationLabels},
    {"station type", &RStationFilter::checkStationType},
    {"period", &RStationFilter::checkPeriod},
    {"season", &RStationFilter::checkSeason},
    {"time of day", &RStationFilter::checkDayTime},
    {"area", &RStationFilter::checkDomain},
    {"polygon", &RStationFilter::checkPolygon},
    {"required variables", &RStationFilter::checkRequiredVars},
    {"meta-variable range", &RStationFilter::checkMetaVarRanges},
    {"meta-variable text", &RStationFilter::checkMetaVarStrings},
};

// The filter with no test left on; the criteria stay for the one switched on again.
void switchOff(RStationFilter& f)
{
    f.allCruises = true;
    f.firstStationId = RStationFilter::dfltStatIdMin;
    f.lastStationId = RStationFilter::dfltStatIdMax;
    f.isInverting = false;
    for (const auto& test : flagTests)
        f.*test.check = false;
}

} // namespace

std::unique_ptr<ImportHiddenStations> ImportHiddenStations::watching(RCollection* collection,
                                                                     const RStationFilter* filter, RGeographicMap* map)
{
    // A missing filter alone is no obstacle: a map can still hide stations, and a default filter
    // made for the collection then takes its place.
    if (!collection || (!filter && !map))
        return nullptr;
    return std::unique_ptr<ImportHiddenStations>(
        new ImportHiddenStations(collection, filter ? *filter : RStationFilter(collection, map), map));
}

ImportHiddenStations::ImportHiddenStations(RCollection* collection, const RStationFilter& filter, RGeographicMap* map)
    : collection(collection), map(map), whole(filter)
{
    // The view's filter is left as it is; its copy's tests are those its criteria ask for.
    whole.enableChecks();
    // Copies the whole filter, switches its tests off and one back on; the copy keeps the
    // criteria, so a period test still knows its period.
    const auto alone = [this](const QString& name, const std::function<void(RStationFilter&)>& switchOn) {
        auto test = std::make_unique<RStationFilter>(whole);
        switchOff(*test);
        switchOn(*test);
        tests.emplace_back(name, std::move(test));
    };
    if (!whole.allCruises)
        alone(QStringLiteral("cruise"), [](RStationFilter& f) { f.allCruises = false; });
    // The number range counts as a test as soon as one end differs from its default; both ends are
    // then taken over.
    if (whole.firstStationId != RStationFilter::dfltStatIdMin || whole.lastStationId != RStationFilter::dfltStatIdMax)
        alone(QStringLiteral("station number"), [this](RStationFilter& f) {
            f.firstStationId = whole.firstStationId;
            f.lastStationId = whole.lastStationId;
        });
    for (const auto& test : flagTests)
        if (whole.*test.check)
            alone(QLatin1String(test.name), [&test](RStationFilter& f) { f.*test.check = true; });
    // An empty vector tells note that no availability is needed.
    if (whole.checkRequiredVars)
        availability.resize(size_t(std::max(0, collection->dataVarCount())));
}

void ImportHiddenStations::setAvailability(RStation* station)
{
    const int id = station->stationID();
    for (int varId : whole.requiredVarIds) {
        if (varId < 0 || varId >= int(availability.size()))
            continue;
        // Doubling keeps regrowth rare when ids rise one by one: a row of 11 bits asked for id 11
        // grows to max(12, 22) = 22.
        AvailabilityRow& row = availability[size_t(varId)];
        // Only the bit of this station is read: a row grown for it need not keep the others.
        if (row.size() <= id)
            row.fill(false, std::max(id + 1, 2 * row.size()));
        const QELVariable* v = collection->dataVar(varId);
        row.setBit(id, v && station->dataCount(v) > 0);
    }
}

void ImportHiddenStations::note(RStation* station)
{
    const int id = station ? station->stationID() : -1;
    if (id < 0)
        return;
    const double lon = station->metaLongitude(map, nullptr);
    const double lat = station->metaLatitude();
    const int day = PCollectionInventory::gregorianDayOf(station);
    const short time = PCollectionInventory::dayTimeOf(station);
    if (!availability.empty())
        setAvailability(station);
    // Without a cruise validity given the filter tests the station's cruise itself.
    const auto passes
        = [&](const RStationFilter& f) { return f.isValid(id, lon, lat, day, time, &availability, nullptr); };
    // With an inverted filter the station that passes is the one left out: passing (true) and
    // inverting (true) are equal, so it is not chosen.
    const bool chosen = passes(whole) != whole.isInverting;
    const bool onMap = !map || map->isInsideDomain(lon, lat, 0.0, 0.0);
    if (chosen && onMap)
        return;
    // A station counts once here, however many reasons it has: one that fails period and area and
    // lies off the map adds 1 to hidden and 1 to each of the three counts.
    ++hidden;
    if (!onMap)
        ++outsideMap;
    if (chosen)
        return;
    // Under inversion the station was left out for meeting the whole filter, so no single test can
    // be named.
    if (whole.isInverting) {
        ++inverted;
        return;
    }
    for (int i = 0; i < int(tests.size()); ++i)
        if (!passes(*tests[size_t(i)].second))
            ++countByTest[i];
}

QStringList ImportHiddenStations::reasons() const
{
    QStringList texts;
    // QMap iterates by ascending key, which gives the order of tests; a test that hid nothing has
    // no key and no text.
    for (auto it = countByTest.cbegin(); it != countByTest.cend(); ++it)
        texts << QStringLiteral("%1: %2").arg(tests[size_t(it.key())].first).arg(it.value());
    if (inverted > 0)
        texts << QStringLiteral("inverted selection: %1").arg(inverted);
    if (outsideMap > 0)
        texts << QStringLiteral("outside the map: %1").arg(outsideMap);
    return texts;
}
