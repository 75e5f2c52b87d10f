#include "import/netcdf/RArgoProfFileReader.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "science/EOS80.h"
#include "util/RMessageList.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "ArgoReaderRun.h"
#include "NcTestFiles.h"
#include "TestPaths.h"
#include "import/ImportRunSupport.h"

namespace {

constexpr double miss = -1e10;
constexpr int levels = 70;

// A DATA_TYPE and FORMAT_VERSION pair of any lengths, nothing else.
QByteArray typeCdl(const QByteArray& type, const QByteArray& version)
{
    QByteArray cdl = "netcdf t {\ndimensions:\n";
    if (!type.isEmpty())
        cdl += "    STRING_T = " + QByteArray::number(type.size()) + " ;\n";
    if (!version.isEmpty())
        cdl += "    STRING_V = " + QByteArray::number(version.size()) + " ;\n";
    cdl += "variables:\n";
    if (!type.isEmpty())
        cdl += "    char DATA_TYPE(STRING_T) ;\n";
    if (!version.isEmpty())
        cdl += "    char FORMAT_VERSION(STRING_V) ;\n";
    cdl += "data:\n";
    if (!type.isEmpty())
        cdl += " DATA_TYPE = \"" + type + "\" ;\n";
    if (!version.isEmpty())
        cdl += " FORMAT_VERSION = \"" + version + "\" ;\n";
    return cdl + "}\n";
}

struct Profile
{
    int cycle; // 99999 is the fill
    double juld; // 999999 is the fill
    double longitude; // 99999 is the fill
    double latitude;
    int validLevels; // leading levels with a pressure
    const char* centre;
};

// Profiles of one float over 70 levels: PRES (primary, fill after validLevels), TEMP with flags
// and errors, meta values of the template; with cora, the CORA layout whose DEPH holds no values,
// or, without depths, has no DEPH at all.
QByteArray profileCdl(const QList<Profile>& profiles, bool cora = false, bool withAdjustedQc = true,
                      bool withDepths = true)
{
    const QByteArray n = QByteArray::number(profiles.size());
    QByteArray cdl = "netcdf p {\ndimensions:\n    N_PROF = " + n + " ;\n    N_LEVELS = "
        + QByteArray::number(levels)
        + " ;\n    STRING2 = 2 ;\n    STRING4 = 4 ;\n    STRING8 = 8 ;\n    STRING64 = 64 ;\nvariables:\n"
          "    char DATA_TYPE(STRING64) ;\n    char FORMAT_VERSION(STRING4) ;\n"
          "    char PLATFORM_NUMBER(N_PROF, STRING8) ;\n    char PROJECT_NAME(N_PROF, STRING64) ;\n"
          "    char DATA_CENTRE(N_PROF, STRING2) ;\n    char WMO_INST_TYPE(N_PROF, STRING4) ;\n"
          "    int CYCLE_NUMBER(N_PROF) ;\n        CYCLE_NUMBER:_FillValue = 99999 ;\n"
          "    char DIRECTION(N_PROF) ;\n    char DATA_MODE(N_PROF) ;\n"
          "    double JULD_LOCATION(N_PROF) ;\n        JULD_LOCATION:units = \"days since 1950-01-01 00:00:00 UTC\" ;\n"
          "        JULD_LOCATION:_FillValue = 999999. ;\n"
          "    double LATITUDE(N_PROF) ;\n        LATITUDE:_FillValue = 99999. ;\n"
          "    double LONGITUDE(N_PROF) ;\n        LONGITUDE:_FillValue = 99999. ;\n"
          "    float PRES(N_PROF, N_LEVELS) ;\n        PRES:_FillValue = 99999.f ;\n"
          "    char PRES_QC(N_PROF, N_LEVELS) ;\n"
          "    float PRES_ADJUSTED(N_PROF, N_LEVELS) ;\n        PRES_ADJUSTED:_FillValue = 99999.f ;\n"
          "    float TEMP(N_PROF, N_LEVELS) ;\n        TEMP:_FillValue = 99999.f ;\n"
          "    char TEMP_QC(N_PROF, N_LEVELS) ;\n"
          "    float TEMP_ERROR(N_PROF, N_LEVELS) ;\n        TEMP_ERROR:_FillValue = 99999.f ;\n";
    if (withAdjustedQc)
        cdl += "    char PRES_ADJUSTED_QC(N_PROF, N_LEVELS) ;\n";
    if (cora && withDepths)
        cdl += "    float DEPH(N_PROF, N_LEVELS) ;\n        DEPH:_FillValue = 99999.f ;\n"
               "    char DEPH_QC(N_PROF, N_LEVELS) ;\n"
               "    float DEPH_ADJUSTED(N_PROF, N_LEVELS) ;\n        DEPH_ADJUSTED:_FillValue = 99999.f ;\n";
    cdl += "data:\n DATA_TYPE = \"Argo profile\" ;\n FORMAT_VERSION = \"" + QByteArray(cora ? "3.0" : "3.1")
        + "\" ;\n";
    auto texts = [&](const char* name, const std::function<QByteArray(const Profile&)>& text) {
        QByteArrayList parts;
        for (const Profile& p : profiles)
            parts << "\"" + text(p) + "\"";
        cdl += QByteArray(" ") + name + " = " + parts.join(", ") + " ;\n";
    };
    auto numbers = [&](const char* name, const std::function<QByteArray(const Profile&)>& text) {
        QByteArrayList parts;
        for (const Profile& p : profiles)
            parts << text(p);
        cdl += QByteArray(" ") + name + " = " + parts.join(", ") + " ;\n";
    };
    // ncgen pads every string to the last dimension: one string per row of characters.
    auto flagRows = [&](const char* name, const std::function<char(const Profile&, int)>& flag) {
        QByteArrayList parts;
        for (const Profile& p : profiles) {
            QByteArray row;
            for (int l = 0; l < levels; ++l)
                row += flag(p, l);
            parts << "\"" + row + "\"";
        }
        cdl += QByteArray(" ") + name + " = " + parts.join(", ") + " ;\n";
    };
    auto rows = [&](const char* name, const std::function<QByteArray(const Profile&, int)>& value) {
        QByteArrayList parts;
        for (const Profile& p : profiles)
            for (int l = 0; l < levels; ++l)
                parts << value(p, l);
        cdl += QByteArray(" ") + name + " = " + parts.join(", ") + " ;\n";
    };
    texts("PLATFORM_NUMBER", [](const Profile&) { return QByteArray("6900001"); });
    texts("PROJECT_NAME", [](const Profile& p) { return "float " + QByteArray::number(p.cycle); });
    texts("DATA_CENTRE", [](const Profile& p) { return QByteArray(p.centre); });
    texts("WMO_INST_TYPE", [](const Profile&) { return QByteArray("830 "); });
    numbers("CYCLE_NUMBER", [](const Profile& p) { return QByteArray::number(p.cycle); });
    cdl += " DIRECTION = \"" + QByteArray(profiles.size(), 'A') + "\" ;\n";
    cdl += " DATA_MODE = \"" + QByteArray(profiles.size(), 'R') + "\" ;\n";
    numbers("JULD_LOCATION", [](const Profile& p) { return QByteArray::number(p.juld, 'f', 6); });
    numbers("LATITUDE", [](const Profile& p) { return QByteArray::number(p.latitude, 'f', 4); });
    numbers("LONGITUDE", [](const Profile& p) { return QByteArray::number(p.longitude, 'f', 4); });
    auto pres = [](const Profile& p, int l) {
        return l < p.validLevels ? QByteArray::number(10.0 * l + 5.5, 'f', 1) : QByteArray("99999.f");
    };
    rows("PRES", pres);
    // Adjusted pressures also where a profile has no pressures.
    rows("PRES_ADJUSTED", [&](const Profile& p, int l) {
        return l < std::max(p.validLevels, 3) ? QByteArray::number(10.0 * l + 6.5, 'f', 1) : QByteArray("99999.f");
    });
    flagRows("PRES_QC", [](const Profile& p, int l) { return l < p.validLevels ? '1' : ' '; });
    if (withAdjustedQc)
        flagRows("PRES_ADJUSTED_QC", [](const Profile& p, int l) { return l < p.validLevels ? '2' : ' '; });
    // Level 1 has no temperature; level 2 is flagged bad; values stand beyond the pressures too.
    rows("TEMP", [](const Profile&, int l) {
        return l == 1 ? QByteArray("99999.f") : QByteArray::number(20.0 - 0.25 * l, 'f', 2);
    });
    flagRows("TEMP_QC", [](const Profile&, int l) { return l == 2 ? '4' : '1'; });
    rows("TEMP_ERROR", [](const Profile&, int l) { return l == 3 ? QByteArray("99999.f") : QByteArray("0.002"); });
    if (cora && withDepths) {
        rows("DEPH", [](const Profile&, int) { return QByteArray("99999.f"); });
        flagRows("DEPH_QC", [](const Profile&, int) { return ' '; });
        rows("DEPH_ADJUSTED", [](const Profile&, int) { return QByteArray("99999.f"); });
    }
    return cdl + "}\n";
}

// Many deep profiles, written through the library, so that the reader takes each variable's rows in
// several runs of profiles: PRES (the primary values) on a profile's first levels with a NaN here and
// there, TEMP with flags of every character code and errors, PSAL stored as doubles. One PSAL value
// of profile badRow lies beyond a float, so that this row cannot be read as floats while the rows
// either side of it can.
struct DeepProfiles
{
    static constexpr int count = 100;
    static constexpr int levels = 2000;
    static constexpr int badRow = 40;
    static constexpr float fill = 99999.f;

