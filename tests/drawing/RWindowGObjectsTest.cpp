/*
 * Checks how windows keep, find, draw and restore their graphics objects, together with pixmap
 * pieces, object identifiers and the redirector that lends a window another canvas for a while.
 * Tests put objects into a window's gObjList and then call window methods on them. List order
 * matters: drawing runs from the end of the list to its start, so within a layer index 0 ends up
 * on top. An object has pieces once it has been captured or painted, and erasing drops them again.
 */
#include "drawing/GOIdentifier.h"
#include "drawing/RPixmap.h"
#include "drawing/RWindow.h"
#include "drawing/RWindowRedirector.h"
#include "TestGObjects.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RGeographicMap.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace {
// The canvas of a view and one window on it, at 10 pixels per cm on a 210 x 800 canvas.
struct Canvas
{
    // The plot area starts 2 cm from the left and 3 cm from the bottom and is 10 x 5 cm for x from
    // 0 to 10 and y from 0 to 5, so one unit is 10 pixels. Point (1, 1) falls on pixel (20 + 10,
    // 800 - 30 - 10) = (30, 760), and the area covers about x 20 to 120 and y 720 to 770.
    Canvas()
        : page(nullptr, 210, 800),
          window(&page, 0, 10, 10, 2, 0, 5, 5, 3, static_cast<QPaintDevice*>(nullptr)),
          pixmap(210, 800)
    {
        // The window was built on a null device, so the canvas size is set by hand; false keeps it
        // on screen.
        window.setCanvas(210, 800, false);
        pixmap.fill(Qt::white);
    }

    // The object goes into window's list whoever owns it; owner only decides which window the
    // object refers to. Passing page therefore gives a foreign object in this list.
    PickObject* add(const QRect& rect, bool front = true, RWindow* owner = nullptr)
    {
        auto* object = new PickObject(owner ? owner : &window, rect, front);
        window.gObjList.append(object);
        return object;
    }
    // Adds a set with the single point (1, 1); marked decides whether autoCreateLegend takes it
    // up.
    RSymbolSet* addSet(bool marked, RWindow* owner = nullptr)
    {
        const double x[1] = {1};
        const double y[1] = {1};
        auto* set = new RSymbolSet(owner ? owner : &window, x, y, 1, stSquare, 1, -1, 0, lwThin, lsSolid, -1, lwNone,
                                   lsSolid, marked, QString(), true, true, true);
        window.gObjList.append(set);
        return set;
    }

    // Declared before window, which is given its address, so page is built first and destroyed
    // last.
    RWindow page;
    RWindow window;
    QPixmap pixmap;
};

// The result is in no list yet; the caller has to append it.
RAnnotation* annotation(RWindow* owner, RAnnotationType type)
{
    return new RAnnotation(owner, "t", 1, 1, 10, 0, RTextAlign(), 0, -1, -1, lwNone, lsSolid, type, true, false,
                           false);
}
} // namespace

