#include "util/RootSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct Outcome
{
    int result;
    double x;
    int evaluations;
};

Outcome drive(RootSearch& search, const std::function<double(double)>& f, double x1, double x2, double tolerance,
              int maxSteps)
{
    int status = 0;
    double x = 0, fx = 0;
    int evaluations = 0;
    int result = search.iterateTowardsZero(&status, x1, x2, tolerance, &x, &fx, maxSteps);
    while (result == RootSearch::Evaluate && evaluations < 100000) {
        fx = f(x);
        ++evaluations;
        result = search.iterateTowardsZero(&status, x1, x2, tolerance, &x, &fx, maxSteps);
    }
    EXPECT_EQ(status, result);
    return {result, x, evaluations};
}

} // namespace

TEST(RootSearch, FindsRootsAndStopsAtTheBudget)
{
    struct
    {
        const char* name;
        std::function<double(double)> f;
        double x1, x2, tolerance;
        int maxSteps;
        int result;
        double root; // checked when the result is Done
        int maxEvaluations;
    } cases[] = {
        {"x - 7", [](double x) { return x - 7; }, 6, 10, 1e-10, 50, RootSearch::Done, 7, 3},
        {"root at the first end", [](double x) { return x - 6; }, 6, 10, 1e-10, 50, RootSearch::Done, 6, 1},
        {"cubic", [](double x) { return x * x * x - 2; }, 0, 2, 1e-12, 100, RootSearch::Done, std::cbrt(2.0), 30},
        {"steep exponential", [](double x) { return std::exp(x) - 1e4; }, 0, 20, 1e-9, 200, RootSearch::Done,
         std::log(1e4), 80},
        // Same sign at both ends: the scan finds the sign change near the first end.
        {"two roots inside", [](double x) { return (x - 0.3) * (x - 0.6); }, 0, 1, 1e-12, 100, RootSearch::Done, 0.3,
         40},
        {"root at an eighth point", [](double x) { return (x - 0.1) * (x - 0.15); }, 0, 1, 1e-12, 100, RootSearch::Done,
         0.1, 60},
        {"no root", [](double x) { return x * x + 1; }, -1, 1, 1e-12, 20, RootSearch::BudgetSearching, 0, 20},
        {"no root, negative budget", [](double x) { return x * x + 1; }, -1, 1, 1e-12, -7, RootSearch::BudgetSearching,
         0, 7},
        {"budget below two", [](double x) { return x * x + 1; }, -1, 1, 1e-12, 1, RootSearch::BudgetSearching, 0, 2},
        {"budget while narrowing", [](double x) { return std::tanh(20 * (x - 0.7)); }, -10, 10, 1e-15, 4,
         RootSearch::BudgetNarrowing, 0, 4},
        // A jump without a root: the bracket closes down to neighbouring numbers.
        {"sign jump", [](double x) { return x < 1.0 / 3 ? -1.0 : 1.0; }, 0, 1, 1e-12, 10000, RootSearch::Done, 1.0 / 3,
         200},
    };
    for (const auto& c : cases) {
        RootSearch search;
        const Outcome o = drive(search, c.f, c.x1, c.x2, c.tolerance, c.maxSteps);
        EXPECT_EQ(o.result, c.result) << c.name;
        EXPECT_LE(o.evaluations, c.maxEvaluations) << c.name;
        if (c.result == RootSearch::Done) {
            EXPECT_NEAR(o.x, c.root, 1e-9) << c.name;
        }
    }
}

TEST(RootSearch, BudgetKeepsTheLastEvaluatedPosition)
{
    RootSearch search;
    int status = 0;
    double x = 0, fx = 0, last = 0;
    int result = search.iterateTowardsZero(&status, -1, 1, 1e-12, &x, &fx, 5);
    while (result == RootSearch::Evaluate) {
        last = x;
        fx = x * x + 1;
        result = search.iterateTowardsZero(&status, -1, 1, 1e-12, &x, &fx, 5);
    }
    EXPECT_EQ(result, RootSearch::BudgetSearching);
    EXPECT_EQ(x, last);
    // A finished search stays finished until restarted.
    EXPECT_EQ(search.iterateTowardsZero(&status, -1, 1, 1e-12, &x, &fx, 5), RootSearch::BudgetSearching);
}

TEST(RootSearch, InterleavedSearchesKeepTheirOwnState)
{
    RootSearch first, second;
    int s1 = 0, s2 = 0;
    double x1 = 0, f1 = 0, x2 = 0, f2 = 0;
    int r1 = first.iterateTowardsZero(&s1, 0, 4, 1e-12, &x1, &f1, 100);
    int r2 = second.iterateTowardsZero(&s2, -5, 0, 1e-12, &x2, &f2, 100);
    while (r1 == RootSearch::Evaluate || r2 == RootSearch::Evaluate) {
        if (r1 == RootSearch::Evaluate) {
            f1 = x1 * x1 - 2;
            r1 = first.iterateTowardsZero(&s1, 0, 4, 1e-12, &x1, &f1, 100);
        }
        if (r2 == RootSearch::Evaluate) {
            f2 = x2 * x2 * x2 + 8;
            r2 = second.iterateTowardsZero(&s2, -5, 0, 1e-12, &x2, &f2, 100);
        }
    }
    EXPECT_EQ(r1, RootSearch::Done);
    EXPECT_EQ(r2, RootSearch::Done);
    EXPECT_NEAR(x1, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(x2, -2, 1e-12);
}
