// The canvas exports of the sample collection as a reader of the files sees them: images read back
// with Qt's readers and ImageMagick, PostScript documents run through Ghostscript.
#include "MenuWindowFixture.h"
#include "Shots.h"

#include "app/RCanvas.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <cmath>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

// The dark, opaque pixels of a rectangle: their number and centre.
struct Ink
{
    int count = 0;
    QPointF centre;
};

Ink inkIn(const QImage& image, const QRect& rect)
{
    Ink ink;
    double sx = 0, sy = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 128 && qGray(p) < 100) {
                ++ink.count;
                sx += x;
                sy += y;
            }
        }
    if (ink.count > 0)
        ink.centre = QPointF(sx / ink.count, sy / ink.count);
    return ink;
}

QRect scaled(const QRect& r, double f)
{
    return QRect(int(std::floor(r.left() * f)), int(std::floor(r.top() * f)), int(std::ceil(r.width() * f)),
                 int(std::ceil(r.height() * f)));
}

// "%%BoundingBox: a b c d" of a document, or of what Ghostscript's bbox device finds inked.
QList<int> boxOf(const QString& text)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)")).match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()};
}

QList<int> inkedBox(const QString& path)
{
    QProcess gs;
    gs.start(QStringLiteral("gs"), {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", path});
    if (!gs.waitForFinished(120000) || gs.exitCode() != 0)
        return {};
    return boxOf(QString::fromLatin1(gs.readAllStandardError()));
}

class CanvasExportTest : public MenuWindowTest
{
protected:
    void SetUp() override
    {
        MenuWindowTest::SetUp();
        savedCwd = QDir::currentPath();
        QDir::setCurrent(dir);
        ASSERT_TRUE(copyTree(installDir() + "data/MapView", dir + "fl"));
        w = start();
        ASSERT_TRUE(w);
        w->resize(1100, 800);
        w->show();
        ASSERT_TRUE(run("open_collection fl/MapView.qel\n", "open.cmd")) << w->boxes.join('\n').toStdString();
    }
    void TearDown() override
    {
        QDir::setCurrent(savedCwd);
        MenuWindowTest::TearDown();
    }
    bool run(const QByteArray& text, const QString& name)
    {
        EXPECT_TRUE(writeFile(dir + name, text));
        return w->processCommandFile(dir + name, nullptr, true);
    }
    // The program itself on a command file, offscreen and without a window, as the batch
    // examples run it.
    bool runProgram(const QByteArray& text, QString* errors)
    {
        EXPECT_TRUE(writeFile(dir + "program.cmd", text + "quit\n"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir);
        program.start(installDir() + "bin/quelara", {"-q", "-x", dir + "program.cmd"});
        if (!program.waitForFinished(240000))
            return false;
        *errors = QString::fromUtf8(program.readAllStandardError());
        return program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    }
    int screenDpi() { return int(w->currentView()->cnvsWin->xPixelsPerCm * 2.54); }
    QImage screen() { return w->canvasWidget()->grab().toImage(); }

    MenuWindow* w = nullptr;
    QString savedCwd;
};

} // namespace

// Every axis title of the six windows stands in the image where it stands on the screen, in the
// size of the screen's, at the screen's resolution and at others.
TEST_F(CanvasExportTest, AxisTitlesStandWhereTheScreenShowsThemAtEveryResolution)
{
    ASSERT_TRUE(run("load_view $SixScatterWin$\n", "six.cmd"));
    RView* view = w->currentView();
    ASSERT_TRUE(view);
    const QImage shown = screen();
    // The image's corner: the union of what the windows cover on the screen.
    QRect covered = view->boundingRect(-1);
    for (RDataWindow* dw : qAsConst(view->dataWins))
        covered |= dw->RGObject::boundingRect;
    if (view->mapWin)
        covered |= view->mapWin->RGObject::boundingRect;
    const QPoint origin = covered.topLeft();
    struct Title
    {
        QString text;
        QRect rect;
        Ink ink;
    };
    QList<Title> titles;
    for (RDataWindow* dw : qAsConst(view->dataWins))
        for (RGObject* object : qAsConst(dw->gObjList)) {
            auto* a = dynamic_cast<RAnnotation*>(object);
            if (a && (a->annotationType == atXAxisTitle || a->annotationType == atYAxisTitle))
                titles << Title {a->text, a->boundingRect, inkIn(shown, a->boundingRect)};
        }
    ASSERT_GE(titles.size(), 6);
    for (const Title& t : titles)
        ASSERT_GT(t.ink.count, 20) << t.text.toStdString();

    const int base = screenDpi();
    for (int dpi : {base, 96, 2 * base}) {
        SCOPED_TRACE(dpi);
        const QString name = QStringLiteral("six_%1.png").arg(dpi);
        ASSERT_TRUE(run(QStringLiteral("export_graphics -1, %1, %2\n").arg(name).arg(dpi).toUtf8(), "export.cmd"));
        const QImage image(dir + name);
        ASSERT_FALSE(image.isNull());
        const double f = double(dpi) / base;
        // Where the image's corner lies is known to a few pixels only (labels are measured anew at
        // the picture's scale): the titles are compared with each other's places.
        QList<Ink> found;
        for (const Title& t : titles) {
            const int grow = int(3 + 4 * f);
            const QRect inImage = scaled(t.rect.translated(-origin), f).adjusted(-grow, -grow, grow, grow);
            const Ink ink = inkIn(image, inImage);
            // As much ink as on the screen, scaled with the area: the same text in the same size.
            const double ratio = ink.count / (f * f) / t.ink.count;
            EXPECT_GT(ratio, 0.5) << t.text.toStdString();
            EXPECT_LT(ratio, 2.0) << t.text.toStdString();
            found << ink;
        }
        for (int i = 1; i < titles.size(); ++i) {
            const QPointF expected = (titles[i].ink.centre - titles[0].ink.centre) * f;
            const QPointF actual = found[i].centre - found[0].centre;
            // Texts in pictures are set a little larger than on the screen: their centres move
            // by a small part of their length.
            auto length = [](const QRect& r) { return double(std::max(r.width(), r.height())); };
            const double tolerance = 3 + 3 * f + 0.08 * f * (length(titles[i].rect) + length(titles[0].rect));
            EXPECT_LT(std::hypot(actual.x() - expected.x(), actual.y() - expected.y()), tolerance)
                << titles[i].text.toStdString();
        }
    }
}

// The latitude labels beside a map at the canvas's left edge are whole in the images the batch
// commands write: no ink in an image's first column or row, and the labels' width left of the frame.
TEST_F(CanvasExportTest, MapLabelsLieInsideTheImage)
{
    QString errors;
    ASSERT_TRUE(runProgram("open_collection fl/MapView.qel\nload_view $FullScreenMap$\n"
                           "export_graphics -1, canvas.png, 96\nexport_graphics 0, map.png, 300\n",
                           &errors))
        << errors.toStdString();
    const struct
    {
        const char* name;
        int dpi;
    } cases[] = {{"canvas.png", 96}, {"map.png", 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image(dir + c.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(inkIn(image, QRect(0, 0, 1, image.height())).count, 0);
        EXPECT_EQ(inkIn(image, QRect(0, 0, image.width(), 1)).count, 0);
        // "38°N" stands left of the frame: the first dark column of the middle row is no frame line
        // but a label, and the frame's line follows at least 0.8 cm of the picture later.
        int firstInk = -1, frameLine = -1;
        for (int x = 0; x < image.width() / 2 && frameLine < 0; ++x) {
            const int inColumn = inkIn(image, QRect(x, 0, 1, image.height())).count;
            if (inColumn > 0 && firstInk < 0)
                firstInk = x;
            if (inColumn > image.height() / 2)
                frameLine = x;
        }
        ASSERT_GE(firstInk, 0);
        ASSERT_GT(frameLine, 0);
        EXPECT_GT(frameLine - firstInk, int(0.8 * c.dpi / 2.54));
    }
}

// The documents the batch commands write hold the drawing inside their declared box and on the
// page, and carry the target's name.
TEST_F(CanvasExportTest, BatchPostScriptBoxesHoldTheDrawingOnThePage)
{
    QString errors;
    ASSERT_TRUE(runProgram("open_collection fl/MapView.qel\nload_view $FullScreenMap$\n"
                           // A picture of the map at another resolution first: the documents
                           // take their box from the screen's windows, not from the picture's.
                           "export_graphics 0, map.png, 300\n"
                           "export_graphics -1, canvas.eps, 72\nexport_graphics 0, map.eps, 72\n"
                           "load_view $SixScatterWin$\nexport_graphics 1, w1.png, 150\n"
                           "export_graphics -1, six.eps, 72\n"
                           "export_graphics 1, w1.eps, 72\n",
                           &errors))
        << errors.toStdString();
    for (const char* name : {"canvas.eps", "map.eps", "six.eps", "w1.eps"}) {
        SCOPED_TRACE(name);
        QFile file(dir + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(file.readAll());
        EXPECT_TRUE(text.contains(QStringLiteral("\n%%Title: %1\n").arg(name)));
        const QList<int> declared = boxOf(text);
        const QList<int> inked = inkedBox(dir + name);
        ASSERT_EQ(declared.size(), 4);
        ASSERT_EQ(inked.size(), 4);
        EXPECT_GE(inked[0], declared[0]);
        EXPECT_GE(inked[1], declared[1]);
        EXPECT_LE(inked[2], declared[2]);
        EXPECT_LE(inked[3], declared[3]);
        EXPECT_GT(inked[0], 0);
        EXPECT_GT(inked[1], 0);
        EXPECT_LT(inked[2], 595);
        EXPECT_LT(inked[3], 842);
    }
}

// A window exported at the screen's resolution is as large as the screen's window, with the
// frame's lines, right and bottom ones too, in the image.
TEST_F(CanvasExportTest, WindowImageHasTheWindowsSizeWithItsWholeFrame)
{
    ASSERT_TRUE(run("load_view $SixScatterWin$\n", "six.cmd"));
    RView* view = w->currentView();
    ASSERT_TRUE(view);
    // Without the current station's highlight, which exports leave out.
    w->canvasWidget()->highlightCurrent = false;
    w->drawCanvas(true, 0);
    for (int window : {1, 2, 0}) {
        SCOPED_TRACE(window);
        const RWindow* shown = window > 0 ? static_cast<RWindow*>(view->dataWins.value(window - 1)) : view->mapWin;
        ASSERT_TRUE(shown);
        const QRect onScreen = window > 0 ? view->dataWins.value(window - 1)->RGObject::boundingRect
                                          : view->mapWin->RGObject::boundingRect;
        const QString name = QStringLiteral("w%1.png").arg(window);
        ASSERT_TRUE(run(QStringLiteral("export_graphics %1, %2, %3\n").arg(window).arg(name).arg(screenDpi()).toUtf8(),
                        "w.cmd"));
        QProcess identify;
        identify.start("identify", {"-format", "%w %h", dir + name});
        ASSERT_TRUE(identify.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(identify.readAllStandardOutput()),
                  QStringLiteral("%1 %2").arg(onScreen.width()).arg(onScreen.height()));
        const QImage image(dir + name);
        ASSERT_EQ(image.size(), onScreen.size());
        // The frame's four lines: a column or row of ink along most of the frame's length.
        const QRect frame = shown->plotRect.translated(-onScreen.topLeft());
        EXPECT_GT(inkIn(image, QRect(frame.left(), frame.top(), 1, frame.height())).count, frame.height() / 2);
        EXPECT_GT(inkIn(image, QRect(frame.right(), frame.top(), 1, frame.height())).count, frame.height() / 2);
        EXPECT_GT(inkIn(image, QRect(frame.left(), frame.top(), frame.width(), 1)).count, frame.width() / 2);
        EXPECT_GT(inkIn(image, QRect(frame.left(), frame.bottom(), frame.width(), 1)).count, frame.width() / 2);
    }
}

// The landscape and portrait documents of the canvas, the map and a data window hold what they
// draw inside the declared box and on the page, and carry the target's name.
TEST_F(CanvasExportTest, PostScriptBoxesHoldTheDrawingOnThePage)
{
    // The sample's own view, the full-screen map and the six windows, on a large screen.
    w->screen = QRect(0, 0, 1680, 1050);
    for (const char* spec : {"", "$FullScreenMap$", "$SixScatterWin$"}) {
        SCOPED_TRACE(spec);
        ASSERT_TRUE(run(*spec ? QByteArray("load_view ") + spec + "\n" : QByteArray("open_collection fl/MapView.qel\n"),
                        "view.cmd"));
        RView* view = w->currentView();
        ASSERT_TRUE(view);
        for (int window : {-1, 0, 1}) {
            if (window == 1 && view->dataWins.isEmpty())
                continue;
            for (bool portrait : {false, true})
                for (bool fit : {false, true}) {
                    SCOPED_TRACE(QStringLiteral("window %1 portrait %2 fit %3").arg(window).arg(portrait).arg(fit)
                                     .toStdString());
                    const QString path = dir + "doc.eps";
                    ASSERT_EQ(view->saveAsPostScript(path, window, portrait, fit, window < 1, true), QEL::NoErr);
                    QFile file(path);
                    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
                    const QString text = QString::fromLatin1(file.readAll());
                    const QList<int> declared = boxOf(text);
                    const QList<int> inked = inkedBox(path);
                    ASSERT_EQ(declared.size(), 4);
                    ASSERT_EQ(inked.size(), 4);
                    EXPECT_GE(inked[0], declared[0]);
                    EXPECT_GE(inked[1], declared[1]);
                    EXPECT_LE(inked[2], declared[2]);
                    EXPECT_LE(inked[3], declared[3]);
                    // Ink at the page's edge would have been cut there.
                    EXPECT_GT(inked[0], 0);
                    EXPECT_GT(inked[1], 0);
                    EXPECT_LT(inked[2], 595);
                    EXPECT_LT(inked[3], 842);
                }
        }
    }
}

// A batch run writes the document aside and renames it: the title is still the target's name.
TEST_F(CanvasExportTest, PostScriptTitleIsTheDocumentsName)
{
    ASSERT_TRUE(run("load_view $FullScreenMap$\nexport_graphics 0, map.eps, 72\n", "eps.cmd"));
    QFile file(dir + "map.eps");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\n%%Title: map.eps\n"));
    EXPECT_EQ(text.count("%<Document=map.eps>"), 2);
    EXPECT_FALSE(text.contains("%<Document=.map_"));
}

// After an EPS export from the menu the screen shows what it showed before, labels and all.
TEST_F(CanvasExportTest, EpsExportLeavesTheScreenAsItWas)
{
    ASSERT_TRUE(run("load_view $SixScatterWin$\n", "six.cmd"));
    w->canvasWidget()->currentWinId = -1;
    const QImage before = screen();
    const QString path = dir + "canvas.eps";
    w->dialogScripts["DlgPSSettings"] << [](QDialog& dialog) {
        dialog.accept();
        return true;
    };
    w->standardScripts << [path](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_NE(files, nullptr);
        files->selectFile(path);
        dialog.accept();
    };
    w->processMenuID(5);
    ASSERT_TRUE(QFileInfo::exists(path)) << w->asked.join('\n').toStdString();
    QApplication::processEvents();
    const QImage after = screen();
    ASSERT_EQ(after.size(), before.size());
    int differing = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
}

namespace {

// The share of the image's pixels that show land (the grey fill) and water (blue).
struct LandAndWater
{
    double land = 0;
    double water = 0;
};

LandAndWater landAndWater(const QImage& image)
{
    LandAndWater share;
    int land = 0, water = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qBlue(p) > qRed(p) + 30)
                ++water;
            else if (std::abs(qRed(p) - qGreen(p)) < 8 && std::abs(qGreen(p) - qBlue(p)) < 8 && qRed(p) > 60
                     && qRed(p) < 160)
                ++land;
        }
    const double all = double(image.width()) * image.height();
    share.land = land / all;
    share.water = water / all;
    return share;
}

} // namespace

// The oblique Mollweide from a view document through a command file: the hemisphere about the pole and the whole
// globe come out with their land and sea (the hemisphere used to come out blank but for one line), in pictures
// and in PostScript, and the view document keeps the type, the pole and the domain.
TEST_F(CanvasExportTest, ObliqueMollweideMapsExportWithTheirCoasts)
{
    ASSERT_TRUE(run("load_view $FullScreenMap$\nsave_view full.xview\n", "save.cmd"));
    QFile full(dir + "full.xview");
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray text = full.readAll();
    const struct
    {
        const char* name;
        double west, east, south, north;
        double land, water;
    } cases[] = {
        {"hemisphere", -90, 90, -90, 90, 0.15, 0.25},
        {"globe", -180, 180, -90, 90, 0.1, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDomDocument document;
        ASSERT_TRUE(document.setContent(text));
        QDomElement map = document.documentElement().firstChildElement("GeographicMap");
        ASSERT_FALSE(map.isNull());
        map.setAttribute("projection_type", 6);
        QDomElement domain = map.firstChildElement("MapDomain");
        domain.setAttribute("lon_min", c.west);
        domain.setAttribute("lon_max", c.east);
        domain.setAttribute("lat_min", c.south);
        domain.setAttribute("lat_max", c.north);
        QDomElement pole = document.createElement("ProjectionPole");
        pole.setAttribute("lon_center", 0);
        pole.setAttribute("lat_center", 0);
        map.insertAfter(pole, domain);
        const QString name = QLatin1String(c.name);
        ASSERT_TRUE(writeFile(dir + name + ".xview", document.toByteArray()));
        ASSERT_TRUE(run(QStringLiteral("load_view %1.xview\nexport_graphics 0, %1.png, 100\n"
                                       "export_graphics 0, %1.eps, 72\nsave_view %1-saved.xview\n")
                            .arg(name)
                            .toUtf8(),
                        "export.cmd"));
        const QImage image(dir + name + ".png");
        ASSERT_FALSE(image.isNull());
        saveShot(image, "oblique-mollweide-" + name + ".png");
        const LandAndWater share = landAndWater(image);
        EXPECT_GT(share.land, c.land) << share.land;
        EXPECT_GT(share.water, c.water) << share.water;
        const QList<int> box = inkedBox(dir + name + ".eps");
        ASSERT_EQ(box.size(), 4);
        EXPECT_GT((box[2] - box[0]) * (box[3] - box[1]), 100 * 100);

        QFile saved(dir + name + "-saved.xview");
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        QDomDocument kept;
        ASSERT_TRUE(kept.setContent(saved.readAll()));
        const QDomElement keptMap = kept.documentElement().firstChildElement("GeographicMap");
        EXPECT_EQ(keptMap.attribute("projection_type"), "6");
        const QDomElement keptDomain = keptMap.firstChildElement("MapDomain");
        EXPECT_EQ(keptDomain.attribute("lon_min").toDouble(), c.west);
        EXPECT_EQ(keptDomain.attribute("lon_max").toDouble(), c.east);
        EXPECT_EQ(keptDomain.attribute("lat_min").toDouble(), c.south);
        EXPECT_EQ(keptDomain.attribute("lat_max").toDouble(), c.north);
        const QDomElement keptPole = keptMap.firstChildElement("ProjectionPole");
        EXPECT_EQ(keptPole.attribute("lon_center"), "0");
        EXPECT_EQ(keptPole.attribute("lat_center"), "0");
    }
}