TEST(RPixmap, PiecesAreClippedToTheirSource)
{
    QPixmap source(100, 100);
    source.fill(Qt::red);
    // The source is 100 x 100. Twenty rows from -5 end at 14, which leaves 15 after the cut at 0.
    // Two corner points may come in either order and are widened by the margin on both sides: 10 +
    // 2 * 2 = 14. Negative sizes reach back from the start, 50 - 10 = 40. A piece wholly outside
    // is empty, with its position held at the source's edge.
    struct
    {
        RPixmap piece;
        QRect rect;
    } cases[] = {
        {RPixmap(&source, 90, -5, 20, 20), QRect(90, 0, 10, 15)},
        {RPixmap(&source, QPoint(10, 10), QPoint(20, 15), 2), QRect(8, 8, 14, 9)},
        {RPixmap(&source, QPoint(20, 15), QPoint(10, 10), 0), QRect(10, 10, 10, 5)},
        {RPixmap(&source, 50, 50, -10, -20), QRect(40, 30, 10, 20)},
        {RPixmap(&source, QRect(95, 95, 10, 10)), QRect(95, 95, 5, 5)},
        {RPixmap(&source, 120, 10, 5, 5), QRect(100, 10, 0, 0)},
        {RPixmap(nullptr, 10, 10, 5, 5), QRect(0, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.piece.rect(), c.rect) << c.rect.x() << ", " << c.rect.y();
        EXPECT_EQ(c.piece.isEmpty(), c.rect.isEmpty());
    }

    // The part of a piece inside a rectangle keeps its canvas position.
    QPixmap canvas(100, 100);
    canvas.fill(Qt::blue);
    {
        QPainter painter(&canvas);
        painter.fillRect(QRect(60, 30, 10, 10), Qt::green);
    }
    // Covers x 50 to 79 and y 20 to 49 of the canvas; the rectangles below are canvas positions
    // too, not offsets into the piece.
    const RPixmap piece(&canvas, QRect(50, 20, 30, 30));
    // The first rectangle is cut at the piece's far corner, 80 - 60 = 20 wide and 50 - 30 = 20
    // high. Where nothing overlaps, the part keeps the piece's origin with zero size.
    struct
    {
        QRect inside;
        QRect rect;
    } parts[] = {
        {QRect(60, 30, 100, 100), QRect(60, 30, 20, 20)},
        {QRect(0, 0, 60, 40), QRect(50, 20, 10, 20)},
        {QRect(55, 25, 5, 5), QRect(55, 25, 5, 5)},
        {QRect(0, 0, 10, 10), QRect(50, 20, 0, 0)},
    };
    for (const auto& p : parts) {
        const RPixmap part(p.inside, &piece);
        EXPECT_EQ(part.rect(), p.rect) << p.inside.x() << ", " << p.inside.width();
        EXPECT_EQ(part.isEmpty(), p.rect.isEmpty());
    }
    const RPixmap green(QRect(60, 30, 10, 10), &piece);
    // A piece's pixmap counts from its own corner, so (9, 9) is canvas pixel (69, 39), the last
    // green one.
    EXPECT_EQ(green.pixmap.toImage().pixel(9, 9), qRgb(0, 255, 0));
    // A part of no piece is placed at -1, unlike the piece of a null source above, which is placed
    // at 0.
    const RPixmap none(QRect(0, 0, 10, 10), nullptr);
    EXPECT_EQ(none.x, -1);
    EXPECT_EQ(none.y, -1);
    EXPECT_TRUE(none.isEmpty());

    // Painting puts the pixels back at their position.
    QPixmap target(100, 100);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        green.paint(&painter);
        // Painting an empty piece is allowed and has to leave the target as it is.
        none.paint(&painter);
    }
    const QImage painted = target.toImage();
    EXPECT_EQ(painted.pixel(60, 30), qRgb(0, 255, 0));
    // The neighbour stays white, so none of the blue around the green square came along.
    EXPECT_EQ(painted.pixel(59, 30), qRgb(255, 255, 255));
}

TEST(GOIdentifier, EqualityAndDataStream)
{
    const GOIdentifier id(3, 7, -1);
    EXPECT_EQ(id, GOIdentifier(3, 7, -1));
    EXPECT_NE(id, GOIdentifier(3, 7, 0));
    EXPECT_NE(id, GOIdentifier(2, 7, -1));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << id << GOIdentifier(-4, 0, 65536);
    }
    // Each identifier takes three 32-bit integers, high byte first as QDataStream writes by
    // default: -1 is ffffffff, -4 is fffffffc and 65536 is 00010000. Comparing the bytes catches a
    // changed layout that reading back with the same code would miss.
    EXPECT_EQ(bytes.toHex(), "0000000300000007ffffffff"
                             "fffffffc0000000000010000");
    QDataStream in(bytes);
    GOIdentifier a, b;
    in >> a >> b;
    EXPECT_EQ(a, id);
    EXPECT_EQ(b, GOIdentifier(-4, 0, 65536));
    EXPECT_EQ(in.status(), QDataStream::Ok);
}

