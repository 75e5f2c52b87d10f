/*
 * Edits the five limits of a coverage checker: a sample count, a percentage and the three terms of
 * the largest data gap. The constructor loads them from the checker, or takes the default
 * constants when there is none. On OK, accept fetches the checker's values again, replaces those
 * whose field differs, and stores the full set only if something changed. The gap terms travel as
 * text, written by gapText and read back by changedNumber, so both must keep to the same number
 * format.
 */
#include "dialogs/variables/DlgGoodCovCriteria.h"

#include "collops/RCollection.h"
#include "collops/RCoverageChecker.h"
#include "ui/ButtonRow.h"
#include "util/host/RMainWindowServices.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// QString::number writes a decimal point whatever the user's locale, which is what changedNumber
// expects: 0.5 becomes "0.5" and 175 becomes "175".
QString gapText(double value)
{
    return QString::number(value, 'g', 6);
}

// The typed number when it reads in the C locale and differs from value.
bool changedNumber(const QLineEdit* edit, double& value)
{
    bool ok = false;
    const double typed = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    // Blank or unreadable text counts as no change: value keeps what the caller put in, and no
    // message appears.
    if (!ok || typed == value)
        return false;
    value = typed;
    return true;
}

} // namespace

// Each pointer may be null: without a parent the dialog has no parent widget, without a checker it
// shows the defaults, and without a collection the text after "Z=" stays blank.
DlgGoodCovCriteria::DlgGoodCovCriteria(RMainWindowServices* parent, RCoverageChecker* checker, RCollection* collection)
    : RDialog(parent ? parent->mainWidget() : nullptr), checker(checker), coll(collection)
{
    setObjectName(QStringLiteral("DlgGoodCovCriteria"));
    setWindowTitle(QStringLiteral("Good Coverage Criteria"));
    resize(743, 344);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    form.textLabel = new QLabel(
        QStringLiteral("Calculation of derived variables such as Dynamic Height, Brunt Vaisala Frequency, Derivative, "
                       "Integral or Geostrophic Velocity requires good data coverage. A derived variable is not "
                       "calculated if any of the input variables fails one or more of the tests below."),
        this);
    form.textLabel->setObjectName(QStringLiteral("textLabel"));
    form.textLabel->setWordWrap(true);
    layout->addWidget(form.textLabel);

    auto* grid = new QGridLayout;
    auto* minValsLabel = new QLabel(QStringLiteral("&Number of samples with data:  >"), this);
    minValsLabel->setObjectName(QStringLiteral("minValsLabel"));
    form.minValsSpinBox = new QSpinBox(this);
    form.minValsSpinBox->setObjectName(QStringLiteral("minValsSpinBox"));
    form.minValsSpinBox->setRange(0, 999);
    // Stepping up from 999 goes on at 0, and down from 0 at 999.
    form.minValsSpinBox->setWrapping(true);
    minValsLabel->setBuddy(form.minValsSpinBox);
    grid->addWidget(minValsLabel, 0, 0);
    grid->addWidget(form.minValsSpinBox, 0, 1);

    auto* minPercLabel = new QLabel(QStringLiteral("&Fraction of samples with data:  >"), this);
    minPercLabel->setObjectName(QStringLiteral("minPercLabel"));
    form.minPercSpinBox = new QSpinBox(this);
    form.minPercSpinBox->setObjectName(QStringLiteral("minPercSpinBox"));
    form.minPercSpinBox->setRange(0, 100);
    // The suffix is display only: value() gives 60 for "60 %", a whole percentage and not a
    // fraction of 1.
    form.minPercSpinBox->setSuffix(QStringLiteral(" %"));
    form.minPercSpinBox->setWrapping(true);
    minPercLabel->setBuddy(form.minPercSpinBox);
    grid->addWidget(minPercLabel, 1, 0);
    grid->addWidget(form.minPercSpinBox, 1, 1);

    auto* gapsLabel = new QLabel(QStringLiteral("&Data gaps:  <"), this);
    gapsLabel->setObjectName(QStringLiteral("gapsLabel"));
    grid->addWidget(gapsLabel, 2, 0);
    // The labels and fields of the next rows spell one formula, min(a + b * Z, c). With 175, 0.5
    // and 700, the limit is 225 at Z = 100 and reaches the cap of 700 at Z = 1050.
    grid->addWidget(new QLabel(QStringLiteral(" min ("), this), 2, 1);

    auto* slopeRow = new QHBoxLayout;
    form.gapAtMinEdit = new QLineEdit(this);
    form.gapAtMinEdit->setObjectName(QStringLiteral("gapAtMinEdit"));
    gapsLabel->setBuddy(form.gapAtMinEdit);
    form.gapSlopeEdit = new QLineEdit(this);
    form.gapSlopeEdit->setObjectName(QStringLiteral("gapSlopeEdit"));
    slopeRow->addWidget(form.gapAtMinEdit);
    slopeRow->addWidget(new QLabel(QStringLiteral("+"), this));
    slopeRow->addWidget(form.gapSlopeEdit);
    slopeRow->addWidget(new QLabel(QStringLiteral("* Z ,"), this));
    grid->addLayout(slopeRow, 3, 1, 1, 2);

    auto* limitRow = new QHBoxLayout;
    form.gapUpperLimitEdit = new QLineEdit(this);
    form.gapUpperLimitEdit->setObjectName(QStringLiteral("gapUpperLimitEdit"));
    limitRow->addWidget(form.gapUpperLimitEdit);
    limitRow->addWidget(new QLabel(QStringLiteral(")"), this));
    limitRow->addStretch();
    grid->addLayout(limitRow, 4, 1, 1, 2);
    // The third column takes the spare width, so the spin boxes in the second don't stretch with
    // the window.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    const QELVariable* primary = coll ? coll->primaryVar() : nullptr;
    form.primaryVarLabel
        = new QLabel(QStringLiteral("with Z=%1").arg(primary ? primary->fullLabel(true, false) : QString()), this);
    form.primaryVarLabel->setObjectName(QStringLiteral("primaryVarLabel"));
    layout->addWidget(form.primaryVarLabel);

    auto* defaultRow = new QHBoxLayout;
    defaultRow->addStretch();
    form.defaultButton = new QPushButton(QStringLiteral("Default Settings"), this);
    form.defaultButton->setObjectName(QStringLiteral("defaultButton"));
    form.defaultButton->setMinimumWidth(140);
    form.defaultButton->setAutoDefault(false);
    defaultRow->addWidget(form.defaultButton);
    layout->addLayout(defaultRow);
    layout->addStretch();

    const ButtonRow buttonRow = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = buttonRow.left;
    form.helpButton->setShortcut(QKeySequence(QStringLiteral("F1")));
    form.okButton = buttonRow.ok;
    form.cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);

    // The chain follows the visual order and comes after the button row, because setTabOrder needs
    // widgets that already exist.
    setTabOrder(form.minValsSpinBox, form.minPercSpinBox);
    setTabOrder(form.minPercSpinBox, form.gapAtMinEdit);
    setTabOrder(form.gapAtMinEdit, form.gapSlopeEdit);
    setTabOrder(form.gapSlopeEdit, form.gapUpperLimitEdit);
    setTabOrder(form.gapUpperLimitEdit, form.defaultButton);
    setTabOrder(form.defaultButton, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    setTabOrder(form.cancelButton, form.helpButton);

    // The defaults go in first, and vals overwrites them through its reference parameters, so the
    // fields have numbers to show without a checker.
    int minVals = RCoverageChecker::dfltMinVals, minPerc = RCoverageChecker::dfltMinPerc;
    double gapAtMin = RCoverageChecker::dfltGMin, gapSlope = RCoverageChecker::dfltGSlope,
           gapUpperLimit = RCoverageChecker::dfltGMax;
    if (checker)
        checker->vals(minVals, minPerc, gapAtMin, gapSlope, gapUpperLimit);
    form.minValsSpinBox->setValue(minVals);
    // Typing right away replaces the number.
    form.minValsSpinBox->selectAll();
    form.minPercSpinBox->setValue(minPerc);
    form.gapAtMinEdit->setText(gapText(gapAtMin));
    form.gapSlopeEdit->setText(gapText(gapSlope));
    form.gapUpperLimitEdit->setText(gapText(gapUpperLimit));
    enableHelp(form.helpButton, QStringLiteral("IDH_GoodCovCriteria"));

    connect(form.defaultButton, &QPushButton::clicked, this, &DlgGoodCovCriteria::dfltSettings);
    connect(form.okButton, &QPushButton::clicked, this, &DlgGoodCovCriteria::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgGoodCovCriteria::reject);
}

