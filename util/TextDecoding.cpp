/*
 * Converts between bytes and text where the bytes may not be valid UTF-8 or must fit a size.
 * Decoding tests for a valid sequence at the current position and otherwise takes a single byte as
 * Latin-1, so no input is refused. Cutting encodes first and then moves the end back to the start
 * of a character.
 */
#include "util/TextDecoding.h"

#include <algorithm>

namespace {

// Length of the valid UTF-8 sequence at i and its code point; 0 when there is none.
int utf8SequenceAt(const QByteArray& bytes, int i, uint& codePoint)
{
    const auto byteAt = [&bytes](int k) { return static_cast<unsigned char>(bytes.at(k)); };
    const unsigned char lead = byteAt(i);
    int length = 0;
    // The smallest code point that needs this length: C0 80 would decode to 0, below 0x80, and is
    // refused as overlong.
    uint minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char c = byteAt(i + k);
        if ((c & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (c & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString decodedUtf8OrLatin1(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (int i = 0; i < bytes.size();) {
        uint codePoint = 0;
        const int length = utf8SequenceAt(bytes, i, codePoint);
        if (length == 0) {
            // One byte is consumed, so the next one is tested afresh as a possible lead.
            text += QChar(static_cast<unsigned char>(bytes.at(i)));
            ++i;
            continue;
        }
        if (codePoint >= 0x10000) {
            text += QChar(QChar::highSurrogate(codePoint));
            text += QChar(QChar::lowSurrogate(codePoint));
        } else {
            text += QChar(static_cast<ushort>(codePoint));
        }
        i += length;
    }
    return text;
}

QByteArray utf8Cut(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    int end = std::max(maxBytes, 0);
    // bytes.at(end) is the first byte dropped. Cutting C3 A9 to 1 byte finds the continuation A9
    // there and steps back to 0.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}
