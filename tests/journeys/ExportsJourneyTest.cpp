// The exports of the first look, each read back as the field reads them: the canvas as PNG and
// EPS, the stations as a spreadsheet and as netCDF, and a view saved and loaded again.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"

#include <QFileInfo>
#include <QImage>
#include <QInputDialog>
#include <QRegularExpression>
#include <QSpinBox>

class Exports : public Journey
{
};

namespace {

// The image resolution typed into its box, OK.
ScriptedWindow::DialogScript resolution(int dpi)
{
    return [dpi](QDialog& form) {
        auto* box = form.findChild<QSpinBox*>("SpinBox1");
        EXPECT_NE(box, nullptr);
        if (box)
            box->setValue(dpi);
        journey::clickText(form, "OK");
        return false;
    };
}

// The bounding box of what an EPS file draws, as Ghostscript measures it: x0 y0 x1 y1 in points.
QList<double> drawnBox(const QString& path, QString* errors)
{
    QProcess gs;
    gs.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", path});
    if (!gs.waitForFinished(120000))
        return {};
    const QString text = QString::fromUtf8(gs.readAllStandardError());
    *errors = text;
    const QRegularExpressionMatch m
        = QRegularExpression(R"(%%HiResBoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+))").match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
}

// The rectangle of the picture's pixels that differ from its corner's.
QRect drawnRect(const QImage& picture)
{
    const QRgb background = picture.pixel(0, 0);
    QRect r;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != background)
                r |= QRect(x, y, 1, 1);
    return r;
}

// The box the EPS file declares.
QList<double> declaredBox(const QString& path)
{
    const QString text = QString::fromLatin1(journey::readAll(path).left(4000));
    const QRegularExpressionMatch m
        = QRegularExpression(R"(%%BoundingBox: ([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+))").match(text);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()};
}

} // namespace

