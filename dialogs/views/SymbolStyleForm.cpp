#include "dialogs/views/SymbolStyleForm.h"

#include "gobjects/RGObject.h"
#include "ui/ButtonRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>

#include <cmath>

QLabel* buddyLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
}

QCheckBox* namedCheckBox(QWidget* parent, const QString& text, const char* name, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

QSpinBox* namedSpinBox(QWidget* parent, const char* name, int min, int max, const QString& suffix)
{
    auto* box = namedWidget<QSpinBox>(parent, name);
    box->setRange(min, max);
    box->setSuffix(suffix);
    box->setPrefix(QString());
    return box;
}

QGroupBox* pairGroup(QWidget* parent, const QString& title, const char* name, QLabel* firstLabel, QWidget* first,
                     QLabel* secondLabel, QWidget* second)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(group);
    row->addWidget(firstLabel);
    row->addWidget(first, 1);
    row->addWidget(secondLabel);
    row->addWidget(second, 1);
    return group;
}

void DisplayFlagBoxes::show(const RGObject* object) const
{
    preData->setChecked(!object->postData);
    clip->setChecked(object->clipping);
    dragging->setChecked(object->dragging);
}

QHBoxLayout* DisplayFlagBoxes::row() const
{
    auto* layout = new QHBoxLayout;
    for (QCheckBox* box : {preData, clip, dragging})
        layout->addWidget(box);
    layout->addStretch();
    return layout;
}

DisplayFlagBoxes displayFlagBoxes(QWidget* parent, const char* clipName)
{
    DisplayFlagBoxes boxes;
    boxes.preData = namedCheckBox(parent, QStringLiteral("Pre-data plot"), "CheckBox1", false);
    boxes.clip = namedCheckBox(parent, QStringLiteral("Clip to window"), clipName, false);
    boxes.dragging = namedCheckBox(parent, QStringLiteral("Allow dragging"), "CheckBox3", false);
    return boxes;
}

SymbolStyleForm symbolStyleGroup(QWidget* parent, const SymbolStyleNames& names)
{
    SymbolStyleForm form;
    form.group = new QGroupBox(QStringLiteral("Symbol"), parent);
    form.group->setObjectName(QLatin1String(names.group));
    QGroupBox* g = form.group;
    form.type = namedWidget<QComboBox>(g, names.type);
    form.fill = namedWidget<QComboBox>(g, names.fill);
    form.size = namedSpinBox(g, names.size, 1, 999, QStringLiteral("  [.1 mm]"));
    form.border = namedWidget<QComboBox>(g, names.border);
    form.borderWidth = namedWidget<QComboBox>(g, names.borderWidth);
    auto* grid = new QGridLayout(g);
    grid->addWidget(buddyLabel(g, QStringLiteral("&Type:"), "TextLabel3", form.type), 0, 0);
    grid->addWidget(form.type, 0, 1);
    grid->addWidget(buddyLabel(g, QStringLiteral("&Fill color:"), "TextLabel3_4", form.fill), 0, 2);
    grid->addWidget(form.fill, 0, 3);
    grid->addWidget(buddyLabel(g, QStringLiteral("&Size:"), "TextLabel3_3", form.size), 1, 0);
    grid->addWidget(form.size, 1, 1);
    grid->addWidget(buddyLabel(g, QStringLiteral("Border color:"), "TextLabel3_5", form.border), 1, 2);
    grid->addWidget(form.border, 1, 3);
    grid->addWidget(buddyLabel(g, QStringLiteral("Border &width:"), "TextLabel3_5_2", form.borderWidth), 2, 2);
    grid->addWidget(form.borderWidth, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return form;
}

void closingButtons(QDialog* dialog, QBoxLayout* layout, const char* okName, const char* cancelName)
{
    const ButtonRow row = separatedOkCancelRow(dialog, layout);
    row.ok->setObjectName(QLatin1String(okName));
    row.cancel->setObjectName(QLatin1String(cancelName));
}

QString coordinateText(double value)
{
    return QString::number(value, 'g', 6);
}

bool readNumber(const QLineEdit* edit, double& value)
{
    bool ok = false;
    const double read = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}
