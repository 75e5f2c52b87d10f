/*
 * Checks the section properties dialog by running it for real with a scripted user. A test builds
 * a SectionView, queues a callback under the dialog's name in dialogScripts, then calls exec(),
 * which hands the open form to that callback. Expectations inside the callback see the form's
 * controls; those after exec() see the result code, the optional flag and the section as stored.
 * The last test instead compares canvas pictures taken before, during and after the run, so the
 * base picture has to be captured before the dialog draws.
 */
#include "dialogs/views/DlgSectionProp.h"

#include "MapDialogFixture.h"
#include "Shots.h"
#include "maps/RSection.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using maptest::station;

// A plain map over -20..40 E, 10..50 N captured without a section, and a three-node section over it
// named "Atlantic": longitude coordinates, station depths, colour 17, 200 km wide.
struct SectionView
{
    // The base picture is taken in the initializer list, before the body defines the section, so
    // it shows the bare map. The width 0.08 is in the section's own units; stored() prints it as
    // 200 km, which makes secWidthCnvFac 2500.
    SectionView()
        : view({station("A", "1", 0.2, 20.5), station("A", "2", 3, 23.6), station("A", "3", 6.1, 26.9),
                station("A", "4", 9.5, 29.6), station("A", "5", 13, 28.4), station("A", "6", 16.4, 26.6),
                station("A", "7", 19.8, 25.3), station("B", "1", -10, 40), station("B", "2", 30, 15)}),
          section(view.map->section), base(view.canvasImage())
    {
        const double lon[] = {0, 10, 20};
        const double lat[] = {20, 30, 25};
        section.defineSection(lon, lat, 3);
        section.setProperties(QString(), QStringLiteral("Atlantic"), 1, QStringLiteral("Station Depths"), 17, 0.08);
    }
    QImage canvasImage() { return view.canvasImage(); }
    // Runs the dialog with the steps, then OK or Cancel; the result and the flag.
    int run(const std::function<void(QDialog&, const QString&)>& steps, bool ok, bool* flag)
    {
        // The file is created empty so that a step can type the path of a file that really exists.
        // The temporary QFile closes it at the end of the statement.
        const QString existing = view.window.dir.filePath("etopo1.nc");
        QFile(existing).open(QIODevice::WriteOnly);
        // The steps are captured by value, because the queued callback is a separate object that
        // must not depend on the caller's arguments.
        view.window.dialogScripts["DlgSectionProp"] << [steps, ok, existing](QDialog& form) {
            steps(form, existing);
            // PushButton1 is OK and PushButton2 is Cancel. The click comes after the steps, so
            // these act on a form that is still open.
            ScriptedWindow::clickButton(form, ok ? "PushButton1" : "PushButton2");
            return false;
        };
        return DlgSectionProp(&view.window, &section, flag).exec();
    }
    // Name, kind, bathymetry, colour and width in km, as stored.
    QString stored() const
    {
        // The width is printed with six significant digits, so 0.08 * 2500 reads as 200 without
        // rounding noise and the result can be compared as text.
        return QStringLiteral("%1 %2 %3 %4 %5")
            .arg(section.name)
            .arg(section.coordinateKind)
            .arg(section.bathymetryName)
            .arg(section.bathymetryColor)
            .arg(section.width * RSection::secWidthCnvFac);
    }
    // The canvas pixels of the band of that width: its outline widened by the pen and the
    // antialiasing, and its inside.
    QPainterPath band(double km)
    {
        // Room for both sides of the band and a closing point: three nodes give 2 * 3 + 1 = 7
        // vertices. Only the n that constructPolygon reports are read.
        std::vector<double> x(size_t(2 * section.nodeCount + 1)), y(x.size());
        const int n = section.constructPolygon(km, x.data(), y.data());
        QPolygonF outline;
        // The matrix takes these points to canvas pixels directly, whereas plain degrees have to
        // go through the map's project() first.
        for (int i = 0; i < n; ++i)
            outline << view.map->matrix.map(QPointF(x[size_t(i)], y[size_t(i)]));
        QPainterPath path;
        path.addPolygon(outline);
        QPainterPathStroker pen;
        // A pen of 5 reaches 2.5 pixels to either side of the outline, the tolerance within which
        // a drawn pixel still counts as part of the band.
        pen.setWidth(5);
        return path.united(pen.createStroke(path));
    }

