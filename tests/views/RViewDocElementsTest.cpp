/*
 * Exercises the RViewDoc readers and writers that turn a view's windows, graphics objects and
 * variables into XML elements and back. The round-trip tests build a view by hand, write it to a
 * DOM element, read that into a second view and write again; the two elements, rendered as text
 * with sorted attributes, must be equal. The table tests feed short XML literals to one reader and
 * compare what comes out with the expected defaults or refusals. The views of a test share the
 * fixture's main window and its one collection, so a range set on a collection variable is seen
 * through both views, and some tests disturb it on purpose before reading.
 */
#include "views/RViewDoc.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "collops/CollectionXml.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "derived/RPatch.h"
#include "drawing/MapResourceFiles.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGraphicsFile.h"
#include "gobjects/RLegend.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbol.h"
#include "gobjects/RSymbolSet.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using V = QELVariable;

// A main window with a session log and a user folder holding one palette.
class LoggingWindow : public ScriptedWindow
{
public:
    // The folder is made before the palette is written into it. The paths are joined without a
    // separator, so this relies on the user path ending in one. The palette gives the colour scale
    // tests a name, "Rainbow", that can be resolved to a real path.
    LoggingWindow()
    {
        QDir().mkpath(user + "palettes");
        writeFile(user + "palettes/Rainbow.pal", "0 1 0 0\n1 0 1 0\n2 0 0 1\n");
    }
    // Sends the session log into the temporary folder, where log() reads it back. The tests on
    // graphics files look there for the SUCCESS and FAILURE lines that loading leaves behind.
    QString sessionLogPath() override { return dir.filePath("session.log"); }
    QString log() const { return QString::fromUtf8(fileBytes(dir.filePath("session.log"))); }
};

// An open collection of ten stored data variables "Var 0" ... "Var 9" without stations.
struct Collection
{
    // The storage is filled and marked open before the collection receives it, and the
    // collection's members are allocated last, when the variables are known. The valid stored ids
    // are therefore 0 to 9, and several tests use 10 or 99 as the id that does not exist.
    Collection() : collection(dir.filePath("ten.qel"))
    {
        std::vector<testcoll::Var> datas;
        for (int i = 0; i < 10; ++i)
            datas.push_back({names[i], "u", V::BASIC, 2, V::FLOAT});
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(), datas);
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
    }
    static constexpr const char* names[10]
        = {"Var 0", "Var 1", "Var 2", "Var 3", "Var 4", "Var 5", "Var 6", "Var 7", "Var 8", "Var 9"};
    // Must stay declared before the collection: members are initialised in declaration order, and
    // the constructor takes the collection's path from this folder.
    QTemporaryDir dir;
    RCollection collection;
};

// An element as lines: the tag with its attributes sorted by name, then its children in order
// (comments as "#text", texts as "=text"), indented by depth.
void renderInto(const QDomNode& node, int depth, QStringList& lines)
{
    const QString indent(2 * depth, ' ');
    // Comments and texts are handled before the conversion to an element, since toElement() gives
    // a null element for them and they would be dropped without a trace by the check below.
    if (node.isComment()) {
        lines << indent + "#" + node.nodeValue();
        return;
    }
    if (node.isText()) {
        lines << indent + "=" + node.nodeValue();
        return;
    }
    const QDomElement e = node.toElement();
    if (e.isNull())
        return;
    QStringList attrs;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.size(); ++i)
        attrs << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
    // The DOM's attribute map promises no order, so without sorting two equal elements could
    // render differently and the round trips would fail at random.
    std::sort(attrs.begin(), attrs.end());
    // Example: an element Axis with y_align 0 and x_align 2 at depth 1 becomes two blanks followed
    // by "Axis x_align=2 y_align=0".
    lines << indent + (QStringList {e.tagName()} + attrs).join(' ');
    for (QDomNode child = e.firstChild(); !child.isNull(); child = child.nextSibling())
        renderInto(child, depth + 1, lines);
}

// A null element gives an empty text, so a search for an expected part fails with a message when
// the writer made no such element.
QString rendered(const QDomElement& e)
{
    QStringList lines;
    if (!e.isNull())
        renderInto(e, 0, lines);
    return lines.join('\n');
}

QDomElement parsed(const QString& xml)
{
    // Returning the root is enough to keep its subtree: DOM nodes are shared by reference and
    // outlive the document object that made them. The same does not hold upwards, as a node does
    // not keep its parent alive.
    QDomDocument document;
    // A non-fatal check, because Google Test's ASSERT macros can be used only in functions
    // returning void.
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document.documentElement();
}

// The element a writer appends to an owner of the tag.
template<typename Write> QDomElement written(const QString& ownerTag, Write write)
{
    // The owner is attached to a document first, then the writer adds its children to it. The tag
    // matters to the writer as well: the colour bar's default alignment differs between
    // "MapWindow" and "DataWindow".
    QDomDocument document;
    QDomElement owner = document.createElement(ownerTag);
    document.appendChild(owner);
    write(document, owner);
    return owner;
}

// Supplies the main window and the collection that the views point to. Tests hold their views in
// local variables, which are gone before these members are destroyed; a view kept beyond the test
// body would be left with dangling pointers.
class RViewDocElementsTest : public ::testing::Test
{
protected:
    std::unique_ptr<RView> newView() { return std::make_unique<RView>(&c.collection, &mw, QString()); }

    // A data window rebuilt from a "Window" element as the data-window reader does.
    RDataWindow* rebuildDataWindow(RView& view, const QDomElement& win)
    {
        // The four geometry values go in as defaults and keep their value where the element says
        // nothing. The others are left unset because extractWindow fills them in every case, with
        // -1e10 and 1e10 for ranges that are not given.
        double fs, fsf, xl = 10, xo = 2, yl = 8, yo = 1, x0, x1, y0, y1;
        RProjector::ProjectionType xt, yt;
        RColorScale scale;
        // Has to come first, since the window can be constructed only once its ranges, lengths and
        // projections are known.
        RViewDoc::extractWindow(fs, fsf, xl, xo, yl, yo, x0, x1, y0, y1, xt, yt, scale, &mw, win);
        auto* w = new RDataWindow(&view, view.collection, nullptr, x0, x1, xl, xo, y0, y1, yl, yo,
                                  static_cast<QPaintDevice*>(nullptr));
        w->setProjector(x0, x1, y0, y1, xt, yt);
        w->setFontSize(fs);
        w->setFontSizeFactor(fsf);
        w->colorScale = scale;
        view.setDataWin(w, 0);
        // Axis, templates and objects are read straight into the window, so it must exist and
        // already be registered with the view at this point.
        RViewDoc::extractWindowAxis(w, win);
        RViewDoc::extractWindowTemplates(&view, w, win);
        RViewDoc::extractGraphicsObjects(&view, w, win);
        return w;
    }

    LoggingWindow mw;
    Collection c;
};

// Legend, unit arrow and unit dot shown from the window's templates, as drawing makes them.
void showTemplates(RWindow* w)
{
    // The round trip compares what is written while these objects are on display. Both the
    // original and the rebuilt window must therefore pass through this function before they are
    // written, or the texts would differ.
    w->legend(1);
    w->gObjList.prepend(w->unitArrowTemplate->createClone(nullptr));
    w->gObjList.prepend(w->unitDotTemplate->createClone(nullptr));
}

