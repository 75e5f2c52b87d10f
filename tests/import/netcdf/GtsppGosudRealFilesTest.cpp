#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/netcdf/RGosudFileReader.h"
#include "import/netcdf/RGtsppFileReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "../ImportRunSupport.h"
#include "GosudTestFiles.h"
#include "GtsppTestFiles.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <cmath>

namespace {

constexpr double miss = -1e10;

// The lines Debian's netCDF module for Python prints for the script and the file; empty (and a
// failure) when it cannot run.
QStringList pythonLines(const char* script, const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {"-c", script, path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3-netcdf4 failed on " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

const char* gtsppScript = R"(
import sys, netCDF4
ds = netCDF4.Dataset(sys.argv[1])
t = ds['time']
d = netCDF4.num2date(t[0], t.units)
print(float(ds['longitude'][0]), float(ds['latitude'][0]), d.year, d.month, d.day, d.hour, d.minute,
      d.second + d.microsecond / 1e6, int(ds['gtspp_station_id'][...]), len(ds.dimensions['z']))
)";

const char* gosudScript = R"(
import sys, netCDF4, numpy.ma
ds = netCDF4.Dataset(sys.argv[1])
ds.set_auto_chartostring(False)
n = len(ds.dimensions['DAYD'])
print(n)
for k in sorted({0, n // 2, n - 1}):
    lon, lat = ds['LONX'][k], ds['LATX'][k]
    date = b''.join(c for c in ds['DATE'][k] if c).decode('latin-1').strip()
    values = []
    for name in ('SSTP', 'SSPS'):
        v = ds[name][k]
        flag = int(numpy.ma.getdata(ds[name + '_QC'][k]))
        values += ['nan' if numpy.ma.is_masked(v) else repr(float(v)), str(flag)]
    print(k, 'nan' if numpy.ma.is_masked(lon) else float(lon), 'nan' if numpy.ma.is_masked(lat) else float(lat),
          date or '-', *values)
for name in ds.ncattrs():
    value = ds.getncattr(name)
    if isinstance(value, str):
        print('ATTR', name.lower(), ' '.join(value.split()) or '-')
)";

// Longitudes are kept from -90 to below 270.
double centred(double lon)
{
    lon = std::fmod(lon, 360.0);
    if (lon < 0)
        lon += 360;
    return lon >= 270 ? lon - 360 : lon;
}

std::vector<double> dateTimeOf(const RCoreMetaData& core)
{
    return {core.year, core.month, core.day, core.hour, core.minute, core.second};
}

void checkGtsppFile(const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    const QStringList expected = pythonLines(gtsppScript, path).value(0).split(' ');
    ASSERT_EQ(expected.size(), 10);
    GtsppRun run;
    ASSERT_TRUE(run.analyze(path)) << run.messages.lines.join('\n').toStdString();
    const int levels = run.reader->readStation(&run.station, &run.messages);
    const RCoreMetaData& core = run.station.coreMetaData();
    EXPECT_NEAR(core.longitude, centred(expected[0].toDouble()), 1e-5);
    EXPECT_NEAR(core.latitude, expected[1].toDouble(), 1e-5);
    const std::vector<double> time = dateTimeOf(core);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(time[size_t(i)], expected[2 + i].toDouble(), i == 5 ? 1e-3 : 0) << i;
    EXPECT_EQ(core.station, expected[8]);
    EXPECT_EQ(levels, expected[9].toInt());
}

void checkGosudFile(const QString& path)
{
    SCOPED_TRACE(path.toStdString());
    const QStringList lines = pythonLines(gosudScript, path);
    ASSERT_FALSE(lines.isEmpty());
    const int steps = lines[0].toInt();
    QMap<int, QStringList> checked;
    QMap<QString, QString> attributes;
    for (const QString& line : lines.mid(1)) {
        const QStringList parts = line.split(' ');
        if (parts[0] == QLatin1String("ATTR"))
            attributes.insert(parts.value(1), parts.mid(2).join(' '));
        else
            checked.insert(parts[0].toInt(), parts);
    }

    QTemporaryDir dir;
    GosudRun run;
    ASSERT_TRUE(run.analyze(path)) << run.messages.lines.join('\n').toStdString();
    ASSERT_TRUE(run.prepare());
    const int measured[2]
        = {run.info.dataVars().indexOfName(QStringLiteral("Sea surface temperature"), Qt::CaseSensitive),
           run.info.dataVars().indexOfName(QStringLiteral("Sea surface salinity"), Qt::CaseSensitive)};
    ASSERT_GE(measured[0], 0);
    ASSERT_GE(measured[1], 0);
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    const QELQualityFlagSet target = run.info.dataVar(measured[0])->qfSet();
    int k = 0;
    while (!run.reader->isAtEnd()) {
        const int samples = run.reader->readStation(&run.station, &run.messages);
        if (samples == 0 && run.reader->isAtEnd())
            break;
        ASSERT_EQ(samples, 1) << k;
        // Every time step lies at the dummy depth.
        ASSERT_EQ(run.station.varDataContainerAt(0).values.at(0), 5.0) << k;
        if (checked.contains(k)) {
            SCOPED_TRACE(k);
            const QStringList& e = checked[k];
            for (int v = 0; v < 2; ++v) {
                const RVarDataContainer& c = run.station.varDataContainerAt(measured[v]);
                if (e[4 + 2 * v] == QLatin1String("nan")) {
                    EXPECT_EQ(c.values.at(0), miss) << v;
                } else {
                    EXPECT_NEAR(c.values.at(0), e[4 + 2 * v].toDouble(), 1e-6) << v;
                    // Flag bytes count from "0"; 6 stands for 0.
                    const int byte = e[5 + 2 * v].toInt();
                    EXPECT_EQ(c.flags.at(0), argo.mapTo(char('0' + (byte == 6 ? 0 : byte)), target)) << v;
                }
            }
            const RCoreMetaData& core = run.station.coreMetaData();
            if (e[1] == QLatin1String("nan") || e[2] == QLatin1String("nan")) {
                EXPECT_EQ(core.longitude, miss);
            } else {
                EXPECT_NEAR(core.longitude, centred(e[1].toDouble()), 1e-5);
                EXPECT_NEAR(core.latitude, e[2].toDouble(), 1e-5);
                EXPECT_EQ(core.station, QString::number(k + 1));
                const QString d = e[3];
                EXPECT_EQ(
                    dateTimeOf(core),
                    (std::vector<double> {d.mid(0, 4).toDouble(), d.mid(4, 2).toDouble(), d.mid(6, 2).toDouble(),
                                          d.mid(8, 2).toDouble(), d.mid(10, 2).toDouble(), d.mid(12, 2).toDouble()}));
            }
        }
        ++k;
    }
    EXPECT_EQ(k, steps);

    const QString misc = dir.filePath("misc");
    run.reader->createMetaDataFile(misc);
    const QString page = QString::fromUtf8(fileBytes(misc + "/infos/" + run.reader->metaDataPageName()));
    for (const char* key : {"platform_name", "project_name", "data_centre", "processing_states", "comment", "citation",
                            "history", "pi_name"}) {
        const QString value = attributes.value(key);
        if (!value.isEmpty() && value != QLatin1String("-"))
            EXPECT_TRUE(page.contains("<td><b>" + value.toHtmlEscaped())) << key;
    }
}

} // namespace

TEST(GtsppGosudRealFiles, GtsppSamplesReadAsTheNetCdfModuleForPythonReadsThem)
{
    const QStringList gtspp = ncSampleFiles("gtspp");
    if (gtspp.isEmpty())
        GTEST_SKIP() << "no GTSPP sample files";
    for (const QString& path : gtspp)
        checkGtsppFile(path);
}

TEST(GtsppGosudRealFiles, GosudSamplesReadAsTheNetCdfModuleForPythonReadsThem)
{
    const QStringList gosud = ncSampleFiles("gosud");
    ASSERT_FALSE(gosud.isEmpty()) << "no GOSUD sample files in " << sharedDataDir().toStdString();
    for (const QString& path : gosud)
        checkGosudFile(path);
}

TEST(GtsppGosudRealFiles, GosudSamplesImportEveryPositionedTimeStepAtTheDummyDepth)
{
    const char* script = R"(
import sys, netCDF4, numpy
ds = netCDF4.Dataset(sys.argv[1])
lon, lat = ds['LONX'][:], ds['LATX'][:]
print(int((~numpy.ma.getmaskarray(lon) & ~numpy.ma.getmaskarray(lat)).sum()))
)";
    const QStringList gosud = ncSampleFiles("gosud");
    ASSERT_FALSE(gosud.isEmpty());
    for (const QString& sample : gosud) {
        SCOPED_TRACE(sample.toStdString());
        const int positioned = pythonLines(script, sample).value(0).toInt();
        ASSERT_GT(positioned, 0);
        runtest::RunWindow win;
        win.batch = true;
        const QString path = win.dir.filePath(QFileInfo(sample).fileName());
        ASSERT_TRUE(QFile::copy(sample, path));
        {
            RImporter importer(&win, 133);
            importer.importData(path);
        }
        ASSERT_TRUE(win.manager.isCollectionOpen());
        RCollection* coll = win.manager.collection();
        EXPECT_EQ(coll->stationCount(), positioned);
        const QELVariable* depth = coll->dataVar(coll->primaryVarID());
        ASSERT_TRUE(depth);
        RStation st(coll, 10);
        for (int id = 0; id < coll->stationCount(); ++id) {
            ASSERT_EQ(st.readData(id), QEL::NoErr) << id;
            ASSERT_EQ(st.sampleCount(), 1) << id;
            ASSERT_EQ(st.value(depth, 0), 5.0) << id;
        }
        win.manager.closeCollection(true, true);
    }
}

// Every positioned time step of a GOSUD sample imported whole into a new collection, field by
// field against python3-netcdf4's masked reading: position, date and time, station label, each
// data variable's value and flag, and the meta values from the global attributes.
TEST(GtsppGosudRealFiles, GosudSamplesImportWholeAsPythonNetCdf4ReadsThem)
{
    const char* script = R"(
import sys, netCDF4, numpy
ds = netCDF4.Dataset(sys.argv[1])
ds.set_auto_chartostring(False)
names = sys.argv[2:]
n = len(ds.dimensions['DAYD'])
def column(name):
    # Whole, as floats with NaN where masked; a variable of no time dimension holds one value for the file.
    var = ds[name]
    values = numpy.ma.filled(numpy.ma.masked_invalid(var[:].astype('f8')), numpy.nan).ravel()
    return values if var.dimensions and var.dimensions[0] == 'DAYD' else numpy.full(n, values[0])
def text(x):
    return 'nan' if numpy.isnan(x) else repr(float(x))
lon, lat = column('LONX'), column('LATX')
dates = [b''.join(c for c in row if c).decode('latin-1').strip() for row in numpy.ma.getdata(ds['DATE'][:])]
columns = [(column(name), numpy.ma.getdata(ds[name + '_QC'][:]).astype(int).ravel() if name + '_QC' in ds.variables
            else None) for name in names]
for k in range(n):
    if numpy.isnan(lon[k]) or numpy.isnan(lat[k]):
        continue
    fields = [str(k), text(lon[k]), text(lat[k]), dates[k] or '-']
    for values, flags in columns:
        fields += [text(values[k]), '-' if flags is None else str(flags[k if len(flags) == n else 0])]
    print(' '.join(fields))
for name in ds.ncattrs():
    value = ds.getncattr(name)
    if isinstance(value, str):
        print('ATTR', name.lower(), ' '.join(value.split()) or '-')
)";
    const QStringList gosud = ncSampleFiles("gosud");
    ASSERT_FALSE(gosud.isEmpty());
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    for (const QString& sample : gosud) {
        SCOPED_TRACE(sample.toStdString());
        runtest::RunWindow win;
        win.batch = true;
        const QString path = win.dir.filePath(QFileInfo(sample).fileName());
        ASSERT_TRUE(QFile::copy(sample, path));
        {
            RImporter importer(&win, RImporter::GosudAction);
            importer.importData(path);
        }
        ASSERT_TRUE(win.manager.isCollectionOpen());
        RCollection* coll = win.manager.collection();
        // The data variables read from the file, by their names there.
        QStringList names;
        std::vector<const QELVariable*> vars;
        for (int i = 0; i < coll->dataVarCount(); ++i) {
            const QString name = RNcFileReader::ncVarName(coll->dataVar(i));
            if (name.isEmpty())
                continue;
            names << name;
            vars.push_back(coll->dataVar(i));
        }
        ASSERT_FALSE(names.isEmpty());
        const QByteArray scriptText(script);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), QStringList {"-c", scriptText, sample} + names);
        ASSERT_TRUE(python.waitForFinished(300000) && python.exitCode() == 0)
            << python.readAllStandardError().toStdString();
        QList<QStringList> steps;
        QMap<QString, QString> attributes;
        for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(' ');
            if (parts[0] == QLatin1String("ATTR"))
                attributes.insert(parts.value(1), parts.mid(2).join(' '));
            else
                steps << parts;
        }
        ASSERT_EQ(coll->stationCount(), steps.size());
        RStation st(coll, 10);
        int differing = 0;
        for (int id = 0; id < coll->stationCount(); ++id) {
            const QStringList& e = steps[id];
            ASSERT_EQ(e.size(), 4 + 2 * names.size());
            ASSERT_EQ(st.readData(id), QEL::NoErr) << id;
            ASSERT_EQ(st.sampleCount(), 1) << id;
            QStringList wrong;
            if (st.metaName() != QString::number(e[0].toInt() + 1) + " (B)")
                wrong << "label " + st.metaName();
            // The collection keeps longitudes east of Greenwich, to the precision of its storage.
            if (std::fabs(std::remainder(st.metaLongitude() - e[1].toDouble(), 360.0)) > 1e-4)
                wrong << "longitude " + QString::number(st.metaLongitude(), 'g', 10) + " for " + e[1];
            if (std::fabs(st.metaLatitude() - e[2].toDouble()) > 1e-4)
                wrong << "latitude";
            const QString d = e[3];
            const QString iso = d == QLatin1String("-")
                ? QString()
                : QStringLiteral("%1-%2-%3T%4:%5:%6")
                      .arg(d.mid(0, 4), d.mid(4, 2), d.mid(6, 2), d.mid(8, 2), d.mid(10, 2), d.mid(12, 2));
            if (st.metaStringIsoDateTime().left(19) != iso)
                wrong << "time " + st.metaStringIsoDateTime();
            for (int v = 0; v < names.size(); ++v) {
                const QString& value = e[4 + 2 * v];
                char flag = 0;
                const double ours = st.value(vars[size_t(v)], 0, &flag);
                if (value == QLatin1String("nan")) {
                    if (ours != miss)
                        wrong << names[v] + " " + QString::number(ours);
                    continue;
                }
                if (ours != value.toDouble())
                    wrong << names[v] + " " + QString::number(ours, 'g', 17) + " for " + value;
                const QString qc = e[5 + 2 * v];
                if (qc == QLatin1String("-"))
                    continue;
                // Flag bytes count from "0"; 6 stands for 0.
                const int byte = qc.toInt();
                if (flag != argo.mapTo(char('0' + (byte == 6 ? 0 : byte)), vars[size_t(v)]->qfSet()))
                    wrong << names[v] + " flag " + QChar(flag);
            }
            if (!wrong.isEmpty() && ++differing <= 5)
                ADD_FAILURE() << "station " << id << ": " << wrong.join(", ").toStdString();
        }
        EXPECT_EQ(differing, 0);

        // The meta variables beyond the mandatory ones hold the global attributes of their names.
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        for (const QELVariable* v : coll->QELCollection::metaVarPtrList()) {
            const QString key = RNcFileReader::ncVarName(v).toLower();
            if (!attributes.contains(key) || key == QLatin1String("processing_states"))
                continue;
            const QString value = attributes.value(key);
            EXPECT_EQ(st.metaStringValue(const_cast<QELVariable*>(v)).simplified(),
                      value == QLatin1String("-") ? QString() : value)
                << key.toStdString();
        }
        win.manager.closeCollection(true, true);
    }
}
