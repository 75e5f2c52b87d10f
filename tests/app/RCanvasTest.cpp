#include "app/RCanvas.h"

#include "ScriptedWindow.h"
#include "drawing/RWindow.h"
#include "util/RConfig.h"

#include <QDateTime>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

TEST(RCanvas, ErasesPaintsAndScrollsToAWindow)
{
    QScrollArea area;
    area.resize(300, 200);
    auto* canvas = new RCanvas(nullptr, 1200, 900);
    area.setWidget(canvas);
    // As the main window's layout does.
    canvas->setAllowDraggingFlag();
    canvas->backgroundColor = Qt::yellow;
    canvas->painter()->fillRect(QRect(10, 10, 5, 5), Qt::blue);
    canvas->endPainting();
    EXPECT_EQ(canvas->displayPixmap()->toImage().pixelColor(12, 12), QColor(Qt::blue));
    canvas->erase();
    EXPECT_EQ(canvas->displayPixmap()->toImage().pixelColor(12, 12), QColor(Qt::yellow));
    EXPECT_EQ(canvas->workPixmap()->size(), QSize(1200, 900));

    RWindow window(nullptr, 0.0, 1.0, 5, 20, 0.0, 1.0, 5, 1, static_cast<QPaintDevice*>(nullptr));
    window.plotRect = QRect(1000, 700, 100, 100);
    canvas->autoScroll(&window);
    EXPECT_EQ(canvas->scrolledTo, &window);
    EXPECT_GT(area.horizontalScrollBar()->value(), 0);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
}

// The work picture is made when first asked for, as it was at the last resize: its size, the
// background colour of then, and what was drawn into it until the next resize.
TEST(RCanvas, TheWorkPictureIsTheLastResizesPicture)
{
    RCanvas canvas(nullptr, 40, 30);
    const struct
    {
        QSize size;
        QColor filledWith;
    } cases[] = {{QSize(40, 30), Qt::white}, {QSize(50, 20), Qt::yellow}, {QSize(8, 9), Qt::blue}};
    for (const auto& c : cases) {
        if (canvas.displayPixmap()->size() != c.size) {
            canvas.backgroundColor = c.filledWith;
            canvas.resizeCanvas(c.size.width(), c.size.height());
        }
        // A colour set after the resize fills nothing until the next one.
        canvas.backgroundColor = Qt::green;
        QPixmap* work = canvas.workPixmap();
        EXPECT_EQ(work->size(), c.size);
        EXPECT_EQ(work->toImage().pixelColor(c.size.width() - 1, c.size.height() - 1), c.filledWith);
        QPainter(work).fillRect(QRect(0, 0, 2, 2), Qt::red);
        EXPECT_EQ(canvas.capturePixmap(), work);
        EXPECT_EQ(canvas.capturePixmap()->toImage().pixelColor(1, 1), QColor(Qt::red));
    }
}

TEST(RCanvas, ShowsItsPictureOnlyWhilePaintingIsEnabled)
{
    RCanvas canvas(nullptr, 40, 30);
    canvas.painter()->fillRect(QRect(0, 0, 40, 30), Qt::blue);
    canvas.endPainting();
    canvas.paintingEnabled = false;
    const QImage suspended = canvas.grab().toImage();
    EXPECT_NE(suspended.pixelColor(20, 15), QColor(Qt::blue));
    canvas.paintingEnabled = true;
    EXPECT_EQ(canvas.grab().toImage().pixelColor(20, 15), QColor(Qt::blue));
}

namespace {

class ClockWindow : public ScriptedWindow
{
public:
    ClockWindow() : settings(dir.filePath("program.cfg")) { }
    RConfig* programSettings() override { return &settings; }
    QDateTime currentDateTime() override { return now; }
    RConfig settings;
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
};

} // namespace

TEST(RMainWindowServices, NotesAreDatedInTheProgramSettings)
{
    ClockWindow window;
    EXPECT_TRUE(window.shouldShowDlg("MsgNoValidStation", 1440));
    window.rememberDlgShow("MsgNoValidStation");
    RConfig written(window.settings.path(), nullptr, "Recent DlgShows");
    EXPECT_EQ(written.getEntry("MsgNoValidStation"), "2026-01-01T00:00:00");
    const struct
    {
        int minutes;
        bool shown;
    } cases[] = {{0, false}, {1440, false}, {1441, true}};
    for (const auto& c : cases) {
        window.now = QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs(c.minutes * 60 + 30);
        EXPECT_EQ(window.shouldShowDlg("MsgNoValidStation", 1440), c.shown) << c.minutes;
    }
    // Another key, and an unreadable date, count as long ago.
    EXPECT_TRUE(window.shouldShowDlg("Other", 1440));
    window.settings.setGroup("Recent DlgShows");
    window.settings.setEntry("Broken", "yesterday");
    window.settings.write();
    EXPECT_TRUE(window.shouldShowDlg("Broken", 1440));
}

TEST(RCanvas, AHeldPainterStaysOpenWhileThePictureIsShown)
{
    RCanvas canvas(nullptr, 40, 30);
    canvas.backgroundColor = Qt::yellow;
    QPainter* painter = canvas.painter();
    canvas.holdPainter(true);
    painter->fillRect(QRect(0, 0, 10, 10), Qt::blue);
    // Shown, ended and erased while held, the painter goes on drawing into the picture.
    EXPECT_EQ(canvas.grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
    canvas.endPainting();
    EXPECT_TRUE(canvas.displayPixmap()->paintingActive());
    EXPECT_EQ(canvas.painter(), painter);
    canvas.erase();
    EXPECT_EQ(canvas.displayPixmap()->toImage().pixelColor(5, 5), QColor(Qt::yellow));
    painter->fillRect(QRect(20, 20, 5, 5), Qt::blue);
    EXPECT_EQ(canvas.grab().toImage().pixelColor(22, 22), QColor(Qt::blue));
    // Holds are counted.
    canvas.holdPainter(true);
    canvas.holdPainter(false);
    canvas.endPainting();
    EXPECT_TRUE(canvas.displayPixmap()->paintingActive());
    canvas.holdPainter(false);
    canvas.endPainting();
    EXPECT_FALSE(canvas.displayPixmap()->paintingActive());
}

TEST(RCanvas, APainterThatCouldNotBeginIsNotHandedOnAgain)
{
    RCanvas canvas(nullptr, 40, 30);
    {
        // Another painter on the picture: the canvas's own cannot begin meanwhile.
        QPainter other(canvas.displayPixmap());
        ASSERT_FALSE(canvas.painter()->isActive());
    }
    QPainter* painter = canvas.painter();
    ASSERT_TRUE(painter->isActive());
    painter->fillRect(QRect(0, 0, 10, 10), Qt::blue);
    canvas.endPainting();
    EXPECT_EQ(canvas.displayPixmap()->toImage().pixelColor(5, 5), QColor(Qt::blue));
}
