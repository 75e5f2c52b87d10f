/*
 * Checks the XML form of a view's data windows in both directions: RViewDoc builds RDataWindow
 * objects from "DataWindow" elements and writes them back. Reading tests put a fragment of XML
 * through the fixture's read(), which hands the resulting window to the view, and then look at the
 * window's fields or at the session log. Writing tests build a window with window(), store it with
 * written() and compare the child elements as text lines. The later tests join both directions or
 * load whole documents, where the document's version, its collection and the view's map also
 * decide what a window gets. Most tests are tables of cases run in a loop over one shared view, so
 * windows pile up there and each check must look only at its own.
 */
#include "views/RViewDoc.h"

#include "ViewDocTestCollection.h"
#include "datawindows/RDataWindow.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>

namespace {

using W = RDataWindow;

// The four numbers differ from each other, so a mix-up of lengths and offsets shows up. read()
// adds this element by default because a window without a full bounding box is not created.
const QString completeWindow
    = "<Window><Geometry x_length_bb='10' x_offset_bb='2' y_length_bb='8' y_offset_bb='1'/></Window>";

QDomElement parsed(const QString& xml)
{
    QDomDocument document;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns one. Bad XML therefore marks the test as failed, prints the text, and
    // the test runs on.
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document.documentElement();
}

// The element's children as "tag attr=value ..." lines, attributes sorted; comments as "#text".
QStringList childLines(const QDomElement& e)
{
    QStringList lines;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isComment()) {
            lines << "#" + n.nodeValue();
            continue;
        }
        // Only direct children are listed. To see a deeper level, call the function again on the
        // child, as the contour check does.
        const QDomElement c = n.toElement();
        QStringList attrs;
        const QDomNamedNodeMap map = c.attributes();
        for (int i = 0; i < map.size(); ++i)
            attrs << map.item(i).nodeName() + "=" + map.item(i).nodeValue();
        // QDomNamedNodeMap keeps no particular order, so without sorting the expected lines could
        // not be written down. Capitals sort before small letters: "DIVA_..." comes before
        // "auto_scale_lengths".
        std::sort(attrs.begin(), attrs.end());
        // The tag is put in front after sorting, so the first word of a line is the tag name. The
        // tests that pick out lines by tag rely on this.
        lines << (QStringList {c.tagName()} + attrs).join(' ');
    }
    return lines;
}

// Holds one view on a small test collection together with the main window whose session log the
// tests read. Members are destroyed in reverse order of declaration, so the view goes before the
// collection and the window it was built on; keep view below both.
class RViewDocDataWindowsTest : public ::testing::Test
{
protected:
    RViewDocDataWindowsTest() : data(6, 2), view(std::make_unique<RView>(&data.collection, &mw, QString())) { }

    // The window read from a "DataWindow" holding the children and a complete "Window"; the view owns it.
    W* read(const QString& children, const char* version = "0.20", const QString& window = completeWindow)
    {
        // The children come before the Window element, and the version text is turned into the
        // rank that the reader expects.
        W* w = RViewDoc::extractDataWindow(view.get(), RViewDoc::versionRank(version),
                                           parsed("<DataWindow>" + children + window + "</DataWindow>"));
        // Null means the element gave no window, and nothing is then added to the view. Position 0
        // appends: the round-trip test adds its overlay this way and finds it as the last window.
        if (w)
            view->setDataWin(w, 0);
        return w;
    }
    // A STATION window of X 1, Y 0 and the Z given, owned by the view.
    W* window(int zId, W::WindowPlotMode mode, W::WindowScope scope = W::STATION, int xId = 1)
    {
        // Y is reversed and X and Z are not, which is what the written axis elements show. Passing
        // QEL::missINT32 as zId gives a window without a Z axis.
        W* w = view->appendDataWindow(nullptr, scope, 10, 2, 8, 1, xId, false, 0, true, zId, false);
        w->setPlotMode(mode);
        // With marks off, a DataMark child appears in the written element only where a case turns
        // them on.
        w->setDataMarkProperties(false, W::dfltMarkColor, W::dfltMarkSize);
        return w;
    }
    QDomElement written(W* w)
    {
        // A new root for each call makes firstChildElement() find the window just stored. With a
        // shared root, a second call would return the first window again.
        QDomElement root = document.createElement("View");
        document.appendChild(root);
        RViewDoc::storeDataWindow(view.get(), w, document, root);
        return root.firstChildElement("DataWindow");
    }
    viewdoctest::Window mw;
    viewdoctest::Collection data;
    std::unique_ptr<RView> view;
    QDomDocument document;
};

} // namespace

