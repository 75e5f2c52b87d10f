/*
 * Checks every quality flag scheme against tables of expected equivalents. The first test walks
 * publishedTables and compares index lookup, flag mapping and generic flags for each pair of
 * source and target scheme. The other tests pin the special flags of each scheme, the fallback for
 * unknown flags and indexes, the description texts, and the sharing of registry entries between
 * threads. Column positions in the tables are numeric scheme ids, so renumbering the ids
 * invalidates the strings.
 */
#include "collection/QELQualityFlagSet.h"
#include "util/QEL.h"

#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using QF = QELQualityFlagSet;

namespace {

// Published equivalents texts of every flag, in index order (character k is the
// equivalent in the scheme with id k).
struct SchemeTable
{
    // Also selects the column holding the scheme's own flags: the mapping test reads
    // equivalents[id] as the flag that a row describes.
    QF::QFSetID id;
    // The position in the vector is the flag's index in its scheme, so swapping two rows changes
    // what qfVal and indexOf are checked against.
    std::vector<const char*> equivalents;
};

// Blanks inside the strings are real flags, not padding. The first GTSPP row, for example, starts
// with '1' for QEL, has the GTSPP flag '0' at position 1, 'Q' for BODC at position 11, a blank for
// SMHI at 13 and '2' for IODE at 15. Its '0' at position 10 is in the older QARTOD numbering and
// is converted to '2' before comparing.
const SchemeTable publishedTables[] = {
    {QELQualityFlagSet::QEL, {"01111002223   11", "10000002220 * 02", "43333433372K??33", "84444434471K?B44"}},
    {QELQualityFlagSet::GTSPP,
     {"10000002220Q* 02", "01111002223   11", "02221002223   21", "43333433372K??33", "84444434471K/B44",
      "15552002223R*|52", "19999005559N*B99"}},
    {QELQualityFlagSet::ARGO,
     {"10000002220Q* 02", "01111002223   11", "02221002223   21", "43333433372K??33", "84444434471K/B44",
      "15552002220R*|52", "15882002220T*|82", "19999005559N*B99"}},
    {QELQualityFlagSet::SEADATANET,
     {"10000002220Q* 02", "01111002223   11", "02221002223   21", "43333433372K??33", "84444434471K/B44",
      "05552002220R*|52", "00060002220<<<02", "10070002220>>>02", "10882002220T*|02", "19999005559N*B99",
      "100A0002220Q*B02", "000Q0002220 * 02"}},
    {QELQualityFlagSet::ESEAS,
     {"10000002220Q* 02", "01111002223   11", "10882002220T*|02", "43333433372K??33", "84444434471K/B44",
      "01115002223   11", "10006002220U*B02", "10007003330Q*B02", "43338433372K?B33", "19999005559N*B99"}},
    {QELQualityFlagSet::WOD,
     {"01111002223   11", "43333133372K??33", "43333233372K??33", "43333333372K??33", "43333433372K??33",
      "43333533372K??33", "84444634471K/B44", "84444734471K/B44", "84444834471K/B44", "84444934471K/B44"}},
    {QELQualityFlagSet::WODSTATION,
     {"01111002223   11", "43333413372K??33", "43333423372K??33", "43333433372K??33", "43333443372K??33",
      "43333453372K??33", "43333463372K??33", "43333473372K??33", "43333483372K??33", "43333493372K??33"}},
    {QELQualityFlagSet::WOCEBOTTLE,
     {"19999001559 * 99", "01111002223   11", "43333443372K??33", "84444444471K/B44", "89999035559   99",
      "10000006650 * 02", "10000007550 * 02", "40000448372K??33", "19999449979N*B99"}},
    {QELQualityFlagSet::WOCECTD,
     {"10000005150 * 02", "01111002223   11", "43333433372K??33", "84444434471K/B44", "19999035559   99",
      "10000005650 * 02", "10000005750 * 02", "19999009999N*B99"}},
    {QELQualityFlagSet::WOCESAMPLE,
     {"10000005510 * 02", "01111002223   11", "43333433332K??33", "83333433342K??44", "19999005559   99",
      "43333433362K??33", "43333433372K??33", "43333433382K??33", "19999009999N*B99"}},
    {QELQualityFlagSet::QARTOD,
     {"19999035559N  99", "10000002222   02", "84444434474K/B44", "43333433373K??33", "01111002221   11"}},
    {QELQualityFlagSet::BODC,
     {"01111002223   11", "43333003372<<<32", "43333003372>>>32", "10000002220A  02", "10000002220B  02",
      "10000002220C  02", "10000002220D  02", "10000002220E  02", "10000002220H  02", "10000002220I  02",
      "83333433372K??33", "83333433372L??33", "83333433372M??33", "10000005550N  02", "83333433372O??33",
      "10000002220P  02", "10000005550Q  02", "10000002220R  02", "10000002220S  02", "10000002220T  02",
      "10000002220U  02", "10000002220W  02", "10000003330X  02"}},
    {QELQualityFlagSet::PANGAEA,
     {"01111002223   11", "43333433372K??33", "84444434471K/B44", "10000002220 * 02", "10000005550 # 02",
      "43333433372>>>32", "43333433372<<<32"}},
    {QELQualityFlagSet::SMHI,
     {"01111002223   11", "01111002223  !11", "43333433372K??33", "84444434471K/B44", "43333433372<<<32",
      "43333433372>>>32", "10000002220T |02", "10000002220  C02", "43333433372K?Z32"}},
    {QELQualityFlagSet::OCEANSITES,
     {"10000002220Q* 02", "01111002223   11", "12221002223   21", "43333433372K??33", "84443434471K/B44",
      "15550002223R* 52", "10000002223R* 72", "10082002223R*|82", "19999005559N*B99"}},
    {QELQualityFlagSet::IODE,
     {"01111002223   11", "10000002220 * 02", "43333813372K??33", "84444814471K/B44", "19999815559K/B99"}},
};

// The published texts give the QARTOD equivalents of other schemes' flags in an
// older numbering (3 good, 2 questionable, 1 bad, 0 not evaluated); the schemes
// map them onto QARTOD's own flags.
char qartodFlagOf(char published)
{
    // The two numberings overlap, so each character is converted exactly once. Replacing in
    // sequence would turn '3' into '1' and then '1' into '4', making good data bad. Other
    // characters, such as the '9' for missing data, pass through unchanged.
    switch (published) {
    case '3':
        return '1';
    case '2':
        return '3';
    case '1':
        return '4';
    case '0':
        return '2';
    default:
        return published;
    }
}

char expectedEquivalent(QF::QFSetID source, const char* equivalents, int target)
{
    // QARTOD's own rows already use its current numbering and must not be converted: the '1' at
    // position 10 of its last row would become '4'. Only the QARTOD column of the other schemes
    // goes through qartodFlagOf.
    return target == QF::QARTOD && source != QF::QARTOD ? qartodFlagOf(equivalents[target]) : equivalents[target];
}

} // namespace

