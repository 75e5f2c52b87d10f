#pragma once

#include "util/QEL.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <array>

class RHistogram;
class RPostscript;

// Maps values to palette positions through a value range and a tanh non-linearity: every colour
// of a drawing is a position in the palette of up to 256 colours. Positions 33..143 are the value
// scale from zMin to zMax, 32 lies below the range, 144 above it and 15 is the colour of a value
// whose position is undefined (NaN); the others are ordinary colours addressed directly.
// The fields are read and copied by the windows and dialogs; change them through the setters,
// which keep the derived values in step.
class RColorScale
{
public:
    static constexpr double dfltzRangeMin = QEL::missDOUBLE;
    static constexpr double dfltZRangeMax = QEL::largeDOUBLE;
    static constexpr double dfltNonLinearityMin = -0.1;
    static constexpr double dfltNonLinearityMax = 0.1;
    static const QString dfltPaletteName;
    static constexpr int maxColors = 256;
    // The built-in palette, red, green and blue as 0xRRGGBB, all opaque.
    static constexpr int dmyPalSize = 177;
    static const QRgb dmyPal[dmyPalSize];
    static constexpr int undefinedPosition = 15;
    static constexpr int belowRangePosition = 32;
    static constexpr int firstScalePosition = 33;
    static constexpr int lastScalePosition = 143;
    static constexpr int aboveRangePosition = 144;

    // Non-linearity -0.1 .. 0.1 over the undefined range, built-in palette.
    RColorScale();
    // An empty palette file gives the built-in palette.
    RColorScale(double zMin, double zMax, double nlLow, double nlHigh, const QString& paletteFile);

    // Non-linearity and range at once; true when the non-linearity changed or a bound differs at all.
    bool setup(double zMin, double zMax, double nlLow, double nlHigh);
    // Stores nothing and gives false when both bounds equal the stored ones within a relative 1e-9.
    bool setZRange(double zMin, double zMax);
    // The interval in either order; true when an end or its tanh moved by more than a relative 1e-9.
    bool setNonLinearity(double a, double b);
    // From the two slider positions of the window properties: width (200 - strength) / 20,
    // low end (median / 200 - 1) * width.
    bool setNonLinearity(int median, int strength);
    // The slider positions of the current interval.
    void pValues(int& median, int& strength) const;
    // Whether the flag changed.
    bool setAutoAdjustingNonLinearity(bool on);
    // Centres the non-linearity on the bins of h whose count exceeds half the largest count and
    // narrows it by their spread; median and strength receive the slider positions applied. Nothing
    // without a histogram; without such bins the non-linearity stays and its positions are given.
    void autoAdjust(double zMin, double zMax, const RHistogram* h, int& median, int& strength);

    // Scale position of z: 0 at zMin, 1 at zMax, unbounded outside (ends snap within 0.001).
    double projectedValue(double z) const;
    // The value at scale position p.
    double unprojectedValue(double p) const;
    // Fractional palette position: 32 below, 33 + 110 p across, 144 above the range, 15 for NaN.
    double colorfIndex(double z) const;
    // The colour at the truncated position.
    QColor zColor(double z) const;
    // The colour interpolated at the fractional position, for continuous shading.
    QColor zColorf(double z) const;
    // The colour at int(x), interpolated towards the next one by the fraction of x; positions are
    // kept within 0..255 (NaN counts as the undefined position).
    QColor colorf(double x) const;
    // The range with what autoScale gives for it: rounded ends, first major tick, minor and major spacing.
    void autoZScale(double& zMin, double& zMax, double& lower, double& upper, double& firstMajor, double& minorStep,
                    double& majorStep) const;

    // Records of an ignored integer and red, green and blue fractions, at most 256; the built-in
    // palette when the file cannot be opened. Positions beyond the records keep their colours.
    void loadPalette(const QString& path);
    void loadDummyPalette();
    // The colours in use as opaque 0xAARRGGBB values, for indexed images.
    QVector<QRgb> colorTable() const;
    // Sets the alpha of every colour in use; false outside 0..255 or when colour 0 has it already.
    bool setAlpha(int alpha);

    // The palette as the PostScript arrays red, gre and blu, in object "ColorTable".
    QEL::Status psSetPalette(RPostscript* ps) const;
    // "[r0,r1,...]" texts of the 0..255 components of the colours in use; returns colorCount.
    int jsonColorData(QString& red, QString& green, QString& blue) const;

    QString paletteName;
    double nlLow = dfltNonLinearityMin;
    double nlHigh = dfltNonLinearityMax;
    double nlWidth = 0;
    double tanhLow = 0;
    double tanhHigh = 0;
    double tanhScale = 0;
    double zMin = dfltzRangeMin;
    double zMax = dfltZRangeMax;
    double zScale = 0;
    int colorCount = 0;
    std::array<QColor, maxColors> colors;
    bool autoAdjusting = false;
};
