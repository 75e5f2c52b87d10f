/*
 * Feeds blocks of legacy graphics-object records to RViewDoc's readers and checks what lands in
 * the view. A Writer collects records and turns them into one byte block, which ObjectView::read()
 * passes to the reader with the byte swap worked out from the block's order and this machine's.
 * The results are then looked up in the windows' object lists and in their legend and unit arrow
 * templates. Result 0 means the announced records were read, 1 that the block ended early with the
 * earlier objects kept. Records name windows by id, so the view must have its windows before a
 * block is read.
 */
#include "views/RViewDoc.h"

#include "CfgFixture.h"
#include "CfgObjectFixture.h"
#include "TestFiles.h"
#include "ViewDocTestCollection.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "maps/RMapWindow.h"
#include "util/ByteCursor.h"
#include "views/RView.h"

#include <QPainter>
#include <QPixmap>
#include <QSysInfo>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

using namespace cfgobjects;

namespace {

constexpr bool machineBigEndian = QSysInfo::ByteOrder == QSysInfo::BigEndian;

// A view of the test collection "views" read from a legacy file of scope 1: the canvas (-1),
// the map over -20..40 E (0) and two scatter windows (1 and 2) with plain linear domains.
struct ObjectView
{
    // Builds the view first and then loads a legacy file into it, because the graphics objects
    // need windows to land in. The checks are EXPECTs, since a constructor cannot use the ASSERT
    // macros, so a test goes on with whatever was loaded.
    ObjectView() : view(new RView(&window, &data.collection, "$FullScreenMap$"))
    {
        cfgfixture::Fixture f;
        cfgfixture::Window a;
        a.xLeft = 2;
        a.xRight = 12;
        a.yBottom = 5;
        a.yTop = 105;
        cfgfixture::Window b = a;
        // Window 2 gets a domain apart from window 1's, x -4..4 and y 50..60 against x 2..12 and y
        // 5..105, so a template position worked out from the wrong window shows in the numbers.
        b.xLeft = -4;
        b.xRight = 4;
        b.yBottom = 50;
        b.yTop = 60;
        b.bbXOffset = 12;
        f.windows[1] = {a, b};
        const QString path = data.views(QStringLiteral("Objects.cfg"));
        EXPECT_TRUE(writeFile(path, f.bytes()));
        EXPECT_TRUE(RViewDoc::loadCfgFile(view.get(), path));
        EXPECT_EQ(view->dataWins.size(), 2);
    }

    // Reads a graphics-object block of the version; the reader's result and the bytes consumed.
    int read(const QByteArray& bytes, bool bigEndian, int version = 35, int64_t* consumed = nullptr)
    {
        // True when the bytes must be turned: a big-endian block on a little-endian machine, or
        // the reverse. Cursor and reader are told separately and must get the same value.
        bool swap = bigEndian != machineBigEndian;
        ByteCursor cursor(bytes, swap);
        const int result = RViewDoc::cfgReadGObjects(view.get(), cursor, version, swap);
        if (consumed)
            *consumed = cursor.position();
        return result;
    }
    RWindow* win(int id) const { return view->window(id, true); }
    QList<RGObject*>& objects(int id) const { return win(id)->gObjList; }
    int objectCount() const
    {
        int n = 0;
        for (int id = -1; id <= 2; ++id)
            n += objects(id).size();
        return n;
    }
    void deleteObjects()
    {
        // Empties the lists so that one view can serve many reads; the counts of a later read
        // start from zero again.
        for (int id = -1; id <= 2; ++id)
            win(id)->deleteGObjects(-1);
    }

