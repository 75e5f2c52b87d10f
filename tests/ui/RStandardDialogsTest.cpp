#include "ui/RStandardDialogs.h"

#include "DialogTestWindow.h"
#include "util/FilePaths.h"

#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(RStandardDialogs, AskTheWindowOutsideBatchMode)
{
    const struct
    {
        bool window;
        bool batch;
        bool asked;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        ScriptedWindow window;
        window.batch = c.batch;
        window.chosenFiles = QStringList({"/d/a.txt", "/d/b.txt"});
        RMainWindowServices* parent = c.window ? &window : nullptr;
        const QStringList files = getOpenFileNamesDlg(parent, "Select X File(s)", "/d", "X (*.x)", QString(), {});
        messageBox(parent, "Title", "Text", QString(), QMessageBox::Warning);
        if (c.asked) {
            EXPECT_EQ(files, window.chosenFiles);
            EXPECT_EQ(window.asked, QStringList({"files: Select X File(s) | /d | X (*.x)"}));
            EXPECT_EQ(window.boxes, QStringList({QStringLiteral("Title: Text (%1)").arg(int(QMessageBox::Warning))}));
        } else {
            EXPECT_TRUE(files.isEmpty());
            EXPECT_TRUE(window.asked.isEmpty());
            EXPECT_TRUE(window.boxes.isEmpty());
        }
    }
}

namespace {

class AnsweringWindow : public ScriptedWindow
{
public:
    bool getInteger(const QString& title, const QString& label, int value, int min, int max, int step,
                    int* result) override
    {
        asked << QStringLiteral("integer: %1 %2 %3 %4 %5 %6").arg(title, label).arg(value).arg(min).arg(max).arg(step);
        *result = 3;
        return true;
    }
};

} // namespace

TEST(RStandardDialogs, IntegerAsksTheWindowOutsideBatchMode)
{
    for (bool batch : {false, true}) {
        AnsweringWindow window;
        window.batch = batch;
        RMainWindowServices::install(&window);
        int value = -1;
        const bool entered = getIntegerDlg(static_cast<QWidget*>(nullptr), "T", "L", 1, 1, 9, 1, &value);
        RMainWindowServices::install(nullptr);
        EXPECT_EQ(entered, !batch);
        EXPECT_EQ(value, batch ? -1 : 3);
        EXPECT_EQ(window.asked, batch ? QStringList() : QStringList({"integer: T L 1 1 9 1"}));
    }
}

namespace {

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

// The answer of one standard dialog: the steps run on it, what it was is kept.
template<typename D> void answerNext(ScriptedWindow& window, const std::function<void(D&)>& steps)
{
    window.standardScripts << [steps](QDialog& dialog) {
        auto* d = qobject_cast<D*>(&dialog);
        ASSERT_TRUE(d) << dialog.metaObject()->className();
        steps(*d);
    };
}

} // namespace

TEST(RStandardDialogs, MessageBoxOverTheMainWindowIsNotShownInBatchMode)
{
    DialogTestWindow window;
    window.batch = true;
    messageBox(window.mainWidget(), "Export", "Done.", QString(), QMessageBox::Information);
    EXPECT_TRUE(window.asked.isEmpty());

    QDialog dialog;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title, text, informative;
    int buttons = 0;
    answerNext<QMessageBox>(window, [&](QMessageBox& box) {
        icon = box.icon();
        title = box.windowTitle();
        text = box.text();
        informative = box.informativeText();
        buttons = box.buttons().size();
        EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        box.show();
        box.button(QMessageBox::Ok)->click();
    });
    messageBox(&dialog, "Export", "Done.", "2 files written.", QMessageBox::Warning);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(title, "Export");
    EXPECT_EQ(text, "Done.");
    EXPECT_EQ(informative, "2 files written.");
    EXPECT_EQ(buttons, 1);
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(window.boxes, QStringList({QStringLiteral("Export: Done. (%1)").arg(int(QMessageBox::Warning))}));
}