// The inner loop includes the source scheme itself as a target, where the expected result is the
// flag unchanged, so the identity mapping is covered too.
TEST(QELQualityFlagSet, MappingOfEverySchemeIntoEveryOtherFollowsTheTables)
{
    for (const SchemeTable& table : publishedTables) {
        const QF scheme(table.id);
        // This has to be an ASSERT, which leaves the test on failure: the loop below runs to
        // scheme.size() and would read past the end of the table if the scheme had more flags than
        // rows.
        ASSERT_EQ(scheme.size(), static_cast<int>(table.equivalents.size())) << table.id;
        QSet<char> own;
        for (int i = 0; i < scheme.size(); ++i) {
            const char* equivalents = table.equivalents[i];
            // The characters are read by scheme id, so the length is checked first. A single lost
            // blank would shift all later columns by one.
            ASSERT_EQ(std::strlen(equivalents), 16u);
            const char flag = equivalents[table.id];
            EXPECT_EQ(scheme.qfVal(i), flag) << table.id << " index " << i;
            EXPECT_EQ(scheme.indexOf(flag), i) << table.id << " flag " << flag;
            own.insert(flag);
            for (int target = 0; target < QF::setCount; ++target) {
                const char expected = expectedEquivalent(table.id, equivalents, target);
                const auto targetID = static_cast<QF::QFSetID>(target);
                // Both forms of mapTo, by id and by scheme object, have to give the same answer.
                EXPECT_EQ(scheme.mapTo(flag, targetID), expected)
                    << QF(table.id).text().toStdString() << " flag '" << flag << "' into " << target;
                EXPECT_EQ(scheme.mapTo(flag, QF(targetID)), expected);
                // Every equivalent is a flag of its target scheme.
                EXPECT_GE(QF(targetID).indexOf(expected), 0)
                    << table.id << " flag '" << flag << "' into " << target << " gives '" << expected << "'";
            }
            // Column 0 is QEL, so the generic flag of any scheme is its QEL equivalent and has to
            // be one of the four QEL flags 0, 1, 4 and 8.
            EXPECT_EQ(scheme.genericQfVal(flag), equivalents[0]);
            EXPECT_NE(std::string("0148").find(scheme.genericQfVal(flag)), std::string::npos);
        }
        // The set drops duplicates, so a smaller size means that two indexes share a flag and
        // looking up by flag would be ambiguous.
        EXPECT_EQ(own.size(), scheme.size()) << "flags of scheme " << table.id << " are not distinct";
    }
}

