/*
 * Exercises services that a window offers to its views, using a scripted window in place of a full
 * main window. Palette names are turned into paths below the user folder, log records are appended
 * to a file that the test then reads back whole, and status changes are checked on the
 * application's shared status object. A canvas without a main window is tried as well.
 */
#include "app/RCanvas.h"
#include "util/host/RMainWindowServices.h"

#include "ScriptedWindow.h"
#include "util/AppStatus.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Lets a test choose the log path at run time; it starts out empty, which stands for having no
// log.
class LogWindow : public ScriptedWindow
{
public:
    QString sessionLogPath() override { return logPath; }
    QString logPath;
};

} // namespace

TEST(ViewHostServices, PalettePathsLieInTheUserFolder)
{
    LogWindow window;
    struct
    {
        const char* name;
        const char* file;
    } cases[] = {{"Qel", "Qel.pal"}, {"Ocean.pal", "Ocean.pal"}, {"Ocean.PAL", "Ocean.PAL"}, {"a.b", "a.b.pal"}};
    // The ending is added unless the name already has it in either case: "Ocean.PAL" stays as it
    // is, while "a.b" becomes "a.b.pal" because another suffix does not count.
    for (const auto& c : cases)
        EXPECT_EQ(window.palettePathFromName(c.name),
                  QDir::toNativeSeparators(window.user + "palettes/" + c.file))
            << c.name;
}

TEST(ViewHostServices, SessionLogRecordsOneLineEach)
{
    LogWindow window;
    EXPECT_FALSE(window.appendLogRecord(1, "no log"));
    window.logPath = window.dir.filePath("session.log");
    EXPECT_TRUE(window.appendLogRecord(0, "open failed"));
    EXPECT_TRUE(window.appendLogRecord(1, "opened Ärø"));
    EXPECT_TRUE(window.appendLogRecord(2, "view saved"));
    EXPECT_TRUE(window.appendLogRecord(3, "package skipped"));
    // An unknown kind is refused and must write nothing: the file compared below holds just the
    // four lines of kinds 0 to 3.
    EXPECT_FALSE(window.appendLogRecord(4, "unknown kind"));
    QFile log(window.logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()),
              "FAILURE\topen failed\nSUCCESS\topened Ärø\nINFO\tview saved\nWARNING\tpackage skipped\n");

    // A folder where the log should be is reported, not written.
    window.logPath = window.dir.filePath("folder");
    ASSERT_TRUE(QDir().mkpath(window.logPath));
    EXPECT_FALSE(window.appendLogRecord(2, "lost"));
}

TEST(ViewHostServices, AppStatusAndCanvasHooks)
{
    LogWindow window;
    // The status object outlives this test, so the former status is kept here and put back after
    // the check.
    const AppStatus::ID before = AppStatus::instance()->setAppStatus(AppStatus::Ready);
    window.setAppStatus(AppStatus::NoCollection, "no collection");
    EXPECT_TRUE(*AppStatus::instance() == AppStatus::ID(AppStatus::NoCollection));
    AppStatus::instance()->setAppStatus(before);

    RCanvas canvas(nullptr, 40, 30);
    EXPECT_EQ(canvas.capturePixmap()->size(), QSize(40, 30));
    // Without a main window nothing is located.
    canvas.locateMouse();
    EXPECT_TRUE(canvas.objectsUnderMouse.isEmpty());
}
