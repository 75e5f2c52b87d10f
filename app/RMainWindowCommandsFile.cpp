// The File and Collection menus' rows of the command table.

#include "app/RMainWindowCommands.h"

#include "app/RMainWindow.h"
#include "app/RWaitMessage.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStationFilter.h"
#include "import/netcdf/RNcCache.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/CBFunctor.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QChar>
#include <QLineEdit>

#include <vector>

namespace {

using S = RMainWindowServices;

void recomputeMap(RView* view)
{
    if (view && view->mapWin)
        view->mapWin->setToDo(RMapWindow::SelectStations);
}

// Tells the user, in a box and the session log, why no station was deleted.
void reportNoDeletion(RMainWindow& w, RCollection* collection, const QString& title, int asked)
{
    QString why = RMainWindow::changeRefusal(collection);
    if (why.isEmpty())
        why = QStringLiteral("The collection's files could not be changed.");
    const QString text = (asked == 1 ? QStringLiteral("The station was not deleted.")
                                     : QStringLiteral("The %1 stations were not deleted.").arg(asked))
        + QStringLiteral("\n\n") + why;
    w.appendLogRecord(0, QStringLiteral("%1: %2").arg(title, text.simplified()));
    messageBox(&w, title, text, QString(), S::Warning);
}

// False, the user told why, when the collection's stations cannot be deleted now: asking first
// would only lead to a deletion that does nothing.
bool mayDeleteStations(RMainWindow& w, RCollection* collection, const QString& title, int asked)
{
    if (RMainWindow::changeRefusal(collection).isEmpty())
        return true;
    reportNoDeletion(w, collection, title, asked);
    return false;
}

// The data variables (25, 56 with the derived ones) or the meta variables (34, 61) edited on
// clones, which are deleted whatever the editor did.
void editVariableProperties(RMainWindow& w, bool data, bool context)
{
    RCollection* collection = w.currentCollection();
    RCollectionManager* manager = w.collectionManager();
    if (!collection || !manager)
        return;
    QELVarPtrList list
        = data ? collection->dataVarPtrList(true, context).clone() : collection->metaVarPtrList().clone();
    const int current = context ? w.currentVariable().id : 0;
    int level = 0;
    const bool accepted = data
        ? w.varListEditorDlg(collection, QStringLiteral("Data Variables"), &level, &list, collection->dataVarCount(),
                             context, current, !context)
        : w.varListEditorDlg(collection, QStringLiteral("Meta Variables"), &level, &list, -1, context, current, false);
    // A netCDF collection keeps its meta variables.
    const bool applies = accepted && level >= 1 && (data || !collection->ncFileReader());
    if (applies) {
        QELCollection::DataField field;
        QELCollection::DataType type;
        collection->generalProperties(field, type);
        const bool rewrite = level >= 2;
        if (data && !context && rewrite && collection->keyVarInfo()) {
            collection->keyVarInfo()->reset();
            collection->keyVarInfo()->save();
        }
        // A rewrite closes the collection and opens it again: nothing of the old one is used after.
        manager->convertCollection(data ? nullptr : &list, data ? &list : nullptr, field, type, -1, rewrite);
        if (!rewrite) {
            if (data) {
                rebuildDockLists(w);
            } else {
                w.updateDockWidgetList(0);
            }
            redrawModified(w);
        }
    }
    list.clear();
}

void changeToCf6(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RCollectionManager* manager = w.collectionManager();
    if (!collection || !manager)
        return;
    const int format = collection->format();
    if (format != QELGENERIC && format != QELCF5)
        return;
    if (w.yesNoQuery(QStringLiteral("Confirm Change of Format"),
                     QStringLiteral("Really want to change the collection format and re-write the collection?"),
                     nullptr, S::Yes, true)
        != S::Yes)
        return;
    RView* view = w.currentView();
    if (view)
        RViewDoc::saveView(view, true, false, true, true);
    const QEL::Status status = collection->convertCollection();
    if (status != QEL::NoErr) {
        w.errorMessageBox(status, QStringLiteral("Collection conversion"), collection->filePath());
        return;
    }
    // The view is looked for in the converted collection's views folder.
    if (view && format == QELGENERIC)
        view->filePath = collection->viewsDir() + view->fileName() + view->fileExtension();
    // A copy: closing deletes the collection the path came from.
    const QString path = collection->filePath();
    manager->closeCollection(true, true);
    manager->openCollection(path, QString(), QEL::ReadWrite);
}

} // namespace

