/*
 * Runs the downloader against a small HTTP server inside the test program, so results do not
 * depend on a network. The fixture sets up one route for each kind of answer: good, redirected,
 * slow, late and silent. A test starts a run, waits until a Recorder or its own connections have
 * collected the closing signal, and then checks the signal, the files on disk and the requests the
 * server counted. Together the tests hold the downloader to one closing signal per run, apart from
 * runs whose window is gone, and to leaving existing files intact when a run fails.
 */
#include "util/RDownloader.h"

#include "util/host/RWindowServices.h"
#include "LoopbackServer.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace httptest;

// An unreadable file gives a marker text, so it cannot be mistaken for an empty one in a
// comparison.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Hidden files are included so that a leftover temporary file with a leading dot is noticed.
// Sorting by name gives the lists a fixed order to compare with.
QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// GoogleTest creates a new fixture object for each test, so hit counts start at zero and the
// directory is empty every time.
class RDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Requests to the loopback server must never go through a proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server or a directory.
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(tmp.isValid());

        LoopbackServer::Route ok;
        ok.body = "station,depth\n1,10\n";
        // The three paths share one body but are counted separately, which lets a test prove that
        // a particular file was or was not requested.
        server.addRoute("/ok", ok);
        server.addRoute("/ok2", ok);
        server.addRoute("/ok3", ok);

        LoopbackServer::Route moved;
        moved.status = 301;
        moved.reason = "Moved Permanently";
        moved.body = "<html>moved</html>";
        // The redirect points at a route that works. Following it would therefore produce a good
        // file and an extra hit on /ok, and both would be noticed.
        moved.extraHeaders = "Location: /ok\r\n";
        server.addRoute("/moved", moved);

        // Twelve chunks 100 ms apart: longer in all than the time-out, never silent for long.
        LoopbackServer::Route slow;
        slow.body = QByteArray(1200, 'x');
        slow.chunks = 12;
        slow.chunkDelayMs = 100;
        server.addRoute("/slow", slow);

        LoopbackServer::Route late = ok;
        // Longer than the 0.3 s time-out used with this route, but still answered in the end, so
        // the same route can also show a run without a time-out.
        late.firstDelayMs = 700;
        server.addRoute("/late", late);

        LoopbackServer::Route silent;
        silent.silent = true;
        server.addRoute("/silent", silent);
    }

    LoopbackServer server;
    QTemporaryDir tmp;
};

} // namespace

