// Exports of a view: images and EPS files of the canvas, the map or a data window group, the
// interrupted world map, the page stamp and window pictures; the numbers of the data windows as
// gridding files (with the scene files of the 3-D viewer) and the isosurface values as a spreadsheet.

#include "views/RView.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "datawindows/RValidStatSet.h"
#include "derived/RIsoVariable.h"
#include "dialogs/settings/DlgPSSettings.h"
#include "dialogs/settings/DlgResolution.h"
#include "drawing/DrawingGeometry.h"
#include "drawing/ImageFiles.h"
#include "drawing/RClipSwitcher.h"
#include "drawing/RDrawingSurface.h"
#include "drawing/RPostscript.h"
#include "drawing/RWindowRedirector.h"
#include "maps/RGeographicMap.h"
#include "maps/RInterruptedMap.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/GeoHelpers.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"
#include "util/System.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <memory>

namespace {

const QString exportTitle = QStringLiteral("Exporting Window Data") + QChar(0x2026);

// The border around the canvas, in cm of the screen, that an image export's picture has for labels.
constexpr double exportMarginCm = 3.0;

// Highlighting of the current station off while an export draws, on again on every way out, with
// the canvas composed again in full.
class HighlightPause
{
public:
    explicit HighlightPause(RView* view) : view(view)
    {
        if (RDrawingSurface* canvas = view->canvas()) {
            canvas->highlightCurrent = false;
            canvas->refresh();
        }
    }
    HighlightPause(const HighlightPause&) = delete;
    HighlightPause& operator=(const HighlightPause&) = delete;
    ~HighlightPause()
    {
        if (RDrawingSurface* canvas = view->canvas()) {
            canvas->highlightCurrent = true;
            canvas->refresh();
        }
        view->paintToCanvas(-1);
    }

private:
    RView* view;
};

// The application status 512 for the time of an export.
class PrintingStatus
{
public:
    PrintingStatus() : previous(AppStatus::instance()->setAppStatus(AppStatus::Printing)) { }
    PrintingStatus(const PrintingStatus&) = delete;
    PrintingStatus& operator=(const PrintingStatus&) = delete;
    ~PrintingStatus() { AppStatus::instance()->setAppStatus(previous); }

private:
    AppStatus::ID previous;
};

// A level of the progress reporter, removed when it goes; nothing without a reporter.
class ProgressSteps
{
public:
    ProgressSteps(RProgress* progress, RProgress::Task task, int steps) : progress(progress)
    {
        if (progress)
            level = progress->pushLevel(task, steps, 1.0);
    }
    ProgressSteps(const ProgressSteps&) = delete;
    ProgressSteps& operator=(const ProgressSteps&) = delete;
    ~ProgressSteps()
    {
        if (progress && level > 0)
            progress->deleteLevel(level);
    }
    // Whether the user asked to abort.
    bool step()
    {
        if (!progress || level <= 0)
            return false;
        return progress->increment(false) || progress->isAborted();
    }
    bool isActive() const { return progress && level > 0; }

private:
    RProgress* progress;
    int level = 0;
};

// A window's rectangle as a graphics object of the canvas, put back when it goes: drawing at an
// export's scale sets it, and the screen's composition and later exports would take it up.
class ObjectRectKeeper
{
public:
    explicit ObjectRectKeeper(RGObject* object) : object(object), saved(object->boundingRect) { }
    ObjectRectKeeper(const ObjectRectKeeper&) = delete;
    ObjectRectKeeper& operator=(const ObjectRectKeeper&) = delete;
    ~ObjectRectKeeper() { object->boundingRect = saved; }
    // The rectangle of the screen's composition; invalid when the window was never shown.
    QRect savedRect() const { return saved; }

private:
    RGObject* object;
    QRect saved;
};

void unite(QRect& united, const QRect& rect)
{
    if (rect.isValid())
        united = united.isValid() ? united.united(rect) : rect;
}

// Text written into one tab-separated field: tabs and line breaks would make new fields or lines.
QString singleField(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

QByteArray local8(const QString& text)
{
    return singleField(text).toLocal8Bit();
}

// Numbers formatted as C's printf does, whatever the locale.
QByteArray printf8(const char* format, double a)
{
    return QString::asprintf(format, a).toLatin1();
}

QString userAtHost()
{
    return userName() + QLatin1Char('@') + hostName();
}

} // namespace

QString RView::exportDescription() const
{
    RMainWindowServices* main = mainWindow ? mainWindow : RMainWindowServices::installed();
    const QString identifier
        = main ? main->appIdentifierString(true, true, true, true) : QCoreApplication::applicationName();
    const QDateTime now = main ? main->currentDateTime() : QDateTime::currentDateTime();
    return QStringLiteral("Created by %1 on %2").arg(identifier, QLocale::c().toString(now.date(), "d. MMM yyyy"));
}

bool RView::isUnattended() const
{
    return mainWindow && mainWindow->isBatchMode();
}

int RView::exportGraphics(int windowID, const QString& path, int& dpi, bool askResolution, bool transparent,
                          const QString& documentName, QString* failure)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    HighlightPause highlighting(this);
    if (!cnvsWin)
        return QEL::UserAbort;

