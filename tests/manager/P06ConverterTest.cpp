/*
 * Checks a table of unit conversions whose rows hold a parameter code, a from-unit, a to-unit, a
 * factor and an offset. Rows come from tab-separated text, which table() writes into a temporary
 * folder, or straight from append(). Row order matters to the look-ups: conversionSpecs() takes
 * the first row that fits, while preferredUnitCodeFor() tries the parameter's own rows before the
 * "ANY" rows.
 */
#include "manager/P06Converter.h"
#include "TestFiles.h"
#include "util/QEL.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString upaa = QStringLiteral("SDN:P06::UPAA");
const QString upkl = QStringLiteral("SDN:P06::UPKL");
const QString kgum = QStringLiteral("SDN:P06::KGUM");
const QString uked = QStringLiteral("SDN:P06::UKED");
const QString oxygen = QStringLiteral("SDN:P35::EPC00002");

class P06ConverterTest : public ::testing::Test
{
protected:
    QString table(const QByteArray& text)
    {
        // The counter gives each text a file of its own, so a path handed out earlier in a test
        // keeps its contents.
        const QString path = dir.filePath(QStringLiteral("conv%1.txt").arg(++files));
        writeFile(path, text);
        return path;
    }

    struct Specs
    {
        bool found;
        double factor;
        double offset;
    };
    static Specs specs(const P06Converter& c, const QString& param, const QString& from, const QString& to)
    {
        // Both numbers start at -7, which no row here uses, so a result of {false, -7, -7} shows
        // that a failed look-up leaves the caller's variables alone.
        Specs s {false, -7, -7};
        s.found = c.conversionSpecs(param, from, to, s.factor, s.offset);
        return s;
    }

    QTemporaryDir dir;
    int files = 0;
};

} // namespace

TEST_F(P06ConverterTest, LinesThatAreNoRowsLeaveTheTableEmpty)
{
    P06Converter c;
    // Five kinds of line that add no row: the header, a comment, a row with four fields instead of
    // five, one with an empty parameter code and a blank line.
    EXPECT_EQ(c.load(table("P35 PARAMETER CODE\tFROM\tTO\tFACTOR\tOFFSET\n"
                           "// a comment\tSDN:P06::UPKL\tSDN:P06::KGUM\t1\t0\n"
                           "SDN:P35::EPC00002\tSDN:P06::UPKL\tSDN:P06::KGUM\t44.6596\n"
                           "\tSDN:P06::UPKL\tSDN:P06::KGUM\t1\t0\n"
                           "\n")),
              0);
    EXPECT_EQ(c.size(), 0);
    // A missing file counts as no rows, in load() as in the constructor.
    EXPECT_EQ(c.load(dir.filePath("missing.txt")), 0);
    EXPECT_EQ(P06Converter(dir.filePath("missing.txt")).size(), 0);
}

TEST_F(P06ConverterTest, RowsAreReadFromTheirFirstFiveFieldsWithCodesSimplified)
{
    // The rows cover padding around codes, surplus fields, a decimal comma with a CRLF ending and
    // an offset that is no number. All four are kept, the second and third for the same key.
    const QString path = table("SDN:P35::EPC00002\t SDN:P06::UPKL \tSDN:P06::KGUM\t44.6596\t0.5\tremark\textra\n"
                               "ANY\tSDN:P06::UPAA\tSDN:P06::UKED\t1,5\t2\r\n"
                               "ANY\tSDN:P06::UPAA\tSDN:P06::UKED\t1\t273.15\n"
                               "  SDN:P35::EPC00003 \tSDN:P06::UPAA\tSDN:P06::UKED\t1e0\tx\n");
    P06Converter c(path);
    ASSERT_EQ(c.size(), 4);
    const Specs oxy = specs(c, oxygen, upkl, kgum);
    EXPECT_TRUE(oxy.found);
    EXPECT_EQ(oxy.factor, 44.6596);
    EXPECT_EQ(oxy.offset, 0.5);
    // A decimal comma is no number: the row stays, with the missing value, and is found first.
    const Specs comma = specs(c, "SDN:P35::EPC00009", upaa, uked);
    EXPECT_TRUE(comma.found);
    EXPECT_EQ(comma.factor, QEL::missDOUBLE);
    EXPECT_EQ(comma.offset, 2.0);
    EXPECT_EQ(c.preferredUnitCodeFor("SDN:P35::EPC00003", upaa), uked);
    // Loading again doubles the rows; the look-ups give the first copy.
    EXPECT_EQ(c.load(path), 8);
    EXPECT_EQ(specs(c, oxygen, upkl, kgum).factor, 44.6596);
}

