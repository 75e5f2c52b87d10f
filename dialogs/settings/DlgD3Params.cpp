#include "dialogs/settings/DlgD3Params.h"

DlgD3Params::DlgD3Params(RMainWindowServices* parent, const QList<QELVariable*>& variables, int* varId,
                         double* lonScale, double* latScale, double* depthScale)
    : RScriptedDialog(parent), variables(variables), varId(varId), lonScale(lonScale), latScale(latScale),
      depthScale(depthScale)
{
}

bool DlgD3Params::acceptable(int varId, double lonScale, double latScale, double depthScale)
{
    return varId >= 0 && lonScale > 0 && latScale > 0 && depthScale > 0;
}

bool DlgD3Params::run()
{
    if (!varId || !lonScale || !latScale || !depthScale)
        return false;
    return exec() == 1 && acceptable(*varId, *lonScale, *latScale, *depthScale);
}
