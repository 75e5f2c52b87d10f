#include "manager/RCollectionManager.h"

#include "collection/AccessLock.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collection/RCollectionInventory.h"
#include "dialogs/variables/DlgCollProperties.h"
#include "dialogs/variables/DlgVarListEditor.h"
#include "import/RImporter.h"
#include "import/RSpreadSheetFileReader.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "maps/RMapWindow.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RFileType.h"
#include "util/RMessageList.h"
#include "util/TextFiles.h"
#include "util/XmlHelpers.h"
#include "util/host/RMainWindowServices.h"
#include "util/host/RWindowServices.h"
#include "views/RView.h"
#include "views/RViewDoc.h"
#include "views/RViewHistory.h"
#include "ui/DlgSelectItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {

QString displayPath(const QString& path)
{
    return RFileType::isURL(path) ? path : QDir::toNativeSeparators(path);
}

AppStatus::ID appStatus()
{
    return *AppStatus::instance();
}

} // namespace

RCollectionManager::RCollectionManager(RMainWindowServices* mainWindow)
    : mainWindow(mainWindow), headless(mainWindow ? nullptr : new RMainWindowServices)
{
    setCollectionTemplateTitles();
}

RCollectionManager::~RCollectionManager()
{
    closeCollection(true, true);
    // A collection without current view is not closed above.
    qDeleteAll(views);
    views.clear();
    deleteCollection();
}

void RCollectionManager::deleteCollection()
{
    // The importer lets go of the collection while it exists, finishing nothing.
    if (ncImporter)
        ncImporter->closeImportEnvironment(true, true);
    delete current;
    current = nullptr;
    ncImporter.reset();
}

RMainWindowServices* RCollectionManager::window() const
{
    return mainWindow ? mainWindow : headless.get();
}

RProgress* RCollectionManager::progress() const
{
    return mainWindow ? mainWindow->progressReporter() : nullptr;
}

void RCollectionManager::setCollectionTemplateTitles()
{
    templateTitles = {
        {0, QStringLiteral("Use .txt, .qel, .var or other file as template")},
        {1, QStringLiteral("User specifies variables manually")},
        {2, QStringLiteral("Argo Profile")},
        {3, QStringLiteral("Argo Profile (including intermediate variables)")},
        {4, QStringLiteral("Argo Trajectory")},
        {6, QStringLiteral("GOCD (Global Ocean Currents Data)")},
        {7, QStringLiteral("GOSUD (Global Ocean Surface Underway Data)")},
        {9, QStringLiteral("GTSPP (Global Temperature-Salinity Profile Program)")},
        {10, QStringLiteral("Medatlas Profile")},
        {11, QStringLiteral("Medatlas Time Series")},
        {12, QStringLiteral("NODC SD2")},
        {13, QStringLiteral("WOCE ADCP")},
        {14, QStringLiteral("WOCE Current Meter")},
        {15, QStringLiteral("WOCE Sea Level")},
        {16, QStringLiteral("WOCE Subsurface Float")},
        {17, QStringLiteral("WOCE Surface Velocity")},
        {18, QStringLiteral("WOCE WHP Bottle")},
        {19, QStringLiteral("WOCE WHP CTD")},
        {20, QStringLiteral("World Ocean Database")},
    };
}

QString RCollectionManager::collectionTemplateTitle(int templateId) const
{
    return templateTitles.value(templateId);
}

bool RCollectionManager::isCollectionOpen() const
{
    return current && current->isOpen();
}

bool RCollectionManager::isCollectionRemote() const
{
    const NetCdfEngine* reader = current ? current->ncFileReader() : nullptr;
    return reader && reader->isRemoteFile();
}

bool RCollectionManager::isPoorlySorted(double sortingState, double storageState)
{
    return sortingState > 1.5 || storageState > 1.5;
}

QString RCollectionManager::userTemplateDirectory() const
{
    return window()->userDirectory() + QStringLiteral("templates/collections/");
}

