/*
 * Checks a list of station ids that belongs to a map: how it follows a renumbering of stations,
 * how it aligns a label relative to a station's plotted position, and how it counts samples.
 * Counting goes through the map window to its collection and on to the inventory, and yields 0
 * while the window or the collection is not set.
 */
#include "datawindows/RValidStatSet.h"

#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collection/RCollectionInventory.h"
#include "maps/RMapWindow.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

TEST(RValidStatSet, OrderChangesKeepEveryStationOnce)
{
    const struct
    {
        int from, to;
        // The ids are renumbered in place and the list is not sorted again. For 3 -> 7, station 3
        // becomes 7 while 4 to 7 each drop by one, so 5 turns into 4 and 7 into 6.
        QVector<int> ids;
    } cases[] = {
        {3, 7, {1, 7, 4, 6, 9}}, // moved towards the end
        {7, 3, {1, 4, 6, 3, 9}}, // moved towards the start
        {5, 5, {1, 3, 5, 7, 9}}, // no move
        {2, 4, {1, 2, 5, 7, 9}}, // a station not in the list passes over 3
    };
    for (const auto& c : cases) {
        // The 5 adds no entries of its own, as the expected lists hold just the five appended ids.
        RValidStatSet set(5);
        for (int id : {1, 3, 5, 7, 9})
            set.append(id);
        set.applyOrderChange(c.from, c.to);
        EXPECT_EQ(set.stationIds, c.ids) << c.from << "->" << c.to;
    }
}

TEST(RValidStatSet, LabelAlignmentAroundTheStation)
{
    RValidStatSet set;
    set.append(4);
    set.append(8);
    // Index 1 belongs to station 8, the second one appended; positions are stored by place in the
    // list and not by station id.
    set.px[1] = 100;
    set.py[1] = 50;
    const struct
    {
        int stationId;
        QPoint label;
        RTextAlign::TA align;
    } cases[] = {
        {8, {140, 50}, RTextAlign(QPoint(100, 50), QPoint(140, 50)).alignment()},
        {8, {100, 10}, RTextAlign(QPoint(100, 50), QPoint(100, 10)).alignment()},
        {3, {-20, 30}, RTextAlign(QPoint(0, 0), QPoint(-20, 30)).alignment()}, // absent: (0, 0)
    };
    for (const auto& c : cases) {
        EXPECT_EQ(set.textAlignFromStatID(c.stationId, c.label), c.align) << c.stationId;
        // For the absent station indexOf gives -1, so this also covers an index outside the list.
        EXPECT_EQ(set.textAlignFromValID(set.stationIds.indexOf(c.stationId), c.label), c.align);
    }
    // Labels to the east and north differ, so the station's own position was used.
    EXPECT_NE(set.textAlignFromStatID(8, {140, 50}), set.textAlignFromStatID(8, {100, 10}));
}

TEST(RValidStatSet, SampleCountsFromTheCollectionInventory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Valid.qel");
    ASSERT_EQ(fixture::createCf5(path, {{"Depth", "m", QELVariable::FLOAT, 1}}), QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    const int sizes[] = {3, 1, 5, 2};
    for (int n : sizes) {
        RStation st(&coll, 100);
        ASSERT_EQ(fixture::appendStation(coll, st, "C1", {std::vector<double>(n, 10.0)}, n), QEL::NoErr);
    }

    RMapWindow map(nullptr);
    RValidStatSet set;
    set.append(2);
    set.append(0);
    set.append(3);
    EXPECT_EQ(set.sampleCount(-1), 0); // no map window
    set.mapWindow = &map;
    EXPECT_EQ(set.sampleCount(0), 0); // no collection
    map.collection = &coll;
    // Loaded after all four stations have been appended, so that the inventory covers each of
    // them.
    coll.loadCollectionInventory(true, false);
    ASSERT_NE(coll.collectionInventory(), nullptr);

    const struct
    {
        int index;
        // The set holds stations 2, 0 and 3, so index 0 means station 2 with 5 samples. Index -1
        // sums the set, 5 + 3 + 2 = 10; index 3 also includes station 1, which is not in the set,
        // and gives 11.
        int samples;
    } cases[] = {{0, 5}, {1, 3}, {2, 2}, {-1, 10}, {3, 11}}; // outside: the inventory's station -1, the whole collection
    for (const auto& c : cases)
        EXPECT_EQ(set.sampleCount(c.index), c.samples) << c.index;
    EXPECT_EQ(set.sampleCount(-1), coll.collectionInventory()->sampleCount(set.size(), set.stationIds.constData()));
    EXPECT_EQ(set.stationId(2), 3);
    EXPECT_EQ(set.stationId(3), -1);
}
