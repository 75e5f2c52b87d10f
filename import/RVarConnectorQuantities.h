#pragma once

#include <QList>

struct CNVINFO;
class QELVariable;

// The quantities of the field under the names and units that instruments, data centres and
// collections write for them, so that "Pressure, Digiquartz [db]" of a Sea-Bird file finds
// CTDPRS [DBAR] of a WHP collection. The tables are data, in the source file.
namespace VarQuantities {

// What a variable's name and unit say, read once for many comparisons.
struct Kind
{
    int quantity = -1; // none the tables know
    int place = 0; // of the name among the quantity's names, the best first
    int unit = -1; // none the tables know
};
Kind kindOf(const QELVariable& v);

// How well the source stands for the target: 0 not at all; above 0 both name the same quantity and
// the source is in the target's unit or a narrower one (ITS-90 into plain degrees Celsius), and a
// higher rank is the target's better name for the quantity (CTDPRS before Pressure).
int matchRank(const Kind& source, const Kind& target);

// The entry of list that turns the source's values into the target's ("Pressure [dBar] >> Depth [m]"
// from decibar to metres); -1 when the units are one and the same or no entry converts them.
int conversionIndex(const QELVariable& source, const QELVariable& target, const QList<CNVINFO>& list);

} // namespace VarQuantities
