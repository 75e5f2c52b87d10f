#include "import/netcdf/RNcFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/netcdf/NcAccess.h"
#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "FileMutations.h"
#include "NcTestFiles.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <netcdf.h>

namespace {

constexpr double miss = -1e10;

// The base with its protected parts reachable and nothing overridden.
class TestNcReader : public RNcFileReader
{
public:
    using RNcFileReader::dataField;
    using RNcFileReader::primaryImportVar;
    using RNcFileReader::readPrepared;
    using RNcFileReader::RNcFileReader;
    using RNcFileReader::sampleQFSetID;
};

// The name lists of one format for the time of a test.
struct NcResources
{
    // With the default of -1 the lists are created but no template fills them, so the test has to
    // assign its own names. Any value from 0 up selects a template, which also sets the collection
    // info.
    explicit NcResources(int collectionTemplate = -1)
    {
        RNcFileReader::createNcResources();
        if (collectionTemplate >= 0)
            RNcFileReader::setCollectionInfoAndVarNameLists(collectionTemplate);
    }
    // The lists are static, so without this the names of one test would still be there for the
    // next.
    ~NcResources() { RNcFileReader::deleteNcResources(); }
};

// a_row_size comes first so that its variable id is 0.
const char* readerCdl = R"(netcdf reader {
dimensions:
    N_PROF = 3 ;
    N_LEVELS = 2 ;
    STRING8 = 8 ;
    obs = 5 ;
    other = 2 ;
variables:
    int a_row_size(N_PROF) ;
        a_row_size:_FillValue = -99999 ;
    float a(obs) ;
    short b_rowsize(N_PROF) ;
        b_rowsize:sample_dimension = "obs" ;
    float b(obs) ;
    double c_row_size(N_PROF) ;
    float c(obs) ;
    float TEMP(N_PROF, N_LEVELS) ;
        TEMP:_FillValue = 99999.f ;
    char TEMP_QC(N_PROF, N_LEVELS) ;
    char TEMP_quality_flag(N_PROF, N_LEVELS) ;
    float TEMP_ERROR(N_PROF, N_LEVELS) ;
    float z(obs) ;
    byte z_variable_quality_flag(obs) ;
    float Z(obs) ;
    byte Z_variable_quality_flag(obs) ;
    float s(obs) ;
    byte s_WODflag(obs) ;
    char PLATFORM(N_PROF, STRING8) ;
    char FLAG(N_PROF) ;
    int CYCLE(N_PROF) ;
    double time(N_PROF) ;
        time:units = "days since 1950-01-02 00:00:00 UTC" ;
    double juld(N_PROF) ;
        juld:units = "days" ;
data:
    a_row_size = 3, _, 2 ;
    b_rowsize = 4, 4, -1 ;
    c_row_size = 2.9, 1e30, 1 ;
    TEMP = 1, 2, 99999, 4, 5, 6 ;
    TEMP_QC = "112341" ;
    PLATFORM = "ab      ", "  12.50 ", "cdefghij" ;
    FLAG = "xyz" ;
    CYCLE = 7, -99999, 9 ;
}
)";

// The order of the members matters: the importer and the name lists are built before the reader
// and destroyed after it, and the directory comes first because the reader's path is made from it.
struct ReaderFile : ::testing::Test
{
    void SetUp() override
    {
        // The reader was given the path of reader.nc when the fixture was built, before the file
        // existed. The file therefore has to be generated under that same base name before open()
        // is called.
        path = ncgenFile(dir.path(), "reader", readerCdl, "classic");
        ASSERT_FALSE(path.isEmpty());
        *RNcFileReader::ncMetaVarNames = QStringList{"PLATFORM", "CYCLE", "time", "juld", "FLAG", "absent"};
        *RNcFileReader::ncDataVarNames = QStringList{"TEMP", "z", "Z", "s", "a", "b", "c"};
        // ASSERT rather than EXPECT from here on: when it fails in SetUp, GoogleTest skips the
        // test body, which would otherwise work on an empty inventory.
        ASSERT_TRUE(reader.open());
        ASSERT_EQ(reader.inquireDimInfos(&messages), 5);
        // Twelve are the listed names found in the file: five of the six meta names, as "absent"
        // is missing, and seven data names. Companions such as TEMP_QC and a_row_size are not
        // counted.
        ASSERT_EQ(reader.inquireVarInfos(&messages), 12);
    }
    QTemporaryDir dir;
    RImporter importer;
    NcResources resources;
    QString path;
    RMessageList messages;
    TestNcReader reader{&importer, dir.filePath("reader.nc"), QString()};
};

} // namespace

