#include "import/RImporter.h"

#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELVariable.h"
#include "import/RCollectionFileReader.h"
#include "import/RCoreMetaData.h"
#include "import/RFileReader.h"
#include "import/RImportStation.h"
#include "import/RImportView.h"
#include "import/RSpreadSheetFileReader.h"
#include "collops/RCollection.h"
#include "collops/RSampleMatcher.h"
#include "collops/RStation.h"
#include "collops/RStationFinder.h"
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
#include "util/ArchiveExtraction.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/RFileType.h"
#include "util/TextFiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int arenaBytes = 100000;
constexpr int arenaDirectSlots = 100;

struct ImportAction
{
    int id;
    const char* formatName;
    const char* filter;
};

const ImportAction importActionTable[] = {
    {121, "Argo_Profile",
     "Argo Profile Files v3.1/v1.0 (*.nc *.NC);;Zipped Argo Profile Files v3.1/v1.0 (*.gz *.GZ *.tgz *.TGZ *.zip "
     "*.ZIP)"},
    {122, "Argo_Trajectory",
     "Argo Trajectory Files v3.1 (*.nc *.NC);;Zipped Argo Trajectory Files v3.1 (*.gz *.GZ *.tgz *.TGZ *.zip *.ZIP)"},
    {123, "GTSPP", "Zipped GTSPP 4.0 Files (*.tgz *.TGZ *.zip *.ZIP);;GTSPP 4.0 Files (*.nc *.NC)"},
    {124, "MedAtlas", "MedAtlas Profile or Time Series Files (*)"},
    {125, "QEL", "Collection Files (*.qel *.var)"},
    {126, "CORA", "CORA Files v3.0 (*.nc *.NC *.tgz *.TGZ)"},
    {127, "SeaDataNet", "SeaDataNet Files (*.zip *.txt *.csv *.nc)"},
    {128, "Seabird", "Seabird CNV Files (*.cnv *.CNV)"},
    {129, "Spreadsheet", "Spreadsheet Files (*.txt *.csv)"},
    {130, "WHP_Bottle", "WHPX Bottle Files (*_hy1.csv *_HY1.CSV *.csv *.CSV)"},
    {131, "WHP_CTD", "WHPX CTD Files (*_ct1.zip *_CT1.ZIP *.zip *.ZIP *_ct1.csv *_CT1.CSV *.csv *.CSV)"},
    {132, "WOD", "WOD Data Files (*.nc *.NC *.gz *.GZ)"},
    {133, "GOSUD", "GOSUD Files v3 (*.nc *.NC *.gz *.GZ *.zip *.ZIP)"},
    {134, "GOCD", "GOCD Files v2.0 (*.nc *.NC *.gz *.GZ)"},
    {136, "Q4X", "Q4X Files (*.o4x *.O4X)"},
    {137, "", ""},
};

const ImportAction* findAction(int id)
{
    for (const ImportAction& action : importActionTable)
        if (action.id == id)
            return &action;
    return nullptr;
}

// One number for the whole program run, so that no two prepared files share an unzip folder.
int unzipCounter = 1;

bool endsWithNc(const QString& path)
{
    return path.endsWith(QLatin1String(".nc"), Qt::CaseInsensitive);
}

// A new folder that only this user can enter, under a name nobody can foresee.
QString makePrivateDir()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/qel_run_XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern);
}

} // namespace

const QStringList RImporter::importActions = {QStringLiteral("ADD"), QStringLiteral("MERGE"), QStringLiteral("UPDATE")};

RImporter::RImporter(RMainWindowServices* mainWindow, int importActionID, const QString& userName)
    : mainWindow(mainWindow), user(userName), actionID(importActionID), stamp(currentDateTimeAsFileNamePart()),
      memory(arenaBytes, arenaDirectSlots)
{
    if (mainWindow) {
        settingsPath = mainWindow->settingsFilePath();
        userDir = mainWindow->userDirectory();
        includeDir = mainWindow->includeDirectory();
    }
    readSettings();
    if (const ImportAction* action = findAction(actionID)) {
        format = QString::fromLatin1(action->formatName);
        filter = QString::fromLatin1(action->filter);
    }
    createResources();
    titleText = QStringLiteral("%1 Data Import").arg(format);
    captionText = QStringLiteral("Select %1 File(s)").arg(format);
    defaultBaseName = QStringLiteral("%1_Collection_").arg(format) + stamp;
    filter += QStringLiteral(";;File List Files (*.lst *.LST);;All Files (*)");
    if (mainWindow) {
        mainWindow->setVarIdentificationTitle(titleText);
        progress = mainWindow->progressReporter();
    }
    makeImportTmpDir();
}

