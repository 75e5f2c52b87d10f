#pragma once

#include "ui/RScriptedDialog.h"

#include <QList>
#include <QString>

class QELVariable;

// The parameters of the 3-D point estimation: the variable and the averaging length scales of
// longitude and latitude (per mille of the ranges) and depth (m). The caller's variables hold the
// presets and receive the choices; a least form that the window answers.
class DlgD3Params : public RScriptedDialog
{
public:
    DlgD3Params(RMainWindowServices* parent, const QList<QELVariable*>& variables, int* varId, double* lonScale,
                double* latScale, double* depthScale);
    QString dialogName() const override { return QStringLiteral("DlgD3Params"); }
    // Accepted only with a chosen variable and every scale above 0.
    bool run();
    static bool acceptable(int varId, double lonScale, double latScale, double depthScale);

    QList<QELVariable*> variables;
    int* varId;
    double* lonScale;
    double* latScale;
    double* depthScale;
};
