/*
 * Keeps the application's commands as one table and answers questions about it: the whole list,
 * one row by its id, the ids in a range, the label to show and the key sequences to bind. Small
 * constexpr helpers pack shortcuts into plain numbers while the table is built; they become Qt key
 * sequences only when keySequences is called. The lookups go through rows, which copies the table
 * into one shared vector at its first call, while text and keySequences work on a row handed to
 * them. Tips, flags and the state a command needs are only carried along here, so acting on them
 * is up to the caller.
 */
#include "app/RCommandCatalogue.h"

#include <QChar>

#include <iterator>

namespace Commands {

namespace {

// Packs a shortcut that Qt chooses for the running platform, such as the ones for Open, Copy or
// Delete. Only the number of the standard key is kept, so filling the table asks nothing of the
// platform; keySequences does the lookup later. Use it where users expect the desktop's own key,
// and code where the key must be the same everywhere.
constexpr Key standard(QKeySequence::StandardKey key)
{
    // The enum is stored as an int because both kinds of key share one value field. The kind
    // beside it is the only record of how to read that number, so the two must be set together.
    return {Key::Standard, int(key)};
}
// Packs a fixed key, with its modifiers already combined into the number: Qt::ALT | Qt::Key_S
// arrives as one int and stands for Alt+S. A key without modifiers, such as Qt::Key_F8, is passed
// as it is.
constexpr Key code(int key)
{
    // The number is kept unchanged, modifier bits included, since keySequences hands it straight
    // to QKeySequence.
    return {Key::Code, key};
}
// Gathers up to three alternative shortcuts for one command, not three strokes of one shortcut.
// Arguments left out become default Key values. A row without a shortcut still has to write keys()
// when it goes on to give flags or a state, because the fields of a row are filled by position.
constexpr Keys keys(Key first = {}, Key second = {}, Key third = {})
{
    // The outer braces open the Keys value and the inner ones its list, whose slots keep the order
    // of the arguments. That order is also the order of the sequences keySequences returns, so the
    // preferred shortcut belongs first.
    return {{first, second, third}};
}

// Shared by the rows of the predefined layouts, from the full screen map to the layout taken from
// a view file, so that their tip is worded in one place. The entries that switch layout mode on,
// accept it or cancel it have tips of their own.
constexpr const char* layoutTip = "Applies a predefined window layout.";

// Each row gives, by position, the id, label, ending, tip, shortcuts, flags and required state;
// only trailing fields may be left out. Ids are the way to tell rows apart, since labels and
// shortcuts repeat: "Properties" labels four rows, and Ctrl+F belongs to the full range of one
// window, of all windows and to the full map domain. Code that binds shortcuts therefore has to
// decide which of such commands is active. A few tips are empty, for example that of Zoom, so a
// caller must cope with a blank one.
const Row allRows[] = {
    // File
    {CommandId::New, "&New", Dialog, "Creates a new QEL collection.", keys(standard(QKeySequence::New)), Plain, Idle},
    {CommandId::Open, "&Open", Dialog, "Opens an QEL collection, netCDF file, or supported ASCII data file.",
     keys(standard(QKeySequence::Open)), Plain, Idle},
    {CommandId::Close, "&Close", Direct, "Closes the current collection or netCDF file.",
     keys(standard(QKeySequence::Close)), Plain, OpenCollection},
    {CommandId::ExecuteBatchFile, "Execute Batch File", Dialog, "Executes QEL commands from a file (batch-mode).",
     keys(), Plain, Idle},
    {CommandId::SaveCanvasAs, "Save Canvas As", Dialog, "Saves the canvas in a PNG, GIF, JPG, TIFF or PostScript file.",
     keys(standard(QKeySequence::Save))},
    {CommandId::OpenRemote, "Open Re&mote", Dialog, "Opens a remote netCDF file.", keys(), Plain, Idle},
    {CommandId::Exit, "Exit", Direct, "Exits QEL.", keys(), AlwaysEnabled},
    {CommandId::SaveAsInterruptedMap, "Save As Interrupted Map", Dialog,
     "Saves the map or plot as interrupted map in a PNG, GIF, JPG, TIFF or PostScript file."},
    // Collection
    {CommandId::CopyCollection, "C&opy", Dialog, "Copies the current collection.", keys(), Plain, OwnCollection},
    {CommandId::MoveCollection, "Move / Rename", Dialog, "Moves and/or renames the current collection.", keys(), Plain,
     SoleUser},
    {CommandId::DeleteCollection, "Delete", Direct, "Deletes the current collection.", keys(), Plain, SoleUser},
    {CommandId::SortAndCondense, "&Sort and Condense", Direct, "Sorts and condenses the current collection.", keys(),
     Plain, ValidStationsSoleUser},
    {CommandId::CollectionDataVariables, "Data Variables", Dialog, "Changes the properties of data variables."},
    {CommandId::IdentifyKeyVariables, "Identify Key Variables", Dialog,
     "Identifies and remembers key collection variables.", keys(), Plain, OpenCollection},
    {CommandId::DeleteCurrentStation, "Delete Current Station", Direct,
     "Deletes the current station from the collection.", keys(), Plain, ValidStationsSoleUser},
    {CommandId::DeleteEmptyStations, "Delete Empty Stations", Direct,
     "Deletes empty stations (no data for variable 2 and following) from the collection.", keys(), NoOperation | NoMenu,
     ValidStationsSoleUser},
    {CommandId::DeleteStationSubset, "Delete Station Subset", Direct,
     "Deletes the currently valid stations from the collection (all stations shown in the map).", keys(), Plain,
     ValidStationsSoleUser},
    {CommandId::BrowseInfoFile, "Browse Info File", Direct, "Views the collection info file.", keys(), Plain,
     OpenCollection},
    {CommandId::BrowseInventory, "Browse Inventory", Direct, "Views the collection inventory file."},
    {CommandId::BrowseLogFile, "Browse Log File", Direct, "Views the collection log file."},
    {CommandId::AddLogFileComment, "Add Log File Comment", Direct, "Adds a comment to the collection log file.", keys(),
     Plain, OpenCollection},
    {CommandId::CollectionMetaVariables, "Meta Variables", Dialog, "Changes the properties of meta variables."},
    {CommandId::CollectionProperties, "General", Dialog, "Changes the properties of the current collection."},
    {CommandId::NetCdfSetup, "NetCDF Setup", Dialog, "Changes the setup of the current netCDF file."},
    {CommandId::ClearNetCdfCache, "Clear NetCDF Cache", Direct, "Clears the netCDF cache."},
    {CommandId::ChangePassword, "Change Password", Dialog, "Sets or changes the password for this collection."},
    {CommandId::ConvertToQelcf6, "Convert to QELCF6", Dialog,
     "Converts this collection to the latest collection format QELCF6."},
    {CommandId::CreateSnapshot, "Create Snapshot", Dialog,
     "Copies the current collection to ZIP package for backup or exchange.", keys(), Plain, OwnCollection},
    {CommandId::CreateOverviewPlots, "Create Overview Plots", Direct,
     "Create overview plots showing all data in the collection."},
    // View, filters and variables
    {CommandId::StationFilter, "Station Filter", Dialog, "Changes station filter settings.",
     keys(code(Qt::ALT | Qt::Key_S)), Plain, OpenCollection},
    {CommandId::CustomizeSampleFilter, "Customize Settings", Dialog, "Changes sample filter settings.",
     keys(code(Qt::SHIFT | Qt::Key_S)), Plain, OpenCollection},
    {CommandId::GoodCoverageCriteria, "Good Coverage Criteria", Dialog, "Changes good coverage criteria of collection.",
     keys(), Plain, OpenCollection},
    {CommandId::DerivedVariables, "Derived Variables", Dialog, "Adds, deletes or edits derived variables.",
     keys(code(Qt::ALT | Qt::Key_D)), Plain, OpenCollection},
    {CommandId::IsosurfaceVariables, "Isosurface Variables", Dialog, "Adds, deletes or edits isosurface variables.",
     keys(), Plain, OpenCollection},
    {CommandId::DataVariableProperties, "Properties", Dialog, "Changes the properties of data variables.",
     keys(code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)), Bold},
    {CommandId::WindowLayout, "Window Layout", Direct, "Switches to window layout mode.",
     keys(code(Qt::ALT | Qt::Key_W)), Plain, OpenCollection},
    {CommandId::SaveView, "Save View", Direct, "Saves the current view settings to a file.", keys(), Plain,
     OpenCollection},
    {CommandId::LoadViews, "Load Views", Dialog, "Loads view settings from a file.", keys(code(Qt::SHIFT | Qt::Key_L)),
     Bold, OpenCollection},
    {CommandId::Settings, "Settings", Dialog, "Defines general QEL settings.", keys(), AlwaysEnabled},
    {CommandId::MetaVariableProperties, "Properties", Dialog, "Changes the properties of meta variables.",
     keys(code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)), Bold},
    {CommandId::SaveViewAs, "Save View As", Dialog, "Saves the current view settings to a user specified file.", keys(),
     Plain, OpenCollection},
    {CommandId::BrowseSessionLogFile, "Browse Session Log File", Direct, "Views the QEL session log file."},
    {CommandId::AcceptAllData, "Accept All Data", Direct, "Relaxes the sample filter settings and accepts all data."},
    {CommandId::RejectOutliers, "Reject Outliers", Direct, "Applies sample filter settings that reject outlier data."},
    // Layout templates
    {CommandId::LayoutFullScreenMap, "Full Screen Map", Direct, layoutTip, keys(code(Qt::Key_F8))},
    {CommandId::LayoutOneStation, "1 STATION Window", Direct, layoutTip},
    {CommandId::LayoutTwoStation, "2 STATION Windows", Direct, layoutTip},
    {CommandId::LayoutSixStation, "6 STATION Windows", Direct, layoutTip, keys(code(Qt::Key_F9))},
    {CommandId::LayoutOneScatter, "1 SCATTER Window", Direct, layoutTip},
    {CommandId::LayoutTwoScatter, "2 SCATTER Windows", Direct, layoutTip, keys(code(Qt::Key_F10))},
    {CommandId::LayoutSixScatter, "6 SCATTER Windows", Direct, layoutTip},
    {CommandId::LayoutOneSection, "1 SECTION Window", Direct, layoutTip},
    {CommandId::LayoutTwoSection, "2 SECTION Windows", Direct, layoutTip},
    {CommandId::LayoutThreeSection, "3 SECTION Windows", Direct, layoutTip, keys(code(Qt::Key_F11))},
    {CommandId::LayoutFiveSection, "5 SECTION Windows", Direct, layoutTip},
    {CommandId::LayoutSixSection, "6 SECTION Windows", Direct, layoutTip},
    {CommandId::LayoutOneSurface, "1 SURFACE Window", Direct, layoutTip, keys(code(Qt::Key_F12))},
    {CommandId::LayoutTwoSurface, "2 SURFACE Windows", Direct, layoutTip},
    {CommandId::LayoutThreeSurface, "3 SURFACE Windows", Direct, layoutTip},
    {CommandId::LayoutFiveSurface, "5 SURFACE Windows", Direct, layoutTip},
    {CommandId::LayoutEightSurface, "8 SURFACE Windows", Direct, layoutTip},
    {CommandId::LayoutElevenSurface, "11 SURFACE Windows", Direct, layoutTip},
    {CommandId::LayoutFiveMixed, "5 MIXED Windows", Direct, layoutTip},
    {CommandId::LayoutSurfaceAndScatter, "1 SURFACE + 1 SCATTER Windows", Direct, layoutTip},
    {CommandId::LayoutFromViewFile, "From View File", Direct, layoutTip},
    // Imports
    {CommandId::ImportArgoProfiles, "Profiles", Dialog,
     "Imports new data from Argo profile (v3.1) and synthetic profile (v1.0) netCDF file(s)."},
    {CommandId::ImportArgoTrajectories, "Trajectories", Dialog,
     "Imports new data from Argo trajectory netCDF file(s) (v3.1)."},
    {CommandId::ImportGtspp, "GTSPP", Dialog, "Imports new data from GTSPP netCDF v3.8 and v4.0 file(s)."},
    {CommandId::ImportMedAtlas, "MedAtlas Formats", Dialog,
     "Imports new data from Medatlas profile and time series data file(s)."},
    {CommandId::ImportCollection, "QEL Collection", Dialog, "Imports new data from other QEL collection(s)."},
    {CommandId::ImportCora, "CORA netCDF v3.0", Dialog, "Imports new data from Coriolis CORA netCDF v3.0 file(s)."},
    {CommandId::ImportSeaDataNet, "SeaDataNet Formats", Dialog,
     "Imports new data from SeaDataNet QEL spreadsheet and/or NetCDF file(s)."},
    {CommandId::ImportSeaBirdCnv, "Sea-Bird CNV", Dialog, "Imports new data from Sea-Bird CNV file(s)."},
    {CommandId::ImportSpreadsheet, "QEL Spreadsheet", Dialog, "Imports new data from QEL spreadsheet ASCII file(s)."},
    {CommandId::ImportWhpBottle, "WHP Bottle (exchange format)", Dialog,
     "Imports new data from WHP bottle file(s) (exchange format)."},
    {CommandId::ImportWhpCtd, "WHP CTD (exchange format)", Dialog,
     "Imports new data from WHP CTD file(s) (exchange format)."},
    {CommandId::ImportWorldOceanDatabase, "World Ocean Database", Dialog,
     "Imports new data from NOAA NCEI World Ocean Database file(s) (WOD18 only)."},
    {CommandId::ImportGosud, "GOSUD netCDF v3", Dialog, "Imports new data from GOSUD netCDF v3 file(s)."},
    {CommandId::ImportGocd, "GOCD", Dialog, "Imports new data from GOCD netCDF v2.0 file(s).", keys(), NoMenu},
    // Exports
    {CommandId::ExportQel3Listing, "QEL 3.0 Listing", Dialog,
     "Exports the currently valid stations to an QEL3.0 exchange format file.", keys(), NoOperation | NoMenu,
     ValidStations},
    {CommandId::ExportQel4Listing, "QEL 4.x Listing", Dialog,
     "Exports the currently valid stations to an QEL4.x exchange format file.", keys(), NoOperation | NoMenu,
     ValidStations},
    {CommandId::ExportSpreadsheet, "QEL Spreadsheet File", Dialog,
     "Exports the currently valid stations to an QEL spreadsheet file.", keys(), Plain, ValidStations},
    {CommandId::ExportCollection, "QEL Collection", Dialog,
     "Exports the currently valid stations to a new QEL collection.", keys(), Plain, ValidStations},
    {CommandId::ExportIsosurfaceData, "Isosurface Data", Dialog,
     "Exports all isosurface values to a single ASCII file.", keys(), Plain, ValidStations},
    {CommandId::ExportNetCdf, "NetCDF File", Dialog, "Exports the currently valid stations to a netCDF file.", keys(),
     Plain, ValidStations},
    {CommandId::ExportWhpBottle, "Bottle", Dialog,
     "Exports the currently valid stations to a WHP bottle file (exchange format).", keys(), Plain, ValidStations},
    {CommandId::ExportWhpCtd, "CTD", Dialog, "Exports the currently valid stations to WHP CTD files (exchange format).",
     keys(), Plain, ValidStations},
    {CommandId::ExportSdnAggregatedCollection, "SDN Aggregated QEL Collection", Dialog,
     "Performs SeaDataNet P35 parameter aggregation and exports the aggregated data of the currently valid "
     "stations to a new QEL collection."},
    {CommandId::ExportWindowData, "X, Y, Z Window Data", Dialog,
     "Exports the X, Y, Z data of all plot windows to ASCII files.", keys(), Plain, ValidStations},
    {CommandId::ExportWindowDataAsReference, "X, Y, Z Window Data as Reference", Dialog,
     "Exports the X, Y, Z data of all plot windows to ASCII files. These data can later be used as reference data "
     "for 'Difference from Reference' derived variables.",
     keys(), Plain, ValidStations},
    {CommandId::View3D, "3D View", Direct, "Produces a 3D view with Tervolux."},
    {CommandId::ExportStationMetadata, "Station Meta Data", Dialog,
     "Exports the meta data of currently valid stations to an QEL spreadsheet file.", keys(), Plain, ValidStations},
    {CommandId::ExportStationHistory, "Station History", Dialog,
     "Exports the history records of currently valid stations to a file."},
    {CommandId::ExportSdnHarmonizedCollection, "SDN Harmonized QEL Collection", Dialog,
     "Performs SeaDataNet unit conversions and exports the converted data of the currently valid stations to a new "
     "QEL collection."},
    {CommandId::ExportSdnTransposedSpreadsheet, "SDN Transposed Spreadsheet File", Dialog,
     "Exports the currently valid stations to a SDN transposed spreadsheet file."},
    // Tools and checks
    {CommandId::FindDuplicateStations, "Find Duplicate Stations", Dialog,
     "Finds duplicate stations and writes results to file. Only the current station set is searched.", keys(), Plain,
     ValidStations},
    {CommandId::BoxAveraging, "Box Averaging", Dialog,
     "Calculates average Z-variable values (mean+-sdev) for longitude, latitude, depth boxes."},
    {CommandId::GeostrophicFlows, "Geostrophic Flows", Dialog, "Calculates section geostrophic flows."},
    {CommandId::Estimation3D, "3D Estimation", Dialog,
     "Estimates Z-variable values for longitude, latitude, depth points."},
    {CommandId::OceanCalculator, "Ocean Calculator", Dialog, "Invokes the Ocean Calculator.", keys(),
     Bold | AlwaysEnabled},
    {CommandId::GridFileGenerator, "Grid File Generator", Dialog, "Invokes the QEL grid file generator.", keys(), Plain,
     Idle},
    {CommandId::RangeCheck, "Range Check", Dialog,
     "Finds samples inside or outside specified bounds and allows manual or automatic editing. Only the currently "
     "selected stations shown in the map are scanned.",
     keys(), Plain, ValidStations},
    {CommandId::CompareDataAvailability, "Compare Data Availability", Dialog,
     "Compares data availability of the current collection with another collection.", keys(), Plain, OwnCollection},
    {CommandId::InheritViewFiles, "Inherit View File(s)", Dialog,
     "Inherits view files for the current collection from another collection.", keys(), Plain, OwnCollection},
    {CommandId::SpikeCheck, "Spike Check", Dialog,
     "Finds spike samples and allows manual or automatic editing. Only the currently selected stations shown in "
     "the map are scanned.",
     keys(), Plain, ValidStations},
    // Help
    {CommandId::UsersGuide, "User's Guide", Direct, "Browses the QEL User's Guide.",
     keys(standard(QKeySequence::HelpContents)), AlwaysEnabled},
    {CommandId::HowToCite, "How to Cite QEL", Direct, "Shows how to cite QEL in your publications.", keys(),
     AlwaysEnabled},
    {CommandId::About, "About QEL", Direct, "Shows the QEL version and installation information.", keys(),
     AlwaysEnabled},
    {CommandId::VisitWebsite, "Visit QEL Website", Direct, "Visits the QEL website.", keys(), AlwaysEnabled},
    {CommandId::SendBugReport, "Send Bug Report", Direct, "Shows how to prepare a bug report.", keys(), AlwaysEnabled},
    {CommandId::GettingStarted, "Getting Started", Direct, "Views the QEL Getting Started document.", keys(),
     AlwaysEnabled},
    {CommandId::HowToGuide, "HowTo Guide", Direct, "Views the QEL HowTo document.", keys(), AlwaysEnabled},
    {CommandId::LicenseAgreement, "QEL License Agreement", Direct, "Shows the QEL license agreement.", keys(),
     AlwaysEnabled},
    {CommandId::RecentChanges, "Recent Changes", Direct, "Shows a list of recent code changes.", keys(), AlwaysEnabled},
    {CommandId::CheckForUpdates, "Check for Updates", Direct, "Checks the QEL website for software updates.", keys(),
     AlwaysEnabled},
    // Pick list
    {CommandId::AddToPickList, "Add Current Station to Pick List", Direct,
     "Adds the current station to the list of picked stations.",
     keys(code(Qt::Key_Plus), code(Qt::Key_Enter), code(Qt::Key_Return))},
    {CommandId::RemoveFromPickList, "Remove Current Station from Pick List", Direct,
     "Removes the current station from the list of picked stations.",
     keys(code(Qt::Key_Minus), standard(QKeySequence::Delete), code(Qt::Key_Backspace))},
    {CommandId::ClearPickList, "Clear Pick List", Direct, "Clears the list of picked stations."},
    {CommandId::EditPickList, "Edit Pick List", Dialog, "Opens the pick list managing dialog.", keys(),
     Bold | AlwaysEnabled},
    // New graphics objects
    {CommandId::AddAnnotation, "&Annotation", Direct, "Adds a text annotation.", keys(code(Qt::CTRL | Qt::Key_A)),
     Plain, OpenCollection},
    {CommandId::AddLine, "&Line", Direct, "Adds a straight line.", keys(), Plain, OpenCollection},
    {CommandId::AddRectangle, "&Rectangle", Direct, "Adds a rectangle.", keys(), Plain, OpenCollection},
    {CommandId::AddEllipse, "&Ellipse", Direct, "Adds an ellipse or circle.", keys(), Plain, OpenCollection},
    {CommandId::AddPolyline, "Polyli&ne", Direct, "Adds a polyline.", keys(), Plain, OpenCollection},
    {CommandId::AddPolygon, "Polyg&on", Direct, "Adds a filled polygon.", keys(), Plain, OpenCollection},
    {CommandId::AddSymbol, "&Symbol", Direct, "Adds a symbol.", keys(), Plain, OpenCollection},
    {CommandId::AddSymbolSet, "S&ymbol Set", Direct, "Selects a data subset and associates a symbol."},
    {CommandId::AddGobFile, "&GOB File", Dialog, "Adds graphics objects from a GOB file.", keys(), Plain,
     OpenCollection},
    {CommandId::AddCdtFile, "&CDT File", Dialog, "Adds graphics objects from a CDT file."},
    {CommandId::AddShapefile, "&Shapefile", Dialog, "Adds graphics objects from a Shapefile."},
    // Current graphics object, then the current window's stacking
    {CommandId::ObjectProperties, "Properties", Dialog, "Edits properties of the current graphics object.",
     keys(code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)), Bold},
    {CommandId::ExportObject, "Export Object", Dialog, "Exports current graphics object to a file."},
    {CommandId::CopyObject, "Copy Object", Direct, "Creates a copy of current graphics object.",
     keys(standard(QKeySequence::Copy))},
    {CommandId::DeleteObject, "Delete Object", Direct, "Deletes the current graphics object.",
     keys(standard(QKeySequence::Delete), code(Qt::Key_Backspace))},
    {CommandId::DeleteAllObjects, "Delete All Objects", Direct, "Deletes all graphics objects of this window.", keys(),
     AlwaysEnabled},
    {CommandId::ObjectUp, "Move Up", Direct, "Moves the current graphics object towards the foreground."},
    {CommandId::ObjectDown, "Move Down", Direct, "Moves the current graphics object towards the background."},
    {CommandId::ObjectToForeground, "Move to Foreground", Direct,
     "Moves the current graphics object to the foreground."},
    {CommandId::ObjectToBackground, "Move to Background", Direct,
     "Moves the current graphics object to the background."},
    {CommandId::ManageGraphicsObjects, "Manage Graphics Objects", Dialog,
     "Manages the graphics objects of the current window or canvas."},
    {CommandId::WindowUp, "Move Up", Direct, "Moves the current window towards the foreground.", keys(), NoMenu},
    {CommandId::WindowDown, "Move Down", Direct, "Moves the current window towards the background.", keys(), NoMenu},
    {CommandId::WindowToForeground, "Move to Foreground", Direct, "Moves the current window to the foreground."},
    {CommandId::WindowToBackground, "Move to Background", Direct, "Moves the current window to the background."},
    // Sections
    {CommandId::RemoveSection, "Remove Section", Direct, "Aborts section definition and setup."},
    {CommandId::DefineSection, "Define Section", Direct,
     "Defines a new section along a user specified track. L-MSE click adds current point, R-MSE click removes "
     "closest point. Press ENTER to accept or ESC to abort."},
    {CommandId::LoadSection, "Load Section", Dialog, "Loads a section from file."},
    {CommandId::SectionProperties, "Section Properties", Dialog,
     "Changes the section title, width and section coordinate (e.g., distance, longitude, latitude).", keys(), Bold},
    {CommandId::SaveSectionAs, "Save Section As", Dialog, "Saves the current section in a file."},
    {CommandId::ExportSectionBathymetry, "Section Bathymetry", Dialog,
     "Exports the section bathymetry to a graphics object file."},
    {CommandId::ExportSectionStationLabels, "Section Station Labels", Dialog,
     "Exports the section station labels to a graphics object file."},
    // Animations
    {CommandId::AnimateTime, "Metadata Time", Dialog,
     "Produces an animation by moving the station selection time period range."},
    {CommandId::AnimateTimeOfYear, "Metadata Time of Year", Dialog,
     "Produces an animation by moving the station selection time season range."},
    {CommandId::AnimateIsosurface, "Isosurface", Dialog, "Produces an animation by moving the isosurface."},
    {CommandId::AnimateVariableRange, "Variable Range", Dialog, "Produces an animation by moving a variable range."},
    // Axes, zoom, window layout and current station
    {CommandId::XVariable, "X-Variable", Direct, "Selects a new X variable for this data window.",
     keys(code(Qt::Key_X))},
    {CommandId::YVariable, "Y-Variable", Direct, "Selects a new Y variable for this data window.",
     keys(code(Qt::Key_Y))},
    {CommandId::ZVariable, "Z-Variable", Direct, "Selects a new Z variable for this data window.",
     keys(code(Qt::Key_Z))},
    {CommandId::Zoom, "Zoom", Direct, ""},
    {CommandId::SetRanges, "Set Ranges", Direct, "Sets ranges of the X, Y, and Z axis of this data window."},
    {CommandId::FullRange, "Full Range", Direct, "Sets the axis ranges of this window to full range.",
     keys(code(Qt::CTRL | Qt::Key_F))},
    {CommandId::ZZoom, "Z-Zoom", Direct,
     "Zooms into the color bar of current plot. Drag red zoom window with the mouse, press ENTER to accept or ESC "
     "to abort."},
    {CommandId::FullRangeAllWindows, "Full Range All Windows", Direct,
     "Sets the axis ranges of all windows to full range.", keys(code(Qt::CTRL | Qt::Key_F))},
    {CommandId::MoveResizeWindow, "&Move / Resize", Direct, "Moves and/or resizes the current window.",
     keys(code(Qt::CTRL | Qt::Key_R))},
    {CommandId::DeleteWindow, "Delete Window", Direct, "Deletes the current window.",
     keys(standard(QKeySequence::Delete), code(Qt::Key_Backspace))},
    {CommandId::CreateWindow, "Create New Window", Direct,
     "Creates a new window based on the current window's characteristics."},
    {CommandId::CreateOverlayWindow, "Create Overlay Window", Direct,
     "Creates a new overlay window for the current window."},
    {CommandId::StationByAccessionNumber, "Accession Number", Dialog,
     "Selects a new current station by accession number.", keys(code(Qt::Key_Period))},
    {CommandId::StationByName, "Name", Dialog,
     "Selects a new current station by cruise label, station label and station type.", keys(), Plain, Stations},
    {CommandId::StationById, "Station ID", Dialog, "Selects a new current station by station ID.",
     keys(code(Qt::Key_NumberSign)), Plain, Stations},
    {CommandId::SampleById, "Current Sample by ID", Dialog, "Selects a new current sample by internal sample number.",
     keys(), Plain, Idle},
    {CommandId::FullDomain, "Full Domain", Direct, "Sets the map domain to the collection full domain.",
     keys(code(Qt::CTRL | Qt::Key_F)), Plain, Stations},
    {CommandId::AutoZoomOut, "Auto-Zoom Out", Direct, "Zooms out and automatically enlarges the X and Y ranges.",
     keys(standard(QKeySequence::ZoomOut))},
    {CommandId::AutoZoomIn, "Auto-Zoom In", Direct, "Zooms into area at current mouse position.",
     keys(standard(QKeySequence::ZoomIn))},
    {CommandId::ValidDomain, "Valid Domain", Direct, "Sets the map domain to the region covered by the valid stations.",
     keys(), Plain, Stations},
    {CommandId::AcceptLayout, "Accept", Direct, "Accepts the current settings and leaves window layout mode.",
     keys(code(Qt::Key_Enter), code(Qt::Key_Return))},
    {CommandId::Cancel, "Cancel", Direct, "Discards any layout changes and leaves window layout mode.",
     keys(code(Qt::Key_Escape))},
    {CommandId::AvailabilityInformation, "Availability Information", Direct,
     "Shows data availability information for the entire collection, current station set, current cruise and "
     "current station.",
     keys(), Plain, OwnCollection},
    {CommandId::CruiseInformation, "Cruise Information", Direct, "Shows information about the current cruise.", keys(),
     Plain, OpenCollection},
    {CommandId::BrowseStationHistory, "Browse Station History", Direct, "Views the history records for this station."},
    // Windows, data and variables
    {CommandId::CurrentWindowProperties, "Properties", Dialog, "",
     keys(code(Qt::ALT | Qt::Key_P), code(Qt::CTRL | Qt::ALT | Qt::Key_P)), Bold},
    {CommandId::GlobalMap, "Global Map", Direct, "Produces a global map."},
    {CommandId::ClipboardCopy, "Clipboard Copy", Direct, "Copies the data of the current plot to the clipboard.",
     keys(standard(QKeySequence::Copy))},
    {CommandId::Estimation2D, "2D Estimation", Dialog,
     "Estimates Z-values at user-specified X-Y points using gridding parameters of the current plot."},
    {CommandId::ExportContourLines, "Contour Lines", Dialog, "Exports the contour lines to a graphics object file."},
    {CommandId::ExportSampleDots, "Sample Dots", Dialog, "Exports the sample dots to a graphics object file."},
    {CommandId::EditMetadata, "Edit Metadata", Dialog, "Edits the metadata of the current station.",
     keys(code(Qt::SHIFT | Qt::Key_E)), Plain, Editing},
    {CommandId::EditData, "Edit Data", Dialog, "Edits the data values of the current variable.",
     keys(code(Qt::SHIFT | Qt::Key_E))},
    {CommandId::Estimation1D, "1D Estimation", Dialog, ""},
    {CommandId::AddSample, "Add New Sample", Dialog, "Adds a new sample to the current station.", keys(), Plain,
     Editing},
    {CommandId::DeleteSample, "Delete Current Sample", Direct,
     "Deletes the current sample and all its data and quality flag values."},
    {CommandId::FindOutliers, "Find Outliers (Field Check)", Dialog,
     "Finds outlier Z-values and allows manual or automatic editing."},
    {CommandId::ExportSelectionPolygon, "Selection Polygon", Dialog,
     "Exports the station selection polygon to a graphics object file."},
    {CommandId::ExportStationDots, "Station Dots", Dialog, "Exports the station dots to a graphics object file."},
    {CommandId::EditSampleData, "Edit Sample Data", Dialog, "Edits the data values of the current sample.", keys(),
     Plain, Editing},
    {CommandId::EditInfoValue, "Edit Info Value", Dialog, "Edits the data info value of the current variable."},
    {CommandId::DefinePatch, "Define Patch", Direct,
     "Lets the user specify a X-Y polygon patch. The polygon is closed automatically."},
    {CommandId::MetaVariableDisplayOrder, "Display Order", Dialog,
     "Changes the order of metavariables in the display list.", keys(), NoOperation | NoMenu, OpenCollection},
    {CommandId::DataVariableDisplayOrder, "Display Order", Dialog,
     "Changes the order of variables in the display list.", keys(), Plain, OpenCollection},
    {CommandId::Isopycnals, "Isopycnals", Dialog, "Selects potential or neutral density isolines for current plot."},
    {CommandId::ListFileGenerator, "List File Generator", Dialog, "Invokes the QEL list file generator.", keys(), Plain,
     Idle},
    {CommandId::Statistics, "Statistics", Dialog,
     "Shows the mean, standard deviation, minimum, maximum and the data histograms for the current plot.",
     keys(code(Qt::Key_F4)), Bold},
    {CommandId::Gazetteer, "Gazetteer", Dialog, "Sets gazetteer settings and switches gazetteer on/off."},
    {CommandId::MacroEditor, "Macro Editor", Dialog, "Invokes the QEL macro editor.", keys(), Plain, Idle},
    {CommandId::PaletteEditor, "Palette Editor", Direct, "Invokes the QEL palette editor.", keys(),
     NoOperation | NoMenu, Idle},
    {CommandId::Redraw, "Redraw", Direct, "", keys(code(Qt::Key_F5))},
    {CommandId::CollectMetaStrings, "Collect String Values", Direct,
     "Constructs the alphabetically sorted unique string value list for this meta variable and the current station "
     "set."},
    {CommandId::CollectDataStrings, "Collect String Values", Direct,
     "Constructs the alphabetically sorted unique string value list for this data variable and the current station "
     "set."},
    // Quality flags of the current sample and station
    {CommandId::AssignSampleQualityFlag, "Assign Sample Quality Flag", Direct,
     "Assigns the sample quality flag value for this sample."},
    {CommandId::AssignStationQualityFlag, "Assign Station Quality Flag", Direct,
     "Assigns the station quality flag value for this station."},
    // View tabs
    {CommandId::CloseView, "Close This View", Direct, "Closes this view.", keys(), AlwaysEnabled},
    {CommandId::CloseOtherViews, "Close Other Views", Direct, "Closes other views."},
    {CommandId::ReloadView, "Reload View", Direct, "Reloads this view from file.", keys(), AlwaysEnabled},
    // Undo
    {CommandId::UndoAll, "Undo All Changes", Direct, "Undo All Changes", keys(code(Qt::ALT | Qt::Key_Z)), Bold},
};

} // namespace

