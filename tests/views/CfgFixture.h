#pragma once

#include <QByteArray>
#include <QVector>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

// Writes legacy view files (versions 19 to 35) field by field from the format's byte tables, in
// either byte order; every multi-byte field is written in the chosen order, so the reader's swap
// regions are tested against the field types, not against themselves.
namespace cfgfixture {

// A record of a fixed size with fields put at their offsets.
class Record
{
public:
    Record(int size, bool bigEndian) : bytes(size, '\0'), bigEndian(bigEndian) { }
    template <typename T> Record& put(int offset, T value)
    {
        static_assert(std::is_arithmetic<T>::value, "fields are numbers");
        char c[sizeof(T)];
        std::memcpy(c, &value, sizeof(T));
        if (bigEndian)
            std::reverse(c, c + sizeof(T));
        std::memcpy(bytes.data() + offset, c, sizeof(T));
        return *this;
    }
    Record& i32(int offset, int32_t v) { return put(offset, v); }
    Record& f32(int offset, float v) { return put(offset, v); }
    Record& i16(int offset, int16_t v) { return put(offset, v); }
    Record& u8(int offset, uint8_t v) { return put(offset, v); }
    // Zero-terminated within the field (the text is cut when it does not fit).
    Record& text(int offset, int fieldSize, const QByteArray& t)
    {
        const int n = std::min(t.size(), fieldSize - 1);
        std::memcpy(bytes.data() + offset, t.constData(), size_t(n));
        return *this;
    }
    QByteArray bytes;
    bool bigEndian;
};

struct Contour
{
    float level = 0;
    int32_t lineColor = 0, lineStyle = 0, lineWidth = 1, labelCount = 1, labelColor = 0, fontSize = 10;
};

struct Window
{
    int32_t x = 1, y = 2, z = 0;
    float xLeft = 0, xRight = 10, yBottom = 100, yTop = 0;
    float bbXLength = 8, bbXOffset = 2, bbYLength = 6, bbYOffset = 3;
    float zStart = 0, zEnd = 1, nlStart = -0.1f, nlEnd = 0.1f;
    float smallSize = 0.3f, symbolSize = 0.8f;
    int32_t lineWidthCode = 1, plotMode = 0;
    uint8_t drawGrid = 1;
    float xScale = 1.5f, yScale = 2.5f;
    int32_t drawIsopycnals = 0;
    float refPressure = 0;
    QByteArray palette = "Qel.pal";
    int32_t symbolColor = 3, isopycnalColor = 8, background = 31, axisColor = 2, xAxisMode = 1;
    uint8_t arrowX = 0, arrowY = 0, arrowColor = 0, arrowWidth = 0;
    float arrowScale = 1;
    uint8_t manualLabels = 0;
    // Extras (stored for scopes 1 to 3).
    int32_t drawMarks = 1;
    float markSize = 0.25f;
    int32_t markColor = 5, outliers = 1;
    float outlier1 = 3, outlier2 = 1.5f, outlier3 = 2;
    int32_t hideBad = 1;
    float hideDistance = 2.5f;
    int32_t shaded = 1, drawContours = 1;
    QVector<Contour> contours;
    // A stored contour count other than the records written, when set.
    int32_t contourCount = INT32_MIN;
};

struct Layer
{
    QByteArray name;
    int32_t settings[4] = {-1, 0, 1, -2};
};

struct Fixture
{
    int version = 35;
    bool bigEndian = false;
    QByteArray identifier = "QEL3.";
    QByteArray collection = "views";
    int32_t scope = 1;
    // Only written when the scope is -1 or 0.
    QVector<std::pair<int32_t, float>> picks;

    int32_t mapField0 = 1, mapType = 0;
    float poleLon = 10, poleLat = 30;
    int32_t mapGrid = 1;
    // Length, offset (x), length, offset (y) for the scope values -1 to 3.
    float mapGeometry[5][4] = {{20, 2, 15, 2}, {12, 1, 9, 1}, {11, 1.5f, 8, 1.5f}, {10, 2, 7, 2}, {9, 2.5f, 6, 2.5f}};
    float domain[4] = {-20, 40, 10, 50};
    float stationSize = 0.6f;
    int32_t colorBarMode = 1, stationColor = 4, mapBackground = 6, mapAxisColor = 7;
    int32_t annotation[2] = {1, 12};
    QByteArray seriesName = "GlobHR";
    QByteArray mapPalette = "Qel.pal";
    int16_t fontCode = 100;
    QVector<Layer> layers[7];
    // Map blocks of versions 19 to 28 store only the names of layer set 1 and the coastline (the
    // first name of set 3); these codes stand for their settings.
    int32_t layerCode = 3, coastCode = 2;
    // A stored layer count of those blocks other than the names written, when set.
    int32_t olderLayerCount = INT32_MIN;

