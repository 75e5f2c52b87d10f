// The station data editor on one station of 100,000 samples in a QELCF6 collection: opening it,
// Select All, a flag change and OK (the station written and 5,000 "EDITFLAGS" records), against
// writing the same station with QELStation::writeData alone, by turns in the same run. The aim: the
// whole edit at most 3 × the bare write, the opening under 1 s.

#include "HeadlessApplication.h"
#include "PeerRuns.h"
#include "app/RMainWindow.h"
#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "dialogs/variables/DlgEditData.h"
#include "manager/RCollectionManager.h"
#include "ui/DlgSelectItem.h"
#include "views/RView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using V = QELVariable;

constexpr int samples = 100000;
constexpr int temperature = 1;

bool writeCollection(const QString& path)
{
    QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    QList<V*> datas {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
    {
        QELCollection made(path, QString());
        const QEL::Status status = made.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                               QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        qDeleteAll(metas);
        qDeleteAll(datas);
        if (status != QEL::NoErr)
            return false;
    }
    RCollection coll(path);
    if (coll.open(QEL::ReadWrite) != QEL::NoErr)
        return false;
    RStation st(&coll, samples);
    std::vector<double> depth(samples), temp(samples);
    for (int s = 0; s < samples; ++s) {
        depth[std::size_t(s)] = 0.5 * (s + 1);
        temp[std::size_t(s)] = 20.0 - 1e-4 * s;
    }
    const QByteArray flags(samples, '0');
    st.initializeMetaVars();
    st.setMetaValue(V::METACRUISE, QStringLiteral("C1"), '0');
    st.setMetaValue(V::METASTATION, QStringLiteral("1"), '0');
    st.setMetaValue(V::METATYPE, QStringLiteral("C"), '0');
    st.setMetaValue(V::METALONGITUDE, 10.0, '0');
    st.setMetaValue(V::METALATITUDE, 40.0, '0');
    st.setMetaValue(V::METAYEAR, 2020.0, '0');
    st.setMetaValue(V::METAMONTH, 6.0, '0');
    st.setMetaValue(V::METADAY, 15.0, '0');
    st.setRawValues(coll.dataVar(0), samples, depth.data(), flags.constData());
    st.setRawValues(coll.dataVar(1), samples, temp.data(), flags.constData());
    return st.writeData(-1, false, false) == QEL::NoErr;
}

struct Written
{
    QTemporaryDir dir;
    QString path = dir.filePath("edit.qel");
    bool ok = writeCollection(path);
};

Written& written()
{
    static Written w;
    return w;
}

bool click(QDialog& form, const char* name)
{
    auto* button = form.findChild<QAbstractButton*>(QLatin1String(name));
    if (button)
        button->click();
    return button;
}

// A main window without its start: the editor's clicks are its answers, the flag alternating.
class EditingWindow : public RMainWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        QDialog* form = dialog.form();
        if (!form)
            return false;
        if (dialog.dialogName() == QLatin1String("DlgEditData")) {
            opened = timer.nsecsElapsed() * 1e-9;
            click(*form, "selectAllButton");
            click(*form, "cqfButton");
            click(*form, "okButton");
        } else if (auto* choice = dynamic_cast<DlgSelectItem*>(&dialog)) {
            choice->setCurrentRow(flagPosition);
            click(*form, "okButton");
        }
        return false;
    }

    QElapsedTimer timer;
    double opened = 0;
    int flagPosition = 0;
};

// The edit and, by turns in the same run, the floor: the same station read and written back through
// the station alone, its flags changed as the edit changes them. The collection is the one the editor
// writes, open through the collection manager.
void BM_EditVsBareWrite(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    if (!written().ok) {
        state.SkipWithError("collection could not be written");
        return;
    }
    auto* window = new EditingWindow;
    RCollectionManager manager;
    if (!manager.openCollection(written().path, QStringLiteral("$FullScreenMap$"), QEL::ReadWrite)) {
        state.SkipWithError("collection could not be opened");
        delete window;
        return;
    }
    RCollection* coll = manager.collection();
    RView* view = manager.currentView();
    view->currentChanged(0, 0, true);
    window->setCurrentVariable(RVarIdentifier(temperature, RVarIdentifier::DataVar));
    const QELQualityFlagSet scheme = coll->dataVar(temperature)->qfSet();
    std::vector<double> openings;
    int editRound = 0;
    int writeRound = 0;
    const auto edit = [&]() -> double {
        window->flagPosition = scheme.indexOf(editRound++ % 2 ? '0' : '4');
        const benchpeer::Stopwatch watch;
        window->timer.start();
        RStation station(coll, samples);
        if (station.readData(0) != QEL::NoErr)
            return -1;
        DlgEditData dialog(window, &station, coll, view);
        if (dialog.exec() != QDialog::Accepted || dialog.recordTags().size() != samples / 20)
            return -1;
        const double seconds = watch.stop();
        openings.push_back(window->opened);
        return seconds;
    };
    const auto bareWrite = [&]() -> double {
        const char flag = writeRound++ % 2 ? '0' : '4';
        const benchpeer::Stopwatch watch;
        QELStation st(coll, samples);
        if (st.readData(0) != QEL::NoErr)
            return -1;
        char* flags = st.qfData(coll->dataVar(temperature));
        for (int s = 0; s < samples; ++s)
            flags[s] = flag;
        if (st.writeData(0, true, true) != QEL::NoErr)
            return -1;
        return watch.stop();
    };
    if (benchpeer::alternateTimed(state, "bare_write", edit, bareWrite))
        state.counters["open_s"] = benchpeer::median(openings);
    manager.closeCollection(true, false);
    delete window;
}
BENCHMARK(BM_EditVsBareWrite)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
