// Figures that stay right through the ordinary changes of a view's state: the station map's
// projection changed in its properties, undone and redone, with the first look's gridded surface.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "datawindows/RDataWindow.h"
#include "maps/RGeographicMap.h"
#include "views/RViewDoc.h"

#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>

#include <QTabWidget>

namespace {

// Pixels of a colour of some strength: the palette's shades of a field or of coloured dots, not
// the white background, the grey land or the black lines.
int colouredPixels(const QImage& picture, const QRect& rect)
{
    int n = 0;
    const QRect r = rect.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(picture.pixel(x, y));
            n += c.saturation() > 90 && c.value() > 60 ? 1 : 0;
        }
    return n;
}

// Opens the dialog's page of that tab text.
void showPage(QDialog& form, const QString& page)
{
    auto* tabs = form.findChild<QTabWidget*>();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (journey::plain(tabs->tabText(i)) == page)
            tabs->setCurrentIndex(i);
}

// Chooses the projection of that name in the map's properties, as a user picks it from the list.
ScriptedWindow::DialogScript chooseProjection(const QString& name, const std::function<void()>& whileOpen = {})
{
    return [name, whileOpen](QDialog& form) {
        if (whileOpen)
            whileOpen();
        showPage(form, "Projection");
        auto* list = form.findChild<QComboBox*>("ComboBox1");
        EXPECT_NE(list, nullptr);
        const int row = list ? list->findText(name) : -1;
        EXPECT_GE(row, 0) << "not offered: " << name.toStdString();
        if (row >= 0) {
            list->setCurrentIndex(row);
            emit list->activated(row);
        }
        journey::clickText(form, "OK");
        return false;
    };
}

} // namespace

class Figures : public Journey
{
protected:
    // The first look as the program opens it without arguments, from a copy of its folder.
    bool openFirstLook()
    {
        if (!startProgram())
            return false;
        const QString source = installDir() + QStringLiteral("../first-look/");
        const QString target = dir + QStringLiteral("first-look/");
        EXPECT_TRUE(copyTree(source, target)) << source.toStdString();
        answerFileDialog(target + QStringLiteral("MapView.qel"));
        if (!choose({"File", "Open"}) || !w->currentCollection() || !map())
            return false;
        w->showMaximized();
        QApplication::processEvents();
        return view()->dataWins.size() == 2;
    }
    static bool copyTree(const QString& from, const QString& to)
    {
        QDir source(from);
        if (!source.exists() || !QDir().mkpath(to))
            return false;
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString into = to + entry.fileName();
            if (entry.isDir() ? !copyTree(entry.filePath() + '/', into + '/') : !QFile::copy(entry.filePath(), into))
                return false;
        }
        return true;
    }
    RDataWindow* surface() const
    {
        for (RDataWindow* w : view()->dataWins)
            if (w->scope == RDataWindow::SURFACE)
                return w;
        return nullptr;
    }
    QRect areaOf(const QRect& r) const
    {
        return QRect(qRound(r.left() / ratio()), qRound(r.top() / ratio()), qRound(r.width() / ratio()),
                     qRound(r.height() / ratio()));
    }
    int fieldPixels() { return colouredPixels(canvasPicture(), areaOf(surface()->plotRect)); }
    // The map's context menu, its Properties, the projection chosen there.
    bool changeProjection(const QString& name, const std::function<void()>& whileOpen = {})
    {
        w->dialogScripts["DlgMapProperties"] << chooseProjection(name, whileOpen);
        return chooseInContextMenu(mapArea().center(), {"Properties"});
    }
};

class SurfaceProjection : public Figures, public ::testing::WithParamInterface<const char*>
{
};

