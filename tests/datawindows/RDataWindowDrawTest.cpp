#include "datawindows/RDataWindow.h"
#include "collops/RStationFilter.h"

#include "DataWindowFixture.h"
#include "drawing/PostscriptBody.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RUnitArrow.h"
#include "gobjects/RUnitDot.h"
#include "maps/RGeographicMap.h"
#include "util/RProgress.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace dwfixture;

// The names of the PostScript objects in the order they begin.
QStringList objectNames(const QByteArray& body)
{
    QStringList names;
    for (const QByteArray& line : body.split('\n')) {
        if (line.startsWith("%<") && !line.startsWith("%</"))
            names << QString::fromLatin1(line.mid(2, line.indexOf('>') - 2));
    }
    return names;
}

// Whether the wanted names occur in this order among the names.
bool inOrder(const QStringList& names, const QStringList& wanted)
{
    int at = 0;
    for (const QString& name : names) {
        if (at < wanted.size() && name == wanted.at(at))
            ++at;
    }
    return at == wanted.size();
}

// The text of every object of the name, one after another.
QByteArray objectBodies(const QByteArray& body, const QByteArray& name)
{
    QByteArray all;
    int from = 0;
    while ((from = body.indexOf("%<" + name + ">", from)) >= 0) {
        const int end = body.indexOf("%</" + name + ">", from);
        all += body.mid(from, end - from);
        from = end;
    }
    return all;
}

// A prepared scatter window of the profiles: temperature over depth, coloured by salinity, on a
// 10 x 8 cm plot with a colour bar.
struct Drawn
{
    explicit Drawn(RDataWindow::WindowPlotMode mode, const QVector<int>& valid = {0, 1, 2, 3, 4})
        : v(profiles(), valid)
    {
        w = v.window(RDataWindow::SCATTER);
        w->setPlotMode(mode);
        w->setGeometry(10, 4, 8, 4, true);
        w->backgroundColor = 15;
        w->setColorBarAlignment(1);
        w->setAxisPropertiesEx(RProjector::Z, 1, QEL::largeDOUBLE, QEL::largeDOUBLE);
        for (auto axis : {RProjector::X, RProjector::Y, RProjector::Z})
            w->invalidateAxisRange(axis);
        RDataWindow *a, *b;
        w->prepare(&a, &b);
    }

    // What one draw writes with a writer, and with a painter on a canvas-sized pixmap when asked.
    QByteArray postscript(bool withPainter)
    {
        PostscriptBody out;
        QPixmap pixmap(w->effCanvasWidth, w->effCanvasHeight);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        w->draw(withPainter ? &painter : nullptr, &out.ps, nullptr);
        painter.end();
        return out.body();
    }

    QImage screen()
    {
        QPixmap pixmap(w->effCanvasWidth, w->effCanvasHeight);
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        w->draw(&painter, nullptr, nullptr);
        painter.end();
        return pixmap.toImage();
    }

    View v;
    RDataWindow* w = nullptr;
};

RGObject* firstObject(const RDataWindow* w, RObjectType type, int annotationType = -100)
{
    for (RGObject* object : w->gObjList) {
        if (object->objType != type)
            continue;
        if (type == otAnnotation && static_cast<RAnnotation*>(object)->annotationType != annotationType)
            continue;
        return object;
    }
    return nullptr;
}

} // namespace

