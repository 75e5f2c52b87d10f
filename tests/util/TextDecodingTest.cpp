#include "util/TextDecoding.h"
#include "util/Utf8OrLatin1Codec.h"

#include <QTextCodec>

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

TEST(TextDecoding, Utf8CutKeepsWholeCharacters)
{
    const QString text = QString::fromUtf8("a\xC3\xA9\xE2\x82\xAC"); // a, é (2 bytes), € (3 bytes)
    struct
    {
        int maxBytes;
        QByteArray expected;
    } cases[] = {{-1, ""}, {0, ""}, {1, "a"}, {2, "a"}, {3, "a\xC3\xA9"}, {5, "a\xC3\xA9"}, {6, text.toUtf8()}, {9, text.toUtf8()}};
    for (const auto& c : cases)
        EXPECT_EQ(utf8Cut(text, c.maxBytes), c.expected) << c.maxBytes;
}

// A character cut by the end of a chunk waits in the decoder's state for the rest, within the
// state's own words: a four-byte one cut after three bytes once wrote past them.
TEST(TextDecoding, CharacterCutBetweenChunksWaitsInTheState)
{
    const QByteArray text = "a\xF0\x9F\x98\x80" "b\xE2\x82\xAC" "c";
    const QString whole = QStringLiteral("a\U0001F600b\u20ACc");
    for (int cut = 1; cut < text.size(); ++cut) {
        QTextCodec::ConverterState state;
        QString decoded = utf8OrLatin1Codec()->toUnicode(text.constData(), cut, &state);
        EXPECT_EQ(state.d, nullptr) << "cut after " << cut;
        state.d = nullptr;
        decoded += utf8OrLatin1Codec()->toUnicode(text.constData() + cut, text.size() - cut, &state);
        EXPECT_EQ(decoded, whole) << "cut after " << cut;
    }
}
