/*
 * Recounts the present samples on request; numbers, when there are any, take precedence over
 * texts.
 */
#include "import/RVarDataContainer.h"

#include "collection/DataValues.h"

void RVarDataContainer::updateNonMissDataCount()
{
    if (!values.empty())
        nonMissDataCount = DataValues::nonMissCount(values.data(), static_cast<int>(values.size()));
    else
        nonMissDataCount = DataValues::nonMissCount(texts, QString());
}
