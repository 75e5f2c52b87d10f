#include "dialogs/views/DlgWinProperties.h"

#include "collops/RCollection.h"
#include "datawindows/RDivaManager.h"
#include "derived/RIsoVariable.h"
#include "dialogs/views/DlgArrowProperties.h"
#include "dialogs/views/DlgAxisProperties.h"
#include "dialogs/views/PropertyPages.h"
#include "dialogs/views/RColorScaleWidget.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "ui/ComboBoxSetup.h"
#include "ui/ListFont.h"
#include "ui/RSymbolWidget.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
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
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Axis = RProjector::AxisID;
using PlotMode = RDataWindow::WindowPlotMode;

QLabel* makeLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QComboBox* makeCombo(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return box;
}

QCheckBox* makeCheck(QWidget* parent, const QString& text, const char* name)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QRadioButton* makeRadio(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoExclusive(false);
    return button;
}

QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

// The row under a page: "Apply to all windows" on the left where the page has one, "Default
// Settings" on the right.
void addDefaultsRow(QWidget* page, QBoxLayout* layout, QCheckBox** applyToAll, const char* checkName,
                    QPushButton** defaults, const char* buttonName)
{
    auto* row = new QHBoxLayout;
    if (applyToAll) {
        *applyToAll = makeCheck(page, QStringLiteral("Apply to all windows"), checkName);
        row->addWidget(*applyToAll);
    }
    *defaults = makeButton(page, QStringLiteral("Default Settings"), buttonName);
    row->addStretch();
    row->addWidget(*defaults);
    layout->addLayout(row);
}

QSpinBox* makeSpin(QWidget* parent, const char* name, int minimum, int maximum, int step, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

QDoubleSpinBox* makeDoubleSpin(QWidget* parent, const char* name, double minimum, double maximum, int decimals,
                               double step)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(decimals);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    return box;
}

QLineEdit* makeEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QGroupBox* makeGroup(QWidget* parent, const QString& title, const char* name)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

QFrame* makePreviewFrame(QWidget* parent, const char* name, int width, int height)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setFixedSize(width, height);
    return frame;
}

