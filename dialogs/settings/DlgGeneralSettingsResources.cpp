// The settings dialog's two resource pages: catalogues of map layer series and gridded bathymetry
// packages from the download root, installed from zip archives into the user directory and
// removed from there. Names and file names come from a downloaded catalogue: only plain ones are
// used, archives go through the confined extraction into a staging folder of the run, and only a
// result that is exactly the package reaches "coast/" or "bathymetry/".

#include "dialogs/settings/DlgGeneralSettings.h"

#include "maps/RMapLayer.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "ui/RStandardDialogs.h"
#include "util/ArchiveExtraction.h"
#include "util/FileOperations.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeWidget>

namespace {

const QString mapTitle = QStringLiteral("Installing map layer series");
const QString bathyTitle = QStringLiteral("Installing gridded bathymetry");

QString rowText(bool installed, const QString& group)
{
    return QStringLiteral("%1 %2").arg(QChar(installed ? 0x2611 : 0x2610), group);
}

// A file name of the download folder and of the run's folder: no path, no way out of them.
bool isPlainArchiveName(const QString& name)
{
    return name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".zip") && !name.startsWith(QLatin1String(".."))
        && !QDir::isAbsolutePath(name);
}

// Becomes a folder, a file name and an entry of the ","-joined priority list.
bool isPlainPackageName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && !name.contains(QLatin1Char(',')) && name != QLatin1String(".");
}

// Whether path, links resolved, lies inside folder.
bool liesInside(const QString& path, const QString& folder)
{
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() && inner.startsWith(outer + QLatin1Char('/'));
}

QStringList stagedEntries(const QString& staging)
{
    return QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// The catalogue's groups that may be offered; the others are named in the session log once.
QStringList usableGroups(RConfig* catalogue, RMainWindowServices* window)
{
    QStringList groups;
    for (const QString& group : catalogue->groupNames()) {
        if (group.isEmpty())
            continue;
        catalogue->setGroup(group);
        if (isPlainPackageName(catalogue->getEntry(QStringLiteral("PackageName")))
            && isPlainArchiveName(catalogue->getEntry(QStringLiteral("PackageFileName"))))
            groups << group;
        else if (window)
            window->appendLogRecord(3,
                                    QStringLiteral("Resource package \"%1\" not offered: its package or file "
                                                   "name is not a plain name.")
                                        .arg(group));
    }
    return groups;
}

} // namespace

RDownloader* DlgGeneralSettings::resourceDownloader()
{
    RDownloader* downloader = RDownloader::instance(mainWindow ? mainWindow->windowServices() : nullptr);
    // Only this dialog's own connections go: the downloader serves others too.
    disconnect(downloader, nullptr, this, nullptr);
    return downloader;
}

void DlgGeneralSettings::pageChanged(int pgeID)
{
    (void)pgeID;
    if (!rsrcListsLoaded)
        requestCatalogues();
}

void DlgGeneralSettings::requestCatalogues()
{
    // Asked once: a second request would cancel the first, whose error would end the loading.
    if (rsrcListsRequested || !mainWindow)
        return;
    rsrcListsRequested = true;
    ++catalogueRequestCount;
    const QString tmp = mainWindow->tmpDirPath();
    const RStringPairList pairs {
        {fileRootURL + QStringLiteral("coast/map_resources.txt"), tmp + QStringLiteral("map_resources.txt")},
        {fileRootURL + QStringLiteral("bathymetry/bathymetry_resources.txt"),
         tmp + QStringLiteral("bathymetry_resources.txt")}};
    RDownloader* downloader = resourceDownloader();
    connect(downloader, &RDownloader::downloadFinished, this, &DlgGeneralSettings::onDownloadResrcListsFinished);
    connect(downloader, &RDownloader::downloadError, this, &DlgGeneralSettings::onDownloadRsrcListsError);
    downloader->download(pairs, rsrcTimeout, QVariant(), true);
}

