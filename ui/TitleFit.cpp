#include "ui/TitleFit.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include <algorithm>

int titleBarWidth(const QWidget* window, const QString& title)
{
    if (!window || title.isEmpty())
        return 0;
    QFont bold = window->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The bar's icon and its three buttons are each about a line high, with their spacing.
    return metrics.horizontalAdvance(title) + 6 * metrics.height();
}

void fitTitle(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int width = titleBarWidth(&box, box.windowTitle());
    if (!grid || width <= 0)
        return;
    grid->addItem(new QSpacerItem(width - grid->contentsMargins().left() - grid->contentsMargins().right(), 0,
                                  QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, std::max(grid->columnCount(), 1));
}

void widenToTitle(QDialog& dialog)
{
    const int width = std::min(titleBarWidth(&dialog, dialog.windowTitle()), dialog.maximumWidth());
    if (width > dialog.minimumWidth())
        dialog.setMinimumWidth(width);
    if (dialog.width() < width)
        dialog.resize(width, dialog.height());
}
