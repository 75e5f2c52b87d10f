/*
 * Tests the QELCollection handle from outside: which storage it picks for a path and template
 * text, how it creates, opens, locks and closes, and what it leaves on disk in the collection's
 * data directory. Most tests create a small QELCF5 collection in a temporary directory, reach it
 * through a fresh handle and compare the answers with a table of cases, often beside a handle on
 * an unknown file type whose storage supports little. Some checks bypass the handle and read the
 * access, log, settings or metadata file directly. One test starts this same program again as a
 * second process, so that two runs hold one collection at the same time.
 */
#include "collection/QELCollection.h"

#include "collection/CollectionPassword.h"
#include "collection/PCF5Collection.h"
#include "collection/PCF6Collection.h"
#include "collection/PCollection.h"
#include "collection/PGenCollection.h"
#include "collection/PNetCdfCollection.h"
#include "collection/PStation.h"
#include "collection/QELStation.h"
#include "util/RConfig.h"
#include "util/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {
using V = QELVariable;
// Environment variable that carries the collection path to the second process. While it is unset
// or empty, HoldCollection skips itself, so an ordinary run of all tests does not stop to wait for
// input.
const char* helperVariable = "QUELARA_COLLECTION_HELPER_PATH";

// Gives an empty list both for a file that cannot be opened and for an empty one. Blank parts are
// dropped, so the newline after the last record adds no entry and the list size is the number of
// records.
QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Creates a QELCF5 collection with two text meta variables and one data variable; closed afterwards.
QEL::Status createCf5(const QString& path)
{
    QELCollection handle(path, QELCollection::cf5TemplateText);
    QList<QELVariable*> metas
        = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 8), new V("Station", "", V::METASTATION, 0, V::TEXT, 8)};
    QList<QELVariable*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT)};
    const QEL::Status status = handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                             QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
    // The lists stay the caller's after create, so they are deleted here whether or not it
    // succeeded.
    qDeleteAll(metas);
    qDeleteAll(datas);
    return status;
}

// Gives each test its own temporary directory, so tests can reuse file names and leave nothing to
// each other. The directory goes with the fixture, after the handles local to the test body have
// been destroyed.
class QELCollectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a path
        // built from an invalid directory.
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + '/';
    }

    QTemporaryDir dir;
    // Ends with '/', so file names are appended to it directly.
    QString root;
};

} // namespace

TEST_F(QELCollectionTest, StorageIsChosenByPathExistingFileAndTemplateText)
{
    ASSERT_EQ(createCf5(root + "cf5.qel"), QEL::NoErr);
    // A description that declares another format is taken as QELCF6.
    QByteArray description;
    {
        QFile f(root + "cf5.qel");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        description = f.readAll();
    }
    // Guards the replace below: without the word in the description it would change nothing, and
    // cf6.qel would be just another copy of the QELCF5 description.
    ASSERT_TRUE(description.contains("QELCF5"));
    {
        QFile f(root + "cf6.qel");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(description.replace("QELCF5", "QELCF6"));
    }
    {
        QFile f(root + "gen.var");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A header line without data: enough for the existing file to be taken as QELGENERIC, but
        // not enough to open it.
        f.write("Station\tDepth [m]\n");
    }
    const char* cf5 = QELCollection::cf5TemplateText;
    const char* gen = QELCollection::genericTemplateText;
    const int none = QELCollection::noFormat;
    // The template text counts only when it matches exactly: lower case or a leading space falls
    // back to QELCF6. For ".qel" the QELCF5 text wins even over an existing file that says QELCF6,
    // while the generic text has no effect there. For ".var" an existing file is generic by
    // itself, and a new one only with the generic text. With "notes.txt" or an empty path no text
    // helps. Create succeeds only on the new ".qel" and ".var" paths.
    const struct
    {
        const char* file;
        const char* templateText;
        int format;
        QEL::Status open;
        QEL::Status create;
    } cases[] = {
        {"new.qel", "", QELCF6, QEL::CollOpenErr, QEL::NoErr},
        {"new.qel", cf5, QELCF5, QEL::CollOpenErr, QEL::NoErr},
        {"new.qel", "new collection as: qelcf5", QELCF6, QEL::CollOpenErr, QEL::NoErr},
        {"new.qel", " New collection as: QELCF5", QELCF6, QEL::CollOpenErr, QEL::NoErr},
        {"new.qel", gen, QELCF6, QEL::CollOpenErr, QEL::NoErr},
        {"cf5.qel", "", QELCF5, QEL::NoErr, QEL::CollCreateErr},
        {"cf5.qel", gen, QELCF5, QEL::NoErr, QEL::CollCreateErr},
        {"cf6.qel", "", QELCF6, QEL::CollReadOnly, QEL::CollCreateErr},
        {"cf6.qel", cf5, QELCF5, QEL::CollOpenErr, QEL::CollCreateErr},
        {"gen.var", "", QELGENERIC, QEL::CollOpenErr, QEL::CollCreateErr},
        {"new.var", gen, QELGENERIC, QEL::CollOpenErr, QEL::NoErr},
        {"new.var", "", QELCF6, QEL::CollOpenErr, QEL::NoErr},
        {"new.var", cf5, QELCF6, QEL::CollOpenErr, QEL::NoErr},
        {"notes.txt", cf5, none, QEL::CollOpenErr, QEL::CollCreateErr},
        {"", "", none, QEL::CollOpenErr, QEL::CollCreateErr},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case on its own copy of the files, so that a create leaves the next one alone.
        const QString caseRoot = root + QString("case%1/").arg(n++);
        ASSERT_TRUE(QDir().mkpath(caseRoot));
        for (const char* f : {"cf5.qel", "cf6.qel", "gen.var"})
            QFile::copy(root + f, caseRoot + f);
        // The data directory is copied only for the cases that use cf5.qel, since its name is
        // derived from the collection file and the other cases do not refer to it.
        if (QString(c.file) == QLatin1String("cf5.qel"))
            for (const char* f : {"metadata", "data"}) {
                QDir().mkpath(caseRoot + "cf5.Data");
                QFile::copy(root + "cf5.Data/" + f, caseRoot + "cf5.Data/" + f);
            }
        // An empty name must give a null path; joining it to caseRoot would test the directory
        // instead.
        const QString path = *c.file ? caseRoot + c.file : QString();
        const QString label = QString("%1 / \"%2\"").arg(c.file, c.templateText);
        EXPECT_EQ(QELCollection::storageFormat(path, c.templateText), c.format) << qPrintable(label);
        {
            // Opens come before the create and in a handle of their own. For a new path they must
            // fail without leaving a file behind, or the create below would find the path taken
            // and return CollCreateErr.
            QELCollection handle(path, c.templateText);
            EXPECT_EQ(handle.chosenFormat(), c.format) << qPrintable(label);
            // Even a path with no known format gets a storage object, so the handle can pass calls
            // on without a null check in that case.
            ASSERT_NE(handle.collection(), nullptr);
            // NoAccess is refused even for an existing collection, and the refusal must not spoil
            // the ReadWrite open that follows on the same handle.
            EXPECT_EQ(handle.open(QEL::NoAccess), QEL::CollOpenErr) << qPrintable(label);
            EXPECT_EQ(handle.open(QEL::ReadWrite), c.open) << qPrintable(label);
            handle.close();
        }
        QELCollection handle(path, c.templateText);
        EXPECT_EQ(handle.create({}, {}, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                                QELQualityFlagSet::QEL),
                  c.create)
            << qPrintable(label);
    }
}

