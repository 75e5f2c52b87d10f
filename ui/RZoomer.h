#pragma once

#include "util/AppStatus.h"
#include "util/host/RMainWindowServices.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>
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
class RColorBar;
class RDrawingSurface;
class RRubberShapePainter;
class RWindow;

// The mouse tools that outline a rectangle on one window of the canvas and hand it to the caller
// in the window's projected coordinates: x and width along the left-to-right axis, y the upper
// edge and height down to the lower one (negative on an upward y axis). The rectangle is drawn as
// a rubber shape into the canvas picture; the tool lives on the heap as the canvas widget's child
// and event filter, emits zoomFinished once and then deletes itself. An aborted rectangle is
// QRectF(-1e10, -1e10, 0, 0). A window installed that scripts canvas tools gives the two corners
// instead of the mouse.
//
// RZoomer is the quick zoom: the second corner follows the mouse and any button release ends.
class RZoomer : public QObject
{
    Q_OBJECT
public:
    // (x1, y1) and (x2, y2) are the first and second corner in projected coordinates. The
    // application status is status until the tool ends.
    static RZoomer* instance(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                             QPixmap* picture, QPainter* painter, QFlags<AppStatus::StatusID> status);
    ~RZoomer() override;

    // The instruction label (its text comes back when the tool is deleted) and the label of the
    // live range; either may be null.
    void setNotifyer(QLabel* statusLabel, QLabel* liveLabel);
    // The corners anew from projected coordinates.
    void initZoomRect(double x1, double y1, double x2, double y2);
    // Orders the corners, A upper left and B lower right, at least one pixel apart.
    void validateZoomRect();
    // Return and Enter accept, Escape aborts.
    void kyReleaseEvent(QKeyEvent* event);

    virtual void drawZoomRect();
    virtual void mseMoveEvent(QMouseEvent* event);
    virtual void msePressEvent(QMouseEvent* event);
    virtual void mseReleaseEvent(QMouseEvent* event);
    // The corners as a rectangle in the window's projected coordinates; orders them first.
    virtual void retrieveZoomRect(QRectF& rect);

    static constexpr const char* instructionText = "Zooming:   L-MSE drag,  ENTER accept,  ESC abort";
    static QRectF abortedRect();

signals:
    void zoomFinished(RWindow* pWin, QRectF rect);

protected:
    RZoomer(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2, QPixmap* picture,
            QPainter* painter, QFlags<AppStatus::StatusID> status);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The picture pixel under the mouse.
    QPoint picturePixel(const QMouseEvent* event) const;
    void abort();
    bool isAborted() const;
    void updateWidget();
    // The scripted window's corners in place of the mouse.
    void answerFromScript(RMainWindowServices* script);
    // The box from corner A to corner B.
    void drawBox(int style);
    // Rounded to the decimals, six significant digits.
    static QString liveNumber(double value, int decimals);

    RWindow* window;
    QWidget* widget;
    std::unique_ptr<RRubberShapePainter> rubberPainter;
    QPointer<QLabel> liveLabel;
    QPointer<QLabel> statusLabel;
    QString savedText;
    bool textSaved = false;
    double pixelRatio = 1;
    bool active = true;
    // Picture pixels.
    int ax = 0;
    int bx = 0;
    int by = 0;
    int ay = 0;
    QColor penColor = Qt::red;
    int penWidth = 1;
    QPainter* painter;
    QPixmap* picture;
    std::unique_ptr<RAaSwitcher> aaSwitch;
    std::unique_ptr<RClipSwitcher> clipSwitch;
    AppStatus::ID savedStatus;

private:
    void finish();
    void release();

    RDrawingSurface* surface = nullptr;
    bool hadMouseTracking = false;
    bool finished = false;
};

// The zoom of a data window or the map, and the rectangles of objects and domains: the corners,
// the edge middles and the inside are dragged with the left button; Return, Enter or a double
// click accepts, Escape or a right click aborts. The live label shows the lower-left and
// upper-right corners, in longitude and latitude on a map.
class RZoomerNormal : public RZoomer
{
    Q_OBJECT
public:
    // (x1, y1) the upper-left and (x2, y2) the lower-right corner on screen, in projected
    // coordinates.
    static RZoomerNormal* instance(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2,
                                   QPixmap* picture, QPainter* painter, QFlags<AppStatus::StatusID> status);
    // The tool a window starts for code below it: zooming, its labels and decimals set and its
    // result going to done.
    static RZoomerNormal* start(const RMainWindowServices::CanvasTool& tool, double x1, double y1, double x2, double y2,
                                const RMainWindowServices::RectDone& done);
    ~RZoomerNormal() override;

    // Of the live corners; 3 each by default.
    void setDecimalCounts(int xDecimals, int yDecimals);

    void drawZoomRect() override;
    void mseMoveEvent(QMouseEvent* event) override;
    void msePressEvent(QMouseEvent* event) override;
    void mseReleaseEvent(QMouseEvent* event) override;

protected:
    // style is a RubberShapeStyle: which edges and corners can be dragged.
    RZoomerNormal(QWidget* widget, RWindow* window, double x1, double y1, double x2, double y2, QPixmap* picture,
                  QPainter* painter, QFlags<AppStatus::StatusID> status, int style);
    // The part under the mouse: 0 none, 1 to 4 the lower-left, upper-right, lower-right and
    // upper-left corner, 5 to 8 the upper, left, lower and right edge, 9 the inside.
    void setSpot(int x, int y);
    void adjustRect(int x, int y);
    void showSpotCursor();

    int xDecimals = 3;
    int yDecimals = 3;
    int style = 3;
    int tolerance = 4;
    int spot = 0;
    int lastX = 0;
    int lastY = 0;
};

// A new value range on a window's colour bar: only the two ends along the bar can be dragged, or
// the range moved along it. The rectangle it reports holds the range: y the value at the bar's far
// end, y + height the value at its near end.
class RZoomerZ : public RZoomerNormal
{
    Q_OBJECT
public:
    // The bar's rectangle covering the values z1 to z2.
    static RZoomerZ* instance(QWidget* widget, RColorBar* bar, double z1, double z2, QPixmap* picture,
                              QPainter* painter, QFlags<AppStatus::StatusID> status);

    // Of the live range.
    void setDecimalCounts(int decimals);

    void drawZoomRect() override;
    void retrieveZoomRect(QRectF& rect) override;

private:
    RZoomerZ(QWidget* widget, RWindow* window, int orientation, double x1, double y1, double x2, double y2,
             double barStart, double lowerValue, double valuesPerUnit, QPixmap* picture, QPainter* painter,
             QFlags<AppStatus::StatusID> status);

    // 0 vertical, 1 horizontal.
    int orientation = 0;
    // Along the bar's axis in projected coordinates.
    double barStart = 0;
    double lowerValue = 0;
    double valuesPerUnit = 0;
};
