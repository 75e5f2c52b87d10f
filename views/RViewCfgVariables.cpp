/*
 * Turns the variable part of a legacy view file into records and then applies those records to a
 * view. readCfgVariables parses the bytes in stored order into a CfgVariables and touches no view,
 * so a damaged file is refused before anything changes. appendCfgDerivedVars then makes the
 * derived variables and returns the CfgVarNumbers that translate the file's variable numbers into
 * ids. applyCfgVariables comes last, because ranges, macro texts, display order, isosurfaces and
 * patches refer to variables by those numbers.
 */
#include "views/RViewCfgVariables.h"

#include "collection/QELSampleFilter.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "derived/RMacro.h"
#include "derived/RPatch.h"
#include "maps/RMapWindow.h"
#include "util/ByteCursor.h"
#include "util/QEL.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QFileInfo>
#include <QMap>

#include <climits>
#include <cmath>
#include <cstring>

using namespace cfgvariables;

namespace {

// The range each data variable is reset to before a stored range, if one applies, replaces it.
constexpr double noRangeMin = QEL::missDOUBLE;
constexpr double noRangeMax = QEL::largeDOUBLE;
constexpr int patchRecordSize = Q3_PATCH::size;

// Reads the variable part over a cursor; every count is checked against its record and the
// bytes left before anything of it is kept.
class VariableReader
{
public:
    // The swap flag is kept beside the cursor because records are taken as raw bytes and have to
    // be turned field by field afterwards. The reason is held by reference, so the caller's string
    // must outlive the reader.
    VariableReader(const QByteArray& bytes, const CfgLayout& layout, QString& reason)
        : cursor(bytes, layout.swap), swapped(layout.swap), reason(reason)
    {
        cursor.seek(layout.variableOffset);
    }

    // The result is false in every case, so a caller can set the reason and leave in one
    // statement.
    bool fail(const QString& text)
    {
        reason = text;
        return false;
    }

    bool checkCount(int64_t n, int64_t recordSize, const QString& what)
    {
        // Tested first, because a negative count would give a negative size and pass the
        // comparison below.
        if (n < 0)
            return fail(QStringLiteral("The file holds a negative number (%1) of %2.").arg(n).arg(what));
        // The product is formed in 64 bits, so a huge count cannot wrap into a small size. Three
        // macro texts, for example, need 3 * 501 = 1503 bytes.
        if (n * recordSize > cursor.remaining())
            return fail(QStringLiteral("The file ends inside its %1.").arg(what));
        return true;
    }

    bool readCount(int32_t& n, int64_t recordSize, const QString& what)
    {
        if (!cursor.read(n))
            return fail(QStringLiteral("The file ends before its %1.").arg(what));
        return checkCount(n, recordSize, what);
    }

    // The stored bytes fill the record's first bytes; the count check made them present.
    template <int N> void readRecord(CfgRecord<N>& record, int storedSize)
    {
        // Clearing first leaves zeros in whatever the stored form does not fill. storedSize must
        // not exceed N.
        record = CfgRecord<N>();
        if (const char* p = cursor.view(storedSize))
            std::memcpy(record.bytes.data(), p, size_t(storedSize));
    }