    // Order matters: the view is built from window and data, so it is declared after them, which
    // makes it the last to be constructed and the first to be destroyed.
    viewdoctest::Collection data;
    viewdoctest::Window window;
    std::unique_ptr<RView> view;
};

// Gives null both for an index past the end and for an object of another type, so one ASSERT_TRUE
// at the caller covers a missing and a wrongly made object.
template<typename T> T* objectAt(ObjectView& v, int id, int index)
{
    const QList<RGObject*>& list = v.objects(id);
    return index < list.size() ? dynamic_cast<T*>(list.at(index)) : nullptr;
}

void expectFlags(const RGObject* o, bool postData, bool clipping, bool dragging)
{
    EXPECT_EQ(o->postData, postData);
    EXPECT_EQ(o->clipping, clipping);
    EXPECT_EQ(o->dragging, dragging);
}

// A record of the fixture's defaults with one change, named for the trace.
struct ChangedRecord
{
    const char* what;
    std::function<void(Writer&)> add;
};
// The record type has to be given explicitly, because it cannot be deduced from a lambda; the
// captureless lambda then converts to the function pointer. Each call of the result builds a fresh
// default record before changing it, so one case can be written in both byte orders.
template<typename R> std::function<void(Writer&)> changed(void (*change)(R&))
{
    return [change](Writer& w) {
        R r;
        change(r);
        w.add(r);
    };
}

// A block with a record of every kind that makes something, all windows present.
Writer everyKind(bool bigEndian)
{
    // The order of the add calls fixes the list positions the tests use. Window 1 receives
    // annotation, symbol, polyline, polygon and symbol set at 0 to 4, window 2 the line, the map
    // the graphics file. Legend and unit arrow change templates only, so nine records make seven
    // objects.
    Writer w(bigEndian);
    w.add(Annotation());
    Symbol s;
    // Flags are post, fixed, clip in this order, and fixed is the opposite of dragging: {0, 1, 0}
    // must come out as no postData, no clipping, no dragging, and the polygon's {0, 0, 1} as
    // clipping and dragging without postData.
    s.flags = {0, 1, 0};
    w.add(s);
    Path polyline;
    polyline.flags = {1, 1, 0};
    w.add(polyline);
    Path polygon;
    polygon.kind = 12;
    polygon.x = {1, 5, 5, 1};
    polygon.y = {10, 10, 50, 10};
    polygon.strokeCount = -1;
    polygon.smoothed = 1;
    polygon.flags = {0, 0, 1};
    w.add(polygon);
    Path line;
    line.kind = 10;
    // The holder picks the list the object goes into and coords the window whose coordinates place
    // it, so this line sits in window 2's list while its window is the canvas.
    line.holder = 2;
    line.coords = -1;
    w.add(line);
    w.add(GraphicsFile());
    w.add(SymbolSet());
    w.add(Legend());
    UnitArrow arrow;
    arrow.owner = 2;
    arrow.arrow = 7;
    w.add(arrow);
    return w;
}

} // namespace

