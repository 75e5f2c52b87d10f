/*
 * Opens a dialog that shows a histogram page, saves the page as an image and checks what was
 * proposed, asked, written and remembered. The fixture queues the clicks and PageTestWindow
 * answers the file dialog, so a save runs through the modal dialog without a user. Results are
 * read back from the image file, from the program settings (the resolution) and from the settings
 * file of an open collection (the last image file). Answers and scripts have to be queued before
 * the page is run.
 */
#include "ui/DlgCustomPage.h"

#include "../drawing/Ghostscript.h"
#include "../drawing/LabelFonts.h"
#include "DialogTestWindow.h"
#include "Shots.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "drawing/RPostscript.h"
#include "science/RHistogram.h"
#include "util/RConfig.h"

#include <QFileInfo>
#include <QFrame>
#include <QImageReader>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The file dialog answered from a queue (a null answer cancels), its proposals recorded; program
// settings of its own and, when a test opens one, a collection.
class PageTestWindow : public DialogTestWindow
{
public:
    PageTestWindow() : settings(settingsFile) { }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwriteQuestion, const QString& presetFilter) override
    {
        // path carries the proposal in and the answer out, so it is recorded before it is
        // overwritten. The flag is written as 0 or 1.
        fileDialogs << QStringLiteral("%1 | %2 | %3 | %4 | %5")
                           .arg(caption)
                           .arg(mode)
                           .arg(startDir, path)
                           .arg(overwriteQuestion);
        presets << presetFilter;
        offeredFilters = filters;
        const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        // Tests for null and not for empty, since a null string stands for Cancel. An exhausted
        // queue therefore cancels too, and path keeps the proposal.
        if (answer.isNull())
            return false;
        path = answer;
        return true;
    }
    RConfig* programSettings() override { return &settings; }
    RCollection* currentCollection() override { return collection.get(); }

    RConfig settings;
    // Null until openCollection() fills it, so by default the dialog finds no current collection.
    std::unique_ptr<RCollection> collection;
    QStringList fileDialogs;
    QStringList presets;
    QString offeredFilters;
    QStringList fileAnswers;
};

class CustomPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        labelRenderer();
        // Since 100 = 5 * 17 + 15, the values 0 to 14 occur six times and 15 and 16 five times,
        // which leaves no bin empty.
        for (int i = 0; i < 100; ++i)
            values.push_back(i % 17);
        histogram = std::make_unique<RHistogram>(17, 0, 17, int(values.size()), values.data(), "Year");
    }
    // Clicks "Save As" once, then closes the page, through the window's run of it.
    void saveOnce(DlgCustomPage& page)
    {
        // Must be queued first, because run() returns only after the page has been closed.
        window.standardScripts << [](QDialog& dialog) {
            ScriptedWindow::clickButton(dialog, "PBSaveAs");
            ScriptedWindow::clickButton(dialog, "PBOK");
        };
        // Accepted comes from the Close button and says nothing about the save, so callers check
        // that outcome themselves.
        EXPECT_EQ(page.run(), QDialog::Accepted);
    }
    void openCollection()
    {
        const QString path = window.dir.filePath("c.qel");
        ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", QELVariable::DOUBLE, 1}}, QELCF6), QEL::NoErr);
        window.collection = std::make_unique<RCollection>(path);
        ASSERT_EQ(window.collection->open(QEL::ReadWrite), QEL::NoErr);
    }
    // Needs openCollection() first. It reads through a new RConfig on the collection's settings
    // file, so it sees what was stored there and not the state of another object.
    QString recentImageFile()
    {
        RConfig recent(window.collection->settingsFilePath(), nullptr, "Recent");
        return recent.getEntry("ImageFile");
    }
    int imageDpi()
    {
        // Leaves the shared settings object switched to this group. The default of -1 tells a
        // resolution that was not stored from a real one.
        window.settings.setGroup("Printing");
        return window.settings.getIntEntry("ImageDPI", -1);
    }

    PageTestWindow window;
    // Declared before histogram and so destroyed after it, as the histogram was given a pointer
    // into this buffer.
    std::vector<double> values;
    std::unique_ptr<RHistogram> histogram;
};

} // namespace

TEST_F(CustomPage, FormIsFixedWithCloseAsDefault)
{
    DlgCustomPage page(&window.main, &window, "Temporal Distribution of Stations", RUserDrawnWidget::Histogram,
                       histogram.get());
    EXPECT_EQ(page.windowTitle(), "Temporal Distribution of Stations");
    EXPECT_EQ(page.size(), QSize(890, 680));
    // Equal minimum and maximum sizes are what keep the user from resizing the form.
    EXPECT_EQ(page.minimumSize(), QSize(890, 680));
    EXPECT_EQ(page.maximumSize(), QSize(890, 680));
    auto* frame = page.findChild<QFrame*>("Frame1");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->geometry(), QRect(10, 10, 870, 620));
    EXPECT_EQ(page.page()->parentWidget(), frame);
    EXPECT_EQ(page.page()->size(), frame->size());
    // The canvas of the test window is 400 pixels wide.
    EXPECT_DOUBLE_EQ(page.page()->scale(), std::sqrt(1.5 * 870 / 400));
    auto* close = page.findChild<QPushButton*>("PBOK");
    auto* save = page.findChild<QPushButton*>("PBSaveAs");
    ASSERT_TRUE(close && save);
    EXPECT_EQ(close->text(), "Close");
    EXPECT_EQ(save->text(), "Save As");
    EXPECT_TRUE(close->isDefault());
    EXPECT_FALSE(save->autoDefault());
    // Close, then Save As, among the widgets that take the focus by tab.
    QWidget* next = close->nextInFocusChain();
    // The focus chain is a ring that also holds widgets Tab does not reach. These are skipped, and
    // coming back to close ends the loop if there is no other candidate.
    while (next != close && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, save);

    page.show();
    saveShot(page, "DlgCustomPage.png");
}

