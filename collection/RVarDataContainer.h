#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

// The imported samples of one data variable: values (numeric variables) or texts (text
// variables), one quality flag per sample, error values while hasErrors is set and info texts
// while hasInfos is set, all indexed by sample. The arrays are contiguous so that the station
// storage copies a variable at once.
class RVarDataContainer
{
public:
    // n missing values and error values, n flags, no texts, count 0; a negative n resets the
    // entries at their current lengths. Info texts and the two has-flags stay.
    void initialize(int n, char flag);
    // Everything emptied, count 0, has-flags off.
    void clear();
    // The count grows for a value other than -1e10.
    void appendValue(double value);
    void appendQfValue(char flag);
    // The error value and info text are taken only while their has-flag is set.
    void appendSampleValues(double value, char flag, double error, const QString& info);
    // Sample i of every list that holds it; the count is left for updateNonMissDataCount.
    void removeAt(int i);
    // Removed from the last listed index to the first.
    void removeAt(const QList<int>& indexes);
    // Drops the first n samples and recounts.
    void removeFromStart(int n);
    // Values other than -1e10 or, where there are more, texts that are not empty: a container
    // of a text variable holds no values beyond the missing ones it was initialised with.
    void updateNonMissDataCount();
    // The larger of the value and the text count.
    int sampleCount() const;
    bool isEmpty() const { return values.empty() && texts.isEmpty(); }

    std::vector<double> values; // -1e10 missing
    QStringList texts;
    QByteArray flags; // one flag character per sample
    std::vector<double> errors;
    QStringList infoTexts;
    int nonMissDataCount = 0;
    bool hasErrors = false;
    bool hasInfos = false;
};
