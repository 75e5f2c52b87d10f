// Station-data exports to a disk that fills up. A second run of this program (the test binary
// itself) opens the collection from the File menu, lets no file grow beyond a size limit (writes
// past it fail as on a full disk) and chooses the export from the Export menu; it reports what it
// showed, which files it left and which it still holds open. This run then checks those and that
// the collection is as it was.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/FilePaths.h"

#include "FileSizeLimit.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const childVariable = "QUELARA_FULL_DISK_EXPORT";

struct ExportCase
{
    const char* name;
    QStringList menu;
    const char* file;
    rlim_t limit; // bytes a file may have
    int itemChoices; // variable choices answered with Select All
    const char* form; // the form of the export's options, answered with OK
    int questions; // questions whether to replace the older file, answered with Yes
    const char* caption;
    const char* text; // the box's text; %1 the target path as the box shortens it
    const char* informative; // the start of its informative text
    const char* combo = nullptr; // a combo box of the form set to comboIndex before OK
    int comboIndex = 0;
};

const char* const tooLarge = "The file grew larger than the system allows.";

const ExportCase cases[] = {
    {"spreadsheet", {"Export", "Station Data", "QEL Spreadsheet File"}, "full.txt", 32 * 1024, 2, "DlgExportFileProperties",
     1, "Export to Spreadsheet File ...", "Error when writing to file:\n\n%1", tooLarge},
    {"metadata", {"Export", "Station Meta Data"}, "full_meta.txt", 2 * 1024, 1, "DlgExportFileProperties", 1,
     "Export to Spreadsheet File ...", "Error when writing to file:\n\n%1", tooLarge},
    {"netcdf", {"Export", "Station Data", "NetCDF File"}, "full.nc", 32 * 1024, 2, "DlgExportFileProperties", 1,
     "Export to netCDF File ...", "Export failed!",
     "Could not write netCDF export file... \nThe file grew larger than the system allows."},
    // Not even the file's header fits.
    {"netcdf header", {"Export", "Station Data", "NetCDF File"}, "header.nc", 2 * 1024, 2, "DlgExportFileProperties", 1,
     "Export to netCDF File ...", "Export failed!",
     "Could not write netCDF export file... \nThe file grew larger than the system allows."},
    {"history", {"Export", "Station History"}, "full_history.txt", 256, 0, "DlgHistoryExportProperties", 1,
     "Export Station History", "Error when writing to file:\n\n%1", tooLarge},
    // Written through the collection storage: its data file reaches the limit. The export asks
    // again before it replaces a collection.
    {"collection", {"Export", "Station Data", "QEL Collection"}, "full.qel", 16 * 1024, 2, "none", 2,
     "Export to Collection", "Could not write to collection\n%1 !", tooLarge},
    {"view", {"View", "Save View As"}, "full.xview", 1024, 0, "none", 1, "Save View",
     "The view could not be saved to %1.", tooLarge},
    {"picture", {"File", "Save Canvas As"}, "full.png", 16 * 1024, 0, "DlgResolution", 1, "Save Canvas as Image",
     "A general error occurred with file:\n\n%1", tooLarge},
    // Every value inside the range is listed.
    {"range check", {"Tools", "Find Outliers", "Range Check"}, "full.lst", 1024, 0, "DlgOutlierScanPrms", 1,
     "Identifying outliers", "Error when writing to file:\n\n%1", tooLarge, "comboBox1", 1},
};