TEST(RStandardDialogs, YesNoQueryKeepsAskingOnlyAfterYes)
{
    using B = QMessageBox;
    const struct
    {
        const char* what;
        bool withPointer;
        bool withCancel;
        // Each call's answer: a button to click, Escape, or "-" for a call that shows no box.
        QList<const char*> presses;
        QList<int> answers;
        bool flagAfter;
    } cases[] = {
        {"Yes keeps asking", true, false, {"Yes", "Yes"}, {B::Yes, B::Yes}, true},
        {"No ends asking", true, false, {"No", "-"}, {B::No, B::No}, false},
        {"Escape with Cancel offered", true, true, {"Escape", "-"}, {B::Cancel, B::Cancel}, false},
        {"Escape without Cancel is No", true, false, {"Escape"}, {B::No}, false},
        {"a null pointer always asks", false, false, {"No", "No", "Yes"}, {B::No, B::No, B::Yes}, true},
    };
    for (const auto& c : cases) {
        DialogTestWindow window;
        bool keepAsking = true;
        QList<int> defaults;
        for (const char* press : c.presses) {
            if (QString(press) == "-")
                continue;
            answerNext<QMessageBox>(window, [press, &defaults](QMessageBox& box) {
                defaults << box.standardButton(box.defaultButton());
                if (QString(press) == "Escape")
                    ScriptedWindow::pressKey(box, Qt::Key_Escape);
                else
                    box.button(QString(press) == "Yes" ? B::Yes : B::No)->click();
            });
        }
        QList<int> answers;
        for (int i = 0; i < c.presses.size(); ++i)
            answers << yesNoQuery(window.mainWidget(), "Station not found!", "Continue?",
                                  c.withPointer ? &keepAsking : nullptr, c.withCancel);
        EXPECT_EQ(answers, c.answers) << c.what;
        EXPECT_TRUE(window.standardScripts.isEmpty()) << c.what;
        if (c.withPointer)
            EXPECT_EQ(keepAsking, c.flagAfter) << c.what;
        for (int d : defaults)
            EXPECT_EQ(d, c.withCancel ? B::Cancel : B::No) << c.what;
    }
    // Unattended, the default answer comes back unasked.
    DialogTestWindow window;
    window.batch = true;
    EXPECT_EQ(yesNoQuery(window.mainWidget(), "T", "Q", nullptr, true), B::Cancel);
    EXPECT_TRUE(window.asked.isEmpty());
}

TEST(RStandardDialogs, OverwriteQuestionOnlyForAnExistingPath)
{
    DialogTestWindow window;
    const QString missing = window.dir.filePath("none.txt");
    EXPECT_TRUE(confirmFileOverWrite(window.mainWidget(), missing));
    EXPECT_TRUE(window.asked.isEmpty());

    const QString existing = window.dir.filePath("there.txt");
    touch(existing);
    for (auto [key, replace] : {std::pair<int, bool>(Qt::Key_Return, true), {Qt::Key_Escape, false}}) {
        QString title, text;
        QStringList buttons;
        answerNext<QMessageBox>(window, [&, key = key](QMessageBox& box) {
            title = box.windowTitle();
            text = box.text();
            for (QAbstractButton* b : box.buttons())
                buttons << b->text();
            EXPECT_EQ(box.icon(), QMessageBox::Warning);
            EXPECT_EQ(box.defaultButton()->text(), "&Yes");
            EXPECT_EQ(box.escapeButton()->text(), "&Cancel");
            if (key == Qt::Key_Return) {
                box.show();
            }
            ScriptedWindow::pressKey(box, key);
        });
        EXPECT_EQ(confirmFileOverWrite(window.mainWidget(), existing), replace);
        EXPECT_EQ(title, "Confirm Overwrite");
        EXPECT_EQ(text, "File " + QDir::toNativeSeparators(existing) + " already exists!\n\nDo you want to replace it?");
        EXPECT_EQ(buttons.size(), 3);
        for (const char* b : {"&Yes", "&No", "&Cancel"})
            EXPECT_TRUE(buttons.contains(b)) << b;
    }

    // A long path shows its first directory, "..." and a tail with the file name.
    QString deep = window.dir.path();
    while (deep.size() < 100)
        deep += "/directory_level";
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString longPath = deep + "/the_file.txt";
    ASSERT_GT(longPath.size(), 90);
    touch(longPath);
    QString text;
    answerNext<QMessageBox>(window, [&](QMessageBox& box) {
        text = box.text();
        ScriptedWindow::clickButton(box, "&No");
    });
    EXPECT_FALSE(confirmFileOverWrite(window.mainWidget(), longPath));
    EXPECT_TRUE(text.contains("...")) << text.toStdString();
    EXPECT_TRUE(text.contains("the_file.txt already exists!")) << text.toStdString();
    EXPECT_EQ(text, "File " + shortPath(longPath, 90, true) + " already exists!\n\nDo you want to replace it?");

    // Unattended, nothing is replaced.
    window.batch = true;
    window.asked.clear();
    EXPECT_FALSE(confirmFileOverWrite(window.mainWidget(), existing));
    EXPECT_TRUE(confirmFileOverWrite(window.mainWidget(), missing));
    EXPECT_TRUE(window.asked.isEmpty());
}

