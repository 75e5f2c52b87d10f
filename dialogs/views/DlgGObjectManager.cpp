/*
 * Lists the graphics objects of one window in a two-column table and lets the user edit, copy,
 * delete, export and restack them. Changes act on the window's list at once, so the constructor
 * first clones the objects that are not automatic, and cancelling puts those clones in place of
 * the list. After each change the table texts are rebuilt and the selection is set again, which
 * refreshes the selection count and the enabled buttons. A counter of changes decides whether
 * closing has anything to record or to undo. Table rows and list positions run in step, with blank
 * rows below the last object.
 */
#include "dialogs/views/DlgGObjectManager.h"

#include "drawing/GOIdentifier.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "ui/ListFont.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// Six significant digits, with an exponent for large values: 1234567 becomes 1.23457e+06.
QString number(double value)
{
    return QString::number(value, 'g', 6);
}

QString shapefileType(RObjectType kind)
{
    switch (kind) {
    case otSymbol:
        return QStringLiteral("Shapefile - points");
    case otPolyline:
        return QStringLiteral("Shapefile - polylines");
    case otPolygon:
        return QStringLiteral("Shapefile - polygons");
    case otSymbolSet:
        return QStringLiteral("Shapefile - point sets");
    default:
        return QStringLiteral("Shapefile");
    }
}

} // namespace

int GObjectTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : rows;
}

int GObjectTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant GObjectTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    const QVector<QString>& texts = index.column() == 0 ? types : values;
    // value() yields an empty string for a row outside the vector, so a short vector shows blanks
    // instead of failing.
    return texts.value(index.row());
}

QVariant GObjectTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row numbers start at 1, so list position 0 is labelled 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == 0 ? QStringLiteral("Type") : QStringLiteral("Value");
}

Qt::ItemFlags GObjectTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// Replaces all texts at once. A changed row count needs a model reset, which also drops the view's
// selection; with the same count only the data is announced, and selection and scroll position
// survive. Callers that change the list therefore set the selection themselves instead of relying
// on either effect.
void GObjectTableModel::setTexts(int rowCount, QVector<QString> typeTexts, QVector<QString> valueTexts)
{
    if (rowCount != rows) {
        beginResetModel();
        rows = rowCount;
        types = std::move(typeTexts);
        values = std::move(valueTexts);
        endResetModel();
        return;
    }
    types = std::move(typeTexts);
    values = std::move(valueTexts);
    // With no rows there is no valid index to announce.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, 1), {Qt::DisplayRole});
}

DlgGObjectManager::DlgGObjectManager(RMainWindowServices* parent, RView* view, int windowId)
    : RDialog(parent ? parent->mainWidget() : nullptr), view(view), windowId(windowId)
{
    setObjectName(QStringLiteral("DlgGObjectManager"));
    buildForm();
    if (view) {
        // Resolved before the clones, the title and any edit, all of which depend on the window or
        // on its corrected id. The member needs this-> here because the parameter has the same
        // name.
        window = view->window(windowId, false);
        // An id that names no window stands for the canvas.
        this->windowId = view->windowID(window);
    }
    // The clones must be taken before any button can act on the list. They belong to the dialog
    // until accept deletes them or reject hands them to the window. Automatic objects are left
    // out.
    if (window) {
        for (RGObject* object : qAsConst(window->gObjList)) {
            if (object->automatic)
                continue;
            if (RGObject* clone = object->createClone(nullptr))
                restoreList << clone;
        }
    }
    setWindowTitle(RView::windowName(this->windowId, true) + QStringLiteral(" Graphics Objects"));
    form.table->installEventFilter(this);

    model = new GObjectTableModel(this);
    updateTableData();
    form.table->setModel(model);
    // The view has a selection model for this table only once the model is set, so everything that
    // uses the selection comes after this line.
    selection = form.table->selectionModel();
    form.table->horizontalHeader()->setStretchLastSection(true);
    // The resize mode of a single column can be set only when the header has that column, which is
    // another reason to set the model first.
    form.table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    getTableSelections();
    enableHelp(form.helpButton, QStringLiteral("IDH_ManageGOs"));
    const struct
    {
        QPushButton* button;
        void (DlgGObjectManager::*slot)();
    } actions[] = {
        {form.selectAllButton, &DlgGObjectManager::selectAll},
        {form.selectNonAutoButton, &DlgGObjectManager::selectAllNonAuto},
        {form.invertButton, &DlgGObjectManager::invertSelection},
        {form.editButton, &DlgGObjectManager::processEdit},
        {form.exportButton, &DlgGObjectManager::processExport},
        {form.copyButton, &DlgGObjectManager::processCopy},
        {form.deleteButton, &DlgGObjectManager::processDelete},
        {form.topButton, &DlgGObjectManager::processTop},
        {form.upButton, &DlgGObjectManager::processUp},
        {form.downButton, &DlgGObjectManager::processDown},
        {form.bottomButton, &DlgGObjectManager::processBottom},
        {form.okButton, &DlgGObjectManager::accept},
        {form.cancelButton, &DlgGObjectManager::reject},
    };
    // accept and reject are virtual, so the connection through the member pointer reaches this
    // class's own versions.
    for (const auto& a : actions)
        connect(a.button, &QPushButton::clicked, this, a.slot);
    // Only now does the watch on the selection start; the state for the initial table was computed
    // directly above.
    holdSelectionSignal(false);
}

