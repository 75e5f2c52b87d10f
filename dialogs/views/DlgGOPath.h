#pragma once

#include "dialogs/views/DlgGObject.h"

class RMainWindowServices;

// The line and fill of a path (kinds 10 to 14), its smoothing and terminal symbols, and its three
// flags. Graphics-file modes 1 (polygons) and 2 (polylines) edit only the line and the fill.
class DlgGOPath : public DlgGObject
{
public:
    DlgGOPath(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool justCreated, int mode);
    QString dialogName() const override { return QStringLiteral("DlgGOPath"); }

    int mode;
    // Palette positions, -1 none.
    double lineColor = 12;
    double fillColor = -1;
    int lineWidth = 3;
    int lineStyle = 0;
    bool smoothing = false;
    // RPathTerminalType: -1 none.
    int startType = -1;
    double startSize = 3;
    int endType = -1;
    double endSize = 3;

protected:
    void apply() override;
};
