/*
 * Searches for a root as a state machine that returns to the caller whenever it needs a function
 * value. It tries both ends, then scans on ever finer grids for a sign change, and then narrows
 * that bracket with secant steps, falling back to bisection when they gain too little. The
 * bracket, the recent positions and the evaluation count stay in the object between calls, so fx
 * must belong to the x last handed out.
 */
#include "util/RootSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

bool oppositeSigns(double u, double v)
{
    return (u < 0 && v > 0) || (u > 0 && v < 0);
}

} // namespace

int RootSearch::ask(int* status, double* x, double position)
{
    *x = position;
    // Counted when asked for, so used already includes the value the caller is about to supply.
    ++used;
    *status = Evaluate;
    return Evaluate;
}

int RootSearch::finish(int* status, int result)
{
    *status = result;
    return result;
}

int RootSearch::iterateTowardsZero(int* status, double x1, double x2, double tolerance, double* x, double* fx,
                                   int maxSteps)
{
    if (*status < 1) {
        start = x1;
        end = x2;
        tol = tolerance;
        budget = std::max(2, std::abs(maxSteps));
        used = 0;
        phase = Phase::FirstEnd;
        return ask(status, x, start);
    }
    // A finished search stays finished until the caller sets status below 1.
    if (*status != Evaluate)
        return *status;

    const double f = *fx;
    if (std::fabs(f) <= tol)
        return finish(status, Done);

    switch (phase) {
    case Phase::FirstEnd:
        fStart = f;
        phase = Phase::SecondEnd;
        return ask(status, x, end);
    case Phase::SecondEnd:
        if (oppositeSigns(fStart, f)) {
            a = start;
            fa = fStart;
            b = end;
            fb = f;
            phase = Phase::Narrow;
            step = Step::FromEnds;
            return nextNarrowing(status, x, fx);
        }
        phase = Phase::Scan;
        level = 1;
        // For ends 0 and 8 the probes are 4, then 2 and 6, then 1, 3, 5 and 7; even multiples were
        // tried on a coarser level.
        k = 1;
        spacing = (end - start) / 2;
        prevX = start;
        prevF = fStart;
        break;
    case Phase::Scan:
        if (oppositeSigns(prevF, f)) {
            a = prevX;
            fa = prevF;
            b = *x;
            fb = f;
            phase = Phase::Narrow;
            step = Step::FromEnds;
            return nextNarrowing(status, x, fx);
        }
        prevX = *x;
        prevF = f;
        k += 2;
        if (k >= (1LL << level)) {
            ++level;
            k = 1;
            spacing /= 2;
            prevX = start;
            prevF = fStart;
        }
        break;
    case Phase::Narrow: {
        // Taken before an end is replaced: a secant step that does not at least halve this value
        // is followed by a bisection.
        const double smallerEnd = std::min(std::fabs(fa), std::fabs(fb));
        if (oppositeSigns(f, fa)) {
            b = *x;
            fb = f;
        } else {
            a = *x;
            fa = f;
        }
        beforeX = lastX;
        beforeF = lastF;
        lastX = *x;
        lastF = f;
        if (taken == Step::Bisect)
            step = Step::FromEnds;
        else
            step = std::fabs(f) <= 0.5 * smallerEnd ? Step::FromLast : Step::Bisect;
        return nextNarrowing(status, x, fx);
    }
    }

    // Scanning for a sign change.
    if (used >= budget || level > 62)
        return finish(status, BudgetSearching);
    return ask(status, x, start + static_cast<double>(k) * spacing);
}

int RootSearch::nextNarrowing(int* status, double* x, double* fx)
{
    if (used >= budget)
        return finish(status, BudgetNarrowing);
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double mid = lo + (hi - lo) / 2;
    double next = mid;
    taken = Step::Bisect;
    if (step != Step::Bisect) {
        double from, dx;
        if (step == Step::FromEnds) {
            const bool aBetter = std::fabs(fa) <= std::fabs(fb);
            from = aBetter ? a : b;
            const double fFrom = aBetter ? fa : fb;
            // With a = 0, fa = -1, b = 4 and fb = 3 the step starts at a and dx is 1 * 4 / 4 = 1.
            dx = -fFrom * (b - a) / (fb - fa);
            // The better end becomes the previous position, so that a following FromLast step has
            // two points for its secant.
            lastX = from;
            lastF = fFrom;
        } else {
            from = lastX;
            dx = -lastF * (lastX - beforeX) / (lastF - beforeF);
        }
        // A step too small to move x in floating point is enlarged until it does.
        while (dx != 0 && from + dx == from)
            dx *= 2;
        if (dx == 0) {
            *x = std::fabs(fa) <= std::fabs(fb) ? a : b;
            *fx = std::fabs(fa) <= std::fabs(fb) ? fa : fb;
            return finish(status, Done);
        }
        next = from + dx;
        if (next > lo && next < hi)
            taken = step;
        else
            next = mid;
    }
    // When the ends are neighbouring doubles the middle falls on one of them and nothing is left
    // to ask for.
    if (!(next > lo && next < hi)) {
        *x = std::fabs(fa) <= std::fabs(fb) ? a : b;
        *fx = std::fabs(fa) <= std::fabs(fb) ? fa : fb;
        return finish(status, Done);
    }
    return ask(status, x, next);
}