// Changes the fields only; the checker is untouched until OK, and Cancel drops the change. The
// numbers are written out here, separately from the dflt constants the constructor uses, so a
// change of defaults has to consider both places.
void DlgGoodCovCriteria::dfltSettings()
{
    form.minValsSpinBox->setValue(4);
    form.minPercSpinBox->setValue(60);
    form.gapAtMinEdit->setText(QStringLiteral("175"));
    form.gapSlopeEdit->setText(QStringLiteral("0.5"));
    form.gapUpperLimitEdit->setText(QStringLiteral("700"));
}

void DlgGoodCovCriteria::accept()
{
    // With no checker there is nowhere to store the values, so OK ends like Cancel.
    if (!checker) {
        QDialog::reject();
        return;
    }
    int minVals = 0, minPerc = 0;
    double gapAtMin = 0, gapSlope = 0, gapUpperLimit = 0;
    // These variables are both the baseline for the comparison and the set that is stored. A field
    // that is unchanged or unreadable therefore hands the checker back its own value.
    checker->vals(minVals, minPerc, gapAtMin, gapSlope, gapUpperLimit);
    bool changed = false;
    if (form.minValsSpinBox->value() != minVals) {
        minVals = form.minValsSpinBox->value();
        changed = true;
    }
    if (form.minPercSpinBox->value() != minPerc) {
        minPerc = form.minPercSpinBox->value();
        changed = true;
    }
    // The |= operator calls changedNumber every time. With a short-circuit ||, an earlier change
    // would skip the remaining fields, and what was typed there would be lost.
    changed |= changedNumber(form.gapAtMinEdit, gapAtMin);
    changed |= changedNumber(form.gapSlopeEdit, gapSlope);
    changed |= changedNumber(form.gapUpperLimitEdit, gapUpperLimit);
    if (!changed) {
        QDialog::reject();
        return;
    }
    // The checker takes all five together and uses them from here on, whether or not they are also
    // written below.
    checker->setVals(minVals, minPerc, gapAtMin, gapSlope, gapUpperLimit);
    // A run without write access uses the criteria without rewriting the settings of the run that has it.
    if (coll && coll->currentAccessMode() == QEL::ReadWrite)
        checker->write();
    QDialog::accept();
}
