#include "util/Formatting.h"

#include "util/QEL.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <random>
#include <vector>

TEST(Formatting, FormattedNumber)
{
    struct
    {
        double value;
        int decimals;
        bool dropZeros;
        const char* expected;
    } cases[] = {
        {2.0, 3, true, "2"},
        {2.5, 3, true, "2.5"},
        {2.5, 3, false, "2.500"},
        {0.0, 2, false, "0.00"},
        {3.2e-7, 2, false, "3.2e-07"},
        {1.23456725e6, 2, true, "1.2346e+06"},
        {-1e10, 2, false, ""},
        {-0.125, 2, false, "-0.13"},
        {2.0000001, 3, true, "2."}, // not integral within 1e-8: the point stays
        {1.5e7 + 0.25, 3, true, "1.5e+07"}, // the exponent's zeros are never dropped
        {-2.5e-6, 1, false, "-2.5e-06"},
        {1e6, 2, false, "1000000.00"}, // the exponent form starts above 1e6
        {1.5e-10, 5, true, "1.5e-10"}, // a tiny value is not taken for a whole 0
        {1e-9, 5, true, "1e-09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formattedNumber(c.value, c.decimals, c.dropZeros), QString::fromLatin1(c.expected))
            << c.value << " " << c.decimals;
}

TEST(Formatting, ShortGeneralNumberOverRandomDecimalsAndDoubles)
{
    // Either the string functions' text or nothing: values of every kind, with the plain ones from the
    // rows of samples among them.
    std::vector<double> values
        = {1e-4,       9.9999e-5, 0.00012,   0.1,       0.1 + 0.2,      0.5,      1,         1.5,
           2.675,      10.000005, 99999.95,  123456,    123456.5,       999999,   999999.4,  999999.5,
           1e6,        1e-10,     0,         -0.0,      -2.5,           -123.456, 1.0000005, 4.35,
           3.14159265, 1e15,      1.0 / 3.0, 2.0 / 3.0, QEL::missDOUBLE};
    values.push_back(std::nan(""));
    uint64_t state = 88172645463325252ull;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    static const double scales[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    for (int i = 0; i < 200000; ++i) {
        const uint64_t r = next();
        // Decimals of up to seven places and up to eight digits, and raw doubles of any size.
        const double decimal = double(int64_t(r % 100000000) - 50000000) / scales[(r >> 32) % 8];
        const double raw = std::ldexp(double(r >> 11) / double(1ull << 53), int((r >> 40) % 60) - 30);
        values.push_back(decimal);
        values.push_back(i % 2 ? raw : -raw);
        values.push_back(0.5 * double(i + 1));
    }
    int written = 0;
    for (const double v : values) {
        char buffer[16];
        const int n = shortGeneralNumber(buffer, v);
        if (n < 0)
            continue;
        ++written;
        ASSERT_EQ(std::string(buffer, size_t(n)), QString::number(v, 'g', 6).toStdString()) << v;
    }
    // The plain numbers are written.
    EXPECT_GT(written, int(values.size()) / 3);
    char buffer[16];
    for (const double v : {0.0, -0.0, 1e6, 9.9999e-5, 999999.5})
        EXPECT_EQ(shortGeneralNumber(buffer, v), -1) << v;
}

TEST(Formatting, MyroundKeepsOneSignificantDigit)
{
    struct
    {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.123456, 2, 0.12}, {-2.5, 0, -3},        {2.5, 0, 3},        {0.0003, 2, 0.0003}, {-0.00037, 2, -0.0004},
        {0.0, 3, 0.0},       {1.005, 1, 1.0},      {123.456, -1, 120}, {1e20, 2, 1e20},     {0.15, 1, 0.2},
        {1.0, 0, 1.0},       {-12.345, 2, -12.35}, {0.29, 1, 0.3},     {0.0349, 2, 0.03},
    };
    for (const auto& c : cases)
        EXPECT_EQ(myround(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
    EXPECT_EQ(myroundf(2.46f, 1), 2.5f);
    EXPECT_TRUE(std::isnan(myround(NAN, 2)));
}

TEST(Formatting, MarkupToPlainText)
{
    struct
    {
        const char16_t* text;
        const char16_t* expected;
    } cases[] = {
        {u"O~_2", u"O2"},
        {u"~$m~#mol/kg", u"\u03BCmol/kg"},
        {u"~%", u"\u2030"},
        {u"~$%~#%", u"\u2030%"},
        {u"&#x3B1;-&#945;", u"\u03B1-\u03B1"},
        {u"a&#zz;b", u"ab"},
        {u"R&D &#", u"R&D &#"},
        {u"~a~", u"~a~"},
        {u"~$ABVfj~#A", u"\u0391\u0392\u03DB\u03D5\u03C6A"},
        {u"~$~^a", u"\u03B1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toQString(QString::fromUtf16(c.text)), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(Formatting, CleanString)
{
    struct
    {
        const char* text;
        bool hadTilde;
        const char* expected;
    } cases[] = {
        {"Temperature", false, "Temperature"},
        {"m~^2", true, "m2"},
        {"~$m~#mol", true, "umol"},
        {"~%", true, "%0"},
        {"~$a~%m", true, "a%0u"},
        {"x~", true, "x~"},
    };
    for (const auto& c : cases) {
        QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(cleanString(text), c.hadTilde) << c.text;
        EXPECT_EQ(text, QString::fromLatin1(c.expected)) << c.text;
    }
}

// Units as CF readers and UDUNITS take them.
TEST(Formatting, PlainUnitsText)
{
    struct
    {
        const char16_t* units;
        const char16_t* expected;
    } cases[] = {
        {u"degrees_Celsius", u"degrees_Celsius"},
        {u"~$m~#mol kg~^-~^1", u"umol kg-1"},
        {u"m~^-~^1", u"m-1"},
        {u"mg m~^-~^3", u"mg m-3"},
        {u"W m~^-~^2", u"W m-2"},
        {u"~$W~# m", u"ohm m"},
        {u"~%", u"1e-3"},
        {u"&#176;C", u"\u00b0C"},
        {u"&#xB0;C", u"\u00b0C"},
        {u"m~_0", u"m0"},
        {u"~$a~#", u"\u03b1"},
        {u"x~", u"x~"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        const QString units = QString::fromUtf16(c.units);
        EXPECT_EQ(plainUnitsText(units), QString::fromUtf16(c.expected)) << units.toStdString();
    }
}

TEST(Formatting, SuperscriptsAndPowersOfTen)
{
    EXPECT_EQ(toSubOrSuperscript(QStringLiteral("a~^b~$c"), QStringLiteral("~_")), QStringLiteral("~_a~_b~$~_c"));
    EXPECT_EQ(powerTenLabel(-3), QStringLiteral("10~^-~^3"));
    EXPECT_EQ(powerTenLabel(12), QStringLiteral("10~^1~^2"));
    EXPECT_EQ(powerTenLabel(QStringLiteral("1.5e-3")), QStringLiteral("1.5") + QChar(0xB7) + "10~^-~^3");
    EXPECT_EQ(powerTenLabel(QStringLiteral("2E+05")), QStringLiteral("2") + QChar(0xB7) + "10~^5");
    EXPECT_EQ(powerTenLabel(QStringLiteral("12.5")), QStringLiteral("12.5"));
    EXPECT_EQ(powerTenLabel(QStringLiteral("1e2.5")), QStringLiteral("1e2.5"));
}

TEST(Formatting, NumberFields)
{
    struct
    {
        double value;
        int width;
        int decimals;
        const char* expected;
    } cases[] = {
        {3.14159, 8, 2, "    3.14"}, {-3.14159, 8, 3, "  -3.142"}, {12.5, 0, 3, "12.5"},
        {2.0, 0, 3, "2."},           {42.0, 5, 0, "   42"},        {123456.0, 6, 2, "   +++"}, // above 10^(6-2-2)
        {99.996, 6, 2, "100.00"},    {-99.996, 6, 2, "   +++"}, // rounds to -100.00, one character too many
        {-1e10, -1, 2, "no data"},   {-1e10, 5, 2, "     "},
    };
    for (const auto& c : cases) {
        char buffer[31];
        sprintNumber(buffer, c.value, c.width, c.decimals);
        EXPECT_STREQ(buffer, c.expected) << c.value << " " << c.width;
    }

    struct
    {
        const char* field;
        const char* expected;
    } strips[] = {{"  12.500  ", "12.5"}, {"2.000", "2."}, {"100", "100"}, {" ab0.10 ", "ab0.10"}, {"   ", ""},
                  {"1.50x0", "1.50x0"}};
    for (const auto& c : strips) {
        char text[32];
        std::strcpy(text, c.field);
        EXPECT_STREQ(tStrip(text), c.expected) << c.field;
    }
    EXPECT_DOUBLE_EQ(readValue("  1.25xyz", 6, -1), 1.25);
    EXPECT_DOUBLE_EQ(readValue("    ", 4, -1), -1);
}

TEST(Formatting, SmallDerivedTexts)
{
    EXPECT_EQ(percentString(0, 10), "-");
    EXPECT_EQ(percentString(3, 0), "-");
    EXPECT_EQ(percentString(1, 3), "33");
    EXPECT_EQ(percentString(-2, 3), "-66");
    EXPECT_EQ(countInfoString(5, 5, QStringLiteral("stations")), "All 5 stations");
    EXPECT_EQ(countInfoString(3, 5, QStringLiteral("stations")), "3 of 5 stations");

    struct
    {
        double value;
        int decimals;
    } counts[] = {{0.004, 3}, {0.5, 1}, {12.3, 0}, {0.0, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(defaultDecimalCount(c.value), c.decimals) << c.value;
    EXPECT_EQ(defaultDecimalCount(0.5, 1, 10, 100, 1000), 4);
    EXPECT_EQ(defaultDecimalCount(10, 1, 10, 100, 1000), 2);
    EXPECT_EQ(defaultDecimalCount(1000, 1, 10, 100, 1000), 0);
    EXPECT_EQ(defaultDecimalCount(NAN, 1, 10, 100, 1000), 4);
    EXPECT_EQ(precisionFromRange(3, 3), 15);
    EXPECT_EQ(precisionFromRange(0, 10), 4);
    EXPECT_EQ(precisionFromRange(1000, 1001), 7);

    EXPECT_EQ(toDouble(QStringLiteral("1.5"), 7), 1.5);
    EXPECT_EQ(toDouble(QStringLiteral("inf"), 7), 7);
    EXPECT_EQ(toDouble(QStringLiteral("x"), 7), 7);

    const QStringList names {QStringLiteral("Temp"), QStringLiteral("Temp_(1)")};
    EXPECT_EQ(uniqueString(QStringLiteral("Temp"), names), "Temp_(2)");
    EXPECT_EQ(uniqueString(QStringLiteral("Sal"), names), "Sal");
    EXPECT_EQ(uniqueString(QString(), QStringList {QString()}), "");
    EXPECT_EQ(indexOfStr(names, QStringLiteral("temp_(1)"), 0, Qt::CaseInsensitive), 1);
    EXPECT_EQ(indexOfStr(names, QStringLiteral("temp"), 0, Qt::CaseSensitive), -1);
    EXPECT_EQ(indexOfStr(names, QStringLiteral("Temp"), 2, Qt::CaseSensitive), -1);

    QHash<QString, QString> table;
    table.insert(QStringLiteral("$a"), QStringLiteral("x"));
    EXPECT_EQ(substitutedString(QStringLiteral("$a+$A+$a"), table), "x+$A+x");

    EXPECT_EQ(randomString().size() > 0, true);
}

// A substitution that would grow the text beyond the cap fails and leaves the result alone;
// within it, it is the plain substitution.
TEST(Formatting, SubstitutionWithinACap)
{
    QHash<QString, QString> table;
    table.insert(QStringLiteral("%a%"), QStringLiteral("0123456789"));
    table.insert(QStringLiteral("%e%"), QString());
    const struct
    {
        const char* text;
        int cap;
        bool ok;
        const char* result;
    } cases[] = {
        {"%a%%a%", 20, true, "01234567890123456789"},
        {"%a%%a%", 19, false, "kept"},
        {"%a%%e%", 13, true, "0123456789"},
        {"no variable, too long", 5, false, "kept"},
        {"%e%%e%%e%", 9, true, ""},
        {"%a%%", 11, true, "0123456789%"},
        {"%%a%%", 10, false, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QString result = QStringLiteral("kept");
        EXPECT_EQ(substitutedString(QString::fromLatin1(c.text), table, c.cap, result), c.ok);
        EXPECT_EQ(result, QString::fromLatin1(c.result));
        if (c.ok)
            EXPECT_EQ(result, substitutedString(QString::fromLatin1(c.text), table));
    }
    // A value that doubles itself stops at the cap instead of taking all memory.
    QHash<QString, QString> doubling {{QStringLiteral("%a%"), QString(16, QLatin1Char('x'))}};
    int steps = 0;
    QString line;
    while (substitutedString(QStringLiteral("%a%%a%"), doubling, 1 << 20, line)) {
        doubling[QStringLiteral("%a%")] = line;
        ++steps;
    }
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(doubling.value(QStringLiteral("%a%")).size(), 1 << 20);
}

TEST(Formatting, Hash)
{
    EXPECT_EQ(hashFor(QString()), 0xcbf29ce484222325ull);
    EXPECT_EQ(hashFor(QStringLiteral("abc")), 0xe71fa2190541574bull);
    EXPECT_EQ(hashFor("abc"), 0xe71fa2190541574bull);
    EXPECT_EQ(hashFor(QString::fromUtf16(u"\u00B5mol")), hashFor("\xC2\xB5mol"));
    EXPECT_EQ(hashFor(QString::fromUtf16(u"ab\u0000cd", 5)), hashFor("ab"));
    EXPECT_EQ(hashFor(QStringLiteral("2024-01-01T10:00:00\tanna@host\tEDITFLAGS\tT @ Depth = {10:0} -> 4")),
              hashFor("2024-01-01T10:00:00\tanna@host\tEDITFLAGS\tT @ Depth = {10:0} -> 4"));
    EXPECT_EQ(hashFor(QString::fromUtf16(u"Temperature [\u00B0C]")), hashFor("Temperature [\xC2\xB0""C]"));
}

TEST(Formatting, BreakLine)
{
    struct
    {
        const char* line;
        const char* separator;
        int maxFields;
        std::vector<std::string> expected;
    } cases[] = {
        {"  a  b c \n", " ", 10, {"a", "b", "c"}},
        {"a b c d", " ", 2, {"a", "b"}},
        {"a,,b\r\n", ",", 10, {"a", "", "b"}},
        {"a,b,c,d", ",", 2, {"a", "b"}},
        {"k=v", "=", 5, {"k", "v"}},
        {"a,", ",", 5, {"a", ""}},
        {"", ",", 5, {}},
    };
    for (const auto& c : cases) {
        char line[64];
        std::strcpy(line, c.line);
        char* fields[10];
        const int n = breakLine(line, c.separator, fields, c.maxFields);
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.line;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(fields[i], c.expected[i]) << c.line << " field " << i;
    }
}

TEST(Formatting, SplitString)
{
    struct
    {
        const char* line;
        char separator;
        const char* quote;
        QStringList expected;
    } cases[] = {
        {"a,\"b,c\",d", ',', "\"", {"a", "b,c", "d"}}, {"  one field  ", ',', "\"", {"  one field  "}},
        {"a, b ,", ',', "\"", {"a", "b", ""}},         {"", ',', "\"", {""}},
        {"  a   b  ", ' ', "\"", {"a", "b"}},          {"a;b", '\0', "\"", {"a;b"}},
        {"a,'b',c", ',', "", {"a", "'b'", "c"}},
    };
    for (const auto& c : cases) {
        QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(splitString(line, QChar(c.separator), QString::fromLatin1(c.quote)), c.expected) << c.line;
    }

    QString text = QStringLiteral("  \"say \"\"hi\"\"\" ");
    stripEnclosingChars(text, '"', '"');
    EXPECT_EQ(text, "say \"hi\"");
    text = QStringLiteral(" (a ");
    stripEnclosingChars(text, '(', ')');
    EXPECT_EQ(text, " (a ");
}

TEST(Formatting, ByteTextHelpers)
{
    char result[32];
    extractRHS(result, "key = value \r\n");
    EXPECT_STREQ(result, " value ");
    extractRHS(result, "no separator");
    EXPECT_STREQ(result, "");
    char upper[] = "ABC-x";
    EXPECT_STREQ(mystrlwr(upper), "abc-x");

    struct
    {
        const char* text;
        const char* pattern;
        const char* replacement;
        int size;
        const char* expected;
    } cases[] = {
        {"a.b.c", ".", "::", 32, "a::b::c"},
        {"abc", "x", "y", 32, "abc"},
        {"aXbXc", "X", "12345", 10, "a12345c"}, // the second piece no longer fits
        {"XX", "X", "", 32, ""},
    };
    for (const auto& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.text);
        replaceInString(buffer, c.pattern, c.replacement, c.size);
        EXPECT_STREQ(buffer, c.expected) << c.text;
    }
}

namespace {
// The rules written with Qt's own number texts, which round a half away from zero.
QString qtFormattedNumber(double value, int decimals, bool dropZeros)
{
    const double magnitude = std::fabs(value);
    const bool whole = (magnitude == 0 || magnitude >= 1e-5) && magnitude - std::floor(magnitude) < 1e-8;
    const int count = dropZeros && whole ? 0 : decimals;
    const bool general = value != 0 && count > 0 && (magnitude < 1e-5 || magnitude > 1e6);
    QString text = general ? QString::number(value, 'g', count + 3) : QString::number(value, 'f', count);
    if (dropZeros && text.contains('.')) {
        const int e = text.indexOf('e');
        QString mantissa = e < 0 ? text : text.left(e);
        while (mantissa.endsWith('0'))
            mantissa.chop(1);
        text = mantissa + (e < 0 ? QString() : text.mid(e));
    }
    return text;
}
} // namespace

TEST(Formatting, FormattedNumberIntoBytesIsTheTextForm)
{
    const double values[] = {0.0, -0.0, -0.0001, -0.004,        0.125,     -0.125,   2.5,         0.0625,  12.345f,   4.5,
                             3.0,    1.5e-10,     -2.5e-6,   1e6,      1e6 + 0.5,   1.5e7,   123456789, 0.285,
                             1e300, -7.25e-300, 12345678.5, 1234567.5, 2.5e6, -1000000.5, 9999999.5,  99.9995,   1234.5,   1.0000001,   3.999999999};
    for (double value : values)
        for (int decimals : {0, 1, 2, 3, 4, 5, 6, 9, 12})
            for (bool dropZeros : {false, true}) {
                char buffer[numberBufferSize];
                const int n = formattedNumber(buffer, numberBufferSize, value, decimals, dropZeros);
                ASSERT_GE(n, 0) << value;
                EXPECT_EQ(QString::fromLatin1(buffer, n), qtFormattedNumber(value, decimals, dropZeros))
                    << value << " " << decimals << " " << dropZeros;
                EXPECT_EQ(int(std::strlen(buffer)), n);
            }
    char small[4];
    EXPECT_EQ(formattedNumber(small, 4, 12345.0, 0, false), -1);
    EXPECT_EQ(formattedNumber(small, 4, -1e10, 2, false), 0);
    EXPECT_EQ(formattedNumber(small, 4, 1.0, -1, false), -1);
}

// Wherever the short form writes a number, it is the text form's, across decades, halves, the edges of its range
// and values that came from floats; elsewhere it leaves the number to the text form.
TEST(Formatting, ShortGeneralNumberIsTheTextForm)
{
    std::vector<double> values {1e-4, 9.99999e-5, 9.999995e-5, 0.000123456, 0.00012345649999, 1, 20, 35.5, -0.5,
                                0.1, 0.3, 2.0 / 3, 999999.4, 999999.5, 999999.6, 99999.95, 123456, 123456.5,
                                12345.65, 0.0012345, 1e5, 1e-3, -1e-4, 1234.5, 10.25f, 0.1f, 3.3f};
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-5, 6);
    for (int i = 0; i < 100000; ++i) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        values.push_back(v);
        values.push_back(static_cast<float>(v));
    }
    for (int i = -3000; i <= 3000; ++i) {
        values.push_back(i * 0.5);
        values.push_back(i * 0.01 + 0.005);
    }
    for (int k = -4; k <= 6; ++k) {
        const double p = std::pow(10.0, k);
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), p * 0.9999995});
    }
    int written = 0;
    for (double v : values) {
        char buffer[16];
        const int n = shortGeneralNumber(buffer, v);
        if (n < 0)
            continue;
        ++written;
        ASSERT_EQ(QString::fromLatin1(buffer, n), QString::number(v, 'g', 6)) << v;
    }
    EXPECT_GT(written, int(values.size()) * 3 / 4);
    char buffer[16];
    for (double v : {0.0, -0.0, 1e6, 5e-5, -1e7, std::nan(""), HUGE_VAL, 100000.5, -234567.5})
        EXPECT_EQ(shortGeneralNumber(buffer, v), -1) << v;
}

TEST(Formatting, CaseFoldedText)
{
    const QChar highSurrogate(ushort(0xD801));
    const struct
    {
        QString text;
        QString folded;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("depth [m]"), QStringLiteral("depth [m]")},
        {QStringLiteral("Latitude [DEGREES_NORTH]"), QStringLiteral("latitude [degrees_north]")},
        {QStringLiteral("v1 [U]"), QStringLiteral("v1 [u]")},
        {QString::fromUtf8("TEMPÉRATURE [°C]"), QString::fromUtf8("température [°c]")},
        {QString::fromUtf8("ΣΑΣ ς"), QString::fromUtf8("σασ σ")},
        // Kelvin sign, and a letter of the Deseret alphabet beyond the basic plane.
        {QString::fromUtf8("\u212A [K]"), QStringLiteral("k [k]")},
        {QString::fromUcs4(U"A\U00010400b", 3), QString::fromUcs4(U"a\U00010428b", 3)},
        // A lone surrogate is read as the replacement character, as the code point rules read it.
        {QStringLiteral("A") + highSurrogate + QStringLiteral("B"), QString::fromUtf8("a\uFFFDb")},
        {QStringLiteral("A") + QChar(0) + QStringLiteral("B"), QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(caseFoldedText(c.text), c.folded) << c.text.toStdString();
        // Texts equal but for case fold alike.
        if (!c.text.contains(highSurrogate)) {
            const QString upper = c.text.toUpper();
            if (upper.compare(c.text, Qt::CaseInsensitive) == 0)
                EXPECT_EQ(caseFoldedText(upper), c.folded) << c.text.toStdString();
        }
    }
    // A text folded already is the same text, not a copy.
    const QString plain = QStringLiteral("oxygen [umol/kg]");
    EXPECT_TRUE(caseFoldedText(plain).isSharedWith(plain));
}