QFrame* makeSeparator(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget* makePage(const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

// A value as the text fields show it.
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// The palette name a palette path or name stands for, as the palette list names it.
QString paletteBaseName(const QString& palette)
{
    return palette.contains(QLatin1Char('.')) ? QFileInfo(palette).baseName() : palette;
}

bool isGriddingMode(PlotMode mode)
{
    return mode == RDataWindow::QuickGriddingMode || mode == RDataWindow::WeightedAverageMode
        || mode == RDataWindow::DivaMode;
}

// An index the combo does not have leaves it without a current item.
void selectRow(QComboBox* box, int row)
{
    box->setCurrentIndex(row >= 0 && row < box->count() ? row : -1);
}

const char* const automaticText = "(automatic)";

} // namespace

const QStringList& DlgWinProperties::scopeDescriptions()
{
    static const QStringList descriptions = {
        QStringLiteral("STATION: Data of picked stations"),
        QStringLiteral("SCATTER: Data of all stations shown in the map"),
        QStringLiteral("SECTION: Data of all stations inside the section band"),
        QStringLiteral("SURFACE: Isosurface data of all stations shown in the map"),
    };
    return descriptions;
}

QList<DlgWinProperties::PlotMode> DlgWinProperties::setupPlotModeCB(QComboBox* box, PlotMode initialChoice)
{
    box->clear();
    const QList<PlotMode> modes
        = {RDataWindow::ColoredDots, RDataWindow::SizedDotsMode, RDataWindow::NumbersMode, RDataWindow::ArrowsMode};
    box->addItems({QStringLiteral("Colored Dots"), QStringLiteral("Sized Dots"), QStringLiteral("Numbers"),
                   QStringLiteral("Arrows")});
    box->setCurrentIndex(std::max(0, int(modes.indexOf(initialChoice))));
    return modes;
}

QList<DlgWinProperties::PlotMode> DlgWinProperties::setupGriddingModeCB(QComboBox* box, PlotMode initialChoice,
                                                                        bool hasDiva)
{
    box->clear();
    QList<PlotMode> modes = {RDataWindow::QuickGriddingMode, RDataWindow::WeightedAverageMode};
    box->addItems({QStringLiteral("Quick gridding"), QStringLiteral("Weighted-average gridding")});
    if (hasDiva) {
        modes << RDataWindow::DivaMode;
        box->addItem(QStringLiteral("DIVA gridding"));
    }
    const int row = modes.indexOf(initialChoice);
    box->setCurrentIndex(row >= 0 ? row : 1);
    return modes;
}

DlgWinProperties::DlgWinProperties(RMainWindowServices* mainWin, RCollection* coll, QList<RDataWindow*>* list, int pos,
                                   int* pageInOut)
    : RDialog(mainWin ? mainWin->mainWidget() : nullptr), collection(coll), windows(list), position(pos),
      page(pageInOut)
{
    // The window the dialog belongs to answers it.
    if (mainWin)
        parentWindow = mainWin;
    mainWindow = parentWindow;

    // Step 1: the references, the form (on tab 2 until step 13) and the title.
    RDataWindow* edited = editedWindow();
    view = edited && edited->view ? edited->view : (mainWindow ? mainWindow->currentView() : nullptr);
    isoVarSet = view ? view->isoVarSet : nullptr;
    if (mainWindow) {
        const QList<QLabel*> labels = mainWindow->statusLabels();
        if (labels.size() >= 2)
            statusField = labels.at(1);
    }
    buildForm();
    setWindowTitle(QStringLiteral("Properties Window %1").arg(position + 1));
    if (!edited) {
        showPropertyPage(form.tabWidget, page);
        enableHelp(form.buttonHelp, QStringLiteral("IDH_WinProperties"));
        return;
    }

    // Step 2: the working copy, without the load mark; the ranges as opened.
    copy = new RDataWindow(edited, nullptr, false, 0, 0);
    copy->setDone(RDataWindow::LoadData);
    edited->getRange(RProjector::X, savedXMin, savedXMax);
    edited->getRange(RProjector::Y, savedYMin, savedYMax);
    if (view && view->mapWin && view->mapWin->projector
        && view->mapWin->projector->projectionType(RProjector::X) == RProjector::GeographicMap) {
        sharedMap = view->mapWin->projector;
        sharedMap->domain(mapDomain[0], mapDomain[1], mapDomain[2], mapDomain[3]);
    }

    // Step 3.
    copy->colorScale.pValues(medianPosition, strengthPosition);
    copy->symbolProperties(symbolType, symbolColor, symbolSize, smallSymbolSize);
    copy->dataMarkProperties(drawMarks, markColor, markSize);
    copy->generalProperties(backgroundColor, highlightStyle);
    fontSize = copy->fontSize();
    copy->axisProperties(autoLabels, drawGrid, axisColor);
    copy->lineProperties(lineColor, lineWidth, lineStyle);

    // Step 4: the previews.
    colorScalePreview = new RColorScaleWidget(form.frColMap, &copy->colorScale);
    symbolPreview
        = new RSymbolWidget(form.frOrigSize, &copy->colorScale, symbolSize, symbolColor, stDot, -1, lwNone, lsSolid);
    markPreview
        = new RSymbolWidget(form.frMarkSize, &copy->colorScale, markSize, markColor, stDot, -1, lwNone, lsSolid);
    for (QFrame* frame : {form.frOrigSize, form.frMarkSize})
        frame->installEventFilter(this);
    fitPreviews();

    // Steps 5 to 10.
    fillGeneral();
    form.cbA2A_General->setChecked(false);
    form.cbScope->addItems(scopeDescriptions());
    scopeChanges = 0;
    form.cbScope->setCurrentIndex(copy->scope);
    scopeChanged(copy->scope);
    form.cbA2A_Data->setChecked(false);
    fillDisplayStyle();
    form.cbA2A_DispStyle->setChecked(false);
    fillContours();
    form.cbA2A_ContourLines->setChecked(false);
    fillColorMapping();
    form.cbA2A_ColorMapping->setChecked(false);
    fillDiva();

    // Step 11.
    processDotSize();
    processPtSize();
    updateColMap();
    updateAlready();
    enableControls();
    // Step 12.
    enableScaleLenItems();
    // Step 13.
    showPropertyPage(form.tabWidget, page);
    enableHelp(form.buttonHelp, QStringLiteral("IDH_WinProperties"));
    connectControls();
}

DlgWinProperties::~DlgWinProperties()
{
    if (page && form.tabWidget)
        *page = form.tabWidget->currentIndex();
    // The copy shares the station map's geographic map: axis settings accepted on it and then
    // cancelled must not leave the map moved.
    if (sharedMap && result() != QDialog::Accepted) {
        double d[4];
        sharedMap->domain(d[0], d[1], d[2], d[3]);
        if (!std::equal(d, d + 4, mapDomain))
            sharedMap->setDomain(mapDomain[0], mapDomain[1], mapDomain[2], mapDomain[3]);
    }
    delete symbolPreview;
    delete markPreview;
    delete colorScalePreview;
    delete copy;
}

RDataWindow* DlgWinProperties::editedWindow() const
{
    return windows && position >= 0 && position < windows->size() ? windows->at(position) : nullptr;
}

bool DlgWinProperties::hasDiva() const
{
    RDivaManager* manager = mainWindow ? mainWindow->divaManager() : nullptr;
    return manager && manager->available;
}

// The form

void DlgWinProperties::buildForm()
{
    setObjectName(QStringLiteral("DlgWinProperties"));
    setWindowTitle(QStringLiteral("Properties"));
    const PropertyFrame frame = addPropertyFrame(this);
    form.tabWidget = frame.tabWidget;
    form.buttonHelp = frame.buttonHelp;
    form.buttonOk = frame.buttonOk;
    form.buttonCancel = frame.buttonCancel;
    form.tabWidget->addTab(buildGeneralPage(), QStringLiteral("&General"));
    form.tabWidget->addTab(buildDataPage(), QStringLiteral("&Data"));
    form.tabWidget->addTab(buildDisplayStylePage(), QStringLiteral("Display &Style"));
    form.tabWidget->addTab(buildContoursPage(), QStringLiteral("&Contours"));
    form.tabWidget->addTab(buildColorMappingPage(), QStringLiteral("Color &Mapping"));
    form.tabWidget->addTab(buildDivaPage(), QStringLiteral("DI&VA Settings"));
    form.tabWidget->setCurrentIndex(2);
}

QWidget* DlgWinProperties::buildGeneralPage()
{
    QWidget* page = form.propGeneral = makePage("propGeneral");
    auto* layout = new QVBoxLayout(page);

    QGroupBox* general = makeGroup(page, QStringLiteral("General"), "gbGeneral");
    auto* generalGrid = new QGridLayout(general);
    form.cbPalette = makeCombo(general, "cbPalette");
    form.cbBckgColor = makeCombo(general, "cbBckgColor");
    form.cbHighlStyle = makeCombo(general, "cbHighlStyle");
    generalGrid->addWidget(makeLabel(general, QStringLiteral("&Palette:"), "tlPalette", form.cbPalette), 0, 0);
    generalGrid->addWidget(form.cbPalette, 0, 1);
    generalGrid->addWidget(makeLabel(general, QStringLiteral("&Background color:"), "tlBckgColor", form.cbBckgColor), 1,
                           0);
    generalGrid->addWidget(form.cbBckgColor, 1, 1);
    generalGrid->addWidget(
        makeLabel(general, QStringLiteral("&Highlighting style:"), "tlHighlStyle", form.cbHighlStyle), 2, 0);
    generalGrid->addWidget(form.cbHighlStyle, 2, 1);
    layout->addWidget(general);

    QGroupBox* font = makeGroup(page, QStringLiteral("Font"), "gbFont");
    auto* fontGrid = new QGridLayout(font);
    form.leFontSize = makeEdit(font, "leFontSize");
    form.sbFontSizeFac = makeSpin(font, "sbFontSizeFac", 0, 499, 5, 100);
    form.sbFontSizeFac->setSuffix(QStringLiteral(" %"));
    fontGrid->addWidget(makeLabel(font, QStringLiteral("&Font base size [pt]:"), "tlFontSize", form.leFontSize), 0, 0);
    fontGrid->addWidget(form.leFontSize, 0, 1);
    fontGrid->addWidget(makeLabel(font, QStringLiteral("F&ont size factor:"), "tlFontSizeFactor", form.sbFontSizeFac),
                        1, 0);
    fontGrid->addWidget(form.sbFontSizeFac, 1, 1);
    layout->addWidget(font);

    QGroupBox* axes = makeGroup(page, QStringLiteral("Axis Style"), "gbAxStyle");
    auto* axesGrid = new QGridLayout(axes);
    form.cbAxisColor = makeCombo(axes, "cbAxisColor");
    form.cbDrawGrid = makeCheck(axes, QStringLiteral("Draw grid"), "cbDrawGrid");
    form.cbAutoLabels = makeCheck(axes, QStringLiteral("Automatic axis titles"), "cbAutoLabels");
    axesGrid->addWidget(makeLabel(axes, QStringLiteral("A&xis color:"), "tlAxisColor", form.cbAxisColor), 0, 0);
    axesGrid->addWidget(form.cbAxisColor, 0, 1);
    axesGrid->addWidget(form.cbDrawGrid, 1, 0, 1, 2);
    axesGrid->addWidget(form.cbAutoLabels, 2, 0, 1, 2);
    layout->addWidget(axes);
    layout->addStretch();

    addDefaultsRow(page, layout, &form.cbA2A_General, "cbA2A_General", &form.pbDfltGeneral, "pbDfltGeneral");
    return page;
}

QWidget* DlgWinProperties::buildDataPage()
{
    QWidget* page = form.propXYZ = makePage("propXYZ");
    auto* layout = new QVBoxLayout(page);
    auto* scopeRow = new QHBoxLayout;
    form.cbScope = makeCombo(page, "cbScope");
    scopeRow->addWidget(makeLabel(page, QStringLiteral("Sc&ope:"), "tlMode", form.cbScope));
    scopeRow->addWidget(form.cbScope, 1);
    layout->addLayout(scopeRow);

    const auto axisGroup
        = [page, layout](const QString& title, const char* groupName, const char* varName, const QString& settingsText,
                         const char* settingsName, const char* reverseName, QComboBox*& var, QPushButton*& settings,
                         QCheckBox*& reverse) {
              QGroupBox* group = makeGroup(page, title, groupName);
              auto* grid = new QGridLayout(group);
              var = makeCombo(group, varName);
              var->setFont(listFont());
              settings = makeButton(group, settingsText, settingsName);
              reverse = makeCheck(group, QStringLiteral("Reverse range"), reverseName);
              grid->addWidget(var, 0, 0, 1, 3);
              grid->addWidget(settings, 1, 0);
              grid->addWidget(reverse, 1, 2);
              grid->setColumnStretch(1, 1);
              layout->addWidget(group);
          };
    axisGroup(QStringLiteral("X-Axis"), "gbXAxis", "cbXVar", QStringLiteral("X-Axis Settings"), "pbXProps",
              "reverseXRange", form.cbXVar, form.pbXProps, form.reverseXRange);
    axisGroup(QStringLiteral("Y-Axis"), "gbYAxis", "cbYVar", QStringLiteral("Y-Axis Settings"), "pbYProps",
              "reverseYRange", form.cbYVar, form.pbYProps, form.reverseYRange);
    axisGroup(QStringLiteral("Z-Axis"), "gbZAxis", "cbZVar", QStringLiteral("Colorbar Settings"), "pbZProps",
              "reverseZRange", form.cbZVar, form.pbZProps, form.reverseZRange);
    layout->addStretch();
    // No step reads it: it stays off and cannot be switched on.
    form.cbA2A_Data = makeCheck(page, QStringLiteral("Apply to all windows"), "cbA2A_Data");
    form.cbA2A_Data->setEnabled(false);
    layout->addWidget(form.cbA2A_Data);
    return page;
}

QWidget* DlgWinProperties::buildDisplayStylePage()
{
    QWidget* page = form.propDisplayStyle = makePage("propDisplayStyle");
    auto* layout = new QVBoxLayout(page);
    QGroupBox* style = makeGroup(page, QStringLiteral("Data Display Style"), "gbDisplayStyle");
    auto* styleLayout = new QHBoxLayout(style);

    QGroupBox* original = makeGroup(style, QString(), "gbOriginal");
    auto* originalGrid = new QGridLayout(original);
    form.rbOriginal = makeRadio(original, QStringLiteral("Original data"), "rbOriginal");
    form.cbOrigSymb = makeCombo(original, "cbOrigSymb");
    form.cbOrigLineWidth = makeCombo(original, "cbOrigLineWidth");
    form.sbOrigSize = makeSpin(original, "sbOrigSize", 0, 99, 1, 0);
    form.frOrigSize = makePreviewFrame(original, "frOrigSize", 48, 48);
    form.cbOrigColor = makeCombo(original, "cbOrigColor");
    form.pbArrowProps = makeButton(original, QStringLiteral("Arrow Properties"), "pbArrowProps");
    originalGrid->addWidget(form.rbOriginal, 0, 0, 1, 3);
    originalGrid->addWidget(form.cbOrigSymb, 1, 0, 1, 3);
    originalGrid->addWidget(makeLabel(original, QStringLiteral("&Line width"), "tlOrigLineWidth", form.cbOrigLineWidth),
                            2, 0);
    originalGrid->addWidget(form.cbOrigLineWidth, 2, 1, 1, 2);
    originalGrid->addWidget(makeLabel(original, QStringLiteral("Sym&bol size"), "tlOrigSize", form.sbOrigSize), 3, 0);
    originalGrid->addWidget(form.sbOrigSize, 3, 1);
    originalGrid->addWidget(form.frOrigSize, 3, 2, 2, 1);
    originalGrid->addWidget(makeLabel(original, QStringLiteral("Symbol color"), "tlSymbColor", form.cbOrigColor), 4, 0);
    originalGrid->addWidget(form.cbOrigColor, 4, 1);
    originalGrid->addWidget(form.pbArrowProps, 5, 0, 1, 3);
    originalGrid->setRowStretch(6, 1);
    styleLayout->addWidget(original);

    QGroupBox* gridding = form.gbGridding = makeGroup(style, QString(), "gbGridding");
    auto* griddingGrid = new QGridLayout(gridding);
    form.rbGridded = makeRadio(gridding, QStringLiteral("Gridded field"), "rbGridded");
    form.cbGridding = makeCombo(gridding, "cbGridding");
    form.cbAutoScales = makeCheck(gridding, QStringLiteral("Automatic scale lengths"), "cbAutoScales");
    form.sbXScale = makeSpin(gridding, "sbXScale", 1, 999, 5, 20);
    form.sbYScale = makeSpin(gridding, "sbYScale", 1, 999, 5, 20);
    form.cbIsopycnic = makeCheck(gridding, QStringLiteral("Isopycnic gridding"), "cbIsopycnic");
    form.sbHideBad = makeDoubleSpin(gridding, "sbHideBad", 0, 100000, 1, 0.5);
    form.cbHideBad = makeCheck(gridding, QStringLiteral("Hide bad estimates"), "cbHideBad");
    form.cbDoShade = makeCheck(gridding, QStringLiteral("Do color shading"), "cbDoShade");
    form.cbExclude = makeCheck(gridding, QStringLiteral("Exclude outliers"), "cbExclude");
    griddingGrid->addWidget(form.rbGridded, 0, 0, 1, 2);
    griddingGrid->addWidget(form.cbGridding, 1, 0, 1, 2);
    griddingGrid->addWidget(makeSeparator(gridding, "line"), 2, 0, 1, 2);
    griddingGrid->addWidget(form.cbAutoScales, 3, 0, 1, 2);
    griddingGrid->addWidget(
        makeLabel(gridding, QStringLiteral("&X scale-length [permille]"), "tlXScale", form.sbXScale), 4, 0);
    griddingGrid->addWidget(form.sbXScale, 4, 1);
    griddingGrid->addWidget(
        makeLabel(gridding, QStringLiteral("&Y scale-length [permille]"), "tlYScale", form.sbYScale), 5, 0);
    griddingGrid->addWidget(form.sbYScale, 5, 1);
    griddingGrid->addWidget(form.cbIsopycnic, 6, 0, 1, 2);
    griddingGrid->addWidget(makeSeparator(gridding, "line_3"), 7, 0, 1, 2);
    griddingGrid->addWidget(makeLabel(gridding, QStringLiteral("&Quality limit"), "tlHideBad", form.sbHideBad), 8, 0);
    griddingGrid->addWidget(form.sbHideBad, 8, 1);
    griddingGrid->addWidget(form.cbHideBad, 9, 0, 1, 2);
    griddingGrid->addWidget(form.cbDoShade, 10, 0, 1, 2);
    griddingGrid->addWidget(form.cbExclude, 11, 0, 1, 2);
    styleLayout->addWidget(gridding);
    layout->addWidget(style);

    QGroupBox* marks = makeGroup(page, QStringLiteral("Data Mark Style"), "gbMarkStyle");
    auto* marksGrid = new QGridLayout(marks);
    form.sbMarkSize = makeSpin(marks, "sbMarkSize", 1, 99, 1, 1);
    form.cbMarkColor = makeCombo(marks, "cbMarkColor");
    form.cbDrawMarks = makeCheck(marks, QStringLiteral("Draw marks"), "cbDrawMarks");
    form.frMarkSize = makePreviewFrame(marks, "frMarkSize", 48, 48);
    marksGrid->addWidget(makeLabel(marks, QStringLiteral("Si&ze"), "tlMarkSize", form.sbMarkSize), 0, 0);
    marksGrid->addWidget(form.sbMarkSize, 0, 1);
    marksGrid->addWidget(makeLabel(marks, QStringLiteral("C&olor"), "tlMarkColor", form.cbMarkColor), 0, 2);
    marksGrid->addWidget(form.cbMarkColor, 0, 3);
    marksGrid->addWidget(form.cbDrawMarks, 0, 4);
    marksGrid->addWidget(form.frMarkSize, 0, 5);
    layout->addWidget(marks);

    addDefaultsRow(page, layout, &form.cbA2A_DispStyle, "cbA2A_DispStyle", &form.pbDfltDispStyle, "pbDfltDispStyle");
    return page;
}

QWidget* DlgWinProperties::buildContoursPage()
{
    QWidget* page = form.propContourLines = makePage("propContourLines");
    auto* layout = new QVBoxLayout(page);
    form.tlContourLines = makeLabel(page, QString(), "tlContourLines");
    layout->addWidget(form.tlContourLines);

    QGroupBox* contours = makeGroup(page, QString(), "gbContourLines");
    auto* contoursLayout = new QHBoxLayout(contours);
    QGroupBox* already = makeGroup(contours, QStringLiteral("Already Defined"), "gbCLAlready");
    auto* alreadyLayout = new QVBoxLayout(already);
    form.lbCLAlready = new QListWidget(already);
    form.lbCLAlready->setObjectName(QStringLiteral("lbCLAlready"));
    form.lbCLAlready->setSelectionMode(QAbstractItemView::ExtendedSelection);
    form.lbCLAlready->setFont(listFont());
    alreadyLayout->addWidget(form.lbCLAlready);
    contoursLayout->addWidget(already);

    auto* buttons = new QVBoxLayout;
    form.pbCLAdd = makeButton(contours, QStringLiteral("<<"), "pbCLAdd");
    form.pbCLRemove = makeButton(contours, QStringLiteral(">>"), "pbCLRemove");
    form.pbAutoContours = makeButton(contours, QStringLiteral("<<\nauto-create"), "pbAutoContours");
    buttons->addStretch();
    buttons->addWidget(form.pbCLAdd);
    buttons->addWidget(form.pbCLRemove);
    buttons->addWidget(form.pbAutoContours);
    buttons->addStretch();
    contoursLayout->addLayout(buttons);

    QGroupBox* added = makeGroup(contours, QStringLiteral("New"), "gbCLNew");
    auto* addedGrid = new QGridLayout(added);
    form.leCLStart = makeEdit(added, "leCLStart");
    form.leCLInc = makeEdit(added, "leCLInc");
    form.leCLEnd = makeEdit(added, "leCLEnd");
    form.cbCLWidth = makeCombo(added, "cbCLWidth");
    form.cbCLColor = makeCombo(added, "cbCLColor");
    form.cbCLStyle = makeCombo(added, "cbCLStyle");
    form.cbCLLabel = makeCombo(added, "cbCLLabel");
    form.cbCLSize = makeSpin(added, "cbCLSize", 0, 50, 1, 10);
    form.cbCLSize->setSuffix(QStringLiteral(" pt"));
    form.cbCLFillColor = makeCombo(added, "cbCLFillColor");
    addedGrid->addWidget(makeLabel(added, QStringLiteral("S&tart"), "tlClStart", form.leCLStart), 0, 0);
    addedGrid->addWidget(form.leCLStart, 0, 1, 1, 3);
    addedGrid->addWidget(makeLabel(added, QStringLiteral("&Increment"), "tlClInc", form.leCLInc), 1, 0);
    addedGrid->addWidget(form.leCLInc, 1, 1, 1, 3);
    addedGrid->addWidget(makeLabel(added, QStringLiteral("&End"), "tlClEnd", form.leCLEnd), 2, 0);
    addedGrid->addWidget(form.leCLEnd, 2, 1, 1, 3);
    addedGrid->addWidget(makeLabel(added, QStringLiteral("&Line"), "tlLineProp", form.cbCLWidth), 3, 0);
    addedGrid->addWidget(form.cbCLWidth, 3, 1);
    addedGrid->addWidget(form.cbCLColor, 3, 2);
    addedGrid->addWidget(form.cbCLStyle, 3, 3);
    addedGrid->addWidget(makeLabel(added, QStringLiteral("L&abels"), "tlLabelProp", form.cbCLLabel), 4, 0);
    addedGrid->addWidget(form.cbCLLabel, 4, 1, 1, 2);
    addedGrid->addWidget(form.cbCLSize, 4, 3);
    addedGrid->addWidget(makeLabel(added, QStringLiteral("&Fill"), "tlFillColor", form.cbCLFillColor), 5, 0);
    addedGrid->addWidget(form.cbCLFillColor, 5, 1, 1, 3);
    contoursLayout->addWidget(added);
    layout->addWidget(contours);

    form.cbDoContour = makeCheck(page, QStringLiteral("Do contours"), "cbDoContour");
    form.cbA2A_ContourLines
        = makeCheck(page, QStringLiteral("Apply to all windows with this Z-variable"), "cbA2A_ContourLines");
    layout->addWidget(form.cbDoContour);
    layout->addWidget(form.cbA2A_ContourLines);
    return page;
}

QWidget* DlgWinProperties::buildColorMappingPage()
{
    QWidget* page = form.propColorMapping = makePage("propColorMapping");
    auto* layout = new QVBoxLayout(page);
    form.tlColMap = makeLabel(page, QString(), "tlColMap");
    layout->addWidget(form.tlColMap);

    QGroupBox* mapping = makeGroup(page, QString(), "gbColMap");
    auto* grid = new QGridLayout(mapping);
    const auto slider = [mapping](const char* name) {
        auto* s = new QSlider(Qt::Vertical, mapping);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 196);
        s->setPageStep(25);
        return s;
    };
    form.slColMapMedian = slider("slColMapMedian");
    form.slColMapNonLin = slider("slColMapNonLin");
    form.frColMap = makePreviewFrame(mapping, "frColMap", 120, 220);
    // The colour bar and the sliders take the height the page has to spare.
    form.frColMap->setMaximumHeight(QWIDGETSIZE_MAX);
    form.frColMap->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(makeLabel(mapping, QStringLiteral("M&edian"), "tlColMapMedian", form.slColMapMedian), 0, 0,
                    Qt::AlignHCenter);
    grid->addWidget(makeLabel(mapping, QStringLiteral("&Nonlinearity"), "tlColMapNonLin", form.slColMapNonLin), 0, 1, 1,
                    2, Qt::AlignHCenter);
    grid->addWidget(form.slColMapMedian, 1, 0, 2, 1, Qt::AlignHCenter);
    grid->addWidget(form.slColMapNonLin, 1, 1, 2, 1, Qt::AlignHCenter);
    grid->addWidget(makeLabel(mapping, QStringLiteral("high"), "tlNonLinHigh"), 1, 2, Qt::AlignTop);
    grid->addWidget(makeLabel(mapping, QStringLiteral("low"), "tlNonLinLow"), 2, 2, Qt::AlignBottom);
    grid->addWidget(form.frColMap, 0, 3, 3, 1);
    layout->addWidget(mapping, 1);

    auto* row = new QHBoxLayout;
    form.pbLinMapping = makeButton(page, QStringLiteral("Linear Mapping"), "pbLinMapping");
    form.pbAutoAdjust = makeButton(page, QStringLiteral("Auto Adjust"), "pbAutoAdjust");
    row->addWidget(form.pbLinMapping);
    row->addWidget(form.pbAutoAdjust);
    row->addStretch();
    layout->addLayout(row);
    form.cbAutoAdjust = makeCheck(page, QStringLiteral("Auto adjust automatically"), "cbAutoAdjust");
    form.cbA2A_ColorMapping
        = makeCheck(page, QStringLiteral("Apply to all windows with this Z-variable"), "cbA2A_ColorMapping");
    layout->addWidget(form.cbAutoAdjust);
    layout->addWidget(form.cbA2A_ColorMapping);
    return page;
}

