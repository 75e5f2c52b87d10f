/*
 * Stores one imported station in the target collection and accounts for stations that are not
 * stored. transferImportStationToStation fills a station from the import buffer; writeStation then
 * searches for a match through findStationId and replaces it, lays the new data over it through
 * modifyStation, refuses the station, or writes it as it is. The search leaves its result in
 * matchedIds and matchCount, which writeStation marks in replacementSet after a successful write.
 * The reason for a refusal stays in refusal until the next writeStation call, so
 * noteLeftOutStation has to run before that.
 */
#include "import/RImporter.h"

#include "collection/DataValues.h"
#include "collection/PCollection.h"
#include "collection/PStation.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELCollectionInventory.h"
#include "collection/QELVarPtrList.h"
#include "collection/QELVariable.h"
#include "collection/RCollectionInventory.h"
#include "collops/RCollection.h"
#include "collops/RSampleMatcher.h"
#include "collops/RStation.h"
#include "collops/RStationFinder.h"
#include "drawing/RDrawingSurface.h"
#include "import/RImportStation.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/QEL.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {


int metaIndexOfType(const QELCollectionInfo* info, QELVariable::VarType type)
{
    if (!info)
        return -1;
    for (int i = 0; i < info->metaVarCount(); ++i)
        if (info->metaVar(i)->type() == type)
            return i;
    return -1;
}

// The first index of the smallest |p - q|, stopping at an exact match; -1 without samples.
int nearestSample(double p, const double* q, int n, bool ascending, double& distance)
{
    distance = 1e10;
    int best = -1;
    if (!q || n <= 0)
        return best;
    if (ascending) {
        // Both neighbours of the insertion point; the lower one wins a tie, as the scan would.
        const int upper = int(std::lower_bound(q, q + n, p) - q);
        // Either neighbour falls outside the array when p lies beyond its ends. With q = 10, 20,
        // 30 and p = 25, upper is 2, both distances are 5, and the strict comparison keeps index
        // 1.
        for (int k : {upper - 1, upper}) {
            if (k < 0 || k >= n)
                continue;
            const double d = std::fabs(p - q[k]);
            if (d < distance) {
                distance = d;
                best = k;
            }
        }
        // Equal values before the lower neighbour are equally near: the first of them wins.
        while (best > 0 && q[best - 1] == q[best])
            --best;
        return best;
    }
    for (int k = 0; k < n; ++k) {
        const double d = std::fabs(p - q[k]);
        if (d < distance) {
            distance = d;
            best = k;
            if (d == 0.0)
                break;
        }
    }
    return best;
}

// Decides whether nearestSample may use its binary search. Equal neighbours are allowed, but a
// missing value anywhere gives false, since it has no place in the order. An empty array counts as
// ascending.
bool isAscending(const double* q, int n)
{
    for (int k = 1; k < n; ++k)
        if (!(q[k - 1] <= q[k]) || q[k] == QEL::missDOUBLE)
            return false;
    return n < 1 || q[0] != QEL::missDOUBLE;
}

QString sixDigits(double v)
{
    return QString::number(v, 'g', 6);
}

// What the collection's rules found wrong with a station it refused to write.
QString invalidStationReason(const RStation* station)
{
    // The order decides which reason is told: a station without samples and without a position is
    // reported for its samples. The last text is reached by elimination, not by looking at the
    // values.
    if (station->sampleCount() < 1)
        return QStringLiteral("no samples");
    if (station->metaLongitude() == QEL::missDOUBLE || station->metaLatitude() == QEL::missDOUBLE)
        return QStringLiteral("no valid position (longitude or latitude missing or out of range)");
    return QStringLiteral("no sample holds a value");
}

} // namespace

// The order counts: clear, then metadata, then quality flags, then data. The result is true on
// both paths, also when a missing object left nothing to transfer, so it does not tell whether the
// station was filled.
bool RImporter::transferImportStationToStation(RStation* station)
{
    if (!station || !importStationPtr || !target)
        return true;
    station->clear();
    station->setRawMetaDataFromImportStation(importStationPtr.get());
    // This is a reference, so default flags are stored in the import station itself before its
    // data are transferred. For 120 samples without flags, fill makes 120 defaults.
    QByteArray& flags = importStationPtr->sampleQualityFlags();
    if (flags.isEmpty())
        flags.fill(target->sampleQfSet().defaultQfVal(false), importStationPtr->sampleCount());
    bool cut = false;
    station->setRawDataFromImportStation(importStationPtr.get(), cut);
    if (cut)
        messages.appendInfoMsg(
            QStringLiteral("Data of station %1 were truncated.").arg(station->identifierString(true, true)));
    station->setState(PStation::MetaLoaded | PStation::DataLoaded);
    return true;
}

