#include "collops/RCollection.h"

#include "collection/QELSampleFilter.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "util/RProgress.h"
#include "util/System.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "TestCollections.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <netcdf.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;
using Q = QELQualityFlagSet;
constexpr double miss = -1e10;
const float floatFill = -1e10f;

// The base reports into these before a member could exist.
QEL::Status buildStatus = QEL::NoErr;
QString buildMessage;

// Twice the depth, as a derived variable of the view would give it.
class TwiceDepth : public RDrvdVariable
{
public:
    TwiceDepth() : RDrvdVariable(buildStatus, buildMessage, nullptr, "Twice Depth", "m", DRVDVART::EXPRESSION, 2, {0}, {}, {}, {}, nullptr) { }
    int calcValues(RStation* station, bool filtered) override
    {
        const int n = station->sampleCount();
        const double* depth = station->data(station->collection()->dataVar(0), filtered);
        double* out = station->data(this, filtered);
        for (int i = 0; i < n; ++i)
            out[i] = depth[i] == miss ? miss : 2 * depth[i];
        station->setDataCountDrvdVar(varID(), n);
        return n;
    }
};

// Meta variables beyond the mandatory ones and the data variables of the fixture; ids follow the order.
enum Data { Depth, Temperature, Oxygen, Label, Code, Count, Ucount, Big, Small, Signed };

QList<V*> fixtureMetaVars()
{
    QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    metas << new V("Reference", "", 0, Q::QEL, V::METAREFERENCE, V::TEXT, 21);
    metas << new V("Bot. Depth", "m", 1, Q::QEL, V::METABOTDEPTH, V::FLOAT);
    metas << new V("Project", "", 0, Q::QEL, V::METAPROJECT, V::INDEXED_TEXT);
    return metas;
}

QList<V*> fixtureDataVars()
{
    return {new V("Depth", "m", 1, Q::ARGO, V::BASIC, V::FLOAT),
            new V("Temperature", "°C", 3, Q::SEADATANET, V::BASIC, V::FLOAT),
            new V("Oxygen", "µmol/kg", 2, Q::QEL, V::BASIC, V::DOUBLE),
            new V("Label", "", 0, Q::QEL, V::BASIC, V::TEXT, 2),
            new V("Code", "", 0, Q::QEL, V::BASIC, V::INDEXED_TEXT),
            new V("Count", "", 0, Q::QEL, V::BASIC, V::SHORT),
            new V("Ucount", "", 0, Q::QEL, V::BASIC, V::UNSIGNED_SHORT),
            new V("Big", "", 0, Q::QEL, V::BASIC, V::UNSIGNED_INTEGER),
            new V("Small", "", 0, Q::QEL, V::BASIC, V::BYTE),
            new V("Signed", "", 0, Q::QEL, V::BASIC, V::SIGNED_BYTE)};
}

struct StationSpec
{
    QString cruise;
    double lon, year, month, day, hour;
    int samples;
};

// Two stations: 1990-07-02T06:00 with three samples and 1991-03-01T12:00 with two.
const StationSpec stationSpecs[] = {{"CRU01", 200.0, 1990, 7, 2, 6, 3}, {"CRU02", 10.5, 1991, 3, 1, 12, 2}};

// What the python3-netcdf4 and xarray script reads from a file; empty when python3 is missing.
QJsonObject pythonDump(const QString& path)
{
    const QString script = QDir::cleanPath(testDataDir() + "../import/netcdf/nc_export_dump.py");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {script, path});
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 with netCDF4 and xarray failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

bool pythonAvailable()
{
    return QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable();
}

// A variable of the dump by name.
QJsonObject dumpVar(const QJsonObject& dump, const QString& name)
{
    for (const QJsonValue& v : dump["vars"].toArray())
        if (v.toObject()["name"].toString() == name)
            return v.toObject();
    return {};
}

QStringList names(const QJsonArray& pairs)
{
    QStringList list;
    for (const QJsonValue& p : pairs)
        list << (p.isArray() ? p.toArray().at(0).toString() : p.toObject()["name"].toString());
    return list;
}

QJsonValue attr(const QJsonObject& var, const QString& name)
{
    for (const QJsonValue& p : var["attrs"].toArray())
        if (p.toArray().at(0).toString() == name)
            return p.toArray().at(1);
    return QJsonValue(QJsonValue::Undefined);
}

// The attribute names of a variable (NC_GLOBAL for the file's) as netCDF-C lists them.
QStringList ncAttNames(int ncid, int varId)
{
    int n = 0;
    if (varId == NC_GLOBAL)
        nc_inq_natts(ncid, &n);
    else
        nc_inq_varnatts(ncid, varId, &n);
    QStringList list;
    char name[NC_MAX_NAME + 1];
    for (int i = 0; i < n; ++i)
        if (nc_inq_attname(ncid, varId, i, name) == NC_NOERR)
            list << QString::fromUtf8(name);
    return list;
}

QString ncText(int ncid, int varId, const char* att)
{
    size_t len = 0;
    if (nc_inq_attlen(ncid, varId, att, &len) != NC_NOERR)
        return QStringLiteral("<none>");
    QByteArray bytes(int(len), '\0');
    nc_get_att_text(ncid, varId, att, bytes.data());
    return QString::fromUtf8(bytes);
}

int ncVarId(int ncid, const char* name)
{
    int id = -1;
    return nc_inq_varid(ncid, name, &id) == NC_NOERR ? id : -1;
}

// The program's output, run with an argument list.
QString runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

