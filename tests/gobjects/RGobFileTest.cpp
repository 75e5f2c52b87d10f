/*
 * Checks how GOB files are written, extended, abandoned and read back through RGObject. A test
 * opens a path for writing, lets annotations, symbol sets and paths save themselves to the stream,
 * closes it and compares the resulting bytes. The order matters: the target keeps its old content
 * until close() succeeds. Reading goes the other way, from hand-written headers to a stream placed
 * at the first record.
 */
#include "TestFiles.h"
#include "drawing/RWindow.h"
#include "gobjects/RAnnotation.h"
#include "gobjects/RGObject.h"
#include "gobjects/RGobFile.h"
#include "gobjects/RPath.h"
#include "gobjects/RSymbolSet.h"
#include "maps/RGeographicMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {
const QByteArray header = "%GOB1.04 graphics objects\n\n";

// Only the text and x vary between tests, so the saved record is predictable and its last line is
// "frameWidth=2". The caller owns the returned object.
RAnnotation* annotation(RWindow* owner, const QString& text, double x)
{
    return new RAnnotation(owner, text, x, 5, 12.7, 30, RTextAlign::LeftTop, 8, -1, 3, static_cast<LineWidth>(2),
                           lsSolid, atUser, true, false, true);
}

// Keeps the line's newline and gives an empty array at the end of the file.
QByteArray firstRecordLine(FILE* file)
{
    char line[256] = {};
    return std::fgets(line, sizeof line, file) ? QByteArray(line) : QByteArray();
}
} // namespace

TEST(GobFile, NewFilesCarryTheHeaderAndCleanRecords)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.gob");
    RGeographicMap map(-60, 20, -10, 10);
    RWindow mapWindow(nullptr, &map, 18, 1.5, 9, 1, static_cast<QPaintDevice*>(nullptr));
    RWindow other(nullptr, 0, 1, 10, 1, 0, 1, 10, 1, static_cast<QPaintDevice*>(nullptr));
    // Line breaks would split the record, so each one must come out as a space: "a b c". The
    // longitude -30 is expected as 330.
    std::unique_ptr<RAnnotation> label(annotation(&mapWindow, "a\nb\rc", -30));
    const double xs[] = {-10, 5};
    const double ys[] = {1, 2};
    // The "\r\n" in the text counts as two characters and leaves two spaces in "Cruise  7". Symbol
    // type 0 is written as symbolNo=1.
    RSymbolSet set(&mapWindow, xs, ys, 2, static_cast<SymbolType>(0), 1.5, 4, 5, static_cast<LineWidth>(1), lsSolid,
                   6, static_cast<LineWidth>(-1), lsDashed, true, "Cruise\r\n7", false, true, false);
    RPath path2(&mapWindow, otPolygon, ptDefault, xs, ys, 2, -1, -1, 2.5, static_cast<LineWidth>(3), lsDotted, false,
                tmArrowHead, 2, tmNone, 1, true, true, true);

    auto gob = RGObject::openGobForWrite(path, false);
    ASSERT_TRUE(gob);
    // The window passed here varies on purpose: none, one without a map, then the object's own.
    label->save(gob->stream(), nullptr);
    set.save(gob->stream(), &other);
    path2.save(gob->stream(), &mapWindow);
    ASSERT_TRUE(gob->close());

    // Longitude -10 becomes 350 in the symbol set but stays -10 in the polygon. The point size
    // 12.7 loses its fraction and is written as 12.
    EXPECT_EQ(fileBytes(path),
              header +
                  ":ANNOTATION\nText=a b c\ncoordinates=1\nclip=0\niOrder=1\nisFixed=0\nx=330\ny=5\nptSize=12\n"
                  "Orientation=30\ntextAlign=5\ntextColor=8\nbckgrdColor=-1\nframeColor=3\nframeWidth=2\n"
                  ":SYMBOLSET\nText=Cruise  7\ncoordinates=0\nclip=1\niOrder=0\nisFixed=1\naddToLegends=1\n"
                  "symbolNo=1\nsymbolSize=1.5\nLineColor=6\nLineType=1\nLineWidth=-1\nFillColor=4\nBorderColor=5\n"
                  "BorderWidth=1\nnPts=2\n350 1\n5 2\n"
                  ":POLYGON\ncoordinates=1\nclip=1\niOrder=1\nisFixed=0\ndoSmooth=0\nLineColor=2.5\nLineType=2\n"
                  "LineWidth=3\nFillColor=-1\nSymbolTypeAtStart=0\nSymbolSizeAtStart=2\nSymbolTypeAtEnd=-1\n"
                  "SymbolSizeAtEnd=1\nnPts=2\nnStrokePts=2\n-10 1\n5 2\n");
}

