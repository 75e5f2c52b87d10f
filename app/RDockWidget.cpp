/*
 * Shows the current station, the current sample or the isosurface values as a table in a dock, the
 * dock id choosing which. updateList builds the rows and labels and then calls updateContents,
 * which fills in the values and skips a station or sample already shown. A signature of the labels
 * tells when the rows must be built again. The sizing code fits the dock to its rows and the
 * scroll area. The link code turns cell texts into web addresses or files below the collection's
 * misc folder and opens the one chosen.
 */
#include "app/RDockWidget.h"

#include "app/RDockWidgetTable.h"
#include "app/RDockWidgetTitleBar.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "derived/RIsoVariable.h"
#include "manager/RCollectionManager.h"
#include "ui/DlgStdDisplayTable.h"
#include "ui/RSearchBox.h"
#include "util/Formatting.h"
#include "util/QEL.h"
#include "util/TextRecords.h"
#include "views/RView.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>

// addressOf appends straight to these four addresses, so they must keep their final "/".
const QString RDockWidget::doiResolverURL = QStringLiteral("https://doi.org/");
const QString RDockWidget::publisherDoiResolverURL = QStringLiteral("https://doi.pangaea.de/");
const QString RDockWidget::cdiReportURL = QStringLiteral("https://cdi.seadatanet.org/");
const QString RDockWidget::edmoReportURL = QStringLiteral("https://edmo.seadatanet.org/");
// Both csr paths end with the same query key, so replacing one by the other leaves the reference
// behind it valid.
const QString RDockWidget::csrDownloadPath = QStringLiteral("cgi-csr/XML/xmlDownload_V2.pl?csrref=");
const QString RDockWidget::csrReportPath = QStringLiteral("cgi-csr/retrieve_sdn2/viewReport.pl?csrref=");

namespace {

// Station dock rows that stand for the mandatory meta variables.
constexpr int cruiseRowId = 0;
constexpr int stationRowId = 1;
// These are ids kept in rowIds, not row numbers: the position has id 3 but sits in row 2 when
// there is no accession row.
constexpr int positionRowId = 3;
constexpr int dateRowId = 5;
constexpr int timeRowId = 8;

// Title-label menus.
constexpr int stationTitleMenu = 61;
constexpr int sampleTitleMenu = 73;

// Stands between several links in one cell. The blanks belong to it, so "a|b" stays one part while
// "a | b" gives two.
const QLatin1String partSeparator(" | ");

// Ids count from 0 and are shown from 1, so id 0 reads "Station ID: 1". A negative id gives the
// title without a number.
QString stationTitle(int id)
{
    return id < 0 ? QStringLiteral("<b>Station ID:</b>") : QStringLiteral("<b>Station ID: %1</b>").arg(id + 1);
}

QTableWidgetItem* newItem(QTableWidget* table, int row, int column)
{
    auto* item = new QTableWidgetItem;
    // Read-only; selectable so that the search can show its matches.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setForeground(QColor(Qt::black));
    // The table takes ownership of the item and deletes it.
    table->setItem(row, column, item);
    return item;
}

// Gives every cell an item, which the row builders rely on: they use item(r, 0) without a null
// test. The font goes to column 3 only, so two-column tables pass null.
void fillItems(QTableWidget* table, const QFont* lastColumnFont)
{
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c) {
            QTableWidgetItem* item = newItem(table, r, c);
            if (lastColumnFont && c == 3)
                item->setFont(*lastColumnFont);
        }
}

// The isosurface variables of the set in ascending key order.
QList<RIsoVariable*> isoVariables(const RIsoVarSet* set)
{
    QList<RIsoVariable*> vars;
    if (!set)
        return vars;
    // Keys are small and mostly dense; the bound only stops a search for keys below 0.
    for (int key = 0; vars.size() < set->size() && key < (1 << 20); ++key)
        if (RIsoVariable* v = set->var(key))
            vars << v;
    return vars;
}

