#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/GOIdentifier.h"
#include "ui/RDialog.h"

class QDoubleSpinBox;
class QSpinBox;
class RMainWindowServices;
class RGraphicsFile;
class RView;

// The drawing values of a graphics file: its point symbol with border, its fill and its line. The
// values shown are the object's; on acceptance the object takes them. An identifier that names no
// graphics file of the view shows the defaults and changes nothing.
class DlgGOCdtfile : public RDialog
{
public:
    DlgGOCdtfile(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id, bool justCreated);
    QString dialogName() const override { return QStringLiteral("DlgGOCdtfile"); }
    // QDialog::Accepted when accepted; the object then holds the values.
    int exec() override;
    void accept() override;

    // The graphics file of the identifier; none when it names none.
    RGraphicsFile* file = nullptr;
    GOIdentifier id;
    bool justCreated;
    // The values shown, and taken on acceptance. Colours are palette positions, -1 none.
    SymbolType symbolType = SymbolType(-1);
    double symbolSize = 0;
    double fillColor = -1;
    int borderColor = 0;
    LineWidth borderWidth = lwNone;
    LineStyle borderStyle = lsSolid;
    double lineColor = 0;
    LineWidth lineWidth = lwThin;
    LineStyle lineStyle = lsSolid;

private:
    QSpinBox* symbolTypeBox = nullptr;
    QDoubleSpinBox* symbolSizeBox = nullptr;
    QDoubleSpinBox* fillColorBox = nullptr;
    QSpinBox* borderColorBox = nullptr;
    QSpinBox* borderWidthBox = nullptr;
    QSpinBox* borderStyleBox = nullptr;
    QDoubleSpinBox* lineColorBox = nullptr;
    QSpinBox* lineWidthBox = nullptr;
    QSpinBox* lineStyleBox = nullptr;
};
