#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QWidget;
class RCollection;

// Pieces the animation set-up dialogs share: the style group, the frame count,
// the number fields and the proposal from a netCDF coordinate variable.
namespace animform {

struct StyleGroup
{
    QGroupBox* group = nullptr;
    QCheckBox* adjustRange = nullptr;
    QCheckBox* adjustColors = nullptr;
};
// "Style" with "Adjust Z value range" and "Adjust Z color mapping", unchecked; side by side, or
// one above the other in the narrower forms.
StyleGroup styleGroup(QWidget* parent, bool sideBySide);

// 1 to 99999 frames.
QSpinBox* frameCountBox(QWidget* parent, const char* name);
QLineEdit* lineEdit(QWidget* parent, const char* name);

// The field's number in the C locale's syntax; false for an empty or non-numeric text. A field
// that still shows value as numberText wrote it leaves value as it is.
bool readNumber(const QLineEdit* field, double& value);
// General format with 6 significant digits.
QString numberText(double value);

// False when a minimum or maximum is missing (-1e10) or unset (1e10).
bool hasRange(double minimum, double maximum);

// The subset of a dimension whose coordinate variable holds values at its indexes.
struct CoordinateProposal
{
    double start = 0;
    // The coordinate spacing: the value at the second subset index minus the first.
    double step = 0;
    int frameCount = 0;
};
// For a netCDF-backed collection: the proposal from the first dimension whose coordinate variable
// is the netCDF variable of coordinateVarId, among the dimensions of the netCDF variable of
// dataVarId (all dimensions of the file when dataVarId is negative). False when there is none.
bool coordinateProposal(RCollection* collection, int coordinateVarId, int dataVarId, CoordinateProposal& proposal);

} // namespace animform
