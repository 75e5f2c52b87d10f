/*
 * Tests RQ4xFileReader, which imports .o4x station listings made of a head with the variables and
 * one block per station. The helpers at the top build such listings column by column, so that a
 * test can damage one field and leave the rest intact. Most tests write a listing, pass it through
 * runReader and compare messages, stations, values and flags. The last one runs the whole
 * importer, first on a good listing and then on mutated copies of it, with the reader's own
 * station count as the upper bound.
 */
#include "import/readers/RQ4xFileReader.h"

#include "util/QEL.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "FileMutations.h"
#include "ReaderRun.h"
#include "TestFiles.h"
#include "import/ImportRunSupport.h"

namespace {

constexpr double miss = QEL::missDOUBLE;

// Puts text at a zero-based column, padding a short line with blanks and overwriting what is
// there: "#" with "C1" at 2 becomes "# C1". A text longer than its column is cut by the next field
// placed after it.
void place(QString& line, int at, const QString& text)
{
    if (line.size() < at)
        line = line.leftJustified(at);
    line = line.left(at) + text + line.mid(at + text.size());
}

// Numbers and dates are kept as text, so that tests can also write fields that cannot be read,
// such as a longitude of "east". Tests fill the members by position, so their order must not
// change.
struct Header
{
    QString cruise, station, type = "B", date, lon, lat, depth, samples;
};

// A station header line in the listing's columns.
QString headerLine(const Header& h)
{
    QString line = "#";
    place(line, 2, h.cruise);
    place(line, 23, h.station);
    place(line, 44, h.type);
    place(line, 46, h.date);
    // Right-justified in seven columns: "10.5" fills columns 57 to 63 with three blanks in front.
    // Latitude ends at column 71 in the same way, so cutting the line to 72 characters keeps it
    // and drops depth and sample count.
    place(line, 57, h.lon.rightJustified(7));
    place(line, 65, h.lat.rightJustified(7));
    place(line, 73, h.depth.rightJustified(5));
    place(line, 84, h.samples.rightJustified(5));
    return line;
}

// The listing head: a preamble, the header line, its skipped lines, the count and the variables.
QString listingHead(const QStringList& variables, const QString& headerText = "QEL4.0 Listing of stations")
{
    // The count is taken from the list, so head and variable lines agree unless a test changes the
    // text afterwards.
    QStringList lines = {"written for a test",
                         headerText,
                         "skipped 1",
                         "skipped 2",
                         "skipped 3",
                         QString("Number of variables: %1").arg(variables.size()),
                         "----"};
    lines += variables;
    lines << "----";
    return lines.join('\n') + '\n';
}

// The label fills 60 columns, and the last field gives the number of decimals.
QString variableLine(const QString& label, const QString& last)
{
    return label.leftJustified(60) + "   " + last;
}

// The "x" of salinity is no number and has to give 0 decimals.
const QStringList threeVars
    = {variableLine("Depth [m]", "1"), variableLine("Temperature [degC]", "3"), variableLine("Salinity [psu]", "x")};

// A station is its header line, one line that the reader passes over, and then the sample lines.
// The header's sample count is not derived from samples, so tests can announce more than they
// write.
QString block(const Header& h, const QStringList& samples)
{
    return headerLine(h) + "\nvalues and flags\n" + samples.join('\n') + '\n';
}

class Q4xReader : public ::testing::Test
{
protected:
    QString write(const QString& name, const QString& text)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, text.toUtf8()));
        return path;
    }
    // Removes what an import made beside path.
    void removeBeside(const QString& path)
    {
        // For mutated.o4x the base is "mutated", which matches mutated.* and mutated_* in the
        // folder. The listing itself matches too and is spared by comparing paths, so path has to
        // come from the same folder object.
        const QString base = QFileInfo(path).completeBaseName();
        for (const QString& name :
             QDir(dir.path()).entryList({base + ".*", base + "_*"}, QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QFileInfo info(dir.filePath(name));
            if (info.filePath() != path)
                info.isDir() ? QDir(info.filePath()).removeRecursively() : QFile::remove(info.filePath());
        }
    }
    // The reader is gone on return, and the tests work on what ReaderRun has kept.
    ReaderRun run(const QString& path)
    {
        RQ4xFileReader reader(nullptr, path, QString());
        return runReader(reader);
    }
    QTemporaryDir dir;
};