DlgGObjectManager::~DlgGObjectManager()
{
    // Both accept and reject empty the list after disposing of it, so only the clones of a dialog
    // that was never closed through them are deleted here.
    qDeleteAll(restoreList);
}

void DlgGObjectManager::buildForm()
{
    resize(635, 401);
    auto* main = new QVBoxLayout(this);
    main->setSpacing(6);
    main->setContentsMargins(11, 11, 11, 11);
    auto* upper = new QHBoxLayout;

    const auto button = [this](const QString& text, const char* name, int minimumWidth) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Inside a dialog, push buttons are auto-default unless told otherwise, and Enter would
        // then press whichever has the focus. Only OK gets the property back further down.
        b->setAutoDefault(false);
        // Never narrower than the text needs in the platform's font.
        if (minimumWidth > 0)
            b->setMinimumWidth(std::max(minimumWidth, b->sizeHint().width()));
        return b;
    };

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("gbObjects"));
    auto* left = new QVBoxLayout(group);
    form.table = new QTableView(group);
    form.table->setObjectName(QStringLiteral("table"));
    form.table->setFont(listFont());
    form.table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form.table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without this Tab would walk through the cells and never reach the buttons.
    form.table->setTabKeyNavigation(false);
    // Whole rows are selected, which is what lets isSelectedRow test the first column alone.
    form.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    form.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    form.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    form.table->verticalHeader()->setDefaultSectionSize(form.table->fontMetrics().height() + 6);
    left->addWidget(form.table);
    form.selectionLabel = new QLabel(group);
    form.selectionLabel->setObjectName(QStringLiteral("selectionLabel"));
    left->addWidget(form.selectionLabel);
    auto* selectRow = new QHBoxLayout;
    form.selectAllButton = button(QStringLiteral("Select All"), "selectAllButton", 131);
    form.selectNonAutoButton = button(QStringLiteral("Select All Non-Auto"), "selectNonAutoButton", 200);
    form.invertButton = button(QStringLiteral("Invert Selection"), "invertButton", 131);
    for (QPushButton* b : {form.selectAllButton, form.selectNonAutoButton, form.invertButton}) {
        // The helper creates each button as a child of the dialog; these three belong inside the
        // group box.
        b->setParent(group);
        selectRow->addWidget(b);
    }
    selectRow->addStretch();
    left->addLayout(selectRow);
    upper->addWidget(group, 1);

    auto* right = new QVBoxLayout;
    form.editButton = button(QStringLiteral("Edit"), "editButton", 100);
    form.exportButton = button(QStringLiteral("Export"), "exportButton", 0);
    form.copyButton = button(QStringLiteral("Copy"), "copyButton", 0);
    form.deleteButton = button(QStringLiteral("Delete"), "deleteButton", 0);
    form.topButton = button(QStringLiteral("Foreground"), "topButton", 0);
    form.upButton = button(QStringLiteral("Up"), "upButton", 0);
    form.downButton = button(QStringLiteral("Down"), "downButton", 0);
    form.bottomButton = button(QStringLiteral("Background"), "bottomButton", 0);
    for (QPushButton* b : {form.editButton, form.exportButton, form.copyButton, form.deleteButton})
        right->addWidget(b);
    right->addStretch();
    for (QPushButton* b : {form.topButton, form.upButton, form.downButton, form.bottomButton})
        right->addWidget(b);
    right->addStretch();
    upper->addLayout(right);
    main->addLayout(upper, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    main->addWidget(line);
    auto* bottom = new QHBoxLayout;
    form.helpButton = button(QStringLiteral("Help"), "helpButton", 0);
    form.okButton = button(QStringLiteral("OK"), "okButton", 0);
    form.okButton->setAutoDefault(true);
    form.okButton->setDefault(true);
    form.cancelButton = button(QStringLiteral("Cancel"), "cancelButton", 0);
    bottom->addWidget(form.helpButton);
    bottom->addStretch();
    bottom->addWidget(form.okButton);
    bottom->addWidget(form.cancelButton);
    main->addLayout(bottom);

    // The keyboard order differs from the layout in one place: Help stands at the far left of the
    // bottom row but comes last.
    QWidget* const order[] = {form.table,      form.selectAllButton, form.selectNonAutoButton, form.invertButton,
                              form.editButton, form.exportButton,    form.copyButton,          form.deleteButton,
                              form.topButton,  form.upButton,        form.downButton,          form.bottomButton,
                              form.okButton,   form.cancelButton,    form.helpButton};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The number of real objects, as opposed to table rows. Loops over the list use it as their bound,
// and it is 0 without a window, which keeps them from touching a null pointer.
int DlgGObjectManager::objectCount() const
{
    return window ? window->gObjList.size() : 0;
}

// Produces the two cell texts of an object, choosing by its kind code. Both are cleared first, so
// a kind without a case yields a blank row.
void DlgGObjectManager::tableTexts(RGObject* object, QString& type, QString& value)
{
    type.clear();
    value.clear();
    // The switch works on int so that a plain number can stand among the enumerators.
    switch (int(object->objType)) {
    case otAnnotation:
        type = QStringLiteral("Annotation");
        value = toQString(static_cast<const RAnnotation*>(object)->text);
        break;
    case otSymbol: {
        const auto* symbol = static_cast<const RSymbol*>(object);
        type = QStringLiteral("Symbol");
        value = QStringLiteral("%1 @ %2 / %3")
                    .arg(RWindow::nameSymbol(quint8(symbol->symbolType)), number(symbol->x), number(symbol->y));
        break;
    }
    case otLine:
    case otPolyline:
    case otPolygon:
    case 13: {
        // The cast is checked because several kind codes share this case; an object that is not an
        // RPath leaves the row blank. Polygon or polyline is decided by isClosed, not by the code.
        const auto* path = dynamic_cast<const RPath*>(object);
        if (!path)
            break;
        type = path->isClosed() ? QStringLiteral("Polygon") : QStringLiteral("Polyline");
        // Uses the shorter of the two coordinate vectors, so the last index is valid in both.
        const size_t n = std::min(path->x.size(), path->y.size());
        if (n == 0) {
            value = QStringLiteral("(no nodes)");
            break;
        }
        // Shows the first and last node with numbers starting at 1: a path of three nodes from 0,
        // 0 to 10, 5 reads "1: 0 / 0 ... 3: 10 / 5".
        value = QStringLiteral("1: %1 / %2 ... %3: %4 / %5")
                    .arg(number(path->x.front()), number(path->y.front()), QString::number(n), number(path->x[n - 1]),
                         number(path->y[n - 1]));
        break;
    }
    case otGraphicsFile: {
        auto* file = static_cast<RGraphicsFile*>(object);
        if (file->isCdt) {
            type = QStringLiteral("CDT File");
        } else {
            RObjectType kind = RObjectType(0);
            // A result of 0 means that kind was filled in; with any other result the row falls
            // back to the general name.
            type
                = file->getRGFileInfo(&kind, nullptr, nullptr) == 0 ? shapefileType(kind) : QStringLiteral("Shapefile");
        }
        QString dir, base, extension;
        decomposePathEx(file->fileName, dir, base, extension);
        value = base;
        break;
    }
    case otSymbolSet: {
        const auto* set = static_cast<const RSymbolSet*>(object);
        type = QStringLiteral("Symbol Set");
        // Both texts go into one arg call, which replaces the markers in a single pass. In two
        // chained calls a legend text containing "%2" would be taken for a marker.
        value = QStringLiteral("%1 - %2").arg(set->legendText, RWindow::nameSymbol(quint8(set->symbolType)));
        break;
    }
    case otLegend:
        type = QStringLiteral("Legend");
        value = QStringLiteral("%1 symbol sets").arg(static_cast<const RLegend*>(object)->symbolSets.size());
        break;
    case otUnitDot:
        type = QStringLiteral("Unit Dot");
        break;
    case otUnitArrow:
        type = QStringLiteral("Unit Arrow");
        value = static_cast<const RUnitArrow*>(object)->text;
        break;
    default:
        break;
    }
    // The empty test keeps a kind without a text blank instead of showing a bare prefix.
    if (object->automatic && !type.isEmpty())
        type.prepend(QStringLiteral("auto-"));
}

QString DlgGObjectManager::proposedExportName(const RView* view, int windowId)
{
    // Joins the view's file name and the window's name with an underscore; without a view the name
    // starts with the underscore.
    QString name = (view ? view->fileName() : QString()) + QLatin1Char('_') + RView::windowName(windowId, true);
    // Room for the extension within the 255 characters of a file name.
    name.truncate(255 - 4);
    // Runs after the cut and before the extension is added, so it sees the base name alone. At
    // most 251 characters remain, and ".gob" brings them to 255.
    validateFileName(name);
    return name + QStringLiteral(".gob");
}

// Rebuilds all texts from the window's list and pads the table with blank rows up to minimumRows.
// While the list is shorter than that, adding or removing an object leaves the row count alone, so
// the model is not reset and the old selection stays on rows that may now show other objects. That
// is why the methods that change the list set the selection afterwards.
void DlgGObjectManager::updateTableData()
{
    const int n = objectCount();
    const int rows = std::max(n, minimumRows);
    QVector<QString> types(rows);
    QVector<QString> values(rows);
    for (int i = 0; i < n; ++i)
        tableTexts(window->gObjList.at(i), types[i], values[i]);
    model->setTexts(rows, std::move(types), std::move(values));
}

bool DlgGObjectManager::isSelectedRow(int row) const
{
    return selection && selection->isSelected(model->index(row, 0));
}

void DlgGObjectManager::changeRows(int first, int last, bool select)
{
    // An empty list makes selectAll ask for rows 0 to -1, which selects nothing.
    if (first > last)
        return;
    const QItemSelection rows(model->index(first, 0), model->index(last, 1));
    selection->select(rows, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// Cuts or restores the link from the table's selection to getTableSelections, so that a change
// made in several steps is evaluated once at its end. It does not nest: any call with false
// reconnects, whatever calls came before.
void DlgGObjectManager::holdSelectionSignal(bool hold)
{
    // Disconnecting first also on release keeps a second call with false from connecting the slot
    // twice.
    disconnect(selectionWatch);
    if (!hold)
        selectionWatch
            = connect(selection, &QItemSelectionModel::selectionChanged, this, &DlgGObjectManager::getTableSelections);
}

void DlgGObjectManager::selectAll()
{
    holdSelectionSignal(true);
    selection->clearSelection();
    // Limited to the objects, so the blank rows below them stay unselected.
    changeRows(0, objectCount() - 1, true);
    holdSelectionSignal(false);
    getTableSelections();
}

void DlgGObjectManager::selectAllNonAuto()
{
    holdSelectionSignal(true);
    selection->clearSelection();
    const int n = objectCount();
    QItemSelection rows;
    for (int i = 0; i < n;) {
        if (window->gObjList.at(i)->automatic) {
            ++i;
            continue;
        }
        // Neighbouring rows are joined into one range: with automatic objects at 0 and 3 of five,
        // the ranges are rows 1 to 2 and row 4. The inner loop stops at the last row of a run, and
        // i continues behind it.
        int last = i;
        while (last + 1 < n && !window->gObjList.at(last + 1)->automatic)
            ++last;
        rows.select(model->index(i, 0), model->index(last, 1));
        i = last + 1;
    }
    selection->select(rows, QItemSelectionModel::Select);
    holdSelectionSignal(false);
    getTableSelections();
}

void DlgGObjectManager::invertSelection()
{
    holdSelectionSignal(true);
    const int n = objectCount();
    // Toggles both columns of every object row in one step; blank rows are not part of the range.
    if (n > 0)
        selection->select(QItemSelection(model->index(0, 0), model->index(n - 1, 1)), QItemSelectionModel::Toggle);
    holdSelectionSignal(false);
    getTableSelections();
}

// Makes the row the only selected one. A row outside the list just clears the selection, as
// happens when an edit moves the last object to another window: row 4 of five no longer exists in
// a list of four.
void DlgGObjectManager::selectTableRow(int row)
{
    holdSelectionSignal(true);
    selection->clearSelection();
    if (row >= 0 && row < objectCount()) {
        changeRows(row, row, true);
        // Moves the keyboard position to the row, so that arrow keys continue from there; NoUpdate
        // leaves the selection just made as it is.
        selection->setCurrentIndex(model->index(row, 0), QItemSelectionModel::NoUpdate);
    }
    holdSelectionSignal(false);
    getTableSelections();
}

// Recomputes selectedCount and firstSelected from the table, on which the edit buttons and their
// actions rely. Only object rows are counted, and firstSelected is -1 when there are none.
void DlgGObjectManager::getTableSelections()
{
    const int n = objectCount();
    selectedCount = 0;
    firstSelected = -1;
    for (int row = 0; row < n; ++row) {
        if (!isSelectedRow(row))
            continue;
        // The count is still 0 only at the first selected row, so firstSelected gets the lowest
        // one.
        if (selectedCount++ == 0)
            firstSelected = row;
    }
    if (selectedCount == 0 && selection && selection->hasSelection()) {
        // A click on an empty row below the objects selects nothing.
        holdSelectionSignal(true);
        selection->clearSelection();
        holdSelectionSignal(false);
    }
    if (selectedCount == 1)
        form.table->scrollTo(model->index(firstSelected, 1));
    form.selectionLabel->setText(n > 0 ? countInfoString(selectedCount, n, QStringLiteral("graphics objects selected"))
                                       : QString());
    updateEditControls();
}

void DlgGObjectManager::updateEditControls()
{
    const int n = objectCount();
    const int k = selectedCount;
    const int f = firstSelected;
    // Stands for the first selected row, also when several are selected; null with no selection,
    // which makes the kind 0 below.
    const RGObject* object = k > 0 && f >= 0 && f < n ? window->gObjList.at(f) : nullptr;
    const int t = object ? int(object->objType) : 0;
    const bool automatic = object && object->automatic;
    const bool movable = k != 1 || !automatic;
    // Automatic objects cannot be edited, except legends and unit arrows.
    form.editButton->setEnabled(k == 1 && (!automatic || t == otLegend || t == otUnitArrow));
    form.topButton->setEnabled(k == 1 && movable && f > 0);
    form.upButton->setEnabled(k == 1 && movable && f > 0);
    // The last object cannot go further down: with five objects, row 4 fails the test 4 < 4. The
    // upward buttons exclude row 0 in the same way.
    form.downButton->setEnabled(k == 1 && movable && f < n - 1);
    form.bottomButton->setEnabled(k == 1 && movable && f < n - 1);
    // A mixed selection may include automatic objects, because processDelete passes over them.
    form.deleteButton->setEnabled(k >= 1 && t != otLegend && (k != 1 || !automatic));
    form.exportButton->setEnabled((k == 1 && t != otLegend && t != otUnitArrow) || k > 1);
    form.copyButton->setEnabled(k == 1 && t != otSymbolSet && t != otLegend && t != otUnitArrow);
}

bool DlgGObjectManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form.table && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            // Handled here and reported as consumed, since the table's own reaction to the
            // shortcut would select the blank rows as well.
            selectAll();
            return true;
        }
        if (key->key() == Qt::Key_A && key->modifiers() == (Qt::ShiftModifier | Qt::ControlModifier)) {
            selectAllNonAuto();
            return true;
        }
    }
    return RDialog::eventFilter(watched, event);
}

