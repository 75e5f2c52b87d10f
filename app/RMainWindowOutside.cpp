// What the window opens outside the program: web pages, the text viewer, e-mail and the files of
// File>Open; and the lists of the user directory's palettes, macros and bathymetry files.

#include "app/RMainWindow.h"

#include "app/RMenu.h"
#include "import/RImporter.h"
#include "manager/RCollectionManager.h"
#include "util/RFileType.h"
#include "util/System.h"
#include "util/TextRecords.h"
#include "views/RView.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QUrl>

namespace {

// A part ending in a backslash takes the next part after a blank.
QStringList joinEscapedBlanks(const QStringList& parts)
{
    QStringList joined;
    for (const QString& part : parts) {
        if (!joined.isEmpty() && joined.last().endsWith(QLatin1Char('\\'))) {
            QString& last = joined.last();
            last[last.size() - 1] = QLatin1Char(' ');
            last += part;
        } else {
            joined << part;
        }
    }
    return joined;
}

// Other schemes may start programs through the desktop's handlers.
bool isOpenableScheme(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")
        || scheme == QLatin1String("file");
}

// A menu or entry text as the user reads it: no mnemonic marks, no trailing dots.
QString plainMenuText(QString text)
{
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QChar(0x2026)) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// Where the settings of the outside programs are, as the settings dialog names its page.
QString programLocationsHint(const QString& menu, const QString& entry, const QString& program)
{
    return QStringLiteral("Use '%1 > %2 > System > Program Locations'\nto specify the system %3 path. Then try again.")
        .arg(menu, entry, program);
}

} // namespace

bool RMainWindow::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool RMainWindow::startDetached(const QString& program, const QStringList& arguments)
{
    return spawnDetachedProcess(program, arguments, QString()) == 0;
}

QString RMainWindow::settingsEntryName() const
{
    const QAction* settings = action(CommandId::Settings);
    return plainMenuText(settings ? settings->text() : QStringLiteral("Settings"));
}

QString RMainWindow::settingsMenuName() const
{
    // The menus of the bar fill at their first use; the one holding the settings entry names it.
    const QAction* settings = action(CommandId::Settings);
    const int bar = menuBar()->actions().size();
    for (int slot = 0; settings && slot < bar; ++slot)
        if (const RMenu* m = menu(slot); m && m->actions().contains(const_cast<QAction*>(settings)))
            return plainMenuText(m->title());
    return QStringLiteral("View");
}

void RMainWindow::spawnBrowser(const QString& url)
{
    if (url.isEmpty())
        return;
    const QUrl address = QUrl::fromUserInput(url);
    if (!isOpenableScheme(address))
        return;
    if (openUrl(address))
        return;
    messageBox(this, QString(),
               browserCommand.isEmpty() ? QStringLiteral("Browser command is not specified!")
                                        : QStringLiteral("Browser could not be started!"),
               programLocationsHint(settingsMenuName(), settingsEntryName(), QStringLiteral("web browser")), Warning);
}

bool RMainWindow::openUrlInBrowser(const QString& url)
{
    const QUrl address = QUrl::fromUserInput(url);
    return !url.isEmpty() && isOpenableScheme(address) && openUrl(address);
}

QStringList RMainWindow::splitViewerCommand(const QString& command)
{
    return joinEscapedBlanks(command.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

bool RMainWindow::spawnViewer(const QString& path, bool createIfMissing)
{
    if (!QFileInfo::exists(path)) {
        if (!createIfMissing)
            return false;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    QStringList arguments = splitViewerCommand(viewerCommand);
    if (arguments.isEmpty()) {
        messageBox(this, QString(), QStringLiteral("Viewer command is not specified!"),
                   programLocationsHint(settingsMenuName(), settingsEntryName(), QStringLiteral("text browser")),
                   Warning);
        return true;
    }
    const QString program = arguments.takeFirst();
    arguments << path;
    if (!startDetached(program, arguments))
        messageBox(this, QString(), QStringLiteral("Viewer could not be started"),
                   QStringLiteral("Command:\n%1 %2\nfailed!").arg(viewerCommand, path), Warning);
    return true;
}

void RMainWindow::spawn3DViewer(const QString& scene)
{
    startDetached(binaryDir + QStringLiteral("Tervolux"), {scene, QStringLiteral("-x")});
}

void RMainWindow::spawnEmailClientForBugReport()
{
    openUrl(QUrl(QStringLiteral("mailto:") + QCoreApplication::organizationName()
                 + QStringLiteral("?subject=QEL%20Issue")));
}

QString RMainWindow::appURL(int page) const
{
    static const char* const pages[] = {nullptr, "qelGettingStarted.htm", "qelHowTo.htm", "guide.htm"};
    if (page == 0)
        return filePathToLocalUrl(userGuide);
    if (page < 1 || page > 3)
        return filePathToLocalUrl(QString());
    return filePathToLocalUrl(docDir + QLatin1String(pages[page]));
}

void RMainWindow::spawnHelp(const QString& topic)
{
    (void)topic;
    spawnBrowser(appURL(0));
}

void RMainWindow::showCalculatorHelp()
{
    spawnHelp(QStringLiteral("IDH_QELCALCULATORUTIL"));
}

bool RMainWindow::openAppFile()
{
    QString startDir = userDir + QStringLiteral("data/");
    QString path;
    if (!recentList.isEmpty() && !recentList.first().isEmpty()) {
        startDir.clear();
        path = recentList.first();
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".qel");
    }
    const QString filter = QStringLiteral("QEL Files (*.qel *.var *.nc *.cdf *.grd);;"
                                          "Collection Files (*.qel *.var);;"
                                          "netCDF Files (*.nc *.cdf *.grd);;"
                                          "Data Files (*.txt *.csv *.o4x);;"
                                          "All Files (*)");
    if (!getFileNameDlg(QStringLiteral("Open ..."), 1, filter, startDir, path, true, QString()))
        return false;
    const RFileType type(path);
    if (!manager)
        return false;
    if (type.isCollection() || type.isNetCDF())
        return manager->openCollection(path, QString(), QEL::ReadWrite);
    if (RImporter::importActionForFileType(type) == -1)
        return false;
    if (manager->collection() && !manager->closeCollection(true, true))
        return false;
    return manager->openDataFile(path);
}

QStringList RMainWindow::macrosList()
{
    return QDir(userDir + QStringLiteral("macros/")).entryList({QStringLiteral("*.mac")});
}

QString RMainWindow::macroPathFromName(const QString& name)
{
    QString path = userDir + QStringLiteral("macros/") + name;
    if (!name.isEmpty() && !name.contains(QStringLiteral(".mac"), Qt::CaseInsensitive))
        path += QStringLiteral(".mac");
    return QDir::toNativeSeparators(path);
}

bool RMainWindow::hasCurrentStation()
{
    const RView* view = currentView();
    return view && view->currentStation >= 0 && view->currentSample >= 0;
}
