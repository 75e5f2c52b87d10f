#include "collection/QELCollectionInfo.h"
#include "import/RSpreadSheetFileReader.h"
#include "util/RMessageList.h"

#include <QStringList>

#include <benchmark/benchmark.h>

#include <memory>

// A labels line of many columns, every second one a flag column, analysed as a new collection is
// set up from it: the import variables with their flag columns, the description of the file's own
// collection and the association of its data variables with that collection. The time per column
// stays flat from 10^4 to 10^6 columns.
namespace {

void BM_AnalyseColumns(benchmark::State& state)
{
    const int pairs = int(state.range(0)) / 2;
    QStringList labels;
    labels.reserve(2 * pairs);
    for (int i = 0; i < pairs; ++i)
        labels << QStringLiteral("V%1 [u]").arg(i) << QStringLiteral("QF");
    const QString line = labels.join(QLatin1Char('\t'));
    for (auto _ : state) {
        RSpreadSheetFileReader reader(nullptr, QStringLiteral("many.txt"), QString());
        RMessageList messages;
        reader.setHeaderAndUnitsLines(&messages, 1, line, -1, QString());
        reader.createImportVarsFromImportFile(&messages, nullptr);
        const std::unique_ptr<QELCollectionInfo> info(new QELCollectionInfo(*reader.collectionInfoFromImportFile()));
        reader.autoConnectTargetDataVars(info.get());
        benchmark::DoNotOptimize(reader.dataVarConnections().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnalyseColumns)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
