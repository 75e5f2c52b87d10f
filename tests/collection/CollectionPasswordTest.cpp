/*
 * Checks the two passwordHashFor overloads, one for a password text and one for a number, against
 * fixed SHA-1 values in hex, then checks digestsEqual on digests they produce. The expected values
 * are literals, so a change to the hashed text, its encoding or its separator shows up as a
 * mismatch.
 */
#include "collection/CollectionPassword.h"

#include <gtest/gtest.h>

TEST(CollectionPassword, PasswordDigestsAreSha1OfThePasswordTwice)
{
    const struct
    {
        QString password;
        const char* hex; // SHA-1 of the text in the comment
    } cases[] = {
        {"p", "9013315a368dbc2b9cc1f749be89bfdde8f3d902"}, // "p-p"
        {"", "3bc15c8aae3e4124dd409035f32ea2fd6835efc9"}, // "-"
        {QString::fromUtf8("\xc3\xa9"), "94b1f201733b19b05142d939bfd50809bd322046"}, // UTF-8 bytes
        {"%1", "e588e5787a7374ed8a0c97e33bf34089ce3172e7"}, // "%1-%2": markers in the password stay stable
        {"%2", "e8170c75bf7b4b00066ccf4066cd8be96ed511fb"}, // "%2-%2"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(passwordHashFor(c.password).toHex(), QByteArray(c.hex)) << c.password.toStdString();
        EXPECT_EQ(passwordHashFor(c.password).size(), 20);
    }
}

TEST(CollectionPassword, NoPasswordDigestsFollowTheAccessionNumberAsSigned32Bit)
{
    const struct
    {
        // The hashed text joins this number and its successor, both wrapped to 32 bits and written
        // signed. 0x7FFFFFFF is therefore followed by -2147483648, and 0xFFFFFFFF is written as -1
        // and followed by 0.
        uint next;
        const char* hex;
    } cases[] = {
        {0u, "6e27858f0c4d8877c743b4d989f365ad99e373fc"}, // "0-1"
        {41u, "4174b14db531b8b5afc117a24bd968e1fcc98339"}, // "41-42"
        {0x7FFFFFFFu, "eab1c92cba64d2388762f789cfdffacffa19a19f"}, // "2147483647--2147483648"
        {0xFFFFFFFFu, "1a358fbe55a45d56a0a1cabd257882a0e54a4a99"}, // "-1-0"
    };
    for (const auto& c : cases)
        EXPECT_EQ(passwordHashFor(c.next).toHex(), QByteArray(c.hex)) << c.next;
    // A password text of digits is not the no-password digest of that number.
    EXPECT_NE(passwordHashFor(QString("0")), passwordHashFor(0u));
}

TEST(CollectionPassword, DigestsCompareByLengthAndEveryByte)
{
    const QByteArray p = passwordHashFor(QString("p"));
    QByteArray lastByte = p, firstByte = p;
    // One flipped bit at each end of the 20 bytes shows a comparison that stops early or starts
    // late.
    lastByte[19] = static_cast<char>(lastByte[19] ^ 1);
    firstByte[0] = static_cast<char>(firstByte[0] ^ 0x80);
    const struct
    {
        QByteArray a, b;
        bool equal;
    } cases[] = {
        {p, passwordHashFor(QString("p")), true},
        {p, lastByte, false},
        {p, firstByte, false},
        {p, p.left(19), false},
        {p, p + '\0', false},
        {QByteArray(), QByteArray(), true},
        {QByteArray(), p, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(digestsEqual(c.a, c.b), c.equal) << c.a.toHex().constData() << " " << c.b.toHex().constData();
        // Swapped operands must agree too, which matters most where the lengths differ.
        EXPECT_EQ(digestsEqual(c.b, c.a), c.equal);
    }
}
