#include "import/netcdf/RNetCdfFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/netcdf/NcAccess.h"
#include "util/RConfig.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "FileMutations.h"
#include "NcTestFiles.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <netcdf.h>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<RNetCdfFileReader> analysedReader(const QString& path, bool* ok = nullptr,
                                                  const QString& settings = QString())
{
    auto reader = std::make_unique<RNetCdfFileReader>(nullptr, path, settings);
    bool confirmed = false;
    const bool analysed = reader->analyzeImportFile(nullptr, true, false, false, confirmed);
    if (ok)
        *ok = analysed;
    return reader;
}

const RNcDimension* dimNamed(const RNetCdfFileReader& r, const char* name)
{
    const int i = ncDimIndexOf(name, r.dimensions);
    return i >= 0 ? &r.dimensions[i] : nullptr;
}

const RNcVariable* varNamed(const RNetCdfFileReader& r, const char* name)
{
    const int i = r.ncVarIDFromName(QString::fromLatin1(name));
    return i >= 0 ? r.variables[size_t(i)].get() : nullptr;
}

QString varName(const RNetCdfFileReader& r, int index)
{
    return index >= 0 && index < int(r.variables.size()) ? QString::fromLatin1(r.variables[size_t(index)]->name)
                                                         : QString();
}

const QByteArray rolesCdl = R"(netcdf roles {
dimensions:
	time = 2 ;
	lat = 3 ;
	lon = 4 ;
	LONGITUDE = 2 ;
	x = 2 ;
	station = 3 ;
	N_PROF = 2 ;
	STRING8 = 8 ;
	STRING4 = 4 ;
variables:
	double time(time) ;
		time:units = "year since 2000-01-01 00:00:00" ;
	float lat(lat) ;
	float lon(lon) ;
	float LONGITUDE(LONGITUDE) ;
	float xpos(x) ;
		xpos:axis = "Y" ;
	float pressure(station) ;
	float depth ;
	char PLATFORM(N_PROF, STRING8) ;
	char PROJECT(N_PROF, STRING8) ;
	char NAME(N_PROF, STRING4) ;
	short CODE(N_PROF, STRING4) ;
	float TEMP(N_PROF) ;
		TEMP:standard_name = "sea_water_temperature" ;
	byte TEMP_qc(N_PROF) ;
		TEMP_qc:conventions = "Argo reference table 2" ;
		TEMP_qc:flag_values = 0b, 1b, 2b ;
	float TEMP_ADJUSTED(N_PROF) ;
	byte TEMP_ADJUSTED_qc(N_PROF) ;
	float TEMP_err(N_PROF) ;
	float PSAL(N_PROF) ;
		PSAL:C_format = "%8.3f" ;
	byte PSAL_qc(N_PROF) ;
		PSAL_qc:conventions = "EGO table" ;
		PSAL_qc:valid_min = 48b ;

// global attributes:
		:Conventions = "CF-1.6" ;
data:
 time = 0, 1 ;
}
)";

