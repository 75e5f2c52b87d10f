/*
 * Exercises the sample filter, which holds quality, range and wildcard conditions per variable id.
 * The tests cover the unset state, the change reports of the setters, copying and merging of
 * filters, and the static wildcard matcher. A condition that accepts everything counts as no
 * condition, and much of the expected status and return values follows from that rule.
 */
#include "collection/QELSampleFilter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Bits are indexed by character code and a set bit accepts the flag, so rejecting '4' clears bit
// 52. Codes must lie between 0 and 127.
QBitArray flagsWithout(std::initializer_list<char> rejected)
{
    QBitArray bits(128, true);
    for (char c : rejected)
        bits.clearBit(c);
    return bits;
}
} // namespace

TEST(QELSampleFilter, NewFilterAcceptsEverything)
{
    const QELSampleFilter f;
    EXPECT_TRUE(f.isEmpty());
    EXPECT_EQ(f.statusString(), "-|-");
    // Asking for a variable without a filter gives the accept-all value: 128 set bits, the range
    // -1e10 to 1e10, or an empty pattern list.
    EXPECT_EQ(f.qualityFilter(3), QBitArray(128, true));
    EXPECT_EQ(f.rangeFilter(3), qMakePair(-1e10, 1e10));
    EXPECT_TRUE(f.wildCardFilter(3).isEmpty());
    EXPECT_FALSE(f.isQualityFiltering());
    EXPECT_FALSE(f.isRangeFiltering(3));
}

// All steps work on the same filter, so each expectation depends on the steps before it and the
// order matters. Setting an accept-all value removes the entry: an empty bit array after a full
// one is therefore no change.
TEST(QELSampleFilter, SettersKeepTheNormalFormAndReportChanges)
{
    QELSampleFilter f;
    // Each step: what it does and whether the filter changed.
    struct Step
    {
        std::function<bool()> call;
        bool changed;
        // The left part shows quality filters, the right part range or wildcard filters. That is
        // why clearing the range of variable 2 leaves "-|R": the wildcard filter of variable 4 is
        // still set.
        const char* status;
    } steps[] = {
        {[&] { return f.setQualityFilter(1, flagsWithout({'4'})); }, true, "Q|-"},
        {[&] { return f.setQualityFilter(1, flagsWithout({'4'})); }, false, "Q|-"},
        {[&] {
             return f.setQualityFilter(1, flagsWithout({'4', '8'}));
         },
         true, "Q|-"},
        {[&] { return f.setQualityFilter(1, QBitArray(128, true)); }, true, "-|-"},
        {[&] { return f.setQualityFilter(1, QBitArray()); }, false, "-|-"},
        {[&] { return f.setRangeFilter(2, 0, 10); }, true, "-|R"},
        {[&] { return f.setRangeFilter(2, 0, 10); }, false, "-|R"},
        {[&] { return f.setRangeFilter(2, 0, 11); }, true, "-|R"},
        {[&] { return f.setRangeFilter(2, -1e10, 1e10); }, true, "-|-"},
        {[&] { return f.setRangeFilter(2, -1e10, 1e10); }, false, "-|-"},
        {[&] { return f.setRangeFilter(2, -1e10, 5); }, true, "-|R"},
        {[&] { return f.setWildCardFilter(4, {"A*"}); }, true, "-|R"},
        {[&] { return f.setWildCardFilter(4, {"A*"}); }, false, "-|R"},
        {[&] { return f.setWildCardFilter(4, {"a*"}); }, true, "-|R"},
        {[&] {
             return f.setWildCardFilter(4, {"a*", "b"});
         },
         true, "-|R"},
        {[&] { return f.clearRangeFilter(2) == 1; }, true, "-|R"},
        {[&] { return f.clearRangeFilter(2) == 1; }, false, "-|R"},
        {[&] { return f.setWildCardFilter(4, {}); }, true, "-|-"},
        {[&] { return f.setQualityFilter(0, flagsWithout({'1'})); }, true, "Q|-"},
        {[&] { return f.clearWildCardFilters(); }, false, "Q|-"},
        {[&] { return f.clear(); }, true, "-|-"},
        {[&] { return f.clear(); }, false, "-|-"},
    };
    int i = 0;
    for (const auto& s : steps) {
        // The call has to run before the status is read, because it is what modifies the filter.
        EXPECT_EQ(s.call(), s.changed) << "step " << i;
        EXPECT_EQ(f.statusString(), s.status) << "step " << i;
        ++i;
    }

    f.setRangeFilter(7, 10, 0); // kept as given
    EXPECT_EQ(f.rangeFilter(7), qMakePair(10.0, 0.0));
    f.setRangeFilter(3, 1, 2);
    f.setQualityFilter(5, flagsWithout({'8'}));
    // The ids come back in ascending order although 7 was set before 3.
    EXPECT_EQ(f.rangeFilterVarIDs(), QList<int>({3, 7}));
    EXPECT_EQ(f.rangeFilterCount(), 2);
    EXPECT_EQ(f.qualityFilterVarIDs(), QList<int>({5}));
    EXPECT_TRUE(f.isQualityFiltering(5));
    EXPECT_FALSE(f.isQualityFiltering(3));
    EXPECT_FALSE(f.qualityFilter(5).testBit('8'));
    EXPECT_TRUE(f.qualityFilter(5).testBit('0'));
}

