#pragma once

#include <QString>
#include <QVector>

// A polygon in the plane of two variables, kept in a ".ptc" patch file, that numbers the samples
// falling into it. Axis 0 selects the x variable, any other value the y variable.
class RPatch
{
public:
    RPatch() = default;
    // Reads the file; an unreadable one leaves the patch empty.
    explicit RPatch(const QString& path);

    // False when the file cannot be opened, holds no vertex count, a negative one or fewer
    // vertices than it declares. Both ids become -1.
    bool read(const QString& path);
    // Replaces the file through a temporary one; false when that fails, failure (when given) then
    // telling why.
    bool write(QString* failure = nullptr) const;
    bool write(const QString& path, QString* failure = nullptr);

    // id: a collection variable id while the patch is defined, the position of the variable
    // among the inputs of a patches variable once it belongs to one.
    void setVar(int axis, int id, const QString& name);
    void setVarRef(int axis, int id);
    // The vertices, closed by repeating the first when the last differs from it.
    void setPolygon(int count, const double* x, const double* y);
    void setPolygon(int count, const float* x, const float* y);
    // The x vertices for axis 0, the y vertices for axis 1, null otherwise.
    const QVector<double>* polygonData(int axis) const;
    // Crossing test over the stored vertices: a point on a right-hand edge is inside, one on a
    // left-hand edge is not.
    bool isInside(double x, double y) const;

    QString path;
    QString xVarName;
    QString yVarName;
    // A note kept with the patch by view documents.
    QString comment;
    QVector<double> xs;
    QVector<double> ys;
    int xVarId = -1;
    int yVarId = -1;

private:
    template<typename T> void setVertices(int count, const T* x, const T* y);
};
