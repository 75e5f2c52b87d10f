#include "dialogs/views/RColorScaleWidget.h"

#include "drawing/RColorScale.h"
#include "util/NumericRanges.h"
#include "util/QEL.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// The labels shown lie within this window of relative positions, as single-precision numbers.
constexpr float lowestLabel = -0.02f;
constexpr float highestLabel = 1.02f;
// More labels than this would not be readable; a spacing that gives them is no spacing.
constexpr double maxLabels = 1000;

} // namespace

RColorScaleWidget::RColorScaleWidget(QWidget* parentFrame, RColorScale* scale)
    : QWidget(parentFrame), frame(parentFrame), colorScale(scale)
{
    if (frame)
        setGeometry(0, 0, frame->width(), frame->height());
    setColorScale(colorScale);
}

void RColorScaleWidget::setColorScale(RColorScale* scale)
{
    marginPx = int(0.06 * logicalDpiY());
    if (scale) {
        valueMin = scale->zMin;
        valueMax = scale->zMax;
    }
    step = (valueMax - valueMin) / bandCount;
    barWidthPx = width() / 4;
    barLeftPx = int(0.7 * barWidthPx);
    labelLeftPx = barLeftPx + barWidthPx;
    barBottomPx = height() - marginPx;
    barHeightPx = height() - 2 * marginPx;
    bandHeightPx = double(barHeightPx) / bandCount;
    double first, last, minor;
    autoScale(valueMin, valueMax, first, last, labelStart, minor, spacing);
    if (std::fabs(valueMax - valueMin) < 4 * std::fabs(spacing))
        spacing /= 2;
    const QFontMetrics metrics(font());
    halfLine = (metrics.height() + metrics.leading()) / 2 + 1;
}

QList<RColorScaleWidget::Label> RColorScaleWidget::labels() const
{
    QList<Label> list;
    const double range = valueMax - valueMin;
    if (valueMin == QEL::missDOUBLE || range == 0 || !std::isfinite(range) || spacing == 0 || !std::isfinite(spacing)
        || !std::isfinite(labelStart))
        return list;
    // The multiples of the spacing inside the window, whichever way the range runs.
    const double a = (valueMin + double(lowestLabel) * range - labelStart) / spacing;
    const double b = (valueMin + double(highestLabel) * range - labelStart) / spacing;
    const double kMin = std::floor(std::min(a, b)) - 1;
    const double kMax = std::ceil(std::max(a, b)) + 1;
    if (!std::isfinite(kMin) || !std::isfinite(kMax) || kMax - kMin > maxLabels)
        return list;
    for (double k = kMin; k <= kMax; ++k) {
        const double v = labelStart + k * spacing;
        const double r = (v - valueMin) / range;
        if (r < lowestLabel || r > highestLabel)
            continue;
        list.append({v, barBottomPx - int(r * barHeightPx) + halfLine / 2});
    }
    return list;
}

void RColorScaleWidget::paintEvent(QPaintEvent*)
{
    if (frame && (geometry() != QRect(0, 0, frame->width(), frame->height())))
        setGeometry(0, 0, frame->width(), frame->height());
    setColorScale(colorScale);
    if (!colorScale)
        return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    for (const Label& label : labels())
        painter.drawText(labelLeftPx + 2, label.baseline, QString::number(label.value, 'g', 6));
    const int bandPixels = int(bandHeightPx);
    for (int i = 0; i < bandCount; ++i) {
        const QColor color = colorScale->zColor(valueMin + i * step);
        painter.setPen(color);
        painter.setBrush(color);
        painter.drawRect(barLeftPx, barBottomPx - int((i + 1) * bandHeightPx), barWidthPx, bandPixels);
    }
}
