// The installation as a user meets it on the first start: the palettes and the example macro
// copied into the user's folder, and the first look that scripts/run opens, drawn offscreen.

#include "TestFiles.h"
#include "TestPaths.h"
#include "Shots.h"
#include "app/MenuWindowFixture.h"

#include "datawindows/RDataWindow.h"
#include "drawing/RColorScale.h"
#include "views/RView.h"

#include <QFile>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Whether the colour is one of the value scale's, give or take the smoothing between two.
bool isScaleColour(const RColorScale& scale, QRgb colour)
{
    for (int i = RColorScale::firstScalePosition; i <= RColorScale::lastScalePosition; ++i)
        if (distance(scale.colors[i].rgb(), colour) <= 6)
            return true;
    return false;
}

class FirstLookTest : public MenuWindowTest
{
};

} // namespace

TEST_F(FirstLookTest, AFirstStartCopiesThePalettesAndTheExampleMacroAndListsThem)
{
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    struct
    {
        const char* folder;
        const char* filter;
        std::function<QStringList()> list;
        QStringList expected;
    } cases[] = {
        {"palettes", "*.pal", [w] { return w->palettesList(); },
         {"Thermal.pal", "Haline.pal", "Oxygen.pal", "Viridis.pal", "Turbo.pal", "Balance.pal", "Delta.pal"}},
        {"macros", "*.mac", [w] { return w->macrosList(); }, {"DepthFromPressure.mac"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString installed = installDir() + "include/" + c.folder + '/';
        const QStringList names = QDir(installed).entryList({c.filter}, QDir::Files);
        for (const QString& name : c.expected)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        for (const QString& name : names)
            EXPECT_EQ(bytesOf(userDir() + c.folder + '/' + name), bytesOf(installed + name)) << name.toStdString();
        EXPECT_EQ(c.list(), names);
    }
    // A palette chosen by name is the copy in the user's folder, a whole palette.
    RColorScale scale;
    scale.loadPalette(w->palettePathFromName("Thermal"));
    EXPECT_EQ(scale.colorCount, RColorScale::maxColors);
    EXPECT_EQ(QFileInfo(scale.paletteName).canonicalFilePath(),
              QFileInfo(userDir() + "palettes/Thermal.pal").canonicalFilePath());
}

TEST_F(FirstLookTest, TheFirstLookShowsProfilesAndTheGriddedTemperatureAtTenMetresInThermal)
{
    copyFolder(installDir() + "../first-look", dir + "first-look");
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->resize(1680, 1000);
    w->show();
    ASSERT_TRUE(w->collectionManager()->openCollection(dir + "first-look/MapView.qel", QString(), QEL::ReadWrite));
    RView* view = w->currentView();
    ASSERT_NE(view, nullptr);
    // The collection's own view, not a layout template.
    EXPECT_EQ(QFileInfo(view->filePath).fileName(), "FirstLook.xview");
    ASSERT_NE(view->mapWin, nullptr);
    ASSERT_EQ(view->dataWins.size(), 2);
    RDataWindow* profiles = view->dataWins[0];
    RDataWindow* surface = view->dataWins[1];
    EXPECT_EQ(profiles->scope, RDataWindow::SCATTER);
    EXPECT_EQ(profiles->axisFullLabel(RProjector::X), "Temperature (adjusted) [degrees_Celsius]");
    EXPECT_EQ(profiles->axisFullLabel(RProjector::Y), "Depth (adjusted) [m]");
    EXPECT_EQ(surface->scope, RDataWindow::SURFACE);
    EXPECT_TRUE(surface->isGridding());
    EXPECT_EQ(surface->axisFullLabel(RProjector::Z), "Temperature (adjusted) [degrees_Celsius] @ Depth (adjusted) [m]=10.0");

    // The surface in the installed "Thermal", whose scale ends are the map's ends; the basic
    // colours of frames and texts stay those of the built-in palette.
    const RColorScale& scale = surface->colorScale;
    EXPECT_EQ(QFileInfo(scale.paletteName).fileName(), "Thermal.pal");
    EXPECT_EQ(scale.colorCount, RColorScale::maxColors);
    RColorScale thermal;
    thermal.loadPalette(installDir() + "include/palettes/Thermal.pal");
    EXPECT_EQ(scale.zColor(scale.zMin), thermal.colors[RColorScale::firstScalePosition]);
    EXPECT_EQ(scale.zColor(scale.zMax), thermal.colors[RColorScale::lastScalePosition]);
    EXPECT_NE(scale.zColor(scale.zMin), QColor(RColorScale::dmyPal[RColorScale::firstScalePosition]));
    for (int i = 0; i < RColorScale::dmyPalSize; ++i)
        if (i < RColorScale::belowRangePosition || i > RColorScale::aboveRangePosition)
            EXPECT_EQ(scale.colors[i].rgb(), RColorScale::dmyPal[i] | 0xff000000) << i;

    w->drawCanvas(true, 0);
    const QImage drawn = w->canvasWidget()->displayPixmap()->toImage();
    saveShot(drawn, "first-look.png");

    // The gridded field lies under the stations: beside nearly every station's mark a colour of
    // the scale.
    const RDataPointSet& points = surface->dataPointSet;
    ASSERT_GT(points.px.size(), 50);
    int covered = 0;
    for (int i = 0; i < points.px.size(); ++i) {
        bool found = false;
        for (int dy = -6; dy <= 6 && !found; ++dy)
            for (int dx = -6; dx <= 6 && !found; ++dx) {
                const QPoint p(points.px[i] + dx, points.py[i] + dy);
                found = std::abs(dx) + std::abs(dy) >= 4 && drawn.valid(p) && isScaleColour(scale, drawn.pixel(p));
            }
        covered += found;
    }
    EXPECT_GE(covered, points.px.size() * 9 / 10) << covered << " of " << points.px.size();

    // The colour bar beside the field: drawn, from the map's low end to its high end.
    const int cm = int(view->cnvsWin->xPixelsPerCm);
    const QRect beside(surface->plotRect.right() + 2, surface->plotRect.top(), 3 * cm, surface->plotRect.height());
    int inked = 0;
    bool lowEnd = false;
    bool highEnd = false;
    for (int y = beside.top(); y <= beside.bottom(); ++y)
        for (int x = beside.left(); x <= beside.right(); ++x) {
            if (!drawn.valid(x, y))
                continue;
            const QRgb c = drawn.pixel(x, y);
            inked += isScaleColour(scale, c);
            // An end's colour or its neighbour: the bar's pixels step over the scale's colours.
            for (int k : {0, 1}) {
                lowEnd = lowEnd || distance(c, thermal.colors[RColorScale::firstScalePosition + k].rgb()) <= 6;
                highEnd = highEnd || distance(c, thermal.colors[RColorScale::lastScalePosition - k].rgb()) <= 6;
            }
        }
    EXPECT_GT(inked, beside.height() * 3);
    EXPECT_TRUE(lowEnd);
    EXPECT_TRUE(highEnd);

    // The map frame of the field in black and white, as in the built-in palette.
    const QRect plot = surface->plotRect;
    ASSERT_TRUE(plot.isValid());
    int black = 0;
    int other = 0;
    for (int y = plot.top() + 5; y < plot.bottom() - 5; ++y) {
        const QRgb c = drawn.pixel(plot.left(), y);
        black += distance(c, qRgb(0, 0, 0)) < 30;
        other += distance(c, qRgb(0, 0, 0)) >= 30 && distance(c, qRgb(255, 255, 255)) >= 30;
    }
    EXPECT_GE(black, plot.height() / 3);
    EXPECT_EQ(other, 0);
}

TEST_F(FirstLookTest, WithoutInstalledMacrosTheMacroEditorStillOpensInTheUsersMacrosFolder)
{
    QTemporaryDir installation;
    const QString root = makeInstallation(installation.path());
    qputenv("QELHOME", QFile::encodeName(root));
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    QString shown;
    w->standardScripts << [](QDialog& d) { ScriptedWindow::clickButton(d, "Edit existing macro"); };
    w->standardScripts << [&shown](QDialog& d) {
        if (auto* files = qobject_cast<QFileDialog*>(&d))
            shown = files->directory().absolutePath();
        d.reject();
    };
    w->openMacroEditor();
    EXPECT_EQ(shown.toStdString(), QDir(userDir() + "macros").absolutePath().toStdString());
    // The question of the editor, and no error.
    EXPECT_EQ(w->boxes, QStringList {"Macro Editor:  (4)"}) << w->boxes.join("\n").toStdString();
}

TEST_F(FirstLookTest, ExportedAtAnotherResolutionTheAxisTitlesStayBesideTheirWindows)
{
    copyFolder(installDir() + "../first-look", dir + "first-look");
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    w->resize(1680, 1000);
    w->show();
    ASSERT_TRUE(w->collectionManager()->openCollection(dir + "first-look/MapView.qel", QString(), QEL::ReadWrite));
    RView* view = w->currentView();
    ASSERT_NE(view, nullptr);
    w->drawCanvas(true, 0);
    const int screenDpi = int(view->cnvsWin->xPixelsPerCm * 2.54);
    ASSERT_GT(screenDpi, 0);

    // The profile window alone, at the screen's resolution and at twice and a half of it: the
    // larger picture is the smaller one enlarged, its titles included.
    QImage pictures[2];
    const int dpis[2] = {screenDpi, screenDpi * 5 / 2};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir + QStringLiteral("profiles%1.png").arg(i);
        QFile commands(dir + "export.cmd");
        ASSERT_TRUE(commands.open(QIODevice::WriteOnly | QIODevice::Truncate));
        commands.write(QStringLiteral("export_graphics 1, %1, %2\n").arg(path).arg(dpis[i]).toUtf8());
        commands.close();
        ASSERT_TRUE(w->processCommandFile(dir + "export.cmd", nullptr, false)) << w->boxes.join('\n').toStdString();
        ASSERT_TRUE(pictures[i].load(path)) << path.toStdString();
        saveShot(pictures[i], QStringLiteral("first-look-profiles%1.png").arg(i));
    }
    const QImage enlarged = pictures[0].scaled(pictures[1].size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Ink per band of a tenth of the height, and of the width: the x title fills the lowest
    // band, the y title the leftmost.
    auto inkIn = [](const QImage& image, const QRect& band) {
        int ink = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                ink += qGray(image.pixel(x, y)) < 128 && qAlpha(image.pixel(x, y)) > 128;
        return ink;
    };
    const QSize size = pictures[1].size();
    const QRect bands[] = {QRect(0, size.height() * 9 / 10, size.width(), size.height() / 10),
                           QRect(0, 0, size.width() / 10, size.height())};
    for (const QRect& band : bands) {
        const int expected = inkIn(enlarged, band);
        ASSERT_GT(expected, 0);
        EXPECT_NEAR(inkIn(pictures[1], band), expected, expected * 0.5) << band.x() << "," << band.y();
    }
}

TEST_F(FirstLookTest, TheWindowAndMapPropertiesOfferTheInstalledPalettes)
{
    copyFolder(installDir() + "../first-look", dir + "first-look");
    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->collectionManager()->openCollection(dir + "first-look/MapView.qel", QString(), QEL::ReadWrite));
    ASSERT_NE(w->currentView(), nullptr);
    w->drawCanvas(true, 0);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    struct
    {
        int window; // 0 the map, 2 the surface
        const char* dialog;
        const char* box;
        const char* current;
    } cases[] = {{2, "DlgWinProperties", "cbPalette", "Thermal"}, {0, "DlgMapProperties", "ComboBox3", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog);
        QStringList items;
        QString current;
        w->dialogScripts[c.dialog] << [&](QDialog& form) {
            if (auto* box = form.findChild<QComboBox*>(c.box)) {
                for (int i = 0; i < box->count(); ++i)
                    items << box->itemText(i);
                current = box->currentText();
            }
            form.reject();
            return false;
        };
        w->processMenuID(700 + c.window);
        ASSERT_TRUE(w->asked.contains(c.dialog)) << w->asked.join('\n').toStdString();
        for (const char* name : {"Thermal", "Haline", "Oxygen", "Viridis", "Turbo"})
            EXPECT_TRUE(items.contains(name)) << name << ": " << items.join(", ").toStdString();
        if (c.current)
            EXPECT_EQ(current, c.current);
    }
}
