/*
 * Checks a dialog that collects file names in a text editor, one per line, and saves them as a
 * list file. The fixture builds a small folder tree with hidden entries and links, and its window
 * answers the standard dialogs from queued scripts. A test queues the answers in the order the
 * dialogs will open, then drops URLs or clicks a button and reads the editor, the count label, the
 * saved bytes and the recorded start folders and questions.
 */
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestFiles.h"
#include "dialogs/settings/DlgListFileGenerator.h"
#include "ui/RStandardDialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The main window's file dialog, answered by the scripts queued for the standard dialogs.
class ListWindow : public ScriptedWindow
{
public:
    // Notes the start folder before the dialog opens, so a cancelled or failed save is noted too.
    // The leading :: is needed, since the member's own name would otherwise hide the free
    // function.
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwriteQuestion, const QString& presetFilter) override
    {
        startDirs << startDir;
        return ::getFileNameDlg(caption, mode, filters, nullptr, startDir, path, overwriteQuestion, presetFilter,
                                nullptr);
    }
    QStringList startDirs;
};

class DlgListFileGeneratorTest : public ::testing::Test
{
protected:
    // Visible files lie at three depths, next to a hidden file, a hidden folder and links to a
    // file and a folder, so that one drop of the tree shows which are listed. b.NC has its suffix
    // in capitals to try the filter's letter case.
    void SetUp() override
    {
        tree = window.dir.filePath("tree");
        for (const char* folder : {"tree/sub/deep", "tree/sub/.hiddendir"})
            ASSERT_TRUE(QDir().mkpath(window.dir.filePath(folder)));
        for (const char* file : {"tree/a.nc", "tree/.hidden.nc", "tree/sub/b.NC", "tree/sub/deep/c.txt",
                                 "tree/sub/.hiddendir/d.nc"})
            writeFile(window.dir.filePath(file), "x");
        writeFile(tree + QString::fromUtf8("/\xc3\x85lesund.nc"), "x");
        ASSERT_TRUE(QFile::link(tree + "/a.nc", tree + "/link_file"));
        ASSERT_TRUE(QFile::link(tree + "/sub", tree + "/link_dir"));
    }

    // Sends the drag's entry and then the drop to the dialog itself. The mime data must outlive
    // both events, which keep only a pointer to it. The ASSERT leaves just this helper, so a
    // refused entry fails the test without ending it.
    void drop(DlgListFileGenerator& dialog, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // A drop reaches the widget that accepted the drag's entry, as on a screen.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    }
    static QPlainTextEdit* editor(QDialog& dialog) { return dialog.findChild<QPlainTextEdit*>("editFileNames"); }
    static QString countText(QDialog& dialog) { return dialog.findChild<QLabel*>("tlEntryCount")->text(); }
    static QStringList sorted(QStringList list)
    {
        list.sort();
        return list;
    }

    // The next file dialog chooses the name in the folder it starts in.
    void chooseFile(const QString& path)
    {
        window.standardScripts << [path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_TRUE(files);
            EXPECT_EQ(files->windowTitle(), "Save Current List to File");
            files->selectFile(path);
            // QFileDialog makes accept() protected, while QDialog has it public, hence the cast.
            static_cast<QDialog*>(files)->accept();
        };
    }
    // Goes after chooseFile(), as the question comes once a file is chosen. It notes title, text
    // and further text in one line, and checks that Cancel is the default before it presses the
    // answer.
    void answerQuestion(QMessageBox::StandardButton answer)
    {
        window.standardScripts << [this, answer](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_TRUE(box);
            questions << box->windowTitle() + " | " + box->text() + " | " + box->informativeText();
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Cancel));
            box->button(answer)->click();
        };
    }

    ListWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    QString tree;
    QStringList questions;
};

