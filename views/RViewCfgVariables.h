#pragma once

#include "views/RViewCfgReader.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <cstdint>

class QELSampleFilter;
class RCollection;
class RDrvdVariable;
class RView;

// A patch record of a legacy view file: a polygon in the plane of two variables.
struct Q3_PATCH : CfgRecord<360>
{
};

// One stored data variable's record.
struct CfgDataVar
{
    int32_t position = 0;
    float minimum = 0;
    float maximum = 0;
};

// The variable part of a legacy view file as read: every count checked, every record complete,
// so that applying it can no longer fail on the file.
struct CfgVariables
{
    int version = 0;
    // N as stored (or the collection's count up to version 24); negative: neither the stored nor
    // the derived records are present.
    int32_t storedCount = -1;
    // Records 1 to N (the unused first one is not kept).
    QVector<CfgDataVar> dataVars;
    QVector<Q3_COLLECTIONVAR> derived;
    QVector<QByteArray> macroTexts;
    // All records, the four basic ones among them, moved into the current form.
    QVector<Q3_ISOSURVAR> isoVars;
    // The derived record whose patches follow (the last of the patch-collection kind); -1 none.
    int patchOwner = -1;
    QVector<Q3_PATCH> patches;
    // The criteria's range filter: a variable number (0 none), its minimum and maximum.
    int32_t rangeVar = 0;
    float rangeMin = 0;
    float rangeMax = 0;
    // Where the last block (annotations or graphics objects) begins and the byte order it is
    // read in; -1 while none was found.
    int64_t objectsOffset = -1;
    bool swap = false;
};

namespace cfgvariables {

// Record sizes and capacities of the variable part.
constexpr int dataVarRecordSize = 12;
// Versions up to 24 keep 12 unused bytes after each stored data variable.
constexpr int olderDataVarExtra = 12;
constexpr int macroTextSize = 501;
constexpr int olderIsoRecordSize = 216;
constexpr int patchPointCountOffset = 196;
constexpr int patchXOffset = 200;
constexpr int patchYOffset = 280;
constexpr int maxPatchPoints = (patchYOffset - patchXOffset) / 4;
// The stored kinds whose records the later blocks refer to.
constexpr int macroKind = 12;
constexpr int expressionKind = 45;
constexpr int patchesKind = 17;

int isoRecordSize(int version);

// A stored float as the decimal it was entered as (the shortest that reads back to it), so that
// -0.1 stays -0.1 and is not written out as a value of its own.
double decimal(float value);

} // namespace cfgvariables

// Reads everything from the layout's variable offset up to the last block into variables;
// false with reason when a count is negative or beyond its record or the file, or a record ends
// early. sameCollection is cleared when the file's count of data variables differs from the
// collection's (and only when the whole part could be read).
bool readCfgVariables(const QByteArray& bytes, const CfgLayout& layout, RCollection* collection, bool& sameCollection,
                      CfgVariables& variables, QString& reason);

// The view's ids of the variables a file names by number: its N data variables from 1, then
// its derived ones in stored order.
class CfgVarNumbers
{
public:
    CfgVarNumbers() = default;
    CfgVarNumbers(int32_t storedCount, const QVector<RDrvdVariable*>& derived)
        : stored(storedCount), made(derived) { }
    // QEL::missINT32 for a number below 1, beyond the file's variables or of a derived record
    // that could not be made.
    int id(int64_t number) const;
    // By record; null where a record could not be made.
    const QVector<RDrvdVariable*>& derived() const { return made; }

private:
    int32_t stored = -1;
    QVector<RDrvdVariable*> made;
};

// Appends the file's derived variables to the view's collection, record j under the first
// derived id + j, so that they keep the ids of view documents and skipped records leave gaps.
// Called once the file is known to be readable, before the windows that may show them.
CfgVarNumbers appendCfgDerivedVars(RView* view, const CfgVariables& variables);

// Applies the rest to a view whose layout and derived variables are made: stored ranges, macro
// texts, display order, isosurface variables, patches; the criteria's range filter joins
// sampleFilter.
void applyCfgVariables(RView* view, const CfgVariables& variables, const CfgVarNumbers& numbers, bool sameCollection,
                       QELSampleFilter& sampleFilter);
