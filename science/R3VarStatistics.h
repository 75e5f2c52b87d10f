#pragma once

#include "util/QEL.h"
#include "drawing/RProjector.h"

#include <QString>

#include <memory>

class QBitArray;
class RField;
class RHistogram;
class RHistogram2D;
class RWindow;

// The statistics of the points a window shows: one histogram per axis and a joint X-Y histogram,
// limited to the window's domain, with that domain in the variables' own units. Values come in
// window coordinates (as the parent's projector draws them); the user domain is kept in user
// coordinates. -1e10 is missing; a lower limit of -1e10 means that axis range is not given.
class R3VarStatistics
{
public:
    static constexpr int maxVarBins = 100;

    R3VarStatistics() = default;
    R3VarStatistics(RWindow* parent, RField* field);
    R3VarStatistics(RWindow* parent, int n, double* x, QString xLabel, double* y, QString yLabel, double* z,
                    QString zLabel, int nx, int ny);
    R3VarStatistics(const R3VarStatistics&) = delete;
    R3VarStatistics& operator=(const R3VarStatistics&) = delete;
    ~R3VarStatistics();

    void setup(RField* field, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
    // z may be null.
    void setup(int n, double* x, double* y, double* z, QString xLabel, QString yLabel, QString zLabel, double xmin,
               double xmax, double ymin, double ymax, double zmin, double zmax);
    // Rebuilds only the Z histogram.
    void setupZ(RField* field, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
    // Bins over the stored user domain into nx x ny joint cells; nothing while it is unset.
    void setup(int n, double* x, QString xLabel, double* y, QString yLabel, double* z, QString zLabel, int nx,
               int ny);

    RHistogram* histogram(RProjector::AxisID axis) const;
    RHistogram2D* histogram2D() const { return h2D; }
    int validZCount() const { return zValid; }
    void setParent(RWindow* parent);
    void clear();
    void clearHistograms();
    void setUserDomain(double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
    void userDomain(double& xmin, double& xmax, double& ymin, double& ymax, double& zmin, double& zmax) const;
    bool userRange(RProjector::AxisID axis, double& lo, double& hi) const;
    bool vwpRange(RProjector::AxisID axis, double& lo, double& hi) const;
    void vwpDomain(double& xmin, double& xmax, double& ymin, double& ymax) const;

private:
    // Completes unset x and y limits from the data and the z range from the stored one, stores the user
    // domain and, when both x and y limits were given, selects the points inside them. Returns the number
    // of usable Z values that count.
    int limitDomain(int n, const double* x, const double* y, const double* z, double& xmin, double& xmax,
                    double& ymin, double& ymax, double& zmin, double& zmax, std::unique_ptr<QBitArray>& mask);
    // Stores the x and y limits (window coordinates) as the user domain in user coordinates.
    void storeDomain(double xmin, double xmax, double ymin, double ymax);
    // The points inside the given limits.
    static std::unique_ptr<QBitArray> selection(int n, const double* x, const double* y, double xmin, double xmax,
                                                double ymin, double ymax);
    // The usable Z values of the selected points; without a given z range their extremes become it.
    int maskedZ(int n, const double* z, const QBitArray& mask, bool zGiven, double& zmin, double& zmax);
    void adopt(RHistogram* h, RProjector::AxisID axis) const;

    RHistogram* hx = nullptr;
    RHistogram* hy = nullptr;
    RHistogram* hz = nullptr;
    RHistogram2D* h2D = nullptr;
    RWindow* parent = nullptr;
    double domain[6] = {-QEL::largeDOUBLE, QEL::largeDOUBLE, -QEL::largeDOUBLE, QEL::largeDOUBLE, -QEL::largeDOUBLE, QEL::largeDOUBLE};
    int zValid = 0;
};