TEST_F(ReaderFile, InventoryFindsDimensionsListedVariablesAndTheirCompanions)
{
    EXPECT_EQ(reader.dimNames, (QStringList{"N_PROF", "N_LEVELS", "STRING8", "obs", "other"}));
    EXPECT_EQ(reader.dimLengths, (QVector<uint64_t>{3, 2, 8, 5, 2}));
    EXPECT_EQ(reader.dimLengthByName.value("obs"), 5u);
    EXPECT_FALSE(reader.varIdByName.contains("absent"));
    EXPECT_EQ(messages.errorCount(), 0);

    // Asks the library directly, so the expected ids do not come from the hashes under test. The
    // id stays -1 when the name is not in the file.
    auto id = [this](const char* name) {
        int v = -1;
        nc_inq_varid(reader.ncId, name, &v);
        return v;
    };
    const int temp = reader.varIdByName.value("TEMP");
    EXPECT_EQ(temp, id("TEMP"));
    EXPECT_EQ(reader.varTypes.value(temp), NC_FLOAT);
    EXPECT_EQ(reader.varDimCounts.value(temp), 2);
    EXPECT_EQ(reader.fillValues.value(temp), 99999);
    // Companions by name, first match wins; the vertical "z" alone has the long flag name.
    struct Companion
    {
        const char* name;
        const QHash<int, int>* table;
        int expected;
    };
    // TEMP has both TEMP_QC and TEMP_quality_flag, and TEMP_QC must win. Z has a flag variable of
    // the long form too but must get none, so the match depends on case. The row size of a has id
    // 0, which is a real id; only -1 stands for no companion.
    const Companion companions[] = {
        {"TEMP", &reader.qcVarIds, id("TEMP_QC")},   {"TEMP", &reader.errVarIds, id("TEMP_ERROR")},
        {"z", &reader.qcVarIds, id("z_variable_quality_flag")}, {"Z", &reader.qcVarIds, -1},
        {"s", &reader.qcVarIds, id("s_WODflag")},    {"a", &reader.rowSizeVarIds, 0},
        {"b", &reader.rowSizeVarIds, id("b_rowsize")}, {"s", &reader.rowSizeVarIds, -1},
        {"z", &reader.errVarIds, -1},
    };
    for (const Companion& c : companions)
        EXPECT_EQ(c.table->value(reader.varIdByName.value(c.name), -1), c.expected) << c.name;

    EXPECT_EQ(reader.varStringLengths.value(reader.varIdByName.value("PLATFORM")), 8);
    // A char variable with only the station dimension holds one character per station, hence
    // length 1 rather than the station count of 3.
    EXPECT_EQ(reader.varStringLengths.value(reader.varIdByName.value("FLAG")), 1);
    EXPECT_FALSE(reader.varStringLengths.contains(temp));
    // Only the time names with a "since" reference get one.
    const int time = reader.varIdByName.value("time");
    // The units of time name 1950-01-02 as reference, while juld has plain "days" and so no date
    // to count from. A day of 2 rather than 1 shows that the date is parsed and not a default.
    ASSERT_TRUE(reader.refTimes.contains(time));
    EXPECT_EQ(reader.refTimes.value(time).year, 1950);
    EXPECT_EQ(reader.refTimes.value(time).day, 2);
    EXPECT_FALSE(reader.refTimes.contains(reader.varIdByName.value("juld")));
}

