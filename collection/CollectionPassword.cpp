#include "collection/CollectionPassword.h"

#include <QCryptographicHash>

#include <cstdint>

QByteArray passwordHashFor(const QString& password)
{
    const QString text = QStringLiteral("%1-%2").arg(password).arg(password);
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

QByteArray passwordHashFor(uint nextAccessionNumber)
{
    const uint32_t n = nextAccessionNumber;
    const QByteArray text = QByteArray::number(static_cast<int32_t>(n)) + '-'
        + QByteArray::number(static_cast<int32_t>(static_cast<uint32_t>(n + 1u)));
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1);
}

bool digestsEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    const volatile char* x = a.constData();
    const volatile char* y = b.constData();
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}
