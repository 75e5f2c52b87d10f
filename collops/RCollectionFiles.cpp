/*
 * Finds the files that collection texts refer to, and copies them from one directory tree to
 * another. RStation::localFileRefs goes through the variables of a station and hands each text to
 * the insert helpers, which drop texts without a reference early and pass the rest to
 * RCollection::resolvedFilePaths. The accepted paths gather as keys of a hash, relative to the
 * misc directory, in the form that copyLocalFiles takes for its source and target. Copying,
 * renaming, packaging and removing a whole collection are passed on to the collection classes
 * after a few checks of their own.
 */
#include "collection/PCF5Collection.h"
#include "collection/PCollection.h"
#include "collection/PGenCollection.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/FilePaths.h"
#include "util/RFileType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace {

constexpr const char* localFilePrefix = "lf:";
constexpr int localFilePrefixLength = 3;
constexpr const char* partSeparator = " | ";

// References come from imported files: only plain relative paths going downwards are taken.
// Both separators count, since the values travel between systems.
bool isDownwardRelative(const QString& ref)
{
    // Leading separators are tested on their own because isAbsolutePath judges by the rules of the
    // running system, where a leading backslash may be an ordinary character.
    if (ref.isEmpty() || QDir::isAbsolutePath(ref) || ref.startsWith('/') || ref.startsWith('\\'))
        return false;
    // A drive letter is refused on every system, also without a separator after it: "C:a.txt" is
    // relative to the current directory of that drive.
    if (ref.size() >= 2 && ref.at(1) == ':' && ref.at(0).isLetter())
        return false;
    int start = 0;
    // Runs one step past the last character so that a final component without a separator is
    // tested too. For "a/.." the component starts at 2 and ends at i = 4, which gives two dots and
    // a refusal; "a/..b" passes, since its last component is three characters long.
    for (int i = 0; i <= ref.size(); ++i) {
        if (i < ref.size() && ref.at(i) != '/' && ref.at(i) != '\\')
            continue;
        if (i - start == 2 && ref.at(start) == '.' && ref.at(start + 1) == '.')
            return false;
        start = i + 1;
    }
    return true;
}

void warnSkipped(const QString& ref)
{
    qWarning("Local file reference skipped, it leads outside its directory: %s", qPrintable(ref));
}

// The directory that references are relative to, asked for once a text may hold one.
class RefsDir
{
public:
    explicit RefsDir(std::function<QString()> ask) : ask(std::move(ask)) { }
    const QString& path()
    {
        // The flag, not an empty dir, tells whether the question was put, so an empty answer is
        // not asked for again.
        if (!asked) {
            dir = ask();
            asked = true;
        }
        return dir;
    }

private:
    std::function<QString()> ask;
    QString dir;
    bool asked = false;
};

// In variables of these types each part of the text is a reference without the "lf:" prefix, so a
// search for the prefix must not sort their texts out.
bool isLinkType(QELVariable::VarType type)
{
    return type == QELVariable::METACRUISEREPORTLINK || type == QELVariable::METACOMMENTSLINK;
}

// The hash serves as a set: a file named by several values is entered once, and the 1 carries no
// meaning. Files that do not exist are entered too; copyLocalFiles passes over them.
void insertRefs(QHash<QString, int>* files, const QString& value, QELVariable::VarType type, RefsDir& baseDir)
{
    // Most texts hold no reference.
    if (value.isEmpty() || (!isLinkType(type) && !value.contains(QLatin1String(localFilePrefix))))
        return;
    for (const QString& path : RCollection::resolvedFilePaths(value, type, baseDir.path(), true, false))
        files->insert(path, 1);
}

// askInfos: read the info strings only when the station holds any for the variable.
void insertDataRefs(QHash<QString, int>* files, RStation& station, const QELVariable* var, bool askInfos,
                    RefsDir& baseDir)
{
    const int n = station.sampleCount();
    if (!askInfos || station.containsDataInfos(var))
        for (int i = 0; i < n; ++i)
            insertRefs(files, station.infoStringValue(var, i), var->type(), baseDir);
    // A numeric value cannot be a reference, but its info string can, which is why the infos are
    // read before this test and for both kinds of variable.
    if (!var->isNumeric())
        for (int i = 0; i < n; ++i)
            insertRefs(files, station.stringValue(var, i), var->type(), baseDir);
}