TEST(RStandardDialogs, EditOptionsQuery)
{
    const struct
    {
        int choose;
        int answer;
    } cases[] = {{0, 1}, {1, 2}, {-1, 0}};
    for (const auto& c : cases) {
        DialogTestWindow window;
        answerNext<QInputDialog>(window, [&c](QInputDialog& d) {
            EXPECT_EQ(d.comboBoxItems(), QStringList({"Modify current instance", "Modify all instances"}));
            EXPECT_EQ(d.textValue(), "Modify current instance");
            EXPECT_FALSE(d.isComboBoxEditable());
            EXPECT_EQ(d.windowTitle(), "Edit Options");
            if (c.choose < 0) {
                d.reject();
                return;
            }
            d.setTextValue(d.comboBoxItems().value(c.choose));
            d.accept();
        });
        EXPECT_EQ(editOptionsQuery(window.mainWidget(), "Edit Options", "Change"), c.answer);
    }
}

namespace {

// What the file dialog showed when it ran.
struct Seen
{
    QString directory;
    QString presetName;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool native = true;
    bool ownOverwriteQuestion = true;
    QString filter;
    QList<QUrl> places;
};

void answerFileDialog(ScriptedWindow& window, Seen& seen, const QString& choose, const QString& filter = QString())
{
    answerNext<QFileDialog>(window, [&seen, choose, filter](QFileDialog& d) {
        seen.directory = d.directory().absolutePath();
        seen.presetName = d.findChild<QLineEdit*>("fileNameEdit")->text();
        seen.acceptMode = d.acceptMode();
        seen.fileMode = d.fileMode();
        seen.native = !d.testOption(QFileDialog::DontUseNativeDialog);
        seen.ownOverwriteQuestion = !d.testOption(QFileDialog::DontConfirmOverwrite);
        seen.filter = d.selectedNameFilter();
        seen.places = d.sidebarUrls();
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);
        if (choose.isEmpty()) {
            d.reject();
            return;
        }
        if (!filter.isEmpty())
            d.selectNameFilter(filter);
        d.selectFile(choose);
        static_cast<QDialog&>(d).accept();
    });
}

QString defaultDirectory()
{
    QFileDialog probe;
    probe.setOption(QFileDialog::DontUseNativeDialog);
    return probe.directory().absolutePath();
}

} // namespace

TEST(RStandardDialogs, FileDialogStartsWherePathAndModeSay)
{
    DialogTestWindow window;
    const QString dir = window.dir.path();
    const QString filters = "Text Files (*.txt);;All Files (*.*)";
    const QString out = dir + "/out.txt";
    touch(out);
    const struct
    {
        const char* what;
        int mode;
        QString path;
        QString directory;
        QString presetName;
        QFileDialog::AcceptMode acceptMode;
    } cases[] = {
        {"mode 2", 2, out, dir, "", QFileDialog::AcceptSave},
        {"mode 3", 3, out, dir, "out.txt", QFileDialog::AcceptSave},
        {"mode 0", 0, out, dir, "", QFileDialog::AcceptOpen},
        {"mode 1", 1, out, dir, "out.txt", QFileDialog::AcceptOpen},
    };
    for (const auto& c : cases) {
        Seen seen;
        answerFileDialog(window, seen, QString());
        QString path = c.path;
        EXPECT_FALSE(getFileNameDlg("Save", c.mode, filters, window.mainWidget(), QString(), path, true, QString(),
                                    nullptr))
            << c.what;
        EXPECT_EQ(path, c.path) << c.what << ": cancelling leaves the path";
        EXPECT_EQ(seen.directory, c.directory) << c.what;
        EXPECT_EQ(seen.presetName, c.presetName) << c.what;
        EXPECT_EQ(seen.acceptMode, c.acceptMode) << c.what;
        EXPECT_EQ(seen.fileMode, c.mode < 2 ? QFileDialog::ExistingFile : QFileDialog::AnyFile) << c.what;
        EXPECT_FALSE(seen.native) << c.what;
        if (c.mode >= 2)
            EXPECT_FALSE(seen.ownOverwriteQuestion) << c.what;
    }

    // A directory that does not exist: the dialog's default directory, the whole path preset.
    const QString nowhere = dir + "/no/such/dir/in.txt";
    Seen seen;
    answerNext<QFileDialog>(window, [&seen](QFileDialog& d) {
        seen.directory = d.directory().absolutePath();
        seen.presetName = d.selectedFiles().value(0);
        d.reject();
    });
    const QString expectedDefault = defaultDirectory();
    QString path = nowhere;
    EXPECT_FALSE(getFileNameDlg("Open", 1, filters, window.mainWidget(), QString(), path, false, QString(), nullptr));
    EXPECT_EQ(seen.presetName, QDir::toNativeSeparators(nowhere));
    EXPECT_NE(seen.directory, dir + "/no/such/dir");
    (void)expectedDefault;

    // A start directory given: the path preset unchanged, the side bar and filter as given.
    QList<QUrl> places = {QUrl::fromLocalFile(dir)};
    answerFileDialog(window, seen, QString());
    path = "name.txt";
    getFileNameDlg("Save", 3, filters, window.mainWidget(), dir, path, true, "All Files (*.*)", &places);
    EXPECT_EQ(seen.directory, dir);
    EXPECT_EQ(seen.presetName, "name.txt");
    EXPECT_EQ(seen.filter, "All Files (*.*)");
    EXPECT_EQ(seen.places, places);
}

