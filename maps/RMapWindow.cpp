#include "maps/RMapWindow.h"

RMapWindow::RMapWindow(RWindow* parent, QObject* owner) : QObject(owner), RWindow(parent), pendingSteps(2, true) { }

void RMapWindow::setToDo(MapAction action)
{
    if (action < 0 || action >= pendingSteps.size())
        return;
    for (int i = action; i < pendingSteps.size(); ++i)
        pendingSteps.setBit(i);
}

void RMapWindow::setDone(MapAction action)
{
    if (action < 0 || action >= pendingSteps.size())
        return;
    pendingSteps.clearBit(action);
}

bool RMapWindow::isToDo(MapAction action) const
{
    return action >= 0 && action < pendingSteps.size() && pendingSteps.testBit(action);
}