QWidget* DlgWinProperties::buildDivaPage()
{
    QWidget* page = form.propDivaSettings = makePage("propDivaSettings");
    auto* layout = new QVBoxLayout(page);

    QGroupBox* general = makeGroup(page, QStringLiteral("General"), "gbGeneral_2");
    auto* generalGrid = new QGridLayout(general);
    form.sbDivaSNR = makeDoubleSpin(general, "sbDivaSNR", 0.01, 999.99, 2, 1);
    form.cbDivaNonNeg = makeCheck(general, QStringLiteral("Prevent negative gridded values"), "cbDivaNonNeg");
    generalGrid->addWidget(makeLabel(general, QStringLiteral("Signal-to-Noise Ratio:"), "tlSNR", form.sbDivaSNR), 0, 0);
    generalGrid->addWidget(form.sbDivaSNR, 0, 1);
    generalGrid->addWidget(form.cbDivaNonNeg, 1, 0, 1, 2);
    layout->addWidget(general);

    QGroupBox* domain = makeGroup(page, QStringLiteral("Domain Selection"), "groupBox");
    auto* domainLayout = new QVBoxLayout(domain);
    QGroupBox* section = form.gbSection = makeGroup(domain, QStringLiteral("Section"), "gbSection");
    auto* sectionLayout = new QHBoxLayout(section);
    form.cbDivaSP = makeCombo(section, "cbDivaSP");
    form.cbDivaSP->addItems({QStringLiteral("(none)"), QStringLiteral("Section Bathymetry Polygon")});
    sectionLayout->addWidget(makeLabel(section, QString(), "dummyLabel"));
    sectionLayout->addWidget(form.cbDivaSP, 1);
    domainLayout->addWidget(section);
    QGroupBox* map = form.gbMap = makeGroup(domain, QStringLiteral("Map"), "gbMap");
    auto* mapGrid = new QGridLayout(map);
    form.cbDivaBFN = makeCombo(map, "cbDivaBFN");
    form.leBValue = makeEdit(map, "leBValue");
    mapGrid->addWidget(makeLabel(map, QStringLiteral("&File:"), "tlBFN", form.cbDivaBFN), 0, 0);
    mapGrid->addWidget(form.cbDivaBFN, 0, 1);
    mapGrid->addWidget(makeLabel(map, QStringLiteral("D&epth [m]:"), "tlBValue", form.leBValue), 1, 0);
    mapGrid->addWidget(form.leBValue, 1, 1);
    domainLayout->addWidget(map);
    layout->addWidget(domain);
    layout->addStretch();

    addDefaultsRow(page, layout, nullptr, nullptr, &form.pbDfltDivaSettings, "pbDfltDivaSettings");
    return page;
}