    static int validLevels(int p) { return p % 9 == 4 ? 0 : 1 + (p * 397) % levels; }
    static float pres(int p, int l)
    {
        if (l >= validLevels(p))
            return fill;
        return (l + p) % 211 == 7 ? std::numeric_limits<float>::quiet_NaN() : float(0.5 * l + 0.001 * p);
    }
    static float temp(int p, int l) { return (l * 7 + p) % 13 == 0 ? fill : float(25.0 - 0.01 * l + 0.0001 * p); }
    static char tempQc(int p, int l) { return char((l * 31 + p * 17) % 256); }
    static float tempError(int p, int l) { return (l + 3 * p) % 5 == 0 ? fill : float(0.001 * ((l + p) % 7)); }
    static double psal(int p, int l) { return p == badRow && l == 5 ? 1e300 : 34.0 + 0.0003 * l + 0.001 * p; }

    static bool write(const QString& path)
    {
        int nc = -1;
        if (nc_create(QFile::encodeName(path).constData(), NC_CLOBBER | NC_64BIT_OFFSET, &nc) != NC_NOERR)
            return false;
        int prof, lev, s4, s8, s16;
        nc_def_dim(nc, "N_PROF", count, &prof);
        nc_def_dim(nc, "N_LEVELS", levels, &lev);
        nc_def_dim(nc, "STRING4", 4, &s4);
        nc_def_dim(nc, "STRING8", 8, &s8);
        nc_def_dim(nc, "STRING16", 16, &s16);
        int type, version, platform, cycle, lat, lon;
        nc_def_var(nc, "DATA_TYPE", NC_CHAR, 1, &s16, &type);
        nc_def_var(nc, "FORMAT_VERSION", NC_CHAR, 1, &s4, &version);
        const int platformDims[2] = {prof, s8};
        nc_def_var(nc, "PLATFORM_NUMBER", NC_CHAR, 2, platformDims, &platform);
        nc_def_var(nc, "CYCLE_NUMBER", NC_INT, 1, &prof, &cycle);
        nc_def_var(nc, "LATITUDE", NC_DOUBLE, 1, &prof, &lat);
        nc_def_var(nc, "LONGITUDE", NC_DOUBLE, 1, &prof, &lon);
        const int rowDims[2] = {prof, lev};
        int presId, tempId, tempQcId, tempErrorId, psalId;
        nc_def_var(nc, "PRES", NC_FLOAT, 2, rowDims, &presId);
        nc_def_var(nc, "TEMP", NC_FLOAT, 2, rowDims, &tempId);
        nc_def_var(nc, "TEMP_QC", NC_CHAR, 2, rowDims, &tempQcId);
        nc_def_var(nc, "TEMP_ERROR", NC_FLOAT, 2, rowDims, &tempErrorId);
        nc_def_var(nc, "PSAL", NC_DOUBLE, 2, rowDims, &psalId);
        for (int id : {presId, tempId, tempErrorId})
            nc_put_att_float(nc, id, "_FillValue", NC_FLOAT, 1, &fill);
        const double doubleFill = fill;
        nc_put_att_double(nc, psalId, "_FillValue", NC_DOUBLE, 1, &doubleFill);
        if (nc_enddef(nc) != NC_NOERR)
            return false;
        nc_put_var_text(nc, type, "Argo profile    ");
        nc_put_var_text(nc, version, "3.1 ");
        std::string platforms;
        std::vector<int> cycles;
        std::vector<double> lats, lons;
        for (int p = 0; p < count; ++p) {
            platforms += "6901234 ";
            cycles.push_back(p + 1);
            lats.push_back(-50 + 0.5 * p);
            lons.push_back(10 + 0.25 * p);
        }
        nc_put_var_text(nc, platform, platforms.data());
        nc_put_var_int(nc, cycle, cycles.data());
        nc_put_var_double(nc, lat, lats.data());
        nc_put_var_double(nc, lon, lons.data());
        const size_t n = size_t(count) * levels;
        std::vector<float> presValues(n), tempValues(n), errorValues(n);
        std::vector<double> psalValues(n);
        std::string flags(n, ' ');
        for (int p = 0; p < count; ++p)
            for (int l = 0; l < levels; ++l) {
                const size_t k = size_t(p) * levels + size_t(l);
                presValues[k] = pres(p, l);
                tempValues[k] = temp(p, l);
                flags[k] = tempQc(p, l);
                errorValues[k] = tempError(p, l);
                psalValues[k] = psal(p, l);
            }
        nc_put_var_float(nc, presId, presValues.data());
        nc_put_var_float(nc, tempId, tempValues.data());
        nc_put_var_text(nc, tempQcId, flags.data());
        nc_put_var_float(nc, tempErrorId, errorValues.data());
        // Row by row: the value beyond a float is stored as it is, whatever the library makes of a whole call.
        for (int p = 0; p < count; ++p) {
            const size_t start[2] = {size_t(p), 0};
            const size_t rowCount[2] = {1, size_t(levels)};
            nc_put_vara_double(nc, psalId, start, rowCount, psalValues.data() + size_t(p) * levels);
        }
        return nc_close(nc) == NC_NOERR;
    }
};

} // namespace

