#include "util/GeoHelpers.h"

#include "util/QEL.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"

#include <QChar>
#include <QRegularExpression>
#include <QStringBuilder>

#include <algorithm>
#include <cmath>

namespace {

constexpr double DEG2RAD = 0.017453292519943295;
constexpr double RAD2DEG = 57.29577951308232;

template<typename T> bool isMissing(T value)
{
    return value == static_cast<T>(QEL::missDOUBLE);
}

template<typename T> void adjustLongitudeT(double west, double east, T* lons, int n, QEL::LonConversion conversion)
{
    const double centre = (west + east) / 2;
    for (int i = 0; i < n; ++i) {
        T& v = lons[i];
        if (isMissing(v))
            continue;
        if (v < -360)
            v += 360;
        if (v > 360)
            v -= 360;
        switch (conversion) {
        case QEL::LonPositive:
            if (v < 0)
                v += 360;
            if (v > 360)
                v -= 360;
            break;
        case QEL::LonRelative:
            if (west < 0) {
                if (v > east)
                    v -= 360;
            } else if (v < 0) {
                v += 360;
            }
            break;
        case QEL::LonNegative:
            if (v >= 0)
                v -= 360;
            break;
        case QEL::LonBelowEast:
            if (west < 0 && v > east && v - 360 >= west)
                v -= 360;
            break;
        case QEL::LonCentered:
            if (v > centre + 180)
                v -= 360;
            else if (v < centre - 180)
                v += 360;
            break;
        default:
            break;
        }
    }
}

template<typename T> void adjustLongitudePositiveT(T* lons, int n)
{
    for (int i = 0; i < n; ++i) {
        T& v = lons[i];
        if (isMissing(v))
            continue;
        if (v < 0)
            v += 360;
        if (v > 360)
            v -= 360;
    }
}

QString degreeMark(int style)
{
    return style == 0 ? QString(QChar(0x00B0)) : QStringLiteral("\\312");
}

QString absLabelNumber(double value, int decimals)
{
    const double rounded = myround(std::fabs(value), decimals);
    // Below 1000 with at most three decimals, six significant digits show the value on its grid
    // exactly: its digits are written here, without a general conversion.
    if (decimals >= 0 && decimals <= 3 && rounded < 1000) {
        static const double scales[] = {1, 10, 100, 1000};
        const double scale = scales[decimals];
        const double units = std::round(rounded * scale);
        // Off its grid by a rounding error only; a value that rounds to none must be none.
        if (units == 0 ? rounded == 0 : std::fabs(rounded * scale - units) < 1e-6) {
            auto steps = static_cast<int>(units);
            char digits[16];
            int n = 0;
            int fraction = decimals;
            // Trailing zeros of the fraction are not shown.
            while (fraction > 0 && steps % 10 == 0) {
                steps /= 10;
                --fraction;
            }
            for (int k = 0; k < fraction; ++k) {
                digits[n++] = static_cast<char>('0' + steps % 10);
                steps /= 10;
            }
            if (fraction > 0)
                digits[n++] = '.';
            do {
                digits[n++] = static_cast<char>('0' + steps % 10);
                steps /= 10;
            } while (steps > 0);
            char text[16];
            for (int k = 0; k < n; ++k)
                text[k] = digits[n - 1 - k];
            return QString::fromLatin1(text, n);
        }
    }
    return QString::number(rounded, 'g', 6);
}

// Start of the field after the separator at pos: one blank after it is skipped.
int fieldStart(const QString& text, int pos)
{
    if (pos + 1 < text.size() && text.at(pos + 1).isSpace())
        return pos + 2;
    return pos + 1;
}

// Truncated cell index of a position within a grid of last + 1 cells: capped at last, and -1 for
// positions before the grid (or not a number) so that loops ending there run no step.
int cellIndex(double position, int last)
{
    if (!(position > -1))
        return -1;
    if (position >= last)
        return last;
    return static_cast<int>(position);
}

void appendTiles(QList<int>& tiles, int southRow, int northRow, int firstColumn, int endColumn, int columns, int sign)
{
    for (int row = southRow; row <= northRow; ++row) {
        for (int column = firstColumn; column <= endColumn; ++column) {
            const int tile = sign * (row * columns + column + 1);
            if (!tiles.contains(tile))
                tiles.append(tile);
        }
    }
}

} // namespace

void adjustLongitude(double west, double east, double* lons, int n, QEL::LonConversion conversion)
{
    adjustLongitudeT(west, east, lons, n, conversion);
}

void adjustLongitude(double west, double east, float* lons, int n, QEL::LonConversion conversion)
{
    adjustLongitudeT(west, east, lons, n, conversion);
}

void adjustLongitudePositive(double* lons, int n)
{
    adjustLongitudePositiveT(lons, n);
}

void adjustLongitudePositive(float* lons, int n)
{
    adjustLongitudePositiveT(lons, n);
}

void adjustLongitudeCentered(double* lons, int n)
{
    adjustLongitudePositive(lons, n);
    for (int i = 0; i < n; ++i) {
        if (!isMissing(lons[i]) && lons[i] >= 270 && lons[i] <= 360)
            lons[i] -= 360;
    }
}

