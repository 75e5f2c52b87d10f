/*
 * Scans stations for suspicious values, lists them in a tab-separated table and later reads such a
 * table back to flag or delete the listed values. Both scans, one by value range and one by the
 * slopes around a sample, write through the same table class and report abort through the same
 * progress class. The processing relies on the layout they write: the varID field of the first
 * line, two header lines, ids counted from 1 and the field order of the data lines, so writer and
 * reader must change together. The scans read through a station object of their own, while the
 * processing edits the shared work station and files change records only for edits that were
 * stored.
 */
#include "collops/RCollection.h"

#include "collection/QELSampleFilter.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "science/EOS80.h"
#include "science/RRandomVar.h"
#include "util/RMessageList.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"
#include "util/TextFiles.h"

#include <QBitArray>
#include <QFile>
#include <QPair>

#include <algorithm>
#include <vector>

namespace {

// Stations per progress step of the scans.
constexpr int stationsPerStep = 2000;
// Scans of fewer stations report no progress.
constexpr int progressStationMin = 8000;
// Outlier tables of fewer lines report no progress while processed.
constexpr int progressLineMin = 8;
// Items of one change record at most.
constexpr int recordItemMax = 20;
// Spikes lie below the mean slope product by more than this many standard deviations.
constexpr double spikeFactor = 5.0;

// The progress level of a scan over the valid stations, popped when the scan ends.
class ScanProgress
{
public:
    // A null reporter stands for "no progress" in all methods, so the scans need no check of their
    // own. Exactly 8000 stations still report nothing. For 9000 stations the level has 9000 / 2000
    // = 4 steps, taken before stations 2000, 4000, 6000 and 8000.
    ScanProgress(RProgress* progress, int stations) : reporter(stations > progressStationMin ? progress : nullptr)
    {
        if (reporter)
            reporter->pushLevel(RProgress::IdentifyingOutliers, stations / stationsPerStep, 1.0);
    }
    ~ScanProgress()
    {
        if (reporter)
            reporter->popLevel();
    }
    // A copy would pop the same progress level a second time when it is destroyed.
    ScanProgress(const ScanProgress&) = delete;
    ScanProgress& operator=(const ScanProgress&) = delete;

    // Advances before every 2000th station; true when the user asked to abort.
    bool aborted(int station)
    {
        // Station 0 is left out because no work has been done yet. Between steps an abort goes
        // unnoticed, so up to 2000 more stations may be read before the scan stops.
        if (!reporter || station == 0 || station % stationsPerStep != 0)
            return false;
        return reporter->increment(false) || reporter->isAborted();
    }

private:
    RProgress* reporter;
};

// The table is written in the local 8-bit encoding and replaces an older one only when complete.
class OutlierTable
{
public:
    // Order of use: open, writeHeader, any number of writeLine calls, then finish. Only finish
    // puts the table in place, so a scan that returns before it leaves an older table as it was.
    explicit OutlierTable(const QString& path) : file(path) { }

