/*
 * Carries an import from the chosen files to finished collections. importData turns the files into
 * readers, has them analysed and sorted into categories, and works through the categories, with a
 * new collection for each or into the open one. For a target the order is fixed:
 * openImportEnvironment takes the lock and resets the counters, importCategory writes the
 * stations, finishTargetLines completes the log and closeImportEnvironment gives the collection
 * back. Readers pass from readerList to categoryMap and back to readerList, and are deleted once
 * refused or read. Several readers may share one user file, so registerImportFile decides where a
 * file ends.
 */
#include "import/RImporter.h"

#include "collection/AccessLock.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELVariable.h"
#include "collops/RCollection.h"
#include "collops/RCollectionTemplates.h"
#include "collops/RSampleMatcher.h"
#include "collops/RStation.h"
#include "collops/RStationFinder.h"
#include "dialogs/import/DlgAssociateMetaVars.h"
#include "dialogs/import/DlgImportOptions.h"
#include "drawing/RDrawingSurface.h"
#include "import/RFileReader.h"
#include "import/RImportDrivers.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporterHidden.h"
#include "import/RVarConnector.h"
#include "import/readers/RSdnResources.h"
#include "manager/RCollectionManager.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/RProgress.h"
#include "util/System.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"
#include "views/RView.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdio>

namespace {

// What the readers of a run add to the heap past the processor's last cache level, where the
// address cache of small pages runs out.
constexpr qint64 largeHeapBytes = 32 * 1024 * 1024;

// The association forms answer through the installed window; the importer's own stands in while
// they exist, and the one found comes back afterwards.
class InstalledWindow
{
public:
    explicit InstalledWindow(RMainWindowServices* window) : previous(RMainWindowServices::installed())
    {
        // Without a window nothing is installed, and the destructor merely puts back the one found
        // here.
        if (window)
            RMainWindowServices::install(window);
    }
    ~InstalledWindow() { RMainWindowServices::install(previous); }
    // A copy would put the previous window back at its own end, while the original still needs the
    // importer's.
    InstalledWindow(const InstalledWindow&) = delete;
    InstalledWindow& operator=(const InstalledWindow&) = delete;

private:
    RMainWindowServices* previous;
};

// In bytes. Files from this size on get a progress level of their own in importCategory; smaller
// ones move the bar only through the level of the category.
constexpr qint64 fileProgressBytes = 250000;
// After more stations than this the progress is touched even if the percentage has not grown, so
// that an abort is noticed in between.
constexpr int stationsPerReport = 500;
// Past this the analysis problems box would only hold up a long run.
constexpr qint64 problemBoxSeconds = 299;
const QString autoImportSettingsName = QStringLiteral("qel_auto_import_settings");

// The progress level pushed, and removed on every way out of a scope.
class RunProgress
{
public:
    RunProgress(RProgress* progress, RProgress::Task task, int steps, double weight) : progress(progress)
    {
        if (progress)
            level = progress->pushLevel(task, steps, weight);
    }
    // Spreads the items over 100 steps and hands back through itemsPerStep how many items make one
    // step. importCategory takes a remainder by that number and divides by it, so it must not be
    // 0, whatever pushLevel leaves there; without a progress it is 1.
    RunProgress(RProgress* progress, RProgress::Task task, int items, int& itemsPerStep) : progress(progress)
    {
        itemsPerStep = 1;
        if (progress)
            level = progress->pushLevel(task, 100, std::max(1, items), itemsPerStep, 1.0);
        itemsPerStep = std::max(1, itemsPerStep);
    }
    ~RunProgress()
    {
        // Level 0 means that nothing was pushed, so there is nothing to remove.
        if (progress && level > 0)
            progress->deleteLevel(level);
    }
    // A copy would delete the same level a second time.
    RunProgress(const RunProgress&) = delete;
    RunProgress& operator=(const RunProgress&) = delete;
    // True when the user asked to abort.
    bool increment(int n = 1) { return progress && progress->increment(n, false); }
    bool aborted() const { return progress && progress->isAborted(); }

private:
    RProgress* progress;
    int level = 0;
};

// The reason of a refused file: the reader's last error since firstLine, or, when it gave none,
// the error appended here, so that no refusal passes without a word.
QString readerRefusal(RMessageList& messages, int firstLine, int errorsBefore,
                      const QString& fallback = QStringLiteral("Not readable as a file of this import format."))
{
    const QString errorPrefix = QStringLiteral("ERROR:\t");
    // The count is compared first, so that an older error is not taken for this reader's. The
    // lines are then searched from the end: the last "ERROR:\tBad header" gives "Bad header".
    if (messages.errorCount() > errorsBefore)
        for (int i = messages.lines.size() - 1; i >= firstLine; --i) {
            const int at = messages.lines.at(i).indexOf(errorPrefix);
            if (at >= 0)
                return messages.lines.at(i).mid(at + errorPrefix.size());
        }
    // Also reached when the error count rose but no line since firstLine carries the prefix.
    messages.appendErrorMsg(fallback);
    return fallback;
}

} // namespace

RCollectionManager* RImporter::manager() const
{
    return mainWindow ? mainWindow->collectionManager() : nullptr;
}

