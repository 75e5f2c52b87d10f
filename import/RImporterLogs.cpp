#include "import/RImporter.h"

#include "collops/RCollection.h"
#include "import/RFileReader.h"
#include "util/FilePaths.h"
#include "util/TextRecords.h"
#include "util/host/RMainWindowServices.h"

void RImporter::appendUserImportFileLogMessage()
{
    if (currentUserFile.isEmpty() || userFileWritten < 1)
        return;
    userFileList << currentUserFile;
    userFileStationCounts << userFileWritten;
    importLogLines << QStringLiteral("%1 station(s) %2 from %3 (%4)")
                          .arg(userFileWritten)
                          .arg(importActionVerb(), currentUserFile, currentFileSignature);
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
    QString line = QStringLiteral("IMPORT FILE SUMMARY: Total=%1\tUsed=%2\tErrors=%3\tWarnings=%4")
                       .arg(categoryReaderCount)
                       .arg(filesWithData)
                       .arg(messages.errorCount())
                       .arg(messages.warningCount());
    if (actionID == SeaDataNetAction)
        line += QStringLiteral("\tNo CDI Metadata=%1")
                    .arg(messages.count(QStringLiteral("No CDI metadata found"), Qt::CaseInsensitive));
    return line;
}

void RImporter::updateHistoryMessage()
{
    historyText = logMessage(QStringLiteral("IMPORT (%1)").arg(importActions.value(int(mode))),
                             QStringLiteral("source: %1 (%2)").arg(currentUserFile, currentFileSignature), user);
    if (currentReader && currentReader->importFilePath().contains(QLatin1String("unzip_")))
        historyText += QStringLiteral(" file: %1").arg(currentReader->importFileName());
}

QString RImporter::importResultText(bool problems, bool logWritten) const
{
    int total = 0;
    for (int count : userFileStationCounts)
        total += count;
    QString text;
    if (total < 1) {
        text = QStringLiteral("No stations were %1!").arg(importActionVerb());
    } else {
        QString files;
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
    if (!logWritten)
        text += QStringLiteral("\n\nThe import log could not be written: %1.").arg(importLogPath);
    return text;
}

bool RImporter::showImportResultDialog(bool problems, const QString& importLogPath)
{
    // Without a window nobody can have asked for the undo.
    if (!mainWindow)
        return false;
    const bool offerUndo = mode == ADD;
    return !messageBoxWithDetails(mainWindow, QStringLiteral("Import"), importResultText(problems, importLogWritten),
                                  importLogPath, offerUndo)
        && offerUndo;
}

bool RImporter::undoImport()
{
    if (!target || mode != ADD || stationCountAtOpening < 0)
        return false;
    // Written to the files: the storages count every appended station there, so a count kept in
    // memory only would bring the stations back at the next opening.
    if (!target->cutBackAppended(stationCountAtOpening, historyLengthAtOpening))
        return false;
    writtenCount = 0;
    return true;
}

QString RImporter::importSummaryText() const
{
    if (targetPaths.isEmpty())
        return QStringLiteral("No collections were created and no station data could be imported!");
    return QStringLiteral("QEL has created the following collection(s):\n\n\t%1\n\n\nYou can open any one of these "
                          "collections via 'File > Recent Files'.")
        .arg(targetPaths.join(QStringLiteral("\n\t")));
}

void RImporter::showImportSummaryDialog()
{
    messageBoxWithDetails(mainWindow, QStringLiteral("Import Summary"), importSummaryText(), QString(), false);
}
