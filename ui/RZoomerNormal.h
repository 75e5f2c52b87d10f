#pragma once

#include "util/AppStatus.h"
#include "util/host/RMainWindowServices.h"

#include <QObject>
#include <QPoint>
#include <QRectF>
#include <QString>

class QLabel;
class QPainter;
class QPixmap;
class QWidget;
class RWindow;

// The rubber rectangle on a window of the canvas: a left drag inside moves it, a left drag
// elsewhere spans a new one; Return, Enter or a double click accepts, Escape or a right click
// aborts. It emits zoomFinished once with the rectangle in the window's projected coordinates
// (x and width along the left-to-right axis, y the upper edge and height down to the lower one)
// or, when aborted, QRectF(-1e10, -1e10, 0, 0), then deletes itself. When a window is installed
// that answers questions, it gives the two corners instead.
class RZoomerNormal : public QObject
{
    Q_OBJECT
public:
    // (x1, y1) the upper-left and (x2, y2) the lower-right corner in projected coordinates; the
    // application status is status until the tool ends.
    static RZoomerNormal* instance(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                                   QPixmap* pixmap, QPainter* painter, QFlags<AppStatus::StatusID> status);
    // The tool a window starts for code below it: zooming, its labels and decimals set and its
    // result going to done.
    static RZoomerNormal* start(const RMainWindowServices::CanvasTool& tool, double x1, double y1, double x2,
                                double y2, const RMainWindowServices::RectDone& done);
    // The instruction label (its text comes back at the end) and the label of the live corners.
    void setNotifyer(QLabel* status, QLabel* live);
    void setDecimalCounts(int xDecimals, int yDecimals);
    // The rectangle as it stands, normalised to at least one pixel each way.
    QRectF zoomRect() const;
    // Ends the tool: emits zoomFinished with the rectangle, or the aborted one, and deletes it later.
    void finish(bool accepted);

    static constexpr const char* instructionText = "Zooming:   L-MSE drag,  ENTER accept,  ESC abort";

signals:
    void zoomFinished(RWindow* window, QRectF rect);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RZoomerNormal(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                  QFlags<AppStatus::StatusID> status);
    // Corner pixels ordered so that A is upper left and B lower right, at least one pixel apart.
    void normalise();
    static void normalised(QPoint& a, QPoint& b);
    void showCorners();

    QWidget* widget;
    RWindow* window;
    // Canvas pixels.
    QPoint cornerA;
    QPoint cornerB;
    QPoint lastDrag;
    bool moving = false;
    bool finished = false;
    AppStatus::ID statusBefore;
    QLabel* statusLabel = nullptr;
    QLabel* liveLabel = nullptr;
    QString savedText;
    int xDecimals = 3;
    int yDecimals = 3;
};
