/*
 * Remembers the painter's antialiasing hint, changes it only if it differs from the one asked for,
 * and touches the painter at the end only after such a change.
 */
#include "drawing/RAaSwitcher.h"

#include <QPainter>

RAaSwitcher::RAaSwitcher(QPainter* painter, bool on)
{
    doSwitch(painter, on);
}

RAaSwitcher::~RAaSwitcher()
{
    if (painter && switched)
        painter->setRenderHint(QPainter::Antialiasing, found);
}

void RAaSwitcher::doSwitch(QPainter* painter, bool on)
{
    this->painter = painter;
    if (!painter)
        return;
    found = painter->testRenderHint(QPainter::Antialiasing);
    if (found != on) {
        painter->setRenderHint(QPainter::Antialiasing, on);
        switched = true;
    }
}
