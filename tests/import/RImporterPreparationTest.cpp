/*
 * Follows user files through prepareUserImportFile, which turns each into the readers of its
 * import files: a plain file is read in place, while archives and files with bare carriage returns
 * go through numbered unzip folders. Real archives are made with the command line tools zip, gzip
 * and tar. The tests judge the outcome by the readers, the message list and the unchanged bytes of
 * the user file. The last test covers the step before, in which the list of user files is
 * gathered.
 */
#include "import/RImporter.h"

#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "import/RFileReader.h"
#include "util/RFileType.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Makes a plain reader for every import file, so that preparation can be watched.
class ReadingImporter : public RImporter
{
public:
    using RImporter::RImporter;
    // The new reader belongs to whoever receives the list of readers; in these tests that is
    // Preparation or the probe in nextCounter.
    RFileReader* createFileReader(const QString& userFilePath, const QString& importFilePath) override
    {
        return new RFileReader(this, userFilePath, importFilePath);
    }
};

// Runs an archive tool in a folder, without a shell.
bool run(const QString& dir, const QString& program, const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(program, args);
    // A tool that does not start or hangs fails at the wait. The exit status is tested before the
    // exit code because the code means nothing after a crash.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct Preparation
{
    // src ends with a slash, so file names are appended to it directly.
    Preparation() : importer(&window, 129, QString()), src(window.dir.filePath("src") + '/') { QDir().mkpath(src); }
    // The readers go in the destructor's body, which runs before the importer they point to is
    // destroyed.
    ~Preparation() { qDeleteAll(readers); }

    // Returns the full path. A name may hold folders, such as "t/sub/b.txt".
    QString file(const QString& name, const QByteArray& bytes)
    {
        EXPECT_TRUE(writeFile(src + name, bytes));
        return src + name;
    }
    // The archive of the named files of src, made by the tool.
    QString zip(const QString& name, const QStringList& members)
    {
        // The tool runs inside src with relative names, so the archive holds no path of the test
        // machine.
        EXPECT_TRUE(run(src, "zip", QStringList({"-q", "-r", name}) + members));
        return src + name;
    }
    // Searches from the newest message backwards and returns the folder with its closing slash.
    // The message exists only when more than one file was extracted, so an empty string is a
    // normal result.
    QString unzipDirOfLastMessage()
    {
        const QRegularExpression re("import files extracted into (.*unzip_\\d+/)\\.$");
        for (int i = importer.messageListLines().size() - 1; i >= 0; --i) {
            const auto m = re.match(importer.messageListLines()[i]);
            if (m.hasMatch())
                return m.captured(1);
        }
        return QString();
    }
    // Gives 0 for an empty path, since nothing is captured then.
    int counterOf(const QString& unzipDir) const
    {
        return QRegularExpression("unzip_(\\d+)/$").match(unzipDir).captured(1).toInt();
    }
    // The unzip counter that the next prepared file takes.
    int nextCounter()
    {
        // The probe needs two members, because an archive with one file writes no message from
        // which the folder could be read. It uses up a counter itself: if it goes to unzip_6/, the
        // next prepared file takes 7, which is the value returned. The user files of a test must
        // therefore follow directly.
        file("p1.txt", "1\n");
        file("p2.txt", "2\n");
        QList<RFileReader*> probe;
        importer.prepareUserImportFile(zip("probe.zip", {"p1.txt", "p2.txt"}), probe);
        // Only the counter matters, so the readers of the probe are dropped at once and never join
        // the fixture's list.
        qDeleteAll(probe);
        return counterOf(unzipDirOfLastMessage()) + 1;
    }
    QStringList importNames() const
    {
        QStringList names;
        for (const RFileReader* reader : readers)
            names << reader->importFileName();
        // Sorted, so the checks do not depend on the order in which the files came out of an
        // archive.
        names.sort();
        return names;
    }

    // The window comes first because the importer and the path in src are initialised from it.
    ScriptedWindow window;
    struct Importer : ReadingImporter
    {
        using ReadingImporter::ReadingImporter;
        const QStringList& messageListLines() { return messageList()->lines; }
    } importer;
    QString src;
    QList<RFileReader*> readers;
};

} // namespace

