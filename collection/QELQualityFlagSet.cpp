/*
 * Holds the built-in quality-flag schemes and translates flags between them. The constant tables
 * are expanded once, on first use, into one PQualityFlagSet per scheme, all owned by the
 * PQualityFlagFamily singleton. A QELQualityFlagSet is a light handle that points at one of these
 * shared schemes and forwards its calls to it. To translate or describe a flag, its character is
 * first turned into a row index, with the default row for characters the scheme doesn't know; the
 * row then gives the description or the equivalent in another scheme.
 */
#include "collection/QELQualityFlagSet.h"

#include <algorithm>
#include <cstring>

namespace {

struct FlagRow
{
    // The character at a scheme's own position is the flag itself: a row of gtsppFlags (id 1) that
    // starts with "43" is GTSPP flag '3' with the generic equivalent '4'. Blanks count, since some
    // schemes use one as a flag, so the string must keep its full width.
    const char* equivalents; // 16 characters, one per scheme id
    const char* description;
};

struct SchemeRow
{
    const char* title;
    const FlagRow* flags;
    int flagCount;
    // Flag characters, not row indexes. Each has to occur in the scheme's own column, because the
    // constructor looks it up there.
    char good, bad, miss, dflt; // the derived default is the default in every built-in scheme
};

// Flags of every scheme in index order. The equivalents into QARTOD use its
// own flags 1 pass, 2 not evaluated, 3 suspect, 4 fail and 9 missing.
const FlagRow qelFlags[] = {
    {"01111002221   11", "good quality"},
    {"10000002222 * 02", "unknown quality"},
    {"43333433373K??33", "questionable quality"},
    {"84444434474K?B44", "bad quality"},
};
// Own column is the second character. '1' and '2' both become generic '0', which comes back as
// '1', so the difference between good and probably good is lost on a trip through QEL.
const FlagRow gtsppFlags[] = {
    {"10000002222Q* 02", "no quality control (QC) was performed"},
    {"01111002221   11", "QC was performed; good data"},
    {"02221002221   21", "QC was performed; probably good data"},
    {"43333433373K??33", "QC was performed; probably bad data"},
    {"84444434474K/B44", "QC was performed; bad data"},
    {"15552002221R*|52", "the value was changed as a result of QC"},
    {"19999005559N*B99", "the value is missing"},
};
const FlagRow argoFlags[] = {
    {"10000002222Q* 02", "no QC was performed"},
    {"01111002221   11", "good data"},
    {"02221002221   21", "probably good data"},
    {"43333433373K??33", "probably bad data that are potentially correctable"},
    {"84444434474K/B44", "bad data"},
    {"15552002222R*|52", "value changed"},
    {"15882002222T*|82", "interpolated value"},
    {"19999005559N*B99", "missing value"},
};
// Own column is the fourth character. Flags such as 'A' and 'Q' are why a flag is handled as a
// character and can't be treated as a digit.
const FlagRow seadatanetFlags[] = {
    {"10000002222Q* 02", "no quality control"},
    {"01111002221   11", "good value"},
    {"02221002221   21", "probably good value"},
    {"43333433373K??33", "probably bad value"},
    {"84444434474K/B44", "bad value"},
    {"05552002222R*|52", "changed value"},
    {"00060002222<<<02", "value below detection"},
    {"10070002222>>>02", "value in excess"},
    {"10882002222T*|02", "interpolated value"},
    {"19999005559N*B99", "missing value"},
    {"100A0002222Q*B02", "value phenomenon uncertain"},
    {"000Q0002222 * 02", "value below limit of quantification"},
};
const FlagRow eseasFlags[] = {
    {"10000002222Q* 02", "no quality control"},
    {"01111002221   11", "correct value"},
    {"10882002222T*|02", "interpolated value"},
    {"43333433373K??33", "doubtful value"},
    {"84444434474K/B44", "isolated spike or wrong value"},
    {"01115002221   11", "correct but extreme value  "},
    {"10006002222U*B02", "reference change detected"},
    {"10007003332Q*B02", "constant values for more than a defined time interval"},
    {"43338433373K?B33", "out of range"},
    {"19999005559N*B99", "missing value"},
};
// Own column is the sixth character. The ten flags fall into three generic ones: '0' gives '0',
// '1' to '5' give '4', and '6' to '9' give '8'. The way back is lossy: '6' becomes generic '8',
// which returns as '4'.
const FlagRow wodFlags[] = {
    {"01111002221   11", "accepted value"},
    {"43333133373K??33", "range outlier (outside of broad range check)"},
    {"43333233373K??33", "failed inversion check"},
    {"43333333373K??33", "failed gradient check"},
    {"43333433373K??33", "observed level bullseye flag and zero gradient check"},
    {"43333533373K??33", "combined gradient and inversion checks"},
    {"84444634474K/B44", "failed range and inversion checks"},
    {"84444734474K/B44", "failed range and gradient checks"},
    {"84444834474K/B44", "failed range and questionable data checks"},
    {"84444934474K/B44", "failed range and combined gradient and inversion checks"},
};
const FlagRow wodstationFlags[] = {
    {"01111002221   11", "accepted station"},
    {"43333413373K??33", "failed annual standard deviation check"},
    {"43333423373K??33", "two or more density inversions (Levitus, 1982 criteria)"},
    {"43333433373K??33", "flagged cruise"},
    {"43333443373K??33", "failed seasonal standard deviation check"},
    {"43333453373K??33", "failed monthly standard deviation check"},
    {"43333463373K??33", "failed annual and seasonal standard deviation check"},
    {"43333473373K??33", "bulls-eye from standard level data or failed annual and monthly standard deviation check"},
    {"43333483373K??33", "failed seasonal and monthly standard deviation check"},
    {"43333493373K??33", "failed annual and seasonal and monthly standard deviation check"},
};
// Own column is the eighth character. Good is '2' here, while '1' means that the analysis is still
// outstanding, so flags of different schemes can't be compared without mapping them first.
const FlagRow wocebottleFlags[] = {
    {"19999001559 * 99", "sample for this measurement was drawn from water bottle but analysis not received"},
    {"01111002221   11", "acceptable measurement"},
    {"43333443373K??33", "questionable measurement"},
    {"84444444474K/B44", "bad measurement"},
    {"89999035559   99", "not reported"},
    {"10000006652 * 02", "mean of replicate measurements"},
    {"10000007552 * 02", "manual chromatographic peak measurement"},
    {"40000448373K??33", "irregular digital chromatographic peak integration"},
    {"19999449979N*B99", "sample not drawn for this measurement from this bottle"},
};
const FlagRow wocectdFlags[] = {
    {"10000005152 * 02", "not calibrated"},
    {"01111002221   11", "acceptable measurement"},
    {"43333433373K??33", "questionable measurement"},
    {"84444434474K/B44", "bad measurement"},
    {"19999035559   99", "not reported"},
    {"10000005652 * 02", "interpolated over >2 dbar interval"},
    {"10000005752 * 02", "despiked"},
    {"19999009999N*B99", "not sampled"},
};
const FlagRow wocesampleFlags[] = {
    {"10000005512 * 02", "bottle information unavailable"},
    {"01111002221   11", "no problems noted"},
    {"43333433333K??33", "leaking"},
    {"83333433343K??44", "did not trip correctly"},
    {"19999005559   99", "not reported"},
    {"43333433363K??33", "significant discrepancy in measured values between Gerard and Niskin bottles"},
    {"43333433373K??33", "unknown problem"},
    {"43333433383K??33", "pair did not trip correctly"},
    {"19999009999N*B99", "samples not drawn from this bottle."},
};
// The rows aren't in flag order: '4' (fail) is row 2, while row 4 is '1' (pass). Row index and
// flag have to be kept apart.
const FlagRow qartodFlags[] = {
    {"19999035559N  99", "missing data"}, {"10000002222   02", "quality not evaluated"},
    {"84444434474K/B44", "fail"},         {"43333433373K??33", "suspect or of high interest"},
    {"01111002221   11", "pass"},
};
// Own column is the twelfth character, and the blank is the good flag. 'K', 'L', 'M' and 'O' all
// become generic '8', which comes back as 'K', so the source of the judgement is lost.
const FlagRow bodcFlags[] = {
    {"01111002221   11", "acceptable value"},
    {"43333003373<<<32", "below detection limit"},
    {"43333003373>>>32", "in excess of quoted value"},
    {"10000002222A  02", "taxonomic flag for affinis (aff.)"},
    {"10000002222B  02", "beginning of CTD down/up cast"},
    {"10000002222C  02", "taxonomic flag for confer (cf.)"},
    {"10000002222D  02", "thermometric depth"},
    {"10000002222E  02", "end of CTD down/up cast"},
    {"10000002222H  02", "extrapolated value"},
    {"10000002222I  02", "taxonomic flag for single species (sp.)"},
    {"83333433373K??33", "improbable value. unknown quality control source"},
    {"83333433373L??33", "improbable value. originators quality control"},
    {"83333433373M??33", "improbable value. BODC quality control"},
    {"10000005552N  02", "null value"},
    {"83333433373O??33", "improbable value. user quality control"},
    {"10000002222P  02", "trace/calm"},
    {"10000005552Q  02", "indeterminate"},
    {"10000002222R  02", "replacement value"},
    {"10000002222S  02", "estimated value"},
    {"10000002222T  02", "interpolated value"},
    {"10000002222U  02", "uncalibrated"},
    {"10000002222W  02", "control value"},
    {"10000003332X  02", "excessive difference"},
};
const FlagRow pangaeaFlags[] = {
    {"01111002221   11", "valid"},
    {"43333433373K??33", "questionable"},
    {"84444434474K/B44", "not valid"},
    {"10000002222 * 02", "unknown"},
    {"10000005552 # 02", "individual definition (e.g. missing value)"},
    {"43333433373>>>32", "larger than"},
    {"43333433373<<<32", "less than"},
};
// The blank and '!' both become generic '0', which comes back as the blank.
const FlagRow smhiFlags[] = {
    {"01111002221   11", "good value"},
    {"01111002221  !11",
     "extreme/suspicious value checked manually and compared with other relevant parameters and found correct"},
    {"43333433373K??33", "questionable value"},
    {"84444434474K/B44", "bad value"},
    {"43333433373<<<32", "below detection limit / less than"},
    {"43333433373>>>32", "above detection limit / greater than"},
    {"10000002222T |02", "manually interpolated / extrapolated"},
    {"10000002222  C02", "value from CTD temp/salin/fluor/oxyg"},
    {"43333433373K?Z32", "zero by definition"},
};
// There is no flag '6', so from there on the row index trails the digit: '7' is row 6 and '9' is
// row 8.
const FlagRow oceansitesFlags[] = {
    {"10000002222Q* 02", "no QC was performed"},
    {"01111002221   11", "good data"},
    {"12221002221   21", "probably good data"},
    {"43333433373K??33", "bad data that are potentially correctable"},
    {"84443434474K/B44", "bad data"},
    {"15550002221R* 52", "value changed"},
    {"10000002221R* 72", "nominal value"},
    {"10082002221R*|82", "interpolated value"},
    {"19999005559N*B99", "missing value"},
};
const FlagRow iodeFlags[] = {
    {"01111002221   11", "good quality"},
    {"10000002222 * 02", "not evaluated or not available or unknown quality"},
    {"43333813373K??33", "questionable/suspect quality"},
    {"84444814474K/B44", "bad quality"},
    {"19999815559K/B99", "missing data"},
};
// Looked up by scheme id, so the rows must stand in the order of the ids, which is also the order
// of the columns in the equivalents. flagCount must equal the length of its table, since the
// constructor reads exactly that many rows. WOD has no flag for missing values and names its
// default '0' there.
const SchemeRow schemeRows[QELQualityFlagSet::setCount] = {
    {"QEL - QEL generic quality codes", qelFlags, 4, '0', '8', '1', '1'},
    {"GTSPP - GTSPP quality codes", gtsppFlags, 7, '1', '4', '9', '0'},
    {"ARGO - Argo quality codes", argoFlags, 8, '1', '4', '9', '0'},
    {"SEADATANET - SeaDataNet quality codes", seadatanetFlags, 12, '1', '4', '9', '0'},
    {"ESEAS - European Sea Level Service quality flags quality codes", eseasFlags, 10, '1', '3', '9', '0'},
    {"WOD - World Ocean Database individual observed level quality codes", wodFlags, 10, '0', '1', '0', '0'},
    {"WODSTATION - World Ocean Database entire station quality codes", wodstationFlags, 10, '0', '1', '0', '0'},
    {"WOCEBOTTLE - WOCE WHP bottle parameter data quality codes", wocebottleFlags, 9, '2', '4', '9', '2'},
    {"WOCECTD - WOCE WHP CTD data quality codes", wocectdFlags, 8, '2', '4', '9', '2'},
    {"WOCESAMPLE - WOCE WHP quality codes for the water bottle itself", wocesampleFlags, 9, '2', '4', '9', '2'},
    {"QARTOD - QARTOD quality codes. Not definitive yet.", qartodFlags, 5, '1', '4', '9', '2'},
    {"BODC - BODC quality codes", bodcFlags, 23, ' ', 'K', 'N', ' '},
    {"PANGAEA - PANGAEA quality codes", pangaeaFlags, 7, ' ', '/', ' ', ' '},
    {"SMHI - Swedish Meteorological and Hydrographic Institute quality codes", smhiFlags, 9, ' ', 'B', ' ', ' '},
    {"OCEANSITES - OceanSITES quality codes", oceansitesFlags, 9, '1', '4', '9', '0'},
    {"IODE - IODE data quality codes", iodeFlags, 5, '1', '4', '9', '2'},
};

} // namespace

