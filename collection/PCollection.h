#pragma once

#include "collection/QEL.h"

#include <QString>

// Storage base behind a collection handle; each format derives from it.
class PCollection
{
public:
    // The format's enumerator name, "UNKNOWNFMT" for any other value.
    static QString formatAsString(int format);
};
