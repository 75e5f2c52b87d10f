/*
 * Lets the user set how close two stations must be to count as duplicates, and which meta
 * variables are compared or written out. The constructor loads the last choices from the
 * collection's settings file, shows them and also puts them into the caller's variables. accept()
 * replaces those variables with what the form shows and saves the same values for the next run.
 * Each list widget has a parallel list of variable ids, filled row by row, which turns selected
 * rows back into ids.
 */
#include "dialogs/selection/DlgDuplicateTol.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "dialogs/selection/ScanDialogs.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/RConfig.h"

#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>

// The constructor reads and accept() writes under these names. Changing one makes values in
// existing settings files go unfound, so the defaults come back.
const QString DlgDuplicateTol::settingsGroup = QStringLiteral("Duplicate Station Matching");
const QString DlgDuplicateTol::lonKey = QStringLiteral("LongitudeTolerance");
const QString DlgDuplicateTol::latKey = QStringLiteral("LatitudeTolerance");
const QString DlgDuplicateTol::timeKey = QStringLiteral("TimeTolerance");
const QString DlgDuplicateTol::checkIdsKey = QStringLiteral("Test Metavar IDs");
const QString DlgDuplicateTol::outputIdsKey = QStringLiteral("Output Metavar IDs");

namespace {

// Degrees for the position and hours for the time, used without a collection or when the settings
// have no entry.
constexpr double dfltPositionTolerance = 0.001;
constexpr double dfltTimeTolerance = 1.0;

// The counterpart of savedIds(): {3, 7} becomes "3,7", and an empty list becomes an empty string.
QString joinedIds(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QDoubleSpinBox* toleranceBox(QWidget* parent, const char* name, double maximum, double step, const QString& suffix)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Qt's default of two decimals would round a tolerance of 0.001 to 0. With four, a finer saved
    // value is still rounded when shown, and OK then stores the rounded value.
    box->setDecimals(4);
    box->setRange(0.0, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

QLabel* namedLabel(QWidget* parent, const QString& text, const char* name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QListWidget* metaVarList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFont(listFont());
    return list;
}

// Walks the rows rather than asking for the selected items, so the ids come out in list order
// whatever the order of clicking. Row n must belong to rowIds[n], so the list must not be sorted
// or have rows removed on its own.
QList<int> selectedIds(const QListWidget* list, const QList<int>& rowIds)
{
    QList<int> ids;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            ids.append(rowIds.value(row));
    return ids;
}

} // namespace

// A missing key gives {0}, while a key with an empty value gives an empty list, which keeps "never
// saved" apart from "nothing selected". Parts that are not integers are skipped: "3, x,7" gives
// {3, 7}.
QList<int> DlgDuplicateTol::savedIds(const RConfig& settings, const QString& key)
{
    if (!settings.groupEntryKeys().contains(key))
        return {0};
    QList<int> ids;
    for (const QString& part : settings.getEntry(key).split(QLatin1Char(','))) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// The three tolerance pointers are written here and again in accept(), so they must be non-null
// and outlive the dialog. Their incoming values are overwritten, not shown. The collection and the
// two id lists may be null.
DlgDuplicateTol::DlgDuplicateTol(QWidget* parent, RCollection* collection, QList<int>* compareIds,
                                 QList<int>* outputIds, double* longitude, double* latitude, double* time)
    : RDialog(parent), collection(collection), compareIds(compareIds), outputIds(outputIds), longitude(longitude),
      latitude(latitude), time(time)
{
    // Comes first because the code below fills the widgets it creates.
    buildForm();
    // Id 0 is the preselection until settings say otherwise. Without a collection both lists stay
    // empty, so it then has no effect.
    QList<int> savedChecks = {0};
    QList<int> savedOutputs = {0};
    *longitude = dfltPositionTolerance;
    *latitude = dfltPositionTolerance;
    *time = dfltTimeTolerance;
    if (collection) {
        const RConfig settings(collection->settingsFilePath(), nullptr, settingsGroup);
        *longitude = settings.getFloatEntry(lonKey, dfltPositionTolerance);
        *latitude = settings.getFloatEntry(latKey, dfltPositionTolerance);
        *time = settings.getFloatEntry(timeKey, dfltTimeTolerance);
        savedChecks = savedIds(settings, checkIdsKey);
        savedOutputs = savedIds(settings, outputIdsKey);
    }
    sbLon->setValue(*longitude);
    sbLat->setValue(*latitude);
    sbTime->setValue(*time);

    QList<QELVariable*> checkVars;
    QList<QELVariable*> outputVars;
    // The type test relies on enumerator order: a type placed between METALONGITUDE and METASECOND
    // drops out of the checks list. The output list has no such test and takes each non-null
    // extended meta variable.
    if (collection) {
        // Position, date and time are covered by the tolerances.
        for (QELVariable* var : collection->metaVarPtrList())
            if (var && (var->type() < QELVariable::METALONGITUDE || var->type() > QELVariable::METASECOND))
                checkVars.append(var);
        for (QELVariable* var : collection->extendedMetaVarPtrList())
            if (var)
                outputVars.append(var);
    }
    fillList(lwMetaVars, checkRowIds, checkVars, savedChecks, compareIds);
    fillList(lwMetaVarsOut, outputRowIds, outputVars, savedOutputs, outputIds);
    // The signals are connected after filling, so preselecting rows does not run the slots; these
    // two calls set the first counts.
    checksSelectionChanged();
    outputSelectionChanged();
    connect(lwMetaVars, &QListWidget::itemSelectionChanged, this, &DlgDuplicateTol::checksSelectionChanged);
    connect(lwMetaVarsOut, &QListWidget::itemSelectionChanged, this, &DlgDuplicateTol::outputSelectionChanged);
}

void DlgDuplicateTol::buildForm()
{
    setWindowTitle(QStringLiteral("Duplicate Station Checks"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    gbChecks = new QGroupBox(QStringLiteral("Checks"), this);
    gbChecks->setObjectName(QStringLiteral("gbChecks"));
    auto* checks = new QVBoxLayout(gbChecks);
    checks->setSpacing(6);
    label = namedLabel(gbChecks,
                       QStringLiteral("Two stations are considered duplicates if station position and time agree "
                                      "within the specified tolerances and if the values of other selected meta "
                                      "variables agree."),
                       "label");
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    checks->addWidget(label);
    tlTolerances = namedLabel(gbChecks, QStringLiteral("Tolerances"), "tlTolerances");
    checks->addWidget(tlTolerances);
    auto* tolerances = new QGridLayout;
    tolerances->setSpacing(6);
    sbLon = toleranceBox(gbChecks, "sbLon", 180.0, 0.001, QStringLiteral(" °"));
    sbLat = toleranceBox(gbChecks, "sbLat", 360.0, 0.001, QStringLiteral(" °"));
    sbTime = toleranceBox(gbChecks, "sbTime", 999999999.0, 1.0, QStringLiteral(" hours"));
    tlLon = namedLabel(gbChecks, QStringLiteral("L&ongitude"), "tlLon");
    tlLat = namedLabel(gbChecks, QStringLiteral("L&atitude"), "tlLat");
    tlTime = namedLabel(gbChecks, QStringLiteral("&Time"), "tlTime");
    const QList<QPair<QLabel*, QDoubleSpinBox*>> rows = {{tlLon, sbLon}, {tlLat, sbLat}, {tlTime, sbTime}};
    for (int r = 0; r < rows.size(); ++r) {
        // The buddy makes the label's mnemonic work: Alt+O on "Longitude" moves the focus to its
        // box.
        rows[r].first->setBuddy(rows[r].second);
        tolerances->addWidget(rows[r].first, r, 0);
        tolerances->addWidget(rows[r].second, r, 1);
    }
    // The boxes keep their natural width.
    tolerances->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    checks->addLayout(tolerances);
    lwMetaVars = metaVarList(gbChecks, "lwMetaVars");
    checks->addWidget(lwMetaVars, 1);
    tlChecksMsg = namedLabel(gbChecks, QString(), "tlChecksMsg");
    tlChecksMsg->setWordWrap(true);
    checks->addWidget(tlChecksMsg);

    gbOutput = new QGroupBox(QStringLiteral("Output"), this);
    gbOutput->setObjectName(QStringLiteral("gbOutput"));
    auto* output = new QVBoxLayout(gbOutput);
    output->setSpacing(6);
    tlOut = namedLabel(gbOutput, QStringLiteral("Select meta variables to be included in the output file."), "tlOut");
    tlOut->setWordWrap(true);
    output->addWidget(tlOut);
    lwMetaVarsOut = metaVarList(gbOutput, "lwMetaVarsOut");
    output->addWidget(lwMetaVarsOut, 1);
    tlOutputMsg = namedLabel(gbOutput, QString(), "tlOutputMsg");
    tlOutputMsg->setWordWrap(true);
    output->addWidget(tlOutputMsg);

    auto* groups = new QHBoxLayout;
    groups->setSpacing(6);
    groups->addWidget(gbChecks, 1);
    groups->addWidget(gbOutput, 1);
    layout->addLayout(groups, 1);

    const ButtonRow row = scanOkCancelRow(this, "PBCancel");
    pbOK = row.ok;
    pbCancel = row.cancel;
    layout->addLayout(row.layout);

    // Each widget is chained to the one before it, so this list is the tab order.
    const QList<QWidget*> order = {sbLon, sbLat, sbTime, lwMetaVars, lwMetaVarsOut, pbOK, pbCancel};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    connect(pbOK, &QPushButton::clicked, this, &DlgDuplicateTol::accept);
    connect(pbCancel, &QPushButton::clicked, this, &DlgDuplicateTol::reject);
    resize(680, 560);
}

// Selection follows the saved ids alone; ids already in the caller's list select nothing. Saved
// ids that have a row are added to the caller's list at once, so they are there even if the dialog
// is cancelled. With rows 0, 5 and 12, saved {0, 5, 9} and a caller's {5}, rows 0 and 5 are
// selected and the caller's list becomes {5, 0}: 9 has no row and 5 is not added twice.
void DlgDuplicateTol::fillList(QListWidget* list, QList<int>& rowIds, const QList<QELVariable*>& vars,
                               const QList<int>& saved, QList<int>* ids)
{
    QListWidgetItem* firstSelected = nullptr;
    for (const QELVariable* var : vars) {
        // Passing the list to the item's constructor appends it and gives the list ownership. The
        // item must be in the list before setSelected() can have an effect.
        auto* item = new QListWidgetItem(toQString(var->fullLabel(false, false)), list);
        rowIds.append(var->varID());
        if (saved.contains(var->varID())) {
            item->setSelected(true);
            if (!firstSelected)
                firstSelected = item;
        }
    }
    if (ids)
        for (int id : saved)
            if (rowIds.contains(id) && !ids->contains(id))
                ids->append(id);
    // Brings the first preselected row into view, as it may lie far down a long list.
    if (firstSelected)
        list->scrollToItem(firstSelected);
}

void DlgDuplicateTol::checksSelectionChanged()
{
    tlChecksMsg->setText(countInfoString(lwMetaVars->selectedItems().size(), lwMetaVars->count(),
                                         QStringLiteral("additional meta variable(s) used for checks")));
}

void DlgDuplicateTol::outputSelectionChanged()
{
    tlOutputMsg->setText(countInfoString(lwMetaVarsOut->selectedItems().size(), lwMetaVarsOut->count(),
                                         QStringLiteral("additional meta variable(s) included in output file")));
}

// The tolerances are read back from the boxes, so they carry the boxes' range and rounding. The id
// lists are replaced, not extended, which removes preselected ids the user has deselected.
void DlgDuplicateTol::accept()
{
    *longitude = sbLon->value();
    *latitude = sbLat->value();
    *time = sbTime->value();
    // Held in locals because the settings need them even when the caller passed null for a list.
    const QList<int> checks = selectedIds(lwMetaVars, checkRowIds);
    const QList<int> outputs = selectedIds(lwMetaVarsOut, outputRowIds);
    if (compareIds)
        *compareIds = checks;
    if (outputIds)
        *outputIds = outputs;
    // Without a collection there is no settings file, and the choices reach just the caller.
    if (collection) {
        RConfig settings(collection->settingsFilePath(), nullptr, settingsGroup);
        settings.setEntry(lonKey, *longitude);
        settings.setEntry(latKey, *latitude);
        settings.setEntry(timeKey, *time);
        settings.setEntry(checkIdsKey, joinedIds(checks));
        settings.setEntry(outputIdsKey, joinedIds(outputs));
    }
    RDialog::accept();
}
