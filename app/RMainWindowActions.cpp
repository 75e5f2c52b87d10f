#include "app/RMainWindow.h"

#include <QAction>
#include <QFont>

#include <iterator>

QAction* RMainWindow::action(int id) const
{
    if (id < 0 || id >= actionTable.size())
        return nullptr;
    return actionTable[id];
}

QAction* RMainWindow::newAction(int id, const QString& text, const QString& statusTip)
{
    if (id < 0 || id >= Commands::slotCount)
        return nullptr;
    if (actionTable.size() < Commands::slotCount)
        actionTable.resize(Commands::slotCount);
    // Deleting the old action takes it out of every menu and widget that showed it.
    delete actionTable[id];
    actionTable[id] = nullptr;
    QAction* a = new QAction(text, this);
    a->setStatusTip(statusTip);
    a->setData(id);
    connect(a, &QAction::triggered, this, &RMainWindow::processMenuAction);
    actionTable[id] = a;
    return a;
}

QAction* RMainWindow::newAction(int id, const QString& text, const QKeySequence& key, const QString& statusTip,
                                Qt::ShortcutContext context)
{
    QAction* a = newAction(id, text, statusTip);
    if (a) {
        a->setShortcutContext(context);
        a->setShortcut(key);
    }
    return a;
}

QAction* RMainWindow::newAction(int id, const QString& text, const QList<QKeySequence>& keys, const QString& statusTip)
{
    QAction* a = newAction(id, text, statusTip);
    if (a) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setShortcuts(keys);
    }
    return a;
}