TEST(QELSampleFilter, CopiesComparisonAndAppending)
{
    QELSampleFilter a, b;
    a.setRangeFilter(1, 0, 5);
    a.setQualityFilter(2, flagsWithout({'4'}));
    a.setWildCardFilter(3, {"S*"});
    // b receives the same conditions as a in reverse order, so equality must not depend on the
    // order of the calls.
    b.setWildCardFilter(3, {"S*"});
    b.setQualityFilter(2, flagsWithout({'4'}));
    b.setRangeFilter(1, 0, 5);
    EXPECT_TRUE(a == b);

    QELSampleFilter copy(a);
    copy.setRangeFilter(1, 0, 6);
    EXPECT_EQ(a.rangeFilter(1), qMakePair(0.0, 5.0)); // deep copy
    EXPECT_FALSE(copy == a);
    copy = a;
    EXPECT_TRUE(copy == a);
    auto& self = copy;
    // Self-assignment must keep the content, which an assignment that clears its target before
    // copying would lose.
    copy = self;
    EXPECT_TRUE(copy == a);

    QELSampleFilter c;
    c.setQualityFilter(1, flagsWithout({'8'}));
    c.setRangeFilter(1, 2, 3);
    c.setRangeFilter(9, 2, 3);
    QELSampleFilter d = a;
    // Appending works per variable and kind of filter. The range of variable 1 is replaced, its
    // quality filter is added beside that of variable 2, and what c does not mention stays. The
    // result tells whether anything changed.
    EXPECT_TRUE(d.append(c));
    EXPECT_EQ(d.qualityFilterVarIDs(), QList<int>({1, 2}));
    EXPECT_EQ(d.rangeFilter(1), qMakePair(2.0, 3.0)); // replaced
    EXPECT_EQ(d.rangeFilterVarIDs(), QList<int>({1, 9}));
    EXPECT_EQ(d.wildCardFilter(3), QStringList({"S*"})); // kept
    EXPECT_FALSE(d.append(c)); // nothing new
    EXPECT_FALSE(d.append(QELSampleFilter()));
    // Source and target are the same object here, so append must cope with reading the filter it
    // may be modifying.
    EXPECT_FALSE(d.append(d));
    EXPECT_EQ(d.rangeFilterCount(), 2);
}

TEST(QELSampleFilter, WildCardMatching)
{
    struct
    {
        const char* text;
        QStringList patterns;
        // A pattern must cover the whole text, with case respected. Matching "abcbd" against
        // "a*bd" needs a retry: the first 'b' is followed by 'c', so the star has to stretch to
        // the second. An unclosed bracket and a hyphen at the end of a set stand for themselves.
        bool matches;
    } cases[] = {
        {"Station 12/A", {"*"}, true},
        {"Station 12/A", {}, false},
        {"Station 12/A", {"station*"}, false},
        {"Station 12/A", {"x", "Sta*/?"}, true},
        {"Station 12/A", {"Station 1?"}, false},
        {"", {"*"}, true},
        {"", {"?"}, false},
        {"abc", {"a*b*c*"}, true},
        {"abcbd", {"a*bd"}, true},
        {"abcbe", {"a*bd"}, false},
        {"K2", {"[JK]?"}, true},
        {"L2", {"[JK]?"}, false},
        {"c", {"[a-d]"}, true},
        {"e", {"[a-d]"}, false},
        {"e", {"[!a-d]"}, true},
        {"-", {"[a-]"}, true},
        {"[x", {"[x"}, true},
        {"a*b", {"a[*]b"}, true},
        {"aXb", {"a[*]b"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QELSampleFilter::matchesWildCardFilter(c.text, c.patterns), c.matches)
            << c.text << " ~ " << c.patterns.join(',').toStdString();
}