// Gives the whole table in the order it is written, with no filtering: rows flagged NoMenu or
// NoOperation are included, so a caller building menus has to test the flags itself. The reference
// is to one shared vector, so no copy is made per call and addresses of its rows may be kept.
const std::vector<Row>& rows()
{
    // Built once, at the first call, and C++ guarantees that this happens only once even if
    // several threads arrive together. The vector is const and is never resized afterwards, which
    // is what keeps the pointers handed out by row valid. The length comes from the array itself,
    // so a new row needs no count to be updated.
    static const std::vector<Row> all(std::begin(allRows), std::end(allRows));
    // Returning the static by reference is sound because it outlives the call; it lasts until the
    // program's static objects are destroyed.
    return all;
}

// Finds the row of an id by walking the table from its start, so the cost grows with the number of
// rows. Should an id ever stand in two rows, the first one wins and the second is never found this
// way. The pointer belongs to the shared vector: the caller must not delete it and can hold on to
// it while the program runs.
const Row* row(CommandId id)
{
    // The loop variable has to be a reference. Its address is what gets returned, and with a copy
    // per round that address would point to an object that is gone as soon as the function ends.
    for (const Row& r : rows())
        if (r.id == id)
            return &r;
    // An id that has no row ends here, so callers have to test for null before they read a field.
    // Adding a CommandId without adding a row leads to this result at run time, not to a compile
    // error.
    return nullptr;
}

