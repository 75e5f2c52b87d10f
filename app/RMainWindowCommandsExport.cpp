// The Import and Export menus' rows of the command table.

#include "app/RMainWindowCommands.h"

#include "app/RMainWindow.h"
#include "app/RWaitMessage.h"
#include "collops/RCollection.h"
#include "import/RImporter.h"
#include "manager/RCollectionManager.h"
#include "manager/RExportCommand.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

void runImport(RMainWindow& w, int id)
{
    RCollection* collection = w.currentCollection();
    const bool hadCollection = collection != nullptr;
    auto importer = std::make_unique<RImporter>(&w, id);
    const QString key = QStringLiteral("%1_ImportDir").arg(importer->formatName());
    std::unique_ptr<RConfig> settings = hadCollection
        ? collectionSettings(collection)
        : std::make_unique<RConfig>(RMainWindow::settingsFilePath(-1), nullptr, QStringLiteral("Recent"));
    QString dir = settings->getFileEntry(key, hadCollection ? collection->rootDir() : w.userDirectory());
    // The import may close or replace the collection: nothing of it is used afterwards.
    const QStringList files = importer->inquireUserImportFileList(dir);
    if (!files.isEmpty())
        importer->importData(files);
    if (!dir.isEmpty() && QDir(dir).exists()) {
        settings->refresh(QString());
        settings->setEntry(key, dir);
    }
    if (!hadCollection && w.programSettings())
        w.programSettings()->refresh(QString());
    settings.reset();
    importer.reset();
}

// The image formats of the canvas exports, in the order the file dialog offers them. A typed name
// with one of these suffixes keeps it whatever filter is chosen, and the suffix decides the format.
const QStringList imageFormats = {QStringLiteral("PNG"), QStringLiteral("GIF"), QStringLiteral("JPEG"),
                                  QStringLiteral("TIFF"), QStringLiteral("PostScript")};
const QStringList imagePatterns = {QStringLiteral("*.png"), QStringLiteral("*.gif"), QStringLiteral("*.jpg *.jpeg"),
                                   QStringLiteral("*.tif *.tiff"), QStringLiteral("*.ps *.eps")};

// The start folder and extension of an image export: where the last image went, else the
// collection's folder with ".png".
void lastImagePlace(RCollection* collection, const QString& lastFile, QString& startDir, QString& extension)
{
    startDir = collection->rootDir();
    extension = QStringLiteral(".png");
    if (!lastFile.isEmpty()) {
        QString base;
        decomposePathEx(lastFile, startDir, base, extension);
    }
}

// The canvas or the current window as an image, starting where the last image went.
void saveCanvasAs(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    RConfig* program = w.programSettings();
    if (!collection || !view || !program)
        return;
    program->refresh(QStringLiteral("Printing"));
    std::unique_ptr<RConfig> settings = collectionSettings(collection);
    int resolution = program->getIntEntry(QStringLiteral("ImageDPI"), 300);
    const int window = currentWindowId(w);
    QString startDir, extension;
    lastImagePlace(collection, settings->getFileEntry(QStringLiteral("ImageFile")), startDir, extension);
    QString path = view->fileName();
    QString caption = QStringLiteral("Save Canvas as Image");
    if (window >= 0) {
        path += QStringLiteral("_%1").arg(window);
        caption = QStringLiteral("Save Plot as Image");
    }
    if (!w.getFileNameDlg(caption, 3, compositeFileFilter(imageFormats, imagePatterns), startDir, path, true,
                          fileFilterFromExtension(imageFormats, imagePatterns, extension)))
        return;
    QString failure;
    const int status = view->exportGraphics(window, path, resolution, true, false, QString(), &failure);
    if (status == QEL::UserAbort)
        return;
    if (status != QEL::NoErr) {
        RExportCommand::reportFailed(&w, caption, QEL::Status(status), path, failure);
        return;
    }
    messageBox(&w, caption, QStringLiteral("Image written to file."), shortPath(path, 90, true),
               RMainWindowServices::Information);
    program->setEntry(QStringLiteral("ImageDPI"), resolution);
    settings->setEntry(QStringLiteral("ImageFile"), path);
    program->write();
}