// Records an object that an edit has taken out of this window's list, together with the window
// that now holds it. reject needs the pair to remove the object there, because its clone returns
// to this window. An object that is still in the list needs no record, and neither does one found
// in no other window.
void DlgGObjectManager::keepMovedObject(RGObject* object)
{
    if (window->gObjList.contains(object))
        return;
    const int windows = view->dataWinCount(RDataWindow::AnyScope);
    // Starts at -1 because the canvas can be the new owner too.
    for (int id = -1; id <= windows; ++id) {
        RWindow* other = view->window(id, true);
        if (other && other != window && other->gObjList.contains(object)) {
            movedAway.append({object, other});
            return;
        }
    }
}

void DlgGObjectManager::processEdit()
{
    if (selectedCount != 1 || !view)
        return;
    const int f = firstSelected;
    // Kept before the edit, since afterwards position f may hold another object or none.
    RGObject* object = window->gObjList.at(f);
    // A false result leaves table, selection and change counter as they are.
    if (!view->editGObject(GOIdentifier(windowId, f, 0)))
        return;
    keepMovedObject(object);
    updateTableData();
    selectTableRow(f);
    ++changeCount;
}

void DlgGObjectManager::processExport()
{
    QList<RGObject*> objects;
    const int n = objectCount();
    // Collects in list order, whatever order the rows were clicked in. Exporting does not alter
    // the list, so the change counter stays untouched.
    for (int row = 0; row < n; ++row)
        if (isSelectedRow(row))
            objects << window->gObjList.at(row);
    if (objects.isEmpty())
        return;
    QString name = proposedExportName(view, windowId);
    RGObject::saveInFormat(&objects, view ? view->collection : nullptr, name, window, this);
}

