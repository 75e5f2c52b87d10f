#include "app/RMainWindow.h"

#include <QAction>

void RMainWindow::processMenuAction()
{
    if (auto* a = qobject_cast<QAction*>(sender()))
        processMenuID(a->data().toInt());
}

void RMainWindow::processMenuID(int id)
{
    lastCmdId = id;
}
