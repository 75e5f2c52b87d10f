/*
 * Exercises the base class of the import file readers through small test readers: paths and names,
 * deletion of temporary import files, ownership of connectors and of the collection description,
 * fixed message texts, and look-ups by variable or connection. Readers get either no importer or
 * the one of an ImportRun, which also provides folders on disk for tests that touch files.
 * Connector lifetime is watched from outside: a connector carries a probe text, and holders() of
 * that text tells how many connectors with it are alive. What a destructor cleans up shows only
 * after the reader is gone, so such tests close an inner scope or reset the pointer before they
 * check.
 */
#include "import/RFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "util/RMessageList.h"
#include "util/TextFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ReaderTestSupport.h"
#include "TestFiles.h"

namespace {
using V = QELVariable;
using QF = QELQualityFlagSet;

// Refuses the file at analysis and leaves the confirmation flag untouched. It serves to show that
// an extracted file is cleaned up on destruction even when the analysis failed.
class RejectingReader : public TestReader
{
public:
    using TestReader::TestReader;
    bool analyzeImportFile(RMessageList*, bool, bool, bool, bool&) override { return false; }
};

// The importer's private folder and a user folder.
struct ImportRun
{
    // mkpath() creates missing parent folders too and succeeds if the folder is already there.
    ImportRun()
    {
        QDir().mkpath(dir.filePath("run"));
        QDir().mkpath(userDir());
    }
    // Ends in a slash, so tests can append a file name directly.
    QString userDir() const { return dir.filePath("user") + '/'; }
    QString tmpDir() const { return importer.importTmpDirPath(); }

    // Declared before the importer, so it is constructed first and destroyed last. The folder and
    // its contents are removed only after the importer is gone.
    QTemporaryDir dir;
    RImporter importer;
};

// Restores the current folder on leaving the scope.
struct CurrentDir
{
    // The old folder is stored in the initializer list, before the body switches to the new one.
    // The current folder belongs to the whole process, so without the restore later tests would
    // resolve relative paths elsewhere.
    explicit CurrentDir(const QString& dir) : previous(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(previous); }
    QString previous;
};

// Makes a connector for the ownership and query tests. With a null variable it stands for a fixed
// text, which defaultText() returns; otherwise it is tied to that import variable. The caller does
// not delete it: the map it is registered in takes it over.
RVarConnector* connector(const QString& text, RImportVariable* v = nullptr)
{
    return new RVarConnector(v, CnvIdentity, 1.0, 0.0, RDateTime(), text);
}
} // namespace

// Pins the defaults a new reader class starts from: analysis accepts the file, while the creation
// of variables, preprocessing and preparation report false and reading delivers nothing.
TEST(RFileReader, ReaderThatOverridesNothingAcceptsEveryFileAndReadsNothing)
{
    ImportRun run;
    const QString user = run.userDir() + "A.txt";
    ASSERT_TRUE(writeFile(user, "depth\n1\n"));
    RMessageList messages;
    TestReader reader(&run.importer, user, QString());
    // Starts as false and must still be false after the call, since accepting a file is not the
    // same as confirming the import.
    bool confirmed = false;
    EXPECT_TRUE(reader.analyzeImportFile(&messages, true, true, true, confirmed));
    EXPECT_FALSE(confirmed);
    EXPECT_FALSE(reader.createImportVarsFromImportFile(&messages, nullptr));
    EXPECT_TRUE(reader.importVariables().isEmpty());
    EXPECT_FALSE(reader.preprocessImportFile());
    EXPECT_FALSE(reader.prepareReadyRead());
    EXPECT_TRUE(reader.isAtEnd());
    RImportStation station(nullptr);
    EXPECT_EQ(reader.readStation(&station, &messages), 0);
    EXPECT_TRUE(reader.stationHistory().isEmpty());
    EXPECT_EQ(reader.permilleRead(), 0);
    reader.performPostReadActions(&messages);
    reader.prefixLastMessages(&messages);
    // Checked after the post-read calls as well, so none of the defaults above may add a message.
    EXPECT_TRUE(messages.lines.isEmpty());
    EXPECT_EQ(reader.fileSignature(), fileSignature(user));
    EXPECT_TRUE(reader.fileSignature().endsWith(md5Hash(user)));
    // "depth" has 5 bytes, "1" has 1 and the two line ends have 1 each, which makes 8.
    EXPECT_EQ(reader.importFileByteSize(), 8);
    EXPECT_EQ(reader.memArea, run.importer.memArea());
    EXPECT_EQ(reader.collection(), nullptr);
}