void DlgGObjectManager::processCopy()
{
    if (selectedCount != 1)
        return;
    RGObject* copy = window->gObjList.at(firstSelected)->createCopy(nullptr);
    if (!copy)
        return;
    // The copy goes to position 0, the same end of the list that the Foreground button moves to,
    // and becomes the selected row.
    window->gObjList.prepend(copy);
    updateTableData();
    selectTableRow(0);
    ++changeCount;
}

void DlgGObjectManager::processDelete()
{
    QList<RGObject*>& list = window->gObjList;
    // Runs from the end so that removing a row does not shift those still to be visited. The table
    // is refreshed only after the loop, so the selected rows keep matching the list positions
    // during it.
    for (int row = objectCount() - 1; row >= 0; --row) {
        if (!isSelectedRow(row) || list.at(row)->automatic)
            continue;
        // The object is destroyed at once; cancelling brings back its clone, not the object
        // itself.
        delete list.takeAt(row);
        ++changeCount;
    }
    holdSelectionSignal(true);
    // Cleared explicitly because the padded table may keep its row count, and the old selection
    // would then fall on the objects that moved up.
    selection->clearSelection();
    holdSelectionSignal(false);
    updateTableData();
    getTableSelections();
}

// Either swaps two objects or takes one out and inserts it elsewhere. Moving from 2 to 0 turns A B
// C D into C A B D, so the others keep their order; a swap of 2 and 0 would give C B A D. The
// moved object stays selected at its new row.
void DlgGObjectManager::restack(int from, int to, bool exchange)
{
    QList<RGObject*>& list = window->gObjList;
    if (exchange)
        list.swapItemsAt(from, to);
    else
        list.move(from, to);
    updateTableData();
    selectTableRow(to);
    ++changeCount;
}