TEST_F(P06ConverterTest, LookUps)
{
    P06Converter c;
    EXPECT_EQ(c.append("SDN:P35::EPC00002", upkl, kgum, 44.66, 0), 1);
    // A repeated key is stored as well: size() below counts all six rows.
    c.append("SDN:P35::EPC00002", upkl, kgum, 99, 9);
    c.append("ANY", upaa, uked, 1, 273.15);
    c.append("SDN:P35::EPC00001", upaa, uked, 2, 3);
    c.append("SDN:P35::EPC00001", upaa, "SDN:P06::UPFF", 5, 0);
    c.append("any", upkl, uked, 7, 0);
    EXPECT_EQ(c.size(), 6);

    const struct
    {
        const char* param;
        QString from, to;
        Specs expected;
    } cases[] = {
        // The first of two rows of one parameter and pair.
        {"SDN:P35::EPC00002", upkl, kgum, {true, 44.66, 0}},
        // An "ANY" row before the specific one wins.
        {"SDN:P35::EPC00001", upaa, uked, {true, 1, 273.15}},
        {"SDN:P35::EPC00001", upaa, "SDN:P06::UPFF", {true, 5, 0}},
        {"SDN:P35::EPC00003", upkl, kgum, {false, -7, -7}},
        // Lower-case "any" is no wildcard.
        {"SDN:P35::EPC00003", upkl, uked, {false, -7, -7}},
        {"any", upkl, uked, {true, 7, 0}},
        // Equal units need no row, even in an empty table.
        {"SDN:P35::EPC00003", "SDN:P06::XXXX", "SDN:P06::XXXX", {true, 1, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.param << " " << k.from.toStdString() << " " << k.to.toStdString());
        const Specs got = specs(c, k.param, k.from, k.to);
        EXPECT_EQ(got.found, k.expected.found);
        EXPECT_EQ(got.factor, k.expected.factor);
        EXPECT_EQ(got.offset, k.expected.offset);
    }
    EXPECT_TRUE(specs(P06Converter(), "X", "", "").found);
    EXPECT_EQ(specs(P06Converter(), "X", upaa, upaa).factor, 1.0);

    // The parameter's own rows go before "ANY" rows; the from-unit is a prefix of the key.
    EXPECT_EQ(c.preferredUnitCodeFor("SDN:P35::EPC00001", upaa), uked);
    // Here the two rows lead to different units, so the result tells which one was taken: the
    // parameter's own row, although the "ANY" row comes first. conversionSpecs() would go by row
    // order instead.
    P06Converter ordered;
    ordered.append("ANY", upaa, uked, 1, 273.15);
    ordered.append("SDN:P35::EPC00001", upaa, "SDN:P06::UPFF", 1, 0);
    EXPECT_EQ(ordered.preferredUnitCodeFor("SDN:P35::EPC00001", upaa), "SDN:P06::UPFF");
    EXPECT_EQ(ordered.preferredUnitCodeFor("SDN:P35::EPC00004", upaa), uked);
    // An empty from-unit is a prefix of every code, so the parameter's own row answers. kgum
    // begins no from-unit here and gives an empty string.
    EXPECT_EQ(ordered.preferredUnitCodeFor("SDN:P35::EPC00001", ""), "SDN:P06::UPFF");
    EXPECT_EQ(ordered.preferredUnitCodeFor("SDN:P35::EPC00001", "SDN:P06::UP"), "SDN:P06::UPFF");
    EXPECT_EQ(ordered.preferredUnitCodeFor("SDN:P35::EPC00001", kgum), "");
    EXPECT_EQ(P06Converter().preferredUnitCodeFor("SDN:P35::EPC00001", upaa), "");
}
