#pragma once

#include "collops/RStationFilter.h"
#include "ui/RDialog.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

class QLabel;
class QListWidget;
class QPushButton;
class QELVariable;
class RCollection;
class RCollectionInventory;
class RDataWindow;
class RGeographicMap;
class RIsoVariable;
class RMainWindowServices;
class RStation;
class RSymbolSet;
class RView;

// Builds symbol sets of chosen cruises, stations or samples for one window of a view: every set
// is a list of positions in the window's user coordinates (longitude and latitude on the map, the
// X and Y variables in a data window) with a name the user may edit. The dialog owns the sets it
// built until extendedExec hands them over. The window, the view and its inventory are fixed at
// construction; the checks read stations into the collection's work station, which extendedExec
// gives back to the view's current station.
class DlgSymbolSetSelect : public RDialog
{
    Q_OBJECT

public:
    static constexpr int listLimit = 9999;

    // windowId: the window the sets belong to (-1 the canvas, 0 the map, 1..n data windows); the
    // view is the main window's current one unless given.
    explicit DlgSymbolSetSelect(RMainWindowServices* mainWindow, int windowId = -1, RView* view = nullptr);
    ~DlgSymbolSetSelect() override;
    QString dialogName() const override { return QStringLiteral("DlgSymbolSetSelect"); }

    // Runs the dialog; the sets built, named by their entries and listed in legends, which the
    // caller then owns. Empty, with every set deleted, when cancelled.
    QList<RSymbolSet*> extendedExec();
    // A new set of the points under the name with its entry in the "Selected" list; none without
    // points or with lists of unequal length.
    RSymbolSet* addSet(const QVector<double>& x, const QVector<double>& y, const QString& name);
    void accept() override;
    // The station id of a station entry: the number after the last "=" less one; -1 for none.
    static int extractStatID(const QString& entry);

public slots:
    void processAdd();
    void processRemove();
    void selCruises();
    void selStations();
    void selSamples();

public:
    RView* view = nullptr;
    int windowId;
    // Entry i of the "Selected" list belongs to set i.
    QList<RSymbolSet*> sets;

private:
    enum class WindowKind { None, Map, Surface, Data };
    // What a station gives in the window: points (possibly none), or, in a data window, no value
    // array for a station with samples.
    enum class Points { Given, NoArray };

    // The station tests of a walk over stations read the inventory's values taken at its start.
    void takeStoredValues();
    bool isValidStation(int stationId, const QString& cruise);
    bool hasValidSamples(int stationId);
    void listValidStations(const QString& cruise);
    void listValidSamples(int stationId);
    bool getStationsData(const QString& cruise, QVector<double>& x, QVector<double>& y, int& budget);
    bool getSamplesData(int stationId, QVector<double>& x, QVector<double>& y, int& budget);
    QString getSymbolSetName() const;
    void addSpecialItem(bool stations);
    // 1 cruises, 2 stations, 3 samples; other values do nothing.
    void updateCounter(int list);
    void fillCruiseList();
    // The station's points in the window's order, each handed to the sink (bool(double x, double y))
    // until it returns false; the station is read as the window needs it.
    template<typename Sink> Points stationPoints(int stationId, Sink&& sink);
    // The position in the map window's valid-station set; -1 when the station is not in it.
    int validIndex(int stationId);
    void clearStations();
    void clearSamples();

    QListWidget* selectedList = nullptr;
    QListWidget* cruiseList = nullptr;
    QListWidget* stationList = nullptr;
    QListWidget* sampleList = nullptr;
    QLabel* cruiseCount = nullptr;
    QLabel* stationCount = nullptr;
    QLabel* sampleCount = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;

    // Not owned.
    RCollection* collection = nullptr;
    RStation* work = nullptr;
    RCollectionInventory* inventory = nullptr;
    RStationFilter* filter = nullptr;
    RStationFilter::StoredValues storedValues;
    WindowKind kind = WindowKind::None;
    RGeographicMap* map = nullptr;
    RDataWindow* dataWindow = nullptr;
    const QELVariable* xVar = nullptr;
    const QELVariable* yVar = nullptr;
    RIsoVariable* xIso = nullptr;
    RIsoVariable* yIso = nullptr;
    // Valid-station positions by station id, made at the first surface-window look-up.
    QHash<int, int> validIndexes;
    bool validIndexesMade = false;
};
