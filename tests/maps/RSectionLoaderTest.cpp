/*
 * Checks how a section is loaded from a file or from points clicked on the map, and what happens
 * to the previous section when that fails. A file load finishes within the call, while a clicked
 * one returns 0 at once and goes on through the event loop, with secLoader set until it is done.
 * LoaderWindow plays the user by supplying points and answering the properties dialog. The tests
 * must therefore set its clicks and answers before load and call settle before they look at the
 * result.
 */
#include "maps/RSectionLoader.h"

#include "MapWindowFixture.h"
#include "dialogs/views/DlgSectionProp.h"
#include "maps/RSection.h"

#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Clicks points, answers the properties dialog, and may stand maximized.
class LoaderWindow : public maptest::MapTestWindow
{
public:
    bool isMaximized() override { return maximized; }
    bool getPoints(RWindow* window, double* x, double* y, int maxPoints, int* n) override
    {
        double xLength = 0, xOffset = 0, yLength = 0, yOffset = 0;
        window->geometryBB(xLength, xOffset, yLength, yOffset);
        // Remembers the map's size at the moment of clicking, since the loader may change it only
        // for that time.
        clickedOn = {xLength, yLength};
        *n = std::min(maxPoints, int(clicks.size()));
        // No more than maxPoints are written, as the arrays belong to the caller.
        for (int i = 0; i < *n; ++i) {
            x[i] = clicks[size_t(i)].x();
            y[i] = clicks[size_t(i)].y();
        }
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        if (auto* properties = dynamic_cast<DlgSectionProp*>(&dialog)) {
            // Without edits the dialog is closed with its values untouched, which is a case of its
            // own: OK pressed, nothing changed.
            if (editProperties) {
                properties->findChild<QLineEdit*>("LineEdit1")->setText(QStringLiteral("Clicked"));
                properties->findChild<QDoubleSpinBox*>("sbWidth")->setValue(300);
            }
            // PushButton1 is OK and PushButton2 is Cancel.
            clickButton(*properties, acceptProperties ? "PushButton1" : "PushButton2");
            return acceptProperties;
        }
        // Any other dialog is only noted in asked and counts as declined.
        return false;
    }

    bool maximized = false;
    bool acceptProperties = true;
    bool editProperties = true;
    std::vector<QPointF> clicks;
    std::vector<double> clickedOn;
};

