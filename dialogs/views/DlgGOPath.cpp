/*
 * Builds and runs the properties dialog of a path, working on copies and writing to the path
 * itself only in accept(). The constructor reads looks, terminals, flags and nodes into the
 * widgets, and in mode 0 lays a table model over the node buffers x and y. The buffers are in the
 * user coordinates of the window coordId; a new owner or coordinate window sends them through
 * convertNodes(), which changes buffers and coordId together. accept() first settles owner and
 * coordinates, then writes what differs and counts it; that count decides between accepted and
 * rejected.
 */
#include "dialogs/views/DlgGOPath.h"

#include "dialogs/views/GObjectPlacement.h"
#include "drawing/RWindow.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "ui/ListFont.h"
#include "util/NumericRanges.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The nodes as two columns over the dialog's buffers. Typed texts wait beside the buffers until
// they are read back, so that a long track costs nothing per node to show or to accept.
class DlgGOPath::NodeModel : public QAbstractTableModel
{
public:
    // Holds references, not copies. The buffers must outlive the model, which they do because
    // DlgGOPath declares x and y before it and members are destroyed in reverse order.
    NodeModel(std::vector<double>& x, std::vector<double>& y) : x(x), y(y) { }

    // Gives at least ten rows, so a path of three nodes shows rows 3 to 9 blank and not editable.
    // The constructor relies on this minimum: row 0 is there to have its height measured even when
    // there are no nodes.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : std::max(int(x.size()), 10);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("X") : QStringLiteral("Y");
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::EditRole) || !isNode(index))
            return QVariant();
        const auto typed = texts.constFind(key(index));
        if (typed != texts.constEnd())
            return *typed;
        const double value = index.column() == 0 ? x[size_t(index.row())] : y[size_t(index.row())];
        // Six decimals are for display only. The rounded text does not go back into the buffer
        // unless the cell is edited, so a node at 1/3 keeps its full precision.
        return QString::number(value, 'f', 6);
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !isNode(index))
            return false;
        texts.insert(key(index), value.toString());
        emit dataChanged(index, index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // The rows below the nodes are not read; nodes are moved, never added.
        return isNode(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable : Qt::NoItemFlags;
    }

    void retrieve()
    {
        // The C locale matches the decimal point that QString::number() writes in data(), whatever
        // the user's own locale uses.
        const QLocale c = QLocale::c();
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            bool ok = false;
            const double value = c.toDouble(it.value().trimmed(), &ok);
            if (!ok || !std::isfinite(value))
                continue;
            // Undoes key(): 7 gives row 3 and, as 7 % 2 is 1, the y buffer. No range check is
            // needed because setData() stores texts for existing nodes only and the buffers keep
            // their length.
            const size_t row = size_t(it.key() / 2);
            (it.key() % 2 == 0 ? x : y)[row] = value;
        }
        texts.clear();
    }
    void refresh()
    {
        // The reset makes the view read its cells again, which is needed because convertNodes()
        // changes the buffers without telling the model.
        beginResetModel();
        texts.clear();
        endResetModel();
    }

private:
    bool isNode(const QModelIndex& index) const
    {
        return index.isValid() && index.row() < int(x.size()) && index.column() >= 0 && index.column() < 2;
    }
    // Numbers the cells row by row, two to a row: row 3, column 1 becomes 7. The 64-bit type keeps
    // the doubling of a large row from overflowing.
    static qint64 key(const QModelIndex& index) { return qint64(index.row()) * 2 + index.column(); }

    std::vector<double>& x;
    std::vector<double>& y;
    QHash<qint64, QString> texts;
};

