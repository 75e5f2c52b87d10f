#pragma once

#include "util/ByteCursor.h"
#include "util/System.h"
#include "util/UnalignedAccess.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <algorithm>
#include <array>
#include <cstdint>

class RCollection;

// A fixed-size record of a legacy view file kept as its bytes; once its swap regions are turned
// its numbers read in the machine's order. Offsets are those of the record's byte layout.
template <int N> struct CfgRecord
{
    static constexpr int size = N;
    std::array<char, N> bytes {};

    int32_t i32(int offset) const { return loadUnaligned<int32_t>(at(offset, 4)); }
    float f32(int offset) const { return loadUnaligned<float>(at(offset, 4)); }
    int16_t i16(int offset) const { return loadUnaligned<int16_t>(at(offset, 2)); }
    uint8_t u8(int offset) const { return static_cast<uint8_t>(*at(offset, 1)); }
    void setI32(int offset, int32_t v) { storeUnaligned(at(offset, 4), v); }
    void setF32(int offset, float v) { storeUnaligned(at(offset, 4), v); }
    void setI16(int offset, int16_t v) { storeUnaligned(at(offset, 2), v); }
    void setU8(int offset, uint8_t v) { *at(offset, 1) = static_cast<char>(v); }
    // The text of a field up to its first zero byte, never beyond the field.
    QByteArray text(int offset, int fieldSize) const
    {
        const char* p = at(offset, fieldSize);
        int n = 0;
        while (n < fieldSize && p[n] != 0)
            ++n;
        return QByteArray(p, n);
    }
    // The field holds the text cut to leave room for its terminating zero, zeros after it.
    void setText(int offset, int fieldSize, const QByteArray& text)
    {
        char* p = at(offset, fieldSize);
        const int n = std::min(text.size(), fieldSize - 1);
        std::fill(p, p + fieldSize, 0);
        std::copy(text.constData(), text.constData() + n, p);
    }
    // Copies n bytes of another record's layout to an offset of this one.
    template <int M> void copyFrom(const CfgRecord<M>& other, int from, int to, int n)
    {
        std::copy(other.at(from, n), other.at(from, n) + n, at(to, n));
    }

    const char* at(int offset, int n) const
    {
        Q_ASSERT(offset >= 0 && n >= 0 && offset + n <= N);
        return bytes.data() + offset;
    }
    char* at(int offset, int n)
    {
        Q_ASSERT(offset >= 0 && n >= 0 && offset + n <= N);
        return bytes.data() + offset;
    }
};

// Turns the byte order of a swap region: the int32/float32 (or int16) fields from byte first to
// byte last of the record.
template <int N> void cfgSwap32(CfgRecord<N>& record, int first, int last)
{
    swapBytes4(reinterpret_cast<unsigned char*>(record.at(first, last - first + 1)),
               static_cast<unsigned long>((last - first + 1) / 4));
}
template <int N> void cfgSwap16(CfgRecord<N>& record, int first, int last)
{
    swapBytes2(reinterpret_cast<unsigned char*>(record.at(first, last - first + 1)),
               static_cast<unsigned long>((last - first + 1) / 2));
}

// Map block, current form.
struct Q3_MAPWIN : CfgRecord<452>
{
};
// Map blocks of 868, 900 and 908 bytes (the shorter ones fill the first bytes).
struct Q3_MAPWIN125 : CfgRecord<908>
{
};
// Map blocks of 1136 and 1224 bytes.
struct Q3_MAPWIN128 : CfgRecord<1224>
{
};
struct Q3_MAPLAYER : CfgRecord<100>
{
};
// A window's settings; shorter stored forms fill the first bytes, the rest holds their defaults.
struct Q3_QELWIN : CfgRecord<236>
{
};
// The extra settings of a window: data marks, outlier filter, hiding, shading, contours.
struct Q3_VGPROPERTIES : CfgRecord<48>
{
};
struct Q3_CONTOUR : CfgRecord<32>
{
};
// Station selection criteria, current form; older forms are moved into it.
struct Q3_SELECTIONCRITERIA : CfgRecord<444>
{
};
// A derived-variable record.
struct Q3_COLLECTIONVAR : CfgRecord<356>
{
};
// An isosurface-variable record, current form (488 bytes); the 216-byte form of older files is
// moved into it.
struct Q3_ISOSURVAR : CfgRecord<488>
{
};
struct Q3_SELECTIONPOLYGON
{
    QVector<float> lon;
    QVector<float> lat;
};

