// The program settings file: its name, its reading at start-up and its writing at close.

#include "app/RMainWindow.h"

#include "app/RCanvas.h"
#include "app/RTextSize.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RPostscript.h"
#include "drawing/RTextRenderer.h"
#include "maps/RMapWindow.h"
#include "util/RConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int maxGeometryValue = 1000000;
constexpr int maxCanvasSide = 16384;
// Between the screen's edges and the window of a start without a stored size.
constexpr int firstStartMargin = 20;
constexpr int firstStartSlack = 30;

int archIndex(int archID)
{
    return archID < 0 || archID > RMainWindow::ArchLinux64 ? RMainWindow::runningArch : archID;
}

// A path entry: the stored path when something exists there, else empty; replaced by the user's
// newer grid when empty or naming the old one and the newer one exists.
QString utilityFile(RConfig& settings, const QString& key, const QString& oldName, const QString& newPath)
{
    QString path = settings.getFileEntry(key);
    if ((path.isEmpty() || path.contains(oldName)) && QFileInfo(newPath).isFile()) {
        path = newPath;
        settings.setEntry(key, path);
    }
    return path;
}

} // namespace

QString RMainWindow::settingsFileName(int archID)
{
    return QStringLiteral(".qel_settings") + QLatin1String(archSuffixes[archIndex(archID)]);
}

QString RMainWindow::oldSettingsFileName(int archID)
{
    return settingsFileName(archID).replace(QStringLiteral("qel_settings_"), QStringLiteral("qel4_"));
}

QString RMainWindow::settingsFilePath(int archID)
{
    QString home = QDir::homePath();
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home + settingsFileName(archID);
}

QString RMainWindow::binaryDirName(int archID)
{
    const int arch = archIndex(archID);
    if (arch == runningArch)
        return QStringLiteral("bin");
    return QStringLiteral("bin") + QLatin1String(archSuffixes[arch]);
}

void RMainWindow::programCommands(QString& browser, QString& viewer) const
{
    browser = browserCommand;
    viewer = viewerCommand;
}

void RMainWindow::setProgramCommands(const QString& browser, const QString& viewer)
{
    browserCommand = browser;
    viewerCommand = viewer;
}

