#include "collection/CruiseStore.h"

#include "collection/PCruiseInfo.h"
#include "collection/QELCruiseInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace {
// A record told apart by its cruise id.
QELCruiseInfo* made(CruiseStore& store, const QString& label, int id)
{
    QELCruiseInfo* info = store.emplace(label, nullptr);
    if (info)
        info->implementation()->cruiseID = id;
    return info;
}

// The labels and ids the store hands out, in its order.
std::vector<std::pair<QString, int>> contents(const CruiseStore& store)
{
    std::vector<std::pair<QString, int>> seen;
    for (const CruiseStore::Entry& e : store)
        seen.emplace_back(e.label.toString(), e.info->cruiseID());
    return seen;
}

std::vector<std::pair<QString, int>> sortedAsQString(std::map<QString, int> expected)
{
    // std::map over QString orders as QString's operator< does, as the inventory's listings always have.
    return {expected.begin(), expected.end()};
}

// Counts its destruction, to see who deletes a record handed over.
struct CountedCruise : QELCruiseInfo
{
    explicit CountedCruise(int& gone) : QELCruiseInfo(nullptr), gone(gone) { }
    ~CountedCruise() override { ++gone; }
    int& gone;
};

uint32_t nextRandom(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}
} // namespace

TEST(CruiseStore, FindsEveryLabelAndListsThemInQStringOrderHoweverTheyCame)
{
    // Prefixes, case, an empty label, accents and a pair of surrogates (ordered by code unit, not by code point);
    // labels alike in their first four units or fewer, one with a unit 0 where another ends, and units of 0x8000 and
    // more first (an unordered store sorts by the first four units before it compares labels).
    const QStringList tricky = {"C10", "C1", "C100", "b", "B", "a", "", "Ærø", QString::fromUtf8("\xF0\x9D\x94\x84"),
                                QString::fromUtf8("\xEF\xBD\x81"), "C2", "C 1", "ABCDx", "ABCD", "ABCDE", "ABC",
                                QString("C1") + QChar(0), QString("C1") + QChar(0) + "A", QString(QChar(0xFFFF)) + "Z",
                                QString(QChar(0x8000)), QString("ABCC") + QChar(0xFFFF)};
    for (const bool unordered : {false, true}) {
        CruiseStore store;
        std::map<QString, int> expected;
        std::vector<QELCruiseInfo*> records;
        if (unordered)
            store.beginUnordered();
        for (int i = 0; i < tricky.size(); ++i) {
            records.push_back(made(store, tricky[i], i));
            ASSERT_NE(records.back(), nullptr) << tricky[i].toStdString();
            expected[tricky[i]] = i;
        }
        // A label held already makes nothing and leaves its record alone.
        EXPECT_EQ(store.emplace(QStringLiteral("C1"), nullptr), nullptr);
        bool madeNew = true;
        EXPECT_EQ(store.findOrEmplace(QStringLiteral("C100"), nullptr, madeNew), records[2]);
        EXPECT_FALSE(madeNew);
        if (unordered)
            store.endUnordered();
        EXPECT_EQ(store.size(), tricky.size()) << unordered;
        EXPECT_FALSE(store.isEmpty());
        EXPECT_EQ(contents(store), sortedAsQString(expected)) << unordered;
        QStringList keys = tricky;
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(store.keys(), keys);
        for (int i = 0; i < tricky.size(); ++i)
            EXPECT_EQ(store.value(tricky[i]), records[static_cast<size_t>(i)]) << tricky[i].toStdString();
        for (const char* unknown : {"C", "C1000", "c1", " C1", "A"})
            EXPECT_EQ(store.value(QString(unknown)), nullptr) << unknown;
        EXPECT_TRUE(store.contains(QStringLiteral("Ærø")));
        // An unknown label is made once, then found.
        QELCruiseInfo* fresh = store.findOrEmplace(QStringLiteral("C1000"), nullptr, madeNew);
        ASSERT_NE(fresh, nullptr);
        EXPECT_TRUE(madeNew);
        EXPECT_EQ(store.findOrEmplace(QStringLiteral("C1000"), nullptr, madeNew), fresh);
        EXPECT_FALSE(madeNew);
        EXPECT_EQ(store.value(QStringLiteral("C1000")), fresh);
        EXPECT_EQ(store.size(), tricky.size() + 1);
    }
}

