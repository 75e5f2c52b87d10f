// Command files, run by the one main window of the process against a copy of a small collection,
// kept open across runs that cannot have changed it and opened afresh after the others. Lines that
// would write or open files elsewhere are dropped first (the input may name any path). Variables
// are substituted as the run does it, so that a keyword put together from them is dropped too;
// the input is bounded, since every line may grow to the run's longest.
#include "FuzzTarget.h"

#include "TestPaths.h"
#include "app/RMainWindow.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"
#include "util/Formatting.h"
#include "views/RView.h"
#include "util/TextDecoding.h"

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

// Longer inputs add nothing but time: a line costs up to the run's longest line.
constexpr int maxInputBytes = 4096;
// As the run caps its lines.
constexpr int maxLineLength = 1 << 20;

// The commands the run looks for before "set_var": a line holding one of them besides is not
// known to set a variable here, and goes.
const char* const beforeSetVar[] = {"open_collection", "open_data_file", "create_collection", "delete_collection",
                                    "save_view", "load_view", "load_cfg", "set_base_directory"};

// The text between the first double quote and the next blanked, as the run searches its keywords.
QString maskedQuotes(QString line)
{
    const int open = line.indexOf(QLatin1Char('"'));
    if (open < 0)
        return line;
    int close = line.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0)
        close = line.size();
    for (int i = open + 1; i < close; ++i)
        line[i] = QLatin1Char(' ');
    return line;
}

QString trimmedField(const char* field)
{
    QByteArray copy(field);
    char* text = copy.data();
    while (*text && (static_cast<unsigned char>(*text) <= ' ' || *text == 127))
        ++text;
    return QString::fromUtf8(tStrip(text));
}

// The lines of a text with "%": each substituted as the run will have it, with the variables
// the kept lines before it set; a line whose text would name a writing command goes, and so does
// everything after a line whose substitution fails (the run stops there).
QByteArray substitutionSafeLines(QByteArray bytes)
{
    bytes.replace('\r', '\n');
    QHash<QString, QString> vars;
    QByteArray kept;
    for (const QByteArray& raw : bytes.split('\n')) {
        if (raw.contains("delete_stations"))
            continue; // a block's value lines are not substituted: left out, they are commands as here
        const int end = raw.indexOf('\0');
        QString line;
        if (!substitutedString(decodedUtf8OrLatin1(end < 0 ? raw : raw.left(end)), vars, maxLineLength, line))
            break;
        const int comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0)
            line.truncate(comment);
        if (!harmless(line.toUtf8()))
            continue;
        const int at = maskedQuotes(line).indexOf(QLatin1String("set_var"));
        if (at >= 0) {
            bool known = true;
            for (const char* word : beforeSetVar)
                known = known && !line.contains(QLatin1String(word));
            if (!known)
                continue;
            QByteArray args = line.mid(at + 7).toUtf8();
            char* fields[20] = {};
            char* start = args.data();
            while (*start && (static_cast<unsigned char>(*start) <= ' ' || *start == 127))
                ++start;
            tStrip(start);
            const int count = breakLine(start, "=", fields, 20);
            const QString name = count > 0 ? trimmedField(fields[0]) : QString();
            if (count >= 2 && !name.isEmpty())
                vars.insert(QStringLiteral("%%1%").arg(name), trimmedField(fields[1]));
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

// The collection every input starts from, made once; each input gets a copy of its files.
QString pristineCollection()
{
    using V = QELVariable;
    static const QString path = [] {
        static QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("three.qel"));
        if (fixture::createFromSpecs(made, {{"Depth", "m", V::DOUBLE, 1}}, QELCF6) == QEL::NoErr) {
            RCollection coll(made);
            if (coll.open(QEL::ReadWrite) == QEL::NoErr) {
                RStation st(&coll, 10);
                for (int i = 0; i < 3; ++i)
                    fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i + 1), {{10, 20}}, 2);
            }
        }
        return made;
    }();
    return path;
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

// One main window for the whole run, started once in a home of its own; an input's run leaves
// nothing in it but the session log, since the collection it opens is closed after the run.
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

// Whether a run of the kept text may have changed the collection, its view or the window: the
// commands that act on them, or variables that may make them.
bool mayChange(const QByteArray& kept)
{
    if (kept.startsWith("\xff\xfe") || kept.startsWith("\xfe\xff"))
        return true;
    for (const char* word : {"%", "create_annotation", "set_axis", "delete_stations", "load_view", "load_cfg", "quit"})
        if (kept.contains(word))
            return true;
    return false;
}

// The collection stays open for the inputs after a run that changed nothing (most of them); after
// any other it is closed, and the next input opens a fresh copy.
class OpenCollection
{
public:
    bool open(FuzzWindow& w)
    {
        RCollectionManager* manager = w.collectionManager();
        if (manager->collection() && manager->currentView() && !manager->currentView()->modified
            && manager->collection()->stationCount() == 3)
            return true;
        close(w);
        empty(folder.path());
        const QString pristine = pristineCollection();
        const QString path = folder.filePath(QStringLiteral("three.qel"));
        copyTree(pristine, path);
        copyTree(QFileInfo(pristine).path() + QStringLiteral("/three.Data"), folder.filePath(QStringLiteral("three.Data")));
        return manager->openCollection(path, QStringLiteral("$TwoScatterWin$"), QEL::ReadWrite);
    }
    void close(FuzzWindow& w) { w.collectionManager()->closeCollection(true, false); }

private:
    static void empty(const QString& dir)
    {
        for (const QString& name : QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString entry = dir + QLatin1Char('/') + name;
            if (QFileInfo(entry).isDir())
                QDir(entry).removeRecursively();
            else
                QFile::remove(entry);
        }
    }

    QTemporaryDir folder;
};

} // namespace

QUELARA_FUZZ_TARGET(command_file)
{
    FuzzWindow* w = window();
    if (!w)
        return;
    static OpenCollection collection;
    fuzz::Scratch scratch;
    const QString savedCwd = QDir::currentPath();
    QDir::setCurrent(scratch.path(QString()));
    if (collection.open(*w)) {
        const QByteArray kept = harmlessInput(input);
        const QString cmd = scratch.write(QStringLiteral("run.cmd"), kept);
        const bool done = w->processCommandFile(cmd, nullptr, false);
        RCollection* coll = w->collectionManager()->collection();
        fuzz::note(QStringLiteral("run %1, %2 stations").arg(done).arg(coll ? coll->stationCount() : -1));
        if (mayChange(kept))
            collection.close(*w);
    }
    QDir::setCurrent(savedCwd);
}
