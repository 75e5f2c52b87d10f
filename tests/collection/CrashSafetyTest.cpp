/*
 * Starts this same test program again as a child that appends stations to a QEL collection, kills
 * it, then reopens the collection and compares each counted station with what it should hold.
 * Station contents follow from index and format alone, so parent and child share only the path,
 * passed in an environment variable, and the OPEN, DONE, ERR and REFUSED lines the child prints.
 * The fixture creates the collection, and its lastCount carries the station count from one round
 * to the next. The crash tests run once for each of the two formats.
 */
#include "collection/QELCollection.h"

#include "collection/PCollection.h"
#include "collection/QELCollectionInventory.h"
#include "collection/QELStation.h"
#include "util/RConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>

// A second process appends stations and is killed with SIGKILL at random moments. After every
// kill the collection must open read-write, and every station that the process reported as
// written, and the one it was writing if that one was counted, must read back whole.

namespace {
using V = QELVariable;

// Also the switch for the child's role: without this variable the child test skips itself, so a
// plain run of the whole program appends nothing.
const char* childPathVariable = "QUELARA_CRASH_CHILD_PATH";
// Must match the suite and test name of the child test below. It also keeps the child from running
// the crash tests and starting children of its own.
const char* childFilter = "--gtest_filter=CrashSafetyChildProcess.AppendStations";
// Stations a child appends at most; it is always killed long before.
constexpr int childStationLimit = 100000;
constexpr int timeoutMs = 30000;

// Flags of the QEL scheme other than its missing-value flag, which a write may change.
char flag(int n)
{
    // n must not be negative, since -1 % 3 is -1 in C++ and would index before the string. The
    // callers pass sums of indices counted from 0.
    return "048"[n % 3];
}

bool isCf6(const QELCollection& handle)
{
    return handle.collection() && handle.collection()->collectionFormat() == QELCF6;
}

QString historyTextOf(int i)
{
    return QStringLiteral("appended station %1").arg(i);
}

// The order is shared: the first textMetaCount entries go to Contents::texts, the others to
// Contents::numbers, in the order in which contentsOf lists its numbers.
const V::VarType metaTypes[]
    = {V::METACRUISE, V::METASTATION, V::METATYPE, V::METALONGITUDE, V::METALATITUDE, V::METABOTDEPTH,
       V::METAYEAR,   V::METAMONTH,   V::METADAY,  V::METAHOUR,      V::METAMINUTE};
constexpr int metaCount = int(sizeof metaTypes / sizeof metaTypes[0]);
constexpr int textMetaCount = 3;
// Must equal the number of data variables made in createCollection; the index is the variable's
// position there, from 0 for Depth to 3 for Oxygen.
constexpr int dataCount = 4;

// Everything a station holds; as written it is a function of the station's index alone.
struct Contents
{
    QString texts[textMetaCount];
    double numbers[metaCount - textMetaCount] = {};
    QByteArray metaFlags;
    char stationFlag = 0;
    // Stays at this value for QELCF5, where contentsOf sets no accession number, so the read-back
    // must give the missing value as well.
    uint32_t accession = QEL::missUINT32;
    int samples = 0;
    // An empty vector means the station has no data for that variable.
    std::vector<double> values[dataCount];
    QByteArray flags[dataCount];
    QByteArray sampleFlags;
    std::vector<double> temperatureErrors;
    QStringList salinityInfos;

