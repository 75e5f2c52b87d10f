#include "derived/RDrvdVariable.h"

RDrvdVariable::RDrvdVariable(QEL::Status& status, QString& message, RCollection* collection, const QString& name,
                             const QString& units, DRVDVART::VarType type, int decimalCount,
                             const QVector<int>& inputVarIDs, const QVector<int>& iParams,
                             const QVector<double>& fParams, const QVector<QString>& sParams, void* object)
    : QELVariable(name, units, QELVariable::DERIVED, decimalCount, QELVariable::DOUBLE, 8, QELQualityFlagSet::QEL),
      coll(collection), kind(type), inputIds(inputVarIDs), intParams(iParams), floatParams(fParams), textParams(sParams)
{
    message.clear();
    status = QEL::VarNotFound;
    if (kind == DRVDVART::NONE)
        return;
    switch (kind) {
    case DRVDVART::LONGITUDE:
    case DRVDVART::PATCHES:
    case DRVDVART::SDNAGGREGATEDVAR:
    case DRVDVART::SECTION_COORDINATE:
        vPointers.append(object);
        break;
    case DRVDVART::LATITUDE:
        inputIds.clear();
        break;
    case DRVDVART::CRUISENO:
        vPointers.append(collection);
        break;
    default:
        break;
    }
    status = QEL::NoErr;
}

RDrvdVariable::RDrvdVariable(const RDrvdVariable& other, RCollection* collection)
    : QELVariable(other), coll(collection ? collection : other.coll), kind(other.kind), inputIds(other.inputIds),
      intParams(other.intParams), floatParams(other.floatParams), textParams(other.textParams),
      vPointers(other.vPointers)
{
}

RDrvdVariable::~RDrvdVariable() = default;

QELVariable* RDrvdVariable::createClone() const
{
    return new RDrvdVariable(*this, nullptr);
}

bool RDrvdVariable::calcValues(RStation*, bool)
{
    return false;
}

bool RDrvdVariable::isSampleBySampleDerived() const
{
    switch (kind) {
    case DRVDVART::DYNHEIGHT:
    case DRVDVART::BVFREQU:
    case DRVDVART::DERIVATIVE:
    case DRVDVART::INTEGRAL:
    case DRVDVART::DERIVATIVE2:
    case DRVDVART::TEOS_TURNERANGLE:
    case DRVDVART::TEOS_STABILITYRATIO:
        return false;
    default:
        return true;
    }
}

QString RDrvdVariable::p35ContributorP01Codes(RStation*) const
{
    return QString();
}

int RDrvdVariable::inputVarID(int i) const
{
    return i >= 0 && i < inputIds.size() ? inputIds.at(i) : -1;
}

int RDrvdVariable::iParam(int i, int dflt) const
{
    return i >= 0 && i < intParams.size() ? intParams.at(i) : dflt;
}

double RDrvdVariable::fParam(int i, double dflt) const
{
    return i >= 0 && i < floatParams.size() ? floatParams.at(i) : dflt;
}

QString RDrvdVariable::sParam(int i, const QString& dflt) const
{
    return i >= 0 && i < textParams.size() ? textParams.at(i) : dflt;
}

void* RDrvdVariable::vPointer(int i) const
{
    return i >= 0 && i < vPointers.size() ? vPointers.at(i) : nullptr;
}