// Only the path texts matter here, so no file is written and no importer is needed. Folder and
// extension-free name come from the user path, the import name from the import path.
TEST(RFileReader, PathsNamesAndDescriptor)
{
    const struct
    {
        const char* user;
        const char* import;
        // An empty import path falls back to the user path. Only the last suffix is cut, so
        // "b.tar.gz" gives "b.tar". The descriptor is the plain file name when both paths are
        // equal and "user name:import name" when they differ, as in "b.tar.gz:st1.csv".
        const char *importPath, *dirPath, *noExtension, *importName, *descriptor;
        bool temporary;
    } cases[] = {
        {"/data/cruise/A.txt", "", "/data/cruise/A.txt", "/data/cruise/", "A", "A.txt", "A.txt", false},
        {"/data/b.tar.gz", "/tmp/q/unzip_3/st1.csv", "/tmp/q/unzip_3/st1.csv", "/data/", "b.tar", "st1.csv",
         "b.tar.gz:st1.csv", true},
        {"C.cnv", "", "C.cnv", "./", "C", "C.cnv", "C.cnv", false},
        {"/d/noext", "/d/noext", "/d/noext", "/d/", "noext", "noext", "noext", false},
        // Another name of the same file still counts as a second path.
        {"./A.txt", "/d/A.txt", "/d/A.txt", "./", "A", "A.txt", "A.txt:A.txt", true},
    };
    for (const auto& c : cases) {
        const TestReader reader(nullptr, c.user, c.import);
        EXPECT_EQ(reader.userFilePath(), c.user);
        EXPECT_EQ(reader.importFilePath(), c.importPath) << c.user;
        EXPECT_EQ(reader.userFileDirPath(), c.dirPath) << c.user;
        EXPECT_EQ(reader.userFileNameNoExtension(), c.noExtension) << c.user;
        EXPECT_EQ(reader.importFileName(), c.importName) << c.user;
        EXPECT_EQ(reader.fileNameDescriptor(), c.descriptor) << c.user;
        EXPECT_EQ(reader.importFileIsTemporary, c.temporary) << c.user;
        // No file is expected at these paths, and a file that cannot be found counts as 0 bytes.
        EXPECT_EQ(reader.importFileByteSize(), 0) << c.user;
    }
}

// The destructor may remove an import file only if it lies below the importer's folder once ".."
// parts are resolved. Comparing the start of the path text is not enough:
// "tmp:../../user/escape.txt" begins with that folder but leads out of it, so the file must
// survive.
TEST(RFileReader, DeletesOnlyImportFilesInsideTheImportersFolder)
{
    enum Kind { Plain, Rejecting };
    const struct
    {
        const char* what;
        const char* user; // below the user folder
        const char* import; // "tmp:" below the importer's folder, "user:" below the user folder
        Kind kind;
        bool survives;
    } cases[] = {
        {"user file alone", "A.txt", "", Plain, true},
        {"extracted member", "A.zip", "tmp:unzip_1/st1.txt", Plain, false},
        {"extracted member of a rejected file", "A.zip", "tmp:unzip_2/st2.txt", Rejecting, false},
        {"converted copy", "B.txt", "tmp:unzip_3/B.txt", Plain, false},
        {"the user file named a second way", "A.txt", "user:../user/A.txt", Plain, true},
        {"a file beside the user file", "A.zip", "user:other.txt", Plain, true},
        {"a path that leaves the folder again", "A.zip", "tmp:../../user/escape.txt", Plain, true},
    };
    for (const auto& c : cases) {
        ImportRun run;
        const QString user = run.userDir() + c.user;
        ASSERT_TRUE(writeFile(user, "x"));
        QString import = c.import;
        // Replaces the marker by a real folder: mid(4) drops "tmp:" and mid(5) drops "user:". So
        // "tmp:unzip_1/st1.txt" becomes the importer's folder followed by "unzip_1/st1.txt".
        if (import.startsWith("tmp:"))
            import = run.tmpDir() + import.mid(4);
        else if (import.startsWith("user:"))
            import = run.userDir() + import.mid(5);
        // Without an import path the reader works on the user file itself, so that is the file
        // whose survival is checked.
        const QString file = import.isEmpty() ? user : import;
        // In the cases where both paths lead to the user file this writes to it a second time.
        // That does no harm, as only existence is checked below.
        ASSERT_TRUE(writeFile(file, "member"));
        std::unique_ptr<RFileReader> reader;
        if (c.kind == Rejecting)
            reader = std::make_unique<RejectingReader>(&run.importer, user, import);
        else
            reader = std::make_unique<TestReader>(&run.importer, user, import);
        bool confirmed = false;
        EXPECT_EQ(reader->analyzeImportFile(nullptr, true, true, true, confirmed), c.kind == Plain) << c.what;
        // Destroys the reader now, because the import file is removed by the destructor and not by
        // the analysis.
        reader.reset();
        EXPECT_EQ(QFile::exists(file), c.survives) << c.what;
        EXPECT_TRUE(QFile::exists(user)) << c.what;
    }
}

