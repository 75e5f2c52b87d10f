/*
 * Manages the graphic objects of a window: creating, copying, deleting, drawing, erasing and
 * hit-testing them. Position in gObjList is the stacking order with index 0 on top, so drawing
 * runs from the last index down. The postData flag splits drawing into two passes, chosen by the
 * front argument. Templates for the legend, unit arrow and unit dot live outside the list;
 * deleteGObjects saves the settings of listed objects into them before removing anything, and
 * legend builds new legends from its template.
 */
#include "drawing/GOIdentifier.h"
#include "drawing/RPixmap.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RGeographicMap.h"
#include "util/PlaneGeometry.h"

#include <QPainter>

namespace {
// Legend and unit boxes lie 0.1 cm inside the plot area's corners.
constexpr double boxInset = 0.1;
// Where a new legend template stands above the plot area's bottom edge, cm.
constexpr double legendTemplateHeight = 3.0;

// Returns the match nearest the start of the list, or null. The cast is unchecked, so T must be
// the class that goes with type.
template<typename T>
T* firstOfType(const QList<RGObject*>& list, RObjectType type)
{
    for (RGObject* object : list) {
        if (object->objType == type)
            return static_cast<T*>(object);
    }
    return nullptr;
}

// Makes one pixmap per segment, so four points add three pieces, each starting where the one
// before ended. Fewer than two points add nothing.
template<typename Coordinate>
int appendSegmentPixmaps(const RWindow& window, const Coordinate* x, const Coordinate* y, int n,
                         const QPixmap* pixmap, QList<RPixmap>& pieces, int margin)
{
    if (n < 2)
        return 0;
    QPoint last = window.pixelPoint(x[0], y[0]);
    for (int i = 1; i < n; ++i) {
        const QPoint next = window.pixelPoint(x[i], y[i]);
        pieces.append(RPixmap(pixmap, last, next, margin));
        last = next;
    }
    return n - 1;
}
} // namespace

// Templates of a window with a parent belong to that parent, so their positions must be in its
// coordinates, not in this window's.
RWindow* RWindow::templateOwner()
{
    return parent ? parent : this;
}

void RWindow::createGObjectTemplates()
{
    createLegendTemplate();
    createUnitArrowTemplate();
    createUnitDotTemplate();
}

void RWindow::createLegendTemplate()
{
    legendTemplate.reset();
    RWindow* owner = templateOwner();
    // The page position uses this window's offsets but is converted by the owner. With xOffset 2
    // and yOffset 5 the template stands at 2.1 and 8 on the page until anchorTemplates moves it.
    legendTemplate = std::make_unique<RLegend>(owner, owner->projectedFromPageX(xOffset + boxInset),
                                               owner->projectedFromPageY(yOffset + legendTemplateHeight),
                                               defaultFontSize() * 0.725, 0, 31, 0, lwVeryThin, true, false, true);
}

void RWindow::createUnitArrowTemplate()
{
    unitArrowTemplate.reset();
    RWindow* owner = templateOwner();
    unitArrowTemplate = std::make_unique<RUnitArrow>(owner, owner->projectedFromPageX(xOffset + boxInset),
                                                     owner->projectedFromPageY(yOffset + boxInset), 1, QString(), 0,
                                                     defaultFontSize(), 31, 0, lwVeryThin, true, false, true);
}

void RWindow::createUnitDotTemplate()
{
    unitDotTemplate.reset();
    RWindow* owner = templateOwner();
    unitDotTemplate = std::make_unique<RUnitDot>(owner, owner->projectedFromPageX(xOffset + boxInset),
                                                 owner->projectedFromPageY(yOffset + boxInset), 1, 7, 0, lwThin,
                                                 QString(), 0, defaultFontSize(), 31, 0, lwVeryThin, true, false, true);
}

// Moves the existing templates to the plot area's corners, converting through the window each
// belongs to. With offsets 2 and 5 and yLength 10, the legend goes to 2.1, 14.9 near the top and
// the other two to 2.1, 5.1.
void RWindow::anchorTemplates()
{
    auto anchor = [](RBox* box, double pageX, double pageY) {
        if (!box || !box->window)
            return;
        box->x = box->window->projectedFromPageX(pageX);
        box->y = box->window->projectedFromPageY(pageY);
    };
    anchor(legendTemplate.get(), xOffset + boxInset, yOffset + yLength - boxInset);
    anchor(unitArrowTemplate.get(), xOffset + boxInset, yOffset + boxInset);
    anchor(unitDotTemplate.get(), xOffset + boxInset, yOffset + boxInset);
}

RGObject* RWindow::firstGObjPtr(RObjectType type) const
{
    return firstOfType<RGObject>(gObjList, type);
}

// An id stores a list position, so one kept across an insertion or deletion may name another
// object.
RGObject* RWindow::gObject(const GOIdentifier& id) const
{
    if (id.objectIndex < 0 || id.objectIndex >= gObjList.size())
        return nullptr;
    RGObject* object = gObjList.at(id.objectIndex);
    if (!object->pickPolygons.isEmpty() && (id.pieceIndex < 0 || id.pieceIndex >= object->pickPolygons.size()))
        return nullptr;
    return object;
}