TEST(RArgoFileReader, FileTypeFromDataTypeAndFormatVersion)
{
    const struct
    {
        QByteArray type;
        QByteArray version;
        int code;
        bool bio;
    } cases[] = {
        {"Argo profile    ", "3.1 ", 9, false},
        {"ARGO PROFILE", "3.1", 9, false},
        {"Argo profile", "3.10", 9, false},
        {"B-Argo profile", "3.1", 11, true},
        {"B-Argo profile", "2.3", 5, false},
        {"B-Argo profile", "2.2", 3, false},
        {"Argo profile", "2.1", 1, false},
        {"Argo profile", "3.0", 7, false},
        {"Argo profile", "3.00", 7, false},
        {"Argo profile", "3.", 7, false},
        {"Argo profile", "4.0", 0, false},
        {"Argo synthetic profile", "1.0", 13, true},
        {"Argo synthetic profile", "1.1", 0, false},
        {"Argo trajectory", "2.1", 2, false},
        {"Argo trajectory", "3.0", 8, false},
        {"Argo trajectory", "3.10", 10, false},
        {"B-Argo trajectory", "3.1", 12, true},
        {"B-Argo trajectory", "2.3", 6, false},
        {"Argo meta-data", "3.1", 0, false},
        {"Argo technical data", "3.1", 0, false},
        {"Argo profile", "", 0, false},
        {"", "3.1", 0, false},
        {"Argo profile" + QByteArray(188, ' '), "3.1", 0, false},
        {"Argo profile" + QByteArray(68, ' '), "3.1", 9, false},
    };
    QTemporaryDir dir;
    RImporter importer(nullptr, 121, QString());
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.trimmed().toStdString() + " / " + c.version.toStdString() + " / "
                     + std::to_string(c.type.size()));
        const QString path = ncgenFile(dir.path(), QString("t%1").arg(i++), typeCdl(c.type, c.version), "classic");
        RArgoProfFileReader reader(&importer, path, QString());
        ASSERT_TRUE(reader.open());
        EXPECT_EQ(reader.getFileType(), c.code);
        EXPECT_EQ(reader.fileType, c.code);
        EXPECT_EQ(reader.bioFile, c.bio);
    }
}

