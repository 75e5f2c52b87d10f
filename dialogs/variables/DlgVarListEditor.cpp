/*
 * Edits an ordered list of variables directly in the caller's list and keeps a level of how deep
 * the changes go. The constructor clones the variables as backups, and the slots then change the
 * list, raise the level and rebuild the list widget. Widget row i stands for list element i, so
 * each change of the list is followed by updateControls() to refill the rows and by
 * processListBox() to work out the selection and the button states again. accept() drops the
 * backups and reports the level, while reject() rebuilds the list from them.
 */
#include "dialogs/variables/DlgVarListEditor.h"

#include "collection/QELCompositeLabel.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "dialogs/variables/DescribedVariables.h"
#include "dialogs/variables/DlgVarProperties.h"
#include "ui/DlgSelectItems.h"
#include "ui/DlgSelectRadioButton.h"
#include "ui/ListFont.h"
#include "ui/ValueEntry.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using V = QELVariable;

QPushButton* listButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // A QPushButton in a dialog is auto-default unless told otherwise and would take the Enter key
    // from OK once it has the focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

DlgVarListEditor::DlgVarListEditor(RMainWindowServices* parent, RCollection* collection, const QString& title,
                                   int* changeKind, QELVarPtrList* vars)
    : DlgVarListEditor(parent, collection, title, changeKind, vars, -1, false, -1, false)
{
}

DlgVarListEditor::DlgVarListEditor(RMainWindowServices* parent, RCollection* collection, const QString& title,
                                   int* changeKind, QELVarPtrList* vars, int count, bool context, int currentIndex,
                                   bool setEditable)
    : RDialog(parent ? parent->mainWidget() : nullptr), collection(collection), title(title), changeKind(changeKind),
      vars(vars), count(count), context(context), currentIndex(currentIndex), setEditable(setEditable)
{
    // The form must exist before updateControls() and processListBox() below, which use its
    // widgets without testing them.
    buildForm();
    setWindowTitle(title);
    const int size = vars ? vars->size() : 0;
    // A negative count makes the whole list candidates. The number is kept apart from count
    // because it follows later additions and deletions.
    candidateCount = count < 0 ? size : count;
    int remembered = -1;
    for (int i = 0; i < size; ++i) {
        QELVariable* v = vars->at(i);
        // Outside context mode the ids are renumbered to the rows, so currentIndex then simply
        // means a row. In context mode the variables keep the ids they came with, and currentIndex
        // is looked up among those.
        if (!context)
            v->setVarID(i);
        if (currentIndex >= 0 && v->varID() == currentIndex)
            remembered = i;
        // Cloned after the numbering, so a list restored by reject() carries the same ids as the
        // edited one did at the start.
        backups.emplace_back(v->createClone());
    }
    // The first variable decides for the whole list; an empty list counts as not meta.
    metaList = size > 0 && vars->first()->isMetaVar();
    updateControls();
    processListBox();
    // Selecting the row emits itemSelectionChanged, which runs processListBox() again and so
    // brings the buttons in line with it.
    if (remembered >= 0)
        form.varList->setCurrentRow(remembered);
    // Set once here, because processListBox() does not touch this button.
    form.newButton->setEnabled(!context);
    form.selectEmptyButton->setVisible(setEditable);
}

DlgVarListEditor::~DlgVarListEditor() = default;