QString RCollectionManager::newAppFile()
{
    RMainWindowServices* w = window();
    const QString defaultName
        = QStringLiteral("QEL_COLLECTION_(") + currentDateTimeAsFileNamePart() + QLatin1Char(')');
    // Changes of the other views are offered for saving first; Cancel keeps the collection open.
    if (!offerOtherViewsSave(QStringLiteral("Closing collection...")))
        return QString();
    closeCollection(true, true);

    QString path = defaultName;
    if (!getFileNameDlg(w, QStringLiteral("Create New Collection"), 3, QStringLiteral("Collection Files (*.qel)"),
                        w->mostRecentCollectionPath(), path, false, QString()))
        return QString();
    validateFilePath(path);

    QStringList choices;
    QList<int> templateIds;
    for (auto it = templateTitles.cbegin(); it != templateTitles.cend(); ++it) {
        choices << it.value();
        templateIds << it.key();
    }
    const int standardSeparator = 2;
    choices.insert(standardSeparator, QStringLiteral("------standard templates------------"));
    templateIds.insert(standardSeparator, -1);
    const int standardCount = choices.size();
    const QString userTemplates = userTemplateDirectory();
    const QFileInfoList userFiles
        = QDir(userTemplates).entryInfoList({QStringLiteral("*.qel")}, QDir::Files, QDir::Name);
    if (!userFiles.isEmpty()) {
        choices << QStringLiteral("------user templates-----------------");
        for (const QFileInfo& file : userFiles)
            choices << file.completeBaseName();
    }

    int row = 0;
    bool customize = true;
    DlgSelectCollectionTemplate choice(w->mainWidget(), choices, &row, &customize);
    if (choice.exec() != QDialog::Accepted || row < 0 || row >= choices.size() || row == standardSeparator
        || row == standardCount)
        return QString();

    QEL::Status status = QEL::NoErr;
    if (row == 0) {
        status = createCollectionByFileTemplate(path, customize);
    } else if (row < standardCount) {
        QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(templateIds.at(row));
        status = createCollection(path, &info, customize);
    } else {
        status = createCollectionByUserTemplate(path, userTemplates + choices.at(row), customize);
    }
    if (status != QEL::NoErr) {
        w->errorMessageBox(status, QStringLiteral("New Collection"), path);
        return QString();
    }
    return path;
}

QEL::Status RCollectionManager::createCollection(QString& path, QELCollectionInfo* info, bool customize)
{
    if (!info || !info->isValid())
        return QEL::CollCreateErr;
    if (path.isEmpty())
        return QEL::BadParameter;
    RMainWindowServices* w = window();
    if (!path.endsWith(QStringLiteral(".qel")))
        path += QStringLiteral(".qel");

    if (QFileInfo::exists(path)) {
        const QString shown = shortPath(path, 60, true);
        if (QELCollection::isInUse(path)) {
            messageBox(w, QStringLiteral("Create Collection"),
                       QStringLiteral("Collection %1\nis in use!\n\nImport will be aborted.").arg(shown), QString(),
                       RMainWindowServices::Warning);
            return QEL::UserAbort;
        }
        // In batch mode the existing collection is replaced unasked.
        if (!w->isBatchMode()) {
            const int answer = yesNoQuery(
                w, QStringLiteral("Create Collection"),
                QStringLiteral("Collection %1\nalready exists! Delete it?\n\nPress \"Yes\" to delete the existing "
                               "collection, \"No\" to proceed with an automatically generated unique name or "
                               "\"Cancel\" to abort.")
                    .arg(shown),
                RMainWindowServices::Yes, true);
            if (answer == RMainWindowServices::Cancel)
                return QEL::UserAbort;
            if (answer == RMainWindowServices::No)
                path = uniqueFileName(path);
        }
    }

    if (customize && !w->isBatchMode()) {
        int change = 0;
        DlgVarListEditor metaEditor(w, nullptr, QStringLiteral("Meta Variables"), &change, info->metaVarsPtr());
        if (metaEditor.exec() != 1)
            return QEL::UserAbort;
        change = 0;
        DlgVarListEditor dataEditor(w, nullptr, QStringLiteral("Data Variables"), &change, info->dataVarsPtr());
        if (dataEditor.exec() != 1)
            return QEL::UserAbort;
        // The associations point at data variables by position and by their meaning.
        if (change != 0)
            info->clearKeyVarAssocs();
        DlgCollProperties properties(w->mainWidget(), *info, true);
        if (properties.exec() != 1)
            return QEL::UserAbort;
    }

    RCollection made(path, QString(), nullptr);
    return made.createCollection(*info);
}