    ByteCursor cursor;
    bool swapped;
    QString& reason;
};

// The older isosurface form holds the three fields the reader uses at 4, 8 and 12.
Q3_ISOSURVAR isoRecordFrom(const CfgRecord<olderIsoRecordSize>& older)
{
    Q3_ISOSURVAR record;
    // Twelve bytes move up by 8: the variable number from 4 to 12, the surface number from 8 to 16
    // and the value from 12 to 20. The rest of the current form stays zero.
    record.copyFrom(older, 4, 12, 12);
    return record;
}

void attachMacroTexts(const QVector<QByteArray>& texts, const QVector<QPair<int32_t, RDrvdVariable*>>& macros)
{
    // Text m, counted from 0, goes to the first variable in macros that carries the number m. A
    // text no variable refers to is passed over.
    for (int m = 0; m < texts.size(); ++m) {
        for (const auto& macro : macros) {
            if (macro.first != m)
                continue;
            RDrvdVariable* var = macro.second;
            const QString text = QString::fromLatin1(texts[m]);
            RMacro* program = var->macro();
            program->expression = text;
            program->setInputVarLabels(var);
            QString message;
            program->compile(message);
            var->setSParam(1, text);
            break;
        }
    }
}

void attachPatches(RDrvdVariable* var, const QVector<Q3_PATCH>& records, const CfgVarNumbers& numbers,
                   RCollection* collection)
{
    // Drops the inputs from the last one backwards until removeInputVar returns false. An empty
    // input list passes index -1, which must be refused for the loop to end.
    while (var->removeInputVar(var->inputVarIDs().size() - 1)) {
    }
    auto* list = var->patchesList();
    if (!list) {
        list = new QList<RPatch*>;
        var->setVPointer(0, list);
    }
    // The list owns its patches, so the earlier ones are deleted before their pointers are
    // cleared.
    qDeleteAll(*list);
    list->clear();
    QString suffix;
    for (const Q3_PATCH& r : records) {
        const int xId = numbers.id(r.i32(188));
        const int yId = numbers.id(r.i32(192));
        // A patch is left out as a whole unless both of its variables exist in the collection.
        if (xId == QEL::missINT32 || yId == QEL::missINT32 || !collection->dataVar(xId) || !collection->dataVar(yId))
            continue;
        // readCfgVariables has already limited this count to 0..20, which is what keeps the two
        // arrays and the record reads below within bounds.
        const int n = r.i32(patchPointCountOffset);
        float xs[maxPatchPoints];
        float ys[maxPatchPoints];
        for (int i = 0; i < n; ++i) {
            // The x values lie at 200, 204 and so on to 276, the y values at 280 to 356, so 20
            // points end exactly at the record's 360 bytes.
            xs[i] = r.f32(patchXOffset + 4 * i);
            ys[i] = r.f32(patchYOffset + 4 * i);
        }
        auto* patch = new RPatch;
        patch->setPolygon(n, xs, ys);
        patch->setVar(0, var->appendInputVar(xId), QString::fromLatin1(r.text(61, 61)));
        patch->setVar(1, var->appendInputVar(yId), QString::fromLatin1(r.text(122, 61)));
        list->append(patch);
        const QString base = QFileInfo(QString::fromLatin1(r.text(0, 61))).completeBaseName();
        // The number is the list's size after the append, so skipped patches leave no gap. Files
        // a.x and b.y give "1=a,2=b", which is added to the variable's name in brackets.
        suffix += QStringLiteral("%1%2=%3").arg(list->size() == 1 ? "" : ",").arg(list->size()).arg(base);
    }
    if (!list->isEmpty())
        var->setName(var->nameLabel() + QStringLiteral("(") + suffix + QStringLiteral(")"));
}

} // namespace

double cfgvariables::decimal(float value)
{
    // Infinities and NaN have no decimal to look for; NaN would also never compare equal below.
    if (!std::isfinite(value))
        return double(value);
    // Tries 6, 7 and 8 significant digits and takes the first that reads back to the same float.
    // 1234567 fails with 6 digits (1234570) and succeeds with 7. If none fits, the float's exact
    // value is returned.
    for (int digits = 6; digits < 9; ++digits) {
        const double d = QString::number(double(value), 'g', digits).toDouble();
        if (float(d) == value)
            return d;
    }
    return double(value);
}

int cfgvariables::isoRecordSize(int version)
{
    // Versions up to 27 store 216 bytes, later ones 488.
    return version <= 27 ? olderIsoRecordSize : Q3_ISOSURVAR::size;
}