// Expands one scheme in steps that build on each other: the rows come first, the special indexes
// are looked up among them, and the two 256-entry tables need both. An id outside the schemes
// leaves a set without rows.
PQualityFlagSet::PQualityFlagSet(QELQualityFlagSet::QFSetID id) : setID(id)
{
    qfIndexes.fill(-1);
    if (id < 0 || id >= QELQualityFlagSet::setCount)
        return;
    const SchemeRow& row = schemeRows[id];
    text = QString::fromLatin1(row.title);
    descriptionList.reserve(row.flagCount);
    qfMappings.reserve(row.flagCount);
    for (int i = 0; i < row.flagCount; ++i)
        appendFlag(QELQualityFlagSet::setCount, row.flags[i].equivalents,
                   QString::fromLatin1(row.flags[i].description));
    // safeIndexOf falls back to defaultQfIndex, which is set last. The fallback isn't reached
    // here, because the four characters of every built-in scheme are flags of that scheme; a new
    // scheme has to keep to this.
    goodQfIndex = safeIndexOf(row.good);
    badQfIndex = safeIndexOf(row.bad);
    missQfIndex = safeIndexOf(row.miss);
    defaultQfIndex = safeIndexOf(row.dflt);
    derivedDefaultQfIndex = defaultQfIndex;
    // A flag of the scheme stays what it is, for a present value as for a missing one: the flag is the data
    // centre's statement about the value. A character that is no flag stands for the default flag, or for the
    // missing-value flag where the value is missing.
    for (int c = 0; c < 256; ++c) {
        const bool known = indexOf(static_cast<char>(c)) >= 0;
        // In ARGO, '4' stays '4' in both tables, while 'x' becomes '0' for a present value and '9'
        // for a missing one.
        presentFlags[static_cast<size_t>(c)] = known ? static_cast<char>(c) : qfVal(defaultQfIndex);
        missingFlags[static_cast<size_t>(c)] = known ? static_cast<char>(c) : qfVal(missQfIndex);
    }
}