void RImporter::importData(const QString& userFile)
{
    importData(QStringList {userFile});
}

void RImporter::importData(const QStringList& userFiles)
{
    if (userFiles.isEmpty())
        return;
    // The slash at the end is needed, as log and collection names are appended directly.
    if (outputDir.isEmpty())
        outputDir = QFileInfo(userFiles.first()).absolutePath() + QLatin1Char('/');
    // Taken before the preparation, so the time limit for the problems box covers the preparation
    // and the analysis together.
    const QDateTime start = QDateTime::currentDateTime();
    // Where the heap of this run's readers begins.
    const quintptr heapBefore = heapEnd();
    RCollectionManager* collections = manager();
    // Decides the shape of the whole run: with no collection open each category gets a collection
    // of its own, otherwise the stations go into the open one.
    const bool newCollections = !collections || !collections->isCollectionOpen();

    // The reasons and the outcome of the files are kept over all categories of a run, so they are
    // cleared here and not in openImportEnvironment.
    stopText.clear();
    noStationFiles.clear();
    importedUserFiles.clear();
    runUserFileCount = userFiles.size();
    // What preparing a file finds (an archive refused, line ends not converted) opens the analysis
    // log under the file's name.
    messages.clear();
    {
        RunProgress preparing(progress, RProgress::PreparingImportFiles, userFiles.size(), 1.0);
        for (const QString& userFile : userFiles) {
            if (mainWindow)
                mainWindow->setSBMessage(fileStatusPane, QFileInfo(userFile).fileName(), userFile);
            // The file's heading is inserted at this position afterwards, and only if preparing
            // the file added lines; files without findings leave no trace in the log.
            const int lineCount = messages.lines.size();
            prepareUserImportFile(userFile, readerList);
            if (messages.lines.size() > lineCount)
                messages.lines.insert(lineCount, QStringLiteral("\t>>User File: %1").arg(userFile));
            if (preparing.increment())
                return;
        }
    }

    if (hasCapability(PreprocessesFiles)) {
        for (auto it = readerList.begin(); it != readerList.end();) {
            // A reader whose preprocessing returns true is finished and leaves the list; the
            // others go on to the analysis. erase returns the next position, so the iterator is
            // advanced only in the other branch.
            if ((*it)->preprocessImportFile()) {
                delete *it;
                it = readerList.erase(it);
            } else {
                ++it;
            }
        }
    }

    const bool batch = mainWindow && mainWindow->isBatchMode();
    // The association forms are only for an import into an open collection with someone at the
    // window. The flag is handed on by reference, so its value after the analysis is the one that
    // counts below.
    bool interactive = mainWindow && !batch && !newCollections;
    if (!analyzeAndCategorize(batch, newCollections, interactive))
        return;
    // Every analysed file waits with what it keeps for its turn: among thousands, each file's
    // import would otherwise spend as long finding its way through the heap as reading.
    backHeapWithLargePages(heapBefore, largeHeapBytes);

    if (!batch && (messages.errorCount() > 0 || messages.warningCount() > 0)
        && start.secsTo(QDateTime::currentDateTime()) <= problemBoxSeconds) {
        const int count = newCollections ? sourceInfos.size() : 1;
        messageBoxWithDetails(mainWindow, QStringLiteral("Import"),
                              QStringLiteral("Analysis of import files finished. QEL is about to import the data "
                                             "into %1 newly created collection(s) in:\n\t%2\n\nProblems were "
                                             "encountered during analysis.")
                                  .arg(count)
                                  .arg(outputDir),
                              analysisLogPath, false);
    }

    if (categoryMap.isEmpty() || sourceInfos.isEmpty())
        return;
    // Must come before the copies below, so that new collections are created with the reordered
    // variables.
    beautifySourceCollectionInfos();
    qDeleteAll(targetInfos);
    targetInfos.clear();
    if (newCollections) {
        // Copies, because the description of the source and that of the target are used side by
        // side later.
        for (const QELCollectionInfo* info : qAsConst(sourceInfos))
            targetInfos << new QELCollectionInfo(*info);
    } else {
        targetInfos << new QELCollectionInfo(collections->collection()->collectionInfo());
    }
    targetPaths.clear();
    targetNames.clear();

    const int categoryCount = sourceInfos.size();
    int readerStep = 1;
    // Set up for the readers of all categories together; readerStep then tells importCategory how
    // many readers make one step of the bar.
    RunProgress importing(progress, RProgress::ImportingFiles, categoryMap.size(), readerStep);
    bool stop = false;
    for (int i = 0; i < categoryCount && !stop; ++i) {
        currentSourceInfo = sourceInfos[i];
        // From here on readerList owns the readers of this category, so every way out of the pass
        // has to delete them or leave them to the deletion after the loop.
        readerList = takeCategory(i);
        if (readerList.isEmpty())
            continue;
        QString createdPath;
        if (newCollections) {
            currentTargetInfo = targetInfos.value(i);
            QString path = targetCollectionFilePath(i, categoryCount, &readerList);
            // An empty path means that the user closed the file dialog. This category is dropped
            // then, and the next one still gets its turn.
            if (path.isEmpty() || !collections
                || collections->createCollection(path, currentTargetInfo, false) != QEL::NoErr) {
                deleteReaders(readerList);
                continue;
            }
            if (!collections->openCollection(path, QString(), QEL::ReadWrite)) {
                // The collection was created just before, so it is removed again rather than left
                // behind empty.
                RCollection::removeCollection(path, true);
                deleteReaders(readerList);
                continue;
            }
            // Set only for a collection made by this run. The removals below depend on it, so that
            // a collection of the user's is not deleted.
            createdPath = path;
        } else {
            currentTargetInfo = targetInfos.first();
        }

        if (!openImportEnvironment(collections->collection())) {
            deleteReaders(readerList);
            if (!createdPath.isEmpty()) {
                collections->closeCollection(true, false);
                RCollection::removeCollection(createdPath, true);
            }
            // Into the open collection nothing else can be done.
            stop = !newCollections;
            // The environment was not opened, so there is nothing to close but the new collection
            // itself.
            continue;
        }
        importLogPath = QStringLiteral("%1import_log_%2.txt").arg(target->miscDir(), stamp);
        const bool sdn = currentTargetInfo->isSdnCollectionInfo() && currentSourceInfo->isSdnCollectionInfo();
        bool match = false;
        bool aborted = false;
        // With several categories each collection is closed after its import to make room for the
        // next; a single one stays open for the user.
        const bool keepOpen = categoryCount == 1;
        QList<RImportVariable*> templateMetaVars, templateDataVars;
        RFileReader::ChosenConnections templateMetaConnections, templateDataConnections;

        if (interactive) {
            // The forms show the variables of the first reader. The connections chosen there are
            // applied to all readers of the category by importCategory.
            currentReader = readerList.first();
            const InstalledWindow asked(mainWindow);
            DlgAssociateMetaVars metaDialog(mainWindow, this, currentReader, &currentReader->importVars,
                                            currentTargetInfo, &templateMetaVars, &templateMetaConnections);
            bool accepted = metaDialog.exec() != 0;
            if (accepted) {
                DlgImportOptions options(mainWindow, this, &currentReader->importVars, currentTargetInfo,
                                         &templateMetaConnections, &templateDataVars, &templateDataConnections,
                                         &match, sdn);
                // The second form is asked only after the first was accepted, since it builds on
                // the connections chosen there.
                accepted = options.exec() != 0;
            }
            // Nothing is written yet, so the finishing is skipped. The template connectors go
            // before the readers whose variables the forms worked with.
            if (!accepted) {
                deleteTemplateConnectors(&templateDataVars, &templateDataConnections);
                deleteTemplateConnectors(&templateMetaVars, &templateMetaConnections);
                closeImportEnvironment(true, keepOpen);
                deleteReaders(readerList);
                break;
            }
        }
        // Stays true only if the collection held stations before the import; with none there is
        // nothing to match.
        if (match)
            match = startStationMatching(sdn);
        // Needs target, which openImportEnvironment has set, and must come before the first
        // station is written.
        watchCurrentView();

        const bool runGoesOn = importCategory(interactive ? &templateMetaConnections : nullptr,
                                              interactive ? &templateDataConnections : nullptr, match, sdn,
                                              readerStep, aborted);
        // Before the result box: it enters the last user file into the counts and writes the log
        // that the box offers as details.
        finishTargetLines();
        bool undone = false;
        if (categoryCount == 1 && !batch) {
            const bool problems = messages.errorCount() > 0 || messages.warningCount() > 0;
            // The import is cut back only if the box was answered so, and undone stays false if
            // the cutting back failed.
            undone = showImportResultDialog(problems, importLogPath) && undoImport();
        }
        // Not earlier, because importCategory connects each reader from these.
        deleteTemplateConnectors(&templateDataVars, &templateDataConnections);
        deleteTemplateConnectors(&templateMetaVars, &templateMetaConnections);

        if (!createdPath.isEmpty() && writtenCount == 0) {
            // A file that yields nothing, or an undone one, leaves nothing behind but the reasons.
            if (!undone)
                keepImportLog();
            closeImportEnvironment(true, false);
            RCollection::removeCollection(createdPath, true);
            // Takes back what openImportEnvironment appended, so that the summary does not name a
            // collection that is gone.
            targetPaths.removeLast();
            targetNames.removeLast();
        } else {
            // After an undo the finishing is skipped, so the stations cut back leave no import
            // lines in the collection.
            closeImportEnvironment(undone, keepOpen);
        }
        if (!runGoesOn)
            stop = true;
    }
    deleteReaders(readerList);

    if (collections && collections->isCollectionOpen()) {
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        if (mainWindow)
            mainWindow->reloadCurrent();
    } else {
        AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
    }
    // A batch run has no one to show the results to.
    if (batch && !stopText.isEmpty())
        std::fprintf(stderr, "%s\n", stopLines().trimmed().toUtf8().constData());
    // For a single category the result box has already told the outcome.
    if (categoryCount > 1 && !batch)
        showImportSummaryDialog();
}