class NetCdfExportTest : public ::testing::Test
{
protected:
    // A QELCF6 collection of the fixture's variables and stations, open, with the derived variable attached.
    void build(QELCollection::DataField field = QELCollection::Ocean,
               QELCollection::DataType type = QELCollection::Profiles, RProgress* progress = nullptr)
    {
        ASSERT_TRUE(dir.isValid());
        collPath = dir.filePath("Source.qel");
        QList<V*> datas = fixtureDataVars();
        datas[Temperature]->setCodesInCommentLabel(QStringLiteral("SDN:P01::TEMPPR01"));
        ASSERT_EQ(testcoll::createCollection(collPath, QELCF6, fixtureMetaVars(), datas, field, type), QEL::NoErr);
        coll = std::make_unique<RCollection>(collPath, QString(), progress);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        for (const StationSpec& s : stationSpecs)
            appendStation(s);
        coll->setDerivedVarSet(&set);
        derivedId = set.appendVar(new TwiceDepth, QEL::missINT32);
    }

    void appendStation(const StationSpec& spec)
    {
        RStation st(coll.get(), 16);
        st.initializeMetaVars();
        ASSERT_EQ(st.setMetaValue(V::METACRUISE, spec.cruise, '0'), QEL::NoErr);
        ASSERT_EQ(st.setMetaValue(V::METASTATION, QStringLiteral("Station_%1").arg(spec.samples), '0'), QEL::NoErr);
        ASSERT_EQ(st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0'), QEL::NoErr);
        ASSERT_EQ(st.setMetaValue(V::METAREFERENCE, QStringLiteral("réf"), '0'), QEL::NoErr);
        ASSERT_EQ(st.setMetaValue(V::METAPROJECT, QStringLiteral("PRJ%1X").arg(spec.samples), '0'), QEL::NoErr);
        testcoll::setMetaValues(st, {{V::METALONGITUDE, spec.lon},
                                     {V::METALATITUDE, 45.5},
                                     {V::METAYEAR, spec.year},
                                     {V::METAMONTH, spec.month},
                                     {V::METADAY, spec.day},
                                     {V::METAHOUR, spec.hour},
                                     {V::METAMINUTE, 0},
                                     {V::METASECOND, 0},
                                     {V::METABOTDEPTH, 1000}});
        const int n = spec.samples;
        const QByteArray flags = QByteArray("123").left(n);
        auto set = [&](int id, std::vector<double> values) {
            values.resize(size_t(n));
            ASSERT_EQ(st.setRawValues(coll->dataVar(id), n, values.data(), flags.constData()), QEL::NoErr);
        };
        set(Depth, {1, 2, 3});
        set(Temperature, {10.5, 11.25, miss});
        set(Oxygen, {200.125, 210, 220});
        set(Count, {1, -2, 3});
        set(Ucount, {1, 2, 65000});
        set(Big, {4000000000.0, 1, 2});
        set(Small, {1, 2, 250});
        set(Signed, {-1, 2, -100});
        ASSERT_EQ(st.setStringValues(coll->dataVar(Label), n, QStringList({"a", "b", ""}).mid(0, n), flags.constData()),
                  QEL::NoErr);
        ASSERT_EQ(st.setStringValues(coll->dataVar(Code), n, QStringList({"ABCDE", "xy", ""}).mid(0, n),
                                     flags.constData()),
                  QEL::NoErr);
        if (n == 3) {
            const double errors[3] = {0.1, 0.2, 0.3};
            ASSERT_EQ(st.setRawErrorValues(coll->dataVar(Temperature), 3, errors), QEL::NoErr);
            ASSERT_EQ(st.setInfoStringValues(coll->dataVar(Temperature), 3, {"é", "good value", ""}), QEL::NoErr);
        }
        ASSERT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }

    QList<int> allDataIds() const
    {
        QList<int> ids;
        for (int i = 0; i < coll->dataVarCount(); ++i)
            ids << i;
        return ids << derivedId;
    }
    QList<int> extendedIds() const { return coll->extendedMetaVarIdList(); }

    // The default options of the command: data flags, errors and infos, no metadata flags.
    int exportTo(const QString& path, const std::vector<int>& ids, QString& error,
                 LongitudeRange range = LonRange0To360, QList<int> dataIds = {})
    {
        if (dataIds.isEmpty())
            dataIds = allDataIds();
        return coll->exportAsNetCDF(path, range, nullptr, false, true, true, true, extendedIds(), dataIds, ids.data(),
                                    int(ids.size()), QStringLiteral("Quelara 5.2.1 64 bit linux"), include(), user(),
                                    error);
    }
    QString include() const { return dir.filePath("include") + "/"; }
    QString user() const { return dir.filePath("user") + "/"; }

    QTemporaryDir dir;
    QString collPath;
    std::unique_ptr<RCollection> coll;
    RDrvdVarSet set;
    int derivedId = -1;
};

} // namespace

