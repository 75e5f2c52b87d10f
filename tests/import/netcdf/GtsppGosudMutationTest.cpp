#include "import/netcdf/RGosudFileReader.h"
#include "import/netcdf/RGtsppFileReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "FileMutations.h"
#include "GosudTestFiles.h"
#include "GtsppTestFiles.h"
#include "NcTestFiles.h"
#include "TestFiles.h"
#include "TestPaths.h"

namespace {

// Far more stations than any fixture holds: a damaged count must not make the reader deliver
// stations beyond what its file can hold.
constexpr int stationLimit = 100000;

// Analysis, preparation and every station through the reader interface; the number of stations
// read, or -1 for a refused file.
template<typename Run> int importAll(Run& run, const QString& path)
{
    if (!run.analyze(path))
        return -1;
    int stations = 0;
    while (!run.reader->isAtEnd() && stations < stationLimit) {
        run.reader->readStation(&run.station, &run.messages);
        ++stations;
    }
    run.reader->performPostReadActions(&run.messages);
    EXPECT_LT(stations, stationLimit);
    return stations;
}

struct GosudPrepared : GosudRun
{
    bool analyze(const QString& path) { return GosudRun::analyze(path) && prepare(); }
};

} // namespace

TEST(GtsppGosudMutation, DamagedFilesAreRefusedOrReadNeverCrashOrRunAway)
{
    QTemporaryDir dir;
    GtsppFile chars;
    chars.flagType = "char";
    GtsppFile pressures;
    pressures.zUnits = "decibars";
    pressures.flagType = "byte";
    GosudFile gosud;
    gosud.steps = 40;
    struct Source
    {
        QString path;
        bool gosud;
    };
    std::vector<Source> sources = {
        {ncgenFile(dir.path(), "gtspp", gtsppCdl({}), "classic"), false},
        {ncgenFile(dir.path(), "gtspp-chars", gtsppCdl(chars), "classic"), false},
        {ncgenFile(dir.path(), "gtspp-pressures", gtsppCdl(pressures), "classic"), false},
        {ncgenFile(dir.path(), "gosud", gosudCdl(gosud), "classic"), true},
    };
    for (const QString& path : ncSampleFiles("gosud"))
        sources.push_back({path, true});

    uint32_t seed = 70;
    for (const Source& source : sources) {
        ASSERT_FALSE(source.path.isEmpty());
        const QByteArray original = fileBytes(source.path);
        ASSERT_FALSE(original.isEmpty()) << source.path.toStdString();
        const QString path = dir.filePath(QStringLiteral("mutated.nc"));
        for (const FileMutation& m : fileMutations(original, seed++, 48)) {
            SCOPED_TRACE(source.path.toStdString() + ": " + m.what.toStdString());
            ASSERT_TRUE(writeFile(path, m.bytes));
            if (source.gosud) {
                GosudPrepared run;
                importAll(run, path);
            } else {
                GtsppRun run;
                importAll(run, path);
            }
        }
    }
}
