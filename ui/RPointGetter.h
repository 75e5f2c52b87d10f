#pragma once

#include "util/AppStatus.h"
#include "util/host/RMainWindowServices.h"

#include <QObject>
#include <QPointer>
#include <QPolygon>
#include <QRect>
#include <QString>

#include <memory>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QPainter;
class QPixmap;
class QWidget;
class RAaSwitcher;
class RClipSwitcher;
class RDrawingSurface;
class RRubberShapePainter;
class RWindow;

// The mouse tool that collects points or the vertices of a polygon or polyline on one window of
// the canvas: a left click fixes a point, a right click removes the fixed point nearest to it, a
// double click, Return, Enter or the last allowed point ends, Escape ends without points. The
// growing shape is drawn as a rubber shape into the canvas picture and the point count with the
// coordinates under the mouse go to the status bar. It lives on the heap as the canvas widget's
// child and event filter, emits gotPoints once and then deletes itself. A window installed that
// scripts canvas tools gives the points instead of the mouse.
class RPointGetter : public QObject
{
    Q_OBJECT
public:
    // x and y must hold maxPoints values. presetCount points of x and y are fixed at the start.
    // Clicks count only inside area (the whole picture when null). The application status is
    // status until the tool ends; the shape is drawn in the palette colour of the window's colour
    // scale, filled with it at alpha opacity (0..255) when closed. The caller connects gotPoints
    // right after and never deletes the tool.
    static RPointGetter* instance(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints,
                                  int presetCount, QPixmap* picture, QPainter* painter, const QRect& area,
                                  QFlags<AppStatus::StatusID> status, bool closed, int colorIndex, int opacity);
    // The tool a window starts for code below it: picking points, none preset, its labels and
    // decimals set and its result going to done.
    static RPointGetter* start(const RMainWindowServices::CanvasTool& tool, double* x, double* y, int maxPoints,
                               const QRect& area, bool closed, int colorIndex, int opacity,
                               const RMainWindowServices::PointsDone& done);
    ~RPointGetter() override;

    // The instruction label (its text comes back when the tool is deleted) and the label of the
    // count and the coordinates under the mouse with the decimals; either may be null.
    void setNotifier(QLabel* statusLabel, QLabel* liveLabel, int xDecimals, int yDecimals);
    void setStyle(int colorIndex, int opacity, bool closed);
    // The arrays of the result and the number of points in them fixed at the start.
    void initPoly(double* x, double* y, int presetCount);
    // Return and Enter end the input, Escape ends it without points.
    void kyReleaseEvent(QKeyEvent* event);
    // Fixed points so far.
    int pointCount() const { return count; }

    static constexpr const char* instructionText
        = "Get Points:   L-MSE add point,  R-MSE delete point,  ENTER accept,  ESC abort";

signals:
    void gotPoints(RPointGetter* getter, double* x, double* y, int nPoints);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    RPointGetter(QWidget* widget, RWindow* window, double* x, double* y, int maxPoints, int presetCount,
                 QPixmap* picture, QPainter* painter, const QRect& area, QFlags<AppStatus::StatusID> status,
                 bool closed, int colorIndex, int opacity);
    // The picture pixel under the mouse.
    QPoint picturePixel(const QMouseEvent* event) const;
    void mseReleaseEvent(QMouseEvent* event);
    void mseMoveEvent(QMouseEvent* event);
    void drawPolygon();
    void updateWidget();
    // Picture pixels to the window's user coordinates, through the projector's inverse.
    void userFromPixel(const QPoint& pixel, double& x, double& y) const;
    // False for a point the projector rejects.
    bool pixelFromUser(double x, double y, QPoint& pixel) const;
    // Ends the tool: the points so far, or the count given by a script, to gotPoints.
    void finish();
    void deliver(bool convertPolygon);
    // The scripted window's answer in place of the mouse.
    void answerFromScript(RMainWindowServices* script);

    QWidget* widget;
    RWindow* window;
    QPainter* painter;
    QPixmap* picture;
    QRect activeRect;
    std::unique_ptr<RRubberShapePainter> rubberPainter;
    std::unique_ptr<RAaSwitcher> aaSwitch;
    std::unique_ptr<RClipSwitcher> clipSwitch;
    // The canvas that lends its painter; it keeps the painter open while the tool draws with it.
    RDrawingSurface* surface = nullptr;
    AppStatus::ID savedStatus;
    QString savedText;
    bool textSaved = false;
    QPointer<QLabel> statusLabel;
    QPointer<QLabel> liveLabel;
    int xDecimals = 2;
    int yDecimals = 2;
    double pixelRatio = 1;
    int maximum = 0;
    bool closed = false;
    // Picture pixels: the fixed vertices followed by the one that follows the mouse.
    QPolygon polygon;
    int count = 0;
    double* xs = nullptr;
    double* ys = nullptr;
    bool active = true;
    bool cursorPushed = false;
    bool hadMouseTracking = false;
    bool finished = false;
};