// Uses values that a careless number format or a missed attribute would spoil. Equal texts alone
// would not reveal something the writer leaves out both times, which is why the first text is also
// searched for particular parts.
TEST_F(RViewDocElementsTest, DataWindowElementSurvivesARoundTrip)
{
    auto view = newView();
    // The range is only 0.0001 wide at 1000. Written with six significant digits both ends would
    // become 1000 and the range would collapse.
    auto* w = new RDataWindow(view.get(), view->collection, nullptr, 1000.0001, 1000.0002, 12, 3, -5, 40, 9, 2,
                              static_cast<QPaintDevice*>(nullptr));
    view->setDataWin(w, 0);
    w->setProjector(1000.0001, 1000.0002, -5, 40, RProjector::Linear, RProjector::Logarithmic);
    w->setFontSize(11);
    w->setFontSizeFactor(1.5);
    // Tics with nine significant digits: the first must appear as 1.23456789e-05, so rounding to
    // fewer digits is noticed.
    w->setAxisPropertiesEx(RProjector::X, 2, 0.0000123456789, 0.0000246913578);
    w->setAxisPropertiesEx(RProjector::Y, 0, 5, 10);
    // Alignment 0 differs from a data window's colour bar default of 1, so cb_align=0 has to be
    // written. The default tic next to it stands for a value that was not chosen.
    w->setAxisPropertiesEx(RProjector::Z, 0, RWindow::dfltAxisTic, 0.5);
    // Only the palette's base name, "Rainbow", goes into the element. Reading it back needs the
    // palette in the user folder, where the main window's constructor has put it.
    w->colorScale = RColorScale(2.5, 7.25, -0.3, 0.2, mw.user + "palettes/Rainbow.pal");
    w->legendTemplate->setProperties(9, 3, 30, 4, lwThick);
    w->unitArrowTemplate->setProperties(2.5, 5, 6, 8, 29, 1, lwThin);
    w->unitArrowTemplate->clipping = true;
    showTemplates(w);
    w->gObjList.append(new RAnnotationEx(w, "=date()", 1000.00015, 20, RAnnotationEx::TextFunctor(), 12, 30,
                                         RTextAlign::LeftTop, 2, -1, 3, lwThin, lsDashed, atUser, true, false, true));

    const QDomElement first = written("DataWindow", [&](QDomDocument& d, QDomElement& o) {
                                  RViewDoc::storeWindow(view.get(), w, d, o);
                              }).firstChildElement("Window");
    const QString text = rendered(first);
    // The entry "auto" is a marker and is not searched for itself. It turns the check round: the
    // scale has a fixed interval from -0.3 to 0.2, so no auto_adjust attribute may be written.
    for (const char* part :
         {"palette_file_name=Rainbow", "x_tic=1.23456789e-05", "cb_align=0", "y_align=0", "x_align=2",
          "font_size_factor=1.5", "y_projection=1", "auto", "UnitArrow", "Legend", "UnitDot", "GraphicsObjects"}) {
        if (QString(part) == "auto")
            EXPECT_FALSE(text.contains("auto_adjust")) << text.toStdString();
        else
            EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
    }
    // The word boundary after the last digit rejects longer forms such as 1000.00010000000005,
    // which would show that too many digits are written.
    EXPECT_TRUE(text.contains(QRegularExpression("x_left=1000\\.0001\\b"))) << text.toStdString();

    auto fresh = newView();
    RDataWindow* w2 = rebuildDataWindow(*fresh, first);
    // Of the four objects on display only the annotation comes back as an object. Legend, unit
    // arrow and unit dot return as templates, so they have to be put on display again before the
    // second writing.
    EXPECT_EQ(w2->gObjList.size(), 1);
    showTemplates(w2);
    const QDomElement second = written("DataWindow", [&](QDomDocument& d, QDomElement& o) {
                                   RViewDoc::storeWindow(fresh.get(), w2, d, o);
                               }).firstChildElement("Window");
    EXPECT_EQ(rendered(second).toStdString(), text.toStdString());
}

// The map counterpart of the data window's round trip. The steps are spelled out here because the
// range read from the element first has to become a geographic map, which the window then
// receives.
TEST_F(RViewDocElementsTest, MapWindowElementSurvivesARoundTrip)
{
    auto view = newView();
    auto* map = new RGeographicMap(-30.0, 30.0, -10.0, 10.0);
    // Index -1 asks the view for its canvas, which becomes the parent of the map window.
    auto* m = new RMapWindow(view->window(-1, false));
    m->setGeometryBB(20, 1, 15, 2);
    m->setGeographicMap(map);
    // The same map object is set in the window and in the view; the rebuilt view below is given
    // its map in the same way.
    view->geoMap = map;
    view->setMapWin(m);
    // A map's colour bar alignment defaults to 0, so 1 has to show up as cb_align=1.
    m->setAxisPropertiesEx(RProjector::Z, 1, 2, 4);
    // The longitude 20 is positive and reads back unchanged. A negative one would return with 360
    // added and the second text would differ.
    m->gObjList.append(new RSymbol(m, 20, 5, stDiamond, 3, 4, 0, lwThin, lsSolid, true, true, true));

    // The owner is kept in a variable so that "Window" still has its parent while it is read: the
    // default of cb_align depends on the owner's tag.
    const QDomElement owner
        = written("MapWindow", [&](QDomDocument& d, QDomElement& o) { RViewDoc::storeWindow(view.get(), m, d, o); });
    const QDomElement first = owner.firstChildElement("Window");
    const QString text = rendered(first);
    EXPECT_TRUE(text.contains("x_projection=100") && text.contains("y_projection=100")) << text.toStdString();
    EXPECT_TRUE(text.contains("cb_align=1")) << text.toStdString();

    auto fresh = newView();
    // The lengths and origins start at 0, so a geometry attribute that is not read would show in
    // the second text as a window without size.
    double fs, fsf, xl = 0, xo = 0, yl = 0, yo = 0, x0, x1, y0, y1;
    RProjector::ProjectionType xt, yt;
    RColorScale scale;
    RViewDoc::extractWindow(fs, fsf, xl, xo, yl, yo, x0, x1, y0, y1, xt, yt, scale, &mw, first);
    EXPECT_EQ(xt, RProjector::GeographicMap);
    // The map is rebuilt from the ranges just read, -30 to 30 and -10 to 10, and not from
    // constants, so a wrong range reaches the comparison.
    auto* map2 = new RGeographicMap(x0, x1, y0, y1);
    auto* m2 = new RMapWindow(fresh->window(-1, false));
    m2->setGeometryBB(xl, xo, yl, yo);
    m2->setGeographicMap(map2);
    fresh->geoMap = map2;
    fresh->setMapWin(m2);
    m2->colorScale = scale;
    RViewDoc::extractWindowAxis(m2, first);
    RViewDoc::extractWindowTemplates(fresh.get(), m2, first);
    RViewDoc::extractGraphicsObjects(fresh.get(), m2, first);
    const QDomElement second = written("MapWindow", [&](QDomDocument& d, QDomElement& o) {
                                   RViewDoc::storeWindow(fresh.get(), m2, d, o);
                               }).firstChildElement("Window");
    EXPECT_EQ(rendered(second).toStdString(), text.toStdString());
}