// Accepts only http and https addresses with a host; other schemes, such as "lf:", are refused
// even when the address is well formed.
bool isWebAddress(const QString& address)
{
    if (address.isEmpty())
        return false;
    QUrl url(address, QUrl::StrictMode);
    // An address without scheme goes to the browser as a host name, as the browser takes it.
    if (url.scheme().isEmpty())
        url = QUrl::fromUserInput(address);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Also encodes "/" and ":", so a text stays one path segment: "a/b" becomes "a%2Fb". The result is
// plain ASCII, so Latin-1 loses nothing.
QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

RDockWidget::RDockWidget(RMainWindow* mainWindow, RCollection* collection, DockWinID id, int width)
    : QDockWidget(mainWindow), mainWin(mainWindow), coll(collection), dockId(id), prefWidth(width)
{
    // Must exist before updateList below, since building and filling the rows use the title bar.
    titleBar = new RDockWidgetTitleBar(this);
    setTitleBarWidget(titleBar);
    setAllowedAreas(Qt::RightDockWidgetArea);
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    if (dockId == RMainWindow::CurrStationDock)
        titleBar->setTexts(stationTitle(-1));
    else if (dockId == RMainWindow::CurrSampleDock)
        titleBar->setTexts(QStringLiteral("<b>Sample:</b>"));
    else
        titleBar->setTexts(QStringLiteral("<b>Isosurface Values</b>"));
    if (width > 0)
        resize(width, height());
    // The height of the scroll area limits the dock, so its resize events have to reach
    // eventFilter.
    if (QScrollArea* area = mainWin ? mainWin->scrollArea() : nullptr)
        area->installEventFilter(this);
    updateList();
}

// Only watches: the event goes on to the base class, so the scroll area still gets its resize.
bool RDockWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && mainWin && watched == mainWin->scrollArea())
        updateMinMaxSizes();
    return QDockWidget::eventFilter(watched, event);
}

RDockWidget::~RDockWidget() = default;

// Building and filling start from this test. A view that is not null also means that coll is set,
// open and the main window's current collection, which is why the row builders use coll unchecked.
RView* RDockWidget::currentView() const
{
    // A dock left over from a closed collection shows nothing.
    if (!mainWin || !coll || mainWin->currentCollection() != coll || !coll->isOpen())
        return nullptr;
    return mainWin->currentView();
}

// ---- Rows

QStringList RDockWidget::listSignature() const
{
    // Holds ids and labels but no station or sample values, so moving to another station does not
    // by itself call for new rows.
    QStringList signature;
    RView* view = currentView();
    if (!view)
        return signature;
    if (dockId == RMainWindow::CurrStationDock) {
        for (QELVariable::VarType type :
             {QELVariable::METAACCESSIONNUMBER, QELVariable::METACRUISE, QELVariable::METASTATION})
            if (const QELVariable* v = coll->metaVar(type))
                signature << QString::number(v->varID()) + QLatin1Char('=') + v->nameLabel();
        if (const QELVariable* p = coll->primaryVar())
            signature << p->nameLabel() + QLatin1Char('[') + p->unitLabel();
        for (const QELVariable* v : coll->extendedMetaVarPtrList())
            signature << QString::number(v->varID()) + QLatin1Char('=') + v->fullLabel() + QString::number(v->type());
    } else if (dockId == RMainWindow::CurrSampleDock) {
        // The comment label is included because it holds the codes behind the links of column 0,
        // and the label's colour is decided when the rows are built.
        for (int id : view->dataVarShowList) {
            const QELVariable* v = coll->dataVar(id);
            signature << QString::number(id) + QLatin1Char('=') + (v ? v->fullLabel() + v->commentLabel() : QString());
        }
        // Ids the check would drop or add: derived variables come and go beside the stored ones.
        for (int id : view->defaultDataVarShowList())
            signature << QString::number(id);
    } else {
        for (const RIsoVariable* v : isoVariables(view->isoVarSet))
            signature << QString::number(v->varId()) + QLatin1Char('=') + v->fullLabel(false);
    }
    return signature;
}

// The comparison goes entry by entry, so the same variables in another order also count as a
// change.
bool RDockWidget::listOutOfDate() const
{
    return !tableWidget || listSignature() != builtSignature;
}