namespace {

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QCheckBox* checkBox(QWidget* parent, const QString& text, const char* name, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

QLabel* label(QWidget* parent, const QString& text, const char* name)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QSpinBox* sizeBox(QWidget* parent, const char* name, int tenths)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range must be set before the value: a new QSpinBox stops at 99 and would clip a size of
    // 250 to it. A size of 0, as when there is no path, comes up as 1.
    box->setRange(1, 999);
    box->setSuffix(QStringLiteral("  [.1 mm]"));
    box->setValue(tenths);
    return box;
}

// A terminal group: "Type:" and its combo, "Size:" and its spin box.
QGroupBox* terminalGroup(QWidget* parent, const QString& title, const char* name, QComboBox* type, QSpinBox* size)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Type:"), group), 0, 0);
    grid->addWidget(type, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size:"), group), 1, 0);
    grid->addWidget(size, 1, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

} // namespace

DlgGOPath::DlgGOPath(RMainWindowServices* mainWindow, RView* owner, const GOIdentifier& identifier, bool created,
                     int mode)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), view(owner), id(identifier),
      ownerId(identifier.windowNumber), coordId(identifier.windowNumber), initialCoordId(identifier.windowNumber),
      isNew(created), editMode(mode)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgGOPath"));
    setWindowTitle(QStringLiteral("Path Object - Properties"));
    resize(420, 533);

    ownerWindow = view ? view->window(ownerId, true) : nullptr;
    // The cast rests on the kind limits given to the lookup. On null the working copies keep their
    // initial values, so the widgets below can still be built.
    path = static_cast<RPath*>(listedGObject(view, id, otLine, 14));
    double startMm = 0;
    double endMm = 0;
    if (path) {
        path->properties(smoothing, lineColor, fillColor, lineWidth, lineStyle);
        path->terminalProperties(startType, startMm, endType, endMm);
    }
    startSize = tenthsOf(startMm);
    endSize = tenthsOf(endMm);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* lineGroup = new QGroupBox(QStringLiteral("Line"), this);
    lineGroup->setObjectName(QStringLiteral("lineGroup"));
    auto* lineLayout = new QVBoxLayout(lineGroup);
    form.lineWidthCB = comboBox(lineGroup, "lineWidthCB");
    form.lineStyleCB = comboBox(lineGroup, "lineStyleCB");
    form.lineColorCB = comboBox(lineGroup, "lineColorCB");
    for (QComboBox* box : {form.lineWidthCB, form.lineStyleCB, form.lineColorCB})
        lineLayout->addWidget(box);
    left->addWidget(lineGroup);
    auto* fillGroup = new QGroupBox(QStringLiteral("Fill"), this);
    fillGroup->setObjectName(QStringLiteral("fillGroup"));
    auto* fillLayout = new QVBoxLayout(fillGroup);
    form.fillColorCB = comboBox(fillGroup, "fillColorCB");
    fillLayout->addWidget(form.fillColorCB);
    left->addWidget(fillGroup);
    left->addStretch();
    top->addLayout(left);
    auto* nodeGroup = new QGroupBox(QStringLiteral("X/Y Nodes"), this);
    nodeGroup->setObjectName(QStringLiteral("nodeGroup"));
    auto* nodeLayout = new QVBoxLayout(nodeGroup);
    form.nodeTable = new QTableView(nodeGroup);
    form.nodeTable->setObjectName(QStringLiteral("nodeTable"));
    form.nodeTable->setFont(listFont());
    form.nodeTable->setEditTriggers(QAbstractItemView::DoubleClicked);
    // Both columns share the width, the last one stretched to the edge; one line per row.
    form.nodeTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    form.nodeTable->horizontalHeader()->setStretchLastSection(true);
    form.nodeTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form.nodeTable->setWordWrap(false);
    nodeLayout->addWidget(form.nodeTable);
    top->addWidget(nodeGroup, 1);
    layout->addLayout(top, 1);

    auto* terminals = new QHBoxLayout;
    form.startTypeCB = comboBox(this, "startTypeCB");
    form.startSizeSB = sizeBox(this, "startSizeSB", startSize);
    form.endTypeCB = comboBox(this, "endTypeCB");
    form.endSizeSB = sizeBox(this, "endSizeSB", endSize);
    terminals->addWidget(
        terminalGroup(this, QStringLiteral("Start type"), "startGroup", form.startTypeCB, form.startSizeSB));
    terminals->addWidget(terminalGroup(this, QStringLiteral("End type"), "endGroup", form.endTypeCB, form.endSizeSB));
    layout->addLayout(terminals);

