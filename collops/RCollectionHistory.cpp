// The history records of stations as a text file.

#include "collops/RCollection.h"
#include "collops/RStation.h"

#include <QSaveFile>
#include <QTextStream>

int RCollection::exportHistory(const QString& path, const int* stationIds, int n, const QString& filter,
                               QEL::Status* status)
{
    if (status)
        *status = QEL::NoErr;
    if (format() != QELCF6)
        return 0;
    // Complete or not at all: an interrupted export never leaves half a file in place of the old one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        if (status)
            *status = QEL::FileOpenErr;
        return 0;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    RStation station(this, dfltStationCapacity);
    int count = 0;
    for (int i = 0; i < n && stationIds; ++i) {
        if (station.readMetaData(stationIds[i]) != QEL::NoErr)
            continue;
        const QString identifier = station.identifierString(true, true);
        for (const QString& record : historyStrings(station.accessionNumber())) {
            if (!filter.isEmpty() && !record.contains(filter, Qt::CaseSensitive))
                continue;
            out << identifier << '\t' << record << '\n';
            ++count;
        }
    }
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        if (status)
            *status = QEL::FileWriteErr;
        return 0;
    }
    return count;
}
