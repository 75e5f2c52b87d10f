#pragma once

#include "util/QEL.h"
#include "import/RFileReader.h"
#include "util/RMemArea.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

class QFile;

// One column of a CNV file, from a header line "# name <n> = <short name>: <description>".
class RSeabirdVar
{
public:
    RSeabirdVar() = default;
    // Invalid (index -1, empty texts) when the line does not have that form.
    explicit RSeabirdVar(const QString& line);

    // The depth and pressure short names Sea-Bird writes; case-sensitive.
    bool isDepthOrPressureVar() const;
    bool isValid() const { return index >= 0; }

    int index = -1;
    QString name;
    QString description;
};

// One station to read: a whole cast or one half of a split cast, as rows of the kept data lines.
class RSeabirdCastInfo
{
public:
    enum CastType { Undefined = 0, DownCast = 1, UpCast = 2 };

    RSeabirdCastInfo() = default;
    RSeabirdCastInfo(int number, CastType type, const QString& name, const QDateTime& dateTime, double longitude,
                     double latitude, double bottomDepth, int firstRow, int lastRow);

    // A position and at least one row; with rowCount >= 0 the rows must lie inside it.
    bool isValid(int rowCount) const;

    int number = -1;
    CastType type = Undefined;
    QString name;
    QDateTime dateTime;
    double longitude = QEL::missDOUBLE;
    double latitude = QEL::missDOUBLE;
    double bottomDepth = QEL::missDOUBLE;
    int firstSample = -1;
    int sampleCount = 0;
};

// Sea-Bird CNV files: a header of "#" and "*" lines up to "*END*", then one line of values per scan,
// each right-aligned in a column of fixed width, so that they are read by blanks or, where a value
// fills its column, by the width. Each "* cast" line is a station; a cast may be split at its deepest
// sample, and samples may be averaged into pressure bins. All values are held in memory as doubles,
// one array per column, so that casts are sliced, split and binned without rereading the file.
class RSeabirdFileReader : public RFileReader
{
public:
    // binSize in decibars, 0 for no bin averaging.
    RSeabirdFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath, double binSize,
                       bool splitCasts);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* propertyLabels) override;
    bool isAtEnd() const override;
    int permilleRead() const override;
    // Names the scans that could not be read in the header's columns.
    void performPostReadActions(RMessageList* messages) override;
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;

    // The header value of the lower-cased key, else defaultValue.
    QString metaDataStringByKey(const QString& key, const QString& defaultValue) const;
    QString stationName(int castIndex, int castNumber, int castLineCount) const;
    // The entry for a cast index of the header's comma-separated lists; -1e10 or invalid when absent.
    double longitude(int castIndex) const;
    double latitude(int castIndex) const;
    double bottomDepth(int castIndex) const;
    QDateTime dateTime(int castIndex) const;
    // One cast, or its down- and up-cast halves that share the deepest sample. pressures holds
    // rowCount values (-1e10 missing) or is null when the file has no depth or pressure column.
    QList<RSeabirdCastInfo> parseCastLine(const QString& line, int castIndex, int castLineCount, int rowCount,
                                          const double* pressures, bool split) const;
    // Depths in metres or feet and pressures in psi or kPa to decibars, in place; other names are
    // decibars already.
    static void convertToPressure(int n, double* values, const QString& columnName, double latitude);
    void extractMetaValues(RImportStation* station, const RSeabirdCastInfo* cast);

    const QList<RSeabirdVar>& columns() const { return vars; }
    const RSeabirdVar& depthColumn() const { return depthVar; }
    const QList<RSeabirdCastInfo>& castList() const { return casts; }
    const QMap<QString, QString>& headerValues() const { return metaData; }
    int keptSampleCount() const { return sampleCount; }
    const QString& badValueText() const { return badFlag; }
    // The values of a scan as the header describes them: its highest column number + 1.
    int scanColumnCount() const { return scanColumns; }
    // The width of the data columns shown by the first scan; 0 when they are not of one width.
    int dataColumnWidth() const { return columnWidth; }
    // The line numbers of the scans left out because they hold another number of values.
    const QList<int>& skippedScanLines() const { return skippedLines; }
    // The column's value array, rows kept by prepareReadyRead; null before.
    const double* columnValues(int position) const;

protected:
    // The target collection's comments directory; empty when it has none (no comments file then).
    virtual QString commentsDirPath() const;

private:
    // Reads on after the header to the first scan and the column width; false, with the
    // reason in messages, when the first scan does not hold the header's columns either way.
    bool checkFirstScan(QFile& file, int number, RMessageList* messages);
    // The entry of a header list for castIndex: entry i, the last one when the list is shorter.
    QString listEntry(const QString& key, int castIndex) const;
    double* region(int index) const;

    int headerEndLine = -1;
    int sampleCount = 0;
    int scanColumns = 0;
    int columnWidth = 0;
    QList<int> skippedLines;
    // The value count of each skipped scan.
    QList<int> skippedFieldCounts;
    QString badFlag;
    // The "# start_time" header value without its note; empty when there is none.
    QString startTime;
    RSeabirdVar depthVar;
    // Position of depthVar in vars, -1 without one.
    int depthPosition = -1;
    QStringList castLines;
    QList<RSeabirdVar> vars;
    QList<RSeabirdCastInfo> casts;
    QMap<QString, QString> metaData;
    int currentCast = -1;
    double binSize = 0;
    bool splitCasts = true;
    // Used when the reader runs without an importer.
    RMemArea ownArea;
};
