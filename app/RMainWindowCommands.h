#pragma once

// The rows of the single-id command table, grouped by menu; each group registers its rows on the
// window. Every row looks the collection and the view up when it runs.

class RCollection;
class RMainWindow;
class RView;

void addFileCommands(RMainWindow& window);
void addCollectionCommands(RMainWindow& window);
void addViewCommands(RMainWindow& window);
void addImportExportCommands(RMainWindow& window);
void addHelpCommands(RMainWindow& window);
// The variable display order and the good-coverage criteria.
void addOrderCommands(RMainWindow& window);

// The canvas's current window: -1 the canvas (also before the pointer was located), 0 the map,
// k data window k.
int currentWindowId(RMainWindow& window);
// Redraw and redraw as modified.
void redraw(RMainWindow& window);
void redrawModified(RMainWindow& window);
// The dock windows show their items again from scratch.
void refreshDockContents(RMainWindow& window);
