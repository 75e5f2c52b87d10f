#include "derived/RMacro.h"

#include "collection/QELQualityFlagSet.h"
#include "derived/RDrvdVariable.h"
#include "util/TextDecoding.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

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

const char* const fileRuler = ">|--->----------------------------------------------------------|>--|";
const char* const moreThanOneValue = "The expression leaves more than one value remaining on the stack.";

// Label lines and input lines hold at most this many bytes of text.
constexpr int labelBytes = 59;
// Macro files are small texts; anything larger is no macro file.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;

char goodQelFlag()
{
    static const char flag = QELQualityFlagSet(QELQualityFlagSet::QEL).goodQfVal();
    return flag;
}

// The leading integer of a text as a C reader takes it; 0 when none can be read.
long long leadingInteger(const QString& text, bool* found = nullptr)
{
    int i = 0;
    bool negative = false;
    if (i < text.length() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    long long value = 0;
    bool any = false;
    for (; i < text.length() && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9'; ++i) {
        any = true;
        value = std::min<long long>(value * 10 + (text.at(i).unicode() - '0'), 1LL << 40);
    }
    if (found)
        *found = any;
    return negative ? -value : value;
}

// UTF-8 bytes of text cut to at most maxBytes without splitting a character.
QByteArray utf8Cut(const QString& text, int maxBytes)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    int end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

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
    explicit LineReader(const QByteArray& bytes) : data(bytes) { }
    bool next(QByteArray& line)
    {
        if (pos >= data.size())
            return false;
        int end = data.indexOf('\n', pos);
        end = (end < 0) ? data.size() : end + 1;
        line = data.mid(pos, end - pos);
        pos = end;
        return true;
    }
    QByteArray rest() const { return data.mid(pos); }

private:
    const QByteArray& data;
    int pos = 0;
};

} // namespace

RMacro::RMacro()
{
    clear();
}

RMacro::RMacro(const QString& name, const QString& units, const QString& description, const QString& expression,
               int decimalCount, const QStringList& inputLabels, QEL::Status& status, QString& message)
{
    clear();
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

QEL::Status RMacro::compile(QString& message)
{
    message.clear();
    memory.clear();
    memoryFlags.clear();
    opcodes.clear();
    operands.clear();
    compiled = false;

    QString text = expression;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QStringList tokens = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int n = tokens.size();
    tokenCount = n;
    cellT = n;
    cellD = n + 1;
    cellX = n + 2;
    cellY = n + 3;
    cellH = n + 4;
    inputBase = n + 10;
    const char good = goodQelFlag();
    memory.assign(2 * n + 20, 0.0);
    memoryFlags.assign(2 * n + 20, good);

    if (n == 0) {
        message = QLatin1String(moreThanOneValue);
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
    QHash<int, Range> ranges;
    QHash<QString, int> localCells;
    std::vector<PushGroup> pushGroups;
    int nextFreeCell = 0;
    int depth = 0;
    int maxDepth = 0;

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
    const auto pushCell = [&](int cell) {
        pushGroups.push_back({opcodes.size(), operands.size(), cell});
        const auto range = ranges.constFind(cell);
        if (range != ranges.constEnd()) {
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
        if (token.startsWith(QLatin1Char('#'))) {
            const long long k = leadingInteger(token.mid(1));
            // Inputs below 0 would reach the placeholders; huge ones would claim the memory.
            if (k < 0 || k > dfltMaxInput)
                return unrecognized(i);
            cell = inputBase + static_cast<int>(k);
            if (cell >= static_cast<int>(memory.size())) {
                memory.resize(cell + 1, 0.0);
                memoryFlags.resize(cell + 1, good);
            }
        } else if (token.startsWith(QLatin1Char('%'))) {
            cell = placeholderCell(token);
            if (cell < 0) {
                auto local = localCells.constFind(token);
                cell = (local != localCells.constEnd()) ? *local : (localCells[token] = nextFreeCell++);
            }
        }
        if (cell >= 0) {
            pushCell(cell);
            continue;
        }

        bool isNumber = false;
        const double value = token.toDouble(&isNumber);
        if (isNumber) {
            memory[nextFreeCell] = value;
            pushCell(nextFreeCell++);
            continue;
        }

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
            ranges[variable.cell] = {minimum.cell, maximum.cell};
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
        if (op->operandCount > depth)
            return tooFewParameters(token);
        opcodes.push_back(op->opcode);
        pushGroups.clear();
        depth = depth - op->operandCount + 1;
    }

    if (depth != 1) {
        message = QLatin1String(moreThanOneValue);
        return QEL::MacroErr;
    }
    valueStack.assign(std::max(maxDepth, 1), 0.0);
    flagStack.assign(std::max(maxDepth, 1), good);
    compiled = true;
    return QEL::NoErr;
}

namespace {

// The value of a one-operand function of a present x; false when x lies outside its domain.
inline bool oneArgResult(int opcode, double x, double& result)
{
    switch (opcode) {
    case OpExp:
        result = std::exp(x);
        return true;
    case OpLn:
        result = std::log(x);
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
        return b != 0;
    case OpPower:
        result = std::pow(a, b);
        return true;
    case OpMin:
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
    return opcode == OpNot || (opcode >= OpEqual && opcode <= OpOr);
}

} // namespace

void RMacro::push(double value, char flag)
{
    valueStack[stackSize] = value;
    flagStack[stackSize] = flag;
    ++stackSize;
}

double RMacro::evaluate(char& flag, double missingValue, char goodFlag, char missingFlag)
{
    stackSize = 0;
    flag = missingFlag;
    if (!compiled)
        return missingValue;

    // Local pointers: the flag writes through char would otherwise force every member to be reloaded.
    double* const cells = memory.data();
    char* const cellFlags = memoryFlags.data();
    double* const values = valueStack.data();
    char* const flags = flagStack.data();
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
            const bool outside = value < cells[operand[0]] || value > cells[operand[1]];
            operand += 3;
            if (outside)
                return missingValue;
            break;
        }
        case OpIfThenElse: {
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
                flags[top - 1] = std::max(flags[top - 1], flags[top]);
            }
            break;
        }
        }
    }
    stackSize = top;
    if (top != 1)
        return missingValue;
    flag = flags[0];
    return values[0];
}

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

