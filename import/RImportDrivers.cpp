/*
 * Ties each import format to what its run needs through one constant table, which the lookups
 * below scan from the top. A command-file name, a file kind or a menu command becomes an action
 * id, and the id leads to its row with the hooks for settings, resources and readers. The hooks
 * share state through the importer: the settings hook stores values there, and the WOD resource
 * hook reads one back, so settings have to be read before resources are created. Where a lookup
 * returns a row or its id, the first match wins, so a key repeated in a later row would never be
 * reached.
 */
#include "import/RImportDrivers.h"

#include "collection/QELCollection.h"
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

#include <iterator>

namespace {

// The readers that need nothing but the two paths.
template <typename Reader>
RFileReader* plainReader(RImporter& importer, const QString& userFilePath, const QString& importFilePath)
{
    // Each instantiation has the signature of ReaderFactory, so it fits a row's make or ncMake
    // slot; the WOD row fills both this way. The new reader is returned as a raw pointer and not
    // kept here.
    return new Reader(&importer, userFilePath, importFilePath);
}

// The readers that break stations by position and time.
template <typename Reader>
RFileReader* breakingReader(RImporter& importer, const QString& userFilePath, const QString& importFilePath)
{
    // The tolerances are fetched when the reader is made, so they must be set on the importer by
    // then. The spreadsheet row and the text side of SeaDataNet use this; the SeaDataNet netCDF
    // reader takes only the two paths.
    return new Reader(&importer, userFilePath, importFilePath, importer.stationBreakPositionTolerance(),
                      importer.stationBreakTimeTolerance());
}

// Shared by the Argo profile and CORA rows, which fill the same reader resources and differ in the
// number passed on creation, 3 or 5.
void freeArgoProf()
{
    RArgoProfFileReader::deleteArgoProfResources();
}

// Both WHP rows name this, as they use one common set of resources.
void freeWhp()
{
    RWhpFileReader::deleteWhpResources();
}

// The importer parameter is unnamed because only the path matters here, but the table's function
// pointer type requires it. The two rows using this are the ones that name a settings file.
void createWhp(const RImporter&, const QString& settingsFilePath)
{
    RWhpFileReader::createWhpResources(settingsFilePath);
}

} // namespace

using R = RImporter;
using D = RImporter::ImportDriver;

