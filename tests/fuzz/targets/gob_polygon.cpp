// The first polygon of a graphics-object file, read as the station filter loads it and handed to the
// view's filter.
#include "FuzzTarget.h"

#include "gobjects/GobRecordScan.h"
#include "gobjects/RGObject.h"
#include "maps/MapWindowFixture.h"
#include "util/GeoHelpers.h"

#include <cstdio>
#include <memory>
#include <vector>

QUELARA_FUZZ_TARGET(gob_polygon)
{
    using maptest::station;
    maptest::MapView view({station("A", "1", 0, 30), station("B", "2", 10, 31)}, -20, 40, 10, 50,
                          RGeographicMap::DefaultProjection, &fuzz::canvas());
    fuzz::Scratch scratch;
    int version = 0;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(
        RGObject::openGobForRead(scratch.write(QStringLiteral("in.gob"), input), &version), &std::fclose);
    if (!file)
        return;
    std::vector<double> x, y;
    if (!readFirstGobPolygon(file.get(), version, x, y) || x.size() < 3)
        return;
    adjustLongitude(-20, 40, x.data(), int(x.size()), QEL::LonRelative);
    view.filter().setPolygon(x.data(), y.data(), int(x.size()));
}