// An element with nothing but its Window is valid. Both axes then stand on data variable 0 and Z
// is missing, and reading it leaves no record in the log.
TEST_F(RViewDocDataWindowsTest, WindowOnlyElementGivesTheDefaults)
{
    W* w = read("");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->xVar, RVarIdentifier(0, RVarIdentifier::DataVar));
    EXPECT_EQ(w->yVar, RVarIdentifier(0, RVarIdentifier::DataVar));
    EXPECT_TRUE(w->zVar.isMissing());
    EXPECT_FALSE(w->xReversed || w->yReversed || w->zReversed);
    EXPECT_EQ(w->scope, W::STATION);
    EXPECT_EQ(w->plotMode, W::ColoredDots);
    EXPECT_EQ(w->windowType, W::OrdinaryWindow);
    bool shaded, autoScale, isopycnic;
    double xLength, yLength;
    // The values come back through reference parameters in the order shaded, automatic scaling,
    // isopycnic, X length, Y length; setGriddingProperties() takes them in the same order.
    w->griddingProperties(shaded, autoScale, isopycnic, xLength, yLength);
    EXPECT_TRUE(shaded && autoScale && !isopycnic);
    EXPECT_EQ(xLength, 2);
    EXPECT_EQ(yLength, 2);
    EXPECT_FALSE(w->drawDataMarks);
    EXPECT_FALSE(w->outlierFilterOn);
    EXPECT_TRUE(w->contourSpecs.isEmpty());
    EXPECT_FALSE(w->drawContours || w->autoContours);
    EXPECT_TRUE(w->sampleFilter.isEmpty());
    EXPECT_TRUE(w->hasDefaultSymbolProperties() && w->hasDefaultLineProperties() && w->hasDefaultAxisProperties());
    double l, o, L, O;
    w->geometryBB(l, o, L, O);
    // geometryBB() gives X length, X offset, Y length, Y offset, the order in which completeWindow
    // lists them.
    EXPECT_EQ(QList<double>({l, o, L, O}), QList<double>({10, 2, 8, 1}));
    EXPECT_TRUE(mw.log().isEmpty());
}

