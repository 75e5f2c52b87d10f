/*
 * Tests the commands that treat the open collection's files as a whole: copying, renaming,
 * packaging and converting. Each test starts with the two-station collection "coll" open for
 * writing and its view saved as main.xview. Answers are queued on the window, a command is called
 * on the manager, and then the files, the recorded dialogs and the collection now open are
 * checked. Where a file step is made to fail inside a block, the old files and the open collection
 * must come through unchanged.
 */
#include "ManagerTestWindow.h"
#include "NetCdfEmulation.h"
#include "TestPaths.h"
#include "TestFiles.h"
#include "collection/DirectorySnapshot.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/FileFaults.h"
#include "util/FilePaths.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using V = QELVariable;

// The dialog titles end in this single character, not in three dots, so the expected texts are
// built with it.
const QString ellipsis = QString(QChar(0x2026));

// The root attribute "collection" of a view file.
QString viewCollection(const QString& path)
{
    QFile file(path);
    QDomDocument document;
    // The marker differs from any collection name used here, so an unreadable view fails the
    // comparison with a telling text. A view without the attribute gives an empty string instead.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QStringLiteral("<unreadable>");
    return document.documentElement().attribute("collection");
}

// A view document beside an Argo profile file carrying an emulation of it.
QString emulationViewFor(const QString& ncPath, const QString& viewFile)
{
    RCollection made(ncPath);
    made.open(QEL::ReadOnly);
    std::unique_ptr<QELCollectionInfo> description = netCdfSourceDescription();
    std::unique_ptr<RNetCdfFileReader> reader = emulatedNetCdfReader(ncPath, "PRES", description.get(), "N_LEVELS");
    if (!reader || !made.setFileReader(reader.get(), description.get()))
        return QString();
    // The collection has accepted the reader, so the pointer lets go of it without deleting it.
    // Had it been refused, the return above would have deleted it.
    reader.release();
    QDomDocument document;
    QDomElement root = document.createElement("View");
    // Takes the last entry of the supported versions, so the view document need not change when
    // the list grows.
    root.setAttribute("xview", RViewDoc::supportedVersionList.last());
    document.appendChild(root);
    RViewDoc::storeNCEmulation(&made, document, root);
    // An empty string stands for failure here and above; the caller checks for it before opening
    // the view.
    return writeFile(viewFile, document.toByteArray()) ? viewFile : QString();
}

// Plain file names sorted by name, without the directory; callers put it in front again.
QStringList viewFilesIn(const QString& dir)
{
    return QDir(dir).entryList({"*.xview"}, QDir::Files, QDir::Name);
}

// Holds the collection's path, the window and its manager for one test.
class RCollectionFileCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}},
                                           QELCF6),
                  QEL::NoErr);
        {
            // The block closes this collection before the manager opens the same files for
            // writing.
            RCollection coll(path);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&coll, 16);
            for (const char* cruise : {"A", "B"})
                ASSERT_EQ(fixture::appendStation(coll, st, cruise, {{10, 20}, {5, 4}}, 2), QEL::NoErr);
        }
        ASSERT_TRUE(manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        // The current view has a file of its own.
        QString viewPath = manager.collection()->viewsDir() + "main.xview";
        manager.saveCurrentViewAs(viewPath);
        ASSERT_TRUE(QFileInfo::exists(viewPath));
    }

    // Gives -1 when nothing is open, which a collection without stations, at 0, cannot be mistaken
    // for.
    int stationCount() const { return manager.collection() ? manager.collection()->stationCount() : -1; }
    QString openPath() const { return manager.collection() ? manager.collection()->filePath() : QString(); }

    // Comes before the window so that it is destroyed after it, when the manager no longer works
    // in the directory.
    QTemporaryDir dir;
    QString path = dir.filePath("coll.qel");
    ManagerTestWindow window;
    RCollectionManager& manager = window.manager;
};