void DlgVarListEditor::buildForm()
{
    setObjectName(QStringLiteral("DlgVarListEditor"));
    resize(500, 520);
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    form.varList = new QListWidget(this);
    form.varList->setObjectName(QStringLiteral("varList"));
    form.varList->setFont(listFont());
    // Several rows can be selected for Delete, while the move buttons and Edit need exactly one,
    // see processListBox().
    form.varList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(form.varList, 1);
    form.definedLabel = new QLabel(this);
    form.definedLabel->setObjectName(QStringLiteral("definedLabel"));
    left->addWidget(form.definedLabel);
    form.selectedLabel = new QLabel(this);
    form.selectedLabel->setObjectName(QStringLiteral("selectedLabel"));
    left->addWidget(form.selectedLabel);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    form.topButton = listButton(this, QStringLiteral("Top"), "topButton");
    form.upButton = listButton(this, QStringLiteral("Up"), "upButton");
    form.downButton = listButton(this, QStringLiteral("Down"), "downButton");
    form.bottomButton = listButton(this, QStringLiteral("Bottom"), "bottomButton");
    form.newButton = listButton(this, QStringLiteral("New"), "newButton");
    form.editButton = listButton(this, QStringLiteral("Edit"), "editButton");
    form.deleteButton = listButton(this, QStringLiteral("Delete"), "deleteButton");
    form.selectEmptyButton = listButton(this, QStringLiteral("Select Empty\nVariables"), "selectEmptyButton");
    for (QPushButton* b : {form.topButton, form.upButton, form.downButton, form.bottomButton})
        right->addWidget(b);
    right->addSpacing(16);
    right->addWidget(form.newButton);
    right->addSpacing(16);
    right->addWidget(form.editButton);
    right->addWidget(form.deleteButton);
    right->addSpacing(16);
    right->addWidget(form.selectEmptyButton);
    right->addStretch();
    body->addLayout(right);
    layout->addLayout(body, 1);

    auto* buttons = new QHBoxLayout;
    form.helpButton = listButton(this, QStringLiteral("Help"), "helpButton");
    buttons->addWidget(form.helpButton);
    buttons->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    buttons->addWidget(form.okButton);
    form.cancelButton = listButton(this, QStringLiteral("Cancel"), "cancelButton");
    buttons->addWidget(form.cancelButton);
    layout->addLayout(buttons);

    enableHelp(form.helpButton, QStringLiteral("IDH_VarListEditor"));
    connect(form.topButton, &QPushButton::clicked, this, &DlgVarListEditor::processTop);
    connect(form.upButton, &QPushButton::clicked, this, &DlgVarListEditor::processUp);
    connect(form.downButton, &QPushButton::clicked, this, &DlgVarListEditor::processDown);
    connect(form.bottomButton, &QPushButton::clicked, this, &DlgVarListEditor::processBottom);
    connect(form.newButton, &QPushButton::clicked, this, &DlgVarListEditor::processNew);
    connect(form.editButton, &QPushButton::clicked, this, &DlgVarListEditor::processEdit);
    connect(form.deleteButton, &QPushButton::clicked, this, &DlgVarListEditor::processDelete);
    connect(form.selectEmptyButton, &QPushButton::clicked, this, &DlgVarListEditor::processSelectEmpty);
    connect(form.okButton, &QPushButton::clicked, this, &DlgVarListEditor::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgVarListEditor::reject);
}

int DlgVarListEditor::exec()
{
    const int accepted = RDialog::exec();
    // Runs after the dialog has closed and sets the level from the exec() result, so that any
    // answer other than Accepted reports 0.
    if (changeKind)
        *changeKind = accepted == QDialog::Accepted ? change : 0;
    return accepted;
}

void DlgVarListEditor::updateControls()
{
    // Clearing and refilling would otherwise call processListBox() while the rows do not yet match
    // the list. The refill also loses the selection and reports nothing, so callers have to run
    // processListBox() or select a row afterwards.
    disconnect(form.varList, &QListWidget::itemSelectionChanged, this, &DlgVarListEditor::processListBox);
    form.varList->clear();
    const int size = vars ? vars->size() : 0;
    for (int i = 0; i < size; ++i)
        form.varList->addItem(toQString(vars->at(i)->fullLabel(false, true)));
    form.definedLabel->setText(QStringLiteral("%1 variables defined").arg(size));
    connect(form.varList, &QListWidget::itemSelectionChanged, this, &DlgVarListEditor::processListBox);
}

void DlgVarListEditor::processListBox()
{
    // With no collection there is no primary variable to protect, and -1 stands in for its id.
    const int primary = collection ? collection->primaryVarID() : -1;
    selectedCount = 0;
    bool mandatory = false;
    bool primarySelected = false;
    for (int i = 0; i < form.varList->count(); ++i) {
        if (!form.varList->item(i)->isSelected())
            continue;
        ++selectedCount;
        // Ends as the last selected row. With nothing selected it keeps its former value, so it
        // means something only together with selectedCount, and slots that use it check its range.
        currentRow = i;
        const QELVariable* v = vars->value(i);
        if (!v)
            continue;
        mandatory = mandatory || v->isMandatoryMetaVar();
        // Compares ids and not rows, since a moved variable keeps its id. The primary variable can
        // be moved and edited, but a selection that includes it cannot be deleted.
        if (!metaList && v->varID() == primary)
            primarySelected = true;
    }
    form.selectedLabel->setText(QStringLiteral("%1 variables selected").arg(selectedCount));
    const bool single = selectedCount == 1;
    // One mandatory meta variable in the selection is enough to block moving and deleting.
    const bool movable = !metaList && !context && !mandatory && single;
    const QELVariable* current = single ? vars->value(currentRow) : nullptr;
    const bool editable = current && current->type() != V::METAACCESSIONNUMBER;
    const int n = form.varList->count();
    form.topButton->setEnabled(movable && currentRow > 0);
    form.upButton->setEnabled(movable && currentRow > 0);
    form.downButton->setEnabled(movable && currentRow < n - 1);
    form.bottomButton->setEnabled(movable && currentRow < n - 1);
    form.editButton->setEnabled(editable);
    form.deleteButton->setEnabled(!context && !mandatory && !primarySelected && selectedCount > 0);
}