// The key matters only for polygons and annotations. The pointers returned still belong to the
// window.
QList<RGObject*> RWindow::gObjects(RObjectType type, int key) const
{
    QList<RGObject*> found;
    for (RGObject* object : gObjList) {
        if (object->objType != type)
            continue;
        if (type == otPolygon && static_cast<RPath*>(object)->pathType != key)
            continue;
        if (type == otAnnotation && static_cast<RAnnotation*>(object)->annotationType != key)
            continue;
        found.append(object);
    }
    return found;
}

QRect RWindow::gObjectsBoundingRect() const
{
    QRect united;
    for (const RGObject* object : gObjList) {
        if (object->boundingRect.isValid())
            united = united.isValid() ? united.united(object->boundingRect) : object->boundingRect;
    }
    return united;
}

// Zero for create deletes the first legend listed and returns null. Any other value returns that
// legend or, if there is none, builds one from the template; without a template the result is
// null.
RLegend* RWindow::legend(int create)
{
    auto* found = firstOfType<RLegend>(gObjList, otLegend);
    if (!create) {
        if (found) {
            gObjList.removeOne(found);
            delete found;
        }
        return nullptr;
    }
    if (found || !legendTemplate)
        return found;
    // The template's position is in its owner's coordinates, so the legend takes that owner.
    const RLegend& t = *legendTemplate;
    auto* made = new RLegend(t.window, t.x, t.y, t.fontSize, t.textColor, t.backgroundColor, t.frameColor,
                             t.frameWidth, t.postData, t.clipping, t.dragging);
    t.savePropertiesTo(made);
    gObjList.prepend(made);
    return made;
}

RLegend* RWindow::autoCreateLegend()
{
    QList<RSymbolSet*> marked;
    for (RGObject* object : qAsConst(gObjList)) {
        // Prepending reverses the order, so sets at indexes 1 and 4 are handed to the legend as 4,
        // then 1.
        if (object->objType == otSymbolSet && static_cast<RSymbolSet*>(object)->addToLegends)
            marked.prepend(static_cast<RSymbolSet*>(object));
    }
    // The count serves as the create flag: with no marked sets, an existing legend is deleted.
    RLegend* made = legend(marked.size());
    if (made) {
        made->symbolSets = marked;
        made->erase();
    }
    return made;
}

void RWindow::saveTemplateProperties()
{
    if (auto* l = firstOfType<RLegend>(gObjList, otLegend))
        l->savePropertiesTo(legendTemplate.get());
    if (auto* a = firstOfType<RUnitArrow>(gObjList, otUnitArrow))
        a->savePropertiesTo(unitArrowTemplate.get());
    if (auto* d = firstOfType<RUnitDot>(gObjList, otUnitDot))
        d->savePropertiesTo(unitDotTemplate.get());
}

// A code of 0 or more deletes the object at that index. -1 deletes all, -2 the automatic ones, -3
// the others and -4 those whose window is not this one. A code outside these ranges deletes
// nothing and returns 0.
int RWindow::deleteGObjects(int code)
{
    saveTemplateProperties();
    QList<RGObject*> doomed;
    if (code >= 0) {
        if (code >= gObjList.size())
            return 0;
        doomed.append(gObjList.takeAt(code));
    } else {
        if (code < -4)
            return 0;
        QList<RGObject*> kept;
        for (RGObject* object : qAsConst(gObjList)) {
            const bool match = code == -1 || (code == -2 && object->automatic)
                || (code == -3 && !object->automatic) || (code == -4 && object->window != this);
            (match ? doomed : kept).append(object);
        }
        gObjList = kept;
    }
    // A legend keeps the sets of its own list, whoever owns them; none may stay listed once deleted.
    for (RGObject* object : qAsConst(doomed)) {
        if (object->objType != otSymbolSet)
            continue;
        for (RGObject* other : qAsConst(gObjList)) {
            if (other->objType == otLegend && static_cast<RLegend*>(other)->remove(static_cast<RSymbolSet*>(object)))
                other->erase();
        }
    }
    qDeleteAll(doomed);
    // qDeleteAll frees the objects but does not shorten the list, so the count still holds.
    return doomed.size();
}

// Clones the objects that are not automatic and appends them, beneath those already here. Each
// template becomes a copy of the last such object in the other list, automatic or not, or else of
// the other window's template.
void RWindow::inheritGObjectsFrom(const RWindow* other)
{
    // Inheriting from itself would append to the list being iterated.
    if (!other || other == this)
        return;
    RLegend* lastLegend = nullptr;
    RUnitArrow* lastArrow = nullptr;
    RUnitDot* lastDot = nullptr;
    for (RGObject* object : other->gObjList) {
        if (object->objType == otLegend)
            lastLegend = static_cast<RLegend*>(object);
        else if (object->objType == otUnitArrow)
            lastArrow = static_cast<RUnitArrow*>(object);
        else if (object->objType == otUnitDot)
            lastDot = static_cast<RUnitDot*>(object);
        if (!object->automatic) {
            if (RGObject* clone = object->createClone(this))
                gObjList.append(clone);
        }
    }
    RLegend* legendSource = lastLegend ? lastLegend : other->legendTemplate.get();
    RUnitArrow* arrowSource = lastArrow ? lastArrow : other->unitArrowTemplate.get();
    RUnitDot* dotSource = lastDot ? lastDot : other->unitDotTemplate.get();
    if (legendSource)
        legendTemplate.reset(legendSource->createClone(this));
    if (arrowSource)
        unitArrowTemplate.reset(arrowSource->createClone(this));
    if (dotSource)
        unitDotTemplate.reset(dotSource->createClone(this));
}

