#include "maps/RSectionLoader.h"

#include "app/RDerivedVarServices.h"
#include "dialogs/views/DlgSectionProp.h"
#include "drawing/RDrawingSurface.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "ui/RPointGetter.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>

RSectionLoader* RSectionLoader::secLoader = nullptr;

namespace {

constexpr int maxClickedPoints = 100;

} // namespace

RSectionLoader::RSectionLoader(RDerivedVarServices* window, RSection* target) : mainWindow(window), section(target) { }

RSectionLoader::~RSectionLoader()
{
    if (!tmpFile.isEmpty())
        QFile::remove(tmpFile);
    if (secLoader == this)
        secLoader = nullptr;
}

int RSectionLoader::load(RDerivedVarServices* mainWindow, RSection* section, const QString& path, bool interactive)
{
    // A second load would overwrite the first one's copy of the previous section.
    if (!mainWindow || !section || secLoader)
        return 2;
    secLoader = new RSectionLoader(mainWindow, section);
    const int result = secLoader->doLoad(path, interactive);
    if (result != 0) {
        delete secLoader;
        secLoader = nullptr;
    }
    return result;
}

bool RSectionLoader::restorePrevious()
{
    if (tmpFile.isEmpty() || !section->read(tmpFile))
        return false;
    section->storedFilePath = previousPath;
    section->modified = previousModified;
    return true;
}

int RSectionLoader::doLoad(const QString& path, bool interactive)
{
    const QString tmpDir = mainWindow->tmpDirPath();
    tmpFile = tmpDir.isEmpty() ? QString() : QDir(tmpDir).filePath(QStringLiteral("QEL_tmp_section.sec"));
    previousPath = section->storedFilePath;
    previousModified = section->modified;
    if (!tmpFile.isEmpty() && !section->write(tmpFile))
        tmpFile.clear();
    section->clear();
    if (section->read(path))
        return 1;
    if (!interactive)
        return restorePrevious() ? 2 : 3;

    xs.assign(maxClickedPoints, 0.0);
    ys.assign(maxClickedPoints, 0.0);
    RMapWindow* map = section->owner();
    RDrawingSurface* canvas = mainWindow->canvas();
    if (map && mainWindow->isMaximized()) {
        // A larger map to click on.
        map->geometryBB(savedXLength, savedXOffset, savedYLength, savedYOffset);
        map->setGeometryBB(24, 2, 17, 2.5);
        map->updateGeographicMap();
        if (canvas) {
            canvas->endPainting();
            canvas->erase();
            map->erase();
            map->capture(canvas->displayPixmap(), nullptr);
            canvas->highlightCurrent = false;
            canvas->refresh();
        }
    }
    QPainter* painter = canvas ? canvas->painter() : nullptr;
    if (map && painter)
        map->paintMW(painter, canvas->displayPixmap());
    RPointGetter* getter
        = RPointGetter::instance(canvas ? canvas->widget() : nullptr, map, xs.data(), ys.data(), maxClickedPoints, 0,
                                 canvas ? canvas->displayPixmap() : nullptr, painter, map ? map->plotRect : QRect(),
                                 AppStatus::PickingPoints, false, 12, 90);
    connect(getter, &RPointGetter::gotPoints, this, &RSectionLoader::setSection);
    const QList<QLabel*> labels = mainWindow->statusLabels();
    if (labels.size() >= 2)
        getter->setNotifier(labels.at(0), labels.at(1), 3, 3);
    return 0;
}

void RSectionLoader::setSection(RPointGetter*, double* lon, double* lat, int n)
{
    bool accepted = false;
    if (n > 1) {
        section->setDefaultProperties();
        section->defineSection(lon, lat, n);
        DlgSectionProp dialog(mainWindow, section, &accepted);
        dialog.exec();
    }
    RMapWindow* map = section->owner();
    if (map && savedXLength > 0 && savedYLength > 0) {
        map->setGeometryBB(savedXLength, savedXOffset, savedYLength, savedYOffset);
        map->updateGeographicMap();
        map->erase();
        if (RDrawingSurface* canvas = mainWindow->canvas()) {
            canvas->highlightCurrent = true;
            canvas->refresh();
        }
        savedXLength = savedXOffset = savedYLength = savedYOffset = 0;
    }
    if (!accepted) {
        section->clear();
        if (!tmpFile.isEmpty())
            accepted = !restorePrevious();
    }
    xs.clear();
    ys.clear();
    RView* view = map && map->view ? map->view : mainWindow->currentView();
    if (view)
        view->finishSectionAction(accepted, section->defined, section->defined);
    finished();
}

void RSectionLoader::finished()
{
    // The tool that called is still emitting: the loader goes once control is back in the loop.
    if (!tmpFile.isEmpty())
        QFile::remove(tmpFile);
    tmpFile.clear();
    if (secLoader == this)
        secLoader = nullptr;
    deleteLater();
}
