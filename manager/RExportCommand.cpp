/*
 * Gathers the user's choices for a station export through dialogs and reports the outcome; the
 * caller does the writing in between. The station ids are taken once in the constructor and later
 * decide which variables are preselected. The directory for the save dialog comes from the
 * settings object, and rememberDirectory puts the new one back there. Lists go into the selection
 * dialogs as the preselection and come back in the same variable as the answer.
 */
#include "manager/RExportCommand.h"

#include "collops/RCollection.h"
#include "dialogs/selection/DlgSampleFilter.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "util/RSaveFile.h"
#include "util/TextRecords.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

namespace {
const QString exportDirKey = QStringLiteral("ExportDir");
} // namespace

RExportCommand::RExportCommand(RMainWindowServices* window, RCollection* collection, RView* view)
    : window(window), collection(collection), view(view),
      settings(collection ? collection->settingsFilePath() : QString(), nullptr, QStringLiteral("Recent"))
{
    // Takes the ids as they are now; later changes of the view's station selection do not reach
    // this command.
    if (view && view->mapWin)
        ids = view->mapWin->validStations.stationIds;
}

QString RExportCommand::startDirectory() const
{
    QString dir = settings.getFileEntry(exportDirKey, collection ? collection->rootDir() : QString());
    // chooseFile joins directory and default name without a separator, so the text has to end in
    // one.
    ensureFinalFNS(dir);
    return dir;
}

bool RExportCommand::chooseFile(const QString& caption, const QString& filter, const QString& defaultName,
                                QString& path)
{
    path = startDirectory() + defaultName;
    return getFileNameDlg(window, caption, 3, filter, startDirectory(), path, true, QString()) && !path.isEmpty();
}

void RExportCommand::rememberDirectory(const QString& path)
{
    QString dir, name;
    decomposePath(path, dir, name);
    settings.setEntry(exportDirKey, dir);
}

bool RExportCommand::chooseExtendedMetaVars(QList<int>& chosen)
{
    chosen.clear();
    const QList<int> extended = collection ? collection->extendedMetaVarIdList() : QList<int>();
    if (extended.isEmpty())
        return true;
    // Without a collection the list is empty and the method has returned by now, so collection can
    // be used below.
    chosen = extended;
    return window->selectItems(QStringLiteral("Select Extended Metadata Variables for Export"),
                               collection->metaVarLabels(extended, false, true), extended, &chosen, -1);
}

QList<int> RExportCommand::dataVarPreselection()
{
    QList<int> preselected;
    if (!collection)
        return preselected;
    int totalSamples = 0;
    const QVector<int> counts = collection->dataCounts(totalSamples, ids.constData(), ids.size());
    const int primary = collection->primaryVarID();
    // value() gives 0 for an id past the end of counts. With primary variable 0 and counts 0, 12,
    // 0, 3 the result is 0, 1, 3.
    for (int id = 0; id < collection->dataVarCount(); ++id)
        if (id == primary || counts.value(id) > 0)
            preselected << id;
    return preselected;
}

bool RExportCommand::chooseDataVars(const QString& title, const QList<int>& preselected, QList<int>& chosen)
{
    chosen = preselected;
    return collection
        && window->selectItems(title, collection->dataVarLabels(true, true, false, true),
                               collection->dataVarIdList(true, true), &chosen, -1);
}

bool RExportCommand::chooseSampleFilter(QELSampleFilter& filter)
{
    filter = QELSampleFilter();
    DlgSampleFilter dialog(window, &filter, collection, view, QStringLiteral("Export Sample Filter Settings"), true,
                           true);
    return dialog.exec() != 0;
}

QString RExportCommand::historyRecord(const QString& action) const
{
    const QString source = collection ? collection->signature(true, true, true) : QString();
    return logMessage(action, QStringLiteral("source: %1").arg(source), QString());
}

QString RExportCommand::softwareText() const
{
    return window->appIdentifierString(true, true, true, true);
}

void RExportCommand::reportExported(const QString& caption, int count, const QString& path)
{
    // The path is filled in last, so a %1 inside it is not taken for a placeholder.
    messageBox(window, caption,
               QStringLiteral("%1 station(s) exported to file: \n\n%2").arg(count).arg(shortPath(path, 90, true)),
               QString(), RMainWindowServices::Information);
}

bool RExportCommand::canCreate(const QString& path, QString* reason)
{
    RSaveFile probe(path);
    // Without the fallback the probe does not open the target itself; cancelWriting then drops
    // what open began, so a file already at the path keeps its content.
    probe.setDirectWriteFallback(false);
    if (!probe.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = probe.failureReason();
        return false;
    }
    probe.cancelWriting();
    return true;
}

void RExportCommand::reportFailed(RMainWindowServices* window, const QString& caption, QEL::Status status,
                                  const QString& path, const QString& reason)
{
    messageBox(window, caption, RMainWindowServices::errorMsgFromStatus(status, path), reason,
               RMainWindowServices::Warning);
}
