// Command files: the batch language, one run of a file, and the questions that know batch mode.

#include "app/RMainWindow.h"

#include "app/BatchLanguage.h"

#include "collection/AccessLock.h"
#include "collops/RCollection.h"
#include "collops/RCollectionTemplates.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "drawing/RDrawingSurface.h"
#include "gobjects/RAnnotation.h"
#include "import/RImporter.h"
#include "manager/RCollectionManager.h"
#include "manager/RExportCommand.h"
#include "util/AppStatus.h"
#include "util/FilePaths.h"
#include "util/Formatting.h"
#include "util/RConfig.h"
#include "util/RFileType.h"
#include "util/RMessageList.h"
#include "util/RProgress.h"
#include "util/RSaveFile.h"
#include "util/TextFiles.h"
#include "util/TextRecords.h"
#include "drawing/RWindow.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

using namespace batch;

const QString batchTitle = QStringLiteral("Batch File");
// A line of a failure's box as it fits the box: its start and its end, with its reason, and no word
// wider than the box (a box does not break a word, and its width is bounded).
QString boxLine(const QString& line)
{
    // A line of 1000 characters keeps its first 200 and its last 100 with " … " between them, 303
    // in all; one of 300 stays whole.
    constexpr int longestLine = 300;
    constexpr int longestWord = 80;
    const QString shortened = line.size() > longestLine
        ? line.left(longestLine * 2 / 3) + QStringLiteral(" \u2026 ") + line.right(longestLine / 3)
        : line;
    QStringList words = shortened.split(QLatin1Char(' '));
    // The cut works on what the shortening left. A word of 200 characters keeps 53 at the start
    // and 25 at the end, 79 with the ellipsis. Splitting and joining at the same single space
    // keeps runs of spaces as they were.
    for (QString& word : words)
        if (word.size() > longestWord)
            word = word.left(longestWord * 2 / 3) + QChar(0x2026) + word.right(longestWord / 3 - 1);
    return words.join(QLatin1Char(' '));
}

// Writes the lines in UTF-8 through a temporary file and a rename; failure tells why not.
bool writeLinesReplacing(const QString& path, const QStringList& lines, QString* failure)
{
    // The last line gets its line feed too, so an empty list makes no bytes at all.
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    return RSaveFile::writeFile(path, bytes, failure);
}

// Closes the file when its scope ends, whichever way that is left. A null file is allowed and
// ignored, so the result of fopen can be handed over before it is tested. Copying is off because
// two guards would close the same file twice.
class FileGuard
{
public:
    explicit FileGuard(FILE* file) : file(file) { }
    ~FileGuard()
    {
        if (file)
            std::fclose(file);
    }
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;
    FILE* file;
};

// A path as the user reads it in a message.
QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Why no file can be written at the path, in the user's words; empty when nothing speaks against it.
QString outputProblem(const QString& path)
{
    // Only looks and creates nothing, so a write may still fail after an empty answer. The tests
    // run from the general to the particular: the target is a folder, the folder's path is blocked
    // or missing, the folder refuses writing, the existing file refuses writing.
    const QFileInfo file(path);
    if (file.isDir())
        return QStringLiteral("%1 is a folder.").arg(shownPath(file.absoluteFilePath()));
    // The nearest place that exists tells why the folder is not there.
    QFileInfo folder(file.absolutePath());
    const QString wanted = folder.absoluteFilePath();
    // Climbs to the nearest existing ancestor. For /data/a/b/out.txt with only /data there, it
    // stops at /data; that differs from the wanted /data/a/b, which is then reported missing. If
    // /data/a is a plain file, the climb stops there and that file is named as the obstacle. The
    // last condition ends the climb where a path is its own parent.
    while (!folder.exists() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath())
        folder = QFileInfo(folder.absolutePath());
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("%1 is not a folder.").arg(shownPath(folder.absoluteFilePath()));
    if (folder.absoluteFilePath() != wanted)
        return QStringLiteral("Folder %1 does not exist.").arg(shownPath(wanted));
    if (!folder.isWritable())
        return QStringLiteral("Folder %1 is not writable.").arg(shownPath(wanted));
    if (file.exists() && !file.isWritable())
        return QStringLiteral("File %1 is write-protected.").arg(shownPath(file.absoluteFilePath()));
    return QString();
}

// The state of one run of a command file, and its commands.
class RBatchRun
{
public:
    // The window is held by reference and must outlive the run. One object serves all lines of a
    // command file, so what one line sets (base folder, variables, style) holds for the lines
    // after it.
    RBatchRun(RMainWindow& window, const QString& path) : w(window), cmdPath(path) { }

    // Carries out the line's command; false when it failed, failure then telling what and why.
    bool execute(const QString& line, FILE* file);
    QString absolute(const QString& path) const { return absolutePathFromRelative(path, baseDir); }

