/*
 * Checks a polygon patch held as parallel x and y vertex lists with one label per axis. Most tests
 * fill a patch through setPolygon and setVar, or read one from a text file, and then compare its
 * public fields. Files live in a temporary directory that belongs to the running test. The last
 * test feeds randomly edited files to read and asks only that the two vertex lists stay equally
 * long.
 */
#include "derived/RPatch.h"

#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {
RPatch triangle()
{
    RPatch patch;
    // Three corners go in and setPolygon appends the first one again, so the returned patch holds
    // four vertices.
    const double xs[] = {0, 1, 0}, ys[] = {0, 0, 1};
    patch.setPolygon(3, xs, ys);
    return patch;
}
} // namespace

TEST(RPatch, PolygonsAreClosed)
{
    const double open[] = {0, 1, 0}, openY[] = {0, 0, 1};
    const double closed[] = {0, 1, 0, 0}, closedY[] = {0, 0, 1, 0};
    const float openF[] = {0, 1, 0}, openFY[] = {0, 0, 1};
    RPatch patch;
    patch.setPolygon(3, open, openY);
    EXPECT_EQ(patch.xs, QVector<double>({0, 1, 0, 0}));
    EXPECT_EQ(patch.ys, QVector<double>({0, 0, 1, 0}));
    // An outline whose last point repeats the first must not get a second closing point, so four
    // points stay four.
    patch.setPolygon(4, closed, closedY);
    EXPECT_EQ(patch.xs.size(), 4);
    patch.setPolygon(3, openF, openFY);
    EXPECT_EQ(patch.ys, QVector<double>({0, 0, 1, 0}));
    // A count of 0 has to clear the outline left by the call before it.
    patch.setPolygon(0, open, openY);
    EXPECT_TRUE(patch.xs.isEmpty() && patch.ys.isEmpty());
    // With a null x array the count of 3 must not be trusted to reach any coordinate.
    patch.setPolygon(3, nullptr, openY);
    EXPECT_TRUE(patch.xs.isEmpty());
    EXPECT_EQ(patch.polygonData(0), &patch.xs);
    EXPECT_EQ(patch.polygonData(1), &patch.ys);
    EXPECT_EQ(patch.polygonData(2), nullptr);
}

