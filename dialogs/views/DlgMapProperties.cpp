#include "dialogs/views/DlgMapProperties.h"

#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "dialogs/views/DlgComposeMapLayers.h"
#include "maps/QELMapDomain.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapWindow.h"
#include "ui/ButtonRow.h"
#include "ui/ComboBoxSetup.h"
#include "ui/ListFont.h"
#include "ui/RPixmapWidget.h"
#include "ui/RSymbolWidget.h"
#include "ui/ValueEntry.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

const RGeographicMap::MapType DlgMapProperties::projectionOrder[] = {RGeographicMap::DefaultProjection,
                                                                     RGeographicMap::OrthographicNorthPolar,
                                                                     RGeographicMap::OrthographicEquatorial,
                                                                     RGeographicMap::OrthographicSouthPolar,
                                                                     RGeographicMap::OrthographicOblique,
                                                                     RGeographicMap::Mollweide,
                                                                     RGeographicMap::Mercator};
const int DlgMapProperties::projectionCount = int(std::size(DlgMapProperties::projectionOrder));

namespace {

// The colours offered: the first 32 palette positions.
constexpr int lastOfferedColor = 31;
// Domain edges and poles count as changed beyond this relative difference.
constexpr double positionTolerance = 1e-5;
// At most this many default layers per layer set.
constexpr int defaultLayerCount = 20;
const QString automaticText = QStringLiteral("(automatic)");
const QString readmeName = QStringLiteral("readme.txt");

template<typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = named(new QPushButton(text, parent), name);
    b->setAutoDefault(false);
    return b;
}

QGroupBox* group(QWidget* parent, const QString& title, const char* name)
{
    return named(new QGroupBox(title, parent), name);
}

// A label whose accelerator goes to the control.
QLabel* label(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setBuddy(buddy);
    return l;
}

// The width of the form's fields, which do not stretch with the dialog.
constexpr int fieldWidth = 190;

QComboBox* comboBox(QWidget* parent, const char* name)
{
    auto* box = named(new QComboBox(parent), name);
    box->setMinimumContentsLength(10);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumWidth(fieldWidth);
    return box;
}

template<typename W> W* field(W* widget)
{
    widget->setFixedWidth(fieldWidth);
    return widget;
}

// A row of a form's grid: the label, its accelerator going to the control, and the control.
void addRow(QGridLayout* grid, int row, const QString& text, const char* labelName, QWidget* control)
{
    grid->addWidget(label(grid->parentWidget(), text, labelName, control), row, 0);
    grid->addWidget(control, row, 1);
}

// The page's Default Settings button at its lower right, below a stretch.
void addDefaultButton(QVBoxLayout* layout, QPushButton* dflt)
{
    layout->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(dflt);
    layout->addLayout(row);
}

// The number in the edit; an unedited text stands for the value it showed, and text that is no
// finite number keeps that value too.
double editedNumber(const QLineEdit* edit, const QString& shown, double initial)
{
    return edit->text() == shown ? initial : toDouble(edit->text(), initial);
}

// Cut to one decimal toward zero; the small nudge keeps 0.3 from becoming 0.2 through its binary form.
double cutToOneDecimal(double value)
{
    return std::trunc(value * 10 + std::copysign(1e-9, value)) / 10;
}

QString sixDigits(double value)
{
    return QString::number(value, 'g', 6);
}

double extentRatio(double extent, double initialExtent)
{
    return initialExtent != 0 ? extent / initialExtent : 1;
}

} // namespace

DlgMapProperties::DlgMapProperties(RMainWindowServices* mainWindow, RMapWindow* mapWin, RStationFilter* stationFilter,
                                   bool* dropped, int* pageInOut)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr), mapWindow(mapWin), filter(stationFilter),
      polygonDropped(dropped), page(pageInOut)
{
    // The window the dialog belongs to answers it.
    if (mainWindow)
        parentWindow = mainWindow;
    setObjectName(QStringLiteral("DlgMapProperties"));
    map = mapWindow ? mapWindow->geographicMap() : nullptr;
    buildForm();
    connectActions();
    enableHelp(form.buttonHelp, QStringLiteral("IDH_MapProperties"));

    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        layerSets[id] = map && map->layerSets ? map->layerSets[id] : RMapLayerSet(RMapLayerSet::ID(id));
    if (polygonDropped)
        *polygonDropped = false;
    fillControls();
    // Filling the form is no edit of the user's.
    touched = Touched();

    const int first = page && *page >= 0 && *page < form.tabWidget->count() ? *page : 0;
    form.tabWidget->setCurrentIndex(first);
}

DlgMapProperties::~DlgMapProperties()
{
    takeShownPage();
    delete dotPreview;
    delete windRose;
}

int DlgMapProperties::exec()
{
    const int result = RDialog::exec();
    takeShownPage();
    return result;
}

void DlgMapProperties::takeShownPage()
{
    if (page)
        *page = form.tabWidget->currentIndex();
}