void DlgWinProperties::connectControls()
{
    using Self = DlgWinProperties;
    const auto activated = QOverload<int>::of(&QComboBox::activated);
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(form.pbDfltGeneral, &QPushButton::clicked, this, &Self::setDefaultsGeneral);
    connect(form.pbDfltDispStyle, &QPushButton::clicked, this, &Self::setDefaultsDispStyle);
    connect(form.pbDfltDivaSettings, &QPushButton::clicked, this, &Self::setDefaultsDiva);
    connect(form.cbPalette, activated, this, &Self::newPalette);
    connect(form.rbOriginal, &QRadioButton::clicked, this, &Self::pmOriginalType);
    connect(form.rbGridded, &QRadioButton::clicked, this, &Self::pmGriddingType);
    connect(form.cbGridding, activated, this, &Self::pmGriddingType);
    connect(form.cbAutoScales, &QCheckBox::stateChanged, this, &Self::enableScaleLenItems);
    connect(form.cbOrigSymb, activated, this, &Self::pmOriginalType);
    connect(form.sbOrigSize, spinChanged, this, &Self::processDotSize);
    connect(form.cbOrigColor, activated, this, &Self::processDotSize);
    connect(form.sbMarkSize, spinChanged, this, &Self::processPtSize);
    connect(form.cbMarkColor, activated, this, &Self::processPtSize);
    connect(form.cbScope, indexChanged, this, &Self::scopeChanged);
    connect(form.cbXVar, indexChanged, this, &Self::newXVar, Qt::UniqueConnection);
    connect(form.cbYVar, indexChanged, this, &Self::newYVar, Qt::UniqueConnection);
    connect(form.cbZVar, indexChanged, this, &Self::newZVar, Qt::UniqueConnection);
    connect(form.pbArrowProps, &QPushButton::clicked, this, &Self::pmOriginalType);
    connect(form.pbXProps, &QPushButton::clicked, this, &Self::processXSettings);
    connect(form.pbYProps, &QPushButton::clicked, this, &Self::processYSettings);
    connect(form.pbZProps, &QPushButton::clicked, this, &Self::processZSettings);
    connect(form.pbLinMapping, &QPushButton::clicked, this, &Self::doLinMapping);
    connect(form.pbAutoAdjust, &QPushButton::clicked, this, &Self::doAutoAdjust);
    connect(form.pbAutoContours, &QPushButton::clicked, this, &Self::doAutoContours);
    connect(form.slColMapMedian, &QSlider::valueChanged, this, &Self::processMedian);
    connect(form.slColMapNonLin, &QSlider::valueChanged, this, &Self::processNonLin);
    connect(form.pbCLRemove, &QPushButton::clicked, this, &Self::processDelete);
    connect(form.pbCLAdd, &QPushButton::clicked, this, &Self::processAdd);
    connect(form.lbCLAlready, &QListWidget::doubleClicked, this, &Self::processDelete);
    connect(form.lbCLAlready, &QListWidget::itemSelectionChanged, this, &Self::updateNew);
}

bool DlgWinProperties::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == form.frOrigSize || watched == form.frMarkSize))
        fitPreviews();
    return RDialog::eventFilter(watched, event);
}

void DlgWinProperties::fitPreviews()
{
    const std::pair<RSymbolWidget*, QFrame*> previews[]
        = {{symbolPreview, form.frOrigSize}, {markPreview, form.frMarkSize}};
    for (const auto& [preview, frame] : previews) {
        if (!preview)
            continue;
        // RSymbolWidget's own size field hides the widget's size.
        if (preview->QWidget::size() != frame->size() || preview->pos() != QPoint(0, 0)) {
            preview->setGeometry(0, 0, frame->width(), frame->height());
            preview->setupWindow();
        }
    }
}

// Exact values behind coarse controls

void DlgWinProperties::showExact(QObject* control, double shown, double value)
{
    Exact e;
    e.shown = shown;
    e.value = value;
    exact.insert(control, e);
}

void DlgWinProperties::forceValue(QObject* control)
{
    auto it = exact.find(control);
    if (it != exact.end())
        it->forced = true;
}

double DlgWinProperties::spinValue(const QSpinBox* box, double factor) const
{
    const auto it = exact.constFind(box);
    if (it != exact.constEnd() && !it->forced && box->value() == int(it->shown))
        return it->value;
    return box->value() * factor;
}

double DlgWinProperties::spinValue(const QDoubleSpinBox* box) const
{
    const auto it = exact.constFind(box);
    if (it != exact.constEnd() && !it->forced && box->value() == it->shown)
        return it->value;
    return box->value();
}

double DlgWinProperties::textValue(const QLineEdit* edit, double fallback) const
{
    const auto it = exact.constFind(edit);
    if (it != exact.constEnd() && !it->forced && edit->property("shownText").toString() == edit->text())
        return it->value;
    return toDouble(edit->text().trimmed(), fallback);
}

int DlgWinProperties::colorOf(const QComboBox* box, const QList<int>& ids, int fallback)
{
    return ids.value(box->currentIndex(), fallback);
}

void DlgWinProperties::selectColor(QComboBox* box, const QList<int>& ids, int color)
{
    box->setCurrentIndex(ids.indexOf(color));
}

// Accept

QList<RDataWindow*> DlgWinProperties::rangeOf(const QCheckBox* box) const
{
    if (box->isChecked())
        return *windows;
    return {editedWindow()};
}

