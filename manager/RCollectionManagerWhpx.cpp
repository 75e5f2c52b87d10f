/*
 * Takes the user through an export of the open collection to a WHPX file and hands the gathered
 * choices to the collection's bottle or CTD writer. The choices come in order: target path,
 * variables, options, stamp. Cancelling the path, variable or option dialog returns 0 before a
 * file is created. The writer returns the number of stations and sets an error number, and these
 * two decide which message the user sees.
 */
#include "manager/RCollectionManager.h"

#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "maps/RMapWindow.h"
#include "manager/RExportCommand.h"
#include "util/WriteFailures.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

namespace {

constexpr int bottleCommand = 157;
constexpr int bottleTemplate = 18;
constexpr int ctdTemplate = 19;

} // namespace

int RCollectionManager::exportAsWHPX(int commandId)
{
    if (!isCollectionOpen())
        return 0;
    RMainWindowServices* w = window();
    // Any command id other than bottleCommand is handled as the CTD export.
    const bool bottle = commandId == bottleCommand;
    const QString kind = collectionTemplateTitle(bottle ? bottleTemplate : ctdTemplate);
    const QString ending = bottle ? QStringLiteral("_hy1.csv") : QStringLiteral("_ct1.zip");
    const QString caption = QStringLiteral("Export to %1 File ...").arg(kind);
    const QString filter = QStringLiteral("%1 Files (*%2)").arg(kind, ending);

    const RValidStatSet* valid = currView && currView->mapWin ? &currView->mapWin->validStations : nullptr;
    const RMainWindowServices::IdentifyCallback identify = w->varIdentificationCallback();
    bool isDepth = false;
    const int vertical = current->identifyPressureOrDepth(isDepth, identify);
    // The missing id is tested first, so hasVarData is not asked about a variable that was not
    // identified.
    if (vertical == QEL::missINT32 || !current->hasVarData(vertical, valid)) {
        messageBox(w, caption, QStringLiteral("Cannot export to WHPX. Depth or pressure variable not found."),
                   QString(), RMainWindowServices::Warning);
        return 0;
    }

    RExportCommand command(w, current, currView);
    QString path;
    if (!command.chooseFile(caption, filter, QStringLiteral("data_from_%1%2").arg(current->name(), ending), path))
        return 0;

    QList<int> varIds;
    bool oxygenPerLitre = false;
    if (bottle) {
        varIds = current->dataVarIdList(true, false);
        if (!w->selectItems(QStringLiteral("Select Variables for Export"), current->dataVarLabels(true, true, true, false),
                            current->dataVarIdList(true, true), &varIds, -1))
            return 0;
    } else {
        // keys may be null. Temperature then becomes missINT32 and the function returns below,
        // which is why the later uses of keys need no test of their own.
        RKeyVarInfo* keys = current->keyVarInfo();
        const auto withData = [&](int id) { return id != QEL::missINT32 && current->hasVarData(id, valid); };
        const int temperature = keys ? keys->varID(KVTemperature, identify) : QEL::missINT32;
        if (!withData(temperature))
            return 0;
        varIds << temperature;
        const int salinity = keys->varID(KVSalinity, identify);
        // A missing salinity keeps its place as missINT32, because the CTD writer names its
        // columns by position. Without salinity the list is vertical, temperature, missINT32,
        // oxygen.
        varIds << (withData(salinity) ? salinity : QEL::missINT32);
        const int oxygen = keys->varID(KVOxygen, identify);
        if (withData(oxygen)) {
            varIds << oxygen;
        } else {
            // This id goes in without a data test; missINT32 here makes the writer leave the
            // oxygen column out. The flag below makes it convert the values of this position.
            varIds << keys->varID(KVOxygenPerLitre, identify);
            oxygenPerLitre = true;
        }
    }
    // The vertical variable is always the first column.
    varIds.removeAll(vertical);
    // Both writers take the first id as CTDPRS. Removing the id beforehand keeps a vertical
    // variable the user also selected from appearing twice.
    varIds.prepend(vertical);

    bool applySampleFilter = false;
    bool qualityFlags = true;
    bool dataErrors = true;
    QELSampleFilter sampleFilter;
    bool filtered = false;
    if (bottle) {
        if (!w->whpxExportOptionsDialog(current, &applySampleFilter, &qualityFlags, &dataErrors))
            return 0;
        // When chooseSampleFilter returns false the export goes on, with a null filter passed to
        // the writer.
        filtered = applySampleFilter && command.chooseSampleFilter(sampleFilter);
    }

    // A cancelled stamp still exports, with an empty stamp and no comment.
    QString division, institution, initials, comment;
    QString stamp;
    if (w->whpxExportStampDialog(&command.settingsFile(), &division, &institution, &initials, &comment))
        stamp = division + institution + initials;
    else
        comment.clear();
    command.settingsFile().setGroup(QStringLiteral("Recent"));

    const QVector<int>& ids = command.stationIds();
    const QString software = command.softwareText();
    const QString source = QStringLiteral("Source: %1").arg(current->signature(true, true, true));
    int result = 0;
    int writeError = 0;
    QString refusal;
    // Asked before a writer starts, so that a refusal is reported with its reason; result then
    // stays 0.
    if (!RExportCommand::canCreate(path, &refusal)) {
        RExportCommand::reportFailed(w, caption, QEL::FileOpenErr, path, refusal);
    } else {
        if (bottle)
            result = current->exportAsWhpxBottle(path, filtered ? &sampleFilter : nullptr, qualityFlags, dataErrors,
                                                 isDepth, varIds, ids.constData(), ids.size(), stamp, comment,
                                                 software, source, &writeError);
        else
            result = current->exportAsWhpxCTD(path, nullptr, isDepth, oxygenPerLitre, varIds, ids.constData(),
                                              ids.size(), stamp, comment, software, source, &writeError);
        // The writers leave nothing of a file they could not write; the user learns why.
        if (writeError != 0)
            RExportCommand::reportFailed(w, caption, QEL::FileWriteErr, path, writeFailureReason(writeError));
    }
    command.rememberDirectory(path);
    // A run the user stopped has result 0 and writeError 0, so it ends with neither message.
    if (result > 0)
        command.reportExported(caption, result, path);
    return result;
}