    RMainWindow& w;
    QString cmdPath;
    // Must be set before the first line is executed, because deleteStations writes the log itself.
    QString logPath;
    // Empty until the file sets a base folder; after that it ends in a slash or backslash.
    // Relative paths in later commands are resolved against it through absolute().
    QString baseDir;
    // Filled by setVar and read by preparedLine before a line reaches execute, so a variable takes
    // effect from the line after its assignment.
    QHash<QString, QString> vars;
    // Font size, text, background and frame colours, frame width.
    int style[5] = {16, 0, -1, -1, -1};
    // Only noted here; processCommandFile acts on it once the file is closed and everything is
    // reported.
    bool quit = false;
    int lineNumber = 0;
    RMessageList messages;
    bool logWriteFailed = false;
    QString logWriteFailure;
    // The failed line's message after its number.
    QString failure;

private:
    // Fails the line with the reason, in the user's words.
    bool fail(const QString& why)
    {
        // A reason given here takes precedence over what the command's boxes said, so use it where
        // the cause is known exactly.
        reason = why;
        return false;
    }
    // Fails the line; what the command's own boxes said is the reason, else the text given.
    bool failUnlessTold(const QString& why)
    {
        // Kept apart from reason, so that execute can prefer the texts of the boxes and fall back
        // on this one when there were none.
        fallbackReason = why;
        return false;
    }
    // Fails the line with what failed and why, when the reason is known.
    bool failBecause(const QString& what, const QString& why)
    {
        // With a known cause the two sentences are joined and become the reason; without one, the
        // first is just the fallback and a box may still explain more.
        return why.isEmpty() ? failUnlessTold(what) : fail(what + QLatin1Char(' ') + why);
    }
    bool carryOut(int command, RView* view, const QString& line, const QString& args, FILE* file);
    bool openCollection(const QString& args);
    bool openDataFile(const QString& args);
    bool createCollection(const QString& args);
    bool deleteCollection(const QString& args);
    bool saveView(RView* view, const QString& args);
    bool loadView(RView* view, const QString& spec);
    bool viewSpecification(const QString& text, QString& spec);
    bool setVar(const QString& args);
    bool setAnnotationStyle(const QString& args);
    bool setAxisFullRanges(RView* view, const QString& args);
    bool setAxisRange(RView* view, const QString& args);
    bool createAnnotation(RView* view, const QString& line, const QString& args);
    bool exportGraphics(RView* view, const QString& args);
    bool export3dData(RView* view, const QString& args);
    bool exportData(RView* view, const QString& args);
    bool importData(const QString& args);
    bool deleteStations(RView* view, const QString& args, FILE* file);

    QString reason;
    QString fallbackReason;
};

// Why the keyword's command cannot run now.
QString unmetNeed(Need need, RCollection* collection)
{
    // The missing collection is named first, since without one neither a view nor write access can
    // be had. A need other than an open view is taken as the need to change the collection.
    if (!collection)
        return QStringLiteral("No collection is open.");
    if (need == ViewOpen)
        return QStringLiteral("The collection has no view open.");
    return RMainWindow::changeRefusal(collection);
}

// Runs one prepared line in three steps: pick the command with chosenCommand, let carryOut do it,
// and on failure put the message together. The methods behind carryOut just leave their reason and
// return false; the line's text is put in front of it here, and the line number in
// processCommandFile.
bool RBatchRun::execute(const QString& line, FILE* file)
{
    RCollection* collection = w.collection();
    RView* view = collection ? w.currentView() : nullptr;
    const bool readWrite = collection && collection->accessMode() == QEL::ReadWrite;
    const QString searched = keywordSearchText(line);
    const QString shown = line.trimmed();
    // Cleared before anything can fail, or a line without a reason of its own would be given that
    // of an earlier line.
    failure.clear();
    reason.clear();
    fallbackReason.clear();
    // A block passed over would leave its value lines to be read as commands.
    if (!view && searched.contains(QLatin1String(keywords[DeleteStationsMatching].word))) {
        failure = QStringLiteral("Command failed: %1. %2").arg(shown, unmetNeed(ViewOpen, collection));
        return false;
    }

    // The choice depends on write access and on an open view. With a negative command, passedOver
    // tells whether a keyword did match but its need was not met; that yields a different message
    // from a word that is not known at all.
    const Choice choice = chosenCommand(line, readWrite, view != nullptr);
    const int command = choice.command;
    const int passedOver = choice.passedOver;
    if (command < 0) {
        // Only an empty line or a comment does nothing by right.
        if (passedOver >= 0)
            failure = QStringLiteral("Command failed: %1. %2").arg(shown, unmetNeed(keywords[passedOver].need, collection));
        else if (!shown.isEmpty())
            failure = QStringLiteral("Unknown command: %1").arg(shown);
        return failure.isEmpty();
    }
    const QString args = line.mid(choice.argumentsAt);
    // Only what the boxes of this line said explains its failure.
    w.takeUnshownBoxes();
    if (carryOut(command, view, line, args, file))
        return true;
    // The explanation is looked for in this order: the command's own reason, the boxes it would
    // have shown, the fallback text. The boxes are taken even when a reason exists, which empties
    // the list.
    const QStringList told = w.takeUnshownBoxes();
    QString why = reason;
    if (why.isEmpty())
        why = told.isEmpty() ? fallbackReason : told.join(QLatin1Char(' '));
    failure = QStringLiteral("Command failed: %1").arg(shown);
    if (!why.isEmpty())
        failure += QStringLiteral(". ") + why;
    return false;
}

bool RBatchRun::carryOut(int command, RView* view, const QString& line, const QString& args, FILE* file)
{
    switch (command) {
    case OpenCollection:
        return openCollection(args);
    case OpenDataFile:
        return openDataFile(args);
    case CreateCollection:
        return createCollection(args);
    case DeleteCollection:
        return deleteCollection(args);
    case SaveView:
        return saveView(view, args);
    case LoadView: {
        QString spec;
        // viewSpecification comes first and has already set the reason when it returns false;
        // loadView then doesn't run and the current view stays as it is.
        return viewSpecification(trimmedText(args), spec) && loadView(view, spec);
    }
    case LoadCfg: {
        const QString path = absolute(trimmedText(args));
        if (!QFileInfo(path).isFile())
            return fail(QStringLiteral("No view file %1.").arg(shownPath(path)));
        return loadView(view, path);
    }
    case SetBaseDirectory:
        baseDir = trimmedText(args);
        // absolute() gets this folder as a prefix, so "data/run1" is stored as "data/run1/". A
        // backslash at the end counts as a separator as well.
        if (!baseDir.endsWith(QLatin1Char('/')) && !baseDir.endsWith(QLatin1Char('\\')))
            baseDir += QLatin1Char('/');
        return true;
    case SetVar:
        return setVar(args);
    case SetAnnotationStyle:
        return setAnnotationStyle(args);
    case SetAxisFullRanges:
        return setAxisFullRanges(view, args);
    case SetAxisRange:
        return setAxisRange(view, args);
    case CreateAnnotation:
        return createAnnotation(view, line, args);
    case ExportGraphics:
        return exportGraphics(view, args);
    case Export3dData:
        return export3dData(view, args);
    case ExportIsoanimation:
        // Asked for, an animation that is never written would pass unnoticed.
        return fail(QStringLiteral("Isosurface animations cannot be exported from a command file."));
    case ExportData:
        return exportData(view, args);
    case ImportData:
        return importData(args);
    case Quit:
        quit = true;
        return true;
    case DeleteStationsMatching:
        return deleteStations(view, args, file);
    default:
        return fail(QStringLiteral("Unknown command."));
    }
}

