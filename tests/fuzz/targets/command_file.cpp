// Command files, run by the one main window of the process against a copy of a small collection
// whose view draws neither coastlines nor bathymetry (no command needs them, and drawing them was
// most of an opening's cost). What a run changed is put back after it: the annotations it added
// deleted, the view loaded again from its file, or the collection closed and a fresh copy opened. Lines that would write or open files elsewhere are
// dropped first (the input may name any path). Variables are substituted as the run does it, so
// that a keyword put together from them is dropped too; the input is bounded, since every line may
// grow to the run's longest.
#include "FuzzTarget.h"

#include "TestPaths.h"
#include "app/BatchLanguage.h"
#include "app/RMainWindow.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "drawing/RWindow.h"
#include "gobjects/RGObject.h"
#include "manager/RCollectionManager.h"
#include "maps/RGeographicMap.h"
#include "util/TextDecoding.h"
#include "views/RView.h"
#include "views/RViewDoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {

class FuzzWindow : public RMainWindow
{
public:
    using RMainWindow::init;
};

const char* const writingKeywords[] = {"create_collection", "open_collection", "open_data_file", "delete_collection",
                                       "save_view", "export_", "import_data"};

bool harmless(const QByteArray& line)
{
    for (const char* keyword : writingKeywords)
        if (line.contains(keyword))
            return false;
    return true;
}

bool harmless(const QString& line)
{
    for (const char* keyword : writingKeywords)
        if (line.contains(QLatin1String(keyword)))
            return false;
    return true;
}

// Longer inputs add nothing but time: a line costs up to the run's longest line.
constexpr int maxInputBytes = 4096;

// The lines of a text with "%": each prepared as the run will have it, with the variables the
// kept lines before it set; a line whose text would name a writing command goes, and so does
// everything from a line the run stops at (a substitution too long, a variable it refuses).
QByteArray substitutionSafeLines(QByteArray bytes)
{
    bytes.replace('\r', '\n');
    QHash<QString, QString> vars;
    QByteArray kept;
    for (const QByteArray& raw : bytes.split('\n')) {
        if (raw.contains("delete_stations"))
            continue; // a block's value lines are not substituted: left out, they are commands as here
        const int end = raw.indexOf('\0');
        QString line = decodedUtf8OrLatin1(end < 0 ? raw : raw.left(end));
        if (!batch::preparedLine(line, vars))
            break;
        if (!harmless(line))
            continue;
        if (!line.contains(QLatin1String("set_var"))) {
            kept += raw + '\n';
            continue;
        }
        // Whether the run takes it for "set_var" whatever the state of its collection and view:
        // with every condition met no keyword before it is in the line, so none is without them.
        const batch::Choice choice = batch::chosenCommand(line, true, true);
        const bool isSetVar = choice.command == batch::SetVar;
        if (!isSetVar && batch::chosenCommand(line, false, false).command == batch::SetVar)
            continue;
        if (isSetVar) {
            QString key, value, why;
            if (!batch::variableAssignment(line.mid(choice.argumentsAt), key, value, why))
                break;
            vars.insert(key, value);
        }
        kept += raw + '\n';
    }
    return kept;
}

QByteArray harmlessLines(QByteArray bytes)
{
    bytes.truncate(maxInputBytes);
    if (bytes.contains('%'))
        return substitutionSafeLines(bytes);
    QByteArray kept;
    for (const QByteArray& line : bytes.split('\n'))
        if (harmless(line))
            kept += line + '\n';
    return kept;
}

// A UTF-16 file is filtered as the text it holds.
QByteArray harmlessInput(const QByteArray& input)
{
    const bool le = input.startsWith("\xff\xfe");
    if (!le && !input.startsWith("\xfe\xff"))
        return harmlessLines(input);
    QTextCodec* codec = QTextCodec::codecForName(le ? "UTF-16LE" : "UTF-16BE");
    QString text = codec->toUnicode(input.mid(2));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QByteArray kept = harmlessLines(text.toUtf8());
    return input.left(2) + codec->fromUnicode(QString::fromUtf8(kept));
}

void copyTree(const QString& from, const QString& to)
{
    if (QFileInfo(from).isDir()) {
        QDir().mkpath(to);
        for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            copyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
        return;
    }
    QFile::copy(from, to);
}

// One main window for the whole run, started once in a home of its own.
FuzzWindow* window()
{
    static FuzzWindow* made = [] {
        static QTemporaryDir home;
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("QELHOME", QFile::encodeName(installDir()));
        auto* w = new FuzzWindow;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w->init() ? w : nullptr;
    }();
    return made;
}

void empty(const QString& dir)
{
    for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString entry = dir + QLatin1Char('/') + name;
        if (QFileInfo(entry).isDir())
            QDir(entry).removeRecursively();
        else
            QFile::remove(entry);
    }
}

// The collection every input starts from: three stations in one place, with a view of two
// scatter windows beside a map without automatic layers, made once. Each input finds a copy of
// it open with that view; what a run changed is put back after it.
class Fixture
{
public:
    bool open(FuzzWindow& w)
    {
        if (!opened && ((!made && !make(w)) || !openCopy(w)))
            return false;
        keepObjects(opened);
        return true;
    }