// Puts each kind of canvas object the reader can make here into one list, with neighbouring
// objects using different styles, flags and numbers, so that swapped or forgotten attributes
// change the text.
TEST_F(RViewDocElementsTest, CanvasObjectsOfEveryKindSurviveARoundTrip)
{
    const QString cdt = mw.dir.filePath("coast.cdt");
    // Reading a graphics file object opens the file, and one that is missing makes no object. The
    // test therefore needs a real file and stops at once if it cannot be written.
    ASSERT_TRUE(writeFile(cdt, cdtBytes({{{QPointF(1, 1), QPointF(2, 3), QPointF(4, 2)}, 3}}, false)));
    auto view = newView();
    RWindow* canvas = view->window(-1, false);
    // Fractions with an exact binary form, so the written decimals are short and come back without
    // rounding.
    const double xs[] = {1.5, 2.25, 3.125};
    const double ys[] = {4, 5.5, 4.75};
    QList<RGObject*>& list = canvas->gObjList;
    list << new RAnnotationEx(canvas, "=viewName() & more", 3, 4, RAnnotationEx::TextFunctor(), 14, 0,
                              RTextAlign::RightBottom, 5, 7, -1, lwNone, lsSolid, atUser, false, true, false);
    list << new RSymbol(canvas, 5, 6, stStar, 1.5, -1, 2, lwMedium, lsDotted, true, false, true);
    // The three path types differ in fill, closing flag and end marks: the line has an arrow head
    // at its start, the polyline a bar at its end, and the polygon alone the fill 4.5 in place of
    // -1.
    for (RObjectType type : {otLine, otPolyline, otPolygon})
        list << new RPath(canvas, type, ptDefault, xs, ys, 3, -1, type == otPolygon ? 4.5 : -1, 2.25, lwThick,
                          lsDashDot, type == otPolyline, type == otLine ? tmArrowHead : tmNone, 2,
                          type == otPolyline ? tmBar : tmNone, 4, true, true, true);
    list << new RGraphicsFile(canvas, nullptr, cdt, true, stSquare, 1, 3.5, 1, lwThin, lsSolid, 0.5, lwMedium, lsDashed,
                              false, true, false);
    list << new RSymbolSet(canvas, xs, ys, 3, stTriangle, 2.5, 6, 1, lwVeryThin, lsSolid, 8, lwThin, lsDotted, true,
                           "Stations <b>A</b>", true, false, true);

    const QDomElement first = written("View", [&](QDomDocument& d, QDomElement& o) {
                                  RViewDoc::storeCanvas(view.get(), d, o);
                              }).firstChildElement("Canvas");
    const QString text = rendered(first);
    // One annotation, one symbol, three paths, one graphics file and one symbol set make 7. The
    // blank after the tag matches it where attributes follow. The check is fatal, since comparing
    // incomplete lists further down would say little.
    ASSERT_EQ(text.count("GObject "), 7) << text.toStdString();
    EXPECT_TRUE(text.contains("line_style=2") && text.contains("symbol_type_at_start=0")) << text.toStdString();

    auto fresh = newView();
    RViewDoc::extractGraphicsObjects(fresh.get(), fresh->window(-1, false), first);
    ASSERT_EQ(fresh->window(-1, false)->gObjList.size(), 7);
    const QDomElement second = written("View", [&](QDomDocument& d, QDomElement& o) {
                                   RViewDoc::storeCanvas(fresh.get(), d, o);
                               }).firstChildElement("Canvas");
    EXPECT_EQ(rendered(second).toStdString(), text.toStdString());
    // The line comes from loading the file while the objects are read. Its fields are separated by
    // a tab and the path has the platform's separators, so the expected path is converted too.
    EXPECT_TRUE(mw.log().contains("SUCCESS\tLoading graphics file " + QDir::toNativeSeparators(cdt)))
        << mw.log().toStdString();
}