struct LoaderView
{
    LoaderView() : view(&window, &data.collection)
    {
        // The view's own map is replaced by one with known borders. The station filter still
        // points to the deleted map, so it has to be replaced before anything uses it.
        delete view.geoMap;
        view.geoMap = new RGeographicMap(-20.0, 40.0, 10.0, 50.0);
        // The layout's station filter looked at the map that went.
        view.setStationFilter(new RStationFilter(&data.collection, view.geoMap));
        view.canvasWidget = &window.canvasWidget;
        map = new RMapWindow(&view, &data.collection, nullptr, view.geoMap, 20, 2, 16, 2,
                             static_cast<QPaintDevice*>(nullptr));
        view.setMapWin(map);
        // Installed last, when the view and its map window are complete.
        RMainWindowServices::install(&window);
    }
    ~LoaderView()
    {
        // The services must stop pointing to window before it is destroyed. Pending deletions are
        // then carried out while the view and the collection still exist, as members go only after
        // this body.
        RMainWindowServices::install(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString write(const char* name, const QByteArray& text)
    {
        const QString path = data.dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return path;
    }
    // The path of the working copy; the tests expect it to be gone once a load has ended.
    QString tmpCopy() { return QDir(window.tmpDirPath()).filePath("QEL_tmp_section.sec"); }
    // Lets the point tool answer and the loader finish.
    void settle()
    {
        // One round may post the events for the next, so several are run. processEvents alone
        // leaves deferred deletions waiting when no event loop is running, hence the explicit
        // call.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The order matters: view is built from the addresses of window and data, and as the later
    // member it is destroyed before them.
    LoaderWindow window;
    filtertest::Collection data;
    RView view;
    RMapWindow* map = nullptr;
};

const QByteArray previousFile(">Previous\n0 0.08 2 0 17\n0 20\n10 25\nStation Depths\n");

} // namespace

TEST(RSectionLoader, LoadsFilesAndRestoresThePreviousSection)
{
    LoaderView v;
    RSection& section = v.map->section;
    // A missing window or section is refused with 2 before anything is touched.
    EXPECT_EQ(RSectionLoader::load(nullptr, &section, QString(), false), 2);
    EXPECT_EQ(RSectionLoader::load(&v.window, nullptr, QString(), false), 2);

    // Nothing before and nothing readable: no section.
    EXPECT_EQ(RSectionLoader::load(&v.window, &section, v.data.dir.filePath("missing.sec"), false), 3);
    EXPECT_FALSE(section.defined);

    const QString previous = v.write("previous.sec", previousFile);
    EXPECT_EQ(RSectionLoader::load(&v.window, &section, previous, false), 1);
    EXPECT_EQ(section.name, "Previous");
    EXPECT_EQ(section.storedFilePath, previous);
    EXPECT_FALSE(QFile::exists(v.tmpCopy()));
    EXPECT_EQ(RSectionLoader::secLoader, nullptr);

    // Set by hand, so that the failed load below has to bring back this flag along with the name
    // and the path.
    section.modified = true;
    EXPECT_EQ(RSectionLoader::load(&v.window, &section, v.data.dir.filePath("missing.sec"), false), 2);
    EXPECT_TRUE(section.defined);
    EXPECT_EQ(section.name, "Previous");
    EXPECT_EQ(section.storedFilePath, previous);
    EXPECT_TRUE(section.modified);
    EXPECT_FALSE(QFile::exists(v.tmpCopy()));
}

TEST(RSectionLoader, ClickedSectionWithTheEnlargedMap)
{
    LoaderView v;
    RSection& section = v.map->section;
    double before[4] = {};
    v.map->geometryBB(before[0], before[1], before[2], before[3]);
    v.window.maximized = true;
    // The repeated point 5, 25 counts once, so four clicks make three nodes.
    v.window.clicks = {QPointF(0, 20), QPointF(5, 25), QPointF(5, 25), QPointF(10, 30)};
    EXPECT_EQ(RSectionLoader::load(&v.window, &section, QString(), true), 0);
    ASSERT_NE(RSectionLoader::secLoader, nullptr);
    // Another load while this one waits for points changes nothing.
    EXPECT_EQ(RSectionLoader::load(&v.window, &section, v.write("p.sec", previousFile), false), 2);
    EXPECT_FALSE(section.defined);
    v.settle();
    // The map was 24 by 17 while the points were clicked, larger than the 20 by 16 it was built
    // with, and the check below wants the old geometry back.
    EXPECT_EQ(v.window.clickedOn, std::vector<double>({24, 17}));
    double after[4] = {};
    v.map->geometryBB(after[0], after[1], after[2], after[3]);
    EXPECT_EQ(std::vector<double>(after, after + 4), std::vector<double>(before, before + 4));
    EXPECT_TRUE(section.defined);
    EXPECT_EQ(section.nodeCount, 3);
    EXPECT_EQ(section.name, "Clicked");
    // The section keeps its width in another unit; the factor converts it back to the 300 entered
    // in the dialog.
    EXPECT_DOUBLE_EQ(section.width * RSection::secWidthCnvFac, 300);
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Manage Section"}));
    EXPECT_EQ(RSectionLoader::secLoader, nullptr);
}

TEST(RSectionLoader, TooFewPointsOrACancelKeepThePreviousSection)
{
    for (bool cancel : {false, true}) {
        LoaderView v;
        RSection& section = v.map->section;
        const QString previous = v.write("previous.sec", previousFile);
        ASSERT_EQ(RSectionLoader::load(&v.window, &section, previous, false), 1);
        // One run clicks two points and cancels the dialog, the other has a single point, which is
        // too few for a section.
        v.window.clicks = cancel ? std::vector<QPointF>({QPointF(0, 20), QPointF(10, 30)})
                                 : std::vector<QPointF>({QPointF(0, 20)});
        v.window.acceptProperties = false;
        EXPECT_EQ(RSectionLoader::load(&v.window, &section, QString(), true), 0);
        v.settle();
        EXPECT_TRUE(section.defined) << cancel;
        EXPECT_EQ(section.name, "Previous") << cancel;
        EXPECT_EQ(section.storedFilePath, previous) << cancel;
        // Nothing changed in the end, so there must be no undo step either.
        EXPECT_TRUE(v.view.undoMemos().isEmpty()) << cancel;
        EXPECT_FALSE(QFile::exists(v.tmpCopy())) << cancel;
        EXPECT_EQ(RSectionLoader::secLoader, nullptr);
    }
}

TEST(RSectionLoader, OkWithoutAChangeKeepsTheClickedSection)
{
    LoaderView v;
    RSection& section = v.map->section;
    const QString previous = v.write("previous.sec", previousFile);
    ASSERT_EQ(RSectionLoader::load(&v.window, &section, previous, false), 1);
    v.window.clicks = {QPointF(0, 20), QPointF(10, 30)};
    // The dialog ends Rejected, as nothing changed, yet OK was pressed.
    v.window.editProperties = false;
    EXPECT_EQ(RSectionLoader::load(&v.window, &section, QString(), true), 0);
    v.settle();
    EXPECT_TRUE(section.defined);
    EXPECT_EQ(section.nodeCount, 2);
    // The previous section also had two nodes, so the empty name is what proves that the clicked
    // section was kept.
    EXPECT_TRUE(section.name.isEmpty());
    EXPECT_EQ(v.view.undoMemos(), QStringList({"Manage Section"}));
    EXPECT_EQ(RSectionLoader::secLoader, nullptr);
}