TEST(RViewCfgObjects, EveryKindInBothByteOrders)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        ObjectView v;
        const Writer w = everyKind(bigEndian);
        const QByteArray bytes = w.block();
        int64_t consumed = 0;
        EXPECT_EQ(v.read(bytes, bigEndian, 35, &consumed), 0);
        // Having used the whole block shows that the records were read at their full length; a
        // wrong length would also shift the records behind it.
        EXPECT_EQ(consumed, bytes.size());
        ASSERT_EQ(v.objects(1).size(), 5);
        ASSERT_EQ(v.objects(2).size(), 1);
        ASSERT_EQ(v.objects(0).size(), 1);

        const auto* a = objectAt<RAnnotationEx>(v, 1, 0);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->window, v.win(1));
        EXPECT_EQ(a->text, QStringLiteral("An annotation"));
        EXPECT_DOUBLE_EQ(a->x, 3);
        EXPECT_DOUBLE_EQ(a->y, 40);
        EXPECT_DOUBLE_EQ(a->fontSize, 12);
        EXPECT_DOUBLE_EQ(a->orientation, 15);
        EXPECT_EQ(a->alignment.alignment(), RTextAlign::LeftBottom);
        EXPECT_EQ(a->textColor, 2);
        EXPECT_EQ(a->backgroundColor, 31);
        EXPECT_EQ(a->frameColor, 4);
        // Expected widths go through lineWidthFromQEL3, so these lines check which stored number
        // arrived and not the conversion itself.
        EXPECT_EQ(a->frameWidth, lineWidthFromQEL3(4));
        EXPECT_EQ(a->frameStyle, lsSolid);
        EXPECT_EQ(a->annotationType, atUser);
        expectFlags(a, true, true, true);

        const auto* s = objectAt<RSymbol>(v, 1, 1);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->symbolType, stDiamond);
        EXPECT_DOUBLE_EQ(s->x, 4);
        EXPECT_DOUBLE_EQ(s->y, 30);
        EXPECT_DOUBLE_EQ(s->size, 2.5);
        EXPECT_EQ(s->fillColor, 5);
        EXPECT_EQ(s->borderColor, 6);
        EXPECT_EQ(s->borderWidth, lineWidthFromQEL3(5));
        EXPECT_EQ(s->borderStyle, lsSolid);
        expectFlags(s, false, false, false);

        const auto* p = objectAt<RPath>(v, 1, 2);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->objType, otPolyline);
        EXPECT_EQ(p->pathType, ptDefault);
        EXPECT_EQ(p->x, (std::vector<double> {1, 2, 3}));
        EXPECT_EQ(p->y, (std::vector<double> {10, 20, 30}));
        EXPECT_EQ(p->strokeCount, 2);
        EXPECT_DOUBLE_EQ(p->lineColor, 7);
        EXPECT_DOUBLE_EQ(p->fillColor, 9);
        EXPECT_EQ(p->lineStyle, lsDotted);
        EXPECT_EQ(p->lineWidth, lineWidthFromQEL3(4));
        EXPECT_FALSE(p->smoothing);
        EXPECT_EQ(p->startType, tmNone);
        EXPECT_EQ(p->endType, tmNone);
        EXPECT_DOUBLE_EQ(p->startSize, 3);
        EXPECT_DOUBLE_EQ(p->endSize, 3);
        expectFlags(p, true, false, false);

        const auto* polygon = objectAt<RPath>(v, 1, 3);
        ASSERT_TRUE(polygon);
        EXPECT_EQ(polygon->objType, otPolygon);
        EXPECT_EQ(polygon->x.size(), 4u);
        EXPECT_TRUE(polygon->smoothing);
        expectFlags(polygon, false, true, true);

        // Held by window 2, placed in page coordinates.
        const auto* line = objectAt<RPath>(v, 2, 0);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->objType, otLine);
        EXPECT_EQ(line->window, v.win(-1));

        const auto* g = objectAt<RGraphicsFile>(v, 0, 0);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->window, v.win(0));
        EXPECT_EQ(g->fileName, QStringLiteral("coast/missing.cdt"));
        EXPECT_TRUE(g->isCdt);
        EXPECT_EQ(g->progress, v.view->progress);
        EXPECT_EQ(g->symbolType, SymbolType(-1));
        EXPECT_DOUBLE_EQ(g->symbolSize, 0);
        EXPECT_EQ(g->borderColor, 0);
        EXPECT_EQ(g->borderWidth, lwNone);
        EXPECT_EQ(g->borderStyle, lsSolid);
        EXPECT_DOUBLE_EQ(g->lineColor, 3);
        EXPECT_EQ(g->lineStyle, lsDashed);
        EXPECT_EQ(g->lineWidth, lineWidthFromQEL3(5));
        EXPECT_DOUBLE_EQ(g->fillColor, 8);
        expectFlags(g, true, true, false);

        const auto* set = objectAt<RSymbolSet>(v, 1, 4);
        ASSERT_TRUE(set);
        EXPECT_EQ(set->symbolType, stSquare);
        EXPECT_DOUBLE_EQ(set->size, 1.75);
        EXPECT_EQ(set->lineColor, 4);
        EXPECT_EQ(set->lineStyle, lsDashDot);
        EXPECT_EQ(set->lineWidth, lineWidthFromQEL3(2));
        EXPECT_EQ(set->fillColor, 6);
        EXPECT_EQ(set->borderColor, 7);
        EXPECT_EQ(set->borderWidth, lineWidthFromQEL3(1));
        EXPECT_EQ(set->borderStyle, lsSolid);
        EXPECT_TRUE(set->addToLegends);
        EXPECT_EQ(set->legendText, QStringLiteral("Set A"));
        EXPECT_EQ(set->x, (std::vector<double> {1, 2}));
        EXPECT_EQ(set->y, (std::vector<double> {15, 25}));
        expectFlags(set, true, true, true);

        // The templates take the stored offsets from their window's plot origin.
        const RLegend* legend = v.win(1)->legendTemplate.get();
        // Window 1's plot origin is (2, 5), so x 2.5 and y 6.5 stand for stored offsets of 0.5 and
        // 1.5.
        EXPECT_DOUBLE_EQ(legend->fontSize, 11);
        EXPECT_EQ(legend->textColor, 2);
        EXPECT_EQ(legend->backgroundColor, 30);
        EXPECT_EQ(legend->frameColor, 5);
        EXPECT_EQ(legend->frameWidth, lineWidthFromQEL3(5));
        EXPECT_DOUBLE_EQ(legend->x, 2.5);
        EXPECT_DOUBLE_EQ(legend->y, 6.5);

        const RUnitArrow* arrow = v.win(2)->unitArrowTemplate.get();
        EXPECT_DOUBLE_EQ(arrow->arrowLength, 1);
        EXPECT_EQ(arrow->arrowColor, 7);
        EXPECT_EQ(arrow->textColor, 11);
        EXPECT_DOUBLE_EQ(arrow->fontSize, 11);
        EXPECT_EQ(arrow->backgroundColor, 29);
        EXPECT_EQ(arrow->frameColor, 6);
        EXPECT_EQ(arrow->frameWidth, lineWidthFromQEL3(2));
        // From window 2's origin (-4, 50) the offsets are 2 and 3; window 1's origin would have
        // given (4, 8).
        EXPECT_DOUBLE_EQ(arrow->x, -2);
        EXPECT_DOUBLE_EQ(arrow->y, 53);
    }
}

