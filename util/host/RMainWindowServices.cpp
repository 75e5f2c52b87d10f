#include "util/host/RMainWindowServices.h"

#include "util/AppStatus.h"
#include "util/FileOperations.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {

RMainWindowServices* installedWindow = nullptr;
const QString recentDlgShows = QStringLiteral("Recent DlgShows");

} // namespace

RMainWindowServices* RMainWindowServices::installed()
{
    return installedWindow;
}

void RMainWindowServices::install(RMainWindowServices* window)
{
    installedWindow = window;
}

QString RMainWindowServices::appIdentifierString(bool withName, bool withVersion, bool, bool)
{
    QString text = withName ? QCoreApplication::applicationName() : QString();
    if (withVersion && !QCoreApplication::applicationVersion().isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QCoreApplication::applicationVersion();
    }
    return text;
}

bool RMainWindowServices::getInteger(const QString&, const QString&, int, int, int, int, int*)
{
    return false;
}

bool RMainWindowServices::getPoints(RWindow*, double*, double*, int, int* n)
{
    if (n)
        *n = 0;
    return false;
}

QDateTime RMainWindowServices::currentDateTime()
{
    return QDateTime::currentDateTime();
}

bool RMainWindowServices::shouldShowDlg(const QString& key, int minutes)
{
    RConfig* settings = programSettings();
    if (!settings)
        return true;
    settings->refresh(recentDlgShows);
    const QDateTime shown = QDateTime::fromString(
        settings->getEntry(key, QStringLiteral("1970-01-01T00:00:00")), Qt::ISODate);
    // An unreadable date counts as long ago.
    if (!shown.isValid())
        return true;
    const qint64 passed = (currentDateTime().toSecsSinceEpoch() - shown.toSecsSinceEpoch()) / 60;
    return minutes < passed;
}

void RMainWindowServices::rememberDlgShow(const QString& key)
{
    RConfig* settings = programSettings();
    if (!settings)
        return;
    settings->refresh(recentDlgShows);
    settings->setEntry(key, currentDateTime().toString(Qt::ISODate));
    settings->write();
}

QList<QUrl> RMainWindowServices::sideBarUrlList()
{
    return QList<QUrl>();
}

QStringList RMainWindowServices::getOpenFileNames(const QString&, const QString&, const QString&, const QString&,
                                                  const QList<QUrl>&)
{
    return QStringList();
}

void RMainWindowServices::showMessageBox(const QString&, const QString&, const QString&, int) { }

int RMainWindowServices::confirmation(const QString&, const QString&)
{
    return -1;
}

bool RMainWindowServices::messageBoxWithDetails(const QString&, const QString&, const QString&, bool)
{
    return false;
}

bool RMainWindowServices::selectItem(const QString&, const QString&, const QList<QString>&, int*, int, int)
{
    return false;
}

bool RMainWindowServices::selectItems(const QString&, const QStringList&, const QList<int>&, QList<int>*, int)
{
    return false;
}

bool RMainWindowServices::getFileNameDlg(const QString&, int, const QString&, const QString&, QString&, bool,
                                         const QString&)
{
    return false;
}

bool RMainWindowServices::confirmFileOverWrite(const QString& path)
{
    return !QFileInfo::exists(path);
}

QObject* RMainWindowServices::startPointGetter(const CanvasTool&, double*, double*, int, const QRect&, bool, int, int,
                                              const PointsDone&)
{
    return nullptr;
}

QObject* RMainWindowServices::startZoomer(const CanvasTool&, double, double, double, double, const RectDone&)
{
    return nullptr;
}

int RMainWindowServices::runStandardDialog(QDialog& dialog)
{
    return dialog.exec();
}

