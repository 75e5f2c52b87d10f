/*
 * Shows the samples of one variable at one station in a table and lets the user change them
 * through buttons. The constructor copies the station's arrays into vectors held by the dialog,
 * and the table model, the edit slots and the final write all work on those copies. Each selection
 * change is reduced by getTableSelections to a few counters, which decide the enabled buttons and
 * the rows a slot may touch. An edit slot asks the user, changes the copies, queues a tagged
 * history text, announces the changed cells and recounts the selection. Only accept carries the
 * copies into the station and the collection, followed by the queued texts; leaving the dialog any
 * other way drops them.
 */
#include "dialogs/variables/DlgEditData.h"

#include "app/RMainWindow.h"
#include "collection/DataValues.h"
#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "collection/RowText.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/variables/EditTableColumns.h"
#include "ui/ButtonRow.h"
#include "ui/DlgSelectItem.h"
#include "ui/DlgStdDisplayTable.h"
#include "ui/ListFont.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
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

#include <algorithm>
#include <functional>

namespace {

// A bulk record names at most this many samples, so that history lines stay readable.
const int samplesPerRecord = 20;
const char* const editTitle = "Edit Data";

// The comparison is negated on purpose: a NaN compares false with everything, so it counts as
// missing too, which value <= missDOUBLE would not achieve.
bool isMissing(double value)
{
    return !(value > QEL::missDOUBLE);
}

// Six significant digits are for display only: 1234567 appears as 1.23457e+06, while the stored
// double keeps its full precision.
QString gText(double value)
{
    return isMissing(value) ? QString() : QString::number(value, 'g', 6);
}

// Push buttons inside a QDialog are auto-default unless told otherwise; switching that off keeps
// the Enter key from triggering an edit button that happens to have the focus.
QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The table of n rows and four columns without an item per cell: a cell's text is made from the
// dialog's copies when the view asks for it, so that a station of 100,000 samples costs no
// 400,000 items to make, fill and destroy. Items set on a cell would still be shown as they are.
class DlgEditData::TableModel : public QStandardItemModel
{
public:
    // The row count is fixed here, so the dialog's n and its copies must be set before the model
    // is made. The model keeps a reference to the dialog and must not be asked for cells once the
    // copies are gone.
    TableModel(DlgEditData& dialog, int rows) : QStandardItemModel(rows, 4, &dialog), dialog(dialog) { }

    // Only display and edit text of top-level cells without an item comes from the dialog; other
    // roles, and cells that were given an item, go to the base class. item() returns null for an
    // unset cell and creates nothing, so asking stays cheap.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::EditRole) && index.isValid() && !index.parent().isValid()
            && index.row() < dialog.n && !item(index.row(), index.column()))
            return dialog.cellText(index.row(), index.column());
        return QStandardItemModel::data(index, role);
    }

private:
    const DlgEditData& dialog;
};