// Objects on the map are moved by whole turns of 360 degrees. The map runs from -20 to 40, so
// annotation 350 becomes -10 and symbol 355 becomes -5. A symbol set is held to another range
// here: its -10 becomes 350 while 20 stays.
TEST(RViewCfgObjects, LongitudesComeIntoTheMapsRange)
{
    ObjectView v;
    Writer w(false);
    Annotation a;
    a.holder = a.coords = 0;
    a.x = 350;
    w.add(a);
    Symbol s;
    s.holder = s.coords = 0;
    s.x = 355;
    w.add(s);
    SymbolSet set;
    set.holder = set.coords = 0;
    set.x = {-10, 20};
    set.y = {30, 40};
    w.add(set);
    // Off the map the values stay.
    Symbol plain;
    plain.x = 355;
    w.add(plain);
    EXPECT_EQ(v.read(w.block(), false), 0);
    ASSERT_EQ(v.objects(0).size(), 3);
    EXPECT_DOUBLE_EQ(objectAt<RAnnotationEx>(v, 0, 0)->x, -10);
    EXPECT_DOUBLE_EQ(objectAt<RSymbol>(v, 0, 1)->x, -5);
    EXPECT_EQ(objectAt<RSymbolSet>(v, 0, 2)->x, (std::vector<double> {350, 20}));
    EXPECT_DOUBLE_EQ(objectAt<RSymbol>(v, 1, 0)->x, 355);
}