void RMainWindow::readIniFile(int& canvasWidth, int& canvasHeight)
{
    RConfig& config = *settings;
    const QRect screen = primaryScreenGeometry();
    const int W = screen.width();
    const int H = screen.height();
    statDockWidth = std::min(W / 100 * 20, 200);
    const int fullWidth = fullCanvasWidth(nullptr);
    const int fullHeight = fullCanvasHeight(nullptr);
    canvasWidth = fullWidth;
    canvasHeight = fullHeight;
    browserCommand = QStringLiteral("xdg-open");
    viewerCommand = QStringLiteral("xdg-open");
    etopo2Path.clear();
    gebco1Path.clear();

    config.refresh(QStringLiteral("Font"));
    RTextRenderer* text = RTextRenderer::instance();
    text->setNormalName(config.getEntry(QStringLiteral("fontName")));
    const QString psFont = config.getEntry(QStringLiteral("nativePSFontName"), QStringLiteral("Arial-Bold"));
    if (!psFont.isEmpty())
        RPostscript::setNativeFontName(psFont);
    text->setScaleFactor(config.getFloatEntry(QStringLiteral("fontScaleFactor"), 1.0));
    text->setWeight(config.getIntEntry(QStringLiteral("fontWeight"), 3));
    text->setItalic(config.getIntEntry(QStringLiteral("fontItalic"), 1) != 0);
    text->setUnderline(config.getIntEntry(QStringLiteral("fontUnderline"), 0) != 0);
    text->setStrikeOut(config.getIntEntry(QStringLiteral("fontStrikeOut"), 0) != 0);

    int textPointSize = config.getIntEntry(QStringLiteral("txtFontPtSize"), defaultTextPointSize);
    if (textPointSize <= 3 && windowFontPointSize() >= 14) {
        textPointSize = 13;
        config.setEntry(QStringLiteral("txtFontPtSize"), textPointSize);
        config.writeChanges();
    }

    config.setGroup(QStringLiteral("Highlighting"));
    RMapWindow::setHighlightColor(config.getIntEntry(QStringLiteral("Color-Map"), 12));
    RDataWindow::setHighlightColor(config.getIntEntry(QStringLiteral("Color-DataWindow"), 12));

    config.setGroup(QStringLiteral("Geometry"));
    // Beyond any screen a value is a damaged file's: kept in range, so that no sum overflows.
    const auto geometry = [&config](const char* key, int dflt) {
        return qBound(-maxGeometryValue, config.getIntEntry(QLatin1String(key), dflt), maxGeometryValue);
    };
    // A start that finds no window size, the first above all, opens on the available screen less a
    // margin, with a canvas that fits in it: the view it opens shows whole. Later starts take the
    // size the user left.
    const bool sized = !config.getEntry(QStringLiteral("Window-Width")).isEmpty()
        || !config.getEntry(QStringLiteral("Window-Height")).isEmpty();
    const QRect available = sized ? QRect() : availableScreenGeometry();
    const int left = geometry("Window-Left", sized ? 20 : available.left() + firstStartMargin);
    int top = geometry("Window-Top", sized ? 20 : available.top() + firstStartMargin);
    if (top < 12)
        top = 22;
    int width = geometry("Window-Width", W / 100 * 60);
    int height = geometry("Window-Height", H / 100 * 60);
    const bool maximized = config.getIntEntry(QStringLiteral("showMaximized"), 0) != 0;
    // There the docks too start wider, so that their labels and values mostly keep to one line.
    statDockWidth = qBound(0, geometry("StatDock-Width", sized ? statDockWidth : W / 100 * 24), maxCanvasSide);
    canvasWidth = geometry("Canvas-Width", fullWidth);
    canvasHeight = geometry("Canvas-Height", fullHeight);
    const bool canvasWidthStored = !config.getEntry(QStringLiteral("Canvas-Width")).isEmpty();
    const bool canvasHeightStored = !config.getEntry(QStringLiteral("Canvas-Height")).isEmpty();
    // A picture larger than that would not fit in memory.
    if (canvasWidth <= 519 || canvasWidth > maxCanvasSide)
        canvasWidth = fullWidth;
    if (canvasHeight <= 339 || canvasHeight > maxCanvasSide)
        canvasHeight = fullHeight;

    config.setGroup(QStringLiteral("Program Commands"));
    browserCommand = config.getEntry(QStringLiteral("BrowserCommand"), browserCommand);
    viewerCommand = config.getEntry(QStringLiteral("ViewerCommand"), viewerCommand);

    config.setGroup(QStringLiteral("Utility Files"));
    config.deleteEntry(QStringLiteral("ErrorLogFile"));
    const QString bathymetry = userDir + QStringLiteral("bathymetry/");
    etopo2Path = utilityFile(config, QStringLiteral("Etopo2File"), QStringLiteral("ETOPO2.nc"),
                             bathymetry + QStringLiteral("ETOPO1_6x6min_Global.nc"));
    gebco1Path = utilityFile(config, QStringLiteral("Gebco1File"), QStringLiteral("GEBCO1.nc"),
                             bathymetry + QStringLiteral("GEBCO_2014_6x6min_Global.nc"));

    config.setGroup(QStringLiteral("Website"));
    auto* app = QCoreApplication::instance();
    const auto website = [&config](const QString& key, const QString& current) {
        const QString value = config.getNonEmptyEntry(key, current);
        config.setEntry(key, value);
        return value;
    };
    QCoreApplication::setOrganizationDomain(website(QStringLiteral("URL"), QCoreApplication::organizationDomain()));
    if (app) {
        app->setProperty("FileRootURL", website(QStringLiteral("FileRootURL"), app->property("FileRootURL").toString()));
        app->setProperty("VocabRootURL",
                         website(QStringLiteral("VocabRootURL"), app->property("VocabRootURL").toString()));
    }
    config.writeChanges();
    readRecentFiles();

    // Not every start at the same place, so that two windows are not hidden behind each other.
    const int d = W / 100;
    int x = left + randomOffset(d);
    int y = top + randomOffset(d);
    if (x <= 9)
        x = 10;
    if (y <= 9)
        y = 10;
    // A stored size that fits on the screen is kept: the offset moves the window, never shrinks it.
    if (sized && width <= W - 30)
        x = std::max(10, std::min(x, W - width - 20));
    if (sized && height <= H - 40)
        y = std::max(10, std::min(y, H - height - 30));
    if (!sized) {
        // To the available screen's right and bottom, less the margin and the window's frame.
        width = available.left() + available.width() - x - firstStartMargin;
        height = available.top() + available.height() - y - firstStartMargin - 30;
        // The full canvas's sizes leave out the row of view controls, the frames and the docks'
        // separator: the slack keeps the canvas clear of scroll bars.
        const qreal ratio = screenPixelRatio();
        const int dock = std::max(statDockWidth, 200);
        if (!canvasWidthStored)
            canvasWidth = std::max(520, int((width - 10 - dock - 2 * leftFrameWidth() - firstStartSlack / 2) * ratio));
        if (!canvasHeightStored)
            canvasHeight = std::max(340, fullHeight - int((available.height() - height + firstStartSlack) * ratio));
    }
    resize(std::min(width, W - x - 20), std::min(height, H - y - 30));
    move(x, y);
    settingsPlace = QPoint(left, top);
    startPlace = QPoint(x, y);
    setWindowState(maximized ? Qt::WindowMaximized : Qt::WindowNoState);

    // Set before the window's widgets are made, which then take the size as they are made.
    const bool ownSize = textPointSize >= 4 && textPointSize != windowFontPointSize();
    RTextSize::setPointSize(ownSize ? textPointSize : 0, this);
}