RImporter::~RImporter()
{
    releaseTarget();
    freeResources();
    // Readers keep buffers in the memory arena, a value member that outlives them.
    QSet<RFileReader*> readers(readerList.begin(), readerList.end());
    for (RFileReader* reader : categoryMap)
        readers.insert(reader);
    qDeleteAll(readers);
    qDeleteAll(sourceInfos);
    qDeleteAll(targetInfos);
    if (QFileInfo::exists(importTmpDir))
        removeDir(importTmpDir);
    if (!privateDir.isEmpty())
        removeDir(privateDir);
}

void RImporter::readSettings()
{
    // Nothing is set, so nothing is written when the object goes.
    RConfig settings(settingsPath, nullptr, QStringLiteral("Import"));
    positionTolerance = settings.getFloatEntry(QStringLiteral("StationBreakPositionTolerance"), 0.1);
    timeTolerance = settings.getFloatEntry(QStringLiteral("StationBreakTimeTolerance"), 1.0);
    switch (actionID) {
    case 127: {
        settings.setGroup(QStringLiteral("Recent"));
        const QString base
            = settings.getFileEntry(QStringLiteral("SdnExportDir"), userDir + QStringLiteral("data/sdn"));
        outputDir = QDir::cleanPath(base) + QStringLiteral("/%1/").arg(stamp);
        QDir().mkpath(outputDir);
        break;
    }
    case 128:
        splitCasts = settings.getIntEntry(QStringLiteral("CNVDoSplitUpDownCasts"), 1) != 0;
        binSize = settings.getIntEntry(QStringLiteral("CNVDoBinAveraging"), 0) < 1
            ? 0.0
            : settings.getFloatEntry(QStringLiteral("CNVBinAveragingBinSize"), 1.0);
        break;
    case 132:
        shortCruiseLabels = settings.getIntEntry(QStringLiteral("WODShortCruiseLabels"), 1) != 0;
        break;
    default:
        break;
    }
}

void RImporter::createResources()
{
    switch (actionID) {
    case 121:
        RArgoProfFileReader::createArgoProfResources(3);
        break;
    case 126:
        RArgoProfFileReader::createArgoProfResources(5);
        break;
    case 122:
        RArgoTrajFileReader::createArgoTrajResources();
        break;
    case 123:
        RGtsppFileReader::createGtsppResources();
        break;
    case 127:
        RSdnResources::createSdnResources(includeDir, userDir);
        break;
    case 130:
    case 131: {
        const QString name = QStringLiteral("import/whp_import_settings.xml");
        const QString userFile = userDir + name;
        RWhpFileReader::createWhpResources(QFileInfo(userFile).isFile() ? userFile : includeDir + name);
        break;
    }
    case 132:
        RWodResources::createWodResources(includeDir, shortCruiseLabels);
        break;
    case 133:
        RGosudFileReader::createGosudResources();
        break;
    default:
        break;
    }
}

void RImporter::freeResources()
{
    switch (actionID) {
    case 121:
    case 126:
        RArgoProfFileReader::deleteArgoProfResources();
        break;
    case 122:
        RArgoTrajFileReader::deleteArgoTrajResources();
        break;
    case 123:
        RGtsppFileReader::deleteGtsppResources();
        break;
    case 127:
        RSdnResources::deleteSdnResources();
        break;
    case 130:
    case 131:
        RWhpFileReader::deleteWhpResources();
        break;
    case 132:
        RWodResources::deleteWodResources();
        break;
    case 133:
        RGosudFileReader::deleteGosudResources();
        break;
    default:
        break;
    }
}

void RImporter::makeImportTmpDir()
{
    QString base = mainWindow ? mainWindow->tmpDirPath() : QString();
    // A fixed name in a shared or the current folder would let others plant links that
    // extraction writes through, so without a run folder the importer makes its own.
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        privateDir = makePrivateDir();
        // Without a folder of its own the importer unpacks and converts nothing.
        if (privateDir.isEmpty())
            return;
        base = privateDir;
    }
    importTmpDir = QDir::cleanPath(QFileInfo(QDir(base), QStringLiteral("qel_import")).absoluteFilePath());
    removeDir(importTmpDir);
    QDir().mkpath(importTmpDir);
    importTmpDir += QLatin1Char('/');
}

