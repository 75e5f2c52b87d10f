#include "views/RViewDocValues.h"

#include "util/host/RMainWindowServices.h"
#include "drawing/RColorScale.h"
#include "drawing/RWindow.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/XmlHelpers.h"
#include "views/RViewDoc.h"

#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace viewdoc {

QDomElement symbolElement(QDomDocument& document, int type, int color, double size, double smallSize)
{
    QDomElement symbol = document.createElement(QStringLiteral("Symbol"));
    symbol.setAttribute(QStringLiteral("type"), type);
    symbol.setAttribute(QStringLiteral("color"), color);
    symbol.setAttribute(QStringLiteral("size"), number(size));
    symbol.setAttribute(QStringLiteral("small_size"), number(smallSize));
    return symbol;
}

int rangeDigits(double lo, double hi)
{
    return std::max(dfltDigits, precisionFromRange(lo, hi));
}

int axisDigits(const RWindow* window, bool yAxis)
{
    if (!window)
        return dfltDigits;
    double xMin, xMax, yMin, yMax;
    window->userDomain(xMin, xMax, yMin, yMax);
    return yAxis ? rangeDigits(yMin, yMax) : rangeDigits(xMin, xMax);
}

// Lists of many thousand values (symbol sets) go straight into one text, without a list of parts.
QString joined(const QVector<int>& values)
{
    QString text;
    text.reserve(values.size() * 4);
    for (int i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(values.at(i));
    }
    return text;
}

QString joined(const double* values, int n, int digits)
{
    QString text;
    text.reserve(std::max(n, 0) * (digits + 3));
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += number(values[i], digits);
    }
    return text;
}

QVector<int> plainInts(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    QVector<int> values;
    values.reserve(parts.size());
    for (const QString& part : parts)
        values.append(part.trimmed().toInt(nullptr, 10));
    return values;
}

namespace {

// A number as the writer puts it, [-]digits[.digits][(e|E)[+|-]digits] in ASCII, read straight from
// the characters; false for anything else, which then takes the general conversion.
bool plainDecimal(const QChar* text, int length, double& value)
{
    char bytes[64];
    if (length <= 0 || length >= int(sizeof bytes))
        return false;
    int i = 0;
    const auto digitsFrom = [&](int at) {
        int k = at;
        while (k < length && text[k].unicode() >= '0' && text[k].unicode() <= '9')
            ++k;
        return k;
    };
    if (text[0].unicode() == '-')
        ++i;
    int k = digitsFrom(i);
    if (k == i)
        return false;
    i = k;
    if (i < length && text[i].unicode() == '.') {
        k = digitsFrom(i + 1);
        if (k == i + 1)
            return false;
        i = k;
    }
    if (i < length && (text[i].unicode() == 'e' || text[i].unicode() == 'E')) {
        ++i;
        if (i < length && (text[i].unicode() == '+' || text[i].unicode() == '-'))
            ++i;
        k = digitsFrom(i);
        if (k == i)
            return false;
        i = k;
    }
    if (i != length)
        return false;
    for (int c = 0; c < length; ++c)
        bytes[c] = char(text[c].unicode());
    const std::from_chars_result read = std::from_chars(bytes, bytes + length, value);
    // Subnormal values are left to the general conversion, whose treatment of them is its own.
    return read.ec == std::errc() && read.ptr == bytes + length && std::isfinite(value)
        && (value == 0 || std::fabs(value) >= std::numeric_limits<double>::min());
}

} // namespace

QVector<double> doubles(const QString& text)
{
    // Parts between commas, each trimmed and read as a number (0 when it is none). A symbol set
    // holds 100,000 of them, so they are read in place rather than split into strings.
    QVector<double> values;
    values.reserve(text.count(QLatin1Char(',')) + 1);
    const QChar* data = text.constData();
    const int n = text.size();
    int start = 0;
    while (true) {
        int end = text.indexOf(QLatin1Char(','), start);
        if (end < 0)
            end = n;
        int first = start;
        int last = end;
        while (first < last && data[first].isSpace())
            ++first;
        while (last > first && data[last - 1].isSpace())
            --last;
        double value = 0;
        if (!plainDecimal(data + first, last - first, value))
            value = toDouble(QString(data + first, last - first), 0);
        values.append(value);
        if (end == n)
            break;
        start = end + 1;
    }
    return values;
}