void RDockWidget::updateList()
{
    RView* view = currentView();
    // Leaving before the delete keeps the old table when there is no view.
    if (!view)
        return;
    delete tableWidget;
    tableWidget = new RDockWidgetTable(this);
    // The station and isosurface builders append to this list, so ids of the old rows would shift
    // every row after them.
    rowIds.clear();
    if (dockId == RMainWindow::CurrStationDock)
        buildStationRows();
    else if (dockId == RMainWindow::CurrSampleDock)
        buildSampleRows();
    else
        buildIsoRows();
    setTableWidgetRowHeights(tableWidget, 75);
    // Row 0 serves as the measure of one line. This has to follow the setting of the row heights
    // and precede updateMinMaxSizes, which asks for the line height.
    if (tableWidget->rowCount() > 0)
        tableWidget->setLineRowHeight(tableWidget->rowHeight(0));
    setWidget(tableWidget);
    updateMinMaxSizes();
    // Taken after the build because buildSampleRows first has the view check its show list, which
    // can change the ids the signature is made of.
    builtSignature = listSignature();
    // The new table is empty, so the fill functions must not take the current station or sample
    // for already shown.
    lastKey = -1;
    updateContents();
}

// The order of rows here is a contract with fillStation, which writes values by counting rows in
// the same order. A new fixed row needs a change in both and in firstExtRow.
void RDockWidget::buildStationRows()
{
    QELVariable* accession = coll->metaVar(QELVariable::METAACCESSIONNUMBER);
    accessionRow = accession != nullptr;
    // Counts the fixed rows: cruise, station, position, date, time and range make 6, and the
    // accession number makes 7.
    firstExtRow = accessionRow ? 7 : 6;
    // Kept for fillStation and varTypeAt, which find the variable of a row as extMetaVars[row -
    // firstExtRow].
    extMetaVars = coll->extendedMetaVarPtrList();
    RDockWidgetTable* t = tableWidget;
    t->setRowCount(firstExtRow + extMetaVars.size());
    t->setColumnCount(2);
    fillItems(t, nullptr);
    int r = 0;
    // Label, id and row counter advance together, so rowIds[r] is the id of row r.
    const auto setRow = [&](const QString& label, int id) {
        t->item(r, 0)->setText(label);
        rowIds << id;
        ++r;
    };
    const auto nameOf = [this](QELVariable::VarType type) {
        const QELVariable* v = coll->metaVar(type);
        // A missing variable leaves an empty label but keeps its row, so the rows below do not
        // move.
        return v ? v->nameLabel() : QString();
    };
    if (accessionRow)
        setRow(accession->nameLabel(), accession->varID());
    setRow(nameOf(QELVariable::METACRUISE), cruiseRowId);
    setRow(nameOf(QELVariable::METASTATION), stationRowId);
    setRow(QStringLiteral("Position"), positionRowId);
    setRow(QStringLiteral("Date"), dateRowId);
    setRow(QStringLiteral("Time"), timeRowId);
    QString range;
    if (const QELVariable* p = coll->primaryVar()) {
        range = p->nameLabel() + QStringLiteral(" Range");
        if (!p->unitLabel().isEmpty())
            range += QStringLiteral(" [") + p->unitLabel() + QLatin1Char(']');
    }
    // The range belongs to no single id and gets the missing value, the same that varIdByRow gives
    // for a row outside the table. Without a primary variable the row stays, with an empty label.
    setRow(range, QEL::missINT32);
    for (const QELVariable* v : qAsConst(extMetaVars))
        setRow(toQString(v->fullLabel()), v->varID());
    mainWin->addActionsToCurrStationDockWin(t);
}

