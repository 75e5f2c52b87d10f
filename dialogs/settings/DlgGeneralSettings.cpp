/*
 * Edits the program-wide settings on stacked pages picked in a topic tree and stores them on OK.
 * The constructor builds the widgets, connects them and then fills them from the settings, the
 * text renderer, the canvas and the DIVA manager. Edited values take effect in accept, which
 * compares them with those in force, applies the differences and writes the settings file at the
 * end. A change code tells the caller of extendedExec what kind of change was made. Settings
 * entries belong to the group last set, so a block sets its group before it reads or writes.
 */
#include "dialogs/settings/DlgGeneralSettings.h"

#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaManager.h"
#include "drawing/RColorScale.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RTextRenderer.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "maps/RMapWindow.h"
#include "ui/ComboBoxSetup.h"
#include "ui/RStandardDialogs.h"
#include "collops/RCollection.h"
#include "util/FilePaths.h"
#include "util/NumericRanges.h"
#include "util/RConfig.h"
#include "util/System.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Adds the wrapped text at the top of a page. QLabel recognises markup by itself, so tags such as
// <i> in the texts are rendered.
QLabel* explanation(QWidget* page, QVBoxLayout* layout, const char* name, const QString& text)
{
    auto* label = new QLabel(text, page);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    layout->addWidget(label);
    return label;
}

// Makes an empty page, adds it to the stack, which takes ownership, and points the caller's layout
// variable at the page's layout. The object name is more than a label: buildTree finds the page by
// it, so a name changed here must be changed there too.
QWidget* addPage(QStackedWidget* stack, const char* name, QVBoxLayout*& layout)
{
    auto* page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    layout = new QVBoxLayout(page);
    stack->addWidget(page);
    return page;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QLineEdit* lineEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

// A field with its Browse button on one row of the form.
void browseRow(QFormLayout* form, QWidget* parent, const QString& label, QLineEdit* edit, QPushButton* browse,
               QLabel** rowLabel = nullptr)
{
    // The row layout becomes part of the form through addRow, which also takes over the widgets in
    // it.
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    auto* l = new QLabel(label, parent);
    // The buddy makes the mnemonic work: in "&Viewer/Editor", Alt+V moves the focus to the field.
    // A form sets buddies itself only for a row with a single widget, not for a nested layout such
    // as this one.
    l->setBuddy(edit);
    form->addRow(l, row);
    if (rowLabel)
        *rowLabel = l;
}

// The shortest text of at most 6 significant digits.
QString shortNumber(double value)
{
    // Trailing zeros are dropped, so 1.0 shows as "1" and 0.1 as "0.1". The decimal sign is a
    // point in every locale, which is the form acceptSystemPages parses.
    return QString::number(value, 'g', 6);
}

bool directoryExists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

const QString labelDiva = QStringLiteral(
    "Specify application-wide DIVA settings to be applied to new data windows initially. Users may customize the "
    "DIVA settings of individual data windows at any time via the Properties > DIVA Settings page.");

} // namespace

// The main window may be null: the members taken from it are then null too, and the methods
// filling the pages fall back to fixed values.
DlgGeneralSettings::DlgGeneralSettings(RMainWindowServices* mainWindow)
    : RDialog(mainWindow ? mainWindow->mainWidget() : nullptr)
    , mainWindow(mainWindow)
    , divaManager(mainWindow ? mainWindow->divaManager() : nullptr)
    , textRenderer(RTextRenderer::instance())
{
    // The form comes first because the connections below look up several buttons by object name,
    // and a name not found would give a null sender.
    buildForm();
    enableHelp(buttonHelp, QStringLiteral("IDH_GeneralSettings"));

    // The slot takes just the new item; the lambda drops the previous one that the signal also
    // carries.
    connect(twTopics, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { newPage(item); });
    connect(stackedWidget, &QStackedWidget::currentChanged, this, &DlgGeneralSettings::pageChanged);
    connect(findChild<QPushButton*>(QStringLiteral("fitToScreenPB")), &QPushButton::clicked, this,
            &DlgGeneralSettings::processFitToScreen);
    connect(findChild<QPushButton*>(QStringLiteral("buttonDfltFonts")), &QPushButton::clicked, this,
            &DlgGeneralSettings::dfltFont);
    connect(lwSeries, &QListWidget::itemSelectionChanged, this, &DlgGeneralSettings::processSeriesPriority);
    connect(pbTop, &QPushButton::clicked, this, &DlgGeneralSettings::processTop);
    connect(pbUp, &QPushButton::clicked, this, &DlgGeneralSettings::processUp);
    connect(pbDown, &QPushButton::clicked, this, &DlgGeneralSettings::processDown);
    connect(pbBottom, &QPushButton::clicked, this, &DlgGeneralSettings::processBottom);
    connect(buttonOk, &QPushButton::clicked, this, &DlgGeneralSettings::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &DlgGeneralSettings::reject);
    connect(findChild<QPushButton*>(QStringLiteral("buttonBrowser")), &QPushButton::clicked, this,
            &DlgGeneralSettings::processSetBrowser);
    connect(findChild<QPushButton*>(QStringLiteral("buttonViewer")), &QPushButton::clicked, this,
            &DlgGeneralSettings::processSetViewer);
    connect(pbUsrDir, &QPushButton::clicked, this, &DlgGeneralSettings::processSetUserDir);
    connect(findChild<QPushButton*>(QStringLiteral("pbSdnRoot")), &QPushButton::clicked, this,
            &DlgGeneralSettings::processSetSdnRoot);
    connect(findChild<QPushButton*>(QStringLiteral("pbSidebar1")), &QPushButton::clicked, this,
            &DlgGeneralSettings::processSetSidebar1);
    connect(findChild<QPushButton*>(QStringLiteral("pbSidebar2")), &QPushButton::clicked, this,
            &DlgGeneralSettings::processSetSidebar2);
    connect(lwSeriesNames, &QListWidget::currentRowChanged, this, &DlgGeneralSettings::resourceChanged);
    connect(lwBR, &QListWidget::currentRowChanged, this, &DlgGeneralSettings::griddedResourceChanged);
    connect(pbInstall, &QPushButton::clicked, this, &DlgGeneralSettings::processMapRsrcInstall);
    connect(pbUninstall, &QPushButton::clicked, this, &DlgGeneralSettings::processMapRsrcUninstall);
    connect(pbBRinstall, &QPushButton::clicked, this, &DlgGeneralSettings::processBathyRsrcInstall);
    connect(pbBRuninstall, &QPushButton::clicked, this, &DlgGeneralSettings::processBathyrsrcUninstall);

    changeCode = 0;
    rsrcListsLoaded = false;

    // The file root address is read before buildTree selects a page, and fillSystemPages shows
    // this same value later. The application property is the default for a settings file without
    // the entry.
    RConfig* settings = mainWindow ? mainWindow->programSettings() : nullptr;
    if (settings) {
        settings->setGroup(QStringLiteral("Website"));
        fileRootURL = settings->getEntry(QStringLiteral("FileRootURL"), qApp->property("FileRootURL").toString());
    }

    // By now the tree's signal is connected, so selecting the Fonts topic at the end of buildTree
    // brings its page to the front.
    buildTree();
    fillFontPage();
    fillViewPages();
    pbInstall->setEnabled(false);
    pbUninstall->setEnabled(false);
    pbBRinstall->setEnabled(false);
    pbBRuninstall->setEnabled(false);
    fillPriorityList();
    // Set after the list is filled, so that only moves made by the user count as a change of
    // priority.
    priorityChanged = false;
    fillSystemPages();
    fillDivaPages();
}

// The connections are cut before the two catalogues are deleted; QObject would cut them by itself
// only later, in its own destructor. The downloader is looked up only if this dialog has asked it
// for something. Deleting a catalogue that was not loaded is harmless, since the pointer is then
// null.
DlgGeneralSettings::~DlgGeneralSettings()
{
    // A download still running reports to nobody; its archive lies in the run's folder.
    if (rsrcListsRequested || rsrcDownloading)
        disconnect(RDownloader::instance(mainWindow ? mainWindow->windowServices() : nullptr), nullptr, this, nullptr);
    delete mapRsrcConfig;
    delete bathyRsrcConfig;
}

