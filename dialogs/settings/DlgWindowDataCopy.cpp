/*
 * Collects the options for a copy of data to the clipboard; it does not copy anything itself. The
 * constructor turns the caller's presets into control states, newMode() keeps the metadata box in
 * step with the export mode, and accept() writes the states back through the pointers that are not
 * null. List positions are the values exchanged with the caller, so the order of the entries must
 * not change. The source and coordinates can be set to 0 in the constructor already, before the
 * user has answered.
 */
#include "dialogs/settings/DlgWindowDataCopy.h"

#include "util/ColumnSeparators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The list takes the first five entries of csciSS, which must hold at least that many; the
// caller's separator is an index into the same table.
const int offeredSeparators = 5;

void selectIfValid(QComboBox* box, int index)
{
    // An index outside the list leaves the box at its present entry: with five separators 4 picks
    // the last, while -1 and 5 change nothing. Passed on directly, -1 would clear the selection.
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

} // namespace

DlgWindowDataCopy::DlgWindowDataCopy(QWidget* parent, int* source, int* coordinates, int* separator, bool* labels,
                                     bool* metadata, bool* missingZ, bool gridding, bool linearProjection)
    : RDialog(parent), source(source), coordinates(coordinates), separator(separator), labels(labels),
      metadata(metadata), missingZ(missingZ), gridding(gridding), linearProjection(linearProjection)
{
    setWindowTitle(QStringLiteral("Copying to Clipboard ..."));

    sourceBox = new QComboBox(this);
    sourceBox->setObjectName(QStringLiteral("cbMode"));
    sourceBox->addItem(gridding ? QStringLiteral("Export data values and gridding misfits at data positions")
                                : QStringLiteral("Export data values"));
    sourceBox->addItem(QStringLiteral("Export gridded field values"));
    if (!gridding) {
        // Written at once and not on OK, so the caller has 0 even after Cancel. It also keeps the
        // preset applied further down from selecting gridded values in the disabled box.
        if (source)
            *source = 0;
        sourceBox->setEnabled(false);
    }

    coordinatesBox = new QComboBox(this);
    coordinatesBox->setObjectName(QStringLiteral("cbXY"));
    coordinatesBox->addItems({QStringLiteral("Original X/Y values"), QStringLiteral("Projected X/Y values")});
    // The caller's value is not consulted as a preset: the box starts at the original values each
    // time.
    coordinatesBox->setCurrentIndex(0);
    if (linearProjection) {
        if (coordinates)
            *coordinates = 0;
        coordinatesBox->setEnabled(false);
    }

    labelsBox = new QCheckBox(QStringLiteral("Export variable labels"), this);
    labelsBox->setObjectName(QStringLiteral("CheckBox3"));
    labelsBox->setChecked(labels && *labels);
    metadataBox = new QCheckBox(QStringLiteral("Export station metadata"), this);
    metadataBox->setObjectName(QStringLiteral("CheckBox2"));
    metadataBox->setChecked(metadata && *metadata);
    missingZBox = new QCheckBox(QStringLiteral("Export data with missing Z value"), this);
    missingZBox->setObjectName(QStringLiteral("cbInclMiss"));
    missingZBox->setChecked(missingZ && *missingZ);

    auto* separatorLabel = new QLabel(QStringLiteral("&Column separation character"), this);
    separatorLabel->setObjectName(QStringLiteral("TextLabel3_2_3"));
    separatorBox = new QComboBox(this);
    separatorBox->setObjectName(QStringLiteral("ComboBox1"));
    separatorLabel->setBuddy(separatorBox);
    separatorBox->clear();
    for (int k = 0; k < offeredSeparators; ++k)
        separatorBox->addItem(QString::fromLatin1(csciSS[k].name));
    if (separator)
        selectIfValid(separatorBox, *separator);

    // Connected first, so that a copy mode of 1 passed in adjusts the metadata box at once.
    connect(sourceBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &DlgWindowDataCopy::newMode);
    // The first entry is current already, so a preset of 0 sends no signal and the metadata preset
    // stands. A preset of 1 runs newMode(1), which needs metadataBox to exist by now.
    if (source)
        selectIfValid(sourceBox, *source);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("PushButton1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("PushButton2"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &DlgWindowDataCopy::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* separatorLine = new QHBoxLayout;
    separatorLine->addWidget(separatorLabel);
    separatorLine->addWidget(separatorBox);
    separatorLine->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sourceBox);
    layout->addWidget(coordinatesBox);
    layout->addLayout(separatorLine);
    layout->addWidget(labelsBox);
    layout->addWidget(metadataBox);
    layout->addWidget(missingZBox);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

void DlgWindowDataCopy::newMode(int item)
{
    if (item == 0) {
        metadataBox->setEnabled(true);
    } else {
        // The tick is removed, not just greyed, because accept() reads disabled boxes as well.
        // With metadata passed in as true, switching to gridded values and back leaves the box
        // enabled but unticked.
        metadataBox->setChecked(false);
        metadataBox->setEnabled(false);
    }
}

void DlgWindowDataCopy::accept()
{
    // A disabled combo box still reports its entry, so the source stays 0 without gridding and the
    // coordinates stay 0 for a linear projection.
    if (source)
        *source = sourceBox->currentIndex();
    if (coordinates)
        *coordinates = coordinatesBox->currentIndex();
    if (labels)
        *labels = labelsBox->isChecked();
    if (metadata)
        *metadata = metadataBox->isChecked();
    if (missingZ)
        *missingZ = missingZBox->isChecked();
    if (separator)
        *separator = separatorBox->currentIndex();
    QDialog::accept();
}
