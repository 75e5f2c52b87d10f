#include "dialogs/views/DlgGOLegend.h"

#include "drawing/RWindow.h"
#include "gobjects/RLegend.h"

namespace {
// The legend in the window's list, else its template; only the window of the identifier counts.
RLegend* legendOf(RWindow* window)
{
    if (!window)
        return nullptr;
    if (RGObject* shown = window->firstGObjPtr(otLegend))
        return static_cast<RLegend*>(shown);
    return window->legendTemplate.get();
}
} // namespace

DlgGOLegend::DlgGOLegend(RMainWindowServices*, RView* view, const GOIdentifier& id)
    : DlgGObject(view, id, false, QStringLiteral("Legends - Properties"))
{
    if (RLegend* legend = legendOf(window)) {
        object = legend;
        postData = legend->postData;
        clipping = legend->clipping;
        dragging = legend->dragging;
        LineWidth width = lwNone;
        legend->properties(fontSize, textColor, backgroundColor, frameColor, width);
        frameWidth = width;
        x = legend->x;
        y = legend->y;
    }
    addDouble(QStringLiteral("X"), &x, -1e12, 1e12);
    addDouble(QStringLiteral("Y"), &y, -1e12, 1e12);
    addInt(QStringLiteral("Text colour"), &textColor, -1, 255);
    addInt(QStringLiteral("Background"), &backgroundColor, -1, 255);
    addDouble(QStringLiteral("Font size"), &fontSize, 1, 99);
    addInt(QStringLiteral("Frame"), &frameColor, -1, 255);
    addInt(QStringLiteral("Frame width"), &frameWidth, -1, 7);
    finishForm();
}

void DlgGOLegend::apply()
{
    for (RLegend* legend : {window->legendTemplate.get(), static_cast<RLegend*>(window->firstGObjPtr(otLegend))}) {
        if (!legend)
            continue;
        legend->setProperties(fontSize, textColor, backgroundColor, frameColor, LineWidth(frameWidth));
        legend->x = x;
        legend->y = y;
        applyFlags(legend);
        legend->erase();
    }
}
