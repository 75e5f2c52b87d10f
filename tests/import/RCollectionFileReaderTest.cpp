/*
 * Writes small source collections to a temporary directory and imports them with
 * RCollectionFileReader into an open target whose data variables use another flag scheme. The
 * fixture opens the target and the import environment, and connect then analyses a source,
 * connects its variables and prepares the reader. After that the tests call readStation, which
 * refills the importer's one shared station and returns its number of samples, or 0 when there is
 * nothing to deliver. The last test does without the fixture and runs a whole import into a new
 * collection.
 */
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "import/RCollectionFileReader.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "util/RMessageList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ImportRunSupport.h"
#include "TestCollections.h"
#include "TestFiles.h"

namespace {

using testcoll::Var;
using V = QELVariable;
using QF = QELQualityFlagSet;
// Marks a missing number both in the values written to a source and in those expected back from
// the reader.
constexpr double miss = -1e10;

// The lists run parallel by sample, and the length of depth sets the sample count. Temperature and
// remarks may be left empty, and that variable is then not written for the station.
struct SourceStation
{
    QString cruise;
    QString ship; // a meta text that may refer to local files
    char stationFlag;
    std::vector<double> depth;
    std::vector<double> temperature;
    QByteArray temperatureFlags;
    QStringList remarks;
};

// Meta variables: the station's, then accession number, primary range and "Ship".
std::vector<Var> sourceMetaVars()
{
    // The station's own variables take positions 0 to 10, so the accession number lands at 11, the
    // primary range at 12 and 13 and Ship at 14. ImportVariablesKeepTheirSourcePositions depends
    // on these numbers.
    std::vector<Var> metas = testcoll::stationMetaVars();
    metas.push_back({"Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER});
    metas.push_back({"PrimaryVarMin", "", V::METAPRIMVARMIN, 1, V::FLOAT});
    metas.push_back({"PrimaryVarMax", "", V::METAPRIMVARMAX, 1, V::FLOAT});
    metas.push_back({"Ship", "", V::METABASIC, 0, V::TEXT, 40});
    return metas;
}

// A QELCF6 collection with its data variables in the scheme given.
QString makeCollection(const QString& path, const std::vector<Var>& metas, const std::vector<Var>& datas,
                       QF::QFSetID scheme)
{
    // The scheme is set on each data variable before the collection is created and is passed to
    // createCollection as well. The meta variables are left as makeVars returns them.
    QList<V*> dataVars = testcoll::makeVars(datas);
    for (V* v : dataVars)
        v->setQFSet(scheme);
    // EXPECT rather than ASSERT, because the fatal form needs a function returning void and this
    // one returns the path.
    EXPECT_EQ(testcoll::createCollection(path, QELCF6, testcoll::makeVars(metas), dataVars, QELCollection::Ocean,
                                         QELCollection::Profiles, scheme),
              QEL::NoErr);
    return path;
}

// Depth, Temperature and the text Remark, in the Argo scheme.
QString makeSource(const QString& path, const std::vector<SourceStation>& stations)
{
    makeCollection(path, sourceMetaVars(),
                   {{"Depth", "m", V::BASIC, 1, V::FLOAT}, {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                    {"Remark", "", V::BASIC, 0, V::TEXT, 20}},
                   QF::ARGO);
    RCollection coll(path);
    EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    for (const SourceStation& s : stations) {
        QELStation st(&coll, 16);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, s.cruise, '1');
        st.setMetaValue(V::METASTATION, QStringLiteral("7"), '1');
        st.setMetaValue(V::METATYPE, QStringLiteral("C"), '1');
        st.setMetaValue(V::METABASIC, s.ship, '3');
        testcoll::setPositionAndTime(st, 10.0, 50.0, 2001, 5, 17, 12, 0, 0, miss);
        st.setStationQfValue(s.stationFlag);
        const int n = int(s.depth.size());
        // The temporary flag array lives until the end of the full statement, so its pointer stays
        // valid for the whole call.
        st.setRawValues(coll.dataVar(0), n, s.depth.data(), QByteArray(n, '1').constData());
        // Values and flags go in as bare pointers with the count taken from depth, so a non-empty
        // temperature list must not be shorter than depth.
        if (!s.temperature.empty())
            st.setRawValues(coll.dataVar(1), n, s.temperature.data(), s.temperatureFlags.constData());
        // The texts carry Argo flag '2', which becomes '0' in the target's scheme, and that is
        // what the conversion test expects for them.
        if (!s.remarks.isEmpty())
            st.setStringValues(coll.dataVar(2), n, s.remarks, QByteArray(n, '2').constData());
        // Stations are added in list order, and the tests count on reading them back in that
        // order.
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }
    coll.close();
    return path;
}

// A reader on the source, connected to an open target of another flag scheme as the run connects it.
class CollectionImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        std::vector<Var> metas = testcoll::stationMetaVars();
        metas.push_back({"Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER});
        metas.push_back({"Ship", "", V::METABASIC, 0, V::TEXT, 40});
        // Salinity stands between Depth and Temperature here but not in the source, so Temperature
        // is variable 2 in the target and 1 in the source. A connection by position instead of by
        // name would therefore show up.
        makeCollection(dir.filePath("target.qel"), metas,
                       {{"Depth", "m", V::BASIC, 1, V::FLOAT}, {"Salinity", "", V::BASIC, 3, V::FLOAT},
                        {"Temperature", "degC", V::BASIC, 3, V::FLOAT}, {"Remark", "", V::BASIC, 0, V::TEXT, 20}},
                       QF::QEL);
        target = std::make_unique<RCollection>(dir.filePath("target.qel"));
        ASSERT_EQ(target->open(QEL::ReadWrite), QEL::NoErr);
        ASSERT_TRUE(importer.openImportEnvironment(target.get()));
    }
    // The reader was built with a pointer to the importer, so it goes before the import
    // environment is closed.
    void TearDown() override
    {
        reader.reset();
        importer.closeImportEnvironment(true, true);
    }

    // Analysed and connected like the run does; false when the analysis rejects the source.
    bool connect(const QString& sourcePath)
    {
        reader = std::make_unique<RCollectionFileReader>(&importer, sourcePath, QString());
        bool confirmed = false;
        if (!reader->analyzeImportFile(&messages, true, false, true, confirmed))
            return false;
        // Reached only after a successful analysis. The two expectations do not stop the helper,
        // so a failed automatic connection is reported while the preparation still runs.
        const QELCollectionInfo* info = importer.currentTargetCollectionInfo();
        EXPECT_TRUE(reader->autoConnectTargetMetaVars(info));
        EXPECT_TRUE(reader->autoConnectTargetDataVars(info));
        // Salinity has no source: a default connection.
        reader->connectTargetDataVar(1, new RVarConnector(QStringLiteral("35")));
        // Taken from the keys after the last connection is made, so that the default connection
        // for Salinity counts as active too.
        importer.importStation()->setActiveTargetVarIDs(reader->dataVarConnections().keys());
        return reader->prepareReadyRead();
    }
    // Each read overwrites this same object, so whatever a test expects of one station must be
    // checked before the next read.
    RImportStation* station() { return importer.importStation(); }

    // Members are destroyed in reverse order: the reader and the target go before the importer,
    // and the directory holding their files goes last.
    QTemporaryDir dir;
    RImporter importer {nullptr, 125};
    std::unique_ptr<RCollection> target;
    std::unique_ptr<RCollectionFileReader> reader;
    RMessageList messages;
};

TEST_F(CollectionImport, EmptySourceIsAtItsEndAfterPreparation)
{
    ASSERT_TRUE(connect(makeSource(dir.filePath("empty.qel"), {})));
    EXPECT_TRUE(reader->isAtEnd());
    // With no stations there is no ratio to form, and the progress has to come out as 0.
    EXPECT_EQ(reader->permilleRead(), 0);
    EXPECT_EQ(reader->readStation(station(), &messages), 0);
    EXPECT_TRUE(reader->fileSignature().startsWith("empty metadata ("));
    EXPECT_TRUE(reader->fileSignature().contains(" data ("));
}

// Infile IDs are positions in the source, counted separately for meta and data variables. Leaving
// out three meta variables must not close the gap: Ship stays 14, and Depth starts again at 0.
TEST_F(CollectionImport, ImportVariablesKeepTheirSourcePositions)
{
    ASSERT_TRUE(connect(makeSource(dir.filePath("s.qel"), {})));
    QStringList seen;
    for (const RImportVariable* v : reader->importVariables())
        seen << QStringLiteral("%1=%2").arg(v->nameLabel()).arg(v->infileID());
    // Accession number and the primary range (positions 11 to 13) are left out.
    EXPECT_EQ(seen, QStringList({"Cruise=0", "Station=1", "Type=2", "Longitude=3", "Latitude=4", "Year=5", "Month=6",
                                 "Day=7", "Hour=8", "Minute=9", "Second=10", "Ship=14", "Depth=0", "Temperature=1",
                                 "Remark=2"}));
    // Ship has index 12 in the target, which lacks the primary range, yet the lookup must answer
    // with the source position 14.
    EXPECT_EQ(reader->metaVarInfileIDFor(importer.currentTargetCollectionInfo()->metaVarIndexOf("Ship")), 14);
}

TEST_F(CollectionImport, ValuesAreConvertedAndFlagsTranslated)
{
    // Argo flags into the program's own scheme, as the schemes' equivalents give them.
    const struct
    {
        char argo;
        char qel;
    } flags[] = {{'1', '0'}, {'2', '0'}, {'3', '4'}, {'4', '8'}};
    // Checks the mapping by itself first, so that a changed equivalence fails here and not only in
    // the imported flags. Argo '1' and '2' both become '0', so the translation cannot be undone.
    for (const auto& f : flags)
        EXPECT_EQ(QF(QF::ARGO).mapTo(f.argo, QF::QEL), f.qel) << f.argo;

    SourceStation s {"AR07", "", '1', {1, 2, 3, 4, 5}, {4.5, miss, miss, 3.25, miss}, "1993", {"a", "", "c", "", ""}};
    // The second station differs in its station flag and has no remarks at all, which makes it a
    // source station with one data variable unwritten.
    SourceStation t = s;
    t.stationFlag = '4';
    t.remarks.clear();
    ASSERT_TRUE(connect(makeSource(dir.filePath("s.qel"), {s, t})));
    ASSERT_EQ(reader->readStation(station(), &messages), 5);
    // Progress is the index of the station last read over the station count: 0 of 2 gives 0 here,
    // and 1 of 2 gives 500 after the second read.
    EXPECT_EQ(reader->permilleRead(), 0);

    const RVarDataContainer& temperature = station()->varDataContainerAt(2);
    EXPECT_EQ(temperature.values, std::vector<double>({4.5, miss, miss, 3.25, miss}));
    const QF qel(QF::QEL);
    // A missing value gets the scheme's missing flag, whatever the source flag was; the values 4.5
    // and 3.25 turn '1' and '3' into '0' and '4'. The sum must start with a QByteArray, since
    // adding plain chars would add their codes.
    EXPECT_EQ(temperature.flags, QByteArray("0") + qel.missQfVal() + qel.missQfVal() + "4" + qel.missQfVal());
    EXPECT_EQ(temperature.nonMissDataCount, 2);

    // The default connection supplies 35 for each of the five source samples, with the scheme's
    // default flag because there is no source flag to translate.
    const RVarDataContainer& salinity = station()->varDataContainerAt(1);
    EXPECT_EQ(salinity.values, std::vector<double>(5, 35.0));
    EXPECT_EQ(salinity.flags, QByteArray(5, qel.defaultQfVal(false)));

    // Texts arrive as texts, their flags translated.
    const RVarDataContainer& remark = station()->varDataContainerAt(3);
    // An empty text counts as missing, so only "a" and "c" keep a translated flag and enter the
    // count.
    EXPECT_EQ(remark.texts, QStringList({"a", "", "c", "", ""}));
    EXPECT_EQ(remark.flags, QByteArray("0") + qel.missQfVal() + "0" + qel.missQfVal() + qel.missQfVal());
    EXPECT_EQ(remark.nonMissDataCount, 2);

    const QF sourceStations = RCollection(dir.filePath("s.qel")).stationQfSet();
    EXPECT_EQ(station()->stationQualityFlag(), sourceStations.mapTo('1', target->stationQfSet()));
    EXPECT_EQ(station()->coreMetaData().cruise, "AR07");

    ASSERT_EQ(reader->readStation(station(), &messages), 5);
    EXPECT_EQ(reader->permilleRead(), 500);
    EXPECT_EQ(station()->stationQualityFlag(), sourceStations.mapTo('4', target->stationQfSet()));
    // Reading past the last station is no error: it returns 0 and leaves the message list without
    // errors.
    EXPECT_EQ(reader->readStation(station(), &messages), 0);
    EXPECT_TRUE(reader->isAtEnd());
    EXPECT_EQ(messages.errorCount(), 0);
}

TEST_F(CollectionImport, UnreadableSourceStationIsReportedAndSkipped)
{
    const SourceStation s {"AR07", "", '1', {1, 2, 3}, {4, 5, 6}, "111", {}};
    const QString path = makeSource(dir.filePath("s.qel"), {s, s});
    // The data of the second station cut off.
    const QString data = dir.filePath("s.Data/data");
    QFile file(data);
    // Stations are written in order, so the shortened tail belongs to the second one and the first
    // stays readable. This has to happen before connect opens the source.
    ASSERT_TRUE(file.resize(file.size() - 8)) << data.toStdString();
    ASSERT_TRUE(connect(path));
    EXPECT_EQ(reader->readStation(station(), &messages), 3);
    // Here 0 means a failed read, not an empty station. The message counts stations from 1, so the
    // second is named as 2.
    EXPECT_EQ(reader->readStation(station(), &messages), 0);
    EXPECT_EQ(messages.lines.last(), "ERROR:\tStation 2 of the source could not be read.");
    EXPECT_TRUE(reader->isAtEnd());
}

TEST_F(CollectionImport, UnopenableSourceIsRejectedWithAMessage)
{
    writeFile(dir.filePath("broken.qel"), QByteArray("not a collection"));
    EXPECT_FALSE(connect(dir.filePath("broken.qel")));
    // Comparing the whole list also proves that the failure is reported just once.
    EXPECT_EQ(messages.lines, QStringList({"ERROR:\t" + RFileReader::msgNOPEN}));
}

TEST_F(CollectionImport, ReferencedFilesAreCopiedWithoutOverwriting)
{
    // A text starting with "lf:" names a file relative to the collection's misc directory. Station
    // a refers to a file the target already has, b to new ones, and the third to a path leading
    // out of that directory.
    const SourceStation a {"AR07", "lf:docs/a.txt", '1', {1}, {4}, "1", {}};
    SourceStation b = a;
    b.ship = "lf:docs/b.txt";
    // A reference in a data text, so that not only meta texts are searched.
    b.remarks = QStringList {"lf:docs/c.txt"};
    SourceStation outside = a;
    outside.ship = "lf:../x";
    const QString path = makeSource(dir.filePath("s.qel"), {a, b, outside});
    const QString sourceMisc = dir.filePath("s.Data/misc/");
    writeFile(sourceMisc + "docs/a.txt", "new a");
    writeFile(sourceMisc + "docs/b.txt", "new b");
    writeFile(sourceMisc + "docs/c.txt", "new c");
    // The file behind "lf:../x" does exist in the source, so its absence from the target later is
    // due to the path and not to a missing original.
    writeFile(dir.filePath("s.Data/x"), "outside");
    const QString targetMisc = target->miscDir();
    writeFile(targetMisc + "docs/a.txt", "old a");

    ASSERT_TRUE(connect(path));
    // The references of all three stations must have passed through the reader before the files
    // are copied.
    while (!reader->isAtEnd())
        reader->readStation(station(), &messages);
    reader->performPostReadActions(&messages);
    EXPECT_EQ(fileBytes(targetMisc + "docs/a.txt"), QByteArray("old a"));
    EXPECT_EQ(fileBytes(targetMisc + "docs/b.txt"), QByteArray("new b"));
    EXPECT_EQ(fileBytes(targetMisc + "docs/c.txt"), QByteArray("new c"));
    EXPECT_FALSE(QFile::exists(QDir::cleanPath(targetMisc + "../x")));
    EXPECT_TRUE(reader->isAtEnd());
}

TEST(CollectionImportRun, SourceBecomesANewCollection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SourceStation s {"AR07", "", '1', {1, 2, 3}, {4, miss, 6}, "191", {"x", "y", "z"}};
    SourceStation t = s;
    t.cruise = "M45";
    makeSource(dir.filePath("src.qel"), {s, t});
    runtest::RunWindow win;
    win.batch = true;
    RImporter run(&win, 125);
    run.importData(dir.filePath("src.qel"));
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* made = win.manager.collection();
    // The result must be a collection of its own, not the source opened in place.
    EXPECT_NE(made->filePath(), dir.filePath("src.qel"));
    ASSERT_EQ(made->stationCount(), 2);
    QELStation st(made, 16);
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    EXPECT_EQ(st.metaStringValue(QELVariable::CRUISEID), "M45");
    // A name that is not found gives no usable index, so the pointer is asserted before it is used
    // for reading a value.
    const QELVariable* temperature = made->dataVar(made->QELCollection::dataVarPtrList().indexOf("Temperature", "degC", Qt::CaseSensitive));
    ASSERT_TRUE(temperature);
    // Sample index 2 is the third value, behind the missing one, so a dropped gap would shift it.
    EXPECT_EQ(st.value(temperature, 2), 6.0);
    EXPECT_TRUE(QFileInfo::exists(run.importLogFilePath()));
    win.manager.closeCollection(true, false);
}

} // namespace