// Runs in two passes: the readers first analyse their files, then each accepted one is given a
// category. False means that the user aborted or that no reader was left to import; importData
// then ends without opening a target.
bool RImporter::analyzeAndCategorize(bool batch, bool newCollections, bool& interactive)
{
    analysisLogPath = QStringLiteral("%1analysis_log_%2.txt").arg(outputDir, stamp);
    // The lines of the preparation stay, after the start line.
    messages.lines.insert(0, QStringLiteral("\t-----File Analysis Start"));
    // Empty, so that registerImportFile takes the first reader's file as a new one and writes its
    // heading.
    currentUserFile.clear();
    const int total = readerList.size();
    int analyzed = 0, accepted = 0, rejected = 0;
    QStringList refusals;
    {
        RunProgress analysing(progress, RProgress::AnalyzingImportFiles, std::max(1, total), 1.0);
        for (auto it = readerList.begin(); it != readerList.end();) {
            RFileReader* reader = *it;
            currentReader = reader;
            registerImportFile(reader, AnalysisPhase);
            // Both marks are taken after the heading is written, so that readerRefusal looks only
            // at what this reader reports.
            const int firstLine = messages.lines.size();
            const int errorsBefore = messages.errorCount();
            const bool ok = reader->analyzeImportFile(&messages, total == 1, newCollections, batch, interactive);
            ++analyzed;
            if (ok) {
                reader->prefixLastMessages(&messages);
                ++accepted;
                ++it;
            } else {
                // Read before the lines are prefixed. It may append an error of its own, which
                // then gets the reader's prefix like the others.
                const QString reason = readerRefusal(messages, firstLine, errorsBefore);
                reader->prefixLastMessages(&messages);
                refusals << QStringLiteral("REFUSED FILE: %1: %2").arg(reader->userFilePath(), reason);
                noStationFiles.append({reader->userFilePath(), reason});
                ++rejected;
                // currentReader must not point to a deleted reader; other methods read it.
                currentReader = nullptr;
                delete reader;
                it = readerList.erase(it);
            }
            if (analysing.increment())
                return false;
        }
    }
    appendLine();
    appendLine(QStringLiteral("-----File Analysis End"));
    appendLine();
    appendLine(QStringLiteral("ANALYSIS FILE SUMMARY:   Total=%1\tAnalyzed=%2\tAccepted=%3\tRejected=%4\tErrors=%"
                                      "5\tWarnings=%6")
                           .arg(total)
                           .arg(analyzed)
                           .arg(accepted)
                           .arg(rejected)
                           .arg(messages.errorCount())
                           .arg(messages.warningCount()));
    for (const QString& refusal : qAsConst(refusals)) {
        appendLine(refusal);
        // A batch run has no one to show the log to.
        if (batch)
            std::fprintf(stderr, "%s\n", refusal.toUtf8().constData());
    }

    // Cleared again, so that the second pass registers the first file as a change too.
    currentUserFile.clear();
    // Only the accepted readers are left: of 5 analysed with 1 refused, 4 are categorised.
    const int toCategorize = readerList.size();
    int categorized = 0;
    accepted = rejected = 0;
    {
        RunProgress categorizing(progress, RProgress::CategorizingImportFiles, std::max(1, toCategorize), 1.0);
        if (hasCapability(IndentedFileMessages))
            messages.setPrefixStartIndex(-1);
        while (!readerList.isEmpty()) {
            // Taken out of the list first: until it is put into categoryMap the reader belongs to
            // this pass, which deletes it if it is refused.
            RFileReader* reader = readerList.takeFirst();
            currentReader = reader;
            registerImportFile(reader, CategorisationPhase);
            const int firstLine = messages.lines.size();
            const int errorsBefore = messages.errorCount();
            // Gets the descriptions found so far. The number returned is used as the index into
            // sourceInfos by importData; a negative one refuses the file.
            const int category = reader->categorizeImportFile(sourceInfos, newCollections);
            ++categorized;
            if (category < 0) {
                const QString reason = readerRefusal(messages, firstLine, errorsBefore,
                                                     QStringLiteral("Its variables fit no collection of the import."));
                noStationFiles.append({reader->userFilePath(), reason});
                ++rejected;
                currentReader = nullptr;
                delete reader;
            } else {
                ++accepted;
                categoryMap.insert(category, reader);
            }
            if (categorizing.increment())
                return false;
        }
    }
    currentReader = nullptr;
    appendLine(QStringLiteral("CATEGORIZE FILE SUMMARY: Total=%1\tCategorized=%2\tAccepted=%3\tRejected=%4")
                           .arg(toCategorize)
                           .arg(categorized)
                           .arg(accepted)
                           .arg(rejected));
    if (hasCapability(IndentedFileMessages))
        messages.prefixLastMessages(QStringLiteral("\t\t\t"));

    // The log is written for problems or for formats that keep it in any case. The order of the
    // tests matters: the error box comes only when writing was tried and failed.
    if ((messages.errorCount() > 0 || messages.warningCount() > 0 || hasCapability(KeepsAnalysisLog))
        && !messages.appendMessagesToFile(analysisLogPath) && mainWindow)
        mainWindow->errorMessage(
            QStringLiteral("Error when writing to file:\n\n%1").arg(shortPath(analysisLogPath, 90, true)));

    if (categoryMap.isEmpty()) {
        if (!batch)
            messageBoxWithDetails(mainWindow, QStringLiteral("Import"), noFileImportableText(), analysisLogPath,
                                  false);
        return false;
    }
    return true;
}

