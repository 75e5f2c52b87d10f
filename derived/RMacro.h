#pragma once

#include "collection/QELVariable.h"
#include "util/QEL.h"

#include <QString>
#include <QStringList>

#include <vector>

class RDrvdVariable;

// A named formula over numbered inputs, per-station placeholders and local
// variables, held as postfix program text, compiled into opcodes and evaluated
// with a value stack and a parallel stack of quality flags.
class RMacro
{
public:
    RMacro();
    // Sets the fields and compiles; status is NoErr or MacroErr with the message.
    RMacro(const QString& name, const QString& units, const QString& description, const QString& expression,
           int decimalCount, const QStringList& inputLabels, QEL::Status& status, QString& message);
    // Reads a ".mac" file and compiles it; a missing or unreadable file gives MacroErr too.
    RMacro(const QString& path, QEL::Status& status, QString& message);
    // The formula of a macro or expression variable: its name, units and decimals with their
    // markup, text parameter 1 as the program and its inputs' labels; compiled.
    RMacro(const RDrvdVariable* variable, QEL::Status& status, QString& message);

    void clear();
    QEL::Status compile(QString& message);
    // Runs the program once; failures give missingValue with missingFlag.
    double evaluate(char& flag, double missingValue, char goodFlag, char missingFlag);
    // One input of evaluateBlock: a value and a flag per sample. Instead of values, packed values of a numeric
    // type, each packedSize bytes, converted to doubles as a station converts them, a block at a time. Without
    // either the input is missing throughout; without flags it keeps the flag its cell has.
    struct BlockInput
    {
        const double* values = nullptr;
        const char* flags = nullptr;
        const char* packed = nullptr;
        QELVariable::ValueType packedType = QELVariable::UNKNOWN;
        int packedSize = 0;
    };
    // Runs the program for count samples with inputs[j] as input j + 1. Values, flags and the cells left
    // behind are those of setInputValue for each input and evaluate, sample after sample; each step of the
    // program runs over a block of samples at a time.
    void evaluateBlock(int count, const BlockInput* inputs, int inputCount, double* values, char* flags,
                       double missingValue, char goodFlag, char missingFlag);
    // Input k (counted from 1) for the next evaluations; negative and absurdly large k are ignored.
    void setInputValue(int k, double value, char flag);

    QEL::Status read(const QString& path);
    // Replaces the file through a temporary one: FileOpenErr or FileWriteErr on failure, failure
    // (when given) then telling why.
    QEL::Status write(const QString& path, QString* failure = nullptr);
    static bool isFileHeaderValid(const QByteArray& line);
    // True when a reference "#n" of the postfix text names no input (n outside 1..inputCount); number
    // then receives the first such n. The compiler gives any such reference a cell of value 0, so that
    // it would compute silently with 0.
    static bool findUndefinedInput(const QString& expression, int inputCount, long long* number);
    // The full labels of the variable's inputs in order, inputs without a variable left out; the number of labels.
    int setInputVarLabels(const RDrvdVariable* variable);

    bool calc1arg(int opcode, char missingFlag);
    bool calc2args(int opcode, char missingFlag);
    bool isMiss1arg() const;
    bool isMiss2args() const;
    bool isMiss3args() const;

    // Highest input number a program may reference.
    static constexpr int dfltMaxInput = 9999;

    QString name;
    QString units;
    QString description;
    QString expression;
    int decimalCount = 2;
    QStringList inputLabels;
    bool modified = false;

    std::vector<double> memory;
    std::vector<char> memoryFlags;
    int tokenCount = 0;
    int inputBase = 10;
    int cellT = 0;
    int cellD = 1;
    int cellX = 2;
    int cellY = 3;
    int cellH = 4;
    std::vector<int> opcodes;
    std::vector<int> operands;
    bool compiled = false;

    // Sized by compile to the deepest stack the program reaches; stackSize entries are in use.
    std::vector<double> valueStack;
    std::vector<char> flagStack;
    int stackSize = 0;
    double scratch[3] = {0, 0, 0};
    char scratchFlags[3] = {0, 0, 0};

private:
    void push(double value, char flag);
    void setBlockInputs(const BlockInput* inputs, int inputCount, int sample);
    bool runBlocks(int count, const BlockInput* inputs, int inputCount, double* values, char* flags,
                   double missingValue, char goodFlag, char missingFlag);

    // Working memory of evaluateBlock, kept for the next call.
    std::vector<double> blockValues;
    std::vector<char> blockFlags;
};
