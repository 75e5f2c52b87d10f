#pragma once

// A resumable search for a root of f(x) = 0 that the caller drives one evaluation at a time.
// Each search object holds one search; independent searches use independent objects.
class RootSearch
{
public:
    enum Result { Evaluate = 1, Done = 2, BudgetSearching = 3, BudgetNarrowing = 4 };

    // Set status below 1 to start over [x1, x2]; while the result is Evaluate, put f(x) into fx and
    // call again with the same status. Done: |fx| <= tolerance at x, or no further progress (x and
    // fx are then the better end of the final bracket). BudgetSearching / BudgetNarrowing: |maxSteps|
    // evaluations (at least 2) were used before a sign change was found / while narrowing; x keeps
    // the last evaluated position. The result is also stored in status.
    int iterateTowardsZero(int* status, double x1, double x2, double tolerance, double* x, double* fx, int maxSteps);

private:
    enum class Phase { FirstEnd, SecondEnd, Scan, Narrow };
    enum class Step { FromEnds, FromLast, Bisect };

    int ask(int* status, double* x, double position);
    int finish(int* status, int result);
    int nextNarrowing(int* status, double* x, double* fx);

    Phase phase = Phase::FirstEnd;
    double start = 0, end = 0, tol = 0;
    int budget = 2, used = 0;
    double fStart = 0;
    // Scan: probes at start + k * spacing for odd k below 2^level.
    int level = 0;
    long long k = 0;
    double spacing = 0, prevX = 0, prevF = 0;
    // Narrowing: the bracket ends with values of opposite sign, and the last two positions.
    double a = 0, fa = 0, b = 0, fb = 0;
    double lastX = 0, lastF = 0, beforeX = 0, beforeF = 0;
    Step step = Step::FromEnds, taken = Step::FromEnds;
};
