/*
 * Builds the bytes of an object block in memory. Each add() overload lays one struct out in a
 * zero-filled Record at fixed offsets and appends it, and block() finally puts the count in front.
 * Graphics objects get a leading int32 kind, while old annotations are stored without one. The
 * structs carry usable defaults, so a test sets only the fields it cares about. Alongside the
 * bytes, the writer notes where each record ends and how many objects it should make.
 */
#pragma once

#include "CfgFixture.h"

#include <QByteArray>
#include <QVector>

#include <climits>
#include <cstdint>

// Writes the last block of legacy view files field by field from the format's byte tables, in
// either byte order: the annotation records of versions 21 to 25 and the graphics-object records
// of versions 26 to 35. Every field is written with its own type, so the reader's swap regions
// are checked against the tables.
namespace cfgobjects {

using cfgfixture::Record;

// Drawn after the data and fixed are int16, clipped int32.
struct Flags
{
    int16_t postData = 1;
    int16_t fixed = 0;
    int32_t clipped = 1;
};

// Versions 21 to 25.
struct OldAnnotation
{
    int32_t textColor = 3, fontSize = 14, alignment = 5;
    float x = 4.5f, y = 12.25f, angle = 30;
    QByteArray text = "Station =collectionName()";
};

struct Annotation
{
    int32_t fontSize = 12, alignment = 6, textColor = 2, background = 31, frame = 4, frameWidth = 4;
    // This kind is a field inside the record, at offset 32. The kind in front of the record is 1
    // whatever is set here.
    int32_t holder = 1, coords = 1, kind = -1;
    Flags flags;
    float x = 3, y = 40, angle = 15;
    QByteArray text = "An annotation";
};

struct Symbol
{
    int32_t number = 3, fill = 5, border = 6, borderWidth = 5, holder = 1, coords = 1;
    Flags flags;
    float x = 4, y = 30, size = 2.5f;
};

struct Path
{
    // Written in front of the record, so the same layout can be stored under another kind.
    int32_t kind = 11;
    int32_t lineColor = 7, lineStyle = 2, lineWidth = 4, fill = 9;
    // The stored point count, when other than the points written.
    int16_t count = INT16_MIN;
    // Stored as given; it is not derived from the points.
    int16_t strokeCount = 2;
    int32_t holder = 1, coords = 1;
    Flags flags;
    int32_t smoothed = 0;
    // The stored count comes from x alone, so y needs the same length for a consistent record.
    QVector<float> x = {1, 2, 3}, y = {10, 20, 30};
};

struct GraphicsFile
{
    int32_t lineColor = 3, lineStyle = 1, lineWidth = 5, fill = 8, holder = 0, coords = 0;
    Flags flags;
    QByteArray path = "coast/missing.cdt";
};

struct SymbolSet
{
    int32_t number = 2, lineColor = 4, lineStyle = 3, lineWidth = 2, fill = 6, border = 7, borderWidth = 1;
    // The stored point count, when other than the points written.
    int32_t count = INT32_MIN;
    int32_t legend = 1, holder = 1, coords = 1;
    Flags flags;
    float size = 1.75f;
    QByteArray legendText = "Set A";
    QVector<float> x = {1, 2}, y = {15, 25};
};

// Kind 40.
struct Legend
{
    int32_t fontSize = 10, textColor = 2, background = 30, frame = 5, frameWidth = 5;
    int32_t owner = 1, second = 0, mustBeZero = 0;
    float x = 0.5f, y = 1.5f;
};

// Kind 42.
struct UnitArrow
{
    int32_t arrow = 10, textAndSize = 11, background = 29, frame = 6, frameWidth = 2;
    int32_t owner = 1, second = 0, mustBeZero = 0;
    float x = 2, y = 3;
};

// The add() calls return the writer and can be chained. It does not know the file version, so the
// caller chooses the record types that fit it.
class Writer
{
public:
    explicit Writer(bool bigEndian) : bigEndian(bigEndian) { }

