/*
 * Sets up and tears down an import run for one outside format and turns the files a user picks
 * into readers. What depends on the format comes from the driver row looked up by action id;
 * without a row, or with a null hook in it, that step is skipped. The constructor gathers paths,
 * settings, resources and texts, then makes the temporary folder that later steps work in. After
 * that, inquireUserImportFileList() yields the user files and prepareUserImportFile() takes one at
 * a time, unpacking or converting it below that folder and passing the results to
 * createFileReader(). Failures in preparing a file go to the shared message list and do not end
 * the run here.
 */
#include "import/RImporter.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RSampleMatcher.h"
#include "collops/RStation.h"
#include "collops/RStationFinder.h"
#include "import/RCoreMetaData.h"
#include "import/RFileReader.h"
#include "import/RImportDrivers.h"
#include "import/RImportStation.h"
#include "import/RImporterHidden.h"
#include "util/ArchiveExtraction.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/RFileType.h"
#include "util/TextFiles.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"
#include "views/RView.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int arenaBytes = 100000;
constexpr int arenaDirectSlots = 100;

// One number for the whole program run, so that no two prepared files share an unzip folder.
int unzipCounter = 1;

bool endsWithNc(const QString& path)
{
    return path.endsWith(QLatin1String(".nc"), Qt::CaseInsensitive);
}

// A new folder that only this user can enter, under a name nobody can foresee.
QString makePrivateDir()
{
    // mkdtemp() overwrites the six X in place, so the pattern has to be a writable byte array in
    // the file system's encoding, and the same buffer then holds the real name.
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/qel_run_XXXXXX"));
    if (!mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern);
}

} // namespace

const QStringList RImporter::importActions = {QStringLiteral("ADD"), QStringLiteral("MERGE"), QStringLiteral("UPDATE")};

const QString RImporter::importViewTabName = QStringLiteral("_ImportView_");
const QString RImporter::importViewLayout = QStringLiteral("$FullScreenMap$");

RImporter::RImporter(RMainWindowServices* mainWindow, int importActionID, const QString& userName)
    : mainWindow(mainWindow), user(userName), actionID(importActionID), stamp(currentDateTimeAsFileNamePart()),
      memory(arenaBytes, arenaDirectSlots)
{
    // These paths come first because readSettings() opens settingsPath and createResources()
    // searches userDir and includeDir.
    if (mainWindow) {
        settingsPath = mainWindow->settingsFilePath();
        userDir = mainWindow->userDirectory();
        includeDir = mainWindow->includeDirectory();
    }
    readSettings();
    if (const ImportDriver* driver = importDriver(actionID)) {
        format = QString::fromLatin1(driver->formatName);
        filter = QString::fromLatin1(driver->filter);
    }
    createResources();
    // replace() changes the string it is called on, so it works on a copy: a format "A_B" gives
    // the title "A B Data Import", while the collection base name below keeps "A_B_Collection_"
    // and the time stamp.
    titleText = QStringLiteral("%1 Data Import").arg(QString(format).replace(QLatin1Char('_'), QLatin1Char(' ')));
    // The file dialog's title is read, not matched: the format's name in plain words.
    captionText = QStringLiteral("Select %1 File(s)").arg(QString(format).replace(QLatin1Char('_'), QLatin1Char(' ')));
    defaultBaseName = QStringLiteral("%1_Collection_").arg(format) + stamp;
    // Two semicolons separate the entries of a Qt file filter. The list-file entry is offered for
    // every format because inquireUserImportFileList() replaces a single chosen list file by the
    // files it names.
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
    // A reader can stand in the list and in the category map at once; collecting both in a set
    // gets each pointer deleted once.
    for (RFileReader* reader : categoryMap)
        readers.insert(reader);
    qDeleteAll(readers);
    qDeleteAll(sourceInfos);
    qDeleteAll(targetInfos);
    // Below the main window's folder only the importer's own subfolder goes. A private folder
    // contains that subfolder and is removed after it.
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
    // The driver's hook runs last, so it sees the common tolerances already set and may replace
    // them.
    if (const ImportDriver* driver = importDriver(actionID))
        if (driver->readSettings)
            driver->readSettings(*this, settings);
}

void RImporter::createResources()
{
    const ImportDriver* driver = importDriver(actionID);
    if (!driver || !driver->createResources)
        return;
    QString settingsFile;
    if (driver->settingsFile) {
        const QString name = QLatin1String(driver->settingsFile);
        // A settings file in the user's folder takes precedence over the one in the include
        // folder. The name is appended directly, so both folder strings must end with a separator.
        settingsFile = QFileInfo(userDir + name).isFile() ? userDir + name : includeDir + name;
    }
    driver->createResources(*this, settingsFile);
}

void RImporter::freeResources()
{
    if (const ImportDriver* driver = importDriver(actionID))
        if (driver->freeResources)
            driver->freeResources();
}

void RImporter::makeImportTmpDir()
{
    QString base = mainWindow ? mainWindow->tmpDirPath() : QString();
    // A fixed name in a shared or the current folder would let others plant links that
    // extraction writes through, so without a run folder the importer makes its own.
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        // On failure importTmpDir stays empty, which is the sign makeUnzipDir() checks for.
        privateDir = makePrivateDir();
        // Without a folder of its own the importer unpacks and converts nothing.
        if (privateDir.isEmpty())
            return;
        base = privateDir;
    }
    // cleanPath() drops any trailing slash, so exactly one is added at the end: a base of
    // "/tmp/x/" gives "/tmp/x/qel_import/".
    importTmpDir = QDir::cleanPath(QFileInfo(QDir(base), QStringLiteral("qel_import")).absoluteFilePath());
    // The name is fixed within the base folder, so what an earlier importer left there is cleared
    // and this one starts empty. Two importers must therefore not use the same base at the same
    // time.
    removeDir(importTmpDir);
    QDir().mkpath(importTmpDir);
    importTmpDir += QLatin1Char('/');
}

