/*
 * Finds stations that agree in position, time and chosen meta variables, writes them in groups to
 * a tab-separated table, and later works through such a table to delete or merge the stations of
 * each group. findDuplicates compares the inventory's values first and reads meta data only for
 * pairs that are near each other. processDuplicates reads the table back, checks that the stations
 * still carry the listed identification, and acts as the callback decides. The table links the two
 * steps and holds station numbers as of the scan, so stations must not be renumbered between them.
 */
#include "collops/RCollection.h"

#include "collection/PCollection.h"
#include "collection/PCollectionInventory.h"
#include "collection/PStation.h"
#include "collection/QELCompositeLabel.h"
#include "collection/RCollectionInventory.h"
#include "collops/RSampleMatcher.h"
#include "collops/RStation.h"
#include "collops/RStationMatcher.h"
#include "datawindows/RValidStatSet.h"
#include "util/Calendar.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/RDateTime.h"
#include "util/RMessageList.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Scans of fewer valid stations report no progress.
constexpr int scanProgressMin = 2001;
// Room of the scan's work stations; only meta data are read into them.
constexpr int scanStationCapacity = 1000;
// Room of a merged station.
constexpr int mergeStationCapacity = 10000;
// Inventory time of day: units per day.
constexpr double dayTimeUnits = 14400.0;
// The shortest time tolerance in days (about 6 s), so that one day-time unit still counts as equal.
constexpr double minTimeTolerance = 7e-5;
// Inventory positions: units per degree.
constexpr double positionUnits = 1e7;

// Position and time of one valid station, from the inventory's arrays.
struct ScanPoint
{
    // Wider than the inventory's 32-bit values, so that a difference keeps its sign; the unsigned
    // longitudes would wrap around when the smaller one comes first.
    int64_t longitude; // 1e-7 degree
    int64_t latitude;
    int32_t day; // Gregorian day; QEL::missINT32 without a date
    int32_t dayTime; // 1/14400 day; 0 when missing
};

// One line of the table: the fields are separated by tabs and written in the local 8-bit encoding.
QByteArray tableLine(RStation& st, int groupId, const QList<QELVariable*>& outputVars)
{
    // processDuplicates finds these fields by position: 1 is the one-based station number, 2 to 4
    // are cruise, station and type, 5 is the date, 6 and 7 are the position. A change of order
    // here needs the same change there and in the header of findDuplicates. Positions carry six
    // significant digits, so 123.456789 becomes 123.457.
    QStringList fields;
    fields << QString::number(groupId) << QString::number(st.stationID() + 1)
           << st.metaStringValue(QELVariable::METACRUISE) << st.metaStringValue(QELVariable::METASTATION)
           << st.metaStringStationType() << st.metaStringIsoDateTime() << QString::number(st.metaLongitude(), 'g', 6)
           << QString::number(st.metaLatitude(), 'g', 6) << QString::number(st.sampleCount())
           << st.metaStringValue(QELVariable::METAPRIMVARMIN) << st.metaStringValue(QELVariable::METAPRIMVARMAX)
           << QLatin1Char('<') + st.availabilityString() + QLatin1Char('>');
    for (QELVariable* v : outputVars)
        fields << st.metaStringValue(v);
    return fields.join(QLatin1Char('\t')).toLocal8Bit() + '\n';
}

// A table line without its line end.
QByteArray strippedLine(QByteArray line)
{
    // Only line ends go; tabs at the end stand for empty last fields and stay.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The group id at the start of a table line; -1 when the line does not begin with a
// non-negative integer.
int leadingGroupId(const QByteArray& line)
{
    // The loop stops as soon as the value exceeds the int range, so the 64-bit value cannot
    // overflow however many digits follow. "12" before a tab gives 12; "3000000000" gives -1, as
    // does an empty line.
    int64_t value = 0;
    int i = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && value <= INT32_MAX; ++i)
        value = value * 10 + (line[i] - '0');
    return i > 0 && value <= INT32_MAX ? static_cast<int>(value) : -1;
}

// Gregorian day with the fraction of the day of an ISO date-time field; missing without a full date.
double decimalDayOfField(const QString& field)
{
    int year, month, day, hour, minute;
    double seconds;
    const QByteArray text = field.toLocal8Bit();
    if (!convertDate(text.constData(), CnvIsoDateTime, nullptr, year, month, day, hour, minute, seconds)
        || year == QEL::missINT32 || month == QEL::missINT32 || day == QEL::missINT32)
        return QEL::missDOUBLE;
    // A date without hour or minute counts as the start of its day.
    double result = gregorianDay(year, month, day);
    if (hour != QEL::missINT32 && minute != QEL::missINT32)
        result += decimalDay(hour, minute, seconds);
    return result;
}