void DlgMapProperties::buildForm()
{
    setWindowTitle(QStringLiteral("Map Properties"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    form.tabWidget = named(new QTabWidget(this), "tabWidget");
    form.tabWidget->addTab(buildGeneralPage(), QStringLiteral("&General"));
    form.tabWidget->addTab(buildDisplayStylePage(), QStringLiteral("Display &Style"));
    form.tabWidget->addTab(buildDomainPage(), QStringLiteral("&Domain"));
    form.tabWidget->addTab(buildProjectionPage(), QStringLiteral("&Projection"));
    form.tabWidget->addTab(buildLayersPage(), QStringLiteral("&Layers"));
    form.tabWidget->addTab(buildAnnotationsPage(), QStringLiteral("&Annotations"));
    // All six tabs in view.
    form.tabWidget->tabBar()->setUsesScrollButtons(false);
    layout->addWidget(form.tabWidget, 1);

    const ButtonRow row = leftOkCancelRow(this, QStringLiteral("Help"), "buttonHelp");
    form.buttonHelp = row.left;
    form.buttonOk = named(row.ok, "buttonOk");
    form.buttonCancel = named(row.cancel, "buttonCancel");
    layout->addLayout(row.layout);
    connect(form.buttonOk, &QPushButton::clicked, this, &DlgMapProperties::accept);
    connect(form.buttonCancel, &QPushButton::clicked, this, &DlgMapProperties::reject);
}

QWidget* DlgMapProperties::buildGeneralPage()
{
    auto* pageWidget = named(new QWidget, "MapDOGeneral");
    auto* layout = new QVBoxLayout(pageWidget);

    auto* general = group(pageWidget, QStringLiteral("General"), "gbGeneral");
    auto* generalGrid = new QGridLayout(general);
    form.ComboBox3 = comboBox(general, "ComboBox3");
    form.ComboBox5 = comboBox(general, "ComboBox5");
    addRow(generalGrid, 0, QStringLiteral("Pal&ette:"), "TextLabel5", form.ComboBox3);
    addRow(generalGrid, 1, QStringLiteral("&Background color:"), "TextLabel7", form.ComboBox5);
    generalGrid->setColumnStretch(2, 1);
    layout->addWidget(general);

    auto* font = group(pageWidget, QStringLiteral("Font"), "gbFont_2");
    auto* fontGrid = new QGridLayout(font);
    form.leFontSize = field(named(new QLineEdit(font), "leFontSize"));
    form.spinBox5 = field(named(new QSpinBox(font), "spinBox5"));
    form.spinBox5->setRange(0, 499);
    form.spinBox5->setSingleStep(5);
    form.spinBox5->setSuffix(QStringLiteral(" %"));
    addRow(fontGrid, 0, QStringLiteral("&Font base size [pt]:"), "tlFontSize", form.leFontSize);
    addRow(fontGrid, 1, QStringLiteral("F&ont size factor:"), "textLabel1_2", form.spinBox5);
    fontGrid->setColumnStretch(2, 1);
    layout->addWidget(font);

    auto* axis = group(pageWidget, QStringLiteral("Axis Style"), "gbAxis");
    auto* axisGrid = new QGridLayout(axis);
    form.ComboBox4 = comboBox(axis, "ComboBox4");
    form.CheckBox1 = named(new QCheckBox(QStringLiteral("Draw grid"), axis), "CheckBox1");
    form.cbDrawLabels = named(new QCheckBox(QStringLiteral("Draw labels"), axis), "cbDrawLabels");
    addRow(axisGrid, 0, QStringLiteral("Axis &color:"), "TextLabel6", form.ComboBox4);
    axisGrid->addWidget(form.CheckBox1, 1, 0, 1, 2);
    axisGrid->addWidget(form.cbDrawLabels, 2, 0, 1, 2);
    axisGrid->setColumnStretch(2, 1);
    layout->addWidget(axis);

    form.pbDfltGeneral = button(pageWidget, QStringLiteral("Default Settings"), "pbDfltGeneral");
    addDefaultButton(layout, form.pbDfltGeneral);
    return pageWidget;
}

QWidget* DlgMapProperties::buildDisplayStylePage()
{
    auto* pageWidget = named(new QWidget, "propDisplayStyle");
    auto* layout = new QVBoxLayout(pageWidget);
    auto* dots = group(pageWidget, QStringLiteral("Station Dots"), "gbDots");
    auto* grid = new QGridLayout(dots);
    form.SpinBox1 = field(named(new QSpinBox(dots), "SpinBox1"));
    form.SpinBox1->setRange(0, 50);
    form.ComboBox2 = comboBox(dots, "ComboBox2");
    form.Frame1 = named(new QFrame(dots), "Frame1");
    form.Frame1->setFrameShape(QFrame::NoFrame);
    form.Frame1->setFixedSize(64, 64);
    addRow(grid, 0, QStringLiteral("D&ot size:"), "TextLabel3", form.SpinBox1);
    addRow(grid, 1, QStringLiteral("&Color:"), "TextLabel4", form.ComboBox2);
    grid->addWidget(form.Frame1, 0, 2, 2, 1, Qt::AlignCenter);
    grid->setColumnStretch(3, 1);
    layout->addWidget(dots);
    form.pbDfltDispStyle = button(pageWidget, QStringLiteral("Default Settings"), "pbDfltDispStyle");
    addDefaultButton(layout, form.pbDfltDispStyle);
    return pageWidget;
}

QWidget* DlgMapProperties::buildDomainPage()
{
    auto* pageWidget = named(new QWidget, "MapDODomain");
    auto* layout = new QVBoxLayout(pageWidget);
    auto* domain = group(pageWidget, QStringLiteral("Map Domain"), "GroupBox9");
    auto* grid = new QGridLayout(domain);
    // Each edge a centred label above its edit, placed like a compass around the wind rose.
    const auto edge
        = [domain, grid](const QString& text, const char* labelName, const char* editName, int row, int column) {
              auto* edit = named(new QLineEdit(domain), editName);
              edit->setAlignment(Qt::AlignCenter);
              edit->setMaximumWidth(110);
              auto* cell = new QVBoxLayout;
              auto* l = label(domain, text, labelName, edit);
              l->setAlignment(Qt::AlignCenter);
              cell->addStretch(1);
              cell->addWidget(l);
              cell->addWidget(edit);
              cell->addStretch(1);
              grid->addLayout(cell, row, column);
              return edit;
          };
    form.LineEdit4 = edge(QStringLiteral("&North"), "TextLabel8", "LineEdit4", 0, 1);
    form.LineEdit6 = edge(QStringLiteral("&West"), "TextLabel11", "LineEdit6", 1, 0);
    form.LineEdit7 = edge(QStringLiteral("&East"), "TextLabel10", "LineEdit7", 1, 2);
    form.LineEdit5 = edge(QStringLiteral("S&outh"), "TextLabel9", "LineEdit5", 2, 1);
    form.frWindRose = named(new QFrame(domain), "frWindRose");
    form.frWindRose->setFixedSize(92, 92);
    grid->addWidget(form.frWindRose, 1, 1, Qt::AlignCenter);
    layout->addWidget(domain);

    auto* buttons = new QHBoxLayout;
    form.pbFullDomain = button(pageWidget, QStringLiteral("Full Domain"), "pbFullDomain");
    form.pbGlobalMap = button(pageWidget, QStringLiteral("Global Map"), "pbGlobalMap");
    buttons->addWidget(form.pbFullDomain);
    buttons->addWidget(form.pbGlobalMap);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    return pageWidget;
}

QWidget* DlgMapProperties::buildProjectionPage()
{
    auto* pageWidget = named(new QWidget, "propProjection");
    auto* layout = new QVBoxLayout(pageWidget);
    auto* projection = group(pageWidget, QStringLiteral("Map Projection"), "gbProjection");
    auto* grid = new QGridLayout(projection);
    form.ComboBox1 = comboBox(projection, "ComboBox1");
    form.ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    form.LineEdit2 = field(named(new QLineEdit(projection), "LineEdit2"));
    form.LineEdit1 = field(named(new QLineEdit(projection), "LineEdit1"));
    grid->addWidget(label(projection, QStringLiteral("P&rojection:"), "tlProjection", form.ComboBox1), 0, 0);
    grid->addWidget(form.ComboBox1, 0, 1, 1, 2, Qt::AlignLeft);
    addRow(grid, 1, QStringLiteral("Pole l&ongitude:"), "tlLon", form.LineEdit2);
    grid->addWidget(named(new QLabel(QStringLiteral("° E"), projection), "tlPoleU"), 1, 2);
    addRow(grid, 2, QStringLiteral("Pole latit&ude:"), "tlLat", form.LineEdit1);
    grid->addWidget(named(new QLabel(QStringLiteral("° N"), projection), "tlPoleU_2"), 2, 2);
    grid->setColumnStretch(3, 1);
    layout->addWidget(projection);
    form.pbDfltProjection = button(pageWidget, QStringLiteral("Default Settings"), "pbDfltProjection");
    addDefaultButton(layout, form.pbDfltProjection);
    return pageWidget;
}

QWidget* DlgMapProperties::buildLayersPage()
{
    auto* pageWidget = named(new QWidget, "MapDOLayers");
    auto* layout = new QVBoxLayout(pageWidget);
    form.cbAutoSeries = named(new QCheckBox(QStringLiteral("Automatic selection"), pageWidget), "cbAutoSeries");
    layout->addWidget(form.cbAutoSeries);

    auto* series = group(pageWidget, QStringLiteral("Series"), "GroupBox7");
    auto* seriesLayout = new QHBoxLayout(series);
    form.cbSeries = comboBox(series, "cbSeries");
    seriesLayout->addWidget(form.cbSeries, 1);
    layout->addWidget(series);

    form.gbAutoLyrs = group(pageWidget, QStringLiteral("Layer selection"), "gbAutoLyrs");
    auto* autoGrid = new QGridLayout(form.gbAutoLyrs);
    form.cbBathy = named(new QCheckBox(QStringLiteral("Ocean bathymetry"), form.gbAutoLyrs), "cbBathy");
    form.cbCoast = named(new QCheckBox(QStringLiteral("Coastlines"), form.gbAutoLyrs), "cbCoast");
    form.cbTopo = named(new QCheckBox(QStringLiteral("Land topography"), form.gbAutoLyrs), "cbTopo");
    form.cbLakes = named(new QCheckBox(QStringLiteral("Lakes and rivers"), form.gbAutoLyrs), "cbLakes");
    form.cbBorders = named(new QCheckBox(QStringLiteral("Borders"), form.gbAutoLyrs), "cbBorders");
    form.cbAutoFill = named(new QCheckBox(QStringLiteral("Fill coastlines"), form.gbAutoLyrs), "cbAutoFill");
    int row = 0;
    for (QCheckBox* box : {form.cbBathy, form.cbCoast, form.cbTopo, form.cbLakes, form.cbBorders})
        autoGrid->addWidget(box, row++, 0);
    autoGrid->addWidget(form.cbAutoFill, 1, 1, Qt::AlignTop);
    autoGrid->setColumnStretch(1, 1);
    layout->addWidget(form.gbAutoLyrs);

    form.gbManLyrs = group(pageWidget, QStringLiteral("Layer selection"), "gbManLyrs");
    auto* manualLayout = new QHBoxLayout(form.gbManLyrs);
    form.lbLyrGroups = named(new QListWidget(form.gbManLyrs), "lbLyrGroups");
    form.lbLyrGroups->setFont(listFont());
    manualLayout->addWidget(form.lbLyrGroups, 1);
    auto* manualButtons = new QVBoxLayout;
    form.pbCompose = button(form.gbManLyrs, QStringLiteral("Compose"), "pbCompose");
    form.pbLayerSetInfo = button(form.gbManLyrs, QStringLiteral("Layer Set Info"), "pbLayerSetInfo");
    manualButtons->addWidget(form.pbCompose);
    manualButtons->addWidget(form.pbLayerSetInfo);
    manualButtons->addStretch(1);
    manualLayout->addLayout(manualButtons);
    layout->addWidget(form.gbManLyrs, 1);

    layout->addStretch(0);
    auto* bottom = new QHBoxLayout;
    form.cbColorBar = named(new QCheckBox(QStringLiteral("Draw color bar"), pageWidget), "cbColorBar");
    form.pbDfltLayers = button(pageWidget, QStringLiteral("Default Settings"), "pbDfltLayers");
    bottom->addWidget(form.cbColorBar);
    bottom->addStretch(1);
    bottom->addWidget(form.pbDfltLayers);
    layout->addLayout(bottom);
    return pageWidget;
}

QWidget* DlgMapProperties::buildAnnotationsPage()
{
    auto* pageWidget = named(new QWidget, "MapDOAnnotations");
    auto* layout = new QVBoxLayout(pageWidget);
    auto* annotations = group(pageWidget, QStringLiteral("Station Annotations"), "GroupBox10");
    auto* inner = new QVBoxLayout(annotations);
    form.RadioButton1
        = named(new QRadioButton(QStringLiteral("Cruise and station labels"), annotations), "RadioButton1");
    form.RadioButton2 = named(new QRadioButton(QStringLiteral("Station labels"), annotations), "RadioButton2");
    form.RadioButton3 = named(new QRadioButton(QStringLiteral("No annotations"), annotations), "RadioButton3");
    // The slots keep exactly one checked.
    for (QRadioButton* radio : {form.RadioButton1, form.RadioButton2, form.RadioButton3}) {
        radio->setAutoExclusive(false);
        inner->addWidget(radio);
    }
    auto* size = new QHBoxLayout;
    form.spinBox8 = named(new QDoubleSpinBox(annotations), "spinBox8");
    form.spinBox8->setRange(2, 99);
    form.spinBox8->setDecimals(1);
    form.spinBox8->setSuffix(QStringLiteral(" pt"));
    size->addWidget(form.spinBox8);
    size->addWidget(label(annotations, QStringLiteral("&Font size"), "TextLabel12", form.spinBox8));
    size->addStretch(1);
    inner->addLayout(size);
    layout->addWidget(annotations);
    form.PushButton9 = button(pageWidget, QStringLiteral("Default Settings"), "PushButton9");
    addDefaultButton(layout, form.PushButton9);
    return pageWidget;
}

void DlgMapProperties::connectActions()
{
    connect(form.pbDfltGeneral, &QPushButton::clicked, this, &DlgMapProperties::dfltGeneral);
    connect(form.pbDfltDispStyle, &QPushButton::clicked, this, &DlgMapProperties::dfltDispStyle);
    connect(form.pbDfltProjection, &QPushButton::clicked, this, &DlgMapProperties::dfltProjection);
    connect(form.pbDfltLayers, &QPushButton::clicked, this, &DlgMapProperties::dfltLayers);
    connect(form.PushButton9, &QPushButton::clicked, this, &DlgMapProperties::dfltAnnotations);
    connect(form.pbFullDomain, &QPushButton::clicked, this, &DlgMapProperties::processFullDomain);
    connect(form.pbGlobalMap, &QPushButton::clicked, this, &DlgMapProperties::processGlobalDomain);
    connect(form.ComboBox3, QOverload<int>::of(&QComboBox::activated), this, &DlgMapProperties::processPalette);
    connect(form.SpinBox1, QOverload<int>::of(&QSpinBox::valueChanged), this, &DlgMapProperties::processDotSize);
    connect(form.ComboBox2, QOverload<int>::of(&QComboBox::activated), this, &DlgMapProperties::processDotColor);
    connect(form.ComboBox1, QOverload<int>::of(&QComboBox::activated), this, &DlgMapProperties::newProjection);
    connect(form.pbCompose, &QPushButton::clicked, this, &DlgMapProperties::processCompose);
    connect(form.lbLyrGroups, &QListWidget::doubleClicked, this, &DlgMapProperties::processCompose);
    connect(form.pbLayerSetInfo, &QPushButton::clicked, this, &DlgMapProperties::layerSetInfo);
    connect(form.cbSeries, QOverload<int>::of(&QComboBox::activated), this, &DlgMapProperties::processSetsList);
    connect(form.lbLyrGroups, &QListWidget::currentRowChanged, this, &DlgMapProperties::processSetsList);
    connect(form.cbAutoSeries, &QCheckBox::stateChanged, this, &DlgMapProperties::enableLayerSets);
    connect(form.RadioButton1, &QRadioButton::clicked, this, &DlgMapProperties::csAnnotations);
    connect(form.RadioButton2, &QRadioButton::clicked, this, &DlgMapProperties::sAnnotations);
    connect(form.RadioButton3, &QRadioButton::clicked, this, &DlgMapProperties::noAnnotations);
    // The controls that cannot hold the window's value exactly remember the user's edits.
    connect(form.spinBox5, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this] { touched.fontSizeFactor = true; });
    connect(form.spinBox8, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            [this] { touched.annotationFontSize = true; });
}

void DlgMapProperties::fillControls()
{
    RMainWindowServices* main = appWin();
    if (mapWindow)
        colorScale = mapWindow->colorScale;
    initial.palette = QFileInfo(colorScale.paletteName).baseName();
    setupPaletteCB(form.ComboBox3, paletteChoices(main ? main->palettesList() : QStringList()), initial.palette,
                   defaultPalette);

    double tic = 0, longTic = 0;
    if (mapWindow) {
        mapWindow->axisPropertiesEx(RProjector::Z, initial.colorBarMode, tic, longTic);
        mapWindow->generalProperties(initial.backgroundColor);
        mapWindow->axisProperties(initial.createLabels, initial.drawGrid, initial.axisColor);
        initial.fontSize = mapWindow->fontSize();
        initial.fontSizeFactor = mapWindow->fontSizeFactor;
        mapWindow->symbolProperties(initial.symbolType, initial.dotColor, initial.dotSize, initial.smallDotSize);
        RMapWindow::AnnotationStyle style;
        mapWindow->annotationProperties(style, initial.annotationFontSize);
        initial.annotationStyle = style;
    }
    fillColorCombos(initial.backgroundColor, initial.axisColor, initial.dotColor);

    form.leFontSize->setText(initial.fontSize < 0 ? automaticText : sixDigits(initial.fontSize));
    // The nudge keeps 1.15 at 115 rather than 114 through its binary form.
    form.spinBox5->setValue(int(initial.fontSizeFactor * 100 + 1e-9));
    form.CheckBox1->setChecked(initial.drawGrid);
    form.cbDrawLabels->setChecked(initial.createLabels);

    if (map) {
        double lon = 0, lat = 0;
        map->pole(lon, lat);
        initial.poleLon = myround(lon, 1);
        initial.poleLat = myround(map->dfltPoleLatitude(), 1);
    }
    showNumber(initial.poleLon, 4, form.LineEdit2);
    showNumber(initial.poleLat, 4, form.LineEdit1);

    for (RGeographicMap::MapType type : projectionOrder)
        form.ComboBox1->addItem(QLatin1String(RGeographicMap::mapTypeLabels[type]));
    const RGeographicMap::MapType* shown = map
        ? std::find(std::begin(projectionOrder), std::end(projectionOrder), map->mapType())
        : std::begin(projectionOrder);
    form.ComboBox1->setCurrentIndex(shown != std::end(projectionOrder) ? int(shown - std::begin(projectionOrder)) : -1);

    dotPreview = new RSymbolWidget(form.Frame1, &colorScale, initial.dotSize, std::max(initial.dotColor, 0),
                                   initial.symbolType, -1, lwNone, lsSolid);
    dotPreview->resize(form.Frame1->size());
    dotPreview->setupWindow();
    windRose
        = new RPixmapWidget(form.frWindRose, (main ? main->programDirectory() : QString()) + "windrose.png", false);
    form.SpinBox1->setValue(qRound(initial.dotSize * 10));

    RMapLayerSeriesFamily* family = main ? main->mapLayerSeriesFamily() : nullptr;
    if (family)
        form.cbSeries->addItems(family->seriesNames());
    int seriesRow = map ? form.cbSeries->findText(map->series.name) : -1;
    if (seriesRow < 0)
        seriesRow = form.cbSeries->findText(QStringLiteral("GlobHR"));
    form.cbSeries->setCurrentIndex(seriesRow);

    bool fill = true, bathymetry = true, coastlines = true, topography = false, lakes = false, borders = false;
    if (map)
        map->autoLayerProperties(fill, bathymetry, coastlines, topography, lakes, borders);
    form.cbAutoFill->setChecked(fill);
    form.cbBathy->setChecked(bathymetry);
    form.cbCoast->setChecked(coastlines);
    form.cbTopo->setChecked(topography);
    form.cbLakes->setChecked(lakes);
    form.cbBorders->setChecked(borders);

    for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
        form.lbLyrGroups->addItem(RMapLayerSet::mapLayerSetName(RMapLayerSet::ID(id)));
    form.pbCompose->setEnabled(false);
    form.pbLayerSetInfo->setEnabled(false);

    form.cbColorBar->setChecked(initial.colorBarMode != 0);
    form.cbAutoSeries->setChecked(mapWindow && mapWindow->seriesName == automaticText);
    enableLayerSets();

    if (map)
        map->domain(initial.west, initial.east, initial.south, initial.north);
    showNumber(initial.west, 4, form.LineEdit6);
    showNumber(initial.east, 4, form.LineEdit7);
    showNumber(initial.south, 4, form.LineEdit5);
    showNumber(initial.north, 4, form.LineEdit4);

    form.spinBox8->setValue(initial.annotationFontSize);
    checkAnnotation(initial.annotationStyle);

    shownFontSize = form.leFontSize->text();
    shownPoleLon = form.LineEdit2->text();
    shownPoleLat = form.LineEdit1->text();
    shownWest = form.LineEdit6->text();
    shownEast = form.LineEdit7->text();
    shownSouth = form.LineEdit5->text();
    shownNorth = form.LineEdit4->text();
}

void DlgMapProperties::fillColorCombos(int background, int axis, int dot)
{
    // A stored colour beyond the offered positions stays selectable, so that OK keeps it.
    backgroundColors = setupColorCB(form.ComboBox5, &colorScale, 0, lastOfferedColor, true, false, true, background);
    keepStoredColor(form.ComboBox5, backgroundColors, &colorScale, background);
    axisColors = setupColorCB(form.ComboBox4, &colorScale, 0, lastOfferedColor, true, false, true, axis);
    keepStoredColor(form.ComboBox4, axisColors, &colorScale, axis);
    dotColors = setupColorCB(form.ComboBox2, &colorScale, 0, lastOfferedColor, false, true, true, dot);
    keepStoredColor(form.ComboBox2, dotColors, &colorScale, dot);
}

int DlgMapProperties::chosenColor(const QComboBox* box, const QList<int>& ids, int shown)
{
    const int index = box->currentIndex();
    return index >= 0 && index < ids.size() ? ids[index] : shown;
}

RGeographicMap::MapType DlgMapProperties::chosenMapType() const
{
    const int index = form.ComboBox1->currentIndex();
    if (index >= 0 && index < projectionCount)
        return projectionOrder[index];
    return map ? map->mapType() : RGeographicMap::DefaultProjection;
}

void DlgMapProperties::domainEdges(double& west, double& east, double& south, double& north) const
{
    west = editedNumber(form.LineEdit6, shownWest, initial.west);
    east = editedNumber(form.LineEdit7, shownEast, initial.east);
    south = editedNumber(form.LineEdit5, shownSouth, initial.south);
    north = editedNumber(form.LineEdit4, shownNorth, initial.north);
}

void DlgMapProperties::checkAnnotation(int style)
{
    form.RadioButton1->setChecked(style == RMapWindow::CruiseAndStationLabel);
    form.RadioButton2->setChecked(style == RMapWindow::StationLabel);
    form.RadioButton3->setChecked(style != RMapWindow::CruiseAndStationLabel && style != RMapWindow::StationLabel);
}

void DlgMapProperties::accept()
{
    if (!mapWindow || !map) {
        QDialog::done(QDialog::Rejected);
        return;
    }
    RMainWindowServices* main = appWin();
    int count = 0;

    const int style = form.RadioButton1->isChecked() ? 2 : form.RadioButton2->isChecked() ? 1 : 0;
    const double annotationSize = touched.annotationFontSize ? form.spinBox8->value() : initial.annotationFontSize;
    double west, east, south, north;
    domainEdges(west, east, south, north);
    // Without a series to choose from, the window keeps the one it asks for.
    const QString seriesName = form.cbAutoSeries->isChecked() ? automaticText
        : form.cbSeries->currentIndex() >= 0                  ? form.cbSeries->currentText()
                                                              : mapWindow->seriesName;
    const bool colorBar = form.cbColorBar->isChecked();
    const QString palette = form.ComboBox3->currentText();
    const int background = chosenColor(form.ComboBox5, backgroundColors, initial.backgroundColor);
    const int axisColor = chosenColor(form.ComboBox4, axisColors, initial.axisColor);
    const int dotColor = chosenColor(form.ComboBox2, dotColors, initial.dotColor);
    const bool drawGrid = form.CheckBox1->isChecked();
    const bool drawLabels = form.cbDrawLabels->isChecked();
    const double factor = touched.fontSizeFactor ? form.spinBox5->value() / 100.0 : initial.fontSizeFactor;
    const double dotSize = touched.dotSize ? form.SpinBox1->value() / 10.0 : initial.dotSize;
    // Text that is no number, as "(automatic)", is the automatic size.
    const double fontSize
        = form.leFontSize->text() == shownFontSize ? initial.fontSize : toDouble(form.leFontSize->text(), -1);
    const RGeographicMap::MapType type = chosenMapType();
    const double poleLon = editedNumber(form.LineEdit2, shownPoleLon, initial.poleLon);
    const double poleLat = editedNumber(form.LineEdit1, shownPoleLat, initial.poleLat);
    const bool poleLonChanged = isDifferent(poleLon, initial.poleLon, positionTolerance);
    const bool poleLatChanged = isDifferent(poleLat, initial.poleLat, positionTolerance);
    const bool typeChanged = type != map->mapType();

    // A moved pole carries the domain with it, or opens the whole globe around it when the domain
    // would lie beyond the pole's hemisphere.
    if (poleLonChanged || (type == RGeographicMap::OrthographicOblique && poleLatChanged)) {
        map->setProjectionPole(type, poleLon, poleLat);
        bool globe = south > std::min(poleLat + 90, 90.0) || north < std::max(poleLat - 90, -90.0);
        if (!globe) {
            west += poleLon - initial.poleLon;
            east += poleLon - initial.poleLon;
            globe = type == RGeographicMap::OrthographicOblique && (poleLat > north || poleLat < south);
        }
        if (globe) {
            west = poleLon - 180;
            east = poleLon + 180;
            south = -90;
            north = 90;
        }
    }

    if (style != initial.annotationStyle || annotationSize != initial.annotationFontSize) {
        mapWindow->setAnnotationProperties(RMapWindow::AnnotationStyle(style), annotationSize);
        ++count;
    }

    bool fill, bathymetry, coastlines, topography, lakes, borders;
    map->autoLayerProperties(fill, bathymetry, coastlines, topography, lakes, borders);
    if (form.cbAutoFill->isChecked() != fill || form.cbBathy->isChecked() != bathymetry
        || form.cbCoast->isChecked() != coastlines || form.cbTopo->isChecked() != topography
        || form.cbLakes->isChecked() != lakes || form.cbBorders->isChecked() != borders) {
        map->setAutoLayerProperties(form.cbAutoFill->isChecked(), form.cbBathy->isChecked(), form.cbCoast->isChecked(),
                                    form.cbTopo->isChecked(), form.cbLakes->isChecked(), form.cbBorders->isChecked());
        ++count;
    }

    if (seriesName != mapWindow->seriesName) {
        mapWindow->setSeriesName(seriesName);
        ++count;
    }
    // The automatic choice reports every new choice, also of the series it had: only a series of
    // another name is a change.
    const QString seriesBefore = map->series.name;
    if (map->updateMapLayerSeries(seriesName, main ? main->mapLayerSeriesFamily() : nullptr, true)
        && map->series.name != seriesBefore)
        ++count;

    const bool domainChanged = isDifferent(west, initial.west, positionTolerance)
        || isDifferent(east, initial.east, positionTolerance) || isDifferent(south, initial.south, positionTolerance)
        || isDifferent(north, initial.north, positionTolerance);
    if (domainChanged) {
        mapWindow->setDomain(west, east, south, north, false);
        mapWindow->updateGeographicMap();
        ++count;
    }

    const bool projectionChanged = typeChanged || poleLonChanged || poleLatChanged;
    if (projectionChanged) {
        map->setMapType(type, poleLon, poleLat);
        mapWindow->updateGeographicMap();
        ++count;
    }

    if (composed != 0 && map->layerSets) {
        for (int id = 0; id < RMapLayerSet::maxLayerSetCount; ++id)
            map->layerSets[id] = layerSets[id];
    }

    if (touched.palette && palette != initial.palette && main) {
        mapWindow->colorScale.loadPalette(main->palettePathFromName(palette));
        ++count;
    }
    if (colorBar != (initial.colorBarMode != 0)) {
        mapWindow->setAxisPropertiesEx(RProjector::Z, colorBar ? 1 : 0, RWindow::dfltAxisTic, RWindow::dfltAxisTic);
        ++count;
    }
    if (background != initial.backgroundColor) {
        mapWindow->setGeneralProperties(background);
        ++count;
    }
    if (drawLabels != initial.createLabels || axisColor != initial.axisColor || drawGrid != initial.drawGrid) {
        mapWindow->setAxisProperties(drawLabels, drawGrid, axisColor);
        ++count;
    }
    if (fontSize != initial.fontSize) {
        mapWindow->setFontSize(fontSize);
        ++count;
    }
    if (factor != initial.fontSizeFactor) {
        mapWindow->setFontSizeFactor(factor);
        ++count;
    }
    if (dotColor != initial.dotColor || dotSize != initial.dotSize) {
        mapWindow->setSymbolProperties(initial.symbolType, dotColor, dotSize, initial.smallDotSize);
        ++count;
    }

    if (domainChanged || projectionChanged) {
        RView* view = mapWindow->view ? mapWindow->view : main ? main->currentView() : nullptr;
        if (view)
            view->changedGeographicMap(extentRatio(east - west, initial.east - initial.west),
                                       extentRatio(north - south, initial.north - initial.south), false);
    }
    if (domainChanged && filter && filter->checkPolygon) {
        filter->checkPolygon = false;
        filter->polygon.clear();
        if (polygonDropped)
            *polygonDropped = true;
    }
    QDialog::done(count != 0 || composed != 0 ? QDialog::Accepted : QDialog::Rejected);
}

void DlgMapProperties::dfltGeneral()
{
    form.ComboBox3->setCurrentIndex(defaultPalette);
    touched.palette = true;
    form.ComboBox5->setCurrentIndex(backgroundColors.indexOf(RMapWindow::dfltBackgroundColor));
    form.leFontSize->setText(automaticText);
    form.spinBox5->setValue(100);
    touched.fontSizeFactor = true;
    form.ComboBox4->setCurrentIndex(axisColors.indexOf(RMapWindow::dfltAxisColor));
    form.CheckBox1->setChecked(true);
}

void DlgMapProperties::dfltDispStyle()
{
    form.SpinBox1->setValue(int(RMapWindow::dfltSymbolSize * 10 + 1e-9));
    form.ComboBox2->setCurrentIndex(dotColors.indexOf(RMapWindow::dfltSymbolColor));
    touched.dotSize = true;
    updatePreview();
}

void DlgMapProperties::dfltProjection()
{
    form.ComboBox1->setCurrentIndex(0);
    double west, east, south, north;
    domainEdges(west, east, south, north);
    const double lon = (west + east) / 2;
    const double lat
        = RGeographicMap::dfltPoleLatitude(RGeographicMap::DefaultProjection, south, north, (south + north) / 2);
    form.LineEdit2->setText(sixDigits(cutToOneDecimal(lon)));
    form.LineEdit1->setText(sixDigits(cutToOneDecimal(lat)));
}

void DlgMapProperties::dfltLayers()
{
    // The dialog's copies, which OK writes into the map like a composition and Cancel drops.
    for (RMapLayerSet& set : layerSets)
        set.setDefaultLayers(map, defaultLayerCount);
    if (!RGeographicMap::dfltAutoTopography)
        layerSets[RMapLayerSet::LandTopography].layers.clear();
    ++composed;
    form.cbColorBar->setChecked(false);
    form.cbAutoSeries->setChecked(true);
    form.cbAutoFill->setChecked(RGeographicMap::dfltAutoCoastFill);
    form.cbBathy->setChecked(RGeographicMap::dfltAutoBathymetry);
    form.cbCoast->setChecked(RGeographicMap::dfltAutoCoastlines);
    form.cbTopo->setChecked(RGeographicMap::dfltAutoTopography);
    form.cbLakes->setChecked(RGeographicMap::dfltAutoLakesRivers);
    form.cbBorders->setChecked(RGeographicMap::dfltAutoBorders);
    enableLayerSets();
}

void DlgMapProperties::dfltAnnotations()
{
    form.spinBox8->setValue(10);
    touched.annotationFontSize = true;
    checkAnnotation(RMapWindow::NoAnnotation);
}

void DlgMapProperties::processPalette()
{
    touched.palette = true;
    if (RMainWindowServices* main = appWin())
        colorScale.loadPalette(main->palettePathFromName(form.ComboBox3->currentText()));
    fillColorCombos(chosenColor(form.ComboBox5, backgroundColors, initial.backgroundColor),
                    chosenColor(form.ComboBox4, axisColors, initial.axisColor),
                    chosenColor(form.ComboBox2, dotColors, initial.dotColor));
    if (dotPreview)
        dotPreview->setColorScale(&colorScale);
    updatePreview();
}

void DlgMapProperties::processDotSize()
{
    touched.dotSize = true;
    updatePreview();
}

void DlgMapProperties::processDotColor()
{
    updatePreview();
}

void DlgMapProperties::updatePreview()
{
    if (!dotPreview)
        return;
    // "(automatic)" previews as palette position 0.
    dotPreview->color = std::max(chosenColor(form.ComboBox2, dotColors, initial.dotColor), 0);
    dotPreview->secondColor = -1;
    dotPreview->size = form.SpinBox1->value() * 0.1;
    dotPreview->repaint();
}

void DlgMapProperties::processFullDomain()
{
    const RCollectionInventory* inventory
        = mapWindow && mapWindow->collection ? mapWindow->collection->collectionInventory() : nullptr;
    if (!inventory || !inventory->isLoaded())
        return;
    double west, east, south, north;
    if (!inventory->nativeMapDomain().domain(west, east, south, north, true))
        return;
    form.LineEdit6->setText(sixDigits(west));
    form.LineEdit7->setText(sixDigits(east));
    form.LineEdit5->setText(sixDigits(south));
    form.LineEdit4->setText(sixDigits(north));
}

void DlgMapProperties::processGlobalDomain()
{
    form.LineEdit6->setText(QStringLiteral("-180"));
    form.LineEdit7->setText(QStringLiteral("180"));
    form.LineEdit5->setText(QStringLiteral("-90"));
    form.LineEdit4->setText(QStringLiteral("90"));
}

void DlgMapProperties::newProjection()
{
    // Another projection leaves the pole fields as they are.
}

QString DlgMapProperties::layerSetInfoPath() const
{
    const int row = form.lbLyrGroups->currentRow();
    RMainWindowServices* main = appWin();
    RMapLayerSeriesFamily* family = main ? main->mapLayerSeriesFamily() : nullptr;
    if (row < 0 || row >= RMapLayerSet::maxLayerSetCount || !family)
        return QString();
    const QString name = form.cbSeries->currentText();
    const RMapLayerSeries series = family->series(name);
    if (series.name.isEmpty())
        return QString();
    return RMapLayerSet::coastDir(series.baseDir, name, RMapLayerSet::ID(row)) + readmeName;
}

void DlgMapProperties::processSetsList()
{
    const int row = form.lbLyrGroups->currentRow();
    form.pbCompose->setEnabled(row >= 0 && row < RMapLayerSet::maxLayerSetCount);
    const QString info = layerSetInfoPath();
    form.pbLayerSetInfo->setEnabled(!info.isEmpty() && QFileInfo(info).isFile());
}

void DlgMapProperties::layerSetInfo()
{
    const QString info = layerSetInfoPath();
    if (!info.isEmpty() && appWin())
        appWin()->spawnViewer(info, false);
}

void DlgMapProperties::processCompose()
{
    const int row = form.lbLyrGroups->currentRow();
    if (row < 0 || row >= RMapLayerSet::maxLayerSetCount)
        return;
    RMainWindowServices* main = appWin();
    RMapLayerSeriesFamily* family = main ? main->mapLayerSeriesFamily() : nullptr;
    const RMapLayerSeries series = family ? family->series(form.cbSeries->currentText()) : RMapLayerSeries();
    // Without a series of the family the layers come from the map's own series folder.
    const QString seriesDir = !series.name.isEmpty() ? series.baseDir + series.name + "/"
        : map                                        ? map->seriesDirPath()
                                                     : QString();
    const auto id = RMapLayerSet::ID(row);
    DlgComposeMapLayers compose(this, mapWindow, &layerSets[row], seriesDir,
                                RMapLayerSet::mapLayerSetName(id) + QStringLiteral(" Layer Set"));
    if (compose.exec() == QDialog::Accepted)
        ++composed;
}

void DlgMapProperties::enableLayerSets()
{
    const bool automatic = form.cbAutoSeries->isChecked();
    form.gbAutoLyrs->setEnabled(automatic);
    form.gbAutoLyrs->setVisible(automatic);
    form.cbSeries->setEnabled(!automatic);
    form.gbManLyrs->setEnabled(!automatic);
    form.gbManLyrs->setVisible(!automatic);
}

void DlgMapProperties::csAnnotations()
{
    checkAnnotation(RMapWindow::CruiseAndStationLabel);
}

void DlgMapProperties::sAnnotations()
{
    checkAnnotation(RMapWindow::StationLabel);
}

void DlgMapProperties::noAnnotations()
{
    checkAnnotation(RMapWindow::NoAnnotation);
}