void DlgWinProperties::accept()
{
    RDataWindow* edited = editedWindow();
    if (!copy || !edited) {
        QDialog::reject();
        return;
    }
    // 1: General.
    int xArrow, yArrow, arrowColor;
    double arrowScale;
    LineWidth arrowWidth;
    LineStyle arrowStyle;
    copy->arrowProperties(xArrow, yArrow, arrowScale, arrowColor, arrowWidth, arrowStyle);
    for (RDataWindow* w : rangeOf(form.cbA2A_General)) {
        const bool arrows = w->setArrowProperties(xArrow, yArrow, arrowScale, arrowColor, arrowWidth, arrowStyle);
        if (copy->isToDo(RDataWindow::LoadData)) {
            w->setToDo(RDataWindow::LoadData);
            ++changes;
        }
        const int general = retrieveGeneral(w);
        if (arrows || general > 0) {
            w->erase();
            ++changes;
        }
    }
    // 2: Display Style and DIVA Settings.
    for (RDataWindow* w : rangeOf(form.cbA2A_DispStyle)) {
        if (retrieveDispStyle(w) > 0) {
            w->erase();
            ++changes;
        }
    }
    // 3: Color Mapping, for the windows of the copy's Z variable.
    const RVarIdentifier zVar = copy->axisVarIdentifier(RProjector::Z);
    const double nlLow = copy->colorScale.nlLow;
    const double nlHigh = copy->colorScale.nlHigh;
    const bool autoAdjust = form.cbAutoAdjust->isChecked();
    for (RDataWindow* w : rangeOf(form.cbA2A_ColorMapping)) {
        if (w->axisVarIdentifier(RProjector::Z) != zVar)
            continue;
        const bool interval = w->colorScale.setNonLinearity(nlLow, nlHigh);
        const bool adjusting = w->colorScale.setAutoAdjustingNonLinearity(autoAdjust);
        if (interval || adjusting) {
            w->erase();
            ++changes;
        }
    }
    // 4: Contours, for the windows of the copy's Z variable as well; the edited window compares
    // its Z variable before step 5 sets the new one.
    for (RDataWindow* w : rangeOf(form.cbA2A_ContourLines)) {
        if (w->axisVarIdentifier(RProjector::Z) != zVar)
            continue;
        if (w->setContourProperties(&copy->contourSpecs, form.cbDoContour->isChecked(), false)) {
            w->erase();
            ++changes;
        }
    }
    // 5: the Data page and the axis settings, on the edited window alone.
    const RDataWindow::WindowScope scope = copy->scope;
    const RVarIdentifier xVar = copy->axisVarIdentifier(RProjector::X);
    const RVarIdentifier yVar = copy->axisVarIdentifier(RProjector::Y);
    const bool xReversed = form.reverseXRange->isChecked();
    const bool yReversed = form.reverseYRange->isChecked();
    const bool zReversed = form.reverseZRange->isChecked();
    RGeographicMap* map = nullptr;
    if (RDataWindow::isLogicalMap(scope, xVar.id, yVar.id, collection) && view && view->mapWin
        && view->mapWin->projector
        && view->mapWin->projector->projectionType(RProjector::X) == RProjector::GeographicMap)
        map = static_cast<RGeographicMap*>(view->mapWin->projector);
    int c = edited->setScope(scope) ? 1 : 0;
    const int xChange = edited->setAxisVariable(RProjector::X, xVar, xReversed);
    const int yChange = edited->setAxisVariable(RProjector::Y, yVar, yReversed);
    c += xChange + yChange;
    if (xChange > 0 || yChange > 0)
        edited->deleteGObjects(-1);
    c += edited->setAxisVariable(RProjector::Z, zVar, zReversed);

    const int target = !mainWindow || mainWindow->canvasSynchronizesRanges() ? -1 : position + 1;
    double lo, hi;
    copy->getRange(RProjector::X, lo, hi);
    if (view && (isDifferent(lo, savedXMin, 1e-9) || isDifferent(hi, savedXMax, 1e-9)))
        c += view->setRanges(xVar, lo, hi, target, true);
    copy->getRange(RProjector::Y, lo, hi);
    if (view && (isDifferent(lo, savedYMin, 1e-9) || isDifferent(hi, savedYMax, 1e-9)))
        c += view->setRanges(yVar, lo, hi, target, true);
    double zLo, zHi;
    copy->getRange(RProjector::Z, lo, hi);
    edited->getRange(RProjector::Z, zLo, zHi);
    if (view && (isDifferent(lo, zLo, 1e-9) || isDifferent(hi, zHi, 1e-9)))
        c += view->setRanges(zVar, lo, hi, target, false);

    for (Axis axis : {RProjector::X, RProjector::Y, RProjector::Z}) {
        int alignment;
        double tic, longTic;
        copy->axisPropertiesEx(axis, alignment, tic, longTic);
        c += edited->setAxisPropertiesEx(axis, alignment, tic, longTic) ? 1 : 0;
    }

    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (edited->projector)
        edited->projector->domain(x0, x1, y0, y1);
    if (!map) {
        const RProjector::ProjectionType xType
            = copy->projector ? copy->projector->projectionType(RProjector::X) : RProjector::dfltProjection;
        const RProjector::ProjectionType yType
            = copy->projector ? copy->projector->projectionType(RProjector::Y) : RProjector::dfltProjection;
        if (edited->setProjector(x0, x1, y0, y1, xType, yType)) {
            edited->setToDo(RDataWindow::LoadData);
            ++c;
        }
    }
    const bool mapChanged = edited->setGeographicMap(map);
    if (mapChanged || c > 0) {
        edited->erase();
        ++changes;
        if (map && axisSettings && view && view->mapWin) {
            map->domain(x0, x1, y0, y1);
            view->mapWin->setDomain(x0, x1, y0, y1, false);
            const double xRatio = savedXMax != savedXMin ? (x1 - x0) / (savedXMax - savedXMin) : 1.0;
            const double yRatio = savedYMax != savedYMin ? (y1 - y0) / (savedYMax - savedYMin) : 1.0;
            view->changedGeographicMap(xRatio, yRatio, false);
        }
    }
    // 6.
    if (changes > 0)
        QDialog::accept();
    else
        QDialog::reject();
}

// General page

void DlgWinProperties::fillGeneral()
{
    const QStringList palettes = paletteChoices(mainWindow ? mainWindow->palettesList() : QStringList());
    setupPaletteCB(form.cbPalette, palettes, copy->colorScale.paletteName, defaultPaletteIndex);
    // A palette that is not among the files stays offered, so that OK keeps it.
    const QString current = paletteBaseName(copy->colorScale.paletteName);
    if (!current.isEmpty() && form.cbPalette->findText(current) < 0) {
        form.cbPalette->addItem(current);
        form.cbPalette->setCurrentIndex(form.cbPalette->count() - 1);
    }
    bckgColors = setupColorCB(form.cbBckgColor, &copy->colorScale, 0, 31, true, false, true, backgroundColor);
    keepStoredColor(form.cbBckgColor, bckgColors, &copy->colorScale, backgroundColor);
    setupHighlightCB(form.cbHighlStyle, highlightStyle);
    form.leFontSize->setText(fontSize < 0 ? QLatin1String(automaticText) : numberText(fontSize));
    form.leFontSize->setProperty("shownText", form.leFontSize->text());
    showExact(form.leFontSize, 0, fontSize);
    form.sbFontSizeFac->setValue(int(copy->fontSizeFactor * 100));
    showExact(form.sbFontSizeFac, form.sbFontSizeFac->value(), copy->fontSizeFactor);
    form.cbDrawGrid->setChecked(drawGrid);
    form.cbAutoLabels->setChecked(autoLabels);
    axisColors = setupColorCB(form.cbAxisColor, &copy->colorScale, 0, 31, true, false, true, axisColor);
    keepStoredColor(form.cbAxisColor, axisColors, &copy->colorScale, axisColor);
}

int DlgWinProperties::retrieveGeneral(RDataWindow* window)
{
    if (!window || !copy)
        return 0;
    const QString palette = form.cbPalette->currentText();
    const int background = colorOf(form.cbBckgColor, bckgColors, backgroundColor);
    const int style = form.cbHighlStyle->currentIndex() >= 0 ? form.cbHighlStyle->currentIndex() : highlightStyle;
    const double size = textValue(form.leFontSize, -1);
    const bool titles = form.cbAutoLabels->isChecked();
    const bool grid = form.cbDrawGrid->isChecked();
    const int axis = colorOf(form.cbAxisColor, axisColors, axisColor);

    int count = 0;
    // Without a palette item there is nothing to choose.
    if (!palette.isEmpty() && paletteBaseName(window->colorScale.paletteName) != palette) {
        // The copy's palette is taken from where it was loaded, which need not be the palette folder.
        const QString path = window != copy && paletteBaseName(copy->colorScale.paletteName) == palette
            ? copy->colorScale.paletteName
            : (mainWindow ? mainWindow->palettePathFromName(palette) : palette);
        window->colorScale.loadPalette(path);
        ++count;
    }
    count += window->setFontSize(size) ? 1 : 0;
    count += window->setFontSizeFactor(spinValue(form.sbFontSizeFac, 0.01)) ? 1 : 0;
    count += window->setGeneralProperties(background, RDataWindow::HighLightStyle(style)) ? 1 : 0;
    count += window->setAxisProperties(titles, grid, axis) ? 1 : 0;
    return count;
}

void DlgWinProperties::setDefaultsGeneral()
{
    if (!copy)
        return;
    selectRow(form.cbPalette, defaultPaletteIndex);
    selectColor(form.cbAxisColor, axisColors, RDataWindow::dfltAxisColor);
    selectColor(form.cbBckgColor, bckgColors, RDataWindow::dfltBackgroundColor);
    form.sbOrigSize->setValue(20);
    forceValue(form.sbOrigSize);
    form.cbOrigLineWidth->setCurrentIndex(1);
    form.leFontSize->setText(QLatin1String(automaticText));
    forceValue(form.leFontSize);
    form.sbFontSizeFac->setValue(100);
    forceValue(form.sbFontSizeFac);
    form.cbA2A_DispStyle->setChecked(false);
    form.cbDrawGrid->setChecked(true);
    form.cbAutoLabels->setChecked(true);
    newPalette();
    processDotSize();
    form.cbHighlStyle->setCurrentIndex(2);
    retrieveGeneral(copy);
}

void DlgWinProperties::newPalette()
{
    if (!copy)
        return;
    const QString palette = form.cbPalette->currentText();
    if (!palette.isEmpty() && paletteBaseName(copy->colorScale.paletteName) != palette)
        copy->colorScale.loadPalette(mainWindow ? mainWindow->palettePathFromName(palette) : palette);
    const auto refill
        = [this](QComboBox* box, QList<int>& ids, int first, int last, bool none, bool automatic, int fallback) {
              const int color = colorOf(box, ids, fallback);
              ids = setupColorCB(box, &copy->colorScale, first, last, none, automatic, true, color);
              keepStoredColor(box, ids, &copy->colorScale, color);
          };
    refill(form.cbBckgColor, bckgColors, 0, 31, true, false, backgroundColor);
    refill(form.cbAxisColor, axisColors, 0, 31, true, false, axisColor);
    refill(form.cbOrigColor, origColors, 0, 31, true, false, symbolColor);
    refill(form.cbMarkColor, markColors, 0, 31, false, true, markColor);
    refill(form.cbCLColor, clColors, 0, 176, true, true, 0);
    refill(form.cbCLFillColor, clFillColors, 0, 176, true, true, -1);
    for (RSymbolWidget* preview : {symbolPreview, markPreview})
        if (preview)
            preview->setColorScale(&copy->colorScale);
    processDotSize();
    processPtSize();
}

// Data page

RVarIdentifier DlgWinProperties::identifierOf(int id) const
{
    if (id == QEL::missINT32)
        return RVarIdentifier::missing();
    return RVarIdentifier(
        id, copy && copy->scope == RDataWindow::SURFACE ? RVarIdentifier::IsoVar : RVarIdentifier::DataVar);
}

