/*
 * Turns z values into colours. A value is scaled to 0..1 over the z range, bent by the piece of
 * the tanh curve between nlLow and nlHigh, and placed on a stretch of the colour table; values
 * below, above or undefined have positions of their own. The setters keep derived numbers (zScale,
 * nlWidth, tanhLow, tanhHigh, tanhScale) in step with the limits, and the projections rely on
 * them. Slider values, median and strength, are another form of the same two limits. The table
 * comes from a palette file or the built-in palette and goes out as PostScript or JSON.
 */
#include "drawing/RColorScale.h"

#include "drawing/RPostscript.h"
#include "science/RHistogram.h"
#include "util/NumericRanges.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>

const QString RColorScale::dfltPaletteName = QStringLiteral("Qel");

const QRgb RColorScale::dmyPal[dmyPalSize] = {
    0x000000, 0x0000FF, 0x00B300, 0x009999, 0xCC0000, 0xB300B3, 0xB3804D, 0xCCCCCC,
    0x808080, 0x8080FF, 0x1AFF1A, 0x00F2F2, 0xFF0000, 0xFF1AFF, 0xFFD900, 0xFFFFFF,
    0x1A1A1A, 0x383838, 0x525252, 0x666666, 0x7A7A7A, 0x8C8C8C, 0x9C9C9C, 0xA8A8A8,
    0xB5B5B5, 0xC2C2C2, 0xCFCFCF, 0xD9D9D9, 0xE3E3E3, 0xEBEBEB, 0xF5F5F5, 0xFCFCFC,
    0xD979FE, 0xCF6CFE, 0xC560FE, 0xBC53FE, 0xAF49FE, 0xA542FE, 0x993CFE, 0x9038FE,
    0x8737FE, 0x7D36FE, 0x7638FE, 0x713AFE, 0x6C3EFE, 0x6942FE, 0x6747FE, 0x654DFF,
    0x6353FF, 0x615AFF, 0x5F5FFF, 0x5B65FF, 0x566BFF, 0x4F73FF, 0x4879FF, 0x3E7FFF,
    0x3685FF, 0x2E8CFE, 0x2692FD, 0x2198FB, 0x1B9EF8, 0x17A5F5, 0x14AAF1, 0x12B0ED,
    0x0FB6E8, 0x0EBBE2, 0x0CC1DA, 0x0BC6D3, 0x09CACA, 0x08CEBF, 0x07D0B5, 0x06D2A8,
    0x05D39A, 0x04D38F, 0x04D281, 0x03D076, 0x03CD6A, 0x04CA5E, 0x05C656, 0x06C24D,
    0x08BE44, 0x0BBA3C, 0x0EB736, 0x12B42F, 0x16B129, 0x1CAF23, 0x22AD1D, 0x29AC19,
    0x30AC14, 0x39AC10, 0x42AD0C, 0x4DAF09, 0x57B106, 0x62B403, 0x6EB801, 0x7ABB00,
    0x87BE00, 0x93C200, 0xA0C500, 0xB0C700, 0xBCC900, 0xC9CA00, 0xD4CB00, 0xDFCC00,
    0xE9CC00, 0xF2CC00, 0xFACB00, 0xFFCB01, 0xFFCA01, 0xFFC801, 0xFFC601, 0xFFC201,
    0xFFBD01, 0xFFB701, 0xFFAF01, 0xFFA501, 0xFF9A00, 0xFE8C00, 0xF97D01, 0xF36D01,
    0xEE5E02, 0xE74C04, 0xE23E06, 0xDE3209, 0xDA290E, 0xD72213, 0xD51E19, 0xD41D20,
    0xD31F27, 0xD4232F, 0xD52938, 0xD63141, 0xD93B4A, 0xDC4752, 0xE0545B, 0xE36263,
    0xE8716B, 0xEC8172, 0xF18F78, 0xF69D7D, 0xFAA981, 0xFEB484, 0xFFBB86, 0xFFC086,
    0xFFC086, 0xD0BEB2, 0xD6CBBE, 0xD9D1C6, 0xD2D3C7, 0xC0D3CD, 0xB2D4D2, 0xA5D0D9,
    0xA2C7E1, 0x99B8E3, 0x8CA9E8, 0x809BEF, 0x8794F2, 0x8C8BF4, 0x9286F4, 0x9881F3,
    0x6B6B6B, 0x809681, 0x8CA180, 0x96A583, 0xA0AC87, 0xA3A789, 0xA7A68A, 0xB6B096,
    0xC8BDA1, 0xC2B29A, 0xBBA893, 0xB49D8B, 0xAE9284, 0xB69482, 0xBF9682, 0xCDB3AC,
    0xDBD1CE,
};

