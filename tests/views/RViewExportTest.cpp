#include "views/RView.h"

#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "app/RCanvas.h"
#include "collops/RKeyVarInfo.h"
#include "datawindows/DataWindowFixture.h"
#include "derived/RIsoVariable.h"
#include "dialogs/settings/DlgPSSettings.h"
#include "dialogs/settings/DlgResolution.h"
#include "drawing/Ghostscript.h"
#include "drawing/RPostscript.h"
#include "import/RImportStation.h"
#include "import/RSpreadSheetFileReader.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/RMessageList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace dwfixture;

// A main window with a canvas that answers the export questions from a script and records them.
class ExportWindow : public ScriptedWindow
{
public:
    ExportWindow()
    {
        RMainWindowServices::install(this);
        logFile = dir.filePath("session.log");
    }
    ~ExportWindow() override { RMainWindowServices::install(nullptr); }
    RCanvas* canvas() override { return &canvasWidget; }
    QString sessionLogPath() override { return logFile; }
    QString appIdentifierString(bool, bool withVersion, bool, bool) override
    {
        return withVersion ? QStringLiteral("Quelara 5.2.1 (test)") : QStringLiteral("Quelara");
    }
    QDateTime currentDateTime() override { return QDateTime(QDate(2024, 3, 5), QTime(9, 30)); }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        if (answer)
            return answer(dialog);
        return acceptedDialogs.contains(dialog.dialogName());
    }
    int yesNoQuery(const QString& title, const QString& text, bool*, int, bool) override
    {
        asked << QStringLiteral("%1: %2").arg(title, text);
        return yes ? QMessageBox::Yes : QMessageBox::No;
    }

    RCanvas canvasWidget {nullptr, 1000, 700};
    QString logFile;
    std::function<bool(RScriptedDialog&)> answer;
    bool yes = true;
};

// A data window without data that fills its rectangle when drawn, and remembers what it met.
class PaintedWindow : public RDataWindow
{
public:
    PaintedWindow(RView* view, const QColor& color) : RDataWindow(view, view->collection, RDataWindow::SCATTER), color(color)
    {
        setDone(EndOfSteps);
    }
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow*) override
    {
        ++draws;
        statusSeen = AppStatus::ID(*AppStatus::instance());
        if (RDrawingSurface* canvas = view->canvas())
            highlightSeen = canvas->highlightCurrent;
        if (painter) {
            deviceSize = QSize(painter->device()->width(), painter->device()->height());
            canvasSize = QSize(effCanvasWidth, effCanvasHeight);
            if (!extension.isNull())
                RWindow::setBoundingRect(RWindow::boundingRect.adjusted(0, 0, extension.width(), extension.height()), 0,
                                         false);
            painter->fillRect(RWindow::boundingRect, color);
        }
        if (ps) {
            // A square of 1 cm at the plot area's lower-left corner.
            ps->objectBegin("DataWindow", true);
            psSetWindow(ps);
            psSetUsrSys(ps, true);
            ps->writeln(QByteArray("np 0 0 M 100 0 L 100 100 L 0 100 L 0 0 L Fill"));
            ps->objectEnd("DataWindow", true);
        }
        return QEL::NoErr;
    }

    QColor color;
    // Added to the window's rectangle when drawn; none by default.
    QSize extension {0, 0};
    int draws = 0;
    AppStatus::ID statusSeen = AppStatus::NoCollection;
    bool highlightSeen = true;
    QSize deviceSize;
    QSize canvasSize;
};

// A map window that draws a filled square into PostScript and on any painter.
class PaintedMap : public RMapWindow
{
public:
    explicit PaintedMap(RView* ownerView) : RMapWindow(ownerView->window(-1, false)) { view = ownerView; }
    QEL::Status draw(QPainter* painter, RPostscript* ps, RWindow*) override
    {
        ++draws;
        if (painter)
            painter->fillRect(RWindow::boundingRect, Qt::darkGreen);
        if (ps) {
            ps->objectBegin("MapWindow", true);
            psSetWindow(ps);
            psSetUsrSys(ps, true);
            ps->writeln(QByteArray("np 0 0 M 50 0 L 50 50 L 0 50 L 0 0 L Fill"));
            ps->objectEnd("MapWindow", true);
        }
        return QEL::NoErr;
    }
    int draws = 0;
};

// A view of no collection on the window's 1000 x 700 canvas, a map at the left and data windows to add.
struct GraphicsView
{
    GraphicsView() : view(&window, nullptr)
    {
        view.canvasWidget = &window.canvasWidget;
        view.onCanvasSizeChanged(1000, 700);
        map = new PaintedMap(&view);
        map->setGeometry(6, 1, 6, 1, true);
        view.setMapWin(map);
        view.onCanvasSizeChanged(1000, 700);
        map->RGObject::boundingRect = map->RWindow::boundingRect;
    }
    PaintedWindow* add(double xLength, double xOffset, double yLength, double yOffset, const QColor& color)
    {
        auto* w = new PaintedWindow(&view, color);
        w->setGeometry(xLength, xOffset, yLength, yOffset, true);
        view.setDataWin(w, 0);
        w->setCanvas(1000, 700, false);
        // As a capture leaves it: composition takes the window's rectangle from its pieces' one.
        w->RGObject::boundingRect = w->RWindow::boundingRect;
        return w;
    }

    ExportWindow window;
    RView view;
    PaintedMap* map = nullptr;
    QTemporaryDir dir;
};