TEST_F(Exports, CanvasImagesStationFilesAndAViewReadBack)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    ASSERT_TRUE(choose({"View", "Layout Templates", "Full Screen Map"}));

    // The canvas as PNG at twice the screen's resolution: twice its size, the map drawn.
    const int screenDpi = qRound(view()->cnvsWin->xPixelsPerCm * 2.54);
    answerFileDialog(dir + "canvas.png", "PNG");
    w->dialogScripts["DlgResolution"] << resolution(2 * screenDpi);
    ASSERT_TRUE(choose({"File", "Save Canvas As"}));
    EXPECT_TRUE(boxesText().contains("Image written to file.")) << boxesText().toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir + "canvas.png"));
    const QImage png(dir + "canvas.png", "PNG");
    ASSERT_FALSE(png.isNull()) << "no PNG written";
    saveShot(png, "journey-canvas-export.png");
    // Cut to what the canvas draws, at twice its pixels.
    const QRect drawnOnCanvas = drawnRect(w->canvasWidget()->displayPixmap()->toImage());
    EXPECT_NEAR(png.width(), 2 * drawnOnCanvas.width(), 0.05 * png.width());
    EXPECT_NEAR(png.height(), 2 * drawnOnCanvas.height(), 0.05 * png.height());
    EXPECT_GT(journey::colourCount(png, png.rect()), 10);

    // The canvas as EPS: what it draws lies inside the box it declares, which fits it closely.
    w->boxes.clear();
    answerFileDialog(dir + "canvas.eps", "PostScript");
    w->dialogScripts["DlgPSSettings"] << [](QDialog& form) {
        saveShot(&form, "journey-eps-settings.png");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"File", "Save Canvas As"}));
    ASSERT_TRUE(QFileInfo(dir + "canvas.eps").isFile()) << boxesText().toStdString();
    EXPECT_TRUE(journey::readAll(dir + "canvas.eps").startsWith("%!PS-Adobe-3.0 EPSF-3.0"));
    QString gsErrors;
    const QList<double> drawn = drawnBox(dir + "canvas.eps", &gsErrors);
    const QList<double> declared = declaredBox(dir + "canvas.eps");
    ASSERT_EQ(drawn.size(), 4) << gsErrors.toStdString();
    ASSERT_EQ(declared.size(), 4);
    EXPECT_GT(drawn[2] - drawn[0], 100) << "the EPS draws almost nothing";

    // The stations as a spreadsheet: every variable chosen, one line per sample of the 85 stations.
    RCollection* collection = w->currentCollection();
    int samples = 0;
    {
        RStation st(collection, 10);
        for (int id = 0; id < collection->stationCount(); ++id) {
            ASSERT_EQ(st.readData(id), QEL::NoErr);
            samples += st.sampleCount();
        }
    }
    answerFileDialog(dir + "stations.txt");
    // The extended meta variables, then the data variables; then the file's properties as proposed.
    w->dialogScripts["DlgSelectItems"] << journey::selectAll << journey::selectAll;
    w->dialogScripts["DlgExportFileProperties"] << [](QDialog& form) {
        saveShot(&form, "journey-export-properties.png");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"Export", "Station Data", "QEL Spreadsheet File"}));
    const QStringList lines = QString::fromUtf8(journey::readAll(dir + "stations.txt")).split('\n', Qt::SkipEmptyParts);
    const int header = lines.indexOf(QRegularExpression("^Cruise\t.*"));
    ASSERT_GE(header, 0) << lines.mid(0, 12).join('\n').toStdString();
    // Each station's history follows it as comment lines.
    const QStringList values = lines.mid(header + 1).filter(QRegularExpression("^(?!//)"));
    EXPECT_EQ(values.size(), samples) << lines.mid(header, 4).join('\n').toStdString();
    EXPECT_EQ(lines.filter(QRegularExpression("^SHIP\t")).size(), 85);

    // As netCDF, read back with python3-netcdf4: 85 profiles at the stations' longitudes.
    answerFileDialog(dir + "stations.nc");
    // The extended meta variables, then the data variables; then the file's properties as proposed.
    w->dialogScripts["DlgSelectItems"] << journey::selectAll << journey::selectAll;
    w->dialogScripts["DlgExportFileProperties"] << [](QDialog& form) {
        saveShot(&form, "journey-export-properties.png");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"Export", "Station Data", "NetCDF File"}));
    ASSERT_TRUE(QFileInfo(dir + "stations.nc").isFile()) << w->asked.join('\n').toStdString();
    const char* script = "import sys, netCDF4\n"
                         "ds = netCDF4.Dataset(sys.argv[1])\n"
                         "v = [x for x in ds.variables.values() if getattr(x, 'standard_name', '') == 'longitude'][0]\n"
                         "print(' '.join('%.3f' % x for x in v[:].ravel()))\n";
    QString errors;
    const QStringList longitudes = journey::runTool("/usr/bin/python3", {"-c", script, dir + "stations.nc"}, &errors)
                                       .split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(longitudes.size(), 85) << errors.toStdString();
    {
        RStation st(collection, 10);
        ASSERT_EQ(st.readMetaData(0), QEL::NoErr);
        EXPECT_NEAR(longitudes.first().toDouble(), st.metaLongitude(), 1e-3);
    }

    // The view saved under a name of its own, the layout changed, the saved view loaded again.
    answerFileDialog(dir + "mine.xview");
    ASSERT_TRUE(choose({"View", "Save View As"}));
    ASSERT_TRUE(QFileInfo(dir + "mine.xview").isFile());
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SCATTER Window"}));
    ASSERT_EQ(view()->dataWins.size(), 1);
    answerFileDialog(dir + "mine.xview");
    ASSERT_TRUE(choose({"View", "Load Views"}));
    EXPECT_TRUE(w->tabTexts().contains("mine")) << w->tabTexts().join(", ").toStdString();
    EXPECT_EQ(view()->dataWins.size(), 0) << "the full-screen map was saved";

    // The EPS box encloses what is drawn and fits it within half an inch.
    EXPECT_LE(declared[0], drawn[0] + 1);
    EXPECT_LE(declared[1], drawn[1] + 1);
    EXPECT_GE(declared[2], drawn[2] - 1);
    EXPECT_GE(declared[3], drawn[3] - 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(declared[i] - drawn[i]), 36) << "side " << i;
}