// The gridded temperature at 10 m stays drawn, regridded in the new projection, with the colour
// bar and the contours of its view; undo brings back the first projection with the same figure.
TEST_P(SurfaceProjection, KeepsTheGriddedFieldItsColourBarAndContours)
{
    const QString projection = QString::fromLatin1(GetParam());
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    RDataWindow* field = surface();
    ASSERT_NE(field, nullptr);
    const int before = fieldPixels();
    ASSERT_GT(before, 2000) << "the first look shows its field";
    const double zMin = field->colorScale.zMin, zMax = field->colorScale.zMax;
    EXPECT_DOUBLE_EQ(zMin, 15);
    EXPECT_DOUBLE_EQ(zMax, 20);
    ASSERT_TRUE(field->drawContours);
    const int levels = field->contourSpecs.size();
    ASSERT_GT(levels, 0) << "contours created for the field";
    saveShot(canvasPicture(), QStringLiteral("figures-surface-default-%1.png").arg(projection.left(4)));

    int behindTheDialog = -1;
    ASSERT_TRUE(changeProjection(projection, [&] { behindTheDialog = fieldPixels(); }));
    EXPECT_GT(behindTheDialog, before * 9 / 10) << "the field stays drawn while the dialog is open";
    ASSERT_EQ(RGeographicMap::mapTypeLabels[map()->geographicMap()->mapType()], projection);
    field = surface();
    const int shown = fieldPixels();
    saveShot(canvasPicture(), QStringLiteral("figures-surface-%1.png").arg(projection.left(4)));
    EXPECT_GT(shown, before / 2) << "the field vanished in " << projection.toStdString();
    EXPECT_DOUBLE_EQ(field->colorScale.zMin, zMin);
    EXPECT_DOUBLE_EQ(field->colorScale.zMax, zMax);
    EXPECT_TRUE(field->drawContours);
    EXPECT_EQ(field->contourSpecs.size(), levels);

    // F5 draws the same.
    press(Qt::Key_F5);
    EXPECT_GT(fieldPixels(), before / 2);

    w->undoButton()->click();
    QApplication::processEvents();
    field = surface();
    ASSERT_EQ(map()->geographicMap()->mapType(), RGeographicMap::DefaultProjection);
    saveShot(canvasPicture(), QStringLiteral("figures-surface-undone-%1.png").arg(projection.left(4)));
    EXPECT_NEAR(fieldPixels(), before, before / 50);
    EXPECT_DOUBLE_EQ(field->colorScale.zMin, zMin);
    EXPECT_DOUBLE_EQ(field->colorScale.zMax, zMax);
    EXPECT_TRUE(field->drawContours) << "undo keeps the contours";
    EXPECT_TRUE(field->autoContours);
    EXPECT_EQ(field->contourSpecs.size(), levels);
}

INSTANTIATE_TEST_SUITE_P(Journey, SurfaceProjection, ::testing::Values("Mercator", "Orthographic (Equatorial)"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 'M' ? "Mercator" : "Orthographic");
                         });

namespace {

// A bottle file of the exchange format: eight stations across the Philippine Sea, each with its
// bottom depth and bottles down to 150 dbar above the bottom.
QByteArray bottleFile()
{
    QByteArray text = "BOTTLE,20240101QUELARA\n"
                      "EXPOCODE,SECT_ID,STNNBR,CASTNO,SAMPNO,BTLNBR,BTLNBR_FLAG_W,DATE,TIME,LATITUDE,LONGITUDE,"
                      "DEPTH,CTDPRS,CTDTMP,CTDSAL\n"
                      ",,,,,,,,,,,METERS,DBAR,ITS-90,PSS-78\n";
    const int bottoms[] = {3596, 4200, 4800, 5300, 5079, 4500, 3900, 3600};
    for (int s = 0; s < 8; ++s) {
        const double pressures[] = {0, 10, 50, 100, 200, 500, 1000, 1500, 2000, 2500, 3000, bottoms[s] - 150.0};
        int k = 0;
        for (double p : pressures) {
            ++k;
            text += QStringLiteral("49UF20120826,KS1207,%1,1,%2,%2,2,2012090%3,%4,%5,%6,%7,%8,%9,%10\n")
                        .arg(3600 + s)
                        .arg(k)
                        .arg(1 + s / 4)
                        .arg(1000 + 100 * s)
                        .arg(20.0 + s, 0, 'f', 4)
                        .arg(130.0 + s, 0, 'f', 4)
                        .arg(bottoms[s])
                        .arg(p, 0, 'f', 1)
                        .arg(2 + 25 * std::exp(-p / 400) + 0.1 * s, 0, 'f', 4)
                        .arg(34.6 + 0.3 * std::exp(-p / 300), 0, 'f', 4)
                        .toLatin1();
        }
    }
    return text + "END_DATA\n";
}

} // namespace