RImporter::ReaderKind RImporter::readerKind(int importActionID, const QString& pathRead)
{
    switch (importActionID) {
    case 121:
    case 126:
        return ArgoProfReader;
    case 122:
        return ArgoTrajReader;
    case 123:
        return GtsppReader;
    case 124:
        return MedatlasReader;
    case 125:
        return CollectionReader;
    case 127:
        return endsWithNc(pathRead) ? SdnNcReader : SdnTxtReader;
    case 128:
        return SeabirdReader;
    case 129:
        return SpreadSheetReader;
    case 130:
        return WhpBottleReader;
    case 131:
        return WhpCtdReader;
    case 132:
        return endsWithNc(pathRead) ? WodNcReader : WodTxtReader;
    case 133:
        return GosudReader;
    case 136:
        return Q4xReader;
    case 137:
        return NetCdfReader;
    default:
        return NoReader;
    }
}

RFileReader* RImporter::createFileReader(const QString& userFilePath, const QString& importFilePath)
{
    const QString pathRead = importFilePath.isEmpty() ? userFilePath : importFilePath;
    // The readers of the kinds join here as their formats are built.
    switch (readerKind(actionID, pathRead)) {
    case ArgoProfReader:
        return new RArgoProfFileReader(this, userFilePath, importFilePath);
    case ArgoTrajReader:
        return new RArgoTrajFileReader(this, userFilePath, importFilePath);
    case GtsppReader:
        return new RGtsppFileReader(this, userFilePath, importFilePath);
    case GosudReader:
        return new RGosudFileReader(this, userFilePath, importFilePath);
    case CollectionReader: return new RCollectionFileReader(this, userFilePath, importFilePath);
    case SpreadSheetReader:
        return new RSpreadSheetFileReader(this, userFilePath, importFilePath, positionTolerance, timeTolerance);
    case WodNcReader:
        return new RWodNcFileReader(this, userFilePath, importFilePath);
    case WodTxtReader:
        return new RWodTxtFileReader(this, userFilePath, importFilePath);
    case SdnNcReader:
        return new RSdnNcFileReader(this, userFilePath, importFilePath);
    case SdnTxtReader:
        return new RSdnTxtFileReader(this, userFilePath, importFilePath, positionTolerance, timeTolerance);
    case SeabirdReader:
        return new RSeabirdFileReader(this, userFilePath, importFilePath, binSize, splitCasts);
    case WhpBottleReader:
        return new RWhpBottleFileReader(this, userFilePath, importFilePath);
    case WhpCtdReader:
        return new RWhpCtdFileReader(this, userFilePath, importFilePath);
    case MedatlasReader:
        return new RMedatlasFileReader(this, userFilePath, importFilePath);
    case Q4xReader:
        return new RQ4xFileReader(this, userFilePath, importFilePath);
    case NetCdfReader:
        return new RNetCdfFileReader(this, userFilePath, settingsPath, userDir);
    default:
        return nullptr;
    }
}

QString RImporter::importActionVerb() const
{
    static const QStringList verbs = {QStringLiteral("imported"), QStringLiteral("merged"), QStringLiteral("updated")};
    return verbs.value(int(mode));
}

QString RImporter::defaultMetaVarValue(int varType) const
{
    switch (varType) {
    case QELVariable::METACRUISE:
        return currentReader ? currentReader->userFileName() : QString();
    case QELVariable::METASTATION:
        return QString::number(writtenCount + 1);
    case QELVariable::METATYPE:
        return QStringLiteral("*");
    case QELVariable::METADAY:
        return QString::number(QDate::currentDate().day());
    case QELVariable::METAMONTH:
        return QString::number(QDate::currentDate().month());
    case QELVariable::METAYEAR:
        return QString::number(QDate::currentDate().year());
    case QELVariable::METAACCESSIONNUMBER:
    case QELVariable::METAPRIMVARMIN:
    case QELVariable::METAPRIMVARMAX:
        return QString();
    default:
        if (varType > QELVariable::METABASIC && varType <= QELVariable::METABOTDEPTH)
            return QStringLiteral("0");
        return QString();
    }
}