void addFileCommands(RMainWindow& w)
{
    w.setCommandHandler(CommandId::New, [&w] {
        RCollectionManager* manager = w.collectionManager();
        if (!manager)
            return;
        const QString path = manager->newAppFile();
        if (!path.isEmpty())
            manager->openCollection(path, QString(), QEL::ReadWrite);
    });
    w.setCommandHandler(CommandId::Close, [&w] {
        if (RCollectionManager* manager = w.collectionManager())
            manager->closeCollection(false, true);
    });
    w.setCommandHandler(CommandId::ExecuteBatchFile, [&w] {
        QString path;
        if (!w.getFileNameDlg(QStringLiteral("Select QEL Command File") + QChar(0x2026), 0,
                              QStringLiteral("QEL Command Files (*.cmd);;All Files (*)"),
                              w.userDirectory() + QStringLiteral("cmd_files"), path, true, QString()))
            return;
        w.processCommandFile(path, nullptr, true);
    });
    w.setCommandHandler(CommandId::OpenRemote, [&w] {
        // The tabs widen the dialog.
        QString address;
        if (!w.getText(QStringLiteral("Open remote netCDF file"), QStringLiteral("Enter URL:") + QString(8, '\t'),
                       &address, QLineEdit::Normal))
            return;
        address = address.trimmed();
        if (!address.isEmpty() && w.collectionManager())
            w.collectionManager()->openCollection(address, QString(), QEL::ReadWrite);
    });
    w.setCommandHandler(CommandId::Exit, [&w] {
        const AppStatus& status = *AppStatus::instance();
        if (status == AppStatus::NoCollection || status == AppStatus::Ready)
            w.close();
    });
}

