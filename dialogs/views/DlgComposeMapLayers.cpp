/*
 * Lets the user pick the layers of a map layer set from the files of a series and give them line
 * and fill settings. Edits go to workingSet, a copy of the caller's set: processAdd, processDelete
 * and setDefaults change it, raise changeCount and have updateAlready refill the Selected list.
 * Selecting one layer there works the other way, through processSelected and updateAvailable,
 * which put its settings into the boxes that the next add reads. accept copies workingSet back
 * when changeCount is above 0 and the caller gave a set.
 */
#include "dialogs/views/DlgComposeMapLayers.h"

#include "drawing/RProjector.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "ui/ListFont.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Colours offered: the palette positions a map's colour scale always has.
constexpr int firstColor = 0;
constexpr int lastColor = 176;
// About this many bathymetry or topography layers by default.
constexpr int defaultLayerCount = 20;

QListWidget* layerList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setFont(listFont());
    return list;
}

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The longest names would widen the form beyond its size.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default unless told otherwise, so without this Enter could
    // press an arrow or Default Settings instead of OK.
    b->setAutoDefault(false);
    return b;
}

int selectedCount(const QListWidget* list)
{
    int n = 0;
    for (int row = 0; row < list->count(); ++row)
        n += list->item(row)->isSelected() ? 1 : 0;
    return n;
}

} // namespace

// setId is read from workingSet, so workingSet must stay declared before it in the class. A null
// layerSet gives an empty working set that can be edited but is not written back.
DlgComposeMapLayers::DlgComposeMapLayers(QWidget* parent, RMapWindow* mapWindow, RMapLayerSet* layerSet,
                                         const QString& seriesDir, const QString& title)
    : RDialog(parent), mapWindow(mapWindow), callerSet(layerSet), workingSet(layerSet ? *layerSet : RMapLayerSet()),
      setId(workingSet.id)
{
    setObjectName(QStringLiteral("DlgComposeMapLayers"));
    buildForm();
    setWindowTitle(title);

    for (const QString& name : workingSet.entryList(seriesDir))
        form.lbAvailable->addItem(name);
    const RColorScale* scale = mapWindow ? &mapWindow->colorScale : nullptr;
    // The returned lists run parallel to the box entries: entry i stands for colour lineColors[i].
    // chosenColor and updateAvailable rely on this, so a box and its list must be filled together.
    lineColors = setupColorCB(form.cbLineColor, scale, firstColor, lastColor, true, true, true, -1);
    fillColors = setupColorCB(form.cbFillColor, scale, firstColor, lastColor, true, true, true, -2);
    setupLineWidthCB(form.cbLineWidth, false, 0);
    setupLineStyleCB(form.cbLineStyle, false, 0);
    updateAlready();
}

