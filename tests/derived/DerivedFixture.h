/*
 * Gives tests a temporary collection on disk, with ways to fill it with stations and to evaluate
 * derived variables on them. The usual path is to construct a DerivedCollection, append stations,
 * make a variable and compute it for a station id. Stations are written to the collection and read
 * back for each computation, so values pass through storage. Collection and variable set are
 * shared by all calls on one object, and the destructor separates them before either goes away.
 * The free helpers write history tables and reference fields and switch the TEOS-10 tables.
 */
#pragma once

#include "TestFiles.h"
#include "TestPaths.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RCoverageChecker.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "datawindows/RField.h"
#include "derived/RDrvdVarSet.h"
#include "science/TEOS10.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// An open collection of ocean profiles with the usual key variables associated, a derived-variable
// set lent to it and stations built sample by sample.
namespace derived {

constexpr double miss = QEL::missDOUBLE;

// The values are used as variable indices of the collection, so their order must be that of specs
// in DerivedCollection. VarCount stays last, as it ends the loop in appendStation().
enum Var {
    Depth,
    Pressure,
    Temperature,
    Salinity,
    Oxygen,
    Cfc11,
    Ch4,
    Sf6,
    Label,
    Conductivity,
    Dic,
    Alkalinity,
    PH,
    Fco2,
    Phosphate,
    Silicate,
    Spare,
    VarCount
};

// One variable's samples of a station; flags default to "0" (no flag given) for every sample.
struct Column
{
    // Not explicit, so a test can write {depth} or {} in a list of columns. An empty column
    // becomes a variable whose samples are all missing.
    Column(std::vector<double> v = {}, std::string f = {}) : values(std::move(v)), flags(std::move(f)) { }
    std::vector<double> values;
    std::string flags;
};

// Where and when a station lies; missing parts stay missing.
struct Position
{
    double longitude = 350.0;
    // Tests that convert depth to pressure themselves repeat this latitude and must be changed
    // with it.
    double latitude = 45.5;
    double year = 2010.0;
    const char* type = "B"; // bottle data
    double month = 7.0;
    double day = 2.0;
    double hour = miss;
    double minute = miss;
    double second = miss;
};

// Owns the folder, the collection and the set for the length of a test. The variables handed out
// by make() are registered in the set, so tests do not delete them.
class DerivedCollection
{
public:
    // QELCF6 keeps the samples' information texts, QELCF5 has none.
    explicit DerivedCollection(const QString& name = QStringLiteral("Derived"),
                               QELQualityFlagSet::QFSetID scheme = QELQualityFlagSet::QEL,
                               CollectionFormat format = QELCF5)
    {
        path = dir.filePath(name + ".qel");
        const QList<fixture::VarSpec> specs = {
            {"Depth", "m", QELVariable::DOUBLE, 1},
            {"Pressure", "dbar", QELVariable::DOUBLE, 1},
            {"Temperature", "degC", QELVariable::DOUBLE, 3},
            {"Salinity", "psu", QELVariable::DOUBLE, 3},
            {"Oxygen", "umol/kg", QELVariable::DOUBLE, 1},
            {"CFC-11", "pmol/kg", QELVariable::DOUBLE, 3},
            {"CH4", "nmol/kg", QELVariable::DOUBLE, 3},
            {"SF6", "fmol/kg", QELVariable::DOUBLE, 3},
            {"Label", "", QELVariable::TEXT, 0},
            {"Conductivity", "mS/cm", QELVariable::DOUBLE, 4},
            {"DIC", "umol/kg", QELVariable::DOUBLE, 1},
            {"Alkalinity", "umol/kg", QELVariable::DOUBLE, 1},
            {"pH", "", QELVariable::DOUBLE, 4},
            {"fCO2", "uatm", QELVariable::DOUBLE, 1},
            {"Phosphate", "umol/kg", QELVariable::DOUBLE, 2},
            {"Silicate", "umol/kg", QELVariable::DOUBLE, 1},
            {"Spare", "", QELVariable::DOUBLE, 3},
        };
        // EXPECT is used throughout because the ASSERT macros of gtest return from the function
        // and do not compile in a constructor.
        EXPECT_EQ(fixture::createFromSpecs(path, specs, format, QELCollection::Ocean, QELCollection::Profiles, scheme),
                  QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        // Only these eight variables get a key role. The carbon variables have none, so tests pass
        // them by index as inputs.
        RKeyVarInfo* keys = coll->keyVarInfo();
        keys->setVarID(KVDepth, Depth);
        keys->setVarID(KVPressure, Pressure);
        keys->setVarID(KVTemperature, Temperature);
        keys->setVarID(KVSalinity, Salinity);
        keys->setVarID(KVOxygen, Oxygen);
        keys->setVarID(KVCFC11, Cfc11);
        keys->setVarID(KVCH4, Ch4);
        keys->setVarID(KVSF6, Sf6);
        coll->setDerivedVarSet(&set);
    }
    ~DerivedCollection()
    {
        // Members are destroyed in reverse order, which would end the set while the collection
        // still points to it. It is therefore detached first, then emptied, and the collection is
        // closed before dir removes its files.
        coll->setDerivedVarSet(nullptr);
        set.clear(false);
        coll.reset();
    }

    // Appends a station with the columns by variable index; its id.
    int appendStation(const std::vector<Column>& columns, int sampleCount, const Position& at = Position(),
                      const QStringList& labels = {})
    {
        RStation st(coll.get(), 100);
        st.initializeMetaVars();
        st.setMetaValue(QELVariable::METACRUISE, QStringLiteral("C1"), '0');
        // Numbers stations from the current count: the first is "1", the next "2".
        st.setMetaValue(QELVariable::METASTATION, QString::number(coll->stationCount() + 1), '0');
        st.setMetaValue(QELVariable::METATYPE, QString::fromLatin1(at.type), '0');
        if (at.longitude != miss)
            st.setMetaValue(QELVariable::METALONGITUDE, at.longitude, '0');
        if (at.latitude != miss)
            st.setMetaValue(QELVariable::METALATITUDE, at.latitude, '0');
        // Without a year the whole date and time is left out, even if month and day are set.
        if (at.year != miss) {
            const std::pair<QELVariable::VarType, double> parts[]
                = {{QELVariable::METAYEAR, at.year},     {QELVariable::METAMONTH, at.month},
                   {QELVariable::METADAY, at.day},       {QELVariable::METAHOUR, at.hour},
                   {QELVariable::METAMINUTE, at.minute}, {QELVariable::METASECOND, at.second}};
            for (const auto& part : parts)
                if (part.second != miss)
                    st.setMetaValue(part.first, part.second, '0');
        }
        // Writes every variable, also those the caller left out; columns beyond the given list
        // count as empty.
        for (int k = 0; k < VarCount; ++k) {
            const QELVariable* v = coll->dataVar(k);
            const Column column = k < int(columns.size()) ? columns[k] : Column();
            std::string flags = column.flags;
            // resize pads and cuts: flags "4" for three samples become "400", and surplus flags
            // are dropped.
            flags.resize(sampleCount, '0');
            // The only text variable takes its samples from labels, filled up with empty strings.
            // Values in its column are ignored, its flags are used.
            if (k == Label) {
                QStringList texts = labels;
                while (texts.size() < sampleCount)
                    texts.append(QString());
                EXPECT_EQ(st.setStringValues(v, sampleCount, texts, flags.data()), QEL::NoErr);
                continue;
            }
            std::vector<double> values = column.values;
            // Short columns end in gaps: {5} for two samples is stored as 5 and missing.
            values.resize(sampleCount, miss);
            EXPECT_EQ(st.setRawValues(v, sampleCount, values.data(), flags.data()), QEL::NoErr);
        }
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
        return st.stationID();
    }

    // A variable built in the collection; null (with the status) when it failed.
    RDrvdVariable* make(DRVDVART::VarType kind, const QVector<int>& inputs, const QVector<int>& iParams = {},
                        const QVector<double>& fParams = {}, const QVector<QString>& sParams = {},
                        QEL::Status* status = nullptr, QString* message = nullptr, void* object = nullptr)
    {
        // The constructor reports through references, while callers may pass no pointers. The
        // locals also let make() test the status itself.
        QEL::Status s = QEL::NoErr;
        QString m;
        auto* var = new RDrvdVariable(s, m, coll.get(), QStringLiteral("Derived"), QString(), kind, 3, inputs, iParams,
                                      fParams, sParams, object);
        if (status)
            *status = s;
        if (message)
            *message = m;
        // A failed variable never reaches the set. Status and message have been copied out by now,
        // so the caller can still read them.
        if (s != QEL::NoErr) {
            delete var;
            return nullptr;
        }
        set.appendVar(var, QEL::missINT32);
        return var;
    }

    // What a variable gives on a fresh reading of a station.
    struct Computed
    {
        std::vector<double> values;
        std::string flags;
        int count = 0; // the data count recorded
    };
    Computed compute(RDrvdVariable* var, int stationId, bool filtered = false)
    {
        Computed out;
        // A new RStation each time, so nothing computed for an earlier variable can be reused.
        RStation station(coll.get(), 100);
        EXPECT_EQ(station.readData(stationId), QEL::NoErr);
        const double* values = station.data(var, filtered);
        const char* flags = station.qfData(var);
        const int n = station.sampleCount();
        // The array is reached through the local station, so its values are copied before the
        // station ends with this call.
        if (values)
            out.values.assign(values, values + n);
        // The length is passed because flags are one character per sample and need not end with a
        // zero.
        if (flags)
            out.flags.assign(flags, size_t(n));
        out.count = station.dataCount(var);
        return out;
    }

    // Coverage tests that every profile with a value passes, for fixtures of a few samples.
    void acceptAnyCoverage() { coll->coverageChecker()->setVals(0, 0, 1e30, 0.0, 1e30); }

    // Declared first and so destroyed last, after the collection that keeps its files in it.
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<RCollection> coll;
    RDrvdVarSet set;
};

// A derived variable's values, flags and recorded count at one station of its collection, read afresh.
struct Computed
{
    std::vector<double> values;
    std::string flags;
    int count = 0;
};
// Serves variables not made through DerivedCollection::make(), as it finds the collection through
// the variable. If values or flags are absent it returns an empty result with count 0, whereas
// compute() still fills in what exists.
inline Computed computeAt(RDrvdVariable* var, int stationId, bool filtered = false)
{
    RStation station(var->collection(), 100);
    EXPECT_EQ(station.readData(stationId), QEL::NoErr);
    Computed r;
    const double* values = station.data(var, filtered);
    const char* flags = station.qfData(var);
    if (!values || !flags)
        return r;
    r.values.assign(values, values + station.sampleCount());
    r.flags.assign(flags, flags + station.sampleCount());
    r.count = station.dataCount(var);
    return r;
}

// The installed TEOS-10 reference tables while the object lives.
struct Teos10Tables
{
    // Path and tables are shared by the whole process. Two of these objects must not overlap,
    // since the first to end would clear the path of the other.
    Teos10Tables()
    {
        TEOS10::clear();
        TEOS10::setDataPath((installDir() + "include/teos10/gsw_data_v3_0").toLocal8Bit().constData());
    }
    ~Teos10Tables()
    {
        TEOS10::clear();
        TEOS10::setDataPath("");
    }
};

// A history table with one row per year and the same value in both hemispheres.
inline QString writeHistory(const QString& path, double value, double fromYear = 1990, double toYear = 2030)
{
    QByteArray text = "Year NH SH\n";
    // Both end years get a row, 41 with the defaults. number() without a format keeps six
    // significant digits, so 123.45678 is written as 123.457.
    for (double year = fromYear; year <= toYear; year += 1.0)
        text += QByteArray::number(year, 'f', 1) + ' ' + QByteArray::number(value) + ' ' + QByteArray::number(value)
            + '\n';
    writeFile(path, text);
    return path;
}

// The gridding files of a two-point temperature field over longitude and latitude at
// folder + name, with "map.prj" (reference parameters 2 and 45.5) beside them: the reference
// data of the difference kind.
inline void writeReferenceField(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    // Plain joining, so folder must end with a slash; the same holds for map.prj below.
    const QString base = folder + name;
    RField field(2, "Longitude", "Latitude", "Temperature", false, false, false, false);
    const double points[2][3] = {{1, 2, 10}, {3, 4, 12}};
    for (int i = 0; i < 2; ++i) {
        field.xData[i] = points[i][0];
        field.yData[i] = points[i][1];
        field.zData[i] = points[i][2];
    }
    field.pointCount = 2;
    // Must come before the nodes are set, as it makes room for them. A failing ASSERT leaves only
    // this helper, and the calling test goes on without the remaining files.
    ASSERT_TRUE(field.allocateGrid(2, 2));
    for (int i = 0; i < 2; ++i) {
        // The nodes lie at 0 and 4 in x and at 0 and 5 in y, the same ranges the layout gets
        // below.
        field.xNodes[i] = 4.0 * i;
        field.yNodes[i] = 5.0 * i;
        field.xScale[i] = field.yScale[i] = 2;
    }
    ASSERT_EQ(field.writeData(base, 1), 0);
    ASSERT_EQ(field.writeGrid(base), 0);
    ASSERT_EQ(field.writeLayout(base, 0, 4, 10, 2, 0, 5, 10, 2), 0);
    writeFile(folder + "map.prj", "2 45.5\n");
}

} // namespace derived