    QVector<Window> windows[4];
    // Stored counts other than the records written, when set.
    int32_t windowCounts[4] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    QByteArray sectionName;

    QByteArray cruise = "*", type = "*", firstLabel = "0", lastLabel = QByteArray(20, 'z');
    int16_t months[2] = {1, 12}, days[2] = {1, 31}, years[2] = {-9999, 9999};
    int16_t season[4] = {1, 12, 1, 31};
    // First hour, last hour, first minute, last minute.
    int16_t dayTime[4] = {0, 23, 0, 59};
    int16_t invert = 0;
    int32_t stationNumbers[2] = {1, 99999999};
    int32_t bottomRange[2] = {-9999999, 9999999}, primaryRange[2] = {-9999999, 9999999};
    QVector<int32_t> required;
    int32_t requiredCount = INT32_MIN;
    int32_t domainMode = 0;
    float critDomain[4] = {-20, 40, 10, 50};
    int32_t qualityMask = 143, rangeVar = 0;
    float rangeMin = 0, rangeMax = 0;
    QVector<float> polygonLon, polygonLat;
    int32_t polygonCount = INT32_MIN;
    // The number of stored data variables of the collection the file is read with; files of
    // version 24 and less store that many variable records.
    int collectionVarCount = 0;
    // The variable part and the last block, written as they stand after the criteria.
    QByteArray tail;

    Record record(int size) const { return Record(size, bigEndian); }
    void add(QByteArray& out, int32_t v) const { out += record(4).i32(0, v).bytes; }

    QByteArray header() const
    {
        Record r = record(43);
        r.text(0, 9, identifier + QByteArray::number(version));
        r.text(8, 31, collection);
        r.i32(39, scope);
        return r.bytes;
    }

    // Stored sizes by version, from the format's tables.
    int mapBlockSize() const
    {
        const int sizes[] = {868, 868, 868, 900, 900, 900, 908, 1136, 1224, 1224};
        return version <= 28 ? sizes[version - 19] : 452;
    }
    int windowRecordSize() const
    {
        return version == 19 ? 148 : version <= 22 ? 180 : version <= 25 ? 188 : version == 26 ? 196 : 236;
    }
    int criteriaSize() const { return version <= 23 ? 400 : version <= 28 ? 416 : version <= 34 ? 460 : 444; }
    int sectionNameSize() const { return version >= 25 ? 256 : 31; }

    int32_t storedOlderLayerCount() const
    {
        return olderLayerCount != INT32_MIN ? olderLayerCount : layers[1].size();
    }
    QByteArray coastlineName() const { return layers[3].isEmpty() ? QByteArray() : layers[3][0].name; }

    // The fields the 868-, 900- and 908-byte forms share with the 1136- and 1224-byte forms.
    void putOlderMapStart(Record& r) const
    {
        r.i32(0, mapField0).i32(28, mapType).f32(32, poleLon);
        for (int k = 0; k < 5; ++k) {
            r.f32(48 + 4 * k, mapGeometry[k][0]).f32(68 + 4 * k, mapGeometry[k][1]);
            r.f32(100 + 4 * k, mapGeometry[k][2]).f32(120 + 4 * k, mapGeometry[k][3]);
        }
        for (int k = 0; k < 4; ++k)
            r.f32(156 + 4 * k, domain[k]);
        r.f32(188, stationSize).i32(200, stationColor);
    }

    // Versions 19 to 25; the shorter forms are the first bytes of the 908-byte one.
    QByteArray mapBlock908() const
    {
        Record r = record(908);
        putOlderMapStart(r);
        // The draw-grid flag fills an int32 of the numbers before the names.
        r.i32(264, mapGrid).i32(268, annotation[0]).i32(272, annotation[1]).i32(276, storedOlderLayerCount());
        for (int k = 0; k < layers[1].size() && k < 15; ++k)
            r.text(280 + 31 * k, 31, layers[1][k].name);
        r.text(745, 31, coastlineName()).text(776, 81, seriesName).i32(860, 77).i32(864, 78);
        r.text(868, 32, mapPalette).i32(900, coastCode).i32(904, layerCode);
        return r.bytes.left(mapBlockSize());
    }

