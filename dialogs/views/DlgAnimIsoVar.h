#pragma once

#include "ui/RDialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class RCollection;
class RIsoVariable;

// The set-up of an animation over the surface values of an isosurface variable: the first value,
// the step and the frame count, and whether the Z range and colours follow each frame. The
// caller's variables hold the proposal while the dialog runs and the chosen values when it is
// accepted. A basic isosurface variable (longitude, latitude, time, day of year) has no surface
// variable: the fields stay empty and OK ends the run rejected.
class DlgAnimIsoVar : public RDialog
{
    Q_OBJECT

public:
    DlgAnimIsoVar(QWidget* parent, RCollection* collection, RIsoVariable* isoVariable, double* start, double* step,
                  int* count, bool* adjustRange, bool* adjustColors);
    QString dialogName() const override { return QStringLiteral("DlgAnimIsoVar"); }

public slots:
    // Reads the fields in form order into the caller's variables; a start or step that is not a
    // number ends the run rejected there.
    void accept() override;
    // The fields show the caller's proposal again.
    void setAvailCoords();

private:
    struct Form
    {
        QLabel* tlCaption = nullptr;
        QGroupBox* gbValues = nullptr;
        QLabel* tlStart = nullptr;
        QLineEdit* leStart = nullptr;
        QLabel* tlStep = nullptr;
        QLineEdit* leStep = nullptr;
        QLabel* tlFrames = nullptr;
        QSpinBox* sbFrames = nullptr;
        QPushButton* pbAvailCoords = nullptr;
        QGroupBox* gbStyle = nullptr;
        QCheckBox* cbAdjustRange = nullptr;
        QCheckBox* cbAdjustColors = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    void buildForm();

    Form form;
    RCollection* collection;
    RIsoVariable* isoVariable;
    double* start;
    double* step;
    int* count;
    bool* adjustRange;
    bool* adjustColors;
    // Whether the isosurface variable has a surface variable to animate.
    bool hasSurface = false;
    // The proposal came from netCDF coordinate values.
    bool haveCoordinates = false;
};