// A station of a group: its id in the table (the collection as scanned) and its id now.
struct ListedStation
{
    // Both ids are zero-based, one less than the number printed in the table. With listed 9 and
    // two lower stations already removed, id is 7.
    int listed;
    int id;
};

} // namespace

// Compares each station that is not yet in a group with the later ones of the valid set. The time
// tolerance is in hours, the position tolerances are in degrees. The two counts are set only when
// a table was stored; without a duplicate they keep the caller's values, the result is still
// NoErr, and no table remains at path.
int RCollection::findDuplicates(QList<int> compareMetaVars, QList<int> outputMetaVars, double timeTolerance,
                                double lonTolerance, double latTolerance, RValidStatSet* validStations, QString path,
                                int& duplicateCount, int& groupCount)
{
    RCollectionInventory* inventory = collectionInventory();
    if (!inventory || !validStations)
        return QEL::BadParameter;
    // These arrays are indexed by station id, not by the position in the valid set.
    const uint32_t* lonData = inventory->longitudeData();
    const int32_t* latData = inventory->latitudeData();
    const int32_t* dayData = inventory->gregorianDayData();
    const int16_t* timeData = inventory->dayTimeData();
    if (!lonData || !latData || !dayData || !timeData)
        return QEL::BadParameter;
    QList<QELVariable*> compareVars;
    QList<QELVariable*> outputVars;
    for (int index : compareMetaVars)
        compareVars.append(metaVar(index));
    for (int index : outputMetaVars)
        outputVars.append(metaVar(index));
    // An index for which metaVar gives no variable ends the call before the file at path is
    // touched.
    if (compareVars.contains(nullptr) || outputVars.contains(nullptr))
        return QEL::BadParameter;

    RSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return QEL::FileOpenErr;

    const int n = validStations->size();
    const int stationTotal = stationCount();
    std::vector<ScanPoint> points(static_cast<size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const int id = validStations->stationId(i);
        ScanPoint& p = points[static_cast<size_t>(i)];
        // The entry is filled rather than left out, because points and the valid set must share
        // the same index.
        if (id < 0 || id >= stationTotal) {
            p = {0, 0, QEL::missINT32, 0};
            continue;
        }
        p.longitude = lonData[id];
        p.latitude = latData[id];
        p.day = dayData[id];
        // A missing time of day counts as midnight, so a dated station without a time can match
        // one taken just after midnight.
        p.dayTime = timeData[id] == PCollectionInventory::missDayTime ? 0 : timeData[id];
    }
    // Closeness in the inventory's own units, so that a difference equal to a tolerance is exact.
    const double lonLimit = std::max(1e-7, lonTolerance) * positionUnits;
    // The limits are compared with "less than": a tolerance of 0.01 degree is 100000 units, and a
    // difference of 99999 is close while 100000 is not. The lower bound of one unit means that a
    // tolerance of 0 accepts equal positions only.
    const double latLimit = std::max(1e-7, latTolerance) * positionUnits;
    const double timeLimit = std::max(minTimeTolerance, timeTolerance / 24.0);
    // Days and day times are combined before the comparison, so stations on both sides of midnight
    // can match. 23:50 is 14300 units and 00:10 of the next day is 100, which gives -1 + 14200 /
    // 14400, about -0.0139 day or 20 minutes; a tolerance of one hour, 0.0417 day, accepts it.
    auto close = [&](const ScanPoint& a, const ScanPoint& b) {
        if (std::abs(a.longitude - b.longitude) >= lonLimit || std::abs(a.latitude - b.latitude) >= latLimit)
            return false;
        const bool aDated = a.day != QEL::missINT32;
        if (aDated != (b.day != QEL::missINT32))
            return false;
        // Two stations without a date match by position alone; a dated and an undated one have
        // been refused above.
        return !aDated || std::fabs((a.day - b.day) + (a.dayTime - b.dayTime) / dayTimeUnits) < timeLimit;
    };

    RProgress* progress = n >= scanProgressMin ? progressReporter : nullptr;
    int perStep = 1;
    int level = 0;
    if (progress) {
        // With 2001 stations a step is min(200, 249) = 200 stations, with 10000 it is min(1000,
        // 50) = 50. The scan of one station runs over all later ones, so larger sets report after
        // fewer stations, down to 5.
        perStep = std::min(n / 10, std::max(5, 500000 / n));
        level = progress->pushLevel(RProgress::IdentifyingDuplicates, n / perStep, 1.0);
    }

    QString header = QStringLiteral("Group ID:METAVAR:INTEGER\tStation_ID:METAVAR:INTEGER\tCruise\tStation\tType\t"
                                    "yyyy-mm-ddThh:mm\tLongitude\tLatitude\tSample Count\tFirst\tLast\t"
                                    "<Availability>:METAVAR:TEXT:%1")
                         .arg(dataVarCount() + 3);
    // Same order as the output fields that tableLine appends after its twelve fixed ones.
    for (QELVariable* v : outputVars)
        header += QLatin1Char('\t') + QELCompositeLabel().compositeLabel(v, -1, true).label();
    file.write(header.toLocal8Bit() + '\n');

    RStation head(this, scanStationCapacity);
    RStation other(this, scanStationCapacity);
    QStringList headTexts;
    // Stations already in a group; a group's first station is never marked.
    std::vector<char> grouped(points.size(), 0);
    // partners counts the stations listed besides the first of their group, so a group of three
    // adds two.
    int partners = 0;
    int groups = 0;
    bool aborted = false;
    for (int i = 0; i < n; ++i) {
        // Tested between first stations only, so an aborted scan never leaves a group half
        // searched; the groups found until then are still stored.
        if (progress && i > 0 && i % perStep == 0 && (progress->increment(false) || progress->isAborted())) {
            aborted = true;
            break;
        }
        if (grouped[static_cast<size_t>(i)])
            continue;
        const ScanPoint& p = points[static_cast<size_t>(i)];
        int headPartners = 0;
        bool headRead = false;
        // Closeness is measured from the group's first station, not from member to member. With a
        // tolerance of 0.01 degree and longitudes 10.000, 10.008 and 10.016, the first takes the
        // second, while the third is too far from the first and stays alone, since the second is
        // already grouped.
        for (int j = i + 1; j < n; ++j) {
            if (grouped[static_cast<size_t>(j)] || !close(p, points[static_cast<size_t>(j)]))
                continue;
            // Meta data are read from the collection only once a near station turns up, and the
            // first station's texts are kept for all its comparisons.
            if (!headRead) {
                // Without the first station's meta data no partner can be compared, so its search
                // ends; an unreadable partner below is merely passed over.
                if (head.readMetaData(validStations->stationId(i)) != QEL::NoErr)
                    break;
                headRead = true;
                headTexts.clear();
                for (QELVariable* v : compareVars)
                    headTexts.append(head.metaStringValue(v));
            }
            if (other.readMetaData(validStations->stationId(j)) != QEL::NoErr)
                continue;
            bool same = true;
            for (int k = 0; same && k < compareVars.size(); ++k)
                same = other.metaStringValue(compareVars[k]) == headTexts[k];
            if (!same)
                continue;
            // The first station's line waits for its first confirmed partner, so a group in the
            // table has at least two lines and group ids run from 1 without gaps.
            if (headPartners++ == 0)
                file.write(tableLine(head, ++groups, outputVars));
            file.write(tableLine(other, groups, outputVars));
            grouped[static_cast<size_t>(j)] = 1;
            ++partners;
        }
    }
    if (progress)
        progress->deleteLevel(level);

    if (partners == 0) {
        file.cancelWriting();
        // Also takes away a table that an earlier run left at path, which would otherwise pass for
        // the result of this scan.
        QFile::remove(path);
    } else {
        if (!file.commit())
            return QEL::FileWriteErr;
        duplicateCount = partners;
        groupCount = groups;
    }
    // An abort is reported even when a table was stored and the counts were set.
    return aborted ? QEL::UserAbort : QEL::NoErr;
}

