/*
 * Checks the data behind the SeaDataNet readers in three layers: the code tables of
 * RSdnImportSettings, the shared state that RSdnResources builds from them, and the CDI rows of
 * RSdnCsvContent. Tests of the first and last layer use objects of their own, with files in a
 * temporary folder where needed. Tests of the middle layer go through SdnRun, which writes the
 * settings files, creates the static resources and deletes them at the end. Since that state is
 * static, creating it again changes what the whole process sees.
 */
#include "import/readers/RSdnResources.h"

#include "TestFiles.h"
#include "TestPaths.h"
#include "collection/QELCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "import/RImportVariable.h"
#include "import/readers/RSdnCsvContent.h"
#include "import/readers/RSdnImportSettings.h"
#include "util/RMessageList.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// All three sections are always written, empty where no entries are given. The order of the
// parameters is not that of the document, where the qualifiers come first.
QByteArray settingsXml(const QByteArray& labels, const QByteArray& primaries = QByteArray(),
                       const QByteArray& qualifiers = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n<AutoQualifiers>" + qualifiers
        + "</AutoQualifiers>\n<Labels>" + labels + "</Labels>\n<PrimaryVarAttributes>" + primaries
        + "</PrimaryVarAttributes>\n</Settings>\n";
}

// The texts go in unescaped, so callers must pass code and value without quotes, ampersands or
// angle brackets.
QByteArray entry(const QByteArray& code, const QByteArray& value)
{
    return "<Entry code=\"" + code + "\" value=\"" + value + "\"/>";
}

// The codes travel in the comment label, from which RSdnResources extracts them again. Empty codes
// leave the variable without any, which is the case of a variable that lacks a parameter code.
std::unique_ptr<QELVariable> codedVar(const QString& name, const QString& units, const QString& codes)
{
    auto v = std::make_unique<QELVariable>(name, units);
    if (!codes.isEmpty())
        v->setCodesInCommentLabel(codes);
    return v;
}

// Installation and user folders with their settings files; the resources live as long as it does.
struct SdnRun
{
    // An empty argument means that the file does not exist, not that it is empty. The files are
    // written first because createSdnResources reads them.
    explicit SdnRun(const QByteArray& installSettings = QByteArray(), const QByteArray& userSettings = QByteArray(),
                    const QByteArray& csvColumns = QByteArray())
    {
        if (!installSettings.isEmpty())
            writeFile(include() + "import/sdn_import_settings.xml", installSettings);
        if (!userSettings.isEmpty())
            writeFile(user() + "import/sdn_import_settings.xml", userSettings);
        if (!csvColumns.isEmpty())
            writeFile(include() + "import/sdn_csv_settings.txt", csvColumns);
        RSdnResources::createSdnResources(include(), user());
    }
    // Runs before the folder is removed, as members are destroyed after the body of the
    // destructor.
    ~SdnRun() { RSdnResources::deleteSdnResources(); }
    // The slash at the end is needed, because file names are appended to the folder directly.
    QString include() const { return dir.filePath("include") + "/"; }
    QString user() const { return dir.filePath("user") + "/"; }
    QTemporaryDir dir;
};

} // namespace