// Builds the widgets first, then loads the copies, then attaches the model and selection, and
// connects the signals last. When the station, the variable or the primary variable is not
// available, n stays 0: the table is empty and the loops over rows do nothing.
DlgEditData::DlgEditData(RMainWindow* window, RStation* station, RCollection* collection, RView* view)
    : RDialog(window), window(window), station(station), collection(collection), view(view)
{
    setObjectName(QStringLiteral("DlgEditData"));
    resize(600, 560);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    form.groupBox1 = new QGroupBox(QStringLiteral("Data"), this);
    form.groupBox1->setObjectName(QStringLiteral("groupBox1"));
    auto* dataColumn = new QVBoxLayout(form.groupBox1);
    form.tbl = new QTableView(form.groupBox1);
    form.tbl->setObjectName(QStringLiteral("tbl"));
    form.tbl->setFont(listFont());
    // With cell navigation off, the Tab key leaves the table and follows the tab order set below,
    // instead of stepping through the cells of every sample.
    form.tbl->setTabKeyNavigation(false);
    dataColumn->addWidget(form.tbl);
    form.textLabel1 = new QLabel(form.groupBox1);
    form.textLabel1->setObjectName(QStringLiteral("textLabel1"));
    dataColumn->addWidget(form.textLabel1);
    dataColumn->addSpacing(6);
    auto* selectRow = new QHBoxLayout;
    form.selectAllButton = button(form.groupBox1, QStringLiteral("Select All"), "selectAllButton");
    form.selectAllButton->setMinimumWidth(120);
    selectRow->addWidget(form.selectAllButton);
    selectRow->addStretch();
    form.invertButton = button(form.groupBox1, QStringLiteral("Invert Selection"), "invertButton");
    form.invertButton->setMinimumWidth(120);
    selectRow->addWidget(form.invertButton);
    dataColumn->addLayout(selectRow);
    grid->addWidget(form.groupBox1, 0, 0);

    auto* editColumn = new QVBoxLayout;
    form.cvalButton = button(this, QStringLiteral("Change Value"), "cvalButton");
    form.cerrButton = button(this, QStringLiteral("Change Error Value"), "cerrButton");
    form.deleteButton = button(this, QStringLiteral("Delete Value(s)"), "deleteButton");
    form.delErrButton = button(this, QStringLiteral("Delete Error Value(s)"), "delErrButton");
    form.cqfButton = button(this, QStringLiteral("Change Quality Flag(s)"), "cqfButton");
    form.cqfButton->setMinimumWidth(159);
    QFont normal = form.cqfButton->font();
    normal.setWeight(QFont::Normal);
    form.cqfButton->setFont(normal);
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
    setTabOrder(form.tbl, form.selectAllButton);
    setTabOrder(form.selectAllButton, form.invertButton);
    setTabOrder(form.invertButton, form.cvalButton);
    setTabOrder(form.cvalButton, form.deleteButton);
    setTabOrder(form.deleteButton, form.cqfButton);
    setTabOrder(form.cqfButton, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    setTabOrder(form.cancelButton, form.helpButton);

    // The state.
    if (view) {
        stationId = view->currentStation;
        currentSample = view->currentSample;
    }
    if (collection && window)
        variable = collection->dataVar(window->currentVariable().id);
    if (collection)
        primary = collection->primaryVar();
    // The labels, flags and row count are taken together or not at all, so n > 0 implies that
    // variable, primary and station are all non-null. The array loading below relies on this.
    if (variable && primary && station) {
        numeric = variable->isNumeric();
        primaryDecimals = primary->decimalCount(0);
        n = station->sampleCount();
        varLabel = variable->fullLabel(false, false);
        primaryLabel = primary->fullLabel(false, false);
        missingFlag = variable->missQfVal();
        defaultFlag = variable->defaultQfVal();
    }
    setWindowTitle(QStringLiteral("Edit Data - ") + toQString(varLabel));

    // The dialog base hid the current station on the canvas; here it follows the selection.
    if (window)
        window->setCanvasHighlight(true);

    // The missing-value flag is the starting content, and it remains for every row when the
    // station returns no flag array.
    flags.assign(std::size_t(n), missingFlag);
    if (n > 0) {
        // A copy: the station's arrays may move when the next one is asked for.
        primaryValues.assign(std::size_t(n), QEL::missDOUBLE);
        if (const double* stored = station->data(primary, false))
            std::copy(stored, stored + n, primaryValues.begin());
        if (const char* stored = station->qfData(variable))
            std::copy(stored, stored + n, flags.begin());
        // Just one representation is filled: values and errors for numbers, strings for text. The
        // numeric member must therefore be tested before any of these containers is indexed, since
        // the others are empty.
        if (numeric) {
            values.assign(std::size_t(n), QEL::missDOUBLE);
            errors.assign(std::size_t(n), QEL::missDOUBLE);
            if (const double* stored = station->data(variable, false))
                std::copy(stored, stored + n, values.begin());
            // Error values are loaded even when the error buttons get hidden, because accept
            // writes the whole error array back and would otherwise replace stored errors with
            // missing ones.
            if (const double* stored = station->errorData(variable))
                std::copy(stored, stored + n, errors.begin());
        } else {
            strings.reserve(n);
            for (int i = 0; i < n; ++i)
                strings << station->stringValue(variable, i, nullptr, -1, false);
        }
    }
    model = new TableModel(*this, n);
    const QString plainVar = toQString(varLabel);
    model->setHorizontalHeaderLabels(
        {toQString(primaryLabel), plainVar, QStringLiteral("Errors %1").arg(plainVar), QStringLiteral("QF")});
    selection = new QItemSelectionModel(model, this);
    // The rows are made at the height they keep instead of being resized one by one.
    setTableDefaultRowHeights(form.tbl, 75);
    form.tbl->setModel(model);
    // This has to follow setModel, which installs a selection model of its own; in the reverse
    // order the one made here would be replaced, and the slots would look at a selection that the
    // user does not see.
    form.tbl->setSelectionModel(selection);
    form.tbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form.tbl->horizontalHeader()->setHighlightSections(false);
    form.tbl->verticalHeader()->setHighlightSections(false);
    form.tbl->horizontalHeader()->setMinimumSectionSize(0);
    // Cells without an item count as editable in QStandardItemModel. Typing into the table would
    // bypass the copies and the change records, so editing in place is switched off.
    form.tbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.tbl->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Without a view currentSample is still -1, and the range check rejects it along with a sample
    // beyond the last row.
    const bool hasCurrent = currentSample >= 0 && currentSample < n;
    // All four cells are selected, since getTableSelections counts a row only when each of its
    // columns is selected.
    if (hasCurrent)
        selection->select(QItemSelection(model->index(currentSample, 0), model->index(currentSample, 3)),
                          QItemSelectionModel::Select);

    errorsShown = collection && collection->keepsErrorValues() && numeric && variable;
    if (!errorsShown) {
        form.cerrButton->hide();
        form.delErrButton->hide();
    }

    // The cells show the copies as the table asks for them: there is nothing to announce yet.
    getTableSelections();
    if (hasCurrent) {
        form.tbl->scrollTo(model->index(currentSample, 1));
        // NoUpdate moves the keyboard position to the current sample without altering the
        // selection made above.
        selection->setCurrentIndex(model->index(currentSample, 1), QItemSelectionModel::NoUpdate);
    }

    enableHelp(form.helpButton, QStringLiteral("IDH_EditData"));
    connect(form.okButton, &QPushButton::clicked, this, &DlgEditData::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgEditData::reject);
    connect(form.cvalButton, &QPushButton::clicked, this, &DlgEditData::valChange);
    connect(form.cerrButton, &QPushButton::clicked, this, &DlgEditData::errorValChange);
    connect(form.cqfButton, &QPushButton::clicked, this, &DlgEditData::qfChange);
    connect(form.deleteButton, &QPushButton::clicked, this, &DlgEditData::processDelete);
    connect(form.delErrButton, &QPushButton::clicked, this, &DlgEditData::processErrorDelete);
    connect(form.selectAllButton, &QPushButton::pressed, this, &DlgEditData::selectAll);
    connect(form.invertButton, &QPushButton::pressed, this, &DlgEditData::invertSelection);
    // Connected last, so that the preselection above does not call the slot in the middle of
    // construction; the direct call to getTableSelections has already done the first count.
    connectSelection(true);
}

// The model and the selection are children of the dialog, but Qt deletes children only in the
// QObject base destructor, after the vectors and strings the model reads have been destroyed. Both
// are therefore deleted here, the selection before the model it refers to.
DlgEditData::~DlgEditData()
{
    // The table lets go of the models before they go.
    form.tbl->setModel(nullptr);
    delete selection;
    delete model;
}

// Used to silence the slot during a selection change made by code. Calls must come in off/on
// pairs: connecting twice would run getTableSelections twice for each change.
void DlgEditData::connectSelection(bool on)
{
    if (on)
        connect(selection, &QItemSelectionModel::selectionChanged, this, &DlgEditData::getTableSelections);
    else
        disconnect(selection, &QItemSelectionModel::selectionChanged, this, &DlgEditData::getTableSelections);
}

double DlgEditData::primaryValue(int row) const
{
    return primaryValues[std::size_t(row)];
}

// Used in prompts and in the records of single edits. With two decimals 12.5 gives 12.50 here,
// whereas primaryCellText gives 12.5.
QString DlgEditData::primaryText(int row) const
{
    const double p = primaryValue(row);
    return isMissing(p) ? QString() : QString::number(p, 'f', primaryDecimals);
}

// The general format drops trailing zeros and turns to exponents for large numbers: 1234567.8 with
// one decimal shows as 1.23457e+06, where primaryText gives 1234567.8.
QString DlgEditData::primaryCellText(int row) const
{
    const double p = primaryValue(row);
    return isMissing(p) ? QString() : QString::number(myround(p, primaryDecimals), 'g', 6);
}

QString DlgEditData::valueText(int row) const
{
    return numeric ? gText(values[std::size_t(row)]) : strings.at(row);
}

QString DlgEditData::errorText(int row) const
{
    return numeric ? gText(errors[std::size_t(row)]) : QString();
}

bool DlgEditData::hasValue(int row) const
{
    return numeric ? !isMissing(values[std::size_t(row)]) : !strings.at(row).isEmpty();
}

// The column numbers 0 to 3 used here are the same ones that selectedColumns turns into bits and
// showChanges takes as limits, so a new or moved column must be changed in all of them.
QVariant DlgEditData::cellText(int row, int column) const
{
    switch (column) {
    case 0:
        return primaryCellText(row);
    case 1:
        return valueText(row);
    case 2:
        // A text variable's error cells stay empty.
        return numeric ? QVariant(errorText(row)) : QVariant();
    default:
        return QString(QChar::fromLatin1(flags[std::size_t(row)]));
    }
}

// The guard matters because with no rows the last row would be -1, which gives an invalid index.
void DlgEditData::updateTableData()
{
    // The primary column never changes.
    if (n > 0)
        showChanges(0, n - 1, 1, 3);
}

void DlgEditData::showChanges(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    // The model walks every cell of a change notice: it names only the cells that changed.
    emit model->dataChanged(model->index(firstRow, firstColumn), model->index(lastRow, lastColumn));
}

// Walks the selection ranges once instead of asking for each cell. Column c sets bit 1 << c, so a
// fully selected row gives 1 + 2 + 4 + 8 = 15 (0xF) and the value column alone gives 2. Bits are
// combined with OR, so a row covered by several ranges still adds up, and the clamping keeps every
// index inside the vector.
std::vector<unsigned char> DlgEditData::selectedColumns() const
{
    std::vector<unsigned char> columns(std::size_t(n), 0);
    for (const QItemSelectionRange& range : selection->selection()) {
        unsigned char bits = 0;
        for (int c = std::max(0, range.left()); c <= std::min(3, range.right()); ++c)
            bits |= (1u << c);
        for (int r = std::max(0, range.top()); r <= std::min(n - 1, range.bottom()); ++r)
            columns[std::size_t(r)] |= bits;
    }
    return columns;
}

// Recomputes the whole selection summary from scratch, so it must run after each change to the
// selection or to the copies. The edit slots end with it because an edit can change how many
// selected rows have a value or an error value.
void DlgEditData::getTableSelections()
{
    selectedCount = 0;
    firstSelected = -1;
    selectedWithValue = 0;
    selectedWithError = 0;
    const std::vector<unsigned char> columns = selectedColumns();
    for (int r = 0; r < n; ++r) {
        if (columns[std::size_t(r)] != 0xF)
            continue;
        ++selectedCount;
        if (firstSelected < 0)
            firstSelected = r;
        if (hasValue(r))
            ++selectedWithValue;
        if (numeric && !isMissing(errors[std::size_t(r)]))
            ++selectedWithError;
    }
    // Drops leftover cells of partly selected rows. While the signal is connected, clearing a
    // non-empty selection calls this method again once; that nested call finds nothing left to
    // clear, so the recursion ends there.
    if (selectedCount == 0)
        selection->clearSelection();
    else if (selectedCount == 1)
        form.tbl->scrollTo(model->index(firstSelected, 1));
    form.textLabel1->setText(countInfoString(selectedCount, n, QStringLiteral("samples selected")));
    updateEditControls();
}

// Relies on the counters being current, and so is called at the end of getTableSelections.
void DlgEditData::updateEditControls()
{
    form.cvalButton->setEnabled(selectedCount == 1);
    form.deleteButton->setEnabled(selectedCount > 0);
    form.cqfButton->setEnabled(selectedCount > 0);
    // This counts over all rows of the station, not only the selected ones: the error buttons stay
    // disabled as long as the variable has no value at all here.
    const int withValues
        = numeric ? DataValues::nonMissCount(values.data(), n) : DataValues::nonMissCount(strings, QString());
    form.cerrButton->setEnabled(withValues > 0 && errorsShown && selectedCount == 1);
    form.delErrButton->setEnabled(withValues > 0 && errorsShown && selectedCount > 0);
    if (selectedCount == 1 && view)
        view->currentChanged(stationId, firstSelected, false);
}

// The slot is disconnected during the change and then called once by hand, so the rows are counted
// a single time.
void DlgEditData::selectAll()
{
    connectSelection(false);
    if (n > 0)
        selection->select(QItemSelection(model->index(0, 0), model->index(n - 1, 3)), QItemSelectionModel::Select);
    connectSelection(true);
    getTableSelections();
}

// Splits the rows into runs of equal state, judged by the value column's bit (2). With six rows
// and rows 1 to 2 selected the runs are 0, 1 to 2 and 3 to 5, so the new selection consists of row
// 0 and rows 3 to 5. If every row was selected, the new selection is empty.
void DlgEditData::invertSelection()
{
    connectSelection(false);
    const std::vector<unsigned char> columns = selectedColumns();
    // Runs of rows become one range each, so that a large table keeps a small selection.
    QItemSelection selected;
    for (int r = 0; r < n;) {
        const bool wasSelected = columns[std::size_t(r)] & 2;
        int end = r;
        while (end + 1 < n && bool(columns[std::size_t(end + 1)] & 2) == wasSelected)
            ++end;
        if (!wasSelected)
            selected.append(QItemSelectionRange(model->index(r, 0), model->index(end, 3)));
        r = end + 1;
    }
    // ClearAndSelect replaces the old selection in one step; a plain Select would add to it and
    // leave every row selected.
    selection->select(selected, QItemSelectionModel::ClearAndSelect);
    connectSelection(true);
    getTableSelections();
}

// The two lists grow only here, one entry each, so the same index always refers to one record.
// accept depends on that when it takes a slice of texts for a run of tags.
void DlgEditData::appendRecord(const QString& tag, const QString& text)
{
    tags << tag;
    texts << text;
}

// The callback has two duties in a fixed order: write the row's old content into the pair, then
// change the copies. Done the other way round, the history would show the new content as the old.
// A finished text reads like "V @ P = {10:1 20:1} -> 4", and 45 selected rows give three records
// of 20, 20 and 5 pairs.
void DlgEditData::recordSelectedRows(int column, const QString& tag, const QString& tail, int firstChanged,
                                     int lastChanged, const std::function<void(int, RowText&)>& change)
{
    const QString head = varLabel + QStringLiteral(" @ ") + primaryLabel + QStringLiteral(" = {");
    const std::vector<unsigned char> columns = selectedColumns();
    int first = -1;
    int last = -1;
    for (int r = 0; r < n; ++r) {
        if (!(columns[std::size_t(r)] & (1u << column)))
            continue;
        // A count of zero means that no record is open, so the head is written and the tag and
        // tail are kept for closeBulkRecord; later pairs are only separated by a blank.
        if (bulkCount == 0) {
            bulkTag = tag;
            bulkTail = tail;
            bulkText.clear();
            // Room for about 32 characters per pair, 640 for a full record, plus head and tail. It
            // only saves reallocations; longer pairs still fit.
            bulkText.reserve(head.size() + samplesPerRecord * 32 + tail.size());
            bulkText += head;
        } else {
            bulkText += QLatin1Char(' ');
        }
        // The pair "%1:%2": the primary value with format 'g', then what the change writes.
        RowText pair(bulkText);
        pair.putNumber(primaryValue(r));
        pair.put(':');
        change(r, pair);
        // The pair is flushed before the count is tested, because closeBulkRecord reads bulkText
        // directly.
        pair.flush();
        if (++bulkCount == samplesPerRecord)
            closeBulkRecord();
        if (first < 0)
            first = r;
        last = r;
    }
    // Pushes the last, partly filled record. After an exact multiple of 20 rows nothing is open
    // and the call does nothing. Either way no pairs are carried over to the next operation.
    closeBulkRecord();
    // One notice spans the first to the last changed row. Unselected rows in between are merely
    // read again.
    if (first >= 0)
        showChanges(first, last, firstChanged, lastChanged);
}

// Resetting the count to zero is what makes recordSelectedRows begin its next pair with a new
// head.
void DlgEditData::closeBulkRecord()
{
    if (bulkCount == 0)
        return;
    appendRecord(bulkTag, bulkText + bulkTail);
    bulkText.clear();
    bulkCount = 0;
}

// Works on exactly one selected row. The copies, the flag and the record change only after the
// input has been accepted, so a cancelled, unreadable or unchanged entry leaves no trace.
void DlgEditData::valChange()
{
    if (selectedCount != 1 || firstSelected < 0 || !window)
        return;
    const int row = firstSelected;
    const QString oldText = valueText(row);
    const QString prompt
        = QStringLiteral("%1 @ %2 = %3:").arg(toQString(varLabel), toQString(primaryLabel), primaryText(row));
    QString entered = oldText;
    if (!window->getText(QStringLiteral("Enter new data value"), prompt, &entered, RMainWindowServices::EchoNormal))
        return;
    if (numeric) {
        bool ok = false;
        const double value = entered.toDouble(&ok);
        if (!ok || !isDifferent(value, values[std::size_t(row)], 1e-9))
            return;
        values[std::size_t(row)] = value;
    } else {
        if (entered == strings.at(row))
            return;
        strings[row] = entered;
    }
    // An emptied text is a missing value, whose flag is the missing-value flag.
    flags[std::size_t(row)] = !numeric && entered.isEmpty() ? missingFlag : defaultFlag;
    // The five arguments go into one arg call, which replaces all markers at once; with chained
    // calls, a label or entered text containing something like %1 would be substituted again.
    appendRecord(QStringLiteral("EDITDATA"),
                 QStringLiteral("%1 @ %2 = {%3:%4} -> %5")
                     .arg(toQString(varLabel), toQString(primaryLabel), primaryText(row), oldText, entered));
    showChanges(row, row, 1, 3);
    getTableSelections();
}

// The counterpart of valChange for the error value. It leaves the value and its quality flag
// alone, so only column 2 is shown anew.
void DlgEditData::errorValChange()
{
    if (selectedCount != 1 || firstSelected < 0 || !numeric || !window)
        return;
    const int row = firstSelected;
    const QString oldText = errorText(row);
    const QString prompt = QStringLiteral("Error %1 @ %2 = %3:\t\t\t")
                               .arg(toQString(varLabel), toQString(primaryLabel), primaryText(row));
    QString entered = oldText;
    if (!window->getText(QStringLiteral("Enter new error value"), prompt, &entered, RMainWindowServices::EchoNormal))
        return;
    bool ok = false;
    const double error = entered.toDouble(&ok);
    if (!ok || !isDifferent(error, errors[std::size_t(row)], 1e-9))
        return;
    errors[std::size_t(row)] = error;
    appendRecord(QStringLiteral("EDITERRORDATA"),
                 QStringLiteral("%1 @ %2 = {%3:%4} -> %5")
                     .arg(toQString(varLabel), toQString(primaryLabel), primaryText(row), oldText, entered));
    showChanges(row, row, 2, 2);
    getTableSelections();
}

// Asks for one flag and gives it to all selected rows through recordSelectedRows; the values and
// error values stay as they are.
void DlgEditData::qfChange()
{
    if (selectedCount < 1 || !variable)
        return;
    const QELQualityFlagSet scheme = variable->qfSet();
    // A single row starts with its own flag preselected. Several rows may carry different flags,
    // so the scheme's default flag is offered instead.
    int chosen = selectedCount == 1 ? scheme.safeIndexOf(flags[std::size_t(firstSelected)])
                                    : scheme.indexOf(scheme.defaultQfVal(false));
    {
        // The dialog writes its result through the pointer to chosen, which is read only after
        // exec has reported acceptance. The enclosing block destroys the dialog before the rows
        // are changed.
        DlgSelectItem choice(this, QStringLiteral("Edit Quality Flags"),
                             QStringLiteral("Select new quality flag for %1 samples").arg(selectedCount),
                             scheme.descriptions(), &chosen, 440, 520);
        if (choice.exec() == 0)
            return;
    }
    const char newFlag = scheme.qfVal(chosen);
    // Samples that already carry the new flag are changed and recorded as well.
    recordSelectedRows(1, QStringLiteral("EDITFLAGS"), QStringLiteral("} -> %1").arg(QChar::fromLatin1(newFlag)), 3, 3,
                       [&](int r, RowText& pair) {
                           pair.put(QChar::fromLatin1(flags[std::size_t(r)]));
                           flags[std::size_t(r)] = newFlag;
                       });
    getTableSelections();
}

// The question names only the rows that hold a value, whereas the operation covers all selected
// ones: with three rows selected and one of them empty, it asks about 2 values and records 3
// pairs.
void DlgEditData::processDelete()
{
    if (!window)
        return;
    const int answer
        = window->yesNoQuery(windowTitle(), QStringLiteral("Really want to delete %1 values?").arg(selectedWithValue),
                             nullptr, RMainWindowServices::No, false);
    if (selectedCount < 1 || answer != RMainWindowServices::Yes)
        return;
    // Rows without a value are deleted and recorded as well; error values stay.
    recordSelectedRows(1, QStringLiteral("DELETEDATA"), QStringLiteral("}"), 1, 3, [&](int r, RowText& pair) {
        flags[std::size_t(r)] = missingFlag;
        if (numeric) {
            pair.putNumber(values[std::size_t(r)]);
            values[std::size_t(r)] = QEL::missDOUBLE;
        } else {
            pair.putString(strings.at(r));
            strings[r].clear();
        }
    });
    getTableSelections();
}

// Tests and shows column 2 only: the values and quality flags of the rows are kept, and just the
// error values become missing.
void DlgEditData::processErrorDelete()
{
    if (!window || !numeric)
        return;
    const int answer = window->yesNoQuery(
        windowTitle(), QStringLiteral("Really want to delete %1 error values?").arg(selectedWithError), nullptr,
        RMainWindowServices::No, false);
    if (selectedCount < 1 || answer != RMainWindowServices::Yes)
        return;
    recordSelectedRows(2, QStringLiteral("DELETEERRORDATA"), QStringLiteral("}"), 2, 2, [&](int r, RowText& pair) {
        pair.putNumber(errors[std::size_t(r)]);
        errors[std::size_t(r)] = QEL::missDOUBLE;
    });
    getTableSelections();
}

// Saves in a fixed order: arrays into the station, station into the collection, history last. Each
// step runs only if the previous one succeeded, so no history record is written for data that
// failed to be stored.
void DlgEditData::accept()
{
    if (tags.isEmpty() || !station || !collection) {
        reject();
        return;
    }
    QEL::Status status = QEL::NoErr;
    if (numeric) {
        // The complete arrays of n rows are handed over, not just the edited rows, so untouched
        // rows must still hold what the constructor loaded.
        status = station->setRawValues(variable, n, values.data(), flags.data());
        if (status == QEL::NoErr)
            status = station->setRawErrorValues(variable, n, errors.data());
    } else {
        status = station->setStringValues(variable, n, strings, flags.data());
    }
    if (status == QEL::NoErr)
        status = station->writeData(stationId, true, true);
    if (status != QEL::NoErr) {
        // The user must not take the lost edit for a saved one.
        if (window)
            window->errorMessageBox(status, QString::fromLatin1(editTitle), collection->filePath());
        reject();
        return;
    }
    // A run of records of one kind goes to the history together, in the order they were made.
    for (int first = 0; first < tags.size();) {
        // Only neighbouring equal tags are joined. The tags EDITDATA, EDITDATA, DELETEDATA,
        // EDITDATA give three calls with 2, 1 and 1 texts, which keeps the order in which the
        // edits were made.
        int end = first + 1;
        while (end < tags.size() && tags.at(end) == tags.at(first))
            ++end;
        collection->writeChangeRecords(tags.at(first), texts.mid(first, end - first), station, QString());
        first = end;
    }
    RDialog::accept();
}

void DlgEditData::setColumnWidths()
{
    setEditTableColumnWidths(form.tbl, errorsShown);
}

// The base class handles the event first, then the columns are fitted to the dialog's new size.
void DlgEditData::resizeEvent(QResizeEvent* event)
{
    RDialog::resizeEvent(event);
    setColumnWidths();
}

// The widths are set again on showing, because the layout may not have given the table its final
// size before then.
void DlgEditData::showEvent(QShowEvent* event)
{
    RDialog::showEvent(event);
    setColumnWidths();
}