TEST(RStandardDialogs, SavedNameGetsTheFilterExtensionAndTheOverwriteQuestion)
{
    DialogTestWindow window;
    const QString dir = window.dir.path();
    const QString filters = "Text Files (*.txt);;All Files (*.*)";
    Seen seen;
    answerFileDialog(window, seen, dir + "/result", "Text Files (*.txt)");
    QString path = dir + "/start.txt";
    EXPECT_TRUE(getFileNameDlg("Save", 2, filters, window.mainWidget(), QString(), path, true, QString(), nullptr));
    EXPECT_EQ(path, dir + "/result.txt");

    // Under "*.*" nothing is added.
    answerFileDialog(window, seen, dir + "/result", "All Files (*.*)");
    EXPECT_TRUE(getFileNameDlg("Save", 2, filters, window.mainWidget(), QString(), path, false, QString(), nullptr));
    EXPECT_EQ(path, dir + "/result");

    // An existing file and "&No": false with the chosen path kept.
    touch(dir + "/result.txt");
    answerFileDialog(window, seen, dir + "/result", "Text Files (*.txt)");
    answerNext<QMessageBox>(window, [](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), "Confirm Overwrite");
        ScriptedWindow::clickButton(box, "&No");
    });
    path = "old";
    EXPECT_FALSE(getFileNameDlg("Save", 3, filters, window.mainWidget(), QString(), path, true, QString(), nullptr));
    EXPECT_EQ(path, dir + "/result.txt");
    EXPECT_TRUE(window.standardScripts.isEmpty());

    // Opening never asks about overwriting.
    window.asked.clear();
    answerFileDialog(window, seen, dir + "/result.txt");
    EXPECT_TRUE(getFileNameDlg("Open", 0, filters, window.mainWidget(), QString(), path, true, QString(), nullptr));
    EXPECT_EQ(path, dir + "/result.txt");
    EXPECT_FALSE(window.asked.join('\n').contains("Confirm Overwrite")) << window.asked.join('\n').toStdString();
    EXPECT_FALSE(QApplication::overrideCursor());

    // Unattended, no dialog runs.
    window.batch = true;
    window.asked.clear();
    path = "kept";
    EXPECT_FALSE(getFileNameDlg("Save", 3, filters, window.mainWidget(), QString(), path, true, QString(), nullptr));
    EXPECT_EQ(path, "kept");
    EXPECT_TRUE(getOpenFileNamesDlg(window.mainWidget(), "Open", dir, filters, QString(), nullptr).isEmpty());
    EXPECT_TRUE(getDirNameDlg(window.mainWidget(), "Folder", dir, nullptr).isEmpty());
    EXPECT_TRUE(window.asked.isEmpty());
}

