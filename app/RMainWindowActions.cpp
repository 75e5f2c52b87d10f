/*
 * Builds the window's actions and keeps them in actionTable, where an action's index is its
 * command id. createActions empties the table and fills it from the command rows and the
 * recent-files ids. Both newAction overloads that take shortcuts go through the one without, which
 * creates, connects and stores the action. The id also travels as the action's data, and
 * triggering it calls processMenuAction.
 */
#include "app/RMainWindow.h"

#include <QAction>
#include <QFont>

QAction* RMainWindow::action(int id) const
{
    if (id < 0 || id >= actionTable.size())
        return nullptr;
    return actionTable[id];
}

QAction* RMainWindow::newAction(int id, const QString& text, const QString& statusTip)
{
    if (id < 0 || id >= Commands::slotCount)
        return nullptr;
    if (actionTable.size() < Commands::slotCount)
        actionTable.resize(Commands::slotCount);
    // Deleting the old action takes it out of every menu and widget that showed it.
    delete actionTable[id];
    // The slot stays null until the new action is set up, so it doesn't hold the deleted pointer
    // meanwhile.
    actionTable[id] = nullptr;
    QAction* a = new QAction(text, this);
    a->setStatusTip(statusTip);
    a->setData(id);
    connect(a, &QAction::triggered, this, &RMainWindow::processMenuAction);
    actionTable[id] = a;
    return a;
}

QAction* RMainWindow::newAction(int id, const QString& text, const QKeySequence& key, const QString& statusTip,
                                Qt::ShortcutContext context)
{
    QAction* a = newAction(id, text, statusTip);
    if (a) {
        a->setShortcutContext(context);
        a->setShortcut(key);
    }
    return a;
}

QAction* RMainWindow::newAction(int id, const QString& text, const QList<QKeySequence>& keys, const QString& statusTip)
{
    QAction* a = newAction(id, text, statusTip);
    if (a) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setShortcuts(keys);
    }
    return a;
}

void RMainWindow::createActions()
{
    // Null slots let newAction's delete do nothing the first time round.
    actionTable.fill(nullptr, Commands::slotCount);
    for (const Commands::Row& row : Commands::rows()) {
        QAction* a = newAction(int(row.id), Commands::text(row), Commands::keySequences(row),
                               QString::fromUtf8(row.statusTip));
        if (row.flags & Commands::Bold) {
            QFont font = a->font();
            font.setWeight(QFont::Bold);
            a->setFont(font);
        }
    }
    // Their texts come with the recent-files menu.
    for (int id = Commands::recentFiles.first; id <= Commands::recentFiles.last; ++id)
        newAction(id, QString(), QKeySequence(), QStringLiteral("Opens the selected QEL collection or netCDF file."),
                  Qt::WindowShortcut);
}
