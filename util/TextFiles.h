#pragma once

#include "util/QEL.h"

#include <QFileDevice>
#include <QString>
#include <QStringList>

#include <cstdio>

// Whole-file text reading and writing, line-end recognition and conversion, file
// checks and fingerprints, and the block move that closes gaps in binary files.

// Appends each line in UTF-8 with a line feed; replace deletes the file first.
bool appendRecords(const QString& path, const QStringList& lines, bool replace);
bool appendRecord(const QString& path, const QString& line);
// Appends the lines of another text file (UTF-8); false when it cannot be read.
bool appendRecordsFromFile(const QString& path, const QString& sourcePath);
// Writes the text and a line feed in the local encoding; errorText gets the reason of a failure.
bool writeTextFile(const QString& path, const QString& text, bool append = false, QString* errorText = nullptr);

// The lines of a UTF-8 text file; empty when it cannot be read.
QStringList fileContents(const QString& path);
// The lines of a user's text file whatever its line ends; a file with carriage
// returns alone is read through a converted copy in tempDir, deleted afterwards.
QStringList extractedFileContent(const QString& path, const QString& tempDir);
// The lines of extractedFileContent() that name existing files.
QStringList extractedListFileContent(const QString& path, const QString& tempDir);
// Line feeds, plus one for a last line without one; 0 when the file cannot be read.
int linesInFile(const char* path);
// Copies a text file into out; every piece of up to 499 bytes (a line) gets the prefix.
void insertFile(FILE* out, const char* path, const char* prefix);

// Line-end codes of getEOLFileFormat() and conversions of convertEOLFileFormat().
namespace QEL {
enum EOLFormat { EOLUnreadable = -1, EOLCRLF = 1, EOLLF = 2, EOLCR = 3, EOLUTF16 = 11 };
}

// The line-end code of the first line end (a file without any counts as line feed).
int getEOLFileFormat(const QString& path);
// code 1: line feed to carriage return + line feed; 2: carriage return (alone) to
// carriage return + line feed; 3: carriage returns dropped. With equal paths the file
// is replaced only after the converted copy is complete. False when anything failed.
bool convertEOLFileFormat(const QString& outPath, const QString& inPath, int code);
// 0 when the file can be read as it is; 1 when path now names a converted copy in
// tempDir; -1 when the file cannot be read.
int validateEOLFileFormat(QString& path, const QString& tempDir);

// An existing, readable regular file of more than 0 bytes.
bool isReadableFile(const QString& path);
// Whether a file can be created in the directory.
bool isWritableDir(const QString& dir);
// 32 lower-case hexadecimal digits; empty when the file cannot be read.
QString md5Hash(const QString& path);
// "last modified: ... | byte size: ... | MD5: ..."
QString fileSignature(const QString& path);
QEL::Status qFileError2qelStatus(QFileDevice::FileError error);

// Moves length bytes at from to from - shift through the caller's buffer; false on a
// bad argument or an I/O failure (the block may then be partly moved).
bool fMoveBlock(FILE* file, qint64 from, qint64 length, qint64 shift, void* buffer, qint64 bufferSize);

// The first of tab, blank, ",", ";" and "/" found columns - 1 times in the line; NUL when none is.
QChar columnSeperator(const QString& line, int columns);
