#pragma once

#include "util/QEL.h"

#include <QtGlobal>

// A variable of a collection as the windows name it: its id and what kind of variable it is.
// Kind 0 is a meta variable, 1 a data variable (derived and pseudo variables included), 2 an
// isosurface variable of the view's set. The default identifier is the missing one.
struct RVarIdentifier
{
    enum Kind { MetaVar = 0, DataVar = 1, IsoVar = 2 };

    int id = QEL::missINT32;
    int kind = DataVar;

    RVarIdentifier() = default;
    RVarIdentifier(int id, int kind) : id(id), kind(kind) { }

    static RVarIdentifier missing() { return RVarIdentifier(); }
    bool isMissing() const { return id == QEL::missINT32; }
    // Ordered keys of maps: id x 10 + kind, in 64 bits so that missing ids do not overflow.
    qint64 orderKey() const { return qint64(id) * 10 + kind; }

    bool operator==(const RVarIdentifier& other) const { return id == other.id && kind == other.kind; }
    bool operator!=(const RVarIdentifier& other) const { return !(*this == other); }
    bool operator<(const RVarIdentifier& other) const { return orderKey() < other.orderKey(); }
};