TEST_F(ReaderFile, ValuesByNameRespectFillsTheLoadedRegionAndTexts)
{
    EXPECT_TRUE(reader.loadMetaVarDataFromFile());
    EXPECT_TRUE(reader.loadDataVarDataFromFile());
    // Three profiles by two levels give 6 elements, so 5 is the last valid flat index in the rows
    // below.
    EXPECT_EQ(reader.loadedElementCount(reader.varIdByName.value("TEMP")), 6);
    EXPECT_NE(reader.loadVarData(reader.qcVarIds.value(reader.varIdByName.value("TEMP"))), nullptr);

    struct FloatRow
    {
        const char* name;
        int64_t index;
        float expected;
    };
    // The default of -1 comes back in four cases: index 2 holds the fill value 99999, index 6 is
    // one past the loaded region, -1 lies before it, and "absent" has no variable. Index 5 is the
    // last element and still yields 6.
    const FloatRow floats[] = {{"TEMP", 1, 2}, {"TEMP", 2, -1}, {"TEMP", 5, 6}, {"TEMP", 6, -1},
                               {"TEMP", -1, -1}, {"absent", 0, -1}};
    for (const FloatRow& r : floats)
        EXPECT_EQ(reader.ncFloatValue(r.name, r.index, -1), r.expected) << r.name << " " << r.index;
    struct IntRow
    {
        const char* name;
        int64_t index;
        int expected;
    };
    // CYCLE declares no _FillValue, yet its -99999 at index 1 must give the default as well.
    const IntRow ints[] = {{"CYCLE", 0, 7}, {"CYCLE", 1, -5}, {"CYCLE", 2, 9}, {"CYCLE", 3, -5}, {"absent", 0, -5}};
    for (const IntRow& r : ints)
        EXPECT_EQ(reader.ncIntValue(r.name, r.index, -5), r.expected) << r.name << " " << r.index;
    struct TextRow
    {
        const char* name;
        int64_t index;
        const char* expected;
    };
    // Padding is trimmed on both sides, and a numeric text loses its trailing zero: "  12.50 "
    // becomes "12.5". A text that fills all 8 characters comes back whole. The default is for
    // unknown names only; an index past the end or a variable that is not text gives an empty
    // string.
    const TextRow texts[] = {{"PLATFORM", 0, "ab"}, {"PLATFORM", 1, "12.5"}, {"PLATFORM", 2, "cdefghij"},
                             {"PLATFORM", 3, ""},   {"FLAG", 1, "y"},        {"TEMP", 0, ""},
                             {"absent", 0, "dflt"}};
    for (const TextRow& r : texts)
        EXPECT_EQ(reader.ncStringValue(r.name, r.index, "dflt"), r.expected) << r.name << " " << r.index;
    // The description is added in brackets only when the table has a non-empty one for the key.
    EXPECT_EQ(RNcFileReader::tableValue("AO", {{"AO", "AOML"}, {"BO", ""}}), "AO (AOML)");
    EXPECT_EQ(RNcFileReader::tableValue("BO", {{"AO", "AOML"}, {"BO", ""}}), "BO");
}

// Each offset is the sum of the sizes before it. For a, sizes 3, fill, 2 give offsets 0, 3, 3, as
// the fill counts as 0. For b, sizes 4, 4, -1 against 5 samples give 4, then the 1 that is left,
// then 0. For c, 2.9 becomes 2, 1e30 is cut to the remaining 3, and the last row starts at 5 with
// nothing left.
TEST_F(ReaderFile, RowOffsetsFollowEachSizeVariablesTypeAndStayInsideTheSampleDimension)
{
    struct Row
    {
        const char* sized;
        QVector<RNcRow> rows;
    };
    // a: int with a fill; b: short with a negative size, cut at "obs"; c: double sizes,
    // truncated, the huge one cut at the first dimension of c.
    const Row rows[] = {
        {"a", {{0, 3}, {3, 0}, {3, 2}}},
        {"b", {{0, 4}, {4, 1}, {5, 0}}},
        {"c", {{0, 2}, {2, 3}, {5, 0}}},
    };
    for (const Row& r : rows) {
        const int sizeId = reader.rowSizeVarIds.value(reader.varIdByName.value(r.sized), -1);
        ASSERT_GE(sizeId, 0) << r.sized;
        // Offsets are computed from sizes already in memory, so this call, made before the load,
        // must leave no rows. The second call after loadVarData() does the real work.
        reader.setRowOffsets(sizeId);
        EXPECT_EQ(reader.rowCount(sizeId), 0) << "nothing before the sizes are loaded";
        ASSERT_NE(reader.loadVarData(sizeId), nullptr);
        reader.setRowOffsets(sizeId);
        ASSERT_EQ(reader.rowCount(sizeId), r.rows.size()) << r.sized;
        for (int i = 0; i < r.rows.size(); ++i) {
            EXPECT_EQ(reader.row(sizeId, i).offset, r.rows[i].offset) << r.sized << " " << i;
            EXPECT_EQ(reader.row(sizeId, i).size, r.rows[i].size) << r.sized << " " << i;
        }
        // A row index outside 0 to 2 gives an empty row, so a caller that loops over its size does
        // nothing.
        EXPECT_EQ(reader.row(sizeId, 3).size, 0);
        EXPECT_EQ(reader.row(sizeId, -1).size, 0);
    }
    // The size variable with id 0 keeps its own values beside its offsets.
    EXPECT_EQ(ncDoubleValueFromRaw(2, reader.loadVarData(0), 3, NC_INT, -99999), 2);
}