TEST_F(RCollectionFileCommandsTest, CopyWritesAWholeCopyNamingItsViews)
{
    // The name is given with another extension on purpose: the copy must end up as copy.qel.
    window.fileAnswers = QStringList {dir.filePath("copy.txt")};
    ASSERT_TRUE(manager.copyCollection());
    EXPECT_EQ(window.fileDialogs,
              QStringList {"Select Target Collection Name" + ellipsis + " | 3 | Collection Files (*.qel) | "
                           + dir.path() + "/ | copy_of_coll.qel | 0"});
    const QString copy = dir.filePath("copy.qel");
    {
        RCollection out(copy);
        ASSERT_EQ(out.open(QEL::ReadOnly), QEL::CollReadOnly);
        EXPECT_EQ(out.stationCount(), 2);
        const QStringList views = viewFilesIn(out.viewsDir());
        ASSERT_FALSE(views.isEmpty());
        // The views name the collection they belong to, so a plain copy of the files would still
        // say "coll".
        for (const QString& v : views)
            EXPECT_EQ(viewCollection(out.viewsDir() + v), "copy") << v.toStdString();
    }
    // The open collection and its views stay.
    EXPECT_EQ(openPath(), path);
    EXPECT_EQ(viewCollection(manager.collection()->viewsDir() + "main.xview"), "coll");
    EXPECT_TRUE(window.errorBoxes.isEmpty());

    // An existing target is asked about; declined, nothing is written.
    const auto before = directorySnapshot(dir.filePath("copy.Data/"));
    // The second call names the copy just made, so this time the target exists.
    window.overwriteAnswer = false;
    window.fileAnswers = QStringList {copy};
    EXPECT_FALSE(manager.copyCollection());
    // A single entry for two calls: the first target was free and nothing was asked.
    EXPECT_EQ(window.overwrites, QStringList {copy});
    EXPECT_EQ(directorySnapshot(dir.filePath("copy.Data/")), before);
}

TEST_F(RCollectionFileCommandsTest, CopyFailingOnOneFileLeavesNoPartialCopy)
{
    const auto sourceBefore = directorySnapshot(manager.collection()->baseDir());
    {
        // The source's data file cannot be read, so copying fails after it has been accepted and
        // started, not at the choice of the name.
        FileFaultInjection refused(FileStep::Read, "coll.Data/data");
        window.fileAnswers = QStringList {dir.filePath("copy.qel")};
        EXPECT_FALSE(manager.copyCollection());
    }
    EXPECT_EQ(window.errorBoxes,
              QStringList {QString("Collection Copy: %1 %2").arg(int(QEL::CollCopyErr)).arg(dir.filePath("copy.qel"))});
    // Both parts of a collection must be gone, the main file and the data directory.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.qel")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.Data")));
    EXPECT_EQ(openPath(), path);
    EXPECT_EQ(stationCount(), 2);
    // The source is compared as a whole, since a failed copy must not touch it either.
    EXPECT_EQ(directorySnapshot(manager.collection()->baseDir()), sourceBefore);
}

TEST_F(RCollectionFileCommandsTest, GenericCollectionsAreCopiedWithTheirOwnExtension)
{
    const QString generic = dir.filePath("gen.var");
    {
        // Created through the base class from the generic template and closed at the end of the
        // block, so that the manager can open it.
        QELCollection handle(generic, QELCollection::genericTemplateText);
        QELVariable depth("Depth", "m", QELVariable::BASIC, 1);
        ASSERT_EQ(handle.create({}, {&depth}, 0, QELCollection::Ocean, QELCollection::Profiles,
                                QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
    }
    // Takes the place of the collection opened in SetUp; the copy below is of this one.
    ASSERT_TRUE(manager.openCollection(generic, QString(), QEL::ReadWrite));
    window.fileAnswers = QStringList {dir.filePath("x.txt")};
    EXPECT_TRUE(manager.copyCollection());
    ASSERT_EQ(window.fileDialogs.size(), 1);
    // The filter and the suggested name follow the extension of the open collection, .var rather
    // than .qel.
    EXPECT_EQ(window.fileDialogs.first(), "Select Target Collection Name" + ellipsis
                                              + " | 3 | Collection Files (*.var) | " + dir.path()
                                              + "/ | copy_of_gen.var | 0");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("x.var")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.txt")));
}

TEST_F(RCollectionFileCommandsTest, RenameMovesTheFilesAndReopens)
{
    // Notes every refresh and whether painting is on, for the checks at the end.
    window.surface = std::make_unique<NotingSurface>();
    const QString renamed = dir.filePath("new.qel");
    // Again a foreign extension, which has to be replaced by .qel.
    window.fileAnswers = QStringList {dir.filePath("new.txt")};
    ASSERT_TRUE(manager.renameCollection());
    EXPECT_EQ(window.fileDialogs,
              QStringList {"Select New Collection Name" + ellipsis + " | 3 | Collection Files (*.qel) | " + dir.path()
                           + "/ | renamed_coll.qel | 0"});
    EXPECT_EQ(openPath(), renamed);
    EXPECT_EQ(stationCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("coll.Data")));
    // The recorded last view is shown again and names the renamed collection.
    ASSERT_NE(manager.currentView(), nullptr);
    // The view path now lies under the new data directory; a path remembered from before the move
    // would point to a directory that is gone.
    EXPECT_EQ(manager.currentView()->filePath, dir.filePath("new.Data/views/main.xview"));
    for (const QString& v : viewFilesIn(dir.filePath("new.Data/views/")))
        EXPECT_EQ(viewCollection(dir.filePath("new.Data/views/") + v), "new") << v.toStdString();
    // The tabs around the action make the filter match that field alone. The log moved along with
    // the collection and got one entry, with the old and the new path.
    const QStringList log = fixture::fileLines(dir.filePath("new.Data/logfile")).filter("\tRENAMECOLLECTION\t");
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().endsWith("\t" + path + " -> " + renamed)) << log.first().toStdString();
    // No picture while the files moved, painting again afterwards.
    EXPECT_EQ(window.paintingAtStartScreen, QList<bool> {false});
    // At least two refreshes are needed for the first and the last to be different calls.
    ASSERT_GE(window.surface->refreshes.size(), 2);
    EXPECT_FALSE(window.surface->refreshes.first());
    EXPECT_TRUE(window.surface->refreshes.last());
    EXPECT_TRUE(window.surface->paintingEnabled);
}

