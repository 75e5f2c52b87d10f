#pragma once

// Station ids held by a list after one station moved from position from to position to of the
// collection: the moved one takes its new id and those it passed shift by one towards where it
// came from, so no two entries name the same station.
template <typename Ids>
void renumberAfterMove(Ids& ids, int from, int to)
{
    if (from == to)
        return;
    for (int& id : ids) {
        if (id == from)
            id = to;
        else if (from < to && id > from && id <= to)
            --id;
        else if (from > to && id >= to && id < from)
            ++id;
    }
}
