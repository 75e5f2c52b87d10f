#include "science/RNSHistory.h"

#include "util/Regression.h"

#include "util/QEL.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads one whole line (without its end); false at the end of the file.
bool readLine(std::FILE* f, std::string& line)
{
    line.clear();
    char buffer[200];
    bool any = false;
    while (std::fgets(buffer, sizeof buffer, f)) {
        any = true;
        line += buffer;
        if (!line.empty() && line.back() == '\n')
            break;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return any;
}

// One single-precision number after optional white space, independent of the
// process locale (a comma locale must not change how the tables read).
bool parseFloat(const char*& p, const char* end, float& value)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\v' || *p == '\f'))
        ++p;
    if (p < end && *p == '+')
        ++p;
    auto result = std::from_chars(p, end, value, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    p = result.ptr;
    return true;
}

// Local linear estimate of the series at t; missing when it cannot be estimated.
double localLinearEstimate(const std::vector<double>& xs, const std::vector<double>& ys, double t)
{
    double estimate = QEL::missDOUBLE, spread = 0.0, xMin = 0.0, xMax = 0.0;
    int first = 0, last = 0;
    if (linest(int(xs.size()), xs.data(), ys.data(), QEL::missDOUBLE, 1, &t, &estimate, &spread, xMin, xMax, first,
               last)
        != 0)
        return QEL::missDOUBLE;
    return estimate;
}

} // namespace

RNSHistory::RNSHistory(const char* path)
{
    load(path);
}

int RNSHistory::load(const char* path)
{
    times.clear();
    north.clear();
    south.clear();
    if (!path)
        return 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "r"));
    if (!file)
        return 0;
    std::string line;
    if (!readLine(file.get(), line))
        return 0; // header only, whatever it holds
    while (readLine(file.get(), line)) {
        const char* p = line.data();
        const char* end = p + line.size();
        float t, n, s;
        if (!parseFloat(p, end, t) || !parseFloat(p, end, n) || !parseFloat(p, end, s))
            break;
        times.push_back(t);
        north.push_back(n);
        south.push_back(s);
    }
    return int(times.size());
}

bool RNSHistory::isValidTime(double t) const
{
    return !times.empty() && times.front() <= t && t <= times.back();
}

double RNSHistory::value(double t, double latitude) const
{
    if (!isValidTime(t) || latitude > 90.0 || latitude < -90.0)
        return QEL::missDOUBLE;
    const double n = localLinearEstimate(times, north, t);
    const double s = localLinearEstimate(times, south, t);
    const double w = std::clamp((latitude + 30.0) / 60.0, 0.0, 1.0);
    // A hemisphere without an estimate must not leak its missing value into the blend.
    if ((w > 0.0 && n == QEL::missDOUBLE) || (w < 1.0 && s == QEL::missDOUBLE))
        return QEL::missDOUBLE;
    return (1.0 - w) * s + w * n;
}