// Covers three ways in which a path that differs from the user path could still cost the user a
// file: a second spelling, a reader without importer and a symbolic link.
TEST(RFileReader, UserFileNamedRelativeAndAbsoluteSurvives)
{
    ImportRun run;
    const QString user = run.userDir() + "A.txt";
    ASSERT_TRUE(writeFile(user, "depth\n"));
    {
        // Makes "./A.txt" name the user's file. It is declared before the reader, so the reader is
        // destroyed first, while the relative path still resolves.
        CurrentDir here(run.userDir());
        const TestReader reader(&run.importer, "./A.txt", QFileInfo(user).absoluteFilePath());
        // The doubled name shows that the two spellings count as different paths. The reader
        // therefore regards the import file as temporary, and that alone must not lead to its
        // deletion.
        EXPECT_EQ(reader.fileNameDescriptor(), "A.txt:A.txt");
    }
    // Compares the content instead of mere existence, so a file that was emptied or rewritten
    // would fail too.
    EXPECT_EQ(fileBytes(user), QByteArray("depth\n"));

    // Without an importer there is no folder of its own, so nothing is deleted.
    const QString extracted = run.tmpDir() + "unzip_1/A.txt";
    ASSERT_TRUE(writeFile(extracted, "x"));
    {
        const TestReader reader(nullptr, user, extracted);
    }
    EXPECT_TRUE(QFile::exists(extracted));

    // A link in the importer's folder leads to the user's file, which stays.
    const QString link = run.tmpDir() + "link.txt";
    // The path of the link lies inside the importer's folder, but its target does not. Only the
    // target is checked below; whether the link itself remains is left open.
    ASSERT_TRUE(QFile::link(user, link));
    {
        const TestReader reader(&run.importer, run.userDir() + "A.zip", link);
    }
    EXPECT_EQ(fileBytes(user), QByteArray("depth\n"));
}

// One connector may serve several target keys, as a date and time column does for keys 5 to 10.
// Deleting it per key would free it six times, so giving up one key has to drop the other keys
// with the same connector as well.
TEST(RFileReader, SharedConnectorIsDeletedOnce)
{
    enum Step { Nothing, DisconnectKey8, ReplaceKey6, ReRegisterKey7, DisconnectAbsentKey };
    const struct
    {
        const char* what;
        Step step;
        QList<int> keysLeft;
        // Counts only connectors that carry the probe text. After ReplaceKey6 it is 0 although key
        // 6 is in use, because the new connector carries "other".
        int aliveBeforeDestruction;
    } cases[] = {
        {"destroyed with the reader", Nothing, {5, 6, 7, 8, 9, 10}, 1},
        {"one key disconnected first", DisconnectKey8, {}, 0},
        {"one key given another connector", ReplaceKey6, {6}, 0},
        {"one key given the same connector again", ReRegisterKey7, {5, 6, 7, 8, 9, 10}, 1},
        {"an absent key disconnected", DisconnectAbsentKey, {5, 6, 7, 8, 9, 10}, 1},
    };
    for (const auto& c : cases) {
        // Lives outside the inner scope, so it can still be queried after the reader and its
        // connectors are gone.
        QString probe = QString::fromLatin1("date and time");
        {
            TestReader reader(nullptr, "/d/A.txt", QString());
            RVarConnector* shared = connector(probe);
            // Registers the same pointer under six keys. The count checked next is still 1, since
            // one object holds the text.
            for (int key = 5; key <= 10; ++key)
                reader.connectTargetMetaVar(key, shared);
            ASSERT_EQ(holders(probe), 1) << c.what;
            switch (c.step) {
            case Nothing:
                break;
            case DisconnectKey8:
                reader.disconnectTargetMetaVar(8);
                break;
            case ReplaceKey6:
                // The old connector goes with its keys 5 to 10, then the new one is entered, which
                // leaves key 6 alone.
                reader.connectTargetMetaVar(6, connector("other"));
                break;
            case ReRegisterKey7:
                // The connector must be recognised as the one already there. Deleting it first, as
                // for a replacement, would put a dangling pointer back into the map.
                reader.connectTargetMetaVar(7, shared);
                break;
            case DisconnectAbsentKey:
                reader.disconnectTargetMetaVar(3);
                break;
            }
            EXPECT_EQ(reader.metaVarConnections().keys(), c.keysLeft) << c.what;
            EXPECT_EQ(reader.metaVarConnectionCount(), c.keysLeft.size()) << c.what;
            EXPECT_EQ(holders(probe), c.aliveBeforeDestruction) << c.what;
        }
        EXPECT_EQ(holders(probe), 0) << c.what;
    }
}