// Loaded regions are keyed by variable id, so data kept across a new inventory could be taken for
// that of another variable. The dimension inventory drops both the regions and the row offsets.
TEST_F(ReaderFile, ASecondInventoryForgetsTheLoadsAndReadsAgain)
{
    const int temp = reader.varIdByName.value("TEMP");
    ASSERT_NE(reader.loadVarData(temp), nullptr);
    ASSERT_NE(reader.loadVarData(0), nullptr);
    reader.setRowOffsets(0);
    EXPECT_EQ(reader.rowCount(0), 3);
    EXPECT_EQ(reader.inquireDimInfos(&messages), 5);
    EXPECT_EQ(importer.memArea()->regionAddress(temp), nullptr);
    EXPECT_EQ(reader.rowCount(0), 0);
    // The variable is still known by name, but with its region gone the value falls back to the
    // default until it is loaded again.
    EXPECT_EQ(reader.ncFloatValue("TEMP", 0, -1), -1);
    ASSERT_NE(reader.loadVarData(temp), nullptr);
    EXPECT_EQ(reader.ncFloatValue("TEMP", 0, -1), 1);
    // -1 is what a failed companion lookup yields, so loading it has to give null instead of
    // reaching the library with a bad id.
    EXPECT_EQ(reader.loadVarData(-1), nullptr);
}

// A reader that is not prepared counts as at its end with no progress, so a loop over stations
// does not start on it.
TEST_F(ReaderFile, EndAndProgressFollowTheStationIndex)
{
    EXPECT_TRUE(reader.isAtEnd());
    EXPECT_EQ(reader.permilleRead(), 0);
    reader.readPrepared = true;
    reader.stationCount = 4;
    reader.stationIndex = 3;
    EXPECT_FALSE(reader.isAtEnd());
    // Index 3 of 4 stations gives 3 * 1000 / 4 = 750 per mille.
    EXPECT_EQ(reader.permilleRead(), 750);
    reader.stationIndex = 4;
    EXPECT_TRUE(reader.isAtEnd());
    // The post-read step closes the file and resets the id to -1, after which the same reader can
    // be opened again.
    reader.performPostReadActions(&messages);
    EXPECT_EQ(reader.ncId, -1);
    EXPECT_TRUE(reader.open());
}

TEST(RNcFileReader, MissingFilesDimensionsAndVariablesAreReported)
{
    QTemporaryDir dir;
    RImporter importer;
    NcResources resources;
    RMessageList messages;
    TestNcReader missing(&importer, dir.filePath("none.nc"), QString());
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.ncId, -1);
    EXPECT_EQ(missing.inquireDimInfos(&messages), 0);
    EXPECT_EQ(missing.inquireVarInfos(&messages), 0);
    // One error from each inventory call; the failed open() itself adds none to this list.
    EXPECT_EQ(messages.errorCount(), 2);
    EXPECT_TRUE(messages.lines.join('\n').contains("Could not find dimensions."));
    EXPECT_TRUE(messages.lines.join('\n').contains("Could not find variables."));

    // A dimension name of the library's full length fits.
    const QByteArray longName(NC_MAX_NAME, 'd');
    // The name is NC_MAX_NAME characters long, which leaves no room for a terminating zero in a
    // buffer of just that size. It serves as dimension and as global attribute name to test both
    // read paths.
    const QString path = ncgenFile(dir.path(), "long",
                                   "netcdf long {\ndimensions:\n " + longName + " = 2 ;\nvariables:\n int v(" + longName
                                       + ") ;\n :" + longName + " = \"x\" ;\n}\n",
                                   "classic");
    TestNcReader reader(&importer, path, QString());
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.inquireDimInfos(&messages), 1);
    EXPECT_EQ(reader.dimNames.first(), QString::fromLatin1(longName));
    QMap<QString, QString> globals;
    EXPECT_EQ(ncLoadGlobalAttributes(reader.ncId, globals), 1);
}

