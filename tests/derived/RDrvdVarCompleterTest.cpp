/*
 * Completes derived variables with scripted answers in place of a user, then checks the variable
 * that comes back and the questions asked on the way. The scripted object plays the main window
 * and is also the question object whose newDerivedVariable() starts the work, so a call goes out
 * through complete() and returns into its overrides. Answers have to be set before complete() is
 * called, because the dialogs consume them while it runs. A null result means that no variable was
 * made, and lastCompletionReason() is then compared with the expected text. Settings files lie in
 * the collection's folder, so several scripted objects on one collection see what earlier
 * completions wrote.
 */
#include "derived/RDrvdVarCompleter.h"

#include "DerivedFixture.h"
#include "derived/RDrvdVarQuestions.h"
#include "util/host/RMainWindowServices.h"
#include "datawindows/RField.h"
#include "derived/RMacro.h"
#include "derived/RPatch.h"
#include "drawing/RProjector.h"
#include "util/CNVINFO.h"
#include "util/RConfig.h"
#include "util/RDateTime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace derived;

namespace {

// Answers every question from a script and records what was asked.
class ScriptedServices : public RMainWindowServices, public RDrvdVarQuestions
{
public:
    // RMainWindowServices comes first in the base list, so it is already constructed when its
    // reference goes to RDrvdVarQuestions. The members below are not constructed at that moment,
    // so the overrides must not be called from that base constructor.
    explicit ScriptedServices(DerivedCollection& c)
        : RDrvdVarQuestions(static_cast<RMainWindowServices&>(*this)), c(c), settings(c.dir.filePath("program.cfg"))
    {
        // The trailing slash matters: the tests expect folders such as user/macros/ and
        // user/reference/ directly below this one.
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

    // Looks the label up in the scripted answers and leaves id untouched when there is none.
    bool identifyVariable(QString label, int* id) override
    {
        // Recorded before the batch check, so a question put in batch mode shows up in the list
        // although it gets no answer.
        asked.append(label);
        if (batch || !answers.contains(label))
            return false;
        *id = answers.value(label);
        return true;
    }
    bool getReferenceValue(RefVar which, const QString&, double* value) override
    {
        // A request without a scripted value is recorded too, so an empty list proves that no
        // reference value was asked for.
        refsAsked.append(which);
        if (!refs.contains(which))
            return false;
        *value = refs.value(which);
        return true;
    }
    // Each dialog takes the next scripted path; an empty one or none left cancels.
    bool getFileNameDlg(const QString& caption, int mode, const QString&, const QString& startDir, QString& path,
                        bool, const QString&) override
    {
        // The text keeps the path as it was on entry, which is the suggested file: "Select Macro
        // File|0|<folder>|" ends in a bar because nothing was suggested. Folder and path go into
        // one arg() call, which fills both in a single pass, so a percent sign in the folder
        // cannot be taken for a place marker.
        dialogs.append(QStringLiteral("%1|%2|%3|%4").arg(caption).arg(mode).arg(startDir, path));
        // An empty entry is taken off the list as well, so a cancel uses up its place and the next
        // dialog gets the following path.
        const QString chosen = files.isEmpty() ? QString() : files.takeFirst();
        if (chosen.isEmpty())
            return false;
        path = chosen;
        return true;
    }
    // Picks the scripted text from the offered list by exact match.
    bool selectItem(const QString& title, const QString&, const QList<QString>& items, int* index, int, int) override
    {
        dialogs.append(title);
        offered = items;
        *index = items.indexOf(item);
        // indexOf() gives -1 for a text that was not offered, which reads as a cancel. The test of
        // text variables relies on this: choosing the latitude there ends in "User canceled."
        // because a number is not in the list.
        return *index >= 0;
    }
    // An empty scripted choice is a cancel; the list and the mode are recorded in either case.
    bool selectItems(const QString& title, const QStringList& items, const QList<int>&, QList<int>* chosenIds,
                     int mode) override
    {
        dialogs.append(QStringLiteral("%1|%2").arg(title).arg(mode));
        offered = items;
        *chosenIds = chosen;
        return !chosen.isEmpty();
    }
    // The answer is a position in the offered conversion list, not a conversion code: 1 leads to
    // metaTimeConversionInfos[1].code in the time test. The default -1 means that nothing was
    // selected.
    int selectConversion(const QString& label, const QString& target, const QList<CNVINFO>*, int) override
    {
        dialogs.append(label + QStringLiteral(" >> ") + target);
        return conversion;
    }
    // Accepts each time and sets just the input pair, pressure and temperature. The constants, the
    // output conditions and the pH scales keep the values the caller passed in.
    bool editCarbonSettings(const QString&, RCollection*, DRVDVART::VarType, QEL::CO2EquConstants*,
                            OCSInputType* inputType, double* inputPressure, double* inputTemperature, double*,
                            double*, QEL::pH_Scale*, QEL::pH_Scale*) override
    {
        *inputType = pair;
        *inputPressure = inPressure;
        *inputTemperature = inTemperature;
        return true;
    }
    // time: unit, year, month, day; empty cancels.
    bool editTimeSettings(int* unit, int* year, int* month, int* day) override
    {
        // Written before the values are replaced, so the text shows the settings offered at the
        // start: "time 0 0 1 1" is unit 0 counted from 1 January of year 0.
        dialogs.append(QStringLiteral("time %1 %2 %3 %4").arg(*unit).arg(*year).arg(*month).arg(*day));
        if (time.size() != 4)
            return false;
        *unit = time[0];
        *year = time[1];
        *month = time[2];
        *day = time[3];
        return true;
    }
    bool editExpression(RCollection*, QString& name, QString& units, int& decimals, QString& text,
                        QVector<int>* inputIds, bool* saveAs) override
    {
        // Holds the name and text offered at the start, since both are overwritten below when the
        // edit is accepted.
        dialogs.append(QStringLiteral("expression %1 %2").arg(name, text));
        if (!edited.ok)
            return false;
        name = edited.name;
        units = edited.units;
        decimals = edited.decimals;
        text = edited.text;
        *inputIds = edited.inputs;
        *saveAs = edited.saveAs;
        return true;
    }
    // Changes none of the caller's values, so an accepted dialog gives a variable made of exactly
    // the starting values. These are copied first and can be checked against the finished
    // variable.
    bool editAggregatedVar(const QString& title, RCollection*, QString* name, QString*, int* decimals,
                           QVector<int>* inputIds, QVector<int>* iParams, QVector<double>* fParams,
                           int mode) override
    {
        dialogs.append(QStringLiteral("%1|%2|%3|%4").arg(title).arg(mode).arg(*name).arg(*decimals));
        aggregatedLists = {*inputIds, *iParams};
        aggregatedFactors = *fParams;
        return aggregatedOk;
    }
    bool composePatches(RCollection*, QStringList& files) override
    {
        // An empty choice is still accepted here; this override has no cancel.
        files = patchChoice;
        return true;
    }
    // Sets the field's labels and the data file; no labels cancels. With referenceFromLayout the
    // labels come from the layout of the data file, as the dialog reads them.
    bool selectReferenceData(const QString& path, RField* field, QString*, QString* dataPath) override
    {
        dialogs.append(QStringLiteral("reference ") + path);
        // In this mode referenceLabels plays no part. A layout that fails to load, or that gives
        // no z label, counts as a cancel.
        if (referenceFromLayout) {
            *dataPath = referenceFile;
            return field->readLayout(referenceFile) == 0 && !field->zLabel.isEmpty();
        }
        // Exactly three labels are needed, in the order x, y, z; the completed variable takes its
        // inputs in that order.
        if (referenceLabels.size() != 3)
            return false;
        field->xLabel = referenceLabels[0];
        field->yLabel = referenceLabels[1];
        field->zLabel = referenceLabels[2];
        *dataPath = referenceFile;
        return true;
    }

    // Scripted result of the expression editor; with ok false the dialog is cancelled. The
    // expression test fills it with a braced list, so the order of the members must stay as it is.
    struct Expression
    {
        bool ok = false;
        QString name, units;
        int decimals = 0;
        QString text;
        QVector<int> inputs;
        bool saveAs = false;
    };

    // Held by reference, so the collection has to outlive this object; the tests declare it first.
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
    // These defaults take part in a check: the carbonate test reads the temperature 25 back from
    // the program settings.
    OCSInputType pair = OCSAlkPh;
    double inPressure = 0, inTemperature = 25;
    QStringList patchChoice;
    QStringList dialogs;
    QStringList files;
    QList<QString> offered;
    QString item;
    QList<int> chosen;
    int conversion = -1;
    QVector<int> time;
    Expression edited;
    bool aggregatedOk = true;
    QList<QVector<int>> aggregatedLists;
    QVector<double> aggregatedFactors;
    QStringList referenceLabels;
    QString referenceFile;
    bool referenceFromLayout = false;
};

// Looks up the info of the kind and passes its address, which is valid during the call only. The
// raw pointer that comes back belongs to the caller from here on, and a null one becomes an empty
// unique_ptr.
std::unique_ptr<RDrvdVariable> complete(ScriptedServices& s, DRVDVART::VarType kind)
{
    const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(kind);
    return std::unique_ptr<RDrvdVariable>(s.newDerivedVariable(&info));
}

} // namespace

// In batch mode identifyVariable() refuses every label, so the inputs must come from what the
// collection already knows, and reference values must take their defaults: 0 for the potential
// temperature, 35 and 0 for the specific volume anomaly. For TIME the last four entries 0, 0, 1, 1
// are unit, year, month and day.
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
        // An ID of -1 removes the association. Depth then takes the first input slot and iParams
        // becomes {0} instead of {1}.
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
        // Depth is an accepted substitute, so a missing pressure must not lead to a question.
        EXPECT_FALSE(s.asked.contains(RKeyVarInfo::label(KVPressure))) << k.what;
    }

    // The in-situ temperature starts from the potential temperature.
    DerivedCollection c;
    ScriptedServices s(c);
    EXPECT_EQ(complete(s, DRVDVART::INSITUTEMP), nullptr);
    // The whole list is compared: after the one unanswered question the completion stops and asks
    // for nothing else.
    EXPECT_EQ(s.asked, QStringList{RKeyVarInfo::label(KVPotTemperature)});
    EXPECT_FALSE(s.lastCompletionReason().isEmpty());
}

