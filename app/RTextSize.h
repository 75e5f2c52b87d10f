#pragma once

#include <QFont>

class QWidget;

// The text size of the program's widgets: every widget's font at one point size, widgets made
// later included. It is set through the application's fonts of widget classes, which widgets take
// as they are made, not through a style sheet, which would restyle and relayout every widget and
// draw each through the style-sheet style. A widget whose code gives its font a size of its own
// (the lists' small font) takes the text size at once, as under a sheet's size.
namespace RTextSize {

// Sets the size in points for the whole application; 0 or less gives back the platform's fonts.
// owner is remembered, so that only the one who set a size takes it back with release.
void setPointSize(int points, const void* owner);
// Gives back the platform's fonts when owner set the present size.
void release(const void* owner);
// The size set, 0 when none.
int pointSize();
// The application's font as the platform gives it, whatever size is set.
QFont platformFont();

} // namespace RTextSize