// Default settings must not be written, and elements that lack them must be read as exactly these
// defaults. The two halves belong together: a default changed in the writer alone would alter what
// is read back.
TEST_F(RViewDocElementsTest, DefaultsAreLeftOutAndReadBack)
{
    auto view = newView();
    auto* w = new RDataWindow(view.get(), view->collection, RDataWindow::STATION);
    view->setDataWin(w, 0);
    const QDomElement win = written("DataWindow", [&](QDomDocument& d, QDomElement& o) {
                                RViewDoc::storeWindow(view.get(), w, d, o);
                            }).firstChildElement("Window");
    EXPECT_EQ(win.attributes().count(), 0);
    QStringList children;
    for (QDomElement e = win.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    EXPECT_EQ(children, QStringList {"Geometry"});

    struct
    {
        // Each row gives the XML and the colour scale it must produce. An interval end that is no
        // number keeps its default, so start -0.5 with end "x" gives -0.5 to 0.1. With automatic
        // adjustment the stated start is ignored and the interval stays at -0.1 to 0.1.
        const char* what;
        const char* xml;
        QString palette;
        double zMin, zMax, nlLow, nlHigh;
        bool automatic;
    } scales[] = {
        {"no colour scale", "<Window/>", "Qel", -1e10, 1e10, -0.1, 0.1, false},
        {"DEFAULT palette", "<Window><ColorScale palette_file_name='DEFAULT' z_range_start='1'/></Window>", "Qel", 1,
         1e10, -0.1, 0.1, false},
        {"automatic ignores the interval",
         "<Window><ColorScale auto_adjust_non_linearity='T' non_linearity_start='-0.5'/></Window>", "Qel", -1e10, 1e10,
         -0.1, 0.1, true},
        {"interval read otherwise", "<Window><ColorScale non_linearity_start='-0.5' non_linearity_end='x'/></Window>",
         "Qel", -1e10, 1e10, -0.5, 0.1, false},
        {"palette of the user folder", "<Window><ColorScale palette_file_name='Rainbow'/></Window>",
         QDir::toNativeSeparators(mw.user + "palettes/Rainbow.pal"), -1e10, 1e10, -0.1, 0.1, false},
    };
    for (const auto& k : scales) {
        // These four values must come back unchanged, since none of the elements has a "Geometry".
        double fs, fsf, xl = 3, xo = 4, yl = 5, yo = 6, x0, x1, y0, y1;
        RProjector::ProjectionType xt, yt;
        // Starts with values that none of the rows expects, so a row can pass only if
        // extractWindow has replaced the whole scale.
        RColorScale scale(0, 1, -0.7, 0.7, QString());
        RViewDoc::extractWindow(fs, fsf, xl, xo, yl, yo, x0, x1, y0, y1, xt, yt, scale, &mw, parsed(k.xml));
        EXPECT_EQ(scale.paletteName, k.palette) << k.what;
        EXPECT_EQ(scale.zMin, k.zMin) << k.what;
        EXPECT_EQ(scale.zMax, k.zMax) << k.what;
        EXPECT_DOUBLE_EQ(scale.nlLow, k.nlLow) << k.what;
        EXPECT_DOUBLE_EQ(scale.nlHigh, k.nlHigh) << k.what;
        EXPECT_EQ(scale.autoAdjusting, k.automatic) << k.what;
        EXPECT_EQ(fs, -1) << k.what;
        EXPECT_EQ(fsf, 1) << k.what;
        // Lengths and origins keep what the caller passed in, while the ranges are set to -1e10
        // and 1e10. Comparing the eight values as lists shows all of them in one failure message.
        EXPECT_EQ((QList<double> {xl, xo, yl, yo, x0, x1, y0, y1}),
                  (QList<double> {3, 4, 5, 6, -1e10, 1e10, -1e10, 1e10}))
            << k.what;
        EXPECT_EQ(xt, RProjector::Linear) << k.what;
    }
}

// Attributes that cannot be used must not spoil the rest of the window. A code of -5 or 1e20 falls
// back to Linear, a length of "wide" keeps the caller's 3, and 1e400, too large for a double,
// leaves the left edge at -1e10.
TEST_F(RViewDocElementsTest, DamagedWindowElementsReadAsDefaults)
{
    struct
    {
        const char* what;
        const char* xml;
        RProjector::ProjectionType xType, yType;
        double xLength, xMin;
        // The folder part of a stored palette name is ignored: "../../elsewhere/Rainbow" still
        // leads to Rainbow.pal in the user's palette folder, and an empty name gives "Qel".
        QString palette;
    } cases[] = {
        {"unknown projection codes", "<Window><Geometry x_projection='-5' y_projection='1e20'/></Window>",
         RProjector::Linear, RProjector::Linear, 3, -1e10, "Qel"},
        {"known projection codes", "<Window><Geometry x_projection='13' y_projection='100'/></Window>",
         RProjector::StretchedMiddleStrong, RProjector::GeographicMap, 3, -1e10, "Qel"},
        {"texts and infinities", "<Window><Geometry x_length_bb='wide' x_left='1e400'/></Window>", RProjector::Linear,
         RProjector::Linear, 3, -1e10, "Qel"},
        {"a palette path is only its name",
         "<Window><ColorScale palette_file_name='../../elsewhere/Rainbow'/></Window>", RProjector::Linear,
         RProjector::Linear, 3, -1e10, QDir::toNativeSeparators(mw.user + "palettes/Rainbow.pal")},
        {"an empty palette name", "<Window><ColorScale palette_file_name=''/></Window>", RProjector::Linear,
         RProjector::Linear, 3, -1e10, "Qel"},
    };
    for (const auto& k : cases) {
        double fs, fsf, xl = 3, xo = 4, yl = 5, yo = 6, x0, x1, y0, y1;
        RProjector::ProjectionType xt, yt;
        RColorScale scale;
        RViewDoc::extractWindow(fs, fsf, xl, xo, yl, yo, x0, x1, y0, y1, xt, yt, scale, &mw, parsed(k.xml));
        EXPECT_EQ(xt, k.xType) << k.what;
        EXPECT_EQ(yt, k.yType) << k.what;
        EXPECT_EQ(xl, k.xLength) << k.what;
        EXPECT_EQ(x0, k.xMin) << k.what;
        EXPECT_EQ(scale.paletteName, k.palette) << k.what;
    }
}

// The default of a missing cb_align depends on the parent of "Window": 0 under a map window, in
// any letter case, and 1 under a data window. Missing x and y alignments read as 1.
TEST_F(RViewDocElementsTest, AxisAttributesReadWithTheOwnersDefaults)
{
    struct
    {
        // In the last row the two kinds of attribute react differently to a text: the alignment
        // "left" reads as 0 and not as the default 1, while the tic "fine" gives the default 1e10.
        const char* what;
        const char* xml;
        int xAlign, yAlign, cbAlign;
        double xTic, cbLongTic;
    } cases[] = {
        {"map window without cb_align", "<MapWindow><Window><Axis y_align='2'/></Window></MapWindow>", 1, 2, 0, 1e10,
         1e10},
        {"data window without cb_align", "<DataWindow><Window><Axis y_align='2'/></Window></DataWindow>", 1, 2, 1, 1e10,
         1e10},
        {"owner tag in any case", "<mapWINDOW><Window><Axis cb_tic_long='3'/></Window></mapWINDOW>", 1, 1, 0, 1e10, 3},
        {"texts that are no numbers", "<DataWindow><Window><Axis x_align='left' x_tic='fine'/></Window></DataWindow>",
         0, 1, 1, 1e10, 1e10},
    };
    for (const auto& k : cases) {
        RWindow w(nullptr, 0, 0);
        // Preset to values that no row expects for X, which shows that an "Axis" element resets
        // attributes it does not mention instead of leaving them alone.
        w.setAxisPropertiesEx(RProjector::X, 2, 7, 7);
        // The parsed root is a temporary that lives until the call is finished, so the parent's
        // tag can still be looked up while the axis is read.
        RViewDoc::extractWindowAxis(&w, parsed(k.xml).firstChildElement("Window"));
        int align[3];
        double tic[3], longTic[3];
        // The axes are read by number, 0 for X, 1 for Y and 2 for the colour bar, which is why the
        // results are compared at these indexes.
        for (int a = 0; a < 3; ++a)
            w.axisPropertiesEx(static_cast<RProjector::AxisID>(a), align[a], tic[a], longTic[a]);
        EXPECT_EQ((QList<int> {align[0], align[1], align[2]}), (QList<int> {k.xAlign, k.yAlign, k.cbAlign})) << k.what;
        EXPECT_EQ(tic[0], k.xTic) << k.what;
        EXPECT_EQ(longTic[2], k.cbLongTic) << k.what;
    }
    // Without "Axis" the window keeps its settings.
    RWindow w(nullptr, 0, 0);
    w.setAxisPropertiesEx(RProjector::X, 2, 7, 7);
    RViewDoc::extractWindowAxis(&w, parsed("<DataWindow><Window/></DataWindow>").firstChildElement("Window"));
    int align;
    double tic, longTic;
    w.axisPropertiesEx(RProjector::X, align, tic, longTic);
    EXPECT_EQ(align, 2);
    EXPECT_EQ(tic, 7);

    // The colour bar's alignment 0 is written only where it is not the owner's default.
    for (const char* owner : {"MapWindow", "DataWindow"}) {
        RWindow bar(nullptr, 0, 0);
        // Both tics have their default, so the alignment is the one setting that could be worth
        // writing.
        bar.setAxisPropertiesEx(RProjector::Z, 0, RWindow::dfltAxisTic, RWindow::dfltAxisTic);
        const QString text = rendered(
            written(owner, [&](QDomDocument& d, QDomElement& o) { RViewDoc::storeWindow(nullptr, &bar, d, o); }));
        EXPECT_EQ(text.contains("cb_align=0"), QString(owner) == "DataWindow") << text.toStdString();
    }
}

// Reading a unit arrow must set its template and also the copy already on display, otherwise the
// screen would keep the old arrow until it is made again.
TEST_F(RViewDocElementsTest, UnitArrowTemplateTakesTheCanvasCoordinatesWhenNotItsOwn)
{
    auto view = newView();
    auto* w = new RDataWindow(view.get(), view->collection, nullptr, 0, 10, 12, 3, 0, 10, 9, 2,
                              static_cast<QPaintDevice*>(nullptr));
    view->setDataWin(w, 0);
    auto* shown = w->unitArrowTemplate->createClone(nullptr);
    w->gObjList.prepend(shown);
    // Both settings are read into the same window, so the second pass also shows that a template
    // tied to the canvas can go back to its own window.
    for (bool own : {false, true}) {
        const QString xml = QString("<DataWindow><Window><UnitArrow own_coordinates='%1' x_coordinate='2' "
                                    "arrow_length='3' clipping='T'/><Legend font_size='7' frame_width='x'/>"
                                    "</Window></DataWindow>")
                                .arg(own ? "T" : "F");
        RViewDoc::extractWindowTemplates(view.get(), w, parsed(xml).firstChildElement("Window"));
        // Fetched again in each pass, so the checks hold even if reading has put a new template
        // object in place.
        const RUnitArrow* t = w->unitArrowTemplate.get();
        EXPECT_EQ(t->window, own ? static_cast<RWindow*>(w) : view->window(-1, false)) << own;
        EXPECT_EQ(t->x, 2);
        EXPECT_EQ(t->arrowLength, 3);
        EXPECT_TRUE(t->clipping);
        EXPECT_EQ(shown->arrowLength, 3);
        EXPECT_TRUE(shown->clipping);
        EXPECT_EQ(w->legendTemplate->fontSize, 7);
        // A frame width that is no number gives lwVeryThin, and the missing background colour
        // gives 31.
        EXPECT_EQ(w->legendTemplate->frameWidth, lwVeryThin);
        EXPECT_EQ(w->legendTemplate->backgroundColor, 31);
    }
}

// One row for each rule on which objects are made, in which window's coordinates and at which
// position. The data window spans 0 to 10 and 100 to 200, so a symbol without position lands at
// its centre, 5 and 150.
TEST_F(RViewDocElementsTest, GraphicsObjectsReadAsTheirFlagsAndWindowsSay)
{
    auto view = newView();
    auto* map = new RGeographicMap(-60.0, 60.0, -40.0, 40.0);
    auto* m = new RMapWindow(view->window(-1, false));
    m->setGeometryBB(20, 1, 15, 2);
    m->setGeographicMap(map);
    view->geoMap = map;
    view->setMapWin(m);
    auto* w = new RDataWindow(view.get(), view->collection, nullptr, 0, 10, 12, 3, 100, 200, 9, 2,
                              static_cast<QPaintDevice*>(nullptr));
    view->setDataWin(w, 0);
    const QString missingCdt = mw.dir.filePath("gone.cdt");

    struct
    {
        const char* what;
        bool onMap;
        QString objects;
        // An empty list means that nothing may be made. On the map a longitude of -30 is expected
        // as -30 + 360 = 330. A path needs at least two points, while a symbol set may have one,
        // and an object with more X than Y values is skipped.
        QStringList made; // "type window x y points"
    } cases[] = {
        {"automatic objects are skipped",
         false,
         "<GObject type='1' is_automatic='T'><Annotation x_coordinate='1' y_coordinate='150'/></GObject>",
         {}},
        {"a one-point path is not made, a one-point symbol set is",
         false,
         "<GObject type='11'><Path/><xValues>1</xValues><yValues>150</yValues></GObject>"
         "<GObject type='30'><SymbolSet/><xValues>1</xValues><yValues>150</yValues></GObject>",
         {"30 own 1 150 1"}},
        {"canvas coordinates in the data window's list",
         false,
         "<GObject type='1' own_coordinates='F'><Annotation x_coordinate='2' y_coordinate='3'/></GObject>",
         {"1 canvas 2 3 0"}},
        {"a map symbol west of 0 reads east of 180",
         true,
         "<GObject type='5'><Symbol x_coordinate='-30' y_coordinate='10'/></GObject>",
         {"5 own 330 10 0"}},
        {"a symbol set on the map likewise",
         true,
         "<GObject type='30'><SymbolSet/><xValues>-30,10</xValues><yValues>1,2</yValues></GObject>",
         {"30 own 330 1 2"}},
        {"a path value that is no number is 0",
         false,
         "<GObject type='12'><Path/><xValues>1,x,3</xValues><yValues>110,120,130</yValues></GObject>",
         {"12 own 1 110 3 x1=0"}},
        {"kind-10 paths are made again",
         false,
         "<GObject type='10'><Path/><xValues>1,2</xValues><yValues>110,120</yValues></GObject>",
         {"10 own 1 110 2"}},
        {"fewer Y than X values skip the object",
         false,
         "<GObject type='11'><Path/><xValues>1,2,3</xValues><yValues>110,120</yValues></GObject>"
         "<GObject type='30'><SymbolSet/><xValues>1,2</xValues><yValues>110</yValues></GObject>",
         {}},
        {"a symbol without position stands at the centre",
         false,
         "<GObject type='5'><Symbol/></GObject>",
         {"5 own 5 150 0"}},
        {"a missing graphics file makes nothing",
         false,
         "<GObject type='15'><CdtFile file_name='" + missingCdt + "'/></GObject>",
         {}},
        {"graphics files are read from plain local files only",
         false,
         "<GObject type='15'><CdtFile file_name='/vsimem/x.cdt'/></GObject>",
         {}},
        {"unknown kinds are skipped", false, "<GObject type='40'/><GObject type='7'/><GObject/>", {}},
    };
    for (const auto& k : cases) {
        RWindow* target = k.onMap ? static_cast<RWindow*>(m) : static_cast<RWindow*>(w);
        // An object that was there before. It must be gone after reading, because a
        // "GraphicsObjects" element replaces the list, even when none of its objects can be made.
        target->gObjList.append(new RSymbol(target, 1, 1, stDot, 1, 1, 1, lwThin, lsSolid, true, true, true));
        RViewDoc::extractGraphicsObjects(
            view.get(), target, parsed("<Window><GraphicsObjects>" + k.objects + "</GraphicsObjects></Window>"));
        QStringList made;
        for (const RGObject* o : target->gObjList) {
            // The type's number is the one in the element's type attribute, so the rows can be
            // compared with their XML directly.
            QString line = QString::number(o->objType) + (o->window == target ? " own" : " canvas");
            if (o->objType == otAnnotation)
                line += QString(" %1 %2 0")
                            .arg(static_cast<const RAnnotation*>(o)->x)
                            .arg(static_cast<const RAnnotation*>(o)->y);
            else if (o->objType == otSymbol)
                line += QString(" %1 %2 0")
                            .arg(static_cast<const RSymbol*>(o)->x)
                            .arg(static_cast<const RSymbol*>(o)->y);
            else if (o->objType == otSymbolSet) {
                const auto* s = static_cast<const RSymbolSet*>(o);
                line += QString(" %1 %2 %3").arg(s->x[0]).arg(s->y[0]).arg(s->x.size());
            } else if (const auto* p = dynamic_cast<const RPath*>(o)) {
                // One cast covers all path kinds, here 10, 11 and 12, since they are made as the
                // same class.
                line += QString(" %1 %2 %3").arg(p->x[0]).arg(p->y[0]).arg(p->x.size());
                // Added only for a three-point path whose middle X is 0. This is how the row
                // "1,x,3" shows that the unreadable value became 0 and did not shorten the list.
                if (p->x.size() == 3 && p->x[1] == 0)
                    line += " x1=0";
            }
            made << line;
        }
        EXPECT_EQ(made, k.made) << k.what;
        // Clears the list for the next row. The check for exactly one object after the loop
        // depends on this as well.
        target->deleteGObjects(-1);
    }
    EXPECT_TRUE(mw.log().contains("FAILURE\tLoading graphics file " + QDir::toNativeSeparators(missingCdt)))
        << mw.log().toStdString();
    // The refused name is logged as it stood in the element, so the expected text is not converted
    // to the platform's separators.
    EXPECT_TRUE(mw.log().contains("FAILURE\tLoading graphics file /vsimem/x.cdt")) << mw.log().toStdString();

    // Without "GraphicsObjects" the list stays; an empty one empties it.
    w->gObjList.append(new RSymbol(w, 1, 1, stDot, 1, 1, 1, lwThin, lsSolid, true, true, true));
    // A missing element and an empty one mean different things: the first leaves the objects
    // alone, the second removes them.
    RViewDoc::extractGraphicsObjects(view.get(), w, parsed("<Window/>"));
    EXPECT_EQ(w->gObjList.size(), 1);
    RViewDoc::extractGraphicsObjects(view.get(), w, parsed("<Window><GraphicsObjects/></Window>"));
    EXPECT_TRUE(w->gObjList.isEmpty());
}

// Positions may be given in pixels instead of user coordinates. They are converted with the
// window's own projection, and they count only where no user coordinate is present.
TEST_F(RViewDocElementsTest, PixelPositionsReadAtTheirUserPosition)
{
    RWindow w(nullptr, 0, 10, 10, 2, 100, 200, 8, 3, static_cast<QPaintDevice*>(nullptr));
    // The conversion goes to whole pixels, so the way back does not give exactly 4 and 150. The
    // result is compared exactly with the window's own conversion, and with the starting point
    // only to one per cent of each range: 0.1 of 10 and 1 of 100.
    const int px = w.pixelX(4), py = w.pixelY(150);
    double x, y;
    RViewDoc::extractXyCoords(parsed(QString("<A px_coordinate='%1' py_coordinate='%2'/>").arg(px).arg(py)), &w, x, y);
    double ex, ey;
    w.projectedFromPixel(px, py, ex, ey);
    EXPECT_DOUBLE_EQ(x, ex);
    EXPECT_DOUBLE_EQ(y, ey);
    EXPECT_NEAR(x, 4, 0.1);
    EXPECT_NEAR(y, 150, 1);
    // One user coordinate is enough to switch the pixel values off. X is 1, and Y, for which only
    // a pixel value is given, stays at -1e10.
    RViewDoc::extractXyCoords(parsed("<A x_coordinate='1' px_coordinate='5' py_coordinate='5'/>"), &w, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, -1e10);
    // The pixel value 1e300 does not fit into an int and is treated as absent.
    RViewDoc::extractXyCoords(parsed("<A px_coordinate='1e300' py_coordinate='5'/>"), &w, x, y);
    EXPECT_EQ(x, -1e10);
}

// A derived variable for the view's set; the test fails when it cannot be made.
RDrvdVariable* derived(RCollection* collection, DRVDVART::VarType kind, const QVector<int>& inputs,
                       const QVector<int>& iParams = {}, const QVector<double>& fParams = {},
                       const QVector<QString>& sParams = {}, void* object = nullptr)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    // The constructor reports failure through status and message. The variable is returned in
    // either case, so after a failed check the test carries on with it.
    auto* var = new RDrvdVariable(status, message, collection, "Made", "u", kind, 3, inputs, iParams, fParams, sParams,
                                  object);
    EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
    return var;
}

