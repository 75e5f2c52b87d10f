#include "MainWindowFixture.h"

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include <map>

namespace {

const char* const layout = "Applies a predefined window layout.";

// Every static command: id, menu text, status tip.
const struct
{
    int id;
    const char* text;
    const char* statusTip;
} catalogue[] = {
    {1, "&New\u2026", "Creates a new QEL collection."},
    {2, "&Open\u2026", "Opens an QEL collection, netCDF file, or supported ASCII data file."},
    {3, "&Close", "Closes the current collection or netCDF file."},
    {4, "Execute Batch File\u2026", "Executes QEL commands from a file (batch-mode)."},
    {5, "Save Canvas As\u2026", "Saves the canvas in a PNG, GIF, JPG, TIFF or PostScript file."},
    {8, "Open Re&mote\u2026", "Opens a remote netCDF file."},
    {10, "Exit", "Exits QEL."},
    {11, "Save As Interrupted Map\u2026",
     "Saves the map or plot as interrupted map in a PNG, GIF, JPG, TIFF or PostScript file."},
    {21, "C&opy\u2026", "Copies the current collection."},
    {22, "Move / Rename\u2026", "Moves and/or renames the current collection."},
    {23, "Delete", "Deletes the current collection."},
    {24, "&Sort and Condense", "Sorts and condenses the current collection."},
    {25, "Data Variables\u2026", "Changes the properties of data variables."},
    {26, "Identify Key Variables\u2026", "Identifies and remembers key collection variables."},
    {27, "Delete Current Station", "Deletes the current station from the collection."},
    {28, "Delete Empty Stations", "Deletes empty stations (no data for variable 2 and following) from the collection."},
    {29, "Delete Station Subset",
     "Deletes the currently valid stations from the collection (all stations shown in the map)."},
    {30, "Browse Info File", "Views the collection info file."},
    {31, "Browse Inventory", "Views the collection inventory file."},
    {32, "Browse Log File", "Views the collection log file."},
    {33, "Add Log File Comment", "Adds a comment to the collection log file."},
    {34, "Meta Variables\u2026", "Changes the properties of meta variables."},
    {35, "General\u2026", "Changes the properties of the current collection."},
    {36, "NetCDF Setup\u2026", "Changes the setup of the current netCDF file."},
    {37, "Clear NetCDF Cache", "Clears the netCDF cache."},
    {38, "Change Password\u2026", "Sets or changes the password for this collection."},
    {39, "Convert to QELCF6\u2026", "Converts this collection to the latest collection format QELCF6."},
    {40, "Create Snapshot\u2026", "Copies the current collection to ZIP package for backup or exchange."},
    {41, "Create Overview Plots", "Create overview plots showing all data in the collection."},
    {51, "Station Filter\u2026", "Changes station filter settings."},
    {52, "Customize Settings\u2026", "Changes sample filter settings."},
    {53, "Good Coverage Criteria\u2026", "Changes good coverage criteria of collection."},
    {54, "Derived Variables\u2026", "Adds, deletes or edits derived variables."},
    {55, "Isosurface Variables\u2026", "Adds, deletes or edits isosurface variables."},
    {56, "Properties\u2026", "Changes the properties of data variables."},
    {57, "Window Layout", "Switches to window layout mode."},
    {58, "Save View", "Saves the current view settings to a file."},
    {59, "Load Views\u2026", "Loads view settings from a file."},
    {60, "Settings\u2026", "Defines general QEL settings."},
    {61, "Properties\u2026", "Changes the properties of meta variables."},
    {62, "Save View As\u2026", "Saves the current view settings to a user specified file."},
    {63, "Browse Session Log File", "Views the QEL session log file."},
    {64, "Accept All Data", "Relaxes the sample filter settings and accepts all data."},
    {65, "Reject Outliers", "Applies sample filter settings that reject outlier data."},
    {79, "Full Screen Map", layout},
    {80, "1 STATION Window", layout},
    {81, "2 STATION Windows", layout},
    {82, "6 STATION Windows", layout},
    {83, "1 SCATTER Window", layout},
    {84, "2 SCATTER Windows", layout},
    {85, "6 SCATTER Windows", layout},
    {86, "1 SECTION Window", layout},
    {87, "2 SECTION Windows", layout},
    {88, "3 SECTION Windows", layout},
    {89, "5 SECTION Windows", layout},
    {90, "6 SECTION Windows", layout},
    {91, "1 SURFACE Window", layout},
    {92, "2 SURFACE Windows", layout},
    {93, "3 SURFACE Windows", layout},
    {94, "5 SURFACE Windows", layout},
    {95, "8 SURFACE Windows", layout},
    {96, "11 SURFACE Windows", layout},
    {97, "5 MIXED Windows", layout},
    {98, "1 SURFACE + 1 SCATTER Windows", layout},
    {99, "From View File", layout},
    {121, "Profiles\u2026", "Imports new data from Argo profile (v3.1) and synthetic profile (v1.0) netCDF file(s)."},
    {122, "Trajectories\u2026", "Imports new data from Argo trajectory netCDF file(s) (v3.1)."},
    {123, "GTSPP\u2026", "Imports new data from GTSPP netCDF v3.8 and v4.0 file(s)."},
    {124, "MedAtlas Formats\u2026", "Imports new data from Medatlas profile and time series data file(s)."},
    {125, "QEL Collection\u2026", "Imports new data from other QEL collection(s)."},
    {126, "CORA netCDF v3.0\u2026", "Imports new data from Coriolis CORA netCDF v3.0 file(s)."},
    {127, "SeaDataNet Formats\u2026", "Imports new data from SeaDataNet QEL spreadsheet and/or NetCDF file(s)."},
    {128, "Sea-Bird CNV\u2026", "Imports new data from Sea-Bird CNV file(s)."},
    {129, "QEL Spreadsheet\u2026", "Imports new data from QEL spreadsheet ASCII file(s)."},
    {130, "WHP Bottle (exchange format)\u2026", "Imports new data from WHP bottle file(s) (exchange format)."},
    {131, "WHP CTD (exchange format)\u2026", "Imports new data from WHP CTD file(s) (exchange format)."},
    {132, "World Ocean Database\u2026", "Imports new data from NOAA NCEI World Ocean Database file(s) (WOD18 only)."},
    {133, "GOSUD netCDF v3\u2026", "Imports new data from GOSUD netCDF v3 file(s)."},
    {134, "GOCD\u2026", "Imports new data from GOCD netCDF v2.0 file(s)."},
    {151, "QEL 3.0 Listing\u2026", "Exports the currently valid stations to an QEL3.0 exchange format file."},
    {152, "QEL 4.x Listing\u2026", "Exports the currently valid stations to an QEL4.x exchange format file."},
    {153, "QEL Spreadsheet File\u2026", "Exports the currently valid stations to an QEL spreadsheet file."},
    {154, "QEL Collection\u2026", "Exports the currently valid stations to a new QEL collection."},
    {155, "Isosurface Data\u2026", "Exports all isosurface values to a single ASCII file."},
    {156, "NetCDF File\u2026", "Exports the currently valid stations to a netCDF file."},
    {157, "Bottle\u2026", "Exports the currently valid stations to a WHP bottle file (exchange format)."},
    {158, "CTD\u2026", "Exports the currently valid stations to WHP CTD files (exchange format)."},
    {159, "SDN Aggregated QEL Collection\u2026",
     "Performs SeaDataNet P35 parameter aggregation and exports the aggregated data of the currently valid stations to "
     "a new QEL collection."},
    {160, "X, Y, Z Window Data\u2026", "Exports the X, Y, Z data of all plot windows to ASCII files."},
    {161, "X, Y, Z Window Data as Reference\u2026",
     "Exports the X, Y, Z data of all plot windows to ASCII files. These data can later be used as reference data for "
     "'Difference from Reference' derived variables."},
    {162, "3D View", "Produces a 3D view with Tervolux."},
    {165, "Station Meta Data\u2026", "Exports the meta data of currently valid stations to an QEL spreadsheet file."},
    {166, "Station History\u2026", "Exports the history records of currently valid stations to a file."},
    {167, "SDN Harmonized QEL Collection\u2026",
     "Performs SeaDataNet unit conversions and exports the converted data of the currently valid stations to a new QEL "
     "collection."},
    {168, "SDN Transposed Spreadsheet File\u2026",
     "Exports the currently valid stations to a SDN transposed spreadsheet file."},
    {180, "Find Duplicate Stations\u2026",
     "Finds duplicate stations and writes results to file. Only the current station set is searched."},
    {181, "Box Averaging\u2026",
     "Calculates average Z-variable values (mean+-sdev) for longitude, latitude, depth boxes."},
    {182, "Geostrophic Flows\u2026", "Calculates section geostrophic flows."},
    {183, "3D Estimation\u2026", "Estimates Z-variable values for longitude, latitude, depth points."},
    {185, "Ocean Calculator\u2026", "Invokes the Ocean Calculator."},
    {186, "Grid File Generator\u2026", "Invokes the QEL grid file generator."},
    {187, "Range Check\u2026",
     "Finds samples inside or outside specified bounds and allows manual or automatic editing. Only the currently "
     "selected stations shown in the map are scanned."},
    {188, "Compare Data Availability\u2026",
     "Compares data availability of the current collection with another collection."},
    {189, "Inherit View File(s)\u2026", "Inherits view files for the current collection from another collection."},
    {190, "Spike Check\u2026",
     "Finds spike samples and allows manual or automatic editing. Only the currently selected stations shown in the "
     "map are scanned."},
    {201, "User's Guide", "Browses the QEL User's Guide."},
    {202, "How to Cite QEL", "Shows how to cite QEL in your publications."},
    {203, "About QEL", "Shows the QEL version and installation information."},
    {204, "Visit QEL Website", "Visits the QEL website."},
    {205, "Send Bug Report", "Shows how to prepare a bug report."},
    {206, "Getting Started", "Views the QEL Getting Started document."},
    {207, "HowTo Guide", "Views the QEL HowTo document."},
    {208, "QEL License Agreement", "Shows the QEL license agreement."},
    {209, "Recent Changes", "Shows a list of recent code changes."},
    {210, "Check for Updates", "Checks the QEL website for software updates."},
    {221, "Add Current Station to Pick List", "Adds the current station to the list of picked stations."},
    {222, "Remove Current Station from Pick List", "Removes the current station from the list of picked stations."},
    {223, "Clear Pick List", "Clears the list of picked stations."},
    {224, "Edit Pick List\u2026", "Opens the pick list managing dialog."},
    {241, "&Annotation", "Adds a text annotation."},
    {242, "&Line", "Adds a straight line."},
    {243, "&Rectangle", "Adds a rectangle."},
    {244, "&Ellipse", "Adds an ellipse or circle."},
    {245, "Polyli&ne", "Adds a polyline."},
    {246, "Polyg&on", "Adds a filled polygon."},
    {247, "&Symbol", "Adds a symbol."},
    {249, "S&ymbol Set", "Selects a data subset and associates a symbol."},
    {251, "&GOB File\u2026", "Adds graphics objects from a GOB file."},
    {252, "&CDT File\u2026", "Adds graphics objects from a CDT file."},
    {253, "&Shapefile\u2026", "Adds graphics objects from a Shapefile."},
    {261, "Properties\u2026", "Edits properties of the current graphics object."},
    {262, "Export Object\u2026", "Exports current graphics object to a file."},
    {263, "Copy Object", "Creates a copy of current graphics object."},
    {264, "Delete Object", "Deletes the current graphics object."},
    {265, "Delete All Objects", "Deletes all graphics objects of this window."},
    {266, "Move Up", "Moves the current graphics object towards the foreground."},
    {267, "Move Down", "Moves the current graphics object towards the background."},
    {268, "Move to Foreground", "Moves the current graphics object to the foreground."},
    {269, "Move to Background", "Moves the current graphics object to the background."},
    {270, "Manage Graphics Objects\u2026", "Manages the graphics objects of the current window or canvas."},
    {271, "Move Up", "Moves the current window towards the foreground."},
    {272, "Move Down", "Moves the current window towards the background."},
    {273, "Move to Foreground", "Moves the current window to the foreground."},
    {274, "Move to Background", "Moves the current window to the background."},
    {291, "Remove Section", "Aborts section definition and setup."},
    {292, "Define Section",
     "Defines a new section along a user specified track. L-MSE click adds current point, R-MSE click removes closest "
     "point. Press ENTER to accept or ESC to abort."},
    {293, "Load Section\u2026", "Loads a section from file."},
    {294, "Section Properties\u2026",
     "Changes the section title, width and section coordinate (e.g., distance, longitude, latitude)."},
    {295, "Save Section As\u2026", "Saves the current section in a file."},
    {296, "Section Bathymetry\u2026", "Exports the section bathymetry to a graphics object file."},
    {297, "Section Station Labels\u2026", "Exports the section station labels to a graphics object file."},
    {311, "Metadata Time\u2026", "Produces an animation by moving the station selection time period range."},
    {312, "Metadata Time of Year\u2026", "Produces an animation by moving the station selection time season range."},
    {313, "Isosurface\u2026", "Produces an animation by moving the isosurface."},
    {314, "Variable Range\u2026", "Produces an animation by moving a variable range."},
    {330, "X-Variable", "Selects a new X variable for this data window."},
    {331, "Y-Variable", "Selects a new Y variable for this data window."},
    {332, "Z-Variable", "Selects a new Z variable for this data window."},
    {336, "Zoom", ""},
    {337, "Set Ranges", "Sets ranges of the X, Y, and Z axis of this data window."},
    {338, "Full Range", "Sets the axis ranges of this window to full range."},
    {339, "Z-Zoom",
     "Zooms into the color bar of current plot. Drag red zoom window with the mouse, press ENTER to accept or ESC to "
     "abort."},
    {341, "Full Range All Windows", "Sets the axis ranges of all windows to full range."},
    {342, "&Move / Resize", "Moves and/or resizes the current window."},
    {343, "Delete Window", "Deletes the current window."},
    {344, "Create New Window", "Creates a new window based on the current window's characteristics."},
    {345, "Create Overlay Window", "Creates a new overlay window for the current window."},
    {346, "Accession Number\u2026", "Selects a new current station by accession number."},
    {349, "Name\u2026", "Selects a new current station by cruise label, station label and station type."},
    {350, "Station ID\u2026", "Selects a new current station by station ID."},
    {352, "Current Sample by ID\u2026", "Selects a new current sample by internal sample number."},
    {356, "Full Domain", "Sets the map domain to the collection full domain."},
    {357, "Auto-Zoom Out", "Zooms out and automatically enlarges the X and Y ranges."},
    {358, "Auto-Zoom In", "Zooms into area at current mouse position."},
    {359, "Valid Domain", "Sets the map domain to the region covered by the valid stations."},
    {366, "Accept", "Accepts the current settings and leaves window layout mode."},
    {367, "Cancel", "Discards any layout changes and leaves window layout mode."},
    {370, "Availability Information",
     "Shows data availability information for the entire collection, current station set, current cruise and current "
     "station."},
    {371, "Cruise Information", "Shows information about the current cruise."},
    {372, "Browse Station History", "Views the history records for this station."},
    {380, "Properties\u2026", ""},
    {381, "Global Map", "Produces a global map."},
    {382, "Clipboard Copy", "Copies the data of the current plot to the clipboard."},
    {384, "2D Estimation\u2026",
     "Estimates Z-values at user-specified X-Y points using gridding parameters of the current plot."},
    {386, "Contour Lines\u2026", "Exports the contour lines to a graphics object file."},
    {388, "Sample Dots\u2026", "Exports the sample dots to a graphics object file."},
    {389, "Edit Metadata\u2026", "Edits the metadata of the current station."},
    {390, "Edit Data\u2026", "Edits the data values of the current variable."},
    {391, "1D Estimation\u2026", ""},
    {392, "Add New Sample\u2026", "Adds a new sample to the current station."},
    {393, "Delete Current Sample", "Deletes the current sample and all its data and quality flag values."},
    {394, "Find Outliers (Field Check)\u2026", "Finds outlier Z-values and allows manual or automatic editing."},
    {395, "Selection Polygon\u2026", "Exports the station selection polygon to a graphics object file."},
    {396, "Station Dots\u2026", "Exports the station dots to a graphics object file."},
    {397, "Edit Sample Data\u2026", "Edits the data values of the current sample."},
    {398, "Edit Info Value\u2026", "Edits the data info value of the current variable."},
    {400, "Define Patch", "Lets the user specify a X-Y polygon patch. The polygon is closed automatically."},
    {401, "Display Order\u2026", "Changes the order of metavariables in the display list."},
    {402, "Display Order\u2026", "Changes the order of variables in the display list."},
    {406, "Isopycnals\u2026", "Selects potential or neutral density isolines for current plot."},
    {410, "List File Generator\u2026", "Invokes the QEL list file generator."},
    {414, "Statistics\u2026",
     "Shows the mean, standard deviation, minimum, maximum and the data histograms for the current plot."},
    {415, "Gazetteer\u2026", "Sets gazetteer settings and switches gazetteer on/off."},
    {417, "Macro Editor\u2026", "Invokes the QEL macro editor."},
    {418, "Palette Editor", "Invokes the QEL palette editor."},
    {419, "Redraw", ""},
    {420, "Collect String Values",
     "Constructs the alphabetically sorted unique string value list for this meta variable and the current station "
     "set."},
    {421, "Collect String Values",
     "Constructs the alphabetically sorted unique string value list for this data variable and the current station "
     "set."},
    {430, "Assign Sample Quality Flag", "Assigns the sample quality flag value for this sample."},
    {431, "Assign Station Quality Flag", "Assigns the station quality flag value for this station."},
    {500, "Close This View", "Closes this view."},
    {501, "Close Other Views", "Closes other views."},
    {502, "Reload View", "Reloads this view from file."},
    {800, "Undo All Changes", "Undo All Changes"},
};

const QString recentTip = "Opens the selected QEL collection or netCDF file.";

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

QKeySequence native(const char* text)
{
    return QKeySequence(QString::fromLatin1(text), QKeySequence::NativeText);
}

// A standard key the platform leaves unbound is no key of the action.
void addStandard(QList<QKeySequence>& keys, QKeySequence::StandardKey key)
{
    const QKeySequence sequence(key);
    if (!sequence.isEmpty())
        keys << sequence;
}

// The key sequences of the commands that have any, the primary one first.
std::map<int, QList<QKeySequence>> expectedKeys()
{
    using K = QKeySequence;
    std::map<int, QList<QKeySequence>> keys;
    auto standard = [&keys](int id, K::StandardKey key) { addStandard(keys[id], key); };
    auto text = [&keys](int id, std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            keys[id] << native(t);
    };
    standard(1, K::New);
    standard(2, K::Open);
    standard(3, K::Close);
    standard(5, K::Save);
    text(51, {"Alt+S"});
    text(52, {"Shift+S"});
    text(54, {"Alt+D"});
    text(56, {"Alt+P", "Ctrl+Alt+P"});
    text(57, {"Alt+W"});
    text(59, {"Shift+L"});
    text(61, {"Alt+P", "Ctrl+Alt+P"});
    text(79, {"F8"});
    text(82, {"F9"});
    text(84, {"F10"});
    text(88, {"F11"});
    text(91, {"F12"});
    standard(201, K::HelpContents);
    keys[221] << K(Qt::Key_Plus);
    text(221, {"Enter", "Return"});
    keys[222] << K(Qt::Key_Minus);
    standard(222, K::Delete);
    text(222, {"Backspace"});
    text(241, {"Ctrl+A"});
    text(261, {"Alt+P", "Ctrl+Alt+P"});
    standard(263, K::Copy);
    standard(264, K::Delete);
    text(264, {"Backspace"});
    text(330, {"X"});
    text(331, {"Y"});
    text(332, {"Z"});
    text(338, {"Ctrl+F"});
    text(341, {"Ctrl+F"});
    text(342, {"Ctrl+R"});
    standard(343, K::Delete);
    text(343, {"Backspace"});
    text(346, {"."});
    text(350, {"#"});
    text(356, {"Ctrl+F"});
    standard(357, K::ZoomOut);
    standard(358, K::ZoomIn);
    text(366, {"Enter", "Return"});
    text(367, {"ESC"});
    text(380, {"Alt+P", "Ctrl+Alt+P"});
    standard(382, K::Copy);
    text(389, {"Shift+E"});
    text(390, {"Shift+E"});
    text(414, {"F4"});
    text(419, {"F5"});
    text(800, {"Alt+Z"});
    return keys;
}

QString keysText(const QList<QKeySequence>& keys)
{
    QStringList texts;
    for (const QKeySequence& k : keys)
        texts << k.toString(QKeySequence::PortableText);
    return texts.join(QLatin1String(", "));
}

// The ids whose action carries the key sequence.
QList<int> idsWithKey(const RMainWindow& window, const QKeySequence& key)
{
    QList<int> ids;
    for (int id = 0; id < Commands::slotCount; ++id)
        if (QAction* a = window.action(id); a && a->shortcuts().contains(key))
            ids << id;
    return ids;
}

int actionsWithId(const QMenu& menu, int id)
{
    int n = 0;
    for (QAction* a : menu.actions())
        n += a->data().toInt() == id ? 1 : 0;
    return n;
}

} // namespace