// Returns 0 both for Cancel and for an OK that changed nothing the caller has to react to, such as
// a tolerance or a highlighting colour. Otherwise it is 1 after a change of graphics font or map
// priority, 2 after a new canvas size and 3 after a new text size. The code is not a sum: the last
// change that accept finds decides.
int DlgGeneralSettings::extendedExec()
{
    if (exec() != QDialog::Accepted)
        return 0;
    return changeCode;
}

// Creates all pages, empty of values. The variables page and v are pointed at a new page by each
// addPage call, so the code of a page must stay between its own call and the next one. Object
// names must match those used by findChild in the constructor, in buildTree and in
// fillSystemPages.
void DlgGeneralSettings::buildForm()
{
    setWindowTitle(QStringLiteral("General Settings"));
    auto* top = new QVBoxLayout(this);
    auto* middle = new QHBoxLayout;
    top->addLayout(middle, 1);
    twTopics = new QTreeWidget(this);
    twTopics->setObjectName(QStringLiteral("twTopics"));
    twTopics->setHeaderHidden(true);
    twTopics->setMinimumWidth(250);
    twTopics->setMaximumWidth(280);
    middle->addWidget(twTopics);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    middle->addWidget(stackedWidget, 1);

    QVBoxLayout* v = nullptr;
    // Canvas Size
    QWidget* page = addPage(stackedWidget, "canvasPage", v);
    explanation(page, v, "label_11",
                QStringLiteral("Adjust the width and height of the QEL graphics canvas, e.g., the white area onto "
                               "which the map and data windows are drawn. Click on <i>Fit to screen</i> to establish "
                               "optimal settings for the current screen. "));
    {
        auto* form = new QFormLayout;
        canvasWidth = new QSpinBox(page);
        canvasWidth->setObjectName(QStringLiteral("canvasWidth"));
        canvasHeight = new QSpinBox(page);
        canvasHeight->setObjectName(QStringLiteral("canvasHeight"));
        for (QSpinBox* box : {canvasWidth, canvasHeight}) {
            // With wrapping, a step beyond the largest size continues at the smallest. The ranges
            // are set in fillViewPages, once the screen size is known.
            box->setWrapping(true);
            box->setSuffix(QStringLiteral(" pixels"));
        }
        form->addRow(QStringLiteral("Wi&dth:"), canvasWidth);
        form->addRow(QStringLiteral("&Height:"), canvasHeight);
        v->addLayout(form);
        auto* row = new QHBoxLayout;
        row->addWidget(button(page, "fitToScreenPB", QStringLiteral("Fit to screen")));
        row->addStretch();
        v->addLayout(row);
        v->addStretch();
    }
    // Fonts
    page = addPage(stackedWidget, "fontPage", v);
    explanation(page, v, "label_12",
                QStringLiteral("Specify font properties and set a global font scaling factor. Increase (decrease) the "
                               "<i>Size</i> value to obtain larger (smaller) axis annotations and graphics text. "));
    {
        auto* group = new QGroupBox(QStringLiteral("Graphics Font"), page);
        group->setObjectName(QStringLiteral("gbGFont"));
        auto* form = new QFormLayout(group);
        cbFontFamily = new QComboBox(group);
        cbFontFamily->setObjectName(QStringLiteral("cbFontFamily"));
        form->addRow(QStringLiteral("F&amily"), cbFontFamily);
        fontSizeFac = new QSpinBox(group);
        fontSizeFac->setObjectName(QStringLiteral("fontSizeFac"));
        // A percentage of the normal size; accept turns it into the renderer's factor, so 125
        // becomes 1.25.
        fontSizeFac->setRange(1, 599);
        fontSizeFac->setSingleStep(5);
        fontSizeFac->setSuffix(QStringLiteral(" %"));
        form->addRow(QStringLiteral("Siz&e"), fontSizeFac);
        cbFontWeight = new QComboBox(group);
        cbFontWeight->setObjectName(QStringLiteral("cbFontWeight"));
        form->addRow(QStringLiteral("Wei&ght"), cbFontWeight);
        checkBoxItal = new QCheckBox(QStringLiteral("Italics"), group);
        checkBoxItal->setObjectName(QStringLiteral("checkBoxItal"));
        checkBoxUline = new QCheckBox(QStringLiteral("Underline"), group);
        checkBoxUline->setObjectName(QStringLiteral("checkBoxUline"));
        auto* flags = new QHBoxLayout;
        flags->addWidget(checkBoxItal);
        flags->addWidget(checkBoxUline);
        flags->addStretch();
        form->addRow(flags);
        v->addWidget(group);
        auto* text = new QGroupBox(QStringLiteral("Text Font"), page);
        text->setObjectName(QStringLiteral("gbTFont"));
        auto* tform = new QFormLayout(text);
        txtfontSize = new QSpinBox(text);
        txtfontSize->setObjectName(QStringLiteral("txtfontSize"));
        // The lower limit of 4 also matters in accept, which uses -1 to mean that no size is
        // stored and relies on the box not holding that value.
        txtfontSize->setRange(4, 40);
        txtfontSize->setSuffix(QStringLiteral(" pt"));
        tform->addRow(QStringLiteral("Si&ze"), txtfontSize);
        v->addWidget(text);
        auto* row = new QHBoxLayout;
        row->addWidget(button(page, "buttonDfltFonts", QStringLiteral("Default Settings")));
        row->addStretch();
        v->addLayout(row);
        v->addStretch();
    }
    // Highlighting
    page = addPage(stackedWidget, "highlightingPage", v);
    explanation(page, v, "label_13",
                QStringLiteral("Choose the color to be used for highlighting the position of the current station in "
                               "the map and the current sample and data of the current station in the data windows."));
    {
        auto* group = new QGroupBox(QStringLiteral("Highlighting colors"), page);
        group->setObjectName(QStringLiteral("groupBox_2"));
        auto* form = new QFormLayout(group);
        cbHighlColorM = new QComboBox(group);
        cbHighlColorM->setObjectName(QStringLiteral("cbHighlColorM"));
        cbHighlColorD = new QComboBox(group);
        cbHighlColorD->setObjectName(QStringLiteral("cbHighlColorD"));
        form->addRow(QStringLiteral("&Map:"), cbHighlColorM);
        form->addRow(QStringLiteral("&Data Windows:"), cbHighlColorD);
        v->addWidget(group);
        v->addStretch();
    }
    // Axis Synchronization
    page = addPage(stackedWidget, "syncPage", v);
    explanation(page, v, "label_14",
                QStringLiteral(
                    "Switch on or off range synchronization between different data windows. If range "
                    "synchronization is on and the axis range of a variable is changed in one window, the range of "
                    "this variable in other windows will be changed accordingly. Other windows remain unchanged if "
                    "range synchronization is switched off. Note that this setting is per collection and that the "
                    "entry is disabled if no collection is currently open."));
    cbSync = new QCheckBox(QStringLiteral("&Keep axis ranges synchronized"), page);
    cbSync->setObjectName(QStringLiteral("cbSync"));
    v->addWidget(cbSync);
    v->addStretch();
    // The two resource pages get their lists and buttons; the catalogues fill them.
    const auto resourcePage = [this, &page, &v](const char* pageName, const char* titleName, const QString& title,
                                                 const char* listName, const char* infoName, const char* installName,
                                                 const char* uninstallName, QListWidget*& list, QLabel*& info,
                                                 QPushButton*& install, QPushButton*& uninstall) {
        page = addPage(stackedWidget, pageName, v);
        explanation(page, v, titleName, title);
        list = new QListWidget(page);
        list->setObjectName(QLatin1String(listName));
        v->addWidget(list, 1);
        info = new QLabel(page);
        info->setObjectName(QLatin1String(infoName));
        info->setWordWrap(true);
        // Downloaded text: never read as markup.
        info->setTextFormat(Qt::PlainText);
        v->addWidget(info);
        auto* row = new QHBoxLayout;
        install = button(page, installName, QStringLiteral("Install"));
        uninstall = button(page, uninstallName, QStringLiteral("Uninstall"));
        row->addStretch();
        row->addWidget(install);
        row->addWidget(uninstall);
        v->addLayout(row);
    };
    resourcePage("bathyResourcesPage", "tlBRtitle",
                 QStringLiteral("Install or uninstall optional global or regional gridded bathymetry resources for "
                                "use as section bottom bathymetry, in DIVA domain setup as well as macros and "
                                "expressions using the %H operand."),
                 "lwBR", "tlBRPkgInfo", "pbBRinstall", "pbBRuninstall", lwBR, tlBRPkgInfo, pbBRinstall,
                 pbBRuninstall);
    resourcePage("mapResourcesPage", "label_16",
                 QStringLiteral("Install or uninstall optional high-resolution coastline and bathymetry contour "
                                "resources for the whole world or specific regions. The contour resources are used "
                                "in QEL maps."),
                 "lwSeriesNames", "tlPkgInfo", "pbInstall", "pbUninstall", lwSeriesNames, tlPkgInfo, pbInstall,
                 pbUninstall);
    // Resource Priorities
    page = addPage(stackedWidget, "mapPrioritiesPage", v);
    explanation(page, v, "label_15",
                QStringLiteral("If automatic selection of map layers is active and more than one installed map "
                               "resource is available for the current map domain, the particular resource providing "
                               "high resolution at moderate drawing cost is chosen by default. You can express "
                               "preferences by specifying the map resources priority. Resources at the top of the "
                               "list are preferred over ones further down."));
    {
        auto* row = new QHBoxLayout;
        lwSeries = new QListWidget(page);
        lwSeries->setObjectName(QStringLiteral("lwSeries"));
        row->addWidget(lwSeries, 1);
        auto* buttons = new QVBoxLayout;
        pbTop = button(page, "pbTop", QStringLiteral("Top"));
        pbUp = button(page, "pbUp", QStringLiteral("Up"));
        pbDown = button(page, "pbDown", QStringLiteral("Down"));
        pbBottom = button(page, "pbBottom", QStringLiteral("Bottom"));
        for (QPushButton* b : {pbTop, pbUp, pbDown, pbBottom})
            buttons->addWidget(b);
        buttons->addStretch();
        row->addLayout(buttons);
        v->addLayout(row, 1);
    }
    // Spreadsheet Import
    page = addPage(stackedWidget, "impSpreadsheetPage", v);
    explanation(page, v, "label_7",
                QStringLiteral(
                    "Specify position- (in degrees longitude or latitude) and time (in hours) difference limits "
                    "between lines. Station breaks will always occur if these limits are exceeded, even if station "
                    "labels are provided and remain the same on both lines. If no station labels are provided in the "
                    "import file, station breaks will occur whenever position and/or date and time change."));
    {
        auto* group = new QGroupBox(QStringLiteral("Station break tolerances"), page);
        group->setObjectName(QStringLiteral("groupBox"));
        auto* grid = new QGridLayout(group);
        lePosTol = lineEdit(group, "lePosTol");
        leTimeTol = lineEdit(group, "leTimeTol");
        grid->addWidget(new QLabel(QStringLiteral("Position:"), group), 0, 0);
        grid->addWidget(lePosTol, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("degrees"), group), 0, 2);
        grid->addWidget(new QLabel(QStringLiteral("Time:"), group), 1, 0);
        grid->addWidget(leTimeTol, 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("hours"), group), 1, 2);
        v->addWidget(group);
        v->addStretch();
    }
    // SDN Import
    page = addPage(stackedWidget, "impSDNPage", v);
    explanation(page, v, "label",
                QStringLiteral("Specify the output parent directory for SeaDataNet data imports. The actual SDN "
                               "imports occur in a subdirectory <i>yyyy-mm-ddThh-mm-ss</i> of the parent directory, "
                               "where <i>yyyy-mm-ddThh-mm-ss</i> represents the date and time when the import was "
                               "initiated."));
    {
        auto* form = new QFormLayout;
        leSdnRoot = lineEdit(page, "leSdnRoot");
        browseRow(form, page, QStringLiteral("Parent directory"), leSdnRoot,
                  button(page, "pbSdnRoot", QStringLiteral("Browse")));
        v->addLayout(form);
        v->addStretch();
    }
    // Sea-Bird CNV Import
    page = addPage(stackedWidget, "impCNVPage", v);
    explanation(page, v, "label_19",
                QStringLiteral("Specify whether splitting of up and down casts into separate stations and averaging "
                               "of values in pressure bins should be performed."));
    {
        cbCNVCastSplit = new QCheckBox(QStringLiteral("&Split Down- and Upcast"), page);
        cbCNVCastSplit->setObjectName(QStringLiteral("cbCNVCastSplit"));
        cbCNVBinAveraging = new QCheckBox(QStringLiteral("Perform Bin-Averaging"), page);
        cbCNVBinAveraging->setObjectName(QStringLiteral("cbCNVBinAveraging"));
        sbCNVBinSize = new QDoubleSpinBox(page);
        sbCNVBinSize->setObjectName(QStringLiteral("sbCNVBinSize"));
        sbCNVBinSize->setRange(0, 10000);
        sbCNVBinSize->setDecimals(2);
        sbCNVBinSize->setSuffix(QStringLiteral(" db"));
        // The fixed locale keeps the decimal point in the box on systems that use a comma.
        sbCNVBinSize->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        v->addWidget(cbCNVCastSplit);
        v->addWidget(cbCNVBinAveraging);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("&Pressure Bin-Size"), sbCNVBinSize);
        v->addLayout(form);
        v->addStretch();
    }
    // WOD Import
    page = addPage(stackedWidget, "impWODPage", v);
    explanation(page, v, "label_8",
                QStringLiteral("Choose between short cruise labels, such as <i>WOD13_GR</i>, consisting only of the "
                               "WOD identifier and a two-character country code and long cruise labels, which also "
                               "contain the OCL cruise number (e.g., <i>WOD13_US014887</i>). Choosing long cruise "
                               "labels may lead to a very large number of cruises when importing large amounts of "
                               "data and is not recommended."));
    cbWODShortCruiseLables = new QCheckBox(QStringLiteral("Short WOD cruise lables"), page);
    cbWODShortCruiseLables->setObjectName(QStringLiteral("cbWODShortCruiseLables"));
    v->addWidget(cbWODShortCruiseLables);
    v->addStretch();
    // Program Locations
    page = addPage(stackedWidget, "locationsPage", v);
    explanation(page, v, "label_9",
                QStringLiteral("Specify the full paths of your Web browser (needed for QEL help) and text viewer "
                               "(needed for viewing text files). "));
    {
        auto* form = new QFormLayout;
        leBrowser = lineEdit(page, "leBrowser");
        QLabel* browserLabel = nullptr;
        auto* browse = button(page, "buttonBrowser", QStringLiteral("Browse"));
        browseRow(form, page, QStringLiteral("&Browser"), leBrowser, browse, &browserLabel);
        // The label needs a name because fillSystemPages hides the whole browser row by the names
        // of its three widgets.
        browserLabel->setObjectName(QStringLiteral("TextLabel1_5"));
        leViewer = lineEdit(page, "leViewer");
        browseRow(form, page, QStringLiteral("&Viewer/Editor"), leViewer,
                  button(page, "buttonViewer", QStringLiteral("Browse")));
        v->addLayout(form);
        v->addStretch();
    }
    // Sidebar Folders
    page = addPage(stackedWidget, "extraSideBarPage", v);
    explanation(page, v, "label_10",
                QStringLiteral("Specify up to two often-used directories of your choice to be included in the sidebar "
                               "list of the file open and file save dialogs."));
    {
        auto* form = new QFormLayout;
        leSidebar1 = lineEdit(page, "leSidebar1");
        browseRow(form, page, QStringLiteral("Folder 1"), leSidebar1,
                  button(page, "pbSidebar1", QStringLiteral("Browse")));
        leSidebar2 = lineEdit(page, "leSidebar2");
        browseRow(form, page, QStringLiteral("Folder 2"), leSidebar2,
                  button(page, "pbSidebar2", QStringLiteral("Browse")));
        v->addLayout(form);
        v->addStretch();
    }
    // User Directory
    page = addPage(stackedWidget, "usrDirPage", v);
    explanation(
        page, v, "label_17",
        QStringLiteral(
            "Specify the full path of the QEL user directory. QEL uses this directory for map and bathymetry "
            "resources as well as for custom data collections, palettes, macros and command files.  <p>To change the "
            "QEL user directory press the <i>Change User Directory</i> button and select the parent directory of the "
            "new QEL user directory. For best performance choose a directory on a fast, local disk and avoid network "
            "and USB drives.<p>Note: This option is only available when no collection is open. Please ensure that no "
            "other QEL instance is running.  The contents of the previous user directory must be manually moved to "
            "the new location. "));
    {
        auto* form = new QFormLayout;
        leUsrDir = lineEdit(page, "leUsrDir");
        form->addRow(QStringLiteral("User Directory"), leUsrDir);
        v->addLayout(form);
        auto* row = new QHBoxLayout;
        pbUsrDir = button(page, "pbUsrDir", QStringLiteral("Change User Directory"));
        row->addStretch();
        row->addWidget(pbUsrDir);
        v->addLayout(row);
        v->addStretch();
    }
    // Web Links
    page = addPage(stackedWidget, "webLinksPage", v);
    explanation(page, v, "tlWebLinks",
                QStringLiteral("Specify the URL of the QEL website, the root URL for file download from the QEL "
                               "website, and the root URL of the NERC vocabulary server."));
    {
        auto* form = new QFormLayout;
        leQELUrl = lineEdit(page, "leQELUrl");
        leFileRootUrl = lineEdit(page, "leFileRootUrl");
        leVocabRootUrl = lineEdit(page, "leVocabRootUrl");
        form->addRow(QStringLiteral("QEL Website"), leQELUrl);
        form->addRow(QStringLiteral("QEL File Root URL"), leFileRootUrl);
        form->addRow(QStringLiteral("NERC Vocabulary Server Root URL"), leVocabRootUrl);
        v->addLayout(form);
        v->addStretch();
    }
    // DIVA General
    page = addPage(stackedWidget, "divaGeneralPage", v);
    explanation(page, v, "label_22", labelDiva);
    {
        auto* group = new QGroupBox(QStringLiteral("General"), page);
        group->setObjectName(QStringLiteral("gbGeneral_2"));
        auto* form = new QFormLayout(group);
        sbDivaSNR = new QDoubleSpinBox(group);
        sbDivaSNR->setObjectName(QStringLiteral("sbDivaSNR"));
        // The range excludes 0, so a ratio of zero cannot be entered.
        sbDivaSNR->setRange(0.01, 999.99);
        sbDivaSNR->setDecimals(2);
        form->addRow(QStringLiteral("Signal-to-Noise Ratio:"), sbDivaSNR);
        cbDivaNonNeg = new QCheckBox(QStringLiteral("Prevent negative gridded values"), group);
        cbDivaNonNeg->setObjectName(QStringLiteral("cbDivaNonNeg"));
        form->addRow(cbDivaNonNeg);
        v->addWidget(group);
        v->addStretch();
    }
    // DIVA Domain Selection
    page = addPage(stackedWidget, "divaDomainSelPage", v);
    explanation(page, v, "label_23", labelDiva);
    {
        auto* outer = new QGroupBox(QStringLiteral("Domain Selection"), page);
        outer->setObjectName(QStringLiteral("groupBox_4"));
        auto* ov = new QVBoxLayout(outer);
        auto* section = new QGroupBox(QStringLiteral("Section"), outer);
        section->setObjectName(QStringLiteral("gbSection"));
        auto* sl = new QVBoxLayout(section);
        cbDivaSP = new QComboBox(section);
        cbDivaSP->setObjectName(QStringLiteral("cbDivaSP"));
        sl->addWidget(cbDivaSP);
        auto* map = new QGroupBox(QStringLiteral("Map"), outer);
        map->setObjectName(QStringLiteral("gbMap"));
        auto* mf = new QFormLayout(map);
        cbDivaBFN = new QComboBox(map);
        cbDivaBFN->setObjectName(QStringLiteral("cbDivaBFN"));
        mf->addRow(QStringLiteral("&File:"), cbDivaBFN);
        ov->addWidget(section);
        ov->addWidget(map);
        v->addWidget(outer);
        v->addStretch();
    }
    // DIVA Threads
    page = addPage(stackedWidget, "divaThreadsPage", v);
    explanation(page, v, "label_20",
                QStringLiteral(
                    "Specify the maximum number of parallel threads for DIVA runs. Using several parallel threads "
                    "speeds up loading and redrawing multi-data-window views considerably.<br><br>Try 4 parallel "
                    "threads if your system has 4 logical cores and \u22658GB of RAM. Try 8 parallel threads if your "
                    "system has 8 or more logical cores and \u226516GB of RAM. Revert to smaller numbers of threads if "
                    "one or more data windows remain blank."));
    {
        auto* form = new QFormLayout;
        sbMaxThreads = new QSpinBox(page);
        // The range depends on the processor and is set in fillDivaPages.
        sbMaxThreads->setObjectName(QStringLiteral("sbMaxThreads"));
        form->addRow(QStringLiteral("Maximum number of parallel threads:"), sbMaxThreads);
        v->addLayout(form);
        v->addStretch();
    }
    // The stack is left on its last page, so the selection of Fonts in buildTree is a real page
    // change and the stack's currentChanged signal is sent.
    stackedWidget->setCurrentIndex(stackedWidget->count() - 1);

    auto* buttons = new QHBoxLayout;
    buttonHelp = button(this, "buttonHelp", QStringLiteral("Help"));
    // F1 presses the button, so the key and the click take the same path.
    buttonHelp->setShortcut(QKeySequence(Qt::Key_F1));
    buttonOk = button(this, "buttonOk", QStringLiteral("OK"));
    buttonOk->setDefault(true);
    buttonOk->setAutoDefault(true);
    buttonCancel = button(this, "buttonCancel", QStringLiteral("Cancel"));
    buttons->addWidget(buttonHelp);
    buttons->addStretch();
    buttons->addWidget(buttonOk);
    buttons->addWidget(buttonCancel);
    top->addLayout(buttons);
    resize(820, 600);
}

