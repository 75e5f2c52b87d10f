// The program folders: the installation, the user directory with the resources copied into it,
// and this run's temporary directory.

#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "drawing/RPostscript.h"
#include "util/ArchiveExtraction.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/System.h"
#include "util/TextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

QString withFinalSlash(QString path)
{
    ensureFinalFNS(path);
    return path;
}

// In every run directory: the process that made it, so that a later run can tell it is gone.
const char runOwnerFileName[] = ".quelara-run";

QByteArray runOwnerText()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return "pid=" + QByteArray::number(pid) + "\nprocess-table=" + processTableIdentity().toUtf8()
        + "\nstart=" + QByteArray::number(processStartTicks(pid)) + '\n';
}

// Whether the folder is provably the run directory of a process that has ended: a real folder
// named as run directories are, holding the owner file the program writes, which names the
// process id of the folder's name, this machine's boot and process-id namespace and a start time,
// and no process of that id and start is alive. Anything else stays.
bool isDeadRunDir(const QFileInfo& dir)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d-(\\d{1,10})(-\\d+)?$"));
    const QRegularExpressionMatch name = form.match(dir.fileName());
    const QString identity = processTableIdentity();
    if (!name.hasMatch() || dir.isSymLink() || !dir.isDir() || identity.isEmpty())
        return false;
    const QFileInfo owner(dir.absoluteFilePath() + QLatin1Char('/') + QLatin1String(runOwnerFileName));
    if (owner.isSymLink() || !owner.isFile() || owner.size() > 1024)
        return false;
    QFile file(owner.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QHash<QByteArray, QByteArray> fields;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            fields.insert(line.left(eq), line.mid(eq + 1));
    }
    bool pidOk = false;
    bool startOk = false;
    const qint64 pid = fields.value("pid").toLongLong(&pidOk);
    const qint64 start = fields.value("start").toLongLong(&startOk);
    if (!pidOk || !startOk || start < 0 || QByteArray::number(pid) != name.captured(1).toLatin1()
        || QString::fromUtf8(fields.value("process-table")) != identity)
        return false;
    return processHasEnded(pid, start);
}

} // namespace

int RMainWindow::versionDiff(RConfig* config, const QString& key, QString* text)
{
    const QString stored = config ? config->getEntry(key) : QString();
    const QString value = stored.isEmpty() ? QStringLiteral("0.0.0") : stored;
    if (text)
        *text = value;
    // A list without the key names no version.
    if (stored.isEmpty())
        return QEL::missINT32;
    const QStringList parts = value.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return QEL::missINT32;
    // The text may come from a download: large parts must not overflow.
    const qint64 number = qint64(parts[0].toInt()) * 10000 + qint64(parts[1].toInt()) * 100 + parts[2].toInt();
    const qint64 diff = number - applicationVersionValue;
    return int(std::clamp<qint64>(diff, qint64(QEL::missINT32) + 1, std::numeric_limits<int>::max()));
}