// Many settings count only together with others: arrows need their plot mode, bad-estimate hiding
// needs a Gridding element, and a window's own filter needs a late enough version. Cases often
// come in pairs that differ in just that condition.
TEST_F(RViewDocDataWindowsTest, ElementsReadUnderTheirConditions)
{
    // Shared by both section-polygon cases, so that only the Gridding attributes differ between
    // them.
    const QString sectionDiva = "<AxisVariables><xAxis var_id='200000'/><yAxis var_id='0'/><zAxis var_id='1'/>"
                                "</AxisVariables><Modes window_mode='2' plot_mode='7'/>";
    // The same text is read as version 0.16 and as 0.17, so the version alone decides whether the
    // filter arrives.
    const QString filter = "<SampleSelectionCriteria><SampleSelectionEntry var_ids='2'><RangeFilter min_value='1'/>"
                           "</SampleSelectionEntry></SampleSelectionCriteria>";
    struct
    {
        const char* name;
        QString children;
        const char* version;
        std::function<void(W*)> check;
    } cases[] = {
        {"arrows ignored in plot mode 0", "<Modes plot_mode='0'/><Arrows x_var_id='3' y_var_id='4' scale='2'/>", "0.20",
         [](W* w) { EXPECT_EQ(w->arrowXVar, -1); }},
        {"arrows read in plot mode 6", "<Modes plot_mode='6'/><Arrows x_var_id='3' y_var_id='4' scale='2'/>", "0.20",
         [](W* w) {
             EXPECT_EQ(w->arrowXVar, 3);
             EXPECT_EQ(w->arrowYVar, 4);
             EXPECT_EQ(w->arrowScale, 2);
         }},
        {"a later contour of one level replaces the earlier",
         "<Contours draw='T'><Contour z_value='5' line_color='2'/><Contour z_value='5' line_color='3'/></Contours>",
         "0.20",
         [](W* w) {
             // The levels are keys of a map, so the second Contour at 5 overwrites the first and
             // line colour 3 remains. ASSERT_EQ leaves only this lambda, before first() could be
             // called on an empty map.
             ASSERT_EQ(w->contourSpecs.keys(), QList<double>({5}));
             EXPECT_EQ(w->contourSpecs.first().lineColor, 3);
             EXPECT_TRUE(w->drawContours);
         }},
        {"levels that are no finite number are skipped",
         "<Contours><Contour z_value='abc'/><Contour z_value='inf'/><Contour/><Contour z_value='7.25' "
         "fill_color='4.5' label_count='3' line_width='2' line_style='1'/></Contours>",
         "0.20",
         [](W* w) {
             // Four elements leave two levels: the Contour without z_value counts as level 0,
             // while "abc" and "inf" leave none. The map is sorted by level, so last() is 7.25
             // with its attributes and first() is level 0 with default values.
             ASSERT_EQ(w->contourSpecs.keys(), QList<double>({0, 7.25}));
             const RContourSpec& s = w->contourSpecs.last();
             EXPECT_EQ(s.fillColor, 4.5);
             EXPECT_EQ(s.labelCount, 3);
             EXPECT_EQ(s.lineWidth, LineWidth(2));
             EXPECT_EQ(s.lineStyle, LineStyle(1));
             EXPECT_EQ(w->contourSpecs.first().lineWidth, RContourSpec::dfltLineWidth);
         }},
        {"any section-polygon attribute means not used", sectionDiva + "<Gridding DIVA_use_section_polygon='T'/>",
         "0.20", [](W* w) { EXPECT_EQ(w->divaUseSectionPolygon, 0); }},
        {"no section-polygon attribute means used", sectionDiva + "<Gridding DIVA_signal_to_noise_ratio='20'/>", "0.20",
         [](W* w) {
             // The presence of the attribute decides, not its value: in the case above even "T"
             // reads as 0. This fits the writer, which puts the attribute out with F when the
             // window holds 0 and omits it for the default.
             EXPECT_EQ(w->divaUseSectionPolygon, 1);
             EXPECT_EQ(w->divaSignalToNoise, 20);
         }},
        {"bad-estimate hiding without gridding is ignored", "<BadEstimateHiding hide='F' max_distance='9'/>", "0.20",
         [](W* w) {
             // Neither F nor 9 gets through, because no Gridding element stands beside the hiding
             // element. The window keeps its own defaults.
             EXPECT_TRUE(w->hideBadEstimates);
             EXPECT_EQ(w->maxNormDistance, W::dfltMaxNormDist);
         }},
        {"gridding without bad-estimate hiding hides nothing", "<Gridding/>", "0.20",
         [](W* w) {
             // This differs from having neither element: Gridding alone switches hiding off and
             // sets the distance to 0, whereas a window with neither keeps hiding on at the
             // default distance.
             EXPECT_FALSE(w->hideBadEstimates);
             EXPECT_EQ(w->maxNormDistance, 0);
         }},
        {"gridding with bad-estimate hiding",
         "<Gridding auto_scale_lengths='F' x_scale_length='3.5'/>"
         "<BadEstimateHiding hide='F' max_distance='9'/>",
         "0.20",
         [](W* w) {
             EXPECT_FALSE(w->hideBadEstimates);
             EXPECT_EQ(w->maxNormDistance, 9);
             EXPECT_FALSE(w->autoScaleLengths);
             EXPECT_EQ(w->xScaleLength, 3.5);
             // Only the X length was given, so Y stays at the default of 2 although automatic
             // scaling is off.
             EXPECT_EQ(w->yScaleLength, 2);
         }},
        {"an empty outlier filter is active", "<OutlierFilter/>", "0.20",
         [](W* w) { EXPECT_TRUE(w->outlierFilterOn); }},
        {"an outlier filter switched off", "<OutlierFilter is_active='F'/>", "0.20",
         [](W* w) { EXPECT_FALSE(w->outlierFilterOn); }},
        {"an outlier filter switched on", "<OutlierFilter is_active='T'/>", "0.20",
         [](W* w) {
             // The element carries no parameters, so an active filter gets 3, 1.5 and 1.5.
             EXPECT_TRUE(w->outlierFilterOn);
             EXPECT_EQ(QList<double>({w->outlierParams[0], w->outlierParams[1], w->outlierParams[2]}),
                       QList<double>({3, 1.5, 1.5}));
         }},
        {"symbol type 3 is the triangle", "<Symbol type='3'/>", "0.20",
         [](W* w) {
             EXPECT_EQ(w->symbolType, stTriangle);
             EXPECT_EQ(w->symbolSize, W::dfltSymbolSize);
         }},
        {"data marks drawn by their presence", "<DataMark size='0.5'/>", "0.20",
         [](W* w) {
             // The element's presence turns the marks on, and an attribute left out, here the
             // colour, falls back to its default.
             EXPECT_TRUE(w->drawDataMarks);
             EXPECT_EQ(w->dataMarkColor, W::dfltMarkColor);
             EXPECT_EQ(w->dataMarkSize, 0.5);
         }},
        {"isopycnals drawn by their presence", "<Isopycnal ref_pressure='1000'/>", "0.20",
         [](W* w) {
             EXPECT_TRUE(w->isopycnalsOn);
             EXPECT_EQ(w->isopycnalRefPressure, 1000);
             EXPECT_EQ(w->isopycnalColor, 8);
         }},
        {"axis labelling and general properties", "<Axis auto_label='F' axis_color='4'/><Line width='3'/>", "0.20",
         [](W* w) {
             EXPECT_FALSE(w->autoLabel);
             // draw_grid is absent here, so the grid stays on even though the labelling beside it
             // is switched off.
             EXPECT_TRUE(w->drawGrid);
             EXPECT_EQ(w->axisColor, 4);
             EXPECT_EQ(w->lineWidth, LineWidth(3));
         }},
        {"a window's filter is not read in an early document", filter, "0.16",
         [](W* w) { EXPECT_TRUE(w->sampleFilter.isEmpty()); }},
        {"a window's filter is read in a later document", filter, "0.17",
         [](W* w) { EXPECT_EQ(w->sampleFilter.rangeFilterVarIDs(), QList<int>({2})); }},
        {"the axis variables",
         "<AxisVariables><xAxis var_id='3' var_list='0' is_reversed='T'/><yAxis var_id='2'/>"
         "<zAxis var_id='4' var_list='2'/></AxisVariables>",
         "0.20",
         [](W* w) {
             // var_list chooses the kind of variable: 0 gives a MetaVar and 2 an IsoVar. The Y
             // axis has no var_list and becomes a DataVar.
             EXPECT_EQ(w->xVar, RVarIdentifier(3, RVarIdentifier::MetaVar));
             EXPECT_TRUE(w->xReversed);
             EXPECT_EQ(w->yVar, RVarIdentifier(2, RVarIdentifier::DataVar));
             EXPECT_EQ(w->zVar, RVarIdentifier(4, RVarIdentifier::IsoVar));
         }},
    };
    for (const auto& k : cases) {
        // The checks inside the lambdas print no case name themselves; the trace adds it to their
        // failure messages.
        SCOPED_TRACE(k.name);
        W* w = read(k.children, k.version);
        // The checks dereference the window, so a null result has to end the test here, which also
        // drops the remaining cases.
        ASSERT_NE(w, nullptr);
        k.check(w);
    }
}

