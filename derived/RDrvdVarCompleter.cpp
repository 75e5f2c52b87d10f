/*
 * Turns the description of a derived variable into a constructed RDrvdVariable, collecting its
 * input ids and parameters from the key variables, the settings and the user's answers. complete()
 * resets the member state, then runs standardInputs() and kindSteps(), which fill the shared lists
 * inputs, iParams, fParams and sParams. These lists are positional, so the order in which the
 * steps append or prepend is part of the contract with the calculations. A step that cannot go on
 * returns false, usually leaving a reason in why, and complete() then returns null. Changes to
 * stored settings are queued as commits and run once the constructor has reported success.
 */
#include "derived/RDrvdVarCompleter.h"

#include "derived/RDrvdVarQuestions.h"
#include "util/host/RMainWindowServices.h"
#include "util/QEL.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "datawindows/RField.h"
#include "derived/DerivedKinds.h"
#include "derived/RMacro.h"
#include "derived/RPatch.h"
#include "maps/RGeographicMap.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RConfig.h"

#include <QDir>

#include <algorithm>

namespace {
using D = DRVDVART::VarType;
// Marks an input slot that has no variable, so later slots keep their positions.
constexpr int missInt = QEL::missINT32;
const QString carbonGroup = QStringLiteral("Carbon Parameter Settings");
const QString macroFilter = QStringLiteral("QEL Macro Files (*.mac)");
const QString keyInPressure = QStringLiteral("Input Pressure [dbar]");
const QString keyInTemperature = QStringLiteral("Input Temperature [deg C]");

// A range test that relies on the order of the enumerators: a carbonate pair kind declared outside
// CO2_ANYP to TALK_ANYP would miss carbonatePair() and reach the switch in kindSteps().
bool isCarbonatePairKind(D kind)
{
    return kind >= DRVDVART::CO2_ANYP && kind <= DRVDVART::TALK_ANYP;
}
} // namespace

RDrvdVarCompleter::RDrvdVarCompleter(RMainWindowServices& services, RDrvdVarQuestions& questions)
    : services(services), questions(questions)
{
}

// Returns false in every case, so a step can record its reason and leave with a single return
// statement.
bool RDrvdVarCompleter::fail(const QString& reason)
{
    why = reason;
    return false;
}

// A cancelled dialog takes the same way out as an error; only the text in why tells them apart.
bool RDrvdVarCompleter::cancelled()
{
    return fail(QStringLiteral("User canceled."));
}

// Ends in a slash because callers append file names directly and use it as the base for relative
// macro paths.
QString RDrvdVarCompleter::macrosDir() const
{
    return services.userDirectory() + QStringLiteral("macros/");
}

// Returns null on failure, and also for the kind NONE, where why stays empty. On success the
// variable is created with new and this class keeps no pointer to it.
RDrvdVariable* RDrvdVarCompleter::complete(const RDrvdVarInfo& info)
{
    // One completer can serve several calls, so everything the steps append to is emptied first. A
    // leftover input would shift the position of each one after it.
    why.clear();
    name = info.name;
    units = info.units;
    decimals = info.decimalCount;
    inputs.clear();
    iParams.clear();
    fParams.clear();
    sParams.clear();
    object = nullptr;
    patches = nullptr;
    commits.clear();
    if (info.type == DRVDVART::NONE)
        return nullptr;
    coll = services.currentCollection();
    keys = coll ? coll->keyVarInfo() : nullptr;
    if (!keys) {
        fail(QStringLiteral("No collection."));
        return nullptr;
    }
    batch = services.isBatchMode();
    services.setCurrentDerivedVarName(toQString(info.name));
    // The inputs are asked for under the new variable's name, not under the last operation's title.
    services.setVarIdentificationTitle(toQString(info.name));
    // Handed to keys->varID() so that a role or label can be put to the user. The lambda captures
    // this and must not outlive the completer.
    identify = Callback([this](const QString label, int* id) { return questions.identifyVariable(label, id); });

    // The standard inputs come first because kindSteps() reads inputs[0], prepends to the list or
    // addresses fixed slots behind them.
    if (!standardInputs(info) || !kindSteps(info)) {
        // Non-null just when patchFiles() gave up part way; after its success the list belongs to
        // object and patches is null again.
        if (patches) {
            qDeleteAll(*patches);
            delete patches;
        }
        return nullptr;
    }

    // The cap comes after the steps because several of them replace decimals with the count of a
    // macro, a chosen variable or a dialog.
    decimals = std::min(decimals, maxDecimals);
    QEL::Status status = QEL::NoErr;
    QString message;
    auto* var = new RDrvdVariable(status, message, coll, name, units, info.type, decimals, inputs, iParams, fParams,
                                  sParams, object);
    if (status != QEL::NoErr) {
        // The patch list was handed over, the variable releases it.
        delete var;
        fail(message);
        return nullptr;
    }
    var->updateLabels();
    // Placed behind the failure exits, so an abandoned variable does not cause a save here.
    keys->save();
    // Settings are written only for a variable that exists.
    for (const auto& commit : commits)
        commit();
    return var;
}

