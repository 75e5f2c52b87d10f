#pragma once

// The main window's commands: the id of every command, the id ranges the dispatcher takes before
// its table, and one row per command telling what its action shows. The ids travel as the
// actions' data and as the command ids the views and the batch runs pass; they keep their numbers.

#include <QKeySequence>
#include <QList>
#include <QString>

#include <vector>

enum class CommandId : int {
    // File
    New = 1,
    Open = 2,
    Close = 3,
    ExecuteBatchFile = 4,
    SaveCanvasAs = 5,
    OpenRemote = 8,
    Exit = 10,
    SaveAsInterruptedMap = 11,
    // Collection
    CopyCollection = 21,
    MoveCollection = 22,
    DeleteCollection = 23,
    SortAndCondense = 24,
    CollectionDataVariables = 25,
    IdentifyKeyVariables = 26,
    DeleteCurrentStation = 27,
    DeleteEmptyStations = 28,
    DeleteStationSubset = 29,
    BrowseInfoFile = 30,
    BrowseInventory = 31,
    BrowseLogFile = 32,
    AddLogFileComment = 33,
    CollectionMetaVariables = 34,
    CollectionProperties = 35,
    NetCdfSetup = 36,
    ClearNetCdfCache = 37,
    ChangePassword = 38,
    ConvertToQelcf6 = 39,
    CreateSnapshot = 40,
    CreateOverviewPlots = 41,
    // View, filters and variables
    StationFilter = 51,
    CustomizeSampleFilter = 52,
    GoodCoverageCriteria = 53,
    DerivedVariables = 54,
    IsosurfaceVariables = 55,
    DataVariableProperties = 56,
    WindowLayout = 57,
    SaveView = 58,
    LoadViews = 59,
    Settings = 60,
    MetaVariableProperties = 61,
    SaveViewAs = 62,
    BrowseSessionLogFile = 63,
    AcceptAllData = 64,
    RejectOutliers = 65,
    // Layout templates
    LayoutFullScreenMap = 79,
    LayoutOneStation = 80,
    LayoutTwoStation = 81,
    LayoutSixStation = 82,
    LayoutOneScatter = 83,
    LayoutTwoScatter = 84,
    LayoutSixScatter = 85,
    LayoutOneSection = 86,
    LayoutTwoSection = 87,
    LayoutThreeSection = 88,
    LayoutFiveSection = 89,
    LayoutSixSection = 90,
    LayoutOneSurface = 91,
    LayoutTwoSurface = 92,
    LayoutThreeSurface = 93,
    LayoutFiveSurface = 94,
    LayoutEightSurface = 95,
    LayoutElevenSurface = 96,
    LayoutFiveMixed = 97,
    LayoutSurfaceAndScatter = 98,
    LayoutFromViewFile = 99,
    // Imports
    ImportArgoProfiles = 121,
    ImportArgoTrajectories = 122,
    ImportGtspp = 123,
    ImportMedAtlas = 124,
    ImportCollection = 125,
    ImportCora = 126,
    ImportSeaDataNet = 127,
    ImportSeaBirdCnv = 128,
    ImportSpreadsheet = 129,
    ImportWhpBottle = 130,
    ImportWhpCtd = 131,
    ImportWorldOceanDatabase = 132,
    ImportGosud = 133,
    ImportGocd = 134,
    // Exports
    ExportQel3Listing = 151,
    ExportQel4Listing = 152,
    ExportSpreadsheet = 153,
    ExportCollection = 154,
    ExportIsosurfaceData = 155,
    ExportNetCdf = 156,
    ExportWhpBottle = 157,
    ExportWhpCtd = 158,
    ExportSdnAggregatedCollection = 159,
    ExportWindowData = 160,
    ExportWindowDataAsReference = 161,
    View3D = 162,
    ExportStationMetadata = 165,
    ExportStationHistory = 166,
    ExportSdnHarmonizedCollection = 167,
    ExportSdnTransposedSpreadsheet = 168,
    // Tools and checks
    FindDuplicateStations = 180,
    BoxAveraging = 181,
    GeostrophicFlows = 182,
    Estimation3D = 183,
    OceanCalculator = 185,
    GridFileGenerator = 186,
    RangeCheck = 187,
    CompareDataAvailability = 188,
    InheritViewFiles = 189,
    SpikeCheck = 190,
    // Help
    UsersGuide = 201,
    HowToCite = 202,
    About = 203,
    VisitWebsite = 204,
    SendBugReport = 205,
    GettingStarted = 206,
    HowToGuide = 207,
    LicenseAgreement = 208,
    RecentChanges = 209,
    CheckForUpdates = 210,
    // Pick list
    AddToPickList = 221,
    RemoveFromPickList = 222,
    ClearPickList = 223,
    EditPickList = 224,
    // New graphics objects
    AddAnnotation = 241,
    AddLine = 242,
    AddRectangle = 243,
    AddEllipse = 244,
    AddPolyline = 245,
    AddPolygon = 246,
    AddSymbol = 247,
    AddSymbolSet = 249,
    AddGobFile = 251,
    AddCdtFile = 252,
    AddShapefile = 253,
    // Current graphics object, then the current window's stacking
    ObjectProperties = 261,
    ExportObject = 262,
    CopyObject = 263,
    DeleteObject = 264,
    DeleteAllObjects = 265,
    ObjectUp = 266,
    ObjectDown = 267,
    ObjectToForeground = 268,
    ObjectToBackground = 269,
    ManageGraphicsObjects = 270,
    WindowUp = 271,
    WindowDown = 272,
    WindowToForeground = 273,
    WindowToBackground = 274,
    // Sections
    RemoveSection = 291,
    DefineSection = 292,
    LoadSection = 293,
    SectionProperties = 294,
    SaveSectionAs = 295,
    ExportSectionBathymetry = 296,
    ExportSectionStationLabels = 297,
    // Animations
    AnimateTime = 311,
    AnimateTimeOfYear = 312,
    AnimateIsosurface = 313,
    AnimateVariableRange = 314,
    // Axes, zoom, window layout and current station
    XVariable = 330,
    YVariable = 331,
    ZVariable = 332,
    Zoom = 336,
    SetRanges = 337,
    FullRange = 338,
    ZZoom = 339,
    FullRangeAllWindows = 341,
    MoveResizeWindow = 342,
    DeleteWindow = 343,
    CreateWindow = 344,
    CreateOverlayWindow = 345,
    StationByAccessionNumber = 346,
    StationByName = 349,
    StationById = 350,
    SampleById = 352,
    FullDomain = 356,
    AutoZoomOut = 357,
    AutoZoomIn = 358,
    ValidDomain = 359,
    AcceptLayout = 366,
    Cancel = 367,
    AvailabilityInformation = 370,
    CruiseInformation = 371,
    BrowseStationHistory = 372,
    // Windows, data and variables
    CurrentWindowProperties = 380,
    GlobalMap = 381,
    ClipboardCopy = 382,
    Estimation2D = 384,
    ExportContourLines = 386,
    ExportSampleDots = 388,
    EditMetadata = 389,
    EditData = 390,
    Estimation1D = 391,
    AddSample = 392,
    DeleteSample = 393,
    FindOutliers = 394,
    ExportSelectionPolygon = 395,
    ExportStationDots = 396,
    EditSampleData = 397,
    EditInfoValue = 398,
    DefinePatch = 400,
    MetaVariableDisplayOrder = 401,
    DataVariableDisplayOrder = 402,
    Isopycnals = 406,
    ListFileGenerator = 410,
    Statistics = 414,
    Gazetteer = 415,
    MacroEditor = 417,
    PaletteEditor = 418,
    Redraw = 419,
    CollectMetaStrings = 420,
    CollectDataStrings = 421,
    // Quality flags of the current sample and station
    AssignSampleQualityFlag = 430,
    AssignStationQualityFlag = 431,
    // View tabs
    CloseView = 500,
    CloseOtherViews = 501,
    ReloadView = 502,
    // Undo
    UndoAll = 800,
};