void DlgGObjectManager::processTop()
{
    if (selectedCount == 1)
        restack(firstSelected, 0, false);
}

void DlgGObjectManager::processUp()
{
    // The bounds are tested here as well as in the button state, because a swap with position -1
    // is not valid; processDown does the same at the other end.
    if (selectedCount == 1 && firstSelected > 0)
        restack(firstSelected, firstSelected - 1, true);
}

void DlgGObjectManager::processDown()
{
    if (selectedCount == 1 && firstSelected < objectCount() - 1)
        restack(firstSelected, firstSelected + 1, true);
}

void DlgGObjectManager::processBottom()
{
    if (selectedCount == 1)
        restack(firstSelected, objectCount() - 1, false);
}

void DlgGObjectManager::accept()
{
    // The changes already stand in the window's list, so accepting needs the clones no longer.
    qDeleteAll(restoreList);
    restoreList.clear();
    if (changeCount == 0) {
        // Nothing for the caller to record.
        done(QDialog::Rejected);
        return;
    }
    // Run after changes because the list it works from may have gained, lost or reordered objects.
    window->autoCreateLegend();
    done(QDialog::Accepted);
}

// Undoes everything by replacing the window's objects with the clones. Qt also calls this for
// Escape and for closing the window. Without a counted change the list is left alone and just the
// clones are deleted.
void DlgGObjectManager::reject()
{
    if (changeCount > 0 && window) {
        // What an edit moved elsewhere comes back with the clones; left there it would be doubled.
        for (const auto& moved : qAsConst(movedAway)) {
            // The object is deleted only if it was still in the other window's list; otherwise the
            // recorded pointer may no longer be valid.
            if (moved.second->gObjList.removeOne(moved.first))
                delete moved.first;
        }
        movedAway.clear();
        // The present objects have to go before the clones are appended, or both would stand in
        // the list.
        window->deleteGObjects(-1);
        window->gObjList.append(restoreList);
        // The window now owns the clones. Without this clear the qDeleteAll below would delete
        // objects that the window's list still points to.
        restoreList.clear();
        window->autoCreateLegend();
        window->eraseGObjects();
        updateTableData();
    }
    qDeleteAll(restoreList);
    restoreList.clear();
    done(QDialog::Rejected);
}