    // Has to stay the first member: section refers into it and base is painted by it, and members
    // are initialized in the order of their declaration.
    mapdialogs::View view;
    // A reference to the map's own section, so what the dialog writes shows here without copying
    // back.
    RSection& section;
    QImage base;
};

// Searches all descendants of the form. Both the object name and the widget class must match,
// otherwise findChild returns null.
template<typename W> W* child(QDialog& form, const char* name)
{
    return form.findChild<W*>(QLatin1String(name));
}

// Setting the value in code emits the spin box's change signal just as typing does, and that is
// what lets the band follow. The value is first rounded to the decimals of the box.
void setWidth(QDialog& form, double km)
{
    child<QDoubleSpinBox>(form, "sbWidth")->setValue(km);
}

// The pixels that differ from the picture before.
QList<QPoint> changedPixels(const QImage& image, const QImage& before)
{
    // Compares exact colours, so even a faint antialiased pixel counts. Both pictures must have
    // the same size, since before is read at the coordinates of image.
    QList<QPoint> changed;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != before.pixel(x, y))
                changed << QPoint(x, y);
        }
    }
    return changed;
}

} // namespace

// Opens the form on values that differ from the fixture's, so that a control left at a default
// would show. The second half then covers the bathymetry choices that need no file.
TEST(DlgSectionProp, FormShowsTheSection)
{
    SectionView v;
    // Nothing here creates this file: the form takes the name to show from the stored path alone,
    // without its folder. Kind 2 is the one that checks the latitude button.
    v.section.setProperties(QString(), "Atlantic", 2, v.view.window.dir.filePath("bathymetry/etopo.nc"), 40, 0.08);
    v.view.window.dialogScripts["DlgSectionProp"] << [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Section Properties");
        auto* name = child<QLineEdit>(form, "LineEdit1");
        EXPECT_EQ(name->text(), "Atlantic");
        // The whole name is selected on opening, so typing replaces it at once.
        EXPECT_EQ(name->selectedText(), "Atlantic");
        EXPECT_TRUE(child<QRadioButton>(form, "rbLatitude")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(form, "rbDistance")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(form, "rbFileBathy")->isChecked());
        EXPECT_EQ(child<QLineEdit>(form, "leFileBathy")->text(), "etopo.nc");
        EXPECT_EQ(child<QDoubleSpinBox>(form, "sbWidth")->text(), "200.00 km");
        // 0 to 31 and the stored 40, selected.
        auto* colors = child<QComboBox>(form, "cbBathyCol");
        // The colours 0 to 31 are 32 rows and the extra 40 is the 33rd. A row index therefore
        // equals its colour up to 31 and no further.
        EXPECT_EQ(colors->count(), 33);
        EXPECT_EQ(colors->itemText(31), "31");
        EXPECT_EQ(colors->currentText(), "40");
        form.show();
        EXPECT_TRUE(saveShot(form, "DlgSectionProp.png"));
        return false;
    };
    // The script presses no button, and such a run ends as Rejected. The flag is optional: null is
    // passed where a test does not need it.
    EXPECT_EQ(DlgSectionProp(&v.view.window, &v.section, nullptr).exec(), QDialog::Rejected);
    EXPECT_TRUE(saveShot(v.canvasImage(), "DlgSectionProp_band.png"));

    // Station depths and no bathymetry check their buttons; a kind outside 0 to 3 checks none.
    for (const char* bathymetry : {"Station Depths", "(none)"}) {
        v.section.setProperties(QString(), "Atlantic", 7, bathymetry, 17, 0.08);
        v.view.window.dialogScripts["DlgSectionProp"] << [bathymetry](QDialog& form) {
            const bool none = QString(bathymetry) == "(none)";
            EXPECT_EQ(child<QRadioButton>(form, "rbNoBathy")->isChecked(), none);
            EXPECT_EQ(child<QRadioButton>(form, "rbBotDepthBathy")->isChecked(), !none);
            EXPECT_FALSE(child<QRadioButton>(form, "rbFileBathy")->isChecked());
            // The file edit stays empty for both values, so the words that stand for a choice
            // never appear there as if they were a file name.
            EXPECT_TRUE(child<QLineEdit>(form, "leFileBathy")->text().isEmpty());
            for (const char* kind : {"rbDistance", "rbLongitude", "rbLatitude", "rbTime"})
                EXPECT_FALSE(child<QRadioButton>(form, kind)->isChecked()) << kind;
            return false;
        };
        DlgSectionProp(&v.view.window, &v.section, nullptr).exec();
    }
}