    // As lines of text, so that a difference names the field.
    QStringList lines() const
    {
        // Seventeen significant digits tell any two different doubles apart, so comparing the text
        // is as strict as comparing the numbers.
        QStringList out;
        for (int m = 0; m < metaCount; ++m)
            out << QStringLiteral("meta %1 = %2 flag %3")
                       .arg(m)
                       .arg(m < textMetaCount ? texts[m] : QString::number(numbers[m - textMetaCount], 'g', 17))
                       .arg(QChar(m < metaFlags.size() ? metaFlags[m] : '?'));
        out << QStringLiteral("accession %1, station flag %2, samples %3, sample flags %4")
                   .arg(accession)
                   .arg(QChar(stationFlag))
                   .arg(samples)
                   .arg(QString::fromLatin1(sampleFlags));
        for (int v = 0; v < dataCount; ++v) {
            QString line = QStringLiteral("var %1 flags %2 values").arg(v).arg(QString::fromLatin1(flags[v]));
            for (double x : values[v])
                line += ' ' + QString::number(x, 'g', 17);
            out << line;
        }
        QString errors = QStringLiteral("errors");
        for (double e : temperatureErrors)
            errors += ' ' + QString::number(e, 'g', 17);
        out << errors << QStringLiteral("infos ") + salinityInfos.join('|');
        return out;
    }
};

// Station i: texts (the cruise pooled in QELCF6), position, date and time, flags, values of four
// value types, oxygen only in every other station, and in QELCF6 error values and info texts in
// some stations; QELCF6 hands out accession numbers from 1.
Contents contentsOf(int i, bool cf6)
{
    Contents c;
    // Gives 1 to 300 samples, changing from station to station: station 0 has 1, station 1 has 54
    // and station 6 has 318 % 300 + 1 = 19.
    c.samples = 1 + (i * 53) % 300;
    // Eight stations in a row share a cruise, 0 to 7 being C0 and 8 the first of C1. The cruise
    // count in checkCollection relies on this.
    c.texts[0] = QStringLiteral("C%1").arg(i / 8);
    c.texts[1] = QStringLiteral("S%1").arg(i);
    c.texts[2] = QELStation::stationTypeFromSampleCount(c.samples);
    // Ranges stay valid for any index, with days ending at 28 so that they exist in every month.
    // Station 10 gets longitude 10.25, latitude 45.5, depth 1040 and the date 2000-11-11 at 10:10.
    // The fractions .25 and .5 are exact in binary, so storing them as FLOAT loses nothing.
    const double numbers[] = {(i * 37) % 360 + 0.25, (i * 13) % 170 - 84.5, 1000.0 + 4 * i, 1990.0 + i % 30,
                              1.0 + i % 12,          1.0 + i % 28,          double(i % 24), double((i * 7) % 60)};
    std::copy(std::begin(numbers), std::end(numbers), c.numbers);
    for (int m = 0; m < metaCount; ++m)
        c.metaFlags.append(flag(i + m));
    c.stationFlag = flag(i + 1);
    if (cf6)
        c.accession = uint32_t(i + 1);
    for (int v = 0; v < dataCount; ++v) {
        if (v == 3 && i % 2 != 0)
            continue;
        for (int k = 0; k < c.samples; ++k) {
            // Each formula suits its stored type. Depth and temperature move in steps that FLOAT
            // holds exactly, salinity has steps of 1e-5 that need DOUBLE, and oxygen is a whole
            // number from 150 to 249 that fits SHORT.
            const double x[]
                = {1 + 2.5 * k, 20 - 0.5 * (i % 9) - 0.0625 * k, 34 + 1e-3 * i + 1e-5 * k, double(150 + (i + k) % 100)};
            c.values[v].push_back(x[v]);
            // Adding v shifts the pattern, so flags stored under the wrong variable would not
            // match.
            c.flags[v].append(flag(i + k + v));
        }
    }
    for (int k = 0; k < c.samples; ++k)
        c.sampleFlags.append(flag(i + 2 * k));
    if (cf6 && i % 3 == 0)
        for (int k = 0; k < c.samples; ++k)
            c.temperatureErrors.push_back(0.125 * (1 + k % 4));
    // Stations 1, 5, 9 and so on, with a text at every second sample only: station 5 starts with
    // "5/0", an empty text, then "5/2".
    if (cf6 && i % 4 == 1)
        for (int k = 0; k < c.samples; ++k)
            c.salinityInfos << (k % 2 == 0 ? QStringLiteral("%1/%2").arg(i).arg(k) : QString());
    return c;
}

// Expects st to have been filled by readData. Values are copied into the result, and whatever the
// station lacks keeps its default, just as in contentsOf, so that both sides print the same lines.
Contents readBack(QELStation& st, QELCollection& handle)
{
    Contents c;
    // Sized before the loop because each metavariable's flag is written straight into its place
    // through a pointer.
    c.metaFlags.resize(metaCount);
    for (int m = 0; m < metaCount; ++m) {
        char* f = c.metaFlags.data() + m;
        if (m < textMetaCount)
            c.texts[m] = st.metaStringValue(metaTypes[m], f);
        else
            c.numbers[m - textMetaCount] = st.metaValue(metaTypes[m], f);
    }
    c.stationFlag = st.stationQfValue();
    c.accession = st.accessionNumber();
    c.samples = st.sampleCount();
    if (const char* sampleFlags = st.sampleQfData())
        c.sampleFlags = QByteArray(sampleFlags, c.samples);
    for (int v = 0; v < dataCount; ++v) {
        const QELVariable* var = handle.dataVar(v);
        // Leaves values and flags empty, which is what contentsOf gives for oxygen in odd
        // stations.
        if (st.dataCount(var) <= 0)
            continue;
        const double* values = st.data(var, false);
        const char* flags = st.qfData(var);
        if (values)
            c.values[v].assign(values, values + c.samples);
        if (flags)
            c.flags[v] = QByteArray(flags, c.samples);
    }
    if (st.containsDataErrors(handle.dataVar(1)))
        if (const double* errors = st.errorData(handle.dataVar(1)))
            c.temperatureErrors.assign(errors, errors + c.samples);
    c.salinityInfos = st.infoStringValues(handle.dataVar(2));
    return c;
}

// Fills a station in memory and stores it with a single writeData at the end, so a setter that
// fails returns before anything is handed over for writing. On such a return accession keeps the
// caller's value.
QEL::Status writeStation(QELCollection& handle, int i, uint32_t& accession)
{
    const Contents c = contentsOf(i, isCf6(handle));
    QELStation st(&handle, 400);
    st.initializeMetaVars();
    for (int m = 0; m < metaCount; ++m) {
        const QEL::Status status = m < textMetaCount
            ? st.setMetaValue(metaTypes[m], c.texts[m], c.metaFlags[m])
            : st.setMetaValue(metaTypes[m], c.numbers[m - textMetaCount], c.metaFlags[m]);
        if (status != QEL::NoErr)
            return status;
    }
    for (int v = 0; v < dataCount; ++v) {
        if (c.values[v].empty())
            continue;
        const QEL::Status status
            = st.setRawValues(handle.dataVar(v), c.samples, c.values[v].data(), c.flags[v].constData());
        if (status != QEL::NoErr)
            return status;
    }
    st.setSampleQfValues(c.samples, c.sampleFlags.constData());
    st.setStationQfValue(c.stationFlag);
    // Errors and info texts exist in only some QELCF6 stations, and any failure to set them is
    // returned as BadParameter, whatever the setter's own status was.
    if (!c.temperatureErrors.empty()
        && st.setRawErrorValues(handle.dataVar(1), c.samples, c.temperatureErrors.data()) != QEL::NoErr)
        return QEL::BadParameter;
    if (!c.salinityInfos.isEmpty()
        && st.setInfoStringValues(handle.dataVar(2), c.samples, c.salinityInfos) != QEL::NoErr)
        return QEL::BadParameter;
    const QEL::Status status = st.writeData(-1, false, true);
    // Read after writeData, as the collection hands out the number; the child needs it to attach
    // the history text.
    accession = st.accessionNumber();
    return status;
}

QEL::Status createCollection(const QString& path, bool cf6)
{
    // The handle is local, so it is gone before a child or a check opens the same path.
    QELCollection handle(path, cf6 ? QString() : QString(QELCollection::cf5TemplateText));
    // The cruise is the one metavariable whose type depends on the format: indexed text in QELCF6,
    // fixed text in QELCF5.
    QList<QELVariable*> metas = {cf6 ? new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT, 4)
                                     : new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 21),
                                 new V("Station", "", V::METASTATION, 0, V::TEXT, 12),
                                 new V("Type", "", V::METATYPE, 0, V::TEXT, 2),
                                 new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                                 new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
                                 new V("Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT),
                                 new V("Year", "", V::METAYEAR, 0, V::SHORT),
                                 new V("Month", "", V::METAMONTH, 0, V::SHORT),
                                 new V("Day", "", V::METADAY, 0, V::SHORT),
                                 new V("Hour", "", V::METAHOUR, 0, V::SHORT),
                                 new V("Minute", "", V::METAMINUTE, 0, V::SHORT)};
    if (cf6)
        metas << new V("Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER, 4);
    // The order matters, because the other functions address these by position: 1 carries the
    // error values and 2 the info texts.
    QList<QELVariable*> datas
        = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT),
           new V("Salinity", "psu", V::BASIC, 5, V::DOUBLE), new V("Oxygen", "umol/kg", V::BASIC, 0, V::SHORT)};
    const QEL::Status status = handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                             QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    // The variables still belong to this function after create, so they are deleted here whether
    // it succeeded or not.
    qDeleteAll(metas);
    qDeleteAll(datas);
    return status;
}

