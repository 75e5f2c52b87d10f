/*
 * Turns a derived-variable record of a legacy view file into an RDrvdVariable and adds it to the
 * view's collection. cfgAppendDerivedVar has cfgMakeDerivedVar build the object, then picks an id
 * and hands the object over. Building goes through the kind, the inputs, the parameters that the
 * kind needs and a validation, and each step can reject the record. A rejected record gives a null
 * pointer and leaves the collection as it was.
 */
#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collection/QELCompositeLabel.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarQuestions.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "maps/RMapWindow.h"
#include "util/QEL.h"
#include "views/RView.h"
#include "views/RViewCfgReader.h"
#include "views/RViewDocValues.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using D = DRVDVART::VarType;

// Field offsets and sizes of a derived-variable record.
constexpr int labelOffset = 0;
constexpr int labelSize = 183;
// The fields follow each other without a gap: the label ends at 183, and 183 + 81 = 264 is where
// the float parameter begins.
constexpr int referenceOffset = 183;
constexpr int referenceSize = 81;
constexpr int floatParamOffset = 264;
constexpr int rangeOffset = 268;
constexpr int decimalsOffset = 292;
// A stored count below 1 stands for this one.
constexpr int defaultInputCount = 10;

// The stored range of these kinds is scaled up before use: a limit of 0.5 becomes 500 for a
// derivative and 500000 for a second derivative.
double rangeFactor(int kind)
{
    switch (kind) {
    case DRVDVART::DERIVATIVE:
    case DRVDVART::INTEGRAL:
        return 1000;
    case DRVDVART::DERIVATIVE2:
        return 1000000;
    default:
        return 1;
    }
}

bool isTraceGasHistoryKind(int kind)
{
    // The range test relies on the order of the enumerators, so a kind inserted between the two
    // ends would be taken for a trace gas too.
    return kind == DRVDVART::CFC11SATUR || kind == DRVDVART::CFC12SATUR
        || (kind >= DRVDVART::CFC10SATUR && kind <= DRVDVART::SF6PPRESS);
}

// The kinds of the older carbonate settings: the stored parameter and 0, no pressures given.
bool isCarbonateSettingsKind(int kind)
{
    return (kind >= DRVDVART::PH_TCO2TALK && kind <= DRVDVART::CO3_TCO2TALK)
        || (kind >= DRVDVART::FCO2_TCO2TALK && kind <= DRVDVART::REVELLEFAC_TCO2TALK);
}

// The input ids of a record, read no further than the record; false when its count cannot be
// held by the record or fewer inputs than the kind needs are named.
bool readInputs(const Q3_COLLECTIONVAR& record, int kind, int minInputCount, int storedVarCount, QVector<int>& inputs)
{
    int count = record.i32(Q3_COLLECTIONVAR::inputCountOffset);
    if (count < 1)
        count = defaultInputCount;
    // Has to come before the loop, which would otherwise read behind the input fields.
    if (count > Q3_COLLECTIONVAR::inputCapacity)
        return false;
    for (int i = 0; i < count; ++i) {
        // The sign is not part of the number. Widening to 64 bits first keeps the absolute value
        // of the smallest int32 representable.
        const int64_t number = std::llabs(int64_t(record.i32(Q3_COLLECTIONVAR::inputsOffset + 4 * i)));
        // The first number that names no variable ends the list. With at least 7 variables, the
        // stored values 3, -7, 0, 4 give the ids 2 and 6, and the 4 is not reached.
        if (number < 1 || number > storedVarCount)
            break;
        inputs.append(int(number - 1));
    }
    // Macros and expressions with a count of their own need every input they announce: a count of
    // 3 with 2 usable inputs fails. A count of 10 cannot be told from the default, so there the
    // minimum of the kind applies.
    const bool ownCount = (kind == DRVDVART::MACRO || kind == DRVDVART::EXPRESSION) && count != defaultInputCount;
    if (inputs.size() < (ownCount ? count : minInputCount))
        return false;
    // Removed after the count was checked, so the minimum still includes this first input.
    if (kind == DRVDVART::TFREEZING && !inputs.isEmpty())
        inputs.removeFirst();
    return true;
}

// Arguments for the RDrvdVariable constructor, read by position, so the order of appending
// matters. The object pointer refers to something that exists elsewhere and is not created here.
struct KindParams
{
    QVector<int> iParams;
    QVector<double> fParams;
    QVector<QString> sParams;
    void* object = nullptr;
};