QEL::Status RCollectionManager::createCollectionByCollectionTemplate(QString& path, CollectionTemplate templateId,
                                                                      bool customize)
{
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFor(templateId);
    return createCollection(path, &info, customize);
}

QEL::Status RCollectionManager::createCollectionByFileTemplate(QString& path, bool customize)
{
    RMainWindowServices* w = window();
    QString templatePath;
    if (!getFileNameDlg(w, QStringLiteral("Select Template File"), 0,
                        QStringLiteral("Supported Files (*.txt *.qel *.var);;All Files (*)"), path, templatePath, false,
                        QString()))
        return QEL::UserAbort;
    const QString suffix = QFileInfo(templatePath).suffix().toLower();
    if (suffix == QLatin1String("qel") || suffix == QLatin1String("var")) {
        QELCollectionInfo info = RCollectionTemplates::collectionInfoFrom(templatePath);
        return createCollection(path, &info, customize);
    }

    QString readPath;
    if (getEOLFileFormat(templatePath) == QEL::EOLCR) {
        QString dir;
        QString name;
        decomposePath(templatePath, dir, name);
        // Never over a file of the user's.
        readPath = uniqueFileName(dir + QLatin1Char('_') + name);
        if (!convertEOLFileFormat(readPath, templatePath, 2))
            return QEL::CollCreateErr;
    }
    RMessageList messages;
    RImporter importer(w, RImporter::SpreadsheetAction, QString());
    RSpreadSheetFileReader reader(&importer, templatePath, readPath);
    bool confirmed = false;
    if (!reader.analyzeImportFile(&messages, true, true, w->isBatchMode(), confirmed))
        return QEL::CollCreateErr;
    QELCollectionInfo* read = reader.collectionInfoFromImportFile();
    if (!read)
        return QEL::CollCreateErr;
    QELCollectionInfo info(*read);
    return createCollection(path, &info, customize);
}

QEL::Status RCollectionManager::createCollectionByTemplateCollection(QString& path, const QString& templatePath,
                                                                      bool customize)
{
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFrom(templatePath);
    return createCollection(path, &info, customize);
}

QEL::Status RCollectionManager::createCollectionByUserTemplate(QString& path, const QString& templatePath,
                                                                bool customize)
{
    QELCollectionInfo info = RCollectionTemplates::collectionInfoFrom(templatePath + QStringLiteral(".qel"));
    {
        RKeyVarInfo keys(templatePath + QStringLiteral(".kvs"), info.dataVarCount());
        info.setKeyVarAssocs(keys.keyVarIDMap());
        // Writes only what loading changed.
        keys.save();
    }
    return createCollection(path, &info, customize);
}

bool RCollectionManager::offerOtherViewsSave(const QString& title)
{
    RMainWindowServices* w = window();
    if (w->isBatchMode())
        return true;
    const QStringList others = modifiedViewNames(true);
    if (others.isEmpty())
        return true;
    const int answer = w->yesNoQueryViewSave(others, title);
    if (answer == RMainWindowServices::Cancel)
        return false;
    if (answer == RMainWindowServices::Yes) {
        for (const QString& name : others)
            RViewDoc::saveView(view(name), false, false, false, false);
    }
    return true;
}

