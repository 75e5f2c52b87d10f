// The update check: the version list of the download root against the running version, shown in
// the check's result dialog. Beside its dialog, since the window's folder lies below this one.

#include "app/RMainWindow.h"

#include "dialogs/settings/DlgCheckVersion.h"
#include "ui/RStandardDialogs.h"
#include "util/RConfig.h"
#include "util/RDownloader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>

namespace {

constexpr double checkTimeout = 15.0;

// The name is appended without a separator, so runDir must end with one for the copy to lie inside
// that folder.
QString versionListCopy(const QString& runDir)
{
    return runDir + QStringLiteral("QEL_download.txt");
}

// Each check owns the downloader's signals while it runs.
void disconnectDownloader(RDownloader* downloader)
{
    // Null receiver and slot cut all connections of the signal, including those made by other
    // objects.
    QObject::disconnect(downloader, &RDownloader::downloadFinished, nullptr, nullptr);
    QObject::disconnect(downloader, &RDownloader::downloadError, nullptr, nullptr);
}

} // namespace

void RMainWindow::autoCheckForUpdates()
{
    if (!settings)
        return;
    settings->setGroup(QStringLiteral("Setup"));
    // With no stored date the default lies far in the past, so the first run checks. Later runs
    // count whole calendar days: last checked on 1 March, the 11th gives 10 and does nothing, the
    // 12th gives 11 and checks.
    const QDateTime last = QDateTime::fromString(
        settings->getEntry(QStringLiteral("CheckForUpdatesDate"), QStringLiteral("1970-01-01T00:00:00")), Qt::ISODate);
    // An unreadable date counts as none.
    if (!last.isValid() || last.daysTo(currentDateTime()) > 10)
        checkForUpdates(0);
}

// A negative mode does nothing, 0 is the automatic check that speaks up only for a newer version,
// and a positive mode also reports an unchanged version and errors.
void RMainWindow::checkForUpdates(int mode)
{
    if (mode < 0)
        return;
    RDownloader* downloader = RDownloader::instance(this);
    // Without this a second check would connect the handlers twice and run each of them twice.
    disconnectDownloader(downloader);
    connect(downloader, &RDownloader::downloadFinished, this, &RMainWindow::onCheckForUpdatesFinished);
    connect(downloader, &RDownloader::downloadError, this, &RMainWindow::onCheckForUpdatesError);
    const QString url
        = QCoreApplication::instance()->property("FileRootURL").toString() + QStringLiteral("qel_versions.txt");
    // The mode travels as user data and comes back in both handlers, which have no other way to
    // know who asked.
    downloader->download(url, versionListCopy(runTmpDir), checkTimeout, QVariant(mode), true);
}

void RMainWindow::onCheckForUpdatesFinished(RDownloader* downloader, RStringPairList completed, QVariant userData)
{
    disconnectDownloader(downloader);
    // No date is stored here, so the automatic check stays due.
    if (completed.isEmpty())
        return;
    const QString copy = completed.first().second;
    QString latest;
    int diff = 0;
    {
        // Read only: nothing is written back.
        RConfig list(copy, "UTF-8", QStringLiteral("QEL"));
        diff = versionDiff(&list, QLatin1String(archSuffixes[runningArch]), &latest);
    }
    // The block above has ended the list's RConfig before its file is removed.
    QFile::remove(copy);
    const int mode = userData.toInt();
    if (mode > 0 || diff > 0) {
        DlgCheckVersion dialog(this, QCoreApplication::applicationVersion(), latest, diff);
        if (auto* link = dialog.findChild<QLabel*>(QStringLiteral("tlWeb")))
            connect(link, &QLabel::linkActivated, this, &RMainWindow::spawnBrowser);
        dialog.exec();
    }
    // Only the automatic check restarts the ten-day wait; one with a positive mode leaves the date
    // alone.
    if (mode <= 0 && settings) {
        settings->refresh(QStringLiteral("Setup"));
        settings->setEntry(QStringLiteral("CheckForUpdatesDate"), currentDateTime().toString(Qt::ISODate));
        settings->write();
    }
}

// A failed automatic check ends silently and stores no date, so it is tried again at the next
// occasion. The local file is removed in either case.
void RMainWindow::onCheckForUpdatesError(RDownloader* downloader, RStringPairList, QVariant userData, QString,
                                         QString filePath, QString errMsg)
{
    disconnectDownloader(downloader);
    QFile::remove(filePath);
    if (userData.toInt() <= 0)
        return;
    messageBox(static_cast<RMainWindowServices*>(this), QStringLiteral("Checking for updates"),
               QStringLiteral("Error connecting to %1 :\n%2").arg(QCoreApplication::organizationDomain(), errMsg),
               QString(), QMessageBox::Information);
}
