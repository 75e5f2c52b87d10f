#pragma once

#include "dialogs/views/DlgGObject.h"

class RMainWindowServices;
class RLegend;

// The position, colours, font size, frame width and flags of a window's legend: accepting writes
// them into the window's legend template and into its legend when it has one.
class DlgGOLegend : public DlgGObject
{
public:
    DlgGOLegend(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id);
    QString dialogName() const override { return QStringLiteral("DlgGOLegend"); }

    double x = 0;
    double y = 0;
    double fontSize = 0;
    // Palette positions, -1 none.
    int textColor = 0;
    int backgroundColor = -1;
    int frameColor = -1;
    int frameWidth = -1;

protected:
    void apply() override;
};
