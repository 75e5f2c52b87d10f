#pragma once

#include "dialogs/views/DlgGObject.h"

class RMainWindowServices;

// The arrow length, colours, font size, frame width and flags of a unit arrow: accepting writes
// them into the arrow at the identifier and into the window's unit-arrow template.
class DlgGOUArrow : public DlgGObject
{
public:
    DlgGOUArrow(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id);
    QString dialogName() const override { return QStringLiteral("DlgGOUArrow"); }

    // cm on the page.
    double arrowLength = 1;
    // Palette positions, -1 none.
    // Of the arrow and its text.
    int textColor = 0;
    double fontSize = 0;
    int backgroundColor = -1;
    int frameColor = -1;
    int frameWidth = -1;

protected:
    void apply() override;
};