// Meta variables follow the template even without a counterpart in the file, with -1 as file id;
// data variables appear only when the file has them.
TEST(RNcFileReader, TemplateNamesGiveMetaImportVariablesAlwaysAndDataVariablesWhereTheFileHasThem)
{
    QTemporaryDir dir;
    RImporter importer;
    NcResources resources(3);
    const QELCollectionInfo* info = RNcFileReader::ociNc;
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(RNcFileReader::ncMetaVarNames->contains("PLATFORM_NUMBER"));
    // Template variables without a netCDF name must not put an empty entry in the list.
    EXPECT_FALSE(RNcFileReader::ncMetaVarNames->contains(QString()));
    EXPECT_EQ(RNcFileReader::ncDataVarNames->first(), "PRES");

    const QString path = ncgenFile(dir.path(), "argo", R"(netcdf argo {
dimensions:
    N_PROF = 1 ;
    N_LEVELS = 2 ;
    STRING8 = 8 ;
variables:
    char PLATFORM_NUMBER(N_PROF, STRING8) ;
    float TEMP(N_PROF, N_LEVELS) ;
    char TEMP_QC(N_PROF, N_LEVELS) ;
    float PRES(N_PROF, N_LEVELS) ;
    float PRES_ERROR(N_PROF, N_LEVELS) ;
}
)", "classic");
    TestNcReader reader(&importer, path, QString());
    // Nothing known yet: nothing changes.
    EXPECT_FALSE(reader.createImportVarsFromImportFile(nullptr, nullptr));
    EXPECT_TRUE(reader.importVariables().isEmpty());
    ASSERT_TRUE(reader.open());
    reader.inquireDimInfos(nullptr);
    // PLATFORM_NUMBER, TEMP and PRES count; the flag and error variables are companions.
    ASSERT_EQ(reader.inquireVarInfos(nullptr), 3);

    // The second pass shows that a repeated call replaces the import variables instead of
    // appending to them.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(reader.createImportVarsFromImportFile(nullptr, nullptr));
        const QList<RImportVariable*>& vars = reader.importVariables();
        int n = 0;
        for (int i = 0; i < info->metaVarCount(); ++i) {
            // These three types get no import variable, so n advances only for the others and
            // stays the index into vars.
            const QELVariable* m = info->metaVar(i);
            if (m->type() == QELVariable::METAACCESSIONNUMBER || m->type() == QELVariable::METAPRIMVARMIN
                || m->type() == QELVariable::METAPRIMVARMAX)
                continue;
            ASSERT_LT(n, vars.size());
            EXPECT_EQ(vars[n]->fullLabel(), m->fullLabel());
            EXPECT_EQ(vars[n]->infileID(), reader.varIdByName.value(RNcFileReader::ncVarName(m), -1));
            ++n;
        }
        ASSERT_EQ(vars.size(), n + 2);
        // The file defines TEMP before PRES, but the import variables keep the template's order.
        const RImportVariable* pres = vars[n];
        const RImportVariable* temp = vars[n + 1];
        EXPECT_EQ(RNcFileReader::ncVarName(pres), "PRES");
        EXPECT_EQ(pres->infileID(), reader.varIdByName.value("PRES"));
        EXPECT_EQ(pres->origin2(), -1);
        // As the checks here show, origin2 holds the id of the flag variable and origin3 that of
        // the error variable, with -1 where there is none.
        EXPECT_EQ(pres->origin3(), reader.errVarIds.value(pres->infileID()));
        EXPECT_EQ(RNcFileReader::ncVarName(temp), "TEMP");
        EXPECT_EQ(temp->origin2(), reader.qcVarIds.value(temp->infileID()));
        EXPECT_EQ(temp->origin4(), -1);
        ASSERT_NE(reader.primaryImportVar, nullptr);
        EXPECT_EQ(reader.primaryImportVar->fullLabel(), info->dataVar(info->primaryVarID())->fullLabel());
        EXPECT_EQ(reader.dataField, int(info->dataField()));
        EXPECT_EQ(reader.sampleQFSetID, int(info->sampleQFSetID()));
    }
}

