/*
 * Compares the text that putNumber appends with QString::number in 'g' format at 6, 9 and 15
 * digits, over hand-picked, random and tie values. The first mismatch ends the test and reports
 * its value and digits.
 */
#include "collection/RowText.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// The buffered numbers read as the string functions write them, halves and extremes included.
TEST(RowText, NumbersReadAsTheStringFunctionsWriteThem)
{
    std::vector<double> values{0,         -0.0,       1,        -1,      0.5,      2.5,     0.125,     1e-4,
                               9.99999e-5, 123456.5,  1234567.5, 35.5,   30.00001, 1e10,   -1e10,     2.0 / 3,
                               0.1,       0.3,        999999.95, 1e300,  5e-324,   -123.45, 12345.6785, 0.00012345};
    // The fixed seed makes a failing value come up again on the next run with the same standard
    // library.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-6, 8);
    for (int i = 0; i < 20000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    // Exact halves of nine and six significant digits.
    for (int i = 0; i < 200; ++i) {
        values.push_back((100000000 + 2 * i + 1) / 2.0 / 1024);
        values.push_back((100000 + 2 * i + 1) / 2.0 / 64);
    }
    for (int digits : {6, 9, 15}) {
        for (double v : values) {
            QString text;
            RowText row(text);
            row.putNumber(v, digits);
            // Numbers are buffered, so text may be compared only after the flush.
            row.flush();
            ASSERT_EQ(text, QString::number(v, 'g', digits)) << v << " with " << digits;
        }
    }
}

} // namespace
