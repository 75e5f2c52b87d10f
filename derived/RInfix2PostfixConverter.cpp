/*
 * Translates infix expression programs into postfix text by recursive descent over a copy of the
 * text from which spaces, tabs and line breaks have been removed. translate() prepares that copy
 * and the limits, program() reads range statements, then assignments, then the one closing
 * expression, and the levels below go from conditions and sums through products and powers down to
 * single operands. The binary levels share translateTerm(), which writes each operator after its
 * right operand. The thread-local counters are shared by the levels that hold a NestingGuard, so a
 * text that is too deep or too costly to read ends as an empty result.
 */
#include "derived/RInfix2PostfixConverter.h"

namespace {

// Nesting and work of the running translation; the converter itself has no instances.
thread_local int nestingDepth = 0;
// Counts guarded level calls and is not lowered when one returns: it measures the whole search,
// while nestingDepth measures only the levels now open.
thread_local int stepCount = 0;
// Stays set for the rest of a translation, so guarded levels entered later give up at once and the
// search unwinds.
thread_local bool limitHit = false;
// Keeps the guard from resetting the counts between operands: in "1+2" the depth falls back to 0
// after the 1, and a reset there would let a long text run past dfltMaxSteps unnoticed.
thread_local bool translating = false;

// Counts one entry into a recursive level; ok() is false once a limit is passed.
class NestingGuard
{
public:
    NestingGuard()
    {
        // A level called on its own starts afresh; translate() counts the whole program.
        if (nestingDepth == 0 && !translating) {
            stepCount = 0;
            limitHit = false;
        }
        ++nestingDepth;
        // The 101st open level or the 200001st counted call sets the flag. The depth is raised
        // before the test, so the destructor balances it in either case.
        if (nestingDepth > RInfix2PostfixConverter::dfltMaxDepth || ++stepCount > RInfix2PostfixConverter::dfltMaxSteps)
            limitHit = true;
    }
    ~NestingGuard() { --nestingDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool ok() const { return !limitHit; }
};

bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    const ushort u = c.unicode();
    return u >= '0' && u <= '9';
}

// Positions outside the text compare as false, so the levels can probe at its end without checking
// the length first.
bool charAt(const QString& text, int pos, char c)
{
    return pos >= 0 && pos < text.length() && text.at(pos) == QLatin1Char(c);
}

// Steps over the exact characters of word at pos; false (pos unchanged) on a mismatch.
bool matchWord(const QString& text, int& pos, const char* word)
{
    int p = pos;
    for (const char* w = word; *w; ++w, ++p)
        if (!charAt(text, p, *w))
            return false;
    pos = p;
    return true;
}

// The name is matched in the infix text and postfix is written after the argument. They differ
// where one function takes several postfix steps: "log(x)" becomes " %x ln 0.4342945 *".
struct FunctionName
{
    const char* name;
    const char* postfix;
};

// Tried in this order; "log" is the decimal logarithm through the natural one.
const FunctionName oneArgFunctions[] = {
    {"sqrt", "sqrt"},     {"ln", "ln"},         {"exp", "exp"},       {"sin", "sin"},
    {"cos", "cos"},       {"tan", "tan"},       {"cot", "cot"},       {"arcsin", "arcsin"},
    {"arccos", "arccos"}, {"arctan", "arctan"}, {"arccot", "arccot"}, {"int", "int"},
    {"abs", "abs"},       {"floor", "floor"},   {"ceil", "ceil"},     {"log", "ln 0.4342945 *"},
};

const char* const twoArgFunctions[] = {"min", "max"};

// Comparison operators, two-character ones first so that they win.
const char* const comparisons[] = {"==", "!=", "<=", ">=", "<", ">"};

} // namespace