TEST(RWindowGObjects, TemplatesFollowThePlotArea)
{
    RWindow page(nullptr, 210, 800);
    QImage device(210, 800, QImage::Format_ARGB32);
    RWindow window(&page, 0, 10, 10, 2, 0, 5, 5, 3, &device);
    // A new legend template stands 3 cm above the plot's bottom edge, in the parent's page cm.
    EXPECT_EQ(window.legendTemplate->window, &page);
    // The left edge 2 plus 0.1; the height below is the bottom edge 3 plus 3.
    EXPECT_DOUBLE_EQ(window.legendTemplate->x, 2.1);
    EXPECT_DOUBLE_EQ(window.legendTemplate->y, 6);
    EXPECT_EQ(window.legendTemplate->backgroundColor, 31);
    EXPECT_DOUBLE_EQ(window.legendTemplate->fontSize, window.defaultFontSize() * 0.725);
    EXPECT_TRUE(window.legendTemplate->dragging);
    EXPECT_TRUE(window.legendTemplate->postData);
    EXPECT_FALSE(window.legendTemplate->clipping);
    EXPECT_TRUE(window.legendTemplate->automatic);
    EXPECT_DOUBLE_EQ(window.unitDotTemplate->y, 3.1);
    EXPECT_EQ(window.unitDotTemplate->dotColor, 7);
    EXPECT_EQ(window.unitDotTemplate->dotBorderWidth, lwThin);
    EXPECT_EQ(window.unitArrowTemplate->arrowLength, 1);
    EXPECT_DOUBLE_EQ(window.unitArrowTemplate->fontSize, window.defaultFontSize());

    // Every recomputation on screen moves them 0.1 cm inside the plot's corners.
    window.setGeometry(8, 4, 6, 2, false);
    EXPECT_DOUBLE_EQ(window.legendTemplate->x, 4.1);
    EXPECT_DOUBLE_EQ(window.legendTemplate->y, 7.9);
    EXPECT_DOUBLE_EQ(window.unitArrowTemplate->x, 4.1);
    EXPECT_DOUBLE_EQ(window.unitArrowTemplate->y, 2.1);
    EXPECT_DOUBLE_EQ(window.unitDotTemplate->y, 2.1);
    // Off screen they stay.
    window.setCanvas(420, 1600, true);
    window.setGeometry(8, 5, 6, 2, false);
    EXPECT_DOUBLE_EQ(window.legendTemplate->x, 4.1);

    // A window without parent owns its templates, in its own coordinates.
    EXPECT_EQ(page.legendTemplate->window, &page);
}

