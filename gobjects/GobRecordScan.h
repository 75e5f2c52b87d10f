#pragma once

#include "drawing/DrawingCodes.h"
#include "gobjects/RPath.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <vector>

// The lines of a graphics-object file, each read whole and without its line end; one line can be
// given back to be read again.
class GobLines
{
public:
    explicit GobLines(FILE* file) : file(file) { }
    ~GobLines();
    GobLines(const GobLines&) = delete;
    GobLines& operator=(const GobLines&) = delete;

    // False at the end of the file.
    bool next(QByteArray& line);
    void giveBack(const QByteArray& line);

private:
    FILE* file;
    char* buffer = nullptr;
    size_t capacity = 0;
    QByteArray heldLine;
    bool held = false;
};

// The key lines of one record, in their fixed order. Reading stops at the first line that is not
// the next key with a value of its kind; that line is given back so that it may start the next
// record, and the values not read keep the defaults they came with.
class RecordScan
{
public:
    RecordScan(GobLines& lines, int version) : lines(lines), version(version) { }

    // Everything after the first "=", UTF-8 where it is valid and Latin-1 elsewhere.
    void text(const char* key, QString& value);
    // The number at the start of the value as "%d" and "%lg" read it; doubles must be finite.
    void number(const char* key, int& value);
    void number(const char* key, double& value);
    // Files of version 2 and older hold the line-width codes of old view files.
    void width(const char* key, LineWidth& value);
    // "coordinates", "clip", "iOrder" and "isFixed"; files before version 3 have no "coordinates".
    void commonKeys(int& coordinates, int& clip, int& order, int& fixed);
    // n point lines of two numbers each, read only after every key matched; the arrays grow with
    // the lines read, whatever n claims. False, with the offending line given back, when a line is
    // no point or the file ends first.
    bool points(int n, std::vector<double>& x, std::vector<double>& y);
    int fileVersion() const { return version; }

private:
    bool valueOf(const char* key, QByteArray& value);
    void mismatch();

    GobLines& lines;
    int version;
    bool matching = true;
    QByteArray pending;
};

// The flags every record carries, with the defaults of a record that does not reach them.
struct CommonKeys
{
    int coordinates = 1;
    int clip = 1;
    int order = 1;
    int fixed = 0;

    void read(RecordScan& scan) { scan.commonKeys(coordinates, clip, order, fixed); }
    bool postData() const { return order != 0; }
    bool clipping() const { return clip != 0; }
    bool dragging() const { return fixed == 0; }
};

// The body of a ":POLYLINE" or ":POLYGON" record: its keys, then its nPts point lines.
struct GobPathRecord
{
    CommonKeys keys;
    int smooth = 0;
    int lineStyle = lsSolid;
    int startType = tmNone;
    int endType = tmNone;
    int count = 0;
    int strokeCount = -1;
    double lineColor = 0;
    double fillColor = -1;
    double startSize = 1;
    double endSize = 1;
    LineWidth lineWidth = lwMedium;
    std::vector<double> x;
    std::vector<double> y;

    // True when the record holds at least minPoints points and all of its point lines came; a
    // shorter record leaves its lines to be read as anything else.
    bool read(RecordScan& scan, int minPoints);
};

// The points of the first ":POLYGON" record of a file opened by RGObject::openGobForRead, as
// many as the record's point lines give. False, the arrays empty, when the file holds no such
// record; a record whose point lines are fewer than its count, or are not two numbers, gives true
// with no points.
bool readFirstGobPolygon(FILE* file, int version, std::vector<double>& x, std::vector<double>& y);