TEST_F(NetCdfExportTest, FileFollowsTheLayoutWithItsAttributesAndSideFile)
{
    build();
    const QString path = dir.filePath("out/data_from_Source.nc");
    QDir().mkpath(dir.filePath("out"));
    QString error;
    // Station id 7 lies beyond the two stations: its row stays filled.
    ASSERT_EQ(exportTo(path, {0, 1, 7}, error), 2) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(set.size(), 1) << "the time variable is removed again";
    EXPECT_TRUE(QDir(dir.filePath("out")).entryList(QDir::Hidden | QDir::Files).size() == 2)
        << QDir(dir.filePath("out")).entryList(QDir::Hidden | QDir::Files).join(", ").toStdString();

    int ncid = -1;
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
    int format = 0, mode = 0;
    ASSERT_EQ(nc_inq_format_extended(ncid, &format, &mode), NC_NOERR);
    EXPECT_EQ(format, NC_FORMATX_NC4);
    EXPECT_TRUE(mode & NC_NETCDF4);
    EXPECT_FALSE(mode & NC_CLASSIC_MODEL);

    // Dimensions: the stations handed in, the longest station, one per text length of two and more.
    int ndims = 0, unlimited = -2;
    ASSERT_EQ(nc_inq(ncid, &ndims, nullptr, nullptr, &unlimited), NC_NOERR);
    EXPECT_EQ(unlimited, -1);
    QMap<QString, size_t> dims;
    for (int d = 0; d < ndims; ++d) {
        char name[NC_MAX_NAME + 1];
        size_t len = 0;
        ASSERT_EQ(nc_inq_dim(ncid, d, name, &len), NC_NOERR);
        dims.insert(name, len);
    }
    const QMap<QString, size_t> expectedDims
        = {{"N_STATIONS", 3}, {"N_SAMPLES", 3}, {"STRING5", 5}, {"STRING10", 10}, {"STRING20", 20}};
    EXPECT_EQ(dims, expectedDims);
    char first[NC_MAX_NAME + 1], second[NC_MAX_NAME + 1];
    nc_inq_dimname(ncid, 0, first);
    nc_inq_dimname(ncid, 1, second);
    EXPECT_STREQ(first, "N_STATIONS");
    EXPECT_STREQ(second, "N_SAMPLES");

    // Variables in definition order.
    int nvars = 0;
    ASSERT_EQ(nc_inq_nvars(ncid, &nvars), NC_NOERR);
    QStringList varNames;
    for (int v = 0; v < nvars; ++v) {
        char name[NC_MAX_NAME + 1];
        nc_inq_varname(ncid, v, name);
        varNames << name;
    }
    const QStringList expectedNames
        = {"metavar1", "metavar2", "metavar3", "longitude", "latitude", "metavar4", "metavar5", "metavar6", "date_time",
           "var1",     "var1_qc",  "var2",     "var2_qc",   "var2_err", "var2_info", "var3",    "var3_qc",  "var4",
           "var4_qc",  "var5",     "var5_qc",  "var6",      "var6_qc",  "var7",     "var7_qc",  "var8",     "var8_qc",
           "var9",     "var9_qc",  "var10",    "var10_qc",  "var11",    "var11_qc"};
    EXPECT_EQ(varNames, expectedNames);

    // Attributes and their order.
    const QStringList valueAtts = {"long_name", "units", "comment", "ancillary_variables", "C_format", "FORTRAN_format",
                                   "_FillValue"};
    const QStringList flagAtts = {"long_name", "standard_name", "comment", "flag_values", "flag_meanings", "_FillValue"};
    const struct
    {
        const char* var;
        QStringList atts;
    } attCases[] = {
        {"var1", QStringList{"positive"} + valueAtts},
        {"var2", valueAtts},
        {"var2_qc", flagAtts},
        {"var2_err", {"long_name", "units", "comment", "C_format", "FORTRAN_format", "_FillValue"}},
        {"var2_info", {"long_name", "units", "comment", "C_format", "FORTRAN_format"}},
        {"var4", {"long_name", "units", "comment", "ancillary_variables"}},
        {"var5", {"long_name", "units", "comment", "ancillary_variables"}},
        {"metavar1", {"long_name", "units", "comment"}},
        {"metavar5", {"long_name", "units", "comment", "C_format", "FORTRAN_format", "_FillValue"}},
        {"longitude", {"long_name", "standard_name", "units", "comment", "C_format", "FORTRAN_format", "_FillValue"}},
        {"date_time", {"long_name", "standard_name", "units", "comment", "C_format", "FORTRAN_format", "_FillValue"}},
    };
    for (const auto& c : attCases)
        EXPECT_EQ(ncAttNames(ncid, ncVarId(ncid, c.var)), c.atts) << c.var;
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var1"), "positive"), "down");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var2"), "units"), "°C");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var3"), "units"), "µmol/kg");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var2"), "ancillary_variables"), "var2_qc var2_err var2_info");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var1"), "ancillary_variables"), "var1_qc");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var2"), "C_format"), "%.3f");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var2"), "FORTRAN_format"), "F12.3");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var2_qc"), "long_name"), "Quality flag of Temperature");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var2_qc"), "standard_name"), "status_flag");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "var2_info"), "long_name"), "Info string of Temperature");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "date_time"), "units"), "days since 1990-01-01 00:00:00 UTC");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "date_time"), "long_name"), "Decimal Gregorian Days of the station");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "date_time"), "C_format"), "%.5f");
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "latitude"), "standard_name"), "latitude");

    // Types and fill values.
    const struct
    {
        const char* var;
        nc_type type;
        double fill; // NaN: none
    } typeCases[] = {
        {"var1", NC_FLOAT, double(floatFill)},  {"var3", NC_DOUBLE, miss},     {"var4", NC_CHAR, NAN},
        {"var5", NC_CHAR, NAN},                 {"var6", NC_SHORT, -32768},    {"var7", NC_USHORT, 65535},
        {"var8", NC_UINT, 4294967295.0},        {"var9", NC_UBYTE, 255},       {"var10", NC_BYTE, 127},
        {"var11", NC_DOUBLE, miss},             {"var2_qc", NC_BYTE, NAN},     {"date_time", NC_DOUBLE, miss},
        {"metavar1", NC_CHAR, NAN},             {"var2_info", NC_CHAR, NAN},
    };
    for (const auto& c : typeCases) {
        SCOPED_TRACE(c.var);
        const int id = ncVarId(ncid, c.var);
        nc_type type = NC_NAT;
        ASSERT_EQ(nc_inq_vartype(ncid, id, &type), NC_NOERR);
        EXPECT_EQ(type, c.type);
        double fill = 0;
        const int status = nc_get_att_double(ncid, id, "_FillValue", &fill);
        if (std::isnan(c.fill)) {
            if (type == NC_CHAR)
                EXPECT_EQ(status, NC_ENOTATT);
        } else {
            ASSERT_EQ(status, NC_NOERR);
            EXPECT_EQ(fill, c.fill);
        }
    }
    // Flags fill with the missing flag of their scheme, as a byte.
    signed char qcFill = 0;
    ASSERT_EQ(nc_get_att_schar(ncid, ncVarId(ncid, "var2_qc"), "_FillValue", &qcFill), NC_NOERR);
    EXPECT_EQ(qcFill, Q(Q::SEADATANET).missQfVal());

    // Chunks of at most ten stations, all samples and whole strings; deflate 5 with shuffle everywhere.
    const struct
    {
        const char* var;
        std::vector<size_t> chunks;
    } chunkCases[] = {{"var2", {3, 3}}, {"var5", {3, 3, 5}}, {"var2_info", {3, 3, 10}}, {"metavar2", {3, 20}},
                      {"date_time", {3}}, {"var4", {3, 3}}, {"var4_qc", {3, 3}}};
    for (const auto& c : chunkCases) {
        int storage = -1;
        size_t chunks[3] = {0, 0, 0};
        ASSERT_EQ(nc_inq_var_chunking(ncid, ncVarId(ncid, c.var), &storage, chunks), NC_NOERR);
        EXPECT_EQ(storage, NC_CHUNKED) << c.var;
        EXPECT_EQ(std::vector<size_t>(chunks, chunks + c.chunks.size()), c.chunks) << c.var;
    }
    for (const QString& name : varNames) {
        int shuffle = 0, deflate = 0, level = 0;
        ASSERT_EQ(nc_inq_var_deflate(ncid, ncVarId(ncid, name.toUtf8().constData()), &shuffle, &deflate, &level),
                  NC_NOERR);
        EXPECT_TRUE(shuffle && deflate && level == 5) << name.toStdString();
    }

    // Global attributes in order.
    EXPECT_EQ(ncAttNames(ncid, NC_GLOBAL),
              QStringList({"Conventions", "comment", "Creator", "CreateTime", "Software", "source",
                           "SourceLastModified", "DataField", "DataType", "featureType"}));
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "Conventions"), "CF-1.7");
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "comment"), "QEL NetCDF Export File V2.0");
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "Creator"), userName() + "@" + hostName());
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "Software"), "Quelara 5.2.1 64 bit linux");
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "source"), coll->filePath());
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "DataField"), "Ocean");
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "DataType"), "Profiles");
    EXPECT_EQ(ncText(ncid, NC_GLOBAL, "featureType"), "profile");
    EXPECT_TRUE(QDateTime::fromString(ncText(ncid, NC_GLOBAL, "CreateTime"), "yyyy-MM-ddTHH:mm:ss").isValid());
    nc_close(ncid);

    // The side file.
    const QByteArray side = "nc Variable\tVariable\tUnits\tDescription\n\n"
                            "metavar1\tCruise\t\t\n"
                            "metavar2\tStation\t\t\n"
                            "metavar3\tType\t\t\n"
                            "longitude\tLongitude\tdegrees_east\t\n"
                            "latitude\tLatitude\tdegrees_north\t\n"
                            "metavar4\tReference\t\t\n"
                            "metavar5\tBot. Depth\tm\t\n"
                            "metavar6\tProject\t\t\n"
                            "date_time\tDecimal Gregorian Days of the station\tdays since 1990-01-01 00:00:00 UTC\t"
                            "Relative Gregorian Days with decimal part\n"
                            "\t\t\t\n"
                            "var1\tDepth\tm\t\n"
                            "var2\tTemperature\t°C\tCodes: SDN:P01::TEMPPR01\n"
                            "var3\tOxygen\tµmol/kg\t\n"
                            "var4\tLabel\t\t\n"
                            "var5\tCode\t\t\n"
                            "var6\tCount\t\t\n"
                            "var7\tUcount\t\t\n"
                            "var8\tBig\t\t\n"
                            "var9\tSmall\t\t\n"
                            "var10\tSigned\t\t\n"
                            "var11\tTwice Depth\tm\t\n";
    EXPECT_EQ(QString::fromUtf8(fileBytes(dir.filePath("out/data_from_Source_nc_variables.txt"))),
              QString::fromUtf8(side));

    // The field's own tools.
    const QString kind = runTool(QStringLiteral("ncdump"), {QStringLiteral("-k"), path}).trimmed();
    if (!kind.isEmpty()) {
        EXPECT_EQ(kind, "netCDF-4");
        const QString header = runTool(QStringLiteral("ncdump"), {QStringLiteral("-h"), path});
        EXPECT_TRUE(header.contains("var2:units = \"°C\" ;")) << header.toStdString();
        EXPECT_TRUE(header.contains("char var5(N_STATIONS, N_SAMPLES, STRING5) ;")) << header.toStdString();
        EXPECT_TRUE(header.contains(":featureType = \"profile\" ;"));
    }
}

