#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class RSaveFile;
class RBusyIndication;
class RWindowServices;

// (URL, local file path) pairs.
using RStringPairList = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(RStringPairList)

// The program's HTTP file downloader: fetches (URL, file) pairs one after another on the GUI
// thread and ends each run with downloadFinished or, at the first failure, downloadError.
// Each file is written to a temporary file beside it and renamed only when its transfer
// succeeded, so a failed download leaves a file already at that path as it was.
class RDownloader : public QObject
{
    Q_OBJECT

public:
    // The single downloader, created on the first call for that window; a later window takes it
    // over once the first one is gone.
    static RDownloader* instance(RWindowServices* window);

    // The window (may be null) shows the wait messages; when it is a QObject it is the
    // Qt parent of the network access manager.
    explicit RDownloader(RWindowServices* window);
    ~RDownloader() override;

    // Starts a run with one pair. timeout is the longest silence in seconds (0 or less: none);
    // userData comes back in both signals. A run still going is canceled first and reports
    // downloadError with "Operation canceled".
    void download(const QString& url, const QString& filePath, double timeout, const QVariant& userData,
                  bool waitMessage);
    // The same with a list of pairs, fetched in list order.
    void download(const RStringPairList& pairs, double timeout, const QVariant& userData, bool waitMessage);

signals:
    void downloadFinished(RDownloader* downloader, RStringPairList completed, QVariant userData);
    // The run stopped at (currUrl, currFilePath); completed holds the pairs fetched before it.
    void downloadError(RDownloader* downloader, RStringPairList completed, QVariant userData, QString currUrl,
                       QString currFilePath, QString errMsg);

public slots:
    void startNextDownload();
    void onReplyReadyRead();
    void onReplyFinished();
    void onTimeout();

private:
    // Stops the current reply's transfer, schedules its deletion and forgets it.
    void deleteReplyLater();
    // Drops the output file being written; true when there was one.
    bool deleteFile();
    void writeAvailable();
    void cancelRun();
    void startRun(const RStringPairList& pairs, double timeout, const QVariant& userData, bool waitMessage);

    QPointer<QNetworkAccessManager> manager;
    RWindowServices* mainWindow = nullptr;
    std::unique_ptr<RBusyIndication> waitMessage;
    bool showWaitMessage = false;
    QTimer timer;
    bool timedOut = false;
    double timeout = 0;
    QVariant userData;
    RStringPairList queue;
    RStringPairList completed;
    QString currUrl;
    QString currFilePath;
    std::unique_ptr<RSaveFile> file;
    // Goes with the network access manager, and so with the window the manager was made for.
    QPointer<QNetworkReply> reply;
};
