/*
 * Runs the resource pages of DlgGeneralSettings against a loopback HTTP server, from fetching the
 * catalogues through installing and uninstalling packages to storing the series priority list.
 * Each test builds a ResourceWindow, makes it the main window, registers server routes and only
 * then creates the dialog, because the dialog asks for its catalogues without further prompting.
 * Downloads run asynchronously, so the tests wait with listed() for catalogue rows and with
 * settled() for the end of a package download before they check files, message boxes and the
 * series family. Zip archives are built on the fly by zipOf(), and the helpers compare folder
 * contents before and after an operation.
 */
#include "dialogs/settings/DlgGeneralSettings.h"

#include "LoopbackServer.h"
#include "ScriptedWindow.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "util/RConfig.h"
#include "util/RDownloader.h"
#include "util/ZipDevice.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using httptest::LoopbackServer;

// Creates missing parent folders first, so callers can name a path in a series folder that does
// not exist yet. A failed ASSERT_TRUE leaves only this helper; the calling test is marked failed
// but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened gives an empty array, the same result as an empty file, so callers
// that must tell the two apart need a separate existence check.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Minimal settings text used for both the installation's series and the packaged ones: a global
// grid of 360 by 180 degrees at 0.1 degree resolution.
const QByteArray seriesSettings = "[Resolution]\nLongitudeRes = 0.1\nLatitudeRes = 0.1\n[Domain]\nWestLongitude = 0\n"
                                  "EastLongitude = 360\nSouthLatitude = -90\nNorthLatitude = 90\n[General]\nFileType = 1\n";

// A zip archive of (entry name, bytes), stored or deflated.
QByteArray zipOf(const QList<QPair<QString, QByteArray>>& entries, const QString& scratch, int level = 8)
{
    // The same scratch file is used for each archive, so an earlier one is removed first and the
    // bytes are handed back in memory. Checks here are EXPECT, since ASSERT cannot be used in a
    // function that returns a value.
    const QString path = scratch + "/made.zip";
    QFile::remove(path);
    ZipDevice zip;
    EXPECT_TRUE(zip.openZipFile(path, QIODevice::WriteOnly));
    for (const auto& entry : entries) {
        // With level 0 an entry is stored uncompressed, so its content appears literally in the
        // archive and a test can find and alter single bytes.
        EXPECT_TRUE(zip.openNewFileInZip(entry.first, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), false, level));
        zip.write(entry.second);
        EXPECT_TRUE(zip.closeFileInZip());
    }
    zip.close();
    return readFile(path);
}

LoopbackServer::Route answer(int status, const QByteArray& body)
{
    LoopbackServer::Route route;
    route.status = status;
    route.reason = status == 200 ? "OK" : "Error";
    route.body = body;
    return route;
}

// Every file below a folder with the hash of its bytes.
QStringList listing(const QString& dir)
{
    // Each line is the path, a space and the MD5 of the content, so an added, removed, renamed or
    // altered file changes the result. Empty folders leave no trace in it. QDirIterator promises
    // no order, hence the sort before two listings are compared.
    QStringList lines;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        lines << path + ' ' + QCryptographicHash::hash(readFile(path), QCryptographicHash::Md5).toHex();
    }
    lines.sort();
    return lines;
}