// Moves the readers of category i out of categoryMap to the caller, who has to delete them. An
// unknown category gives an empty list.
QList<RFileReader*> RImporter::takeCategory(int i)
{
    // A multi-map lists the values of a key latest first.
    QList<RFileReader*> readers = categoryMap.values(i);
    // Inserted as A, B, C they are listed as C, B, A; turned round, the files are imported in the
    // order in which they were categorised.
    std::reverse(readers.begin(), readers.end());
    categoryMap.remove(i);
    return readers;
}

void RImporter::deleteReaders(QList<RFileReader*>& readers)
{
    // Tested before the deletion, while the pointer can still be found in the list.
    if (readers.contains(currentReader))
        currentReader = nullptr;
    qDeleteAll(readers);
    readers.clear();
}

// Reads the stations of the readers in readerList and writes them into target, which must be open.
// With chosen connections the readers are connected as the user decided, without them by the
// readers' own matching. The result is false after a failed write or a closed question and ends
// the whole run; an abort through the progress sets only aborted.
bool RImporter::importCategory(const RFileReader::ChosenConnections* chosenMeta,
                               const RFileReader::ChosenConnections* chosenData, bool match, bool sdn, int readerStep,
                               bool& aborted)
{
    // Lets the first reader count as a new user file, which sets its counters to zero without
    // closing a file of the category before.
    currentUserFile.clear();
    messages.setPrefixStartIndex(-1);
    categoryReaderCount = readerList.size();
    const RMainWindowServices::IdentifyCallback identify
        = mainWindow ? mainWindow->varIdentificationCallback() : RMainWindowServices::IdentifyCallback();
    int index = 0;
    bool goesOn = true;
    while (!readerList.isEmpty()) {
        // With a readerStep of 3 the bar moves at the readers 0, 3, 6 and so on, and an abort is
        // noticed there.
        if (index % readerStep == 0 && progress && progress->increment(false)) {
            aborted = true;
            break;
        }
        ++index;
        // Out of the list before it is read, so that it is deleted once whatever happens.
        RFileReader* reader = readerList.takeFirst();
        currentReader = reader;
        registerImportFile(reader, ImportPhase);
        messages.setPrefixStartIndex(-1);

        bool connected;
        // Both must be given, as they come from the two forms together. The data variables are
        // connected only if the metadata variables were.
        if (chosenMeta && chosenData) {
            connected = reader->autoConnectTargetMetaVars(currentTargetInfo, *chosenMeta)
                && reader->autoConnectTargetDataVars(currentTargetInfo, *chosenData);
        } else {
            connected = reader->autoConnectTargetMetaVars(currentTargetInfo)
                && reader->autoConnectTargetDataVars(currentTargetInfo);
        }
        // Runs in either case; its outcome does not change connected.
        reader->autoConnectTargetMetaVarsFromFile(currentTargetInfo, autoImportSettingsName, &messages);
        bool failed = false;
        if (!connected) {
            const QString reason = QStringLiteral("No var connections. File discarded.");
            messages.appendWarningMsg(reason);
            // The first reason found for a user file is kept, also when more of its readers fail.
            if (userFileReason.isEmpty())
                userFileReason = reason;
        } else {
            // The import station has to know the connected target variables before the first
            // station is read.
            importStationPtr->setActiveTargetVarIDs(reader->dataVarConnections().keys());
            updateHistoryMessage();
            const bool ownLevel = progress && reader->importFileByteSize() >= fileProgressBytes;
            std::unique_ptr<RunProgress> fileLevel;
            // Weighted as one reader's share of a step: with 4 readers to a step the file's level
            // fills a quarter of it.
            if (ownLevel)
                fileLevel = std::make_unique<RunProgress>(progress, RProgress::ImportingFiles, 100,
                                                            1.0 / readerStep);
            reader->prepareReadyRead();
            bool warn = true;
            // Set back for each reader, so an answer about replacing stations holds for one
            // reader's file and is asked anew in the next.
            replaceAnswer = AskReplace;
            int reported = 0;
            int sinceReport = 0;
            while (!reader->isAtEnd()) {
                // Without a positive result there is nothing to write; the loop just asks again
                // whether the end is reached.
                if (reader->readStation(importStationPtr.get(), &messages) > 0) {
                    // Works on the station as read, so it has to come before the values are
                    // transferred to the target's station.
                    reader->applySpecialConversions(importStationPtr.get(), target->keyVarInfo(), identify,
                                                    &messages);
                    // The collection's own station object, filled anew for each station read, so
                    // nothing may be kept of it from one to the next.
                    RStation* work = target->station();
                    transferImportStationToStation(work);
                    const QEL::Status status = writeStation(work, historyText, match, sdn, warn);
                    if (status == QEL::NoErr) {
                        // Three counts with different spans: this reader, the target collection,
                        // and the user file, which may have several readers.
                        ++reader->writtenStationCount;
                        ++writtenCount;
                        ++userFileWritten;
                        ++sinceReport;
                    } else {
                        ++userFileFailed;
                        // A station not written counts as failed for the file, but the run goes on
                        // unless this returns true.
                        failed = noteLeftOutStation(work, status);
                    }
                    if (failed) {
                        // Every later write would fail alike: the run stops at the first, and the file
                        // leaves nothing half made behind.
                        // The files counted now: none of the rest is read.
                        const int imported = importedUserFiles.size()
                            + (userFileWritten > 0 && !importedUserFiles.contains(currentUserFile) ? 1 : 0);
                        stopText = QStringLiteral("Station %1 could not be written into the collection: %2.\n"
                                                  "%3 of %4 file(s) imported, %5 not imported.")
                                       .arg(work->metaFullName().trimmed(), refusal)
                                       .arg(imported)
                                       .arg(runUserFileCount)
                                       .arg(std::max(0, runUserFileCount - imported));
                        // The box shows the text as a whole; in the log the station's line becomes
                        // an error and the file counts a plain line.
                        const QStringList lines = stopText.split(QLatin1Char('\n'));
                        messages.appendErrorMsg(QStringLiteral("The import stopped: ") + lines.first());
                        appendLine(lines.last());
                        removeSideFilesOf(reader, work);
                        aborted = true;
                        goesOn = false;
                        break;
                    }
                    if (status == QEL::UserAbort) {
                        // A closed question ends the run; what was written is finished.
                        aborted = true;
                        goesOn = false;
                        break;
                    }
                    if (fileLevel) {
                        // Whole percent: 347 per mille give 34.
                        const int percent = reader->permilleRead() / 10;
                        if (sinceReport > stationsPerReport || percent > reported) {
                            // Adds only the gain, so going from 34 to 36 percent moves the bar by
                            // 2. When the station count led here the gain may be 0, and the call
                            // then serves to ask for an abort.
                            if (fileLevel->increment(std::max(0, percent - reported))) {
                                aborted = true;
                                break;
                            }
                            // Never falls, even if the reader's position goes back, so no percent
                            // is counted twice.
                            reported = std::max(reported, percent);
                            sinceReport = 0;
                        }
                    }
                }
            }
            // Also after an abort, as the breaks above leave only the loop over the stations.
            reader->performPostReadActions(&messages);
            if (reader->writtenStationCount > 0)
                ++filesWithData;
            else if (!failed)
                messages.appendErrorMsg(
                    QStringLiteral("No data extractable from file %1.").arg(reader->importFilePath()));
        }
        // After the last message about this reader and before its deletion, since the reader
        // supplies the prefix.
        reader->prefixLastMessages(&messages);
        currentReader = nullptr;
        delete reader;
        if (aborted)
            break;
    }
    return goesOn;
}

