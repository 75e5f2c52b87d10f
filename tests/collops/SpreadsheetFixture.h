/*
 * Builds a small collection on disk for tests of the spreadsheet export and removes it afterwards.
 * SheetCollection creates and opens the file, appends its stations through append(), then adds the
 * comment file, the derived ratio and a fixed clock. Tests call exportData() and can use steps and
 * abortAtStep to follow or stop the export. The clock is installed globally, so two of these
 * objects should not be alive at the same time.
 */
#pragma once

#include "TestCollections.h"
#include "TestFiles.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "util/RProgress.h"
#include "util/host/RMainWindowServices.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

// A QELCF6 collection for the spreadsheet exchange writers: two link and bottom-depth extended
// meta variables, Depth (primary), Temperature (SEADATANET flags, errors, infos), a text and an
// unsigned variable, a derived ratio; three stations in two cruises with histories and a comment
// file below "misc/comments/".
namespace sheet {

using V = QELVariable;
constexpr double miss = QEL::missDOUBLE;
// The values are both positions in the constructor's list of data variables and ids in the
// collection, so the two orders have to stay the same.
enum Var { Depth, Temperature, Note, Count };

// A clock that stands still, for the creation time of the files.
class FixedClock : public RMainWindowServices
{
public:
    QDateTime currentDateTime() override { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); }
};

// The length of depth sets the number of samples; the other columns may be shorter and are padded
// by append(). The exception is temperatureFlags, which is passed on as a raw pointer and needs
// one character per sample. A bottom equal to miss leaves the bottom depth unset.
struct StationSpec
{
    const char* cruise;
    const char* station;
    double lon;
    double lat;
    int day;
    const char* comments;
    double bottom;
    std::vector<double> depth;
    std::vector<double> temperature;
    QByteArray temperatureFlags;
    std::vector<double> errors;
    QStringList infos;
    QStringList notes;
    std::vector<double> counts;
    QStringList history;
};

