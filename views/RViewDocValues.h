#pragma once

#include "drawing/RProjector.h"
#include "drawing/RTextAlign.h"
#include "gobjects/RContour.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

class RMainWindowServices;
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

// Every "Contour" child of the element by its level, a later one replacing an earlier of the same
// level; levels that are no finite number are skipped.
QMap<double, RContourSpec> contourLevels(const QDomElement& contours);

// Codes that are no projection type read as linear.
RProjector::ProjectionType projectionType(int code);

// The palette file's name without folder and without anything from its first dot on.
QString paletteBaseName(const QString& palette);
// The file of a stored palette name ("DEFAULT" and empty: the default name), always in the palette
// folder of the main window; without one the default is the built-in palette (empty path).
QString palettePath(const QString& name, RMainWindowServices* mainWindow);

// Appends the comment that labels a variable element: the plain label, made a valid comment.
void appendLabelComment(QDomDocument& document, QDomElement& parent, const QString& label);

// Graphics-object values that a document or a graphics-object file may leave out or give wrongly.
// A coordinate equal to missing becomes the centre of the window's user domain on its axis.
void completePosition(const RWindow* window, double missing, double& x, double& y);
// A text alignment code outside the codes is centred.
RTextAlign::TA alignmentCode(int code);

// The text parameters of a macro variable: its file and expression, then the elevation grids a
// macro may look values up in (the program settings' "Gebco1File" and "Etopo2File" and the
// global grids of the user folder's "bathymetry/").
QVector<QString> macroTextParams(RMainWindowServices* mainWindow, const QString& file, const QString& expression);

} // namespace viewdoc