    if (suffix == QLatin1String("eps") || suffix == QLatin1String("ps")) {
        RWindow* shown = window(windowID, false);
        // Proposed as the dialog would: the page turned to the plot's aspect, a single window fitted.
        bool portrait = shown && shown->yLength > shown->xLength;
        bool fitToPage = windowID >= 0;
        bool showInfo = true;
        if (!isUnattended()) {
            DlgPSSettings dialog(nullptr, &portrait, &fitToPage, &showInfo);
            if (dialog.exec() != QDialog::Accepted)
                return QEL::UserAbort;
        }
        return saveAsPostScript(path, windowID, portrait, fitToPage, windowID < 1, showInfo, documentName, failure);
    }

    const int screenDpi = int(cnvsWin->xPixelsPerCm * 2.54);
    const bool opaqueFormat = suffix == QLatin1String("jpg") || suffix == QLatin1String("gif");
    if (opaqueFormat)
        transparent = false;
    if (dpi < 1 || askResolution) {
        if (isUnattended()) {
            // Nobody can be asked: a missing resolution fails the command.
            if (dpi < 1) {
                if (mainWindow)
                    mainWindow->appendLogRecord(0, QStringLiteral("Image resolution %1 dpi for %2").arg(dpi).arg(path));
                return QEL::UserAbort;
            }
        } else {
            DlgResolution dialog(nullptr, screenDpi, &dpi, opaqueFormat ? nullptr : &transparent);
            if (dialog.exec() != QDialog::Accepted || dpi < 1)
                return QEL::UserAbort;
        }
    }

