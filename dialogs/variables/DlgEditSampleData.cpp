/*
 * Lets the user change the values, errors and flags of one sample, one row per data variable, and
 * stores them together on OK. The constructor copies the sample into arrays indexed by row; these
 * arrays hold the truth, and the table model is only a text rendering that updateTableData()
 * rebuilds from them. Each edit method changes the arrays, marks the row as changed and queues a
 * record of the step. accept() then moves the marked rows into the station, writes it once and
 * writes the queued records after that.
 */
#include "dialogs/variables/DlgEditSampleData.h"

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/variables/EditTableColumns.h"
#include "dialogs/variables/StationChangeRecord.h"
#include "ui/ButtonRow.h"
#include "ui/DlgSelectItem.h"
#include "ui/DlgStdDisplayTable.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The negated comparison is deliberate in effect: NaN compares false with everything, so it counts
// as missing along with missDOUBLE itself and whatever lies below it.
bool isMissing(double value)
{
    return !(value > QEL::missDOUBLE);
}

// Six significant digits are for display only: 34.56789 becomes "34.5679". Text from here must not
// be parsed back into the arrays unless the user has changed it.
QString gText(double value)
{
    return isMissing(value) ? QString() : QString::number(value, 'g', 6);
}

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Keeps Enter from pressing the button while it has the focus, as an auto-default button in a
    // QDialog would.
    b->setAutoDefault(false);
    return b;
}

QWidget* dialogParent(RMainWindowServices* window)
{
    return window ? window->mainWidget() : nullptr;
}

} // namespace