// Fills the tree from the table of topics and records in pageMap which page belongs to which item.
// Two topics have a child called "Resources", so pages are tied to items by page name and not by
// title. The pages must already exist in the stack; a name not found is stored as a null page,
// which newPage ignores.
void DlgGeneralSettings::buildTree()
{
    const struct
    {
        const char* topic;
        QList<QPair<const char*, const char*>> children;
    } topics[] = {
        {"View",
         {{"Canvas Size", "canvasPage"},
          {"Fonts", "fontPage"},
          {"Highlighting", "highlightingPage"},
          {"Axis Synchronization", "syncPage"}}},
        {"Gridded Bathymetry", {{"Resources", "bathyResourcesPage"}}},
        {"Map", {{"Resources", "mapResourcesPage"}, {"Resource Priorities", "mapPrioritiesPage"}}},
        {"Import",
         {{"Spreadsheet Import", "impSpreadsheetPage"},
          {"SDN Import", "impSDNPage"},
          {"Sea-Bird CNV Import", "impCNVPage"},
          {"WOD Import", "impWODPage"}}},
        {"System",
         {{"Program Locations", "locationsPage"},
          {"Sidebar Folders", "extraSideBarPage"},
          {"User Directory", "usrDirPage"},
          {"Web Links", "webLinksPage"}}},
        {"DIVA",
         {{"General", "divaGeneralPage"}, {"Domain Selection", "divaDomainSelPage"}, {"Threads", "divaThreadsPage"}}},
    };
    QTreeWidgetItem* fonts = nullptr;
    for (const auto& t : topics) {
        auto* parent = new QTreeWidgetItem(QStringList(QString::fromLatin1(t.topic)));
        QWidget* first = nullptr;
        for (const auto& c : t.children) {
            auto* child = new QTreeWidgetItem(parent, QStringList(QString::fromLatin1(c.first)));
            QWidget* page = stackedWidget->findChild<QWidget*>(QLatin1String(c.second));
            pageMap.insert(child, page);
            if (!first)
                first = page;
            if (QLatin1String(c.first) == QLatin1String("Fonts"))
                fonts = child;
        }
        // A topic heading opens the page of its first child: a click on "View" shows the canvas
        // page and one on "System" shows the program locations.
        pageMap.insert(parent, first);
        twTopics->addTopLevelItem(parent);
        // An item can be expanded only after it has been added to a tree, so this line has to
        // follow the insertion.
        parent->setExpanded(true);
    }
    // Selecting the item runs newPage through the signal connected in the constructor, so it comes
    // after pageMap is complete.
    twTopics->setCurrentItem(fonts);
}

