/*
 * Sets up the application's style when it is built, then looks at each event ahead of
 * QApplication. A file-open request ends here, whether or not a window takes the file; other
 * events go on to the base class.
 */
#include "app/Mac_QApplication.h"

#include "app/RApplicationStyle.h"
#include "app/RMainWindow.h"
#include "util/AppStatus.h"

#include <QFileOpenEvent>

Mac_QApplication::Mac_QApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    RApplicationStyle::install();
}

bool Mac_QApplication::event(QEvent* event)
{
    return fileOpenEvent(event) || QApplication::event(event);
}

bool Mac_QApplication::fileOpenEvent(QEvent* event)
{
    // Only this type makes the cast below valid.
    if (event->type() != QEvent::FileOpen)
        return false;
    const QString path = static_cast<QFileOpenEvent*>(event)->file();
    const AppStatus& status = *AppStatus::instance();
    // Busy, zooming or in layout mode: the desktop's request is dropped.
    if (status != AppStatus::NoCollection && status != AppStatus::Ready)
        return true;
    RMainWindow* window = RMainWindow::existing();
    if (window && window->collectionManager() && RMainWindow::isAcceptableCollectionFileType(path))
        window->openCollectionFile(path, QString(), QEL::ReadWrite);
    return true;
}