TEST_F(QELCollectionTest, Cf5CollectionCreatedOpenedAndClosedThroughTheHandle)
{
    const QString path = root + "Atlantic.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    // Create does not overwrite: a second one on the same path is refused, and the collection
    // opened below is the one from the first call.
    EXPECT_EQ(createCf5(path), QEL::CollCreateErr);

    QELCollection handle(path, QString());
    EXPECT_EQ(handle.chosenFormat(), QELCF5);
    EXPECT_EQ(handle.filePath(), path);
    EXPECT_EQ(handle.baseDir(), root + "Atlantic.Data/");
    EXPECT_EQ(handle.extension(), ".qel");
    // There is no instance number until the first open; afterwards it is the key of this run's
    // entry in the access file.
    EXPECT_EQ(handle.instanceID(), QEL::missINT32);
    EXPECT_FALSE(handle.isOpen());

    const QString accessFile = root + "Atlantic.Data/.access";
    // A successful read-only open reports CollReadOnly, not NoErr, so callers cannot take every
    // status other than NoErr as a failure. In the first round the later request for ReadWrite
    // also returns CollReadOnly: the mode changes only after close.
    const struct
    {
        QEL::AccessMode wanted;
        QEL::Status status;
        QEL::AccessMode granted;
        const char* entry;
    } cases[] = {
        {QEL::ReadOnly, QEL::CollReadOnly, QEL::ReadOnly, "R"},
        {QEL::ReadWrite, QEL::NoErr, QEL::ReadWrite, "RW"},
    };
    // Carries the instance number from one round to the next; missINT32 marks the first round,
    // which has nothing to compare with.
    int id = QEL::missINT32;
    for (const auto& c : cases) {
        // The collection has no password, and one passed anyway does not get in the way of the
        // open.
        EXPECT_EQ(handle.open(c.wanted, "any password"), c.status) << c.entry;
        EXPECT_TRUE(handle.isOpen());
        EXPECT_EQ(handle.accessMode(), c.granted);
        EXPECT_EQ(handle.currentAccessMode(), c.granted);
        // A second open of an open collection keeps what was granted.
        EXPECT_EQ(handle.open(QEL::ReadWrite), c.status) << c.entry;
        EXPECT_GE(handle.instanceID(), 0);
        if (id != QEL::missINT32) {
            EXPECT_EQ(handle.instanceID(), id) << "the run keeps its key across reopening";
        }
        id = handle.instanceID();
        const QString key = QString::number(id);
        {
            RConfig config(accessFile, nullptr, "Current Access");
            // The entry is a tab-separated record whose third field, index 2, is the access mode:
            // "R" or "RW".
            EXPECT_EQ(config.getEntry(key).section('\t', 2, 2), c.entry);
        }
        handle.close();
        EXPECT_FALSE(handle.isOpen());
        // Read again from disk, because close must have removed the entry from the file itself. An
        // entry left behind would make the collection look in use.
        RConfig config(accessFile, nullptr, "Current Access");
        EXPECT_FALSE(config.groupEntryKeys().contains(key)) << c.entry;
    }
    ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    // One data variable given: "Dummy" comes first and is primary.
    ASSERT_EQ(handle.dataVarCount(), 2);
    EXPECT_EQ(handle.primaryVar(), handle.dataVar(0));
    ASSERT_NE(handle.dataVar(0), nullptr);
    EXPECT_EQ(handle.dataVar(0)->nameLabel(), "Dummy");
    EXPECT_EQ(handle.dataVar(1)->nameLabel(), "Depth");
    // An index outside the list gives nullptr, whether it is one past the end as here or negative
    // as for metaVar(-1) below.
    EXPECT_EQ(handle.dataVar(2), nullptr);
    EXPECT_EQ(handle.metaVarCount(), 2);
    EXPECT_EQ(handle.metaVar(-1), nullptr);
    EXPECT_EQ(handle.stationCount(), 0);
}

