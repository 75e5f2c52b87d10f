#include "import/RImportStation.h"

#include "collection/QEL.h"

#include <algorithm>

int RImportStation::sampleCount() const
{
    if (containers.isEmpty())
        return 0;
    const RVarDataContainer& first = containers.first();
    return std::max(static_cast<int>(first.values.size()), static_cast<int>(first.texts.size()));
}

const RVarDataContainer* RImportStation::varDataContainer(int varID) const
{
    const auto it = containers.constFind(varID);
    return it == containers.constEnd() ? nullptr : &it.value();
}

uint32_t RImportStation::metaStringID(int index) const
{
    return metaStringIDs.value(index, QEL::largeUINT32);
}

void RImportStation::setMetaValue(int index, const QString& text, char flag, uint32_t stringID)
{
    metaValues.insert(index, text);
    metaFlags.insert(index, flag);
    metaStringIDs.insert(index, stringID);
}
