/*
 * Keeps acceptance criteria per variable id, with flag bits, value ranges and wildcard patterns in
 * a map each, and matches texts against patterns. The setters compare a new criterion with what
 * the getter reports, so a variable without an entry counts as accepting everything. A bit array
 * without a cleared bit, the full range or an empty pattern list goes to the clear method instead
 * of being inserted. Appending another filter runs through the same setters and so keeps that
 * rule. Flags and ranges are only stored here, not applied to values.
 */
#include "collection/QELSampleFilter.h"

#include "util/QEL.h"

namespace {

// Matches the bracketed set that starts at pattern[p] == '[' against c. len
// receives the set's length; 0 when the bracket is not closed (then a literal).
bool matchesSet(const QString& pattern, int p, QChar c, int& len)
{
    // For "[!0-9]" and c = '7' the "!" sets negated, the range 0-9 sets found, and the closing
    // bracket gives len = 6 and the result false.
    const int m = pattern.size();
    int i = p + 1;
    const bool negated = i < m && (pattern[i] == QLatin1Char('!') || pattern[i] == QLatin1Char('^'));
    if (negated)
        ++i;
    // A "]" in first place is a member, not the end, so "[]a]" accepts "]" and "a".
    const int first = i;
    bool found = false;
    for (; i < m; ++i) {
        const QChar s = pattern[i];
        if (s == QLatin1Char(']') && i > first) {
            len = i + 1 - p;
            return found != negated;
        }
        // A "-" directly before the closing bracket is a plain member, so "[a-]" accepts "a" and
        // "-". A range with its ends reversed accepts nothing.
        if (i + 2 < m && pattern[i + 1] == QLatin1Char('-') && pattern[i + 2] != QLatin1Char(']')) {
            found = found || (c >= s && c <= pattern[i + 2]);
            i += 2;
        } else {
            found = found || c == s;
        }
    }
    len = 0;
    return false;
}

// Walks text and pattern together and, on a mismatch, goes back to the last "*" and lets it take
// one more character. Going back to the last one is enough, as an earlier "*" could gain nothing
// by taking more. With "a*bc" on "abcbc" the star first takes nothing, "bc" matches too early, and
// after two retries the star holds "bc" and the rest fits.
bool matchesPattern(const QString& text, const QString& pattern)
{
    const int n = text.size(), m = pattern.size();
    int t = 0, p = 0;
    int star = -1, mark = 0; // last "*" and the text position it has taken up to
    while (t < n) {
        if (p < m && pattern[p] == QLatin1Char('*')) {
            star = p++;
            mark = t;
            continue;
        }
        if (p < m) {
            const QChar c = pattern[p];
            int len = 1;
            bool ok;
            if (c == QLatin1Char('?'))
                ok = true;
            else if (c == QLatin1Char('[')) {
                ok = matchesSet(pattern, p, text[t], len);
                if (len == 0) {
                    len = 1;
                    ok = text[t] == c;
                }
            } else
                ok = text[t] == c;
            if (ok) {
                p += len;
                ++t;
                continue;
            }
        }
        // Without a "*" before this point nothing can be stretched, so the mismatch is final.
        if (star < 0)
            return false;
        p = star + 1;
        t = ++mark;
    }
    // The text is used up, so what remains of the pattern must be stars, which may stand for
    // nothing. An empty pattern thus matches only an empty text.
    while (p < m && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == m;
}

QBitArray allFlags()
{
    return QBitArray(QELSampleFilter::flagBitCount, true);
}

// Stands for "no range criterion": the getter returns it for a variable without an entry, and the
// setter recognises it by exact comparison.
const QPair<double, double> fullRange(QEL::missDOUBLE, QEL::largeDOUBLE);

} // namespace

QELSampleFilter::QELSampleFilter() : d(std::make_unique<PSampleFilter>()) { }

QELSampleFilter::QELSampleFilter(const QELSampleFilter& other) : d(std::make_unique<PSampleFilter>(*other.d)) { }

QELSampleFilter& QELSampleFilter::operator=(const QELSampleFilter& other)
{
    // The contents are copied into the existing object, so d keeps its address and two filters do
    // not share one.
    if (this != &other)
        *d = *other.d;
    return *this;
}

QELSampleFilter::~QELSampleFilter() = default;

bool QELSampleFilter::setQualityFilter(int varID, const QBitArray& accepted)
{
    // An empty bit array has no cleared bit either and therefore removes the entry.
    if (accepted.count(false) == 0)
        return clearQualityFilter(varID) > 0;
    const bool changed = qualityFilter(varID) != accepted;
    d->qualityFilters.insert(varID, accepted);
    return changed;
}

bool QELSampleFilter::setRangeFilter(int varID, const QPair<double, double>& range)
{
    // Both bounds must equal the full range exactly; a wider range is stored like any other.
    if (range.first == fullRange.first && range.second == fullRange.second)
        return clearRangeFilter(varID) > 0;
    const QPair<double, double> current = rangeFilter(varID);
    const bool changed = current.first != range.first || current.second != range.second;
    d->rangeFilters.insert(varID, range);
    return changed;
}

bool QELSampleFilter::setRangeFilter(int varID, double lower, double upper)
{
    return setRangeFilter(varID, qMakePair(lower, upper));
}

bool QELSampleFilter::setWildCardFilter(int varID, const QStringList& patterns)
{
    if (patterns.isEmpty())
        return clearWildCardFilter(varID) > 0;
    // The order of the patterns counts, so the same patterns in another order are a change.
    const bool changed = wildCardFilter(varID) != patterns;
    d->wildCardFilters.insert(varID, patterns);
    return changed;
}

int QELSampleFilter::clearQualityFilter(int varID)
{
    return d->qualityFilters.remove(varID);
}
int QELSampleFilter::clearRangeFilter(int varID)
{
    return d->rangeFilters.remove(varID);
}
int QELSampleFilter::clearWildCardFilter(int varID)
{
    return d->wildCardFilters.remove(varID);
}

bool QELSampleFilter::clearQualityFilters()
{
    const bool had = !d->qualityFilters.isEmpty();
    d->qualityFilters.clear();
    return had;
}

bool QELSampleFilter::clearRangeFilters()
{
    const bool had = !d->rangeFilters.isEmpty();
    d->rangeFilters.clear();
    return had;
}

bool QELSampleFilter::clearWildCardFilters()
{
    const bool had = !d->wildCardFilters.isEmpty();
    d->wildCardFilters.clear();
    return had;
}

bool QELSampleFilter::clear()
{
    // Each result gets its own variable because || between the calls would stop at the first true
    // and leave the other maps filled.
    const bool q = clearQualityFilters();
    const bool r = clearRangeFilters();
    const bool w = clearWildCardFilters();
    return q || r || w;
}

QBitArray QELSampleFilter::qualityFilter(int varID) const
{
    const auto it = d->qualityFilters.constFind(varID);
    return it != d->qualityFilters.constEnd() ? *it : allFlags();
}

QPair<double, double> QELSampleFilter::rangeFilter(int varID) const
{
    return d->rangeFilters.value(varID, fullRange);
}
QStringList QELSampleFilter::wildCardFilter(int varID) const
{
    return d->wildCardFilters.value(varID);
}

bool QELSampleFilter::isQualityFiltering(int varID) const
{
    return varID == -1 ? !d->qualityFilters.isEmpty() : d->qualityFilters.contains(varID);
}

bool QELSampleFilter::isRangeFiltering(int varID) const
{
    return varID == -1 ? !d->rangeFilters.isEmpty() : d->rangeFilters.contains(varID);
}

bool QELSampleFilter::isWildCardFiltering(int varID) const
{
    return varID == -1 ? !d->wildCardFilters.isEmpty() : d->wildCardFilters.contains(varID);
}

QList<int> QELSampleFilter::qualityFilterVarIDs() const
{
    // QMap keeps its keys sorted, so the ids come in ascending order.
    return d->qualityFilters.keys();
}
QList<int> QELSampleFilter::rangeFilterVarIDs() const
{
    return d->rangeFilters.keys();
}
QList<int> QELSampleFilter::wildCardFilterVarIDs() const
{
    return d->wildCardFilters.keys();
}
int QELSampleFilter::rangeFilterCount() const
{
    return d->rangeFilters.size();
}

bool QELSampleFilter::isEmpty() const
{
    return d->qualityFilters.isEmpty() && d->rangeFilters.isEmpty() && d->wildCardFilters.isEmpty();
}

QString QELSampleFilter::statusString() const
{
    return QStringLiteral("%1|%2")
        .arg(isQualityFiltering() ? QLatin1Char('Q') : QLatin1Char('-'))
        .arg(isRangeFiltering() || isWildCardFiltering() ? QLatin1Char('R') : QLatin1Char('-'));
}

bool QELSampleFilter::operator==(const QELSampleFilter& other) const
{
    // Compares entries, not effects: pattern lists must also agree in their order.
    return d->qualityFilters == other.d->qualityFilters && d->rangeFilters == other.d->rangeFilters
        && d->wildCardFilters == other.d->wildCardFilters;
}

bool QELSampleFilter::append(const QELSampleFilter& other)
{
    if (other.isEmpty())
        return false;
    // Copied first, so that appending a filter to itself reads stable maps.
    const PSampleFilter source = *other.d;
    // The |= operator has no short circuit, so the setters run for the remaining entries after the
    // first change too.
    bool changed = false;
    for (auto it = source.qualityFilters.cbegin(); it != source.qualityFilters.cend(); ++it)
        changed |= setQualityFilter(it.key(), it.value());
    for (auto it = source.rangeFilters.cbegin(); it != source.rangeFilters.cend(); ++it)
        changed |= setRangeFilter(it.key(), it.value());
    for (auto it = source.wildCardFilters.cbegin(); it != source.wildCardFilters.cend(); ++it)
        changed |= setWildCardFilter(it.key(), it.value());
    return changed;
}

bool QELSampleFilter::matchesWildCardFilter(const QString& text, const QStringList& patterns)
{
    // An empty list matches nothing here, although it means "no filter" when set; ask
    // isWildCardFiltering first.
    for (const QString& pattern : patterns)
        if (matchesPattern(text, pattern))
            return true;
    return false;
}
