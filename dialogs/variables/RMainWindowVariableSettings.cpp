// The main window's dialogs of variable order, coverage criteria, reference data and time
// settings, beside the dialogs they run: the dialogs build on the main window, not the other way
// round.

#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "dialogs/variables/DlgGoodCovCriteria.h"
#include "dialogs/variables/DlgOrderedVarList.h"
#include "dialogs/variables/DlgRefDataSelect.h"
#include "dialogs/variables/DlgTimeVarSettings.h"
#include "views/RView.h"

bool RMainWindow::editTimeSettings(int* unit, int* year, int* month, int* day)
{
    DlgTimeVarSettings dialog(this, unit, year, month, day);
    return dialog.exec() == QDialog::Accepted;
}

bool RMainWindow::selectReferenceData(const QString& path, RField* field, QString* out1, QString* dataPath)
{
    DlgRefDataSelect dialog(this, path, field, out1, dataPath);
    return dialog.exec() == QDialog::Accepted;
}

bool RMainWindow::editVariableDisplayOrder()
{
    RCollection* open = collection();
    RView* view = currentView();
    if (!open || !view)
        return false;
    const RVarIdentifier current = currentVariable();
    const int selectId = current.kind == RVarIdentifier::DataVar ? current.id : -1;
    DlgOrderedVarList dialog(this, open, &view->dataVarShowList, selectId);
    return dialog.exec() == QDialog::Accepted;
}

bool RMainWindow::editGoodCoverageCriteria()
{
    RCollection* open = collection();
    if (!open || !open->coverageChecker())
        return false;
    DlgGoodCovCriteria dialog(this, open->coverageChecker(), open);
    return dialog.exec() == QDialog::Accepted;
}
