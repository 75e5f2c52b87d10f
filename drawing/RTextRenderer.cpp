#include "drawing/RTextRenderer.h"

#include "util/AppStatus.h"
#include "util/Formatting.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

const double RTextRenderer::cmPaperSizes[2][2] = {{29.7, 21.0}, {27.94, 21.59}};
const int RTextRenderer::fontWeights[maxfontweights] = {25, 50, 63, 75};
const QStringList RTextRenderer::fontWeightNames
    = {QStringLiteral("light"), QStringLiteral("normal"), QStringLiteral("medium"), QStringLiteral("bold")};
RTextRenderer* RTextRenderer::pInst = nullptr;

namespace {
constexpr double superscriptSize = 0.625;
constexpr double superscriptShift = 0.325;
constexpr double subscriptShift = -0.08;

bool isPrinting()
{
    return *AppStatus::instance() == AppStatus::Printing;
}

// The code of a character reference "&#ddd;" or "&#xhh;" between its "&#" and ";"; 0 when the
// number cannot be read or names no character.
uint referenceCode(const QStringRef& number)
{
    bool ok = false;
    const uint code = number.startsWith(QLatin1Char('x')) ? number.mid(1).toUInt(&ok, 16) : number.toUInt(&ok, 10);
    return ok && code > 0 && code <= 0x10FFFF && !QChar::isSurrogate(code) ? code : 0;
}
} // namespace

RTextRenderer* RTextRenderer::instance()
{
    if (!pInst)
        pInst = new RTextRenderer;
    return pInst;
}

RTextRenderer::RTextRenderer()
{
    const QString family = dfltSystemFontFamily();
    if (!family.isEmpty())
        normalFont.setFamily(family);
    symbolFont.setFamily(QStringLiteral("Symbol"));
    hasSymbolFamily = QFontDatabase().families().contains(QStringLiteral("Symbol"), Qt::CaseInsensitive);
    factor = dfltFontScaleFactor();
    // New fonts are neither underlined nor struck out.
    setWeight(3);
    setItalic(true);
    labelFont = normalFont;
}

QString RTextRenderer::dfltSystemFontFamily()
{
    const QStringList families = QFontDatabase().families();
    for (const QString& family : families) {
        if (family.contains(QLatin1String("Arial"), Qt::CaseInsensitive))
            return family;
    }
    return families.isEmpty() ? QString() : families.first();
}

double RTextRenderer::dfltFontScaleFactor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int height = screen ? screen->geometry().height() : 0;
    QFont font = QGuiApplication::font();
    font.setPointSizeF(12);
    const double lineHeight = QFontMetricsF(font).height();
    const double f = lineHeight > 0 ? (height + 1) * 0.025 / lineHeight : 1;
    return std::clamp(f, 0.9, 1.5);
}

double RTextRenderer::fontPixHeight(const QFontMetrics& metrics)
{
    return metrics.height();
}

void RTextRenderer::setNormalName(const QString& family)
{
    if (!family.isEmpty())
        normalFont.setFamily(family);
}

void RTextRenderer::setWeight(int index)
{
    if (index < 0 || index >= maxfontweights || index == weightIndex)
        return;
    weightIndex = index;
    normalFont.setWeight(fontWeights[index]);
    symbolFont.setWeight(fontWeights[index]);
}

void RTextRenderer::applyToFonts(bool& flag, void (QFont::*setter)(bool), bool on)
{
    if (on == flag)
        return;
    flag = on;
    (normalFont.*setter)(on);
    (symbolFont.*setter)(on);
}

void RTextRenderer::setItalic(bool on)
{
    applyToFonts(italic, &QFont::setItalic, on);
}

void RTextRenderer::setUnderline(bool on)
{
    applyToFonts(underline, &QFont::setUnderline, on);
}

void RTextRenderer::setStrikeOut(bool on)
{
    applyToFonts(strikeOut, &QFont::setStrikeOut, on);
}

void RTextRenderer::setScaleFactor(double f)
{
    if (f > 0)
        factor = f;
}

QSizeF RTextRenderer::cmPaperSize() const
{
    const int i = paperFormat == Letter ? 1 : 0;
    return QSizeF(cmPaperSizes[i][0], cmPaperSizes[i][1]);
}

double RTextRenderer::labelPointSize(double size) const
{
    return size * factor * (isPrinting() ? 0.8 : 1.0);
}

void RTextRenderer::setFont(QPainter* painter, bool symbol, double size)
{
    const bool useSymbol = symbol && hasSymbolFamily;
    QFont& font = useSymbol ? symbolFont : normalFont;
    font.setPointSizeF(labelPointSize(size) * (useSymbol ? 1.15 : 1.0));
    if (painter)
        painter->setFont(font);
}

void RTextRenderer::setLabelFont(QPainter* painter, double pointSize)
{
    normalFont.setPointSizeF(pointSize);
    labelFont = normalFont;
    if (painter)
        painter->setFont(labelFont);
}

