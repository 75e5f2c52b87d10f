/*
 * Runs RCollection on collections in a temporary directory, in the QELCF5, QELCF6 and generic
 * formats, and on a netCDF collection fed by a reader that makes up its data in memory. Opening,
 * or for netCDF handing over the reader, creates the members the collection adds to its storage,
 * such as the work station and the key variable info. Closing saves changed settings and releases
 * those members, so the tests reread settings after close(). Stored and derived data variables are
 * addressed through one range of ids, and derived ones exist while a derived variable set is
 * attached.
 */
#include "collops/RCollection.h"

#include "CollectionFixture.h"
#include "collection/PCollection.h"
#include "collection/PNetCdfCollection.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCoverageChecker.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "derived/RDrvdVarSet.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "util/RConfig.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace {
using V = QELVariable;
using fixture::VarSpec;

// The position in this list is the variable's id: 0 is the depth, 1 the temperature and 2 the text
// variable. The tests rely on these numbers.
const QList<VarSpec> profileVars
    = {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Instrument", "", V::TEXT, 0}};

// Makes a derived variable on the heap with the unit "u", which shows in labels as "Ratio [u]".
// The inputs are ids of stored or derived variables. The result is meant to be handed to
// appendDerivedVar, which takes it over.
RDrvdVariable* derived(DRVDVART::VarType kind, const QString& name, const QVector<int>& inputs = {})
{
    QEL::Status status = QEL::NoErr;
    QString message;
    return new RDrvdVariable(status, message, nullptr, name, "u", kind, 2, inputs, {}, {}, {}, nullptr);
}

// These stand outside the class because the base constructor needs them before any member of
// WatchedVariable is initialised.
QEL::Status watchedStatus = QEL::NoErr;
QString watchedMessage;

// Tells when it is deleted.
class WatchedVariable : public RDrvdVariable
{
public:
    // The flag is held by reference and written in the destructor, so it must outlive the
    // variable.
    explicit WatchedVariable(bool& deleted)
        : RDrvdVariable(watchedStatus, watchedMessage, nullptr, "Watched", "u", DRVDVART::RATIO, 2, {}, {}, {}, {},
                        nullptr),
          deleted(deleted)
    {
    }
    ~WatchedVariable() override { deleted = true; }

private:
    bool& deleted;
};

// A netCDF file of two stations of three samples, in memory.
class TwoStationReader : public RNetCdfFileReader
{
public:
    // Status 0 is netCDF's code for no error. Data variables 0 and 1 are mapped to the netCDF
    // variables of the same numbers.
    TwoStationReader()
    {
        ncStatus = 0;
        dataVarMap = {{0, 0}, {1, 1}};
    }
    bool setupEmulation(QELCollectionInfo* info) override { return info != nullptr; }
    int setStation(int) override { return 3; }
    bool extractMetaValues(QELStation*, int) override { return true; }
    // Selects samples 0 to 2, and the returned number matches the slab's count.
    int setHyperSlabCurrStatAllSmpls(int, RNcHyperSlab& slab) override
    {
        slab.start[0] = 0;
        slab.count[0] = 3;
        return 3;
    }
    // Values tell the variable and the sample: for n = 3, netCDF variable 0 gives 0, 1, 2 and
    // variable 1 gives 10, 11, 12.
    int getData(int ncVar, RNcHyperSlab&, int n, double* out) override
    {
        for (int i = 0; i < n; ++i)
            out[i] = ncVar * 10 + i;
        return n;
    }
    int getTextData(int, RNcHyperSlab&, int, char*) override { return 0; }
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab&) override
    {
        *lon = 10;
        *lat = 20;
    }
    double getCurrentTime(RNcHyperSlab&) override { return 730000.5; }
    // At least one count is written even when there are no variables, so the caller never reads an
    // unset first entry.
    int stationCount(int& pos, int* counts) override
    {
        pos = 0;
        // One count per netCDF variable, as many as the storage passes room for.
        std::fill(counts, counts + std::max<size_t>(variables.size(), 1), 2);
        return 2;
    }
    QString getNcString(const QELVariable*, int) override { return QString(); }
};

// Each test gets its own object and so its own directory, which lets tests use the same file names
// without meeting each other's files.
class RCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // An open QELCF5 collection of the variables given.
    std::unique_ptr<RCollection> openCf5(const QString& name, const QList<VarSpec>& vars = profileVars,
                                         QELCollection::DataField field = QELCollection::Ocean,
                                         QELCollection::DataType type = QELCollection::Profiles)
    {
        // The file is created on the first call for a name and reused afterwards. The variables,
        // field and type given matter just for that first call, so collections of different
        // make-up need different names.
        const QString path = dir.filePath(name + ".qel");
        if (!QFile::exists(path)) {
            EXPECT_EQ(fixture::createCf5(path, vars, field, type), QEL::NoErr);
        }
        auto coll = std::make_unique<RCollection>(path);
        EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        return coll;
    }

    // Collections are locals of the test bodies and are gone before this member removes the
    // directory with their files.
    QTemporaryDir dir;
};
} // namespace

