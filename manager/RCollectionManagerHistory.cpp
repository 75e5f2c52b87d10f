// The station history export command.

#include "manager/RCollectionManager.h"

#include "collops/RCollection.h"
#include "dialogs/settings/DlgHistoryExportProperties.h"
#include "manager/RExportCommand.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"
#include "views/RView.h"

#include <QVector>

namespace {
// Limits the path in the closing message; the export itself uses the full path.
constexpr int shownPathLength = 90;
}

// Does nothing unless a collection in QELCF6 format is open. The path and the options are asked
// for first, and the export directory is stored only after an export without error.
void RCollectionManager::exportHistory()
{
    RCollection* coll = collection();
    if (!coll || coll->format() != QELCF6)
        return;
    RMainWindowServices* w = window();
    const QString caption = QStringLiteral("Export Station History");
    // The settings belong to the collection, so each one remembers its own export directory.
    RConfig settings(coll->settingsFilePath(), nullptr, QStringLiteral("Recent"));
    QString startDir = settings.getFileEntry(QStringLiteral("ExportDir"), coll->rootDir());
    // The file name is joined on directly: without a final separator, /data would become
    // /datahistory_from_X.txt.
    ensureFinalFNS(startDir);
    QString path = startDir + QStringLiteral("history_from_%1.txt").arg(coll->name());
    if (!getFileNameDlg(w, caption, 3, QStringLiteral("Text Files (*.txt)"), startDir, path, true, QString())
        || path.isEmpty())
        return;
    // Value 0 takes the valid stations of the current view's map, 1 its current station. Any other
    // value skips the export and leaves count at 0.
    int stationSet = 0;
    QString filter;
    DlgHistoryExportProperties options(w ? w->mainWidget() : nullptr, caption, &stationSet, &filter);
    if (!options.exec())
        return;

    int count = 0;
    QEL::Status status = QEL::NoErr;
    QString failure;
    {
        // Lives for this block, so the busy indication is gone before a message box appears.
        RBusyIndication busy(w ? w->windowServices() : nullptr, QStringLiteral("Exporting station history."), false);
        RView* view = currentView();
        QVector<int> ids;
        if (stationSet == 1 && view)
            ids << view->currentStation;
        else if (stationSet == 0 && view && view->mapWin)
            ids = view->mapWin->validStations.stationIds;
        if (stationSet == 0 || stationSet == 1)
            count = coll->exportHistory(path, ids.constData(), ids.size(), filter, &status, &failure);
    }
    // Leaves before the settings are written, so a failed export does not change the stored
    // directory.
    if (status != QEL::NoErr) {
        RExportCommand::reportFailed(w, caption, status, path, failure);
        return;
    }
    messageBox(w, caption,
               QStringLiteral("%1 history record(s) exported to file: \n\n%2")
                   .arg(count)
                   .arg(shortPath(path, shownPathLength, true)),
               QString(), RMainWindowServices::Information);
    QString dir, name;
    decomposePath(path, dir, name);
    settings.setGroup(QStringLiteral("Recent"));
    // The chosen directory is remembered when records were exported; with a count of 0 startDir is
    // stored instead.
    settings.setEntry(QStringLiteral("ExportDir"), count > 0 ? dir : startDir);
    settings.write();
}
