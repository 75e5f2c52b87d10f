#include "science/RNSHistory.h"

#include "collection/QEL.h"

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

// Least-squares line through the points of a window around t, widened until
// the window covers 0.3 of a fiftieth of the whole x range; missing points skipped.
double localLinearEstimate(const std::vector<double>& xs, const std::vector<double>& ys, double t)
{
    const double missing = QEL::missDOUBLE;
    std::vector<std::pair<double, double>> pts;
    pts.reserve(xs.size());
    for (size_t i = 0; i < xs.size(); ++i)
        if (xs[i] != missing && ys[i] != missing)
            pts.emplace_back(xs[i], ys[i]);
    std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Equal times are merged from the left, each later one averaged into the kept one.
    std::vector<std::pair<double, double>> kept;
    for (const auto& p : pts) {
        if (!kept.empty() && kept.back().first == p.first)
            kept.back().second = (kept.back().second + p.second) / 2.0;
        else
            kept.push_back(p);
    }
    const int n = int(kept.size());
    if (n < 2 || kept.front().first == kept.back().first)
        return missing;
    const double scale = 50.0 / (kept.back().first - kept.front().first);

    int hi = int(std::upper_bound(kept.begin(), kept.end(), t, [](double v, const auto& p) { return v < p.first; })
                 - kept.begin());
    if (hi == 0)
        hi = 1;
    if (hi >= n)
        hi = n - 1;
    int lo = hi - 1;
    auto spreadOf = [&]() { return std::fabs((kept[hi].first - kept[lo].first) * scale); };
    double spread = spreadOf();
    for (;;) {
        bool grow = false;
        if (t < kept[lo].first && lo > 0) {
            --lo;
            grow = true;
        }
        if (t > kept[hi].first && hi < n - 1) {
            ++hi;
            grow = true;
        }
        if (!grow)
            break;
        spread = spreadOf();
    }
    const bool bracketed = kept[lo].first <= t && t <= kept[hi].first;
    while (bracketed && spread < 0.3 && (lo > 0 || hi < n - 1)) {
        if (lo > 0)
            --lo;
        if (hi < n - 1)
            ++hi;
        spread = spreadOf();
    }
    if (spread < 0.3)
        return missing;

    const int m = hi - lo + 1;
    double xMean = 0.0, yMean = 0.0;
    for (int i = lo; i <= hi; ++i) {
        xMean += kept[i].first;
        yMean += kept[i].second;
    }
    xMean /= m;
    yMean /= m;
    double sxx = 0.0, sxy = 0.0;
    for (int i = lo; i <= hi; ++i) {
        const double dx = kept[i].first - xMean;
        sxx += dx * dx;
        sxy += dx * (kept[i].second - yMean);
    }
    if (sxx == 0.0)
        return missing;
    const double slope = sxy / sxx;
    return yMean + slope * (t - xMean);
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
