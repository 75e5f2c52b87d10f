/*
 * Lets the user add, change, delete and align isosurface variables, each a variable taken on a
 * surface where another variable has a given value. The constructor copies the view's set into
 * rows, and the slots change nothing but these rows and the widgets. After each change
 * updateControls rebuilds the list, so that list row i shows rows[i]. The first basicCount rows
 * are the set's basic variables, which can serve as a source but are not edited or deleted. On OK,
 * accept compares rows with the set by id, applies the differences and marks the affected surface
 * windows for reloading.
 */
#include "dialogs/variables/DlgIsoVar.h"

#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "derived/RIsoVariable.h"
#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Qt makes push buttons in a dialog auto-default, so Enter could press whichever has the focus;
// these buttons opt out.
QPushButton* plainButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

DlgIsoVar::DlgIsoVar(RMainWindowServices* parent, RCollection* collection, RView* view)
    : RDialog(parent ? parent->mainWidget() : nullptr), coll(collection), view(view)
{
    buildForm();
    if (RIsoVarSet* set = view ? view->isoVarSet : nullptr) {
        basicCount = set->basicCount();
        // The basic variables come first in this list; isBasicRow and the loop in accept both rely
        // on that order.
        for (int id : set->varIDList(true, true)) {
            const RIsoVariable* v = set->var(id);
            rows.append({id, v->varId(), v->surfaceVarId(), v->surfaceValue()});
        }
    }
    // Has to run before setNew, which looks the ids up in the lists filled here.
    fillVariableLists();
    // The New group starts with the values of the last row, or with the defaults if there is none,
    // since the missing ids are not found in the lists.
    if (!rows.isEmpty())
        setNew(rows.last().varId, rows.last().surfaceId, rows.last().value);
    else
        setNew(QEL::missINT32, QEL::missINT32, RIsoVariable::firstSample);
    updateControls();
    enableHelp(form.helpButton, QStringLiteral("IDH_UseIsoVars"));

    connect(form.addButton, &QPushButton::clicked, this, &DlgIsoVar::processAdd);
    connect(form.deleteButton, &QPushButton::clicked, this, &DlgIsoVar::processDelete);
    connect(form.editButton, &QPushButton::clicked, this, &DlgIsoVar::processEdit);
    connect(form.vSyncButton, &QPushButton::clicked, this, &DlgIsoVar::processVSync);
    connect(form.sSyncButton, &QPushButton::clicked, this, &DlgIsoVar::processSSync);
    connect(form.alreadyList, &QListWidget::itemSelectionChanged, this, &DlgIsoVar::processAlready);
    connect(form.okButton, &QPushButton::clicked, this, &DlgIsoVar::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgIsoVar::reject);
}

