/*
 * Edits the caller's list of variable ids directly, with row i of the list widget standing for
 * entry i of that list. An operation changes the ids first, then rebuilds the rows and selects one
 * again, and that last step refreshes the current row and the button states which the next
 * operation relies on. A copy taken at construction is what cancelling puts back, and a count of
 * operations decides what OK reports. Saving only writes the ids out, so it leaves rows, count and
 * selection alone.
 */
#include "dialogs/variables/DlgOrderedVarList.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "dialogs/variables/VarOrderFile.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/host/RMainWindowServices.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <vector>

namespace {

const QString fileFilter = QStringLiteral("varorder Files (*.varorder)");

// Auto-default is off so that a focused button does not take over the Enter key; it stays with OK,
// which is built without this helper.
QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The order pointer is kept and written to until the dialog ends, so the list must outlive it.
// Parent, collection and order may each be null.
DlgOrderedVarList::DlgOrderedVarList(RMainWindowServices* parent, RCollection* collection, QList<int>* order,
                                     int selectId)
    : RDialog(parent ? parent->mainWidget() : nullptr), coll(collection), order(order)
{
    setObjectName(QStringLiteral("DlgOrderedVarList"));
    setWindowTitle(QStringLiteral("Display Order - Variables"));
    resize(500, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* body = new QHBoxLayout;
    form.listWidget = new QListWidget(this);
    form.listWidget->setObjectName(QStringLiteral("listWidget"));
    form.listWidget->setFont(listFont());
    form.listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows may be dragged out, but nothing is dropped: the buttons alone change the order.
    form.listWidget->setDragEnabled(true);
    form.listWidget->setDragDropMode(QAbstractItemView::DragOnly);
    form.listWidget->setAcceptDrops(false);
    body->addWidget(form.listWidget, 1);

    auto* buttons = new QVBoxLayout;
    form.topButton = makeButton(this, QStringLiteral("Top"), "topButton");
    form.topButton->setMinimumWidth(100);
    form.upButton = makeButton(this, QStringLiteral("Up"), "upButton");
    form.downButton = makeButton(this, QStringLiteral("Down"), "downButton");
    form.bottomButton = makeButton(this, QStringLiteral("Bottom"), "bottomButton");
    form.availSortButton = makeButton(this, QStringLiteral("Sort by Data\nAvailability"), "availSortButton");
    form.defaultOrderButton = makeButton(this, QStringLiteral("Default Order"), "defaultOrderButton");
    form.saveButton = makeButton(this, QStringLiteral("Save to File"), "saveButton");
    form.loadButton = makeButton(this, QStringLiteral("Load from File"), "loadButton");
    for (QPushButton* b : {form.topButton, form.upButton, form.downButton, form.bottomButton})
        buttons->addWidget(b);
    buttons->addSpacing(20);
    buttons->addWidget(form.availSortButton);
    buttons->addWidget(form.defaultOrderButton);
    buttons->addSpacing(20);
    buttons->addWidget(form.saveButton);
    buttons->addWidget(form.loadButton);
    buttons->addStretch();
    body->addLayout(buttons);
    layout->addLayout(body);

    auto* buttonRow = new QHBoxLayout;
    form.helpButton = makeButton(this, QStringLiteral("Help"), "helpButton");
    buttonRow->addWidget(form.helpButton);
    buttonRow->addStretch();
    form.okButton = new QPushButton(QStringLiteral("OK"), this);
    form.okButton->setObjectName(QStringLiteral("okButton"));
    form.okButton->setDefault(true);
    buttonRow->addWidget(form.okButton);
    form.cancelButton = makeButton(this, QStringLiteral("Cancel"), "cancelButton");
    buttonRow->addWidget(form.cancelButton);
    layout->addLayout(buttonRow);
    form.helpButton->hide();

    connect(form.topButton, &QPushButton::clicked, this, &DlgOrderedVarList::processTop);
    connect(form.upButton, &QPushButton::clicked, this, &DlgOrderedVarList::processUp);
    connect(form.downButton, &QPushButton::clicked, this, &DlgOrderedVarList::processDown);
    connect(form.bottomButton, &QPushButton::clicked, this, &DlgOrderedVarList::processBottom);
    connect(form.availSortButton, &QPushButton::clicked, this, &DlgOrderedVarList::processAvailSort);
    connect(form.defaultOrderButton, &QPushButton::clicked, this, &DlgOrderedVarList::processDefaultOrder);
    connect(form.saveButton, &QPushButton::clicked, this, &DlgOrderedVarList::processSave);
    connect(form.loadButton, &QPushButton::clicked, this, &DlgOrderedVarList::processLoad);
    connect(form.okButton, &QPushButton::clicked, this, &DlgOrderedVarList::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgOrderedVarList::reject);
    connect(form.listWidget, &QListWidget::itemSelectionChanged, this, &DlgOrderedVarList::processListBox);

    // Files belong to the collection formats that keep a "misc/" directory of their own; a run
    // without write access leaves the files of the one that has it alone.
    const bool withFiles = coll && coll->format() > QELGENERIC;
    // Loading needs only a fitting format, because it changes nothing but the list in memory.
    form.loadButton->setEnabled(withFiles);
    form.saveButton->setEnabled(withFiles && coll->currentAccessMode() == QEL::ReadWrite);

    // The copy must be taken before the first operation, since those overwrite the caller's list.
    if (order)
        original = *order;
    updateControls();
    processListBox();
    if (order && selectId >= 0) {
        // An id that is not in the order gives -1, and no row is selected.
        const int at = order->indexOf(selectId);
        if (at > 0)
            setCurrentRow(at);
    }
}

void DlgOrderedVarList::updateControls()
{
    // Clearing a list with a selected row would signal a selection change and run processListBox
    // on half-built rows. Callers therefore refresh the current row themselves afterwards.
    const QSignalBlocker blocker(form.listWidget);
    form.listWidget->clear();
    if (!order)
        return;
    for (int id : *order) {
        const QELVariable* var = coll ? coll->dataVar(id) : nullptr;
        // An id without a variable still gets a row, showing its number, because a skipped one
        // would shift the later rows against the order.
        form.listWidget->addItem(var ? toQString(var->fullLabel(false, true)) : QString::number(id));
    }
}

void DlgOrderedVarList::setCurrentRow(int row)
{
    // Row 0 of an empty list also lands here, as 0 >= 0, so operations may ask for row 0 without
    // checking the size.
    if (row < 0 || row >= form.listWidget->count()) {
        {
            const QSignalBlocker blocker(form.listWidget);
            form.listWidget->setCurrentRow(-1);
            form.listWidget->clearSelection();
        }
    } else {
        form.listWidget->setCurrentRow(row);
        form.listWidget->scrollToItem(form.listWidget->item(row));
    }
    // Called directly because the signal is blocked in the first branch and does not fire in the
    // second when the row was already selected. A second run does no harm, as it only reads the
    // widget again.
    processListBox();
}

void DlgOrderedVarList::processListBox()
{
    current = form.listWidget->currentRow();
    // Qt keeps current row and selection apart, so a row can be current without being selected;
    // that counts as no row.
    if (current >= 0 && !form.listWidget->item(current)->isSelected())
        current = -1;
    const int n = form.listWidget->count();
    // With 5 rows and row 4 current, Top and Up are enabled, while Down and Bottom are not, as 4 <
    // 4 fails.
    form.topButton->setEnabled(current > 0);
    form.upButton->setEnabled(current > 0);
    form.downButton->setEnabled(current >= 0 && current < n - 1);
    form.bottomButton->setEnabled(current >= 0 && current < n - 1);
}

void DlgOrderedVarList::finishOperation(int row)
{
    ++changes;
    // Rebuilding drops the selection, so the row can only be set after it.
    updateControls();
    setCurrentRow(row);
}

void DlgOrderedVarList::processTop()
{
    if (!order || current <= 0 || current >= order->size())
        return;
    // The entries above move down by one: 7, 8, 9 with row 2 current becomes 9, 7, 8.
    order->move(current, 0);
    finishOperation(0);
}

void DlgOrderedVarList::processUp()
{
    if (!order || current <= 0 || current >= order->size())
        return;
    order->swapItemsAt(current, current - 1);
    // The new row is worked out from the old current row before finishOperation replaces it.
    finishOperation(current - 1);
}

void DlgOrderedVarList::processDown()
{
    // The last row has nowhere to go, and an empty order gives a limit of -1, which stops every
    // row.
    if (!order || current < 0 || current >= order->size() - 1)
        return;
    order->swapItemsAt(current, current + 1);
    finishOperation(current + 1);
}

void DlgOrderedVarList::processBottom()
{
    if (!order || current < 0 || current >= order->size() - 1)
        return;
    // 7, 8, 9 with row 0 current becomes 8, 9, 7, and row 2 is selected.
    order->move(current, order->size() - 1);
    finishOperation(order->size() - 1);
}

// Replaces the whole list with the collection's own rather than sorting the present one, so
// earlier moves are lost unless the dialog is cancelled.
void DlgOrderedVarList::processDefaultOrder()
{
    if (!order || !coll)
        return;
    *order = coll->dataVarIdList(true, true);
    finishOperation(0);
}

void DlgOrderedVarList::processAvailSort()
{
    if (!order || !coll)
        return;
    const int n = coll->dataVarCount();
    const RCollectionInventory* inventory = coll->collectionInventory();
    std::vector<double> keys(static_cast<size_t>(n), 0.0);
    std::vector<int> sorted(static_cast<size_t>(n), 0);
    // Counts are negated so that an ascending sort puts the fullest variable first. Counts 5, 0,
    // 12 and -1 give keys -5, 0, -12 and 1, hence the order 2, 0, 1, 3; variables 2 and 0 have
    // values, 1 and 3 do not. Without an inventory all keys are 0 and no variable counts as having
    // values.
    for (int i = 0; i < n; ++i)
        keys[static_cast<size_t>(i)] = inventory ? -static_cast<double>(inventory->dataCount(i)) : 0.0;
    if (n > 0)
        indexx(n, keys.data(), sorted.data());
    QList<int> withValues, withoutValues;
    for (int i : sorted) {
        // Variables the inventory does not know (a count of -1) go with those without values
        // rather than out of the list.
        if (keys[static_cast<size_t>(i)] < 0)
            withValues.append(i);
        else
            withoutValues.append(i);
    }
    *order = withValues + coll->dataVarIdList(false, true) + withoutValues;
    finishOperation(0);
}

void DlgOrderedVarList::processSave()
{
    if (!order || !coll)
        return;
    QString path = QStringLiteral("default.varorder");
    if (!getFileNameDlg(appWin(), QStringLiteral("Save Variable Order ..."), 3, fileFilter, coll->miscDir(), path,
                        true, QString()))
        return;
    // "mine" becomes "mine.varorder"; the comparison is case-sensitive.
    if (!path.endsWith(QLatin1String(".varorder")))
        path += QLatin1String(".varorder");
    writeVarOrderFile(path, *order);
}

void DlgOrderedVarList::processLoad()
{
    if (!order || !coll)
        return;
    QString path;
    if (!getFileNameDlg(appWin(), QStringLiteral("Load Variable Order ..."), 0, fileFilter, coll->miscDir(), path,
                        false, QString()))
        return;
    // Read into a list of its own, so that a failed read leaves the order and the change count as
    // they were.
    QList<int> listed;
    if (!readVarOrderFile(path, &listed))
        return;
    // The id is remembered, not the row, because merging can move it: if 7 was in row 1 and ends
    // up in row 2, row 2 is selected. An id no longer present clears the selection.
    const int kept = current >= 0 && current < order->size() ? order->at(current) : -1;
    const bool hadRow = current >= 0;
    *order = mergedVarOrder(*order, listed);
    ++changes;
    updateControls();
    setCurrentRow(hadRow ? order->indexOf(kept) : -1);
}

void DlgOrderedVarList::accept()
{
    // Calls the base class's reject, which skips the restore below; with no operation counted
    // there is nothing to restore.
    if (changes > 0)
        QDialog::accept();
    else
        QDialog::reject();
}

void DlgOrderedVarList::reject()
{
    // Restored before the dialog ends, so the caller finds the old ids on return. Qt also comes
    // here for Escape and the window's close control. The change count is not reset.
    if (order)
        *order = original;
    QDialog::reject();
}