TEST_F(NetCdfExportTest, ValuesReadByNetCdf4AndXarrayEqualTheCollection)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "no /usr/bin/python3";
    build();
    const QString path = dir.filePath("values.nc");
    QString error;
    ASSERT_EQ(exportTo(path, {0, 1, 7}, error), 2) << error.toStdString();
    const QJsonObject dump = pythonDump(path);
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_EQ(dump["model"].toString(), "NETCDF4");

    auto row = [&](const char* var, int station) { return dumpVar(dump, var)["values"].toArray().at(station).toArray(); };
    auto numbers = [&](const char* var, int station) {
        std::vector<double> list;
        for (const QJsonValue& v : row(var, station))
            list.push_back(v.toDouble());
        return list;
    };
    auto strings = [&](const char* var, int station) {
        QStringList list;
        for (const QJsonValue& v : row(var, station))
            list << v.toString();
        return list;
    };
    const double ff = double(floatFill);
    // Samples beyond a station's count and the unreadable station's row hold the fill values.
    EXPECT_EQ(numbers("var1", 0), std::vector<double>({1, 2, 3}));
    EXPECT_EQ(numbers("var1", 1), std::vector<double>({1, 2, ff}));
    EXPECT_EQ(numbers("var1", 2), std::vector<double>({ff, ff, ff}));
    EXPECT_EQ(numbers("var2", 0), std::vector<double>({10.5, 11.25, ff}));
    EXPECT_EQ(numbers("var2_err", 0)[1], double(0.2f));
    EXPECT_EQ(numbers("var3", 0), std::vector<double>({200.125, 210, 220}));
    EXPECT_EQ(numbers("var3", 2), std::vector<double>({miss, miss, miss}));
    EXPECT_EQ(numbers("var6", 0), std::vector<double>({1, -2, 3}));
    EXPECT_EQ(numbers("var6", 1)[2], -32768);
    EXPECT_EQ(numbers("var7", 0), std::vector<double>({1, 2, 65000}));
    EXPECT_EQ(numbers("var8", 0), std::vector<double>({4000000000.0, 1, 2}));
    EXPECT_EQ(numbers("var8", 2)[0], 4294967295.0);
    EXPECT_EQ(numbers("var9", 0), std::vector<double>({1, 2, 250}));
    EXPECT_EQ(numbers("var10", 0), std::vector<double>({-1, 2, -100}));
    EXPECT_EQ(numbers("var10", 1)[2], 127);
    EXPECT_EQ(numbers("var11", 0), std::vector<double>({2, 4, 6}));
    EXPECT_EQ(strings("var2_info", 0), QStringList({"é", "good value", ""}));
    EXPECT_EQ(strings("var5", 0), QStringList({"ABCDE", "xy", ""}));
    EXPECT_EQ(strings("var5", 2), QStringList({"", "", ""}));
    EXPECT_EQ(strings("var4", 0), QStringList({"a", "b", ""}));
    const QJsonArray cruise = dumpVar(dump, "metavar1")["values"].toArray();
    EXPECT_EQ(cruise.at(0).toString(), "CRU01");
    EXPECT_EQ(cruise.at(2).toString(), "");
    EXPECT_EQ(dumpVar(dump, "metavar4")["values"].toArray().at(0).toString(), "réf");
    EXPECT_EQ(dumpVar(dump, "metavar6")["values"].toArray().at(1).toString(), "PRJ2X");
    EXPECT_EQ(dumpVar(dump, "longitude")["values"].toArray().at(0).toDouble(), 200.0);

    // Flags as byte codes: stored flags in their scheme, the missing flag beyond the count, derived
    // flags mapped into the primary variable's scheme.
    const Q seadatanet(Q::SEADATANET), argo(Q::ARGO);
    // The missing value keeps the flag it was stored with.
    EXPECT_EQ(numbers("var2_qc", 0), std::vector<double>({'1', '2', '3'}));
    EXPECT_EQ(numbers("var1_qc", 0), std::vector<double>({'1', '2', '3'}));
    EXPECT_EQ(numbers("var2_qc", 1), std::vector<double>({'1', '2', double(seadatanet.missQfVal())}));
    const double mapped = Q(Q::QEL).mapTo('1', argo);
    EXPECT_EQ(numbers("var11_qc", 0), std::vector<double>({mapped, mapped, mapped}));
    std::vector<double> argoValues;
    for (const QJsonValue& v : attr(dumpVar(dump, "var11_qc"), "flag_values").toArray())
        argoValues.push_back(v.toDouble());
    EXPECT_EQ(argoValues, argo.valuesAsDouble());
    EXPECT_EQ(attr(dumpVar(dump, "var11_qc"), "flag_meanings").toString(), argo.descriptionsAsNcString());

    // 1990-07-02T06:00 is day 182.25 of a reference year of 1990.
    const QJsonArray times = dumpVar(dump, "date_time")["values"].toArray();
    EXPECT_EQ(times.at(0).toDouble(), 182.25);
    EXPECT_EQ(times.at(2).toDouble(), miss);

    // xarray decodes the CF attributes: times, fill values as NaN.
    const QJsonObject decoded = dump["xarray"].toObject();
    const QJsonArray isoTimes = decoded["date_time"].toArray();
    ASSERT_EQ(isoTimes.size(), 3);
    EXPECT_EQ(isoTimes.at(0).toString(), "1990-07-02T06:00:00");
    EXPECT_EQ(isoTimes.at(1).toString(), "1991-03-01T12:00:00");
    EXPECT_TRUE(isoTimes.at(2).isNull());
    const QJsonArray temperature = decoded["var2"].toArray();
    EXPECT_EQ(temperature.at(0).toArray(), QJsonArray({10.5, 11.25, QJsonValue()}));
    EXPECT_EQ(temperature.at(2).toArray(), QJsonArray({QJsonValue(), QJsonValue(), QJsonValue()}));
}

