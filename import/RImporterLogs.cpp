/*
 * Turns what an import run has counted and noted into text: log lines, the history entry, and the
 * result and summary boxes with their reasons. It also cuts an import back when the user asks for
 * that. The methods for one user file read counters that registerImportFile sets back at the next
 * file, so they must run before that. Files without stations are kept as pairs of path and reason,
 * and are compared with the imported ones when a text is built.
 */
#include "import/RImporter.h"

#include "collops/RCollection.h"
#include "import/RFileReader.h"
#include "import/RImporterHidden.h"
#include "util/FilePaths.h"
#include "util/TextFiles.h"
#include "util/TextRecords.h"
#include "util/host/RMainWindowServices.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Lists longer than this name their first entries and count the rest.
constexpr int namedEntries = 10;

// The entries as lines under a heading, the first few named, the others counted; empty for none.
QString namedList(const QString& heading, const QStringList& entries)
{
    // Callers add the result to their text without a test, so an empty list must not leave a bare
    // heading behind.
    if (entries.isEmpty())
        return QString();
    QString text = QStringLiteral("\n\n") + heading;
    for (int i = 0; i < entries.size() && i < namedEntries; ++i)
        text += QStringLiteral("\n\t") + entries.at(i);
    // With 13 entries ten are named and this line reads "and 3 more (see Details)"; with exactly
    // 10 it is left out.
    if (entries.size() > namedEntries)
        text += QStringLiteral("\n\tand %1 more (see Details)").arg(entries.size() - namedEntries);
    return text;
}

// The text of the first error or warning of the lines from first on, without the kind and the
// readers' prefixes; lines containing skipped do not count. Empty when there is none.
QString firstProblem(const QStringList& lines, int first, const QString& skipped)
{
    // The search runs forward, so the earliest problem wins; a negative first counts as 0.
    for (int i = std::max(0, first); i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        // importCategory adds such a line itself for a reader without stations. It tells no cause,
        // so the search goes past it.
        if (line.contains(skipped))
            continue;
        for (const QLatin1String kind : {QLatin1String("ERROR:\t"), QLatin1String("WARNING:\t")}) {
            const int at = line.indexOf(kind);
            if (at < 0)
                continue;
            QString text = line.mid(at + kind.size());
            // Drops what separates the kind from the message: "WARNING:\t: no header" gives "no
            // header". If nothing is left, the search goes on.
            while (!text.isEmpty() && (text.at(0).isSpace() || text.at(0) == QLatin1Char(':')))
                text.remove(0, 1);
            if (!text.isEmpty())
                return text;
        }
    }
    return QString();
}

} // namespace

void RImporter::appendUserImportFileLogMessage()
{
    // Files without a written station stay out of the list and the history lines;
    // noteUserFileOutcome keeps their reason instead.
    if (currentUserFile.isEmpty() || userFileWritten < 1)
        return;
    userFileList << currentUserFile;
    userFileStationCounts << userFileWritten;
    importLogLines << QStringLiteral("%1 station(s) %2 from %3 (%4)")
                          .arg(userFileWritten)
                          .arg(importActionVerb(), currentUserFile, currentFileSignature);
}

void RImporter::noteUserFileOutcome()
{
    if (currentUserFile.isEmpty())
        return;
    // Judged by the whole user file, which may have had several readers: one written station is
    // enough.
    if (userFileWritten > 0) {
        importedUserFiles.insert(currentUserFile);
        return;
    }
    // A station left out says most; else what the reader found; else that nothing came.
    QString reason = userFileReason;
    if (reason.isEmpty())
        reason = firstProblem(messages.lines, userFileFirstLine, QStringLiteral("No data extractable from file"));
    if (reason.isEmpty())
        reason = QStringLiteral("No data extractable from it.");
    noStationFiles.append({currentUserFile, reason});
}

// A file can stand both in noStationFiles and among the imported ones, when one of its readers was
// refused and another wrote stations. The comparison is made here, at the end, because the order
// of the two is not known before.
QStringList RImporter::filesWithoutStations() const
{
    QStringList files;
    for (const auto& file : noStationFiles)
        // A file of which another part gave stations was imported.
        if (!importedUserFiles.contains(file.first))
            files << QStringLiteral("%1: %2").arg(shortPath(file.first, 90, true), file.second);
    return files;
}

QString RImporter::noFileImportableText() const
{
    const QStringList files = filesWithoutStations();
    return QStringLiteral("None of the selected files can be imported.")
        + namedList(QStringLiteral("%1 file(s) refused:").arg(files.size()), files);
}

// Must run before the collection is removed, since the import log lies in the collection's misc
// directory.
void RImporter::keepImportLog()
{
    if (!analysisLogPath.isEmpty() && QFileInfo::exists(importLogPath))
        appendRecordsFromFile(analysisLogPath, importLogPath);
}

QString RImporter::currUserFileSummaryLogMessage() const
{
    return QStringLiteral("%1 file: %2\n\t%3 station(s) processed successfully; %4 station(s) failed.")
        .arg(importActions.value(int(mode)), currentUserFile)
        .arg(userFileWritten)
        .arg(userFileFailed);
}

QString RImporter::importSummary() const
{
    // Total and Used count readers, not user files: an archive read through three readers counts
    // as 3. Errors and warnings are those since openImportEnvironment cleared the messages.
    QString line = QStringLiteral("IMPORT FILE SUMMARY: Total=%1\tUsed=%2\tErrors=%3\tWarnings=%4")
                       .arg(categoryReaderCount)
                       .arg(filesWithData)
                       .arg(messages.errorCount())
                       .arg(messages.warningCount());
    if (hasCapability(CountsMissingCdi))
        line += QStringLiteral("\tNo CDI Metadata=%1")
                    .arg(messages.count(QStringLiteral("No CDI metadata found"), Qt::CaseInsensitive));
    return line;
}

