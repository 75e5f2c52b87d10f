// The station filter's Availability page over 5,000 data variables, 2,500 of them required (every
// other one): one Ctrl press on a row, which the page answers with the "*" marks, the selection and
// the count rebuilt from the working list. The floor, in the same run, is a list of the same rows
// that only has its 5,000 row texts set and the same 2,500 rows selected; the goal is at most twice
// the floor.

#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "collops/RStationFilter.h"
#include "dialogs/selection/DlgStationFilter.h"
#include "maps/RGeographicMap.h"
#include "views/RView.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int variableCount = 5000;

// A collection of the data variables, one cast of one sample; made once.
struct WideCollection
{
    WideCollection()
    {
        for (int i = 0; i < variableCount; ++i)
            names.push_back(QByteArray("Var ") + QByteArray::number(i));
        std::vector<castbench::Variable> variables;
        for (const QByteArray& name : names)
            variables.push_back({name.constData(), "umol/kg"});
        casts = std::make_unique<castbench::CastCollection>(
            variables, 1, 1, [](int, std::vector<std::vector<double>>& columns, double& lon, double& lat) {
                for (auto& column : columns)
                    column[0] = 1;
                lon = 10;
                lat = 50;
            });
    }

    std::vector<QByteArray> names;
    std::unique_ptr<castbench::CastCollection> casts;
};

WideCollection& wideCollection()
{
    static WideCollection made;
    return made;
}

// The application and the collection of a benchmark; null, the benchmark skipped, when the
// collection cannot be written.
RCollection* preparedCollection(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    WideCollection& wide = wideCollection();
    if (!wide.casts->isOpen()) {
        state.SkipWithError("the collection cannot be written");
        return nullptr;
    }
    return wide.casts->coll.get();
}

// Every other variable required.
QList<int> everyOther()
{
    QList<int> ids;
    for (int i = 0; i < variableCount; i += 2)
        ids << i;
    return ids;
}

// Presses row 1 with Ctrl: it is added to the required rows, and taken away by the next press.
void pressRow(QListWidget* list)
{
    const QPointF at = list->visualItemRect(list->item(1)).center();
    QWidget* viewport = list->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at.toPoint()), Qt::LeftButton,
                      Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at.toPoint()), Qt::LeftButton,
                        Qt::NoButton, Qt::ControlModifier);
    QApplication::sendEvent(viewport, &release);
}

void BM_AvailabilityPress(benchmark::State& state)
{
    RCollection* coll = preparedCollection(state);
    if (!coll)
        return;
    RView view(nullptr, coll);
    view.deleteDataWindows();
    view.setMapWin(nullptr);
    delete view.geoMap;
    view.geoMap = new RGeographicMap(-180, 180, -90, 90, RMapLayerSeries(), false);
    auto* filter = new RStationFilter(coll, view.geoMap);
    filter->setRequiredVarIDs(everyOther(), false);
    view.setStationFilter(filter);
    DlgStationFilter dialog(nullptr, &view, false, DlgStationFilter::AvailabilityPage);
    dialog.QDialog::setVisible(true);
    QCoreApplication::processEvents();
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("requiredVarList"));
    // The press must reach the page: one adds row 1, the next takes it away again.
    pressRow(list);
    const int added = list->selectionModel()->selectedRows().size();
    const bool marked = list->item(1)->text().startsWith(QLatin1Char('*'));
    pressRow(list);
    if (added != variableCount / 2 + 1 || !marked || list->selectionModel()->selectedRows().size() != added - 1) {
        state.SkipWithError("the press does not change the required rows");
        return;
    }
    for (auto _ : state)
        pressRow(list);
    state.counters["rows"] = list->count();
    state.counters["selected_at_end"] = list->selectionModel()->selectedRows().size();
}

// The same rows and selections set on a plain list: what any rebuild of the page costs at least.
void BM_AvailabilityFloor(benchmark::State& state)
{
    RCollection* coll = preparedCollection(state);
    if (!coll)
        return;
    QStringList labels;
    for (int i = 0; i < variableCount; ++i)
        labels << coll->dataVar(i)->fullLabel(false, true);
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.resize(480, 320);
    list.addItems(labels);
    list.show();
    QCoreApplication::processEvents();
    const QList<int> required = everyOther();
    int round = 0;
    for (auto _ : state) {
        // Row 1 joins and leaves the required rows in turn, as the press does.
        const bool withRow1 = (++round % 2) != 0;
        QItemSelection selection;
        for (int row = 0; row < variableCount; ++row) {
            const bool marked = row % 2 == 0 || (row == 1 && withRow1);
            list.item(row)->setText((marked ? QStringLiteral("* ") : QStringLiteral("  ")) + labels.at(row));
            if (marked)
                selection.select(list.model()->index(row, 0), list.model()->index(row, 0));
        }
        list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }
    state.counters["rows"] = list.count();
    state.counters["selected_at_end"] = list.selectionModel()->selectedRows().size();
}

} // namespace

BENCHMARK(BM_AvailabilityPress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AvailabilityFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
