#pragma once

#include "dialogs/views/SymbolStyleForm.h"
#include "drawing/DrawingCodes.h"
#include "drawing/GOIdentifier.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class RColorScale;
class RMainWindowServices;
class RSymbol;
class RView;
class RWindow;

// The symbol type, size, fill and border of a single symbol, its position, the window that owns
// it, the window in whose coordinates the position is given and its three flags. With a fixed
// position the position and both windows stay as they are; with fixed dragging so does the
// dragging flag. Nothing is written before OK; OK without a change ends rejected unless the
// symbol is new. A changed owner takes the symbol from the list of the identifier's window to the
// end of the owner's list.
class DlgGOSymbol : public RDialog
{
    Q_OBJECT

public:
    DlgGOSymbol(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool newObject,
                bool fixedPosition, bool fixedDragging);
    QString dialogName() const override { return QStringLiteral("DlgGOSymbol"); }
    // Rejected without asking when the identifier names no symbol.
    int exec() override;

    // Refills both colour combos from the scale with the colours selected; QEL::missINT32 keeps
    // the colour shown. A given colour the positions do not offer is offered as one more item; a
    // kept one the new palette lacks falls back to "(none)" or position 0.
    void setupColorCBs(const RColorScale* scale, int fillColor, int borderColor);

public slots:
    void accept() override;
    void processOwnerChange(int index);
    void processCoordSysChange(int index);

private:
    // The shown position into the held one: a text the user left alone keeps the held value, whose
    // digits the text may not show all of.
    void takeTypedPosition();
    void showPosition();

    SymbolStyleForm style;
    QLineEdit* xEdit = nullptr;
    QLineEdit* yEdit = nullptr;
    QComboBox* ownerCB = nullptr;
    QComboBox* coordsCB = nullptr;
    DisplayFlagBoxes flags;

    RView* view;
    GOIdentifier id;
    // Not owned; null when the identifier names no symbol.
    RSymbol* symbol = nullptr;
    int ownerId;
    RWindow* ownerWindow = nullptr;
    // The window number of the position's coordinates at opening and now (-1 the canvas).
    int initialCoordId;
    int coordId;
    bool newObject;
    bool fixedPosition;

    // As read from the symbol; the size in mm, colours palette positions (fill -1 none).
    SymbolType symbolType = stDot;
    double size = 0;
    int fillColor = -1;
    int borderColor = 0;
    LineWidth borderWidth = lwNone;
    LineStyle borderStyle = lsSolid;
    double x = 0;
    double y = 0;
    // The held position in the coordinates of coordId, and the texts last shown for it.
    double heldX = 0;
    double heldY = 0;
    QString shownX;
    QString shownY;
    // The colour of each entry of the fill and border combos.
    QList<int> fillColorIds;
    QList<int> borderColorIds;
    // The border entry of a negative border colour as read; -1 when there is none.
    int keptBorderIndex = -1;
};