TEST_F(RCollectionFileCommandsTest, RenameToAnExistingNameAsksFirst)
{
    const QString taken = dir.filePath("taken.qel");
    // A few bytes are enough, as the question depends on the file existing and not on a valid
    // collection.
    ASSERT_TRUE(writeFile(taken, "[General]\n"));
    const auto before = directorySnapshot(dir.path() + "/");
    window.overwriteAnswer = false;
    window.fileAnswers = QStringList {taken};
    EXPECT_FALSE(manager.renameCollection());
    EXPECT_EQ(window.overwrites, QStringList {taken});
    // The whole directory is compared, so neither the stub nor the open collection's files may
    // have changed.
    EXPECT_EQ(directorySnapshot(dir.path() + "/"), before);
    EXPECT_EQ(openPath(), path);
    EXPECT_EQ(stationCount(), 2);
}

TEST_F(RCollectionFileCommandsTest, RenameFailingReopensTheOldCollection)
{
    window.surface = std::make_unique<NotingSurface>();
    const QString renamed = dir.filePath("new.qel");
    {
        // Refuses the move of the data directory. The main file alone under the new name would be
        // a broken collection, so the rename has to be undone as a whole.
        FileFaultInjection refused(FileStep::Move, "coll.Data");
        window.fileAnswers = QStringList {renamed};
        EXPECT_FALSE(manager.renameCollection());
    }
    EXPECT_EQ(window.errorBoxes,
              QStringList {QString("Collection Renaming: %1 %2").arg(int(QEL::CollRenameErr)).arg(renamed)});
    // The collection is open again under its old name with both stations, although the rename had
    // to close it to move its files.
    EXPECT_EQ(openPath(), path);
    EXPECT_EQ(stationCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("coll.Data/metadata")));
    EXPECT_FALSE(QFileInfo::exists(renamed));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("new.Data")));
    // Painting is switched off during the move and must come back on after a failure too, or the
    // window would stay without a picture.
    EXPECT_TRUE(window.surface->paintingEnabled);
    EXPECT_TRUE(window.surface->refreshes.last());
}

TEST_F(RCollectionFileCommandsTest, RenameAndConvertAskAboutTheOtherModifiedViewsFirst)
{
    // The modified view is the second one; main is then made current again, so the question
    // concerns a view other than the current.
    manager.appendView("$FullScreenMap$", "other", true)->setModified(true);
    manager.selectView("main");
    // One Cancel for the rename and one for the conversion.
    window.viewSaveAnswers = {RMainWindowServices::Cancel, RMainWindowServices::Cancel};
    EXPECT_FALSE(manager.renameCollection());
    EXPECT_FALSE(manager.convertCollection(nullptr, nullptr, QELCollection::Ocean, QELCollection::Profiles, -1, true));
    EXPECT_EQ(window.asked.filter("views: ").size(), 2);
    // Cancelling ends both commands before their own dialogs, so neither a new name nor the
    // rewrite is asked about.
    EXPECT_TRUE(window.fileDialogs.isEmpty());
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_EQ(openPath(), path);
}

