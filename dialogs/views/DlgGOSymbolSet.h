#pragma once

#include "dialogs/views/DlgGObject.h"

class RMainWindowServices;

// The legend text and listing, the symbol, the connecting line and the flags of a symbol set.
class DlgGOSymbolSet : public DlgGObject
{
public:
    DlgGOSymbolSet(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool justCreated);
    QString dialogName() const override { return QStringLiteral("DlgGOSymbolSet"); }

    QString legendText;
    bool addToLegends = false;
    int symbolType = 0;
    double size = 2;
    // Palette positions, -1 none.
    int fillColor = -1;
    int borderColor = 0;
    int borderWidth = 0;
    int borderStyle = 0;
    int lineColor = -1;
    int lineWidth = -1;
    int lineStyle = 0;

protected:
    void apply() override;
};