// Uses the static functions on a bare map, so the ownership rules are tested without the help of a
// reader's destructor.
TEST(RFileReader, EmptyingAMapDeletesEachConnectorOnce)
{
    QString a = QString::fromLatin1("a"), b = QString::fromLatin1("b");
    RFileReader::ConnectionMap map;
    RVarConnector* shared = connector(a);
    RFileReader::connectTargetVar(1, shared, map);
    RFileReader::connectTargetVar(2, shared, map);
    RFileReader::connectTargetVar(3, connector(b), map);
    // Entered directly to get a key with a null connector, which both disconnect functions have to
    // cope with.
    map.insert(4, nullptr);
    // Three keys hold connectors but there are only two objects: one with "a" under keys 1 and 2,
    // one with "b" under key 3.
    ASSERT_EQ(holders(a) + holders(b), 2);
    RFileReader::disconnectTargetVar(4, map); // a key without connector stays
    EXPECT_EQ(map.size(), 4);
    RFileReader::disconnectTargetVars(map);
    EXPECT_TRUE(map.isEmpty());
    EXPECT_EQ(holders(a) + holders(b), 0);

    // The data map of a reader is emptied too, before the meta map.
    QString c = QString::fromLatin1("c");
    {
        TestReader reader(nullptr, "/d/A.txt", QString());
        RVarConnector* d = connector(c);
        reader.connectTargetDataVar(0, d);
        reader.connectTargetDataVar(2, d);
        reader.connectTargetMetaVar(3, connector(c));
        EXPECT_EQ(reader.dataVarConnector(2), d);
        EXPECT_EQ(reader.dataVarConnector(1), nullptr);
        // Two objects carry the text: one under data keys 0 and 2, the other under meta key 3.
        EXPECT_EQ(holders(c), 2);
    }
    EXPECT_EQ(holders(c), 0);
}

// With sharedCollectionInfo set the description belongs to someone else, so neither
// deleteCollectionInfo() nor the destructor may free it. Without the flag the reader owns it.
TEST(RFileReader, SharedDescriptionIsNeverDeleted)
{
    // A local object, so any attempt of the reader to delete it would be an invalid free.
    QELCollectionInfo shared(QELVarPtrList {}, QList<V*> {new V("Depth", "m")}, 0, {}, QELCollection::Ocean,
                             QELCollection::Profiles, QF::QEL, QF::QEL);
    {
        TestReader reader(nullptr, "/d/A.txt", QString());
        reader.sourceCollectionInfo = &shared;
        reader.sharedCollectionInfo = true;
        reader.deleteCollectionInfo();
        EXPECT_EQ(reader.sourceCollectionInfo, &shared);
        EXPECT_EQ(reader.collectionInfoFromImportFile(), &shared);
    }
    // Reads from the description after the reader's destruction to show that it is still intact.
    EXPECT_EQ(shared.dataVar(0)->nameLabel(), "Depth");

    TestReader reader(nullptr, "/d/A.txt", QString());
    reader.sourceCollectionInfo = new QELCollectionInfo(shared);
    reader.deleteCollectionInfo();
    // The pointer has to be reset along with the deletion, or the destructor would free the same
    // object again.
    EXPECT_EQ(reader.sourceCollectionInfo, nullptr);
}