void RDockWidget::buildSampleRows()
{
    RView* view = currentView();
    QFont black = font();
    black.setWeight(QFont::Black);
    // Must come before the copy below, or the rows would follow the unchecked list.
    view->dataVarShowListCheck();
    rowIds = view->dataVarShowList;
    RDockWidgetTable* t = tableWidget;
    t->setRowCount(rowIds.size());
    t->setColumnCount(4);
    fillItems(t, &black);
    for (int r = 0; r < rowIds.size(); ++r) {
        const QELVariable* v = coll->dataVar(rowIds.at(r));
        QTableWidgetItem* label = t->item(r, 0);
        label->setText(v ? toQString(v->fullLabel(false, true)) : QString());
        // The label text and rowIds must be set by now: containsLink reads the name from the cell
        // and finds the variable by the row's id.
        label->setForeground(containsLink(r, 0) ? RDockWidgetTable::linkColor() : QColor(Qt::black));
    }
    mainWin->addActionsToCurrSampleDockWin(t);
    // fillSample repeats the search after each refill, so a text left in the box would be applied
    // to the new rows.
    if (RSearchBox* box = titleBar->searchBox())
        box->clear();
}

void RDockWidget::buildIsoRows()
{
    RView* view = currentView();
    // fillIso asks the same helper for the variables, so row r means the same variable there as
    // long as the set is unchanged.
    const QList<RIsoVariable*> vars = isoVariables(view->isoVarSet);
    RDockWidgetTable* t = tableWidget;
    t->setRowCount(vars.size());
    t->setColumnCount(2);
    fillItems(t, nullptr);
    for (int r = 0; r < vars.size(); ++r) {
        t->item(r, 0)->setText(toQString(vars.at(r)->fullLabel(false)));
        rowIds << vars.at(r)->varId();
    }
    mainWin->addActionsToIsoVarDockWin(t);
}

// ---- Values

void RDockWidget::updateContents()
{
    RView* view = currentView();
    if (!view || !tableWidget)
        return;
    if (dockId == RMainWindow::CurrStationDock) {
        fillStation(view);
    } else if (dockId == RMainWindow::CurrSampleDock) {
        // fillSample uses the station without a null test; fillStation does its own.
        if (!coll->station())
            return;
        fillSample(view);
    } else {
        fillIso(view);
    }
    // A hidden dock may not have its final width yet, so the preferred width is the least to be
    // used: at width 100 and preferred width 260 the columns are laid out for 260.
    tableWidget->updateColumnWidths(isVisible() ? width() : std::max(width(), prefWidth));
}

// Returns with the old contents when the station is not ready or already shown, so repeated calls
// cost little. lastKey is set only at the end, after all rows are written.
void RDockWidget::fillStation(RView* view)
{
    RStation* st = coll->station();
    const int id = view->currentStation;
    if (!st || id < 0 || !(st->state() & 1) || id == lastKey)
        return;
    RDockWidgetTable* t = tableWidget;
    const RDockWidgetTable::RefillBatch batch(t);
    QStringList history;
    int r = 0;
    if (accessionRow) {
        const uint32_t accession = st->accessionNumber();
        t->setContent(r++, QString::number(accession));
        // The history is looked up by accession number, so a collection without that variable gets
        // the "not available" tool tip.
        history = coll->historyStrings(accession);
    }
    titleBar->setTexts(stationTitle(id));
    titleBar->setToolTips(history.isEmpty() ? QStringLiteral("History not available.") : history.join('\n'));
    t->setContent(r++, st->metaStringValue(int(QELVariable::CRUISEID)), coll->metaVar(QELVariable::METACRUISE));
    t->setContent(r++, st->metaName(), coll->metaVar(QELVariable::METASTATION));
    t->setContent(r++, st->metaStringPosition(-1));
    t->setContent(r++, st->metaStringDate(QEL::DayLongMonthYear));
    t->setContent(r++, st->metaStringTime(QEL::IsoTime));
    QString range;
    if (const QELVariable* p = coll->primaryVar()) {
        const int n = st->sampleCount();
        // With 5 samples the range runs from sample 0 to sample 4. The max keeps the last index at
        // 0 when there are no samples.
        range = QStringLiteral("[%1 - %2]").arg(st->stringValue(p, 0), st->stringValue(p, std::max(0, n - 1)));
    }
    t->setContent(r++, range);
    // The fixed rows above have brought r to firstExtRow, so these rows join on without a gap.
    for (int k = 0; k < extMetaVars.size(); ++k) {
        QELVariable* v = extMetaVars.at(k);
        t->setContent(firstExtRow + k, st->metaStringValue(v), v);
    }
    update();
    lastKey = id;
    ++refills;
}