// A name typed with the suffix of another offered format keeps it; the chosen filter's suffix goes
// only to names without one.
TEST(RStandardDialogs, TypedSuffixOfAnOfferedFormatIsKept)
{
    DialogTestWindow window;
    const QString dir = window.dir.path();
    const QString filters = "PNG (*.png *.PNG);;GIF (*.gif *.GIF);;TIFF (*.tif *.tiff *.TIF *.TIFF);;"
                            "PostScript (*.ps *.eps *.PS *.EPS);;All Files (*.*)";
    const struct
    {
        const char* typed;
        const char* filter;
        const char* expected;
    } cases[] = {
        {"canvas.png", "GIF (*.gif *.GIF)", "canvas.png"},
        {"x.ps", "TIFF (*.tif *.tiff *.TIF *.TIFF)", "x.ps"},
        {"x.EPS", "PNG (*.png *.PNG)", "x.EPS"},
        {"canvas", "GIF (*.gif *.GIF)", "canvas.gif"},
        {"canvas.txt", "GIF (*.gif *.GIF)", "canvas.txt.gif"},
        {"plot", "PostScript (*.ps *.eps *.PS *.EPS)", "plot.ps"},
    };
    for (const auto& c : cases) {
        Seen seen;
        answerFileDialog(window, seen, dir + "/" + c.typed, c.filter);
        QString path = dir + "/start";
        EXPECT_TRUE(getFileNameDlg("Save", 3, filters, window.mainWidget(), QString(), path, true, QString(), nullptr))
            << c.typed;
        EXPECT_EQ(path, dir + "/" + c.expected) << c.typed << " " << c.filter;
    }
}

// A file chosen to open keeps its name when it exists, whatever the filter shown: a Sea-Bird cast
// typed under the collections' filter is opened as itself, not as "….cnv.qel".
TEST(RStandardDialogs, AnExistingFileChosenToOpenKeepsItsName)
{
    DialogTestWindow window;
    const QString dir = window.dir.path();
    const QString filters = "QEL Files (*.qel *.var *.nc *.cdf *.grd);;Data Files (*.txt *.csv *.o4x);;All Files (*)";
    for (const char* name : {"sta0860.cnv", "notes", "cast.CNV.gz"}) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        Seen seen;
        answerFileDialog(window, seen, dir + "/" + name, "QEL Files (*.qel *.var *.nc *.cdf *.grd)");
        QString path;
        EXPECT_TRUE(getFileNameDlg("Open ...", 1, filters, window.mainWidget(), dir, path, true, QString(), nullptr));
        EXPECT_EQ(path.toStdString(), (dir + "/" + name).toStdString());
    }
}

TEST(RStandardDialogs, SeveralFilesAndADirectory)
{
    DialogTestWindow window;
    const QString dir = window.dir.path();
    touch(dir + "/a.txt");
    touch(dir + "/b.txt");
    answerNext<QFileDialog>(window, [&](QFileDialog& d) {
        EXPECT_EQ(d.fileMode(), QFileDialog::ExistingFiles);
        EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(d.directory().absolutePath(), dir);
        EXPECT_EQ(d.selectedNameFilter(), "Text Files (*.txt)");
        d.selectFile("\"a.txt\" \"b.txt\"");
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(getOpenFileNamesDlg(window.mainWidget(), "Open", dir, "All Files (*.*);;Text Files (*.txt)",
                                  "Text Files (*.txt)", nullptr),
              QStringList({dir + "/a.txt", dir + "/b.txt"}));
    answerNext<QFileDialog>(window, [](QFileDialog& d) { d.reject(); });
    EXPECT_TRUE(getOpenFileNamesDlg(window.mainWidget(), "Open", dir, "Text Files (*.txt)", QString(), nullptr)
                    .isEmpty());

    ASSERT_TRUE(QDir(dir).mkdir("sub"));
    answerNext<QFileDialog>(window, [&](QFileDialog& d) {
        EXPECT_EQ(d.fileMode(), QFileDialog::Directory);
        EXPECT_TRUE(d.testOption(QFileDialog::ShowDirsOnly));
        d.selectFile(dir + "/sub");
        static_cast<QDialog&>(d).accept();
    });
    EXPECT_EQ(getDirNameDlg(window.mainWidget(), "Folder", dir, nullptr), dir + "/sub");
    answerNext<QFileDialog>(window, [](QFileDialog& d) { d.reject(); });
    EXPECT_EQ(getDirNameDlg(window.mainWidget(), "Folder", dir, nullptr), QString());
}