TEST(RNetCdfFileReaderAnalysis, GivesRolesIndexVariablesStringDimensionsAndFlagLinks)
{
    QTemporaryDir dir;
    const QString path = ncgenFile(dir.path(), "roles", rolesCdl, "classic");
    bool ok = false;
    const auto r = analysedReader(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->ncStatus, 0);
    EXPECT_TRUE(r->isFileOpen());
    EXPECT_EQ(r->conventions, "CF-1.6");

    // Roles from names (any case) and axis attributes; index variables where no coordinate is.
    const struct
    {
        const char* dim;
        int type;
        const char* coordVar;
        bool index;
        uint64_t length;
    } dims[] = {
        {"time", 1, "time", false, 2},       {"lat", 3, "lat", false, 3},
        {"lon", 4, "lon", false, 4},         {"LONGITUDE", 4, "LONGITUDE", false, 2},
        {"x", 3, "x", true, 2},              {"station", -1, "station", true, 3},
        {"depth", 2, "depth", false, 1},     {"STRING8", 0, nullptr, false, 8},
        {"STRING4", -1, "STRING4", true, 4}, {"N_PROF", -1, "N_PROF", true, 2},
    };
    for (const auto& c : dims) {
        SCOPED_TRACE(c.dim);
        const RNcDimension* d = dimNamed(*r, c.dim);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->type, c.type);
        EXPECT_EQ(d->length, c.length);
        EXPECT_EQ(d->count, c.length);
        EXPECT_EQ(d->subsetEnd, int(c.length) - 1);
        EXPECT_EQ(d->isUsed, 0);
        if (!c.coordVar) {
            EXPECT_EQ(d->coordVarId, -1);
            continue;
        }
        ASSERT_GE(d->coordVarId, 0);
        EXPECT_EQ(varName(*r, d->coordVarId), c.coordVar);
        const RNcVariable& v = *r->variables[size_t(d->coordVarId)];
        EXPECT_EQ(v.isIndexVariable, c.index ? 1 : 0);
        if (c.index) {
            EXPECT_EQ(v.ncType, NC_INT);
            EXPECT_EQ(v.varId, d->coordVarId);
            ASSERT_NE(v.data, nullptr);
            for (uint64_t k = 0; k < c.length; ++k)
                EXPECT_EQ(v.data[k], double(k));
        }
    }
    // The pseudo dimension of the scalar depth comes after the file's dimensions.
    EXPECT_GT(ncDimIndexOf("depth", r->dimensions), ncDimIndexOf("STRING4", r->dimensions));

    const struct
    {
        const char* var;
        int stringLength;
        int qfSetID;
        const char* parent;
        int qfOffset;
        const char* errParent;
    } vars[] = {
        {"PLATFORM", 8, 0, nullptr, 0, nullptr},
        {"PROJECT", 8, 0, nullptr, 0, nullptr},
        {"NAME", 1, 0, nullptr, 0, nullptr},
        {"CODE", 0, 0, nullptr, 0, nullptr},
        {"TEMP_qc", 0, QELQualityFlagSet::ARGO, "TEMP", 48, nullptr},
        {"TEMP_ADJUSTED_qc", 0, QELQualityFlagSet::ARGO, "TEMP_ADJUSTED", 48, nullptr},
        {"PSAL_qc", 0, QELQualityFlagSet::ARGO, "PSAL", 0, nullptr},
        {"TEMP_err", 0, 0, nullptr, 0, "TEMP"},
    };
    for (const auto& c : vars) {
        SCOPED_TRACE(c.var);
        const RNcVariable* v = varNamed(*r, c.var);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->stringLength, c.stringLength);
        EXPECT_EQ(v->qfSetID, c.qfSetID);
        EXPECT_EQ(varName(*r, v->parentVarIndex), c.parent ? QString(c.parent) : QString());
        if (c.parent) {
            EXPECT_EQ(int(v->qfOffset), c.qfOffset);
            EXPECT_EQ(varName(*r, varNamed(*r, c.parent)->qcVarIndex), c.var);
        }
        EXPECT_EQ(varName(*r, v->errParentIndex), c.errParent ? QString(c.errParent) : QString());
        EXPECT_EQ(v->registered, 1);
        EXPECT_EQ(v->usable, 0);
    }
    EXPECT_EQ(varName(*r, varNamed(*r, "TEMP")->errVarIndex), "TEMP_err");
    EXPECT_EQ(r->fileQfSetID, QELQualityFlagSet::ARGO);
    EXPECT_EQ(r->raggedMode, 0);

    const RNcVariable* time = varNamed(*r, "time");
    EXPECT_STREQ(time->units, "years since 2000-01-01 00:00:00");
    EXPECT_EQ(time->refTime.year, 2000);
    // Labels: long name, else standard name, else the name.
    EXPECT_STREQ(varNamed(*r, "TEMP")->longName, "sea_water_temperature");
    EXPECT_STREQ(varNamed(*r, "lat")->longName, "lat");
    EXPECT_EQ(varNamed(*r, "PSAL")->cFormatDecimals, 3);

    // Collection properties of a variable: format decimals, the flag variable's scheme.
    QELVariable::ValueType type;
    int bytes = 0;
    int decimals = 0;
    QELQualityFlagSet::QFSetID scheme;
    r->varPropertiesFor(*varNamed(*r, "PSAL"), type, bytes, decimals, scheme);
    EXPECT_EQ(type, QELVariable::DOUBLE);
    EXPECT_EQ(bytes, 8);
    EXPECT_EQ(decimals, 3);
    EXPECT_EQ(scheme, QELQualityFlagSet::ARGO);
    r->varPropertiesFor(*varNamed(*r, "PLATFORM"), type, bytes, decimals, scheme);
    EXPECT_EQ(type, QELVariable::TEXT);
    EXPECT_EQ(bytes, 9);
}