// Returns the first matching station's id or -1 and leaves the full list in matchedIds and
// matchCount. newMatch tells whether this call ran a search, which writeStation needs to mark a
// set of matches once. The accession number is looked up in the search without sdn; with sdn it
// stays missing.
int RImporter::findStationId(bool sdn, bool& newMatch, unsigned* accessionNumber)
{
    newMatch = false;
    if (accessionNumber)
        *accessionNumber = QEL::missUINT32;
    // This return leaves matchCount as an earlier call set it, so the caller has to go by the
    // returned id.
    if (!target || stationCountAtOpening < 1 || !stationFinder || !importStationPtr)
        return -1;
    if (sdn) {
        const QELCollectionInfo* info = importStationPtr->collectionInfo();
        const int edmoIndex = metaIndexOfType(info, QELVariable::METAEDMOCODE);
        const int cdiIndex = metaIndexOfType(info, QELVariable::METALOCALCDIID);
        if (edmoIndex < 0 || cdiIndex < 0) {
            matchCount = 0;
            return -1;
        }
        QString cdi = importStationPtr->metaValue(cdiIndex);
        if (cdi.isEmpty())
            cdi = importStationPtr->coreMetaData().localCdiId;
        const quint64 hash = hashFor(cdi);
        const qint64 edmo = importStationPtr->metaValue(edmoIndex).trimmed().toInt();
        // Consecutive stations with the same identifier and code share one search. Of three such
        // stations the first sets newMatch; the other two reuse matchedIds with newMatch false, so
        // the same matches are not counted again.
        if (hash != lastCdiHash || edmo != lastEdmoCode) {
            matchCount = stationFinder->findMatchingCdiStationIDs(hash, int(edmo), matchedIds.data(), &replacementSet);
            lastCdiHash = hash;
            lastEdmoCode = edmo;
            newMatch = true;
        }
    } else {
        newMatch = true;
        matchCount
            = stationFinder->findMatchingStationIDs(importStationPtr.get(), matchedIds.data(), &replacementSet, false);
        if (accessionNumber && matchCount > 0) {
            const QELCollectionInventory* inventory = target->collectionInventory();
            if (inventory)
                *accessionNumber = inventory->accessionNumber(matchedIds[0]);
        }
    }
    return matchCount > 0 ? matchedIds[0] : -1;
}

