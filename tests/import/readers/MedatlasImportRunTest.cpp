/*
 * Runs three sample Medatlas files, and mutated copies of them, through the reader alone and
 * through a whole import, and holds the results against what stationsOf() takes from the same text
 * with its own patterns. The fixture copies a sample into a temporary directory; imported() runs
 * the import there, hands the open collection to a check, then closes it and removes what was
 * written. The tests go from counts, positions and first records to every value and flag, then to
 * the precision of times and to damaged input.
 */
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImporter.h"
#include "import/readers/RMedatlasFileReader.h"
#include "manager/RCollectionManager.h"
#include "util/Calendar.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>

#include <gtest/gtest.h>

#include "FileMutations.h"
#include "ReaderRun.h"
#include "TestFiles.h"
#include "TestCollections.h"
#include "TestPaths.h"
#include "import/ImportRunSupport.h"

namespace {

constexpr double miss = QEL::missDOUBLE;

// What the sample file itself says of one station, read with patterns of its own.
struct FileStation
{
    int records = 0;
    // A latitude still at miss also tells stationsOf() that the station's position has not been
    // read yet.
    double lat = miss;
    double lon = miss;
    QStringList names;
    QList<double> markers;
    // The fields of the first line without "*" after the parameter lines, kept even if their
    // number does not fit the names.
    QStringList firstRecord;
    // Every record: the values, then the flag digits of all parameters as one field.
    QList<QStringList> rows;
};

// South and west become negative: "W", "042", "28.20" gives -(42 + 28.20 / 60) = -42.47.
double degrees(const QString& hemisphere, const QString& deg, const QString& min)
{
    const double v = deg.toDouble() + min.toDouble() / 60;
    return hemisphere == "S" || hemisphere == "W" ? -v : v;
}

// Walks the file line by line: a "*" line with "Data Type=" opens a station, and the lines after
// it add to the station opened last. Lines before the first station are skipped.
std::vector<FileStation> stationsOf(const QString& path)
{
    const QStringList lines = QString::fromLatin1(fileBytes(path)).remove('\r').split('\n');
    const QRegularExpression position("LAT=([NS])(\\d+) ([\\d.]+) LON=([EW])(\\d+) ([\\d.]+)");
    const QRegularExpression records("RECORD LINES=(\\d+)");
    const QRegularExpression parameter("^\\*[A-Z0-9]{4} (.{30}).*def\\.=\\s*(\\S+)");
    std::vector<FileStation> stations;
    // Starts at the second line, because the first one belongs to the cruise header and begins
    // with "*" like a station line.
    for (int k = 1; k < lines.size(); ++k) {
        const QString& line = lines[k];
        if (line.startsWith('*') && line.contains("Data Type=")) {
            stations.emplace_back();
            continue;
        }
        if (stations.empty())
            continue;
        FileStation& s = stations.back();
        // Only a station's first position counts; once lat is set, a later match falls through to
        // the other patterns.
        if (const auto m = position.match(line); m.hasMatch() && s.lat == miss) {
            s.lat = degrees(m.captured(1), m.captured(2), m.captured(3));
            s.lon = degrees(m.captured(4), m.captured(5), m.captured(6));
        } else if (const auto r = records.match(line); r.hasMatch()) {
            s.records = r.captured(1).toInt();
        } else if (const auto p = parameter.match(line); p.hasMatch() && s.firstRecord.isEmpty()) {
            // The name is the 30 character column after the code, without its padding. Parameter
            // lines count only until the first record has been seen.
            s.names << p.captured(1).simplified();
            s.markers << p.captured(2).toDouble();
        } else if (!line.startsWith('*') && !s.names.isEmpty()) {
            const QStringList fields = line.simplified().split(' ');
            if (s.firstRecord.isEmpty())
                s.firstRecord = fields;
            // A full record has one field more than there are parameters, the flags: three
            // parameters make four fields. Lines with another number of fields are not kept as
            // rows.
            if (fields.size() == s.names.size() + 1)
                s.rows << fields;
        }
    }
    return stations;
}

class MedatlasImportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(files.isValid());
        // Set before any import runs, since the importers work on this window.
        win.batch = true;
    }
    // The stations a whole import of path writes into a new collection, which is removed again.
    int imported(const QString& path, const std::function<void(RCollection*)>& check = {})
    {
        {
            // The inner block destroys the importer before the collection is looked at and closed.
            RImporter importer(&win, 124);
            importer.importData(path);
        }
        // Stays 0 when the import leaves no collection open, which is how a refused file shows up
        // in the tests.
        int written = 0;
        if (win.manager.isCollectionOpen()) {
            // Taken while the collection is open. A failing ASSERT inside check leaves only the
            // check, so the closing and removal below still run.
            written = win.manager.collection()->stationCount();
            if (check)
                check(win.manager.collection());
            win.manager.closeCollection(true, true);
        }
        // What an import leaves is found by name: for 2010030170.ctd everything like
        // "2010030170.*" or "2010030170_*", and "MedAtlas_*". The first pattern also matches the
        // input itself, which is spared below so that the caller can use it again.
        const QString base = QFileInfo(path).completeBaseName();
        for (const QString& name :
             QDir(files.path())
                 .entryList({base + ".*", base + "_*", "MedAtlas_*"}, QDir::AllEntries | QDir::NoDotAndDotDot)) {
            const QFileInfo info(files.filePath(name));
            // The comparison is one of plain text, so path has to be built with files.filePath(),
            // as the callers do.
            if (info.filePath() != path)
                info.isDir() ? QDir(info.filePath()).removeRecursively() : QFile::remove(info.filePath());
        }
        return written;
    }
    QString copied(const QString& name)
    {
        // The import works on a copy, so the files it leaves end up in the temporary directory and
        // not among the shared samples. A failed copy is reported with EXPECT, because ASSERT
        // cannot be used in a function that returns a value.
        const QString path = files.filePath(name);
        EXPECT_TRUE(writeFile(path, fileBytes(sharedDataDir() + "samples/medatlas/" + name)));
        return path;
    }

    // Declared before win and therefore destroyed after it, so the directory outlives the window
    // that works in it.
    QTemporaryDir files;
    runtest::RunWindow win;
};