// Adds one row and registers its own flag. The copy ends at the smallest of count, the number of
// schemes and the string's length; positions beyond that stay blank. setID must be a valid scheme
// id, as it selects the own column.
void PQualityFlagSet::appendFlag(int count, const char* equivalents, const QString& description)
{
    std::array<char, QELQualityFlagSet::setCount> mapping;
    mapping.fill(' ');
    const int n
        = std::min<int>(std::min(count, QELQualityFlagSet::setCount), static_cast<int>(std::strlen(equivalents)));
    std::copy(equivalents, equivalents + n, mapping.begin());
    qfMappings.push_back(mapping);
    descriptionList.push_back(description);
    // The cast keeps characters above 127 from giving a negative index where char is signed. The
    // row has been appended by now, so size() - 1 is its index. A repeated flag would end up
    // pointing at the later row.
    qfIndexes[static_cast<unsigned char>(mapping[setID])] = size() - 1;
}

// An unknown character takes the default row: in WOCECTD, whose default is '2', an 'x' reads as
// "acceptable measurement". Use indexOf where unknown flags must be told apart.
int PQualityFlagSet::safeIndexOf(char flag) const
{
    const int index = indexOf(flag);
    return index < 0 ? defaultQfIndex : index;
}

char PQualityFlagSet::qfMappedVal(int index, QELQualityFlagSet::QFSetID target) const
{
    // A target that is no scheme leaves the flag in its own code. Otherwise the row is read at the
    // target's position: ARGO '8' has the row "15882002222T*|82", so it is '1' in QEL and '2' in
    // QARTOD.
    if (target < 0 || target >= QELQualityFlagSet::setCount)
        return qfVal(index);
    return qfMappings[safeIndex(index)][target];
}