void RImporter::finishTargetLines()
{
    // After an abort readers may still be waiting; they are dropped unread.
    deleteReaders(readerList);
    // registerImportFile closes a user file when the next one begins. The last has no successor,
    // so the same steps are made here.
    noteUserFileOutcome();
    appendUserImportFileLogMessage();
    appendLine(currUserFileSummaryLogMessage());
    appendLine();
    appendLine();
    appendLine(QStringLiteral("-----File Import End"));
    appendLine();
    appendLine();
    // Counts errors and warnings up to this point, so it comes after the lines of the files.
    appendLine(importSummary());
    // The result is kept for importResultText, which tells the user if the log could not be
    // written.
    importLogWritten = messages.appendMessagesToFile(importLogPath);
}

// Makes the reader's user file the current one and returns whether that was a change. Readers that
// follow each other with the same file share its counters, heading and signature: an archive with
// three readers is registered as one file. A null reader changes nothing.
bool RImporter::registerImportFile(RFileReader* reader, int phase)
{
    if (!reader)
        return false;
    const QString userFile = reader->userFilePath();
    const bool changed = userFile != currentUserFile;
    if (phase == AnalysisPhase && changed) {
        if (hasCapability(IndentedFileMessages))
            messages.setPrefixStartIndex(-1);
        appendLine();
        appendLine(QStringLiteral(">>User File: %1").arg(userFile));
        if (hasCapability(IndentedFileMessages))
            messages.prefixLastMessages(QStringLiteral("\t\t\t"));
    }
    if (mainWindow)
        mainWindow->setSBMessage(fileStatusPane, reader->fileNameDescriptor(), userFile);
    if (changed) {
        if (phase == ImportPhase && !currentUserFile.isEmpty()) {
            // The file before is closed while currentUserFile and its counters still describe it;
            // after the assignment below they would be credited to the new file.
            noteUserFileOutcome();
            appendUserImportFileLogMessage();
            appendLine(currUserFileSummaryLogMessage());
            appendLine();
        }
        currentUserFile = userFile;
        if (phase == ImportPhase) {
            // In the status pane: hiding and showing the panes for every file would lay the window out
            // again each time.
            RBusyIndication wait(mainWindow ? mainWindow->windowServices() : nullptr,
                                 QStringLiteral("Calculating MD5 file hash."), true);
            // Taken once per user file and used in the log line and the history text of its
            // stations.
            currentFileSignature = reader->fileSignature();
            userFileWritten = 0;
            userFileFailed = 0;
            userFileReason.clear();
            // noteUserFileOutcome looks for a reason from this line on, so problems of earlier
            // files are not blamed on this one.
            userFileFirstLine = messages.lines.size();
        }
    }
    return changed;
}