void RWindow::captureGObjects(QPixmap* pixmap)
{
    for (RGObject* object : qAsConst(gObjList)) {
        // Objects that already have pieces keep them; only the others capture.
        if (object->pieces.isEmpty())
            object->capture(pixmap, this);
    }
}

int RWindow::appendPixmaps(const float* x, const float* y, int n, const QPixmap* pixmap, QList<RPixmap>& pieces,
                           int margin) const
{
    return appendSegmentPixmaps(*this, x, y, n, pixmap, pieces, margin);
}

int RWindow::appendPixmaps(const double* x, const double* y, int n, const QPixmap* pixmap, QList<RPixmap>& pieces,
                           int margin) const
{
    return appendSegmentPixmaps(*this, x, y, n, pixmap, pieces, margin);
}

void RWindow::paintGObjects(QPainter* painter, bool front, QPixmap* pixmap, RWindow* window)
{
    for (int i = gObjList.size() - 1; i >= 0; --i) {
        RGObject* object = gObjList.at(i);
        if (object->postData != front)
            continue;
        object->paint(painter, pixmap, window);
        // An object that is not clipped can reach beyond the plot area, so its rectangle is passed
        // on to the window.
        if (!object->clipping && object->boundingRect.isValid())
            setBoundingRect(object->boundingRect, 0, true);
    }
}

QEL::Status RWindow::drawGObjects(QPainter* painter, RPostscript* ps, bool front)
{
    for (int i = gObjList.size() - 1; i >= 0; --i) {
        RGObject* object = gObjList.at(i);
        if (object->postData != front)
            continue;
        const QEL::Status status = object->draw(painter, ps, this);
        if (!object->clipping)
            setBoundingRect(object->boundingRect, 0, true);
        if (status != QEL::NoErr)
            return status;
    }
    return QEL::NoErr;
}

void RWindow::redrawObjects(QPainter* painter, const GOIdentifier& id)
{
    const int k = id.objectIndex;
    if (k < 0 || k >= gObjList.size())
        return;
    // Objects above k may overlap it, so they are erased and redrawn too. For k of 2 this erases
    // 0, 1, 2 and draws 2, 1, 0, which restores the stacking; deeper objects are not touched.
    for (int i = 0; i <= k; ++i)
        gObjList.at(i)->erase();
    for (int i = k; i >= 0; --i)
        gObjList.at(i)->draw(painter, nullptr, this);
}

void RWindow::eraseGObjects()
{
    for (RGObject* object : qAsConst(gObjList))
        object->erase();
}

// hitWindow changes only on a hit, so the caller must set its starting value. ids is added to, not
// cleared, so several windows can share one list.
void RWindow::locate(const QPoint& point, int windowNumber, AppStatus::ID status, int& hitWindow,
                     QList<GOIdentifier>& ids) const
{
    if (!boundingRect.isValid())
        return;
    const bool layout = status & AppStatus::LayoutMode;
    if (myPtInRect(layout ? boundingRect : plotRect, point)) {
        RGeographicMap* map = geographicMap();
        if (map && !layout) {
            double lon, lat;
            projectedFromPixel(point.x(), point.y(), lon, lat);
            // lon and lat hold projected coordinates until unproject succeeds, so the domain test
            // has to come second.
            if (map->unproject(lon, lat) && map->isInsideDomain(lon, lat, 0.0, 0.0))
                hitWindow = windowNumber;
        } else {
            hitWindow = windowNumber;
        }
    }
    // Objects are tested even when the window itself is not hit. The front pass goes second
    // because its hits are prepended and must end up ahead.
    locateGObjects(point, false, windowNumber, ids);
    locateGObjects(point, true, windowNumber, ids);
}

void RWindow::locateGObjects(const QPoint& point, bool front, int windowNumber, QList<GOIdentifier>& ids) const
{
    // With hits at indexes 5 and 2 in the first pass and 3 in the front pass, ids ends as 3, 2, 5,
    // topmost first.
    for (int i = gObjList.size() - 1; i >= 0; --i) {
        const RGObject* object = gObjList.at(i);
        if (object->postData != front || object->pieces.isEmpty())
            continue;
        const int piece = object->pieceAt(point.x(), point.y());
        if (piece >= 0)
            ids.prepend(GOIdentifier(windowNumber, i, piece));
    }
}