// Works through the table group by group and changes the collection at once, so groups done before
// an abort or a failure stay done. Without a callback each group is merged. groupCount serves the
// progress display only; the lines decide where the table ends. Skipped lines and failures go to
// messages when given.
int RCollection::processDuplicates(const QString& path, int groupCount, const DuplicatesCallback& ask,
                                   RMessageList* messages)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QEL::FileOpenErr;
    const QELVariable* primary = primaryVar();
    if (!workStation || !primary)
        return QEL::CollOpenErr;
    RStationMatcher stationMatcher;
    RSampleMatcher sampleMatcher(settingsFilePath());
    RProgress* progress = groupCount >= 1 ? progressReporter : nullptr;
    const int level = progress ? progress->pushLevel(RProgress::InspectingDuplicates, groupCount, 1.0) : 0;

    const bool numbered = keepsAccessionNumbers();
    // The primary variable is left out because it decides which samples belong together, and an
    // inserted sample gets its value on insertion.
    std::vector<const QELVariable*> partnerVars;
    for (int k = 0; k < dataVarCount(); ++k)
        if (k != primary->varID())
            partnerVars.push_back(QELCollection::dataVar(k));

    // Ids in the table refer to the collection as scanned; the stations removed since the run
    // began, in that numbering and ascending, give the ids of the others now.
    const int scannedCount = stationCount();
    // With 3 and 7 removed, listed station 5 now has id 4 and listed 9 has id 7, while listed 7 is
    // gone. This arithmetic needs new stations to be stored behind the scanned ones.
    std::vector<int> removed;
    // Takes listed numbers, not present ids, and inserts each at its sorted place, because
    // identify searches the list by bisection.
    auto remember = [&removed](const QVector<ListedStation>& stations) {
        for (const ListedStation& s : stations)
            removed.insert(std::upper_bound(removed.begin(), removed.end(), s.listed), s.listed);
    };
    auto warn = [messages](int line, const QString& reason) {
        if (messages)
            messages->appendWarningMsg(
                QStringLiteral("Line %1 of the duplicates table skipped: %2").arg(line).arg(reason));
    };
    QEL::Status result = QEL::NoErr;
    // The error stays in result even when later groups succeed; the loop goes on with the next
    // group.
    auto fail = [&result, messages](const QString& text) {
        result = QEL::CollWriteErr;
        if (messages)
            messages->appendErrorMsg(text);
    };
    // The stations of the group's lines that are still in the collection and still carry the
    // line's identification, each once, in line order.
    auto identify = [&](const QList<QPair<int, QByteArray>>& lines) {
        QVector<ListedStation> stations;
        QList<int> matches;
        for (const auto& line : lines) {
            const QStringList fields = QString::fromLocal8Bit(line.second).split(QLatin1Char('\t'));
            bool ok = false;
            // A line with too few fields yields an empty text here, fails the conversion and is
            // skipped with a warning.
            const int listed = fields.value(1).toInt(&ok) - 1;
            if (!ok || listed < 0 || listed >= scannedCount) {
                warn(line.first, QStringLiteral("no such station in the collection."));
                continue;
            }
            const auto at = std::lower_bound(removed.begin(), removed.end(), listed);
            if (at != removed.end() && *at == listed) {
                warn(line.first, QStringLiteral("the station was deleted earlier in this run."));
                continue;
            }
            // The distance to the start is the number of removed stations listed before this one,
            // which is how far it has moved down.
            const int id = listed - static_cast<int>(at - removed.begin());
            stationMatcher.stationIDs(this, &matches, fields.value(2), fields.value(3), fields.value(4),
                                      decimalDayOfField(fields.value(5)), fields.value(6).toDouble(),
                                      fields.value(7).toDouble());
            // The number alone is not trusted: the station must also be among those matching the
            // line's cruise, station, type, date and position. This catches a table that belongs
            // to another state of the collection.
            if (!matches.contains(id)) {
                warn(line.first, QStringLiteral("the station does not carry the line's identification."));
                continue;
            }
            // A station listed twice in a group would otherwise be merged with itself, or be kept
            // and deleted at the same time.
            if (std::none_of(stations.begin(), stations.end(), [id](const ListedStation& s) { return s.id == id; }))
                stations.append({listed, id});
        }
        return stations;
    };
    auto ascendingIds = [](const QVector<ListedStation>& stations) {
        std::vector<int> ids;
        for (const ListedStation& s : stations)
            ids.push_back(s.id);
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    // Keeps station number keep and deletes the others; the record follows the deletion.
    auto keepOne = [&](int groupId, QVector<ListedStation> stations, int keep) {
        // keep counts from 1. takeAt also removes the kept station from this local copy, so what
        // remains is the list to delete.
        const ListedStation kept = stations.takeAt(keep - 1);
        workStation->readMetaData(kept.id);
        // The name is taken before the deletion, which may move the kept station to another id.
        const QString keptName = workStation->identifierString(numbered, true);
        const std::vector<int> ids = ascendingIds(stations);
        const int deleted = deleteStations(ids.data(), static_cast<int>(ids.size()), false, true, QString());
        if (deleted <= 0) {
            fail(QStringLiteral("The duplicates of station %1 could not be deleted; group %2 is unchanged.")
                     .arg(keptName)
                     .arg(groupId));
            return false;
        }
        remember(stations);
        writeLogRecord(QStringLiteral("DELETEDUPLICATES"),
                       QStringLiteral("%1 duplicate station(s) of %2").arg(deleted).arg(keptName));
        return true;
    };

    // Merges the stations into a new one. The originals are deleted, and the records written,
    // only once the merged station is stored, so that a failure leaves the group as it was.
    auto merge = [&](int groupId, const QVector<ListedStation>& stations) {
        // Starts as a copy of the group's first station and is filled in memory; the stored
        // stations stay untouched until writeData succeeds.
        RStation target(this, mergeStationCapacity);
        if (target.readData(stations[0].id) != QEL::NoErr) {
            fail(QStringLiteral("Station %1 of group %2 could not be read; the group is unchanged.")
                     .arg(stations[0].id + 1)
                     .arg(groupId));
            return false;
        }
        const QString targetName = target.identifierString(numbered, true);
        double minimum = 0.0;
        double maximum = 0.0;
        mimaex(target.sampleCount(), target.data(primary, false), QEL::missDOUBLE, minimum, maximum);
        sampleMatcher.setProperties(maximum, 1.0, true);

        QStringList mergedNames;
        QStringList insertTexts;
        // Stations are merged in line order, and a value present in a later station replaces the
        // one already at that sample. If the target holds 210, a partner with 212 makes it 212,
        // while a partner without a value leaves 210.
        for (int m = 1; m < stations.size(); ++m) {
            if (workStation->readData(stations[m].id) != QEL::NoErr) {
                fail(QStringLiteral("Station %1 of group %2 could not be read; the group is unchanged.")
                         .arg(stations[m].id + 1)
                         .arg(groupId));
                return false;
            }
            mergedNames.append(workStation->identifierString(numbered, true));
            const int n = workStation->sampleCount();
            for (int s = 0; s < n; ++s) {
                char flag = 0;
                const double z = workStation->value(primary, s, &flag, false);
                // Data and sample count are fetched anew for each sample, since an insertion
                // changes them; samples added before are thus candidates for a match too.
                int t = sampleMatcher.sampleID(z, target.data(primary, false), target.sampleCount());
                if (t < 0) {
                    t = target.implementation()->insertSample(z, flag, false);
                    if (t < 0) {
                        fail(QStringLiteral("No sample could be added to station %1; group %2 is unchanged.")
                                 .arg(targetName)
                                 .arg(groupId));
                        return false;
                    }
                    // Kept aside until the merged station is stored, so that a failed merge leaves
                    // no record of samples that were never added.
                    insertTexts.append(RStation::sampleRecordText(this, z));
                }
                for (const QELVariable* v : partnerVars) {
                    QEL::Status status = QEL::NoErr;
                    if (v->isNumeric()) {
                        const double x = workStation->value(v, s, &flag, false);
                        // Missing values and empty texts are passed over, so they cannot wipe out
                        // what the target already has.
                        if (x != QEL::missDOUBLE)
                            status = target.setRawValue(v, t, x, flag);
                    } else {
                        const QString text = workStation->stringValue(v, s, &flag, -1, false);
                        if (!text.isEmpty())
                            status = target.setStringValue(v, t, text, flag, false);
                    }
                    if (status != QEL::NoErr) {
                        fail(QStringLiteral("Values of %1 could not be merged into station %2; group %3 is unchanged.")
                                 .arg(mergedNames.last(), targetName)
                                 .arg(groupId));
                        return false;
                    }
                }
            }
        }

        if (target.writeData(-1, true, true) != QEL::NoErr) {
            fail(QStringLiteral("The merged station %1 could not be written; group %2 is unchanged.")
                     .arg(targetName)
                     .arg(groupId));
            return false;
        }
        // The sample records name the station as it was when the samples were inserted.
        workStation->readMetaData(stations[0].id);
        // These records need the original first station in workStation, which is read by its
        // present id and therefore before the deletion.
        for (const QString& text : insertTexts)
            writeChangeRecord(QStringLiteral("INSERTSAMPLE"), text, workStation, QString());
        writeLogRecord(QStringLiteral("MERGEDUPLICATES"),
                       QStringLiteral("%1 station(s) into %2").arg(stations.size() - 1).arg(targetName));
        // Includes the first station, because its merged copy was stored as a station of its own.
        const std::vector<int> ids = ascendingIds(stations);
        if (deleteStations(ids.data(), static_cast<int>(ids.size()), false, true, QString()) <= 0)
            fail(QStringLiteral("Group %1 was merged into a new station %2, but the merged stations could not be "
                                "deleted.")
                     .arg(groupId)
                     .arg(targetName));
        else
            remember(stations);
        collection()->writeStationCount(-1);
        if (numbered)
            writeChangeRecord(QStringLiteral("MERGEDUPLICATES"),
                              QStringLiteral("with station(s) { ") + mergedNames.join(QStringLiteral(", "))
                                  + QStringLiteral(" }"),
                              &target, QString());
        // True even when the deletion failed: the collection has a new station by then, and the
        // inventory must be loaded again.
        return true;
    };

    // These values hold when no callback is given. With one, they carry over from group to group,
    // so the last choice is what the next question starts from and what ApplyAll repeats.
    QEL::ProcessDupsAction action = QEL::DupsMerge;
    QEL::ProcessActionApplyTo scope = QEL::ApplyThis;
    unsigned int keep = 0;
    int processed = 0;
    bool aborted = false;

    file.readLine();
    int lineNumber = 1;
    QByteArray line;
    int lineGroup = -1;
    // The end of the file and a line without a group id both give -1, which ends the group being
    // collected and the whole run.
    auto nextLine = [&]() {
        lineGroup = -1;
        if (file.atEnd())
            return;
        line = strippedLine(file.readLine());
        ++lineNumber;
        lineGroup = leadingGroupId(line);
    };
    nextLine();
    while (lineGroup >= 0) {
        const int groupId = lineGroup;
        QList<QPair<int, QByteArray>> lines;
        // Only adjacent lines form a group; the same id further down starts a group of its own.
        // The loop leaves the next group's first line already read.
        while (lineGroup == groupId) {
            lines.append({lineNumber, line});
            nextLine();
        }
        if (progress && (progress->increment(false) || progress->isAborted())) {
            aborted = true;
            break;
        }
        if (lines.size() < 2)
            continue;
        // Once the answer applies to all, later groups take the same action and the same keep
        // without a question.
        if (ask && scope != QEL::ApplyAll) {
            const QEL::ProcessDupsAction lastAction = action;
            const QEL::ProcessActionApplyTo lastScope = scope;
            const unsigned int lastKeep = keep;
            if (!ask(groupId, lines.size(), action, scope, keep)) {
                // Dismissed: this group stays as it is.
                action = lastAction;
                scope = lastScope;
                keep = lastKeep;
                continue;
            }
            if (scope == QEL::ApplyCancel) {
                aborted = true;
                break;
            }
        }
        if ((scope != QEL::ApplyThis && scope != QEL::ApplyAll)
            || (action != QEL::DupsKeepOne && action != QEL::DupsMerge))
            continue;
        // Done only now, group by group, because the groups handled before may have shifted the
        // ids.
        const QVector<ListedStation> stations = identify(lines);
        if (stations.size() < 2) {
            if (messages)
                messages->appendWarningMsg(
                    QStringLiteral("Group %1 of the duplicates table left unchanged: fewer than two of its stations "
                                   "were found.")
                        .arg(groupId));
            continue;
        }
        bool done = false;
        if (action == QEL::DupsKeepOne) {
            if (keep >= 1 && keep <= static_cast<unsigned int>(stations.size()))
                done = keepOne(groupId, stations, static_cast<int>(keep));
        } else {
            done = merge(groupId, stations);
        }
        if (done)
            ++processed;
    }

    if (progress)
        progress->deleteLevel(level);
    // Deleted and added stations change the numbering that the inventory's arrays are indexed by,
    // so it is loaded again once after the last group, also after an abort.
    if (processed > 0)
        loadCollectionInventory(true, true);
    return aborted ? QEL::UserAbort : result;
}