QMap<double, RContourSpec> contourLevels(const QDomElement& contours)
{
    const QString tag = QStringLiteral("Contour");
    QMap<double, RContourSpec> specs;
    for (QDomElement e = contours.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        const double level = extractAttrDbl(e, QStringLiteral("z_value"), std::numeric_limits<double>::quiet_NaN());
        if (e.hasAttribute(QStringLiteral("z_value")) && !std::isfinite(level))
            continue;
        const auto attr = [&e](const char* name, double dflt) { return extractAttrDbl(e, QLatin1String(name), dflt); };
        const auto attrInt = [&e](const char* name, int dflt) { return extractAttrInt(e, QLatin1String(name), dflt); };
        const double z = std::isfinite(level) ? level : 0;
        specs.insert(z,
                     RContourSpec(z, attr("line_color", RContourSpec::dfltLineColor),
                                  static_cast<LineStyle>(attrInt("line_style", RContourSpec::dfltLineStyle)),
                                  static_cast<LineWidth>(attrInt("line_width", RContourSpec::dfltLineWidth)),
                                  attrInt("label_count", RContourSpec::dfltLabelCount),
                                  attr("label_color", RContourSpec::dfltLabelColor),
                                  attr("font_size", RContourSpec::dfltFontSize),
                                  attr("fill_color", RContourSpec::dfltFillColor)));
    }
    return specs;
}

RProjector::ProjectionType projectionType(int code)
{
    const bool known = code == RProjector::Linear || code == RProjector::Logarithmic
        || RProjector::isStretchedProjection(static_cast<RProjector::ProjectionType>(code))
        || code == RProjector::GeographicMap;
    return known ? static_cast<RProjector::ProjectionType>(code) : RProjector::Linear;
}

QString paletteBaseName(const QString& palette)
{
    const QString name = QFileInfo(palette).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString palettePath(const QString& name, RMainWindowServices* mainWindow)
{
    // A name, never a path: palettes are read from the palette folder only.
    QString palette = QFileInfo(name).fileName();
    if (palette.isEmpty() || palette == QLatin1String("DEFAULT"))
        palette = RColorScale::dfltPaletteName;
    if (mainWindow)
        return mainWindow->palettePathFromName(palette);
    return palette == RColorScale::dfltPaletteName ? QString() : palette;
}

void appendLabelComment(QDomDocument& document, QDomElement& parent, const QString& label)
{
    QString text = toQString(label);
    RViewDoc::validateXmlComment(text);
    // "--" may not stand in a comment at all; comments are never read, so a blank may part it.
    while (text.contains(QLatin1String("--")))
        text.replace(QStringLiteral("--"), QStringLiteral("- -"));
    parent.appendChild(document.createComment(text));
}

void completePosition(const RWindow* window, double missing, double& x, double& y)
{
    if (x != missing && y != missing)
        return;
    double xMin, xMax, yMin, yMax;
    window->userDomain(xMin, xMax, yMin, yMax);
    if (x == missing)
        x = (xMin + xMax) / 2;
    if (y == missing)
        y = (yMin + yMax) / 2;
}

RTextAlign::TA alignmentCode(int code)
{
    return code >= RTextAlign::CenterCenter && code <= RTextAlign::LeftCenter ? static_cast<RTextAlign::TA>(code)
                                                                              : RTextAlign::CenterCenter;
}

QVector<QString> macroTextParams(RMainWindowServices* mainWindow, const QString& file, const QString& expression)
{
    QString gebco, etopo, user;
    if (mainWindow) {
        if (RConfig* settings = mainWindow->programSettings()) {
            settings->setGroup(QStringLiteral("Utility Files"));
            gebco = settings->getEntry(QStringLiteral("Gebco1File"));
            etopo = settings->getEntry(QStringLiteral("Etopo2File"));
        }
        user = mainWindow->userDirectory();
    }
    const QString bathymetry = user + QStringLiteral("bathymetry/");
    return {file,
            expression,
            gebco,
            bathymetry + QStringLiteral("GEBCO_2014_6x6min_Global.nc"),
            etopo,
            bathymetry + QStringLiteral("ETOPO1_6x6min_Global.nc")};
}

} // namespace viewdoc
