#include "datawindows/RField.h"

#include "collection/QEL.h"

#include <cmath>

void RField::setVarNames(const QString& x, const QString& y, const QString& z)
{
    xName = x;
    yName = y;
    zName = z;
}

bool RField::setPoints(const QVector<double>& x, const QVector<double>& y, const QVector<double>& z)
{
    if (x.size() != y.size() || x.size() != z.size())
        return false;
    xs = x;
    ys = y;
    zs = z;
    return true;
}

bool RField::readData(const QString&)
{
    return false;
}

bool RField::readLayout(const QString&)
{
    return false;
}

bool RField::readGrid(const QString&)
{
    return false;
}

void RField::transform() { }

void RField::initTiles(int, int) { }

void RField::sortDataPoints() { }

double RField::estimateValue(double, double, double, double, double& standardDeviation, double& quality,
                             int& count) const
{
    standardDeviation = QEL::missDOUBLE;
    quality = QEL::missDOUBLE;
    count = 0;
    return QEL::missDOUBLE;
}

int RField::findClosePoint(double x, double y, double dx, double dy) const
{
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < xs.size(); ++i) {
        if (xs.at(i) == QEL::missDOUBLE || ys.at(i) == QEL::missDOUBLE || zs.at(i) == QEL::missDOUBLE)
            continue;
        const double ex = std::fabs(xs.at(i) - x), ey = std::fabs(ys.at(i) - y);
        if (!(ex <= dx && ey <= dy))
            continue;
        // Distances in units of the search box, so that neither axis dominates.
        const double ux = dx > 0.0 ? ex / dx : ex, uy = dy > 0.0 ? ey / dy : ey;
        const double d = ux * ux + uy * uy;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}
