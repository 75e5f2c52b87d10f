// The SeaDataNet exports of the collection manager. The transposed spreadsheet of 200 QELCF6
// stations of 100 samples and 30 FLOAT variables with P01 codes (600,000 value lines), written by the
// benchmark, by turns with pandas DataFrame.to_csv of the same long table in Debian's python3. And
// the P35 aggregation of 200 coded data variables against a vocabulary of 3,000 concepts.

#include "HeadlessApplication.h"
#include "PythonPeer.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "manager/P06Converter.h"
#include "manager/P35Container.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;
constexpr int stationCount = 200;
constexpr int sampleCount = 100;
constexpr int exportedCount = 30;
constexpr int conceptCount = 3000;
constexpr int codedCount = 200;

// Pads the number to six digits, so 7 gives P000007. Collection, decomposition table and
// vocabulary all take their codes from here, which is what makes them match.
QString p01Code(int i)
{
    return QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
}

// A QELCF6 collection of the mandatory meta variables, Depth and count FLOAT variables whose
// comments carry P01 code number i and the unit code.
bool createCoded(const QString& path, int count, bool withStations)
{
    QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    // Depth takes data index 0, so Var0 sits at index 1 and VarN at N + 1.
    QList<V*> vars = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
    vars.first()->setCodesInCommentLabel(QStringLiteral("SDN:P01::ADEPZZ01 SDN:P06::ULAA"));
    for (int v = 0; v < count; ++v) {
        vars << new V(QStringLiteral("Var%1").arg(v), "degC", V::BASIC, 3, V::FLOAT);
        vars.last()->setCodesInCommentLabel(QStringLiteral("SDN:P01::%1 SDN:P06::UPAA").arg(p01Code(v)));
        vars.last()->setQFSet(QELQualityFlagSet::SEADATANET);
    }
    QELCollection maker(path, QString());
    const QEL::Status made = maker.create(metas, vars, 0, QELCollection::Ocean, QELCollection::Profiles,
                                          QELQualityFlagSet::SEADATANET, QELQualityFlagSet::SEADATANET);
    qDeleteAll(metas);
    qDeleteAll(vars);
    if (made != QEL::NoErr)
        return false;
    // The aggregation benchmark needs only the variables and their codes, so it stops here with an
    // empty collection.
    if (!withStations)
        return true;
    RCollection coll(path);
    if (coll.open(QEL::ReadWrite) != QEL::NoErr)
        return false;
    RStation st(&coll, sampleCount);
    std::vector<double> values(sampleCount);
    const QByteArray flags(sampleCount, '1');
    for (int s = 0; s < stationCount; ++s) {
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QStringLiteral("CR%1").arg(s / 50), '0');
        st.setMetaValue(V::METASTATION, QString::number(s + 1), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        // The day stays within 1 to 28, valid in any month. Station 199 lies at longitude 199 and
        // latitude -60 + 99.5 = 39.5.
        const std::pair<V::VarType, double> parts[] = {{V::METALONGITUDE, (s % 360) * 1.0},
                                                       {V::METALATITUDE, -60.0 + s * 0.5},
                                                       {V::METAYEAR, 2001},
                                                       {V::METAMONTH, 5},
                                                       {V::METADAY, 1.0 + s % 28},
                                                       {V::METAHOUR, 12},
                                                       {V::METAMINUTE, 0}};
        for (const auto& part : parts)
            st.setMetaValue(part.first, part.second, '0');
        // Runs to count inclusive because Depth comes before the count coded variables.
        for (int v = 0; v <= count; ++v) {
            for (int r = 0; r < sampleCount; ++r)
                values[size_t(r)] = v == 0 ? 10.0 * (r + 1) : v + r * 0.125 + s * 1e-3;
            st.setRawValues(coll.dataVar(v), sampleCount, values.data(), flags.constData());
        }
        if (st.writeData(-1, false, false) != QEL::NoErr)
            return false;
    }
    return true;
}

