#pragma once

#include "import/netcdf/RNcFileReader.h"

#include <QHash>
#include <QMap>
#include <QString>

class QELQualityFlagSet;

// Reads GOSUD 3.0 files of ship-borne surface underway measurements: every time step becomes a
// station with one sample at a dummy depth of 5 m. The file's global attributes describe the
// cruise; they go to a meta-data page beside the target collection that every station links to.
class RGosudFileReader : public RNcFileReader
{
public:
    RGosudFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    // The name lists, the flag scheme and the two code tables, shared by every reader of an
    // import run; they live as long as the importer of the format.
    static void createGosudResources();
    static void deleteGosudResources();
    static bool hasGosudResources() { return refTable3 != nullptr; }
    // Processing states and data centres by code; null while there are no resources.
    static const QHash<QString, QString>* processingStateTable() { return refTable3; }
    static const QHash<QString, QString>* dataCentreTable() { return refTable7; }
    // The text ends with "GOSUD 3.0", letter case kept.
    static bool isAcceptableFormatVersion(const QString& text);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    // Then gives the target's primary variable the default 5; true when it is connected.
    bool autoConnectTargetDataVars(const QELCollectionInfo* target) override;
    // The template's variables found in the file, then the dummy depth as primary variable,
    // which has no origin in the file.
    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* settings) override;
    // Loads every variable and writes the meta-data page.
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;

    // False, with no meta values at all, for a time step without position.
    bool extractMetaValues(RImportStation* station, int index);
    // Writes the page into "infos/" of the target collection's misc directory and gives its
    // link; without such a directory no page is written, the link stays.
    QString createMetaDataFile();
    // The same into "infos/" of miscDir; an empty miscDir writes nothing.
    QString createMetaDataFile(const QString& miscDir);
    // The page's name: the import file's name up to its last ".", then ".html".
    QString metaDataPageName() const;
    const QString& metaDataLinkText() const { return metaDataLink; }
    const QMap<QString, QString>& globalAttributeTable() const { return globalAttributes; }

    static const QString msgNGOSUD;
    // Every time step lies at this depth in metres.
    static constexpr double dummyDepth = 5;

private:
    // Element index of a data or error variable; -1e10 for its fill, 99999 when it has none.
    double fileValue(int varId, int64_t index) const;

    QString metaDataLink;
    QMap<QString, QString> globalAttributes;

    static QELQualityFlagSet* argoQfSet;
    static QHash<QString, QString>* refTable3;
    static QHash<QString, QString>* refTable7;
};
