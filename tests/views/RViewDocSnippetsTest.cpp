/*
 * Tests how XML snippets change an open view through RViewDoc::modifyView and its helpers.
 * SnippetView builds a view with a map and two data windows, and a test applies a snippet and then
 * compares window fields, pending update steps, the log or the serialized view with what is
 * expected. Pending steps show which part of the update chain a snippet restarted, so tests that
 * check them first mark the windows as done. Missing attributes are treated differently from
 * element to element: some keep the window's value, others fall back to a fixed default.
 */
#include "views/RViewDoc.h"

#include "MapViewSetup.h"
#include "TestFiles.h"
#include "ViewDocTestCollection.h"
#include "collops/RStationFilter.h"
#include "datawindows/RDataWindow.h"
#include "datawindows/RDivaManager.h"
#include "drawing/RColorScale.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"
#include "views/RViewHistory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using W = RDataWindow;

// A view of a 6-variable collection with the test map and two data windows: 1 a STATION window of
// X 1, Y 0 (reversed), Z 2; 2 a SCATTER window of X 3 against Y 4 without Z. No step is pending.
struct SnippetView
{
    // The order matters: the windows are appended to a view that already has its map, their steps
    // are then marked done, and the log size is taken last. A step that is pending afterwards was
    // restarted by the snippet under test, and newLog() skips what the set-up itself logged.
    SnippetView() : data(6, 2)
    {
        view = std::make_unique<RView>(&mw, &data.collection, "$FullScreenMap$");
        installTestMap(*view, data.collection);
        view->appendDataWindow(nullptr, W::STATION, 10, 2, 8, 1, 1, false, 0, true, 2, false);
        view->appendDataWindow(nullptr, W::SCATTER, 10, 12, 8, 1, 3, false, 4, false, QEL::missINT32, false);
        for (W* w : qAsConst(view->dataWins))
            w->setDone(W::EndOfSteps);
        logged = mw.log().size();
    }
    // Takes the window number used in snippets, which starts at 1, while the list starts at 0:
    // win(2) reads dataWins.at(1).
    W* win(int id) const { return view->dataWins.at(id - 1); }
    bool apply(const QString& snippet) { return RViewDoc::modifyView(view.get(), snippet); }
    // The whole view as text, so that comparing two results shows whether a snippet changed
    // anything that is saved with the view.
    QString document() const { return RViewDoc::toDomDocument(view.get()).toString(1); }
    // Session-log lines written since the set-up.
    QStringList newLog() { return mw.log().mid(logged); }
    // Writes a palette file into the user's palette folder and returns its full path. The path is
    // joined without a separator after userDirectory(), so that directory has to end in one.
    QString writePalette(const QString& name, const QByteArray& records)
    {
        const QString path = mw.userDirectory() + "palettes/" + name + ".pal";
        writeFile(path, records);
        return path;
    }

    // The view is built with pointers to this window and to the collection below. Both are
    // declared before the view, so they are created before it and destroyed after it.
    viewdoctest::Window mw;
    viewdoctest::Collection data;
    std::unique_ptr<RView> view;
    int logged = 0;
};

// Inheriting the set-up gives each TEST_F a new view. SnippetView stays free of gtest's fixture
// class, so a test can also create further views of its own, one for each table row.
class RViewDocSnippetsTest : public ::testing::Test, public SnippetView
{
};

// Malformed text is reported as a failure without stopping the test, because a fatal ASSERT cannot
// be used in a function that returns a value. The caller then gets a null element.
QDomElement parsed(const QString& xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document.documentElement();
}

// Gridding, DIVA and hiding settings in one line.
std::string gridding(const W* w)
{
    bool shaded, autoScale, isopycnic, hide;
    double xLength, yLength, snr, bathyValue, distance;
    int nonNegative, sectionPolygon;
    QString bathyFile;
    w->griddingProperties(shaded, autoScale, isopycnic, xLength, yLength);
    w->divaProperties(snr, nonNegative, bathyFile, bathyValue, sectionPolygon);
    w->hideBadProperties(hide, distance);
    const auto f = [](bool b) { return b ? "T" : "F"; };
    // Numbers use QString's short default format, so -1e10 appears as -1e+10 and 0.0 as 0. The
    // expected texts must be written the same way.
    return QString("shaded %1 auto %2 isopycnic %3 lengths %4 %5 | DIVA %6 %7 '%8' %9 polygon %10 | hide %11 %12")
        .arg(f(shaded), f(autoScale), f(isopycnic))
        .arg(xLength)
        .arg(yLength)
        .arg(snr)
        .arg(nonNegative)
        .arg(bathyFile)
        .arg(bathyValue)
        .arg(sectionPolygon)
        .arg(f(hide))
        .arg(distance)
        .toStdString();
}