// A window with an installation "coast/" of two series, the user's "coast/" and "bathymetry/", a
// session log and the download root on the loopback server.
class ResourceWindow : public ScriptedWindow
{
public:
    // The order matters: the installation's series and the user's folders are on disk before the
    // family is built over them, and the settings file names the download root before a test
    // creates its dialog.
    ResourceWindow()
    {
        // Tests append file names straight to runTmp, as in runTmp + "again.txt", so it needs the
        // trailing slash.
        runTmp += '/';
        install = dir.filePath("install/coast/");
        for (const char* name : {"GlobHR", "GlobLR"})
            writeFile(install + name + "/" + name + ".settings", seriesSettings);
        QDir().mkpath(user + "coast");
        QDir().mkpath(user + "bathymetry");
        family = std::make_unique<RMapLayerSeriesFamily>(install, user + "coast/");
        config = std::make_unique<RConfig>(settingsFile);
        config->setGroup("Website");
        // Catalogue and package paths are appended to this root: "/files/" plus
        // "coast/map_resources.txt" gives the route that serveCatalogues() registers.
        config->setEntry("FileRootURL", server.url("/files/"));
        config->write();
    }
    // These overrides hand out raw pointers while the window keeps ownership. The tests therefore
    // declare the window before the dialog, so that the dialog is destroyed first.
    RConfig* programSettings() override { return config.get(); }
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return family.get(); }
    QString sessionLogPath() override { return dir.filePath("session.log"); }
    // A null bathymetry array registers no route, so that request fails and the grid list stays
    // empty. The test is for null, not for empty: an empty but non-null array would be served as a
    // catalogue without entries.
    void serveCatalogues(const QByteArray& map, const QByteArray& bathymetry)
    {
        server.addRoute("/files/coast/map_resources.txt", answer(200, map));
        if (!bathymetry.isNull())
            server.addRoute("/files/bathymetry/bathymetry_resources.txt", answer(200, bathymetry));
    }

    LoopbackServer server;
    QString install;
    std::unique_ptr<RMapLayerSeriesFamily> family;
    std::unique_ptr<RConfig> config;
};

