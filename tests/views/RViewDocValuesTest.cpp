#include "views/RViewDocValues.h"

#include "util/Formatting.h"

#include <gtest/gtest.h>

// Number lists of view documents: the parts between commas, trimmed, each a number or 0.
TEST(RViewDocValues, NumberListsReadEveryPartAsTheGeneralConversionDoes)
{
    struct
    {
        const char* text;
        QVector<double> values;
    } written[] = {
        {"", {0}},
        {"1", {1}},
        {"1,2.5,-3e2,1.25E-3,-0", {1, 2.5, -300, 0.00125, 0}},
        {" 4 ,\t5\n, 6", {4, 5, 6}},
        {"1,,2,", {1, 0, 2, 0}},
        {"inf,nan,1e400,-1e400,abc", {0, 0, 0, 0, 0}},
    };
    for (const auto& c : written)
        EXPECT_EQ(viewdoc::doubles(QString::fromUtf8(c.text)), c.values) << c.text;

    // Every part gives what the general conversion of the trimmed part gives.
    const QString others[] = {QStringLiteral("+4,.5,7.,0x10,1e,1e+,--1,1.2.3"),
                              QStringLiteral("123456789012345678901234567890,4.9e-324,1e-310"),
                              QStringLiteral("\u00a01.5\u00a0,\u0661,1\u00a0000")};
    for (const QString& text : others) {
        QVector<double> expected;
        for (const QString& part : text.split(QLatin1Char(',')))
            expected.append(toDouble(part.trimmed(), 0));
        EXPECT_EQ(viewdoc::doubles(text), expected) << text.toStdString();
    }
}
