#include "ui/RPixmapWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

namespace {

QSize parentSize(QWidget* parent)
{
    return parent ? parent->geometry().size() : QSize();
}

} // namespace

RPixmapWidget::RPixmapWidget(QWidget* parent) : QWidget(parent), parentWidget(parent)
{
    const QSize size = parentSize(parent);
    if (!size.isEmpty()) {
        picture = new QPixmap(size);
        if (picture->isNull()) {
            delete picture;
            picture = nullptr;
        } else {
            picture->fill(Qt::white);
        }
    }
    setGeometry(0, 0, size.width(), size.height());
}

RPixmapWidget::RPixmapWidget(QWidget* parent, const QString& path, bool scaleAlways)
    : QWidget(parent), parentWidget(parent)
{
    const QSize size = parentSize(parent);
    picture = new QPixmap(path);
    if (picture->isNull()) {
        delete picture;
        picture = nullptr;
    } else if (!size.isEmpty()
               && (scaleAlways || picture->width() > size.width() || picture->height() > size.height())) {
        *picture = picture->scaled(size, Qt::KeepAspectRatio, Qt::FastTransformation);
    }
    setGeometry(0, 0, size.width(), size.height());
}

RPixmapWidget::~RPixmapWidget()
{
    delete picture;
}

void RPixmapWidget::paintEvent(QPaintEvent*)
{
    if (!picture)
        return;
    QPainter painter(this);
    // Centred; a larger picture loses equal margins on both sides.
    painter.drawPixmap((width() - picture->width()) / 2, (height() - picture->height()) / 2, *picture);
}