TEST(RNetCdfFileReaderAnalysis, KnownDimensionNamesComeFromTheSettingsAndAxisRulesRepeat)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings");
    writeFile(settings, "[NetCDF]\nxKnownDimNames=easting,lon\nzKnownDimNames=,levels\n");
    RNetCdfFileReader r(nullptr, dir.filePath("none.nc"), settings);
    EXPECT_EQ(r.xKnownDimNames.count("lon"), 1);
    EXPECT_TRUE(r.xKnownDimNames.contains("easting"));
    EXPECT_TRUE(r.zKnownDimNames.contains("levels"));
    EXPECT_TRUE(r.zKnownDimNames.contains(QString()));
    const struct
    {
        const char* name;
        int role;
    } names[] = {{"EASTING", 4}, {"Levels", 2}, {"LATITUDE", 3}, {"time", 1}, {"station", -1}};
    for (const auto& c : names)
        EXPECT_EQ(r.dimTypeFromName(c.name), c.role) << c.name;
    const struct
    {
        const char* axis;
        int role;
    } axes[] = {{"t", 1}, {"x", 4}, {"y", 3}, {"z", 2}, {"Y", -1}, {"", -1}};
    for (const auto& c : axes)
        EXPECT_EQ(RNetCdfFileReader::dimTypeFromAxisAttribute(c.axis), c.role) << c.axis;
    // Nothing is written back.
    EXPECT_EQ(fileBytes(settings), QByteArray("[NetCDF]\nxKnownDimNames=easting,lon\nzKnownDimNames=,levels\n"));
}

TEST(RNetCdfFileReaderAnalysis, MissingFileFailsWithoutListing)
{
    QTemporaryDir dir;
    bool ok = true;
    const auto r = analysedReader(dir.filePath("missing.nc"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(r->ncStatus, 0);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing.Data/info")));
    EXPECT_TRUE(r->isAtEnd());
}

TEST(RNetCdfFileReaderAnalysis, StringDimensionNeedsTextsOnlyAndRaggedCountsGiveRowOffsets)
{
    QTemporaryDir dir;
    const QString path = ncgenFile(dir.path(), "ragged", R"(netcdf ragged {
dimensions:
	profile = 3 ;
	obs = 5 ;
variables:
	int rowSize(profile) ;
		rowSize:sample_dimension = "obs" ;
		rowSize:_FillValue = -99 ;
	float pres(obs) ;
data:
 rowSize = 3, _, 2 ;
}
)",
                                   "classic");
    bool ok = false;
    const auto r = analysedReader(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->raggedMode, 1);
    const RNcVariable* rows = varNamed(*r, "rowSize");
    ASSERT_NE(rows->rowOffsets, nullptr);
    EXPECT_EQ(rows->sampleDimIndex, ncDimIndexOf("obs", r->dimensions));
    const uint64_t offsets[] = {0, 3, 3};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(rows->rowOffsets[k], offsets[k]);
    EXPECT_EQ(rows->data[1], 0);
    const RNcDimension* obs = dimNamed(*r, "obs");
    EXPECT_EQ(obs->isRaggedDim, 1);
    EXPECT_EQ(varName(*r, obs->rowSizeVarIndex), "rowSize");
    EXPECT_EQ(r->sampleCountNcVar(obs->id), rows);
}

// Every attribute type, an unlimited dimension and a scalar variable.
const QByteArray goldenCdl = R"(netcdf golden {
dimensions:
	t = UNLIMITED ;
	n = 3 ;
variables:
	double t(t) ;
		t:units = "days since 1950-01-01" ;
	float v(t, n) ;
		v:b = 1b, -2b ;
		v:s = 3s ;
		v:i = 4, 5 ;
		v:f = 1.5f ;
		v:d = 2.25, 100. ;
		v:c = "text  " ;
		string v:str = "a", "b" ;
		v:ub = 7ub ;
		v:i64 = 9LL ;
		v:name = "%s%n" ;
	int depth ;
		depth:long_name = "Depth" ;

// global attributes:
		:title = "golden" ;
		string :Conventions = "CF" ;
data:
 t = 0, 1 ;
}
)";