void RMainWindow::writeSettingsFile()
{
    if (!settings)
        return;
    RConfig& config = *settings;
    config.refresh(QStringLiteral("Font"));
    const RTextRenderer* text = RTextRenderer::instance();
    config.setEntry(QStringLiteral("fontName"), text->normalName());
    config.setEntry(QStringLiteral("nativePSFontName"), RPostscript::nativeFontName());
    config.setEntry(QStringLiteral("fontScaleFactor"), text->scaleFactor());
    config.setEntry(QStringLiteral("fontWeight"), text->weight());
    config.setEntry(QStringLiteral("fontItalic"), text->isItalic() ? 1 : 0);
    config.setEntry(QStringLiteral("fontUnderline"), text->doUnderline() ? 1 : 0);
    config.setEntry(QStringLiteral("fontStrikeOut"), text->doStrikeOut() ? 1 : 0);

    config.setGroup(QStringLiteral("Geometry"));
    const bool maximized = QMainWindow::isMaximized();
    config.setEntry(QStringLiteral("showMaximized"), maximized ? 1 : 0);
    if (canvasPtr) {
        config.setEntry(QStringLiteral("Canvas-Width"), canvasPtr->displayPixmap()->width());
        config.setEntry(QStringLiteral("Canvas-Height"), canvasPtr->displayPixmap()->height());
    }
    if (!maximized) {
        // A window nobody moved keeps its place: the start's offset alone does not rewrite the file.
        const QPoint place = pos() == startPlace ? settingsPlace : pos();
        config.setEntry(QStringLiteral("Window-Left"), std::max(0, place.x()));
        config.setEntry(QStringLiteral("Window-Top"), std::max(0, place.y()));
        config.setEntry(QStringLiteral("Window-Width"), std::max(520, width()));
        config.setEntry(QStringLiteral("Window-Height"), std::max(340, height()));
    }

    config.setGroup(QStringLiteral("Program Commands"));
    config.setEntry(QStringLiteral("BrowserCommand"), browserCommand);
    config.setEntry(QStringLiteral("ViewerCommand"), viewerCommand);

    config.setGroup(QStringLiteral("Utility Files"));
    config.setEntry(QStringLiteral("Etopo2File"), etopo2Path);
    config.setEntry(QStringLiteral("Gebco1File"), gebco1Path);
    config.writeChanges();
}

QRect RMainWindow::primaryScreenGeometry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

int RMainWindow::randomOffset(int d)
{
    // r in 0..2147483647 maps to trunc(r × 2d / 2147483647 − d).
    const quint32 r = QRandomGenerator::global()->bounded(quint32(2147483647) + 1u);
    return int(double(r) * 2.0 * d / 2147483647.0 - d);
}

int RMainWindow::windowFontPointSize()
{
    return RTextSize::pointSize() > 0 ? RTextSize::platformFont().pointSize() : font().pointSize();
}

void RMainWindow::setTextPointSize(int points)
{
    RTextSize::setPointSize(points, this);
}