// The result and the flag answer different questions. The flag is true after OK and false after
// Cancel; the result is Accepted only if OK also changed the section. OK on an untouched form thus
// gives Rejected with a true flag.
TEST(DlgSectionProp, OkWritesWhatChanged)
{
    const QString atlantic = "Atlantic 1 Station Depths 17 200";
    const struct
    {
        const char* what;
        // The very narrow cases divide by the conversion factor: 0.004 km / 2500 = 0.0000016 width
        // units.
        double width; // stored, in width units
        int color; // stored
        const char* bathymetry;
        std::function<void(QDialog&, const QString& existingFile)> steps;
        bool ok;
        int result;
        bool flag;
        // The section after the run in the format of stored(), for example "Pacific 3 Station
        // Depths 4 200" for kind 3, colour 4 and 200 km.
        QString after;
    } cases[] = {
        {"OK without change", 0.08, 17, "Station Depths", [](QDialog&, const QString&) {}, true, QDialog::Rejected,
         true, atlantic},
        {"Cancel", 0.08, 17, "Station Depths",
         [](QDialog& f, const QString&) { child<QLineEdit>(f, "LineEdit1")->setText("Other"); }, false,
         QDialog::Rejected, false, atlantic},
        {"250 km", 0.08, 17, "Station Depths", [](QDialog& f, const QString&) { setWidth(f, 250); }, true,
         QDialog::Accepted, true, "Atlantic 1 Station Depths 17 250"},
        {"name, kind and colour", 0.08, 17, "Station Depths",
         [](QDialog& f, const QString&) {
             child<QLineEdit>(f, "LineEdit1")->setText("Pacific");
             child<QRadioButton>(f, "rbTime")->setChecked(true);
             // Row 4 is colour 4, because the rows begin at colour 0. The time button before it
             // stores kind 3.
             child<QComboBox>(f, "cbBathyCol")->setCurrentIndex(4);
         },
         true, QDialog::Accepted, true, "Pacific 3 Station Depths 4 200"},
        {"no bathymetry", 0.08, 17, "Station Depths",
         [](QDialog& f, const QString&) { child<QRadioButton>(f, "rbNoBathy")->setChecked(true); }, true,
         QDialog::Accepted, true, "Atlantic 1 (none) 17 200"},
        {"&File without a browsed file", 0.08, 17, "(none)",
         [](QDialog& f, const QString&) { child<QRadioButton>(f, "rbFileBathy")->setChecked(true); }, true,
         QDialog::Accepted, true, atlantic},
        {"a typed path has no effect", 0.08, 17, "Station Depths",
         [](QDialog& f, const QString& existing) {
             // With the file button checked but nothing browsed, OK falls back to the station
             // depths. These are stored already, so nothing changes, and the existing path typed
             // into the edit is ignored.
             child<QRadioButton>(f, "rbFileBathy")->setChecked(true);
             child<QLineEdit>(f, "leFileBathy")->setText(existing);
         },
         true, QDialog::Rejected, true, atlantic},
        {"colour 40 stays 40", 0.08, 40, "Station Depths", [](QDialog&, const QString&) {}, true, QDialog::Rejected,
         true, "Atlantic 1 Station Depths 40 200"},
        {"colour 40 stays 40 through another change", 0.08, 40, "Station Depths",
         [](QDialog& f, const QString&) { child<QLineEdit>(f, "LineEdit1")->setText("Pacific"); }, true,
         QDialog::Accepted, true, "Pacific 1 Station Depths 40 200"},
        {"0.004 km survives", 0.004 / RSection::secWidthCnvFac, 17, "Station Depths", [](QDialog&, const QString&) {},
         true, QDialog::Rejected, true, "Atlantic 1 Station Depths 17 0.004"},
        {"0.004 km survives another change", 0.004 / RSection::secWidthCnvFac, 17, "Station Depths",
         [](QDialog& f, const QString&) { child<QRadioButton>(f, "rbDistance")->setChecked(true); }, true,
         QDialog::Accepted, true, "Atlantic 0 Station Depths 17 0.004"},
        {"0.01 km set by the user", 0.004 / RSection::secWidthCnvFac, 17, "Station Depths",
         [](QDialog& f, const QString&) {
             // The width goes away and comes back to 0.01, and OK takes that as no change: 0.004
             // stays stored. What counts is the value at OK, not that the box was touched.
             setWidth(f, 5);
             setWidth(f, 0.01);
         },
         true, QDialog::Rejected, true, "Atlantic 1 Station Depths 17 0.004"},
    };
    for (const auto& c : cases) {
        SectionView v;
        v.section.setProperties(QString(), "Atlantic", 1, c.bathymetry, c.color, c.width);
        // Cleared after the setup, so that a true value after the run can come only from the
        // dialog.
        v.section.modified = false;
        // Starts as the opposite of the expected value, so the check passes only if the dialog
        // really writes the flag.
        bool flag = !c.flag;
        EXPECT_EQ(v.run(c.steps, c.ok, &flag), c.result) << c.what;
        EXPECT_EQ(flag, c.flag) << c.what;
        EXPECT_EQ(v.stored(), c.after) << c.what;
        EXPECT_EQ(v.section.modified, c.result == QDialog::Accepted) << c.what;
    }
}

