#pragma once

#include "CfgFixture.h"

#include <QByteArray>
#include <QVector>

#include <algorithm>
#include <climits>
#include <cstdint>

// Writes the variable part of legacy view files (versions 19 to 35) field by field from the
// format's byte tables, in either byte order, followed by the last block.
namespace cfgvarfixture {

using cfgfixture::Record;

struct DataVar
{
    int32_t position = 0;
    float minimum = -1e10f, maximum = 1e10f;
};

// A derived-variable record (356 bytes).
struct Derived
{
    QByteArray label = "Derived [u]";
    QByteArray referenceFile;
    float param = 0;
    float minimum = -1e10f, maximum = 1e10f;
    int32_t kind = 0;
    // Macro number, patch count or a numeric parameter, by kind.
    int32_t kindParam = 0;
    int32_t decimals = 2;
    int32_t position = 0;
    int32_t inputCount = 0;
    // As many as the record holds are written from offset 304.
    QVector<int32_t> inputs;
};

struct Iso
{
    int32_t var = 0, surface = 0;
    float value = 0;
};

// A patch record (360 bytes); at most 20 points are written, the stored count may say more.
struct Patch
{
    QByteArray file = "patch.ptc", xLabel = "X [u]", yLabel = "Y [u]";
    int32_t x = 1, y = 2;
    QVector<float> xs, ys;
    int32_t pointCount = INT32_MIN;
};

// The four basic records (longitude, latitude, day of year, time) that head an isosurface block.
inline QVector<Iso> basicIsos()
{
    return {{100001, 1, 0}, {100002, 1, 0}, {101002, 1, 0}, {101001, 1, 0}};
}

struct Variables
{
    int version = 35;
    bool bigEndian = false;
    // Versions 25 on; INT32_MIN writes the number of records. Up to version 24 the reader takes
    // the collection's count, which dataVars must match.
    int32_t storedCount = INT32_MIN;
    // Records 1 to N; the unused first record is written before them.
    QVector<DataVar> dataVars;
    QVector<Derived> derived;
    QVector<QByteArray> macros;
    QVector<Iso> isos;
    // Written after the isosurface records; a file holds them when a derived record is of kind 17.
    QVector<Patch> patches;
    // Stored counts other than the records written, when set.
    int32_t derivedCount = INT32_MIN, macroCount = INT32_MIN, isoCount = INT32_MIN;
    // Versions 21 to 35: null writes an empty block (count 0).
    QByteArray lastBlock;

    void add(QByteArray& out, int32_t v) const { out += Record(4, bigEndian).i32(0, v).bytes; }
    static int32_t stored(int32_t given, int written) { return given != INT32_MIN ? given : written; }

    QByteArray dataVarRecord(const DataVar& v) const
    {
        return Record(version <= 24 ? 24 : 12, bigEndian).i32(0, v.position).f32(4, v.minimum).f32(8, v.maximum).bytes;
    }

    QByteArray derivedRecord(const Derived& d) const
    {
        Record r(356, bigEndian);
        r.text(0, 183, d.label).text(183, 81, d.referenceFile);
        r.f32(264, d.param).f32(268, d.minimum).f32(272, d.maximum).i32(276, d.kind).i32(280, d.kindParam);
        r.i32(292, d.decimals).i32(296, d.position).i32(300, d.inputCount);
        for (int i = 0; i < d.inputs.size() && i < 13; ++i)
            r.i32(304 + 4 * i, d.inputs[i]);
        return r.bytes;
    }

    QByteArray isoRecord(const Iso& v) const
    {
        // The older form holds the fields 8 bytes earlier.
        const bool older = version <= 27;
        Record r(older ? 216 : 488, bigEndian);
        const int at = older ? 4 : 12;
        r.i32(at, v.var).i32(at + 4, v.surface).f32(at + 8, v.value);
        return r.bytes;
    }

    QByteArray patchRecord(const Patch& p) const
    {
        Record r(360, bigEndian);
        r.text(0, 61, p.file).text(61, 61, p.xLabel).text(122, 61, p.yLabel);
        r.i32(188, p.x).i32(192, p.y).i32(196, stored(p.pointCount, p.xs.size()));
        for (int i = 0; i < p.xs.size() && i < 20; ++i)
            r.f32(200 + 4 * i, p.xs[i]).f32(280 + 4 * i, p.ys.value(i));
        return r.bytes;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        const int32_t n = stored(storedCount, dataVars.size());
        if (version >= 25)
            add(out, n);
        if (n >= 0) {
            out += dataVarRecord(DataVar {77, 5, 6});
            for (const DataVar& v : dataVars)
                out += dataVarRecord(v);
            add(out, stored(derivedCount, derived.size()));
            for (const Derived& d : derived)
                out += derivedRecord(d);
        }
        add(out, stored(macroCount, macros.size()));
        for (const QByteArray& text : macros)
            out += Record(501, bigEndian).text(0, 501, text).bytes;
        add(out, stored(isoCount, isos.size()));
        for (const Iso& v : isos)
            out += isoRecord(v);
        for (const Patch& p : patches)
            out += patchRecord(p);
        if (version >= 21) {
            if (lastBlock.isNull())
                add(out, 0);
            else
                out += lastBlock;
        }
        return out;
    }
};

} // namespace cfgvarfixture