// Answers the file dialog with the target; keeps the last message.
class BenchWindow : public RMainWindowServices
{
public:
    QString userDirectory() override { return user; }
    bool getFileNameDlg(const QString&, int, const QString&, const QString&, QString& path, bool,
                        const QString&) override
    {
        // Returning true with a preset path stands for a user who confirmed the dialog, so the
        // export runs without waiting for input.
        path = target;
        return true;
    }
    // The text is kept because the benchmark reads from it how many stations were exported.
    void showMessageBox(const QString&, const QString& text, const QString&, int) override { shown = text; }

    QString user;
    QString target;
    QString shown;
};

// Checks one untimed export in full before timing starts: the message, the file and its number of
// lines. The bytes of that export are also the input of the Python peer, so both sides work on the
// same table.
void BM_TransposedSpreadsheet(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    benchpeer::stayOnOneCore();
    QTemporaryDir dir;
    const QString source = dir.filePath("source.qel");
    if (!createCoded(source, exportedCount, true)) {
        state.SkipWithError("source could not be written");
        return;
    }
    // Declared before the manager that holds a pointer to it, so it outlives the manager. Its user
    // folder ends in a slash because names are appended to it directly.
    BenchWindow window;
    window.user = dir.filePath("user/");
    window.target = dir.filePath("transposed.txt");
    // The header names 16 columns. Each row below has to keep 16 tab-separated fields, with empty
    // ones left as consecutive tabs.
    QByteArray table = "conceptid\tcode\tP01_conceptid\tP01_preflabel\tS06_preflabel\tS07_preflabel\tS27_preflabel\t"
                       "S27_altlabel\tCAS no\tS02_preflabel\tS26_preflabel\tS25_preflabel\tS03_preflabel\t"
                       "S04_preflabel\tS05_preflabel\tS21_preflabel\n";
    for (int v = 0; v < exportedCount; ++v) {
        const QByteArray code = p01Code(v).toLatin1();
        table += "SDN:P01::" + code + "\t" + code + "\thttp://vocab.nerc.ac.uk/collection/P01/current/" + code
            + "/\tTemperature of the water body " + code
            + "\tTemperature\t\tWater body\t\t\t\t\t\t\tDegrees Celsius\tin situ\tcorrected\n";
    }
    // QFile does not create missing folders, so the import folder has to be there before the file
    // is opened.
    QDir().mkpath(window.user + "import");
    QFile decompositions(window.user + "import/P01_param_decompositions.txt");
    if (!decompositions.open(QIODevice::WriteOnly) || decompositions.write(table) != table.size()) {
        state.SkipWithError("decompositions not written");
        return;
    }
    // Closing flushes the buffered rows to disk before the manager is created and the export runs.
    decompositions.close();
    RCollectionManager manager(&window);
    if (!manager.openCollection(source, "$FullScreenMap$", QEL::ReadWrite)) {
        state.SkipWithError("source could not be opened");
        return;
    }
    QVector<int> all(stationCount);
    for (int s = 0; s < stationCount; ++s)
        all[s] = s;
    // The map window's list of valid stations is replaced by all 200 ids, so that the export
    // covers the whole collection.
    manager.currentView()->mapWin->validStations.stationIds = all;

    const auto exportAll = [&] {
        // Cleared before every export, so that a message from an earlier run cannot pass for the
        // result of this one.
        window.shown.clear();
        manager.exportAsSdnTransposedSpreadsht();
    };
    exportAll();
    QFile written(window.target);
    if (!window.shown.startsWith(QString::number(stationCount)) || !written.open(QIODevice::ReadOnly)) {
        state.SkipWithError("export failed");
        return;
    }
    const QByteArray bytes = written.readAll();
    written.close();
    // One header line and 200 x 100 x 30 value lines make 600,001 line ends.
    if (bytes.count('\n') != 1 + stationCount * sampleCount * exportedCount) {
        state.SkipWithError("unexpected line count");
        return;
    }
    benchpeer::PythonPeer peer("SdnTransposedPeer.py", bytes, {});
    if (!peer.isReady()) {
        state.SkipWithError("no python3 peer with pandas");
        return;
    }
    benchpeer::alternate(state, peer, "to_csv", exportAll);
    state.counters["lines"] = bytes.count('\n') - 1;
    state.counters["MB"] = bytes.size() / 1e6;
}

