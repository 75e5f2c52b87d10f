#include "collection/PNetCdfCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "import/RImporter.h"
#include "collection/RNcHyperSlab.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "views/RViewDoc.h"

#include "FileMutations.h"
#include "NcTestFiles.h"
#include "NetCdfEmulation.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

constexpr double miss = -1e10;

struct RealFile
{
    const char* file;
    const char* primary;
    const char* sampleDim;
    // Variables of the python peer after the coordinates the emulation connected: the values
    // and their row sizes.
    QStringList peerArguments;
    const char* values;
    // Damage inside an HDF5 container corrupts the HDF5 library's own heap while it opens the
    // file, which no caller can prevent; such files get truncations only.
    bool hdf5;
};

const RealFile realFiles[] = {
    {"argo/D4902337_219.nc", "PRES", "N_LEVELS", {"TEMP"}, "TEMP", false},
    {"wod/ocldb1570984477.6279_OSD.nc", "z", nullptr, {"Temperature", "Temperature_row_size"}, "Temperature", true},
};

// What python3-netcdf4 reads from the file: one line of tab-separated fields per station.
QList<QStringList> peerStations(const QString& path, const QStringList& arguments)
{
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               QStringList{QStringLiteral(QUELARA_TEST_DATA_DIR "/../import/netcdf/nc_stations.py"), path} + arguments);
    QList<QStringList> stations;
    if (!peer.waitForFinished(120000) || peer.exitCode() != 0) {
        ADD_FAILURE() << "the python3-netcdf4 peer failed: " << peer.readAllStandardError().toStdString();
        return stations;
    }
    for (const QString& line : QString::fromUtf8(peer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        stations.append(line.split('\t'));
    return stations;
}

double peerNumber(const QString& field)
{
    return field.isEmpty() ? miss : field.toDouble();
}

void expectClose(double ours, double theirs, double tolerance, const char* what, int station)
{
    if (theirs == miss || ours == miss)
        EXPECT_EQ(ours, theirs) << what << " of station " << station;
    else
        EXPECT_NEAR(ours, theirs, tolerance) << what << " of station " << station;
}

int dataVarNamed(const QELCollection& handle, const char* name)
{
    for (int i = 0; i < handle.dataVarCount(); ++i)
        if (handle.dataVar(i)->nameLabel() == QLatin1String(name))
            return i;
    return -1;
}

// A collection over path with the emulation made in code; false when it does not open.
bool openEmulated(QELCollection& handle, const QString& path, const QString& root, const RealFile& f,
                  std::unique_ptr<QELCollectionInfo>& description)
{
    description = netCdfSourceDescription();
    std::unique_ptr<RNetCdfFileReader> reader = emulatedNetCdfReader(path, f.primary, description.get(), f.sampleDim);
    if (!reader)
        return false;
    auto* storage = new PNetCdfCollection(path, root);
    handle.setCollection(storage);
    if (handle.open(QEL::ReadOnly) != QEL::CollReadOnly)
        return false;
    if (!storage->setFileReader(reader.get(), description.get()))
        return false;
    reader.release();
    return true;
}

// Every station of handle against what python3-netcdf4 reads from path.
void expectStationsOfPeer(QELCollection& handle, const QString& path, const RealFile& f)
{
    auto* reader = dynamic_cast<RNetCdfFileReader*>(handle.collection()->netCdfFileReader());
    ASSERT_NE(reader, nullptr);
    ASSERT_GE(reader->lonVarID, 0);
    ASSERT_GE(reader->latVarID, 0);
    ASSERT_GE(reader->timeVarID, 0);
    const auto nameOf = [reader](int var) { return QString::fromUtf8(reader->variables[size_t(var)]->name); };
    const QList<QStringList> expected = peerStations(
        path, QStringList{nameOf(reader->lonVarID), nameOf(reader->latVarID), nameOf(reader->timeVarID)}
            + f.peerArguments);
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_EQ(handle.stationCount(), expected.size());
    const int values = dataVarNamed(handle, f.values);
    ASSERT_GE(values, 0);
    for (int s = 0; s < handle.stationCount(); ++s) {
        const QStringList& peer = expected[s];
        QELStation station(&handle, 1000);
        ASSERT_EQ(station.readData(s), QEL::NoErr);
        reader->setStation(s);
        RNcHyperSlab slab;
        double lon = 0, lat = 0;
        reader->getCurrentPos(&lon, &lat, slab);
        expectClose(lon, peerNumber(peer.value(0)), 1e-4, "longitude", s);
        expectClose(lat, peerNumber(peer.value(1)), 1e-4, "latitude", s);
        expectClose(reader->getCurrentTime(slab), peerNumber(peer.value(2)), 1e-5, "time", s);
        const double* ours = station.data(handle.dataVar(values), false);
        const int theirCount = peer.size() - 3;
        if (theirCount == 0)
            continue;
        ASSERT_TRUE(ours) << "station " << s;
        ASSERT_GE(station.sampleCount(), theirCount) << "station " << s;
        for (int i = 0; i < theirCount; ++i)
            expectClose(ours[i], peerNumber(peer[3 + i]), 1e-5, f.values, s);
    }
    // The cruise summary is the file's.
    EXPECT_EQ(reader->userFileName(), QFileInfo(path).fileName());
}

// The file at path opened with the emulation made in code.
void expectEmulatedStationsOfPeer(const QString& path, const RealFile& f)
{
    QELCollection handle;
    std::unique_ptr<QELCollectionInfo> description;
    ASSERT_TRUE(openEmulated(handle, path, QFileInfo(path).path() + "/", f, description));
    expectStationsOfPeer(handle, path, f);
}

// The emulation made in code goes into a view document; the importer opens the file from it as
// a user does with a saved view.
void expectViewDocumentStationsOfPeer(const QString& path, const RealFile& f)
{
    const QString viewFile = QFileInfo(path).path() + "/emulation.xview";
    {
        RCollection made(path);
        made.open(QEL::ReadOnly);
        std::unique_ptr<QELCollectionInfo> description = netCdfSourceDescription();
        std::unique_ptr<RNetCdfFileReader> reader
            = emulatedNetCdfReader(path, f.primary, description.get(), f.sampleDim);
        ASSERT_TRUE(reader);
        ASSERT_TRUE(made.setFileReader(reader.get(), description.get()));
        reader.release();
        QDomDocument document;
        QDomElement root = document.createElement("View");
        root.setAttribute("xview", RViewDoc::supportedVersionList.last());
        document.appendChild(root);
        RViewDoc::storeNCEmulation(&made, document, root);
        ASSERT_FALSE(root.firstChildElement("NetcdfEmulation").isNull());
        ASSERT_TRUE(writeFile(viewFile, document.toByteArray()));
    }

    ScriptedWindow window;
    auto importer = std::make_unique<RImporter>(&window, 137, QString());
    auto collection = std::make_unique<RCollection>(path);
    collection->open(QEL::ReadOnly);
    QString emulationFile = viewFile;
    bool wizardUsed = true;
    ASSERT_TRUE(importer->openNetCdfFile(path, collection.get(), emulationFile, false, wizardUsed));
    EXPECT_FALSE(wizardUsed);
    EXPECT_TRUE(window.asked.isEmpty());
    expectStationsOfPeer(*collection, path, f);
    // The storage owns the reader: the importer goes first.
    importer.reset();
    collection.reset();
}

} // namespace

