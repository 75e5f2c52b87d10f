#pragma once

// A small HTTP server on the loopback address and a recorder of a downloader's signals, for the
// tests of downloads.

#include "util/RDownloader.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace httptest {

// Runs the event loop until done() holds or ms milliseconds have passed.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000)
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
    // Every path asked for so far, in order.
    QList<QByteArray> requests() const { return requested; }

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
            requested << path;
            // A route without a query answers every query of its path.
            const QByteArray bare = path.left(path.indexOf('?'));
            const Route missing {404, "Not Found", "no such file", {}, 0, 1, 0, false};
            respond(socket, routes.value(path, routes.value(bare, missing)));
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
    QList<QByteArray> requested;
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

} // namespace httptest
