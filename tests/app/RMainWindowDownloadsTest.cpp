#include "MenuWindowFixture.h"

#include "LoopbackServer.h"
#include "util/RConfig.h"
#include "util/RDownloader.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

namespace {

using httptest::LoopbackServer;

// The P35-aggregated export is counted at its first question and goes no further.
class DownloadWindow : public MenuWindow
{
public:
    bool sdnAggregationDialog(int*, int*) override
    {
        ++exports;
        return false;
    }
    int exports = 0;
};

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The number of connections of an object's signal, asked from outside.
struct SignalCount : QObject
{
    using QObject::receivers;
};

// True when no slot listens to the downloader any more.
bool downloaderReleased()
{
    RDownloader* downloader = RDownloader::instance(nullptr);
    const auto receivers = &SignalCount::receivers;
    return (downloader->*receivers)(SIGNAL(downloadFinished(RDownloader*, RStringPairList, QVariant))) == 0
        && (downloader->*receivers)(
               SIGNAL(downloadError(RDownloader*, RStringPairList, QVariant, QString, QString, QString)))
        == 0;
}

QByteArray vocabulary(int version)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<rdf:RDF><skos:Collection><owl:versionInfo>%1</owl:versionInfo>"
                          "</skos:Collection></rdf:RDF>\n")
        .arg(version)
        .toUtf8();
}

LoopbackServer::Route answer(int status, const QByteArray& body)
{
    LoopbackServer::Route route;
    route.status = status;
    route.reason = status == 200 ? "OK" : "Error";
    route.body = body;
    return route;
}

const QByteArray unitTable = "ANY\tUPAA\tUPOX\t2\t0\n";

class DownloadsTest : public MenuWindowTest
{
protected:
    DownloadWindow* startDownloads()
    {
        auto* w = new DownloadWindow;
        w->boxSink = &lastBoxes;
        if (!TestMainWindow::start(w))
            return nullptr;
        QCoreApplication::instance()->setProperty("FileRootURL", server.url("/files/"));
        QCoreApplication::instance()->setProperty("VocabRootURL", server.url("/vocab/"));
        return w;
    }
    void listVersion(const QByteArray& list)
    {
        server.addRoute("/files/qel_versions.txt", answer(200, list));
    }
    static QString storedDate(RMainWindow* w)
    {
        RConfig settings(RMainWindow::settingsFilePath(-1), "UTF-8", "Setup");
        (void)w;
        return settings.getEntry("CheckForUpdatesDate");
    }
    // Waits until the check has let go of the downloader.
    bool settle() { return httptest::waitUntil(downloaderReleased, 20000); }

    LoopbackServer server;
};

} // namespace

TEST(UpdateCheck, VersionDifference)
{
    QTemporaryDir dir;
    const struct
    {
        const char* listed;
        int diff;
        const char* text;
    } cases[] = {{"5.2.1", 0, "5.2.1"},        {"5.3.0", 99, "5.3.0"},       {"6.0", -2147483646, "6.0"},
                 {"5.10.0", 799, "5.10.0"},    {"5.2.100", 99, "5.2.100"},   {"5.2.1.7", 0, "5.2.1.7"},
                 {"x.2.1", -50000, "x.2.1"},   {nullptr, -2147483646, "0.0.0"}};
    for (const auto& c : cases) {
        const QString path = dir.filePath("list.txt");
        writeAll(path, c.listed ? QByteArray("[QEL]\n_linux64 = ") + c.listed + "\n_macx64 = 9.9.9\n"
                                : QByteArray("[QEL]\n_macx64 = 9.9.9\n"));
        RConfig list(path, "UTF-8", "QEL");
        QString text;
        EXPECT_EQ(RMainWindow::versionDiff(&list, "_linux64", &text), c.diff) << (c.listed ? c.listed : "none");
        EXPECT_EQ(text, c.text);
    }
    // A listed number far too large for the arithmetic stays a large difference.
    writeAll(dir.filePath("big.txt"), "[QEL]\n_linux64 = 999999.0.0\n");
    RConfig big(dir.filePath("big.txt"), "UTF-8", "QEL");
    EXPECT_GT(RMainWindow::versionDiff(&big, "_linux64", nullptr), 0);
}