// Loads several files into one object, so each step also shows what a later load does to the
// tables already there.
TEST(RSdnImportSettings, LoadsSectionsRewritesOldCodesAndKeepsTablesOnFailure)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.xml");
    ASSERT_TRUE(
        writeFile(first,
                  settingsXml(entry("SDN:P011::TEMPPR01", "Temperature") + entry("SDN:P06::UPAA", "degC") + "<Group>"
                                  + entry("SDN:P01::PSALPR01", "Salinity") + "</Group>",
                              entry("SDN:P011::ADEPZZ01", "CTD,Ocean,Profiles"), entry("SDN:P011 [x]", ":FLOAT"))));
    RSdnImportSettings settings;
    ASSERT_TRUE(settings.load(first));
    // The file has the old form P011; the entry is found under P01, and under the old form the
    // fallback is returned.
    EXPECT_EQ(settings.label("SDN:P01::TEMPPR01", "?"), "Temperature");
    EXPECT_EQ(settings.label("SDN:P011::TEMPPR01", "?"), "?");
    // This entry sits inside a Group element, so entries are found below the direct children of a
    // section too.
    EXPECT_EQ(settings.label("SDN:P01::PSALPR01", "?"), "Salinity");
    EXPECT_EQ(settings.primaryVarAttributes().value("SDN:P01::ADEPZZ01"), "CTD,Ocean,Profiles");
    // Keys of this section are not rewritten: the P011 of the file is still there.
    EXPECT_EQ(settings.autoQualifiers().value("SDN:P011 [x]"), ":FLOAT");

    // A second load adds to the first. P061 becomes P06 and replaces degC, an empty value does not
    // wipe the label Temperature, and an entry without a value attribute adds nothing.
    const QString second = dir.filePath("second.xml");
    ASSERT_TRUE(writeFile(second,
                          settingsXml(entry("SDN:P061::UPAA", "deg C") + entry("SDN:P01::TEMPPR01", "")
                                      + "<Entry code=\"SDN:P01::X\"/>")));
    ASSERT_TRUE(settings.load(second));
    EXPECT_EQ(settings.label("SDN:P06::UPAA", "?"), "deg C");
    EXPECT_EQ(settings.label("SDN:P01::TEMPPR01", "?"), "Temperature");
    EXPECT_FALSE(settings.labels().contains("SDN:P01::X"));

    // One file does not exist; the other leaves Labels unclosed and is thus not well-formed XML.
    // Its entry comes before the error, so a loader that filled the tables while reading would
    // leave it behind.
    const struct
    {
        const char* name;
        QByteArray bytes; // empty: no file
    } broken[] = {{"missing.xml", ""}, {"bad.xml", "<Settings><Labels>" + entry("SDN:P01::Y", "y") + "</Settings>"}};
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        const QString path = dir.filePath(b.name);
        if (!b.bytes.isEmpty())
            ASSERT_TRUE(writeFile(path, b.bytes));
        // A copy, since auto drops a reference; otherwise the comparison below would set the table
        // against itself.
        const auto before = settings.labels();
        EXPECT_FALSE(settings.load(path));
        EXPECT_EQ(settings.labels(), before);
    }
    // A document without the sections is still a settings file.
    ASSERT_TRUE(writeFile(dir.filePath("empty.xml"), "<Other/>"));
    EXPECT_TRUE(settings.load(dir.filePath("empty.xml")));
}

// The last argument allows replacing: with false the first label stays, with true the new one
// wins. An empty code or an empty label is ignored even then, which leaves one entry after all
// these calls.
TEST(RSdnImportSettings, MappingsAndCollectionProperties)
{
    RSdnImportSettings settings;
    settings.insertCodeMapping("SDN:P01::A", "a", false);
    settings.insertCodeMapping("SDN:P01::A", "b", false);
    settings.insertCodeMapping("", "c", true);
    settings.insertCodeMapping("SDN:P01::B", "", true);
    EXPECT_EQ(settings.label("SDN:P01::A", "?"), "a");
    settings.insertCodeMapping("SDN:P01::A", "b", true);
    EXPECT_EQ(settings.label("SDN:P01::A", "?"), "b");
    EXPECT_EQ(settings.labels().size(), 1);

    settings.insertCollPropsMapping("SDN:P01::ADEPZZ01", "Depth profiles,Ocean,Profiles");
    EXPECT_EQ(settings.collProps("SDN:P01::ADEPZZ01", "x"), "Depth profiles,Ocean,Profiles");
    // For a code without an entry the properties are built from the label: the unit and the
    // qualifier are cut off, and Pressure becomes part of the collection name.
    EXPECT_EQ(settings.collProps("SDN:P01::PRESPR01", "Pressure [dbar]:PRIMARYVAR"),
              "collection_Pressure,GeneralField,GeneralType");
}

