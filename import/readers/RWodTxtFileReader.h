#pragma once

#include "import/RFileReader.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <vector>

class RImportStation;
class RMessageList;

// Reads World Ocean Database files in the database's native ASCII form: a sequence of cast
// records, each a stream of fixed-form fields wrapped into lines of any length. Every cast with
// levels becomes one station of the World Ocean Database template. Every count a record holds is
// checked against the bytes its own byte count leaves, so a damaged record ends the file instead
// of asking for memory it cannot fill.
class RWodTxtFileReader : public RFileReader
{
public:
    RWodTxtFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);
    ~RWodTxtFileReader() override;

    // The version check, then the import variables of the template.
    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* settings) override;
    bool isAtEnd() const override;
    int permilleRead() const override;
    void performPostReadActions(RMessageList* messages) override;
    bool prepareReadyRead() override;
    // The level count of the next cast with levels; 0 at the end or at a record that cannot be read.
    int readStation(RImportStation* station, RMessageList* messages) override;

    // The next character, with up to two line-break characters in front of it skipped; EOF at the end.
    int nextChar(FILE* f);
    // With readLength, one digit gives the length, else *length is used; that many characters go
    // to buffer (99 at most, no terminator). 1 at the end of the file or for a bad length, else 0.
    int extractChar(FILE* f, int readLength, int* length, char* buffer);
    // Form 0: a counted integer; 1: a scaled number (value v, digits s, t and precision p);
    // 2: D(*totalDigits). A missing marker gives missingValue and zero digit counts. 1 at the end
    // of the file or at a character that cannot stand in a number there, else 0.
    int extractInt(FILE* f, int form, int* totalDigits, int* significantDigits, int* precision, int* value,
                   int missingValue);
    // The first character must be "C" and the file no older than the reference date.
    bool retrieveWodVersion(FILE* f);
    // Reads one record into station; its byte count, 0 when it cannot be read.
    int extractStation(RImportStation* station, RMessageList* messages, int& levelCount);

    static const QDateTime WOD18RefDate;
    static const double tenp[10];
    static const double sdepth[40];
    // Variable code to template data-variable position; -1 for codes without one.
    static const int srcVarIDs[44];
    // The template position of a variable code; -1 for an unknown code.
    static int templatePosition(int code);

    static const QString msgWODNOPEN;
    static const QString msgWODVERSION;

private:
    void closeFile();
    // The bytes of the current record's count not yet read; negative when overrun.
    int64_t remaining() const { return recordBytes - consumed; }
    bool countFits(int64_t count, int64_t bytesEach = 1) const
    {
        return count >= 0 && (count == 0 || (bytesEach <= remaining() / count && count <= remaining()));
    }

    FILE* file = nullptr;
    char versionText[4] = {0, 0, 0, 0};
    int64_t bytesRead = 0;
    // Characters of the current record read so far and its byte count.
    int64_t consumed = 0;
    int64_t recordBytes = 0;
    // Variable codes of the current record, depth (0) first.
    std::vector<int> codes;
};