bool RCollectionManager::openCollection(const QString& path, const QString& viewSpecification,
                                        QEL::AccessMode mode)
{
    RMainWindowServices* w = window();
    const RFileType kind(path);
    const bool url = RFileType::isURL(path);
    const bool netCdf = kind.isNetCDF();
    const QString shortened = shortPath(path, 90, true);
    if (!url && !QFileInfo(path).isFile()) {
        messageBox(w, QStringLiteral("File Open"), QStringLiteral("Collection file does not exist!"), shortened,
                   RMainWindowServices::Warning);
        return false;
    }
    if (!kind.isCollection() && !netCdf) {
        messageBox(w, QStringLiteral("File Open"), QStringLiteral("Don't know how to handle file!"), shortened,
                   RMainWindowServices::Warning);
        return false;
    }
    // Changes in the other views are never dropped unasked.
    if (!offerOtherViewsSave(QStringLiteral("Opening collection...")))
        return false;

    QString viewSpec = viewSpecification;
    bool rememberView = true;
    if (netCdf && current && current->filePath() == path) {
        // The emulation is chosen anew: the current view is offered for saving and forgotten.
        if (RView* v = currView) {
            RViewDoc::saveView(v, false, true, true, true);
            v->setModified(false);
        }
        viewSpec.clear();
        rememberView = false;
    }
    closeCollection(true, rememberView);

    const QString shown = displayPath(path);
    const QString logText = QStringLiteral("Opening ") + shown;
    RBusyIndication busy(w->windowServices(),
                         QStringLiteral("Opening ") + shortPath(shown, 90, !url) + QStringLiteral(" ..."), false);

    current = new RCollection(path, w->userDirectory(), progress());
    QEL::Status status = QEL::NoErr;
    // Why the opening failed, when it is known.
    QString reason;
    if (current->isPasswordProtected()) {
        QString password;
        // The password goes to the collection only.
        if (getTextDlg(w, QStringLiteral("Collection is password protected"),
                       QStringLiteral("Enter Password:") + QString(6, QLatin1Char('\t')), &password, 2)) {
            status = current->open(mode, password);
            if (status == QEL::CollOpenErr && !current->acceptsPassword(password))
                reason = QStringLiteral("Wrong password.");
        } else {
            status = QEL::CollOpenErr;
            reason = w->isBatchMode()
                ? QStringLiteral("The collection is password protected, and a command file cannot give a password.")
                : QStringLiteral("The collection is password protected, and no password was given.");
        }
    } else {
        status = current->open(mode, QString());
    }
    bool markModified = false;
    if (status != QEL::CollOpenErr && netCdf && !current->isOpen()) {
        ncImporter = makeNetCdfImporter ? makeNetCdfImporter(w)
                                        : std::make_unique<RImporter>(w, RImporter::NetCdfAction);
        bool wizardUsed = false;
        if (ncImporter && ncImporter->openNetCdfFile(path, current, viewSpec, rememberView, wizardUsed)) {
            // The importer stays attached as the collection's netCDF engine.
            markModified = wizardUsed;
        } else {
            status = QEL::CollOpenErr;
        }
    }

    if ((status != QEL::NoErr && status != QEL::CollReadOnly) || !current->isOpen()) {
        if (status == QEL::NoErr || status == QEL::CollReadOnly)
            status = QEL::CollOpenErr;
        if (reason.isEmpty() && status == QEL::CollOpenErr && !url) {
            const QStringList holders = AccessLock::lockHolders(current->baseDir());
            if (!holders.isEmpty())
                reason = QStringLiteral("The collection is locked by another run of the program (%1).")
                             .arg(holders.join(QStringLiteral(", ")));
        }
        if (reason.isEmpty())
            w->errorMessageBox(status, QStringLiteral("Opening collection"), path);
        else
            messageBox(w, QStringLiteral("Opening collection"),
                       QStringLiteral("Collection  %1\ncould not be opened!\n\nReason: %2").arg(shortened, reason),
                       QString(), RMainWindowServices::Warning);
        w->setStartScreen(current);
        deleteCollection();
        w->appendLogRecord(0, logText);
        return false;
    }

    QString titleName = url ? current->pathName() : QDir::toNativeSeparators(current->pathName());
    if (netCdf)
        titleName += QLatin1Char('.') + QFileInfo(path).suffix();
    w->setWindowTitle(QCoreApplication::applicationName() + QStringLiteral(" - ") + titleName);
    w->setSBaccessPane(status == QEL::CollReadOnly ? QEL::ReadOnly : QEL::ReadWrite, 1);
    w->addToRecent(current->filePath());

    current->loadCollectionInventory(false, true);
    const RCollectionInventory* inventory = current->collectionInventory();
    if (inventory && inventory->isLoaded() && isPoorlySorted(inventory->sortingState(), inventory->storageState())) {
        const int answer = yesNoQuery(w, QStringLiteral("Data Poorly Sorted"),
                                      QStringLiteral("Use option <b>Collection>Sort and Condense</b> to improve "
                                                     "performance!\n\nPerform Sort and Condense now?"),
                                      RMainWindowServices::No, true);
        if (answer == RMainWindowServices::Yes) {
            const QEL::Status sorted = current->sortCondense(
                CBFunctor1wRet<QString, bool>([w](QString text) { return w->collDel(text); }));
            if (sorted == QEL::NoErr)
                current->loadCollectionInventory(false, true);
            else if (sorted == QEL::CollNotSorted)
                messageBox(w, QStringLiteral("Sorting and condensing"),
                           QStringLiteral("Collection could not be sorted! Original source collection will be kept."),
                           QString(), RMainWindowServices::Warning);
        }
    }
    if (appStatus() == AppStatus::NoCollection)
        w->setAppStatus(AppStatus::Ready, QString());

    auto* first = new RView(w, current, viewSpec);
    // A view restored from its tilde copy comes modified; registering marks it unmodified.
    markModified = markModified || first->modified;
    w->setCollectionScreen(current, first);
    // A window that shows no tabs leaves the registration to the manager.
    if (!views.values().contains(first))
        appendView(first, first->fileName());
    if (markModified && currView)
        currView->setModified(true);
    w->appendLogRecord(1, logText);
    return true;
}