bool RMainWindow::getSetupInfo()
{
    homeDir = withFinalSlash(QDir::homePath());
    if (!setInstallDir(executableDirPath()))
        return false;

    const QString path = settingsFilePath(RunningArch);
    const QString oldPath = homeDir + oldSettingsFileName(RunningArch);
    if (!QFileInfo::exists(path) && QFileInfo(oldPath).isFile())
        QFile::copy(oldPath, path);
    settings = std::make_unique<RConfig>(path, "UTF-8", QStringLiteral("Setup"));
    settings->setEntry(QStringLiteral("QELHOME"), installDir);
    settings->setEntry(QStringLiteral("QELHOST"), hostName());
    settings->setEntry(QStringLiteral("QELUSER"), currentUserName());

    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.size() <= 2)
        documents = homeDir;
    documents = withFinalSlash(documents);
    const QString configuredUserDir
        = settings->getEntry(QStringLiteral("QELUserDir"), documents + QStringLiteral("QEL/"));
    settings->setEntry(QStringLiteral("QELUserDir"), configuredUserDir);
    settings->writeChanges();
    userDir = withFinalSlash(configuredUserDir);
    if (!QFileInfo(userDir).isDir())
        QDir().mkpath(userDir);
    if (!QFileInfo(userDir).isDir()) {
        userDir = documents + QStringLiteral("QEL/");
        QDir().mkpath(userDir);
    }

    tempBaseDir = userDir + QStringLiteral(".temp/");
    QDir().mkpath(tempBaseDir);
    // A run directory made there shows the folder writable; only when none could be made is the
    // folder itself tried, for the message that fits.
    if (tempBaseDir.size() < 5 || !makeRunDir(runFolderName(currentUserName()))) {
        if (!verifyTempDir(1, QString()))
            return false;
        startupFailure(QStringLiteral("QEL"),
                       QStringLiteral("Abort. Could not create subdirectory in the systems temporary directory!"),
                       tempBaseDir);
        return false;
    }
    // What runs that were killed left there (archive members, converted copies) goes now.
    removeDeadRunDirs();

    binaryDir = installDir + binaryDirName(RunningArch) + QLatin1Char('/');
    docDir = installDir + QStringLiteral("doc/");
    userGuide = docDir + QStringLiteral("qelGuide.htm");
    installCoastDir = installDir + QStringLiteral("coast/");
    if (!QFileInfo(installCoastDir).isDir())
        return false;
    installIncludeDir = installDir + QStringLiteral("include/");
    if (!QFileInfo(installIncludeDir).isDir())
        return false;
    RPostscript::setPreamble(binaryDir + QStringLiteral("ZEVuduz4.ps"));
    copyInstallFiles();
    viewer3D = QFileInfo::exists(binaryDir + viewer3DName);
    transposedExport = QFileInfo::exists(userDir + QStringLiteral("import/P01_param_decompositions.txt"));
    return true;
}

bool RMainWindow::setInstallDir(const QString& appDirPath)
{
    installDir.clear();
    // An executable in "bin/" lies in its installation.
    const QDir exeDir(appDirPath);
    if (!appDirPath.isEmpty() && exeDir.dirName() == QLatin1String("bin")) {
        QDir parent = exeDir;
        if (parent.cdUp()) {
            installDir = parent.absolutePath();
            if (verifyInstallDir(0, QString()))
                return true;
        }
    }
    if (qEnvironmentVariableIsSet("QELHOME")) {
        installDir = qEnvironmentVariable("QELHOME");
        if (verifyInstallDir(0, QString()))
            return true;
    }
    const QString path = settingsFilePath(RunningArch);
    if (QFileInfo(path).isFile()) {
        const RConfig config(path, "UTF-8", QStringLiteral("Setup"));
        installDir = config.getFileEntry(QStringLiteral("QELHOME"));
        if (verifyInstallDir(0, QString()))
            return true;
    }
    installDir = fallbackInstallDir();
    return verifyInstallDir(1, QString());
}

bool RMainWindow::verifyInstallDir(int withMessage, const QString& title)
{
    if (installDir.isEmpty())
        return false;
    ensureFinalFNS(installDir);
    const QString executable = installDir + QStringLiteral("bin/quelara");
    const QString include = installDir + QStringLiteral("include");
    const QFileInfo exe(executable);
    const bool exeFine = exe.isFile() && exe.isExecutable();
    if (exeFine && QFileInfo(include).isDir())
        return true;
    if (withMessage) {
        const QString text = QStringLiteral("Bad installation directory!\n\n%1\n\n").arg(installDir)
            + (exeFine ? QStringLiteral("%1 not found.").arg(include)
                       : QStringLiteral("%1 not found or not executable.").arg(executable));
        startupFailure(title, text, QString());
    }
    return false;
}

bool RMainWindow::verifyTempDir(int withMessage, const QString& title)
{
    ensureFinalFNS(tempBaseDir);
    if (isWritableDir(tempBaseDir))
        return true;
    if (withMessage)
        startupFailure(title, QStringLiteral("Bad temporary files directory!"),
                       QStringLiteral("Directory %1 not found or read-only!").arg(tempBaseDir));
    return false;
}

QString RMainWindow::runFolderName(const QString& user)
{
    QString name;
    for (const QChar c : user)
        name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            ? QLatin1Char('_')
            : c;
    name.replace(QStringLiteral(".."), QStringLiteral("_"));
    // One folder name of at most 255 characters.
    return (QStringLiteral("QEL_") + name).left(255);
}

