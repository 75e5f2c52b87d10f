/*
 * Parses input texts into value ranges and steps through the combinations of their values.
 * setInputVarProperties has to fill the positions first; firstInputValues then resets the indexes,
 * and nextInputValues moves on until it returns null. The indexes hold the state: values are
 * computed from them on demand into one buffer that later calls overwrite, so a returned pointer
 * shows the newest combination.
 */
#include "dialogs/calculator/OCIndexer.h"

#include "util/NumericRanges.h"
#include "util/QEL.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// The locale-independent conversion: "." as decimal point, no group separators, white space around
// ignored.
bool toNumber(const QString& text, double& value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// inputCount is declared before the arrays in the class, so it is set by the time their sizes are
// computed. With one or more inputs, size() gives 0 until the texts are parsed, because the counts
// start at 0.
OCIndexer::OCIndexer(int n)
    : inputCount(std::max(0, n)),
      startValues(new double[inputCount + 1]),
      stepValues(new double[inputCount + 1]),
      endValues(new double[inputCount + 1]),
      valueCounts(new int[inputCount + 1]),
      indexes(new int[inputCount + 1]),
      currentValues(new double[inputCount + 1])
{
    for (int k = 0; k < inputCount; ++k) {
        startValues[k] = stepValues[k] = endValues[k] = currentValues[k] = QEL::missDOUBLE;
        valueCounts[k] = 0;
        indexes[k] = 0;
    }
}

int OCIndexer::setInputVarProperties(int position, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    double& start = startValues[position];
    double& step = stepValues[position];
    double& end = endValues[position];
    int& count = valueCounts[position];
    start = step = end = QEL::missDOUBLE;
    count = 0;
    double value = 0;
    if (!toNumber(parts.at(0), value))
        return 0;
    start = value;
    if (parts.size() == 3) {
        double s = 0, e = 0;
        if (!toNumber(parts.at(1), s) || !toNumber(parts.at(2), e))
            return 0;
        step = s;
        end = e;
        count = rangeValueCount(start, step, end);
        return count;
    }
    // Only three parts make a range; anything else is the first number alone.
    step = 1;
    end = start;
    count = 1;
    return 1;
}

int OCIndexer::size()
{
    long long product = 1;
    for (int k = 0; k < inputCount; ++k) {
        // Both factors fit an int here, so the long long product cannot overflow before the check.
        product *= valueCounts[k];
        if (product > INT_MAX || product < INT_MIN) {
            product = -1;
            break;
        }
    }
    combinationCount = static_cast<int>(product);
    return combinationCount;
}

const double* OCIndexer::firstInputValues()
{
    std::fill(indexes.get(), indexes.get() + inputCount, 0);
    return currentInputValues();
}

const double* OCIndexer::currentInputValues()
{
    for (int k = 0; k < inputCount; ++k) {
        if (indexes[k] < 0 || indexes[k] >= valueCounts[k])
            return nullptr;
        // Multiplying from the start keeps rounding errors from piling up: start 10, step 5 and
        // index 2 give 20.
        currentValues[k] = indexes[k] * stepValues[k] + startValues[k];
    }
    return currentValues.get();
}

bool OCIndexer::incrementIndex(int position)
{
    // Nothing to advance over no inputs: the single combination was the last.
    if (position >= inputCount)
        return false;
    ++indexes[position];
    // The carry: with counts 3 and 2, indexes 2,0 become 3,0 and then 0,1. From 2,1 the last
    // position reaches 2 and stays there, which makes currentInputValues return null.
    while (indexes[position] >= valueCounts[position]) {
        if (position == inputCount - 1)
            return false;
        indexes[position] = 0;
        ++position;
        ++indexes[position];
    }
    return true;
}

const double* OCIndexer::nextInputValues()
{
    if (!nextIndex())
        return nullptr;
    return currentInputValues();
}

QString OCIndexer::currentInputValuesAsString(const QString& separator) const
{
    QString text;
    for (int k = 0; k < inputCount; ++k) {
        text += QString::number(currentValues[k], 'g', 9);
        text += separator;
    }
    return text;
}