// Resolves a key variable to an id, with the user's help through identify. Zero is a valid id; a
// negative one means not found and is still written to varId.
bool RDrvdVarCompleter::role(KeyVarID id, int& varId)
{
    varId = keys->varID(id, identify);
    if (varId < 0)
        return fail(QStringLiteral("Variable not found: %1").arg(toQString(RKeyVarInfo::label(id))));
    return true;
}

// Appends the ids in the order of the labels. It stops at the first unknown label and leaves the
// earlier ids in inputs, which does not matter because the whole variable is then given up.
bool RDrvdVarCompleter::labelled(const QStringList& labels)
{
    for (const QString& label : labels) {
        const int id = keys->varID(label, identify);
        if (id < 0)
            return fail(QStringLiteral("Variable not found: %1").arg(label));
        inputs.append(id);
    }
    return true;
}

// Appends in the fixed order pressure or depth, temperature, salinity, then the kind's own key
// variable. Calculations read by these positions: calcOxygenKind(), for example, takes them from
// values 0 to 3.
bool RDrvdVarCompleter::standardInputs(const RDrvdVarInfo& info)
{
    int id = missInt;
    if (info.needsPressure) {
        // Three attempts in order: pressure without a callback to ask through, then depth with
        // one, then pressure with one. A collection with known pressure thus gets no question
        // about depth.
        id = keys->varID(KVPressure, Callback());
        bool isPressure = id >= 0;
        if (!isPressure) {
            id = keys->varID(KVDepth, identify);
            if (id < 0) {
                id = keys->varID(KVPressure, identify);
                isPressure = id >= 0;
            }
        }
        if (id < 0)
            return fail(QStringLiteral("Variable not found: pressure or depth"));
        inputs.append(id);
        // This flag, 1 for pressure and 0 for depth, becomes iParams[0]. Later steps append behind
        // it or copy it when they rebuild the list.
        iParams.append(isPressure ? 1 : 0);
    }
    if (info.needsTemperature) {
        // In-situ temperature is the result for INSITUTEMP, so that kind takes potential
        // temperature as its input instead.
        if (!role(info.type == DRVDVART::INSITUTEMP ? KVPotTemperature : KVTemperature, id))
            return false;
        inputs.append(id);
    }
    if (info.needsSalinity) {
        if (!role(KVSalinity, id))
            return false;
        inputs.append(id);
    }
    // A key of missInt means that the kind has no further variable of its own.
    if (info.keyVarID != static_cast<KeyVarID>(missInt)) {
        if (!role(info.keyVarID, id))
            return false;
        inputs.append(id);
    }
    return true;
}

