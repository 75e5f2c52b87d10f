#pragma once

#include "collops/RStationFilter.h"
#include "maps/QELMapDomain.h"
#include "ui/RDialog.h"
#include "ui/RSearchBox.h"
#include "util/host/RMainWindowServices.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class RCollection;
class RGeographicMap;
class RMapWindow;
class RPixmapWidget;
class RView;
class RWindow;

// The station filter of a view, edited beside the canvas: a modeless dialog on six pages (names and
// ids, date and time, domain, meta data, availability, inversion) that writes into the view's filter
// only on OK, and only the criteria that changed since it opened. It ends with the page shown last
// times 10, plus 1 when the filter changed. The filter, the map window and the map are always those
// the view holds at the moment (an undo replaces them). Where a window is installed (the main
// window, tests, batch runs) that window answers it once control is back in the event loop.
class DlgStationFilter : public RDialog
{
    Q_OBJECT

public:
    enum Page { NamePage = 0, DatePage = 1, DomainPage = 2, MetaDataPage = 3, AvailabilityPage = 4, InvertPage = 5 };
    static constexpr int pageCount = 6;
    // The room offered to the polygon tool.
    static constexpr int maxPolygonPoints = 1500;

    // mapInteraction lets the dialog work on the view's map: cruise highlighting, zoom and drawn
    // polygons. page is the page shown first.
    DlgStationFilter(RMainWindowServices* mainWindow, RView* view, bool mapInteraction, int page);
    // Ends a map tool it started, unreported.
    ~DlgStationFilter() override;
    QString dialogName() const override { return QStringLiteral("DlgStationFilter"); }

    int currentPage() const;
    // Pages outside 0..5 are ignored.
    void setCurrentPage(int page);
    // Shown without waiting; with an installed window the answer comes from it later instead.
    void setVisible(bool visible) override;
    // The view goes: a running map tool ends unreported, nothing more is written or drawn, and the
    // dialog closes without a result.
    void releaseView();

    // Changes written by the last accept.
    int changes = 0;

public slots:
    void accept() override;
    void cruiseChange(const QString& cruiseLabel);
    void domainLoadPolygon();
    void domainMap();
    void domainPolygon();
    void domainZoom();
    void pageChange(int index);
    void reject() override;
    void relaxAvailability();
    void relaxDate();
    void relaxNames();
    void relaxMvRangeFilters();
    void relaxMvStringFilters();
    // The rows of the numeric and the text list; -1 stores what the edits show and selects none.
    void selectNumericMv(int row);
    void selectTextMv(int row);
    // The "*" marks and the selection of the required-variable list from the working list.
    void updateAvailabilityList();
    void updateNumericMvList();
    void updateTextMvList();
    // The point tool's end: count points of the tool in the dialog's arrays.
    void defineStatSelPolygon(QObject* getter, double* x, double* y, int count);
    // The zoom tool's end: the rectangle in the map's projected coordinates, x -1e10 when aborted.
    void domainZoomFinish(RWindow* window, QRectF rect);
    void findNextAvailabilityMatch();
    void findPreviousAvailabilityMatch();
    void markPage(int page);
    void onMvStringFilterTextChanged(const QString& text);
    void onRequiredVarPressed(QListWidgetItem* item);
    void performAvailabilitySearch(const QString& text);

private:
    struct Opening
    {
        QStringList cruises;
        QString type;
        QString firstLabel;
        QString lastLabel;
        int firstId = 0;
        int lastId = 0;
        double period[10] = {};
        double season[4] = {};
        double dayTime[4] = {};
        // West, east, south, north.
        double domain[4] = {};
        bool polygon = false;
        bool inverting = false;
        bool orLogic = false;
    };

    void buildForm();
    void buildNamePage();
    void buildDatePage();
    void buildDomainPage();
    void buildMetaDataPage();
    void buildAvailabilityPage();
    void buildInvertPage();
    void readOpening();
    void fillNamePage();
    void fillDatePage();
    void fillMetaDataPage();
    void fillAvailabilityPage();
    void openingDomain();

    RStationFilter* filter() const;
    RMapWindow* mapWindow() const;
    RGeographicMap* geoMap() const;
    RCollection* collection() const;

    // Shows the box and ends any polygon in the dialog.
    void setDomain(double west, double east, double south, double north);
    // While set the four edits are disabled and accept writes no box.
    void polygonUse(bool use);
    void deletePolySel();
    // The four bounds as the edits hold them, west, east, south, north: the value the dialog put
    // there while the text is unchanged, else the text's number, else the fallback's side.
    void editedDomain(double bounds[4], const double fallback[4]) const;
    // The map's own bounds, west, east, south, north.
    void mapBounds(double bounds[4]) const;

    bool isNamePageDefault() const;
    bool isDatePageDefault() const;
    bool isDomainPageMarked() const;
    // The cruise patterns of the edit text; trimmed as accept takes them, or as they stand.
    QStringList cruisePatterns(bool trimmed) const;
    QString stationType() const;
    int writeChanges(RStationFilter* filter);
    void clearCruiseHighlight();
    void answerThroughWindow();
    // The range edits as numbers; a text that is no number is an open bound.
    void retrieveRFilter(double& minimum, double& maximum) const;
    // Stores the range for the variable of a numeric row; whether the working list changed.
    bool setRangeFilter(int row, double minimum, double maximum);
    void updateRangeFields();
    // The wildcard text, trimmed, and the case box.
    QString retrieveWFilter(bool& caseSensitive) const;
    // Stores the expression for the variable of a text row; whether the working list changed.
    bool setStringFilter(int row, const QString& text, bool caseSensitive);
    void updateWildcardField();
    // The list's current row, scrolled into view; the selection stays.
    void setCurrentAvailabilityRow(int row);
    // The selected rows of the required-variable list, ascending.
    QList<int> selectedRequiredRows() const;
    // A selection changed by the keyboard (or by a press, before itemPressed) rebuilds the working list.
    void requiredSelectionChanged();
    // The main window's status-bar panes, the canvas and the map for a map tool.
    bool canvasTool(RMainWindowServices::CanvasTool& tool) const;
    void showAfterTool();

