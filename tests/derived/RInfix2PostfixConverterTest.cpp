/*
 * Checks the converter that turns infix programs into postfix text. `translate` takes a whole
 * program, while the level functions parse one grammar rule from a position that they advance on
 * success. In both cases an empty result means refusal, be it for bad syntax, for nesting that is
 * too deep or for too much work.
 */
#include "derived/RInfix2PostfixConverter.h"

#include <gtest/gtest.h>

using Converter = RInfix2PostfixConverter;

TEST(RInfix2PostfixConverter, TranslatesProgramsByteForByte)
{
    struct
    {
        // Powers group from the left, so `2^3^2` means 8 squared, 64, and not 2 to the power 9.
        // `log` is rewritten as `ln` times 0.4342945, which is 1 / ln 10.
        const char* infix;
        // Blanks are part of the comparison: a function call or condition puts an extra one in
        // front, so `sin (x)` gives two before `%x`.
        const char* postfix; // "" for an invalid program
    } cases[] = {
        {"x[0,10]; y = #1*2; y+1", " 0 10 %x RANGE #1 2 * =%y %y 1 +"},
        {"if(#1>0 & #2>0) then(sqrt(#1*#2)) else(-1)", "  #1 0 > #2 0 > &  #1 #2 * sqrt 0 1 - IFTE"},
        {"2**3/log(x)", " 2 3 **  %x ln 0.4342945 * /"},
        // A program leaves the value of its expression; without one there is nothing to translate.
        {"", ""},
        {" \r\n\t ", ""},
        {"a=1;", ""},
        {"x[0,1];", ""},
        {"x[0,1];a=1;", ""},
        {"a=1;b", " 1 =%a %b"},
        {"a-b+c", " %a %b - %c +"},
        {"2^3^2", " 2 3 ** 2 **"},
        {"2* *3", ""}, // a blank splits the power into two products
        {"1 2", " 12"},
        {"T[,5]; T", " -1e99 5 %T RANGE %T"},
        {"x[1,]; x", " 1 1e99 %x RANGE %x"},
        {"x[-1,1]; x", ""}, // bounds carry no sign
        {"sinx", " %sinx"},
        {"sin (x)", "  %x sin"},
        {"-(a+b)", " 0 %a %b + -"},
        {"--a", " 0  - %a -"},
        {"+a", " %a"},
        {"min(a,b+1)*max(1,2)", "  %a %b 1 + min  1 2 max *"},
        {"1.5E3+2d-4", " 1.5e3 2e-4 +"},
        {"if(a==b)then(1)else(2)", "  %a %b == 1 2 IFTE"},
        {"if(!(a<b)|c>=d)then(t)else(H)", "  %a %b < ! %c %d >= | %t %H IFTE"},
        {"if(a=b)then(1)else(2)", ""},
        {"if(a)then(1)else(2)", ""},
        {"if(a<b)then(1)else(2)+3", ""},
        {"(if(a<b)then(1)else(2))+3", "  %a %b < 1 2 IFTE 3 +"},
        {"a<b", ""},
        {"(a+b", ""},
        {"a_b", ""},
        {"#+1", " # 1 +"},
        {"sqrt(a,b)", ""},
        {"y=1;y=y+1;y", " 1 =%y %y 1 + =%y %y"},
        // Statements not closed by ";" refuse the program instead of vanishing.
        {"a=1", ""},
        {"x[0,1]+2", ""},
        {"x[0,1]", ""},
        {"x[0,1];y=2", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Converter::translate(QString::fromUtf8(c.infix)), QString::fromUtf8(c.postfix)) << c.infix;
}

TEST(RInfix2PostfixConverter, LevelsRestoreThePositionOnFailure)
{
    struct
    {
        Converter::Level level;
        const char* text;
        const char* result;
        // On success a level stops before the first character it cannot use: `1..2e+3x` ends at 7,
        // in front of `x`. On failure the position is back at 0, so a caller can try another rule
        // from the same place.
        int endPos;
    } cases[] = {
        {Converter::sumOp, "a+", "", 0},
        {Converter::orOp, "a<b|c", "", 0},
        {Converter::orOp, "a<b|c<1)", "%a %b < %c 1 < |", 7},
        {Converter::functionCall, "sqrt(a", "", 0},
        {Converter::variableOp, "abs(1)", "", 0},
        {Converter::variableOp, "%", "%", 1},
        {Converter::numberOp, "1..2e+3x", "1..2e+3", 7},
        {Converter::rangeOp, "x[0;1]", "", 0},
        {Converter::assignOp, "x+1", "", 0},
        {Converter::termOp, "-(a", "", 0},
        {Converter::program, "a=1;", "", 0},
    };
    for (const auto& c : cases) {
        int pos = 0;
        EXPECT_EQ(c.level(QString::fromUtf8(c.text), pos), QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(pos, c.endPos) << c.text;
    }
}

TEST(RInfix2PostfixConverter, RefusesRunawayNesting)
{
    const int deep = Converter::dfltMaxDepth + 10;
    EXPECT_TRUE(Converter::translate(QString(deep, '(') + "1" + QString(deep, ')')).isEmpty());
    QString negations;
    for (int i = 0; i < deep; ++i)
        negations += QStringLiteral("-(");
    EXPECT_TRUE(Converter::translate(negations + "1" + QString(deep, ')')).isEmpty());
    EXPECT_EQ(Converter::translate(QString(20, '(') + "1" + QString(20, ')')), QStringLiteral(" 1"));

    // Nested conditions make the search double per level; the work cap ends it.
    QString nested;
    for (int i = 0; i < 40; ++i)
        nested += QStringLiteral("(if(");
    // The text is unclosed and so invalid in either case; what counts is that the call returns.
    // Forty doublings would mean about 1.1e12 tries.
    EXPECT_TRUE(Converter::translate(nested + "a<b").isEmpty());
}