// The tree passes a null item when nothing is current. The lookup then finds no page, and the page
// in front stays.
void DlgGeneralSettings::newPage(QTreeWidgetItem* item)
{
    QWidget* page = pageMap.value(item, nullptr);
    if (page)
        stackedWidget->setCurrentWidget(page);
}

// Shows the renderer's present font, not the stored entries, since accept compares the widgets
// with the renderer.
void DlgGeneralSettings::fillFontPage()
{
    cbFontFamily->addItems(QFontDatabase().families());
    // A family that is not installed gives -1, which leaves the box without a choice; accept takes
    // that as "keep the present family". Exact matching prevents a longer name with the same
    // beginning from being picked.
    cbFontFamily->setCurrentIndex(cbFontFamily->findText(textRenderer->normalName(), Qt::MatchExactly
                                                                                         | Qt::MatchCaseSensitive));
    cbFontWeight->addItems(RTextRenderer::fontWeightNames);
    // The weight is an index into the list of weight names, so the order of that list is also the
    // meaning of the stored number.
    cbFontWeight->setCurrentIndex(textRenderer->weight());
    // Rounding matters: 1.15 * 100.0 is slightly below 115 in floating point, and cutting it off
    // would show 114 and then store that by an OK without any edit.
    fontSizeFac->setValue(int(std::lround(textRenderer->scaleFactor() * 100.0)));
    checkBoxItal->setChecked(textRenderer->isItalic());
    checkBoxUline->setChecked(textRenderer->doUnderline());
    // Used only without program settings. A font sized in pixels reports -1 here, which the spin
    // box raises to 4.
    int size = QApplication::font().pointSize();
    if (RConfig* settings = mainWindow ? mainWindow->programSettings() : nullptr) {
        settings->setGroup(QStringLiteral("Font"));
        // Without a stored size the window has the program's default one: showing the platform's
        // would change the text by an OK that changes nothing.
        size = settings->getIntEntry(QStringLiteral("txtFontPtSize"), RMainWindowServices::defaultTextPointSize);
    }
    txtfontSize->setValue(size);
}