TEST(CruiseStore, NullAndEmptyLabelAreOneKeyThatKeepsTheFormItCameIn)
{
    // The inventory file writes a null label apart from an empty one.
    const struct
    {
        QString first;
        QString second;
    } cases[] = {{QString(), QStringLiteral("")}, {QStringLiteral(""), QString()}};
    for (const auto& k : cases) {
        CruiseStore store;
        ASSERT_NE(made(store, k.first, 1), nullptr);
        EXPECT_EQ(made(store, k.second, 2), nullptr);
        ASSERT_EQ(store.size(), 1);
        const CruiseStore::Entry e = *store.begin();
        EXPECT_EQ(e.label.isNull(), k.first.isNull());
        EXPECT_TRUE(e.label.isEmpty());
        EXPECT_EQ(store.value(k.second)->cruiseID(), 1);
    }
}

TEST(CruiseStore, ManyCruisesKeepTheirRecordsWhereTheyWereMade)
{
    // Enough to fill many blocks and to grow the table, the index and the label pool several times, in an order
    // that places most labels in the middle.
    for (const bool unordered : {false, true}) {
        CruiseStore store;
        if (unordered)
            store.beginUnordered();
        std::map<QString, int> expected;
        std::vector<std::pair<QString, QELCruiseInfo*>> made_;
        uint32_t x = 2463534242u;
        for (int i = 0; i < 3000; ++i) {
            const QString label = QStringLiteral("K%1-%2").arg(nextRandom(x) % 100000).arg(i % 7);
            QELCruiseInfo* info = made(store, label, i);
            if (expected.count(label)) {
                EXPECT_EQ(info, nullptr);
                continue;
            }
            ASSERT_NE(info, nullptr);
            expected[label] = i;
            made_.emplace_back(label, info);
        }
        if (unordered)
            store.endUnordered();
        EXPECT_EQ(store.size(), static_cast<int>(expected.size()));
        EXPECT_EQ(contents(store), sortedAsQString(expected));
        for (const auto& [label, info] : made_) {
            ASSERT_EQ(store.value(label), info) << label.toStdString();
            EXPECT_EQ(info->cruiseID(), expected[label]);
        }
    }
}

TEST(CruiseStore, ErasedAndRenamedCruisesLeaveTheOthersWhereTheyWere)
{
    CruiseStore store;
    std::map<QString, int> expected;
    std::map<QString, QELCruiseInfo*> records;
    for (int i = 0; i < 200; ++i) {
        const QString label = QStringLiteral("cruise %1").arg(i);
        records[label] = made(store, label, i);
        expected[label] = i;
    }
    EXPECT_FALSE(store.erase(QStringLiteral("cruise 200")));
    EXPECT_FALSE(store.rename(QStringLiteral("cruise 200"), QStringLiteral("new")));
    // Taken: both stay as they are.
    EXPECT_FALSE(store.rename(QStringLiteral("cruise 1"), QStringLiteral("cruise 2")));
    EXPECT_EQ(store.value(QStringLiteral("cruise 1")), records["cruise 1"]);
    EXPECT_EQ(store.value(QStringLiteral("cruise 2")), records["cruise 2"]);

    // Most of them go, so that the pool drops their labels; every fifth that stays moves to a new label.
    for (int i = 0; i < 200; ++i) {
        const QString label = QStringLiteral("cruise %1").arg(i);
        if (i % 3 != 0 && i % 5 != 0)
            continue;
        if (i % 3 == 0) {
            ASSERT_TRUE(store.erase(label)) << i;
        } else {
            const QString renamed = QStringLiteral("moved %1").arg(i);
            ASSERT_TRUE(store.rename(label, renamed)) << i;
            expected[renamed] = expected[label];
            records[renamed] = records[label];
        }
        expected.erase(label);
        records.erase(label);
    }
    EXPECT_EQ(contents(store), sortedAsQString(expected));
    for (const auto& [label, info] : records)
        EXPECT_EQ(store.value(label), info) << label.toStdString();
    for (const char* gone : {"cruise 0", "cruise 3", "cruise 5", "cruise 198"})
        EXPECT_FALSE(store.contains(QString(gone))) << gone;
}

