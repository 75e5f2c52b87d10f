#pragma once

// A variable of a collection as the windows name it: its id and what kind of variable it is.
struct RVarIdentifier
{
    enum Kind { MetaVar = 0, DataVar = 1, IsoVar = 2 };

    int id = -1;
    int kind = DataVar;

    RVarIdentifier() = default;
    RVarIdentifier(int id, int kind) : id(id), kind(kind) { }
    bool operator==(const RVarIdentifier& other) const { return id == other.id && kind == other.kind; }
    bool operator!=(const RVarIdentifier& other) const { return !(*this == other); }
};
