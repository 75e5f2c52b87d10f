#pragma once

#include "dialogs/views/GObjectPlacement.h"
#include "dialogs/views/SymbolStyleForm.h"
#include "drawing/DrawingCodes.h"
#include "drawing/GOIdentifier.h"
#include "ui/RDialog.h"

#include <QString>

#include <memory>

class QComboBox;
class QSpinBox;
class RMainWindowServices;
class RUnitArrow;
class RView;

// The arrow length, colours, font size, frame width and flags of the unit arrows of a window, read
// from the window's unit-arrow template: OK writes the changes into the template and into the
// clicked arrow (when the identifier finds one), the text colour also as the arrow colour. OK
// without a change ends rejected.
class DlgGOUArrow : public RDialog
{
    Q_OBJECT

public:
    DlgGOUArrow(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id);
    ~DlgGOUArrow() override;
    QString dialogName() const override { return QStringLiteral("DlgGOUArrow"); }
    // Rejected without asking when the window has no template or the identifier names an object
    // that is not a unit arrow.
    int exec() override;

public slots:
    void accept() override;

private:
    QSpinBox* fontSizeSB = nullptr;
    QSpinBox* arrowLengthSB = nullptr;
    QComboBox* borderWidthCB = nullptr;
    DisplayFlagBoxes flags;
    std::unique_ptr<GOColorChoice> textChoice;
    std::unique_ptr<GOColorChoice> backgroundChoice;
    std::unique_ptr<GOColorChoice> frameChoice;

    // Not owned; the template null when the window has none, the arrow when none was clicked.
    RUnitArrow* unitTemplate = nullptr;
    RUnitArrow* arrow = nullptr;
    // Another kind of object at the identifier.
    bool wrongKind = false;

    // As read from the template; the length in cm, the font size in points, colours palette
    // positions (-1 none), the frame width -1 none.
    double arrowLength = 1;
    int arrowColor = 0;
    int textColor = 0;
    double fontSize = 12;
    int backgroundColor = -1;
    int frameColor = -1;
    LineWidth frameWidth = lwNone;
};
