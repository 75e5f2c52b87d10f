/*
 * Sets up one netCDF file for use with a given collection. Once the reader has accepted the file,
 * an emulation is sought in three steps: the file named by the caller or the last view, then one
 * of the saved views picked by the user, and at last the wizard. The first that works attaches
 * this importer to the collection and ends the search.
 */
#include "import/RImporter.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/DlgSelectNcEmulation.h"
#include "import/netcdf/RNetCdfFileReader.h"

#include <QDir>
#include <QFileInfo>

// Null when there is no current reader or it is of another kind.
NetCdfEngine* RImporter::currentNetCdfEngine() const
{
    return dynamic_cast<RNetCdfFileReader*>(currentReader);
}

bool RImporter::openNetCdfFile(const QString& filePath, RCollection* collection, QString& emulationFile,
                               bool useLastView, bool& wizardUsed)
{
    wizardUsed = false;
    if (!collection)
        return false;
    RFileReader* reader = createFileReader(filePath, QString());
    auto* ncReader = dynamic_cast<RNetCdfFileReader*>(reader);
    if (!ncReader) {
        delete reader;
        return false;
    }
    currentReader = reader;
    // From here on the list holds the reader, so the failures below do not delete it.
    readerList.append(reader);
    bool confirmed = false;
    if (!reader->analyzeImportFile(&messages, true, false, false, confirmed))
        return false;

    auto* source = new QELCollectionInfo(RMetaVarInfoSet::mandatoryMetaVars(NETCDF), QELVarPtrList(), 0, {},
                                         QELCollection::DataField(0), QELCollection::DataType(0),
                                         QELQualityFlagSet::QFSetID(0), QELQualityFlagSet::QFSetID(0));
    sourceInfos.append(source);
    currentSourceInfo = source;
    target = collection;

    // The importer is attached only after the emulation has loaded; each step runs only if the one
    // before succeeded.
    const auto loaded = [&](const QString& path) {
        return !path.isEmpty() && QFileInfo(path).isFile() && ncReader->loadEmulation(path, source)
            && collection->setImporter(this);
    };
    // emulationFile is also a result: the caller gets back the path last tried.
    if (emulationFile.isEmpty() && useLastView)
        emulationFile = collection->lastViewFile();
    if (loaded(emulationFile))
        return true;

    const QStringList views = collection->savedViews();
    if (!views.isEmpty()) {
        const QString viewsDir = collection->viewsDir();
        QString chosen = emulationFile;
        DlgSelectNcEmulation choice(mainWindow, views, viewsDir, &chosen);
        if (choice.exec() == 1 && !chosen.isEmpty()) {
            // The choice may name a file of the views folder alone.
            emulationFile = QFileInfo(chosen).isRelative() ? QDir(viewsDir).filePath(chosen) : chosen;
            if (loaded(emulationFile))
                return true;
        }
    }

    DlgNcEmulation wizard(mainWindow, collection, this);
    if (wizard.exec() == 1 && collection->setImporter(this)) {
        wizardUsed = true;
        return true;
    }
    // The caller drops the collection before it deletes the importer.
    target = nullptr;
    return false;
}
