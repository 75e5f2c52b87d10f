#pragma once

#include <QChar>
#include <QFile>
#include <QString>

#include <memory>

class QTextCodec;
class QTextStream;

// Reads a text file line by line through a codec, counting lines and the share
// of the file read for progress bars. Carriage returns are dropped, so CR LF and
// LF files read alike; a file with carriage returns alone reads as one line.
class RTextFile
{
public:
    // No codec: the local 8-bit encoding. A byte-order mark always selects its Unicode encoding.
    RTextFile(const QString& path, QTextCodec* codec = nullptr);
    ~RTextFile();
    RTextFile(const RTextFile&) = delete;
    RTextFile& operator=(const RTextFile&) = delete;

    // From the start, counters reset; false when the file cannot be opened.
    bool open();
    void close();
    // True also before open and after close.
    bool atEnd() const;
    // The next line without its line end; empty at the end, where no counter changes.
    QString readLine();

    QString currentLine() const { return current; }
    // The 1-based number of the current line; 0 before the first.
    int currentLineNumber() const { return lineNumber; }
    // "line=12", for messages.
    QString currentLineIdentifier() const;
    // The stream's byte position in the file; -1 when not open.
    qint64 currentPos() const;
    // To a byte position; the line count starts again at 0.
    void seek(qint64 pos);
    void rewind();

    // Characters read against the file's byte size: for progress bars only.
    double percentageRead() const;
    int permilleRead() const;

    // Without directory and last suffix.
    QString fileName() const;
    QString fullFilePath() const;

    // For the next open; an open stream keeps its codec.
    void setCodec(QTextCodec* codec) { this->codec = codec; }
    void setEnclosingQuoteStripping(bool on, QChar quoteChar = QChar('"'));
    QString enclosingQuoteString() const { return QString(quoteChar); }

private:
    // Whether the file is read by the UTF-8-or-Latin-1 codec and starts without a byte-order mark: then lines are
    // cut from large blocks of bytes and each decoded alone, which gives the stream's text without its per-character
    // work (a UTF-8 sequence never holds a line feed).
    bool startsDirectReading();
    QString readDirectLine();

    QString path;
    QFile file;
    std::unique_ptr<QTextStream> stream;
    bool direct = false;
    QByteArray block; // bytes read ahead, from the file position blockStart
    int blockPos = 0;
    qint64 blockStart = 0;
    QTextCodec* codec;
    QString current;
    int lineNumber = 0;
    qint64 position = 0;
    qint64 byteSize = 0;
    bool stripQuotes = false;
    QChar quoteChar {'"'};
};
