// The main window's runs of the variable dialogs, beside the dialogs they run: the dialogs build
// on the main window, not the other way round.

#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "dialogs/variables/DlgCollProperties.h"
#include "dialogs/variables/DlgIsoVar.h"
#include "dialogs/variables/DlgVarListEditor.h"

bool RMainWindow::isoVarDlg(RCollection* collection, RView* view)
{
    DlgIsoVar dialog(this, collection, view);
    return dialog.exec() == 1;
}

bool RMainWindow::varListEditorDlg(RCollection* collection, const QString& title, int* level, QELVarPtrList* list,
                                   int dataVarCount, bool context, int currentIndex, bool setEditable)
{
    DlgVarListEditor dialog(this, collection, title, level, list, dataVarCount, context, currentIndex, setEditable);
    return dialog.exec() == 1;
}

bool RMainWindow::collectionPropertiesDlg(QELCollectionInfo& info, bool editable, bool* general, bool* primary)
{
    DlgCollProperties dialog(this, info, editable);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *general = dialog.changedGeneralProperties();
    *primary = dialog.changedPrimaryVar();
    return true;
}