TEST_F(MainWindowTest, TheCatalogueMakesExactlyItsCommandsAndTheRecentFiles)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();

    std::map<int, int> rowOf;
    for (int i = 0; i < int(std::size(catalogue)); ++i)
        rowOf[catalogue[i].id] = i;
    ASSERT_EQ(rowOf.size(), 214u);

    const QChar ellipsis(0x2026);
    int dialogs = 0;
    for (int id = 0; id < Commands::slotCount; ++id) {
        SCOPED_TRACE(id);
        QAction* a = window->action(id);
        const bool recent = id >= 600 && id < 620;
        if (!recent && !rowOf.count(id)) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->parent(), window);
        EXPECT_EQ(a->data().type(), QVariant::Int);
        EXPECT_EQ(a->data().toInt(), id);
        EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut);
        EXPECT_FALSE(a->isCheckable());
        EXPECT_TRUE(a->icon().isNull());
        EXPECT_FALSE(a->text().endsWith(QLatin1String("...")));
        if (recent) {
            // Texts come with the recent-files menu; the id is there from the start.
            EXPECT_TRUE(a->text().isEmpty());
            EXPECT_EQ(a->statusTip(), recentTip);
            EXPECT_TRUE(a->shortcuts().isEmpty());
            continue;
        }
        const auto& row = catalogue[rowOf[id]];
        EXPECT_EQ(a->text(), utf8(row.text));
        EXPECT_EQ(a->statusTip(), utf8(row.statusTip));
        if (a->text().endsWith(ellipsis)) {
            ++dialogs;
            // One character, never followed by or standing for three full stops.
            EXPECT_FALSE(a->text().chopped(1).endsWith(QLatin1Char('.')));
        }
    }
    EXPECT_EQ(dialogs, 105);

    // The quality-flag range has a gap nobody fills.
    for (int id = 436; id <= 439; ++id)
        EXPECT_EQ(window->action(id), nullptr) << id;
}