TEST(RDataWindowDraw, EachPlotModeWritesItsObjectsInsideTheDataWindow)
{
    struct
    {
        RDataWindow::WindowPlotMode mode;
        QStringList wanted;
        QStringList absent;
    } cases[] = {
        {RDataWindow::ColoredDots,
         {"DataWindow", "WindowBackground", "DataMarks", "DataMarks", "WindowStamp", "X-Axis", "Y-Axis", "ColorBar"},
         {"ShadedField", "MapFrame"}},
        {RDataWindow::NumbersMode, {"DataWindow", "DataMarks", "DataNumbers", "X-Axis", "Y-Axis"}, {"ColorBar"}},
        {RDataWindow::SizedDotsMode, {"DataWindow", "DataMarks", "DataSizedDots", "X-Axis", "Y-Axis"}, {"ColorBar"}},
        {RDataWindow::WeightedAverageMode,
         {"DataWindow", "WindowBackground", "ShadedField", "DataMarks", "WindowStamp", "X-Axis", "Y-Axis", "ColorBar"},
         {"ContourField"}},
    };
    for (const auto& c : cases) {
        Drawn d(c.mode);
        const QStringList names = objectNames(d.postscript(true));
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.first(), "DataWindow") << c.mode;
        EXPECT_TRUE(inOrder(names, c.wanted)) << c.mode << " " << names.join(' ').toStdString();
        for (const QString& name : c.absent)
            EXPECT_FALSE(names.contains(name)) << c.mode << " " << name.toStdString();
    }
}

TEST(RDataWindowDraw, FilledLevelsSuppressShadingAndHidingErasesOnlyOverContours)
{
    RContourSpec open;
    open.fillColor = -1;
    RContourSpec filled;
    filled.fillColor = 40;
    struct
    {
        bool contours, fill, hide;
        bool shaded, erased;
    } cases[] = {
        {false, false, true, true, false},
        {true, false, true, true, true},
        {true, true, false, false, false},
        {true, true, true, false, true},
    };
    for (const auto& c : cases) {
        Drawn d(RDataWindow::WeightedAverageMode);
        QMap<double, RContourSpec> specs;
        for (double level : {34.1, 34.3, 34.5}) {
            RContourSpec s = c.fill ? filled : open;
            s.level = level;
            specs.insert(level, s);
        }
        d.w->setContourProperties(&specs, c.contours, false);
        d.w->setHideBadProperties(c.hide, 1.0);
        const QStringList names = objectNames(d.postscript(false));
        EXPECT_EQ(names.contains("ShadedField"), c.shaded) << c.contours << c.fill << c.hide;
        EXPECT_EQ(names.contains("ContourField"), c.contours) << c.contours << c.fill << c.hide;
        EXPECT_EQ(names.contains("ErasedField"), c.erased) << c.contours << c.fill << c.hide;
        EXPECT_EQ(names.contains("ColorBar"), true);
        EXPECT_EQ(d.w->colorBarType(), c.fill ? 2 : 1);
    }
}

TEST(RDataWindowDraw, OutliersGetNoMarks)
{
    Drawn d(RDataWindow::ColoredDots);
    d.w->setDataMarkProperties(false, 17, 0.2);
    ASSERT_EQ(d.w->field.pointCount, 50);
    for (int i = 0; i < 50; i += 5)
        d.w->field.valid[i] = 0;
    const QByteArray marks = objectBodies(d.postscript(false), "DataMarks");
    EXPECT_EQ(marks.count(" d\n"), 40);
}

TEST(RDataWindowDraw, PickPositionsSkipOutsideSamplesAndUndefinedValuesOfGriddedPlots)
{
    struct
    {
        RDataWindow::WindowPlotMode mode;
        bool undefinedPositioned;
    } cases[] = {{RDataWindow::ColoredDots, true}, {RDataWindow::QuickGriddingMode, false}};
    for (const auto& c : cases) {
        Drawn d(c.mode);
        RField& f = d.w->field;
        f.zData[3] = QEL::missDOUBLE;
        // Far below the plot's Y range.
        f.yData[7] = 1e6;
        d.screen();
        const RDataPointSet& set = d.w->dataPointSet;
        EXPECT_EQ(set.px[7], RPointSet::noPosition) << c.mode;
        EXPECT_EQ(set.py[7], RPointSet::noPosition) << c.mode;
        EXPECT_EQ(set.px[3] != RPointSet::noPosition, c.undefinedPositioned) << c.mode;
        EXPECT_EQ(set.px[5], d.w->pixelX(f.xData[5])) << c.mode;
        EXPECT_EQ(set.py[5], d.w->pixelY(f.yData[5])) << c.mode;
        EXPECT_TRUE(d.w->drawn);
    }
}

