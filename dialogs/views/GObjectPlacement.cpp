#include "dialogs/views/GObjectPlacement.h"

#include "drawing/RWindow.h"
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

GOColorChoice::GOColorChoice(QComboBox* box, int first, int last, bool withNone)
    : box(box), first(first), last(last), withNone(withNone)
{
}

void GOColorChoice::fill(const RColorScale* colorScale, int colorId)
{
    ids = setupColorCB(box, colorScale, first, last, withNone ? 1 : 0, 0, 1, colorId);
    keepStoredColor(box, ids, colorScale, colorId);
}

void GOColorChoice::refill(const RColorScale* colorScale)
{
    fill(colorScale, color());
}

int GOColorChoice::color() const
{
    return ids.value(box->currentIndex(), ids.value(0, -1));
}
