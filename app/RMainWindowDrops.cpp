// Files dragged onto the window: collections and netCDF files open, data files are imported and
// command files run, the last two after the drop has returned.

#include "app/RCanvas.h"
#include "app/RMainWindow.h"

#include "collops/RCollection.h"
#include "import/RImporter.h"
#include "manager/RCollectionManager.h"
#include "util/AppStatus.h"
#include "util/RFileType.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <functional>

namespace {

QString firstLocalPath(const QMimeData* data)
{
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list")))
        return QString();
    const QList<QUrl> urls = data->urls();
    return urls.isEmpty() ? QString() : urls.first().toLocalFile();
}

// A long operation processes events through its progress display: a drop then would close the
// collection under it or start an import inside the running one.
bool dropsAllowed()
{
    const AppStatus& status = *AppStatus::instance();
    return status == AppStatus::NoCollection || status == AppStatus::Ready;
}

} // namespace

bool RMainWindow::isAcceptableFileType(const QString& path)
{
    if (path.isEmpty())
        return false;
    const RFileType type(path);
    if (isAcceptableCollectionFileType(path))
        return true;
    RCollection* open = collection();
    if (open && open->currentAccessMode() != QEL::ReadWrite)
        return false;
    return importActionIdFromFileType(type) != -1 || type.is(RFileType::CMD);
}

int RMainWindow::importActionIdFromFileType(const RFileType& type)
{
    return RImporter::importActionForFileType(type);
}

void RMainWindow::doDataImport(int actionId, const QStringList& files)
{
    if (files.isEmpty())
        return;
    RImporter importer(this, actionId, QString());
    importer.importData(files);
}

void RMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (dropsAllowed() && isAcceptableFileType(firstLocalPath(event->mimeData())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RMainWindow::dropEvent(QDropEvent* event)
{
    const QString path = firstLocalPath(event->mimeData());
    // Posted after the pass of events below, so that they run once the drop has returned.
    std::function<void()> request;
    if (!dropsAllowed() || !isAcceptableFileType(path)) {
        event->ignore();
    } else {
        if (event->proposedAction() == Qt::CopyAction) {
            event->acceptProposedAction();
        } else {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        }
        const RFileType type(path);
        if (isAcceptableCollectionFileType(path)) {
            if (manager)
                manager->openCollection(path, QString(), QEL::ReadWrite);
        } else if (type.is(RFileType::CMD)) {
            request = [this, path] { emit processCommandFileRequested(path); };
        } else {
            QStringList files;
            for (const QUrl& url : event->mimeData()->urls())
                files << url.toLocalFile();
            const int action = importActionIdFromFileType(type);
            if (action != -1)
                request = [this, action, files] { emit importRequested(action, files); };
        }
    }
    if (canvasPtr)
        canvasPtr->setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();
    if (request)
        request();
}