TEST_F(QELCollectionTest, LogRecordsCarryDateUserActionStationAndText)
{
    const QString path = root + "Logged.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    QELCollection handle(path, QString());
    ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    QELStation station(&handle, 8);
    ASSERT_EQ(station.setMetaValue(V::METACRUISE, QString("AR07"), '0'), QEL::NoErr);
    ASSERT_EQ(station.setMetaValue(V::METASTATION, QString("112"), '0'), QEL::NoErr);
    // The expected log line takes the station text from the station itself, so the test does not
    // depend on how the identifier is laid out.
    const QString ident = station.identifierString(true, true);
    ASSERT_FALSE(ident.isEmpty());

    EXPECT_TRUE(handle.writeLogRecord("EDIT", "Temperature corrected", &station));
    EXPECT_TRUE(handle.writeLogRecord("EXPORT", "out.txt"));
    EXPECT_TRUE(handle.writeLogRecord("OPEN", QString()));

    // User and host names can hold characters such as '.' that mean something in a regular
    // expression, so they are escaped before they go into the patterns.
    const QString who = QRegularExpression::escape(userName() + '@' + hostName());
    const QString date = "\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d";
    // Four records are expected though only three are written here, as createCf5 has already
    // logged CREATE. With a station, its identifier and an empty field stand before the text;
    // without one, the text follows the action directly. A null text ends the record after the
    // action, with no trailing tab.
    const QString expected[] = {
        date + "\\t" + who + "\\tCREATE",
        date + "\\t" + who + "\\tEDIT\\t" + QRegularExpression::escape(ident) + "\\t\\tTemperature corrected",
        date + "\\t" + who + "\\tEXPORT\\tout.txt",
        date + "\\t" + who + "\\tOPEN",
    };
    const QStringList lines = fileLines(root + "Logged.Data/logfile");
    ASSERT_EQ(lines.size(), 4);
    // Anchored at both ends, so that an extra field or a stray tab at the end of a record fails
    // the match.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QRegularExpression('^' + expected[i] + '$').match(lines[i]).hasMatch()) << qPrintable(lines[i]);

    // A storage without data directory writes no log anywhere.
    QELCollection plain(root + "notes.txt", QString());
    EXPECT_FALSE(plain.writeLogRecord("EDIT", "text"));
    // With no data directory to put in front, the log name alone would be a path in the working
    // directory, so that place is checked as well as root.
    EXPECT_FALSE(QFile::exists("logfile"));
    EXPECT_FALSE(QFile::exists(root + "logfile"));
}

TEST_F(QELCollectionTest, StorageSetLaterPointsBackToItsHandle)
{
    const QString path = root + "Later.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    QELCollection handle(root + "notes.txt", QString());
    ASSERT_NE(handle.collection(), nullptr);
    EXPECT_EQ(handle.collection()->qelCollection(), &handle);
    EXPECT_EQ(handle.chosenFormat(), QELCollection::noFormat);
    EXPECT_EQ(handle.open(QEL::ReadWrite), QEL::CollOpenErr);

    // Made outside any handle, so it points back to none until setCollection. The test deletes
    // neither this storage nor its replacement but leaves them to the handle, so cf5 must not be
    // used once it has been replaced.
    auto* cf5 = new PCF5Collection(path);
    EXPECT_EQ(cf5->qelCollection(), nullptr);
    handle.setCollection(cf5);
    EXPECT_EQ(handle.collection(), cf5);
    EXPECT_EQ(cf5->qelCollection(), &handle);
    EXPECT_EQ(handle.chosenFormat(), QELCF5);
    EXPECT_EQ(handle.mandatoryMetaVarCount(), 11);
    ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);

    // Replacing an open storage closes it, so that its access entry is gone.
    const QString key = QString::number(handle.instanceID());
    handle.setCollection(new PCollection);
    RConfig config(root + "Later.Data/.access", nullptr, "Current Access");
    EXPECT_FALSE(config.groupEntryKeys().contains(key));
    EXPECT_EQ(handle.collection()->qelCollection(), &handle);
    EXPECT_EQ(handle.chosenFormat(), QELCollection::noFormat);
    EXPECT_EQ(handle.mandatoryMetaVarCount(), 11);
}