namespace {
// The scale positions of the slider values and of autoAdjust are integers within lo..hi; a NaN
// stays NaN so that callers can tell it.
double clampedTruncation(double v, double lo, double hi)
{
    return std::isnan(v) ? v : std::clamp(std::trunc(v), lo, hi);
}

// Palette records are read as "%d%f%f%f": an integer, then three fractions, separated by white
// space; a record that cannot be read completely ends the file.
class PaletteRecords
{
public:
    explicit PaletteRecords(QByteArray bytes) : text(std::move(bytes)), p(text.constData()), end(p + text.size()) { }

    // The leading integer is read and dropped, so colours follow the order of the records,
    // whatever their numbers say.
    bool next(double fractions[3])
    {
        if (!integer())
            return false;
        for (int i = 0; i < 3; ++i) {
            if (!fraction(fractions[i]))
                return false;
        }
        return true;
    }

private:
    static bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    void skipSpace()
    {
        while (p < end && isSpace(*p))
            ++p;
    }
    bool integer()
    {
        skipSpace();
        const char* q = p;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        const char* digits = q;
        while (q < end && isDigit(*q))
            ++q;
        if (q == digits)
            return false;
        // Reading stops at the first character that is no digit: "12.5" gives 12 and leaves ".5"
        // to be read as the first fraction.
        p = q;
        return true;
    }
    bool fraction(double& value)
    {
        skipSpace();
        const char* q = p;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        // Infinities and NaN are read, then taken as 0.
        for (const char* word : {"infinity", "inf", "nan"}) {
            // The longer word comes first in the list; otherwise "inf" would match and leave
            // "inity" behind, which ends the file.
            const int n = int(std::strlen(word));
            if (end - q >= n && QByteArray(q, n).toLower() == word) {
                p = q + n;
                value = 0;
                return true;
            }
        }
        const char* mantissa = q;
        while (q < end && isDigit(*q))
            ++q;
        bool any = q > mantissa;
        if (q < end && *q == '.') {
            ++q;
            const char* decimals = q;
            while (q < end && isDigit(*q))
                ++q;
            any = any || q > decimals;
        }
        if (!any)
            return false;
        if (q < end && (*q == 'e' || *q == 'E')) {
            const char* e = q + 1;
            if (e < end && (*e == '+' || *e == '-'))
                ++e;
            // An e without digits behind it is left unread: "0.5e" gives 0.5, and the next read
            // stops at the e.
            if (e < end && isDigit(*e)) {
                while (e < end && isDigit(*e))
                    ++e;
                q = e;
            }
        }
        bool ok = false;
        value = QByteArray(p, int(q - p)).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            value = 0;
        p = q;
        return true;
    }

    // Declared before p and end, because both are initialised from it and point into it.
    const QByteArray text;
    const char* p;
    const char* end;
};

int component(double fraction)
{
    return int(std::clamp(std::trunc(fraction * 255), 0.0, 255.0));
}
} // namespace

RColorScale::RColorScale() : RColorScale(dfltzRangeMin, dfltZRangeMax, dfltNonLinearityMin, dfltNonLinearityMax, QString())
{
}

RColorScale::RColorScale(double zMin, double zMax, double nlLow, double nlHigh, const QString& paletteFile)
{
    setNonLinearity(nlLow, nlHigh);
    this->zMin = zMin;
    this->zMax = zMax;
    zScale = 1 / (zMax - zMin);
    if (paletteFile.isEmpty())
        loadDummyPalette();
    else
        loadPalette(paletteFile);
}

bool RColorScale::setup(double zMin, double zMax, double nlLow, double nlHigh)
{
    // setNonLinearity stands first so that it runs in each case; behind a true comparison || would
    // skip it and the new limits would be lost.
    const bool changed = setNonLinearity(nlLow, nlHigh) || zMin != this->zMin || zMax != this->zMax;
    this->zMin = zMin;
    this->zMax = zMax;
    zScale = 1 / (zMax - zMin);
    return changed;
}

bool RColorScale::setZRange(double zMin, double zMax)
{
    if (!isDifferent(zMin, this->zMin, 1e-9) && !isDifferent(zMax, this->zMax, 1e-9))
        return false;
    this->zMin = zMin;
    this->zMax = zMax;
    zScale = 1 / (zMax - zMin);
    return true;
}

bool RColorScale::setNonLinearity(double a, double b)
{
    const double low = std::min(a, b);
    const double high = std::max(a, b);
    const double tLow = std::tanh(low);
    const double tHigh = std::tanh(high);
    const bool changed = isDifferent(low, nlLow, 1e-9) || isDifferent(high, nlHigh, 1e-9)
        || isDifferent(tLow, tanhLow, 1e-9) || isDifferent(tHigh, tanhHigh, 1e-9);
    nlLow = low;
    nlHigh = high;
    nlWidth = high - low;
    tanhLow = tLow;
    tanhHigh = tHigh;
    // Maps the piece of the curve to 0..1. The limits have to differ, or this divides by 0.
    tanhScale = 1 / (tHigh - tLow);
    return changed;
}

