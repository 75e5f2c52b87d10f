#pragma once

// The rows of the single-id command table, grouped by menu; each group registers its rows on the
// window. Every row looks the collection and the view up when it runs.

#include <memory>

class RCollection;
class RConfig;
class RMainWindow;
class RView;

void addFileCommands(RMainWindow& window);
void addCollectionCommands(RMainWindow& window);
void addViewCommands(RMainWindow& window);
void addImportExportCommands(RMainWindow& window);
void addHelpCommands(RMainWindow& window);
void addGobExportCommands(RMainWindow& window);
// The P35-aggregated export after its downloads, and the requested update check.
void addDownloadCommands(RMainWindow& window);
void addVariableCommands(RMainWindow& window);
// The canvas tools, window layout mode and the collection's general properties.
void addCanvasCommands(RMainWindow& window);
// Cruise information and data availability.
void addDockCommands(RMainWindow& window);
// The variable display order and the good-coverage criteria.
void addOrderCommands(RMainWindow& window);
// The analysis tools, graphics-object files, animations, windows, station editors and view tabs.
void addToolCommands(RMainWindow& window);

// The canvas's current window: -1 the canvas (also before the pointer was located), 0 the map,
// k data window k.
int currentWindowId(RMainWindow& window);
// Redraw and redraw as modified.
void redraw(RMainWindow& window);
void redrawModified(RMainWindow& window);
// The dock windows show their items again from scratch.
void refreshDockContents(RMainWindow& window);
// The dock windows' tables are built anew: current station, current sample, isosurface values.
void rebuildDockLists(RMainWindow& window);
// Every data window of the view loads its data again.
void reloadAllWindows(RView* view);
// The collection settings of the group "Recent"; the file is written when the object goes, if an
// entry changed.
std::unique_ptr<RConfig> collectionSettings(RCollection* collection);