void DlgGeneralSettings::onDownloadResrcListsFinished(RDownloader* downloader, RStringPairList completed, QVariant)
{
    if (!mainWindow || rsrcListsLoaded)
        return;
    disconnect(downloader, nullptr, this, nullptr);
    const QString mapCopy = mainWindow->tmpDirPath() + QStringLiteral("map_resources.txt");
    const QString bathyCopy = mainWindow->tmpDirPath() + QStringLiteral("bathymetry_resources.txt");
    for (const QPair<QString, QString>& pair : qAsConst(completed)) {
        RConfig** catalogue = pair.second == mapCopy ? &mapRsrcConfig
            : pair.second == bathyCopy               ? &bathyRsrcConfig
                                                     : nullptr;
        if (!catalogue)
            continue;
        delete *catalogue;
        *catalogue = new RConfig(pair.second);
        QFile::remove(pair.second);
    }
    setupMapRsrcList();
    setupBathyRsrcList();
    rsrcListsLoaded = true;
}

void DlgGeneralSettings::onDownloadRsrcListsError(RDownloader* downloader, RStringPairList completed, QVariant userData,
                                                  QString, QString, QString)
{
    onDownloadResrcListsFinished(downloader, completed, userData);
}

namespace {

void fillResourceList(QListWidget* list, RConfig* catalogue, RMainWindowServices* window,
                      const QStringList& installedNames, QPushButton* install, QPushButton* uninstall, QLabel* info)
{
    list->clear();
    list->setCurrentRow(-1);
    install->setEnabled(false);
    uninstall->setEnabled(false);
    info->clear();
    if (!catalogue)
        return;
    for (const QString& group : usableGroups(catalogue, window)) {
        catalogue->setGroup(group);
        const bool installed = installedNames.contains(catalogue->getEntry(QStringLiteral("PackageName")));
        if (installed || catalogue->getIntEntry(QStringLiteral("Availability"), 1) != 0)
            list->addItem(rowText(installed, group));
    }
    list->setCurrentRow(-1);
}

} // namespace

void DlgGeneralSettings::setupMapRsrcList()
{
    RMapLayerSeriesFamily* family = mainWindow ? mainWindow->mapLayerSeriesFamily() : nullptr;
    fillResourceList(lwSeriesNames, mapRsrcConfig, mainWindow, family ? family->seriesNames() : QStringList(),
                     pbInstall, pbUninstall, tlPkgInfo);
}

void DlgGeneralSettings::setupBathyRsrcList()
{
    fillResourceList(lwBR, bathyRsrcConfig, mainWindow,
                     mainWindow ? mainWindow->griddedBathymetryResourceList(false) : QStringList(), pbBRinstall,
                     pbBRuninstall, tlBRPkgInfo);
}

void DlgGeneralSettings::resourceChanged(int row)
{
    if (row < 0 || !mapRsrcConfig || !lwSeriesNames->item(row))
        return;
    mapRsrcConfig->setGroup(lwSeriesNames->item(row)->text().mid(2));
    tlPkgInfo->setText(mapRsrcConfig->getEntry(QStringLiteral("PackageInfo")));
    const QString name = mapRsrcConfig->getEntry(QStringLiteral("PackageName"));
    RMapLayerSeriesFamily* family = mainWindow ? mainWindow->mapLayerSeriesFamily() : nullptr;
    const bool installed = family && family->seriesNames().contains(name);
    // Only the user's own series can go; the installation's stay.
    const bool own = installed && family->series(name).instType == RMapLayerSeries::UserInstalled;
    pbInstall->setEnabled(!rsrcDownloading && !installed
                          && mapRsrcConfig->getIntEntry(QStringLiteral("Availability"), 1) != 0);
    pbUninstall->setEnabled(own);
}

void DlgGeneralSettings::griddedResourceChanged(int row)
{
    if (row < 0 || !bathyRsrcConfig || !lwBR->item(row))
        return;
    bathyRsrcConfig->setGroup(lwBR->item(row)->text().mid(2));
    tlBRPkgInfo->setText(bathyRsrcConfig->getEntry(QStringLiteral("PackageInfo")));
    const QString name = bathyRsrcConfig->getEntry(QStringLiteral("PackageName"));
    const bool installed = mainWindow && mainWindow->griddedBathymetryResourceList(false).contains(name);
    pbBRinstall->setEnabled(!rsrcDownloading && !installed
                            && bathyRsrcConfig->getIntEntry(QStringLiteral("Availability"), 1) != 0);
    pbBRuninstall->setEnabled(installed);
}

void DlgGeneralSettings::processMapRsrcInstall()
{
    installResource(true);
}