// Integer arguments choose this overload, so setNonLinearity(1, 2) means slider values and not
// limits. Median 100 and strength 160 give a width of 2 and the limits -1 and 1. A greater
// strength gives a narrower, straighter piece of the curve; it must stay below 200, where the
// width is 0.
bool RColorScale::setNonLinearity(int median, int strength)
{
    const double width = (200 - strength) / 20.0;
    const double low = (median / 200.0 - 1) * width;
    return setNonLinearity(low, low + width);
}

void RColorScale::pValues(int& median, int& strength) const
{
    // Reverses the slider formula: limits -1 and 1 give (-1 / 2 + 1) * 200 = 100 and 200 - 20 * 2
    // = 160. Both are truncated, so a product just short of an integer comes out one lower.
    median = int((nlLow / nlWidth + 1) * 200);
    strength = int(200 - 20 * nlWidth);
}

bool RColorScale::setAutoAdjustingNonLinearity(bool on)
{
    const bool changed = on != autoAdjusting;
    autoAdjusting = on;
    return changed;
}

void RColorScale::autoAdjust(double zMin, double zMax, const RHistogram* h, int& median, int& strength)
{
    if (!h)
        return;
    double smallest = 0;
    double largest = 0;
    const int bins = h->countsMinMax(smallest, largest);
    // Mean and spread are taken over the positions of the bins higher than half the peak, each
    // counting once. Counts 2, 9, 10, 6, 4 from 0 in steps of 1 pick the positions 1, 2 and 3: m =
    // 2 and s = 1. Over a range of 0 to 4 that gives median 196 - 97 = 99 and strength 196 - 20 =
    // 176.
    double sum = 0;
    double sumSquares = 0;
    int c = 0;
    for (int i = 0; i < bins; ++i) {
        if (h->counts[i] > largest * 0.5) {
            const double x = h->start + i * h->binWidth;
            sum += x;
            sumSquares += x * x;
            ++c;
        }
    }
    const double m = c > 0 ? sum / c : std::nan("");
    double s = h->binWidth;
    if (c > 1) {
        const double q = (sumSquares - sum * m) / (c - 1);
        s = q > 0 ? std::sqrt(q) : std::sqrt(1e10);
    }
    const double position = (m - zMin) / (zMax - zMin);
    const double newMedian = 196 - clampedTruncation(position * 195, -1e9, 1e9);
    const double newStrength = 196 - clampedTruncation(std::min(195.0, 5 * (zMax - zMin) / s), -1e9, 1e9);
    // Without a bin to centre on, or over an empty range, the non-linearity stays as it is.
    if (!std::isfinite(position) || std::isnan(newStrength)) {
        pValues(median, strength);
        return;
    }
    median = int(std::clamp(newMedian, 0.0, 196.0));
    // Limits of 145 and 196 keep the width of the tanh piece between 2.75 and 0.2, away from the 0
    // that strength 200 would give.
    strength = int(std::clamp(newStrength, 145.0, 196.0));
    setNonLinearity(median, strength);
}

double RColorScale::projectedValue(double z) const
{
    // With limits -1 and 1 a z a quarter up the range gives t = 0.25, tanh(-0.5) = -0.462 and p =
    // (-0.462 + 0.762) / 1.523 = 0.197.
    const double t = (z - zMin) * zScale;
    double p = (std::tanh(nlLow + t * nlWidth) - tanhLow) * tanhScale;
    // Values less than 0.001 outside count as the end itself, so that rounding at zMin or zMax
    // does not push a value off the scale.
    if (p > -0.001 && p < 0)
        p = 0;
    else if (p > 1 && p < 1.001)
        p = 1;
    return p;
}

double RColorScale::unprojectedValue(double p) const
{
    // The clamp keeps the logarithm, which is the inverse of tanh, finite at both ends. 0.197 from
    // the example in projectedValue leads back to a quarter of the range.
    const double a = std::clamp(tanhLow + p * (tanhHigh - tanhLow), -0.99999999999999, 0.99999999999999);
    return zMin + (0.5 * std::log((1 + a) / (1 - a)) - nlLow) / nlWidth * (zMax - zMin);
}

double RColorScale::colorfIndex(double z) const
{
    // NaN fails each comparison and so reaches the last line, which is why the test for p > 1 is
    // needed. p = 0.5 lands 55 entries after firstScalePosition.
    const double p = projectedValue(z);
    if (p < 0)
        return belowRangePosition;
    if (p <= 1)
        return firstScalePosition + 110 * p;
    if (p > 1)
        return aboveRangePosition;
    return undefinedPosition;
}

