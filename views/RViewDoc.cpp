#include "views/RViewDoc.h"

#include "util/host/RMainWindowServices.h"
#include "collops/RCollection.h"
#include "manager/RCollectionManager.h"
#include "util/FilePaths.h"
#include "util/RSaveFile.h"
#include "util/XmlHelpers.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <QXmlStreamReader>

namespace {

const QString loadingTitle = QStringLiteral("Loading View") + QChar(0x2026);
const QString fullScreenMapSpec = QStringLiteral("$FullScreenMap$");

QString viewsDirOf(const RView* view)
{
    return view->collection ? view->collection->viewsDir() : QString();
}

void logRecord(const RView* view, int kind, const QString& text)
{
    if (view->mainWindow)
        view->mainWindow->appendLogRecord(kind, text);
}

// View files come from other users: a document type declaration is refused before the document
// is built, so that no entity it declares can expand; a text that does not parse is reported
// with its place. Messages only through a main window.
template <typename Source>
bool parseViewDocument(const Source& source, QDomDocument& document, RMainWindowServices* mainWindow)
{
    QXmlStreamReader scanner(source);
    while (!scanner.atEnd()) {
        const QXmlStreamReader::TokenType token = scanner.readNext();
        if (token == QXmlStreamReader::DTD) {
            messageBox(mainWindow, loadingTitle, QStringLiteral("Unsupported file."), QString(),
                       RMainWindowServices::Warning);
            return false;
        }
        if (token == QXmlStreamReader::StartElement)
            break;
    }
    QString error;
    int line = 0;
    int column = 0;
    if (!setBoundedDomContent(document, source, false, &error, &line, &column)) {
        messageBox(mainWindow, loadingTitle,
                   QStringLiteral("The file is no readable view document: %1 (line %2, column %3).")
                       .arg(error)
                       .arg(line)
                       .arg(column),
                   QString(), RMainWindowServices::Warning);
        return false;
    }
    return true;
}

// "~<digits>~<name>": what toTildeFilePath makes.
const QRegularExpression& tildeNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^~[0-9]+~(.+)$"));
    return pattern;
}

} // namespace

bool RViewDoc::loadView(RView* view, const QString& viewSpec, bool takeFileName)
{
    if (!view)
        return false;
    RCollection* collection = view->collection;
    const QString viewsDir = viewsDirOf(view);
    const QString oldPath = view->filePath;
    const QString oldName = view->fileName();
    // A view with windows is the user's: a file that fails leaves it alone.
    const bool hadWindows = view->mapWin || !view->dataWins.isEmpty();

    QString path = viewSpec;
    bool loaded = false;
    const ViewTemplateID templateID = viewTemplateID(viewSpec);
    if (templateID != InvalidViewTemplate) {
        path = viewsDir + viewTemplateName(templateID) + QStringLiteral(".xview");
        loaded = loadTemplateView(view, templateID);
    } else {
        if (path.isEmpty() || !QFileInfo(path).isFile())
            path = collection ? collection->lastViewFile() : QString();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (!path.isEmpty() && suffix == QLatin1String("cfg"))
            loaded = loadCfgFile(view, path);
        else if (!path.isEmpty() && suffix == QLatin1String("xview"))
            loaded = loadXviewFile(view, path);
    }

    if (!loaded) {
        logRecord(view, 0, QStringLiteral("Loading view ") + viewSpec);
        if (hadWindows)
            return false;
        logRecord(view, 1, QStringLiteral("Loading view Default view"));
        path = viewsDir + QStringLiteral("Default.xview");
        if (!loadTemplateView(view, defaultTemplateID(collection)))
            return false;
    }
    logRecord(view, 1, QStringLiteral("Loading view ") + path);

    // The copy has been read: the view file it stands for is the view's again, with its changes.
    bool modified = false;
    if (isTildeFilePath(path)) {
        QFile::remove(path);
        path = fromTildeFilePath(path);
        modified = true;
    }
    if (oldPath.isEmpty() || takeFileName)
        view->filePath = oldName.startsWith(QLatin1Char('.')) ? viewsDir + oldName + QStringLiteral(".xview") : path;
    if (collection)
        collection->rememberViewFile(view->filePath);
    view->resetHistory(modified);
    view->setModified(modified);
    for (RDataWindow* w : qAsConst(view->dataWins))
        w->checkAxisVars();
    if (!oldPath.isEmpty() && view->filePath != oldPath && view->mainWindow) {
        if (RCollectionManager* manager = view->mainWindow->collectionManager())
            manager->updateViewName(view, oldName);
    }
    return true;
}

bool RViewDoc::parseDocument(const QByteArray& bytes, QDomDocument& document, RMainWindowServices* mainWindow)
{
    return parseViewDocument(bytes, document, mainWindow);
}

bool RViewDoc::loadXviewFile(RView* view, const QString& path)
{
    if (!view)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QDomDocument document;
    if (!parseViewDocument(bytes, document, view->mainWindow) || !isValidXViewDocument(document, view->mainWindow))
        return false;
    fromDomDocument(view, document, false);
    return true;
}

bool RViewDoc::loadViewLiteral(RView* view, const QString& text)
{
    if (!view)
        return false;
    QDomDocument document;
    if (!parseViewDocument(text, document, nullptr) || !isValidXViewDocument(document, nullptr))
        return false;
    fromDomDocument(view, document, false);
    view->resetHistory(false);
    view->setModified(false);
    return true;
}

