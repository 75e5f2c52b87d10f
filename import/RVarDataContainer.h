#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

// The imported samples of one collection data variable: one entry per sample in
// every array that is used.
class RVarDataContainer
{
public:
    // Counts the values that are not -1e10, or the non-empty texts of a text variable.
    void updateNonMissDataCount();

    std::vector<double> values; // -1e10 missing
    QStringList texts;
    QByteArray flags; // one flag character per sample
    std::vector<double> errors;
    QStringList infoTexts;
    int nonMissDataCount = 0;
    bool hasErrors = false;
    bool hasInfos = false;
};