// The formats a command file imports come first, in the order its refusal of an unknown name
// lists them.
const RImporter::ImportDriver RImporter::ImportDriver::table[] = {
    {ArgoProfileAction, "Argo_Profile", 121, {"ARGOPROFILES"}, -1, 0, 0,
     "Argo Profile Files v3.1/v1.0 (*.nc *.NC);;Zipped Argo Profile Files v3.1/v1.0 (*.gz *.GZ *.tgz *.TGZ *.zip "
     "*.ZIP)",
     nullptr, nullptr, [](const R&, const QString&) { RArgoProfFileReader::createArgoProfResources(3); },
     freeArgoProf, ArgoProfReader, plainReader<RArgoProfFileReader>, NoReader, nullptr,
     QELCollection::Profiles},
    {ArgoTrajectoryAction, "Argo_Trajectory", 122, {"ARGOTRAJECTORIES"}, -1, 0, 0,
     "Argo Trajectory Files v3.1 (*.nc *.NC);;Zipped Argo Trajectory Files v3.1 (*.gz *.GZ *.tgz *.TGZ *.zip *.ZIP)",
     nullptr, nullptr, [](const R&, const QString&) { RArgoTrajFileReader::createArgoTrajResources(); },
     RArgoTrajFileReader::deleteArgoTrajResources, ArgoTrajReader, plainReader<RArgoTrajFileReader>, NoReader,
     nullptr, QELCollection::TimeSeries},
    {CoraAction, "CORA", 126, {"CORA"}, -1, 0, DepthsFromPressures,
     "CORA Files v3.0 (*.nc *.NC *.tgz *.TGZ *.gz *.GZ)", nullptr, nullptr,
     [](const R&, const QString&) { RArgoProfFileReader::createArgoProfResources(5); }, freeArgoProf,
     ArgoProfReader, plainReader<RArgoProfFileReader>, NoReader, nullptr, QELCollection::Profiles},
    {GtsppAction, "GTSPP", 123, {"GTSPP"}, -1, 0, 0,
     "Zipped GTSPP 4.0 Files (*.tgz *.TGZ *.zip *.ZIP *.gz *.GZ);;GTSPP 4.0 Files (*.nc *.NC)", nullptr,
     nullptr, [](const R&, const QString&) { RGtsppFileReader::createGtsppResources(); },
     RGtsppFileReader::deleteGtsppResources, GtsppReader, plainReader<RGtsppFileReader>, NoReader, nullptr,
     QELCollection::Profiles},
    {GocdAction, "GOCD", 134, {"GOCD"}, -1, 0, 0,
     "GOCD Files v2.0 (*.nc *.NC *.gz *.GZ)", nullptr, nullptr, nullptr, nullptr, NoReader,
     nullptr, NoReader, nullptr, QELCollection::Profiles},
    {GosudAction, "GOSUD", 133, {"GOSUD"}, -1, 0, 0,
     "GOSUD Files v3 (*.nc *.NC *.gz *.GZ *.zip *.ZIP)", nullptr, nullptr,
     [](const R&, const QString&) { RGosudFileReader::createGosudResources(); },
     RGosudFileReader::deleteGosudResources, GosudReader, plainReader<RGosudFileReader>, NoReader, nullptr,
     QELCollection::Profiles},
    {MedatlasAction, "MedAtlas", 124,
     {"MEDATLAS", "MEDATLASPROFILES", "MEDATLASTIMESERIES", "MEDATLASSEDIMENTTRAP"}, -1, 0, 0,
     "MedAtlas Profile or Time Series Files (*)", nullptr, nullptr, nullptr, nullptr,
     MedatlasReader, plainReader<RMedatlasFileReader>, NoReader, nullptr, QELCollection::Profiles},
    {WodAction, "WOD", 132, {"WORLDOCEANDATABASE"}, -1, 0, 0,
     "WOD Data Files (*.nc *.NC *.gz *.GZ)",
     [](R& importer, RConfig& settings) {
         // Any nonzero entry turns the short labels on. The value is kept in the importer because
         // the resource hook below gets no settings object.
         importer.shortCruiseLabels = settings.getIntEntry(QStringLiteral("WODShortCruiseLabels"), 1) != 0;
     },
     nullptr,
     [](const R& importer, const QString&) {
         // Uses the label choice stored by the settings hook, so that hook must have run first.
         // The path argument is ignored, as this row names no settings file.
         RWodResources::createWodResources(importer.includeDir, importer.shortCruiseLabels);
     },
     RWodResources::deleteWodResources, WodTxtReader, plainReader<RWodTxtFileReader>, WodNcReader,
     plainReader<RWodNcFileReader>, QELCollection::Profiles},
    {CollectionAction, "QEL", 125, {}, -1, 0, TakesIsoTimes,
     "Collection Files (*.qel *.var)", nullptr, nullptr, nullptr, nullptr,
     CollectionReader, plainReader<RCollectionFileReader>, NoReader, nullptr},
    {SeaDataNetAction, "SeaDataNet", 127, {}, -1, 0,
     PreprocessesFiles | IndentedFileMessages | KeepsAnalysisLog | TargetNamedByVariable | CountsMissingCdi,
     "SeaDataNet Files (*.zip *.txt *.csv *.nc *.gz)",
     [](R& importer, RConfig& settings) {
         // The export directory is kept in the "Recent" group, not in "Import". The group is not
         // switched back here, so a caller that reads further entries must select its own group
         // again.
         settings.setGroup(QStringLiteral("Recent"));
         // The fallback is joined without a separator, so userDir has to end in a slash: "/u/"
         // gives "/u/data/sdn".
         const QString base
             = settings.getFileEntry(QStringLiteral("SdnExportDir"), importer.userDir + QStringLiteral("data/sdn"));
         // cleanPath drops a trailing slash, so exactly one separator precedes the stamp:
         // "/u/data/sdn/" with stamp "S" gives "/u/data/sdn/S/". arg() applies to the short
         // literal alone, so a "%1" in the directory name stays untouched. The stamp must be set
         // before this hook runs.
         importer.outputDir = QDir::cleanPath(base) + QStringLiteral("/%1/").arg(importer.stamp);
         // mkpath also creates missing parent directories and accepts a directory that already
         // exists.
         QDir().mkpath(importer.outputDir);
     },
     nullptr,
     [](const R& importer, const QString&) { RSdnResources::createSdnResources(importer.includeDir, importer.userDir); },
     RSdnResources::deleteSdnResources, SdnTxtReader, breakingReader<RSdnTxtFileReader>, SdnNcReader,
     plainReader<RSdnNcFileReader>},
    {SeabirdAction, "Seabird", 128, {}, -1, D::fileTypes({RFileType::CNV}), 0,
     "Seabird CNV Files (*.cnv *.CNV *.cnv.gz *.CNV.GZ *.zip *.ZIP)",
     [](R& importer, RConfig& settings) {
         importer.splitCasts = settings.getIntEntry(QStringLiteral("CNVDoSplitUpDownCasts"), 1) != 0;
         // A switch below 1 stores a bin size of 0.0 whatever size is configured. With the switch
         // at 1 the configured size is taken, or 1.0 when there is no such entry.
         importer.binSize = settings.getIntEntry(QStringLiteral("CNVDoBinAveraging"), 0) < 1
             ? 0.0
             : settings.getFloatEntry(QStringLiteral("CNVBinAveragingBinSize"), 1.0);
     },
     nullptr, nullptr, nullptr, SeabirdReader,
     [](R& importer, const QString& userFilePath, const QString& importFilePath) -> RFileReader* {
         // The explicit return type on the lambda is needed: without it the lambda would return
         // RSeabirdFileReader* and not convert to ReaderFactory.
         return new RSeabirdFileReader(&importer, userFilePath, importFilePath, importer.cnvBinSize(),
                                       importer.cnvSplitUpDownCasts());
     },
     NoReader, nullptr},
    {SpreadsheetAction, "Spreadsheet", 129, {}, -1, D::fileTypes({RFileType::TXT, RFileType::CSV}),
     SingleFileNamesTarget,
     "Spreadsheet Files (*.txt *.csv *.txt.gz *.csv.gz *.zip)", nullptr, nullptr, nullptr, nullptr,
     SpreadSheetReader, breakingReader<RSpreadSheetFileReader>, NoReader, nullptr},
    {WhpBottleAction, "WHP_Bottle", 130, {}, 18, D::fileTypes({RFileType::WHP_BOTTLE}), SingleFileNamesTarget,
     "WHPX Bottle Files (*_hy1.csv *_HY1.CSV *.csv *.CSV *.csv.gz *.CSV.GZ *.zip *.ZIP)", nullptr,
     "import/whp_import_settings.xml", createWhp, freeWhp, WhpBottleReader, plainReader<RWhpBottleFileReader>,
     NoReader, nullptr, QELCollection::Profiles},
    {WhpCtdAction, "WHP_CTD", 131, {}, 19, D::fileTypes({RFileType::WHP_CTD}), 0,
     "WHPX CTD Files (*_ct1.zip *_CT1.ZIP *.zip *.ZIP *_ct1.csv *_CT1.CSV *.csv *.CSV *.csv.gz *.CSV.GZ)",
     nullptr, "import/whp_import_settings.xml", createWhp, freeWhp, WhpCtdReader, plainReader<RWhpCtdFileReader>,
     NoReader, nullptr, QELCollection::Profiles},
    {ListingAction, "Q4X", 0, {}, -1, D::fileTypes({RFileType::O4X}), SingleFileNamesTarget,
     "Q4X Files (*.o4x *.O4X *.o4x.gz *.O4X.GZ)", nullptr, nullptr, nullptr, nullptr, Q4xReader,
     plainReader<RQ4xFileReader>, NoReader, nullptr},
    {NetCdfAction, "", 0, {}, -1, 0, 0,
     "", nullptr, nullptr, nullptr, nullptr, NetCdfReader,
     [](R& importer, const QString& userFilePath, const QString&) -> RFileReader* {
         // The import file path is left unnamed because this reader takes the importer's settings
         // path and user directory instead. The row has no menu command, batch name or file kind,
         // so only a lookup by action id finds it.
         return new RNetCdfFileReader(&importer, userFilePath, importer.settingsPath, importer.userDir);
     },
     NoReader, nullptr},
};

