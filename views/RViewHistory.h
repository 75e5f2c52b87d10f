#pragma once

#include "util/CBFunctor.h"

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The undo and redo history of a view: whole view documents, each with the memo of the change.
// An undo step holds the document from before its change, a redo step the one from after it;
// the last entry of each list is the next step. Documents are kept as their compressed XML text,
// a small part of what a parsed document takes, and parsed only when a step is applied.
class RViewHistory
{
public:
    using Step = QPair<QString, QByteArray>;
    using StepList = QList<Step>;
    // Called with the redo memos and the undo memos, each in list order.
    using MenuSetupCallback = CBFunctor2<const QStringList&, const QStringList&>;
    using SnapshotCallback = CBFunctor0wRet<QDomDocument>;

    // Matches the main window's undo menu (undo 1 to 20 steps).
    static constexpr int maxUndoSteps = 20;

    // The current snapshot is taken at once; stepsLost keeps the view counted as modified.
    RViewHistory(const SnapshotCallback& snapshot, bool stepsLost);
    RViewHistory(const RViewHistory&) = delete;
    RViewHistory& operator=(const RViewHistory&) = delete;

    // Records the current snapshot under the memo and takes a new one; nothing while the current
    // snapshot is null. The oldest step goes at the limit, and the redo steps are dropped.
    void addUndoStep(const QString& memo);
    // Move n steps, then set up the menus.
    void undo(int n);
    void redo(int n);
    // Moves n steps from the end of source to target; the document of the last step taken becomes
    // the current snapshot. Nothing when n < 1 or source holds fewer than n steps.
    void move(int n, StepList& source, StepList& target);

    void setMenuSetupCb(const MenuSetupCallback& callback);
    void setupUndoRedoMenus() const;
    static QStringList memosFrom(const StepList& steps);

    // The current snapshot parsed afresh, so that changing it cannot change the history.
    QDomDocument getViewSnapshot() const;
    // A document as the history keeps it, and back; a null document is kept as empty bytes.
    static QByteArray packed(const QDomDocument& document);
    static QDomDocument unpacked(const QByteArray& bytes);
    void retrieveViewSnapshot();
    // Steps were lost or undo steps exist.
    bool isModified() const { return stepsLost || !undoSteps.isEmpty(); }

    const StepList& undoList() const { return undoSteps; }
    const StepList& redoList() const { return redoSteps; }

private:
    QByteArray current;
    MenuSetupCallback menuSetupCb;
    SnapshotCallback snapshotCb;
    StepList redoSteps;
    StepList undoSteps;
    bool stepsLost;
};
