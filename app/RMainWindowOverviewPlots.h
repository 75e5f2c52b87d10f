#pragma once

class RMainWindow;

// "Create Overview Plots": writes the overview views of the open collection and their command
// file, then runs the command file, which exports every overview as a GIF image beside the
// collection file. False without a collection or when the run failed.
bool createOverviewPlots(RMainWindow& window);
