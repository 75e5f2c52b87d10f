#include "datawindows/RField.h"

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
