#include "manager/RCollectionManager.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"
#include "views/RViewHistory.h"

RCollectionManager::RCollectionManager(RProgress* progress, RMainWindowServices* mainWindow)
    : progress(progress), mainWindow(mainWindow)
{
}

RCollectionManager::~RCollectionManager()
{
    closeCollection(true, false);
}

bool RCollectionManager::isCollectionOpen() const
{
    return current && current->isOpen();
}

QEL::Status RCollectionManager::createCollection(QString& path, QELCollectionInfo* info, bool allowEditing)
{
    (void)allowEditing;
    if (!info || path.isEmpty())
        return QEL::BadParameter;
    RCollection made(path, QString(), progress);
    return made.createCollection(*info);
}

bool RCollectionManager::openCollection(const QString& path, const QString& viewSpecification,
                                        QEL::AccessMode mode)
{
    closeCollection(true, false);
    auto* opened = new RCollection(path, QString(), progress);
    const QEL::Status status = opened->open(mode);
    if ((status != QEL::NoErr && status != QEL::CollReadOnly) || !opened->isOpen()) {
        delete opened;
        return false;
    }
    opened->loadCollectionInventory(false, true);
    current = opened;
    viewSpec = viewSpecification;
    if (mainWindow) {
        auto* made = new RView(mainWindow, current, viewSpec);
        appendView(made, made->fileName().isEmpty() ? current->name() : made->fileName());
    }
    return true;
}

void RCollectionManager::closeCollection(bool doNotAsk, bool keepTabs)
{
    (void)doNotAsk;
    // Views refer to the collection: they go first.
    for (RView*& v : views) {
        delete v;
        v = nullptr;
    }
    currentPosition = -1;
    if (!keepTabs) {
        names.clear();
        views.clear();
    }
    if (!current)
        return;
    current->close();
    delete current;
    current = nullptr;
}

void RCollectionManager::appendView(RView* v, const QString& name)
{
    names << name;
    views << v;
    if (v && !currentView())
        setCurrentView(views.size() - 1);
}

void RCollectionManager::closeView(const QString& name)
{
    RView* shown = currentView();
    for (int i = names.size() - 1; i >= 0; --i) {
        if (names.at(i) != name)
            continue;
        if (views.at(i) == shown)
            shown = nullptr;
        delete views.takeAt(i);
        names.removeAt(i);
    }
    currentPosition = shown ? views.indexOf(shown) : -1;
}

bool RCollectionManager::updateViewName(RView* v, const QString& oldName)
{
    for (int i = 0; i < names.size(); ++i) {
        if (views.at(i) == v && v && names.at(i) == oldName) {
            names[i] = v->fileName();
            return true;
        }
    }
    return false;
}

RView* RCollectionManager::view(const QString& name) const
{
    const int i = names.indexOf(name);
    return i < 0 ? nullptr : views.at(i);
}

RView* RCollectionManager::currentView() const
{
    return currentPosition >= 0 && currentPosition < views.size() ? views.at(currentPosition) : nullptr;
}

bool RCollectionManager::setCurrentView(int position)
{
    if (position < 0 || position >= views.size() || !views.at(position))
        return false;
    currentPosition = position;
    RView* v = views.at(position);
    lendCurrentDerivedVarSet();
    if (v->history)
        v->history->setupUndoRedoMenus();
    v->paint(-1, true);
    return true;
}

void RCollectionManager::reloadViews(int mapAction, int windowAction, RDataWindow::WindowScope scope,
                                     const RVarIdentifier& variable)
{
    for (RView* v : qAsConst(views)) {
        if (!v)
            continue;
        if (mapAction >= 0 && v->mapWin)
            v->mapWin->setToDo(static_cast<RMapWindow::MapAction>(mapAction));
        if (windowAction >= 0)
            v->dwRequest(static_cast<RDataWindow::WindowAction>(windowAction), scope, variable);
    }
    if (RView* v = currentView())
        v->paint(-1, true);
}

void RCollectionManager::lendCurrentDerivedVarSet()
{
    RView* v = currentView();
    if (v && v->collection)
        v->collection->setDerivedVarSet(v->drvdVarSet);
}
