#pragma once

class RStationFilter;

// Whether the station map shows the station under the view's filter: the filter's verdict differs
// from its inversion flag, and the station lies inside the map's domain. The station's meta data
// are read into the collection's work station. False without a filter or for a station that
// cannot be read.
bool isShownStation(const RStationFilter* filter, int stationId);