QString RInfix2PostfixConverter::translate(const QString& text)
{
    QString prepared = text;
    // Powers become one character first: left as "**", the product level would take the first star
    // as a multiplication and find no operand at the second.
    prepared.replace(QLatin1String("**"), QLatin1String("^"));
    prepared.remove(QLatin1Char('\r'));
    prepared.remove(QLatin1Char('\n'));
    prepared.remove(QLatin1Char('\t'));
    prepared.remove(QLatin1Char(' '));

    nestingDepth = 0;
    stepCount = 0;
    limitHit = false;
    translating = true;
    int pos = 0;
    QString result = program(prepared, pos);
    translating = false;
    // A reading that stops early is refused too: "1+2)" yields text for "1+2" but leaves pos at
    // the parenthesis. limitHit is tested on its own because some text may still come back after
    // the limit cut a branch short.
    if (result.isEmpty() || limitHit || pos != prepared.length())
        return QString();
    result.replace(QLatin1String("^"), QLatin1String("**"));
    return result;
}

// For example "#1[0,10];x=#1*2;x+1" gives " 0 10 #1 RANGE #1 2 * =%x %x 1 +". The ranges have to
// come before the first assignment, because rangeOp() is not tried again once assignOp() has had
// its turn.
QString RInfix2PostfixConverter::program(const QString& text, int& pos)
{
    const int start = pos;
    QString result;
    // A statement that is not closed by ";" would be lost; the whole program is refused instead.
    const Level statements[] = {rangeOp, assignOp};
    for (Level statement : statements) {
        for (;;) {
            const QString part = statement(text, pos);
            if (part.isEmpty())
                break;
            if (!charAt(text, pos, ';')) {
                pos = start;
                return QString();
            }
            ++pos;
            result += QLatin1Char(' ') + part;
        }
    }
    // A program without its expression leaves no value; refused here rather than by the compiler.
    const QString expression = exprOp(text, pos);
    if (expression.isEmpty()) {
        pos = start;
        return QString();
    }
    return result + QLatin1Char(' ') + expression;
}

QString RInfix2PostfixConverter::rangeOp(const QString& text, int& pos)
{
    const int start = pos;
    const QString variable = variableOp(text, pos);
    // Without a bracket nothing is consumed, which lets program() read the same text as an
    // assignment or as the closing expression.
    if (variable.isEmpty() || !charAt(text, pos, '[')) {
        pos = start;
        return QString();
    }
    ++pos;
    const QString minimum = numberOp(text, pos);
    if (!charAt(text, pos, ',')) {
        pos = start;
        return QString();
    }
    ++pos;
    const QString maximum = numberOp(text, pos);
    if (!charAt(text, pos, ']')) {
        pos = start;
        return QString();
    }
    ++pos;
    // An omitted limit is replaced by a huge one: "#1[,10]" gives "-1e99 10 #1 RANGE".
    return (minimum.isEmpty() ? QStringLiteral("-1e99") : minimum) + QLatin1Char(' ')
        + (maximum.isEmpty() ? QStringLiteral("1e99") : maximum) + QLatin1Char(' ') + variable
        + QLatin1String(" RANGE");
}

// The target follows the value as a single token: "x=2*y" gives "2 %y * =%x".
QString RInfix2PostfixConverter::assignOp(const QString& text, int& pos)
{
    const int start = pos;
    const QString variable = variableOp(text, pos);
    if (variable.isEmpty() || !charAt(text, pos, '=')) {
        pos = start;
        return QString();
    }
    ++pos;
    return exprOp(text, pos) + QLatin1String(" =") + variable;
}

// After a complete if-then-else nothing more is read at this level, so calculating with its result
// takes parentheses, as in "(if(a>1)then(2)else(3))+1".
QString RInfix2PostfixConverter::exprOp(const QString& text, int& pos)
{
    const int start = pos;
    const QString ifThenElse = ifThenElseOp(text, pos);
    if (!ifThenElse.isEmpty())
        return ifThenElse;
    pos = start;
    return translateTerm(text, pos, QStringLiteral("+-"), productOp);
}