// The suffixes matter: the tests expect a time series from ".med" and profiles from the others,
// and make some checks for ".ctd" alone.
const char* const samples[] = {"2010030170.ctd", "coriolis_H10_CO_4900778_20101214_180437.txt", "medatlasNonSdn.med"};

TEST_F(MedatlasImportRun, SampleFilesGiveTheirStationsRecordsAndPositions)
{
    for (const char* name : samples) {
        SCOPED_TRACE(name);
        const QString path = copied(name);
        const std::vector<FileStation> expected = stationsOf(path);
        ASSERT_FALSE(expected.empty());
        // First the reader by itself, without an importer or a collection, so a fault in reading
        // shows apart from one in storing.
        RMedatlasFileReader reader(nullptr, path, QString());
        const ReaderRun r = runReader(reader);
        ASSERT_TRUE(r.analyzed);
        EXPECT_EQ(r.messages.errorCount(), 0) << r.messages.lines.join('\n').toStdString();
        ASSERT_EQ(r.stations.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE(k);
            const FileStation& e = expected[k];
            const ReadStation& s = r.stations[k];
            // The count comes from the station's "RECORD LINES=" header, so a closing line of
            // missing values must not be returned as a record.
            EXPECT_EQ(s.returned, e.records);
            EXPECT_NEAR(s.core.latitude, e.lat, 1e-9);
            EXPECT_NEAR(s.core.longitude, e.lon, 1e-9);
            // Guards the indexing by parameter below; the flags may follow as a further field.
            ASSERT_GE(e.firstRecord.size(), e.names.size());
            for (int i = 0; i < e.names.size(); ++i) {
                // Variables are found by name, not by position, because the reader may order them
                // differently from the file. The search stops at the first match and -1 means
                // there is none.
                int index = -1;
                for (int d = 0; d < r.info->dataVarCount() && index < 0; ++d)
                    if (r.info->dataVar(d)->nameLabel() == e.names[i])
                        index = d;
                ASSERT_GE(index, 0) << e.names[i].toStdString();
                const double v = e.firstRecord[i].toDouble();
                // A value equal to the parameter's own marker has to arrive as miss: with a marker
                // of 99.999, the text "99.999" is no temperature.
                EXPECT_EQ(s.values[size_t(index)].at(0), v == e.markers[i] ? miss : v) << e.names[i].toStdString();
            }
        }
        const bool series = QString(name).endsWith(".med");
        EXPECT_EQ(r.info->dataType(), series ? QELCollection::TimeSeries : QELCollection::Profiles);
        // The first value of the first variable is the time of the first record, made from its
        // separate date and time columns: 21 July 1998, 09:30.
        if (series)
            EXPECT_DOUBLE_EQ(r.stations[0].values[0].at(0), decimalYear(1998, 7, 21, 9, 30, 0));
        if (QString(name).endsWith(".ctd")) {
            const QELVariable* temperature = r.info->dataVar("SEA TEMPERATURE [Celsius degree]");
            ASSERT_TRUE(temperature);
            EXPECT_EQ(temperature->codesFromCommentLabel(), "TEMP SDN:P01::TEMPPR01 SDN:P06::UPAA");
            const int refs = r.info->metaVarIndexOf(QELVariable::METAREFERENCE);
            EXPECT_TRUE(r.stations[0].meta.value(refs).startsWith("http://seadatanet.maris2.nl/"));
            EXPECT_EQ(r.stations[1].core.localCdiId, "FI35201003017_00002_H10");
        }

        // The whole import writes the same stations.
        const int written = imported(path, [&](RCollection* c) {
            // Only the first station is looked at here; the next test compares all of them.
            RStation st(c, 100);
            ASSERT_EQ(st.readData(0), QEL::NoErr);
            EXPECT_EQ(st.sampleCount(), expected[0].records);
            // The cruise header's comment lines went to the collection's comments folder.
            if (QString(name).endsWith(".ctd"))
                EXPECT_EQ(fileBytes(c->commentsDir() + "2010030170.txt"),
                          "DM=P T S DENS controlled with LEVITUS 2001 (1X1)\n"
                          "DM=P T S DENS  SVEL controlled with LEVITUS 2001 (1X1)\n");
        });
        EXPECT_EQ(written, int(expected.size()));
    }
}

