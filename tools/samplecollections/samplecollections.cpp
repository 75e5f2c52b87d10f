// Builds one of the installation's sample collections by importing real files with the program's
// own importer, in batch mode, as a user's import of them would:
//     samplecollections <collection.qel> <import action> <file>...
// The first file makes a new collection; the others are imported into it. The files are read from
// copies in a private folder, where the importer also leaves its logs, and the finished collection
// is copied to the target path, replacing an older one.

#include "collops/RCollection.h"
#include "import/RImporter.h"
#include "manager/RCollectionManager.h"
#include "util/LeakCheck.h"
#include "util/host/RMainWindowServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>
#include <QTextCodec>

#include <clocale>
#include <cstdio>
#include <memory>

namespace {

// A main window without a window: folders of the run's own, batch mode on, so that the importer
// asks nothing and every message goes to its logs.
class BatchWindow : public RMainWindowServices
{
public:
    explicit BatchWindow(const QString& root)
        : settingsFile(root + "/program.cfg"), runTmp(root + "/run/"), user(root + "/user/"), manager(this)
    {
        for (const QString& folder : {runTmp, user})
            QDir().mkpath(folder);
    }
    bool isBatchMode() override { return true; }
    QString settingsFilePath() override { return settingsFile; }
    QString tmpDirPath() override { return runTmp; }
    QString userDirectory() override { return user; }
    RCollectionManager* collectionManager() override { return &manager; }
    void showMessageBox(const QString& title, const QString& text, const QString& informativeText, int) override
    {
        std::fprintf(stderr, "%s: %s %s\n", qPrintable(title), qPrintable(text), qPrintable(informativeText));
    }

    const QString settingsFile;
    const QString runTmp;
    const QString user;
    RCollectionManager manager;
};

int fail(const QString& text)
{
    std::fprintf(stderr, "samplecollections: %s\n", text.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The collection manager's views need a widget application; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // Under the sanitizer presets the leak check at exit would otherwise fail the build on Qt's screen.
    auto pause = std::make_unique<LeakCheckPause>();
    QApplication app(argc, argv);
    pause.reset();
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4)
        return fail(QStringLiteral("usage: samplecollections <collection.qel> <import action> <file>..."));
    const QString target = QFileInfo(args[1]).absoluteFilePath();
    bool numeric = false;
    const int action = args[2].toInt(&numeric);
    if (!numeric)
        return fail(QStringLiteral("bad import action %1").arg(args[2]));

    QTemporaryDir work;
    if (!work.isValid())
        return fail(QStringLiteral("no temporary folder"));
    const QString inputs = work.filePath(QStringLiteral("files")) + '/';
    QDir().mkpath(inputs);
    QStringList files;
    for (int i = 3; i < args.size(); ++i) {
        const QString copy = inputs + QFileInfo(args[i]).fileName();
        if (!QFile::copy(args[i], copy))
            return fail(QStringLiteral("cannot read %1").arg(args[i]));
        // The collection's log records the file's own date.
        QFile file(copy);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QFileInfo(args[i]).lastModified(), QFileDevice::FileModificationTime);
        files << copy;
    }

    BatchWindow window(work.path());
    RMainWindowServices::install(&window);
    int written = 0;
    for (const QString& file : files) {
        // Without an open collection the importer makes a new one beside the file and leaves it
        // open; with one it imports into it.
        RImporter importer(&window, action);
        importer.importData(file);
        if (importer.writtenStationCount() == 0 || !window.manager.isCollectionOpen()) {
            for (const QString& line : importer.messageList()->lines)
                std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            return fail(QStringLiteral("no stations imported from %1").arg(args[3 + files.indexOf(file)]));
        }
        written += importer.writtenStationCount();
    }
    const QString made = window.manager.collection()->filePath();
    window.manager.closeCollection(true, true);
    RMainWindowServices::install(nullptr);

    if (QFileInfo::exists(target))
        RCollection::removeCollection(target, true);
    QDir().mkpath(QFileInfo(target).absolutePath());
    RCollection collection(made);
    // A read-only opening answers CollReadOnly.
    const QEL::Status opened = collection.open(QEL::ReadOnly);
    if (opened != QEL::NoErr && opened != QEL::CollReadOnly)
        return fail(QStringLiteral("cannot open the imported collection %1 (status %2)").arg(made).arg(int(opened)));
    QStringList viewFiles;
    if (!collection.copy(target, viewFiles, nullptr))
        return fail(QStringLiteral("cannot write %1").arg(target));
    const int stations = collection.stationCount();
    collection.close();
    std::printf("%s: %d stations from %d file(s)\n", qPrintable(target), stations, int(files.size()));
    return stations == written ? 0 : fail(QStringLiteral("%1 stations written, %2 in the collection")
                                             .arg(written)
                                             .arg(stations));
}
