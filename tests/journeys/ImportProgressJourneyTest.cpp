// Imports of many files at once from the Import menu: the status bar and the progress bar while they
// run, Escape in the middle, and what is left behind for the event loop.

#include "JourneyFixture.h"

#include "collops/RCollection.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <functional>

namespace {

// What the window shows at a pass of the event loop.
struct Sample
{
    bool bar = false;
    int value = -1;
    QString status;
    QString file;
    int animations = 0;
};

// Every layout of the main window starts a geometry animation per dock, tool bar and central widget, each
// deleted only when control returns to the event loop: their number tells how often the window was laid out.
int animationsOf(QWidget* window)
{
    return window->findChildren<QAbstractAnimation*>().size();
}

} // namespace

class ImportProgress : public Journey
{
protected:
    // Copies of a real Argo profile in a folder of the journey's own, where the new collection goes.
    QStringList copiesOfProfile(int count)
    {
        QDir().mkpath(dir + "in");
        const QString sample = sharedDataDir() + "samples/argo/D2900313_001.nc";
        QStringList names;
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("D2900313_%1.nc").arg(i + 1, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(QFile::copy(sample, dir + "in/" + names.last()));
        }
        return names;
    }
    // The next file dialog is answered with all the files, as a user selects them in the folder; the
    // one after it, which asks for the new collection's name, with "many.qel" there.
    void answerFileDialogWith(const QStringList& names)
    {
        w->standardScripts << [this, names](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_TRUE(files);
            files->setDirectory(dir + "in");
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText("\"" + names.join("\" \"") + "\"");
            static_cast<QDialog*>(files)->accept();
        };
        answerFileDialog(dir + "in/many.qel");
    }
    // The summary at the end of the import is closed with OK (Undo would take the import back).
    void acceptSummary()
    {
        w->dialogScripts["DlgMsgBoxWithDetails"] << [](QDialog& form) {
            EXPECT_TRUE(journey::clickText(form, "OK"));
            return false;
        };
    }
    // The Argo profile import from the menu, with what the window showed at every pass of the event loop
    // while the progress bar was up; each sample also goes to the observer.
    std::vector<Sample> importSampled(const std::function<void(const Sample&)>& observe = {})
    {
        std::vector<Sample> samples;
        QTimer sampler;
        sampler.setInterval(0);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            Sample s;
            s.bar = w->progressBar() != nullptr;
            if (!s.bar)
                return;
            s.value = w->progressBar()->value();
            s.status = w->statusLabels().at(RMainWindow::SBStatus)->text();
            s.file = w->statusLabels().at(RMainWindow::SBViewSummary)->text();
            s.animations = animationsOf(w);
            samples.push_back(s);
            if (observe)
                observe(s);
        });
        sampler.start();
        EXPECT_TRUE(choose({"Import", "Argo Formats", "Profiles"}));
        sampler.stop();
        return samples;
    }
};

// Forty profiles at once: the status pane names each phase, the file pane a file of the import and
// the bar its progress while it runs; the event loop runs at a bounded rate, and the window is not laid
// out again for each file, so that nothing piles up for it; at the end the collection holds every
// profile, the status says "Ready" and the bar and the wait cursor are gone.
TEST_F(ImportProgress, ManyFilesShowProgressAndLeaveNothingPilingUp)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QStringList names = copiesOfProfile(40);
    answerFileDialogWith(names);
    acceptSummary();
    const int animationsBefore = animationsOf(w);
    QElapsedTimer clock;
    clock.start();
    const std::vector<Sample> samples = importSampled();
    const qint64 ms = clock.elapsed();
    // A pass of the event loop at every new phase, and otherwise one at most every 40 ms: the passes
    // follow the clock, not the files and their reports.
    int phaseChanges = 0;
    for (size_t i = 1; i < samples.size(); ++i)
        phaseChanges += samples[i].status != samples[i - 1].status;
    EXPECT_LE(qint64(samples.size()), ms / 40 + 2 * (phaseChanges + 1) + 4)
        << samples.size() << " passes in " << ms << " ms";

    RCollection* collection = w->currentCollection();
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->stationCount(), 40);
    ASSERT_FALSE(samples.empty());
    QStringList phases;
    int namingFiles = 0;
    const QRegularExpression viewSummary("^\\d+ / \\d+: ");
    for (const Sample& s : samples) {
        const QString phase = s.status.section(QChar(0x2026), 0, 0);
        if (!phases.contains(phase))
            phases << phase;
        EXPECT_GE(s.value, 0);
        EXPECT_LE(s.value, 100);
        // Nothing before the first file, then a file of the import, or the summary of the new
        // collection's view as it opens.
        namingFiles += names.contains(s.file);
        EXPECT_TRUE(s.file.isEmpty() || names.contains(s.file) || s.file.contains(viewSummary)) << s.file.toStdString();
        // A layout or two of the window at most (the collection's docks coming), not one per file.
        EXPECT_LE(s.animations - animationsBefore, 20) << s.status.toStdString();
    }
    EXPECT_GT(namingFiles, 0);
    EXPECT_TRUE(phases.contains("Analyzing import file(s)")) << phases.join(" | ").toStdString();
    EXPECT_TRUE(phases.contains("Importing file(s)")) << phases.join(" | ").toStdString();
    EXPECT_TRUE(samples.back().status.endsWith("\tESC aborts")) << samples.back().status.toStdString();

    EXPECT_EQ(w->progressBar(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->statusLabels().at(RMainWindow::SBStatus)->text(), "Ready");
    EXPECT_TRUE(w->statusLabels().at(RMainWindow::SBViewSummary)->text().startsWith("40 / 40: "))
        << w->statusLabels().at(RMainWindow::SBViewSummary)->text().toStdString();
    EXPECT_LE(animationsOf(w) - animationsBefore, 20);
    saveShot(w->statusBar(), "journey-import-progress-end.png");
}