QColor RColorScale::zColor(double z) const
{
    return colors[int(colorfIndex(z))];
}

QColor RColorScale::zColorf(double z) const
{
    return colorf(colorfIndex(z));
}

QColor RColorScale::colorf(double x) const
{
    if (std::isnan(x))
        x = undefinedPosition;
    x = std::clamp(x, 0.0, double(maxColors - 1));
    const int i = int(x);
    const double f = x - i;
    if (f <= 0)
        return colors[i];
    // Interpolated in the colours' own 16-bit components, the precision of a fraction in a QColor.
    const QRgba64 a = colors[i].rgba64();
    const QRgba64 b = colors[std::min(i + 1, maxColors - 1)].rgba64();
    // Adding 0.5 rounds to the nearest: 2000 and 1000 at f = 0.25 give 1750.5, stored as 1750.
    auto mix = [f](quint16 u, quint16 v) { return quint16(u + f * (int(v) - int(u)) + 0.5); };
    return QColor(QRgba64::fromRgba64(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                                      mix(a.alpha(), b.alpha())));
}

void RColorScale::autoZScale(double& zMin, double& zMax, double& lower, double& upper, double& firstMajor,
                             double& minorStep, double& majorStep) const
{
    zMin = this->zMin;
    zMax = this->zMax;
    autoScale(zMin, zMax, lower, upper, firstMajor, minorStep, majorStep);
}

void RColorScale::loadPalette(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loadDummyPalette();
        return;
    }
    PaletteRecords records(file.readAll());
    int n = 0;
    double rgb[3];
    // The count is tested first, so no record is read beyond the table. Entries after the last
    // record keep their former colours, and colorCount tells how many were loaded.
    while (n < maxColors && records.next(rgb)) {
        colors[n] = QColor(component(rgb[0]), component(rgb[1]), component(rgb[2]));
        ++n;
    }
    colorCount = n;
    paletteName = path;
}

void RColorScale::loadDummyPalette()
{
    for (int i = 0; i < dmyPalSize; ++i)
        colors[i] = QColor(dmyPal[i]);
    colorCount = dmyPalSize;
    paletteName = dfltPaletteName;
}

QVector<QRgb> RColorScale::colorTable() const
{
    QVector<QRgb> table;
    table.reserve(std::max(colorCount, 0));
    // qRgb makes each entry opaque, whatever setAlpha has set.
    for (int i = 0; i < colorCount; ++i)
        table.append(qRgb(colors[i].red(), colors[i].green(), colors[i].blue()));
    return table;
}

bool RColorScale::setAlpha(int alpha)
{
    if (alpha < 0 || alpha > 255 || alpha == colors[0].alpha())
        return false;
    for (int i = 0; i < colorCount; ++i)
        colors[i].setAlpha(alpha);
    return true;
}

QEL::Status RColorScale::psSetPalette(RPostscript* ps) const
{
    if (!ps)
        return QEL::FileErr;
    QEL::Status status = ps->objectBegin("ColorTable", false);
    // Each head closes the array before it and opens the next; the last one is closed after the
    // loop.
    const char* heads[3] = {"/red [\n", " ] def\n/gre [\n", " ] def\n/blu [\n"};
    for (int k = 0; k < 3 && status == QEL::NoErr; ++k) {
        QByteArray text(heads[k]);
        for (int i = 0; i < colorCount; ++i) {
            const QColor& c = colors[i];
            const double v = k == 0 ? c.redF() : (k == 1 ? c.greenF() : c.blueF());
            // A value from 0 to 1 takes six characters, so numbers stay apart and 13 of them make
            // a line of 78.
            text += QString::asprintf("%6.3f", v).toLatin1();
            if ((i + 1) % 13 == 0)
                text += '\n';
        }
        status = ps->write(text);
    }
    if (status == QEL::NoErr)
        status = ps->write(QByteArray(" ] def\n"));
    if (status == QEL::NoErr)
        status = ps->objectEnd("ColorTable", false);
    return status;
}

int RColorScale::jsonColorData(QString& red, QString& green, QString& blue) const
{
    // An empty table gives "[]" three times and the count 0.
    QStringList r, g, b;
    for (int i = 0; i < colorCount; ++i) {
        r << QString::number(colors[i].red());
        g << QString::number(colors[i].green());
        b << QString::number(colors[i].blue());
    }
    red = QLatin1Char('[') + r.join(QLatin1Char(',')) + QLatin1Char(']');
    green = QLatin1Char('[') + g.join(QLatin1Char(',')) + QLatin1Char(']');
    blue = QLatin1Char('[') + b.join(QLatin1Char(',')) + QLatin1Char(']');
    return colorCount;
}
