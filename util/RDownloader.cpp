#include "util/RDownloader.h"

#include "util/host/RWindowServices.h"
#include "util/FilePaths.h"
#include "util/RSaveFile.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <climits>

namespace {

const char* const fileOpenError = "File open error.";
const char* const fileWriteError = "File write error.";
const char* const timedOutError = "Connection timed out.";
const char* const canceledError = "Operation canceled";

// Without following redirects a 3xx reply ends without an error; its body is no download.
QString statusError(QNetworkReply* reply, const QString& url)
{
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!code.isValid())
        return QString(); // not HTTP
    const int status = code.toInt();
    if (status >= 200 && status < 300)
        return QString();
    QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    // HTTP/2 sends no reason phrase, so the number stands in: a 302 without one ends in "server
    // replied: 302".
    if (reason.isEmpty())
        reason = QString::number(status);
    return QStringLiteral("Error transferring %1 - server replied: %2").arg(url, reason);
}

} // namespace

RDownloader* RDownloader::instance(RWindowServices* window)
{
    static RDownloader* downloader = new RDownloader(window);
    // The network manager goes with the window it was made for: a later window takes over.
    if (!downloader->manager && window) {
        // A run the gone window left took its reply along; its wait message has no window to end.
        if (downloader->waitMessage)
            downloader->waitMessage->forgetWindow();
        downloader->waitMessage.reset();
        // A timer left running could abort the next run, because a run with timeout 0 never sets
        // it anew.
        downloader->timer.stop();
        downloader->deleteFile();
        downloader->queue.clear();
        downloader->mainWindow = window;
        downloader->manager = new QNetworkAccessManager(dynamic_cast<QObject*>(window));
    }
    return downloader;
}

RDownloader::RDownloader(RWindowServices* window) : QObject(nullptr), mainWindow(window)
{
    // Queued connections can carry the pair list only once its type is registered under this name.
    qRegisterMetaType<RStringPairList>("RStringPairList");
    manager = new QNetworkAccessManager(dynamic_cast<QObject*>(window));
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &RDownloader::onTimeout);
}

RDownloader::~RDownloader()
{
    waitMessage.reset();
    deleteReplyLater();
    deleteFile();
    if (manager)
        manager->deleteLater();
}

void RDownloader::download(const QString& url, const QString& filePath, double timeout, const QVariant& userData,
                           bool waitMessage)
{
    download(RStringPairList {qMakePair(url, filePath)}, timeout, userData, waitMessage);
}

void RDownloader::download(const RStringPairList& pairs, double timeout, const QVariant& userData, bool waitMessage)
{
    // A receiver of the cancellation may itself start a run; that one is canceled as well.
    while (reply)
        cancelRun();
    startRun(pairs, timeout, userData, waitMessage);
}

void RDownloader::startRun(const RStringPairList& pairs, double timeout, const QVariant& userData, bool waitMessage)
{
    this->timeout = timeout;
    this->userData = userData;
    showWaitMessage = waitMessage;
    completed.clear();
    queue = pairs;
    startNextDownload();
}

void RDownloader::cancelRun()
{
    timer.stop();
    waitMessage.reset();
    deleteReplyLater();
    deleteFile();
    queue.clear();
    const RStringPairList done = completed;
    const QVariant data = userData;
    const QString url = currUrl;
    const QString path = currFilePath;
    emit downloadError(this, done, data, url, path, QString::fromLatin1(canceledError));
}

void RDownloader::startNextDownload()
{
    if (reply)
        return; // one request at a time
    if (queue.isEmpty()) {
        emit downloadFinished(this, completed, userData);
        return;
    }
    const QPair<QString, QString> pair = queue.takeFirst();
    currUrl = pair.first;
    currFilePath = pair.second;

    QString dir, name;
    decomposePath(currFilePath, dir, name);
    QDir().mkpath(dir);
    file = std::make_unique<RSaveFile>(currFilePath);
    if (name.isEmpty() || !file->open(QIODevice::WriteOnly)) {
        file.reset();
        queue.clear();
        emit downloadError(this, completed, userData, currUrl, currFilePath, QString::fromLatin1(fileOpenError));
        return;
    }

    QNetworkRequest request(QUrl(currUrl, QUrl::TolerantMode));
    reply = manager->get(request);
    connect(reply, &QNetworkReply::finished, this, &RDownloader::onReplyFinished);
    connect(reply, &QIODevice::readyRead, this, &RDownloader::onReplyReadyRead);
    timedOut = false;
    if (timeout > 0) {
        const double ms = timeout * 1000.;
        timer.setInterval(ms < INT_MAX ? static_cast<int>(ms) : INT_MAX);
        timer.start();
    }
    if (showWaitMessage)
        waitMessage
            = std::make_unique<RBusyIndication>(mainWindow, QStringLiteral("Downloading  %1").arg(currUrl), false);
}

void RDownloader::onReplyReadyRead()
{
    // The time-out measures silence, not the whole transfer.
    if (timer.isActive())
        timer.start();
    writeAvailable();
}

void RDownloader::onTimeout()
{
    if (!reply)
        return;
    // Set before abort(), which emits finished within the call: onReplyFinished reads the flag to
    // report a time-out instead of a canceled operation.
    timedOut = true;
    reply->abort(); // ends the reply with an error, which leads to onReplyFinished
}

void RDownloader::onReplyFinished()
{
    if (!reply)
        return;
    timer.stop();
    waitMessage.reset();

    QString message;
    if (reply->error() != QNetworkReply::NoError)
        message = timedOut ? QString::fromLatin1(timedOutError) : reply->errorString();
    else
        message = statusError(reply, currUrl);

    if (message.isEmpty()) {
        writeAvailable();
        deleteReplyLater();
        // The rename replaces a file already at the path only now that all of it arrived.
        const bool written = file->commit();
        const QString failure = QStringLiteral("%1 %2").arg(QLatin1String(fileWriteError), file->failureReason());
        file.reset();
        if (!written) {
            queue.clear();
            emit downloadError(this, completed, userData, currUrl, currFilePath, failure.trimmed());
            return;
        }
        completed.append(qMakePair(currUrl, currFilePath));
        startNextDownload();
        return;
    }

    deleteReplyLater();
    deleteFile();
    queue.clear();
    emit downloadError(this, completed, userData, currUrl, currFilePath, message);
}

void RDownloader::writeAvailable()
{
    // A short or failed write is not checked here: QSaveFile remembers the error and commit() then
    // returns false, which onReplyFinished reports.
    if (reply && file)
        file->write(reply->readAll());
}

void RDownloader::deleteReplyLater()
{
    if (!reply)
        return;
    QNetworkReply* r = reply;
    // Cleared and disconnected before abort(), whose finished signal would otherwise re-enter
    // onReplyFinished and report the same download again. Deletion waits for the event loop
    // because this can run inside a slot called by the reply itself.
    reply = nullptr;
    r->disconnect(this);
    r->abort();
    r->deleteLater();
}

bool RDownloader::deleteFile()
{
    if (!file)
        return false;
    file->cancelWriting();
    file.reset(); // an uncommitted save file removes its temporary file
    return true;
}
