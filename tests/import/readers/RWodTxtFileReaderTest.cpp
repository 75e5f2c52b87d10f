/*
 * Checks the reader of the World Ocean Database's native text format. Record assembles one cast
 * from encoded fields, wodText wraps casts into lines, and readerFor writes the text with a chosen
 * modification time, on which acceptance depends. Tests go from single fields over header values,
 * levels and metadata to impossible counts, a sample file and mutated copies of it. Since fields
 * carry their own lengths, one misread field shifts all that follow; several tests therefore put a
 * further cast behind the interesting one and check that it is still found.
 */
#include "import/readers/RWodTxtFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "util/RMemArea.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "FileMutations.h"
#include "TestPaths.h"
#include "WodTestSupport.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double miss = -1e10;

// Fields of the native form.
QByteArray I(long long v)
{
    const QByteArray digits = QByteArray::number(v);
    return QByteArray::number(digits.size()) + digits;
}
// Three single digits come before the number: significant digits, characters including the sign,
// and decimal places. F(-17227, 5, 2) gives "562-17227", which reads as -172.27.
QByteArray F(long long v, int significant, int precision)
{
    const QByteArray digits = QByteArray::number(v);
    return QByteArray::number(significant) + QByteArray::number(digits.size()) + QByteArray::number(precision)
        + digits;
}
// Fixed width without a length in front: 4 becomes a blank and "4".
QByteArray D2(int v) { return QByteArray::number(v).rightJustified(2, ' '); }

// One cast record; the byte count is worked out unless byteCount is given.
struct Record
{
    char version = 'C';
    long long cast = 101;
    QByteArray country = "US";
    long long cruise = 42;
    QByteArray date = "19990607";
    QByteArray time = F(1250, 4, 2);
    QByteArray latitude = F(6193, 4, 2);
    QByteArray longitude = F(-17227, 5, 2);
    QByteArray levels = I(2);
    QByteArray profileType = "0";
    // Code, variable flag and metadata of each variable (letter versions).
    QList<QByteArray> variables = {I(1) + "0" + I(0)};
    // Given only to make the stated count disagree with the variables that really follow.
    QByteArray variableCount; // empty: the count of variables
    QByteArray characterData = I(0);
    QByteArray secondary = I(0);
    QByteArray biology = I(0);
    // Depth, flag, originator flag, then each variable's value with its flags, level by level.
    QByteArray data = F(0, 1, 0) + "00" + F(1234, 4, 3) + "00" + F(100, 3, 0) + "00" + F(-5, 2, 1) + "30";
    QByteArray byteCount;

    // Joins the fields in the order the reader takes them and puts the version letter and the byte
    // count in front.
    QByteArray payload() const
    {
        QByteArray body = I(cast) + country + I(cruise) + date + time + latitude + longitude + levels + profileType
            + (variableCount.isEmpty() ? D2(variables.size()) : variableCount);
        for (const QByteArray& v : variables)
            body += v;
        body += characterData + secondary + biology + data;
        QByteArray count = byteCount;
        if (count.isEmpty()) {
            // The byte count covers the version letter and its own characters, so its length
            // depends on its value and is worked out by repetition. With a body of 96 characters n
            // goes from 97 to 100, then to 101 because "3100" is one character longer than "297",
            // and stays there. It never shrinks on the way, so the loop ends.
            int n = 1 + body.size();
            while (n != 1 + body.size() + I(n).size())
                n = 1 + body.size() + I(n).size();
            count = I(n);
        }
        return QByteArray(1, version) + count + body;
    }
};

// Records wrapped into lines of width characters, each padded with blanks.
QByteArray wodText(const QList<Record>& records, int width = 80)
{
    QByteArray out;
    for (const Record& r : records) {
        const QByteArray p = r.payload();
        // Every record starts on a new line. Line breaks and the blanks that pad the last line are
        // not part of the record's byte count.
        for (int i = 0; i < p.size(); i += width)
            out += p.mid(i, width).leftJustified(width, ' ') + "\n";
    }
    return out;
}