void DlgComposeMapLayers::buildForm()
{
    resize(510, 370);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(9, 9, 9, 9);
    auto* columns = new QHBoxLayout;
    columns->setSpacing(4);

    form.gbSelected = new QGroupBox(QStringLiteral("Selected"), this);
    form.gbSelected->setObjectName(QStringLiteral("gbSelected"));
    auto* selectedLayout = new QVBoxLayout(form.gbSelected);
    form.lbSelected = layerList(form.gbSelected, "lbSelected");
    form.pbDefaults = button(form.gbSelected, QStringLiteral("Default Settings"), "pbDefaults");
    selectedLayout->addWidget(form.lbSelected);
    selectedLayout->addWidget(form.pbDefaults);
    columns->addWidget(form.gbSelected, 1);

    auto* middle = new QVBoxLayout;
    form.pbAdd = button(this, QStringLiteral("<<"), "pbAdd");
    form.pbRemove = button(this, QStringLiteral(">>"), "pbRemove");
    // Narrow arrows leave the room to the lists and boxes.
    for (QPushButton* b : {form.pbAdd, form.pbRemove}) {
        b->setMinimumWidth(40);
        b->setMaximumWidth(48);
    }
    middle->addStretch();
    middle->addWidget(form.pbAdd);
    middle->addWidget(form.pbRemove);
    middle->addStretch();
    columns->addLayout(middle);

    form.gbAvailable = new QGroupBox(QStringLiteral("Available"), this);
    form.gbAvailable->setObjectName(QStringLiteral("gbAvailable"));
    auto* availableLayout = new QHBoxLayout(form.gbAvailable);
    form.lbAvailable = layerList(form.gbAvailable, "lbAvailable");
    availableLayout->addWidget(form.lbAvailable, 1);
    auto* settings = new QVBoxLayout;
    form.gbLine = new QGroupBox(QStringLiteral("Line"), form.gbAvailable);
    form.gbLine->setObjectName(QStringLiteral("gbLine"));
    auto* lineLayout = new QVBoxLayout(form.gbLine);
    form.cbLineWidth = comboBox(form.gbLine, "cbLineWidth");
    form.cbLineStyle = comboBox(form.gbLine, "cbLineStyle");
    form.cbLineColor = comboBox(form.gbLine, "cbLineColor");
    for (QComboBox* box : {form.cbLineWidth, form.cbLineStyle, form.cbLineColor})
        lineLayout->addWidget(box);
    form.gbFill = new QGroupBox(QStringLiteral("Fill"), form.gbAvailable);
    form.gbFill->setObjectName(QStringLiteral("gbFill"));
    auto* fillLayout = new QVBoxLayout(form.gbFill);
    form.cbFillColor = comboBox(form.gbFill, "cbFillColor");
    fillLayout->addWidget(form.cbFillColor);
    settings->addWidget(form.gbLine);
    settings->addStretch();
    settings->addWidget(form.gbFill);
    availableLayout->addLayout(settings);
    columns->addWidget(form.gbAvailable, 2);
    layout->addLayout(columns, 1);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    const ButtonRow row = leftOkCancelRow(this, QStringLiteral("Help"), "helpButton");
    form.helpButton = row.left;
    form.okButton = row.ok;
    form.cancelButton = row.cancel;
    layout->addLayout(row.layout);

    const QList<QWidget*> order
        = {form.lbSelected,  form.pbDefaults, form.lbAvailable, form.cbLineWidth, form.cbLineStyle,  form.cbLineColor,
           form.cbFillColor, form.pbAdd,      form.pbRemove,    form.okButton,    form.cancelButton, form.helpButton};
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A double click runs the same slot as the arrow button. The slots ignore the signal's item
    // and work on the selected rows.
    connect(form.pbAdd, &QPushButton::clicked, this, &DlgComposeMapLayers::processAdd);
    connect(form.lbAvailable, &QListWidget::itemDoubleClicked, this, &DlgComposeMapLayers::processAdd);
    connect(form.pbRemove, &QPushButton::clicked, this, &DlgComposeMapLayers::processDelete);
    connect(form.lbSelected, &QListWidget::itemDoubleClicked, this, &DlgComposeMapLayers::processDelete);
    connect(form.pbDefaults, &QPushButton::clicked, this, &DlgComposeMapLayers::setDefaults);
    connect(form.lbSelected, &QListWidget::itemSelectionChanged, this, &DlgComposeMapLayers::processSelected);
    connect(form.okButton, &QPushButton::clicked, this, &DlgComposeMapLayers::accept);
    connect(form.cancelButton, &QPushButton::clicked, this, &DlgComposeMapLayers::reject);
    enableHelp(form.helpButton, QStringLiteral("IDH_ComposeMapLayers"));
}

// Turns the box index into a colour through the parallel list. With colors {5, 7}, index 1 gives
// 7, while index -1, a box without a current entry, gives shown.
int DlgComposeMapLayers::chosenColor(const QComboBox* box, const QList<int>& colors, int shown)
{
    const int index = box->currentIndex();
    return index >= 0 && index < colors.size() ? colors[index] : shown;
}

void DlgComposeMapLayers::updateAlready()
{
    // Refilling must not count as the user's selection change.
    const QSignalBlocker blocker(form.lbSelected);
    form.lbSelected->clear();
    for (const RMapLayer& layer : workingSet.layers)
        form.lbSelected->addItem(layer.name);
}

void DlgComposeMapLayers::processAdd()
{
    actionCount = 0;
    RMapLayer layer;
    // For width and style the box index is itself the value. A box at -1 falls back on the
    // remembered one: if updateAvailable met width 12 in a box of 10 entries, it kept 12 in
    // lineWidth and 12 is added here.
    layer.lineWidth = form.cbLineWidth->currentIndex() >= 0 ? form.cbLineWidth->currentIndex() : lineWidth;
    layer.lineStyle = form.cbLineStyle->currentIndex() >= 0 ? form.cbLineStyle->currentIndex() : lineStyle;
    layer.lineColor = chosenColor(form.cbLineColor, lineColors, lineColor);
    layer.fillColor = chosenColor(form.cbFillColor, fillColors, fillColor);
    // Rows are taken from the bottom up, so with A, B and C selected addLayer gets C first. One
    // RMapLayer is reused, so the added layers share the box settings and differ only in name.
    for (int row = form.lbAvailable->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = form.lbAvailable->item(row);
        if (!item->isSelected())
            continue;
        layer.name = item->text();
        workingSet.addLayer(layer);
        ++actionCount;
        ++changeCount;
    }
    if (actionCount > 0)
        updateAlready();
}

