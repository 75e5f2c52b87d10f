#include "import/netcdf/RGtsppFileReader.h"

#include "collops/RMetaVarInfoSet.h"
#include "science/EOS80.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "GtsppTestFiles.h"
#include "NcTestFiles.h"

namespace {

constexpr double miss = -1e10;

QString fixture(const QTemporaryDir& dir, const GtsppFile& f, const QString& name = QStringLiteral("gtspp"))
{
    return ncgenFile(dir.path(), name, gtsppCdl(f), QStringLiteral("classic"));
}

// The GTSPP template with the catalogue's data-type variable appended.
QELCollectionInfo layoutWithDataTypeVar()
{
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(9);
    info.appendMetaVar(RMetaVarInfoSet(RMetaVarInfoSet::Optional).firstMetaVariableOf(QELVariable::METAGTSPPDATATYPE));
    return info;
}

} // namespace

TEST(RGtsppFileReader, FormatVersionDecidesAndRefusalsSayWhy)
{
    const struct
    {
        GtsppFile file;
        bool accepted;
        QString error;
    } cases[] = {
        {{}, true, {}},
        {[] {
             GtsppFile f;
             f.version = "gtspp4.0";
             return f;
         }(),
         true,
         {}},
        {[] {
             GtsppFile f;
             f.version = "GTSPP3.8";
             return f;
         }(),
         false, "Not a GTSPP 4.0 file."},
        {[] {
             GtsppFile f;
             f.stations = 2;
             return f;
         }(),
         false, "GTSPP files with more than one station are not supported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.version.toStdString() + " stations " + std::to_string(c.file.stations));
        QTemporaryDir dir;
        GtsppRun run;
        EXPECT_EQ(run.analyze(fixture(dir, c.file)), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(run.messages.errorCount(), 0);
            continue;
        }
        ASSERT_EQ(run.messages.errorCount(), 1);
        EXPECT_TRUE(run.messages.lines.last().endsWith(c.error)) << run.messages.lines.last().toStdString();
        EXPECT_EQ(run.reader->ncId, -1) << "a refused file is closed";
    }
    EXPECT_TRUE(RGtsppFileReader::isAcceptableFormatVersion("Gtspp4.0"));
    EXPECT_FALSE(RGtsppFileReader::isAcceptableFormatVersion("GTSPP4.01"));
}

TEST(RGtsppFileReader, StationMetaValuesAndSamplesInMetres)
{
    QTemporaryDir dir;
    GtsppRun run(layoutWithDataTypeVar());
    ASSERT_TRUE(run.analyze(fixture(dir, {})));
    EXPECT_TRUE(run.reader->hasDepthsInMetres());
    ASSERT_EQ(run.reader->dataVarConnections().keys(), (QList<int> {0, 1, 2}));
    EXPECT_FALSE(run.reader->isAtEnd());

    ASSERT_EQ(run.reader->readStation(&run.station, &run.messages), 4);
    const RCoreMetaData& core = run.station.coreMetaData();
    EXPECT_FLOAT_EQ(core.longitude, -20.25);
    EXPECT_FLOAT_EQ(core.latitude, -30.5);
    EXPECT_EQ(core.longitudeFlag, '3');
    EXPECT_EQ(core.latitudeFlag, '3');
    EXPECT_EQ((std::vector<double> {core.year, core.month, core.day, core.hour, core.minute, core.second}),
              (std::vector<double> {2011, 3, 17, 12, 0, 0}));
    EXPECT_EQ(core.yearFlag, '2');
    EXPECT_EQ(core.secondFlag, '2');
    EXPECT_EQ(core.cruise, "AB1234");
    EXPECT_EQ(core.station, "4711");
    EXPECT_EQ(core.type, "C");
    // The description has its own variable; the cruise keeps its label.
    const int dataTypeVar = run.info.metaVarIndexOf(QELVariable::METAGTSPPDATATYPE);
    ASSERT_GT(dataTypeVar, 11);
    EXPECT_EQ(run.station.metaValue(dataTypeVar), "XB (XBT)");
    EXPECT_EQ(run.station.metaValue(0), "");

    const RVarDataContainer& depth = run.station.varDataContainerAt(0);
    EXPECT_EQ(depth.values, (std::vector<double> {1000, 1500, miss, 2500}));
    const RVarDataContainer& temperature = run.station.varDataContainerAt(1);
    EXPECT_EQ(temperature.values, (std::vector<double> {20.5, 19.25, 18, miss}));
    EXPECT_EQ(temperature.flags, "1234");
    EXPECT_EQ(temperature.nonMissDataCount, 3);
    EXPECT_EQ(run.station.varDataContainerAt(2).values, (std::vector<double> {35.5, 35.25, 35, 34.75}));

    EXPECT_EQ(run.reader->readStation(&run.station, &run.messages), 0);
    EXPECT_TRUE(run.reader->isAtEnd());
}

TEST(RGtsppFileReader, DecibarsBecomeDepthsAtTheStationLatitude)
{
    // The template's layout, and a collection that holds the depth after the other variables.
    QELCollectionInfo depthLast = RCollectionTemplates::collectionInfoFor(9);
    depthLast.moveDataVar(0, 2);
    depthLast.setPrimaryVarID(2);
    const struct
    {
        const char* layout;
        QELCollectionInfo info;
        int depth;
        int temperature;
    } layouts[] = {{"template", RCollectionTemplates::collectionInfoFor(9), 0, 1}, {"depth last", depthLast, 2, 0}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        QTemporaryDir dir;
        GtsppFile f;
        f.zUnits = "decibars";
        GtsppRun run(l.info);
        ASSERT_TRUE(run.analyze(fixture(dir, f)));
        EXPECT_FALSE(run.reader->hasDepthsInMetres());
        ASSERT_EQ(run.reader->readStation(&run.station, &run.messages), 4);
        const std::vector<double>& depths = run.station.varDataContainerAt(l.depth).values;
        ASSERT_EQ(depths.size(), 4u);
        const double pressures[] = {1000, 1500, miss, 2500};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            if (pressures[i] == miss) {
                EXPECT_EQ(depths[size_t(i)], miss);
                continue;
            }
            EXPECT_DOUBLE_EQ(depths[size_t(i)], calDepth(pressures[i], -30.5));
            EXPECT_NE(depths[size_t(i)], calDepth(pressures[i], 0.0)) << "the latitude counts";
            EXPECT_LT(depths[size_t(i)], pressures[i]);
        }
        // Only the vertical variable is converted.
        EXPECT_EQ(run.station.varDataContainerAt(l.temperature).values[0], 20.5);
    }
}

