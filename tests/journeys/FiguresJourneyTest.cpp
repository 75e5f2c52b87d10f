// Figures that stay right through the ordinary changes of a view's state: the station map's
// projection changed in its properties, undone and redone, with the first look's gridded surface.

#include "JourneyFixture.h"

#include "datawindows/RDataWindow.h"
#include "maps/RGeographicMap.h"

#include <QComboBox>
#include <QTabWidget>

namespace {

// Pixels of a colour of some strength: the palette's shades of a field or of coloured dots, not
// the white background, the grey land or the black lines.
int colouredPixels(const QImage& picture, const QRect& rect)
{
    int n = 0;
    const QRect r = rect.intersected(picture.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(picture.pixel(x, y));
            n += c.saturation() > 90 && c.value() > 60 ? 1 : 0;
        }
    return n;
}

// Opens the dialog's page of that tab text.
void showPage(QDialog& form, const QString& page)
{
    auto* tabs = form.findChild<QTabWidget*>();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        if (journey::plain(tabs->tabText(i)) == page)
            tabs->setCurrentIndex(i);
}

// Chooses the projection of that name in the map's properties, as a user picks it from the list.
ScriptedWindow::DialogScript chooseProjection(const QString& name, const std::function<void()>& whileOpen = {})
{
    return [name, whileOpen](QDialog& form) {
        if (whileOpen)
            whileOpen();
        showPage(form, "Projection");
        auto* list = form.findChild<QComboBox*>("ComboBox1");
        EXPECT_NE(list, nullptr);
        const int row = list ? list->findText(name) : -1;
        EXPECT_GE(row, 0) << "not offered: " << name.toStdString();
        if (row >= 0) {
            list->setCurrentIndex(row);
            emit list->activated(row);
        }
        journey::clickText(form, "OK");
        return false;
    };
}

} // namespace

class Figures : public Journey
{
protected:
    // The first look as the program opens it without arguments, from a copy of its folder.
    bool openFirstLook()
    {
        if (!startProgram())
            return false;
        const QString source = installDir() + QStringLiteral("../first-look/");
        const QString target = dir + QStringLiteral("first-look/");
        EXPECT_TRUE(copyTree(source, target)) << source.toStdString();
        answerFileDialog(target + QStringLiteral("MapView.qel"));
        if (!choose({"File", "Open"}) || !w->currentCollection() || !map())
            return false;
        w->showMaximized();
        QApplication::processEvents();
        return view()->dataWins.size() == 2;
    }
    static bool copyTree(const QString& from, const QString& to)
    {
        QDir source(from);
        if (!source.exists() || !QDir().mkpath(to))
            return false;
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString into = to + entry.fileName();
            if (entry.isDir() ? !copyTree(entry.filePath() + '/', into + '/') : !QFile::copy(entry.filePath(), into))
                return false;
        }
        return true;
    }
    RDataWindow* surface() const
    {
        for (RDataWindow* w : view()->dataWins)
            if (w->scope == RDataWindow::SURFACE)
                return w;
        return nullptr;
    }
    QRect areaOf(const QRect& r) const
    {
        return QRect(qRound(r.left() / ratio()), qRound(r.top() / ratio()), qRound(r.width() / ratio()),
                     qRound(r.height() / ratio()));
    }
    int fieldPixels() { return colouredPixels(canvasPicture(), areaOf(surface()->plotRect)); }
    // The map's context menu, its Properties, the projection chosen there.
    bool changeProjection(const QString& name, const std::function<void()>& whileOpen = {})
    {
        w->dialogScripts["DlgMapProperties"] << chooseProjection(name, whileOpen);
        return chooseInContextMenu(mapArea().center(), {"Properties"});
    }
};

class SurfaceProjection : public Figures, public ::testing::WithParamInterface<const char*>
{
};

// The gridded temperature at 10 m stays drawn, regridded in the new projection, with the colour
// bar and the contours of its view; undo brings back the first projection with the same figure.
TEST_P(SurfaceProjection, KeepsTheGriddedFieldItsColourBarAndContours)
{
    const QString projection = QString::fromLatin1(GetParam());
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    RDataWindow* field = surface();
    ASSERT_NE(field, nullptr);
    const int before = fieldPixels();
    ASSERT_GT(before, 2000) << "the first look shows its field";
    const double zMin = field->colorScale.zMin, zMax = field->colorScale.zMax;
    EXPECT_DOUBLE_EQ(zMin, 15);
    EXPECT_DOUBLE_EQ(zMax, 20);
    ASSERT_TRUE(field->drawContours);
    const int levels = field->contourSpecs.size();
    ASSERT_GT(levels, 0) << "contours created for the field";
    saveShot(canvasPicture(), QStringLiteral("figures-surface-default-%1.png").arg(projection.left(4)));

    int behindTheDialog = -1;
    ASSERT_TRUE(changeProjection(projection, [&] { behindTheDialog = fieldPixels(); }));
    EXPECT_GT(behindTheDialog, before * 9 / 10) << "the field stays drawn while the dialog is open";
    ASSERT_EQ(RGeographicMap::mapTypeLabels[map()->geographicMap()->mapType()], projection);
    field = surface();
    const int shown = fieldPixels();
    saveShot(canvasPicture(), QStringLiteral("figures-surface-%1.png").arg(projection.left(4)));
    EXPECT_GT(shown, before / 2) << "the field vanished in " << projection.toStdString();
    EXPECT_DOUBLE_EQ(field->colorScale.zMin, zMin);
    EXPECT_DOUBLE_EQ(field->colorScale.zMax, zMax);
    EXPECT_TRUE(field->drawContours);
    EXPECT_EQ(field->contourSpecs.size(), levels);

    // F5 draws the same.
    press(Qt::Key_F5);
    EXPECT_GT(fieldPixels(), before / 2);

    w->undoButton()->click();
    QApplication::processEvents();
    field = surface();
    ASSERT_EQ(map()->geographicMap()->mapType(), RGeographicMap::DefaultProjection);
    saveShot(canvasPicture(), QStringLiteral("figures-surface-undone-%1.png").arg(projection.left(4)));
    EXPECT_NEAR(fieldPixels(), before, before / 50);
    EXPECT_DOUBLE_EQ(field->colorScale.zMin, zMin);
    EXPECT_DOUBLE_EQ(field->colorScale.zMax, zMax);
    EXPECT_TRUE(field->drawContours) << "undo keeps the contours";
    EXPECT_TRUE(field->autoContours);
    EXPECT_EQ(field->contourSpecs.size(), levels);
}

INSTANTIATE_TEST_SUITE_P(Journey, SurfaceProjection, ::testing::Values("Mercator", "Orthographic (Equatorial)"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param[0] == 'M' ? "Mercator" : "Orthographic");
                         });