class SheetCollection
{
public:
    explicit SheetCollection(const QString& name = QStringLiteral("sheet"), bool withStations = true)
        : progress(RProgress::Callback([this](double, RProgress::Task task, int, bool) {
              // Only export reports are counted. The answer turns true once the count reaches
              // abortAtStep: with 2, from the second report on; with 0 it stays false.
              if (task == RProgress::ExportingStationData)
                  ++steps;
              return abortAtStep > 0 && steps >= abortAtStep;
          }))
    {
        path = dir.filePath(name + ".qel");
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        // These two come last among the metadata variables, and exportData() finds them by
        // counting back from the end.
        metas.append(new V("Comments", "", V::METACOMMENTSLINK, 0, V::TEXT, 40));
        metas.append(new V("Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT));
        QList<V*> datas = testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                              {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                              {"Note", "", V::BASIC, 0, V::TEXT, 21},
                                              {"Count", "", V::BASIC, 0, V::UNSIGNED_INTEGER}});
        // Set before the file is created, so that the scheme and the comment become part of the
        // stored definition.
        datas[Temperature]->setQFSet(QELQualityFlagSet::SEADATANET);
        datas[Temperature]->setComment("ITS-90");
        EXPECT_EQ(testcoll::createCollection(path, QELCF6, metas, datas), QEL::NoErr);
        coll = std::make_unique<RCollection>(path, QString(), &progress);
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        coll->setDerivedVarSet(&set);
        if (withStations) {
            // The count 4000000000 is above 2147483647, the largest signed 32-bit number, so it
            // shows whether the unsigned type survives. The text with two spaces shows whether
            // blanks are kept.
            append({"AR07", "1", 350.25, 45.5, 15, "c1.txt", 3000, {10, 20, 30}, {4.5, miss, 3.25}, "129",
                    {0.01, miss, 0.02}, {"lf:comments/c1.txt", "", "warm"}, {"clear", "", "two  words"},
                    {4000000000.0, 5, miss}, {"checked"}});
            append({"AR07", "2", 351, 46.125, 16, "", miss, {miss, 15}, {miss, 6}, "91", {}, {}, {"", "x"}, {}, {}});
            append({"AR08", "7", 10.5, -30, 17, "", 500, {5}, {2.0}, "1", {}, {}, {}, {}, {"first", "second"}});
        }
        // The first station names this file in its comments link and in one of its infos, so the
        // file has to exist for those links to lead somewhere.
        writeFile(coll->miscDir() + "comments/c1.txt", "comment one");
        QEL::Status status = QEL::NoErr;
        QString message;
        ratio = new RDrvdVariable(status, message, coll.get(), QStringLiteral("T/z"), QString(), DRVDVART::RATIO, 2,
                                  {Temperature, Depth}, {}, {}, {}, nullptr);
        EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
        // The set hands out the id, which allDataIds() lists after the stored variables.
        ratioId = set.appendVar(ratio, QEL::missINT32);
        RMainWindowServices::install(&clock);
    }
    // The order matters. The clock is a member and must be uninstalled before it dies, and the
    // collection must let go of the set before the set is emptied. The collection is then closed
    // while progress and the temporary directory still exist.
    ~SheetCollection()
    {
        RMainWindowServices::install(nullptr);
        coll->setDerivedVarSet(nullptr);
        set.clear(false);
        coll.reset();
    }

    void append(const StationSpec& s)
    {
        RStation st(coll.get(), 16);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QString(s.cruise), '0');
        st.setMetaValue(V::METASTATION, QString(s.station), '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        testcoll::setMetaValues(st, {{V::METALONGITUDE, s.lon},
                                     {V::METALATITUDE, s.lat},
                                     {V::METAYEAR, 2020.0},
                                     {V::METAMONTH, 6.0},
                                     {V::METADAY, double(s.day)},
                                     {V::METAHOUR, 12.0},
                                     {V::METAMINUTE, 30.0}});
        st.setMetaValue(V::METACOMMENTSLINK, QString(s.comments), '0');
        if (s.bottom != miss)
            st.setMetaValue(V::METABOTDEPTH, s.bottom, '1');
        const int n = int(s.depth.size());
        // Stretches a column to n values: {5} becomes 5, miss, miss for three samples, and an
        // empty one becomes all missing. Values beyond n are dropped.
        auto column = [n](const std::vector<double>& values) {
            std::vector<double> c(size_t(n), miss);
            for (size_t i = 0; i < values.size() && i < c.size(); ++i)
                c[i] = values[i];
            return c;
        };
        const QByteArray plain(n, '1');
        EXPECT_EQ(st.setRawValues(coll->dataVar(Depth), n, column(s.depth).data(), plain.constData()), QEL::NoErr);
        EXPECT_EQ(st.setRawValues(coll->dataVar(Temperature), n, column(s.temperature).data(),
                                  s.temperatureFlags.constData()),
                  QEL::NoErr);
        // Errors and infos are set only where given, so the stations differ in whether they have
        // them at all.
        if (!s.errors.empty()) {
            EXPECT_EQ(st.setRawErrorValues(coll->dataVar(Temperature), n, column(s.errors).data()), QEL::NoErr);
        }
        if (!s.infos.isEmpty()) {
            EXPECT_EQ(st.setInfoStringValues(coll->dataVar(Temperature), n, s.infos), QEL::NoErr);
        }
        QStringList notes = s.notes;
        while (notes.size() < n)
            notes << QString();
        EXPECT_EQ(st.setStringValues(coll->dataVar(Note), n, notes, plain.constData()), QEL::NoErr);
        EXPECT_EQ(st.setRawValues(coll->dataVar(Count), n, column(s.counts).data(), plain.constData()), QEL::NoErr);
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
        // The station is read back from the file to get the accession number, under which the
        // history lines are then filed.
        RStation back(coll.get(), 16);
        EXPECT_EQ(back.readData(st.stationID()), QEL::NoErr);
        for (const QString& h : s.history)
            coll->appendHistoryString(back.accessionNumber(), h);
    }

    // The data file with the batch command's choices over the given ids; the writer's result.
    int exportData(const QString& file, const std::vector<int>& ids, const QList<int>& dataIds,
                   const QString& historyText = QStringLiteral("EXPORT line"))
    {
        // The last two metadata ids are the comments link and the bottom depth. Longitudes are
        // asked for from 0 to 360, the form in which the stations are given.
        return coll->exportAsSpreadsheet(file, "\t", QString(), LonRange0To360, nullptr, true, 0, true, false, true,
                                         true, true, true, {coll->metaVarCount() - 2, coll->metaVarCount() - 1},
                                         dataIds, ids.data(), int(ids.size()), "Quelara 5.2.1", historyText);
    }
    QList<int> allDataIds() const { return {Depth, Temperature, Note, Count, ratioId}; }

    // Declared first and thus destroyed last, after the members that work with files in it.
    QTemporaryDir dir;
    QString path;
    int steps = 0;
    int abortAtStep = 0;
    // Declared before coll, which is given its address and must not outlive it.
    RProgress progress;
    FixedClock clock;
    RDrvdVarSet set;
    std::unique_ptr<RCollection> coll;
    RDrvdVariable* ratio = nullptr;
    int ratioId = -1;
};

} // namespace sheet