TEST(RArgoFileReader, RefusedFilesSayWhatTheyAreNot)
{
    QTemporaryDir dir;
    const QString profile = ncgenFile(dir.path(), "p", profileCdl({{1, 25000.5, 10, 20, 3, "IF"}}), "classic");
    const QString meta = sharedDataDir() + "samples/argo/2900313_meta.nc";
    const QString traj = sharedDataDir() + "samples/argo/2902746_BRtraj.nc";
    const struct
    {
        int action;
        QString path;
        QString message;
    } cases[] = {
        {121, meta, "Not an Argo profile file."},
        {126, traj, "Not an Argo profile file."},
        {122, meta, "Not an Argo trajectory file."},
        {122, profile, "Not an Argo trajectory file."},
        {121, dir.filePath("missing.nc"), RFileReader::msgNOPEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ArgoReaderRun run(c.action, c.path);
        EXPECT_FALSE(run.analyzed);
        EXPECT_EQ(run.messages.count(c.message, Qt::CaseSensitive), 1) << run.messages.lines.join('\n').toStdString();
        EXPECT_EQ(run.messages.errorCount(), 1);
    }
}

TEST(RArgoProfFileReader, ProfilesGiveLabelledStationsWithTheirLevels)
{
    QTemporaryDir dir;
    const QList<Profile> profiles = {
        {5, 25000.5, -30.25, 45.5, 50, "IF"}, // 50 of 70 levels, as the last 20 are fill
        {5, 999999, -30.5, 45.75, 3, "ZZ"}, // no date
        {99999, 25001, -31, 46, 3, "IF"}, // fill cycle between repeats
        {5, 25002, -31.5, 46.5, 3, "IF"},
        {6, 25003, -32, 47, 3, "IF"},
        {7, 25004, 99999, 47, 3, "IF"}, // no position: skipped
        {8, 25005, -33, 48, 0, "IF"}, // no primary values: skipped despite adjusted pressures
    };
    const QString path = ncgenFile(dir.path(), "p", profileCdl(profiles), "classic");
    ArgoReaderRun run(121, path);
    ASSERT_TRUE(run.analyzed) << run.messages.lines.join('\n').toStdString();
    ASSERT_TRUE(run.prepared);
    const std::vector<ArgoStation> stations = run.readAll();
    EXPECT_EQ(run.results, (std::vector<int>{50, 3, 3, 3, 3, 0, 0, 0}));
    EXPECT_TRUE(run.reader->isAtEnd());
    EXPECT_EQ(run.messages.lines, QStringList());

    const struct
    {
        QString label;
        double longitude;
        double latitude;
        QString date;
    } expected[] = {
        {"5_R_A", -30.25, 45.5, "2018-06-13T12:00:00"},
        {"5a_R_A", -30.5, 45.75, ""},
        {"unknown", -31, 46, "2018-06-14T00:00:00"},
        {"5b_R_A", -31.5, 46.5, "2018-06-15T00:00:00"},
        {"6_R_A", -32, 47, "2018-06-16T00:00:00"},
    };
    ASSERT_EQ(stations.size(), std::size(expected));
    for (size_t i = 0; i < stations.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stations[i].cruise, "6900001");
        EXPECT_EQ(stations[i].label, expected[i].label);
        EXPECT_EQ(stations[i].longitude, expected[i].longitude);
        EXPECT_EQ(stations[i].latitude, expected[i].latitude);
        EXPECT_EQ(stations[i].date.left(19), expected[i].date);
    }

    // The first profile: samples at the 50 pressure levels in order, temperatures and their
    // flags and errors there only.
    ASSERT_EQ(stations[0].primary.size(), 50u);
    for (int l = 0; l < 50; ++l)
        EXPECT_EQ(stations[0].primary[size_t(l)], double(float(10.0 * l + 5.5))) << l;
    const int adjusted = run.dataIndex("Pressure (adjusted)");
    const int temp = run.dataIndex("Temperature (original)");
    ASSERT_GE(temp, 0);
    ASSERT_GE(adjusted, 0);
    const RVarDataContainer& first = stations[0].containers[size_t(temp)];
    ASSERT_EQ(first.values.size(), 50u);
    EXPECT_EQ(first.values[49], double(float(20.0 - 0.25 * 49)));
    EXPECT_EQ(first.nonMissDataCount, 49);
    // 6_R_A with three samples.
    const RVarDataContainer& t = stations[4].containers[size_t(temp)];
    ASSERT_EQ(t.values.size(), 3u);
    EXPECT_EQ(t.values[0], double(20.0f));
    EXPECT_EQ(t.values[1], miss);
    EXPECT_EQ(t.values[2], double(19.5f));
    EXPECT_EQ(t.nonMissDataCount, 2);
    EXPECT_EQ(t.flags.at(2), '4');
    EXPECT_EQ(t.flags.at(0), '1');
    EXPECT_TRUE(t.hasErrors);
    EXPECT_EQ(t.errors[0], double(0.002f));
    const RVarDataContainer& p = stations[4].containers[0];
    EXPECT_EQ(p.flags, QByteArray("111"));
    EXPECT_FALSE(p.hasErrors);
    EXPECT_EQ(stations[4].containers[size_t(adjusted)].flags, QByteArray("222"));

    // Further meta values: the data centre through table 4 and the instrument through table 8,
    // unknown codes alone, a file-wide text the same everywhere, a per-profile text per profile.
    const int centre = run.metaIndex("Data Centre");
    const int type = run.metaIndex("Data Type");
    const int project = run.metaIndex("Project Name");
    const int instrument = run.metaIndex("WMO Instrument Type");
    ASSERT_GE(instrument, 0);
    EXPECT_EQ(run.metaByStation[0][instrument], "830 (CTD)");
    ASSERT_GE(centre, 0);
    ASSERT_GE(type, 0);
    ASSERT_GE(project, 0);
    ASSERT_EQ(run.metaByStation.size(), 5u);
    EXPECT_EQ(run.metaByStation[0][centre], "IF (Ifremer, France)");
    EXPECT_EQ(run.metaByStation[1][centre], "ZZ");
    for (const QStringList& meta : run.metaByStation)
        EXPECT_EQ(meta[type], "Argo profile");
    EXPECT_EQ(run.metaByStation[1][project], "float 5");
    EXPECT_EQ(run.metaByStation[4][project], "float 6");
}

