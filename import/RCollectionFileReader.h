#pragma once

#include "import/RFileReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class QELVariable;
class RCollection;
class RStation;

// Takes the stations of another collection of the program's own formats: one import station per
// source station. The import variables are copies of the source's variables, so that the
// association matches them by name, units and var type; values pass through the connectors and
// flags are translated between the two collections' schemes. The source is open during the
// analysis and again from prepareReadyRead until performPostReadActions, read-only both times.
class RCollectionFileReader : public RFileReader
{
public:
    RCollectionFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);
    ~RCollectionFileReader() override;

    // A source that cannot be opened is rejected with msgNOPEN.
    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // The source must be open. Accession number and the primary-variable extremes are left out;
    // every copy keeps its position in the source's lists as in-file id.
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* propertyLabels) override;
    // The collection's name with the signatures of its metadata and data files.
    QString fileSignature() const override;
    QStringList stationHistory() const override { return history; }
    bool isAtEnd() const override;
    // Copies the files the read stations refer to into the target's misc folder, then closes the source.
    void performPostReadActions(RMessageList* messages) override;
    int permilleRead() const override;
    bool prepareReadyRead() override;
    // 0 at the end and for a source station that cannot be read (reported in messages).
    int readStation(RImportStation* station, RMessageList* messages) override;

    // The meta values and the station flag of the current source station.
    void extractMetaValues(RImportStation* station);

private:
    // One connection, resolved once per file: the source variable and the flag translation.
    struct Link
    {
        // The target's data-variable index or meta-variable index.
        int target = -1;
        const RVarConnector* connector = nullptr;
        // Null: every sample gets the connector's default.
        const QELVariable* source = nullptr;
        bool targetIsText = false;
        char defaultFlag = '0';
        std::array<char, 256> flagMap {};
    };
    static Link makeLink(int key, const RVarConnector* connector, const QELVariable* targetVar,
                         const QELVariable* sourceVar);
    static std::array<char, 256> flagTable(const QELQualityFlagSet& from, const QELQualityFlagSet& to);
    // Open read-only without password; false reports msgNOPEN in messages (may be null).
    bool openSource(RMessageList* messages);
    void resolveConnections(const QELCollectionInfo* target);
    // The local files a data text or info text of v refers to join the referenced files.
    void addFileRefs(const QString& text, const QELVariable* v);
    // A copy of a source variable with infileID as its first origin, appended to the import variables.
    RImportVariable* createImportVarCopy(int infileID, const QELVariable& v);

    std::unique_ptr<RCollection> source;
    RStation* work = nullptr;
    int currentId = -1;
    QHash<QString, int> referencedFiles;
    QList<int> connectedMetaIds;
    QStringList history;
    // Taken during the analysis, while the source is open.
    QString signatureText;
    QString sourceMiscDir;
    std::vector<Link> dataLinks;
    std::vector<Link> metaLinks;
    std::array<char, 256> stationFlagMap {};
};
