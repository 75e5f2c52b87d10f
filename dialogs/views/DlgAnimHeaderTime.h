#pragma once

#include "datawindows/RAnimation.h"
#include "ui/RDialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RCollection;
class RDrawingSurface;

// The set-up of an animation over the stations' time (a period) or time of year: the start date,
// the step and width of a frame in days, the frame count, the interval type and whether the Z
// range and colours follow each frame. The caller's variables get the values when accepted; a
// style flag that is false on entry disables its check box.
class DlgAnimHeaderTime : public RDialog
{
    Q_OBJECT

public:
    // The canvas and the window number are kept for the caller; the dialog does not use them.
    DlgAnimHeaderTime(QWidget* parent, RDrawingSurface* canvas, int windowNumber, RCollection* collection, int* day,
                      int* month, int* year, double* step, double* width, int* count, RAnimation::AnimType type,
                      RAnimation::AnimSubType* subType, bool* adjustRange, bool* adjustColors);
    QString dialogName() const override { return QStringLiteral("DlgAnimHeaderTime"); }

public slots:
    // Reads the fields in form order into the caller's variables; a day, year, step or width that
    // is not a number ends the run rejected there.
    void accept() override;

private:
    struct Form
    {
        QGroupBox* gbPeriod = nullptr;
        QLabel* tlStart = nullptr;
        QComboBox* cbMonth = nullptr;
        QLabel* tlDash1 = nullptr;
        QLineEdit* leDay = nullptr;
        QLabel* tlDash2 = nullptr;
        QLineEdit* leYear = nullptr;
        QLabel* tlStep = nullptr;
        QLineEdit* leStep = nullptr;
        QLabel* tlFrames = nullptr;
        QSpinBox* sbFrames = nullptr;
        QLabel* tlType = nullptr;
        QComboBox* cbIntervalType = nullptr;
        QLabel* tlWidth = nullptr;
        QLineEdit* leWidth = nullptr;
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
    int* day;
    int* month;
    int* year;
    double* step;
    double* width;
    int* count;
    RAnimation::AnimType type;
    RAnimation::AnimSubType* subType;
    bool* adjustRange;
    bool* adjustColors;
};