// Only a check more than ten days after the last one asks the server; the stored date then moves
// to now, with no dialog for the running version.
TEST_F(DownloadsTest, AutomaticCheckAfterTenDays)
{
    DownloadWindow* w = startDownloads();
    ASSERT_NE(w, nullptr);
    listVersion("[QEL]\n_linux64 = 5.2.1\n");
    const QString now = w->clock.toString(Qt::ISODate);
    const struct
    {
        int daysAgo;
        bool asks;
    } cases[] = {{10, false}, {11, true}, {-1, true}};
    int hits = 0;
    for (const auto& c : cases) {
        RConfig* settings = w->programSettings();
        settings->setGroup("Setup");
        if (c.daysAgo < 0)
            settings->deleteEntry("CheckForUpdatesDate");
        else
            settings->setEntry("CheckForUpdatesDate", w->clock.addDays(-c.daysAgo).toString(Qt::ISODate));
        settings->write();
        w->autoCheckForUpdates();
        if (c.asks) {
            ++hits;
            ASSERT_TRUE(httptest::waitUntil([&] { return server.hits("/files/qel_versions.txt") == hits; }));
            ASSERT_TRUE(settle());
            EXPECT_EQ(storedDate(w), now) << c.daysAgo;
        } else {
            EXPECT_TRUE(downloaderReleased()) << c.daysAgo;
            EXPECT_EQ(storedDate(w), w->clock.addDays(-c.daysAgo).toString(Qt::ISODate));
        }
    }
    EXPECT_EQ(server.hits("/files/qel_versions.txt"), 2);
    EXPECT_FALSE(w->asked.contains("DlgCheckVersion")) << w->asked.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(w->tmpDirPath() + "QEL_download.txt"));
}

// A requested check always reports; an automatic one only a newer version.
TEST_F(DownloadsTest, VerdictOfTheCheck)
{
    DownloadWindow* w = startDownloads();
    ASSERT_NE(w, nullptr);
    const struct
    {
        QByteArray list;
        int mode;
        bool shown;
        const char* latest;
        const char* verdict;
    } cases[] = {
        {"[QEL]\n_linux64 = 5.2.1\n", 1, true, "5.2.1", "You already have the latest QEL version installed."},
        {"[QEL]\n_linux64 = 5.3.0\n", 1, true, "5.3.0", "A newer QEL version is available for download."},
        {"[QEL]\n_linux64 = 5.3.0\n", 0, true, "5.3.0", "A newer QEL version is available for download."},
        {"[QEL]\n_macx64 = 5.3.0\n", 1, true, "0.0.0", "The latest version could not be determined."},
        {"[QEL]\n_macx64 = 5.3.0\n", 0, false, "", ""},
    };
    for (const auto& c : cases) {
        listVersion(c.list);
        QString latest, verdict, mine;
        w->dialogScripts["DlgCheckVersion"] << [&](QDialog& d) {
            mine = d.findChild<QLabel*>("verThis")->text();
            latest = d.findChild<QLabel*>("verLatest")->text();
            verdict = d.findChild<QLabel*>("tlMsg")->text();
            d.findChild<QPushButton*>("pbClose")->click();
            return true;
        };
        w->asked.clear();
        if (c.mode == 1)
            w->processMenuID(210);
        else
            w->checkForUpdates(0);
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->asked.contains("DlgCheckVersion"), c.shown) << c.list.constData() << c.mode << w->asked.join(";").toStdString() << w->boxes.join(";").toStdString();
        if (c.shown) {
            EXPECT_EQ(mine, "5.2.1");
            EXPECT_EQ(latest, c.latest);
            EXPECT_EQ(verdict, c.verdict);
        }
        w->dialogScripts["DlgCheckVersion"].clear();
        EXPECT_FALSE(QFileInfo::exists(w->tmpDirPath() + "QEL_download.txt"));
    }
}