// Three runs on one section, each starting from what the run before stored: station depths, then
// an existing file, then a file that is missing when OK is pressed.
TEST(DlgSectionProp, BrowseChoosesTheBathymetryFile)
{
    SectionView v;
    // Where browsing starts as long as the section has no bathymetry file of its own.
    const QString gebco = v.view.window.user + "bathymetry/GEBCO_2014_6x6min_Global.nc";
    const QString chosen = v.view.window.dir.filePath("etopo1.nc");
    // The file must exist, because OK keeps a browsed path only if its file is there; the third
    // run shows the other outcome.
    QFile(chosen).open(QIODevice::WriteOnly);
    // The %1 takes the path at which the file dialog starts, the one part that differs between the
    // runs.
    const QString question = "file: Select Bathymetry File... | 1 | Supported Files (*.nc *.gob) |  | %1 | 1 | ";

    // Cancelled: nothing changes.
    v.view.window.dialogScripts["DlgSectionProp"] << [](QDialog& form) {
        ScriptedWindow::clickButton(form, "pbBrowse");
        EXPECT_TRUE(child<QRadioButton>(form, "rbBotDepthBathy")->isChecked());
        EXPECT_TRUE(child<QLineEdit>(form, "leFileBathy")->text().isEmpty());
        ScriptedWindow::clickButton(form, "PushButton1");
        return false;
    };
    EXPECT_EQ(DlgSectionProp(&v.view.window, &v.section, nullptr).exec(), QDialog::Rejected);
    // The window logs the dialog itself first and the file question second, which is why the last
    // run reads entry 1.
    EXPECT_EQ(v.view.window.asked, QStringList({"DlgSectionProp", question.arg(gebco)}));
    EXPECT_EQ(v.section.bathymetryName, "Station Depths");

    // Chosen: "&File" checked with the file's name, and stored on OK.
    v.view.window.asked.clear();
    v.view.window.chosenPath = chosen;
    v.view.window.dialogScripts["DlgSectionProp"] << [](QDialog& form) {
        ScriptedWindow::clickButton(form, "pbBrowse");
        EXPECT_TRUE(child<QRadioButton>(form, "rbFileBathy")->isChecked());
        EXPECT_FALSE(child<QRadioButton>(form, "rbBotDepthBathy")->isChecked());
        EXPECT_EQ(child<QLineEdit>(form, "leFileBathy")->text(), "etopo1.nc");
        ScriptedWindow::clickButton(form, "PushButton1");
        return false;
    };
    EXPECT_EQ(DlgSectionProp(&v.view.window, &v.section, nullptr).exec(), QDialog::Accepted);
    // The full path is stored although the edit showed only its last part.
    EXPECT_EQ(v.section.bathymetryName, chosen);

    // The next browse starts at that file; a file gone by OK falls back to the station depths.
    v.view.window.asked.clear();
    v.view.window.chosenPath = v.view.window.dir.filePath("gone.nc");
    v.view.window.dialogScripts["DlgSectionProp"] << [](QDialog& form) {
        EXPECT_EQ(child<QLineEdit>(form, "leFileBathy")->text(), "etopo1.nc");
        ScriptedWindow::clickButton(form, "pbBrowse");
        // The missing file is still shown after browsing; whether it exists is decided only on OK.
        EXPECT_EQ(child<QLineEdit>(form, "leFileBathy")->text(), "gone.nc");
        ScriptedWindow::clickButton(form, "PushButton1");
        return false;
    };
    // Accepted although the chosen file was refused, because the stored name still changed from
    // the path of the second run to the station depths.
    EXPECT_EQ(DlgSectionProp(&v.view.window, &v.section, nullptr).exec(), QDialog::Accepted);
    EXPECT_EQ(v.view.window.asked.value(1), question.arg(chosen));
    EXPECT_EQ(v.section.bathymetryName, "Station Depths");
}

