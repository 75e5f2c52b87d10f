// The derived-variable rows of the command table and the settings dialogs that the completion of
// a new derived variable asks through the main window.

#include "app/RMainWindowCommands.h"

#include "app/RMainWindow.h"
#include "collops/RCollection.h"
#include "dialogs/variables/DlgAggregatedVar.h"
#include "dialogs/variables/DlgCarbonProperties.h"
#include "dialogs/variables/DlgDerivedVar.h"
#include "manager/RCollectionManager.h"
#include "views/RView.h"

void addVariableCommands(RMainWindow& w)
{
    w.setCommandHandler(54, [&w] {
        RCollection* collection = w.collection();
        RView* view = w.currentView();
        if (!collection || !view)
            return;
        bool accepted = false;
        {
            DlgDerivedVar dialog(&w, collection, &view->dataWins);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return;
        if (RCollectionManager* manager = w.collectionManager())
            manager->respondToVarSetChange();
        view->addUndoStep(QStringLiteral("Edit Derived Variable(s)"));
        redrawModified(w);
    });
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
    DlgAggregatedVar dialog(this, title, collection, name, units, decimals, inputIds, iParams, fParams,
                            mode == 1 ? 1 : -1);
    return dialog.exec() == QDialog::Accepted;
}