// Three levels meet here: user entries replace installed ones, except where the user value is
// empty, and the forced labels replace both. Time and years from the two files therefore both give
// way.
TEST(RSdnResources, UserSettingsWinAndForcedLabelsStay)
{
    const QByteArray install = settingsXml(entry("SDN:P01::TEMPPR01", "Temperature") + entry("SDN:P06::UPAA", "degC")
                                           + entry("SDN:P01::DTUT8601", "Time"));
    const QByteArray user = settingsXml(entry("SDN:P011::TEMPPR01", "Water temperature") + entry("SDN:P06::UPAA", "")
                                        + entry("SDN:P06::TISO", "years"));
    SdnRun run(install, user);
    // Refers to the settings of this run and is not used after the second SdnRun below has created
    // the resources anew.
    const RSdnImportSettings& s = *RSdnResources::impSettings;
    EXPECT_EQ(s.label("SDN:P01::TEMPPR01", "?"), "Water temperature");
    EXPECT_EQ(s.label("SDN:P06::UPAA", "?"), "degC");
    EXPECT_EQ(s.label("SDN:P01::DTUT8601", "?"), "time_ISO8601");
    EXPECT_EQ(s.label("SDN:P01::CJDY1101", "?"), "Chronological Julian Date");
    EXPECT_EQ(s.label("SDN:P06::TISO", "?"), "years since 0000-01-01");

    // Neither file: only the forced labels.
    SdnRun bare;
    // The labels for DTUT8601, CJDY1101 and TISO. That none of the earlier ones remains shows that
    // creating the resources starts from empty tables.
    EXPECT_EQ(RSdnResources::impSettings->labels().size(), 3);
    // The code list and the flag set do not depend on the settings files, as this run has none.
    EXPECT_EQ(RSdnResources::verticalProfileCodes.size(), 33);
    EXPECT_EQ(RSdnResources::stdMetaVarLabels.value(4), "Longitude [degrees_east]");
    // Ends the test on a null pointer, because the next line dereferences it.
    ASSERT_NE(RSdnResources::sdnQfSet, nullptr);
    EXPECT_EQ(RSdnResources::sdnQfSet->setID(), QELQualityFlagSet::SEADATANET);
}

// Three built-in variables come first and one for each column line follows, so two columns make
// five. The blank line between the columns is skipped and takes no index.
TEST(RSdnResources, ExtendedMetaVariablesFromCatalogueAndCdiColumns)
{
    SdnRun run(QByteArray(), QByteArray(), "Data set name:METAVAR:INDEXED_TEXT\n\nDepth of sea [m]:INTEGER\n");
    const auto& vars = RSdnResources::extMetaVars;
    ASSERT_EQ(vars.size(), 5);
    EXPECT_EQ(vars.at(0)->type(), QELVariable::METASDNINSTRUMENTINFO);
    EXPECT_EQ(vars.at(1)->type(), QELVariable::METASDNP01CODES);
    EXPECT_EQ(vars.at(2)->type(), QELVariable::METAREFERENCE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vars.at(i)->qfSet().setID(), QELQualityFlagSet::SEADATANET);
        // These three have no column in the CDI table, which -1 marks; for the others origin3 is
        // the index into csvMetaVarLabels.
        EXPECT_EQ(vars.at(i)->origin3(), -1);
    }
    // The labels keep their unit but lose the qualifiers after the colon. They are the names
    // looked up in the header of a CDI table.
    EXPECT_EQ(RSdnResources::csvMetaVarLabels, QStringList({"Data set name", "Depth of sea [m]"}));
    EXPECT_EQ(vars.at(3)->fullLabel(), "Data set name");
    EXPECT_EQ(vars.at(3)->valueType(), QELVariable::INDEXED_TEXT);
    EXPECT_EQ(vars.at(3)->origin3(), 0);
    EXPECT_EQ(vars.at(4)->fullLabel(), "Depth of sea [m]");
    EXPECT_EQ(vars.at(4)->valueType(), QELVariable::INTEGER);
    EXPECT_EQ(vars.at(4)->type(), QELVariable::METABASIC);
    EXPECT_EQ(vars.at(4)->qfSet().setID(), QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(vars.at(4)->origin3(), 1);

    // Receives new objects that belong to the caller, while extMetaVars keeps its own.
    QList<RImportVariable*> list;
    EXPECT_EQ(RSdnResources::createExtendedImportMetaVariables(list), 5);
    EXPECT_EQ(list.at(4)->origin3(), 1);
    // Were the pointer the same, qDeleteAll below would destroy a variable that the resources
    // still hold.
    EXPECT_NE(list.at(4), vars.at(4));
    qDeleteAll(list);
}

