#include "manager/RCollectionManager.h"

#include "collops/RCollection.h"
#include "drawing/RDrawingSurface.h"
#include "util/FilePaths.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QChar>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QChar ellipsis(0x2026);

// The user's name made valid, with the extension the command writes.
QString validTarget(QString path, const QString& extension)
{
    validateFilePath(path);
    return path + extension;
}

// The canvas shows no picture while the collection's files move.
class PaintingSuspended
{
public:
    explicit PaintingSuspended(RMainWindowServices* window) : surface(window->canvas())
    {
        set(false);
    }
    ~PaintingSuspended() { set(true); }
    PaintingSuspended(const PaintingSuspended&) = delete;
    PaintingSuspended& operator=(const PaintingSuspended&) = delete;

private:
    void set(bool on)
    {
        if (!surface)
            return;
        surface->paintingEnabled = on;
        surface->refresh();
    }
    RDrawingSurface* surface;
};

} // namespace

void RCollectionManager::adoptVariableProperties(const QList<QELVariable*>* metaVars,
                                                 const QList<QELVariable*>* dataVars)
{
    // Ids are the positions the storage reads by and stay whatever the lists carry.
    const auto adopt = [](QELVariable* own, const QELVariable* other) {
        if (!own || !other)
            return;
        const int id = own->varID();
        own->setProperties(*other);
        own->setVarID(id);
    };
    if (metaVars)
        for (int i = 0, n = std::min(current->metaVarCount(), int(metaVars->size())); i < n; ++i)
            adopt(current->metaVar(i), metaVars->at(i));
    if (dataVars)
        for (const QELVariable* v : *dataVars)
            if (v)
                adopt(current->QELCollection::dataVar(v->varID()), v);
}

void RCollectionManager::saveCurrentViewBeforeFileWork()
{
    if (currView)
        RViewDoc::saveView(currView, true, false, true, true);
}

bool RCollectionManager::copyCollection()
{
    if (!current)
        return false;
    RMainWindowServices* w = window();
    const QString extension = current->extension();
    QString path = QStringLiteral("copy_of_") + current->name() + extension;
    if (!w->getFileNameDlg(QStringLiteral("Select Target Collection Name") + ellipsis, 3,
                           QStringLiteral("Collection Files (*%1)").arg(extension), current->rootDir(), path, false,
                           QString()))
        return false;
    const QString target = validTarget(path, extension);
    if (QFileInfo::exists(target) && !w->confirmFileOverWrite(target))
        return false;
    saveCurrentViewBeforeFileWork();
    QStringList viewFiles;
    if (!current->copy(target, viewFiles, progress())) {
        w->errorMessageBox(QEL::CollCopyErr, QStringLiteral("Collection Copy"), target);
        return false;
    }
    setCollectionNameInViewFiles(viewFiles, target);
    return true;
}

bool RCollectionManager::renameCollection()
{
    if (!current)
        return false;
    RMainWindowServices* w = window();
    const QString oldPath = current->filePath();
    // The collection closes: changes in the other views are never dropped unasked.
    if (!offerOtherViewsSave(QStringLiteral("Renaming collection...")))
        return false;
    const QString extension = current->extension();
    QString path = QStringLiteral("renamed_") + current->name() + extension;
    if (!w->getFileNameDlg(QStringLiteral("Select New Collection Name") + ellipsis, 3,
                           QStringLiteral("Collection Files (*%1)").arg(extension), current->rootDir(), path, false,
                           QString()))
        return false;
    const QString target = validTarget(path, extension);
    if (QFileInfo::exists(target) && !w->confirmFileOverWrite(target))
        return false;
    saveCurrentViewBeforeFileWork();

    PaintingSuspended suspended(w);
    QString viewPath = currView ? currView->filePath : QString();
    QStringList viewFiles;
    if (!current->rename(target, viewPath, viewFiles)) {
        closeCollection(true, false);
        openCollection(oldPath, QString(), QEL::ReadWrite);
        w->errorMessageBox(QEL::CollRenameErr, QStringLiteral("Collection Renaming"), target);
        return false;
    }
    setCollectionNameInViewFiles(viewFiles, target);
    if (currView)
        currView->filePath = viewPath;
    closeCollection(true, true);
    if (!openCollection(target, QString(), QEL::ReadWrite))
        return true;
    current->writeLogRecord(QStringLiteral("RENAMECOLLECTION"), QStringLiteral("%1 -> %2").arg(oldPath, target));
    return true;
}

bool RCollectionManager::packageCollection()
{
    if (!current)
        return false;
    RMainWindowServices* w = window();
    const QString zip = QStringLiteral(".zip");
    QString path = QStringLiteral("%1_%2%3").arg(current->name(), currentDateTimeAsFileNamePart(), zip);
    if (!w->getFileNameDlg(QStringLiteral("Select Package Name") + ellipsis, 3, QStringLiteral("ZIP Files (*zip)"),
                           current->rootDir(), path, false, QString()))
        return false;
    const QString target = validTarget(path, zip);
    if (QFileInfo::exists(target) && !w->confirmFileOverWrite(target))
        return false;
    saveCurrentViewBeforeFileWork();
    const QEL::Status status = current->package(target, progress());
    w->errorMessageBox(status, QStringLiteral("Collection Package"), target);
    return status == QEL::NoErr;
}

bool RCollectionManager::convertCollection(QList<QELVariable*>* metaVars, QList<QELVariable*>* dataVars,
                                           QELCollection::DataField dataField, QELCollection::DataType dataType,
                                           int primaryVarIndex, bool rewrite)
{
    if (!current)
        return false;
    RMainWindowServices* w = window();
    const bool netCdf = current->format() == NETCDF;
    const bool rewrites = rewrite && !netCdf;
    if (rewrites) {
        // The rewritten collection is opened anew: the other views are offered for saving first.
        if (!offerOtherViewsSave(QStringLiteral("Converting collection...")))
            return false;
        const int answer = yesNoQuery(
            w, QStringLiteral("Confirm Change of Variables"),
            QStringLiteral("Really want to change the collection variables and re-write the collection?"), nullptr,
            RMainWindowServices::Yes, true);
        if (answer != RMainWindowServices::Yes)
            return false;
        saveCurrentViewBeforeFileWork();
    }
    const QString path = current->filePath();
    if (netCdf) {
        // Nothing is written: the properties change in memory and the view's emulation keeps them.
        adoptVariableProperties(metaVars, dataVars);
        current->setGeneralProperties(dataField, dataType);
        if (currView)
            currView->setModified(true);
        return true;
    }
    const QEL::Status status
        = current->convertCollection(metaVars, dataVars, dataField, dataType, primaryVarIndex, rewrite);
    if (status != QEL::NoErr) {
        w->errorMessageBox(status, QStringLiteral("Collection conversion"), path);
        return false;
    }
    if (!rewrites)
        return true;
    closeCollection(true, true);
    return openCollection(path, QString(), QEL::ReadWrite);
}