TEST_F(Q4xReader, RefusesWhatIsNoUsableListing)
{
    // A complete listing from which the broken ones are made by a single change each, so that the
    // message can be traced to that change.
    const QString good
        = listingHead(threeVars) + block({"C1", "S1", "B", "", "10.5", "50.25", "", "1"}, {"1 1 2 1 3 1"});
    QString noCount = good;
    noCount.replace("Number of variables: 3", "Number of variables: three");
    QString noColon = good;
    noColon.replace("Number of variables: 3", "Number of variables 3");
    QString noHash = good;
    // A station header is recognized by the # at the start of its line. Without it the listing has
    // no data line.
    noHash.replace("\n#", "\n ");
    const struct
    {
        const char* name;
        QString text;
        QString error;
    } cases[] = {
        {"a.q4x", good, "File is not of .o4x format"},
        {"a.txt", good, "File is not of .o4x format"},
        {"b.o4x", "no listing here\nat all\n", "Variables section not found."},
        {"c.o4x", "", "Variables section not found."},
        {"d.o4x", noCount, "Variables count not found."},
        {"e.o4x", noColon, "Variables count not found."},
        {"f.o4x", noHash, "First data line not found."},
        // More variables counted than there are lines.
        {"g.o4x", listingHead(threeVars).replace("variables: 3", "variables: 30"), "First data line not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReaderRun r = run(write(c.name, c.text));
        EXPECT_FALSE(r.analyzed);
        EXPECT_EQ(r.messages.lines, QStringList({"ERROR:\t" + c.error}));
    }
    const QString missing = dir.filePath("missing.o4x");
    EXPECT_EQ(run(missing).messages.lines, QStringList({"ERROR:\tFile could not be opened."}));
}

TEST_F(Q4xReader, LowerCaseHeaderAndVariableLines)
{
    const QString path = write("vars.o4x",
                               listingHead(threeVars, "qel4.0 listing")
                                   + block({"C1", "S1", "B", "", "10.5", "50.25", "", "1"}, {"1 1"}));
    RQ4xFileReader reader(nullptr, path, QString());
    bool confirmed = false;
    RMessageList messages;
    ASSERT_TRUE(reader.analyzeImportFile(&messages, true, true, true, confirmed));
    EXPECT_TRUE(messages.lines.isEmpty());
    EXPECT_EQ(reader.firstDataLine(), 12);
    const QList<RImportVariable*>& vars = reader.importVariables();
    ASSERT_EQ(vars.size(), 3);
    const struct
    {
        QString label;
        int decimals;
    } expected[] = {{"Depth [m]", 1}, {"Temperature [degC]", 3}, {"Salinity [psu]", 0}};
    for (int v = 0; v < 3; ++v) {
        SCOPED_TRACE(v);
        EXPECT_EQ(vars[v]->fullLabel(), expected[v].label);
        EXPECT_EQ(vars[v]->decimalCount(), expected[v].decimals);
        // Values and flags alternate in a sample line, so variable v has its value in field 2 * v
        // and its flag in the one after: salinity, v = 2, uses fields 4 and 5.
        EXPECT_EQ(vars[v]->infileID(), 2 * v);
        EXPECT_EQ(vars[v]->origin2(), 2 * v + 1);
        EXPECT_EQ(vars[v]->qfSet().setID(), QELQualityFlagSet::QEL);
    }
    QELCollectionInfo* info = reader.collectionInfoFromImportFile();
    EXPECT_EQ(info->primaryVar()->fullLabel(), "Depth [m]");
    EXPECT_GE(info->metaVarIndexOf(QELVariable::METABOTDEPTH), 0);
    // Asking again must not add the meta variables a second time.
    EXPECT_EQ(reader.collectionInfoFromImportFile()->metaVarCount(), info->metaVarCount());
}

TEST_F(Q4xReader, StationHeadersFillTheCoreMetaData)
{
    // Dates are written month first, so 12/31/1995 is the last day of December and 1/2/2003 is
    // January 2.
    QString text = listingHead(threeVars);
    text += block({"Cruise 7", "St 12", "C", "12/31/1995", "-10.5", "50.25", "4321", "2"},
                  {"1 1 2 1 3 1", "4 1 5 1 6 1"});
    // Empty identity fields, a two-part date and no type or further field: the line ends at the latitude.
    text += headerLine({"", "", " ", "12/1995", "0.5", "-1.75", "", ""}).left(72) + "\nskip\n";
    text += block({"X", "Y", "B", "1/2/2003", "1", "2", "abc", "1"}, {"7 1 8 1 9 1"});
    const ReaderRun r = run(write("cruise_file.o4x", text));
    ASSERT_TRUE(r.analyzed);
    ASSERT_TRUE(r.prepared);
    EXPECT_TRUE(r.messages.lines.isEmpty()) << r.messages.lines.join('\n').toStdString();
    // The second station has no samples: no station, no message.
    ASSERT_EQ(r.stations.size(), 2u);
    const int depth = r.info->metaVarIndexOf(QELVariable::METABOTDEPTH);
    // The second entry belongs to the third block of the file. Its depth "abc" is no number and
    // gives an empty value.
    const struct
    {
        QString cruise, station, type;
        double month, day, year, lon, lat;
        QString depth;
        int samples;
    } expected[] = {
        {"Cruise 7", "St 12", "C", 12, 31, 1995, -10.5, 50.25, "4321", 2},
        {"X", "Y", "B", 1, 2, 2003, 1, 2, "", 1},
    };
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const ReadStation& s = r.stations[size_t(k)];
        const auto& e = expected[k];
        EXPECT_EQ(s.core.cruise, e.cruise);
        EXPECT_EQ(s.core.station, e.station);
        EXPECT_EQ(s.core.type, e.type);
        EXPECT_EQ(s.core.month, e.month);
        EXPECT_EQ(s.core.day, e.day);
        EXPECT_EQ(s.core.year, e.year);
        // The listing has a date but no time of day, so the hour stays missing and does not become
        // 0.
        EXPECT_EQ(s.core.hour, miss);
        EXPECT_EQ(s.core.longitude, e.lon);
        EXPECT_EQ(s.core.latitude, e.lat);
        EXPECT_EQ(s.meta.value(depth), e.depth);
        EXPECT_EQ(s.returned, e.samples);
    }

    // Now the empty fields with a sample, and a date of two parts.
    QString second = listingHead(threeVars);
    second += block({"", "", " ", "12/1995", "0.5", "-1.75", "", "1"}, {"1 1 2 1 3 1"});
    const ReaderRun r2 = run(write("cruise_file2.o4x", second));
    ASSERT_EQ(r2.stations.size(), 1u);
    const RCoreMetaData& core = r2.stations[0].core;
    // An empty cruise takes the file's base name and an empty station its running number. The
    // blank type is kept as a blank.
    EXPECT_EQ(core.cruise, "cruise_file2");
    EXPECT_EQ(core.station, "1");
    EXPECT_EQ(core.type, " ");
    // With two parts the date cannot be split into month, day and year, so the three stay missing
    // together and no half date is stored.
    EXPECT_EQ(core.year, miss);
    EXPECT_EQ(core.month, miss);
    EXPECT_EQ(core.day, miss);
}