void DlgGeneralSettings::processBathyRsrcInstall()
{
    installResource(false);
}

void DlgGeneralSettings::installResource(bool map)
{
    RConfig* catalogue = map ? mapRsrcConfig : bathyRsrcConfig;
    (map ? pbInstall : pbBRinstall)->setEnabled(false);
    if (!catalogue || !mainWindow || rsrcDownloading)
        return;
    const QString fileName = catalogue->getEntry(QStringLiteral("PackageFileName"));
    const QString name = catalogue->getEntry(QStringLiteral("PackageName"));
    if (!isPlainArchiveName(fileName) || !isPlainPackageName(name))
        return;
    const QString folder = map ? QStringLiteral("coast/") : QStringLiteral("bathymetry/");
    QDir().mkpath(mainWindow->userDirectory() + folder);
    rsrcPendingPath = mainWindow->tmpDirPath() + fileName;
    rsrcPendingName = name;
    RDownloader* downloader = resourceDownloader();
    if (map) {
        connect(downloader, &RDownloader::downloadFinished, this, &DlgGeneralSettings::onDownloadMapRsrcFinished);
        connect(downloader, &RDownloader::downloadError, this, &DlgGeneralSettings::onDownloadMapResrcError);
    } else {
        connect(downloader, &RDownloader::downloadFinished, this, &DlgGeneralSettings::onDownloadBathyRsrcFinished);
        connect(downloader, &RDownloader::downloadError, this, &DlgGeneralSettings::onDownloadBathyRsrcError);
    }
    rsrcDownloading = true;
    pbInstall->setEnabled(false);
    pbBRinstall->setEnabled(false);
    buttonOk->setEnabled(false);
    twTopics->blockSignals(true);
    downloader->download(fileRootURL + folder + fileName, rsrcPendingPath, rsrcTimeout,
                         map ? QVariant(name) : QVariant(), true);
}

void DlgGeneralSettings::endResourceDownload()
{
    rsrcDownloading = false;
    rsrcPendingPath.clear();
    buttonOk->setEnabled(true);
    twTopics->blockSignals(false);
}

void DlgGeneralSettings::onDownloadMapRsrcFinished(RDownloader* downloader, RStringPairList completed, QVariant)
{
    if (completed.isEmpty() || completed.first().second != rsrcPendingPath)
        return;
    disconnect(downloader, nullptr, this, nullptr);
    finishResourceInstall(true, completed);
}

void DlgGeneralSettings::onDownloadBathyRsrcFinished(RDownloader* downloader, RStringPairList completed, QVariant)
{
    if (completed.isEmpty() || completed.first().second != rsrcPendingPath)
        return;
    disconnect(downloader, nullptr, this, nullptr);
    finishResourceInstall(false, completed);
}

void DlgGeneralSettings::finishResourceInstall(bool map, const RStringPairList& completed)
{
    const QString name = rsrcPendingName;
    const QString archive = completed.first().second;
    const QString target
        = mainWindow->userDirectory() + (map ? QStringLiteral("coast/") : QStringLiteral("bathymetry/"));
    const StagedCheck mapSeries = [name](const QString& staging, QString* refusal) {
        const QStringList entries = stagedEntries(staging);
        if (entries == QStringList {name} && QFileInfo(staging + name).isDir()
            && !RMapLayerSeries(staging, name, QString(), RMapLayerSeries::UserInstalled).name.isEmpty())
            return entries;
        *refusal = QStringLiteral("The archive does not hold exactly the map layer series \"%1\".").arg(name);
        return QStringList();
    };
    const StagedCheck grid = [name](const QString& staging, QString* refusal) {
        const QStringList entries = stagedEntries(staging);
        const QStringList allowed {name + QStringLiteral(".nc"), name + QStringLiteral(".settings")};
        bool fine = entries.contains(allowed.first());
        for (const QString& entry : entries)
            fine = fine && allowed.contains(entry) && QFileInfo(staging + entry).isFile()
                && !QFileInfo(staging + entry).isSymLink();
        if (fine)
            return entries;
        *refusal = QStringLiteral("The archive does not hold exactly the grid \"%1.nc\".").arg(name);
        return QStringList();
    };
    ExtractionBudget budget;
    budget.maxBytes = unpackByteCap > 0 ? unpackByteCap : QStorageInfo(mainWindow->userDirectory()).bytesAvailable();
    QString failure;
    bool installed = false;
    {
        const RBusyIndication wait(mainWindow->windowServices(), QStringLiteral("Unpacking."), false);
        const QString staging
            = mainWindow->tmpDirPath() + QStringLiteral("package-") + name + QStringLiteral(".unpacking/");
        installed = installArchive(archive, staging, target, map ? mapSeries : grid, true, &budget, &failure);
    }
    endResourceDownload();
    if (!installed)
        messageBox(mainWindow, map ? mapTitle : bathyTitle, QStringLiteral("Package could not be installed!"), failure,
                   QMessageBox::Warning);
    if (!map) {
        setupBathyRsrcList();
        return;
    }
    if (RMapLayerSeriesFamily* family = mainWindow->mapLayerSeriesFamily())
        family->setup();
    setupMapRsrcList();
    if (installed && !seriesPriorityList.contains(name)) {
        seriesPriorityList << name;
        priorityChanged = true;
        refreshPriorityList(-1);
    }
}

