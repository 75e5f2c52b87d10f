#pragma once

#include <QLatin1String>
#include <QWidget>

// A control of a form under its object name, by which the scripted answers of tests find it.
template<typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
