#include "app/RResourceIcon.h"

#include <QPixmap>
#include <QPixmapCache>
#include <QString>

QIcon resourceIcon(const QString& path)
{
    // A key of its own: a pixmap loaded by file name is keyed with the file's time and size, which
    // a resource does not need asked for.
    const QString key = QStringLiteral("quelara-resource:") + path;
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap) && pixmap.load(path, "PNG"))
        QPixmapCache::insert(key, pixmap);
    // A resource that cannot be read gives the icon a file name gives (not null, without pixmaps).
    return pixmap.isNull() ? QIcon(path) : QIcon(pixmap);
}