// Compares three pictures: the map without a band, the band of 100 km at opening, and the band of
// 300 km after the width was changed. Each must paint only inside its own polygon, and the second
// must leave no trace of the first.
TEST(DlgSectionProp, TheBandFollowsTheWidth)
{
    SectionView v;
    v.section.setProperties(QString(), "Atlantic", 1, "Station Depths", 17, 100 / RSection::secWidthCnvFac);
    // Both regions are computed from the section's nodes alone. The width is an argument here, so
    // the stored 100 km is not touched.
    const QPainterPath narrow = v.band(100);
    const QPainterPath wide = v.band(300);
    // The spine's first node, where the band's centre mark sits.
    double x = 0, y = 20;
    // Converts the degrees in place to the map's projected coordinates, which the matrix needs as
    // its input.
    v.view.view.geoMap->project(x, y);
    const QPointF first = v.view.map->matrix.map(QPointF(x, y));
    // A mark of the canvas beside the map stays.
    const QRect beside(v.view.map->RGObject::boundingRect.topRight() + QPoint(20, 0), QSize(6, 6));
    // Stops here if the canvas has no room beside the map, because the mark would then test
    // nothing.
    ASSERT_TRUE(QRect(QPoint(), v.base.size()).contains(beside));
    v.view.window.canvasWidget.painter()->fillRect(beside, Qt::black);
    // The base is taken again with the mark in it, so that the mark does not count as a changed
    // pixel later.
    v.base = v.canvasImage();
    QImage image100, image300;
    v.view.window.dialogScripts["DlgSectionProp"] << [&](QDialog& form) {
        // Opening drew the band of the stored 100 km.
        image100 = v.canvasImage();
        setWidth(form, 300);
        image300 = v.canvasImage();
        ScriptedWindow::clickButton(form, "PushButton2");
        return false;
    };
    EXPECT_EQ(DlgSectionProp(&v.view.window, &v.section, nullptr).exec(), QDialog::Rejected);
    EXPECT_TRUE(saveShot(image300, "DlgSectionProp_band300.png"));

    // The centre mark sits on the band's end at the first node and reaches past it.
    const auto nearMark = [&first](const QPoint& p) { return QLineF(p, first).length() < 12; };
    const QList<QPoint> drawn100 = changedPixels(image100, v.base);
    // A dialog that drew nothing would pass the loop below with an empty list, so a minimum of
    // changed pixels is demanded first.
    ASSERT_GT(drawn100.size(), 100);
    for (const QPoint& p : drawn100)
        ASSERT_TRUE(narrow.contains(p) || nearMark(p)) << p.x() << " " << p.y();
    const QList<QPoint> drawn300 = changedPixels(image300, v.base);
    ASSERT_GT(drawn300.size(), 100);
    for (const QPoint& p : drawn300)
        ASSERT_TRUE(wide.contains(p) || nearMark(p)) << p.x() << " " << p.y();
    // Where the narrow band lay, away from the wide one's outline and the centre mark, the map
    // shows again.
    const QPainterPath wideOutline = QPainterPathStroker().createStroke(wide);
    int restored = 0;
    for (const QPoint& p : drawn100) {
        // Skips a pixel if the wide outline passes through the 6 by 6 square around it, that is
        // within about 3 pixels, where antialiasing may still colour it.
        if (wideOutline.intersects(QRectF(p - QPointF(3, 3), QSizeF(6, 6))) || nearMark(p))
            continue;
        ASSERT_EQ(image300.pixel(p), v.base.pixel(p)) << p.x() << " " << p.y();
        ++restored;
    }
    // Counts the pixels really compared, so that skipping nearly all of them cannot pass as
    // success.
    EXPECT_GT(restored, 50);
    // Removing the old band must not wipe what was painted next to the map.
    EXPECT_EQ(image300.pixel(beside.center()), QColor(Qt::black).rgb());
    // Cancel leaves the last band until the next redraw.
    EXPECT_EQ(v.canvasImage(), image300);
    // Changing the width moved only the drawn band; after Cancel the section still holds its 100
    // km.
    EXPECT_DOUBLE_EQ(v.section.width * RSection::secWidthCnvFac, 100);
}