// A kind that has no data block takes up just its kind and counts. If the reader skipped more or
// less, the symbol behind it would not be found at its place.
TEST(RViewCfgObjects, KindWithoutBlockConsumesOnlyItsKindAndCounts)
{
    ObjectView v;
    Writer w(false);
    w.kindOnly(2);
    Symbol first;
    first.x = 1;
    w.add(first);
    Symbol second;
    second.x = 2;
    w.add(second);
    int64_t consumed = 0;
    // Two records: the kind-2 record and the first symbol.
    EXPECT_EQ(v.read(w.block(2), false, 35, &consumed), 0);
    // ends[1] is the end of the second record; the block announces two, so the third one in the
    // bytes stays unread.
    EXPECT_EQ(consumed, w.ends[1]);
    ASSERT_EQ(v.objectCount(), 1);
    EXPECT_DOUBLE_EQ(objectAt<RSymbol>(v, 1, 0)->x, 1);
}

TEST(RViewCfgObjects, RecordWithAMissingWindowIsSkippedWhole)
{
    // The view has the windows -1 to 2, so each holder or coords value here, such as 3 or -2,
    // names none. The annotation of kind 0 has valid windows and is passed over for its kind.
    const ChangedRecord cases[] = {
        {"annotation holder", changed<Annotation>([](Annotation& a) { a.holder = 3; })},
        {"annotation coordinates", changed<Annotation>([](Annotation& a) { a.coords = -2; })},
        {"annotation of another kind", changed<Annotation>([](Annotation& a) { a.kind = 0; })},
        {"symbol holder", changed<Symbol>([](Symbol& s) { s.holder = 5; })},
        {"path holder", changed<Path>([](Path& p) { p.holder = 9; })},
        {"path coordinates", changed<Path>([](Path& p) { p.coords = 3; })},
        {"graphics file coordinates", changed<GraphicsFile>([](GraphicsFile& g) { g.coords = 7; })},
        {"symbol set holder", changed<SymbolSet>([](SymbolSet& s) { s.holder = -5; })},
        {"symbol set coordinates", changed<SymbolSet>([](SymbolSet& s) { s.coords = 3; })},
    };
    for (const ChangedRecord& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool bigEndian : {false, true}) {
            ObjectView v;
            Writer w(bigEndian);
            c.add(w);
            // The symbol behind the skipped record is the real check: it is found with x 7 only if
            // the reader moved on by the exact length of the record it dropped.
            Symbol next;
            next.x = 7;
            w.add(next);
            EXPECT_EQ(v.read(w.block(), bigEndian), 0);
            ASSERT_EQ(v.objectCount(), 1);
            ASSERT_TRUE(objectAt<RSymbol>(v, 1, 0));
            EXPECT_DOUBLE_EQ(objectAt<RSymbol>(v, 1, 0)->x, 7);
        }
    }
}

TEST(RViewCfgObjects, TemplateRecordThatNamesNoWindowOrIsMarkedChangesNothing)
{
    const ChangedRecord cases[] = {
        {"legend marked", changed<Legend>([](Legend& l) { l.mustBeZero = 1; })},
        {"legend owner missing", changed<Legend>([](Legend& l) { l.owner = 4; })},
        {"legend second window missing", changed<Legend>([](Legend& l) { l.second = 3; })},
        {"unit arrow marked", changed<UnitArrow>([](UnitArrow& u) { u.mustBeZero = -1; })},
        {"unit arrow second window missing", changed<UnitArrow>([](UnitArrow& u) { u.second = 6; })},
    };
    for (const ChangedRecord& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectView v;
        // The state lambdas look through these pointers before and after the read, so the
        // comparison relies on the window keeping the same template objects.
        const RLegend* legend = v.win(1)->legendTemplate.get();
        const RUnitArrow* arrow = v.win(1)->unitArrowTemplate.get();
        const auto legendState = [legend] {
            return std::vector<double> {legend->fontSize,
                                        double(legend->textColor),
                                        double(legend->backgroundColor),
                                        double(legend->frameColor),
                                        double(legend->frameWidth),
                                        legend->x,
                                        legend->y};
        };
        const auto arrowState = [arrow] {
            return std::vector<double> {arrow->arrowLength,
                                        double(arrow->arrowColor),
                                        double(arrow->textColor),
                                        arrow->fontSize,
                                        double(arrow->backgroundColor),
                                        double(arrow->frameColor),
                                        double(arrow->frameWidth),
                                        arrow->x,
                                        arrow->y};
        };
        const std::vector<double> legendBefore = legendState();
        const std::vector<double> arrowBefore = arrowState();
        Writer w(false);
        c.add(w);
        w.add(Symbol());
        EXPECT_EQ(v.read(w.block(), false), 0);
        EXPECT_EQ(legendState(), legendBefore);
        EXPECT_EQ(arrowState(), arrowBefore);
        // The symbol added after the template record must still arrive, so the record was skipped
        // and did not end the block.
        EXPECT_EQ(v.objectCount(), 1);
    }
}

