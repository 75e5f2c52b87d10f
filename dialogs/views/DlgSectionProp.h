#pragma once

#include "ui/RDialog.h"

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class RMainWindowServices;
class RSection;

// The section's name, coordinate kind, bathymetry source, band width in km and bathymetry colour.
// On acceptance the section takes them and accepted is set.
class DlgSectionProp : public RDialog
{
public:
    DlgSectionProp(RMainWindowServices* mainWindow, RSection* section, bool* accepted);
    QString dialogName() const override { return QStringLiteral("DlgSectionProp"); }
    int exec() override;
    void accept() override;

    RSection* section;
    bool* accepted;
    // The values shown, and taken on acceptance.
    QString name;
    int coordinateKind = 0;
    QString bathymetryName;
    double widthKm = 0;
    int bathymetryColor = 0;

private:
    QLineEdit* nameEdit = nullptr;
    QComboBox* kindBox = nullptr;
    QLineEdit* bathymetryEdit = nullptr;
    QDoubleSpinBox* widthBox = nullptr;
    QSpinBox* colorBox = nullptr;
};