// Whether a stored text may name a local file: its bytes hold the prefix, which no encoding of the text can hide.
bool mayHoldPrefix(const char* bytes, int byteSize)
{
    // A null pointer or a negative size counts as an empty text; cast to uint, a negative size
    // would become a huge limit. The length ends at the first zero byte or at byteSize, so a field
    // filled to its end needs no terminator.
    const int length = bytes ? int(qstrnlen(bytes, uint(std::max(byteSize, 0)))) : 0;
    // The last start tested still leaves room for the whole prefix: with a length of 5, as in "x
    // lf:", i runs from 0 to 2 and matches at 2.
    for (int i = 0; i + localFilePrefixLength <= length; ++i)
        if (std::memcmp(bytes + i, localFilePrefix, localFilePrefixLength) == 0)
            return true;
    return false;
}

void insertMetaRefs(QHash<QString, int>* files, RStation& station, const QELVariable* var, RefsDir& baseDir)
{
    if (var->isNumeric())
        return;
    // Most station texts name no file: they are passed without being decoded.
    if (!isLinkType(var->type()) && var->valueType() == QELVariable::TEXT
        && !mayHoldPrefix(station.textData(var), var->valueByteSize()))
        return;
    insertRefs(files, station.metaStringValue(var), var->type(), baseDir);
}

} // namespace

bool RCollection::copy(const QString& newPath, QStringList& viewFiles, RProgress* progress)
{
    return collection() && collection()->copy(newPath, viewFiles, progress);
}

bool RCollection::rename(const QString& newPath, QString& viewPath, QStringList& viewFiles)
{
    // The collection is closed before its files change their names. It stays closed when the
    // rename fails; nothing here opens it again.
    close();
    return collection() && collection()->rename(newPath, viewPath, viewFiles);
}

QEL::Status RCollection::package(const QString& archivePath, RProgress* progress)
{
    if (!collection())
        return QEL::CollCopyErr;
    const QFileInfo archive(archivePath);
    // exists() follows a link and is false for a dangling one, so links are asked for separately.
    // A path that is still free needs none of the checks below.
    if (archive.exists() || archive.isSymLink()) {
        // A file of the collection is never taken for an old archive. An old archive is replaced
        // only by a whole new one.
        const QString file = collection()->filePath();
        const QString base = collection()->baseDir();
        const QString target = resolvedPath(archivePath);
        // A target that cannot be resolved cannot be compared with the collection's paths either,
        // so it is refused.
        if (target.isEmpty() || (!file.isEmpty() && target == resolvedPath(file))
            || (!base.isEmpty() && liesBelow(archivePath, base)))
            return QEL::CollCopyErr;
    }
    return collection()->package(archivePath, progress);
}

QEL::Status RCollection::removeCollection(const QString& path, bool removeAll)
{
    // By the path's kind, so that a missing collection's remains go too.
    const RFileType type(path);
    if (type.isQel())
        return PCF5Collection::removeCollection(path, removeAll);
    if (type.isQelGenericCollection())
        return PGenCollection::removeCollection(path, removeAll);
    return QEL::UnknownFileTypeErr;
}