struct CfgHeader
{
    int version = 0;
    // As stored, up to its terminating zero.
    QByteArray collection;
    // -1 map only, 0..3 the scope whose windows become the view's data windows.
    int scope = -1;
    // The file's numbers are in the other byte order.
    bool swap = false;
};

struct CfgPick
{
    // From 1.
    int32_t number = 0;
    float align = 0;
};

struct CfgWindow
{
    Q3_QELWIN record;
    // False for the scatter windows of files that store no extras for them.
    bool hasExtras = false;
    Q3_VGPROPERTIES extras;
    QVector<Q3_CONTOUR> contours;
};

// Everything of a legacy view file before its variable part, as read.
struct CfgLayout
{
    CfgHeader header;
    QVector<CfgPick> picks;
    Q3_MAPWIN map;
    QVector<Q3_MAPLAYER> layers[7];
    // By scope 0..3, in stored order.
    QVector<CfgWindow> windows[4];
    QByteArray sectionName;
    Q3_SELECTIONCRITERIA criteria;
    // What the criteria read over: a criterion equal to its default leaves the filter's own.
    Q3_SELECTIONCRITERIA defaultCriteria;
    Q3_SELECTIONPOLYGON polygon;
    // Where the variable part begins and the byte order it is read in.
    int64_t variableOffset = 0;
    bool swap = false;
};

// Reads the records of a legacy view file from its bytes. Every count is checked against the
// reader's capacities and the bytes left, so a damaged or crafted file ends in a reason, never in
// a read outside the data.
class RViewCfgReader
{
public:
    static constexpr int headerSize = 43;
    static constexpr int firstVersion = 19;
    static constexpr int lastVersion = 35;
    static constexpr int maxWindowsPerScope = 20;
    static constexpr int maxContours = 50;
    static constexpr int maxPolygonPoints = 1500;
    static constexpr int maxRequiredVars = 50;
    static constexpr int layerSetCount = 7;
    // Layer names the older map blocks have room for: 868 to 908 bytes, 1136 and 1224 bytes.
    static constexpr int olderLayerNames = 15;
    static constexpr int longerLayerNames = 50;
    // Pick counts from this on (as unsigned) are in the other byte order.
    static constexpr uint32_t swappedPickCount = 501;

    // The header; false when the file is shorter or holds no version number.
    static bool readHeader(const QByteArray& bytes, CfgHeader& header);
    // Stored sizes by version; 0 outside 19..35.
    static int mapBlockSize(int version);
    static int windowRecordSize(int version);
    static int criteriaSize(int version);
    static int sectionNameSize(int version);

    RViewCfgReader(const QByteArray& bytes, const CfgHeader& header);

    // Everything before the variable part; false with errorString on a record that ends early, a
    // count beyond capacity or a value no view can take.
    bool readLayout(RCollection* collection, CfgLayout& layout);
    QString errorString() const { return reason; }

    // One record each, in the current byte order; 0 on success, 1 when the file ended early.
    // The map block's first field may switch swapping on.
    int readMap(Q3_MAPWIN& map);
    // A map block of versions 19 to 28 in the current form, with the records of layer sets 1 and
    // 3 that its names and codes stand for; the header's scope decides the colour-bar mode of
    // the shortest forms. 1 also for a layer count beyond the form's room.
    int readOlderMap(int scope, Q3_MAPWIN& map, QVector<Q3_MAPLAYER>& layers, Q3_MAPLAYER& coastline);
    int readWin(Q3_QELWIN& record);
    // Moves any older form into the current one over the defaults already in criteria (whose
    // domain is the map block's).
    int readSelCrit(Q3_SELECTIONCRITERIA& criteria);
    // 1 also for a point count beyond capacity.
    int readPolygon(Q3_SELECTIONPOLYGON& polygon);

    int64_t position() const { return cursor.position(); }
    bool isSwapped() const { return swapped; }

private:
    // The next int32 in the current byte order; false when none is left.
    bool readCount(int32_t& value);
    // A record's bytes; false when fewer are left.
    template <int N> bool readRecord(CfgRecord<N>& record, int storedSize);
    bool fail(const QString& text);
    // A count from 0 to capacity whose records of recordSize bytes all lie in the file.
    bool checkCount(int32_t count, int capacity, int64_t recordSize, const QString& what);
    void setSwapped(bool on);
    // A layer count of an older map block within the names the form has room for.
    bool checkLayerCount(int32_t count, int room);

    ByteCursor cursor;
    int version;
    bool swapped;
    QString reason;
};