TEST_F(DownloadsTest, ServerErrorsOfTheCheck)
{
    DownloadWindow* w = startDownloads();
    ASSERT_NE(w, nullptr);
    server.addRoute("/files/qel_versions.txt", answer(500, "oops"));
    RConfig* settings = w->programSettings();
    settings->setGroup("Setup");
    settings->setEntry("CheckForUpdatesDate", "2026-01-01T00:00:00");
    settings->write();
    w->autoCheckForUpdates();
    ASSERT_TRUE(httptest::waitUntil([&] { return server.hits("/files/qel_versions.txt") == 1; }));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
    EXPECT_EQ(storedDate(w), "2026-01-01T00:00:00");

    w->processMenuID(210);
    ASSERT_TRUE(settle());
    ASSERT_EQ(w->boxes.size(), 1);
    EXPECT_TRUE(w->boxes[0].startsWith("Checking for updates: Error connecting to " + QCoreApplication::organizationDomain()
                                       + " :\n"))
        << w->boxes[0].toStdString();
    EXPECT_FALSE(w->asked.contains("DlgCheckVersion"));
    EXPECT_FALSE(QFileInfo::exists(w->tmpDirPath() + "QEL_download.txt"));
}

// A window that goes while its check still waits leaves the downloader to the next window.
TEST_F(DownloadsTest, NextWindowChecksAfterOneGoneMidRun)
{
    DownloadWindow* first = startDownloads();
    ASSERT_NE(first, nullptr);
    LoopbackServer::Route silent;
    silent.silent = true;
    server.addRoute("/files/qel_versions.txt", silent);
    first->checkForUpdates(1);
    ASSERT_TRUE(httptest::waitUntil([&] { return server.hits("/files/qel_versions.txt") == 1; }));
    delete first;

    DownloadWindow* w = startDownloads();
    ASSERT_NE(w, nullptr);
    listVersion("[QEL]\n_linux64 = 5.2.1\n");
    w->checkForUpdates(0);
    ASSERT_TRUE(settle());
    EXPECT_EQ(server.hits("/files/qel_versions.txt"), 2);
    EXPECT_EQ(storedDate(w), w->clock.toString(Qt::ISODate));
}

// A server that never answers ends the check at its time-out: silent and keeping the old date when
// automatic, told when requested.
TEST_F(DownloadsTest, SilentServerTimesTheCheckOut)
{
    DownloadWindow* w = startDownloads();
    ASSERT_NE(w, nullptr);
    LoopbackServer::Route silent;
    silent.silent = true;
    server.addRoute("/files/qel_versions.txt", silent);
    RConfig* settings = w->programSettings();
    settings->setGroup("Setup");
    settings->setEntry("CheckForUpdatesDate", "2026-01-01T00:00:00");
    settings->write();
    const auto timedOut = [&] { return httptest::waitUntil(downloaderReleased, 25000); };

    w->autoCheckForUpdates();
    ASSERT_TRUE(httptest::waitUntil([&] { return server.hits("/files/qel_versions.txt") == 1; }));
    ASSERT_TRUE(timedOut());
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
    EXPECT_EQ(storedDate(w), "2026-01-01T00:00:00");
    EXPECT_FALSE(QFileInfo::exists(w->tmpDirPath() + "QEL_download.txt"));

    w->processMenuID(210);
    ASSERT_TRUE(timedOut());
    ASSERT_EQ(w->boxes.size(), 1);
    EXPECT_TRUE(w->boxes[0].startsWith("Checking for updates: Error connecting to "
                                       + QCoreApplication::organizationDomain() + " :\nConnection timed out."))
        << w->boxes[0].toStdString();
    EXPECT_FALSE(w->asked.contains("DlgCheckVersion"));
    EXPECT_FALSE(QFileInfo::exists(w->tmpDirPath() + "QEL_download.txt"));
}