// Readers share these texts, and the numbered placeholders are filled by QString::arg(), so
// renumbering one would change which argument lands where.
TEST(RFileReader, SharedMessageTextsAreExact)
{
    const struct
    {
        const QString* text;
        const char* expected;
    } cases[] = {
        {&RFileReader::msgBADLBLHL, "Header line %1. Bad label: expected '%2' - found '%3."},
        {&RFileReader::msgBADQLBLHL, "Header line %1. Bad quality flag label for variable '%2'."},
        {&RFileReader::msgHLNSEMANHE,
         "Header line %1. '%2' is not in the semantic header. Cannot import this variable."},
        {&RFileReader::msgNCBSEMANH, "Non-comment line before SDN Semantic Header (line=%1). Line discarded."},
        {&RFileReader::msgNDATA, "No usable data found (line=%1). File discarded."},
        {&RFileReader::msgNFEATTYP, "featureType attribute not found."},
        {&RFileReader::msgNGSPR,
         "Non-generic QEL spreadsheet. File discarded. Use single-file import to import this file."},
        {&RFileReader::msgNHEADL, "Header line not found (line=%1). File discarded."},
        {&RFileReader::msgNIDATE, "No or invalid date (line=%1). File discarded."},
        {&RFileReader::msgNMANDV, "Mandatory variable '%1' not found."},
        {&RFileReader::msgNMATCHV, "No matching variables in header line and SDN semantic header."},
        {&RFileReader::msgNMDF, "No CDI metadata found (EDMO_code=%1, LOCAL_CDI_ID=%2)."},
        {&RFileReader::msgNOPEN, "File could not be opened."},
        {&RFileReader::msgNOPRIMV, "Could not detect primary variable. File discarded."},
        {&RFileReader::msgNQFLAGHL, "Header line %1. Missing quality flag column for variable '%2'."},
        {&RFileReader::msgNSDNNC, "Not a SeaDataNet NetCDF file."},
        {&RFileReader::msgNSEMANH, "SDN Semantic Header not found (line=%1). File discarded."},
        {&RFileReader::msgNSEMANHE, "No valid semantic header entry found (line=%1)."},
        {&RFileReader::msgNSEMANHEHL, "Semantic header entry '%1' not found in header line %2. Ignored."},
        {&RFileReader::msgNVFEATTYP, "Unknown SeaDataNet featureType '%1'."},
        {&RFileReader::msgNWHPB, "Not a WHP BOTTLE exchange file."},
        {&RFileReader::msgNWHPC, "Not a WHP CTD exchange file."},
        {&RFileReader::msgOCMT, "File only has comment lines."},
        {&RFileReader::msgTFCOLS, "Not enough columns %1 / %2 (line=%3). Line discarded."},
        {&RFileReader::msgTFCOLSHL, "Header line %1. Not enough columns."},
        {&RFileReader::msgTFUNITS, "Units line (line=%1) has too few entries."},
        {&RFileReader::msgUEMPTYL, "Unexpected empty line (line=%1)."},
        {&RFileReader::msgUEOF, "Unexpected end of file."},
        {&RFileReader::msgUPRIMVC, "Invalid parameter code '%1' for primary variable '%2'. File discarded."},
        {&RFileReader::msgUPRIMVL, "Unexpected primary variable label: expected '%1' but found '%2'."},
    };
    // Compares the bytes, so even a changed blank or a renumbered placeholder fails.
    for (const auto& c : cases)
        EXPECT_EQ(c.text->toUtf8(), QByteArray(c.expected));
}