TEST(RArgoProfFileReader, BioFilesEndTheirLabelsInBio)
{
    QTemporaryDir dir;
    QByteArray cdl = profileCdl({{17, 25000, 1, 2, 2, "IF"}, {17, 25000, 1, 2, 2, "IF"}});
    cdl.replace("\"Argo profile\"", "\"B-Argo profile\"");
    ArgoReaderRun run(121, ncgenFile(dir.path(), "b", cdl, "classic"));
    ASSERT_TRUE(run.prepared);
    const std::vector<ArgoStation> stations = run.readAll();
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].label, "17_R_A_bio");
    EXPECT_EQ(stations[1].label, "17a_R_A_bio");
}

TEST(RArgoProfFileReader, ManyProfilesOfOneCycleKeepLettersInTheirLabels)
{
    QTemporaryDir dir;
    QList<Profile> profiles;
    for (int i = 0; i < 30; ++i)
        profiles << Profile {2, 25000.0 + i, 15.0 + 0.01 * i, 36.0, 2, "IF"};
    ArgoReaderRun run(121, ncgenFile(dir.path(), "ship", profileCdl(profiles), "classic"));
    ASSERT_TRUE(run.prepared) << run.messages.lines.join('\n').toStdString();
    const std::vector<ArgoStation> stations = run.readAll();
    ASSERT_EQ(stations.size(), 30u);
    const struct
    {
        size_t index;
        const char* label;
    } expected[] = {{0, "2_R_A"}, {1, "2a_R_A"}, {26, "2z_R_A"}, {27, "2aa_R_A"}, {29, "2ac_R_A"}};
    for (const auto& e : expected)
        EXPECT_EQ(stations[e.index].label, e.label) << e.index;
    QSet<QString> labels;
    for (const ArgoStation& s : stations) {
        labels << s.label;
        for (const QChar c : s.label)
            EXPECT_TRUE(c.isLetterOrNumber() || c == '_') << s.label.toStdString();
    }
    EXPECT_EQ(labels.size(), 30);
}

