/*
 * Builds a small collection in a temporary directory from a list of station descriptions, and
 * compares two inventories through googletest expectations. The fixture's constructor creates the
 * files, opens them with inventory creation switched off, appends the stations one after the
 * other, then closes and opens again with the switch as the caller wants it. A test should look at
 * opened before it uses handle, and can fill a station of its own through set and setData. The
 * comparison pairs cruises by label, as their ids may differ between two inventories.
 */
#pragma once

// A small QELCF5 collection for the inventory tests, and the comparison of two inventories.

#include "collection/PCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/PCruiseInfo.h"
#include "collection/QELCollection.h"
#include "collection/QELCollectionInventory.h"
#include "collection/QELCruiseInfo.h"
#include "collection/QELStation.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "TestCollections.h"
#include "TestFiles.h"

namespace inventorytest {
using V = QELVariable;
// Stands for a missing number, both in the station descriptions and in the columns that setData
// fills for a variable without values.
constexpr double miss = -1e10;

// The depth column gives the station's sample count. An empty temp or salt means that the station
// has no values for that variable; setData then writes missing values in their place.
struct StationSpec
{
    const char* cruise;
    double lon, lat;
    double year, month, day, hour, minute, second;
    double accession;
    std::vector<double> depth, temp, salt;
};

// Three cruises; station 3 has no position, station 4 no time, station 5 no second,
// station 6 no date; longitudes on both sides of Greenwich.
inline std::vector<StationSpec> dfltStations()
{
    return {
        {"AR07", -30.5, 60.25, 2001, 5, 17, 12, 30, 15, 101, {5, 10, 20}, {8.5, 8.1, 7.9}, {35.1, 35.0, 34.9}},
        {"M45", 10.0, -5.0, 1999, 1, 2, 0, 0, 0, 102, {1, 2}, {20, 19}, {}},
        {"AR07", -29.0, 61.0, 2001, 5, 18, 23, 59, 59.5, 103, {5, 10, 20, 50}, {8.2, 8, 7, 6}, {35, 35, 35, 35}},
        {"SO12", miss, miss, 2010, 12, 31, 6, 0, 0, 104, {3}, {}, {34.5}},
        {"M45", 12.5, -6.25, 1999, 1, 3, miss, miss, miss, 105, {1, 2, 3}, {21, 20, 18}, {36, 36, 36}},
        {"AR07", -28.0, 62.0, 2001, 5, 19, 8, 15, miss, 106, {5}, {9}, {}},
        {"SO12", 170.0, -60.0, miss, miss, miss, 1, 2, 3, 107, {10, 20}, {}, {}},
    };
}

// QELCF5 keeps cruise labels as plain texts, QELCF6 as pooled texts.
enum class Format { CF5, CF6 };
// The types of the position, date and time fields: double positions and a float second; float positions and no
// second; short years and seconds and integer hours.
enum class MetaLayout { Usual, FloatPositionsNoSecond, ShortYearsAndSeconds };

class InventoryCollection
{
public:
    // Throws nothing on failure: opened stays false when the temporary directory or one of the two
    // openings fails. A station that cannot be written gives a test failure, but the filling goes
    // on.
    explicit InventoryCollection(const std::vector<StationSpec>& stations, bool inventoryOnOpen = false,
                                 Format format = Format::CF5, MetaLayout layout = MetaLayout::Usual)
    {
        if (!dir.isValid())
            return;
        path = dir.path() + "/Inv.qel";
        std::vector<testcoll::Var> metas = testcoll::stationMetaVars();
        // Relies on stationMetaVars listing the cruise label first.
        if (format == Format::CF6)
            metas[0].valueType = V::INDEXED_TEXT;
        for (testcoll::Var& var : metas) {
            if (layout == MetaLayout::FloatPositionsNoSecond
                && (var.type == V::METALONGITUDE || var.type == V::METALATITUDE))
                var.valueType = V::FLOAT;
            if (layout == MetaLayout::ShortYearsAndSeconds && (var.type == V::METAYEAR || var.type == V::METASECOND))
                var.valueType = V::SHORT;
            if (layout == MetaLayout::ShortYearsAndSeconds && var.type == V::METAHOUR)
                var.valueType = V::INTEGER;
        }
        // The seconds must be gone from the collection here, not just have another type. remove_if
        // moves the kept variables forward in their order and erase cuts off the rest.
        if (layout == MetaLayout::FloatPositionsNoSecond)
            metas.erase(std::remove_if(metas.begin(), metas.end(),
                                       [](const testcoll::Var& var) { return var.type == V::METASECOND; }),
                        metas.end());
        // Added after the layout changes, so it is the last meta variable in each layout.
        metas.push_back({"Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER});
        testcoll::createCollection(path, format == Format::CF5 ? QELCF5 : QELCF6, testcoll::makeVars(metas),
                                   testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                       {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                       {"Salinity", "", V::BASIC, 3, V::DOUBLE}}));
        handle = std::make_unique<QELCollection>(path, QString());
        // Off while the stations are appended; the switch has to be set before the opening it is
        // meant for.
        handle->collection()->createInventoryOnOpen = false;
        if (handle->open(QEL::ReadWrite) != QEL::NoErr)
            return;
        for (const StationSpec& spec : stations)
            append(spec);
        // The caller's switch is about opening, so it needs a new one, and by now the stations
        // have been appended.
        handle->close();
        handle->collection()->createInventoryOnOpen = inventoryOnOpen;
        opened = handle->open(QEL::ReadWrite) == QEL::NoErr;
    }

    void append(const StationSpec& spec)
    {
        QELStation st(handle.get(), 16);
        set(st, spec);
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }

    // The station description's meta values and data into the station.
    void set(QELStation& st, const StationSpec& spec) const
    {
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, QString(spec.cruise), '0');
        // All stations share this label, so a test has to tell them apart by cruise, position,
        // time or accession number.
        st.setMetaValue(V::METASTATION, QStringLiteral("1"), '0');
        testcoll::setPositionAndTime(st, spec.lon, spec.lat, spec.year, spec.month, spec.day, spec.hour, spec.minute,
                                     spec.second, spec.accession);
        setData(st, spec);
    }