// The star goes, a trailing ".*" goes whole, and outer spaces go: "data.*" gives "data", "  *.nc "
// gives ".nc". "*" and ".*" leave an empty filter.
TEST_F(DlgListFileGeneratorTest, FiltersAsTyped)
{
    const struct
    {
        const char* typed;
        const char* filter;
    } cases[] = {{"*abc", "abc"}, {"*.nc", ".nc"}, {"data.*", "data"}, {"*", ""},
                 {".*", ""},      {"  *.nc ", ".nc"}, {"plain", "plain"}};
    for (const auto& c : cases)
        EXPECT_EQ(listFileFilter(c.typed), c.filter) << c.typed;
}

TEST_F(DlgListFileGeneratorTest, DroppedFoldersGiveTheirFilesAtAnyDepth)
{
    DlgListFileGenerator dialog(&window);
    EXPECT_EQ(dialog.windowTitle(), "List File Generator");
    EXPECT_TRUE(countText(dialog).isEmpty());
    EXPECT_FALSE(editor(dialog)->acceptDrops());
    EXPECT_EQ(dialog.lastSavedPath(), window.user);
    editor(dialog)->setPlainText("typed before");
    drop(dialog, {QUrl::fromLocalFile(tree), QUrl("https://example.invalid/remote.nc"),
                  QUrl::fromLocalFile(tree + "/.hidden.nc")});
    const QStringList lines = editor(dialog)->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "typed before");
    // Cuts off the typed first line and the hidden file's last one: of 6 lines, mid(1, 4) keeps
    // the four from the folder. The remote URL adds no line.
    const QStringList fromFolder = lines.mid(1, lines.size() - 2);
    EXPECT_EQ(sorted(fromFolder), sorted({tree + "/a.nc", tree + QString::fromUtf8("/\xc3\x85lesund.nc"),
                                          tree + "/sub/b.NC", tree + "/sub/deep/c.txt"}));
    // A hidden file dropped itself is taken.
    EXPECT_EQ(lines.last(), tree + "/.hidden.nc");
    EXPECT_EQ(countText(dialog), "6 entry(ies)");
    dialog.show();
    saveShot(dialog, "DlgListFileGenerator.png");

    // The filters act at drop time, without letter case unless asked.
    ScriptedWindow::clickButton(dialog, "buttonClear");
    EXPECT_TRUE(editor(dialog)->toPlainText().isEmpty());
    EXPECT_TRUE(countText(dialog).isEmpty());
    dialog.findChild<QLineEdit*>("lineFilterEnd")->setText("*.nc");
    drop(dialog, {QUrl::fromLocalFile(tree + "/sub")});
    EXPECT_EQ(editor(dialog)->toPlainText(), tree + "/sub/b.NC");
    // The next drop adds nothing, as a file has to pass both filters: c.txt starts with c but does
    // not end in .nc, and b.NC does not start with c.
    dialog.findChild<QCheckBox*>("checkCase")->setChecked(true);
    dialog.findChild<QLineEdit*>("lineFilterStart")->setText("c*");
    EXPECT_EQ(editor(dialog)->toPlainText(), tree + "/sub/b.NC") << "a later filter leaves the editor alone";
    drop(dialog, {QUrl::fromLocalFile(tree + "/sub")});
    EXPECT_EQ(editor(dialog)->toPlainText(), tree + "/sub/b.NC") << "b.NC fails the case-sensitive check";

    QMimeData textOnly;
    textOnly.setText("no files");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &refused);
    EXPECT_FALSE(refused.isAccepted());

    // Lines are counted, not files: the last newline opens a fourth, empty line, and it is counted
    // like the others.
    editor(dialog)->setPlainText("/a\n/b\n/c\n");
    EXPECT_EQ(countText(dialog), "4 entry(ies)");
}

