#pragma once

// Snapshots of the window's state for the enabling rules.

#include "app/RMainWindowEnabling.h"
#include "datawindows/RDataWindow.h"
#include "util/AppStatus.h"
#include "util/QEL.h"

// A QELCF6 collection opened read-write by this run alone, ready, its view with a map and two
// data windows, the pointer over the shown map, the map showing ten valid stations.
inline ActionEnabling::Terms readyTerms()
{
    ActionEnabling::Terms t;
    t.status = AppStatus::Ready;
    t.window = 0;
    t.open = true;
    t.format = QELCF6;
    t.readWrite = true;
    t.userCount = 1;
    t.stationCount = 10;
    t.tabCount = 1;
    t.view = true;
    t.map = true;
    t.dataWindowCount = 2;
    t.validCount = 10;
    t.windowExists = true;
    t.windowVisible = true;
    t.readWriteNow = true;
    return t;
}

// The pointer over data window 1, shown and holding loaded data.
inline void overDataWindow(ActionEnabling::Terms& t)
{
    t.window = 1;
    t.windowExists = true;
    t.windowVisible = true;
    t.dataWindow = true;
    t.dwScope = RDataWindow::SCATTER;
    t.dwPointCount = 40;
}
