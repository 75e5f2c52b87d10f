#pragma once

#include "datawindows/RDataWindow.h"
#include "ui/RDialog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QWidget;
class RCollection;
class RColorScaleWidget;
class RIsoVarSet;
class RMainWindowServices;
class RSymbolWidget;
class RView;

// The properties of one data window of a view on six pages (General, Data, Display Style,
// Contours, Color Mapping, DIVA Settings). Every control edits a working copy of the window; OK
// transfers the pages to the edited window and, page by page where "Apply to all windows" is
// checked, to every window of the list, and ends accepted only when something changed. Cancel
// leaves every window as it was. The tab shown last goes into the page pointer when the dialog
// is destroyed.
class DlgWinProperties : public RDialog
{
    Q_OBJECT

public:
    using PlotMode = RDataWindow::WindowPlotMode;

    // The most contour levels one press of "<<" adds.
    static constexpr int maxAddedLevels = 1000;

    // The window is entry position of the list (window id position + 1); the page pointer, in and
    // out, may be null (the first tab is shown then).
    DlgWinProperties(RMainWindowServices* mainWindow, RCollection* collection, QList<RDataWindow*>* windows,
                     int position, int* page);
    ~DlgWinProperties() override;
    QString dialogName() const override { return QStringLiteral("DlgWinProperties"); }

    // The descriptions of the scopes in WindowScope order, built once.
    static const QStringList& scopeDescriptions();
    // "Colored Dots" (0), "Sized Dots" (8), "Numbers" (4), "Arrows" (6); the item of the choice is
    // selected (item 0 when it is none of them). Returns the plot mode of each item.
    static QList<PlotMode> setupPlotModeCB(QComboBox* box, PlotMode initialChoice);
    // "Quick gridding" (1), "Weighted-average gridding" (2) and, with DIVA, "DIVA gridding" (7); the
    // item of the choice is selected (item 1 when it is none of them).
    static QList<PlotMode> setupGriddingModeCB(QComboBox* box, PlotMode initialChoice, bool hasDiva);

    // The plot mode of the current "Original data" item, 0 when there is none.
    PlotMode currPlotMode() const;
    // The enabling rule of the whole dialog.
    void enableControls();

    // What the dialog edits and has counted; for the tests.
    RDataWindow* workingCopy() const { return copy; }
    int changeCount() const { return changes; }
    bool axisSettingsAccepted() const { return axisSettings; }
    // Whether DIVA gridding is offered: the main window's DIVA manager exists and is available.
    bool hasDiva() const;

    RCollection* collection;
    QList<RDataWindow*>* windows;
    // Of the window in windows.
    int position;
    int* page;

public slots:
    void accept() override;

