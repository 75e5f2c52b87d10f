#pragma once

#include "util/QEL.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RVarIdentifier.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QELCollectionInfo;
class RCollection;
class RImporter;
class RMainWindowServices;
class RProgress;
class RView;

// The document controller of the main window: it owns the one open collection and the views
// that show it, one tab each, and knows which view is current. The current view lends its
// derived variables to the collection. Walks over the views go in tab-name order.
class RCollectionManager : public QObject
{
    Q_OBJECT

public:
    // Without a window nothing is shown and every question takes its default answer.
    explicit RCollectionManager(RMainWindowServices* mainWindow = nullptr);
    ~RCollectionManager() override;
    RCollectionManager(const RCollectionManager&) = delete;
    RCollectionManager& operator=(const RCollectionManager&) = delete;

    // The titles of the built-in collection templates; empty for an id without one.
    void setCollectionTemplateTitles();
    QString collectionTemplateTitle(int templateId) const;

    bool isCollectionOpen() const;
    // A netCDF-backed collection read from a remote address.
    bool isCollectionRemote() const;
    // The current collection; null when none is open.
    RCollection* collection() const { return current; }

    // Creates a new collection file from the description at path (which stays as given).
    QEL::Status createCollection(QString& path, QELCollectionInfo* info, bool allowEditing);
    // Closes the open collection and opens the collection file, netCDF file or remote netCDF
    // address in a first view of the specification (a view file, a layout name between dollar
    // signs, or empty for the last view); true when it is open and shown. A path that does not
    // exist or is of no known kind leaves the open collection as it was.
    bool openCollection(const QString& path, const QString& viewSpecification, QEL::AccessMode mode);
    // Closes the collection with its views; the current view is saved without a question (into
    // its tilde copy when its file exists) and, with rememberView, recorded as the last view.
    // False only when the question about the other modified views is cancelled. True without
    // closing anything when no view is current.
    bool closeCollection(bool doNotAsk, bool rememberView);
    // Closes the collection without saving its current view and deletes its files.
    QEL::Status closeAndRemoveCollection();
    // Imports a data file that is no collection into a new collection; true when one is open then.
    bool openDataFile(const QString& path);
    // Before an operation closes the collection without asking: outside batch mode the modified
    // views other than the current one are offered for saving. False for Cancel (nothing
    // changed); Yes writes them to their own files, No leaves them to be dropped.
    bool offerOtherViewsSave(const QString& title);
    // The sort-and-condense offer is made above this sorting or storage state.
    static bool isPoorlySorted(double sortingState, double storageState);

    // A view of the specification, derived from the current view for a built-in layout unless
    // noDerivation; becomes current.
    RView* appendView(const QString& viewSpecification, const QString& tabName, bool noDerivation);
    // The manager takes the view; its tab name is made unique and its file path follows it. A
    // null view is a tab shown by others (the importer's): never current, skipped by every walk.
    RView* appendView(RView* view, const QString& tabName);
    RView* appendView(const QString& tabName) { return appendView(nullptr, tabName); }
    // The unique tab name for the wanted one; the view's file path becomes its directory, the
    // name and ".xview".
    QString uniqueViewName(RView* view, const QString& wantedName);
    // The view made current, or null for a name without view.
    RView* selectView(const QString& tabName);
    // False when no view has that name. When the current view closes, the first remaining one in
    // tab-name order becomes current; otherwise none is current afterwards.
    bool closeView(const QString& tabName);
    // The tab names of the modified views, in tab-name order.
    QStringList modifiedViewNames(bool excludeCurrent) const;
    // The view's tab follows its file name after another view file was loaded into it.
    void updateViewName(RView* view, const QString& oldName);
    // Writes the current view to the path (".xview" appended when missing); its tab follows.
    void saveCurrentViewAs(QString& path);
    // View files the user picks, each a new view.
    void loadViews();
    // Every view reloads: the map from mapAction and the data windows of the scope showing the
    // variable (any with QEL::missINT32) from windowAction; negative actions request nothing.
    void reloadViews(int mapAction = 0, int windowAction = RDataWindow::LoadData,
                     RDataWindow::WindowScope scope = RDataWindow::AnyScope,
                     const RVarIdentifier& variable = RVarIdentifier(QEL::missINT32, RVarIdentifier::DataVar));
    // View files of another collection the user picks, moved to the open one; their number.
    int inheritViewFilesFrom(const QString& otherCollectionPath);
    // The root attribute "collection" of each parseable view file becomes the collection's name.
    static void setCollectionNameInViewFiles(const QStringList& viewFiles, const QString& collectionPath);

    // The tab names, in tab-name order.
    QStringList viewNames() const { return views.keys(); }
    // Null for a tab without view or a name without tab.
    RView* view(const QString& name) const { return views.value(name, nullptr); }
    RView* currentView() const { return currView; }
    QString currentViewName() const { return currViewName; }
    // After views of another collection were taken over: the current view's set again.
    void lendCurrentDerivedVarSet();
    // Asks for a file and the options, then writes the history records of the current view's
    // valid stations or of its current station (RCollectionManagerHistory.cpp).
    void exportHistory();

public slots:
    void onCanvasSizeChanged(int newWidth, int newHeight);

private:
    RMainWindowServices* window() const;
    RProgress* progress() const;
    // The collection goes before its netCDF importer, whose reader the storage holds.
    void deleteCollection();

    RMainWindowServices* mainWindow;
    // Stands for the window in a run without one.
    std::unique_ptr<RMainWindowServices> headless;
    RCollection* current = nullptr;
    // The netCDF engine's importer of the open collection, or none.
    std::unique_ptr<RImporter> ncImporter;
    QMap<QString, RView*> views;
    RView* currView = nullptr;
    QString currViewName;
    QMap<int, QString> templateTitles;
};
