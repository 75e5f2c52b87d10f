#pragma once

#include "ui/RDialog.h"

#include <QList>
#include <QStringList>
#include <QVector>

class QListWidget;
class RMainWindowServices;
class RSymbolSet;
class RView;

// Builds symbol sets of chosen data for one window of the current view: every set is a list of
// positions in the window's user coordinates with a name. The dialog owns the sets it built until
// extendedExec hands them over.
class DlgSymbolSetSelect : public RDialog
{
public:
    // windowId: the window the sets belong to (-1 the canvas, 0 the map, 1..n data windows).
    explicit DlgSymbolSetSelect(RMainWindowServices* mainWindow, int windowId = -1);
    ~DlgSymbolSetSelect() override;
    QString dialogName() const override { return QStringLiteral("DlgSymbolSetSelect"); }

    // Runs the dialog; the sets built, named by their entries and listed in legends, which the
    // caller then owns. Empty, with every set deleted, when cancelled.
    QList<RSymbolSet*> extendedExec();
    // A new set of the points under the name; none without points or with lists of unequal length.
    RSymbolSet* addSet(const QVector<double>& x, const QVector<double>& y, const QString& name);
    // Deletes the set at a position; false outside the list.
    bool removeSet(int index);
    void accept() override;

    RView* view = nullptr;
    int windowId;
    // Entry i of names belongs to set i.
    QList<RSymbolSet*> sets;
    QStringList names;

private:
    QListWidget* selectedList = nullptr;
};
