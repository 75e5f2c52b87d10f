/*
 * Checks a postfix macro from its text to its results: an expression is compiled into opcodes and
 * operand indexes over one array of memory cells, inputs go into their cells, and evaluation
 * yields a value and a quality flag. The tests compile before they touch a cell, because cell
 * positions depend on the number of tokens. Cells keep their contents between evaluations, so a
 * macro is copied before two ways of evaluating are compared. Fixed cases pin the sample-by-sample
 * evaluation, which then serves as the reference for the block evaluation. Other tests cover the
 * macro file format and the search for undefined inputs.
 */
#include "derived/RMacro.h"

#include "collection/DataValues.h"
#include "collection/QELQualityFlagSet.h"
#include "derived/RInfix2PostfixConverter.h"
#include "util/VectorBuilds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace {

const double miss = QEL::missDOUBLE;
const char goodFlag = QELQualityFlagSet(QELQualityFlagSet::QEL).goodQfVal();
const char missFlag = QELQualityFlagSet(QELQualityFlagSet::QEL).missQfVal();
// The value a caller asks for in place of a failed result. It differs from miss so that a test can
// tell two outcomes apart: "#1 sqrt" of a missing input succeeds and gives miss, "-1 sqrt" fails
// and gives -999. Both carry missFlag.
const double callerMissing = -999.0;

// One input to set before an evaluation: k is the number written after # in the expression, so {1,
// 9, '4'} makes #1 read 9 with flag '4'.
struct Input
{
    int k;
    double value;
    char flag;
};

// A failed compile is reported with EXPECT, because the ASSERT macros need a function that returns
// void. The caller then gets the uncompiled macro and goes on with it.
RMacro compiled(const QString& expression)
{
    RMacro macro;
    macro.expression = expression;
    QString message;
    EXPECT_EQ(macro.compile(message), QEL::NoErr) << expression.toStdString() << ": " << message.toStdString();
    return macro;
}

// Opened without the Text flag, so that "\r\n" reaches the disk as two bytes on any platform.
// WriteOnly also empties an existing file, which lets one path serve case after case. A failed
// open or a short write gives false.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A compile either succeeds with an empty message or gives MacroErr, a message and a false
// compiled. An unknown token ends the scan: what follows it is listed as the unrecognized part,
// joined by single spaces, so "foo 3  4" reports "3 4". Names are case-sensitive: "sin" is known,
// "Sin" is not.
TEST(RMacro, CompileMessages)
{
    struct
    {
        const char* expression;
        const char* message; // "" when the program compiles
    } cases[] = {
        {"1", ""},
        {"1\r\n2\t+\n", ""},
        {"", "The expression leaves no value on the stack."},
        {" \n ", "The expression leaves no value on the stack."},
        {"1 2", "The expression leaves more than one value remaining on the stack."},
        {"0 35 #1 RANGE", "The expression leaves no value on the stack."},
        {" 1 =%a ", "The expression leaves no value on the stack."},
        {"+", "operator + requires more parameters."},
        {"1 2 IFTE", "operator IFTE requires more parameters."},
        {"1 2 foo 3", "Unrecognized pattern: foo\nUnrecognized part: 3"},
        {"1 2 foo 3  4", "Unrecognized pattern: foo\nUnrecognized part: 3 4"},
        {"1 sin Sin", "Unrecognized pattern: Sin"},
        {"1 2 RANGE 3", "Unrecognized pattern: RANGE\nUnrecognized part: 3"},
        // Programs that would pop an empty stack are refused before they run.
        {"=%a 1", "operator =%a requires more parameters."},
        {"1 2 + 3 RANGE 1", "operator RANGE requires more parameters."},
        {"1 2 3 + RANGE 1", "operator RANGE requires more parameters."},
        {"#-12 1 +", "Unrecognized pattern: #-12\nUnrecognized part: 1 +"},
        {"#100000", "Unrecognized pattern: #100000"},
        {"0 1 #1 RANGE 0 10 #1 RANGE #1", ""},
        {"1 =#1 #1 ?", ""},
    };
    // The other refusals come from the stack balance: a program must end with exactly one value,
    // and neither RANGE nor an assignment leaves one. "1 2 + 3 RANGE 1" can offer only the sum 3
    // and the constant 3 where RANGE needs three parameters.
    for (const auto& c : cases) {
        RMacro macro;
        macro.expression = QString::fromUtf8(c.expression);
        // A successful compile has to clear this old text, since the message expected then is
        // empty.
        QString message = QStringLiteral("stale");
        const QEL::Status status = macro.compile(message);
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.expression;
        EXPECT_EQ(status, *c.message ? QEL::MacroErr : QEL::NoErr) << c.expression;
        EXPECT_EQ(macro.compiled, !*c.message) << c.expression;
    }
}

// Memory begins with as many cells as there are tokens, filled by constants and locals in order of
// appearance; the placeholders follow, then the inputs. With 7 tokens cellT is 7, cellH 11 and
// inputBase 17, which makes #3 cell 20. Code that computes a cell by hand depends on this order.
TEST(RMacro, CompiledLayout)
{
    RMacro macro = compiled(QStringLiteral("2.5 %a + =%a #3 2.5 *"));
    EXPECT_EQ(macro.tokenCount, 7);
    EXPECT_EQ(macro.inputBase, 17);
    EXPECT_EQ(macro.cellT, 7);
    EXPECT_EQ(macro.cellH, 11);
    EXPECT_EQ(macro.memory.size(), 34u);
    // 14 pushes a cell and 15 assigns to one, each with an entry in operands; the operators 1 (+)
    // and 3 (*) have none. So seven opcodes go with five operands: the first 2.5 in cell 0, %a in
    // cell 1 read and then assigned, #3 in cell 20 and the second 2.5 in cell 2.
    EXPECT_EQ(macro.opcodes, (std::vector<int> {14, 14, 1, 15, 14, 14, 3}));
    EXPECT_EQ(macro.operands, (std::vector<int> {0, 1, 1, 20, 2}));
    EXPECT_EQ(macro.memory[0], 2.5); // equal constants keep separate cells
    EXPECT_EQ(macro.memory[2], 2.5);

    // A range check precedes every later reference of its variable.
    macro = compiled(QStringLiteral("0 35 #1 RANGE #1"));
    // RANGE and the three tokens before it fold into opcode 19 with three operands: the lower
    // bound in cell 0, the upper bound in cell 1 and the checked input. Five tokens put inputBase
    // at 15, so #1 is cell 16, used by the check and again by the push.
    EXPECT_EQ(macro.opcodes, (std::vector<int> {19, 14}));
    EXPECT_EQ(macro.operands, (std::vector<int> {0, 1, 16, 16}));

    // Inputs beyond the usual cells still get their own cell.
    macro = compiled(QStringLiteral("#40 1 +"));
    // Input cells are counted from #0, so #40 needs 41 of them from inputBase on. The first
    // program, whose highest input is #3, has 34 - 17 = 17.
    EXPECT_EQ(macro.memory.size(), static_cast<size_t>(macro.inputBase + 41));
}