// The order matters: sample and collection settings are read first, then the arrays are filled,
// then the model is built from them, and the signals are connected last, so no slot runs on a
// half-built dialog.
DlgEditSampleData::DlgEditSampleData(RMainWindowServices* parent, RStation* station, RCollection* collection,
                                     RView* view)
    : RDialog(dialogParent(parent)), station(station), collection(collection), view(view)
{
    setObjectName(QStringLiteral("DlgEditSampleData"));
    resize(600, 560);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    form.groupBox1 = new QGroupBox(QStringLiteral("Data"), this);
    form.groupBox1->setObjectName(QStringLiteral("groupBox1"));
    auto* dataColumn = new QVBoxLayout(form.groupBox1);
    form.searchBox = new RSearchBox(form.groupBox1);
    form.searchBox->setObjectName(QStringLiteral("searchBox"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addStretch();
    searchRow->addWidget(form.searchBox);
    dataColumn->addLayout(searchRow);
    form.tbl = new QTableView(form.groupBox1);
    form.tbl->setObjectName(QStringLiteral("tbl"));
    form.tbl->setFont(listFont());
    form.tbl->setTabKeyNavigation(false);
    form.tbl->setWordWrap(false);
    dataColumn->addWidget(form.tbl);
    form.readOnlyLabel = new QLabel(QStringLiteral("Read-only collection: changes cannot be stored."), form.groupBox1);
    form.readOnlyLabel->setObjectName(QStringLiteral("readOnlyLabel"));
    dataColumn->addWidget(form.readOnlyLabel);
    grid->addWidget(form.groupBox1, 0, 0);

    auto* editColumn = new QVBoxLayout;
    form.cvalButton = button(this, QStringLiteral("Change Value"), "cvalButton");
    form.cvalButton->setMinimumWidth(160);
    form.cerrButton = button(this, QStringLiteral("Change Error Value"), "cerrButton");
    form.deleteButton = button(this, QStringLiteral("Delete Value"), "deleteButton");
    form.delErrButton = button(this, QStringLiteral("Delete Error Value"), "delErrButton");
    form.cqfButton = button(this, QStringLiteral("Change Quality Flag"), "cqfButton");
    editColumn->addSpacing(18);
    editColumn->addWidget(form.cvalButton);
    editColumn->addWidget(form.cerrButton);
    editColumn->addSpacing(24);
    editColumn->addWidget(form.deleteButton);
    editColumn->addWidget(form.delErrButton);
    editColumn->addSpacing(24);
    editColumn->addWidget(form.cqfButton);
    editColumn->addStretch();
    grid->addLayout(editColumn, 0, 1);

    grid->addWidget(sunkenLine(this), 1, 0, 1, 2);
    const ButtonRow buttons = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = buttons.left;
    form.okButton = buttons.ok;
    form.cancelButton = buttons.cancel;
    grid->addLayout(buttons.layout, 2, 0, 1, 2);
    setTabOrder(form.tbl, form.cvalButton);
    setTabOrder(form.cvalButton, form.deleteButton);
    setTabOrder(form.deleteButton, form.cqfButton);
    setTabOrder(form.cqfButton, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    setTabOrder(form.cancelButton, form.helpButton);

    if (view) {
        stationId = view->currentStation;
        sample = view->currentSample;
    }
    const int sampleCount = station ? station->sampleCount() : 0;
    // sample counts from 0, the title from 1: sample 4 of 20 is shown as "5 / 20".
    setWindowTitle(QStringLiteral("Edit Sample Data - %1 / %2").arg(sample + 1).arg(sampleCount));
    if (collection) {
        rows = collection->dataVarCount();
        primaryId = collection->primaryVarID();
        if (const QELVariable* primary = collection->primaryVar()) {
            primaryLabel = toQString(primary->fullLabel(false, false));
            primaryDecimals = primary->decimalCount(0);
        }
        withErrors = collection->keepsErrorValues();
        readOnly = collection->currentAccessMode() != QEL::ReadWrite || !collection->canWriteStations();
    }
    // Guards each access to the station's arrays below, and later decides whether editing is
    // allowed at all.
    const bool validSample = station && sample >= 0 && sample < sampleCount;

    // These four arrays and strings run parallel, with one entry per data variable, so a row
    // number indexes any of them.
    values.assign(std::size_t(rows), QEL::missDOUBLE);
    errors.assign(std::size_t(rows), QEL::missDOUBLE);
    flags.assign(std::size_t(rows), 0);
    changed.assign(std::size_t(rows), false);
    for (int r = 0; r < rows; ++r) {
        const QELVariable* v = rowVar(r);
        QString text;
        if (v && validSample) {
            const std::size_t i = std::size_t(r);
            // Each value is copied at once: the station's arrays may move on the next request.
            if (const double* stored = station->data(v, false))
                values[i] = stored[sample];
            if (const double* stored = station->errorData(v))
                errors[i] = stored[sample];
            const char* storedFlags = station->qfData(v);
            // Without stored flags the default is derived from the value, so values[i] has to be
            // filled before this line.
            flags[i] = storedFlags ? storedFlags[sample] : v->defaultQfVal(values[i]);
            // Only a variable that is not numeric keeps its content in strings; for a numeric one
            // the entry stays empty and valueText() formats values[i] instead.
            if (!v->isNumeric())
                text = station->stringValue(v, sample, nullptr, -1, false);
        } else if (v) {
            // A variable without a valid sample is shown as missing. Where there is no variable
            // either, the flag stays 0 and updateTableData() leaves its cell blank.
            flags[std::size_t(r)] = v->missQfVal();
        }
        // Appended for each row, even when empty, or the later entries would slip out of step with
        // the row numbers.
        strings << text;
    }

    model = new QStandardItemModel(rows, 4, this);
    for (int r = 0; r < rows; ++r) {
        const QELVariable* v = rowVar(r);
        model->setItem(r, 0, new QStandardItem(v ? toQString(v->fullLabel(false, false)) : QString()));
        // Each cell gets its item here because updateTableData() and performSearch() use
        // model->item() without a null check.
        for (int c = 1; c < 4; ++c)
            model->setItem(r, c, new QStandardItem);
    }
    model->setHorizontalHeaderLabels(
        {QStringLiteral("Variable"), QStringLiteral("Value"), QStringLiteral("Error Value"), QStringLiteral("QF")});
    selection = new QItemSelectionModel(model, this);
    form.tbl->setModel(model);
    form.tbl->setSelectionModel(selection);
    form.tbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form.tbl->horizontalHeader()->setHighlightSections(false);
    form.tbl->verticalHeader()->setHighlightSections(false);
    form.tbl->horizontalHeader()->setMinimumSectionSize(0);
    // Typing into a cell would change the model but not the arrays, and accept() would not see it.
    // Edits therefore go through the buttons only.
    form.tbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.tbl->setSelectionBehavior(QAbstractItemView::SelectRows);
    form.tbl->setSelectionMode(QAbstractItemView::SingleSelection);
    updateTableData();
    setTableWidgetRowHeights(form.tbl, 75);

    if (!withErrors) {
        form.cerrButton->hide();
        form.delErrButton->hide();
    }
    // Values that cannot be stored are shown, not edited.
    form.readOnlyLabel->setVisible(readOnly);
    // Set after the label was shown or hidden, because the label speaks of a read-only collection.
    // With an invalid sample the dialog is just as locked, but the label does not blame the
    // collection for it.
    readOnly = readOnly || !validSample;
    form.okButton->setEnabled(!readOnly);
    // The selection signals are not connected yet, so the buttons need this call for their first
    // state.
    updateEditControls();

    enableHelp(form.helpButton, QStringLiteral("IDH_EditData"));
    connect(form.okButton, &QPushButton::clicked, this, &DlgEditSampleData::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgEditSampleData::reject);
    connect(form.cvalButton, &QPushButton::clicked, this, &DlgEditSampleData::valChange);
    connect(form.cerrButton, &QPushButton::clicked, this, &DlgEditSampleData::errorValChange);
    connect(form.deleteButton, &QPushButton::clicked, this, &DlgEditSampleData::processDelete);
    connect(form.delErrButton, &QPushButton::clicked, this, &DlgEditSampleData::processErrorDelete);
    connect(form.cqfButton, &QPushButton::clicked, this, &DlgEditSampleData::qfChange);
    connect(selection, &QItemSelectionModel::selectionChanged, this, &DlgEditSampleData::updateEditControls);
    connect(selection, &QItemSelectionModel::currentChanged, this, &DlgEditSampleData::updateEditControls);
    connect(form.searchBox, &RSearchBox::searchTextChanged, this, &DlgEditSampleData::performSearch);
    connect(form.searchBox, &RSearchBox::nextMatchClicked, this, &DlgEditSampleData::findNextMatch);
    connect(form.searchBox, &RSearchBox::previousMatchClicked, this, &DlgEditSampleData::findPreviousMatch);
}

// Both objects are also children of the dialog; deleting a QObject takes it off its parent's list,
// so they are not deleted a second time.
DlgEditSampleData::~DlgEditSampleData()
{
    // The table lets go of the models before they go.
    form.tbl->setModel(nullptr);
    delete selection;
    delete model;
}

// Gives null for a row out of range or without a collection, so callers may pass any number, -1
// included, and test the result only.
QELVariable* DlgEditSampleData::rowVar(int row) const
{
    return collection && row >= 0 && row < rows ? collection->dataVar(row) : nullptr;
}

bool DlgEditSampleData::isNumericRow(int row) const
{
    const QELVariable* v = rowVar(row);
    return v && v->isNumeric();
}

// Goes by the current cell, not by the selected rows. A result of 0 or more means that rowVar()
// found a variable there, which is why the edit methods use its pointer without a further test.
int DlgEditSampleData::currentRow() const
{
    const QModelIndex current = selection->currentIndex();
    return current.isValid() && rowVar(current.row()) ? current.row() : -1;
}

QString DlgEditSampleData::varLabel(int row) const
{
    const QELVariable* v = rowVar(row);
    return v ? toQString(v->fullLabel(false, false)) : QString();
}

// Picks the array that holds the row's content. A missing number gives an empty text, the same as
// an empty string value.
QString DlgEditSampleData::valueText(int row) const
{
    return isNumericRow(row) ? gText(values[std::size_t(row)]) : strings.at(row);
}

// Errors exist for numeric variables only; other rows show an empty cell.
QString DlgEditSampleData::errorText(int row) const
{
    return isNumericRow(row) ? gText(errors[std::size_t(row)]) : QString();
}

// The primary value with its variable's own number of decimals, read from the array and so
// including edits not yet stored. With two decimals 10.5 gives "10.50" here, but "10.5" in
// primaryShortText(). No primary variable or a missing value gives an empty text.
QString DlgEditSampleData::primaryFixedText() const
{
    if (primaryId < 0 || primaryId >= rows || isMissing(values[std::size_t(primaryId)]))
        return QString();
    return QString::number(values[std::size_t(primaryId)], 'f', primaryDecimals);
}

QString DlgEditSampleData::primaryShortText() const
{
    return primaryId < 0 || primaryId >= rows ? QString() : gText(values[std::size_t(primaryId)]);
}

// Rewrites columns 1 to 3 of all rows from the arrays; column 0 holds the labels and stays. It has
// to follow each change to the arrays, since the table has no other way to learn of it.
void DlgEditSampleData::updateTableData()
{
    for (int r = 0; r < rows; ++r) {
        model->item(r, 1)->setText(valueText(r));
        model->item(r, 2)->setText(errorText(r));
        const char flag = flags[std::size_t(r)];
        model->item(r, 3)->setText(flag ? QString(QChar::fromLatin1(flag)) : QString());
    }
}

// Clears the selection even when the row is out of range, as it is for row 0 of an empty table.
// The buttons are updated by hand at the end because moving to the cell that is already current
// sends no currentChanged.
void DlgEditSampleData::setCurrentItem(int row, int column)
{
    selection->clearSelection();
    if (row >= 0 && row < rows) {
        const QModelIndex cell = model->index(row, column);
        selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        form.tbl->scrollTo(cell);
    }
    updateEditControls();
}

// Runs on selection signals and also after each edit, since an edit can change what is allowed
// without moving the selection: deleting a value turns the error buttons off.
void DlgEditSampleData::updateEditControls()
{
    const int row = readOnly ? -1 : currentRow();
    const bool current = row >= 0;
    form.cvalButton->setEnabled(current);
    form.deleteButton->setEnabled(current);
    form.cqfButton->setEnabled(current);
    // An error can be edited only beside an existing number, so the value is tested here and not
    // the error. A row whose error is missing can still be given one.
    const bool errorsEditable = current && withErrors && isNumericRow(row) && !isMissing(values[std::size_t(row)]);
    form.cerrButton->setEnabled(errorsEditable);
    form.delErrButton->setEnabled(errorsEditable);
}

// tags and texts are filled together, so entry k of one belongs to entry k of the other. Nothing
// reaches the collection until accept() has stored the data.
void DlgEditSampleData::appendRecord(const QString& tag, const QString& text)
{
    tags << tag;
    texts << text;
}

// Changes the value in the arrays only. Leaving the prompt, confirming the offered text or
// entering something unusable ends the method before anything is marked or recorded.
void DlgEditSampleData::valChange()
{
    const int row = readOnly ? -1 : currentRow();
    if (row < 0)
        return;
    const std::size_t i = std::size_t(row);
    QELVariable* v = rowVar(row);
    // Taken before the arrays change, because valueText() reads them and the record needs the
    // former text.
    const QString oldText = valueText(row);
    const QString prompt = QStringLiteral("%1 @ %2 = %3:\t\t\t").arg(varLabel(row), primaryLabel, primaryFixedText());
    QString entered = oldText;
    if (!getTextDlg(appWin(), QStringLiteral("Enter new data value"), prompt, &entered))
        return;
    // Confirming the offered text is no edit: its 6 digits must not replace the stored value.
    if (entered == oldText)
        return;
    if (v->isNumeric()) {
        bool ok = false;
        const double value = entered.trimmed().toDouble(&ok);
        if (!ok || !isDifferent(value, values[i], 1e-9))
            return;
        values[i] = value;
    } else {
        strings[row] = entered;
    }
    // An emptied text is a missing value, whose flag is the missing-value flag.
    flags[i] = !v->isNumeric() && entered.isEmpty() ? v->missQfVal() : v->defaultQfVal();
    // The new value has taken a default flag just above, replacing one chosen earlier. A special
    // flag therefore has to be set after the value, through qfChange().
    changed[i] = true;
    // The five texts go in with a single arg() call, which replaces all markers in one pass; a
    // "%1" typed by the user stays as it is. Chained calls would replace it.
    appendRecord(QStringLiteral("EDITDATA"),
                 QStringLiteral("%1 @ %2 = {%3:%4} -> %5")
                     .arg(varLabel(row), primaryLabel, primaryFixedText(), oldText, entered));
    updateTableData();
    updateEditControls();
}

// Works like valChange() for the error array, but leaves the value and its flag as they are.
void DlgEditSampleData::errorValChange()
{
    const int row = readOnly || !withErrors ? -1 : currentRow();
    if (row < 0 || !isNumericRow(row))
        return;
    const std::size_t i = std::size_t(row);
    const QString oldText = errorText(row);
    const QString prompt = QStringLiteral("%1 @ %2 = %3:\t\t\t").arg(varLabel(row), primaryLabel, primaryFixedText());
    QString entered = oldText;
    if (!getTextDlg(appWin(), QStringLiteral("Enter new error value"), prompt, &entered) || entered == oldText)
        return;
    bool ok = false;
    const double error = entered.trimmed().toDouble(&ok);
    // A text that was altered but means the same number, such as "0.50" for 0.5, is no edit
    // either.
    if (!ok || !isDifferent(error, errors[i], 1e-9))
        return;
    errors[i] = error;
    changed[i] = true;
    appendRecord(QStringLiteral("EDITERRORDATA"),
                 QStringLiteral("%1 @ %2 = {%3:%4} -> %5")
                     .arg(varLabel(row), primaryLabel, primaryFixedText(), oldText, entered));
    updateTableData();
    updateEditControls();
}

// Deleting means storing the missing value, or an empty text, in the row; the variable and the
// sample remain. The question is asked with No as its preset answer.
void DlgEditSampleData::processDelete()
{
    const int row = readOnly ? -1 : currentRow();
    if (row < 0)
        return;
    if (yesNoQuery(appWin(), windowTitle(), QStringLiteral("Really want to delete %1 value?").arg(varLabel(row)),
                   RMainWindowServices::No, false)
        != RMainWindowServices::Yes)
        return;
    const std::size_t i = std::size_t(row);
    QELVariable* v = rowVar(row);
    const QString oldText = valueText(row);
    if (v->isNumeric())
        values[i] = QEL::missDOUBLE;
    else
        strings[row].clear();
    // Value and flag change together, so that a missing value does not keep the flag of the value
    // it replaced.
    flags[i] = v->missQfVal();
    changed[i] = true;
    appendRecord(QStringLiteral("DELETEDATA"),
                 QStringLiteral("%1 @ %2 = {%3:%4}").arg(varLabel(row), primaryLabel, primaryShortText(), oldText));
    updateTableData();
    updateEditControls();
}

// Only the error becomes missing; the flag belongs to the value and is not touched.
void DlgEditSampleData::processErrorDelete()
{
    const int row = readOnly || !withErrors ? -1 : currentRow();
    if (row < 0 || !isNumericRow(row))
        return;
    if (yesNoQuery(appWin(), windowTitle(), QStringLiteral("Really want to delete %1 error value?").arg(varLabel(row)),
                   RMainWindowServices::No, false)
        != RMainWindowServices::Yes)
        return;
    const std::size_t i = std::size_t(row);
    const QString oldText = errorText(row);
    errors[i] = QEL::missDOUBLE;
    changed[i] = true;
    appendRecord(QStringLiteral("DELETEERRORDATA"),
                 QStringLiteral("%1 @ %2 = {%3:%4}").arg(varLabel(row), primaryLabel, primaryShortText(), oldText));
    updateTableData();
    updateEditControls();
}

// Replaces the flag alone. The user picks from the scheme of the row's variable, so the flag comes
// from that variable's own set.
void DlgEditSampleData::qfChange()
{
    const int row = readOnly ? -1 : currentRow();
    if (row < 0)
        return;
    const std::size_t i = std::size_t(row);
    const QELQualityFlagSet scheme = rowVar(row)->qfSet();
    int chosen = scheme.safeIndexOf(flags[i]);
    {
        DlgSelectItem choice(this, QStringLiteral("Edit Quality Flag"), QStringLiteral("Select new quality flag"),
                             scheme.descriptions(), &chosen, 440, 520);
        if (choice.exec() == 0)
            return;
    }
    const char newFlag = scheme.qfVal(chosen);
    // Choosing the same flag again is recorded as well: the user confirmed it.
    appendRecord(QStringLiteral("EDITFLAGS"),
                 QStringLiteral("%1 @ %2 = {%3:%4} -> %5")
                     .arg(varLabel(row), primaryLabel, primaryShortText(), QString(QChar::fromLatin1(flags[i])),
                          QString(QChar::fromLatin1(newFlag))));
    // Comes after the record, which still reads the former flag from this entry.
    flags[i] = newFlag;
    changed[i] = true;
    updateTableData();
    updateEditControls();
}

// Throws away what accept() has set in the station but not stored. The dialog's arrays are copies,
// so the user's edits and their records outlive this and can be tried again with OK.
void DlgEditSampleData::rereadStation()
{
    // A loaded station is not read again unless it is cleared first.
    if (station && stationId >= 0) {
        station->clear();
        station->readData(stationId);
    }
}

// Moves the marked rows into the station, writes the station once and then writes the queued
// records. Records come last, so that none describes a change that failed to be stored.
void DlgEditSampleData::accept()
{
    // Each edit method that marks a row also queues a record, so an empty list means that nothing
    // was changed and OK acts like Cancel.
    if (readOnly || tags.isEmpty() || !station || !collection) {
        reject();
        return;
    }
    // Every changed row is set before anything is written: one that fails leaves the collection
    // as it was and the edits in the dialog.
    for (int r = 0; r < rows; ++r) {
        const std::size_t i = std::size_t(r);
        if (!changed[i])
            continue;
        // Not null here: a row is marked only by an edit method, and those stop unless
        // currentRow() found a variable.
        const QELVariable* v = rowVar(r);
        QEL::Status status = QEL::NoErr;
        if (v->isNumeric()) {
            // Value and flag go first; the error is tried only if they were taken, so status still
            // holds the first failure when the message is built.
            status = station->setRawValue(v, sample, values[i], flags[i]);
            if (status == QEL::NoErr && withErrors)
                status = station->setRawErrorValue(v, sample, errors[i]);
        } else {
            status = station->setStringValue(v, sample, strings.at(r), flags[i], false);
        }
        if (status != QEL::NoErr) {
            rereadStation();
            messageBox(appWin(), windowTitle(), QStringLiteral("%1 could not be set.").arg(varLabel(r)),
                       RMainWindowServices::errorMsgFromStatus(status, collection->filePath()),
                       RMainWindowServices::Warning);
            return;
        }
    }
    // A failed write undoes the station in memory as well, so it does not differ from what the
    // collection holds.
    const QEL::Status status = station->writeData(stationId, true, true);
    if (status != QEL::NoErr) {
        rereadStation();
        if (RMainWindowServices* window = appWin())
            window->errorMessage(RMainWindowServices::errorMsgFromStatus(status, collection->filePath()));
        return;
    }
    bool recorded = true;
    // The call stands left of the &&, so each record is attempted even after one has failed. With
    // the operands swapped, the first failure would skip the rest.
    for (int k = 0; k < tags.size(); ++k)
        recorded = writeStationChangeRecord(collection, tags.at(k), texts.at(k), station) && recorded;
    if (!recorded)
        messageBox(appWin(), windowTitle(),
                   QStringLiteral("The data were stored, but their change record could not be written."), QString(),
                   RMainWindowServices::Warning);
    // Reached with or without the warning, since the data are already stored and staying open
    // would offer to store them again.
    RDialog::accept();
}

// Builds the match list anew for each search text and moves to the first hit. An empty text resets
// the count and returns to the first row; a text without hits leaves the current row where it is.
void DlgEditSampleData::performSearch(const QString& searchString)
{
    matches.clear();
    matchColumns.clear();
    if (searchString.isEmpty()) {
        form.searchBox->setMatchCount(0);
        setCurrentItem(0, 0);
        return;
    }
    for (int r = 0; r < rows; ++r) {
        // Stops at the first column that contains the text, so a row counts once: with hits in
        // columns 0 and 3 it is one match, shown at column 0. That also keeps matchColumns
        // parallel to matches.rows.
        for (int c = 0; c < 4; ++c) {
            if (model->item(r, c)->text().contains(searchString, Qt::CaseInsensitive)) {
                matches.rows << r;
                matchColumns << c;
                break;
            }
        }
    }
    form.searchBox->setMatchCount(matches.rows.size());
    // Has to run before matches.position is used below, because position must belong to the row
    // just returned. A negative row means there is no match, and matchColumns is then not touched.
    const int row = matches.first();
    if (row >= 0)
        setCurrentItem(row, matchColumns.at(matches.position));
}

// Steps through the list built by performSearch() without searching again. The list holds row
// numbers, so it stays valid after edits, though an edited row may no longer contain the text.
void DlgEditSampleData::findNextMatch()
{
    const int row = matches.next();
    if (row >= 0)
        setCurrentItem(row, matchColumns.at(matches.position));
}

// The counterpart of findNextMatch(), with the same rule: position is read only after the step and
// only for a valid row.
void DlgEditSampleData::findPreviousMatch()
{
    const int row = matches.previous();
    if (row >= 0)
        setCurrentItem(row, matchColumns.at(matches.position));
}

// Passes withErrors on, so that the widths can depend on whether the collection keeps error
// values.
void DlgEditSampleData::setColumnWidths()
{
    setEditTableColumnWidths(form.tbl, withErrors);
}

void DlgEditSampleData::resizeEvent(QResizeEvent* event)
{
    RDialog::resizeEvent(event);
    setColumnWidths();
}

// Sets the widths again on showing, when the table has been laid out, and not only on a change of
// size.
void DlgEditSampleData::showEvent(QShowEvent* event)
{
    RDialog::showEvent(event);
    setColumnWidths();
}
