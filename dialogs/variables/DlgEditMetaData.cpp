/*
 * Shows a station's metadata as a table of texts and quality flags and turns the user's edits into
 * a single update of that station. The constructor copies each variable's text and flag into rows,
 * where rows[r] belongs to table row r, and until OK the edits live in the table cells alone.
 * accept() compares the cells with that copy, applies the differences to the station in memory and
 * then writes it. Once the first edit is applied, each failure must pass through restore(), or the
 * station in memory and the shared texts would keep changes that were not stored.
 */
#include "dialogs/variables/DlgEditMetaData.h"

#include "collection/QELQualityFlagSet.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "dialogs/variables/StationChangeRecord.h"
#include "ui/ButtonRow.h"
#include "ui/DlgSelectItem.h"
#include "ui/DlgStdDisplayTable.h"
#include "ui/ListFont.h"
#include "ui/RStandardDialogs.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter would then
    // press it while it has the focus.
    b->setAutoDefault(false);
    return b;
}

// Null counts as not edited, so the constructor can pass in what metaVar() returns without a
// check. Each var that gets into rows is therefore non-null, which rowLabel(), processQFChange()
// and accept() rely on.
bool isEditedHere(const QELVariable* v)
{
    // The accession number and the primary range belong to the storage.
    return v && v->type() != QELVariable::METAACCESSIONNUMBER && v->type() != QELVariable::METAPRIMVARMIN
        && v->type() != QELVariable::METAPRIMVARMAX;
}

} // namespace

DlgEditMetaData::DlgEditMetaData(RMainWindowServices* parent, RCollection* collection, int stationId)
    : RDialog(parent ? parent->mainWidget() : nullptr), collection(collection), stationId(stationId)
{
    setObjectName(QStringLiteral("DlgEditMetaData"));
    setWindowTitle(QStringLiteral("Edit Station Metadata"));
    // A resize of a hidden widget leaves its resize event pending until it is shown, so
    // resizeEvent() does not run here, before the table exists.
    resize(500, 520);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);

    form.tbl = new QTableWidget(this);
    form.tbl->setObjectName(QStringLiteral("tbl"));
    form.tbl->setFont(listFont());
    form.tbl->setWordWrap(false);
    form.tbl->setSelectionMode(QAbstractItemView::SingleSelection);
    form.tbl->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                              | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    column->addWidget(form.tbl);
    form.readOnlyLabel = new QLabel(QStringLiteral("Read-only collection: changes cannot be stored."), this);
    form.readOnlyLabel->setObjectName(QStringLiteral("readOnlyLabel"));
    column->addWidget(form.readOnlyLabel);
    auto* flagRow = new QHBoxLayout;
    flagRow->addStretch();
    form.cqfButton = button(this, QStringLiteral("Change Quality Flag"), "cqfButton");
    flagRow->addWidget(form.cqfButton);
    column->addLayout(flagRow);
    column->addWidget(sunkenLine(this));
    const ButtonRow buttons = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = buttons.left;
    form.okButton = buttons.ok;
    form.cancelButton = buttons.cancel;
    column->addLayout(buttons.layout);
    setTabOrder(form.tbl, form.cqfButton);
    setTabOrder(form.cqfButton, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);
    setTabOrder(form.cancelButton, form.helpButton);

    if (collection) {
        station = collection->station();
        // Both conditions count: a collection opened for reading and writing can still refuse to
        // have its stations written.
        readOnly = collection->currentAccessMode() != QEL::ReadWrite || !collection->canWriteStations();
        for (int i = 0, n = collection->metaVarCount(); i < n; ++i) {
            QELVariable* v = collection->metaVar(i);
            if (!isEditedHere(v))
                continue;
            // Skipped variables leave no gap, so a table row is not a meta variable's index. If
            // variable 1 is skipped, variable 2 stands in row 1; go through rows[r].var to reach
            // the variable.
            Row row;
            row.var = v;
            if (station)
                row.oldText = station->metaStringValue(v, &row.oldFlag, -1);
            else
                row.oldFlag = v->defaultQfVal();
            rows << row;
        }
    }
    // Without a station there is nothing to write to, even in a writable collection. accept()
    // leaves early when readOnly is set, and this is what lets it use station without a null
    // check.
    readOnly = readOnly || !station;

    form.tbl->setColumnCount(2);
    form.tbl->setHorizontalHeaderLabels({QStringLiteral("Values"), QStringLiteral("QF")});
    form.tbl->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        auto* header = new QTableWidgetItem(rowLabel(r) + QStringLiteral(": "));
        header->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form.tbl->setVerticalHeaderItem(r, header);
        auto* value = new QTableWidgetItem(rows.at(r).oldText);
        if (readOnly)
            value->setFlags(value->flags() & ~Qt::ItemIsEditable);
        form.tbl->setItem(r, 0, value);
        auto* flag = new QTableWidgetItem(QString(QChar::fromLatin1(rows.at(r).oldFlag)));
        // Enabled but not editable: a flag can't be typed, it changes only through
        // processQFChange(), which offers the flags of the variable's own scheme.
        flag->setFlags(Qt::ItemIsEnabled);
        form.tbl->setItem(r, 1, flag);
    }
    form.tbl->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form.tbl->horizontalHeader()->setMinimumSectionSize(0);
    setTableWidgetRowHeights(form.tbl, 100);

    form.readOnlyLabel->setVisible(readOnly);
    form.cqfButton->setEnabled(!readOnly);
    form.okButton->setEnabled(!readOnly);

    enableHelp(form.helpButton, QStringLiteral("IDH_EditMetadata"));
    connect(form.okButton, &QPushButton::clicked, this, &DlgEditMetaData::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgEditMetaData::reject);
    connect(form.cqfButton, &QPushButton::clicked, this, &DlgEditMetaData::processQFChange);
    connect(form.tbl, &QTableWidget::cellClicked, this, &DlgEditMetaData::processEnable);
}