    const double factor = double(dpi) / std::max(1, screenDpi);
    const QSize size = exportPictureSize(QSize(cnvsWin->effCanvasWidth, cnvsWin->effCanvasHeight), dpi, screenDpi);
    // Labels beside windows at the canvas's edges reach beyond it: the picture has a border for them,
    // and the cut below keeps what was drawn there.
    const int margin = size.isEmpty() ? 0 : int(std::ceil(exportMarginCm * cnvsWin->xPixelsPerCm * factor));
    QImage picture;
    if (!size.isEmpty())
        picture = QImage(size + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return QEL::UserAbort;
    picture.fill(transparent ? QColor(Qt::transparent)
                             : (canvasWidget ? canvasWidget->backgroundColor : QColor(Qt::white)));

    const QList<int> group = dataWinIdList(windowID);
    PrintingStatus printing;
    ProgressSteps level(progress, RProgress::WritingImage,
                        group.size() + (windowID == -1 ? 3 : (windowID == 0 ? 1 : 0)));
    QRect united;
    const RColorScale* lastScale = nullptr;
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(margin, margin);
        const int w = size.width();
        const int h = size.height();
        bool aborted = false;
        // The canvas too: the data windows' axis titles are the canvas's objects, placed and sized by it.
        RWindowRedirector canvasRedirect(cnvsWin, w, h, -1, true, margin);
        if (windowID == -1) {
            cnvsWin->drawGObjects(&painter, nullptr, false);
            aborted = level.step();
        }
        for (int k : group) {
            if (aborted)
                break;
            RDataWindow* dw = dataWins.at(k - 1);
            {
                const ObjectRectKeeper keep(dw);
                RWindowRedirector redirect(dw, w, h, -1, true, margin);
                dw->draw(&painter, nullptr, cnvsWin);
                unite(united, dw->RWindow::boundingRect);
                // What the screen's window covers, at the picture's scale.
                unite(united, RWindow::scaledRect(keep.savedRect(), factor));
            }
            lastScale = &dw->colorScale;
            aborted = level.step();
        }
        if (!aborted && windowID <= 0 && mapWin) {
            {
                const ObjectRectKeeper keep(mapWin);
                RWindowRedirector redirect(mapWin, w, h, -1, true, margin);
                mapWin->draw(&painter, nullptr, cnvsWin);
                unite(united, mapWin->RWindow::boundingRect);
                unite(united, RWindow::scaledRect(keep.savedRect(), factor));
            }
            lastScale = &mapWin->colorScale;
            aborted = level.step();
        }
        if (!aborted && windowID == -1) {
            cnvsWin->drawGObjects(&painter, nullptr, true);
            // The objects' rectangles of this drawing, at the picture's scale.
            QRect objects;
            for (const RGObject* object : qAsConst(cnvsWin->gObjList))
                unite(objects, object->boundingRect);
            if (!objects.isValid())
                objects = RWindow::scaledRect(cnvsWin->gObjectsBoundingRect(), factor);
            unite(united, objects);
            level.step();
        }
    }

    const QRect cut = united.isValid() ? united.translated(margin, margin).intersected(picture.rect())
                                       : picture.rect().adjusted(margin, margin, -margin, -margin);
    QImage image = picture.copy(cut);
    if (suffix == QLatin1String("gif") && lastScale)
        image = image.convertToFormat(QImage::Format_Indexed8, lastScale->colorTable());
    // Placed in a document or printed, the picture takes the size the chosen resolution gives it.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return writeImage(image, path, suffix, exportDescription(), failure) ? QEL::NoErr : QEL::FileErr;
}

QSize RView::exportPictureSize(const QSize& canvasSize, int dpi, int screenDpi)
{
    if (dpi < 1 || screenDpi < 1)
        return QSize();
    const double factor = double(dpi) / screenDpi;
    const double w = std::floor(canvasSize.width() * factor);
    const double h = std::floor(canvasSize.height() * factor);
    // Beyond what a picture can address: no picture.
    if (w < 1 || h < 1 || w > 1e6 || h > 1e6)
        return QSize();
    return QSize(int(w), int(h));
}