TEST(RNcFileReader, RealArgoAndWodFilesListExactlyTheTemplateNamesTheyHold)
{
    struct Row
    {
        const char* file;
        int collectionTemplate;
    };
    const Row rows[] = {{"argo/D2900313_001.nc", 3}, {"argo/BR2902746_001.nc", 3}, {"argo/BD5906206_016.nc", 3},
                        {"argo/D4902337_219.nc", 3}, {"wod/ocldb1570984477.6279_OSD.nc", 20}};
    QTemporaryDir dir;
    RImporter importer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        NcResources resources(row.collectionTemplate);
        const QString path = sharedDataDir() + "samples/" + row.file;
        QSet<QString> expected;
        // The expected names come from ncdump, not from the reader, so a mistake in the inventory
        // cannot hide in both sides of the comparison.
        const QSet<QString> inFile = ncdumpVariableNames(path);
        ASSERT_FALSE(inFile.isEmpty());
        // Only names that are in both the template and the file are expected. The set also merges
        // a name that occurs in both lists.
        for (const QStringList* names : {RNcFileReader::ncMetaVarNames, RNcFileReader::ncDataVarNames})
            for (const QString& name : *names)
                if (inFile.contains(name))
                    expected.insert(name);
        TestNcReader reader(&importer, path, QString());
        ASSERT_TRUE(reader.open());
        EXPECT_GT(reader.inquireDimInfos(nullptr), 0);
        EXPECT_EQ(reader.inquireVarInfos(nullptr), expected.size());
        // The keys are kept in a variable because begin() and end() must belong to the same list;
        // two calls of keys() would give iterators into two temporaries.
        const QList<QString> keys = reader.varIdByName.keys();
        EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()), expected);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_TRUE(reader.loadMetaVarDataFromFile());
        EXPECT_TRUE(reader.loadDataVarDataFromFile());
    }
}

// Names outside ASCII go to the library, which compares normal forms; the rest are found by
// their bytes, which are their own normal form.
TEST(RNcFileReader, NamesAreFoundAsTheLibraryFindsThem)
{
    const char* cdl = "netcdf names {\n"
                      "dimensions:\n    n = 1 ;\n"
                      "variables:\n    float temp\xc3\xa9rature(n) ;\n    float TEMP(n) ;\n    float TEMP_QCX(n) ;\n"
                      "    float TEMP_QC(n) ;\n    float T(n) ;\n}\n";
    QTemporaryDir dir;
    const QString path = ncgenFile(dir.path(), "names", cdl, "classic");
    ASSERT_FALSE(path.isEmpty());
    RImporter importer;
    NcResources resources;
    TestNcReader reader(&importer, path, QString());
    ASSERT_TRUE(reader.open());
    auto id = [&reader](const char* name) {
        int v = -1;
        return nc_inq_varid(reader.ncId, name, &v) == NC_NOERR ? v : -1;
    };
    const struct
    {
        QString name;
        int expected;
    } cases[] = {
        {QString::fromUtf8("temp\xc3\xa9rature"), id("temp\xc3\xa9rature")},
        // The same letter written as "e" and a combining accent: one name to the library.
        {QString::fromUtf8("tempe\xcc\x81rature"), id("temp\xc3\xa9rature")},
        {"TEMP", id("TEMP")},
        {"TEM", -1},
        {"TEMP_", -1},
        {"T", id("T")},
        {"t", -1},
        {"", -1},
        {QString(NC_MAX_NAME + 1, QLatin1Char('T')), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.left(20).toStdString());
        EXPECT_EQ(reader.loadVarInfo(c.name), c.expected);
    }
    ASSERT_GE(id("TEMP_QC"), 0);
    EXPECT_EQ(reader.qcVarIds.value(id("TEMP"), -1), id("TEMP_QC"));
    // After a reopen the names are those of the file opened.
    reader.close();
    EXPECT_EQ(reader.loadVarInfo("TEMP"), -1);
    ASSERT_TRUE(reader.open());
    EXPECT_EQ(reader.loadVarInfo("TEMP"), id("TEMP"));
}
