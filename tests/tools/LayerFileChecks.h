#pragma once

#include "drawing/RWindow.h"
#include "util/PlaneGeometry.h"

#include <QByteArray>
#include <QFile>
#include <QPointF>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// A ".cdt" file read back through the drawing's own reader, with the checks every layer file must
// pass: read to its very end, at most 1500 points a segment, m = 0 only on closed segments, m never
// above n, and every ".cdi" record pointing at a segment inside its box.
struct ReadSegment
{
    std::vector<QPointF> points;
    int m = 0;
    long offset = 0;
    bool closed() const
    {
        return points.size() > 1 && points.front().x() == points.back().x() && points.front().y() == points.back().y();
    }
};

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

inline std::vector<ReadSegment> readLayerFile(const QString& cdtPath)
{
    std::vector<ReadSegment> segments;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(cdtPath).constData(), "rb"));
    EXPECT_TRUE(file) << cdtPath.toStdString();
    if (!file)
        return segments;
    std::vector<FPoint> points(RWindow::maxPathPoints);
    int n = 0, m = 0;
    long offset = std::ftell(file.get());
    while (RWindow::readCDTSegment(file.get(), points.data(), &n, &m)) {
        ReadSegment s;
        s.offset = offset;
        s.m = m;
        for (int k = 0; k < n; ++k)
            s.points.emplace_back(points[size_t(k)].x, points[size_t(k)].y);
        segments.push_back(std::move(s));
        offset = std::ftell(file.get());
    }
    EXPECT_EQ(offset, QFile(cdtPath).size()) << cdtPath.toStdString() << ": reading stopped before the end";
    return segments;
}

inline void checkLayerFile(const QString& cdtPath)
{
    SCOPED_TRACE(cdtPath.toStdString());
    const std::vector<ReadSegment> segments = readLayerFile(cdtPath);
    for (const ReadSegment& s : segments) {
        ASSERT_LE(s.points.size(), size_t(RWindow::maxPathPoints));
        ASSERT_GE(s.m, 0);
        ASSERT_LE(size_t(s.m), s.points.size());
        if (s.m == 0) {
            ASSERT_TRUE(s.closed()) << "fill piece at " << s.offset << " is open";
        } else {
            ASSERT_TRUE(!s.closed() || size_t(s.m) == s.points.size());
        }
        for (const QPointF& p : s.points) {
            ASSERT_GE(p.x(), 0.0);
            ASSERT_LE(p.x(), 360.0);
            ASSERT_GE(p.y(), -90.0);
            ASSERT_LE(p.y(), 90.0);
        }
    }
    QString cdiPath = cdtPath;
    cdiPath.replace(cdiPath.size() - 4, 4, ".cdi");
    QFile cdi(cdiPath);
    ASSERT_TRUE(cdi.open(QIODevice::ReadOnly));
    const QByteArray bytes = cdi.readAll();
    ASSERT_EQ(bytes.size(), int(4 + 24 * segments.size()));
    qint32 mark = 0;
    std::memcpy(&mark, bytes.constData(), 4);
    ASSERT_EQ(mark, 17);
    for (size_t k = 0; k < segments.size(); ++k) {
        RWindow::CDIINFO info;
        std::memcpy(&info, bytes.constData() + 4 + 24 * k, sizeof info);
        ASSERT_EQ(long(info.offset), segments[k].offset);
        for (const QPointF& p : segments[k].points) {
            ASSERT_TRUE(float(p.x()) >= info.west && float(p.x()) <= info.east && float(p.y()) >= info.south &&
                        float(p.y()) <= info.north);
        }
    }
}