TEST(RWindowGObjects, LookUps)
{
    Canvas c;
    const double x[2] = {0, 1};
    auto* polygon = new RPath(&c.window, otPolygon, ptDefault, x, x, 2, -1, -1, 1, lwThin, lsSolid, false, tmNone, 3,
                              tmNone, 3, true, true, true);
    auto* odd = new RPath(&c.window, otPolygon, RPathType(2), x, x, 2, -1, -1, 1, lwThin, lsSolid, false, tmNone, 3,
                          tmNone, 3, true, true, true);
    auto* title = annotation(&c.window, atXAxisTitle);
    auto* user = annotation(&c.window, atUser);
    // Since add() appends at once, pick has index 0; the next line gives polygon 1, odd 2, title 3
    // and user 4.
    PickObject* pick = c.add(QRect(10, 10, 5, 5));
    c.window.gObjList << polygon << odd << title << user;

    // The second argument is the kind within the type, here the path type and further down the
    // annotation type.
    EXPECT_EQ(c.window.gObjects(otPolygon, 0), QList<RGObject*>({polygon}));
    EXPECT_EQ(c.window.gObjects(otPolygon, 2), QList<RGObject*>({odd}));
    EXPECT_EQ(c.window.gObjects(otAnnotation, atUser), QList<RGObject*>({user}));
    // For this type the second argument plays no part: 99 still finds the object.
    EXPECT_EQ(c.window.gObjects(otSymbol, 99), QList<RGObject*>({pick}));
    EXPECT_EQ(c.window.firstGObjPtr(otAnnotation), title);
    EXPECT_EQ(c.window.firstGObjPtr(otLegend), nullptr);

    // One capture gives pick a single piece, so below piece 0 exists and piece 1 does not.
    pick->capture(&c.pixmap, &c.window);
    // Pieces 1 and -1 of pick are refused. The polygon was not captured and has no pieces to check
    // against, so piece 5 still finds it. Object index 5 is one past the five objects.
    struct
    {
        GOIdentifier id;
        RGObject* object;
    } ids[] = {{{0, 0, 0}, pick}, {{9, 0, 1}, nullptr}, {{0, 0, -1}, nullptr}, {{0, 1, 5}, polygon},
               {{0, 5, 0}, nullptr}, {{0, -1, 0}, nullptr}};
    for (const auto& i : ids)
        EXPECT_EQ(c.window.gObject(i.id), i.object) << i.id.objectIndex << " " << i.id.pieceIndex;

    EXPECT_EQ(c.window.gObjectsBoundingRect(), QRect(10, 10, 5, 5));
    c.add(QRect(50, 40, 10, 10))->capture(&c.pixmap, &c.window);
    // QRect corners are inclusive: 50 + 10 - 1 = 59 and 40 + 10 - 1 = 49.
    EXPECT_EQ(c.window.gObjectsBoundingRect(), QRect(QPoint(10, 10), QPoint(59, 49)));
    c.window.eraseGObjects();
    EXPECT_FALSE(c.window.gObjectsBoundingRect().isValid());
}

