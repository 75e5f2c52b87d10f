/*
 * Compiles a postfix calculator program into flat lists of opcodes and cell operands, runs it for
 * one sample or for long arrays of samples, and reads and writes the text files that hold such
 * programs. compile lays out the memory cells and must succeed before a run gives anything but the
 * missing value; inputs are set after it, since it resets the cells. evaluate walks the opcodes
 * with a value stack and a parallel flag stack. evaluateBlock runs the same opcodes on 256 samples
 * at a time and falls back to evaluate where cells carry values between samples. Both paths must
 * agree on results, failures and the cell contents left behind.
 */
#include "derived/RMacro.h"

#include "collection/DataValues.h"
#include "collection/QELQualityFlagSet.h"
#include "derived/RDrvdVariable.h"
#include "util/RSaveFile.h"
#include "util/TextDecoding.h"
#include "util/VectorBuilds.h"
#include "util/VectorMath.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The numbers matter beyond being distinct: failsOnMissing tests OpEqual to OpOr as one range, and
// evaluate's default branch takes what is left between OpAdd and OpOr as two-operand operators. A
// new opcode placed inside these ranges takes on that behaviour.
enum Opcode {
    OpAdd = 1,
    OpSubtract = 2,
    OpMultiply = 3,
    OpDivide = 4,
    OpPower = 5,
    OpExp = 6,
    OpLn = 7,
    OpSqrt = 8,
    OpSin = 9,
    OpCos = 10,
    OpAbs = 11,
    OpMin = 12,
    OpMax = 13,
    OpPush = 14,
    OpAssign = 15,
    OpInt = 16,
    OpFloor = 17,
    OpCeil = 18,
    OpRangeCheck = 19,
    OpEqual = 20,
    OpLessEqual = 21,
    OpGreaterEqual = 22,
    OpNotEqual = 23,
    OpLess = 24,
    OpGreater = 25,
    OpAnd = 26,
    OpOr = 27,
    OpNot = 28,
    OpIfThenElse = 29,
    OpCot = 30,
    OpTan = 31,
    OpArccos = 32,
    OpArccot = 33,
    OpArcsin = 34,
    OpArctan = 35,
    OpIsPresent = 36
};

struct Operator
{
    const char* token;
    int opcode;
    int operandCount;
};

// compile compares whole tokens with case, so "<" and "<=" cannot be confused and the order of the
// rows is free. The operand count is what compile checks against the stack depth. Pushes,
// assignments and RANGE have no row, because compile handles them before it looks here.
const Operator operatorTable[] = {
    {"+", OpAdd, 2},         {"-", OpSubtract, 2},    {"*", OpMultiply, 2},      {"/", OpDivide, 2},
    {"**", OpPower, 2},      {"^", OpPower, 2},       {"exp", OpExp, 1},         {"ln", OpLn, 1},
    {"sqrt", OpSqrt, 1},     {"sin", OpSin, 1},       {"cos", OpCos, 1},         {"abs", OpAbs, 1},
    {"min", OpMin, 2},       {"max", OpMax, 2},       {"int", OpInt, 1},         {"floor", OpFloor, 1},
    {"ceil", OpCeil, 1},     {"==", OpEqual, 2},      {"<=", OpLessEqual, 2},    {">=", OpGreaterEqual, 2},
    {"!=", OpNotEqual, 2},   {"<", OpLess, 2},        {">", OpGreater, 2},       {"&", OpAnd, 2},
    {"|", OpOr, 2},          {"!", OpNot, 1},         {"IFTE", OpIfThenElse, 3}, {"cot", OpCot, 1},
    {"tan", OpTan, 1},       {"arccos", OpArccos, 1}, {"arccot", OpArccot, 1},   {"arcsin", OpArcsin, 1},
    {"arctan", OpArctan, 1}, {"?", OpIsPresent, 1},
};

// Separates the description from the label line in a macro file. write puts out the full ruler,
// while read accepts a line that merely contains its ">|--->" part.
const char* const fileRuler = ">|--->----------------------------------------------------------|>--|";
const char* const moreThanOneValue = "The expression leaves more than one value remaining on the stack.";
// An empty program, or one of statements alone, leaves nothing to return.
const char* const noValue = "The expression leaves no value on the stack.";

// Label lines and input lines hold at most this many bytes of text.
constexpr int labelBytes = 59;
// Macro files are small texts; anything larger is no macro file.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

char goodQelFlag()
{
    // A static local, so the flag set is built once; setBlockInputs can ask for this flag for each
    // input of each sample.
    static const char flag = QELQualityFlagSet(QELQualityFlagSet::QEL).goodQfVal();
    return flag;
}

