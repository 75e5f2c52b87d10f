#pragma once

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Pictures of what a test shows, for people to look at. They are written only where
// QUELARA_SHOTS_DIR names a folder, so that an ordinary test run leaves no files behind; false only
// when a wanted picture could not be written.
inline bool saveShot(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUELARA_SHOTS_DIR");
    if (folder.isEmpty())
        return true;
    const QString path = QDir(folder).filePath(name);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path);
}

inline bool saveShot(const QPixmap& pixmap, const QString& name)
{
    return saveShot(pixmap.toImage(), name);
}

inline bool saveShot(QWidget* widget, const QString& name)
{
    return saveShot(widget->grab().toImage(), name);
}

inline bool saveShot(QWidget& widget, const QString& name)
{
    return saveShot(&widget, name);
}