TEST(CruiseStore, LabelsSeenInTheStoreItselfCanNameNewOnes)
{
    // Such a view points into the label pool, which moves as it grows and is packed as labels go.
    CruiseStore store;
    const QString longest = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
    made(store, longest, 0);
    const auto viewOf = [&store](const QString& label) {
        for (const CruiseStore::Entry& e : store)
            if (e.label == label)
                return e.label;
        return QStringView();
    };
    for (int k = 1; k < longest.size(); ++k)
        ASSERT_NE(store.emplace(viewOf(longest).left(k), nullptr), nullptr) << k;
    for (int k = 1; k < longest.size(); ++k)
        EXPECT_NE(store.value(longest.left(k)), nullptr) << k;
    // All but the two longest go, then the second longest takes a name cut from the longest.
    for (int k = 1; k < longest.size() - 1; ++k)
        ASSERT_TRUE(store.erase(longest.left(k))) << k;
    QELCruiseInfo* moved = store.value(longest.left(longest.size() - 1));
    ASSERT_TRUE(store.rename(longest.left(longest.size() - 1), viewOf(longest).mid(3, 5)));
    EXPECT_EQ(store.keys(), QStringList({longest, "defgh"}));
    EXPECT_EQ(store.value(QStringLiteral("defgh")), moved);
}

TEST(CruiseStore, RecordsHandedOverAreOwnedAndReplacedUnderTheirLabel)
{
    int gone = 0;
    {
        CruiseStore store;
        made(store, QStringLiteral("M46"), 1);
        auto* handed = new CountedCruise(gone);
        store.insert(QStringLiteral("AR07"), handed);
        EXPECT_EQ(store.value(QStringLiteral("AR07")), handed);
        // Replaced: the first goes at once, the label stays.
        auto* again = new CountedCruise(gone);
        store.insert(QStringLiteral("AR07"), again);
        EXPECT_EQ(gone, 1);
        EXPECT_EQ(store.value(QStringLiteral("AR07")), again);
        EXPECT_EQ(store.keys(), QStringList({"AR07", "M46"}));
        // A handed-over record can move to a new label and go with erase.
        ASSERT_TRUE(store.rename(QStringLiteral("AR07"), QStringLiteral("ZZ")));
        EXPECT_EQ(store.value(QStringLiteral("ZZ")), again);
        EXPECT_EQ(gone, 1);
        store.insert(QStringLiteral("X"), new CountedCruise(gone));
        EXPECT_TRUE(store.erase(QStringLiteral("X")));
        EXPECT_EQ(gone, 2);
        EXPECT_EQ(store.keys(), QStringList({"M46", "ZZ"}));
    }
    // The store's end deletes the one it still holds.
    EXPECT_EQ(gone, 3);

    CruiseStore store;
    made(store, QStringLiteral("A"), 0);
    store.insert(QStringLiteral("B"), new CountedCruise(gone));
    store.clear();
    EXPECT_EQ(gone, 4);
    EXPECT_TRUE(store.isEmpty());
    EXPECT_EQ(store.begin(), store.end());
    EXPECT_EQ(store.value(QStringLiteral("A")), nullptr);
    // Usable again after clearing.
    ASSERT_NE(made(store, QStringLiteral("A"), 5), nullptr);
    EXPECT_EQ(store.value(QStringLiteral("A"))->cruiseID(), 5);
}