TEST_F(RCollectionFileCommandsTest, PackageHoldsEveryFileUnderItsRelativePath)
{
    // The open collection's lock thread rewrites the access file through a temporary beside it, which a snapshot
    // taken meanwhile finds.
    {
        // Placed by hand so that the case does not depend on the thread's timing; the check for
        // "/.access" below covers it.
        QFile rewrite(dir.filePath("coll.Data/.access.Kq3ZpA"));
        ASSERT_TRUE(rewrite.open(QIODevice::WriteOnly));
        rewrite.write("[Current Access]\n");
    }
    window.fileAnswers = QStringList {dir.filePath("pkg.txt")};
    ASSERT_TRUE(manager.packageCollection());
    ASSERT_EQ(window.fileDialogs.size(), 1);
    // The suggested name carries the current date and time, so a pattern is compared instead of a
    // fixed text. The directory is escaped because its path may hold characters with a meaning in
    // patterns.
    const QRegularExpression dialog("^Select Package Name" + ellipsis + " \\| 3 \\| ZIP Files \\(\\*zip\\) \\| "
                                    + QRegularExpression::escape(dir.path())
                                    + "/ \\| coll_\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d\\.zip \\| 0$");
    EXPECT_TRUE(dialog.match(window.fileDialogs.first()).hasMatch()) << window.fileDialogs.first().toStdString();
    const QString zip = dir.filePath("pkg.zip");
    QProcess unzip;
    // With -Z1 unzip lists the entry names only, one per line. The program has to be installed for
    // this test.
    unzip.start("unzip", {"-Z1", zip});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QStringList listed = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(listed.contains("coll.qel"));
    for (const char* name : {"metadata", "data", "stringpool", "views/main.xview"})
        EXPECT_TRUE(listed.contains(QString("coll.Data/") + name)) << name;
    // Access and inventory files belong to the running program's use of the collection and are
    // left out of the package.
    for (const QString& entry : listed)
        EXPECT_FALSE(entry.contains("/.access") || entry.endsWith("inventory")) << entry.toStdString();

    // A failing package leaves the old one as it was.
    const QByteArray old = fileBytesOrMissing(zip);
    {
        // The package is first written as pkg.zip.part and then moved over the final name.
        // Refusing this move fails the last step, when the new file is already written.
        FileFaultInjection refused(FileStep::Move, "pkg.zip.part");
        window.fileAnswers = QStringList {zip};
        EXPECT_FALSE(manager.packageCollection());
    }
    // Only the second call found an existing package, so only that one asked.
    EXPECT_EQ(window.overwrites, QStringList {zip});
    EXPECT_EQ(fileBytesOrMissing(zip), old);
    EXPECT_EQ(window.errorBoxes,
              QStringList {QString("Collection Package: %1 %2").arg(int(QEL::CollCopyErr)).arg(zip)});
    EXPECT_FALSE(QFileInfo::exists(zip + ".part"));
}

