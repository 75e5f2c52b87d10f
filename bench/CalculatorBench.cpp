#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "datawindows/RField.h"
#include "dialogs/calculator/DlgCalculatorUtil.h"
#include "science/TEOS10.h"
#include "ui/DlgCustomPage.h"
#include "util/host/RMainWindowServices.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

// The calculator's evaluation of Absolute Salinity over 1,000,000 Practical Salinities (the table text
// and the plot field, the page answered as closed) alternated with python3-gsw's SA_from_SP over the same
// array and the same table text (bench/CalculatorPeer.py).
namespace {

// Answers every page as closed at once.
class ClosingWindow : public RMainWindowServices
{
public:
    int runStandardDialog(QDialog& dialog) override
    {
        dialog.reject();
        return QDialog::Rejected;
    }
};

void BM_AbsoluteSalinityRange_vs_GSW(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    TEOS10::setDataPath((std::string(QUELARA_INSTALL_DIR) + "/include/teos10/gsw_data_v3_0").c_str());
    QTemporaryDir dir;
    ClosingWindow window;
    RMainWindowServices::install(&window);
    DlgCalculatorUtil calculator(&window, dir.filePath(QStringLiteral("settings.cfg")));
    // Row 0 is Absolute Salinity at a pressure, a Practical Salinity and a position.
    const QStringList texts{"300", "30:0.00001:40", "260", "16"};

    benchpeer::PythonPeer peer("CalculatorPeer.py", QByteArray("-"),
                               {"300", "30", "0.00001", "40", "260", "16"});
    if (!peer.isReady()) {
        state.SkipWithError("the python3-gsw peer does not start");
        RMainWindowServices::install(nullptr);
        return;
    }
    int lines = 0;
    const bool ran = benchpeer::alternate(state, peer, "gsw", [&] {
        DlgCalculatorUtil::Evaluation evaluation = calculator.evaluate(texts);
        if (evaluation.field) {
            DlgCustomPage page(&calculator, &window, QStringLiteral("Ocean Calculator"), RUserDrawnWidget::XYPlot,
                               evaluation.field.get());
            page.run();
        }
        lines = evaluation.table.count(QLatin1Char('\n')) - 1;
        benchmark::DoNotOptimize(evaluation.table.constData());
    });
    RMainWindowServices::install(nullptr);
    if (!ran)
        return;
    state.counters["quelara_lines"] = lines;
    state.counters["gsw_lines"] = peer.result().toDouble();
    state.SetItemsProcessed(state.iterations() * 1000000);
}

} // namespace

BENCHMARK(BM_AbsoluteSalinityRange_vs_GSW)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
