#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

// The text codec of the decodedUtf8OrLatin1 rule for streams: valid UTF-8 sequences are decoded,
// every other byte is taken as a Latin-1 character. A sequence cut by a buffer boundary waits for
// the next buffer; a leading UTF-8 byte-order mark is skipped. One instance for the process.
QTextCodec* utf8OrLatin1Codec();
// Bytes this codec has taken as Latin-1 since the process started; readers compare counts.
quint64 utf8OrLatin1FallbackCount();