// The status tells the caller what happened: FileWriteErr that this station was left out,
// UserAbort that the user ended the import, InvalidStationData that the collection's rules refused
// it, other errors that the storage failed. warn is cleared when the user wants no more questions,
// so it has to be carried from station to station.
QEL::Status RImporter::writeStation(RStation* station, const QString& historyMessage, bool match, bool sdn,
                                    bool& warn)
{
    refusal.clear();
    if (!station || !target) {
        refusal = QStringLiteral("no collection to write into");
        return QEL::FileWriteErr;
    }
    int id = -1;
    bool newMatch = false;
    unsigned accession = QEL::missUINT32;
    if (match)
        id = findStationId(sdn, newMatch, &accession);

    // This is the station that goes to the file: the imported one, or mergeStation after a merge
    // or update. The steps after the write must use it.
    RStation* written = station;
    if (id >= 0) {
        if (mode == MERGE || mode == UPDATE) {
            written = modifyStation(station, id);
            if (!written) {
                refusal = QStringLiteral("its station in the collection could not be read");
                return QEL::FileWriteErr;
            }
        } else {
            bool replace = false;
            if (warn) {
                using Host = RMainWindowServices;
                const int answer = confirmation(
                    mainWindow, QStringLiteral("Confirm Station Replace"),
                    QStringLiteral("Station: %1 already in collection!\nReplace it?").arg(station->metaFullName()));
                if (answer == Host::ConfirmClosed) {
                    refusal = QStringLiteral("the import was ended");
                    return QEL::UserAbort;
                }
                if (answer == Host::ConfirmYesToAll || answer == Host::ConfirmNoToAll) {
                    warn = false;
                    replaceAnswer = answer == Host::ConfirmYesToAll ? ReplaceAll : KeepAll;
                }
                replace = answer == Host::ConfirmYes || answer == Host::ConfirmYesToAll;
            } else {
                replace = replaceAnswer == ReplaceAll;
            }
            if (!replace) {
                refusal = QStringLiteral("the station already in the collection was kept");
                return QEL::FileWriteErr;
            }
            // The new station takes over the number of the one it replaces, so its history
            // continues under that number. After a CDI match the number is missing and the step is
            // skipped.
            if (accession != QEL::missUINT32)
                station->setMetaValue(QELVariable::METAACCESSIONNUMBER, double(accession), char(QEL::missINT8));
        }
    } else if (mode == MERGE || mode == UPDATE) {
        // Merge and update add no stations, so one without a match is refused whatever the answer.
        // The answer decides whether the import goes on and whether further warnings appear.
        if (warn) {
            const QString text = QStringLiteral("<%1> %2 %3 E / %4 N \nnot in collection! No data import for this "
                                                "station!\n\nContinue showing warnings?")
                                     .arg(station->metaFullName(), station->metaStringDate(QEL::DateFormat(0)),
                                          sixDigits(station->metaLongitude()), sixDigits(station->metaLatitude()));
            const int answer = yesNoQuery(mainWindow, QStringLiteral("Station not found!"), text,
                                          RMainWindowServices::Yes, true);
            if (answer == RMainWindowServices::Cancel) {
                refusal = QStringLiteral("the import was ended");
                return QEL::UserAbort;
            }
            if (answer == RMainWindowServices::No)
                warn = false;
        }
        refusal = QStringLiteral("not in the collection");
        return QEL::FileWriteErr;
    }

    const QEL::Status status = written->writeData(-1, true, true);
    if (status == QEL::InvalidStationData) {
        refusal = invalidStationReason(written);
        return status;
    }
    // FileWriteErr and UserAbort already mean a left-out station and an ended import. Passed on
    // unchanged, a storage fault would be logged as the user's choice, or not at all.
    if (status != QEL::NoErr) {
        refusal = writeFailureReason();
        // Whatever the storage answered, this is no refusal of the station: the run must stop.
        return status == QEL::FileWriteErr || status == QEL::UserAbort ? QEL::CollWriteErr : status;
    }
    // Marking waits for a successful write, so a failed one leaves the old stations unmarked. The
    // whole list is marked, not just the station used: for ids 5 and 9 both bits are set and
    // markedCount grows by 2.
    if (matchCount > 0 && newMatch && id >= 0) {
        for (int k = 0; k < matchCount; ++k)
            replacementSet.setBit(matchedIds[size_t(k)]);
        markedCount += matchCount;
    }
    drawStation(written);
    noteHiddenStation(written);
    const uint32_t writtenAccession = written->accessionNumber();
    if (writtenAccession != QEL::missUINT32) {
        QStringList history = currentReader ? currentReader->stationHistory() : QStringList();
        history << historyMessage;
        target->appendHistoryStrings(writtenAccession, history);
    }
    return QEL::NoErr;
}