    // General page.
    int retrieveGeneral(RDataWindow* window);
    void setDefaultsGeneral();
    void newPalette();
    // Data page.
    void scopeChanged(int scope);
    void newXVar(int row);
    void newYVar(int row);
    void newZVar(int row);
    void processXSettings();
    void processYSettings();
    void processZSettings();
    // Display Style and DIVA Settings pages.
    void pmOriginalType();
    void pmGriddingType();
    void processDotSize();
    void processPtSize();
    void enableScaleLenItems();
    int retrieveDispStyle(RDataWindow* window);
    void setDefaultsDispStyle();
    void setDefaultsDiva();
    // Contours page.
    void updateAlready();
    void updateNew();
    void processAdd();
    void processDelete();
    void doAutoContours();
    // Color Mapping page.
    void updateColMap();
    void doAutoAdjust();
    void doLinMapping();
    void processMedian();
    void processNonLin();

protected:
    // Keeps the previews filling their frames.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Form
    {
        QTabWidget* tabWidget = nullptr;
        QPushButton* buttonHelp = nullptr;
        QPushButton* buttonOk = nullptr;
        QPushButton* buttonCancel = nullptr;
        // General.
        QWidget* propGeneral = nullptr;
        QComboBox* cbPalette = nullptr;
        QComboBox* cbBckgColor = nullptr;
        QComboBox* cbHighlStyle = nullptr;
        QLineEdit* leFontSize = nullptr;
        QSpinBox* sbFontSizeFac = nullptr;
        QComboBox* cbAxisColor = nullptr;
        QCheckBox* cbDrawGrid = nullptr;
        QCheckBox* cbAutoLabels = nullptr;
        QCheckBox* cbA2A_General = nullptr;
        QPushButton* pbDfltGeneral = nullptr;
        // Data.
        QWidget* propXYZ = nullptr;
        QComboBox* cbScope = nullptr;
        QComboBox* cbXVar = nullptr;
        QPushButton* pbXProps = nullptr;
        QCheckBox* reverseXRange = nullptr;
        QComboBox* cbYVar = nullptr;
        QPushButton* pbYProps = nullptr;
        QCheckBox* reverseYRange = nullptr;
        QComboBox* cbZVar = nullptr;
        QPushButton* pbZProps = nullptr;
        QCheckBox* reverseZRange = nullptr;
        QCheckBox* cbA2A_Data = nullptr;
        // Display Style.
        QWidget* propDisplayStyle = nullptr;
        QGroupBox* gbGridding = nullptr;
        QRadioButton* rbOriginal = nullptr;
        QComboBox* cbOrigSymb = nullptr;
        QComboBox* cbOrigLineWidth = nullptr;
        QSpinBox* sbOrigSize = nullptr;
        QFrame* frOrigSize = nullptr;
        QComboBox* cbOrigColor = nullptr;
        QPushButton* pbArrowProps = nullptr;
        QRadioButton* rbGridded = nullptr;
        QComboBox* cbGridding = nullptr;
        QCheckBox* cbAutoScales = nullptr;
        QSpinBox* sbXScale = nullptr;
        QSpinBox* sbYScale = nullptr;
        QCheckBox* cbIsopycnic = nullptr;
        QDoubleSpinBox* sbHideBad = nullptr;
        QCheckBox* cbHideBad = nullptr;
        QCheckBox* cbDoShade = nullptr;
        QCheckBox* cbExclude = nullptr;
        QSpinBox* sbMarkSize = nullptr;
        QComboBox* cbMarkColor = nullptr;
        QCheckBox* cbDrawMarks = nullptr;
        QFrame* frMarkSize = nullptr;
        QCheckBox* cbA2A_DispStyle = nullptr;
        QPushButton* pbDfltDispStyle = nullptr;
        // Contours.
        QWidget* propContourLines = nullptr;
        QListWidget* lbCLAlready = nullptr;
        QPushButton* pbCLAdd = nullptr;
        QPushButton* pbCLRemove = nullptr;
        QPushButton* pbAutoContours = nullptr;
        QLineEdit* leCLStart = nullptr;
        QLineEdit* leCLInc = nullptr;
        QLineEdit* leCLEnd = nullptr;
        QComboBox* cbCLWidth = nullptr;
        QComboBox* cbCLColor = nullptr;
        QComboBox* cbCLStyle = nullptr;
        QComboBox* cbCLLabel = nullptr;
        QSpinBox* cbCLSize = nullptr;
        QComboBox* cbCLFillColor = nullptr;
        QCheckBox* cbDoContour = nullptr;
        QCheckBox* cbA2A_ContourLines = nullptr;
        QLabel* tlContourLines = nullptr;
        // Color Mapping.
        QWidget* propColorMapping = nullptr;
        QLabel* tlColMap = nullptr;
        QSlider* slColMapMedian = nullptr;
        QSlider* slColMapNonLin = nullptr;
        QFrame* frColMap = nullptr;
        QPushButton* pbLinMapping = nullptr;
        QPushButton* pbAutoAdjust = nullptr;
        QCheckBox* cbAutoAdjust = nullptr;
        QCheckBox* cbA2A_ColorMapping = nullptr;
        // DIVA Settings.
        QWidget* propDivaSettings = nullptr;
        QDoubleSpinBox* sbDivaSNR = nullptr;
        QCheckBox* cbDivaNonNeg = nullptr;
        QGroupBox* gbSection = nullptr;
        QComboBox* cbDivaSP = nullptr;
        QGroupBox* gbMap = nullptr;
        QComboBox* cbDivaBFN = nullptr;
        QLineEdit* leBValue = nullptr;
        QPushButton* pbDfltDivaSettings = nullptr;
    };

    // A control that shows a value coarser than the working copy holds: while it shows what it
    // showed at filling and no default button set it, it stands for the exact value.
    struct Exact
    {
        double value = 0;
        double shown = 0;
        bool forced = false;
    };