    bool open() { return !file.fileName().isEmpty() && file.open(QIODevice::WriteOnly); }
    // The status, with why the table could not be opened or written through failure (when given).
    QEL::Status refused(QEL::Status status, QString* failure) const
    {
        // The reason is taken from the file here, so this must be called while the table object
        // still exists and right after the step that failed.
        if (failure)
            *failure = file.failureReason();
        return status;
    }
    void write(const QString& text) { file.write(text.toLocal8Bit()); }
    void writeHeader(const QString& firstLine, const QELVariable* var, const QELVariable* prim, double primMin,
                     double primMax, const QString& identifierHeader)
    {
        const QString primLabel = prim->fullLabel(true);
        write(firstLine + QLatin1Char('\t') + primLabel + QString::asprintf("\t[%g - %g]\n", primMin, primMax));
        write(QStringLiteral("statID\tvalID\tsmplID\t") + primLabel + QLatin1Char('\t') + var->fullLabel(true)
              + QStringLiteral("\tQF\t") + identifierHeader + QLatin1Char('\n'));
    }
    // Takes indexes counted from 0 and writes them counted from 1, so station id 11 with sample 6
    // appears as 12 and 7. The %g format keeps six significant digits, which makes the numbers
    // good for display but not for restoring a value exactly.
    void writeLine(int stationId, int position, int sample, double prim, double value, char flag,
                   const QString& identifier)
    {
        write(QString::asprintf("%d\t%d\t%d\t%g\t%g\t%c\t", stationId + 1, position + 1, sample + 1, prim, value, flag)
              + identifier + QLatin1Char('\n'));
        ++lines;
    }
    // The number of lines through count. A table without lines is deleted, also an older one of
    // the same name; one that could not be written leaves the older one and gives FileWriteErr.
    QEL::Status finish(int& count)
    {
        // Stays 0 unless the commit succeeds, so a caller never sees a line count for a table that
        // was not stored.
        count = 0;
        if (lines == 0) {
            // The pending output is given up first; header lines alone are not worth a table.
            file.cancelWriting();
            QFile::remove(file.fileName());
            return QEL::NoErr;
        }
        if (!file.commit())
            return QEL::FileWriteErr;
        count = lines;
        return QEL::NoErr;
    }

private:
    RSaveFile file;
    int lines = 0;
};

// Primary and variable values of the station read last, with the sample filter; false when
// either is missing. The second request may move the first array, so it is asked for again.
bool profileValues(RStation& station, const QELVariable* prim, const QELVariable* var, const double*& x,
                   const double*& y, const char*& flags)
{
    x = station.data(prim, true);
    y = station.data(var, true);
    x = station.data(prim, true);
    flags = station.qfData(var);
    return x && y && flags;
}

// One change record of the outlier processing under construction: its items, of which the first stored are
// stored with the station.
struct ChangeRecord
{
    QEL::ProcessOutlsAction action = QEL::OutlsNothing;
    char flag = 0;
    QStringList items;
    int stored = 0;
};

// A number of a record item: shortest form, at most six significant digits.
QString itemNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// Undoes what the table's write method did: local 8-bit text, here also accepted with "\r\n" line
// ends from a table edited elsewhere.
QString strippedLine(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromLocal8Bit(line);
}

} // namespace

// Lists samples by comparing each value with a fixed range, station by station, in one pass. A
// null station set, or a scanMode other than 0 or 1, reads no station; the table then has no
// lines, so finish removes the file and the result is NoErr with count 0.
int RCollection::findOutliers(int varIndex, int scanMode, double valueMin, double valueMax, double primMin,
                              double primMax, RValidStatSet* validStations, QString path, int& count, QString* failure)
{
    count = 0;
    const QELVariable* var = dataVar(varIndex);
    const QELVariable* prim = primaryVar();
    if (!var || !prim)
        return QEL::CollOpenErr;
    OutlierTable table(path);
    if (!table.open())
        return table.refused(QEL::FileOpenErr, failure);

    RStation station(this, dfltStationCapacity);
    const int n = validStations ? validStations->size() : 0;
    ScanProgress progress(progressReporter, n);
    table.writeHeader(QString::asprintf("Outlier-Scan (scanMode=%d):\tvarID=%d\t", scanMode, varIndex + 1)
                          + var->fullLabel(true) + QString::asprintf("\t[%g - %g]", valueMin, valueMax),
                      var, prim, primMin, primMax, station.identifierHeaderString(true, true));

    bool aborted = false;
    for (int i = 0; i < n && (scanMode == 0 || scanMode == 1); ++i) {
        if (progress.aborted(i)) {
            aborted = true;
            break;
        }
        const int id = validStations->stationId(i);
        const double* x = nullptr;
        const double* y = nullptr;
        const char* flags = nullptr;
        // A station that cannot be read or lacks one of the arrays is passed over without a
        // message; the scan goes on.
        if (station.readData(id) != QEL::NoErr || !profileValues(station, prim, var, x, y, flags))
            continue;
        const int samples = station.sampleCount();
        QString identifier;
        for (int s = 0; s < samples; ++s) {
            // Both primary limits belong to the range. A missing value is dropped here, since it
            // would otherwise count as lying outside the value range.
            if (x[s] < primMin || x[s] > primMax || y[s] == QEL::missDOUBLE)
                continue;
            // Mode 0 lists values outside the range, mode 1 those inside, limits included. With a
            // range of 0 to 30, the value 35 is listed in mode 0 only and the value 30 in mode 1
            // only.
            const bool outside = y[s] < valueMin || y[s] > valueMax;
            if (outside != (scanMode == 0))
                continue;
            // Built at the first hit, so stations without hits cost no identifier, and reused for
            // the station's further lines.
            if (identifier.isEmpty())
                identifier = station.identifierString(true, true);
            table.writeLine(id, i, s, x[s], y[s], flags[s], identifier);
        }
    }
    // Also reached after an abort: the lines found until then are kept as a table, and the caller
    // gets UserAbort together with their count.
    const QEL::Status written = table.finish(count);
    if (written != QEL::NoErr)
        return table.refused(written, failure);
    return aborted ? QEL::UserAbort : QEL::NoErr;
}