QString DlgEditMetaData::rowLabel(int row) const
{
    return toQString(rows.at(row).var->fullLabel(false, false));
}

// Reads the flag as the table shows it now, so a change made in processQFChange() is seen without
// being kept elsewhere. A missing or empty cell falls back to the old flag and so counts as
// unchanged.
char DlgEditMetaData::cellFlag(int row) const
{
    const QTableWidgetItem* cell = form.tbl->item(row, 1);
    const QString text = cell ? cell->text() : QString();
    return text.isEmpty() ? rows.at(row).oldFlag : text.at(0).toLatin1();
}

// Only the flag cell is changed; the station learns of it when accept() reads the cell back
// through cellFlag(). The range test also covers a table without a current cell, where
// currentRow() is -1.
void DlgEditMetaData::processQFChange()
{
    const int row = form.tbl->currentRow();
    if (readOnly || row < 0 || row >= rows.size())
        return;
    const QELQualityFlagSet scheme = rows.at(row).var->qfSet();
    // Goes into the dialog as the position of the row's present flag and is read back as the
    // user's choice once exec() has returned non-zero.
    int chosen = scheme.safeIndexOf(cellFlag(row));
    DlgSelectItem choice(this, QStringLiteral("Edit Quality Flags"),
                         QStringLiteral("Select new quality flag for %1").arg(rowLabel(row)), scheme.descriptions(),
                         &chosen, 440, 520);
    if (choice.exec() == 0)
        return;
    form.tbl->item(row, 1)->setText(QString(QChar::fromLatin1(scheme.qfVal(chosen))));
}

// Leaves rows and the table cells alone, so the user's edits survive a failure and the next OK
// compares them with the same old texts. With an empty list, rereading the station is the whole
// job.
void DlgEditMetaData::restore(const QList<SharedRename>& renamed)
{
    // A loaded station is not read again unless it is cleared first.
    station->clear();
    station->readData(stationId);
    // The station refers to the shared entries, which hold the new texts: an edit of all
    // instances back to the old text renames the entry and the inventory's cruise again.
    QString ignored;
    // The last rename is undone first, so that each step finds the shared texts as its own rename
    // left them.
    for (int k = renamed.size() - 1; k >= 0; --k) {
        const SharedRename& rename = renamed.at(k);
        char flag = 0;
        // The reread flag is passed below as both new and old flag, so that only the text is
        // changed back.
        station->metaStringValue(rename.var, &flag, -1);
        station->updateMetaValue(rename.var, rename.oldText, rename.newText, flag, flag, ignored, 2);
    }
}

