#include "util/RTextFile.h"

#include "util/Formatting.h"

#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>

RTextFile::RTextFile(const QString& path, QTextCodec* codec)
    : path(path), file(path), codec(codec), byteSize(QFileInfo(path).size())
{
}

RTextFile::~RTextFile()
{
    close();
}

bool RTextFile::open()
{
    close();
    lineNumber = 0;
    position = 0;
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
    file.close();
}

bool RTextFile::atEnd() const
{
    return !stream || stream->atEnd();
}

QString RTextFile::readLine()
{
    if (atEnd()) {
        current.clear();
        return current;
    }
    current = stream->readLine();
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
    return stream ? stream->pos() : -1;
}

void RTextFile::seek(qint64 pos)
{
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