// The key is the sample index alone. After a change of station the same index counts as already
// shown, so clearContents or updateList has to reset lastKey first.
void RDockWidget::fillSample(RView* view)
{
    RStation* st = coll->station();
    const int k = view->currentSample;
    if (k < 0 || !(st->state() & 4) || k == lastKey)
        return;
    RDockWidgetTable* t = tableWidget;
    titleBar->setTexts(QStringLiteral("<b>Sample: %1 / %2</b>").arg(k + 1).arg(st->sampleCount()));
    const RDockWidgetTable::RefillBatch batch(t);
    for (int r = 0; r < rowIds.size(); ++r) {
        QELVariable* v = coll->dataVar(rowIds.at(r));
        if (!v) {
            // A variable gone since the rows were built: its row shows nothing of this sample.
            t->setContent(r, QString(), ' ', QString(), nullptr);
            for (int c = 1; c < t->columnCount(); ++c)
                if (QTableWidgetItem* item = t->item(r, c))
                    item->setText(QString());
            continue;
        }
        // Filled by stringValue; 0 stands when it sets no flag.
        char flag = 0;
        QString value = st->stringValue(v, k, &flag);
        const QString error = st->errorStringValue(v, k);
        // A value "12.3" with the error "0.2" is shown as "12.3 ± 0.2"; without an error the value
        // stands alone.
        if (!error.isEmpty())
            value += QStringLiteral(" %1 %2").arg(QChar(0x00B1)).arg(error);
        t->setContent(r, value, flag, st->infoStringValue(v, k), v);
    }
    update();
    lastKey = k;
    ++refills;
    // The cell texts have just changed, so the matches of the old sample no longer hold.
    performSearchBoxSearch();
}

void RDockWidget::fillIso(RView* view)
{
    const int id = view->currentStation;
    if (id < 0 || !view->isoVarSet || id == lastKey)
        return;
    titleBar->setTexts(QStringLiteral("<b>Isosurface Values</b>"));
    // The values are read by this index, not by the station id that serves as key. A negative
    // index means there are none to read.
    const int i = view->currentValID();
    if (i >= 0) {
        const RDockWidgetTable::RefillBatch batch(tableWidget);
        const QList<RIsoVariable*> vars = isoVariables(view->isoVarSet);
        // Bounded by both counts, since the set may have grown or shrunk after the rows were
        // built.
        for (int r = 0; r < vars.size() && r < tableWidget->rowCount(); ++r)
            tableWidget->setContent(r, vars.at(r)->stringValue(i, -1));
    }
    update();
    lastKey = id;
    ++refills;
}

// Column 0 is left alone, so the labels stay while values and tool tips go. The isosurface title
// never changes and needs no reset.
void RDockWidget::clearContents()
{
    if (tableWidget)
        for (int r = 0; r < tableWidget->rowCount(); ++r)
            for (int c = 1; c < tableWidget->columnCount(); ++c)
                if (QTableWidgetItem* item = tableWidget->item(r, c)) {
                    item->setText(QString());
                    item->setToolTip(QString());
                }
    if (dockId == RMainWindow::CurrStationDock) {
        titleBar->setTexts(stationTitle(-1));
        titleBar->setToolTips(QString());
    } else if (dockId == RMainWindow::CurrSampleDock) {
        titleBar->setTexts(QStringLiteral("<b>Sample:</b>"));
        titleBar->setToolTips(QString());
    }
    // The emptied table must fill again, also for the station it showed before.
    lastKey = -1;
}

// ---- Sizing

int RDockWidget::fullHeight() const
{
    if (!tableWidget || tableWidget->rowCount() == 0)
        return 0;
    // Rows of wrapped texts are higher than a row of one line.
    const int r = tableWidget->lineHeight();
    int rows = 0;
    for (int k = 0; k < tableWidget->rowCount(); ++k)
        rows += tableWidget->rowHeight(k);
    // One and a half lines are added to the rows: three rows of 20 pixels with a line height of 20
    // give 60 + 20 + 10 = 90.
    return rows + r + r / 2;
}

