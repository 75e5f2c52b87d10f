/*
 * Reads a view file front to back into a CfgLayout: header, picked stations, map block, map
 * layers, windows with extras and contours, section name, station criteria and polygon. The read
 * methods share one cursor, so each must consume exactly what its version stores, or everything
 * after it shifts. Short older records are filled up with defaults or moved into the current form.
 * The byte order starts from the header and can still be turned by the pick count or the map
 * block. Counts are checked before lists are sized, and readLayout stops at the first failure, its
 * text in reason.
 */
#include "views/RViewCfgReader.h"

#include "collops/RCollection.h"
#include "maps/RGeographicMap.h"
#include "views/RViewDoc.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

int32_t byteSwapped(int32_t value)
{
    swapBytes4(reinterpret_cast<unsigned char*>(&value), 1);
    return value;
}

// The swap regions of a window record by its stored form.
void swapWindow(Q3_QELWIN& record, int version)
{
    // Bytes are never swapped: the draw-grid byte at 128 keeps its place inside the run.
    cfgSwap32(record, 0, 127);
    cfgSwap32(record, 132, 147);
    // The regions end with the stored record: version 26 stores 196 bytes, so its last field ends
    // at 195, and versions 23 to 25 store 188. Shorter forms have nothing to turn past 147.
    if (version >= 27) {
        cfgSwap32(record, 180, 199);
        cfgSwap32(record, 204, 207);
        cfgSwap16(record, 212, 215);
    } else if (version == 26) {
        cfgSwap32(record, 180, 195);
    } else if (version >= 23) {
        cfgSwap32(record, 180, 187);
    }
}

// Older criteria blocks are at most this long.
using OldCriteria = CfgRecord<460>;

void swapOldCriteria(OldCriteria& old, int size)
{
    cfgSwap32(old, 68, 123);
    // The last int32 depends on the stored size. Only the 460-byte form has the int16 run at its
    // end, which must be turned in pairs of bytes.
    cfgSwap32(old, 188, size == 400 ? 399 : size == 416 ? 415 : 427);
    if (size == 460)
        cfgSwap16(old, 444, 459);
}

// Moves an older block into the current form; what the older form lacks keeps its default.
void moveOldCriteria(const OldCriteria& old, int size, int version, Q3_SELECTIONCRITERIA& c)
{
    c.copyFrom(old, 0, 0, 65);
    c.setI32(148, old.i32(68));
    c.setI32(152, old.i32(72));
    // The older form keeps these as int32, the current one as int16, so only the low 16 bits are
    // taken.
    c.setI16(120, static_cast<int16_t>(old.i32(76) & 0xffff));
    c.setI16(122, static_cast<int16_t>(old.i32(80) & 0xffff));
    // Years beyond an int16 would wrap; they end up within -9999..9999 anyway.
    const auto year = [](int32_t v) { return static_cast<int16_t>(v < -32768 ? -30000 : v > 32767 ? 30000 : v); };
    // A stored 40000 becomes 30000 here and 9999 in finishCriteria; a plain cast would give -25536
    // and end as -9999.
    c.setI16(124, year(old.i32(84)));
    c.setI16(126, year(old.i32(88)));
    c.copyFrom(old, 92, 428, 16);
    c.copyFrom(old, 108, 156, 16);
    c.copyFrom(old, 137, 65, 51);
    c.copyFrom(old, 188, 172, 200);
    c.setI32(372, old.i32(388));
    c.setI32(404, old.i32(392));
    c.setI32(408, old.i32(396));
    // The 400-byte form ends before these fields, so the caller's defaults stay in place.
    if (size >= 416)
        c.copyFrom(old, 400, 412, 16);
    // This field decides in readLayout whether a polygon follows the criteria. The shorter forms
    // leave it at its default.
    if (size == 460)
        c.setI32(376, old.i32(416));
    // Versions up to 32 stored no usable months and day time there.
    if (size == 460 && version >= 33) {
        c.copyFrom(old, 444, 116, 4);
        c.copyFrom(old, 448, 136, 8);
        c.copyFrom(old, 456, 144, 2);
    }
    // These four values replace whatever the defaults in c hold at 128, 130, 132 and 134.
    const int16_t season[4] = {1, 12, 1, 31};
    for (int k = 0; k < 4; ++k)
        c.setI16(128 + 2 * k, season[k]);
}

