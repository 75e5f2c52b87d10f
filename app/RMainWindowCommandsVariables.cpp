// The derived-variable rows of the command table.

#include "app/RMainWindowCommands.h"

#include "app/RMainWindow.h"
#include "manager/RCollectionManager.h"
#include "views/RView.h"

void addVariableCommands(RMainWindow& w)
{
    w.setCommandHandler(CommandId::DerivedVariables, [&w] {
        RView* view = w.currentView();
        if (!view || !w.editDerivedVariables(view))
            return;
        if (RCollectionManager* manager = w.collectionManager())
            manager->respondToVarSetChange();
        view->addUndoStep(QStringLiteral("Edit Derived Variable(s)"));
        redrawModified(w);
    });
    w.setCommandHandler(CommandId::MacroEditor, [&w] { w.openMacroEditor(); });
}