// Times only the call that appends the aggregated variables. Building the vocabulary, reading it
// and removing the appended variables again stay outside the measured time.
void BM_AppendAggregatedVars(benchmark::State& state)
{
    headlessApplicationOf<QApplication>();
    QTemporaryDir dir;
    const QString path = dir.filePath("coded.qel");
    if (!createCoded(path, codedCount, false)) {
        state.SkipWithError("collection could not be written");
        return;
    }
    // Every concept has five contributors; one in ten names variables of the collection.
    QByteArray skos = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rdf:RDF>\n <skos:Collection>\n"
                      "  <owl:versionInfo>1</owl:versionInfo>\n";
    for (int c = 0; c < conceptCount; ++c) {
        // Identifiers count from 1 with five digits: concept 0 becomes EPC00001. Odd concepts
        // carry unit UPAA, even ones UPKA.
        skos += "  <skos:member><skos:Concept><skos:prefLabel>Concept " + QByteArray::number(c)
            + "</skos:prefLabel><dc:identifier>SDN:P35::EPC" + QByteArray::number(c + 1).rightJustified(5, '0')
            + "</dc:identifier><skos:related rdf:resource=\"http://vocab.nerc.ac.uk/collection/P06/current/"
            + (c % 2 ? "UPAA" : "UPKA") + "/\"/>";
        for (int k = 0; k < 5; ++k) {
            // Concept 20 names codes 2, 39, 76, 113 and 150, all below 200 and so in the
            // collection. Concept 21 names 305 to 309, which no variable has. Steps of 37 keep the
            // five codes of a concept distinct, also after the wrap at 200.
            const int code = c % 10 == 0 ? (c / 10 + k * 37) % codedCount : codedCount + c * 5 + k;
            skos += "<skos:narrower rdf:resource=\"http://vocab.nerc.ac.uk/collection/P01/current/"
                + p01Code(code).toLatin1() + "/\"/>";
        }
        skos += "</skos:Concept></skos:member>\n";
    }
    skos += " </skos:Collection>\n</rdf:RDF>\n";
    QFile file(dir.filePath("P35_vocab.xml"));
    if (!file.open(QIODevice::WriteOnly) || file.write(skos) != skos.size()) {
        state.SkipWithError("vocabulary not written");
        return;
    }
    // The container reads the vocabulary by file name, so the written data has to be on disk
    // first.
    file.close();
    P35Container vocabulary(file.fileName(), nullptr);
    RCollection coll(path);
    // A count other than 3,000 means that concepts were lost in parsing, and the timing would
    // cover less work.
    if (vocabulary.size() != conceptCount || coll.open(QEL::ReadWrite) != QEL::NoErr) {
        state.SkipWithError("vocabulary or collection not read");
        return;
    }
    RDrvdVarSet set;
    // The collection now refers to a local object that is destroyed before it, which is why the
    // set is detached again after the loop.
    coll.setDerivedVarSet(&set);
    P06Converter table;
    // The concepts that name variables of the collection are multiples of ten, hence even and in
    // UPKA, while the variables are in UPAA. This row links the two units with factor 1 and offset
    // 273.15: 10 degrees Celsius correspond to 283.15 kelvin.
    table.append("ANY", "SDN:P06::UPAA", "SDN:P06::UPKA", 1, 273.15);
    QELQualityFlagSet generic(QELQualityFlagSet::QEL);
    int appended = 0;
    for (auto _ : state) {
        // The output arguments are made anew in each iteration and before the clock starts, so
        // results do not pile up.
        QList<int> ids;
        QString messages;
        QString description;
        const auto start = std::chrono::steady_clock::now();
        appended
            = vocabulary.appendAggregatedVars(&coll, table, nullptr, &generic, BestOf, 0, ids, messages, description);
        state.SetIterationTime(benchpeer::secondsSince(start));
        // Undoes the append after the time has been taken, so that the next iteration does not
        // start with the variables of this one.
        coll.deleteDerivedVar(-1);
    }
    coll.setDerivedVarSet(nullptr);
    set.clear(false);
    // Holds the result of the last iteration, not a total over all of them.
    state.counters["appended"] = appended;
}

} // namespace

BENCHMARK(BM_TransposedSpreadsheet)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// Manual time is needed because each iteration also does the removal, which wall-clock timing of
// the loop would include.
BENCHMARK(BM_AppendAggregatedVars)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