// The preset is stored before the question, so the dialog receives it as its starting value and a
// batch run ends up with it.
bool RDrvdVarCompleter::referenceValue(RefVar which, double preset, double& value)
{
    value = preset;
    // No question is shown in batch runs: the preset stands.
    if (batch)
        return true;
    if (!questions.getReferenceValue(which, toQString(name), &value))
        return cancelled();
    return true;
}

// Adds what the kind needs beyond the standard inputs. Kinds that depend on a dialog are refused
// in batch mode before anything is asked, and why then stays empty. Kinds without a case need
// nothing more.
bool RDrvdVarCompleter::kindSteps(const RDrvdVarInfo& info)
{
    const D kind = info.type;
    double value = 0;
    if (isTraceGasKind(kind)) {
        sParams.append(questions.traceGasHistoryFilePath(kind));
        return true;
    }
    if (isCarbonatePairKind(kind))
        return carbonatePair(kind);
    // TIMEVAR is left to the switch because it needs the time settings as well as a conversion.
    if (isTimeVariableKind(kind) && kind != DRVDVART::TIMEVAR)
        return !batch && timeConversion(kind);
    switch (kind) {
    case DRVDVART::POTTEMP:
    case DRVDVART::POTDENSITY:
    case DRVDVART::DYNHEIGHT:
    case DRVDVART::TEOS_POTTEMP:
    case DRVDVART::TEOS_POTDENSITY:
        if (!referenceValue(RefPressure, 0, value))
            return false;
        fParams.append(value);
        return true;
    case DRVDVART::SPECIFICVOLANOM: {
        double t = 0;
        // Salinity precedes temperature in fParams, so a batch run stores 35 and then 0.
        if (!referenceValue(RefSalinity, 35, value) || !referenceValue(RefTemperature, 0, t))
            return false;
        fParams << value << t;
        return true;
    }
    case DRVDVART::RATIO: {
        int denominator = missInt;
        if (!role(KVDenominator, denominator) || !referenceValue(RefDenominatorMinimum, 0, value))
            return false;
        inputs.append(denominator);
        fParams.append(value);
        return true;
    }
    case DRVDVART::INTEGRAL:
        // The primary variable goes in front because calcIntegral() reads the coordinate from
        // input 0 and the integrand from input 1. The start value becomes its fParam 0.
        inputs.prepend(coll->primaryVarID());
        if (!referenceValue(RefIntegrationStart, 0, value))
            return false;
        fParams.append(value);
        return true;
    case DRVDVART::DERIVATIVE:
    case DRVDVART::DERIVATIVE2:
    case DRVDVART::INTERPOLATEDVAR: {
        // Derivatives ask for extra decimals, 3 for the first and 4 for the second; an
        // interpolated variable asks for none. The cap in complete() still applies.
        const int extra = kind == DRVDVART::DERIVATIVE ? 3 : kind == DRVDVART::DERIVATIVE2 ? 4 : 0;
        // Must be read before the prepend below, which puts the primary variable at position 0.
        const QELVariable* chosen = coll->dataVar(inputs.value(0, missInt));
        if (!chosen)
            return fail(QStringLiteral("Variable not found."));
        decimals = chosen->decimalCount(extra);
        inputs.prepend(coll->primaryVarID());
        iParams.append(0);
        return true;
    }
    case DRVDVART::GAMMA_N:
        sParams.append(services.includeDirectory() + QStringLiteral("gamma_n/"));
        return true;
    case DRVDVART::LONGITUDE: {
        // With any other projection on the x axis object stays null, and the variable is still
        // created.
        RProjector* projector = services.currentMapProjector();
        if (projector && projector->projectionType(RProjector::X) == RProjector::GeographicMap)
            object = dynamic_cast<RGeographicMap*>(projector);
        return true;
    }
    case DRVDVART::TEOS_INSITUTEMPFROMCT: {
        int ct = missInt, sa = missInt;
        if (!role(KVConservativeTemperature, ct) || !role(KVAbsoluteSalinity, sa))
            return false;
        inputs << ct << sa;
        return true;
    }
    case DRVDVART::TIME:
        // Fills index 0 when there is no pressure flag, so that the time settings start at index
        // 1. For TIMEVAR the conversion code appended by timeConversion() takes up an entry ahead
        // of them.
        if (iParams.isEmpty())
            iParams.append(0);
        return timeSettings();
    case DRVDVART::TIMEVAR:
        return !batch && timeConversion(kind) && timeSettings();
    case DRVDVART::MACRO:
        return !batch && macroFile();
    case DRVDVART::EXPRESSION:
        return !batch && expression();
    case DRVDVART::PATCHES:
        return !batch && patchFiles();
    case DRVDVART::DIFFREF:
        return !batch && referenceData();
    case DRVDVART::METAVARVALUE:
        return !batch && metaVariable();
    case DRVDVART::STRINGID:
        return !batch && textVariable();
    case DRVDVART::AGGREGATEDVAR:
    case DRVDVART::CONVERTEDVAR:
        return !batch && sourceVariables(kind);
    case DRVDVART::FCO2_PCO2:
    case DRVDVART::PCO2_FCO2:
        return carbonateSingle(kind);
    default:
        return true;
    }
}

