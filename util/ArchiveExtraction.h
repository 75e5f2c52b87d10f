#pragma once

#include "util/QEL.h"

#include <QString>
#include <QStringList>

#include <functional>

class RMessageList;

// Unpacking of zip and tar archives, gzip-compressed tar archives and single compressed
// files into a directory. No entry is ever written outside that directory: absolute
// names, ".." components ("/" and "\" both separate) and paths through symbolic links
// are skipped. The working directory is never changed.

// Caps on what one extraction (with the archives nested in it) may produce, so that a
// hostile archive can neither fill the disk nor recurse without end. Each archive may inflate
// to maxRatio times its own size (but always to ratioFloor bytes, so that small files of alike
// values pass), and a zip archive to no more than the free space of the folder; the sizes its
// directory declares are weighed before anything is written.
struct ExtractionBudget
{
    static constexpr int dfltMaxDepth = 8;
    static constexpr qint64 dfltMaxEntries = 1000000;
    static constexpr qint64 dfltMaxBytes = qint64(4) << 30;
    static constexpr qint64 dfltMaxRatio = 200;
    static constexpr qint64 dfltRatioFloor = qint64(16) << 20;

    enum Cap { NoCap, DepthCap, EntryCap, SizeCap, RatioCap, SpaceCap };

    int maxDepth = dfltMaxDepth; // levels of archives inside archives
    qint64 maxEntries = dfltMaxEntries;
    qint64 maxBytes = dfltMaxBytes;
    qint64 maxRatio = dfltMaxRatio;
    qint64 ratioFloor = dfltRatioFloor;
    qint64 entries = 0;
    qint64 bytes = 0;
    // What the archive being extracted may still write and has written.
    qint64 archiveAllowance = 0;
    qint64 archiveBytes = 0;
    Cap reached = NoCap;

    // false (and reached set) once the entry would pass the cap
    bool takeEntry();
    bool fitsBytes(qint64 more) const { return more >= 0 && bytes + more <= maxBytes; }
    qint64 bytesLeft() const { return maxBytes - bytes; }
    // Starts the account of one archive of that many bytes.
    void beginArchive(qint64 archiveSize);
    // Whether more bytes of the current archive fit both the whole extraction and the archive's
    // share; false with reached set when not.
    bool admits(qint64 more);
    qint64 archiveBytesLeft() const { return archiveAllowance - archiveBytes; }
    // The failure text of the reached cap; empty when none was reached.
    QByteArray text() const;
};

// Result of unzip_file() when a cap of the budget was reached.
constexpr int unzipLimitErr = -108;

// Unpacks a zip archive, or decompresses one compressed file, into destDir (ending in "/");
// with extractNested, archives among the extracted files are unpacked into numbered
// subdirectories and deleted. A failure appends an error message and returns false.
bool unzipFile(const QString& archivePath, const QString& destDir, bool extractNested, RMessageList& messages,
               ExtractionBudget* budget = nullptr);
// The paths of the files extracted from a plain tar archive; empty with the error
// "failed to untar file" on failure.
QStringList untarFile(const QString& tarPath, const QString& destDir, RMessageList& messages,
                      ExtractionBudget* budget = nullptr);
// Decompresses a ".tgz" or ".tar.gz" file into destDir and extracts the tar archive in it.
QStringList untargzFile(const QString& archivePath, const QString& destDir, RMessageList& messages,
                        ExtractionBudget* budget = nullptr);

// Paths in the local 8-bit encoding. 0 on success, otherwise a non-zero code and, when
// messageBuffer (at least 256 bytes) is given, its text. An empty destDir means the
// working directory.
int unzip_file(const char* archivePath, const char* destDir, const char* password, int withoutPaths, int overwrite,
               char* messageBuffer, ExtractionBudget* budget = nullptr);
// Extracts a tar archive into destDir; the full path of every extracted file is appended
// to extracted when it is given.
QEL::Status untar_file(const char* tarPath, const char* destDir, QStringList* extracted,
                       ExtractionBudget* budget = nullptr);

// What an install takes from the staging folder: the top-level names to move into the target;
// none refuses the whole archive, with the reason in refusal.
using StagedCheck = std::function<QStringList(const QString& stagingDir, QString* refusal)>;

// Unpacks a zip archive into a fresh staging folder (ending in "/"), asks check what of it to
// take and moves that into targetDir (ending in "/"): by renaming, or by copying and removing
// when the two lie on different file systems. An entry already in the target is replaced when
// replace is set, else the install fails. The staging folder and the archive are removed in every
// case. False with the reason in failure when the archive could not be unpacked, check refused it
// or a move failed; a refused archive leaves the target as it was.
bool installArchive(const QString& archivePath, const QString& stagingDir, const QString& targetDir,
                    const StagedCheck& check, bool replace, ExtractionBudget* budget, QString* failure);
