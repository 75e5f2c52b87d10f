/*
 * Measures how long a large view takes to become a document and to be rebuilt from one, how long
 * that document takes to pack and unpack, and what a full history of such documents holds and
 * costs to step through. All benchmarks share one scene, built on first use, and skip with its
 * problem text when the build stopped early. Those that apply documents write into that same
 * shared view, so they check afterwards that its contents still have the expected sizes. A change
 * to the scene therefore shifts the figures of all of them.
 */
#include "../tests/ScriptedWindow.h"
#include "CastCollection.h"
#include "HeadlessApplication.h"
#include "collection/RCollectionInventory.h"
#include "datawindows/RDataWindow.h"
#include "derived/RDrvdVariable.h"
#include "gobjects/RContour.h"
#include "gobjects/RSymbolSet.h"
#include "maps/RMapWindow.h"
#include "maps/RPickStatSet.h"
#include "views/RView.h"
#include "views/RViewDoc.h"
#include "views/RViewHistory.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

// The snapshot every undo step takes of a large view, and the way back: toDomDocument and
// fromDomDocument (which loads no data; the windows load when they are drawn) of a view with eleven
// data windows, 5,000 picked stations, a symbol set of 50,000 points on the map, 40 contour levels and
// 30 derived variables; what the 20 undo steps of the history hold in memory, and one undo and redo.
namespace {

// Must stay at or above pickCount, since the picks use the station ids from 0 to pickCount - 1.
constexpr int castCount = 6000;
constexpr int pickCount = 5000;
constexpr int symbolPoints = 50000;
constexpr int contourLevels = 40;
constexpr int derivedCount = 30;

// Bytes in use in the malloc arenas as glibc counts them. Unlike peak resident memory this figure
// drops when blocks are freed, so the difference of two readings gives what was kept in between.
size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The members are destroyed in reverse order: the view goes first, then the collection and the
// window it was given as plain pointers. Keep that order when adding members.
struct SnapshotView
{
    SnapshotView()
    {
        headlessApplicationOf<QApplication>();
        castbench::CastCollection casts({{"Depth", "m"}, {"Temperature", "degC"}, {"Salinity", ""}}, castCount, 4,
                                        [](int k, std::vector<std::vector<double>>& columns, double& lon,
                                           double& lat) {
                                            for (int i = 0; i < 4; ++i) {
                                                columns[0][size_t(i)] = 10.0 * i;
                                                columns[1][size_t(i)] = 20.0 - i;
                                                columns[2][size_t(i)] = 35.0;
                                            }
                                            lon = -40 + 0.01 * k;
                                            lat = 10 + 0.005 * k;
                                        });
        // Each early return leaves a text in problem, and the benchmarks test that before they
        // touch view, which may still be null.
        if (!casts.isOpen()) {
            problem = "the casts could not be written";
            return;
        }
        // The path is copied out first because the reset destroys the object that supplies it. The
        // file is then opened afresh through a collection that this struct owns and that outlives
        // the constructor.
        const QString path = casts.coll->filePath();
        casts.coll.reset();
        collection = std::make_unique<RCollection>(path);
        const QEL::Status opened = collection->open(QEL::ReadOnly);
        // A collection that reports itself read-only counts as opened, since nothing here writes
        // to it. The inventory is loaded only after a successful open.
        if ((opened != QEL::NoErr && opened != QEL::CollReadOnly) || !collection->loadCollectionInventory(false, false)) {
            problem = "the casts could not be opened";
            return;
        }
        view = std::make_unique<RView>(&window, collection.get(), QStringLiteral("$FullScreenMap$"));
        RMapWindow* map = view->mapWin;
        if (!map) {
            problem = "the layout has no map";
            return;
        }
        // Station and scatter windows in a 4 x 3 grid of 6 x 5 cm cells.
        for (int k = 0; k < 11; ++k) {
            // Even k gives STATION and odd k SCATTER, so six and five windows. Cells fill row by
            // row: k = 6 is column 2, row 1, placed at 1 + 13 = 14 and 1 + 5.5 = 6.5 cm. The
            // twelfth cell stays empty.
            const auto scope = k % 2 == 0 ? RDataWindow::STATION : RDataWindow::SCATTER;
            view->appendDataWindow(nullptr, scope, 5, 1 + 6.5 * (k % 4), 4, 1 + 5.5 * (k / 4), 1 + k % 2, false, 0,
                                   true, k % 3 == 0 ? 2 : -1, false);
        }
        if (view->dataWins.size() != 11) {
            problem = "the data windows could not be made";
            return;
        }

        RPickStatSet& picks = map->pickedStations;
        // The remainders vary the style from pick to pick, so neighbouring entries differ in the
        // document. Pick 100, for example, gets symbol 4, colour value 10 and alignment 1.
        for (int id = 0; id < pickCount; ++id)
            picks.append(id, SymbolType(id % 8), id % 15, lwThin, id % 15, id % 15, lsSolid,
                         RTextAlign(RTextAlign::TA(id % 9)));

        std::vector<double> xs(symbolPoints), ys(symbolPoints);
        for (int i = 0; i < symbolPoints; ++i) {
            // The factor 120.0 keeps the division in floating point. x runs from -60 to just under
            // 60, and y in the next line from -30 to just under 35.
            xs[size_t(i)] = -60 + 120.0 * i / symbolPoints;
            ys[size_t(i)] = -30 + 0.0013 * i;
        }
        map->gObjList.prepend(new RSymbolSet(map, xs.data(), ys.data(), symbolPoints, stDiamond, 1.2, 3, 1, lwThin,
                                             lsSolid, 5, lwThin, lsSolid, true, QStringLiteral("Floats"), false, true,
                                             false));

        QMap<double, RContourSpec> levels;
        // The levels are 0, 0.5 and so on up to 19.5. The map is keyed by value, so they must be
        // distinct for all 40 to remain, which restored() counts on the first data window.
        for (int k = 0; k < contourLevels; ++k)
            levels.insert(0.5 * k, RContourSpec(0.5 * k));
        view->dataWins.first()->setContourProperties(&levels, true, false);

        const DRVDVART::VarType kinds[] = {DRVDVART::DAYOFYEAR, DRVDVART::YEAR, DRVDVART::MONTHOFYEAR,
                                           DRVDVART::DAYOFMONTH, DRVDVART::STATIONNO};
        // The five kinds take turns, six variables of each. The numbered names keep the entries
        // distinct.
        for (int k = 0; k < derivedCount; ++k) {
            QEL::Status status;
            QString message;
            auto* var = new RDrvdVariable(status, message, collection.get(), QStringLiteral("Derived %1").arg(k), "",
                                          kinds[k % 5], 2, {}, {}, {}, {}, nullptr);
            if (collection->appendDerivedVar(var, QEL::missINT32) < 0) {
                problem = "a derived variable could not be made";
                return;
            }
        }
        // Reached only when every step above succeeded. Until then the initial text or a specific
        // reason remains.
        problem.clear();
    }