TEST(RImporterPreparation, FilesAndArchivesGiveOneReaderPerImportFile)
{
    using Make = std::function<QString(Preparation&)>;
    // Each case makes its own user file in a fresh src folder and returns its path.
    const struct
    {
        QString what;
        Make make;
        QStringList importNames;
        bool extracted; // the readers read files of the unzip folder
    } cases[] = {
        {"plain text", [](Preparation& p) { return p.file("plain.txt", "a\tb\n1\t2\n"); }, {"plain.txt"}, false},
        {"zip of two spreadsheets",
         [](Preparation& p) {
             p.file("a.txt", "a\n");
             p.file("b.csv", "b\n");
             return p.zip("two.zip", {"a.txt", "b.csv"});
         },
         {"a.txt", "b.csv"},
         true},
        {"gzip of one file",
         [](Preparation& p) {
             p.file("one.txt", "1\n");
             // The tool replaces one.txt by one.txt.gz, so only the compressed file is left to
             // import.
             EXPECT_TRUE(run(p.src, "gzip", {"one.txt"}));
             return p.src + "one.txt.gz";
         },
         {"one.txt"},
         true},
        {"tar.gz with a folder",
         [](Preparation& p) {
             p.file("t/a.txt", "a\n");
             p.file("t/sub/b.txt", "b\n");
             EXPECT_TRUE(run(p.src, "tar", {"czf", "pair.tar.gz", "t"}));
             return p.src + "pair.tar.gz";
         },
         {"a.txt", "b.txt"},
         true},
        {"tgz",
         [](Preparation& p) {
             p.file("c.txt", "c\n");
             EXPECT_TRUE(run(p.src, "tar", {"czf", "one.tgz", "c.txt"}));
             return p.src + "one.tgz";
         },
         {"c.txt"},
         true},
        {"zip inside a zip",
         [](Preparation& p) {
             p.file("inner.txt", "i\n");
             // The inner archive is unpacked as well and gets no reader of its own: two members of
             // the outer file give two text files.
             p.zip("inner.zip", {"inner.txt"});
             p.file("outer.txt", "o\n");
             return p.zip("outer.zip", {"inner.zip", "outer.txt"});
         },
         {"inner.txt", "outer.txt"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        // A new fixture for each case, so messages and readers of an earlier one cannot count.
        Preparation p;
        const QString user = c.make(p);
        // Taken before the import, to show at the end that the user's own file is left as it was.
        const QByteArray before = fileBytes(user);
        EXPECT_EQ(p.importer.prepareUserImportFile(user, p.readers), c.importNames.size());
        EXPECT_EQ(p.importNames(), c.importNames);
        EXPECT_EQ(p.importer.messageList()->errorCount(), 0) << p.importer.messageListLines().join('\n').toStdString();
        for (const RFileReader* reader : p.readers) {
            EXPECT_EQ(reader->userFilePath(), user);
            if (c.extracted)
                EXPECT_TRUE(reader->importFilePath().startsWith(p.importer.importTmpDirPath() + "unzip_"));
            else
                EXPECT_EQ(reader->importFilePath(), user);
        }
        // A single import file gives no message even when it was extracted, as in the gzip case,
        // so the folder is looked for in the messages and not derived from the paths.
        const QString unzipDir = p.unzipDirOfLastMessage();
        if (c.importNames.size() > 1) {
            EXPECT_EQ(p.importer.messageListLines().last(),
                      QStringLiteral("\t%1 import files extracted into %2.").arg(c.importNames.size()).arg(unzipDir));
            EXPECT_TRUE(unzipDir.startsWith(p.importer.importTmpDirPath()));
        } else {
            EXPECT_TRUE(unzipDir.isEmpty());
        }
        EXPECT_EQ(fileBytes(user), before);
    }
}

TEST(RImporterPreparation, UnreadableUserFilesGiveNoReader)
{
    Preparation p;
    // An empty file, a file that does not exist and a folder.
    const QStringList users = {p.file("empty.txt", ""), p.src + "missing.txt", p.src};
    for (const QString& user : users) {
        // Cleared for each file, because the list is compared as a whole and must hold this one
        // error.
        p.importer.messageList()->clear();
        EXPECT_EQ(p.importer.prepareUserImportFile(user, p.readers), 0) << user.toStdString();
        EXPECT_EQ(p.importer.messageListLines(), QStringList({"ERROR:\tfailed to read file"}));
    }
    EXPECT_TRUE(p.readers.isEmpty());
}

TEST(RImporterPreparation, CounterAdvancesForEveryPreparedFile)
{
    Preparation p;
    // The three plain files take first, first + 1 and first + 2. The second probe then goes to
    // first + 3 and returns first + 4, so files that are read in place use up a number too.
    const int first = p.nextCounter();
    const QStringList plain = {p.file("1.txt", "1\n"), p.file("2.txt", "2\n"), p.file("3.txt", "3\n")};
    for (const QString& user : plain)
        EXPECT_EQ(p.importer.prepareUserImportFile(user, p.readers), 1);
    EXPECT_EQ(p.readers.size(), 3);
    EXPECT_EQ(p.importer.messageListLines().filter("extracted").size(), 1); // the probe's only
    EXPECT_EQ(p.nextCounter(), first + 4);
}

TEST(RImporterPreparation, CarriageReturnFilesAreReadThroughConvertedCopies)
{
    Preparation p;
    // Every line ends in a bare carriage return; the copy has a line feed added after each one.
    const QByteArray old = "a\tb\r1\t2\r3\t4\r";
    const QByteArray converted = "a\tb\r\n1\t2\r\n3\t4\r\n";
    const QString user = p.file("old.txt", old);
    // The next call must be the import of old.txt, as each prepared file, plain or not, moves the
    // counter on.
    const int counter = p.nextCounter();
    ASSERT_EQ(p.importer.prepareUserImportFile(user, p.readers), 1);
    EXPECT_EQ(p.readers[0]->importFilePath(),
              p.importer.importTmpDirPath() + QStringLiteral("unzip_%1/old.txt").arg(counter));
    EXPECT_EQ(fileBytes(p.readers[0]->importFilePath()), converted);
    EXPECT_EQ(fileBytes(user), old);

    // Inside an archive the extracted file itself is converted.
    const QString zipped = p.zip("old.zip", {"old.txt"});
    ASSERT_EQ(p.importer.prepareUserImportFile(zipped, p.readers), 1);
    EXPECT_TRUE(p.readers[1]->importFilePath().startsWith(p.importer.importTmpDirPath()));
    EXPECT_EQ(fileBytes(p.readers[1]->importFilePath()), converted);

    // Files of other line ends and netCDF files are read as they are.
    for (const QString& plain :
         {p.file("unix.txt", "a\nb\r\n"), p.file("dos.txt", "a\r\nb\r"), p.file("x.nc", "\r\r")}) {
        ASSERT_EQ(p.importer.prepareUserImportFile(plain, p.readers), 1);
        EXPECT_EQ(p.readers.last()->importFilePath(), plain);
    }
    EXPECT_EQ(p.importer.messageList()->errorCount(), 0);
}

TEST(RImporterPreparation, FailedConversionIsReported)
{
    Preparation p;
    const QString user = p.file("old.txt", "a\rb\r");
    // A folder stands where the converted copy must be written.
    const int counter = p.nextCounter();
    // Works only while no other file is prepared between the probe and the import, since the
    // folder has to have exactly the number that the import will take.
    ASSERT_TRUE(QDir().mkpath(p.importer.importTmpDirPath() + QStringLiteral("unzip_%1/old.txt").arg(counter)));
    EXPECT_EQ(p.importer.prepareUserImportFile(user, p.readers), 0);
    EXPECT_EQ(p.importer.messageListLines().last(), "ERROR:\tfailed to convert line ends of " + user);
    // A failed conversion must not have touched the original.
    EXPECT_EQ(fileBytes(user), QByteArray("a\rb\r"));
}

TEST(RImporterPreparation, ExtractionCapGivesNoReaderForWhatWasNotExtracted)
{
    Preparation p;
    p.file("deep.txt", "x\n");
    // The innermost archive holds the only text file. The loop wraps it ten times, z1.zip to
    // z10.zip, which makes eleven archives inside one another.
    QString inner = p.zip("z0.zip", {"deep.txt"});
    // One level more than extraction unpacks.
    for (int level = 1; level <= 10; ++level)
        inner = p.zip(QStringLiteral("z%1.zip").arg(level), {QStringLiteral("z%1.zip").arg(level - 1)});
    // The text file is never reached, so there is no reader, and the archive left over must not be
    // given one.
    EXPECT_EQ(p.importer.prepareUserImportFile(inner, p.readers), 0);
    EXPECT_GE(p.importer.messageList()->errorCount(), 1);
    // Each error counted in the list has its own line there.
    EXPECT_EQ(p.importer.messageListLines().filter("ERROR:").size(), p.importer.messageList()->errorCount());
    for (const RFileReader* reader : p.readers)
        EXPECT_FALSE(RFileType(reader->importFilePath()).isArchive());
}

TEST(RImporterPreparation, UserFileListFromBatchWildcardsDialogAndListFiles)
{
    Preparation p;
    const QString a = p.file("a.txt", "a\n");
    // The upper-case ending shows that case is ignored, and the file in sub below shows that
    // folders are not searched.
    const QString b = p.file("B.TXT", "b\n");
    p.file("c.csv", "c\n");
    p.file("sub/d.txt", "d\n");

    // Batch: wildcards match in the folder only, ignoring case; a plain text is the list.
    p.window.batch = true;
    QString dir = p.src + "*.txt";
    // The argument works both ways: it brings the pattern in and comes back as the folder without
    // a closing slash.
    QStringList files = p.importer.inquireUserImportFileList(dir);
    files.sort();
    // B.TXT sorts before a.txt because upper-case letters come first in character order.
    EXPECT_EQ(files, QStringList({b, a}));
    EXPECT_EQ(dir, QDir::cleanPath(p.src));
    EXPECT_EQ(p.importer.outputDirPath(), QDir::cleanPath(p.src) + '/');
    dir = a;
    EXPECT_EQ(p.importer.inquireUserImportFileList(dir), QStringList({a}));
    EXPECT_TRUE(p.window.asked.isEmpty());

    // The dialog: cancelling gives nothing and says nothing.
    p.window.batch = false;
    dir = "/start";
    // No files are chosen in the window yet, which stands for a cancelled dialog. The start folder
    // must then stay as it was.
    EXPECT_TRUE(p.importer.inquireUserImportFileList(dir).isEmpty());
    EXPECT_EQ(p.window.asked,
              QStringList({"files: Select Spreadsheet File(s) | /start | Spreadsheet Files (*.txt *.csv *.txt.gz "
                           "*.csv.gz *.zip);;File List Files (*.lst *.LST);;All Files (*)"}));
    EXPECT_EQ(dir, "/start");
    EXPECT_TRUE(p.window.boxes.isEmpty());

    // A single list file is replaced by the existing files it names.
    const QString list = p.file("lists/files.lst", (a + "\n" + p.src + "gone.txt\n").toUtf8());
    p.window.chosenFiles = QStringList({list});
    EXPECT_EQ(p.importer.inquireUserImportFileList(dir), QStringList({a}));
    // The folder returned is that of the list file, not the one of the file named in it.
    EXPECT_EQ(dir, p.src + "lists");
    EXPECT_TRUE(p.window.boxes.isEmpty());

    // A list file whose entries are all missing leaves nothing to import, and this is reported in
    // a box, unlike a cancelled dialog.
    const QString none = p.file("lists/none.lst", (p.src + "gone.txt\n").toUtf8());
    p.window.chosenFiles = QStringList({none});
    EXPECT_TRUE(p.importer.inquireUserImportFileList(dir).isEmpty());
    EXPECT_EQ(
        p.window.boxes,
        QStringList(
            {QStringLiteral("Select Spreadsheet File(s): No import file found! (%1)").arg(int(QMessageBox::Warning))}));

    // Several chosen files stay as they are, list files among them too.
    p.window.chosenFiles = QStringList({a, list});
    EXPECT_EQ(p.importer.inquireUserImportFileList(dir), QStringList({a, list}));
}
