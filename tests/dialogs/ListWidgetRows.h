#pragma once

#include <QListWidget>
#include <QStringList>

// The texts of a list's rows, all of them or the selected ones, in row order.
inline QStringList listRows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

inline QStringList selectedListRows(const QListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            texts << list->item(i)->text();
    return texts;
}