void RTextRenderer::charOut(QPainter* painter, const QString& character, double shift, int draw, bool advance,
                            int index, DRAWLABELINFO* info)
{
    if (!info || index < 0)
        return;
    if (!draw) {
        const QFontMetricsF metrics(labelFont, painter ? painter->device() : nullptr);
        const double width = metrics.horizontalAdvance(character);
        if (static_cast<int>(info->charWidths.size()) <= index)
            info->charWidths.resize(index + 1);
        info->charWidths[index] = width;
        info->labelWidth += width;
        return;
    }
    if (painter) {
        const int x = static_cast<int>(info->textX);
        const int y = static_cast<int>(info->baseY - (shift + info->shiftY) * info->boxHeight);
        painter->drawText(QPoint(x, y), character);
    }
    if (advance && index < static_cast<int>(info->charWidths.size()))
        info->textX += info->charWidths[index];
}

void RTextRenderer::scanString(QPainter* painter, const QString& text, double size, DRAWLABELINFO* info, int draw)
{
    if (text.isEmpty() || !info)
        return;
    const int n = text.size();
    const double pointSize = labelPointSize(size);
    setLabelFont(painter, pointSize);
    if (!draw) {
        info->charWidths.clear();
        info->charWidths.reserve(n);
        info->labelWidth = 0;
        info->fontHeight = QFontMetricsF(labelFont, painter ? painter->device() : nullptr).height();
        info->boxHeight = 1.3 * info->fontHeight;
    }
    info->spare = 0;
    info->shiftY = 0;

    int index = 0;
    bool symbol = false;
    // Whether the last character put out was an ordinary one, which a superscript widens in italics.
    bool afterOrdinary = false;
    auto out = [&](const QString& character, double shift) {
        charOut(painter, character, shift, draw, true, index++, info);
    };
    auto symbolLetter = [&](QChar c) { return QString(toQChar(c, symbol ? 1 : 0)); };

    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('~') && i + 1 < n) {
            const QChar code = text.at(i + 1);
            if (code == QLatin1Char('#') || code == QLatin1Char('$')) {
                symbol = code == QLatin1Char('$');
                i += 2;
                continue;
            }
            if (code == QLatin1Char('%')) {
                out(QString(QChar(0x2030)), 0);
                afterOrdinary = true;
                i += 2;
                continue;
            }
            if ((code == QLatin1Char('^') || code == QLatin1Char('_')) && i + 2 < n) {
                const bool superscript = code == QLatin1Char('^');
                if (superscript && afterOrdinary && italic && !draw && index > 0) {
                    const double extra = info->charWidths[index - 1] * 0.2;
                    info->charWidths[index - 1] += extra;
                    info->labelWidth += extra;
                }
                setLabelFont(painter, pointSize * superscriptSize);
                out(symbolLetter(text.at(i + 2)), superscript ? superscriptShift : subscriptShift);
                setLabelFont(painter, pointSize);
                afterOrdinary = false;
                i += 3;
                continue;
            }
        }
        if (c == QLatin1Char('&') && i + 1 < n && text.at(i + 1) == QLatin1Char('#')) {
            const int end = text.indexOf(QLatin1Char(';'), i + 2);
            if (end >= 0) {
                const uint code = referenceCode(text.midRef(i + 2, end - i - 2));
                if (code) {
                    out(QString::fromUcs4(&code, 1), 0);
                    afterOrdinary = true;
                }
                i = end + 1;
                continue;
            }
        }
        out(symbolLetter(c), 0);
        afterOrdinary = true;
        ++i;
    }

    if (draw)
        return;
    setLabelFont(painter, pointSize);
    const double w = 1.5 * QFontMetricsF(labelFont, painter ? painter->device() : nullptr).horizontalAdvance(QLatin1Char('I'));
    info->labelWidth += w;
    const double x0 = info->labelWidth * info->offsetX;
    const double x1 = x0 + info->labelWidth;
    const double y0 = info->boxHeight * info->offsetY;
    const double y1 = y0 - info->boxHeight;
    const double xs[5] = {x0, x1, x1, x0, x0};
    const double ys[5] = {y0, y0, y1, y1, y0};
    info->boxPolygon.resize(5);
    for (int k = 0; k < 5; ++k) {
        info->boxX[k] = xs[k];
        info->boxY[k] = ys[k];
        info->boxPolygon[k] = QPoint(static_cast<int>(xs[k]), static_cast<int>(ys[k]));
    }
    info->textX = x0 + w * (italic ? 0.4 : 0.5);
    info->baseY = y0 - 0.366 * info->fontHeight;
}

QString RTextRenderer::getPSFontName() const
{
    const QString family = normalFont.family();
    QString name = family.contains(QLatin1String("Times"))     ? QStringLiteral("Times")
                   : family.contains(QLatin1String("Courier")) ? QStringLiteral("Courier")
                                                               : QStringLiteral("Arial");
    if (italic)
        name += weightIndex == 3 ? QLatin1String("-BoldItalic") : QLatin1String("-Italic");
    else if (weightIndex == 3)
        name += QLatin1String("-Bold");
    return name;
}