// Appends unit, year, month and day in that order; a batch run stores 0, 0, 1, 1.
bool RDrvdVarCompleter::timeSettings()
{
    int unit = 0, year = 0, month = 1, day = 1;
    if (!batch && !questions.editTimeSettings(&unit, &year, &month, &day))
        return cancelled();
    iParams << unit << year << month << day;
    return true;
}

bool RDrvdVarCompleter::timeConversion(DRVDVART::VarType kind)
{
    const QList<CNVINFO>* list = kind == DRVDVART::TIMEVAR ? &timeVarConversionInfos : &metaTimeConversionInfos;
    const QELVariable* input = coll->dataVar(inputs.value(0, missInt));
    if (!input)
        return fail(QStringLiteral("Variable not found."));
    const QString label = input->fullLabel(false, false);
    // The label is tried first, and the user is asked only when it gives no index. The range check
    // below covers both sources, since the index goes straight into the list.
    int index = identifyTimeConversion(label, list);
    if (index < 0) {
        const QString target = units.isEmpty() ? name : name + QStringLiteral(" [") + units + QLatin1Char(']');
        index = questions.selectConversion(label, target, list, -1);
    }
    if (index < 0 || index >= list->size())
        return fail(QStringLiteral("No time conversion selected."));
    // Stores the code of the entry rather than its position in the list.
    iParams.append(list->at(index).code);
    return true;
}

// Fills six fixed slots: macro path, expression text, then for GEBCO and for ETOPO the configured
// file followed by a path under the user's bathymetry directory. Without program settings the two
// configured entries are empty strings.
void RDrvdVarCompleter::macroParams(const QString& relativePath, const QString& expressionText)
{
    RConfig* settings = services.programSettings();
    QString gebco, etopo;
    if (settings) {
        settings->setGroup(QStringLiteral("Utility Files"));
        gebco = settings->getEntry(QStringLiteral("Gebco1File"));
        etopo = settings->getEntry(QStringLiteral("Etopo2File"));
    }
    const QString bathymetry = services.userDirectory() + QStringLiteral("bathymetry/");
    sParams = {relativePath,
               expressionText,
               gebco,
               bathymetry + QStringLiteral("GEBCO_2014_6x6min_Global.nc"),
               etopo,
               bathymetry + QStringLiteral("ETOPO1_6x6min_Global.nc")};
}

