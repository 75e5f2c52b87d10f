#pragma once

#include "import/RFileReader.h"
#include "util/RTextFile.h"

#include <QString>
#include <QStringList>

class QELCollectionInfo;
class RImportStation;
class RMessageList;

// Station listings written by an older version of the program: a listing header, the variables
// one per line, then one block per station of a fixed-column header line, one skipped line and
// the sample lines, each a value and a flag field per variable in the program's own scheme.
// Only data variables come from the file; identity, date and position go into the core meta data.
class RQ4xFileReader : public RFileReader
{
public:
    RQ4xFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    // Checks the file kind, finds the listing header and creates one import variable per
    // variable line; the file is closed again.
    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // Connects nothing: the station headers fill the core meta data directly.
    bool autoConnectTargetMetaVars(const QELCollectionInfo* target) override;
    using RFileReader::autoConnectTargetMetaVars;
    // The base's description with a bottom-depth meta variable when it lacks one.
    QELCollectionInfo* collectionInfoFromImportFile() override;
    bool isAtEnd() const override;
    void performPostReadActions(RMessageList* messages) override;
    int permilleRead() const override;
    // Reopens the file just before the first station header line.
    bool prepareReadyRead() override;
    // The sample count of the next station; 0 for a station that gives none.
    int readStation(RImportStation* station, RMessageList* messages) override;

    // 1-based; 0 until the analysis found it.
    int firstDataLine() const { return firstDataLineNumber; }

    static const QString msgNQ4X;
    static const QString msgNVARSECT;
    static const QString msgNVARCOUNT;
    static const QString msgNFIRSTDL;
    static const QString msgNSTATLON;
    static const QString msgNSTATLAT;

private:
    // The next line that begins a station block: the one kept back from the last block, else the
    // next line read; empty when the file has none.
    QString nextHeaderLine();
    // Skips to the next line beginning with "#" and keeps it back.
    void skipToNextHeader();

    RTextFile textFile;
    int firstDataLineNumber = 0;
    // A station header line met while reading the lines of the block before it.
    QString pendingHeader;
    bool hasPendingHeader = false;
};
