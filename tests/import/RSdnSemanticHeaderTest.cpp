/*
 * Turns SeaDataNet semantic header lines and reference lines into entries and checks the results
 * together with the exact messages. Small helpers build the header lines and the expected
 * messages. The fixture writes the lines to a temporary file, lets RSdnSemanticHeader read them
 * and returns the line that follows, which shows how far reading went. It also fills the static
 * lists of standard metadata names before each test and deletes them afterwards, because a subject
 * found there is rejected. Reference entries are tested on plain strings without a file.
 */
#include "import/RSdnSemanticHeader.h"

#include "TestFiles.h"
#include "import/readers/RSdnResources.h"
#include "util/RMessageList.h"
#include "util/RTextFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString line(const QString& subject, const QString& object, const QString& units, const QString& extra = QString())
{
    QString s = QStringLiteral("//<subject>%1</subject>").arg(subject);
    // A null string leaves the element out, while an empty one that is not null would still write
    // an empty element. Cases for a missing tag therefore pass QString().
    if (!object.isNull())
        s += QStringLiteral("<object>%1</object>").arg(object);
    if (!units.isNull())
        s += QStringLiteral("<units>%1</units>").arg(units);
    // The extra text is appended as it is, so callers pass complete elements such as instrument or
    // fall_rate.
    return s + extra;
}

QString warning(const QString& text)
{
    // The prefix and its tab are part of the recorded line, so they have to match exactly.
    return QStringLiteral("WARNING:\t") + text;
}
QString error(const QString& text)
{
    return QStringLiteral("ERROR:\t") + text;
}
QString invalid(const QString& l, int n)
{
    // The line is inserted first and the number second. A header line used here must not contain a
    // percent sign followed by a digit, which the second arg() could take for its own place.
    return warning(QStringLiteral("Invalid semantic header found ('%1', line=%2). Ignored.").arg(l).arg(n));
}
QString duplicate(const QString& s, int n)
{
    // Both places marked %1 are filled by the one arg() call with the name, so the number goes to
    // %2.
    return warning(QStringLiteral("Duplicate variable name '%1' found (line=%2). None of the '%1' variables will be "
                                  "imported.")
                       .arg(s)
                       .arg(n));
}
QString extractionFailed(const QString& tag, int n)
{
    // The number is the position of the line in the header, counted from 1.
    return error(QStringLiteral("Semantic Header. Extraction of '%1' entry failed (line=%2).").arg(tag).arg(n));
}

const QString p01 = QStringLiteral("SDN:P01::TEMPPR01");
const QString p06 = QStringLiteral("SDN:P06::UPAA");
// A column heading without leading slashes, which ends the header.
const QString after = QStringLiteral("Cruise\tStation\tType");

class SdnSemanticHeaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two lists run in parallel: the same position holds the plain name and the label with
        // its unit. A subject equal to either form is refused.
        RSdnResources::stdMetaVarNames = QStringList {"Cruise", "Station", "Longitude"};
        RSdnResources::stdMetaVarLabels = QStringList {"Cruise", "Station", "Longitude [degrees_east]"};
    }
    // The lists are static and would otherwise reach later tests, one of which needs them to be
    // absent.
    void TearDown() override { RSdnResources::deleteSdnResources(); }

    // Reads a header from the lines and returns the first line after it.
    QString read(const QStringList& lines, RSdnSemanticHeader& header, RMessageList& messages, bool* kept = nullptr)
    {
        const QString path = dir.filePath(QStringLiteral("header.txt"));
        // Each call overwrites the same file, so a loop can read many headers in one test. The
        // last line gets a line break as well.
        writeFile(path, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        RTextFile file(path);
        EXPECT_TRUE(file.open());
        const bool r = header.readFrom(file, &messages);
        // The result is optional because most callers look only at the entries.
        if (kept)
            *kept = r;
        // At the end of the file this is an empty string, which compares equal to QString().
        return file.readLine();
    }

    QTemporaryDir dir;
};

QStringList subjectsOf(const RSdnSemanticHeader& h)
{
    QStringList s;
    for (int i = 0; i < h.count(); ++i)
        s.append(h.at(i).subject());
    return s;
}

