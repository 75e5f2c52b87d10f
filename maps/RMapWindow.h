#pragma once

#include "datawindows/RValidStatSet.h"
#include "drawing/RWindow.h"

#include <QBitArray>
#include <QObject>

class RCollection;

// The station map window of a view: its drawing window and the pending update steps.
class RMapWindow : public QObject, public RWindow
{
    Q_OBJECT
public:
    // Ordered update steps; requesting one also requests every later one.
    enum MapAction : int {
        SelectStations = 0, // the valid stations are selected anew and the whole map redrawn
        DrawLater = 1
    };

    explicit RMapWindow(RWindow* parent, QObject* owner = nullptr);

    // Values other than 0 and 1 are ignored.
    void setToDo(MapAction action);
    // -1 is ignored.
    void setDone(MapAction action);
    bool isToDo(MapAction action) const;

    // Both steps are pending at construction.
    QBitArray pendingSteps;
    // The view's collection (not owned), through which the valid stations reach the inventory.
    RCollection* collection = nullptr;
    // The stations that passed the view's station filter at the last full station redraw.
    RValidStatSet validStations;
};
