/*
 * Drives the grid generator dialog through its widgets, and its file writer directly, and compares
 * the resulting text files byte for byte. A test queues scripts for the modal dialogs it expects
 * and then calls run, which fills the fields, presses OK and returns the dialog's result. The
 * scripts fire in queue order while that press is still being handled, so they must be queued
 * before run. What they see travels back to the test body through proposed and boxTexts.
 */
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestFiles.h"
#include "dialogs/settings/DlgGridGenerator.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class DlgGridGeneratorTest : public ::testing::Test
{
protected:
    // The slash is added by hand because filePath returns the name without one.
    void SetUp() override { folder = window.dir.filePath("misc") + '/'; }

    // The next file dialog chooses the path and records the name it proposed.
    void choosePath(const QString& path)
    {
        // The path is captured by value because the script runs only after choosePath has
        // returned.
        window.standardScripts << [this, path](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            // A failed ASSERT leaves just this lambda, not the test, and it compiles only because
            // the lambda returns void.
            ASSERT_TRUE(files);
            EXPECT_EQ(files->windowTitle(), "Select Output File...");
            EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
            // Read before selectFile, which overwrites the same line edit. The object name belongs
            // to Qt's own widget-based file dialog, so a native one would not have it.
            proposed = files->findChild<QLineEdit*>("fileNameEdit")->text();
            files->selectFile(path);
            // QFileDialog makes accept protected while QDialog has it public. The cast gets past
            // the access check, and the virtual call still reaches the file dialog's version.
            static_cast<QDialog*>(files)->accept();
        };
    }
    // The next message box is answered by the button of that text and its text kept.
    void answerBox(const QString& buttonText)
    {
        window.standardScripts << [this, buttonText](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_TRUE(box);
            boxTexts << box->text();
            for (QAbstractButton* button : box->buttons())
                if (button->text() == buttonText)
                    button->click();
        };
    }
    // Runs the dialog with the fields as given (null: the preset) and OK; its result.
    int run(int type, std::initializer_list<std::pair<const char*, const char*>> fields)
    {
        DlgGridGenerator dialog(nullptr, folder);
        dialog.findChild<QComboBox*>("cbGrid")->setCurrentIndex(type);
        for (const auto& [name, text] : fields)
            dialog.findChild<QLineEdit*>(name)->setText(text);
        // The click is synchronous: file dialogs and message boxes open and close inside it, so
        // the result is final once it returns.
        dialog.findChild<QPushButton*>("PushButton1")->click();
        return dialog.result();
    }

    ScriptedWindow window;
    // Declared after window, so it is built on a finished window and destroyed before it.
    ScriptedWindow::AsMainWindow installed {&window};
    QString folder;
    QString proposed;
    QStringList boxTexts;
};

TEST_F(DlgGridGeneratorTest, FormStartsTwoDimensionalWithThePresets)
{
    DlgGridGenerator dialog(nullptr, folder);
    EXPECT_EQ(dialog.windowTitle(), "Grid File Generator");
    auto* type = dialog.findChild<QComboBox*>("cbGrid");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), "1D");
    EXPECT_EQ(type->currentText(), "2D");
    const struct
    {
        const char* name;
        const char* preset;
        bool yField;
    } fields[] = {{"leXStart", "0", false}, {"leXInc", "1", false}, {"leXEnd", "1", false},
                  {"leYStart", "0", true},  {"leYInc", "1", true},  {"leYEnd", "1", true}};
    for (const auto& f : fields) {
        auto* edit = dialog.findChild<QLineEdit*>(f.name);
        ASSERT_TRUE(edit) << f.name;
        EXPECT_EQ(edit->text(), f.preset);
        EXPECT_TRUE(edit->isEnabled());
    }
    dialog.show();
    saveShot(dialog, "DlgGridGenerator.png");
    // Switching to 1D disables the three Y fields and leaves the X fields usable.
    type->setCurrentIndex(0);
    for (const auto& f : fields)
        EXPECT_EQ(dialog.findChild<QLineEdit*>(f.name)->isEnabled(), !f.yField) << f.name;
}