TEST_F(NetCdfExportTest, FeatureTypeAndPositiveFollowTheCollectionKind)
{
    // Temperature's P01 code is a primary variable of ocean profiles in the user's settings.
    writeFile(dir.filePath("user/import/sdn_import_settings.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Settings>\n<PrimaryVarAttributes>"
              "<Entry code=\"SDN:P01::TEMPPR01\" value=\"collection_T,Ocean,Profiles\"/>"
              "</PrimaryVarAttributes>\n</Settings>\n");
    const struct
    {
        QELCollection::DataField field;
        QELCollection::DataType type;
        const char* featureType; // null: none
        QStringList positive;
    } cases[] = {
        {QELCollection::Ocean, QELCollection::Profiles, "profile", {"var1"}},
        {QELCollection::Ocean, QELCollection::TimeSeries, "timeSeries", {"var2"}},
        {QELCollection::Ocean, QELCollection::Trajectories, nullptr, {"var2"}},
        {QELCollection::GeneralField, QELCollection::GeneralType, nullptr, {"var2"}},
        {QELCollection::Atmosphere, QELCollection::Profiles, "profile", {"var2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((QELCollection::dataFieldName(c.field) + " " + QELCollection::dataTypeName(c.type)).toStdString());
        coll.reset();
        set.clear(false);
        QFile::remove(dir.filePath("Source.qel"));
        RCollection::removeCollection(dir.filePath("Source.qel"), true);
        build(c.field, c.type);
        const QString path = dir.filePath("kind.nc");
        QString error;
        ASSERT_EQ(exportTo(path, {0, 1}, error), 2) << error.toStdString();
        int ncid = -1;
        ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
        EXPECT_EQ(ncText(ncid, NC_GLOBAL, "featureType"), c.featureType ? c.featureType : "<none>");
        EXPECT_EQ(ncText(ncid, NC_GLOBAL, "DataField"), QELCollection::dataFieldName(c.field));
        EXPECT_EQ(ncText(ncid, NC_GLOBAL, "DataType"), QELCollection::dataTypeName(c.type));
        QStringList positive;
        for (const char* name : {"var1", "var2", "var3", "var11", "metavar5"})
            if (ncText(ncid, ncVarId(ncid, name), "positive") == "down")
                positive << name;
        EXPECT_EQ(positive, c.positive);
        nc_close(ncid);
    }
}

TEST_F(NetCdfExportTest, ProgressOpensFromEightyOneStationsAndAnAbortKeepsTheStationsWritten)
{
    struct Recorder
    {
        bool onReport(double percentage, RProgress::Task task, int, bool)
        {
            if (task == RProgress::ExportingStationData)
                percentages.push_back(percentage);
            return abortAt > 0 && int(percentages.size()) >= abortAt + 1;
        }
        std::vector<double> percentages;
        int abortAt = 0;
    } recorder;
    RProgress progress(RProgress::Callback(&recorder, &Recorder::onReport));
    build(QELCollection::Ocean, QELCollection::Profiles, &progress);
    const struct
    {
        int stations;
        int abortAt;
        int written;
        double firstStep; // percentage after the first step; 0: no level
    } cases[] = {{80, 0, 80, 0}, {81, 0, 81, 20}, {100, 2, 20, 100.0 / 6}};
    // The level's opening reports before the steps.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stations);
        recorder.percentages.clear();
        recorder.abortAt = c.abortAt;
        std::vector<int> ids;
        for (int i = 0; i < c.stations; ++i)
            ids.push_back(i % 2);
        const QString path = dir.filePath("progress.nc");
        QString error;
        EXPECT_EQ(exportTo(path, ids, error), c.written);
        EXPECT_TRUE(error.isEmpty());
        if (c.firstStep == 0) {
            EXPECT_TRUE(recorder.percentages.empty());
        } else {
            ASSERT_GE(recorder.percentages.size(), 2u);
            EXPECT_EQ(recorder.percentages.front(), 0);
            EXPECT_NEAR(recorder.percentages[1], c.firstStep, 1e-9);
        }
        // The file holds the stations written so far, the rest as fill values.
        int ncid = -1;
        ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
        size_t n = 0;
        int dim = -1;
        nc_inq_dimid(ncid, "N_STATIONS", &dim);
        nc_inq_dimlen(ncid, dim, &n);
        EXPECT_EQ(n, size_t(c.stations));
        std::vector<float> depth(n * 3);
        ASSERT_EQ(nc_get_var_float(ncid, ncVarId(ncid, "var1"), depth.data()), NC_NOERR);
        int rows = 0;
        for (size_t s = 0; s < n; ++s)
            rows += depth[s * 3] == 1.0f;
        EXPECT_EQ(rows, c.written);
        nc_close(ncid);
        EXPECT_EQ(set.size(), 1);
    }
}

TEST_F(NetCdfExportTest, FailuresLeaveNoBrokenFileAndSayWhy)
{
    build();
    const QString old = dir.filePath("old.nc");
    const QByteArray oldBytes = "an older file the user keeps";
    struct Case
    {
        const char* name;
        std::vector<int> ids;
        QString path;
        int cut;
        bool withSet;
        QString error; // the start of it
    };
    const Case cases[] = {
        {"no readable station", {5, 6}, dir.filePath("none.nc"), 0, true, "No data to export."},
        // The reason in the user's words, and the system's.
        {"missing directory", {0}, dir.filePath("missing/x.nc"), 0, true,
         "Could not create netCDF export file... \nThe folder does not exist. (No such file or directory)"},
        // The library's own text follows.
        {"refused text", {0, 1}, old, 1, true, "Could not write netCDF export file... \n"},
        {"no derived variables", {0}, dir.filePath("noset.nc"), 0, false, "Could not create the time variable."},
    };
    const QString oldSide = dir.filePath("old_nc_variables.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFile(old, oldBytes));
        ASSERT_TRUE(writeFile(oldSide, "the older file's variables"));
        coll->setDerivedVarSet(c.withSet ? &set : nullptr);
        RCollection::netCdfExportStringCut() = c.cut;
        QString error;
        const QList<int> dataIds = c.withSet ? allDataIds() : QList<int>({0, 1});
        EXPECT_EQ(exportTo(c.path, c.ids, error, LonRange0To360, dataIds), 0);
        RCollection::netCdfExportStringCut() = 0;
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        EXPECT_GT(error.size(), c.error.endsWith('\n') ? c.error.size() : c.error.size() - 1);
        if (c.path != old)
            EXPECT_FALSE(QFileInfo::exists(c.path));
        EXPECT_EQ(fileBytes(old), oldBytes);
        EXPECT_EQ(set.size(), 1);
        // No temporary file stays behind.
        EXPECT_EQ(QDir(dir.path()).entryList({"*.part"}, QDir::Hidden | QDir::Files), QStringList());
        // A failed export leaves no variables list of its own; the older file keeps its own.
        const QString side = QFileInfo(c.path).dir().filePath(QFileInfo(c.path).completeBaseName()) + "_nc_variables.txt";
        if (c.path != old)
            EXPECT_EQ(fileBytesOrMissing(side), "<missing>");
        EXPECT_EQ(fileBytes(oldSide), "the older file's variables");
    }
    coll->setDerivedVarSet(&set);

    // Without station ids or data variables nothing at all happens.
    QString error = "unchanged";
    const int id = 0;
    EXPECT_EQ(coll->exportAsNetCDF(dir.filePath("empty.nc"), LonRange0To360, nullptr, false, true, true, true, {}, {},
                                   &id, 1, QString(), include(), user(), error),
              0);
    EXPECT_EQ(error, "unchanged");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("empty_nc_variables.txt")));
}

