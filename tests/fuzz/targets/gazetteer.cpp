// Gazetteer files, loaded as the view's gazetteer and painted over its map window as the view
// paints it on the canvas.
#include "FuzzTarget.h"

#include "app/RCanvas.h"
#include "gobjects/RGazetteer.h"
#include "maps/MapWindowFixture.h"

namespace {

// One view for the run: a view costs more than most inputs.
maptest::MapView& keptView()
{
    static maptest::MapView* const view = [] {
        auto* made = new maptest::MapView({}, -20, 40, 10, 50, RGeographicMap::DefaultProjection, &fuzz::canvas());
        RMainWindowServices::install(nullptr);
        return made;
    }();
    return *view;
}

// The view's gazetteer for one input: gone when the input is done, so that the next one finds the
// view without (and libFuzzer finds no more allocations than releases, which it takes for a leak
// and checks).
class GazetteerOfOneInput
{
public:
    GazetteerOfOneInput(maptest::MapView& view, const QString& path)
        : view(view), gazetteer(new RGazetteer(view.map, path, stSquare, 6, 0.9, 12))
    {
        view.view.gazetteer = gazetteer;
    }
    ~GazetteerOfOneInput()
    {
        view.view.gazetteer = nullptr;
        delete gazetteer;
    }
    GazetteerOfOneInput(const GazetteerOfOneInput&) = delete;
    GazetteerOfOneInput& operator=(const GazetteerOfOneInput&) = delete;

    maptest::MapView& view;
    RGazetteer* const gazetteer;
};

} // namespace

QUELARA_FUZZ_TARGET(gazetteer)
{
    maptest::MapView& view = keptView();
    const maptest::InstalledWhileUsed installed(view);
    fuzz::Scratch scratch;
    const GazetteerOfOneInput loaded(view, scratch.write(QStringLiteral("in.gzt"), input));
    RGazetteer* gazetteer = loaded.gazetteer;
    RCanvas& canvas = fuzz::canvas();
    view.map->paintGazetteer(canvas.painter(), canvas.capturePixmap());
    canvas.endPainting();
    if (fuzz::notesWanted()) {
        const QRect bounds = gazetteer->RGObject::boundingRect;
        fuzz::note(QStringLiteral("features %1 marks %2 pieces %3 bounds %4 %5 %6 %7")
                       .arg(gazetteer->size())
                       .arg(gazetteer->markX.size())
                       .arg(gazetteer->pieces.size())
                       .arg(bounds.x())
                       .arg(bounds.y())
                       .arg(bounds.width())
                       .arg(bounds.height()));
    }
}
