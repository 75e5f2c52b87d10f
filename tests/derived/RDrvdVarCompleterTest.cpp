#include "derived/RDrvdVarCompleter.h"

#include "DerivedFixture.h"
#include "app/RDerivedVarServices.h"
#include "derived/RPatch.h"
#include "drawing/RProjector.h"
#include "util/RConfig.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace derived;

namespace {

// Answers every question from a script and records what was asked.
class ScriptedServices : public RDerivedVarServices
{
public:
    explicit ScriptedServices(DerivedCollection& c) : c(c), settings(c.dir.filePath("program.cfg"))
    {
        userDir = c.dir.path() + "/user/";
        QDir().mkpath(userDir);
    }

    RCollection* currentCollection() override { return c.coll.get(); }
    RProjector* currentMapProjector() override { return projector; }
    RConfig* programSettings() override { return &settings; }
    QString userDirectory() override { return userDir; }
    QString includeDirectory() override { return QStringLiteral("/inc/"); }
    bool isBatchMode() override { return batch; }
    QString currentDerivedVarName() override { return currentName; }
    void setCurrentDerivedVarName(const QString& name) override { currentName = name; }
    void errorMessage(const QString& text) override { errors.append(text); }

    bool identifyVariable(QString label, int* id) override
    {
        asked.append(label);
        if (batch || !answers.contains(label))
            return false;
        *id = answers.value(label);
        return true;
    }
    bool getReferenceValue(RefVar which, const QString&, double* value) override
    {
        refsAsked.append(which);
        if (!refs.contains(which))
            return false;
        *value = refs.value(which);
        return true;
    }
    bool getFileNameDlg(const QString&, int, const QString&, const QString&, QString&, bool, const QString&) override
    {
        return false;
    }
    bool selectItem(const QString&, const QString&, const QList<QString>&, int*, int, int) override { return false; }
    bool selectItems(const QString&, const QStringList&, const QList<int>&, QList<int>*, int) override { return false; }
    int selectConversion(const QString&, const QString&, const QList<CNVINFO>*, int) override { return -1; }
    bool editCarbonSettings(const QString&, RCollection*, DRVDVART::VarType, QEL::CO2EquConstants*,
                            OCSInputType* inputType, double* inputPressure, double* inputTemperature, double*,
                            double*, QEL::pH_Scale*, QEL::pH_Scale*) override
    {
        *inputType = pair;
        *inputPressure = inPressure;
        *inputTemperature = inTemperature;
        return true;
    }
    bool editTimeSettings(int*, int*, int*, int*) override { return false; }
    bool editExpression(RCollection*, QString&, QString&, int&, QString&, QVector<int>*, bool*) override
    {
        return false;
    }
    bool editAggregatedVar(const QString&, RCollection*, QString*, QString*, int*, QVector<int>*, QVector<int>*,
                           QVector<double>*, int) override
    {
        return false;
    }
    bool composePatches(RCollection*, QStringList& files) override
    {
        files = patchChoice;
        return true;
    }
    bool selectReferenceData(const QString&, RField*, QString*, QString*) override { return false; }

    DerivedCollection& c;
    RConfig settings;
    QString userDir;
    RProjector* projector = nullptr;
    bool batch = false;
    QString currentName;
    QStringList errors;
    QMap<QString, int> answers;
    QStringList asked;
    QMap<int, double> refs;
    QList<int> refsAsked;
    OCSInputType pair = OCSAlkPh;
    double inPressure = 0, inTemperature = 25;
    QStringList patchChoice;
};

std::unique_ptr<RDrvdVariable> complete(ScriptedServices& s, DRVDVART::VarType kind)
{
    const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(kind);
    return std::unique_ptr<RDrvdVariable>(s.newDerivedVariable(&info));
}

} // namespace