QString RMainWindowServices::errorMsgFromStatus(QEL::Status status, const QString& path)
{
    // What fills %1: nothing, the shortened path, or the folder that holds the path.
    enum Fill { None, Short, Folder };
    struct Row
    {
        const char* text;
        Fill fill;
        bool retryHint;
    };
    static const Row rows[] = {
        {"No error.", None, false},
        {"No error.", None, false},
        {"No error.", None, false},
        {"Collection files are write-protected! Data may not be modified!", None, false},
        {"Unknown file type:\nDon't know how to open file\n%1", Short, false},
        {"Directory\n%1\ndoes not exist!", Folder, false},
        {"Directory could not be created!", None, false},
        {"Could not open file:\n\n%1", Short, false},
        {"Read error in file:\n\n%1", Short, false},
        {"Error when writing to file:\n\n%1", Short, false},
        {"A general error occurred with file:\n\n%1", Short, false},
        {"Collection  %1\ncould not be opened!\n\nReason: Collection currently locked by another application, "
         "collection format not supported, collection files corrupted, or wrong password.",
         Short, false},
        {"Could not create collection\n%1 !%2", Short, true},
        {"Could not delete collection\n%1 !%2", Short, true},
        {"Could not copy collection\n%1 !%2", Short, true},
        {"Collection format is not supported!", None, false},
        {"Could not read from collection\n%1 !", Short, false},
        {"Could not rename collection\n%1 !%2", Short, true},
        {"Could not write to collection\n%1 !", Short, false},
        {"Collection could not be sorted! Original source collection will be kept.", None, false},
        {"An error occurred during data import. File:\n\n%1", Short, false},
        {"Import finished with problems. File:\n\n%1", Short, false},
        {"An error occurred while analyzing input file(s):\n\n%1", Short, false},
        {"Syntax error in expression:\n\n%1", Short, false},
        {"A required variable was not identified! Check the key variables associations via "
         "'Collection>Identify Key Variables'.",
         None, false},
        {"Postscript preamble file not found!\nNo postscript file has been written.", None, false},
        {"The requested station is not in the collection!", None, false},
        {"The data of the station are invalid!", None, false},
        {"Out of memory!", None, false},
        {"Bad parameter!", None, false},
        {"Not implemented!", None, false},
    };
    const int code = int(status);
    if (code < 0 || code >= int(sizeof(rows) / sizeof(rows[0])))
        return QStringLiteral("Unknown error (code %1).").arg(code);
    const Row& row = rows[code];
    const QString text = QString::fromLatin1(row.text);
    if (row.fill == None)
        return text;
    const QString filled = row.fill == Short ? shortPath(path, 90, true) : QFileInfo(path).dir().path();
    // One pass, so that a "%2" inside a path stays as it is.
    if (row.retryHint)
        return text.arg(filled, QStringLiteral("\n\nIf the collection exists and is currently used by another "
                                               "application, close it and try again."));
    return text.arg(filled);
}

void RMainWindowServices::errorMessageBox(QEL::Status status, const QString& title, const QString& path)
{
    if (status == QEL::NoErr || status == QEL::UserAbort)
        return;
    messageBox(this, title, errorMsgFromStatus(status, path), QString(), Warning);
}

bool RMainWindowServices::getText(const QString&, const QString&, QString*)
{
    return false;
}

bool RMainWindowServices::getText(const QString& title, const QString& label, QString* text, int echoMode)
{
    // Only the plain question exists without a window; a hidden entry is never asked through it.
    return echoMode == 0 && getText(title, label, text);
}

void RMainWindowServices::renameTab(const QString& oldText, const QString& newText)
{
    const int i = tabs.indexOf(oldText);
    if (i >= 0)
        tabs[i] = newText;
    if (currentTab == oldText)
        currentTab = newText;
}

int RMainWindowServices::yesNoQueryViewSave(const QStringList& viewNames, const QString& title)
{
    if (viewNames.isEmpty())
        return No;
    const QString text = QStringLiteral("%1 view(s) have unsaved changes. Save now?\n\n%2\n\nClick 'Yes' or 'No' to "
                                        "save or not save the views. Click 'Cancel' to abort closing the collection.")
                             .arg(viewNames.size())
                             .arg(viewNames.join(QStringLiteral(", ")));
    return ::yesNoQuery(this, title, text, No, true);
}

bool RMainWindowServices::collDel(QString)
{
    return ::yesNoQuery(this, QStringLiteral("Sorting and Condensing"),
                        QStringLiteral("The collection appears to be used by another application and cannot be "
                                       "modified.\nPlease close the other application and click Yes to retry."),
                        No, false)
        == Yes;
}

RMainWindowServices::IdentifyCallback RMainWindowServices::varIdentificationCallback()
{
    return IdentifyCallback([](const QString, int*) { return false; });
}

void RMainWindowServices::setAppStatus(int status, const QString& text)
{
    (void)text;
    AppStatus::instance()->setAppStatus(AppStatus::ID(AppStatus::StatusID(status)));
}