// The second derivative of Phosphate gets one decimal more than the first, 6 against 5. Spare
// already has 6 decimals of its own, so both of its derivatives end at the limit of 8.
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
                 {DRVDVART::DERIVATIVE, Spare, 8}, {DRVDVART::DERIVATIVE2, Spare, 8}};
    for (const Case& k : cases) {
        ScriptedServices s(c);
        s.answers.insert(label, k.input);
        auto var = complete(s, k.kind);
        ASSERT_NE(var, nullptr) << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->decimalCount(), k.decimals) << k.kind;
        // The primary variable is put in front without a scripted answer; the user names just the
        // variable to be differentiated.
        EXPECT_EQ(var->inputVarIDs(), (QVector<int>{c.coll->primaryVarID(), k.input}));
        EXPECT_EQ(var->iParams(), QVector<int>{0});
    }
}

// Two kinds of carbonate variable store their settings in different places: PH_ANYP in the program
// settings, FCO2_PCO2 in the settings file of the collection. The three blocks share one
// collection and build on each other, so their order matters.
TEST(RDrvdVarCompleter, CarbonateSettingsGoWhereTheyBelong)
{
    DerivedCollection c;
    // With these associations in place no answers need to be scripted for the input pair.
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
        // Slots 3 and 4 hold the two variables of the chosen pair, in the order in which the pair
        // names them. Slot 5 is for phosphate.
        EXPECT_EQ(var->inputVarIDs().mid(3, 2), (QVector<int>{Alkalinity, PH}));
        EXPECT_EQ(var->inputVarIDs().value(5), QEL::missINT32)
            << "an unknown phosphate leaves its slot empty";
        // Read through a second object on the same path, so the check does not depend on the group
        // or state of s.settings. The fallback -1 would show that the entry is absent.
        RConfig written(s.settings.path(), nullptr, "Carbon Parameter Settings");
        EXPECT_EQ(written.getIntEntry("InputType", -1), int(OCSAlkPh));
    }
    {
        // A pressure from a variable that cannot be identified: no variable, no settings.
        ScriptedServices s(c);
        // This value asks for the pressure to come from a variable. No answer is scripted for one,
        // so the completion gives up.
        s.inPressure = 1e10;
        // Differs from the pair stored by the first block; if the failed completion saved its
        // settings, the check below would find OCSDicPh.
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
        // Here the pressure 5 and temperature 20 appear twice, as fParams of the variable and as
        // entries in the collection's file.
        RConfig collection(c.coll->settingsFilePath(), nullptr, "Carbon Parameter Settings");
        EXPECT_EQ(collection.getFloatEntry("Input Pressure [dbar]", 0), 5);
        EXPECT_EQ(collection.getFloatEntry("Input Temperature [deg C]", 0), 20);
        RConfig program(s.settings.path(), nullptr, "Carbon Parameter Settings");
        // Still the 25 stored by the first block, not the 20 entered here, so this kind leaves the
        // program settings as they were.
        EXPECT_EQ(program.getFloatEntry("Input Temperature [deg C]", 0), 25);
    }
}