void DlgWinProperties::rebuildVarLists(int scope)
{
    form.cbXVar->clear();
    form.cbYVar->clear();
    form.cbZVar->clear();
    QStringList labels;
    xyVarIds.clear();
    if (scope == RDataWindow::SURFACE) {
        if (isoVarSet) {
            labels = isoVarSet->varLabels(false);
            xyVarIds = isoVarSet->varIDList(true, true);
        }
    } else if (collection) {
        labels = collection->dataVarLabels(true, true, false, true);
        xyVarIds = collection->dataVarIdList(true, true);
    }
    zVarIds = QList<int> {QEL::missINT32} + xyVarIds;
    form.cbXVar->addItems(labels);
    form.cbYVar->addItems(labels);
    form.cbZVar->addItem(QStringLiteral("(none)"));
    form.cbZVar->addItems(labels);
}

void DlgWinProperties::scopeChanged(int scope)
{
    if (!copy || scope < RDataWindow::STATION || scope > RDataWindow::SURFACE)
        return;
    // 1.
    for (QComboBox* box : {form.cbXVar, form.cbYVar, form.cbZVar})
        disconnect(box, nullptr, this, nullptr);
    // 2.
    const bool surfaceMove = (scope == RDataWindow::SURFACE) != (copy->scope == RDataWindow::SURFACE);
    if (scopeChanges == 0 || surfaceMove)
        rebuildVarLists(scope);
    // 3.
    int xRow = -1, yRow = -1, zRow = -1;
    bool xRev = false, yRev = false, zRev = false;
    const auto fromWindow = [&](const RDataWindow* w) {
        xRow = xyVarIds.indexOf(w->axisVarID(RProjector::X));
        yRow = xyVarIds.indexOf(w->axisVarID(RProjector::Y));
        zRow = zVarIds.indexOf(w->axisVarID(RProjector::Z));
        xRev = w->isReversed(RProjector::X);
        yRev = w->isReversed(RProjector::Y);
        zRev = w->isReversed(RProjector::Z);
    };
    RDataWindow* edited = editedWindow();
    if (scopeChanges == 0) {
        fromWindow(copy);
    } else if (scope == edited->scope) {
        fromWindow(edited);
    } else {
        if (scope == RDataWindow::STATION && isGriddingMode(copy->plotMode))
            pmOriginalType();
        if (scope == RDataWindow::SURFACE) {
            xRow = 0;
            yRow = 1;
            zRow = isoVarSet ? std::min(isoVarSet->basicCount() + 1, isoVarSet->size()) : -1;
        } else if (copy->scope == RDataWindow::SURFACE) {
            xRow = 1;
            yRow = 0;
            yRev = true;
            zRow = 3;
        } else {
            xRow = form.cbXVar->currentIndex();
            yRow = form.cbYVar->currentIndex();
            zRow = form.cbZVar->currentIndex();
            xRev = form.reverseXRange->isChecked();
            yRev = form.reverseYRange->isChecked();
            zRev = form.reverseZRange->isChecked();
        }
    }
    // 4.
    if (scope == RDataWindow::STATION) {
        zRow = 0;
        zRev = false;
    }
    // 5.
    if (scopeChanges > 0)
        copy->setScope(RDataWindow::WindowScope(scope));
    // 6. An axis whose variable is not offered keeps the copy's identifier.
    const auto setAxis = [this](QComboBox* box, Axis axis, int row) {
        selectRow(box, row);
        if (row < 0 || row >= xyVarIds.size())
            return;
        const RVarIdentifier identifier = identifierOf(xyVarIds.at(row));
        if (identifier != copy->axisVarIdentifier(axis)) {
            copy->setAxisVariable(axis, identifier, false);
            copy->checkAxisRanges();
        }
    };
    setAxis(form.cbXVar, RProjector::X, xRow);
    setAxis(form.cbYVar, RProjector::Y, yRow);
    // 7.
    selectRow(form.cbZVar, zRow);
    newZVar(form.cbZVar->currentIndex());
    // 8.
    form.reverseXRange->setChecked(xRev);
    form.reverseYRange->setChecked(yRev);
    form.reverseZRange->setChecked(zRev);
    // 9.
    ++scopeChanges;
    const auto indexChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(form.cbXVar, indexChanged, this, &DlgWinProperties::newXVar, Qt::UniqueConnection);
    connect(form.cbYVar, indexChanged, this, &DlgWinProperties::newYVar, Qt::UniqueConnection);
    connect(form.cbZVar, indexChanged, this, &DlgWinProperties::newZVar, Qt::UniqueConnection);
}

void DlgWinProperties::newXVar(int row)
{
    newAxisVar(RProjector::X, row, form.reverseXRange);
}

void DlgWinProperties::newYVar(int row)
{
    newAxisVar(RProjector::Y, row, form.reverseYRange);
}

void DlgWinProperties::newAxisVar(RProjector::AxisID axis, int row, QCheckBox* reverse)
{
    if (!copy || row < 0 || row >= xyVarIds.size())
        return;
    const RVarIdentifier identifier = identifierOf(xyVarIds.at(row));
    if (identifier != copy->axisVarIdentifier(axis)) {
        copy->setAxisVariable(axis, identifier, false);
        copy->checkAxisRanges();
        reverse->setChecked(false);
    }
    // A new X or Y variable can make the copy a map or a section window.
    enableControls();
}

void DlgWinProperties::newZVar(int row)
{
    if (!copy)
        return;
    if (row >= 0 && row < zVarIds.size()) {
        const RVarIdentifier identifier = identifierOf(zVarIds.at(row));
        if (identifier != copy->axisVarIdentifier(RProjector::Z)) {
            copy->setAxisVariable(RProjector::Z, identifier, false);
            copy->checkAxisRanges();
            form.reverseZRange->setChecked(false);
            if (colorScalePreview)
                colorScalePreview->setColorScale(&copy->colorScale);
            copy->colorScale.setNonLinearity(RColorScale::dfltNonLinearityMin, RColorScale::dfltNonLinearityMax);
            showSliderPositions();
            form.cbAutoAdjust->setChecked(false);
            updateColMap();
            copy->contourSpecs.clear();
            updateAlready();
        }
    }
    enableControls();
}

void DlgWinProperties::processXSettings()
{
    if (runAxisSettings(RProjector::X))
        axisSettings = true;
}

void DlgWinProperties::processYSettings()
{
    if (runAxisSettings(RProjector::Y))
        axisSettings = true;
}

void DlgWinProperties::processZSettings()
{
    runAxisSettings(RProjector::Z);
}

bool DlgWinProperties::runAxisSettings(RProjector::AxisID axis)
{
    if (!copy)
        return false;
    DlgAxisProperties dialog(this, collection, copy, axis);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ++changes;
    return true;
}

// Display Style and DIVA Settings pages

void DlgWinProperties::fillDisplayStyle()
{
    PlotMode mode = copy->plotMode;
    if (mode == RDataWindow::DivaMode && !hasDiva())
        mode = RDataWindow::WeightedAverageMode;
    if (int(mode) == 3)
        mode = RDataWindow::ColoredDots;
    const bool gridded = isGriddingMode(mode);

    markColors = setupColorCB(form.cbMarkColor, &copy->colorScale, 0, 31, false, true, true, markColor);
    keepStoredColor(form.cbMarkColor, markColors, &copy->colorScale, markColor);
    form.sbMarkSize->setValue(int(myround(markSize * 10, 0)));
    showExact(form.sbMarkSize, form.sbMarkSize->value(), markSize);
    form.cbDrawMarks->setChecked(drawMarks);

    plotModes = setupPlotModeCB(form.cbOrigSymb, gridded ? RDataWindow::ColoredDots : mode);
    griddingModes = setupGriddingModeCB(form.cbGridding, gridded ? mode : RDataWindow::WeightedAverageMode, hasDiva());

    origColors = setupColorCB(form.cbOrigColor, &copy->colorScale, 0, 31, true, false, true, symbolColor);
    keepStoredColor(form.cbOrigColor, origColors, &copy->colorScale, symbolColor);
    form.sbOrigSize->setValue(int(myround(symbolSize * 10, 0)));
    showExact(form.sbOrigSize, form.sbOrigSize->value(), symbolSize);
    setupLineWidthCB(form.cbOrigLineWidth, true, int(lineWidth) + 1);

    bool shaded, autoScales, isopycnic;
    double xLength, yLength;
    copy->griddingProperties(shaded, autoScales, isopycnic, xLength, yLength);
    form.cbAutoScales->setChecked(autoScales);
    form.cbIsopycnic->setChecked(isopycnic);
    form.sbXScale->setValue(int(myround(xLength * 10, 0)));
    showExact(form.sbXScale, form.sbXScale->value(), xLength);
    form.sbYScale->setValue(int(myround(yLength * 10, 0)));
    showExact(form.sbYScale, form.sbYScale->value(), yLength);
    form.cbDoShade->setChecked(shaded);
    bool hide;
    double limit;
    copy->hideBadProperties(hide, limit);
    form.sbHideBad->setValue(limit);
    showExact(form.sbHideBad, form.sbHideBad->value(), limit);
    form.cbHideBad->setChecked(hide);
    bool outliers;
    double p1, p2, p3;
    copy->outlierFilterProperties(outliers, p1, p2, p3);
    form.cbExclude->setChecked(outliers);
}