void addCollectionCommands(RMainWindow& w)
{
    const auto managed = [&w](bool (RCollectionManager::*operation)()) {
        return [&w, operation] {
            if (RCollectionManager* manager = w.collectionManager())
                (manager->*operation)();
        };
    };
    w.setCommandHandler(CommandId::CopyCollection, managed(&RCollectionManager::copyCollection));
    w.setCommandHandler(CommandId::MoveCollection, managed(&RCollectionManager::renameCollection));
    w.setCommandHandler(CommandId::CreateSnapshot, managed(&RCollectionManager::packageCollection));

    w.setCommandHandler(CommandId::DeleteCollection, [&w] {
        RCollectionManager* manager = w.collectionManager();
        RCollection* collection = w.currentCollection();
        if (!manager || !collection)
            return;
        bool keepAsking = true;
        if (w.yesNoQuery(QStringLiteral("Confirm Collection Delete"),
                         QStringLiteral("Really want to delete current collection?"), &keepAsking, S::Yes, true)
            != S::Yes)
            return;
        // A copy: the collection is gone afterwards.
        const QString path = collection->filePath();
        const QEL::Status status = manager->closeAndRemoveCollection();
        w.errorMessageBox(status, QStringLiteral("Collection deletion"), path);
    });
    w.setCommandHandler(CommandId::SortAndCondense, [&w] {
        RCollection* collection = w.currentCollection();
        if (!collection)
            return;
        const QEL::Status status
            = collection->sortCondense(CBFunctor1wRet<QString, bool>([&w](QString text) { return w.collDel(text); }));
        if (status != QEL::NoErr) {
            w.errorMessageBox(status, QStringLiteral("Sorting and condensing"), QString());
            redrawModified(w);
            return;
        }
        RView* view = w.currentView();
        recomputeMap(view);
        // The station ids the view held now name other stations: none is current.
        if (view) {
            view->currentStation = -1;
            view->currentSample = -1;
            view->currentChanged(-1, -1, true);
        }
        redrawModified(w);
    });
    w.setCommandHandler(CommandId::DeleteCurrentStation, [&w] {
        RCollection* collection = w.currentCollection();
        RView* view = w.currentView();
        if (!collection || !view)
            return;
        const QString title = QStringLiteral("Delete Current Station");
        if (view->currentStation < 0) {
            messageBox(&w, title, QStringLiteral("No station is current."), QString(), S::Warning);
            return;
        }
        if (!mayDeleteStations(w, collection, title, 1))
            return;
        bool keepAsking = true;
        if (w.yesNoQuery(QStringLiteral("Confirm Station Delete"),
                         QStringLiteral("Really want to delete current station?"), &keepAsking, S::Yes, true)
            != S::Yes)
            return;
        const int station = view->currentStation;
        if (collection->deleteStations(&station, 1, true, true, QString()) != 0) {
            recomputeMap(view);
            redrawModified(w);
        } else {
            reportNoDeletion(w, collection, title, 1);
        }
    });
    w.setCommandHandler(CommandId::DeleteStationSubset, [&w] {
        RCollection* collection = w.currentCollection();
        RView* view = w.currentView();
        if (!collection || !view || !view->mapWin)
            return;
        const RValidStatSet& valid = view->mapWin->validStations;
        const int n = valid.size();
        const QString title = QStringLiteral("Delete Station Subset");
        if (n > 0 && !mayDeleteStations(w, collection, title, n))
            return;
        bool keepAsking = true;
        if (w.yesNoQuery(QStringLiteral("Confirm Station Delete"),
                         QStringLiteral("Really want to delete %1 stations?").arg(n), &keepAsking, S::Yes, true)
            != S::Yes)
            return;
        std::vector<int> ids(n);
        for (int i = 0; i < n; ++i)
            ids[i] = valid.stationId(i);
        const QString comment = view->stationFilter ? view->stationFilter->toXml() : QString();
        int k = 0;
        {
            RWaitMessage wait(&w, QStringLiteral("Deleting stations."), false);
            k = collection->deleteStations(ids.data(), n, true, true, comment);
        }
        if (k > 0) {
            if (view->stationFilter)
                view->stationFilter->relax();
            view->setFullDomain(true, false);
            recomputeMap(view);
            redrawModified(w);
        } else if (n > 0) {
            reportNoDeletion(w, collection, title, n);
        }
    });
    w.setCommandHandler(CommandId::CollectionDataVariables, [&w] { editVariableProperties(w, true, false); });
    w.setCommandHandler(CommandId::DataVariableProperties, [&w] { editVariableProperties(w, true, true); });
    w.setCommandHandler(CommandId::CollectionMetaVariables, [&w] { editVariableProperties(w, false, false); });
    w.setCommandHandler(CommandId::MetaVariableProperties, [&w] { editVariableProperties(w, false, true); });
    w.setCommandHandler(CommandId::IdentifyKeyVariables, [&w] {
        RCollection* collection = w.currentCollection();
        if (!collection)
            return;
        bool changed = false;
        if (!w.identifyKeyVarsDlg(collection, &changed))
            return;
        if (changed && w.collectionManager())
            w.collectionManager()->respondToVarSetChange();
        w.setDockWidgetStale(2);
        redraw(w);
    });
    w.setCommandHandler(CommandId::AddLogFileComment, [&w] {
        if (w.currentCollection())
            w.addLogFileCommentDlg();
    });
    w.setCommandHandler(CommandId::ClearNetCdfCache, [&w] {
        RCollection* collection = w.currentCollection();
        auto* reader = collection ? dynamic_cast<RNetCdfFileReader*>(collection->ncFileReader()) : nullptr;
        if (!reader)
            return;
        if (RNcCache* cache = reader->readCache())
            cache->clear();
        reloadAllWindows(w.currentView());
        redrawModified(w);
    });
    w.setCommandHandler(CommandId::ChangePassword, [&w] {
        if (w.currentCollection())
            w.changePasswordDlg();
    });
    w.setCommandHandler(CommandId::ConvertToQelcf6, [&w] { changeToCf6(w); });
    w.setCommandHandler(CommandId::NetCdfSetup, [&w] {
        RCollection* collection = w.currentCollection();
        if (!collection || !w.collectionManager())
            return;
        // A copy: opening closes the collection the path came from.
        const QString path = collection->filePath();
        w.collectionManager()->openCollection(path, QString(), QEL::ReadWrite);
    });
}