// Must follow the table's definition, because the header declares the array without a size. Code
// that sees only the header cannot take std::size or use a range loop, and needs this count.
const int RImporter::ImportDriver::rowCount = int(std::size(table));

// The result points into the static table, so it stays valid for the whole run and must not be
// deleted.
const RImporter::ImportDriver* RImporter::importDriver(int importActionID)
{
    for (const ImportDriver& driver : ImportDriver::table)
        if (driver.id == importActionID)
            return &driver;
    // An id without a row gives null, which callers have to check, as hasCapability does.
    return nullptr;
}

// The match is exact and case-sensitive, and several names may lead to one action:
// "MEDATLASTIMESERIES" gives MedatlasAction, while "medatlas" gives -1.
int RImporter::importActionForBatchName(const QString& name)
{
    // Unused name slots are null, hence the test before the comparison.
    for (const ImportDriver& driver : ImportDriver::table)
        for (const char* batchName : driver.batchNames)
            if (batchName && name == QLatin1String(batchName))
                return driver.id;
    return -1;
}

QStringList RImporter::batchFormatNames()
{
    QStringList names;
    // Only the first slot is looked at, so a row's names must be filled from the front. MedAtlas
    // has four names but adds just "MEDATLAS"; rows with an empty list add nothing.
    for (const ImportDriver& driver : ImportDriver::table)
        if (driver.batchNames[0])
            names << QString::fromLatin1(driver.batchNames[0]);
    return names;
}