bool RCollectionManager::closeCollection(bool doNotAsk, bool rememberView)
{
    if (!current || !currView)
        return true;
    RMainWindowServices* w = window();
    const QStringList others = modifiedViewNames(true);
    bool saveOthers = false;
    if (!doNotAsk && !others.isEmpty()) {
        const int answer = w->yesNoQueryViewSave(others, QStringLiteral("Closing collection..."));
        if (answer == RMainWindowServices::Cancel)
            return false;
        saveOthers = answer == RMainWindowServices::Yes;
    }
    RViewDoc::saveView(currView, true, false, rememberView && !currViewName.startsWith(QLatin1Char('.')), true);
    while (!views.isEmpty()) {
        const QString name = views.firstKey();
        if (saveOthers && others.contains(name))
            RViewDoc::saveView(views.first(), false, false, false, false);
        closeView(name);
    }
    currView = nullptr;
    currViewName.clear();
    w->setStartScreen(current);
    RBusyIndication busy(w->windowServices(), QStringLiteral("Closing collection"), false);
    deleteCollection();
    w->clearSBPanes();
    if (appStatus() == AppStatus::Ready) {
        w->setAppStatus(AppStatus::NoCollection, QString());
    } else {
        w->enableActionStatusChanged(int(appStatus()));
        // The start screen showed its hint before the panes were cleared.
        if (appStatus() == AppStatus::NoCollection)
            w->setAppStatus(AppStatus::NoCollection, QString());
    }
    return true;
}

QEL::Status RCollectionManager::closeAndRemoveCollection()
{
    if (!current)
        return QEL::NoErr;
    const QString path = current->filePath();
    if (currView)
        currView->setModified(false);
    closeCollection(true, false);
    // Without a current view the collection was not closed above.
    if (current) {
        qDeleteAll(views);
        views.clear();
        deleteCollection();
    }
    return RCollection::removeCollection(path, true);
}

bool RCollectionManager::openDataFile(const QString& path)
{
    RMainWindowServices* w = window();
    const QString shortened = shortPath(path, 90, true);
    if (!QFileInfo(path).isFile()) {
        messageBox(w, QStringLiteral("File Open"), QStringLiteral("Data File does not exist!"), shortened,
                   RMainWindowServices::Warning);
        return false;
    }
    const int action = RImporter::importActionForFileType(RFileType(path));
    if (action == -1) {
        messageBox(w, QStringLiteral("File Open"), QStringLiteral("Don't know how to handle file!"), shortened,
                   RMainWindowServices::Warning);
        return false;
    }
    {
        RImporter importer(w, action);
        importer.importData(path);
    }
    return isCollectionOpen();
}

RView* RCollectionManager::appendView(const QString& viewSpecification, const QString& tabName, bool noDerivation)
{
    const RViewDoc::ViewTemplateID layout = RViewDoc::viewTemplateID(viewSpecification);
    RView* made = nullptr;
    if (!noDerivation && layout != RViewDoc::InvalidViewTemplate && currView)
        made = new RView(currView, layout);
    else
        made = new RView(window(), current, viewSpecification);
    return appendView(made, tabName);
}

RView* RCollectionManager::appendView(RView* v, const QString& tabName)
{
    QString name = tabName;
    if (v) {
        v->setModified(false);
        name = uniqueViewName(v, tabName);
    } else {
        name = uniqueString(tabName, window()->tabTexts());
    }
    // Only an empty name can be taken twice; the view it named is unreachable from then on.
    RView* replaced = views.value(name, nullptr);
    if (replaced && replaced != v) {
        if (replaced == currView) {
            currView = nullptr;
            currViewName.clear();
        }
        delete replaced;
    }
    views.insert(name, v);
    window()->addTab(name);
    if (!v)
        return currView;
    return selectView(name);
}