// The three parts are written in source order before IFTE: "if(#1>0)then(1)else(2)" gives " #1 0 >
// 1 2 IFTE". Keywords are matched together with their parentheses, which relies on translate()
// having removed the spaces.
QString RInfix2PostfixConverter::ifThenElseOp(const QString& text, int& pos)
{
    const int start = pos;
    if (!matchWord(text, pos, "if(")) {
        pos = start;
        return QString();
    }
    const QString condition = translateTerm(text, pos, QStringLiteral("|"), andOp);
    if (!matchWord(text, pos, ")then(")) {
        pos = start;
        return QString();
    }
    const QString thenValue = exprOp(text, pos);
    if (!matchWord(text, pos, ")else(")) {
        pos = start;
        return QString();
    }
    const QString elseValue = exprOp(text, pos);
    if (!matchWord(text, pos, ")")) {
        pos = start;
        return QString();
    }
    return QLatin1Char(' ') + condition + QLatin1Char(' ') + thenValue + QLatin1Char(' ') + elseValue
        + QLatin1String(" IFTE");
}

// Or binds weaker than and: "a>1|b>1&c>1" gives "%a 1 > %b 1 > %c 1 > & |".
QString RInfix2PostfixConverter::orOp(const QString& text, int& pos)
{
    return translateTerm(text, pos, QStringLiteral("|"), andOp);
}

QString RInfix2PostfixConverter::andOp(const QString& text, int& pos)
{
    return translateTerm(text, pos, QStringLiteral("&"), booleanOp);
}

// An opening parenthesis may start an operand or a whole condition, so a comparison is tried first
// and the other forms start over from the same place. For "(a>1)" exprOp() meets ">" where it
// needs ")", and the text is read again as a condition. The step limit bounds this repeated
// reading.
QString RInfix2PostfixConverter::booleanOp(const QString& text, int& pos)
{
    const NestingGuard guard;
    const int start = pos;
    if (!guard.ok())
        return QString();

    const QString left = exprOp(text, pos);
    if (!left.isEmpty()) {
        for (const char* op : comparisons) {
            if (matchWord(text, pos, op)) {
                const QString right = exprOp(text, pos);
                if (!right.isEmpty())
                    return left + QLatin1Char(' ') + right + QLatin1Char(' ') + QLatin1String(op);
                break;
            }
        }
    }
    pos = start;
    // The negation covers a whole comparison, not just its left side: "!x>1" gives "%x 1 > !".
    if (charAt(text, pos, '!')) {
        ++pos;
        const QString term = booleanOp(text, pos);
        if (!term.isEmpty())
            return term + QLatin1String(" !");
        pos = start;
    }
    if (charAt(text, pos, '(')) {
        ++pos;
        const QString condition = translateTerm(text, pos, QStringLiteral("|"), andOp);
        if (!condition.isEmpty() && charAt(text, pos, ')')) {
            ++pos;
            return condition;
        }
    }
    pos = start;
    return QString();
}

QString RInfix2PostfixConverter::sumOp(const QString& text, int& pos)
{
    return translateTerm(text, pos, QStringLiteral("+-"), productOp);
}

QString RInfix2PostfixConverter::productOp(const QString& text, int& pos)
{
    return translateTerm(text, pos, QStringLiteral("*/"), exponentOp);
}

QString RInfix2PostfixConverter::exponentOp(const QString& text, int& pos)
{
    return translateTerm(text, pos, QStringLiteral("^"), termOp);
}

// Reads one operand with an optional sign. Postfix has no sign of its own here, so a minus is
// written as a subtraction from zero: "-x" gives "0 %x -".
QString RInfix2PostfixConverter::termOp(const QString& text, int& pos)
{
    const NestingGuard guard;
    const int start = pos;
    if (!guard.ok())
        return QString();

    bool negate = false;
    if (charAt(text, pos, '-')) {
        negate = true;
        ++pos;
    } else if (charAt(text, pos, '+')) {
        ++pos;
    }

    QString operand;
    if (charAt(text, pos, '(')) {
        ++pos;
        operand = exprOp(text, pos);
        if (!charAt(text, pos, ')')) {
            pos = start;
            return QString();
        }
        ++pos;
    } else {
        // A moved pos, not the returned text, tells whether a reader matched. The readers leave it
        // alone on failure, so the next one starts at the same place.
        int from = pos;
        operand = functionCall(text, pos);
        if (pos == from)
            operand = variableOp(text, pos);
        if (pos == from)
            operand = numberOp(text, pos);
    }

    if (negate)
        return QLatin1String("0 ") + operand + QLatin1String(" -");
    if (operand.isEmpty())
        pos = start;
    return operand;
}