void DlgWinProperties::fillDiva()
{
    double ratio, depth;
    int nonNegative, sectionPolygon;
    QString file;
    copy->divaProperties(ratio, nonNegative, file, depth, sectionPolygon);
    windowBathymetryFile = file;
    // The window's own ratio and non-negativity, which the DIVA run uses as they are.
    form.sbDivaSNR->setValue(ratio);
    showExact(form.sbDivaSNR, form.sbDivaSNR->value(), ratio);
    form.cbDivaNonNeg->setChecked(nonNegative != 0);
    form.cbDivaNonNeg->setProperty("windowValue", nonNegative);

    // The program's file stands for the empty name; it stays offered when it is not installed,
    // and so does the window's own file.
    RDivaManager* manager = mainWindow ? mainWindow->divaManager() : nullptr;
    const QString programFile = QFileInfo(manager ? manager->programBathymetryFile()
                                                  : QString::fromLatin1(RDivaManager::defaultBathymetryFile))
                                    .completeBaseName();
    form.cbDivaBFN->clear();
    form.cbDivaBFN->addItem(QStringLiteral("(none)"));
    if (mainWindow)
        form.cbDivaBFN->addItems(mainWindow->griddedBathymetryResourceList(false));
    defaultBathymetryIndex = form.cbDivaBFN->findText(programFile);
    if (defaultBathymetryIndex < 0) {
        form.cbDivaBFN->addItem(programFile);
        defaultBathymetryIndex = form.cbDivaBFN->count() - 1;
    }
    const QString shown = file.isEmpty()  ? programFile
        : file == QLatin1String("(none)") ? file
                                          : QFileInfo(file).completeBaseName();
    int current = file.isEmpty() ? defaultBathymetryIndex : form.cbDivaBFN->findText(shown);
    if (current < 0) {
        form.cbDivaBFN->addItem(shown);
        current = form.cbDivaBFN->count() - 1;
    }
    form.cbDivaBFN->setCurrentIndex(current);
    shownBathymetryIndex = current;
    bathymetryForced = false;

    form.cbDivaSP->setCurrentIndex(sectionPolygon != 0 ? 1 : 0);
    form.cbDivaSP->setProperty("windowValue", sectionPolygon);
    const double shownDepth = depth == RDivaManager::dfltDivaBathyDepth ? QEL::largeDOUBLE : depth;
    form.leBValue->setText(shownDepth == QEL::largeDOUBLE ? QLatin1String(automaticText) : numberText(shownDepth));
    form.leBValue->setProperty("shownText", form.leBValue->text());
    showExact(form.leBValue, 0, depth);
}

QString DlgWinProperties::bathymetryChoice() const
{
    const int row = form.cbDivaBFN->currentIndex();
    if (row == shownBathymetryIndex && !bathymetryForced)
        return windowBathymetryFile;
    const QString text = form.cbDivaBFN->currentText();
    if (text.isEmpty() || row == defaultBathymetryIndex)
        return QString::fromLatin1(RDivaManager::dfltDivaBathyFn);
    if (text == QLatin1String("(none)"))
        return text;
    return text + QStringLiteral(".nc");
}

DlgWinProperties::PlotMode DlgWinProperties::currPlotMode() const
{
    return plotModes.value(form.cbOrigSymb->currentIndex(), RDataWindow::ColoredDots);
}

void DlgWinProperties::enableControls()
{
    if (!copy)
        return;
    const bool gridded = isGriddingMode(copy->plotMode);
    const bool zChosen = form.cbZVar->currentIndex() > 0;
    // 1.
    form.rbOriginal->setChecked(!gridded);
    form.rbGridded->setChecked(gridded);
    // 2.
    form.gbGridding->setEnabled(zChosen);
    updateAlready();
    // 3.
    form.propContourLines->setEnabled(zChosen && gridded);
    // 4.
    form.gbMap->setEnabled(copy->projector
                           && copy->projector->projectionType(RProjector::X) == RProjector::GeographicMap);
    form.gbSection->setEnabled(copy->isSectionWindow());
    form.propDivaSettings->setEnabled(copy->plotMode == RDataWindow::DivaMode);
    // 5.
    form.pbAutoAdjust->setEnabled(copy->statistics.histogram(RProjector::Z) != nullptr);
    form.propColorMapping->setEnabled(zChosen);
    // 6.
    for (QWidget* w : std::initializer_list<QWidget*> {form.sbXScale, form.sbYScale, form.cbHideBad, form.sbHideBad,
                                                       form.cbExclude, form.cbDoShade})
        w->setEnabled(gridded);
    for (QWidget* w :
         std::initializer_list<QWidget*> {form.cbOrigSymb, form.sbOrigSize, form.cbOrigColor, form.cbOrigLineWidth})
        w->setEnabled(!gridded);
    // 7.
    form.pbArrowProps->setEnabled(currPlotMode() == RDataWindow::ArrowsMode);
    // 8.
    const bool isopycnic = copy->allowsIsopycnicGridding(copy->griddingMode(), nullptr);
    form.cbIsopycnic->setEnabled(isopycnic);
    if (!isopycnic)
        form.cbIsopycnic->setChecked(false);
    // 9.
    const bool notStation = copy->scope != RDataWindow::STATION;
    form.pbZProps->setEnabled(notStation);
    form.cbZVar->setEnabled(notStation);
    form.reverseZRange->setEnabled(notStation);
}

void DlgWinProperties::enableScaleLenItems()
{
    const bool manual = !form.cbAutoScales->isChecked();
    form.sbXScale->setEnabled(manual);
    form.sbYScale->setEnabled(manual);
}

void DlgWinProperties::pmOriginalType()
{
    if (!copy)
        return;
    copy->setPlotMode(currPlotMode());
    if (currPlotMode() == RDataWindow::ArrowsMode) {
        DlgArrowProperties dialog(this, collection, copy, position, isoVarSet);
        if (dialog.exec() == QDialog::Accepted) {
            ++changes;
        } else {
            form.cbOrigSymb->setCurrentIndex(0);
            copy->setPlotMode(plotModes.value(0, RDataWindow::ColoredDots));
        }
    }
    enableControls();
}

void DlgWinProperties::pmGriddingType()
{
    if (!copy)
        return;
    copy->setPlotMode(griddingModes.value(form.cbGridding->currentIndex(), RDataWindow::WeightedAverageMode));
    form.cbDoShade->setChecked(true);
    enableControls();
}

void DlgWinProperties::processDotSize()
{
    if (!symbolPreview)
        return;
    symbolPreview->color = colorOf(form.cbOrigColor, origColors, symbolColor);
    symbolPreview->secondColor = -1;
    symbolPreview->size = form.sbOrigSize->value() * 0.1;
    symbolPreview->update();
}

void DlgWinProperties::processPtSize()
{
    if (!markPreview)
        return;
    markPreview->color = std::max(0, colorOf(form.cbMarkColor, markColors, markColor));
    markPreview->secondColor = -1;
    markPreview->size = form.sbMarkSize->value() * 0.1;
    markPreview->update();
}

int DlgWinProperties::retrieveDispStyle(RDataWindow* window)
{
    if (!window || !copy)
        return 0;
    // 1.
    SymbolType type;
    int oldSymbolColor;
    double oldSize, smallSize;
    window->symbolProperties(type, oldSymbolColor, oldSize, smallSize);
    int oldLineColor;
    LineWidth oldWidth;
    LineStyle oldStyle;
    window->lineProperties(oldLineColor, oldWidth, oldStyle);
    bool outliers;
    double p1, p2, p3;
    window->outlierFilterProperties(outliers, p1, p2, p3);
    // 2.
    PlotMode mode = RDataWindow::ColoredDots;
    if (form.rbOriginal->isChecked())
        mode = currPlotMode();
    else if (form.rbGridded->isChecked())
        mode = griddingModes.value(form.cbGridding->currentIndex(), RDataWindow::WeightedAverageMode);
    // 3.
    const bool marks = form.cbDrawMarks->isChecked();
    const int newMarkColor = colorOf(form.cbMarkColor, markColors, markColor);
    const double newMarkSize = spinValue(form.sbMarkSize, 0.1);
    const int newSymbolColor = colorOf(form.cbOrigColor, origColors, symbolColor);
    const double newSymbolSize = spinValue(form.sbOrigSize, 0.1);
    const LineWidth newWidth
        = form.cbOrigLineWidth->currentIndex() >= 0 ? LineWidth(form.cbOrigLineWidth->currentIndex() - 1) : lineWidth;
    // 4.
    const bool shaded = form.cbDoShade->isChecked();
    const bool autoScales = form.cbAutoScales->isChecked();
    const bool isopycnic = form.cbIsopycnic->isChecked();
    const double xLength = spinValue(form.sbXScale, 0.1);
    const double yLength = spinValue(form.sbYScale, 0.1);
    const bool hide = form.cbHideBad->isChecked();
    const double limit = spinValue(form.sbHideBad);
    const bool exclude = form.cbExclude->isChecked();
    // 5. The window's own ratio and non-negativity, as the run uses them.
    const double ratio = spinValue(form.sbDivaSNR);
    const int windowNonNeg = form.cbDivaNonNeg->property("windowValue").toInt();
    const int nonNegative
        = form.cbDivaNonNeg->isChecked() == (windowNonNeg != 0) ? windowNonNeg : int(form.cbDivaNonNeg->isChecked());
    const QString file = bathymetryChoice();
    const double depth = textValue(form.leBValue, RDivaManager::dfltDivaBathyDepth);
    const int windowPolygon = form.cbDivaSP->property("windowValue").toInt();
    const int polygon = form.cbDivaSP->currentIndex() == (windowPolygon != 0 ? 1 : 0)
        ? windowPolygon
        : std::max(0, form.cbDivaSP->currentIndex());
    // 6.
    int count = window->setPlotMode(mode) ? 1 : 0;
    count += window->setSymbolProperties(type, newSymbolColor, newSymbolSize, smallSize) ? 1 : 0;
    count += window->setLineProperties(oldLineColor, newWidth, oldStyle) ? 1 : 0;
    count += window->setDataMarkProperties(marks, newMarkColor, newMarkSize) ? 1 : 0;
    count += window->setGriddingProperties(shaded, autoScales, isopycnic, xLength, yLength);
    count += window->setDivaProperties(ratio, nonNegative, file, depth, polygon) ? 1 : 0;
    count += window->setHideBadProperties(hide, limit) ? 1 : 0;
    count += window->setOutlierFilterProperties(exclude, p1, p2, p3) ? 1 : 0;
    return count;
}