void DlgIsoVar::buildForm()
{
    setObjectName(QStringLiteral("DlgIsoVar"));
    setWindowTitle(QStringLiteral("Isosurface Variables"));
    resize(555, 377);
    auto* layout = new QVBoxLayout(this);

    auto* newGroup = new QGroupBox(QStringLiteral("New"), this);
    newGroup->setObjectName(QStringLiteral("newGroup"));
    auto* newRow = new QHBoxLayout(newGroup);
    form.varCombo = new QComboBox(newGroup);
    form.varCombo->setObjectName(QStringLiteral("varCombo"));
    form.varCombo->setMaximumWidth(400);
    newRow->addWidget(form.varCombo, 1);
    auto* at = new QLabel(QStringLiteral("@"), newGroup);
    at->setObjectName(QStringLiteral("atLabel"));
    newRow->addWidget(at);
    form.surfaceCombo = new QComboBox(newGroup);
    form.surfaceCombo->setObjectName(QStringLiteral("surfaceCombo"));
    form.surfaceCombo->setMaximumWidth(400);
    newRow->addWidget(form.surfaceCombo, 1);
    auto* equals = new QLabel(QStringLiteral("="), newGroup);
    equals->setObjectName(QStringLiteral("equalsLabel"));
    newRow->addWidget(equals);
    auto* valueColumn = new QVBoxLayout;
    form.valueCombo = new QComboBox(newGroup);
    form.valueCombo->setObjectName(QStringLiteral("valueCombo"));
    // Editable, so that a number can be typed as well as one of the named positions. NoInsert
    // keeps typed texts out of the drop-down list.
    form.valueCombo->setEditable(true);
    form.valueCombo->setInsertPolicy(QComboBox::NoInsert);
    form.valueCombo->addItems({QString(), QStringLiteral("first"), QStringLiteral("last"), QStringLiteral("minimum"),
                               QStringLiteral("maximum")});
    valueColumn->addWidget(form.valueCombo);
    form.addButton = plainButton(newGroup, QStringLiteral("Add"), "addButton");
    valueColumn->addWidget(form.addButton);
    newRow->addLayout(valueColumn);
    layout->addWidget(newGroup);

    auto* alreadyGroup = new QGroupBox(QStringLiteral("Already Defined"), this);
    alreadyGroup->setObjectName(QStringLiteral("alreadyGroup"));
    auto* alreadyLayout = new QVBoxLayout(alreadyGroup);
    form.alreadyList = new QListWidget(alreadyGroup);
    form.alreadyList->setObjectName(QStringLiteral("alreadyList"));
    form.alreadyList->setMaximumWidth(1200);
    form.alreadyList->setFont(listFont());
    // Several rows can be selected for Delete; Edit and the two sync buttons need exactly one.
    form.alreadyList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    alreadyLayout->addWidget(form.alreadyList);
    auto* listButtons = new QHBoxLayout;
    form.deleteButton = plainButton(alreadyGroup, QStringLiteral("Delete"), "deleteButton");
    form.editButton = plainButton(alreadyGroup, QStringLiteral("Edit"), "editButton");
    form.vSyncButton = plainButton(alreadyGroup, QStringLiteral("V-Sync"), "vSyncButton");
    form.sSyncButton = plainButton(alreadyGroup, QStringLiteral("S-Sync"), "sSyncButton");
    listButtons->addWidget(form.deleteButton);
    listButtons->addWidget(form.editButton);
    listButtons->addStretch();
    listButtons->addWidget(form.vSyncButton);
    listButtons->addWidget(form.sSyncButton);
    alreadyLayout->addLayout(listButtons);
    layout->addWidget(alreadyGroup, 1);

    layout->addStretch();
    const ButtonRow closing = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = closing.left;
    form.okButton = closing.ok;
    form.cancelButton = closing.cancel;
    layout->addLayout(closing.layout);

    const QList<QWidget*> order
        = {form.varCombo,   form.surfaceCombo, form.valueCombo,  form.addButton, form.alreadyList,  form.deleteButton,
           form.editButton, form.vSyncButton,  form.sSyncButton, form.okButton,  form.cancelButton, form.helpButton};
    // Links each widget to the one before it. Qt's tab order is built from such pairs, so they
    // have to be set from first to last.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

// Fills the two combo boxes and, in step with them, varIds and surfaceIds, so that a combo index
// is also an index into the id list. Take numeric variables 4, 5 and 6, where 4 and 6 may be
// displayed and 6 is the latitude: varIds becomes {4, 6} and surfaceIds {4, 5}. Index 1 therefore
// means a different variable in each box.
void DlgIsoVar::fillVariableLists()
{
    if (!coll)
        return;
    QSet<int> shown;
    for (int id : coll->isovarDisplayVarIDList())
        shown.insert(id);
    for (int id : coll->dataVarIdList(true, true)) {
        const QELVariable* v = coll->dataVar(id);
        if (!v || !v->isNumeric())
            continue;
        const QString text = toQString(v->fullLabel(false, true));
        if (shown.contains(id)) {
            form.varCombo->addItem(text);
            varIds << id;
        }
        // Latitude and longitude are not offered for defining a surface, though they may still
        // appear in the variable box.
        if (!v->isLatitude() && !v->isLongitude()) {
            form.surfaceCombo->addItem(text);
            surfaceIds << id;
        }
    }
}

// Gives the number of decimals for showing a surface value as text, or 0 if there is no collection
// or the variable is unknown to it.
int DlgIsoVar::surfaceDecimals(int surfaceId) const
{
    const QELVariable* v = coll ? coll->dataVar(surfaceId) : nullptr;
    return v ? v->decimalCount(0) : 0;
}

// Puts a definition into the New group. If either id is missing from its combo box, neither is
// used and all three fields get their defaults, so the group does not mix a stored value with a
// default surface.
void DlgIsoVar::setNew(int varId, int surfaceId, double value)
{
    const int varRow = varIds.indexOf(varId);
    const int surfaceRow = surfaceIds.indexOf(surfaceId);
    if (varRow >= 0 && surfaceRow >= 0) {
        form.varCombo->setCurrentIndex(varRow);
        form.surfaceCombo->setCurrentIndex(surfaceRow);
        form.valueCombo->setEditText(RIsoVariable::surfaceStringFromValue(value, surfaceDecimals(surfaceId)));
        return;
    }
    // The defaults: a netCDF-backed collection starts at its first variable, others at the second.
    const bool netCdf = coll && coll->hasNetCdfInventory();
    // With five entries this selects index 0 for netCDF and index 1 otherwise; with a single entry
    // it is index 0 in both cases.
    if (form.varCombo->count() > 0)
        form.varCombo->setCurrentIndex(!netCdf && form.varCombo->count() >= 2 ? 1 : 0);
    if (form.surfaceCombo->count() > 0)
        form.surfaceCombo->setCurrentIndex(0);
    form.valueCombo->setEditText(QStringLiteral("first"));
}

// Rebuilds the list from rows and leaves nothing selected. It has to follow every change of rows,
// because the slots use list positions as indices into rows.
void DlgIsoVar::updateControls()
{
    for (QPushButton* b : {form.deleteButton, form.editButton, form.vSyncButton, form.sSyncButton})
        b->setEnabled(false);
    // Clearing the selection first runs processAlready with no row selected, which ends an edit.
    form.alreadyList->clearSelection();
    form.alreadyList->clear();
    for (const Row& r : qAsConst(rows))
        form.alreadyList->addItem(toQString(RIsoVariable::fullLabel(coll, r.varId, r.surfaceId, r.value, false)));
}

void DlgIsoVar::processAlready()
{
    int count = 0;
    int last = -1;
    for (int i = 0; i < form.alreadyList->count(); ++i) {
        if (form.alreadyList->item(i)->isSelected()) {
            ++count;
            last = i;
        }
    }
    selectedRow = count == 1 ? last : -1;
    // With two or more rows selected, Delete is enabled even if basic rows are among them;
    // processDelete passes over those.
    form.deleteButton->setEnabled((count == 1 && !isBasicRow(selectedRow)) || count >= 2);
    form.editButton->setEnabled(selectedRow != -1 && !isBasicRow(selectedRow));
    // A basic row may be the source of a sync, since the loops in processVSync and processSSync
    // write only to the rows after the basic ones.
    form.vSyncButton->setEnabled(count == 1);
    form.sSyncButton->setEnabled(count == 1);
    // Moving the selection away from the edited row gives up the edit, and the next press of the
    // button adds a new row instead of overwriting the old one.
    if (editedRow != -1 && editedRow != selectedRow) {
        editedRow = -1;
        form.addButton->setText(QStringLiteral("Add"));
    }
}

// Serves the button both as Add and as Update: without an edited row it appends, otherwise it
// overwrites that row.
void DlgIsoVar::processAdd()
{
    // Lower-casing lets "First" arrive as "first", the spelling used in the drop-down list.
    const double value = RIsoVariable::surfaceValueFromString(form.valueCombo->currentText().toLower());
    const int varRow = form.varCombo->currentIndex();
    const int surfaceRow = form.surfaceCombo->currentIndex();
    // An empty combo box has the index -1, in which case there is nothing to add.
    if (varRow < 0 || surfaceRow < 0 || varRow >= varIds.size() || surfaceRow >= surfaceIds.size())
        return;
    const int varId = varIds.at(varRow);
    const int surfaceId = surfaceIds.at(surfaceRow);
    if (editedRow < 0 || editedRow >= rows.size()) {
        // The -1 tells accept that this row has no variable in the set yet.
        rows.append({-1, varId, surfaceId, value});
    } else {
        // isoId is left alone, so accept finds the existing variable and replaces it under the
        // same id.
        Row& r = rows[editedRow];
        r.varId = varId;
        r.surfaceId = surfaceId;
        r.value = value;
        form.addButton->setText(QStringLiteral("Add"));
        editedRow = -1;
    }
    updateControls();
    changed = true;
}

// Only loads the row into the New group and renames the button. The row itself changes when
// processAdd runs while editedRow is still set.
void DlgIsoVar::processEdit()
{
    if (selectedRow < 0 || isBasicRow(selectedRow))
        return;
    editedRow = selectedRow;
    const Row& r = rows.at(editedRow);
    setNew(r.varId, r.surfaceId, r.value);
    form.addButton->setText(QStringLiteral("Update"));
}

void DlgIsoVar::processDelete()
{
    // Runs from the end because removing an entry shifts those behind it, while the list widget
    // keeps its old positions until updateControls. With rows 3 and 5 selected, removing 3 first
    // would move the other to index 4, and removeAt(5) would miss it.
    for (int i = form.alreadyList->count() - 1; i >= 0; --i) {
        if (form.alreadyList->item(i)->isSelected() && !isBasicRow(i) && i < rows.size())
            rows.removeAt(i);
    }
    changed = true;
    updateControls();
}

// Gives every row after the basic ones the variable of the selected row; their surfaces and values
// stay.
void DlgIsoVar::processVSync()
{
    if (selectedRow < 0)
        return;
    const int varId = rows.at(selectedRow).varId;
    for (int i = basicCount; i < rows.size(); ++i)
        rows[i].varId = varId;
    changed = true;
    updateControls();
}

void DlgIsoVar::processSSync()
{
    if (selectedRow < 0)
        return;
    // A copy, not a reference, because the loop writes into the same list.
    const Row source = rows.at(selectedRow);
    for (int i = basicCount; i < rows.size(); ++i) {
        rows[i].surfaceId = source.surfaceId;
        rows[i].value = source.value;
    }
    changed = true;
    updateControls();
}

// Brings the set in line with rows. Say the set holds the basic ids 1 and 2 and the others 7 and
// 9, and the user has edited 7, deleted 9 and added one row. Then 7 is replaced, 9 is deleted, the
// new row is appended, and noted holds 7, 9 and the new id.
void DlgIsoVar::accept()
{
    RIsoVarSet* set = view ? view->isoVarSet : nullptr;
    if (!changed || !set) {
        reject();
        return;
    }
    QList<int> noted;
    // The ids are taken before the loop, since the loop deletes from the set and appends to it.
    const QList<int> ids = set->varIDList(true, true);
    for (int k = set->basicCount(); k < ids.size(); ++k) {
        const int id = ids.at(k);
        const auto row = std::find_if(rows.cbegin(), rows.cend(), [id](const Row& r) { return r.isoId == id; });
        const RIsoVariable* old = set->var(id);
        if (row == rows.cend()) {
            // No row carries this id any more, so the user has deleted the variable.
            set->deleteVar(id);
        } else if (row->varId != old->varId() || row->surfaceId != old->surfaceVarId()
                   || row->value != old->surfaceValue()) {
            set->deleteVar(id);
            // Passing the old id keeps the variable's identity, so whatever refers to it by id
            // finds the new definition.
            set->appendVar(new RIsoVariable(set, row->varId, row->surfaceId, row->value), id);
        } else {
            continue;
        }
        noted << id;
        view->dwInvalidateRanges(RVarIdentifier(id, RVarIdentifier::IsoVar));
    }
    for (const Row& r : qAsConst(rows)) {
        if (r.isoId != -1)
            continue;
        // appendVar returns the id of the new variable, which is needed for the range and window
        // updates.
        const int id = set->appendVar(new RIsoVariable(set, r.varId, r.surfaceId, r.value), QEL::missINT32);
        noted << id;
        view->dwInvalidateRanges(RVarIdentifier(id, RVarIdentifier::IsoVar));
    }
    if (!noted.isEmpty())
        view->dwCheckAxisVars(RDataWindow::SURFACE);
    // Reloads just those surface windows that use a changed variable on an axis or for their
    // arrows; the others keep their data.
    for (RDataWindow* w : qAsConst(view->dataWins)) {
        if (w->scope != RDataWindow::SURFACE)
            continue;
        int xArrow = QEL::missINT32, yArrow = QEL::missINT32;
        w->arrowVarIDs(xArrow, yArrow);
        const bool shows = std::any_of(noted.cbegin(), noted.cend(), [&](int id) {
            return w->axisID(RVarIdentifier(id, RVarIdentifier::IsoVar)) != -1 || id == xArrow || id == yArrow;
        });
        if (shows)
            w->setToDo(RDataWindow::LoadData);
    }
    RDialog::accept();
}