void autoEnlargeMapDomain(double& west, double& east, double& south, double& north)
{
    const double lonExt = east - west;
    const double latExt = north - south;
    const double eps = static_cast<double>(xeps);
    const double r = std::fabs((lonExt + eps) / (latExt + eps));
    if (r > 100) {
        const double h = std::cos(south * DEG2RAD) * lonExt / 2;
        south -= h;
        north += h;
    } else if (r < 0.01) {
        const double h = (latExt / 2) / std::cos((south + north) / 2 * DEG2RAD);
        west -= h;
        east += h;
    }
    const double mLon = std::min(5.0, 0.075 * std::max(1.0, lonExt));
    const double mLat = std::min(5.0, 0.075 * std::max(1.0, latExt));
    west -= mLon;
    east += mLon;
    south -= mLat;
    north += mLat;
}

int validateMapDomain(double& west, double& east, double& south, double& north)
{
    int count = 0;
    if (isMissing(west) || isMissing(east)) {
        west = -180;
        east = 180;
        ++count;
    }
    if (isMissing(south) || isMissing(north)) {
        south = -90;
        north = 90;
        ++count;
    }
    if (east == west) {
        east = west + 1;
        ++count;
    }
    if (north == south) {
        north = south + 1;
        ++count;
    }
    if (west > east) {
        std::swap(west, east);
        ++count;
    }
    if (south > north) {
        std::swap(south, north);
        ++count;
    }
    if (east - west > 360) {
        east = west + 360;
        ++count;
    }
    if (west < 0 && east < 0) {
        west += 360;
        east += 360;
        ++count;
    }
    if (east > 360) {
        west -= 360;
        east -= 360;
        ++count;
    }
    if (south < -90) {
        south = -90;
        ++count;
    }
    if (north > 90) {
        north = 90;
        ++count;
    }
    return count;
}

int validateCoordinates(double& lon, double& lat)
{
    int count = 0;
    if (!isMissing(lon)) {
        if (lon > 360) {
            lon -= 360;
            ++count;
        }
        if (lon < -360) {
            lon += 360;
            ++count;
        }
    }
    if (!isMissing(lat)) {
        if (lat < -90) {
            lat = -90;
            ++count;
        } else if (lat > 90) {
            lat = 90;
            ++count;
        }
    }
    return count;
}

bool isValidLonLatPosition(double lon, double lat)
{
    return lat >= -90 && lat <= 90 && lon >= -360 && lon <= 360;
}

double calDistance(double lon1, double lat1, double lon2, double lat2)
{
    // A missing coordinate would otherwise ask for some 1e10 steps.
    const double coords[] = {lon1, lat1, lon2, lat2};
    for (double c : coords) {
        if (isMissing(c) || !std::isfinite(c))
            return QEL::missDOUBLE;
    }
    const double dLon = lon2 - lon1;
    const double latDiff = lat2 - lat1;
    if (dLon == 0)
        return std::fabs(latDiff) * kmPerDegreeLat;
    // A step per degree of latitude. A difference beyond the globe's 180 degrees (a position far
    // off it, from a damaged file) has no way along the globe to walk: one step, not millions,
    // nor a count no integer holds.
    const double span = std::fabs(latDiff);
    const long long k = span <= 180 ? static_cast<long long>(span) + 1 : 1;
    const double dLat = latDiff / k;
    const double stepLon = dLon / k;
    const double y = kmPerDegreeLat * dLat;
    double sum = 0;
    for (long long i = 1; i <= k; ++i) {
        const double x = kmPerDegreeLat * std::cos((lat1 + (i - 0.5) * dLat) * DEG2RAD) * stepLon;
        sum += std::sqrt(x * x + y * y);
    }
    return sum;
}

double distance(double lon1, double lat1, double lon2, double lat2, double* direction)
{
    const double dx = lon2 - lon1;
    const double dy = lat2 - lat1;
    const double x = kmPerDegreeLat * std::cos((lat1 + lat2) / 2 * DEG2RAD) * dx;
    const double y = kmPerDegreeLat * dy;
    if (direction) {
        double a;
        if (x == 0) {
            a = dy > 0 ? 90 : (dy < 0 ? 270 : 0);
        } else {
            a = std::atan(dy / dx) * RAD2DEG;
            if (x < 0)
                a += 180;
            if (a < 0)
                a += 360;
        }
        *direction = a;
    }
    return std::sqrt(x * x + y * y);
}

bool isCrossingGM(double lon1, double lon2)
{
    const double d = std::fabs(lon1 - lon2);
    if (lon1 * lon2 <= 0)
        return d < 300;
    return d > 300;
}

QList<int> indexesOfGMCrossings(int n, const double* lons)
{
    QList<int> indexes;
    for (int i = 0; i + 1 < n; ++i) {
        if (isCrossingGM(lons[i], lons[i + 1]))
            indexes.append(i);
    }
    return indexes;
}