namespace {

// Commands that open a dialog first show U+2026 after their text.
enum Ending { Direct, Dialog };

struct ActionRow
{
    int id;
    const char* text;
    Ending ending;
    const char* statusTip;
};

constexpr const char* layoutTip = "Applies a predefined window layout.";

const ActionRow actionRows[] = {
    // File
    {1, "&New", Dialog, "Creates a new QEL collection."},
    {2, "&Open", Dialog, "Opens an QEL collection, netCDF file, or supported ASCII data file."},
    {3, "&Close", Direct, "Closes the current collection or netCDF file."},
    {4, "Execute Batch File", Dialog, "Executes QEL commands from a file (batch-mode)."},
    {5, "Save Canvas As", Dialog, "Saves the canvas in a PNG, GIF, JPG, TIFF or PostScript file."},
    {8, "Open Re&mote", Dialog, "Opens a remote netCDF file."},
    {10, "Exit", Direct, "Exits QEL."},
    {11, "Save As Interrupted Map", Dialog,
     "Saves the map or plot as interrupted map in a PNG, GIF, JPG, TIFF or PostScript file."},
    // Collection
    {21, "C&opy", Dialog, "Copies the current collection."},
    {22, "Move / Rename", Dialog, "Moves and/or renames the current collection."},
    {23, "Delete", Direct, "Deletes the current collection."},
    {24, "&Sort and Condense", Direct, "Sorts and condenses the current collection."},
    {25, "Data Variables", Dialog, "Changes the properties of data variables."},
    {26, "Identify Key Variables", Dialog, "Identifies and remembers key collection variables."},
    {27, "Delete Current Station", Direct, "Deletes the current station from the collection."},
    {28, "Delete Empty Stations", Direct,
     "Deletes empty stations (no data for variable 2 and following) from the collection."},
    {29, "Delete Station Subset", Direct,
     "Deletes the currently valid stations from the collection (all stations shown in the map)."},
    {30, "Browse Info File", Direct, "Views the collection info file."},
    {31, "Browse Inventory", Direct, "Views the collection inventory file."},
    {32, "Browse Log File", Direct, "Views the collection log file."},
    {33, "Add Log File Comment", Direct, "Adds a comment to the collection log file."},
    {34, "Meta Variables", Dialog, "Changes the properties of meta variables."},
    {35, "General", Dialog, "Changes the properties of the current collection."},
    {36, "NetCDF Setup", Dialog, "Changes the setup of the current netCDF file."},
    {37, "Clear NetCDF Cache", Direct, "Clears the netCDF cache."},
    {38, "Change Password", Dialog, "Sets or changes the password for this collection."},
    {39, "Convert to QELCF6", Dialog, "Converts this collection to the latest collection format QELCF6."},
    {40, "Create Snapshot", Dialog, "Copies the current collection to ZIP package for backup or exchange."},
    {41, "Create Overview Plots", Direct, "Create overview plots showing all data in the collection."},
    // View, filters and variables
    {51, "Station Filter", Dialog, "Changes station filter settings."},
    {52, "Customize Settings", Dialog, "Changes sample filter settings."},
    {53, "Good Coverage Criteria", Dialog, "Changes good coverage criteria of collection."},
    {54, "Derived Variables", Dialog, "Adds, deletes or edits derived variables."},
    {55, "Isosurface Variables", Dialog, "Adds, deletes or edits isosurface variables."},
    {56, "Properties", Dialog, "Changes the properties of data variables."},
    {57, "Window Layout", Direct, "Switches to window layout mode."},
    {58, "Save View", Direct, "Saves the current view settings to a file."},
    {59, "Load Views", Dialog, "Loads view settings from a file."},
    {60, "Settings", Dialog, "Defines general QEL settings."},
    {61, "Properties", Dialog, "Changes the properties of meta variables."},
    {62, "Save View As", Dialog, "Saves the current view settings to a user specified file."},
    {63, "Browse Session Log File", Direct, "Views the QEL session log file."},
    {64, "Accept All Data", Direct, "Relaxes the sample filter settings and accepts all data."},
    {65, "Reject Outliers", Direct, "Applies sample filter settings that reject outlier data."},
    // Layout templates
    {79, "Full Screen Map", Direct, layoutTip},
    {80, "1 STATION Window", Direct, layoutTip},
    {81, "2 STATION Windows", Direct, layoutTip},
    {82, "6 STATION Windows", Direct, layoutTip},
    {83, "1 SCATTER Window", Direct, layoutTip},
    {84, "2 SCATTER Windows", Direct, layoutTip},
    {85, "6 SCATTER Windows", Direct, layoutTip},
    {86, "1 SECTION Window", Direct, layoutTip},
    {87, "2 SECTION Windows", Direct, layoutTip},
    {88, "3 SECTION Windows", Direct, layoutTip},
    {89, "5 SECTION Windows", Direct, layoutTip},
    {90, "6 SECTION Windows", Direct, layoutTip},
    {91, "1 SURFACE Window", Direct, layoutTip},
    {92, "2 SURFACE Windows", Direct, layoutTip},
    {93, "3 SURFACE Windows", Direct, layoutTip},
    {94, "5 SURFACE Windows", Direct, layoutTip},
    {95, "8 SURFACE Windows", Direct, layoutTip},
    {96, "11 SURFACE Windows", Direct, layoutTip},
    {97, "5 MIXED Windows", Direct, layoutTip},
    {98, "1 SURFACE + 1 SCATTER Windows", Direct, layoutTip},
    {99, "From View File", Direct, layoutTip},
    // Imports
    {121, "Profiles", Dialog, "Imports new data from Argo profile (v3.1) and synthetic profile (v1.0) netCDF file(s)."},
    {122, "Trajectories", Dialog, "Imports new data from Argo trajectory netCDF file(s) (v3.1)."},
    {123, "GTSPP", Dialog, "Imports new data from GTSPP netCDF v3.8 and v4.0 file(s)."},
    {124, "MedAtlas Formats", Dialog, "Imports new data from Medatlas profile and time series data file(s)."},
    {125, "QEL Collection", Dialog, "Imports new data from other QEL collection(s)."},
    {126, "CORA netCDF v3.0", Dialog, "Imports new data from Coriolis CORA netCDF v3.0 file(s)."},
    {127, "SeaDataNet Formats", Dialog, "Imports new data from SeaDataNet QEL spreadsheet and/or NetCDF file(s)."},
    {128, "Sea-Bird CNV", Dialog, "Imports new data from Sea-Bird CNV file(s)."},
    {129, "QEL Spreadsheet", Dialog, "Imports new data from QEL spreadsheet ASCII file(s)."},
    {130, "WHP Bottle (exchange format)", Dialog, "Imports new data from WHP bottle file(s) (exchange format)."},
    {131, "WHP CTD (exchange format)", Dialog, "Imports new data from WHP CTD file(s) (exchange format)."},
    {132, "World Ocean Database", Dialog, "Imports new data from NOAA NCEI World Ocean Database file(s) (WOD18 only)."},
    {133, "GOSUD netCDF v3", Dialog, "Imports new data from GOSUD netCDF v3 file(s)."},
    {134, "GOCD", Dialog, "Imports new data from GOCD netCDF v2.0 file(s)."},
    // Exports
    {151, "QEL 3.0 Listing", Dialog, "Exports the currently valid stations to an QEL3.0 exchange format file."},
    {152, "QEL 4.x Listing", Dialog, "Exports the currently valid stations to an QEL4.x exchange format file."},
    {153, "QEL Spreadsheet File", Dialog, "Exports the currently valid stations to an QEL spreadsheet file."},
    {154, "QEL Collection", Dialog, "Exports the currently valid stations to a new QEL collection."},
    {155, "Isosurface Data", Dialog, "Exports all isosurface values to a single ASCII file."},
    {156, "NetCDF File", Dialog, "Exports the currently valid stations to a netCDF file."},
    {157, "Bottle", Dialog, "Exports the currently valid stations to a WHP bottle file (exchange format)."},
    {158, "CTD", Dialog, "Exports the currently valid stations to WHP CTD files (exchange format)."},
    {159, "SDN Aggregated QEL Collection", Dialog,
     "Performs SeaDataNet P35 parameter aggregation and exports the aggregated data of the currently valid "
     "stations to a new QEL collection."},
    {160, "X, Y, Z Window Data", Dialog, "Exports the X, Y, Z data of all plot windows to ASCII files."},
    {161, "X, Y, Z Window Data as Reference", Dialog,
     "Exports the X, Y, Z data of all plot windows to ASCII files. These data can later be used as reference "
     "data for 'Difference from Reference' derived variables."},
    {162, "3D View", Direct, "Produces a 3D view with Tervolux."},
    {165, "Station Meta Data", Dialog, "Exports the meta data of currently valid stations to an QEL spreadsheet file."},
    {166, "Station History", Dialog, "Exports the history records of currently valid stations to a file."},
    {167, "SDN Harmonized QEL Collection", Dialog,
     "Performs SeaDataNet unit conversions and exports the converted data of the currently valid stations to a "
     "new QEL collection."},
    {168, "SDN Transposed Spreadsheet File", Dialog,
     "Exports the currently valid stations to a SDN transposed spreadsheet file."},
    // Tools and checks
    {180, "Find Duplicate Stations", Dialog,
     "Finds duplicate stations and writes results to file. Only the current station set is searched."},
    {181, "Box Averaging", Dialog,
     "Calculates average Z-variable values (mean+-sdev) for longitude, latitude, depth boxes."},
    {182, "Geostrophic Flows", Dialog, "Calculates section geostrophic flows."},
    {183, "3D Estimation", Dialog, "Estimates Z-variable values for longitude, latitude, depth points."},
    {185, "Ocean Calculator", Dialog, "Invokes the Ocean Calculator."},
    {186, "Grid File Generator", Dialog, "Invokes the QEL grid file generator."},
    {187, "Range Check", Dialog,
     "Finds samples inside or outside specified bounds and allows manual or automatic editing. Only the "
     "currently selected stations shown in the map are scanned."},
    {188, "Compare Data Availability", Dialog,
     "Compares data availability of the current collection with another collection."},
    {189, "Inherit View File(s)", Dialog, "Inherits view files for the current collection from another collection."},
    {190, "Spike Check", Dialog,
     "Finds spike samples and allows manual or automatic editing. Only the currently selected stations shown in "
     "the map are scanned."},
    // Help
    {201, "User's Guide", Direct, "Browses the QEL User's Guide."},
    {202, "How to Cite QEL", Direct, "Shows how to cite QEL in your publications."},
    {203, "About QEL", Direct, "Shows the QEL version and installation information."},
    {204, "Visit QEL Website", Direct, "Visits the QEL website."},
    {205, "Send Bug Report", Direct, "Shows how to prepare a bug report."},
    {206, "Getting Started", Direct, "Views the QEL Getting Started document."},
    {207, "HowTo Guide", Direct, "Views the QEL HowTo document."},
    {208, "QEL License Agreement", Direct, "Shows the QEL license agreement."},
    {209, "Recent Changes", Direct, "Shows a list of recent code changes."},
    {210, "Check for Updates", Direct, "Checks the QEL website for software updates."},
    // Pick list
    {221, "Add Current Station to Pick List", Direct, "Adds the current station to the list of picked stations."},
    {222, "Remove Current Station from Pick List", Direct,
     "Removes the current station from the list of picked stations."},
    {223, "Clear Pick List", Direct, "Clears the list of picked stations."},
    {224, "Edit Pick List", Dialog, "Opens the pick list managing dialog."},
    // New graphics objects
    {241, "&Annotation", Direct, "Adds a text annotation."},
    {242, "&Line", Direct, "Adds a straight line."},
    {243, "&Rectangle", Direct, "Adds a rectangle."},
    {244, "&Ellipse", Direct, "Adds an ellipse or circle."},
    {245, "Polyli&ne", Direct, "Adds a polyline."},
    {246, "Polyg&on", Direct, "Adds a filled polygon."},
    {247, "&Symbol", Direct, "Adds a symbol."},
    {249, "S&ymbol Set", Direct, "Selects a data subset and associates a symbol."},
    {251, "&GOB File", Dialog, "Adds graphics objects from a GOB file."},
    {252, "&CDT File", Dialog, "Adds graphics objects from a CDT file."},
    {253, "&Shapefile", Dialog, "Adds graphics objects from a Shapefile."},
    // Current graphics object, then the current window's stacking
    {261, "Properties", Dialog, "Edits properties of the current graphics object."},
    {262, "Export Object", Dialog, "Exports current graphics object to a file."},
    {263, "Copy Object", Direct, "Creates a copy of current graphics object."},
    {264, "Delete Object", Direct, "Deletes the current graphics object."},
    {265, "Delete All Objects", Direct, "Deletes all graphics objects of this window."},
    {266, "Move Up", Direct, "Moves the current graphics object towards the foreground."},
    {267, "Move Down", Direct, "Moves the current graphics object towards the background."},
    {268, "Move to Foreground", Direct, "Moves the current graphics object to the foreground."},
    {269, "Move to Background", Direct, "Moves the current graphics object to the background."},
    {270, "Manage Graphics Objects", Dialog, "Manages the graphics objects of the current window or canvas."},
    {271, "Move Up", Direct, "Moves the current window towards the foreground."},
    {272, "Move Down", Direct, "Moves the current window towards the background."},
    {273, "Move to Foreground", Direct, "Moves the current window to the foreground."},
    {274, "Move to Background", Direct, "Moves the current window to the background."},
    // Sections
    {291, "Remove Section", Direct, "Aborts section definition and setup."},
    {292, "Define Section", Direct,
     "Defines a new section along a user specified track. L-MSE click adds current point, R-MSE click removes "
     "closest point. Press ENTER to accept or ESC to abort."},
    {293, "Load Section", Dialog, "Loads a section from file."},
    {294, "Section Properties", Dialog,
     "Changes the section title, width and section coordinate (e.g., distance, longitude, latitude)."},
    {295, "Save Section As", Dialog, "Saves the current section in a file."},
    {296, "Section Bathymetry", Dialog, "Exports the section bathymetry to a graphics object file."},
    {297, "Section Station Labels", Dialog, "Exports the section station labels to a graphics object file."},
    // Animations
    {311, "Metadata Time", Dialog, "Produces an animation by moving the station selection time period range."},
    {312, "Metadata Time of Year", Dialog, "Produces an animation by moving the station selection time season range."},
    {313, "Isosurface", Dialog, "Produces an animation by moving the isosurface."},
    {314, "Variable Range", Dialog, "Produces an animation by moving a variable range."},
    // Axes, zoom, window layout and current station
    {330, "X-Variable", Direct, "Selects a new X variable for this data window."},
    {331, "Y-Variable", Direct, "Selects a new Y variable for this data window."},
    {332, "Z-Variable", Direct, "Selects a new Z variable for this data window."},
    {336, "Zoom", Direct, ""},
    {337, "Set Ranges", Direct, "Sets ranges of the X, Y, and Z axis of this data window."},
    {338, "Full Range", Direct, "Sets the axis ranges of this window to full range."},
    {339, "Z-Zoom", Direct,
     "Zooms into the color bar of current plot. Drag red zoom window with the mouse, press ENTER to accept or "
     "ESC to abort."},
    {341, "Full Range All Windows", Direct, "Sets the axis ranges of all windows to full range."},
    {342, "&Move / Resize", Direct, "Moves and/or resizes the current window."},
    {343, "Delete Window", Direct, "Deletes the current window."},
    {344, "Create New Window", Direct, "Creates a new window based on the current window's characteristics."},
    {345, "Create Overlay Window", Direct, "Creates a new overlay window for the current window."},
    {346, "Accession Number", Dialog, "Selects a new current station by accession number."},
    {349, "Name", Dialog, "Selects a new current station by cruise label, station label and station type."},
    {350, "Station ID", Dialog, "Selects a new current station by station ID."},
    {352, "Current Sample by ID", Dialog, "Selects a new current sample by internal sample number."},
    {356, "Full Domain", Direct, "Sets the map domain to the collection full domain."},
    {357, "Auto-Zoom Out", Direct, "Zooms out and automatically enlarges the X and Y ranges."},
    {358, "Auto-Zoom In", Direct, "Zooms into area at current mouse position."},
    {359, "Valid Domain", Direct, "Sets the map domain to the region covered by the valid stations."},
    {366, "Accept", Direct, "Accepts the current settings and leaves window layout mode."},
    {367, "Cancel", Direct, "Discards any layout changes and leaves window layout mode."},
    {370, "Availability Information", Direct,
     "Shows data availability information for the entire collection, current station set, current cruise and "
     "current station."},
    {371, "Cruise Information", Direct, "Shows information about the current cruise."},
    {372, "Browse Station History", Direct, "Views the history records for this station."},
    // Windows, data and variables
    {380, "Properties", Dialog, ""},
    {381, "Global Map", Direct, "Produces a global map."},
    {382, "Clipboard Copy", Direct, "Copies the data of the current plot to the clipboard."},
    {384, "2D Estimation", Dialog,
     "Estimates Z-values at user-specified X-Y points using gridding parameters of the current plot."},
    {386, "Contour Lines", Dialog, "Exports the contour lines to a graphics object file."},
    {388, "Sample Dots", Dialog, "Exports the sample dots to a graphics object file."},
    {389, "Edit Metadata", Dialog, "Edits the metadata of the current station."},
    {390, "Edit Data", Dialog, "Edits the data values of the current variable."},
    {391, "1D Estimation", Dialog, ""},
    {392, "Add New Sample", Dialog, "Adds a new sample to the current station."},
    {393, "Delete Current Sample", Direct, "Deletes the current sample and all its data and quality flag values."},
    {394, "Find Outliers (Field Check)", Dialog, "Finds outlier Z-values and allows manual or automatic editing."},
    {395, "Selection Polygon", Dialog, "Exports the station selection polygon to a graphics object file."},
    {396, "Station Dots", Dialog, "Exports the station dots to a graphics object file."},
    {397, "Edit Sample Data", Dialog, "Edits the data values of the current sample."},
    {398, "Edit Info Value", Dialog, "Edits the data info value of the current variable."},
    {400, "Define Patch", Direct, "Lets the user specify a X-Y polygon patch. The polygon is closed automatically."},
    {401, "Display Order", Dialog, "Changes the order of metavariables in the display list."},
    {402, "Display Order", Dialog, "Changes the order of variables in the display list."},
    {406, "Isopycnals", Dialog, "Selects potential or neutral density isolines for current plot."},
    {410, "List File Generator", Dialog, "Invokes the QEL list file generator."},
    {414, "Statistics", Dialog,
     "Shows the mean, standard deviation, minimum, maximum and the data histograms for the current plot."},
    {415, "Gazetteer", Dialog, "Sets gazetteer settings and switches gazetteer on/off."},
    {417, "Macro Editor", Dialog, "Invokes the QEL macro editor."},
    {418, "Palette Editor", Direct, "Invokes the QEL palette editor."},
    {419, "Redraw", Direct, ""},
    {420, "Collect String Values", Direct,
     "Constructs the alphabetically sorted unique string value list for this meta variable and the current "
     "station set."},
    {421, "Collect String Values", Direct,
     "Constructs the alphabetically sorted unique string value list for this data variable and the current "
     "station set."},
    // Quality flags of the current sample and station
    {430, "Assign Sample Quality Flag", Direct, "Assigns the sample quality flag value for this sample."},
    {431, "Assign Station Quality Flag", Direct, "Assigns the station quality flag value for this station."},
    // View tabs
    {500, "Close This View", Direct, "Closes this view."},
    {501, "Close Other Views", Direct, "Closes other views."},
    {502, "Reload View", Direct, "Reloads this view from file."},
    // Undo
    {800, "Undo All Changes", Direct, "Undo All Changes"},
};

// A key of an action: a standard key of the platform or a key code with its modifiers (not a text,
// whose parsing with the translated modifier names took a fifth of the actions' making).
struct KeySpec
{
    enum Kind { None, Standard, Code } kind = None;
    int value = 0;
};

constexpr KeySpec standard(QKeySequence::StandardKey key)
{
    return {KeySpec::Standard, int(key)};
}
constexpr KeySpec code(int key)
{
    return {KeySpec::Code, key};
}

// Several commands share a key; the enabling rules and the key-release handling keep them apart.
struct KeyRow
{
    int id;
    KeySpec keys[3];
};

const KeyRow keyRows[] = {
    {1, {standard(QKeySequence::New)}},
    {2, {standard(QKeySequence::Open)}},
    {3, {standard(QKeySequence::Close)}},
    {5, {standard(QKeySequence::Save)}},
    {51, {code(Qt::ALT | Qt::Key_S)}},
    {52, {code(Qt::SHIFT | Qt::Key_S)}},
    {54, {code(Qt::ALT | Qt::Key_D)}},
    {56, {code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)}},
    {57, {code(Qt::ALT | Qt::Key_W)}},
    {59, {code(Qt::SHIFT | Qt::Key_L)}},
    {61, {code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)}},
    {79, {code(Qt::Key_F8)}},
    {82, {code(Qt::Key_F9)}},
    {84, {code(Qt::Key_F10)}},
    {88, {code(Qt::Key_F11)}},
    {91, {code(Qt::Key_F12)}},
    {201, {standard(QKeySequence::HelpContents)}},
    {221, {code(Qt::Key_Plus), code(Qt::Key_Enter), code(Qt::Key_Return)}},
    {222, {code(Qt::Key_Minus), standard(QKeySequence::Delete), code(Qt::Key_Backspace)}},
    {241, {code(Qt::CTRL | Qt::Key_A)}},
    {261, {code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)}},
    {263, {standard(QKeySequence::Copy)}},
    {264, {standard(QKeySequence::Delete), code(Qt::Key_Backspace)}},
    {330, {code(Qt::Key_X)}},
    {331, {code(Qt::Key_Y)}},
    {332, {code(Qt::Key_Z)}},
    {338, {code(Qt::CTRL | Qt::Key_F)}},
    {341, {code(Qt::CTRL | Qt::Key_F)}},
    {342, {code(Qt::CTRL | Qt::Key_R)}},
    {343, {standard(QKeySequence::Delete), code(Qt::Key_Backspace)}},
    {346, {code(Qt::Key_Period)}},
    {350, {code(Qt::Key_NumberSign)}},
    {356, {code(Qt::CTRL | Qt::Key_F)}},
    {357, {standard(QKeySequence::ZoomOut)}},
    {358, {standard(QKeySequence::ZoomIn)}},
    {366, {code(Qt::Key_Enter), code(Qt::Key_Return)}},
    {367, {code(Qt::Key_Escape)}},
    {380, {code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)}},
    {382, {standard(QKeySequence::Copy)}},
    {389, {code(Qt::SHIFT | Qt::Key_E)}},
    {390, {code(Qt::SHIFT | Qt::Key_E)}},
    {414, {code(Qt::Key_F4)}},
    {419, {code(Qt::Key_F5)}},
    {800, {code(Qt::ALT | Qt::Key_Z)}},
};

