/*
 * Builds a tabbed form with station and sample matching criteria, fills it from the collection's
 * settings file and the given sample matcher, and writes it back to both on OK. The constructor
 * does the loading: it builds both pages, sets the values, drops the sample page when there is no
 * matcher, and connects the signals last. After that the check boxes steer which tolerances and
 * aliases can be edited, and the default buttons refill the fields from freshly constructed
 * matchers. Alias edits go straight into the map held by the dialog, while the other criteria live
 * only in the widgets until accept reads them.
 */
#include "dialogs/import/DlgMatchingCriteria.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RSampleMatcher.h"
#include "collops/RStationFinder.h"
#include "collops/RStationMatcher.h"
#include "ui/ButtonRow.h"
#include "ui/RStandardDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QChar aliasSeparator = QLatin1Char('|');

// The box starts at the value nearest 0 that the range allows, until the caller of this helper
// sets another.
QDoubleSpinBox* spinBox(QWidget* parent, const char* name, double minimum, double maximum, double step,
                        const QString& suffix = QString())
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Must come before setRange, which rounds the limits to the current number of decimals: with
    // Qt's default of two, a minimum of 0.0001 would become 0.
    box->setDecimals(4);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QPushButton* defaultsButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(QStringLiteral("Default values"), parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(100);
    // Push buttons in a dialog are auto-default by default, so Enter could press this one and
    // overwrite the user's entries.
    button->setAutoDefault(false);
    return button;
}

// A row holding the widget at its right end.
QHBoxLayout* rightAligned(QWidget* widget)
{
    // Created without a parent; the page layout takes ownership when the row is passed to
    // addLayout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    return row;
}

} // namespace

