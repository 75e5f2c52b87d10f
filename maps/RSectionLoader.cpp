#include "maps/RSectionLoader.h"

#include "util/host/RMainWindowServices.h"
#include "dialogs/views/DlgSectionProp.h"
#include "drawing/RDrawingSurface.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>

RSectionLoader* RSectionLoader::secLoader = nullptr;

namespace {

constexpr int maxClickedPoints = 100;

} // namespace

RSectionLoader::RSectionLoader(RMainWindowServices* window, RSection* target) : mainWindow(window), section(target) { }

RSectionLoader::~RSectionLoader()
{
    if (!tmpFile.isEmpty())
        QFile::remove(tmpFile);
    if (secLoader == this)
        secLoader = nullptr;
}

int RSectionLoader::load(RMainWindowServices* mainWindow, RSection* section, const QString& path, bool interactive)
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
            // Into the capture picture: the display picture keeps its one painter, the canvas's.
            map->capture(canvas->capturePixmap(), nullptr);
            canvas->highlightCurrent = false;
            canvas->refresh();
        }
    }
    QPainter* painter = canvas ? canvas->painter() : nullptr;
    // A painter that could not begin draws nothing and must reach no tool.
    if (painter && !painter->isActive())
        painter = nullptr;
    if (map && painter)
        map->paintMW(painter, canvas->capturePixmap());
    RMainWindowServices::CanvasTool tool;
    tool.widget = canvas ? canvas->widget() : nullptr;
    tool.window = map;
    tool.picture = canvas ? canvas->displayPixmap() : nullptr;
    tool.painter = painter;
    const QList<QLabel*> labels = mainWindow->statusLabels();
    if (labels.size() >= 2) {
        tool.instructions = labels.at(0);
        tool.coordinates = labels.at(1);
        tool.xDecimals = tool.yDecimals = 3;
    }
    tool.receiver = this;
    mainWindow->startPointGetter(tool, xs.data(), ys.data(), maxClickedPoints, map ? map->plotRect : QRect(), false,
                                 12, 90, [this](QObject* from, double* x, double* y, int n) {
                                     setSection(from, x, y, n);
                                 });
    return 0;
}

void RSectionLoader::setSection(QObject*, double* lon, double* lat, int n)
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
