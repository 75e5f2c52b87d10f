/*
 * Tests the conversion of published code lists into the files the importers read, first on small
 * inline samples and then on the installed results. Table samples go through wodEntries and
 * keyTabNameText and are compared as text. The XML from whpSettings and sdnSettings is written to
 * a temporary file and loaded back through the import classes, so writer and reader are checked
 * against each other. The WHP tables are reached through static functions of RWhpFileReader, so a
 * test fills them with createWhpResources, queries them and then calls deleteWhpResources. The
 * later tests need the installed files under importDir(), and one also needs the raw lists under
 * sharedDataDir().
 */
#include "CodeListConversion.h"

#include "import/RImportVariable.h"
#include "import/readers/RSdnImportSettings.h"
#include "import/readers/RWhpBottleFileReader.h"
#include "import/readers/RWodResources.h"
#include "util/RMessageList.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestPaths.h"

using namespace CodeLists;

namespace {

// Paths are joined by plain concatenation, so installDir() has to end in a slash, and the slash at
// the end here lets callers append a bare file name.
QString importDir()
{
    return installDir() + "include/import/";
}

// The lines "key TAB name" of a file, by key.
QHash<QString, QString> keyTabNameLines(const QString& path)
{
    QHash<QString, QString> lines;
    for (const QByteArray& line : fileBytes(path).split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        // A line without exactly one tab is dropped, which also removes the empty piece after the
        // final newline. A repeated key overwrites the earlier one, so the size of the hash counts
        // distinct keys and not lines.
        if (parts.size() == 2)
            lines.insert(QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1]));
    }
    return lines;
}

// The rows are chosen for their edge cases: units that are NULL on either side, a doubled quote,
// markup characters in a unit, one name listed under two units, and a text value holding a newline
// and brackets. The ex_params rows are deliberately out of rank order, the rank being the value
// before the last: STNNBR has 3.0 and stands ahead of EXPOCODE with 1.0.
const QByteArray sqlDump = "CREATE TABLE whp_alias (\n\told_name VARCHAR NOT NULL, \n\told_unit VARCHAR);\n"
                           "INSERT INTO \"whp_alias\" VALUES('CTDPRS','DBARS','CTDPRS','DBAR');\n"
                           "INSERT INTO \"whp_alias\" VALUES('LATITUDE','DEG','LATITUDE',NULL);\n"
                           "INSERT INTO \"whp_alias\" VALUES('DEPTH',NULL,'DEPTH','METERS');\n"
                           "INSERT INTO \"whp_alias\" VALUES('O''X','U<M>','OXYGEN','UMOL/KG');\n"
                           "INSERT INTO \"whp_names\" VALUES('SILCAT','UMOL/KG',NULL,'silicate',0,NULL,'SILUNC',"
                           "NULL,NULL,9,2,NULL,NULL,NULL,NULL,NULL);\n"
                           "INSERT INTO \"whp_names\" VALUES('SILCAT','UMOL/L',NULL,'silicate',0,NULL,'SILUNC',"
                           "NULL,NULL,9,2,NULL,NULL,NULL,NULL,NULL);\n"
                           "INSERT INTO \"whp_names\" VALUES('CTDSAL','PSS-78',NULL,'s',0,NULL,NULL,NULL,NULL,9,4,"
                           "NULL,NULL,NULL,NULL,NULL);\n"
                           "INSERT INTO \"ex_params\" VALUES('STNNBR',NULL,'The originator''s station,\n"
                           "over two lines (and brackets)',NULL,NULL,'profile','string','no_flags',0,3.0,1);\n"
                           "INSERT INTO \"ex_params\" VALUES('EXPOCODE',NULL,'x',NULL,NULL,'profile','string',"
                           "'no_flags',0,1.0,1);\n"
                           "INSERT INTO \"ex_params\" VALUES('SAMPNO',NULL,'x',NULL,NULL,'sample','string',"
                           "'no_flags',0,20.0,1);\n"
                           "INSERT INTO \"ex_params\" VALUES('CTDPRS',NULL,'x',NULL,NULL,'sample','decimal',"
                           "'woce_ctd',0,30.0,1);\n";

} // namespace