TEST(QELQualityFlagSet, RolesOfEveryScheme)
{
    struct
    {
        QF::QFSetID id;
        const char* name;
        // One character may fill several roles. In PANGAEA and SMHI the blank is the good, the
        // missing and the default flag at once, and in WOD '0' is.
        char good, bad, miss, dflt;
    } cases[] = {
        {QF::QEL, "QEL", '0', '8', '1', '1'},
        {QF::GTSPP, "GTSPP", '1', '4', '9', '0'},
        {QF::ARGO, "ARGO", '1', '4', '9', '0'},
        {QF::SEADATANET, "SEADATANET", '1', '4', '9', '0'},
        {QF::ESEAS, "ESEAS", '1', '3', '9', '0'},
        {QF::WOD, "WOD", '0', '1', '0', '0'},
        {QF::WODSTATION, "WODSTATION", '0', '1', '0', '0'},
        {QF::WOCEBOTTLE, "WOCEBOTTLE", '2', '4', '9', '2'},
        {QF::WOCECTD, "WOCECTD", '2', '4', '9', '2'},
        {QF::WOCESAMPLE, "WOCESAMPLE", '2', '4', '9', '2'},
        {QF::QARTOD, "QARTOD", '1', '4', '9', '2'},
        {QF::BODC, "BODC", ' ', 'K', 'N', ' '},
        {QF::PANGAEA, "PANGAEA", ' ', '/', ' ', ' '},
        {QF::SMHI, "SMHI", ' ', 'B', ' ', ' '},
        {QF::OCEANSITES, "OCEANSITES", '1', '4', '9', '0'},
        {QF::IODE, "IODE", '1', '4', '9', '2'},
    };
    for (const auto& c : cases) {
        const QF scheme(c.id);
        EXPECT_EQ(scheme.setID(), c.id);
        EXPECT_EQ(QEL::enumName(c.id), c.name);
        EXPECT_EQ(QEL::enumValue(QString::fromLatin1(c.name), QF::QEL), c.id);
        EXPECT_TRUE(scheme.text().startsWith(QString::fromLatin1(c.name) + " - ")) << c.name;
        EXPECT_EQ(scheme.goodQfVal(), c.good) << c.name;
        EXPECT_EQ(scheme.badQfVal(), c.bad) << c.name;
        EXPECT_EQ(scheme.missQfVal(), c.miss) << c.name;
        // The argument is expected to make no difference to the default flag in any scheme.
        EXPECT_EQ(scheme.defaultQfVal(false), c.dflt) << c.name;
        EXPECT_EQ(scheme.defaultQfVal(true), c.dflt) << c.name;
        // The indexes -1 and size() lie just outside the valid range on either side. Both yield
        // the default flag rather than failing.
        EXPECT_EQ(scheme.qfVal(-1), c.dflt) << c.name;
        EXPECT_EQ(scheme.qfVal(scheme.size()), c.dflt) << c.name;
        // An int argument is taken as an index and a char as a flag. QEL has four flags, so index
        // 4 is out of range and gives the description of its default flag '1'.
        EXPECT_EQ(scheme.qfDescription(scheme.size()), scheme.qfDescription(c.dflt)) << c.name;
        for (int i = 0; i < scheme.size(); ++i)
            EXPECT_FALSE(scheme.qfDescription(i).isEmpty()) << c.name << " " << i;
    }
}

