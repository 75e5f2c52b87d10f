/*
 * Picks one row from a list of variables, helped by a search box, together with a reverse flag.
 * The caller's row and flag are copied at construction, and the search and the check box keep
 * referring to these copies. Clicks and search hits go through setCurrentRow, which keeps the
 * check box in step with the row. The caller's variables are written in accept and not before, so
 * they must outlive the dialog.
 */
#include "dialogs/views/DlgSelectAxisVar.h"

#include "ui/ButtonRow.h"
#include "ui/ListFont.h"
#include "util/host/RMainWindowServices.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DlgSelectAxisVar::DlgSelectAxisVar(RMainWindowServices* mainWindow, const QString& label, const QList<QString>& labels,
                                   int* rowInOut, bool* reversedInOut)
    : QDialog(mainWindow ? mainWindow->mainWidget() : nullptr, Qt::WindowTitleHint), RScriptedDialog(mainWindow),
      row(rowInOut), reversed(reversedInOut), callerRow(rowInOut ? *rowInOut : -1),
      callerReversed(reversedInOut && *reversedInOut)
{
    setObjectName(QStringLiteral("DlgSelectAxisVar"));
    setWindowTitle(QStringLiteral("Select Variable"));
    resize(360, 420);
    auto* layout = new QVBoxLayout(this);

    auto* labelRow = new QHBoxLayout;
    ui.txtLabel = new QLabel(QStringLiteral("TextLabel"), this);
    ui.txtLabel->setObjectName(QStringLiteral("txtLabel"));
    labelRow->addWidget(ui.txtLabel);
    labelRow->addStretch();
    ui.searchBox = new RSearchBox(this);
    ui.searchBox->setObjectName(QStringLiteral("searchBox"));
    labelRow->addWidget(ui.searchBox);
    layout->addLayout(labelRow);

    ui.listWidget = new QListWidget(this);
    ui.listWidget->setObjectName(QStringLiteral("listWidget"));
    ui.listWidget->setFont(listFont());
    ui.listWidget->setAlternatingRowColors(true);
    layout->addWidget(ui.listWidget);
    // Together with the "&" put before the label below, this makes the label's first letter a
    // shortcut to the list: "Depth" gives Alt+D.
    ui.txtLabel->setBuddy(ui.listWidget);

    ui.cbReverse_2 = new QCheckBox(QStringLiteral("Reverse range"), this);
    ui.cbReverse_2->setObjectName(QStringLiteral("cbReverse_2"));
    layout->addWidget(ui.cbReverse_2);

    const ButtonRow buttons = okCancelRow(this);
    ui.okButton = buttons.ok;
    ui.cancelButton = buttons.cancel;
    layout->addLayout(buttons.layout);
    connect(ui.okButton, &QPushButton::clicked, this, &DlgSelectAxisVar::accept);
    connect(ui.cancelButton, &QPushButton::clicked, this, &DlgSelectAxisVar::reject);

    connect(ui.listWidget, &QListWidget::clicked, this, &DlgSelectAxisVar::varListClicked);
    connect(ui.listWidget, &QListWidget::doubleClicked, this, &DlgSelectAxisVar::accept);
    connect(ui.searchBox, &RSearchBox::searchTextChanged, this, &DlgSelectAxisVar::performSearch);
    connect(ui.searchBox, &RSearchBox::nextMatchClicked, this, &DlgSelectAxisVar::findNextMatch);
    connect(ui.searchBox, &RSearchBox::previousMatchClicked, this, &DlgSelectAxisVar::findPreviousMatch);

    ui.txtLabel->setText(QStringLiteral("&") + label);
    ui.listWidget->addItems(labels);
    // The items must already be in the list for the row to exist. Without a caller's row nothing
    // is selected here and the box stays unchecked.
    if (callerRow >= 0)
        setCurrentRow(callerRow);
}

int DlgSelectAxisVar::exec()
{
    if (!parentWindow || parentWindow->isBatchMode()) {
        reject();
        return result();
    }
    bool ended = false;
    // result() is 0 both for a rejected dialog and for one still open, so the finished signal is
    // what tells them apart.
    const QMetaObject::Connection watch = connect(this, &QDialog::finished, this, [&ended] { ended = true; });
    const bool answer = parentWindow->answerDialog(*this);
    // The lambda refers to a local variable, so the connection must not outlive this call.
    disconnect(watch);
    if (!ended) {
        if (answer)
            accept();
        else
            reject();
    }
    return result();
}

void DlgSelectAxisVar::setCurrentRow(int current)
{
    ui.listWidget->setCurrentRow(current);
    updateReversedBox();
}

void DlgSelectAxisVar::updateReversedBox()
{
    // Overwrites a tick the user made. If the caller came with row 2 reversed, row 5 shows the box
    // cleared and a return to row 2 ticks it again.
    ui.cbReverse_2->setChecked(ui.listWidget->currentRow() == callerRow && callerReversed);
}

void DlgSelectAxisVar::accept()
{
    const int current = ui.listWidget->currentRow();
    if (reversed)
        *reversed = ui.cbReverse_2->isChecked();
    // Written even when no row is current, so the caller then finds -1 along with the Rejected
    // result.
    if (row)
        *row = current;
    if (current < 0)
        reject();
    else
        QDialog::accept();
}

void DlgSelectAxisVar::varListClicked()
{
    // Must be read before the search is cleared. With caller's row 2 and a click on row 7,
    // clearing runs performSearch with an empty text and selects row 2; the saved 7 is then
    // restored.
    const int clicked = ui.listWidget->currentRow();
    // Clearing a search jumps back to the caller's row first.
    ui.searchBox->clear();
    setCurrentRow(clicked);
}

// Collects matching rows in ascending order, ignoring case and matching anywhere in the text:
// "temp" finds both "Temperature" and "Potential Temp". The first hit becomes current. Without a
// hit the current row stays, and an empty text returns to the caller's row with a match count of
// 0.
void DlgSelectAxisVar::performSearch(const QString& searchString)
{
    matches.clear();
    if (searchString.isEmpty()) {
        setCurrentRow(callerRow);
    } else {
        for (int r = 0; r < ui.listWidget->count(); ++r) {
            if (ui.listWidget->item(r)->text().contains(searchString, Qt::CaseInsensitive))
                matches.rows << r;
        }
    }
    ui.searchBox->setMatchCount(matches.rows.size());
    if (!matches.rows.isEmpty())
        setCurrentRow(matches.first());
}

void DlgSelectAxisVar::findNextMatch()
{
    const int next = matches.next();
    // A negative result means there is no match to go to, and the current row stays.
    if (next >= 0)
        setCurrentRow(next);
}

void DlgSelectAxisVar::findPreviousMatch()
{
    const int previous = matches.previous();
    if (previous >= 0)
        setCurrentRow(previous);
}
