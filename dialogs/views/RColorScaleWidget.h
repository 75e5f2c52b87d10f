#pragma once

#include <QList>
#include <QWidget>

class QPaintEvent;
class RColorScale;

// The live preview of a colour scale: a colour bar of 99 bands from the scale's minimum at the
// bottom to its maximum at the top, with value labels at the scale's major ticks beside it. It
// fills the frame it is created in; the colours drawn are those of the scale given at
// construction, which stays the caller's.
class RColorScaleWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int bandCount = 99;

    // A value label: its value and the baseline row of its text.
    struct Label
    {
        double value = 0;
        int baseline = 0;
    };

    RColorScaleWidget(QWidget* frame, RColorScale* scale);

    // Lays the preview out over the present size for the value range of the scale.
    void setColorScale(RColorScale* scale);
    // The labels that fit the bar, bottom first; none without a defined range or label spacing.
    QList<Label> labels() const;

    // The layout in pixels: the margin above and below the bar, the bar's width, left edge and
    // bottom row, its height and the height of one band, and where the labels start.
    int margin() const { return marginPx; }
    int barWidth() const { return barWidthPx; }
    int barLeft() const { return barLeftPx; }
    int labelLeft() const { return labelLeftPx; }
    int barBottom() const { return barBottomPx; }
    int barHeight() const { return barHeightPx; }
    double bandHeight() const { return bandHeightPx; }
    // The value range and the value of one band.
    double minimum() const { return valueMin; }
    double maximum() const { return valueMax; }
    double valueStep() const { return step; }
    double firstLabel() const { return labelStart; }
    double labelSpacing() const { return spacing; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* frame;
    RColorScale* colorScale;
    double valueMin = 0;
    double valueMax = 1;
    double step = 0;
    int marginPx = 0;
    int barWidthPx = 0;
    int barLeftPx = 0;
    int labelLeftPx = 0;
    int barBottomPx = 0;
    int barHeightPx = 0;
    double bandHeightPx = 0;
    double labelStart = 0;
    double spacing = 0;
    int halfLine = 0;
};