bool readCfgVariables(const QByteArray& bytes, const CfgLayout& layout, RCollection* collection, bool& sameCollection,
                      CfgVariables& variables, QString& reason)
{
    // Filled step by step, so after a false return it may hold part of the file and must not be
    // applied.
    variables = CfgVariables();
    const int version = layout.header.version;
    variables.version = version;
    // The range filter is the last 12 bytes of the criteria record, which was read with the
    // layout.
    variables.rangeVar = layout.criteria.i32(432);
    variables.rangeMin = layout.criteria.f32(436);
    variables.rangeMax = layout.criteria.f32(440);
    VariableReader reader(bytes, layout, reason);
    ByteCursor& cursor = reader.cursor;

    const int collectionCount = collection ? collection->dataVarCount() : 0;
    bool same = sameCollection;
    // Versions up to 24 store no count, so the size of their block is taken from the open
    // collection; without a collection it is 0.
    int32_t n = collectionCount;
    if (version >= 25) {
        if (!cursor.read(n))
            return reader.fail(QStringLiteral("The file ends before its data variables."));
        if (n != collectionCount)
            same = false;
    }
    variables.storedCount = n;
    // A negative count skips the stored and the derived records, and reading goes on with the
    // macro texts.
    if (n >= 0) {
        // 24 bytes up to version 24, 12 after it. Ten variables in version 24 take (10 + 1) * 24 =
        // 264 bytes, counting the leading record.
        const int recordSize = dataVarRecordSize + (version <= 24 ? olderDataVarExtra : 0);
        // The first record is not used.
        if (!reader.checkCount(int64_t(n) + 1, recordSize, QStringLiteral("data variables")))
            return false;
        cursor.skip(recordSize);
        variables.dataVars.resize(n);
        for (CfgDataVar& v : variables.dataVars) {
            cursor.read(v.position);
            cursor.read(v.minimum);
            cursor.read(v.maximum);
            cursor.skip(recordSize - dataVarRecordSize);
        }

        int32_t d = 0;
        if (!reader.readCount(d, Q3_COLLECTIONVAR::size, QStringLiteral("derived variables")))
            return false;
        variables.derived.resize(d);
        for (int j = 0; j < d; ++j) {
            Q3_COLLECTIONVAR& r = variables.derived[j];
            reader.readRecord(r, Q3_COLLECTIONVAR::size);
            // The numbers fill the record from byte 264 to its end; the bytes before that are left
            // as stored.
            if (reader.swapped)
                cfgSwap32(r, 264, Q3_COLLECTIONVAR::size - 1);
            const int32_t inputs = r.i32(Q3_COLLECTIONVAR::inputCountOffset);
            if (inputs > Q3_COLLECTIONVAR::inputCapacity)
                return reader.fail(
                    QStringLiteral("A derived variable names %1 inputs, more than its record holds.").arg(inputs));
            // Overwritten by each further record of this kind, so the last one owns the patches.
            if (r.i32(Q3_COLLECTIONVAR::kindOffset) == patchesKind)
                variables.patchOwner = j;
        }
    }

    int32_t m = 0;
    if (!reader.readCount(m, macroTextSize, QStringLiteral("macro texts")))
        return false;
    variables.macroTexts.resize(m);
    for (QByteArray& text : variables.macroTexts) {
        const char* p = cursor.view(macroTextSize);
        // Ends at the first zero byte, or takes all 501 bytes when there is none.
        text = QByteArray(p, int(strnlen(p, macroTextSize)));
    }

    const int isoSize = isoRecordSize(version);
    int32_t iso = 0;
    if (!reader.readCount(iso, isoSize, QStringLiteral("isosurface variables")))
        return false;
    variables.isoVars.resize(iso);
    for (Q3_ISOSURVAR& r : variables.isoVars) {
        if (isoSize == olderIsoRecordSize) {
            CfgRecord<olderIsoRecordSize> older;
            reader.readRecord(older, olderIsoRecordSize);
            // Turned before the move, while the offsets are still those of the older form.
            if (reader.swapped) {
                cfgSwap32(older, 0, 23);
                cfgSwap32(older, 208, 215);
            }
            r = isoRecordFrom(older);
        } else {
            reader.readRecord(r, isoSize);
            if (reader.swapped)
                cfgSwap32(r, 0, 31);
        }
    }

    if (variables.patchOwner >= 0) {
        // The number of patches is a field of the owner's record and is not stored in front of the
        // block, hence checkCount and not readCount.
        const int32_t p = variables.derived[variables.patchOwner].i32(Q3_COLLECTIONVAR::kindParamOffset);
        if (!reader.checkCount(p, patchRecordSize, QStringLiteral("patches")))
            return false;
        variables.patches.resize(p);
        for (Q3_PATCH& r : variables.patches) {
            reader.readRecord(r, patchRecordSize);
            // Covers 44 numbers: four from 184 to 199, with the variables and the point count
            // among them, then 20 x and 20 y values.
            if (reader.swapped)
                cfgSwap32(r, 184, patchRecordSize - 1);
            const int32_t points = r.i32(patchPointCountOffset);
            if (points < 0 || points > maxPatchPoints)
                return reader.fail(QStringLiteral("A patch holds %1 points, more than its record can.").arg(points));
        }
    }

    // The last block's count must be there; what follows it may end early.
    if (version >= 21) {
        if (cursor.remaining() < 4)
            return reader.fail(QStringLiteral("The file ends before its %1.")
                                   .arg(version <= 25 ? QStringLiteral("annotations")
                                                      : QStringLiteral("graphics objects")));
        // Points at the block's count itself, which is not consumed here. Stays -1 below version
        // 21.
        variables.objectsOffset = cursor.position();
    }
    variables.swap = reader.swapped;
    // Handed back only now, so a failed read leaves the caller's flag as it was.
    sameCollection = same;
    return true;
}

