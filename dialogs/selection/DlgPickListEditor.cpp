/*
 * Edits the picked stations of a map window in a table and, in a second dialog, the drawing
 * properties of one entry. The constructor copies the list into picks; edit, remove, clear and
 * move change that copy, raise changeCount and then call updateStationTable, so a table row and
 * its entry in picks share one index. The buttons follow the selection through
 * processEnableControls. The property dialog gets pointers to locals of processEdit, which stores
 * them in picks once that dialog is accepted. The map window gets the list back in accept, after a
 * change.
 */
#include "dialogs/selection/DlgPickListEditor.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "maps/RMapWindow.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "ui/ListFont.h"
#include "ui/RSymbolWidget.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Room for the samples of a station whose meta data are read.
constexpr int stationCapacity = 1000;
constexpr double previewSymbolSize = 3.5;
// The side of a preview in pixels.
constexpr int previewSide = 22;

// The values are the table's column positions and must match the order of the header labels.
// updateStationTable loops from IdColumn to StationColumn to create the text cells, so these three
// must stay adjacent.
enum Column { SymbolColumn = 0, IdColumn = 1, CruiseColumn = 2, StationColumn = 3 };

// Gives null if the window, its current view or the view's map window is missing, so callers test
// one pointer.
RMapWindow* currentMapWindow(RMainWindowServices* window)
{
    RView* view = window ? window->currentView() : nullptr;
    return view ? view->mapWin : nullptr;
}

// The seven drawing properties of a pick-list entry.
struct Entry
{
    SymbolType symbol = stDot;
    int fill = -1;
    LineWidth frameWidth = lwNone;
    int frameColor = 0;
    int lineColor = 0;
    LineStyle style = lsSolid;
    RTextAlign align;

    static Entry of(const RPickStatSet& picks, int row)
    {
        Entry e;
        // The argument order is the one that setProperties and insert are called with below; a
        // property added here has to be added there as well, or an edit or a move would lose it.
        picks.properties(row, e.symbol, e.fill, e.frameWidth, e.frameColor, e.lineColor, e.style, e.align);
        return e;
    }
};

QTableWidgetItem* tableItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

QPushButton* groupButton(QGroupBox* group, QBoxLayout* layout, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, group);
    button->setObjectName(QLatin1String(name));
    // With auto-default off, pressing Enter while this button has the focus does not turn it into
    // the dialog's default button.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

// A group box with an empty title holding a column of buttons.
QGroupBox* buttonGroup(QWidget* parent, QBoxLayout* column, const char* name, QVBoxLayout*& layout)
{
    auto* group = new QGroupBox(parent);
    group->setObjectName(QLatin1String(name));
    // layout is an output: each call points the caller's variable at the new group's layout, so
    // the buttons made after it land in this group.
    layout = new QVBoxLayout(group);
    column->addWidget(group);
    return group;
}

} // namespace