// Layers are removed by name, and the list is refilled only after the loop, so its rows and items
// stay valid while the loop runs.
void DlgComposeMapLayers::processDelete()
{
    actionCount = 0;
    for (int row = form.lbSelected->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = form.lbSelected->item(row);
        if (!item->isSelected())
            continue;
        workingSet.deleteLayer(item->text());
        ++actionCount;
        ++changeCount;
    }
    if (actionCount > 0)
        updateAlready();
}

// With none or several rows selected there is no single layer to show, so the boxes keep what they
// have.
void DlgComposeMapLayers::processSelected()
{
    if (selectedCount(form.lbSelected) == 1)
        updateAvailable();
}

// Works with two sets of values: the show variables choose the box entries, while the members
// remember settings for a box that cannot show them. Without a shown layer the two differ for the
// line colour: the box is set to 0 or -1 while lineColor is -2.
void DlgComposeMapLayers::updateAvailable()
{
    const QList<QListWidgetItem*> selected = form.lbSelected->selectedItems();
    int key = 0;
    int showLineWidth = RMapLayer::dfltLineWidth;
    int showLineStyle = RMapLayer::dfltLineStyle;
    int showLineColor = setId == RMapLayerSet::OceanBathymetry || setId == RMapLayerSet::LandTopography ? -1 : 0;
    int showFillColor = -2;
    // Without a shown layer, a box left without an entry adds automatic colours.
    lineColor = fillColor = -2;
    if (selected.size() == 1 && workingSet.findLayer(selected.first()->text(), key)) {
        const RMapLayer& layer = workingSet.layers[key];
        showLineWidth = layer.lineWidth;
        showLineStyle = layer.lineStyle;
        showLineColor = lineColor = layer.lineColor;
        showFillColor = fillColor = layer.fillColor;
        for (int row = 0; row < form.lbAvailable->count(); ++row) {
            QListWidgetItem* item = form.lbAvailable->item(row);
            // Each row is set or cleared, so files of other names lose their selection. Pressing
            // << after changing a box then passes the same name with the new settings to addLayer.
            item->setSelected(item->text() == layer.name);
        }
    }
    lineWidth = showLineWidth;
    lineStyle = showLineStyle;
    form.cbLineWidth->setCurrentIndex(showLineWidth < form.cbLineWidth->count() ? showLineWidth : -1);
    form.cbLineStyle->setCurrentIndex(showLineStyle < form.cbLineStyle->count() ? showLineStyle : -1);
    // indexOf gives -1 for a colour the box does not offer, which leaves the box without an entry;
    // the next add then takes lineColor, so a stored colour of 300 would be passed on as 300.
    form.cbLineColor->setCurrentIndex(lineColors.indexOf(showLineColor));
    form.cbFillColor->setCurrentIndex(fillColors.indexOf(showFillColor));
}

void DlgComposeMapLayers::setDefaults()
{
    // The cast below is unchecked, so the projector is taken as a geographic map only when its X
    // projection says so; otherwise setDefaultLayers gets null.
    const RGeographicMap* map = nullptr;
    if (mapWindow && mapWindow->projector
        && mapWindow->projector->projectionType(RProjector::X) == RProjector::GeographicMap)
        map = static_cast<const RGeographicMap*>(mapWindow->projector);
    workingSet.setDefaultLayers(map, defaultLayerCount);
    ++changeCount;
    updateAlready();
}

void DlgComposeMapLayers::accept()
{
    // changeCount counts actions, not differences: adding one layer and removing it again makes 2,
    // and the set is still written back. A reset counts likewise, even if it yields the same
    // layers.
    if (changeCount == 0 || !callerSet) {
        reject();
        return;
    }
    *callerSet = workingSet;
    // The assignment brings workingSet's id along, so the id noted at opening has to be put back
    // after it.
    callerSet->id = setId;
    RDialog::accept();
}