void RDockWidget::updateMinMaxSizes()
{
    const QScrollArea* area = mainWin ? mainWin->scrollArea() : nullptr;
    // Without a scroll area the main window's height is the limit, and without a main window the
    // dock's own.
    const int H = area ? area->height() : (mainWin ? mainWin->height() : height());
    const int r = tableWidget ? tableWidget->lineHeight() : 0;
    // Rows needing 400 in an area of 300 give a maximum of 300. With full docks and a line height
    // of 20 the minimum is then 60, so the dock can shrink; otherwise both are 300 and the height
    // is fixed.
    const int maxHeight = std::min(fullHeight(), H);
    // The dock's layout would raise the minimum to what the table asks for.
    if (tableWidget)
        tableWidget->setMinimumSize(1, 1);
    setMaximumHeight(maxHeight);
    setMinimumWidth(190);
    const bool full = mainWin && mainWin->isDockWidgetFull();
    // Never above the maximum: a one-row table is lower than three rows.
    setMinimumHeight(full ? std::min(3 * r, maxHeight) : maxHeight);
    updateGeometry();
    update();
}

// The position is relative to the title label, so it is mapped to the screen before the menu opens
// there. The isosurface dock has no title menu.
void RDockWidget::groupLabelClicked(const QPoint& pos)
{
    if (!mainWin || dockId == RMainWindow::IsoValuesDock)
        return;
    const bool station = dockId == RMainWindow::CurrStationDock;
    const QPoint global = titleBar->titleLabel()->mapToGlobal(pos);
    mainWin->execPopup(mainWin->menu(station ? stationTitleMenu : sampleTitleMenu), global, station ? 2 : 3);
}

// ---- Row accessors

int RDockWidget::varIdByRow(int row) const
{
    // The missing value comes back for the range row too, so it does not prove that the row is
    // outside the table.
    return row >= 0 && row < rowIds.size() ? rowIds.at(row) : QEL::missINT32;
}

QString RDockWidget::nameAt(int row) const
{
    return valueAt(row, 0);
}

QString RDockWidget::valueAt(int row, int column) const
{
    // Negative indexes are caught here, and item() itself gives null beyond the last row or
    // column.
    const QTableWidgetItem* item = tableWidget && row >= 0 && column >= 0 ? tableWidget->item(row, column) : nullptr;
    return item ? item->text() : QString();
}

QString RDockWidget::toolTipAt(int row, int column) const
{
    const QTableWidgetItem* item = tableWidget && row >= 0 && column >= 0 ? tableWidget->item(row, column) : nullptr;
    return item ? item->toolTip() : QString();
}

// With firstExtRow 7, row 9 is extMetaVars[2]. Fixed rows, rows beyond the end and the other docks
// answer METABASIC.
QELVariable::VarType RDockWidget::varTypeAt(int row) const
{
    const int k = row - firstExtRow;
    if (dockId != RMainWindow::CurrStationDock || k < 0 || k >= extMetaVars.size() || !extMetaVars.at(k))
        return QELVariable::METABASIC;
    return extMetaVars.at(k)->type();
}

int RDockWidget::rowCount() const
{
    return tableWidget ? tableWidget->rowCount() : 0;
}

void RDockWidget::performSearchBoxSearch()
{
    if (RSearchBox* box = titleBar->searchBox())
        if (tableWidget)
            tableWidget->performSearch(box->searchText());
}

// ---- Links

QString RDockWidget::linkValueAt(int row, int column) const
{
    // The label cell does not show its link text: the codes come from the variable's comment
    // label.
    if (dockId == RMainWindow::CurrSampleDock && column == 0) {
        const QELVariable* v = coll ? coll->dataVar(varIdByRow(row)) : nullptr;
        return v ? v->codesFromCommentLabel() : QString();
    }
    // The links of the last column are read from its tool tip, not from the text in the cell.
    if (dockId == RMainWindow::CurrSampleDock && column == 3)
        return toolTipAt(row, 3);
    return valueAt(row, column);
}

