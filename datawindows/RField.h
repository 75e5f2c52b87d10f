#pragma once

#include <QString>
#include <QVector>

// A gridding field's data points: the names of its X, Y and Z variables and one value of each
// per point (-1e10 where missing). The gridding files and the weighted-average estimate are not
// read or computed by this form: the readers fail and estimates give none.
class RField
{
public:
    RField() = default;
    RField(const RField& other) = default;
    RField& operator=(const RField& other) = default;
    ~RField() = default;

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

    // The ".oai", ".oal" and ".oag" files of a base path; false when not read.
    bool readData(const QString& base);
    bool readLayout(const QString& base);
    bool readGrid(const QString& base);
    // Scaled coordinates, the tile index and the points sorted into it.
    void transform();
    void initTiles(int nx, int ny);
    void sortDataPoints();

    // The weighted-average estimate at a position with the spread, quality and number of the
    // contributing points; -1e10 (count 0) when no point contributes.
    double estimateValue(double x, double y, double scaleX, double scaleY, double& standardDeviation, double& quality,
                         int& count) const;
    // The nearest point with x, y and z values within dx and dy of the position; -1 when none.
    int findClosePoint(double x, double y, double dx, double dy) const;

    // The grid's node positions along X and along Y.
    QVector<double> xNodes;
    QVector<double> yNodes;

private:
    QString xName;
    QString yName;
    QString zName;
    QVector<double> xs;
    QVector<double> ys;
    QVector<double> zs;
};