TEST(RPatch, PointsInsideAndOutside)
{
    const RPatch patch = triangle();
    // The slanted edge is x + y = 1: 0.1 + 0.89 = 0.99 falls just inside, 0.9 + 0.9 = 1.8 outside.
    // Points on an edge depend on the side: right counts as inside, left as outside.
    const struct
    {
        double x, y;
        bool inside;
    } cases[] = {
        {0.2, 0.2, true},  {0.5, 0.5, true}, // on the slanted right-hand edge
        {0.0, 0.5, false}, // on the left-hand edge
        {0.9, 0.9, false}, {-0.1, 0.1, false}, {0.1, -0.1, false}, {0.45, 0.45, true}, {0.1, 0.89, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(patch.isInside(c.x, c.y), c.inside) << c.x << " " << c.y;
    const std::vector<double> before(patch.ys.begin(), patch.ys.end());
    EXPECT_EQ(std::vector<double>(patch.ys.begin(), patch.ys.end()), before);
    EXPECT_FALSE(RPatch().isInside(0, 0));
}

TEST(RPatch, FilesRoundTripWithoutIds)
{
    QTemporaryDir dir;
    RPatch patch;
    patch.setVar(0, 3, QString::fromUtf8("Salinity [psu]"));
    patch.setVar(1, 7, QString::fromUtf8("Temperature [°C]"));
    std::vector<double> xs, ys;
    // An ellipse around (35, 10) with half axes 1 and 5. The angle stops one step short of the
    // full circle, so setPolygon adds the 150th vertex itself.
    for (int i = 0; i < 149; ++i) {
        const double a = 2 * M_PI * i / 149;
        xs.push_back(35 + std::cos(a));
        ys.push_back(10 + 5 * std::sin(a));
    }
    patch.setPolygon(149, xs.data(), ys.data());
    ASSERT_EQ(patch.xs.size(), 150);
    const QString path = dir.filePath("p.ptc");
    ASSERT_TRUE(patch.write(path));
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    EXPECT_EQ(lines.at(0), QByteArray(" 3 Salinity [psu]"));
    EXPECT_EQ(lines.at(1), QString::fromUtf8(" 7 Temperature [°C]").toUtf8());
    EXPECT_EQ(lines.at(2), QByteArray("150"));
    // Vertex 0 has angle 0, hence 35 + 1 and 10 + 0, written with six decimals.
    EXPECT_EQ(lines.at(3), QByteArray("36.000000 10.000000"));

    RPatch back(path);
    EXPECT_EQ(back.path, path);
    // The ids 3 and 7 stand in the file, but reading drops them and keeps only the labels.
    EXPECT_EQ(back.xVarId, -1);
    EXPECT_EQ(back.yVarId, -1);
    EXPECT_EQ(back.xVarName, QString::fromUtf8("Salinity [psu]"));
    EXPECT_EQ(back.yVarName, QString::fromUtf8("Temperature [°C]"));
    ASSERT_EQ(back.xs.size(), 150);
    for (int i = 0; i < 150; ++i) {
        // Rounding to six decimals shifts a coordinate by about 5e-7 at most, well within this
        // tolerance.
        EXPECT_NEAR(back.xs.at(i), patch.xs.at(i), 1e-5);
        EXPECT_NEAR(back.ys.at(i), patch.ys.at(i), 1e-5);
    }
    EXPECT_TRUE(back.isInside(35, 10));
}

TEST(RPatch, DamagedFilesAreRefused)
{
    QTemporaryDir dir;
    const struct
    {
        const char* text;
        bool ok;
        // Vertices read before the damage stay in the patch: a file announcing 3 and holding 2
        // fails with 2 vertices. Success must therefore be taken from the return value, not from
        // the size.
        int vertices;
        const char* xName;
    } cases[] = {
        {" 1 X [m]\n 2 Y\n 2\n0 0\n1 1\n", true, 2, "X [m]"},
        {"Xonly\n   \n 1\n0.5 2\n", true, 1, ""}, // lines without a label
        {" 1 X\n 2 Y\n 3\n0 0\n1 1\n", false, 2, "X"}, // cut short
        {" 1 X\n 2 Y\n 3\n0 0\nabc\n2 2\n", false, 1, "X"},
        {" 1 X\n 2 Y\n-4\n0 0\n", false, 0, "X"},
        {" 1 X\n 2 Y\n\n", false, 0, "X"},
        {" 1 X\n", false, 0, ""},
        {"", false, 0, ""},
        {" 1 X\n 2 Y\n 0\n", true, 0, "X"},
        {" 1 X\r\n 2 Y\r\n 1\r\n3.5 4.5\r\n", true, 1, "X"},
        {" 1 X\n 2 Y\n 99999999999999999999\n1 1\n", false, 0, "X"},
    };
    const QString path = dir.filePath("d.ptc");
    for (const auto& c : cases) {
        writeFile(path, c.text);
        RPatch patch;
        // A preset id shows that read resets it to -1, also when it refuses the file.
        patch.xVarId = 5;
        EXPECT_EQ(patch.read(path), c.ok) << c.text;
        EXPECT_EQ(patch.xs.size(), c.vertices) << c.text;
        EXPECT_EQ(patch.xVarName, QString(c.xName)) << c.text;
        EXPECT_EQ(patch.xVarId, -1);
    }
    RPatch none;
    EXPECT_FALSE(none.read(dir.filePath("missing.ptc")));
}

TEST(RPatch, FailedWritesAreReported)
{
    QTemporaryDir dir;
    RPatch patch = triangle();
    // A directory stands where the file must go.
    QDir().mkpath(dir.filePath("taken.ptc"));
    EXPECT_FALSE(patch.write(dir.filePath("taken.ptc")));
    EXPECT_FALSE(patch.write(dir.filePath("no/such/folder/p.ptc")));
    // The same patch can be written to a free name, so the two refusals above come from their
    // paths.
    EXPECT_TRUE(patch.write(dir.filePath("p.ptc")));
}

TEST(RPatch, MutatedFilesNeverCrash)
{
    QTemporaryDir dir;
    RPatch patch = triangle();
    patch.setVar(0, 1, "X");
    patch.setVar(1, 2, "Y");
    const QString path = dir.filePath("m.ptc");
    ASSERT_TRUE(patch.write(path));
    const QByteArray original = fileBytes(path);
    // A fixed seed repeats the same edits in every run, so a failing round can be reproduced.
    std::mt19937 random(22);
    const char alphabet[] = "0123456789 -+.eE\n\r\tX#";
    for (int round = 0; round < 500; ++round) {
        QByteArray bytes = original;
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The test for an empty array avoids a modulo by zero once removals have used up the
            // bytes.
            const int at = bytes.isEmpty() ? 0 : int(random() % bytes.size());
            switch (random() % 3) {
            case 0:
                if (!bytes.isEmpty())
                    bytes[at] = alphabet[random() % (sizeof alphabet - 1)];
                break;
            case 1:
                bytes.insert(at, alphabet[random() % (sizeof alphabet - 1)]);
                break;
            default:
                // Up to four bytes go; QByteArray stops at its end if fewer are left.
                bytes.remove(at, 1 + int(random() % 4));
                break;
            }
        }
        writeFile(path, bytes);
        RPatch back;
        const bool ok = back.read(path);
        // Must hold for refused files too, since a failed read can leave vertices behind.
        EXPECT_EQ(back.xs.size(), back.ys.size());
        if (ok)
            back.isInside(0.2, 0.2);
    }
}