    Writer& add(const OldAnnotation& a)
    {
        Record r(332, bigEndian);
        // 77 fills slots that have no member in the struct, so reading one of them gives 77 and
        // not the 0 of bytes that were never put.
        r.i32(0, 77).i32(4, a.textColor).i32(8, a.fontSize).i32(12, a.alignment).i32(16, 77).i32(20, 77);
        r.f32(24, a.x).f32(28, a.y).f32(32, a.angle).text(36, 296, a.text);
        // Goes straight to record(), as this form has no kind in front: the first such record ends
        // at 4 + 332 = 336.
        return record(r.bytes, 1);
    }
    Writer& add(const Annotation& a)
    {
        Record r(312, bigEndian);
        r.i32(0, a.fontSize).i32(4, a.alignment).i32(8, a.textColor).i32(12, a.background).i32(16, a.frame);
        r.i32(20, a.frameWidth).i32(24, a.holder).i32(28, a.coords).i32(32, a.kind);
        // The flags take eight bytes, 36 to 43, so the next field starts at 44.
        flags(r, 36, a.flags);
        r.f32(44, a.x).f32(48, a.y).f32(52, a.angle).text(56, 256, a.text);
        return object(1, r.bytes);
    }
    Writer& add(const Symbol& s)
    {
        Record r(48, bigEndian);
        r.i32(0, s.number).i32(4, s.fill).i32(8, s.border).i32(12, s.borderWidth).i32(16, s.holder);
        r.i32(20, s.coords).i32(24, 77);
        flags(r, 28, s.flags);
        r.f32(36, s.x).f32(40, s.y).f32(44, s.size);
        return object(5, r.bytes);
    }
    Writer& add(const Path& p)
    {
        Record r(64, bigEndian);
        r.i32(0, p.lineColor).i32(4, p.lineStyle).i32(8, p.lineWidth).i32(12, p.fill);
        // The count is an int16 here, unlike the int32 of a symbol set, so a derived count must
        // not exceed 32767.
        r.i16(16, p.count != INT16_MIN ? p.count : int16_t(p.x.size())).i16(18, p.strokeCount);
        r.i32(20, p.holder).i32(24, p.coords).i32(28, 77);
        flags(r, 32, p.flags);
        r.i32(40, p.smoothed);
        // All x values come first, then all y values. With the three default points the record
        // takes 4 + 64 + 12 + 12 = 92 bytes.
        return object(p.kind, r.bytes + floats(p.x) + floats(p.y));
    }
    Writer& add(const GraphicsFile& g)
    {
        Record r(292, bigEndian);
        r.i32(0, g.lineColor).i32(4, g.lineStyle).i32(8, g.lineWidth).i32(12, g.fill).i32(16, g.holder);
        r.i32(20, g.coords).i32(24, 77);
        flags(r, 28, g.flags);
        r.text(36, 256, g.path);
        return object(15, r.bytes);
    }
    Writer& add(const SymbolSet& s)
    {
        Record r(336, bigEndian);
        r.i32(0, s.number).i32(4, s.lineColor).i32(8, s.lineStyle).i32(12, s.lineWidth).i32(16, s.fill);
        // A count given in the struct changes only this field; the points written below stay the
        // same, which lets a test store a count that does not match them.
        r.i32(20, s.border).i32(24, s.borderWidth).i32(28, s.count != INT32_MIN ? s.count : s.x.size());
        r.i32(32, s.legend).i32(36, s.holder).i32(40, s.coords).i32(44, 77);
        flags(r, 48, s.flags);
        // Bytes 56 to 71, between the flags and the size, stay zero.
        r.f32(72, s.size).text(76, 260, s.legendText);
        return object(30, r.bytes + floats(s.x) + floats(s.y));
    }
    Writer& add(const Legend& l)
    {
        Record r(232, bigEndian);
        r.i32(0, 77).i32(4, l.fontSize).i32(8, l.textColor).i32(12, l.background).i32(16, l.frame);
        r.i32(20, l.frameWidth).i32(24, l.owner).i32(28, l.second).i32(32, l.mustBeZero).i16(36, 77).i16(38, 77);
        r.i32(200, 77).f32(204, l.x).f32(208, l.y).i32(212, 77);
        // The 0 says that this record counts in the block but makes no object.
        return object(40, r.bytes, 0);
    }
    Writer& add(const UnitArrow& u)
    {
        Record r(156, bigEndian);
        r.i32(0, u.arrow).i32(4, u.textAndSize).i32(8, 77).i32(12, u.background).i32(16, u.frame);
        r.i32(20, u.frameWidth).i32(24, u.owner).i32(28, u.second).i32(32, u.mustBeZero).i16(36, 77).i16(38, 77);
        // Bytes 40 to 123 stay zero, as do those from 140 to the end.
        r.i32(124, 77).f32(128, u.x).f32(132, u.y).i32(136, 77);
        return object(42, r.bytes, 0);
    }
    // A record of a kind that stores nothing more.
    Writer& kindOnly(int32_t kind) { return object(kind, QByteArray(), 0); }

    // The stored count (the records written unless given), then the records.
    QByteArray block(int32_t count = INT32_MIN) const
    {
        // INT32_MIN means "not given" and so cannot itself be stored as a count. Any other value
        // replaces the real one without changing the records: block(5) after two add() calls
        // claims five.
        return Record(4, bigEndian).i32(0, count != INT32_MIN ? count : ends.size()).bytes + records;
    }
    // Where each record ends in block(), and the objects it makes when its windows exist.
    QVector<int> ends;
    // Runs parallel to ends. Adding a Symbol and then a Legend gives ends {56, 292} and makes {1,
    // 0}.
    QVector<int> makes;

private:
    Writer& object(int32_t kind, const QByteArray& rest, int made = 1)
    {
        return record(Record(4, bigEndian).i32(0, kind).bytes + rest, made);
    }
    // Every add() ends up here, which keeps the bytes, ends and makes in step.
    Writer& record(const QByteArray& bytes, int made)
    {
        records += bytes;
        // The 4 is the count that block() puts in front; records already includes the new bytes at
        // this point.
        ends.append(4 + records.size());
        makes.append(made);
        return *this;
    }
    void flags(Record& r, int offset, const Flags& f) const
    {
        r.i16(offset, f.postData).i16(offset + 2, f.fixed).i32(offset + 4, f.clipped);
    }
    // Four bytes per value in the writer's byte order; an empty vector adds nothing.
    QByteArray floats(const QVector<float>& values) const
    {
        QByteArray out;
        for (float v : values)
            out += Record(4, bigEndian).f32(0, v).bytes;
        return out;
    }

    bool bigEndian;
    // The records alone, without the leading count.
    QByteArray records;
};

} // namespace cfgobjects