void DlgGeneralSettings::onDownloadMapResrcError(RDownloader* downloader, RStringPairList, QVariant, QString,
                                                 QString currFilePath, QString errMsg)
{
    if (currFilePath != rsrcPendingPath)
        return;
    disconnect(downloader, nullptr, this, nullptr);
    endResourceDownload();
    messageBox(mainWindow, mapTitle,
               QStringLiteral("Package download failed!\nPlease check your network connection and try again."), errMsg,
               QMessageBox::Warning);
}

void DlgGeneralSettings::onDownloadBathyRsrcError(RDownloader* downloader, RStringPairList, QVariant, QString,
                                                  QString currFilePath, QString errMsg)
{
    if (currFilePath != rsrcPendingPath)
        return;
    disconnect(downloader, nullptr, this, nullptr);
    endResourceDownload();
    messageBox(mainWindow, bathyTitle,
               QStringLiteral("Package download failed!\nPlease check your network connection and try again."), errMsg,
               QMessageBox::Warning);
}

void DlgGeneralSettings::processMapRsrcUninstall()
{
    pbUninstall->setEnabled(false);
    RMapLayerSeriesFamily* family = mainWindow ? mainWindow->mapLayerSeriesFamily() : nullptr;
    if (!mapRsrcConfig || !family)
        return;
    const QString name = mapRsrcConfig->getEntry(QStringLiteral("PackageName"));
    if (!family->contains(name))
        return;
    const RMapLayerSeries series = family->series(name);
    const QString folder = series.baseDir + name + QLatin1Char('/');
    const QString userCoast = mainWindow->userDirectory() + QStringLiteral("coast");
    if (series.instType != RMapLayerSeries::UserInstalled || !liesInside(folder, userCoast))
        return;
    {
        const RBusyIndication wait(mainWindow->windowServices(), QStringLiteral("Uninstalling %1.").arg(name), false);
        removeDir(folder);
    }
    if (QFileInfo::exists(folder))
        messageBox(mainWindow, QStringLiteral("Uninstalling map layer series"),
                   QStringLiteral("The folder could not be removed!"), folder, QMessageBox::Warning);
    family->setup();
    setupMapRsrcList();
    if (seriesPriorityList.removeOne(name)) {
        priorityChanged = true;
        refreshPriorityList(-1);
    }
}

void DlgGeneralSettings::processBathyrsrcUninstall()
{
    pbBRuninstall->setEnabled(false);
    if (!bathyRsrcConfig || !mainWindow)
        return;
    const QString name = bathyRsrcConfig->getEntry(QStringLiteral("PackageName"));
    if (!isPlainPackageName(name))
        return;
    const QString dir = mainWindow->userDirectory() + QStringLiteral("bathymetry");
    for (const QString& suffix : {QStringLiteral(".nc"), QStringLiteral(".settings")}) {
        const QString path = dir + QLatin1Char('/') + name + suffix;
        if (!QFileInfo::exists(path) || !liesInside(path, dir))
            continue;
        if (!QFile::remove(path))
            messageBox(mainWindow, QStringLiteral("Uninstalling gridded bathymetry"),
                       QStringLiteral("The file could not be removed!"), path, QMessageBox::Warning);
    }
    setupBathyRsrcList();
}