    // After a run of the text, so that the next input finds what a fresh process opens: the
    // annotations it added deleted when it did nothing else (the view's document then as it was),
    // the view loaded again from its file when only the view changed (as a "load_view" line of
    // that file does it), else the collection closed and a fresh copy opened.
    void restore(FuzzWindow& w, const QByteArray& text)
    {
        RCollectionManager* manager = w.collectionManager();
        RCollection* coll = manager->collection();
        RView* view = manager->currentView();
        if (coll && coll->stationCount() == 3 && view == opened) {
            if (!mayChangeView(text) || isPristine(*manager, view))
                return;
            // Annotations alone go as they came, which costs far less than loading the view.
            if (onlyAnnotates(text) && removeAddedObjects(view) && isPristine(*manager, view))
                return;
            if (RViewDoc::loadView(view, viewPath, true)) {
                w.updateDockLists();
                w.drawCanvas(true, 0);
            }
            if (!view->modified && view->filePath == viewPath && manager->viewNames() == viewNames)
                return;
        }
        manager->closeCollection(true, false);
        opened = nullptr;
        openCopy(w);
    }

private:
    static QString document(RView* view) { return RViewDoc::toDomDocument(view).toString(); }

    // Only these commands act on the view; variables may make them, and a UTF-16 text is not
    // searched here.
    static bool mayChangeView(const QByteArray& text) { return text.contains("create_annotation") || mayRebuild(text); }

    // Whether the text may do more to the view than add annotations, which leaves every object
    // of it as it was.
    static bool mayRebuild(const QByteArray& text)
    {
        if (text.startsWith("\xff\xfe") || text.startsWith("\xfe\xff"))
            return true;
        for (const char* word : {"%", "set_axis", "load_view", "load_cfg", "delete_stations"})
            if (text.contains(word))
                return true;
        return false;
    }
    static bool onlyAnnotates(const QByteArray& text) { return !mayRebuild(text); }

    // The graphics objects of each window before a run.
    void keepObjects(RView* view)
    {
        objects.clear();
        for (int id = -1; view && id <= view->dataWins.size(); ++id) {
            const RWindow* window = view->window(id, true);
            objects.append(window ? window->gObjList : QList<RGObject*>());
        }
    }

    // Deletes the objects a run added to the windows; whether it found any.
    bool removeAddedObjects(RView* view)
    {
        bool found = false;
        for (int id = -1; id <= view->dataWins.size(); ++id) {
            RWindow* window = view->window(id, true);
            const int k = id + 1;
            if (!window || k >= objects.size())
                return false;
            if (window->gObjList == objects.at(k))
                continue;
            for (RGObject* object : qAsConst(window->gObjList))
                if (!objects.at(k).contains(object)) {
                    delete object;
                    found = true;
                }
            window->gObjList = objects.at(k);
        }
        return found;
    }

    bool isPristine(const RCollectionManager& manager, RView* view) const
    {
        return !view->modified && view->filePath == viewPath && manager.viewNames() == viewNames
            && document(view) == pristineView;
    }

    bool make(FuzzWindow& w)
    {
        using V = QELVariable;
        const QString path = pristine.filePath(QStringLiteral("three.qel"));
        if (fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}}, QELCF6) != QEL::NoErr)
            return false;
        {
            RCollection coll(path);
            if (coll.open(QEL::ReadWrite) != QEL::NoErr)
                return false;
            RStation st(&coll, 10);
            for (int i = 0; i < 3; ++i)
                fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i + 1), {{10, 20}}, 2);
        }
        // The view is made once by the program itself, from its own layout.
        RCollectionManager* manager = w.collectionManager();
        copyPristine();
        if (!manager->openCollection(folder.filePath(QStringLiteral("three.qel")), QStringLiteral("$TwoScatterWin$"),
                                     QEL::ReadWrite))
            return false;
        RView* view = manager->currentView();
        bool written = false;
        if (view && view->geoMap) {
            view->geoMap->setAutoLayerProperties(false, false, false, false, false, false);
            view->geoMap->setDefaultMapLayers();
            written = RViewDoc::writeView(view, pristine.filePath(QStringLiteral("three.xview")));
        }
        manager->closeCollection(true, false);
        made = written;
        return made;
    }

    void copyPristine()
    {
        empty(folder.path());
        for (const QString& name : QDir(pristine.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            copyTree(pristine.filePath(name), folder.filePath(name));
    }

    bool openCopy(FuzzWindow& w)
    {
        copyPristine();
        RCollectionManager* manager = w.collectionManager();
        const QString view = folder.filePath(QStringLiteral("three.xview"));
        if (!manager->openCollection(folder.filePath(QStringLiteral("three.qel")), view, QEL::ReadWrite)
            || !manager->currentView())
            return false;
        opened = manager->currentView();
        viewPath = opened->filePath;
        viewNames = manager->viewNames();
        pristineView = document(opened);
        return true;
    }

    QTemporaryDir pristine;
    QTemporaryDir folder;
    bool made = false;
    RView* opened = nullptr;
    QString viewPath;
    QStringList viewNames;
    QString pristineView;
    QList<QList<RGObject*>> objects;
};

} // namespace

QUELARA_FUZZ_TARGET(command_file)
{
    FuzzWindow* w = window();
    if (!w)
        return;
    static Fixture collection;
    fuzz::Scratch scratch;
    const QString savedCwd = QDir::currentPath();
    QDir::setCurrent(scratch.path(QString()));
    if (collection.open(*w)) {
        const QByteArray kept = harmlessInput(input);
        const QString cmd = scratch.write(QStringLiteral("run.cmd"), kept);
        const bool done = w->processCommandFile(cmd, nullptr, false);
        RCollection* coll = w->collectionManager()->collection();
        fuzz::note(QStringLiteral("run %1, %2 stations").arg(done).arg(coll ? coll->stationCount() : -1));
        collection.restore(*w, kept);
    }
    QDir::setCurrent(savedCwd);
}