// Works on a copy of pos and stores it only after the closing parenthesis, so a broken call
// consumes nothing. "max(a,2)" gives " %a 2 max".
QString RInfix2PostfixConverter::functionCall(const QString& text, int& pos)
{
    for (const FunctionName& function : oneArgFunctions) {
        int p = pos;
        if (!matchWord(text, p, function.name) || !matchWord(text, p, "("))
            continue;
        // Arguments are read as sums and not through exprOp(), so a conditional argument needs a
        // second pair of parentheses.
        const QString argument = translateTerm(text, p, QStringLiteral("+-"), productOp);
        if (argument.isEmpty() || !matchWord(text, p, ")"))
            return QString();
        pos = p;
        return QLatin1Char(' ') + argument + QLatin1Char(' ') + QLatin1String(function.postfix);
    }
    for (const char* name : twoArgFunctions) {
        int p = pos;
        if (!matchWord(text, p, name) || !matchWord(text, p, "("))
            continue;
        const QString first = translateTerm(text, p, QStringLiteral("+-"), productOp);
        if (first.isEmpty() || !matchWord(text, p, ","))
            return QString();
        const QString second = translateTerm(text, p, QStringLiteral("+-"), productOp);
        if (second.isEmpty() || !matchWord(text, p, ")"))
            return QString();
        pos = p;
        return QLatin1Char(' ') + first + QLatin1Char(' ') + second + QLatin1Char(' ') + QLatin1String(name);
    }
    return QString();
}

// A name starting with a letter gets a "%" in front, so "x" and "%x" both come out as "%x", while
// "#1" stays as it is.
QString RInfix2PostfixConverter::variableOp(const QString& text, int& pos)
{
    if (pos >= text.length())
        return QString();
    const QChar first = text.at(pos);
    if (first != QLatin1Char('#') && first != QLatin1Char('%') && !isAsciiLetter(first))
        return QString();
    int p = pos + 1;
    while (p < text.length() && (isAsciiLetter(text.at(p)) || isAsciiDigit(text.at(p))))
        ++p;
    if (charAt(text, p, '('))
        return QString(); // a function name
    const QString token = text.mid(pos, p - pos);
    pos = p;
    return isAsciiLetter(first) ? QLatin1Char('%') + token : token;
}

// Exponents may be marked by D or E in either case and come out as "e": "2.5D-3" gives "2.5e-3",
// the digits after the sign being read by the recursive call.
QString RInfix2PostfixConverter::numberOp(const QString& text, int& pos)
{
    const int start = pos;
    while (pos < text.length() && (isAsciiDigit(text.at(pos)) || text.at(pos) == QLatin1Char('.')))
        ++pos;
    QString number = text.mid(start, pos - start);
    if (number.isEmpty() || pos >= text.length())
        return number;
    const QChar c = text.at(pos);
    if (c != QLatin1Char('D') && c != QLatin1Char('E') && c != QLatin1Char('d') && c != QLatin1Char('e'))
        return number;
    ++pos;
    QString sign;
    if (charAt(text, pos, '+') || charAt(text, pos, '-'))
        sign = text.at(pos++);
    return number + QLatin1Char('e') + sign + numberOp(text, pos);
}

// Appending to left at each step groups from the left, for powers too: "8-3-2" gives "8 3 - 2 -"
// and "2^3^2" gives "2 3 ^ 2 ^".
QString RInfix2PostfixConverter::translateTerm(const QString& text, int& pos, const QString& ops, Level level)
{
    const int start = pos;
    QString left = level(text, pos);
    if (left.isEmpty())
        return left;
    while (pos < text.length() && ops.contains(text.at(pos))) {
        const QChar op = text.at(pos);
        ++pos;
        const QString right = level(text, pos);
        // An operator without a right operand voids the operands already read, so "1+" is no
        // expression at all.
        if (right.isEmpty()) {
            pos = start;
            return QString();
        }
        left += QLatin1Char(' ') + right + QLatin1Char(' ') + op;
    }
    return left;
}