// Tests the type's bit in each row's mask: TXT and CSV both lead to SpreadsheetAction, CNV to
// SeabirdAction. A row whose mask is 0 never matches, and a type of 64 or more gives -1 because it
// has no bit.
int RImporter::importActionForFileType(RFileType::Type type)
{
    for (const ImportDriver& driver : ImportDriver::table)
        if (driver.takesFileType(type))
            return driver.id;
    return -1;
}

int RImporter::importActionForMenuCommand(int command)
{
    // Rows without a command store 0, so without the first test command 0 would return
    // ListingAction, the first such row.
    for (const ImportDriver& driver : ImportDriver::table)
        if (command != 0 && driver.menuCommand == command)
            return driver.id;
    return -1;
}

// The commands come in table order, not sorted: 121, 122, 126, 123 and so on. Moving a row changes
// this order.
QVector<int> RImporter::importMenuCommands()
{
    QVector<int> commands;
    for (const ImportDriver& driver : ImportDriver::table)
        if (driver.menuCommand != 0)
            commands << driver.menuCommand;
    return commands;
}

// Answers for the action currently set in the importer, so the result changes with actionID.
bool RImporter::hasCapability(Capability capability) const
{
    const ImportDriver* driver = importDriver(actionID);
    // An action without a row has no capabilities. If several bits are passed together, one of
    // them being set is enough for true.
    return driver && (driver->capabilities & capability) != 0;
}
