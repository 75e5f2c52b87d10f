#include "datawindows/RDataWindow.h"

#include "views/RView.h"

RDataWindow::RDataWindow(RView* view, RCollection* collection, WindowScope scope)
    : QObject(nullptr), RWindow(view ? view->window(-1, false) : nullptr),
      RGObject(this, otDataWindow, false, false, false), view(view), collection(collection), scope(scope),
      pendingSteps(EndOfSteps + 1, true), invalidRanges(3, false)
{
}

void RDataWindow::setToDo(WindowAction action)
{
    if (action > EndOfSteps)
        return;
    if (action >= 0) {
        for (int i = action; i <= EndOfSteps; ++i)
            pendingSteps.setBit(i);
        if (action == EndOfSteps)
            return;
    }
    erase();
}

void RDataWindow::setDone(WindowAction action)
{
    if (action < 0)
        return;
    for (int i = 0; i <= qMin<int>(action, EndOfSteps); ++i)
        pendingSteps.clearBit(i);
}

bool RDataWindow::isToDo(WindowAction action) const
{
    return action >= 0 && action <= EndOfSteps && pendingSteps.testBit(action);
}

RVarIdentifier RDataWindow::axisVarIdentifier(RProjector::AxisID axis) const
{
    switch (axis) {
    case RProjector::X:
        return xVar;
    case RProjector::Y:
        return yVar;
    case RProjector::Z:
        return zVar;
    }
    return RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar);
}

int RDataWindow::axisID(const RVarIdentifier& identifier) const
{
    for (RProjector::AxisID axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        if (axisVarIdentifier(axis) == identifier)
            return axis;
    }
    return -1;
}

void RDataWindow::invalidateAxisRange(RProjector::AxisID axis)
{
    if (axis >= 0 && axis < invalidRanges.size())
        invalidRanges.setBit(axis);
}

void RDataWindow::capture(QPixmap* pixmap, RWindow* window)
{
    (void)pixmap;
    (void)window;
}

RGObject* RDataWindow::createClone(RWindow* window)
{
    (void)window;
    return nullptr;
}

RGObject* RDataWindow::createCopy(RWindow* window)
{
    (void)window;
    return nullptr;
}

QEL::Status RDataWindow::draw(QPainter* painter, RPostscript* ps, RWindow* window)
{
    (void)painter;
    (void)ps;
    (void)window;
    return QEL::NoErr;
}

void RDataWindow::erase()
{
    RGObject::erase();
    drawn = false;
}

void RDataWindow::save(FILE* file, RWindow* window)
{
    (void)file;
    (void)window;
}

bool RDataWindow::translate(int dx, int dy, RWindow* window)
{
    (void)dx;
    (void)dy;
    (void)window;
    return false;
}
