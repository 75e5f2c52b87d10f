/*
 * Runs the spreadsheet export of the open collection as a chain of dialogs followed by one write.
 * RExportCommand asks for the path and the variables, DlgExportFileProperties fills the local
 * options through pointers, and the collection then writes either metadata alone or metadata with
 * data. Backing out of the path, variable or options dialog returns 0 before anything is written.
 * After the write, the count in result and the text in failure decide which message appears.
 */
#include "manager/RCollectionManager.h"

#include "collops/RCollection.h"
#include "dialogs/settings/DlgExportFileProperties.h"
#include "manager/RExportCommand.h"
#include "util/host/RMainWindowServices.h"

int RCollectionManager::exportAsSpreadsheetFile(bool metadataOnly)
{
    if (!isCollectionOpen())
        return 0;
    RMainWindowServices* w = window();
    const QString caption = QStringLiteral("Export to Spreadsheet File ...");
    RExportCommand command(w, current, currView);

    // The prefix turns the name into metadata_from_X.txt for a metadata export and leaves
    // data_from_X.txt otherwise.
    const QString defaultName = QStringLiteral("%1data_from_%2.txt")
                                    .arg(metadataOnly ? QStringLiteral("meta") : QString(), current->name());
    QString path;
    if (!command.chooseFile(caption, QStringLiteral("Spreadsheet Files (*.txt)"), defaultName, path))
        return 0;
    QList<int> metaIds;
    if (!command.chooseExtendedMetaVars(metaIds))
        return 0;
    QList<int> dataIds;
    // A metadata export skips this question, so dataIds is still empty when the primary variable
    // is added below.
    if (!metadataOnly
        && !command.chooseDataVars(QStringLiteral("Select Data Variables for Export"), command.dataVarPreselection(),
                                   dataIds))
        return 0;

    QString missingValue;
    LongitudeRange lonRange = LonRange0To360;
    bool applySampleFilter = false;
    int metaDateFormat = 0;
    int dataDateFormat = -1;
    bool compact = true;
    bool metaQualityFlags = false;
    bool dataQualityFlags = true;
    bool dataErrors = true;
    bool dataInfos = true;
    bool history = true;
    DlgExportFileProperties options(w, QStringLiteral("Spreadsheet File Properties"),
                                    metadataOnly ? DlgExportFileProperties::MetadataSpreadsheet
                                                 : DlgExportFileProperties::DataSpreadsheet,
                                    current, &missingValue, &lonRange, &applySampleFilter, &metaDateFormat,
                                    &dataDateFormat, &compact, &metaQualityFlags, &dataQualityFlags, &dataErrors,
                                    &dataInfos, &history);
    if (!options.exec())
        return 0;

    QELSampleFilter filter;
    // The order of the tests matters: the filter dialog comes up only for a data export whose
    // options ask for it. A false answer does not end the export, which then runs with a null
    // filter.
    const bool filtered = !metadataOnly && applySampleFilter && command.chooseSampleFilter(filter);
    const int primary = current->primaryVarID();
    // The primary variable goes first when the user left it out; when it was chosen, it keeps its
    // place in the list.
    if (!dataIds.contains(primary))
        dataIds.prepend(primary);
    const QString historyText = history ? command.historyRecord(QStringLiteral("EXPORT")) : QString();
    const QString software = command.softwareText();
    const QVector<int>& ids = command.stationIds();
    const bool isoDate = metaDateFormat == 0;

    int result = 0;
    QString failure;
    // Tested ahead of the export so that a path that cannot be created is reported as an open
    // error, apart from errors during writing.
    const bool creatable = RExportCommand::canCreate(path, &failure);
    if (!creatable)
        RExportCommand::reportFailed(w, caption, QEL::FileOpenErr, path, failure);
    else if (metadataOnly)
        result = current->exportMetaData(path, "\t", missingValue, lonRange, isoDate, metaQualityFlags, metaIds,
                                         ids.constData(), ids.size(), software, &failure);
    else
        result = current->exportAsSpreadsheet(path, "\t", missingValue, lonRange, filtered ? &filter : nullptr,
                                              isoDate, dataDateFormat, compact, metaQualityFlags, dataQualityFlags,
                                              dataErrors, dataInfos, history, metaIds, dataIds, ids.constData(),
                                              ids.size(), software, historyText, &failure);
    command.rememberDirectory(path);
    // A count of 0 with no failure text ends without a message. The test of creatable keeps a
    // failed open, already reported above, from being reported again as a write error.
    if (result > 0)
        command.reportExported(caption, result, path);
    else if (creatable && !failure.isEmpty())
        RExportCommand::reportFailed(w, caption, QEL::FileWriteErr, path, failure);
    return result;
}
