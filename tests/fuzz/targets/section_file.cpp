// Section files (".sec"), read into the map window's section as the section loader does, then
// implemented over the stations the map shows, as the section window does.
#include "FuzzTarget.h"

#include "maps/MapWindowFixture.h"
#include "maps/RSection.h"

namespace {

// One view for the run, its stations chosen once by the map's first drawing: a view costs more
// than most inputs.
maptest::MapView& keptView()
{
    static maptest::MapView* const view = [] {
        using maptest::station;
        auto* made = new maptest::MapView(
            {station("A", "1", 0, 30), station("A", "2", 10, 30, 2006), station("B", "3", 20, 31, 2007)}, -20, 40, 10,
            50, RGeographicMap::DefaultProjection, &fuzz::canvas());
        made->capture();
        RMainWindowServices::install(nullptr);
        return made;
    }();
    return *view;
}

// The section back as a new view has it when an input is done, so that the next one finds it so
// and libFuzzer finds no more allocations than releases (which it takes for a leak and checks).
struct ClearedAfterUse
{
    RSection& section;
    ~ClearedAfterUse() { section.clear(); }
};

} // namespace

QUELARA_FUZZ_TARGET(section_file)
{
    maptest::MapView& view = keptView();
    const maptest::InstalledWhileUsed installed(view);
    fuzz::Scratch scratch;
    RSection& section = view.map->section;
    const ClearedAfterUse cleared {section};
    if (section.read(scratch.write(QStringLiteral("in.sec"), input)))
        section.implement();
    if (fuzz::notesWanted()) {
        QString stations;
        for (int k = 0; k < section.stationIndexes.size(); ++k)
            stations += QStringLiteral(" %1@%2")
                            .arg(section.stationIndexes.at(k))
                            .arg(section.coordinateValues.at(k), 0, 'g', 10);
        fuzz::note(QStringLiteral("defined %1 implemented %2 nodes %3 band %4 stations%5")
                       .arg(section.defined)
                       .arg(section.implemented)
                       .arg(section.nodeCount)
                       .arg(section.polygonCount)
                       .arg(stations));
    }
}