TEST(RFileReader, ImportVariablesAndTheirLookUps)
{
    TestReader reader(nullptr, "/d/A.txt", QString());
    // The first argument is the in-file ID, which is independent of the position in the list: IDs
    // 4, 7 and 0 end up at indexes 0, 1 and 2. This overload splits "depth [m]" into name and
    // unit, while the next one takes them separately.
    RImportVariable* depth = reader.createImportVar(4, "depth [m]", 1, V::BASIC, V::FLOAT, 4, QF::QEL, "c1");
    RImportVariable* temp
        = reader.createImportVar(7, "Temp", "degC", 3, V::BASIC, V::DOUBLE, 8, QF::ARGO, "Codes: SDN:P01::TEMP");
    RImportVariable* cruise = reader.createImportVar(0, "Cruise", "", 0, V::METACRUISE, V::TEXT, 21, QF::QEL, "");
    ASSERT_EQ(reader.importVariables(), (QList<RImportVariable*> {depth, temp, cruise}));
    EXPECT_EQ(depth->nameLabel(), "depth");
    EXPECT_EQ(depth->unitLabel(), "m");
    EXPECT_EQ(depth->commentLabel(), "c1");
    EXPECT_EQ(temp->valueType(), V::DOUBLE);
    EXPECT_EQ(temp->qfSet().setID(), QF::ARGO);
    for (const RImportVariable* v : reader.importVariables()) {
        EXPECT_EQ(v->origin2(), -1);
        EXPECT_EQ(v->origin3(), -1);
        EXPECT_EQ(v->origin4(), -1);
    }

    // Samples for the look-up by variable, which ignores the case of name and unit. A unit that
    // differs rules out a match, and so do differing codes: "SDN:P01::TEMPX" does not find the
    // variable with "SDN:P01::TEMP". The comment "c1" of depth does not stand in the way.
    const V upperDepth("Depth", "m");
    const V otherUnits("Depth", "dbar");
    const V tempOtherCodes("TEMP", "DEGC", "Codes: SDN:P01::TEMPX", 2, QF::QEL, V::BASIC);
    const V tempSameCodes("TEMP", "DEGC", "Codes: SDN:P01::TEMP", 2, QF::QEL, V::BASIC);
    using Find = std::function<RImportVariable*(int*)>;
    // The look-up by name does respect case, unlike the one by variable: "Depth" finds nothing,
    // "depth" finds index 0.
    const struct
    {
        const char* what;
        Find find;
        RImportVariable* expected;
        int expectedIndex;
    } cases[] = {
        {"name Depth", [&](int* i) { return reader.findImportVarByName("Depth", i); }, nullptr, -1},
        {"name depth", [&](int* i) { return reader.findImportVarByName("depth", i); }, depth, 0},
        {"variable Depth [m]", [&](int* i) { return reader.findImportVarByVar(&upperDepth, i); }, depth, 0},
        {"variable Depth [dbar]", [&](int* i) { return reader.findImportVarByVar(&otherUnits, i); }, nullptr, -1},
        {"TEMP [DEGC], other codes", [&](int* i) { return reader.findImportVarByVar(&tempOtherCodes, i); }, nullptr,
         -1},
        {"TEMP [DEGC], same codes", [&](int* i) { return reader.findImportVarByVar(&tempSameCodes, i); }, temp, 1},
        {"no variable", [&](int* i) { return reader.findImportVarByVar(nullptr, i); }, nullptr, -1},
        {"var type cruise", [&](int* i) { return reader.findImportVarByVarType(V::METACRUISE, i); }, cruise, 2},
        {"var type station", [&](int* i) { return reader.findImportVarByVarType(V::METASTATION, i); }, nullptr, -1},
        {"in-file id 7", [&](int* i) { return reader.findImportVarFor(7, i); }, temp, 1},
        {"in-file id 5", [&](int* i) { return reader.findImportVarFor(5, i); }, nullptr, -1},
    };
    for (const auto& c : cases) {
        // A value that no look-up returns, so a miss that leaves the index unwritten instead of
        // setting it to -1 is noticed.
        int index = 99;
        EXPECT_EQ(c.find(&index), c.expected) << c.what;
        EXPECT_EQ(index, c.expectedIndex) << c.what;
        // The index is optional: a null pointer must be accepted and give the same variable.
        EXPECT_EQ(c.find(nullptr), c.expected) << c.what;
    }
}