// Every record of every station of the samples imported whole into a new collection: each
// parameter's value and flag in the data variable of its name. The collection keeps a station's
// records in the order of its primary values, so both sides are compared as sorted rows.
TEST_F(MedatlasImportRun, SampleFilesImportEveryRecordWithItsFlags)
{
    for (const char* name : samples) {
        SCOPED_TRACE(name);
        const QString path = copied(name);
        const std::vector<FileStation> expected = stationsOf(path);
        ASSERT_FALSE(expected.empty());
        const int written = imported(path, [&](RCollection* c) {
            RStation st(c, 100);
            ASSERT_EQ(c->stationCount(), int(expected.size()));
            int compared = 0;
            for (int id = 0; id < c->stationCount(); ++id) {
                SCOPED_TRACE(id);
                const FileStation& e = expected[size_t(id)];
                ASSERT_EQ(st.readData(id), QEL::NoErr);
                // Each station's records end with a line of missing values beyond the count it gives.
                ASSERT_GE(e.rows.size(), e.records);
                // A row past the given count must hold each parameter's marker, which shows that
                // the count, and not the end of the lines, limits the real records.
                for (const QStringList& row : e.rows.mid(e.records))
                    for (int i = 0; i < e.names.size(); ++i)
                        EXPECT_EQ(row[i].toDouble(), e.markers[i]) << row.join(' ').toStdString();
                ASSERT_EQ(st.sampleCount(), e.records);
                EXPECT_NEAR(st.metaLatitude(), e.lat, 1e-4);
                // Longitudes may differ by a full turn: 317.53 and -42.47 are 360 apart, and the
                // remainder is 0.
                EXPECT_NEAR(std::remainder(st.metaLongitude() - e.lon, 360.0), 0.0, 1e-4);
                // The parameters the collection holds under their own names.
                std::vector<std::pair<int, const QELVariable*>> columns;
                // Each entry pairs a parameter's place in the file's row with the variable of the
                // same name. Parameters without such a variable are left out of the comparison.
                for (int i = 0; i < e.names.size(); ++i)
                    for (int d = 0; d < c->dataVarCount(); ++d)
                        if (c->dataVar(d)->nameLabel() == e.names[i])
                            columns.emplace_back(i, c->dataVar(d));
                ASSERT_FALSE(columns.empty());
                std::vector<std::vector<double>> theirs, ours;
                for (const QStringList& row : e.rows.mid(0, e.records)) {
                    std::vector<double> r;
                    for (const auto& [i, v] : columns) {
                        const double value = row[i].toDouble();
                        const bool missing = value == e.markers[i];
                        // Both sides are rounded to float, so a value stored in 4 bytes still
                        // equals the decimal text it came from.
                        r.push_back(missing ? miss : double(float(value)));
                        // Flags are compared as character codes: in "1129" the third parameter has
                        // '2', which is 50. A missing value gets 0 on both sides, so its flag
                        // plays no part.
                        r.push_back(missing ? 0 : row.last().at(i).toLatin1());
                    }
                    theirs.push_back(r);
                }
                for (int k = 0; k < st.sampleCount(); ++k) {
                    std::vector<double> r;
                    for (const auto& [i, v] : columns) {
                        char flag = 0;
                        // Builds the same row as above from the stored station: value, flag,
                        // value, flag, in the order of columns.
                        const double value = st.value(v, k, &flag);
                        r.push_back(value == miss ? miss : double(float(value)));
                        r.push_back(value == miss ? 0 : flag);
                    }
                    ours.push_back(r);
                }
                // Rows sort by their first column, then by the next, and equal rows stay as
                // duplicates, so a record lost or stored twice still shows.
                std::sort(theirs.begin(), theirs.end());
                std::sort(ours.begin(), ours.end());
                int differing = 0;
                // Both lists have the same length here, as the sample count was asserted equal to
                // e.records. Every differing row is counted, but only the first three are printed.
                for (size_t k = 0; k < ours.size(); ++k)
                    if (ours[k] != theirs[k] && ++differing <= 3) {
                        // Even places hold values and odd ones flags: f = 5 is the flag of
                        // columns[2].
                        for (size_t f = 0; f < ours[k].size(); ++f)
                            if (ours[k][f] != theirs[k][f])
                                ADD_FAILURE()
                                    << e.names[columns[f / 2].first].toStdString() << (f % 2 ? " flag" : "")
                                    << " of sorted record " << k << ": " << ours[k][f] << " against " << theirs[k][f];
                    }
                EXPECT_EQ(differing, 0);
                compared += int(columns.size());
            }
            EXPECT_GT(compared, 0);
        });
        EXPECT_EQ(written, int(expected.size()));
    }
}