// Returns x length, x offset, y length and y offset of the window's box. Window 2, appended with
// 10, 12, 8, 1, gives {10, 12, 8, 1}.
QList<double> geometryBB(const RWindow* w)
{
    double l, o, L, O;
    w->geometryBB(l, o, L, O);
    return {l, o, L, O};
}

// Returns the axis limits as x start, x end, y start, y end, so {0, 10, 0, 20} means x from 0 to
// 10 and y from 0 to 20.
QList<double> domain(const RWindow* w)
{
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    return {x0, x1, y0, y1};
}

} // namespace

// Uses a suite name of its own, because gtest does not allow TEST and TEST_F in one suite. No view
// is needed here, since the wrapper only builds text.
TEST(RViewDocSnippets, WrapperTextIsAWholeDocumentOfTheNewestVersion)
{
    EXPECT_EQ(RViewDoc::snippetDocumentText("views", "<DataWindow window_id=\"1\"/>"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<View xview=\"0.20\" collection=\"views\">\n<DataWindow window_id=\"1\"/>\n</View>\n");
    // A name that would end the attribute is escaped; place markers are no markers.
    const QString name = "A&B \"%3\" <x>";
    QDomDocument document;
    // Both texts contain a place marker, %3 in the name and %1 in the snippet. If the wrapper
    // filled its parts in one after another with arg(), a later step could replace a marker
    // brought in by an earlier one.
    ASSERT_TRUE(document.setContent(RViewDoc::snippetDocumentText(name, "<Gazetteer note=\"%1\"/>")));
    EXPECT_EQ(document.documentElement().attribute("collection"), name);
    // Only xview and collection may be there: a quote in the name that ended the attribute early
    // would break the parse or leave further attributes.
    EXPECT_EQ(document.documentElement().attributes().count(), 2);
    EXPECT_EQ(document.documentElement().firstChildElement("Gazetteer").attribute("note"), "%1");
}

TEST_F(RViewDocSnippetsTest, OnlyWindowIdsOfDataWindowsAreTargets)
{
    struct
    {
        const char* attributes;
        // Number of the window to be changed, or 0 where no window may be found. With two windows
        // the valid ids are 1 and 2, and a fraction is cut off, so 2.7 means window 2.
        int target;
    } cases[] = {{"", 0},
                 {"window_id='-1'", 0},
                 {"window_id='0'", 0},
                 {"window_id='3'", 0},
                 {"window_id='x'", 0},
                 {"window_id='1'", 1},
                 {"window_id='2.7'", 2}};
    for (const auto& c : cases) {
        // Taken anew for each row, so a change made by an earlier row does not count as one of
        // this row.
        const QString before = document();
        const QDomElement e
            = parsed(QString("<DataWindow %1><Symbol type='3'/></DataWindow>").arg(c.attributes));
        // Both windows start as painted, so a cleared flag afterwards can only come from this
        // snippet.
        for (W* each : qAsConst(view->dataWins))
            each->painted = true;
        W* w = RViewDoc::extractDataWindowSnippet(view.get(), e);
        if (c.target == 0) {
            EXPECT_EQ(w, nullptr) << c.attributes;
            EXPECT_EQ(document(), before) << c.attributes;
            continue;
        }
        // Has to be fatal, because the next lines use the pointer.
        ASSERT_EQ(w, win(c.target)) << c.attributes;
        EXPECT_EQ(w->symbolType, SymbolType(3)) << c.attributes;
        // The window is drawn again, the other is not.
        EXPECT_FALSE(w->painted);
        // 3 minus the target gives the other window: 2 for window 1 and 1 for window 2.
        EXPECT_TRUE(win(3 - c.target)->painted);
    }
    EXPECT_EQ(RViewDoc::extractDataWindowSnippet(view.get(), QDomElement()), nullptr);
}

TEST_F(RViewDocSnippetsTest, ChildrenChangeWhatTheyNameWithTheirDefaults)
{
    struct
    {
        const char* name;
        // Prepares the view before the snippet is applied. It may be null, which leaves an empty
        // function that the loop skips.
        std::function<void(SnippetView&)> before;
        QString snippet;
        std::function<void(SnippetView&)> check;
    } cases[] = {
        {"arrows in arrow mode set by the same element", nullptr,
         "<DataWindow window_id='1'><Modes plot_mode='6'/><Arrows x_var_id='4' y_var_id='5' scale='2.5'/>"
         "</DataWindow>",
         [](SnippetView& t) {
             W* w = t.win(1);
             // The plot mode has to be applied before the arrows are read, since arrows count only
             // in a window that is already in arrow mode. Here both come from the same element.
             EXPECT_EQ(w->plotMode, W::ArrowsMode);
             EXPECT_EQ(w->arrowXVar, 4);
             EXPECT_EQ(w->arrowYVar, 5);
             EXPECT_EQ(w->arrowScale, 2.5);
             // The element gives no window_mode, so the scope stays as it was set up.
             EXPECT_EQ(w->scope, W::STATION);
         }},
        {"arrows outside arrow mode are ignored", nullptr,
         "<DataWindow window_id='1'><Arrows x_var_id='4' y_var_id='5' scale='2.5'/></DataWindow>",
         [](SnippetView& t) {
             EXPECT_EQ(t.win(1)->arrowXVar, -1);
             EXPECT_EQ(t.win(1)->arrowScale, 1);
         }},
        {"modes in their order; unknown numbers keep the window's", nullptr,
         "<DataWindow window_id='2'><Modes window_mode='2' plot_mode='5' window_type='1'/></DataWindow>",
         [](SnippetView& t) {
             EXPECT_EQ(t.win(2)->scope, W::SECTION);
             // Plot mode 5 is not known, so the window keeps its mode and the number is logged.
             // The valid window mode and window type beside it are still applied.
             EXPECT_EQ(t.win(2)->plotMode, W::ColoredDots);
             EXPECT_EQ(t.win(2)->windowType, W::OverlayWindow);
             EXPECT_TRUE(t.newLog().join('\n').contains("\"plot_mode\" 5")) << t.newLog().join('\n').toStdString();
         }},
        {"two contours of one level keep the second; old levels go",
         [](SnippetView& t) {
             QMap<double, RContourSpec> old;
             // Level 1 is there to show that the list is replaced and not merged: it must be gone
             // once the snippet has brought level 5.
             old.insert(1, RContourSpec(1, 0, lsSolid, lwThin, 1, 0, 10, -1));
             t.win(1)->setContourProperties(&old, true, true);
         },
         "<DataWindow window_id='1'><Contours draw='T'><Contour z_value='5' line_color='2'/>"
         "<Contour z_value='5' line_color='3'/></Contours></DataWindow>",
         [](SnippetView& t) {
             W* w = t.win(1);
             // Levels are the keys of the map, so the second contour at 5 overwrites the first and
             // line colour 3 remains. If this check fails, only this row's function returns and
             // the loop goes on.
             ASSERT_EQ(w->contourSpecs.keys(), QList<double>({5}));
             EXPECT_EQ(w->contourSpecs.value(5).lineColor, 3);
             EXPECT_EQ(w->contourSpecs.value(5).fontSize, RContourSpec::dfltFontSize);
             EXPECT_TRUE(w->drawContours);
             // The flag was on before the snippet. Since the element does not mention it, it is
             // read as off and not kept.
             EXPECT_FALSE(w->autoContours);
         }},
        {"contours without levels remove them all",
         [](SnippetView& t) {
             QMap<double, RContourSpec> old;
             old.insert(1, RContourSpec(1, 0, lsSolid, lwThin, 1, 0, 10, -1));
             t.win(1)->setContourProperties(&old, true, false);
         },
         "<DataWindow window_id='1'><Contours/></DataWindow>",
         [](SnippetView& t) {
             EXPECT_TRUE(t.win(1)->contourSpecs.isEmpty());
             EXPECT_FALSE(t.win(1)->drawContours);
         }},
        {"gridding without attributes takes its fixed defaults",
         [](SnippetView& t) {
             W* w = t.win(1);
             // Each setting printed by gridding() is first given a value that differs from its
             // default, so the check shows that the empty element resets them all and does not
             // keep them.
             w->setPlotMode(W::DivaMode);
             w->setGriddingProperties(true, true, true, 4, 5);
             w->setDivaProperties(20, 1, "bathy.nc", -300, 0);
             w->setHideBadProperties(true, 3);
         },
         "<DataWindow window_id='1'><Gridding/></DataWindow>",
         [](SnippetView& t) {
             // Hiding is reset as well, from on with distance 3 to off with 0, although the
             // snippet has no hiding element: it is read whenever gridding is.
             EXPECT_EQ(gridding(t.win(1)), "shaded F auto F isopycnic F lengths 0 0 | DIVA 50 0 '' -1e+10 polygon 1"
                                           " | hide F 0");
         }},
        {"any section-polygon attribute switches the polygon off; hiding is read with gridding", nullptr,
         "<DataWindow window_id='1'><Gridding draw_shaded='T' x_scale_length='3' DIVA_use_section_polygon='T'"
         " DIVA_non_negativity='T'/><BadEstimateHiding hide='T' max_distance='1.5'/></DataWindow>",
         [](SnippetView& t) {
             // The y length is not given and becomes 0, even though the x length beside it is set
             // to 3.
             EXPECT_EQ(gridding(t.win(1)), "shaded T auto F isopycnic F lengths 3 0 | DIVA 50 1 '' -1e+10 polygon 0"
                                           " | hide T 1.5");
         }},
        {"hiding without gridding is ignored", [](SnippetView& t) { t.win(1)->setHideBadProperties(false, 2); },
         "<DataWindow window_id='1'><BadEstimateHiding hide='T' max_distance='7'/></DataWindow>",
         [](SnippetView& t) {
             bool hide;
             double distance;
             t.win(1)->hideBadProperties(hide, distance);
             EXPECT_FALSE(hide);
             EXPECT_EQ(distance, 2);
         }},
        {"missing attributes keep the window's values",
         [](SnippetView& t) {
             // The values set here are the ones that must survive. The snippet then names one or
             // two attributes for each element and leaves out the rest.
             t.win(2)->setSymbolProperties(stDot, 5, 1.2, 0.4);
             t.win(2)->setLineProperties(3, lwThin, lsSolid);
             t.win(2)->setGeneralProperties(7, W::HighlightDots);
             t.win(2)->setDataMarkProperties(false, W::dfltMarkColor, W::dfltMarkSize);
         },
         "<DataWindow window_id='2' highlight_style='3'><Symbol type='2'/><Line width='3'/>"
         "<Axis draw_grid='F'/><DataMark size='0.5'/><Isopycnal ref_pressure='1000'/></DataWindow>",
         [](SnippetView& t) {
             W* w = t.win(2);
             EXPECT_EQ(w->symbolType, SymbolType(2));
             EXPECT_EQ(w->symbolColor, 5);
             EXPECT_EQ(w->symbolSize, 1.2);
             EXPECT_EQ(w->smallSymbolSize, 0.4);
             // Colour 3 comes from the preparation and width 3 from the snippet, so the equal
             // numbers have different sources.
             EXPECT_EQ(w->lineColor, 3);
             EXPECT_EQ(w->lineWidth, LineWidth(3));
             EXPECT_EQ(w->backgroundColor, 7);
             EXPECT_EQ(w->highlightStyle, W::HighlightNone);
             EXPECT_TRUE(w->autoLabel);
             EXPECT_FALSE(w->drawGrid);
             // Giving only a size does not switch the marks on. In the same way, the reference
             // pressure below leaves the isopycnals off.
             EXPECT_FALSE(w->drawDataMarks);
             EXPECT_EQ(w->dataMarkSize, 0.5);
             EXPECT_EQ(w->isopycnalRefPressure, 1000);
             EXPECT_FALSE(w->isopycnalsOn);
         }},
        {"an outlier filter without attributes is off, unlike in a whole document",
         [](SnippetView& t) { t.win(1)->setOutlierFilterProperties(true, 3, 1.5, 1.5); },
         "<DataWindow window_id='1'><OutlierFilter/></DataWindow><DataWindow window_id='2'>"
         "<OutlierFilter is_active='T'/></DataWindow>",
         [](SnippetView& t) {
             // Window 1 had its filter on, and the empty element turns it off. The snippet holds
             // two DataWindow elements, and each acts on the window that it names.
             EXPECT_FALSE(t.win(1)->outlierFilterOn);
             EXPECT_TRUE(t.win(2)->outlierFilterOn);
         }},
        {"axis variables: only the axes given, with the current kind and direction", nullptr,
         "<DataWindow window_id='1'><AxisVariables><xAxis var_id='5'/><zAxis var_id='3' is_reversed='T'/>"
         "</AxisVariables></DataWindow>",
         [](SnippetView& t) {
             W* w = t.win(1);
             // Without var_list the axis keeps its current kind of variable, so id 5 is again a
             // data variable.
             EXPECT_EQ(w->xVar, RVarIdentifier(5, RVarIdentifier::DataVar));
             EXPECT_EQ(w->yVar, RVarIdentifier(0, RVarIdentifier::DataVar));
             // The y axis is not in the snippet, so it keeps variable 0 and its reversed
             // direction.
             EXPECT_TRUE(w->yReversed);
             EXPECT_EQ(w->zVar, RVarIdentifier(3, RVarIdentifier::DataVar));
             EXPECT_TRUE(w->zReversed);
             // New axis variables need other data, so the chain restarts at loading.
             EXPECT_TRUE(w->isToDo(W::LoadData));
         }},
        {"a window that becomes a map draws the view's map", nullptr,
         "<DataWindow window_id='2'><AxisVariables><xAxis var_id='100000'/><yAxis var_id='100001'/>"
         "</AxisVariables></DataWindow>",
         [](SnippetView& t) {
             // Guards the next comparison, which would also succeed if both maps were null.
             ASSERT_NE(t.view->mapWin->geographicMap(), nullptr);
             EXPECT_EQ(t.win(2)->geographicMap(), t.view->mapWin->geographicMap());
         }},
        {"fonts of the window", nullptr,
         "<DataWindow window_id='1'><Window font_size='14'/></DataWindow>",
         [](SnippetView& t) {
             EXPECT_EQ(t.win(1)->fontPoints, 14);
             EXPECT_EQ(t.win(1)->fontSizeFactor, RWindow::dfltFontSizeFactor);
         }},
    };
    for (const auto& c : cases) {
        // Each row gets its own view, so the rows do not depend on their order.
        SnippetView t;
        if (c.before)
            c.before(t);
        EXPECT_TRUE(t.apply(c.snippet)) << c.name;
        // Adds the row's name to failures raised inside check, which do not know which row they
        // belong to.
        SCOPED_TRACE(c.name);
        c.check(t);
        EXPECT_EQ(t.view->dataWins.size(), 2);
    }
}

TEST_F(RViewDocSnippetsTest, GeometryRestartsTheUpdateChainAndLeavesGeographicDomainsAlone)
{
    W* w = win(2);
    // Sets known limits to compare with. The steps are marked done afterwards, so what is pending
    // later comes from the snippet.
    w->setProjector(0, 10, 0, 20, RProjector::Linear, RProjector::Linear);
    w->setDone(W::EndOfSteps);

    // A geographic projection code: size and position only.
    ASSERT_TRUE(apply("<DataWindow window_id='2'><Window><Geometry x_length_bb='6' x_offset_bb='3' x_left='-5'"
                      " x_right='5' x_projection='100'/></Window></DataWindow>"));
    // Only the two x values given are replaced: {10, 12, 8, 1} becomes {6, 3, 8, 1}.
    EXPECT_EQ(geometryBB(w), QList<double>({6, 3, 8, 1}));
    // With projection code 100 the limits -5 and 5 are ignored, so the old domain stays.
    EXPECT_EQ(domain(w), QList<double>({0, 10, 0, 20}));
    // A new size restarts the chain at the statistics, which come after loading, so the data are
    // kept.
    EXPECT_FALSE(w->isToDo(W::LoadData));
    EXPECT_TRUE(w->isToDo(W::Statistics));

    // Linear axes start again from the statistics.
    w->setDone(W::EndOfSteps);
    ASSERT_TRUE(apply("<DataWindow window_id='2'><Window><Geometry x_left='-5' x_right='5'/></Window>"
                      "</DataWindow>"));
    // Limits are taken singly: x changes to -5 and 5, while y keeps 0 to 20.
    EXPECT_EQ(domain(w), QList<double>({-5, 5, 0, 20}));
    EXPECT_EQ(geometryBB(w), QList<double>({6, 3, 8, 1}));
    EXPECT_FALSE(w->isToDo(W::LoadData));
    EXPECT_TRUE(w->isToDo(W::Statistics));

    // Another projection loads the data again.
    w->setDone(W::EndOfSteps);
    // The y axis started at 0, which has no logarithm, so the snippet gives a positive lower limit
    // together with the logarithmic projection.
    ASSERT_TRUE(apply("<DataWindow window_id='2'><Window><Geometry y_bottom='1' y_projection='1'/>"
                      "</Window></DataWindow>"));
    EXPECT_EQ(w->projector->projectionType(RProjector::Y), RProjector::Logarithmic);
    EXPECT_EQ(w->projector->projectionType(RProjector::X), RProjector::Linear);
    EXPECT_TRUE(w->isToDo(W::LoadData));

    // Nothing changed: nothing restarts.
    w->setDone(W::EndOfSteps);
    // The length is already 6 from the first snippet, so this is a change in name only.
    ASSERT_TRUE(apply("<DataWindow window_id='2'><Window><Geometry x_length_bb='6'/></Window></DataWindow>"));
    EXPECT_FALSE(w->isToDo(W::Statistics));
}

TEST_F(RViewDocSnippetsTest, GeometryOfAMapWindowKeepsItsMap)
{
    W* w = win(2);
    // Window 2 first has to become a map. Here the variable kind is given with var_list, unlike in
    // the table test above, which uses ids 100000 and 100001 alone.
    ASSERT_TRUE(apply("<DataWindow window_id='2'><Modes window_mode='3'/><AxisVariables><xAxis var_id='0'"
                      " var_list='2'/><yAxis var_id='1' var_list='2'/></AxisVariables></DataWindow>"));
    ASSERT_EQ(w->geographicMap(), view->mapWin->geographicMap());
    const QList<double> before = domain(w);
    // The box is square, 12 by 12, so a plot area that is wider than high can only come from the
    // map's shape. The limits 0 and 1 must be ignored, as a map window keeps its own domain.
    ASSERT_TRUE(apply("<DataWindow window_id='2'><Window><Geometry x_length_bb='12' x_offset_bb='1'"
                      " y_length_bb='12' y_offset_bb='1' x_left='0' x_right='1'/></Window></DataWindow>"));
    EXPECT_EQ(w->geographicMap(), view->mapWin->geographicMap());
    EXPECT_EQ(geometryBB(w), QList<double>({12, 1, 12, 1}));
    EXPECT_EQ(domain(w), before);
    // The plot area keeps the map's shape inside the box: 60 by 40 degrees is wider than high.
    double l, o, L, O;
    w->geometry(l, o, L, O);
    EXPECT_GT(l, L);
}

TEST_F(RViewDocSnippetsTest, ColorScalesLoadPalettesFromThePaletteFolder)
{
    // Each line of a palette file gives one colour, so this palette counts 2 colours and the next
    // one 3. The colour count thus shows which file was loaded.
    const QString qel = writePalette("Qel", "0 1 0 0\n1 0 1 0\n");
    const QString warm = writePalette("Warm", "0 1 0 0\n1 1 1 0\n2 1 1 1\n");
    W* w = win(1);
    w->colorScale.loadPalette(warm);
    // Values other than the defaults, so that a reset can be told from values that were never
    // touched.
    w->colorScale.setNonLinearity(-0.3, 0.2);

    ASSERT_TRUE(apply("<DataWindow window_id='1'><Window><ColorScale palette_file_name='DEFAULT'"
                      " auto_adjust_non_linearity='T' non_linearity_start='-0.5' z_range_start='2'/></Window>"
                      "</DataWindow>"));
    // The scale holds its path with native separators, while writePalette joins it with forward
    // slashes, so the expected path is converted first.
    EXPECT_EQ(w->colorScale.paletteName, QDir::toNativeSeparators(qel));
    EXPECT_EQ(w->colorScale.colorCount, 2);
    // The snippet asks for -0.5, but automatic adjustment is on in the same element, so both ends
    // go back to their defaults.
    EXPECT_EQ(w->colorScale.nlLow, RColorScale::dfltNonLinearityMin);
    EXPECT_EQ(w->colorScale.nlHigh, RColorScale::dfltNonLinearityMax);
    EXPECT_TRUE(w->colorScale.autoAdjusting);
    EXPECT_EQ(w->colorScale.zMin, 2);
    EXPECT_EQ(w->colorScale.zMax, RColorScale::dfltZRangeMax);

    // Without a name the current palette is loaded again; a path is only ever a name in the folder.
    ASSERT_TRUE(apply("<DataWindow window_id='1'><Window><ColorScale palette_file_name='../../Warm.pal'"
                      " non_linearity_end='0.4'/></Window></DataWindow>"));
    EXPECT_EQ(w->colorScale.paletteName, QDir::toNativeSeparators(warm));
    EXPECT_EQ(w->colorScale.colorCount, 3);
    // The first snippet switched this on. Leaving the attribute out switches it off again, whereas
    // the z range keeps its start of 2 below.
    EXPECT_FALSE(w->colorScale.autoAdjusting);
    EXPECT_EQ(w->colorScale.nlLow, RColorScale::dfltNonLinearityMin);
    EXPECT_EQ(w->colorScale.nlHigh, 0.4);
    EXPECT_EQ(w->colorScale.zMin, 2);
    ASSERT_TRUE(apply("<DataWindow window_id='1'><Window><ColorScale z_range_end='9'/></Window></DataWindow>"));
    EXPECT_EQ(w->colorScale.paletteName, QDir::toNativeSeparators(warm));
    EXPECT_EQ(w->colorScale.zMax, 9);

    // A palette that cannot be read leaves the built-in one.
    ASSERT_TRUE(apply("<DataWindow window_id='1'><Window><ColorScale palette_file_name='Missing'/></Window>"
                      "</DataWindow>"));
    EXPECT_EQ(w->colorScale.paletteName, RColorScale::dfltPaletteName);
    EXPECT_EQ(w->colorScale.colorCount, RColorScale::dmyPalSize);
}

TEST_F(RViewDocSnippetsTest, SampleFiltersAreClearedOrMergedAndReloaded)
{
    W* w = win(1);
    // Gives variable 1 the range 0 to 5 and variable 2 the range 10 to 20. The steps are marked
    // done last, so a pending load is due to the snippet alone.
    const auto reset = [&] {
        QELSampleFilter filter;
        filter.setRangeFilter(1, 0, 5);
        filter.setRangeFilter(2, 10, 20);
        w->setSampleFilter(filter);
        w->setDone(W::EndOfSteps);
    };
    // Merged into the filter from reset, this entry replaces the range of variable 1 with 3 to 4
    // and leaves 10 to 20 for variable 2, so both ids are still listed.
    const QString entry = "<SampleSelectionEntry var_ids='1'><RangeFilter min_value='3' max_value='4'/>"
                          "</SampleSelectionEntry>";
    struct
    {
        const char* name;
        QString children;
        QList<int> ranged;
        // The range of variable 1 after the snippet. Without a range filter it reads as -1e10 to
        // 1e10.
        QPair<double, double> range1;
        // Loading depends on whether the criteria element is present, not on whether the filter
        // differs: giving 0 to 5 again still reloads the data.
        bool reload;
    } cases[] = {
        {"no element keeps the filter", "<Symbol type='2'/>", {1, 2}, {0, 5}, false},
        {"an empty element clears it", "<SampleSelectionCriteria/>", {}, {-1e10, 1e10}, true},
        {"entries for unknown variables read as empty", "<SampleSelectionCriteria><SampleSelectionEntry var_ids='77'>"
         "<RangeFilter min_value='3'/></SampleSelectionEntry></SampleSelectionCriteria>", {}, {-1e10, 1e10}, true},
        {"entries are merged, theirs winning", "<SampleSelectionCriteria>" + entry + "</SampleSelectionCriteria>",
         {1, 2}, {3, 4}, true},
        {"the same filter again still reloads", "<SampleSelectionCriteria><SampleSelectionEntry var_ids='1'>"
         "<RangeFilter min_value='0' max_value='5'/></SampleSelectionEntry></SampleSelectionCriteria>",
         {1, 2}, {0, 5}, true},
    };
    for (const auto& c : cases) {
        reset();
        ASSERT_TRUE(apply("<DataWindow window_id='1'>" + c.children + "</DataWindow>")) << c.name;
        EXPECT_EQ(w->sampleFilter.rangeFilterVarIDs(), c.ranged) << c.name;
        EXPECT_EQ(w->sampleFilter.rangeFilter(1), c.range1) << c.name;
        EXPECT_EQ(w->isToDo(W::LoadData), c.reload) << c.name;
        // A sample filter belongs to one window, so the other does not load its data again.
        EXPECT_FALSE(win(2)->isToDo(W::LoadData)) << c.name;
    }
}

TEST_F(RViewDocSnippetsTest, ModifiedFlagAndHistoryAreUntouched)
{
    ASSERT_NE(view->history, nullptr);
    // The flag is cleared first, so that a snippet that sets it is noticed.
    view->setModified(false);
    const QString snapshot = view->history->getViewSnapshot().toString(1);
    const QStringList memos = view->undoMemos();
    // These pointers are compared after the snippet to show that the view's own objects are kept
    // and not built anew.
    const RStationFilter* filter = view->stationFilter;
    const RMapWindow* mapWindow = view->mapWin;

    ASSERT_TRUE(apply("<DataWindow window_id='1'><Modes plot_mode='1'/><Symbol type='2'/></DataWindow>"
                      "<DataWindow window_id='2'><Line color='4'/></DataWindow>"));
    EXPECT_EQ(win(1)->plotMode, W::QuickGriddingMode);
    EXPECT_EQ(win(2)->lineColor, 4);
    EXPECT_FALSE(view->modified);
    EXPECT_EQ(view->undoMemos(), memos);
    EXPECT_EQ(view->history->getViewSnapshot().toString(1), snapshot);
    EXPECT_EQ(view->stationFilter, filter);
    EXPECT_EQ(view->mapWin, mapWindow);
    EXPECT_EQ(view->dataWins.size(), 2);
}

TEST_F(RViewDocSnippetsTest, ASnippetThatDoesNotParseChangesNothingAndIsLogged)
{
    // Values set by hand, which would be lost if the filter or the variable list were reset before
    // the parse error is found.
    view->stationFilter->firstStationId = 1;
    view->dataVarShowList = {2, 0};
    const RStationFilter* filter = view->stationFilter;
    const QString before = document();
    // The Symbol element is never closed, so the end tag of DataWindow does not match. The line
    // break puts this error on the second line of the snippet.
    EXPECT_FALSE(apply("<DataWindow window_id='1'>\n<Symbol type='2'></DataWindow>"));
    EXPECT_EQ(document(), before);
    EXPECT_EQ(view->stationFilter, filter);
    EXPECT_EQ(view->dataVarShowList, QList<int>({2, 0}));
    const QStringList log = newLog();
    // One failure gives exactly one log line. The check is fatal because log[0] is read next.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("FAILURE\tView snippet not applied: line 2, column")) << log[0].toStdString();
}

TEST_F(RViewDocSnippetsTest, GraphicsObjectsOfTheWindowAreReadIntoIt)
{
    ASSERT_TRUE(apply("<DataWindow window_id='2'><Window><GraphicsObjects><GObject type='5'>"
                      "<Symbol x_coordinate='1' y_coordinate='2'/></GObject></GraphicsObjects></Window>"
                      "</DataWindow>"));
    EXPECT_EQ(win(2)->gObjList.size(), 1);
    // The object goes only into the window named by the snippet.
    EXPECT_TRUE(win(1)->gObjList.isEmpty());
}

TEST_F(RViewDocSnippetsTest, StationCriteriaReplaceTheSpatialCriteriaOfTheSameFilter)
{
    RStationFilter* filter = view->stationFilter;
    ASSERT_NE(filter, nullptr);
    // Switches the domain check on, which the criteria applied later do not contain.
    ASSERT_TRUE(filter->setDomain(0, 10, 20, 30));

    // A snippet without criteria leaves the filter alone.
    ASSERT_TRUE(apply("<DataWindow window_id='1'><Symbol type='2'/></DataWindow>"));
    EXPECT_EQ(view->stationFilter, filter);
    EXPECT_TRUE(filter->checkDomain);

    // A second filter serves only to produce valid XML: its criteria are written to a document
    // whose text is the snippet. Here the criteria stand at the top level and not inside a
    // DataWindow element.
    RStationFilter other(&data.collection, view->mapWin->geographicMap());
    other.firstStationId = 1;
    QDomDocument document;
    document.appendChild(other.toDomElement(document));
    ASSERT_TRUE(apply(document.toString()));
    // The criteria are read into the existing filter, so pointers to it stay valid.
    EXPECT_EQ(view->stationFilter, filter);
    // The old domain check is gone because the spatial criteria are replaced as a whole. Merging
    // would have left it on.
    EXPECT_FALSE(filter->checkDomain);
    EXPECT_FALSE(filter->checkPolygon);
    EXPECT_EQ(filter->firstStationId, 1);
}
