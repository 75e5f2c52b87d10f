#pragma once

#include "drawing/RTextRenderer.h"

#include <QDir>
#include <QFontDatabase>

#include <gtest/gtest.h>

// Label tests draw with Liberation Sans, metric-compatible with the Arial the renderer looks for,
// at a pinned scale factor, upright and of normal weight unless a test says otherwise.
inline RTextRenderer* labelRenderer()
{
    static const bool registered = [] {
        const QDir dir(QStringLiteral("/usr/share/fonts/truetype/liberation2"));
        bool any = false;
        for (const QString& name : dir.entryList({QStringLiteral("LiberationSans-*.ttf")}))
            any = QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0 || any;
        return any;
    }();
    EXPECT_TRUE(registered) << "Liberation Sans (fonts-liberation2) is not installed";
    RTextRenderer* renderer = RTextRenderer::instance();
    renderer->setNormalName(QStringLiteral("Liberation Sans"));
    renderer->setScaleFactor(1);
    renderer->setWeight(1);
    renderer->setItalic(false);
    renderer->setUnderline(false);
    renderer->setStrikeOut(false);
    return renderer;
}