char PQualityFlagSet::qfMappedVal(int index, const PQualityFlagSet* target) const
{
    return qfMappedVal(index, target->setID);
}

QStringList PQualityFlagSet::descriptions() const
{
    QStringList list;
    list.reserve(size());
    // One arg call puts in both values, so a percent sign in a description couldn't be taken for a
    // place marker.
    for (int i = 0; i < size(); ++i)
        list << QStringLiteral("%1: %2").arg(QChar::fromLatin1(qfVal(i)), descriptionList[i]);
    return list;
}

// Gives one word per flag in row order, so the words pair with values() by position. A blank
// separates the words, hence those inside a description become underscores: "questionable/suspect
// quality" turns into "questionable-suspect_quality".
QString PQualityFlagSet::descriptionsAsNcString() const
{
    QStringList list;
    list.reserve(size());
    for (const QString& description : descriptionList) {
        QString s = description;
        list << s.replace(QLatin1Char(' '), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('-'));
    }
    return list.join(QLatin1Char(' '));
}

QStringList PQualityFlagSet::values() const
{
    QStringList list;
    list.reserve(size());
    for (int i = 0; i < size(); ++i)
        list << QString(QChar::fromLatin1(qfVal(i)));
    return list;
}

std::vector<double> PQualityFlagSet::valuesAsDouble() const
{
    std::vector<double> codes;
    codes.reserve(size());
    // These are character codes, not digits: flag '0' gives 48 and '9' gives 57. The cast keeps
    // codes above 127 positive.
    for (int i = 0; i < size(); ++i)
        codes.push_back(static_cast<unsigned char>(qfVal(i)));
    return codes;
}

