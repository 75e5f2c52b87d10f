/*
 * Fetches the tiles a map lacks and unpacks them into their folders. start hands the list to the
 * shared downloader under a fresh tag, and the two slots answer only signals that carry this tag.
 * The tag also serves as the running flag: end clears it and drops the connections before finished
 * is emitted, so a receiver may call start again at once.
 */
#include "maps/RMapTileDownload.h"

#include "util/host/RWindowServices.h"
#include "maps/RGeographicMap.h"
#include "util/ArchiveExtraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Seconds of silence after which a tile download gives up.
constexpr double tileTimeout = 15;

} // namespace

RMapTileDownload::RMapTileDownload(RWindowServices* window, QObject* parent) : QObject(parent), window(window) { }

bool RMapTileDownload::start(const RGeographicMap* map)
{
    if (!map || isRunning())
        return false;
    const QString base = qApp->property("FileRootURL").toString() + QStringLiteral("coast/");
    const RStringPairList pairs = map->series.getDownloadTilePairList(map->series.tileList(map), base);
    if (pairs.isEmpty())
        return false;

    // The counter is shared by all objects of the class, so two maps waiting on the one downloader
    // never hold the same tag.
    static quint64 serial = 0;
    tag = QStringLiteral("view-tiles-%1").arg(++serial);
    RDownloader* downloader = RDownloader::instance(window);
    connect(downloader, &RDownloader::downloadFinished, this, &RMapTileDownload::onDownloadFinished,
            Qt::UniqueConnection);
    connect(downloader, &RDownloader::downloadError, this, &RMapTileDownload::onDownloadError, Qt::UniqueConnection);
    // May report at once; the slots find the tag set by then.
    downloader->download(pairs, tileTimeout, QVariantList {tag}, true);
    // True also when the download has already ended during the call.
    return true;
}

bool RMapTileDownload::unpackTileArchive(const QString& archivePath)
{
    const QFileInfo archive(archivePath);
    const QString tileName = archive.completeBaseName();
    // For "12.zip" the staging folder is "12.unpacking/" in the same folder, so the complete tile
    // only has to change its name.
    const QString tileDir = archive.absolutePath() + QLatin1Char('/');
    // Only the tile's own folder is taken; an existing tile stays.
    const StagedCheck tileFolder = [tileName](const QString& staging, QString*) {
        // An archive without a folder of its own base name yields an empty list, and nothing is
        // named for installing.
        return QFileInfo(staging + tileName).isDir() ? QStringList {tileName} : QStringList();
    };
    return installArchive(archivePath, tileDir + tileName + QStringLiteral(".unpacking/"), tileDir, tileFolder, false,
                          nullptr, nullptr);
}

bool RMapTileDownload::isOwn(const QVariant& userData) const
{
    // The running test is needed: with an empty tag, foreign user data that is no list would
    // convert to an empty string and match.
    return isRunning() && userData.toList().value(0).toString() == tag;
}

void RMapTileDownload::end(RDownloader* downloader)
{
    // The downloader is shared: only these connections go.
    if (downloader) {
        disconnect(downloader, &RDownloader::downloadFinished, this, &RMapTileDownload::onDownloadFinished);
        disconnect(downloader, &RDownloader::downloadError, this, &RMapTileDownload::onDownloadError);
    }
    tag.clear();
}

void RMapTileDownload::onDownloadFinished(RDownloader* downloader, RStringPairList completed, QVariant userData)
{
    if (!isOwn(userData))
        return;
    end(downloader);
    bool unpacked = true;
    {
        // The inner block ends the busy indication before finished is emitted.
        RBusyIndication wait(window, QStringLiteral("Unpacking."), false);
        for (const QPair<QString, QString>& pair : qAsConst(completed)) {
            // An archive listed twice (a tile drawn on both sides of the map) is gone the second time.
            if (!pair.second.isEmpty() && QFileInfo::exists(pair.second))
                unpacked = unpackTileArchive(pair.second) && unpacked;
        }
    }
    emit finished(unpacked);
}

void RMapTileDownload::onDownloadError(RDownloader* downloader, RStringPairList completed, QVariant userData,
                                       QString currUrl, QString currFilePath, QString errMsg)
{
    // One failure ends the whole download; the tiles listed as completed are not unpacked here.
    Q_UNUSED(completed)
    Q_UNUSED(currUrl)
    Q_UNUSED(currFilePath)
    Q_UNUSED(errMsg)
    if (!isOwn(userData))
        return;
    end(downloader);
    emit finished(false);
}
