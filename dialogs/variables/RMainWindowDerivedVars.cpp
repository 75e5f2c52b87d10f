// The main window's derived-variable dialogs, beside the dialogs they run: the dialogs build on the
// main window, not the other way round.

#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "dialogs/variables/DlgAggregatedVar.h"
#include "dialogs/variables/DlgCarbonProperties.h"
#include "dialogs/variables/DlgDerivedVar.h"
#include "views/RView.h"

bool RMainWindow::editDerivedVariables(RView* view)
{
    RCollection* open = collection();
    if (!open || !view)
        return false;
    DlgDerivedVar dialog(this, open, &view->dataWins);
    return dialog.exec() == QDialog::Accepted;
}

bool RMainWindow::editCarbonSettings(const QString& title, RCollection* collection, DRVDVART::VarType kind,
                                     QEL::CO2EquConstants* constants, OCSInputType* inputType, double* inputPressure,
                                     double* inputTemperature, double* outputPressure, double* outputTemperature,
                                     QEL::pH_Scale* inputScale, QEL::pH_Scale* outputScale)
{
    if (!constants || !inputType || !inputPressure || !inputTemperature || !outputPressure || !outputTemperature
        || !inputScale || !outputScale)
        return false;
    DlgCarbonProperties dialog(this, title, collection, kind, constants, inputType, inputPressure, inputTemperature,
                               outputPressure, outputTemperature, inputScale, outputScale);
    return dialog.exec() == QDialog::Accepted;
}

bool RMainWindow::editAggregatedVar(const QString& title, RCollection* collection, QString* name, QString* units,
                                    int* decimals, QVector<int>* inputIds, QVector<int>* iParams,
                                    QVector<double>* fParams, int mode)
{
    // The completion asks with mode 1 for a converted variable, whose one source stays.
    DlgAggregatedVar dialog(this, title, collection, name, units, decimals, inputIds, iParams, fParams,
                            mode == 1 ? 1 : -1);
    return dialog.exec() == QDialog::Accepted;
}
