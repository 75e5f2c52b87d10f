// The example macro of the installation: a macro file as the program reads and writes it, and a
// formula that gives the published depths.

#include "TestPaths.h"

#include "derived/RMacro.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(ExampleMacro, DepthFromPressureReadsCompilesAndWritesBackUnchanged)
{
    const QString path = installDir() + "include/macros/DepthFromPressure.mac";
    QEL::Status status = QEL::NoErr;
    QString message;
    RMacro macro(path, status, message);
    ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
    EXPECT_EQ(macro.name, "Depth from Pressure");
    EXPECT_EQ(macro.units, "m");
    EXPECT_EQ(macro.decimalCount, 1);
    EXPECT_EQ(macro.inputLabels, QStringList {"Pressure [dbar]"});
    EXPECT_TRUE(macro.description.contains("Saunders"));

    // Written again by the program, the file is the same byte for byte.
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.mac");
    ASSERT_EQ(macro.write(copy), QEL::NoErr);
    EXPECT_EQ(bytesOf(copy), bytesOf(path));

    // Saunders (1981): z = (1 - c1) p - c2 p^2, c1 = (5.92 + 5.25 sin^2 lat) 1e-3, c2 = 2.21e-6.
    struct
    {
        double latitude, pressure, depth;
    } cases[] = {{0, 1000, 991.87}, {30, 10000, 9706.675}, {-90, 5000, 4888.9}, {45, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.latitude);
        macro.memory[size_t(macro.cellY)] = c.latitude;
        macro.setInputValue(1, c.pressure, '1');
        char flag = 0;
        EXPECT_NEAR(macro.evaluate(flag, -1e10, '0', '9'), c.depth, 1e-6);
        EXPECT_EQ(flag, '1');
    }
    // A missing pressure gives a missing depth.
    macro.setInputValue(1, -1e10, '9');
    char flag = 0;
    EXPECT_EQ(macro.evaluate(flag, -1e10, '0', '9'), -1e10);
    EXPECT_EQ(flag, '9');
}