TEST_F(DlgListFileGeneratorTest, ValidationKeepsExistingEntriesOnceAndAbsolute)
{
    const QString previous = QDir::currentPath();
    // Relative entries are resolved against the working folder, so it is set to the tree and put
    // back right after the click, ahead of the checks. Of nine lines three stay: empty, missing
    // and repeated ones go, and link_file gets no line of its own next to a.nc.
    ASSERT_TRUE(QDir::setCurrent(tree));
    DlgListFileGenerator dialog(&window);
    editor(dialog)->setPlainText(QStringList({"a.nc", "", tree + "/missing.nc", tree + "/a.nc", tree + "/link_file",
                                              tree + "/sub", "sub/deep/c.txt", tree + "/sub", ""})
                                     .join('\n'));
    ScriptedWindow::clickButton(dialog, "buttonValidate");
    QDir::setCurrent(previous);
    EXPECT_EQ(editor(dialog)->toPlainText(),
              QStringList({tree + "/a.nc", tree + "/sub", tree + "/sub/deep/c.txt"}).join('\n'));
    EXPECT_EQ(countText(dialog), "3 entry(ies)");
}

TEST_F(DlgListFileGeneratorTest, SavingAppendsOverwritesOrWritesNothing)
{
    DlgListFileGenerator dialog(&window);
    ScriptedWindow::clickButton(dialog, "buttonSaveList");
    EXPECT_TRUE(window.startDirs.isEmpty()) << "an empty editor saves nothing";

    const QString alesund = tree + QString::fromUtf8("/\xc3\x85lesund.nc");
    editor(dialog)->setPlainText(alesund);
    const QString list = window.dir.filePath("files.lst");
    // The name is chosen without a suffix, and the file appears as files.lst. It did not exist
    // before, so no question comes.
    chooseFile(window.dir.filePath("files"));
    ScriptedWindow::clickButton(dialog, "buttonSaveList");
    EXPECT_EQ(window.startDirs, QStringList {window.user});
    EXPECT_EQ(QString::fromUtf8(fileBytes(list)), alesund + "\n");
    EXPECT_EQ(dialog.lastSavedPath(), list);
    EXPECT_TRUE(questions.isEmpty());

    // Yes appends, adding a line break only where the old content lacks one at its end; No
    // replaces the content; Cancel keeps the bytes as they were.
    const struct
    {
        QMessageBox::StandardButton answer;
        QByteArray before, after;
    } cases[] = {
        {QMessageBox::Yes, "a.nc", "a.nc\nb.nc\n"},
        {QMessageBox::Yes, "a.nc\n", "a.nc\nb.nc\n"},
        {QMessageBox::No, "a.nc", "b.nc\n"},
        {QMessageBox::Cancel, "a.nc", "a.nc"},
    };
    editor(dialog)->setPlainText("b.nc");
    for (const auto& c : cases) {
        writeFile(list, c.before);
        chooseFile(list);
        answerQuestion(c.answer);
        ScriptedWindow::clickButton(dialog, "buttonSaveList");
        EXPECT_EQ(fileBytes(list), c.after) << int(c.answer);
        EXPECT_EQ(window.startDirs.last(), list) << "the last save is the next start";
    }
    ASSERT_EQ(questions.size(), 4);
    EXPECT_EQ(questions[0], "Save Current List to File | <b>Do you want to extend files content?</b> | Press 'Yes' "
                            "to append the list to the file.\nPress 'No' to overwrite file's content.");

    // A failed write is shown and changes nothing.
    const QString below = list + "/inner.lst";
    // The path lies below a regular file, so it cannot be created, whatever rights the user has.
    chooseFile(below);
    ScriptedWindow::clickButton(dialog, "buttonSaveList");
    ASSERT_FALSE(window.boxes.isEmpty());
    EXPECT_TRUE(window.boxes.last().startsWith("Saving to file failed...: ")) << window.boxes.last().toStdString();
    EXPECT_TRUE(window.boxes.last().endsWith("(2)"));
    EXPECT_EQ(editor(dialog)->toPlainText(), "b.nc");
    EXPECT_EQ(dialog.lastSavedPath(), list);
    EXPECT_FALSE(QFile::exists(below));
    EXPECT_TRUE(window.standardScripts.isEmpty());
}

} // namespace