bool coordsOfGMCrossing(double lon1, double lat1, double lon2, double lat2, double& gmLon, double& gmLat)
{
    if (lon1 == lon2)
        return false;
    const double x1 = lon1 > 180 ? lon1 - 360 : lon1;
    const double x2 = lon2 > 180 ? lon2 - 360 : lon2;
    // Longitudes a turn apart (190 and -170) meet in one point: no line to intersect.
    if (x1 == x2)
        return false;
    gmLat = (lat1 * x2 - lat2 * x1) / (x2 - x1);
    gmLon = (x1 < 0 || x1 > 180) ? 360 : 0;
    return true;
}

double extractedLatLon(const QString& input)
{
    static const QRegularExpression separator(QStringLiteral("[^.,0-9]"));
    static const QRegularExpression digit(QStringLiteral("[0-9]"));
    QString text = input.simplified();
    // A text without a digit names no position, rather than the position 0.
    if (!text.contains(digit))
        return QEL::missDOUBLE;
    bool negative
        = text.contains(QLatin1Char('s'), Qt::CaseInsensitive) || text.contains(QLatin1Char('w'), Qt::CaseInsensitive);
    // A leading hemisphere letter or sign belongs to the number, not before an empty degrees field.
    if (!text.isEmpty() && QStringLiteral("NSEWnsew").contains(text.at(0)))
        text = text.mid(1).trimmed();
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = negative || text.startsWith(QLatin1Char('-'));
        text = text.mid(1).trimmed();
    }
    const double sign = negative ? -1 : 1;
    const int p = text.indexOf(separator);
    bool ok = false;
    if (p < 0) {
        const double value = text.toDouble(&ok);
        return ok ? sign * value : QEL::missDOUBLE;
    }
    double degrees = text.left(p).toDouble(&ok);
    if (!ok)
        degrees = 0;
    double minutes = 0;
    double seconds = 0;
    // The last field counts without a mark after it: "43 51.5793" has its minutes, "12 30 15" its seconds.
    const int minStart = fieldStart(text, p);
    if (minStart < text.size()) {
        int q = text.indexOf(separator, minStart);
        if (q < 0)
            q = text.size();
        if (q > minStart) {
            minutes = text.mid(minStart, q - minStart).toDouble(&ok);
            if (!ok)
                return QEL::missDOUBLE;
            const int secStart = fieldStart(text, q);
            if (secStart < text.size()) {
                int r = text.indexOf(separator, secStart);
                if (r < 0)
                    r = text.size();
                if (r > secStart) {
                    seconds = text.mid(secStart, r - secStart).toDouble(&ok);
                    if (!ok)
                        seconds = 0;
                }
            }
        }
    }
    return sign * (degrees + (seconds / 60 + minutes) / 60);
}

QString latLabel(double value, int style, int decimals)
{
    if (isMissing(value))
        return QString();
    if (value == 0)
        return QStringLiteral("EQ");
    return absLabelNumber(value, decimals) % degreeMark(style) % (value > 0 ? QLatin1Char('N') : QLatin1Char('S'));
}

QString lonLabel(double value, int style, int decimals, bool fold)
{
    if (isMissing(value))
        return QString();
    if (fold) {
        if (value > 180)
            value -= 360;
        else if (value < -180)
            value += 360;
    }
    QString label = absLabelNumber(value, decimals) + degreeMark(style);
    if (value > 0)
        label += QLatin1Char('E');
    else if (value < 0)
        label += QLatin1Char('W');
    return label;
}

QList<int> tileList(double west, double east, double south, double north, double gridWest, double gridEast,
                    double tileWidth, double gridSouth, double gridNorth, double tileHeight)
{
    QList<int> tiles;
    if (!(tileWidth > 0) || !(tileHeight > 0))
        return tiles;
    const double columnSpan = (gridEast - gridWest) / tileWidth;
    const double rowSpan = (gridNorth - gridSouth) / tileHeight;
    // Tile numbers must fit an int.
    if (!(columnSpan >= 1 && rowSpan >= 1 && columnSpan * rowSpan < 2e9))
        return tiles;
    const int columns = static_cast<int>(columnSpan);
    const int lastColumn = columns - 1;
    const int lastRow = static_cast<int>(rowSpan) - 1;

    // Parts of the domain outside the grid name no tile: first row and column start at 0.
    const int southRow = std::max(0, cellIndex((south - gridSouth) / tileHeight, lastRow));
    const int northRow = cellIndex((north - gridSouth) / tileHeight, lastRow);
    if (northRow < southRow)
        return tiles;
    const int firstColumn = std::max(0, cellIndex((std::max(0.0, west) - gridWest) / tileWidth, lastColumn));
    const int endColumn = cellIndex((east - gridWest) / tileWidth, lastColumn);
    appendTiles(tiles, southRow, northRow, firstColumn, endColumn, columns, 1);

    if (west < 0) {
        const int firstWrapped = std::max(0, cellIndex((west + 360 - gridWest) / tileWidth, lastColumn));
        const int endWrapped = cellIndex((360 - gridWest) / tileWidth, lastColumn);
        appendTiles(tiles, southRow, northRow, firstWrapped, endWrapped, columns, -1);
    }
    return tiles;
}
