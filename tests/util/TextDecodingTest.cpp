#include "util/TextDecoding.h"

#include <gtest/gtest.h>

TEST(TextDecoding, Utf8WithLatin1ForStrayBytes)
{
    struct
    {
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {QByteArray("plain"), QStringLiteral("plain")},
        {QByteArray("\xC2\xB5mol/kg"), QString::fromUtf8("\xC2\xB5mol/kg")},
        {QByteArray("\xB5mol/kg"), QString::fromLatin1("\xB5mol/kg")}, // Latin-1 micro sign
        {QByteArray("T \xB0"
                    "C \xE2\x80\x93 \xF0\x9F\x8C\x8A"),
         QString::fromUtf8("T ") + QChar(0xB0) + QString::fromUtf8("C \xE2\x80\x93 \xF0\x9F\x8C\x8A")},
        {QByteArray("\xC0\xAF"), QString::fromLatin1("\xC0\xAF")}, // overlong form
        {QByteArray("\xED\xA0\x80"), QString::fromLatin1("\xED\xA0\x80")}, // surrogate
        {QByteArray("end\xE2\x80"), QString::fromLatin1("end\xE2\x80")}, // cut sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodedUtf8OrLatin1(c.bytes), c.expected) << c.bytes.toHex().constData();
}
