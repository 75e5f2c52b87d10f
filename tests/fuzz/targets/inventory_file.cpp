// Inventory files of a small collection, read as opening the collection does and, when taken, used and written again.
// The collection is made and opened once for the process: the input goes into its inventory file,
// which an open collection has read already, and is read by an inventory of its own.
#include "FuzzTarget.h"

#include "collection/InventoryTestCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/RCollectionInventory.h"

#include <QFile>

#include <cstdlib>

QUELARA_FUZZ_TARGET(inventory_file)
{
    // Never destroyed, as the application; but closed before the program's teardown, since an open
    // collection's thread goes on renewing its access record while Qt's codecs are taken down.
    static inventorytest::InventoryCollection* made = nullptr;
    if (!made) {
        made = new inventorytest::InventoryCollection(inventorytest::dfltStations());
        std::atexit([] {
            if (made->opened)
                made->handle->close();
        });
    }
    inventorytest::InventoryCollection& c = *made;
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
    const QString again = c.dir.path() + "/again.inventory";
    inv.write(again);
    QFile written(again);
    if (fuzz::notesWanted() && written.open(QIODevice::ReadOnly))
        fuzz::note(QString::fromLatin1(written.readAll().toHex()));
    written.remove();
}