// Escape pressed while the files are imported stops the import after the file being read: the
// collection keeps what was written before, and the window ends the report as always.
TEST_F(ImportProgress, EscapeStopsAManyFileImportInTheMiddle)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const int count = 80;
    answerFileDialogWith(copiesOfProfile(count));
    acceptSummary();
    // The first pass that shows a file of the import phase other than the one it started with.
    QString startedWith;
    bool pressed = false;
    importSampled([&](const Sample& s) {
        if (pressed || !s.status.startsWith("Importing file(s)"))
            return;
        if (startedWith.isNull()) {
            startedWith = s.file;
            return;
        }
        if (s.file == startedWith)
            return;
        pressed = true;
        saveShot(w->statusBar(), "journey-import-progress-escape.png");
        QApplication::setActiveWindow(w);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(w),
                        Qt::Key_Escape);
    });
    ASSERT_TRUE(pressed) << "the import phase was over before a second pass";

    RCollection* collection = w->currentCollection();
    ASSERT_NE(collection, nullptr);
    EXPECT_GT(collection->stationCount(), 0);
    EXPECT_LT(collection->stationCount(), count);
    EXPECT_EQ(w->progressBar(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->statusLabels().at(RMainWindow::SBStatus)->text(), "Ready");
}

namespace {

// Counts the paint events that reach a window and its children, and those of them during a command file's
// run.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(RMainWindow* window) : window(window) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && (watched == window || window->isAncestorOf(static_cast<QWidget*>(watched)))) {
            ++paints;
            inBatch += window->isBatchMode();
        }
        return false;
    }
    RMainWindow* window;
    int paints = 0;
    int inBatch = 0;
};

} // namespace

// A command file imports thirty profiles as "-x" runs it. On a platform without a screen (offscreen, as a
// run without a display gets) nobody sees the window, which paints nothing while the run lasts; at its end
// the window shows the collection as always.
TEST_F(ImportProgress, ACommandFileWithoutAWindowPaintsNothing)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    copiesOfProfile(30);
    ASSERT_TRUE(journey::writeAll(dir + "run.cmd",
                                  "create_collection " + dir.toUtf8() + "many.qel, ARGOPROFILES\nopen_collection "
                                      + dir.toUtf8() + "many.qel\nimport_data " + dir.toUtf8()
                                      + "in/*.nc, ARGOPROFILES\n"));
    QApplication::processEvents();
    const PaintCounter counter(w);
    bool quit = false;
    EXPECT_TRUE(w->processCommandFile(dir + "run.cmd", &quit, true));
    ASSERT_NE(w->currentCollection(), nullptr);
    EXPECT_EQ(w->currentCollection()->stationCount(), 30);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        EXPECT_EQ(counter.inBatch, 0);
    else
        EXPECT_GT(counter.inBatch, 0);
    QApplication::processEvents();
    EXPECT_GT(counter.paints, counter.inBatch);
    EXPECT_TRUE(w->updatesEnabled());
    EXPECT_EQ(w->progressBar(), nullptr);
    EXPECT_EQ(w->statusLabels().at(RMainWindow::SBStatus)->text(), "Ready");
}