// Adds what the kind takes beyond its inputs; false when the record cannot give it.
bool addKindParams(RView* view, const Q3_COLLECTIONVAR& record, int kind, KindParams& p)
{
    RMainWindowServices* mainWindow = view->mainWindow;
    // One field with a different meaning for each kind: a scaled number, a variable or macro
    // reference, or a setting.
    const int32_t stored = record.i32(Q3_COLLECTIONVAR::kindParamOffset);
    switch (kind) {
    case DRVDVART::POTTEMP:
    case DRVDVART::POTDENSITY:
    case DRVDVART::DYNHEIGHT:
    case DRVDVART::RATIO:
    case DRVDVART::INTEGRAL:
        p.fParams.append(double(record.f32(floatParamOffset)));
        break;
    case DRVDVART::SPECIFICVOLANOM:
        // The second parameter is stored as an integer in steps of 0.0001, so 10000 means 1.
        p.fParams << double(record.f32(floatParamOffset)) << stored * 0.0001;
        break;
    case DRVDVART::MACRO:
    case DRVDVART::EXPRESSION:
        p.iParams.append(stored);
        // No file, and a placeholder expression until the file's macro text is read.
        p.sParams = viewdoc::macroTextParams(mainWindow, QString(), QStringLiteral("1"));
        break;
    case DRVDVART::TIME:
        p.iParams << 0 << 0 << 0 << 1 << 1;
        break;
    case DRVDVART::LONGITUDE:
        // Needs the map window to be in place already; without one the object stays null.
        p.object = view->mapWin ? view->mapWin->geographicMap() : nullptr;
        break;
    case DRVDVART::DIFFREF: {
        const QString file = QString::fromLatin1(record.text(referenceOffset, referenceSize));
        if (file.isEmpty())
            return false;
        // Folder and file name are two separate parameters. The folder is joined without a
        // separator, so userDirectory() has to end with one.
        p.sParams << (mainWindow ? mainWindow->userDirectory() : QString()) + QStringLiteral("reference/") << file;
        break;
    }
    case DRVDVART::GAMMA_N:
        p.sParams.append((mainWindow ? mainWindow->includeDirectory() : QString()) + QStringLiteral("gamma_n/"));
        break;
    case DRVDVART::TIMEVAR:
        p.iParams << stored << 0 << 0 << 1 << 1;
        break;
    case DRVDVART::DAYOFYEARVAR:
    case DRVDVART::DAYOFMONTHVAR:
    case DRVDVART::MONTHOFYEARVAR:
    case DRVDVART::YEARVAR:
    case DRVDVART::DAYTIMEVAR:
        p.iParams.append(stored);
        break;
    default:
        if (isTraceGasHistoryKind(kind)) {
            const D type = static_cast<D>(kind);
            p.sParams.append(RDrvdVarQuestions::traceGasHistoryFilePath(
                mainWindow ? mainWindow->includeDirectory() : QString(), type));
        } else if (isCarbonateSettingsKind(kind)) {
            p.iParams = {stored, 0};
            p.fParams = {QEL::missDOUBLE, QEL::missDOUBLE};
        }
        break;
    }
    return true;
}

} // namespace

// Builds the variable without adding it to the collection; the caller owns the result. Null means
// that the record cannot be used.
RDrvdVariable* RViewDoc::cfgMakeDerivedVar(RView* view, const Q3_COLLECTIONVAR& record)
{
    RCollection* collection = view ? view->collection : nullptr;
    if (!collection)
        return nullptr;
    const int kind = record.i32(Q3_COLLECTIONVAR::kindOffset);
    const RDrvdVarInfo info = RDrvdVariable::drvdVarInfo(static_cast<D>(kind));
    // The kind is an unchecked number from the file. If the description found for it carries
    // another type, the kind is unknown and the record is dropped.
    if (kind == DRVDVART::NONE || info.type != kind)
        return nullptr;
    const double factor = rangeFactor(kind);
    const double minValue = double(record.f32(rangeOffset)) * factor;
    const double maxValue = double(record.f32(rangeOffset + 4)) * factor;

    QVector<int> inputs;
    if (!readInputs(record, kind, info.minInputCount, collection->dataVarCount(), inputs))
        return nullptr;
    KindParams p;
    // The sign of the first stored input tells a pressure (negative) from a depth.
    if (info.needsPressure > 0)
        p.iParams.append(record.i32(Q3_COLLECTIONVAR::inputsOffset) < 0 ? 1 : 0);
    if (!addKindParams(view, record, kind, p))
        return nullptr;

    // From here on the mapped type counts, for validation and construction alike, while the
    // parameters above were chosen by the kind as stored.
    const D mapped = RDrvdVariable::mappedDerivedVarType(static_cast<D>(kind));
    if (!RDrvdVariable::validateInputVars(collection, mapped, p.iParams, inputs, false, nullptr))
        return nullptr;
    const QELCompositeLabel label(QString::fromLatin1(record.text(labelOffset, labelSize)));
    QEL::Status status = QEL::NoErr;
    QString message;
    auto var = std::make_unique<RDrvdVariable>(status, message, collection, label.nameLabel(), label.unitLabel(),
                                               mapped, record.i32(decimalsOffset), inputs, p.iParams, p.fParams,
                                               p.sParams, p.object);
    // The constructor reports failure through status; the smart pointer then deletes the unusable
    // object.
    if (status != QEL::NoErr)
        return nullptr;
    var->updateLabels();
    var->setRange(minValue, maxValue);
    return var.release();
}

// Index is the id wanted for the variable. The returned pointer is for use only, as the collection
// holds the object.
RDrvdVariable* RViewDoc::cfgAppendDerivedVar(RView* view, const Q3_COLLECTIONVAR& record, int index)
{
    std::unique_ptr<RDrvdVariable> var(cfgMakeDerivedVar(view, record));
    // A variable that was made proves that view and its collection are not null, so testing var is
    // enough here.
    RDrvdVarSet* set = var ? view->collection->derivedVarSet() : nullptr;
    if (!set)
        return nullptr;
    int id = index;
    // Longitude and latitude have fixed ids whatever index says, so a second longitude finds its
    // id taken and is dropped.
    if (var->drvdType() == DRVDVART::LONGITUDE)
        id = RDrvdVarSet::longitudeId;
    else if (var->drvdType() == DRVDVART::LATITUDE)
        id = RDrvdVarSet::latitudeId;
    // Appending under a taken id would delete the variable there.
    if (id < 0 || view->collection->dataVar(id))
        return nullptr;
    // Released only after all checks, since until then an early return has to delete the variable.
    RDrvdVariable* appended = var.release();
    view->collection->appendDerivedVar(appended, id);
    return appended;
}