TEST_F(QELCollectionTest, ChangeRecordsGoToTheLogOrTheHistoryOfTheFormat)
{
    const QString path = root + "Changes.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    // The first case adds EDIT to the CREATE line from createCf5, which makes 2 log lines. The
    // other two must return false and leave that log at 2.
    const struct
    {
        QString path;
        const char* templateText;
        bool recorded;
        int logLines; // lines in the CF5 log afterwards
    } cases[] = {
        {path, "", true, 2},
        // QELCF6 keeps changes in the station histories, which a closed collection cannot take.
        {root + "New6.qel", "", false, 2},
        {root + "notes.txt", "", false, 2},
    };
    for (const auto& c : cases) {
        QELCollection handle(c.path, c.templateText);
        // Only the QELCF5 case is opened; the other two stay closed, and for them the change has
        // nowhere to go.
        if (handle.chosenFormat() == QELCF5) {
            ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
        }
        EXPECT_EQ(handle.writeChangeRecord("EDIT", "Salinity flagged", nullptr, "anna"), c.recorded)
            << qPrintable(c.path);
        const QStringList lines = fileLines(root + "Changes.Data/logfile");
        ASSERT_EQ(lines.size(), c.logLines) << qPrintable(c.path);
        // In the second and third case this is still the line written by the first, since nothing
        // may have been added after it.
        EXPECT_TRUE(lines.last().endsWith("\tEDIT\tSalinity flagged")) << qPrintable(lines.last());
        // A storage without history stores no text.
        EXPECT_EQ(handle.appendHistoryString(7, "text"), QEL::missUINT32);
        EXPECT_EQ(handle.appendHistoryString(QEL::missUINT32, "text"), QEL::missUINT32);
        EXPECT_EQ(handle.appendHistoryStrings(7, {"a", "b", "c"}), 0);
        EXPECT_TRUE(handle.historyStrings(7).isEmpty());
        // A refused change must not create a data directory for a collection that was never
        // created.
        EXPECT_FALSE(QFile::exists(root + "New6.Data"));
    }
}

TEST_F(QELCollectionTest, MandatoryMetaVariablesAndMetaVariablesByType)
{
    const QString path = root + "Meta.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    QELCollection cf5(path, QString());
    ASSERT_EQ(cf5.open(QEL::ReadOnly), QEL::CollReadOnly);
    QELCollection cf6(root + "New6.qel", QString());
    QELCollection plain(root + "notes.txt", QString());
    // The mandatory count depends on the format alone, so it is right for cf6 and plain although
    // neither has loaded a variable. The ids are positions in the loaded list: createCf5 puts
    // Cruise at 0 and Station at 1, and the other two handles have none to find.
    const struct
    {
        const QELCollection* handle;
        int mandatoryCount;
        int cruiseID;
        int stationID;
        const char* stationName;
    } cases[] = {
        {&cf5, 11, 0, 1, "Station"},
        {&cf6, 12, QEL::missINT32, QEL::missINT32, nullptr},
        {&plain, 11, QEL::missINT32, QEL::missINT32, nullptr},
    };
    for (const auto& c : cases) {
        const int format = c.handle->chosenFormat();
        EXPECT_EQ(c.handle->mandatoryMetaVarCount(), c.mandatoryCount) << format;
        const QList<int> ids = c.handle->mandatoryMetaVarIdList();
        ASSERT_EQ(ids.size(), c.mandatoryCount) << format;
        EXPECT_EQ(ids.first(), 0);
        // Ids run without gaps from 0 to the count less one. A count of 11 therefore ends at id 10
        // and leaves out id 11, which is the accession number in the list made below.
        EXPECT_EQ(ids.last(), c.mandatoryCount - 1);
        EXPECT_EQ(c.handle->metaVarID(V::METACRUISE), c.cruiseID) << format;
        EXPECT_EQ(c.handle->metaVarID(V::METASTATION), c.stationID) << format;
        // Latitude is in none of the three collections. The literal pins the number that callers
        // get for a type that is not there.
        EXPECT_EQ(c.handle->metaVarID(V::METALATITUDE), -2147483646) << format;
        EXPECT_EQ(c.handle->metaVar(V::METALATITUDE), nullptr) << format;
        const QELVariable* station = c.handle->metaVar(V::METASTATION);
        ASSERT_EQ(station != nullptr, c.stationName != nullptr) << format;
        if (station) {
            EXPECT_EQ(station->nameLabel(), c.stationName);
            // Lookup by type and lookup by id must lead to the same object, not to a copy.
            EXPECT_EQ(station, c.handle->metaVar(c.stationID));
        }
    }

    // Appended behind what the list holds, numbered from 0, the accession number last.
    QList<QELVariable*> vars = {nullptr};
    QELCollection::mandatoryMetaVars(&vars);
    ASSERT_EQ(vars.size(), 13);
    for (int i = 1; i < vars.size(); ++i)
        EXPECT_EQ(vars[i]->varID(), i - 1);
    EXPECT_EQ(vars.last()->type(), V::METAACCESSIONNUMBER);
    qDeleteAll(vars);
    // A null list must simply be accepted; the test passes if the call returns.
    QELCollection::mandatoryMetaVars(nullptr);
}