// An unknown number does not lose the window: that attribute alone reads as 0 and one INFO record
// names it. With window_mode 9 and plot_mode 8, the scope falls back to STATION while the plot
// mode stays SizedDotsMode.
TEST_F(RViewDocDataWindowsTest, UnknownEnumerationValuesReadAsZeroWithARecord)
{
    struct
    {
        const char* modes;
        W::WindowScope scope;
        W::WindowPlotMode plotMode;
        W::WindowType type;
        // The quoted attribute name and the value as they stand in the record, or null where no
        // record may appear.
        const char* logged;
    } cases[] = {
        {"window_mode='3' plot_mode='4' window_type='1'", W::SURFACE, W::NumbersMode, W::OverlayWindow, nullptr},
        {"window_mode='9' plot_mode='8'", W::STATION, W::SizedDotsMode, W::OrdinaryWindow, "\"window_mode\" 9"},
        {"window_mode='-1'", W::STATION, W::ColoredDots, W::OrdinaryWindow, "\"window_mode\" -1"},
        {"window_mode='1' plot_mode='3'", W::SCATTER, W::ColoredDots, W::OrdinaryWindow, "\"plot_mode\" 3"},
        {"plot_mode='5'", W::STATION, W::ColoredDots, W::OrdinaryWindow, "\"plot_mode\" 5"},
        {"window_type='2'", W::STATION, W::ColoredDots, W::OrdinaryWindow, "\"window_type\" 2"},
    };
    for (const auto& k : cases) {
        // The log is a file that lasts across cases. Removing it first makes the count below
        // belong to this case alone.
        QFile::remove(mw.sessionLogPath());
        W* w = read(QString("<AxisVariables><xAxis var_id='1'/><yAxis var_id='0'/><zAxis var_id='2'/></AxisVariables>"
                            "<Modes %1/>")
                        .arg(k.modes));
        ASSERT_NE(w, nullptr) << k.modes;
        EXPECT_EQ(w->scope, k.scope) << k.modes;
        EXPECT_EQ(w->plotMode, k.plotMode) << k.modes;
        EXPECT_EQ(w->windowType, k.type) << k.modes;
        const QStringList log = mw.log();
        // Has to come before the checks on the record: there is no first line in an empty log, and
        // k.logged is null here.
        if (!k.logged) {
            EXPECT_TRUE(log.isEmpty()) << k.modes;
            continue;
        }
        ASSERT_EQ(log.size(), 1) << k.modes;
        EXPECT_TRUE(log.first().startsWith("INFO\t")) << log.first().toStdString();
        EXPECT_TRUE(log.first().contains(k.logged) && log.first().contains("\"Modes\"")) << log.first().toStdString();
    }
}

