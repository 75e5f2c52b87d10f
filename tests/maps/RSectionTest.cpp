#include "maps/RSection.h"

#include "collection/QEL.h"
#include "datawindows/RValidStatSet.h"

#include <gtest/gtest.h>

TEST(RSection, CoordinateOfAStationAlongTheSection)
{
    RValidStatSet valid;
    for (int id : {40, 7, 12, 99})
        valid.append(id);
    RSection section;
    EXPECT_EQ(section.coordinateValue(7), QEL::missDOUBLE);
    section.validStations = &valid;
    // Positions 2, 1 and 3 of the valid stations, in ascending coordinate.
    section.stationIndexes = {2, 1, 3, 8};
    section.coordinateValues = {0.0, 150.5, 320.0};
    const struct
    {
        int stationId;
        double coordinate;
    } cases[]
        = {{12, 0.0}, {7, 150.5}, {99, 320.0}, {40, QEL::missDOUBLE}, {-1, QEL::missDOUBLE}, {5, QEL::missDOUBLE}};
    for (const auto& c : cases)
        EXPECT_EQ(section.coordinateValue(c.stationId), c.coordinate) << c.stationId;
    section.stationIndexes.clear();
    EXPECT_EQ(section.coordinateValue(12), QEL::missDOUBLE);
}
