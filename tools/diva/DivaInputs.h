#pragma once

// The work files both DIVA programs read: numbers of the text files, the domain outline and the
// data records. Each reader returns false for a file that is missing or not of its form.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace diva {

struct Point
{
    double x;
    double y;
};
using Ring = std::vector<Point>;

inline bool readTokens(const char* path, std::vector<std::string>& tokens)
{
    std::ifstream in(path);
    if (!in)
        return false;
    tokens.assign(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
    return true;
}

inline bool toNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && !text.empty() && std::isfinite(value);
}

inline bool toCount(const std::string& text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end && *end == '\0' && !text.empty();
}

// Exactly count numbers.
inline bool readNumbers(const char* path, size_t count, std::vector<double>& values)
{
    std::vector<std::string> tokens;
    if (!readTokens(path, tokens) || tokens.size() != count)
        return false;
    values.resize(count);
    for (size_t k = 0; k < count; ++k)
        if (!toNumber(tokens[k], values[k]))
            return false;
    return true;
}

// The output grid: node (i, j), counted from 1, lies at (x0 + i dx, y0 + j dy).
struct Grid
{
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    long nx = 0, ny = 0;
    double x(long i) const { return x0 + double(i + 1) * dx; }
    double y(long j) const { return y0 + double(j + 1) * dy; }
};

inline bool readGrid(const char* path, Grid& grid)
{
    std::vector<std::string> t;
    if (!readTokens(path, t) || t.size() != 7)
        return false;
    double missing = 0;
    bool ok = toNumber(t[0], grid.x0) && toNumber(t[1], grid.y0) && toNumber(t[2], grid.dx)
        && toNumber(t[3], grid.dy) && toCount(t[4], grid.nx) && toCount(t[5], grid.ny) && toNumber(t[6], missing);
    return ok && grid.dx > 0 && grid.dy > 0 && grid.nx >= 1 && grid.ny >= 1 && grid.nx <= 100000
        && grid.ny <= 100000;
}

// The polygon count, then per polygon its point count and the points (x y), not closed.
inline bool readOutline(const char* path, std::vector<Ring>& rings)
{
    std::vector<std::string> t;
    if (!readTokens(path, t) || t.empty())
        return false;
    long polygons = 0;
    size_t at = 0;
    if (!toCount(t[at++], polygons) || polygons < 1)
        return false;
    rings.clear();
    for (long p = 0; p < polygons; ++p) {
        long n = 0;
        if (at >= t.size() || !toCount(t[at++], n) || n < 3 || size_t(n) * 2 > t.size() - at)
            return false;
        Ring ring(size_t(n), Point{0, 0});
        for (Point& q : ring)
            if (!toNumber(t[at++], q.x) || !toNumber(t[at++], q.y))
                return false;
        rings.push_back(ring);
    }
    return at == t.size();
}

// Records of four doubles in host byte order: x, y, value, weight.
inline bool readRecords(const char* path, std::vector<double>& records)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size <= 0 || size % std::streamoff(4 * sizeof(double)) != 0)
        return false;
    records.resize(size_t(size) / sizeof(double));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(records.data()), size))
        return false;
    for (size_t k = 0; k < records.size(); ++k)
        if (!std::isfinite(records[k]) || (k % 4 == 3 && records[k] <= 0))
            return false;
    return true;
}

// The x positions, sorted, where the outline's edges cross the line at y: a point of that line lies
// inside when an odd number of them lie left of it.
inline std::vector<double> crossings(const std::vector<Ring>& rings, double y)
{
    std::vector<double> xs;
    for (const Ring& ring : rings)
        for (size_t k = 0, n = ring.size(); k < n; ++k) {
            const Point& a = ring[k];
            const Point& b = ring[(k + 1) % n];
            if ((a.y <= y) != (b.y <= y))
                xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
        }
    std::sort(xs.begin(), xs.end());
    return xs;
}

inline bool insideOnLine(const std::vector<double>& xs, double x)
{
    return (std::lower_bound(xs.begin(), xs.end(), x) - xs.begin()) % 2 == 1;
}

} // namespace diva