TEST(NetCdfCollectionRealFiles, StationsEqualWhatPythonNetCdf4Reads)
{
    for (const RealFile& f : realFiles) {
        SCOPED_TRACE(f.file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QFileInfo(f.file).fileName());
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/" + f.file, path));
        expectEmulatedStationsOfPeer(path, f);
    }
}

TEST(NetCdfCollectionRealFiles, EmulationFromAViewDocumentReadsTheSameStations)
{
    for (const RealFile& f : realFiles) {
        SCOPED_TRACE(f.file);
        QTemporaryDir dir;
        const QString path = dir.filePath(QFileInfo(f.file).fileName());
        ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/" + f.file, path));
        expectViewDocumentStationsOfPeer(path, f);
    }
}

// Temperatures packed into unsigned and 64-bit integers: scale and offset of the unpacked type,
// fill, missing and valid values of the packed one, as netCDF-4 files may hold them.
TEST(NetCdfCollectionRealFiles, PackedIntegersOfEveryTypeReadAsPythonNetCdf4Unpacks)
{
    const struct
    {
        const char* type;
        const char* suffix;
        const char* fill;
        const char* validMax;
        const char* above; // a value beyond validMax
    } types[] = {
        {"ushort", "us", "65535", "60000", "60001"},
        {"uint", "u", "4294967295", "60000", "60001"},
        {"ubyte", "ub", "255", "200", "201"},
        // The fill of times written by the field's array libraries.
        {"int64", "ll", "-9223372036854775808", "60000", "60001"},
        {"uint64", "ull", "18446744073709551615", "60000", "60001"},
        {"short", "s", "-32767", "30000", "30001"},
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        const bool narrow = QByteArray(t.type) == "ubyte";
        // Per profile three levels: ordinary values, the fill, the missing value and values
        // beyond valid_max (which hide as missing in python3-netcdf4's masked reading).
        const QByteArray values = narrow
            ? QByteArray("129, 128, 127, 255, 2, 200, 5, 6, 7, 8, 9, 201")
            : "2900, 2800, 2700, " + QByteArray(t.fill) + ", 20, " + t.above + ", 30, 31, 7, 32, 33, 34";
        QByteArray cdl = "netcdf packed {\ndimensions:\n    N_PROF = 4 ;\n    N_LEVELS = 3 ;\nvariables:\n"
                         "    double LONGITUDE(N_PROF) ;\n        LONGITUDE:units = \"degrees_east\" ;\n"
                         "        LONGITUDE:standard_name = \"longitude\" ;\n"
                         "    double LATITUDE(N_PROF) ;\n        LATITUDE:units = \"degrees_north\" ;\n"
                         "        LATITUDE:standard_name = \"latitude\" ;\n"
                         "    double JULD(N_PROF) ;\n        JULD:units = \"days since 1950-01-01 00:00:00\" ;\n"
                         "        JULD:standard_name = \"time\" ;\n"
                         "    float PRES(N_PROF, N_LEVELS) ;\n        PRES:units = \"decibar\" ;\n"
                         "    TYPE TEMP(N_PROF, N_LEVELS) ;\n        TEMP:scale_factor = SCALE ;\n"
                         "        TEMP:add_offset = 10. ;\n        TEMP:_FillValue = FILLSUFFIX ;\n"
                         "        TEMP:missing_value = 7SUFFIX ;\n        TEMP:valid_max = VALIDSUFFIX ;\n"
                         "data:\n    LONGITUDE = -30.5, 10, 20, 30 ;\n    LATITUDE = 45, 46, 47, 48 ;\n"
                         "    JULD = 25000.5, 25001, 25002, 25003 ;\n"
                         "    PRES = 0, 10, 20, 0, 10, 20, 0, 10, 20, 0, 10, 20 ;\n    TEMP = VALUES ;\n}\n";
        cdl.replace("TYPE", t.type)
            .replace("SCALE", narrow ? "0.1" : "0.001")
            .replace("FILL", t.fill)
            .replace("VALID", t.validMax)
            .replace("SUFFIX", t.suffix)
            .replace("VALUES", values);
        QTemporaryDir dir;
        const QString path = ncgenFile(dir.path(), "packed", cdl, "nc4");
        ASSERT_FALSE(path.isEmpty());
        const RealFile f {"packed.nc", "PRES", "N_LEVELS", {"TEMP"}, "TEMP", true};
        expectEmulatedStationsOfPeer(path, f);
        expectViewDocumentStationsOfPeer(path, f);
    }
}