// A patches variable takes its inputs from the axis labels stored in the chosen patch files. The
// test also covers the map object of LONGITUDE and the paths of the trace gas histories.
TEST(RDrvdVarCompleter, PatchesAndMapObject)
{
    DerivedCollection c;
    QDir().mkpath(c.coll->patchesDir());
    // The corners (0,0), (1,0) and (1,1) form a triangle; the test looks at the axis labels and
    // the number of patches, not at the shape.
    const double x[] = {0, 1, 1}, y[] = {0, 0, 1};
    const std::pair<const char*, const char*> axes[] = {{"a.ptc", "Temperature [degC]"}, {"b.ptc", "Unknown [x]"}};
    for (const auto& a : axes) {
        RPatch patch;
        // The first argument is the axis, 0 for X and 1 for Y. Only the X label differs between
        // the two files, and "Unknown [x]" has no scripted answer.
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
    // The X variable of the patch comes first, then its Y variable.
    EXPECT_EQ(one->inputVarIDs(), (QVector<int>{Temperature, Salinity}));
    ASSERT_NE(one->patchesList(), nullptr);
    EXPECT_EQ(one->patchesList()->size(), 1);
    // One patch whose X variable is unknown discards the whole selection.
    s.patchChoice = QStringList{"a.ptc", "b.ptc"};
    // The first patch could be completed alone, as shown above, yet no shorter list is returned.
    EXPECT_EQ(complete(s, DRVDVART::PATCHES), nullptr);

    RProjector plain;
    s.projector = &plain;
    auto lon = complete(s, DRVDVART::LONGITUDE);
    ASSERT_NE(lon, nullptr);
    // A default projector is current, and the variable still carries no map object.
    EXPECT_EQ(lon->vPointer(0), nullptr);
    EXPECT_EQ(RDrvdVarQuestions::traceGasHistoryFilePath("/inc/", DRVDVART::SF6PPRESS), "/inc/atmhist/atmsf6.his");
    // A kind without a history file yields the folder alone, so a result that ends in a slash
    // names no file.
    EXPECT_EQ(RDrvdVarQuestions::traceGasHistoryFilePath("/inc/", DRVDVART::POTTEMP), "/inc/atmhist/");
}

namespace {

// Builds a macro from its parts and writes it, creating the folder of the path first. It returns
// void because the ASSERT macros of GoogleTest need that; a failed one leaves this helper.
void writeMacro(const QString& path, const QString& expression, int decimals, const QStringList& labels)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro macro(QStringLiteral("Ratio"), QStringLiteral("%"), QString(), expression, decimals, labels, status,
                 message);
    ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(macro.write(path), QEL::NoErr);
}

} // namespace

