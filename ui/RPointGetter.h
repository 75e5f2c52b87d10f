#pragma once

#include "util/AppStatus.h"
#include "util/host/RMainWindowServices.h"

#include <QObject>
#include <QRect>
#include <QVector>

class QLabel;
class QPainter;
class QPixmap;
class QWidget;
class RWindow;

// The mouse tool that collects points in a window's user coordinates on the canvas: a click
// adds a point inside the area, a right click, a double click, Enter or the last allowed point
// ends, Escape ends without points. When a window is installed that answers questions, it
// gives the points instead. It lives on the heap, emits gotPoints once and then deletes itself.
class RPointGetter : public QObject
{
    Q_OBJECT
public:
    // x and y must hold maxPoints values; the application status is status until the tool ends.
    static RPointGetter* instance(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints, int mode,
                                  QPixmap* pixmap, QPainter* painter, const QRect& area,
                                  QFlags<AppStatus::StatusID> status, bool closed, int color, int alpha);
    // The tool a window starts for code below it: picking points, mode 0, its labels and
    // decimals set and its result going to done.
    static RPointGetter* start(const RMainWindowServices::CanvasTool& tool, double* x, double* y, int maxPoints,
                               const QRect& area, bool closed, int color, int alpha,
                               const RMainWindowServices::PointsDone& done);
    // The instruction label, and the label of the point count with the last coordinates given
    // with the decimals.
    void setNotifier(QLabel* instructions, QLabel* coordinates, int xDecimals, int yDecimals);
    int pointCount() const { return count; }
    // Ends the tool: emits gotPoints with the points so far and deletes it later.
    void finish(bool keepPoints);

signals:
    void gotPoints(RPointGetter* getter, double* x, double* y, int n);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RPointGetter(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints, const QRect& area,
                 QFlags<AppStatus::StatusID> status, bool closed);
    bool addPixel(const QPoint& pixel);
    void showCount();

    QWidget* widget;
    RWindow* window;
    double* xs;
    double* ys;
    int maxPoints;
    QRect area;
    bool closed;
    int count = 0;
    bool finished = false;
    AppStatus::ID statusBefore;
    QLabel* instructionLabel = nullptr;
    QLabel* coordinateLabel = nullptr;
    int xDecimals = 2;
    int yDecimals = 2;
};
