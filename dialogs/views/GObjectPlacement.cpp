#include "dialogs/views/GObjectPlacement.h"

#include "drawing/GOIdentifier.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"
#include "ui/ComboBoxSetup.h"
#include "views/RView.h"

#include <QComboBox>

void convertGOPoints(const RView* view, int fromId, int toId, double* x, double* y, int n)
{
    if (!view || fromId == toId || n <= 0)
        return;
    const RWindow* from = view->window(fromId, false);
    const RWindow* to = view->window(toId, false);
    if (from && to && from != to)
        to->convertCoords(from, x, y, n, true);
}

RGObject* listedGObject(const RView* view, const GOIdentifier& id, int firstKind, int lastKind)
{
    const RWindow* window = view ? view->window(id.windowNumber, true) : nullptr;
    RGObject* found = window ? window->gObjList.value(id.objectIndex, nullptr) : nullptr;
    if (!found || found->objType < firstKind || found->objType > lastKind)
        return nullptr;
    return found;
}

int tenthsOf(double value)
{
    return int(value * 10 + 1e-9);
}

GOColorChoice::GOColorChoice(QComboBox* box, int first, int last, bool withNone)
    : box(box), first(first), last(last), withNone(withNone)
{
}

void GOColorChoice::fill(const RColorScale* colorScale, int colorId)
{
    ids = setupColorCB(box, colorScale, first, last, withNone ? 1 : 0, 0, 1, colorId);
    keepStoredColor(box, ids, colorScale, colorId);
    filledIndex = box->currentIndex();
}

void GOColorChoice::refill(const RColorScale* colorScale)
{
    fill(colorScale, color());
}

int GOColorChoice::color() const
{
    return ids.value(box->currentIndex(), ids.value(0, -1));
}

int GOColorChoice::colorOr(int stored) const
{
    if (!ids.contains(stored) && box->currentIndex() == filledIndex)
        return stored;
    return color();
}
