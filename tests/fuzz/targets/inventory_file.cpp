// Inventory files of a small collection, read as opening the collection does and, when taken, used and written again.
#include "FuzzTarget.h"

#include "collection/InventoryTestCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/RCollectionInventory.h"

#include <QFile>

QUELARA_FUZZ_TARGET(inventory_file)
{
    inventorytest::InventoryCollection c(inventorytest::dfltStations());
    if (!c.opened)
        return;
    const QString path = c.inventoryPath();
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
        file.write(input);
    }
    RCollectionInventory inv(c.handle.get());
    if (inv.read(path) <= 0)
        return;
    PCollectionInventory* p = inv.implementation();
    for (const QString& label : inv.cruiseNames()) {
        const QELCruiseInfo* info = inv.cruiseInfo(label);
        if (!info)
            continue;
        info->availabilityString();
        info->dateString(true, QEL::DayShortMonthYear);
        info->longitudeRangeString();
        info->latitudeRangeString();
    }
    for (int s = 0; s < p->stationsHeld(); ++s) {
        p->cruiseInfoOf(inv.cruiseID(s));
        p->longitude(s);
        p->latitude(s);
        p->accessionNumberOf(s);
    }
    // The records read take edits and go out again.
    const QStringList names = inv.cruiseNames();
    if (!names.isEmpty())
        p->renameCruise(names.front(), QStringLiteral("FUZZ"));
    if (names.size() > 1)
        p->renameCruise(names.back(), QStringLiteral("FUZZ"));
    inv.write(c.dir.path() + "/again.inventory");
}