// Only the parameter code decides about validity. A label that differs from the expected one
// brings a warning and the variable is still accepted, as for the unit d instead of days.
TEST(RSdnResources, ValidatePrimaryVariable)
{
    SdnRun run;
    const struct
    {
        QString name, units, codes;
        bool valid;
        QString message; // empty: none
    } cases[] = {
        {"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA", true, ""},
        {"Pressure", "dbar", "SDN:P01::PRESPR01", true, ""},
        {"Time", "days", "SDN:P01::DTUT8601 SDN:P06::TISO", true,
         "WARNING:\tUnexpected primary variable label: expected 'time_ISO8601' but found 'Time [days]'."},
        {"time_ISO8601", "", "SDN:P01::DTUT8601", true, ""},
        {"Chronological Julian Date", "days", "SDN:P01::CJDY1101", true, ""},
        {"Chronological Julian Date", "d", "SDN:P01::CJDY1101", true,
         "WARNING:\tUnexpected primary variable label: expected 'Chronological Julian Date [days]' but found "
         "'Chronological Julian Date [d]'."},
        {"Sample", "", "SDN:P01::SAMPID01", true, ""},
        {"Temperature", "degC", "SDN:P01::TEMPPR01", false,
         "ERROR:\tInvalid parameter code 'SDN:P01::TEMPPR01' for primary variable 'Temperature [degC]'. File "
         "discarded."},
        {"Depth", "m", "", false,
         "ERROR:\tInvalid parameter code '' for primary variable 'Depth [m]'. File discarded."},
        // Membership is exact.
        {"Depth", "m", "SDN:P01::adepzz01", false,
         "ERROR:\tInvalid parameter code 'SDN:P01::adepzz01' for primary variable 'Depth [m]'. File discarded."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codes.toStdString() + " " + c.name.toStdString());
        RMessageList messages;
        const auto v = codedVar(c.name, c.units, c.codes);
        EXPECT_EQ(RSdnResources::validatePrimaryVariable(v.get(), &messages), c.valid);
        // The whole list is compared, so a case without a message also proves that nothing was
        // reported.
        EXPECT_EQ(messages.lines, c.message.isEmpty() ? QStringList() : QStringList(c.message));
    }
}

