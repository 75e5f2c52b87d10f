#include "Shots.h"

#include "app/RApplicationStyle.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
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

// A framed label's outline, filled instead of stroked, has the base style's pixels: at every size,
// in every palette and state, over any background; what is not such an outline the base style draws.
TEST(ApplicationStyle, FramesOfLabelsHaveTheBaseStylesPixels)
{
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(styleName()));
    ASSERT_NE(plain, nullptr);
    RApplicationStyle style(QStyleFactory::create(styleName()));
    QLabel label;
    QPalette tinted = label.palette();
    tinted.setColor(QPalette::Window, QColor(30, 120, 200));
    QPalette translucent = label.palette();
    translucent.setColor(QPalette::Window, QColor(30, 120, 200, 90));
    const struct
    {
        const char* what;
        QPalette palette;
        QStyle::State state;
    } looks[] = {{"default", label.palette(), QStyle::State_Enabled},
                 {"disabled", label.palette(), QStyle::State_None},
                 {"tinted", tinted, QStyle::State_Enabled | QStyle::State_HasFocus},
                 {"translucent", translucent, QStyle::State_Enabled}};
    const QSize sizes[] = {{2, 2}, {3, 7}, {8, 8}, {41, 19}, {300, 22}, {1, 10}, {10, 1}};
    for (const auto& look : looks)
        for (const QSize& size : sizes)
            for (const QColor& background : {QColor(Qt::white), QColor(Qt::transparent), QColor(200, 10, 10)}) {
                SCOPED_TRACE(QStringLiteral("%1 %2x%3 on %4")
                                 .arg(QLatin1String(look.what))
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(background.name(QColor::HexArgb))
                                 .toStdString());
                QStyleOptionFrame option;
                option.initFrom(&label);
                option.palette = look.palette;
                option.state = look.state;
                option.rect = QRect(QPoint(3, 2), size);
                QImage mine(size + QSize(6, 4), QImage::Format_ARGB32_Premultiplied);
                mine.fill(background);
                QImage theirs = mine;
                {
                    QPainter p(&mine);
                    style.drawPrimitive(QStyle::PE_Frame, &option, &p, &label);
                }
                {
                    QPainter p(&theirs);
                    plain->drawPrimitive(QStyle::PE_Frame, &option, &p, &label);
                }
                EXPECT_EQ(mine, theirs);
            }

    // A status pane as shown, under either style.
    QLabel pane(QStringLiteral("Choose File>Open to open or File>New to create a collection."));
    pane.setFrameStyle(QFrame::StyledPanel);
    pane.resize(420, 24);
    pane.setStyle(plain.get());
    const QImage before = pane.grab().toImage();
    pane.setStyle(&style);
    EXPECT_EQ(pane.grab().toImage(), before);
    saveShot(&pane, "status-pane-frame.png");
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