// Any time from 2018-09-18 on would do; a fixed one keeps the tests independent of the clock.
const QDateTime accepted(QDate(2019, 1, 1), QTime(12, 0));

struct NativeFile : ::testing::Test
{
    // The reader of a file holding text, modified at when.
    std::unique_ptr<RWodTxtFileReader> readerFor(const QByteArray& text, const QDateTime& when = accepted,
                                                 const QString& name = "casts.dat")
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeFile(path, text));
        // Has to follow the write, which sets the modification time itself. Both steps use EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(setModified(path, when));
        return std::make_unique<RWodTxtFileReader>(&importer, path, QString());
    }
    // Expects the file to pass the version check. Damage further in does not make this fail; it
    // shows as fewer stations.
    std::vector<WodReadStation> read(const QByteArray& text)
    {
        std::vector<WodReadStation> stations;
        auto reader = readerFor(text);
        EXPECT_TRUE(readAllStations(*reader, stations, messages));
        return stations;
    }
    QTemporaryDir dir;
    WodResourcesScope resources;
    RImporter importer;
    RMessageList messages;
};

} // namespace

TEST_F(NativeFile, FieldFormsReadDigitsSignsMissingMarksAndSkipLineBreaks)
{
    // Form 0 is a length and digits, form 1 adds significant digits and precision, and form 2
    // takes its width from the caller. A lone "-" stands for a missing value in forms 0 and 1 and
    // uses up one character. Line breaks may fall anywhere inside a field, as "\n", "\r\n" or two
    // in a row, and do not count towards its length.
    const struct
    {
        const char* bytes;
        int form;
        int digits; // D(n) for form 2
        int value;
        int precision;
        int next; // the character after the field
    } cases[] = {
        {"3123X", 0, 0, 123, 0, 'X'},  {"3-12X", 0, 0, -12, 0, 'X'},  {"-X", 0, 0, -9999, 0, 'X'},
        {"4431234X", 1, 0, 1234, 3, 'X'}, {"-X", 1, 0, -9999, 0, 'X'}, {"31\n23X", 0, 0, 123, 0, 'X'},
        {"3\r\n12\n3X", 0, 0, 123, 0, 'X'}, {" 8X", 2, 2, 8, 0, 'X'}, {"-7X", 2, 2, -7, 0, 'X'},
        {"3\n\n123X", 0, 0, 123, 0, 'X'},
    };
    // The reader's own file plays no part here, since the field functions work on the FILE they
    // are handed.
    auto reader = readerFor("C");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString path = dir.filePath("field");
        ASSERT_TRUE(writeFile(path, c.bytes));
        FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
        ASSERT_NE(f, nullptr);
        // For form 2 total is an input, the width of the field. Precision starts at -1, so the 0
        // expected for a missing form 1 field has to be written by the call.
        int total = c.digits, significant = -1, precision = -1, value = 0;
        // A missing value is a successful read: the result is 0 and the value is the default
        // passed last.
        EXPECT_EQ(reader->extractInt(f, c.form, &total, &significant, &precision, &value, -9999), 0);
        EXPECT_EQ(value, c.value);
        if (c.form == 1) {
            EXPECT_EQ(precision, c.precision);
        }
        // The character after the field shows that exactly the field was consumed, no more and no
        // less.
        EXPECT_EQ(reader->nextChar(f), c.next);
        std::fclose(f);
    }
    // Three line breaks in a row are more than a wrap: the third is no digit.
    const QString path = dir.filePath("field");
    ASSERT_TRUE(writeFile(path, "3\n\n\n123"));
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    int total = 0, significant = 0, precision = 0, value = 0;
    EXPECT_EQ(reader->extractInt(f, 0, &total, &significant, &precision, &value, -9999), 1);
    std::fclose(f);
}