TEST_F(NetCdfExportTest, LongitudesFollowTheChosenRange)
{
    build();
    const struct
    {
        LongitudeRange range;
        float first, second;
    } cases[] = {{LonRange0To360, 200.0f, 10.5f}, {LonRangeMinus180To180, -160.0f, 10.5f}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("lon%1.nc").arg(int(c.range)));
        QString error;
        ASSERT_EQ(exportTo(path, {0, 1}, error, c.range), 2);
        int ncid = -1;
        ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
        float lon[2] = {0, 0};
        ASSERT_EQ(nc_get_var_float(ncid, ncVarId(ncid, "longitude"), lon), NC_NOERR);
        EXPECT_EQ(lon[0], c.first);
        EXPECT_EQ(lon[1], c.second);
        nc_close(ncid);
    }
}

TEST_F(NetCdfExportTest, StationsAroundAnUnreadableOneKeepTheirOwnRows)
{
    // Stations are written in blocks: an unreadable station in between ends one and stays filled.
    build();
    const QString path = dir.filePath("gap.nc");
    QString error;
    ASSERT_EQ(exportTo(path, {0, 7, 1, 0}, error, LonRangeMinus180To180), 3) << error.toStdString();
    int ncid = -1;
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
    float depth[4][3] = {};
    double times[4] = {};
    float lon[4] = {};
    ASSERT_EQ(nc_get_var_float(ncid, ncVarId(ncid, "var1"), &depth[0][0]), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(ncid, ncVarId(ncid, "date_time"), times), NC_NOERR);
    ASSERT_EQ(nc_get_var_float(ncid, ncVarId(ncid, "longitude"), lon), NC_NOERR);
    nc_close(ncid);
    const float ff = floatFill;
    const float expected[4][3] = {{1, 2, 3}, {ff, ff, ff}, {1, 2, ff}, {1, 2, 3}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(depth[k][i], expected[k][i]) << k << " " << i;
    // Each station's own time: 1990-07-02T06:00 and 1991-03-01T12:00.
    EXPECT_EQ(std::vector<double>(times, times + 4), std::vector<double>({182.25, miss, 424.5, 182.25}));
    EXPECT_EQ(std::vector<float>(lon, lon + 4), std::vector<float>({-160.0f, ff, 10.5f, -160.0f}));
}

TEST_F(NetCdfExportTest, SampleFilterBlanksRejectedValuesButNotErrorsOrFlags)
{
    build();
    QELSampleFilter filter;
    filter.setRangeFilter(Depth, 1.5, 10);
    const QString path = dir.filePath("filtered.nc");
    QString error;
    const int id = 0;
    ASSERT_EQ(coll->exportAsNetCDF(path, LonRange0To360, &filter, true, true, true, true, {}, {Depth, Temperature},
                                   &id, 1, QString(), include(), user(), error),
              1);
    int ncid = -1;
    ASSERT_EQ(nc_open(QFile::encodeName(path).constData(), NC_NOWRITE, &ncid), NC_NOERR);
    float depth[3], errors[3];
    signed char flags[3];
    ASSERT_EQ(nc_get_var_float(ncid, ncVarId(ncid, "var1"), depth), NC_NOERR);
    ASSERT_EQ(nc_get_var_float(ncid, ncVarId(ncid, "var2_err"), errors), NC_NOERR);
    ASSERT_EQ(nc_get_var_schar(ncid, ncVarId(ncid, "var1_qc"), flags), NC_NOERR);
    EXPECT_EQ(depth[0], floatFill);
    EXPECT_EQ(depth[1], 2.0f);
    EXPECT_EQ(errors[0], 0.1f);
    EXPECT_EQ(flags[0], '1');
    // Metadata flags give every metadata variable, the time included, a companion.
    EXPECT_GE(ncVarId(ncid, "metavar1_qc"), 0);
    EXPECT_GE(ncVarId(ncid, "longitude_qc"), 0);
    EXPECT_GE(ncVarId(ncid, "date_time_qc"), 0);
    EXPECT_EQ(ncText(ncid, ncVarId(ncid, "longitude"), "ancillary_variables"), "longitude_qc");
    // No extended metadata chosen: none exported.
    EXPECT_EQ(ncVarId(ncid, "metavar4"), -1);
    nc_close(ncid);
}

#include "import/ImportRunSupport.h"
#include "import/RImporter.h"

TEST(NetCdfExportRealFiles, ArgoProfilesKeepTheirPressuresAndTemperatures)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "no /usr/bin/python3";
    const QString script = QDir::cleanPath(testDataDir() + "../import/netcdf/nc_export_argo_check.py");
    const QStringList files = QDir(sharedDataDir() + "samples/argo/").entryList({"*.nc"}, QDir::Files, QDir::Name);
    int checked = 0;
    for (const QString& name : files) {
        // Trajectories and meta-data files hold no profiles.
        if (name.contains("traj") || name.contains("meta"))
            continue;
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString source = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/argo/" + name, source));
        QString collectionPath;
        {
            runtest::RunWindow win;
            win.batch = true;
            RImporter importer(&win, 121);
            importer.importData(source);
            ASSERT_TRUE(win.manager.isCollectionOpen());
            collectionPath = win.manager.collection()->filePath();
            win.manager.closeCollection(true, true);
        }
        RCollection coll(collectionPath);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RDrvdVarSet set;
        coll.setDerivedVarSet(&set);
        // B-Argo files hold no temperature: their oxygen stands in.
        QList<int> dataIds;
        QStringList argoNames;
        for (const char* argoName : {"PRES", "TEMP", "DOXY"}) {
            for (int id = 0; id < coll.dataVarCount(); ++id) {
                const QString comment = coll.dataVar(id)->commentLabel();
                if ((comment == QLatin1String(argoName) || comment.startsWith(QLatin1String(argoName) + " |"))
                    && argoNames.size() < 2) {
                    dataIds << id;
                    argoNames << argoName;
                }
            }
        }
        ASSERT_EQ(argoNames.size(), 2);
        ASSERT_EQ(argoNames.first(), "PRES");
        std::vector<int> ids(size_t(coll.stationCount()));
        for (int i = 0; i < coll.stationCount(); ++i)
            ids[size_t(i)] = i;
        const QString exported = dir.filePath("export.nc");
        QString error;
        ASSERT_EQ(coll.exportAsNetCDF(exported, LonRange0To360, nullptr, false, true, true, true,
                                      coll.extendedMetaVarIdList(), dataIds, ids.data(), int(ids.size()), "Quelara",
                                      QString(), QString(), error),
                  coll.stationCount())
            << error.toStdString();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), QStringList{script, source, exported} + argoNames);
        ASSERT_TRUE(python.waitForFinished(120000));
        const QString out = QString::fromUtf8(python.readAllStandardOutput());
        EXPECT_EQ(python.exitCode(), 0) << out.toStdString() << python.readAllStandardError().toStdString();
        EXPECT_EQ(out.section('\n', 0, 0), QStringLiteral("profiles %1").arg(coll.stationCount()));
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

