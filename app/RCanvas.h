#pragma once

#include "drawing/GOIdentifier.h"
#include "drawing/RDrawingSurface.h"

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QWidget>

#include <QString>

#include <functional>
#include <memory>

class QDrag;
class QDropEvent;
class QLabel;
class QScrollArea;
class RMainWindow;
class RView;

// The drawing canvas of the main window: the display picture the views' windows are painted
// into, a work picture of the same size for drawing off screen, and the widget that shows the
// display picture. It usually lies in a scroll area.
class RCanvas : public QWidget, public RDrawingSurface
{
    Q_OBJECT
public:
    explicit RCanvas(QWidget* parent = nullptr, int width = 1000, int height = 800);
    // The main window's canvas: accepts drops, tracks the mouse and becomes the area's widget.
    RCanvas(RMainWindow* mainWindow, QScrollArea* area, int width, int height, QColor background);
    ~RCanvas() override;

    // Both pictures get the size, filled with the background colour.
    void resizeCanvas(int width, int height);
    // Both pictures anew at the size times the ratio (in device pixels), filled with the
    // background colour; any painter on the old ones is closed.
    void createPixmapAndPainter(const QSize& size, double ratio);
    void erase() override;
    void refresh() override;
    void refresh(const QRect& rect) override;
    // Scrolls the surrounding scroll area so that the window's centre is visible.
    void autoScroll(RWindow* window) override;
    // Brings the picture pixel into the middle of the visible area; only while the picture can be
    // dragged.
    void autoScroll(int x, int y);
    // A page position in cm.
    void autoScroll(float x, float y);

    QWidget* widget() override { return this; }
    QPixmap* displayPixmap() override { return &display; }
    QPixmap* workPixmap() override { return &workPicture(); }
    // The work picture.
    QPixmap* capturePixmap() override { return &workPicture(); }
    // The window and graphics objects under the pointer; nothing without a main window.
    void locateMouse() override;
    // Kept until the canvas repaints.
    QPainter* painter() override;
    // Nothing while the painter is held.
    void endPainting() override;
    void holdPainter(bool hold) override;

    // The window the canvas last scrolled to; null before.
    RWindow* scrolledTo = nullptr;

    // Set and read by the main window's menus: whether mouse tracking comes back on when the last
    // open menu closes.
    bool trackingRestore = false;
    // The window under the pointer: 0 the map, k data window k, -1 none or the canvas itself; -10
    // until the pointer was first located.
    int currentWinId = -10;
    // The graphics objects under the pointer, the current one first.
    QList<GOIdentifier> objectsUnderMouse;
    // (-2, -1, -1) when no object is under the pointer.
    GOIdentifier currentGObject() const
    {
        return objectsUnderMouse.isEmpty() ? GOIdentifier(-2, -1, -1) : objectsUnderMouse.first();
    }

    RView* currentView() const;
    // The drawing window of the current window id; the view's canvas window for a negative id.
    RWindow* currentWin() const;
    void setCurrentWinID(int id);
    // The pointer went to a dock: no window and no graphics object of the canvas is under it.
    void pointerLeftForDock();
    void setCurrentMousePressPosition(const QPoint& pos) { msePos = pressPos = pos; }
    bool setCurrentWinProperties();
    // True when the picture is larger than the scroll area's view of it.
    void setAllowDraggingFlag();
    bool draggingAllowed() const { return allowDragging; }
    // A widget position in picture pixels.
    QPoint toPicture(const QPointF& widgetPos) const;
    QPoint mousePosition() const { return msePos; }
    // Passed to every zoom: non-zero sets the new ranges in all data windows.
    int synchronizeAxisRanges = 1;
    double pixelRatio() const { return ratio; }
    // The area in widget coordinates a dragged graphics object may be dropped in.
    QRect dropRect() const { return dropRectangle; }

    // The mouse tools of the current window; each returns at once without a current view or
    // window, and ends in the slots below.
    void zoomCurrentWin();
    void zZoomCurrentWin();
    // 0.3 (in) or 3 (out) times the window's ranges, centred on the mouse position.
    void zoomAutoCurrentWin(bool zoomIn);
    // The rubber rectangle from the picture pixel.
    void zoomQuickCurrentWin(const QPoint& pixel);
    // Moves or resizes the current window on the page.
    void moveWindow();
    // The drag of the graphics object pressed at the widget position; returns when it ends.
    void dragGObject(const GOIdentifier& id, const QPoint& widgetPos);
    // The payload of a drag: the press position in widget pixels and the identifier, big-endian.
    static QByteArray dragPayload(const QPoint& widgetPos, const GOIdentifier& id);
    // False for a payload too short to hold both.
    static bool readDragPayload(const QByteArray& data, QPoint& widgetPos, GOIdentifier& id);
    static const QString mimeDragGObject;
    // Runs a started drag in place of QDrag::exec: the scripted seam of tests.
    std::function<void(QDrag*)> dragRunner;

public slots:
    void zoomFinish(RWindow* window, QRectF rect);
    void zZoomFinish(RWindow* window, QRectF rect);
    void moveWindowFinish(RWindow* window, QRectF rect);

signals:
    void changedCanvasSize(int width, int height);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int appStatus() const;
    // The current station and sample of the map and the data windows, the last window first.
    void drawHighlight(QPainter* painter);
    void startCanvasMove();
    // The scroll area given, or the one the canvas lies in.
    QScrollArea* area() const;
    // Picture pixels of a page position in cm, each clamped to -10000..10000.
    QPoint pagePixel(double x, double y) const;
    // The notifier labels of the mouse tools: panes 0 and 1.
    QLabel* statusPane(int pane) const;
    void finishZoom();
    // Whether the drag was started by this canvas.
    bool isOwnDrag(const QDropEvent* event) const;

    RMainWindow* mainWin = nullptr;
    QScrollArea* scrollArea = nullptr;
    double ratio = 1.0;
    QPoint msePos;
    QPoint lastMovePos;
    QPoint pressPos;
    // Summed in 64 bits: their squares overflow an int on long moves.
    qint64 moveTotalX = 0;
    qint64 moveTotalY = 0;
    bool allowDragging = false;
    int savedStatus = 0;
    QString savedStatusText;
    bool savedHighlight = true;
    QRect dropRectangle;
    bool ownDrag = false;
    // The window the move tool moves: the tool reports the page window.
    int movingWinId = -1;

    // The work picture is made at its first use, at the display picture's size and filled with the
    // background colour the display picture was filled with: most starts never draw off screen.
    QPixmap& workPicture();

    QPixmap display;
    QPixmap work;
    QColor workFill;
    bool workMade = false;
    std::unique_ptr<QPainter> displayPainter;
    int painterHolds = 0;
};
