#pragma once

#include "app/RCanvas.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// An offscreen canvas whose picture is not one colour, and the events of a user on it.
struct CanvasBoard
{
    explicit CanvasBoard(int width = 1000, int height = 800) : canvas(nullptr, width, height)
    {
        QPainter* p = canvas.painter();
        for (int y = 0; y < height; y += 16) {
            for (int x = 0; x < width; x += 16)
                p->fillRect(QRect(x, y, 16, 16), QColor((x * 3) % 256, (y * 5) % 256, ((x + y) / 4) % 256));
        }
        before = picture();
    }
    QImage picture() { return canvas.displayPixmap()->toImage(); }
    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, button, held, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &event);
    }
    void click(const QPointF& at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, at, button, button);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    void move(const QPointF& at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // Pressed at from, moved in steps to to with the left button held, released there.
    void drag(const QPointF& from, const QPointF& to, int steps = 4)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void doubleClick(const QPointF& at)
    {
        click(at);
        mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    void key(int code)
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &release);
    }

    RCanvas canvas;
    QImage before;
};
