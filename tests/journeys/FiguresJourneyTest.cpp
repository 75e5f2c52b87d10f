// Figures that stay right through the ordinary changes of a view's state: the station map's
// projection changed in its properties, undone and redone, with the first look's gridded surface.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "maps/RGeographicMap.h"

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
    RCollection* collection = w->currentCollection();
    double west[2] = {1e9, 0}, east[2] = {-1e9, 0};
    RStation st(collection, 10);
    for (int id = 0; id < collection->stationCount(); ++id) {
        ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
        const double lon = st.metaLongitude();
        if (lon > 17 && lon < west[0])
            west[0] = lon, west[1] = st.metaLatitude();
        if (lon > east[0])
            east[0] = lon, east[1] = st.metaLatitude();
    }
    ASSERT_TRUE(chooseInContextMenu(mapArea().center(), {"Manage Section", "Define Section"}));
    w->dialogScripts["DlgSectionProp"] << [](QDialog& form) {
        journey::clickText(form, "OK");
        return false;
    };
    leftClick(stationPoint(west[0], west[1]));
    leftClick(stationPoint(east[0], east[1]));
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
    EXPECT_LT(swingByHand, 0.05);
    EXPECT_LT(swingByHand, swingAutomatic / 3);
}
