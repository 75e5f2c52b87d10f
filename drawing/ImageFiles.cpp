#include "drawing/ImageFiles.h"

#include "util/RSaveFile.h"

#include <QBuffer>
#include <QImageWriter>

#include <gif_lib.h>
#include <tiffio.h>

#include <algorithm>
#include <memory>

namespace {
int writeToDevice(GifFileType* gif, const GifByteType* bytes, int length)
{
    // A device that went away or was closed takes nothing, quietly: giflib then reports the error.
    auto* device = static_cast<QIODevice*>(gif->UserData);
    if (!device)
        return 0;
    return static_cast<int>(device->write(reinterpret_cast<const char*>(bytes), length));
}

using ColorMap = std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)>;

// A GIF colour map has a power of two entries, enough for every index the pixels use.
ColorMap colorMap(const QImage& indexed, int& bits)
{
    const QVector<QRgb> table = indexed.colorTable();
    int highest = 0;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        highest = std::max(highest, int(*std::max_element(line, line + indexed.width())));
    }
    bits = std::max(1, GifBitSize(std::max(int(table.size()), highest + 1)));
    ColorMap map(GifMakeMapObject(1 << bits, nullptr), GifFreeMapObject);
    if (map) {
        for (int i = 0; i < map->ColorCount; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
    }
    return map;
}

bool putLoopBlock(GifFileType* gif, int loops)
{
    static const char application[] = "NETSCAPE2.0";
    const GifByteType count[3] = {1, GifByteType(loops & 0xff), GifByteType((loops >> 8) & 0xff)};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK
        && EGifPutExtensionBlock(gif, 11, application) == GIF_OK
        && EGifPutExtensionBlock(gif, 3, count) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}
} // namespace

GifEncoder::GifEncoder(QIODevice* device)
    : device(device)
{
}

GifEncoder::~GifEncoder()
{
    if (!gif)
        return;
    // giflib writes the trailer when it closes: over the one written after the last frame.
    if (!device || !device->isWritable() || (trailerWritten && !device->seek(device->pos() - 1)))
        gif->UserData = nullptr;
    int error = 0;
    EGifCloseFile(gif, &error);
}

bool GifEncoder::open(const QImage& indexed, const QString& comment, int loops)
{
    int bits = 0;
    ColorMap map = colorMap(indexed, bits);
    if (!map)
        return false;
    int error = 0;
    gif = EGifOpen(device.data(), writeToDevice, &error);
    if (!gif)
        return false;
    EGifSetGifVersion(gif, true);
    screenWidth = indexed.width();
    screenHeight = indexed.height();
    globalTable = indexed.colorTable();
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, bits, 0, map.get()) == GIF_OK;
    if (ok && loops >= 0)
        ok = putLoopBlock(gif, std::min(loops, 0xffff));
    if (ok && !comment.isEmpty())
        ok = EGifPutComment(gif, comment.toUtf8().constData()) == GIF_OK;
    return ok;
}

bool GifEncoder::writeFrame(const QImage& image, const QString& comment, int loops, int delay)
{
    if (failed || !device || image.isNull() || image.width() > 65535 || image.height() > 65535)
        return false;
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    if (indexed.colorTable().isEmpty())
        return false;
    if (!gif) {
        if (!open(indexed, comment, loops)) {
            failed = true;
            return false;
        }
    } else if (indexed.width() > screenWidth || indexed.height() > screenHeight) {
        return false;
    } else if (trailerWritten) {
        if (!device->seek(device->pos() - 1)) {
            failed = true;
            return false;
        }
        trailerWritten = false;
    }
    ColorMap local(nullptr, GifFreeMapObject);
    if (frames > 0 && indexed.colorTable() != globalTable) {
        int bits = 0;
        local = colorMap(indexed, bits);
        if (!local) {
            failed = true;
            return false;
        }
    }
    bool ok = true;
    if (delay >= 0) {
        GraphicsControlBlock control{DISPOSE_DO_NOT, false, std::min(delay, 0xffff), NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, local.get()) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        // giflib takes a writable line but does not change it.
        auto* line = const_cast<GifPixelType*>(indexed.constScanLine(y));
        ok = EGifPutLine(gif, line, indexed.width()) == GIF_OK;
    }
    if (!ok) {
        // giflib's state is undefined after a failed frame.
        failed = true;
        return false;
    }
    ++frames;
    if (!device->isSequential()) {
        const char trailer = ';';
        if (device->write(&trailer, 1) != 1) {
            failed = true;
            return false;
        }
        trailerWritten = true;
    }
    return true;
}

