// The rows of the variable display order and the good-coverage criteria.

#include "app/RMainWindow.h"
#include "app/RMainWindowCommands.h"

#include "collops/RCollection.h"
#include "derived/RIsoVariable.h"
#include "manager/RCollectionManager.h"
#include "views/RView.h"

void addOrderCommands(RMainWindow& w)
{
    w.setCommandHandler(CommandId::DataVariableDisplayOrder, [&w] {
        if (!w.editVariableDisplayOrder())
            return;
        if (RView* view = w.currentView())
            view->addUndoStep(QStringLiteral("Change Variable Display Order"));
        // The current-sample dock lists the variables in the display order.
        w.updateDockWidgetList(2);
    });
    w.setCommandHandler(CommandId::GoodCoverageCriteria, [&w] {
        if (!w.editGoodCoverageCriteria())
            return;
        // Values computed under the old criteria are stale.
        if (RView* view = w.currentView()) {
            if (view->isoVarSet)
                view->isoVarSet->clearValues(-1);
            view->dwRequest(RDataWindow::LoadData, RDataWindow::AnyScope,
                            RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
        }
        redraw(w);
    });
}