const QByteArray goldenInfo = "netcdf golden {\n"
                              "dimensions:\n"
                              "\tt = UNLIMITED ; // (2 currently)\n"
                              "\tn = 3 ;\n"
                              "variables:\n"
                              "\tdouble t(t) ;\n"
                              "\t\tt:units = \"days since 1950-01-01\" ;\n"
                              "\tfloat v(t, n) ;\n"
                              "\t\tv:b = 1b, 254b ;\n"
                              "\t\tv:s = 3s ;\n"
                              "\t\tv:i = 4, 5 ;\n"
                              "\t\tv:f = 1.5f ;\n"
                              "\t\tv:d = 2.25, 100. ;\n"
                              "\t\tv:c = \"text\" ;\n"
                              "\t\tstring v:str = \"a\" \"b\";\n"
                              "\t\tv:ub = ;\n"
                              "\t\tv:i64 = ;\n"
                              "\t\tv:name = \"%s%n\" ;\n"
                              "\tint depth(depth) ;\n"
                              "\t\tdepth:long_name = \"Depth\" ;\n"
                              "\n// global attributes:\n"
                              "\t\t:title = \"golden\" ;\n"
                              "\t\tstring :Conventions = \"CF\";\n"
                              "}\n";

TEST(RNetCdfFileReaderListing, InfoOfEveryAttributeTypeIsTheGoldenText)
{
    QTemporaryDir dir;
    const QString path = ncgenFile(dir.path(), "golden", goldenCdl);
    bool ok = false;
    const auto r = analysedReader(path, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(fileBytes(dir.filePath("golden.Data/info")).toStdString(), goldenInfo.toStdString());
    // A string "Conventions" is not the file's conventions; a local file has no "settings".
    EXPECT_TRUE(r->conventions.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("golden.Data/settings")));
    EXPECT_FALSE(r->writeRemoteSettings());
}

TEST(RNetCdfFileReaderListing, UrlWrittenToSettingsHasNoUserInformation)
{
    QTemporaryDir dir;
    RNetCdfFileReader r(nullptr, "https://someone:secret@example.org/thredds/dodsC/sst.nc", QString(), dir.path());
    EXPECT_TRUE(r.isRemote);
    EXPECT_EQ(r.baseDir, dir.filePath("remote/sst/sst.Data/"));
    ASSERT_TRUE(r.writeRemoteSettings());
    const QByteArray text = fileBytes(dir.filePath("remote/sst/sst.Data/settings"));
    EXPECT_FALSE(text.contains("secret"));
    EXPECT_FALSE(text.contains("someone"));
    RConfig settings(dir.filePath("remote/sst/sst.Data/settings"), nullptr, "Remote");
    EXPECT_EQ(settings.getEntry("URL"), "https://example.org/thredds/dodsC/sst.nc");
}

struct Declaration
{
    QString type;
    QString name;
    QStringList dims;
    bool operator==(const Declaration& o) const { return type == o.type && name == o.name && dims == o.dims; }
};

// The dimension lines and variable declarations of the root group of a CDL header.
void parseHeader(const QString& text, QStringList& dimLines, QList<Declaration>& vars)
{
    const int dimStart = text.indexOf("\ndimensions:\n");
    const int varStart = text.indexOf("\nvariables:\n");
    int end = text.indexOf(QRegularExpression("\n(// global attributes:|group:|\\})"), varStart + 1);
    if (dimStart < 0 || varStart < 0)
        return;
    if (end < 0)
        end = text.size();
    for (const QString& line : text.mid(dimStart + 13, varStart - dimStart - 13).split('\n'))
        if (line.startsWith('\t'))
            dimLines << line;
    static const QRegularExpression declaration("^\\t(?!\\t)(\\S+) ([^\\s(]+)(?:\\((.*)\\))? ;$");
    for (const QString& line : text.mid(varStart, end - varStart).split('\n')) {
        const QRegularExpressionMatch m = declaration.match(line);
        if (m.hasMatch())
            vars.append({m.captured(1), m.captured(2),
                         m.captured(3).isEmpty() ? QStringList() : m.captured(3).split(", ")});
    }
}

