#pragma once

#include "util/QEL.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RVarIdentifier.h"

#include <QList>
#include <QString>
#include <QStringList>

class QELCollectionInfo;
class RCollection;
class RMainWindowServices;
class RProgress;
class RView;

// The document controller in its least form: it owns the one open collection and its view tabs,
// each a name with the view shown under it. The current view lends its derived variables to the
// collection.
class RCollectionManager
{
public:
    // Views are made for opened collections only with a main window.
    explicit RCollectionManager(RProgress* progress = nullptr, RMainWindowServices* mainWindow = nullptr);
    ~RCollectionManager();
    RCollectionManager(const RCollectionManager&) = delete;
    RCollectionManager& operator=(const RCollectionManager&) = delete;

    bool isCollectionOpen() const;
    // The current collection; null when none is open.
    RCollection* collection() const { return current; }

    // Creates a new collection file from the description at path (which stays as given).
    QEL::Status createCollection(QString& path, QELCollectionInfo* info, bool allowEditing);
    // Closes the current collection first; true when the new one opened with some access. Its
    // inventory is loaded, so that station matching sees every station. With a main window the
    // view of the specification becomes the first tab and the current view.
    bool openCollection(const QString& path, const QString& viewSpecification, QEL::AccessMode mode);
    // Deletes the views, then closes the collection; never asks. keepTabs keeps the tab names.
    void closeCollection(bool doNotAsk = true, bool keepTabs = false);

    // A tab of the name; the manager owns the view, which may be none (a tab shown by others).
    // The first view appended becomes current.
    void appendView(RView* view, const QString& name);
    void appendView(const QString& name) { appendView(nullptr, name); }
    // Removes every tab of that name and deletes its view.
    void closeView(const QString& name);
    // The tab of the view named oldName takes the view's current file name; false when none is.
    bool updateViewName(RView* view, const QString& oldName);
    const QStringList& viewNames() const { return names; }
    // Null for a tab without view or a name without tab.
    RView* view(const QString& name) const;
    RView* currentView() const;
    // Lends the view's derived variables to the collection, sets up the undo menus and redraws;
    // false for a position without view.
    bool setCurrentView(int position);
    // Every view reloads: the map from mapAction and the data windows of the scope showing the
    // variable (any with QEL::missINT32) from windowAction; negative actions request nothing.
    // The current view is redrawn.
    void reloadViews(int mapAction = 0, int windowAction = RDataWindow::LoadData,
                     RDataWindow::WindowScope scope = RDataWindow::AnyScope,
                     const RVarIdentifier& variable = RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
    // After views of another collection were taken over: the current view's set again.
    void lendCurrentDerivedVarSet();

private:
    RProgress* progress;
    RMainWindowServices* mainWindow;
    RCollection* current = nullptr;
    QString viewSpec;
    QStringList names;
    // Parallel to names.
    QList<RView*> views;
    int currentPosition = -1;
};
