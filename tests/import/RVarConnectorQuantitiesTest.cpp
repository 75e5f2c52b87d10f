#include "import/RVarConnectorQuantities.h"

#include "collection/QELVarPtrList.h"
#include "collops/RCollectionTemplates.h"
#include "import/RFileReader.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "util/CNVINFO.h"
#include "util/RMessageList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestPaths.h"

namespace {

QELVariable variable(const QString& label)
{
    return QELVariable(label, 2, QELVariable::BASIC);
}

} // namespace

// The field's names and spellings of one quantity in one unit match; other quantities, scales and
// units do not.
TEST(VarQuantities, SameQuantityInTheSameUnitUnderOtherNames)
{
    const struct
    {
        const char* source;
        const char* target;
        bool matches;
    } cases[] = {
        {"Pressure, Digiquartz [db]", "CTDPRS [DBAR]", true},
        {"Pressure, Strain Gauge [db]", "Pressure [dbar]", true},
        {"PRES [decibar]", "CTDPRS [DBAR]", true},
        {"Temperature [ITS-90, deg C]", "CTDTMP [ITS-90]", true},
        {"Temperature, 2 [ITS-90, deg C]", "CTDTMP [ITS-90]", true},
        // A scale into plain degrees is still degrees; plain degrees into a scale would be a guess.
        {"Temperature [ITS-90, deg C]", "Temperature [degrees_C]", true},
        {"Temperature [ITS-68, deg C]", "Temperature [degC]", true},
        {"Temperature [ITS-68, deg C]", "CTDTMP [ITS-90]", false},
        {"Temperature [deg C]", "CTDTMP [ITS-90]", false},
        {"Potential Temperature [ITS-90, deg C]", "CTDTMP [ITS-90]", false},
        {"Salinity, Practical [PSU]", "CTDSAL [PSS-78]", true},
        {"Salinity [PSU]", "Salinity [psu]", true},
        {"Salinity, Absolute [g/kg]", "CTDSAL [PSS-78]", false},
        {"Salinity", "Salinity [psu]", false},
        {"Oxygen, SBE 43 [umol/kg]", "CTDOXY [UMOL/KG]", true},
        {"Dissolved Oxygen [~$m~#mol kg~^-~^1]", "Oxygen [umol/kg]", true},
        {"Oxygen, SBE 43 [ml/l]", "CTDOXY [UMOL/KG]", false},
        {"Oxygen Saturation, Garcia & Gordon [umol/kg]", "CTDOXY [UMOL/KG]", false},
        {"Oxygen raw, SBE 43 [V]", "CTDOXY [UMOL/KG]", false},
        // WHP bottle values are other measurements than the CTD's.
        {"Oxygen, SBE 43 [umol/kg]", "SALNTY [PSS-78]", false},
        {"Salinity [PSU]", "SALNTY [PSS-78]", false},
        {"Pressure, Digiquartz [db]", "CTDRAW [DBAR]", false},
        {"Pressure, Digiquartz [db]", "Depth [m]", false},
        {"Depth [salt water, m]", "Depth [m]", true},
        {"Conductivity [S/m]", "CTDSAL [PSS-78]", false},
    };
    for (const auto& c : cases) {
        const int rank = VarQuantities::matchRank(VarQuantities::kindOf(variable(c.source)),
                                                  VarQuantities::kindOf(variable(c.target)));
        EXPECT_EQ(rank > 0, c.matches) << c.source << " / " << c.target;
    }
}

// Where the units differ and the catalogue converts them, its entry is the one offered.
TEST(VarQuantities, ConversionBetweenTheUnitsOfTheCatalogue)
{
    const struct
    {
        const char* source;
        const char* target;
        int code; // -1: none
    } cases[] = {
        {"Pressure [decibar]", "Depth [m]", CnvPressureToDepth},
        {"Pressure, Digiquartz [db]", "Depth [m]", CnvPressureToDepth},
        {"CTDPRS [DBAR]", "Depth [meters]", CnvPressureToDepth},
        {"Depth [salt water, m]", "Pressure [dbar]", CnvDepthToPressure},
        {"Oxygen, SBE 43 [ml/l]", "CTDOXY [UMOL/KG]", CnvOxygenMlPerLToUmolPerKg},
        {"Oxygen [ml/l]", "Oxygen [~$m~#mol/l]", CnvOxygenMlPerLToUmolPerL},
        {"Oxygen [umol/kg]", "Oxygen [ml/l]", CnvOxygenUmolPerKgToMlPerL},
        {"Oxygen [umol/l]", "Oxygen [ml/l]", CnvOxygenUmolPerLToMlPerL},
        {"Nitrate [umol/kg]", "Nitrate [umol/l]", CnvPerKgToPerL},
        {"Oxygen [umol/l]", "CTDOXY [UMOL/KG]", CnvPerLToPerKg},
        {"Potential Temperature [ITS-90, deg C]", "Temperature [degC]", CnvPotentialToInSituTemperature},
        // One unit, or units no entry converts: nothing is proposed.
        {"Pressure [db]", "CTDPRS [DBAR]", -1},
        {"Temperature [degC]", "Temperature [degC]", -1},
        {"Temperature [degC]", "Depth [m]", -1},
        {"Temperature [degC]", "Oxygen [ml/l]", -1},
        {"Salinity [psu]", "Depth [m]", -1},
    };
    for (const auto& c : cases) {
        const int index
            = VarQuantities::conversionIndex(variable(c.source), variable(c.target), dataVarConversionInfos);
        EXPECT_EQ(index < 0 ? -1 : dataVarConversionInfos.at(index).code, c.code) << c.source << " / " << c.target;
    }
}