// A run of ids the dispatcher takes before its table; the offset from first picks the entry.
struct CommandRange
{
    int first;
    int last;
    constexpr bool contains(int id) const { return id >= first && id <= last; }
};

namespace Commands {

// Every command id lies in 0 .. slotCount - 1; the action table has one slot per id.
constexpr int slotCount = 900;

// The recent files, 0 the newest.
constexpr CommandRange recentFiles {600, 619};
// 0 the map, n data window n.
constexpr CommandRange windowProperties {700, 750};
// Undo id - 800 steps, redo id - 829.
constexpr CommandRange undoSteps {801, 820};
constexpr CommandRange redoSteps {830, 849};
// The entries of the quality-flag menu; the id is the scope the collection manager is given.
constexpr CommandRange qualityFlagScopes {432, 489};
// The view tabs, 0 the first.
constexpr CommandRange viewTabs {510, 539};
constexpr CommandRange dispatcherRanges[]
    = {recentFiles, windowProperties, undoSteps, redoSteps, qualityFlagScopes, viewTabs};

// Whether a dispatcher range takes id.
constexpr bool inRange(int id)
{
    for (const CommandRange& range : dispatcherRanges)
        if (range.contains(id))
            return true;
    return false;
}

// Whether id may have a row of the dispatcher's table: a slot that no range takes, not 0.
constexpr bool isSingleId(int id)
{
    return id >= 1 && id < slotCount && !inRange(id);
}

// A key of an action: a standard key of the platform or a key code with its modifiers (not a text,
// whose parsing with the translated modifier names took a fifth of the actions' making).
struct Key
{
    enum Kind { None, Standard, Code } kind = None;
    int value = 0;
};
// At most three keys; the primary key first.
struct Keys
{
    Key list[3];
};

// Commands that open a dialog first show U+2026 after their text.
enum Ending { Direct, Dialog };

enum Flag : unsigned {
    Plain = 0,
    Bold = 1,
    // The action exists, but its id has no row in the dispatcher's table.
    NoOperation = 2,
    // No enabling rule switches it.
    AlwaysEnabled = 4,
    // In no menu and no context menu: a batch run, a key or a button reaches it, or nothing does.
    NoMenu = 8,
};

// When a command is enabled, where that is one of the common states of the program and its
// collection (RMainWindowEnabling.cpp gives each its meaning). OwnRule: a rule of its own there
// switches the command, or none does and the row says AlwaysEnabled.
enum Needs : unsigned char {
    OwnRule,
    // Nothing busy and not in layout mode.
    Idle,
    // The program ready with a collection open.
    OpenCollection,
    // The same, the collection of the program's own formats.
    OwnCollection,
    // The program ready, the collection read-write and this run its only user.
    SoleUser,
    // Not in layout mode, nothing busy, and this run the collection's only writer.
    Editing,
    // A collection open with at least one station.
    Stations,
    // The program ready with valid stations on the map.
    ValidStations,
    // The same, and this run the collection's only writer.
    ValidStationsSoleUser,
    needsCount
};

// One command: its action's text without the ending, status tip and keys (the primary key first;
// several commands share a key, and the enabling rules and the key-release handling keep them
// apart), its marks and the state it needs.
struct Row
{
    CommandId id;
    const char* text;
    Ending ending;
    const char* statusTip;
    Keys keys = {};
    unsigned flags = Plain;
    Needs needs = OwnRule;
};

// Every command whose action is made at start, grouped as its ids group.
const std::vector<Row>& rows();
// Null for an id without a row.
const Row* row(CommandId id);
// The ids of the rows from first to last, in id order.
std::vector<CommandId> idsBetween(CommandId first, CommandId last);
// The text with its ending.
QString text(const Row& row);
// A standard key the platform does not bind is left out.
QList<QKeySequence> keySequences(const Row& row);

} // namespace Commands