// Decided in the generic scheme, where the equivalents are '0', '1', '4' and '8', so questionable
// and bad flags count as outliers. WOD '1' is generic '4' and is one; GTSPP '1' is generic '0' and
// isn't.
bool PQualityFlagSet::isOutlierFlag(int index) const
{
    return qfMappedVal(index, QELQualityFlagSet::QEL) > '3';
}

// setIDs and sets run in parallel, entry by entry. Each scheme lies behind its own unique_ptr, so
// the addresses that handles keep don't depend on the vector's storage.
PQualityFlagFamily::PQualityFlagFamily()
{
    setIDs.reserve(QELQualityFlagSet::setCount);
    sets.reserve(QELQualityFlagSet::setCount);
    for (int id = 0; id < QELQualityFlagSet::setCount; ++id) {
        setIDs.push_back(static_cast<QELQualityFlagSet::QFSetID>(id));
        sets.push_back(std::make_unique<PQualityFlagSet>(setIDs.back()));
    }
}

PQualityFlagFamily& PQualityFlagFamily::instance()
{
    // Initialisation of a function-local static is thread-safe.
    static PQualityFlagFamily family;
    return family;
}

// Returns null for an id without a scheme; schemeOf turns that into the generic one.
const PQualityFlagSet* PQualityFlagFamily::qualityFlagSet(QELQualityFlagSet::QFSetID id) const
{
    for (size_t i = 0; i < setIDs.size(); ++i)
        if (setIDs[i] == id)
            return sets[i].get();
    return nullptr;
}

namespace {
// An id without a scheme falls back to the generic scheme rather than leaving a dangling handle.
const PQualityFlagSet* schemeOf(QELQualityFlagSet::QFSetID id)
{
    const PQualityFlagFamily& family = PQualityFlagFamily::instance();
    const PQualityFlagSet* set = family.qualityFlagSet(id);
    return set ? set : family.qualityFlagSet(QELQualityFlagSet::QEL);
}
} // namespace

QELQualityFlagSet::QELQualityFlagSet(QFSetID id) : d(schemeOf(id)) { }

// Only repoints this handle. The shared schemes and other handles stay as they are.
QELQualityFlagSet& QELQualityFlagSet::operator=(QFSetID id)
{
    d = schemeOf(id);
    return *this;
}

