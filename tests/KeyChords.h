#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Keys held together as a keyboard gives them, one press or release at a time: to a widget as
// QTest's key clicks reach it (the shortcut override first), or to a window through the window
// system's key handling, where shortcuts are found as on a screen.
namespace keychords {

inline void keyEvent(QWidget* target, bool press, int key, Qt::KeyboardModifiers mods)
{
    QTest::simulateEvent(target, press, key, mods, QString(), false);
}

inline void keyEvent(QWindow* target, bool press, int key, Qt::KeyboardModifiers mods)
{
    qt_handleKeyEvent(target, press ? QEvent::KeyPress : QEvent::KeyRelease, key, mods, QString(), false, 1);
    QApplication::processEvents();
}

// The modifier down, the key down, then both let go: the key first (its release still carries the
// modifier) or, as many type it, the modifier first (the key's release then carries none).
template<typename Target> void typeChord(Target* target, int key, Qt::KeyboardModifiers mods, bool modifierFirst)
{
    if (mods == Qt::NoModifier) {
        keyEvent(target, true, key, mods);
        keyEvent(target, false, key, mods);
        return;
    }
    const int modifierKey = mods & Qt::AltModifier       ? Qt::Key_Alt
                          : mods & Qt::ControlModifier ? Qt::Key_Control
                                                       : Qt::Key_Shift;
    keyEvent(target, true, modifierKey, Qt::NoModifier);
    keyEvent(target, true, key, mods);
    if (modifierFirst) {
        keyEvent(target, false, modifierKey, mods);
        keyEvent(target, false, key, Qt::NoModifier);
    } else {
        keyEvent(target, false, key, mods);
        keyEvent(target, false, modifierKey, mods);
    }
}

} // namespace keychords
