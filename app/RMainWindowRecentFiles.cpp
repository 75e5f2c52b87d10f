// The recent-files list: the collections opened last, newest first, in the program settings'
// group "Recent Files" and in the File menu.

#include "app/RMainWindow.h"

#include "app/RMenu.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/RFileType.h"

#include <QAction>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString recentFilesGroup = QStringLiteral("Recent Files");

QString recentKey(int position)
{
    return QStringLiteral("File%1").arg(position);
}

} // namespace

QString RMainWindow::withoutUserInfo(const QString& path)
{
    if (!RFileType::isURL(path))
        return path;
    QUrl url(path);
    if (!url.isValid() || url.userInfo().isEmpty())
        return path;
    url.setUserInfo(QString());
    return url.toString();
}

int RMainWindow::readRecentFiles()
{
    recentList.clear();
    if (!settings)
        return 0;
    settings->refresh(recentFilesGroup);
    for (int i = 0; i < recentFilesMax; ++i) {
        QString entry = settings->getEntry(recentKey(i));
        if (entry.isEmpty())
            continue;
        if (RFileType::isURL(entry)) {
            // An address is kept as it is: a suffix belongs to the server's naming.
            recentList << entry;
            continue;
        }
        // Generic collections were stored without their suffix.
        if (QFileInfo(entry).suffix().isEmpty())
            entry += QStringLiteral(".var");
        if (QFileInfo::exists(entry))
            recentList << entry;
    }
    return recentList.size();
}

void RMainWindow::writeRecentFiles()
{
    if (!settings)
        return;
    settings->setGroup(recentFilesGroup);
    settings->clearGroup();
    for (int i = 0; i < recentList.size(); ++i)
        settings->setEntry(recentKey(i), recentList[i]);
    settings->write();
}

void RMainWindow::addToRecent(const QString& path)
{
    // A password in an address stays in memory for this run and never reaches the settings file,
    // the menu or its status tips.
    const QString entry = withoutUserInfo(path);
    if (entry != path)
        fullAddresses.insert(entry, path);
    readRecentFiles();
    recentList.removeAll(entry);
    while (recentList.size() >= recentFilesMax)
        recentList.removeLast();
    recentList.prepend(entry);
    writeRecentFiles();
}

QString RMainWindow::recentFileToOpen(int index) const
{
    const QString entry = recentList.value(index);
    return fullAddresses.value(entry, entry);
}

void RMainWindow::setMenuRecentFiles()
{
    readRecentFiles();
    RMenu* m = menu(26);
    if (!m)
        return;
    m->clear();
    const AppStatus::ID busy = AppStatus::Zooming | AppStatus::LayoutMode | AppStatus::Working
                             | AppStatus::Inspecting | AppStatus::PickingPoints | AppStatus::Printing;
    const bool enabled = !(*AppStatus::instance() & busy);
    for (int i = 0; i < recentList.size() && i < recentFilesMax; ++i) {
        QAction* a = action(Commands::recentFiles.first + i);
        if (!a)
            continue;
        a->setText(QStringLiteral("&%1 %2").arg(QString::number(i + 1), shortPath(recentList[i], 90, true)));
        a->setEnabled(enabled);
        m->addAction(a);
    }
}

QString RMainWindow::mostRecentCollectionPath()
{
    const QString first = recentList.value(0);
    // An address has no folder to start a file dialog in.
    if (first.isEmpty() || RFileType::isURL(first))
        return userDir + QStringLiteral("data/");
    QString dir = QFileInfo(first).absolutePath() + QLatin1Char('/');
    while (dir.contains(QStringLiteral("//")))
        dir.replace(QStringLiteral("//"), QStringLiteral("/"));
    return dir;
}