// Both collection and sampleMatcher may be null. Without a collection the EDMO and CDI checks are
// disabled and OK saves no station criteria; without a matcher the sample page goes away.
DlgMatchingCriteria::DlgMatchingCriteria(QWidget* parent, RCollection* collection, RSampleMatcher* sampleMatcher,
                                         const QStringList& cruises, const QString& primaryLabel)
    : RDialog(parent), collection(collection), sampleMatcher(sampleMatcher)
{
    setObjectName(QStringLiteral("DlgMatchingCriteria"));
    setWindowTitle(QStringLiteral("Matching Criteria"));
    resize(668, 538);
    auto* layout = new QVBoxLayout(this);
    form.tabWidget = new QTabWidget(this);
    form.tabWidget->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(form.tabWidget);
    buildStationPage();
    buildSamplePage();

    const ButtonRow buttonRow = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = buttonRow.left;
    form.okButton = buttonRow.ok;
    form.cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);
    connect(form.okButton, &QPushButton::clicked, this, &DlgMatchingCriteria::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgMatchingCriteria::reject);

    // The text holds markup, so the label is escaped: a plain "A<B" goes in as "A&lt;B" and is
    // shown as typed rather than read as a tag. This has to run before the sample page, which owns
    // the label, may be deleted below.
    form.explanationLabel->setText(
        QStringLiteral("Matching of an import sample at a <b>%1</b> value Z is done by finding the target station "
                       "sample closest to Z. This closest target sample is accepted if the Z difference is smaller "
                       "than <b>tol (Z)</b>. Non-matching import samples are added to the target station if the "
                       "<b>Add non-matching samples as new samples</b> box is checked.")
            .arg(primaryLabel.toHtmlEscaped()));

    // Replaces the minimum given in buildStationPage. It is set before the values are filled in,
    // so that a smaller stored tolerance is raised to it by setValue.
    for (QDoubleSpinBox* box : {form.lonTolSpin, form.latTolSpin, form.timeTolSpin})
        box->setMinimum(RStationFinder::minTolVal);

    // These have no initial values; the lines below rely on load setting each of them, also for
    // the empty path passed when there is no collection.
    bool checkCruise, checkStation, checkType, checkEdmo, checkCdi, checkTime, checkLon, checkLat;
    double timeTol, lonTol, latTol;
    // The checks are neighbouring bools, so two swapped arguments would still compile. The order
    // is the one save takes in accept: cruise, station, type, EDMO, CDI, then time, longitude and
    // latitude, each followed by its tolerance, and the aliases at the end.
    RStationFinder::load(collection ? collection->settingsFilePath() : QString(), checkCruise, checkStation, checkType,
                         checkEdmo, checkCdi, checkTime, timeTol, checkLon, lonTol, checkLat, latTol, aliases);
    form.cruiseCheck->setChecked(checkCruise);
    form.stationCheck->setChecked(checkStation);
    form.typeCheck->setChecked(checkType);
    form.timeCheck->setChecked(checkTime);
    // setValue clamps to the range and rounds to four decimals, so a stored 0.12346 shows as
    // 0.1235, and OK saves the shown value even if the user changed nothing.
    form.timeTolSpin->setValue(timeTol);
    form.lonCheck->setChecked(checkLon);
    form.lonTolSpin->setValue(lonTol);
    form.latCheck->setChecked(checkLat);
    form.latTolSpin->setValue(latTol);
    // A check of a meta variable the collection lacks would match no station at all.
    const bool hasEdmo = collection && collection->metaVar(QELVariable::METAEDMOCODE);
    const bool hasCdi = collection && collection->metaVar(QELVariable::METALOCALCDIID);
    // When the variable is missing, the box is both cleared and disabled, and OK then saves the
    // check as off, whatever the file said before.
    form.edmoCheck->setChecked(checkEdmo && hasEdmo);
    form.edmoCheck->setEnabled(hasEdmo);
    form.cdiCheck->setChecked(checkCdi && hasCdi);
    form.cdiCheck->setEnabled(hasCdi);

    if (sampleMatcher) {
        bool addNonMatching;
        double lowerBound, offset, factor;
        sampleMatcher->properties(addNonMatching, lowerBound, offset, factor);
        form.addNonMatchingCheck->setChecked(addNonMatching);
        form.lbSpin->setValue(lowerBound);
        form.offSpin->setValue(offset);
        form.facSpin->setValue(factor);
    } else {
        // removeTab only takes the page out of the tab widget without deleting it, hence the
        // explicit delete. That also destroys the page's child widgets, so every form pointer to
        // them is cleared; later code tests samplePage or dfltSampleButton before using any of
        // them.
        form.tabWidget->removeTab(form.tabWidget->indexOf(form.samplePage));
        delete form.samplePage;
        form.samplePage = nullptr;
        form.explanationLabel = nullptr;
        form.lbSpin = form.offSpin = form.facSpin = nullptr;
        form.addNonMatchingCheck = nullptr;
        form.dfltSampleButton = nullptr;
    }

    enableHelp(form.helpButton, QStringLiteral("IDH_MatchingCriteria"));
    connect(form.dfltStationButton, &QPushButton::clicked, this, &DlgMatchingCriteria::dfltStationMatching);
    if (form.dfltSampleButton)
        connect(form.dfltSampleButton, &QPushButton::clicked, this, &DlgMatchingCriteria::dfltSampleMatching);
    // Only these four boxes decide whether other controls are enabled. They are connected after
    // the filling above, and the call at the end of the constructor sets the first state.
    for (QCheckBox* box : {form.cruiseCheck, form.timeCheck, form.latCheck, form.lonCheck})
        connect(box, &QCheckBox::stateChanged, this, &DlgMatchingCriteria::enableControls);

    // Connected only after the filling, so the alias field starts empty.
    if (!cruises.isEmpty()) {
        // Filling the empty combo makes its first entry current, which would call cruiseChanged if
        // it were already connected. With no cruises the combo stays empty and enableControls
        // keeps the whole alias group disabled.
        form.cruiseCombo->addItems(cruises);
        connect(form.associateButton, &QPushButton::clicked, this, &DlgMatchingCriteria::associateCruise);
        connect(form.cruiseCombo, &QComboBox::currentTextChanged, this, &DlgMatchingCriteria::cruiseChanged);
    }
    form.tabWidget->setCurrentIndex(0);
    // Needs the loaded checks and the filled combo, since it looks at the number of cruises.
    enableControls();
}