const ExportCase* caseNamed(const QString& name)
{
    for (const ExportCase& c : cases)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// What the collection holds, station by station: its metadata and every variable's values and flags.
QByteArray collectionDigest(const QString& path)
{
    RCollection coll(path);
    const QEL::Status status = coll.open(QEL::ReadOnly);
    if (status != QEL::NoErr && status != QEL::CollReadOnly)
        return "unreadable " + QByteArray::number(int(status));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    RStation st(&coll, 100);
    for (int id = 0; id < coll.stationCount(); ++id) {
        if (st.readData(id) != QEL::NoErr)
            return "station unreadable";
        hash.addData(st.metaFullName().toUtf8());
        hash.addData(st.metaStringIsoDateTime().toUtf8());
        for (int v = 0; v < coll.dataVarCount(); ++v)
            for (int k = 0; k < st.sampleCount(); ++k) {
                char flag = 0;
                hash.addData(st.stringValue(coll.dataVar(v), k, &flag).toUtf8());
                hash.addData(&flag, 1);
            }
    }
    return QByteArray::number(coll.stationCount()) + " " + hash.result().toHex();
}

// The files below dir, hidden ones too, relative to it.
QStringList filesBelow(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The files below dir that this process holds open.
QStringList openFilesBelow(const QString& dir)
{
    QStringList open;
    const QString canonical = QFileInfo(dir).canonicalFilePath() + QLatin1Char('/');
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(canonical))
            open << target.mid(canonical.size());
    }
    open.sort();
    return open;
}

// A copy of the installed MapView collection below root; its path, empty when the copy failed.
QString copyOfMapView(const QString& source, const QString& root)
{
    QDirIterator folders(source, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (folders.hasNext())
        QDir().mkpath(root + "collection/" + QDir(source).relativeFilePath(folders.next()));
    for (const QString& name : filesBelow(source))
        if (!QFile::copy(source + name, root + "collection/" + name))
            return QString();
    return root + "collection/MapView.qel";
}

} // namespace

class FullDiskExports : public Journey
{
};

// The second run: "<case>|<collection>|<export folder>" in the variable.
TEST_F(FullDiskExports, ChildRun)
{
    const QStringList job = qEnvironmentVariable(childVariable).split('|');
    if (job.size() != 3)
        GTEST_SKIP() << "runs only as the second process of the full-disk tests";
    const ExportCase* c = caseNamed(job[0]);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(startProgram());
    answerFileDialog(job[1]);
    ASSERT_TRUE(choose({"File", "Open"}));
    ASSERT_NE(w->currentCollection(), nullptr);

    answerFileDialog(job[2] + c->file);
    // The older export of that name is to be replaced.
    for (int i = 0; i < c->questions; ++i)
        w->standardScripts << [](QDialog& box) { journey::clickText(box, "Yes"); };
    for (int i = 0; i < c->itemChoices; ++i)
        w->dialogScripts["DlgSelectItems"] << journey::selectAll;
    w->dialogScripts[c->form] << [c](QDialog& form) {
        if (c->combo)
            form.findChild<QComboBox*>(QLatin1String(c->combo))->setCurrentIndex(c->comboIndex);
        return journey::clickOk(form);
    };
    w->boxes.clear();
    w->informativeTexts.clear();
    // From here on no file may grow beyond the limit; a write past it fails with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {c->limit, c->limit};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    ASSERT_TRUE(choose(c->menu));

    // The question whether to replace the older file came first; the last box is the export's.
    const QString box = w->boxes.isEmpty() ? QString() : w->boxes.last();
    const QString informative = w->informativeTexts.isEmpty() ? QString() : w->informativeTexts.last();
    std::printf("BOXES %s\n", QString(box).replace('\n', QStringLiteral("\\n")).toUtf8().constData());
    std::printf("INFORMATIVE %s\n", QString(informative).replace('\n', QStringLiteral("\\n")).toUtf8().constData());
    std::printf("OPEN %s\n", openFilesBelow(job[2]).join(' ').toUtf8().constData());
    std::fflush(stdout);
}

