/*
 * Checks that menu rows reach the right graphics-object export and that the station history is
 * written and shown. A test starts a window with an open collection, sets the current window or
 * station, sends a menu number through processMenuID and looks at the noted dialogs, viewer calls
 * and written files. The window's overrides stand in for the dialog and the viewer, so nothing
 * waits for a user.
 */
#include "MenuWindowFixture.h"

#include "app/RCanvas.h"

#include <QFile>

namespace {

// Save dialogs answered from a queue (empty: cancelled) and noted; the viewer only notes its file.
class GobRowsWindow : public MenuWindow
{
public:
    bool getFileNameDlg(const QString& caption, int, const QString&, const QString&, QString& path, bool,
                        const QString&) override
    {
        captions << caption;
        if (answers.isEmpty())
            return false;
        path = answers.takeFirst();
        return true;
    }
    // Reports success without starting a program, and keeps the flag so that a test can see how
    // the viewer was asked for.
    bool spawnViewer(const QString& path, bool createIfMissing) override
    {
        viewed << QStringLiteral("%1 | %2").arg(path).arg(createIfMissing);
        return true;
    }
    QStringList captions;
    QStringList answers;
    QStringList viewed;
};

class GobRowsTest : public MenuWindowTest
{
protected:
    // Returns null when starting or opening fails, so callers must check it. The box sink is set
    // before the start so that message boxes shown from then on are collected.
    GobRowsWindow* startOver()
    {
        auto* w = new GobRowsWindow;
        w->boxSink = &lastBoxes;
        if (!TestMainWindow::start(w) || !open(w, makeCollection("rows.qel", {3, 4, 2})))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        // Drawn before returning because the tests go on to set the canvas's current window.
        w->drawCanvas(true, 0);
        return w;
    }
    // A file that cannot be opened gives an empty array, which makes the content checks fail.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

// The rows hand the canvas's current data window on, none over the map; the station dots come from
// the map window.
TEST_F(GobRowsTest, GraphicsObjectRowsTakeTheCurrentWindow)
{
    GobRowsWindow* w = startOver();
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    ASSERT_NE(view->mapWin, nullptr);
    ASSERT_GT(view->mapWin->validStations.size(), 0);

    // 0 stands for the map, so none of the three rows has a data window to export; 1 is the first
    // data window.
    w->canvasWidget()->currentWinId = 0;
    for (int id : {388, 386, 297})
        w->processMenuID(id);
    EXPECT_TRUE(w->captions.isEmpty()) << w->captions.join('\n').toStdString();

    w->canvasWidget()->currentWinId = 1;
    w->processMenuID(388);
    EXPECT_EQ(w->captions, QStringList({"Export Sample Dots ..."}));

    w->captions.clear();
    w->answers = QStringList {dir + "dots.gob"};
    // The current window is still the data window, yet the station dots are exported.
    w->processMenuID(396);
    EXPECT_EQ(w->captions, QStringList({"Export Station Dots ..."}));
    EXPECT_TRUE(contents(dir + "dots.gob").startsWith("%GOB1.04 graphics objects\n"));
}

// The current station's history goes to the run's folder and into the viewer.
TEST_F(GobRowsTest, BrowseStationHistory)
{
    GobRowsWindow* w = startOver();
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    // Makes station 1 current; the change record below is written for the same station, otherwise
    // the history would not contain it.
    view->currentChanged(1, 0, false);
    RStation station(w->collection(), 10);
    ASSERT_EQ(station.readMetaData(1), QEL::NoErr);
    ASSERT_TRUE(w->collection()->writeChangeRecord("EDITINFO", "a note", &station));

    w->processMenuID(372);
    const QString path = w->tmpDirPath() + "history_from_" + w->collection()->name() + ".txt";
    // The trailing 0 means the viewer is not asked to create the file, so it must have been
    // written beforehand.
    EXPECT_EQ(w->viewed, QStringList({path + " | 0"}));
    const QByteArray text = contents(path);
    // One change was recorded, so exactly one line is expected.
    EXPECT_EQ(text.count('\n'), 1) << text.toStdString();
    EXPECT_TRUE(text.contains("\t") && text.contains("a note")) << text.toStdString();
}
