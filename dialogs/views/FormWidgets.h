#pragma once

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLatin1String>
#include <QString>
#include <QWidget>

// Pieces of the view dialogs' forms.

// A control of a form under its object name, by which the scripted answers of tests find it.
template<typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The named label of a control, whose "&" accelerator moves the focus to it.
inline QLabel* buddyLabel(QWidget* parent, const QString& text, const char* name, QWidget* buddy)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setBuddy(buddy);
    return label;
}

// A named box of numbers from minimum to maximum in steps, shown with the decimals and the suffix.
inline QDoubleSpinBox* doubleSpinBox(QWidget* parent, const char* name, double minimum, double maximum, double step,
                                     int decimals, const QString& suffix)
{
    auto* box = named(new QDoubleSpinBox(parent), name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setSuffix(suffix);
    return box;
}