int RView::saveAsPostScript(const QString& path, int windowID, bool portrait, bool fitToPage, bool includeMap,
                            bool showCollectionInfo, const QString& documentName, QString* failure)
{
    if (!cnvsWin)
        return QEL::FileErr;
    QRect area = boundingRect(windowID);
    if (windowID >= 1 && includeMap && mapWin)
        unite(area, mapWin->RWindow::boundingRect);
    const int margin = int(0.35 * cnvsWin->xPixelsPerCm);
    area.adjust(-margin, -margin, margin, margin);

    constexpr double fontFactor = 0.725;
    RPostscript ps;
    QRect page;
    ps.scale(page, area, cnvsWin->effCanvasWidth, cnvsWin->effCanvasHeight, cnvsWin->xPixelsPerCm,
             cnvsWin->yPixelsPerCm, portrait, fitToPage);
    // The stamp stands at the paper's foot, outside a fitted drawing: the box holds it as well.
    QStringList stamp;
    if (showCollectionInfo) {
        RMainWindowServices* main = mainWindow;
        RView* current = main ? main->currentView() : nullptr;
        stamp << (collection ? collection->filePath() : QString()) << (current ? current->filePath : filePath)
              << (mapWin && mapWin->section.defined ? mapWin->section.filePath() : QString());
        RPostscript::collectionStampBox(page, portrait, stamp, userAtHost(), fontFactor);
    }
    const QEL::Status opened = ps.openFile(path, portrait, page, fontFactor,
                                           QFileInfo(path).suffix().toLower() != QLatin1String("ps"), documentName);
    if (opened != QEL::NoErr) {
        if (failure)
            *failure = ps.failureReason();
        return opened;
    }

    const QList<int> group = dataWinIdList(windowID);
    std::unique_ptr<ProgressSteps> level;
    std::unique_ptr<PrintingStatus> printing;
    if (progress)
        level = std::make_unique<ProgressSteps>(progress, RProgress::WritingPostScript, group.size());
    else
        printing = std::make_unique<PrintingStatus>();

    // Labels are measured on a scratch picture of the canvas's size and resolution: drawing on the
    // screen's would change what the screen's windows show and keep.
    QPainter* screenPainter = canvasWidget ? canvasWidget->painter() : nullptr;
    QImage scratch;
    std::unique_ptr<QPainter> painter;
    if (screenPainter && screenPainter->device()) {
        scratch = QImage(cnvsWin->effCanvasWidth, cnvsWin->effCanvasHeight, QImage::Format_ARGB32_Premultiplied);
        if (!scratch.isNull()) {
            const QPaintDevice* device = screenPainter->device();
            scratch.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
            scratch.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
            scratch.fill(Qt::transparent);
            painter = std::make_unique<QPainter>(&scratch);
            painter->setRenderHints(screenPainter->renderHints());
        }
    }
    const int w = cnvsWin->effCanvasWidth;
    const int h = cnvsWin->effCanvasHeight;
    auto off = [&](RWindow* window) {
        return std::make_unique<RWindowRedirector>(window, w, h, window->fontSizeDeviceFactor, true);
    };
    {
        const auto canvasOff = off(cnvsWin);
        if (windowID == -1)
            cnvsWin->drawGObjects(painter.get(), &ps, false);
        for (int k : group) {
            RDataWindow* dw = dataWins.at(k - 1);
            const ObjectRectKeeper keep(dw);
            const auto windowOff = off(dw);
            dw->draw(painter.get(), &ps, cnvsWin);
            if (level)
                level->step();
        }
        if (windowID <= 0 && mapWin) {
            const ObjectRectKeeper keep(mapWin);
            const auto mapOff = off(mapWin);
            mapWin->draw(painter.get(), &ps, cnvsWin);
        }
        if (windowID == -1)
            cnvsWin->drawGObjects(painter.get(), &ps, true);
    }
    painter.reset();

    QEL::Status status = QEL::NoErr;
    if (showCollectionInfo)
        status = ps.collectionStamp(portrait, stamp[0], stamp[1], stamp[2], userAtHost(), cnvsWin->colorScale.colorf(7));
    // A document that could not be written completely is no success, whatever was drawn.
    const QEL::Status closed = ps.close();
    if (failure)
        *failure = ps.failureReason();
    return status != QEL::NoErr ? status : closed;
}

bool RView::exportAsInterruptedMap(int windowID, const QString& path, const QString& title, const QString& label,
                                   const QString& credit, double fontFactor, bool southCap, bool northCap,
                                   bool transparent, int dpi, QString* failure)
{
    RDataWindow* dw = nullptr;
    if (windowID > 0) {
        dw = dataWindow(windowID);
        if (!dw || !dw->projector || dw->projector->projectionType(RProjector::X) != RProjector::GeographicMap)
            return false;
    }
    if (windowID < 0 || !mapWin)
        return windowID < 0;
    RGeographicMap* map = mapWin->geographicMap();
    RMainWindowServices* main = mainWindow;
    const QString creator = main ? main->appIdentifierString(true, true, true, true) : QCoreApplication::applicationName();
    RInterruptedMap page(path, map ? &map->series : nullptr, creator, northCap, southCap, dpi, transparent);
    page.fontFactor *= fontFactor;
    if (!dw) {
        page.draw(mapWin, collection);
    } else {
        page.setColorBarTitle(label.isEmpty() ? dw->axisFullLabel(RProjector::Z) : label);
        page.draw(mapWin, dw, collection, main ? main->divaManager() : nullptr);
    }
    if (!title.isEmpty())
        page.drawTitle(title, 22, 0);
    if (!credit.isEmpty())
        page.drawCopyright(credit, 7.25, 0);
    page.drawStamp(interruptedMapStamp(windowID), 7, 0);
    page.writeImage(page.boundingRect());
    // The page reports whether its file was really written.
    const bool written = page.finish();
    if (!written && failure)
        *failure = page.failureReason();
    return written;
}

