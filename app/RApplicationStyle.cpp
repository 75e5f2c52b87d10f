#include "app/RApplicationStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

RApplicationStyle::RApplicationStyle(QStyle* base) : QProxyStyle(base) { }

void RApplicationStyle::install()
{
    QStyle* current = QApplication::style();
    if (!current || qobject_cast<RApplicationStyle*>(current))
        return;
    // The style the application chose (its platform's, or the one asked for by "-style"), made anew
    // for the proxy to own.
    QStyle* base = QStyleFactory::create(current->objectName());
    if (!base)
        return;
    QApplication::setStyle(new RApplicationStyle(base));
}

QIcon RApplicationStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                      const QWidget* widget) const
{
    const bool horizontal = standardIcon == SP_ToolBarHorizontalExtensionButton;
    if (!horizontal && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // The icon depends on the direction of the option or, without one, of the application; an icon
    // theme set later makes it anew.
    const bool rightToLeft = option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
    Kept& kept = extensionIcons[horizontal ? 0 : 1][rightToLeft ? 1 : 0];
    const QString theme = QIcon::themeName();
    if (!kept.made || kept.theme != theme) {
        kept.icon = QProxyStyle::standardIcon(standardIcon, option, widget);
        kept.theme = theme;
        kept.made = true;
    }
    return kept.icon;
}
