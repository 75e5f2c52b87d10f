#pragma once

#include "util/QEL.h"
#include "drawing/RColorScale.h"
#include "science/RHistogram.h"

#include <QRect>

#include <memory>

class QPainter;
class RField;
class RPostscript;
class RWindow;

// How far the gridded estimate at each sample's position lies from the sample's value: dots in the
// window's coordinates coloured on a diverging scale whose middle colour is zero misfit, with the
// mean and root-mean-square misfit and a colour bar. The window and the field are borrowed.
class RMisfitField
{
public:
    // One estimate per sample of the field, -1e10 where there is none.
    RMisfitField(RWindow* owner, RColorScale scale, RField* field, const double* estimates, double dotSize);
    RMisfitField(const RMisfitField&) = delete;
    RMisfitField& operator=(const RMisfitField&) = delete;
    ~RMisfitField();

    // Screen, PostScript or both, inside the box given in cm; the font-size factor scales the labels.
    void draw(QPainter* painter, RPostscript* ps, double xLength, double xOffset, double yLength, double yOffset,
              double fontSizeFactor);

    // The scale over mn..mx with its non-linearity moved until zero misfit projects to 0.51, the
    // palette's middle; k and the interval the search starts from go to the pointers given.
    static void centreOnZero(RColorScale& scale, double mn, double mx, double* k = nullptr, double* low = nullptr,
                             double* high = nullptr);

    int count() const { return n; }
    // -1e10 where a sample has no value or no estimate.
    const double* misfitValues() const { return misfits.get(); }
    double minimum() const { return minMisfit; }
    double maximum() const { return maxMisfit; }
    // -1e10 without any misfit.
    double mean() const { return meanMisfit; }
    double rms() const { return rmsMisfit; }
    const RHistogram* histogram() const { return hist.get(); }
    const RColorScale& colorScale() const { return scale; }
    // Null until the first drawing outside printing and exporting.
    QRect postscriptBoundingBox() const { return psBoundingBox; }

private:
    RWindow* owner = nullptr;
    RColorScale scale;
    double dotSize = 1;
    RField* field = nullptr;
    int n = 0;
    std::unique_ptr<double[]> misfits;
    double minMisfit = QEL::missDOUBLE;
    double maxMisfit = 1e10;
    double meanMisfit = QEL::missDOUBLE;
    double rmsMisfit = QEL::missDOUBLE;
    std::unique_ptr<RHistogram> hist;
    QRect psBoundingBox;
};
