/*
 * Runs the netCDF export of the open collection: path, metadata variables, data variables and file
 * properties are asked for in turn, then the collection writes the file in one call. Backing out
 * of one of these dialogs returns 0 before anything is written. The answers are collected in local
 * variables, and the count returned by exportAsNetCDF decides between the success message and the
 * error text.
 */
#include "manager/RCollectionManager.h"

#include "collops/RCollection.h"
#include "dialogs/settings/DlgExportFileProperties.h"
#include "manager/RExportCommand.h"
#include "util/host/RMainWindowServices.h"

int RCollectionManager::exportAsNetCDFFile()
{
    if (!isCollectionOpen())
        return 0;
    RMainWindowServices* w = window();
    const QString caption = QStringLiteral("Export to netCDF File ...");
    RExportCommand command(w, current, currView);

    QString path;
    if (!command.chooseFile(caption, QStringLiteral("NetCDF Files (*.nc)"),
                            QStringLiteral("data_from_%1.nc").arg(current->name()), path))
        return 0;
    QList<int> metaIds;
    if (!command.chooseExtendedMetaVars(metaIds))
        return 0;
    // The stored variables come preselected, the derived ones after them not.
    QList<int> dataIds;
    if (!command.chooseDataVars(QStringLiteral("Select Data Variables for Export"),
                                current->dataVarIdList(true, false), dataIds))
        return 0;

    LongitudeRange lonRange = LonRange0To360;
    bool applySampleFilter = false;
    bool metaQualityFlags = false;
    bool dataQualityFlags = true;
    bool dataErrors = true;
    bool dataInfos = true;
    // The null pointers stand where the spreadsheet export passes its missing value, date formats,
    // compact switch and history switch; this export has no variables for them.
    DlgExportFileProperties options(w, QStringLiteral("NetCDF File Properties"), DlgExportFileProperties::NetCdf,
                                    current, nullptr, &lonRange, &applySampleFilter, nullptr, nullptr, nullptr,
                                    &metaQualityFlags, &dataQualityFlags, &dataErrors, &dataInfos, nullptr);
    if (!options.exec())
        return 0;

    QELSampleFilter filter;
    // The filter dialog appears only when the options ask for it. A false answer from it still
    // leads to an export, with a null filter.
    const bool filtered = applySampleFilter && command.chooseSampleFilter(filter);
    const int primary = current->primaryVarID();
    // Added at the end when the user left it out, whereas the spreadsheet export puts it first.
    if (!dataIds.contains(primary))
        dataIds.append(primary);
    const QVector<int>& ids = command.stationIds();
    QString error;
    const int result = current->exportAsNetCDF(path, lonRange, filtered ? &filter : nullptr, metaQualityFlags,
                                               dataQualityFlags, dataErrors, dataInfos, metaIds, dataIds,
                                               ids.constData(), ids.size(), command.softwareText(),
                                               w->includeDirectory(), w->userDirectory(), error);
    // Done whatever the result, so the directory is remembered after a failed export too.
    command.rememberDirectory(path);
    // A result of 0 with an empty error text ends without a message.
    if (result > 0)
        command.reportExported(caption, result, path);
    else if (!error.isEmpty())
        messageBox(w, caption, QStringLiteral("Export failed!"), error, RMainWindowServices::Warning);
    return result;
}