// Two outcomes must be kept apart. Arithmetic on a missing input succeeds and returns miss, while
// comparisons, logic, a missing IFTE condition, domain errors and range violations fail and return
// callerMissing. The result takes the worse flag of the operands, except that IFTE takes the flag
// of the branch it selects.
TEST(RMacro, Evaluation)
{
    struct
    {
        const char* expression;
        std::vector<Input> inputs;
        // The chained comparisons add one for each test that holds, 1 + 1 + 0 + 1 + 1 + 0 = 4, so
        // an operator that goes wrong shifts the sum.
        double expected;
        char expectedFlag; // 0 for the good flag, 1 for the missing flag
    } cases[] = {
        {"1", {}, 1, 0},
        {"#1 #2 +", {{1, 1, '0'}, {2, miss, '0'}}, miss, 1},
        {"#1 #2 <", {{1, 1, '0'}, {2, miss, '0'}}, callerMissing, 1},
        {"#1 #2 &", {{1, miss, '0'}, {2, 1, '0'}}, callerMissing, 1},
        {"#1 ? 1 0 IFTE", {{1, 5, '4'}}, 1, 0},
        {"#1 ? 1 0 IFTE", {{1, miss, '4'}}, 0, 0},
        {"#1 1 2 IFTE", {{1, miss, '0'}}, callerMissing, 1},
        {"#1 #2 #3 IFTE", {{1, 0, '8'}, {2, 1, '4'}, {3, 2, '1'}}, 2, '1'},
        {"#1 #2 #3 IFTE", {{1, NAN, '8'}, {2, 1, '4'}, {3, 2, '1'}}, 1, '4'},
        {"0 35 #1 RANGE #1", {{1, 0, '0'}}, 0, 0},
        {"0 35 #1 RANGE #1", {{1, 35, '0'}}, 35, 0},
        {"0 35 #1 RANGE #1", {{1, 35.01, '0'}}, callerMissing, 1},
        {"0 35 #1 RANGE #1", {{1, -0.01, '0'}}, callerMissing, 1},
        {"-1e99 1e99 #1 RANGE #1 1 +", {{1, miss, '0'}}, miss, 1},
        {"0 1 #1 RANGE 0 10 #1 RANGE #1", {{1, 5, '0'}}, 5, 0},
        {"#1 #2 +", {{1, 1, '0'}, {2, 2, '4'}}, 3, '4'},
        {"#1 #2 *", {{1, 2, '4'}, {2, 3, '0'}}, 6, '4'},
        {"#1 sqrt", {{1, 9, '4'}}, 3, '4'},
        {"#1 sqrt", {{1, miss, '0'}}, miss, 1},
        {"#1 !", {{1, miss, '0'}}, callerMissing, 1},
        {"#1 ?", {{1, miss, '8'}}, 0, 0},
        {"7 2 /", {}, 3.5, 0},
        {"1 0 /", {}, callerMissing, 1},
        {"2 10 **", {}, 1024, 0},
        {"2 -1 ^", {}, 0.5, 0},
        {"1 exp ln", {}, 1, 0},
        {"0 ln", {}, callerMissing, 1},
        {"-1 sqrt", {}, callerMissing, 1},
        {"-2.5 abs", {}, 2.5, 0},
        {"-2.5 int", {}, -2, 0},
        {"3e9 int", {}, -2147483648.0, 0},
        {"-2.5 floor", {}, -3, 0},
        {"-2.5 ceil", {}, -2, 0},
        {"3 5 min 4 2 max +", {}, 7, 0},
        {"0 sin 0 cos + 0 tan +", {}, 1, 0},
        {"0 cot", {}, callerMissing, 1},
        {"1 arctan 1 arcsin + 1 arccos +", {}, M_PI / 4 + M_PI / 2, 0},
        {"1.5 arcsin", {}, callerMissing, 1},
        {"-1.5 arccos", {}, callerMissing, 1},
        {"1 arccot", {}, M_PI + M_PI / 4, 0},
        {"2 2 == 1 2 != + 2 1 <= + 2 2 >= + 1 2 < + 1 2 > +", {}, 4, 0},
        {"1 0 & 1 0 | 0 ! + +", {}, 2, 0},
        {"1 ! 1 0 & |", {}, 0, 0},
        {"5 =#1 #1", {{1, 3, '0'}}, 3, 0},
        {"#40 1 +", {{40, 2, '0'}}, 3, 0},
    };
    // Some cases are easy to misread. With two RANGE checks on #1 the later bounds count, so 5
    // passes 0 to 10 although 0 to 1 came first. "5 =#1 #1" still reads the caller's 3. NaN is a
    // true condition for IFTE. And int gives -2147483648, the smallest 32-bit integer, for 3e9,
    // which does not fit.
    for (const auto& c : cases) {
        RMacro macro = compiled(QString::fromUtf8(c.expression));
        for (const Input& input : c.inputs)
            macro.setInputValue(input.k, input.value, input.flag);
        char flag = '?';
        const double value = macro.evaluate(flag, callerMissing, goodFlag, missFlag);
        EXPECT_NEAR(value, c.expected, 1e-12) << c.expression;
        // The characters '0' and '1' have the codes 48 and 49, so a case can expect the flag '1'
        // itself without being taken for the number 1.
        const char expectedFlag = c.expectedFlag == 0 ? goodFlag : c.expectedFlag == 1 ? missFlag : c.expectedFlag;
        EXPECT_EQ(flag, expectedFlag) << c.expression;
    }
}

// Locals start at 0 and keep their last value, so this program counts its own runs: %a becomes 1,
// 2 and 3, and the 10 in %x turns that into 10, 20 and 30. Whoever reuses a macro carries such
// state along.
TEST(RMacro, LocalVariablesAndPlaceholdersPersist)
{
    RMacro macro = compiled(QStringLiteral("%a 1 + =%a %a %x *"));
    macro.memory[macro.cellX] = 10;
    char flag = 0;
    EXPECT_EQ(macro.evaluate(flag, callerMissing, goodFlag, missFlag), 10.0); // %a read 0 first
    EXPECT_EQ(macro.evaluate(flag, callerMissing, goodFlag, missFlag), 20.0);
    EXPECT_EQ(macro.evaluate(flag, callerMissing, goodFlag, missFlag), 30.0);

    // A macro whose compile failed never runs.
    RMacro broken;
    broken.expression = QStringLiteral("1 +");
    QString message;
    EXPECT_EQ(broken.compile(message), QEL::MacroErr);
    EXPECT_EQ(broken.evaluate(flag, callerMissing, goodFlag, missFlag), callerMissing);
    EXPECT_EQ(flag, missFlag);

    // Negative inputs would land on the placeholders; they are ignored.
    macro.setInputValue(-10, 99, '0');
    // Seven tokens put inputBase at 17, so input -10 would fall on cell 7, which is cellT. It must
    // still hold its initial 0 and not 99.
    EXPECT_EQ(macro.memory[macro.cellT], 0.0);
}