TEST(RGtsppFileReader, DataTypeCodesGiveStationTypeAndDescription)
{
    const std::pair<const char*, const char*> rows[] = {
        {"AR", "Animal mounted recorder"},
        {"BA", "BATHY message"},
        {"BF", "Undulating Oceanographic Recorder"},
        {"BO", "Bottle"},
        {"BT", "general BT data"},
        {"CD", "CTD down trace"},
        {"CT", "CTD data, up or down"},
        {"CU", "CTD up trace"},
        {"DB", "Drifting buoy"},
        {"DD", "Delayed mode drifting buoy data"},
        {"DM", "Delayed mode version from originator"},
        {"DT", "Digital BT"},
        {"IC", "Ice core"},
        {"ID", "Interpolated drifting buoy data"},
        {"IN", "Ship intake samples"},
        {"MB", "MBT"},
        {"MC", "CTD and bottle data are mixed for the station"},
        {"MI", "Data from a mixed set of instruments"},
        {"ML", "Minilog"},
        {"OF", "Real-time oxygen and fluorescence"},
        {"PF", "Profiling float"},
        {"RM", "Radio message"},
        {"RQ", "Radio message with scientific QC"},
        {"SC", "Sediment core"},
        {"SG", "Thermosalinograph data"},
        {"ST", "STD data"},
        {"SV", "Sound velocity probe"},
        {"TE", "TESAC message"},
        {"TG", "Thermograph data"},
        {"TK", "TRACKOB message"},
        {"TO", "Towed CTD"},
        {"TR", "Thermistor chain"},
        {"XB", "XBT"},
        {"XC", "Expendable CTD"},
    };
    {
        RImporter importer(nullptr, 123);
        const QHash<QString, QString>* table = RGtsppFileReader::dataTypeTable();
        ASSERT_NE(table, nullptr);
        QHash<QString, QString> expected;
        for (const auto& row : rows)
            expected.insert(row.first, row.second);
        EXPECT_EQ(*table, expected);
    }
    EXPECT_EQ(RGtsppFileReader::dataTypeTable(), nullptr) << "the importer frees the table";

    const struct
    {
        const char* code;
        const char* type;
        const char* description;
    } cases[] = {{"XB", "C", "XB (XBT)"}, {"BO", "B", "BO (Bottle)"}, {"ZZ", "C", "ZZ"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QTemporaryDir dir;
        GtsppFile f;
        f.dataType = c.code;
        GtsppRun run(layoutWithDataTypeVar());
        ASSERT_TRUE(run.analyze(fixture(dir, f)));
        ASSERT_EQ(run.reader->readStation(&run.station, &run.messages), 4);
        EXPECT_EQ(run.station.coreMetaData().type, c.type);
        EXPECT_EQ(run.station.metaValue(run.info.metaVarIndexOf(QELVariable::METAGTSPPDATATYPE)), c.description);
        EXPECT_EQ(run.station.coreMetaData().cruise, "AB1234");
    }
}

TEST(RGtsppFileReader, FlagsReadTheSameFromEveryFlagType)
{
    for (const char* type : {"byte", "short", "int", "char"}) {
        SCOPED_TRACE(type);
        QTemporaryDir dir;
        GtsppFile f;
        f.flagType = type;
        GtsppRun run;
        ASSERT_TRUE(run.analyze(fixture(dir, f)));
        ASSERT_EQ(run.reader->readStation(&run.station, &run.messages), 4);
        const RCoreMetaData& core = run.station.coreMetaData();
        EXPECT_EQ(core.longitudeFlag, '3');
        EXPECT_EQ(core.latitudeFlag, '3');
        EXPECT_EQ(core.dayFlag, '2');
        EXPECT_EQ(run.station.varDataContainerAt(1).flags, "1234");
        // A flag mapped into the target's scheme; the default template keeps GTSPP.
        EXPECT_EQ(run.station.varDataContainerAt(0).flags, "1111");
    }
}

TEST(RGtsppFileReader, MissingDimensionsGiveNoStationsOrNoSamples)
{
    {
        QTemporaryDir dir;
        GtsppFile f;
        f.latitudeDim = "station";
        GtsppRun run;
        ASSERT_TRUE(run.analyze(fixture(dir, f)));
        EXPECT_EQ(run.reader->readStation(&run.station, &run.messages), 0);
        EXPECT_TRUE(run.reader->isAtEnd());
    }
    {
        QTemporaryDir dir;
        GtsppFile f;
        f.zDim = "depth";
        GtsppRun run;
        ASSERT_TRUE(run.analyze(fixture(dir, f)));
        EXPECT_EQ(run.reader->readStation(&run.station, &run.messages), 0);
        EXPECT_EQ(run.station.coreMetaData().station, "4711");
        EXPECT_EQ(run.station.sampleCount(), 0);
        EXPECT_EQ(run.reader->readStation(&run.station, &run.messages), 0);
        EXPECT_TRUE(run.reader->isAtEnd());
    }
}

TEST(RGtsppFileReader, TargetWithoutDataTypeVariableDropsTheDescription)
{
    QTemporaryDir dir;
    GtsppRun run;
    ASSERT_TRUE(run.analyze(fixture(dir, {})));
    ASSERT_EQ(run.reader->readStation(&run.station, &run.messages), 4);
    for (int i = 0; i < run.info.metaVarCount(); ++i)
        EXPECT_FALSE(run.station.metaValue(i).contains("XBT")) << i;
    EXPECT_EQ(run.station.coreMetaData().cruise, "AB1234");
}