// Path for category i, counted from 0, of n. An empty result means that the user closed the
// dialog, and importData then skips the category. Later rules replace the earlier ones: the
// default name, the name of a single user file, the name by the primary variable.
QString RImporter::targetCollectionFilePath(int i, int n, QList<RFileReader*>* readers)
{
    const int readerCount = readers ? readers->size() : 0;
    // Asked only when one collection is made from several readers, where no single file could lend
    // its name.
    bool ask = n == 1 && readerCount > 1;
    QString name = defaultBaseName;
    // Tells the collections of one run apart: the second of three ends in "_(2)".
    if (n > 1)
        name += QStringLiteral("_(%1)").arg(i + 1);
    QString path = outputDir + name;
    if (hasCapability(SingleFileNamesTarget) && n == 1 && readerCount == 1)
        path = outputDir + readers->first()->userFileNameNoExtension();
    if (hasCapability(TargetNamedByVariable)) {
        const QELCollectionInfo* info = targetInfos.value(i);
        path = outputDir + RSdnResources::targetCollectionName(info ? info->primaryVar() : nullptr, name);
        // The name follows from the variable, so there is no question even with several readers.
        ask = false;
    }
    path += QStringLiteral(".qel");
    if (ask && mainWindow && !mainWindow->isBatchMode()) {
        QString chosen = path;
        if (!mainWindow->getFileNameDlg(QStringLiteral("Save New Collection"), 3,
                                        QStringLiteral("Collection Files (*.qel)"), outputDir, chosen, true,
                                        QString()))
            return QString();
        path = chosen;
    }
    // Applied to the name chosen in the dialog as well.
    return uniqueFileName(path);
}