TEST_F(NativeFile, VersionCheckWantsALetterCAndAFileOfTheNewFormat)
{
    const QByteArray text = wodText({Record()});
    // The first two rows sit on either side of the limit: midnight of 2018-09-18 is accepted, one
    // minute earlier is not. The other two have a good date but a wrong first letter or no content
    // at all, and end in the same message.
    const struct
    {
        QByteArray text;
        QDateTime modified;
        bool accepted;
    } cases[] = {
        {text, QDateTime(QDate(2018, 9, 18), QTime(0, 0)), true},
        {text, QDateTime(QDate(2018, 9, 17), QTime(23, 59)), false},
        {"B" + text.mid(1), accepted, false},
        {"", accepted, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modified.toString(Qt::ISODate).toStdString());
        messages.clear();
        auto reader = readerFor(c.text, c.modified);
        bool confirmed = false;
        EXPECT_EQ(reader->analyzeImportFile(&messages, true, true, true, confirmed), c.accepted);
        EXPECT_EQ(messages.errorCount(), c.accepted ? 0 : 1);
        EXPECT_EQ(messages.count("Unsopported WOD version.", Qt::CaseSensitive), c.accepted ? 0 : 1);
    }
    // An absent file gets a message of its own, separate from the one about the version.
    messages.clear();
    RWodTxtFileReader missing(&importer, dir.filePath("absent.dat"), QString());
    bool confirmed = false;
    EXPECT_FALSE(missing.analyzeImportFile(&messages, true, true, true, confirmed));
    EXPECT_EQ(messages.count("Could not open file", Qt::CaseSensitive), 1);
}