void RImporter::updateHistoryMessage()
{
    historyText = logMessage(QStringLiteral("IMPORT (%1)").arg(importActions.value(int(mode))),
                             QStringLiteral("source: %1 (%2)").arg(currentUserFile, currentFileSignature), user);
    // For a path with "unzip_" in it the user file does not tell which file was read, so that name
    // is added.
    if (currentReader && currentReader->importFilePath().contains(QLatin1String("unzip_")))
        historyText += QStringLiteral(" file: %1").arg(currentReader->importFileName());
}

QString RImporter::importResultText(bool problems, bool logWritten) const
{
    // Summed from the finished user files, so finishTargetLines must have entered the last one
    // before.
    int total = 0;
    for (int count : userFileStationCounts)
        total += count;
    QString text;
    if (total < 1) {
        text = QStringLiteral("No stations were %1!").arg(importActionVerb());
    } else {
        QString files;
        // Nine files are listed by path, ten or more are given as a number.
        if (userFileList.size() >= 10) {
            files = QStringLiteral("\n %1 files.").arg(userFileList.size());
        } else {
            for (const QString& file : userFileList)
                files += QStringLiteral("\n\t") + shortPath(file, 90, true);
        }
        files += QLatin1Char('\n');
        text = QStringLiteral("Collection:\t%1\n\n%2 station%3 %4 from%5")
                   .arg(target ? shortPath(target->pathName(), 90, false) : QString())
                   .arg(total)
                   .arg(total > 1 ? QStringLiteral("s") : QString(), importActionVerb(), files);
    }
    if (problems)
        text += QStringLiteral("\n\nProblems were encountered during import.");
    // The parts from here on bring their own blank lines and are empty when they have nothing to
    // say.
    text += stopLines();
    text += namedList(QStringLiteral("%1 station(s) not %2:").arg(leftOut.size()).arg(importActionVerb()), leftOut);
    text += hiddenStationsText();
    if (!logWritten)
        text += QStringLiteral("\n\nThe import log could not be written: %1.").arg(importLogPath);
    return text;
}

bool RImporter::showImportResultDialog(bool problems, const QString& importLogPath)
{
    // Without a window nobody can have asked for the undo.
    if (!mainWindow)
        return false;
    // Only an import in ADD mode can be cut back to the station count at opening; merged or
    // updated stations are changed in place. The box is shown in the other modes too, but the
    // result is false then.
    const bool offerUndo = mode == ADD;
    return !messageBoxWithDetails(mainWindow, QStringLiteral("Import"), importResultText(problems, importLogWritten),
                                  importLogPath, offerUndo)
        && offerUndo;
}

bool RImporter::undoImport()
{
    // A count of 0 at opening is valid and cuts back to an empty collection; a negative one means
    // that no count was taken.
    if (!target || mode != ADD || stationCountAtOpening < 0)
        return false;
    // Written to the files: the storages count every appended station there, so a count kept in
    // memory only would bring the stations back at the next opening.
    if (!target->cutBackAppended(stationCountAtOpening, historyLengthAtOpening))
        return false;
    // importData removes a newly created collection whose writtenCount is 0, so an undone import
    // takes that way too.
    writtenCount = 0;
    return true;
}

QString RImporter::importSummaryText() const
{
    // importData takes the path of a removed collection out again, so the paths left here are
    // those of collections that were kept.
    QString text = targetPaths.isEmpty()
        ? QStringLiteral("No collections were created and no station data could be imported!")
        : QStringLiteral("QEL has created the following collection(s):\n\n\t%1\n\n\nYou can open any one of these "
                         "collections via 'File > Recent Files'.")
              .arg(targetPaths.join(QStringLiteral("\n\t")));
    text += stopLines();
    const QStringList files = filesWithoutStations();
    text += namedList(QStringLiteral("%1 file(s) gave no station:").arg(files.size()), files);
    return text;
}

QString RImporter::stopLines() const
{
    return stopText.isEmpty() ? QString() : QStringLiteral("\n\nThe import stopped: ") + stopText;
}

void RImporter::showImportSummaryDialog()
{
    // The logs of the collections that were not kept went into the analysis log.
    const QString details = QFileInfo::exists(analysisLogPath) ? analysisLogPath : QString();
    messageBoxWithDetails(mainWindow, QStringLiteral("Import Summary"), importSummaryText(), details, false);
}

void RImporter::noteHiddenStation(RStation* written)
{
    if (hidden)
        hidden->note(written);
}

int RImporter::hiddenStationCount() const
{
    // Without a watcher, or after an undo has set writtenCount to 0, no station counts as hidden.
    return hidden && writtenCount > 0 ? hidden->hiddenCount() : 0;
}

QString RImporter::hiddenStationsText() const
{
    // A count of 1 or more also proves that hidden is set, which the call of reasons() below
    // relies on.
    const int n = hiddenStationCount();
    if (n < 1)
        return QString();
    return QStringLiteral("\n\n%1 of the %2 station(s) %3 are not shown: the current view leaves them out (%4).\n"
                          "The view and its station filter stay as they are.")
        .arg(n)
        .arg(writtenCount)
        .arg(importActionVerb(), hidden->reasons().join(QStringLiteral(", ")));
}
