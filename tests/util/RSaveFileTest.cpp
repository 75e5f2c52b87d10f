#include "util/RSaveFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <vector>

#include "FileSizeLimit.h"

namespace {

const char* const tooLarge = "The file grew larger than the system allows. (File too large)";

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

enum class Through { Device, TextStream, DataStream };

// Pieces of the given sizes, written the way asked; what the writer saw does not count here.
void writePieces(RSaveFile& file, Through through, const std::vector<int>& sizes)
{
    QTextStream text(&file);
    QDataStream data(&file);
    for (int size : sizes) {
        const QByteArray piece(size, 'x');
        if (through == Through::Device)
            file.write(piece);
        else if (through == Through::TextStream)
            text << QString::fromLatin1(piece);
        else
            data.writeRawData(piece.constData(), piece.size());
    }
    text.flush();
}

} // namespace

// Every file may hold 1000 bytes: what does not fit is never put over the older file, and says why.
TEST(RSaveFile, ACutFileNeverReplacesTheOlderOne)
{
    const struct
    {
        const char* name;
        Through through;
        std::vector<int> sizes;
        int committedSize; // -1: the commit refuses
        bool writerGivesUp = false; // gives the file up when its writing failed, as a stream's writer does
    } cases[] = {
        // Held back until the commit, which writes only a part of it.
        {"short final write", Through::Device, {600, 600}, -1},
        {"short final write of a text stream", Through::TextStream, {300, 300, 300, 300}, -1},
        {"short final write of a data stream", Through::DataStream, {400, 400, 400}, -1},
        // Larger than what is held back: written at once and cut.
        {"short direct write", Through::Device, {40000}, -1},
        {"short direct write then more", Through::Device, {40000, 2}, -1},
        {"held back bytes cut before a direct write", Through::Device, {600, 20000}, -1},
        {"text stream larger than the limit", Through::TextStream, {40000, 40000}, -1},
        {"what fits exactly", Through::Device, {600, 400}, 1000},
        {"what fits of a data stream", Through::DataStream, {900}, 900},
        // The text stream's own flush of the device is refused; its writer sees that and gives up.
        {"text stream refused, given up", Through::TextStream, {300, 300, 300, 300}, -1, true},
        {"device write refused, given up", Through::Device, {40000}, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("target.txt");
        {
            QFile older(path);
            ASSERT_TRUE(older.open(QIODevice::WriteOnly));
            older.write("the older file\n");
        }
        bool committed = false;
        QString reason;
        {
            RSaveFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            FileSizeLimit limit(1000);
            ASSERT_TRUE(limit.isSet());
            writePieces(file, c.through, c.sizes);
            if (c.writerGivesUp)
                file.cancelWriting();
            committed = file.commit();
            limit.lift();
            reason = file.failureReason();
        }
        EXPECT_EQ(committed, c.committedSize >= 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"target.txt"}));
        if (committed) {
            EXPECT_EQ(bytesOf(path).size(), c.committedSize);
            EXPECT_EQ(reason, QString());
        } else {
            EXPECT_EQ(bytesOf(path), QByteArray("the older file\n"));
            EXPECT_EQ(reason.toStdString(), tooLarge);
        }
    }
}

TEST(RSaveFile, ACancelledOrUnopenableFileLeavesTheOlderOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("target.txt");
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("the older file\n");
    }
    RSaveFile cancelled(path);
    ASSERT_TRUE(cancelled.open(QIODevice::WriteOnly));
    cancelled.write("new");
    cancelled.cancelWriting();
    EXPECT_FALSE(cancelled.commit());
    // The writer knows why it gave up.
    EXPECT_EQ(cancelled.failureReason(), QString());
    EXPECT_EQ(bytesOf(path), QByteArray("the older file\n"));

    RSaveFile folder(dir.path());
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
    EXPECT_FALSE(folder.commit());
    EXPECT_NE(folder.failureReason(), QString());
    RSaveFile missing(dir.filePath("no/such/folder.txt"));
    EXPECT_FALSE(missing.open(QIODevice::WriteOnly));
    EXPECT_EQ(missing.failureReason().toStdString(), "The folder does not exist. (No such file or directory)");

    RSaveFile fine(path);
    ASSERT_TRUE(fine.open(QIODevice::WriteOnly));
    fine.write("the newer file\n");
    EXPECT_TRUE(fine.commit());
    EXPECT_EQ(fine.failureReason(), QString());
    EXPECT_EQ(bytesOf(path), QByteArray("the newer file\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"target.txt"}));
}
