/*
 * Builds small containers by hand and checks that their parallel lists of values, flags, errors
 * and info or other texts stay in step when samples are added, reset or removed. The lists may
 * differ in length, so removals must cope with an index that one list holds and another does not.
 * The count of non-missing data is stored rather than worked out on reading, so the tests also fix
 * which operations refresh it and which leave it to an explicit recount.
 */
#include "collection/RVarDataContainer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr double miss = -1e10;
using Values = std::vector<double>;

// Values 0 to 4 with flags "abcde", errors 10 to 14 and info texts for the first three samples.
RVarDataContainer fiveSamples()
{
    RVarDataContainer c;
    c.values = {0, 1, 2, 3, 4};
    c.flags = "abcde";
    c.errors = {10, 11, 12, 13, 14};
    c.infoTexts = QStringList {"i0", "i1", "i2"};
    c.hasErrors = c.hasInfos = true;
    // The lists were filled directly, so the stored count has to be brought up to date by hand; it
    // becomes 5.
    c.updateNonMissDataCount();
    return c;
}
} // namespace

TEST(RVarDataContainer, InitializeSizesOrResetsAndKeepsInfos)
{
    RVarDataContainer c = fiveSamples();
    c.texts = QStringList {"t"};
    c.initialize(3, '9');
    EXPECT_EQ(c.values, Values(3, miss));
    EXPECT_EQ(c.errors, Values(3, miss));
    EXPECT_EQ(c.flags, "999");
    EXPECT_TRUE(c.texts.isEmpty());
    EXPECT_EQ(c.nonMissDataCount, 0);
    EXPECT_EQ(c.infoTexts.size(), 3);
    EXPECT_TRUE(c.hasErrors && c.hasInfos);
    EXPECT_EQ(c.sampleCount(), 3);

    c = fiveSamples();
    // A negative count keeps the present size: the five samples stay, with their contents reset.
    c.initialize(-1, '4');
    EXPECT_EQ(c.values, Values(5, miss));
    EXPECT_EQ(c.errors, Values(5, miss));
    EXPECT_EQ(c.flags, "44444");
    EXPECT_EQ(c.nonMissDataCount, 0);

    c.clear();
    EXPECT_TRUE(c.isEmpty());
    EXPECT_TRUE(c.flags.isEmpty() && c.errors.empty() && c.infoTexts.isEmpty());
    EXPECT_FALSE(c.hasErrors || c.hasInfos);
    EXPECT_EQ(c.sampleCount(), 0);
}

TEST(RVarDataContainer, AppendingCountsOnlyValuesThatAreNotMissing)
{
    RVarDataContainer c;
    c.appendValue(miss);
    c.appendQfValue('9');
    EXPECT_EQ(c.sampleCount(), 1);
    EXPECT_EQ(c.nonMissDataCount, 0);
    c.appendValue(2.5);
    EXPECT_EQ(c.nonMissDataCount, 1);

    // Errors and infos only while their flags are set.
    c.appendSampleValues(3.5, '1', 0.1, "ignored");
    EXPECT_TRUE(c.errors.empty() && c.infoTexts.isEmpty());
    c.hasErrors = c.hasInfos = true;
    c.appendSampleValues(miss, '9', 0.2, "kept");
    EXPECT_EQ(c.values, (Values {miss, 2.5, 3.5, miss}));
    // Four values but three flags: 2.5 was appended without one, and nothing pads the list.
    EXPECT_EQ(c.flags, "919");
    // The list starts with the first sample appended after the switch, so index 0 here belongs to
    // the fourth value.
    EXPECT_EQ(c.errors, Values {0.2});
    EXPECT_EQ(c.infoTexts, QStringList {"kept"});
    EXPECT_EQ(c.nonMissDataCount, 2);
}

TEST(RVarDataContainer, RemovalsReachEveryListThatHoldsTheSample)
{
    const struct
    {
        QList<int> removed;
        Values values;
        QByteArray flags;
        QStringList infos;
    } cases[] = {
        // Beyond the info texts, the other lists still lose the sample.
        {{4}, {0, 1, 2, 3}, "abcd", {"i0", "i1", "i2"}},
        // From the last listed index back, so an ascending list removes what it names.
        {{1, 3}, {0, 2, 4}, "ace", {"i0", "i2"}},
        {{3, 1}, {0, 2, 3}, "acd", {"i0", "i2"}},
        {{7, -1}, {0, 1, 2, 3, 4}, "abcde", {"i0", "i1", "i2"}},
    };
    for (const auto& c : cases) {
        RVarDataContainer box = fiveSamples();
        // With {3, 1}, sample 1 goes first, which moves value 4 to index 3, and that one goes
        // next: 0, 2 and 3 remain.
        box.removeAt(c.removed);
        EXPECT_EQ(box.values, c.values) << c.removed.size();
        EXPECT_EQ(box.flags, c.flags);
        EXPECT_EQ(box.infoTexts, c.infos);
        EXPECT_EQ(box.errors.size(), c.values.size());
        // The count waits for the recount.
        EXPECT_EQ(box.nonMissDataCount, 5);
    }

    RVarDataContainer box = fiveSamples();
    box.values[3] = miss;
    // Unlike removal by index, this recounts: of 2, missing and 4, two count.
    box.removeFromStart(2);
    EXPECT_EQ(box.values, (Values {2, miss, 4}));
    EXPECT_EQ(box.flags, "cde");
    EXPECT_EQ(box.errors, (Values {12, 13, 14}));
    EXPECT_EQ(box.infoTexts, QStringList {"i2"});
    EXPECT_EQ(box.nonMissDataCount, 2);
    box.removeFromStart(10);
    EXPECT_TRUE(box.isEmpty());
    EXPECT_EQ(box.nonMissDataCount, 0);
}

TEST(RVarDataContainer, TextVariablesCountTheirTexts)
{
    // A text variable sized in advance holds missing values beside its texts.
    RVarDataContainer c;
    // The values are three missing numbers, so a count taken from them would be 0; the two
    // non-empty texts give 2.
    c.initialize(3, '9');
    c.texts = QStringList {"a", "", "b"};
    c.updateNonMissDataCount();
    EXPECT_EQ(c.nonMissDataCount, 2);
    EXPECT_EQ(c.sampleCount(), 3);
    c.removeFromStart(1);
    EXPECT_EQ(c.texts, (QStringList {"", "b"}));
    EXPECT_EQ(c.nonMissDataCount, 1);
    EXPECT_FALSE(c.isEmpty());
}