    auto* ownership = new QGroupBox(QStringLiteral("Ownership"), this);
    ownership->setObjectName(QStringLiteral("ownershipGroup"));
    auto* ownershipLayout = new QGridLayout(ownership);
    form.ownerCB = comboBox(ownership, "ownerCB");
    form.ownerLabel = label(ownership, QStringLiteral("&Owner:"), "ownerLabel");
    form.ownerLabel->setBuddy(form.ownerCB);
    form.coordCB = comboBox(ownership, "coordCB");
    form.coordLabel = label(ownership, QStringLiteral("&Coordinates:"), "coordLabel");
    form.coordLabel->setBuddy(form.coordCB);
    ownershipLayout->addWidget(form.ownerLabel, 0, 0);
    ownershipLayout->addWidget(form.ownerCB, 0, 1);
    ownershipLayout->addWidget(form.coordLabel, 0, 2);
    ownershipLayout->addWidget(form.coordCB, 0, 3);
    ownershipLayout->setColumnStretch(1, 1);
    ownershipLayout->setColumnStretch(3, 1);
    layout->addWidget(ownership);

    auto* checks = new QGridLayout;
    const bool hasPath = path != nullptr;
    form.preDataPlotCheck
        = checkBox(this, QStringLiteral("Pre-data plot"), "preDataPlotCheck", hasPath && !path->postData);
    form.clipCheck = checkBox(this, QStringLiteral("Clip to window"), "clipCheck", hasPath && path->clipping);
    form.draggingCheck = checkBox(this, QStringLiteral("Allow dragging"), "draggingCheck", hasPath && path->dragging);
    form.smoothingCheck = checkBox(this, QStringLiteral("Bezier smoothing"), "smoothingCheck", smoothing);
    checks->addWidget(form.preDataPlotCheck, 0, 0);
    checks->addWidget(form.clipCheck, 0, 1);
    checks->addWidget(form.draggingCheck, 1, 0);
    checks->addWidget(form.smoothingCheck, 1, 1);
    layout->addLayout(checks);

    const ButtonRow buttons = separatedOkCancelRow(this, layout);
    form.okButton = buttons.ok;
    form.cancelButton = buttons.cancel;

    setTabOrder(form.lineWidthCB, form.lineStyleCB);
    setTabOrder(form.lineStyleCB, form.lineColorCB);
    setTabOrder(form.lineColorCB, form.fillColorCB);
    setTabOrder(form.fillColorCB, form.nodeTable);
    setTabOrder(form.nodeTable, form.ownerCB);
    setTabOrder(form.ownerCB, form.coordCB);
    setTabOrder(form.coordCB, form.preDataPlotCheck);
    setTabOrder(form.preDataPlotCheck, form.draggingCheck);
    setTabOrder(form.draggingCheck, form.clipCheck);
    setTabOrder(form.clipCheck, form.smoothingCheck);
    setTabOrder(form.smoothingCheck, form.okButton);
    setTabOrder(form.okButton, form.cancelButton);

    // The activated signal comes only from a choice made by the user, so neither the set-up below
    // nor the refill of coordCB in processOwnerChange() starts a conversion.
    connect(form.ownerCB, QOverload<int>::of(&QComboBox::activated), this, &DlgGOPath::processOwnerChange);
    connect(form.coordCB, QOverload<int>::of(&QComboBox::activated), this, &DlgGOPath::processCoordSysChange);

    setupColorCBs(ownerWindow ? &ownerWindow->colorScale : nullptr, int(fillColor), int(lineColor));
    // An entry's index is the width plus one, which gives width -1 the entry 0; accept() subtracts
    // the one again.
    setupLineWidthCB(form.lineWidthCB, 1, lineWidth + 1);
    setupLineStyleCB(form.lineStyleCB, 0, lineStyle);
    terminalTypes = setupTerminalTypeCB(form.startTypeCB, startType);
    setupTerminalTypeCB(form.endTypeCB, endType);

