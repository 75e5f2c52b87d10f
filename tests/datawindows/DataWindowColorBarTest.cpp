#include "app/MenuWindowFixture.h"

#include "collops/CollectionFixture.h"
#include "datawindows/RDataWindow.h"
#include "gobjects/RColorBar.h"
#include "util/AppStatus.h"
#include "views/RView.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSet>

#include <vector>

namespace {

// The distinct colours of the picture in the rectangle, cut to the picture.
int distinctColours(const QImage& picture, const QRect& rect)
{
    QSet<QRgb> colours;
    const QRect r = rect & picture.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            colours.insert(picture.pixel(x, y));
    return colours.size();
}

class DataWindowColorBarTest : public MenuWindowTest
{
protected:
    // Stations whose surface temperatures differ, so that the marks take many colours.
    QString warmingCollection()
    {
        using V = QELVariable;
        const QString path = dir + "Bar.qel";
        EXPECT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}},
                                           QELCF6),
                  QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (int i = 0; i < 12; ++i) {
            const std::vector<double> depth = {10, 50, 100};
            const std::vector<double> temp = {4.0 + 2 * i, 3.0 + i, 2.0};
            EXPECT_EQ(fixture::appendStation(coll, st, QStringLiteral("W%1").arg(i + 1), {depth, temp}, 3),
                      QEL::NoErr);
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            st.setMetaValue(V::METALONGITUDE, -40.0 + 6 * (i % 4), '0');
            st.setMetaValue(V::METALATITUDE, 10.0 + 8 * (i / 4), '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        return path;
    }
    // The first-look road: a collection with its map, then one SURFACE window by its command.
    RDataWindow* surfaceWindow()
    {
        w = start();
        if (!w)
            return nullptr;
        w->resize(1400, 950);
        w->show();
        view = open(w, warmingCollection());
        if (!view)
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->drawCanvas(true, 0);
        QAction* surface = w->action(91);
        if (!surface || !surface->isEnabled())
            return nullptr;
        surface->trigger();
        view = w->currentView();
        if (!view || view->dataWins.size() != 1 || view->dataWins.first()->scope != RDataWindow::SURFACE)
            return nullptr;
        return view->dataWins.first();
    }
    // Where a bar of the kind stands beside the window, in canvas pixels.
    QRect barRect(RDataWindow* dw, int kind) const
    {
        const RColorBar bar(dw, kind, false);
        const bool vertical = bar.orientation == RColorBar::Vertical;
        const double x1 = bar.x + (vertical ? bar.thickness : bar.length);
        const double y1 = bar.y + (vertical ? bar.length : bar.thickness);
        RWindow* page = view->cnvsWin;
        const QPoint a = page->pixelPoint(page->projectedFromPageX(bar.x), page->projectedFromPageY(bar.y));
        const QPoint b = page->pixelPoint(page->projectedFromPageX(x1), page->projectedFromPageY(y1));
        return QRect(a, b).normalized();
    }
    QImage picture() const { return w->canvasWidget()->displayPixmap()->toImage(); }
    // The window's properties as a user opens them, with the colour bar placed by the Z axis
    // settings.
    void placeColourBar(int position)
    {
        w->dialogScripts["DlgAxisProperties"] << [position](QDialog& form) {
            form.findChild<QComboBox*>("cbPosition")->setCurrentIndex(position);
            EXPECT_TRUE(ScriptedWindow::clickButton(form, "okButton"));
            return true;
        };
        w->dialogScripts["DlgWinProperties"] << [](QDialog& form) {
            form.findChild<QPushButton*>("pbZProps")->click();
            EXPECT_TRUE(ScriptedWindow::clickButton(form, "buttonOk"));
            return true;
        };
        emit w->menu(23)->aboutToShow();
        QAction* properties = w->action(701);
        ASSERT_TRUE(properties);
        properties->trigger();
    }

    MenuWindow* w = nullptr;
    RView* view = nullptr;
};

} // namespace

// A SURFACE window colours its marks by Z; its colour bar stands right of it with the colours of
// the scale, and moves below it or goes as the window's properties say.
TEST_F(DataWindowColorBarTest, SurfaceWindowDrawsItsColourBarWhereItsPropertiesPlaceIt)
{
    RDataWindow* dw = surfaceWindow();
    ASSERT_TRUE(dw) << w->boxes.join('\n').toStdString();
    ASSERT_TRUE(dw->isValid(RProjector::Z));
    const QRect right = barRect(dw, 1);
    const QRect bottom = barRect(dw, 2);
    ASSERT_FALSE(right.intersects(bottom));
    ASSERT_FALSE(right.intersects(dw->plotRect));

    // A bar shows a band for each of many palette colours; without one the place stays blank.
    constexpr int barColours = 12;
    const struct
    {
        int position;
        bool rightShown;
        bool bottomShown;
    } cases[] = {{-1, true, false}, {0, false, false}, {2, false, true}, {1, true, false}};
    for (const auto& c : cases) {
        if (c.position >= 0)
            placeColourBar(c.position);
        dw = view->dataWins.first();
        const QImage shown = picture();
        EXPECT_EQ(dw->colorBarType(), c.position == 0 ? 0 : 1) << c.position;
        const int rightColours = distinctColours(shown, right);
        const int bottomColours = distinctColours(shown, bottom);
        EXPECT_EQ(rightColours >= barColours, c.rightShown) << c.position << ": " << rightColours;
        EXPECT_EQ(bottomColours >= barColours, c.bottomShown) << c.position << ": " << bottomColours;
        EXPECT_LE(std::min(rightColours, bottomColours), 3) << c.position;
    }
}
