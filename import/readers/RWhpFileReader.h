#pragma once

#include "collops/RCollectionTemplates.h"
#include "import/RFileReader.h"
#include "util/RTextFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// The common part of the WHP exchange readers (bottle and CTD files): the label tables of the
// settings file, the import variables built from the column labels with their flag and error
// columns, the preparation for reading, and the turning of one comma-separated row into sample
// values. The tables are shared by every WHP reader of one import run.
class RWhpFileReader : public RFileReader
{
public:
    RWhpFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);
    ~RWhpFileReader() override;

    // Reads the tables of the settings file; a table the file lacks, or every table of a file that
    // cannot be read or parsed, stays empty.
    static void createWhpResources(const QString& settingsFilePath);
    static void deleteWhpResources();
    // The path given to createWhpResources; empty while there are no resources.
    static QString whpSettingsFilePath();
    // Alias label in upper case to the label that replaces it.
    static const QHash<QString, QString>& varLabelSubstitutions();
    // Column label of a measured quantity to the label of its error column.
    static const QHash<QString, QString>& errorVarLabels();
    static const QStringList& metaVarLabels();
    static const QStringList& descriptorVarLabels();

    // Whether the upper-cased label is one of the station-metadata columns.
    static bool isMetaVarLabel(const QString& label);
    // Starts with "qf" or "qv" or ends with "_flag_w" or "_flag_i", ignoring case.
    static bool isQfLabel(const QString& label);
    // GTSPP for a "_flag_i" column, else the bottle scheme for template 18 and the CTD scheme otherwise.
    static QELQualityFlagSet::QFSetID whpQfSchemaID(const QString& flagColumnLabel, CollectionTemplate templateID);

    // Import variables of the column labels, with the template's meta variables, order and properties.
    bool createImportVars(CollectionTemplate templateID, QELQualityFlagSet::QFSetID qfSetID);
    bool prepareReadyRead() override;
    bool isAtEnd() const override;
    int permilleRead() const override;

    const QStringList& columnLabels() const { return labels; }
    const QStringList& unitsLabels() const { return units; }
    const QString& commentsFile() const { return commentsFileName; }
    const QString& cruiseReportFiles() const { return cruiseReportFileNames; }

    // Whether the field is no number or one of the missing-value indicators.
    static bool isMissingValue(const QString& field);

    // The cruise label of a WHP file's station: SECT_ID and EXPOCODE joined by "_"; the EXPOCODE
    // alone where the section is empty.
    static QString cruiseLabel(const QString& section, const QString& expoCode);
    // Notes a cast of a station of the user file (an archive's members are one user file); the
    // casts are known for the length of one import run, as the label tables are.
    static void registerCast(const QString& userFile, const QString& cruise, const QString& station,
                             const QString& cast);
    // The station number alone where the user file holds one cast of the station; with " cast=%1"
    // and the cast number where it holds several.
    static QString stationLabel(const QString& userFile, const QString& cruise, const QString& station,
                                const QString& cast);

protected:
    // The target collection's folders; empty when it has none.
    virtual QString commentsDirPath() const;
    virtual QString cruiseReportDirPath() const;
    // Appends the pending row's values, flags and errors to the station's containers; true when
    // the row gave a value that is not missing.
    bool extractDataValues(RImportStation* station);
    // The flag of the connection's value in the pending row: the file's flag mapped into the
    // target's scheme, for missing and present values; without one, the missing-value flag of a
    // missing value and the default flag of a present one.
    char fileFlag(const RConnectionPrms& c, int flagColumn, bool missing) const;
    // The pending row's field of a column, trimmed; empty for a column the row lacks.
    QString pendingField(int column) const;
    void closeTextFile();
    // Whether line 1 starts with the kind's word, or a double quote and the word, ignoring case.
    static bool startsWithKind(const QString& line, const QString& word);
    // Opens the file, checks line 1 for the kind's word and reads on to the first line starting
    // with the key; false, with the error appended, when any step fails.
    bool openAtKeyLine(RTextFile& file, const QString& kind, const QString& notKindMessage, const QString& key,
                       QString& line, RMessageList* messages) const;
    // The column-label line just read from file: line numbers, labels without a trailing empty
    // one, the units of the next line, all trimmed labels; closes the file.
    void setLabelLines(RTextFile& file, QString line);
    // Meta values of the connections from the station-metadata variable on: the cruise-report
    // and comments links, depth as the bottom depth unless it is missing, the section and the cast
    // number for the meta variables named SECT_ID and CASTNO.
    void setLinkMetaValues(RImportStation* station, const QString& depth, const QString& section,
                           const QString& cast) const;
    // The numbers of the rows that carry the station's values, after a station's rows were added.
    void updateNonMissDataCounts(RImportStation* station) const;

    std::unique_ptr<RTextFile> textFile;
    QStringList labels;
    QStringList units;
    // 1-based line numbers; 0 while not found.
    int headerLineNumber = 0;
    int unitsLineNumber = 0;
    int firstDataLineNumber = 0;
    QChar separator {','};
    QStringList pendingRow;
    bool rowPending = false;
    double positionTolerance = 0.1;
    double timeTolerance = 1.0;
    QString commentsFileName;
    QString cruiseReportFileNames;
};