TEST(RDataWindowDraw, PostscriptAloneTakesTheTitlePositionsOfTheLastScreenDrawing)
{
    auto titles = [](RDataWindow* w, double& xTitleY, double& yTitleX) {
        auto* x = static_cast<RAnnotation*>(firstObject(w, otAnnotation, atXAxisTitle));
        auto* y = static_cast<RAnnotation*>(firstObject(w, otAnnotation, atYAxisTitle));
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        EXPECT_TRUE(x->automatic);
        xTitleY = x->y;
        yTitleX = y->x;
    };
    Drawn d(RDataWindow::ColoredDots);
    double unmeasuredY, unmeasuredX;
    d.postscript(false);
    titles(d.w, unmeasuredY, unmeasuredX);

    d.screen();
    double screenY, screenX;
    titles(d.w, screenY, screenX);
    EXPECT_NE(screenX, unmeasuredX);

    const QStringList names = objectNames(d.postscript(false));
    double psY, psX;
    titles(d.w, psY, psX);
    EXPECT_DOUBLE_EQ(psY, screenY);
    EXPECT_DOUBLE_EQ(psX, screenX);
    // Recreated at every draw, never piling up.
    EXPECT_EQ(d.w->gObjects(otAnnotation, atXAxisTitle).size(), 1);
    EXPECT_EQ(d.w->gObjects(otAnnotation, atColorBarTitle).size(), 1);
}

TEST(RDataWindowDraw, UnitBoxesCarryTheScaleAndUnits)
{
    struct
    {
        RDataWindow::WindowPlotMode mode;
        RObjectType type;
    } cases[] = {{RDataWindow::SizedDotsMode, otUnitDot}, {RDataWindow::ArrowsMode, otUnitArrow}};
    for (const auto& c : cases) {
        Drawn d(c.mode);
        // Temperature in degC colours the plot, and gives the arrows' units.
        d.w->zVar = RVarIdentifier(1, RVarIdentifier::DataVar);
        d.w->arrowXVar = 1;
        d.w->arrowScale = 2.5;
        d.w->setColorScale(0, 12.5, -1, 1, QString());
        d.postscript(true);
        RGObject* box = firstObject(d.w, c.type);
        ASSERT_NE(box, nullptr) << c.mode;
        EXPECT_TRUE(box->automatic);
        if (c.type == otUnitDot) {
            EXPECT_EQ(static_cast<RUnitDot*>(box)->text, "12.5 [degC]");
            EXPECT_EQ(firstObject(d.w, otUnitArrow), nullptr);
        } else {
            EXPECT_EQ(static_cast<RUnitArrow*>(box)->text, "2.5 degC");
            EXPECT_EQ(firstObject(d.w, otUnitDot), nullptr);
        }
        d.postscript(true);
        EXPECT_EQ(d.w->gObjects(c.type, 0).size(), 1) << c.mode;
    }
}

TEST(RDataWindowDraw, TheStampNamesDivaOnlyInDivaMode)
{
    struct
    {
        RDataWindow::WindowPlotMode mode;
        bool diva;
    } cases[] = {{RDataWindow::DivaMode, true}, {RDataWindow::WeightedAverageMode, false}};
    for (const auto& c : cases) {
        Drawn d(c.mode);
        const QByteArray stamp = objectBodies(d.postscript(false), "WindowStamp");
        ASSERT_FALSE(stamp.isEmpty());
        EXPECT_EQ(stamp.contains("/ DIVA"), c.diva) << c.mode;
    }
}