// Version 27 is the last with the old rules. Up to it a symbol set cannot be dragged, even if
// stored as not fixed, and the stored stroke count is replaced by the number of points; from 28 on
// both stored values count.
TEST(RViewCfgObjects, VersionsUpTo27FixSymbolSetsAndStrokeEveryPoint)
{
    const struct
    {
        int version;
        bool symbolSetDragging;
        int strokeCount;
    } cases[] = {{26, false, 3}, {27, false, 3}, {28, true, 2}, {35, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        ObjectView v;
        Writer w(true);
        SymbolSet set;
        set.flags.fixed = 0;
        w.add(set);
        Path path;
        // The default path has three points, so the stored 2 tells the cases apart: 3 when every
        // point is stroked, 2 when the file decides.
        path.strokeCount = 2;
        w.add(path);
        EXPECT_EQ(v.read(w.block(), true, c.version), 0);
        ASSERT_TRUE(objectAt<RSymbolSet>(v, 1, 0));
        EXPECT_EQ(objectAt<RSymbolSet>(v, 1, 0)->dragging, c.symbolSetDragging);
        ASSERT_TRUE(objectAt<RPath>(v, 1, 1));
        EXPECT_EQ(objectAt<RPath>(v, 1, 1)->strokeCount, c.strokeCount);
    }
}

TEST(RViewCfgObjects, OlderAnnotationsReplaceTheCanvasObjectsDrawnAfterTheDataUnclippedDraggable)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        ObjectView v;
        RWindow* canvas = v.win(-1);
        // An object that is there before the read; the size of 2 checked below counts the two new
        // annotations, so this one must be gone.
        canvas->gObjList.append(new RSymbol(canvas, 1, 1, stDot, 1, 0, 0, lwThin, lsSolid, true, true, true));
        Writer w(bigEndian);
        w.add(OldAnnotation());
        OldAnnotation second;
        second.text = "Second";
        second.alignment = 42;
        w.add(second);
        const QByteArray bytes = w.block();
        bool swap = bigEndian != machineBigEndian;
        ByteCursor cursor(bytes, swap);
        EXPECT_EQ(RViewDoc::cfgReadAnnotations(v.view.get(), cursor, swap), 2);
        EXPECT_EQ(cursor.position(), bytes.size());
        ASSERT_EQ(canvas->gObjList.size(), 2);
        const auto* a = objectAt<RAnnotationEx>(v, -1, 0);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->window, canvas);
        EXPECT_EQ(a->text, QStringLiteral("Station =collectionName()"));
        // The stored text keeps its =collectionName() part; only the displayed text replaces it,
        // here with the collection's name views.
        EXPECT_EQ(a->displayedText(), QStringLiteral("Station views"));
        EXPECT_DOUBLE_EQ(a->x, 4.5);
        EXPECT_DOUBLE_EQ(a->y, 12.25);
        EXPECT_DOUBLE_EQ(a->orientation, 30);
        EXPECT_DOUBLE_EQ(a->fontSize, 14);
        EXPECT_EQ(a->textColor, 3);
        EXPECT_EQ(a->alignment.alignment(), RTextAlign::LeftTop);
        EXPECT_EQ(a->backgroundColor, -1);
        EXPECT_EQ(a->frameColor, -1);
        EXPECT_EQ(a->frameWidth, lwNone);
        EXPECT_EQ(a->frameStyle, lsSolid);
        EXPECT_EQ(a->annotationType, atUser);
        expectFlags(a, true, false, true);
        // A code that names no alignment is centred.
        EXPECT_EQ(objectAt<RAnnotationEx>(v, -1, 1)->alignment.alignment(), RTextAlign::CenterCenter);
    }
}