// A first test by type or prefix only; whether a file is really there is settled by
// resolvedFilePaths.
bool RDockWidget::containsResolvableFilePath(int row, const QString& value) const
{
    if (dockId == RMainWindow::CurrStationDock && row >= firstExtRow) {
        const QELVariable::VarType type = varTypeAt(row);
        if (type == QELVariable::METACOMMENTSLINK || type == QELVariable::METACRUISEREPORTLINK)
            return true;
    }
    return value.startsWith(QLatin1String("lf:"));
}

QString RDockWidget::linkDir() const
{
    return coll ? coll->miscDir() : QString();
}

// Canonical paths resolve links and "..", and are empty for what does not exist, so a missing file
// is refused. The added "/" keeps "/data/misc2/a" from passing as part of "/data/misc".
bool RDockWidget::liesInMiscDir(const QString& path) const
{
    const QString dir = QFileInfo(linkDir()).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    return !dir.isEmpty() && !file.isEmpty() && file.startsWith(dir + QLatin1Char('/'));
}

QStringList RDockWidget::resolvedFilePaths(int row, const QString& value) const
{
    // Rows other than the extended meta variables pass -1, as they have no link type.
    int type = -1;
    if (dockId == RMainWindow::CurrStationDock && row >= firstExtRow && row < rowCount())
        type = varTypeAt(row);
    QStringList paths;
    const QString dir = linkDir();
    if (dir.isEmpty())
        return paths;
    for (const QString& path :
         RCollection::resolvedFilePaths(value, QELVariable::VarType(type), dir, false, true))
        if (liesInMiscDir(path) && QFileInfo(path).isFile())
            paths << path;
    return paths;
}

// The whole label must match, apart from case, and the first such row wins.
QString RDockWidget::valueOf(const QString& name, int column) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (nameAt(r).compare(name, Qt::CaseInsensitive) == 0)
            return valueAt(r, column);
    return QString();
}

QString RDockWidget::extractedURL(const QString& name, const QString& text) const
{
    return addressOf(name, text);
}

// Tries the cases in order and gives an empty string when none yields an address. The order
// matters: a text starting with "doi." is taken as it stands, before the name of the variable is
// looked at.
QString RDockWidget::addressOf(const QString& name, const QString& text)
{
    QString address;
    if (text.startsWith(QLatin1String("doi."), Qt::CaseInsensitive)) {
        address = text;
    } else if (name.compare(QLatin1String("local_cdi_id"), Qt::CaseInsensitive) == 0) {
        const QStringList parts = text.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        // The text must be "code:id": "12:ab" ends in "report/edmo/12/ab", and a text without a
        // colon has no address.
        if (parts.size() < 2)
            return QString();
        address = cdiReportURL + QStringLiteral("report/edmo/%1/%2").arg(encoded(parts.at(0)), encoded(parts.at(1)));
    } else if (name.compare(QLatin1String("edmo_code"), Qt::CaseInsensitive) == 0) {
        address = edmoReportURL + QStringLiteral("report/") + encoded(text);
    } else if (text.contains(QLatin1String("doi:")) || name.contains(QLatin1String("doi"), Qt::CaseInsensitive)) {
        // Without "doi:" in the text, the variable's name led here and the whole text is taken as
        // the identifier.
        const int at = text.indexOf(QLatin1String("doi:"));
        const QString doi = (at >= 0 ? text.mid(at + 4) : text).trimmed();
        address = (doi.contains(QLatin1String("pangaea"), Qt::CaseInsensitive) ? publisherDoiResolverURL
                                                                                : doiResolverURL)
            + doi;
    } else {
        int at = text.indexOf(QLatin1String("http://"));
        if (at < 0)
            at = text.indexOf(QLatin1String("https://"));
        if (at < 0)
            return QString();
        address = text.mid(at);
    }
    // Cuts off what follows an address in running text. From "see doi:10.1/ab, page 3" the text
    // after "doi:" is "10.1/ab, page 3", and the comma leaves "10.1/ab".
    const int comma = address.indexOf(QLatin1Char(','));
    if (comma >= 0)
        address.truncate(comma);
    const int blank = address.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        address.truncate(blank);
    // Has to follow the cuts, which bring closing marks to the end: "ab). More" is cut to "ab)."
    // and ends as "ab".
    while (address.endsWith(QLatin1Char('.')) || address.endsWith(QLatin1Char(')')))
        address.chop(1);
    address.replace(csrDownloadPath, csrReportPath, Qt::CaseInsensitive);
    address.replace(QLatin1String("v_cdi_v3/print_xml.asp"), QLatin1String("v_cdi_v3/print_wfs.asp"),
                    Qt::CaseInsensitive);
    return address;
}