bool RViewDoc::loadRecentView(RView* view)
{
    if (!view)
        return false;
    view->clear();
    const QString last = view->collection ? view->collection->lastViewFile() : QString();
    if (!last.isEmpty() && loadView(view, last, true))
        return true;
    return loadDefaultTemplateView(view);
}

bool RViewDoc::loadDefaultTemplateView(RView* view)
{
    return view && loadTemplateView(view, defaultTemplateID(view->collection));
}

bool RViewDoc::saveView(RView* view, bool toTemporaryCopy, bool askFirst, bool remember, bool chooseFileName)
{
    if (!view)
        return false;
    RCollection* collection = view->collection;
    QString path = view->filePath;
    const bool exists = !path.isEmpty() && QFileInfo(path).isFile();
    if (!view->modified) {
        if (collection)
            collection->rememberViewFile(remember ? path : QString());
        return false;
    }
    const QString title = QStringLiteral("Save View") + (chooseFileName ? QStringLiteral(" As") : QString())
        + QChar(0x2026);
    bool answeredYes = false;
    if (askFirst) {
        const int answer
            = yesNoQuery(view->mainWindow, title, QStringLiteral("Current view has unsaved changes!  Save now?"),
                         RMainWindowServices::Yes, true);
        if (answer == RMainWindowServices::No)
            return false;
        if (answer != RMainWindowServices::Yes)
            return true;
        answeredYes = true;
    }
    // A legacy view is saved as a view document beside it; only the suffix is replaced.
    if (path.endsWith(QLatin1String(".cfg")))
        path = path.left(path.size() - 4) + QStringLiteral(".xview");
    RMainWindowServices* mainWindow = view->mainWindow;
    if (answeredYes && chooseFileName && mainWindow && !mainWindow->isBatchMode()) {
        if (!mainWindow->getFileNameDlg(title, 3, QStringLiteral("QEL Views (*.xview)"), QString(), path, true,
                                        QString()))
            return true;
    }
    if (exists && toTemporaryCopy && collection)
        path = toTildeFilePath(path, collection->instanceID());
    QString failure;
    if (!view->saveView(path, remember, &failure)) {
        // Reported as a cancel, so that a closing collection stops instead of losing the changes.
        reportSaveFailure(mainWindow, title, path, failure);
        if (mainWindow && mainWindow->isBatchMode())
            mainWindow->appendLogRecord(0, QStringLiteral("Saving view ") + path);
        return true;
    }
    return false;
}

void RViewDoc::reportSaveFailure(RMainWindowServices* window, const QString& title, const QString& path,
                                 const QString& failure)
{
    messageBox(window, title, QStringLiteral("The view could not be saved to %1.").arg(path), failure,
               RMainWindowServices::Warning);
}

bool RViewDoc::writeView(RView* view, const QString& path, QString* failure)
{
    if (!view || path.isEmpty())
        return false;
    RSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        QTextStream stream(&file);
        toDomDocument(view).save(stream, 0, QDomNode::EncodingFromDocument);
        stream.flush();
        if (stream.status() != QTextStream::Ok)
            file.cancelWriting();
        written = file.commit();
    }
    if (!written) {
        if (failure)
            *failure = file.failureReason();
        return false;
    }
    view->setModified(false);
    return true;
}

QString RViewDoc::validatedViewSpec(const QString& viewSpec, const QString& baseDir, const QString& privateDir)
{
    if (viewSpec.isEmpty())
        return fullScreenMapSpec;
    if (viewSpec.size() >= 2 && viewSpec.startsWith(QLatin1Char('$')) && viewSpec.endsWith(QLatin1Char('$')))
        return viewSpec;
    QString path = viewSpec;
    if (!path.endsWith(QLatin1String(".xview")))
        path += QStringLiteral(".xview");
    const QString privatePrefix = QStringLiteral("private:");
    if (path.startsWith(privatePrefix)) {
        if (privateDir.isEmpty())
            return fullScreenMapSpec;
        path = privateDir + path.mid(privatePrefix.size());
    }
    if (QFileInfo(path).isRelative() && !baseDir.isEmpty())
        path = absolutePathFromRelative(path, baseDir);
    return QFileInfo(path).isFile() ? path : fullScreenMapSpec;
}

QString RViewDoc::toTildeFilePath(const QString& path, int instanceID)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return path.left(slash + 1) + QLatin1Char('~') + QString::number(instanceID) + QLatin1Char('~')
        + path.mid(slash + 1);
}

bool RViewDoc::isTildeFilePath(const QString& path)
{
    // The file name decides, in the views folder and beside a view file anywhere else; tildes in
    // folder names make no copy.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return tildeNamePattern().match(path.mid(slash + 1)).hasMatch();
}

QString RViewDoc::fromTildeFilePath(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QRegularExpressionMatch m = tildeNamePattern().match(path.mid(slash + 1));
    if (!m.hasMatch())
        return path;
    const QString restored = path.left(slash + 1) + m.captured(1);
    const QString suffix = QStringLiteral(".xview");
    if (!QFileInfo::exists(restored) && restored.endsWith(suffix, Qt::CaseInsensitive)) {
        const QString legacy = restored.left(restored.size() - 5) + QStringLiteral("cfg");
        if (QFileInfo::exists(legacy))
            return legacy;
    }
    return restored;
}