    QPointer<RView> view;
    bool mapInteraction;
    Opening opening;
    QELMapDomain mapDomainCopy;
    // The working copies that the pages edit and accept compares with the filter's.
    QList<RRangeFilter> rangeFilters;
    QList<RStringFilter> stringFilters;
    QList<int> requiredVars;
    // The filter's lists at opening: accept writes a list only when the pages changed it.
    QList<RRangeFilter> openingRangeFilters;
    QList<RStringFilter> openingStringFilters;
    bool availabilityEdited = false;
    // The meta variables of the numeric and the text list by row, and the rows the edits show.
    QList<int> numericIds;
    QList<int> textIds;
    int currentNumericRow = -1;
    int currentTextRow = -1;
    // What the dialog put into the edits of the current rows: what the user has not changed
    // stores nothing.
    QString shownRange[2];
    QString shownWildcard;
    bool shownCase = false;
    QMetaObject::Connection numericRowConnection;
    QMetaObject::Connection textRowConnection;
    QMetaObject::Connection wildcardConnection;
    RSearchMatches availabilityMatches;
    // The rows of requiredVarList that show the "*".
    QSet<int> markedRows;
    bool updatingAvailability = false;
    // The drawn or loaded polygon: longitudes, latitudes; empty when there is none.
    std::vector<double> polyX;
    std::vector<double> polyY;
    int polyCount = 0;
    bool polygonInUse = false;
    // The exact bounds behind the domain edits, and the texts shown for them.
    double shownDomain[4] = {};
    QString shownDomainText[4];
    int lastPage = -1;
    QPointer<QObject> mapTool;
    bool answerScheduled = false;
    bool answering = false;
    bool released = false;

    QTabWidget* tabWidget = nullptr;
    QPushButton* buttonHelp = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;
    // Name / Range.
    QComboBox* cruiseLabel = nullptr;
    QLineEdit* stationLabel1 = nullptr;
    QLineEdit* stationLabel2 = nullptr;
    QRadioButton* typeBottle = nullptr;
    QRadioButton* typeCTD = nullptr;
    QRadioButton* typeXBT = nullptr;
    QRadioButton* typeAny = nullptr;
    QLineEdit* seqNum1 = nullptr;
    QLineEdit* seqNum2 = nullptr;
    QPushButton* relaxNameRange = nullptr;
    // Date / Time.
    QComboBox* fromMonPeriod = nullptr;
    QComboBox* fromDayPeriod = nullptr;
    QSpinBox* fromYearPeriod = nullptr;
    QComboBox* fromHourPeriod = nullptr;
    QComboBox* fromMinutePeriod = nullptr;
    QComboBox* toMonPeriod = nullptr;
    QComboBox* toDayPeriod = nullptr;
    QSpinBox* toYearPeriod = nullptr;
    QComboBox* toHourPeriod = nullptr;
    QComboBox* toMinutePeriod = nullptr;
    QComboBox* fromMonSeason = nullptr;
    QComboBox* fromDaySeason = nullptr;
    QComboBox* toMonSeason = nullptr;
    QComboBox* toDaySeason = nullptr;
    QComboBox* fromHour = nullptr;
    QComboBox* fromMinute = nullptr;
    QComboBox* toHour = nullptr;
    QComboBox* toMinute = nullptr;
    QPushButton* relaxDateTime = nullptr;
    // Domain, the edits in the order west, east, south, north.
    QFrame* frWindRose = nullptr;
    RPixmapWidget* windRose = nullptr;
    QLineEdit* domainEdits[4] = {};
    QPushButton* zoomDomain = nullptr;
    QPushButton* definePolygon = nullptr;
    QPushButton* loadPolygon = nullptr;
    QPushButton* mapDomain = nullptr;
    // Meta Data.
    QGroupBox* gbNumMV = nullptr;
    QComboBox* cbNumMV = nullptr;
    QLineEdit* rangeLower = nullptr;
    QLineEdit* rangeUpper = nullptr;
    QPushButton* relaxMVRange = nullptr;
    QLabel* tlNumMV = nullptr;
    QGroupBox* gbStringMV = nullptr;
    QComboBox* cbStringMV = nullptr;
    QLineEdit* leStringMV = nullptr;
    QCheckBox* cbCase = nullptr;
    QLabel* tlMvStrWarning = nullptr;
    QPushButton* relaxMVRegExp = nullptr;
    QLabel* tlStringMV = nullptr;
    // Availability.
    RSearchBox* searchBox = nullptr;
    QListWidget* requiredVarList = nullptr;
    QLabel* textLabel1 = nullptr;
    QRadioButton* rbAND = nullptr;
    QRadioButton* rbOR = nullptr;
    QPushButton* relaxAvail = nullptr;
    // Invert.
    QCheckBox* invertCheckBox = nullptr;
};