QString RView::interruptedMapStamp(int windowID) const
{
    QString stamp = mainWindow ? mainWindow->appIdentifierString(true, false, false, false)
                               : QCoreApplication::applicationName();
    const RDataWindow* dw = windowID > 0 ? dataWindow(windowID) : nullptr;
    if (dw && dw->plotMode == RDataWindow::DivaMode)
        stamp += QStringLiteral(" / DIVA");
    return stamp;
}

void RView::drawPageStamp(QPainter* painter, RPostscript* ps, double x, double y)
{
    if (!cnvsWin || x <= 0 || y <= 0)
        return;
    RClipSwitcher noClip(cnvsWin, painter, false, nullptr);
    RMainWindowServices* main = mainWindow;
    const QDateTime now = main ? main->currentDateTime() : QDateTime::currentDateTime();
    RView* current = main ? main->currentView() : nullptr;
    const struct
    {
        QString text;
        double x, y, size;
        RTextAlign::TA alignment;
        double textColor, fillColor;
    } texts[] = {
        {QStringLiteral("qel"), x, y, 12.75, RTextAlign::CenterCenter, 29, 22},
        {userAtHost(), x + 0.525, y, 6.75, RTextAlign::LeftBottom, 19, -1},
        {now.date().toString(Qt::ISODate) + QLatin1Char('T') + now.time().toString(Qt::ISODate), x + 0.525, y, 6.75,
         RTextAlign::LeftTop, 19, -1},
        {collection ? collection->filePath() : QString(), x - 0.525, y + 0.1875, 4.5, RTextAlign::RightCenter, 19, -1},
        {current ? current->filePath : filePath, x - 0.525, y, 4.5, RTextAlign::RightCenter, 19, -1},
        {mapWin && mapWin->section.defined ? mapWin->section.filePath() : QString(), x - 0.525, y - 0.1875, 4.5,
         RTextAlign::RightCenter, 19, -1},
    };
    for (const auto& t : texts)
        cnvsWin->drawString(painter, ps, t.text, t.x, t.y, 0, t.size, RTextAlign(t.alignment), t.textColor,
                            t.fillColor, -1, lwNone, lsSolid);
}

QPixmap RView::windowPixmap(int windowID, bool withBoundingBox, int& left, int& top)
{
    if (!canvasWidget)
        return QPixmap();
    canvasWidget->erase();
    paintToCanvas(windowID);
    RWindow* shown = window(windowID, true);
    QRect rect;
    if (shown)
        rect = withBoundingBox ? shown->boundingRect : shown->plotRect;
    for (int k : dataWinIdList(windowID)) {
        RDataWindow* dw = dataWins.at(k - 1);
        unite(rect, withBoundingBox ? dw->RWindow::boundingRect : dw->plotRect);
    }
    // The map's frame line is not part of its plot area.
    if (windowID == 0 && !withBoundingBox)
        rect.setTopLeft(rect.topLeft() + QPoint(1, 1));
    left = rect.left();
    top = rect.top();
    canvasWidget->endPainting();
    const QPixmap copy = canvasWidget->displayPixmap()->copy(rect);
    paintToCanvas(-1);
    return copy;
}