TEST(CruiseStore, LabelsPastTheLastAreTakenInOrderAndStillRefusedWhenHeld)
{
    // Pairs in QString order that part inside or after a word of four units, or where one starts the other.
    const std::pair<QString, QString> pairs[] = {
        {"ABCD", "ABCE"},           {"ABCDEFGH", "ABCDEFGI"}, {"ABCDEFGH", "ABCDEFGHI"},  {"ABCDEFG", "ABCDEFGH"},
        {"ABCD", "ABCDE"},          {"AB", "ABC"},            {"", "A"},                  {"WOD-0009", "WOD-0010"},
        {"XYZWABCD1", "XYZWABCE0"}, {"abcdf", QString::fromUtf8("abcd\xC3\xA9")},
        {"abcd", QString::fromUtf8("abcd\xEF\xBD\x81")},
        // The first unit that differs decides, whatever the units after it within the word.
        {"AZZZ", "BAAA"},           {"ABCDAZZZ", "ABCDBAAA"},
    };
    for (const auto& [low, high] : pairs) {
        for (const bool lowFirst : {true, false}) {
            SCOPED_TRACE(low.toStdString() + (lowFirst ? " then " : " after ") + high.toStdString());
            CruiseStore store;
            ASSERT_NE(made(store, lowFirst ? low : high, 1), nullptr);
            ASSERT_NE(made(store, lowFirst ? high : low, 2), nullptr);
            EXPECT_EQ(made(store, low, 3), nullptr);
            EXPECT_EQ(made(store, high, 3), nullptr);
            EXPECT_EQ(store.keys(), QStringList({low, high}));
            EXPECT_EQ(store.value(low)->cruiseID(), lowFirst ? 1 : 2);
        }
    }
}

TEST(CruiseStore, CruisesReadInOrderAreFoundBeforeAndAfterTheStoreChanges)
{
    // As an inventory file gives them: room reserved, then ascending labels with a long common start.
    constexpr int n = 1000;
    const auto label = [](int i) { return QStringLiteral("WOD-%1").arg(i * 10, 6, 10, QChar('0')); };
    CruiseStore store;
    store.reserve(n, 10 * n);
    std::map<QString, QELCruiseInfo*> records;
    for (int i = 0; i < n; ++i) {
        QELCruiseInfo* info = made(store, label(i), i);
        ASSERT_NE(info, nullptr) << i;
        records[label(i)] = info;
    }
    // Held already: the last one, then one far inside, which needs the look-up.
    EXPECT_EQ(made(store, label(n - 1), -1), nullptr);
    EXPECT_EQ(made(store, label(n / 2), -1), nullptr);
    EXPECT_EQ(store.size(), n);
    const auto expectAllFound = [&] {
        for (const auto& [text, info] : records)
            ASSERT_EQ(store.value(text), info) << text.toStdString();
        EXPECT_EQ(store.value(QStringLiteral("WOD-000005")), nullptr);
        QStringList keys;
        for (const auto& entry : records)
            keys.append(entry.first);
        EXPECT_EQ(store.keys(), keys);
    };
    expectAllFound();

    // Added once the table is there: past the last, inside, and before the first.
    for (const QString& more : {QStringLiteral("WOD-999999"), QStringLiteral("WOD-004445"), QStringLiteral("A")}) {
        records[more] = made(store, more, 7);
        ASSERT_NE(records[more], nullptr) << more.toStdString();
        expectAllFound();
    }
    // A removal drops the table; the next look-ups and additions make it again.
    ASSERT_TRUE(store.erase(label(3)));
    records.erase(label(3));
    EXPECT_EQ(store.value(label(3)), nullptr);
    ASSERT_TRUE(store.rename(label(4), QStringLiteral("ZZ")));
    records[QStringLiteral("ZZ")] = records[label(4)];
    records.erase(label(4));
    records[QStringLiteral("ZZZ")] = made(store, QStringLiteral("ZZZ"), 8);
    EXPECT_EQ(made(store, QStringLiteral("ZZ"), 9), nullptr);
    expectAllFound();
}