// Two reasons for getting no window are told apart: a missing X or Y variable is passed over
// silently, while an incomplete or unreadable bounding box leaves one record.
TEST_F(RViewDocDataWindowsTest, WindowsWithoutAxesOrBoundingBoxAreSkipped)
{
    // The placeholders take the X and Y variable IDs; QEL::missINT32 in either place marks that
    // axis as missing.
    const QString axes = "<AxisVariables><xAxis var_id='%1'/><yAxis var_id='%2'/></AxisVariables>";
    struct
    {
        const char* name;
        QString children;
        QString window;
        bool logged;
    } cases[] = {
        {"missing X", axes.arg(QEL::missINT32).arg(0), completeWindow, false},
        {"missing Y", axes.arg(0).arg(QEL::missINT32), completeWindow, false},
        {"no Window", "", "", true},
        {"no Geometry", "", "<Window/>", true},
        {"no Y offset", "", "<Window><Geometry x_length_bb='10' x_offset_bb='2' y_length_bb='8'/></Window>", true},
        {"an offset that is no number", "",
         "<Window><Geometry x_length_bb='10' x_offset_bb='2' y_length_bb='8' y_offset_bb='x'/></Window>", true},
    };
    for (const auto& k : cases) {
        QFile::remove(mw.sessionLogPath());
        EXPECT_EQ(read(k.children, "0.20", k.window), nullptr) << k.name;
        EXPECT_EQ(mw.log().size(), k.logged ? 1 : 0) << k.name;
    }
    // read() hands over only windows that exist, so after all these cases the view must still be
    // empty.
    EXPECT_TRUE(view->dataWins.isEmpty());
    // A null element is accepted as input too and gives no window.
    EXPECT_EQ(RViewDoc::extractDataWindow(view.get(), 11, QDomElement()), nullptr);
}

