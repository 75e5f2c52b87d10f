#pragma once

#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <QObject>
#include <QString>

class RCollection;
class RProgress;

// The driver of one import run: it makes one reader per file and gives every reader the run's
// memory arena, target collection, private temporary folder, message list and progress reporter.
// Its readers must be deleted before it.
class RImporter : public QObject
{
    Q_OBJECT
public:
    // The private folder is "qel_import/" inside runTmpDirPath (the current folder when that is
    // empty, the system's temporary folder when it is no folder), emptied and made afresh: only
    // one importer exists at a time. progress is not owned and may be null.
    explicit RImporter(const QString& runTmpDirPath, RProgress* progress = nullptr);
    // Removes the private folder with everything in it.
    ~RImporter() override;

    // Absolute, ending with "/"; archives are unpacked and converted copies made below it.
    const QString& importTmpDirPath() const { return importTmpDir; }
    RMemArea* memArea() { return &memory; }
    RMessageList* messageList() { return &messages; }
    // Null when the run reports no progress.
    RProgress* progressHandler() const { return progress; }
    // Null until the run opens a target.
    RCollection* collection() const { return target; }
    RCollection* currentTargetCollection() const { return target; }

private:
    RProgress* progress;
    QString importTmpDir;
    RMemArea memory;
    RMessageList messages;
    RCollection* target = nullptr;
};
