#pragma once

#include <QList>

class GOIdentifier;
class QComboBox;
class RColorScale;
class RGObject;
class RView;

// What the graphics-object property dialogs share when an object changes its owner or coordinate
// window: the points keep their place on the canvas, and the colour combos follow the new owner's
// palette without changing the colours they show.

// Carries n points from the user coordinates of window fromId into those of window toId (-1 the
// canvas, 0 the map, n data window n) through canvas positions, longitudes brought into a map's
// range first. Equal ids leave the points as they are.
void convertGOPoints(const RView* view, int fromId, int toId, double* x, double* y, int n);

// The object at the identifier's index of its window's list when its kind lies in
// firstKind..lastKind; null for no such window, index or kind. The dialogs go by the list index
// alone: a new object has no pick polygon to name.
RGObject* listedGObject(const RView* view, const GOIdentifier& id, int firstKind, int lastKind);

// Millimetres (or centimetres) as the whole tenths a spin box shows, truncated; the small addition
// keeps 2.3 from turning into 22.
int tenthsOf(double value);

// A colour combo of the palette positions first..last, "(none)" (-1) first when asked. A stored
// colour that the positions do not cover is offered as one more numbered item, so that it is kept.
class GOColorChoice
{
public:
    GOColorChoice(QComboBox* box, int first, int last, bool withNone);

    // Swatches of the palette (plain numbers without one), the colour selected.
    void fill(const RColorScale* colorScale, int colorId);
    // The same items from another palette, keeping the colour shown.
    void refill(const RColorScale* colorScale);
    // The palette position of the selected item; that of the first item when none is selected.
    int color() const;
    // As color(), but a stored colour that no item stands for (a negative one where "(none)" is
    // not offered) comes back while the item that fill selected for it stays selected.
    int colorOr(int stored) const;

    QComboBox* box;
    // The palette position of every item, in item order.
    QList<int> ids;

private:
    int first;
    int last;
    bool withNone;
    // The item fill selected; -1 before.
    int filledIndex = -1;
};
