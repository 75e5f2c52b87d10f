// Graphics objects of a view: the input of new objects with the pointer tools, their property
// dialogs, the object commands, dragging and the drawing properties of graphics files.

#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "dialogs/selection/DlgSymbolSetSelect.h"
#include "dialogs/views/DlgGOAnnotation.h"
#include "dialogs/views/DlgGOCdtfile.h"
#include "dialogs/views/DlgGOLegend.h"
#include "dialogs/views/DlgGOPath.h"
#include "dialogs/views/DlgGOSymbol.h"
#include "dialogs/views/DlgGOSymbolSet.h"
#include "dialogs/views/DlgGOUArrow.h"
#include "dialogs/views/DlgLegendText.h"
#include "drawing/GOIdentifier.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"

#include <QLabel>

#include <cmath>
#include <functional>
#include <vector>

namespace {

const QString addMemo = QStringLiteral("Add Graphics Object");

// Room of the polyline and polygon input; the polygon's closing point takes the last place.
constexpr int pathInputCapacity = 5000;
// An ellipse is drawn with this many steps round, and one more point closes it.
constexpr int ellipseSteps = 49;

// The coordinate arrays of one point input and the window it runs on; a child of the tool, so
// that they go with it whatever becomes of the view.
class PointInput : public QObject
{
public:
    // Both vectors get their full size here and must not be resized while the tool runs, because
    // startPointGetter is given pointers to their data.
    PointInput(QObject* tool, RWindow* window, int capacity)
        : QObject(tool), window(window), x(size_t(capacity)), y(size_t(capacity))
    {
    }
    // May outlive the window it points to, so inputWindow compares it with the view's windows
    // before it is used.
    RWindow* window;
    std::vector<double> x;
    std::vector<double> y;
};

using PointSlot = void (RView::*)(QObject*, double*, double*, int);

// One row describes one pointer tool, so that addGObject can start the tools by the same code; a
// new point tool needs a row here and a slot of the PointSlot form.
struct PointKind
{
    int command;
    // Length of the coordinate arrays, which must be at least maxPoints.
    int capacity;
    int maxPoints;
    bool closed;
    PointSlot slot;
};

// The polygon row allocates 5000 places but lets the tool take 4999 points; in the other rows both
// numbers are equal.
const PointKind pointKinds[] = {
    {241, 1, 1, true, &RView::addAnnotation},
    {242, 2, 2, true, &RView::addLine},
    {245, pathInputCapacity, pathInputCapacity, false, &RView::addPolyline},
    {246, pathInputCapacity, pathInputCapacity - 1, true, &RView::addPolygon},
    {247, 1, 1, true, &RView::addSymbol},
};

// Takes an rvalue so that a dialog can be built right in the call; the temporary lives until the
// end of that full expression, which outlasts exec().
bool accepted(RDialog&& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

// The window the tool ran on while it is still one of the view's; none otherwise.
RWindow* inputWindow(const RView& view, QObject* tool)
{
    auto* input = tool ? tool->findChild<PointInput*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // The window can be closed while the tool is still running. windowID gives missINT32 for a
    // pointer that is not among the view's windows, and the input is then treated as having no
    // window.
    if (!input || view.windowID(input->window) == QEL::missINT32)
        return nullptr;
    return input->window;
}

// The same test for the rectangle and ellipse input, whose callback brings the window directly
// instead of through a PointInput.
RWindow* ownWindow(const RView& view, RWindow* window)
{
    return window && view.windowID(window) != QEL::missINT32 ? window : nullptr;
}

// The property dialog of a new object at the front of its window's list.
bool newObjectAccepted(RView& view, int id, const RGObject* object)
{
    // Index 0 is right only because completeInput has just put the object at the front of the
    // list.
    const GOIdentifier front(id, 0, -1);
    switch (object->objType) {
    case otAnnotation:
        return accepted(DlgGOAnnotation(view.mainWindow, &view, front, true, false));
    case otSymbol:
        return accepted(DlgGOSymbol(view.mainWindow, &view, front, true, false, false));
    default:
        // Lines, polylines, polygons, rectangles and ellipses all arrive here, since each of them
        // is built as an RPath.
        return accepted(DlgGOPath(view.mainWindow, &view, front, true, 0));
    }
}

// Keeps a new object after its dialog, or drops it; with none made or dropped the main window
// takes the focus and the canvas loses the rubber drawing.
void completeInput(RView& view, RWindow* window, RGObject* object, bool updateCanvas)
{
    // The callers make an object only when they have a window, so window may be null here only
    // together with a null object, and the code below the block does not touch it.
    if (object) {
        // Listing comes before the dialog, which finds the object by its index and not by pointer.
        window->gObjList.prepend(object);
        if (newObjectAccepted(view, view.windowID(window), object)) {
            view.paint(-1, true);
            view.addUndoStep(addMemo);
            if (view.mainWindow)
                view.mainWindow->enableActionCurrGOChanged();
            return;
        }
        // A refused object leaves the list before it is deleted; control then goes on to the
        // clean-up that also serves an input that made nothing.
        window->gObjList.removeOne(object);
        delete object;
    }
    if (RDrawingSurface* canvas = view.canvas()) {
        canvas->widget()->window()->setFocus();
        if (updateCanvas)
            canvas->refresh();
    }
}

// Rectangles and ellipses come in projected coordinates; paths keep user coordinates.
void unprojectPoints(RWindow* window, std::vector<double>& x, std::vector<double>& y)
{
    // Works in place. A window without a projector keeps the coordinates as they are.
    if (window->projector)
        window->projector->unproject(int(x.size()), x.data(), y.data());
}

// Builds the polygon of a rectangle or an ellipse. The points are passed on as they come, so the
// caller must have repeated the first one at the end.
RPath* newFramePath(RWindow* window, const std::vector<double>& x, const std::vector<double>& y)
{
    return new RPath(window, otPolygon, ptDefault, x.data(), y.data(), int(x.size()), -1, 15, 0, lwMedium, lsSolid,
                     false, tmNone, 3, tmNone, 3, true, true, true);
}

// The canvas picture an edited or moved object captures itself into; none without a canvas.
void recapture(RView& view, RGObject* object, RWindow* window)
{
    if (RDrawingSurface* canvas = view.canvas())
        object->capture(canvas->capturePixmap(), window);
    else
        object->erase();
}

// The graphics file at the identifier and its window; false when it names none.
bool graphicsFileAt(const RView& view, const GOIdentifier& id, RWindow*& window, RGraphicsFile*& file)
{
    // The window is set even when the function fails, but file only on success, so callers may
    // rely on both only after true.
    window = view.window(id.windowNumber, true);
    RGObject* object = window ? window->gObject(id) : nullptr;
    if (!object || object->objType != otGraphicsFile)
        return false;
    file = static_cast<RGraphicsFile*>(object);
    return true;
}

// The temporary object stands at the front of the file's window while its dialog runs.
struct FileProxy
{
    RSymbol* symbol = nullptr;
    RSymbolSet* set = nullptr;
    RPath* path = nullptr;
};

// Carries the drawing properties of a graphics file from reading to writing. A proxy object knows
// only some of them; since the struct starts out with the file's own values, those the proxy lacks
// are written back unchanged.
struct FileLooks
{
    SymbolType symbolType = stDot;
    double symbolSize = 0;
    double fillColor = -1;
    int borderColor = 0;
    LineWidth borderWidth = lwNone;
    LineStyle borderStyle = lsSolid;
    double lineColor = 0;
    LineWidth lineWidth = lwNone;
    LineStyle lineStyle = lsSolid;

    // The initial values above do not last: the file's properties are read over them at once.
    explicit FileLooks(const RGraphicsFile* file)
    {
        file->properties(symbolType, symbolSize, fillColor, borderColor, borderWidth, borderStyle, lineColor, lineWidth,
                         lineStyle);
    }
    // Leaves the three line properties alone, so an edit through an RSymbol proxy keeps the line
    // looks of the file.
    void takeSymbol(SymbolType type, double size, int fill, int border, LineWidth width, LineStyle style)
    {
        symbolType = type;
        symbolSize = size;
        fillColor = fill;
        borderColor = border;
        borderWidth = width;
        borderStyle = style;
    }
    // Sets the nine properties in one call, which is why the struct has to be filled from the file
    // before a part of it is changed.
    void writeTo(RGraphicsFile* file) const
    {
        file->setProperties(symbolType, symbolSize, fillColor, borderColor, borderWidth, borderStyle, lineColor,
                            lineWidth, lineStyle);
    }
};

// Runs the dialog on the proxy at the front of the window's list; accepted, the changed looks and
// the proxy's flags go to the file. The proxy is removed and deleted in every case.
bool editThroughProxy(RWindow* window, RGraphicsFile* file, RGObject* proxy, const std::function<bool()>& runDialog,
                      const std::function<void(FileLooks&)>& takeLooks)
{
    // The dialogs address the proxy as index 0. Meanwhile the objects behind it move up by one, so
    // a file at index 2 stands at 3; that does no harm here because the file is held by pointer.
    window->gObjList.prepend(proxy);
    const bool ok = runDialog();
    if (ok) {
        FileLooks looks(file);
        // Runs while the proxy still exists, since the callback reads its fields; it overwrites
        // only the looks that this kind of proxy carries.
        takeLooks(looks);
        looks.writeTo(file);
        file->postData = proxy->postData;
        file->clipping = proxy->clipping;
        file->dragging = proxy->dragging;
    }
    // Nothing was written to the file if the dialog was refused, so taking the proxy away is all
    // it needs to undo the attempt.
    window->gObjList.removeOne(proxy);
    delete proxy;
    return ok;
}

} // namespace

// Returns 1 only when symbol sets were added here and now. For the pointer tools 0 is also the
// normal result: they are merely started, and their objects are made later by the callbacks
// through completeInput, which records the undo step itself.
int RView::addGObject(int id, int commandID)
{
    if (commandID == 249) {
        // The sets belong to this view, whichever view the main window shows.
        DlgSymbolSetSelect selection(mainWindow, id, this);
        // The sets pass on to addSymbolSet, which either lists or deletes them, so nothing is left
        // to free here.
        QList<RSymbolSet*> sets = selection.extendedExec();
        return addSymbolSet(id, sets) ? 1 : 0;
    }
    RWindow* w = window(id, false);
    if (!w)
        return 0;
    const int wid = windowID(w);
    // A view without a main window uses the installed services instead; with neither there is
    // nobody to run a tool.
    RMainWindowServices* host = mainWindow ? mainWindow : RMainWindowServices::installed();
    if (!host)
        return 0;
    const QList<QLabel*> labels = mainWindow ? mainWindow->statusLabels() : QList<QLabel*>();
    RMainWindowServices::CanvasTool tool;
    tool.widget = canvasWidget ? canvasWidget->widget() : nullptr;
    tool.window = w;
    tool.picture = canvasWidget ? canvasWidget->displayPixmap() : nullptr;
    tool.painter = canvasWidget ? canvasWidget->painter() : nullptr;
    // QList::value falls back to the null pointer when the label list is empty or too short, as it
    // is without a main window.
    tool.instructions = labels.value(0, nullptr);
    tool.coordinates = labels.value(1, nullptr);
    tool.xDecimals = decimalCount(wid, RProjector::X);
    tool.yDecimals = decimalCount(wid, RProjector::Y);
    tool.receiver = this;

    for (const PointKind& kind : pointKinds) {
        if (kind.command != commandID)
            continue;
        // On maps the points must lie in the plot area; elsewhere the whole picture serves.
        const bool onMap = w->projector && w->projector->projectionType(RProjector::X) == RProjector::GeographicMap;
        const QRect area = onMap ? w->plotRect : QRect();
        // Created without a parent because the arrays must exist before the tool that writes into
        // them; the tool becomes the parent as soon as it is known.
        auto* input = new PointInput(nullptr, w, kind.capacity);
        const PointSlot slot = kind.slot;
        // The callback hands the tool itself to the slot, which gets back to the window through
        // the tool's PointInput child. A null result means there is no tool to own the input,
        // which is therefore deleted below.
        QObject* getter = host->startPointGetter(
            tool, input->x.data(), input->y.data(), kind.maxPoints, area, kind.closed, 12, 90,
            [this, slot](QObject* from, double* x, double* y, int n) { (this->*slot)(from, x, y, n); });
        if (getter)
            input->setParent(getter);
        else
            delete input;
        return 0;
    }
    if (commandID == 243 || commandID == 244) {
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        w->viewportDomain(xMin, xMax, yMin, yMax, false);
        // The starting frame is centred in the viewport with a size in centimetres: 2 x 0.8 = 1.6
        // cm each way for the rectangle, 2 x 1.3 = 2.6 cm wide and 1.6 cm high for the ellipse.
        // With 10 x units per cm, the rectangle reaches from cx - 8 to cx + 8.
        const double halfWidth = (commandID == 243 ? 0.8 : 1.3) * w->xUnitsPerCm;
        const double halfHeight = 0.8 * w->yUnitsPerCm;
        const double cx = 0.5 * (xMin + xMax);
        const double cy = 0.5 * (yMin + yMax);
        const bool rectangle = commandID == 243;
        // The upper edge goes in before the lower one, so the y values fall from the first corner
        // to the second.
        host->startZoomer(tool, cx - halfWidth, cy + halfHeight, cx + halfWidth, cy - halfHeight,
                          [this, rectangle](RWindow* target, const QRectF& rect) {
                              if (rectangle)
                                  addRectangle(target, rect);
                              else
                                  addEllipse(target, rect);
                          });
    }
    return 0;
}

void RView::addAnnotation(QObject* tool, double* x, double* y, int n)
{
    RWindow* w = inputWindow(*this, tool);
    RGObject* made = nullptr;
    // Needs exactly one point and a window that still exists. Otherwise made stays null and
    // completeInput only restores the focus and the canvas; the slots below follow the same
    // pattern.
    if (w && n == 1)
        made = new RAnnotationEx(w, QString(), x[0], y[0], RAnnotationEx::TextFunctor(this, &RView::evaluateString), -1,
                                 0, RTextAlign(RTextAlign::CenterCenter), 0, -1, -1, lwNone, lsSolid, atUser, true,
                                 false, true);
    completeInput(*this, w, made, true);
}

void RView::addLine(QObject* tool, double* x, double* y, int n)
{
    RWindow* w = inputWindow(*this, tool);
    RGObject* made = nullptr;
    // A line is a polyline of exactly two points; any other number counts as no input.
    if (w && n == 2)
        made = new RPath(w, otPolyline, ptDefault, x, y, 2, -1, -1, 12, lwMedium, lsSolid, false, tmNone, 3, tmNone, 3,
                         true, true, true);
    completeInput(*this, w, made, true);
}

void RView::addPolyline(QObject* tool, double* x, double* y, int n)
{
    RWindow* w = inputWindow(*this, tool);
    RGObject* made = nullptr;
    if (w && n >= 2)
        made = new RPath(w, otPolyline, ptDefault, x, y, n, -1, &w->gObjList);
    completeInput(*this, w, made, true);
}

void RView::addPolygon(QObject* tool, double* x, double* y, int n)
{
    RWindow* w = inputWindow(*this, tool);
    RGObject* made = nullptr;
    if (w && n >= 2) {
        // Closed by the first point repeated after the last.
        std::vector<double> xs(x, x + n);
        std::vector<double> ys(y, y + n);
        xs.push_back(x[0]);
        ys.push_back(y[0]);
        // The copies have one point more than the tool delivered, hence n + 1: three corners give
        // four points. The tool's own arrays stay as they are.
        made = new RPath(w, otPolygon, ptDefault, xs.data(), ys.data(), n + 1, -1, &w->gObjList);
    }
    completeInput(*this, w, made, true);
}

void RView::addSymbol(QObject* tool, double* x, double* y, int n)
{
    RWindow* w = inputWindow(*this, tool);
    RGObject* made = nullptr;
    if (w && n == 1)
        made = new RSymbol(w, x[0], y[0], stSquare, 4, 0, 0, lwVeryThin, lsSolid, true, true, true);
    // Unlike the other inputs, this one asks for no canvas refresh when the symbol is not kept.
    completeInput(*this, w, made, false);
}

void RView::addRectangle(RWindow* target, QRectF rect)
{
    RWindow* w = ownWindow(*this, target);
    RGObject* made = nullptr;
    // An x at the missing value marks a rectangle that was not given, so it is treated as no
    // input.
    if (w && rect.x() > QEL::missDOUBLE) {
        const double left = rect.x();
        const double right = rect.x() + rect.width();
        const double top = rect.y();
        const double bottom = rect.y() + rect.height();
        // Goes round from the bottom left corner and ends there again. With x = 1, y = 5, width 3
        // and height -2 the points are (1,3), (4,3), (4,5), (1,5) and (1,3); the order of corners
        // must match between the two vectors.
        std::vector<double> xs = {left, right, right, left, left};
        std::vector<double> ys = {bottom, bottom, top, top, bottom};
        // Done after the corners are set up, because the sides are parallel to the axes in
        // projected coordinates and need not be so in user coordinates.
        unprojectPoints(w, xs, ys);
        made = newFramePath(w, xs, ys);
    }
    completeInput(*this, w, made, true);
}

void RView::addEllipse(RWindow* target, QRectF rect)
{
    RWindow* w = ownWindow(*this, target);
    RGObject* made = nullptr;
    if (w && rect.x() > QEL::missDOUBLE) {
        const double rx = 0.5 * rect.width();
        // A negative height gives a negative ry, which only reverses the direction of the sweep;
        // centre and shape stay the same.
        const double ry = 0.5 * rect.height();
        const double cx = rect.x() + rx;
        const double cy = rect.y() + ry;
        // One place more than the loop fills: indices 0 to 48 hold the steps and index 49 the
        // closing point.
        std::vector<double> xs(ellipseSteps + 1);
        std::vector<double> ys(ellipseSteps + 1);
        for (int i = 0; i < ellipseSteps; ++i) {
            // Steps of 360 / 49, about 7.35 degrees, starting at the leftmost point. For x = 0, y
            // = 0, width 4 and height 2 the centre is (2,1), the radii are 2 and 1, and the first
            // point is (0,1).
            const double angle = i * 2 * M_PI / ellipseSteps;
            xs[size_t(i)] = cx - rx * std::cos(angle);
            ys[size_t(i)] = cy + ry * std::sin(angle);
        }
        // The loop stops one step short of the full circle, so the closing point is copied rather
        // than computed; it must be filled before the unprojection reads the whole vector.
        xs.back() = xs.front();
        ys.back() = ys.front();
        unprojectPoints(w, xs, ys);
        // The unprojection may round the two ends differently.
        xs.back() = xs.front();
        ys.back() = ys.front();
        made = newFramePath(w, xs, ys);
    }
    completeInput(*this, w, made, true);
}

// Takes over the sets in each outcome: they end up in the window's list or are deleted, and the
// caller's list comes back empty. One dialog, run on the first set, settles the looks of them all.
// False means that nothing was added.
bool RView::addSymbolSet(int id, QList<RSymbolSet*>& sets)
{
    if (sets.isEmpty())
        return false;
    RWindow* w = window(id, false);
    if (!w) {
        qDeleteAll(sets);
        sets.clear();
        return false;
    }
    const int wid = windowID(w);
    RSymbolSet* first = sets.takeFirst();
    w->gObjList.prepend(first);
    // Must come before the dialog, so that in window 0 the user is offered a set without a line.
    if (wid == 0)
        first->setLineProperties(0, lwNone, lsSolid);
    if (!accepted(DlgGOSymbolSet(mainWindow, this, GOIdentifier(wid, 0, -1), true))) {
        // Only the first set is listed so far. It is unlisted and deleted singly, and the rest,
        // still in sets, are deleted together.
        w->gObjList.removeOne(first);
        delete first;
        qDeleteAll(sets);
        sets.clear();
        return false;
    }
    SymbolType type = stDot;
    double size = 0;
    int fill = 0, border = 0, lineColor = 0;
    LineWidth borderWidth = lwNone, lineWidth = lwNone;
    LineStyle borderStyle = lsSolid, lineStyle = lsSolid;
    // Read after the dialog, so these are the values the user accepted. They are copied to the
    // other sets together with the flags; the legend text is not, so each set keeps its own.
    first->symbolProperties(type, size, fill, border, borderWidth, borderStyle);
    first->lineProperties(lineColor, lineWidth, lineStyle);
    // The window owns them now; the last of the list ends on top.
    for (RSymbolSet* set : qAsConst(sets)) {
        set->postData = first->postData;
        set->clipping = first->clipping;
        set->dragging = first->dragging;
        set->addToLegends = first->addToLegends;
        set->setSymbolProperties(type, size, fill, border, borderWidth, borderStyle);
        set->setLineProperties(lineColor, lineWidth, lineStyle);
        // For the sets A, B and C the list ends up as C, B, A at its front, A having been listed
        // before the dialog.
        w->gObjList.prepend(set);
    }
    // Drops the pointers without deleting the objects, which the window's list holds by now.
    sets.clear();
    // Comes after the loop, so that the legend is made with the complete group of sets in the
    // list.
    w->autoCreateLegend();
    paint(wid, true);
    addUndoStep(addMemo);
    return true;
}

// Opens the dialog that fits the object's type and returns whether it was accepted. It records no
// undo step; setGObject does that when the edit comes as a command.
bool RView::editGObject(const GOIdentifier& id)
{
    RWindow* w = window(id.windowNumber, true);
    RGObject* object = w ? w->gObject(id) : nullptr;
    if (!object)
        return false;
    bool ok = false;
    // Switches on an int because some cases are plain numbers, which do not convert implicitly to
    // the enumeration.
    switch (int(object->objType)) {
    case otAnnotation:
        ok = accepted(DlgGOAnnotation(mainWindow, this, id, false, false));
        break;
    case otSymbol:
        ok = accepted(DlgGOSymbol(mainWindow, this, id, false, false, false));
        break;
    case 6:
    case otSymbolSet:
        ok = accepted(DlgGOSymbolSet(mainWindow, this, id, false));
        if (ok)
            w->autoCreateLegend();
        break;
    case otLine:
    case otPolyline:
    case otPolygon:
    case 13:
    case 14:
        ok = accepted(DlgGOPath(mainWindow, this, id, false, 0));
        break;
    case otGraphicsFile: {
        auto* file = static_cast<RGraphicsFile*>(object);
        if (file->isCdt) {
            ok = accepted(DlgGOCdtfile(mainWindow, this, id, false));
            break;
        }
        // Starts at 0 so that a file whose kind is not reported as symbol, polyline or polygon
        // falls through to the symbol-set dialog.
        RObjectType kind = RObjectType(0);
        file->getRGFileInfo(&kind, nullptr, nullptr);
        if (kind == otSymbol)
            ok = setGFileSymbolProps(id, false);
        else if (kind == otPolyline || kind == otPolygon)
            ok = setGFilePathProps(id, kind);
        else
            ok = setGFileSymbolSetProps(id);
        break;
    }
    case otLegend:
        ok = accepted(DlgGOLegend(mainWindow, this, id));
        break;
    case otUnitArrow:
        ok = accepted(DlgGOUArrow(mainWindow, this, id));
        break;
    default:
        return false;
    }
    if (ok) {
        // A symbol or path given another owner is drawn by the window that lists it now.
        RWindow* owner = w;
        // The search is skipped if w still lists the object. Otherwise it tries the canvas (-1),
        // then the windows from 0 up to the number of data windows, and stops at the first that
        // lists it; if none does, w stays the owner.
        for (int n = -1; n <= dataWins.size() && !owner->gObjList.contains(object); ++n) {
            if (RWindow* listing = window(n, true); listing && listing->gObjList.contains(object))
                owner = listing;
        }
        recapture(*this, object, owner);
    }
    return ok;
}

// Edits the looks of a graphics file with the dialog meant for single symbols, by way of a
// temporary RSymbol. The two functions below do the same with a symbol set and a path.
bool RView::setGFileSymbolProps(const GOIdentifier& id, bool justCreated)
{
    RWindow* w = nullptr;
    RGraphicsFile* file = nullptr;
    if (!graphicsFileAt(*this, id, w, file))
        return false;
    const FileLooks looks(file);
    // The position 0, 0 is a mere filler, because only looks and flags are taken back. The fill
    // colour is held as a double for files and cut to an int here.
    auto* proxy = new RSymbol(w, 0, 0, looks.symbolType, looks.symbolSize, int(looks.fillColor), looks.borderColor,
                              looks.borderWidth, looks.borderStyle, file->postData, file->clipping, file->dragging);
    // Must be taken before the dialog runs; the number combined with index 0 leads to the proxy,
    // whereas id names the file itself.
    const int wid = windowID(w);
    const auto run
        = [&] { return accepted(DlgGOSymbol(mainWindow, this, GOIdentifier(wid, 0, -1), justCreated, true, true)); };
    // Captures the proxy by pointer, which is valid because editThroughProxy calls this before it
    // deletes the proxy.
    return editThroughProxy(w, file, proxy, run, [proxy](FileLooks& l) {
        l.takeSymbol(proxy->symbolType, proxy->size, proxy->fillColor, proxy->borderColor, proxy->borderWidth,
                     proxy->borderStyle);
    });
}

bool RView::setGFileSymbolSetProps(const GOIdentifier& id)
{
    RWindow* w = nullptr;
    RGraphicsFile* file = nullptr;
    if (!graphicsFileAt(*this, id, w, file))
        return false;
    const FileLooks looks(file);
    const double origin = 0;
    // A single point at the origin is enough to build the set; neither the point nor the empty
    // legend text goes back to the file.
    auto* proxy
        = new RSymbolSet(w, &origin, &origin, 1, looks.symbolType, looks.symbolSize, int(looks.fillColor),
                         looks.borderColor, looks.borderWidth, looks.borderStyle, int(looks.lineColor), looks.lineWidth,
                         looks.lineStyle, false, QString(), file->postData, file->clipping, file->dragging);
    const int wid = windowID(w);
    const auto run = [&] { return accepted(DlgGOSymbolSet(mainWindow, this, GOIdentifier(wid, 0, -1), false)); };
    return editThroughProxy(w, file, proxy, run, [proxy](FileLooks& l) {
        l.takeSymbol(proxy->symbolType, proxy->size, proxy->fillColor, proxy->borderColor, proxy->borderWidth,
                     proxy->borderStyle);
        // A symbol set has line looks as well, so here the complete set of properties returns to
        // the file.
        l.lineColor = proxy->lineColor;
        l.lineWidth = proxy->lineWidth;
        l.lineStyle = proxy->lineStyle;
    });
}

bool RView::setGFilePathProps(const GOIdentifier& id, RObjectType type)
{
    RWindow* w = nullptr;
    RGraphicsFile* file = nullptr;
    if (!graphicsFileAt(*this, id, w, file))
        return false;
    const FileLooks looks(file);
    const double origin[2] = {0, 0};
    // Two equal points make the smallest path the other code here works with; they are not copied
    // back, nor are the terminal settings.
    auto* proxy
        = new RPath(w, type, ptDefault, origin, origin, 2, -1, looks.fillColor, looks.lineColor, looks.lineWidth,
                    looks.lineStyle, false, tmNone, 1, tmNone, 1, file->postData, file->clipping, file->dragging);
    const int wid = windowID(w);
    const auto run = [&] {
        // The last argument is 1 for a polygon and 2 for a polyline, while ordinary paths are
        // edited with 0.
        return accepted(DlgGOPath(mainWindow, this, GOIdentifier(wid, 0, -1), true, type == otPolygon ? 1 : 2));
    };
    // Takes fill and line only; symbol and border properties stay as FileLooks read them from the
    // file.
    return editThroughProxy(w, file, proxy, run, [proxy](FileLooks& l) {
        l.fillColor = proxy->fillColor;
        l.lineColor = proxy->lineColor;
        l.lineWidth = proxy->lineWidth;
        l.lineStyle = proxy->lineStyle;
    });
}

// Carries out one command on the object at the given index, where 0 is the topmost. True means
// that the command went through and an undo step was requested; false covers invalid targets,
// refused edits, moves beyond either end and saving.
bool RView::setGObject(const GOIdentifier& id, int commandID)
{
    if (id.windowNumber == -2)
        return false;
    RWindow* w = window(id.windowNumber, true);
    const int index = id.objectIndex;
    // Commands address the list by position, so the index is checked against its present size
    // before at() is called, which requires a valid one.
    if (!w || index < 0 || index >= w->gObjList.size())
        return false;
    RGObject* object = w->gObjList.at(index);
    const int last = w->gObjList.size() - 1;
    // First part of the undo memo, as in "Edit Graphics Object"; only deleting all gives the
    // plural, "Delete All Graphics Objects".
    QString word;
    switch (commandID) {
    case 261:
        if (!editGObject(id))
            return false;
        word = QStringLiteral("Edit");
        break;
    case 262: {
        // Saving works on a list, so the object is wrapped in one of its own. The proposed name
        // joins the view's file name and the window name, and false is returned because no object
        // has changed.
        QList<RGObject*> single {object};
        QString name = fileName() + QLatin1Char('_') + windowName(id.windowNumber, false) + QStringLiteral(".gob");
        RGObject::saveInFormat(&single, collection, name, w, canvasWidget ? canvasWidget->widget()->window() : nullptr);
        return false;
    }
    case 263:
        if (RGObject* copy = object->createCopy(w))
            w->gObjList.prepend(copy);
        word = QStringLiteral("Copy");
        break;
    case 264:
        w->deleteGObjects(index);
        // Comes after the deletion, so that the legend is worked out from the objects that remain.
        w->autoCreateLegend();
        word = QStringLiteral("Delete");
        break;
    case 265:
        w->deleteGObjects(-3);
        w->autoCreateLegend();
        word = QStringLiteral("Delete All");
        break;
    case 266:
        if (index <= 0)
            return false;
        // Up means towards index 0, so the object at index 2 changes places with the one at 1; the
        // topmost one was turned away above.
        w->gObjList.swapItemsAt(index - 1, index);
        word = QStringLiteral("Move Up");
        break;
    case 267:
        if (index >= last)
            return false;
        w->gObjList.swapItemsAt(index, index + 1);
        word = QStringLiteral("Move Down");
        break;
    case 268:
        if (index <= 0)
            return false;
        // Taking the object out and putting it in front keeps the order of the others: A, B, C, D
        // with index 2 becomes C, A, B, D.
        w->gObjList.prepend(w->gObjList.takeAt(index));
        word = QStringLiteral("Move To Foreground");
        break;
    case 269:
        if (index >= last)
            return false;
        // The counterpart for the far end: A, B, C, D with index 1 becomes A, C, D, B.
        w->gObjList.append(w->gObjList.takeAt(index));
        word = QStringLiteral("Move To Background");
        break;
    default:
        return false;
    }
    // In window-layout mode nothing is recorded, but the objects changed all the same.
    addUndoStep(QStringLiteral("%1 Graphics Object%2").arg(word, commandID == 265 ? QStringLiteral("s") : QString()));
    return true;
}

RGObject* RView::gObject(const GOIdentifier& id) const
{
    RWindow* w = window(id.windowNumber, true);
    return w ? w->gObject(id) : nullptr;
}

void RView::moveGraphicsObject(const GOIdentifier& id, const QPoint& delta)
{
    RGObject* object = gObject(id);
    RWindow* w = window(id.windowNumber, true);
    // If translate reports false, neither the picture nor the undo history is touched.
    if (!object || !w || !object->translate(delta.x(), delta.y(), w))
        return;
    // The object captures itself at its new place before the canvas is painted again.
    recapture(*this, object, w);
    paintToCanvas(-1);
    // Automatic titles follow their window; the boxes keep where the user put them.
    const bool box = object->objType >= otLegend && object->objType <= otUnitArrow;
    // The test for boxes is a range over the enumeration, so it depends on the order of the types
    // from otLegend to otUnitArrow. An automatic legend that is moved gets an undo step, an
    // automatic title does not.
    if (!object->automatic || box)
        addUndoStep(QStringLiteral("Move Graphics Object"));
}

// Replaces a graphics file by symbol sets, one for each group of points that getPoints delivers.
// Returns the number of sets, 0 when they were refused or there were none, and -1 when the file or
// window is missing or the points cannot be read. The file is deleted only on success; in the
// other cases the caller's pointer stays valid.
int RView::convertToSymbolSet(int id, RGraphicsFile* file, int attributeIndex, const QString& legendText)
{
    RWindow* w = window(id, false);
    if (!file || !w)
        return -1;
    QList<int> counts;
    QList<double*> xs;
    QList<double*> ys;
    QStringList values;
    // The attribute names are learned with the file's contents.
    if (attributeIndex >= 0)
        file->getRGFileInfo(nullptr, nullptr, nullptr);
    const int status = file->getPoints(&counts, &xs, &ys, attributeIndex, attributeIndex >= 0 ? &values : nullptr);
    QList<RSymbolSet*> sets;
    if (status == 0) {
        // Bounded by the shortest of the three lists, so that no index runs past an end.
        for (int i = 0; i < counts.size() && i < xs.size() && i < ys.size(); ++i) {
            const bool byAttribute = attributeIndex >= 0;
            // With an attribute each set is labelled by its own value, or by an empty text if the
            // values run out; without one they share the caller's text. Sets made by attribute go
            // to the legend in either case, the others only with a text.
            const QString text = byAttribute ? values.value(i) : legendText;
            sets << new RSymbolSet(w, xs.at(i), ys.at(i), counts.at(i), stDot, 2, 0, -1, lwNone, lsSolid, -1, lwNone,
                                   lsSolid, byAttribute || !legendText.isEmpty(), text, true, true, false);
        }
    }
    // The arrays came from getPoints and are freed here whatever the status, before the early
    // return below. This relies on the sets keeping their own copies of the points.
    for (double* a : qAsConst(xs))
        delete[] a;
    for (double* a : qAsConst(ys))
        delete[] a;
    if (status != 0)
        return -1;
    // Counted now because addSymbolSet empties the list.
    const int converted = sets.size();
    // Wherever the caller put it, the file leaves the list while its sets are offered.
    const bool listed = w->gObjList.removeOne(file);
    if (addSymbolSet(id, sets)) {
        delete file;
        return converted;
    }
    // After a refusal the file stays as it is apart from its looks, which are set to dots of size
    // 2 without border or line. It returns to the front of the list only if it was listed before;
    // otherwise it remains with the caller.
    file->setProperties(stDot, 2, 0, -1, lwNone, lsSolid, -1, lwNone, lsSolid);
    if (listed)
        w->gObjList.prepend(file);
    return 0;
}

// The two results are written only when the dialog is accepted, so the caller's values survive a
// refusal. In batch mode the answer is false at once, since a modal dialog would wait for a user.
bool RView::askForGOText(const QString& what, const QStringList& attributes, int& attributeIndex, QString& text)
{
    if (mainWindow && mainWindow->isBatchMode())
        return false;
    DlgLegendText dialog(canvasWidget ? canvasWidget->widget()->window() : nullptr, what, attributes);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    attributeIndex = dialog.attributeIndex;
    text = dialog.text;
    return true;
}
