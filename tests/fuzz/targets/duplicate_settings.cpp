// The duplicate scan's group of a collection's settings file, as its set-up dialog reads the
// meta-variable id lists saved there.
#include "FuzzTarget.h"

#include "dialogs/selection/DlgDuplicateTol.h"
#include "util/RConfig.h"

QUELARA_FUZZ_TARGET(duplicate_settings)
{
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("settings"), input);
    const RConfig settings(path, nullptr, DlgDuplicateTol::settingsGroup);
    for (const QString& key : {DlgDuplicateTol::checkIdsKey, DlgDuplicateTol::outputIdsKey}) {
        const QList<int> ids = DlgDuplicateTol::savedIds(settings, key);
        const bool present = settings.groupEntryKeys().contains(key);
        // An absent list is the cruise label alone; a saved one holds no more ids than parts.
        if (!present && ids != QList<int> {0})
            __builtin_trap();
        if (present && ids.size() > settings.getEntry(key).count(QLatin1Char(',')) + 1)
            __builtin_trap();
    }
}