// The translator's postfix output has to compile and give what the infix text means. A leading
// x[0,10] acts as a range check: x = 5 passes and gives 3 * 2 + 1 = 7, x = 11 fails the whole
// result. log is the base-10 logarithm, as 2**3/log(100) = 8/2 = 4 shows.
TEST(RMacro, TranslatedProgramsEvaluate)
{
    struct
    {
        const char* infix;
        double x;
        double in1;
        double in2;
        double expected;
    } cases[] = {
        {"x[0,10]; y = #1*2; y+1", 5, 3, 0, 7},
        {"x[0,10]; y = #1*x; y+1", 5, 3, 0, 16},
        {"x[0,10]; y = #1*x; y+1", 11, 3, 0, callerMissing},
        {"if(#1>0 & #2>0) then(sqrt(#1*#2)) else(-1)", 0, 4, 9, 6},
        {"if(#1>0 & #2>0) then(sqrt(#1*#2)) else(-1)", 0, 0, 9, -1},
        // Both branches are computed: a failing branch fails the whole result.
        {"if(#1>0 & #2>0) then(sqrt(#1*#2)) else(-1)", 0, 4, -9, callerMissing},
        {"2**3/log(x)", 100, 0, 0, 4},
    };
    for (const auto& c : cases) {
        RMacro macro = compiled(RInfix2PostfixConverter::translate(QString::fromUtf8(c.infix)));
        macro.memory[macro.cellX] = c.x;
        // Both inputs are set for each case, whether or not its expression mentions them; the
        // usual input cells exist anyway.
        macro.setInputValue(1, c.in1, goodFlag);
        macro.setInputValue(2, c.in2, goodFlag);
        char flag = 0;
        EXPECT_NEAR(macro.evaluate(flag, callerMissing, goodFlag, missFlag), c.expected, 1e-6) << c.infix;
    }
}

// Pins the file byte by byte: version header, ruler, name line, one line for each input, an empty
// line, then the expression. The text column is 60 bytes wide behind a 5-byte margin, hence 51
// blanks after the 9 bytes of "Ratio [%]" and 53 after the 7 of "Nitrate". The last digit of "8.3"
// is the decimal count.
TEST(RMacro, WritesTheFileLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ratio.mac"));
    // Starts as an error, so that the constructor itself has to report success.
    QEL::Status status = QEL::FileErr;
    QString message;
    RMacro macro(QStringLiteral("Ratio"), QStringLiteral("%"), QString(), QStringLiteral("#1 #2 / 100 *"), 3,
                 {QStringLiteral("Nitrate"), QStringLiteral("Phosphate")}, status, message);
    ASSERT_EQ(status, QEL::NoErr);
    macro.modified = true;
    ASSERT_EQ(macro.write(path), QEL::NoErr);
    EXPECT_FALSE(macro.modified);

    const QByteArray expected = QByteArray("QEL4.0 Macro\n")
        + ">|--->----------------------------------------------------------|>--|\n" + "     Ratio [%]"
        + QByteArray(51, ' ') + " 8.3\n" + "#1   Nitrate" + QByteArray(53, ' ') + "\n" + "#2   Phosphate"
        + QByteArray(51, ' ') + "\n" + "\n" + "#1 #2 / 100 *";
    EXPECT_EQ(fileBytes(path), expected);

    // "abs" or an assignment marks the newer version.
    struct
    {
        const char* expression;
        const char* header;
    } versions[] = {{"#1 abs", "QEL4.1 Macro\n"}, {"1 =%a %a", "QEL4.1 Macro\n"}, {"1 =a a", "QEL4.0 Macro\n"}};
    // "1 =a a" keeps version 4.0, because without the percent sign "=a" does not count as an
    // assignment.
    for (const auto& v : versions) {
        macro.expression = QString::fromUtf8(v.expression);
        ASSERT_EQ(macro.write(path), QEL::NoErr);
        EXPECT_TRUE(fileBytes(path).startsWith(v.header)) << v.expression;
    }

    // A failed write says so and leaves the macro marked as changed.
    macro.modified = true;
    // The directory "missing" does not exist and write does not create it, so the open fails.
    EXPECT_EQ(macro.write(dir.filePath(QStringLiteral("missing/ratio.mac"))), QEL::FileOpenErr);
    EXPECT_TRUE(macro.modified);
}

// Writes a macro, reads it into a second one and writes that again; equal bytes show that reading
// loses nothing that writing put there. The cases bring UTF-8 text, both kinds of line end,
// expressions with and without a final line end, and empty units, descriptions and labels.
TEST(RMacro, FileRoundTripsUnchanged)
{
    QTemporaryDir dir;
    struct
    {
        const char* name;
        // Where a degree sign precedes a C, the text is split into two literals, because a hex
        // escape takes in every hex digit behind it: "\xB0C" would be read as one number.
        const char* units;
        const char* description;
        const char* expression;
        int decimals;
        QStringList labels;
    } cases[] = {
        {"N/P", "", "", "1\n", 2, {}},
        {"\xCE\x94 Temperature",
         "\xC2\xB0"
         "C",
         "Difference of two\r\ntemperatures\n",
         "#1 #2 - abs\r\n",
         4,
         {QString::fromUtf8("T [\xC2\xB0"
                            "C]"),
          QStringLiteral("Potential temperature")}},
        {"A name of fifty-eight bytes, then two more that are cut: X\xC3\xA9",
         "",
         "one line",
         "%t",
         0,
         {QStringLiteral("x")}},
    };
    for (const auto& c : cases) {
        RMacro macro;
        macro.name = QString::fromUtf8(c.name);
        macro.units = QString::fromUtf8(c.units);
        macro.description = QString::fromUtf8(c.description);
        macro.expression = QString::fromUtf8(c.expression);
        macro.decimalCount = c.decimals;
        macro.inputLabels = c.labels;
        const QString first = dir.filePath(QStringLiteral("first.mac"));
        const QString second = dir.filePath(QStringLiteral("second.mac"));
        ASSERT_EQ(macro.write(first), QEL::NoErr);

        RMacro copy;
        ASSERT_EQ(copy.read(first), QEL::NoErr) << c.name;
        EXPECT_EQ(copy.description, macro.description) << c.name;
        EXPECT_EQ(copy.expression, macro.expression) << c.name;
        EXPECT_EQ(copy.units, macro.units) << c.name;
        EXPECT_EQ(copy.decimalCount, macro.decimalCount) << c.name;
        EXPECT_EQ(copy.inputLabels, macro.inputLabels) << c.name;
        ASSERT_EQ(copy.write(second), QEL::NoErr);
        EXPECT_EQ(fileBytes(second), fileBytes(first)) << c.name;
        RMacro again;
        ASSERT_EQ(again.read(second), QEL::NoErr);
        // Compared with the first copy and not with the original, because the longest name comes
        // back shortened. Once cut, it must stay the same through further rounds.
        EXPECT_EQ(again.name, copy.name) << c.name;
        ASSERT_EQ(again.write(second), QEL::NoErr);
        EXPECT_EQ(fileBytes(second), fileBytes(first)) << c.name;
    }

    // The long name is cut before its last character, never inside it.
    RMacro cut;
    // Each case overwrites second.mac, so after the loop it holds the last one, and the long name
    // has to stay last in the table. Its 58 single-byte characters and the two bytes of the final
    // one make 60; 58 come back.
    ASSERT_EQ(cut.read(dir.filePath(QStringLiteral("second.mac"))), QEL::NoErr);
    EXPECT_EQ(cut.name, QStringLiteral("A name of fifty-eight bytes, then two more that are cut: X"));
}