TEST_F(CustomPage, SaveAsProposesTheUserTmpGifAndStoresBothSettings)
{
    DlgCustomPage page(&window.main, &window, "Histogram", RUserDrawnWidget::Histogram, histogram.get());
    const QString target = window.dir.filePath("out.png");
    window.fileAnswers << target;
    // The resolution dialog opens inside the save, so its script waits under its own name while
    // saveOnce() queues the clicks of the page.
    window.dialogScripts["DlgResolution"] << [](QDialog& dialog) {
        auto* spin = dialog.findChild<QSpinBox*>("SpinBox1");
        if (!spin)
            return false;
        spin->setValue(150);
        return ScriptedWindow::clickButton(dialog, "PushButton1");
    };
    saveOnce(page);

    const QString title = QStringLiteral("Save as Image") + QChar(0x2026);
    ASSERT_EQ(window.fileDialogs.size(), 1);
    // The start directory stays empty, hence the two blanks between the bars; the directory is
    // part of the proposed path. Without a collection that is the user's tmp directory.
    EXPECT_EQ(window.fileDialogs[0],
              QStringLiteral("%1 | 3 |  | %2 | 1").arg(title, window.user + "tmp/custom_image.gif"));
    // The preset filter follows the ending of the proposed file, GIF here, even though the answer
    // then names a PNG file.
    EXPECT_EQ(window.presets, QStringList {"GIF (*.gif *.GIF)"});
    EXPECT_EQ(window.offeredFilters,
              "PNG (*.png *.PNG);;GIF (*.gif *.GIF);;JPEG (*.jpg *.JPG);;TIFF (*.tif *.TIF);;"
              "PostScript (*.eps *.EPS)");
    EXPECT_TRUE(window.asked.contains("DlgResolution"));
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_EQ(window.boxes[0], QStringLiteral("%1: Image written to file. (1)").arg(title));
    EXPECT_EQ(window.informativeTexts[0], QDir::toNativeSeparators(target));
    // The screen resolution comes from the canvas and the paper width.
    const int screenDpi = int(400 / RTextRenderer::instance()->cmPaperSize().width() * 2.54);
    // The frame size is scaled by chosen over screen resolution and cut to whole pixels. With a
    // screen resolution of 100, 870 x 620 would become 1305 x 930.
    EXPECT_EQ(QImageReader(target).size(), QSize(int(870 * 150.0 / screenDpi), int(620 * 150.0 / screenDpi)));
    EXPECT_EQ(imageDpi(), 150);
}

TEST_F(CustomPage, TheCollectionsLastImageGivesDirectoryAndFormat)
{
    openCollection();
    {
        // Stands for an earlier save. The block ends the life of this object before the page is
        // built and looks for the entry.
        RConfig recent(window.collection->settingsFilePath(), nullptr, "Recent");
        recent.setEntry("ImageFile", window.dir.filePath("pictures/x.png"));
    }
    DlgCustomPage page(&window.main, &window, "Histogram", RUserDrawnWidget::Histogram, histogram.get());
    window.fileAnswers << QString();
    saveOnce(page);
    ASSERT_EQ(window.fileDialogs.size(), 1);
    // Directory and ending come from the remembered file, while the name is still custom_image.
    EXPECT_TRUE(window.fileDialogs[0].endsWith(" | " + window.dir.filePath("pictures/custom_image.png") + " | 1"))
        << window.fileDialogs[0].toStdString();
    EXPECT_EQ(window.presets, QStringList {"PNG (*.png *.PNG)"});
    // Cancelled: nothing asked further, nothing stored.
    EXPECT_FALSE(window.asked.contains("DlgResolution"));
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_EQ(recentImageFile(), window.dir.filePath("pictures/x.png"));
}

TEST_F(CustomPage, PostScriptSkipsTheResolutionAndAFailureStoresNothing)
{
    openCollection();
    DlgCustomPage page(&window.main, &window, "Histogram", RUserDrawnWidget::Histogram, histogram.get());
    page.page()->grab();

    // Without the prolog the document cannot be written.
    RPostscript::setPreamble(QString());
    window.fileAnswers << window.dir.filePath("page.eps");
    saveOnce(page);
    EXPECT_FALSE(window.asked.contains("DlgResolution"));
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_EQ(imageDpi(), -1);
    EXPECT_EQ(recentImageFile(), QString());

    // A resolution dialog that is cancelled ends it too.
    window.fileAnswers << window.dir.filePath("page.jpg");
    saveOnce(page);
    EXPECT_TRUE(window.asked.contains("DlgResolution"));
    EXPECT_FALSE(QFileInfo::exists(window.dir.filePath("page.jpg")));
    EXPECT_TRUE(window.boxes.isEmpty());

    // The JPEG step has left DlgResolution in this list, which would spoil the check for the
    // PostScript file below.
    window.asked.clear();
    RPostscript::setPreamble(prologPath());
    window.fileAnswers << window.dir.filePath("page.eps");
    saveOnce(page);
    RPostscript::setPreamble(QString());
    EXPECT_FALSE(window.asked.contains("DlgResolution"));
    EXPECT_EQ(window.boxes.size(), 1);
    // PostScript stores a resolution as well, 300, although the user was not asked for one.
    EXPECT_EQ(imageDpi(), 300);
    EXPECT_EQ(recentImageFile(), window.dir.filePath("page.eps"));
    // The bbox device interprets the whole document without making an image, so success shows that
    // the written file is valid PostScript.
    EXPECT_TRUE(runGhostscript({"-sDEVICE=bbox", window.dir.filePath("page.eps")}));
}
