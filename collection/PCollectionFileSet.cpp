#include "collection/PCollectionFileSet.h"

#include "collection/PCollectionInventory.h"
#include "util/FileFaults.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RProgress.h"
#include "util/ZipDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <algorithm>
#include <cstdio>

const QString PCollectionFileSet::stagedSuffix = QStringLiteral(".part");
const QString PCollectionFileSet::backupSuffix = QStringLiteral(".backup");

namespace {
// A dangling link is something at the path too.
bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// path + suffix, numbered when that name is taken.
QString freeName(const QString& path, const QString& suffix)
{
    QString name = path + suffix;
    for (int n = 2; exists(name); ++n)
        name = path + suffix + QString::number(n);
    return name;
}

// rename(2): the target is replaced in one step or not at all, never deleted first.
bool moveFile(const QString& from, const QString& to)
{
    if (fileStepRefused(FileStep::Move, from))
        return false;
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString withoutFinalSeparator(QString path)
{
    while (path.length() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

// A path that cannot be resolved counts as inside, so that it is refused.
bool isInside(const QString& path, const QString& dir)
{
    const QString p = resolvedPath(path);
    const QString d = resolvedPath(withoutFinalSeparator(dir));
    return p.isEmpty() || d.isEmpty() || p == d || liesBelow(p, d);
}

bool samePlace(const QString& a, const QString& b)
{
    const QString ra = resolvedPath(a);
    return ra.isEmpty() || ra == resolvedPath(b);
}

// The moves of one change, undone last first.
class Moves
{
public:
    bool move(const QString& from, const QString& to, bool aside = false)
    {
        if (!moveFile(from, to))
            return false;
        done.append({from, to, aside});
        return true;
    }
    // The file goes under a free backup name; true at once when nothing is there.
    bool setAside(const QString& path)
    {
        return !exists(path) || move(path, freeName(path, PCollectionFileSet::backupSuffix), true);
    }
    void undo()
    {
        for (int i = done.size() - 1; i >= 0; --i)
            std::rename(QFile::encodeName(done[i].to).constData(), QFile::encodeName(done[i].from).constData());
        done.clear();
    }
    // The change is whole: the files set aside go.
    void dropBackups()
    {
        for (const Move& m : done)
            if (m.aside)
                QFile::remove(m.to);
        done.clear();
    }

private:
    struct Move
    {
        QString from, to;
        bool aside;
    };
    QList<Move> done;
};

// A target place and what takes it; without incoming the file there goes.
struct Change
{
    QString target;
    QString incoming;
};

// Copies made beside their targets; those not moved into place go with the object.
class Staging
{
public:
    ~Staging()
    {
        for (const QString& path : staged)
            if (!placed.contains(path))
                QFile::remove(path);
    }
    // A staged copy of source for target, listed in changes; false when it cannot be made.
    bool copy(const QString& source, const QString& target, QList<Change>& changes,
              QFileDevice::Permissions permissions = {})
    {
        const QString path = freeName(target, PCollectionFileSet::stagedSuffix);
        if (fileStepRefused(FileStep::Read, source) || !QFileInfo(source).isFile() || !QFile::copy(source, path)) {
            QFile::remove(path);
            return false;
        }
        staged.append(path);
        if (permissions)
            QFile::setPermissions(path, permissions);
        changes.append({target, path});
        return true;
    }
    // Written by the writer beside target, listed in changes.
    bool write(const PCollectionFileSet::Writer& writer, const QString& target, QList<Change>& changes)
    {
        const QString path = freeName(target, PCollectionFileSet::stagedSuffix);
        staged.append(path);
        if (!writer(path))
            return false;
        changes.append({target, path});
        return true;
    }
    void markPlaced() { placed = staged; }

private:
    QStringList staged;
    QStringList placed;
};

// Every change in order: what is at the target goes aside, the incoming file takes its place.
bool commit(const QList<Change>& changes, Moves& moves)
{
    for (const Change& c : changes) {
        // A folder where a file of the set must go stands in the way of the whole set.
        if (QFileInfo(c.target).isDir() && !QFileInfo(c.target).isSymLink())
            return false;
        if (!moves.setAside(c.target) || (!c.incoming.isEmpty() && !moves.move(c.incoming, c.target)))
            return false;
    }
    return true;
}

// Makes the directory with its missing parents; those it made are appended to made, outermost
// first, so that a failure can take them back.
bool makeDir(const QString& path, QStringList& made)
{
    QStringList missing;
    for (QString dir = QDir::cleanPath(path); !exists(dir);) {
        missing.prepend(dir);
        const int slash = dir.lastIndexOf('/');
        if (slash <= 0)
            break;
        dir.truncate(slash);
    }
    const bool ok = QDir().mkpath(path);
    for (const QString& dir : missing)
        if (QFileInfo(dir).isDir())
            made.append(dir);
    return ok;
}

// Files a folder copy takes: those directly inside, hidden ones too, readable or not.
QFileInfoList folderFiles(const QString& dir)
{
    return QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
}

const QFileDevice::Permissions folderFilePermissions
    = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
} // namespace

PCollectionFileSet::PCollectionFileSet(const QString& rootDir, const QString& descriptionPath, const QString& dataDir)
    : root(rootDir), descPath(descriptionPath), dataDirPath(dataDir)
{
}

PCollectionFileSet::Writer PCollectionFileSet::bytesWriter(const QByteArray& bytes)
{
    return [bytes](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size()
            && file.flush();
    };
}

bool PCollectionFileSet::overlaps(const PCollectionFileSet& other) const
{
    if (samePlace(other.descPath, descPath))
        return true;
    if (dataDirPath.isEmpty() || other.dataDirPath.isEmpty())
        return false;
    // Around the own data directory the other set would be removed with it on failure.
    return isInside(other.descPath, dataDirPath) || isInside(other.dataDirPath, dataDirPath)
        || isInside(dataDirPath, other.dataDirPath);
}

bool PCollectionFileSet::copyTo(const PCollectionFileSet& target, RProgress* progress,
                                const Writer& targetDescription) const
{
    // An inventory written by a load may still be on its way into place.
    PCollectionInventory::finishFileWrites();
    if (isEmpty() || target.isEmpty() || target.fileList.size() != fileList.size()
        || target.folderList.size() != folderList.size() || overlaps(target))
        return false;
    const int required
        = int(std::count_if(fileList.cbegin(), fileList.cend(), [](const File& f) { return f.required; }));
    const int level = progress ? progress->pushLevel(RProgress::CopyingCollection, required + 1, 1) : 0;

    QList<Change> changes;
    Moves moves;
    QStringList madeDirs;
    bool ok;
    {
        Staging staging;
        ok = target.dataDirPath.isEmpty() || makeDir(target.dataDirPath, madeDirs);
        // The records first, a step each.
        for (int i = 0; ok && i < fileList.size(); ++i) {
            if (!fileList[i].required)
                continue;
            ok = staging.copy(fileList[i].path, target.fileList[i].path, changes);
            if (progress)
                progress->increment(false);
        }
        for (int i = 0; ok && i < fileList.size(); ++i) {
            const File& own = fileList[i];
            const QString& to = target.fileList[i].path;
            if (own.required)
                continue;
            const bool source = exists(own.path);
            if (own.copy == Replaced && source)
                ok = staging.copy(own.path, to, changes);
            else if (own.copy == KeptInTarget && source && !exists(to))
                ok = staging.copy(own.path, to, changes);
            else if (own.copy != KeptInTarget && exists(to))
                changes.append({to, QString()});
        }
        for (int i = 0; ok && i < folderList.size(); ++i) {
            const Folder& folder = folderList[i];
            if (!QFileInfo(folder.path).isDir())
                continue;
            QList<QPair<QString, QString>> dirs {{folder.path, target.folderList[i].path}};
            if (folder.withSubFolders)
                for (const QFileInfo& sub :
                     QDir(folder.path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
                    dirs.append({sub.absoluteFilePath() + '/', target.folderList[i].path + sub.fileName() + '/'});
            for (int d = 0; ok && d < dirs.size(); ++d) {
                ok = makeDir(dirs[d].second, madeDirs);
                for (const QFileInfo& file : folderFiles(dirs[d].first)) {
                    if (!ok)
                        break;
                    ok = staging.copy(file.absoluteFilePath(), dirs[d].second + file.fileName(), changes,
                                      folderFilePermissions);
                }
            }
        }
        if (progress)
            progress->increment(false);
        // The description comes last: without it the target is no collection yet.
        if (ok)
            ok = targetDescription ? staging.write(targetDescription, target.descPath, changes)
                                   : staging.copy(descPath, target.descPath, changes);
        ok = ok && commit(changes, moves);
        if (ok) {
            staging.markPlaced();
            moves.dropBackups();
        } else {
            moves.undo();
        }
    }
    if (progress)
        progress->deleteLevel(level);
    // Directories made for a copy that failed are empty again.
    for (int i = madeDirs.size() - 1; !ok && i >= 0; --i)
        QDir().rmdir(madeDirs[i]);
    return ok;
}

bool PCollectionFileSet::renameTo(const PCollectionFileSet& target) const
{
    PCollectionInventory::finishFileWrites();
    if (isEmpty() || target.isEmpty() || target.fileList.size() != fileList.size()
        || samePlace(target.descPath, descPath) || exists(target.descPath))
        return false;
    Moves moves;
    if (!dataDirPath.isEmpty()) {
        const QString to = withoutFinalSeparator(target.dataDirPath);
        if (exists(to) || !moves.move(withoutFinalSeparator(dataDirPath), to))
            return false;
    } else {
        for (int i = 0; i < fileList.size(); ++i)
            if (exists(fileList[i].path) && exists(target.fileList[i].path))
                return false;
        for (int i = 0; i < fileList.size(); ++i)
            if (exists(fileList[i].path) && !moves.move(fileList[i].path, target.fileList[i].path)) {
                // A half-renamed collection would be readable under neither name.
                moves.undo();
                return false;
            }
    }
    if (!moves.move(descPath, target.descPath)) {
        moves.undo();
        return false;
    }
    return true;
}

bool PCollectionFileSet::isPackaged(const QString& path) const
{
    const QString name = QFileInfo(path).fileName();
    if (unpackaged.contains(name))
        return false;
    // The safe write of a settings file (the access file's, which the collection's lock thread rewrites while it is
    // open) leaves its temporary beside it as the name, a dot and six letters or digits until the rename.
    constexpr int suffix = 7;
    if (name.size() > suffix && name.at(name.size() - suffix) == QLatin1Char('.')
        && unpackaged.contains(name.left(name.size() - suffix))) {
        bool temporary = true;
        for (int i = name.size() - suffix + 1; i < name.size(); ++i)
            temporary &= name.at(i).isLetterOrNumber() && name.at(i).unicode() < 128;
        if (temporary)
            return false;
    }
    return true;
}

QEL::Status PCollectionFileSet::package(const QString& zipPath, RProgress* progress,
                                        const QStringList& extraFiles) const
{
    PCollectionInventory::finishFileWrites();
    // An archive in the data directory would replace a file of the collection.
    const QString archive = resolvedPath(zipPath);
    if (isEmpty() || archive.isEmpty() || archive == resolvedPath(descPath)
        || (!dataDirPath.isEmpty() && isInside(zipPath, dataDirPath)))
        return QEL::CollCopyErr;
    for (const File& f : fileList)
        if (archive == resolvedPath(f.path))
            return QEL::CollCopyErr;

    struct Entry
    {
        QString name, dir;
        // Found in the data folder, where files of other runs come and go.
        bool listed = false;
    };
    QList<Entry> entries {{QFileInfo(descPath).fileName(), root}};
    if (!dataDirPath.isEmpty()) {
        QStringList listed;
        generateFileList(dataDirPath, QStringLiteral("*"), true, listed);
        for (const QString& path : listed)
            if (isPackaged(path))
                entries.append({relativePathFromAbsolute(path, root), root, true});
    } else {
        for (const File& f : fileList)
            if (f.packaged && exists(f.path))
                entries.append({QFileInfo(f.path).fileName(), root});
    }
    for (const QString& path : extraFiles) {
        QString dir, name;
        decomposePath(path, dir, name);
        if (exists(path))
            entries.append({name, dir});
    }

    // Written beside its place: an archive that lacks files must not pass for a package.
    const QString staged = freeName(zipPath, stagedSuffix);
    bool ok;
    {
        ZipDevice zip;
        if (!zip.openZipFile(staged, QIODevice::WriteOnly)) {
            QFile::remove(staged);
            return QEL::CollCopyErr;
        }
        const int level
            = progress ? progress->pushLevel(RProgress::CopyingCollection, std::max(1, int(entries.size())), 1) : 0;
        ok = true;
        for (const Entry& e : entries) {
            // A listed file gone since is no longer the collection's, as the temporary file of a rewrite of the
            // access file by the collection's own lock thread.
            if (!zip.addFile(e.name, e.dir) && !(e.listed && !QFileInfo::exists(e.dir + e.name)))
                ok = false;
            if (progress)
                progress->increment(false);
        }
        zip.close();
        ok = ok && zip.status() == 0;
        if (progress)
            progress->deleteLevel(level);
    }
    if (ok && moveFile(staged, zipPath))
        return QEL::NoErr;
    QFile::remove(staged);
    return QEL::CollCopyErr;
}

bool PCollectionFileSet::canTakeOver(const PCollectionFileSet& source, bool withDescription) const
{
    if (isEmpty() || source.isEmpty() || source.fileList.size() != fileList.size()
        || samePlace(source.descPath, descPath)
        || (!dataDirPath.isEmpty() && samePlace(source.dataDirPath, dataDirPath)))
        return false;
    if (withDescription && !QFileInfo(source.descPath).isFile())
        return false;
    for (const File& f : source.fileList)
        if (f.required && !QFileInfo(f.path).isFile())
            return false;
    return true;
}

bool PCollectionFileSet::takeOver(const PCollectionFileSet& source, bool withDescription, const Writer& description,
                                  const std::function<bool()>& retry) const
{
    PCollectionInventory::finishFileWrites();
    if (!canTakeOver(source, withDescription && !description))
        return false;
    // A group moves when the source has any file of it, else the own group stays whole.
    QList<int> movingGroups;
    for (int i = 0; i < fileList.size(); ++i)
        if (fileList[i].takeOver == MovesIn && fileList[i].group > 0 && exists(source.fileList[i].path))
            movingGroups.append(fileList[i].group);

    QList<Change> changes;
    for (int i = 0; i < fileList.size(); ++i) {
        const File& own = fileList[i];
        const QString& from = source.fileList[i].path;
        if (own.required) {
            changes.append({own.path, from});
        } else if (own.takeOver == Goes) {
            changes.append({own.path, QString()});
        } else if (own.takeOver == MovesIn) {
            const bool moves = own.group > 0 ? movingGroups.contains(own.group) : exists(from);
            if (moves)
                changes.append({own.path, exists(from) ? from : QString()});
        }
    }
    Staging staging;
    if (description) {
        if (!staging.write(description, descPath, changes))
            return false;
    } else if (withDescription) {
        changes.append({descPath, source.descPath});
    }
    // A folder standing in the place of a file of either set.
    for (const Change& c : changes)
        if (QFileInfo(c.target).isDir() || (!c.incoming.isEmpty() && !QFileInfo(c.incoming).isFile()))
            return false;

    Moves moves;
    for (;;) {
        bool aside = true;
        for (int i = 0; aside && i < changes.size(); ++i)
            aside = moves.setAside(changes[i].target);
        if (aside)
            break;
        moves.undo();
        if (!retry || !retry())
            return false;
    }
    for (const Change& c : changes)
        if (!c.incoming.isEmpty() && !moves.move(c.incoming, c.target)) {
            moves.undo();
            return false;
        }
    staging.markPlaced();
    moves.dropBackups();
    return true;
}

QEL::Status PCollectionFileSet::remove(bool all) const
{
    PCollectionInventory::finishFileWrites();
    if (isEmpty())
        return QEL::UnknownFileTypeErr;
    if (!QFile::remove(descPath) && QFileInfo::exists(descPath))
        return QEL::CollDelErr;
    if (dataDirPath.isEmpty()) {
        for (const File& f : fileList)
            if (all || !f.keptOnRemoval)
                QFile::remove(f.path);
        return QEL::NoErr;
    }
    if (!QFileInfo(dataDirPath).isDir())
        return QEL::NoErr;
    if (all) {
        removeDir(dataDirPath);
        return QEL::NoErr;
    }
    // Every file that is not hidden goes except the kept ones, which therefore never need moving.
    QFileInfoList entries = QDir(dataDirPath).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    QStringList kept;
    for (const File& f : fileList)
        if (f.keptOnRemoval)
            kept << QFileInfo(f.path).fileName();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&kept](const QFileInfo& e) { return kept.contains(e.fileName()); }),
                  entries.end());
    deleteOldFiles(&entries, -1);
    return QEL::NoErr;
}