// What a child reported before it died.
struct ChildReport
{
    int firstStation = -1; // -1: it never opened the collection
    int written = 0; // stations reported as written
    QString errors;

    void parse(const QByteArray& out)
    {
        // If the kill cuts the last line short, "DONE 12" may arrive as "DONE 1"; taking the
        // maximum keeps the higher count from earlier lines. The reported index becomes a count by
        // adding one, so DONE 6 means 7 stations.
        for (const QByteArray& line : out.split('\n')) {
            int n = 0;
            if (std::sscanf(line.constData(), "OPEN %d", &n) == 1)
                firstStation = n;
            else if (std::sscanf(line.constData(), "DONE %d", &n) == 1)
                written = std::max(written, n + 1);
            else if (line.startsWith("ERR") || line.startsWith("REFUSED"))
                errors += QString::fromLatin1(line) + ' ';
        }
    }
};

// A child appending to the collection at path; kill() is SIGKILL on Unix.
struct Child
{
    // When an assertion leaves the test early, the QProcess destructor kills a child that is still
    // running.
    QProcess process;
    // Collects all output since the start, because waitForStation and killNow each read only what
    // has newly arrived, while parse needs the OPEN line too.
    QByteArray out;

    void start(const QString& path)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(childPathVariable), path);
        process.setProcessEnvironment(env);
        // Only the error channel is passed through to the console; standard output stays readable
        // here for the reports.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childFilter)});
    }
    // Waits until the child reported the station as written; false when it ended first.
    bool waitForStation(int i)
    {
        // The closing newline keeps "DONE 1" from matching inside "DONE 12".
        const QByteArray wanted = "DONE " + QByteArray::number(i) + '\n';
        QElapsedTimer timer;
        timer.start();
        while (!out.contains(wanted)) {
            if (process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs)
                return false;
            // Short waits let the loop notice an ended child or the timeout soon.
            process.waitForReadyRead(10);
            out += process.readAllStandardOutput();
        }
        return true;
    }
    ChildReport killNow()
    {
        process.kill();
        process.waitForFinished(timeoutMs);
        // Read once more after the end, since the child may have reported stations after the last
        // poll. Missing those lines would set the reported count too low and mark the wrong
        // station as unsure.
        out += process.readAllStandardOutput();
        ChildReport report;
        report.parse(out);
        return report;
    }
};

class CrashSafetyTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString name = GetParam() ? "cf6" : "cf5";
        path = dir.path() + '/' + name + ".qel";
        // Ends in a slash because file names are appended to it directly.
        baseDir = dir.path() + '/' + name + ".Data/";
        ASSERT_EQ(createCollection(path, GetParam()), QEL::NoErr);
    }

    // Opens read-write and checks every counted station against its contents; the stations in
    // unsure may lack their history (they were being written when a child died).
    void checkCollection(int reported, int counted, const std::set<int>& unsure, const std::string& round)
    {
        // Opening for writing is part of the check: a collection that could only be read after a
        // kill fails here.
        QELCollection handle(path, QString());
        ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr) << round;
        const int n = handle.stationCount();
        EXPECT_GE(n, reported) << "FAIL: a station reported as written was lost, " << round;
        EXPECT_GE(n, counted) << "FAIL: the station count went back, " << round;
        // One station more is allowed, since the child may die after a station was counted but
        // before its DONE line. With 12 reported, 12 or 13 may be found.
        EXPECT_LE(n, std::max(reported, counted) + 1) << round;
        QELStation st(&handle, 400);
        int samples = 0;
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(st.readData(i), QEL::NoErr) << "FAIL: station " << i << " of " << n << " unreadable, " << round;
            const Contents expected = contentsOf(i, isCf6(handle));
            ASSERT_EQ(readBack(st, handle).lines().join('\n').toStdString(), expected.lines().join('\n').toStdString())
                << "FAIL: station " << i << " of " << n << " differs, " << round;
            samples += expected.samples;
            if (isCf6(handle)) {
                const QStringList history = st.historyStrings();
                // An unsure station may have no history, but if it has one, the text must be
                // complete and the only entry.
                if (unsure.count(i) == 0 || !history.isEmpty()) {
                    EXPECT_EQ(history, QStringList(historyTextOf(i))) << "station " << i << ", " << round;
                }
            }
        }
        ASSERT_NE(handle.collectionInventory(), nullptr);
        // The inventory must agree with the sum over the stations just compared.
        EXPECT_EQ(handle.collectionInventory()->sampleCount(-1), samples) << round;
        // Rounds up at eight stations per cruise: 17 stations give 24 / 8 = 3 cruises, and an
        // empty collection gives none.
        EXPECT_EQ(handle.collectionInventory()->cruiseCount(), (n + 7) / 8) << round;
        handle.close();
        // Reached only if no assertion above ended the check, so the next round starts from a
        // verified count.
        lastCount = n;
    }

    QTemporaryDir dir;
    QString path;
    QString baseDir;
    int lastCount = 0;
};

} // namespace

