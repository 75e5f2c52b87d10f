#include "collops/RCollection.h"
#include "collops/RStation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "../ImportRunSupport.h"
#include "FileMutations.h"
#include "GosudTestFiles.h"
#include "GtsppTestFiles.h"
#include "NcTestFiles.h"
#include "TestFiles.h"

namespace {

// One batch import of the file into a new collection; the number of stations written, -1 when
// no collection stayed open. Every station written has a position and a date.
int importInto(runtest::RunWindow& win, int action, const QString& path)
{
    win.batch = true;
    win.manager.closeCollection(true, true);
    RImporter importer(&win, action);
    importer.importData(path);
    RCollection* coll = win.manager.collection();
    if (!win.manager.isCollectionOpen() || !coll)
        return -1;
    RStation st(coll, 100);
    for (int id = 0; id < coll->stationCount(); ++id) {
        EXPECT_EQ(st.readData(id), QEL::NoErr) << id;
        EXPECT_NE(st.metaValue(QELVariable::METALONGITUDE), -1e10) << id;
        EXPECT_NE(st.metaValue(QELVariable::METALATITUDE), -1e10) << id;
        EXPECT_NE(st.metaValue(QELVariable::METAYEAR), -1e10) << id;
    }
    return coll->stationCount();
}

} // namespace

TEST(GtsppGosudImportRun, GosudStationsWithoutPositionAreRefusedAndThePageLiesBesideTheCollection)
{
    QTemporaryDir dir;
    GosudFile f;
    f.steps = 6;
    const QString path = ncgenFile(dir.path(), "leg1.2012", gosudCdl(f), "classic");
    runtest::RunWindow win;
    // Step 3 has no latitude: it is refused and leaves nothing.
    ASSERT_EQ(importInto(win, 133, path), 5);
    RCollection* coll = win.manager.collection();
    QStringList labels;
    {
        RStation st(coll, 100);
        for (int id = 0; id < coll->stationCount(); ++id) {
            st.readData(id);
            labels << st.metaFullName();
        }
    }
    EXPECT_FALSE(labels.join(' ').contains(QLatin1String(" 3"))) << labels.join(' ').toStdString();
    const QByteArray page = fileBytes(coll->miscDir() + "infos/leg1.2012.html");
    EXPECT_TRUE(page.contains("<h2>leg1.2012.nc</h2>"));
    EXPECT_TRUE(page.contains("<td>Data Centre:</td><td><b>IF (Ifremer, France)</b></td>"));

    // The pooled meta texts outlive closing the collection. Optional meta variables are read by
    // variable: the id overload of metaStringValue knows only the mandatory ones.
    const QString collectionPath = coll->filePath();
    win.manager.closeCollection(true, true);
    ASSERT_TRUE(win.manager.openCollection(collectionPath, QString(), QEL::ReadOnly));
    coll = win.manager.collection();
    ASSERT_EQ(coll->stationCount(), 5);
    const struct
    {
        const char* name;
        const char* text;
    } texts[] = {{"Platform Name", "Thalassa"},
                 {"Processing State", "2B+ (calibrated data)"},
                 {"Metadata Link", "lf:infos/leg1.2012.html"}};
    RStation back(coll, 100);
    for (int id = 0; id < coll->stationCount(); ++id) {
        ASSERT_EQ(back.readMetaData(id), QEL::NoErr);
        for (const auto& t : texts) {
            const QELVariable* v = coll->metaVarFromName(QString::fromLatin1(t.name));
            ASSERT_TRUE(v) << t.name;
            EXPECT_EQ(back.metaStringValue(v), QString::fromLatin1(t.text)) << id << " " << t.name;
        }
    }
    win.manager.closeCollection(true, true);
}

TEST(GtsppGosudImportRun, EveryTimeStepIsStoredAtTheDummyDepthEvenWithoutMeasuredValues)
{
    QTemporaryDir dir;
    GosudFile f;
    f.steps = 6;
    // Step 3 holds neither a salinity nor a temperature.
    QByteArray cdl = gosudCdl(f);
    ASSERT_TRUE(cdl.contains("SSTP = 15, 16, 17, 18,"));
    cdl.replace("SSTP = 15, 16, 17, 18,", "SSTP = 15, 16, 17, 99999,");
    runtest::RunWindow win;
    // Step 2 has no latitude; every other step is a station, in file order.
    ASSERT_EQ(importInto(win, 133, ncgenFile(dir.path(), "leg2", cdl, "classic")), 5);
    RCollection* coll = win.manager.collection();
    const QELVariable* depth = coll->dataVar(coll->primaryVarID());
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->nameLabel(), QStringLiteral("Dummy Depth"));
    const QELVariable* temperature = coll->dataVar(
        coll->dataVarPtrList().indexOfName(QStringLiteral("Sea surface temperature"), Qt::CaseSensitive));
    ASSERT_TRUE(temperature);
    const int steps[5] = {0, 1, 3, 4, 5};
    RStation st(coll, 100);
    for (int id = 0; id < coll->stationCount(); ++id) {
        SCOPED_TRACE(id);
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        EXPECT_EQ(st.metaStringValue(QELVariable::METASTATION), QString::number(steps[id] + 1));
        ASSERT_EQ(st.sampleCount(), 1);
        EXPECT_EQ(st.value(depth, 0), 5.0);
        EXPECT_EQ(st.value(temperature, 0), steps[id] == 3 ? -1e10 : 15.0 + steps[id]);
    }
    win.manager.closeCollection(true, true);
}

TEST(GtsppGosudImportRun, DamagedFilesImportOnlyCompleteStations)
{
    QTemporaryDir dir;
    GosudFile gosud;
    gosud.steps = 8;
    const struct
    {
        int action;
        QString path;
    } sources[] = {{123, ncgenFile(dir.path(), "gtspp", gtsppCdl({}), "classic")},
                   {133, ncgenFile(dir.path(), "gosud", gosudCdl(gosud), "classic")}};
    runtest::RunWindow win;
    uint32_t seed = 700;
    for (const auto& source : sources) {
        ASSERT_FALSE(source.path.isEmpty());
        const QByteArray original = fileBytes(source.path);
        for (const FileMutation& m : fileMutations(original, seed++, 12)) {
            SCOPED_TRACE(source.path.toStdString() + ": " + m.what.toStdString());
            QTemporaryDir runDir;
            const QString path = runDir.filePath(QStringLiteral("mutated.nc"));
            ASSERT_TRUE(writeFile(path, m.bytes));
            const int written = importInto(win, source.action, path);
            EXPECT_LE(written, source.action == 123 ? 1 : gosud.steps);
            win.manager.closeCollection(true, true);
        }
    }
}