    if (editMode == 0) {
        if (path) {
            x = path->x;
            y = path->y;
        }
        form.fillColorCB->setEnabled(path && path->isClosed());
        model = std::make_unique<NodeModel>(x, y);
        form.nodeTable->setModel(model.get());
        // Every row holds one line of the same font: the first row's fitted height serves them all.
        form.nodeTable->resizeRowToContents(0);
        form.nodeTable->verticalHeader()->setDefaultSectionSize(form.nodeTable->rowHeight(0));
    } else {
        // Without a model the table functions do nothing and x and y stay empty. The disabled
        // check boxes keep the state read above, so accept() finds no change in them.
        for (QWidget* w : std::initializer_list<QWidget*> {form.nodeTable, form.clipCheck, form.draggingCheck,
                                                           form.smoothingCheck, form.ownerCB, form.coordCB})
            w->setEnabled(false);
        form.fillColorCB->setEnabled(editMode != 2);
    }

    setupGOOwnerCB(form.ownerCB, ownerId, view ? view->dataWinCount(RDataWindow::AnyScope) : 0);
    // The coordinate window may differ from the owner. When the view does not know the path's
    // window, coordId keeps the identifier's window from the initialiser list.
    if (path && view) {
        const int found = view->windowID(path->window);
        if (found != QEL::missINT32)
            coordId = found;
    }
    initialCoordId = coordId;
    setupGOCoordCB(form.coordCB, ownerId, coordId);
}

// Defined here rather than in the header because unique_ptr needs the complete NodeModel to delete
// it.
DlgGOPath::~DlgGOPath() = default;

int DlgGOPath::exec()
{
    if (!path)
        return QDialog::Rejected;
    return RDialog::exec();
}

void DlgGOPath::setupColorCBs(const RColorScale* colorScale, int fill, int line)
{
    // The id lists run parallel to the combo entries and are replaced on each call, so an index
    // has to be looked up before the call if the colour it showed is still wanted.
    fillColorIds = setupColorCB(form.fillColorCB, colorScale, 0, 176, 1, 0, 1, fill);
    keepStoredColor(form.fillColorCB, fillColorIds, colorScale, fill);
    lineColorIds = setupColorCB(form.lineColorCB, colorScale, 0, 176, 0, 0, 1, line);
    keepStoredColor(form.lineColorCB, lineColorIds, colorScale, line);
}

void DlgGOPath::updateTableData()
{
    if (model)
        model->refresh();
}

void DlgGOPath::retrieveTableData()
{
    if (model)
        model->retrieve();
}

void DlgGOPath::convertNodes(int toCoordId)
{
    // Returning on an unchanged id lets accept() repeat the combo handlers without converting the
    // nodes twice.
    if (!view || toCoordId == coordId)
        return;
    // Typed values move with the nodes rather than being lost to the refill.
    retrieveTableData();
    // The conversion needs the old coordId as its source, so the new id is stored only afterwards.
    convertGOPoints(view, coordId, toCoordId, x.data(), y.data(), int(x.size()));
    coordId = toCoordId;
    updateTableData();
}

void DlgGOPath::processCoordSysChange(int iSel)
{
    convertNodes(iSel == 1 ? ownerId : -1);
}

void DlgGOPath::processOwnerChange(int iSel)
{
    // Owner entries are window ids shifted by one: entry 0 is -1 and entry 3 is window 2.
    const int newOwner = iSel - 1;
    if (newOwner == ownerId || !view)
        return;
    // The colours on show are read before setupColorCBs() replaces the id lists, so choices not
    // yet accepted survive the change to the new owner's colour scale.
    const int shownFill = fillColorIds.value(form.fillColorCB->currentIndex(), -1);
    const int shownLine = lineColorIds.value(form.lineColorCB->currentIndex(), 0);
    ownerId = newOwner;
    ownerWindow = view->window(ownerId, false);
    setupColorCBs(&ownerWindow->colorScale, shownFill, shownLine);
    // A new owner also becomes the coordinate window, whatever coordinates were chosen before.
    // coordCB is refilled last because it needs both new ids.
    convertNodes(ownerId >= 0 ? ownerId : -1);
    setupGOCoordCB(form.coordCB, ownerId, coordId);
}

