#pragma once

#include "ui/RDialog.h"
#include "util/QEL.h"

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class RDataWindow;
class RView;

// The minimum and maximum of the X, Y and Z axes of one data window of the view, in one step. With
// synchronize the ranges go to every data window showing the same variables, else to the window
// and its overlay; a window drawn in a map projection changes the view's map domain instead. OK
// ends the run accepted only when a range changed; a window number that names no data window
// ends it rejected at once.
class DlgAxisRanges : public RDialog
{
    Q_OBJECT

public:
    // windowId counts the data windows from 1 (-1 is the canvas, 0 the map).
    DlgAxisRanges(QWidget* parent, RView* view, int windowId, bool synchronize);
    QString dialogName() const override { return QStringLiteral("DlgAxisRanges"); }
    // Without a data window the run ends rejected at once, whatever the answer.
    int exec() override;

    // The data window edited; none for a number that names none.
    RDataWindow* dataWindow() const { return window; }

    RView* const view;
    const int windowId;
    const bool synchronize;

public slots:
    void accept() override;

private:
    struct Block
    {
        QLabel* caption = nullptr;
        QLabel* tlMin = nullptr;
        QLineEdit* leMin = nullptr;
        QLabel* tlMax = nullptr;
        QLineEdit* leMax = nullptr;
        // As the fields show them.
        double initialMin = QEL::missDOUBLE;
        double initialMax = QEL::largeDOUBLE;
    };
    void fillBlock(int axis);
    // The window's current range with each field that reads as a number in its place.
    void enteredRange(int axis, double& lo, double& hi) const;
    bool isMapProjected() const;

    RDataWindow* window = nullptr;
    Block blocks[3];
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
