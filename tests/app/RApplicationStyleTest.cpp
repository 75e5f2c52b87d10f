#include "Shots.h"

#include "app/RApplicationStyle.h"

#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage drawn(const QIcon& icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QString styleName()
{
    return QApplication::style()->objectName();
}

} // namespace

// The extension buttons' icons are the base style's, in either direction, made once and made
// anew when the icon theme changes; every other icon is the base style's as it comes.
TEST(ApplicationStyle, KeepsTheExtensionIconsOfItsBaseStyle)
{
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(styleName()));
    ASSERT_NE(plain, nullptr);
    RApplicationStyle style(QStyleFactory::create(styleName()));
    for (const QStyle::StandardPixmap sp :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
            SCOPED_TRACE(int(sp) * 10 + int(direction));
            QStyleOption option;
            option.direction = direction;
            const QIcon kept = style.standardIcon(sp, &option);
            ASSERT_FALSE(kept.isNull());
            EXPECT_EQ(drawn(kept), drawn(plain->standardIcon(sp, &option)));
            EXPECT_EQ(style.standardIcon(sp, &option).cacheKey(), kept.cacheKey());
        }
    }
    EXPECT_NE(drawn(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)),
              drawn(style.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton)));

    const qint64 before = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).cacheKey();
    const QString theme = QIcon::themeName();
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    EXPECT_NE(style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).cacheKey(), before);
    QIcon::setThemeName(theme);

    for (const QStyle::StandardPixmap sp : {QStyle::SP_DialogOkButton, QStyle::SP_ArrowLeft, QStyle::SP_FileIcon})
        EXPECT_EQ(drawn(style.standardIcon(sp)), drawn(plain->standardIcon(sp))) << int(sp);
}

// Installed once over the application's style, under its name; a menu bar made then shows the
// extension icon of before.
TEST(ApplicationStyle, InstallsItselfOnceOverTheApplicationsStyle)
{
    const QString name = styleName();
    QMenuBar plainBar;
    const QImage plainExtension = drawn(plainBar.findChild<QToolButton*>()->icon());

    RApplicationStyle::install();
    auto* installed = qobject_cast<RApplicationStyle*>(QApplication::style());
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed->baseStyle()->objectName(), name);
    RApplicationStyle::install();
    EXPECT_EQ(QApplication::style(), installed);

    QMenuBar bar;
    const auto* extension = bar.findChild<QToolButton*>();
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(drawn(extension->icon()), plainExtension);
    // Too narrow for its menus, the bar shows the button.
    for (const char* title : {"File", "Collection", "View", "Import", "Export"})
        bar.addMenu(QLatin1String(title));
    bar.resize(120, bar.sizeHint().height());
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(extension->isVisible());
    saveShot(&bar, "menu-bar-extension.png");

    // The other tests of this program run under the plain style.
    QApplication::setStyle(QStyleFactory::create(name));
}
