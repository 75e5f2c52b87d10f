// The DIVA solver: reads the command script fort.10, the output grid fort.13, the data records
// fort.20 and the domain outline domain.checked from the working directory and writes, X fastest,
// the analysis to fort.83 and its relative error to fort.86 as doubles; -1e10 outside the outline.
// The analysis relaxes a Gaussian-weighted average (correlation length 1, the records' weights)
// towards the weighted mean of the data; the error runs from 0 near dense data to 1 far away.
// Records are binned to the nearest node of the grid extended by the kernel's reach, then spread
// by the separable kernel, so the cost grows with nodes times reach, not with records times nodes.

#include "DivaInputs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double missing = -1e10;
// exp(-12.25) ~ 5e-6: contributions beyond are dropped.
constexpr double reach = 3.5;

bool checkScript(const char* path)
{
    std::vector<std::string> t;
    if (!diva::readTokens(path, t) || t.size() < 2 || t[0] != "thread" || t.back() != "stopex")
        return false;
    for (size_t k = 0; k + 4 < t.size(); ++k)
        if (t[k] == "topolo") {
            long n = 0;
            return diva::toCount(t[k + 1], n) && diva::toCount(t[k + 2], n) && diva::toCount(t[k + 3], n)
                && diva::toCount(t[k + 4], n);
        }
    return false;
}

// exp(-(d step)^2) for node distances d, tabled up to a size and computed beyond.
struct Kernel
{
    Kernel(long reachNodes, double step) : step(step), table(size_t(std::min(reachNodes, 4096L)) + 1)
    {
        for (size_t d = 0; d < table.size(); ++d)
            table[d] = at(long(d));
    }
    double at(long d) const { return std::exp(-(double(d) * step) * (double(d) * step)); }
    double operator()(long d) const { return size_t(d) < table.size() ? table[size_t(d)] : at(d); }
    double step;
    std::vector<double> table;
};

bool writeDoubles(const char* path, const std::vector<double>& values)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(values.data(), sizeof(double), values.size(), out) == values.size();
    return std::fclose(out) == 0 && written;
}

} // namespace

int main()
{
    diva::Grid g;
    std::vector<diva::Ring> rings;
    std::vector<double> records;
    if (!checkScript("fort.10") || !diva::readGrid("fort.13", g) || !diva::readOutline("domain.checked", rings)
        || !diva::readRecords("fort.20", records)) {
        std::fprintf(stderr, "diva: missing or malformed input\n");
        return 2;
    }
    const long nx = g.nx, ny = g.ny;
    const long mx = long(std::ceil(reach / g.dx)), my = long(std::ceil(reach / g.dy));
    const Kernel kx(mx, g.dx), ky(my, g.dy);

    double weightSum = 0, valueSum = 0;
    for (size_t r = 0; r < records.size(); r += 4) {
        weightSum += records[r + 3];
        valueSum += records[r + 3] * records[r + 2];
    }
    const double background = valueSum / weightSum;

    // The records binned to the nodes of the extended grid, in row and column order.
    struct Bin
    {
        long row;
        long column;
        double w;
        double wv;
    };
    std::vector<Bin> bins;
    bins.reserve(records.size() / 4);
    for (size_t r = 0; r < records.size(); r += 4) {
        const long i = std::lround((records[r] - g.x0) / g.dx) - 1;
        const long j = std::lround((records[r + 1] - g.y0) / g.dy) - 1;
        if (i < -mx || i > nx - 1 + mx || j < -my || j > ny - 1 + my)
            continue;
        bins.push_back({j, i, records[r + 3], records[r + 3] * (records[r + 2] - background)});
    }
    std::sort(bins.begin(), bins.end(), [](const Bin& a, const Bin& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<double> s(size_t(nx * ny), 0.0), sv(size_t(nx * ny), 0.0);
    std::vector<double> rowS(static_cast<size_t>(nx)), rowSV(static_cast<size_t>(nx));
    for (size_t first = 0; first < bins.size();) {
        const long r = bins[first].row;
        size_t end = first;
        std::fill(rowS.begin(), rowS.end(), 0.0);
        std::fill(rowSV.begin(), rowSV.end(), 0.0);
        while (end < bins.size() && bins[end].row == r) {
            // Records of one node act together.
            const long c = bins[end].column;
            double w = 0, wv = 0;
            for (; end < bins.size() && bins[end].row == r && bins[end].column == c; ++end) {
                w += bins[end].w;
                wv += bins[end].wv;
            }
            for (long i = std::max(0L, c - mx); i <= std::min(nx - 1, c + mx); ++i) {
                const double k = kx(std::labs(i - c));
                rowS[size_t(i)] += k * w;
                rowSV[size_t(i)] += k * wv;
            }
        }
        first = end;
        for (long j = std::max(0L, r - my); j <= std::min(ny - 1, r + my); ++j) {
            const double k = ky(std::labs(j - r));
            double* sRow = s.data() + j * nx;
            double* svRow = sv.data() + j * nx;
            for (long i = 0; i < nx; ++i) {
                sRow[i] += k * rowS[size_t(i)];
                svRow[i] += k * rowSV[size_t(i)];
            }
        }
    }

    std::vector<double> analysis(size_t(nx * ny), missing), error(size_t(nx * ny), missing);
    for (long j = 0; j < ny; ++j) {
        const std::vector<double> xs = diva::crossings(rings, g.y(j));
        for (long i = 0; i < nx; ++i) {
            if (!diva::insideOnLine(xs, g.x(i)))
                continue;
            const size_t k = size_t(j * nx + i);
            analysis[k] = background + sv[k] / (1.0 + s[k]);
            error[k] = 1.0 / (1.0 + s[k]);
        }
    }
    if (!writeDoubles("fort.83", analysis) || !writeDoubles("fort.86", error))
        return 3;
    return 0;
}