void DlgWinProperties::setDefaultsDispStyle()
{
    if (!copy)
        return;
    form.cbAutoScales->setChecked(RDataWindow::dfltAutoScales);
    form.sbXScale->setValue(int(RDataWindow::dfltScaleLen * 10));
    forceValue(form.sbXScale);
    form.sbYScale->setValue(int(RDataWindow::dfltScaleLen * 10));
    forceValue(form.sbYScale);
    form.cbHideBad->setChecked(true);
    form.sbHideBad->setValue(RDataWindow::dfltMaxNormDist);
    forceValue(form.sbHideBad);
    form.cbExclude->setChecked(false);
    form.sbOrigSize->setValue(18);
    forceValue(form.sbOrigSize);
    form.cbOrigSymb->setCurrentIndex(0);
    selectColor(form.cbOrigColor, origColors, RDataWindow::dfltSymbolColor);
    processDotSize();
    copy->setPlotMode(RDataWindow::ColoredDots);
    enableControls();
    form.cbDrawMarks->setChecked(true);
    form.sbMarkSize->setValue(2);
    forceValue(form.sbMarkSize);
    selectColor(form.cbMarkColor, markColors, RDataWindow::dfltMarkColor);
    form.cbA2A_DispStyle->setChecked(false);
    retrieveDispStyle(copy);
}

void DlgWinProperties::setDefaultsDiva()
{
    // The program's ratio, which fresh windows take.
    RDivaManager* manager = mainWindow ? mainWindow->divaManager() : nullptr;
    form.sbDivaSNR->setValue(manager ? manager->snr : RDivaManager::dfltDivaSNR);
    forceValue(form.sbDivaSNR);
    form.cbDivaBFN->setCurrentIndex(defaultBathymetryIndex);
    bathymetryForced = true;
    form.cbDivaSP->setCurrentIndex(1);
}

// Contours and Color Mapping pages

void DlgWinProperties::fillContours()
{
    form.cbDoContour->setChecked(copy->isGridding() && copy->drawContours);
    form.lbCLAlready->clear();
    levels.clear();
    clColors = setupColorCB(form.cbCLColor, &copy->colorScale, 0, 176, true, true, true, 0);
    clFillColors = setupColorCB(form.cbCLFillColor, &copy->colorScale, 0, 176, true, true, true, -1);
    setupLineStyleCB(form.cbCLStyle, false, 0);
    setupLineWidthCB(form.cbCLWidth, false, 0);
    form.cbCLLabel->clear();
    form.cbCLLabel->addItems(
        {QStringLiteral("no labels"), QStringLiteral("few labels"), QStringLiteral("many labels")});
    form.cbCLLabel->setCurrentIndex(1);
}

void DlgWinProperties::fillColorMapping()
{
    form.slColMapMedian->setInvertedAppearance(true);
    form.slColMapNonLin->setInvertedAppearance(true);
    // The copy keeps its exact interval until a slider moves: the positions only approximate it,
    // and an untouched page must not change the window.
    form.slColMapMedian->setValue(medianPosition);
    form.slColMapNonLin->setValue(strengthPosition);
    form.cbAutoAdjust->setChecked(copy->colorScale.autoAdjusting);
    form.cbA2A_ColorMapping->setChecked(false);
}

void DlgWinProperties::updateAlready()
{
    if (!copy)
        return;
    form.tlContourLines->setText(form.cbZVar->currentText());
    form.pbCLRemove->setEnabled(false);
    {
        const QSignalBlocker quiet(form.lbCLAlready);
        form.lbCLAlready->clear();
        levels.clear();
        for (auto it = copy->contourSpecs.cbegin(); it != copy->contourSpecs.cend(); ++it) {
            form.lbCLAlready->addItem(numberText(it.key()));
            levels << it.key();
        }
    }
    if (copy->contourSpecs.isEmpty())
        form.cbDoContour->setChecked(false);
    updateNew();
}

void DlgWinProperties::updateNew()
{
    if (!copy)
        return;
    const QList<QListWidgetItem*> selected = form.lbCLAlready->selectedItems();
    form.pbCLRemove->setEnabled(!selected.isEmpty());
    double start, increment, end, labelSize;
    RContourSpec spec;
    if (selected.size() == 1) {
        const double level = levels.value(form.lbCLAlready->row(selected.first()));
        spec = copy->contourSpecs.value(level, RContourSpec());
        start = end = level;
        increment = 1;
        labelSize = spec.fontSize;
    } else {
        labelSize = 0.8 * copy->defaultFontSize();
        double lo, hi, firstMajor, major;
        copy->getRange(RProjector::Z, lo, hi);
        autoScale(lo, hi, start, end, firstMajor, increment, major);
    }
    if (start == QEL::missDOUBLE) {
        start = 0;
        increment = 0.1;
        end = 1;
    }
    form.cbCLSize->setValue(int(labelSize));
    form.leCLStart->setText(numberText(start));
    form.leCLInc->setText(numberText(increment));
    form.leCLEnd->setText(numberText(end));
    selectRow(form.cbCLWidth, int(spec.lineWidth));
    selectRow(form.cbCLStyle, int(spec.lineStyle));
    selectRow(form.cbCLLabel, spec.labelCount);
    // A colour of a level that came with the window stays offered, so that Add keeps it.
    const auto showColor = [this](QComboBox* box, QList<int>& ids, double color) {
        selectColor(box, ids, int(color));
        keepStoredColor(box, ids, &copy->colorScale, int(color));
    };
    showColor(form.cbCLColor, clColors, spec.lineColor);
    showColor(form.cbCLFillColor, clFillColors, spec.fillColor);
}

void DlgWinProperties::processAdd()
{
    if (!copy)
        return;
    const double start = toDouble(form.leCLStart->text().trimmed(), 1);
    const double increment = toDouble(form.leCLInc->text().trimmed(), 1);
    const double end = toDouble(form.leCLEnd->text().trimmed(), 0);
    const double labelSize = form.cbCLSize->value();
    const LineWidth width = LineWidth(std::max(0, form.cbCLWidth->currentIndex()));
    const LineStyle style = LineStyle(std::max(0, form.cbCLStyle->currentIndex()));
    const int labelMode = std::max(0, form.cbCLLabel->currentIndex());
    const int lineColor = colorOf(form.cbCLColor, clColors, 0);
    const int fillColor = colorOf(form.cbCLFillColor, clFillColors, -1);
    // The count in double precision, since a value that is not finite has no integer: an increment
    // of 0, or a field that is not finite, adds nothing.
    const bool finite = std::isfinite(start) && std::isfinite(increment) && std::isfinite(end);
    const double steps = finite && increment != 0 ? std::trunc((end - start) / increment) : -1;
    if (std::isfinite(steps) && steps >= 0) {
        const double count = steps + 1;
        if (count > maxAddedLevels) {
            messageBox(mainWindow, QStringLiteral("Contour Levels"),
                       QStringLiteral("Too many contour levels (%1); at most %2 can be added at once.")
                           .arg(QString::number(count, 'g', 15))
                           .arg(maxAddedLevels),
                       QString(), RMainWindowServices::Warning);
            return;
        }
        for (int k = 0; k <= int(steps); ++k) {
            const double level = start + k * increment;
            ++changes;
            copy->contourSpecs.insert(
                level, RContourSpec(level, lineColor, style, width, labelMode, lineColor, labelSize, fillColor));
        }
    }
    form.cbDoContour->setChecked(true);
    updateAlready();
}

void DlgWinProperties::processDelete()
{
    if (!copy)
        return;
    const QList<double> values = copy->contourSpecs.keys();
    int removed = 0;
    for (const QListWidgetItem* item : form.lbCLAlready->selectedItems()) {
        const int row = form.lbCLAlready->row(item);
        if (row >= 0 && row < values.size())
            removed += copy->contourSpecs.remove(values.at(row));
    }
    if (removed > 0) {
        changes += removed;
        updateAlready();
    }
}

void DlgWinProperties::doAutoContours()
{
    if (!copy)
        return;
    changes
        += copy->autoContourLineSpecs(std::max(0, form.cbCLLabel->currentIndex()), colorOf(form.cbCLColor, clColors, 0),
                                      form.cbCLSize->value(), colorOf(form.cbCLFillColor, clFillColors, -1));
    form.cbDoContour->setChecked(!copy->contourSpecs.isEmpty());
    updateAlready();
}

void DlgWinProperties::showSliderPositions()
{
    int median, strength;
    copy->colorScale.pValues(median, strength);
    const QSignalBlocker quietMedian(form.slColMapMedian);
    const QSignalBlocker quietStrength(form.slColMapNonLin);
    form.slColMapMedian->setValue(median);
    form.slColMapNonLin->setValue(strength);
}

void DlgWinProperties::updateColMap()
{
    if (!copy)
        return;
    form.tlColMap->setText(form.cbZVar->currentText());
    int median, strength;
    copy->colorScale.pValues(median, strength);
    if (statusField)
        statusField->setText(QStringLiteral("Median: %1  -  Nonlinearity: %2").arg(196 - median).arg(196 - strength));
    if (colorScalePreview)
        colorScalePreview->update();
}

void DlgWinProperties::processMedian()
{
    if (!copy)
        return;
    int median, strength;
    copy->colorScale.pValues(median, strength);
    copy->colorScale.setNonLinearity(form.slColMapMedian->value(), strength);
    form.cbAutoAdjust->setChecked(false);
    updateColMap();
}

void DlgWinProperties::processNonLin()
{
    if (!copy)
        return;
    int median, strength;
    copy->colorScale.pValues(median, strength);
    copy->colorScale.setNonLinearity(median, form.slColMapNonLin->value());
    form.cbAutoAdjust->setChecked(false);
    updateColMap();
}

void DlgWinProperties::doLinMapping()
{
    if (!copy)
        return;
    copy->colorScale.setNonLinearity(RColorScale::dfltNonLinearityMin, RColorScale::dfltNonLinearityMax);
    showSliderPositions();
    form.cbAutoAdjust->setChecked(false);
    updateColMap();
}

void DlgWinProperties::doAutoAdjust()
{
    if (!copy)
        return;
    int median, strength;
    copy->colorScale.pValues(median, strength);
    copy->colorScale.autoAdjust(copy->colorScale.zMin, copy->colorScale.zMax, copy->statistics.histogram(RProjector::Z),
                                median, strength);
    // Each slider that moves runs its slot, which unchecks the automatic adjustment.
    form.slColMapMedian->setValue(median);
    form.slColMapNonLin->setValue(strength);
    updateColMap();
}