TEST_F(Q4xReader, SampleLinesGiveValuesAndFlags)
{
    QString text = listingHead(threeVars);
    // Fields are separated by any number of blanks. The third line ends after the temperature, so
    // that value has no flag and salinity has neither value nor flag.
    text += block({"C", "1", "B", "", "1", "2", "", "4"},
                  {
                      "10 1   3.5 4  35.1 8",
                      "20 0 warm 1 35.2 1",
                      "30 1 2.5",
                      "  40   1   1.5   1   35.4   z",
                  });
    const ReaderRun r = run(write("samples.o4x", text));
    ASSERT_EQ(r.stations.size(), 1u);
    const ReadStation& s = r.stations[0];
    ASSERT_EQ(s.returned, 4);
    const QELQualityFlagSet qel(QELQualityFlagSet::QEL);
    const char dflt = qel.defaultQfVal(false);
    const int depth = r.dataIndex("Depth [m]");
    const int temp = r.dataIndex("Temperature [degC]");
    const int salt = r.dataIndex("Salinity [psu]");
    EXPECT_EQ(s.values[size_t(depth)], (std::vector<double> {10, 20, 30, 40}));
    // A value that is no number leaves its sample empty.
    EXPECT_EQ(s.values[size_t(temp)], (std::vector<double> {3.5, miss, 2.5, 1.5}));
    EXPECT_EQ(s.values[size_t(salt)], (std::vector<double> {35.1, 35.2, miss, 35.4}));
    // The flag 0 passes through the scheme's mapping, and the expected text is built with the same
    // mapping, so the test does not fix its result.
    EXPECT_EQ(s.flags[size_t(depth)], QByteArray("1011").replace('0', qel.mapTo('0', qel)));
    // A value without its flag field takes the scheme's default flag.
    EXPECT_EQ(s.flags[size_t(temp)].at(0), '4');
    EXPECT_EQ(s.flags[size_t(temp)].at(2), dflt);
    EXPECT_EQ(s.flags[size_t(salt)].at(0), '8');
    EXPECT_EQ(s.flags[size_t(salt)].at(3), qel.mapTo('z', qel));
}