// Feeds the reader hand-made bytes instead of the output of write. The byte B5 on its own is not
// valid UTF-8, so the reader has to take such text as Latin-1 to get the micro sign. A broken
// layout must give FileReadErr, a file that cannot be opened FileOpenErr.
TEST(RMacro, ReadsForeignFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.mac"));
    const QByteArray ruler(">|--->----------------------------------------------------------|>--|");
    // Builds the name line from a 5-byte margin, the label filled up to 60 bytes, and format,
    // which brings its own line end. A label above 60 bytes would push the number format out of
    // its column.
    const auto labelLine = [](const QByteArray& label, const QByteArray& format) {
        return QByteArray(5, ' ') + label + QByteArray(60 - label.size(), ' ') + format;
    };

    // Carriage-return line ends and Latin-1 texts of older files.
    ASSERT_TRUE(writeBytes(path,
                           "QEL4.0 Macro\r\nOxygen in\r\n\xB5mol/kg\r\n" + ruler + "\r\n"
                               + labelLine("O2 [\xB5mol/kg]", " 8.1\r\n")
                               + "#1   Oxygen [ml/l]   \r\n\r\n#1 44.66 *\r\n"));
    RMacro macro;
    ASSERT_EQ(macro.read(path), QEL::NoErr);
    // Line ends inside the description are kept as read, while the one before the ruler belongs to
    // the layout and is dropped. Further down, the input label loses its trailing blanks but keeps
    // its brackets, unlike the name line, which is split into name and units.
    EXPECT_EQ(macro.description, QString::fromLatin1("Oxygen in\r\n\xB5mol/kg"));
    EXPECT_EQ(macro.name, QStringLiteral("O2"));
    EXPECT_EQ(macro.units, QString::fromLatin1("\xB5mol/kg"));
    EXPECT_EQ(macro.decimalCount, 1);
    EXPECT_EQ(macro.inputLabels, QStringList {QStringLiteral("Oxygen [ml/l]")});
    EXPECT_EQ(macro.expression, QStringLiteral("#1 44.66 *\r\n"));

    struct
    {
        QByteArray bytes;
        QEL::Status expected;
    } cases[] = {
        {"QEL4.1 Macro\n" + ruler + "\n" + labelLine("A", " 8.2\n") + "\n1", QEL::NoErr},
        {"QEL4.2 Macro\n" + ruler + "\n" + labelLine("A", " 8.2\n") + "\n1", QEL::FileReadErr},
        {"QEL4. Macro\n" + ruler + "\n" + labelLine("A", " 8.2\n") + "\n1", QEL::FileReadErr},
        {"QEL3.0 Macro\n" + ruler + "\n" + labelLine("A", " 8.2\n") + "\n1", QEL::FileReadErr},
        {"QEL4.0 Macro\ndescription only\n", QEL::FileReadErr},
        {"QEL4.0 Macro\n" + ruler + "\n", QEL::FileReadErr},
        {"QEL4.0 Macro\n" + ruler + "\n" + labelLine("A", "\n") + "\n1", QEL::FileReadErr},
        {"QEL4.0 Macro\n" + ruler + "\n" + labelLine("A", " 8.2\n") + "#1   B\n", QEL::FileReadErr},
        {"QEL4.0 Macro\n" + ruler + "\n" + labelLine("A", " 8.2\n") + "#x   B\n\n1", QEL::FileReadErr},
    };
    // The first file is intact. The others each break the layout in one place: version 4.2, a
    // version without its last digit, version 3, no ruler, no name line, no number format, an
    // input list with no empty line after it, and an input number that is not a number.
    for (const auto& c : cases) {
        ASSERT_TRUE(writeBytes(path, c.bytes));
        EXPECT_EQ(macro.read(path), c.expected) << c.bytes.constData();
    }
    EXPECT_EQ(macro.read(dir.filePath(QStringLiteral("none.mac"))), QEL::FileOpenErr);
}

// The file constructor reads and then compiles, and reports through status and message. MacroErr
// stands both for a program that does not compile and for a file that cannot be opened, where read
// gives FileOpenErr; a caller that must tell the two apart by status has to use read.
TEST(RMacro, ConstructsFromFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.mac"));
    RMacro macro;
    macro.expression = QStringLiteral("#1 2 *");
    ASSERT_EQ(macro.write(path), QEL::NoErr);

    QEL::Status status = QEL::FileErr;
    QString message;
    RMacro fromFile(path, status, message);
    EXPECT_EQ(status, QEL::NoErr);
    EXPECT_TRUE(fromFile.compiled);

    macro.expression = QStringLiteral("#1 2");
    ASSERT_EQ(macro.write(path), QEL::NoErr);
    RMacro invalid(path, status, message);
    EXPECT_EQ(status, QEL::MacroErr);
    EXPECT_EQ(message, QStringLiteral("The expression leaves more than one value remaining on the stack."));

    RMacro missing(dir.filePath(QStringLiteral("none.mac")), status, message);
    EXPECT_EQ(status, QEL::MacroErr);
    EXPECT_FALSE(missing.compiled);
}

// Runs one operation at a time on operands placed by hand in scratch; the compiled "1 1 +" itself
// is not evaluated. A false return means that there is no result at all, while miss with the
// missing flag is a result of its own.
TEST(RMacro, SingleSteps)
{
    struct
    {
        int opcode;
        double a;
        double b;
        bool ok;
        // Compared, like the flag below, just for cases with ok true; the zeros in the other rows
        // only fill the columns.
        double expected;
        char expectedFlag;
    } cases[] = {
        {8, 4, 0, true, 2, '4'}, // sqrt keeps the operand's flag
        {8, -4, 0, false, 0, 0},       {8, miss, 0, true, miss, '9'},
        {28, miss, 0, false, 0, 0}, // "!" of a missing value fails
        {4, 1, 0, false, 0, 0},        {4, 1, 4, true, 0.25, '8'}, // the worse of both flags
        {1, 1, miss, true, miss, '9'}, {24, 1, miss, false, 0, 0},
    };
    for (const auto& c : cases) {
        RMacro macro = compiled(QStringLiteral("1 1 +"));
        // With an empty stack the result lands in slot 0, where the checks below read it.
        macro.stackSize = 0;
        macro.scratch[0] = c.a;
        macro.scratch[1] = c.b;
        macro.scratchFlags[0] = '4';
        macro.scratchFlags[1] = '8';
        // Opcodes up to 5 and from 20 on go to calc2args, the others, such as 8 for sqrt, to
        // calc1arg. "!" (28) takes one operand but belongs to the first group, so its row has a 0
        // for b. The '9' passed along is the flag that a missing result receives.
        const bool twoArgs = c.opcode <= 5 || c.opcode >= 20;
        const bool ok = twoArgs ? macro.calc2args(c.opcode, '9') : macro.calc1arg(c.opcode, '9');
        EXPECT_EQ(ok, c.ok) << c.opcode << " " << c.a;
        if (!c.ok || !ok)
            continue;
        ASSERT_EQ(macro.stackSize, 1);
        EXPECT_EQ(macro.valueStack[0], c.expected) << c.opcode;
        EXPECT_EQ(macro.flagStack[0], c.expectedFlag) << c.opcode;
    }
}