// An entry holds collection name, field and type, separated by commas. Where the code has no
// entry, the name is built from the variable name, and missing parts lead to the general field and
// type.
TEST(RSdnResources, CollectionPropertiesAndSafeTargetNames)
{
    SdnRun run(settingsXml(QByteArray(),
                           entry("SDN:P01::ADEPZZ01", "CTD profiles,Ocean,Profiles")
                               + entry("SDN:P01::PRESPR01", "Pressure series")
                               + entry("SDN:P01::HBINAA01", ".hidden,Ocean,Profiles")));
    const struct
    {
        // The codes may stand in any order: the first case has the unit code in front, and its
        // parameter code is still found.
        QString name, codes;
        // Slashes and backslashes become underscores, and so does a leading dot. In the case of
        // ../x the dots remain, since after the prefix they no longer lead the name.
        QString target;
        QELCollection::DataField field;
        QELCollection::DataType type;
    } cases[] = {
        {"Depth", "SDN:P06::ULAA SDN:P01::ADEPZZ01", "CTD profiles", QELCollection::Ocean, QELCollection::Profiles},
        {"Depth", "SDN:P01::DEPHPR01", "collection_Depth", QELCollection::GeneralField, QELCollection::GeneralType},
        // Fewer than three parts.
        {"Pressure", "SDN:P01::PRESPR01", "Pressure series", QELCollection::GeneralField, QELCollection::GeneralType},
        // Names from a file stay one name inside the output folder.
        {"../x", "", "collection_.._x", QELCollection::GeneralField, QELCollection::GeneralType},
        {"a/b\\c", "", "collection_a_b_c", QELCollection::GeneralField, QELCollection::GeneralType},
        {"Bin", "SDN:P01::HBINAA01", "_hidden", QELCollection::Ocean, QELCollection::Profiles},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto v = codedVar(c.name, "m", c.codes);
        // The parts are read with value(), which gives an empty text past the end of a short list
        // instead of failing.
        const QStringList props = RSdnResources::collectionProperties(v.get());
        EXPECT_EQ(QELCollection::dataFieldID(props.value(1)), c.field);
        EXPECT_EQ(QELCollection::dataTypeID(props.value(2)), c.type);
        EXPECT_EQ(RSdnResources::targetCollectionName(v.get(), "dflt"), c.target);
    }
    // Without a variable the given default is the name.
    EXPECT_EQ(RSdnResources::targetCollectionName(nullptr, "dflt"), "dflt");
    const auto v = codedVar("T", "", "SDN:P06::UPAA SDN:P01::TEMPPR01 SDN:P01::X");
    // Two codes of this vocabulary are present; the first one counts. The next line shows that a
    // vocabulary without a code gives an empty text.
    EXPECT_EQ(RSdnResources::extractedCodeFor(v.get(), "P01"), "SDN:P01::TEMPPR01");
    EXPECT_EQ(RSdnResources::extractedCodeFor(v.get(), "P02"), "");
    EXPECT_EQ(RSdnResources::extractedCodes(v.get()).size(), 3);
}