TEST_F(RCollectionTest, OpenCreatesTheMembersAndCloseReleasesThem)
{
    auto coll = openCf5("Members");
    EXPECT_EQ(coll->format(), QELCF5);
    EXPECT_EQ(coll->formatAsString(), "QELCF5");
    ASSERT_NE(coll->station(), nullptr);
    EXPECT_EQ(coll->station()->collection(), coll.get());
    EXPECT_NE(coll->keyVarInfo(), nullptr);
    EXPECT_EQ(coll->ncFileReader(), nullptr);

    // Opening again keeps the members.
    RStation* work = coll->station();
    EXPECT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
    EXPECT_EQ(coll->station(), work);

    // The set is a local of the test, so the collection must not delete it. It is also destroyed
    // before coll, being declared later, and close() has to drop the pointer to it by then.
    RDrvdVarSet set;
    coll->setDerivedVarSet(&set);
    coll->close();
    EXPECT_EQ(coll->station(), nullptr);
    EXPECT_EQ(coll->keyVarInfo(), nullptr);
    EXPECT_EQ(coll->derivedVarSet(), nullptr);
    EXPECT_FALSE(coll->isOpen());
    // Nothing changed: the settings file is left alone.
    EXPECT_FALSE(QFileInfo::exists(coll->settingsFilePath()));
    // Closing twice must be harmless.
    coll->close();
    EXPECT_FALSE(coll->isOpen());
    EXPECT_EQ(coll->station(), nullptr);

    // A collection never opened: close leaves everything alone.
    RCollection never(dir.filePath("Members.qel"));
    never.close();
    EXPECT_EQ(never.station(), nullptr);
    // A failed open must not leave members behind.
    EXPECT_EQ(never.open(QEL::NoAccess), QEL::CollOpenErr);
    EXPECT_EQ(never.station(), nullptr);
}

