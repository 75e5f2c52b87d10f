// The path properties dialog on a digitised track of 10,000 and of 100,000 nodes: opened offscreen,
// one node typed into its table and OK (every node compared, the path prepared again). No outside
// program offers a peer; the aim is linear growth, 100,000 nodes at most 12 times 10,000 in one run.

#include "HeadlessApplication.h"
#include "dialogs/views/DlgGOPath.h"
#include "drawing/RWindow.h"
#include "gobjects/RPath.h"
#include "views/RView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_OpenAndAcceptPath(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    const int n = int(state.range(0));
    RView view(nullptr, nullptr);
    RWindow* canvas = view.window(-1, true);
    std::vector<double> x(static_cast<size_t>(n));
    std::vector<double> y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = 1 + 10.0 * i / n;
        y[size_t(i)] = 5 + std::sin(0.01 * i);
    }
    auto* path = new RPath(canvas, otPolyline, ptDefault, x.data(), y.data(), n, -1, -1, 12, lwMedium, lsSolid, false,
                           tmNone, 1, tmNone, 1, true, false, false);
    canvas->gObjList.prepend(path);
    int accepted = 0;
    int round = 0;
    for (auto _ : state) {
        DlgGOPath dialog(nullptr, &view, GOIdentifier(-1, 0, -1), false, 0);
        // The modal run starts first; the typing and OK come from its event loop.
        QTimer::singleShot(0, &dialog, [&dialog, n, &round] {
            QAbstractItemModel* model = dialog.findChild<QTableView*>("nodeTable")->model();
            model->setData(model->index(n / 2, 1), QString::number(7 + (++round % 2)), Qt::EditRole);
            dialog.findChild<QAbstractButton*>("okButton")->click();
        });
        accepted += dialog.exec() == QDialog::Accepted ? 1 : 0;
    }
    state.counters["accepted"] = accepted;
}

} // namespace

BENCHMARK(BM_OpenAndAcceptPath)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
