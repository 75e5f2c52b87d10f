#include "dialogs/settings/DlgWindowDataCopy.h"

#include "util/ColumnSeparators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

DlgWindowDataCopy::DlgWindowDataCopy(QWidget* parent, int* source, int* coordinates, int* separator, bool* labels,
                                     bool* metadata, bool* missingZ, bool gridding, bool linearProjection)
    : RDialog(parent), source(source), coordinates(coordinates), separator(separator), labels(labels),
      metadata(metadata), missingZ(missingZ), gridding(gridding), linearProjection(linearProjection)
{
    sourceBox = new QComboBox(this);
    sourceBox->addItem(gridding ? QStringLiteral("Export data values and gridding misfits at data positions")
                                : QStringLiteral("Export data values"));
    if (gridding)
        sourceBox->addItem(QStringLiteral("Export gridded field values"));
    coordinatesBox = new QComboBox(this);
    coordinatesBox->addItems({QStringLiteral("Original X/Y values"), QStringLiteral("Projected X/Y values")});
    coordinatesBox->setEnabled(!linearProjection);
    separatorBox = new QComboBox(this);
    for (int k = 0; k < 5; ++k)
        separatorBox->addItem(QString::fromLatin1(csciSS[k].name));
    labelsBox = new QCheckBox(QStringLiteral("Export variable labels"), this);
    metadataBox = new QCheckBox(QStringLiteral("Export station metadata"), this);
    missingZBox = new QCheckBox(QStringLiteral("Export data with missing Z value"), this);

    if (source)
        sourceBox->setCurrentIndex(*source);
    if (coordinates)
        coordinatesBox->setCurrentIndex(*coordinates);
    if (separator)
        separatorBox->setCurrentIndex(*separator);
    labelsBox->setChecked(labels && *labels);
    metadataBox->setChecked(metadata && *metadata);
    missingZBox->setChecked(missingZ && *missingZ);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{sourceBox, coordinatesBox, separatorBox, labelsBox,
                                                       metadataBox, missingZBox, buttons})
        layout->addWidget(w);
}

void DlgWindowDataCopy::accept()
{
    if (source)
        *source = sourceBox->currentIndex();
    if (coordinates)
        *coordinates = coordinatesBox->currentIndex();
    if (separator)
        *separator = separatorBox->currentIndex();
    if (labels)
        *labels = labelsBox->isChecked();
    if (metadata)
        *metadata = metadataBox->isChecked();
    if (missingZ)
        *missingZ = missingZBox->isChecked();
    QDialog::accept();
}