TEST(RArgoProfFileReader, CoraDepthsComeFromPressuresWhenDepthsAreMissing)
{
    QTemporaryDir dir;
    const QList<Profile> profiles = {{3, 25000, 10, -60.5, 4, "IF"}, {4, 25000, 10, 30.25, 0, "IF"}};
    ArgoReaderRun run(126, ncgenFile(dir.path(), "c", profileCdl(profiles, true), "classic"));
    ASSERT_TRUE(run.prepared) << run.messages.lines.join('\n').toStdString();
    const std::vector<ArgoStation> stations = run.readAll();
    EXPECT_EQ(run.results, (std::vector<int>{4, 0, 0}));
    ASSERT_EQ(stations.size(), 1u);
    ASSERT_EQ(stations[0].primary.size(), 4u);
    const RVarDataContainer& adjusted = stations[0].containers[1];
    for (int l = 0; l < 4; ++l) {
        SCOPED_TRACE(l);
        EXPECT_FLOAT_EQ(float(stations[0].primary[size_t(l)]), float(calDepthEOS80(10.0 * l + 5.5, -60.5)));
        EXPECT_FLOAT_EQ(float(adjusted.values[size_t(l)]), float(calDepthEOS80(10.0 * l + 6.5, -60.5)));
    }
    EXPECT_EQ(stations[0].containers[0].flags, QByteArray("1111"));
    EXPECT_EQ(adjusted.flags, QByteArray("2222"));

    // Without the adjusted pressure flags the profile has no depths and is skipped.
    ArgoReaderRun without(126, ncgenFile(dir.path(), "n", profileCdl(profiles, true, false), "classic"));
    ASSERT_TRUE(without.prepared);
    EXPECT_TRUE(without.readAll().empty());
    EXPECT_EQ(without.results, (std::vector<int>{0, 0, 0}));
}

TEST(RArgoProfFileReader, CoraFilesWithoutDepthVariableTakeDepthsFromPressures)
{
    QTemporaryDir dir;
    const QList<Profile> profiles
        = {{3, 25000, 10, -60.5, 4, "IF"}, {4, 25000, 10, 30.25, 0, "IF"}, {5, 25001, 11, 45.0, 2, "IF"}};
    ArgoReaderRun run(126, ncgenFile(dir.path(), "d", profileCdl(profiles, true, true, false), "classic"));
    ASSERT_TRUE(run.analyzed) << run.messages.lines.join('\n').toStdString();
    ASSERT_TRUE(run.prepared);
    EXPECT_EQ(run.reader->dataVarConnections().keys().mid(0, 2), (QList<int> {0, 1}));
    const std::vector<ArgoStation> stations = run.readAll();
    EXPECT_EQ(run.results, (std::vector<int> {4, 0, 2, 0}));
    ASSERT_EQ(stations.size(), 2u);
    const double latitudes[2] = {-60.5, 45.0};
    for (size_t k = 0; k < stations.size(); ++k) {
        SCOPED_TRACE(k);
        const RVarDataContainer& original = stations[k].containers[0];
        const RVarDataContainer& adjusted = stations[k].containers[1];
        ASSERT_EQ(original.values.size(), size_t(stations[k].samples));
        for (int l = 0; l < stations[k].samples; ++l) {
            EXPECT_FLOAT_EQ(float(original.values[size_t(l)]), float(calDepthEOS80(10.0 * l + 5.5, latitudes[k])));
            EXPECT_FLOAT_EQ(float(adjusted.values[size_t(l)]), float(calDepthEOS80(10.0 * l + 6.5, latitudes[k])));
        }
        EXPECT_EQ(original.flags, QByteArray(stations[k].samples, '1'));
        EXPECT_EQ(adjusted.flags, QByteArray(stations[k].samples, '2'));
    }
    // The temperatures keep their levels: level 1 missing, level 2 flagged bad.
    const RVarDataContainer& t = stations[0].containers[size_t(run.dataIndex("Temperature (original)"))];
    EXPECT_EQ(t.values[0], 20.0);
    EXPECT_EQ(t.values[1], miss);
    EXPECT_EQ(t.flags.at(2), '4');

    // Without adjusted pressures there is no second depth either: the file says why it is refused.
    QByteArray cdl = profileCdl(profiles, true, true, false);
    cdl.replace("PRES_ADJUSTED", "PRES_CORRECTED");
    ArgoReaderRun refused(126, ncgenFile(dir.path(), "r", cdl, "classic"));
    EXPECT_FALSE(refused.analyzed);
    EXPECT_EQ(refused.messages.count(RFileReader::msgNOPRIMV, Qt::CaseSensitive), 1);
}

TEST(RArgoProfFileReader, WithoutPrimaryConnectionTheFileEndsWithAnError)
{
    QTemporaryDir dir;
    ArgoReaderRun run(121, ncgenFile(dir.path(), "p", profileCdl({{1, 25000, 1, 2, 3, "IF"}, {2, 25000, 1, 2, 3, "IF"}}),
                                     "classic"));
    ASSERT_TRUE(run.prepared);
    RFileReader::disconnectTargetVar(0, run.reader->dataVarConnections());
    EXPECT_TRUE(run.readAll().empty());
    EXPECT_EQ(run.results, (std::vector<int>{0}));
    EXPECT_EQ(run.messages.count(RFileReader::msgNOPRIMV, Qt::CaseSensitive), 1);
}

