// The association dialogs of an interactive import with many variables: 100 clicks on
// "Associate" in a dialog of n sources and n targets of which two thirds come associated. Each
// click rewrites the markers and counts, which must not scan the map once per row: the time per
// click at 3,000 rows should stay within 12 times that at 300. No outside program offers a peer.

#include "collection/QELCollectionInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "dialogs/import/DlgAssociateMetaVars.h"
#include "dialogs/import/DlgImportOptions.h"
#include "import/RFileReader.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "HeadlessApplication.h"

namespace {

using V = QELVariable;
// With 300 rows exactly 100 sources start out free (2, 5, ... 299), just enough for these clicks;
// more clicks or fewer rows would run out of pairs.
constexpr int clicks = 100;

// One dialog with everything it works on. The dialog gets plain pointers to the lists, maps and
// objects held here, so they have to outlive it.
struct Setup
{
    explicit Setup(int n, bool meta)
    {
        // The dialogs are widgets, which need a QApplication; the QGuiApplication of
        // headlessApplication() would not do.
        headlessApplicationOf<QApplication>();
        QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        QELVarPtrList datas;
        // Two thirds of the sources meet a target of their name and units.
        for (int i = 0; i < n; ++i) {
            const QString name = QStringLiteral("Var%1").arg(i);
            auto* target = new V(name, QStringLiteral("u"), 2, QELQualityFlagSet::QEL, meta ? V::METABASIC : V::BASIC,
                                 V::FLOAT, 4);
            (meta ? metas : datas).append(target);
            // Sources 0 and 1 are named "Var0" and "Var1" like their targets, while source 2
            // becomes "Free2". That leaves both source 2 and target "Var2" without a partner, so
            // free sources and free targets come in equal numbers.
            sources << new RImportVariable(i % 3 == 2 ? QStringLiteral("Free%1").arg(i) : name, QStringLiteral("u"), 2,
                                           meta ? V::METABASIC : V::BASIC, V::FLOAT, 4, QELQualityFlagSet::QEL, QString());
        }
        // In the meta case all generated targets went into metas, and this single variable keeps
        // the data list from being empty.
        if (datas.isEmpty())
            datas.append(new V(QStringLiteral("Depth"), QStringLiteral("m"), 1, QELQualityFlagSet::QEL, V::BASIC,
                               V::FLOAT, 4));
        info = std::make_unique<QELCollectionInfo>(metas, datas, 0, QELCollectionInfo::KeyVarMap(), QELCollection::Ocean,
                                                   QELCollection::Profiles, QELQualityFlagSet::QEL,
                                                   QELQualityFlagSet::QEL);
        importer = std::make_unique<RImporter>(nullptr, RImporter::SpreadsheetAction);
        reader = std::make_unique<RFileReader>(importer.get(), QStringLiteral("/tmp/none.txt"), QString());
        if (meta)
            dialog = std::make_unique<DlgAssociateMetaVars>(nullptr, importer.get(), reader.get(), &sources,
                                                            info.get(), &clones, &map);
        else
            dialog = std::make_unique<DlgImportOptions>(nullptr, importer.get(), &sources, info.get(), &empty, &clones,
                                                        &map, nullptr, false);
        // The names must be the object names used in both dialogs: findChild() returns null for a
        // name it does not find, and click() uses the three pointers directly.
        sourceList = dialog->findChild<QListWidget*>(QStringLiteral("sourceList"));
        targetList = dialog->findChild<QListWidget*>(QStringLiteral("targetList"));
        associate = dialog->findChild<QAbstractButton*>(QStringLiteral("associateButton"));
    }
    ~Setup()
    {
        // The dialog goes first because it points to clones, map and sources. The connectors and
        // the sources are held by plain pointers and need explicit deletion; the members left are
        // then destroyed in reverse order, the reader before the importer it was built with.
        dialog.reset();
        RImporter::deleteTemplateConnectors(&clones, &map);
        qDeleteAll(sources);
    }
    // The next free source onto the next free target.
    void click(int& source, int& target)
    {
        // A row whose text starts with a space is still free. Both positions are the caller's and
        // only move forward, so a row associated by one click is stepped over by the next, and the
        // search does not start again from the top.
        while (source < sourceList->count() && sourceList->item(source)->text().at(0) != ' ')
            ++source;
        while (target < targetList->count() && targetList->item(target)->text().at(0) != ' ')
            ++target;
        sourceList->setCurrentRow(source);
        targetList->setCurrentRow(target);
        associate->click();
    }

    QList<RImportVariable*> sources;
    QList<RImportVariable*> clones;
    RFileReader::ChosenConnections map;
    RFileReader::ChosenConnections empty;
    std::unique_ptr<QELCollectionInfo> info;
    std::unique_ptr<RImporter> importer;
    std::unique_ptr<RFileReader> reader;
    std::unique_ptr<QDialog> dialog;
    QListWidget* sourceList = nullptr;
    QListWidget* targetList = nullptr;
    QAbstractButton* associate = nullptr;
};

// Each iteration builds a fresh dialog, as the clicks use up its free rows. Only the clicks lie
// between the two clock readings, so building and destroying the set-up is left out.
void associateClicks(benchmark::State& state, bool meta)
{
    const int n = int(state.range(0));
    int connectors = 0;
    for (auto _ : state) {
        Setup setup(n, meta);
        // Read before the first click, so it counts the connections the dialog made by itself.
        connectors = setup.map.size();
        int source = 0;
        // The meta list opens with the mandatory variables, ahead of the generated targets, so the
        // search starts further down there.
        int target = meta ? 11 : 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < clicks; ++i)
            setup.click(source, target);
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        // The reported time is that of one click: 50 ms for the 100 clicks gives 500 microseconds.
        state.SetIterationTime(spent.count() / clicks);
    }
    state.counters["connectors"] = connectors;
}

void BM_ImportOptionsAssociate(benchmark::State& state)
{
    associateClicks(state, false);
}

void BM_MetaVarsAssociate(benchmark::State& state)
{
    associateClicks(state, true);
}

} // namespace

BENCHMARK(BM_ImportOptionsAssociate)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);
BENCHMARK(BM_MetaVarsAssociate)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3);
