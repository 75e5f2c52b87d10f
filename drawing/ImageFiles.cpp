#include "drawing/ImageFiles.h"

#include <QImageWriter>
#include <QSaveFile>

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace {
int writeToDevice(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* device = static_cast<QIODevice*>(gif->UserData);
    return static_cast<int>(device->write(reinterpret_cast<const char*>(bytes), length));
}

// Qt writes no GIF: the image is reduced to at most 256 colours by Qt's own conversion and
// written through giflib, the description as a comment.
bool writeGif(const QImage& image, QIODevice* device, const QString& description)
{
    if (image.isNull() || image.width() > 65535 || image.height() > 65535)
        return false;
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    const QVector<QRgb> table = indexed.colorTable();
    if (table.isEmpty())
        return false;
    // The colour map of a GIF has a power of two entries.
    const int bits = std::max(1, GifBitSize(table.size()));
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(1 << bits, nullptr),
                                                                  GifFreeMapObject);
    if (!map)
        return false;
    for (int i = 0; i < map->ColorCount; ++i) {
        const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
    }
    int error = 0;
    GifFileType* gif = EGifOpen(device, writeToDevice, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map.get()) == GIF_OK;
    if (ok && !description.isEmpty())
        ok = EGifPutComment(gif, description.toUtf8().constData()) == GIF_OK;
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        // giflib takes a writable line but does not change it.
        auto* line = const_cast<GifPixelType*>(indexed.constScanLine(y));
        ok = EGifPutLine(gif, line, indexed.width()) == GIF_OK;
    }
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}
} // namespace

bool writeImage(const QImage& image, const QString& path, const QString& format, const QString& description)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    bool written;
    if (format.compare(QLatin1String("gif"), Qt::CaseInsensitive) == 0) {
        written = writeGif(image, &file, description);
    } else {
        QImageWriter writer(&file, format.toLatin1());
        writer.setText(QStringLiteral("Description"), description);
        if (format == QLatin1String("png")) {
            writer.setCompression(100);
        } else {
            writer.setCompression(1);
            writer.setQuality(80);
        }
        if (format == QLatin1String("jpg"))
            writer.setOptimizedWrite(true);
        written = writer.write(image);
    }
    if (!written) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