// Optional children appear only when the plot mode uses them or their settings differ from the
// defaults. The expected lists hold just these children, in the order written, with contour levels
// indented by two spaces below their Contours line.
TEST_F(RViewDocDataWindowsTest, ChildrenWrittenUnderTheirConditions)
{
    struct
    {
        const char* name;
        // Called inside the loop, so a window is created only when its case runs.
        std::function<W*()> make;
        QStringList expected;
    } cases[] = {
        {"dots without Z: no optional child", [this] { return window(QEL::missINT32, W::ColoredDots); }, {}},
        {"contours in plot mode 0 are not drawn",
         [this] {
             W* w = window(2, W::ColoredDots);
             const QMap<double, RContourSpec> specs {{1.5, RContourSpec(1.5)}, {1027.451, RContourSpec(1027.451, 2)}};
             // Drawing and automatic creation are both requested, but a dots window writes draw=F
             // and no auto_create. The levels themselves are kept: 1.5 has only default settings
             // and writes its z_value alone, while 1027.451 adds its line colour 2.
             w->setContourProperties(&specs, true, true);
             return w;
         },
         {"Contours draw=F", "  Contour z_value=1.5", "  Contour line_color=2 z_value=1027.451"}},
        {"contours of a gridding window",
         [this] {
             W* w = window(2, W::QuickGriddingMode);
             // No setting is left at its default, so all the optional attributes must show up. In
             // order, the arguments are level, line colour, line style, line width, label count,
             // label colour, font size and fill colour.
             const QMap<double, RContourSpec> specs {{-3, RContourSpec(-3, 1, lsDashed, lwThick, 0, 5, 12, 7.5)}};
             w->setContourProperties(&specs, true, true);
             return w;
         },
         {"Contours auto_create=T draw=T",
          "  Contour fill_color=7.5 font_size=12 label_color=5 label_count=0 line_color=1 line_style=1 line_width=5 "
          "z_value=-3",
          "Gridding auto_scale_lengths=T draw_shaded=T x_scale_length=2 y_scale_length=2",
          "BadEstimateHiding hide=T max_distance=3"}},
        {"contours still to be created: the flags without levels",
         [this] {
             W* w = window(2, W::WeightedAverageMode);
             // Null stands for no levels yet. A gridding window still writes its two flags, so the
             // wish to create contours survives; the dots window in the next case writes no
             // Contours at all.
             w->setContourProperties(nullptr, true, true);
             return w;
         },
         {"Contours auto_create=T draw=T",
          "Gridding auto_scale_lengths=T draw_shaded=T x_scale_length=2 y_scale_length=2",
          "BadEstimateHiding hide=T max_distance=3"}},
        {"dots without levels have nothing to keep of contours",
         [this] {
             W* w = window(2, W::ColoredDots);
             w->setContourProperties(nullptr, true, true);
             return w;
         },
         {}},
        {"weighted-average gridding has no DIVA attributes",
         [this] {
             W* w = window(2, W::WeightedAverageMode);
             // The window holds these DIVA settings, but its plot mode is not DivaMode, so none of
             // them is written.
             w->setDivaProperties(20, 1, "bathy.nc", -500, 0);
             return w;
         },
         {"Gridding auto_scale_lengths=T draw_shaded=T x_scale_length=2 y_scale_length=2",
          "BadEstimateHiding hide=T max_distance=3"}},
        {"DIVA gridding writes the values the window holds",
         [this] {
             W* w = window(2, W::DivaMode, W::SECTION, W::sectionCoordinateVarId);
             // The 1 comes out as DIVA_non_negativity=T and the final 0 as
             // DIVA_use_section_polygon=F.
             w->setDivaProperties(20, 1, "", -1e10, 0);
             // isopycnic_gridding is written here because it is on; the cases that leave it off
             // show no such attribute.
             w->setGriddingProperties(false, false, true, 3.5, 1.25);
             w->setHideBadProperties(false, 2.5);
             return w;
         },
         {"Gridding DIVA_non_negativity=T DIVA_signal_to_noise_ratio=20 DIVA_use_section_polygon=F "
          "auto_scale_lengths=F draw_shaded=F isopycnic_gridding=T x_scale_length=3.5 y_scale_length=1.25",
          "BadEstimateHiding hide=F max_distance=2.5"}},
        {"DIVA defaults are left out",
         [this] { return window(2, W::DivaMode); },
         {"Gridding auto_scale_lengths=T draw_shaded=T x_scale_length=2 y_scale_length=2",
          "BadEstimateHiding hide=T max_distance=3"}},
        {"arrows in plot mode 6",
         [this] {
             W* w = window(QEL::missINT32, W::ArrowsMode);
             w->setArrowProperties(3, 4, 0.25, -2, lwThick, lsDotted);
             return w;
         },
         {"Arrows arrow_color=-2 line_style=2 line_width=5 scale=0.25 x_var_id=3 y_var_id=4"}},
        {"settings that differ from the defaults",
         [this] {
             W* w = window(QEL::missINT32, W::SizedDotsMode);
             w->setAxisProperties(false, true, 3);
             w->setIsopycnalProperties(true, 2000, 9, lwMedium, lsDashed);
             w->setLineProperties(4, lwThick, lsSolid);
             w->setSymbolProperties(stTriangle, 6, 1.8, 1.0);
             w->setDataMarkProperties(true, 12, 0.35);
             // The parameters 5, 1 and 1 are not written. The bare element is enough to switch the
             // filter on when it is read.
             w->setOutlierFilterProperties(true, 5, 1, 1);
             return w;
         },
         {"Axis auto_label=F axis_color=3 draw_grid=T",
          "Isopycnal isopycnal_color=9 line_style=1 line_width=3 ref_pressure=2000", "Line color=4 style=0 width=5",
          "Symbol color=6 size=1.8 small_size=1 type=3", "DataMark color=12 size=0.35", "OutlierFilter"}},
    };
    // Tags that may be absent. AxisVariables, Modes and Window are not in this list and are
    // checked separately below.
    const QStringList optional {"Axis",     "Arrows",   "Isopycnal",         "Line",     "Symbol",
                                "Contours", "Gridding", "BadEstimateHiding", "DataMark", "OutlierFilter"};
    for (const auto& k : cases) {
        const QDomElement e = written(k.make());
        QStringList got;
        for (const QString& line : childLines(e)) {
            if (optional.contains(line.section(' ', 0, 0)))
                got << line;
            // childLines() goes only one level down, so the levels are fetched by a second call
            // and placed right after their parent's line.
            if (line.startsWith("Contours"))
                for (const QString& level : childLines(e.firstChildElement("Contours")))
                    got << "  " + level;
        }
        EXPECT_EQ(got, k.expected) << k.name;
        // Always there, in this order, around the optional ones.
        const QStringList all = childLines(e);
        // The search wants the whole line to match. This finds AxisVariables only as long as it
        // has no attributes, and Modes only with some; the Modes line must follow directly.
        const int axes = all.indexOf("AxisVariables");
        EXPECT_TRUE(axes >= 0 && all.indexOf(QRegularExpression("Modes .*")) == axes + 1) << k.name;
        EXPECT_EQ(all.last(), "Window") << k.name;
    }
}

// Each axis element is preceded by a comment node with the variable's label, which childLines()
// shows as "#D1" and so on. Without a Z variable, both the zAxis element and its label are left
// out.
TEST_F(RViewDocDataWindowsTest, AxisElementsFollowTheirLabels)
{
    const QDomElement withoutZ = written(window(QEL::missINT32, W::ColoredDots));
    EXPECT_EQ(childLines(withoutZ.firstChildElement("AxisVariables")),
              QStringList({"#D1", "xAxis is_reversed=F var_id=1 var_list=1", "#D0",
                           "yAxis is_reversed=T var_id=0 var_list=1"}));
    const QDomElement withZ = written(window(3, W::ColoredDots));
    // X and Y take two lines each, a label and an element, so mid(4) leaves just the Z pair.
    EXPECT_EQ(childLines(withZ.firstChildElement("AxisVariables")).mid(4),
              QStringList({"#D3", "zAxis is_reversed=F var_id=3 var_list=1"}));
}

