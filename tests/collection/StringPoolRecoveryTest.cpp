/*
 * Simulates a crash by copying a collection's files while it is still open, then checks that the
 * copy gives every station its cruise. Each case creates an empty collection, optionally appends
 * and closes a first run, then appends a second run and copies the files before any close. The
 * copy is opened twice: for writing, where one more station is added, and then read-only, when the
 * ~stringpool file must be gone.
 */
#include "collection/PCF6Collection.h"

#include "collection/PStation.h"
#include "collection/QELCollection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
using V = QELVariable;

// Cruises as the stations are given them; a cruise cannot hold text beyond a zero character.
const QString cruiseC1 = QStringLiteral("C1");
// The explicit length of 4 keeps the zero and the x; without it the conversion would stop at the
// zero and give plain C1.
const QString cruiseC1x = QString::fromUtf8("C1\0x", 4);
const QString cruiseZ9 = QStringLiteral("Z9");

// Returns the collection closed, so callers open it in the mode they need. The order of metas
// matters: the helpers below address cruise, station, longitude and latitude as metaVar 0 to 3.
std::unique_ptr<PCF6Collection> createCollection(const QString& path)
{
    auto coll = std::make_unique<PCF6Collection>(path);
    QList<QELVariable*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT, 4),
                                 new V("Station", "", V::METASTATION, 0, V::TEXT, 8),
                                 new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                                 new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)};
    QList<QELVariable*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
    EXPECT_EQ(coll->create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                           QELQualityFlagSet::QEL),
              QEL::NoErr);
    qDeleteAll(metas);
    qDeleteAll(datas);
    coll->close();
    return coll;
}

// Needs a collection open for writing. A failed ASSERT leaves only this helper, and the calling
// test runs on.
void appendStation(PCF6Collection& coll, const QString& cruise)
{
    PStation st(nullptr, &coll);
    ASSERT_EQ(st.setupStorage(4), QEL::NoErr);
    ASSERT_EQ(st.setStringValue(coll.metaVar(0), 0, cruise, '0', false), QEL::NoErr);
    // The label follows the current count: the first station of an empty collection becomes S1.
    st.setStringValue(coll.metaVar(1), 0, QStringLiteral("S%1").arg(coll.stationCount() + 1), '0', false);
    st.setRawValue(coll.metaVar(2), 0, 7.5, '0');
    st.setRawValue(coll.metaVar(3), 0, 54.25, '0');
    const double depth[] = {10, 20};
    const char flags[] = {'0', '0'};
    ASSERT_EQ(st.setRawValues(0, V::FLOAT, 4, true, false, 2, depth, flags, '0'), QEL::NoErr);
    ASSERT_EQ(st.writeData(-1, true), QEL::NoErr);
}

// Lists cruises in station id order, so the result can be compared directly with the order of
// appending.
QStringList cruisesOf(PCF6Collection& coll)
{
    QStringList cruises;
    PStation st(nullptr, &coll);
    EXPECT_EQ(st.setupStorage(4), QEL::NoErr);
    for (int id = 0; id < coll.stationCount(); ++id) {
        EXPECT_EQ(st.readMetaData(id), QEL::NoErr) << id;
        cruises << st.metaStringValue(coll.metaVar(0));
    }
    return cruises;
}

// The files of a run that ends without closing: its data folder as it stands now.
void copyCollectionFiles(const PCF6Collection& coll, const QString& from, const QString& to)
{
    ASSERT_TRUE(QFile::copy(from, to));
    // For a target dir/crashed.qel this gives dir/crashed.Data/.
    const QString toDir = QFileInfo(to).path() + QLatin1Char('/') + QFileInfo(to).completeBaseName() + ".Data/";
    ASSERT_TRUE(QDir().mkpath(toDir));
    for (const QFileInfo& f : QDir(coll.baseDir()).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (!f.fileName().startsWith(QLatin1String(".access"))) {
            ASSERT_TRUE(QFile::copy(f.filePath(), toDir + f.fileName())) << f.fileName().toStdString();
        }
    }
}

} // namespace

TEST(StringPoolRecovery, StationsKeepTheirCruisesAfterACrash)
{
    const struct
    {
        const char* name;
        std::vector<QString> savedRun; // appended and closed first
        std::vector<QString> crashedRun; // appended by the run that crashes
    } cases[] = {
        {"all in the crashed run", {}, {cruiseC1, cruiseC1x, cruiseZ9}},
        {"after a saved run", {cruiseC1}, {cruiseC1x, cruiseZ9}},
    };
    // Both cases append the same three cruises in total, split 0 + 3 or 1 + 2. The second reads
    // back as C1 because its text ends at the zero character.
    const QStringList expected = {"C1", "C1", "Z9"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.path() + "/coll.qel";
        auto coll = createCollection(path);
        if (!c.savedRun.empty()) {
            ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
            for (const QString& cruise : c.savedRun)
                appendStation(*coll, cruise);
            coll->close();
            ASSERT_TRUE(QFile::exists(coll->baseDir() + "stringpool"));
        }
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::ReadWrite);
        for (const QString& cruise : c.crashedRun)
            appendStation(*coll, cruise);
        EXPECT_EQ(cruisesOf(*coll), expected) << "before the crash";

        const QString crashed = dir.path() + "/crashed.qel";
        // coll must still be open here; closing it first would turn this into an orderly end.
        copyCollectionFiles(*coll, path, crashed);
        // Without this file in the copy, the reopening below would not exercise the recovery.
        ASSERT_TRUE(QFile::exists(dir.path() + "/crashed.Data/~stringpool"));
        {
            // The inner block destroys reopened before the same files are opened again.
            PCF6Collection reopened(crashed);
            ASSERT_EQ(reopened.open(QEL::ReadWrite), QEL::ReadWrite);
            EXPECT_EQ(cruisesOf(reopened), expected) << "after the crash";
            // A new cruise takes an index of its own, not one of the replayed ones.
            appendStation(reopened, QStringLiteral("N1"));
            EXPECT_EQ(cruisesOf(reopened), expected + QStringList {"N1"}) << "after a new station";
        }
        PCF6Collection fromPoolFile(crashed);
        ASSERT_EQ(fromPoolFile.open(QEL::ReadOnly), QEL::ReadOnly);
        EXPECT_FALSE(QFile::exists(dir.path() + "/crashed.Data/~stringpool"));
        EXPECT_EQ(cruisesOf(fromPoolFile), expected + QStringList {"N1"}) << "from the saved pool";
        coll->close();
    }
}
