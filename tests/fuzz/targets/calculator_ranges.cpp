// The calculator's input texts (typed, or stored as "Value<id>" in the program settings), one per
// line, parsed and walked as an evaluation walks them.
#include "FuzzTarget.h"

#include "dialogs/calculator/OCIndexer.h"

#include <QStringList>

QUELARA_FUZZ_TARGET(calculator_ranges)
{
    QStringList texts = QString::fromUtf8(input).split(QLatin1Char('\n'));
    // A catalogue entry takes at most nine inputs.
    while (texts.size() > 9)
        texts.removeLast();
    OCIndexer indexer(texts.size());
    for (int k = 0; k < texts.size(); ++k)
        if (indexer.setInputVarProperties(k, texts.at(k)) < 1)
            return;
    const int combinations = indexer.size();
    if (combinations < 1 || combinations > 100000)
        return;
    int visited = 0;
    for (const double* values = indexer.firstInputValues(); values; values = indexer.nextInputValues()) {
        (void)indexer.currentInputValuesAsString(QStringLiteral("\t"));
        ++visited;
    }
    if (visited != combinations)
        __builtin_trap();
}
