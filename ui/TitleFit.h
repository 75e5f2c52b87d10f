#pragma once

#include <QString>

class QDialog;
class QMessageBox;
class QWidget;

// Window titles that the window manager's title bar shows whole: a short box or dialog is widened
// to its title, which the bar would otherwise cut ("Save Ca…s Image").

// The width a window needs for the title: the title in a bold face of the window's font, with room
// for the bar's icon and buttons.
int titleBarWidth(const QWidget* window, const QString& title);
// A message box at least that wide: a spacer under its contents, since the box sets its own size
// each time it is shown. Called once its texts and buttons are set.
void fitTitle(QMessageBox& box);
// A dialog at least that wide, as far as its maximum width lets it.
void widenToTitle(QDialog& dialog);