QString RView::exportWindowData(int command, int windowID, bool batch)
{
    if (command < 160 || command > 162 || !mainWindow)
        return QString();
    QString id;
    if (command == 162) {
        id = fileName() + QStringLiteral("_win") + QString::number(windowID);
    } else if (batch) {
        id = fileName();
    } else {
        id = fileName();
        if (!getTextDlg(RMainWindowServices::installed(), exportTitle, QStringLiteral("Enter string ID:"), &id))
            return QString();
    }
    // One folder name of its own: no separators, never the export folder or its parent.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return QString();
    validateFileName(id);

    static const char* const subFolders[] = {"export", "reference", "tervolux"};
    const QString base = mainWindow->userDirectory() + QLatin1String(subFolders[command - 160]);
    const QString folder = base + QLatin1Char('/') + id + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        return QString();
    // A folder reached through a link elsewhere is not emptied.
    const QString resolvedFolder = resolvedPath(folder);
    if (resolvedFolder.isEmpty() || QDir::cleanPath(QFileInfo(resolvedFolder).absolutePath()) != QDir::cleanPath(resolvedPath(base)))
        return QString();
    QDir dir(folder);
    const QStringList present = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (!present.isEmpty()) {
        if (!batch) {
            const QString text = QStringLiteral("About to delete all files in:\n\n  %1\n\nProceed?")
                                     .arg(shortPath(folder, 90, true));
            if (yesNoQuery(mainWindow, exportTitle, text, RMainWindowServices::No, false) != RMainWindowServices::Yes)
                return QString();
        }
        for (const QString& name : present)
            dir.remove(name);
    }

    QString result = folder + QStringLiteral("ExportID.txt");
    // The first file that cannot be written ends the export with its reason.
    QString failure;
    bool written = RSaveFile::writeFile(result, id.toLocal8Bit() + '\n', &failure);

    QList<int> ids;
    if (windowID == -1) {
        for (int k = 1; k <= dataWins.size(); ++k)
            ids << k;
    } else if (windowID >= 1 && windowID <= dataWins.size()) {
        ids << windowID;
    }
    for (int k : qAsConst(ids)) {
        if (!written)
            break;
        RDataWindow* w = dataWins.at(k - 1);
        RField& field = w->field;
        const QString winBase = folder + QStringLiteral("win") + QString::number(k);
        if (command != 162) {
            double x0, x1, y0, y1, xLen, xOff, yLen, yOff;
            w->userDomain(x0, x1, y0, y1);
            w->geometry(xLen, xOff, yLen, yOff);
            written = field.writeLayout(winBase, x0, x1, xLen, xOff, y0, y1, yLen, yOff) == 0
                && field.writeUnprojectedGrid(winBase, w->projector) == 0;
        }
        written = written && field.writeUnprojectedData(winBase, w->projector, 1) == 0;
        if (written && command != 161 && w->isGridding())
            written = field.writeUnprojectedField(winBase, w->projector, 1, command == 162 ? 1 : 0) == 0;
        if (!written)
            failure = field.writeFailure();
        if (written && command == 162 && isDepthSectionWindow(w)) {
            written = writeSceneFile(w, k, winBase + QStringLiteral(".tvx"), &failure);
            result = winBase + QStringLiteral(".tvx");
        }
    }

    if (written && command != 161 && mapWin && mapWin->section.implemented) {
        written = writeSectionTrack(folder + QStringLiteral("overlay.tpl"), &failure);
        if (written && command == 160)
            written = writeSectionLabels(folder + QStringLiteral("overlay.lbl"), &failure);
    }
    if (!written) {
        messageBox(mainWindow, exportTitle,
                   QStringLiteral("The window data could not be written to:\n\n%1").arg(shortPath(folder, 90, true)),
                   failure, RMainWindowServices::Warning);
        return QString();
    }
    if (command != 162 && !batch)
        messageBox(mainWindow, exportTitle,
                   QStringLiteral("X,Y,Z data of windows written to:\n\n%1").arg(shortPath(folder, 90, true)),
                   QString(), RMainWindowServices::Information);
    return result;
}

bool RView::isDepthSectionWindow(RDataWindow* w)
{
    if (w->scope != RDataWindow::SECTION || w->axisVarID(RProjector::X) != RDataWindow::sectionCoordinateVarId)
        return false;
    RKeyVarInfo* keys = collection ? collection->keyVarInfo() : nullptr;
    if (!keys)
        return false;
    const RKeyVarInfo::IdentifyCallback identify(
        [this](const QString label, int* id) { return id && identifyVariable(label, *id); });
    const int y = w->axisVarID(RProjector::Y);
    // The pressure is asked for only when the depth is not what the window shows.
    return y == keys->varID(KVDepth, identify) || y == keys->varID(KVPressure, identify);
}