// Only creates and arranges the widgets; the constructor fills in the values. Longitude, latitude
// and time each have a tolerance beside their check, while the other checks have none.
void DlgMatchingCriteria::buildStationPage()
{
    form.stationPage = new QWidget(form.tabWidget);
    form.stationPage->setObjectName(QStringLiteral("stationPage"));
    auto* page = new QVBoxLayout(form.stationPage);

    auto* checks = new QGroupBox(form.stationPage);
    checks->setObjectName(QStringLiteral("checksGroup"));
    auto* grid = new QGridLayout(checks);
    auto* checksLabel = new QLabel(QStringLiteral("<b>Checks</b>"), checks);
    checksLabel->setObjectName(QStringLiteral("checksLabel"));
    grid->addWidget(checksLabel, 0, 0);
    auto* tolerancesLabel = new QLabel(QStringLiteral("<b>Tolerances</b>"), checks);
    tolerancesLabel->setObjectName(QStringLiteral("tolerancesLabel"));
    grid->addWidget(tolerancesLabel, 0, 1);
    const QString degrees = QStringLiteral(" \u00B0");
    form.lonCheck = checkBox(checks, "lonCheck", QStringLiteral("Longitude"));
    form.lonTolSpin = spinBox(checks, "lonTolSpin", 0.0001, 180, 0.05, degrees);
    form.latCheck = checkBox(checks, "latCheck", QStringLiteral("Latitude"));
    form.latTolSpin = spinBox(checks, "latTolSpin", 0.0001, 360, 0.05, degrees);
    form.timeCheck = checkBox(checks, "timeCheck", QStringLiteral("Time"));
    // The unit is days: a step of 0.5 is 12 hours, and 0.0001, the finest amount four decimals can
    // show, is 8.64 seconds.
    form.timeTolSpin = spinBox(checks, "timeTolSpin", 0.0001, 999999999, 0.5, QStringLiteral(" days"));
    form.cruiseCheck = checkBox(checks, "cruiseCheck", QStringLiteral("Cruise label"));
    form.stationCheck = checkBox(checks, "stationCheck", QStringLiteral("Station label"));
    form.edmoCheck = checkBox(checks, "edmoCheck", QStringLiteral("EDMO Code"));
    form.typeCheck = checkBox(checks, "typeCheck", QStringLiteral("Station type"));
    form.cdiCheck = checkBox(checks, "cdiCheck", QStringLiteral("Local CDI Id"));
    grid->addWidget(form.lonCheck, 1, 0);
    grid->addWidget(form.lonTolSpin, 1, 1);
    grid->addWidget(form.latCheck, 2, 0);
    grid->addWidget(form.latTolSpin, 2, 1);
    grid->addWidget(form.timeCheck, 3, 0);
    grid->addWidget(form.timeTolSpin, 3, 1);
    grid->addWidget(form.cruiseCheck, 4, 0);
    grid->addWidget(form.stationCheck, 5, 0);
    // The tolerance column is free below the first three rows, so the EDMO and CDI checks are
    // placed there.
    grid->addWidget(form.edmoCheck, 5, 1);
    grid->addWidget(form.typeCheck, 6, 0);
    grid->addWidget(form.cdiCheck, 6, 1);
    page->addWidget(checks);

    form.aliasGroup = new QGroupBox(QStringLiteral("Cruise Label Aliases"), form.stationPage);
    form.aliasGroup->setObjectName(QStringLiteral("aliasGroup"));
    auto* aliasGrid = new QGridLayout(form.aliasGroup);
    auto* sourceLabel = new QLabel(QStringLiteral("S&ource file cruise label"), form.aliasGroup);
    sourceLabel->setObjectName(QStringLiteral("sourceLabel"));
    auto* targetLabel = new QLabel(QStringLiteral("&Target collection cruise label"), form.aliasGroup);
    targetLabel->setObjectName(QStringLiteral("targetLabel"));
    form.aliasEdit = new QLineEdit(form.aliasGroup);
    form.aliasEdit->setObjectName(QStringLiteral("aliasEdit"));
    form.associateButton = new QPushButton(QStringLiteral("Associate"), form.aliasGroup);
    form.associateButton->setObjectName(QStringLiteral("associateButton"));
    form.associateButton->setAutoDefault(false);
    form.cruiseCombo = new QComboBox(form.aliasGroup);
    form.cruiseCombo->setObjectName(QStringLiteral("cruiseCombo"));
    // The buddies make the labels' shortcut letters work, O for the alias field and T for the
    // combo. They differ from S and A, which the two tabs use.
    sourceLabel->setBuddy(form.aliasEdit);
    targetLabel->setBuddy(form.cruiseCombo);
    aliasGrid->addWidget(sourceLabel, 0, 0);
    aliasGrid->addWidget(targetLabel, 0, 2);
    aliasGrid->addWidget(form.aliasEdit, 1, 0);
    aliasGrid->addWidget(form.associateButton, 1, 1);
    aliasGrid->addWidget(form.cruiseCombo, 1, 2);
    aliasGrid->setColumnStretch(0, 1);
    aliasGrid->setColumnStretch(2, 1);
    page->addWidget(form.aliasGroup);

    form.dfltStationButton = defaultsButton(form.stationPage, "dfltStationButton");
    page->addLayout(rightAligned(form.dfltStationButton));
    page->addStretch();
    form.tabWidget->addTab(form.stationPage, QStringLiteral("&Station Matching"));
}

