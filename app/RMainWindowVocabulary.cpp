// The files of the P35-aggregated export brought up to date before it runs: the unit-conversion
// table and the P35 vocabulary. Downloads land in the run's folder first and replace the user's
// copies only when they read as what they claim to be; every outcome ends in the export.

#include "app/RMainWindow.h"
#include "app/RMainWindowCommands.h"

#include "manager/P06Converter.h"
#include "manager/P35Container.h"
#include "manager/RCollectionManager.h"
#include "util/RDownloader.h"
#include "util/RSaveFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr double downloadTimeout = 15.0;

const QString unitTableName = QStringLiteral("sdn_unit_conversions.txt");
const QString vocabularyName = QStringLiteral("P35_vocab.xml");
const QString versionAnswerName = QStringLiteral("P35_vocab_version.txt");

void disconnectDownloader(RDownloader* downloader)
{
    QObject::disconnect(downloader, &RDownloader::downloadFinished, nullptr, nullptr);
    QObject::disconnect(downloader, &RDownloader::downloadError, nullptr, nullptr);
}

QString appProperty(const char* name)
{
    return QCoreApplication::instance()->property(name).toString();
}

// The vocabulary server's SPARQL endpoint, asked for the version of the current P35 collection.
QString versionQueryUrl()
{
    const QString collection = appProperty("VocabRootURL") + QStringLiteral("P35/current/");
    QUrl url(appProperty("VocabRootURL"));
    url.setPath(QStringLiteral("/sparql/sparql"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("query"),
                       QString::fromLatin1(QUrl::toPercentEncoding(
                           QStringLiteral("PREFIX owl: <http://www.w3.org/2002/07/owl#> SELECT ?version WHERE { <%1> "
                                          "owl:versionInfo ?version }")
                               .arg(collection))));
    query.addQueryItem(QStringLiteral("output"), QStringLiteral("csv"));
    query.addQueryItem(QStringLiteral("stylesheet"), QString());
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

// -1 with fewer than two lines; the second line as a decimal integer, 0 when it is none.
int remoteVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    QList<QByteArray> lines = file.readAll().split('\n');
    // The last line's end starts no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2)
        return -1;
    return lines.at(1).trimmed().toInt();
}

// The downloaded file replaces target through a file beside it, renamed when complete; as after a
// failed download, the export then goes on with the older file.
bool replaceWith(const QString& downloaded, const QString& target)
{
    QFile source(downloaded);
    return source.open(QIODevice::ReadOnly) && RSaveFile::writeFile(target, source.readAll());
}

} // namespace

QString RMainWindow::vocabularyImportDir() const
{
    return userDir + QStringLiteral("import/");
}

void RMainWindow::downloadP35Files()
{
    const QString dir = vocabularyImportDir();
    QDir().mkpath(dir);
    for (const QString& name : {unitTableName, vocabularyName}) {
        if (!QFileInfo::exists(dir + name))
            QFile::copy(installIncludeDir + QStringLiteral("import/") + name, dir + name);
    }
    RDownloader* downloader = RDownloader::instance(this);
    disconnectDownloader(downloader);
    connect(downloader, &RDownloader::downloadError, this, &RMainWindow::onDownloadP35FilesError);
    connect(downloader, &RDownloader::downloadFinished, this, &RMainWindow::onDownloadP35FilesStage1Finish);
    QFile::remove(runTmpDir + versionAnswerName);
    QFile::remove(runTmpDir + unitTableName);
    const RStringPairList pairs {{versionQueryUrl(), runTmpDir + versionAnswerName},
                                 {appProperty("FileRootURL") + unitTableName, runTmpDir + unitTableName}};
    downloader->download(pairs, downloadTimeout, QVariant(), true);
}

void RMainWindow::onDownloadP35FilesStage1Finish(RDownloader* downloader, RStringPairList, QVariant)
{
    disconnectDownloader(downloader);
    const QString dir = vocabularyImportDir();
    // An error page or a cut transfer reads as no table at all.
    const QString table = runTmpDir + unitTableName;
    if (P06Converter().load(table) > 0)
        replaceWith(table, dir + unitTableName);
    QFile::remove(table);

    const int remote = remoteVersion(runTmpDir + versionAnswerName);
    const int local = P35Container::versionFromFile(dir + vocabularyName);
    QFile::remove(runTmpDir + versionAnswerName);
    if (local < remote || local == -1 || remote == -1) {
        connect(downloader, &RDownloader::downloadError, this, &RMainWindow::onDownloadP35FilesError);
        connect(downloader, &RDownloader::downloadFinished, this, &RMainWindow::onDownloadP35FilesFinish);
        QFile::remove(runTmpDir + vocabularyName);
        downloader->download(appProperty("VocabRootURL") + QStringLiteral("P35/current/"), runTmpDir + vocabularyName,
                             downloadTimeout, QVariant(), true);
        return;
    }
    if (manager)
        manager->exportAsP35AggregatedColl();
}

void RMainWindow::onDownloadP35FilesFinish(RDownloader* downloader, RStringPairList completed, QVariant)
{
    disconnectDownloader(downloader);
    const QString vocabulary = runTmpDir + vocabularyName;
    if (!completed.isEmpty() && P35Container::versionFromFile(vocabulary) >= 0)
        replaceWith(vocabulary, vocabularyImportDir() + vocabularyName);
    QFile::remove(vocabulary);
    if (manager)
        manager->exportAsP35AggregatedColl();
}

void RMainWindow::onDownloadP35FilesError(RDownloader* downloader, RStringPairList, QVariant, QString, QString, QString)
{
    disconnectDownloader(downloader);
    for (const QString& name : {versionAnswerName, unitTableName, vocabularyName})
        QFile::remove(runTmpDir + name);
    if (manager)
        manager->exportAsP35AggregatedColl();
}

void addDownloadCommands(RMainWindow& w)
{
    w.setCommandHandler(CommandId::ExportSdnAggregatedCollection, [&w] { w.downloadP35Files(); });
    w.setCommandHandler(CommandId::CheckForUpdates, [&w] { w.checkForUpdates(1); });
}