TEST(RViewCfgObjects, ShortOlderAnnotationBlockKeepsWhatWasRead)
{
    Writer w(false);
    w.add(OldAnnotation()).add(OldAnnotation()).add(OldAnnotation());
    const QByteArray bytes = w.block();
    // Steps of 37 bytes try cuts at changing places within the records. For each, the reader must
    // return the number of records that lie wholly before the cut and leave that many objects on
    // the canvas.
    for (int cut = 0; cut <= bytes.size(); cut += 37) {
        ObjectView v;
        const QByteArray part = bytes.left(cut);
        // The block is little-endian, so its bytes need turning on a big-endian machine only.
        bool swap = machineBigEndian;
        ByteCursor cursor(part, swap);
        int complete = 0;
        while (complete < w.ends.size() && w.ends[complete] <= cut)
            ++complete;
        EXPECT_EQ(RViewDoc::cfgReadAnnotations(v.view.get(), cursor, swap), complete) << cut;
        EXPECT_EQ(v.objects(-1).size(), complete) << cut;
    }
}

TEST(RViewCfgObjects, EveryCutOfTheBlockKeepsTheObjectsBeforeIt)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        ObjectView v;
        const Writer w = everyKind(bigEndian);
        const QByteArray bytes = w.block();
        // The full length is left out, because only an incomplete block returns 1. The one view is
        // emptied on each turn instead of being loaded again.
        for (int cut = 0; cut < bytes.size(); ++cut) {
            v.deleteObjects();
            int expected = 0;
            // makes[k] is the number of objects record k adds, 0 for the legend and the unit
            // arrow, so a cut just behind the legend still expects seven.
            for (int k = 0; k < w.ends.size() && w.ends[k] <= cut; ++k)
                expected += w.makes[k];
            // Exactly the bytes before the cut: anything read beyond them would be outside the data.
            const QByteArray part(bytes.constData(), cut);
            int64_t consumed = 0;
            ASSERT_EQ(v.read(part, bigEndian, 35, &consumed), 1) << cut;
            EXPECT_LE(consumed, cut);
            ASSERT_EQ(v.objectCount(), expected) << cut;
        }
    }
}

TEST(RViewCfgObjects, NegativeOrOversizedPointCountEndsTheBlock)
{
    // A count that cannot be true leaves no way to find the next record, so the reader stops
    // instead of skipping. Values near the edges of 16 and 32 bits are used; 2^29 points at four
    // bytes a value would take 2^31 bytes, one more than a 32-bit int holds.
    const ChangedRecord cases[] = {
        {"path -1", changed<Path>([](Path& p) { p.count = -1; })},
        {"path -32767", changed<Path>([](Path& p) { p.count = -32767; })},
        {"path 32767", changed<Path>([](Path& p) { p.count = 32767; })},
        {"symbol set -5", changed<SymbolSet>([](SymbolSet& s) { s.count = -5; })},
        {"symbol set INT_MIN", changed<SymbolSet>([](SymbolSet& s) { s.count = INT32_MIN + 1; })},
        {"symbol set 2^29", changed<SymbolSet>([](SymbolSet& s) { s.count = 1 << 29; })},
        {"symbol set INT_MAX", changed<SymbolSet>([](SymbolSet& s) { s.count = INT32_MAX; })},
    };
    for (const ChangedRecord& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool bigEndian : {false, true}) {
            ObjectView v;
            Writer w(bigEndian);
            Symbol before;
            before.x = 1;
            w.add(before);
            c.add(w);
            // A symbol after the damaged record, which must not be read as one.
            Symbol after;
            after.x = 2;
            w.add(after);
            EXPECT_EQ(v.read(w.block(), bigEndian), 1);
            ASSERT_EQ(v.objectCount(), 1);
            EXPECT_DOUBLE_EQ(objectAt<RSymbol>(v, 1, 0)->x, 1);
        }
    }
}

