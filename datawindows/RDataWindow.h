#pragma once

#include "datawindows/RVarIdentifier.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"

#include <QBitArray>
#include <QObject>

class RCollection;
class RView;

// A data window of a view: one plot of the samples of a set of stations. This form holds what the
// view addresses in its windows: the scope, the axis variables and the pending update steps.
class RDataWindow : public QObject, public RWindow, public RGObject
{
    Q_OBJECT
public:
    // Stored in view files as numbers; AnyScope only selects windows and is never a window's scope.
    enum WindowScope : int { STATION = 0, SCATTER = 1, SECTION = 2, SURFACE = 3, AnyScope = 4 };
    Q_ENUM(WindowScope)
    // Ordered update steps: requesting one also requests every later one.
    enum WindowAction : int { LoadData = 0, Statistics = 1, GridSetup = 2, FieldEstimation = 3, EndOfSteps = 4 };

    // A page-sized window on the view's canvas window, without axis variables.
    RDataWindow(RView* view, RCollection* collection, WindowScope scope);

    // -1 only erases; above 4 nothing. Steps action to 4 become pending and the window is erased,
    // except for step 4 alone.
    void setToDo(WindowAction action);
    // Clears steps 0 to action; a negative action does nothing.
    void setDone(WindowAction action);
    bool isToDo(WindowAction action) const;

    // The missing identifier for an axis other than X, Y and Z.
    RVarIdentifier axisVarIdentifier(RProjector::AxisID axis) const;
    // The first axis (X, Y, Z) showing the identifier, -1 when none does.
    int axisID(const RVarIdentifier& identifier) const;
    // The axis range is taken from the data again at the next drawing.
    void invalidateAxisRange(RProjector::AxisID axis);

    void capture(QPixmap* pixmap, RWindow* window) override;
    RGObject* createClone(RWindow* window) override;
    RGObject* createCopy(RWindow* window) override;
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow* window) override;
    // Also clears the drawn flag, so that the current station is not highlighted over nothing.
    void erase() override;
    // Windows are stored in view files, not in graphics-object files.
    void save(FILE* file, RWindow* window) override;
    bool translate(int dx, int dy, RWindow* window) override;

    RView* view = nullptr;
    RCollection* collection = nullptr;
    WindowScope scope = STATION;
    RVarIdentifier xVar {QEL::missINT32, RVarIdentifier::DataVar};
    RVarIdentifier yVar {QEL::missINT32, RVarIdentifier::DataVar};
    RVarIdentifier zVar {QEL::missINT32, RVarIdentifier::DataVar};
    // Bit n for WindowAction n; all pending at construction.
    QBitArray pendingSteps;
    // X, Y, Z: the ranges to be taken anew from the data.
    QBitArray invalidRanges;
};
