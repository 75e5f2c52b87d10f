#pragma once

#include "import/RCoreMetaData.h"
#include "import/RFileReader.h"
#include "import/RVarProperties.h"
#include "util/RTextFile.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringRef>

#include <cstdint>
#include <memory>
#include <vector>

class QTextCodec;

// Reader of the program's own spreadsheet exchange files and of generic spreadsheets: a block of
// "//" header lines, one column header line, then one line per sample. Consecutive rows whose
// meta values agree form one station. The SeaDataNet text and WHP exchange readers build on it.
class RSpreadSheetFileReader : public RFileReader
{
public:
    RSpreadSheetFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath,
                           double positionTolerance = 0.1, double timeTolerance = 1.0);
    ~RSpreadSheetFileReader() override;

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* labelProperties) override;
    // The association by name leaves out the columns that the header declares data variables.
    bool autoConnectTargetMetaVars(const QELCollectionInfo* target) override;
    using RFileReader::autoConnectTargetMetaVars;
    bool prepareReadyRead() override;
    bool isAtEnd() const override;
    int readStation(RImportStation* station, RMessageList* messages) override;
    QStringList stationHistory() const override { return historyLines; }
    int permilleRead() const override;
    void performPostReadActions(RMessageList* messages) override;

    // Meta values of the current row into station (its own core meta data when core is null) or
    // into core alone; false when both are null.
    virtual bool extractMetaValues(RMessageList* messages, RImportStation* station, RCoreMetaData* core);
    // Data values of the current row appended to the station; the number that are not missing. A
    // row without any leaves nothing behind.
    virtual int extractDataValues(RImportStation* station);

    // The column count, 0 when the units line has too few entries.
    int setHeaderAndUnitsLines(RMessageList* messages, int headerLine, const QString& headerText, int unitsLine,
                               const QString& unitsText);
    void appendMissingValueIndicator(double value);
    void clearMissingValueIndicators() { missingValues.clear(); }
    const QList<double>& missingValueIndicators() const { return missingValues; }
    void setSeparator(QChar separator) { columnSeparator = separator; }
    QChar separator() const { return columnSeparator; }
    void setEnclosingQuoteStripping(bool on) { textFile->setEnclosingQuoteStripping(on); }
    // The file the analysis reads, with the codec it found; closed between the reader's passes.
    RTextFile* importTextFile() const { return textFile.get(); }
    void setFirstDataLine(int line) { firstDataLine = line; }
    int headerLineNumber() const { return headerLine; }
    int unitsLineNumber() const { return unitsLine; }
    int firstDataLineNumber() const { return firstDataLine; }
    void setStationBreakPrms(double positionTolerance, double timeTolerance);
    bool isGenericSpreadSheet() const { return genericSpreadSheet; }
    const QStringList& columnLabels() const { return labels; }
    const QStringList& columnNameLabels() const { return nameLabels; }
    const QStringList& columnUnitsLabels() const { return unitsLabels; }
    int columnCount() const { return labels.size(); }
    int sampleQfColumn() const { return sampleQfColumnID; }
    int stationQfColumn() const { return stationQfColumnID; }
    const QMap<QString, RVarProperties>& declaredVarProperties() const { return varProperties; }
    QString encodingName() const { return encoding; }

    // The attribute's quoted value; found only at the text's start or after a blank, followed by
    // '="', so that a label naming another attribute is not taken for it.
    static QString attrValue(const QString& text, const QString& name, const QString& dflt);
    // The text before its last "/v" (any case).
    static QString chopVersionSuffix(const QString& text);
    static bool isQfLabel(const QString& label);
    static bool isErrorLabel(const QString& label);
    static bool isInfoLabel(const QString& label);
    static bool isAncillaryLabel(const QString& label);
    static QString qfSchemaName(const QString& label);
    static int qfSchemaID(const QString& label);

    // Cell operations on the current row.
    bool isMissValue(const QStringRef& text) const;
    double extractDataValue(int column, const RVarConnector* connector, double missValue) const;
    double extractMetaValue(int column, QELVariable::VarType varType, const RVarConnector* connector,
                            double missValue) const;
    bool isComment() const { return textFile->currentLine().startsWith(QLatin1String("//")); }
    // The current row's fields as texts.
    QStringList currentRow() const;
    int currentRowSize() const { return int(fieldStarts.size()); }
    QStringRef cell(int column) const;

    // The label under which the header declares the column's properties.
    QString declarationKey(int column) const;
    // The declaration keys built by every reader of the process: the work of judging columns,
    // which grows with their number.
    static quint64 declarationKeysBuilt();
    // Whether a "//<DataVariable>" line of the header declares the column.
    bool isDeclaredDataColumn(int column) const;
    // The column of a meta variable, -1 when none; conversionType gets the conversion its label implies.
    int columnID(const QELVariable* variable, int& conversionType) const;
    int parentColumnIDFor(const QString& label, int column) const;
    int varColumnIDLeftOf(int column) const;