// The decimal years of a station's records, from their date and time columns, in record order.
std::vector<double> recordTimes(const FileStation& e)
{
    // indexOf() gives -1 for an absent column. The result is then empty, and the caller's check of
    // its size against the record count fails.
    const int year = e.names.indexOf("YEAR");
    const int month = e.names.indexOf("MONTH");
    const int day = e.names.indexOf("DAY WITHIN MONTH");
    const int time = e.names.indexOf("TIME WITHIN DAY");
    std::vector<double> times;
    if (year < 0 || month < 0 || day < 0 || time < 0)
        return times;
    for (const QStringList& row : e.rows.mid(0, e.records)) {
        // The digits are taken apart by division: 93015 gives 93015 / 10000 = 9 hours, 930 % 100 =
        // 30 minutes and 15 seconds.
        const int hhmmss = row[time].toInt();
        times.push_back(decimalYear(row[year].toInt(), row[month].toInt(), row[day].toInt(), hhmmss / 10000,
                                    hhmmss / 100 % 100, hhmmss % 100));
    }
    return times;
}

// A time series keeps every record's time to the second: 8 bytes of decimal years. A collection
// made when the time took 4 bytes keeps its layout and reads its times as they were stored.
TEST_F(MedatlasImportRun, TimeSeriesTimesKeepTheirSeconds)
{
    const QString path = copied("medatlasNonSdn.med");
    const std::vector<FileStation> expected = stationsOf(path);
    ASSERT_FALSE(expected.empty());
    std::vector<std::vector<double>> wanted;
    // Distinct times are counted within each station and summed, once as doubles and once as
    // floats.
    size_t distinct = 0;
    size_t distinctFloats = 0;
    for (const FileStation& e : expected) {
        wanted.push_back(recordTimes(e));
        ASSERT_EQ(int(wanted.back().size()), e.records);
        distinct += std::set<double>(wanted.back().begin(), wanted.back().end()).size();
        std::set<float> floats;
        for (double t : wanted.back())
            floats.insert(float(t));
        distinctFloats += floats.size();
    }
    // Records ten minutes apart: a float of decimal years holds about one time an hour.
    ASSERT_GT(distinct, 300u);
    // Makes sure the sample can show the loss at all. Between 1024 and 2048 floats lie 1/8192
    // apart, which in years is about 64 minutes, so several records share one float.
    ASSERT_LT(distinctFloats * 3, distinct);

    // The collection's times as stored, per station and sorted; the variable's width.
    const auto storedTimes = [&](RCollection* c, std::vector<std::vector<double>>& times, int& bytes) {
        const QELVariable* time = c->dataVar(c->collectionInfo().dataVarIndexOf("Time [years since 0000-01-01 00:00]"));
        ASSERT_TRUE(time);
        // Time has to be the primary variable, since that is what orders a station's records. A
        // failure here leaves only the lambda, and the size checks after each call catch the
        // incomplete list.
        ASSERT_EQ(c->primaryVarID(), time->varID());
        bytes = time->valueByteSize();
        RStation st(c, 1000);
        for (int id = 0; id < c->stationCount(); ++id) {
            ASSERT_EQ(st.readData(id), QEL::NoErr);
            times.emplace_back();
            for (int k = 0; k < st.sampleCount(); ++k)
                times.back().push_back(st.value(time, k));
        }
    };
    // Copies of the variables, since the collection they come from is closed before imported()
    // returns. They describe the older collection further down.
    QList<QELVariable*> metas;
    QList<QELVariable*> datas;
    std::vector<std::vector<double>> fresh;
    int freshBytes = 0;
    const int written = imported(path, [&](RCollection* c) {
        storedTimes(c, fresh, freshBytes);
        const QELCollectionInfo& info = c->collectionInfo();
        for (int i = 0; i < info.metaVarCount(); ++i)
            metas.append(info.metaVar(i)->createClone());
        for (int i = 0; i < info.dataVarCount(); ++i)
            datas.append(info.dataVar(i)->createClone());
    });
    ASSERT_EQ(written, int(expected.size()));
    EXPECT_EQ(freshBytes, 8);
    ASSERT_EQ(fresh.size(), wanted.size());
    // An exact comparison in record order: it needs the records of the file to be in time order
    // already, as the stored ones are.
    for (size_t i = 0; i < wanted.size(); ++i)
        EXPECT_EQ(fresh[i], wanted[i]) << "station " << i;

    // The same file into a collection whose time is a float, closed and opened again.
    ASSERT_FALSE(datas.isEmpty());
    // Relies on the time being the first data variable; the check for 4 bytes at the end would
    // fail otherwise.
    datas.first()->setValueType(QELVariable::FLOAT);
    const QString older = files.filePath("older.qel");
    ASSERT_EQ(testcoll::createCollection(older, QELCF6, metas, datas, QELCollection::Ocean,
                                         QELCollection::TimeSeries, QELQualityFlagSet::GTSPP),
              QEL::NoErr);
    ASSERT_TRUE(win.manager.openCollection(older, QString(), QEL::ReadWrite));
    {
        // Called directly and not through imported(), which would close the collection and not
        // leave it to be opened again.
        RImporter importer(&win, 124);
        importer.importData(path);
    }
    win.manager.closeCollection(true, true);
    // Reading after a reopening shows what was stored, not what the import still held in memory.
    ASSERT_TRUE(win.manager.openCollection(older, QString(), QEL::ReadOnly));
    std::vector<std::vector<double>> stored;
    int storedBytes = 0;
    storedTimes(win.manager.collection(), stored, storedBytes);
    win.manager.closeCollection(true, true);
    EXPECT_EQ(storedBytes, 4);
    ASSERT_EQ(stored.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        std::vector<double> asFloats;
        // Each wanted time goes through float once, as in the 4 byte variable, so the comparison
        // can again be exact.
        for (double t : wanted[i])
            asFloats.push_back(double(float(t)));
        EXPECT_EQ(stored[i], asFloats) << "station " << i;
    }
}

