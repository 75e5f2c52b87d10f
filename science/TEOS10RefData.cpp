#include "science/TEOS10.h"

#include "util/System.h"

#include "util/QEL.h"
#include "science/TEOS10Coefficients.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int TEOS10::nx = 0;
int TEOS10::ny = 0;
int TEOS10::nz = 0;
std::unique_ptr<double[]> TEOS10::lons_ref;
std::unique_ptr<double[]> TEOS10::lats_ref;
std::unique_ptr<double[]> TEOS10::p_ref;
std::unique_ptr<double[]> TEOS10::ndepth_ref;
std::unique_ptr<double[]> TEOS10::saar_ref;
std::unique_ptr<double[]> TEOS10::delta_sa_ref;
std::string TEOS10::szDataPath;
std::unique_ptr<unsigned char[]> TEOS10::levelOfBucket;
int TEOS10::levelBuckets = 0;

namespace {

// The data set has a fixed grid; the sizes are not stored in either file form.
constexpr int gridNx = 91;
constexpr int gridNy = 45;
constexpr int gridNz = 45;

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct GzCloser
{
    void operator()(gzFile_s* f) const { gzclose(f); }
};

// Reads the whole file; gzip-compressed and plain text read alike.
bool readText(const std::string& fileName, std::string& text)
{
    std::unique_ptr<gzFile_s, GzCloser> file(gzopen(fileName.c_str(), "rb"));
    if (!file)
        return false;
    char buffer[65536];
    int got;
    while ((got = gzread(file.get(), buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    return got == 0;
}

} // namespace

void TEOS10::setDataPath(const char* path)
{
    szDataPath = path ? path : "";
}

void TEOS10::allocate(int nxNew, int nyNew, int nzNew)
{
    clear();
    nx = nxNew;
    ny = nyNew;
    nz = nzNew;
    lons_ref.reset(new double[size_t(nx)]);
    lats_ref.reset(new double[size_t(ny)]);
    p_ref.reset(new double[size_t(nz)]);
    ndepth_ref.reset(new double[size_t(nx) * ny]);
    saar_ref.reset(new double[size_t(nx) * ny * nz]);
    delta_sa_ref.reset(new double[size_t(nx) * ny * nz]);
}

void TEOS10::clear()
{
    lons_ref.reset();
    lats_ref.reset();
    p_ref.reset();
    ndepth_ref.reset();
    saar_ref.reset();
    delta_sa_ref.reset();
    levelOfBucket.reset();
    levelBuckets = 0;
}

bool TEOS10::loadGswData(bool binary)
{
    if (lons_ref)
        return true;
    if (szDataPath.empty())
        return false;
    return loadGswFile(szDataPath + (binary ? ".bin" : ".dat"), binary);
}

bool TEOS10::loadGswFile(const std::string& fileName, bool binary)
{
    if (lons_ref)
        return true;
    const size_t n2 = size_t(gridNx) * gridNy;
    const size_t n3 = n2 * gridNz;
    if (binary) {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
        if (!file)
            return false;
        allocate(gridNx, gridNy, gridNz);
        std::int32_t marker = 0;
        bool ok = std::fread(&marker, sizeof marker, 1, file.get()) == 1;
        double* arrays[]
            = {lons_ref.get(), lats_ref.get(), p_ref.get(), ndepth_ref.get(), saar_ref.get(), delta_sa_ref.get()};
        const size_t counts[] = {size_t(gridNx), size_t(gridNy), size_t(gridNz), n2, n3, n3};
        for (int a = 0; ok && a < 6; ++a)
            ok = std::fread(arrays[a], sizeof(double), counts[a], file.get()) == counts[a];
        if (!ok) {
            clear();
            return false;
        }
        if (marker != 1) {
            for (int a = 0; a < 6; ++a)
                swapBytes8(reinterpret_cast<unsigned char*>(arrays[a]), counts[a]);
        }
        indexPressureLevels();
        return true;
    }

    std::string text;
    if (!readText(fileName, text))
        return false;
    allocate(gridNx, gridNy, gridNz);
    const char* pos = text.c_str();
    bool ok = true;
    auto next = [&](double& value) {
        char* end = nullptr;
        value = std::strtod(pos, &end);
        if (end == pos) {
            ok = false;
            return;
        }
        pos = end;
    };
    for (int i = 0; ok && i < nx; ++i)
        next(lons_ref[i]);
    for (int j = 0; ok && j < ny; ++j)
        next(lats_ref[j]);
    for (int k = 0; ok && k < nz; ++k)
        next(p_ref[k]);
    // Text order is longitude outermost, pressure innermost; the file's own missing value lies below -1e10.
    for (int i = 0; ok && i < nx; ++i) {
        for (int j = 0; ok && j < ny; ++j) {
            double v = 0;
            next(v);
            ndepth_ref[size_t(i) + size_t(nx) * j] = v < QEL::missDOUBLE ? QEL::missDOUBLE : v;
        }
    }
    double* tables[] = {saar_ref.get(), delta_sa_ref.get()};
    for (double* table : tables) {
        for (int i = 0; ok && i < nx; ++i) {
            for (int j = 0; ok && j < ny; ++j) {
                for (int k = 0; ok && k < nz; ++k) {
                    double v = 0;
                    next(v);
                    table[size_t(i) + size_t(nx) * (j + size_t(ny) * k)] = v < QEL::missDOUBLE ? QEL::missDOUBLE : v;
                }
            }
        }
    }
    if (!ok) {
        clear();
        return false;
    }
    indexPressureLevels();
    return true;
}

const char* TEOS10::gsw_version()
{
    return "3.1 - Oct/2018. GSW 3.0 algorithms with the 48-term specific-volume expressions and "
           "the SAAR reference data version 3.0.";
}

int TEOS10::indx(const double* x, int n, double z)
{
    if (z > x[0] && z < x[n - 1]) {
        int kl = 0;
        int ku = n - 1;
        while (ku - kl > 1) {
            int km = (ku + kl) / 2;
            if (z > x[km])
                kl = km;
            else
                ku = km;
        }
        if (z == x[kl + 1])
            ++kl;
        return kl + 1;
    }
    if (z <= x[0])
        return 1;
    if (z >= x[n - 1])
        return n - 1;
    return 0;
}

void TEOS10::indexPressureLevels()
{
    levelOfBucket.reset();
    levelBuckets = 0;
    // The search below needs ascending levels whose indexes fit a byte; other tables take indx.
    if (nz < 2 || nz > 255 || !(p_ref[0] >= 0 && p_ref[nz - 1] < 1e6))
        return;
    for (int k = 1; k < nz; ++k)
        if (!(p_ref[k] > p_ref[k - 1]))
            return;
    const int buckets = int(p_ref[nz - 1] / levelBucketWidth) + 1;
    levelOfBucket.reset(new unsigned char[size_t(buckets)]);
    TEOS10 teos;
    for (int b = 0; b < buckets; ++b)
        levelOfBucket[size_t(b)] = static_cast<unsigned char>(teos.indx(p_ref.get(), nz, b * levelBucketWidth) - 1);
    levelBuckets = buckets;
}

int TEOS10::pressureLevel(double p) const
{
    if (!levelOfBucket)
        return const_cast<TEOS10*>(this)->indx(p_ref.get(), nz, p);
    // The level at the bucket's start, then up past the levels at or above which p lies, as indx counts them.
    int bucket = levelBuckets - 1;
    if (p < bucket * levelBucketWidth)
        bucket = p > 0 ? int(p * (1.0 / levelBucketWidth)) : 0;
    int k = levelOfBucket[size_t(bucket)];
    while (k < nz - 2 && p >= p_ref[k + 1])
        ++k;
    return k + 1;
}

void TEOS10::gsw_add_mean(const double* in, double, double, double* out)
{
    int count = 0;
    double sum = 0;
    for (int c = 0; c < 4; ++c) {
        if (in[c] != QEL::missDOUBLE) {
            sum += in[c];
            ++count;
        }
    }
    const double mean = count ? sum / count : 0.0;
    for (int c = 0; c < 4; ++c)
        out[c] = in[c] == QEL::missDOUBLE ? mean : in[c];
}

void TEOS10::gsw_add_barrier(const double* in, double lon, double lat, double lon_grid, double lat_grid, double dlon,
                             double dlat, double* out)
{
    using TEOS10Coef::lats_pan;
    using TEOS10Coef::longs_pan;
    auto line = [&](double x) -> double {
        int k = indx(longs_pan, 6, x);
        if (k == 0)
            return std::nan("");
        return lats_pan[k - 1]
            + (lats_pan[k] - lats_pan[k - 1]) * (x - longs_pan[k - 1]) / (longs_pan[k] - longs_pan[k - 1]);
    };
    const bool above = lat >= line(lon);
    const double lineWest = line(lon_grid);
    const double lineEast = line(lon_grid + dlon);
    const bool cornerAbove[4]
        = {lat_grid >= lineWest, lat_grid >= lineEast, lat_grid + dlat >= lineEast, lat_grid + dlat >= lineWest};
    int count = 0;
    double sum = 0;
    for (int c = 0; c < 4; ++c) {
        if (cornerAbove[c] == above && in[c] != QEL::missDOUBLE) {
            sum += in[c];
            ++count;
        }
    }
    const double mean = count ? sum / count : 0.0;
    for (int c = 0; c < 4; ++c)
        out[c] = (cornerAbove[c] == above && in[c] != QEL::missDOUBLE) ? in[c] : mean;
}

double TEOS10::interpolateLevel(const double* table, int k0, int i0, int j0, double r, double s, bool panama,
                                double lon, double lat)
{
    const size_t level = size_t(nx) * ny * (k0 - 1);
    const size_t base = level + size_t(i0 - 1) + size_t(nx) * (j0 - 1);
    double corners[4] = {table[base], table[base + 1], table[base + 1 + nx], table[base + nx]};
    double fixed[4];
    if (panama) {
        gsw_add_barrier(corners, lon, lat, lons_ref[i0 - 1], lats_ref[j0 - 1], lons_ref[1] - lons_ref[0],
                        lats_ref[1] - lats_ref[0], fixed);
    } else if (corners[0] == QEL::missDOUBLE || corners[1] == QEL::missDOUBLE || corners[2] == QEL::missDOUBLE
               || corners[3] == QEL::missDOUBLE) {
        gsw_add_mean(corners, lon, lat, fixed);
    } else {
        std::memcpy(fixed, corners, sizeof fixed);
    }
    return (1 - s) * (fixed[0] + r * (fixed[1] - fixed[0])) + s * (fixed[3] + r * (fixed[2] - fixed[3]));
}

double TEOS10::refValueAt(const double* table, double p, double lon, double lat)
{
    if (!table || !lons_ref)
        return QEL::missDOUBLE;
    if (!(lat >= -86 && lat <= 90) || std::isnan(p) || std::isnan(lon))
        return QEL::missDOUBLE;
    if (lon < 0)
        lon += 360;
    // A longitude still outside the grid after one wrap has no cell.
    if (lon < lons_ref[0] || lon > lons_ref[nx - 1])
        return QEL::missDOUBLE;

    int i0 = int(std::floor((lon - lons_ref[0]) * (nx - 1) / (lons_ref[nx - 1] - lons_ref[0]) + 1));
    if (i0 >= nx)
        i0 = nx - 1;
    int j0 = int(std::floor((lat - lats_ref[0]) * (ny - 1) / (lats_ref[ny - 1] - lats_ref[0]) + 1));
    if (j0 >= ny)
        j0 = ny - 1;
    if (i0 < 1 || j0 < 1)
        return QEL::missDOUBLE;

    const size_t node = size_t(i0 - 1) + size_t(nx) * (j0 - 1);
    double ndepthMax = -1;
    const double nodes[4] = {ndepth_ref[node], ndepth_ref[node + 1], ndepth_ref[node + 1 + nx], ndepth_ref[node + nx]};
    for (double d : nodes) {
        if (d > ndepthMax)
            ndepthMax = d;
    }
    if (ndepthMax < 0)
        return 0.0;
    // A level count outside the grid would read past the pressure levels.
    if (!(ndepthMax >= 1 && ndepthMax <= nz))
        return QEL::missDOUBLE;
    p = std::min(p, p_ref[int(ndepthMax) - 1]);

    const int k0 = pressureLevel(p);
    const double r = (lon - lons_ref[i0 - 1]) / (lons_ref[i0] - lons_ref[i0 - 1]);
    const double s = (lat - lats_ref[j0 - 1]) / (lats_ref[j0] - lats_ref[j0 - 1]);
    const double t = (p - p_ref[k0 - 1]) / (p_ref[k0] - p_ref[k0 - 1]);
    const bool panama = lat > 3.4 && lat <= 19.55 && lon > 260 && lon <= 291.999;

    if (!panama) {
        // Mostly all eight corners of the two levels are there: both levels at once, as interpolateLevel does
        // without gaps.
        const size_t base = size_t(nx) * ny * (k0 - 1) + node;
        const size_t nextLevel = size_t(nx) * ny;
        const double* c = table + base;
        const double* d = c + nextLevel;
        const double u[4] = {c[0], c[1], c[1 + nx], c[nx]};
        const double l[4] = {d[0], d[1], d[1 + nx], d[nx]};
        bool present = true;
        for (int i = 0; i < 4; ++i)
            present &= (u[i] > QEL::missDOUBLE) & (l[i] > QEL::missDOUBLE);
        if (present) {
            const double upper = (1 - s) * (u[0] + r * (u[1] - u[0])) + s * (u[3] + r * (u[2] - u[3]));
            const double lower = (1 - s) * (l[0] + r * (l[1] - l[0])) + s * (l[3] + r * (l[2] - l[3]));
            if (std::fabs(upper) < 1e10 && std::fabs(lower) < 1e10)
                return upper + t * (lower - upper);
        }
    }
    const double upper = interpolateLevel(table, k0, i0, j0, r, s, panama, lon, lat);
    if (!(std::fabs(upper) < 1e10))
        return QEL::missDOUBLE;
    double lower = interpolateLevel(table, k0 + 1, i0, j0, r, s, panama, lon, lat);
    if (!(std::fabs(lower) < 1e10))
        lower = upper;
    return upper + t * (lower - upper);
}

double TEOS10::gsw_SAAR(double p, double lon, double lat)
{
    if (!lons_ref && !loadGswData(true))
        return QEL::missDOUBLE;
    return refValueAt(saar_ref.get(), p, lon, lat);
}

double TEOS10::gsw_delta_SA_ref(double p, double lon, double lat)
{
    if (!lons_ref && !loadGswData(true))
        return QEL::missDOUBLE;
    return refValueAt(delta_sa_ref.get(), p, lon, lat);
}
