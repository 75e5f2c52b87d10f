/*
 * Rewrites row markers in place and builds lists and buttons with shared settings and an object
 * name.
 */
#include "dialogs/import/AssociationLists.h"

#include "ui/ListFont.h"

#include <QListWidget>
#include <QPushButton>

namespace AssociationLists {

void setMarker(QListWidgetItem* item, QChar marker)
{
    QString text = item->text();
    // An empty row has no first column to overwrite. A row already showing the marker is left
    // alone, which spares the list a needless change signal.
    if (text.isEmpty() || text.at(0) == marker)
        return;
    text[0] = marker;
    item->setText(text);
}

QListWidget* makeList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setFont(listFont());
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setTextElideMode(Qt::ElideNone);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return list;
}

QPushButton* makeButton(const QString& text, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace AssociationLists