TEST_F(RCollectionTest, Cf6CollectionOpensWithItsMembers)
{
    const QString path = dir.filePath("Six.qel");
    {
        // The creating object lives in a block of its own, so it is gone before the file is opened
        // by a second one.
        RCollection maker(path);
        QELVarPtrList metas = RCollection::qelcf6StandardMetaVars();
        QList<QELVariable*> datas
            = {new V("Pressure", "dbar", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
        // The caller keeps the variables passed to create and frees them afterwards.
        ASSERT_EQ(maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                               QELQualityFlagSet::QEL),
                  QEL::NoErr);
        metas.clear();
        qDeleteAll(datas);
    }
    RCollection coll(path);
    EXPECT_EQ(coll.format(), QELCF6);
    EXPECT_EQ(coll.collectionInventory(), nullptr);
    // With this flag off the storage does not build its own inventory, which leaves room for the
    // application's one at open.
    EXPECT_FALSE(coll.collection()->createInventoryOnOpen);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    ASSERT_NE(coll.station(), nullptr);
    ASSERT_NE(coll.keyVarInfo(), nullptr);
    ASSERT_NE(coll.coverageChecker(), nullptr);
    // The application's inventory, not a plain one made by the storage.
    ASSERT_NE(coll.collectionInventory(), nullptr);
    EXPECT_TRUE(coll.collectionInventory()->isLoaded());
    // The qualified call uses the storage class's own accessor, so this shows that both levels
    // hold the same inventory object.
    EXPECT_EQ(coll.QELCollection::collectionInventory(), coll.collectionInventory());
    EXPECT_EQ(coll.metaVarCount(), 15);
    EXPECT_EQ(coll.commentsDir(), dir.filePath("Six.Data/misc/comments/"));
    // Besides answering, a match records variable 0 as the pressure variable. That record is what
    // the last check of this test finds in the saved settings.
    EXPECT_TRUE(coll.isPressureVariable(0));

    RStation st(&coll, 10);
    ASSERT_EQ(fixture::appendStation(coll, st, "C6", {{5, 10}, {2, 1}}, 2), QEL::NoErr);
    EXPECT_NE(coll.nextAccessionNumber(), QEL::missUINT32);
    // Text and index must lead back to each other.
    const uint32_t index = coll.insertStringPoolString("pooled text");
    EXPECT_EQ(coll.stringPoolStringIndex("pooled text"), index);
    EXPECT_EQ(coll.stringPoolString(index), "pooled text");
    coll.finishImport({"import.txt"}, "someone");
    int total = 0;
    // A null list with length 0 means all stations. The vector holds the number of values per data
    // variable, the total the number of samples: one station with two samples gives 2 and 2, total
    // 2.
    EXPECT_EQ(coll.dataCounts(total, nullptr, 0), QVector<int>({2, 2}));
    EXPECT_EQ(total, 2);
    EXPECT_TRUE(fixture::fileLines(dir.filePath("Six.Data/logfile")).last().contains("\tIMPORT\timport.txt"));

    // Coverage goes through the member checker; criteria changed in the run are saved at close.
    std::vector<double> depths, temps;
    // Ten samples, from 0 to 90 in steps of 10 with values falling from 20 to 11, make a profile
    // that is covered well.
    for (int i = 0; i < 10; ++i) {
        depths.push_back(10.0 * i);
        temps.push_back(20.0 - i);
    }
    ASSERT_EQ(fixture::appendStation(coll, st, "C6", {depths, temps}, 10), QEL::NoErr);
    EXPECT_FALSE(coll.hasGoodCoverage(nullptr, 1, 0, QEL::missDOUBLE));
    // Station 0 has just two samples, at 5 and 10, and fails; station 1 has the ten evenly spaced
    // ones and passes.
    const struct
    {
        int station;
        bool good;
    } coverage[] = {{0, false}, {1, true}};
    for (const auto& c : coverage) {
        // Coverage is judged on the data loaded into the work station, so the station has to be
        // read first. The collection and the station must give the same answer.
        ASSERT_EQ(coll.station()->readData(c.station), QEL::NoErr);
        EXPECT_EQ(coll.hasGoodCoverage(coll.station(), 1, 0, QEL::missDOUBLE), c.good) << c.station;
        EXPECT_EQ(coll.station()->hasGoodCoverage(1, 0, QEL::missDOUBLE), c.good) << c.station;
    }
    coll.coverageChecker()->setVals(1, 10, 500, 1, 900);

    coll.close();
    EXPECT_EQ(coll.station(), nullptr);
    EXPECT_EQ(coll.coverageChecker(), nullptr);
    EXPECT_EQ(coll.collectionInventory(), nullptr);
    // A new checker on the closed collection has no memory of the values set above, so finding
    // them shows that close() wrote them out.
    RCoverageChecker criteria(&coll);
    int minVals = 0, minPerc = 0;
    double gapAtMin = 0, gapSlope = 0, gapMax = 0;
    criteria.vals(minVals, minPerc, gapAtMin, gapSlope, gapMax);
    EXPECT_EQ(minVals, 1);
    EXPECT_EQ(minPerc, 10);
    EXPECT_DOUBLE_EQ(gapMax, 900);
    // With an empty callback nobody can be asked, so the 0 comes from the settings file.
    RKeyVarInfo saved(dir.filePath("Six.Data/settings"), 2);
    EXPECT_EQ(saved.varID(KVPressure, RKeyVarInfo::IdentifyCallback()), 0);
}

TEST_F(RCollectionTest, NetCdfFileOpensReadOnlyAndGetsItsMembersWithTheReader)
{
    // The format follows from the file name's ending; none of these files exists.
    for (const char* name : {"argo.nc", "grid.grd", "old.cdf"}) {
        RCollection coll(dir.filePath(name));
        EXPECT_EQ(coll.format(), NETCDF) << name;
        EXPECT_EQ(coll.formatAsString(), "NETCDF");
        EXPECT_NE(dynamic_cast<PNetCdfCollection*>(coll.collection()), nullptr);
    }
    RCollection coll(dir.filePath("argo.nc"));
    EXPECT_TRUE(coll.commentsDir().isNull());
    EXPECT_EQ(coll.miscDir(), dir.filePath("argo.Data/misc/"));
    EXPECT_EQ(coll.ncFileReader(), nullptr);
    EXPECT_FALSE(coll.setImporter(nullptr));

    // Here CollReadOnly comes with a collection that stays closed. The reader handed over below is
    // what opens a netCDF collection.
    EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::CollReadOnly);
    EXPECT_FALSE(coll.isOpen());
    EXPECT_EQ(coll.station(), nullptr);
    EXPECT_EQ(coll.keyVarInfo(), nullptr);

    QELVarPtrList metas = RCollection::qelcf6StandardMetaVars();
    QELVarPtrList datas;
    datas.append(new V("Pressure", "dbar", V::BASIC, 1, V::FLOAT));
    datas.append(new V("Temperature", "degC", V::BASIC, 3, V::FLOAT));
    QELCollectionInfo definition(metas, datas, 0, {}, QELCollection::Ocean, QELCollection::Profiles,
                                 QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    // From the definition and the reader together the collection gets its members and its station
    // count of 2; there is no file behind it.
    auto* reader = new TwoStationReader;
    ASSERT_TRUE(coll.setFileReader(reader, &definition));
    EXPECT_EQ(coll.ncFileReader(), reader);
    EXPECT_TRUE(coll.isOpen());
    EXPECT_NE(coll.station(), nullptr);
    EXPECT_NE(coll.keyVarInfo(), nullptr);
    ASSERT_NE(coll.collectionInventory(), nullptr);
    EXPECT_TRUE(coll.collectionInventory()->isNetCdf());
    EXPECT_EQ(coll.stationCount(), 2);
    // Stations indexed anew by the emulation.
    coll.setStationCount(1);
    EXPECT_EQ(coll.stationCount(), 1);
    coll.close();
    EXPECT_EQ(coll.station(), nullptr);

    // Any other storage refuses a reader.
    auto cf5 = openCf5("NoReader");
    // A local object, so a storage that refuses the reader must not keep or delete it.
    TwoStationReader other;
    EXPECT_FALSE(cf5->setFileReader(&other, &definition));
    EXPECT_EQ(cf5->ncFileReader(), nullptr);
}

TEST_F(RCollectionTest, DirectoriesFollowTheFormat)
{
    auto coll = openCf5("Dirs");
    const QString base = dir.filePath("Dirs.Data/");
    EXPECT_EQ(coll->miscDir(), base + "misc/");
    EXPECT_EQ(coll->gObjectsDir(), base + "gobjects/");
    EXPECT_EQ(coll->patchesDir(), base + "patches/");
    EXPECT_EQ(coll->viewsDir(), base + "views/");
    EXPECT_EQ(coll->commentsDir(), base + "misc/comments/");
    EXPECT_EQ(coll->cruiseReportDir(), base + "misc/cruise_reports/");
    // The two file paths use the platform's separators, whereas the directories keep forward
    // slashes and end in one.
    EXPECT_EQ(coll->logFilePath(), QDir::toNativeSeparators(base + "logfile"));
    EXPECT_EQ(coll->infoFilePath(), QDir::toNativeSeparators(base + "info"));
    // For QELCF6 the data go to a directory named after the collection, "/d/c.Data/", while a
    // generic collection uses the directory of its file.
    EXPECT_EQ(RCollection::baseDirectory(QELCF6, "/d/", "c"), "/d/c.Data/");
    EXPECT_EQ(RCollection::baseDirectory(QELGENERIC, "/d/", "c"), "/d/");

    ASSERT_TRUE(QDir().mkpath(coll->viewsDir()));
    // Views are told by their ending, so the .txt file must not be listed.
    for (const char* file : {"a.xview", "b.cfg", "c.txt"}) {
        QFile f(coll->viewsDir() + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList views = coll->savedViews();
    // The order in which a directory is listed is not part of what is checked.
    views.sort();
    EXPECT_EQ(views, QStringList({"a.xview", "b.cfg"}));

    RCollection generic(dir.filePath("gen.var"), QELCollection::genericTemplateText);
    EXPECT_EQ(generic.format(), QELGENERIC);
    EXPECT_TRUE(generic.commentsDir().isNull());
    EXPECT_TRUE(generic.cruiseReportDir().isNull());
}

TEST_F(RCollectionTest, StoredAndDerivedVariablesShareOneIdSpace)
{
    auto coll = openCf5("Ids");
    EXPECT_EQ(coll->dataVarIdList(true, false), QList<int>({0, 1, 2}));
    EXPECT_TRUE(coll->dataVarIdList(false, true).isEmpty());
    // The first id for derived variables, which leads nowhere while no set is attached.
    EXPECT_EQ(coll->dataVar(32000), nullptr);
    // Without a set the handed-over variable is freed.
    bool deleted = false;
    EXPECT_EQ(coll->appendDerivedVar(new WatchedVariable(deleted), QEL::missINT32), -1);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(coll->derivedVarId(DRVDVART::RATIO), QEL::missINT32);
    EXPECT_EQ(coll->deleteDerivedVar(-1), 0);

    RDrvdVarSet set;
    coll->setDerivedVarSet(&set);
    // A missing id asks for the next free one, and the first of these is 32000.
    EXPECT_EQ(coll->appendDerivedVar(derived(DRVDVART::RATIO, "Ratio", {1, 0}), QEL::missINT32), 32000);
    // The wish for id 32005 is not followed: a latitude gets an id from a range of its own, here
    // 100001. It does not use up a number of the other range, so the next variable becomes 32001.
    EXPECT_EQ(coll->appendDerivedVar(derived(DRVDVART::LATITUDE, "Lat"), 32005), 100001);
    // Takes the derived variable 32000 as input, which makes a chain from stored variable 1 over
    // Ratio to Twice. The lookups and deletions below depend on it.
    EXPECT_EQ(coll->appendDerivedVar(derived(DRVDVART::EXPRESSION, "Twice", {32000}), QEL::missINT32), 32001);

    EXPECT_EQ(coll->dataVar(1)->nameLabel(), "Temperature");
    ASSERT_NE(coll->dataVar(32000), nullptr);
    EXPECT_EQ(coll->dataVar(32000)->nameLabel(), "Ratio");
    EXPECT_EQ(coll->dataVar(32000), coll->derivedVar(32000));
    EXPECT_EQ(coll->dataVar(3), nullptr);
    // Stored ids come first, then derived ones by rising id and not by order of adding: Twice was
    // added after Lat but has the lower id.
    EXPECT_EQ(coll->dataVarIdList(true, true), QList<int>({0, 1, 2, 32000, 32001, 100001}));
    EXPECT_EQ(coll->dataVarIdList(false, true), QList<int>({32000, 32001, 100001}));
    EXPECT_EQ(coll->dataVarPtrList(true, true).size(), 6);
    EXPECT_EQ(coll->totalDataVarCount(), 6);
    // The text variable 2 is left out, as it has no numbers to display.
    EXPECT_EQ(coll->isovarDisplayVarIDList(), QList<int>({0, 1, 32000, 32001, 100001}));
    EXPECT_EQ(coll->varFromIdentifier(RVarIdentifier(32001, RVarIdentifier::DataVar)), coll->dataVar(32001));
    EXPECT_EQ(coll->varFromIdentifier(RVarIdentifier(0, RVarIdentifier::MetaVar)), coll->metaVar(0));
    EXPECT_EQ(coll->varFromIdentifier(RVarIdentifier(0, RVarIdentifier::IsoVar)), nullptr);

    // Numbered lists mark derived variables by the prefix of their own full label, not by an id.
    EXPECT_EQ(coll->dataVarLabels(true, true, false, true),
              QStringList({"   1: Depth [m]", "   2: Temperature [degC]", "   3: Instrument", "drvd: Ratio [u]",
                           "drvd: Twice [u]", "drvd: Lat [u]"}));
    EXPECT_EQ(coll->dataVarLabels(false, true, false, false), QStringList({"Ratio [u]", "Twice [u]", "Lat [u]"}));
    EXPECT_EQ(coll->metaVarLabels({3, 4}, false, false),
              QStringList({"Longitude [degrees_east]", "Latitude [degrees_north]"}));

    QVector<int> inputs = {1, 0};
    EXPECT_EQ(coll->derivedVar(DRVDVART::RATIO, &inputs), coll->derivedVar(32000));
    QVector<int> swapped = {0, 1};
    // The order of the inputs counts, so the same two ids swapped do not match.
    EXPECT_EQ(coll->derivedVar(DRVDVART::RATIO, &swapped), nullptr);
    QList<int> children;
    // Finds dependents at any depth: 32000 uses variable 1 directly, 32001 just through 32000.
    coll->getChildDerivedVarIDs({1}, children);
    EXPECT_EQ(children, QList<int>({32000, 32001}));

    // Deleting a stored input's dependents cascades through the derived ones.
    EXPECT_EQ(coll->deleteDerivedVars({1}), 2);
    EXPECT_EQ(coll->dataVarIdList(false, true), QList<int>({100001}));
    // The id -1 means all derived variables. Lat is the one left, because it has no inputs and was
    // not touched by the deletion before.
    EXPECT_EQ(coll->deleteDerivedVar(-1), 1);

    // Detaching the set, without deleting the variable first, must be enough to remove it from the
    // id space.
    coll->appendDerivedVar(derived(DRVDVART::RATIO, "Again"), QEL::missINT32);
    coll->setDerivedVarSet(nullptr);
    EXPECT_EQ(coll->dataVar(32000), nullptr);
    EXPECT_EQ(coll->totalDataVarCount(), 3);
}

TEST_F(RCollectionTest, VerticalCoordinateIsRecognisedByNameAndUnits)
{
    // Name and units have to fit together, and case is ignored: "CTDPRS" with "DBAR" is a
    // pressure, "Pressure" in "Pa" is not. For depth, metres and kilometres are accepted but feet
    // are not.
    const struct
    {
        VarSpec var;
        bool pressure;
        bool depth;
    } cases[] = {
        {{"Pressure", "dbar", V::FLOAT, 1}, true, false},
        {{"CTDPRS", "DBAR", V::FLOAT, 1}, true, false},
        {{"Sea pressure", "decibar", V::FLOAT, 1}, true, false},
        {{"Pressure", "Pa", V::FLOAT, 1}, false, false},
        {{"Depth", "m", V::FLOAT, 1}, false, true},
        {{"Depth", "km", V::FLOAT, 1}, false, true},
        {{"Depth below surface", "Meters", V::FLOAT, 1}, false, true},
        {{"Depth", "ft", V::FLOAT, 1}, false, false},
        {{"Temperature", "degC", V::FLOAT, 1}, false, false},
    };
    QList<VarSpec> vars;
    for (const auto& c : cases)
        vars.append(c.var);
    auto coll = openCf5("Vertical", vars);
    RKeyVarInfo* keys = coll->keyVarInfo();
    ASSERT_NE(keys, nullptr);
    for (int id = 0; id < int(std::size(cases)); ++id) {
        // Without the reset, the first match would be remembered and would make the later pressure
        // or depth variables fail.
        keys->reset();
        EXPECT_EQ(coll->isPressureVariable(id), cases[id].pressure) << id;
        keys->reset();
        EXPECT_EQ(coll->isDepthVariable(id), cases[id].depth) << id;
    }

    // A match is remembered, and from then on the association alone decides.
    keys->reset();
    EXPECT_TRUE(coll->isPressureVariable(1));
    EXPECT_EQ(keys->varID(KVPressure, RKeyVarInfo::IdentifyCallback()), 1);
    EXPECT_TRUE(keys->isModified());
    // Variable 0 fits by name and units too, but variable 1 was asked about first after the reset
    // and now holds the place.
    EXPECT_FALSE(coll->isPressureVariable(0));
    EXPECT_TRUE(coll->isPressureVariable(1));
    // With -2 set, variable 4 is refused although its name and units, "Depth" in "m", would fit.
    keys->setVarID(KVDepth, -2);
    EXPECT_FALSE(coll->isDepthVariable(4));

    // The association is saved when the collection closes.
    coll->close();
    // Reads the settings file independently of the closed collection. The second argument is the
    // number of data variables.
    RKeyVarInfo reread(dir.filePath("Vertical.Data/settings"), int(std::size(cases)));
    EXPECT_EQ(reread.varID(KVPressure, RKeyVarInfo::IdentifyCallback()), 1);
}

TEST_F(RCollectionTest, IdentifyPressureOrDepthAsksOnlyWhenAllElseFails)
{
    auto coll = openCf5("Identify", {{"Temperature", "degC", V::FLOAT, 3}, {"Sigma", "kg/m3", V::FLOAT, 3}});
    bool isDepth = true;
    // Nothing fits and nobody can be asked: the result is the missing value, and isDepth keeps
    // what it held before.
    EXPECT_EQ(coll->identifyPressureOrDepth(isDepth, RCollection::IdentifyCallback()), QEL::missINT32);
    EXPECT_TRUE(isDepth);

    int asked = 0;
    // The callback is given the label of the wanted key variable, writes the chosen id through the
    // pointer and returns whether it chose one. This one answers for pressure and declines
    // everything else.
    const RCollection::IdentifyCallback chooseSigma([&asked](const QString label, int* id) {
        ++asked;
        if (label != RKeyVarInfo::label(KVPressure))
            return false;
        *id = 1;
        return true;
    });
    EXPECT_EQ(coll->identifyPressureOrDepth(isDepth, chooseSigma), 1);
    EXPECT_FALSE(isDepth);
    // One question is enough: pressure comes first, and once it is answered depth is not asked
    // for.
    EXPECT_EQ(asked, 1);
    // Remembered: nobody is asked again.
    isDepth = true;
    EXPECT_EQ(coll->identifyPressureOrDepth(isDepth, chooseSigma), 1);
    EXPECT_FALSE(isDepth);
    EXPECT_EQ(asked, 1);

    // A recognisable depth variable is found without a callback, and isDepth, false until now,
    // must be switched to true.
    auto depthColl = openCf5("DepthPrimary", {{"Depth", "m", V::FLOAT, 1}, {"Salinity", "", V::FLOAT, 3}});
    EXPECT_EQ(depthColl->identifyPressureOrDepth(isDepth, RCollection::IdentifyCallback()), 0);
    EXPECT_TRUE(isDepth);
}

TEST_F(RCollectionTest, MenuGroupsAndGridStepFollowFieldAndType)
{
    // Groups come back as the sorted keys of a map, so the expected names are listed
    // alphabetically.
    const QStringList common = {"Expressions, Derivatives, Integrals", "Metadata", "Special", "Time"};
    const QStringList all = {"Carbon",
                             "Expressions, Derivatives, Integrals",
                             "Gases",
                             "Metadata",
                             "Physical Properties (EOS80)",
                             "Physical Properties (TEOS-10)",
                             "Special",
                             "Time"};
    // Ocean and general collections get the full menu, other fields the four common groups. The
    // factor 1.04 needs both Ocean and Profiles; the second and third case each lack one of the
    // two and give 1.0.
    const struct
    {
        const char* name;
        QELCollection::DataField field;
        QELCollection::DataType type;
        QStringList groups;
        double factor;
    } cases[] = {
        {"OceanProfiles", QELCollection::Ocean, QELCollection::Profiles, all, 1.04},
        {"OceanSeries", QELCollection::Ocean, QELCollection::TimeSeries, all, 1.0},
        {"General", QELCollection::GeneralField, QELCollection::Profiles, all, 1.0},
        {"Air", QELCollection::Atmosphere, QELCollection::Profiles, common, 1.0},
        {"Mud", QELCollection::Sediment, QELCollection::GeneralType, common, 1.0},
    };
    for (const auto& c : cases) {
        auto coll = openCf5(c.name, profileVars, c.field, c.type);
        const auto groups = coll->derivedVarGroups();
        EXPECT_EQ(groups.keys(), c.groups) << c.name;
        EXPECT_DOUBLE_EQ(coll->primaryVarGridStepFactor(), c.factor) << c.name;
        EXPECT_EQ(groups.value("Metadata"),
                  QList<DRVDVART::VarType>({DRVDVART::CRUISENO, DRVDVART::LATITUDE, DRVDVART::LONGITUDE,
                                            DRVDVART::METAVARVALUE, DRVDVART::STATIONNO}));
        // Eight groups mean the full menu with 39 entries here. For the short menu value() finds
        // no such key and returns an empty list, hence 0.
        EXPECT_EQ(groups.value("Physical Properties (TEOS-10)").size(), c.groups.size() == 8 ? 39 : 0);
    }
}

TEST_F(RCollectionTest, DistinctTextsAndDataCountsOverStations)
{
    auto coll = openCf5("Texts");
    RStation st(coll.get(), 100);
    // The second column has one value fewer than there are samples and the last text is empty, so
    // this station counts 3 depths, 2 temperatures and 2 texts.
    ASSERT_EQ(fixture::appendStation(*coll, st, "AR07", {{5, 10, 20}, {3.5, 3.25}}, 3, 2, {"CTD", "CTD", ""}),
              QEL::NoErr);
    ASSERT_EQ(fixture::appendStation(*coll, st, "AR08", {{5, 10}, {4.0}}, 2, 2, {"XBT", ""}), QEL::NoErr);
    // A station without any temperature, needed for the checks of hasVarData below.
    ASSERT_EQ(fixture::appendStation(*coll, st, "AR07", {{1}}, 1, 2, {"CTD"}), QEL::NoErr);
    ASSERT_EQ(coll->stationCount(), 3);

    using Counts = QMap<QString, int>;
    // Counts samples, not stations: "CTD" occurs twice in the first station and once in the third.
    // Empty texts are not counted.
    EXPECT_EQ(coll->dataVarStringValues(2, nullptr, 0), Counts({{"CTD", 3}, {"XBT", 1}}));
    const int firstTwo[] = {0, 1};
    EXPECT_EQ(coll->dataVarStringValues(2, firstTwo, 2), Counts({{"CTD", 2}, {"XBT", 1}}));
    // A numeric variable and an unknown id both give an empty map instead of an error.
    EXPECT_TRUE(coll->dataVarStringValues(1, nullptr, 0).isEmpty());
    EXPECT_TRUE(coll->dataVarStringValues(7, nullptr, 0).isEmpty());
    EXPECT_EQ(coll->metaVarStringValues(0, nullptr, 0), Counts({{"AR07", 2}, {"AR08", 1}}));
    EXPECT_TRUE(coll->metaVarStringValues(3, nullptr, 0).isEmpty());

    // Listed stations are read; all stations are taken from the inventory, all 0 without one.
    int total = -1;
    // Stations 0 and 1 add up to 3 + 2 depths, 2 + 1 temperatures and 2 + 1 texts.
    EXPECT_EQ(coll->dataCounts(total, firstTwo, 2), QVector<int>({5, 3, 3}));
    EXPECT_EQ(total, 5);
    const int all[] = {0, 1, 2};
    coll->invalidateCollectionInventory();
    // Set to -1 before each call, so that a total the call leaves unwritten cannot pass for a
    // result.
    total = -1;
    EXPECT_EQ(coll->dataCounts(total, all, 3), QVector<int>({0, 0, 0}));
    EXPECT_EQ(total, 0);
    EXPECT_NE(coll->loadCollectionInventory(true, true), 0);
    total = -1;
    // The third station adds one depth and one text to the 5, 3 and 3 from before. A list naming
    // every station and no list at all must agree.
    EXPECT_EQ(coll->dataCounts(total, all, 3), QVector<int>({6, 3, 4}));
    EXPECT_EQ(total, 6);
    total = -1;
    EXPECT_EQ(coll->dataCounts(total, nullptr, 0), QVector<int>({6, 3, 4}));
    EXPECT_EQ(total, 6);

    // One station with values is enough: the empty set and station 2 alone give false, and adding
    // station 1 turns the answer to true. A null set or an unknown variable gives false as well.
    RValidStatSet valid;
    EXPECT_FALSE(coll->hasVarData(1, &valid));
    valid.append(2);
    EXPECT_FALSE(coll->hasVarData(1, &valid));
    valid.append(1);
    EXPECT_TRUE(coll->hasVarData(1, &valid));
    EXPECT_FALSE(coll->hasVarData(1, nullptr));
    EXPECT_FALSE(coll->hasVarData(9, &valid));
}

TEST_F(RCollectionTest, DescriptionFileAndStandardMetaVariables)
{
    auto coll = openCf5("Described");
    // Reads the variables from the description file alone, without a collection object; they must
    // equal those of the open collection.
    const QELVarPtrList fromFile = RCollection::dataVariablesFrom(coll->filePath());
    ASSERT_EQ(fromFile.size(), 3);
    const QELVarPtrList stored = coll->dataVarPtrList(true, false);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fromFile.at(i)->fullLabel(), stored.at(i)->fullLabel());
        EXPECT_EQ(fromFile.at(i)->valueType(), stored.at(i)->valueType());
        EXPECT_EQ(fromFile.at(i)->decimalCount(), stored.at(i)->decimalCount());
        EXPECT_EQ(fromFile.at(i)->errorVarID(), -1);
    }
    // The list is const, so it is cleared through a copy.
    QELVarPtrList owned = fromFile;
    owned.clear();
    EXPECT_TRUE(RCollection::dataVariablesFrom(dir.filePath("none.qel")).isEmpty());

    // An unknown role is -1, an unknown value type UNKNOWN; short entries read as empty fields.
    const QString hand = dir.filePath("hand.qel");
    {
        RConfig config(hand, nullptr, "General");
        config.setEntry("NumberOfVariables", 2);
        config.setGroup("Variables");
        // The sixth field counts variables from 1, so its 3 becomes the error variable id 2. The
        // comment is the last field and takes the rest of the entry, semicolons included, which
        // gives "a;b". The unknown scheme falls back to QEL.
        config.setEntry("0001", "Oxygen;umol/kg;NOSUCHTYPE;4;1;3;NOSUCHSCHEME;NOSUCHROLE;a;b");
        config.setEntry("0002", "Short");
    }
    QELVarPtrList read = RCollection::dataVariablesFrom(hand);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0)->valueType(), V::UNKNOWN);
    EXPECT_EQ(int(read.at(0)->type()), -1);
    EXPECT_EQ(read.at(0)->qfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(read.at(0)->errorVarID(), 2);
    EXPECT_EQ(read.at(0)->commentLabel(), "a;b");
    EXPECT_EQ(read.at(1)->nameLabel(), "Short");
    read.clear();

    QList<QELVariable*> standard;
    // Variables get their position as id. Code that looks for the accession number at 11 or bottom
    // depth at 12 depends on this order.
    RCollection::qelcf6StandardMetaVars(&standard);
    ASSERT_EQ(standard.size(), 15);
    for (int i = 0; i < standard.size(); ++i)
        EXPECT_EQ(standard.at(i)->varID(), i);
    EXPECT_EQ(standard.at(11)->type(), V::METAACCESSIONNUMBER);
    EXPECT_EQ(standard.at(12)->type(), V::METABOTDEPTH);
    EXPECT_EQ(standard.at(13)->nameLabel(), "PrimaryVarMin");
    EXPECT_EQ(standard.at(14)->nameLabel(), "PrimaryVarMax");
    qDeleteAll(standard);

    EXPECT_EQ(coll->metaVarFromName("Longitude"), coll->metaVar(3));
    // Names are compared with regard to case.
    EXPECT_EQ(coll->metaVarFromName("longitude"), nullptr);
    const QELCollectionInfo info = coll->collectionInfo();
    EXPECT_EQ(info.dataVarCount(), 3);
    EXPECT_EQ(info.metaVarCount(), coll->metaVarCount());
    // The definition holds variables of its own, not pointers to those of the collection.
    EXPECT_NE(info.dataVar(0), coll->dataVar(0));
    EXPECT_EQ(info.dataField(), QELCollection::Ocean);
    QELVarPtrList clones = coll->clonedDataVars();
    ASSERT_EQ(clones.size(), 3);
    EXPECT_NE(clones.at(1), coll->dataVar(1));
    EXPECT_EQ(clones.at(1)->fullLabel(), "Temperature [degC]");
    clones.clear();
}