QString RMainWindow::runDirName(const QDateTime& time, qint64 processId)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).replace(QLatin1Char(':'), QLatin1Char('-'))
        + QLatin1Char('-') + QString::number(processId);
}

bool RMainWindow::isRunDirName(const QString& name)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d-\\d+(-\\d+)?$"));
    return form.match(name).hasMatch();
}

bool RMainWindow::makeRunDir(const QString& runFolder)
{
    const QString folder = tempBaseDir + runFolder;
    if (!QDir().mkpath(folder))
        return false;
    // The folder must really be the one below ".temp/": a link there leads elsewhere.
    const QString expected = QDir(tempBaseDir).canonicalPath() + QLatin1Char('/') + runFolder;
    if (QFileInfo(folder).canonicalFilePath() != expected)
        return false;
    const QString base = runDirName(currentDateTime(), processId());
    // A second window of this process in the same second takes the next free name.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        const QString dir = folder + QLatin1Char('/') + name;
        if (QFileInfo::exists(dir))
            continue;
        if (!QDir(folder).mkdir(name))
            return false;
        if (QFileInfo(dir).canonicalFilePath() != expected + QLatin1Char('/') + name)
            return false;
        runTmpDir = dir + QLatin1Char('/');
        // Without it the folder is never taken for a killed run's: it stays, as anything unproven does.
        // Written plainly into the new folder, not through a synced save file: a file cut by a crash
        // reads as unproven, and after a restart its process table is another machine's anyway.
        QFile owner(runTmpDir + QLatin1String(runOwnerFileName));
        if (owner.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            owner.write(runOwnerText());
        return true;
    }
    return false;
}

int RMainWindow::removeDeadRunDirs()
{
    if (runTmpDir.isEmpty())
        return 0;
    const QFileInfo run(QDir::cleanPath(runTmpDir));
    int removed = 0;
    const QFileInfoList siblings
        = QDir(run.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& sibling : siblings) {
        if (sibling.fileName() == run.fileName() || !isDeadRunDir(sibling))
            continue;
        removeDir(sibling.absoluteFilePath());
        removed += QFileInfo::exists(sibling.absoluteFilePath()) ? 0 : 1;
    }
    return removed;
}

void RMainWindow::removeRunDir()
{
    if (runTmpDir.isEmpty() || !runTmpDir.contains(QStringLiteral("QEL_")))
        return;
    const QFileInfo run(QDir::cleanPath(runTmpDir));
    removeDir(run.absoluteFilePath());
    // Of the siblings only run directories older than a week go: nothing else there is ours.
    const QDateTime limit = QDateTime::currentDateTime().addDays(-7);
    const QFileInfoList siblings
        = QDir(run.absolutePath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& sibling : siblings)
        if (isRunDirName(sibling.fileName()) && sibling.lastModified() < limit)
            removeDir(sibling.absoluteFilePath());
    runTmpDir.clear();
}

bool RMainWindow::replaceFile(const QString& sourcePath, const QString& path)
{
    QFile source(sourcePath);
    if (!QFileInfo(sourcePath).isFile() || !source.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    QTemporaryFile copy(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!copy.open())
        return false;
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (copy.write(buffer, n) != n)
            return false;
    }
    if (!copy.flush())
        return false;
    copy.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    copy.close();
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return false;
    copy.setAutoRemove(false);
    return true;
}

namespace {

// The readable ones of the files into the folder; the number copied.
int copyFiles(const QFileInfoList& files, const QString& targetDir)
{
    int copied = 0;
    const QString target = withFinalSlash(targetDir);
    for (const QFileInfo& file : files)
        if (file.isReadable() && RMainWindow::replaceFile(file.absoluteFilePath(), target + file.fileName()))
            ++copied;
    return copied;
}

QFileInfoList matchingFiles(const QString& dir, const QString& nameFilter)
{
    return QDir(dir).entryInfoList(QStringList(nameFilter), QDir::Files | QDir::Hidden);
}

} // namespace