// Web addresses are tried first, then vocabulary codes, and the rest is split as file references.
// A plain value comes back as its own text, so callers that want links that can be opened use
// openableLinksAt.
QStringList RDockWidget::linksAt(int row, int column) const
{
    const QString name = nameAt(row);
    const QString value = linkValueAt(row, column);
    QStringList links;
    if (containsURL(name, value))
        return addressTargets(name, value, valueOf(QStringLiteral("edmo_code"), 1));
    if (containsVocabCode(value))
        return vocabURLsFromCodes(value, qApp->property("VocabRootURL").toString());
    return value.split(partSeparator, Qt::KeepEmptyParts);
}

// A local_cdi_id holds only the id, so the edmo code is put before each part: code "12" and value
// "a | b" look up "12:a" and "12:b". A part without an address stays in the list as an empty
// string.
QStringList RDockWidget::addressTargets(const QString& name, const QString& value, const QString& edmoCode)
{
    QString prefix;
    if (name.compare(QLatin1String("local_cdi_id"), Qt::CaseInsensitive) == 0 && !edmoCode.isEmpty())
        prefix = edmoCode + QLatin1Char(':');
    QStringList links;
    for (const QString& part : value.split(partSeparator, Qt::KeepEmptyParts))
        links << addressOf(name, prefix + part);
    return links;
}

bool RDockWidget::isOpenableAddress(const QString& address)
{
    return isWebAddress(address);
}

// Narrows linksAt to what can be opened: web targets must pass isWebAddress, which also drops
// empty ones, and file references must lead to an existing file.
QStringList RDockWidget::openableLinksAt(int row, int column) const
{
    const QString name = nameAt(row);
    const QString value = linkValueAt(row, column);
    QStringList links;
    if (value.isEmpty())
        return links;
    // Most cells are plain values: tell them apart before the targets are made.
    const bool web = containsURL(name, value) || containsVocabCode(value);
    if (!web && !containsResolvableFilePath(row, value))
        return links;
    const QStringList targets = linksAt(row, column);
    if (web) {
        for (const QString& t : targets)
            if (isWebAddress(t))
                links << t;
    } else {
        for (const QString& t : targets)
            if (!resolvedFilePaths(row, t).isEmpty())
                links << t;
    }
    return links;
}

// Does the full work of openableLinksAt, file checks included, so a marked cell had a target to
// follow at the time of the test.
bool RDockWidget::containsLink(int row, int column) const
{
    return !openableLinksAt(row, column).isEmpty();
}

// A single link opens at once; with several the user picks one, and cancelling opens nothing.
void RDockWidget::followLinkAt(int row, int column)
{
    if (!mainWin)
        return;
    const QString name = nameAt(row);
    const QString value = linkValueAt(row, column);
    const QStringList links = openableLinksAt(row, column);
    if (links.isEmpty())
        return;
    QString link = links.first();
    if (links.size() > 1) {
        int index = 0;
        if (!mainWin->selectItem(QStringLiteral("Select an Item"), QString(), links, &index, 560, 400) || index < 0
            || index >= links.size())
            return;
        link = links.at(index);
    }
    // The list of links does not tell their kind, so the tests of openableLinksAt are repeated in
    // the same order.
    const bool fileReference
        = !containsURL(name, value) && !containsVocabCode(value) && containsResolvableFilePath(row, value);
    if (fileReference) {
        // Resolved again for the chosen link: if the file has gone since, nothing opens. Of
        // several paths the first is taken.
        const QStringList paths = resolvedFilePaths(row, link);
        if (!paths.isEmpty())
            mainWin->spawnBrowser(filePathToLocalUrl(paths.first()));
        return;
    }
    mainWin->spawnBrowser(link);
}