// A Sea-Bird file's columns against the WHP CTD template: the four CTD variables are found, the
// first of two sensors wins, and an exact name and unit keeps its target against a quantity match.
TEST(VarQuantities, AutomaticAssociationOfASeaBirdFileWithWhpCtdVariables)
{
    std::vector<std::unique_ptr<RImportVariable>> owned;
    QList<RImportVariable*> sources;
    for (const char* label :
         {"Scan Count", "Pressure, Digiquartz [db]", "Temperature [ITS-90, deg C]", "Temperature, 2 [ITS-90, deg C]",
          "Conductivity [S/m]", "Oxygen, SBE 43 [umol/kg]", "Salinity, Practical [PSU]", "CTDSAL [PSS-78]"}) {
        owned.push_back(std::make_unique<RImportVariable>(QString::fromLatin1(label), 2, QELVariable::BASIC,
                                                          QELVariable::FLOAT, 4, QELQualityFlagSet::QEL, QString()));
        sources << owned.back().get();
    }
    std::vector<QELVariable> targets;
    for (const char* label : {"CTDPRS [DBAR]", "CTDTMP [ITS-90]", "CTDSAL [PSS-78]", "CTDOXY [UMOL/KG]"})
        targets.push_back(variable(label));
    QELVarPtrList targetList;
    for (QELVariable& v : targets)
        targetList.append(&v);

    RFileReader::ConnectionMap map;
    EXPECT_TRUE(RFileReader::autoConnectTargetDataVars(targetList, sources, map));
    ASSERT_EQ(map.size(), 4);
    EXPECT_EQ(map.value(0)->importVariable(), sources.at(1));
    EXPECT_EQ(map.value(1)->importVariable(), sources.at(2));
    EXPECT_EQ(map.value(2)->importVariable(), sources.at(7));
    EXPECT_EQ(map.value(3)->importVariable(), sources.at(5));
    for (RVarConnector* c : map)
        EXPECT_EQ(c->conversionType(), CnvIdentity);
    RFileReader::disconnectTargetVars(map);
}

// The real Sea-Bird samples against the variables of a WHP CTD collection: every CTD quantity a
// file holds in the collection's unit is found, none in another unit or temperature scale.
TEST(VarQuantities, RealSeaBirdSamplesFindTheVariablesOfAWhpCtdCollection)
{
    const QString dir = sharedDataDir() + "samples/cnv/";
    const struct
    {
        const char* file;
        const char* sources[4]; // for CTDPRS, CTDTMP, CTDSAL, CTDOXY; "" none
    } cases[] = {
        // IPTS-68 temperatures stay out of an ITS-90 variable, oxygen in ml/l out of one in umol/kg.
        {"ctd.cnv.gz", {"pressure [db]", "", "salinity, PSS-78 [PSU]", ""}},
        {"d201211_0011.cnv.gz",
         {"Pressure, Digiquartz [db]", "Temperature [ITS-90, deg C]", "Salinity, Practical [PSU]", ""}},
        {"g01mcan05c.cnv.gz",
         {"Pressure, Digiquartz [db]", "Temperature [ITS-90, deg C]", "", "Oxygen, SBE 43 [umol/kg]"}},
        {"PIRA001.cnv", {"Pressure, Digiquartz [db]", "Temperature [ITS-90, deg C]", "", ""}},
        {"sta0860.cnv", {"Pressure, Digiquartz [db]", "", "Salinity [PSU]", ""}},
        {"press-fails.cnv", {"Pressure, Strain Gauge [db]", "Temperature [ITS-90, deg C]", "", ""}},
    };
    QELVarPtrList targets = RCollectionTemplates::dataVariablesFor(19);
    ASSERT_EQ(targets.size(), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RImporter importer(nullptr, RImporter::SeabirdAction);
        QList<RFileReader*> readers;
        ASSERT_EQ(importer.prepareUserImportFile(dir + c.file, readers), 1);
        std::unique_ptr<RFileReader> reader(readers[0]);
        RMessageList messages;
        bool confirmed = false;
        ASSERT_TRUE(reader->analyzeImportFile(&messages, true, true, true, confirmed));
        RFileReader::ConnectionMap map;
        RFileReader::autoConnectTargetDataVars(targets, reader->importVariables(), map);
        for (int id = 0; id < 4; ++id) {
            const RVarConnector* connector = map.value(id);
            EXPECT_EQ(connector ? connector->importVariable()->fullLabel() : QString(), QLatin1String(c.sources[id]))
                << targets.at(id)->fullLabel().toStdString();
        }
        RFileReader::disconnectTargetVars(map);
    }
    // The oxygen of a file in ml/l is for Convert, which offers the conversion into umol/kg.
    EXPECT_EQ(dataVarConversionInfos.at(VarQuantities::conversionIndex(variable("Oxygen, SBE 43 [ml/l]"),
                                                                       *targets.at(3), dataVarConversionInfos))
                  .code,
              CnvOxygenMlPerLToUmolPerKg);
    targets.clear();
}
