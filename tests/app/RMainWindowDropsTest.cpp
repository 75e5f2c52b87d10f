#include "MenuWindowFixture.h"

#include "LoopbackServer.h"

#include "util/RFileType.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>

namespace {

class DropWindow : public MenuWindow
{
public:
    using RMainWindow::dragEnterEvent;
    using RMainWindow::dropEvent;

    // File > Open is answered from the queue; an empty queue cancels.
    bool getFileNameDlg(const QString&, int, const QString&, const QString&, QString& path, bool,
                        const QString&) override
    {
        if (fileAnswers.isEmpty())
            return false;
        path = fileAnswers.takeFirst();
        return true;
    }
    QStringList fileAnswers;
};

class DropsTest : public MenuWindowTest
{
protected:
    DropWindow* startDrops()
    {
        auto* w = new DropWindow;
        w->boxSink = &lastBoxes;
        if (!TestMainWindow::start(w))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
        return w;
    }
    QString touch(const QString& name, const QByteArray& text = "x\n")
    {
        QFile file(dir + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return dir + name;
    }
    static std::unique_ptr<QMimeData> uris(const QStringList& paths)
    {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    static bool entered(DropWindow* w, const QStringList& paths)
    {
        auto data = uris(paths);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        w->dragEnterEvent(&enter);
        return enter.isAccepted();
    }
    static bool dropped(DropWindow* w, const QStringList& paths, Qt::DropAction proposed = Qt::MoveAction)
    {
        auto data = uris(paths);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        drop.setDropAction(proposed);
        w->dropEvent(&drop);
        EXPECT_TRUE(!drop.isAccepted() || drop.dropAction() == Qt::CopyAction);
        return drop.isAccepted();
    }
};

} // namespace

TEST_F(DropsTest, ImportActionsByKind)
{
    const struct
    {
        const char* name;
        int action;
    } cases[] = {{"a.cnv", 128},     {"a.txt", 129}, {"a.unknownsuffix", 129}, {"a_hy1.csv", 130},
                 {"a_ct1.csv", 131}, {"a.csv", 129}, {"a.o4x", 136},           {"a.qel", -1},
                 {"a.zip", -1},      {"a.cmd", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(RMainWindow::importActionIdFromFileType(RFileType(c.name)), c.action) << c.name;
}

// With no collection open or one open read-write every kind but archives is taken; over a
// collection open read-only only collections and netCDF files.
TEST_F(DropsTest, AcceptanceByKindAndAccess)
{
    DropWindow* w = startDrops();
    ASSERT_NE(w, nullptr);
    const QString cnv = touch("cast.cnv");
    const QString csv = touch("table.csv");
    const QString zip = touch("archive.zip");
    const QString cmd = touch("run.cmd");
    const QString coll = makeCollection("drop.qel", {2});
    EXPECT_TRUE(entered(w, {cnv}));
    EXPECT_TRUE(entered(w, {csv}));
    EXPECT_TRUE(entered(w, {cmd}));
    EXPECT_TRUE(entered(w, {coll}));
    EXPECT_FALSE(entered(w, {zip}));
    EXPECT_FALSE(entered(w, {zip, cnv})) << "only the first URL counts";

    ASSERT_TRUE(w->collectionManager()->openCollection(coll, QString(), QEL::ReadOnly));
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    EXPECT_FALSE(entered(w, {cnv}));
    EXPECT_FALSE(dropped(w, {cnv}));
    EXPECT_TRUE(entered(w, {coll}));
    w->collectionManager()->closeCollection(true, true);

    ASSERT_TRUE(w->collectionManager()->openCollection(coll, QString(), QEL::ReadWrite));
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
    EXPECT_TRUE(entered(w, {cnv}));
    EXPECT_TRUE(entered(w, {csv}));

    // A long operation runs: nothing is taken.
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    EXPECT_FALSE(entered(w, {coll}));
    EXPECT_FALSE(dropped(w, {coll}));
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
}

// Data files go in one import run with the first file's action, queued past the drop; a command
// file runs after the drop has returned; a collection opens at once.
TEST_F(DropsTest, WhatADropStarts)
{
    DropWindow* w = startDrops();
    ASSERT_NE(w, nullptr);
    QSignalSpy imports(w, &RMainWindow::importRequested);
    QSignalSpy commands(w, &RMainWindow::processCommandFileRequested);
    const QStringList casts = {touch("a.cnv"), touch("b.cnv"), touch("c.cnv")};
    const QString notes = touch("notes.txt");

    EXPECT_TRUE(dropped(w, casts));
    ASSERT_EQ(imports.size(), 1);
    EXPECT_EQ(imports[0][0].toInt(), 128);
    EXPECT_EQ(imports[0][1].toStringList(), casts);
    EXPECT_TRUE(dropped(w, {casts[0], notes}, Qt::CopyAction));
    ASSERT_EQ(imports.size(), 2);
    EXPECT_EQ(imports[1][0].toInt(), 128);
    EXPECT_EQ(imports[1][1].toStringList(), QStringList({casts[0], notes}));
    EXPECT_TRUE(dropped(w, {touch("strange.dat")}));
    ASSERT_EQ(imports.size(), 3);
    EXPECT_EQ(imports[2][0].toInt(), 129);

    // CSV and older listing files are imported as their kinds say, like every data file.
    const QString csv = touch("table.csv");
    const QString listing = touch("old.o4x");
    EXPECT_TRUE(dropped(w, {csv}));
    EXPECT_TRUE(dropped(w, {listing}));
    ASSERT_EQ(imports.size(), 5);
    EXPECT_EQ(imports[3][0].toInt(), 129);
    EXPECT_EQ(imports[4][0].toInt(), 136);
    EXPECT_TRUE(w->opened.isEmpty()) << w->opened.join('\n').toStdString();

    const QString coll = makeCollection("drop.qel", {2, 3});
    const QString cmd = touch("open.cmd", "open_collection " + coll.toUtf8() + "\n");
    EXPECT_TRUE(dropped(w, {cmd, notes}));
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0][0].toString(), cmd);
    EXPECT_EQ(w->collection(), nullptr) << "the command file runs after the drop";
    httptest::waitUntil([w] { return w->collection() != nullptr; }, 3000);
    ASSERT_NE(w->collection(), nullptr);
    w->collectionManager()->closeCollection(true, true);

    AppStatus::instance()->setAppStatus(AppStatus::NoCollection);
    EXPECT_TRUE(dropped(w, {coll}));
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_EQ(w->collection()->currentAccessMode(), QEL::ReadWrite);
    EXPECT_EQ(imports.size(), 5);
    EXPECT_EQ(commands.size(), 1);
}

// A Sea-Bird file dropped and one opened by File > Open are both imported as Sea-Bird casts, into
// collections of the same stations.
TEST_F(DropsTest, ACnvFileIsImportedByDropAndByFileOpen)
{
    DropWindow* w = startDrops();
    ASSERT_NE(w, nullptr);
    const QString cast = dir + "sta0860.cnv";
    ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/cnv/sta0860.cnv", cast));
    w->setBatchMode(true);

    EXPECT_TRUE(entered(w, {cast}));
    EXPECT_TRUE(dropped(w, {cast}));
    ASSERT_TRUE(httptest::waitUntil([w] { return w->collection() != nullptr; }, 20000));
    const QString dropped = w->collection()->filePath();
    const int droppedStations = w->collection()->stationCount();
    EXPECT_TRUE(QFileInfo(dropped).fileName().startsWith("Seabird_Collection_")) << dropped.toStdString();
    EXPECT_GT(droppedStations, 0);

    w->fileAnswers = QStringList {cast};
    w->processMenuID(2);
    ASSERT_NE(w->collection(), nullptr);
    EXPECT_NE(w->collection()->filePath(), dropped) << "File > Open imports into a new collection";
    EXPECT_TRUE(QFileInfo(w->collection()->filePath()).fileName().startsWith("Seabird_Collection_"));
    EXPECT_EQ(w->collection()->stationCount(), droppedStations);
    w->collectionManager()->closeCollection(true, true);
    w->setBatchMode(false);
}