// The chosen macro file supplies name, units, decimals and expression, and its labels are turned
// into input variables. A file below user/macros/ is stored relative to that folder, so
// "sub/ratio.mac" is kept, while a file elsewhere keeps its full path.
TEST(RDrvdVarCompleter, MacroFileGivesDefinitionPathsAndInputs)
{
    DerivedCollection c;
    const QString macros = c.dir.path() + "/user/macros/";
    const QString outside = c.dir.filePath("elsewhere.mac");
    const QStringList labels = {"Temperature [degC]", "Salinity [psu]"};
    // Ten decimals are written on purpose; the variable must come back with 8.
    writeMacro(macros + "sub/ratio.mac", "#1 #2 / 100 *", 10, labels);
    writeMacro(outside, "#1 #2 / 100 *", 2, labels);
    writeMacro(macros + "unknown.mac", "#1 2 *", 2, {"Unknown [x]"});
    writeFile(macros + "broken.mac", "not a macro\n");
    struct Case
    {
        const char* what;
        QString file;
        bool batch;
        QString storedPath; // empty: no variable
        int decimals;
        // For rows without a variable: nullptr accepts any reason that is not empty, while ""
        // demands an empty one, as in batch mode. Rows that yield a variable do not look at it.
        const char* reason;
    } cases[] = {
        {"inside the macros folder, decimals cut to 8", macros + "sub/ratio.mac", false, "sub/ratio.mac", 8, ""},
        {"elsewhere keeps its full path", outside, false, outside, 2, ""},
        {"an input that cannot be identified", macros + "unknown.mac", false, "", 0, "Variable not found: Unknown [x]"},
        {"a file that is no macro", macros + "broken.mac", false, "", 0, nullptr},
        {"cancelled", "", false, "", 0, "User canceled."},
        {"batch mode", macros + "sub/ratio.mac", true, "", 0, ""},
    };
    for (const Case& k : cases) {
        ScriptedServices s(c);
        // The group has to be selected before the entries are set. Two of the four bathymetry
        // paths are given here and must reach sParams unchanged; the other two stay unset and must
        // come out as default files under user/bathymetry/.
        s.settings.setGroup("Utility Files");
        s.settings.setEntry("Gebco1File", QStringLiteral("/maps/gebco.nc"));
        s.settings.setEntry("Etopo2File", QStringLiteral("/maps/etopo.nc"));
        s.batch = k.batch;
        s.files = QStringList{k.file};
        for (const QString& label : labels)
            s.answers.insert(label, label.startsWith("Temp") ? Temperature : Salinity);
        auto var = complete(s, DRVDVART::MACRO);
        // Batch mode must end before the file dialog opens, although a file is scripted for it.
        EXPECT_EQ(s.dialogs, k.batch ? QStringList() : QStringList{"Select Macro File|0|" + macros + "|"}) << k.what;
        if (k.storedPath.isEmpty()) {
            EXPECT_EQ(var, nullptr) << k.what;
            // Tests the pointer, not the text, so an empty string still goes into the exact
            // comparison.
            if (k.reason)
                EXPECT_EQ(s.lastCompletionReason(), k.reason) << k.what;
            else
                EXPECT_FALSE(s.lastCompletionReason().isEmpty()) << k.what;
            continue;
        }
        ASSERT_NE(var, nullptr) << k.what << ": " << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->nameLabel(false), "Ratio") << k.what;
        EXPECT_EQ(var->unitLabel(false), "%") << k.what;
        EXPECT_EQ(var->decimalCount(), k.decimals) << k.what;
        EXPECT_EQ(var->inputVarIDs(), (QVector<int>{Temperature, Salinity})) << k.what;
        const QString bathymetry = c.dir.path() + "/user/bathymetry/";
        EXPECT_EQ(var->sParams(),
                  (QVector<QString>{k.storedPath, "#1 #2 / 100 *", "/maps/gebco.nc",
                                    bathymetry + "GEBCO_2014_6x6min_Global.nc", "/maps/etopo.nc",
                                    bathymetry + "ETOPO1_6x6min_Global.nc"}))
            << k.what;
    }
}