TEST_F(NativeFile, HeaderFieldsGiveTheCoreValues)
{
    // Times are decimal hours. 10.37 gives 10 h, 0.37 * 60 = 22.2 min and 0.2 * 60 = 12 s, while
    // 12.50 leaves no seconds and these stay missing. 24.00 becomes hour 0 without moving the day
    // on, and 99.50 counts as no time. In the date, day 00 is missing and blanks may stand for
    // leading zeros.
    const struct
    {
        const char* what;
        QByteArray time;
        QByteArray latitude;
        QByteArray longitude;
        QByteArray date;
        double hour, minute, second, latitudeValue, longitudeValue, day;
    } cases[] = {
        {"12:30", F(1250, 4, 2), F(6193, 4, 2), F(-17227, 5, 2), "19990607", 12, 30, miss, 61.93, -172.27, 7},
        {"10:22:12", F(1037, 4, 2), F(6193, 4, 2), F(-17227, 5, 2), "19990607", 10, 22, 12, 61.93, -172.27, 7},
        {"23:59:59.64", F(239999, 6, 4), F(6193, 4, 2), F(-17227, 5, 2), "19990607", 23, 59, 59.64, 61.93, -172.27, 7},
        {"midnight", F(2400, 4, 2), F(-4512, 4, 2), F(1, 1, 0), "19990607", 0, 0, miss, -45.12, 1, 7},
        {"no time", F(9950, 4, 2), "-", "-", "19990600", miss, miss, miss, miss, miss, miss},
        {"missing time", "-", F(0, 1, 0), F(0, 1, 0), "1999 6 7", miss, miss, miss, 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Record r;
        r.time = c.time;
        r.latitude = c.latitude;
        r.longitude = c.longitude;
        r.date = c.date;
        const std::vector<WodReadStation> stations = read(wodText({r}));
        ASSERT_EQ(stations.size(), 1u);
        const RCoreMetaData& core = stations[0].core;
        EXPECT_EQ(core.year, 1999);
        EXPECT_EQ(core.month, 6);
        EXPECT_EQ(core.day, c.day);
        EXPECT_NEAR(core.hour, c.hour, 1e-9);
        EXPECT_NEAR(core.minute, c.minute, 1e-9);
        EXPECT_NEAR(core.second, c.second, 1e-9);
        EXPECT_NEAR(core.latitude, c.latitudeValue, 1e-9);
        EXPECT_NEAR(core.longitude, c.longitudeValue, 1e-9);
        EXPECT_EQ(core.station, "101");
        EXPECT_EQ(core.type, "B");
    }
}

TEST_F(NativeFile, LevelsGoToTheirVariablesWithFlagsAndUnknownCodesAreDropped)
{
    Record r;
    // Temperature, then code 5 (no template variable), then salinity; the salinity of level 1 is missing.
    r.variables = {I(1) + "0" + I(0), I(5) + "0" + I(0), I(2) + "0" + I(0)};
    r.data = F(0, 1, 0) + "00" + F(1234, 4, 3) + "00" + F(77, 2, 0) + "00" + F(34567, 5, 3) + "20"
        + F(105, 3, 1) + "10" + F(-5, 2, 1) + "30" + F(88, 2, 0) + "00" + "-";
    // A second cast shows that the dropped variable and the missing value, which has no flag
    // characters after it, left the reader at the right place.
    Record next;
    next.cast = 102;
    const std::vector<WodReadStation> stations = read(wodText({r, next}));
    ASSERT_EQ(stations.size(), 2u);
    const WodReadStation& s = stations[0];
    // Values come level by level, so each variable collects every third value here, behind the
    // depth. Codes 1 and 2 go to variables 1 and 2, and variable 0 is the depth. Level 1 gives
    // depth 105 with one decimal, so 10.5, and temperature -5 with one decimal, so -0.5.
    EXPECT_EQ(s.samples, 2);
    EXPECT_EQ(s.values[0], (std::vector<double>{0, 10.5}));
    EXPECT_EQ(s.values[1], (std::vector<double>{1.234, -0.5}));
    EXPECT_NEAR(s.values[2][0], 34.567, 1e-12);
    EXPECT_EQ(s.values[2][1], miss);
    // Of the two flag characters after a value, the first one is kept: "30" after -0.5 gives the
    // 3.
    EXPECT_EQ(s.flags[1], "03");
    EXPECT_EQ(s.flags[0], "01");
    EXPECT_EQ(s.flags[2][0], '2');
    // The value of code 5 reached no variable.
    for (size_t v = 3; v < s.values.size(); ++v)
        for (double x : s.values[v])
            EXPECT_EQ(x, miss) << v;
    EXPECT_EQ(stations[1].core.station, "102");
}

TEST_F(NativeFile, CastsWithoutLevelsAreSkipped)
{
    Record empty;
    empty.cast = 1;
    empty.levels = I(0);
    // Without levels the record ends after its headers, so the data have to go as well.
    empty.data.clear();
    Record missingCount = empty;
    missingCount.cast = 2;
    // A missing level count is treated like zero. Both casts must still be read past correctly, or
    // the third would not be found.
    missingCount.levels = "-";
    Record full;
    full.cast = 3;
    const std::vector<WodReadStation> stations = read(wodText({empty, missingCount, full}));
    ASSERT_EQ(stations.size(), 1u);
    EXPECT_EQ(stations[0].core.station, "3");
}

TEST_F(NativeFile, MetaValuesComeFromHeadersAndCodeLists)
{
    Record r;
    // The first variable has two metadata entries, the second has one. In the results the
    // variables are numbered from the depth as 1, so code 1 appears as "var2" and code 3 as
    // "var4".
    r.variables = {I(1) + "0" + I(2) + I(5) + F(204, 3, 0) + I(4) + F(393, 3, 0),
                   I(3) + "0" + I(1) + I(6) + F(3, 1, 0)};
    // The section's byte count includes its own three characters: 3 + 1 for the number of entries
    // + 7 + 6 + 15 = 32. The investigator entry pairs a variable code with a person's code; 999 is
    // in no list and shows as its number.
    r.characterData = I(32) + "3" + "1" + D2(4) + "ST12" + "2" + D2(3) + "A-7" + "3" + D2(2) + I(1) + I(215) + I(3)
        + I(999);
    // Five pairs of code and value. Entry 10 is the bottom depth itself, 45678 with one decimal,
    // while the other values are codes. Entry 4 repeats the code 393 from the first variable, yet
    // the expected institution names it once, under that variable.
    r.secondary = I(99) + I(5) + I(2) + F(7, 1, 0) + I(3) + F(1427, 4, 0) + I(4) + F(393, 3, 0) + I(10)
        + F(45678, 5, 1) + I(54) + F(2, 1, 0);
    // Nothing of this section is expected in the results, but it has to be passed over correctly
    // for the levels behind it to be found.
    r.biology = I(20) + I(1) + I(5) + F(1, 1, 0) + I(1) + I(1) + I(7) + F(3, 1, 0) + "1" + "0";
    r.data = F(0, 1, 0) + "00" + F(1234, 4, 3) + "00" + F(250, 3, 1) + "00" + F(10, 2, 0) + "00" + "-" + F(251, 3, 1)
        + "00";
    const std::vector<WodReadStation> stations = read(wodText({r}));
    ASSERT_EQ(stations.size(), 1u);
    const WodReadStation& s = stations[0];
    EXPECT_EQ(s.core.cruise, "WOD_UNITED STATES");
    // This is the last value of the record, after a missing one, so it is right only if all
    // sections before it were read with their true lengths.
    EXPECT_EQ(s.values[3][1], 25.1);
    const struct
    {
        QELVariable::VarType type;
        const char* value;
    } metas[] = {
        {QELVariable::METAEXTRACRUISEINFO, "US000042"},
        {QELVariable::METACASTINFO, "101"},
        {QELVariable::METAORIGCRUISE, "ST12"},
        {QELVariable::METAORIGSTATION, "A-7"},
        {QELVariable::METAINVESTIGATOR, "var2 = SMITH | var4 = 999"},
        {QELVariable::METAINSTRUMENTS, "var2 = CTD"},
        {QELVariable::METAINSTITUTION, "var2 = WHOI"},
        {QELVariable::METAMETHODINFO, "var4 = Winkler"},
        {QELVariable::METAPROJECT, "GEOSECS"},
        {QELVariable::METAPLATFORM, "R/V ONE"},
        {QELVariable::METADEPTHCORRECTIONINFO, "Fixed"},
        {QELVariable::METABOTDEPTH, "4567.8"},
    };
    for (const auto& m : metas) {
        const int index = wodMetaIndex(m.type);
        // Goes on with the next entry after a failure, so one missing variable does not hide the
        // results of the others, and a negative index is never used.
        if (index < 0) {
            ADD_FAILURE() << "no meta variable of type " << int(m.type);
            continue;
        }
        EXPECT_EQ(s.meta[index], m.value) << int(m.type);
    }
}

TEST_F(NativeFile, CruiseLabelsFollowTheOption)
{
    // With the option on, the label uses the country's name, or the bare code if the list lacks
    // it, as for "ZZ". With it off, the label is the country code and the cruise number, padded to
    // six digits: 42 becomes 000042, while the seven digits of 1234567 are kept whole.
    Record us;
    Record fr;
    fr.country = "FR";
    fr.cruise = 1234567;
    Record unlisted;
    unlisted.country = "ZZ";
    const QByteArray text = wodText({us, fr, unlisted});
    std::vector<WodReadStation> stations = read(text);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].core.cruise, "WOD_UNITED STATES");
    EXPECT_EQ(stations[1].core.cruise, "WOD_FRANCE");
    EXPECT_EQ(stations[2].core.cruise, "WOD_ZZ");
    // The option is static and no reader is told about it, so reading the same text again is
    // enough to see its effect.
    RWodResources::shortCruiseLabels = false;
    stations = read(text);
    ASSERT_EQ(stations.size(), 3u);
    EXPECT_EQ(stations[0].core.cruise, "WOD_US000042");
    EXPECT_EQ(stations[1].core.cruise, "WOD_FR1234567");
}