TEST(QELQualityFlagSet, LookUpAndTranslation)
{
    const QF qel(QF::QEL), gtspp(QF::GTSPP), argo(QF::ARGO);
    EXPECT_EQ(qel.mapTo('4', QF::ARGO), '3');
    EXPECT_EQ(qel.mapTo('8', argo), '4');
    EXPECT_EQ(argo.genericQfVal('3'), '4');
    EXPECT_EQ(qel.mapTo('8', QF::QARTOD), '4');
    EXPECT_EQ(qel.mapTo('0', QF::QARTOD), '1');
    EXPECT_EQ(qel.mapTo('1', QF::QARTOD), '2');

    // '7' is no GTSPP flag. indexOf reports that with -1, while the safe variants fall back to the
    // default flag '0', which sits at index 0. Callers that need to detect unknown flags must
    // therefore use indexOf.
    EXPECT_EQ(gtspp.indexOf('7'), -1);
    EXPECT_EQ(gtspp.safeIndexOf('7'), 0);
    EXPECT_EQ(gtspp.safeValueOf('7'), '0');
    EXPECT_EQ(gtspp.safeValueOf('4'), '4');
    EXPECT_EQ(gtspp.mapTo('7', QF::QEL), '1'); // unknown flags translate as the default flag
    EXPECT_EQ(gtspp.qfDescription('7'), "no quality control (QC) was performed");
    EXPECT_EQ(QF(QF::BODC).indexOf('k'), -1); // flags are case-sensitive

    struct
    {
        QF::QFSetID id;
        char flag;
        bool outlier;
    } outliers[]
        = {{QF::QEL, '4', true},        {QF::QEL, '8', true},         {QF::QEL, '1', false}, {QF::QEL, '0', false},
           {QF::SEADATANET, '3', true}, {QF::SEADATANET, '9', false}, {QF::BODC, 'K', true}, {QF::BODC, ' ', false}};
    // isOutlierFlag takes an index, not a flag, hence the detour through indexOf. Questionable
    // flags count as outliers as well as bad ones: both '4' and '8' do in QEL. Unknown and missing
    // quality do not.
    for (const auto& c : outliers) {
        const QF scheme(c.id);
        EXPECT_EQ(scheme.isOutlierFlag(scheme.indexOf(c.flag)), c.outlier) << c.id << " " << c.flag;
    }
    EXPECT_FALSE(qel.isOutlierFlag(99)); // default flag "1"

    // Assigning either an id or another scheme object switches the handle to that scheme, and
    // equality accepts both forms as well.
    QF handle(QF::WOD);
    EXPECT_TRUE(handle == QF::WOD);
    handle = QF::IODE;
    EXPECT_TRUE(handle == QF(QF::IODE));
    EXPECT_FALSE(handle == qel);
    handle = argo;
    EXPECT_EQ(handle.setID(), QF::ARGO);
}

TEST(QELQualityFlagSet, DescriptionTexts)
{
    const QF qel(QF::QEL);
    EXPECT_EQ(qel.descriptions(),
              QStringList({"0: good quality", "1: unknown quality", "4: questionable quality", "8: bad quality"}));
    // Entries are separated by single blanks, so blanks within a description become underscores.
    // Otherwise the entries could not be told apart.
    EXPECT_EQ(qel.descriptionsAsNcString(), "good_quality unknown_quality questionable_quality bad_quality");
    EXPECT_EQ(qel.values(), QStringList({"0", "1", "4", "8"}));
    // The numbers are character codes, not the digits' values: '0' gives 48 and '8' gives 56.
    EXPECT_EQ(qel.valuesAsDouble(), (std::vector<double> {48, 49, 52, 56}));
    EXPECT_EQ(qel.text(), "QEL - QEL generic quality codes");

    EXPECT_TRUE(QF(QF::ARGO).descriptionsAsNcString().contains(" probably_bad_data_that_are_potentially_correctable "));
    const QString smhi = QF(QF::SMHI).descriptionsAsNcString();
    EXPECT_TRUE(smhi.contains(" below_detection_limit_-_less_than ")) << smhi.toStdString();
    // The first PANGAEA flag is a blank, so its entry begins with that blank. Trimming the text
    // would lose the flag.
    EXPECT_EQ(QF(QF::PANGAEA).descriptions().first(), " : valid");
    // The two trailing blanks belong to the expected text, so descriptions must come back
    // untrimmed.
    EXPECT_EQ(QF(QF::ESEAS).qfDescription('5'), "correct but extreme value  ");
    EXPECT_TRUE(QF(QF::WODSTATION).qfDescription('2').startsWith("two or more density inversions ("));
}

TEST(QELQualityFlagSet, RegistryIsSharedAcrossThreads)
{
    // Each thread writes only its own element, so the array needs no lock.
    const PQualityFlagSet* seen[4] = {};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop moves on while the thread runs. The
        // array is captured by reference and outlives the threads, which are all waited for below.
        threads.emplace_back(
            QThread::create([&seen, i] { seen[i] = PQualityFlagFamily::instance().qualityFlagSet(QF::SMHI); }));
        threads.back()->start();
    }
    // Waiting makes the results visible to this thread before they are compared. It also has to
    // happen before the vector is destroyed, since deleting a QThread that is still running aborts
    // the program.
    for (auto& t : threads)
        t->wait();
    for (const PQualityFlagSet* s : seen)
        EXPECT_EQ(s, PQualityFlagFamily::instance().qualityFlagSet(QF::SMHI));
    // 16 is the first id after the sixteen schemes 0 to 15. The registry answers it with a null
    // pointer, so callers with unchecked ids must test the result.
    EXPECT_EQ(PQualityFlagFamily::instance().qualityFlagSet(static_cast<QF::QFSetID>(16)), nullptr);
}
