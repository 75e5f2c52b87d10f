/*
 * Ties each import action to the functions that read its settings, set up and tear down its static
 * resources and build its readers, all held in one constant table searched by action id. The steps
 * of a row pass values on through the importer. That fixes an order: readSettings has to run
 * before createResources, as the WOD row hands on a flag read from the settings. Several pointers
 * are null in some rows, so they have to be tested before a call.
 */
#include "import/RImportDrivers.h"

#include "import/RCollectionFileReader.h"
#include "import/RSpreadSheetFileReader.h"
#include "import/netcdf/RArgoProfFileReader.h"
#include "import/netcdf/RArgoTrajFileReader.h"
#include "import/netcdf/RGosudFileReader.h"
#include "import/netcdf/RGtsppFileReader.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "import/readers/RMedatlasFileReader.h"
#include "import/readers/RQ4xFileReader.h"
#include "import/readers/RSdnNcFileReader.h"
#include "import/readers/RSdnResources.h"
#include "import/readers/RSdnTxtFileReader.h"
#include "import/readers/RSeabirdFileReader.h"
#include "import/readers/RWhpBottleFileReader.h"
#include "import/readers/RWhpCtdFileReader.h"
#include "import/readers/RWhpFileReader.h"
#include "import/readers/RWodNcFileReader.h"
#include "import/readers/RWodResources.h"
#include "import/readers/RWodTxtFileReader.h"
#include "util/RConfig.h"

#include <QDir>

namespace {

// The readers that need nothing but the two paths.
template <typename Reader>
RFileReader* plainReader(RImporter& importer, const QString& userFilePath, const QString& importFilePath)
{
    // Each instance has the same signature, so the table can store it as a plain function pointer.
    return new Reader(&importer, userFilePath, importFilePath);
}

// The readers that break stations by position and time.
template <typename Reader>
RFileReader* breakingReader(RImporter& importer, const QString& userFilePath, const QString& importFilePath)
{
    // The tolerances are fetched when the reader is made, so the importer must have them by then.
    return new Reader(&importer, userFilePath, importFilePath, importer.stationBreakPositionTolerance(),
                      importer.stationBreakTimeTolerance());
}

// Serves the Argo profile and the CORA row, which use the same reader class and its static
// resources, created with 3 in one case and 5 in the other. Freeing them for one action therefore
// frees them for the other too.
void freeArgoProf()
{
    RArgoProfFileReader::deleteArgoProfResources();
}

void freeWhp()
{
    RWhpFileReader::deleteWhpResources();
}

// Of the creators in the table, this is the one that uses the settings file path; the two WHP rows
// that name it are also the ones with a settings file.
void createWhp(const RImporter&, const QString& settingsFilePath)
{
    RWhpFileReader::createWhpResources(settingsFilePath);
}

} // namespace

using R = RImporter;

