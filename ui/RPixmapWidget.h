#pragma once

#include <QWidget>

class QPixmap;

// One picture centred in the frame it fills: a picture file, or an empty white picture of the
// frame's size that its owner draws into.
class RPixmapWidget : public QWidget
{
    Q_OBJECT
public:
    // An empty white picture of the parent's size.
    explicit RPixmapWidget(QWidget* parent);
    // The picture of the file, scaled down to the parent keeping its aspect ratio when larger, or
    // always with scaleAlways. A file that cannot be read leaves the widget without a picture.
    RPixmapWidget(QWidget* parent, const QString& path, bool scaleAlways);
    ~RPixmapWidget() override;
    RPixmapWidget(const RPixmapWidget&) = delete;
    RPixmapWidget& operator=(const RPixmapWidget&) = delete;

    // Owners may draw into it; null when none could be made or loaded.
    QPixmap* pixmap() const { return picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* parentWidget;
    QPixmap* picture = nullptr;
};
