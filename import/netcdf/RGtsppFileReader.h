#pragma once

#include "import/netcdf/RNcFileReader.h"

#include <QHash>
#include <QString>

class QELQualityFlagSet;

// Reads profile files of the Global Temperature-Salinity Profile Program, netCDF format 4.0,
// into the layout of the GTSPP template: one station per file, pressures of the vertical
// variable turned into depths, flags in the GTSPP scheme.
class RGtsppFileReader : public RNcFileReader
{
public:
    RGtsppFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);

    // The name lists, the flag scheme and the data-type table, shared by every reader of an
    // import run; they live as long as the importer of the format.
    static void createGtsppResources();
    static void deleteGtsppResources();
    static bool hasGtsppResources() { return refTable != nullptr; }
    // Data-type code to description; null while there are no resources.
    static const QHash<QString, QString>* dataTypeTable() { return refTable; }
    // "XB (XBT)" for a known code, the code alone otherwise.
    static QString dataTypeDescription(const QString& code);

    bool analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection, bool batchMode,
                           bool& confirmed) override;
    bool prepareReadyRead() override;
    int readStation(RImportStation* station, RMessageList* messages) override;

    // Fills the station's meta values from element index of the loaded variables; false at the
    // first of longitude, latitude and station id that is missing (what came before stays).
    bool extractMetaVars(RImportStation* station, int index);
    // The text of the character variable "format_version"; empty when absent or unreadable.
    // The file must be open.
    QString getFormatVersion() const;
    static bool isAcceptableFormatVersion(const QString& text);
    // False when the vertical variable holds pressures in decibars.
    bool hasDepthsInMetres() const { return depthInMetres; }

    static const QString msgNGTSPP;
    static const QString msgMULTISTATION;

private:
    bool depthInMetres = true;

    static QELQualityFlagSet* gtsppQfSet;
    static QHash<QString, QString>* refTable;
};
