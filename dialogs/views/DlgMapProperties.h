#pragma once

#include "drawing/DrawingCodes.h"
#include "drawing/RColorScale.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapLayer.h"
#include "ui/RDialog.h"

#include <QList>
#include <QString>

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
class QSpinBox;
class QTabWidget;
class RMainWindowServices;
class RMapWindow;
class RPixmapWidget;
class RStationFilter;
class RSymbolWidget;

// The properties of the station map on six pages: palette, background, fonts and axes; station
// dots; domain; projection and pole; layer series, automatic layers, composed layer sets and colour
// bar; station annotations. OK writes what differs from the values read at construction into the
// map window and its geographic map and ends rejected when nothing was written and no layer set
// composed. A control the user did not touch keeps the window's exact value, however fine.
// polygonDropped (may be null) becomes true when the new domain dropped the station filter's
// polygon; page (may be null) gives the page shown first and gets the page shown last.
class DlgMapProperties : public RDialog
{
    Q_OBJECT

public:
    DlgMapProperties(RMainWindowServices* mainWindow, RMapWindow* mapWindow, RStationFilter* filter,
                     bool* polygonDropped, int* page);
    ~DlgMapProperties() override;
    QString dialogName() const override { return QStringLiteral("DlgMapProperties"); }
    // Also hands the page shown to the page pointer, for callers that store it before the dialog goes.
    int exec() override;

    // The map type of each projection item, in item order.
    static const RGeographicMap::MapType projectionOrder[];
    static const int projectionCount;

    // Dialog state, read by tests: the working colour scale of the swatches and the preview, the
    // working copies of the map's layer sets and the number of accepted compositions.
    const RColorScale& workingColorScale() const { return colorScale; }
    const RMapLayerSet& layerSetCopy(int id) const { return layerSets[id]; }
    int composeCount() const { return composed; }

public slots:
    void accept() override;
    void dfltGeneral();
    void dfltDispStyle();
    void dfltProjection();
    void dfltLayers();
    void dfltAnnotations();
    void processPalette();
    void processDotSize();
    void processDotColor();
    void processFullDomain();
    void processGlobalDomain();
    void newProjection();
    void processSetsList();
    void processCompose();
    void layerSetInfo();
    void enableLayerSets();
    void csAnnotations();
    void sAnnotations();
    void noAnnotations();

private:
    struct Form
    {
        QTabWidget* tabWidget = nullptr;
        // General
        QComboBox* ComboBox3 = nullptr;
        QComboBox* ComboBox5 = nullptr;
        QLineEdit* leFontSize = nullptr;
        QSpinBox* spinBox5 = nullptr;
        QComboBox* ComboBox4 = nullptr;
        QCheckBox* CheckBox1 = nullptr;
        QCheckBox* cbDrawLabels = nullptr;
        QPushButton* pbDfltGeneral = nullptr;
        // Display Style
        QSpinBox* SpinBox1 = nullptr;
        QComboBox* ComboBox2 = nullptr;
        QFrame* Frame1 = nullptr;
        QPushButton* pbDfltDispStyle = nullptr;
        // Domain
        QLineEdit* LineEdit4 = nullptr;
        QLineEdit* LineEdit6 = nullptr;
        QLineEdit* LineEdit7 = nullptr;
        QLineEdit* LineEdit5 = nullptr;
        QFrame* frWindRose = nullptr;
        QPushButton* pbFullDomain = nullptr;
        QPushButton* pbGlobalMap = nullptr;
        // Projection
        QComboBox* ComboBox1 = nullptr;
        QLineEdit* LineEdit2 = nullptr;
        QLineEdit* LineEdit1 = nullptr;
        QPushButton* pbDfltProjection = nullptr;
        // Layers
        QCheckBox* cbAutoSeries = nullptr;
        QComboBox* cbSeries = nullptr;
        QGroupBox* gbAutoLyrs = nullptr;
        QCheckBox* cbBathy = nullptr;
        QCheckBox* cbCoast = nullptr;
        QCheckBox* cbTopo = nullptr;
        QCheckBox* cbLakes = nullptr;
        QCheckBox* cbBorders = nullptr;
        QCheckBox* cbAutoFill = nullptr;
        QGroupBox* gbManLyrs = nullptr;
        QListWidget* lbLyrGroups = nullptr;
        QPushButton* pbCompose = nullptr;
        QPushButton* pbLayerSetInfo = nullptr;
        QCheckBox* cbColorBar = nullptr;
        QPushButton* pbDfltLayers = nullptr;
        // Annotations
        QRadioButton* RadioButton1 = nullptr;
        QRadioButton* RadioButton2 = nullptr;
        QRadioButton* RadioButton3 = nullptr;
        QDoubleSpinBox* spinBox8 = nullptr;
        QPushButton* PushButton9 = nullptr;
        // Below the pages
        QPushButton* buttonHelp = nullptr;
        QPushButton* buttonOk = nullptr;
        QPushButton* buttonCancel = nullptr;
    };
    // The values read at construction, as shown.
    struct Initial
    {
        QString palette;
        int backgroundColor = -1;
        int axisColor = 0;
        bool createLabels = true;
        bool drawGrid = true;
        int colorBarMode = 0;
        double fontSize = -1;
        double fontSizeFactor = 1;
        SymbolType symbolType = stDot;
        int dotColor = 1;
        double dotSize = 0.7;
        double smallDotSize = 0.2;
        int annotationStyle = 0;
        double annotationFontSize = 10;
        double poleLon = 0;
        double poleLat = 0;
        double west = -180;
        double east = 180;
        double south = -90;
        double north = 90;
    };
    // Controls that cannot hold the window's value exactly; set by the user's edits and the
    // Default Settings buttons.
    struct Touched
    {
        bool palette = false;
        bool fontSizeFactor = false;
        bool dotSize = false;
        bool annotationFontSize = false;
    };