    // Versions 26 to 28; the 1136-byte form is the first bytes of the 1224-byte one.
    QByteArray mapBlock1224() const
    {
        Record r = record(1224);
        putOlderMapStart(r);
        r.i32(204, annotation[0]).i32(208, annotation[1]).i32(212, storedOlderLayerCount());
        r.i32(216, coastCode).i32(220, layerCode).i32(224, mapBackground).i32(232, 77).i32(236, 78);
        r.u8(240, mapGrid);
        for (int k = 0; k < layers[1].size() && k < 50; ++k)
            r.text(241 + 15 * k, 15, layers[1][k].name);
        r.text(991, 31, coastlineName()).text(1022, 81, seriesName).text(1103, 33, mapPalette);
        r.f32(1136, poleLat).i32(1180, colorBarMode);
        return r.bytes.left(mapBlockSize());
    }

    QByteArray mapBlock() const
    {
        if (version <= 25)
            return mapBlock908();
        if (version <= 28)
            return mapBlock1224();
        Record r = record(452);
        r.i32(0, mapField0).i32(20, mapType).f32(24, poleLon).f32(28, poleLat).i32(32, mapGrid);
        for (int k = 0; k < 5; ++k) {
            r.f32(64 + 4 * k, mapGeometry[k][0]).f32(84 + 4 * k, mapGeometry[k][1]);
            r.f32(116 + 4 * k, mapGeometry[k][2]).f32(136 + 4 * k, mapGeometry[k][3]);
        }
        for (int k = 0; k < 4; ++k)
            r.f32(172 + 4 * k, domain[k]);
        r.f32(204, stationSize).i32(208, colorBarMode).i32(212, stationColor).i32(216, mapBackground);
        r.i32(220, mapAxisColor).i32(224, annotation[0]).i32(228, annotation[1]);
        r.text(232, 81, seriesName).text(313, 31, mapPalette);
        for (int k = 0; k < 7; ++k)
            r.i32(344 + 4 * k, layers[k].size());
        r.i16(412, fontCode);
        QByteArray out = r.bytes;
        for (const QVector<Layer>& set : layers) {
            for (const Layer& layer : set) {
                Record l = record(100);
                l.text(0, 84, layer.name);
                for (int k = 0; k < 4; ++k)
                    l.i32(84 + 4 * k, layer.settings[k]);
                out += l.bytes;
            }
        }
        return out;
    }

    QByteArray windowRecord(const Window& w) const
    {
        Record r = record(236);
        r.i32(28, w.x).f32(32, w.xLeft).f32(36, w.xRight).f32(40, w.bbXLength).f32(44, w.bbXOffset);
        r.i32(52, w.y).f32(56, w.yBottom).f32(60, w.yTop).f32(64, w.bbYLength).f32(68, w.bbYOffset);
        r.f32(76, w.bbXLength).f32(80, w.bbXOffset).f32(84, w.bbYLength).f32(88, w.bbYOffset);
        r.i32(92, w.z).f32(96, w.zStart).f32(100, w.zEnd).f32(104, w.nlStart).f32(108, w.nlEnd);
        r.f32(112, w.smallSize).f32(116, w.symbolSize).i32(120, w.lineWidthCode).i32(124, w.plotMode);
        r.u8(128, w.drawGrid).f32(132, w.xScale).f32(136, w.yScale).i32(140, w.drawIsopycnals);
        r.f32(144, w.refPressure).text(148, 32, w.palette);
        r.i32(180, w.symbolColor).i32(184, w.isopycnalColor).i32(188, w.background).i32(192, w.axisColor);
        r.i32(196, w.xAxisMode).u8(200, w.arrowX).u8(201, w.arrowY).u8(202, w.arrowColor).u8(203, w.arrowWidth);
        r.f32(204, w.arrowScale).u8(208, w.manualLabels).i16(212, 5);
        // Older forms store only the first bytes.
        return r.bytes.left(windowRecordSize());
    }

    QByteArray extras(const Window& w) const
    {
        Record r = record(48);
        r.i32(0, w.drawMarks).f32(4, w.markSize).i32(8, w.markColor).i32(12, w.outliers);
        r.f32(16, w.outlier2).f32(20, w.outlier3).f32(24, w.outlier1).i32(28, w.hideBad).f32(32, w.hideDistance);
        r.i32(36, w.shaded).i32(40, w.drawContours);
        r.i32(44, w.contourCount != INT32_MIN ? w.contourCount : w.contours.size());
        QByteArray out = r.bytes;
        for (const Contour& c : w.contours) {
            Record cr = record(32);
            cr.f32(0, c.level).i32(4, c.lineColor).i32(8, c.lineStyle).i32(12, c.lineWidth);
            cr.i32(16, c.labelCount).i32(20, c.labelColor).i32(24, c.fontSize);
            out += cr.bytes;
        }
        return out;
    }