// The primary key first; a standard key the platform does not bind is left out.
QList<QKeySequence> keySequences(int id)
{
    QList<QKeySequence> list;
    for (const KeyRow& row : keyRows) {
        if (row.id != id)
            continue;
        for (const KeySpec& key : row.keys) {
            QKeySequence sequence;
            switch (key.kind) {
            case KeySpec::None:
                continue;
            case KeySpec::Standard:
                sequence = QKeySequence(QKeySequence::StandardKey(key.value));
                break;
            case KeySpec::Code:
                sequence = QKeySequence(key.value);
                break;
            }
            if (!sequence.isEmpty())
                list << sequence;
        }
        break;
    }
    return list;
}

// Set bold in this order, after every action exists.
constexpr int boldIds[] = {380, 294, 59, 224, 414, 261, 61, 56, 800, 185};

} // namespace

void RMainWindow::createActions()
{
    actionTable.fill(nullptr, Commands::slotCount);
    for (const ActionRow& row : actionRows) {
        QString text = QString::fromUtf8(row.text);
        if (row.ending == Dialog)
            text += QChar(0x2026);
        newAction(row.id, text, keySequences(row.id), QString::fromUtf8(row.statusTip));
    }
    // Their texts come with the recent-files menu.
    for (int id = Commands::recentFiles.first; id <= Commands::recentFiles.last; ++id)
        newAction(id, QString(), QKeySequence(), QStringLiteral("Opens the selected QEL collection or netCDF file."),
                  Qt::WindowShortcut);
    for (int id : boldIds) {
        QAction* a = actionTable[id];
        QFont font = a->font();
        font.setWeight(QFont::Bold);
        a->setFont(font);
    }
}