TEST_F(QELCollectionTest, InUseWhileARunHoldsAnAccessEntry)
{
    const QString path = root + "Busy.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    // Busy.QEL is a real file and shares the base name of the open collection, so the false
    // expected for it comes from its suffix and not from a missing file.
    ASSERT_TRUE(QFile::copy(path, root + "Busy.QEL"));
    QELCollection handle(path, QString());
    ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    const struct
    {
        QString path;
        bool inUse;
    } cases[] = {
        {path, true},
        // The suffix is compared exactly; only ".qel" collections keep access entries.
        {root + "Busy.QEL", false},
        {root + "Busy.Data/.access", false},
        {root + "Busy", false},
        {root + "Missing.qel", false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QELCollection::isInUse(c.path), c.inUse) << qPrintable(c.path);
    handle.close();
    // The collection file is still there; closing has removed the access entry, and that alone
    // decides the answer.
    EXPECT_FALSE(QELCollection::isInUse(path));
}

TEST_F(QELCollectionTest, VariablesWithErrorValuesOrInfoStrings)
{
    const QString path = root + "Bits.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    QELCollection cf5(path, QString());
    ASSERT_EQ(cf5.open(QEL::ReadWrite), QEL::NoErr);
    QELCollection plain(root + "notes.txt", QString());
    const int ids[] = {0, 1};
    const struct
    {
        const QELCollection* handle;
        int bits;
    } cases[] = {{&cf5, 2}, {&plain, 0}};
    // The size of the result does not follow the number of ids passed: with nullptr and 0 ids the
    // QELCF5 collection still returns 2 bits. It has no stations, so no bit is set.
    for (const auto& c : cases)
        for (const QBitArray& bits : {c.handle->varsWithErrorValues(ids, 2), c.handle->varsWithInfoStrings(ids, 2),
                                      c.handle->varsWithErrorValues(nullptr, 0)}) {
            EXPECT_EQ(bits.size(), c.bits);
            EXPECT_EQ(bits.count(true), 0);
        }
}

TEST_F(QELCollectionTest, LastViewFileRememberedRelativeToTheViewsDirectory)
{
    const QString path = root + "Views.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    QELCollection handle(path, QString());
    ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    const QString views = root + "Views.Data/views/";
    const QString settings = root + "Views.Data/settings";
    // Neither create nor open writes the settings file, and asking for the last view without it
    // gives an empty string.
    EXPECT_FALSE(QFile::exists(settings));
    EXPECT_EQ(handle.lastViewFile(), QString());

    // A file below the views directory is stored without that prefix and gets it back on reading:
    // views + "maps/North.xview" is kept as "maps/North.xview". Paths outside are stored in full
    // and returned unchanged. A null path clears the entry, and the answer must then be empty, not
    // the bare views directory.
    const struct
    {
        QString remembered;
        QString entry;
        QString lastView;
    } cases[] = {
        {views + "Section.xview", "Section.xview", views + "Section.xview"},
        {views + "maps/North.xview", "maps/North.xview", views + "maps/North.xview"},
        {root + "elsewhere/Map.xview", root + "elsewhere/Map.xview", root + "elsewhere/Map.xview"},
        // A neighbour whose name only begins like the views directory is outside it.
        {root + "Views.Data/views2/A.xview", root + "Views.Data/views2/A.xview", root + "Views.Data/views2/A.xview"},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(handle.rememberViewFile(c.remembered)) << qPrintable(c.remembered);
        RConfig config(settings, nullptr, "Recent");
        EXPECT_EQ(config.getEntry("View"), c.entry) << qPrintable(c.remembered);
        EXPECT_EQ(handle.lastViewFile(), c.lastView) << qPrintable(c.remembered);
    }
    {
        // Entries written with Windows separators are read with "/".
        RConfig config(settings, nullptr, "Recent");
        config.setEntry("View", "maps\\South.xview");
        // The changed entry has to reach the file, because the handle, open all the while, is
        // expected to pick it up from there on the next call.
        ASSERT_TRUE(config.write());
    }
    EXPECT_EQ(handle.lastViewFile(), views + "maps/South.xview");

    // A storage without data directory remembers nothing and writes nowhere.
    QELCollection plain(root + "notes.txt", QString());
    EXPECT_FALSE(plain.rememberViewFile(views + "Section.xview"));
    EXPECT_EQ(plain.lastViewFile(), QString());
    EXPECT_FALSE(QFile::exists("settings"));
}

TEST_F(QELCollectionTest, DefinitionReadBackThroughTheHandle)
{
    const QString path = root + "Definition.qel";
    {
        QELCollection handle(path, QELCollection::cf5TemplateText);
        // The two METABASIC variables sit at positions 1 and 4, between and after variables with a
        // type of their own, so that an extended list that simply took the first or last entries
        // would be caught.
        QList<QELVariable*> metas
            = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 8), new V("Ship", "", V::METABASIC, 0, V::TEXT, 12),
               new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
               new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT),
               new V("Wind speed", "m/s", V::METABASIC, 1, V::FLOAT)};
        QList<QELVariable*> datas
            = {new V("Pressure", "dbar", V::BASIC, 1, V::FLOAT), new V("Depth", "m", V::BASIC, 1, V::FLOAT),
               new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
        // The arguments differ from one another and from what other tests use, so swapped or
        // defaulted values show up when read back. Primary index 1 means Depth; the first quality
        // flag set is for samples, the second for stations.
        ASSERT_EQ(handle.create(metas, datas, 1, QELCollection::Atmosphere, QELCollection::TimeSeries,
                                QELQualityFlagSet::WOD, QELQualityFlagSet::ARGO),
                  QEL::NoErr);
        qDeleteAll(metas);
        qDeleteAll(datas);
    }
    // Read once from the description without opening, once opened.
    QELCollection handle(path, QString());
    // A new handle on an existing collection knows no variables until the description has been
    // loaded or the collection opened.
    EXPECT_EQ(handle.metaVarCount(), 0);
    EXPECT_EQ(handle.loadCollectionFile(), QEL::NoErr);
    // The second round reads the description again on the same handle. Five meta variables must
    // still be found, not ten, so a new reading replaces the earlier one.
    for (const bool opened : {false, true}) {
        if (opened) {
            handle.close();
            ASSERT_EQ(handle.open(QEL::ReadOnly), QEL::CollReadOnly);
        }
        const QELVarPtrList metas = handle.metaVarPtrList();
        ASSERT_EQ(metas.size(), 5) << opened;
        for (int i = 0; i < metas.size(); ++i)
            EXPECT_EQ(metas[i], handle.metaVar(i)) << i;
        EXPECT_EQ(handle.extendedMetaVarCount(), 2);
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // between macro arguments.
        EXPECT_EQ(handle.extendedMetaVarIdList(), (QList<int> {1, 4}));
        const QELVarPtrList extended = handle.extendedMetaVarPtrList();
        ASSERT_EQ(extended.size(), 2);
        EXPECT_EQ(extended[0]->nameLabel(), "Ship");
        EXPECT_EQ(extended[1]->nameLabel(), "Wind speed");

        EXPECT_EQ(handle.dataVarIdList(), (QList<int> {0, 1, 2}));
        const QELVarPtrList datas = handle.dataVarPtrList();
        // Three data variables are given and three come back, in the same order. No "Dummy" is put
        // in front as with the single variable of createCf5, so id 1 is still Depth.
        ASSERT_EQ(datas.size(), 3);
        EXPECT_EQ(datas[2]->nameLabel(), "Temperature");
        EXPECT_EQ(handle.primaryVarID(), 1);
        EXPECT_EQ(handle.primaryVar(), datas[1]);

        // Start values other than the expected ones, so that a call that leaves its output
        // arguments untouched fails.
        QELCollection::DataField field = QELCollection::GeneralField;
        QELCollection::DataType type = QELCollection::GeneralType;
        handle.generalProperties(field, type);
        EXPECT_EQ(field, QELCollection::Atmosphere);
        EXPECT_EQ(type, QELCollection::TimeSeries);
        EXPECT_EQ(handle.sampleQfSet().setID(), QELQualityFlagSet::WOD);
        EXPECT_EQ(handle.stationQfSet().setID(), QELQualityFlagSet::ARGO);
    }
}