    void buildForm();
    QWidget* buildGeneralPage();
    QWidget* buildDisplayStylePage();
    QWidget* buildDomainPage();
    QWidget* buildProjectionPage();
    QWidget* buildLayersPage();
    QWidget* buildAnnotationsPage();
    void connectActions();
    void fillControls();
    // The colour combos from the working colour scale, each selecting the colour id given.
    void fillColorCombos(int background, int axis, int dot);
    // The colour id of the combo's selected item; shown when none is selected.
    static int chosenColor(const QComboBox* box, const QList<int>& ids, int shown);
    // The selected projection item's map type; the map's own type when no item is selected.
    RGeographicMap::MapType chosenMapType() const;
    // The four edges of the Domain page, each keeping its initial value unless edited into a number.
    void domainEdges(double& west, double& east, double& south, double& north) const;
    void checkAnnotation(int style);
    // The dot preview in the chosen colour and size.
    void updatePreview();
    // The "readme.txt" of the selected layer set in the chosen series; empty without a series.
    QString layerSetInfoPath() const;
    void takeShownPage();

    Form form;
    RMapWindow* mapWindow;
    RGeographicMap* map = nullptr;
    RStationFilter* filter;
    bool* polygonDropped;
    int* page;
    Initial initial;
    Touched touched;
    // The texts the line edits showed at construction: an unedited text stands for the exact value.
    QString shownFontSize;
    QString shownWest, shownEast, shownSouth, shownNorth;
    QString shownPoleLon, shownPoleLat;
    RColorScale colorScale;
    RMapLayerSet layerSets[RMapLayerSet::maxLayerSetCount];
    int composed = 0;
    QList<int> backgroundColors;
    QList<int> axisColors;
    QList<int> dotColors;
    int defaultPalette = 0;
    RSymbolWidget* dotPreview = nullptr;
    RPixmapWidget* windRose = nullptr;
};