TEST(RArgoProfFileReader, VariablesOfAnotherLayoutReadAsMissing)
{
    QTemporaryDir dir;
    QByteArray cdl = profileCdl({{1, 25000, 1, 2, 3, "IF"}});
    // TEMP laid over the levels alone: its values cannot belong to a profile.
    cdl.replace("float TEMP(N_PROF, N_LEVELS)", "float TEMP(N_LEVELS)");
    QByteArrayList temps;
    for (int l = 0; l < levels; ++l)
        temps << "1.5";
    const int at = cdl.indexOf(" TEMP = ");
    const int end = cdl.indexOf(';', at);
    cdl.replace(at, end - at, " TEMP = " + temps.join(", ") + " ");
    ArgoReaderRun run(121, ncgenFile(dir.path(), "l", cdl, "classic"));
    ASSERT_TRUE(run.prepared);
    const std::vector<ArgoStation> stations = run.readAll();
    ASSERT_EQ(stations.size(), 1u);
    const RVarDataContainer& t = stations[0].containers[size_t(run.dataIndex("Temperature (original)"))];
    EXPECT_EQ(t.values, std::vector<double>(3, miss));
    EXPECT_EQ(t.nonMissDataCount, 0);
}

// A CORA profile with pressures and no depth variable, imported in batch mode into a new
// collection: the collection is laid out as the CORA template, the depths come from the
// pressures with the pressure flags, and every other variable keeps its own values and flags.
TEST(RArgoProfFileReader, CoraPressuresOnlyImportIntoANewCollectionInTheTemplateOrder)
{
    const QByteArray cdl = "netcdf c {\ndimensions:\n    N_PROF = 1 ;\n    N_LEVELS = 3 ;\n    STRING4 = 4 ;\n"
                           "    STRING8 = 8 ;\n    STRING16 = 16 ;\nvariables:\n"
                           "    char DATA_TYPE(STRING16) ;\n    char FORMAT_VERSION(STRING4) ;\n"
                           "    char PLATFORM_NUMBER(N_PROF, STRING8) ;\n"
                           "    int CYCLE_NUMBER(N_PROF) ;\n        CYCLE_NUMBER:_FillValue = 99999 ;\n"
                           "    char DIRECTION(N_PROF) ;\n    char DATA_MODE(N_PROF) ;\n"
                           "    double JULD_LOCATION(N_PROF) ;\n"
                           "        JULD_LOCATION:units = \"days since 1950-01-01 00:00:00 UTC\" ;\n"
                           "        JULD_LOCATION:_FillValue = 999999. ;\n"
                           "    double LATITUDE(N_PROF) ;\n        LATITUDE:_FillValue = 99999. ;\n"
                           "    double LONGITUDE(N_PROF) ;\n        LONGITUDE:_FillValue = 99999. ;\n"
                           "    float PRES(N_PROF, N_LEVELS) ;\n        PRES:_FillValue = 99999.f ;\n"
                           "    char PRES_QC(N_PROF, N_LEVELS) ;\n"
                           "    float PRES_ADJUSTED(N_PROF, N_LEVELS) ;\n        PRES_ADJUSTED:_FillValue = 99999.f ;\n"
                           "    char PRES_ADJUSTED_QC(N_PROF, N_LEVELS) ;\n"
                           "    float TEMP(N_PROF, N_LEVELS) ;\n        TEMP:_FillValue = 99999.f ;\n"
                           "    char TEMP_QC(N_PROF, N_LEVELS) ;\n"
                           "    float TEMP_ADJUSTED(N_PROF, N_LEVELS) ;\n        TEMP_ADJUSTED:_FillValue = 99999.f ;\n"
                           "    char TEMP_ADJUSTED_QC(N_PROF, N_LEVELS) ;\n"
                           "data:\n DATA_TYPE = \"Argo profile\" ;\n FORMAT_VERSION = \"3.0\" ;\n"
                           " PLATFORM_NUMBER = \"6900001\" ;\n CYCLE_NUMBER = 12 ;\n DIRECTION = \"A\" ;\n"
                           " DATA_MODE = \"D\" ;\n JULD_LOCATION = 25000.5 ;\n LATITUDE = 45 ;\n LONGITUDE = -20.5 ;\n"
                           " PRES = 0, 10, 20 ;\n PRES_QC = \"158\" ;\n"
                           " PRES_ADJUSTED = 1, 11, 99999.f ;\n PRES_ADJUSTED_QC = \"221\" ;\n"
                           " TEMP = 12.9, 12.8, 12.7 ;\n TEMP_QC = \"143\" ;\n"
                           " TEMP_ADJUSTED = 12.95, 99999.f, 12.75 ;\n TEMP_ADJUSTED_QC = \"3 2\" ;\n}\n";
    QTemporaryDir dir;
    const QString path = ncgenFile(dir.path(), "CO_pressures", cdl, "classic");
    ASSERT_FALSE(path.isEmpty());
    runtest::RunWindow win;
    win.batch = true;
    {
        RImporter importer(&win, RImporter::CoraAction);
        importer.importData(path);
        EXPECT_EQ(importer.writtenStationCount(), 1) << importer.messageList()->lines.join('\n').toStdString();
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* made = win.manager.collection();
    QStringList labels;
    for (int i = 0; i < made->dataVarCount(); ++i)
        labels << made->dataVar(i)->nameLabel();
    EXPECT_EQ(labels.join(", ").toStdString(),
              "Depth (original), Depth (adjusted), Temperature (original), Temperature (adjusted)");
    ASSERT_EQ(made->stationCount(), 1);
    RStation st(made, 10);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    ASSERT_EQ(st.sampleCount(), 3);
    const double lat = 45;
    const struct
    {
        const char* variable;
        std::vector<double> values; // as stored in single precision; -1e10 missing
        QByteArray flags;
        double tolerance;
    } cases[] = {
        {"Depth (original)", {0, 9.92, 19.84}, "158", 0.005},
        {"Depth (original)",
         {0, double(float(calDepthEOS80(10, lat))), double(float(calDepthEOS80(20, lat)))},
         "158",
         0},
        {"Depth (adjusted)",
         {double(float(calDepthEOS80(1, lat))), double(float(calDepthEOS80(11, lat))), miss},
         "22",
         0},
        {"Temperature (original)", {double(12.9f), double(12.8f), double(12.7f)}, "143", 0},
        {"Temperature (adjusted)", {double(12.95f), miss, double(12.75f)}, "3 2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable);
        const QELVariable* v = made->dataVar(labels.indexOf(QLatin1String(c.variable)));
        ASSERT_TRUE(v);
        const char* flags = st.qfData(v);
        ASSERT_TRUE(flags);
        for (int k = 0; k < 3; ++k) {
            if (c.values[size_t(k)] == miss) {
                EXPECT_EQ(st.value(v, k), miss) << k;
                continue;
            }
            EXPECT_NEAR(st.value(v, k), c.values[size_t(k)], c.tolerance) << k;
            if (k < c.flags.size()) {
                EXPECT_EQ(flags[k], c.flags[k]) << k;
            }
        }
    }
    win.manager.closeCollection(true, true);
}

TEST(RArgoProfFileReader, RunsOfDeepProfilesGiveEachProfileItsOwnRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("deep.nc");
    ASSERT_TRUE(DeepProfiles::write(path));
    ArgoReaderRun run(121, path);
    ASSERT_TRUE(run.prepared) << run.messages.lines.join('\n').toStdString();
    const int temp = run.dataIndex("Temperature (original)");
    const int psal = run.dataIndex("Practical Salinity (original)");
    ASSERT_GE(temp, 0);
    ASSERT_GE(psal, 0);
    const std::vector<ArgoStation> stations = run.readAll();
    EXPECT_EQ(run.messages.lines, QStringList());

    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    const QELVariable* tempVar = run.target->dataVar(temp);
    const QELVariable* psalVar = run.target->dataVar(psal);
    size_t next = 0;
    for (int p = 0; p < DeepProfiles::count; ++p) {
        SCOPED_TRACE(p);
        std::vector<int> sampleLevels;
        for (int l = 0; l < DeepProfiles::validLevels(p); ++l)
            if (!std::isnan(DeepProfiles::pres(p, l)))
                sampleLevels.push_back(l);
        EXPECT_EQ(run.results[size_t(p)], int(sampleLevels.size()));
        if (sampleLevels.empty())
            continue;
        ASSERT_LT(next, stations.size());
        const ArgoStation& station = stations[next++];
        EXPECT_EQ(station.label, QString::number(p + 1) + "__");
        ASSERT_EQ(station.primary.size(), sampleLevels.size());
        const RVarDataContainer& t = station.containers[size_t(temp)];
        const RVarDataContainer& s = station.containers[size_t(psal)];
        ASSERT_EQ(t.values.size(), sampleLevels.size());
        ASSERT_EQ(t.flags.size(), int(sampleLevels.size()));
        ASSERT_EQ(t.errors.size(), sampleLevels.size());
        EXPECT_TRUE(t.hasErrors);
        ASSERT_EQ(s.values.size(), sampleLevels.size());
        int temps = 0;
        int salinities = 0;
        for (size_t k = 0; k < sampleLevels.size(); ++k) {
            const int l = sampleLevels[k];
            ASSERT_EQ(station.primary[k], double(DeepProfiles::pres(p, l))) << l;
            const float tv = DeepProfiles::temp(p, l);
            if (tv == DeepProfiles::fill) {
                ASSERT_EQ(t.values[k], miss) << l;
                ASSERT_EQ(t.flags[int(k)], tempVar->missQfVal()) << l;
                ASSERT_EQ(t.errors[k], miss) << l;
            } else {
                ++temps;
                ASSERT_EQ(t.values[k], double(tv)) << l;
                ASSERT_EQ(t.flags[int(k)], argo.mapTo(DeepProfiles::tempQc(p, l), tempVar->qfSet())) << l;
                const float error = DeepProfiles::tempError(p, l);
                ASSERT_EQ(t.errors[k], error == DeepProfiles::fill ? miss : double(error)) << l;
            }
            if (p == DeepProfiles::badRow) {
                ASSERT_EQ(s.values[k], miss) << l;
            } else {
                ++salinities;
                ASSERT_EQ(s.values[k], double(float(DeepProfiles::psal(p, l)))) << l;
                // No flag variable: a value read is not checked, not missing.
                ASSERT_EQ(s.flags[int(k)], psalVar->defaultQfVal()) << l;
            }
        }
        EXPECT_EQ(t.nonMissDataCount, temps);
        EXPECT_EQ(s.nonMissDataCount, salinities);
    }
    EXPECT_EQ(next, stations.size());
}