// Called even when there is no sample matcher; the constructor then deletes the page again. The
// row of labels and spin boxes spells out tol(Z) = max(lower bound, offset + factor * Z).
void DlgMatchingCriteria::buildSamplePage()
{
    form.samplePage = new QWidget(form.tabWidget);
    form.samplePage->setObjectName(QStringLiteral("samplePage"));
    auto* page = new QVBoxLayout(form.samplePage);
    form.explanationLabel = new QLabel(form.samplePage);
    form.explanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    form.explanationLabel->setWordWrap(true);
    page->addWidget(form.explanationLabel);

    auto* formula = new QHBoxLayout;
    // Appends to the formula row, which shows its items in the order they are added, so the calls
    // must stay interleaved with the spin boxes.
    const auto addLabel = [&](const char* name, const QString& text, Qt::Alignment alignment) {
        auto* label = new QLabel(text, form.samplePage);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(alignment);
        formula->addWidget(label);
    };
    addLabel("tolLabel", QStringLiteral("tol ( Z ) = max ("), Qt::AlignRight | Qt::AlignVCenter);
    // With a lower bound of 5, an offset of 1 and a factor of 0.05, the formula gives max(5, 3) =
    // 5 at Z = 40 and max(5, 51) = 51 at Z = 1000.
    form.lbSpin = spinBox(form.samplePage, "lbSpin", 0, 999999.99, 1);
    formula->addWidget(form.lbSpin);
    addLabel("commaLabel", QStringLiteral(" ,"), Qt::AlignLeft | Qt::AlignVCenter);
    form.offSpin = spinBox(form.samplePage, "offSpin", 0, 999999.99, 1);
    formula->addWidget(form.offSpin);
    addLabel("plusLabel", QStringLiteral(" +"), Qt::AlignLeft | Qt::AlignVCenter);
    form.facSpin = spinBox(form.samplePage, "facSpin", 0, 999999.99, 0.05);
    formula->addWidget(form.facSpin);
    addLabel("zLabel", QStringLiteral(" *  Z )"), Qt::AlignLeft | Qt::AlignVCenter);
    page->addLayout(formula);

    form.addNonMatchingCheck
        = checkBox(form.samplePage, "addNonMatchingCheck", QStringLiteral("Add non-matching samples as new samples"));
    page->addWidget(form.addNonMatchingCheck);
    form.dfltSampleButton = defaultsButton(form.samplePage, "dfltSampleButton");
    page->addLayout(rightAligned(form.dfltSampleButton));
    page->addStretch();
    form.tabWidget->addTab(form.samplePage, QStringLiteral("S&ample Matching"));
}

// Disabling a field leaves its value alone, so a tolerance whose check is off is still saved by
// accept and is there again when the check is turned back on.
void DlgMatchingCriteria::enableControls()
{
    form.lonTolSpin->setEnabled(form.lonCheck->isChecked());
    form.latTolSpin->setEnabled(form.latCheck->isChecked());
    form.timeTolSpin->setEnabled(form.timeCheck->isChecked());
    // Aliases translate cruise labels, so they need the cruise check as well as at least one
    // target cruise to choose.
    form.aliasGroup->setEnabled(form.cruiseCheck->isChecked() && form.cruiseCombo->count() > 0);
}

// Looks the map up backwards, from target cruise to alias. Several aliases may lead to one cruise,
// and the first in key order is shown: with "A1" and "B2" both leading to "M10", the field shows
// "A1". A cruise without an alias clears the field.
void DlgMatchingCriteria::cruiseChanged(const QString& cruise)
{
    QString alias;
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        if (it.value() == cruise) {
            alias = it.key();
            break;
        }
    }
    form.aliasEdit->setText(alias);
}

