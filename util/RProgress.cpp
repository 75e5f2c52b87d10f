/*
 * Keeps a stack of nested levels and turns steps of the innermost one into an overall percentage.
 * A push fixes the level's base and its points per step from the level around it, increments count
 * up from that base, and a removal moves to the level's end. These changes are reported through
 * the callback while the level is still on the stack. The callback's answer is only returned by
 * increment(), not stored: the flag that isAborted() reads changes through setAborted() and is
 * cleared by each push.
 */
#include "util/RProgress.h"

#include <algorithm>

namespace {

enum Ending { NoEnding, EllipsisEnding, EscEnding };

struct TaskInfo
{
    const char* name;
    Ending ending;
};

// Indexed by the Task value, so the entries must stay in the order of the enum; a task inserted in
// one needs the same position in the other.
const TaskInfo taskInfos[] = {
    {"Done.", NoEnding},
    {"Analyzing import file(s)", EscEnding},
    {"Assigning quality flags", EllipsisEnding},
    {"Executing batch", EscEnding},
    {"Box averaging", EscEnding},
    {"Building collection inventory", EllipsisEnding},
    {"Calculating geostrophic transports", EllipsisEnding},
    {"Categorizing import file(s)", NoEnding},
    {"Copying data to clipboard", EllipsisEnding},
    {"Copying collection", EllipsisEnding},
    {"Creating animation", EscEnding},
    {"Downloading files", EllipsisEnding},
    {"Drawing data", EscEnding},
    {"Drawing graphics objects", EscEnding},
    {"Drawing station map", EscEnding},
    {"3D point estimation", EscEnding},
    {"Exporting station data", EscEnding},
    {"Exporting isosurface data", EscEnding},
    {"Identifying duplicate stations", EscEnding},
    {"Identifying outliers", EscEnding},
    {"DIVA gridding", EllipsisEnding},
    {"Gridding", EscEnding},
    {"Importing file(s)", EscEnding},
    {"Loading data", EscEnding},
    {"Loading collection inventory", EllipsisEnding},
    {"Preparing import file(s)", NoEnding},
    {"Printing", EllipsisEnding},
    {"Inspecting duplicates", EscEnding},
    {"Inspecting outliers", EscEnding},
    {"Retrieving remote data", EllipsisEnding},
    {"Retrieving sample counts", EscEnding},
    {"Sorting and condensing", EscEnding},
    {"Update window", EscEnding},
    {"Writing PostScript file", EllipsisEnding},
    {"Writing image file", EllipsisEnding},
};
constexpr int taskCount = sizeof(taskInfos) / sizeof(taskInfos[0]);

const TaskInfo* infoOf(RProgress::Task task)
{
    const int i = static_cast<int>(task);
    return (i >= 0 && i < taskCount) ? &taskInfos[i] : nullptr;
}

} // namespace

RProgress::RProgress(const Callback& callback) : callback(callback) { }

RProgress::~RProgress() = default;

bool RProgress::report(double value, Task task, int level, bool confirm)
{
    return callback ? callback(value, task, level, confirm) : false;
}

int RProgress::pushLevel(Task task, int steps, double weight)
{
    aborted = false;
    steps = std::max(steps, 1);
    const double outerWeight = levels.empty() ? 100.0 : levels.back()->stepWeight;
    // With 4 outer steps of 25 points, a level pushed at 25 with 5 steps and weight 1 gets 25 / 5
    // * 1 = 5 points per step and ends at 50.
    levels.push_back(
        std::make_unique<ProgressLevel>(ProgressLevel {task, outerWeight / steps * weight, percentage, steps, 0}));
    const int number = levelCount();
    report(percentage, task, number, false);
    return number;
}

int RProgress::pushLevel(Task task, int maxSteps, int items, int& itemsPerStep, double weight)
{
    const int steps = std::min(maxSteps, items);
    // The division rounds down: 250 items in at most 100 steps give 2 items per step, so the level
    // is full after 200 items. No items still give 1, which keeps a caller's modulo valid.
    itemsPerStep = std::max(1, items / (steps > 0 ? steps : 1));
    return pushLevel(task, steps, weight);
}

bool RProgress::increment(bool confirm)
{
    return increment(1, confirm);
}

bool RProgress::increment(int n, bool confirm)
{
    if (levels.empty())
        return false;
    ProgressLevel& level = *levels.back();
    // A full level ignores further increments without calling the callback, so they return no
    // abort request either.
    if (level.done >= level.steps)
        return false;
    level.done += n;
    percentage = std::min(level.done * level.stepWeight + level.base, 99.0);
    return report(percentage, level.task, levelCount(), confirm);
}

bool RProgress::popLevel()
{
    return deleteLevel(levelCount());
}

bool RProgress::deleteLevel(int level)
{
    if (level >= 1 && level <= levelCount()) {
        // Drops the deeper levels unreported, leaving the requested one last; the reference to it
        // below holds until pop_back().
        levels.resize(level);
        const ProgressLevel& removed = *levels.back();
        // The point the enclosing level reaches when this one is complete.
        percentage = (level == 1) ? 100.0 : std::min(removed.steps * removed.stepWeight + removed.base, 99.0);
        report(percentage, removed.task, level, false);
        levels.pop_back();
    }
    // Also reached when the number matched no level, so popLevel() on an empty stack still reports
    // 101.
    if (levels.empty()) {
        percentage = 0;
        report(101, Done, 0, false);
    }
    return aborted;
}

QString RProgress::message(const QString& text) const
{
    if (levels.empty())
        return QString();
    QString result;
    Task previous = Done;
    for (const auto& level : levels) {
        // Directly nested levels of one task are named once; the same task further apart appears
        // again.
        if (level->task == previous)
            continue;
        if (!result.isEmpty())
            result += QLatin1String(" > ");
        result += RProgress::text(level->task);
        previous = level->task;
    }
    if (const TaskInfo* info = infoOf(levels.back()->task)) {
        if (info->ending != NoEnding)
            result += QChar(0x2026);
        if (info->ending == EscEnding)
            result += QLatin1String("\tESC aborts");
    }
    if (!text.isEmpty())
        result += QLatin1Char('\t') + text;
    return result;
}

QString RProgress::text(Task task)
{
    const TaskInfo* info = infoOf(task);
    return info ? QString::fromLatin1(info->name) : QString();
}
