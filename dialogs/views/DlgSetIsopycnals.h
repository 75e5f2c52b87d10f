#pragma once

#include "drawing/DrawingCodes.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RDataWindow;
class RMainWindowServices;

// Whether the data window draws isopycnals, their reference pressure in dbar and their line colour,
// width and style. OK with a change writes all five and erases the window, so that it is drawn
// anew, and ends Accepted; OK without a change ends Rejected.
class DlgSetIsopycnals : public RDialog
{
    Q_OBJECT

public:
    // The directory (the neutral-density tables' folder) is the caller's; the dialog does not use it.
    DlgSetIsopycnals(RMainWindowServices* mainWindow, RDataWindow* window, const QString& directory);
    QString dialogName() const override { return QStringLiteral("DlgSetIsopycnals"); }

    RDataWindow* const window;
    const QString directory;

public slots:
    void accept() override;

private:
    struct Form
    {
        QLineEdit* LineEdit1 = nullptr;
        QComboBox* colorCB = nullptr;
        QComboBox* widthCB = nullptr;
        QComboBox* styleCB = nullptr;
        QCheckBox* cbDoDraw = nullptr;
        QLabel* TextLabel3 = nullptr;
        QPushButton* PBOK = nullptr;
        QPushButton* PBCancel = nullptr;
    };
    Form form;
    // As read from the window.
    bool draw = false;
    double refPressure = 0;
    int color = 0;
    LineWidth lineWidth = lwThin;
    LineStyle lineStyle = lsSolid;
    QList<int> colorIds;
};