TEST(RFileReader, ConnectionQueries)
{
    TestReader reader(nullptr, "/d/A.txt", QString());
    RImportVariable* date = reader.createImportVar(4, "yyyy-mm-ddThh:mm:ss", 0, V::METABASIC, V::TEXT, 21, QF::QEL, "");
    RImportVariable* temp = reader.createImportVar(7, "Temp [degC]", 3, V::BASIC, V::FLOAT, 4, QF::QEL, "");
    // Key 9 is entered before key 2 on purpose: the first data key for in-file ID 7 must be 2, the
    // smallest key and not the earliest entry.
    reader.connectTargetDataVar(9, connector("", temp));
    reader.connectTargetDataVar(2, connector("", temp));
    reader.connectTargetDataVar(5, connector("", date));
    // Has no import variable behind it, so the searches by in-file ID must pass over it without
    // following a null pointer.
    reader.connectTargetDataVar(11, connector("3.5"));
    RVarConnector* dateTime = connector("", date);
    for (int key = 5; key <= 10; ++key)
        reader.connectTargetMetaVar(key, dateTime);
    reader.connectTargetMetaVar(0, connector("Cruise 1"));
    reader.connectTargetMetaVar(1, connector("", temp));

    const struct
    {
        int infileID;
        // The smallest matching data key, or -1 if the in-file ID feeds no data variable.
        int firstDataKey;
        QList<int> dataKeys, metaKeys;
    } byInfileID[] = {
        {7, 2, {2, 9}, {1}},
        {4, 5, {5}, {5, 6, 7, 8, 9, 10}},
        {99, -1, {}, {}},
    };
    for (const auto& c : byInfileID) {
        EXPECT_EQ(reader.targetDataVarIDFromInfileID(c.infileID), c.firstDataKey) << c.infileID;
        EXPECT_EQ(RFileReader::targetVarIDsFromInfileID(c.infileID, reader.dataVarConnections()), c.dataKeys)
            << c.infileID;
        EXPECT_EQ(RFileReader::targetVarIDsFromInfileID(c.infileID, reader.metaVarConnections()), c.metaKeys)
            << c.infileID;
    }

    const struct
    {
        int metaKey;
        int infileID;
    } byMetaKey[] = {{1, 7}, {8, 4}, {0, -1}, {3, -1}, {12, -1}};
    // Key 8 leads through the shared date connector to in-file ID 4. Key 0 has a fixed text only,
    // and keys 3 and 12 have no connector; both situations give -1.
    for (const auto& c : byMetaKey)
        EXPECT_EQ(reader.metaVarInfileIDFor(c.metaKey), c.infileID) << c.metaKey;

    EXPECT_EQ(reader.targetMetaVarIDsFromImportVar(date), (QList<int> {5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(reader.targetMetaVarIDsFromImportVar(temp), (QList<int> {1}));
    // Meta key 0 has a connector whose variable is null, yet a null argument must not match it.
    EXPECT_TRUE(reader.targetMetaVarIDsFromImportVar(nullptr).isEmpty());

    // The date connector is reached six times here, once for each of its keys, which merely sets
    // the same value again.
    for (RVarConnector* c : reader.metaVarConnections())
        c->setLastValue("last");
    reader.dataVarConnector(2)->setLastValue("data");
    // Clears the meta connectors only; the value kept by data key 2 has to stay.
    reader.clearLastMetaVarValues();
    for (RVarConnector* c : reader.metaVarConnections())
        EXPECT_TRUE(c->lastValue().isEmpty());
    EXPECT_EQ(reader.dataVarConnector(2)->lastValue(), "data");
}

// Connectors point to import variables, so clearing the list must remove those connectors from
// both maps, or they would keep dangling pointers. Connectors with a fixed text depend on no
// variable and stay.
TEST(RFileReader, ClearingImportVariablesTakesTheirConnectorsAlong)
{
    QString fromColumn = QString::fromLatin1("column"), fixed = QString::fromLatin1("B");
    TestReader reader(nullptr, "/d/A.txt", QString());
    RImportVariable* type = reader.createImportVar(2, "Type", 0, V::METATYPE, V::TEXT, 2, QF::QEL, "");
    RImportVariable* depth = reader.createImportVar(3, "Depth [m]", 1, V::BASIC, V::FLOAT, 4, QF::QEL, "");
    reader.primaryImportVar = depth;
    reader.connectTargetMetaVar(1, connector(fromColumn, type));
    reader.connectTargetMetaVar(2, connector(fixed));
    reader.connectTargetDataVar(0, connector(fromColumn, depth));
    // One under meta key 1 and one under data key 0; the fixed text at meta key 2 is a different
    // string and is not counted.
    ASSERT_EQ(holders(fromColumn), 2);

    reader.clearImportVarList();
    EXPECT_TRUE(reader.importVariables().isEmpty());
    // This pointer refers to an entry of the cleared list, so it has to be reset too.
    EXPECT_EQ(reader.primaryImportVar, nullptr);
    EXPECT_EQ(holders(fromColumn), 0);
    EXPECT_EQ(reader.metaVarConnections().keys(), (QList<int> {2}));
    EXPECT_EQ(reader.metaVarConnector(2)->defaultText(), "B");
    EXPECT_EQ(reader.dataVarConnectionCount(), 0);
}
