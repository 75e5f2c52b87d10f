#include "dialogs/settings/DlgGeostrophyPrms.h"

#include "collops/RCollection.h"
#include "util/host/RMainWindowServices.h"

#include <algorithm>

namespace {

QString generalNumber(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

// The window's default lives beside the dialog, so that the manager asks for the parameters
// through the window alone.
bool RMainWindowServices::geostrophyParamsDialog(RCollection* collection, int* refVarId, double* refValue,
                                                 double* minDistance, double* equatorBand)
{
    DlgGeostrophyPrms dialog(this, collection, refVarId, refValue, minDistance, equatorBand);
    return dialog.run();
}

DlgGeostrophyPrms::DlgGeostrophyPrms(RMainWindowServices* parent, RCollection* collection, int* refVarId,
                                     double* refValue, double* minDistance, double* minEquatorDistance)
    : RScriptedDialog(parent), collection(collection), refVarId(refVarId), refValue(refValue), minDistance(minDistance),
      minEquatorDistance(minEquatorDistance)
{
    if (collection) {
        labels = collection->dataVarLabels(true, true, false, false);
        varIds = collection->dataVarIdList(true, true);
    }
    if (!varIds.isEmpty())
        currentItem = refVarId ? std::max(0, int(varIds.indexOf(*refVarId))) : 0;
    if (refValue)
        valueText = generalNumber(*refValue);
    if (minDistance)
        distanceText = generalNumber(*minDistance);
    if (minEquatorDistance)
        equatorText = generalNumber(*minEquatorDistance);
}

void DlgGeostrophyPrms::processCB(int item)
{
    if (item < 0 || item >= varIds.size() || !collection)
        return;
    currentItem = item;
    if (QELVariable* var = collection->dataVar(varIds[item]))
        valueText = generalNumber(var->maxVal());
}

bool DlgGeostrophyPrms::accept()
{
    okPressed = true;
    accepted = false;
    if (!refVarId || !refValue || !minDistance || !minEquatorDistance)
        return false;
    // Without variables there is no reference level to choose.
    if (currentItem < 0 || currentItem >= varIds.size())
        return false;
    *refVarId = varIds[currentItem];
    *minDistance = distanceText.trimmed().toDouble();
    *minEquatorDistance = equatorText.trimmed().toDouble();
    bool ok = false;
    const double value = valueText.trimmed().toDouble(&ok);
    if (ok)
        *refValue = value;
    accepted = ok;
    return accepted;
}

bool DlgGeostrophyPrms::run()
{
    okPressed = false;
    accepted = false;
    if (exec() != 1)
        return false;
    return okPressed ? accepted : accept();
}