protected:
    // Steps of the analysis.
    void appendVarPropertiesFromLine(const QString& line);
    void setColumnNameAndUnitLabels();
    void checkForGenericSpreadSheet();
    static QList<QELVariable::VarType> metaVarTypesFrom(const QStringList& labels, bool exact);
    static bool containsRequiredMetaTypes(const QList<QELVariable::VarType>& types);
    bool varPropertiesFor(int column, QELVariable::VarType& varType, QELVariable::ValueType& valueType, int& byteSize,
                          int& decimals, QELQualityFlagSet::QFSetID& qfScheme, QString& comment, bool& isPrimary,
                          const QMap<QString, QString>* labelProperties) const;
    RImportVariable* importVarFor(int column, const QMap<QString, QString>* labelProperties);
    void buildAnalysisLookups();
    struct ColumnDeclaration
    {
        const RVarProperties* properties = nullptr; // null when the header declares none
        bool holdsSamples = false; // a data variable's column
    };
    // For every column the declaration that holds for it, judged in one pass.
    std::vector<ColumnDeclaration> columnDeclarations() const;
    // The declaration that holds for the column; null for none. Without the analysis's lookups
    // only a label declared both ways costs a pass over the columns.
    const RVarProperties* declarationOf(int column) const;
    // For every column whether isDeclaredDataColumn holds, judged in one pass.
    std::vector<bool> declaredDataColumnFlags() const;
    void dropAnalysisLookups();

    // Whether the current row's meta cells and their flag cells are those the cached meta values were read from.
    bool sameMetaCellsAsCache(const QELCollectionInfo* info) const;
    // Whether the current row has a non-empty cell in a column of the core meta data.
    bool rowHasCoreMetaCells() const;
    // Whether the row with core meta data row belongs to the station whose first row gave station.
    virtual bool belongsToStation(const RCoreMetaData& station, const RCoreMetaData& row) const;
    // Splits line into the current row at the separator, honouring double quotes.
    void splitRow(const QString& line);
    // Reads lines up to the next data row, collecting history lines; false at the end of the file.
    bool readNextRow(RMessageList* messages);
    void addLocalFileRefs(const QString& text, QELVariable::VarType varType);
    // The number in the cell; false when it is none. A decimal comma counts as a point.
    static bool parseNumber(const QChar* text, int length, double& value);

    std::unique_ptr<RTextFile> textFile;
    // The codec's fallback count when the file was opened.
    quint64 fallbackCountAtOpen = 0;
    QString encoding;
    QChar columnSeparator {'\t'};
    int headerLine = -1;
    int unitsLine = -1;
    int firstDataLine = -1;
    QList<double> missingValues;
    QMap<QString, RVarProperties> varProperties;
    // The last "//<MetaVariable>" and the last "//<DataVariable>" line of each label, also when a
    // declaration of the other kind took their place in varProperties.
    QMap<QString, RVarProperties> metaDeclarations;
    QMap<QString, RVarProperties> dataDeclarations;
    bool hasMiscDir = false;
    QString miscDirPath;
    QHash<QString, int> localFileRefs;
    bool genericSpreadSheet = false;
    QStringList labels;
    QStringList nameLabels;
    QStringList unitsLabels;
    // The current row: its text (unquoted) and each field's start and length in it.
    QString rowText;
    std::vector<int> fieldStarts;
    std::vector<int> fieldLengths;
    int rowLineNumber = 0;
    int sampleQfColumnID = -1;
    int stationQfColumnID = -1;
    bool rowPending = false;
    QStringList historyLines;
    double positionTolerance;
    double timeTolerance;
    // Set when the user aborted inside a long station: nothing more is delivered.
    bool readAborted = false;
    // Per column: non-numeric cells in a numeric column, and the line of the first.
    std::vector<int> badCellCounts;
    std::vector<int> firstBadCellLines;
    RCoreMetaData rowCore;
    // The meta values of the row read last, by the text of its meta cells.
    RCoreMetaData metaCache;
    // The cells of the meta connections' columns and flag columns in the row of metaCache: the columns, ascending
    // and each once, their texts one after another and where each ends; and the number of connections then.
    std::vector<int> metaCacheColumns;
    QString metaCacheText;
    std::vector<int> metaCacheEnds;
    int metaCacheConnections = 0;
    // The data connections unpacked for the station being read, and their missing-value flags.
    std::vector<RConnectionPrms> dataPlan;
    std::vector<char> planMissFlags;
    const RImportStation* planStation = nullptr;
    bool metaCacheValid = false;
    RCoreMetaDataAccumulator accumulator;
    // Look-ups of the variable analysis, built once per analysis and dropped after it, so that
    // files of very many columns are analysed in linear time: each column's import variable, the
    // first column of each label, and for each column the nearest column left of it that is no
    // ancillary column. Empty outside the analysis.
    std::vector<RImportVariable*> columnVars;
    QHash<QString, int> firstColumnOfLabel;
    std::vector<int> varColumnsLeft;
    // The declaration of column k, while the analysis runs (empty else).
    std::vector<ColumnDeclaration> declarations;
};