namespace {

bool sameValue(double a, double b)
{
    // NaN matches any NaN, whatever its bits. Otherwise the bytes must agree, so 0.0 and -0.0
    // differ although == would call them equal.
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

// A random postfix program over inputs 1 to 3, the placeholder %x, locals and constants (the missing value
// among them), with assignments and range checks; every operator can occur.
std::string randomProgram(std::mt19937& random)
{
    // #1 and #2 are listed twice so that they come up twice as often as each of the other
    // operands.
    static const char* const operands[] = {"#1", "#2", "#3", "#1", "#2", "%x", "%a", "%b", "0", "1", "-1", "0.5",
                                           "2", "3.7", "-1e10"};
    static const char* const unary[] = {"exp", "ln",  "sqrt",   "sin",    "cos",    "abs",    "int", "floor", "ceil",
                                        "!",   "cot", "tan",    "arccos", "arccot", "arcsin", "arctan", "?"};
    static const char* const binary[] = {"+",  "-",  "*",  "/",  "**", "^", "min", "max",
                                         "==", "<=", ">=", "!=", "<",  ">", "&",   "|"};
    const auto pick = [&random](const auto& table) {
        // The upper bound of uniform_int_distribution is inclusive, hence the size less one; the
        // full size could index past the table.
        return table[std::uniform_int_distribution<size_t>(0, std::size(table) - 1)(random)];
    };
    std::uniform_int_distribution<int> percent(0, 99);
    std::string program;
    const auto add = [&program](const char* token) { program += program.empty() ? token : std::string(" ") + token; };
    // The number of values the program so far leaves on the stack. The branches below test it
    // first, so that no operator is added without enough values for it.
    int depth = 0;
    const int steps = std::uniform_int_distribution<int>(1, 24)(random);
    for (int step = 0; step < steps; ++step) {
        // One roll picks the kind of token. On a deep enough stack 5 in 100 are range checks, 5
        // assignments, 35 operands, 7 IFTE, 23 binary operators and the rest unary ones. On a
        // shallow stack the roll falls through to a later branch: at depth 0 anything from 5 up
        // becomes an operand, at depth 1 a roll of 60 becomes a unary operator.
        const int roll = percent(random);
        if (roll < 5) {
            // The two bounds and the input belong to RANGE and leave nothing behind, so depth
            // stays as it is.
            add(pick(operands));
            add(pick(operands));
            add(percent(random) < 50 ? "#1" : "#2");
            add("RANGE");
        } else if (depth >= 1 && roll < 10) {
            add(percent(random) < 50 ? "=%b" : "=%x");
            --depth;
        } else if (depth == 0 || roll < 45) {
            add(pick(operands));
            ++depth;
        } else if (depth >= 3 && roll < 52) {
            add("IFTE");
            // IFTE takes three values and gives one back.
            depth -= 2;
        } else if (depth >= 2 && roll < 75) {
            add(pick(binary));
            --depth;
        } else {
            add(pick(unary));
        }
    }
    // An assignment may have taken the last value, or the program may consist of range checks
    // alone; one operand then supplies the result.
    if (depth == 0) {
        add(pick(operands));
        depth = 1;
    }
    // Folds the rest into the single value that compile demands: a depth of 4 takes three more
    // operators.
    for (; depth > 1; --depth)
        add(pick(binary));
    return program;
}

} // namespace

// A power of one half is the correctly rounded square root, sample by sample and over blocks alike (pow's result
// is an ulp off for some bases, the first of them below); where pow and the square root part otherwise, pow's
// result stays.
TEST(RMacro, PowerOfOneHalfIsTheSquareRoot)
{
    // For -0.0 a square root would be -0.0 and for -INFINITY it would be NaN, whereas pow gives
    // 0.0 and INFINITY. Those two bases show that the square root must not replace pow outside
    // positive bases.
    const double bases[]
        = {1.0626905219448371e-73, 2.0, 1e-300, 4.9e-324, 1e300, 0.0, -0.0, -4.0, INFINITY, -INFINITY, NAN};
    const double expected[] = {std::sqrt(1.0626905219448371e-73),
                               std::sqrt(2.0),
                               1e-150,
                               std::sqrt(4.9e-324),
                               1e150,
                               0.0,
                               0.0,
                               std::pow(-4.0, 0.5),
                               INFINITY,
                               INFINITY,
                               NAN};
    // Guards the first case: if pow were exact for this base, the loop would pass without showing
    // that the square root is used.
    ASSERT_NE(std::pow(bases[0], 0.5), expected[0]);
    for (const char* program : {"#1 0.5 **", "#1 0.5 ^"}) {
        RMacro sampleWise = compiled(QString::fromLatin1(program));
        // Copied before any evaluation, so that both macros start from the same cells.
        RMacro blockWise = sampleWise;
        const int count = static_cast<int>(std::size(bases));
        std::vector<char> flags(static_cast<size_t>(count), goodFlag);
        const RMacro::BlockInput input {bases, flags.data()};
        std::vector<double> got(static_cast<size_t>(count));
        std::vector<char> gotFlags(static_cast<size_t>(count));
        blockWise.evaluateBlock(count, &input, 1, got.data(), gotFlags.data(), callerMissing, goodFlag, missFlag);
        for (int i = 0; i < count; ++i) {
            sampleWise.setInputValue(1, bases[i], goodFlag);
            char flag = '?';
            const double value = sampleWise.evaluate(flag, callerMissing, goodFlag, missFlag);
            EXPECT_TRUE(sameValue(value, expected[i])) << program << " of " << bases[i] << ": " << value;
            EXPECT_TRUE(sameValue(got[i], expected[i]))
                << program << " over a block, of " << bases[i] << ": " << got[i];
        }
    }
}

namespace {

// Runs check in the baseline build (libm) and in the AVX2 build (glibc's vector functions, where the processor
// has AVX2).
template<typename Check> void inEveryBuild(Check check)
{
    const bool before = vectorBuilds::avx2();
    for (const bool avx2 : {false, true}) {
        vectorBuilds::useAvx2(avx2);
        // The setting is read back instead of printing the loop variable, because on a processor
        // without AVX2 the request has no effect and the check runs in the baseline build twice.
        SCOPED_TRACE(vectorBuilds::avx2() ? "AVX2 build" : "baseline build");
        // A failed ASSERT inside check returns from check alone, so the loop goes on and the
        // former setting is still restored.
        check();
    }
    vectorBuilds::useAvx2(before);
}

// How many doubles lie between a and b, both finite and of one sign.
long long ulpsApart(double a, double b)
{
    // Within one sign, the bit pattern of a double read as an integer changes by one from each
    // double to its neighbour, so the difference of the patterns is the distance: 1.0 and the next
    // double above it give 1. memcpy gets at the bits without breaking the aliasing rules.
    std::int64_t i = 0;
    std::int64_t j = 0;
    std::memcpy(&i, &a, sizeof a);
    std::memcpy(&j, &b, sizeof b);
    return i > j ? i - j : j - i;
}

// Within 4 units in the last place of libm's result where that is finite and not 0; the same value (NaN, a signed
// zero or infinity) elsewhere.
bool closeToLibm(double got, double libm)
{
    // A special value on either side leaves no distance to measure, so a result of 0 where libm
    // has a tiny nonzero value is rejected here.
    if (std::isnan(libm) || libm == 0 || std::isinf(libm) || std::isnan(got) || got == 0 || std::isinf(got))
        return sameValue(got, libm);
    // The sign test comes first, which keeps ulpsApart to arguments of one sign.
    return std::signbit(got) == std::signbit(libm) && ulpsApart(got, libm) <= 4;
}

} // namespace

// e^x, ln and the power, sample by sample and over blocks, in the baseline build (libm) and the AVX2 build (glibc's
// vector functions): close to libm's results for the edge cases (zeros, negative bases, integer exponents,
// infinities, NaN) and for random arguments, with the missing-value and domain rules; blocks and samples alike.
TEST(RMacro, PowersLogarithmsAndExponentialsStayCloseToLibm)
{
    const double inf = INFINITY;
    struct Case
    {
        const char* program;
        double x;
        // The second input; programs that read only #1 list 0 here.
        double y;
    };
    // Many entries sit on the edges of the double range: 2 ** -1074 is the smallest positive
    // double and 2 ** -1075 rounds to 0; exp is finite at 709.78 and infinite at 709.79, still
    // above 0 at -745.1 and 0 at -745.2.
    std::vector<Case> cases = {
        {"#1 #2 **", 0.0, 0.0},
        {"#1 #2 **", -0.0, 0.0},
        {"#1 #2 **", 0.0, -1.0},
        {"#1 #2 **", -0.0, -1.0},
        {"#1 #2 **", -0.0, -3.0},
        {"#1 #2 **", 0.0, 2.0},
        {"#1 #2 **", -0.0, 3.0},
        {"#1 #2 **", -2.0, 3.0},
        {"#1 #2 **", -2.0, -3.0},
        {"#1 #2 **", -2.0, 0.5},
        {"#1 #2 **", -8.0, 1.0 / 3},
        {"#1 #2 **", -8.0, 2.0},
        {"#1 #2 **", -1.5, 41.0},
        {"#1 #2 **", 1.0, NAN},
        {"#1 #2 **", 1.0, inf},
        {"#1 #2 **", NAN, 0.0},
        {"#1 #2 **", NAN, 1.0},
        {"#1 #2 **", 2.0, NAN},
        {"#1 #2 **", inf, 0.5},
        {"#1 #2 **", inf, -2.0},
        {"#1 #2 **", -inf, 3.0},
        {"#1 #2 **", -inf, 2.0},
        {"#1 #2 **", -inf, -3.0},
        {"#1 #2 **", 2.0, inf},
        {"#1 #2 **", 2.0, -inf},
        {"#1 #2 **", 0.5, inf},
        {"#1 #2 **", -1.0, inf},
        {"#1 #2 **", -1.0, 1e300},
        {"#1 #2 **", 10.0, 400.0},
        {"#1 #2 **", 1e-300, -2.0},
        {"#1 #2 **", 2.0, -1075.0},
        {"#1 #2 **", 2.0, -1074.0},
        {"#1 #2 **", 2.5, 3.0},
        {"#1 #2 **", 1.0001, 1e4},
        {"#1 #2 **", 0.3, 1e-3},
        {"#1 #2 **", 1e-10, 0.5},
        {"#1 #2 **", miss, 2.0},
        {"#1 #2 **", 2.0, miss},
        {"#1 #2 **", miss, 0.5},
        {"#1 #2 ^", 7.0, 0.25},
        {"#1 ln", 0.0, 0},
        {"#1 ln", -0.0, 0},
        {"#1 ln", -1.0, 0},
        {"#1 ln", -inf, 0},
        {"#1 ln", inf, 0},
        {"#1 ln", NAN, 0},
        {"#1 ln", 1.0, 0},
        {"#1 ln", 4.9e-324, 0},
        {"#1 ln", 2.2250738585072014e-308, 0},
        {"#1 ln", 1e308, 0},
        {"#1 ln", 0.5, 0},
        {"#1 ln", 1 + 1e-15, 0},
        {"#1 ln", 2.718281828459045, 0},
        {"#1 ln", miss, 0},
        {"#1 exp", 0.0, 0},
        {"#1 exp", -0.0, 0},
        {"#1 exp", 1.0, 0},
        {"#1 exp", -1.0, 0},
        {"#1 exp", 709.78, 0},
        {"#1 exp", 709.79, 0},
        {"#1 exp", -745.1, 0},
        {"#1 exp", -745.2, 0},
        {"#1 exp", -708.5, 0},
        {"#1 exp", inf, 0},
        {"#1 exp", -inf, 0},
        {"#1 exp", NAN, 0},
        {"#1 exp", 1e-300, 0},
        {"#1 exp", 20.5, 0},
        {"#1 exp", miss, 0},
    };
    std::mt19937 random(170);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // The arguments are scaled to keep results finite: bases from e^-20 to e^20 with exponents up
    // to 30 reach at most e^600, below the limit near e^709. Negative bases get rounded exponents,
    // since a fractional one would give NaN.
    for (int n = 0; n < 3000; ++n) {
        cases.push_back({"#1 #2 **", std::exp(20 * unit(random)), 30 * unit(random)});
        cases.push_back({"#1 #2 **", -std::exp(5 * unit(random)), std::round(40 * unit(random))});
        cases.push_back({"#1 ln", std::exp(700 * unit(random)), 0});
        cases.push_back({"#1 exp", 700 * unit(random), 0});
    }

    // Adds the macro's own rules to libm. Missing inputs are tested first, so miss ** 0.5 is miss
    // and ln of miss is no domain error. NaN is not <= 0, so its logarithm is a NaN result and not
    // a failure.
    const auto libm = [](const std::string& program, double x, double y, bool& fails) {
        fails = false;
        if (x == miss || (program != "#1 ln" && program != "#1 exp" && y == miss))
            return miss;
        if (program == "#1 ln") {
            fails = x <= 0;
            return std::log(x);
        }
        if (program == "#1 exp")
            return std::exp(x);
        return (y == 0.5 && x > 0) ? std::sqrt(x) : std::pow(x, y);
    };

    inEveryBuild([&] {
        for (const char* program : {"#1 #2 **", "#1 #2 ^", "#1 ln", "#1 exp"}) {
            std::vector<double> xs;
            std::vector<double> ys;
            for (const Case& c : cases) {
                if (std::strcmp(c.program, program) == 0) {
                    xs.push_back(c.x);
                    ys.push_back(c.y);
                }
            }
            const int count = static_cast<int>(xs.size());
            // The two flags differ so that a result shows where its flag came from: '3', the worse
            // one, where both inputs are read, and '1' where just the first is.
            const std::vector<char> xFlags(xs.size(), '1');
            const std::vector<char> yFlags(ys.size(), '3');
            const RMacro::BlockInput inputs[2] = {{xs.data(), xFlags.data()}, {ys.data(), yFlags.data()}};
            RMacro sampleWise = compiled(QString::fromLatin1(program));
            RMacro blockWise = sampleWise;
            std::vector<double> got(xs.size());
            std::vector<char> gotFlags(xs.size());
            blockWise.evaluateBlock(count, inputs, 2, got.data(), gotFlags.data(), callerMissing, goodFlag, missFlag);
            // The character behind "#1 " is '#' in the programs that read a second input and a
            // letter in the others.
            const bool binary = program[3] == '#';
            for (int i = 0; i < count; ++i) {
                sampleWise.setInputValue(1, xs[i], '1');
                sampleWise.setInputValue(2, ys[i], '3');
                char flag = '?';
                const double value = sampleWise.evaluate(flag, callerMissing, goodFlag, missFlag);
                bool fails = false;
                const double expected = libm(program, xs[i], ys[i], fails);
                const bool missing = expected == miss;
                const double expectedValue = fails ? callerMissing : expected;
                const char expectedFlag = (fails || missing) ? missFlag : binary ? '3' : '1';
                // Block and sample form must agree to the last bit within one build. The tolerance
                // against libm is applied to the sample value alone and reaches the block value
                // through this equality.
                EXPECT_TRUE(sameValue(got[i], value))
                    << program << " of " << xs[i] << ", " << ys[i] << ": block " << got[i] << ", sample " << value;
                EXPECT_EQ(gotFlags[i], flag) << program << " of " << xs[i] << ", " << ys[i];
                EXPECT_TRUE(closeToLibm(value, expectedValue))
                    << program << " of " << xs[i] << ", " << ys[i] << ": " << value << ", libm " << expectedValue;
                EXPECT_EQ(flag, expectedFlag) << program << " of " << xs[i] << ", " << ys[i];
            }
        }
    });
}

// The block form against evaluate, sample by sample: values, flags, and the cells and stack left behind.
// Inputs hold missing values, NaN, zeros and mixed flags; some go without flags or without values, and the
// counts fall on both sides of the block length.
TEST(RMacro, BlockEvaluationMatchesSampleBySample)
{
    inEveryBuild([&] {
        std::vector<std::string> programs = {
            "#1 #2 + #3 -",
            "#1 #2 * #3 /",
            "#1 abs #2 ** #1 #3 ^ +",
            "#1 exp ln #2 sqrt +",
            "#1 sin #2 cos - #3 tan *",
            "#1 #2 min #3 max",
            "#1 int #2 floor + #3 ceil +",
            "#1 #2 == #1 #3 <= + #2 #3 >= + #1 #2 != + #1 #3 < + #2 #3 > +",
            "#1 #2 & #3 | !",
            "#1 #2 #3 IFTE",
            "#1 2 > #1 sqrt #2 ln IFTE",
            "#1 cot #2 arccot + #3 arctan +",
            "#1 arccos #2 arcsin +",
            "#1 ? #2 ? + #3 ? *",
            "-1e10 #1 +",
            "-1 1 #1 RANGE #1 #2 *",
            "#2 #3 #1 RANGE #1",
            "#1 #2 + =%s %s %s * %x +",
            "#1 =%s %s #2 =%s %s +", // reassigned while its old value is on the stack
            "#1 sqrt =%s #2 ln %s +", // a sample that fails after the assignment keeps it
            "1 =%x %x #1 +",
            "5 =#1 #1 #2 +",
            "%a 1 + =%a %a #1 *", // carried from sample to sample
            "#1 #2 + 2 * #3 / #1 #2 max - abs sqrt 0.5 ** 1 + #3 min ln",
        };
        // Seeded inside the check, so that both builds run the same programs and data. The C++
        // standard does not fix how the distributions draw, so another standard library may make
        // other programs from the same seed.
        std::mt19937 random(20240521);
        for (int n = 0; n < 300; ++n)
            programs.push_back(randomProgram(random));

        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_real_distribution<double> uniform(-3.0, 3.0);
        const char flagChoices[] = "0123489";
        // Taken in turn by program index: p = 4 runs 257 samples and p = 6 starts over with 1.
        const int counts[] = {1, 7, 255, 256, 257, 700};
        int compiledPrograms = 0;
        for (size_t p = 0; p < programs.size(); ++p) {
            const QString expression = QString::fromStdString(programs[p]);
            RMacro sampleWise;
            sampleWise.expression = expression;
            QString message;
            if (sampleWise.compile(message) != QEL::NoErr) {
                // The first 24 programs are the fixed ones and have to compile; random ones may be
                // refused and are skipped. Adding a fixed program means raising this number too.
                EXPECT_GE(p, 24u) << programs[p] << ": " << message.toStdString();
                continue;
            }
            ++compiledPrograms;
            sampleWise.memory[sampleWise.cellX] = 0.75;
            // Set before the copy below, because every fifth program passes just two inputs, and a
            // #3 in it then reads this 1.5 with flag '4' in both macros.
            sampleWise.setInputValue(3, 1.5, '4');
            RMacro blockWise = sampleWise;

            const int count = counts[p % std::size(counts)];
            const int inputCount = (p % 5 == 4) ? 2 : 3;
            std::vector<std::vector<double>> values(3, std::vector<double>(static_cast<size_t>(count)));
            std::vector<std::vector<char>> flags(3, std::vector<char>(static_cast<size_t>(count)));
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i < count; ++i) {
                    const int roll = percent(random);
                    // About 15 in 100 values are missing, 5 zero, 3 NaN and 7 spread up to 120 on
                    // either side; the rest stay within 3.
                    values[j][i] = roll < 15 ? miss
                        : roll < 20          ? 0.0
                        : roll < 23          ? NAN
                        : roll < 30          ? 40 * uniform(random)
                                             : uniform(random);
                    // The string holds seven flags before its terminating zero, hence the 7.
                    flags[j][i] = flagChoices[percent(random) % 7];
                }
            }
            std::vector<RMacro::BlockInput> inputs(3);
            for (int j = 0; j < 3; ++j)
                inputs[j] = {values[j].data(), flags[j].data()};
            // The different moduli let the omissions meet in changing combinations: p = 10 has
            // neither flags for input 3 nor values for input 2.
            if (p % 3 == 1)
                inputs[2].flags = nullptr;
            if (p % 7 == 3)
                inputs[1].values = nullptr;

            std::vector<double> expected(static_cast<size_t>(count));
            std::vector<char> expectedFlags(static_cast<size_t>(count));
            // Plays the block call by hand and so spells out what it has to do: without values
            // each sample is missing, and without flags the cell keeps the flag it has, a cell
            // beyond the flag array counting as good.
            for (int i = 0; i < count; ++i) {
                for (int j = 0; j < inputCount; ++j) {
                    const size_t cell = static_cast<size_t>(sampleWise.inputBase + j + 1);
                    const char kept = cell < sampleWise.memoryFlags.size() ? sampleWise.memoryFlags[cell] : goodFlag;
                    sampleWise.setInputValue(j + 1, inputs[j].values ? inputs[j].values[i] : miss,
                                             inputs[j].flags ? inputs[j].flags[i] : kept);
                }
                expected[i] = sampleWise.evaluate(expectedFlags[i], callerMissing, goodFlag, missFlag);
            }
            // Filled with marks, so that a sample the block form leaves unwritten shows up as a
            // difference.
            std::vector<double> got(static_cast<size_t>(count), 12345.0);
            std::vector<char> gotFlags(static_cast<size_t>(count), '?');
            blockWise.evaluateBlock(count, inputs.data(), inputCount, got.data(), gotFlags.data(), callerMissing,
                                    goodFlag, missFlag);

            SCOPED_TRACE(programs[p]);
            int differing = 0;
            for (int i = 0; i < count && differing < 3; ++i) {
                if (!sameValue(got[i], expected[i]) || gotFlags[i] != expectedFlags[i]) {
                    ++differing;
                    ADD_FAILURE() << "sample " << i << ": " << got[i] << " '" << gotFlags[i] << "', expected "
                                  << expected[i] << " '" << expectedFlags[i] << "'";
                }
            }
            ASSERT_EQ(blockWise.memory.size(), sampleWise.memory.size());
            // Compared after the last sample: inputs, locals and placeholders must end up as the
            // sample form leaves them, because a later evaluation starts from these cells.
            for (size_t c = 0; c < sampleWise.memory.size(); ++c) {
                EXPECT_TRUE(sameValue(blockWise.memory[c], sampleWise.memory[c]))
                    << "cell " << c << ": " << blockWise.memory[c] << ", expected " << sampleWise.memory[c];
            }
            EXPECT_EQ(blockWise.memoryFlags, sampleWise.memoryFlags);
            ASSERT_EQ(blockWise.stackSize, sampleWise.stackSize);
            if (sampleWise.stackSize == 1) {
                EXPECT_TRUE(sameValue(blockWise.valueStack[0], sampleWise.valueStack[0]));
                EXPECT_EQ(blockWise.flagStack[0], sampleWise.flagStack[0]);
            }
        }
        // Keeps the test from passing on skipped programs: of the 24 fixed and 300 random ones, at
        // least 251 have to run.
        EXPECT_GT(compiledPrograms, 250);
    });

    // Nothing to do for no samples; a macro that does not compile gives missing results.
    RMacro broken;
    broken.expression = QStringLiteral("1 +");
    QString message;
    ASSERT_EQ(broken.compile(message), QEL::MacroErr);
    double value = 0;
    char flag = 0;
    // With a count of 0 nothing is written, so value keeps its 0 even though this macro did not
    // compile.
    broken.evaluateBlock(0, nullptr, 0, &value, &flag, callerMissing, goodFlag, missFlag);
    EXPECT_EQ(value, 0.0);
    broken.evaluateBlock(1, nullptr, 0, &value, &flag, callerMissing, goodFlag, missFlag);
    EXPECT_EQ(value, callerMissing);
    EXPECT_EQ(flag, missFlag);
}

