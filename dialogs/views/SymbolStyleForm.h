#pragma once

#include <QString>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;
class RGObject;

// The pieces of form that the symbol, symbol-set and unit-arrow dialogs share, each widget under
// the object name its dialog gives it.

template<typename W> W* namedWidget(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A label with its accelerator text whose buddy is the widget.
QLabel* buddyLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy);
QCheckBox* namedCheckBox(QWidget* parent, const QString& text, const char* name, bool checked);
// A spin box min..max with the suffix and an empty prefix.
QSpinBox* namedSpinBox(QWidget* parent, const char* name, int min, int max, const QString& suffix);

// A group of one row: the first label and its widget, the second label and its widget.
QGroupBox* pairGroup(QWidget* parent, const QString& title, const char* name, QLabel* firstLabel, QWidget* first,
                     QLabel* secondLabel, QWidget* second);

// The display flags of a graphics object: "Pre-data plot" (checked while the object is drawn before
// the data), "Clip to window" and "Allow dragging", named "CheckBox1", clipName and "CheckBox3".
struct DisplayFlagBoxes
{
    QCheckBox* preData = nullptr;
    QCheckBox* clip = nullptr;
    QCheckBox* dragging = nullptr;

    // Checks the boxes from the object's flags.
    void show(const RGObject* object) const;
    // The three side by side before a stretch.
    QHBoxLayout* row() const;
};

DisplayFlagBoxes displayFlagBoxes(QWidget* parent, const char* clipName);

// Stores the value and counts a change where it differs.
template<typename T, typename U> void takeChange(T& stored, const U& value, int& changes)
{
    if (stored != value) {
        stored = value;
        ++changes;
    }
}

// The "Symbol" group: Type and Fill color in the first row, Size and Border color in the second,
// Border width under Border color. The size counts tenths of a millimetre.
struct SymbolStyleForm
{
    QGroupBox* group = nullptr;
    QComboBox* type = nullptr;
    QComboBox* fill = nullptr;
    QSpinBox* size = nullptr;
    QComboBox* border = nullptr;
    QComboBox* borderWidth = nullptr;
};

// The object names of the group and of its five editors, in the order of the struct.
struct SymbolStyleNames
{
    const char* group;
    const char* type;
    const char* fill;
    const char* size;
    const char* border;
    const char* borderWidth;
};

SymbolStyleForm symbolStyleGroup(QWidget* parent, const SymbolStyleNames& names);

// A sunken line, then OK (the default) and Cancel under the object names, answering accept and
// reject.
void closingButtons(QDialog* dialog, QBoxLayout* layout, const char* okName, const char* cancelName);

// A coordinate as the forms show it: 6 significant digits, the shorter of fixed and exponent notation.
QString coordinateText(double value);
// The number typed into the edit, in the C locale's syntax; false, and value unchanged, when the
// text is no number.
bool readNumber(const QLineEdit* edit, double& value);
