#include "derived/RPatch.h"

#include "util/Formatting.h"
#include "util/PlaneGeometry.h"
#include "util/RSaveFile.h"

#include <QFile>

#include <climits>

namespace {

// Patch files are short texts; anything larger is no patch file.
constexpr qint64 maxFileSize = 64 * 1024 * 1024;
// Name lines are read into a buffer of 200 bytes.
constexpr int maxNameLineBytes = 199;

QByteArray withoutLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The label behind the id of a variable line; empty when the line has no blank.
QString labelOf(QByteArray line)
{
    line = withoutLineEnd(line.left(maxNameLineBytes));
    QByteArray buffer = line;
    buffer.append('\0');
    const QByteArray stripped(tStrip(buffer.data()));
    const int blank = stripped.indexOf(' ');
    if (blank < 0)
        return QString();
    QByteArray rest = stripped.mid(blank + 1);
    rest.append('\0');
    return QString::fromUtf8(tStrip(rest.data()));
}

// The leading integer of a line, after blanks; false when there is none or it exceeds an int.
bool leadingCount(const QByteArray& line, long long& count)
{
    const QByteArray text = line.trimmed();
    int end = 0;
    if (end < text.size() && (text.at(end) == '-' || text.at(end) == '+'))
        ++end;
    const int digitsFrom = end;
    while (end < text.size() && text.at(end) >= '0' && text.at(end) <= '9')
        ++end;
    if (end == digitsFrom || end - digitsFrom > 10)
        return false;
    bool ok = false;
    count = text.left(end).toLongLong(&ok);
    return ok && count >= INT_MIN && count <= INT_MAX;
}

// The first two numbers of a vertex line, in single precision.
bool vertexOf(const QByteArray& line, float& x, float& y)
{
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2)
        return false;
    bool okX = false, okY = false;
    x = fields.at(0).toFloat(&okX);
    y = fields.at(1).toFloat(&okY);
    return okX && okY;
}

} // namespace

RPatch::RPatch(const QString& path)
{
    read(path);
}

bool RPatch::read(const QString& filePath)
{
    xVarId = -1;
    yVarId = -1;
    xs.clear();
    ys.clear();
    xVarName.clear();
    yVarName.clear();
    path.clear();

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3)
        return false;
    xVarName = labelOf(lines.at(0));
    yVarName = labelOf(lines.at(1));
    long long count = 0;
    if (!leadingCount(lines.at(2), count) || count < 0)
        return false;

    path = filePath;
    for (int i = 3; i < lines.size() && xs.size() < count; ++i) {
        float x = 0.0f, y = 0.0f;
        if (!vertexOf(lines.at(i), x, y))
            break;
        xs.append(x);
        ys.append(y);
    }
    return xs.size() == count;
}

bool RPatch::write(QString* failure) const
{
    QByteArray bytes;
    bytes += QByteArray::number(xVarId).rightJustified(2, ' ') + ' ' + xVarName.toUtf8() + '\n';
    bytes += QByteArray::number(yVarId).rightJustified(2, ' ') + ' ' + yVarName.toUtf8() + '\n';
    const int n = std::min(xs.size(), ys.size());
    bytes += QByteArray::number(n).rightJustified(2, ' ') + '\n';
    for (int i = 0; i < n; ++i)
        bytes += QByteArray::number(xs.at(i), 'f', 6) + ' ' + QByteArray::number(ys.at(i), 'f', 6) + '\n';

    return RSaveFile::writeFile(path, bytes, failure);
}

bool RPatch::write(const QString& filePath, QString* failure)
{
    path = filePath;
    return write(failure);
}

void RPatch::setVar(int axis, int id, const QString& name)
{
    setVarRef(axis, id);
    (axis == 0 ? xVarName : yVarName) = name;
}

void RPatch::setVarRef(int axis, int id)
{
    (axis == 0 ? xVarId : yVarId) = id;
}

template<typename T> void RPatch::setVertices(int count, const T* x, const T* y)
{
    xs.clear();
    ys.clear();
    if (count <= 0 || !x || !y)
        return;
    xs.reserve(count + 1);
    ys.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        xs.append(x[i]);
        ys.append(y[i]);
    }
    if (xs.last() != xs.first() || ys.last() != ys.first()) {
        xs.append(xs.first());
        ys.append(ys.first());
    }
}

void RPatch::setPolygon(int count, const double* x, const double* y)
{
    setVertices(count, x, y);
}

void RPatch::setPolygon(int count, const float* x, const float* y)
{
    setVertices(count, x, y);
}

const QVector<double>* RPatch::polygonData(int axis) const
{
    return axis == 0 ? &xs : axis == 1 ? &ys : nullptr;
}

bool RPatch::isInside(double x, double y) const
{
    return myPtInPolygon(xs.constData(), ys.constData(), std::min(xs.size(), ys.size()), x, y);
}