TEST(RDrvdVarCompleter, StandardInputsAndBatchDefaults)
{
    struct Case
    {
        const char* what;
        DRVDVART::VarType kind;
        bool batch;
        bool pressureAssociated;
        QVector<int> inputs, iParams;
        QVector<double> fParams;
    } cases[] = {
        {"pressure associated", DRVDVART::POTTEMP, true, true, {Pressure, Temperature, Salinity}, {1}, {0}},
        {"depth alone", DRVDVART::POTTEMP, true, false, {Depth, Temperature, Salinity}, {0}, {0}},
        {"reference salinity and temperature", DRVDVART::SPECIFICVOLANOM, true, true, {Pressure, Temperature, Salinity},
         {1}, {35, 0}},
        {"time in years since year 0", DRVDVART::TIME, true, true, {}, {0, 0, 0, 1, 1}, {}},
    };
    for (const Case& k : cases) {
        DerivedCollection c;
        if (!k.pressureAssociated)
            c.coll->keyVarInfo()->setVarID(KVPressure, -1);
        ScriptedServices s(c);
        s.batch = k.batch;
        auto var = complete(s, k.kind);
        ASSERT_NE(var, nullptr) << k.what << ": " << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->inputVarIDs(), k.inputs) << k.what;
        EXPECT_EQ(var->iParams(), k.iParams) << k.what;
        EXPECT_EQ(var->fParams(), k.fParams) << k.what;
        EXPECT_TRUE(s.refsAsked.isEmpty()) << k.what;
        EXPECT_FALSE(s.asked.contains(RKeyVarInfo::label(KVPressure))) << k.what;
    }

    // The in-situ temperature starts from the potential temperature.
    DerivedCollection c;
    ScriptedServices s(c);
    EXPECT_EQ(complete(s, DRVDVART::INSITUTEMP), nullptr);
    EXPECT_EQ(s.asked, QStringList{RKeyVarInfo::label(KVPotTemperature)});
    EXPECT_FALSE(s.lastCompletionReason().isEmpty());
}

TEST(RDrvdVarCompleter, DerivativeDecimalsAreLimited)
{
    DerivedCollection c;
    c.coll->dataVar(Spare)->setDecimalCount(6);
    const QString label = RKeyVarInfo::label(KVDifferentiated);
    struct Case
    {
        DRVDVART::VarType kind;
        int input, decimals;
    } cases[] = {{DRVDVART::DERIVATIVE, Phosphate, 5}, {DRVDVART::DERIVATIVE2, Phosphate, 6},
                 {DRVDVART::DERIVATIVE2, Spare, 8}};
    for (const Case& k : cases) {
        ScriptedServices s(c);
        s.answers.insert(label, k.input);
        auto var = complete(s, k.kind);
        ASSERT_NE(var, nullptr) << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->decimalCount(), k.decimals) << k.kind;
        EXPECT_EQ(var->inputVarIDs(), (QVector<int>{c.coll->primaryVarID(), k.input}));
        EXPECT_EQ(var->iParams(), QVector<int>{0});
    }
}

