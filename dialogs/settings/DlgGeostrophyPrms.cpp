#include "dialogs/settings/DlgGeostrophyPrms.h"

#include "collops/RCollection.h"
#include "util/host/RMainWindowServices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const int limitEditWidth = 80;

QString generalNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// True with the text's value when it is a finite number.
bool readNumber(const QLineEdit* edit, double* value)
{
    bool ok = false;
    const double v = edit->text().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

} // namespace

// The window's default lives beside the dialog, so that the manager asks for the parameters
// through the window alone.
bool RMainWindowServices::geostrophyParamsDialog(RCollection* collection, int* refVarId, double* refValue,
                                                 double* minDistance, double* equatorBand)
{
    DlgGeostrophyPrms dialog(mainWidget(), collection, refVarId, refValue, minDistance, equatorBand);
    return dialog.exec() == QDialog::Accepted;
}

DlgGeostrophyPrms::DlgGeostrophyPrms(QWidget* parent, RCollection* collection, int* refVarId, double* refValue,
                                     double* minDistance, double* minEquatorDistance)
    : RDialog(parent), collection(collection), refVarId(refVarId), refValue(refValue), minDistance(minDistance),
      minEquatorDistance(minEquatorDistance)
{
    setWindowTitle(QStringLiteral("Geostrophy Parameters"));

    auto* reference = new QGroupBox(QStringLiteral("Reference Level"), this);
    reference->setObjectName(QStringLiteral("groupBox"));
    auto* varLabel = new QLabel(QStringLiteral("&Variable"), reference);
    varLabel->setObjectName(QStringLiteral("TextLabel1"));
    varBox = new QComboBox(reference);
    varBox->setObjectName(QStringLiteral("cbVar"));
    varLabel->setBuddy(varBox);
    if (collection) {
        varBox->addItems(collection->dataVarLabels(true, true, true, false));
        varIds = collection->dataVarIdList(true, true);
    }
    if (refVarId) {
        const int item = int(varIds.indexOf(*refVarId));
        varBox->setCurrentIndex(item >= 0 && item < varBox->count() ? item : 0);
    }
    auto* valueLabel = new QLabel(QStringLiteral("V&alue"), reference);
    valueLabel->setObjectName(QStringLiteral("TextLabel2"));
    valueEdit = new QLineEdit(reference);
    valueEdit->setObjectName(QStringLiteral("leVal"));
    valueLabel->setBuddy(valueEdit);
    if (refValue)
        valueEdit->setText(generalNumber(*refValue));
    auto* referenceGrid = new QGridLayout(reference);
    referenceGrid->addWidget(varLabel, 0, 0);
    referenceGrid->addWidget(varBox, 0, 1);
    referenceGrid->addWidget(valueLabel, 1, 0);
    referenceGrid->addWidget(valueEdit, 1, 1);
    referenceGrid->setColumnStretch(1, 1);

    auto* exclusion = new QGroupBox(QStringLiteral("Station pair exclusion..."), this);
    exclusion->setObjectName(QStringLiteral("groupBox_2"));
    auto* exclusionGrid = new QGridLayout(exclusion);
    const struct
    {
        const char* labelName;
        const char* text;
        const char* editName;
        const char* unitName;
        const char* unit;
        QLineEdit** edit;
        const double* value;
    } limits[] = {
        {"label", "if station distance is less than:", "leDistTol", "label_2", "km", &distanceEdit, minDistance},
        {"label_3", "if mean position is closer to the Equator than:", "leEquTol", "label_4", "degrees", &equatorEdit,
         minEquatorDistance},
    };
    for (int k = 0; k < 2; ++k) {
        auto* label = new QLabel(QString::fromLatin1(limits[k].text), exclusion);
        label->setObjectName(QString::fromLatin1(limits[k].labelName));
        auto* edit = new QLineEdit(exclusion);
        edit->setObjectName(QString::fromLatin1(limits[k].editName));
        edit->setMinimumWidth(limitEditWidth);
        if (limits[k].value)
            edit->setText(generalNumber(*limits[k].value));
        label->setBuddy(edit);
        auto* unit = new QLabel(QString::fromLatin1(limits[k].unit), exclusion);
        unit->setObjectName(QString::fromLatin1(limits[k].unitName));
        exclusionGrid->addWidget(label, k, 0);
        exclusionGrid->addWidget(edit, k, 1);
        exclusionGrid->addWidget(unit, k, 2);
        *limits[k].edit = edit;
    }

    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("pbHelp"));
    help->setAutoDefault(false);
    enableHelp(help, QStringLiteral("IDH_GEOSTRFLOWS"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("pbOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pbCancel"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &DlgGeostrophyPrms::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only a pick by the user replaces the value; the preset item set above does not.
    connect(varBox, QOverload<int>::of(&QComboBox::activated), this, &DlgGeostrophyPrms::processCB);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reference);
    layout->addWidget(exclusion);
    layout->addLayout(buttons);
}

void DlgGeostrophyPrms::processCB(int item)
{
    if (!collection || item < 0 || item >= varIds.size())
        return;
    if (QELVariable* var = collection->dataVar(varIds[item]))
        valueEdit->setText(generalNumber(var->maxVal()));
}

void DlgGeostrophyPrms::accept()
{
    const int item = varBox->currentIndex();
    // Without variables there is no reference level to choose.
    if (item < 0 || item >= varIds.size()) {
        reject();
        return;
    }
    if (refVarId)
        *refVarId = varIds[item];
    // A limit that is no number rejects rather than becoming 0: an equator limit of 0 would let
    // pairs on the Equator through, where the velocities are infinite.
    double distance = 0, equator = 0, value = 0;
    const bool distanceRead = readNumber(distanceEdit, &distance);
    const bool equatorRead = readNumber(equatorEdit, &equator);
    if (distanceRead && minDistance)
        *minDistance = distance;
    if (equatorRead && minEquatorDistance)
        *minEquatorDistance = equator;
    const bool valueRead = readNumber(valueEdit, &value);
    if (valueRead && refValue)
        *refValue = value;
    if (valueRead && distanceRead && equatorRead)
        QDialog::accept();
    else
        reject();
}