TEST_F(QELCollectionTest, StorageQueriesAndTheirAnswersWithoutSupport)
{
    const QString path = root + "Queries.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    QELCollection cf5(path, QString());
    ASSERT_EQ(cf5.open(QEL::ReadWrite), QEL::NoErr);
    QELCollection plain(root + "notes.txt", QString());
    QELCollection empty;
    // The lockable column also stands for "opened read-write", and the loop uses it for the
    // inventory and the access mode too. The last two rows must give the same answers, whether the
    // handle has a storage that supports little or none at all.
    const struct
    {
        const char* what;
        QELCollection* handle;
        bool lockable;
        QEL::Status load, countWritten;
        bool timed;
        int64_t dataSize;
    } cases[] = {
        {"QELCF5", &cf5, true, QEL::NoErr, QEL::NoErr, true, QFileInfo(root + "Queries.Data/data").size()},
        {"plain", &plain, false, QEL::CollFormatUnsupported, QEL::CollWriteErr, false, 0},
        {"no storage", &empty, false, QEL::CollFormatUnsupported, QEL::CollWriteErr, false, 0},
    };
    // Rules out a missing data file: its size would be 0, the answer expected from handles without
    // data.
    ASSERT_GT(cases[0].dataSize, 0);
    for (const auto& c : cases) {
        QELCollection& h = *c.handle;
        EXPECT_FALSE(h.isPasswordProtected()) << c.what;
        EXPECT_FALSE(h.changePassword("", "secret")) << c.what;
        // The refused change must have no side effect: the collection stays open to all without a
        // password.
        EXPECT_FALSE(h.isPasswordProtected()) << c.what;
        // Only an opened storage makes an inventory.
        EXPECT_EQ(h.collectionInventory() != nullptr, c.lockable) << c.what;
        // A handle counts itself, so the answer is 1 even when nothing is open.
        EXPECT_EQ(h.userCount(), 1) << c.what;
        EXPECT_EQ(h.setAccessLock(true), c.lockable) << c.what;
        EXPECT_EQ(h.currentAccessMode(), c.lockable ? QEL::ReadWrite : QEL::NoAccess) << c.what;
        EXPECT_EQ(h.setAccessLock(false), c.lockable) << c.what;
        EXPECT_EQ(h.loadCollectionFile(), c.load) << c.what;
        EXPECT_EQ(h.writeStationCount(), c.countWritten) << c.what;
        EXPECT_EQ(h.created().isValid(), c.timed) << c.what;
        EXPECT_EQ(h.lastModified().isValid(), c.timed) << c.what;
        EXPECT_EQ(h.sizeOfDataFile(), c.dataSize) << c.what;
    }
    // A read-only run cannot lock others out.
    QELCollection reader(path, QString());
    ASSERT_EQ(reader.open(QEL::ReadOnly), QEL::CollReadOnly);
    // The count goes by access entries, not by processes: cf5 is still open, so the two handles of
    // this one process make 2.
    EXPECT_EQ(reader.userCount(), 2);
    EXPECT_FALSE(reader.setAccessLock(true));
}

TEST_F(QELCollectionTest, VariablesAppendedAndStationCountRewritten)
{
    const QString path = root + "Appended.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);
    QELCollection cf5(path, QString());
    ASSERT_EQ(cf5.loadCollectionFile(), QEL::NoErr);
    QELCollection plain(root + "notes.txt", QString());
    QELCollection empty;
    // New variables take the next free id. createCf5 leaves Cruise and Station as meta variables
    // and Dummy and Depth as data variables, each with ids 0 and 1, so both appends give 2.
    // Loading the description is enough for this; the collection is not opened. A refusal is -1.
    const struct
    {
        QELCollection* handle;
        int metaID, dataID;
    } cases[] = {{&cf5, 2, 2}, {&plain, -1, -1}, {&empty, -1, -1}};
    for (const auto& c : cases) {
        QELCollection& h = *c.handle;
        EXPECT_EQ(h.appendMetaVar(new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT)), c.metaID);
        EXPECT_EQ(h.appendDataVar(new V("Salinity", "", V::BASIC, 4, V::FLOAT)), c.dataID);
        EXPECT_EQ(h.appendMetaVar(nullptr), -1);
        if (c.metaID < 0)
            continue;
        // Appending also writes the new id into the variable, which was made without one.
        EXPECT_EQ(h.metaVar(c.metaID)->varID(), c.metaID);
        EXPECT_EQ(h.metaVar(V::METALONGITUDE), h.metaVar(c.metaID));
        EXPECT_EQ(h.dataVar(c.dataID)->nameLabel(), "Salinity");
        EXPECT_EQ(h.dataVarIdList().size(), 3);
    }
}

