/*
 * Exercises the GOSUD reader on small netCDF files that are generated from CDL text in a temporary
 * folder, which disappears with its test. A GosudRun carries the state of one import: the reader,
 * the collection info, the station being filled and the messages. The order is analyze(), then
 * prepare(), then readStation() until the end is reached; writing the metadata page needs only
 * analyze(). Expected numbers come from the same gosud helper functions that go with the generated
 * file, so reader and fixture are compared step by step.
 */
#include "import/netcdf/RGosudFileReader.h"

#include "import/RImportVariable.h"
#include "import/RVarConnector.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "GosudTestFiles.h"
#include "NcTestFiles.h"
#include "TestFiles.h"
#include "TestPaths.h"

namespace {

// Expected for a missing number, in metadata and samples alike. It is compared with EXPECT_EQ, so
// the reader has to store exactly this value.
constexpr double miss = -1e10;

// The name is given without a suffix; the file gets ".nc" appended, and dots inside the name
// survive, so "cruise.2012" becomes "cruise.2012.nc".
QString fixture(const QTemporaryDir& dir, const GosudFile& f, const QString& name = QStringLiteral("gosud"))
{
    return ncgenFile(dir.path(), name, gosudCdl(f), QStringLiteral("classic"));
}

// The meta value of the GOSUD template variable with that netCDF name.
QString metaValueNamed(const GosudRun& run, const QString& name)
{
    // One index serves both objects: the station's meta values stand in the order of the
    // collection's meta variables.
    for (int i = 0; i < run.info.metaVarCount(); ++i)
        if (RNcFileReader::ncVarName(run.info.metaVar(i)) == name)
            return run.station.metaValue(i);
    // Needed because the null string returned below compares equal to "", so an expectation of an
    // empty value would pass for a variable that does not exist. The fatal ASSERT macros cannot be
    // used in a function that returns a value.
    ADD_FAILURE() << "no meta variable " << name.toStdString();
    return QString();
}

} // namespace

