#pragma once

#include "derived/RDrvdVariable.h"

#include <QString>
#include <QVector>

#include <functional>
#include <vector>

class RCollection;
class RDrvdVarQuestions;
class RMainWindowServices;
class RKeyVarInfo;

// Completes a new derived variable of a catalogued kind: finds its inputs through the
// collection's key-variable associations, reads the window and asks what the kind needs through the questions and
// builds the variable. Synchronous; nothing is left behind on failure but the reason text.
class RDrvdVarCompleter
{
public:
    RDrvdVarCompleter(RMainWindowServices& services, RDrvdVarQuestions& questions);

    // The new variable, owned by the caller; null when the kind is NONE, the user cancels, an
    // input cannot be identified, a file or setting is missing or construction fails.
    RDrvdVariable* complete(const RDrvdVarInfo& info);
    // Why complete() gave null, for the caller to show; empty when it gave no reason.
    QString reason() const { return why; }

    static constexpr int maxDecimals = 8;

private:
    using Callback = CBFunctor2wRet<const QString, int*, bool>;

    bool standardInputs(const RDrvdVarInfo& info);
    bool kindSteps(const RDrvdVarInfo& info);
    bool referenceValue(RefVar which, double preset, double& value);
    // A role resolved through the callback; false (reason set) when it has no variable.
    bool role(KeyVarID id, int& varId);
    // Each label resolved through the callback and appended to the inputs.
    bool labelled(const QStringList& labels);
    bool timeSettings();
    bool timeConversion(DRVDVART::VarType kind);
    bool macroFile();
    bool expression();
    bool patchFiles();
    bool referenceData();
    bool metaVariable();
    bool textVariable();
    bool sourceVariables(DRVDVART::VarType kind);
    bool carbonatePair(DRVDVART::VarType kind);
    bool carbonateSingle(DRVDVART::VarType kind);
    // sParams of the macro and expression kinds with the path and the expression at 0 and 1.
    void macroParams(const QString& relativePath, const QString& expression);
    QString macrosDir() const;
    bool fail(const QString& reason);
    bool cancelled();

    RMainWindowServices& services;
    RDrvdVarQuestions& questions;
    RCollection* coll = nullptr;
    RKeyVarInfo* keys = nullptr;
    Callback identify;
    bool batch = false;

    QString name, units;
    int decimals = 0;
    QVector<int> inputs;
    QVector<int> iParams;
    QVector<double> fParams;
    QVector<QString> sParams;
    void* object = nullptr;
    QList<RPatch*>* patches = nullptr;
    // Settings to write once the variable is built.
    std::vector<std::function<void()>> commits;
    QString why;
};