// Sets the ranges before the values, because a spin box forces a value into its present range,
// which is 0 to 99 when new.
void DlgGeneralSettings::fillViewPages()
{
    RDrawingSurface* canvas = mainWindow ? mainWindow->canvas() : nullptr;
    // The canvas pixmap counts device pixels, so the boxes do too; accept converts them for the
    // widget.
    const QSize size = canvas ? canvas->displayPixmap()->size() : QSize(1000, 800);
    const int fullWidth = mainWindow ? mainWindow->fullCanvasWidth() : 0;
    const int fullHeight = mainWindow ? mainWindow->fullCanvasHeight() : 0;
    // Without a screen size the present size stays reachable.
    canvasWidth->setRange(200, std::max(2 * fullWidth, std::max(size.width(), 200)));
    canvasHeight->setRange(150, std::max(2 * fullHeight, std::max(size.height(), 150)));
    canvasWidth->setValue(size.width());
    canvasHeight->setValue(size.height());

    const RColorScale scale;
    setupColorCB(cbHighlColorM, &scale, 0, 31, 0, 0, 1, RMapWindow::highlightColor());
    setupColorCB(cbHighlColorD, &scale, 0, 31, 0, 0, 1, RDataWindow::highlightColor());

    cbSync->setChecked(mainWindow && mainWindow->canvasSynchronizesRanges());
    // The synchronization flag is stored per collection, so without an open one there is no place
    // to keep it.
    cbSync->setEnabled(mainWindow && mainWindow->currentCollection());
}

// Starts from the family's priorities and appends the series that have none yet, so that a newly
// installed one can be ranked as well. With priorities B and series A, B and GlobHR, the list
// becomes B, A: GlobHR is taken out and not offered for ranking.
void DlgGeneralSettings::fillPriorityList()
{
    seriesPriorityList.clear();
    if (RMapLayerSeriesFamily* family = mainWindow ? mainWindow->mapLayerSeriesFamily() : nullptr) {
        seriesPriorityList = family->priorityList();
        for (const QString& name : family->seriesNames()) {
            if (!seriesPriorityList.contains(name))
                seriesPriorityList << name;
        }
    }
    seriesPriorityList.removeOne(QStringLiteral("GlobHR"));
    // No row is selected at first, which disables the four move buttons.
    refreshPriorityList(-1);
}

// Rebuilds the visible list from seriesPriorityList, which is the list that counts; the widget is
// just its picture. The moved entry is selected again at its new place, so that repeated clicks on
// Up or Down carry the same entry on.
void DlgGeneralSettings::refreshPriorityList(int newPos)
{
    lwSeries->clear();
    lwSeries->addItems(seriesPriorityList);
    if (newPos >= 0 && newPos < lwSeries->count()) {
        lwSeries->setCurrentRow(newPos);
        lwSeries->scrollToItem(lwSeries->item(newPos));
    }
    // Called directly because clearing and refilling need not send a selection signal, and the
    // buttons must fit the new position in any case.
    processSeriesPriority();
}

void DlgGeneralSettings::processSeriesPriority()
{
    // An item can be current without being selected, for instance after the list gets the focus.
    // It then counts as no selection.
    const int r = lwSeries->currentItem() && lwSeries->currentItem()->isSelected() ? lwSeries->currentRow() : -1;
    const int n = lwSeries->count();
    // In a list of four, row 0 allows only Down and Bottom, and row 3 only Top and Up. A single
    // entry allows none, since it is first and last at once.
    pbTop->setEnabled(r > 0);
    pbUp->setEnabled(r > 0);
    pbDown->setEnabled(r >= 0 && r != n - 1);
    pbBottom->setEnabled(r >= 0 && r != n - 1);
}

// The entry jumps to the front and the ones it passes move down by one: A, B, C with row 2 current
// becomes C, A, B. Row 0 and a missing row (-1) both leave the list and the change flag alone.
void DlgGeneralSettings::processTop()
{
    const int r = lwSeries->currentRow();
    if (r <= 0)
        return;
    seriesPriorityList.move(r, 0);
    priorityChanged = true;
    refreshPriorityList(0);
}

// Swaps the entry with the one above, so B in A, B, C gives B, A, C. The selection follows to row
// r - 1.
void DlgGeneralSettings::processUp()
{
    const int r = lwSeries->currentRow();
    if (r <= 0)
        return;
    seriesPriorityList.swapItemsAt(r, r - 1);
    priorityChanged = true;
    refreshPriorityList(r - 1);
}

