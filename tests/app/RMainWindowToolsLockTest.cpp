/*
 * Checks that the station editors refuse to work while a second process holds the collection's
 * write lock. The test runs its own executable again, filtered to HoldLock, and both sides move in
 * step: words on the child's standard output, lines on its standard input. This side opens the
 * collection after OPEN and before it asks for the lock, because a held lock keeps others from
 * opening it.
 */
#include "MenuWindowFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Carries the collection's path to the child and also marks it as the child: in an ordinary run it
// is unset and HoldLock skips itself.
constexpr const char* lockHolderVariable = "QUELARA_TEST_LOCK_HOLDER";

// The other program run: opens the collection for writing, takes its exclusive write lock on the
// first line read and ends on the second.
struct LockHolder
{
    QProcess process;
    QByteArray out;

    void start(const QString& collectionPath)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(lockHolderVariable), collectionPath);
        process.setProcessEnvironment(env);
        // Errors go straight to this run's own error output, so the buffer searched by said holds
        // standard output only.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=ToolsWriteLockChildProcess.HoldLock")});
    }
    // Waits for the word on a line of its own.
    bool said(const QByteArray& word)
    {
        QElapsedTimer timer;
        timer.start();
        // The buffer is searched before each wait and is never emptied, so a word that arrived
        // together with an earlier one is still found. Gives up after 30 seconds or when the child
        // has ended.
        while (timer.elapsed() < 30000) {
            if (out.contains(word + '\n'))
                return true;
            if (process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(100);
            out += process.readAll();
        }
        return false;
    }
    bool finish()
    {
        // The newline answers the child's pending read, and closing the channel ends any further
        // one, so the child cannot stay blocked on input.
        process.write("\n");
        process.closeWriteChannel();
        return process.waitForFinished(30000) && process.exitCode() == 0;
    }
};

} // namespace

TEST(ToolsWriteLockChildProcess, HoldLock)
{
    const QString path = qEnvironmentVariable(lockHolderVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other program run of the write-lock test";
    RCollection coll(path);
    // Without OPEN the parent sees the child end, and its wait fails.
    if (coll.open(QEL::ReadWrite) != QEL::NoErr)
        return;
    std::printf("OPEN\n");
    // Output to a pipe is buffered in blocks; unflushed, the word would stay here while both sides
    // wait.
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    if (coll.setAccessLock(true))
        std::printf("LOCKED\n");
    std::fflush(stdout);
    std::getline(std::cin, line);
    coll.setAccessLock(false);
}

class ToolsWriteLockTest : public MenuWindowTest
{
};

// While another run holds the write lock, the station editors and Edit Info Value open nothing
// and say why.
TEST_F(ToolsWriteLockTest, EditorsRefuseWhileAnotherRunHoldsTheLock)
{
    const QString path = makeCollection("shared.qel", {3, 2});
    LockHolder other;
    other.start(path);
    ASSERT_TRUE(other.said("OPEN")) << other.out.constData();

    MenuWindow* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->collectionManager()->openCollection(path, "$TwoScatterWin$", QEL::ReadWrite));
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    RView* view = w->currentView();
    view->currentChanged(0, 0, true);
    w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::DataVar));

    other.process.write("lock\n");
    ASSERT_TRUE(other.said("LOCKED")) << other.out.constData();

    const QString refused = "Edit Data: Collection files are write-protected! Data may not be modified! (2)";
    for (const int id : {389, 390, 397, 398}) {
        // Cleared for each command, so that a refusal left by the one before cannot count for this
        // one.
        w->asked.clear();
        w->boxes.clear();
        // An answer stands ready, so an edit that wrongly went ahead would store "changed" and
        // show up in the info text read below.
        w->textAnswers = QStringList {"changed"};
        w->processMenuID(id);
        EXPECT_TRUE(w->boxes.contains(refused)) << id << ": " << w->boxes.join('\n').toStdString();
        for (const QString& editor : {"DlgEditMetaData", "DlgEditData", "DlgEditSampleData"})
            EXPECT_FALSE(w->asked.contains(editor)) << id;
    }
    // Reads the station afresh from the collection, before the child is told to finish.
    RStation st(w->collection(), 10);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_TRUE(st.infoStringValue(w->collection()->dataVar(1), 0).isEmpty());
    EXPECT_TRUE(other.finish());
}