// Collects the ids whose values lie from first to last, both ends included. The comparison uses
// the enum's numeric order, so the meaning of a range depends on how CommandId is declared: an
// enumerator placed between the two ends joins the range as soon as it has a row. Equal ends give
// that single id if it is in the table, and a first greater than last gives nothing.
std::vector<CommandId> idsBetween(CommandId first, CommandId last)
{
    // Filled in table order, not in the order of the enum values. If New and Open both fall in the
    // range, New comes first because its row does, whatever their numbers are.
    std::vector<CommandId> ids;
    // All rows are visited, with no early stop once an id beyond last is met, because the table is
    // not required to be sorted by id. Rows are grouped by topic and can be rearranged without
    // changing which ids are found, only their order. Flags are not looked at, so commands marked
    // NoMenu are collected too.
    for (const Row& r : rows())
        if (r.id >= first && r.id <= last)
            ids.push_back(r.id);
    // May be empty. Ids of the range that have no row are missing from it, so its size can be
    // smaller than the distance between the two ends, and row finds a match for each id in it.
    return ids;
}

// Makes the label to display, adding an ellipsis when the row's ending is Dialog. "&Open" with
// Dialog becomes "&Open…", while "&Close" with Direct stays "&Close". This is why labels in the
// table are written without dots: typing them there would show them twice.
QString text(const Row& row)
{
    // The literal is decoded as UTF-8 into a new string, so appending to it leaves the table
    // untouched. An ampersand stays in the text: Qt menus take it as the mark of the mnemonic
    // letter, but a place that shows plain text would display it. The ellipsis added below is the
    // single character U+2026, so comparing the result with a label ending in three dots fails.
    QString text = QString::fromUtf8(row.text);
    if (row.ending == Dialog)
        text += QChar(0x2026);
    // The name here means the local string, which hides the function of the same name, just as the
    // parameter row hides the lookup function inside this body.
    return text;
}