// Contours of a dots window are written with draw=F even when the window asks for drawing. Reading
// the element back therefore gives the levels but not the drawing flag.
TEST_F(RViewDocDataWindowsTest, WriterAndReaderAgreeOnContoursOfDots)
{
    W* w = window(2, W::ColoredDots);
    const QMap<double, RContourSpec> specs {{1.5, RContourSpec(1.5)}};
    w->setContourProperties(&specs, true, false);
    const QDomElement e = written(w);
    W* back = RViewDoc::extractDataWindow(view.get(), 11, e);
    ASSERT_NE(back, nullptr);
    view->setDataWin(back, 0);
    EXPECT_FALSE(back->drawContours);
    EXPECT_EQ(back->contourSpecs.keys(), QList<double>({1.5}));
}

// Writes a view, loads the text into a second view and writes that one again; both texts must be
// equal. The windows are chosen to cover different plot modes, scopes, filters and an overlay.
TEST_F(RViewDocDataWindowsTest, WholeViewSurvivesARoundTrip)
{
    view->setDefaultDataVarShowList();
    W* station = window(QEL::missINT32, W::ColoredDots);
    station->setGeneralProperties(5, W::HighlightDots);
    station->setSymbolProperties(stSquare, 3, 2.5, 1.25);
    W* scatter = window(2, W::QuickGriddingMode, W::SCATTER);
    const QMap<double, RContourSpec> specs {{10, RContourSpec(10, 1)}, {20.125, RContourSpec(20.125, 2, lsDashed)}};
    scatter->setContourProperties(&specs, true, true);
    QELSampleFilter filter;
    filter.setRangeFilter(3, 0.5, 1e10);
    // Starts with all quality flags accepted and clears the bit of the bad-value flag. The flag is
    // a character used as a bit index, and where char is signed a high code would become negative
    // without the cast.
    filter.setQualityFilter(1, [] {
        QBitArray bits(QELSampleFilter::flagBitCount, true);
        bits.clearBit(static_cast<unsigned char>(QELQualityFlagSet(QELQualityFlagSet::QEL).badQfVal()));
        return bits;
    }());
    scatter->setSampleFilter(filter);
    W* section = window(2, W::WeightedAverageMode, W::SECTION, W::sectionCoordinateVarId);
    section->setGriddingProperties(false, false, false, 4.5, 3);
    section->setHideBadProperties(true, 1.5);
    W* arrows = window(QEL::missINT32, W::ArrowsMode);
    arrows->setArrowProperties(2, 3, 0.5, 4, lwMedium, lsSolid);
    W* diva = window(3, W::DivaMode, W::SECTION, W::sectionCoordinateVarId);
    diva->setDivaProperties(25, 1, "", -1e10, 0);
    // The element does not carry the parameters, so the values set here are the 3, 1.5 and 1.5
    // that a window gets when read.
    diva->setOutlierFilterProperties(true, 3, 1.5, 1.5);
    W* sized = window(4, W::SizedDotsMode, W::SCATTER);
    sized->setIsopycnalProperties(true, 1000, 7, lwThin, lsDotted);
    QELSampleFilter other;
    other.setRangeFilter(4, -2, 2);
    sized->setSampleFilter(other);
    // Apart, so that only the overlay shares its parent's place.
    for (int i = 0; i < view->dataWins.size(); ++i)
        view->dataWins.at(i)->setGeometryBB(10, 2 + 11 * i, 8, 1);
    // The overlay is added last, after the others have been moved apart, and takes its place from
    // the scatter window.
    auto* overlay = new W(scatter, nullptr, true, 0, 0);
    overlay->initOverlayWindow(scatter);
    view->setDataWin(overlay, 0);
    ASSERT_EQ(view->dataWins.size(), 7);
    // Window numbers count from 1 while dataWins counts from 0: the overlay is window 7 at index
    // 6, and its parent, the scatter window, is window 2 at index 1.
    ASSERT_EQ(view->parentWinID(7), 2);

    const QString first = RViewDoc::toDomDocument(view.get()).toString();
    // Parsing the text again, instead of passing on the document object, sends the values through
    // their written form as a stored file would.
    QDomDocument document;
    ASSERT_TRUE(document.setContent(first));
    RView fresh(&data.collection, &mw, QString());
    RViewDoc::fromDomDocument(&fresh, document, false);
    ASSERT_EQ(fresh.dataWins.size(), 7);
    // The filters are also compared directly, because equal texts alone would not show a setting
    // that the writer leaves out both times.
    EXPECT_EQ(fresh.dataWins.at(1)->sampleFilter, filter);
    EXPECT_EQ(fresh.dataWins.at(5)->sampleFilter, other);
    EXPECT_EQ(fresh.dataWins.at(6)->windowType, W::OverlayWindow);
    EXPECT_EQ(fresh.parentWinID(7), 2);
    EXPECT_EQ(RViewDoc::toDomDocument(&fresh).toString().toStdString(), first.toStdString());
}