    // What a reader needs to see that the document came back whole.
    bool restored() const
    {
        // Compares counts only, not values or styles. The numbers must match what the constructor
        // builds, including the 11 windows. The map is read from the view again here because
        // applying a document may replace it.
        const RMapWindow* map = view->mapWin;
        if (!map || map->pickedStations.count() != pickCount || view->dataWins.size() != 11)
            return false;
        const RSymbolSet* set = nullptr;
        // The type is tested before the cast, as the list can hold other kinds of objects. With
        // several symbol sets the last one would be checked.
        for (RGObject* o : map->gObjList)
            if (o->objType == otSymbolSet)
                set = static_cast<const RSymbolSet*>(o);
        return set && int(set->x.size()) == symbolPoints
            && view->dataWins.first()->contourSpecs.size() == contourLevels;
    }

    ScriptedWindow window;
    std::unique_ptr<RCollection> collection;
    std::unique_ptr<RView> view;
    // Empty once the view is built.
    std::string problem = "not built";
};

SnapshotView& bigView()
{
    // Built once, on the first call, and kept until the process ends. A failed build is not
    // retried, so every later benchmark skips with the same text.
    static SnapshotView view;
    return view;
}

void BM_ToDomDocument(benchmark::State& state)
{
    SnapshotView& v = bigView();
    if (!v.problem.empty()) {
        state.SkipWithError(v.problem.c_str());
        return;
    }
    for (auto _ : state) {
        QDomDocument document = RViewDoc::toDomDocument(v.view.get());
        benchmark::DoNotOptimize(document);
    }
    // Serialised once more after the timed loop, so the conversion to text does not count towards
    // the time.
    state.counters["text bytes"] = double(RViewDoc::toDomDocument(v.view.get()).toByteArray(0).size());
}
BENCHMARK(BM_ToDomDocument)->Unit(benchmark::kMillisecond);

void BM_FromDomDocument(benchmark::State& state)
{
    SnapshotView& v = bigView();
    if (!v.problem.empty()) {
        state.SkipWithError(v.problem.c_str());
        return;
    }
    // Taken once before the loop: each iteration applies the same document to the view it came
    // from, so the state stays the same from one pass to the next.
    const QDomDocument document = RViewDoc::toDomDocument(v.view.get());
    for (auto _ : state)
        RViewDoc::fromDomDocument(v.view.get(), document, false);
    if (!v.restored())
        state.SkipWithError("the view did not come back whole");
}
BENCHMARK(BM_FromDomDocument)->Unit(benchmark::kMillisecond);

// The history at its limit: 20 undo steps and the current snapshot, each a whole document.
void BM_TwentyUndoSteps(benchmark::State& state)
{
    SnapshotView& v = bigView();
    if (!v.problem.empty()) {
        state.SkipWithError(v.problem.c_str());
        return;
    }
    double heldBytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        // The history lives inside the loop body, so its memory is released before the next
        // iteration takes its starting reading. It calls back into the view for each snapshot.
        RViewHistory history(RViewHistory::SnapshotCallback(v.view.get(), &RView::toDomDocument), false);
        for (int k = 0; k < RViewHistory::maxUndoSteps; ++k)
            history.addUndoStep(QStringLiteral("Step %1").arg(k));
        heldBytes = double(heapInUse() - before);
        benchmark::DoNotOptimize(history.undoList().size());
    }
    state.counters["held MB"] = heldBytes / (1024.0 * 1024.0);
    // The extra one is the current snapshot: with 20 steps the total is divided by 21.
    state.counters["MB per step"] = heldBytes / (1024.0 * 1024.0) / (RViewHistory::maxUndoSteps + 1);
}
BENCHMARK(BM_TwentyUndoSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

// One undo and one redo of the view at the history's limit, each applying its document to the view.
void BM_UndoRedoStep(benchmark::State& state)
{
    SnapshotView& v = bigView();
    if (!v.problem.empty()) {
        state.SkipWithError(v.problem.c_str());
        return;
    }
    // The library may call this function several times while it settles the iteration count.
    // Starting from an empty history gives every call the same number of steps.
    v.view->resetHistory(false);
    for (int k = 0; k < RViewHistory::maxUndoSteps; ++k)
        v.view->addUndoStep(QStringLiteral("Step %1").arg(k));
    for (auto _ : state) {
        // The redo takes back the undo, so each iteration starts at the newest step and never runs
        // out of steps. The time covers both directions together.
        v.view->undo(1);
        v.view->redo(1);
    }
    if (!v.restored())
        state.SkipWithError("the view did not come back whole");
}
BENCHMARK(BM_UndoRedoStep)->Unit(benchmark::kMillisecond);

// What a step costs before the view reads it: the kept bytes back to a document.
void BM_UnpackSnapshot(benchmark::State& state)
{
    SnapshotView& v = bigView();
    if (!v.problem.empty()) {
        state.SkipWithError(v.problem.c_str());
        return;
    }
    // Packing happens once, outside the timing. The same bytes are then unpacked in each
    // iteration, and their size is reported below.
    const QByteArray kept = RViewHistory::packed(RViewDoc::toDomDocument(v.view.get()));
    for (auto _ : state) {
        QDomDocument document = RViewHistory::unpacked(kept);
        benchmark::DoNotOptimize(document);
    }
    state.counters["kept MB"] = double(kept.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_UnpackSnapshot)->Unit(benchmark::kMillisecond);

// And the other way: a document to the kept bytes.
void BM_PackSnapshot(benchmark::State& state)
{
    SnapshotView& v = bigView();
    if (!v.problem.empty()) {
        state.SkipWithError(v.problem.c_str());
        return;
    }
    // The document is made before the loop, so only the packing is timed and not the walk through
    // the view.
    const QDomDocument document = RViewDoc::toDomDocument(v.view.get());
    for (auto _ : state) {
        QByteArray kept = RViewHistory::packed(document);
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(BM_PackSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
