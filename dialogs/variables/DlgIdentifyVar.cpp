/*
 * Lets the user pick one variable from a list and hands its id back through the caller's pointer.
 * The row number ties everything together: a list row and the entry of ids at the same index
 * describe the same variable. Clicks, arrow keys, the search box and its next and previous buttons
 * all end in setCurrentRow, which keeps current, the highlight and the OK button in step. The
 * closing slots write the result before the dialog ends.
 */
#include "dialogs/variables/DlgIdentifyVar.h"

#include "collops/RCollection.h"
#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "ui/RSearchBox.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

DlgIdentifyVar::DlgIdentifyVar(RMainWindowServices* parent, RCollection* collection, const QString& title,
                               const QString& label, int* id)
    : RDialog(parent ? parent->mainWidget() : nullptr), id(id)
{
    setObjectName(QStringLiteral("DlgIdentifyVar"));
    resize(480, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    auto* labelRow = new QHBoxLayout;
    form.txtLabel = new QLabel(this);
    form.txtLabel->setObjectName(QStringLiteral("txtLabel"));
    form.txtLabel->setMinimumSize(30, 20);
    // A role longer than the room beside the search field takes another line: it is read whole.
    form.txtLabel->setWordWrap(true);
    // The role label keeps the room it needs; the search field takes what is left, up to a limit.
    labelRow->addWidget(form.txtLabel, 1);
    form.searchBox = new RSearchBox(this);
    form.searchBox->setObjectName(QStringLiteral("searchBox"));
    form.searchBox->setMaximumWidth(220);
    labelRow->addWidget(form.searchBox);
    layout->addLayout(labelRow);

    form.listWidget = new QListWidget(this);
    form.listWidget->setObjectName(QStringLiteral("listWidget"));
    form.listWidget->setFont(listFont());
    form.listWidget->setFocusPolicy(Qt::ClickFocus);
    form.listWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.listWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    form.listWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    form.listWidget->setDropIndicatorShown(false);
    layout->addWidget(form.listWidget);

    const ButtonRow buttonRow = leftOkCancelRow(this, QStringLiteral("Not Available"), "notAvailableButton");
    form.notAvailableButton = buttonRow.left;
    form.okButton = buttonRow.ok;
    form.cancelButton = buttonRow.cancel;
    layout->addLayout(buttonRow.layout);
    setTabOrder(form.listWidget, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);

    setWindowTitle(title);
    const QString role = toQString(label);
    form.txtLabel->setText(QStringLiteral("Identify: ") + role);
    if (collection) {
        // Both calls must yield the same variables in the same order, because a row number is
        // later used as an index into ids. Without a collection both stay empty and no row can be
        // chosen.
        form.listWidget->addItems(collection->dataVarLabels(true, true, false, true));
        ids = collection->dataVarIdList(true, true);
    }

    // A null pointer, or an id that is not in the list, gives -1 and leads to the search by label
    // below.
    initial = id ? ids.indexOf(*id) : -1;
    // An empty label is left out because every text contains the empty string, so row 0 would be
    // preselected for no reason. With the rows "Depth", "Salinity" and "Salinity error", the label
    // "salinity" gives row 1, the first hit.
    if (initial < 0 && !role.isEmpty()) {
        for (int row = 0; row < form.listWidget->count(); ++row) {
            if (form.listWidget->item(row)->text().contains(role, Qt::CaseInsensitive)) {
                initial = row;
                break;
            }
        }
    }
    // Called directly because no signal is connected yet; it also gives the OK button its first
    // state.
    setCurrentRow(initial);

    connect(form.okButton, &QPushButton::clicked, this, &DlgIdentifyVar::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgIdentifyVar::reject);
    connect(form.notAvailableButton, &QPushButton::clicked, this, &DlgIdentifyVar::processNotAvailable);
    connect(form.listWidget, &QListWidget::clicked, this, &DlgIdentifyVar::processClick);
    connect(form.listWidget, &QListWidget::doubleClicked, this, &DlgIdentifyVar::processDoubleClick);
    // Without this the arrow keys would highlight one row while OK returned another.
    connect(form.listWidget, &QListWidget::currentRowChanged, this, &DlgIdentifyVar::setCurrentRow);
    connect(form.searchBox, &RSearchBox::searchTextChanged, this, &DlgIdentifyVar::performSearch);
    connect(form.searchBox, &RSearchBox::nextMatchClicked, this, &DlgIdentifyVar::findNextMatch);
    connect(form.searchBox, &RSearchBox::previousMatchClicked, this, &DlgIdentifyVar::findPreviousMatch);
}

void DlgIdentifyVar::setCurrentRow(int row)
{
    // A row past the end counts as no row, so that accept() can index ids with current unchecked.
    if (row >= ids.size())
        row = -1;
    current = row;
    {
        // Blocked, because the list's currentRowChanged is connected to this very method and would
        // call it again.
        const QSignalBlocker blocker(form.listWidget);
        form.listWidget->setCurrentRow(row);
        if (row < 0)
            form.listWidget->clearSelection();
    }
    if (row >= 0)
        form.listWidget->scrollToItem(form.listWidget->item(row));
    form.okButton->setEnabled(row >= 0);
}

// Also copes with a call while no row is current: the dialog then closes as rejected with -1. The
// id is written before the dialog closes, so the caller finds it as soon as exec() returns.
void DlgIdentifyVar::accept()
{
    if (current < 0) {
        if (id)
            *id = -1;
        QDialog::reject();
        return;
    }
    if (id)
        *id = ids.at(current);
    QDialog::accept();
}

void DlgIdentifyVar::reject()
{
    if (id)
        *id = -1;
    QDialog::reject();
}

void DlgIdentifyVar::processClick(const QModelIndex& index)
{
    // Clearing runs the search once more with an empty text, which returns to the initial row.
    form.searchBox->clear();
    // Must follow the clear, which would otherwise put the initial row back over the clicked one.
    setCurrentRow(index.isValid() ? index.row() : -1);
}

void DlgIdentifyVar::processDoubleClick(const QModelIndex& index)
{
    // A double click that hits no row cancels the dialog.
    if (!index.isValid()) {
        reject();
        return;
    }
    setCurrentRow(index.row());
    accept();
}

void DlgIdentifyVar::processNotAvailable()
{
    // Not through reject(), which would write -1 over the answer.
    if (id)
        *id = -2;
    QDialog::done(QDialog::Rejected);
}

// Collects the matching rows in ascending order and moves to the first. For "ox" in "Oxygen",
// "Depth", "Nitrogen oxide" the rows are 0 and 2. A text that matches nothing leaves the current
// row where it was and shows a count of 0.
void DlgIdentifyVar::performSearch(const QString& searchString)
{
    matches.clear();
    if (searchString.isEmpty()) {
        setCurrentRow(initial);
    } else {
        for (int row = 0; row < form.listWidget->count(); ++row) {
            if (form.listWidget->item(row)->text().contains(searchString, Qt::CaseInsensitive))
                matches.rows << row;
        }
    }
    form.searchBox->setMatchCount(matches.rows.size());
    if (!matches.rows.isEmpty())
        setCurrentRow(matches.first());
}

void DlgIdentifyVar::findNextMatch()
{
    // A negative answer means there is no match to go to, and the current row stays.
    const int row = matches.next();
    if (row >= 0)
        setCurrentRow(row);
}

void DlgIdentifyVar::findPreviousMatch()
{
    const int row = matches.previous();
    if (row >= 0)
        setCurrentRow(row);
}