bool RView::writeSceneFile(RDataWindow* w, int k, const QString& path, QString* failure)
{
    RGeographicMap* map = mapWin ? mapWin->geographicMap() : nullptr;
    const RColorScale& scale = w->colorScale;
    QByteArray out = "Palette\t" + local8(scale.paletteName) + '\n';
    out += "Logo\tlogo.bmp\t0.16\t0.01\t0.15\t0.08\n";
    out += "#Reference\treference.bmp\t0.038\t0.01\t0.375\t0.05\n";
    if (map && map->layerSets && !map->layerSets[0].layers.isEmpty())
        out += "Coastlines\t" + local8(map->coastPathFromName(QString(), map->layerSets[0].layerName(0))) + '\n';
    out += "#IslandPolygons\t../../Tervolux_Island_Polygons.txt\n";
    out += "Bathymetry\tC:/QEL/data/_Bathymetry/GEBCO_2014/GEBCO_2014_2D.nc\t500\t500\t1.25\n";
    out += "#Bathymetry\tC:/QEL/data/_Bathymetry/GEBCO1/gridone.nc\t500\t500\t1.\n";
    double poleLon = 0, poleLat = 0;
    if (map)
        map->pole(poleLon, poleLat);
    out += QString::asprintf("Projection\t%d\t%g\t%g\n", map ? int(map->mapType()) : 0, poleLon, poleLat).toLatin1();
    out += "Viewport\t0.01\t0.1\t1.\t0.99\n";
    double west = 0, east = 0, south = 0, north = 0;
    if (map)
        map->domain(west, east, south, north);
    double x0, x1, y0, y1;
    w->userDomain(x0, x1, y0, y1);
    int direction = 0;
    const QList<QPointF> nodes = mapWin ? mapWin->section.getSpineNodes() : QList<QPointF>();
    if (nodes.size() >= 2)
        direction = int(angle(nodes.first().x(), nodes.first().y(), nodes.last().x(), nodes.last().y(), 1, 1));
    out += QString::asprintf("Scene\t%g\t%g\t%g\t%g\t%g\t0\t500\t500\t0\t18\t15\t%d\n\n", west, south, 0.0 - y0, east,
                             north, direction)
               .toLatin1();
    out += "Property\t" + local8(w->axisFullLabel(RProjector::Z))
        + QString::asprintf("\t%g\t%g\t%g\t%g\n", scale.zMin, scale.zMax, scale.nlLow, scale.nlHigh).toLatin1();
    bool hide = false;
    double maxDistance = 0;
    w->hideBadProperties(hide, maxDistance);
    const bool marks = w->drawDataMarks && w->field.pointCount <= 1000;
    out += QString::asprintf("Section\t./\twin%d\toverlay.tpl\t1\t1\t0.99\t%g\t%g\n", k, hide ? maxDistance : 1000.0,
                             marks ? w->dataMarkSize / 4 : 0.0)
               .toLatin1();
    return RSaveFile::writeFile(path, out, failure);
}

bool RView::writeSectionTrack(const QString& path, QString* failure)
{
    const RSection& section = mapWin->section;
    QByteArray out = "    xcor      lon     lat\n";
    double distance = 0;
    for (int i = 0; i < int(section.nodeLon.size()) && i < int(section.nodeLat.size()); ++i) {
        const double lon = section.nodeLon[i];
        const double lat = section.nodeLat[i];
        if (i > 0)
            distance += calDistance(section.nodeLon[i - 1], section.nodeLat[i - 1], lon, lat);
        const double coordinate = section.coordinateKind == RSection::Distance ? distance
            : section.coordinateKind == RSection::Longitude                    ? lon
            : section.coordinateKind == RSection::Latitude                     ? lat
                                                                               : 0.0;
        out += QString::asprintf("%8.2f%9.3f%8.3f\n", coordinate, lon, lat).toLatin1();
    }
    return RSaveFile::writeFile(path, out, failure);
}

