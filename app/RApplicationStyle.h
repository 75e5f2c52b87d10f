#pragma once

#include <QIcon>
#include <QProxyStyle>
#include <QVector>

// The application's style: the platform's own, unchanged, except that the icons of the extension
// buttons are made once. Every menu bar makes such a button and asks the style for its icon, and
// Qt makes that icon from files, asking every image plugin about each; a main window started again
// in the same process would pay that every time. A framed label's plain outline, which it draws
// again with every new text (the status panes with every move of the mouse), is filled in the
// colour the base style draws it with: the base style strokes it pixel by pixel.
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
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    // The colour of the base style's frame for the option's palette and state when that frame is a
    // plain opaque outline of one pixel; nothing otherwise.
    bool plainFrameColor(const QStyleOption& option, const QWidget* widget, QRgb& color) const;
    struct FrameLook
    {
        qint64 palette = 0;
        int state = 0;
        bool plain = false;
        QRgb color = 0;
    };
    mutable QVector<FrameLook> frameLooks;

    struct Kept
    {
        QIcon icon;
        QString theme;
        bool made = false;
    };
    // Horizontal and vertical, left to right and right to left.
    mutable Kept extensionIcons[2][2];
};
