#pragma once

#include "datawindows/RAnimation.h"
#include "ui/RDialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class RCollection;
class RDrawingSurface;

// The set-up of an animation over a value range of a data variable: the variable, the frame
// count, start, step and width in the variable's units, the interval type and whether the Z range
// and colours follow each frame. The caller's variables hold the proposal while the dialog runs
// and the chosen values when it is accepted.
class DlgAnimRange : public RDialog
{
    Q_OBJECT

public:
    // The canvas and the window number are kept for the caller; the dialog does not use them.
    DlgAnimRange(QWidget* parent, RDrawingSurface* canvas, int windowNumber, RCollection* collection, int* variable,
                 int* count, double* start, double* step, double* width, RAnimation::AnimSubType* subType,
                 bool* adjustRange, bool* adjustColors);
    QString dialogName() const override { return QStringLiteral("DlgAnimRange"); }

public slots:
    // Reads the fields in form order into the caller's variables; a start, step or width that is
    // not a number ends the run rejected there.
    void accept() override;
    // A new proposal for the current variable: from its value range, or from the coordinate values
    // of the dimension it is the coordinate variable of in a netCDF-backed collection.
    void processLBClick();
    // The fields show the caller's proposal again.
    void processAvailCoords();
    // The width row is shown only for "Fixed Width".
    void processTypeChange(int index);

private:
    struct Form
    {
        QGroupBox* gbVariable = nullptr;
        QListWidget* lbVariables = nullptr;
        QGroupBox* gbValues = nullptr;
        QLabel* tlStart = nullptr;
        QLineEdit* leStart = nullptr;
        QLabel* tlStep = nullptr;
        QLineEdit* leStep = nullptr;
        QLabel* tlFrames = nullptr;
        QSpinBox* sbFrames = nullptr;
        QLabel* tlType = nullptr;
        QComboBox* cbIntervalType = nullptr;
        QLabel* tlWidth = nullptr;
        QLineEdit* leWidth = nullptr;
        QPushButton* pbAvailCoords = nullptr;
        QGroupBox* gbStyle = nullptr;
        QCheckBox* cbAdjustRange = nullptr;
        QCheckBox* cbAdjustColors = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();

    Form form;
    RDrawingSurface* canvas;
    int windowNumber;
    RCollection* collection;
    int* variable;
    int* count;
    double* start;
    double* step;
    double* width;
    RAnimation::AnimSubType* subType;
    bool* adjustRange;
    bool* adjustColors;
    // The variable id of each row of the list.
    QList<int> varIds;
    // The proposal came from netCDF coordinate values.
    bool haveCoordinates = false;
};
