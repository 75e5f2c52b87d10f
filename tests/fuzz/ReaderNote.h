#pragma once

#include "FuzzTarget.h"
#include "ReaderRun.h"
#include "util/RMessageList.h"

#include <QCryptographicHash>

#include <vector>

namespace fuzz {

// What a reader delivered: its messages and every station's core and meta values, values and flags.
template <typename Station> void note(const std::vector<Station>& stations, const RMessageList& messages)
{
    if (!notesWanted())
        return;
    note(QStringLiteral("stations %1").arg(stations.size()));
    note(messages.lines.join(QLatin1Char('\n')));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const Station& s : stations) {
        hash.addData(QStringLiteral("%1|%2|%3|%4")
                         .arg(s.core.cruise, s.core.station)
                         .arg(s.core.longitude, 0, 'g', 17)
                         .arg(s.core.latitude, 0, 'g', 17)
                         .toUtf8());
        hash.addData(s.meta.join(QLatin1Char('|')).toUtf8());
        for (size_t i = 0; i < s.values.size(); ++i) {
            hash.addData(reinterpret_cast<const char*>(s.values[i].data()), int(s.values[i].size() * sizeof(double)));
            hash.addData(s.flags[i]);
        }
    }
    note(QString::fromLatin1(hash.result().toHex()));
}

inline void note(const ReaderRun& run)
{
    note(QStringLiteral("analyzed %1 prepared %2").arg(run.analyzed).arg(run.prepared));
    note(run.stations, run.messages);
}

} // namespace fuzz