TEST(NetCdfCollectionRealFiles, MutatedSamplesOpenOrFailCleanly)
{
    for (const RealFile& f : realFiles) {
        SCOPED_TRACE(f.file);
        const QByteArray original = fileBytes(sharedDataDir() + "samples/" + f.file);
        ASSERT_FALSE(original.isEmpty());
        for (const FileMutation& m : fileMutations(original, 68, f.hdf5 ? 48 : 24)) {
            if (f.hdf5 && !m.what.startsWith(QLatin1String("truncated")))
                continue;
            SCOPED_TRACE(m.what.toStdString());
            QTemporaryDir dir;
            const QString path = dir.filePath("mutated.nc");
            ASSERT_TRUE(writeFile(path, m.bytes));
            QELCollection handle;
            std::unique_ptr<QELCollectionInfo> description;
            if (!openEmulated(handle, path, dir.path() + "/", f, description))
                continue;
            auto* reader = dynamic_cast<RNetCdfFileReader*>(handle.collection()->netCdfFileReader());
            for (int s = 0; s < std::min(handle.stationCount(), 200); ++s) {
                QELStation station(&handle, 1000);
                station.readData(s);
                for (int v = 0; v < handle.dataVarCount(); ++v)
                    if (handle.dataVar(v)->isNumeric())
                        station.data(handle.dataVar(v), false);
                RNcHyperSlab slab;
                double lon = 0, lat = 0;
                reader->setStation(s);
                reader->getCurrentPos(&lon, &lat, slab);
                reader->getCurrentTime(slab);
            }
        }
    }
}
