// Section files (".sec"), read into the map window's section as the section loader does, then
// implemented over the view's stations as the section window does.
#include "FuzzTarget.h"

#include "maps/MapWindowFixture.h"
#include "maps/RSection.h"

QUELARA_FUZZ_TARGET(section_file)
{
    using maptest::station;
    maptest::MapView view({station("A", "1", 0, 30), station("A", "2", 10, 30, 2006), station("B", "3", 20, 31, 2007)}, -20, 40,
                          10, 50, RGeographicMap::DefaultProjection, &fuzz::canvas());
    fuzz::Scratch scratch;
    RSection& section = view.map->section;
    if (section.read(scratch.write(QStringLiteral("in.sec"), input)))
        section.implement();
}