void DlgVarListEditor::move(int to, void (*correct)(QList<QELVariable*>*, int))
{
    const int r = currentRow;
    // Catches the targets that the slots below compute without a check: Up on row 0 asks for -1,
    // Down on the last row asks for size().
    if (!vars || r < 0 || r >= vars->size() || to < 0 || to >= vars->size())
        return;
    // The list is changed first and the error references after it, so correct() sees the new order
    // together with the old row r. With r = 3 and to = 0, A B C D has become D A B C when it runs.
    vars->move(r, to);
    correct(vars, r);
    // refreshList() adds one more, so a move leaves the level at 3, which still counts as a change
    // of the stored data.
    change = 2;
    refreshList(to);
}

void DlgVarListEditor::processTop()
{
    move(0, updateErrorVarIDs_Top);
}

void DlgVarListEditor::processUp()
{
    move(currentRow - 1, updateErrorVarIDs_Up);
}

void DlgVarListEditor::processDown()
{
    move(currentRow + 1, updateErrorVarIDs_Down);
}

void DlgVarListEditor::processBottom()
{
    move(vars ? vars->size() - 1 : -1, updateErrorVarIDs_Bottom);
}

void DlgVarListEditor::refreshList(int row)
{
    // Raises the level by one for each call; processEdit() therefore sets its own level after
    // calling this.
    ++change;
    updateControls();
    if (QListWidgetItem* item = form.varList->item(row)) {
        form.varList->setCurrentItem(item);
        item->setSelected(true);
        form.varList->scrollToItem(item);
    }
    // Needed when row does not exist: no item is selected then, no signal comes, and the buttons
    // would keep their old state.
    processListBox();
}

void DlgVarListEditor::processDelete()
{
    if (!vars)
        return;
    // Goes from the bottom up because the widget keeps its old rows until updateControls(). With
    // rows 1 and 3 selected, 3 goes first and row 1 still matches list element 1; the other way
    // round, the second removal would hit the wrong variable.
    for (int i = form.varList->count() - 1; i >= 0; --i) {
        if (!form.varList->item(i)->isSelected() || i >= vars->size())
            continue;
        delete vars->takeAt(i);
        --candidateCount;
        change = 2;
        // Called once per removal, straight after it, so that i refers to the list as it stood
        // just before that one variable left.
        updateErrorVarIDs_Delete(vars, i);
    }
    updateControls();
    processListBox();
}

bool DlgVarListEditor::processEdit()
{
    if (!vars || currentRow < 0 || currentRow >= vars->size())
        return false;
    const int before = change;
    QStringList candidates;
    // The position in this list is the error-variable id that the properties dialog works with, so
    // the order must be that of the leading rows.
    for (int i = 0; i < candidateCount && i < vars->size(); ++i)
        candidates << vars->at(i)->fullLabel(false, false);
    int result = 0;
    DlgVarProperties properties(this, candidates, vars->at(currentRow), !context, &result);
    if (properties.exec() != QDialog::Accepted)
        return false;
    refreshList(currentRow);
    // Replaces the level that refreshList() raised, and never lowers an earlier one. From 0, a
    // result of 1 gives 1 and a result of 3, both kinds of change, is capped to 2; from 2, a
    // result of 1 stays 2; an OK that changed nothing leaves the level alone.
    change = qMax(before, qMin(result, 2));
    return true;
}

void DlgVarListEditor::processNew()
{
    if (!vars || context)
        return;
    int choice = 0;
    DlgSelectRadioButton question(this, QStringLiteral("New Variable(s)"),
                                  {QStringLiteral("Define manually"), QStringLiteral("Select from another collection")},
                                  &choice, 400, 200);
    if (question.exec() != QDialog::Accepted)
        return;
    if (choice == 0)
        defineManually();
    else
        selectFromCollection();
}