TEST(GobFile, AppendingKeepsOnlyValidHeaders)
{
    QTemporaryDir dir;
    RWindow window(nullptr, 0, 1, 10, 1, 0, 1, 10, 1, static_cast<QPaintDevice*>(nullptr));
    std::unique_ptr<RAnnotation> label(annotation(&window, "t", 0.5));
    struct
    {
        QByteArray existing;
        bool overwrite;
        // True if the old bytes must stay in front of the new record; otherwise a fresh header
        // replaces them.
        bool kept;
    } cases[] = {
        {"%GOB1.03 graphics objects\n\n:ANNOTATION\n", false, true},
        {"%GOB1.04 graphics objects\n\n", false, true},
        {"%GOB1.04 graphics objects\n\n", true, false},
        {"%GOB1.02 graphics objects\n\n:ANNOTATION\n", false, false},
        {"plain text\n", false, false},
        {"", false, false},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString("f%1.gob").arg(i++));
        ASSERT_TRUE(writeFile(path, c.existing));
        // Character 7 is the last version digit, so 1.03 and 1.04 pass and 1.02 does not. The
        // prefix test comes first because the empty case has no character 7.
        EXPECT_EQ(RGObject::isValidGobFile(path), c.existing.startsWith("%GOB1.0") && c.existing.at(7) >= '3')
            << c.existing.constData();
        auto gob = RGObject::openGobForWrite(path, c.overwrite);
        ASSERT_TRUE(gob);
        label->save(gob->stream(), nullptr);
        // Nothing reaches the file before the close.
        EXPECT_EQ(fileBytes(path), c.existing);
        ASSERT_TRUE(gob->close());
        const QByteArray bytes = fileBytes(path);
        EXPECT_TRUE(bytes.startsWith(c.kept ? c.existing : header)) << c.existing.constData();
        // The 1.03 case ends with two annotations, its own and the new one. The 1.02 case ends
        // with one, because its old record is discarded.
        EXPECT_EQ(bytes.count(":ANNOTATION\n"), c.kept ? c.existing.count(":ANNOTATION\n") + 1 : 1);
        EXPECT_TRUE(bytes.endsWith("frameWidth=2\n"));
    }
}

TEST(GobFile, FailedOrAbandonedWritesAreReportedAndLeaveFilesIntact)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath("old.gob");
    const QByteArray old = "plain text that must survive\n";
    ASSERT_TRUE(writeFile(existing, old));
    {
        // The block ends the writer's life without close(), which must discard what was printed.
        auto gob = RGObject::openGobForWrite(existing, true);
        ASSERT_TRUE(gob);
        std::fprintf(gob->stream(), ":POLYLINE\n");
        // Dropped without a close: the old file stays.
    }
    EXPECT_EQ(fileBytes(existing), old);
    // Hidden files are listed too, so a leftover temporary file would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.gob"});

    // A file cannot be a folder.
    EXPECT_FALSE(RGObject::openGobForWrite(existing + "/inside.gob", true));

    // This Linux device refuses all data for lack of space. The print only fills a buffer, so the
    // failure has to surface in close().
    if (QFile::exists("/dev/full")) {
        auto gob = RGObject::openGobForWrite("/dev/full", true);
        ASSERT_TRUE(gob);
        std::fprintf(gob->stream(), ":POLYLINE\n");
        EXPECT_FALSE(gob->close());
    }
}

TEST(GobFile, ReadingAcceptsVersionsUpToFour)
{
    QTemporaryDir dir;
    struct
    {
        QByteArray bytes;
        int version; // -1: refused
    } cases[] = {
        {"%GOB1.01 graphics objects\n\n:POLYLINE\n", 1},
        {"%GOB1.02 graphics objects\r\n\r\n:POLYLINE\n", 2},
        {"%GOB1.04 graphics objects\n\n:POLYLINE\n", 4},
        {"%GOB1.05 graphics objects\n\n:POLYLINE\n", -1},
        {"%GOB2.04 graphics objects\n\n:POLYLINE\n", -1},
        {"%GOB1.xx graphics objects\n\n:POLYLINE\n", -1},
        {"%GOB1.04 graphics objects\n", -1},
    };
    int i = 0;
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString("r%1.gob").arg(i++));
        ASSERT_TRUE(writeFile(path, c.bytes));
        // A value no header can give, so a version that was not set would be noticed.
        int version = -7;
        FILE* file = RGObject::openGobForRead(path, &version);
        EXPECT_EQ(file != nullptr, c.version >= 0) << c.bytes.constData();
        if (!file)
            continue;
        EXPECT_EQ(version, c.version);
        // The header and its blank line must already be consumed, with "\r\n" endings as well.
        EXPECT_EQ(firstRecordLine(file), ":POLYLINE\n");
        std::fclose(file);
    }
    EXPECT_EQ(RGObject::openGobForRead(dir.filePath("missing.gob"), nullptr), nullptr);
}