TEST(RDataWindowDraw, EmptyWindowsExplainThemselves)
{
    struct
    {
        RDataWindow::WindowScope scope;
        QStringList lines;
        int align[3];
        int color;
        double sizeFactor;
    } cases[] = {
        {RDataWindow::SCATTER, {"No Data"}, {RTextAlign::CenterCenter}, 7, 1.75},
        {RDataWindow::STATION,
         {"Press '+' to add the data of", "the current station to the plot."},
         {RTextAlign::CenterCenter, RTextAlign::CenterCenter},
         8,
         1},
        {RDataWindow::SECTION,
         {"Define a section using", "Manage Section > Define Section", "to add data to the plot."},
         {RTextAlign::CenterBottom, RTextAlign::CenterCenter, RTextAlign::CenterTop},
         8,
         1},
    };
    for (const auto& c : cases) {
        View v(profiles(), {});
        RDataWindow* w = v.window(c.scope);
        w->setGeometry(10, 4, 8, 4, true);
        RDataWindow *a, *b;
        w->prepare(&a, &b);
        ASSERT_EQ(w->field.pointCount, 0);

        QPixmap drawn(w->effCanvasWidth, w->effCanvasHeight);
        drawn.fill(Qt::white);
        {
            QPainter painter(&drawn);
            w->draw(&painter, nullptr, nullptr);
        }
        QPixmap expected(drawn.size());
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            const double xm = (w->xMin + w->xMax) / 2;
            const double ym = (w->yMin + w->yMax) / 2;
            const double d = 0.025 * w->defaultFontSize() * w->yUnitsPerCm;
            const double size = c.sizeFactor * w->defaultFontSize() / w->fontSizeFactor;
            const double ys[3][3] = {{ym}, {ym + d, ym - d}, {ym + d, ym, ym - d}};
            for (int i = 0; i < c.lines.size(); ++i)
                w->drawString(&painter, nullptr, c.lines.at(i), xm, ys[c.lines.size() - 1][i], 0, size,
                              RTextAlign(RTextAlign::TA(c.align[i])), c.color, -1, -1, lwNone, lsSolid);
        }
        // The middle of the plot holds only the message; frame and labels lie at its edges.
        const QRect middle = w->plotRect.adjusted(w->plotRect.width() / 4, w->plotRect.height() / 4,
                                                  -w->plotRect.width() / 4, -w->plotRect.height() / 4);
        const QImage got = drawn.toImage().copy(middle);
        EXPECT_EQ(got, expected.toImage().copy(middle)) << c.scope;
        QImage blank(got.size(), got.format());
        blank.fill(Qt::white);
        EXPECT_NE(got, blank) << c.scope;
        EXPECT_EQ(w->RGObject::boundingRect.isValid(), true) << c.scope;
        // The outline around the message shows the window.
        EXPECT_TRUE(w->drawn) << c.scope;
    }
}

TEST(RDataWindowDraw, GeographicWindowWithoutZDrawsMarksAndLeavesGridding)
{
    Collection data(profiles());
    RView view(nullptr, &data.collection);
    delete view.geoMap;
    view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0);
    // The layout's station filter looked at the map that went.
    view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
    auto* map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                               static_cast<QPaintDevice*>(nullptr));
    view.setMapWin(map);
    for (int id = 0; id < 5; ++id)
        map->validStations.append(id);
    map->validStations.mapWindow = map;
    auto* w = new RDataWindow(&view, &data.collection, RDataWindow::SCATTER);
    view.setDataWin(w, 0);
    w->setAxisVariable(RProjector::Y, RVarIdentifier(RDataWindow::latitudeVarId, RVarIdentifier::DataVar), false);
    w->setAxisVariable(RProjector::X, RVarIdentifier(RDataWindow::longitudeVarId, RVarIdentifier::DataVar), false);
    ASSERT_EQ(w->geographicMap(), view.geoMap);
    // Loaded as the view's one pass leaves it: projected station positions.
    ASSERT_TRUE(w->initDataArrays(5, 5, false, false, false, false));
    for (int i = 0; i < 5; ++i) {
        double x = 10.0 + i, y = 40.0 - i;
        w->projector->project(x, y);
        w->field.xData[i] = x;
        w->field.yData[i] = y;
        w->field.zData[i] = QEL::missDOUBLE;
        w->field.valid[i] = 1;
    }
    w->finishLoadData(5, 5);
    w->setDone(RDataWindow::EndOfSteps);
    w->plotMode = RDataWindow::WeightedAverageMode;

    PostscriptBody out;
    w->draw(nullptr, &out.ps, nullptr);
    const QStringList names = objectNames(out.body());
    EXPECT_TRUE(inOrder(names, {"DataWindow", "DataMarks", "WindowStamp", "MapFrame"})) << names.join(' ').toStdString();
    EXPECT_FALSE(names.contains("X-Axis"));
    EXPECT_FALSE(names.contains("ShadedField"));
    EXPECT_EQ(w->plotMode, RDataWindow::ColoredDots);
    EXPECT_EQ(firstObject(w, otAnnotation, atXAxisTitle), nullptr);
}