bool RDrvdVarCompleter::macroFile()
{
    QString path;
    if (!services.getFileNameDlg(QStringLiteral("Select Macro File"), 0, macroFilter, macrosDir(), path, false,
                                 QString()))
        return cancelled();
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro macro(path, status, message);
    if (status != QEL::NoErr)
        return fail(message.isEmpty() ? QStringLiteral("The macro file %1 cannot be used.").arg(path) : message);
    // The macro's own name, units and decimals replace those of the description.
    name = macro.name;
    units = macro.units;
    decimals = macro.decimalCount;
    macroParams(relativePathFromAbsolute(path, macrosDir()), macro.expression);
    // The ids follow the order of the macro's labels, behind any standard inputs.
    return labelled(macro.inputLabels);
}

bool RDrvdVarCompleter::expression()
{
    QString text = QStringLiteral("1");
    bool saveAs = false;
    if (!questions.editExpression(coll, name, units, decimals, text, &inputs, &saveAs))
        return cancelled();
    // An empty path in slot 0 stands for an expression without a macro file; it is filled in below
    // if the user saves one.
    macroParams(QString(), text);
    if (!saveAs)
        return true;
    QString path = macrosDir() + QStringLiteral("NewMacro.mac");
    // A cancelled save keeps the variable, without a macro file.
    if (!services.getFileNameDlg(QStringLiteral("Save QEL macro"), 3, macroFilter, macrosDir(), path, true,
                                 QString()))
        return true;
    sParams[0] = relativePathFromAbsolute(path, macrosDir());
    // The file gets labels instead of ids, and macroFile() resolves them again through keys when
    // the macro is loaded.
    QStringList labels;
    for (int id : inputs)
        if (const QELVariable* v = coll->dataVar(id))
            labels.append(v->fullLabel(false, false));
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro macro(name, units, QString(), text, decimals, labels, status, message);
    // The write is tried only if the macro was built without error. Either failure leads to the
    // message below, but not to the loss of the variable.
    if (status != QEL::NoErr || macro.write(path, &message) != QEL::NoErr) {
        // The variable keeps its expression but names no file that was never written.
        sParams[0].clear();
        services.errorMessage(QStringLiteral("The macro file %1 could not be written.%2")
                                  .arg(QDir::toNativeSeparators(path),
                                       message.isEmpty() ? QString() : QStringLiteral("\n") + message));
    }
    return true;
}