TEST_F(FullDiskExports, SayWhyLeaveNothingHalfWrittenAndCloseEveryFile)
{
    const QString source = installDir() + "data/MapView/";
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString root = dir + c.name + "/";
        ASSERT_TRUE(QDir().mkpath(root + "collection"));
        ASSERT_TRUE(QDir().mkpath(root + "out"));
        const QString collection = copyOfMapView(source, root);
        ASSERT_FALSE(collection.isEmpty());
        const QByteArray before = collectionDigest(collection);
        ASSERT_TRUE(before.startsWith("85 ")) << before.constData();
        // An older export of the same name stays as it was.
        ASSERT_TRUE(journey::writeAll(root + "out/" + c.file, "an older export\n"));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(childVariable, QStringLiteral("%1|%2|%3").arg(c.name, collection, root + "out/"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=FullDiskExports.ChildRun"});
        ASSERT_TRUE(child.waitForFinished(300000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        ASSERT_EQ(child.exitCode(), 0) << out.toStdString() << child.readAllStandardError().toStdString();
        ASSERT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
        auto line = [&out](const char* key) {
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^%1 (.*)$").arg(QLatin1String(key)),
                                                                 QRegularExpression::MultilineOption)
                                                  .match(out);
            return m.hasMatch() ? m.captured(1).replace(QStringLiteral("\\n"), QStringLiteral("\n")) : QString("none");
        };

        // The reason in the user's words, with the system's.
        const QString target = QDir::toNativeSeparators(root + "out/" + c.file);
        const QString text = QString::fromLatin1(c.text).contains("%1")
            ? QString::fromLatin1(c.text).arg(shortPath(target, 90, true))
            : QString::fromLatin1(c.text);
        EXPECT_EQ(line("BOXES").toStdString(), QStringLiteral("%1: %2 (2)").arg(c.caption, text).toStdString());
        const QString informative = line("INFORMATIVE");
        EXPECT_TRUE(informative.startsWith(QString::fromLatin1(c.informative))) << informative.toStdString();
        EXPECT_TRUE(informative.contains("(File too large)")) << informative.toStdString();
        // Nothing left open, nothing half-written, the older export as it was.
        EXPECT_EQ(line("OPEN").toStdString(), "");
        EXPECT_EQ(filesBelow(root + "out"), QStringList({QString::fromLatin1(c.file)}));
        EXPECT_EQ(journey::readAll(root + "out/" + c.file), "an older export\n");
        // The collection is intact.
        EXPECT_EQ(collectionDigest(collection), before);
    }
}

// Command-file lines whose file does not fit, the program run from the command line as a user
// types it: the line fails with the reason, the run ends with 2 and the older file stays.
TEST_F(FullDiskExports, ABatchLineThatCannotWriteItsFileSaysWhyAndEndsWithTwo)
{
    const struct
    {
        const char* name;
        const char* line;
        const char* file;
        rlim_t limit;
        const char* message;
    } lines[] = {
        {"picture", "export_graphics -1, full.png, 300", "full.png", 16 * 1024, "The picture could not be written."},
        {"view", "save_view full.xview", "full.xview", 1024, "The view file could not be written."},
    };
    const QString source = installDir() + "data/MapView/";
    for (const auto& c : lines) {
        SCOPED_TRACE(c.name);
        const QString root = dir + "batch " + c.name + "/";
        ASSERT_TRUE(QDir().mkpath(root + "out"));
        const QString collection = copyOfMapView(source, root);
        ASSERT_FALSE(collection.isEmpty());
        ASSERT_TRUE(journey::writeAll(root + "out/" + c.file, "an older export\n"));
        const QString commands = root + "full.cmd";
        ASSERT_TRUE(journey::writeAll(commands, ("set_base_directory " + root + "out/\nopen_collection " + collection
                                                 + "\nload_view $FullScreenMap$\n" + c.line + "\n")
                                                    .toUtf8()));

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", homePath());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("QELHOME");
        program.setProcessEnvironment(env);
        {
            // The program inherits the limit and the ignored signal.
            FileSizeLimit limit(c.limit);
            ASSERT_TRUE(limit.isSet());
            program.start(installDir() + "bin/quelara", {"-q", "-x", commands});
            ASSERT_TRUE(program.waitForStarted());
        }
        ASSERT_TRUE(program.waitForFinished(170000));
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 2) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("l: 4. Command failed: %1. %2 %3 (File too large)")
                                        .arg(c.line, c.message, tooLarge)))
            << errors.toStdString();
        EXPECT_EQ(filesBelow(root + "out"), QStringList({QString::fromLatin1(c.file)}));
        EXPECT_EQ(journey::readAll(root + "out/" + c.file), "an older export\n");
    }
}