// Run by the test below as a separate process: appends stations to the collection at the named
// path from its current count on, reporting each one written, until it is killed.
TEST(CrashSafetyChildProcess, AppendStations)
{
    const QString path = qEnvironmentVariable(childPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the process that the crash test kills";
    QELCollection handle(path, QString());
    const QEL::Status opened = handle.open(QEL::ReadWrite);
    if (opened != QEL::NoErr) {
        std::printf("REFUSED %d\n", int(opened));
        std::fflush(stdout);
        return;
    }
    // Numbering goes on from the current count, so the index that contentsOf uses equals the
    // station's position in the collection.
    const int first = handle.stationCount();
    std::printf("OPEN %d\n", first);
    // Standard output to a pipe is buffered in blocks, and SIGKILL discards what is still in the
    // buffer, so each report is flushed at once.
    std::fflush(stdout);
    for (int i = first; i < first + childStationLimit; ++i) {
        uint32_t accession = QEL::missUINT32;
        const QEL::Status status = writeStation(handle, i, accession);
        // The history is a second step after the station itself, so a kill between the two leaves
        // a counted station without history.
        if (status == QEL::NoErr && isCf6(handle)
            && handle.appendHistoryString(accession, historyTextOf(i)) == QEL::missUINT32) {
            std::printf("ERR %d history\n", i);
            break;
        }
        if (status != QEL::NoErr) {
            std::printf("ERR %d %d\n", i, int(status));
            break;
        }
        // Printed only after both steps, which is why the parent may demand a history for each
        // reported station.
        std::printf("DONE %d\n", i);
        std::fflush(stdout);
    }
    std::fflush(stdout);
    handle.close();
}

TEST_P(CrashSafetyTest, StationsSurviveKillsDuringAppends)
{
    // Some kills land while the child starts and opens, most while it appends: after a few
    // stations, at some microseconds into the next one.
    std::mt19937 random(GetParam() ? 20240601u : 20240602u);
    constexpr int kills = 20;
    // Kept over all rounds, because a station that lost its history to one kill still lacks it in
    // later checks.
    std::set<int> unsure;
    int midRunKills = 0;
    for (int round = 0; round < kills; ++round) {
        const std::string name = "kill " + std::to_string(round) + " (" + (GetParam() ? "QELCF6" : "QELCF5") + ")";
        Child child;
        child.start(path);
        ASSERT_TRUE(child.process.waitForStarted(timeoutMs)) << name;
        // Rounds 0, 4, 8, 12 and 16 kill within about 100 ms of the start without waiting for any
        // report.
        if (round % 4 == 0) {
            QThread::msleep(std::uniform_int_distribution<unsigned long>(0, 100)(random));
        } else {
            const int after = std::uniform_int_distribution<int>(0, 25)(random);
            const qint64 delayNs = std::uniform_int_distribution<qint64>(0, 2000000)(random);
            // The child continues at lastCount, so this waits for 1 to 26 new stations.
            ASSERT_TRUE(child.waitForStation(lastCount + after)) << name << ": " << child.out.constData();
            QElapsedTimer delay;
            delay.start();
            // Spins instead of sleeping, because a sleep is too coarse to hit a chosen moment
            // within these 0 to 2 ms.
            while (delay.nsecsElapsed() < delayNs) { }
            ++midRunKills;
        }
        const ChildReport report = child.killNow();
        // A child that ran to its end, for example after an ERR line, exits normally and would
        // prove nothing about kills.
        ASSERT_EQ(child.process.exitStatus(), QProcess::CrashExit) << name << " ended by itself";
        ASSERT_TRUE(report.errors.isEmpty()) << name << ": " << report.errors.toStdString();
        // The first station not reported may have been counted without its history.
        const int reported = report.firstStation < 0 ? lastCount : std::max(report.written, report.firstStation);
        // Stations count from 0, so the number reported is also the index of the first one not
        // reported: with 12 reported, 0 to 11 are complete and 12 may be partial.
        if (report.firstStation >= 0)
            unsure.insert(reported);
        // An ASSERT inside checkCollection leaves only that function; this wrapper ends the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(checkCollection(reported, lastCount, unsure, name));
    }
    // Guards the test's own strength: a full run makes 15 such kills, and at least 10 are
    // required.
    EXPECT_GE(midRunKills, kills / 2);
    EXPECT_GT(lastCount, kills);
}

// The killed run's entry is still recent; it is its ended process that frees the collection.
TEST_P(CrashSafetyTest, OpensReadWriteRightAfterTheKill)
{
    Child child;
    child.start(path);
    // The collection is new, so station 0 is the child's first; once it is reported, the child
    // surely has the collection open.
    ASSERT_TRUE(child.waitForStation(0)) << child.out.constData();
    child.killNow();
    // Confirms the starting point: the child had no chance to remove its entry, so one must
    // remain.
    ASSERT_EQ(RConfig(baseDir + ".access", nullptr, QStringLiteral("Current Access")).groupEntryCount(), 1);
    QELCollection handle(path, QString());
    EXPECT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    // Only the new handle counts as a user; the dead child's entry must not.
    EXPECT_EQ(handle.userCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Formats, CrashSafetyTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the instances after the format, so that a failure shows it
                             // instead of an index.
                             return info.param ? std::string("QELCF6") : std::string("QELCF5");
                         });
