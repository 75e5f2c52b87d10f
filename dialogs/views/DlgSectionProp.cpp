#include "dialogs/views/DlgSectionProp.h"

#include "maps/RSection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

DlgSectionProp::DlgSectionProp(RMainWindowServices*, RSection* target, bool* acceptedOut)
    : RDialog(nullptr), section(target), accepted(acceptedOut)
{
    setWindowTitle(QStringLiteral("Section Properties"));
    QString path;
    double width = RSection::dfltWidth;
    if (section)
        section->properties(path, name, coordinateKind, bathymetryName, bathymetryColor, width);
    widthKm = width * RSection::secWidthCnvFac;

    auto* form = new QFormLayout(this);
    nameEdit = new QLineEdit(name, this);
    kindBox = new QComboBox(this);
    kindBox->addItems({QStringLiteral("Distance [km]"), QStringLiteral("Longitude"), QStringLiteral("Latitude"),
                       QStringLiteral("Time")});
    kindBox->setCurrentIndex(coordinateKind);
    bathymetryEdit = new QLineEdit(bathymetryName, this);
    widthBox = new QDoubleSpinBox(this);
    widthBox->setRange(0.001, 100000);
    widthBox->setValue(widthKm);
    colorBox = new QSpinBox(this);
    colorBox->setRange(-1, 255);
    colorBox->setValue(bathymetryColor);
    form->addRow(QStringLiteral("Name"), nameEdit);
    form->addRow(QStringLiteral("Section coordinate"), kindBox);
    form->addRow(QStringLiteral("Bathymetry"), bathymetryEdit);
    form->addRow(QStringLiteral("Width [km]"), widthBox);
    form->addRow(QStringLiteral("Bathymetry colour"), colorBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void DlgSectionProp::accept()
{
    name = nameEdit->text();
    coordinateKind = kindBox->currentIndex();
    bathymetryName = bathymetryEdit->text();
    widthKm = widthBox->value();
    bathymetryColor = colorBox->value();
    QDialog::accept();
}

int DlgSectionProp::exec()
{
    const int result = RDialog::exec();
    if (result != QDialog::Accepted || !section)
        return result;
    section->setProperties(section->storedFilePath, name, coordinateKind, bathymetryName, bathymetryColor,
                           widthKm / RSection::secWidthCnvFac);
    if (accepted)
        *accepted = true;
    return result;
}