// Works in passes over the rows: check all, ask all, apply all, then write once. The first two
// passes change nothing and may simply return; after that a failure has to call restore() first.
void DlgEditMetaData::accept()
{
    if (readOnly || !collection) {
        reject();
        return;
    }
    struct Edit
    {
        int row;
        QString text;
        char flag;
        int option;
    };
    QList<Edit> edits;
    for (int r = 0; r < rows.size(); ++r) {
        const Row& row = rows.at(r);
        const QString text = form.tbl->item(r, 0)->text();
        const char flag = cellFlag(r);
        const QELStation::MetaEditCheck check
            = QELStation::checkMetaValue(row.var, text, row.oldText, flag, row.oldFlag);
        if (check == QELStation::MetaEditRejected) {
            form.tbl->setCurrentCell(r, 0);
            messageBox(appWin(), windowTitle(), QStringLiteral("%1 cannot be set to \"%2\".").arg(rowLabel(r), text),
                       QStringLiteral("Nothing has been stored."), RMainWindowServices::Warning);
            return;
        }
        // Rows with any other result are dropped here. Option 1 stands unless the user is asked
        // below and picks another.
        if (check == QELStation::MetaEditApplied)
            edits.append({r, text, flag, 1});
    }
    if (edits.isEmpty()) {
        reject();
        return;
    }
    // Every question is answered before the first row is applied.
    for (Edit& edit : edits) {
        const Row& row = rows.at(edit.row);
        // Only a changed, formerly non-empty indexed text raises the question; a row where just
        // the flag differs keeps option 1. An answer of 0 cancels the whole OK with nothing
        // applied yet.
        if (row.var->valueType() == QELVariable::INDEXED_TEXT && edit.text != row.oldText && !row.oldText.isEmpty()) {
            edit.option = editOptionsQuery(this, QStringLiteral("Edit Options"),
                                           QStringLiteral("%1 = %2").arg(row.var->nameLabel(false), edit.text));
            if (edit.option == 0)
                return;
        }
    }

    QString notes;
    QList<SharedRename> renamed;
    for (const Edit& edit : edits) {
        const Row& row = rows.at(edit.row);
        // notes is handed to each call in turn and ends up as the text of the one change record.
        if (!station->updateMetaValue(row.var, edit.text, row.oldText, edit.flag, row.oldFlag, notes, edit.option)) {
            restore(renamed);
            form.tbl->setCurrentCell(edit.row, 0);
            messageBox(appWin(), windowTitle(), QStringLiteral("%1 could not be set.").arg(rowLabel(edit.row)),
                       QStringLiteral("Nothing has been stored."), RMainWindowServices::Warning);
            return;
        }
        // Noted only after the update succeeded, so restore() does not try to undo a rename that
        // was never made. Option 2 is the one that renames the shared entry.
        if (edit.option == 2 && edit.text != row.oldText)
            renamed.append({row.var, row.oldText, edit.text});
    }
    const QEL::Status status = station->writeMetaData(stationId);
    if (status != QEL::NoErr) {
        restore(renamed);
        if (RMainWindowServices* window = appWin())
            window->errorMessage(RMainWindowServices::errorMsgFromStatus(status, collection->filePath()));
        return;
    }
    // The data are stored by now, so a failed record only brings a warning and the dialog still
    // closes as accepted.
    if (!writeStationChangeRecord(collection, QStringLiteral("EDITMETADATA"), notes, station))
        messageBox(appWin(), windowTitle(),
                   QStringLiteral("The data were stored, but their change record could not be written."), QString(),
                   RMainWindowServices::Warning);
    RDialog::accept();
}

void DlgEditMetaData::updateSize()
{
    // The scroll bar's width counts whether it is shown or not, so that the columns do not jump;
    // a hidden bar has no laid-out width, so its shown width is taken.
    const int room
        = form.tbl->width() - form.tbl->verticalHeader()->width() - form.tbl->verticalScrollBar()->sizeHint().width();
    // The flag column takes a sixth of the room, held between 30 and 50 pixels: room 400 gives 50,
    // room 240 gives 40, room 120 gives 30 instead of 20. The two columns together end 4 pixels
    // short of the room, for 400 at 347 + 49 = 396.
    const int flagWidth = std::max(room > 305 ? 50 : room / 6, 30);
    form.tbl->setColumnWidth(0, room - 3 - flagWidth);
    form.tbl->setColumnWidth(1, flagWidth - 1);
}

void DlgEditMetaData::resizeEvent(QResizeEvent* event)
{
    RDialog::resizeEvent(event);
    updateSize();
}

void DlgEditMetaData::showEvent(QShowEvent* event)
{
    RDialog::showEvent(event);
    updateSize();
}