// Names who holds the collection, for the message of a refused import. Without a data directory or
// a known writer it falls back to a general wording, so the sentence stays complete.
QString RImporter::lockHolderText(RCollection* collection) const
{
    const QFileInfo file(collection->filePath());
    const QString dataDir
        = RCollection::baseDirectory(collection->format(), file.absolutePath() + QLatin1Char('/'), collection->name());
    const QStringList holders = dataDir.isEmpty() ? QStringList() : AccessLock::writers(dataDir);
    return holders.isEmpty() ? QStringLiteral("another run") : holders.join(QStringLiteral(", "));
}

// Prepares the collection as the target of one category. It returns false only before target is
// set, so a refusal needs no closing, while after true closeImportEnvironment has to be called to
// give up the lock and the view.
bool RImporter::openImportEnvironment(RCollection* collection)
{
    if (!collection || !collection->isOpen())
        return false;
    // Only a run holding read-write access gets the lock: nothing is written without it.
    if (collection->currentAccessMode() != QEL::ReadWrite || !collection->setAccessLock(true)) {
        messages.appendErrorMsg(QStringLiteral("Collection %1 is in use by %2. No data imported.")
                                    .arg(collection->pathName(), lockHolderText(collection)));
        return false;
    }
    // Belongs to targetInfos, which deletes it at the next run.
    if (!currentTargetInfo) {
        targetInfos << new QELCollectionInfo(collection->collectionInfo());
        currentTargetInfo = targetInfos.last();
    }
    // The written stations are drawn over the global map of a view of their own; the tab is shown
    // by the manager but never becomes the current view.
    view = std::make_unique<RView>(mainWindow, collection, importViewLayout);
    view->setGlobalDomain();
    view->setModified(false);
    drawnStations = 0;
    if (RDrawingSurface* canvas = view->canvas()) {
        view->paint(0, true);
        canvas->endPainting();
    }
    if (RCollectionManager* collections = manager())
        collections->appendView(importViewTabName);
    // Switched off for the time of writing; releaseTarget switches it on again.
    collection->setPoolLogging(false);

    target = collection;
    // The boundary between old and new: undoImport cuts back to it, and startStationMatching sizes
    // its lists by it.
    stationCountAtOpening = collection->stationCount();
    historyLengthAtOpening = collection->historyLength();
    writtenCount = 0;
    filesWithData = 0;
    importLogLines.clear();
    leftOut.clear();
    hidden.reset();
    targetNames << collection->name();
    targetPaths << shortPath(collection->filePath(), 100, false);

    // The analysis log has been dealt with by now. The import log starts empty, so its counts of
    // errors and warnings are those of this collection.
    messages.clear();
    appendLine(QStringLiteral("-----File Import Start"));
    appendLine();
    appendLine(QStringLiteral(">>Collection:\t%1").arg(collection->pathName()));
    appendLine();
    appendLine(QStringLiteral("Variables:"));
    const QELVarPtrList dataVars = collection->QELCollection::dataVarPtrList();
    for (int i = 0; i < dataVars.size(); ++i)
        appendLine(
            QStringLiteral("\t%1: %2\t%3").arg(i + 1).arg(dataVars.at(i)->fullLabel(), dataVars.at(i)->commentLabel()));
    appendLine();

    // Built from currentTargetInfo, which is therefore filled in above if it was missing.
    importStationPtr = std::make_unique<RImportStation>(currentTargetInfo);
    mergeStation = std::make_unique<RStation>(collection, RCollection::dfltStationCapacity);
    // Without a finder and with empty lists there is no matching; startStationMatching sets them
    // up if it is wanted.
    stationFinder.reset();
    replacementSet.clear();
    matchedIds.clear();
    matchCount = 0;
    markedCount = 0;
    sampleMatcherPtr = std::make_unique<RSampleMatcher>(collection->settingsFilePath());
    userFileList.clear();
    userFileStationCounts.clear();
    return true;
}