bool RMainWindowServices::appendLogRecord(int kind, const QString& text)
{
    static const char* const kinds[] = {"FAILURE", "SUCCESS", "INFO", "WARNING"};
    const QString path = sessionLogPath();
    if (path.isEmpty() || kind < 0 || kind > 3)
        return false;
    QFile log(path);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // No password of an address reaches the log: "scheme://user:password@host" loses its user part.
    static const QRegularExpression userInfo(QStringLiteral("\\b([A-Za-z][A-Za-z0-9+.\\-]*://)[^\\s/?#]*@"));
    QString clean = text;
    clean.replace(userInfo, QStringLiteral("\\1"));
    const QByteArray line = QByteArray(kinds[kind]) + '\t' + clean.toUtf8() + '\n';
    return log.write(line) == line.size();
}

QString RMainWindowServices::palettePathFromName(const QString& name)
{
    // An empty name is the folder itself; a name holding the suffix anywhere is taken as it is.
    QString path = userDirectory() + QStringLiteral("palettes/") + name;
    if (!name.isEmpty() && !name.contains(QStringLiteral(".pal"), Qt::CaseInsensitive))
        path += QStringLiteral(".pal");
    return QDir::toNativeSeparators(path);
}

QStringList RMainWindowServices::palettesList()
{
    return QDir(userDirectory() + QStringLiteral("palettes/")).entryList({QStringLiteral("*.pal")}, QDir::Files);
}

QStringList RMainWindowServices::griddedBathymetryResourceList(bool fullPaths)
{
    const QString dir = userDirectory() + QStringLiteral("bathymetry/");
    QStringList files;
    // Without a user directory there is no folder to list: not the working directory's.
    if (userDirectory().isEmpty())
        return files;
    if (fullPaths)
        generateFileList(dir, QStringLiteral("*.nc"), false, files);
    else
        generateBaseNameFileList(dir, QStringLiteral("*.nc"), files);
    return files;
}

void messageBox(RMainWindowServices* window, const QString& title, const QString& text, const QString& informativeText,
                int icon)
{
    if (!window)
        return;
    if (window->isBatchMode())
        window->noteUnshownBox(title, text, informativeText, icon);
    else
        window->showMessageBox(title, text, informativeText, icon);
}

int yesNoQuery(RMainWindowServices* window, const QString& title, const QString& text, int defaultAnswer,
               bool withCancel)
{
    return yesNoQuery(window, title, text, nullptr, defaultAnswer, withCancel);
}

int yesNoQuery(RMainWindowServices* window, const QString& title, const QString& text, bool* keepAsking,
               int defaultAnswer, bool withCancel)
{
    if (!window || window->isBatchMode())
        return defaultAnswer;
    return window->yesNoQuery(title, text, keepAsking, defaultAnswer, withCancel);
}

int confirmation(RMainWindowServices* window, const QString& title, const QString& text)
{
    if (!window || window->isBatchMode())
        return -1;
    return window->confirmation(title, text);
}

bool messageBoxWithDetails(RMainWindowServices* window, const QString& title, const QString& text,
                           const QString& detailsFilePath, bool withUndo)
{
    if (!window || window->isBatchMode())
        return false;
    return window->messageBoxWithDetails(title, text, detailsFilePath, withUndo);
}

bool getTextDlg(RMainWindowServices* window, const QString& title, const QString& label, QString* text)
{
    if (!window || window->isBatchMode())
        return false;
    return window->getText(title, label, text);
}

bool getTextDlg(RMainWindowServices* window, const QString& title, const QString& label, QString* text,
                int echoMode)
{
    if (!window || window->isBatchMode())
        return false;
    return window->getText(title, label, text, echoMode);
}

bool getIntegerDlg(RMainWindowServices* window, const QString& title, const QString& label, int value, int min,
                   int max, int step, int* result)
{
    if (!window || window->isBatchMode())
        return false;
    return window->getInteger(title, label, value, min, max, step, result);
}

bool getFileNameDlg(RMainWindowServices* window, const QString& caption, int mode, const QString& filters,
                    const QString& startDir, QString& path, bool confirmOverwrite, const QString& presetFilter)
{
    if (!window || window->isBatchMode())
        return false;
    return window->getFileNameDlg(caption, mode, filters, startDir, path, confirmOverwrite, presetFilter);
}

QStringList getOpenFileNamesDlg(RMainWindowServices* window, const QString& caption, const QString& startDir,
                                const QString& filters, const QString& presetFilter, const QList<QUrl>& places)
{
    if (!window || window->isBatchMode())
        return QStringList();
    return window->getOpenFileNames(caption, startDir, filters, presetFilter, places);
}
