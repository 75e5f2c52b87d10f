// Start-up of the main window, offscreen, with a user directory prepared by an earlier start (its
// settings file written and the installation's files copied): from the construction of the window
// to the first paint of the start picture on the canvas, against a bare QMainWindow whose
// QScrollArea shows a pixmap of the same size with the same logo, the two by turns in the same run.

#include "app/Mac_QApplication.h"
#include "app/RCanvas.h"
#include "app/RMainWindow.h"

#include "HeadlessApplication.h"
#include "PeerRuns.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// What a side leaves to the event loop (deleted widgets, pending paints) is done before the other
// side's clock starts.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Notes the first paint event of a widget; the paint runs when the filter returns.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
    // Processes events until the widget has painted.
    void wait()
    {
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool painted = false;
};

// A home of the benchmark's own, with the installation of the build tree.
struct Home
{
    Home()
    {
        // The program's own application object, as the program starts: both sides run under it.
        headlessApplicationOf<Mac_QApplication>();
        qputenv("HOME", QFile::encodeName(dir.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(".config")));
        qputenv("QELHOME", QUELARA_INSTALL_DIR "/");
        QStandardPaths::setTestModeEnabled(true);
        // The first start writes the settings file and copies the installation's files.
        if (RMainWindow* first = RMainWindow::instance()) {
            first->show();
            first->setStartScreen(nullptr);
            windowSize = first->size();
            canvasSize = first->canvasWidget()->size();
            first->close();
            delete RMainWindow::existing();
            ready = true;
        }
    }

    QTemporaryDir dir;
    bool ready = false;
    QSize windowSize;
    QSize canvasSize;
};

Home& home()
{
    static Home h;
    return h;
}

// The main window up to the first paint of its start picture; the close and the destruction are not
// timed. Seconds by the clock, -1 when the window did not start.
double mainWindowStart()
{
    const benchpeer::Stopwatch clock;
    RMainWindow* window = RMainWindow::instance();
    if (!window)
        return -1;
    FirstPaint paint(window->canvasWidget());
    window->show();
    window->setStartScreen(nullptr);
    paint.wait();
    const double seconds = clock.stop();
    window->close();
    delete RMainWindow::existing();
    settle();
    return seconds;
}

// The bare window up to the first paint of its pixmap; its destruction is not timed.
double bareWindowStart(const Home& h, const QImage& logo)
{
    const benchpeer::Stopwatch clock;
    auto window = std::make_unique<QMainWindow>();
    window->resize(h.windowSize);
    auto* scroll = new QScrollArea;
    auto* label = new QLabel;
    QPixmap picture(h.canvasSize);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.drawImage((picture.width() - logo.width()) / 2, (picture.height() - logo.height()) / 2, logo);
    }
    label->setPixmap(picture);
    scroll->setWidget(label);
    window->setCentralWidget(scroll);
    FirstPaint paint(label);
    window->show();
    paint.wait();
    const double seconds = clock.stop();
    window.reset();
    settle();
    return seconds;
}

void BM_MainWindowToStartPicture(benchmark::State& state)
{
    Home& h = home();
    if (!h.ready) {
        state.SkipWithError("the main window did not start");
        return;
    }
    const QImage logo(QStringLiteral(QUELARA_INSTALL_DIR "/bin/qel_logo.png"));
    benchpeer::alternateTimed(state, "bare_window", mainWindowStart, [&] { return bareWindowStart(h, logo); });
    // Both sides draw a picture of the first start's canvas size, which the start's sizing rules
    // decide: a change there moves both times.
    state.counters["canvas_width"] = h.canvasSize.width();
    state.counters["canvas_height"] = h.canvasSize.height();
}

} // namespace

BENCHMARK(BM_MainWindowToStartPicture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);