void DlgGeneralSettings::processDown()
{
    const int r = lwSeries->currentRow();
    // The last row has no neighbour below, and swapping there would index past the end of the
    // list.
    if (r < 0 || r >= seriesPriorityList.size() - 1)
        return;
    seriesPriorityList.swapItemsAt(r, r + 1);
    priorityChanged = true;
    refreshPriorityList(r + 1);
}

void DlgGeneralSettings::processBottom()
{
    const int r = lwSeries->currentRow();
    const int n = seriesPriorityList.size();
    if (r < 0 || r >= n - 1)
        return;
    // The opposite of Top: A, B, C with row 0 current becomes B, C, A, with the others keeping
    // their order.
    seriesPriorityList.move(r, n - 1);
    priorityChanged = true;
    refreshPriorityList(n - 1);
}

// Maximizes the main window at once but touches only the size boxes; the canvas itself is resized
// in accept.
void DlgGeneralSettings::processFitToScreen()
{
    if (mainWindow)
        mainWindow->showMaximizedWindow();
    // Maximizing can put the main window in front, so the dialog takes the focus back.
    activateWindow();
    // The window system resizes a window asynchronously, so the full canvas size is read after a
    // delay of 200 ms. With the dialog as the timer's context, the call is dropped if the dialog
    // is deleted in the meantime.
    QTimer::singleShot(200, this, &DlgGeneralSettings::setCanvasSize);
}

// The boxes limit the values to the ranges set when the dialog opened, which reach up to twice the
// full size known then.
void DlgGeneralSettings::setCanvasSize()
{
    if (!mainWindow)
        return;
    canvasWidth->setValue(mainWindow->fullCanvasWidth());
    canvasHeight->setValue(mainWindow->fullCanvasHeight());
}