TEST_F(Q4xReader, DamagedBlocksKeepWhatTheyHoldAndReadingGoesOn)
{
    QString text = listingHead(threeVars);
    // Four samples announced, two there before the next header.
    text += block({"C", "1", "B", "", "1", "2", "", "4"}, {"1 1 2 1 3 1", "4 1 5 1 6 1"});
    // A bad longitude: its block is passed over to the next header.
    text += block({"C", "2", "B", "", "east", "2", "", "2"}, {"#1 1 1 1 1 1x", "1 1 1 1 1 1"}).replace("\n#1", "\n 1");
    // Here the longitude is good and the latitude is not, which gives the second message.
    text += block({"C", "3", "B", "", "1", "north", "", "1"}, {"1 1 1 1 1 1"});
    // Ten announced, one before the end of the file.
    text += block({"C", "4", "B", "", "3", "4", "", "10"}, {"7 1 8 1 9 1"});
    const ReaderRun r = run(write("damaged.o4x", text));
    ASSERT_TRUE(r.analyzed);
    // One message per refused station, in file order. Ending early is no error, so stations 1 and
    // 4 add none.
    EXPECT_EQ(r.messages.lines,
              QStringList({"ERROR:\tStation longitude not found.", "ERROR:\tStation latitude not found."}));
    ASSERT_EQ(r.stations.size(), 2u);
    EXPECT_EQ(r.stations[0].core.station, "1");
    // Four samples were announced, but the next header ends the block after two, and that header
    // still has to be read as a station.
    EXPECT_EQ(r.stations[0].returned, 2);
    EXPECT_EQ(r.stations[0].values[0], (std::vector<double> {1, 4}));
    EXPECT_EQ(r.stations[1].core.station, "4");
    EXPECT_EQ(r.stations[1].returned, 1);
    EXPECT_EQ(r.stations[1].values[2], (std::vector<double> {9}));
}

TEST_F(Q4xReader, ImportRunNumbersStationsAndSurvivesMutations)
{
    QString text = listingHead(threeVars);
    // Cruise and station are left empty, so the reader has to supply the names checked below. Each
    // station gets its own longitude, from 10 to 12.
    for (int k = 0; k < 3; ++k)
        text += block({"", "", "B", "05/17/2001", QString::number(10 + k), "50", "100", "2"},
                      {"1 1 2 1 3 1", "4 1 5 1 6 1"});
    const QString path = write("runs.o4x", text);
    runtest::RunWindow win;
    win.batch = true;
    {
        RImporter importer(&win, 136);
        importer.importData(path);
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* c = win.manager.collection();
    ASSERT_EQ(c->stationCount(), 3);
    for (int k = 0; k < 3; ++k) {
        RStation st(c, 100);
        ASSERT_EQ(st.readData(k), QEL::NoErr);
        // The name is made of the file's base name, the running number counted from 1, and the
        // type.
        EXPECT_EQ(st.metaFullName(), QString("runs %1 (B)").arg(k + 1));
        EXPECT_EQ(st.sampleCount(), 2);
    }
    // The window is used again for the mutated copies, so the collection has to be closed first.
    win.manager.closeCollection(true, true);

    // Mutated copies: refused or imported, never more stations than the reader delivers.
    const QByteArray original = text.toUtf8();
    const QString mutated = dir.filePath("mutated.o4x");
    for (const FileMutation& m : fileMutations(original, 1361, 72)) {
        SCOPED_TRACE(m.what.toStdString());
        ASSERT_TRUE(writeFile(mutated, m.bytes));
        // A separate reader counts the stations first, in a scope of its own, so that it is gone
        // before the importer opens the same file.
        int delivered = 0;
        {
            RQ4xFileReader reader(nullptr, mutated, QString());
            delivered = int(runReader(reader).stations.size());
        }
        RImporter importer(&win, 136);
        importer.importData(mutated);
        // Stays 0 when the copy is refused and no collection is opened, so a refusal satisfies the
        // bound below.
        int written = 0;
        if (win.manager.isCollectionOpen()) {
            written = win.manager.collection()->stationCount();
            win.manager.closeCollection(true, true);
        }
        // The next copy has the same name, so files and folders left by this import would get in
        // its way. The collection has to be closed before they are removed.
        removeBeside(mutated);
        EXPECT_LE(written, delivered);
        // Stops at the first mutation that fails, so that later ones do not bury its message.
        if (HasFailure())
            return;
    }
}

} // namespace