QString RCollectionManager::uniqueViewName(RView* v, const QString& wantedName)
{
    const QString name = wantedName.isEmpty() ? wantedName : uniqueString(wantedName, window()->tabTexts());
    if (v) {
        QString dir = QFileInfo(v->filePath).path();
        if (v->filePath.isEmpty() || dir == QLatin1String("."))
            dir = current ? current->viewsDir() : QString();
        if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
        v->filePath = QStringLiteral("%1%2.xview").arg(dir, name);
    }
    return name;
}

RView* RCollectionManager::selectView(const QString& tabName)
{
    RMainWindowServices* w = window();
    if (currView && tabName == currViewName) {
        w->updateCurrentViewControls(currView);
        return currView;
    }
    RView* v = views.value(tabName, nullptr);
    if (!v)
        return nullptr;
    currView = v;
    currViewName = tabName;
    lendCurrentDerivedVarSet();
    w->setCurrentTab(tabName);
    w->updateDockLists();
    w->drawCanvas(true, 0);
    w->updateCurrentViewControls(v);
    if (v->history)
        v->history->setupUndoRedoMenus();
    return v;
}

bool RCollectionManager::closeView(const QString& tabName)
{
    RMainWindowServices* w = window();
    if (w->tabIndexOf(tabName) >= 0)
        w->removeTab(tabName);
    if (!views.contains(tabName))
        return false;
    RView* v = views.take(tabName);
    // A tab without view (the importer's) is no view: the current one stays.
    if (!v)
        return true;
    const bool wasCurrent = v == currView;
    currView = nullptr;
    currViewName.clear();
    delete v;
    if (wasCurrent) {
        for (auto it = views.cbegin(); it != views.cend(); ++it) {
            if (it.value()) {
                selectView(it.key());
                break;
            }
        }
    }
    return true;
}

QStringList RCollectionManager::modifiedViewNames(bool excludeCurrent) const
{
    QStringList names;
    for (auto it = views.cbegin(); it != views.cend(); ++it) {
        if (!it.value() || !it.value()->modified)
            continue;
        if (excludeCurrent && it.key() == currViewName)
            continue;
        names << it.key();
    }
    return names;
}

void RCollectionManager::updateViewName(RView* v, const QString& oldName)
{
    if (!v || views.value(oldName, nullptr) != v)
        return;
    const QString wanted = v->fileName();
    if (wanted == oldName)
        return;
    // Unique against the other tabs, so that no view is lost under a name taken twice.
    QStringList others = window()->tabTexts();
    others.removeOne(oldName);
    const QString name = wanted.isEmpty() ? wanted : uniqueString(wanted, others);
    if (name != wanted) {
        const QString dir = QFileInfo(v->filePath).path() + QLatin1Char('/');
        v->filePath = QStringLiteral("%1%2.xview").arg(dir, name);
    }
    views.remove(oldName);
    views.insert(name, v);
    window()->renameTab(oldName, name);
    if (v == currView)
        currViewName = name;
}

void RCollectionManager::saveCurrentViewAs(QString& path)
{
    RView* v = currView;
    if (!v)
        return;
    RMainWindowServices* w = window();
    const AppStatus::ID before = appStatus();
    w->setAppStatus(AppStatus::Working, QString());
    QString target = path;
    // The name is made unique before writing, so that another view's file is never overwritten.
    const QString wanted = QFileInfo(target).completeBaseName();
    QStringList others = w->tabTexts();
    others.removeOne(currViewName);
    const QString name = uniqueString(wanted, others);
    if (name != wanted) {
        const QFileInfo info(target);
        const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
        target = info.path() + QLatin1Char('/') + name + suffix;
    }
    QString failure;
    if (!v->saveView(target, true, &failure)) {
        // The view stays modified, its file as it was.
        RViewDoc::reportSaveFailure(w, QStringLiteral("Save View"), target, failure);
    } else {
        path = target;
        if (current && current->keyVarInfo())
            current->keyVarInfo()->save();
        if (v->fileName() != currViewName) {
            const QString oldName = currViewName;
            views.remove(oldName);
            views.insert(v->fileName(), v);
            w->renameTab(oldName, v->fileName());
            currViewName = v->fileName();
        }
    }
    w->setAppStatus(int(before), QString());
    w->updateCurrentViewControls(v);
}