QStringList rows(QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// A wrong object name is reported with the name itself, but the null pointer is still returned, so
// the caller's next use of it would crash.
template <class T> T* child(QObject& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

// Eleven groups, of which four become rows. B stands before A to show the sorting; B and D have no
// Availability and are still offered; C is withdrawn but listed because GlobLR is installed; E has
// a value that is not a number and is left out. F to K each break one rule for a plain package or
// zip file name: a parent path, an absolute path, a subfolder, another extension, dots in the
// package name and a comma in it.
const QByteArray mapCatalogue = "[B pkg]\nPackageName = seriesB\nPackageFileName = seriesB.zip\n"
                                "[A pkg]\nPackageName = seriesA\nPackageFileName = seriesA.zip\n"
                                "PackageInfo = <b>x</b><img src=\"http://127.0.0.1:1/y.png\">\nAvailability = 1\n"
                                "[C off]\nPackageName = GlobLR\nPackageFileName = GlobLR.zip\nAvailability = 0\n"
                                "[D nokey]\nPackageName = seriesD\nPackageFileName = seriesD.zip\n"
                                "[E text]\nPackageName = seriesE\nPackageFileName = seriesE.zip\nAvailability = abc\n"
                                "[F up]\nPackageName = seriesF\nPackageFileName = ../../x.zip\n"
                                "[G abs]\nPackageName = seriesG\nPackageFileName = /abs/x.zip\n"
                                "[H sub]\nPackageName = seriesH\nPackageFileName = a/b.zip\n"
                                "[I tar]\nPackageName = seriesI\nPackageFileName = x.tar\n"
                                "[J dots]\nPackageName = ../x\nPackageFileName = j.zip\n"
                                "[K comma]\nPackageName = a,b\nPackageFileName = k.zip\n";

// Rows show their state as text, an empty or a ticked ballot box before the group name, so
// comparing row texts checks the installed state too.
const QString unchecked = QString(QChar(0x2610)) + ' ';
const QString checked = QString(QChar(0x2611)) + ' ';

// Waits until the dialog's download has ended (OK usable again).
bool settled(DlgGeneralSettings& dialog, int ms = 10000)
{
    // The dialog disables OK while a package download runs, so an enabled button marks its end.
    // Call this after the click that starts the download; before it, OK is already enabled and the
    // wait returns at once.
    auto* ok = dialog.findChild<QPushButton*>("buttonOk");
    return httptest::waitUntil([ok] { return ok->isEnabled(); }, ms);
}

bool listed(QListWidget* list, int count)
{
    // Waits for exactly this number of rows, so a list that ends up with more of them fails as
    // well as one with fewer.
    return httptest::waitUntil([list, count] { return list->count() == count; });
}

} // namespace

// Rows in sorted group order; only plain names are offered; installed packages enable only
// Uninstall, and not for an installation series; downloaded info stays plain text.
TEST(DlgGeneralSettingsResources, CataloguesAndTheirRows)
{
    ResourceWindow w;
    ScriptedWindow::AsMainWindow installed(&w);
    w.serveCatalogues(mapCatalogue, QByteArray());
    DlgGeneralSettings dialog(&w);
    auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
    auto* grids = child<QListWidget>(dialog, "lwBR");
    ASSERT_TRUE(listed(maps, 4));
    EXPECT_EQ(rows(maps), QStringList({unchecked + "A pkg", unchecked + "B pkg", checked + "C off", unchecked + "D nokey"}));
    // No bathymetry route is registered in this test, so that catalogue cannot be fetched and its
    // page stays empty with both buttons off.
    EXPECT_EQ(grids->count(), 0);
    EXPECT_FALSE(child<QPushButton>(dialog, "pbBRinstall")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "pbBRuninstall")->isEnabled());
    // The downloaded catalogue is only a temporary file and has to be gone once its rows are
    // shown.
    EXPECT_FALSE(QFileInfo::exists(w.runTmp + "map_resources.txt"));

    auto* install = child<QPushButton>(dialog, "pbInstall");
    auto* uninstall = child<QPushButton>(dialog, "pbUninstall");
    auto* info = child<QLabel>(dialog, "tlPkgInfo");
    maps->setCurrentRow(0);
    EXPECT_TRUE(install->isEnabled());
    EXPECT_FALSE(uninstall->isEnabled());
    EXPECT_EQ(info->text(), "<b>x</b><img src=\"http://127.0.0.1:1/y.png\">");
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
    // Saves a picture of the page only when the environment variable names a folder; ordinary runs
    // skip this block.
    if (qEnvironmentVariableIsSet("QUELARA_GRAB_DIR")) {
        child<QStackedWidget>(dialog, "stackedWidget")->setCurrentWidget(child<QWidget>(dialog, "mapResourcesPage"));
        dialog.show();
        dialog.grab().save(qEnvironmentVariable("QUELARA_GRAB_DIR") + "/map-resources.png");
    }
    // Row 2 is "C off", whose series GlobLR lies in the installation folder. It cannot be
    // installed, being withdrawn, nor removed, not being the user's own.
    maps->setCurrentRow(2);
    EXPECT_FALSE(install->isEnabled());
    EXPECT_FALSE(uninstall->isEnabled()) << "the installation's series stays";

    const QString log = QString::fromUtf8(readFile(w.sessionLogPath()));
    for (const char* group : {"F up", "G abs", "H sub", "I tar", "J dots", "K comma"})
        EXPECT_TRUE(log.contains(QStringLiteral("WARNING\tResource package \"%1\"").arg(group))) << group;
    // One request for each catalogue, counting the bathymetry one that has no route; selecting
    // rows asks the server for nothing more.
    EXPECT_EQ(w.server.requests().size(), 2);
}

TEST(DlgGeneralSettingsResources, PageChangesDuringASlowRequestAskOnce)
{
    ResourceWindow w;
    ScriptedWindow::AsMainWindow installed(&w);
    LoopbackServer::Route slow = answer(200, mapCatalogue);
    // The delay keeps the first catalogue request open while the loop below switches pages, which
    // is when a second request could be started by mistake.
    slow.firstDelayMs = 400;
    w.server.addRoute("/files/coast/map_resources.txt", slow);
    w.server.addRoute("/files/bathymetry/bathymetry_resources.txt",
                      answer(200, "[G1]\nPackageName = grid1\nPackageFileName = grid1.zip\n"));
    DlgGeneralSettings dialog(&w);
    auto* stack = child<QStackedWidget>(dialog, "stackedWidget");
    for (int i = 0; i < 10; ++i)
        stack->setCurrentIndex(i % stack->count());
    // Only the bathymetry list is waited for. The map rows are checked right after without a wait,
    // so this relies on the map catalogue being handled first.
    ASSERT_TRUE(listed(child<QListWidget>(dialog, "lwBR"), 1));
    EXPECT_EQ(child<QListWidget>(dialog, "lwSeriesNames")->count(), 4);
    EXPECT_EQ(w.server.hits("/files/coast/map_resources.txt"), 1);
    // Fetching both catalogues counts as one request here, although the server sees two.
    EXPECT_EQ(dialog.catalogueRequests(), 1);
}

