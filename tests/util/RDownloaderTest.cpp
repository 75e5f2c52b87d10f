#include "util/RDownloader.h"

#include "app/RWindowServices.h"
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

// Runs the event loop until done() holds or ms milliseconds have passed.
bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A minimal HTTP/1.1 server on the loopback address. Each route answers with a status,
// a body sent in chunks at a fixed pace after an initial delay, or never answers at all.
class LoopbackServer
{
public:
    struct Route
    {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray extraHeaders;
        int firstDelayMs = 0;
        int chunks = 1;
        int chunkDelayMs = 0;
        bool silent = false;
    };

    LoopbackServer()
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                accept(socket);
        });
    }

    bool isListening() const { return server.isListening(); }
    void addRoute(const QByteArray& path, const Route& route) { routes[path] = route; }
    QString url(const QByteArray& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(QString::fromLatin1(path));
    }
    int hits(const QByteArray& path) const { return hitCounts.value(path); }

private:
    void accept(QTcpSocket* socket)
    {
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            if (request->contains("\r\n\r\n"))
                return;
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n"))
                return;
            const QList<QByteArray> words = request->left(request->indexOf("\r\n")).split(' ');
            const QByteArray path = words.size() > 1 ? words[1] : QByteArray("/");
            ++hitCounts[path];
            respond(socket, routes.value(path, Route {404, "Not Found", "no such file", {}, 0, 1, 0, false}));
        });
    }

    void respond(QTcpSocket* socket, const Route& route)
    {
        if (route.silent)
            return;
        QList<QByteArray> pieces;
        pieces << "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + route.reason + "\r\nContent-Length: "
                + QByteArray::number(route.body.size()) + "\r\nConnection: close\r\n" + route.extraHeaders + "\r\n";
        const int chunks = qMax(1, route.chunks);
        const int chunkSize = (route.body.size() + chunks - 1) / chunks;
        for (int i = 0; i < chunks; ++i)
            pieces << route.body.mid(i * chunkSize, chunkSize);
        // The header goes with the first chunk; the others follow at the route's pace.
        pieces[1].prepend(pieces.takeFirst());
        send(socket, pieces, 0, route.firstDelayMs, route.chunkDelayMs);
    }

    void send(QPointer<QTcpSocket> socket, QList<QByteArray> pieces, int i, int delayMs, int nextDelayMs)
    {
        QTimer::singleShot(delayMs, socket, [=] {
            if (!socket)
                return;
            socket->write(pieces[i]);
            if (i + 1 < pieces.size())
                send(socket, pieces, i + 1, nextDelayMs, nextDelayMs);
            else
                socket->disconnectFromHost();
        });
    }

    QTcpServer server;
    QMap<QByteArray, Route> routes;
    QMap<QByteArray, int> hitCounts;
};

struct Outcome
{
    bool finished = false;
    RStringPairList completed;
    QVariant userData;
    QString url;
    QString filePath;
    QString message;
};

struct Recorder
{
    std::vector<Outcome> outcomes;

    explicit Recorder(RDownloader& downloader)
    {
        QObject::connect(&downloader, &RDownloader::downloadFinished,
                         [this](RDownloader*, RStringPairList completed, QVariant data) {
                             outcomes.push_back({true, completed, data, {}, {}, {}});
                         });
        QObject::connect(
            &downloader, &RDownloader::downloadError,
            [this](RDownloader*, RStringPairList completed, QVariant data, QString url, QString path, QString message) {
                outcomes.push_back({false, completed, data, url, path, message});
            });
    }
    bool waitFor(size_t count, int ms = 5000)
    {
        return waitUntil([&] { return outcomes.size() >= count; }, ms);
    }
};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

class RDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Requests to the loopback server must never go through a proxy.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(tmp.isValid());

        LoopbackServer::Route ok;
        ok.body = "station,depth\n1,10\n";
        server.addRoute("/ok", ok);
        server.addRoute("/ok2", ok);
        server.addRoute("/ok3", ok);

        LoopbackServer::Route moved;
        moved.status = 301;
        moved.reason = "Moved Permanently";
        moved.body = "<html>moved</html>";
        moved.extraHeaders = "Location: /ok\r\n";
        server.addRoute("/moved", moved);

        // Twelve chunks 100 ms apart: longer in all than the time-out, never silent for long.
        LoopbackServer::Route slow;
        slow.body = QByteArray(1200, 'x');
        slow.chunks = 12;
        slow.chunkDelayMs = 100;
        server.addRoute("/slow", slow);

        LoopbackServer::Route late = ok;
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
        const QString dir = tmp.filePath(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(dir));
        const QString target = dir + "/data.csv";
        ASSERT_TRUE(writeFile(target, old));

        RDownloader downloader(nullptr);
        Recorder recorder(downloader);
        const QString url = server.url(c.path);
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
    waitUntil([] { return false; }, 200); // nothing else may follow
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    const Outcome& out = recorder.outcomes[0];
    EXPECT_FALSE(out.finished);
    EXPECT_EQ(out.userData.toString(), "catalogue");
    EXPECT_EQ(out.completed, RStringPairList {pairs[0]});
    EXPECT_EQ(out.url, pairs[1].first);
    EXPECT_EQ(out.filePath, pairs[1].second);
    EXPECT_EQ(contents(pairs[0].second), "station,depth\n1,10\n");
    EXPECT_EQ(filesIn(dir), QStringList {"one.csv"});
    EXPECT_EQ(server.hits("/ok3"), 0);
}

TEST_F(RDownloaderTest, LocalFilePaths)
{
    RDownloader downloader(nullptr);
    Recorder recorder(downloader);

    // An empty run finishes at once.
    downloader.download(RStringPairList(), 1, 7, false);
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
    ASSERT_TRUE(waitUntil([&] { return server.hits("/silent") == 1; }));

    downloader.download(server.url("/ok"), second, 0, 2, false);
    ASSERT_EQ(recorder.outcomes.size(), 1u);
    EXPECT_FALSE(recorder.outcomes[0].finished);
    EXPECT_EQ(recorder.outcomes[0].message, "Operation canceled");
    EXPECT_EQ(recorder.outcomes[0].userData.toInt(), 1);
    EXPECT_EQ(recorder.outcomes[0].url, server.url("/silent"));
    EXPECT_EQ(contents(first), "kept");

    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_TRUE(recorder.outcomes[1].finished);
    EXPECT_EQ(recorder.outcomes[1].userData.toInt(), 2);
    EXPECT_EQ(filesIn(dir), (QStringList {"first.csv", "second.csv"}));
}

TEST_F(RDownloaderTest, WaitMessageAccompaniesEachRequest)
{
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
    const QStringList expected = {"begin 0", "Downloading  " + pairs[0].first + "  Please wait ...", "end",
                                  "begin 0", "Downloading  " + pairs[1].first + "  Please wait ...", "end"};
    EXPECT_EQ(window.calls, expected);

    window.calls.clear();
    downloader.download(pairs, 2, {}, false);
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_TRUE(window.calls.isEmpty());
}