    void setData(QELStation& st, const StationSpec& spec) const
    {
        // Same order as the data variables given to createCollection, since one index serves both.
        const std::vector<double>* columns[] = {&spec.depth, &spec.temp, &spec.salt};
        for (int i = 0; i < 3; ++i) {
            const V* v = handle->dataVar(i);
            const int n = static_cast<int>(columns[i]->size());
            // The first M45 station, for example, has depths 1 and 2 but no salinity, so salinity
            // gets two values of -1e10, one for each depth.
            if (n == 0) {
                st.setRawValues(v, static_cast<int>(spec.depth.size()),
                                std::vector<double>(spec.depth.size(), miss).data(), nullptr);
                continue;
            }
            st.setRawValues(v, n, columns[i]->data(), nullptr);
        }
    }

    QString inventoryPath() const { return handle->inventoryFilePath(); }

    // Declared before handle: members are destroyed in reverse order, so the collection goes first
    // and the directory with its files is removed after it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<QELCollection> handle;
    bool opened = false;
};

// A rebuilt summary's region is the union of the cruises' boxes, which depends on how the stations
// are grouped, while maintenance takes it from the positions; it is not compared.
inline void expectSameRecord(const QELCruiseInfo* a, const QELCruiseInfo* b, const QString& what, bool summary = false)
{
    ASSERT_TRUE(a && b) << what.toStdString();
    EXPECT_EQ(a->stationCount(), b->stationCount()) << what.toStdString();
    EXPECT_EQ(a->sampleCount(), b->sampleCount()) << what.toStdString();
    EXPECT_EQ(a->minStationID(), b->minStationID()) << what.toStdString();
    EXPECT_EQ(a->maxStationID(), b->maxStationID()) << what.toStdString();
    EXPECT_EQ(a->minGregorianDay(), b->minGregorianDay()) << what.toStdString();
    EXPECT_EQ(a->maxGregorianDay(), b->maxGregorianDay()) << what.toStdString();
    // Must hold before the loop, which asks both records for as many variables as a has.
    ASSERT_EQ(a->variableCount(), b->variableCount()) << what.toStdString();
    for (int i = 0; i < a->variableCount(); ++i)
        EXPECT_EQ(a->dataCount(i), b->dataCount(i)) << what.toStdString() << " variable " << i;
    double va[6], vb[6];
    a->nativeMapDomain().domainValues(va[0], va[1], va[2], va[3], va[4], va[5]);
    b->nativeMapDomain().domainValues(vb[0], vb[1], vb[2], vb[3], vb[4], vb[5]);
    // Domains recomputed from the stored positions carry their 1e-7 degree steps.
    for (int k = 0; k < 6 && !summary; ++k)
        EXPECT_NEAR(va[k], vb[k], 1e-6) << what.toStdString() << " domain value " << k;
}

// Equal up to the numbering of cruises: ids are handed out in a different order by edits.
inline void expectSameInventory(const QELCollectionInventory& a, const QELCollectionInventory& b)
{
    const PCollectionInventory* pa = a.implementation();
    const PCollectionInventory* pb = b.implementation();
    // Ends the comparison when the counts differ, because the station loop below uses one index
    // for the arrays of both inventories.
    ASSERT_EQ(pa->stationsHeld(), pb->stationsHeld());
    ASSERT_EQ(a.cruiseNames(), b.cruiseNames());
    expectSameRecord(a.summaryCruiseInfo(), b.summaryCruiseInfo(), "summary", true);
    // Each inventory gets its own map from cruise id to label. If AR07 has id 0 in one and id 2 in
    // the other, a station of AR07 still compares equal, because both ids lead to the same label.
    std::map<int, QString> labelA, labelB;
    for (const QString& label : a.cruiseNames()) {
        expectSameRecord(a.cruiseInfo(label), b.cruiseInfo(label), label);
        labelA[a.cruiseInfo(label)->cruiseID()] = label;
        labelB[b.cruiseInfo(label)->cruiseID()] = label;
    }
    for (int s = 0; s < pa->stationsHeld(); ++s) {
        const size_t i = static_cast<size_t>(s);
        EXPECT_EQ(labelA[a.cruiseID(s)], labelB[b.cruiseID(s)]) << "station " << s;
        EXPECT_EQ(pa->longitudeData[i], pb->longitudeData[i]) << "station " << s;
        EXPECT_EQ(pa->latitudeData[i], pb->latitudeData[i]) << "station " << s;
        EXPECT_EQ(pa->gregorianDayData[i], pb->gregorianDayData[i]) << "station " << s;
        EXPECT_EQ(pa->dayTimeData[i], pb->dayTimeData[i]) << "station " << s;
        EXPECT_EQ(pa->sampleCountData[i], pb->sampleCountData[i]) << "station " << s;
        EXPECT_EQ(pa->accessionNumberOf(s), pb->accessionNumberOf(s)) << "station " << s;
    }
    EXPECT_EQ(pa->availabilityData, pb->availabilityData);
    // Both states are floating-point numbers, so they get a small tolerance, while the station
    // values above must agree exactly.
    EXPECT_NEAR(pa->sortingState, pb->sortingState, 1e-12);
    EXPECT_NEAR(pa->storageState, pb->storageState, 1e-9);
}
} // namespace inventorytest