// "%%BoundingBox: a b c d" of a document.
QList<int> declaredBoundingBox(const QString& path)
{
    const QRegularExpression re(QStringLiteral("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(fileBytes(path)));
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

QStringList fileNames(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// What Ghostscript's bbox device finds inked in a document, as "%%BoundingBox" numbers.
QList<int> inkedBoundingBox(const QString& path)
{
    QProcess gs;
    gs.start(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path});
    if (!gs.waitForFinished(60000) || gs.exitCode() != 0)
        return {};
    const QString inked = QString::fromLatin1(gs.readAllStandardError());
    const QRegularExpressionMatch box
        = QRegularExpression("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)").match(inked);
    if (!box.hasMatch())
        return {};
    return {box.captured(1).toInt(), box.captured(2).toInt(), box.captured(3).toInt(), box.captured(4).toInt()};
}

bool inside(const QList<int>& inner, const QList<int>& outer)
{
    return inner.size() == 4 && outer.size() == 4 && inner[0] >= outer[0] - 1 && inner[1] >= outer[1] - 1
        && inner[2] <= outer[2] + 1 && inner[3] <= outer[3] + 1;
}

} // namespace

TEST(RViewExport, ImagePictureIsTheCanvasAtTheResolutionCutToTheDrawnWindows)
{
    GraphicsView v;
    // A window larger than the page fills the whole picture.
    PaintedWindow* page = v.add(40, 0, 30, 0, Qt::blue);
    // A screen of 72 dpi: the picture is the canvas times 300 / 72.
    v.view.cnvsWin->xPixelsPerCm = 72.5 / 2.54;
    int dpi = 300;
    const QString path = v.dir.filePath("page.png");
    ASSERT_EQ(v.view.exportGraphics(1, path, dpi, false, false), QEL::NoErr);
    EXPECT_EQ(page->canvasSize, QSize(4166, 2916));
    // The picture has a border around the canvas for labels beyond its edges.
    EXPECT_GT(page->deviceSize.width(), 4166);
    EXPECT_EQ(page->deviceSize - page->canvasSize, QSize(1, 1) * (page->deviceSize.width() - 4166));
    // Cut to the window's rectangle, which fills the picture.
    EXPECT_EQ(QImage(path).size(), QSize(4166, 2916));
    EXPECT_EQ(v.map->draws, 0);
    EXPECT_EQ(RView::exportPictureSize(QSize(1000, 700), 300, 72), QSize(4166, 2916));
    EXPECT_TRUE(RView::exportPictureSize(QSize(1000, 700), 0, 72).isEmpty());
    // More than a picture can hold is no picture.
    EXPECT_TRUE(RView::exportPictureSize(QSize(1000, 700), 499, 0).isEmpty());
    EXPECT_TRUE(RView::exportPictureSize(QSize(100000, 100000), 499, 10).isEmpty());
}

TEST(RViewExport, ImageFormatsCarryTheDescriptionAndOnlySomeTransparency)
{
    const struct
    {
        const char* suffix;
        bool transparentBackground;
    } cases[] = {{"png", true}, {"tiff", true}, {"jpg", false}, {"gif", false}};
    for (const auto& c : cases) {
        GraphicsView v;
        v.add(4, 10, 4, 10, Qt::red);
        v.add(4, 16, 4, 10, Qt::blue);
        int dpi = 100;
        const QString path = v.dir.filePath(QStringLiteral("w.%1").arg(c.suffix));
        ASSERT_EQ(v.view.exportGraphics(-1, path, dpi, false, true), QEL::NoErr) << c.suffix;
        QImageReader reader(path);
        const QString text = reader.text("Description");
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << c.suffix << reader.errorString().toStdString();
        // Qt's TIFF writer keeps no texts; the others keep the description as plain bytes.
        const QByteArray description("Created by Quelara 5.2.1 (test) on 5. Mar 2024");
        if (QLatin1String(c.suffix) == QLatin1String("png")) {
            EXPECT_EQ(text, QString(description));
        } else if (QLatin1String(c.suffix) != QLatin1String("tiff")) {
            EXPECT_TRUE(fileBytes(path).contains(description)) << c.suffix;
        }
        // Between the two windows nothing is drawn: the background shows.
        const QRect cut = v.view.boundingRect(-1);
        const double f = 100.0 / int(v.view.cnvsWin->xPixelsPerCm * 2.54);
        const QPoint gap(int((v.view.dataWins.at(0)->plotRect.right() + 10 - cut.left()) * f),
                         int((v.view.dataWins.at(0)->plotRect.center().y() - cut.top()) * f));
        EXPECT_EQ(qAlpha(image.pixel(gap)) == 0, c.transparentBackground) << c.suffix;
        // Every window was drawn, the map last.
        EXPECT_EQ(v.map->draws, 1) << c.suffix;
    }
}

TEST(RViewExport, ImageOfAnOverlayGroupDrawsBothCutToTheirUnion)
{
    GraphicsView v;
    PaintedWindow* first = v.add(4, 14, 4, 10, Qt::red);
    PaintedWindow* parent = v.add(5, 20, 5, 8, Qt::blue);
    PaintedWindow* overlay = v.add(5, 20, 5, 8, Qt::green);
    overlay->windowType = RDataWindow::OverlayWindow;
    // The overlay reaches beyond its parent, as labels do.
    overlay->extension = QSize(30, 20);
    ASSERT_EQ(v.view.dataWinIdList(2), QList<int>({2, 3}));
    // At the screen's resolution the cut is the union of the two windows' rectangles.
    const QRect expected = parent->RWindow::boundingRect.united(
        overlay->RWindow::boundingRect.adjusted(0, 0, 30, 20));
    int dpi = int(v.view.cnvsWin->xPixelsPerCm * 2.54);
    const QString path = v.dir.filePath("group.png");
    ASSERT_EQ(v.view.exportGraphics(2, path, dpi, false, false), QEL::NoErr);
    EXPECT_EQ(first->draws, 0);
    EXPECT_EQ(parent->draws, 1);
    EXPECT_EQ(overlay->draws, 1);
    EXPECT_EQ(v.map->draws, 0);
    EXPECT_EQ(QImage(path).size(), expected.size());
}

TEST(RViewExport, ImageExportRunsUnderStatus512WithoutHighlighting)
{
    GraphicsView v;
    PaintedWindow* w = v.add(4, 14, 4, 10, Qt::red);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    int emitted = 0;
    QObject::connect(&v.view, &RView::paintToCanvasFinished, [&emitted](RView*) { ++emitted; });
    const struct
    {
        const char* name;
        int dpi;
        bool ask;
        bool accept;
        int status;
    } cases[] = {
        {"written", 72, false, false, QEL::NoErr},
        {"dialog cancelled", 72, true, false, QEL::UserAbort},
        {"dialog accepted", 0, true, true, QEL::NoErr},
    };
    for (const auto& c : cases) {
        w->draws = 0;
        emitted = 0;
        v.window.answer = [&c](RScriptedDialog& dialog) {
            auto* d = dynamic_cast<DlgResolution*>(&dialog);
            if (d && c.accept)
                *d->resolution = 72;
            return d && c.accept;
        };
        int dpi = c.dpi;
        const QString path = v.dir.filePath(QStringLiteral("%1.png").arg(c.name));
        EXPECT_EQ(v.view.exportGraphics(1, path, dpi, c.ask, false), c.status) << c.name;
        EXPECT_EQ(QFileInfo::exists(path), c.status == QEL::NoErr) << c.name;
        if (w->draws) {
            EXPECT_EQ(w->statusSeen, AppStatus::ID(AppStatus::Printing)) << c.name;
            EXPECT_FALSE(w->highlightSeen) << c.name;
        }
        EXPECT_EQ(*AppStatus::instance(), AppStatus::ID(AppStatus::Ready)) << c.name;
        EXPECT_TRUE(v.window.canvasWidget.highlightCurrent) << c.name;
        EXPECT_GE(emitted, 1) << c.name;
    }
}

TEST(RViewExport, ResolutionDialogGetsTheTransparencyOnlyWhereTheFormatKeepsIt)
{
    GraphicsView v;
    v.add(4, 14, 4, 10, Qt::red);
    for (const char* suffix : {"png", "jpg", "gif", "tif"}) {
        bool flagGiven = false;
        int screen = 0;
        v.window.answer = [&](RScriptedDialog& dialog) {
            auto* d = dynamic_cast<DlgResolution*>(&dialog);
            if (!d)
                return false;
            flagGiven = d->transparent != nullptr;
            screen = d->screenResolution;
            *d->resolution = 50;
            return true;
        };
        int dpi = 300;
        const QString path = v.dir.filePath(QStringLiteral("r.%1").arg(suffix));
        ASSERT_EQ(v.view.exportGraphics(1, path, dpi, true, false), QEL::NoErr) << suffix;
        EXPECT_EQ(dpi, 50) << suffix;
        EXPECT_EQ(flagGiven, QByteArray(suffix) == "png" || QByteArray(suffix) == "tif") << suffix;
        EXPECT_EQ(screen, int(v.view.cnvsWin->xPixelsPerCm * 2.54)) << suffix;
    }
}

TEST(RViewExport, BatchModeAsksNothingAndFailsAMissingResolution)
{
    GraphicsView v;
    v.add(4, 14, 4, 10, Qt::red);
    v.window.batch = true;
    int dpi = 0;
    const QString path = v.dir.filePath("batch.png");
    EXPECT_EQ(v.view.exportGraphics(1, path, dpi, true, true), QEL::UserAbort);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(fileBytes(v.window.logFile).startsWith("FAILURE\t"));
    dpi = 90;
    EXPECT_EQ(v.view.exportGraphics(1, path, dpi, true, true), QEL::NoErr);
    EXPECT_TRUE(v.window.asked.isEmpty());
}

TEST(RViewExport, AnImageThatCannotBeWrittenLeavesNoFile)
{
    GraphicsView v;
    v.add(4, 14, 4, 10, Qt::red);
    // A file stands where the image's folder should be.
    const QString blocker = v.dir.filePath("blocker");
    ASSERT_TRUE(writeFile(blocker, "x"));
    int dpi = 72;
    EXPECT_EQ(v.view.exportGraphics(1, blocker + "/w.png", dpi, false, false), QEL::FileErr);
    EXPECT_EQ(fileNames(v.dir.path()), QStringList {"blocker"});
    // A folder standing at the image's own path.
    QDir(v.dir.path()).mkdir("taken.png");
    EXPECT_EQ(v.view.exportGraphics(1, v.dir.filePath("taken.png"), dpi, false, false), QEL::FileErr);
    EXPECT_EQ(fileNames(v.dir.path()), QStringList {"blocker"});
}

TEST(RViewExport, EpsOfADataWindowLeavesTheMapOutAndRunsThroughGhostscript)
{
    GraphicsView v;
    RPostscript::setPreamble(prologPath());
    PaintedWindow* w = v.add(6, 14, 4, 10, Qt::red);
    v.window.acceptedDialogs = QStringList {"DlgPSSettings"};
    bool portrait = false, fit = false, info = false;
    v.window.answer = [&](RScriptedDialog& dialog) {
        auto* d = dynamic_cast<DlgPSSettings*>(&dialog);
        portrait = *d->portrait;
        fit = *d->fitToPage;
        info = *d->showCollectionInfo;
        return true;
    };
    RWindow* c = v.view.cnvsWin;
    const int m = int(0.35 * c->xPixelsPerCm);
    int dpi = 0;
    const QString exported = v.dir.filePath("w1.EPS");
    ASSERT_EQ(v.view.exportGraphics(1, exported, dpi, false, false), QEL::NoErr);
    // The dialog proposed landscape for the wide window, fitting and the stamp.
    EXPECT_FALSE(portrait);
    EXPECT_TRUE(fit);
    EXPECT_TRUE(info);
    EXPECT_EQ(v.map->draws, 0);
    EXPECT_EQ(w->draws, 1);

    const QString withMap = v.dir.filePath("w1map.eps");
    ASSERT_EQ(v.view.saveAsPostScript(withMap, 1, false, true, true, true), QEL::NoErr);
    EXPECT_NE(declaredBoundingBox(withMap), declaredBoundingBox(exported));

    // Without the stamp the box is the window's rectangle widened by 0.35 cm, placed as the writer
    // places it.
    const QRect area = w->RWindow::boundingRect.adjusted(-m, -m, m, m);
    RPostscript placement;
    QRect bb;
    placement.scale(bb, area, c->effCanvasWidth, c->effCanvasHeight, c->xPixelsPerCm, c->yPixelsPerCm, false, true);
    int x1, y1, x2, y2;
    bb.getCoords(&x1, &y1, &x2, &y2);
    const QString plain = v.dir.filePath("plain.eps");
    ASSERT_EQ(v.view.saveAsPostScript(plain, 1, false, true, false, false), QEL::NoErr);
    EXPECT_EQ(declaredBoundingBox(plain), QList<int>({x1, y2, x2, y1}));
    // The stamp at the page's foot widens it.
    const QList<int> stamped = declaredBoundingBox(exported);
    ASSERT_EQ(stamped.size(), 4);
    // On a landscape page the foot lies at the right.
    EXPECT_GT(stamped[2], x2 + 10);

    // Ghostscript runs the documents; what it inks lies inside the declared box, in both
    // orientations and with the stamp.
    EXPECT_TRUE(runGhostscript({"-sDEVICE=nullpage", exported}));
    const QString portraitPath = v.dir.filePath("portrait.eps");
    ASSERT_EQ(v.view.saveAsPostScript(portraitPath, 1, true, true, false, true), QEL::NoErr);
    for (const QString& path : {plain, exported, withMap, portraitPath}) {
        QProcess gs;
        gs.start(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path});
        ASSERT_TRUE(gs.waitForFinished(60000));
        EXPECT_EQ(gs.exitCode(), 0) << gs.readAllStandardOutput().toStdString();
        const QString inked = QString::fromLatin1(gs.readAllStandardError());
        const QRegularExpressionMatch box
            = QRegularExpression("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)").match(inked);
        ASSERT_TRUE(box.hasMatch()) << inked.toStdString();
        const QList<int> declared = declaredBoundingBox(path);
        EXPECT_GE(box.captured(1).toInt(), declared[0] - 1) << path.toStdString();
        EXPECT_GE(box.captured(2).toInt(), declared[1] - 1) << path.toStdString();
        EXPECT_LE(box.captured(3).toInt(), declared[2] + 1) << path.toStdString();
        EXPECT_LE(box.captured(4).toInt(), declared[3] + 1) << path.toStdString();
    }
    RPostscript::setPreamble(QString());
}

TEST(RViewExport, EpsFailuresAndBatchMode)
{
    GraphicsView v;
    v.add(4, 14, 6, 10, Qt::red);
    int dpi = 0;
    // Cancelled settings.
    RPostscript::setPreamble(prologPath());
    const QString cancelled = v.dir.filePath("cancelled.eps");
    EXPECT_EQ(v.view.exportGraphics(0, cancelled, dpi, false, false), QEL::UserAbort);
    EXPECT_EQ(v.window.asked, QStringList {"DlgPSSettings"});
    // The prolog is missing.
    v.window.acceptedDialogs = QStringList {"DlgPSSettings"};
    RPostscript::setPreamble(v.dir.filePath("no-prolog.ps"));
    const QString missing = v.dir.filePath("missing.eps");
    EXPECT_EQ(v.view.exportGraphics(1, missing, dpi, false, false), QEL::PSPreambleNotFound);
    EXPECT_TRUE(fileNames(v.dir.path()).isEmpty());
    // Batch mode: no dialog, the proposals (portrait for the tall window).
    RPostscript::setPreamble(prologPath());
    v.window.batch = true;
    v.window.asked.clear();
    const QString batch = v.dir.filePath("batch.eps");
    EXPECT_EQ(v.view.exportGraphics(1, batch, dpi, false, false), QEL::NoErr);
    EXPECT_TRUE(v.window.asked.isEmpty());
    EXPECT_TRUE(fileBytes(batch).contains("%%Orientation: Portrait") || fileBytes(batch).contains("Portrait"));
    EXPECT_TRUE(fileBytes(batch).contains("CollectionStamp"));
    RPostscript::setPreamble(QString());
}

// The menu's way: the resolution dialog answered through its widgets, 150 dpi and a transparent
// background asked for; the picture keeps that resolution for the formats that record one.
TEST(RViewExport, ImageRoundTripThroughTheResolutionDialog)
{
    const struct
    {
        const char* suffix;
        bool transparentBackground;
        bool keepsResolution;
    } cases[] = {{"png", true, true}, {"tiff", true, true}, {"jpg", false, true}, {"gif", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        GraphicsView v;
        // Two windows reaching the canvas's edges with the background between them.
        PaintedWindow* left = v.add(4, 0, 40, 0, Qt::red);
        PaintedWindow* right = v.add(40, 20, 40, 0, Qt::blue);
        const int gapX = (left->RWindow::boundingRect.right() + right->RWindow::boundingRect.left()) / 2;
        const int gapY = v.view.cnvsWin->effCanvasHeight / 2;
        ASSERT_LT(left->RWindow::boundingRect.right() + 10, right->RWindow::boundingRect.left());
        ASSERT_FALSE(v.map->RWindow::boundingRect.contains(gapX, gapY));
        bool flagGiven = false;
        v.window.answer = [&](RScriptedDialog& dialog) {
            auto* d = dynamic_cast<DlgResolution*>(&dialog);
            if (!d)
                return false;
            flagGiven = d->findChild<QCheckBox*>("cbTransparency")->isEnabled();
            d->findChild<QSpinBox*>("SpinBox1")->setValue(150);
            d->findChild<QCheckBox*>("cbTransparency")->setChecked(true);
            d->accept();
            return true;
        };
        int dpi = 300;
        const QString path = v.dir.filePath(QStringLiteral("round.%1").arg(c.suffix));
        ASSERT_EQ(v.view.exportGraphics(-1, path, dpi, true, false), QEL::NoErr);
        EXPECT_EQ(dpi, 150);
        EXPECT_EQ(flagGiven, c.transparentBackground);
        const int screenDpi = int(v.view.cnvsWin->xPixelsPerCm * 2.54);
        QImageReader reader(path);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        // Cut to the windows, which reach the canvas's edges: the whole canvas at the resolution.
        const QSize full = RView::exportPictureSize(
            QSize(v.view.cnvsWin->effCanvasWidth, v.view.cnvsWin->effCanvasHeight), 150, screenDpi);
        EXPECT_EQ(image.size(), full);
        if (QLatin1String(c.suffix) == QLatin1String("jpg")) {
            // JFIF keeps whole dots per inch, which Qt's reader turns into metres without rounding.
            const QByteArray bytes = fileBytes(path);
            ASSERT_EQ(bytes.mid(6, 5), QByteArray("JFIF", 5));
            EXPECT_EQ(int(bytes[13]), 1) << "dots per inch";
            EXPECT_EQ((uchar(bytes[14]) << 8) | uchar(bytes[15]), 150);
            EXPECT_EQ((uchar(bytes[16]) << 8) | uchar(bytes[17]), 150);
            EXPECT_LE(std::abs(image.dotsPerMeterX() - 5906), 1);
        } else if (c.keepsResolution) {
            EXPECT_EQ(image.dotsPerMeterX(), 5906);
            EXPECT_EQ(image.dotsPerMeterY(), 5906);
        }
        const double f = 150.0 / screenDpi;
        EXPECT_EQ(qAlpha(image.pixel(int(gapX * f), int(gapY * f))), c.transparentBackground ? 0 : 255);
        EXPECT_EQ(qAlpha(image.pixel(int(left->RWindow::boundingRect.center().x() * f), int(gapY * f))), 255);
    }

    GraphicsView v;
    v.add(4, 10, 4, 10, Qt::red);
    v.window.answer = [](RScriptedDialog& dialog) {
        dialog.form()->findChild<QPushButton*>("PushButton2")->click();
        return false;
    };
    int dpi = 300;
    const QString path = v.dir.filePath("cancelled.png");
    EXPECT_EQ(v.view.exportGraphics(-1, path, dpi, true, false), QEL::UserAbort);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(dpi, 300);
}

// The PostScript settings answered through their widgets; Ghostscript reads what was written.
TEST(RViewExport, EpsRoundTripThroughThePostScriptDialog)
{
    GraphicsView v;
    RPostscript::setPreamble(prologPath());
    PaintedWindow* w = v.add(6, 14, 4, 10, Qt::red);
    v.add(4, 22, 4, 10, Qt::blue);
    struct Answer
    {
        bool portrait;
        bool fit;
        bool info;
    } answer {false, false, false};
    v.window.answer = [&answer](RScriptedDialog& dialog) {
        QDialog* form = dialog.form();
        if (!form || dialog.dialogName() != "DlgPSSettings")
            return false;
        form->findChild<QRadioButton*>(answer.portrait ? "RadioButton1" : "RadioButton2")->setChecked(true);
        form->findChild<QCheckBox*>("CheckBox1")->setChecked(answer.fit);
        form->findChild<QCheckBox*>("CheckBox3")->setChecked(answer.info);
        form->findChild<QPushButton*>("PushButton2")->click();
        return true;
    };
    int dpi = 0;
    const QString canvas = v.dir.filePath("canvas.eps");
    ASSERT_EQ(v.view.exportGraphics(-1, canvas, dpi, false, false), QEL::NoErr);
    QByteArray text = fileBytes(canvas);
    EXPECT_TRUE(text.contains("%%PageOrientation: Landscape"));
    EXPECT_FALSE(text.contains("CollectionStamp"));
    EXPECT_TRUE(inside(inkedBoundingBox(canvas), declaredBoundingBox(canvas)))
        << inkedBoundingBox(canvas).size();

    answer = {true, true, false};
    const QString fitted = v.dir.filePath("fitted.eps");
    ASSERT_EQ(v.view.exportGraphics(1, fitted, dpi, false, false), QEL::NoErr);
    EXPECT_EQ(w->draws, 2);
    text = fileBytes(fitted);
    EXPECT_TRUE(text.contains("%%PageOrientation: Portrait"));
    const QString unfitted = v.dir.filePath("unfitted.eps");
    ASSERT_EQ(v.view.saveAsPostScript(unfitted, 1, true, false, false, false), QEL::NoErr);
    const QList<int> big = declaredBoundingBox(fitted);
    const QList<int> small = declaredBoundingBox(unfitted);
    ASSERT_EQ(big.size(), 4);
    ASSERT_EQ(small.size(), 4);
    EXPECT_GT(big[2] - big[0], small[2] - small[0]);
    EXPECT_GT(big[3] - big[1], small[3] - small[1]);
    // Still on the A4 page.
    EXPECT_TRUE(inside(big, {0, 0, 595, 842})) << big[0] << " " << big[1] << " " << big[2] << " " << big[3];
    EXPECT_TRUE(runGhostscript({"-sDEVICE=nullpage", fitted}));
    EXPECT_TRUE(inside(inkedBoundingBox(fitted), big));

    v.window.answer = [](RScriptedDialog& dialog) {
        dialog.form()->findChild<QPushButton*>("PushButton3")->click();
        return false;
    };
    const QString cancelled = v.dir.filePath("cancelled.eps");
    EXPECT_EQ(v.view.exportGraphics(1, cancelled, dpi, false, false), QEL::UserAbort);
    EXPECT_FALSE(QFileInfo::exists(cancelled));
    RPostscript::setPreamble(QString());
}

TEST(RViewExport, PageStampNeedsAPositivePosition)
{
    GraphicsView v;
    const struct
    {
        double x, y;
        bool drawn;
    } cases[] = {{0, 5, false}, {5, 0, false}, {-1, 5, false}, {10, 10, true}};
    for (const auto& c : cases) {
        QImage image(1000, 700, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            v.view.drawPageStamp(&painter, nullptr, c.x, c.y);
        }
        QImage blank(1000, 700, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        EXPECT_EQ(image != blank, c.drawn) << c.x << " " << c.y;
    }
}

TEST(RViewExport, WindowPixmapIsCutFromTheComposedCanvas)
{
    GraphicsView v;
    PaintedWindow* w = v.add(4, 14, 4, 10, Qt::red);
    w->pieces.clear();
    v.view.capture(-1);
    int left = -1, top = -1;
    const QPixmap plot = v.view.windowPixmap(1, false, left, top);
    EXPECT_EQ(QPoint(left, top), w->plotRect.topLeft());
    EXPECT_EQ(plot.size(), w->plotRect.size());
    const QPixmap map = v.view.windowPixmap(0, false, left, top);
    // The map's first column and row are left out.
    EXPECT_EQ(QPoint(left, top), v.map->plotRect.topLeft() + QPoint(1, 1));
    EXPECT_EQ(map.size(), v.map->plotRect.size() - QSize(1, 1));
}

TEST(RViewExport, InterruptedMapNeedsADataWindowOnTheMap)
{
    GraphicsView v;
    v.add(4, 14, 4, 10, Qt::red);
    const QString path = v.dir.filePath("world.png");
    EXPECT_FALSE(v.view.exportAsInterruptedMap(1, path, "T", "", "", 1, false, false, false, 20));
    EXPECT_FALSE(v.view.exportAsInterruptedMap(5, path, "T", "", "", 1, false, false, false, 20));
    EXPECT_TRUE(v.view.exportAsInterruptedMap(-1, path, "T", "", "", 1, false, false, false, 20));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(RViewExport, InterruptedMapStampAndUnwrittenPage)
{
    View v(profiles(), {0, 1, 2});
    ExportWindow window;
    v.view.mainWindow = &window;
    delete v.view.geoMap;
    v.view.geoMap = new RGeographicMap(-180.0, 180.0, -90.0, 90.0, RMapLayerSeries(), false);
    v.map->setGeographicMap(v.view.geoMap);
    RDataWindow* surface = new RDataWindow(&v.view, &v.data.collection, nullptr, v.view.geoMap, 10, 2, 8, 2,
                                           static_cast<QPaintDevice*>(nullptr));
    v.view.setDataWin(surface, 0);
    const struct
    {
        RDataWindow::WindowPlotMode mode;
        const char* stamp;
    } stamps[] = {{RDataWindow::QuickGriddingMode, "Quelara"}, {RDataWindow::DivaMode, "Quelara / DIVA"}};
    for (const auto& c : stamps) {
        surface->plotMode = c.mode;
        EXPECT_EQ(v.view.interruptedMapStamp(1), QString(c.stamp));
    }
    EXPECT_EQ(v.view.interruptedMapStamp(0), QString("Quelara"));

    QTemporaryDir dir;
    const QString written = dir.filePath("world.png");
    EXPECT_TRUE(v.view.exportAsInterruptedMap(0, written, "Title", "", "credit", 1, true, true, false, 20));
    EXPECT_TRUE(QImage(written).width() > 0);
    // The page reports that its file could not be written.
    ASSERT_TRUE(writeFile(dir.filePath("blocker"), "x"));
    EXPECT_FALSE(v.view.exportAsInterruptedMap(0, dir.filePath("blocker/world.png"), "", "", "", 1, false, false,
                                               false, 20));
}

namespace {

// A view of five profiles on a map over -20..40 E, 10..50 N with three data windows, for the
// window-data exports.
struct DataView
{
    DataView() : v(profiles(), {0, 1, 2, 3, 4})
    {
        v.view.mainWindow = &window;
        delete v.view.geoMap;
        v.view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0, RMapLayerSeries(), false);
        v.map->setGeographicMap(v.view.geoMap);
        v.view.filePath = window.dir.filePath("Sections.xview");
        for (int k = 0; k < 3; ++k) {
            RDataWindow* w = v.window(k == 2 ? RDataWindow::SECTION : RDataWindow::SCATTER);
            w->loadData();
        }
        window.answer = [this](RScriptedDialog& dialog) {
            auto* query = dynamic_cast<QDialog*>(&dialog);
            QLineEdit* edit = query ? query->findChild<QLineEdit*>() : nullptr;
            if (!edit)
                return false;
            proposed = edit->text();
            edit->setText(identifier);
            return true;
        };
    }
    QString folder(const char* sub, const QString& id) const { return window.user + sub + "/" + id + "/"; }

    ExportWindow window;
    View v;
    QString identifier = QStringLiteral("run1");
    QString proposed;
};

} // namespace

TEST(RViewWindowDataExport, ReferenceExportWritesLayoutGridAndDataOfEveryWindow)
{
    DataView d;
    d.v.view.dataWins.at(0)->plotMode = RDataWindow::QuickGriddingMode;
    ASSERT_TRUE(d.v.view.dataWins.at(0)->isGridding());
    const QString result = d.v.view.exportWindowData(161, -1, false);
    EXPECT_EQ(d.proposed, QString("Sections"));
    const QString folder = d.folder("reference", "run1");
    EXPECT_EQ(result, folder + "ExportID.txt");
    EXPECT_EQ(fileBytes(result), QByteArray("run1\n"));
    EXPECT_EQ(fileNames(folder), QStringList({"ExportID.txt", "win1.oag", "win1.oai", "win1.oal", "win2.oag",
                                              "win2.oai", "win2.oal", "win3.oag", "win3.oai", "win3.oal"}));
    EXPECT_TRUE(d.window.boxes.filter("X,Y,Z data of windows written to:\n\n").size() == 1) << d.window.boxes.join("|").toStdString();
    // The data file holds every loaded point.
    EXPECT_EQ(fileBytes(folder + "win1.oai").count('\n'), d.v.view.dataWins.at(0)->field.pointCount);
}

TEST(RViewWindowDataExport, IdentifierIsOneSafeFolderName)
{
    const struct
    {
        const char* typed;
        const char* folder;
    } cases[] = {{"", nullptr}, {".", nullptr}, {"..", nullptr}, {"../../data", ".._.._data"}, {"a/b", "a_b"}};
    for (const auto& c : cases) {
        DataView d;
        d.identifier = QString::fromUtf8(c.typed);
        // A file outside the export folder that a climbing identifier would reach.
        const QString outside = d.window.user + "keep.txt";
        ASSERT_TRUE(writeFile(outside, "keep"));
        const QString result = d.v.view.exportWindowData(160, 2, false);
        if (!c.folder) {
            EXPECT_TRUE(result.isEmpty()) << c.typed;
        } else {
            EXPECT_EQ(result, d.folder("export", c.folder) + "ExportID.txt") << c.typed;
        }
        EXPECT_TRUE(QFileInfo::exists(outside)) << c.typed;
        EXPECT_EQ(QDir(d.window.user + "export").entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size(), c.folder ? 1 : 0)
            << c.typed;
    }
}

TEST(RViewWindowDataExport, ExistingFilesAreDeletedOnlyWhenAgreedOrInBatchMode)
{
    const struct
    {
        const char* name;
        bool batch;
        bool yes;
        bool deleted;
    } cases[] = {{"declined", false, false, false}, {"agreed", false, true, true}, {"batch", true, false, true}};
    for (const auto& c : cases) {
        DataView d;
        d.window.yes = c.yes;
        const QString folder = d.folder("tervolux", "Sections_win1");
        QDir().mkpath(folder + "sub");
        ASSERT_TRUE(writeFile(folder + "stale.txt", "old"));
        const QString result = d.v.view.exportWindowData(162, 1, c.batch);
        EXPECT_EQ(QFileInfo::exists(folder + "stale.txt"), !c.deleted) << c.name;
        EXPECT_EQ(result.isEmpty(), !c.deleted) << c.name;
        EXPECT_TRUE(QFileInfo(folder + "sub").isDir()) << c.name;
        EXPECT_EQ(d.window.asked.filter("About to delete all files in:\n\n  ").size(), c.batch ? 0 : 1) << c.name;
    }
}

TEST(RViewWindowDataExport, ThreeDViewOfAScatterWindowWritesDataAndBinaryField)
{
    for (bool gridded : {false, true}) {
        DataView d;
        RDataWindow* w = d.v.view.dataWins.at(1);
        if (gridded)
            w->plotMode = RDataWindow::QuickGriddingMode;
        const QString result = d.v.view.exportWindowData(162, 2, false);
        const QString folder = d.folder("tervolux", "Sections_win2");
        EXPECT_EQ(result, folder + "ExportID.txt");
        EXPECT_TRUE(d.proposed.isEmpty());
        const QStringList expected = gridded ? QStringList({"ExportID.txt", "win2.oai", "win2.oaob"})
                                             : QStringList({"ExportID.txt", "win2.oai"});
        EXPECT_EQ(fileNames(folder), expected) << gridded;
    }
}

namespace {

// The section of the data view over three nodes, implemented with its first three stations.
void implementSection(DataView& d, int kind, const QStringList& labels)
{
    RSection& s = d.v.map->section;
    s.nodeLon = {0, 5, 10};
    s.nodeLat = {30, 30, 35};
    s.nodeCount = 3;
    s.coordinateKind = kind;
    s.defined = true;
    s.implemented = true;
    s.validStations = &d.v.map->validStations;
    s.stationIndexes = {0, 1, 2};
    s.coordinateValues = {0, 250.5, 1012.25};
    for (int i = 0; i < labels.size(); ++i)
        d.v.data.storage->stored[i].metaTexts[QELVariable::METASTATION] = labels.at(i);
    d.v.view.geoMap->layerSets[0].layers.clear();
    RDataWindow* w = d.v.view.dataWins.at(2);
    w->xVar = RVarIdentifier(RDataWindow::sectionCoordinateVarId, RVarIdentifier::DataVar);
    w->yVar = RVarIdentifier(0, RVarIdentifier::DataVar);
    w->setUserDomain(0, 1100, 5, 100);
    w->colorScale.paletteName = QStringLiteral("Qel");
    w->colorScale.setZRange(34, 35);
    d.v.data.collection.keyVarInfo()->setVarID(KVDepth, 0);
}

} // namespace

TEST(RViewWindowDataExport, ThreeDViewOfADepthSectionWritesTheSceneAndTrack)
{
    DataView d;
    implementSection(d, RSection::Distance, {});
    RDataWindow* w = d.v.view.dataWins.at(2);
    const QString folder = d.folder("tervolux", "Sections_win3");
    const QString result = d.v.view.exportWindowData(162, 3, false);
    EXPECT_EQ(result, folder + "win3.tvx");
    EXPECT_EQ(fileNames(folder), QStringList({"ExportID.txt", "overlay.tpl", "win3.oai", "win3.tvx"}));
    const QByteArray expected = "Palette\tQel\n"
                                "Logo\tlogo.bmp\t0.16\t0.01\t0.15\t0.08\n"
                                "#Reference\treference.bmp\t0.038\t0.01\t0.375\t0.05\n"
                                "#IslandPolygons\t../../Tervolux_Island_Polygons.txt\n"
                                "Bathymetry\tC:/QEL/data/_Bathymetry/GEBCO_2014/GEBCO_2014_2D.nc\t500\t500\t1.25\n"
                                "#Bathymetry\tC:/QEL/data/_Bathymetry/GEBCO1/gridone.nc\t500\t500\t1.\n"
                                "Projection\t0\t10\t30\n"
                                "Viewport\t0.01\t0.1\t1.\t0.99\n"
                                "Scene\t-20\t10\t-5\t40\t50\t0\t500\t500\t0\t18\t15\t26\n\n"
                                "Property\t"
        + w->axisFullLabel(RProjector::Z).toLocal8Bit()
        + "\t34\t35\t-0.1\t0.1\n"
          "Section\t./\twin3\toverlay.tpl\t1\t1\t0.99\t3\t0.05\n";
    double poleLon, poleLat;
    d.v.view.geoMap->pole(poleLon, poleLat);
    QByteArray scene = fileBytes(result);
    // The pole is the map's own.
    scene.replace(QString::asprintf("Projection\t%d\t%g\t%g\n", int(d.v.view.geoMap->mapType()), poleLon, poleLat)
                      .toLatin1(),
                  "Projection\t0\t10\t30\n");
    EXPECT_EQ(scene, expected);

    const QList<QByteArray> track = fileBytes(folder + "overlay.tpl").split('\n');
    ASSERT_EQ(track.size(), 5);
    EXPECT_EQ(track[0], "    xcor      lon     lat");
    EXPECT_EQ(track[1], "    0.00    0.000  30.000");
    // 5 degrees along 30 N, then on to 10 E 35 N: kilometres added up.
    const double first = track[2].left(8).trimmed().toDouble();
    EXPECT_NEAR(first, 5 * 111.19 * std::cos(30 * M_PI / 180), 2.0);
    EXPECT_EQ(track[2].mid(8), "    5.000  30.000");
    EXPECT_GT(track[3].left(8).trimmed().toDouble(), first + 500);
    EXPECT_EQ(track[4], "");

    // A window of another Y variable is no depth section.
    w->yVar = RVarIdentifier(1, RVarIdentifier::DataVar);
    EXPECT_EQ(d.v.view.exportWindowData(162, 3, true), folder + "ExportID.txt");
}

TEST(RViewWindowDataExport, LongitudeSectionTrackAndStationLabels)
{
    DataView d;
    implementSection(d, RSection::Longitude, {"a(1)", "b\\)", "c\td"});
    const QString result = d.v.view.exportWindowData(160, 3, false);
    const QString folder = d.folder("export", "run1");
    EXPECT_EQ(result, folder + "ExportID.txt");
    const QList<QByteArray> track = fileBytes(folder + "overlay.tpl").split('\n');
    ASSERT_GE(track.size(), 4);
    EXPECT_EQ(track[1], "    0.00    0.000  30.000");
    EXPECT_EQ(track[2], "    5.00    5.000  30.000");
    EXPECT_EQ(track[3], "   10.00   10.000  35.000");

    const QByteArray labels = fileBytes(folder + "overlay.lbl");
    EXPECT_EQ(labels, QByteArray("%% station-labels start\n"
                                 "0 setgray usrsys /lorg 8 def 5 SetMyFont\n"
                                 "/labl [(a\\(1\\))] def 90      0.000 ymax rotlabl\n"
                                 "/labl [(b\\\\\\))] def 90    250.500 ymax rotlabl\n"
                                 "/labl [(c d)] def 90   1012.250 ymax rotlabl\n"
                                 "dousrframe\n"
                                 "%% station-labels end\n"));
    // The fragment runs inside a page that defines what the section plot gives it.
    QByteArray page = fileBytes(prologPath());
    ASSERT_FALSE(page.isEmpty());
    page += "\nBeginPlot\n/usrsys { default_usrsys } def /dousrframe { } def /ymax 100 def\n" + labels
        + "\nEndPlot\nshowpage\n";
    const QString wrapper = d.window.dir.filePath("labels.ps");
    ASSERT_TRUE(writeFile(wrapper, page));
    EXPECT_TRUE(runGhostscript({"-sDEVICE=nullpage", wrapper}));
}

TEST(RViewIsosurfaceExport, OneLinePerStationWithTheValuesOfTheUserVariables)
{
    std::vector<Samples> stations = profiles();
    stations.resize(3);
    // The first station has no temperature.
    for (double& t : stations[0].temp)
        t = miss;
    View v(stations, {0, 1, 2});
    auto* set = new RIsoVarSet(&v.data.collection, &v.map->validStations, nullptr);
    v.view.setIsoVarSet(set);
    set->setBasicVars();
    set->appendVar(new RIsoVariable(set, 1, 0, RIsoVariable::firstSample), QEL::missINT32);
    set->appendVar(new RIsoVariable(set, 2, 0, RIsoVariable::lastSample), QEL::missINT32);
    v.data.storage->stored[1].metaTexts[QELVariable::METACRUISE] = "C\tx";

    QTemporaryDir dir;
    const QString path = dir.filePath("iso.txt");
    ASSERT_EQ(v.view.exportIsosurValuesAsSpreadsheet(path, &v.map->validStations), 3);
    const QStringList lines = QString::fromUtf8(fileBytes(path)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "//<Encoding>UTF-8</Encoding>");
    const QStringList header = lines[1].split('\t');
    const int dummy = header.indexOf("Dummy Var");
    ASSERT_GT(dummy, 0);
    ASSERT_EQ(header.size(), dummy + 3);
    EXPECT_TRUE(header[dummy + 1].startsWith("Temperature")) << header[dummy + 1].toStdString();
    const struct
    {
        QString first, second;
    } values[] = {{"", "34.9"}, {"20.3", "34.95"}, {"20.6", "35"}};
    for (int i = 0; i < 3; ++i) {
        const QStringList f = lines[2 + i].split('\t');
        ASSERT_EQ(f.size(), header.size()) << i;
        EXPECT_EQ(f[dummy], "0") << i;
        EXPECT_EQ(f[dummy + 1], values[i].first) << i;
        EXPECT_EQ(f[dummy + 2], values[i].second) << i;
    }

    // The file imports as a spreadsheet of three stations.
    RSpreadSheetFileReader reader(nullptr, path, QString());
    RMessageList m;
    bool confirmed = false;
    ASSERT_TRUE(reader.analyzeImportFile(&m, true, true, true, confirmed)) << m.lines.join("\n").toStdString();
    QELCollectionInfo* info = reader.collectionInfoFromImportFile();
    ASSERT_TRUE(info);
    ASSERT_TRUE(reader.autoConnectTargetMetaVars(info));
    ASSERT_TRUE(reader.autoConnectTargetDataVars(info));
    RImportStation station(info);
    station.setActiveTargetVarIDs(reader.dataVarConnections().keys());
    ASSERT_TRUE(reader.prepareReadyRead());
    int read = 0;
    while (!reader.isAtEnd() && reader.readStation(&station, &m) > 0)
        ++read;
    EXPECT_EQ(read, 3);

    // Nothing is written where no file can be.
    EXPECT_EQ(v.view.exportIsosurValuesAsSpreadsheet(dir.path(), &v.map->validStations), 0);
}