// Finds samples that stick out from both neighbours. The first pass collects the product of the
// slopes before and after each sample over all stations; the second compares each product with a
// threshold drawn from the mean and standard deviation of them all. The threshold is known only
// after the last station, which is why the samples are kept in parallel arrays, one entry per
// sample at the same index.
int RCollection::findSpikes(int varIndex, double primMin, double primMax, RValidStatSet* validStations, QString path,
                            int& count, QString* failure)
{
    count = 0;
    const QELVariable* var = dataVar(varIndex);
    const QELVariable* prim = primaryVar();
    if (!var || !prim)
        return QEL::CollOpenErr;

    RStation station(this, dfltStationCapacity);
    QELSampleFilter filter = station.sampleFilter();
    // Values already flagged as outliers are filtered out, so they neither distort the slopes of
    // their neighbours nor widen the statistics.
    setOutlierQualityFilter(&filter);
    station.setSampleFilter(filter);

    // Every in-range sample of every valid station, so that the statistics and the report need
    // no second read of the data; the inventory's count bounds the records.
    const int n = validStations ? validStations->size() : 0;
    // The arrays are not enlarged later; the checks of recorded against capacity keep the loops
    // inside them even if the stations hold more samples than the inventory says.
    const int capacity = validStations ? std::max(0, validStations->sampleCount(-1)) : 0;
    std::vector<int> positions(capacity);
    std::vector<int> sampleIndexes(capacity);
    std::vector<double> primValues(capacity);
    std::vector<double> values(capacity);
    std::vector<double> products(capacity);
    std::vector<char> flagValues(capacity);
    std::vector<double> backward;
    std::vector<double> forward;

    OutlierTable table(path);
    if (!table.open())
        return table.refused(QEL::FileOpenErr, failure);
    ScanProgress progress(progressReporter, n);
    table.writeHeader(QString::asprintf("Outlier-Scan (spikes):\tvarID=%d\t", varIndex + 1) + var->fullLabel(true), var,
                      prim, primMin, primMax, station.identifierHeaderString(true, true));

    bool aborted = false;
    int recorded = 0;
    for (int i = 0; i < n && recorded < capacity; ++i) {
        if (progress.aborted(i)) {
            aborted = true;
            break;
        }
        const double* x = nullptr;
        const double* y = nullptr;
        const char* flags = nullptr;
        if (station.readData(validStations->stationId(i)) != QEL::NoErr
            || !profileValues(station, prim, var, x, y, flags))
            continue;
        const int samples = station.sampleCount();
        // The slope buffers only grow, so they fit the largest station so far and are not
        // allocated anew for each one.
        if (static_cast<int>(backward.size()) < samples) {
            backward.resize(samples);
            forward.resize(samples);
        }
        // Runs over the whole profile before the range check, so a sample at the edge of the
        // primary range still gets slopes from neighbours outside it.
        calDerivative(samples, y, x, backward.data(), forward.data(), QEL::missDOUBLE);
        for (int s = 0; s < samples && recorded < capacity; ++s) {
            if (x[s] < primMin || x[s] > primMax)
                continue;
            positions[recorded] = i;
            sampleIndexes[recorded] = s;
            primValues[recorded] = x[s];
            values[recorded] = y[s];
            flagValues[recorded] = flags[s];
            const bool slopes = backward[s] != QEL::missDOUBLE && forward[s] != QEL::missDOUBLE;
            // A peak or dip has slopes of opposite sign and thus a negative product: values 5, 9,
            // 5 at 10, 20, 30 give 0.4 * -0.4 = -0.16. A steady rise or fall gives a positive one.
            // Without both slopes the product is missing and the sample cannot be reported.
            products[recorded] = slopes ? backward[s] * forward[s] : QEL::missDOUBLE;
            ++recorded;
        }
    }

    RRandomVar stats(recorded, products.data(), QEL::missDOUBLE);
    const double mean = stats.mean();
    const double sd = stats.standardDeviation();
    if (mean != QEL::missDOUBLE && sd != QEL::missDOUBLE) {
        // With a mean of 0.2 and a standard deviation of 0.1 the threshold is 0.2 - 5 * 0.1 =
        // -0.3, so a product of -0.35 is reported and one of -0.25 is not. After an abort the
        // statistics cover just the samples collected until then.
        const double threshold = mean - spikeFactor * sd;
        int metaPosition = -1;
        QString identifier;
        for (int r = 0; r < recorded; ++r) {
            // The negated comparison also drops a product that is not a number.
            if (products[r] == QEL::missDOUBLE || !(products[r] < threshold))
                continue;
            const int id = validStations->stationId(positions[r]);
            // Samples were recorded station by station, so equal positions are adjacent and the
            // metadata is read once per station with hits.
            if (positions[r] != metaPosition) {
                metaPosition = positions[r];
                station.readMetaData(id);
                identifier = station.identifierString(true, true);
            }
            table.writeLine(id, positions[r], sampleIndexes[r], primValues[r], values[r], flagValues[r], identifier);
        }
    }
    const QEL::Status written = table.finish(count);
    if (written != QEL::NoErr)
        return table.refused(written, failure);
    return aborted ? QEL::UserAbort : QEL::NoErr;
}