// Sets up the search for stations already in the collection. False when there were none at
// opening, and importData then imports without matching.
bool RImporter::startStationMatching(bool sdn)
{
    if (!target || stationCountAtOpening < 1)
        return false;
    stationFinder = std::make_unique<RStationFinder>(target, sdn);
    // One bit for each station present at opening, by its id; stations added by this import have
    // none and so cannot be marked as replaced.
    replacementSet = QBitArray(stationCountAtOpening);
    // Filled with -1, which is no station id, as these count from 0.
    matchedIds.assign(size_t(stationCountAtOpening), -1);
    matchCount = 0;
    markedCount = 0;
    lastEdmoCode = -1;
    lastCdiHash = 0;
    return true;
}

// Takes back what openImportEnvironment set up. A second call finds target null and does nothing.
// The objects made for the collection go before target is cleared, while the collection is still
// open.
void RImporter::releaseTarget()
{
    if (!target)
        return;
    target->setPoolLogging(true);
    target->setAccessLock(false);
    if (RCollectionManager* collections = manager())
        collections->closeView(importViewTabName);
    if (RDrawingSurface* canvas = view ? view->canvas() : nullptr) {
        canvas->endPainting();
        canvas->refresh();
    }
    view.reset();
    stationFinder.reset();
    mergeStation.reset();
    importStationPtr.reset();
    target = nullptr;
}

void RImporter::closeImportEnvironment(bool skipFinishing, bool keepOpen)
{
    if (!target)
        return;
    // Skipped for a cancelled, undone or empty import: no history lines are written and the
    // stations marked as replaced stay.
    if (!skipFinishing) {
        target->finishImport(importLogLines, user);
        if (markedCount > 0) {
            std::vector<int> ids;
            // The position of a bit is the station's id: bits 2 and 5 set give the ids 2 and 5.
            for (int i = 0; i < replacementSet.size(); ++i)
                if (replacementSet.testBit(i))
                    ids.push_back(i);
            target->deleteStations(ids.data(), int(ids.size()), true, true,
                                   QStringLiteral("replaced by last import"));
        }
    }
    replacementSet.clear();
    markedCount = 0;
    // Before the collection is closed or its views are reloaded, because giving back the lock
    // still needs the open collection.
    releaseTarget();
    RCollectionManager* collections = manager();
    if (keepOpen) {
        if (collections)
            collections->reloadViews();
        // A collection that was empty before the import has no docks yet.
        if (mainWindow && collections && collections->isCollectionOpen() && !mainWindow->hasStationDock())
            mainWindow->createDockWindows(collections->collection(), 4);
    } else if (collections) {
        collections->closeCollection(true, false);
    }
}

// Sets up the count of written stations that the current view leaves out. hidden stays null if
// there is no view on the target, if the mode is not ADD or if nothing can hide a station; the
// methods that use it take null as none hidden.
void RImporter::watchCurrentView()
{
    hidden.reset();
    const RCollectionManager* collections = manager();
    RView* shown = collections ? collections->currentView() : nullptr;
    // Only added stations are new to the view; merged and updated ones were there before.
    if (!shown || shown->collection != target || mode != ADD)
        return;
    hidden = ImportHiddenStations::watching(target, shown->stationFilter,
                                            shown->mapWin ? shown->mapWin->geographicMap() : nullptr);
}

// Puts the variables of the sources into the order of the driver's template. Without a driver, or
// with a negative template number, they stay in the order in which they were found.
void RImporter::beautifySourceCollectionInfos()
{
    const ImportDriver* driver = importDriver(actionID);
    if (!driver || driver->orderTemplate < 0)
        return;
    const CollectionTemplate id = driver->orderTemplate;
    QELVarPtrList vars = RCollectionTemplates::dataVariablesFor(id);
    QStringList labels;
    for (int i = 0; i < vars.size(); ++i)
        labels << vars.at(i)->fullLabel();
    vars.clear();
    const QELCollectionInfo::KeyVarMap keys = RCollectionTemplates::keyVarAssociationsFor(id);
    for (QELCollectionInfo* info : qAsConst(sourceInfos))
        info->reorderDataVariables(labels, QStringList(), keys);
}

// Deletes the variables and connectors made by the association forms. Null is accepted for either,
// and both are emptied, so a further call finds nothing to delete.
void RImporter::deleteTemplateConnectors(QList<RImportVariable*>* vars, RFileReader::ChosenConnections* connections)
{
    if (vars) {
        qDeleteAll(*vars);
        vars->clear();
    }
    if (connections) {
        // One connector may stand under several keys.
        const QList<RVarConnector*> all = connections->values();
        // A connector under two keys is listed twice but must be deleted once, hence the set.
        const QSet<RVarConnector*> distinct(all.begin(), all.end());
        qDeleteAll(distinct);
        connections->clear();
    }
}
