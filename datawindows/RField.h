#pragma once

#include <QString>
#include <QVector>

// A gridding field's data points: the names of its X, Y and Z variables and one value of each
// per point (-1e10 where missing).
class RField
{
public:
    RField() = default;

    void setVarNames(const QString& x, const QString& y, const QString& z);
    // The three arrays must have one entry per point; false and nothing changed otherwise.
    bool setPoints(const QVector<double>& x, const QVector<double>& y, const QVector<double>& z);

    QString xVarName() const { return xName; }
    QString yVarName() const { return yName; }
    QString zVarName() const { return zName; }
    int pointCount() const { return xs.size(); }
    const double* xValues() const { return xs.constData(); }
    const double* yValues() const { return ys.constData(); }
    const double* zValues() const { return zs.constData(); }

private:
    QString xName;
    QString yName;
    QString zName;
    QVector<double> xs;
    QVector<double> ys;
    QVector<double> zs;
};