// An expression variable "Var <id>" with the inputs.
QString expressionXml(int id, const QString& inputs)
{
    // The first arg() fills both places of the id and the second fills the inputs. With 32000 and
    // "0" this gives var_id 32000, label E32000 and an "Input" of 0.
    return QString("<Variable var_id='%1' type='45' label='E%1' unit='u'><Input>%2</Input>"
                   "<Expression>#1 2 *</Expression></Variable>")
        .arg(id)
        .arg(inputs);
}

// The view's derived variables as "id:inputs" in id order.
QStringList derivedIds(const RView& view)
{
    QStringList ids;
    for (RDrvdVariable* var : view.drvdVarSet->varPtrList()) {
        QStringList inputs;
        for (int input : var->inputVarIDs())
            inputs << QString::number(input);
        ids << QString::number(var->varID()) + ":" + inputs.join(',');
    }
    return ids;
}

// Every variable element the view writes, under one "View".
QDomElement variableElements(RView* view)
{
    // The elements are written side by side under one root, so the reading test can pick each by
    // its tag. Writers with nothing to store must add nothing: with defaults throughout, the root
    // stays empty.
    return written("View", [&](QDomDocument& d, QDomElement& o) {
        RViewDoc::storeBasicVariables(view, d, o);
        RViewDoc::storeDerivedVariables(view, d, o);
        RViewDoc::storeIsoVariables(view, d, o);
        RViewDoc::storeVariablesOrder(view, d, o);
        RViewDoc::storeCurrentSelection(view, d, o);
    });
}