// The format follows the suffix the user types, whatever type the dialog proposed.
TEST_F(Exports, TheTypedSuffixChoosesTheImageFormat)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    answerFileDialog(dir + "typed.png");
    w->dialogScripts["DlgResolution"] << resolution(96);
    ASSERT_TRUE(choose({"File", "Save Canvas As"}));
    EXPECT_TRUE(boxesText().contains("Image written to file.")) << boxesText().toStdString();
    ASSERT_TRUE(QFileInfo::exists(dir + "typed.png"));
    EXPECT_FALSE(QImage(dir + "typed.png", "PNG").isNull());
}

// The SeaDataNet transposed export stands in the Export menu only when its table of P01
// decompositions lies in the user folder at start; none is installed, and the README says so.
TEST_F(Exports, TheTransposedExportWaitsForItsDecompositionsAsTheReadmeSays)
{
    const QStringList entry = {"Station Data", "SDN Transposed Spreadsheet File"};
    auto exportMenu = [this]() -> QMenu* {
        for (QAction* top : w->menuBar()->actions())
            if (top->menu() && journey::plain(top->text()) == "Export")
                return top->menu();
        return nullptr;
    };
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    ASSERT_NE(exportMenu(), nullptr);
    EXPECT_EQ(journey::entryOf(exportMenu(), entry), nullptr);
    EXPECT_NE(journey::entryOf(exportMenu(), {"Station Data", "NetCDF File"}), nullptr);
    const QString table = userDir() + "import/P01_param_decompositions.txt";
    EXPECT_FALSE(QFileInfo::exists(table));
    EXPECT_FALSE(QFileInfo::exists(installDir() + "include/import/P01_param_decompositions.txt"));

    // The README's list of what the program does not do names the table and the export.
    const QString readme = QString::fromUtf8(journey::readAll(testDataDir() + "../../README.md"));
    const int from = readme.indexOf("## What it does not do");
    ASSERT_GE(from, 0);
    const QString section = readme.mid(from, readme.indexOf("\n## ", from + 1) - from).simplified();
    EXPECT_TRUE(section.contains("SDN Transposed Spreadsheet File")) << section.toStdString();
    EXPECT_TRUE(section.contains("`import/P01_param_decompositions.txt` in the user folder"))
        << section.toStdString();

    // With a table placed there, the next start offers the export.
    delete w;
    w = nullptr;
    QDir().mkpath(userDir() + "import");
    ASSERT_TRUE(journey::writeAll(table, "P01_preflabel\tP01_conceptid\nTemperature\tTEMPPR01\n"));
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    EXPECT_NE(journey::entryOf(exportMenu(), entry), nullptr);
}

// A collection export whose folder is a file: the box says so, and nothing is left there.
TEST_F(Exports, ACollectionThatCannotBeMadeWhereChosenSaysWhy)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    ASSERT_TRUE(journey::writeAll(dir + "blocker", "a file, not a folder\n"));
    const QString target = dir + "blocker/copy.qel";
    answerFileDialog(target);
    for (int i = 0; i < 2; ++i)
        w->dialogScripts["DlgSelectItems"] << journey::selectAll;
    w->boxes.clear();
    w->informativeTexts.clear();
    ASSERT_TRUE(choose({"Export", "Station Data", "QEL Collection"}));
    ASSERT_FALSE(w->boxes.isEmpty());
    EXPECT_EQ(w->boxes.last(), "Export to Collection: Could not create collection\n" + QDir::toNativeSeparators(target)
                                   + " !\n\nIf the collection exists and is currently used by another application, "
                                     "close it and try again. (2)");
    EXPECT_EQ(w->informativeTexts.last(), "A part of the folder's path is not a folder. (Not a directory)");
    EXPECT_EQ(journey::readAll(dir + "blocker"), "a file, not a folder\n");
}