TEST(CodeListConversion, WodTablesBecomeKeyTabNameLines)
{
    // Expected output keeps the input order. The second US line loses to the first, and blank
    // lines vanish. Only the first comma separates in the CodeName layout, so "2, fixed, by hand"
    // gives the name "fixed, by hand". A tab inside a name becomes a space because the tab is the
    // output separator, and key 8 is dropped for its empty name. CodeNodcName leaves out the
    // middle field, so 1427,31CE,CHELAN gives 1427 and CHELAN.
    const struct
    {
        const char* what;
        QByteArray raw;
        WodLayout layout;
        const char* expected;
    } cases[] = {
        {"countries", "US  UNITED STATES\r\nFR  FRANCE\r\nUS  AGAIN\r\n\r\n", WodLayout::TextKey,
         "US\tUNITED STATES\nFR\tFRANCE\n"},
        {"headers skipped, -1 kept", "code_name,Fix\r\nunits,code\r\n-1,unknown\r\n2, fixed, by hand\r\n",
         WodLayout::CodeName, "-1\tunknown\n2\tfixed, by hand\n"},
        {"tabs in names", "7,A\tB\n8,\n", WodLayout::CodeName, "7\tA B\n"},
        {"platforms", "code_name,Platform\r\nunits,OCL code\r\n1427,31CE,CHELAN\r\n185,06AB,ALSTER EXPRESS\r\n",
         WodLayout::CodeNodcName, "1427\tCHELAN\n185\tALSTER EXPRESS\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyTabNameText(wodEntries(c.raw, c.layout)), QByteArray(c.expected)) << c.what;

    // The first table wins a key both hold.
    const Entries united = unitedEntries(wodEntries("1,NEW\n3,THREE\n", WodLayout::CodeName),
                                         wodEntries("1,OLD\n2,TWO\n", WodLayout::CodeName));
    // Order matters too: the first table's entries come first, then those found only in the
    // second, so key 2 follows key 3.
    EXPECT_EQ(keyTabNameText(united), QByteArray("1\tNEW\n3\tTHREE\n2\tTWO\n"));
}

TEST(CodeListConversion, WhpSettingsFromTheParameterDatabase)
{
    const QList<QStringList> rows = sqlRows(sqlDump, QStringLiteral("ex_params"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0][2], "The originator's station,\nover two lines (and brackets)");
    // SQL NULL must arrive as a null QString, which isNull() tells apart from an empty one.
    EXPECT_TRUE(rows[0][1].isNull());

    QTemporaryDir dir;
    const QString path = dir.filePath("whp_import_settings.xml");
    ASSERT_TRUE(writeFileAtomically(path, whpSettings(sqlDump)));
    // Only EXPECT checks follow until deleteWhpResources, so the static tables are released even
    // when a comparison fails.
    RWhpFileReader::createWhpResources(path);
    const QHash<QString, QString> aliases = RWhpFileReader::varLabelSubstitutions();
    EXPECT_EQ(aliases.value("CTDPRS [DBARS]"), "CTDPRS [DBAR]");
    // A NULL unit leaves out the bracketed part altogether, on the new name here and on the old
    // name for DEPTH below.
    EXPECT_EQ(aliases.value("LATITUDE [DEG]"), "LATITUDE");
    EXPECT_EQ(aliases.value("DEPTH"), "DEPTH [METERS]");
    // Covers two escapings at once: the doubled SQL quote becomes a single one, and the angle
    // brackets survive the trip through XML.
    EXPECT_EQ(aliases.value("O'X [U<M>]"), "OXYGEN [UMOL/KG]");
    EXPECT_EQ(aliases.size(), 4);
    // The two SILCAT rows, one per unit, collapse into one entry, and CTDSAL yields none because
    // its seventh value is NULL.
    EXPECT_EQ(RWhpFileReader::errorVarLabels(), (QHash<QString, QString> {{"SILCAT", "SILUNC"}}));
    // Cruise and profile parameters by their rank.
    EXPECT_EQ(RWhpFileReader::metaVarLabels(), (QStringList {"EXPOCODE", "STNNBR"}));
    // CTDPRS is a sample parameter as well, but a decimal one with woce_ctd flags, and it must
    // stay out of this list.
    EXPECT_EQ(RWhpFileReader::descriptorVarLabels(), QStringList {"SAMPNO"});
    RWhpFileReader::deleteWhpResources();
}

TEST(CodeListConversion, SdnSettingsFromTheVocabularies)
{
    // ULAA has no shortLabel, so its label has to serve instead. TISO is there to be overridden.
    const QByteArray p06 = "<vocabulary list=\"SDN:P06:146:\">\n"
                           "  <element key=\"SDN:P06::UPAA\" label=\"Degrees Celsius\" shortLabel=\"degC\"/>\n"
                           "  <element key=\"SDN:P06::ULAA\" label=\"Metres\"/>\n"
                           "  <element key=\"SDN:P06::TISO\" label=\"ISO8601\" shortLabel=\"iso\"/>\n"
                           "</vocabulary>\n";
    // These keys carry a list version, as in SDN:P01:77:TEMPPR01, while the lookups below use the
    // form without it, SDN:P01::TEMPPR01. The P09 elements must not become labels themselves,
    // which the count of seven confirms.
    const QByteArray mapping = "<mapping><match>\n"
                               "  <element key=\"SDN:P09:77:TEMP\" label=\"SEA TEMPERATURE\"/>\n"
                               "  <exact><element key=\"SDN:P01:77:TEMPPR01\" label=\"Temperature of the water "
                               "body\"/></exact>\n</match><match>\n"
                               "  <element key=\"SDN:P09:77:SLCA\" label=\"SILICATE\"/>\n"
                               "  <broad><element key=\"SDN:P01:77:SLCAAAZX\" label=\"Concentration of silicate "
                               "{SiO4} per unit volume of the water body [dissolved plus reactive particulate "
                               "{&gt;unknown} phase]\"/></broad>\n</match><match>\n"
                               "  <element key=\"SDN:P09:77:CJDY\" label=\"JULIAN DAY\"/>\n"
                               "  <exact><element key=\"SDN:P01:77:CJDY1101\" label=\"Julian Date "
                               "(chronological)\"/></exact>\n</match></mapping>\n";
    const QByteArray full = "<vocabulary><element key=\"SDN:P01::TEMPPR01\" label=\"Temperature &amp; more\"/>"
                            "</vocabulary>";
    QTemporaryDir dir;
    const QString path = dir.filePath("sdn_import_settings.xml");
    ASSERT_TRUE(writeFileAtomically(path, sdnSettings(p06, {full}, mapping)));
    RSdnImportSettings settings;
    ASSERT_TRUE(settings.load(path));
    EXPECT_EQ(settings.label("SDN:P06::UPAA", "?"), "degC");
    EXPECT_EQ(settings.label("SDN:P06::ULAA", "?"), "Metres");
    // A full P01 wins over the subset; remarks leave the names; the readers' own labels win.
    EXPECT_EQ(settings.label("SDN:P01::TEMPPR01", "?"), "Temperature & more");
    // Both the braces and the square brackets go, including the braces nested inside the brackets,
    // and no stray spaces remain.
    EXPECT_EQ(settings.label("SDN:P01::SLCAAAZX", "?"), "Concentration of silicate per unit volume of the water body");
    EXPECT_EQ(settings.label("SDN:P01::CJDY1101", "?"), "Chronological Julian Date");
    EXPECT_EQ(settings.label("SDN:P06::TISO", "?"), "years since 0000-01-01");
    // Two units, two parameters and the three labels of the readers.
    EXPECT_EQ(settings.labels().size(), 7);
    // The key is the label checked above plus a unit in brackets. None of the sample inputs
    // contains it, so it comes from the conversion or the reader.
    EXPECT_EQ(settings.autoQualifiers().value("Chronological Julian Date [days]"), "DOUBLE");
}

TEST(CodeListConversion, InstalledFilesHoldThePublishedTables)
{
    const QString wod = sharedDataDir() + "wod/";
    ASSERT_TRUE(QFileInfo::exists(wod + "country_list.txt"));
    // Counted apart from the conversion: data lines of the raw lists, headers and blank lines aside.
    const auto codeLines = [](const QString& path, int headers) {
        int n = 0;
        const QList<QByteArray> lines = fileBytes(path).split('\n');
        // Trimming makes a line that holds just a carriage return count as blank.
        for (const QByteArray& line : lines.mid(headers))
            n += line.trimmed().isEmpty() ? 0 : 1;
        return n;
    };
    const QHash<QString, QString> countries = keyTabNameLines(importDir() + "WOD_country_list.txt");
    // Equality holds only if each raw data line has its own key and yields a name, since the hash
    // would merge duplicates.
    EXPECT_EQ(countries.size(), codeLines(wod + "country_list.txt", 0));
    EXPECT_EQ(countries.value("US"), "UNITED STATES");
    const QHash<QString, QString> platforms = keyTabNameLines(importDir() + "WOD_platform_list.txt");
    EXPECT_EQ(platforms.size(), codeLines(wod + "s_3_platform.txt", 2));
    EXPECT_EQ(platforms.value("1427"), "CHELAN");
    EXPECT_EQ(keyTabNameLines(importDir() + "WOD_depth_fix_list.txt").size(),
              codeLines(wod + "s_54_needs_depth_fix.txt", 2));
    EXPECT_EQ(keyTabNameLines(importDir() + "WOD_primary_investigator_list.txt").value("215"), "THOMPSON; T.G.");
    // Walks the conversion's own list table, so an output added there is checked here without a
    // change to the test.
    for (const WodList& list : wodLists())
        EXPECT_GT(keyTabNameLines(importDir() + list.output).size(), 0) << list.output;

    RWhpFileReader::createWhpResources(importDir() + "whp_import_settings.xml");
    EXPECT_EQ(RWhpFileReader::varLabelSubstitutions().value("CTDPRS [DBARS]"), "CTDPRS [DBAR]");
    EXPECT_EQ(RWhpFileReader::errorVarLabels().value("SILCAT"), "SILUNC");
    EXPECT_TRUE(RWhpFileReader::isMetaVarLabel("EXPOCODE"));
    RWhpFileReader::deleteWhpResources();

    RSdnImportSettings sdn;
    ASSERT_TRUE(sdn.load(importDir() + "sdn_import_settings.xml"));
    EXPECT_EQ(sdn.label("SDN:P06::UPAA", "?"), "degC");
    EXPECT_EQ(sdn.label("SDN:P01::TEMPPR01", "?"), "Temperature of the water body");
    EXPECT_EQ(sdn.label("SDN:P01::CJDY1101", "?"), "Chronological Julian Date");
}

TEST(CodeListConversion, BottleColumnsUnderAnOldAliasImportUnderTheCurrentName)
{
    RWhpFileReader::createWhpResources(importDir() + "whp_import_settings.xml");
    QTemporaryDir dir;
    const QString path = dir.filePath("a_hy1.csv");
    // The second header row holds the units by position: four commas put DBARS in the fifth
    // column, under CTDPRS. The alias table maps that pair to CTDPRS [DBAR], so only the unit
    // changes.
    ASSERT_TRUE(writeFile(path,
                          "BOTTLE,20120101WHOI\n# comment\nEXPOCODE,STNNBR,LATITUDE,LONGITUDE,CTDPRS,\n"
                          ",,,,DBARS\nX,1,10,20,5.5\nEND_DATA\n"));
    RWhpBottleFileReader reader(nullptr, path, QString());
    RMessageList messages;
    bool confirmed = false;
    ASSERT_TRUE(reader.analyzeImportFile(&messages, true, true, true, confirmed));
    // Without this flag the test would pass when no CTDPRS column was imported, as the loop would
    // then compare nothing.
    bool found = false;
    for (const RImportVariable* v : reader.importVariables())
        if (!v->isMetaVar() && v->nameLabel() == QLatin1String("CTDPRS")) {
            found = true;
            EXPECT_EQ(v->unitLabel(), "DBAR");
        }
    EXPECT_TRUE(found);
    RWhpFileReader::deleteWhpResources();
}