int CfgVarNumbers::id(int64_t number) const
{
    if (number < 1)
        return QEL::missINT32;
    const int64_t index = number - 1;
    // With 10 stored variables, number 10 is id 9 and number 11 is the first derived record. A
    // negative stored count has no derived records, so each number from 1 is taken as a data
    // variable.
    if (stored < 0 || index < stored)
        return index <= INT_MAX ? int(index) : QEL::missINT32;
    const int64_t j = index - stored;
    return j < made.size() && made[int(j)] ? made[int(j)]->varID() : QEL::missINT32;
}

CfgVarNumbers appendCfgDerivedVars(RView* view, const CfgVariables& variables)
{
    QVector<RDrvdVariable*> made(variables.derived.size(), nullptr);
    // Ids from the longitude's on are fixed ones.
    const int room = RDrvdVarSet::longitudeId - RDrvdVarSet::firstDerivedId;
    for (int j = 0; j < variables.derived.size() && j < room && view->collection; ++j)
        made[j] = RViewDoc::cfgAppendDerivedVar(view, variables.derived[j], RDrvdVarSet::firstDerivedId + j);
    return CfgVarNumbers(variables.storedCount, made);
}

void applyCfgVariables(RView* view, const CfgVariables& variables, const CfgVarNumbers& numbers, bool sameCollection,
                       QELSampleFilter& sampleFilter)
{
    RCollection* collection = view->collection;
    const int count = collection ? collection->dataVarCount() : 0;
    // Display positions by id; every stored variable starts at its own index.
    QMap<int, int> positions;
    for (int id = 0; id < count; ++id) {
        positions.insert(id, id);
        if (QELVariable* var = collection->dataVar(id))
            var->setRange(noRangeMin, noRangeMax);
    }
    // k is the file's number and k - 1 the id. The loop stops at the shorter of the file's and the
    // collection's variables.
    for (int k = 1; k <= variables.dataVars.size() && k <= count; ++k) {
        const CfgDataVar& stored = variables.dataVars[k - 1];
        // For a different collection the stored ranges and positions are ignored: the variables
        // keep the reset range and their own index as position.
        if (sameCollection) {
            if (QELVariable* var = collection->dataVar(k - 1))
                var->setRange(decimal(stored.minimum), decimal(stored.maximum));
            positions.insert(k - 1, stored.position);
        }
        if (k == variables.rangeVar)
            sampleFilter.setRangeFilter(k - 1, decimal(variables.rangeMin), decimal(variables.rangeMax));
    }

    const QVector<RDrvdVariable*>& made = numbers.derived();
    QVector<QPair<int32_t, RDrvdVariable*>> macros;
    QList<int> derivedOrder;
    // A negative stored count is taken as 0, so derived record j has the number n + j + 1.
    const int64_t n = std::max(variables.storedCount, 0);
    for (int j = 0; j < made.size(); ++j) {
        RDrvdVariable* var = made[j];
        if (!var)
            continue;
        const Q3_COLLECTIONVAR& r = variables.derived[j];
        if (n + j + 1 == variables.rangeVar)
            sampleFilter.setRangeFilter(var->varID(), decimal(variables.rangeMin), decimal(variables.rangeMax));
        const int32_t kind = r.i32(Q3_COLLECTIONVAR::kindOffset);
        if ((kind == macroKind || kind == expressionKind) && var->macro())
            macros.append({r.i32(Q3_COLLECTIONVAR::kindParamOffset), var});
        positions.insert(var->varID(), r.i32(296));
        derivedOrder.append(var->varID());
    }
    attachMacroTexts(variables.macroTexts, macros);

    // Stored, then derived; a later variable of the same position takes its place. Derived
    // variables the file does not hold (the section's coordinate) follow.
    QMap<int, int> byPosition;
    for (int id = 0; id < count; ++id)
        byPosition.insert(positions.value(id), id);
    for (int id : qAsConst(derivedOrder))
        byPosition.insert(positions.value(id), id);
    // The map yields ids by ascending position. Ids 0, 1 and 2 at positions 0, 1 and 1 give 0, 2.
    QList<int> shown = byPosition.values();
    if (collection) {
        for (int id : collection->dataVarIdList(false, true)) {
            // Asks positions, not byPosition, so a variable that lost its place to another of the
            // same position is not added back here.
            if (!positions.contains(id))
                shown.append(id);
        }
    }
    view->dataVarShowList = shown;

    if (view->mapWin && collection) {
        auto* set = new RIsoVarSet(collection, &view->mapWin->validStations, view->mapWin->geographicMap());
        view->setIsoVarSet(set);
        // The file's records for the basic variables are passed over, since the new set already
        // counts its own.
        for (int i = set->basicCount(); i < variables.isoVars.size(); ++i) {
            Q3_ISOSURVAR r = variables.isoVars[i];
            const int varId = numbers.id(r.i32(12));
            const int surfaceId = numbers.id(r.i32(16));
            if (varId == QEL::missINT32 || surfaceId == QEL::missINT32)
                continue;
            // The record in the view's numbering.
            r.setI32(12, varId + 1);
            // Ids go back to numbers from 1 because cfgAppendIsoVar subtracts 1 again. r is a
            // copy, so the records as read stay unchanged.
            r.setI32(16, surfaceId + 1);
            RViewDoc::cfgAppendIsoVar(view, r, set->nextVarID());
        }
    }

    // value() gives null for an index outside the vector, which covers the -1 of a file without
    // patches. A non-null owner also implies a collection, since appendCfgDerivedVars makes
    // nothing without one.
    RDrvdVariable* patchOwner = made.value(variables.patchOwner);
    if (patchOwner && patchOwner->drvdType() == DRVDVART::PATCHES)
        attachPatches(patchOwner, variables.patches, numbers, collection);
}