// Resets the widgets alone, so Cancel still discards the defaults and accept treats them like
// typed values.
void DlgGeneralSettings::dfltFont()
{
    cbFontWeight->setCurrentIndex(3);
    fontSizeFac->setValue(int(std::lround(RTextRenderer::dfltFontScaleFactor() * 100.0)));
    checkBoxItal->setChecked(true);
    checkBoxUline->setChecked(false);
    // The platform's size is held between 8 and 12 points: 13 becomes 12, and the -1 of a font
    // sized in pixels becomes 8.
    txtfontSize->setValue(std::clamp(QApplication::font().pointSize(), 8, 12));
    // If the default family is not installed the box is left without a choice, and accept keeps
    // the present family.
    cbFontFamily->setCurrentIndex(
        cbFontFamily->findText(RTextRenderer::dfltSystemFontFamily(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The values read here are also what accept compares with later: the two commands and the user
// directory are kept in members for that purpose.
void DlgGeneralSettings::fillSystemPages()
{
    RConfig* settings = mainWindow ? mainWindow->programSettings() : nullptr;
    if (settings) {
        settings->setGroup(QStringLiteral("Import"));
        // Flags are stored as integers and any value other than 0 counts as set. The second
        // argument is the default for a missing entry, so short labels are on until the user turns
        // them off.
        cbWODShortCruiseLables->setChecked(settings->getIntEntry(QStringLiteral("WODShortCruiseLabels"), 1) != 0);
        lePosTol->setText(shortNumber(settings->getFloatEntry(QStringLiteral("StationBreakPositionTolerance"), 0.1)));
        leTimeTol->setText(shortNumber(settings->getFloatEntry(QStringLiteral("StationBreakTimeTolerance"), 1.0)));
        cbCNVCastSplit->setChecked(settings->getIntEntry(QStringLiteral("CNVDoSplitUpDownCasts"), 1) != 0);
        cbCNVBinAveraging->setChecked(settings->getIntEntry(QStringLiteral("CNVDoBinAveraging"), 0) != 0);
        sbCNVBinSize->setValue(settings->getFloatEntry(QStringLiteral("CNVBinAveragingBinSize"), 1.0));
        settings->setGroup(QStringLiteral("Recent"));
        // The path is joined without a separator, so the user directory has to end in one;
        // acceptUserDirectory runs ensureFinalFNS on a new directory before it hands it over.
        const QString dflt = mainWindow->userDirectory() + QStringLiteral("data/sdn");
        QString sdn = settings->getFileEntry(QStringLiteral("SdnExportDir"), dflt);
        // A stored folder that has since been removed is replaced by the default, which need not
        // exist either. In that case accept does not store it.
        if (!directoryExists(sdn))
            sdn = dflt;
        leSdnRoot->setText(sdn);
    }

    if (mainWindow)
        mainWindow->programCommands(browserCommand, viewerCommand);
    leBrowser->setText(browserCommand);
    leViewer->setText(viewerCommand);
    // The hidden field still holds the browser command, so accept can go on comparing and storing
    // both commands together. The names must exist in the form, because the result of the lookup
    // is used unchecked.
    for (const char* name : {"TextLabel1_5", "leBrowser", "buttonBrowser"})
        findChild<QWidget*>(QLatin1String(name))->hide();
    if (settings) {
        settings->setGroup(QStringLiteral("Setup"));
        leSidebar1->setText(settings->getEntry(QStringLiteral("ExtraSidebarURL1")));
        leSidebar2->setText(settings->getEntry(QStringLiteral("ExtraSidebarURL2")));
    }
    userDir = mainWindow ? mainWindow->userDirectory() : QString();
    leUsrDir->setText(userDir);
    // A collection left open would still be using files in the old directory, so the button works
    // only without one.
    pbUsrDir->setEnabled(!mainWindow || !mainWindow->currentCollection());

    // The application's properties are the defaults of the web addresses, so a new settings file
    // shows usable values.
    const auto property = [](const char* name) { return qApp->property(name).toString(); };
    if (settings) {
        settings->setGroup(QStringLiteral("Website"));
        leQELUrl->setText(settings->getEntry(QStringLiteral("URL"), property("URL")));
        leFileRootUrl->setText(fileRootURL);
        leVocabRootUrl->setText(settings->getEntry(QStringLiteral("VocabRootURL"), property("VocabRootURL")));
    }
}

// Copies the application-wide DIVA values into the pages. The locals hold what is shown when there
// is no manager: ratio 1.0, negative values allowed, one thread and no polygon.
void DlgGeneralSettings::fillDivaPages()
{
    double snr = 1.0;
    int nonNegative = 0;
    int threads = 1;
    int sectionPolygon = 0;
    // The error factor and the scale length factor have no widget here. They are kept in members
    // and passed back unchanged by acceptSystemPages, because the manager takes the whole set in
    // one call.
    if (divaManager)
        divaManager->divaAppProperties(snr, divaPoormanErrorFactor, divaScaleLengthFactor, nonNegative, threads,
                                       sectionPolygon, storedBathymetryFile);
    sbDivaSNR->setValue(snr);
    cbDivaNonNeg->setChecked(nonNegative != 0);
    cbDivaSP->addItems({QStringLiteral("(none)"), QStringLiteral("Section Bathymetry Polygon")});
    // The row number doubles as the stored value, so "(none)" has to stay at row 0 and the polygon
    // at row 1.
    cbDivaSP->setCurrentIndex(sectionPolygon != 0 ? 1 : 0);
    // Row 0 means no file, and the resources follow from row 1; acceptSystemPages tells the cases
    // apart by the index.
    cbDivaBFN->addItem(QStringLiteral("(none)"));
    if (mainWindow)
        cbDivaBFN->addItems(mainWindow->griddedBathymetryResourceList(false));
    if (storedBathymetryFile.isEmpty()) {
        cbDivaBFN->setCurrentIndex(0);
    } else {
        QString dir, base, ext;
        decomposePathEx(storedBathymetryFile, dir, base, ext);
        // The box lists resources without folder or extension, so only the base name is looked up.
        // A stored file whose resource is no longer listed gives -1, and accept then writes the
        // stored name back.
        cbDivaBFN->setCurrentIndex(cbDivaBFN->findText(base, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    // With 16 threads available the range is 1 to 8, with 4 it is 1 to 4. A stored 8 on the
    // smaller machine is shown as 4, and OK then stores 4.
    sbMaxThreads->setRange(1, std::min(idealThreadCount(), 8));
    sbMaxThreads->setValue(threads);
}

// Lets the user choose a program, starting from the one in the field, and returns true only if the
// field has changed. The field is in command form, with blanks escaped, while the file dialog
// needs a plain path, so the text is converted before the dialog and back after it.
bool DlgGeneralSettings::getApplication(QLineEdit* edit)
{
    const QString t = edit->text();
    QString path = t;
    const int app = path.lastIndexOf(QStringLiteral(".app"));
    // The command may point inside a macOS bundle. "/Applications/Edit.app/Contents/MacOS/Edit" is
    // cut to "/Applications/Edit.app", the four characters of ".app" included, so the dialog
    // starts at the bundle the user knows.
    if (app >= 0)
        path = path.left(app + 4);
    // A chosen path has its blanks escaped, since the viewer command is split at plain blanks.
    path.replace(QStringLiteral("\\ "), QStringLiteral(" "));
    QString dir, name;
    decomposePath(path, dir, name);
    // This variable goes in as the preset name and comes out as the user's choice, so the checks
    // below apply to the result.
    QString chosen = name;
    if (!mainWindow
        || !mainWindow->getFileNameDlg(QStringLiteral("Select Application ..."), 1, QString(), dir, chosen, false,
                                       QString()))
        return false;
    if (chosen.endsWith(QStringLiteral(".app")))
        validateMacXAppPath(chosen);
    if (!QFileInfo::exists(chosen))
        return false;
    chosen.replace(QLatin1Char(' '), QStringLiteral("\\ "));
    if (chosen == t)
        return false;
    edit->setText(chosen);
    return true;
}

bool DlgGeneralSettings::getDirectory(QLineEdit* edit)
{
    QList<QUrl> places = mainWindow ? mainWindow->sideBarUrlList() : QList<QUrl>();
    const QString dir = getDirNameDlg(this, QStringLiteral("Select Directory ..."), edit->text(), &places);
    // Cancel gives an empty text, and the field then stays as it was.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        return false;
    // The settings keep forward slashes on every platform, the form Qt uses internally.
    edit->setText(QDir::fromNativeSeparators(dir));
    return true;
}

void DlgGeneralSettings::processSetBrowser()
{
    getApplication(leBrowser);
}

void DlgGeneralSettings::processSetViewer()
{
    getApplication(leViewer);
}

void DlgGeneralSettings::processSetSdnRoot()
{
    getDirectory(leSdnRoot);
}

void DlgGeneralSettings::processSetSidebar1()
{
    getDirectory(leSidebar1);
}

void DlgGeneralSettings::processSetSidebar2()
{
    getDirectory(leSidebar2);
}

// The user picks the parent folder, and the program's own folder name is added below it: "/data"
// ends up as "/data/QEL/". Nothing is created yet; that happens in acceptUserDirectory after OK.
void DlgGeneralSettings::processSetUserDir()
{
    if (!getDirectory(leUsrDir))
        return;
    QString dir = leUsrDir->text();
    ensureFinalFNS(dir);
    leUsrDir->setText(dir + QStringLiteral("QEL/"));
}

// Applies and stores the changes page by page. A value is applied to the running program and
// written to the settings in the same step, so the two stay equal. The group "Font" set near the
// top covers the entries down to the underline flag, and no other group may be set in between.
void DlgGeneralSettings::accept()
{
    RConfig* settings = mainWindow ? mainWindow->programSettings() : nullptr;
    // Without settings there is nowhere to store anything: the dialog closes as accepted and the
    // change code stays 0.
    if (!settings) {
        QDialog::accept();
        return;
    }
    RDrawingSurface* canvas = mainWindow->canvas();
    settings->setGroup(QStringLiteral("Font"));
    // Without a canvas the old size is taken from the boxes themselves, so no size change is
    // found.
    const QSize oldSize = canvas ? canvas->displayPixmap()->size() : QSize(canvasWidth->value(), canvasHeight->value());
    const int w = oldSize.width(), h = oldSize.height();
    const int w2 = canvasWidth->value(), h2 = canvasHeight->value();
    const bool sizeChanged = w2 != w || h2 != h;
    double q = 1.0;
    // The mean of the height and width ratios, by which the font grows along with the canvas. From
    // 1000 x 800 to 2000 x 800 it is (100 + 200) / 200 = 1.5. The test for positive sizes avoids a
    // division by zero.
    if (sizeChanged && w > 0 && h > 0)
        q = (100.0 * h2 / h + 100.0 * w2 / w) / 200.0;

    // Without a stored size the comparison is with -1, which the box cannot hold, so the first OK
    // stores the size shown.
    if (txtfontSize->value() != settings->getIntEntry(QStringLiteral("txtFontPtSize"), -1)) {
        mainWindow->setTextPointSize(txtfontSize->value());
        settings->setEntry(QStringLiteral("txtFontPtSize"), txtfontSize->value());
        changeCode = 3;
    }
    // A family not installed here has no entry: the configured one stays.
    const QString fontFamily = cbFontFamily->currentIndex() >= 0 ? cbFontFamily->currentText() : QString();
    if (!fontFamily.isEmpty() && fontFamily != textRenderer->normalName()) {
        settings->setEntry(QStringLiteral("fontName"), fontFamily);
        textRenderer->setNormalName(fontFamily);
        changeCode = 1;
    }
    // The factor is rounded to whole percents after scaling: 115 % with a canvas ratio of 1.5
    // gives 172.5, rounded to 173, and thus 1.73. The result is not held to the spin box's upper
    // limit of 599 %.
    const double s = double(std::lround(q * fontSizeFac->value())) * 0.01;
    // Factors made from whole percents can differ in the last binary digit, and an exact
    // comparison would take that for a change.
    if (isDifferent(s, textRenderer->scaleFactor(), 1e-9)) {
        settings->setEntry(QStringLiteral("fontScaleFactor"), s);
        textRenderer->setScaleFactor(s);
        changeCode = 1;
    }
    if (cbFontWeight->currentIndex() != textRenderer->weight()) {
        settings->setEntry(QStringLiteral("fontWeight"), cbFontWeight->currentIndex());
        textRenderer->setWeight(cbFontWeight->currentIndex());
        changeCode = 1;
    }
    if (checkBoxItal->isChecked() != textRenderer->isItalic()) {
        settings->setEntry(QStringLiteral("fontItalic"), checkBoxItal->isChecked() ? 1 : 0);
        textRenderer->setItalic(checkBoxItal->isChecked());
        changeCode = 1;
    }
    if (checkBoxUline->isChecked() != textRenderer->doUnderline()) {
        settings->setEntry(QStringLiteral("fontUnderline"), checkBoxUline->isChecked() ? 1 : 0);
        textRenderer->setUnderline(checkBoxUline->isChecked());
        changeCode = 1;
    }

    if (sizeChanged) {
        settings->setGroup(QStringLiteral("Geometry"));
        settings->setEntry(QStringLiteral("Canvas-Height"), h2);
        settings->setEntry(QStringLiteral("Canvas-Width"), w2);
        changeCode = 2;
        if (canvas && canvas->widget()) {
            // The boxes hold device pixels but a widget is sized in logical ones. On a screen with
            // ratio 2, a width of 3000 becomes a widget width of 1500; fractions are cut off.
            const double d = canvas->widget()->devicePixelRatioF();
            canvas->widget()->resize(int(w2 / d), int(h2 / d));
        }
    }

    // The flag goes into the collection's own settings file, through a separate object that is
    // written here at once. The program's settings are not involved.
    if (RCollection* collection = mainWindow->currentCollection()) {
        mainWindow->setCanvasSynchronizesRanges(cbSync->isChecked());
        RConfig collectionSettings(collection->settingsFilePath(), nullptr, QStringLiteral("Window Settings"));
        collectionSettings.setEntry(QStringLiteral("SynchronizeAxisRanges"), cbSync->isChecked() ? 1 : 0);
        collectionSettings.write();
    }

    // The group has to be set again, because the blocks above leave it at "Font" or "Geometry".
    settings->setGroup(QStringLiteral("Highlighting"));
    // The row of the colour box is itself the colour number used by the windows, so it is stored
    // and applied without conversion.
    if (cbHighlColorM->currentIndex() != RMapWindow::highlightColor()) {
        RMapWindow::setHighlightColor(cbHighlColorM->currentIndex());
        settings->setEntry(QStringLiteral("Color-Map"), cbHighlColorM->currentIndex());
    }
    if (cbHighlColorD->currentIndex() != RDataWindow::highlightColor()) {
        RDataWindow::setHighlightColor(cbHighlColorD->currentIndex());
        settings->setEntry(QStringLiteral("Color-DataWindow"), cbHighlColorD->currentIndex());
    }

    RMapLayerSeriesFamily* family = mainWindow->mapLayerSeriesFamily();
    // The list can differ from the family's without any user action, since fillPriorityList
    // appends unranked series and removes GlobHR. The flag therefore decides first, and the
    // comparison then catches moves that were undone again.
    if (priorityChanged && family && seriesPriorityList != family->priorityList()) {
        settings->setGroup(QStringLiteral("Setup"));
        settings->setEntry(QStringLiteral("MapSeriesPriority"), seriesPriorityList.join(QLatin1Char(',')));
        family->setSeriesPriorityList(seriesPriorityList);
        changeCode = 1;
        RView* view = mainWindow->currentView();
        // Only the map of the current view is given its layers anew here, after the family has the
        // new order.
        if (view && view->mapWin && view->geoMap)
            view->geoMap->updateMapLayerSeries(view->mapWin->seriesName, family, true);
    }

    acceptSystemPages();
    // Everything above changes the settings in memory; this call puts them into the file in one
    // go. It has to follow acceptSystemPages, whose entries would otherwise be missing from it.
    settings->write();
    QDialog::accept();
}

// Stores the pages on import, system, web and DIVA settings, and leaves the change code as it is.
// The settings pointer is used unchecked, because accept returns early without one.
void DlgGeneralSettings::acceptSystemPages()
{
    RConfig* settings = mainWindow->programSettings();
    settings->setGroup(QStringLiteral("Import"));
    settings->setEntry(QStringLiteral("WODShortCruiseLabels"), cbWODShortCruiseLables->isChecked() ? 1 : 0);
    // Only a finite number replaces a stored tolerance.
    const auto tolerance = [settings](QLineEdit* edit, const QString& key) {
        bool ok = false;
        // The text is parsed with a decimal point whatever the locale. "0.5" is stored, while
        // "0,5", "abc" and "nan" leave the old entry in place without a message.
        const double value = edit->text().trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            settings->setEntry(key, value);
    };
    tolerance(lePosTol, QStringLiteral("StationBreakPositionTolerance"));
    tolerance(leTimeTol, QStringLiteral("StationBreakTimeTolerance"));
    settings->setEntry(QStringLiteral("CNVDoSplitUpDownCasts"), cbCNVCastSplit->isChecked() ? 1 : 0);
    settings->setEntry(QStringLiteral("CNVDoBinAveraging"), cbCNVBinAveraging->isChecked() ? 1 : 0);
    settings->setEntry(QStringLiteral("CNVBinAveragingBinSize"), sbCNVBinSize->value());
    settings->setGroup(QStringLiteral("Recent"));
    // A folder that does not exist is not stored, so the earlier entry stays.
    if (directoryExists(leSdnRoot->text()))
        settings->setEntry(QStringLiteral("SdnExportDir"), leSdnRoot->text());

    // A change of either command stores and applies both, since the main window takes them as a
    // pair.
    if (leBrowser->text() != browserCommand || leViewer->text() != viewerCommand) {
        browserCommand = leBrowser->text();
        viewerCommand = leViewer->text();
        validateMacXAppPath(browserCommand);
        validateMacXAppPath(viewerCommand);
        settings->setGroup(QStringLiteral("Program Commands"));
        settings->setEntry(QStringLiteral("BrowserCommand"), browserCommand);
        settings->setEntry(QStringLiteral("ViewerCommand"), viewerCommand);
        mainWindow->setProgramCommands(browserCommand, viewerCommand);
    }

    settings->setGroup(QStringLiteral("Setup"));
    // An empty field is stored on purpose, to remove the folder from the sidebar; only a non-empty
    // text that is no directory is ignored.
    if (leSidebar1->text().isEmpty() || directoryExists(leSidebar1->text()))
        settings->setEntry(QStringLiteral("ExtraSidebarURL1"), leSidebar1->text());
    if (leSidebar2->text().isEmpty() || directoryExists(leSidebar2->text()))
        settings->setEntry(QStringLiteral("ExtraSidebarURL2"), leSidebar2->text());

    // Called after the import folder and the sidebar folders are written, so that these entries
    // too are covered when the old directory is replaced in the settings.
    acceptUserDirectory();

    settings->setGroup(QStringLiteral("Website"));
    settings->setEntry(QStringLiteral("FileRootURL"), leFileRootUrl->text());
    settings->setEntry(QStringLiteral("URL"), leQELUrl->text());
    settings->setEntry(QStringLiteral("VocabRootURL"), leVocabRootUrl->text());

    if (divaManager) {
        // Three cases by row: -1 keeps the stored file, whose resource is not in the list; 0
        // stores no file; any other row stores the resource name with its extension, so "Baltic"
        // becomes "Baltic.nc".
        QString bathymetry = cbDivaBFN->currentIndex() < 0 ? storedBathymetryFile
                             : cbDivaBFN->currentIndex() == 0 ? QString()
                                                             : cbDivaBFN->currentText() + QStringLiteral(".nc");
        divaManager->setDivaAppProperties(settings, sbDivaSNR->value(), divaPoormanErrorFactor,
                                          divaScaleLengthFactor, cbDivaNonNeg->isChecked() ? 1 : 0,
                                          sbMaxThreads->value(), cbDivaSP->currentIndex(), bathymetry);
    }
}

// Returns true only if the directory was really changed. An empty or unchanged text ends quietly,
// while a relative path or a failed creation shows a warning; in all these cases the old directory
// stays in use and the rest of the settings is still stored.
bool DlgGeneralSettings::acceptUserDirectory()
{
    QString dir = QDir::fromNativeSeparators(leUsrDir->text().trimmed());
    if (dir.isEmpty())
        return false;
    // Applied before the comparison, so that the same directory typed without its final separator
    // is not taken for a new one.
    ensureFinalFNS(dir);
    if (dir == userDir)
        return false;
    const QString title = QStringLiteral("QEL User Directory Change");
    if (QDir::isRelativePath(dir)) {
        messageBox(mainWindow, title, QStringLiteral("The QEL user directory must be an absolute path."), dir,
                   RMainWindowServices::Warning);
        return false;
    }
    // Creates missing parents as well, and also succeeds if the directory already exists.
    if (!QDir().mkpath(dir)) {
        messageBox(mainWindow, title, QStringLiteral("The QEL user directory could not be created!"),
                   QDir::toNativeSeparators(dir), RMainWindowServices::Warning);
        return false;
    }
    // Passes the old and the new directory to the settings, so that paths below the old one follow
    // the move. It comes after the directory has been created, so a failure does not leave entries
    // pointing to a place that does not exist.
    mainWindow->programSettings()->replaceInValues(userDir, dir, QString());
    mainWindow->setUserDirectory(dir);
    // Files are not moved here: the message asks the user to do it and to restart. It can still
    // name the old path because userDir is left unchanged.
    messageBox(mainWindow, title, QStringLiteral("The QEL user directory was changed!"),
               QStringLiteral("Please move contents from\n\n\t%1  to\n\n\t%2\n\nthen exit and re-start QEL.")
                   .arg(userDir, dir),
               RMainWindowServices::Information);
    return true;
}
