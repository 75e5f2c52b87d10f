#pragma once

#include <QIcon>

class QString;

// The icon of one of the program's PNG resources (a path such as ":/black_save.png"). It is read
// as PNG, without first asking every image plugin whether it knows the file, as an icon made from
// a file name does. The pixmap stays in Qt's pixmap cache under the resource's path alone: the
// resources are part of the program and do not change, so the view controls' icons, set again at
// every change of a view's state and at every start of a window, are neither decoded nor looked up
// again. The same icon as QIcon(path).
QIcon resourceIcon(const QString& path);
