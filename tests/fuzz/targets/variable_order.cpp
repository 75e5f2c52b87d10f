// Variable-order files (".varorder"), read and merged into a display order as the order dialog loads them.
#include "FuzzTarget.h"

#include "dialogs/variables/VarOrderFile.h"

#include <algorithm>

QUELARA_FUZZ_TARGET(variable_order)
{
    const QList<int> ids = parseVarOrder(input);
    // What is written back reads the same.
    if (parseVarOrder(varOrderBytes(ids)) != ids)
        __builtin_trap();
    // Merging only reorders: every variable stays, once.
    const QList<int> order = {0, 1, 2, 3, 4, 32000, 32001};
    QList<int> merged = mergedVarOrder(order, ids);
    std::sort(merged.begin(), merged.end());
    if (merged != order)
        __builtin_trap();
}
