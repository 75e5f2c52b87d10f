#pragma once

#include "util/RDownloader.h"

#include <QObject>
#include <QString>
#include <QVariant>

class RGeographicMap;
class RWindowServices;

// The download of the tiles a map's layer series misses, from the "coast/" folder under the
// application's "FileRootURL", and their unpacking into the series' tile folders. One download
// runs at a time on the program's shared downloader; finished follows once for each.
class RMapTileDownload : public QObject
{
    Q_OBJECT
public:
    explicit RMapTileDownload(RWindowServices* window, QObject* parent = nullptr);

    // Starts fetching the map's missing tiles; false when none is missing or a download runs. It
    // may finish before this returns (a file that cannot be opened).
    bool start(const RGeographicMap* map);
    bool isRunning() const { return !tag.isEmpty(); }

    // A tile archive "N.zip" is unpacked beside its tile folder "N" and renamed to it only when
    // complete, so that a half-unpacked folder never counts as present. False on any failure; the
    // archive is deleted either way.
    static bool unpackTileArchive(const QString& archivePath);

signals:
    // ok: every tile arrived and was unpacked; otherwise the map should not wait for them.
    void finished(bool ok);

private:
    void onDownloadFinished(RDownloader* downloader, RStringPairList completed, QVariant userData);
    void onDownloadError(RDownloader* downloader, RStringPairList completed, QVariant userData, QString currUrl,
                         QString currFilePath, QString errMsg);
    // Whether the signal carries the tag of the running download.
    bool isOwn(const QVariant& userData) const;
    // Disconnects from the shared downloader; the download no longer runs.
    void end(RDownloader* downloader);

    RWindowServices* window;
    // Empty while no download runs.
    QString tag;
};
