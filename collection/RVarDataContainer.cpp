/*
 * Keeps the parallel sample lists of one variable in step while samples are set up, appended and
 * removed. The lists may differ in length, so removal checks its bounds for each list separately.
 * Appending keeps the non-missing count current, but removing single samples does not, and
 * updateNonMissDataCount has to follow.
 */
#include "collection/RVarDataContainer.h"

#include "collection/DataValues.h"
#include "util/QEL.h"

#include <algorithm>

namespace {

template<typename List> void removeEntry(List& list, int i)
{
    if (i >= 0 && i < static_cast<int>(list.size()))
        list.erase(list.begin() + i);
}

template<typename List> void removeFirst(List& list, int n)
{
    // The clamp keeps the end iterator inside the list: 5 from a list of 3 erases 3.
    list.erase(list.begin(), list.begin() + std::min(n, static_cast<int>(list.size())));
}

void removeEntry(QByteArray& list, int i)
{
    if (i >= 0 && i < list.size())
        list.remove(i, 1);
}

void removeFirst(QByteArray& list, int n)
{
    list.remove(0, n);
}

} // namespace

void RVarDataContainer::initialize(int n, char flag)
{
    if (n >= 0) {
        values.assign(static_cast<size_t>(n), QEL::missDOUBLE);
        errors.assign(static_cast<size_t>(n), QEL::missDOUBLE);
        flags = QByteArray(n, flag);
    } else {
        // Here the lengths stay, so only the contents go back to missing; the texts are emptied in
        // both cases.
        std::fill(values.begin(), values.end(), QEL::missDOUBLE);
        std::fill(errors.begin(), errors.end(), QEL::missDOUBLE);
        flags.fill(flag);
    }
    texts.clear();
    nonMissDataCount = 0;
}

void RVarDataContainer::clear()
{
    values.clear();
    texts.clear();
    flags.clear();
    errors.clear();
    infoTexts.clear();
    nonMissDataCount = 0;
    hasErrors = false;
    hasInfos = false;
}

void RVarDataContainer::appendValue(double value)
{
    values.push_back(value);
    if (value != QEL::missDOUBLE)
        ++nonMissDataCount;
}

void RVarDataContainer::appendQfValue(char flag)
{
    flags.append(flag);
}

void RVarDataContainer::appendSampleValues(double value, char flag, double error, const QString& info)
{
    appendValue(value);
    flags.append(flag);
    if (hasErrors)
        errors.push_back(error);
    if (hasInfos)
        infoTexts.append(info);
}

void RVarDataContainer::removeAt(int i)
{
    removeEntry(values, i);
    removeEntry(flags, i);
    removeEntry(texts, i);
    removeEntry(errors, i);
    removeEntry(infoTexts, i);
}

void RVarDataContainer::removeAt(const QList<int>& indexes)
{
    // Going backwards needs the indexes in ascending order. For 2 and 5, sample 5 goes first;
    // removing 2 first would shift it to 4.
    for (int k = indexes.size() - 1; k >= 0; --k)
        removeAt(indexes.at(k));
}

void RVarDataContainer::removeFromStart(int n)
{
    if (n > 0) {
        removeFirst(values, n);
        removeFirst(flags, n);
        removeFirst(texts, n);
        removeFirst(errors, n);
        removeFirst(infoTexts, n);
    }
    updateNonMissDataCount();
}

void RVarDataContainer::updateNonMissDataCount()
{
    const int numbers = DataValues::nonMissCount(values.data(), static_cast<int>(values.size()));
    // The larger count is taken, not the sum: three missing values beside texts "a", "" and "b"
    // give 0 and 2, hence 2.
    nonMissDataCount = std::max(numbers, DataValues::nonMissCount(texts, QString()));
}

int RVarDataContainer::sampleCount() const
{
    return std::max(static_cast<int>(values.size()), static_cast<int>(texts.size()));
}