    void buildForm();
    QWidget* buildGeneralPage();
    QWidget* buildDataPage();
    QWidget* buildDisplayStylePage();
    QWidget* buildContoursPage();
    QWidget* buildColorMappingPage();
    QWidget* buildDivaPage();
    void connectControls();
    // The symbol previews fill their frames.
    void fitPreviews();

    void fillGeneral();
    void fillDisplayStyle();
    void fillContours();
    void fillColorMapping();
    void fillDiva();
    // The variable lists of the Data page for the scope.
    void rebuildVarLists(int scope);
    RVarIdentifier identifierOf(int id) const;
    // Row of the X/Y list on the axis; an axis that changes loses its reversal.
    void newAxisVar(RProjector::AxisID axis, int row, QCheckBox* reverse);
    // The axis settings of the copy; true, counted as a change, when accepted.
    bool runAxisSettings(RProjector::AxisID axis);
    // The windows an "Apply to all windows" box reaches: all of the list, or the edited one.
    QList<RDataWindow*> rangeOf(const QCheckBox* box) const;
    RDataWindow* editedWindow() const;
    // The value a coarse control stands for: the exact one while untouched, else its own.
    void showExact(QObject* control, double shown, double exact);
    void forceValue(QObject* control);
    double spinValue(const QSpinBox* box, double factor) const;
    double spinValue(const QDoubleSpinBox* box) const;
    double textValue(const QLineEdit* edit, double fallback) const;
    // The colour id of the current item of a colour combo, the fallback without a current item.
    static int colorOf(const QComboBox* box, const QList<int>& ids, int fallback);
    static void selectColor(QComboBox* box, const QList<int>& ids, int color);
    // Both sliders at the copy's positions, without running their slots.
    void showSliderPositions();
    // The bathymetry file name the DIVA page stands for.
    QString bathymetryChoice() const;

    Form form;
    RMainWindowServices* mainWindow = nullptr;
    RView* view = nullptr;
    RIsoVarSet* isoVarSet = nullptr;
    // The main window's mouse-position field of the status bar; none without it.
    QLabel* statusField = nullptr;

    RDataWindow* copy = nullptr;
    double savedXMin = 0, savedXMax = 0, savedYMin = 0, savedYMax = 0;
    int changes = 0;
    bool axisSettings = false;
    int scopeChanges = 0;
    // The geographic map the copy shares with the edited window, and its domain at opening: the
    // axis settings of the copy move it, Cancel moves it back.
    RProjector* sharedMap = nullptr;
    double mapDomain[4] = {0, 0, 0, 0};

    // Read at construction (step 3).
    int medianPosition = 0;
    int strengthPosition = 0;
    SymbolType symbolType = stDot;
    int symbolColor = 0;
    double symbolSize = 0;
    double smallSymbolSize = 0;
    bool drawMarks = true;
    int markColor = 0;
    double markSize = 0;
    int backgroundColor = -1;
    RDataWindow::HighLightStyle highlightStyle = RDataWindow::HighlightCurveAndDots;
    double fontSize = -1;
    bool autoLabels = true;
    bool drawGrid = true;
    int axisColor = 0;
    int lineColor = 0;
    LineWidth lineWidth = lwThin;
    LineStyle lineStyle = lsSolid;

    // The value lists behind the combos.
    QList<int> xyVarIds;
    QList<int> zVarIds;
    QList<PlotMode> plotModes;
    QList<PlotMode> griddingModes;
    QList<int> bckgColors;
    QList<int> axisColors;
    QList<int> origColors;
    QList<int> markColors;
    QList<int> clColors;
    QList<int> clFillColors;
    QList<double> levels;
    int defaultPaletteIndex = 0;
    int defaultBathymetryIndex = 0;
    // The DIVA page as filled: the bathymetry item shown and the copy's own name behind it.
    int shownBathymetryIndex = 0;
    QString windowBathymetryFile;
    bool bathymetryForced = false;
    QHash<const QObject*, Exact> exact;

    RSymbolWidget* symbolPreview = nullptr;
    RSymbolWidget* markPreview = nullptr;
    RColorScaleWidget* colorScalePreview = nullptr;
};
