// The station data editor on one station of 100,000 samples in a QELCF6 collection: opening it,
// Select All, a flag change and OK (the station written and 5,000 "EDITFLAGS" records), against
// writing the same station with QELStation::writeData alone. The aim: the whole edit at most
// 3 × the bare write, the opening under 1 s.

#include "HeadlessApplication.h"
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

void BM_EditAllFlags(benchmark::State& state)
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
    double openings = 0;
    int round = 0;
    for (auto _ : state) {
        window->flagPosition = scheme.indexOf(round++ % 2 ? '0' : '4');
        window->timer.start();
        RStation station(coll, samples);
        if (station.readData(0) != QEL::NoErr) {
            state.SkipWithError("station read failed");
            break;
        }
        DlgEditData dialog(window, &station, coll, view);
        if (dialog.exec() != QDialog::Accepted || dialog.recordTags().size() != samples / 20) {
            state.SkipWithError("the edit was not written");
            break;
        }
        openings += window->opened;
    }
    state.counters["open_s"] = state.iterations() ? openings / double(state.iterations()) : 0.0;
    manager.closeCollection(true, false);
    delete window;
}
BENCHMARK(BM_EditAllFlags)->Iterations(3)->Unit(benchmark::kMillisecond);

// The floor: the station read and written back through the station alone.
void BM_BareStationWrite(benchmark::State& state)
{
    if (!written().ok) {
        state.SkipWithError("collection could not be written");
        return;
    }
    QELCollection coll(written().path, QString());
    if (coll.open(QEL::ReadWrite) != QEL::NoErr) {
        state.SkipWithError("collection could not be opened");
        return;
    }
    QELStation st(&coll, samples);
    int round = 0;
    for (auto _ : state) {
        if (st.readData(0) != QEL::NoErr) {
            state.SkipWithError("station read failed");
            return;
        }
        char* flags = st.qfData(coll.dataVar(temperature));
        const char flag = round++ % 2 ? '0' : '4';
        for (int s = 0; s < samples; ++s)
            flags[s] = flag;
        if (st.writeData(0, true, true) != QEL::NoErr) {
            state.SkipWithError("station write failed");
            return;
        }
    }
}
BENCHMARK(BM_BareStationWrite)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