TEST_F(RCollectionFileCommandsTest, ConvertRewritesOnlyWhenConfirmed)
{
    RCollection* coll = manager.collection();
    // Just the temperature is passed on, as a copy that this test owns and deletes after the last
    // conversion.
    QList<QELVariable*> datas {coll->QELCollection::dataVar(1)->createClone()};
    const auto before = directorySnapshot(dir.path() + "/");
    // No and Cancel both count as declining, and neither may change a file.
    window.yesNoAnswers = {RMainWindowServices::No, RMainWindowServices::Cancel};
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(manager.convertCollection(nullptr, &datas, QELCollection::Ocean, QELCollection::Profiles, -1, true));
    ASSERT_EQ(window.questions.size(), 2);
    EXPECT_EQ(window.questions.first(), "Confirm Change of Variables | Really want to change the collection variables "
                                        "and re-write the collection? | "
                                            + QString::number(RMainWindowServices::Yes) + " | 1");
    EXPECT_EQ(directorySnapshot(dir.path() + "/"), before);
    EXPECT_EQ(manager.collection()->dataVarCount(), 2);

    window.yesNoAnswers = {RMainWindowServices::Yes};
    EXPECT_TRUE(manager.convertCollection(nullptr, &datas, QELCollection::Ocean, QELCollection::Profiles, -1, true));
    qDeleteAll(datas);
    // After the rewrite the collection is fetched from the manager each time; the pointer taken at
    // the start is not used again.
    ASSERT_TRUE(manager.isCollectionOpen());
    EXPECT_EQ(openPath(), path);
    EXPECT_EQ(manager.collection()->format(), QELCF6);
    // "Dummy" goes in front of a single variable.
    EXPECT_EQ(manager.collection()->dataVarCount(), 2);
    // Temperature keeps index 1, now behind the added variable instead of behind the depth.
    EXPECT_EQ(manager.collection()->QELCollection::dataVar(1)->nameLabel(), "Temperature");
    EXPECT_EQ(stationCount(), 2);
    EXPECT_EQ(fixture::fileLines(dir.filePath("coll.Data/logfile")).filter("\tCOLLECTION_CONVERSION").size(), 1);
    EXPECT_NE(manager.currentView(), nullptr);
}

TEST_F(RCollectionFileCommandsTest, ConvertingPropertiesAloneAsksNothingAndSucceeds)
{
    RCollection* coll = manager.collection();
    QELVariable* edited = coll->QELCollection::dataVar(1)->createClone();
    // Only the unit changes and the variables stay the same ones, so the last argument is false
    // and no rewrite is asked for.
    edited->setUnits("K");
    QList<QELVariable*> datas {edited};
    EXPECT_TRUE(manager.convertCollection(nullptr, &datas, QELCollection::Atmosphere, QELCollection::TimeSeries, -1,
                                          false));
    qDeleteAll(datas);
    EXPECT_TRUE(window.questions.isEmpty());
    // The same object is still open: the new properties were applied in place, without closing and
    // reopening.
    EXPECT_EQ(manager.collection(), coll);
    EXPECT_EQ(coll->QELCollection::dataVar(1)->unitLabel(false), "K");
    QELCollection::DataField field;
    QELCollection::DataType type;
    // Both values come back through the arguments.
    coll->generalProperties(field, type);
    EXPECT_EQ(field, QELCollection::Atmosphere);
    EXPECT_EQ(type, QELCollection::TimeSeries);
}

TEST_F(RCollectionFileCommandsTest, NetCdfCollectionsAreOnlyMarkedModified)
{
    const QString nc = dir.filePath("D4902337_219.nc");
    // The test works on a copy, as a view directory is made for it and the shared sample must stay
    // as it is.
    ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/argo/D4902337_219.nc", nc));
    QString views;
    {
        // This object is not opened; it only tells where the views of such a file belong.
        RCollection probe(nc);
        views = probe.viewsDir();
    }
    QDir().mkpath(views);
    // The view carries the emulation with which the manager can open the NetCDF file as a
    // collection.
    const QString view = emulationViewFor(nc, views + "emulated.xview");
    ASSERT_FALSE(view.isEmpty());
    ASSERT_TRUE(manager.openCollection(nc, view, QEL::ReadOnly));
    ASSERT_EQ(manager.collection()->format(), NETCDF);
    // Opening may already have marked the view, so the mark is cleared and can only come from the
    // conversion.
    manager.currentView()->setModified(false);
    const auto before = directorySnapshot(dir.path() + "/");

    QELVariable* edited = manager.collection()->QELCollection::dataVar(1)->createClone();
    edited->setUnits("K");
    QList<QELVariable*> datas {edited};
    // The last argument is true, as in the conversions that ask about rewriting, yet here nothing
    // is asked.
    EXPECT_TRUE(manager.convertCollection(nullptr, &datas, QELCollection::Ocean, QELCollection::Profiles, -1, true));
    qDeleteAll(datas);
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_TRUE(window.errorBoxes.isEmpty());
    EXPECT_TRUE(manager.currentView()->modified);
    EXPECT_EQ(manager.collection()->QELCollection::dataVar(1)->unitLabel(false), "K");
    // The new unit exists only in the open collection and the marked view; no file has changed.
    EXPECT_EQ(directorySnapshot(dir.path() + "/"), before);
}

} // namespace