// Covers ranges, derived variables, iso-surface variables, display order and selection in one
// pass, because they depend on one another: a derived variable takes others as inputs, and the
// display order names derived ids.
TEST_F(RViewDocElementsTest, VariableElementsSurviveARoundTrip)
{
    auto view = newView();
    auto* m = new RMapWindow(view->window(-1, false));
    view->setMapWin(m);
    // The set works on the station list of the map window, so that window must exist first. The
    // reading half below keeps the same order.
    view->setIsoVarSet(new RIsoVarSet(view->collection, &m->validStations, nullptr));
    c.collection.dataVar(2)->setRange(1.5, 1e10);
    c.collection.dataVar(5)->setRange(-3, 12.25);
    RDrvdVarSet* set = view->drvdVarSet;
    // The first text parameter is the macro file name, empty here, and the second is the
    // expression itself.
    RDrvdVariable* ratio = derived(&c.collection, DRVDVART::EXPRESSION, {0, 1}, {}, {}, {QString(), "#1 #2 /"});
    // A double hyphen is allowed in an attribute but not inside an XML comment, so this comment
    // has to travel as an attribute.
    ratio->setComment("checked -- twice");
    ratio->setRange(0, 40);
    ratio->setErrorVarID(3);
    // The variable is added before the next one, which uses 32000 as its input.
    set->appendVar(ratio, 32000);
    set->appendVar(derived(&c.collection, DRVDVART::EXPRESSION, {32000}, {}, {}, {QString(), "#1 2 *"}), 32001);
    auto* patches = new QList<RPatch*>;
    const double px[] = {0, 1, 1}, py[] = {0, 0, 1};
    for (int k = 0; k < 2; ++k) {
        auto* patch = new RPatch;
        patch->setPolygon(3, px, py);
        // References are positions in the variable's input list and not ids. With the inputs 4, 5,
        // 6, 7 the second patch refers to positions 2 and 3, which are written as input_x=6 and
        // input_y=7.
        patch->setVarRef(0, 2 * k);
        patch->setVarRef(1, 2 * k + 1);
        patch->comment = k ? "second" : "";
        patches->append(patch);
    }
    set->appendVar(derived(&c.collection, DRVDVART::PATCHES, {4, 5, 6, 7}, {}, {}, {}, patches), 32002);
    set->appendVar(derived(&c.collection, DRVDVART::TIMEVAR, {8}, {2, 3, 4, 5, 6}, {0.5}), 32003);
    view->isoVarSet->appendVar(new RIsoVariable(view->isoVarSet, 3, 0, RIsoVariable::surfaceMaximum), QEL::missINT32);
    // A numeric surface value is written with two decimals, so the text must contain 125.50.
    view->isoVarSet->appendVar(new RIsoVariable(view->isoVarSet, 4, 0, 125.5), QEL::missINT32);
    // Holds all ten stored and four derived ids in an order that differs from the default, so that
    // it has to be written.
    view->dataVarShowList = {9, 32001, 0, 1, 2, 3, 4, 5, 6, 7, 8, 32000, 32002, 32003};
    view->currentStation = 4;
    view->currentSample = 0;

    const QDomElement first = variableElements(view.get());
    const QString text = rendered(first);
    for (const char* part :
         {"#Var 2 [u]", "max_value=12.25", "error_id=3", "comment=checked -- twice", "surface_value=maximum",
          "surface_value=125.50", "=9,32001,0,1,2", "stationID=4", "Patch comment=second input_x=6 input_y=7"}) {
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();
    }
    // Patches bring their own inputs: "Input" holds none of them.
    EXPECT_FALSE(text.contains("=4,5,6,7")) << text.toStdString();

    // The variables read into a fresh view of the same collection, in the reading order.
    c.collection.dataVar(2)->setRange(7, 8);
    auto fresh = newView();
    const QDomElement root = first;
    RViewDoc::extractBasicVariables(fresh.get(), &c.collection, root.firstChildElement("BasicVariables"));
    // Returns the number of variables made. They have to exist before the display order is read,
    // because unknown ids are dropped from that list.
    EXPECT_EQ(RViewDoc::extractDerivedVariables(fresh.get(), root.firstChildElement("DerivedVariables"), false), 4);
    auto* m2 = new RMapWindow(fresh->window(-1, false));
    fresh->setMapWin(m2);
    fresh->setIsoVarSet(new RIsoVarSet(fresh->collection, &m2->validStations, nullptr));
    // The version is passed as an index into the list of supported versions; here it is the last
    // one.
    RViewDoc::extractIsoVariables(fresh.get(), RViewDoc::supportedVersionList.size() - 1, false,
                                  root.firstChildElement("IsoSurfaceVariables"));
    EXPECT_TRUE(RViewDoc::extractVariablesOrder(fresh.get(), root));
    RViewDoc::extractCurrentSelection(fresh.get(), root);
    // Set by hand to the first view's values, because the collection has no stations among which
    // the selection could be found.
    fresh->currentStation = 4;
    fresh->currentSample = 0;
    // The patch variable has its four inputs again although its "Input" element did not hold them:
    // they are collected from the patches.
    EXPECT_EQ(derivedIds(*fresh), (QStringList {"32000:0,1", "32001:32000", "32002:4,5,6,7", "32003:8"}));
    EXPECT_EQ(fresh->isoVarSet->var(fresh->isoVarSet->basicCount())->surfaceValue(), RIsoVariable::surfaceMaximum);
    EXPECT_EQ(rendered(variableElements(fresh.get())).toStdString(), text.toStdString());
}