void RCollectionManager::loadViews()
{
    if (!current)
        return;
    RMainWindowServices* w = window();
    const QStringList chosen
        = getOpenFileNamesDlg(w, QStringLiteral("Select View(s)"), current->viewsDir(),
                              QStringLiteral("QEL Views (*.xview *.cfg)"), QString(), w->sideBarUrlList());
    if (chosen.isEmpty())
        return;
    if (current->format() == NETCDF) {
        // The view file carries the emulation: the collection opens anew with the first one.
        const QString path = current->filePath();
        if (!offerOtherViewsSave(QStringLiteral("Loading views...")))
            return;
        closeCollection(true, true);
        openCollection(path, chosen.first(), QEL::ReadWrite);
        return;
    }
    for (const QString& file : chosen)
        appendView(file, QFileInfo(file).completeBaseName(), false);
}

void RCollectionManager::reloadViews(int mapAction, int windowAction, RDataWindow::WindowScope scope,
                                     const RVarIdentifier& variable)
{
    RMainWindowServices* w = window();
    const bool wasBatch = w->isBatchMode();
    w->setBatchMode(true);
    const QString remembered = currViewName;
    currViewName.clear();
    currView = nullptr;
    for (auto it = views.cbegin(); it != views.cend(); ++it) {
        RView* v = it.value();
        if (!v)
            continue;
        if (mapAction >= 0 && v->mapWin)
            v->mapWin->setToDo(static_cast<RMapWindow::MapAction>(mapAction));
        if (windowAction >= 0)
            v->dwRequest(static_cast<RDataWindow::WindowAction>(windowAction), scope, variable);
        selectView(it.key());
    }
    if (!remembered.isEmpty())
        selectView(remembered);
    w->setBatchMode(wasBatch);
}

int RCollectionManager::inheritViewFilesFrom(const QString& otherCollectionPath)
{
    if (!current)
        return 0;
    RMainWindowServices* w = window();
    RCollection other(otherCollectionPath, w->userDirectory(), nullptr);
    if (other.open(QEL::ReadOnly, QString()) == QEL::CollOpenErr)
        return 0;
    const QStringList chosen
        = getOpenFileNamesDlg(w, QStringLiteral("Select View File(s)"), other.viewsDir(),
                              QStringLiteral("QEL Views (*.xview)"), QString(), w->sideBarUrlList());
    int count = 0;
    for (const QString& file : chosen) {
        RView moved(w, &other, file);
        if (!moved.changeCollectionTo(current))
            continue;
        QString target = current->viewsDir() + moved.fileName() + QStringLiteral(".xview");
        if (moved.saveView(target, true))
            ++count;
    }
    lendCurrentDerivedVarSet();
    if (count > 0)
        messageBox(w, QStringLiteral("Inherit View Files..."),
                   countInfoString(count, chosen.size(), QStringLiteral("selected view files inherited from")),
                   shortPath(otherCollectionPath, 90, true), RMainWindowServices::Information);
    other.close();
    return count;
}

void RCollectionManager::setCollectionNameInViewFiles(const QStringList& viewFiles, const QString& collectionPath)
{
    const QString name = QFileInfo(collectionPath).completeBaseName();
    for (const QString& path : viewFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QDomDocument document;
        const bool parsed
            = setBoundedDomContent(document, file.readAll()) && !document.isNull() && !document.documentElement().isNull();
        file.close();
        if (!parsed)
            continue;
        document.documentElement().setAttribute(QStringLiteral("collection"), name);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            continue;
        QTextStream stream(&file);
        document.save(stream, 0);
        file.close();
    }
}

void RCollectionManager::lendCurrentDerivedVarSet()
{
    if (currView && currView->collection)
        currView->collection->setDerivedVarSet(currView->drvdVarSet);
}

void RCollectionManager::onCanvasSizeChanged(int newWidth, int newHeight)
{
    for (RView* v : qAsConst(views))
        if (v)
            v->onCanvasSizeChanged(newWidth, newHeight);
}
