/*
 * Brings the map blocks of older view files into the current form in two steps: a Q3_MAPWIN125
 * becomes a Q3_MAPWIN128, and that becomes a Q3_MAPWIN with its layer records beside it. A block
 * stored in the middle form enters at the second step. Fields move by byte offset and must already
 * be in the machine's byte order. The one layer code of an old block is spread over its named
 * layers, while the coastline has a code of its own. Default window extras are filled here too.
 */
#include "views/RViewDoc.h"

#include "collops/RCollection.h"
#include "views/RViewCfgReader.h"

#include <algorithm>

namespace {

// A text into a field that may be filled to its last byte, zeros after it.
template <int N> void putName(CfgRecord<N>& record, int offset, int fieldSize, const QByteArray& text)
{
    char* p = record.at(offset, fieldSize);
    const int n = std::min(text.size(), fieldSize);
    std::fill(p, p + fieldSize, 0);
    std::copy(text.constData(), text.constData() + n, p);
}

// The settings at 84 (line colour), 92 (line-width code) and 96 (fill colour) that a code of the
// older map blocks stands for; false for codes that set nothing.
bool layerSettings(int32_t code, bool coastline, int32_t settings[3])
{
    const auto set = [settings](int32_t lineColor, int32_t widthCode, int32_t fillColor) {
        settings[0] = lineColor;
        settings[1] = widthCode;
        settings[2] = fillColor;
        return true;
    };
    if (code == 0)
        return set(-1, 0, -1);
    if (code == 1)
        return set(coastline ? 0 : -1, 0, -2);
    // Only the width follows the code here: 2, 3 and 4 give the width codes 1, 2 and 3.
    if (code >= 2 && code <= 4)
        return set(-2, code - 1, -1);
    if (code == 5)
        return set(coastline ? -1 : 8, 0, -2);
    return false;
}

Q3_MAPLAYER layerRecord(const QByteArray& name, int32_t code, bool coastline)
{
    Q3_MAPLAYER record;
    record.setText(0, 84, name);
    record.setI32(88, 0);
    int32_t settings[3];
    // A code that sets nothing leaves 84, 92 and 96 as a new record has them; the layer itself is
    // still made.
    if (layerSettings(code, coastline, settings)) {
        record.setI32(84, settings[0]);
        record.setI32(92, settings[1]);
        record.setI32(96, settings[2]);
    }
    return record;
}

} // namespace

void RViewDoc::cfgDfltVGP(RCollection* collection, Q3_VGPROPERTIES& extras)
{
    extras = Q3_VGPROPERTIES();
    // No data marks over the windows of a netCDF-backed collection.
    extras.setI32(0, collection && collection->ncFileReader() ? 0 : 1);
    extras.setF32(4, 0.2f);
    extras.setI32(8, 0);
    extras.setI32(12, 0);
    extras.setF32(16, 1.5f);
    extras.setF32(20, 1.5f);
    extras.setF32(24, 3.0f);
    extras.setI32(28, 1);
    extras.setF32(32, 2.5f);
    extras.setI32(36, 1);
    extras.setI32(40, 0);
    // The reader takes 44 as the number of contours, so zero goes with an empty contour list.
    extras.setI32(44, 0);
}

void RViewDoc::cfgMapCnv(Q3_MAPWIN128& target, const Q3_MAPWIN125& source, int scope)
{
    target = Q3_MAPWIN128();
    target.copyFrom(source, 0, 0, 204);
    target.setI32(204, source.i32(268));
    target.setI32(208, source.i32(272));
    target.setI32(212, source.i32(276));
    target.setI32(216, source.i32(900));
    target.setI32(220, source.i32(904));
    target.setI32(224, 31);
    target.setI32(232, source.i32(860));
    target.setI32(236, source.i32(864));
    target.setU8(240, source.u8(264));
    target.setText(991, 31, source.text(745, 31));
    target.setText(1022, 81, source.text(776, 81));
    target.setText(1103, 33, source.text(868, 32));
    // The name slots are copied whatever the count at 212 says. Slot 2 goes from 342 to 271, and a
    // name longer than 15 bytes is cut and gets no closing zero.
    for (int k = 0; k < RViewCfgReader::olderLayerNames; ++k)
        putName(target, 241 + 15 * k, 15, source.text(280 + 31 * k, 31));
    // This flag ends up at 208 of the current form.
    if (scope < 0)
        target.setI32(1180, 1);
}

void RViewDoc::cfgMapCnv(Q3_MAPWIN& target, const Q3_MAPWIN128& source, QVector<Q3_MAPLAYER>& layers,
                         Q3_MAPLAYER& coastline)
{
    target = Q3_MAPWIN();
    target.copyFrom(source, 0, 0, 12);
    target.setI32(12, source.i32(232));
    target.setI32(16, source.i32(236));
    target.copyFrom(source, 28, 20, 8);
    target.setI32(28, source.i32(1136));
    target.setU8(32, source.u8(240));
    target.copyFrom(source, 12, 36, 16);
    target.copyFrom(source, 36, 52, 156);
    target.setI32(208, source.i32(1180));
    target.setI32(212, source.i32(200));
    target.setI32(216, source.i32(224));
    target.setI32(220, 0);
    target.setI32(224, source.i32(204));
    target.setI32(228, source.i32(208));
    target.setText(232, 81, source.text(1022, 81));
    target.setText(313, 31, source.text(1103, 33));

    // The reader refuses other counts; nothing past the names is ever read.
    const int count = std::max(0, std::min(source.i32(212), int32_t(RViewCfgReader::longerLayerNames)));
    // One code serves the whole block, so its layers differ only in name.
    const int32_t layerCode = source.i32(220);
    layers.clear();
    for (int k = 0; k < count; ++k)
        layers.append(layerRecord(source.text(241 + 15 * k, 15), layerCode, false));
    coastline = layerRecord(source.text(991, 31), source.i32(216), true);
    // The counts stand at 344 + 4 * set: the named layers are set 1 (at 348), the coastline is the
    // single layer of set 3 (at 356).
    target.setI32(344 + 4 * 1, count);
    target.setI32(344 + 4 * 3, 1);
}