void DlgGOPath::accept()
{
    if (!path) {
        reject();
        return;
    }
    // A combo set without its activation still moves the nodes with it.
    processOwnerChange(form.ownerCB->currentIndex());
    // The owner goes first because coordinate entry 1 stands for the current owner, and this index
    // is read after coordCB may have been refilled.
    processCoordSysChange(form.coordCB->currentIndex());

    int changes = 0;
    const auto take = [&changes](auto& stored, auto value) {
        if (stored == value)
            return;
        stored = value;
        ++changes;
    };
    take(smoothing, form.smoothingCheck->isChecked());
    const int line = lineColorIds.value(form.lineColorCB->currentIndex(), int(lineColor));
    // Colours are stored as doubles but listed as ints. Comparing as ints keeps a stored 12.5,
    // handed to the combo as 12, from counting as a change and being cut to 12.
    if (line != int(lineColor))
        take(lineColor, double(line));
    if (editMode != 2) {
        const int fill = fillColorIds.value(form.fillColorCB->currentIndex(), int(fillColor));
        if (fill != int(fillColor))
            take(fillColor, double(fill));
    }
    take(lineWidth, LineWidth(form.lineWidthCB->currentIndex() - 1));
    take(lineStyle, LineStyle(form.lineStyleCB->currentIndex()));
    if (changes > 0)
        path->setProperties(smoothing, lineColor, fillColor, lineWidth, lineStyle);

    const RPathTerminalType start = terminalTypes.value(form.startTypeCB->currentIndex(), startType);
    const RPathTerminalType end = terminalTypes.value(form.endTypeCB->currentIndex(), endType);
    const int startSpin = form.startSizeSB->value();
    const int endSpin = form.endSizeSB->value();
    // Sizes are compared in tenths, so a stored size with finer decimals is not rewritten by
    // itself. Once one of the four values differs all are written, a spin value of 25 as 2.5 mm.
    if (start != startType || end != endType || startSpin != startSize || endSpin != endSize) {
        path->setTerminalProperties(start, startSpin / 10.0, end, endSpin / 10.0);
        ++changes;
    }

    const auto flag = [&changes](bool& stored, bool value) {
        if (stored != value) {
            stored = value;
            ++changes;
        }
    };
    flag(path->dragging, form.draggingCheck->isChecked());
    flag(path->clipping, form.clipCheck->isChecked());
    // The check box is the reverse of the field: "Pre-data plot" ticked means postData is false.
    flag(path->postData, !form.preDataPlotCheck->isChecked());

    if (editMode == 0) {
        retrieveTableData();
        // Bounds the loop by the x buffer and both stored lists. The y buffer needs no term of its
        // own, since it was copied from path->y and converting keeps its length.
        const size_t n = std::min({x.size(), path->x.size(), path->y.size()});
        for (size_t i = 0; i < n; ++i) {
            // The tolerance is there so that small round-off, such as that of converting to
            // another window and back, does not count as an edit of the node.
            if (isDifferent(path->x[i], x[i], 1e-5)) {
                path->x[i] = x[i];
                ++changes;
            }
            if (isDifferent(path->y[i], y[i], 1e-5)) {
                path->y[i] = y[i];
                ++changes;
            }
        }
    }

    if (coordId != initialCoordId) {
        // The nodes written above are in the coordinates of coordId, so the path's window has to
        // follow or they would be read in the wrong system.
        path->window = view->window(coordId, false);
        ++changes;
    }
    if (ownerId != id.windowNumber) {
        RWindow* from = view->window(id.windowNumber, false);
        // Ownership is membership in a window's gObjList. The same object moves across and goes to
        // the end of the new list; nothing is copied or deleted.
        from->gObjList.removeOne(path);
        view->window(ownerId, false)->gObjList.append(path);
        ++changes;
    }

    if (changes > 0 || isNew) {
        path->implementPoly();
        RDialog::accept();
    } else {
        reject();
    }
}