TEST_F(SdnSemanticHeaderTest, ReadsEntriesAndReportsEachFault)
{
    const QString capitals
        = QStringLiteral("//<SUBJECT>SDN:LOCAL:TEMP</SUBJECT><OBJECT>%1</OBJECT><UNITS>%2</UNITS>").arg(p01, p06);
    // The prefix without a name after it counts as an extraction failure and not as an entry with
    // an empty subject.
    const QString bare = line("SDN:LOCAL:", p01, p06);
    const QString noUnits = line("SDN:LOCAL:PSAL", p01, QString());
    const QString metaName = line("SDN:LOCAL:Longitude", p01, p06);
    const QString metaLabel = line("SDN:LOCAL:Longitude [degrees_east]", p01, p06);
    struct Case
    {
        const char* name;
        QStringList lines;
        QStringList subjects;
        // Compared in order: the extraction errors of a line come before the warning that ignores
        // it. A line with capital tags gives four messages, a standard metadata name just one,
        // since its elements were extracted without error.
        QStringList messages;
    } cases[] = {
        {"capital tags are no subject",
         {capitals, after},
         {},
         {extractionFailed("subject", 1), extractionFailed("object", 1), extractionFailed("units", 1),
          invalid(capitals, 1)}},
        {"missing prefix keeps the value",
         {line("TEMP", p01, p06), after},
         {"TEMP"},
         {warning("Can't find prefix SDN:LOCAL: of subject element in TEMP")}},
        {"prefix alone is no subject", {bare, after}, {}, {extractionFailed("subject", 1), invalid(bare, 1)}},
        {"units in brackets are dropped", {line("SDN:LOCAL:Temperature [degC]", p01, p06), after}, {"Temperature"}, {}},
        {"no units, standard meta name or label",
         {noUnits, metaName, metaLabel, line("SDN:LOCAL:TEMP", p01, p06), after},
         {"TEMP"},
         {extractionFailed("units", 1), invalid(noUnits, 1), invalid(metaName, 2), invalid(metaLabel, 3)}},
        {"a duplicated subject stays dropped",
         {line("SDN:LOCAL:TEMP", p01, p06), line("SDN:LOCAL:PSAL", p01, p06), line("SDN:LOCAL:temp", p01, p06),
          line("SDN:LOCAL:TEMP", p01, p06), after},
         {"PSAL"},
         {duplicate("temp", 3), duplicate("TEMP", 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Header and messages are new for each case, so nothing adds up from one case to the next.
        RSdnSemanticHeader header;
        RMessageList messages;
        bool kept = false;
        EXPECT_EQ(read(c.lines, header, messages, &kept), QString()) << "the line after the header is consumed";
        EXPECT_EQ(subjectsOf(header), c.subjects);
        // The return value tells whether at least one entry was kept, not whether reading was free
        // of messages.
        EXPECT_EQ(kept, !c.subjects.isEmpty());
        EXPECT_EQ(messages.lines, c.messages);
    }
}

TEST_F(SdnSemanticHeaderTest, EndOfHeaderConsumesOneLineOrTwoAfterDoubleSlash)
{
    // A line that is "//" after trimming takes the following line with it, so "first data" is
    // skipped and "second data" comes next. "///" is no such line and is consumed alone.
    struct Case
    {
        QString end;
        QString next;
    } cases[] = {{after, "first data"}, {"//", "second data"}, {" // ", "second data"}, {"///", "first data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end.toStdString());
        RSdnSemanticHeader header;
        RMessageList messages;
        EXPECT_EQ(read({line("SDN:LOCAL:TEMP", p01, p06), c.end, "first data", "second data"}, header, messages),
                  c.next);
        EXPECT_EQ(header.count(), 1);
    }
}

TEST_F(SdnSemanticHeaderTest, OldVocabularyCodesCorrectedWithOneWarning)
{
    RSdnSemanticHeader header;
    RMessageList messages;
    // Three of the lines carry old codes, in one or both elements. In the fourth "SDN:P011" stands
    // inside the code and not at its start, so it must stay unchanged.
    read({line("SDN:LOCAL:TEMP", "SDN:P011::TEMPPR01", "SDN:P061::UPAA"),
          line("SDN:LOCAL:PSAL", "SDN:P011::PSALST01", p06), line("SDN:LOCAL:DOX", p01, "SDN:P061::UPOX"),
          line("SDN:LOCAL:CHL", "SDN:P01::SDN:P011", p06), after},
         header, messages);
    // ASSERT, because the calls below address entries by index.
    ASSERT_EQ(header.count(), 4);
    EXPECT_EQ(header.p01CodeString(), "SDN:P01::TEMPPR01 | SDN:P01::PSALST01 | SDN:P01::TEMPPR01 | SDN:P01::SDN:P011");
    // Each code is preceded by a blank, also the first.
    EXPECT_EQ(header.codesStringFor(0), " SDN:P01::TEMPPR01 SDN:P06::UPAA");
    EXPECT_EQ(header.codesStringFor(2), " SDN:P01::TEMPPR01 SDN:P06::UPOX");
    // One warning covers all corrected lines, however many there are.
    EXPECT_EQ(messages.lines, QStringList {warning("Invalid P011 and/or P061 code(s) changed to P01 and/or P06.")});
    // Reading has already corrected the codes, so a second pass finds nothing and returns false.
    EXPECT_FALSE(header.validateVocabNames()) << "nothing left to correct";
}

TEST_F(SdnSemanticHeaderTest, LookupAndInstrumentTexts)
{
    RSdnSemanticHeader header;
    RMessageList messages;
    // The entries cover the combinations: instrument only, neither, both, and fall rate only.
    read({line("SDN:LOCAL:TEMP", p01, p06, "<instrument>SDN:L22::TOOL0022</instrument>"),
          line("SDN:LOCAL:PSAL", "SDN:P01::PSALST01", p06),
          line("SDN:LOCAL:DOX", "SDN:P01::DOXYZZXX", p06,
               "<instrument>SDN:L22::TOOL0036</instrument><fall_rate>6.5</fall_rate>"),
          line("SDN:LOCAL:CPHL", "SDN:P01::CPHLZZXX", p06, "<fall_rate>3</fall_rate>"), after},
         header, messages);
    ASSERT_EQ(header.count(), 4);
    EXPECT_EQ(header.indexOf("psal", Qt::CaseInsensitive), 1);
    EXPECT_EQ(header.indexOf("psal", Qt::CaseSensitive), -1);
    EXPECT_EQ(header.indexOf("DOX", Qt::CaseSensitive), 2);
    // Without instrument and fall rate the text is empty, and not even the P01 code is returned.
    EXPECT_EQ(header.instrumentInfoStringFor(1), QString());
    EXPECT_EQ(header.instrumentInfoStringFor(3), "SDN:P01::CPHLZZXX 3");
    // The entry with an empty text is left out together with its separator, so three parts remain
    // from four entries.
    EXPECT_EQ(header.instrumentInfoString(),
              "SDN:P01::TEMPPR01 SDN:L22::TOOL0022 | SDN:P01::DOXYZZXX SDN:L22::TOOL0036 "
              "6.5 | SDN:P01::CPHLZZXX 3");

    // If no entry has instrument information the result is empty, without stray separators.
    RSdnSemanticHeader plain;
    read({line("SDN:LOCAL:TEMP", p01, p06), line("SDN:LOCAL:PSAL", p01, p06), after}, plain, messages);
    EXPECT_EQ(plain.instrumentInfoString(), QString());
}

TEST_F(SdnSemanticHeaderTest, InstrumentsOnFirstAndThirdEntriesOnly)
{
    RSdnSemanticHeader header;
    RMessageList messages;
    read({line("SDN:LOCAL:A", "SDN:P01::A", p06, "<instrument>I0</instrument>"), line("SDN:LOCAL:B", "SDN:P01::B", p06),
          line("SDN:LOCAL:C", "SDN:P01::C", p06, "<instrument>I2</instrument>"), after},
         header, messages);
    // The gap lies in the middle, which shows that empty entries are skipped there and not just
    // trimmed from the ends.
    EXPECT_EQ(header.instrumentInfoString(), "SDN:P01::A I0 | SDN:P01::C I2");
}

TEST_F(SdnSemanticHeaderTest, ElementValueNeedsBothTagsInOrder)
{
    // The first complete pair wins, so two units elements give "a". Reversed tags, a missing end
    // tag, other capitals and an empty element all give an empty value.
    struct Case
    {
        const char* line;
        const char* value;
    } cases[] = {
        {"<units>SDN:P06::UPAA</units>", "SDN:P06::UPAA"},
        {"<units>a</units><units>b</units>", "a"},
        {"</units>x<units>", ""},
        {"<units>open only", ""},
        {"<Units>a</Units>", ""},
        {"<units></units>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RMessageList messages;
        // The 7 is arbitrary and only has to come back in the message.
        const QString v = RSdnSemanticHeaderEntry::extractValue("units", c.line, 7, &messages);
        EXPECT_EQ(v, QString::fromLatin1(c.value));
        // A message is recorded exactly when the value is empty, so an empty element is reported
        // just like a missing one.
        EXPECT_EQ(messages.lines, v.isEmpty() ? QStringList {extractionFailed("units", 7)} : QStringList {});
    }
}

TEST(SdnReferenceEntry, ExtractsAttributesAndJoinsHrefs)
{
    QList<RSdnReferenceEntry> refs;
    const char* lines[] = {
        "//<SDN_REFERENCES>",
        "//<sdn_reference xlink:href=\"https://cdi.example/A\" xlink:role=\"isDescribedBy\" "
        "xlink:type=\"URL\" sdn:scope=\"x\"/>",
        "//<sdn_reference xlink:href=\"https://cdi.example/B\" xlink:type=\"URL\"/>",
    };
    for (const char* l : lines) {
        // A new entry for each line, so that no attribute is carried over from the line before.
        RSdnReferenceEntry e;
        ASSERT_TRUE(e.extract(QString::fromLatin1(l))) << l;
        refs.append(e);
    }
    // Index 0 holds the entry of the opening line, so the references start at 1.
    EXPECT_EQ(refs[1].href, "https://cdi.example/A");
    EXPECT_EQ(refs[1].role, "isDescribedBy");
    EXPECT_EQ(refs[1].type, "URL");
    // The files write the scope in the SeaDataNet namespace.
    EXPECT_EQ(refs[1].scope, "x");
    RSdnReferenceEntry xlinkScope;
    // The scope is also accepted with the xlink prefix.
    EXPECT_TRUE(xlinkScope.extract("//<sdn_reference xlink:href=\"h\" xlink:scope=\"486:A\"/>"));
    EXPECT_EQ(xlinkScope.scope, "486:A");
    EXPECT_EQ(refs[2].role, QString());
    // The opening line was extracted without an href and adds no empty part to the joined text.
    EXPECT_EQ(RSdnReferenceEntry::concatenatedRefs(refs), "https://cdi.example/A | https://cdi.example/B");

    RSdnReferenceEntry head;
    // Text after the opening tag is taken as the href, trimmed and with runs of blanks reduced to
    // one.
    EXPECT_TRUE(head.extract("//<SDN_REFERENCES>  https://a.example   and   more "));
    EXPECT_EQ(head.href, "https://a.example and more");
    RSdnReferenceEntry other;
    // The tag is matched with its exact letters, so this mixture of capitals and small letters is
    // refused.
    EXPECT_FALSE(other.extract("//<SDN_reference xlink:href=\"x\"/>"));
    // Without the closing quote the end of the value is unknown, and nothing is returned.
    EXPECT_EQ(RSdnReferenceEntry::extractValue("href", "xlink:href=\"unclosed"), QString());
    EXPECT_EQ(RSdnReferenceEntry::extractValue("role", "xlink:href=\"x\""), QString());
}

TEST(SdnReferenceEntry, ScopeNamesTheStationByEdmoCodeAndLocalCdiId)
{
    const struct
    {
        // Read as an EDMO code and a local CDI ID parted at the first colon: "486:x:y" means 486
        // and "x:y". An ID may contain a colon itself, so "x:y" without a code matches too. An
        // empty scope matches the station here.
        const char* scope;
        // Anything from a slash on, such as "/v2", is ignored on either side. An empty ID is not
        // in scope if the entry has one.
        const char* localCdiId;
        // If the station has no code, the ID alone decides, as in the row with "486:A", "A" and
        // "".
        const char* edmoCode;
        bool inScope;
    } cases[] = {
        {"", "A", "486", true},
        {"486:A", "A", "486", true},
        {"486:A", "B", "486", false},
        {"1051:A", "A", "486", false},
        {"486:A", "A", "", true},
        {" 486 : A ", "A", "486", true},
        {"A", "A", "486", true},
        {"486:A/v3", "A", "486", true},
        {"486:A", "A/v2", "486", true},
        {"486:x:y", "x:y", "486", true},
        {"x:y", "x:y", "486", true},
        {"486:A", "", "486", false},
    };
    for (const auto& c : cases) {
        RSdnReferenceEntry e;
        e.scope = QString::fromLatin1(c.scope);
        EXPECT_EQ(e.isInScopeOf(QString::fromLatin1(c.localCdiId), QString::fromLatin1(c.edmoCode)), c.inScope)
            << c.scope << " / " << c.localCdiId << " / " << c.edmoCode;
    }
}

} // namespace

namespace {
TEST(SdnSemanticHeaderEntry, WithoutResourcesNoSubjectIsReserved)
{
    // This test does not use the fixture, so it removes the lists itself and does not depend on
    // which test ran before.
    RSdnResources::deleteSdnResources();
    RSdnSemanticHeaderEntry e;
    // "Longitude" is refused when the lists are loaded and accepted here. The message list may be
    // null, at least for a line without faults.
    EXPECT_TRUE(e.extract(line("SDN:LOCAL:Longitude", p01, p06), 1, nullptr));
    EXPECT_EQ(e.subject(), "Longitude");
}
} // namespace