// Variables may stand before the ones they use. The reader goes through the elements repeatedly
// and makes those whose inputs exist by then, until nothing more can be made or the passes run
// out.
TEST_F(RViewDocElementsTest, DerivedVariablesAreMadeInPasses)
{
    struct
    {
        const char* what;
        QString xml;
        int created;
        // In the first row 32000 must wait, 32001 is made from stored variable 0, and the next
        // pass makes 32000. Two variables that wait for each other are never made. Of two elements
        // with the same id the first wins. Input 10 is refused, as stored ids end at 9, while
        // 200000 is accepted.
        QStringList ids;
    } cases[] = {
        {"a variable using one further down comes in the second pass",
         expressionXml(32000, "32001") + expressionXml(32001, "0"),
         2,
         {"32000:32001", "32001:0"}},
        {"two that need each other are both skipped",
         expressionXml(32000, "32001") + expressionXml(32001, "32000"),
         0,
         {}},
        {"an id already taken fails", expressionXml(32000, "0") + expressionXml(32000, "1"), 1, {"32000:0"}},
        {"an input that does not exist fails",
         expressionXml(32000, "10") + expressionXml(32001, "200000"),
         1,
         {"32001:200000"}},
    };
    QString chain;
    // Eleven variables, each using the next one; only the last, 32010, uses a stored variable. A
    // pass can make just one of them, from the end upwards.
    for (int i = 0; i < 11; ++i)
        chain += expressionXml(32000 + i, i < 10 ? QString::number(32001 + i) : "0");
    QStringList lastTen;
    for (int i = 1; i < 11; ++i)
        lastTen << QString("%1:%2").arg(32000 + i).arg(i < 10 ? QString::number(32001 + i) : "0");
    for (const auto& k : cases) {
        // Each row needs a view of its own, because ids taken by an earlier row would make the
        // later ones fail.
        auto view = newView();
        EXPECT_EQ(RViewDoc::extractDerivedVariables(view.get(), parsed("<D>" + k.xml + "</D>"), false), k.created)
            << k.what;
        EXPECT_EQ(derivedIds(*view), k.ids) << k.what;
    }
    auto view = newView();
    // Ten passes make 32010 down to 32001. 32000 would need an eleventh, so it is missing and the
    // count is 10.
    EXPECT_EQ(RViewDoc::extractDerivedVariables(view.get(), parsed("<D>" + chain + "</D>"), false), 10);
    EXPECT_EQ(derivedIds(*view), lastTen);
    // A null element makes nothing and leaves the ten variables that are already there.
    EXPECT_EQ(RViewDoc::extractDerivedVariables(view.get(), QDomElement(), false), 0);
    EXPECT_EQ(view->drvdVarSet->size(), 10);
}

// The reader completes what the XML leaves out for particular kinds: default integer parameters, a
// full list of text parameters and the inputs named by patches.
TEST_F(RViewDocElementsTest, DerivedKindsGetTheirAdditions)
{
    auto view = newView();
    const QString xml
        = "<D><Variable var_id='32000' type='17'><Input>1</Input>"
          "<Patch comment=' kept ' input_x='2' input_y='3'><xValues>0,1,1</xValues><yValues>0,0,1</yValues></Patch>"
          "</Variable>"
          "<Variable var_id='32001' type='13'><Input>0</Input></Variable>"
          "<Variable var_id='32002' type='10'><Input>0,1</Input></Variable>"
          "<Variable var_id='32003' type='45'><Input>0</Input><Expression> #1&amp;#xd; 2 * </Expression></Variable>"
          "<Variable var_id='32004' type='18'><Input>0</Input></Variable>"
          "<Variable var_id='32005' type='17'><Patch><xValues>0,1</xValues><yValues>0</yValues></Patch></Variable>"
          "</D>";
    // Six elements, four variables: 32004, of type 18, is refused, and so is 32005, whose patch
    // has two X values but one Y value.
    EXPECT_EQ(RViewDoc::extractDerivedVariables(view.get(), parsed(xml), false), 4);
    const RDrvdVariable* patches = view->drvdVarSet->var(32000);
    ASSERT_NE(patches, nullptr);
    // The patch's inputs 2 and 3 are appended to the "Input" value 1. Its references therefore
    // become the positions 1 and 2.
    EXPECT_EQ(patches->inputVarIDs(), (QVector<int> {1, 2, 3}));
    ASSERT_EQ(patches->patchesList()->size(), 1);
    EXPECT_EQ(patches->patchesList()->at(0)->xVarId, 1);
    EXPECT_EQ(patches->patchesList()->at(0)->yVarId, 2);
    EXPECT_EQ(patches->patchesList()->at(0)->comment, "kept");
    EXPECT_EQ(view->drvdVarSet->var(32001)->iParams(), (QVector<int> {0, 0, 0, 1, 1}));
    EXPECT_EQ(view->drvdVarSet->var(32002)->iParams(), (QVector<int> {0}));
    const RDrvdVariable* expression = view->drvdVarSet->var(32003);
    ASSERT_NE(expression, nullptr);
    EXPECT_EQ(expression->sParams().size(), 6);
    EXPECT_EQ(expression->sParam(0, "x"), "");
    // The XML parser turns the escaped ampersand into a plain one, which leaves the characters of
    // a line break code in the text. The reader replaces them with a real line break and removes
    // the blanks around each line.
    EXPECT_EQ(expression->sParam(1, ""), "#1\n2 *");
    EXPECT_EQ(expression->sParam(3, ""), mw.user + "bathymetry/GEBCO_2014_6x6min_Global.nc");
    EXPECT_EQ(view->drvdVarSet->var(32004), nullptr);

    // A macro without file name writes only its expression.
    const QString text = rendered(
        written("View", [&](QDomDocument& d, QDomElement& o) { RViewDoc::storeDerivedVariables(view.get(), d, o); }));
    EXPECT_FALSE(text.contains("MacroFile")) << text.toStdString();
    // The text stands at depth 4, below View, DerivedVariables, Variable and Expression, hence the
    // eight blanks before its mark.
    EXPECT_TRUE(text.contains("Expression\n        =#1\n2 *")) << text.toStdString();
}

