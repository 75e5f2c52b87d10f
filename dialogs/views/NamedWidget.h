#pragma once

#include <QLabel>
#include <QLatin1String>
#include <QString>
#include <QWidget>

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