// Saving the expression as a macro is an extra: if the save is cancelled or fails, the variable is
// still made with its expression in sParams[1], and just the macro path in sParams[0] stays empty.
TEST(RDrvdVarCompleter, ExpressionIsKeptWhetherOrNotItsMacroIsSaved)
{
    DerivedCollection c;
    const QString macros = c.dir.path() + "/user/macros/";
    // The call also creates the macros folder above it, where the second case writes mine.mac.
    QDir().mkpath(macros + "taken.mac"); // a folder where the macro file must go
    const QString text = "#1 #2 *";
    struct Case
    {
        const char* what;
        bool saveAs;
        QString file; // chosen in the save dialog, empty: cancelled
        QString storedPath;
        bool written;
    } cases[] = {
        {"no save", false, "", "", false},
        {"saved as a macro", true, macros + "mine.mac", "mine.mac", true},
        {"save cancelled", true, "", "", false},
        {"macro cannot be written", true, macros + "taken.mac", "", false},
    };
    for (const Case& k : cases) {
        ScriptedServices s(c);
        s.edited = {true, "Product", "degC psu", 4, text, {Temperature, Salinity}, k.saveAs};
        s.files = QStringList{k.file};
        auto var = complete(s, DRVDVART::EXPRESSION);
        ASSERT_NE(var, nullptr) << k.what << ": " << s.lastCompletionReason().toStdString();
        // The editor opens with the name "Expression" and the text "1".
        EXPECT_EQ(s.dialogs.value(0), "expression Expression 1") << k.what;
        // value() gives an empty string past the end of the list, so the same comparison proves
        // that no save dialog opened when none was requested.
        EXPECT_EQ(s.dialogs.value(1),
                  k.saveAs ? "Save QEL macro|3|" + macros + "|" + macros + "NewMacro.mac" : QString())
            << k.what;
        EXPECT_EQ(var->nameLabel(false), "Product") << k.what;
        EXPECT_EQ(var->decimalCount(), 4) << k.what;
        EXPECT_EQ(var->inputVarIDs(), (QVector<int>{Temperature, Salinity})) << k.what;
        EXPECT_EQ(var->sParams().value(0), k.storedPath) << k.what;
        EXPECT_EQ(var->sParams().value(1), text) << k.what;
        const bool failedWrite = k.file.endsWith("taken.mac");
        // A cancelled save is silent; a failed write is reported once, and the message has to name
        // the file.
        EXPECT_EQ(s.errors.size(), failedWrite ? 1 : 0) << k.what;
        if (failedWrite) {
            EXPECT_TRUE(s.errors.value(0).contains("taken.mac")) << s.errors.value(0).toStdString();
        }
        if (k.written) {
            QEL::Status status = QEL::NoErr;
            QString message;
            // Reads the file back to check what was stored. The inputs are kept as labels with
            // units, not as variable IDs.
            RMacro saved(k.file, status, message);
            ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
            EXPECT_EQ(saved.name, "Product");
            EXPECT_EQ(saved.units, "degC psu");
            EXPECT_EQ(saved.decimalCount, 4);
            EXPECT_EQ(saved.expression.trimmed(), text);
            EXPECT_EQ(saved.inputLabels, (QStringList{"Temperature [degC]", "Salinity [psu]"}));
        }
    }
    ScriptedServices cancelled(c);
    EXPECT_EQ(complete(cancelled, DRVDVART::EXPRESSION), nullptr);
    EXPECT_EQ(cancelled.lastCompletionReason(), "User canceled.");
    ScriptedServices batch(c);
    batch.batch = true;
    // The editor would accept, so the missing variable can be due to batch mode alone.
    batch.edited.ok = true;
    EXPECT_EQ(complete(batch, DRVDVART::EXPRESSION), nullptr);
    EXPECT_TRUE(batch.dialogs.isEmpty());
}