// A map package installs into the user's "coast/", joins the family and the priority list, and
// goes again with Uninstall; the downloader keeps its other receivers.
TEST(DlgGeneralSettingsResources, MapPackageInstallAndUninstall)
{
    ResourceWindow w;
    ScriptedWindow::AsMainWindow installed(&w);
    w.serveCatalogues(mapCatalogue, QByteArray());
    LoopbackServer::Route archive
        = answer(200, zipOf({{"seriesA/seriesA.settings", seriesSettings}, {"seriesA/layer.cdt", "1 2\n"}}, w.dir.path()));
    // Holds the answer back so that the checks right after the click see the dialog while it is
    // still busy.
    archive.firstDelayMs = 200;
    w.server.addRoute("/files/coast/seriesA.zip", archive);
    // A second receiver on the shared downloader, connected before the dialog exists. It shows
    // later whether the dialog, when done, cut connections other than its own.
    httptest::Recorder recorder(*RDownloader::instance(nullptr));

    DlgGeneralSettings dialog(&w);
    auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
    ASSERT_TRUE(listed(maps, 4));
    maps->setCurrentRow(0);
    child<QPushButton>(dialog, "pbInstall")->click();
    // While the package loads, OK is off and the topic list's signals are blocked, so the dialog
    // cannot be confirmed or its page changed through that list halfway through an install.
    EXPECT_FALSE(child<QPushButton>(dialog, "buttonOk")->isEnabled());
    EXPECT_TRUE(child<QWidget>(dialog, "twTopics")->signalsBlocked());
    ASSERT_TRUE(settled(dialog));
    EXPECT_TRUE(w.boxes.isEmpty()) << w.boxes.join('\n').toStdString() << w.informativeTexts.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(w.user + "coast/seriesA/layer.cdt").isFile());
    // Neither the downloaded archive nor an unpacking folder may remain in the temporary folder
    // after a successful install.
    EXPECT_EQ(QDir(w.runTmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(w.family->contains("seriesA"));
    EXPECT_EQ(rows(maps).first(), checked + "A pkg");
    auto* priorities = child<QListWidget>(dialog, "lwSeries");
    EXPECT_EQ(priorities->item(priorities->count() - 1)->text(), "seriesA");
    EXPECT_EQ(priorities->currentRow(), -1);

    // Another run of the downloader still reaches its other receiver.
    const size_t before = recorder.outcomes.size();
    RDownloader::instance(nullptr)->download(w.server.url("/files/coast/map_resources.txt"), w.runTmp + "again.txt",
                                             5, QVariant(), false);
    EXPECT_TRUE(recorder.waitFor(before + 1));

    maps->setCurrentRow(0);
    EXPECT_TRUE(child<QPushButton>(dialog, "pbUninstall")->isEnabled());
    // Uninstalling needs no download and finishes within the click, so the checks follow without
    // settled().
    child<QPushButton>(dialog, "pbUninstall")->click();
    EXPECT_FALSE(QFileInfo::exists(w.user + "coast/seriesA"));
    EXPECT_FALSE(w.family->contains("seriesA"));
    EXPECT_EQ(rows(maps).first(), unchecked + "A pkg");
    EXPECT_FALSE(rows(priorities).contains("seriesA"));
    // The recorder goes with this test.
    QObject::disconnect(RDownloader::instance(nullptr), nullptr, nullptr, nullptr);
}

// Archives that are not exactly the package leave the user's folders as they were.
TEST(DlgGeneralSettingsResources, BrokenAndHostileArchives)
{
    ResourceWindow w;
    ScriptedWindow::AsMainWindow installed(&w);
    w.serveCatalogues(mapCatalogue, QByteArray());
    // A series that is already installed gives the before and after listings something to compare;
    // a failed install must not touch it.
    writeFile(w.user + "coast/kept/kept.settings", seriesSettings);
    // Stored at level 0, so that the text of layer.cdt can be found in the archive bytes.
    const QByteArray good = zipOf({{"seriesA/seriesA.settings", seriesSettings}, {"seriesA/layer.cdt", "1 2\n"}},
                                  w.dir.path(), 0);
    QByteArray crc = good;
    // Changes "1 2" to "9 2" in the stored data while the checksum in the archive stays that of
    // the old bytes. The array is a detached copy, so good itself is unchanged.
    crc[crc.indexOf("1 2\n")] = '9';
    const struct
    {
        const char* name;
        QByteArray archive;
        qint64 cap;
    } cases[] = {
        {"another series beside it", zipOf({{"seriesA/seriesA.settings", seriesSettings}, {"otherSeries/x.cdt", "x"}},
                                           w.dir.path()), 0},
        {"settings at the top only", zipOf({{"seriesA.settings", seriesSettings}}, w.dir.path()), 0},
        {"cut to half", good.left(good.size() / 2), 0},
        {"damaged check sum", crc, 0},
        {"over the byte cap", good, 20},
    };
    // Taken once before the loop, so leftovers from one case would also show up in the cases after
    // it.
    const QStringList before = listing(w.user);
    for (const auto& c : cases) {
        // The window and server are shared by all cases while the dialog is new each time. The
        // answer under this path is therefore replaced and the recorded boxes are cleared at the
        // start of each round.
        w.server.addRoute("/files/coast/seriesA.zip", answer(200, c.archive));
        w.boxes.clear();
        DlgGeneralSettings dialog(&w);
        dialog.setUnpackByteCap(c.cap);
        auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
        ASSERT_TRUE(listed(maps, 4));
        maps->setCurrentRow(0);
        child<QPushButton>(dialog, "pbInstall")->click();
        ASSERT_TRUE(settled(dialog)) << c.name;
        // Each kind of bad archive ends in the same single message; the case name in the failure
        // output tells which one went wrong.
        EXPECT_EQ(w.boxes, QStringList({"Installing map layer series: Package could not be installed! (2)"})) << c.name;
        EXPECT_EQ(listing(w.user), before) << c.name;
        EXPECT_FALSE(w.family->contains("seriesA")) << c.name;
        EXPECT_EQ(QDir(w.runTmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << c.name;
    }

    // Entries that would leave the folder are skipped; the series itself installs. The zip writer
    // never stores an absolute name, so one is patched into the bytes (names are not checksummed).
    const QByteArray absolute = QFile::encodeName(w.dir.filePath("abs/evil.txt"));
    // The placeholder differs from the absolute name only in its first character, for example
    // "Xtmp/a" for "/tmp/a". Equal length matters because the archive records name lengths and
    // offsets, and replace() changes each occurrence, in the entry's own header and in the central
    // directory.
    const QByteArray stand = 'X' + absolute.mid(1);
    w.server.addRoute("/files/coast/seriesA.zip",
                      answer(200,
                             zipOf({{"seriesA/seriesA.settings", seriesSettings},
                                    {"../../evil.txt", "x"},
                                    {QFile::decodeName(stand), "x"}},
                                   w.dir.path())
                                 .replace(stand, absolute)));
    w.boxes.clear();
    DlgGeneralSettings dialog(&w);
    auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
    ASSERT_TRUE(listed(maps, 4));
    maps->setCurrentRow(0);
    child<QPushButton>(dialog, "pbInstall")->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_TRUE(w.boxes.isEmpty()) << w.boxes.join('\n').toStdString();
    EXPECT_TRUE(w.family->contains("seriesA"));
    // The absolute name also points below the window's folder, so this one search would find a
    // file unpacked under it.
    QDirIterator all(w.dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (all.hasNext())
        EXPECT_FALSE(all.next().endsWith("evil.txt"));
}

TEST(DlgGeneralSettingsResources, DownloadFailures)
{
    ResourceWindow w;
    ScriptedWindow::AsMainWindow installed(&w);
    // seriesA.zip gets no route, so its download fails with an error from the server, while
    // seriesB.zip is accepted and never answered, which leads to the timeout.
    w.serveCatalogues(mapCatalogue, QByteArray());
    LoopbackServer::Route silent;
    silent.silent = true;
    w.server.addRoute("/files/coast/seriesB.zip", silent);
    DlgGeneralSettings dialog(&w);
    // A short limit makes the silent server fail well within the 10000 ms that settled() waits.
    dialog.setResourceTimeout(0.5);
    auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
    auto* install = child<QPushButton>(dialog, "pbInstall");
    ASSERT_TRUE(listed(maps, 4));
    maps->setCurrentRow(0);
    install->click();
    ASSERT_TRUE(settled(dialog));
    // ASSERT rather than EXPECT, since the next lines index into the recorded lists. Box texts and
    // informative texts are recorded in step, so index 0 belongs to the first failure and index 1
    // to the second.
    ASSERT_EQ(w.boxes.size(), 1);
    EXPECT_EQ(w.boxes[0], "Installing map layer series: Package download failed!\nPlease check your network "
                          "connection and try again. (2)");
    EXPECT_FALSE(w.informativeTexts[0].isEmpty());
    // After a failure Install stays off until a row is selected again, which the next step does
    // with another package.
    EXPECT_FALSE(install->isEnabled());
    maps->setCurrentRow(1);
    EXPECT_TRUE(install->isEnabled());
    install->click();
    ASSERT_TRUE(settled(dialog));
    ASSERT_EQ(w.boxes.size(), 2);
    EXPECT_EQ(w.informativeTexts[1], "Connection timed out.");
}

TEST(DlgGeneralSettingsResources, BathymetryPackage)
{
    ResourceWindow w;
    ScriptedWindow::AsMainWindow installed(&w);
    w.serveCatalogues(mapCatalogue, "[Grid one]\nPackageName = grid1\nPackageFileName = grid1.zip\n");
    w.server.addRoute("/files/bathymetry/grid1.zip",
                      answer(200, zipOf({{"grid1.nc", "CDF\x01"}, {"grid1.settings", "[Grid]\n"}}, w.dir.path())));
    DlgGeneralSettings dialog(&w);
    auto* grids = child<QListWidget>(dialog, "lwBR");
    ASSERT_TRUE(listed(grids, 1));
    EXPECT_EQ(rows(grids), QStringList({unchecked + "Grid one"}));
    grids->setCurrentRow(0);
    child<QPushButton>(dialog, "pbBRinstall")->click();
    ASSERT_TRUE(settled(dialog));
    EXPECT_TRUE(w.boxes.isEmpty()) << w.boxes.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(w.user + "bathymetry/grid1.nc").isFile());
    EXPECT_TRUE(QFileInfo(w.user + "bathymetry/grid1.settings").isFile());
    EXPECT_EQ(rows(grids), QStringList({checked + "Grid one"}));
    // The window's own resource list names the grid without its extension, so a file unpacked
    // under a wrong name would be missing here.
    EXPECT_EQ(w.griddedBathymetryResourceList(false), QStringList({"grid1"}));

    grids->setCurrentRow(0);
    child<QPushButton>(dialog, "pbBRuninstall")->click();
    EXPECT_FALSE(QFileInfo::exists(w.user + "bathymetry/grid1.nc"));
    EXPECT_FALSE(QFileInfo::exists(w.user + "bathymetry/grid1.settings"));
    EXPECT_EQ(rows(grids), QStringList({unchecked + "Grid one"}));
}

// A package the catalogue no longer offers is listed only while it is installed, and then only to
// go; one the user installed can go.
TEST(DlgGeneralSettingsResources, WithdrawnPackageOnlyWhileInstalled)
{
    const QByteArray catalogue = "[A pkg]\nPackageName = seriesA\nPackageFileName = seriesA.zip\n"
                                 "[C off]\nPackageName = seriesC\nPackageFileName = seriesC.zip\nAvailability = 0\n";
    // Each round builds a new window with its own folders, so the series written for the installed
    // case cannot show up in the other one.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "installed" : "not installed");
        ResourceWindow w;
        ScriptedWindow::AsMainWindow installed(&w);
        w.serveCatalogues(catalogue, QByteArray());
        if (present) {
            writeFile(w.user + "coast/seriesC/seriesC.settings", seriesSettings);
            // The window's constructor built the family before this series was written, so it is
            // read again here; the assert confirms that it now knows seriesC.
            w.family->setup();
            ASSERT_TRUE(w.family->contains("seriesC"));
        }
        DlgGeneralSettings dialog(&w);
        auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
        ASSERT_TRUE(listed(maps, present ? 2 : 1));
        if (!present) {
            EXPECT_EQ(rows(maps), QStringList({unchecked + "A pkg"}));
            // Without the installed series the list has one row only, so there is no row 1 to
            // select for the checks below.
            continue;
        }
        EXPECT_EQ(rows(maps), QStringList({unchecked + "A pkg", checked + "C off"}));
        maps->setCurrentRow(1);
        // Compare GlobLR in the first test, which is withdrawn and installed too: there Uninstall
        // stays off because the series belongs to the installation, here it is on because the
        // user's folder holds it.
        EXPECT_FALSE(child<QPushButton>(dialog, "pbInstall")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "pbUninstall")->isEnabled());
    }
}

// OK stores the priority list the installs and uninstalls left: a new series last, a removed one
// gone.
TEST(DlgGeneralSettingsResources, OkStoresThePriorityListAfterInstallAndUninstall)
{
    ResourceWindow w;
    ScriptedWindow::AsMainWindow installed(&w);
    w.serveCatalogues(mapCatalogue, QByteArray());
    w.server.addRoute(
        "/files/coast/seriesA.zip",
        answer(200,
               zipOf({{"seriesA/seriesA.settings", seriesSettings}, {"seriesA/layer.cdt", "1 2\n"}}, w.dir.path())));
    // Opens the settings file anew on each call, so the value comes from what was written to disk
    // and not from the RConfig object the window holds.
    const auto stored = [&w] { return RConfig(w.settingsFile, nullptr, "Setup").getEntry("MapSeriesPriority"); };
    {
        DlgGeneralSettings dialog(&w);
        auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
        ASSERT_TRUE(listed(maps, 4));
        maps->setCurrentRow(0);
        child<QPushButton>(dialog, "pbInstall")->click();
        ASSERT_TRUE(settled(dialog));
        ASSERT_TRUE(w.family->contains("seriesA")) << w.boxes.join('\n').toStdString();
        dialog.accept();
    }
    EXPECT_EQ(stored(), "GlobLR,seriesA");
    // OK has to update both copies of the order, the one in the settings file and the one the
    // family keeps in memory.
    EXPECT_EQ(w.family->priorityList(), QStringList({"GlobLR", "seriesA"}));
    {
        DlgGeneralSettings dialog(&w);
        auto* maps = child<QListWidget>(dialog, "lwSeriesNames");
        ASSERT_TRUE(listed(maps, 4));
        maps->setCurrentRow(0);
        child<QPushButton>(dialog, "pbUninstall")->click();
        // The family loses the series at the click, before OK; accept() then stores the shortened
        // priority list.
        ASSERT_FALSE(w.family->contains("seriesA"));
        dialog.accept();
    }
    EXPECT_EQ(stored(), "GlobLR");
    EXPECT_EQ(w.family->priorityList(), QStringList({"GlobLR"}));
}