TEST_F(MainWindowTest, TheKeySequencesOfTheCatalogue)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();

    const std::map<int, QList<QKeySequence>> keys = expectedKeys();
    ASSERT_EQ(keys.size(), 44u);
    for (int id = 0; id < Commands::slotCount; ++id) {
        QAction* a = window->action(id);
        if (!a)
            continue;
        const auto it = keys.find(id);
        const QList<QKeySequence> expected = it == keys.end() ? QList<QKeySequence>() : it->second;
        EXPECT_EQ(a->shortcuts(), expected) << id << ": " << keysText(a->shortcuts()).toStdString() << " instead of "
                                            << keysText(expected).toStdString();
        EXPECT_EQ(a->shortcut(), expected.value(0)) << id;
    }

    // The texts and codes mean the keys a user presses.
    struct
    {
        int id;
        QKeySequence primary;
    } meanings[] = {
        {51, QKeySequence(Qt::ALT + Qt::Key_S)},   {52, QKeySequence(Qt::SHIFT + Qt::Key_S)},
        {56, QKeySequence(Qt::ALT + Qt::Key_P)},   {79, QKeySequence(Qt::Key_F8)},
        {221, QKeySequence(Qt::Key_Plus)},         {222, QKeySequence(Qt::Key_Minus)},
        {338, QKeySequence(Qt::CTRL + Qt::Key_F)}, {346, QKeySequence(Qt::Key_Period)},
        {350, QKeySequence(Qt::Key_NumberSign)},   {366, QKeySequence(Qt::Key_Enter)},
        {367, QKeySequence(Qt::Key_Escape)},       {800, QKeySequence(Qt::ALT + Qt::Key_Z)},
    };
    for (const auto& m : meanings)
        EXPECT_EQ(window->action(m.id)->shortcut(), m.primary) << m.id;
    EXPECT_EQ(window->action(221)->shortcuts().value(2), QKeySequence(Qt::Key_Return));
    EXPECT_EQ(window->action(56)->shortcuts().value(1), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_P));
    EXPECT_EQ(window->action(222)->shortcuts().last(), QKeySequence(Qt::Key_Backspace));

    // The shared keys belong to exactly these commands.
    EXPECT_EQ(idsWithKey(*window, QKeySequence(Qt::ALT + Qt::Key_P)), (QList<int> {56, 61, 261, 380}));
    EXPECT_EQ(idsWithKey(*window, QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_P)), (QList<int> {56, 61, 261, 380}));
    EXPECT_EQ(idsWithKey(*window, QKeySequence(Qt::CTRL + Qt::Key_F)), (QList<int> {338, 341, 356}));
    EXPECT_EQ(idsWithKey(*window, QKeySequence(Qt::Key_Backspace)), (QList<int> {222, 264, 343}));
    EXPECT_EQ(idsWithKey(*window, QKeySequence(Qt::SHIFT + Qt::Key_E)), (QList<int> {389, 390}));
    EXPECT_EQ(idsWithKey(*window, QKeySequence(Qt::Key_Enter)), (QList<int> {221, 366}));
    EXPECT_EQ(idsWithKey(*window, QKeySequence(Qt::Key_Return)), (QList<int> {221, 366}));
    if (!QKeySequence(QKeySequence::Delete).isEmpty()) {
        EXPECT_EQ(idsWithKey(*window, QKeySequence(QKeySequence::Delete)), (QList<int> {222, 264, 343}));
    }
    if (!QKeySequence(QKeySequence::Copy).isEmpty()) {
        EXPECT_EQ(idsWithKey(*window, QKeySequence(QKeySequence::Copy)), (QList<int> {263, 382}));
    }
}