// A time variable needs a conversion, read from its units where possible and otherwise chosen by
// the user. TIMEVAR then asks for unit and start date: conversion 2 and the answer {2, 1950, 6,
// 15} give iParams {timeVarConversionInfos[2].code, 2, 1950, 6, 15}. TIME needs no conversion and
// starts with 0 instead. Batch mode gives no variable even when the units can be read, and leaves
// the reason empty.
TEST(RDrvdVarCompleter, TimeConversionAndTimeSettings)
{
    const QString doyTarget = "Day of Year (time variable) [days]";
    struct Case
    {
        const char* what;
        DRVDVART::VarType kind;
        const char* units; // of the input variable
        int conversion; // answered by the user
        QVector<int> time; // time settings answered
        bool batch;
        QStringList dialogs;
        QVector<int> iParams; // empty: no variable
        const char* reason;
    } cases[] = {
        {"conversion chosen", DRVDVART::DAYOFYEARVAR, "", 1, {}, false, {"Spare >> " + doyTarget},
         {metaTimeConversionInfos[1].code}, ""},
        {"conversion read from the units", DRVDVART::DAYOFYEARVAR, "days since 2000-01-01", -1, {}, false, {},
         {int(CnvDaysSince)}, ""},
        {"no conversion", DRVDVART::DAYOFYEARVAR, "", -1, {}, false, {"Spare >> " + doyTarget}, {},
         "No time conversion selected."},
        {"batch mode", DRVDVART::DAYOFYEARVAR, "days since 2000-01-01", -1, {}, true, {}, {}, ""},
        {"time variable with settings", DRVDVART::TIMEVAR, "", 2, {2, 1950, 6, 15}, false,
         {"Spare >> Time (time variable) [years since 0000-01-01]", "time 0 0 1 1"},
         {timeVarConversionInfos[2].code, 2, 1950, 6, 15}, ""},
        {"time settings cancelled", DRVDVART::TIMEVAR, "", 2, {}, false,
         {"Spare >> Time (time variable) [years since 0000-01-01]", "time 0 0 1 1"}, {}, "User canceled."},
        {"station time with settings", DRVDVART::TIME, "", -1, {1, 2000, 1, 1}, false, {"time 0 0 1 1"},
         {0, 1, 2000, 1, 1}, ""},
    };
    for (const Case& k : cases) {
        DerivedCollection c;
        // Each case has its own collection because the units decide whether the conversion dialog
        // opens: with "days since 2000-01-01" it must not, with empty units it must.
        c.coll->dataVar(Spare)->setUnits(QString::fromLatin1(k.units));
        c.coll->keyVarInfo()->setVarID(KVTimeVariable, Spare);
        ScriptedServices s(c);
        s.batch = k.batch;
        s.conversion = k.conversion;
        s.time = k.time;
        auto var = complete(s, k.kind);
        // The full list is compared, so a dialog too many fails as well as a missing one.
        EXPECT_EQ(s.dialogs, k.dialogs) << k.what;
        if (k.iParams.isEmpty()) {
            EXPECT_EQ(var, nullptr) << k.what;
            EXPECT_EQ(s.lastCompletionReason(), k.reason) << k.what;
            continue;
        }
        ASSERT_NE(var, nullptr) << k.what << ": " << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->iParams(), k.iParams) << k.what;
    }
}

// A choice from a list of labels is turned into the ID of a variable. For STRINGID the second
// entry of iParams tells where the ID belongs, 1 for a data variable and 0 for a meta variable.
TEST(RDrvdVarCompleter, MetaAndStringVariablesComeFromTheLists)
{
    DerivedCollection c;
    c.appendStation({Column({10})}, 1, Position(), {"CTD 1"});
    const QELVariable* cruise = c.coll->metaVar(QELVariable::METACRUISE);
    const QELVariable* latitude = c.coll->metaVar(QELVariable::METALATITUDE);
    ASSERT_NE(cruise, nullptr);
    ASSERT_NE(latitude, nullptr);
    // Has to be formed like the offered labels, because selectItem() compares the full text.
    const QString label = c.coll->dataVar(Label)->fullLabel(true, false);
    struct Case
    {
        const char* what;
        DRVDVART::VarType kind;
        QString item;
        QVector<int> iParams; // empty: no variable
        const QELVariable* named; // the variable the new one is named after
    } cases[] = {
        {"meta variable", DRVDVART::METAVARVALUE, latitude->fullLabel(true, false), {latitude->varID()}, latitude},
        {"text data variable", DRVDVART::STRINGID, label, {Label, 1, 0}, nullptr},
        {"text meta variable", DRVDVART::STRINGID, cruise->fullLabel(true, false), {cruise->varID(), 0, 0}, nullptr},
        {"a number is no text", DRVDVART::STRINGID, latitude->fullLabel(true, false), {}, nullptr},
        {"nothing chosen", DRVDVART::METAVARVALUE, "", {}, nullptr},
    };
    for (const Case& k : cases) {
        ScriptedServices s(c);
        s.item = k.item;
        auto var = complete(s, k.kind);
        const bool meta = k.kind == DRVDVART::METAVARVALUE;
        EXPECT_EQ(s.dialogs.value(0), meta ? "Select a Meta Variable" : "Select a String Variable") << k.what;
        if (k.iParams.isEmpty()) {
            EXPECT_EQ(var, nullptr) << k.what;
            EXPECT_EQ(s.lastCompletionReason(), "User canceled.") << k.what;
            continue;
        }
        ASSERT_NE(var, nullptr) << k.what << ": " << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->iParams(), k.iParams) << k.what;
        // A meta variable value takes over decimals and units from the variable that was picked.
        if (k.named) {
            EXPECT_EQ(var->decimalCount(), k.named->decimalCount()) << k.what;
            EXPECT_EQ(var->unitLabel(false), k.named->unitLabel()) << k.what;
        }
    }
    // Text variables are offered stored data first, then meta; the meta list holds every meta variable.
    ScriptedServices s(c);
    // No item is scripted, so the call ends as a cancel, but the offered list is recorded before
    // that and is all that counts here.
    complete(s, DRVDVART::STRINGID);
    ASSERT_FALSE(s.offered.isEmpty());
    EXPECT_EQ(s.offered.first(), label);
    EXPECT_TRUE(s.offered.contains(cruise->fullLabel(true, false)));
    EXPECT_FALSE(s.offered.contains(latitude->fullLabel(true, false)));
    complete(s, DRVDVART::METAVARVALUE);
    // The second call has replaced the list, so this counts the meta variables alone.
    EXPECT_EQ(s.offered.size(), c.coll->metaVarPtrList().size());
}

