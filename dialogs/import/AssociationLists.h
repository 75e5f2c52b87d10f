#pragma once

#include <QChar>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

// The parts that the two association dialogs of an import share.
namespace AssociationLists {

// Puts marker in the row's first column (the rows start with a blank for it).
void setMarker(QListWidgetItem* item, QChar marker);
// A single-selection list in the list font whose long labels scroll rather than lose their units.
QListWidget* makeList(QWidget* parent, const char* name);
// A button that Return never presses by itself.
QPushButton* makeButton(const QString& text, QWidget* parent, const char* name);

} // namespace AssociationLists
