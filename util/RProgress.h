#pragma once

#include "util/CBFunctor.h"

#include <QString>

#include <memory>
#include <vector>

struct ProgressLevel;

// Turns the nested loops of a long operation into one overall percentage. Every change goes
// to the creator's callback, which draws it and answers whether the user asked to abort.
// The reported percentage stays at most 99 while levels remain, is 100 when the outermost
// level ends and 101 once nothing is in progress.
class RProgress
{
public:
    enum Task {
        Done = 0,
        AnalyzingImportFiles = 1,
        AssigningQualityFlags = 2,
        ExecutingBatch = 3,
        BoxAveraging = 4,
        BuildingInventory = 5,
        CalculatingTransports = 6,
        CategorizingImportFiles = 7,
        CopyingToClipboard = 8,
        CopyingCollection = 9,
        CreatingAnimation = 10,
        DownloadingFiles = 11,
        DrawingData = 12,
        DrawingGraphicsObjects = 13,
        DrawingStationMap = 14,
        PointEstimation3D = 15,
        ExportingStationData = 16,
        ExportingIsosurfaceData = 17,
        IdentifyingDuplicates = 18,
        IdentifyingOutliers = 19,
        DivaGridding = 20,
        Gridding = 21,
        ImportingFiles = 22,
        LoadingData = 23,
        LoadingInventory = 24,
        PreparingImportFiles = 25,
        Printing = 26,
        InspectingDuplicates = 27,
        InspectingOutliers = 28,
        RetrievingRemoteData = 29,
        RetrievingSampleCounts = 30,
        SortingAndCondensing = 31,
        UpdateWindow = 32,
        WritingPostScript = 33,
        WritingImage = 34
    };

    // Called with (percentage, task, level number, confirm flag); true asks for an abort.
    using Callback = CBFunctor4wRet<double, Task, int, bool, bool>;

    explicit RProgress(const Callback& callback);
    ~RProgress();
    RProgress(const RProgress&) = delete;
    RProgress& operator=(const RProgress&) = delete;

    // Pushes a level of steps (at least 1); the whole level spans weight steps of the level
    // around it. Clears the abort flag; returns the new level's number, counted from 1.
    int pushLevel(Task task, int steps, double weight);
    // A level of min(maxSteps, items) steps for a loop over items; itemsPerStep tells how many
    // items make one increment.
    int pushLevel(Task task, int maxSteps, int items, int& itemsPerStep, double weight);
    // Advances the innermost level and reports; returns the callback's abort request.
    bool increment(bool confirm);
    bool increment(int n, bool confirm);
    bool popLevel();
    // Removes the levels from the innermost one down to level and reports; returns isAborted().
    bool deleteLevel(int level);

    bool isAborted() const { return aborted; }
    void setAborted(bool value) { aborted = value; }
    double currentPercentage() const { return percentage; }
    int levelCount() const { return static_cast<int>(levels.size()); }

    // The status text: the task path, the innermost task's ending, then a tab and text.
    QString message(const QString& text) const;
    static QString text(Task task);

private:
    bool report(double value, Task task, int level, bool confirm);

    double percentage = 0;
    std::vector<std::unique_ptr<ProgressLevel>> levels;
    Callback callback;
    bool aborted = false;
};

struct ProgressLevel
{
    RProgress::Task task;
    double stepWeight; // percentage points of the whole per step
    double base; // overall percentage when the level was pushed
    int steps;
    int done;
};