// The vocabulary's downloads: seeded from the installation, the unit table fetched with the
// version query, the vocabulary fetched only when the server's is newer or either is unknown, and
// nothing that does not read as its kind replaces a user's file. The export runs once each time.
TEST_F(DownloadsTest, VocabularyFiles)
{
    QTemporaryDir installation;
    const QString root = makeInstallation(installation.path());
    writeAll(root + "include/import/sdn_unit_conversions.txt", "ANY\tUPAA\tUPAA\t1\t0\n");
    writeAll(root + "include/import/P35_vocab.xml", vocabulary(7));
    qputenv("QELHOME", QFile::encodeName(root));
    DownloadWindow* w = startDownloads();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(open(w, makeCollection("vocab.qel", {2})), nullptr);
    const QString imports = w->userDirectory() + "import/";
    QFile::remove(imports + "sdn_unit_conversions.txt");
    QFile::remove(imports + "P35_vocab.xml");

    const LoopbackServer::Route html = answer(200, "<html><body>Sign in</body></html>");
    const LoopbackServer::Route none;
    const struct
    {
        const char* name;
        LoopbackServer::Route version;
        LoopbackServer::Route table;
        LoopbackServer::Route vocab;
        bool fetchesVocabulary;
        QByteArray tableAfter;
        QByteArray vocabAfter;
    } cases[] = {
        {"equal versions", answer(200, "version\n7\n"), answer(200, unitTable), none, false, unitTable, vocabulary(7)},
        {"header only", answer(200, "version\n"), answer(200, unitTable), answer(200, vocabulary(9)), true, unitTable,
         vocabulary(9)},
        {"error page", answer(200, "version\n10\n"), html, html, true, unitTable, vocabulary(9)},
        {"truncated", answer(200, "version\n10\n"), answer(200, unitTable),
         answer(200, vocabulary(10).left(60)), true, unitTable, vocabulary(9)},
        {"server error", answer(500, "no"), answer(200, "ANY\tX\tY\t3\t0\n"), none, false, unitTable,
         vocabulary(9)},
        {"vocabulary server error", answer(200, "version\n10\n"), answer(200, unitTable), answer(500, "no"), true,
         unitTable, vocabulary(9)},
    };
    for (const auto& c : cases) {
        server.addRoute("/sparql/sparql", c.version);
        server.addRoute("/files/sdn_unit_conversions.txt", c.table);
        server.addRoute("/vocab/P35/current/", c.vocab);
        const int vocabHits = server.hits("/vocab/P35/current/");
        const int before = w->exports;
        w->processMenuID(159);
        ASSERT_TRUE(httptest::waitUntil([&] { return w->exports > before; }, 20000)) << c.name;
        ASSERT_TRUE(settle());
        EXPECT_EQ(w->exports, before + 1) << c.name;
        EXPECT_EQ(server.hits("/vocab/P35/current/") - vocabHits, c.fetchesVocabulary ? 1 : 0) << c.name;
        EXPECT_EQ(readAll(imports + "sdn_unit_conversions.txt"), c.tableAfter) << c.name;
        EXPECT_EQ(readAll(imports + "P35_vocab.xml"), c.vocabAfter) << c.name;
    }

    // The first run was seeded from the installation and asked the SPARQL endpoint first.
    const QList<QByteArray> requests = server.requests();
    ASSERT_GE(requests.size(), 2);
    const QUrl query(QString::fromLatin1("http://host" + requests[0]));
    EXPECT_EQ(query.path(), "/sparql/sparql");
    const QUrlQuery items(query);
    EXPECT_EQ(items.queryItemValue("output"), "csv");
    EXPECT_TRUE(items.hasQueryItem("stylesheet"));
    EXPECT_EQ(items.queryItemValue("stylesheet"), "");
    const QString sparql = items.queryItemValue("query", QUrl::FullyDecoded);
    EXPECT_TRUE(sparql.contains("owl:versionInfo")) << sparql.toStdString();
    EXPECT_TRUE(sparql.contains("<" + server.url("/vocab/") + "P35/current/>")) << sparql.toStdString();
    EXPECT_EQ(requests[1], "/files/sdn_unit_conversions.txt");
    EXPECT_FALSE(QFileInfo::exists(w->tmpDirPath() + "P35_vocab_version.txt"));
}