TEST_F(QELCollectionTest, StationCountRewrittenAndDataFileMeasured)
{
    const QString path = root + "Counted.qel";
    {
        QELCollection handle(path, QELCollection::cf5TemplateText);
        // This test makes its own collection because its station needs a position, and createCf5
        // has no longitude or latitude. The order here gives the ids 0, 1 and 2 used when the
        // station is filled.
        QList<QELVariable*> metas = {new V("Cruise", "", V::METACRUISE, 0, V::TEXT, 8),
                                     new V("Longitude", "degrees_east", V::METALONGITUDE, 3, V::FLOAT),
                                     new V("Latitude", "degrees_north", V::METALATITUDE, 3, V::FLOAT)};
        QList<QELVariable*> datas
            = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT)};
        ASSERT_EQ(handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                                QELQualityFlagSet::QEL),
                  QEL::NoErr);
        qDeleteAll(metas);
        qDeleteAll(datas);
    }
    QELCollection handle(path, QString());
    ASSERT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
    const QString dataPath = root + "Counted.Data/data";
    const int64_t emptySize = handle.sizeOfDataFile();
    EXPECT_EQ(emptySize, QFileInfo(dataPath).size());
    {
        // The station works directly on the handle's storage and lives in its own block, so it is
        // gone before the counts and file sizes are checked.
        PStation st(nullptr, handle.collection());
        ASSERT_EQ(st.setupStorage(4), QEL::NoErr);
        st.setStringValue(handle.metaVar(0), 0, "AR07", '0', false);
        st.setRawValue(handle.metaVar(1), 0, -30.5, '0');
        st.setRawValue(handle.metaVar(2), 0, 60.25, '0');
        const double depths[] = {5, 10, 20};
        const char flags[] = "000";
        ASSERT_EQ(st.setRawValues(0, V::FLOAT, 4, true, false, 3, depths, flags, '0'), QEL::NoErr);
        // With index -1 the station is added as a new one, which takes the count from 0 to 1.
        ASSERT_EQ(st.writeData(-1, true), QEL::NoErr);
    }
    ASSERT_EQ(handle.stationCount(), 1);
    EXPECT_GT(handle.sizeOfDataFile(), emptySize);
    // The handle must report the size on disk right after the write, while the collection is still
    // open, and not a value kept from the open.
    EXPECT_EQ(handle.sizeOfDataFile(), QFileInfo(dataPath).size());
    // The metadata file is written after the data file, maybe a millisecond later.
    EXPECT_EQ(handle.lastModified(), std::max(QFileInfo(dataPath).lastModified(),
                                              QFileInfo(root + "Counted.Data/metadata").lastModified()));

    // A count spoiled outside the run is put back from the one the run holds.
    const QString metaPath = root + "Counted.Data/metadata";
    // Reads the station count straight from the metadata file, a 32-bit integer behind the magic
    // bytes, so the check does not depend on the handle under test. It returns -1 if the file
    // cannot be opened or positioned, which no expected count equals.
    auto headerCount = [&metaPath]() {
        QFile f(metaPath);
        int32_t count = -1;
        if (f.open(QIODevice::ReadOnly) && f.seek(PCF5Collection::magicSize))
            f.read(reinterpret_cast<char*>(&count), sizeof count);
        return count;
    };
    // Makes sure the file holds the right count of 1 before it is spoiled, so that the later
    // return to 1 can only come from the second call.
    EXPECT_EQ(handle.writeStationCount(), QEL::NoErr);
    ASSERT_EQ(headerCount(), 1);
    {
        // The block closes the file and so flushes the buffered 7; without that, headerCount below
        // could still read the old 1.
        QFile f(metaPath);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(PCF5Collection::magicSize));
        const int32_t spoiled = 7;
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(&spoiled), sizeof spoiled), qint64(sizeof spoiled));
    }
    ASSERT_EQ(headerCount(), 7);
    EXPECT_EQ(handle.writeStationCount(), QEL::NoErr);
    EXPECT_EQ(headerCount(), 1);
    // The handle's own count was never taken from the spoiled file; it is the source that the file
    // was repaired from.
    EXPECT_EQ(handle.stationCount(), 1);
}

