#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

class QIODevice;
struct GifFileType;

// Writes a finished image as a raster file in the format of the lower-case suffix, with the
// description as its text "Description" where the format keeps one (a comment in GIF files; Qt's
// TIFF writer keeps none). "png" gets compression 100,
// other formats compression 1 and quality 80, "jpg" optimised writing. The file is written beside
// the target and replaces it only when complete, so a failed write leaves an earlier file intact.
// The image's size and resolution are kept; GIF files hold at most 256 colours: an indexed image
// keeps its colour table, any other is reduced by Qt's own conversion. failure, when given, receives
// why the file could not be written, in the user's words.
bool writeImage(const QImage& image, const QString& path, const QString& format, const QString& description,
                QString* failure = nullptr);

// The program's one GIF encoder (giflib), behind the "gif" image writer: one image or several frames
// on one device. The first frame sets the screen size and the global colour map and carries the
// comment and loop block; later frames may not be larger and get a local colour map when their
// colour table differs. After every frame the file is complete (the trailer is written and, on a
// random-access device, written over by the next frame), so a device closed early keeps whole frames.
class GifEncoder
{
public:
    // Delay between frames in hundredths of a second.
    static constexpr int dfltFrameDelay = 50;

    explicit GifEncoder(QIODevice* device);
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // loops: -1 writes no loop block (shown once), 0 repeats for ever, n > 0 repeats n times; the comment
    // and loops count only for the first frame. A delay below 0 writes no frame delay.
    bool writeFrame(const QImage& image, const QString& comment, int loops, int delay);

private:
    bool open(const QImage& indexed, const QString& comment, int loops);

    QPointer<QIODevice> device;
    GifFileType* gif = nullptr;
    QVector<QRgb> globalTable;
    int screenWidth = 0;
    int screenHeight = 0;
    int frames = 0;
    bool trailerWritten = false;
    bool failed = false;
};
