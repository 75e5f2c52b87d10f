#include "util/Utf8OrLatin1Codec.h"

#include <QTextCodec>

namespace {

// Everything runs on the GUI thread.
quint64 fallbackBytes = 0;

// Length of the valid UTF-8 sequence at p (1 for ASCII), 0 when invalid; -1 when the
// available bytes are a valid but unfinished start.
int sequenceLength(const unsigned char* p, qint64 available)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        if (k >= available)
            return -1;
        const unsigned char b = p[k];
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            return 0;
    }
    return n;
}

uint decodeSequence(const unsigned char* p, int n)
{
    if (n == 2)
        return (uint(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    if (n == 3)
        return (uint(p[0] & 0x0F) << 12) | (uint(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    return (uint(p[0] & 0x07) << 18) | (uint(p[1] & 0x3F) << 12) | (uint(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
}

class Utf8OrLatin1Codec : public QTextCodec
{
public:
    QByteArray name() const override { return QByteArrayLiteral("x-UTF-8-or-Latin-1"); }
    int mibEnum() const override { return -4711; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override
    {
        // state_data: [0] pending byte count, [1] the pending bytes (up to three, the first lowest);
        // the header flag once started. Qt's state has three words only.
        QByteArray joined;
        const char* data = in;
        qint64 size = length;
        if (state && state->state_data[0] > 0) {
            for (int k = 0; k < int(state->state_data[0]); ++k)
                joined.append(char(state->state_data[1] >> (8 * k)));
            joined.append(in, length);
            data = joined.constData();
            size = joined.size();
            state->state_data[0] = 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        qint64 i = 0;
        const bool atStart = !state || !(state->flags & QTextCodec::IgnoreHeader);
        if (state && size > 0)
            state->flags |= QTextCodec::IgnoreHeader;
        if (atStart && size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
            i = 3;
        QString out;
        out.resize(int(size - i));
        QChar* o = out.data();
        int written = 0;
        while (i < size) {
            if (p[i] < 0x80) {
                o[written++] = QChar(p[i++]);
                continue;
            }
            const int n = sequenceLength(p + i, size - i);
            if (n == -1 && state) {
                state->state_data[0] = uint(size - i);
                state->state_data[1] = 0;
                for (qint64 k = i; k < size; ++k)
                    state->state_data[1] |= uint(p[k]) << (8 * (k - i));
                break;
            }
            if (n <= 1) {
                ++fallbackBytes;
                o[written++] = QChar(p[i++]);
                continue;
            }
            const uint code = decodeSequence(p + i, n);
            if (code > 0xFFFF) {
                o[written++] = QChar(QChar::highSurrogate(code));
                o[written++] = QChar(QChar::lowSurrogate(code));
            } else {
                o[written++] = QChar(ushort(code));
            }
            i += n;
        }
        out.resize(written);
        return out;
    }
    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState*) const override
    {
        return QString::fromRawData(in, length).toUtf8();
    }
};

} // namespace

QTextCodec* utf8OrLatin1Codec()
{
    // Registered with Qt's codec list for the process; never deleted.
    static QTextCodec* codec = new Utf8OrLatin1Codec;
    return codec;
}

quint64 utf8OrLatin1FallbackCount()
{
    return fallbackBytes;
}
