#include "app/RResourceIcon.h"

#include <QPixmap>
#include <QString>

QIcon resourceIcon(const QString& path)
{
    const QPixmap pixmap(path, "PNG");
    // A resource that cannot be read gives the icon a file name gives (not null, without pixmaps).
    return pixmap.isNull() ? QIcon(path) : QIcon(pixmap);
}