// Geometry, domains and ranges that are no numbers would reach the projections.
template <int N> bool allFinite(const CfgRecord<N>& record, std::initializer_list<int> offsets)
{
    for (int offset : offsets) {
        if (!std::isfinite(record.f32(offset)))
            return false;
    }
    return true;
}

// Lengths and offsets of windows in cm: no page holds more, and larger ones overflow the pixel
// positions computed from them.
constexpr float maxPageCm = 1000;

template <int N> bool allOnPage(const CfgRecord<N>& record, std::initializer_list<int> offsets)
{
    for (int offset : offsets) {
        // The comparison is negated so that NaN is refused too: every comparison with NaN is
        // false, and a plain "greater than" test would let it pass.
        if (!(std::fabs(record.f32(offset)) <= maxPageCm))
            return false;
    }
    return true;
}

int32_t labelNumber(const QByteArray& label)
{
    bool ok = false;
    const int value = label.toInt(&ok);
    // A label that is no whole number gives -1, so "12" yields 12 and "A7" yields -1.
    return ok ? value : -1;
}

// What every form gets after reading: years within -9999..9999, the older quality masks in the
// form with bit 7, the station labels' numbers.
void finishCriteria(Q3_SELECTIONCRITERIA& c)
{
    for (int offset : {124, 126}) {
        const int16_t y = c.i16(offset);
        c.setI16(offset, y >= 10000 ? 9999 : y <= -10000 ? -9999 : y);
    }
    // Masks without bit 7 become 128 plus a run of low bits: 0 gives 129, 4 gives 135 (128 + 7), 8
    // gives 143 (128 + 15). Other values stay as they are, and a mask already converted is not
    // touched again.
    const int32_t mask = c.i32(428);
    if (!(mask & 128)) {
        switch (mask) {
        case 0: c.setI32(428, 129); break;
        case 1: c.setI32(428, 131); break;
        case 4: c.setI32(428, 135); break;
        case 8: c.setI32(428, 143); break;
        default: break;
        }
    }
    // The numbers are always derived from the labels, so whatever the file stored at 380 and 384
    // is replaced.
    c.setI32(380, labelNumber(c.text(23, 21)));
    c.setI32(384, labelNumber(c.text(44, 21)));
}

} // namespace

bool RViewCfgReader::readHeader(const QByteArray& bytes, CfgHeader& header)
{
    if (bytes.size() < headerSize)
        return false;
    int version = 0;
    int digits = 0;
    // The version is the run of up to three digits from byte 5; the first other character ends it.
    for (int i = 5; i < 8 && bytes[i] >= '0' && bytes[i] <= '9'; ++i, ++digits)
        version = version * 10 + (bytes[i] - '0');
    if (digits == 0)
        return false;
    header.version = version;
    const char* name = bytes.constData() + 8;
    header.collection = QByteArray(name, int(strnlen(name, 31)));
    // Offset 39 is no multiple of 4, so the value cannot be read through an int32_t pointer.
    const int32_t scope = loadUnaligned<int32_t>(bytes.constData() + 39);
    // Scopes go up to 3, and a scope of 2 in the other byte order reads as 33554432. Scopes -1 and
    // 0 look the same in both orders, so for them swap stays false here and readLayout settles it
    // from later fields.
    header.swap = scope > 3;
    header.scope = header.swap ? byteSwapped(scope) : scope;
    return true;
}