TEST(RGosudFileReader, ConventionsEndingInGosud30AreAcceptedAnyAttributeNameCase)
{
    // The attribute name may be in any case, but the value is case sensitive and has to end in the
    // convention: "gosud 3.0" and a trailing " draft" are both refused.
    const struct
    {
        const char* name;
        const char* value;
        bool accepted;
    } cases[] = {
        {"Conventions", "CF1.4, GOSUD 3.0", true}, {"CONVENTIONS", "GOSUD 3.0", true},
        {"conventions", "CF1.4, GOSUD 3.0", true}, {"Conventions", "CF1.4, gosud 3.0", false},
        {"Conventions", "GOSUD 3.0 draft", false}, {"history", "GOSUD 3.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        QTemporaryDir dir;
        GosudFile f;
        // Assigning replaces the whole default attribute set, so the "history" row is not accepted
        // on the strength of a default Conventions attribute.
        f.attributes = {{c.name, c.value}};
        GosudRun run;
        EXPECT_EQ(run.analyze(fixture(dir, f)), c.accepted);
        EXPECT_EQ(run.messages.errorCount(), c.accepted ? 0 : 1);
        if (!c.accepted)
            EXPECT_TRUE(run.messages.lines.value(0).endsWith("Not a GOSUD 3.0 file."));
        // Holds for accepted and refused files alike: analyze() leaves no open netCDF id behind.
        EXPECT_EQ(run.reader->ncId, -1);
    }
}

TEST(RGosudFileReader, EveryTimeStepIsAStationWithOneSampleAtTheDummyDepth)
{
    QTemporaryDir dir;
    GosudFile f;
    f.steps = 1000;
    GosudRun run;
    ASSERT_TRUE(run.analyze(fixture(dir, f, "cruise.2012")));
    // The dummy depth is the primary variable and has no origin in the file.
    ASSERT_FALSE(run.reader->importVariables().isEmpty());
    EXPECT_EQ(run.reader->importVariables().last()->nameLabel(), "Dummy Depth");
    EXPECT_EQ(run.reader->importVariables().last()->infileID(), -1);
    ASSERT_TRUE(run.prepare());
    // The dummy depth is last in the import list but is data variable 0 of the collection. With no
    // source in the file, its samples come from this default text.
    ASSERT_NE(run.reader->dataVarConnector(0), nullptr);
    EXPECT_EQ(run.reader->dataVarConnector(0)->defaultText(), "5");
    // Positions in the collection's data variables, confirmed by the labels below before the loop
    // relies on them.
    const int temperature = 2;
    const int salinity = 5;
    EXPECT_EQ(run.info.dataVar(temperature)->nameLabel(), "Sea surface temperature");
    EXPECT_EQ(run.info.dataVar(salinity)->nameLabel(), "Sea surface salinity");
    ASSERT_TRUE(run.reader->dataVarConnections().contains(salinity));
    ASSERT_TRUE(run.reader->dataVarConnections().contains(temperature));

    int k = 0;
    while (!run.reader->isAtEnd()) {
        const int samples = run.reader->readStation(&run.station, &run.messages);
        // The end may show only after a further read that delivers nothing. Such a read is no
        // station and must not reach the check for one sample.
        if (run.reader->isAtEnd() && samples == 0)
            break;
        SCOPED_TRACE(k);
        ASSERT_EQ(samples, 1);
        const RCoreMetaData& core = run.station.coreMetaData();
        if (k == 2) {
            // A step without latitude gets no meta values; its sample is still read.
            EXPECT_EQ(core.station, "");
            EXPECT_EQ(core.longitude, miss);
        } else {
            EXPECT_EQ(core.station, QString::number(k + 1));
            EXPECT_EQ(core.cruise, "cruise.2012.nc");
            EXPECT_EQ(core.type, "B");
            EXPECT_FLOAT_EQ(core.longitude, gosudLongitude(k));
            EXPECT_FLOAT_EQ(core.latitude, gosudLatitude(k));
            const QDateTime t = gosudTime(k);
            // All six parts are compared at once. The casts are required because braces do not
            // allow narrowing from int to double, and the outer parentheses keep the commas from
            // splitting the macro arguments.
            EXPECT_EQ(
                (std::vector<double> {core.year, core.month, core.day, core.hour, core.minute, core.second}),
                (std::vector<double> {double(t.date().year()), double(t.date().month()), double(t.date().day()),
                                      double(t.time().hour()), double(t.time().minute()), double(t.time().second())}));
        }
        EXPECT_EQ(run.station.varDataContainerAt(0).values, std::vector<double> {5});
        const RVarDataContainer& s = run.station.varDataContainerAt(salinity);
        ASSERT_EQ(s.values.size(), 1u);
        // The step at index 3 has no salinity: the sample still exists and holds the missing
        // value, while the temperature of the same step is 18.
        if (k == 3) {
            EXPECT_EQ(s.values[0], miss);
        } else {
            EXPECT_FLOAT_EQ(s.values[0], gosudSalinity(k));
            EXPECT_TRUE(s.hasErrors);
            EXPECT_FLOAT_EQ(s.errors[0], 0.01);
        }
        // File flags 1, 6 and 4 read as ARGO 1, 0 and 4.
        EXPECT_EQ(s.flags, QByteArray(1, "104"[k % 3]));
        EXPECT_EQ(run.station.varDataContainerAt(temperature).values, std::vector<double> {15.0 + k});
        ++k;
    }
    // The steps lacking latitude or salinity are counted too, so none was skipped, and neither gap
    // produces a message.
    EXPECT_EQ(k, 1000);
    EXPECT_TRUE(run.messages.lines.isEmpty());
}

TEST(RGosudFileReader, MetaValuesComeFromGlobalAttributesAndTheTables)
{
    QTemporaryDir dir;
    GosudRun run;
    ASSERT_TRUE(run.analyze(fixture(dir, {}, "33RR20120304")));
    ASSERT_TRUE(run.prepare());
    ASSERT_EQ(run.reader->readStation(&run.station, &run.messages), 1);
    // The code from the file is followed by its meaning from the processing state table, here
    // "2B+" and "calibrated data".
    EXPECT_EQ(metaValueNamed(run, "PROCESSING_STATES"), "2B+ (calibrated data)");
    EXPECT_EQ(metaValueNamed(run, "PLATFORM_NAME"), "Thalassa");
    EXPECT_EQ(metaValueNamed(run, "PROJECT_NAME"), "");
    EXPECT_EQ(metaValueNamed(run, "DATA_MODE"), "");
    EXPECT_EQ(metaValueNamed(run, "METAVAR_LINK"), "lf:infos/33RR20120304.html");
    // Looked up by label here, whereas metaValueNamed() goes by the netCDF name. The index is
    // asserted because it is used to address the flag.
    const int link = run.info.metaVarIndexOf(QStringLiteral("Metadata Link"));
    ASSERT_GE(link, 0);
    EXPECT_EQ(run.station.metaQualityFlag(link), QELQualityFlagSet(QELQualityFlagSet::ARGO).defaultQfVal(false));

    const struct
    {
        const QHash<QString, QString>* table;
        std::vector<std::pair<const char*, const char*>> rows;
    } tables[] = {
        {RGosudFileReader::processingStateTable(),
         {{"0A", "raw data"},
          {"0B", "automatic quality control"},
          {"0C", "not recommended"},
          {"1A", "climatology control"},
          {"1B", "application of quality code after visual inspection"},
          {"1C", "valided by PI"},
          {"2A", "not recommended"},
          {"2B", "not recommended"},
          {"2B+", "calibrated data"},
          {"2C", "not recommended"},
          {"2C+", "calibrated data validated by PI"},
          {"3A", "not recommended"},
          {"3B", "calibrated reduced data"},
          {"3C", "gridded reduced data"}}},
        {RGosudFileReader::dataCentreTable(),
         {{"AO", "AOML, USA"},
          {"BO", "BODC, United Kingdom"},
          {"CI", "Institute of Ocean Sciences, Canada"},
          {"CS", "CSIRO, Australia"},
          {"GE", "BSH, Germany"},
          {"GT", "GTS : used for data coming from WMO GTS network"},
          {"HZ", "CSIO, China Second Institute of Oceanography"},
          {"IF", "Ifremer, France"},
          {"IN", "INCOIS, India"},
          {"IR", "IRD, France"},
          {"JA", "JMA, Japan"},
          {"JM", "Jamstec, Japan"},
          {"KM", "KMA, Korea"},
          {"KO", "KORDI, Korea"},
          {"ME", "MEDS, Canada"},
          {"NA", "NAVO, USA"},
          {"NM", "NMDIS, China"},
          {"PM", "PMEL, USA"},
          {"RU", "Russia"},
          {"SI", "SIO, Scripps, USA"},
          {"SP", "Spain"},
          {"UW", "University of Washington, USA"},
          {"VL", "Far Eastern Regional Hydrometeorological Research Institute of Vladivostock, Russia"},
          {"WH", "Woods Hole Oceanographic Institution, USA"}}},
    };
    for (const auto& t : tables) {
        ASSERT_NE(t.table, nullptr);
        QHash<QString, QString> expected;
        for (const auto& row : t.rows)
            expected.insert(row.first, row.second);
        // Comparing whole hashes catches added and dropped codes as well as changed texts, which
        // must match character for character.
        EXPECT_EQ(*t.table, expected);
    }
}

TEST(RGosudFileReader, PageListsTheEscapedAttributesAndIsRewrittenInPlace)
{
    QTemporaryDir dir;
    GosudFile f;
    // Two levels of escaping: the C++ literal yields a backslash before each quote, and the CDL
    // parser turns that pair into a plain quote, as the table lookup below expects.
    f.attributes.insert("comment", "<b>&\\\"x\\\"");
    GosudRun run;
    ASSERT_TRUE(run.analyze(fixture(dir, f, "cruise.2012")));
    EXPECT_EQ(run.reader->globalAttributeTable().value("comment"), "<b>&\"x\"");

    const QString misc = dir.filePath("coll.Data/misc/");
    const QString page = misc + "infos/cruise.2012.html";
    // What an earlier import of the same file left.
    ASSERT_TRUE(QDir().mkpath(misc + "infos"));
    // Longer than the new page, so that an overwrite without truncation would leave a tail and
    // fail the byte comparison.
    ASSERT_TRUE(writeFile(page, "stale page of a longer text than the new one will be, surely longer"));
    EXPECT_EQ(run.reader->createMetaDataFile(misc), "lf:infos/cruise.2012.html");
    EXPECT_EQ(fileBytes(page), fileBytes(testDataDir() + "gosud-page.html"));
    // Exactly one entry also means that no temporary or backup file stays beside the page.
    EXPECT_EQ(QDir(misc + "infos").entryList(QDir::Files), QStringList {"cruise.2012.html"});

    // Another year of the cruise gets a page of its own.
    ASSERT_TRUE(QFile::copy(dir.filePath("cruise.2012.nc"), dir.filePath("cruise.2013.nc")));
    GosudRun next;
    ASSERT_TRUE(next.analyze(dir.filePath("cruise.2013.nc")));
    EXPECT_EQ(next.reader->createMetaDataFile(misc), "lf:infos/cruise.2013.html");
    EXPECT_EQ(QDir(misc + "infos").entryList(QDir::Files), (QStringList {"cruise.2012.html", "cruise.2013.html"}));
    EXPECT_TRUE(fileBytes(page).contains("<h2>cruise.2012.nc</h2>"));
}

TEST(RGosudFileReader, MarkupInTheFileNameIsEscapedAndPagesNeedAnAbsoluteFolder)
{
    QTemporaryDir dir;
    GosudRun run;
    ASSERT_TRUE(run.analyze(fixture(dir, {}, "a&b<i>")));
    const QString misc = dir.filePath("misc");
    // The link and the file on disk carry the raw name; only the text inside the page is escaped.
    // The folder is passed without a trailing slash here and with one in the previous test, and
    // both must work.
    EXPECT_EQ(run.reader->createMetaDataFile(misc), "lf:infos/a&b<i>.html");
    const QByteArray page = fileBytes(misc + "/infos/a&b<i>.html");
    EXPECT_TRUE(page.contains("<title>a&amp;b&lt;i&gt;</title>"));
    EXPECT_TRUE(page.contains("<h2>a&amp;b&lt;i&gt;.nc</h2>"));

    // Without a collection, or with a relative folder, nothing is written; the link stays.
    const QString relative = QStringLiteral("gosud-relative-misc-%1").arg(QCoreApplication::applicationPid());
    EXPECT_EQ(run.reader->createMetaDataFile(relative), "lf:infos/a&b<i>.html");
    EXPECT_FALSE(QFileInfo::exists(relative));
    EXPECT_EQ(run.reader->createMetaDataFile(), "lf:infos/a&b<i>.html");
    // A file standing where the folder belongs: no page, and the file is left alone.
    const QString blocked = dir.filePath("blocked");
    ASSERT_TRUE(QDir().mkpath(blocked));
    ASSERT_TRUE(writeFile(blocked + "/infos", "not a folder"));
    EXPECT_EQ(run.reader->createMetaDataFile(blocked), "lf:infos/a&b<i>.html");
    EXPECT_EQ(fileBytes(blocked + "/infos"), "not a folder");
    EXPECT_EQ(QDir(blocked).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList {"infos"});
    ASSERT_TRUE(run.prepare());
    // The link depends on the file name alone, so it is the same after calls that wrote no page.
    EXPECT_EQ(run.reader->metaDataLinkText(), "lf:infos/a&b<i>.html");
}
