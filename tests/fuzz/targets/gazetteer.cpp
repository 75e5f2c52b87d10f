// Gazetteer files, loaded into a map window's gazetteer and drawn over the map.
#include "FuzzTarget.h"

#include "gobjects/RGazetteer.h"
#include "maps/MapWindowFixture.h"

QUELARA_FUZZ_TARGET(gazetteer)
{
    fuzz::Scratch scratch;
    maptest::MapView view({}, -20, 40, 10, 50, RGeographicMap::DefaultProjection, &fuzz::canvas());
    RGazetteer gazetteer(view.map, scratch.write(QStringLiteral("in.gzt"), input), stSquare, 6, 0.9, 12);
    view.capture();
}