// A block input can point to packed values instead of doubles. Results, flags and the cells left
// behind must be the same as when the caller unpacks the values first.
TEST(RMacro, PackedInputsGiveWhatTheirDoublesGive)
{
    inEveryBuild([&] {
        using VT = QELVariable::ValueType;
        const VT types[] = {VT::FLOAT, VT::DOUBLE, VT::SHORT, VT::INTEGER, VT::UNSIGNED_SHORT, VT::SIGNED_BYTE};
        const char* const programs[] = {
            "#1 #2 + 2 * #2 / #1 #2 max - abs sqrt 0.5 ** 1 + #2 min ln",
            "#1 2 > #1 sqrt #2 ln IFTE",
            "%a 1 + =%a %a #1 *", // left to the sample-by-sample evaluation
        };
        // Over several blocks, the last one short; every 9th value missing, some negative.
        const int count = 700;
        std::vector<double> source(count);
        std::vector<char> flags(count);
        for (int i = 0; i < count; ++i) {
            // Magnitudes reach at most 96 * 0.75 = 72, which fits even a signed byte. For example
            // i = 9 is missing, i = 10 gives -7.5 and i = 11 gives 8.25.
            source[i] = i % 9 == 0 ? miss : (i % 5 == 0 ? -1.0 : 1.0) * (i % 97) * 0.75;
            flags[i] = "0123489"[i % 7];
        }
        for (const VT type : types) {
            const int size = DataValues::valueByteSize(type, 0);
            std::vector<char> packed(static_cast<size_t>(count) * size);
            ASSERT_TRUE(DataValues::rawDataFromDouble(packed.data(), source.data(), type, count));
            // The reference is unpacked from the packed bytes and not taken from source, because
            // packing can change a number: an integer type cannot hold 8.25.
            std::vector<double> doubles(count);
            ASSERT_TRUE(DataValues::doubleDataFromRaw(doubles.data(), packed.data(), type, count));
            for (const char* program : programs) {
                SCOPED_TRACE(std::string(program) + ", type " + std::to_string(int(type)));
                RMacro fromDoubles;
                fromDoubles.expression = QString::fromLatin1(program);
                QString message;
                ASSERT_EQ(fromDoubles.compile(message), QEL::NoErr) << message.toStdString();
                RMacro fromPacked = fromDoubles;
                // Input 2 packed, input 1 as doubles in both, so that the two kinds of input meet in one program.
                RMacro::BlockInput asDoubles[2] = {{doubles.data(), flags.data()}, {doubles.data(), nullptr}};
                RMacro::BlockInput asPacked[2] = {{doubles.data(), flags.data()}, {}};
                // The entry's values and flags stay null. Null values alone would mean missing
                // samples, so the packed fields have to take their place; the null flags match
                // those on the doubles side.
                asPacked[1].packed = packed.data();
                asPacked[1].packedType = type;
                asPacked[1].packedSize = size;
                std::vector<double> expected(count), got(count);
                std::vector<char> expectedFlags(count), gotFlags(count);
                fromDoubles.evaluateBlock(count, asDoubles, 2, expected.data(), expectedFlags.data(), callerMissing,
                                          goodFlag, missFlag);
                fromPacked.evaluateBlock(count, asPacked, 2, got.data(), gotFlags.data(), callerMissing, goodFlag,
                                         missFlag);
                int differing = 0;
                for (int i = 0; i < count; ++i)
                    differing += sameValue(got[i], expected[i]) && gotFlags[i] == expectedFlags[i] ? 0 : 1;
                EXPECT_EQ(differing, 0);
                ASSERT_EQ(fromPacked.memory.size(), fromDoubles.memory.size());
                // The last program does not mention #2, yet its cell is compared too, so a packed
                // input has to leave the same content there even when no operation reads it.
                for (size_t c = 0; c < fromDoubles.memory.size(); ++c)
                    EXPECT_TRUE(sameValue(fromPacked.memory[c], fromDoubles.memory[c])) << "cell " << c;
                EXPECT_EQ(fromPacked.memoryFlags, fromDoubles.memoryFlags);
            }
        }
    });
}

// Reports the first #k in reading order whose number lies outside 1 to inputCount: with 3 inputs
// "#1 #4 #5 + +" gives 4. The text need not compile, so a bare "#", which counts as 0, and "#-1"
// are found as well. An assignment such as "=#1" is not a reference and passes even with no
// inputs.
TEST(RMacro, UndefinedInputsAreFound)
{
    const struct
    {
        const char* expression;
        int inputCount;
        bool found;
        long long first;
    } cases[] = {
        {"#1 #2 +", 2, false, 0},
        {"1 2 +", 0, false, 0},
        {"=#1 1", 0, false, 0},
        {"#1\n#3\t+", 2, true, 3},
        {"#0", 3, true, 0},
        {"#", 1, true, 0},
        {"#-1", 5, true, -1},
        {"#2 #1 -", 1, true, 2},
        {"#1 #4 #5 + +", 3, true, 4},
    };
    for (const auto& c : cases) {
        long long first = 0;
        EXPECT_EQ(RMacro::findUndefinedInput(QString::fromUtf8(c.expression), c.inputCount, &first), c.found)
            << c.expression;
        EXPECT_EQ(first, c.first) << c.expression;
    }
}
