/*
 * Turns lists of points into the bytes of three small binary map formats, all held in memory. Each
 * builder streams through QDataStream in the byte order asked for, so the same input gives a
 * big-endian or a little-endian file. The index is tied to the segment file: cdiBytes recomputes
 * where cdtBytes puts each segment, so both need the same segments in the same order.
 */
#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QPointF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <vector>

// Small map-resource files made by the tests: ".cdt" segments, ".cdi" indexes and ".csp" contours.
struct CdtSegment
{
    std::vector<QPointF> points;
    int m;
};

inline QDataStream::ByteOrder byteOrder(bool bigEndian)
{
    return bigEndian ? QDataStream::BigEndian : QDataStream::LittleEndian;
}

inline QByteArray cdtBytes(const std::vector<CdtSegment>& segments, bool bigEndian)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(byteOrder(bigEndian));
    // Qt streams a float as eight bytes at its default precision; single precision makes a point 8
    // bytes, which the offsets in cdiBytes count on.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    for (const CdtSegment& s : segments) {
        out << qint32(s.points.size()) << qint32(s.m);
        for (const QPointF& p : s.points)
            out << float(p.x()) << float(p.y());
    }
    return bytes;
}

// One record per segment of the file, boxes from the points; only the listed segments.
inline QByteArray cdiBytes(const std::vector<CdtSegment>& segments, const std::vector<int>& listed, bool bigEndian)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(byteOrder(bigEndian));
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << qint32(17);
    std::vector<qint32> offsets;
    qint32 offset = 0;
    for (const CdtSegment& s : segments) {
        offsets.push_back(offset);
        // Two 4-byte integers and 8 bytes a point: a five-point box takes 8 + 40 = 48 bytes, so
        // the next segment starts at 48. Unlisted segments advance the offset too.
        offset += 8 + 8 * qint32(s.points.size());
    }
    for (int k : listed) {
        const CdtSegment& s = segments[size_t(k)];
        float w = 1e9f, e = -1e9f, so = 1e9f, n = -1e9f;
        for (const QPointF& p : s.points) {
            w = std::min(w, float(p.x()));
            e = std::max(e, float(p.x()));
            so = std::min(so, float(p.y()));
            n = std::max(n, float(p.y()));
        }
        out << w << so << e << n << offsets[size_t(k)] << qint32(0);
    }
    return bytes;
}

// A binary contour of closed rings in degrees, at steps of 0.001 degree.
inline QByteArray cspBytes(double level, const std::vector<std::vector<QPointF>>& rings, bool bigEndian)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(byteOrder(bigEndian));
    out << qint16(21571) << qint16(1) << level << qint32(rings.size());
    for (const auto& ring : rings) {
        out << qint32(ring.size()) << 0.001 << 0.0 << 0.001 << 0.0;
        // All x come before all y, each rounded to whole steps: 12.345 degrees is stored as 12345.
        for (const QPointF& p : ring)
            out << qint32(std::lround(p.x() * 1000));
        for (const QPointF& p : ring)
            out << qint32(std::lround(p.y() * 1000));
        out << qint32(1) << qint32(0) << qint32(ring.size());
    }
    return bytes;
}

inline std::vector<QPointF> box(double w, double s, double e, double n)
{
    // The first corner is repeated at the end to close the ring.
    return {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}};
}
