#pragma once

#include "app/RCommandCatalogue.h"

#include <QString>
#include <QVector>

#include <array>

// Which commands of the main window may be chosen: the rules as pure functions from one snapshot
// of what is open and current to the enabled, visible and text state of the actions. The main
// window reads the snapshot (cheaply: nothing here walks stations or samples) and applies the
// result; tests give their own snapshots.
namespace ActionEnabling {

// The id of the section coordinate variable of a data window's axis.
constexpr int sectionCoordinateId = 200000;

// The snapshot. Ids of variables that do not exist are negative.
struct Terms
{
    // The application status flags.
    int status = 1;
    // The canvas's current window: -1 the canvas, 0 the map, 1..n the data windows; below -1
    // before the pointer was first located.
    int window = -1;

    // The collection.
    bool open = false;
    // 1 netCDF, 100 generic, 101 QELCF5, 102 QELCF6; 0 without collection.
    int format = 0;
    bool readWrite = false;
    int userCount = 0;
    int stationCount = 0;
    // The netCDF file was opened from an address.
    bool remote = false;
    bool vocabularyCoded = false;
    int dataField = 0;
    int dataType = 0;
    bool logFileExists = false;
    // The inventory is loaded and knows the last day of its stations.
    bool lastDayKnown = false;
    // Samples of the collection's work station.
    int workSampleCount = 0;
    // The pressure and depth key variables.
    int pressureVar = -1;
    int depthVar = -1;

    // The program.
    bool sessionLogExists = false;
    bool gazetteerExists = false;
    // -1 without a tab bar.
    int tabCount = -1;

    // The view and its windows.
    bool view = false;
    bool viewModified = false;
    bool map = false;
    int dataWindowCount = 0;
    // The valid stations of the map.
    int validCount = 0;
    bool sectionDefined = false;
    bool sectionImplemented = false;
    int sectionBathymetryPoints = 0;
    // The station selection uses a polygon of more than two points.
    bool selectionPolygon = false;
    // The current station is on the map's pick list; the pick list's length.
    bool currentPicked = false;
    int pickCount = 0;
    // The drawing window of the current window id.
    bool windowExists = false;
    bool windowVisible = false;
    int windowObjectCount = 0;
    // The window's X axis has the geographic-map projection.
    bool windowGeographic = false;

    // The data window of the current window id.
    bool dataWindow = false;
    int dwPointCount = 0;
    int dwScope = 0;
    int dwPlotMode = 0;
    int dwWindowType = 0;
    bool dwGridding = false;
    bool dwDrawsContours = false;
    int dwContourLevels = 0;
    int dwXVar = -1;
    int dwYVar = -1;
    bool dwHasZ = false;
    bool dwIsoSurface = false;
    int dwColorBarType = 0;
    bool dwIsopycnals = false;
    // The collection has variables for the X and Y ids; which of them is the primary variable;
    // the name labels of the two and of the primary variable.
    bool dwXExists = false;
    bool dwYExists = false;
    bool dwXPrimary = false;
    bool dwYPrimary = false;
    QString dwXLabel;
    QString dwYLabel;
    QString primaryLabel;

    // The canvas's current graphics object: its window, -2 when there is none; whether it was
    // found, its type and automatic flag.
    int objectWindow = -2;
    bool objectFound = false;
    int objectType = 0;
    bool objectAutomatic = false;
    // The window of the current object, else the current window: visible, existing with at least
    // one object, a map or a data window with loaded data.
    bool objectWinVisible = false;
    bool objectWinHasObjects = false;
    bool objectWinHasData = false;

    // The current variable of the dock windows: kind 0 meta, 1 data, 2 isosurface; whether the
    // collection has it and its value type.
    int varKind = 0;
    bool varExists = false;
    int varValueType = 0;
    // The collection's current access mode is read-write.
    bool readWriteNow = false;
    // The work station holds values of the primary variable; values of the current variable.
    bool workHasData = false;
    int workVarCount = 0;
};

// What the rules set: for every id the enabled and visible state (-1 left as it was), the texts
// and status tips that change, and the state of the quality-flag menu and of the undo and redo
// menus.
class States
{
public:
    States();
    void enable(CommandId id, bool on);
    void show(CommandId id, bool on);
    void setText(CommandId id, const QString& text);
    void setStatusTip(CommandId id, const QString& tip);
    // -1 left as it was, else 0 or 1; an id outside the slots is left as it was.
    int enabled(int id) const;
    int enabled(CommandId id) const { return enabled(int(id)); }
    int visible(int id) const;
    // Null when not set.
    const QString* text(int id) const;
    const QString* statusTip(int id) const;

    int qualityFlagMenu = -1;
    int undoRedoMenus = -1;

private:
    std::array<signed char, Commands::slotCount> enabledIds;
    std::array<signed char, Commands::slotCount> visibleIds;
    struct Text
    {
        int id;
        QString text;
    };
    QVector<Text> texts;
    QVector<Text> tips;
};

// The main table, the window- and data-dependent group and the window-dependent texts.
void statusRules(const Terms& t, States& s);
// The Z-variable action for data window windowId (t's data window is that one).
void scopeRule(int windowId, const Terms& t, States& s);
// The graphics-object actions; the Delete key's rule follows.
void objectRules(const Terms& t, States& s);
// The pick-list actions; the Delete key's rule follows, given whether Delete Object is enabled.
void pickListRules(const Terms& t, bool deleteObject, States& s);
// The actions on the current variable.
void currentVariableRules(const Terms& t, States& s);
// At most one of the three actions of the Delete key stays enabled: the object's, the window's
// in layout mode, else the current station's when it is on the pick list.
void deleteKeyRule(const Terms& t, bool deleteObject, bool addStation, States& s);
// Everything, in the order of the main operation: the table, then the scope, object, pick-list
// and current-variable rules, which override it.
States allRules(const Terms& t);

} // namespace ActionEnabling