// Stores the typed alias for the current cruise. An empty field instead removes that cruise's
// first alias in key order, the one cruiseChanged would show; further aliases of the cruise stay.
// The changes reach the settings file only through accept.
void DlgMatchingCriteria::associateCruise()
{
    const QString cruise = form.cruiseCombo->currentText();
    const QString alias = form.aliasEdit->text();
    if (alias.isEmpty()) {
        for (auto it = aliases.begin(); it != aliases.end(); ++it) {
            if (it.value() == cruise) {
                // Erasing invalidates the iterator, so the loop has to end here.
                aliases.erase(it);
                break;
            }
        }
        return;
    }
    // The settings file keeps the aliases as lists joined with '|': such a label would split into
    // extra items, and every alias would be lost at the next reading.
    if (alias.contains(aliasSeparator) || cruise.contains(aliasSeparator)) {
        messageBox(this, windowTitle(), QStringLiteral("Cruise labels containing '|' cannot be used as aliases."),
                   QString(), QMessageBox::Warning);
        return;
    }
    // The alias is the key, so each one has a single target: associating "A1" with "M10" and then
    // with "M20" leaves only "M20". A second alias for the same cruise is added beside the first.
    // The text is used as typed, neither trimmed nor changed in case.
    aliases.insert(alias, cruise);
}

// Puts the defaults into the widgets only; nothing is saved before OK, and the aliases are left
// alone. The EDMO and CDI boxes also keep their state, so one that the constructor disabled stays
// cleared.
void DlgMatchingCriteria::dfltStationMatching()
{
    bool checkCruise, checkStation, checkType, checkEdmo, checkCdi, checkTime, checkLon, checkLat;
    double timeTol, lonTol, latTol;
    // A temporary, default-constructed matcher supplies the values, so the defaults are not
    // repeated here. The arguments are in the order of RStationFinder::load, without the path and
    // the aliases.
    RStationMatcher().properties(checkCruise, checkStation, checkType, checkEdmo, checkCdi, checkTime, timeTol,
                                 checkLon, lonTol, checkLat, latTol);
    form.cruiseCheck->setChecked(checkCruise);
    form.stationCheck->setChecked(checkStation);
    form.typeCheck->setChecked(checkType);
    form.timeCheck->setChecked(checkTime);
    form.timeTolSpin->setValue(timeTol);
    form.lonCheck->setChecked(checkLon);
    form.lonTolSpin->setValue(lonTol);
    form.latCheck->setChecked(checkLat);
    form.latTolSpin->setValue(latTol);
    enableControls();
}

void DlgMatchingCriteria::dfltSampleMatching()
{
    // The slot is public and can be called without a sample page, when the widgets used below no
    // longer exist.
    if (!form.samplePage)
        return;
    bool addNonMatching;
    double lowerBound, offset, factor;
    // As for the stations, a temporary matcher gives the defaults; the caller's own matcher
    // changes only in accept.
    RSampleMatcher().properties(addNonMatching, lowerBound, offset, factor);
    form.addNonMatchingCheck->setChecked(addNonMatching);
    form.lbSpin->setValue(lowerBound);
    form.offSpin->setValue(offset);
    form.facSpin->setValue(factor);
}

// The two targets are independent, and either may be missing. Without a collection nothing is
// written to file, but the caller can still read the edited aliases through cruiseAliases.
void DlgMatchingCriteria::accept()
{
    if (collection) {
        // Goes to the same path the constructor loaded from. Bools and doubles convert into each
        // other silently here, so keep the order of the arguments when changing the call.
        RStationFinder::save(collection->settingsFilePath(), form.cruiseCheck->isChecked(),
                             form.stationCheck->isChecked(), form.typeCheck->isChecked(), form.edmoCheck->isChecked(),
                             form.cdiCheck->isChecked(), form.timeCheck->isChecked(), form.timeTolSpin->value(),
                             form.lonCheck->isChecked(), form.lonTolSpin->value(), form.latCheck->isChecked(),
                             form.latTolSpin->value(), aliases);
    }
    if (sampleMatcher && form.samplePage) {
        // Same order as in properties: the add flag, lower bound, offset, factor.
        sampleMatcher->setProperties(form.addNonMatchingCheck->isChecked(), form.lbSpin->value(), form.offSpin->value(),
                                     form.facSpin->value());
    }
    // Comes last, so that the settings file and the matcher are already up to date when the dialog
    // closes as accepted.
    RDialog::accept();
}