TEST_F(MedatlasImportRun, MutatedSamplesAreImportedOrRefusedWritingOnlyWhatWasRead)
{
    // Starts from a fixed number and rises by one with each sample, so the three get the seeds
    // 1240, 1241 and 1242.
    uint32_t seed = 1240;
    int importedFiles = 0;
    for (const char* name : samples) {
        const QByteArray original = fileBytes(sharedDataDir() + "samples/medatlas/" + name);
        ASSERT_FALSE(original.isEmpty());
        // One path for each sample, overwritten by each mutation: "mutated_ctd", for example. The
        // name has no suffix, and imported() spares the file while removing what was made from it.
        const QString path = files.filePath(QString("mutated_%1").arg(QFileInfo(name).suffix()));
        for (const FileMutation& m : fileMutations(original, seed++, 36)) {
            SCOPED_TRACE(std::string(name) + ": " + m.what.toStdString());
            ASSERT_TRUE(writeFile(path, m.bytes));
            int delivered = 0;
            {
                // The reader on its own sets the upper bound. Its block ends before the import
                // opens the same file.
                RMedatlasFileReader reader(nullptr, path, QString());
                delivered = int(runReader(reader).stations.size());
            }
            const int written = imported(path);
            // An import may write fewer stations than the reader delivered, or none, but not more.
            EXPECT_LE(written, delivered);
            importedFiles += written > 0;
            // Stops at the first failing mutation, so the trace names the one to look at.
            if (HasFailure())
                return;
        }
    }
    // If every mutated file were refused, the bound above would hold with 0 stations and prove
    // nothing.
    EXPECT_GT(importedFiles, 0);
}

} // namespace
