#pragma once

#include "util/RDateTime.h"

#include <QRect>
#include <QString>

class QPainter;
class RDrawingSurface;
class RCollection;
class RDataWindow;
class RProgress;
class RView;
class RWindow;

// Steps one window of a view (the station map or a data window) through a sequence of frames, each
// showing one interval of time, of the time of year or of a variable, or one isosurface value, and
// writes the frames with a time bar underneath into one animated GIF file. It lives for one save.
class RAnimation
{
public:
    enum AnimType : int { TimePeriod = 1, TimeOfYear = 2, VariableRange = 4, IsoSurface = 5 };
    // How frame i's interval is formed from start s, step d, width w and end e.
    enum AnimSubType : int { ZeroWidth = 0, FixedWidth = 1, FixedStart = 2, FixedEnd = 3 };

    // The names the dialogs show, by sub-type.
    static QString subTypeName(AnimSubType subType);

    // windowIndex 0 animates the station map, k > 0 the view's data window k. The time kinds count
    // in Gregorian days (time period) or days of the year (time of year). The width counts only for
    // FixedWidth, otherwise the step replaces it; the time of year always runs to the year's end.
    RAnimation(AnimType type, AnimSubType subType, RView* view, RDrawingSurface* canvas, RCollection* collection,
               const QString& label, int windowIndex, int variableId, int barAxisType, const RDateTime& reference,
               int frameCount, double start, double step, double width, int decimals, bool adjustRange,
               bool adjustColors);

    // The frame and bar rectangles from the animated window's extent, kept inside the canvas.
    void setup();
    // Interval lo .. hi and frame value c of frame i; false, outputs untouched, outside 0..n-1.
    bool getBounds(int i, double& lo, double& hi, double& c) const;
    // Brings the window up to date for the current frame, DIVA and isopycnic gridding included;
    // its sample count.
    int prepareDw(RDataWindow* window);
    // The time bar of frame i.
    void drawBar(QPainter* painter, int i);
    // Writes the animation and restores the view's filters and colours; the number of frames attempted.
    int save(const QString& path, RProgress* progress);

    AnimType type() const { return animType; }
    AnimSubType subType() const { return animSubType; }
    int frameCount() const { return nFrames; }
    double start() const { return startValue; }
    double step() const { return stepValue; }
    double width() const { return widthValue; }
    double end() const { return endValue; }
    QRect frameRect() const { return frame; }
    QRect barRect() const { return bar; }

private:
    // The view's window at the window index (its drawing side); null when there is none.
    RWindow* animatedWindow() const;
    RDataWindow* animatedDataWindow() const;
    // Scale units of the bar: Gregorian days become days of the year or decimal years.
    double scaleValue(double value, bool sameYear) const;
    void drawBarTexts(QPainter* painter, RWindow& area, int i, double fontSize) const;

    RView* view;
    RDrawingSurface* canvas;
    RCollection* collection;
    int windowIndex;
    int variableId;
    AnimType animType;
    AnimSubType animSubType;
    // Always 2: a time bar under the window.
    int barKind = 2;
    int barAxisType;
    RDateTime reference;
    int nFrames;
    double startValue;
    double stepValue;
    double endValue = 0;
    double widthValue;
    int decimals;
    QRect frame;
    QRect bar;
    double fontSize = 0;
    QString label;
    bool adjustRange;
    bool adjustColors;
};