// The first chosen variable gives the new one its name and decimals, as in "Aggregated
// Temperature" with 3. For n inputs the starting values are n + 1 zeros in iParams, and n ones
// followed by n zeros in fParams: two inputs give {0, 0, 0} and {1, 1, 0, 0}, one gives {0, 0} and
// {1, 0}.
TEST(RDrvdVarCompleter, AggregatedAndConvertedVariablesStartFromTheFirstChoice)
{
    DerivedCollection c;
    struct Case
    {
        const char* what;
        DRVDVART::VarType kind;
        QList<int> chosen;
        bool edited; // the aggregated-variable dialog answers OK
        QString dialog, editor;
        // Empty inputs mean that no variable is expected.
        QVector<int> inputs, iParams;
        QVector<double> fParams;
    } cases[] = {
        {"two aggregated", DRVDVART::AGGREGATEDVAR, {Temperature, Salinity}, true, "Aggregated Variable|-1",
         "Aggregated Variable|0|Aggregated Temperature|3", {Temperature, Salinity}, {0, 0, 0}, {1, 1, 0, 0}},
        {"one converted", DRVDVART::CONVERTEDVAR, {Oxygen}, true, "Converted Variable|0",
         "Converted Variable|1|Converted Oxygen|1", {Oxygen}, {0, 0}, {1, 0}},
        {"editor cancelled", DRVDVART::AGGREGATEDVAR, {Oxygen}, false, "Aggregated Variable|-1",
         "Aggregated Variable|0|Aggregated Oxygen|1", {}, {}, {}},
        {"nothing chosen", DRVDVART::CONVERTEDVAR, {}, true, "Converted Variable|0", "", {}, {}, {}},
    };
    for (const Case& k : cases) {
        ScriptedServices s(c);
        s.chosen = k.chosen;
        s.aggregatedOk = k.edited;
        auto var = complete(s, k.kind);
        EXPECT_EQ(s.dialogs.value(0), k.dialog) << k.what;
        // Empty when the choice itself was cancelled, since the editor must not open then.
        EXPECT_EQ(s.dialogs.value(1), k.editor) << k.what;
        if (k.inputs.isEmpty()) {
            EXPECT_EQ(var, nullptr) << k.what;
            EXPECT_EQ(s.lastCompletionReason(), "User canceled.") << k.what;
            continue;
        }
        // Compares what the editor was given; the checks further down compare what the variable
        // finally holds.
        EXPECT_EQ(s.aggregatedLists, (QList<QVector<int>>{k.inputs, k.iParams})) << k.what;
        EXPECT_EQ(s.aggregatedFactors, k.fParams) << k.what;
        ASSERT_NE(var, nullptr) << k.what << ": " << s.lastCompletionReason().toStdString();
        EXPECT_EQ(var->inputVarIDs(), k.inputs) << k.what;
        EXPECT_EQ(var->fParams(), k.fParams) << k.what;
        // Every data variable, stored and derived, is offered.
        EXPECT_EQ(s.offered.size(), c.coll->dataVarIdList(true, true).size()) << k.what;
    }
}

TEST(RDrvdVarCompleter, ReferenceDataNamesItsInputs)
{
    // No gridding files at the data path: a completion that passes every step fails at the
    // construction, whose reason names the data file found from the stored folder and relative path.
    DerivedCollection c;
    const QString base = c.dir.path() + "/user/reference/";
    const QStringList axes = {"Salinity [psu]", "Depth [m]", "Temperature [degC]"};
    struct Case
    {
        const char* what;
        QString file; // chosen in the open dialog
        QStringList labels; // of the loaded field, empty: cancelled
        // Start of the expected reason. The one that ends in two line breaks is followed by the
        // path of the data file.
        QString reason;
    } cases[] = {
        {"every step passed", base + "woa/ExportID.txt", axes, "Could not load reference data:\n\n"},
        {"a label that cannot be identified", base + "woa/ExportID.txt", {"Salinity [psu]", "Depth [m]", "Odd [x]"},
         "Variable not found: Odd [x]"},
        {"data set cancelled", base + "woa/ExportID.txt", {}, "User canceled."},
        {"file cancelled", "", axes, "User canceled."},
    };
    for (const Case& k : cases) {
        ScriptedServices s(c);
        s.files = QStringList{k.file};
        s.referenceLabels = k.labels;
        s.referenceFile = base + "woa/data.txt";
        s.answers.insert("Salinity [psu]", Salinity);
        s.answers.insert("Depth [m]", Depth);
        s.answers.insert("Temperature [degC]", Temperature);
        // Null for each row, including the one that passes every step, so the rows are told apart
        // by the reason.
        EXPECT_EQ(complete(s, DRVDVART::DIFFREF), nullptr) << k.what;
        EXPECT_EQ(s.dialogs.value(0), "Select Reference Data|0|" + base + "|") << k.what;
        EXPECT_EQ(s.dialogs.value(1), k.file.isEmpty() ? QString() : "reference " + k.file) << k.what;
        EXPECT_TRUE(s.lastCompletionReason().startsWith(k.reason)) << k.what << ": "
                                                                   << s.lastCompletionReason().toStdString();
        // The path may appear in the reason of the first row only; its two closing line breaks
        // mark that row.
        EXPECT_EQ(s.lastCompletionReason().contains("woa/data.txt"), k.reason.endsWith("\n\n")) << k.what;
    }
}