// The leading integer of a text as a C reader takes it; 0 when none can be read.
long long leadingInteger(const QString& text, bool* found = nullptr)
{
    int i = 0;
    bool negative = false;
    // The sign is consumed even when no digit follows; "-" alone then gives 0 with found false,
    // while "-7" gives -7 and "12ab" gives 12.
    if (i < text.length() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    long long value = 0;
    bool any = false;
    for (; i < text.length() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i) {
        any = true;
        // The cap of 2^40 is applied after each digit, so value * 10 stays far inside 64 bits
        // however long the digit string is. A capped number is still larger than an int can hold,
        // so compile's test against the highest input number rejects it.
        value = std::min<long long>(value * 10 + (text.at(i).unicode() - '0'), 1LL << 40);
    }
    if (found)
        *found = any;
    return negative ? -value : value;
}

// Pads with blanks up to width bytes and never shortens; write cuts its labels to 59 bytes first,
// so a 60-byte field keeps at least one blank at its end.
QByteArray leftAligned(QByteArray bytes, int width)
{
    if (bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

// One final line end off: carriage return + line feed, else one character.
void chopLineEnd(QByteArray& bytes)
{
    if (bytes.endsWith("\r\n"))
        bytes.chop(2);
    else if (!bytes.isEmpty())
        bytes.chop(1);
}

// Unlike chopLineEnd, this takes off all trailing line feeds and carriage returns, and leaves a
// last line without a line end as it is.
QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Reads the lines of a file held in memory, each with its line feed.
class LineReader
{
public:
    // Keeps a reference to the bytes, not a copy, so the array must outlive the reader.
    explicit LineReader(const QByteArray& bytes) : data(bytes) { }
    bool next(QByteArray& line)
    {
        if (pos >= data.size())
            return false;
        int end = data.indexOf('\n', pos);
        // A last line without a line feed runs to the end of the data. Otherwise end is one past
        // the line feed, so the next call starts on the following line.
        end = (end < 0) ? data.size() : end + 1;
        line = data.mid(pos, end - pos);
        pos = end;
        return true;
    }
    // The text after the last line read, without moving on; read takes the expression this way,
    // line ends included.
    QByteArray rest() const { return data.mid(pos); }

private:
    const QByteArray& data;
    int pos = 0;
};

} // namespace

// Leaves the default program text in place but not compiled, so evaluate gives the missing value
// until compile has run.
RMacro::RMacro()
{
    clear();
}

RMacro::RMacro(const QString& name, const QString& units, const QString& description, const QString& expression,
               int decimalCount, const QStringList& inputLabels, QEL::Status& status, QString& message)
{
    clear();
    // The parameters hide the members of the same names, hence this-> on the left of each
    // assignment.
    this->name = name;
    this->units = units;
    this->description = description;
    this->expression = expression;
    this->decimalCount = decimalCount;
    this->inputLabels = inputLabels;
    status = compile(message);
}

RMacro::RMacro(const QString& path, QEL::Status& status, QString& message)
{
    clear();
    message.clear();
    // When the file is missing or cannot be read, the macro stays uncompiled and message names the
    // path. A file that reads well can still fail in compile, which then sets its own message.
    if (!QFile::exists(path) || read(path) != QEL::NoErr) {
        message = QStringLiteral("The macro file cannot be read: ") + path;
        status = QEL::MacroErr;
        return;
    }
    status = compile(message);
}

RMacro::RMacro(const RDrvdVariable* variable, QEL::Status& status, QString& message)
{
    clear();
    message.clear();
    // A null variable is accepted: the defaults from clear remain, and the program "1" is
    // compiled, which gives 1 for every sample.
    if (variable) {
        name = variable->nameLabel(false);
        units = variable->unitLabel(false);
        decimalCount = variable->decimalCount(0);
        expression = variable->sParam(1, QStringLiteral("1\n"));
        setInputVarLabels(variable);
    }
    status = compile(message);
}

int RMacro::setInputVarLabels(const RDrvdVariable* variable)
{
    inputLabels.clear();
    if (!variable)
        return 0;
    // An input whose variable is null adds no label, so the returned count can be smaller than the
    // number of input ids.
    for (int i = 0; i < variable->inputVarIDs().size(); ++i)
        if (const QELVariable* input = variable->inputVar(i))
            inputLabels.append(input->fullLabel(false, false));
    return inputLabels.size();
}

void RMacro::clear()
{
    name = QStringLiteral("New Macro");
    units.clear();
    description.clear();
    expression = QStringLiteral("1\n");
    decimalCount = 2;
    inputLabels.clear();
    modified = false;
    memory.clear();
    memoryFlags.clear();
    // These positions are what compile computes for a program of no tokens: the five placeholder
    // cells at 0 to 4 and the inputs from 10 on.
    tokenCount = 0;
    inputBase = 10;
    cellT = 0;
    cellD = 1;
    cellX = 2;
    cellY = 3;
    cellH = 4;
    opcodes.clear();
    operands.clear();
    compiled = false;
    valueStack.clear();
    flagStack.clear();
    stackSize = 0;
}

// Translates in one pass, tracking the stack depth each step would leave, so that evaluate needs
// no depth checks of its own. For "#1 2 +" the depth goes 1, 2, 1 and two stack entries are
// allocated. On an error, compiled stays false and the partly built lists are not run.
QEL::Status RMacro::compile(QString& message)
{
    message.clear();
    memory.clear();
    memoryFlags.clear();
    opcodes.clear();
    operands.clear();
    compiled = false;

    // Line ends and tabs count as blanks, so a program may be laid out over several lines; tokens
    // must be separated, as "#1 2 +" is three tokens and "#1+2" is one.
    QString text = expression;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int n = tokens.size();
    tokenCount = n;
    // Cells 0 to n-1 take constants and named locals, cells n to n+4 the placeholders, and input
    // #k lies at n+10+k. A token claims at most one new cell, so the locals cannot run into the
    // placeholders. For the three tokens of "#1 2 +", the constant 2 is in cell 0, %t is cell 3
    // and #1 is cell 14.
    cellT = n;
    cellD = n + 1;
    cellX = n + 2;
    cellY = n + 3;
    cellH = n + 4;
    inputBase = n + 10;
    const char good = goodQelFlag();
    // Room for inputs up to #(n+9); a higher input number enlarges both arrays later. Cells start
    // as 0 with a good flag, which is what a local reads before its first assignment.
    memory.assign(2 * n + 20, 0.0);
    memoryFlags.assign(2 * n + 20, good);

    if (n == 0) {
        message = QLatin1String(noValue);
        return QEL::MacroErr;
    }

    struct Range
    {
        int minimumCell;
        int maximumCell;
    };
    // Where each push of a constant or reference (with its range check) begins in the program.
    struct PushGroup
    {
        size_t opcodeStart;
        size_t operandStart;
        int cell;
    };
    // Ranges are looked up by cell when a push is translated, so a RANGE affects the pushes that
    // come after it and not those already translated.
    QHash<int, Range> ranges;
    QHash<QString, int> localCells;
    std::vector<PushGroup> pushGroups;
    int nextFreeCell = 0;
    int depth = 0;
    int maxDepth = 0;

    // Gives one of the five fixed cells, or -1 for another name. The order of the names must match
    // cellT to cellH, because the index is added to cellT.
    const auto placeholderCell = [this](const QString& token) {
        static const char* const names[] = {"%t", "%d", "%x", "%y", "%H"};
        for (int i = 0; i < 5; ++i)
            if (token == QLatin1String(names[i]))
                return cellT + i;
        return -1;
    };
    const auto unrecognized = [&tokens, &message](int index) {
        message = QStringLiteral("Unrecognized pattern: ") + tokens.at(index);
        if (index + 1 < tokens.size())
            message += QStringLiteral("\nUnrecognized part: ") + tokens.mid(index + 1).join(QLatin1Char(' '));
        return QEL::MacroErr;
    };
    const auto tooFewParameters = [&message](const QString& token) {
        message = QStringLiteral("operator ") + token + QStringLiteral(" requires more parameters.");
        return QEL::MacroErr;
    };
    // Translates one push. The group is recorded before a range check is written, so that undoing
    // the group also removes its check.
    const auto pushCell = [&](int cell) {
        pushGroups.push_back({opcodes.size(), operands.size(), cell});
        const auto range = ranges.constFind(cell);
        if (range != ranges.constEnd()) {
            // The check comes before the push, with its operands in the order minimum, maximum,
            // checked cell; evaluate and runBlocks both read them in that order.
            opcodes.push_back(OpRangeCheck);
            operands.push_back(range->minimumCell);
            operands.push_back(range->maximumCell);
            operands.push_back(cell);
        }
        opcodes.push_back(OpPush);
        operands.push_back(cell);
        maxDepth = std::max(maxDepth, ++depth);
    };

    for (int i = 0; i < n; ++i) {
        const QString& token = tokens.at(i);
        int cell = -1;
        // The number after # is read as a leading integer, so "#" alone is input 0. The cell is
        // not tied to the number of input labels; findUndefinedInput is the test for that.
        if (token.startsWith(QLatin1Char('#'))) {
            const long long k = leadingInteger(token.mid(1));
            // Inputs below 0 would reach the placeholders; huge ones would claim the memory.
            if (k < 0 || k > dfltMaxInput)
                return unrecognized(i);
            cell = inputBase + static_cast<int>(k);
            // Both arrays grow together, since a cell's value and flag share one index.
            if (cell >= static_cast<int>(memory.size())) {
                memory.resize(cell + 1, 0.0);
                memoryFlags.resize(cell + 1, good);
            }
        } else if (token.startsWith(QLatin1Char('%'))) {
            cell = placeholderCell(token);
            if (cell < 0) {
                auto local = localCells.constFind(token);
                // The first mention of a local claims the next free cell, and later mentions find
                // the same one.
                cell = (local != localCells.constEnd()) ? *local : (localCells[token] = nextFreeCell++);
            }
        }
        if (cell >= 0) {
            pushCell(cell);
            continue;
        }

        // Numbers are tried before operators, so "-5" is a constant while "-" alone, which is no
        // number, goes on to the table. Each constant gets a cell of its own even when the same
        // number occurs twice.
        bool isNumber = false;
        const double value = token.toDouble(&isNumber);
        if (isNumber) {
            memory[nextFreeCell] = value;
            pushCell(nextFreeCell++);
            continue;
        }

        // "=%a" pops the top of the stack into local %a. The token "==" has to be let through
        // here, because it is the equality operator.
        if (token.startsWith(QLatin1Char('=')) && token != QLatin1String("==")) {
            const QString target = token.mid(1);
            cell = placeholderCell(target);
            if (cell < 0) {
                auto local = localCells.constFind(target);
                cell = (local != localCells.constEnd()) ? *local : (localCells[target] = nextFreeCell++);
            }
            if (depth < 1)
                return tooFewParameters(token);
            opcodes.push_back(OpAssign);
            operands.push_back(cell);
            // Once an assignment has run, the pushes before it are no longer plain trailing
            // pushes, so a later RANGE must not reach back to them. The operator branch clears the
            // groups for the same reason.
            pushGroups.clear();
            --depth;
            continue;
        }

        if (token == QLatin1String("RANGE")) {
            if (operands.size() < 3)
                return unrecognized(i);
            // The three operands must be the last three pushes (groups end at any other step).
            const size_t g = pushGroups.size();
            if (g < 3)
                return tooFewParameters(token);
            const PushGroup& minimum = pushGroups[g - 3];
            const PushGroup& maximum = pushGroups[g - 2];
            const PushGroup& variable = pushGroups[g - 1];
            // RANGE is carried out here and leaves no opcode of its own. In "0 40 #1 RANGE #1 2 *"
            // the three pushes are taken back out of the program, and the cells of 0 and 40 become
            // the limits of #1; the second #1 is then translated as a range check followed by a
            // push.
            ranges[variable.cell] = {minimum.cell, maximum.cell};
            // Cutting back to the start of the minimum's group drops all three pushes together
            // with any range checks written for them. Their constants keep their cells, which the
            // new range refers to.
            opcodes.resize(minimum.opcodeStart);
            operands.resize(minimum.operandStart);
            pushGroups.resize(g - 3);
            depth -= 3;
            continue;
        }

        const Operator* op = nullptr;
        for (const Operator& candidate : operatorTable)
            if (token == QLatin1String(candidate.token)) {
                op = &candidate;
                break;
            }
        if (!op)
            return unrecognized(i);
        // Tested before the opcode is added, so a program that compiles can never take more from
        // the stack than is there.
        if (op->operandCount > depth)
            return tooFewParameters(token);
        opcodes.push_back(op->opcode);
        pushGroups.clear();
        // An operator takes its operands and leaves one result: a two-operand one lowers the depth
        // by 1, a one-operand one keeps it, and IFTE lowers it by 2.
        depth = depth - op->operandCount + 1;
    }

    // Exactly one value must remain. "1 2" ends at depth 2 and "1 =%a" at depth 0; both are
    // refused, each with its own message.
    if (depth != 1) {
        message = QLatin1String(depth < 1 ? noValue : moreThanOneValue);
        return QEL::MacroErr;
    }
    // Sized for the deepest point reached, so evaluate can write its entries without testing for
    // room.
    valueStack.assign(std::max(maxDepth, 1), 0.0);
    flagStack.assign(std::max(maxDepth, 1), good);
    compiled = true;
    return QEL::NoErr;
}

namespace {

// The value of a one-operand function of a present x; false when x lies outside its domain.
inline bool oneArgResult(int opcode, double x, double& result)
{
    // The result is written even where false is returned; callers must then ignore it. Missing
    // values have to be sorted out beforehand, since they would be treated as ordinary numbers
    // here.
    switch (opcode) {
    case OpExp:
        result = vectorMath::exp(x);
        return true;
    case OpLn:
        result = vectorMath::log(x);
        // Written as a negated comparison so that NaN counts as inside the domain and passes
        // through as a NaN result instead of a failure; sqrt, arccos and arcsin treat NaN the same
        // way.
        return !(x <= 0);
    case OpSqrt:
        result = std::sqrt(x);
        return !(x < 0);
    case OpSin:
        result = std::sin(x);
        return true;
    case OpCos:
        result = std::cos(x);
        return true;
    case OpAbs:
        result = std::fabs(x);
        return true;
    case OpInt:
        // Values a 32-bit integer cannot hold (and NaN) give its minimum.
        result = (x > -2147483649.0 && x < 2147483648.0) ? static_cast<double>(static_cast<int>(x)) : -2147483648.0;
        return true;
    case OpFloor:
        result = std::floor(x);
        return true;
    case OpCeil:
        result = std::ceil(x);
        return true;
    case OpNot:
        result = (x == 0) ? 1.0 : 0.0;
        return true;
    case OpCot: {
        const double t = std::tan(x);
        result = 1.0 / t;
        // The cotangent is undefined where the tangent is exactly 0, as at x = 0.
        return t != 0;
    }
    case OpTan:
        result = std::tan(x);
        return true;
    case OpArccos:
        result = std::acos(x);
        return !(x < -1 || x > 1);
    case OpArccot:
        // The branch of the original formula: pi - arctan(-x).
        result = M_PI + std::atan(x);
        return true;
    case OpArcsin:
        result = std::asin(x);
        return !(x < -1 || x > 1);
    case OpArctan:
        result = std::atan(x);
        return true;
    default:
        return false;
    }
}

// The value of a two-operand operator of present a and b; false when it is undefined.
inline bool twoArgResult(int opcode, double a, double b, double& result)
{
    switch (opcode) {
    case OpAdd:
        result = a + b;
        return true;
    case OpSubtract:
        result = a - b;
        return true;
    case OpMultiply:
        result = a * b;
        return true;
    case OpDivide:
        result = a / b;
        // The quotient is computed before the test; for b = 0 it is an infinity or NaN that the
        // false result tells the caller to drop.
        return b != 0;
    case OpPower:
        // A power of one half is the square root, correctly rounded (pow's is within an ulp of it) and a fraction
        // of pow's time; pow's own results stay where the two differ otherwise (-0, -inf, NaN, negative bases).
        result = (b == 0.5 && a > 0) ? std::sqrt(a) : vectorMath::pow(a, b);
        return true;
    case OpMin:
        // Comparisons with NaN are false, so with a NaN operand this gives the second operand, and
        // the maximum below gives the first. Swapping the operands of a comparison would change
        // those results.
        result = (a < b) ? a : b;
        return true;
    case OpMax:
        result = (b > a) ? b : a;
        return true;
    case OpEqual:
        result = (a == b) ? 1.0 : 0.0;
        return true;
    case OpLessEqual:
        result = (a <= b) ? 1.0 : 0.0;
        return true;
    case OpGreaterEqual:
        result = (a >= b) ? 1.0 : 0.0;
        return true;
    case OpNotEqual:
        result = (a != b) ? 1.0 : 0.0;
        return true;
    case OpLess:
        result = (a < b) ? 1.0 : 0.0;
        return true;
    case OpGreater:
        result = (a > b) ? 1.0 : 0.0;
        return true;
    case OpAnd:
        // Any number other than 0 counts as true, and the result is exactly 1 or 0, as for the
        // comparisons.
        result = (a != 0 && b != 0) ? 1.0 : 0.0;
        return true;
    case OpOr:
        result = (a != 0 || b != 0) ? 1.0 : 0.0;
        return true;
    default:
        return false;
    }
}

// Missing operands fail these outright instead of giving a missing result.
inline bool failsOnMissing(int opcode)
{
    // Covers the comparisons, & and |, and !. Arithmetic on a missing value stays missing and can
    // still be turned into a number by a later ? or IFTE, whereas a missing truth value ends the
    // evaluation.
    return opcode == OpNot || (opcode >= OpEqual && opcode <= OpOr);
}

} // namespace

// Does not test for room; compile has sized both stacks for the deepest point of the program.
void RMacro::push(double value, char flag)
{
    valueStack[stackSize] = value;
    flagStack[stackSize] = flag;
    ++stackSize;
}

// Runs the program once on the current cells. missingValue is returned for a failure, such as a
// division by 0 or a value out of its range. A missing value that flows through to the end is
// returned as QEL::missDOUBLE itself. Assignments made before a failure stay in the cells for the
// next call.
double RMacro::evaluate(char& flag, double missingValue, char goodFlag, char missingFlag)
{
    stackSize = 0;
    // Set at the start so that each early return below already carries the missing flag; stackSize
    // likewise stays 0 on those paths.
    flag = missingFlag;
    if (!compiled)
        return missingValue;

    // Local pointers: the flag writes through char would otherwise force every member to be reloaded.
    double* const cells = memory.data();
    char* const cellFlags = memoryFlags.data();
    double* const values = valueStack.data();
    char* const flags = flagStack.data();
    // Operands lie in a list of their own, and each opcode must move this pointer by as many as
    // compile wrote: one for a push or an assignment, three for a range check, none for an
    // operator.
    const int* operand = operands.data();
    int top = 0;
    for (const int opcode : opcodes) {
        switch (opcode) {
        case OpPush: {
            const int cell = *operand++;
            values[top] = cells[cell];
            flags[top] = cellFlags[cell];
            ++top;
            break;
        }
        case OpAssign: {
            const int cell = *operand++;
            --top;
            cells[cell] = values[top];
            cellFlags[cell] = flags[top];
            break;
        }
        case OpRangeCheck: {
            const double value = cells[operand[2]];
            // Limits are inclusive: 40 passes a range of 0 to 40. The limits are read from cells
            // at run time, so they may be locals or inputs as well as constants.
            const bool outside = value < cells[operand[0]] || value > cells[operand[1]];
            operand += 3;
            if (outside)
                return missingValue;
            break;
        }
        case OpIfThenElse: {
            // The entries are condition, then-value and else-value. With 1, 10, 20 the result is
            // 10, and with 0, 10, 20 it is 20. Both branches have been computed by now, so a
            // failure in either has already ended the evaluation, while a missing value in the
            // branch not chosen does no harm.
            top -= 3;
            const double condition = values[top];
            if (condition == QEL::missDOUBLE)
                return missingValue;
            const int chosen = (condition != 0) ? top + 1 : top + 2;
            values[top] = values[chosen];
            flags[top] = flags[chosen];
            ++top;
            break;
        }
        // The one operator that turns a missing value into a number: 0 for missing and 1
        // otherwise, with a good flag in both cases.
        case OpIsPresent:
            values[top - 1] = (values[top - 1] != QEL::missDOUBLE) ? 1.0 : 0.0;
            flags[top - 1] = goodFlag;
            break;
        case OpExp:
        case OpLn:
        case OpSqrt:
        case OpSin:
        case OpCos:
        case OpAbs:
        case OpInt:
        case OpFloor:
        case OpCeil:
        case OpNot:
        case OpCot:
        case OpTan:
        case OpArccos:
        case OpArccot:
        case OpArcsin:
        case OpArctan: {
            // A reference into the stack, so the result replaces the operand. A value overwritten
            // by a function that then fails is not used, as the evaluation returns at once.
            double& x = values[top - 1];
            if (x == QEL::missDOUBLE) {
                if (failsOnMissing(opcode))
                    return missingValue;
                flags[top - 1] = missingFlag;
            } else if (!oneArgResult(opcode, x, x)) {
                return missingValue;
            }
            break;
        }
        default: {
            if (opcode < OpAdd || opcode > OpOr)
                return missingValue;
            --top;
            // The first operand's entry receives the result; the second one, above it, is simply
            // given up by lowering top.
            double& a = values[top - 1];
            const double b = values[top];
            if (a == QEL::missDOUBLE || b == QEL::missDOUBLE) {
                if (failsOnMissing(opcode))
                    return missingValue;
                a = QEL::missDOUBLE;
                flags[top - 1] = missingFlag;
            } else {
                if (!twoArgResult(opcode, a, b, a))
                    return missingValue;
                // The result takes the greater of the two flag characters.
                flags[top - 1] = std::max(flags[top - 1], flags[top]);
            }
            break;
        }
        }
    }
    stackSize = top;
    if (top != 1)
        return missingValue;
    // The flag comes along from the steps that made the value; for a program that only pushes an
    // input it is that input's own flag.
    flag = flags[0];
    return values[0];
}

namespace {

// Samples per block: a block of every stack entry and cell stays in the first-level cache.
constexpr int blockLength = 256;

// A value and a flag for each sample of a block: a stack entry or a cell.
struct Lanes
{
    const double* values;
    const char* flags;
};

// One operator over a block: its operands are the lanes from `in` on; the result goes to out.
using BlockStep = void (*)(int count, const Lanes* in, double* out, char* outFlags, unsigned char* failed,
                           char goodFlag, char missingFlag);

// Operators that call the mathematics library for each sample: their loops skip missing samples, whose
// results are known anyway. The others run without branches, so that the compiler can vectorise them;
// e^x, ln and the power have steps of their own around the array forms of the vector functions.
bool callsLibrary(int opcode)
{
    switch (opcode) {
    case OpSin:
    case OpCos:
    case OpInt:
    case OpFloor:
    case OpCeil:
    case OpCot:
    case OpTan:
    case OpArccos:
    case OpArccot:
    case OpArcsin:
    case OpArctan:
        return true;
    default:
        return false;
    }
}

// The steps write to buffers that none of their operands use.
template<int Op>
void oneArgStep(int count, const Lanes* in, double* __restrict out, char* __restrict outFlags,
                unsigned char* __restrict failed, char, char missingFlag)
{
    const double* __restrict x = in[0].values;
    const char* __restrict xFlags = in[0].flags;
    // Op is a template constant, so one of the two forms is settled when the step is compiled.
    if (callsLibrary(Op)) {
        for (int i = 0; i < count; ++i) {
            const double v = x[i];
            if (v == QEL::missDOUBLE) {
                out[i] = v;
                outFlags[i] = missingFlag;
                // failed is only ever set here and never reset, so a sample that failed in an
                // earlier step stays failed to the end of its block.
                if (failsOnMissing(Op))
                    failed[i] = 1;
            } else {
                double result = v;
                if (!oneArgResult(Op, v, result))
                    failed[i] = 1;
                out[i] = result;
                outFlags[i] = xFlags[i];
            }
        }
        return;
    }
    // The values and the flags in loops of their own, so that GCC vectorises both.
    for (int i = 0; i < count; ++i) {
        const double v = x[i];
        double result = v;
        oneArgResult(Op, v, result);
        // The function is applied to missing samples as well and its result is then discarded,
        // which keeps the loop free of branches; the square root of -1e10 never reaches out.
        out[i] = (v == QEL::missDOUBLE) ? v : result;
    }
    for (int i = 0; i < count; ++i) {
        const double v = x[i];
        const char flag = xFlags[i];
        const unsigned char was = failed[i];
        const bool missing = v == QEL::missDOUBLE;
        double result = v;
        // Computed a second time for its truth value alone. A square root of -4 sets failed, but
        // one of a missing value does not: that sample stays missing and may be tested by a later
        // ?.
        const bool defined = oneArgResult(Op, v, result);
        const bool fails = failsOnMissing(Op) ? (missing | !defined) : (!missing & !defined);
        outFlags[i] = missing ? missingFlag : flag;
        failed[i] = was | static_cast<unsigned char>(fails);
    }
}

template<int Op>
void twoArgStep(int count, const Lanes* in, double* __restrict out, char* __restrict outFlags,
                unsigned char* __restrict failed, char, char missingFlag)
{
    // The operand pushed first is in[0], so for "#1 2 -" a holds #1 and b holds 2.
    const double* __restrict a = in[0].values;
    const double* __restrict b = in[1].values;
    const char* __restrict aFlags = in[0].flags;
    const char* __restrict bFlags = in[1].flags;
    if (callsLibrary(Op)) {
        for (int i = 0; i < count; ++i) {
            const double x = a[i];
            const double y = b[i];
            if (x == QEL::missDOUBLE || y == QEL::missDOUBLE) {
                out[i] = QEL::missDOUBLE;
                outFlags[i] = missingFlag;
                if (failsOnMissing(Op))
                    failed[i] = 1;
            } else {
                double result = 0;
                if (!twoArgResult(Op, x, y, result))
                    failed[i] = 1;
                out[i] = result;
                outFlags[i] = std::max(aFlags[i], bFlags[i]);
            }
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        const double x = a[i];
        const double y = b[i];
        const bool missing = (x == QEL::missDOUBLE) | (y == QEL::missDOUBLE);
        double result = 0;
        const bool defined = twoArgResult(Op, x, y, result);
        const char flag = std::max(aFlags[i], bFlags[i]);
        out[i] = missing ? QEL::missDOUBLE : result;
        outFlags[i] = missing ? missingFlag : flag;
        // Mirrors evaluate: comparisons and logical operators fail on a missing operand, while the
        // arithmetic ones fail only where both operands are present and the result is undefined.
        const bool fails = failsOnMissing(Op) ? (missing || !defined) : (!missing && !defined);
        failed[i] = fails ? 1 : failed[i];
    }
}

// The vector functions take their fast path for ordinary arguments only: samples whose results are not used
// (missing, failed, outside the domain) go in as a harmless argument instead. The arguments are gathered in
// out, which the functions overwrite with the results. Values and flags are written in loops of their own, which
// lets GCC vectorise them.
// One function of one argument over a block, Function giving its domain, a harmless argument inside it, whether
// samples outside it (but not missing) fail, and the vector call.
template<typename Function>
void vectorOneArgStep(int count, const Lanes* in, double* __restrict out, char* __restrict outFlags,
                      unsigned char* __restrict failed, char, char missingFlag)
{
    const double* __restrict x = in[0].values;
    const char* __restrict xFlags = in[0].flags;
    for (int i = 0; i < count; ++i) {
        const double v = x[i];
        // Samples that failed earlier are replaced too, because their lanes may hold anything by
        // now. Their final value is set from failed when the results are written.
        const bool unused = !Function::inDomain(v) | (failed[i] != 0);
        out[i] = unused ? Function::harmless : v;
    }
    Function::apply(out, count);
    for (int i = 0; i < count; ++i) {
        const double v = x[i];
        const double result = out[i];
        out[i] = (v == QEL::missDOUBLE) ? v : result;
    }
    for (int i = 0; i < count; ++i) {
        const double v = x[i];
        const char flag = xFlags[i];
        outFlags[i] = (v == QEL::missDOUBLE) ? missingFlag : flag;
        if constexpr (Function::failsOutsideDomain) {
            const unsigned char was = failed[i];
            // A missing value also lies outside the domain of ln, being -1e10, and has to be
            // excepted here: ln of -3 fails, ln of a missing value is missing.
            failed[i] = was | static_cast<unsigned char>(!Function::inDomain(v) & (v != QEL::missDOUBLE));
        }
    }
}

// Only missing values are kept away from the function. e^x is defined for all numbers, so this
// step never marks a sample as failed.
struct VectorExp
{
    static bool inDomain(double v) { return v != QEL::missDOUBLE; }
    static constexpr double harmless = 0.0;
    static constexpr bool failsOutsideDomain = false;
    static void apply(double* values, int count) { vectorMath::exp(values, values, count); }
};

struct VectorLn
{
    // Not a comparison with > 0: a NaN goes to the function, as its result is NaN.
    static bool inDomain(double v) { return !(v <= 0); }
    static constexpr double harmless = 1.0;
    static constexpr bool failsOutsideDomain = true;
    static void apply(double* values, int count) { vectorMath::log(values, values, count); }
};

// A power of one half with a base above 0 is the square root, as in twoArgResult.
void powerStep(int count, const Lanes* in, double* __restrict out, char* __restrict outFlags, unsigned char* __restrict,
               char, char missingFlag)
{
    const double* __restrict a = in[0].values;
    const double* __restrict b = in[1].values;
    const char* __restrict aFlags = in[0].flags;
    const char* __restrict bFlags = in[1].flags;
    double general = 0;
    for (int i = 0; i < count; ++i) {
        const double x = a[i];
        const double y = b[i];
        // True for a sample that really needs pow: both operands are present, and it is not a root
        // of a positive base. One such sample sends the whole block through the general path.
        const bool power = (x != QEL::missDOUBLE) & (y != QEL::missDOUBLE) & !((y == 0.5) & (x > 0));
        general = power ? 1.0 : general;
    }
    if (general != 0) {
        // Fixed at blockLength entries, so count must not exceed it; runBlocks never passes more.
        double exponents[blockLength];
        for (int i = 0; i < count; ++i) {
            const double x = a[i];
            const double y = b[i];
            const bool power = (x != QEL::missDOUBLE) & (y != QEL::missDOUBLE) & !((y == 0.5) & (x > 0));
            // Samples that do not need pow are computed as 1 to the power of 1, and their result
            // is replaced below.
            out[i] = power ? x : 1.0;
            exponents[i] = power ? y : 1.0;
        }
        vectorMath::pow(out, exponents, out, count);
        for (int i = 0; i < count; ++i) {
            const double x = a[i];
            const double y = b[i];
            const double power = out[i];
            const double root = std::sqrt(x);
            const bool missing = (x == QEL::missDOUBLE) | (y == QEL::missDOUBLE);
            // With a base of 9 and an exponent of 0.5 this takes the root, 3, so a sample gives
            // the same result whichever other samples share its block.
            out[i] = missing ? QEL::missDOUBLE : ((y == 0.5) & (x > 0)) ? root : power;
        }
    } else {
        // Square roots and missing values alone.
        for (int i = 0; i < count; ++i) {
            const double x = a[i];
            const double y = b[i];
            const double root = std::sqrt(x);
            out[i] = ((x == QEL::missDOUBLE) | (y == QEL::missDOUBLE)) ? QEL::missDOUBLE : root;
        }
    }
    for (int i = 0; i < count; ++i) {
        const double x = a[i];
        const double y = b[i];
        const char aFlag = aFlags[i];
        const char bFlag = bFlags[i];
        const bool missing = (x == QEL::missDOUBLE) | (y == QEL::missDOUBLE);
        outFlags[i] = missing ? missingFlag : std::max(aFlag, bFlag);
    }
}

void ifThenElseStep(int count, const Lanes* in, double* __restrict out, char* __restrict outFlags,
                    unsigned char* __restrict failed, char, char)
{
    const double* __restrict condition = in[0].values;
    const double* __restrict thenValues = in[1].values;
    const double* __restrict elseValues = in[2].values;
    const char* __restrict thenFlags = in[1].flags;
    const char* __restrict elseFlags = in[2].flags;
    for (int i = 0; i < count; ++i) {
        const double c = condition[i];
        const bool first = c != 0;
        const double value = first ? thenValues[i] : elseValues[i];
        const char flag = first ? thenFlags[i] : elseFlags[i];
        out[i] = value;
        outFlags[i] = flag;
        // A missing condition is not 0, so the then-value is copied for it, but the sample is
        // marked failed and that value is never delivered.
        failed[i] = (c == QEL::missDOUBLE) ? 1 : failed[i];
    }
}

void isPresentStep(int count, const Lanes* in, double* __restrict out, char* __restrict outFlags, unsigned char*,
                   char goodFlag, char)
{
    const double* __restrict x = in[0].values;
    for (int i = 0; i < count; ++i) {
        out[i] = (x[i] != QEL::missDOUBLE) ? 1.0 : 0.0;
        outFlags[i] = goodFlag;
    }
}

// runBlocks uses operandCount both to follow the depth in its first walk and to find an operator's
// operands when it runs.
struct BlockOperator
{
    BlockStep step;
    int operandCount; // 0 for opcodes that are no operator
};

// The steps of the baseline build and of the AVX2 build, which has the loops of a step compiled into it.
struct BaselineBuild
{
    // The step is a template argument and not a run-time pointer, so its loops can be built into
    // this function and share its target instructions.
    template<BlockStep loops>
    static void step(int count, const Lanes* in, double* out, char* outFlags, unsigned char* failed, char goodFlag,
                     char missingFlag)
    {
        loops(count, in, out, outFlags, failed, goodFlag, missingFlag);
    }
};

#ifdef QUELARA_AVX2_BUILD
struct Avx2Build
{
    template<BlockStep loops>
    QUELARA_AVX2_BUILD static void step(int count, const Lanes* in, double* out, char* outFlags, unsigned char* failed,
                                        char goodFlag, char missingFlag)
    {
        loops(count, in, out, outFlags, failed, goodFlag, missingFlag);
    }
};
#endif

// Pairs an opcode with its block step. The counts must agree with operatorTable, or a block run
// would take different stack entries than evaluate does.
template<typename Build> BlockOperator buildOperator(int opcode)
{
    switch (opcode) {
    case OpAdd:
        return {Build::template step<twoArgStep<OpAdd>>, 2};
    case OpSubtract:
        return {Build::template step<twoArgStep<OpSubtract>>, 2};
    case OpMultiply:
        return {Build::template step<twoArgStep<OpMultiply>>, 2};
    case OpDivide:
        return {Build::template step<twoArgStep<OpDivide>>, 2};
    case OpPower:
        return {Build::template step<powerStep>, 2};
    case OpMin:
        return {Build::template step<twoArgStep<OpMin>>, 2};
    case OpMax:
        return {Build::template step<twoArgStep<OpMax>>, 2};
    case OpEqual:
        return {Build::template step<twoArgStep<OpEqual>>, 2};
    case OpLessEqual:
        return {Build::template step<twoArgStep<OpLessEqual>>, 2};
    case OpGreaterEqual:
        return {Build::template step<twoArgStep<OpGreaterEqual>>, 2};
    case OpNotEqual:
        return {Build::template step<twoArgStep<OpNotEqual>>, 2};
    case OpLess:
        return {Build::template step<twoArgStep<OpLess>>, 2};
    case OpGreater:
        return {Build::template step<twoArgStep<OpGreater>>, 2};
    case OpAnd:
        return {Build::template step<twoArgStep<OpAnd>>, 2};
    case OpOr:
        return {Build::template step<twoArgStep<OpOr>>, 2};
    case OpExp:
        return {Build::template step<vectorOneArgStep<VectorExp>>, 1};
    case OpLn:
        return {Build::template step<vectorOneArgStep<VectorLn>>, 1};
    case OpSqrt:
        return {Build::template step<oneArgStep<OpSqrt>>, 1};
    case OpSin:
        return {Build::template step<oneArgStep<OpSin>>, 1};
    case OpCos:
        return {Build::template step<oneArgStep<OpCos>>, 1};
    case OpAbs:
        return {Build::template step<oneArgStep<OpAbs>>, 1};
    case OpInt:
        return {Build::template step<oneArgStep<OpInt>>, 1};
    case OpFloor:
        return {Build::template step<oneArgStep<OpFloor>>, 1};
    case OpCeil:
        return {Build::template step<oneArgStep<OpCeil>>, 1};
    case OpNot:
        return {Build::template step<oneArgStep<OpNot>>, 1};
    case OpCot:
        return {Build::template step<oneArgStep<OpCot>>, 1};
    case OpTan:
        return {Build::template step<oneArgStep<OpTan>>, 1};
    case OpArccos:
        return {Build::template step<oneArgStep<OpArccos>>, 1};
    case OpArccot:
        return {Build::template step<oneArgStep<OpArccot>>, 1};
    case OpArcsin:
        return {Build::template step<oneArgStep<OpArcsin>>, 1};
    case OpArctan:
        return {Build::template step<oneArgStep<OpArctan>>, 1};
    case OpIsPresent:
        return {Build::template step<isPresentStep>, 1};
    case OpIfThenElse:
        return {Build::template step<ifThenElseStep>, 3};
    default:
        // An operand count of 0 makes runBlocks give up before it runs anything, so the null step
        // is never called.
        return {Build::template step<nullptr>, 0};
    }
}

// The choice between the builds is made at run time, so one program can serve processors with and
// without AVX2.
BlockOperator blockOperator(int opcode)
{
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return buildOperator<Avx2Build>(opcode);
#endif
    return buildOperator<BaselineBuild>(opcode);
}

// A block's results into the caller's arrays, the missing value for the samples that failed.
using ResultStep = void (*)(int count, Lanes result, const unsigned char* failed, double* values, char* flags,
                            double missingValue, char missingFlag);

void resultLoops(int count, Lanes result, const unsigned char* __restrict failed, double* __restrict values,
                 char* __restrict flags, double missingValue, char missingFlag)
{
    const double* __restrict resultValues = result.values;
    const char* __restrict resultFlags = result.flags;
    for (int i = 0; i < count; ++i) {
        const double value = resultValues[i];
        // failed decides alone here. A sample that is missing without having failed keeps
        // QEL::missDOUBLE, just as evaluate returns it.
        values[i] = failed[i] ? missingValue : value;
    }
    for (int i = 0; i < count; ++i) {
        const char flag = resultFlags[i];
        flags[i] = failed[i] ? missingFlag : flag;
    }
}

#ifdef QUELARA_AVX2_BUILD
QUELARA_AVX2_BUILD void resultLoopsAvx2(int count, Lanes result, const unsigned char* failed, double* values,
                                        char* flags, double missingValue, char missingFlag)
{
    resultLoops(count, result, failed, values, flags, missingValue, missingFlag);
}
#endif

ResultStep resultStep()
{
#ifdef QUELARA_AVX2_BUILD
    if (vectorBuilds::avx2())
        return resultLoopsAvx2;
#endif
    return resultLoops;
}

// Input sample i as a double: its value, its packed value converted, or missing.
double inputValue(const RMacro::BlockInput& input, int i)
{
    // An array of doubles takes precedence over packed data; an input with neither counts as
    // missing.
    if (input.values)
        return input.values[i];
    double value = QEL::missDOUBLE;
    if (input.packed)
        DataValues::doubleDataFromRaw(&value, input.packed + static_cast<size_t>(i) * input.packedSize,
                                      input.packedType, 1);
    return value;
}

// A cell as a block sees it: moving views into the caller's arrays for inputs, else a block of working
// memory, filled once with the cell's content, with each block's converted packed input, or written by
// assignments.
struct BlockCell
{
    int cell;
    const RMacro::BlockInput* packedInput; // converted into ownValues block by block
    const double* inputValues;
    const char* inputFlags;
    double* ownValues;
    char* ownFlags;
    Lanes lanes;
    long long lastAssigned; // last sample whose assignment the cell keeps, -1 for none
    double lastValue;
    char lastFlag;
};

} // namespace

// Puts one sample of each input into the cells; inputs[0] is #1, so #0 is not touched.
void RMacro::setBlockInputs(const BlockInput* inputs, int inputCount, int sample)
{
    for (int j = 0; j < inputCount && j < dfltMaxInput; ++j) {
        const size_t cell = static_cast<size_t>(inputBase + j + 1);
        // An input without flags keeps the flag its cell already has, or a good one when the cell
        // does not exist yet.
        const char kept = cell < memoryFlags.size() ? memoryFlags[cell] : goodQelFlag();
        setInputValue(j + 1, inputValue(inputs[j], sample), inputs[j].flags ? inputs[j].flags[sample] : kept);
    }
}

// Gives the same results as calling evaluate for each sample in turn, and leaves the input cells
// holding the last sample.
void RMacro::evaluateBlock(int count, const BlockInput* inputs, int inputCount, double* values, char* flags,
                           double missingValue, char goodFlag, char missingFlag)
{
    if (count <= 0)
        return;
    if (!inputs || inputCount < 0)
        inputCount = 0;
    // Needed before runBlocks: it creates the cells of inputs beyond the current memory, and it
    // stores the missing value for inputs without data, which runBlocks then spreads over a whole
    // block.
    setBlockInputs(inputs, inputCount, 0);
    if (compiled && runBlocks(count, inputs, inputCount, values, flags, missingValue, goodFlag, missingFlag)) {
        setBlockInputs(inputs, inputCount, count - 1);
        return;
    }
    // runBlocks gives up before it changes any cell, so this loop starts from the same memory.
    for (int i = 0; i < count; ++i) {
        setBlockInputs(inputs, inputCount, i);
        values[i] = evaluate(flags[i], missingValue, goodFlag, missingFlag);
    }
}

// Works in three stages: a walk over the program that decides whether blocks are possible, the
// layout of the buffers, and the run itself. False is returned in the first two stages only,
// before results or cells have been written.
bool RMacro::runBlocks(int count, const BlockInput* inputs, int inputCount, double* values, char* flags,
                       double missingValue, char goodFlag, char missingFlag)
{
    // Walk the program once. Programs that would not run to their end, and those that read a cell before
    // assigning it (a value carried from sample to sample), are left to evaluate.
    enum : unsigned char { Read = 1, Assigned = 2, ReadFirst = 4 };
    const int cellCount = static_cast<int>(memory.size());
    std::vector<unsigned char> use(static_cast<size_t>(cellCount), 0);
    // An index past the operands gives -1, which the callers' range tests reject, so an operand
    // list that is too short ends in false and not in a read outside it.
    const auto cellAt = [&](size_t n) { return n < operands.size() ? operands[n] : -1; };
    const auto read = [&](int cell) {
        if (cell < 0 || cell >= cellCount)
            return false;
        // Order counts: a read marks the cell as read first unless an assignment has come before
        // it in the program. In "%s #1 + =%s %s" the local %s is read first and then assigned, a
        // running sum, which needs the samples one by one.
        use[cell] |= (use[cell] & Assigned) ? Read : Read | ReadFirst;
        return true;
    };
    size_t operand = 0;
    int depth = 0;
    int maxDepth = 0;
    for (const int opcode : opcodes) {
        if (opcode == OpPush) {
            if (!read(cellAt(operand++)))
                return false;
            ++depth;
        } else if (opcode == OpAssign) {
            const int cell = cellAt(operand++);
            if (cell < 0 || cell >= cellCount || depth < 1)
                return false;
            use[cell] |= Assigned;
            --depth;
        } else if (opcode == OpRangeCheck) {
            // A range check reads its three cells without changing the depth, but the reads count
            // when it comes to values carried between samples.
            for (int n = 0; n < 3; ++n)
                if (!read(cellAt(operand++)))
                    return false;
        } else {
            const int operandCount = blockOperator(opcode).operandCount;
            if (operandCount == 0 || depth < operandCount)
                return false;
            depth -= operandCount - 1;
        }
        maxDepth = std::max(maxDepth, depth);
    }
    if (depth != 1)
        return false;

    const int inputLast = std::min(inputCount, dfltMaxInput);
    const auto inputOf = [&](int cell) {
        // Turns a cell back into its input number; #0 and numbers above inputLast have no caller
        // array and use the cell's stored value.
        const int k = cell - inputBase;
        return (k >= 1 && k <= inputLast) ? &inputs[k - 1] : nullptr;
    };
    std::vector<int> cellIndex(static_cast<size_t>(cellCount), -1);
    std::vector<BlockCell> cells;
    // Two blocks per stack entry, so that a step never writes over its own operand.
    const size_t stackBlocks = 2 * static_cast<size_t>(maxDepth);
    size_t valueBlocks = stackBlocks;
    size_t flagBlocks = stackBlocks;
    for (int cell = 0; cell < cellCount; ++cell) {
        if (!use[cell])
            continue;
        const BlockInput* input = inputOf(cell);
        // An assigned cell must be written before it is read in each sample, and it cannot be an
        // input, because input lanes may point into the caller's constant arrays.
        if ((use[cell] & Assigned) && ((use[cell] & ReadFirst) || input))
            return false;
        const BlockInput* packed = input && !input->values && input->packed ? input : nullptr;
        BlockCell c {cell, packed, input ? input->values : nullptr, input ? input->flags : nullptr, nullptr, nullptr,
                     {nullptr, nullptr}, -1, 0.0, 0};
        valueBlocks += c.inputValues ? 0 : 1;
        flagBlocks += c.inputFlags ? 0 : 1;
        cellIndex[cell] = static_cast<int>(cells.size());
        cells.push_back(c);
    }
    // All buffer pointers are taken after this resize, which may move the memory. The stack's
    // blocks come first, two per entry, followed by one block for each cell that needs its own.
    blockValues.resize(valueBlocks * blockLength);
    blockFlags.resize(flagBlocks * blockLength);
    double* nextValues = blockValues.data() + stackBlocks * blockLength;
    char* nextFlags = blockFlags.data() + stackBlocks * blockLength;
    for (BlockCell& c : cells) {
        if (!c.inputValues) {
            c.ownValues = nextValues;
            nextValues += blockLength;
            // Constants, placeholders and inputs without data are filled once for the whole run.
            // Packed inputs and assigned cells are overwritten in each block before they are read.
            std::fill_n(c.ownValues, blockLength, memory[c.cell]);
            c.lanes.values = c.ownValues;
        }
        if (!c.inputFlags) {
            c.ownFlags = nextFlags;
            nextFlags += blockLength;
            std::fill_n(c.ownFlags, blockLength, memoryFlags[c.cell]);
            c.lanes.flags = c.ownFlags;
        }
    }
    // The block of entry d that its current lanes do not use.
    const auto stackValues = [this](int d, const double* current) {
        // Entry d owns blocks 2d and 2d+1, so entry 1 starts at 512 and 768. When the entry points
        // elsewhere, into a cell or a caller's array, the first of the two is used.
        double* block = blockValues.data() + 2 * static_cast<size_t>(d) * blockLength;
        return block == current ? block + blockLength : block;
    };
    const auto stackFlags = [this](int d, const char* current) {
        char* block = blockFlags.data() + 2 * static_cast<size_t>(d) * blockLength;
        return block == current ? block + blockLength : block;
    };
    std::vector<Lanes> stack(static_cast<size_t>(std::max(maxDepth, 1)));
    unsigned char failed[blockLength];
    std::vector<BlockOperator> steps(opcodes.size(), BlockOperator {nullptr, 0});
    // Looked up once per program step, so the choice of build is not repeated for each block.
    for (size_t step = 0; step < opcodes.size(); ++step)
        steps[step] = blockOperator(opcodes[step]);
    const ResultStep writeResults = resultStep();

    for (int first = 0; first < count; first += blockLength) {
        // The last block may be shorter: 600 samples run as 256, 256 and 88.
        const int n = std::min(blockLength, count - first);
        for (BlockCell& c : cells) {
            if (const BlockInput* packed = c.packedInput)
                DataValues::doubleDataFromRaw(c.ownValues,
                                              packed->packed + static_cast<size_t>(first) * packed->packedSize,
                                              packed->packedType, n);
            // Views into the caller's arrays move on with the block; they are not copied.
            if (c.inputValues)
                c.lanes.values = c.inputValues + first;
            if (c.inputFlags)
                c.lanes.flags = c.inputFlags + first;
        }
        // Failures belong to one block, so the marks start afresh here.
        std::fill_n(failed, n, 0);
        int top = 0;
        const int* next = operands.data();
        for (size_t step = 0; step < opcodes.size(); ++step) {
            const int opcode = opcodes[step];
            if (opcode == OpPush) {
                stack[top++] = cells[cellIndex[*next++]].lanes;
            } else if (opcode == OpAssign) {
                BlockCell& c = cells[cellIndex[*next++]];
                --top;
                // Entries pushed from the cell before keep the values they were pushed with.
                for (int d = 0; d < top; ++d) {
                    // In "%a 3 =%a %a +" with %a assigned before, the first %a on the stack still
                    // points at the cell's block; without the copy it would change to 3 as well.
                    // Values and flags are tested apart, as either may have moved to a block of
                    // the stack already.
                    if (stack[d].values == c.ownValues) {
                        double* copy = stackValues(d, c.ownValues);
                        std::copy_n(c.ownValues, n, copy);
                        stack[d].values = copy;
                    }
                    if (stack[d].flags == c.ownFlags) {
                        char* copy = stackFlags(d, c.ownFlags);
                        std::copy_n(c.ownFlags, n, copy);
                        stack[d].flags = copy;
                    }
                }
                // In "%a =%a" the source is the cell's own block, and there is nothing to copy.
                if (stack[top].values != c.ownValues)
                    std::copy_n(stack[top].values, n, c.ownValues);
                if (stack[top].flags != c.ownFlags)
                    std::copy_n(stack[top].flags, n, c.ownFlags);
                // The cell is left as the last sample that got this far wrote it.
                int last = n - 1;
                while (last >= 0 && failed[last])
                    --last;
                // The test matters when a cell is assigned twice. If sample 99 passes the first
                // assignment and fails before the second, the second one offers sample 98 only,
                // and the value from sample 99 stays, as it would when running sample by sample.
                if (last >= 0 && first + last >= c.lastAssigned) {
                    c.lastAssigned = first + last;
                    c.lastValue = c.ownValues[last];
                    c.lastFlag = c.ownFlags[last];
                }
            } else if (opcode == OpRangeCheck) {
                const double* minimum = cells[cellIndex[next[0]]].lanes.values;
                const double* maximum = cells[cellIndex[next[1]]].lanes.values;
                const double* variable = cells[cellIndex[next[2]]].lanes.values;
                next += 3;
                for (int i = 0; i < n; ++i) {
                    const double v = variable[i];
                    // Comparisons with NaN are false, so NaN passes, as in evaluate. The samples
                    // that fail are still computed by the later steps, and their results are
                    // dropped.
                    failed[i] = (v < minimum[i] || v > maximum[i]) ? 1 : failed[i];
                }
            } else {
                const BlockOperator& op = steps[step];
                top -= op.operandCount;
                // The output avoids the block of the first operand. The other operands belong to
                // higher entries or to cells, whose blocks are separate, so the step reads nothing
                // that it overwrites.
                double* out = stackValues(top, stack[top].values);
                char* outFlags = stackFlags(top, stack[top].flags);
                op.step(n, &stack[top], out, outFlags, failed, goodFlag, missingFlag);
                stack[top] = {out, outFlags};
                ++top;
            }
        }
        const Lanes result = stack[0];
        writeResults(n, result, failed, values + first, flags + first, missingValue, missingFlag);
        if (first + n == count) {
            // Leaves the stack as evaluate would after the last sample: empty when it failed, else
            // holding the one result.
            stackSize = failed[n - 1] ? 0 : 1;
            if (stackSize) {
                valueStack[0] = result.values[n - 1];
                flagStack[0] = result.flags[n - 1];
            }
        }
    }
    // Written back only after the last block, because the blocks work on copies; a cell whose
    // assignment no sample reached keeps its old content.
    for (const BlockCell& c : cells) {
        if (c.lastAssigned >= 0) {
            memory[c.cell] = c.lastValue;
            memoryFlags[c.cell] = c.lastFlag;
        }
    }
    return true;
}

// Takes its operand from scratch[0] and pushes the result on the stack; when it returns false,
// nothing has been pushed.
bool RMacro::calc1arg(int opcode, char missingFlag)
{
    if (isMiss1arg()) {
        if (failsOnMissing(opcode))
            return false;
        push(QEL::missDOUBLE, missingFlag);
        return true;
    }
    double result = 0;
    if (!oneArgResult(opcode, scratch[0], result))
        return false;
    push(result, scratchFlags[0]);
    return true;
}

// As calc1arg, with the first operand in scratch[0] and the second in scratch[1]; the result takes
// the greater of the two flags.
bool RMacro::calc2args(int opcode, char missingFlag)
{
    if (isMiss2args()) {
        if (failsOnMissing(opcode))
            return false;
        push(QEL::missDOUBLE, missingFlag);
        return true;
    }
    double result = 0;
    if (!twoArgResult(opcode, scratch[0], scratch[1], result))
        return false;
    push(result, std::max(scratchFlags[0], scratchFlags[1]));
    return true;
}

bool RMacro::isMiss1arg() const
{
    return scratch[0] == QEL::missDOUBLE;
}

bool RMacro::isMiss2args() const
{
    return isMiss1arg() || scratch[1] == QEL::missDOUBLE;
}

bool RMacro::isMiss3args() const
{
    return isMiss2args() || scratch[2] == QEL::missDOUBLE;
}

// Must follow compile, which moves inputBase with the number of tokens and resets the cells.
// Numbers outside 0 to dfltMaxInput are ignored without notice, and an input the program does not
// mention still gets its cell.
void RMacro::setInputValue(int k, double value, char flag)
{
    if (k < 0 || k > dfltMaxInput)
        return;
    const size_t cell = static_cast<size_t>(inputBase + k);
    if (cell >= memory.size()) {
        memory.resize(cell + 1, 0.0);
        memoryFlags.resize(cell + 1, goodQelFlag());
    }
    memory[cell] = value;
    memoryFlags[cell] = flag;
}

bool RMacro::findUndefinedInput(const QString& expression, int inputCount, long long* number)
{
    // The tokens as compile splits them; "#" alone reads as input 0 there.
    QString text = expression;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        if (!token.startsWith(QLatin1Char('#')))
            continue;
        const long long k = leadingInteger(token.mid(1));
        // Stops at the first input outside 1 to inputCount: with two inputs, "#1 #3 +" gives true
        // and number 3. "#0" is reported as well, although compile accepts it.
        if (k < 1 || k > inputCount) {
            if (number)
                *number = k;
            return true;
        }
    }
    return false;
}

// Accepts "QEL4.0" and "QEL4.1" at the start of the line and refuses "QEL4.2", "QEL4.12" and
// "QEL4." without a digit.
bool RMacro::isFileHeaderValid(const QByteArray& line)
{
    if (!line.startsWith("QEL4."))
        return false;
    int i = 5;
    long version = 0;
    // Reading stops once the number has reached 2, which already settles the answer and keeps a
    // long run of digits from overflowing.
    for (; i < line.size() && line.at(i) >= '0' && line.at(i) <= '9' && version < 2; ++i)
        version = version * 10 + (line.at(i) - '0');
    return i > 5 && version < 2;
}

QEL::Status RMacro::write(const QString& path, QString* failure)
{
    // Programs that contain "abs" or an assignment to a % name are marked 4.1, others 4.0; read
    // accepts both.
    const bool extended = expression.contains(QLatin1String("abs")) || expression.contains(QLatin1String("=%"));
    QByteArray bytes = extended ? QByteArray("QEL4.1 Macro\n") : QByteArray("QEL4.0 Macro\n");
    if (!description.isEmpty())
        bytes += description.toUtf8() + '\n';
    bytes += QByteArray(fileRuler) + '\n';

    QString label = name;
    if (!units.isEmpty())
        label += QStringLiteral(" [") + units + QLatin1Char(']');
    // Five blanks and a field of 60 bytes put the numbers at column 65, where read looks for them;
    // with two decimals the line ends in " 8.2". The cut to labelBytes keeps a long label from
    // pushing them further right.
    bytes += QByteArray(5, ' ') + leftAligned(utf8Cut(label, labelBytes), 60) + " 8." + QByteArray::number(decimalCount)
        + '\n';
    for (int i = 0; i < inputLabels.size(); ++i)
        bytes
            += '#' + QByteArray::number(i + 1) + "   " + leftAligned(utf8Cut(inputLabels.at(i), labelBytes), 60) + '\n';
    // This empty line ends the input labels; read consumes it and takes all that follows as the
    // expression.
    bytes += '\n';
    bytes += expression.toUtf8();

    RSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // Success needs the whole text written and the commit done; on failure, modified stays as it
    // was, and the status tells whether opening or writing failed.
    if (!opened || file.write(bytes) != bytes.size() || !file.commit()) {
        if (failure)
            *failure = file.failureReason();
        return opened ? QEL::FileWriteErr : QEL::FileOpenErr;
    }
    modified = false;
    return QEL::NoErr;
}

QEL::Status RMacro::read(const QString& path)
{
    // The old content is gone even when reading fails, and a failure partway leaves the fields
    // read so far. The expression is not compiled here; the constructor that takes a path does
    // that next.
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QEL::FileOpenErr;
    // Tested before readAll, so an oversized file is never loaded into memory.
    if (file.size() > maxFileSize)
        return QEL::FileReadErr;
    const QByteArray bytes = file.readAll();
    file.close();

    LineReader lines(bytes);
    QByteArray line;
    if (!lines.next(line) || !isFileHeaderValid(line.left(199)))
        return QEL::FileReadErr;

    QByteArray text;
    for (;;) {
        // A file that ends before the ruler is refused; the description may have no lines at all.
        if (!lines.next(line))
            return QEL::FileReadErr;
        if (line.contains(">|--->"))
            break;
        text += line;
    }
    // write adds one line feed after the description, and just that one is removed, so line ends
    // belonging to the description itself are kept.
    chopLineEnd(text);
    description = decodedUtf8OrLatin1(text);

    if (!lines.next(line))
        return QEL::FileReadErr;
    {
        // "%d.%d" from column 65: the field width (always 8) and the decimal count.
        const QByteArray numbers = line.mid(65).trimmed();
        // For "8.2" the width is 8 and the decimal count 2. The width must be a number but is not
        // used further; the decimal count may be followed by other text.
        const int point = numbers.indexOf('.');
        bool widthOk = false;
        bool decimalsOk = false;
        if (point > 0)
            numbers.left(point).toInt(&widthOk);
        const long long decimals = leadingInteger(QString::fromLatin1(numbers.mid(point + 1)), &decimalsOk);
        if (!widthOk || !decimalsOk)
            return QEL::FileReadErr;
        decimalCount = static_cast<int>(decimals);

        QByteArray label = line.left(65).mid(5);
        const int open = label.indexOf('[');
        // "Density [kg/m3]" gives the units "kg/m3" and the name "Density". Without a closing
        // bracket the units run to the end of the field, and without an opening one they stay
        // empty.
        if (open >= 0) {
            const int close = label.indexOf(']', open + 1);
            units = decodedUtf8OrLatin1(label.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed());
            label.truncate(open);
        }
        name = decodedUtf8OrLatin1(label.trimmed());
    }

    if (!lines.next(line))
        return QEL::FileReadErr;
    while (line.startsWith('#')) {
        line = withoutLineEnd(line);
        bool found = false;
        // The number has to be there, but its value is not used: labels are kept in the order of
        // their lines.
        leadingInteger(QString::fromLatin1(line.mid(1, 2)), &found);
        if (!found)
            return QEL::FileReadErr;
        // The label starts at column 5 behind a one-digit number and further right behind a longer
        // one; trimming removes the difference.
        inputLabels.append(decodedUtf8OrLatin1(line.mid(5).trimmed()));
        if (!lines.next(line))
            return QEL::FileReadErr;
    }

    // The written program carries no line end of its own, so the rest is kept as it is.
    expression = decodedUtf8OrLatin1(lines.rest());
    modified = false;
    return QEL::NoErr;
}