// Turns the packed keys of a row into sequences Qt can bind, in slot order. AddToPickList gives
// three: plus, Enter and Return; the last two are both listed because Qt reports the keypad's
// Enter and the main Return as different keys. The order matters to a caller passing the list to
// QAction::setShortcuts, which treats the first as the primary shortcut. Standard keys depend on
// the platform, so the result can differ between systems for the same row.
QList<QKeySequence> keySequences(const Row& row)
{
    // Starts empty and stays so for a row without shortcuts; that is an ordinary result and not an
    // error. Equal sequences are not merged, so a standard key that resolves to the same key as a
    // fixed one in the row appears twice.
    QList<QKeySequence> list;
    // Every slot is looked at, even after an unused one, so a gap in the middle would not hide a
    // shortcut that follows it.
    for (const Key& key : row.keys.list) {
        // Declared inside the loop so that each slot begins with an empty sequence. If it lived
        // outside, a slot that sets nothing could add the previous slot's key a second time.
        QKeySequence sequence;
        // There is no default branch. A kind added later without a case of its own would leave the
        // sequence empty, and the test after the switch would drop it without a message, so a new
        // kind needs a case here as well as a helper above.
        switch (key.kind) {
        case Key::None:
            // Inside a switch, continue acts on the surrounding loop: it goes on to the next slot
            // and skips the test and the append below. A break would only leave the switch.
            continue;
        case Key::Standard:
            // The cast back to StandardKey selects the constructor that asks the platform for its
            // binding. Without it the int would go to the constructor for key codes, and the
            // number of the standard key would be taken for an unrelated key. When the platform
            // has several bindings for a standard key, this constructor takes just the first, so
            // the others are not bound through this list.
            sequence = QKeySequence(QKeySequence::StandardKey(key.value));
            break;
        case Key::Code:
            // The int constructor reads modifiers and key from the one number, giving a sequence
            // of a single stroke: Qt::CTRL | Qt::ALT | Qt::Key_P is Ctrl+Alt+P pressed together.
            // On macOS, Qt by default maps Qt::CTRL to the Command key, so fixed codes also follow
            // that convention.
            sequence = QKeySequence(key.value);
            break;
        }
        // A standard key can have no binding on the running platform, and Qt then returns an empty
        // sequence. It is left out so that callers receive only sequences that can be pressed.
        // Later ones move up: if the second of three slots came out empty, the list would hold the
        // first and the third, so a position in the list is not a slot number.
        if (!sequence.isEmpty())
            list << sequence;
    }
    // Holds between none and three sequences, one at most for each slot of the row. It is built
    // anew at each call, so the caller may change its copy without affecting the catalogue.
    return list;
}

} // namespace Commands
