#include "gobjects/RGObject.h"
#include "gobjects/RGobFile.h"
#include "util/RSaveFile.h"

#include "drawing/RWindow.h"
#include "util/WriteFailures.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>

namespace {
constexpr int gobVersion = 4;
constexpr int maxHeaderLine = 255;

// The version of a header line, -1 when it names none.
int headerVersion(const char* line)
{
    if (!std::strstr(line, "GOB1.") || std::strlen(line) < 7)
        return -1;
    char* end = nullptr;
    const long version = std::strtol(line + 6, &end, 10);
    return end == line + 6 ? -1 : static_cast<int>(version);
}

FILE* openForRead(const QString& path)
{
    return std::fopen(QFile::encodeName(path).constData(), "rb");
}

int fileVersion(FILE* file)
{
    char line[maxHeaderLine + 1];
    if (!std::fgets(line, sizeof line, file))
        return -1;
    return headerVersion(line);
}
} // namespace

RGobFile::~RGobFile()
{
    if (buffer)
        std::fclose(buffer);
    std::free(data);
}

bool RGobFile::close()
{
    if (!buffer)
        return false;
    bool ok = std::fflush(buffer) == 0 && !std::ferror(buffer);
    ok = std::fclose(buffer) == 0 && ok;
    buffer = nullptr;
    if (ok)
        ok = writeWhole(*target, data, static_cast<qint64>(size));
    if (auto* save = dynamic_cast<RSaveFile*>(target.get())) {
        if (!ok)
            save->cancelWriting();
        ok = save->commit() && ok;
        if (!ok)
            failure = save->failureReason();
    } else {
        ok = flushWhole(*target) && ok;
        if (!ok)
            failure = writeFailureReason(*target);
        target->close();
        ok = ok && target->error() == QFileDevice::NoError;
    }
    return ok;
}

void RGobFile::writeText(FILE* file, const char* key, const QString& value)
{
    QByteArray text = value.toLocal8Bit();
    text.replace('\r', ' ').replace('\n', ' ');
    std::fprintf(file, "%s=%s\n", key, text.constData());
}

bool RGObject::isValidGobFile(const QString& path)
{
    FILE* file = openForRead(path);
    if (!file)
        return false;
    const int version = fileVersion(file);
    std::fclose(file);
    return version == 3 || version == 4;
}

std::unique_ptr<RGobFile> RGObject::openGobForWrite(const QString& path, bool overwrite)
{
    std::unique_ptr<RGobFile> gob(new RGobFile);
    gob->appending = !overwrite && isValidGobFile(path);
    const QFileInfo info(path);
    if (gob->appending) {
        gob->target.reset(new QFile(path));
        if (!gob->target->open(QIODevice::Append))
            return nullptr;
    } else if (info.exists() && !info.isFile()) {
        // A device cannot be replaced by a renamed file; it is written directly.
        gob->target.reset(new QFile(path));
        if (!gob->target->open(QIODevice::WriteOnly))
            return nullptr;
    } else {
        gob->target.reset(new RSaveFile(path));
        if (!gob->target->open(QIODevice::WriteOnly))
            return nullptr;
    }
    gob->buffer = open_memstream(&gob->data, &gob->size);
    if (!gob->buffer)
        return nullptr;
    if (!gob->appending)
        std::fprintf(gob->buffer, "%%GOB1.%02d graphics objects\n\n", gobVersion);
    return gob;
}

FILE* RGObject::openGobForRead(const QString& path, int* version)
{
    FILE* file = openForRead(path);
    if (!file)
        return nullptr;
    const int v = fileVersion(file);
    char line[maxHeaderLine + 1];
    if (v < 0 || v > gobVersion || !std::fgets(line, sizeof line, file)) {
        std::fclose(file);
        return nullptr;
    }
    if (version)
        *version = v;
    return file;
}

void RGObject::saveCommonKeys(FILE* file, RWindow* target) const
{
    std::fprintf(file, "coordinates=%d\nclip=%d\niOrder=%d\nisFixed=%d\n", !target || target == window ? 1 : 0,
                 clipping ? 1 : 0, postData ? 1 : 0, dragging ? 0 : 1);
}

double RGObject::savedLongitude(double x) const
{
    return x < 0 && window && window->geographicMap() ? x + 360 : x;
}
