/*
 * Makes the SHA-1 digests that stand for a collection's password or for having none, and compares
 * two digests without an early exit.
 */
#include "collection/CollectionPassword.h"

#include "util/Sha1.h"

#include <QCryptographicHash>

#include <charconv>
#include <cstdint>

QByteArray passwordHashFor(const QString& password)
{
    // The calls stay chained: password "a%1" gives "aa%1-%2", which a single two-argument arg()
    // would not.
    const QString text = QStringLiteral("%1-%2").arg(password).arg(password);
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

QByteArray passwordHashFor(uint nextAccessionNumber)
{
    // Asked once per appended station: the text is built without allocations.
    const uint32_t n = nextAccessionNumber;
    // Each number takes at most 11 characters, so 23 with the dash.
    char text[24];
    char* end = std::to_chars(text, text + 11, static_cast<int32_t>(n)).ptr;
    *end++ = '-';
    // Adding unsigned lets 2147483647 wrap to -2147483648 without signed overflow.
    end = std::to_chars(end, text + sizeof text, static_cast<int32_t>(static_cast<uint32_t>(n + 1u))).ptr;
    unsigned char digest[sha1::digestSize];
    sha1::digest(text, static_cast<size_t>(end - text), digest);
    return QByteArray(reinterpret_cast<const char*>(digest), sha1::digestSize);
}

bool digestsEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Volatile reads keep the compiler from stopping at the first difference.
    const volatile char* x = a.constData();
    const volatile char* y = b.constData();
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}