QELQualityFlagSet::QFSetID QELQualityFlagSet::setID() const
{
    return d->setID;
}
// Comparing ids is enough, as the family holds one scheme per id.
bool QELQualityFlagSet::operator==(const QELQualityFlagSet& other) const
{
    return d->setID == other.d->setID;
}
// A handle made from an id without a scheme points at QEL, so it doesn't equal the id it was made
// from.
bool QELQualityFlagSet::operator==(QFSetID id) const
{
    return d->setID == id;
}
QString QELQualityFlagSet::text() const
{
    return d->text;
}
int QELQualityFlagSet::size() const
{
    return d->size();
}
char QELQualityFlagSet::qfVal(int index) const
{
    return d->qfVal(index);
}
int QELQualityFlagSet::indexOf(char flag) const
{
    return d->indexOf(flag);
}
int QELQualityFlagSet::safeIndexOf(char flag) const
{
    return d->safeIndexOf(flag);
}
// A flag of the scheme comes back unchanged, any other character as the default flag.
char QELQualityFlagSet::safeValueOf(char flag) const
{
    return d->qfVal(d->safeIndexOf(flag));
}
// Index the 256 entries with the flag as unsigned char, since a plain char may be negative. The
// table isn't a terminated string. It belongs to the shared scheme, so the pointer stays valid
// after the handle is gone.
const char* QELQualityFlagSet::presentValueFlags() const
{
    return d->presentFlags.data();
}
// Differs from the present-value table only for characters that are no flag, and in QEL not even
// there, because '1' is both its default and its missing-value flag.
const char* QELQualityFlagSet::missingValueFlags() const
{
    return d->missingFlags.data();
}
// Takes a row index, while a char argument picks the overload that takes a flag: in QARTOD, 4
// gives "pass" and '4' gives "fail".
QString QELQualityFlagSet::qfDescription(int index) const
{
    return d->descriptionList[d->safeIndex(index)];
}
QString QELQualityFlagSet::qfDescription(char flag) const
{
    return d->descriptionList[d->safeIndexOf(flag)];
}
// Can be a blank, as in BODC, PANGAEA and SMHI, so a blank doesn't mean that there is no flag.
char QELQualityFlagSet::goodQfVal() const
{
    return d->qfVal(d->goodQfIndex);
}
char QELQualityFlagSet::badQfVal() const
{
    return d->qfVal(d->badQfIndex);
}
char QELQualityFlagSet::missQfVal() const
{
    return d->qfVal(d->missQfIndex);
}
char QELQualityFlagSet::defaultQfVal(bool derived) const
{
    return d->qfVal(derived ? d->derivedDefaultQfIndex : d->defaultQfIndex);
}
// An unknown character gets the equivalent of the default flag: 'x' in GTSPP is read as '0' and
// gives '1'.
char QELQualityFlagSet::genericQfVal(char flag) const
{
    return d->qfMappedVal(d->safeIndexOf(flag), QEL);
}
// The flag is resolved in its own scheme first, so an unknown one maps like the default: GTSPP 'x'
// is read as '0' and becomes '2' in QARTOD. Mapping to the handle's own scheme returns the
// resolved flag itself.
char QELQualityFlagSet::mapTo(char flag, QFSetID target) const
{
    return d->qfMappedVal(d->safeIndexOf(flag), target);
}
char QELQualityFlagSet::mapTo(char flag, const QELQualityFlagSet& target) const
{
    return d->qfMappedVal(d->safeIndexOf(flag), target.d);
}
// Expects a row index. A flag character would convert silently to its code, '4' to 52, so pass it
// through indexOf or safeIndexOf first.
bool QELQualityFlagSet::isOutlierFlag(int index) const
{
    return d->isOutlierFlag(index);
}
QStringList QELQualityFlagSet::descriptions() const
{
    return d->descriptions();
}
QString QELQualityFlagSet::descriptionsAsNcString() const
{
    return d->descriptionsAsNcString();
}
// Follows the row order, as descriptions() and valuesAsDouble() do, so entry i of each list
// belongs to the same flag.
QStringList QELQualityFlagSet::values() const
{
    return d->values();
}
std::vector<double> QELQualityFlagSet::valuesAsDouble() const
{
    return d->valuesAsDouble();
}