// Expects the record in the view's numbering, where number 1 is id 0. Returns null, with nothing
// appended, when the view, its isosurface set, its collection or one of the two variables is
// missing.
RIsoVariable* RViewDoc::cfgAppendIsoVar(RView* view, const Q3_ISOSURVAR& record, int id)
{
    RIsoVarSet* set = view ? view->isoVarSet : nullptr;
    RCollection* collection = view ? view->collection : nullptr;
    if (!set || !collection)
        return nullptr;
    const int32_t varNumber = record.i32(12);
    const int32_t surfaceNumber = record.i32(16);
    if (varNumber < 1 || surfaceNumber < 1)
        return nullptr;
    const int varId = int(varNumber - 1);
    const int surfaceId = int(surfaceNumber - 1);
    // Only variables an isosurface can show, as for view documents.
    if (!collection->isovarDisplayVarIDList().contains(varId) || !collection->dataVar(varId)
        || !collection->dataVar(surfaceId))
        return nullptr;
    const float stored = record.f32(20);
    // 9999 and -9999 are exact as floats, so plain comparison finds them, and they become plus and
    // minus QEL::largeDOUBLE. Other values pass through decimal, so a stored 0.1 gives 0.1.
    const double value = stored == 9999.0f ? QEL::largeDOUBLE : stored == -9999.0f ? -QEL::largeDOUBLE : cfgvariables::decimal(stored);
    auto* var = new RIsoVariable(set, varId, surfaceId, value);
    set->appendVar(var, id);
    return var;
}