TEST(RDrvdVarCompleter, ReferenceDataFromWrittenGriddingFilesGiveDifferences)
{
    // A temperature field over depth and salinity, gridded and written as the window export
    // writes it, completed through the dialogs and computed at a station.
    DerivedCollection c;
    const QString base = c.dir.path() + "/user/reference/";
    QDir().mkpath(base + "woa");
    const QString fieldBase = base + "woa/tempDS";
    {
        // Three points with depth as x, salinity as y and temperature as z.
        RField field(3, "Depth [m]", "Salinity [psu]", "Temperature [degC]", false, false, false, false);
        const double points[3][3] = {{10, 35, 12}, {100, 35, 8}, {50, 34.5, 10}};
        for (int i = 0; i < 3; ++i) {
            field.xData[i] = points[i][0];
            field.yData[i] = points[i][1];
            field.zData[i] = points[i][2];
            field.valid[i] = 1;
        }
        field.pointCount = 3;
        // 21 nodes from 0 to 200 lie 10 apart in depth, and 11 nodes from 34 to 36 lie 0.2 apart
        // in salinity. The result 3 equals the number of points entered.
        ASSERT_EQ(field.setupGrid(0, 200, 30, 34, 36, 50, 21, 11, EquidistantGrid), 3);
        ASSERT_GT(field.estimateField(WeightedAverageGridding, 1.0, 1.0, nullptr), 0);
        // Data, grid and layout are written under one base path, and the completion below finds
        // them through that same path.
        ASSERT_EQ(field.writeData(fieldBase, 0), 0);
        ASSERT_EQ(field.writeGrid(fieldBase), 0);
        ASSERT_EQ(field.writeLayout(fieldBase, 0, 200, 10, 2, 34, 36, 8, 2), 0);
    }
    writeFile(base + "woa/ExportID.txt", "World ocean temperatures\n");
    // The samples at depths 10 and 100 with salinity 35 coincide with two points of the field, so
    // the expected differences are known there. The third, at 150, has no such point, and its
    // value is not checked.
    const int station = c.appendStation(
        {{{10, 100, 150}}, {}, {{15, 9, 7}}, {{35, 35, 35}}}, 3);

    ScriptedServices s(c);
    s.files = QStringList {base + "woa/ExportID.txt"};
    s.referenceFromLayout = true;
    // The base path the files were written under. It lies below the reference folder and is
    // therefore stored in two parts, the folder and "woa/tempDS".
    s.referenceFile = fieldBase;
    s.answers.insert("Depth [m]", Depth);
    s.answers.insert("Salinity [psu]", Salinity);
    s.answers.insert("Temperature [degC]", Temperature);
    std::unique_ptr<RDrvdVariable> var = complete(s, DRVDVART::DIFFREF);
    ASSERT_NE(var, nullptr) << s.lastCompletionReason().toStdString();
    // The inputs follow the x, y, z order of the layout, which differs from the order of the
    // labels in the previous test.
    EXPECT_EQ(var->inputVarIDs(), (QVector<int> {Depth, Salinity, Temperature}));
    EXPECT_EQ(var->sParams(), (QVector<QString> {base, "woa/tempDS"}));
    auto* field = static_cast<RField*>(var->vPointer(0));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->pointCount, 3);
    EXPECT_EQ(field->nx, 21);
    EXPECT_EQ(field->ny, 11);

    // The set works with the plain pointer from here on, so var must give it up and not delete the
    // variable at the end of the test.
    RDrvdVariable* added = var.release();
    c.set.appendVar(added, QEL::missINT32);
    const Computed r = computeAt(added, station);
    // Stops the test here if the count is wrong, before the elements are read.
    ASSERT_EQ(r.values.size(), 3u);
    // At the data points their own values: 15 - 12 and 9 - 8.
    EXPECT_NEAR(r.values[0], 3, 1e-3);
    EXPECT_NEAR(r.values[1], 1, 1e-3);
}
