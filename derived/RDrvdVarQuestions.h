#pragma once

#include "derived/RDrvdVariable.h"
#include "science/OceanCarbonate.h"
#include "util/CNVINFO.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class RCollection;
class RField;
class RMainWindowServices;

// What the completion of a new derived variable asks the user, beside the main window's
// services it reads. The main window implements it; this base is the run without a window:
// every question is cancelled (false, or -1).
class RDrvdVarQuestions
{
public:
    // The window whose folders, settings, collection and file dialogs the completion uses.
    explicit RDrvdVarQuestions(RMainWindowServices& window) : mainWindow(window) { }
    virtual ~RDrvdVarQuestions() = default;
    RDrvdVarQuestions(const RDrvdVarQuestions&) = delete;
    RDrvdVarQuestions& operator=(const RDrvdVarQuestions&) = delete;

    // False in batch mode or without a collection.
    virtual bool identifyVariable(QString label, int* id);
    virtual bool getReferenceValue(RefVar which, const QString& title, double* value);
    // The chosen index of the list, -1 when cancelled.
    virtual int selectConversion(const QString& label, const QString& targetLabel, const QList<CNVINFO>* list,
                                 int preset);
    // A pressure of 1e10 or a temperature of 2e10 means a value from a variable.
    virtual bool editCarbonSettings(const QString& title, RCollection* collection, DRVDVART::VarType kind,
                                    QEL::CO2EquConstants* constants, OCSInputType* inputType, double* inputPressure,
                                    double* inputTemperature, double* outputPressure, double* outputTemperature,
                                    QEL::pH_Scale* inputScale, QEL::pH_Scale* outputScale);
    // unit 0 years, 1 days, 2 hours since the date.
    virtual bool editTimeSettings(int* unit, int* year, int* month, int* day);
    virtual bool editExpression(RCollection* collection, QString& name, QString& units, int& decimals,
                                QString& expression, QVector<int>* inputIds, bool* saveAs);
    virtual bool editAggregatedVar(const QString& title, RCollection* collection, QString* name, QString* units,
                                   int* decimals, QVector<int>* inputIds, QVector<int>* iParams,
                                   QVector<double>* fParams, int mode);
    virtual bool composePatches(RCollection* collection, QStringList& files);
    // Loads the chosen data set into field; dataPath receives its data file.
    virtual bool selectReferenceData(const QString& path, RField* field, QString* out1, QString* dataPath);

    // The new variable (owned by the caller, in no set yet) or null; lastCompletionReason() tells why.
    RDrvdVariable* newDerivedVariable(const RDrvdVarInfo* info);
    // Why the last newDerivedVariable gave null; empty when it gave a variable or gave no reason.
    QString lastCompletionReason() const { return completionReason; }
    // The window's include directory + "atmhist/" + the kind's history file.
    QString traceGasHistoryFilePath(DRVDVART::VarType type);
    static QString traceGasHistoryFilePath(const QString& includeDir, DRVDVART::VarType type);

    RMainWindowServices& window() const { return mainWindow; }

private:
    RMainWindowServices& mainWindow;
    QString completionReason;
};