QStringList RCollection::resolvedFilePaths(const QString& value, QELVariable::VarType type, const QString& baseDir,
                                           bool relative, bool existingOnly)
{
    QStringList paths;
    const bool reportLink = type == QELVariable::METACRUISEREPORTLINK;
    const bool commentsLink = type == QELVariable::METACOMMENTSLINK;
    const bool link = reportLink || commentsLink;
    // Most texts hold no reference; they are passed without splitting.
    if (value.isEmpty() || baseDir.isEmpty() || (!link && !value.contains(QLatin1String(localFilePrefix))))
        return paths;
    // Names are appended without a separator, so baseDir must end with one.
    QString dir = baseDir;
    if (reportLink)
        dir += cruiseReportSubDirName();
    else if (commentsLink)
        dir += commentsSubDirName();
    QString resolvedBase;
    const QStringList parts = value.split(QLatin1String(partSeparator), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        QString ref;
        if (link)
            ref = part;
        else if (part.startsWith(QLatin1String(localFilePrefix)))
            ref = part.mid(localFilePrefixLength);
        else
            continue;
        // An empty reference names the directory, not a file.
        if (ref.isEmpty())
            continue;
        if (!isDownwardRelative(ref)) {
            warnSkipped(ref);
            continue;
        }
        const QString path = dir + ref;
        // Resolved at the first reference that passes the check of its text, then reused for the
        // other parts.
        if (resolvedBase.isEmpty())
            resolvedBase = resolvedPath(baseDir);
        // The check of the text knows nothing of the disk, so the full path is also compared with
        // the resolved base. For link types too the limit is baseDir, not its subdirectory.
        if (!liesBelow(path, resolvedBase)) {
            warnSkipped(ref);
            continue;
        }
        if (existingOnly && !QFileInfo::exists(path))
            continue;
        // Relative to baseDir and not to dir, so the path of a link keeps its subdirectory and can
        // be joined to another misc directory.
        paths << (relative ? relativePathFromAbsolute(path, baseDir) : path);
    }
    return paths;
}

// Returns how many files were really copied; one that is missing, already present or refused does
// not stop the others. Both directories must end with a separator, as the keys are appended
// directly.
int RCollection::copyLocalFiles(QHash<QString, int>* files, const QString& sourceDir, const QString& targetDir)
{
    if (!files || files->isEmpty() || sourceDir.isEmpty() || targetDir.isEmpty())
        return 0;
    const QString source = resolvedPath(sourceDir);
    const QString target = resolvedPath(targetDir);
    int copied = 0;
    for (auto it = files->constBegin(); it != files->constEnd(); ++it) {
        const QString& key = it.key();
        // The hash may come from any caller, so its keys are checked here again.
        if (!isDownwardRelative(key)) {
            warnSkipped(key);
            continue;
        }
        const QString from = sourceDir + key;
        const QString to = targetDir + key;
        // Passes over directories and missing files without a warning, since the references were
        // gathered without asking whether their files exist.
        if (!QFileInfo(from).isFile())
            continue;
        // A link at the target, even a dangling one, counts as an existing file.
        const QFileInfo toInfo(to);
        if (toInfo.exists() || toInfo.isSymLink())
            continue;
        if (!liesBelow(from, source) || !liesBelow(to, target)) {
            warnSkipped(key);
            continue;
        }
        // QFile::copy creates no directories, so those of the target come first.
        if (QDir().mkpath(toInfo.absolutePath()) && QFile::copy(from, to))
            ++copied;
    }
    return copied;
}

// Works on the metadata and data the station holds now and reads no other station. The variables
// come from the station's own collection, while the argument supplies only the misc directory.
void RStation::localFileRefs(QHash<QString, int>* files, RCollection* collection)
{
    if (!files || !collection || !coll)
        return;
    RefsDir baseDir([collection]() { return collection->miscDir(); });
    for (int i = 0; i < coll->metaVarCount(); ++i)
        if (const QELVariable* var = coll->metaVar(i))
            insertMetaRefs(files, *this, var, baseDir);
    for (int id = 0; id < coll->dataVarCount(); ++id)
        if (const QELVariable* var = coll->dataVar(id))
            insertDataRefs(files, *this, var, true, baseDir);
}

// As above for chosen variables, with the misc directory of the station's own collection. A null
// list leaves that kind of variable out.
void RStation::localFileRefs(QHash<QString, int>* files, const QList<int>* metaVarIds, const QList<int>* dataVarIds)
{
    if (!files || !coll)
        return;
    RCollection* own = coll;
    RefsDir baseDir([own]() { return own->miscDir(); });
    // Unknown ids are passed over.
    if (metaVarIds)
        for (int id : *metaVarIds)
            if (const QELVariable* var = coll->metaVar(id))
                insertMetaRefs(files, *this, var, baseDir);
    if (dataVarIds)
        for (int id : *dataVarIds)
            if (const QELVariable* var = coll->dataVar(id))
                insertDataRefs(files, *this, var, true, baseDir);
}