class SectionBathymetry : public Figures
{
protected:
    // The bottle file imported into a new collection from the Import menu.
    bool importBottles()
    {
        if (!startProgram())
            return false;
        QDir().mkpath(dir + "in");
        const QString path = dir + "in/section_btl.csv";
        if (!journey::writeAll(path, bottleFile()))
            return false;
        answerFileDialog(path);
        w->dialogScripts["DlgMsgBoxWithDetails"] << [](QDialog& form) {
            journey::clickText(form, "OK");
            return false;
        };
        if (!choose({"Import", "WHP Formats", "WHP Bottle (exchange format)"}))
            return false;
        w->showMaximized();
        QApplication::processEvents();
        return w->currentCollection() && w->currentCollection()->stationCount() == 8 && map();
    }
    // A section from the first to the last station, clicked on the map, with the coordinate of
    // that button and the stations' bottom depths.
    bool defineSection(const QString& coordinate)
    {
        if (!chooseInContextMenu(mapArea().center(), {"Manage Section", "Define Section"}))
            return false;
        w->dialogScripts["DlgSectionProp"] << [coordinate](QDialog& form) {
            if (auto* kind = form.findChild<QAbstractButton*>(coordinate))
                kind->click();
            if (auto* bottom = form.findChild<QAbstractButton*>("rbBotDepthBathy"))
                bottom->click();
            saveShot(&form, "figures-section-properties.png");
            journey::clickText(form, "OK");
            return false;
        };
        leftClick(stationPoint(129.9, 19.9));
        leftClick(stationPoint(137.1, 27.1));
        press(Qt::Key_Return);
        return map()->section.defined;
    }
    RDataWindow* sectionWindow() const
    {
        return view() && view()->dataWins.size() == 1 ? view()->dataWins.first() : nullptr;
    }
};

// Below the deepest bottles the section is filled down from each station's bottom depth, on the
// pressure axis of the collection's primary variable.
TEST_F(SectionBathymetry, StationBottomDepthsFillThePressureSection)
{
    ASSERT_TRUE(importBottles()) << boxesText().toStdString() << w->asked.join('\n').toStdString();
    const QELVariable* primary = w->currentCollection()->dataVar(0);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->nameLabel(true), "CTDPRS");
    for (const char* coordinate : {"rbLatitude", "rbDistance"}) {
        SCOPED_TRACE(coordinate);
        ASSERT_TRUE(defineSection(coordinate)) << w->asked.join('\n').toStdString();
        ASSERT_TRUE(choose({"View", "Layout Templates", "1 SECTION Window"}));
        RDataWindow* section = sectionWindow();
        ASSERT_TRUE(section);
        ASSERT_EQ(int(section->scope), int(RDataWindow::SECTION));
        ASSERT_EQ(section->yVar.id, 0) << "pressure along Y";
        ASSERT_TRUE(map()->section.implemented);
        EXPECT_EQ(map()->section.stationIndexes.size(), 8);
        // Eight bottoms and the five points that close the polygon below.
        EXPECT_EQ(map()->section.bathymetryPolygon().size(), 13);

        const QImage shown = canvasPicture();
        saveShot(shown, QStringLiteral("figures-section-%1.png").arg(coordinate));
        const QRect plot = areaOf(section->plotRect);
        const QRgb fill = map()->colorScale.colors.at(size_t(map()->section.bathymetryColor)).rgb();
        // The bottom of the middle station (5300 m, about 5360 dbar) lies in the lower part of
        // the plot: the lowest rows there are filled, the rows above the bottles are not.
        int filled = 0, filledAtTop = 0;
        for (int x = plot.left() + plot.width() / 4; x < plot.right() - plot.width() / 4; ++x) {
            filled += shown.pixel(x, plot.bottom() - 3) == fill ? 1 : 0;
            filledAtTop += shown.pixel(x, plot.top() + 3) == fill ? 1 : 0;
        }
        EXPECT_GT(filled, plot.width() / 3) << "no bottom drawn";
        EXPECT_EQ(filledAtTop, 0);
        ASSERT_TRUE(chooseInContextMenu(mapArea().center(), {"Manage Section", "Remove Section"}));
    }
}