bool RView::writeSectionLabels(const QString& path, QString* failure)
{
    const RSection& section = mapWin->section;
    const RValidStatSet* valid = section.validStations ? section.validStations : &mapWin->validStations;
    QByteArray out = "%% station-labels start\n0 setgray usrsys /lorg 8 def 5 SetMyFont\n";
    std::unique_ptr<RStation> station;
    if (collection)
        station = std::make_unique<RStation>(collection, 1);
    for (int i = 0; i < section.stationIndexes.size() && i < section.coordinateValues.size(); ++i) {
        QString label;
        const int id = valid->stationId(section.stationIndexes.at(i));
        if (station && id >= 0 && station->readMetaData(id) == QEL::NoErr)
            label = station->metaStringValue(QELVariable::STATIONID);
        // Escaped as every PostScript string the program writes: a label cannot end the string.
        out += "/labl [(" + RPostscript::psString(singleField(label), false) + ")] def 90 "
            + printf8("%10.3f", section.coordinateValues.at(i)) + " ymax rotlabl\n";
    }
    out += "dousrframe\n%% station-labels end\n";
    return RSaveFile::writeFile(path, out, failure);
}

int RView::exportIsosurValuesAsSpreadsheet(const QString& path, RValidStatSet* validStations, QString* failure)
{
    if (!validStations || !collection)
        return 0;
    RSaveFile file(path);
    const auto failed = [&file, failure] {
        if (failure)
            *failure = file.failureReason().isEmpty() ? QStringLiteral("The file could not be written.")
                                                      : file.failureReason();
        return 0;
    };
    if (!file.open(QIODevice::WriteOnly))
        return failed();
    const int n = validStations->size();
    std::unique_ptr<ProgressSteps> level;
    if (n > 2000 && progress)
        level = std::make_unique<ProgressSteps>(progress, RProgress::ExportingIsosurfaceData, n / 2000);

    // Longitude, latitude, day of year and time are the meta columns already.
    const QList<int> keys = isoVarSet ? isoVarSet->varIDList(false, true) : QList<int>();
    QList<RIsoVariable*> vars;
    for (int key : keys)
        vars << isoVarSet->var(key);
    RStation station(collection, 1);
    // The meta columns are gathered with a separator no text holds, so that a tab or line break in
    // a text read from an imported file can be removed before it shifts the columns.
    const char* const unit = "\x1f";
    const auto tabbed = [unit](const QString& columns) {
        QStringList fields = columns.split(QLatin1String(unit));
        for (QString& f : fields)
            f = singleField(f);
        return fields.join(QLatin1Char('\t'));
    };
    QByteArray out = "//<Encoding>UTF-8</Encoding>\n";
    QString header = tabbed(station.metaLabelsAsString(true, true, unit, nullptr)) + QStringLiteral("\tDummy Var");
    for (RIsoVariable* v : qAsConst(vars))
        header += QLatin1Char('\t') + singleField(v->fullLabel(true));
    out += header.toUtf8() + '\n';

    int written = 0;
    bool aborted = false;
    for (int i = 0; i < n && !aborted; ++i) {
        if (level && i % 2000 == 0)
            aborted = level->step();
        const bool read = station.readMetaData(validStations->stationId(i)) == QEL::NoErr;
        QString line = tabbed(
            station.metaValuesAsString(LonRangeMinus180To180, true, QEL::DateFormat(0), true, read, unit, nullptr));
        line += QStringLiteral("\t0");
        for (RIsoVariable* v : qAsConst(vars)) {
            const double value = v->value(i);
            line += QLatin1Char('\t');
            if (value != QEL::missDOUBLE && value != RIsoVariable::notComputed)
                line += QString::asprintf("%g", value);
        }
        out += line.toUtf8() + '\n';
        ++written;
        // Blocks of lines, so that a large export does not gather in memory.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    file.write(out);
    if (!file.commit())
        return failed();
    return written;
}
