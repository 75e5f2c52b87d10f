#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Code tables that the build converts from their published form.
struct RPublishedCodeName
{
    int code;
    const char* name; // as published, in capital letters
};

// WMO instrument types (common code table C-3), in code order.
extern const RPublishedCodeName publishedInstrumentTypes[];
extern const int publishedInstrumentTypeCount;

// The instrument types of the Argo readers' reference table 8 (code, name), in table order.
QList<QPair<QString, QString>> wmo1770Entries();
