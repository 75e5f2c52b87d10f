#include "util/RTextFile.h"

#include "util/Formatting.h"
#include "util/Utf8OrLatin1Codec.h"

#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

#include <cstdint>
#include <cstring>

namespace {

// Bytes read ahead at a time when lines are cut from blocks.
constexpr int blockBytes = 1 << 20;

} // namespace

RTextFile::RTextFile(const QString& path, QTextCodec* codec)
    : path(path), file(path), codec(codec), byteSize(QFileInfo(path).size())
{
}

RTextFile::~RTextFile()
{
    close();
}

bool RTextFile::startsDirectReading()
{
    if (codec != utf8OrLatin1Codec() || !file.open(QIODevice::ReadOnly))
        return false;
    // A byte-order mark makes the stream choose its Unicode codec.
    char head[4] = {};
    const qint64 got = file.peek(head, 4);
    const auto* u = reinterpret_cast<const unsigned char*>(head);
    const bool mark = (got >= 3 && u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF)
        || (got >= 2 && ((u[0] == 0xFE && u[1] == 0xFF) || (u[0] == 0xFF && u[1] == 0xFE)))
        || (got >= 4 && u[0] == 0 && u[1] == 0 && u[2] == 0xFE && u[3] == 0xFF);
    if (mark) {
        file.close();
        return false;
    }
    direct = true;
    block.clear();
    blockPos = 0;
    blockStart = 0;
    return true;
}

bool RTextFile::open()
{
    close();
    lineNumber = 0;
    position = 0;
    if (startsDirectReading()) {
        byteSize = file.size();
        current.clear();
        return true;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        byteSize = 0;
        return false;
    }
    stream = std::make_unique<QTextStream>(&file);
    if (codec)
        stream->setCodec(codec);
    stream->setAutoDetectUnicode(true);
    byteSize = file.size();
    current.clear();
    return true;
}

void RTextFile::close()
{
    stream.reset();
    direct = false;
    block.clear();
    file.close();
}

bool RTextFile::atEnd() const
{
    if (direct)
        return blockPos >= block.size() && file.atEnd();
    return !stream || stream->atEnd();
}

QString RTextFile::readDirectLine()
{
    const char* end = nullptr;
    for (;;) {
        end = static_cast<const char*>(
            std::memchr(block.constData() + blockPos, '\n', size_t(block.size() - blockPos)));
        if (end || file.atEnd())
            break;
        // The unfinished line moves to the front, the next block follows it.
        block.remove(0, blockPos);
        blockStart += blockPos;
        blockPos = 0;
        const int kept = block.size();
        block.resize(kept + blockBytes);
        const qint64 got = file.read(block.data() + kept, blockBytes);
        block.resize(kept + int(std::max<qint64>(got, 0)));
        if (got <= 0)
            break;
    }
    const char* begin = block.constData() + blockPos;
    const int length = end ? int(end - begin) : block.size() - blockPos;
    blockPos += end ? length + 1 : length;
    // Carriage returns are dropped wherever they stand, as the text mode drops them; bytes below 0x80 are the
    // characters themselves.
    const bool returns = std::memchr(begin, '\r', size_t(length)) != nullptr;
    // Eight bytes at a time: any high bit makes the line one for the codec.
    uint64_t high = 0;
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, begin + i, sizeof word);
        high |= word;
    }
    for (; i < length; ++i)
        high |= static_cast<unsigned char>(begin[i]);
    const bool plain = (high & 0x8080808080808080ull) == 0;
    QByteArray kept;
    const char* bytes = begin;
    int count = length;
    if (returns) {
        kept.reserve(length);
        for (int i = 0; i < length; ++i)
            if (begin[i] != '\r')
                kept.append(begin[i]);
        bytes = kept.constData();
        count = kept.size();
    }
    if (plain)
        return QString::fromLatin1(bytes, count);
    // The codec decodes the line past its start (no byte-order mark is skipped there), and a line feed after it
    // ends a sequence the line leaves unfinished, as the next line's bytes do in the stream.
    QByteArray line(bytes, count);
    line.append('\n');
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString text = codec->toUnicode(line.constData(), line.size(), &state);
    text.chop(1);
    return text;
}

QString RTextFile::readLine()
{
    if (atEnd()) {
        current.clear();
        return current;
    }
    current = direct ? readDirectLine() : stream->readLine();
    ++lineNumber;
    position += current.size() + 1;
    if (stripQuotes) {
        // A lone quote character counts as opening and closing at once.
        if (current.trimmed() == quoteChar)
            current.clear();
        else
            stripEnclosingChars(current, quoteChar, quoteChar);
    }
    return current;
}

QString RTextFile::currentLineIdentifier() const
{
    return QString("line=%1").arg(lineNumber);
}

qint64 RTextFile::currentPos() const
{
    if (direct)
        return blockStart + blockPos;
    return stream ? stream->pos() : -1;
}

void RTextFile::seek(qint64 pos)
{
    if (direct) {
        file.seek(pos);
        block.clear();
        blockPos = 0;
        blockStart = pos;
    }
    if (stream)
        stream->seek(pos);
    position = pos;
    current.clear();
    lineNumber = 0;
}

void RTextFile::rewind()
{
    seek(0);
}

double RTextFile::percentageRead() const
{
    return byteSize > 0 ? position * 100.0 / byteSize : 0.0;
}

int RTextFile::permilleRead() const
{
    return byteSize >= 1 ? static_cast<int>(position * 100.0 / byteSize * 10.0) : 0;
}

QString RTextFile::fileName() const
{
    return QFileInfo(path).completeBaseName();
}

QString RTextFile::fullFilePath() const
{
    return QFileInfo(path).absoluteFilePath();
}

void RTextFile::setEnclosingQuoteStripping(bool on, QChar quoteChar)
{
    stripQuotes = on;
    this->quoteChar = quoteChar;
}
