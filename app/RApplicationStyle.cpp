#include "app/RApplicationStyle.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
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

bool RApplicationStyle::plainFrameColor(const QStyleOption& option, const QWidget* widget, QRgb& color) const
{
    const qint64 palette = option.palette.cacheKey();
    const int state = int(option.state);
    for (const FrameLook& look : qAsConst(frameLooks))
        if (look.palette == palette && look.state == state) {
            color = look.color;
            return look.plain;
        }
    // The base style's frame drawn small: an outline of one colour around nothing.
    constexpr int side = 8;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // A copy of the option's own kind: a style may take a frame option for one.
        QStyleOptionFrame small;
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(&option))
            small = *frame;
        else
            static_cast<QStyleOption&>(small) = option;
        small.rect = QRect(0, 0, side, side);
        QPainter p(&image);
        baseStyle()->drawPrimitive(PE_Frame, &small, &p, widget);
    }
    FrameLook look;
    look.palette = palette;
    look.state = state;
    look.color = image.pixel(0, 0);
    look.plain = qAlpha(look.color) == 255;
    for (int y = 0; y < side && look.plain; ++y)
        for (int x = 0; x < side && look.plain; ++x) {
            const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            look.plain = image.pixel(x, y) == (edge ? look.color : QRgb(0));
        }
    if (frameLooks.size() >= 16)
        frameLooks.clear();
    frameLooks << look;
    color = look.color;
    return look.plain;
}

void RApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const
{
    // Only the base style whose frame is known to be such an outline at every size, on a painter
    // that fills whole pixels as it strokes them.
    QRgb color = 0;
    if (element == PE_Frame && option && painter && qobject_cast<const QLabel*>(widget)
        && baseStyle()->inherits("QFusionStyle") && option->rect.width() >= 2 && option->rect.height() >= 2
        && !painter->testRenderHint(QPainter::Antialiasing) && painter->opacity() == 1.0
        && painter->deviceTransform().type() <= QTransform::TxTranslate && plainFrameColor(*option, widget, color)) {
        const QRect r = option->rect;
        const QColor c = QColor::fromRgb(color);
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
        painter->fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), c);
        painter->fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), c);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}