RImporter::ReaderKind RImporter::readerKind(int importActionID, const QString& pathRead)
{
    const ImportDriver* driver = importDriver(importActionID);
    if (!driver)
        return NoReader;
    return driver->ncMake && endsWithNc(pathRead) ? driver->ncKind : driver->kind;
}

RFileReader* RImporter::createFileReader(const QString& userFilePath, const QString& importFilePath)
{
    const QString pathRead = importFilePath.isEmpty() ? userFilePath : importFilePath;
    const ImportDriver* driver = importDriver(actionID);
    if (!driver)
        return nullptr;
    // The same test as in readerKind(); change both together, or the reported kind and the reader
    // made will differ. The netCDF factory is taken only if the row has one, otherwise the suffix
    // plays no part.
    const ImportDriver::ReaderFactory make = driver->ncMake && endsWithNc(pathRead) ? driver->ncMake : driver->make;
    return make ? make(*this, userFilePath, importFilePath) : nullptr;
}

QString RImporter::importActionVerb() const
{
    // The order must follow ImportMode, whose value is the index. value() gives an empty string
    // for an index outside the list.
    static const QStringList verbs = {QStringLiteral("imported"), QStringLiteral("merged"), QStringLiteral("updated")};
    return verbs.value(int(mode));
}

QString RImporter::defaultMetaVarValue(int varType) const
{
    switch (varType) {
    case QELVariable::METACRUISE:
        return currentReader ? currentReader->userFileName() : QString();
    case QELVariable::METASTATION:
        // Numbers the station about to be written: "1" at the start, "42" after 41 written
        // stations. It repeats until writtenCount grows.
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
        // Reached only by types without a case above, so a type named there keeps its own default
        // even if it lies in this range.
        if (varType > QELVariable::METABASIC && varType <= QELVariable::METABOTDEPTH)
            return QStringLiteral("0");
        return QString();
    }
}

// The count tells which fields were empty, not which ones got text: without a current reader the
// cruise default is itself empty, yet the field is counted.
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
        // A batch argument without wildcards is taken as it is; whether the file can be read is
        // tested later, in prepareUserImportFile().
        if (!dir.contains(QLatin1Char('*')) && !dir.contains(QLatin1Char('?')))
            files << dir;
        else {
            const QFileInfo pattern(dir);
            generateFileList(pattern.absolutePath(), pattern.fileName(), false, files);
        }
    } else {
        files = getOpenFileNamesDlg(mainWindow, captionText, dir, filter, QString(),
                                    mainWindow ? mainWindow->sideBarUrlList() : QList<QUrl>());
        // Cancelling the dialog returns silently, whereas a batch pattern without matches or a
        // list without files goes on to the warning below.
        if (files.isEmpty())
            return files;
    }

    // Kept before a list file is replaced by its contents, so dir and the default output folder
    // below come from where the list itself lies, not from the files it names.
    QString firstFile = files.value(0);
    if (files.size() == 1 && RFileType(firstFile).isListFile()) {
        RBusyIndication wait(mainWindow ? mainWindow->windowServices() : nullptr,
                             QStringLiteral("Extracting file names from list."), true);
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
    // Without the first test the path would be a relative "unzip_3/" and land in the current
    // folder. mkpath() also succeeds for an existing folder, so repeated calls for one user file
    // are fine.
    return !importTmpDir.isEmpty() && QDir().mkpath(dir);
}

// New readers are appended to the caller's list, not to readerList. The destructor deletes only
// readers found in readerList or categoryMap, so the caller has to see to the others.
int RImporter::prepareUserImportFile(const QString& userFile, QList<RFileReader*>& readers)
{
    if (!isReadableFile(userFile)) {
        messages.appendErrorMsg(QStringLiteral("failed to read file"));
        return 0;
    }
    // The number is used up for plain files too, but their folder is made only if a converted copy
    // is needed.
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
        // A plain file becomes its own single candidate, so the loop below serves packed and
        // unpacked files alike.
        candidates << userFile;
    }

    int made = 0;
    for (QString candidate : candidates) {
        // The tests run from left to right: netCDF files are binary and never examined for line
        // ends, and the folder is made only once a file is known to have CR line ends. If it
        // cannot be made, the file goes to its reader unconverted.
        if (!RFileType(candidate).isNetCDF() && getEOLFileFormat(candidate) == QEL::EOLCR && makeUnzipDir(unzipDir)) {
            // A user file is never changed: it gets a converted copy; an extracted file is ours.
            const QString converted = candidate == userFile ? unzipDir + QFileInfo(candidate).fileName() : candidate;
            if (!convertEOLFileFormat(converted, candidate, 2)) {
                messages.appendErrorMsg(QStringLiteral("failed to convert line ends of %1").arg(candidate));
                // Only this candidate is left out; the remaining files of the archive still get
                // their readers.
                continue;
            }
            candidate = converted;
        }
        // The reader gets both paths, the file the user chose and the one to read. A format
        // without a factory returns null, which is not counted.
        if (RFileReader* reader = createFileReader(userFile, candidate)) {
            readers.append(reader);
            ++made;
        }
    }
    // Counts readers, not files: five candidates of which one failed to convert are reported as 4.
    // A single candidate gets no such line.
    if (candidates.size() > 1)
        messages.appendMsg(QStringLiteral("%1 import files extracted into %2.").arg(made).arg(unzipDir),
                           RMessageList::Plain);
    return made;
}
