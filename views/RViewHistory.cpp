#include "views/RViewHistory.h"

RViewHistory::RViewHistory(const SnapshotCallback& snapshot, bool lost) : snapshotCb(snapshot), stepsLost(lost)
{
    retrieveViewSnapshot();
}

void RViewHistory::addUndoStep(const QString& memo)
{
    if (current.isEmpty())
        return;
    if (undoSteps.size() >= maxUndoSteps) {
        undoSteps.removeFirst();
        stepsLost = true;
    }
    // The current snapshot is replaced below, so the step may share it.
    undoSteps.append(qMakePair(memo, current));
    redoSteps.clear();
    retrieveViewSnapshot();
    setupUndoRedoMenus();
}

void RViewHistory::undo(int n)
{
    move(n, undoSteps, redoSteps);
    setupUndoRedoMenus();
}

void RViewHistory::redo(int n)
{
    move(n, redoSteps, undoSteps);
    setupUndoRedoMenus();
}

void RViewHistory::move(int n, StepList& source, StepList& target)
{
    if (n < 1 || source.size() < n)
        return;
    // A step moved across holds the state on the other side of its change: the document of the
    // step taken before it, or the current one for the first.
    QList<QByteArray> documents {current};
    QStringList memos;
    QByteArray last;
    for (int i = 0; i < n; ++i) {
        const Step step = source.takeLast();
        memos.append(step.first);
        if (i < n - 1)
            documents.append(step.second);
        last = step.second;
    }
    for (int i = 0; i < n; ++i)
        target.append(qMakePair(memos.at(i), documents.at(i)));
    current = last;
}

void RViewHistory::setMenuSetupCb(const MenuSetupCallback& callback)
{
    menuSetupCb = callback;
    setupUndoRedoMenus();
}

void RViewHistory::setupUndoRedoMenus() const
{
    if (menuSetupCb)
        menuSetupCb(memosFrom(redoSteps), memosFrom(undoSteps));
}

QStringList RViewHistory::memosFrom(const StepList& steps)
{
    QStringList memos;
    memos.reserve(steps.size());
    for (const Step& step : steps)
        memos.append(step.first);
    return memos;
}

QDomDocument RViewHistory::getViewSnapshot() const
{
    return unpacked(current);
}

QByteArray RViewHistory::packed(const QDomDocument& document)
{
    if (document.isNull())
        return QByteArray();
    // No indentation: the parser drops whitespace between elements anyway.
    return qCompress(document.toByteArray(-1));
}

QDomDocument RViewHistory::unpacked(const QByteArray& bytes)
{
    QDomDocument document;
    if (!bytes.isEmpty())
        document.setContent(qUncompress(bytes));
    return document;
}

void RViewHistory::retrieveViewSnapshot()
{
    current = snapshotCb ? packed(snapshotCb()) : QByteArray();
}
