#pragma once

#include <QIcon>
#include <QProxyStyle>

// The application's style: the platform's own, unchanged, except that the icons of the extension
// buttons are made once. Every menu bar makes such a button and asks the style for its icon, and
// Qt makes that icon from files, asking every image plugin about each; a main window started again
// in the same process would pay that every time.
class RApplicationStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of the style it stands for.
    explicit RApplicationStyle(QStyle* base);

    // Installs the style over the application's own, once; nothing when the application's style
    // cannot be made a second time by its name.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    struct Kept
    {
        QIcon icon;
        QString theme;
        bool made = false;
    };
    // Horizontal and vertical, left to right and right to left.
    mutable Kept extensionIcons[2][2];
};