// The map window as an interrupted map image with its titles and polar caps.
void saveAsInterruptedMap(RMainWindow& w)
{
    RCollection* collection = w.currentCollection();
    RView* view = w.currentView();
    RConfig* program = w.programSettings();
    if (!collection || !view || !program)
        return;
    program->refresh(QStringLiteral("Printing"));
    std::unique_ptr<RConfig> settings = collectionSettings(collection);
    int resolution = program->getIntEntry(QStringLiteral("ImageDPI"), 300);
    const int window = currentWindowId(w);
    const QString caption = QStringLiteral("Save as Interrupted Map Image");
    QString title = settings->getEntry(QStringLiteral("InterruptedMapTitle"));
    QString label = settings->getEntry(QStringLiteral("InterruptedMapLabel"));
    QString copyright = settings->getEntry(QStringLiteral("InterruptedMapCopyRight"));
    double fontFactor = settings->getFloatEntry(QStringLiteral("InterruptedMapFontFactor"), 1.0);
    bool south = settings->getIntEntry(QStringLiteral("InterruptedMapDoSouthPolar"), 1) != 0;
    bool north = settings->getIntEntry(QStringLiteral("InterruptedMapDoNorthPolar"), 1) != 0;
    QString startDir, extension;
    lastImagePlace(collection, settings->getFileEntry(QStringLiteral("ImageFile")), startDir, extension);
    QString path = QStringLiteral("InterruptedMap_%1_%2").arg(view->fileName()).arg(window);
    if (!w.getFileNameDlg(caption, 3, compositeFileFilter(imageFormats, imagePatterns), startDir, path, true,
                          fileFilterFromExtension(imageFormats, imagePatterns, extension)))
        return;
    // These formats keep no transparency: the option is not offered.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool offered = suffix != QLatin1String("jpg") && suffix != QLatin1String("gif");
    bool transparent = offered;
    if (!w.interruptedMapDlg(&title, &label, &copyright, &fontFactor, &resolution, &south, &north,
                             offered ? &transparent : nullptr))
        return;
    bool written = false;
    QString failure;
    {
        RWaitMessage wait(&w, QStringLiteral("Creating interrupted map image."), false);
        written = view->exportAsInterruptedMap(window, path, title, label, copyright, fontFactor, south, north,
                                               transparent, resolution, &failure);
    }
    if (!written) {
        RExportCommand::reportFailed(&w, caption, QEL::FileWriteErr, path, failure);
        return;
    }
    messageBox(&w, caption, QStringLiteral("Image written to file."), shortPath(path, 90, true),
               RMainWindowServices::Information);
    program->setEntry(QStringLiteral("ImageDPI"), resolution);
    program->write();
    settings->setEntry(QStringLiteral("ImageFile"), path);
    settings->setEntry(QStringLiteral("InterruptedMapTitle"), title);
    settings->setEntry(QStringLiteral("InterruptedMapLabel"), label);
    settings->setEntry(QStringLiteral("InterruptedMapCopyRight"), copyright);
    settings->setEntry(QStringLiteral("InterruptedMapFontFactor"), fontFactor);
    settings->setEntry(QStringLiteral("InterruptedMapDoSouthPolar"), south ? 1 : 0);
    settings->setEntry(QStringLiteral("InterruptedMapDoNorthPolar"), north ? 1 : 0);
}

} // namespace

void addImportExportCommands(RMainWindow& w)
{
    w.setCommandHandler(CommandId::SaveCanvasAs, [&w] { saveCanvasAs(w); });
    w.setCommandHandler(CommandId::SaveAsInterruptedMap, [&w] { saveAsInterruptedMap(w); });
    // The driver table names each format's command; the catalogue test holds them to its rows.
    for (int command : RImporter::importMenuCommands()) {
        const int action = RImporter::importActionForMenuCommand(command);
        w.setCommandHandler(CommandId(command), [&w, action] { runImport(w, action); });
    }

    const auto managed = [&w](auto operation) {
        return [&w, operation] {
            if (RCollectionManager* manager = w.collectionManager())
                operation(manager);
        };
    };
    w.setCommandHandler(CommandId::ExportSpreadsheet,
                        managed([](RCollectionManager* m) { m->exportAsSpreadsheetFile(false); }));
    w.setCommandHandler(CommandId::ExportCollection, managed([](RCollectionManager* m) { m->exportAsCollection(); }));
    w.setCommandHandler(CommandId::ExportNetCdf, managed([](RCollectionManager* m) { m->exportAsNetCDFFile(); }));
    w.setCommandHandler(CommandId::ExportStationMetadata,
                        managed([](RCollectionManager* m) { m->exportAsSpreadsheetFile(true); }));
    w.setCommandHandler(CommandId::ExportStationHistory, managed([](RCollectionManager* m) { m->exportHistory(); }));
    for (CommandId id : {CommandId::ExportWindowData, CommandId::ExportWindowDataAsReference})
        w.setCommandHandler(id, [&w, id] {
            if (RView* view = w.currentView())
                view->exportWindowData(int(id), -1, false);
        });

    w.setCommandHandler(CommandId::ExportIsosurfaceData, [&w] {
        RCollection* collection = w.currentCollection();
        RView* view = w.currentView();
        if (!collection || !view || !view->mapWin)
            return;
        const QString caption = QStringLiteral("Export Isosurface Values to Spreadsheet File ...");
        std::unique_ptr<RConfig> settings = collectionSettings(collection);
        const QString startDir = settings->getFileEntry(QStringLiteral("ExportDir"), collection->rootDir());
        QString path = collection->name() + QStringLiteral("_isosurface_data.txt");
        if (!w.getFileNameDlg(caption, 3, QStringLiteral("Spreadsheet Files (*.txt)"), startDir, path, true, QString()))
            return;
        QString failure;
        view->exportIsosurValuesAsSpreadsheet(path, &view->mapWin->validStations, &failure);
        QString dir, name;
        decomposePath(path, dir, name);
        settings->setEntry(QStringLiteral("ExportDir"), dir);
        if (!failure.isEmpty()) {
            RExportCommand::reportFailed(&w, caption, QEL::FileWriteErr, path, failure);
            return;
        }
        messageBox(&w, caption,
                   QStringLiteral("Isosurface values exported to file:\n\n%1").arg(shortPath(path, 90, true)),
                   QString(), RMainWindowServices::Information);
    });
}