// Makes the filter reject just the values flagged as outliers: range and wildcard filters are
// cleared, and each data variable gets a quality filter from its own flag scheme. Returns whether
// anything changed; a null filter gives false.
bool RCollection::setOutlierQualityFilter(QELSampleFilter* filter)
{
    if (!filter)
        return false;
    bool changed = filter->clearRangeFilters();
    // The call stands before "|| changed" so that it runs even when an earlier step already
    // reported a change; the other order would skip it.
    changed = filter->clearWildCardFilters() || changed;
    const int n = dataVarCount();
    for (int i = 0; i < n; ++i) {
        const QELQualityFlagSet scheme = QELCollection::dataVar(i)->qfSet();
        // Starts with every code accepted, so a flag unknown to the scheme does not hide its
        // value.
        QBitArray accepted(QELSampleFilter::flagBitCount, true);
        for (int k = 0; k < scheme.size(); ++k) {
            // Plain char may be signed; without the cast a flag above 127 could become a negative
            // bit index.
            const int code = static_cast<unsigned char>(scheme.qfVal(k));
            if (code < QELSampleFilter::flagBitCount)
                accepted.setBit(code, !scheme.isOutlierFlag(k));
        }
        changed = filter->setQualityFilter(i, accepted) || changed;
    }
    return changed;
}