TEST_F(RCollectionTest, StationCountInMemoryLeavesTheFilesAlone)
{
    // The same steps run for three storage formats. An empty template text with the ending .qel
    // gives QELCF6.
    const struct
    {
        const char* file;
        const char* templateText;
    } cases[] = {
        {"CountFive.qel", QELCollection::cf5TemplateText},
        {"CountSix.qel", ""},
        {"CountGeneric.var", QELCollection::genericTemplateText},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(c.file);
        {
            QELCollection maker(path, c.templateText);
            // The generic format takes the QELCF5 list of meta variables.
            QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(maker.chosenFormat() == QELCF6 ? QELCF6 : QELCF5);
            QList<QELVariable*> datas
                = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
            ASSERT_EQ(maker.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                   QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                      QEL::NoErr)
                << c.file;
            metas.clear();
            qDeleteAll(datas);
        }
        {
            RCollection coll(path, c.templateText);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr) << c.file;
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(fixture::appendStation(coll, *coll.station(), "N", {{5, 10}, {2, 1}}, 2), QEL::NoErr);
        }
        {
            RCollection coll(path, c.templateText);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr) << c.file;
            ASSERT_EQ(coll.stationCount(), 3);
            // Lowers the count of the open collection from 3 to 2. The collection is closed at the
            // end of this block, which is where a change written by mistake would reach the files.
            coll.setStationCount(2);
            EXPECT_EQ(coll.stationCount(), 2) << c.file;
            // A negative count is ignored and the current one stays.
            coll.setStationCount(-1);
            EXPECT_EQ(coll.stationCount(), 2) << c.file;
        }
        RCollection reopened(path, c.templateText);
        // For these formats CollReadOnly reports a successful read-only open, so the station count
        // can be read. It is 3 again, the number of stations stored.
        ASSERT_EQ(reopened.open(QEL::ReadOnly), QEL::CollReadOnly) << c.file;
        EXPECT_EQ(reopened.stationCount(), 3) << c.file;
    }
}
