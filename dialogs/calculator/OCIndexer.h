#pragma once

#include <QString>

#include <memory>

// The value ranges of a calculator function's inputs and an odometer over all their combinations.
// An input text is one number, or start, step and end separated by colons; position 0 varies
// fastest. Positions must lie in 0 .. n-1.
class OCIndexer
{
public:
    explicit OCIndexer(int n);
    OCIndexer(const OCIndexer&) = delete;
    OCIndexer& operator=(const OCIndexer&) = delete;

    // Parses the text of one input and returns its value count; 0 or less means no value (text not
    // a number, a range running the wrong way, a step of 0, a count beyond the int range).
    int setInputVarProperties(int position, const QString& text);
    // The number of combinations, also kept; 1 without inputs, -1 when the product exceeds the int
    // range.
    int size();
    // All indexes to 0; the values as currentInputValues gives them.
    const double* firstInputValues();
    // The n current values, or null when some index lies outside its range (after the last
    // combination). Never null without inputs.
    const double* currentInputValues();
    // Advances by one combination; false when the last one had been reached.
    bool nextIndex() { return incrementIndex(0); }
    // The same step, starting at the given position instead of position 0.
    bool incrementIndex(int position);
    // nextIndex then currentInputValues; null after the last combination.
    const double* nextInputValues();
    // Each current value in format g with 9 significant digits followed by the separator.
    QString currentInputValuesAsString(const QString& separator) const;

    int inputs() const { return inputCount; }
    int valueCount(int position) const { return valueCounts[position]; }
    double start(int position) const { return startValues[position]; }
    double step(int position) const { return stepValues[position]; }
    double end(int position) const { return endValues[position]; }
    int index(int position) const { return indexes[position]; }

private:
    int combinationCount = 0;
    int inputCount;
    // One element more than inputs, so that an indexer over none still has arrays.
    std::unique_ptr<double[]> startValues;
    std::unique_ptr<double[]> stepValues;
    std::unique_ptr<double[]> endValues;
    std::unique_ptr<int[]> valueCounts;
    std::unique_ptr<int[]> indexes;
    std::unique_ptr<double[]> currentValues;
};