TEST(RViewCfgObjects, OlderPolylineSurvivesAViewDocumentAndBack)
{
    ObjectView v;
    Writer w(false);
    Path line;
    line.kind = 10;
    // 2.5, 7 and 11 are exact in binary floating point, so they pass through float, document text
    // and double unchanged and can be compared for equality.
    line.x = {2.5f, 7, 11};
    line.y = {6, 50, 90};
    w.add(line);
    ASSERT_EQ(v.read(w.block(), false), 0);
    QString path = v.data.views(QStringLiteral("Objects.xview"));
    ASSERT_TRUE(v.view->saveView(path, false));

    RView reloaded(&v.window, &v.data.collection, "$FullScreenMap$");
    ASSERT_TRUE(RViewDoc::loadXviewFile(&reloaded, path));
    ASSERT_EQ(reloaded.dataWins.size(), 2);
    const QList<RGObject*>& objects = reloaded.window(1, true)->gObjList;
    ASSERT_EQ(objects.size(), 1);
    const auto* p = dynamic_cast<const RPath*>(objects.first());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->objType, otLine);
    EXPECT_EQ(p->x, (std::vector<double> {2.5, 7, 11}));
    EXPECT_EQ(p->y, (std::vector<double> {6, 50, 90}));
    EXPECT_DOUBLE_EQ(p->lineColor, 7);
    EXPECT_DOUBLE_EQ(p->fillColor, 9);
}

TEST(RViewCfgObjects, OddStoredValuesMakeObjectsThatDrawWithoutHarm)
{
    ObjectView v;
    Writer w(false);
    for (int32_t number : {0, 100, INT32_MIN}) {
        Symbol s;
        s.number = number;
        s.borderWidth = -9;
        w.add(s);
        SymbolSet set;
        set.number = number;
        set.lineStyle = 99;
        set.lineWidth = 1000;
        w.add(set);
    }
    // A path and a symbol set without points: they must still become objects, and drawing them has
    // to cope with empty lists.
    Path empty;
    empty.x.clear();
    empty.y.clear();
    empty.lineStyle = -3;
    w.add(empty);
    SymbolSet none;
    none.x.clear();
    none.y.clear();
    w.add(none);
    // A folder where the file should be: the object is made and reads nothing.
    GraphicsFile folder;
    folder.path = v.data.collection.viewsDir().toLatin1();
    w.add(folder);
    Annotation huge;
    huge.fontSize = INT32_MAX;
    huge.alignment = -1;
    w.add(huge);
    ASSERT_EQ(v.read(w.block(), false), 0);
    // Each record has to make its object, ten in all: six from the loop, the empty path and set,
    // the folder and the huge annotation.
    ASSERT_EQ(v.objectCount(), w.ends.size());
    QPixmap pixmap(1000, 800);
    // A new pixmap has undefined contents until it is filled. The painter is declared after it and
    // therefore ends before the pixmap is destroyed.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int id = -1; id <= 2; ++id) {
        for (RGObject* o : v.objects(id))
            EXPECT_EQ(o->draw(&painter, nullptr, nullptr), QEL::NoErr);
    }
}