TEST(RDataWindowDraw, AnAbortEndsTheDataLayer)
{
    struct Aborter
    {
        bool onReport(double, RProgress::Task, int, bool) { return true; }
    } aborter;
    RProgress progress(RProgress::Callback(&aborter, &Aborter::onReport));
    Drawn d(RDataWindow::ColoredDots);
    d.w->progress = &progress;
    EXPECT_FALSE(d.w->drawData(nullptr, nullptr));
    EXPECT_EQ(progress.levelCount(), 0);
    d.w->progress = nullptr;
    EXPECT_TRUE(d.w->drawData(nullptr, nullptr));
}

TEST(RDataWindowDraw, TheViewportPixmapCoversThePlotRectangle)
{
    Drawn d(RDataWindow::ColoredDots);
    EXPECT_TRUE(d.w->viewportPixMap().isNull());
    QPixmap canvas(d.w->effCanvasWidth, d.w->effCanvasHeight);
    d.w->capture(&canvas, nullptr);
    ASSERT_FALSE(d.w->pieces.isEmpty());
    const QPixmap plot = d.w->viewportPixMap();
    EXPECT_EQ(plot.size(), d.w->plotRect.size());
    EXPECT_EQ(plot.toImage(), canvas.toImage().copy(d.w->plotRect));
}

TEST(RDataWindowDraw, PickedStationsDrawTheirCurvesAndSymbolsLastFirst)
{
    View v(profiles(), {0, 1, 2, 3, 4});
    ASSERT_TRUE(v.map->pickedStations.append(3, stSquare, 4, lwThin, 0, 5, lsDashed, RTextAlign()));
    ASSERT_TRUE(v.map->pickedStations.append(1, stDiamond, 6, lwThin, 0, 7, lsSolid, RTextAlign()));
    RDataWindow* w = v.window(RDataWindow::STATION);
    w->setGeometry(10, 4, 8, 4, true);
    RDataWindow *a, *b;
    w->prepare(&a, &b);
    ASSERT_EQ(w->field.pointCount, 20);

    PostscriptBody out;
    w->draw(nullptr, &out.ps, nullptr);
    const QByteArray body = out.body();
    const QStringList names = objectNames(body);
    EXPECT_EQ(names.count("Curve"), 2);
    EXPECT_EQ(names.count("Symbols"), 2);
    EXPECT_TRUE(inOrder(names, {"DataWindow", "Curve", "Symbols", "Curve", "Symbols", "X-Axis", "Y-Axis"}));
    // The second pick is drawn first, so that the first pick ends on top: its dashes come last.
    const QByteArray dashes(RWindow::LineStyleI[lsDashed].psName);
    const int first = body.indexOf("%<Curve>");
    const int second = body.indexOf("%<Curve>", first + 1);
    EXPECT_FALSE(body.mid(first, second - first).contains(dashes));
    EXPECT_TRUE(body.mid(second).contains(dashes));
    EXPECT_EQ(firstObject(w, otAnnotation, atColorBarTitle), nullptr);
}