// Merges a source collection into a target where labels and codes may disagree. With an equal
// label the codes decide: the same codes join, those of another target variable move the source to
// that label, and unknown ones get a numbered name. With a label new to the target the variable is
// appended, even if its codes are those of Temperature.
TEST(RSdnResources, MergingKeepsForeignCodesApartAndJoinsEqualCodes)
{
    const QString depthCodes = "SDN:P01::ADEPZZ01 SDN:P06::ULAA";
    const QString tempCodes = "SDN:P01::TEMPPR01 SDN:P06::UPAA";
    const QString seaCodes = "SDN:P01::TEMPST01 SDN:P06::UPAA";
    const QStringList targetLabels {"Depth [m]", "Temperature [degC]", "Sea temperature [degC]"};
    const struct
    {
        const char* what;
        QString name, units, codes;
        // Expected behind the three existing labels, whose order must not change.
        QStringList added; // target data labels appended
        // The source variable takes the label under which the target holds it, so that the two can
        // be matched by label afterwards.
        QString renamedSource; // full label of the source variable afterwards
    } cases[] = {
        {"foreign code",
         "Temperature",
         "degC",
         "SDN:P01::TEMPXX01 SDN:P06::UPAA",
         {"Temperature_(1) [degC]"},
         "Temperature_(1) [degC]"},
        {"same codes", "Temperature", "degC", tempCodes, {}, "Temperature [degC]"},
        {"codes of another target variable", "Temperature", "degC", seaCodes, {}, "Sea temperature [degC]"},
        {"other name", "Water temperature", "Cel", tempCodes, {"Water temperature [Cel]"}, "Water temperature [Cel]"},
        {"new variable", "Salinity", "", "SDN:P01::PSALPR01", {"Salinity"}, "Salinity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the call changes variables of both collections.
        QELVarPtrList targetData(QList<QELVariable*> {new QELVariable("Depth", "m"),
                                                      new QELVariable("Temperature", "degC"),
                                                      new QELVariable("Sea temperature", "degC")});
        targetData.at(0)->setCodesInCommentLabel(depthCodes);
        targetData.at(1)->setCodesInCommentLabel(tempCodes);
        targetData.at(2)->setCodesInCommentLabel(seaCodes);
        QELCollectionInfo target(QELVarPtrList(), targetData, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                 QELQualityFlagSet::SEADATANET, QELQualityFlagSet::SEADATANET);
        QELVarPtrList sourceData(QList<QELVariable*> {new QELVariable("Depth", "m"), new QELVariable(c.name, c.units)});
        // Same parameter as in the target but another unit code, so the two code texts differ.
        sourceData.at(0)->setCodesInCommentLabel("SDN:P01::ADEPZZ01 SDN:P06::ULCM");
        sourceData.at(1)->setCodesInCommentLabel(c.codes);
        // The const does not protect the variables: they are reached through pointers, and the
        // call renames one of them.
        const QELCollectionInfo source(QELVarPtrList(), sourceData, 0, {}, QELCollection::Ocean,
                                       QELCollection::Profiles, QELQualityFlagSet::SEADATANET,
                                       QELQualityFlagSet::SEADATANET);
        RSdnResources::updateSdnCollectionInfo(&target, &source, nullptr);
        EXPECT_EQ(target.dataVars().fullLabels(), targetLabels + c.added);
        EXPECT_EQ(source.dataVar(1)->fullLabel(), c.renamedSource);
        // The codes of the two existing variables stay as they were, so foreign codes were not
        // mixed into them.
        EXPECT_EQ(target.dataVar(1)->codesFromCommentLabel(), tempCodes);
        EXPECT_EQ(target.dataVar(2)->codesFromCommentLabel(), seaCodes);
        // The primary variable always merges, taking the file's codes too.
        EXPECT_EQ(target.dataVar(0)->codesFromCommentLabel(), depthCodes + " | SDN:P01::ADEPZZ01 SDN:P06::ULCM");
    }
}

TEST(RSdnCsvContent, SplitAndEdmoCodes)
{
    // The comma inside the quotes does not split, and an empty field keeps its place.
    EXPECT_EQ(RSdnCsvContent::split("\"a\",\"b,c\",\"\",\"d\""), QStringList({"a", "b,c", "", "d"}));
    EXPECT_EQ(RSdnCsvContent::split("\"\""), QStringList({""}));
    const struct
    {
        // Either the whole value is a number or the number stands in brackets. Of several brackets
        // the last counts, so (12) of (34) gives 34, and a number outside brackets after other
        // text gives no code.
        QString value, code;
    } cases[] = {
        {"486", "486"},
        {"Royal Netherlands Institute for Sea Research (NIOZ) (1526)", "1526"},
        {"Institute (12) of (34)", "34"},
        {"Institute (ab)", ""},
        {"Institute 486", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RSdnCsvContent::edmoCodeFromValue(c.value), c.code) << c.value.toStdString();
}

// Follows rows from the file to both ways of finding them, by LOCAL_CDI_ID with EDMO code and by
// record id.
TEST(RSdnCsvContent, TablesByKeyAndRecordId)
{
    QTemporaryDir dir;
    // Sets the order of the values returned, whatever the order in the file. Header names match
    // without regard to case, and a column the file lacks gives an empty value.
    const QStringList columns {"Data set name", "Originator", "Absent column"};
    const QString table = dir.filePath("cdi.csv");
    ASSERT_TRUE(writeFile(table,
                          "\"CDI-record id\",\"LOCAL_CDI_ID\",\"cdi-partner\",\"DATA SET NAME\",\"Originator\"\n"
                          "\"11\",\"ID1/v2\",\"486\",\"first\",\"A\"\n"
                          "\"12\",\"ID2/V10\",\"Institute (1526)\",\"holds .|. inside\",\"B\"\n"
                          "\"13\",\"ID3\",\"no code\",\"dropped\",\"C\"\n"
                          "\"14\",\"\",\"486\",\"dropped too\",\"D\"\n"
                          "\"15\",\"ID4\",\"486\"\n"
                          "\"x\",\"ID5\",\"486\",\"no record id\",\"E\"\n"));
    RSdnCsvContent content;
    content.append(table, columns);
    // Of six rows three remain. Record 13 has no EDMO code, 14 has no id and 15 has too few
    // fields, while the row with x as record id is kept.
    EXPECT_EQ(content.rowCount(), 3);
    // The version after the slash is cut off when the row is stored, with a small or a capital v.
    EXPECT_EQ(content.metadataFor("ID1", "486"), QStringList({"first", "A", ""}));
    EXPECT_EQ(content.metadataFor("ID2", "1526"), QStringList({"holds .|. inside", "B", ""}));
    EXPECT_TRUE(content.contains("ID5", "486"));
    EXPECT_FALSE(content.contains("ID3", "486"));
    // The lookup itself does not cut the version, so a caller has to pass the id without it.
    EXPECT_FALSE(content.contains("ID1/v2", "486"));
    // The key has the EDMO code first, although the arguments of the other functions take the id
    // first.
    EXPECT_EQ(content.keyFor(12), "1526:ID2");
    EXPECT_EQ(content.metadataFor(11), QStringList({"first", "A", ""}));
    // A record id that is not a number counts as 0.
    EXPECT_EQ(content.keyFor(0), "486:ID5");
    EXPECT_TRUE(content.metadataFor(99).isEmpty());
    EXPECT_EQ(RSdnCsvContent::keyFor("ID", "486"), "486:ID");

    // A second table adds; a repeated key replaces; without record ids the last row has id 0.
    const QString more = dir.filePath("more.csv");
    // This table has no Originator column. The repeated row is replaced as a whole, so the earlier
    // value A is gone and not carried over.
    ASSERT_TRUE(writeFile(more,
                          "\"LOCAL_CDI_ID\",\"CDI-partner\",\"Data set name\"\n"
                          "\"ID1\",\"486\",\"replaced\"\n"
                          "\"ID6\",\"486\",\"last\"\n"));
    content.append(more, columns);
    EXPECT_EQ(content.metadataFor("ID1", "486"), QStringList({"replaced", "", ""}));
    // Both new rows have record id 0, and so had ID5 before them; the one stored last is found.
    EXPECT_EQ(content.keyFor(0), "486:ID6");
    // Three rows before, one of them replaced and ID6 added.
    EXPECT_EQ(content.rowCount(), 4);
    // A table that cannot be read leaves the rows as they are.
    content.append(dir.filePath("missing.csv"), columns);
    EXPECT_EQ(content.rowCount(), 4);

    // One column whose value is empty makes no row text: no metadata.
    RSdnCsvContent single;
    single.insert(1, "ID", "486", QStringList({""}));
    EXPECT_TRUE(single.contains("ID", "486"));
    EXPECT_TRUE(single.metadataFor("ID", "486").isEmpty());
}

// Loads the installed settings directly at first, without RSdnResources, so the labels below come
// from the file and not from the forced ones.
TEST(RSdnImportSettings, InstalledFilesHoldTheForcedLabelsAndTheCdiColumns)
{
    RSdnImportSettings installed;
    ASSERT_TRUE(installed.load(installDir() + "include/import/sdn_import_settings.xml"));
    EXPECT_EQ(installed.label("SDN:P01::DTUT8601", "?"), "time_ISO8601");
    EXPECT_EQ(installed.label("SDN:P01::CJDY1101", "?"), "Chronological Julian Date");
    EXPECT_EQ(installed.label("SDN:P06::TISO", "?"), "years since 0000-01-01");
    SdnRun run;
    // The resources are built again from the installed folder. The run still supplies a user
    // folder without files, and its destructor deletes the new resources.
    RSdnResources::deleteSdnResources();
    RSdnResources::createSdnResources(installDir() + "include/", run.user());
    EXPECT_FALSE(RSdnResources::csvMetaVarLabels.isEmpty());
    // Each column line of the installed file must have given a variable behind the three built-in
    // ones.
    EXPECT_EQ(RSdnResources::extMetaVars.size(), 3 + RSdnResources::csvMetaVarLabels.size());
}
