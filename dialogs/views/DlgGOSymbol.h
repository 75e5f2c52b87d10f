#pragma once

#include "dialogs/views/DlgGObject.h"

class RMainWindowServices;

// The symbol type, size, fill and border of a single symbol, its position (unless fixed) and its
// flags (the dragging choice only when not fixed).
class DlgGOSymbol : public DlgGObject
{
public:
    DlgGOSymbol(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool justCreated,
                bool fixedPosition, bool fixedDragging);
    QString dialogName() const override { return QStringLiteral("DlgGOSymbol"); }

    bool fixedPosition;
    bool fixedDragging;
    int symbolType = 1;
    double size = 4;
    // Palette positions, -1 none.
    int fillColor = 0;
    int borderColor = 0;
    int borderWidth = 0;
    int borderStyle = 0;
    double x = 0;
    double y = 0;

protected:
    void apply() override;
};