TEST(RWindowGObjects, DeletionByCode)
{
    // Negative codes choose a group: -3 takes the user's object, -2 both automatic ones, -4 only
    // the automatic one of the other window, -1 all three and -5 none. A positive code is a list
    // index, so 1 takes the second object and 5, past the end, takes nothing.
    struct
    {
        int code;
        int deleted;
        QList<int> kept; // 0 user, 1 automatic, 2 automatic of another window
    } cases[] = {{-3, 1, {1, 2}}, {-2, 2, {0}}, {-4, 1, {0, 1}}, {-1, 3, {}}, {-5, 0, {0, 1, 2}},
                 {1, 1, {0, 2}},  {5, 0, {0, 1, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Canvas canvas;
        // Remembers the objects in order of creation. Some are gone after the deletion, so only
        // addresses are compared, and only those named in kept.
        QList<RGObject*> made;
        made << canvas.add(QRect());
        made << canvas.add(QRect());
        made.last()->automatic = true;
        made << canvas.add(QRect(), true, &canvas.page);
        made.last()->automatic = true;
        EXPECT_EQ(canvas.window.deleteGObjects(c.code), c.deleted);
        QList<RGObject*> expected;
        for (int k : c.kept)
            expected << made.at(k);
        EXPECT_EQ(canvas.window.gObjList, expected);
    }

    // The first legend's look goes into the template, also when nothing is deleted.
    Canvas canvas;
    canvas.add(QRect());
    // legend(1) makes a legend even though this window has no symbol set at all.
    RLegend* legend = canvas.window.legend(1);
    legend->fontSize = 20;
    legend->textColor = 3;
    legend->x = 7;
    canvas.add(QRect());
    // Index 5 is past the three objects, so the legend survives while its look is still copied.
    EXPECT_EQ(canvas.window.deleteGObjects(5), 0);
    EXPECT_EQ(canvas.window.gObjList.size(), 3);
    EXPECT_EQ(canvas.window.legendTemplate->fontSize, 20);
    EXPECT_EQ(canvas.window.legendTemplate->textColor, 3);
    EXPECT_EQ(canvas.window.legendTemplate->x, 7);
}

TEST(RWindowGObjects, LegendOfMarkedSymbolSets)
{
    Canvas c;
    // This object and the unmarked set put the marked sets at 1 and 3, so the legend has to pick
    // them out from among others.
    c.add(QRect());
    RSymbolSet* a = c.addSet(true);
    RSymbolSet* unmarked = c.addSet(false);
    RSymbolSet* b = c.addSet(true);
    ASSERT_EQ(c.window.gObjList.indexOf(a), 1);
    ASSERT_EQ(c.window.gObjList.indexOf(b), 3);

    RLegend* legend = c.window.autoCreateLegend();
    ASSERT_NE(legend, nullptr);
    // Putting the legend in front shifts the other objects by one, so later calls look indices up
    // again with indexOf.
    EXPECT_EQ(c.window.gObjList.indexOf(legend), 0);
    // The sets are taken from the end of the list to its start, b before a.
    EXPECT_EQ(legend->symbolSets, QList<RSymbolSet*>({b, a}));
    EXPECT_EQ(legend->window, &c.page);
    EXPECT_DOUBLE_EQ(legend->x, c.window.legendTemplate->x);
    EXPECT_EQ(legend->fontSize, c.window.legendTemplate->fontSize);
    EXPECT_EQ(c.window.legend(1), legend);
    // A second call brings the existing legend up to date instead of making another.
    EXPECT_EQ(c.window.autoCreateLegend(), legend);

    // A deleted set leaves the legend, also when another window owns it.
    c.window.deleteGObjects(c.window.gObjList.indexOf(a));
    EXPECT_EQ(legend->symbolSets, QList<RSymbolSet*>({b}));
    RSymbolSet* foreign = c.addSet(true, &c.page);
    c.window.autoCreateLegend();
    // The foreign set was appended last and so comes first.
    EXPECT_EQ(legend->symbolSets, QList<RSymbolSet*>({foreign, b}));
    EXPECT_EQ(c.window.deleteGObjects(c.window.gObjList.indexOf(foreign)), 1);
    EXPECT_EQ(legend->symbolSets, QList<RSymbolSet*>({b}));

    // Without marked sets there is no legend.
    b->addToLegends = false;
    // With nothing left to show, the call also takes the existing legend out of the list, as the
    // next two checks confirm.
    EXPECT_EQ(c.window.autoCreateLegend(), nullptr);
    EXPECT_EQ(c.window.firstGObjPtr(otLegend), nullptr);
    EXPECT_EQ(c.window.legend(0), nullptr);
    unmarked->addToLegends = true;
    EXPECT_NE(c.window.legend(1), nullptr);
    // legend(0) removes the legend made just above and returns null.
    EXPECT_EQ(c.window.legend(0), nullptr);
    EXPECT_EQ(c.window.firstGObjPtr(otLegend), nullptr);
}

TEST(RWindowGObjects, InheritingCopiesUserObjectsAndTheBoxesLook)
{
    Canvas from;
    PickObject* user = from.add(QRect(1, 2, 3, 4));
    user->x = 4;
    from.add(QRect())->automatic = true;
    from.addSet(true);
    // The legend stands in the source list as well, but it is not copied as an object; its font
    // size has to arrive through legendTemplate.
    RLegend* legend = from.window.autoCreateLegend();
    legend->fontSize = 30;
    from.window.unitArrowTemplate->arrowLength = 2.5;

    RWindow to(&from.page, 0, 10, 10, 2, 0, 5, 5, 3, static_cast<QPaintDevice*>(nullptr));
    to.inheritGObjectsFrom(&from.window);
    // A window inheriting from itself has to stay as it is; copying would turn its two objects
    // into four.
    to.inheritGObjectsFrom(&to);
    // The source holds four objects: the legend, the user's object, an automatic one and the
    // symbol set. Only the user's object and the set come over, in that order.
    ASSERT_EQ(to.gObjList.size(), 2);
    auto* copy = dynamic_cast<PickObject*>(to.gObjList.at(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->window, &to);
    EXPECT_EQ(copy->x, 4);
    EXPECT_EQ(to.gObjList.at(1)->objType, otSymbolSet);
    EXPECT_EQ(to.legendTemplate->fontSize, 30);
    EXPECT_EQ(to.legendTemplate->window, &to);
    // The look is inherited but not the list of sets, which belong to the other window.
    EXPECT_TRUE(to.legendTemplate->symbolSets.isEmpty());
    EXPECT_EQ(to.unitArrowTemplate->arrowLength, 2.5);
    EXPECT_EQ(to.unitDotTemplate->window, &to);
}

TEST(RWindowGObjects, CapturePaintAndDrawRunFromBackToFront)
{
    Canvas c;
    std::vector<const RGObject*> log;
    PickObject* front0 = c.add(QRect(30, 730, 10, 10));
    PickObject* back1 = c.add(QRect(40, 730, 10, 10), false);
    PickObject* front2 = c.add(QRect(0, 600, 200, 20));
    // Objects put their own address into the log when drawn, so the log shows both which ones were
    // drawn and in what order.
    for (PickObject* o : {front0, back1, front2})
        o->drawLog = &log;

    c.window.captureGObjects(&c.pixmap);
    EXPECT_EQ(front0->captures, 1);
    c.window.captureGObjects(&c.pixmap);
    EXPECT_EQ(front0->captures, 1) << "objects with pieces are not captured again";

    // Without its pieces front2 has to be captured again by paintGObjects, which takes its count
    // to 2.
    front2->erase();
    QPixmap canvas(210, 800);
    QPainter painter(&canvas);
    const QRect before = c.window.boundingRect;
    // The flag true selects the front layer, so back1 is left out. Pieces are taken from c.pixmap
    // while the painter works on canvas.
    c.window.paintGObjects(&painter, true, &c.pixmap, &c.window);
    EXPECT_EQ(front2->captures, 2);
    EXPECT_TRUE(front0->painted);
    EXPECT_TRUE(front2->painted);
    EXPECT_FALSE(back1->painted);
    // front2 lies above the plot area, at y pixels 600 to 619, so the window's rectangle has to
    // grow to hold it.
    EXPECT_EQ(c.window.boundingRect, before.united(QRect(0, 600, 200, 20)));

    EXPECT_EQ(c.window.drawGObjects(&painter, nullptr, true), QEL::NoErr);
    EXPECT_EQ(log, (std::vector<const RGObject*>{front2, front0}));
    log.clear();
    // The first error ends the run and is returned: front0, next in turn, is not drawn.
    front2->drawStatus = QEL::FileWriteErr;
    EXPECT_EQ(c.window.drawGObjects(&painter, nullptr, true), QEL::FileWriteErr);
    EXPECT_EQ(log, (std::vector<const RGObject*>{front2}));
    front2->drawStatus = QEL::NoErr;

    // Redrawing object 1 erases objects 0 and 1 and draws them back to front, whatever their layer.
    log.clear();
    c.window.captureGObjects(&c.pixmap);
    // Object 0 has to be drawn again too, because it may lie over object 1. Object 2 is further
    // back and keeps its pieces.
    c.window.redrawObjects(&painter, GOIdentifier(0, 1, 0));
    EXPECT_EQ(log, (std::vector<const RGObject*>{back1, front0}));
    EXPECT_TRUE(front0->pieces.isEmpty());
    EXPECT_TRUE(back1->pieces.isEmpty());
    EXPECT_FALSE(front2->pieces.isEmpty());
    log.clear();
    // Index 3 is one past the last object, so nothing is drawn.
    c.window.redrawObjects(&painter, GOIdentifier(0, 3, 0));
    EXPECT_TRUE(log.empty());
}

TEST(RWindowGObjects, SegmentPiecesOfAPolyline)
{
    Canvas c;
    QList<RPixmap> pieces;
    const double one[1] = {1};
    // The return value is the number of segments, one less than the number of points, so a single
    // point adds nothing.
    EXPECT_EQ(c.window.appendPixmaps(one, one, 1, &c.pixmap, pieces, 2), 0);
    EXPECT_TRUE(pieces.isEmpty());
    const float x[3] = {1, 3, 3};
    const float y[3] = {1, 1, 4};
    EXPECT_EQ(c.window.appendPixmaps(x, y, 3, &c.pixmap, pieces, 2), 2);
    ASSERT_EQ(pieces.size(), 2);
    // The first segment runs from pixel (30, 760) to (50, 760); a margin of 2 on each side makes
    // it 20 + 4 by 0 + 4. The second climbs to y = 4, pixel 730, and is 30 + 4 high.
    EXPECT_EQ(pieces.at(0).rect(), QRect(28, 758, 24, 4));
    EXPECT_EQ(pieces.at(1).rect(), QRect(48, 728, 4, 34));
}

TEST(RWindowGObjects, LocateListsTheTopmostObjectFirst)
{
    Canvas c;
    const QRect spot(60, 740, 20, 20);
    // Objects 0, 1 and 2 share one spot, with 1 in the back layer; object 3 lies elsewhere and
    // must not be reported.
    c.add(spot, true);
    c.add(spot, false);
    c.add(spot, true);
    c.add(QRect(0, 0, 5, 5), true);
    c.window.captureGObjects(&c.pixmap);

    int hit = -1;
    QList<GOIdentifier> ids;
    // The 4 is the caller's number for this window: it comes back in hit and as the first part of
    // each identifier.
    c.window.locate(QPoint(70, 750), 4, AppStatus::Ready, hit, ids);
    EXPECT_EQ(hit, 4);
    // The front layer comes first in list order, 0 then 2; object 1 follows because of its layer,
    // despite its lower index.
    EXPECT_EQ(ids, QList<GOIdentifier>({{4, 0, 0}, {4, 2, 0}, {4, 1, 0}}));

    // Outside the plot area only layout mode finds the window, through its bounding rectangle.
    struct
    {
        QPoint point;
        AppStatus::ID status;
        int hit;
    } cases[] = {{QPoint(19, 750), AppStatus::Ready, -1}, {QPoint(19, 750), AppStatus::LayoutMode, 2},
                 {QPoint(10, 750), AppStatus::LayoutMode, -1}};
    for (const auto& p : cases) {
        // Reset for each case, so a hit from the one before cannot pass for a new one.
        hit = -1;
        ids.clear();
        c.window.locate(p.point, 2, p.status, hit, ids);
        EXPECT_EQ(hit, p.hit) << p.point.x();
        EXPECT_TRUE(ids.isEmpty());
    }
    // An empty bounding rectangle stops the search: the point that gave three objects above now
    // gives none.
    c.window.boundingRect = QRect();
    ids.clear();
    c.window.locate(QPoint(70, 750), 4, AppStatus::Ready, hit, ids);
    EXPECT_TRUE(ids.isEmpty());
}

TEST(RWindowGObjects, LocateOnAMapNeedsThePointInTheDomain)
{
    // The window is given the map's address, so the map is declared first and outlives it.
    RGeographicMap map(0, 60, 0, 30);
    RWindow window(nullptr, &map, 18, 1, 9, 1, static_cast<QPaintDevice*>(nullptr));
    int hit = -1;
    QList<GOIdentifier> ids;
    const QPoint centre = window.plotRect.center();
    window.locate(centre, 1, AppStatus::Ready, hit, ids);
    EXPECT_EQ(hit, 1);
    hit = -1;
    // The bottom-right corner lies on the domain's east edge, which is outside.
    window.locate(window.plotRect.bottomRight(), 1, AppStatus::Ready, hit, ids);
    EXPECT_EQ(hit, -1);
    // Layout mode picks the window by its rectangle and does not ask whether the point lies in the
    // domain.
    window.locate(window.plotRect.bottomRight(), 1, AppStatus::LayoutMode, hit, ids);
    EXPECT_EQ(hit, 1);
}

TEST(RWindowRedirector, RestoresEveryCapturedState)
{
    // The redirector treats pieces differently for the two kinds of target, but the state
    // afterwards has to be the same.
    for (bool offScreen : {true, false}) {
        SCOPED_TRACE(offScreen);
        Canvas c;
        PickObject* painted = c.add(QRect(30, 730, 10, 10));
        // Never painted or captured before the redirection, so its state to restore is the empty
        // one.
        PickObject* fresh = c.add(QRect(50, 730, 10, 10));
        QPainter painter(&c.pixmap);
        painted->paint(&painter, &c.pixmap, &c.window);
        painter.end();
        // Taken before the redirector exists, to compare the restored pixels with.
        const QImage pieceBefore = painted->pieces.first().pixmap.toImage();
        c.window.boundingRect = QRect(1, 2, 3, 4);
        c.window.setFontSizeDeviceFactor(2);
        {
            // Changes the window when built and puts the old state back when destroyed, so the
            // checks for the restored state stand after this block.
            RWindowRedirector redirect(&c.window, 420, 1600, -1, offScreen);
            EXPECT_EQ(c.window.canvasWidth, 420);
            EXPECT_EQ(c.window.offScreen, offScreen);
            // The old factor 2 times 1.125 times the width ratio 420 / 210 = 2, which is 4.5.
            EXPECT_DOUBLE_EQ(c.window.fontSizeDeviceFactor, 2 * 1.125 * 2);
            // On screen the pieces are put aside for the time of the redirection; off screen they
            // stay.
            EXPECT_EQ(painted->pieces.isEmpty(), !offScreen);
            // Drawing for the other target changes the objects.
            QPixmap big(420, 1600);
            // Black where the real canvas is white, so a piece captured here and not replaced
            // would fail the image comparison below.
            big.fill(Qt::black);
            painted->capture(&big, &c.window);
            fresh->capture(&big, &c.window);
            painted->painted = false;
        }
        EXPECT_EQ(c.window.canvasWidth, 210);
        EXPECT_EQ(c.window.canvasHeight, 800);
        EXPECT_FALSE(c.window.offScreen);
        EXPECT_EQ(c.window.fontSizeDeviceFactor, 2);
        EXPECT_EQ(c.window.boundingRect, QRect(1, 2, 3, 4));
        EXPECT_TRUE(painted->painted);
        EXPECT_EQ(painted->boundingRect, QRect(30, 730, 10, 10));
        ASSERT_EQ(painted->pieces.size(), 1);
        EXPECT_EQ(painted->pieces.first().pixmap.toImage(), pieceBefore);
        EXPECT_EQ(painted->pickPolygons, QList<QPolygon>({QPolygon(QRect(30, 730, 10, 10), true)}));
        EXPECT_FALSE(fresh->painted);
        // The piece captured during the redirection has to go, since it was taken from the other
        // canvas.
        EXPECT_TRUE(fresh->pieces.isEmpty());
        EXPECT_TRUE(fresh->pickPolygons.isEmpty());
        EXPECT_FALSE(fresh->boundingRect.isValid());
    }

    // An unset canvas counts as its 1000 pixels.
    RWindow page(nullptr);
    {
        RWindowRedirector redirect(&page, 2000, 1600, -1, true);
        // The width ratio is 2000 / 1000 = 2, so a factor of 1 becomes 1 * 1.125 * 2.
        EXPECT_DOUBLE_EQ(page.fontSizeDeviceFactor, 2.25);
    }
    // The unset width itself comes back, not the 1000 used for the ratio.
    EXPECT_EQ(page.canvasWidth, 0);
    EXPECT_EQ(page.fontSizeDeviceFactor, 1);
    // A null window is accepted; the test passes if neither building nor destroying the redirector
    // uses it.
    RWindowRedirector nothing(nullptr, 10, 10, 1, false);
}
