#include "app/RDerivedVarServices.h"

#include "derived/RDrvdVarCompleter.h"

RDrvdVariable* RDerivedVarServices::newDerivedVariable(const RDrvdVarInfo* info)
{
    completionReason.clear();
    if (!info)
        return nullptr;
    RDrvdVarCompleter completer(*this);
    RDrvdVariable* var = completer.complete(*info);
    if (!var)
        completionReason = completer.reason();
    return var;
}

QString RDerivedVarServices::traceGasHistoryFilePath(DRVDVART::VarType type)
{
    return traceGasHistoryFilePath(includeDirectory(), type);
}

QString RDerivedVarServices::traceGasHistoryFilePath(const QString& includeDir, DRVDVART::VarType type)
{
    const QString dir = includeDir + QStringLiteral("atmhist/");
    switch (type) {
    case DRVDVART::CFC11SATUR:
    case DRVDVART::CFC11PPRESS:
        return dir + QStringLiteral("atmcfc11.his");
    case DRVDVART::CFC12SATUR:
    case DRVDVART::CFC12PPRESS:
        return dir + QStringLiteral("atmcfc12.his");
    case DRVDVART::CFC10SATUR:
    case DRVDVART::CFC10PPRESS:
        return dir + QStringLiteral("atmcfc10.his");
    case DRVDVART::CFC113SATUR:
    case DRVDVART::CFC113PPRESS:
        return dir + QStringLiteral("atmcfc113.his");
    case DRVDVART::CH4SATUR:
    case DRVDVART::CH4PPRESS:
        return dir + QStringLiteral("atmch4.his");
    case DRVDVART::SF6SATUR:
    case DRVDVART::SF6PPRESS:
        return dir + QStringLiteral("atmsf6.his");
    default:
        return dir;
    }
}
