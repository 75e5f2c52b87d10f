/*
 * Answers each question about a new derived variable with a cancel and leaves the output arguments
 * untouched, so the completion can run where no dialog exists. A window overrides the question
 * methods, while newDerivedVariable stays the common entry: it hands the window and this object to
 * a completer and keeps the reason when that gives no variable. The trace gas functions build the
 * path of the history file that belongs to a kind.
 */
#include "derived/RDrvdVarQuestions.h"

#include "derived/RDrvdVarCompleter.h"
#include "util/host/RMainWindowServices.h"

bool RDrvdVarQuestions::identifyVariable(QString, int*)
{
    return false;
}

bool RDrvdVarQuestions::getReferenceValue(RefVar, const QString&, double*)
{
    return false;
}

// Cancel is -1 because 0 is a valid index into the list.
int RDrvdVarQuestions::selectConversion(const QString&, const QString&, const QList<CNVINFO>*, int)
{
    return -1;
}

bool RDrvdVarQuestions::editCarbonSettings(const QString&, RCollection*, DRVDVART::VarType, QEL::CO2EquConstants*,
                                           OCSInputType*, double*, double*, double*, double*, QEL::pH_Scale*,
                                           QEL::pH_Scale*)
{
    return false;
}

bool RDrvdVarQuestions::editTimeSettings(int*, int*, int*, int*)
{
    return false;
}

bool RDrvdVarQuestions::editExpression(RCollection*, QString&, QString&, int&, QString&, QVector<int>*, bool*)
{
    return false;
}

bool RDrvdVarQuestions::editAggregatedVar(const QString&, RCollection*, QString*, QString*, int*, QVector<int>*,
                                          QVector<int>*, QVector<double>*, int)
{
    return false;
}

bool RDrvdVarQuestions::composePatches(RCollection*, QStringList&)
{
    return false;
}

bool RDrvdVarQuestions::selectReferenceData(const QString&, RField*, QString*, QString*)
{
    return false;
}

// The reason is emptied first, so a null info gives null without the text of an earlier call. The
// completer lives only for this call, so its reason is copied before it goes out of scope.
RDrvdVariable* RDrvdVarQuestions::newDerivedVariable(const RDrvdVarInfo* info)
{
    completionReason.clear();
    if (!info)
        return nullptr;
    RDrvdVarCompleter completer(mainWindow, *this);
    RDrvdVariable* var = completer.complete(*info);
    if (!var)
        completionReason = completer.reason();
    return var;
}

QString RDrvdVarQuestions::traceGasHistoryFilePath(DRVDVART::VarType type)
{
    return traceGasHistoryFilePath(mainWindow.includeDirectory(), type);
}

// No separator is added after includeDir, so it must end with one: "/inc/" and CFC12PPRESS give
// "/inc/atmhist/atmcfc12.his". The saturation and partial pressure kinds of a gas share one file.
// A kind without a history gets the bare directory, not an empty text.
QString RDrvdVarQuestions::traceGasHistoryFilePath(const QString& includeDir, DRVDVART::VarType type)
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