int RImporter::autoCompleteCoreMetaData(RCoreMetaData* core) const
{
    if (!core)
        return 0;
    int filled = 0;
    if (core->cruise.isEmpty()) {
        core->cruise = defaultMetaVarValue(QELVariable::METACRUISE);
        ++filled;
    }
    if (core->station.isEmpty()) {
        core->station = defaultMetaVarValue(QELVariable::METASTATION);
        ++filled;
    }
    if (core->type.isEmpty()) {
        core->type = defaultMetaVarValue(QELVariable::METATYPE);
        ++filled;
    }
    return filled;
}

QStringList RImporter::inquireUserImportFileList(QString& dir)
{
    QStringList files;
    if (mainWindow && mainWindow->isBatchMode()) {
        if (!dir.contains(QLatin1Char('*')) && !dir.contains(QLatin1Char('?')))
            files << dir;
        else {
            const QFileInfo pattern(dir);
            generateFileList(pattern.absolutePath(), pattern.fileName(), false, files);
        }
    } else {
        files = getOpenFileNamesDlg(mainWindow, captionText, dir, filter, QString(),
                                    mainWindow ? mainWindow->sideBarUrlList() : QList<QUrl>());
        if (files.isEmpty())
            return files;
    }

    QString firstFile = files.value(0);
    if (files.size() == 1 && RFileType(firstFile).isListFile()) {
        RBusyIndication wait(mainWindow ? mainWindow->windowServices() : nullptr,
                             QStringLiteral("Extracting file names from list."), false);
        files = extractedListFileContent(firstFile, importTmpDir);
    }
    if (files.isEmpty()) {
        messageBox(mainWindow, captionText, QStringLiteral("No import file found!"), QString(),
                   RMainWindowServices::Warning);
        return files;
    }
    dir = QFileInfo(firstFile).absolutePath();
    if (outputDir.isEmpty())
        outputDir = dir + QLatin1Char('/');
    return files;
}

bool RImporter::makeUnzipDir(const QString& dir) const
{
    return !importTmpDir.isEmpty() && QDir().mkpath(dir);
}

int RImporter::prepareUserImportFile(const QString& userFile, QList<RFileReader*>& readers)
{
    if (!isReadableFile(userFile)) {
        messages.appendErrorMsg(QStringLiteral("failed to read file"));
        return 0;
    }
    const QString unzipDir = QStringLiteral("%1unzip_%2/").arg(importTmpDir).arg(unzipCounter++);
    const RFileType kind(userFile);
    if (kind.isArchive() && !makeUnzipDir(unzipDir)) {
        messages.appendErrorMsg(QStringLiteral("failed to create directory %1").arg(unzipDir));
        return 0;
    }

    QStringList candidates;
    ExtractionBudget budget;
    if (kind.is(RFileType::GZ) || kind.is(RFileType::ZIP)) {
        unzipFile(userFile, unzipDir, true, messages, &budget);
        generateFileList(unzipDir, QStringLiteral("*"), true, candidates);
        // Archives still packed when a cap stopped the extraction were not extracted.
        if (budget.reached != ExtractionBudget::NoCap)
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [](const QString& path) { return RFileType(path).isArchive(); }),
                             candidates.end());
    } else if (kind.is(RFileType::TGZ)) {
        candidates = untargzFile(userFile, unzipDir, messages, &budget);
    } else {
        candidates << userFile;
    }

    int made = 0;
    for (QString candidate : candidates) {
        if (!RFileType(candidate).isNetCDF() && getEOLFileFormat(candidate) == QEL::EOLCR && makeUnzipDir(unzipDir)) {
            // A user file is never changed: it gets a converted copy; an extracted file is ours.
            const QString converted = candidate == userFile ? unzipDir + QFileInfo(candidate).fileName() : candidate;
            if (!convertEOLFileFormat(converted, candidate, 2)) {
                messages.appendErrorMsg(QStringLiteral("failed to convert line ends of %1").arg(candidate));
                continue;
            }
            candidate = converted;
        }
        if (RFileReader* reader = createFileReader(userFile, candidate)) {
            readers.append(reader);
            ++made;
        }
    }
    if (candidates.size() > 1)
        messages.appendMsg(QStringLiteral("%1 import files extracted into %2.").arg(made).arg(unzipDir),
                           RMessageList::Plain);
    return made;
}
