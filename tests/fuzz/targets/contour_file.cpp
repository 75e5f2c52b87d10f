// Contour files (".cdt") with their index (".cdi"), drawn into a map window as a map layer is;
// the input holds the index first (see fuzz::split), then the contour file.
#include "FuzzTarget.h"

#include "maps/MapWindowFixture.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

namespace {

// One view and one picture for the run: they cost more than most inputs. Drawing a layer changes
// neither the view nor the map; the picture, of the size the map's capture has, so that the layer
// lands on it where the map lies, is blank before every input.
struct Kept
{
    maptest::MapView view {{}, -30, 30, -10, 10, RGeographicMap::DefaultProjection, &fuzz::canvas()};
    QImage image {view.map->effCanvasWidth, view.map->effCanvasHeight, QImage::Format_ARGB32};
};

Kept& kept()
{
    static Kept* const made = [] {
        auto* k = new Kept;
        RMainWindowServices::install(nullptr);
        fuzz::resetBeforeEveryInput([k] { k->image.fill(Qt::transparent); });
        k->image.fill(Qt::transparent);
        return k;
    }();
    return *made;
}

} // namespace

QUELARA_FUZZ_TARGET(contour_file)
{
    Kept& k = kept();
    const maptest::InstalledWhileUsed installed(k.view);
    QByteArray index, contours;
    fuzz::split(input, index, contours);
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("in.cdt"), contours);
    if (!index.isEmpty())
        scratch.write(QStringLiteral("in.cdi"), index);
    {
        QPainter painter(&k.image);
        for (bool fill : {false, true})
            k.view.map->drawCdt(&painter, nullptr, path, fill);
    }
    if (fuzz::notesWanted())
        fuzz::note(QString::fromLatin1(
            QCryptographicHash::hash(
                QByteArray::fromRawData(reinterpret_cast<const char*>(k.image.constBits()), int(k.image.sizeInBytes())),
                QCryptographicHash::Sha1)
                .toHex()));
}