bool RBatchRun::openCollection(const QString& args)
{
    // The first field is the collection, the optional second one its view. A missing name or an
    // unknown view file is refused before the open collection is closed; the netCDF test and the
    // opening itself come after, so a failure there leaves the former collection closed.
    const Fields fields(args, ",");
    if (fields.trimmed(0).isEmpty())
        return fail(QStringLiteral("No collection file given."));
    const QString file = absolute(fields.trimmed(0));
    QString viewSpec = QStringLiteral("$FullScreenMap$");
    if (!fields.trimmed(1).isEmpty() && !viewSpecification(fields.trimmed(1), viewSpec))
        return false;
    RCollectionManager* manager = w.collectionManager();
    if (!manager)
        return fail(QStringLiteral("The program has no collection manager."));
    manager->closeCollection(true, true);
    // A netCDF file needs a view file of its own.
    if (RFileType(file).isNetCDF() && !QFileInfo(viewSpec).isFile())
        return fail(QStringLiteral("A netCDF file opens only with a view file of it as second field."));
    return manager->openCollection(file, viewSpec, QEL::ReadWrite)
        || failUnlessTold(QStringLiteral("The collection could not be opened."));
}

bool RBatchRun::openDataFile(const QString& args)
{
    RCollectionManager* manager = w.collectionManager();
    if (!manager)
        return fail(QStringLiteral("The program has no collection manager."));
    // The former collection is closed before the data file is looked at, so it is gone even when
    // the line then fails over a wrong name or type.
    manager->closeCollection(true, true);
    const QString file = absolute(Fields(args, ",").trimmed(0));
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("No file %1.").arg(shownPath(file)));
    if (!RFileType(file).isTextFile())
        return fail(QStringLiteral("%1 is not a text file.").arg(shownPath(file)));
    return manager->openDataFile(file)
        || failUnlessTold(QStringLiteral("No collection was made of %1.").arg(shownPath(file)));
}

bool RBatchRun::createCollection(const QString& args)
{
    const Fields fields(args, ",");
    if (fields.size() < 2)
        return fail(QStringLiteral("A file and a template are needed, separated by a comma."));
    const CollectionTemplate id = RCollectionTemplates::templateIDFromName(fields.trimmed(1));
    if (id < 0)
        return fail(QStringLiteral("Unknown collection template %1.").arg(fields.trimmed(1)));
    RCollectionManager* manager = w.collectionManager();
    if (!manager)
        return fail(QStringLiteral("The program has no collection manager."));
    QString path = absolute(fields.trimmed(0));
    // An existing file is never overwritten by this command: the line fails before the manager is
    // asked.
    if (QFileInfo::exists(path))
        return fail(QStringLiteral("File %1 exists already.").arg(shownPath(path)));
    const QEL::Status status = manager->createCollectionByCollectionTemplate(path, id, false);
    if (status == QEL::NoErr)
        return true;
    // Asked only after the failure, to replace a general status text by something the user can act
    // on, such as a missing folder. If the path is in order, the boxes or the status text must
    // explain it.
    const QString problem = outputProblem(path);
    if (!problem.isEmpty())
        return fail(problem);
    return failUnlessTold(RMainWindow::errorMsgFromStatus(status, path).simplified());
}

bool RBatchRun::deleteCollection(const QString& args)
{
    const QString file = absolute(trimmedText(args));
    RCollection* collection = w.collection();
    RCollectionManager* manager = w.collectionManager();
    // Comparing QFileInfo objects compares the files they refer to and not the spelling, so a
    // relative path or one with ".." still matches the open collection. The file system is touched
    // only after this test.
    if (!collection || !manager || QFileInfo(file) != QFileInfo(collection->filePath()))
        return fail(QStringLiteral("%1 is not the open collection, the only one a command file may delete.")
                        .arg(shownPath(file)));
    // Must be asked while the collection is still open, because changeRefusal reads its access
    // mode.
    const QString refusal = RMainWindow::changeRefusal(collection);
    if (!refusal.isEmpty())
        return fail(refusal);
    // The collection's path was compared and its access checked before this; from here on the code
    // works with the file name and no longer with the collection pointer.
    manager->closeCollection(true, true);
    const QEL::Status status = RCollection::removeCollection(file, true);
    return status == QEL::NoErr || fail(RMainWindow::errorMsgFromStatus(QEL::CollDelErr, file).simplified());
}

bool RBatchRun::saveView(RView* view, const QString& args)
{
    const QString path = absolute(Fields(args, ",").trimmed(0));
    QString why;
    if (RViewDoc::writeView(view, path, &why))
        return true;
    // A fault of the path itself is told in preference to the writer's own reason, which is used
    // when the path looks right.
    const QString problem = outputProblem(path);
    return problem.isEmpty() ? failBecause(QStringLiteral("The view file could not be written."), why) : fail(problem);
}