void DlgVarListEditor::defineManually()
{
    auto* v = new QELVariable(QStringLiteral("New Variable"), QStringLiteral("unknown units"), 2,
                              QELQualityFlagSet::QEL, metaList ? V::METABASIC : V::BASIC, V::FLOAT);
    // A negative id marks a variable with no data in the collection; processSelectEmpty() counts
    // it as empty.
    v->setVarID(-1);
    // The variable joins the list before it is edited, because processEdit() works on the current
    // row of the list.
    vars->append(v);
    ++candidateCount;
    const int before = change;
    updateControls();
    // Selecting the new row runs processListBox(), which sets currentRow to it. updateControls()
    // has connected the signal again by then.
    form.varList->setCurrentRow(vars->size() - 1);
    if (processEdit()) {
        change = 2;
    } else {
        // Undoes the append after a cancelled edit. The pointer leaves the list before the object
        // is deleted, since updateControls() below reads every element.
        vars->removeOne(v);
        delete v;
        --candidateCount;
        change = before;
    }
    updateControls();
    processListBox();
}

void DlgVarListEditor::selectFromCollection()
{
    const QString startDir = collection ? collection->rootDir() : QDir::homePath();
    QString path;
    if (!getFileNameDlg(appWin(), QStringLiteral("Open ..."), 1, QStringLiteral("Collection Files (*.qel)"), startDir,
                        path, false, QString()))
        return;
    const QList<DescribedVariable> described = describedVariables(path, metaList);
    QStringList items;
    QList<int> ids;
    QStringList unreadable;
    for (int k = 0; k < described.size(); ++k) {
        const DescribedVariable& d = described.at(k);
        const QString label = toQString(QELCompositeLabel(d.name, d.units).label());
        if (d.readable) {
            // Labels and ids grow together, each id being the position in described. If variable 1
            // of 0 to 2 is unreadable, two labels are offered with the ids 0 and 2, so the choice
            // still finds the right entry.
            items << label;
            ids << k;
        } else {
            unreadable << label;
        }
    }
    // The path is inserted last, so a percent sign with a digit in it is not taken for a
    // placeholder.
    if (!unreadable.isEmpty())
        messageBox(appWin(), QStringLiteral("Select New Variable(s)"),
                   QStringLiteral("%1 variable(s) of %2 could not be read and are not offered.")
                       .arg(unreadable.size())
                       .arg(QDir::toNativeSeparators(path)),
                   unreadable.join(QLatin1Char('\n')), QMessageBox::Warning);
    QList<int> chosen;
    if (!selectItemsDlg(this, QStringLiteral("Select New Variable(s)"), items, ids, &chosen, -1) || chosen.isEmpty())
        return;
    // From here on the list changes; cancelling either dialog or choosing nothing has returned
    // before this and left list and level alone.
    for (int id : qAsConst(chosen)) {
        if (id < 0 || id >= described.size() || !described.at(id).readable)
            continue;
        vars->append(described.at(id).newVariable());
        ++candidateCount;
    }
    change = 2;
    updateControls();
    processListBox();
}

void DlgVarListEditor::processSelectEmpty()
{
    if (!collection || !vars)
        return;
    const QELCollectionInventory* inventory = collection->collectionInventory();
    const int primary = collection->primaryVarID();
    // By the variables' ids, the positions they had when the dialog opened: rows move.
    for (int i = 0; i < form.varList->count() && i < vars->size(); ++i) {
        const int id = vars->at(i)->varID();
        // Without an inventory only variables with a negative id count as empty. The primary
        // variable is left out even when it has no data, as a selection with it would disable
        // Delete.
        const bool empty = id != primary && (id < 0 || (inventory && inventory->dataCount(id) == 0));
        // Also clears rows that are not empty, so the result replaces the earlier selection.
        form.varList->item(i)->setSelected(empty);
    }
    processListBox();
}

void DlgVarListEditor::accept()
{
    backups.clear();
    if (changeKind)
        *changeKind = change;
    RDialog::accept();
}

void DlgVarListEditor::reject()
{
    // At level 0 the list still holds its original objects and is left as it is. After a restore
    // its elements are new objects, so pointers taken to the old elements no longer point into the
    // list.
    if (change != 0 && vars) {
        vars->clear();
        for (const auto& backup : backups)
            vars->append(backup->createClone());
    }
    backups.clear();
    change = 0;
    if (changeKind)
        *changeKind = 0;
    RDialog::reject();
}