TEST(RDrvdVarCompleter, CarbonateSettingsGoWhereTheyBelong)
{
    DerivedCollection c;
    c.coll->keyVarInfo()->setVarID(KVAlkalinity, Alkalinity);
    c.coll->keyVarInfo()->setVarID(KVPH, PH);
    c.coll->keyVarInfo()->setVarID(KVPCO2, Fco2);
    {
        ScriptedServices s(c);
        auto var = complete(s, DRVDVART::PH_ANYP);
        ASSERT_NE(var, nullptr) << s.lastCompletionReason().toStdString();
        EXPECT_EQ(s.currentName, "pH (ALK,pH)");
        EXPECT_TRUE(var->nameLabel().endsWith("ALK,pH)")) << var->nameLabel().toStdString();
        EXPECT_EQ(var->iParams(), (QVector<int>{1, OCSAlkPh, 3, 0, 0}));
        EXPECT_EQ(var->inputVarIDs().mid(3, 2), (QVector<int>{Alkalinity, PH}));
        EXPECT_EQ(var->inputVarIDs().value(5), QEL::missINT32)
            << "an unknown phosphate leaves its slot empty";
        RConfig written(s.settings.path(), nullptr, "Carbon Parameter Settings");
        EXPECT_EQ(written.getIntEntry("InputType", -1), int(OCSAlkPh));
    }
    {
        // A pressure from a variable that cannot be identified: no variable, no settings.
        ScriptedServices s(c);
        s.inPressure = 1e10;
        s.pair = OCSDicPh;
        EXPECT_EQ(complete(s, DRVDVART::PH_ANYP), nullptr);
        RConfig kept(s.settings.path(), nullptr, "Carbon Parameter Settings");
        EXPECT_EQ(kept.getIntEntry("InputType", -1), int(OCSAlkPh));
    }
    {
        ScriptedServices s(c);
        s.inPressure = 5;
        s.inTemperature = 20;
        auto var = complete(s, DRVDVART::FCO2_PCO2);
        ASSERT_NE(var, nullptr) << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->iParams(), QVector<int>{1});
        EXPECT_EQ(var->fParams(), (QVector<double>{5, 20}));
        RConfig collection(c.coll->settingsFilePath(), nullptr, "Carbon Parameter Settings");
        EXPECT_EQ(collection.getFloatEntry("Input Pressure [dbar]", 0), 5);
        EXPECT_EQ(collection.getFloatEntry("Input Temperature [deg C]", 0), 20);
        RConfig program(s.settings.path(), nullptr, "Carbon Parameter Settings");
        EXPECT_EQ(program.getFloatEntry("Input Temperature [deg C]", 0), 25);
    }
}

TEST(RDrvdVarCompleter, PatchesAndMapObject)
{
    DerivedCollection c;
    QDir().mkpath(c.coll->patchesDir());
    const double x[] = {0, 1, 1}, y[] = {0, 0, 1};
    const std::pair<const char*, const char*> axes[] = {{"a.ptc", "Temperature [degC]"}, {"b.ptc", "Unknown [x]"}};
    for (const auto& a : axes) {
        RPatch patch;
        patch.setVar(0, 0, QString::fromLatin1(a.second));
        patch.setVar(1, 0, QStringLiteral("Salinity [psu]"));
        patch.setPolygon(3, x, y);
        ASSERT_TRUE(patch.write(c.coll->patchesDir() + a.first));
    }
    ScriptedServices s(c);
    s.answers.insert("Temperature [degC]", Temperature);
    s.answers.insert("Salinity [psu]", Salinity);
    s.patchChoice = QStringList{"a.ptc"};
    auto one = complete(s, DRVDVART::PATCHES);
    ASSERT_NE(one, nullptr) << s.lastCompletionReason().toStdString();
    EXPECT_EQ(one->inputVarIDs(), (QVector<int>{Temperature, Salinity}));
    ASSERT_NE(one->patchesList(), nullptr);
    EXPECT_EQ(one->patchesList()->size(), 1);
    // One patch whose X variable is unknown discards the whole selection.
    s.patchChoice = QStringList{"a.ptc", "b.ptc"};
    EXPECT_EQ(complete(s, DRVDVART::PATCHES), nullptr);

    RProjector plain;
    s.projector = &plain;
    auto lon = complete(s, DRVDVART::LONGITUDE);
    ASSERT_NE(lon, nullptr);
    EXPECT_EQ(lon->vPointer(0), nullptr);
    EXPECT_EQ(RDerivedVarServices::traceGasHistoryFilePath("/inc/", DRVDVART::SF6PPRESS), "/inc/atmhist/atmsf6.his");
    EXPECT_EQ(RDerivedVarServices::traceGasHistoryFilePath("/inc/", DRVDVART::POTTEMP), "/inc/atmhist/");
}