bool RMacro::isFileHeaderValid(const QByteArray& line)
{
    if (!line.startsWith("QEL4."))
        return false;
    int i = 5;
    long version = 0;
    for (; i < line.size() && line.at(i) >= '0' && line.at(i) <= '9' && version < 2; ++i)
        version = version * 10 + (line.at(i) - '0');
    return i > 5 && version < 2;
}

QEL::Status RMacro::write(const QString& path)
{
    const bool extended = expression.contains(QLatin1String("abs")) || expression.contains(QLatin1String("=%"));
    QByteArray bytes = extended ? QByteArray("QEL4.1 Macro\n") : QByteArray("QEL4.0 Macro\n");
    if (!description.isEmpty())
        bytes += description.toUtf8() + '\n';
    bytes += QByteArray(fileRuler) + '\n';

    QString label = name;
    if (!units.isEmpty())
        label += QStringLiteral(" [") + units + QLatin1Char(']');
    bytes += QByteArray(5, ' ') + leftAligned(utf8Cut(label, labelBytes), 60) + " 8." + QByteArray::number(decimalCount)
        + '\n';
    for (int i = 0; i < inputLabels.size(); ++i)
        bytes
            += '#' + QByteArray::number(i + 1) + "   " + leftAligned(utf8Cut(inputLabels.at(i), labelBytes), 60) + '\n';
    bytes += '\n';
    bytes += expression.toUtf8();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QEL::FileOpenErr;
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QEL::FileWriteErr;
    modified = false;
    return QEL::NoErr;
}

QEL::Status RMacro::read(const QString& path)
{
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QEL::FileOpenErr;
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
        if (!lines.next(line))
            return QEL::FileReadErr;
        if (line.contains(">|--->"))
            break;
        text += line;
    }
    chopLineEnd(text);
    description = decodedUtf8OrLatin1(text);

    if (!lines.next(line))
        return QEL::FileReadErr;
    {
        // "%d.%d" from column 65: the field width (always 8) and the decimal count.
        const QByteArray numbers = line.mid(65).trimmed();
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
        leadingInteger(QString::fromLatin1(line.mid(1, 2)), &found);
        if (!found)
            return QEL::FileReadErr;
        inputLabels.append(decodedUtf8OrLatin1(line.mid(5).trimmed()));
        if (!lines.next(line))
            return QEL::FileReadErr;
    }

    // The written program carries no line end of its own, so the rest is kept as it is.
    expression = decodedUtf8OrLatin1(lines.rest());
    modified = false;
    return QEL::NoErr;
}
