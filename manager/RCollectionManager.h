#pragma once

#include "collection/QEL.h"

#include <QString>
#include <QStringList>

class QELCollectionInfo;
class RCollection;
class RProgress;

// The document controller in its least form: it owns the one open collection and the names of
// its view tabs. Views themselves are not made here yet; a view specification is kept only.
class RCollectionManager
{
public:
    explicit RCollectionManager(RProgress* progress = nullptr);
    ~RCollectionManager();
    RCollectionManager(const RCollectionManager&) = delete;
    RCollectionManager& operator=(const RCollectionManager&) = delete;

    bool isCollectionOpen() const;
    // The current collection; null when none is open.
    RCollection* collection() const { return current; }

    // Creates a new collection file from the description at path (which stays as given).
    QEL::Status createCollection(QString& path, QELCollectionInfo* info, bool allowEditing);
    // Closes the current collection first; true when the new one opened with some access. Its
    // inventory is loaded, so that station matching sees every station.
    bool openCollection(const QString& path, const QString& viewSpecification, QEL::AccessMode mode);
    // Never asks: there are no unsaved views to offer yet.
    void closeCollection(bool doNotAsk = true, bool keepTabs = false);

    void appendView(const QString& name);
    // Removes every tab of that name.
    void closeView(const QString& name);
    const QStringList& viewNames() const { return views; }
    // Every view reloads; nothing to do while views are names only.
    void reloadViews() { }

private:
    RProgress* progress;
    RCollection* current = nullptr;
    QString viewSpec;
    QStringList views;
};
