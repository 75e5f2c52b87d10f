#pragma once

#include "drawing/GOIdentifier.h"
#include "ui/RDialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RLegend;
class RMainWindowServices;
class RView;
class RWindow;

// The legend of one drawing window: its position, text, background and frame colours, font size,
// frame width and three flags. OK writes the changes into the window's legend template and into
// the legend object of its list when there is one; OK without a change ends rejected.
class DlgGOLegend : public RDialog
{
    Q_OBJECT

public:
    // Only the identifier's window counts.
    DlgGOLegend(RMainWindowServices* mainWindow, RView* view, const GOIdentifier& id);
    QString dialogName() const override { return QStringLiteral("DlgGOLegend"); }
    // Rejected without asking when the window or its template is missing.
    int exec() override;

public slots:
    void accept() override;

private:
    struct Form
    {
        QLineEdit* xEdit = nullptr;
        QLineEdit* yEdit = nullptr;
        QComboBox* textColorCB = nullptr;
        QComboBox* backgroundColorCB = nullptr;
        QSpinBox* fontSizeSB = nullptr;
        QComboBox* frameColorCB = nullptr;
        QComboBox* frameWidthCB = nullptr;
        QCheckBox* preDataPlotCheck = nullptr;
        QCheckBox* clipCheck = nullptr;
        QCheckBox* draggingCheck = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    RView* view;
    int windowId;
    // Owned by the window; null when it has none.
    RWindow* window = nullptr;
    RLegend* legendTemplate = nullptr;
    // Working copies of the template; colours are palette positions, -1 none.
    double fontSize = 0;
    int textColor = 0;
    int backgroundColor = -1;
    int frameColor = -1;
    int frameWidth = -1;
    double x = 0;
    double y = 0;
    QList<int> textColorIds;
    QList<int> backgroundColorIds;
    QList<int> frameColorIds;
};