// Rows are filled by position, so the values must follow the field order of the struct. The
// lambdas capture nothing, as they must to convert to plain function pointers, and get their input
// as arguments. Row order is free as long as each id occurs once, since the first match wins.
const RImporter::ImportDriver RImporter::ImportDriver::table[] = {
    {ArgoProfileAction, "Argo_Profile",
     "Argo Profile Files v3.1/v1.0 (*.nc *.NC);;Zipped Argo Profile Files v3.1/v1.0 (*.gz *.GZ *.tgz *.TGZ *.zip "
     "*.ZIP)",
     nullptr, nullptr, [](const R&, const QString&) { RArgoProfFileReader::createArgoProfResources(3); },
     freeArgoProf, ArgoProfReader, plainReader<RArgoProfFileReader>, NoReader, nullptr},
    {ArgoTrajectoryAction, "Argo_Trajectory",
     "Argo Trajectory Files v3.1 (*.nc *.NC);;Zipped Argo Trajectory Files v3.1 (*.gz *.GZ *.tgz *.TGZ *.zip *.ZIP)",
     nullptr, nullptr, [](const R&, const QString&) { RArgoTrajFileReader::createArgoTrajResources(); },
     RArgoTrajFileReader::deleteArgoTrajResources, ArgoTrajReader, plainReader<RArgoTrajFileReader>, NoReader,
     nullptr},
    {GtsppAction, "GTSPP", "Zipped GTSPP 4.0 Files (*.tgz *.TGZ *.zip *.ZIP *.gz *.GZ);;GTSPP 4.0 Files (*.nc *.NC)", nullptr,
     nullptr, [](const R&, const QString&) { RGtsppFileReader::createGtsppResources(); },
     RGtsppFileReader::deleteGtsppResources, GtsppReader, plainReader<RGtsppFileReader>, NoReader, nullptr},
    {MedatlasAction, "MedAtlas", "MedAtlas Profile or Time Series Files (*)", nullptr, nullptr, nullptr, nullptr,
     MedatlasReader, plainReader<RMedatlasFileReader>, NoReader, nullptr},
    {CollectionAction, "QEL", "Collection Files (*.qel *.var)", nullptr, nullptr, nullptr, nullptr,
     CollectionReader, plainReader<RCollectionFileReader>, NoReader, nullptr},
    {CoraAction, "CORA", "CORA Files v3.0 (*.nc *.NC *.tgz *.TGZ *.gz *.GZ)", nullptr, nullptr,
     [](const R&, const QString&) { RArgoProfFileReader::createArgoProfResources(5); }, freeArgoProf,
     ArgoProfReader, plainReader<RArgoProfFileReader>, NoReader, nullptr},
    {SeaDataNetAction, "SeaDataNet", "SeaDataNet Files (*.zip *.txt *.csv *.nc *.gz)",
     [](R& importer, RConfig& settings) {
         settings.setGroup(QStringLiteral("Recent"));
         // The default is joined without a separator, so userDir has to end with one.
         const QString base
             = settings.getFileEntry(QStringLiteral("SdnExportDir"), importer.userDir + QStringLiteral("data/sdn"));
         // Cleaning the path drops a trailing slash, so a single one separates it from the stamp:
         // /x/sdn/ with stamp S1 gives /x/sdn/S1/.
         importer.outputDir = QDir::cleanPath(base) + QStringLiteral("/%1/").arg(importer.stamp);
         QDir().mkpath(importer.outputDir);
     },
     nullptr,
     [](const R& importer, const QString&) { RSdnResources::createSdnResources(importer.includeDir, importer.userDir); },
     RSdnResources::deleteSdnResources, SdnTxtReader, breakingReader<RSdnTxtFileReader>, SdnNcReader,
     plainReader<RSdnNcFileReader>},
    {SeabirdAction, "Seabird", "Seabird CNV Files (*.cnv *.CNV *.cnv.gz *.CNV.GZ *.zip *.ZIP)",
     [](R& importer, RConfig& settings) {
         importer.splitCasts = settings.getIntEntry(QStringLiteral("CNVDoSplitUpDownCasts"), 1) != 0;
         // An averaging switch below 1, the default being 0, gives bin size 0.0 whatever the size
         // entry says. From 1 on the size entry counts, with 1.0 as its default.
         importer.binSize = settings.getIntEntry(QStringLiteral("CNVDoBinAveraging"), 0) < 1
             ? 0.0
             : settings.getFloatEntry(QStringLiteral("CNVBinAveragingBinSize"), 1.0);
     },
     nullptr, nullptr, nullptr, SeabirdReader,
     [](R& importer, const QString& userFilePath, const QString& importFilePath) -> RFileReader* {
         return new RSeabirdFileReader(&importer, userFilePath, importFilePath, importer.cnvBinSize(),
                                       importer.cnvSplitUpDownCasts());
     },
     NoReader, nullptr},
    {SpreadsheetAction, "Spreadsheet", "Spreadsheet Files (*.txt *.csv *.txt.gz *.csv.gz *.zip)", nullptr, nullptr, nullptr, nullptr,
     SpreadSheetReader, breakingReader<RSpreadSheetFileReader>, NoReader, nullptr},
    {WhpBottleAction, "WHP_Bottle", "WHPX Bottle Files (*_hy1.csv *_HY1.CSV *.csv *.CSV *.csv.gz *.CSV.GZ *.zip *.ZIP)", nullptr,
     "import/whp_import_settings.xml", createWhp, freeWhp, WhpBottleReader, plainReader<RWhpBottleFileReader>,
     NoReader, nullptr},
    {WhpCtdAction, "WHP_CTD", "WHPX CTD Files (*_ct1.zip *_CT1.ZIP *.zip *.ZIP *_ct1.csv *_CT1.CSV *.csv *.CSV *.csv.gz *.CSV.GZ)",
     nullptr, "import/whp_import_settings.xml", createWhp, freeWhp, WhpCtdReader, plainReader<RWhpCtdFileReader>,
     NoReader, nullptr},
    {WodAction, "WOD", "WOD Data Files (*.nc *.NC *.gz *.GZ)",
     [](R& importer, RConfig& settings) {
         importer.shortCruiseLabels = settings.getIntEntry(QStringLiteral("WODShortCruiseLabels"), 1) != 0;
     },
     nullptr,
     [](const R& importer, const QString&) {
         // Passes on the flag that this row's readSettings has stored; run the other way round,
         // the resources would be created with the flag's earlier value.
         RWodResources::createWodResources(importer.includeDir, importer.shortCruiseLabels);
     },
     RWodResources::deleteWodResources, WodTxtReader, plainReader<RWodTxtFileReader>, WodNcReader,
     plainReader<RWodNcFileReader>},
    {GosudAction, "GOSUD", "GOSUD Files v3 (*.nc *.NC *.gz *.GZ *.zip *.ZIP)", nullptr, nullptr,
     [](const R&, const QString&) { RGosudFileReader::createGosudResources(); },
     RGosudFileReader::deleteGosudResources, GosudReader, plainReader<RGosudFileReader>, NoReader, nullptr},
    {GocdAction, "GOCD", "GOCD Files v2.0 (*.nc *.NC *.gz *.GZ)", nullptr, nullptr, nullptr, nullptr, NoReader,
     nullptr, NoReader, nullptr},
    {ListingAction, "Q4X", "Q4X Files (*.o4x *.O4X *.o4x.gz *.O4X.GZ)", nullptr, nullptr, nullptr, nullptr, Q4xReader,
     plainReader<RQ4xFileReader>, NoReader, nullptr},
    {NetCdfAction, "", "", nullptr, nullptr, nullptr, nullptr, NetCdfReader,
     [](R& importer, const QString& userFilePath, const QString&) -> RFileReader* {
         // The import file path is ignored here; the reader gets the user's path, the settings
         // path and the user directory.
         return new RNetCdfFileReader(&importer, userFilePath, importer.settingsPath, importer.userDir);
     },
     NoReader, nullptr},
};

// The result points into the static table, so it stays valid for the whole run and must not be
// deleted; an unknown id gives null. Finding a row does not promise a reader: the GOCD row has
// neither factory set.
const RImporter::ImportDriver* RImporter::importDriver(int importActionID)
{
    for (const ImportDriver& driver : ImportDriver::table)
        if (driver.id == importActionID)
            return &driver;
    return nullptr;
}
