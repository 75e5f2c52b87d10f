#pragma once

#include "drawing/DrawingCodes.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RCollection;
class RDataWindow;
class RIsoVarSet;

// The arrow plot of one data window: the variables of the X and Y components (isosurface variables
// in SURFACE windows), the scale in component units per cm, the line width and the colour. OK
// writes straight into the window; it is rejected while a component is missing and accepted
// otherwise, also when nothing changed. Cancel writes nothing.
class DlgArrowProperties : public RDialog
{
    Q_OBJECT

public:
    // windowIndex counts the view's data windows from 0; the isosurface set may be null.
    DlgArrowProperties(QWidget* parent, RCollection* collection, RDataWindow* window, int windowIndex,
                       const RIsoVarSet* isoVarSet);
    QString dialogName() const override { return QStringLiteral("DlgArrowProperties"); }

    RDataWindow* dataWindow() const { return window; }

public slots:
    void accept() override;

private:
    struct Form
    {
        QComboBox* cbX = nullptr;
        QComboBox* cbY = nullptr;
        QLineEdit* leScale = nullptr;
        QLabel* tlPerCm = nullptr;
        QComboBox* cbLineWidth = nullptr;
        QComboBox* cbColor = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };

    Form form;
    RDataWindow* window;
    // The variable id of each row of both component boxes, and the colour of each colour item.
    QList<int> varIds;
    QList<int> colors;
    // The settings as read at construction.
    int xVarId = -1;
    int yVarId = -1;
    double scale = 1.0;
    // The scale as the field shows it, so that an untouched field is no change.
    double shownScale = 1.0;
    int color = 0;
    LineWidth lineWidth = lwThin;
    LineStyle lineStyle = lsSolid;
};