// Lays the imported samples over the stored station. The result lives in the shared mergeStation,
// which the importer owns and the next call overwrites. Null means that the stored station could
// not be read or the samples could not be matched.
RStation* RImporter::modifyStation(RStation* station, int id)
{
    if (id < 0 || !station || !target || !mergeStation)
        return nullptr;
    if (mergeStation->readData(id) != QEL::NoErr)
        return nullptr;
    QELVariable* primary = target->primaryVar();
    const std::unique_ptr<int[]> matches(doSampleMatching(station, mergeStation.get(), primary));
    if (!matches)
        return nullptr;
    const int importedCount = station->sampleCount();
    // Counted after doSampleMatching, which may have inserted samples; an earlier count would be
    // too small for the indices in matches.
    const int existingCount = mergeStation->sampleCount();
    const QELVarPtrList vars = target->QELCollection::dataVarPtrList();
    const int primaryID = target->primaryVarID();
    for (int vi = 0; vi < vars.size(); ++vi) {
        QELVariable* v = vars.at(vi);
        // The samples were matched by the primary variable, and inserted ones already carry its
        // value. A variable without imported data is left as stored, even in UPDATE mode.
        if (vi == primaryID || station->dataCount(v) <= 0)
            continue;
        const bool numeric = v->isNumeric();
        const QELQualityFlagSet scheme = v->qfSet();
        const double* newValues = numeric ? station->data(v, false) : nullptr;
        const double* newErrors = station->containsDataErrors(v) ? station->errorData(v) : nullptr;
        const char* newFlags = station->qfData(v);
        const bool newInfos = station->containsDataInfos(v);

        // The arrays start as missing and then take the stored content, so samples without an
        // imported partner keep what they had.
        std::vector<double> values(size_t(existingCount), QEL::missDOUBLE);
        std::vector<double> errors(size_t(existingCount), QEL::missDOUBLE);
        QByteArray flags(existingCount, scheme.missQfVal());
        if (numeric) {
            if (const double* old = mergeStation->data(v, false))
                std::copy(old, old + existingCount, values.begin());
        }
        if (mergeStation->dataCount(v) > 0) {
            if (const char* oldFlags = mergeStation->qfData(v))
                std::copy(oldFlags, oldFlags + existingCount, flags.begin());
        }
        if (mergeStation->containsDataErrors(v)) {
            if (const double* old = mergeStation->errorData(v))
                std::copy(old, old + existingCount, errors.begin());
        }
        QStringList texts, infos;
        for (int k = 0; k < existingCount; ++k) {
            if (!numeric)
                texts << mergeStation->stringValue(v, k, nullptr, v->decimalCount());
            infos << mergeStation->infoStringValue(v, k);
        }

        // j counts imported samples, and k is the partner in the stored station. If matches is 4,
        // -1, 5, the second sample is dropped. Two imported samples can share a k; in UPDATE mode
        // the later one then wins.
        for (int j = 0; j < importedCount; ++j) {
            const int k = matches[size_t(j)];
            if (k < 0 || k >= existingCount)
                continue;
            const char newFlag = newFlags ? newFlags[j] : scheme.missQfVal();
            const QString newInfo = newInfos ? station->infoStringValue(v, j) : QString();
            // UPDATE takes the imported sample as it is, so a missing value or an empty info text
            // also wipes the stored one.
            if (mode == UPDATE) {
                if (numeric) {
                    values[size_t(k)] = newValues ? newValues[j] : QEL::missDOUBLE;
                    errors[size_t(k)] = newErrors ? newErrors[j] : QEL::missDOUBLE;
                } else {
                    texts[k] = station->stringValue(v, j, nullptr, v->decimalCount());
                }
                infos[k] = newInfo;
                flags[k] = newFlag;
            } else {
                if (numeric) {
                    char flag = flags[k];
                    DataValues::mergeDataValues(newValues ? newValues[j] : QEL::missDOUBLE, values[size_t(k)],
                                                newErrors ? newErrors + j : nullptr, errors[size_t(k)], newFlag, flag,
                                                scheme);
                    flags[k] = flag;
                } else {
                    const QString text = station->stringValue(v, j, nullptr, v->decimalCount());
                    if (!text.isEmpty())
                        texts[k] = text;
                }
                if (!newInfo.isEmpty())
                    infos[k] = newInfo;
            }
        }
        const bool hasErrors = std::any_of(errors.begin(), errors.end(), [](double e) { return e != QEL::missDOUBLE; });
        const bool hasInfos = std::any_of(infos.begin(), infos.end(), [](const QString& s) { return !s.isEmpty(); });
        mergeStation->setRawData(vi, v, existingCount, flags.constData(), values.data(), texts, hasErrors,
                                 errors.data(), hasInfos, infos);
    }
    return mergeStation.get();
}