// How far the gridded temperature at the section position swings between the 5 m levels of the
// samples, from 20 to 40 m: the largest departure from the mean of the values 2.5 m above and below.
double swingBetweenLevels(const RField& field, double x)
{
    double largest = 0;
    for (double y = 20; y <= 40; y += 0.5) {
        const double at = field.valueAt(x, y, nullptr, nullptr);
        const double above = field.valueAt(x, y - 2.5, nullptr, nullptr);
        const double below = field.valueAt(x, y + 2.5, nullptr, nullptr);
        if (at != QEL::missDOUBLE && above != QEL::missDOUBLE && below != QEL::missDOUBLE)
            largest = std::max(largest, std::fabs(at - (above + below) / 2));
    }
    return largest;
}

// The section of the first look along the ship's long run east of 17 E, gridded by weighted
// averages and contoured from the window's properties. With the automatic scale lengths the Y
// scale length is about half the 5 m spacing of the samples, and the estimate between two levels
// leans towards the neighbouring stations: where these differ, the field swings with the levels
// and the contours close around them. Scale lengths set by hand above the spacing smooth it.
TEST_F(Figures, GriddedSectionOfTheFirstLookWithItsScaleLengths)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    QPointF west, east;
    ASSERT_TRUE(journey::longRunEnds(w->currentCollection(), west, east));
    ASSERT_TRUE(chooseInContextMenu(mapArea().center(), {"Manage Section", "Define Section"}));
    w->dialogScripts["DlgSectionProp"] << [](QDialog& form) {
        journey::clickText(form, "OK");
        return false;
    };
    leftClick(stationPoint(west.x(), west.y()));
    leftClick(stationPoint(east.x(), east.y()));
    press(Qt::Key_Return);
    ASSERT_TRUE(map()->section.defined);
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SECTION Window"}));
    RDataWindow* section = view()->dataWins.value(0);
    ASSERT_TRUE(section);
    w->dialogScripts["DlgSelectAxisVar"] << [](QDialog& form) {
        auto* list = form.findChild<QListWidget*>(QStringLiteral("listWidget"));
        for (int i = 0; list && i < list->count(); ++i)
            if (list->item(i)->text().startsWith("Temperature (adjusted)")) {
                list->setCurrentRow(i);
                break;
            }
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(chooseInContextMenu(areaOf(section->plotRect).center(), {"Z-Variable"}));

    // Gridded with the automatic scale lengths and contoured with the automatic levels.
    w->dialogScripts["DlgWinProperties"] << [](QDialog& form) {
        showPage(form, "Display Style");
        if (auto* gridded = form.findChild<QAbstractButton*>("rbGridded"))
            gridded->click();
        showPage(form, "Contours");
        if (auto* automatic = form.findChild<QAbstractButton*>("pbAutoContours"))
            automatic->click();
        if (auto* contours = form.findChild<QAbstractButton*>("cbDoContour"))
            if (!contours->isChecked())
                contours->click();
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(chooseInContextMenu(areaOf(section->plotRect).center(), {"Properties"}));
    section = view()->dataWins.value(0);
    ASSERT_EQ(section->griddingMode(), int(WeightedAverageGridding));
    ASSERT_TRUE(section->drawContours);
    ASSERT_TRUE(section->field.estimated);
    saveShot(canvasPicture(), "figures-section-gridded-automatic.png");
    double xs, ys;
    bool shaded, automatic, isopycnic;
    section->griddingProperties(shaded, automatic, isopycnic, xs, ys);
    ASSERT_TRUE(automatic);
    EXPECT_LT(ys * 0.01 * 225, 5) << "the automatic Y scale length lies below the spacing of the levels";
    const double swingAutomatic = swingBetweenLevels(section->field, 147);

    // The Y scale length set by hand to 3 % of the depth range, 6.75 m.
    w->dialogScripts["DlgWinProperties"] << [](QDialog& form) {
        showPage(form, "Display Style");
        if (auto* automatic = form.findChild<QAbstractButton*>("cbAutoScales"))
            if (automatic->isChecked())
                automatic->click();
        if (auto* y = form.findChild<QSpinBox*>("sbYScale"))
            y->setValue(30);
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(chooseInContextMenu(areaOf(section->plotRect).center(), {"Properties"}));
    section = view()->dataWins.value(0);
    section->griddingProperties(shaded, automatic, isopycnic, xs, ys);
    EXPECT_FALSE(automatic);
    EXPECT_DOUBLE_EQ(ys, 3);
    ASSERT_TRUE(section->field.estimated);
    saveShot(canvasPicture(), "figures-section-gridded-by-hand.png");
    const double swingByHand = swingBetweenLevels(section->field, 147);
    // The swing's size depends a little on where the clicks put the section's ends.
    EXPECT_LT(swingByHand, 0.1) << swingAutomatic;
    EXPECT_LT(swingByHand, swingAutomatic / 3) << swingAutomatic;
}

namespace {

// The first look's collection in a view of every kind of data window: the picked stations'
// profiles, a scatter of all samples, the section as dots and gridded, the surface at 10 m as
// dots and gridded. Data are drawn in strong colours on a map without bathymetry, so that the
// coloured pixels of a window are its data.
QByteArray sweepView()
{
    const QString profile = QStringLiteral(R"(<xAxis var_id="3" var_list="1" is_reversed="F"/>
<yAxis var_id="1" var_list="1" is_reversed="T"/>)");
    const QString section = QStringLiteral(R"(<xAxis var_id="200000" var_list="1" is_reversed="F"/>
<yAxis var_id="1" var_list="1" is_reversed="T"/>
<zAxis var_id="3" var_list="1" is_reversed="F"/>)");
    const QString surface = QStringLiteral(R"(<xAxis var_id="0" var_list="2" is_reversed="F"/>
<yAxis var_id="1" var_list="2" is_reversed="F"/>
<zAxis var_id="4" var_list="2" is_reversed="F"/>)");
    const QString gridded = QStringLiteral(R"(<Contours draw="T" auto_create="T"/>
<Gridding draw_shaded="T" auto_scale_lengths="T" x_scale_length="2" y_scale_length="2"/>
<BadEstimateHiding hide="T" max_distance="3"/>)");
    const QString profileRanges = QStringLiteral(R"(x_left="11" x_right="22" y_bottom="250" y_top="0")");
    const QString sectionRanges = QStringLiteral(R"(x_left="0" x_right="520" y_bottom="150" y_top="0")");
    const QString surfaceRanges
        = QStringLiteral(R"(x_left="13" x_right="24" y_bottom="34" y_top="38.5" x_projection="100" y_projection="100")");
    const auto thermal = [](int from, int to) {
        return QStringLiteral(R"(<ColorScale palette_file_name="Thermal" z_range_start="%1" z_range_end="%2"/>)")
            .arg(from)
            .arg(to);
    };
    struct Window
    {
        int scope, plotMode;
        QString axes, style, box, ranges, colours;
    };
    const Window windows[] = {
        {0, 0, profile, QString(), "7 12 6 14", profileRanges, QString()},
        {1, 0, profile, R"(<Symbol type="0" color="12" size="1" small_size="1"/>)", "7 21.5 6 14", profileRanges,
         QString()},
        {2, 0, section, R"(<Symbol type="0" color="0" size="1.2" small_size="1.2"/>)", "11 2.5 5 7.5", sectionRanges,
         thermal(14, 21)},
        {2, 2, section, gridded, "11 2.5 5 1", sectionRanges, thermal(14, 21)},
        {3, 0, surface, R"(<Symbol type="0" color="0" size="2.5" small_size="2.5"/>)", "8 17 5 7.5", surfaceRanges,
         thermal(15, 20)},
        {3, 2, surface, gridded, "8 17 5 1", surfaceRanges, thermal(15, 20)},
    };
    QString text = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<View xview="0.20" collection="MapView">
<GeographicMap>
<MapDomain lon_min="13" lon_max="24" lat_min="34" lat_max="38.5"/>
<AutoMapLayerSettings ocean_bathymetry="F"/>
</GeographicMap>
<MapWindow>
<Symbol type="0" color="0" size="0.35" small_size="0.1"/>
<Window>
<Geometry x_length_bb="8" x_offset_bb="1.5" y_length_bb="6" y_offset_bb="14" x_left="13" x_right="24" y_bottom="34" y_top="38.5" x_projection="100" y_projection="100"/>
</Window>
</MapWindow>
<Section width="0.02">
<xNodes>17.15,22.75</xNodes>
<yNodes>36.87,35.45</yNodes>
</Section>
<PickedStations>
<Station sequence_id="11" symbol_type="-1" fill_color="4" frame_width="1" frame_color="4" line_color="4" line_style="0" text_alignment="1"/>
<Station sequence_id="81" symbol_type="-1" fill_color="1" frame_width="1" frame_color="1" line_color="1" line_style="0" text_alignment="5"/>
</PickedStations>
<IsoSurfaceVariables>
<IsoVariable var_id="3" surface_var_id="1" surface_value="10"/>
</IsoSurfaceVariables>
)");
    for (const Window& w : windows) {
        const QStringList box = w.box.split(' ');
        text += QStringLiteral(R"(<DataWindow>
<AxisVariables>
%1
</AxisVariables>
<Modes window_mode="%2" plot_mode="%3" window_type="0"/>
%4
<Window>
<Geometry x_length_bb="%5" x_offset_bb="%6" y_length_bb="%7" y_offset_bb="%8" %9/>
%10
</Window>
</DataWindow>
)")
                    .arg(w.axes)
                    .arg(w.scope)
                    .arg(w.plotMode)
                    .arg(w.style, box.value(0), box.value(1), box.value(2), box.value(3), w.ranges, w.colours);
    }
    return (text + QStringLiteral("</View>\n")).toUtf8();
}

// What a window shows and the settings it holds, as the sweep compares them.
struct WindowState
{
    int pixels = 0;
    std::string settings;
};

QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// The settings of a snapshot: modes, ranges, colour scale and bar, contours and gridding. Scale
// lengths that the window estimates from its points are left out.
std::string settingsOf(RDataWindow* w, bool withSectionRange = true)
{
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    // The section coordinate follows the spine as the projection draws it.
    const bool sectionRange = w->xVar.id == RDataWindow::sectionCoordinateVarId;
    bool shaded, automatic, isopycnic, hide;
    double xs, ys, distance;
    w->griddingProperties(shaded, automatic, isopycnic, xs, ys);
    w->hideBadProperties(hide, distance);
    QStringList levels;
    for (double level : w->contourSpecs.keys())
        levels << number(level);
    return QStringList({QString::number(int(w->scope)), QString::number(int(w->plotMode)),
                        sectionRange && !withSectionRange ? QString() : "x " + number(x0) + ".." + number(x1),
                        "y " + number(y0) + ".." + number(y1),
                        "z " + number(w->colorScale.zMin) + ".." + number(w->colorScale.zMax),
                        QFileInfo(w->colorScale.paletteName).baseName(), "bar " + QString::number(w->colorBarType()),
                        QStringLiteral("contours %1 %2: ").arg(w->drawContours).arg(w->autoContours)
                            + levels.join(' '),
                        QStringLiteral("gridding %1 %2 %3 %4").arg(shaded).arg(automatic).arg(isopycnic).arg(hide),
                        automatic ? QString() : number(xs) + " " + number(ys)})
        .join(" | ")
        .toStdString();
}

const char* const projectionsOffered[] = {"Orthographic (North Polar)", "Orthographic (Equatorial)",
                                          "Orthographic (South Polar)", "Orthographic (Oblique)",
                                          "Mollweide",                  "Oblique Mollweide",
                                          "Mercator"};

} // namespace

class StateSweep : public Figures
{
protected:
    bool openSweepView()
    {
        if (!startProgram())
            return false;
        const QString target = dir + QStringLiteral("first-look/");
        if (!copyTree(installDir() + QStringLiteral("../first-look/"), target)
            || !journey::writeAll(target + QStringLiteral("MapView.Data/views/FirstLook.xview"), sweepView()))
            return false;
        answerFileDialog(target + QStringLiteral("MapView.qel"));
        if (!choose({"File", "Open"}) || !w->currentCollection() || !map())
            return false;
        w->showMaximized();
        QApplication::processEvents();
        return view()->dataWins.size() == 6;
    }
    QVector<WindowState> states()
    {
        const QImage shown = canvasPicture();
        QVector<WindowState> all;
        for (RDataWindow* window : view()->dataWins)
            all.append({colouredPixels(shown, areaOf(window->plotRect)), settingsOf(window)});
        return all;
    }
    static QString kind(RDataWindow* window)
    {
        static const char* const scopes[] = {"STATION", "SCATTER", "SECTION", "SURFACE"};
        return QString::fromLatin1(scopes[int(window->scope) & 3]) + (window->griddingMode() >= 0 ? " gridded" : "");
    }
    // Every window draws its data, within the tolerance of the count it had, and holds the
    // settings it had (unless only its pixels are compared).
    void expectStates(const QVector<WindowState>& expected, const QString& step, double tolerance,
                      bool settings = true)
    {
        const QVector<WindowState> now = states();
        ASSERT_EQ(now.size(), expected.size()) << step.toStdString();
        for (int i = 0; i < now.size(); ++i) {
            const std::string name = (kind(view()->dataWins.at(i)) + " after " + step).toStdString();
            EXPECT_NEAR(now[i].pixels, expected[i].pixels, tolerance * expected[i].pixels) << name;
            if (settings)
                EXPECT_EQ(now[i].settings, expected[i].settings) << name;
        }
    }
    void undo()
    {
        w->undoButton()->click();
        QApplication::processEvents();
    }
    void redo()
    {
        w->redoButton()->click();
        QApplication::processEvents();
    }
    // The projection chosen in the map's properties; one the dialog does not offer comes from a
    // view document of the current view with that projection, as a view file would bring it.
    bool projectTo(const QString& name)
    {
        for (int type = 0; type < RGeographicMap::mapTypeCount; ++type) {
            if (name != QLatin1String(RGeographicMap::mapTypeLabels[type]))
                continue;
            bool offered = false;
            w->dialogScripts["DlgMapProperties"] << [&offered, name](QDialog& form) {
                auto* list = form.findChild<QComboBox*>("ComboBox1");
                offered = list && list->findText(name) >= 0;
                if (offered)
                    return chooseProjection(name)(form);
                journey::clickText(form, "Cancel");
                return false;
            };
            if (!chooseInContextMenu(mapArea().center(), {"Properties"}))
                return false;
            if (!offered) {
                QDomDocument document = view()->toDomDocument();
                document.documentElement().firstChildElement("GeographicMap").setAttribute("projection_type", type);
                if (!RViewDoc::fromDomDocument(view(), document, false))
                    return false;
                view()->addUndoStep(QStringLiteral("Edit Map Properties"));
                w->drawCanvas(true, 0);
                QApplication::processEvents();
            }
            return map()->geographicMap()->mapType() == type;
        }
        return false;
    }
};

// Every kind of data window through every projection of the map, undo and redo, a layout
// template and back, a zoom and back: the windows keep drawing their data with the settings of
// the view's snapshot.
TEST_F(StateSweep, EveryWindowKeepsItsDataAndSettingsThroughTheChangesOfAView)
{
    ASSERT_TRUE(openSweepView()) << boxesText().toStdString();
    ASSERT_TRUE(map()->section.implemented);
    ASSERT_EQ(map()->pickedStations.count(), 2);
    const QVector<WindowState> first = states();
    std::vector<std::string> firstSettings;
    for (RDataWindow* window : view()->dataWins)
        firstSettings.push_back(settingsOf(window, false));
    saveShot(canvasPicture(), "sweep-first.png");
    for (int i = 0; i < first.size(); ++i)
        ASSERT_GT(first[i].pixels, 300) << kind(view()->dataWins.at(i)).toStdString() << ": " << first[i].pixels;

    for (const char* projection : projectionsOffered) {
        const QString name = QString::fromLatin1(projection);
        SCOPED_TRACE(projection);
        ASSERT_TRUE(projectTo(name));
        const QVector<WindowState> projected = states();
        saveShot(canvasPicture(), QStringLiteral("sweep-%1.png").arg(map()->geographicMap()->mapType()));
        // A projection of the other hemisphere shows none of the stations: the windows say so.
        const bool shown = map()->validStations.size() > 0;
        for (int i = 0; i < projected.size(); ++i) {
            RDataWindow* window = view()->dataWins.at(i);
            const std::string label = (kind(window) + " in " + name).toStdString();
            if (!shown)
                EXPECT_EQ(projected[i].pixels, 0) << label;
            else if (window->geographicMap())
                // Drawn at the shape and size of the projection, which may fill a smaller share of
                // the window's box (the oblique Mollweide map is a narrow band).
                EXPECT_GT(projected[i].pixels, first[i].pixels / 8) << label;
            else
                EXPECT_NEAR(projected[i].pixels, first[i].pixels, 0.1 * first[i].pixels) << label;
            if (shown)
                EXPECT_EQ(settingsOf(window, false), firstSettings[i]) << label;
        }
        undo();
        ASSERT_EQ(map()->geographicMap()->mapType(), RGeographicMap::DefaultProjection);
        expectStates(first, "undo of " + name, 0.02);
        redo();
        ASSERT_EQ(QLatin1String(RGeographicMap::mapTypeLabels[map()->geographicMap()->mapType()]), name);
        expectStates(projected, "redo of " + name, 0.02);
        undo();
    }

    // A zoom into each window, then back by undo; Full Range leaves the data drawn.
    for (int i = 0; i < first.size(); ++i) {
        RDataWindow* window = view()->dataWins.at(i);
        const QString name = kind(window);
        SCOPED_TRACE(name.toStdString());
        const QRect plot = areaOf(window->plotRect);
        ASSERT_TRUE(chooseInContextMenu(plot.center(), {"Auto-Zoom In"}));
        window = view()->dataWins.at(i);
        EXPECT_GT(colouredPixels(canvasPicture(), areaOf(window->plotRect)), 0) << "zoomed";
        undo();
        expectStates(first, "undo of the zoom into " + name, 0.02);
        ASSERT_TRUE(chooseInContextMenu(areaOf(view()->dataWins.at(i)->plotRect).center(), {"Full Range"}));
        EXPECT_GT(colouredPixels(canvasPicture(), areaOf(view()->dataWins.at(i)->plotRect)), first[i].pixels / 4)
            << "full range";
        undo();
        expectStates(first, "undo of full range in " + name, 0.02);
    }

    // A layout template replaces the windows and starts a new history: its windows draw.
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SURFACE + 1 SCATTER Windows"}));
    ASSERT_EQ(view()->dataWins.size(), 2);
    saveShot(canvasPicture(), "sweep-template.png");
    const QImage shown = canvasPicture();
    for (RDataWindow* window : view()->dataWins) {
        const QRect plot = areaOf(window->plotRect).adjusted(3, 3, -3, -3);
        const QRgb background = mostCommonColour(shown, plot, qRgb(255, 255, 255));
        int drawn = 0;
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x)
                drawn += shown.pixel(x, y) != background ? 1 : 0;
        EXPECT_GT(drawn, 300) << kind(window).toStdString() << " of the template draws";
    }
}
