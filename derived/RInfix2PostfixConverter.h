#pragma once

#include <QString>

// Textual translation of infix expression programs into the postfix text that
// RMacro compiles. Every level reads its construct at pos and returns its postfix
// text, or the empty text (pos unchanged) when the construct is not there.
class RInfix2PostfixConverter
{
public:
    RInfix2PostfixConverter() = delete;

    using Level = QString (*)(const QString& text, int& pos);

    // The postfix program; empty when the text is no valid program.
    static QString translate(const QString& text);

    static QString program(const QString& text, int& pos);
    static QString rangeOp(const QString& text, int& pos);
    static QString assignOp(const QString& text, int& pos);
    static QString exprOp(const QString& text, int& pos);
    static QString ifThenElseOp(const QString& text, int& pos);
    static QString orOp(const QString& text, int& pos);
    static QString andOp(const QString& text, int& pos);
    static QString booleanOp(const QString& text, int& pos);
    static QString sumOp(const QString& text, int& pos);
    static QString productOp(const QString& text, int& pos);
    static QString exponentOp(const QString& text, int& pos);
    static QString termOp(const QString& text, int& pos);
    static QString functionCall(const QString& text, int& pos);
    static QString variableOp(const QString& text, int& pos);
    static QString numberOp(const QString& text, int& pos);

    // Left-associative chain of operands read by level, joined by any character of ops.
    static QString translateTerm(const QString& text, int& pos, const QString& ops, Level level);

    // Deepest nesting of parentheses and negations accepted, and the most level
    // calls one translation may take (conditions can make the search explode).
    static constexpr int dfltMaxDepth = 100;
    static constexpr int dfltMaxSteps = 200000;
};
