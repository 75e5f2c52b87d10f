/*
 * Tests the patch file dialog through the main window's composePatches(), using a real collection
 * on disk with a patches folder. SetUp starts the window, creates and opens the collection and
 * fills the folder; a test then queues a script for the dialog and calls composePatches(). The
 * script moves names between the offered and the chosen list with buttons and double clicks.
 * Afterwards the returned flag and the caller's list are checked, and the list holds an old entry
 * beforehand so that replacing it can be told from appending.
 */
#include "../app/MainWindowFixture.h"

#include "Shots.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "dialogs/variables/DlgComposePatches.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QListWidget* list(QDialog& form, const char* name)
{
    return form.findChild<QListWidget*>(QLatin1String(name));
}

QStringList texts(QListWidget* list)
{
    QStringList t;
    for (int row = 0; row < list->count(); ++row)
        t << list->item(row)->text();
    return t;
}

void doubleClick(QListWidget* list, int row)
{
    // visualItemRect() is in coordinates of the viewport, so the mouse events go to the viewport
    // and not to the list itself.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // A double click comes after the press and release of its first click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// The main window composes the patch files of a collection whose patches folder holds three
// patch files and a note.
class ComposePatches : public MainWindowTest
{
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(work.isValid());
        window = startWindow([](TestMainWindow& w) { w.keepOpen = true; });
        ASSERT_NE(window, nullptr);
        const QString path = work.filePath("patches.qel");
        ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", QELVariable::DOUBLE, 1}}, QELCF6), QEL::NoErr);
        coll = std::make_unique<RCollection>(path);
        ASSERT_EQ(coll->open(QEL::ReadWrite), QEL::NoErr);
        // The patches folder has to exist before the files below can be opened for writing.
        ASSERT_TRUE(QDir().mkpath(coll->patchesDir()));
        for (const char* name : {"north.ptc", "Basin.ptc", "shelf.ptc", "notes.txt"}) {
            QFile file(coll->patchesDir() + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        // Closes the collection while its temporary folder still exists; that folder goes when the
        // fixture itself is destroyed.
        coll.reset();
        // TearDown also runs after a failed assertion in SetUp, when there may be no window.
        if (window)
            window->keepOpen = false;
        MainWindowTest::TearDown();
    }

    QTemporaryDir work;
    TestMainWindow* window = nullptr;
    std::unique_ptr<RCollection> coll;
};

TEST_F(ComposePatches, FilesAreChosenInOrderAndTwiceWhenAddedTwice)
{
    const QStringList choices {"Basin.ptc", "north.ptc", "shelf.ptc"};
    // Queued before composePatches() is called below, which opens the dialog and runs this script
    // while it waits.
    window->dialogScripts["DlgComposePatches"] << [&](QDialog& form) {
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.windowTitle(), "Compose Patch Variable");
        QListWidget* chosen = list(form, "ListBox1");
        QListWidget* offered = list(form, "ListBox2");
        EXPECT_EQ(texts(offered), choices);
        EXPECT_TRUE(texts(chosen).isEmpty());
        offered->setCurrentRow(2);
        ScriptedWindow::clickButton(form, "PushButton5");
        doubleClick(offered, 0);
        // Row 2 is made current again because adding a file clears the selection. The second click
        // must add shelf.ptc once more and not skip it as a duplicate.
        offered->setCurrentRow(2);
        ScriptedWindow::clickButton(form, "PushButton5");
        doubleClick(offered, 1);
        EXPECT_EQ(texts(chosen), QStringList({"shelf.ptc", "Basin.ptc", "shelf.ptc", "north.ptc"}));
        // A choice once made is no longer selected, and the choices stay as they were.
        EXPECT_TRUE(offered->selectedItems().isEmpty());
        EXPECT_EQ(texts(offered), choices);
        // Nothing current on the left removes nothing.
        ScriptedWindow::clickButton(form, "PushButton4");
        EXPECT_EQ(chosen->count(), 4);
        // The button removes Basin.ptc at row 1, which moves north.ptc up from row 3 to row 2,
        // where the double click removes it.
        chosen->setCurrentRow(1);
        ScriptedWindow::clickButton(form, "PushButton4");
        doubleClick(chosen, 2);
        EXPECT_EQ(texts(chosen), QStringList({"shelf.ptc", "shelf.ptc"}));
        EXPECT_EQ(texts(offered), choices);
        saveShot(form, "DlgComposePatches.png");
        ScriptedWindow::clickButton(form, "PushButton1");
        return false;
    };
    // The old entry must be gone afterwards: the chosen files replace the list and are not
    // appended to it.
    QStringList files {"left over"};
    EXPECT_TRUE(window->composePatches(coll.get(), files));
    EXPECT_EQ(files, QStringList({"shelf.ptc", "shelf.ptc"}));
}

TEST_F(ComposePatches, OkWithoutANameIsACancel)
{
    // The first case clicks OK with nothing chosen, the second cancels although a file has been
    // chosen. Both have to return false.
    struct
    {
        const char* button;
        bool addFirst;
    } cases[] = {{"PushButton1", false}, {"PushButton2", true}};
    for (const auto& c : cases) {
        window->dialogScripts["DlgComposePatches"] << [&](QDialog& form) {
            form.show();
            QApplication::processEvents();
            if (c.addFirst)
                doubleClick(list(form, "ListBox2"), 0);
            ScriptedWindow::clickButton(form, c.button);
            EXPECT_FALSE(form.isVisible()) << c.button;
            return true;
        };
        QStringList files {"left over"};
        EXPECT_FALSE(window->composePatches(coll.get(), files)) << c.button;
        // The two ways out differ in the caller's list: OK without a name empties it, while
        // cancelling leaves it filled.
        EXPECT_EQ(files.isEmpty(), !c.addFirst) << c.button;
    }
}