int RViewCfgReader::mapBlockSize(int version)
{
    // Versions out of range have size 0; the three size tables share this rule.
    if (version < firstVersion || version > lastVersion)
        return 0;
    if (version <= 21)
        return 868;
    if (version <= 24)
        return 900;
    if (version == 25)
        return 908;
    if (version == 26)
        return 1136;
    if (version <= 28)
        return 1224;
    return Q3_MAPWIN::size;
}

int RViewCfgReader::windowRecordSize(int version)
{
    if (version < firstVersion || version > lastVersion)
        return 0;
    if (version == 19)
        return 148;
    if (version <= 22)
        return 180;
    if (version <= 25)
        return 188;
    if (version == 26)
        return 196;
    return Q3_QELWIN::size;
}

int RViewCfgReader::criteriaSize(int version)
{
    if (version < firstVersion || version > lastVersion)
        return 0;
    if (version <= 23)
        return 400;
    if (version <= 28)
        return 416;
    if (version <= 34)
        return 460;
    return Q3_SELECTIONCRITERIA::size;
}

int RViewCfgReader::sectionNameSize(int version)
{
    return version >= 25 ? 256 : 31;
}

RViewCfgReader::RViewCfgReader(const QByteArray& bytes, const CfgHeader& header)
    : cursor(bytes, header.swap), version(header.version), swapped(header.swap)
{
}

void RViewCfgReader::setSwapped(bool on)
{
    swapped = on;
    // The cursor turns single values while whole records are turned by the swap functions, so both
    // flags must change together.
    cursor.setSwapped(on);
}

bool RViewCfgReader::fail(const QString& text)
{
    reason = text;
    return false;
}

bool RViewCfgReader::readCount(int32_t& value)
{
    return cursor.read(value);
}

template <int N> bool RViewCfgReader::readRecord(CfgRecord<N>& record, int storedSize)
{
    // Starting from a new record gives the bytes past storedSize a defined value when an older
    // form is shorter than N.
    record = CfgRecord<N>();
    // A stored size above N is refused before the copy, which would otherwise run past the record.
    const char* p = storedSize <= N ? cursor.view(storedSize) : nullptr;
    if (!p)
        return false;
    std::memcpy(record.bytes.data(), p, static_cast<size_t>(storedSize));
    return true;
}

bool RViewCfgReader::checkCount(int32_t count, int capacity, int64_t recordSize, const QString& what)
{
    if (count < 0 || count > capacity)
        return fail(QStringLiteral("The file holds %1 %2, more than can be read.").arg(count).arg(what));
    // The product is formed in 64 bits, so a count near INT_MAX cannot overflow it. A recordSize
    // of 0 leaves only the capacity check.
    if (count * recordSize > cursor.remaining())
        return fail(QStringLiteral("The file ends inside its %1.").arg(what));
    return true;
}

int RViewCfgReader::readMap(Q3_MAPWIN& map)
{
    if (!readRecord(map, Q3_MAPWIN::size))
        return 1;
    // The first field stays small in the writer's byte order.
    if (map.i32(0) > 10)
        setSwapped(true);
    // The test above needs the field as stored, so the record is turned only after it. The test
    // can switch swapping on but never off.
    RViewDoc::cfgMapSwap(map, swapped);
    return 0;
}

