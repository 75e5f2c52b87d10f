#include "util/Sha1.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {
QByteArray digestOf(const QByteArray& text)
{
    unsigned char out[sha1::digestSize];
    sha1::digest(text.constData(), static_cast<size_t>(text.size()), out);
    return QByteArray(reinterpret_cast<const char*>(out), sha1::digestSize);
}

struct BothWays : ::testing::TestWithParam<bool>
{
    void SetUp() override { sha1::useProcessorInstructions(GetParam()); }
    void TearDown() override { sha1::useProcessorInstructions(true); }
};
} // namespace

TEST_P(BothWays, KnownDigests)
{
    EXPECT_EQ(digestOf("abc").toHex(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(digestOf("").toHex(), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(digestOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").toHex(),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

// Every length around the block and padding edges, and a few blocks long.
TEST_P(BothWays, AgreesWithQtAtEveryLength)
{
    QByteArray text;
    for (int n = 0; n <= 300; ++n) {
        ASSERT_EQ(digestOf(text), QCryptographicHash::hash(text, QCryptographicHash::Sha1)) << "length " << n;
        text.append(static_cast<char>(n * 37 + 11));
    }
}

INSTANTIATE_TEST_SUITE_P(Sha1, BothWays, ::testing::Values(true, false));
