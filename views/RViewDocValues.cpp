#include "views/RViewDocValues.h"

#include "drawing/RWindow.h"
#include "util/Formatting.h"
#include "views/RViewDoc.h"

#include <algorithm>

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

QString joined(const QVector<int>& values)
{
    QStringList parts;
    parts.reserve(values.size());
    for (int v : values)
        parts.append(QString::number(v));
    return parts.join(QLatin1Char(','));
}

QString joined(const double* values, int n, int digits)
{
    QStringList parts;
    parts.reserve(std::max(n, 0));
    for (int i = 0; i < n; ++i)
        parts.append(number(values[i], digits));
    return parts.join(QLatin1Char(','));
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

QVector<double> doubles(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    QVector<double> values;
    values.reserve(parts.size());
    for (const QString& part : parts)
        values.append(toDouble(part.trimmed(), 0));
    return values;
}

void appendLabelComment(QDomDocument& document, QDomElement& parent, const QString& label)
{
    QString text = toQString(label);
    RViewDoc::validateXmlComment(text);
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

} // namespace viewdoc
