#pragma once

#include "dialogs/views/GObjectPlacement.h"
#include "dialogs/views/SymbolStyleForm.h"
#include "drawing/DrawingCodes.h"
#include "drawing/GOIdentifier.h"
#include "ui/RDialog.h"

#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class RMainWindowServices;
class RSymbolSet;
class RView;
class RWindow;

// The legend text and listing, the symbol, the connecting line and the flags of a symbol set.
// Nothing is written before OK; a change of any property writes all of them back together. OK
// without a change ends rejected unless the set is new.
class DlgGOSymbolSet : public RDialog
{
    Q_OBJECT

public:
    DlgGOSymbolSet(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool newObject);
    ~DlgGOSymbolSet() override;
    QString dialogName() const override { return QStringLiteral("DlgGOSymbolSet"); }
    // Rejected without asking when the identifier names no symbol set.
    int exec() override;

public slots:
    void accept() override;

private:
    SymbolStyleForm style;
    QLineEdit* legendEdit = nullptr;
    QComboBox* lineWidthCB = nullptr;
    QComboBox* lineTypeCB = nullptr;
    DisplayFlagBoxes flags;
    QCheckBox* legendsCheck = nullptr;
    std::unique_ptr<GOColorChoice> fillChoice;
    std::unique_ptr<GOColorChoice> borderChoice;
    std::unique_ptr<GOColorChoice> lineChoice;

    // Not owned; null when the identifier names no symbol set.
    RSymbolSet* set = nullptr;
    bool newObject;

    // As read from the set; the size in mm, colours palette positions (-1 none), widths -1 none.
    bool addToLegends = false;
    QString legendText;
    int lineColor = 0;
    LineWidth lineWidth = lwNone;
    LineStyle lineStyle = lsSolid;
    SymbolType symbolType = stDot;
    double size = 0;
    int fillColor = -1;
    int borderColor = 0;
    LineWidth borderWidth = lwNone;
    LineStyle borderStyle = lsSolid;
};