namespace {

// libtiff's client procedures on a Qt device.
tmsize_t tiffRead(thandle_t handle, void* data, tmsize_t size)
{
    auto* device = static_cast<QIODevice*>(handle);
    return device->isReadable() ? tmsize_t(device->read(static_cast<char*>(data), qint64(size))) : 0;
}
tmsize_t tiffWrite(thandle_t handle, void* data, tmsize_t size)
{
    return tmsize_t(static_cast<QIODevice*>(handle)->write(static_cast<const char*>(data), qint64(size)));
}
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    qint64 target = qint64(offset);
    if (whence == SEEK_CUR)
        target += device->pos();
    else if (whence == SEEK_END)
        target += device->size();
    return device->seek(target) ? toff_t(device->pos()) : toff_t(-1);
}
int tiffClose(thandle_t)
{
    return 0;
}
toff_t tiffSize(thandle_t handle)
{
    return toff_t(static_cast<QIODevice*>(handle)->size());
}
int tiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}
void tiffUnmap(thandle_t, void*, toff_t)
{
}

// Qt's TIFF writer writes no text tags; libtiff writes the description as ImageDescription.
bool writeTiff(const QImage& image, QIODevice* device, const QString& description)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage pixels = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (pixels.isNull())
        return false;
    TIFF* tiff = TIFFClientOpen("image", "w", device, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                                tiffUnmap);
    if (!tiff)
        return false;
    const int channels = alpha ? 4 : 3;
    bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(pixels.width()))
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(pixels.height()))
        && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels)
        && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
        && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (ok && alpha) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        ok = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (ok && pixels.dotsPerMeterX() > 0 && pixels.dotsPerMeterY() > 0) {
        ok = TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
            && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(pixels.dotsPerMeterX() * 0.0254))
            && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(pixels.dotsPerMeterY() * 0.0254));
    }
    const QByteArray text = description.toUtf8();
    if (ok && !text.isEmpty())
        ok = TIFFSetField(tiff, TIFFTAG_IMAGEDESCRIPTION, text.constData());
    for (int y = 0; ok && y < pixels.height(); ++y) {
        // libtiff takes a writable line but does not change it when writing.
        auto* line = const_cast<uchar*>(pixels.constScanLine(y));
        ok = TIFFWriteScanline(tiff, line, uint32_t(y), 0) == 1;
    }
    ok = ok && TIFFWriteDirectory(tiff);
    TIFFClose(tiff);
    return ok;
}

} // namespace

bool writeImage(const QImage& image, const QString& path, const QString& format, const QString& description,
                QString* failure)
{
    RSaveFile file(path);
    const auto failed = [&file, failure](const QString& otherwise) {
        if (failure)
            *failure = file.failureReason().isEmpty() ? otherwise : file.failureReason();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed(QString());
    const QString lower = format.toLower();
    if (lower == QLatin1String("tif") || lower == QLatin1String("tiff")) {
        if (!writeTiff(image, &file, description)) {
            file.cancelWriting();
            return failed(QString());
        }
        return file.commit() || failed(QString());
    }
    bool written;
    QString writerError;
    // Encoded in memory first: libpng leaves the image it was converting behind when a write to
    // the file is refused, and the file's writes then say why themselves.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        // Ended before the bytes are written: a writer may finish its output when it goes.
        QImageWriter writer(&buffer, format.toLatin1());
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
        writerError = writer.errorString();
    }
    if (!written) {
        file.cancelWriting();
        return failed(writerError);
    }
    if (file.write(encoded) != encoded.size()) {
        file.cancelWriting();
        return failed(QString());
    }
    return file.commit() || failed(QString());
}
