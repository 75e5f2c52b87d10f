#include "dialogs/views/DlgGOUArrow.h"

#include "drawing/RWindow.h"
#include "gobjects/RUnitArrow.h"

DlgGOUArrow::DlgGOUArrow(RMainWindowServices*, RView* view, const GOIdentifier& id)
    : DlgGObject(view, id, false, QStringLiteral("Unit Arrow - Properties"))
{
    if (takeObject(otUnitArrow)) {
        LineWidth width = lwNone;
        int arrowColor = 0;
        static_cast<RUnitArrow*>(object)->properties(arrowLength, arrowColor, textColor, fontSize, backgroundColor,
                                                     frameColor, width);
        frameWidth = width;
    }
    addDouble(QStringLiteral("Arrow length"), &arrowLength, 0.01, 100);
    addInt(QStringLiteral("Text colour"), &textColor, -1, 255);
    addDouble(QStringLiteral("Font size"), &fontSize, 1, 99);
    addInt(QStringLiteral("Background"), &backgroundColor, -1, 255);
    addInt(QStringLiteral("Frame"), &frameColor, -1, 255);
    addInt(QStringLiteral("Frame width"), &frameWidth, -1, 7);
    finishForm();
}

void DlgGOUArrow::apply()
{
    for (RUnitArrow* arrow : {static_cast<RUnitArrow*>(object), window->unitArrowTemplate.get()}) {
        if (!arrow)
            continue;
        arrow->setProperties(arrowLength, textColor, textColor, fontSize, backgroundColor, frameColor,
                             LineWidth(frameWidth));
        applyFlags(arrow);
        arrow->erase();
    }
}
