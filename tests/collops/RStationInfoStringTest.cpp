#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collops/RStation.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {
using V = QELVariable;

// An info string that grows a station's block moves the station to the end of the collection; the
// writer learns the new id from the station, and the stored station keeps its accession number.
TEST(RStationInfoStringTest, InfoStringOfAGrownStationSurvivesReopening)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("info.qel");
    ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}}, QELCF6),
              QEL::NoErr);
    int movedId = -1;
    {
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (const char* cruise : {"C1", "C2", "C3"})
            ASSERT_EQ(fixture::appendStation(coll, st, cruise, {{10, 20}, {31, 25}}, 2), QEL::NoErr);
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        ASSERT_EQ(st.accessionNumber(), 1u);
        ASSERT_EQ(st.setInfoStringValue(coll.dataVar(1), 1, QStringLiteral("bottle 7"), false), QEL::NoErr);
        ASSERT_EQ(st.writeData(st.stationID(), true, true), QEL::NoErr);
        movedId = st.stationID();
        EXPECT_EQ(movedId, 2);
        coll.close();
    }
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::CollReadOnly);
    ASSERT_EQ(coll.stationCount(), 3);
    RStation st(&coll, 10);
    ASSERT_EQ(st.readData(movedId), QEL::NoErr);
    EXPECT_EQ(st.accessionNumber(), 1u);
    EXPECT_EQ(st.metaStringValue(V::METACRUISE), QStringLiteral("C1"));
    EXPECT_EQ(st.infoStringValue(coll.dataVar(1), 1), QStringLiteral("bottle 7"));
    EXPECT_EQ(st.infoStringValue(coll.dataVar(1), 0), QString());
    // The stations behind the moved one each came one place forward, untouched.
    for (int id = 0; id < 2; ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr) << id;
        EXPECT_EQ(st.accessionNumber(), uint32_t(id + 2)) << id;
        EXPECT_EQ(st.metaStringValue(V::METACRUISE), QStringLiteral("C%1").arg(id + 2)) << id;
        EXPECT_EQ(st.infoStringValue(coll.dataVar(1), 1), QString()) << id;
    }
    coll.close();
}
} // namespace