TEST_F(NativeFile, HostileCountsEndTheFileWithoutLargeAllocations)
{
    Record good;
    const struct
    {
        const char* what;
        // Names the field of Record to spoil. It is null for the case whose damage sits in the
        // list of variables, which has another type.
        QByteArray Record::*field;
        QByteArray value;
    } cases[] = {
        {"nine-digit levels", &Record::levels, I(999999999)},
        {"levels beyond the record", &Record::levels, I(5000)},
        {"negative variable count", &Record::variableCount, "-1"},
        {"metadata entries", nullptr, {}},
        {"character bytes", &Record::characterData, I(999999999) + "1" + "1" + D2(4) + "ABCD"},
        {"character entries beyond the section", &Record::characterData, I(8) + "3" + "3" + D2(99)},
        {"secondary entries", &Record::secondary, I(10) + I(999999999)},
        {"biological taxa", &Record::biology, I(10) + I(0) + I(999999999)},
        {"byte count beyond the file", &Record::byteCount, I(999999999)},
        {"unknown character entry", &Record::characterData, I(6) + "2" + "7" + "X-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Record hostile;
        hostile.cast = 2;
        // A variable that claims 999999999 metadata entries but brings none.
        if (!c.field)
            hostile.variables = {I(1) + "0" + I(999999999)};
        else
            hostile.*(c.field) = c.value;
        Record after;
        after.cast = 3;
        // The record's byte count is worked out after the field was spoiled, so except where the
        // byte count itself is replaced the record's length is consistent, and the bad count has
        // to be noticed on its own. The good cast in front must survive in each case.
        const QByteArray text = wodText({good, hostile, after});
        const std::vector<WodReadStation> stations = read(text);
        ASSERT_FALSE(stations.empty());
        EXPECT_EQ(stations[0].core.station, "101");
        // An unknown character entry is passed over by the section's byte count; every other
        // damage ends the file after the stations read so far.
        if (QByteArray(c.what) == "unknown character entry") {
            ASSERT_EQ(stations.size(), 3u);
            EXPECT_EQ(stations[2].core.station, "3");
        } else {
            EXPECT_EQ(stations.size(), 1u);
        }
        // 100000 bytes is the size the work area is created with, so a claimed count must not make
        // it grow. Room for 999999999 levels of one variable would take about 8 GB.
        EXPECT_LE(RWodResources::dWork->allocatedBytes(), 100000);
        EXPECT_LE(RWodResources::iWork->allocatedBytes(), 100000);
    }
}

TEST_F(NativeFile, TheSampleFileGivesOneStationPerCastWithLevels)
{
    const QString sample = sharedDataDir() + "samples/wod/classic.dat";
    const QByteArray text = fileBytes(sample);
    ASSERT_FALSE(text.isEmpty());
    const std::vector<WodReadStation> stations = read(text);
    EXPECT_EQ(messages.errorCount(), 0);
    ASSERT_EQ(stations.size(), 2u);
    // The first cast, the example cast of the database's user manual, decoded by hand from its record.
    const WodReadStation& s = stations[0];
    EXPECT_EQ(s.core.station, "67064");
    EXPECT_EQ(s.core.cruise, "WOD_UNITED STATES");
    EXPECT_EQ(s.meta[wodMetaIndex(QELVariable::METAEXTRACRUISEINFO)], "US011203");
    EXPECT_EQ(s.meta[wodMetaIndex(QELVariable::METAORIGCRUISE)], "STOCS85A");
    EXPECT_EQ(s.meta[wodMetaIndex(QELVariable::METABOTDEPTH)], "60");
    EXPECT_EQ(s.core.year, 1934);
    EXPECT_EQ(s.core.month, 8);
    EXPECT_EQ(s.core.day, 7);
    EXPECT_EQ(s.core.hour, 10);
    EXPECT_EQ(s.core.minute, 22);
    EXPECT_NEAR(s.core.second, 12, 1e-9);
    EXPECT_NEAR(s.core.latitude, 61.93, 1e-12);
    EXPECT_NEAR(s.core.longitude, -172.27, 1e-12);
    // The second investigator's code has no name in the list and is shown as the number 216.
    EXPECT_EQ(s.meta[wodMetaIndex(QELVariable::METAINVESTIGATOR)], "var1 = SMITH | var1 = 216");
    EXPECT_EQ(s.meta[wodMetaIndex(QELVariable::METAINSTITUTION)], "WHOI");
    EXPECT_EQ(s.meta[wodMetaIndex(QELVariable::METAPLATFORM)], "R/V ONE");
    ASSERT_EQ(s.samples, 4);
    // Each row pairs a variable's index with its values at the four depths. Variable 6 stands for
    // those the cast does not contain: its values are missing, but its flags are still filled with
    // 0.
    const struct
    {
        int variable;
        std::vector<double> values;
    } profiles[] = {
        {0, {0, 10, 25, 50}},           {1, {8.96, 8.95, 0.9, -1.23}},  {2, {30.9, 30.9, 31.91, 32.41}},
        {3, {6.75, 6.7, 8.62, 7.28}},   {4, {0.65, 0.71, 0.9, 1.17}},   {5, {20.5, 12.3, 15.4, 25.6}},
        {8, {8.1, 8.1, 8.1, 8.05}},     {6, {miss, miss, miss, miss}},
    };
    for (const auto& p : profiles) {
        ASSERT_EQ(s.values[size_t(p.variable)].size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(s.values[size_t(p.variable)][size_t(k)], p.values[size_t(k)]) << p.variable << " " << k;
        EXPECT_EQ(s.flags[size_t(p.variable)], "0000") << p.variable;
    }
    EXPECT_EQ(stations[1].core.station, "15556443");
    EXPECT_EQ(stations[1].core.cruise, "WOD_FRANCE");
}

TEST_F(NativeFile, MutatedSamplesAreReadOrRefusedWithinTheirSize)
{
    const QByteArray original = fileBytes(sharedDataDir() + "samples/wod/classic.dat");
    ASSERT_FALSE(original.isEmpty());
    // The arguments are the seed and the number of mutations.
    const std::vector<FileMutation> mutations = fileMutations(original, 74, 10000);
    const QString path = dir.filePath("mutated.dat");
    for (const FileMutation& m : mutations) {
        SCOPED_TRACE(m.what.toStdString());
        ASSERT_TRUE(writeFile(path, m.bytes));
        // Each write renews the file's time, so the accepted date is set again for every mutation.
        ASSERT_TRUE(setModified(path, accepted));
        RWodTxtFileReader reader(&importer, path, QString());
        std::vector<WodReadStation> stations;
        RMessageList runMessages;
        readAllStations(reader, stations, runMessages, 1000);
        // Refusing the file and reading part of it are both fine, so the result is ignored, but
        // the reader has to reach its end either way.
        EXPECT_TRUE(reader.isAtEnd());
        // The intact file gives two stations. Damage can make the reader find further casts in the
        // shifted text, for which two more are allowed.
        EXPECT_LE(stations.size(), 2u + 2u);
        for (const WodReadStation& s : stations)
            EXPECT_LE(int64_t(s.samples), int64_t(m.bytes.size()));
        EXPECT_LE(RWodResources::dWork->allocatedBytes(), 100000);
        // Stops at the first mutation that fails, so that its trace is not followed by thousands
        // of others.
        if (HasFailure())
            break;
    }
}
