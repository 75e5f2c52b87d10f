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

namespace {

// One view for the run: a view costs more than most inputs.
maptest::MapView& keptView()
{
    static maptest::MapView* const view = [] {
        using maptest::station;
        auto* made = new maptest::MapView({station("A", "1", 0, 30), station("B", "2", 10, 31)}, -20, 40, 10, 50,
                                          RGeographicMap::DefaultProjection, &fuzz::canvas());
        RMainWindowServices::install(nullptr);
        return made;
    }();
    return *view;
}

// The filter without a polygon when an input is done, as the next one must find it (and so that
// libFuzzer finds no more allocations than releases, which it takes for a leak and checks).
struct PolygonDroppedAfterUse
{
    RStationFilter& filter;
    ~PolygonDroppedAfterUse() { filter.setPolygon(static_cast<const double*>(nullptr), nullptr, 0); }
};

} // namespace

QUELARA_FUZZ_TARGET(gob_polygon)
{
    maptest::MapView& view = keptView();
    const maptest::InstalledWhileUsed installed(view);
    const PolygonDroppedAfterUse dropped {view.filter()};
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
    const int kept = view.filter().setPolygon(x.data(), y.data(), int(x.size()));
    if (fuzz::notesWanted())
        fuzz::note(QStringLiteral("version %1 points %2 kept %3").arg(version).arg(x.size()).arg(kept));
}