TEST(CollectionPasswords, DigestOfThePasswordFilledTwice)
{
    // The password is filled in twice, one fill after the other. For "a%1" the first fill gives
    // "a%1-%2"; the second then replaces the %1 that came in with the password and gives
    // "aa%1-%2". Filling both places in one step would give another digest for such passwords. The
    // last row fixes the digest for a character outside ASCII.
    const struct
    {
        QString password;
        const char* sha1;
    } cases[] = {
        {"", "3bc15c8aae3e4124dd409035f32ea2fd6835efc9"}, // "-"
        {"abc", "b72f07a8b563032fc7355f6d62ec99368f096623"},
        {"a%1", "86c513c1b5865fa636fe66ca5b018ba1e78898e1"}, // "aa%1-%2"
        {QString::fromUtf8("Meeré"), "77da2ff535fc7de008fa54c34b4a07bb7b0b7e7b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(passwordHashFor(c.password).toHex(), c.sha1) << qPrintable(c.password);
}

// Run by the test below in a second process: opens the collection at the named path
// read-write until a line arrives on standard input, then closes.
TEST(QELCollectionChildProcess, HoldCollection)
{
    const QString path = qEnvironmentVariable(helperVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second process of the two-process test";
    QELCollection handle(path, QString());
    const QEL::Status status = handle.open(QEL::ReadWrite);
    std::printf("HELD %d %d\n", handle.instanceID(), int(status));
    // Standard output is a pipe here and therefore buffered. Without the flush the line would stay
    // in this process while it waits for input, and the parent would wait for the line until its
    // time limit.
    std::fflush(stdout);
    std::string line;
    // Also returns at the end of input, so the process does not hang if the parent closes the
    // channel without sending a line.
    std::getline(std::cin, line);
    handle.close();
}

TEST_F(QELCollectionTest, SecondRunOpensReadOnlyWhileTheFirstHoldsReadWrite)
{
    const QString path = root + "Shared.qel";
    ASSERT_EQ(createCf5(path), QEL::NoErr);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(helperVariable), path);
    child.setProcessEnvironment(env);
    // Only standard error is passed through to the console; standard output must stay with the
    // parent, which reads the HELD line from it.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same test program with a filter, so that the child runs HoldCollection alone and
    // not the whole suite again.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=QELCollectionChildProcess.HoldCollection")});
    int childID = -1;
    int childStatus = -1;
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    bool held = false;
    // Waits in slices of 100 ms, for 30 seconds at most, and gives up early if the child has
    // ended, for instance because it could not start.
    while (!held && timer.elapsed() < 30000 && child.state() != QProcess::NotRunning) {
        child.waitForReadyRead(100);
        out += child.readAll();
        // The test framework prints lines of its own to the same channel, so the marker is
        // searched for and not expected at the start. The line counts only once its newline has
        // arrived; otherwise an instance number cut off between two reads could be taken as
        // complete.
        const int at = out.indexOf("HELD ");
        held = at >= 0 && out.indexOf('\n', at) > at
            && std::sscanf(out.constData() + at, "HELD %d %d", &childID, &childStatus) == 2;
    }
    ASSERT_TRUE(held) << out.constData();
    EXPECT_EQ(childStatus, QEL::NoErr);

    {
        // The second run is not turned away: it asks for ReadWrite and is given read-only access,
        // because the child holds the write access.
        QELCollection handle(path, QString());
        EXPECT_EQ(handle.open(QEL::ReadWrite), QEL::CollReadOnly);
        EXPECT_EQ(handle.accessMode(), QEL::ReadOnly);
        handle.close();
    }

    // The line ends the wait in the child, which then closes the collection and exits normally.
    // The access checks below need that finished, hence the wait for the process.
    child.write("\n");
    child.closeWriteChannel();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    // The key is the child's own instance number from its HELD line. With that entry gone, the
    // same request that gave read-only access before now gets ReadWrite.
    RConfig config(root + "Shared.Data/.access", nullptr, "Current Access");
    EXPECT_FALSE(config.groupEntryKeys().contains(QString::number(childID)));

    QELCollection handle(path, QString());
    EXPECT_EQ(handle.open(QEL::ReadWrite), QEL::NoErr);
}

TEST_F(QELCollectionTest, EachStorageSaysWhatItCanDo)
{
    // The values are matched to the fields by position, and a shifted bool would still compile, so
    // a new field has to be added at the same place in each row. A plain storage differs from no
    // storage at all only in writing stations and knowing coverage tolerances.
    struct Case
    {
        const char* name;
        PCollection* storage; // null: a handle without storage
        bool bulk, writes, netCdf, sampleFlags, accession, redefines, tolerances;
        int maxSamples, maxValues;
    } cases[] = {
        {"none", nullptr, false, false, false, true, false, false, false, -1, -1},
        {"plain", new PCollection, false, true, false, true, false, false, true, -1, -1},
        {"QELCF5", new PCF5Collection(root + "a.qel"), false, true, false, true, false, true, true, -1, -1},
        {"QELCF6", new PCF6Collection(root + "b.qel"), false, true, false, true, true, true, true, -1, -1},
        {"QELGENERIC", new PGenCollection(root + "c.var"), false, true, false, false, false, false, true, 19999, 99999},
        {"NETCDF", new PNetCdfCollection(root + "d.nc", root), true, false, true, true, false, false, false, -1, -1},
    };
    // None of the files exists and nothing is opened: the answers depend on the kind of storage
    // alone, so callers can ask before they open or create.
    for (const Case& c : cases) {
        QELCollection handle;
        if (c.storage)
            handle.setCollection(c.storage);
        EXPECT_EQ(handle.loadsInBulk(), c.bulk) << c.name;
        EXPECT_EQ(handle.canWriteStations(), c.writes) << c.name;
        EXPECT_EQ(handle.hasNetCdfInventory(), c.netCdf) << c.name;
        EXPECT_EQ(handle.keepsSampleFlags(), c.sampleFlags) << c.name;
        EXPECT_EQ(handle.keepsAccessionNumbers(), c.accession) << c.name;
        EXPECT_EQ(handle.redefinesInPlace(), c.redefines) << c.name;
        EXPECT_EQ(handle.knowsCoverageTolerances(), c.tolerances) << c.name;
        EXPECT_EQ(handle.maxSampleCount(), c.maxSamples) << c.name;
        EXPECT_EQ(handle.maxValueCount(), c.maxValues) << c.name;
    }
}
