/*
 * Reports how completely the stored data variables are filled, as percentage texts for four
 * scopes, and forwards box averaging to a temporary RBoxRetrieval. Collection and cruise figures
 * rest on the loaded inventory, while the station figures come from whatever the shared work
 * station holds at the time of the call.
 */
#include "collops/RCollection.h"

#include "collection/PCollectionInventory.h"
#include "collection/QELCruiseInfo.h"
#include "collection/RCollectionInventory.h"

#include "collops/RBoxRetrieval.h"
#include "collops/RStation.h"
#include "util/Formatting.h"

namespace {

QStringList percentList(const QVector<int>& counts, int total)
{
    QStringList list;
    list.reserve(counts.size());
    for (int count : counts)
        list.append(percentString(count, total));
    return list;
}

} // namespace

int RCollection::boxRetrieval(RValidStatSet* stations, RGeographicMap* map, BoxRetrievalInfo* info, double rejectFactor,
                              const QString& tablePath)
{
    return RBoxRetrieval(this).retrieve(stations, map, info, rejectFactor, tablePath);
}

void RCollection::getDataAvailability(QStringList& collectionList, QStringList& setList, QStringList& cruiseList,
                                      QStringList& stationList, int* stationIds, int count)
{
    // Cleared before the inventory test, so that the early return leaves four empty lists and no
    // texts of an earlier call.
    collectionList.clear();
    setList.clear();
    cruiseList.clear();
    stationList.clear();
    RCollectionInventory* inventory = collectionInventory();
    if (!inventory || !inventory->isLoaded())
        return;

    int total = 0;
    const QVector<int> collectionCounts = dataCounts(total, nullptr, 0);
    collectionList = percentList(collectionCounts, total);
    // As many ids as stations count as the whole collection: with 500 stations, 500 ids reuse the
    // list above and 499 are counted separately.
    if (stationIds && count < stationCount()) {
        int setTotal = 0;
        const QVector<int> setCounts = dataCounts(setTotal, stationIds, count);
        setList = percentList(setCounts, setTotal);
    } else {
        setList = collectionList;
    }

    // A cruise the inventory does not know (no station read yet) has no source: "-" throughout.
    QVector<int> cruiseCounts(dataVarCount(), 0);
    const QELCruiseInfo* cruise
        = workStation ? inventory->cruiseInfo(PCollectionInventory::cruiseLabelOf(workStation)) : nullptr;
    // Without a cruise the loop ends at once and the zeros stay, so the list still has one entry
    // per stored variable.
    for (int k = 0; cruise && k < cruiseCounts.size(); ++k)
        cruiseCounts[k] = cruise->dataCount(k);
    cruiseList = percentList(cruiseCounts, cruise ? cruise->sampleCount() : 0);
    QVector<int> stationCounts(dataVarCount(), 0);
    const int stationSamples = workStation ? workStation->sampleCount() : 0;
    // The qualified look-up bypasses the override that also searches derived variables; k covers
    // stored ids only.
    for (int k = 0; workStation && k < stationCounts.size(); ++k)
        stationCounts[k] = workStation->dataCount(QELCollection::dataVar(k));
    stationList = percentList(stationCounts, stationSamples);
}