QStringList realNetCdfSamples()
{
    QStringList files;
    QDirIterator it(sharedDataDir() + "samples", {"*.nc"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

TEST(RNetCdfFileReaderListing, DimensionsAndVariablesOfRealFilesAgreeWithNcdump)
{
    const QStringList files = realNetCdfSamples();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QTemporaryDir dir;
        const QString copy = dir.filePath(QFileInfo(file).fileName());
        ASSERT_TRUE(QFile::copy(file, copy));
        bool ok = false;
        const auto r = analysedReader(copy, &ok);
        ASSERT_TRUE(ok);
        QStringList ourDims;
        QList<Declaration> ourVars;
        parseHeader("\n" + QString::fromUtf8(fileBytes(r->baseDir + "info")), ourDims, ourVars);
        QStringList theirDims;
        QList<Declaration> theirVars;
        parseHeader(ncdumpText({"-h", copy}), theirDims, theirVars);
        EXPECT_EQ(ourDims, theirDims);
        ASSERT_EQ(ourVars.size(), theirVars.size());
        for (int i = 0; i < ourVars.size(); ++i) {
            // A scalar lists its own pseudo dimension.
            Declaration expected = theirVars[i];
            if (expected.dims.isEmpty())
                expected.dims = QStringList{expected.name};
            EXPECT_EQ(ourVars[i].type, expected.type) << expected.name.toStdString();
            EXPECT_EQ(ourVars[i].name, expected.name);
            EXPECT_EQ(ourVars[i].dims, expected.dims) << expected.name.toStdString();
        }
    }
}

TEST(RNetCdfFileReaderAnalysis, WorldOceanDatabaseFileIsRaggedWithEveryRowSizeLinked)
{
    const QString file = sharedDataDir() + "samples/wod/ocldb1570984477.6279_OSD.nc";
    QTemporaryDir dir;
    const QString copy = dir.filePath("wod.nc");
    ASSERT_TRUE(QFile::copy(file, copy));
    bool ok = false;
    const auto r = analysedReader(copy, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(r->raggedMode, 1);
    int counted = 0;
    for (const auto& v : r->variables) {
        if (!v->sampleDimension[0])
            continue;
        SCOPED_TRACE(v->name);
        ++counted;
        ASSERT_GE(v->sampleDimIndex, 0);
        const RNcDimension& d = r->dimensions[v->sampleDimIndex];
        EXPECT_STREQ(d.name, v->sampleDimension);
        EXPECT_EQ(d.isRaggedDim, 1);
        EXPECT_EQ(varName(*r, d.rowSizeVarIndex), QString::fromLatin1(v->name));
        double sum = 0;
        const uint64_t rows = r->dataCount(*v);
        for (uint64_t k = 0; k < rows; ++k)
            sum += v->data[k];
        EXPECT_EQ(sum, double(d.length));
        EXPECT_EQ(v->rowOffsets[rows - 1] + uint64_t(v->data[rows - 1]), d.length);
    }
    EXPECT_GT(counted, 1);
}

// Analysis, automatic connection and emulation on damaged copies: refused or set up, never more.
// Classic files only: the HDF5 library beneath netCDF-4 files frees bad pointers on some damage.
TEST(RNetCdfFileReaderMutation, DamagedRealFilesAreRefusedOrSetUp)
{
    const QStringList files = realNetCdfSamples();
    ASSERT_FALSE(files.isEmpty());
    uint32_t seed = 6700;
    for (const QString& file : files) {
        const QByteArray original = fileBytes(file);
        if (!original.startsWith("CDF"))
            continue;
        for (const FileMutation& m : fileMutations(original, seed++, 12)) {
            SCOPED_TRACE((QFileInfo(file).fileName() + ": " + m.what).toStdString());
            QTemporaryDir dir;
            const QString path = dir.filePath("m.nc");
            writeFile(path, m.bytes);
            bool ok = false;
            const auto r = analysedReader(path, &ok);
            if (!ok)
                continue;
            for (RNcDimension& d : r->dimensions)
                d.isUsed = 1;
            r->setVariablesUsedStatus();
            QELCollectionInfo description(RMetaVarInfoSet::mandatoryMetaVars(NETCDF), QELVarPtrList(), 0, {},
                                          QELCollection::GeneralField, QELCollection::GeneralType,
                                          QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
            r->autoConnectTargetMetaVars(&description);
            r->setCoordinates();
            int primary = -1;
            for (size_t i = 0; i < r->variables.size() && primary < 0; ++i)
                if (r->dimensions[r->variables[i]->dimIds[0]].type == 2)
                    primary = int(i);
            r->setPrimaryVarInfo(primary, 0, 0);
            if (r->setupEmulation(&description)) {
                int defining = -1;
                const int n = r->stationCount(defining, nullptr);
                EXPECT_GT(n, 0);
                r->setStation(0);
                r->setStation(n - 1);
                r->mapDomain(false);
            }
        }
    }
}

} // namespace