int RViewCfgReader::readOlderMap(int scope, Q3_MAPWIN& map, QVector<Q3_MAPLAYER>& layers, Q3_MAPLAYER& coastline)
{
    const int size = mapBlockSize(version);
    Q3_MAPWIN128 longer;
    if (size <= Q3_MAPWIN125::size) {
        Q3_MAPWIN125 older;
        if (!readRecord(older, size))
            return 1;
        // The first field is the one of the current form: files of scope -1 or 0 without picks
        // tell their byte order only here.
        if (older.i32(0) > 10)
            setSwapped(true);
        RViewDoc::cfgMapSwap(older, swapped);
        // What the shorter forms do not store.
        if (size < 900)
            older.setText(868, 32, "Qel.pal");
        // Defaults go in after the swap because they are already in the machine's byte order.
        if (size < Q3_MAPWIN125::size) {
            older.setI32(900, 1);
            older.setI32(904, 1);
        }
        // The count has to be refused here: the conversion would quietly clamp it, and layers
        // would be lost without a message.
        if (!checkLayerCount(older.i32(276), olderLayerNames))
            return 1;
        RViewDoc::cfgMapCnv(longer, older, scope);
    } else {
        if (!readRecord(longer, size))
            return 1;
        if (longer.i32(0) > 10)
            setSwapped(true);
        RViewDoc::cfgMapSwap(longer, swapped);
        if (!checkLayerCount(longer.i32(212), longerLayerNames))
            return 1;
    }
    // Both older forms meet here, so the layers and the coastline are made in one place.
    RViewDoc::cfgMapCnv(map, longer, layers, coastline);
    return 0;
}

bool RViewCfgReader::checkLayerCount(int32_t count, int room)
{
    if (count < 0 || count > room)
        return fail(QStringLiteral("The map block names %1 layers, more than it has room for.").arg(count));
    return true;
}

int RViewCfgReader::readWin(Q3_QELWIN& record)
{
    if (!readRecord(record, windowRecordSize(version)))
        return 1;
    // Swapping comes before the defaults below, which are in the machine's byte order already.
    if (swapped)
        swapWindow(record, version);
    // The 148 bytes of version 19 end just where the palette name starts.
    if (version == 19)
        record.setText(148, 32, "Qel.pal");
    if (version <= 22) {
        record.setI32(180, 1);
        record.setI32(184, 8);
    }
    if (version <= 25)
        record.setI32(188, 31);
    // Version 27 does store a value at 196, but it is replaced as well.
    if (version <= 27)
        record.setI32(196, 1);
    // Values other than 0 to 3 fall back to 0.
    if (record.u8(210) > 3)
        record.setU8(210, 0);
    // The stored value is dropped for every version.
    record.setI16(212, 0);
    return 0;
}

int RViewCfgReader::readSelCrit(Q3_SELECTIONCRITERIA& criteria)
{
    const int size = criteriaSize(version);
    // The current form overwrites criteria completely. The older ones fill only part of it, so the
    // caller must put the defaults in first.
    if (size == Q3_SELECTIONCRITERIA::size) {
        if (!readRecord(criteria, size))
            return 1;
        if (swapped) {
            cfgSwap16(criteria, 116, 147);
            cfgSwap32(criteria, 148, 443);
        }
    } else {
        OldCriteria old;
        if (!readRecord(old, size))
            return 1;
        if (swapped)
            swapOldCriteria(old, size);
        // The defaults in criteria, the map block's domain among them, stay where the form is silent.
        moveOldCriteria(old, size, version, criteria);
    }
    // This runs last because it needs the years, mask and labels in their current places and byte
    // order.
    finishCriteria(criteria);
    return 0;
}

int RViewCfgReader::readPolygon(Q3_SELECTIONPOLYGON& polygon)
{
    polygon = Q3_SELECTIONPOLYGON();
    int32_t n = 0;
    // A point takes 8 bytes, two floats. If the count itself is missing, reason stays empty and
    // the caller supplies the text.
    if (!readCount(n) || !checkCount(n, maxPolygonPoints, 8, QStringLiteral("polygon points")))
        return 1;
    polygon.lon.resize(n);
    polygon.lat.resize(n);
    // The longitudes are stored together, then the latitudes; they are not interleaved.
    for (QVector<float>* values : {&polygon.lon, &polygon.lat}) {
        for (float& v : *values)
            cursor.read(v);
    }
    return cursor.ok() ? 0 : 1;
}

