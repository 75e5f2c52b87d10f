// Contour files (".cdt") with their index (".cdi"), drawn into a map window as a map layer is;
// the input holds the index first (see fuzz::split), then the contour file.
#include "FuzzTarget.h"

#include "maps/MapWindowFixture.h"

#include <QImage>
#include <QPainter>

QUELARA_FUZZ_TARGET(contour_file)
{
    QByteArray index, contours;
    fuzz::split(input, index, contours);
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("in.cdt"), contours);
    if (!index.isEmpty())
        scratch.write(QStringLiteral("in.cdi"), index);
    maptest::MapView view({}, -30, 30, -10, 10, RGeographicMap::DefaultProjection, &fuzz::canvas());
    QImage image(400, 300, QImage::Format_ARGB32);
    QPainter painter(&image);
    for (bool fill : {false, true})
        view.map->drawCdt(&painter, nullptr, path, fill);
}