// A single var_id of 0 or more takes precedence over the list, even when it names no variable: 12
// gives an empty result and "4,9" is not looked at. With -1 the list is used.
TEST_F(RViewDocElementsTest, VariableIdListsFromOneIdOrAList)
{
    struct
    {
        const char* xml;
        // A list drops texts, empty places and ids beyond 9 but keeps duplicates, so "2,,2, 5"
        // gives 2, 2, 5. A text in the single var_id, by contrast, reads as 0.
        QList<int> ids;
    } cases[] = {
        {"<F var_ids='3,x,99'/>", {3}},          {"<F var_id='-1' var_ids='4,9'/>", {4, 9}},
        {"<F var_id='12' var_ids='4,9'/>", {}},  {"<F var_id='7' var_ids='4,9'/>", {7}},
        {"<F var_id='text' var_ids='4'/>", {0}}, {"<F var_ids=''/>", {}},
        {"<F var_ids='2,,2, 5'/>", {2, 2, 5}},   {"<F/>", {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(extractVarIdList(parsed(k.xml), &c.collection), k.ids) << k.xml;
}

// Unusable ids, kinds, lists and values must lead to a skipped element or a default, while usable
// elements beside them are still read.
TEST_F(RViewDocElementsTest, DamagedVariableElementsReadWithoutHarm)
{
    struct
    {
        const char* what;
        QString xml;
        // Only two rows make a variable: empty lists, and a list with an input id beyond the int
        // range, do not prevent an expression from being created.
        int created;
    } cases[] = {
        {"ids that are no numbers", "<Variable var_id='abc' type='45'/>", 0},
        {"negative ids", "<Variable var_id='-40000' type='45'/>", 0},
        {"huge ids", "<Variable var_id='1e12' type='45'/><Variable var_id='900000' type='45'/>", 0},
        {"stored ids", "<Variable var_id='3' type='45'/>", 0},
        {"unknown kinds", "<Variable var_id='32000' type='9999'/><Variable var_id='32001' type='-7'/>", 0},
        {"the section coordinate", "<Variable var_id='32000' type='200'/>", 0},
        {"empty lists",
         "<Variable var_id='32000' type='45'><Input/><iParameter/><fParameter/>"
         "<Expression>1</Expression></Variable>",
         1},
        {"uneven patch lists", "<Variable var_id='32000' type='17'><Patch><xValues>1,2</xValues></Patch></Variable>",
         0},
        {"empty patch", "<Variable var_id='32000' type='17'><Patch/></Variable>", 0},
        {"patch input missing",
         "<Variable var_id='32000' type='17'><Patch input_x='77'><xValues>1</xValues>"
         "<yValues>2</yValues></Patch></Variable>",
         0},
        {"huge input ids",
         "<Variable var_id='32000' type='45'><Input>99999999999,1</Input>"
         "<Expression>#1</Expression></Variable>",
         1},
    };
    for (const auto& k : cases) {
        auto view = newView();
        EXPECT_EQ(RViewDoc::extractDerivedVariables(view.get(), parsed("<D>" + k.xml + "</D>"), false), k.created)
            << k.what;
    }

    auto view = newView();
    auto* m = new RMapWindow(view->window(-1, false));
    view->setMapWin(m);
    view->setIsoVarSet(new RIsoVarSet(view->collection, &m->validStations, nullptr));
    // The set already holds its basic variables, so what the reader adds is counted from here.
    const int basic = view->isoVarSet->size();
    // Four elements, two variables: the first two are refused. The last two share the same var_id
    // and both are kept.
    RViewDoc::extractIsoVariables(view.get(), 0, false,
                                  parsed("<I><IsoVariable var_id='x' surface_var_id='-4'/><IsoVariable var_id='99' "
                                         "surface_var_id='0'/><IsoVariable var_id='2' surface_var_id='1e20' "
                                         "surface_value='deep'/><IsoVariable var_id='2' surface_value='last'/></I>"));
    // An id beyond the int range reads as 0, the first stored variable; unknown surface texts as "first".
    EXPECT_EQ(view->isoVarSet->size(), basic + 2);
    EXPECT_EQ(view->isoVarSet->var(basic)->surfaceVarId(), 0);
    EXPECT_EQ(view->isoVarSet->var(basic)->surfaceValue(), RIsoVariable::firstSample);
    EXPECT_EQ(view->isoVarSet->var(basic + 1)->surfaceValue(), RIsoVariable::lastSample);

    // The elements below do not mention variable 1. Its range must nevertheless return to the
    // default, since reading resets variables that have no element of their own.
    c.collection.dataVar(1)->setRange(2, 3);
    RViewDoc::extractBasicVariables(view.get(), &c.collection,
                                    parsed("<B><Variable var_id='-1' min_value='1'/><Variable var_id='10'/>"
                                           "<Variable var_id='1e11'/><Variable var_id='4' min_value='x' "
                                           "max_value='5'/></B>"));
    double lo, hi;
    c.collection.dataVar(1)->getRange(lo, hi);
    EXPECT_EQ(lo, -1e10);
    c.collection.dataVar(4)->getRange(lo, hi);
    EXPECT_EQ(lo, -1e10);
    // Each limit is read by itself: the unreadable minimum becomes -1e10 while the maximum 5 is
    // kept.
    EXPECT_EQ(hi, 5);

    // One usable id is enough for success. The 3 comes first, and 55 and -2 are dropped because no
    // such variable exists. A document without the element returns false.
    EXPECT_TRUE(RViewDoc::extractVariablesOrder(view.get(),
                                                parsed("<View><VariableDisplayOrder>3,x,,55,-2"
                                                       "</VariableDisplayOrder></View>")));
    EXPECT_FALSE(view->dataVarShowList.contains(55));
    EXPECT_FALSE(view->dataVarShowList.contains(-2));
    EXPECT_EQ(view->dataVarShowList.value(0), 3);
    EXPECT_FALSE(RViewDoc::extractVariablesOrder(view.get(), parsed("<View/>")));
    // Nothing is checked afterwards; the call only has to get through a station id that is no
    // number.
    RViewDoc::extractCurrentSelection(view.get(), parsed("<View><CurrentSelection stationID='x'/></View>"));
}

TEST_F(RViewDocElementsTest, NothingWrittenForDefaultVariables)
{
    auto view = newView();
    view->currentStation = 0;
    view->currentSample = 0;
    // The variable stored under the section coordinate's id is left out by the writer, so it must
    // not bring about a "DerivedVariables" element.
    view->drvdVarSet->appendVar(derived(&c.collection, DRVDVART::EXPRESSION, {0}, {}, {}, {QString(), "#1"}),
                                RDrvdVarSet::sectionCoordinateId);
    // Set after the variable was added, so that the list agrees with the default order for the
    // present variables and no order is written.
    view->setDefaultDataVarShowList();
    EXPECT_EQ(rendered(variableElements(view.get())).toStdString(), "View");
}

// Takes the same parts through the complete document, whose reader decides how much to apply by
// comparing the collection named in the root with that of the view.
TEST_F(RViewDocElementsTest, WholeDocumentCarriesCanvasAndVariables)
{
    auto view = newView();
    RWindow* canvas = view->window(-1, false);
    canvas->gObjList << new RAnnotationEx(canvas, "=collection()", 3, 4, RAnnotationEx::TextFunctor(), 14, 0,
                                          RTextAlign::LeftTop, 5, 7, -1, lwNone, lsSolid, atUser, true, true, true);
    c.collection.dataVar(1)->setRange(0, 9);
    view->drvdVarSet->appendVar(derived(&c.collection, DRVDVART::EXPRESSION, {0}, {}, {}, {QString(), "#1 2 *"}),
                                32000);
    view->setDefaultDataVarShowList();
    // Swapping the first two entries makes the order differ from the default; otherwise
    // "VariableDisplayOrder" would not be written.
    std::swap(view->dataVarShowList[0], view->dataVarShowList[1]);
    const QDomDocument document = RViewDoc::toDomDocument(view.get());
    const QString text = document.toString();
    for (const char* tag : {"<Canvas>", "<BasicVariables>", "<DerivedVariables>", "<VariableDisplayOrder>"})
        EXPECT_TRUE(text.contains(tag)) << tag << "\n" << text.toStdString();

    // Removes the range from the shared collection, so that the equal text below shows it was read
    // from the document.
    c.collection.dataVar(1)->setRange(-1e10, 1e10);
    auto fresh = newView();
    RViewDoc::fromDomDocument(fresh.get(), document, false);
    EXPECT_EQ(RViewDoc::toDomDocument(fresh.get()).toString().toStdString(), text.toStdString());

    // Another collection's document gives the layout only.
    QDomDocument other = document.cloneNode(true).toDocument();
    other.documentElement().setAttribute("collection", "Other");
    auto foreign = newView();
    RViewDoc::fromDomDocument(foreign.get(), other, false);
    // The canvas annotation is still read, but derived variables and display order are not, since
    // their ids have a meaning only in the collection they were made for.
    EXPECT_EQ(foreign->window(-1, false)->gObjList.size(), 1);
    EXPECT_EQ(foreign->drvdVarSet->size(), 0);
    EXPECT_EQ(foreign->dataVarShowList, foreign->defaultDataVarShowList());
}

} // namespace