bool RDrvdVarCompleter::patchFiles()
{
    const QString dir = coll->patchesDir();
    QStringList files = QDir(dir).entryList({QStringLiteral("*.ptc")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return fail(QStringLiteral("No *.ptc file(s) found!"));
    // The dialog may change the file list, so it is checked for being empty a second time.
    if (!questions.composePatches(coll, files) || files.isEmpty())
        return fail(QStringLiteral("No *.ptc file(s) selected!"));
    // Held in a member so that complete() can release it after any of the early returns below.
    patches = new QList<RPatch*>;
    for (const QString& file : files) {
        auto* patch = new RPatch;
        // Appended before it is read, so a patch that fails to load is released with the others.
        patches->append(patch);
        const QString path = QDir::isAbsolutePath(file) ? file : dir + file;
        if (!patch->read(path))
            return fail(QStringLiteral("The patch file %1 cannot be read.").arg(path));
        const int x = keys->varID(patch->xVarName, identify);
        // The y variable is looked up only once x is found, so the user gets no second question
        // after a failed first one.
        const int y = x < 0 ? missInt : keys->varID(patch->yVarName, identify);
        if (x < 0 || y < 0)
            return fail(QStringLiteral("Variable not found: %1").arg(x < 0 ? patch->xVarName : patch->yVarName));
        // The size before the append is the index the variable will get. Starting from empty
        // inputs, the first patch refers to 0 and 1 and the second to 2 and 3, even if both use
        // the same variables.
        patch->setVarRef(0, inputs.size());
        inputs.append(x);
        patch->setVarRef(1, inputs.size());
        inputs.append(y);
    }
    // Hands the list over to the variable; clearing patches keeps complete() from deleting it as
    // well.
    object = patches;
    patches = nullptr;
    return true;
}

bool RDrvdVarCompleter::referenceData()
{
    const QString base = services.userDirectory() + QStringLiteral("reference/");
    QString path;
    if (!services.getFileNameDlg(QStringLiteral("Select Reference Data"), 0, QStringLiteral("ExportID.txt Files (*.txt)"),
                                 base, path, false, QString()))
        return cancelled();
    RField field;
    QString out1, dataPath;
    if (!questions.selectReferenceData(path, &field, &out1, &dataPath))
        return cancelled();
    // The data path is stored relative to the reference directory, which is kept in slot 0.
    sParams = {base, relativePathFromAbsolute(dataPath, base)};
    return labelled({field.xLabel, field.yLabel, field.zLabel});
}

bool RDrvdVarCompleter::metaVariable()
{
    const QELVarPtrList metas = coll->metaVarPtrList();
    QList<QString> items;
    for (const QELVariable* v : metas)
        items.append(v->fullLabel(true, false));
    int index = -1;
    if (!services.selectItem(QStringLiteral("Select a Meta Variable"), QString(), items, &index, 440, 520)
        || index < 0 || index >= metas.size())
        return cancelled();
    const QELVariable* chosen = metas.at(index);
    // The meta variable is referred to through iParams, not inputs. The index fits metas because
    // items was filled from it in the same order.
    iParams = {chosen->varID()};
    name = chosen->nameLabel();
    units = chosen->unitLabel();
    decimals = chosen->decimalCount();
    return true;
}

bool RDrvdVarCompleter::textVariable()
{
    // Runs parallel to items, so the selected row leads back to an id. The id alone does not say
    // whether it belongs to a data or a meta variable, hence isData.
    struct Choice
    {
        int id;
        int isData;
    };
    QList<QString> items;
    QList<Choice> choices;
    auto isText = [](const QELVariable* v) {
        return v->valueType() == QELVariable::TEXT || v->valueType() == QELVariable::INDEXED_TEXT;
    };
    for (const QELVariable* v : coll->dataVarPtrList(true, false))
        if (isText(v)) {
            items.append(v->fullLabel(true, false));
            choices.append({v->varID(), 1});
        }
    for (const QELVariable* v : coll->metaVarPtrList())
        if (isText(v)) {
            items.append(v->fullLabel(true, false));
            choices.append({v->varID(), 0});
        }
    int index = -1;
    if (!services.selectItem(QStringLiteral("Select a String Variable"), QString(), items, &index, 440, 520)
        || index < 0 || index >= choices.size())
        return cancelled();
    iParams << choices.at(index).id << choices.at(index).isData << 0;
    return true;
}

bool RDrvdVarCompleter::sourceVariables(DRVDVART::VarType kind)
{
    const bool aggregated = kind == DRVDVART::AGGREGATEDVAR;
    const QString title = aggregated ? QStringLiteral("Aggregated Variable") : QStringLiteral("Converted Variable");
    const QList<int> ids = coll->dataVarIdList(true, true);
    QStringList items;
    for (int id : ids)
        items.append(coll->dataVar(id)->fullLabel(true, false));
    QList<int> chosen;
    if (!services.selectItems(title, items, ids, &chosen, aggregated ? -1 : 0) || chosen.isEmpty())
        return cancelled();
    const QELVariable* first = coll->dataVar(chosen.first());
    if (!first)
        return fail(QStringLiteral("Variable not found."));
    name = (aggregated ? QStringLiteral("Aggregated ") : QStringLiteral("Converted ")) + first->nameLabel();
    units = first->unitLabel();
    decimals = first->decimalCount();
    // Each chosen variable gets one zero in iParams, and one more follows after the loop. With
    // three variables and no earlier entries iParams is 0, 0, 0, 0 and fParams is 1, 1, 1, 0, 0,
    // 0.
    for (int id : chosen) {
        inputs.append(id);
        iParams.append(0);
    }
    fParams = QVector<double>(chosen.size(), 1.0) + QVector<double>(chosen.size(), 0.0);
    iParams.append(0);
    // The dialog receives pointers to all the lists and may change them, so the values set above
    // are just its starting state.
    if (!questions.editAggregatedVar(title, coll, &name, &units, &decimals, &inputs, &iParams, &fParams,
                                    aggregated ? 0 : 1))
        return cancelled();
    return true;
}

// Takes the stored carbon settings, lets the user change them outside batch runs, and lays out the
// inputs as the standard ones, the pair, two nutrients and four optional pressures and
// temperatures.
bool RDrvdVarCompleter::carbonatePair(DRVDVART::VarType kind)
{
    RConfig* settings = services.programSettings();
    if (!settings)
        return fail(QStringLiteral("No program settings."));
    settings->refresh(carbonGroup);
    settings->setGroup(carbonGroup);
    auto constants = static_cast<QEL::CO2EquConstants>(settings->getIntEntry(QStringLiteral("EquConstants"), 3));
    auto pair = static_cast<OCSInputType>(settings->getIntEntry(QStringLiteral("InputType"), 0));
    auto inScale = static_cast<QEL::pH_Scale>(settings->getIntEntry(QStringLiteral("Input QEL::pH_Scale"), 0));
    auto outScale = static_cast<QEL::pH_Scale>(settings->getIntEntry(QStringLiteral("QEL::pH_Scale"), 0));
    double inP = settings->getFloatEntry(keyInPressure, QEL::missDOUBLE);
    double outP = settings->getFloatEntry(QStringLiteral("Pressure [dbar]"), -1e10);
    double inT = settings->getFloatEntry(keyInTemperature, QEL::missDOUBLE);
    double outT = settings->getFloatEntry(QStringLiteral("Temperature [deg C]"), -1e10);
    if (!batch
        && !questions.editCarbonSettings(QStringLiteral("Settings - %1").arg(toQString(name)), coll, kind, &constants,
                                        &pair, &inP, &inT, &outP, &outT, &inScale, &outScale))
        return cancelled();
    // A stored pair outside the table, or a single input, gives no pair of this kind.
    if (pair < OCSAlkDic || pair > OCSPco2Ph)
        return fail(QStringLiteral("No input pair."));
    // The pair is used as a table index, so the range check above has to come first.
    const OCSInputInfo& info = RDrvdVariable::ocsInputInfo[pair];
    // Replaces everything from the first parenthesis on with the label of the pair. With a label
    // L, both "A (B)" and "A" become "A (L)".
    const int open = name.indexOf(QLatin1Char('('));
    name = (open >= 0 ? name.left(open + 1) : name + QStringLiteral(" (")) + QString::fromLatin1(info.label)
        + QLatin1Char(')');
    // Announced again because the name has just changed and the questions for the pair follow.
    services.setCurrentDerivedVarName(toQString(name));

    int a = missInt, b = missInt;
    if (!role(static_cast<KeyVarID>(info.first), a) || !role(static_cast<KeyVarID>(info.second), b))
        return false;
    // Nutrients are optional: an unknown or unavailable one leaves its slot empty.
    const int phosphate = keys->varID(KVPhosphate, identify);
    const int silicate = keys->varID(KVSilicate, identify);
    inputs << a << b << (phosphate >= 0 ? phosphate : missInt) << (silicate >= 0 ? silicate : missInt);
    inputs << missInt << missInt << missInt << missInt;
    // A setting of exactly 1e10 for a pressure or 2e10 for a temperature means that the value
    // comes from a variable. The slots count on three standard inputs: the pair is then at 3 and
    // 4, the nutrients at 5 and 6, and these four at 7 to 10.
    const struct
    {
        bool fromVar;
        KeyVarID id;
        int slot;
    } fromVars[] = {{inP == 1e10, KVInputPressure, 7},
                    {inT == 2e10, KVInputTemperature, 8},
                    {outP == 1e10, KVOutputPressure, 9},
                    {outT == 2e10, KVOutputTemperature, 10}};
    for (const auto& v : fromVars) {
        if (!v.fromVar)
            continue;
        int id = missInt;
        // The size test keeps the write below inside the list when fewer standard inputs came
        // first.
        if (!role(v.id, id) || v.slot >= inputs.size())
            return false;
        inputs[v.slot] = id;
    }
    // Rebuilds the list but keeps the pressure flag at index 0, with 1 assumed if there is none.
    iParams = {iParams.value(0, 1), int(pair), int(constants), int(inScale), int(outScale)};
    fParams = {inP, inT, outP, outT};
    // Runs after this function has returned, so the values are captured by copy. The group is
    // selected again because the settings object is shared and may have been switched in between.
    if (!batch)
        commits.push_back([=] {
            settings->setGroup(carbonGroup);
            settings->setEntry(QStringLiteral("EquConstants"), int(constants));
            settings->setEntry(QStringLiteral("InputType"), int(pair));
            settings->setEntry(QStringLiteral("Input QEL::pH_Scale"), int(inScale));
            settings->setEntry(QStringLiteral("QEL::pH_Scale"), int(outScale));
            settings->setEntry(keyInPressure, inP);
            settings->setEntry(QStringLiteral("Pressure [dbar]"), outP);
            settings->setEntry(keyInTemperature, inT);
            settings->setEntry(QStringLiteral("Temperature [deg C]"), outT);
            settings->write();
        });
    return true;
}

// Reads pressure and temperature from the collection's own settings file, unlike carbonatePair(),
// which uses the program settings.
bool RDrvdVarCompleter::carbonateSingle(DRVDVART::VarType kind)
{
    RConfig collectionSettings(coll->settingsFilePath(), nullptr, carbonGroup);
    double inP = collectionSettings.getFloatEntry(keyInPressure, QEL::missDOUBLE);
    double inT = collectionSettings.getFloatEntry(keyInTemperature, QEL::missDOUBLE);
    // The dialog takes these as arguments, but only inP and inT go into the variable; the
    // constants, scales and output conditions are dropped.
    auto constants = QEL::co2BestPractices2007;
    auto input = kind == DRVDVART::FCO2_PCO2 ? OCSPco2 : OCSFco2;
    double outP = QEL::missDOUBLE, outT = QEL::missDOUBLE;
    auto inScale = QEL::pHTotal, outScale = QEL::pHTotal;
    if (!batch
        && !questions.editCarbonSettings(QStringLiteral("Settings - %1").arg(toQString(name)), coll, kind, &constants,
                                        &input, &inP, &inT, &outP, &outT, &inScale, &outScale))
        return cancelled();
    // Reserves two slots for the input pressure and temperature. They are 4 and 5 when four
    // standard inputs precede them.
    inputs << missInt << missInt;
    const struct
    {
        bool fromVar;
        KeyVarID id;
        int slot;
    } fromVars[] = {{inP == 1e10, KVInputPressure, 4}, {inT == 2e10, KVInputTemperature, 5}};
    for (const auto& v : fromVars) {
        if (!v.fromVar)
            continue;
        int id = missInt;
        if (!role(v.id, id) || v.slot >= inputs.size())
            return false;
        inputs[v.slot] = id;
    }
    iParams = {iParams.value(0, 1)};
    fParams = {inP, inT};
    if (!batch) {
        const QString path = coll->settingsFilePath();
        // Opens the file anew when it runs, since collectionSettings is gone by then; the path is
        // captured by copy.
        commits.push_back([=] {
            RConfig settings(path, nullptr, carbonGroup);
            settings.setEntry(keyInPressure, inP);
            settings.setEntry(keyInTemperature, inT);
            settings.write();
        });
    }
    return true;
}