    int32_t storedRequiredCount() const { return requiredCount != INT32_MIN ? requiredCount : required.size(); }

    // The current form (version 35).
    QByteArray criteria444() const
    {
        Record r = record(444);
        r.text(0, 21, cruise).text(21, 2, type).text(23, 21, firstLabel).text(44, 21, lastLabel);
        r.text(65, 51, QByteArray(3, ' '));
        const int16_t shorts[] = {months[0], months[1], days[0],    days[1],    years[0],   years[1],  season[0],
                                  season[1], season[2], season[3],  dayTime[0], dayTime[1], dayTime[2], dayTime[3],
                                  invert};
        for (int k = 0; k < 15; ++k)
            r.i16(116 + 2 * k, shorts[k]);
        r.i32(148, stationNumbers[0]).i32(152, stationNumbers[1]);
        r.i32(156, bottomRange[0]).i32(160, bottomRange[1]).i32(164, primaryRange[0]).i32(168, primaryRange[1]);
        for (int k = 0; k < required.size() && k < 50; ++k)
            r.i32(172 + 4 * k, required[k]);
        r.i32(372, storedRequiredCount()).i32(376, domainMode).i32(404, 1).i32(408, 1);
        for (int k = 0; k < 4; ++k)
            r.f32(412 + 4 * k, critDomain[k]);
        r.i32(428, qualityMask).i32(432, rangeVar).f32(436, rangeMin).f32(440, rangeMax);
        return r.bytes;
    }

    // The form of versions 29 to 34; the season is not stored. The 400- and 416-byte forms of
    // versions 19 to 28 are its first bytes.
    QByteArray criteria460() const
    {
        Record r = record(460);
        r.text(0, 21, cruise).text(21, 2, type).text(23, 21, firstLabel).text(44, 21, lastLabel);
        r.i32(68, stationNumbers[0]).i32(72, stationNumbers[1]).i32(76, days[0]).i32(80, days[1]);
        r.i32(84, years[0]).i32(88, years[1]);
        r.i32(92, qualityMask).i32(96, rangeVar).f32(100, rangeMin).f32(104, rangeMax);
        r.i32(108, bottomRange[0]).i32(112, bottomRange[1]).i32(116, primaryRange[0]).i32(120, primaryRange[1]);
        r.text(137, 51, QByteArray(3, ' '));
        for (int k = 0; k < required.size() && k < 50; ++k)
            r.i32(188 + 4 * k, required[k]);
        r.i32(388, storedRequiredCount()).i32(392, 1).i32(396, 1);
        for (int k = 0; k < 4; ++k)
            r.f32(400 + 4 * k, critDomain[k]);
        r.i32(416, domainMode);
        r.i16(444, months[0]).i16(446, months[1]);
        for (int k = 0; k < 4; ++k)
            r.i16(448 + 2 * k, dayTime[k]);
        r.i16(456, invert);
        return r.bytes;
    }

    QByteArray bytes() const
    {
        QByteArray out = header();
        if (version >= 20 && scope <= 0) {
            add(out, picks.size());
            for (const auto& pick : picks)
                out += record(16).i32(0, 77).i32(4, pick.first).f32(8, pick.second).i32(12, 77).bytes;
        }
        out += mapBlock();
        for (int s = 0; s < 4; ++s)
            add(out, windowCounts[s] != INT32_MIN ? windowCounts[s] : windows[s].size());
        for (const QVector<Window>& scopeWindows : windows) {
            for (const Window& w : scopeWindows)
                out += windowRecord(w);
        }
        // Files up to version 23 store no extras of scatter windows.
        for (int s = version >= 24 ? 1 : 2; s < 4; ++s) {
            for (const Window& w : windows[s])
                out += extras(w);
        }
        out += record(sectionNameSize()).text(0, sectionNameSize(), sectionName).bytes;
        out += version >= 35 ? criteria444() : criteria460().left(criteriaSize());
        // Up to version 28 the domain mode is not stored: no polygon follows.
        if (domainMode == 1 && version >= 29) {
            add(out, polygonCount != INT32_MIN ? polygonCount : polygonLon.size());
            for (const QVector<float>* values : {&polygonLon, &polygonLat}) {
                for (float v : *values)
                    out += record(4).f32(0, v).bytes;
            }
        }
        out += tail;
        return out;
    }
};

} // namespace cfgfixture
