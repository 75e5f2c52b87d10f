#include "MapWindowFixture.h"

#include "derived/RDrvdVarSet.h"
#include "maps/RSection.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace maptest;

namespace {

// Inside the band of the spine 0..20 along 30 N: A and B; far away: C; beyond the spine's end: D.
std::vector<StoredStation> bandStations()
{
    return {station("X", "A", 5, 30, 2004), station("X", "B", 15, 30.3), station("X", "C", 5, 45),
            station("X", "D", 30, 30)};
}

void defineSpine(RSection& section, double westLon)
{
    const double lon[] = {westLon, 20};
    const double lat[] = {30, 30};
    section.defineSection(lon, lat, 2);
    section.setProperties(QString(), QStringLiteral("S"), RSection::Distance, RSection::dfltBathymetryName, 17,
                          RSection::dfltWidth);
}

// The window painted from its pieces onto a white canvas, as the view composes it.
QImage paintedFromPieces(MapView& v)
{
    QPixmap canvas(v.pixmap.size());
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    v.map->paintMW(&painter, &canvas);
    painter.end();
    return canvas.toImage();
}

// The whole map drawn for image output.
QImage drawnWhole(MapView& v)
{
    QPixmap canvas(v.pixmap.size());
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    v.map->draw(&painter, nullptr, v.map);
    painter.end();
    return canvas.toImage();
}

// The pixel of the dot that marks the start of the spine.
QPoint startMark(const RSection& section, const RMapWindow& map)
{
    const int n = section.polygonCount;
    return map.pixelPoint((section.polygonX[0] + section.polygonX[size_t(n - 2)]) / 2,
                          (section.polygonY[0] + section.polygonY[size_t(n - 2)]) / 2);
}

// Where the two images differ.
QRect changedArea(const QImage& a, const QImage& b)
{
    QRect area;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
    return area;
}

} // namespace

TEST(RMapWindowSection, TheBandIsPaintedOverThePiecesAndFollowsEveryNewSelection)
{
    MapView v(bandStations());
    v.capture();
    ASSERT_EQ(v.map->validStations.size(), 4);
    const QImage before = paintedFromPieces(v);
    RSection& section = v.map->section;
    defineSpine(section, 0);
    // Kept pieces are not drawn again, but the section is implemented for them.
    v.capture();
    ASSERT_TRUE(section.implemented);
    EXPECT_EQ(section.stationIDs(&v.map->validStations), QVector<int>({0, 1}));

    const QImage after = paintedFromPieces(v);
    const QRgb band = v.map->colorScale.colors.at(12).rgb();
    EXPECT_EQ(after.pixel(startMark(section, *v.map)), band);
    const QRect changed = changedArea(before, after);
    EXPECT_FALSE(changed.isEmpty());
    // The band lies about the spine, 100 km each side of 30 N, from 0 to 20 E.
    EXPECT_TRUE(v.map->plotRect.contains(changed));
    EXPECT_LT(changed.top(), v.map->pixelY(30.8));
    EXPECT_GT(changed.bottom(), v.map->pixelY(29.2));
    EXPECT_GT(changed.top(), v.map->pixelY(31.5));
    EXPECT_LT(changed.bottom(), v.map->pixelY(28.5));

    // A new selection drops station A; the band must not keep it.
    v.filter().setPeriod(2005, 1, 1, 0, 0, 2005, 12, 31, 23, 59);
    v.map->setToDo(RMapWindow::SelectStations);
    v.capture();
    ASSERT_EQ(v.map->validStations.stationIds, QVector<int>({1, 2, 3}));
    ASSERT_TRUE(section.implemented);
    EXPECT_EQ(section.stationIDs(&v.map->validStations), QVector<int>({1}));
    EXPECT_NE(v.view.drvdVarSet->var(RDrvdVarSet::sectionCoordinateId), nullptr);
}

TEST(RMapWindowSection, TheWholeDrawingImplementsTheSectionAndClipsItsBand)
{
    MapView v(bandStations());
    v.capture();
    const QImage plain = drawnWhole(v);
    RSection& section = v.map->section;
    // The spine starts west of the map: its start and part of its band lie outside the plot area.
    defineSpine(section, -30);
    const QImage withBand = drawnWhole(v);
    ASSERT_TRUE(section.implemented);
    EXPECT_EQ(section.stationIDs(&v.map->validStations), QVector<int>({0, 1}));
    const QRect changed = changedArea(plain, withBand);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(v.map->plotRect.contains(changed));
    EXPECT_LE(changed.left(), v.map->plotRect.left() + 1);
    EXPECT_FALSE(v.map->plotRect.contains(startMark(section, *v.map)));

    // Without a section nothing is added.
    section.clear();
    EXPECT_EQ(changedArea(plain, drawnWhole(v)), QRect());
}
