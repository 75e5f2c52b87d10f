// The history records of stations as a text file.

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/RSaveFile.h"

namespace {
constexpr int historyFlushSize = 1 << 19;
} // namespace

int RCollection::exportHistory(const QString& path, const int* stationIds, int n, const QString& filter,
                               QEL::Status* status, QString* failure)
{
    if (status)
        *status = QEL::NoErr;
    if (format() != QELCF6)
        return 0;
    // Complete or not at all: an interrupted export never leaves half a file in place of the old one.
    RSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (status)
            *status = QEL::FileOpenErr;
        if (failure)
            *failure = file.failureReason();
        return 0;
    }
    // Lines gathered and written in large pieces; a refused write ends the export.
    QByteArray out;
    bool written = true;
    RStation station(this, dfltStationCapacity);
    int count = 0;
    for (int i = 0; i < n && stationIds && written; ++i) {
        if (station.readMetaData(stationIds[i]) != QEL::NoErr)
            continue;
        const QByteArray identifier = station.identifierString(true, true).toUtf8();
        for (const QString& record : historyStrings(station.accessionNumber())) {
            if (!filter.isEmpty() && !record.contains(filter, Qt::CaseSensitive))
                continue;
            out += identifier;
            out += '\t';
            out += record.toUtf8();
            out += '\n';
            ++count;
        }
        if (out.size() >= historyFlushSize) {
            written = file.write(out) == out.size();
            out.clear();
        }
    }
    if (!written || file.write(out) != out.size() || !file.commit()) {
        if (status)
            *status = QEL::FileWriteErr;
        if (failure)
            *failure = file.failureReason();
        return 0;
    }
    return count;
}