// Up to version 0.16 the windows get the view's filter and their own is ignored; from 0.17 on it
// is the other way round. A document naming another collection passes no filter on.
TEST_F(RViewDocDataWindowsTest, EarlyDocumentsGiveTheViewFilterToEveryWindow)
{
    // The window filter limits variable 1 and the view filter variable 2, so the list of limited
    // variables tells which filter arrived.
    const QString window = "<DataWindow><SampleSelectionCriteria><SampleSelectionEntry var_ids='1'>"
                           "<RangeFilter min_value='7'/></SampleSelectionEntry></SampleSelectionCriteria>"
        + completeWindow + "</DataWindow>";
    const QString viewFilter = "<SampleSelectionCriteria><SampleSelectionEntry var_ids='2'><RangeFilter max_value='3'/>"
                               "</SampleSelectionEntry></SampleSelectionCriteria>";
    struct
    {
        // Versions are ranked part by part, not as decimal numbers: 0.9 is earlier than 0.16.
        const char* version;
        const char* collection;
        QList<int> ranged;
    } cases[] = {
        {"0.9", "views", {2}},
        {"0.16", "views", {2}},
        {"0.17", "views", {1}},
        {"0.16", "other", {}},
    };
    for (const auto& k : cases) {
        QDomDocument document;
        // %3 stands twice, which gives two windows, so the test sees that the view's filter
        // reaches more than the first one.
        ASSERT_TRUE(document.setContent(QString("<View collection='%1' xview='%2'>%3%3%4</View>")
                                            .arg(k.collection, k.version, window, viewFilter)));
        RViewDoc::fromDomDocument(view.get(), document, false);
        // The same view is loaded again for each case. Two windows each time means that loading
        // replaces the earlier ones.
        ASSERT_EQ(view->dataWins.size(), 2) << k.version;
        for (W* w : view->dataWins)
            EXPECT_EQ(w->sampleFilter.rangeFilterVarIDs(), k.ranged) << k.version << " " << k.collection;
    }
}

// Longitude against latitude, or isosurface variables 0 and 1 in a surface window, make map axes.
// Such windows take the view's map if there is one; other axis pairs never do, as the last two
// cases show.
TEST_F(RViewDocDataWindowsTest, WindowsOfMapAxesDrawOnTheViewsMap)
{
    // %2 is used by both axes, so X and Y share one var_list. arg() fills the lowest number first:
    // the values are X variable, list, Y variable and window mode.
    const QString axes = "<AxisVariables><xAxis var_id='%1' var_list='%2'/><yAxis var_id='%3' var_list='%2'/>"
                         "</AxisVariables><Modes window_mode='%4'/>";
    struct
    {
        const char* name;
        QString children;
        bool onMap;
    } cases[] = {
        {"station positions", axes.arg(W::longitudeVarId).arg(1).arg(W::latitudeVarId).arg(0), true},
        {"a surface", axes.arg(0).arg(2).arg(1).arg(3), true},
        {"a surface of other isosurface variables", axes.arg(4).arg(2).arg(1).arg(3), false},
        {"data variables", axes.arg(1).arg(1).arg(0).arg(1), false},
    };
    // Without a map, windows of map axes draw linearly.
    W* linear = read(cases[0].children);
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->geographicMap(), nullptr);

    auto* map = new RGeographicMap(-30.0, 30.0, -10.0, 10.0);
    auto* mapWindow = new RMapWindow(view->window(-1, false));
    mapWindow->setGeometryBB(20, 1, 15, 2);
    mapWindow->setGeographicMap(map);
    view->geoMap = map;
    // The map must be in place before the windows below are read, since the same axes read earlier
    // gave a window without one.
    view->setMapWin(mapWindow);
    for (const auto& k : cases) {
        W* w = read(k.children);
        ASSERT_NE(w, nullptr) << k.name;
        // Compares pointers: the window has to use the view's own map object, not an equal copy.
        EXPECT_EQ(w->geographicMap(), k.onMap ? map : nullptr) << k.name;
    }
}