TEST_F(DlgGridGeneratorTest, PointsAreWrittenByteForByte)
{
    // The last point is the last step that does not pass the end: with 0.3 up to 1 the quotient is
    // 3.33, giving the four points 0 to 0.9. A negative increment counts down, so 10 to 0 by -2
    // gives six points. An unreadable increment counts as 1, and blanks around a number are
    // ignored. In a 2-D grid X runs fastest. Numbers carry six significant digits, hence 1e-05 and
    // 1e+06.
    const struct
    {
        int type;
        std::initializer_list<std::pair<const char*, const char*>> fields;
        // The proposed name depends on the grid type alone, not on the field values.
        const char* proposedName;
        QByteArray written;
    } cases[] = {
        {1, {}, "xyGridCoordinates.txt", "0\t0\n1\t0\n0\t1\n1\t1\n"},
        {0, {{"leXInc", "0.25"}}, "xGridCoordinates.txt", "0\n0.25\n0.5\n0.75\n1\n"},
        {0, {{"leXInc", "0.3"}}, "xGridCoordinates.txt", "0\n0.3\n0.6\n0.9\n"},
        // No tolerance: 0.3 / 0.1 lies just below 3.
        {0, {{"leXInc", "0.1"}, {"leXEnd", "0.3"}}, "xGridCoordinates.txt", "0\n0.1\n0.2\n"},
        {0, {{"leXStart", "10"}, {"leXInc", "-2"}, {"leXEnd", "0"}}, "xGridCoordinates.txt", "10\n8\n6\n4\n2\n0\n"},
        {0, {{"leXInc", "abc"}, {"leXEnd", " 3 "}}, "xGridCoordinates.txt", "0\n1\n2\n3\n"},
        {0, {{"leXStart", "0.00001"}, {"leXInc", "999999.99999"}, {"leXEnd", "1000000"}}, "xGridCoordinates.txt",
         "1e-05\n1e+06\n"},
        // The Y fields of a 1-D grid are never read.
        {0, {{"leYStart", "x"}, {"leYInc", "0"}, {"leYEnd", "y"}}, "xGridCoordinates.txt", "0\n1\n"},
        {1, {{"leXEnd", "2"}, {"leYStart", "5"}, {"leYInc", "2.5"}, {"leYEnd", "7.5"}}, "xyGridCoordinates.txt",
         "0\t5\n1\t5\n2\t5\n0\t7.5\n1\t7.5\n2\t7.5\n"},
    };
    int k = 0;
    for (const auto& c : cases) {
        // Each case gets its own file, so no overwrite question can come up; the empty box list
        // below relies on that.
        const QString path = window.dir.filePath(QStringLiteral("grid%1.txt").arg(k++));
        choosePath(path);
        EXPECT_EQ(run(c.type, c.fields), QDialog::Accepted) << c.written.constData();
        EXPECT_EQ(proposed, c.proposedName);
        EXPECT_EQ(fileBytes(path), c.written);
    }
    EXPECT_TRUE(window.standardScripts.isEmpty());
    EXPECT_TRUE(window.boxes.isEmpty());
}

TEST_F(DlgGridGeneratorTest, InvalidCountsCloseAsCancelledWithoutAFile)
{
    // Each entry spoils one field of a 2-D grid whose other fields keep their presets. An end
    // equal to the start is refused too, as are an increment of the wrong sign and one so small
    // that 1 / 1e-300 points would be needed.
    const std::initializer_list<std::pair<const char*, const char*>> cases[] = {
        {{"leXEnd", "0"}},
        {{"leXInc", "0"}},
        {{"leXInc", "-1"}},
        {{"leXStart", "start"}},
        {{"leXEnd", "end"}},
        {{"leXInc", "1e-300"}},
        {{"leXInc", "nan"}},
        {{"leYEnd", "-4"}},
    };
    for (const auto& fields : cases) {
        // No file dialog script is queued, because the check has to fail before a file is asked
        // for.
        EXPECT_EQ(run(1, fields), QDialog::Rejected) << fields.begin()->first << " " << fields.begin()->second;
        EXPECT_TRUE(window.asked.isEmpty()) << "no file dialog";
    }
}

TEST_F(DlgGridGeneratorTest, DeclinedOverwriteAndFailedWriteKeepWhatWasThere)
{
    const QString path = window.dir.filePath("kept.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old content\n");
    }
    // The order of the two scripts matters: the overwrite question comes up only after a file was
    // chosen.
    choosePath(path);
    answerBox("&No");
    // Declining still closes the dialog as accepted, so the result alone does not tell whether a
    // file was written.
    EXPECT_EQ(run(1, {}), QDialog::Accepted);
    ASSERT_EQ(boxTexts.size(), 1);
    EXPECT_TRUE(boxTexts[0].endsWith("already exists!\n\nDo you want to replace it?"));
    EXPECT_EQ(fileBytes(path), "old content\n");

    choosePath(path);
    answerBox("&Yes");
    EXPECT_EQ(run(0, {}), QDialog::Accepted);
    EXPECT_EQ(fileBytes(path), "0\n1\n");

    // A path below a regular file cannot be made.
    const QString below = path + "/grid.txt";
    choosePath(below);
    EXPECT_EQ(run(0, {}), QDialog::Accepted);
    // The boxes shown are the two overwrite questions and the warning.
    ASSERT_EQ(window.boxes.size(), 3);
    const QString warning = window.boxes.last();
    EXPECT_TRUE(warning.startsWith("Grid File Generator: ")) << warning.toStdString();
    // Being longer than the bare frame shows that some error text stands between the title and the
    // code.
    EXPECT_GT(warning.size(), QString("Grid File Generator:  (2)").size());
    EXPECT_TRUE(warning.endsWith("(2)"));
    EXPECT_FALSE(QFile::exists(below));
    EXPECT_EQ(fileBytes(path), "0\n1\n");

    // A cancelled file dialog writes nothing and still closes as accepted.
    window.standardScripts << [](QDialog& dialog) { dialog.reject(); };
    EXPECT_EQ(run(0, {}), QDialog::Accepted);
}

TEST(GridFile, WriterTakesEachPointFromItsIndex)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("g.txt");
    // Repeated addition of 0.1 would drift to 0.30000000000000004 and beyond.
    ASSERT_TRUE(writeGridFile(path, {0, 0.1, 100000}, nullptr, nullptr));
    const QList<QByteArray> lines = fileBytes(path).split('\n');
    ASSERT_EQ(lines.size(), 100002);
    EXPECT_EQ(lines[3], "0.3");
    EXPECT_EQ(lines[99999], "9999.9");
    EXPECT_EQ(lines[100000], "10000");
    EXPECT_EQ(lines[100001], "");
    QString error;
    // The path lies below a regular file, so opening fails and the reason goes to the error
    // string. The calls above pass null where no text is wanted.
    EXPECT_FALSE(writeGridFile(path + "/below", {0, 1, 1}, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