TEST_F(MainWindowTest, TenCommandsAreBold)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();

    const QList<int> bold {56, 59, 61, 185, 224, 261, 294, 380, 414, 800};
    for (int id = 0; id < Commands::slotCount; ++id) {
        if (QAction* a = window->action(id)) {
            EXPECT_EQ(a->font().bold(), bold.contains(id)) << id;
            if (bold.contains(id)) {
                EXPECT_EQ(a->font().weight(), int(QFont::Bold)) << id;
            }
        }
    }
}

TEST_F(MainWindowTest, ReCreatingACommandReplacesItsActionInEveryMenu)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();

    QMenu first;
    QMenu second;
    struct
    {
        int id;
        std::function<QAction*()> remake;
    } cases[] = {
        {57, [&] { return window->newAction(57, "Layout", "tip"); }},
        {700, [&] { return window->newAction(700, "Map", QKeySequence(), "tip", Qt::WindowShortcut); }},
        {221, [&] { return window->newAction(221, "Pick", {QKeySequence(Qt::Key_Plus)}, "tip"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        if (!window->action(c.id))
            window->newAction(c.id, "Old", "old");
        QPointer<QAction> old = window->action(c.id);
        first.addAction(old);
        second.addAction(old);
        second.addAction(old); // a second add moves it; it still shows once
        ASSERT_EQ(actionsWithId(second, c.id), 1);

        QAction* made = c.remake();
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(old.isNull());
        EXPECT_EQ(window->action(c.id), made);
        EXPECT_EQ(made->data().toInt(), c.id);
        EXPECT_EQ(made->shortcutContext(), Qt::WindowShortcut);
        EXPECT_EQ(actionsWithId(first, c.id), 0);
        EXPECT_EQ(actionsWithId(second, c.id), 0);

        first.addAction(made);
        second.addAction(made);
        EXPECT_EQ(actionsWithId(first, c.id), 1);
        EXPECT_EQ(actionsWithId(second, c.id), 1);
        int owned = 0;
        for (QAction* a : window->findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
            owned += a->data() == QVariant(c.id) ? 1 : 0;
        EXPECT_EQ(owned, 1);
    }
}

TEST_F(MainWindowTest, IdsOutsideTheTableHaveNoAction)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr) << lastBoxes.join('\n').toStdString();

    const int before = window->findChildren<QAction*>().size();
    for (int id : {-1, 900, 901, 100000}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(window->action(id), nullptr);
        EXPECT_EQ(window->newAction(id, "x", "y"), nullptr);
        EXPECT_EQ(window->newAction(id, "x", QKeySequence(Qt::Key_F2), "y", Qt::WindowShortcut), nullptr);
        EXPECT_EQ(window->newAction(id, "x", {QKeySequence(Qt::Key_F2)}, "y"), nullptr);
        EXPECT_EQ(window->action(id), nullptr);
    }
    EXPECT_EQ(window->findChildren<QAction*>().size(), before);
    EXPECT_NE(window->action(1), nullptr);
    EXPECT_EQ(window->action(899), nullptr);
}