int RMainWindow::copyDir(const QString& sourceDir, const QString& targetDir, const QString& nameFilter,
                         bool overwrite)
{
    const QDir target(targetDir);
    if (!overwrite && target.exists()
        && !target.entryList(QStringList(nameFilter), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        return 0;
    return copyFiles(matchingFiles(sourceDir, nameFilter), targetDir);
}

int RMainWindow::copyInstallFiles()
{
    RConfig& config = *settings;
    config.setGroup(QStringLiteral("Setup"));
    const int difference = versionDiff(&config, QStringLiteral("InstallCopyVersion"), nullptr);
    if (difference >= 0)
        return 0;

    config.setGroup(QStringLiteral("Website"));
    config.setEntry(QStringLiteral("URL"), websiteURL);
    config.setEntry(QStringLiteral("FileRootURL"), downloadRootURL);
    config.setEntry(QStringLiteral("VocabRootURL"), vocabRootURL);

    for (const char* folder : {"bathymetry", "cmd_files", "coast", "tmp"})
        QDir(userDir).mkdir(QLatin1String(folder));

    int copied = 0;
    bool allCopied = true;
    // Sources the installation lacks are skipped; a failed copy of a present one is tried again
    // at the next start.
    const auto copyFile = [&](const QString& source, const QString& target) {
        if (!QFileInfo(source).isFile())
            return;
        if (replaceFile(source, target))
            ++copied;
        else
            allCopied = false;
    };
    const QString gebco = QStringLiteral("GEBCO_2014_6x6min_Global");
    for (const QString& suffix : {QStringLiteral(".nc"), QStringLiteral(".settings")})
        copyFile(installIncludeDir + gebco + suffix, userDir + QStringLiteral("bathymetry/") + gebco + suffix);

    for (const QString& sample : {QStringLiteral("data/MapView/MapView.qel"), QStringLiteral("data/SAVE/SAVE.qel")}) {
        const QString source = installDir + sample;
        if (!QFileInfo(source).isFile())
            continue;
        const QString target = userDir + sample;
        QDir().mkpath(QFileInfo(target).absolutePath());
        RCollection collection(source, QString(), nullptr);
        QStringList viewFiles;
        if (collection.copy(target, viewFiles, nullptr))
            ++copied;
        else
            allCopied = false;
    }

    for (const char* folder : {"palettes", "macros", "gazetteers"}) {
        const QString name = QLatin1String(folder);
        const QString filter = name == QLatin1String("palettes") ? QStringLiteral("*.pal")
            : name == QLatin1String("macros")                    ? QStringLiteral("*.mac")
                                                                 : QStringLiteral("*.gzt");
        const QString source = installIncludeDir + name + QLatin1Char('/');
        // Listed once: the files found are the ones wanted.
        const QFileInfoList wanted = matchingFiles(source, filter);
        const int n = copyFiles(wanted, userDir + name + QLatin1Char('/'));
        copied += n;
        if (n < wanted.size())
            allCopied = false;
    }

    copyFile(installIncludeDir + QStringLiteral("import/P01_param_decompositions.txt"),
             userDir + QStringLiteral("import/P01_param_decompositions.txt"));

    const QString archive = installDir + QStringLiteral("temp/ETOPO1_2min.zip");
    if (!QFileInfo(userDir + QStringLiteral("coast/ETOPO1_2min")).isDir() && QFileInfo(archive).isFile()) {
        char message[256] = {};
        const QByteArray from = QFile::encodeName(archive);
        const QByteArray to = QFile::encodeName(userDir + QStringLiteral("coast/"));
        if (unzip_file(from.constData(), to.constData(), nullptr, 0, 1, message) == 0)
            ++copied;
        else
            allCopied = false;
    }

    if (allCopied) {
        config.setGroup(QStringLiteral("Setup"));
        config.setEntry(QStringLiteral("InstallCopyVersion"), applicationVersion);
    }
    config.writeChanges();
    return copied;
}

QString RMainWindow::executableDirPath()
{
    return QCoreApplication::applicationDirPath();
}

QString RMainWindow::currentUserName()
{
    return userName();
}

qint64 RMainWindow::processId()
{
    return QCoreApplication::applicationPid();
}

void RMainWindow::startupFailure(const QString& title, const QString& text, const QString& informativeText)
{
    // The offscreen platform's box writes there itself.
    if (!isHeadless()) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        if (!informativeText.isEmpty())
            std::fprintf(stderr, "%s\n", informativeText.toUtf8().constData());
    }
    showMessageBox(title, text, informativeText, Critical);
}
