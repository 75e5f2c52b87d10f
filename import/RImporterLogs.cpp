#include "import/RImporter.h"

#include "import/RFileReader.h"
#include "util/TextRecords.h"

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
    if (actionID == 127)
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