DlgPickListEditor::DlgPickListEditor(QWidget* parent, RCollection* collection)
    : RDialog(parent), collection(collection), mapWindow(currentMapWindow(appWin()))
{
    setObjectName(QStringLiteral("DlgPickListEditor"));
    setWindowTitle(QStringLiteral("Pick List Editor"));
    // Without a collection station stays null, and setStationTexts leaves the cruise and station
    // cells blank.
    if (collection)
        station = std::make_unique<RStation>(collection, stationCapacity);
    if (mapWindow) {
        palette = &mapWindow->colorScale;
        picks = mapWindow->pickedStations;
    }

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    tbl = new QTableWidget(0, 4, this);
    tbl->setObjectName(QStringLiteral("tbl"));
    tbl->setFont(listFont());
    tbl->setHorizontalHeaderLabels(
        {QStringLiteral("Symbol"), QStringLiteral("Station ID"), QStringLiteral("Cruise"), QStringLiteral("Station")});
    tbl->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbl->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tbl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl->setShowGrid(true);
    tbl->setGridStyle(Qt::SolidLine);
    tbl->setSortingEnabled(false);
    tbl->setTabKeyNavigation(false);
    tbl->setAlternatingRowColors(false);
    tbl->horizontalHeader()->setStretchLastSection(true);
    top->addWidget(tbl, 1);

    auto* column = new QVBoxLayout;
    QVBoxLayout* groupLayout = nullptr;
    QGroupBox* group = buttonGroup(this, column, "groupBoxAdd", groupLayout);
    buttonAdd = groupButton(group, groupLayout, QStringLiteral("Add"), "buttonAdd");
    group = buttonGroup(this, column, "groupBoxEdit", groupLayout);
    buttonEdit = groupButton(group, groupLayout, QStringLiteral("Edit"), "buttonEdit");
    buttonRemove = groupButton(group, groupLayout, QStringLiteral("Remove"), "buttonRemove");
    buttonClear = groupButton(group, groupLayout, QStringLiteral("Remove All"), "buttonClear");
    group = buttonGroup(this, column, "groupBoxMove", groupLayout);
    buttonTop = groupButton(group, groupLayout, QStringLiteral("Foreground"), "buttonTop");
    buttonUp = groupButton(group, groupLayout, QStringLiteral("Up"), "buttonUp");
    buttonDown = groupButton(group, groupLayout, QStringLiteral("Down"), "buttonDown");
    buttonBottom = groupButton(group, groupLayout, QStringLiteral("Background"), "buttonBottom");
    column->addStretch();
    top->addLayout(column);
    layout->addLayout(top);
    layout->addWidget(sunkenLine(this));
    const ButtonRow row = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    helpButton = row.left;
    buttonOk = row.ok;
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonCancel = row.cancel;
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    layout->addLayout(row.layout);
    resize(560, 420);

    // The first fill runs before itemSelectionChanged is connected, so the button states are set
    // by direct calls.
    updateStationTable();
    processEnableControls();

    enableHelp(helpButton, QStringLiteral("IDH_PickListEditor"));
    connect(tbl, &QTableWidget::itemSelectionChanged, this, &DlgPickListEditor::processEnableControls);
    connect(buttonEdit, &QPushButton::clicked, this, &DlgPickListEditor::processEdit);
    connect(buttonRemove, &QPushButton::clicked, this, &DlgPickListEditor::processRemove);
    connect(buttonClear, &QPushButton::clicked, this, &DlgPickListEditor::processClear);
    connect(buttonTop, &QPushButton::clicked, this, &DlgPickListEditor::processMoveOnTop);
    connect(buttonUp, &QPushButton::clicked, this, &DlgPickListEditor::processMoveUp);
    connect(buttonDown, &QPushButton::clicked, this, &DlgPickListEditor::processMoveDown);
    connect(buttonBottom, &QPushButton::clicked, this, &DlgPickListEditor::processMoveToBottom);
    connect(buttonOk, &QPushButton::clicked, this, &DlgPickListEditor::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    buttonAdd->setToolTip(QStringLiteral("The 'Add Station' functionality is not yet implemented!"));
    buttonAdd->setEnabled(false);
}

DlgPickListEditor::~DlgPickListEditor()
{
    // Runs while tbl is still alive: Qt deletes the child widgets after this body, in the base
    // class destructors.
    clearWidgets();
}

void DlgPickListEditor::updateStationTable()
{
    const int n = picks.count();
    // An edit or a move keeps the number of entries and takes the cheap path, which leaves items,
    // holders and previews in place. A removal changes the count and rebuilds each row. The test
    // on previews also forces a rebuild if the three lists ever differ in length.
    const bool inPlace = n == tbl->rowCount() && n == previews.size();
    if (!inPlace) {
        clearWidgets();
        tbl->setRowCount(n);
        for (int i = 0; i < n; ++i) {
            // The symbol cell needs an item although a widget covers it: processEnableControls,
            // selectedRow and processRemove read a row's selection from this item.
            tbl->setItem(i, SymbolColumn, tableItem(QString()));
            for (int c = IdColumn; c <= StationColumn; ++c)
                tbl->setItem(i, c, tableItem(QString()));
            auto* holder = new QWidget;
            auto* holderLayout = new QHBoxLayout(holder);
            holderLayout->setContentsMargins(2, 2, 2, 2);
            auto* preview = new RSymbolWidget(holder, palette, previewSymbolSize, 0, stDot, -1, lwNone, lsSolid);
            preview->setFixedSize(previewSide, previewSide);
            preview->setupWindow();
            holderLayout->addWidget(preview);
            tbl->setCellWidget(i, SymbolColumn, holder);
            previews << preview;
            // No zero-based station id equals -1, so the loop below fills in the texts of each new
            // row.
            shownIds << -1;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (shownIds.at(i) != picks.stationIds.at(i))
            setStationTexts(i);
        setPreview(i);
    }
    if (!inPlace) {
        tbl->resizeRowsToContents();
        tbl->resizeColumnsToContents();
    }
    tbl->horizontalHeader()->setStretchLastSection(true);
    processEnableControls();
}

// One RStation serves all rows: readMetaData loads the station, and the cruise and name are then
// taken from it, so the read has to come first. If it fails, both cells are emptied. The id is
// recorded either way, so an in-place update does not try the same station again.
void DlgPickListEditor::setStationTexts(int row)
{
    const int id = picks.stationIds.at(row);
    // Ids count from zero inside and from one on screen: id 41 is shown as 42.
    tbl->item(row, IdColumn)->setText(QString::number(id + 1));
    const bool read = station && station->readMetaData(id) == QEL::NoErr;
    tbl->item(row, CruiseColumn)
        ->setText(read ? station->metaStringValue(static_cast<int>(QELVariable::CRUISEID)) : QString());
    tbl->item(row, StationColumn)->setText(read ? station->metaName() : QString());
    shownIds[row] = id;
}

void DlgPickListEditor::setPreview(int row)
{
    const Entry e = Entry::of(picks, row);
    RSymbolWidget* preview = previews.at(row);
    // No symbol draws the station's profile as a line: the preview shows a dot.
    const SymbolType shown = e.symbol < 0 ? stDot : e.symbol;
    // Only these four values reach the preview. A change of line colour, line style or alignment
    // alone leaves it untouched, and rows that look the same after an update are not repainted.
    if (preview->color == e.fill && preview->symbolType == shown && preview->secondColor == e.frameColor
        && preview->lineWidth == e.frameWidth)
        return;
    preview->color = e.fill;
    preview->symbolType = shown;
    preview->secondColor = e.frameColor;
    preview->lineWidth = e.frameWidth;
    preview->update();
}

void DlgPickListEditor::clearWidgets()
{
    // Each preview sits in a holder widget made by updateStationTable; deleting the holder deletes
    // the preview with it. The lists are emptied straight after, since their pointers and ids no
    // longer belong to a row.
    for (RSymbolWidget* preview : qAsConst(previews))
        delete preview->QWidget::parentWidget();
    previews.clear();
    shownIds.clear();
    tbl->clearContents();
}

// Sets the buttons from the number of selected rows and the first of them. Editing and moving need
// exactly one row, removing at least one. With 4 rows and only row 0 selected, Foreground and Up
// are off while Down and Background are on; with only row 3 selected it is the reverse.
void DlgPickListEditor::processEnableControls()
{
    const int n = tbl->rowCount();
    int selected = 0;
    int first = -1;
    for (int r = 0; r < n; ++r) {
        const QTableWidgetItem* item = tbl->item(r, SymbolColumn);
        // Rows can exist without items for a moment, after clearContents or a larger setRowCount,
        // hence the null test.
        if (item && item->isSelected()) {
            if (first < 0)
                first = r;
            ++selected;
        }
    }
    buttonEdit->setEnabled(selected == 1);
    buttonRemove->setEnabled(selected > 0);
    buttonClear->setEnabled(n > 0);
    buttonTop->setEnabled(selected == 1 && first > 0);
    buttonUp->setEnabled(selected == 1 && first > 0);
    buttonDown->setEnabled(selected == 1 && first >= 0 && first < n - 1);
    buttonBottom->setEnabled(selected == 1 && first >= 0 && first < n - 1);
}

int DlgPickListEditor::selectedRow() const
{
    for (int r = 0; r < tbl->rowCount(); ++r) {
        const QTableWidgetItem* item = tbl->item(r, SymbolColumn);
        if (item && item->isSelected())
            return r;
    }
    return -1;
}

void DlgPickListEditor::processEdit()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The editor writes to this local copy, so a cancelled edit leaves picks as it was. exec
    // blocks until the editor closes, which keeps the pointers to e valid.
    Entry e = Entry::of(picks, row);
    DlgPickedStatEditor editor(this, picks.stationIds.at(row) + 1, &e.symbol, &e.fill, &e.frameWidth, &e.frameColor,
                               &e.lineColor, &e.style, &e.align);
    if (editor.exec() == QDialog::Accepted) {
        picks.setProperties(row, e.symbol, e.fill, e.frameWidth, e.frameColor, e.lineColor, e.style, e.align);
        ++changeCount;
        updateStationTable();
        tbl->setCurrentCell(row, SymbolColumn);
    }
    tbl->setFocus();
}

void DlgPickListEditor::processRemove()
{
    bool removed = false;
    // Runs from the last row up, because removing an entry shifts those behind it. With rows 1 and
    // 3 selected, removing 3 first leaves entry 1 where it was; the other way round, entry 3 would
    // have become 2. The table keeps its rows and selection until the update below.
    for (int r = tbl->rowCount() - 1; r >= 0; --r) {
        const QTableWidgetItem* item = tbl->item(r, SymbolColumn);
        if (item && item->isSelected())
            removed = picks.remove(r) || removed;
    }
    // A removal of several rows counts as one edit, and none is counted if no entry was removed.
    if (removed)
        ++changeCount;
    updateStationTable();
    tbl->setFocus();
}

void DlgPickListEditor::processClear()
{
    picks.clear();
    ++changeCount;
    updateStationTable();
}

void DlgPickListEditor::moveStationTo(int row, MoveToSet where)
{
    if (row < 0 || row >= picks.count())
        return;
    // Id and properties must be read before remove, after which the row belongs to another entry
    // or to none.
    const int id = picks.stationIds.at(row);
    const Entry e = Entry::of(picks, row);
    picks.remove(row);
    // Indexed by MoveToSet, and valid for the list after the removal, so picks.count() here is one
    // less than before. With 4 entries, moving row 1 down removes it, leaves 3 and inserts at 2;
    // moving it to the end inserts at 3, behind the last one. Reordering the enum means reordering
    // this table.
    const int positions[] = {0, row - 1, row + 1, picks.count()};
    // The clamp keeps a step past either end inside the list: moving row 0 up gives -1, which
    // becomes 0.
    const int position = std::min(std::max(positions[where], 0), picks.count());
    picks.insert(position, id, e.symbol, e.fill, e.frameWidth, e.frameColor, e.lineColor, e.style, e.align);
    ++changeCount;
}

void DlgPickListEditor::processMove(MoveToSet where)
{
    const int row = selectedRow();
    if (row < 0)
        return;
    moveStationTo(row, where);
    // Taking the entry out and putting it back are two edits.
    ++changeCount;
    updateStationTable();
    // The list has its full length again, so the last row is count() - 1, whereas the insert
    // position in moveStationTo was the shortened count(). Both name the same place: 3 in a list
    // of 4.
    const int targets[] = {0, row - 1, row + 1, picks.count() - 1};
    // Making the new row current selects it, so a second click on Up or Down carries on with the
    // same entry.
    tbl->setCurrentCell(std::min(std::max(targets[where], 0), picks.count() - 1), SymbolColumn);
    tbl->setFocus();
}

void DlgPickListEditor::processMoveOnTop()
{
    processMove(ToStart);
}

void DlgPickListEditor::processMoveUp()
{
    processMove(OneUp);
}

void DlgPickListEditor::processMoveDown()
{
    processMove(OneDown);
}

void DlgPickListEditor::processMoveToBottom()
{
    processMove(ToEnd);
}

void DlgPickListEditor::accept()
{
    if (changeCount == 0) {
        reject();
        return;
    }
    // Without a map window there is nothing to write to, yet the dialog still ends as accepted.
    if (mapWindow)
        mapWindow->pickedStations = picks;
    QDialog::accept();
}

// Keeps the seven pointers and reads them here to preset the combos; accept writes through them.
// The caller's variables must therefore outlive the dialog.
DlgPickedStatEditor::DlgPickedStatEditor(QWidget* parent, int number, SymbolType* symbolType, int* fillColor,
                                         LineWidth* frameWidth, int* frameColor, int* lineColor, LineStyle* lineStyle,
                                         RTextAlign* align)
    : RDialog(parent), symbolType(symbolType), fillColor(fillColor), frameWidth(frameWidth), frameColor(frameColor),
      lineColor(lineColor), lineStyle(lineStyle), align(align)
{
    setObjectName(QStringLiteral("DlgPickedStatEditor"));
    setWindowTitle(QStringLiteral("Station ID: %1 - Properties").arg(number));
    auto* layout = new QVBoxLayout(this);
    const auto addCombo = [this](QGroupBox* group, QGridLayout* grid, int row, int column, const QString& label,
                                 const char* labelName, const char* name) {
        auto* text = new QLabel(label, group);
        text->setObjectName(QLatin1String(labelName));
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* box = new QComboBox(group);
        box->setObjectName(QLatin1String(name));
        text->setBuddy(box);
        // A label and its combo take two neighbouring grid columns, so the calls below pass column
        // 0 or 2 to set two pairs side by side.
        grid->addWidget(text, row, column);
        grid->addWidget(box, row, column + 1);
        return box;
    };
    const auto addGroup = [this, layout](const QString& title, const char* name) {
        auto* group = new QGroupBox(title, this);
        group->setObjectName(QLatin1String(name));
        layout->addWidget(group);
        return group;
    };
    QGroupBox* group = addGroup(QStringLiteral("Symbol"), "groupBoxSymbol");
    auto* grid = new QGridLayout(group);
    cbSymType = addCombo(group, grid, 0, 0, QStringLiteral("&Type:"), "labelSymType", "cbSymType");
    cbBrdWidth = addCombo(group, grid, 0, 2, QStringLiteral("Border &Width:"), "labelSymPenWidth", "cbBrdWidth");
    cbFillCol = addCombo(group, grid, 1, 0, QStringLiteral("&Fill Color:"), "labelSymFColor", "cbFillCol");
    cbBrdCol = addCombo(group, grid, 1, 2, QStringLiteral("&Border Color:"), "labelSymPenColor", "cbBrdCol");
    group = addGroup(QStringLiteral("Line"), "groupBoxLine");
    grid = new QGridLayout(group);
    cbLStyle = addCombo(group, grid, 0, 0, QStringLiteral("&Style:"), "labelLnStyle", "cbLStyle");
    cbLCol = addCombo(group, grid, 0, 2, QStringLiteral("&Color:"), "labelLnColor", "cbLCol");
    group = addGroup(QStringLiteral("Annotation Alignment"), "GroupBox1_2");
    grid = new QGridLayout(group);
    cbXAlign = addCombo(group, grid, 0, 0, QStringLiteral("&X:"), "TextLabel2_3", "cbXAlign");
    cbYAlign = addCombo(group, grid, 0, 2, QStringLiteral("&Y:"), "TextLabel2_2_2", "cbYAlign");
    const ButtonRow row = okCancelRow(this);
    row.ok->setObjectName(QStringLiteral("buttonOk"));
    row.cancel->setObjectName(QStringLiteral("buttonCancel"));
    layout->addLayout(row.layout);
    connect(row.ok, &QPushButton::clicked, this, &DlgPickedStatEditor::accept);
    connect(row.cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Connected before the filling, so that the enable rules hold from the start.
    connect(cbBrdWidth, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgPickedStatEditor::processBorderWidthChanged);
    connect(cbSymType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DlgPickedStatEditor::processSymTypeChanged);
    RMapWindow* mapWindow = currentMapWindow(appWin());
    const RColorScale* scale = mapWindow ? &mapWindow->colorScale : nullptr;
    // Symbol type and border width are preset one item higher than their value, which gives the
    // value -1 the item 0; accept takes the one off again. The line style is preset without such a
    // shift.
    setupSymbolCB(cbSymType, 1, *symbolType + 1);
    // The returned list tells which colour each combo item stands for; accept needs it to turn the
    // chosen index back into a colour.
    fillColorIds = setupColorCB(cbFillCol, scale, 0, 31, 1, 0, 1, *fillColor);
    setupLineWidthCB(cbBrdWidth, 1, *frameWidth + 1);
    frameColorIds = setupColorCB(cbBrdCol, scale, 0, 31, 0, 0, 1, *frameColor);
    setupLineStyleCB(cbLStyle, 0, *lineStyle);
    lineColorIds = setupColorCB(cbLCol, scale, 0, 31, 0, 0, 1, *lineColor);
    align->setupHAlignCB(cbXAlign);
    align->setupVAlignCB(cbYAlign);
}

// Item 0 is symbol type -1, the case without a symbol, so there is no fill colour to choose.
void DlgPickedStatEditor::processSymTypeChanged()
{
    cbFillCol->setEnabled(cbSymType->currentIndex() != 0);
}

// Item 0 is the border width value -1, and the border colour is open for the other widths only.
void DlgPickedStatEditor::processBorderWidthChanged()
{
    cbBrdCol->setEnabled(cbBrdWidth->currentIndex() != 0);
}

// Turns the combo indices back into values. Type and width lose the shift of one: item 0 becomes
// -1, item 3 becomes 2. A colour is looked up in its id list; an index outside that list, such as
// -1 for no current item, keeps the colour passed in. Disabled combos are read too, so their
// colours are kept.
void DlgPickedStatEditor::accept()
{
    *symbolType = static_cast<SymbolType>(cbSymType->currentIndex() - 1);
    *fillColor = fillColorIds.value(cbFillCol->currentIndex(), *fillColor);
    *frameWidth = static_cast<LineWidth>(cbBrdWidth->currentIndex() - 1);
    *frameColor = frameColorIds.value(cbBrdCol->currentIndex(), *frameColor);
    *lineColor = lineColorIds.value(cbLCol->currentIndex(), *lineColor);
    *lineStyle = static_cast<LineStyle>(cbLStyle->currentIndex());
    align->setAlign(cbXAlign->currentIndex(), cbYAlign->currentIndex());
    QDialog::accept();
}