// Goes through the table line by line, asks what to do with each value and applies the answer to
// the work station. Edits are gathered per station, so the lines of one station should stand
// together, as the scans write them; a return to an earlier station merely reads it again. Without
// a callback the scope stays at ApplyLeave and nothing is changed.
int RCollection::processOutliers(const QString& path, const OutlierCallback& ask, RMessageList* messages)
{
    // Indexed by the action of a record, so the order must follow the values of
    // ProcessOutlsAction.
    static const char* const actionWords[] = {"", "EDITFLAGS", "DELETEDATA "};

    const int lineCount = linesInFile(QFile::encodeName(path).constData());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QEL::FileOpenErr;
    RStation* st = workStation;
    if (!st)
        return QEL::CollOpenErr;

    // The variable must be a stored one before any line is looked at.
    const QStringList head = strippedLine(file.readLine()).split(QLatin1Char('\t'));
    const QString varField = head.value(1);
    bool ok = varField.startsWith(QLatin1String("varID="));
    // The field "varID=5" yields index 4. A missing field reads as an empty string, fails the
    // prefix test and ends in VarNotFound.
    const int varIndex = ok ? varField.mid(6).toInt(&ok) - 1 : -1;
    const QELVariable* var = ok ? QELCollection::dataVar(varIndex) : nullptr;
    const QELVariable* prim = primaryVar();
    if (!var || !prim) {
        if (messages)
            messages->appendErrorMsg(QStringLiteral("The outlier table names no data variable of the collection."));
        return QEL::VarNotFound;
    }
    // Passes over the line of column titles, the second header line.
    file.readLine();

    const QELQualityFlagSet scheme = var->qfSet();
    const QString recordStart = var->fullLabel() + QStringLiteral(" @ ") + prim->fullLabel() + QStringLiteral(" = {");
    RProgress* progress = lineCount >= progressLineMin ? progressReporter : nullptr;
    // The two header lines take no step, hence lineCount - 2. Every return after this point must
    // pop the level again.
    if (progress)
        progress->pushLevel(RProgress::InspectingOutliers, lineCount - 2, 1.0);

    // These three outlive a single line: the next question starts from the last answer, and
    // ApplyAll stays in force for all further lines and stations.
    char newFlag = scheme.defaultQfVal(false);
    QEL::ProcessActionApplyTo scope = QEL::ApplyLeave;
    QEL::ProcessOutlsAction action = QEL::OutlsNothing;
    ChangeRecord record;
    // Closed records of the station in the work station, filed once their items are stored.
    QList<ChangeRecord> closedRecords;
    int current = -1;
    int edits = 0;
    bool writeFailed = false;
    bool anyWritten = false;
    bool aborted = false;
    QEL::Status result = QEL::NoErr;

    auto closeRecord = [&]() {
        if (!record.items.isEmpty())
            closedRecords.append(record);
        record = ChangeRecord();
    };
    // Writes the station's edits not stored yet; what could not be written leaves the station and its records.
    auto storeEdits = [&]() {
        // Nothing is written without a current station or without new edits, so calling this again
        // is harmless.
        if (current < 0 || edits == 0)
            return;
        const bool written = st->writeData(current, true, true) == QEL::NoErr;
        // After a write all items count as stored. After a failed one only the earlier stored
        // items remain: with 3 stored and 2 added since, the record is cut back to 3.
        auto settle = [written](ChangeRecord& r) {
            if (written)
                r.stored = r.items.size();
            else
                r.items = r.items.mid(0, r.stored);
        };
        settle(record);
        for (ChangeRecord& r : closedRecords)
            settle(r);
        edits = 0;
        if (written) {
            anyWritten = true;
            return;
        }
        // The shared station must not show edits that were not stored.
        st->readData(current);
        result = QEL::CollWriteErr;
        // Told once per station, even if several single edits fail in turn; finishStation resets
        // the mark.
        if (messages && !writeFailed)
            messages->appendErrorMsg(QStringLiteral("Station %1 could not be written; its edits were not stored.")
                                         .arg(st->identifierString(true, true)));
        writeFailed = true;
    };
    auto fileClosedRecords = [&]() {
        for (const ChangeRecord& r : qAsConst(closedRecords)) {
            // A record whose items all failed to be stored is empty by now and leaves no trace in
            // the history.
            if (r.items.isEmpty())
                continue;
            QString text = recordStart + r.items.join(QLatin1Char(' ')) + QLatin1Char('}');
            if (r.action == QEL::OutlsAssignFlag)
                text += QStringLiteral(" -> %1").arg(QLatin1Char(r.flag));
            writeChangeRecord(QLatin1String(actionWords[r.action]), text, st, QString());
        }
        closedRecords.clear();
    };
    // The order matters: the open record is closed so that it is filed too, the data is stored
    // next, and only then are the records filed, since storing decides which items they keep. It
    // must run before the work station reads another station.
    auto finishStation = [&]() {
        closeRecord();
        storeEdits();
        fileClosedRecords();
        writeFailed = false;
    };
    auto skip = [&](int line, const char* reason) {
        if (messages)
            messages->appendWarningMsg(
                QStringLiteral("Line %1 of the outlier table skipped: %2").arg(line).arg(reason));
    };

    int lineNumber = 2;
    while (!file.atEnd()) {
        const QString line = strippedLine(file.readLine());
        ++lineNumber;
        if (line.isEmpty())
            continue;
        if (progress && (progress->increment(false) || progress->isAborted())) {
            aborted = true;
            break;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool idOk = false;
        bool sampleOk = false;
        outlier o;
        // Fields: 0 station, 2 sample, 4 value, 5 flag, 6 identifier. Station 12 and sample 7
        // become 11 and 6; absent or non-numeric ids fail the conversion and the line is skipped.
        o.stationId = fields.value(0).toInt(&idOk) - 1;
        o.sampleIndex = fields.value(2).toInt(&sampleOk) - 1;
        o.value = fields.value(4).toDouble();
        const QByteArray flagField = fields.value(5).toLocal8Bit();
        o.flag = flagField.isEmpty() ? 0 : flagField.at(0);
        o.identifier = fields.value(6);
        if (!idOk || !sampleOk || o.stationId < 0 || o.stationId >= stationCount() || o.sampleIndex < 0) {
            skip(lineNumber, "no such station or sample in the collection.");
            continue;
        }
        if (o.stationId != current) {
            finishStation();
            // Marks that no station is loaded, so a failed read makes the next line of the same
            // station try again instead of editing wrong data.
            current = -1;
            if (st->readData(o.stationId) != QEL::NoErr) {
                skip(lineNumber, "the station cannot be read.");
                continue;
            }
            current = o.stationId;
        }
        // The identifier guards against a table made before the collection changed, when the same
        // id may now belong to another station.
        if (o.sampleIndex >= st->sampleCount() || o.identifier != st->identifierString(true, true)) {
            skip(lineNumber, "the station or sample does not match the collection.");
            continue;
        }

        // An answer for this value alone is stored at once: the question shows the station, which may read
        // the shared work station again.
        const bool asked = ask && scope != QEL::ApplyAll;
        // Taken before the question: the edit answered with ApplyAll is itself still stored at
        // once, while those of the following lines wait until the station ends.
        if (asked) {
            if (!ask(o, &scheme, action, scope, newFlag)) {
                scope = QEL::ApplyLeave;
                action = QEL::OutlsNothing;
            } else if (scope == QEL::ApplyCancel) {
                action = QEL::OutlsNothing;
                aborted = true;
                break;
            }
            // The callback may have left another station in the work station. Reading the current
            // one back loses nothing, as edits made while questions are asked are already stored.
            if (st->stationID() != current && st->readData(current) != QEL::NoErr) {
                skip(lineNumber, "the station cannot be read.");
                current = -1;
                continue;
            }
        }
        // A record holds one action and, for flags, one new flag. Its size is tested before an
        // item is added, so 45 flag changes in one station give records of 20, 20 and 5 items.
        if (!record.items.isEmpty()
            && (record.items.size() >= recordItemMax || action != record.action
                || (action == QEL::OutlsAssignFlag && newFlag != record.flag)))
            closeRecord();
        if ((scope != QEL::ApplyThis && scope != QEL::ApplyAll)
            || (action != QEL::OutlsAssignFlag && action != QEL::OutlsDelete))
            continue;

        const int s = o.sampleIndex;
        // The stored flag: reading a value reports the missing flag for a missing one.
        const char* flags = st->qfData(var);
        const char oldFlag = flags ? flags[s] : var->missQfVal();
        const double filtered = st->value(var, s, nullptr, true);
        const double stored = st->value(var, s, nullptr, false);
        const double primValue = st->value(prim, s, nullptr, false);
        // Skips edits without effect: deleting a value that is missing or hidden by the filter, or
        // assigning the flag it already has. Neither reaches the change record.
        if (action == QEL::OutlsDelete ? filtered == QEL::missDOUBLE : oldFlag == newFlag)
            continue;
        QString item;
        if (action == QEL::OutlsDelete) {
            // The deleted value's flag spoke of a value that is gone: it takes the missing-value flag.
            if (st->setRawValue(var, s, QEL::missDOUBLE, var->missQfVal()) != QEL::NoErr)
                continue;
            item = QStringLiteral("%1:%2").arg(itemNumber(primValue), itemNumber(filtered));
        } else {
            if (st->setRawValue(var, s, stored, newFlag) != QEL::NoErr)
                continue;
            // Keeps the old flag, the new one being appended to the record's text. For a deletion
            // the item holds the old value instead, so the history shows what was replaced.
            item = QStringLiteral("%1:%2").arg(itemNumber(primValue), QString(QLatin1Char(oldFlag)));
            record.flag = newFlag;
        }
        record.items << item;
        record.action = action;
        ++edits;
        if (asked) {
            storeEdits();
            fileClosedRecords();
        }
    }
    // Needed after the loop and after an abort alike: the last station has no following line to
    // trigger its storing and filing.
    finishStation();
    // Done once at the end instead of after each station, and only if some station was written.
    if (anyWritten)
        loadCollectionInventory(true, true);
    if (progress)
        progress->popLevel();
    // A failed write outweighs an abort, so the caller learns of it even when the user also
    // stopped the processing.
    if (result != QEL::NoErr)
        return result;
    return aborted ? QEL::UserAbort : QEL::NoErr;
}
