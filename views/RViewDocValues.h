#pragma once

#include "drawing/RTextAlign.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QVector>

class RWindow;

// Value texts shared by the element writers and readers of view documents: doubles in 'g' with
// 6 significant digits, values along an axis with the axis's range precision, lists joined by ",".
namespace viewdoc {

constexpr int dfltDigits = 6;

inline QString number(double value, int digits = dfltDigits)
{
    return QString::number(value, 'g', digits);
}

inline QString flag(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

// max(6, the range precision of lo .. hi).
int rangeDigits(double lo, double hi);
// The range digits of the window's X or Y user range; 6 without a window.
int axisDigits(const RWindow* window, bool yAxis);
inline int xDigits(const RWindow* window)
{
    return axisDigits(window, false);
}
inline int yDigits(const RWindow* window)
{
    return axisDigits(window, true);
}

QString joined(const QVector<int>& values);
QString joined(const double* values, int n, int digits);
// Parts split at "," keeping empty ones; each read as a plain integer, 0 when it is none.
QVector<int> plainInts(const QString& text);
// Parts split at "," keeping empty ones; each read as a double, 0 when it is none.
QVector<double> doubles(const QString& text);

// A "Symbol" element of a window's station or sample symbols.
QDomElement symbolElement(QDomDocument& document, int type, int color, double size, double smallSize);

// Appends the comment that labels a variable element: the plain label, made a valid comment.
void appendLabelComment(QDomDocument& document, QDomElement& parent, const QString& label);

// Graphics-object values that a document or a graphics-object file may leave out or give wrongly.
// A coordinate equal to missing becomes the centre of the window's user domain on its axis.
void completePosition(const RWindow* window, double missing, double& x, double& y);
// A text alignment code outside the codes is centred.
RTextAlign::TA alignmentCode(int code);

} // namespace viewdoc