// Returns one index into existing per imported sample, -1 where none was found, or null without
// imported primary values. existing may grow on the way. The caller owns the array and frees it
// with delete[], as the unique_ptr in modifyStation does.
int* RImporter::doSampleMatching(RStation* imported, RStation* existing, QELVariable* primary)
{
    if (!imported || !existing || !primary)
        return nullptr;
    const double* importedPrimary = imported->data(primary, false);
    const int n = imported->sampleCount();
    if (!importedPrimary || n <= 0)
        return nullptr;
    // The imported values are copied: inserting into the other station must not move them.
    const std::vector<double> p(importedPrimary, importedPrimary + n);
    const char* primaryFlags = imported->qfData(primary);
    const QByteArray flags = primaryFlags ? QByteArray(primaryFlags, n) : QByteArray(n, primary->qfSet().missQfVal());
    auto* result = new int[size_t(n)];
    std::fill(result, result + n, -1);

    const double* q = existing->data(primary, false);
    int count = existing->sampleCount();
    bool ascending = isAscending(q, count);
    for (int i = 0; i < n; ++i) {
        // A sample without a primary value cannot be placed; it keeps its -1 without a message.
        if (p[size_t(i)] == QEL::missDOUBLE)
            continue;
        double distance = 1e10;
        const int nearest = nearestSample(p[size_t(i)], q, count, ascending, distance);
        // The tolerance has to exceed the distance: with a tolerance of 5 at 100, a sample at 103
        // matches and one at 105 does not.
        if (nearest >= 0 && sampleMatcherPtr && sampleMatcherPtr->tolerance(p[size_t(i)]) > distance) {
            result[i] = nearest;
        } else if (sampleMatcherPtr && sampleMatcherPtr->addNonMatchingSamples()) {
            const int at = existing->insertSample(p[size_t(i)], flags[i], false);
            if (at < 0)
                continue;
            // The insertion moved the samples from that index onwards up by one, and indices given
            // out before must follow. With results 0 and 2 and an insertion at 1, they become 0
            // and 3, and the new sample gets 1.
            for (int k = 0; k < i; ++k)
                if (result[k] >= at)
                    ++result[k];
            result[i] = at;
            // The insertion may have moved the values, so pointer, count and order are fetched
            // again before the next search.
            q = existing->data(primary, false);
            count = existing->sampleCount();
            ascending = isAscending(q, count);
        } else {
            messages.appendErrorMsg(QStringLiteral("  No matching sample found: %1 %2=%3")
                                        .arg(imported->identifierString(false, true), primary->fullLabel(),
                                             sixDigits(p[size_t(i)])));
        }
    }
    return result;
}

// A code of 0 covers both no recorded system error and no storage to ask; the general text is used
// then.
QString RImporter::writeFailureReason() const
{
    const PCollection* storage = target ? target->collection() : nullptr;
    const int code = storage ? storage->lastWriteError() : 0;
    return code != 0 ? qt_error_string(code) : QStringLiteral("the collection's files could not be written");
}

// Returns true when the storage failed and the run has to stop. Success and an ended import record
// nothing. The status has to come from the latest writeStation call, because the text is taken
// from refusal.
bool RImporter::noteLeftOutStation(RStation* station, QEL::Status status)
{
    if (status == QEL::NoErr || status == QEL::UserAbort || !station)
        return false;
    const QString name = station->metaFullName().trimmed();
    const QString line = QStringLiteral("Station %1 not %2: %3.").arg(name, importActionVerb(), refusal);
    const bool storageFailed = status != QEL::FileWriteErr && status != QEL::InvalidStationData;
    // A failed write is told as the reason the run stopped.
    if (!storageFailed)
        leftOut << QStringLiteral("%1: %2").arg(name, refusal);
    if (userFileReason.isEmpty())
        userFileReason = line;
    // Left out by the answers or the mode is the user's choice; a refusal or a failed write is not.
    if (status == QEL::FileWriteErr) {
        messages.appendInfoMsg(line);
        return false;
    }
    messages.appendErrorMsg(line);
    // A batch run has no one to show the log to.
    if (mainWindow && mainWindow->isBatchMode())
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    return storageFailed;
}

void RImporter::removeSideFilesOf(RFileReader* reader, RStation* station)
{
    // A file of which some station was written keeps its comments: the station refers to them.
    if (!reader || !station || !target || reader->writtenStationCount > 0)
        return;
    const QString link = station->metaStringValue(QELVariable::METACOMMENTSLINK).trimmed();
    // A link with a slash is a path or web address, not a plain file name in the comments
    // directory.
    if (link.isEmpty() || link.contains(QLatin1Char('/')))
        return;
    const QString dir = target->commentsDir();
    // QDir takes an empty path for the current directory, so without this test a file there could
    // be deleted.
    if (!dir.isEmpty())
        QFile::remove(QDir(dir).filePath(link));
}

void RImporter::drawStation(RStation* written)
{
    RMapWindow* map = view ? view->mapWin : nullptr;
    RDrawingSurface* canvas = view ? view->canvas() : nullptr;
    if (!map)
        return;
    // Counted before the canvas and projection tests, so the number includes stations that get no
    // symbol.
    ++drawnStations;
    // Batch runs without a canvas count the stations only.
    if (!canvas)
        return;
    RGeographicMap* projection = map->geographicMap();
    double x = written->metaLongitude(projection, nullptr);
    double y = written->metaLatitude();
    // A station outside the projected map is not drawn.
    if (projection && !projection->project(x, y))
        return;
    map->drawSymbols(canvas->painter(), nullptr, &x, &y, 1, map->symbolType, std::max(1.0, map->symbolSize), 12,
                     lwVeryThin, lsSolid, 12);
}
