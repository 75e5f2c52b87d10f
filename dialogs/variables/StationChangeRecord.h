#pragma once

#include "collection/QELCollection.h"
#include "collection/QELStation.h"
#include "util/QEL.h"

#include <QString>

// Records one edit of the station; false when nothing was recorded. A station without accession
// number in a collection that keeps station histories by it goes to the collection log, so that
// its edit is not put into the history of every station.
inline bool writeStationChangeRecord(QELCollection* collection, const QString& tag, const QString& text,
                                     const QELStation* station)
{
    if (!collection)
        return false;
    // The records' fields are tab-separated: a tab inside the text would start a new field.
    const QString field = QString(text).replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (collection->keepsAccessionNumbers() && station && station->accessionNumber() == QEL::missUINT32)
        return collection->writeLogRecord(tag, field, station);
    return collection->writeChangeRecord(tag, field, station, QString());
}