// The view specification of the text; false (the line failing) when it names a view file that is
// not there, which would otherwise load the full-screen map unasked.
bool RBatchRun::viewSpecification(const QString& text, QString& spec)
{
    // A text that cannot be resolved comes back as the full-screen map. So "old.xview" turning
    // into "$FullScreenMap$" means the file was not found and fails the line, while the text
    // "$FullScreenMap$" itself passes, as does an empty text.
    spec = RViewDoc::validatedViewSpec(text, baseDir, QString());
    if (text.isEmpty() || spec != QLatin1String("$FullScreenMap$") || text == spec)
        return true;
    return fail(QStringLiteral("No view file %1.").arg(text));
}

bool RBatchRun::loadView(RView* view, const QString& spec)
{
    if (!RViewDoc::loadView(view, spec, true))
        return failUnlessTold(QStringLiteral("The view could not be loaded."));
    w.updateDockLists();
    w.drawCanvas(true, 0);
    return true;
}

bool RBatchRun::setVar(const QString& args)
{
    QString key, value, why;
    if (!variableAssignment(args, key, value, why))
        return fail(why);
    // A second assignment to the same name replaces the first value.
    vars.insert(key, value);
    return true;
}

bool RBatchRun::setAnnotationStyle(const QString& args)
{
    int v[5];
    const QByteArray bytes = args.toUtf8();
    // Reading stops at the first field that is no number, and only the fields read are copied, so
    // a short list changes the front of the style and keeps the rest. "20,3" sets size 20 and text
    // colour 3; "20,,5" sets the size alone. The values persist for the annotations of later
    // lines.
    const int n = std::sscanf(bytes.constData(), "%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4]);
    if (n < 1)
        return fail(QStringLiteral("No number read."));
    for (int i = 0; i < n; ++i)
        style[i] = v[i];
    return true;
}

// Fails the line of a window number the view does not have.
bool noSuchWindow(RView* view, int id, QString& reason)
{
    // A free function and not a member, hence the reason as a reference: the caller passes its
    // own. The result is false in every case, so that callers can return the call directly.
    reason = QStringLiteral("The view has no data window %1; it has %2.")
                 .arg(id)
                 .arg(view->dataWinCount(RDataWindow::AnyScope));
    return false;
}

bool RBatchRun::setAxisFullRanges(RView* view, const QString& args)
{
    int id = 0;
    const QByteArray bytes = args.toUtf8();
    if (std::sscanf(bytes.constData(), "%d", &id) != 1)
        return fail(QStringLiteral("No window number read."));
    if (id < -1 || id > view->dataWinCount(RDataWindow::AnyScope))
        return noSuchWindow(view, id, reason);
    // Window 0 goes through setFullDomain, -1 and the numbers from 1 on through setFullRanges.
    // Ranges that were full already are no failure: the line succeeds and just the redraw is
    // spared.
    const bool changed = id == 0 ? view->setFullDomain(1, false) : view->setFullRanges(id) > 0;
    if (changed)
        w.drawCanvas(true, 1);
    return true;
}

bool RBatchRun::setAxisRange(RView* view, const QString& args)
{
    int id = 0;
    // One character more than the 63 that the format below may read, for the terminating null.
    char word[64] = {};
    const QByteArray bytes = args.toUtf8();
    // The comma must follow the window number directly.
    if (std::sscanf(bytes.constData(), "%d,%63s", &id, word) != 2)
        return fail(QStringLiteral("A window number directly followed by a comma and an axis is needed."));
    static const char axes[] = "xyz";
    // The word holds everything up to the next white space, but its first letter decides:
    // "2,X,0,10" gives window 2 and the word "X,0,10", thus axis x. The test for an empty word
    // matters because strchr finds the terminating null in any string and would return a pointer
    // past "z".
    const char* axis = word[0] ? std::strchr(axes, std::tolower(static_cast<unsigned char>(word[0]))) : nullptr;
    if (!axis)
        return fail(QStringLiteral("The axis must be x, y or z."));
    if (id < 1 || id > view->dataWinCount(RDataWindow::AnyScope))
        return noSuchWindow(view, id, reason);
    const Fields fields(args, ",");
    float value = 0;
    // A bound that is blank or not a number is no error; setRange gets the missing or the large
    // constant in its place. So "2,x,,10" sends missDOUBLE as the lower and 10 as the upper bound.
    const double lo = !fields.trimmed(2).isEmpty() && fields.number(2, value) ? double(value) : QEL::missDOUBLE;
    const double hi = !fields.trimmed(3).isEmpty() && fields.number(3, value) ? double(value) : QEL::largeDOUBLE;
    // Windows count from 1 in command files and from 0 in the list. value() gives null for an
    // index without an entry, which the next test turns into a message.
    RDataWindow* window = view->dataWins.value(id - 1);
    if (!window)
        return noSuchWindow(view, id, reason);
    // The pointer's distance from the start of "xyz" is the axis number: 0 for x, 1 for y, 2 for
    // z.
    const auto axisId = RProjector::AxisID(axis - axes);
    if (window->setRange(window->axisVarIdentifier(axisId), lo, hi, false))
        w.drawCanvas(true, 0);
    return true;
}

bool RBatchRun::createAnnotation(RView* view, const QString& line, const QString& args)
{
    // The text is found by its quotes in the whole line and not by fields, so it may contain
    // commas. The five numbers are read by position and therefore have to stand in front of it.
    const int open = line.indexOf(QLatin1Char('"'));
    if (open < 0)
        return fail(QStringLiteral("The text must be given between double quotes."));
    // Without a closing quote the text runs to the end of the line. With one, anything behind it
    // is ignored.
    int close = line.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        close = line.size();
    const QString text = line.mid(open + 1, close - open - 1).trimmed();
    if (text.isEmpty())
        return fail(QStringLiteral("The text is empty."));
    const Fields fields(args, ",");
    int id = 0;
    float angle = 0;
    int alignment = 0;
    if (!fields.integer(0, id) || !fields.number(3, angle) || !fields.integer(4, alignment))
        return fail(QStringLiteral("The window number, the angle and the alignment must be numbers."));
    RWindow* window = view->window(id, true);
    if (!window)
        return fail(QStringLiteral("The view has no window %1.").arg(id));
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    window->userDomain(xMin, xMax, yMin, yMax);
    float value = 0;
    // A position that cannot be read falls back to the lower end of the window's domain on that
    // axis. Angle and alignment have no such default and fail the line above.
    const double x = fields.number(1, value) ? double(value) : xMin;
    const double y = fields.number(2, value) ? double(value) : yMin;
    // Size, colours and frame come from the run's style, set by an earlier SetAnnotationStyle or
    // left at the defaults. The frame width is handed over one lower than it was written: 3
    // becomes LineWidth 2.
    auto* annotation = new RAnnotation(window, text, x, y, style[0], angle, RTextAlign(RTextAlign::TA(alignment)),
                                       style[1], style[2], style[3], LineWidth(style[4] - 1), LineStyle(0), atUser,
                                       true, false, true);
    window->gObjList.prepend(annotation);
    // Drawing is optional: without a canvas the annotation is still in the window's list, and the
    // line counts as done.
    if (RDrawingSurface* canvas = w.canvas()) {
        window->drawGObjects(canvas->painter(), nullptr, true);
        canvas->refresh();
    }
    return true;
}

bool RBatchRun::exportGraphics(RView* view, const QString& args)
{
    const Fields fields(args, ",");
    int id = 0;
    int dpi = 0;
    if (!fields.integer(0, id) || !fields.integer(2, dpi))
        return fail(QStringLiteral("The window number and the resolution must be numbers."));
    if (id < -1 || id > view->dataWinCount(RDataWindow::AnyScope))
        return noSuchWindow(view, id, reason);
    const QString target = absolute(fields.trimmed(1));
    const QFileInfo info(target);
    // Checked before a temporary file is made, so the usual mistakes in a path get a plain message
    // and leave nothing behind.
    const QString problem = outputProblem(target);
    if (!problem.isEmpty())
        return fail(problem);
    // Written aside and renamed over the target, so that a failed export loses no existing file.
    QTemporaryFile aside(info.absolutePath() + QStringLiteral("/.") + info.completeBaseName()
                         + QStringLiteral("_XXXXXX.") + info.suffix());
    // For /out/map.png the name is of the kind /out/.map_k3Xq9a.png. Being in the target's folder
    // keeps the later rename within one file system, where it can replace the target in one step;
    // the suffix stays last, as in the target.
    if (!aside.open())
        return fail(QStringLiteral("No file can be written in folder %1: %2.")
                        .arg(shownPath(info.absolutePath()), aside.errorString()));
    const QString asidePath = aside.fileName();
    // Closed so that exportGraphics can write to it by name. The object still removes the file at
    // that name when it goes out of scope, which clears up after each failure below; after a
    // successful rename nothing is left there to remove. A QTemporaryFile starts out readable by
    // its owner alone, hence the permissions set next.
    aside.close();
    // The file gets the permissions an image written in place would have.
    aside.setPermissions(info.exists() ? QFile::permissions(target)
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                             | QFileDevice::ReadOther);
    QString why;
    if (view->exportGraphics(id, asidePath, dpi, false, true, info.fileName(), &why) != 0)
        return failBecause(QStringLiteral("The picture could not be written."), why);
    // The C function is used because QFile::rename refuses to replace an existing file. errno is
    // read in the failure message at once, before other calls can change it.
    if (std::rename(QFile::encodeName(asidePath).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QStringLiteral("The picture could not take the place of %1: %2.")
                        .arg(shownPath(target), QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

bool RBatchRun::export3dData(RView* view, const QString& args)
{
    int id = 0;
    if (!Fields(args, ",").integer(0, id))
        return fail(QStringLiteral("No window number read."));
    // Window 0 is refused here, though exportGraphics accepts it; -1 passes both.
    if (id != -1 && (id < 1 || id > view->dataWinCount(RDataWindow::AnyScope)))
        return noSuchWindow(view, id, reason);
    return !view->exportWindowData(int(CommandId::View3D), id, true).isEmpty()
        || failUnlessTold(QStringLiteral("The window data could not be written."));
}

bool RBatchRun::exportData(RView* view, const QString& args)
{
    RCollection* collection = view->collection;
    if (!collection)
        return fail(QStringLiteral("No collection is open."));
    // Must stay alive until the export has returned, since the station ids used below are obtained
    // from it.
    const RExportCommand command(&w, collection, view);
    const QString history = logMessage(
        QStringLiteral("EXPORT"), QStringLiteral("source: %1").arg(collection->signature(true, true, true)), QString());
    const QString path = absolute(trimmedText(args));
    const QVector<int>& ids = command.stationIds();
    if (ids.isEmpty())
        return fail(QStringLiteral("The view shows no station to export."));
    const QString problem = outputProblem(path);
    if (!problem.isEmpty())
        return fail(problem);
    // The result is compared with 0: only a positive one makes the line succeed, so an export that
    // ran but wrote nothing is reported as a failure.
    return collection->exportAsSpreadsheet(path, "\t", QString(), LonRange0To360, nullptr, true, 0, true, false, true,
                                           true, true, true, collection->extendedMetaVarIdList(),
                                           collection->dataVarIdList(true, false), ids.constData(), ids.size(),
                                           w.appIdentifierString(true, true, true, true), history)
        > 0
        || failUnlessTold(QStringLiteral("No station was written to %1.").arg(shownPath(path)));
}

bool RBatchRun::importData(const QString& args)
{
    const Fields fields(args, ",");
    if (fields.size() < 2 || fields.trimmed(0).isEmpty())
        return fail(QStringLiteral("A file and an import format are needed, separated by a comma."));
    const QString format = fields.trimmed(1);
    const int action = RMainWindow::importActionIdFromName(format);
    if (action < 0) {
        // The last name is taken off to be joined by "and": names A, B and C read "imports A, B
        // and C". The list of formats must not be empty for that.
        QStringList names = RImporter::batchFormatNames();
        const QString last = names.takeLast();
        return fail(QStringLiteral("Unknown import format %1; a command file imports %2 and %3.")
                        .arg(format, names.join(QStringLiteral(", ")), last));
    }
    QString files = absolute(fields.trimmed(0));
    const bool pattern = files.contains(QLatin1Char('*')) || files.contains(QLatin1Char('?'));
    if (!pattern && !QFileInfo(files).isFile())
        return fail(QStringLiteral("No file %1.").arg(shownPath(files)));
    // Kept for the message, because the importer is handed files itself and the user should read
    // the pattern as it was resolved here.
    const QString asked = files;
    RImporter importer(&w, action);
    const QStringList list = importer.inquireUserImportFileList(files);
    if (list.isEmpty())
        return fail(QStringLiteral("No file matches %1.").arg(shownPath(asked)));
    importer.importData(list);
    // Stations written before a failed write stay, but the line did not do what it says.
    if (!importer.stopReason().isEmpty())
        return fail(importer.stopReason());
    if (importer.writtenStationCount() > 0)
        return true;
    QString logs;
    // Adds the logs that really exist: with both, the text ends "The reasons are in A and B.";
    // with one, just that one is named; with none, the sentence is left out.
    for (const QString& log : {importer.analysisLogFilePath(), importer.importLogFilePath()})
        if (!log.isEmpty() && QFileInfo(log).isFile())
            logs += (logs.isEmpty() ? QStringLiteral(" The reasons are in ") : QStringLiteral(" and ")) + shownPath(log);
    return failUnlessTold(QStringLiteral("No station was imported from %1 file%2.")
                              .arg(list.size())
                              .arg(list.size() == 1 ? QString() : QStringLiteral("s"))
                          + (logs.isEmpty() ? QString() : logs + QLatin1Char('.')));
}

bool RBatchRun::deleteStations(RView* view, const QString& args, FILE* file)
{
    RCollection* collection = w.collection();
    bool ok = false;
    const QString refusal = RMainWindow::changeRefusal(collection);
    if (!refusal.isEmpty()) {
        // The log gets the short text, while the full refusal becomes the line's reason for the
        // box or standard error.
        messages.appendErrorMsg(QStringLiteral("Collection not ReadWrite."));
        reason = refusal;
    } else {
        // The open command file is passed along because the value lines of the block follow the
        // command in it. Reading must go on behind the block, so the file position is shared with
        // the loop in processCommandFile.
        ok = w.processCmdDeleteStations(cmdPath, file, args, lineNumber, messages, view, collection);
    }
    // Written after every such command, successful or not, so a run that deletes stations has its
    // log even without a warning. processCommandFile may write the whole list again to the same
    // path. A failed write does not fail the line; it is noted and reported at the end.
    if (!writeLinesReplacing(logPath, messages.lines, &logWriteFailure))
        logWriteFailed = true;
    return ok;
}

} // namespace

int RMainWindow::importActionIdFromName(const QString& name)
{
    return RImporter::importActionForBatchName(name);
}

bool RMainWindow::readBatchLine(FILE* file, QString& line)
{
    return batch::readLine(file, line);
}

// Carries out a command file from top to bottom and stops at the first line that fails. First the
// changed view may be saved and a readable copy found, then batch mode is entered, the lines run,
// and the former mode restored before results are reported. A non-null quitOut sends the reports
// to standard error instead of boxes and receives whether the file asked to quit. The result is
// false if the file could not be read, a line failed or the run was aborted.
bool RMainWindow::processCommandFile(const QString& path, bool* quitOut, bool closeOnQuit)
{
    // The batch run must not drop the current view's changes; the file dialog is still shown.
    RView* current = currentView();
    if (current && current->modified && manager) {
        QString viewPath = current->filePath;
        // An old view name is offered with the new suffix: "old.cfg" becomes "old.xview". If the
        // dialog is not confirmed, nothing is saved and the run goes on.
        if (viewPath.endsWith(QLatin1String(".cfg")))
            viewPath = viewPath.left(viewPath.size() - 4) + QStringLiteral(".xview");
        if (getFileNameDlg(QStringLiteral("Save View ..."), 3, QStringLiteral("QEL View File (*.xview)"), QString(),
                           viewPath, true, QString()))
            manager->saveCurrentViewAs(viewPath);
    }

    RBatchRun run(*this, path);
    {
        QString dir, base, ext;
        decomposePathEx(path, dir, base, ext);
        // The log lies beside the command file, job.txt giving job_<time>.log. The time in the
        // name is that of the start, so all writes of one run go to the same file.
        run.logPath = dir + base + QLatin1Char('_') + currentDateTimeAsFileNamePart() + QStringLiteral(".log");
    }
    // Reported where the caller's user looks: standard error for the command line, else a box.
    // The box also shows the warnings before, which standard error had at once. A line of the box
    // keeps its start and its reason: a command line may be a megabyte long, which the session log
    // and standard error keep whole.
    const auto reportFailure = [this, &path, quitOut](const QString& text, const QStringList& warningsBefore) {
        appendLogRecord(0, QStringLiteral("Command file %1: %2").arg(path, text));
        if (quitOut) {
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
            return;
        }
        QStringList lines = warningsBefore + QStringList {text};
        for (QString& line : lines)
            line = boxLine(line);
        ::messageBox(this, batchTitle, lines.join(QLatin1Char('\n')), QString(), Warning);
    };
    // What went on but not as asked: standard error at once, the session log; a box at the end.
    QStringList warnings;
    const auto reportWarnings = [this, &path, quitOut, &run, &warnings](int lineNumber) {
        // Taking the notices empties the list, so each is reported once and under the line that
        // raised it. This has to be called after every line, or a notice would get a later line's
        // number.
        for (const QString& notice : takeNotices()) {
            const QString text = QStringLiteral("l: %1. %2").arg(lineNumber).arg(notice);
            run.messages.appendWarningMsg(text);
            warnings << text;
            appendLogRecord(3, QStringLiteral("Command file %1: %2").arg(path, text));
            if (quitOut)
                std::fprintf(stderr, "Warning: %s\n", text.toUtf8().constData());
        }
    };

    // readableFile gets this list for the temporary copies it makes. Both ways out from here call
    // removeCopies.
    QStringList copies;
    const auto removeCopies = [&copies] {
        for (const QString& copy : copies)
            QFile::remove(copy);
    };
    QString openFailure;
    const QString readPath = readableFile(path, runTmpDir, copies, openFailure);
    // Still before batch mode and the progress level, so this early return has nothing to restore
    // but the copies.
    if (readPath.isEmpty()) {
        reportFailure(openFailure, QStringList());
        removeCopies();
        return false;
    }

    // The former mode is remembered and not assumed to be off, because a run may start while batch
    // mode is already on.
    const bool wasBatch = setBatchMode(true);
    // A counter and not a flag: a run inside another one counts back to 1 and not to 0, so the
    // outer run goes on collecting boxes and notices.
    ++batchRuns;
    takeNotices();
    int level = 0;
    if (progress) {
        // One step per line of the file. If no lines are counted, level stays 0, which further
        // down means that there is no level to advance, to ask for an abort or to delete.
        const int lines = linesInFile(QFile::encodeName(readPath).constData());
        if (lines > 0)
            level = progress->pushLevel(RProgress::ExecutingBatch, lines, 1.0);
    }

    bool ok = true;
    QString failure;
    {
        // The inner block ends before removeCopies, so the file is closed by the time its copy is
        // deleted.
        FileGuard file(std::fopen(QFile::encodeName(readPath).constData(), "rb"));
        if (!file.file) {
            ok = false;
            failure = errorMsgFromStatus(QEL::FileOpenErr, path);
        }
        QString line;
        while (ok && readBatchLine(file.file, line)) {
            ++run.lineNumber;
            // Copied before execute gets the run, so that the warnings and the failure carry the
            // number of the command's own line even if the command reads further lines.
            const int lineNumber = run.lineNumber;
            // Puts the variables' values into the line, so the limit applies to the substituted
            // text: a short line can fail through a long value.
            if (!preparedLine(line, run.vars)) {
                ok = false;
                failure = QStringLiteral("l: %1. Line longer than %2 characters with its variables substituted.")
                              .arg(lineNumber)
                              .arg(maxLineLength);
                run.messages.appendErrorMsg(failure);
                break;
            }
            const bool done = run.execute(line, file.file);
            // Comes before the failure is recorded, so the log shows a failing line's warnings
            // ahead of its error.
            reportWarnings(lineNumber);
            if (!done) {
                ok = false;
                failure = QStringLiteral("l: %1. %2").arg(lineNumber).arg(run.failure);
                run.messages.appendErrorMsg(failure);
            }
            // An abort takes effect between two lines. After a failed line it is not asked for, so
            // that the line's own message is not replaced by "Aborted".
            if (ok && level > 0) {
                progress->increment(false);
                if (progress->isAborted()) {
                    ok = false;
                    failure = QStringLiteral("l: %1. Aborted.").arg(lineNumber);
                    run.messages.appendErrorMsg(failure);
                }
            }
        }
    }
    // A run without failures and warnings writes no log here. A failure that put no message into
    // the list, such as a file that would not open, writes none either.
    if ((!ok || !warnings.isEmpty()) && !run.messages.lines.isEmpty()
        && !writeLinesReplacing(run.logPath, run.messages.lines, &run.logWriteFailure))
        run.logWriteFailed = true;

    removeCopies();
    if (level > 0 && progress)
        progress->deleteLevel(level);
    // Undone before the boxes below are shown; with the counter back at 0 noteUnshownBox takes no
    // more texts.
    --batchRuns;
    setBatchMode(wasBatch);
    setAppStatus(collection() ? AppStatus::Ready : AppStatus::NoCollection, QString());

    // A failure's box includes the warnings. Without a failure they get a box of their own, except
    // with quitOut, where each was already printed as it came.
    if (!ok)
        reportFailure(failure, warnings);
    else if (!warnings.isEmpty() && !quitOut)
        ::messageBox(this, batchTitle, warnings.join(QLatin1Char('\n')), QString(), Warning);
    // A log that could not be written is reported on its own and does not change the result, which
    // speaks for the commands alone.
    if (run.logWriteFailed) {
        const QString text = errorMsgFromStatus(QEL::FileWriteErr, run.logPath);
        const QString told = QStringLiteral("%1 %2").arg(text, run.logWriteFailure).trimmed();
        appendLogRecord(0, QStringLiteral("Command file %1: %2").arg(path, told));
        if (quitOut)
            std::fprintf(stderr, "%s\n", told.toUtf8().constData());
        else
            ::messageBox(this, batchTitle, text, run.logWriteFailure, Warning);
    }

    // Last of all, so that no window closes before the user has seen the reports. quitOut becomes
    // true only when the file asked to quit and the caller allowed it.
    if (run.quit && closeOnQuit)
        QApplication::closeAllWindows();
    if (quitOut)
        *quitOut = run.quit && closeOnQuit;
    return ok;
}

void RMainWindow::onProcessCommandFile(const QString& path)
{
    // The null quitOut selects boxes for the reports. The result can be dropped because failures
    // have been shown by then.
    processCommandFile(path, nullptr, true);
}

QStringList RMainWindow::takeUnshownBoxes()
{
    QStringList taken;
    // Swapping with an empty list hands over the texts and clears the member at once. execute
    // relies on this twice: before a command to discard older texts, after a failed one to collect
    // its own.
    taken.swap(unshownBoxes);
    return taken;
}

QStringList RMainWindow::takeNotices()
{
    // Emptied in the same way, so that what was raised before a run or by one line does not turn
    // up again under the next.
    QStringList taken;
    taken.swap(notices);
    return taken;
}

void RMainWindow::noteUnshownBox(const QString& title, const QString& text, const QString& informativeText, int icon)
{
    (void)title;
    // Only what tells of a failure is a reason; a line's boxes are few, a run's many.
    if (batchRuns <= 0 || (icon != Warning && icon != Critical) || unshownBoxes.size() >= 20)
        return;
    // Line breaks and runs of spaces shrink to single spaces, because the text ends up inside a
    // one-line failure message. Equal texts are kept once.
    QString shown = text.simplified();
    if (!informativeText.isEmpty())
        shown += QLatin1Char(' ') + informativeText.simplified();
    if (!unshownBoxes.contains(shown))
        unshownBoxes << shown;
}

void RMainWindow::showNotice(const QString& text)
{
    if (batchRuns > 0) {
        // During a run the text just waits for reportWarnings. A repeated text counts once per
        // line, as the list is emptied after each; a line that raises more than 100 different ones
        // loses the rest.
        if (notices.size() < 100 && !notices.contains(text))
            notices << text;
        return;
    }
    // One line that fits the pane; the whole text in its tool tip and the session log.
    QLabel* pane = panes.value(SBStatus);
    // The width is taken as at least 50 pixels, so that a very narrow pane still shows some of the
    // text. Without a pane nothing is cut.
    const QString shown
        = pane ? pane->fontMetrics().elidedText(text, Qt::ElideRight, qMax(pane->contentsRect().width(), 50)) : text;
    setSBMessage(SBStatus, shown, text);
    appendLogRecord(3, text);
}

QString RMainWindow::changeRefusal(RCollection* collection)
{
    // An empty result means that the collection may be changed; callers test for that and show any
    // other text as it is. Null and a closed collection are allowed.
    if (!collection || !collection->isOpen())
        return QStringLiteral("No collection is open.");
    if (collection->currentAccessMode() == QEL::ReadWrite)
        return QString();
    // Reached when the mode in force is not read-write although the collection was opened so; that
    // difference is what tells of the other run. The lock's writers matter only for a collection
    // opened read-only.
    if (collection->accessMode() == QEL::ReadWrite)
        return QStringLiteral("The collection is also open in another run of the program; its stations can be "
                              "changed only while no other run has it open.");
    const QStringList writers = AccessLock::writers(collection->baseDir());
    if (!writers.isEmpty())
        return QStringLiteral("The collection is open read-only, because another run of the program has it open "
                              "read-write (%1).")
            .arg(writers.join(QStringLiteral(", ")));
    return QStringLiteral("The collection is open read-only.");
}

QList<QUrl> RMainWindow::sideBarUrlList()
{
    // The fixed places come first, then up to two from the settings, then the open collection's
    // folder. Equal places are not merged.
    QList<QUrl> places;
    places << QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))
           << QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
           << QUrl::fromLocalFile(userDir);
    if (settings) {
        // Another run may have changed them.
        settings->refresh(QStringLiteral("Setup"));
        for (const char* key : {"ExtraSidebarURL1", "ExtraSidebarURL2"}) {
            // An entry that is blank or no longer names a folder is passed over silently.
            const QString place = settings->getFileEntry(QLatin1String(key));
            if (!place.isEmpty() && QFileInfo(place).isDir())
                places << QUrl::fromLocalFile(place);
        }
    }
    if (RCollection* open = collection())
        places << QUrl::fromLocalFile(open->rootDir());
    return places;
}

void RMainWindow::confirmAbortTask(RProgress::Task task)
{
    QString question;
    // No is the preselected answer for the tasks of the first group; the export, whose abort also
    // deletes its output, changes it to Yes.
    int answer = No;
    switch (task) {
    case RProgress::AnalyzingImportFiles:
    case RProgress::DrawingStationMap:
    case RProgress::IdentifyingDuplicates:
    case RProgress::IdentifyingOutliers:
    case RProgress::ImportingFiles:
    case RProgress::SortingAndCondensing:
        question = QStringLiteral("Really want to abort?");
        break;
    case RProgress::ExportingStationData:
        question = QStringLiteral("Really want to abort and delete exported data");
        answer = Yes;
        break;
    default:
        // Tasks not listed return without a question and without touching the progress's abort
        // state.
        return;
    }
    // In batch mode nobody is asked and the abort stands.
    bool keepAsking = true;
    ::yesNoQuery(this, RProgress::text(task), question, &keepAsking, answer, false);
    // Passes on the value as the query left it, so true confirms the abort and false withdraws it
    // and lets the task continue.
    if (progress)
        progress->setAborted(keepAsking);
}