namespace {
// Whether UDUNITS-2 parses the units: "udunits2 -H units -W ''" names their definition.
bool udunitsParses(const QString& units, QString* answer)
{
    QProcess udunits;
    udunits.start(QStringLiteral("udunits2"), {"-H", units, "-W", ""});
    if (!udunits.waitForFinished(30000))
        return false;
    *answer = QString::fromUtf8(udunits.readAllStandardOutput() + udunits.readAllStandardError()).trimmed();
    return udunits.exitCode() == 0 && !answer->contains("Don't recognize");
}
} // namespace

// Every exported units text of the Argo samples is plain text that a CF reader parses; the
// collection keeps its labels with their markup.
TEST(NetCdfExportRealFiles, ArgoUnitsArePlainTextThatUdunitsReads)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "no /usr/bin/python3";
    const bool udunits = QProcess::execute(QStringLiteral("udunits2"), {"-H", "m", "-W", "km"}) == 0;
    // What the readers' own units become, for a reader without the parser too.
    const QHash<QString, QString> expected = {
        {"PRES", "decibar"}, {"TEMP", "degrees_Celsius"}, {"PSAL", "1"}, {"DOXY", "umol kg-1"}};
    const char* script = "import sys, netCDF4\n"
                         "with netCDF4.Dataset(sys.argv[1]) as nc:\n"
                         "    for v in nc.variables.values():\n"
                         "        if 'units' in v.ncattrs():\n"
                         "            print(v.name + '\\t' + v.getncattr('units') + '\\t' + getattr(v, 'comment', ''))\n";
    const QStringList files = QDir(sharedDataDir() + "samples/argo/").entryList({"*.nc"}, QDir::Files, QDir::Name);
    int checked = 0;
    int markedLabels = 0;
    QSet<QString> parsed;
    for (const QString& name : files) {
        if (name.contains("traj") || name.contains("meta"))
            continue;
        SCOPED_TRACE(name.toStdString());
        QTemporaryDir dir;
        const QString source = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/argo/" + name, source));
        QString collectionPath;
        {
            runtest::RunWindow win;
            win.batch = true;
            RImporter importer(&win, 121);
            importer.importData(source);
            ASSERT_TRUE(win.manager.isCollectionOpen());
            collectionPath = win.manager.collection()->filePath();
            win.manager.closeCollection(true, true);
        }
        RCollection coll(collectionPath);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RDrvdVarSet set;
        coll.setDerivedVarSet(&set);
        QList<int> dataIds;
        for (int id = 0; id < coll.dataVarCount(); ++id) {
            dataIds << id;
            if (coll.dataVar(id)->unitLabel().contains('~'))
                ++markedLabels;
        }
        std::vector<int> ids(size_t(coll.stationCount()));
        for (int i = 0; i < coll.stationCount(); ++i)
            ids[size_t(i)] = i;
        const QString exported = dir.filePath("export.nc");
        QString error;
        ASSERT_EQ(coll.exportAsNetCDF(exported, LonRange0To360, nullptr, false, true, true, true,
                                      coll.extendedMetaVarIdList(), dataIds, ids.data(), int(ids.size()), "Quelara",
                                      QString(), QString(), error),
                  coll.stationCount())
            << error.toStdString();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {"-c", script, exported});
        ASSERT_TRUE(python.waitForFinished(120000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            const QStringList fields = line.split('\t');
            ASSERT_GE(fields.size(), 2) << line.toStdString();
            const QString& units = fields[1];
            EXPECT_FALSE(units.contains('~')) << line.toStdString();
            const QString argoName = fields.value(2).section(" |", 0, 0);
            if (fields[0].contains("_qc") || !QStringList({"PRES", "TEMP", "PSAL", "DOXY"}).contains(argoName))
                continue;
            if (expected.contains(argoName))
                EXPECT_EQ(units, expected.value(argoName)) << line.toStdString();
            QString answer;
            if (udunits) {
                EXPECT_TRUE(udunitsParses(units, &answer)) << line.toStdString() << ": " << answer.toStdString();
                parsed << argoName;
            }
        }
        // The side file names the same plain units.
        QFile side(dir.filePath("export_nc_variables.txt"));
        ASSERT_TRUE(side.open(QIODevice::ReadOnly));
        const QStringList sideLines = QString::fromUtf8(side.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_GT(sideLines.size(), 2);
        for (const QString& line : sideLines)
            EXPECT_FALSE(line.section('\t', 2, 2).contains('~')) << line.toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 4);
    // The samples hold units with markup, which the collections keep.
    EXPECT_GT(markedLabels, 0);
    if (udunits) {
        EXPECT_TRUE(parsed.contains("PRES") && parsed.contains("TEMP") && parsed.contains("PSAL")
                    && parsed.contains("DOXY"))
            << QStringList(parsed.values()).join(' ').toStdString();
    }
}
