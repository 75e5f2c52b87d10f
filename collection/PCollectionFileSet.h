#pragma once

#include "util/QEL.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class RProgress;

// The files of one collection at one place, as its storage declares them, and the one set of
// operations that copies, renames, packages, takes over and removes them for every storage.
// Work that replaces files is staged: new content is written beside its place under
// stagedSuffix, the files it replaces wait under backupSuffix until the whole set is in place,
// and a failure puts every file back. A name that is taken already gets a number after the
// suffix, so that no file of anyone else is ever replaced or removed by the staging.
// Operations between two places pair the files of two sets declared alike (one storage's
// declaration for two paths) by their order. Tests make any read or move of the engine fail
// through FileFaultInjection (util/FileFaults.h).
class PCollectionFileSet
{
public:
    static const QString stagedSuffix;
    static const QString backupSuffix;

    // What a copy does with a file of the set.
    enum CopyRule {
        Replaced, // the own file replaces the target's; without an own one the target's goes
        KeptInTarget, // copied only where the target has none
        NotCopied, // describes the other files (an inventory): the target's goes
    };
    // What taking over the files of a rewritten collection does with a file of the set.
    enum TakeOverRule {
        Stays, // the own file stays
        MovesIn, // the source's file takes the own one's place; a group moves when the source has any of it
        Goes, // describes the replaced files: the own one goes
    };

    struct File
    {
        QString path;
        // The station records and blocks: a set without them is no collection.
        bool required = false;
        // Files of one group (above 0) change together: a pool and its change log.
        int group = 0;
        CopyRule copy = Replaced;
        TakeOverRule takeOver = Stays;
        // For a set without data directory: the file goes into a package.
        bool packaged = true;
        // Stays when the collection is removed without all its files.
        bool keptOnRemoval = false;
    };
    // Writes the file at path (the staged place of a description made anew); false on failure.
    using Writer = std::function<bool(const QString& path)>;
    // A writer of these bytes.
    static Writer bytesWriter(const QByteArray& bytes);

    PCollectionFileSet() = default;
    // rootDir and dataDir end with "/"; dataDir is empty for a format whose files lie beside the
    // description.
    PCollectionFileSet(const QString& rootDir, const QString& descriptionPath, const QString& dataDir);

    bool isEmpty() const { return descPath.isEmpty(); }
    QString rootDir() const { return root; }
    QString descriptionPath() const { return descPath; }
    QString dataDir() const { return dataDirPath; }
    const QList<File>& files() const { return fileList; }

    void addFile(const File& file) { fileList.append(file); }
    // The files directly in the folder (path ends with "/") go with a copy; with subFolders also
    // those directly in its first-level sub-folders.
    void addFolder(const QString& path, bool withSubFolders = false) { folderList.append({path, withSubFolders}); }
    // Names of files anywhere in the data directory that no package holds.
    void setUnpackagedNames(const QStringList& names) { unpackaged = names; }

    // Copies the set to target's place; targetDescription, when given, writes the target's
    // description instead of a copy of the own. False, leaving an existing target as it was and no
    // new partial one, when a file cannot be copied or the target lies in or around the own files.
    bool copyTo(const PCollectionFileSet& target, RProgress* progress, const Writer& targetDescription = {}) const;
    // Moves the set to target's place; false, changing nothing, when a target file exists or a move fails.
    bool renameTo(const PCollectionFileSet& target) const;
    // Zips the description and the data directory (without one: the packaged files) and the
    // extra files, each under its path relative to rootDir (an extra one under its name). The
    // archive replaces one at zipPath only once it is whole. CollCopyErr when a file cannot be
    // added, when the archive cannot be written, or when zipPath names a file of the set.
    QEL::Status package(const QString& zipPath, RProgress* progress, const QStringList& extraFiles = {}) const;
    // The files of source that move in replace the own ones as one group: the own ones are set
    // aside first (retry is asked whether to try again while that fails), then the source's move
    // in; a failure puts every file back. With withDescription the source's description comes too;
    // a description writer, when given, writes the own one anew instead. False, changing nothing,
    // when the source lacks a required file or is this set.
    bool takeOver(const PCollectionFileSet& source, bool withDescription, const Writer& description,
                  const std::function<bool()>& retry) const;
    // Whether takeOver could start: source is another place and holds the required files.
    bool canTakeOver(const PCollectionFileSet& source, bool withDescription) const;
    // With all the whole data directory goes (without one: every file of the set); otherwise the
    // files kept on removal and, in the data directory, the hidden files and sub-directories stay.
    // CollDelErr when the description file cannot be removed.
    QEL::Status remove(bool all) const;

private:
    struct Folder
    {
        QString path;
        bool withSubFolders;
    };
    bool overlaps(const PCollectionFileSet& other) const;
    bool isPackaged(const QString& path) const;

    QString root;
    QString descPath;
    QString dataDirPath;
    QList<File> fileList;
    QList<Folder> folderList;
    QStringList unpackaged;
};