bool RViewCfgReader::readLayout(RCollection* collection, CfgLayout& layout)
{
    layout = CfgLayout();
    reason.clear();
    CfgHeader& header = layout.header;
    cursor.seek(0);
    const char* head = cursor.view(headerSize);
    if (!head || !readHeader(QByteArray::fromRawData(head, headerSize), header))
        return fail(QStringLiteral("The file is no legacy view file."));
    // The sizes and the cursor's byte order come from the header given to the constructor, so the
    // bytes must still say the same.
    if (header.version != version || header.swap != swapped)
        return fail(QStringLiteral("The file changed while it was read."));
    // The scope picks slots in the map block and a window list below, so its range is settled
    // first.
    const int scope = header.scope;
    if (scope < -1 || scope > 3)
        return fail(QStringLiteral("The file names the unknown window scope %1.").arg(scope));

    if (version >= 20 && scope <= 0) {
        int32_t n = 0;
        if (!readCount(n))
            return fail(QStringLiteral("The file ends inside its picked stations."));
        // A count this large is a small one in the other byte order.
        if (!swapped && static_cast<uint32_t>(n) >= swappedPickCount) {
            // The comparison is unsigned because a swapped count can be negative: 128 reads as
            // -2147483648. The count has already left the cursor, so it is turned by hand;
            // setSwapped acts on later reads only.
            setSwapped(true);
            n = byteSwapped(n);
        }
        // Each pick takes 16 bytes, of which the first and last 4 are skipped. With INT_MAX as
        // capacity, the bytes left are the real limit.
        if (!checkCount(n, INT_MAX, 16, QStringLiteral("picked stations")))
            return false;
        layout.picks.resize(n);
        for (CfgPick& pick : layout.picks) {
            cursor.skip(4);
            cursor.read(pick.number);
            cursor.read(pick.align);
            cursor.skip(4);
        }
    }

    // Older blocks carry no layer records of their own: their names and codes become sets 1 and 3.
    const bool currentMap = mapBlockSize(version) == Q3_MAPWIN::size;
    if (currentMap) {
        if (readMap(layout.map) != 0)
            return fail(QStringLiteral("The file ends inside its map block."));
    } else {
        Q3_MAPLAYER coastline;
        if (readOlderMap(scope, layout.map, layout.layers[1], coastline) != 0)
            return reason.isEmpty() ? fail(QStringLiteral("The file ends inside its map block.")) : false;
        layout.layers[3] = {coastline};
    }
    const int32_t mapType = layout.map.i32(20);
    if (mapType < 0 || mapType >= RGeographicMap::mapTypeCount)
        return fail(QStringLiteral("The map block names the unknown map type %1.").arg(mapType));
    // The map block holds five floats per quantity, one for each scope from -1 to 3. Scope 2 gives
    // k = 3 and the offsets 76, 96, 128 and 148. Only the slots of the file's own scope are
    // checked.
    const int k = scope + 1;
    if (!allFinite(layout.map, {24, 28, 172, 176, 180, 184, 204})
        || !allOnPage(layout.map, {64 + 4 * k, 84 + 4 * k, 116 + 4 * k, 136 + 4 * k}))
        return fail(QStringLiteral("The map block holds no usable domain or geometry."));
    // Converted blocks carry counts at 344 too, but no records follow them in the file, so they
    // must not be read here.
    for (int set = 0; set < layerSetCount && currentMap; ++set) {
        const int32_t n = layout.map.i32(344 + 4 * set);
        if (!checkCount(n, INT_MAX, Q3_MAPLAYER::size, QStringLiteral("map layers")))
            return false;
        layout.layers[set].resize(n);
        for (Q3_MAPLAYER& layer : layout.layers[set]) {
            // The result needs no test, as checkCount has shown that the bytes for all n records
            // are there.
            readRecord(layer, Q3_MAPLAYER::size);
            if (swapped)
                cfgSwap32(layer, 84, 99);
        }
    }

    const int windowSize = windowRecordSize(version);
    int32_t counts[4] = {0, 0, 0, 0};
    // All four counts stand before the first window record, so they are read and checked together.
    for (int32_t& n : counts) {
        if (!readCount(n))
            return fail(QStringLiteral("The file ends inside its window counts."));
        if (!checkCount(n, maxWindowsPerScope, windowSize, QStringLiteral("windows of a scope")))
            return false;
    }
    for (int s = 0; s < 4; ++s) {
        layout.windows[s].resize(counts[s]);
        for (CfgWindow& w : layout.windows[s]) {
            if (readWin(w.record) != 0)
                return fail(QStringLiteral("The file ends inside its window records."));
            // Windows of other scopes are read but not tested; with scope -1 no window is.
            if (s == scope
                && (!allFinite(w.record, {32, 36, 56, 60, 96, 100, 104, 108, 112, 116, 132, 136})
                    || !allOnPage(w.record, {76, 80, 84, 88})))
                return fail(QStringLiteral("A window record holds no usable geometry or ranges."));
        }
    }

    // Older files store no extras for scatter windows.
    for (int s = 1; s < 4; ++s) {
        for (CfgWindow& w : layout.windows[s]) {
            // Nothing is stored for these windows, so the cursor must not move. Their contour list
            // stays empty.
            if (s == 1 && version <= 23) {
                RViewDoc::cfgDfltVGP(collection, w.extras);
                w.hasExtras = true;
                continue;
            }
            if (!readRecord(w.extras, Q3_VGPROPERTIES::size))
                return fail(QStringLiteral("The file ends inside its window extras."));
            if (swapped)
                cfgSwap32(w.extras, 0, 47);
            w.hasExtras = true;
            // The count is usable only after the swap. The contours follow directly on their
            // window's extras, before the extras of the next window.
            const int32_t n = w.extras.i32(44);
            if (!checkCount(n, maxContours, Q3_CONTOUR::size, QStringLiteral("contours of a window")))
                return false;
            w.contours.resize(n);
            for (Q3_CONTOUR& contour : w.contours) {
                readRecord(contour, Q3_CONTOUR::size);
                if (swapped)
                    cfgSwap32(contour, 0, 31);
            }
        }
    }

    const int nameSize = sectionNameSize(version);
    const char* name = cursor.view(nameSize);
    if (!name)
        return fail(QStringLiteral("The file ends inside its section name."));
    // A name may fill its field without a closing zero, so the search for its end is bounded.
    layout.sectionName = QByteArray(name, int(strnlen(name, size_t(nameSize))));

    // The defaults are built from the map block, so it must be read first. They are kept apart
    // from the criteria that the file then changes.
    RViewDoc::cfgDfltSelCrit(collection, layout.map, layout.defaultCriteria);
    layout.criteria = layout.defaultCriteria;
    if (readSelCrit(layout.criteria) != 0)
        return fail(QStringLiteral("The file ends inside its station selection criteria."));
    // The required variables lie inside the criteria record already read, so only the capacity
    // matters and the record size is 0.
    if (!checkCount(layout.criteria.i32(372), maxRequiredVars, 0, QStringLiteral("required variables")))
        return false;
    // Station numbers count from 1; the filter takes them less one.
    for (int offset : {148, 152}) {
        const int32_t number = layout.criteria.i32(offset);
        if (number < 0)
            return fail(QStringLiteral("The station selection criteria hold the station number %1.").arg(number));
    }
    if (layout.criteria.i32(376) == 1 && readPolygon(layout.polygon) != 0)
        return reason.isEmpty() ? fail(QStringLiteral("The file ends inside its selection polygon.")) : false;

    // The variables start where the reading stopped. The swap flag is stored with the offset
    // because it may differ from header.swap by now.
    layout.variableOffset = cursor.position();
    layout.swap = swapped;
    return true;
}
