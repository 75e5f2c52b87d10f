/*
 * Drives nested progress levels and checks the reports they send through a callback. Pushing a
 * level starts it, increments advance it within the share its outer level grants, and popping it
 * completes it; the callback's answer travels back as the abort result of the call. A recorder
 * bound as the callback keeps the reports, which tests clear before the step they want to look at.
 * Status texts are built from the tasks of the levels currently open.
 */
#include "util/RProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The arguments of one callback call; the task is kept as an int so the closing report can be
// compared with plain 0.
struct Report
{
    double percentage;
    int task;
    int level;
    bool confirm;
};

// Records every report; asks for an abort from the abortAfter-th report on.
class Recorder
{
public:
    bool onReport(double percentage, RProgress::Task task, int level, bool confirm)
    {
        reports.push_back({percentage, task, level, confirm});
        return abortAfter > 0 && static_cast<int>(reports.size()) >= abortAfter;
    }
    std::vector<double> percentages() const
    {
        std::vector<double> result;
        for (const Report& r : reports)
            result.push_back(r.percentage);
        return result;
    }

    std::vector<Report> reports;
    // 0 means no abort is ever asked for.
    int abortAfter = 0;
};

} // namespace

TEST(RProgress, OneLevelReportsUpTo99ThenEnds)
{
    Recorder rec;
    RProgress progress(RProgress::Callback(&rec, &Recorder::onReport));
    EXPECT_EQ(progress.pushLevel(RProgress::LoadingData, 4, 1.0), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(progress.increment(i == 3));
    rec.reports.clear();
    EXPECT_FALSE(progress.increment(false)); // level complete: nothing reported
    EXPECT_TRUE(rec.reports.empty());
    // Popping the outermost level sends two reports: 100 for the level itself, then 101 with task
    // 0 and level 0 to say that all work has ended.
    EXPECT_FALSE(progress.popLevel());
    ASSERT_EQ(rec.reports.size(), 2u);
    EXPECT_EQ(rec.reports[0].percentage, 100);
    EXPECT_EQ(rec.reports[0].level, 1);
    EXPECT_EQ(rec.reports[0].task, RProgress::LoadingData);
    EXPECT_EQ(rec.reports[1].percentage, 101);
    EXPECT_EQ(rec.reports[1].task, 0);
    EXPECT_EQ(rec.reports[1].level, 0);
    EXPECT_EQ(progress.currentPercentage(), 0);
}

TEST(RProgress, IncrementPercentagesAndConfirmFlag)
{
    Recorder rec;
    RProgress progress(RProgress::Callback(&rec, &Recorder::onReport));
    progress.pushLevel(RProgress::LoadingData, 4, 1.0);
    for (int i = 0; i < 4; ++i)
        progress.increment(i == 3);
    ASSERT_EQ(rec.reports.size(), 5u);
    // The push reports 0 and each of the four steps adds 25. The last would reach 100 but is held
    // at 99, as 100 is left to the pop.
    EXPECT_EQ(rec.percentages(), (std::vector<double> {0, 25, 50, 75, 99}));
    // Report 0 belongs to the push, so report 4 is the fourth increment, the one called with true.
    EXPECT_FALSE(rec.reports[3].confirm);
    EXPECT_TRUE(rec.reports[4].confirm);
}

TEST(RProgress, NestedLevels)
{
    Recorder rec;
    RProgress progress(RProgress::Callback(&rec, &Recorder::onReport));
    progress.pushLevel(RProgress::ImportingFiles, 2, 1.0);
    progress.increment(false);
    EXPECT_EQ(progress.pushLevel(RProgress::LoadingData, 10, 1.0), 2);
    progress.increment(false);
    // This form advances several steps at once: 1 + 3 = 4 inner steps give 50 + 4 * 5 = 70.
    progress.increment(3, false);
    EXPECT_DOUBLE_EQ(rec.reports.back().percentage, 70); // base 50, 5 per inner step
    EXPECT_EQ(rec.reports.back().level, 2);
    rec.reports.clear();
    // Popping counts the level as complete although 4 of its 10 steps were done. No closing 101
    // follows, because the outer level is still open.
    progress.popLevel();
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_DOUBLE_EQ(rec.reports[0].percentage, 99); // min(10 * 5 + 50, 99)
    EXPECT_EQ(rec.reports[0].level, 2);

    // An inner level weighing half a step of the outer level.
    RProgress half(RProgress::Callback(&rec, &Recorder::onReport));
    half.pushLevel(RProgress::Gridding, 4, 1.0);
    // An outer step is worth 25, half of it 12.5, and spread over 5 inner steps that makes 2.5
    // each.
    half.pushLevel(RProgress::Gridding, 5, 0.5);
    half.increment(false);
    EXPECT_DOUBLE_EQ(rec.reports.back().percentage, 2.5);
    rec.reports.clear();
    half.pushLevel(RProgress::Gridding, 2, 1.0); // a third level
    EXPECT_EQ(half.levelCount(), 3);
    // Removes level 2 together with level 3 above it. Level 2 is reported as complete, 5 * 2.5 =
    // 12.5, and the third level disappears silently.
    half.deleteLevel(2);
    ASSERT_EQ(rec.reports.size(), 2u); // the push, then only level 2 is reported
    EXPECT_EQ(rec.reports[1].level, 2);
    EXPECT_DOUBLE_EQ(rec.reports[1].percentage, 12.5);
    EXPECT_EQ(half.levelCount(), 1);
}

TEST(RProgress, StepCounts)
{
    Recorder rec;
    RProgress progress(RProgress::Callback(&rec, &Recorder::onReport));
    struct
    {
        // Items are shared out over at most maxSteps steps, rounding down: 250 items in 100 steps
        // give 2 per step, 99 in 10 give 9. No items still make one step of one item.
        int maxSteps, items, steps, itemsPerStep;
    } cases[] = {{100, 250, 100, 2}, {100, 30, 30, 1}, {100, 0, 1, 1}, {10, 99, 10, 9}};
    for (const auto& c : cases) {
        // Filled in by pushLevel; -1 would show that it was left untouched.
        int itemsPerStep = -1;
        progress.pushLevel(RProgress::DrawingData, c.maxSteps, c.items, itemsPerStep, 1.0);
        EXPECT_EQ(itemsPerStep, c.itemsPerStep) << c.items;
        rec.reports.clear();
        int increments = 0;
        // Steps until an increment brings no report, which marks the level as complete. The comma
        // makes the increment run before the check, and the limit of 1000 stops the loop if
        // reports never cease.
        while (increments < 1000 && (progress.increment(false), !rec.reports.empty())) {
            rec.reports.clear();
            ++increments;
        }
        EXPECT_EQ(increments, c.steps) << c.items;
        progress.popLevel();
    }
    // Zero and negative step counts act as one step, so a single increment goes straight to 99.
    for (int steps : {0, -3}) {
        progress.pushLevel(RProgress::DrawingData, steps, 1.0);
        progress.increment(false);
        EXPECT_EQ(rec.reports.back().percentage, 99) << steps;
        progress.popLevel();
    }
}

TEST(RProgress, AbortAnswerEndsTheTask)
{
    Recorder rec;
    rec.abortAfter = 4; // the push and two steps pass, the third step is answered with abort
    RProgress progress(RProgress::Callback(&rec, &Recorder::onReport));
    progress.setAborted(true);
    progress.pushLevel(RProgress::ExportingStationData, 10, 1.0);
    EXPECT_FALSE(progress.isAborted()); // pushing clears the flag
    int done = 0;
    for (int i = 0; i < 10; ++i) {
        ++done;
        if (progress.increment(true))
            break;
    }
    EXPECT_EQ(done, 3);
    // The flag is set again, and the recorder, past its fourth report, also answers with abort.
    progress.setAborted(true);
    EXPECT_TRUE(progress.popLevel());
}

TEST(RProgress, DeleteOutOfRange)
{
    Recorder rec;
    RProgress progress(RProgress::Callback(&rec, &Recorder::onReport));
    progress.pushLevel(RProgress::LoadingData, 2, 1.0);
    progress.pushLevel(RProgress::LoadingData, 2, 1.0);
    rec.reports.clear();
    // A level number beyond the open ones is ignored, without a report.
    progress.deleteLevel(3);
    EXPECT_TRUE(rec.reports.empty());
    EXPECT_EQ(progress.levelCount(), 2);

    RProgress empty(RProgress::Callback(&rec, &Recorder::onReport));
    EXPECT_FALSE(empty.increment(false));
    // With no level open, the increment above reports nothing, but deleting still sends the
    // closing 101.
    empty.deleteLevel(1);
    ASSERT_EQ(rec.reports.size(), 1u);
    EXPECT_EQ(rec.reports[0].percentage, 101);

    // A callback bound to nothing must be harmless: levels work as usual and no abort is returned.
    RProgress unbound {RProgress::Callback()};
    unbound.pushLevel(RProgress::LoadingData, 2, 1.0);
    EXPECT_FALSE(unbound.increment(false));
    unbound.popLevel();
}

TEST(RProgress, StatusTexts)
{
    const QString ellipsis(QChar(0x2026));
    RProgress progress {RProgress::Callback()};
    EXPECT_EQ(progress.message(QStringLiteral("T")), QString());

    progress.pushLevel(RProgress::ImportingFiles, 2, 1.0);
    progress.pushLevel(RProgress::LoadingData, 2, 1.0);
    // Task names run from the outer to the inner level; the abort hint and the caller's text
    // follow, each after a tab. An empty text leaves out its tab too, as the next message shows.
    EXPECT_EQ(progress.message(QStringLiteral("T")), "Importing file(s) > Loading data" + ellipsis + "\tESC aborts\tT");
    progress.pushLevel(RProgress::ImportingFiles, 2, 1.0);
    EXPECT_EQ(progress.message(QString()),
              "Importing file(s) > Loading data > Importing file(s)" + ellipsis + "\tESC aborts");

    // A task nested directly in the same task is named once. Above, the repeated import was named
    // again because loading stood between the two.
    RProgress same {RProgress::Callback()};
    same.pushLevel(RProgress::ImportingFiles, 2, 1.0);
    same.pushLevel(RProgress::ImportingFiles, 2, 1.0);
    EXPECT_EQ(same.message(QString()), "Importing file(s)" + ellipsis + "\tESC aborts");

    RProgress done {RProgress::Callback()};
    done.pushLevel(RProgress::Done, 2, 1.0);
    EXPECT_EQ(done.message(QString()), QString());
    // Done adds no name to the chain, and Printing carries the ellipsis but no abort hint. With
    // categorizing innermost, the ellipsis goes as well.
    done.pushLevel(RProgress::Printing, 2, 1.0);
    EXPECT_EQ(done.message(QStringLiteral("x")), "Printing" + ellipsis + "\tx");
    done.pushLevel(RProgress::CategorizingImportFiles, 2, 1.0);
    EXPECT_EQ(done.message(QString()), "Printing > Categorizing import file(s)");

    EXPECT_EQ(RProgress::text(RProgress::Done), "Done.");
    EXPECT_EQ(RProgress::text(RProgress::PointEstimation3D), "3D point estimation");
    EXPECT_EQ(RProgress::text(RProgress::WritingImage), "Writing image file");
    // Values past either end of the known tasks give an empty text.
    EXPECT_EQ(RProgress::text(static_cast<RProgress::Task>(35)), QString());
    EXPECT_EQ(RProgress::text(static_cast<RProgress::Task>(-1)), QString());
}