TEST_F(RDownloaderTest, RunsEndWithTheRightSignalAndKeepGoodFilesOnFailure)
{
    const QByteArray old = "good file from an earlier download\n";
    // Time-outs are in seconds and 0 switches them off: /late fails at 0.3 but succeeds at 0. The
    // /slow route takes about 1.2 s in all, twice its time-out of 0.6, yet pauses only about 0.1 s
    // between chunks.
    struct
    {
        const char* path;
        double timeout;
        bool finished;
        const char* message; // exact, or contained when containedMessage
        bool containedMessage;
        QByteArray body;
    } cases[] = {
        {"/ok", 2, true, "", false, "station,depth\n1,10\n"},
        {"/missing", 2, false, "server replied: Not Found", true, {}},
        // Redirects are not followed, and a redirect page is not the file.
        {"/moved", 2, false, "server replied: Moved Permanently", true, {}},
        // The time-out measures silence: a long transfer that keeps delivering goes on.
        {"/slow", 0.6, true, "", false, QByteArray(1200, 'x')},
        {"/silent", 0.3, false, "Connection timed out.", false, {}},
        {"/late", 0.3, false, "Connection timed out.", false, {}},
        {"/late", 0, true, "", false, "station,depth\n1,10\n"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Every row gets its own directory, so the file list checked at the end of the loop can
        // contain nothing from earlier rows.
        const QString dir = tmp.filePath(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString target = dir + "/data.csv";
        // The target exists before each run. Success must replace it, and failure must leave these
        // bytes unchanged.
        ASSERT_TRUE(writeFile(target, old));

        RDownloader downloader(nullptr);
        Recorder recorder(downloader);
        const QString url = server.url(c.path);
        // The row number travels through the run as user data and has to come back with the
        // signal.
        downloader.download(url, target, c.timeout, n, false);
        ASSERT_TRUE(recorder.waitFor(1)) << c.path;
        ASSERT_EQ(recorder.outcomes.size(), 1u) << c.path;
        const Outcome& out = recorder.outcomes[0];
        EXPECT_EQ(out.finished, c.finished) << c.path;
        EXPECT_EQ(out.userData.toInt(), n) << c.path;
        if (c.finished) {
            ASSERT_EQ(out.completed.size(), 1) << c.path;
            EXPECT_EQ(out.completed[0], qMakePair(url, target));
            EXPECT_EQ(contents(target), c.body) << c.path;
        } else {
            EXPECT_TRUE(out.completed.isEmpty()) << c.path;
            // The error signal names the pair that failed, so a caller can tell which file of a
            // longer list is to blame.
            EXPECT_EQ(out.url, url);
            EXPECT_EQ(out.filePath, target);
            if (c.containedMessage) {
                EXPECT_TRUE(out.message.contains(c.message)) << c.path << " " << out.message.toStdString();
            } else {
                EXPECT_EQ(out.message.toStdString(), c.message) << c.path;
            }
            EXPECT_EQ(contents(target), old) << c.path;
        }
        // No temporary or partial file stays beside the target.
        EXPECT_EQ(filesIn(dir), QStringList {"data.csv"}) << c.path;
    }
    EXPECT_EQ(server.hits("/ok"), 1); // not through the redirect
}

// The pairs are fetched in order, and the missing second file ends the run. The first file stays
// on disk and is reported as completed, and the third is never requested.
TEST_F(RDownloaderTest, RunStopsAtTheFirstFailingPair)
{
    const QString dir = tmp.path();
    const RStringPairList pairs = {{server.url("/ok"), dir + "/one.csv"},
                                   {server.url("/missing"), dir + "/two.csv"},
                                   {server.url("/ok3"), dir + "/three.csv"}};
    RDownloader downloader(nullptr);
    Recorder recorder(downloader);
    downloader.download(pairs, 2, QStringLiteral("catalogue"), false);
    ASSERT_TRUE(recorder.waitFor(1));
    // The condition never becomes true, so this waits the full 200 ms and gives a stray second
    // signal or a late request time to appear.
    waitUntil([] { return false; }, 200); // nothing else may follow
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    const Outcome& out = recorder.outcomes[0];
    EXPECT_FALSE(out.finished);
    EXPECT_EQ(out.userData.toString(), "catalogue");
    EXPECT_EQ(out.completed, RStringPairList {pairs[0]});
    EXPECT_EQ(out.url, pairs[1].first);
    EXPECT_EQ(out.filePath, pairs[1].second);
    EXPECT_EQ(contents(pairs[0].second), "station,depth\n1,10\n");
    // The failed second download must not leave an empty or partial two.csv.
    EXPECT_EQ(filesIn(dir), QStringList {"one.csv"});
    EXPECT_EQ(server.hits("/ok3"), 0);
}

TEST_F(RDownloaderTest, LocalFilePaths)
{
    RDownloader downloader(nullptr);
    Recorder recorder(downloader);

    // An empty run finishes at once.
    downloader.download(RStringPairList(), 1, 7, false);
    // There is no wait before this check: the signal has to be sent inside the call to download.
    // The same recorder serves the whole test, so later runs add outcomes 1 and 2.
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_TRUE(recorder.outcomes[0].finished);
    EXPECT_TRUE(recorder.outcomes[0].completed.isEmpty());
    EXPECT_EQ(recorder.outcomes[0].userData.toInt(), 7);

    // Missing directories are created.
    const QString deep = tmp.filePath("a/b/c/list.txt");
    downloader.download(server.url("/ok"), deep, 2, 8, false);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_TRUE(recorder.outcomes[1].finished);
    EXPECT_EQ(contents(deep), "station,depth\n1,10\n");

    // A file that cannot be created is reported before anything is requested.
    ASSERT_TRUE(writeFile(tmp.filePath("blocker"), "x"));
    // "blocker" is a regular file, so no directory of that name can be made and opening the target
    // must fail. The outcome is again checked without waiting, and the hit count shows that no
    // request went out.
    downloader.download(server.url("/ok2"), tmp.filePath("blocker/list.txt"), 2, 9, false);
    ASSERT_EQ(recorder.outcomes.size(), 3u);
    EXPECT_FALSE(recorder.outcomes[2].finished);
    EXPECT_EQ(recorder.outcomes[2].message, "File open error.");
    EXPECT_EQ(server.hits("/ok2"), 0);
}

TEST_F(RDownloaderTest, NewRunCancelsTheRunningOne)
{
    const QString dir = tmp.path();
    const QString first = dir + "/first.csv";
    const QString second = dir + "/second.csv";
    ASSERT_TRUE(writeFile(first, "kept"));
    RDownloader downloader(nullptr);
    Recorder recorder(downloader);
    downloader.download(server.url("/silent"), first, 0, 1, false);
    // The second run may start only when the server has seen the first request, otherwise there
    // would be no transfer in progress to cancel. With a time-out of 0 and a silent server,
    // nothing else can end the first run.
    ASSERT_TRUE(waitUntil([&] { return server.hits("/silent") == 1; }));

    downloader.download(server.url("/ok"), second, 0, 2, false);
    // The cancelled run is reported before the second call to download returns. It carries its own
    // user data and address, not those of the new run.
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_FALSE(recorder.outcomes[0].finished);
    EXPECT_EQ(recorder.outcomes[0].message, "Operation canceled");
    EXPECT_EQ(recorder.outcomes[0].userData.toInt(), 1);
    EXPECT_EQ(recorder.outcomes[0].url, server.url("/silent"));
    EXPECT_EQ(contents(first), "kept");

    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_TRUE(recorder.outcomes[1].finished);
    EXPECT_EQ(recorder.outcomes[1].userData.toInt(), 2);
    // The cancelled transfer leaves its old target in place and no temporary file beside it.
    EXPECT_EQ(filesIn(dir), (QStringList {"first.csv", "second.csv"}));
}

TEST_F(RDownloaderTest, WaitMessageAccompaniesEachRequest)
{
    // Stands in for the program window and logs the calls in one list, so their order can be
    // checked along with their content. The flag passed to begin is written as 0 or 1.
    struct Window : RWindowServices
    {
        QStringList calls;
        void beginWaitIndication(bool paneMode) override { calls << QStringLiteral("begin %1").arg(paneMode); }
        void showWaitText(const QString& text, bool) override { calls << text; }
        void endWaitIndication(bool) override { calls << "end"; }
    } window;

    const RStringPairList pairs
        = {{server.url("/ok"), tmp.filePath("1.csv")}, {server.url("/ok2"), tmp.filePath("2.csv")}};
    RDownloader downloader(&window);
    Recorder recorder(downloader);
    downloader.download(pairs, 2, {}, true);
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_TRUE(recorder.outcomes[0].finished);
    // Each request closes its message before the next one opens, so the pairs never nest. "begin
    // 0" shows that pane mode is off.
    const QStringList expected = {"begin 0", "Downloading  " + pairs[0].first + "  Please wait ...", "end",
                                  "begin 0", "Downloading  " + pairs[1].first + "  Please wait ...", "end"};
    EXPECT_EQ(window.calls, expected);

    // The same list is downloaded again with the last argument false, which must keep the window
    // out of it entirely.
    window.calls.clear();
    downloader.download(pairs, 2, {}, false);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(RDownloaderTest, ARunWhoseWindowWentIsForgottenByTheNextWindowsRun)
{
    // The program's one downloader outlives its windows, while its network manager, and with it the
    // reply of a run in progress, goes with the window it was made for.
    struct Window : QObject, RWindowServices
    {
    };
    // Created on the heap so that it can be deleted in the middle of a run, while the downloader
    // lives on.
    auto* first = new Window;
    RDownloader* downloader = RDownloader::instance(first);
    // The downloader outlives this test, so the connections are tied to a local object. Qt removes
    // them when it is destroyed, and the lambdas are not called later with references to dead
    // locals.
    QObject context;
    QStringList ends;
    QObject::connect(downloader, &RDownloader::downloadFinished, &context,
                     [&](RDownloader*, RStringPairList, QVariant data) { ends << "finished " + data.toString(); });
    QObject::connect(downloader, &RDownloader::downloadError, &context,
                     [&](RDownloader*, RStringPairList, QVariant data, QString, QString, QString message) {
                         ends << data.toString() + " " + message;
                     });
    // A time-out of 0 makes sure that the run is still waiting when its window is deleted.
    downloader->download(server.url("/silent"), tmp.filePath("first.csv"), 0, 1, false);
    ASSERT_TRUE(waitUntil([&] { return server.hits("/silent") == 1; }));
    delete first;

    Window second;
    // Asking with another window returns the same downloader, now ready to work for that window.
    EXPECT_EQ(RDownloader::instance(&second), downloader);
    downloader->download(server.url("/ok"), tmp.filePath("second.csv"), 0, 2, false);
    ASSERT_TRUE(waitUntil([&] { return !ends.isEmpty(); }));
    // The abandoned run sends neither signal. An entry for run 1 here would mean that the new run
    // had tried to cancel a reply that no longer exists.
    EXPECT_EQ(ends, QStringList {"finished 2"});
    EXPECT_EQ(contents(tmp.filePath("second.csv")), "station,depth\n1,10\n");
    EXPECT_EQ(filesIn(tmp.path()), QStringList {"second.csv"});
}
