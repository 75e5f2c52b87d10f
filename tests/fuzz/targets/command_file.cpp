// Command files, run by a main window against a small collection of the input's own. Lines that
// would write or open files elsewhere are dropped first (the input may name any path), and "%" is
// taken out so that no substitution can put such a keyword together again.
#include "FuzzTarget.h"

#include "TestPaths.h"
#include "app/RMainWindow.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"

#include <QDir>
#include <QFile>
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

QByteArray harmlessLines(const QByteArray& bytes)
{
    QByteArray kept;
    for (const QByteArray& line : bytes.split('\n'))
        if (harmless(line))
            kept += line + '\n';
    kept.replace('%', '_');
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

} // namespace

QUELARA_FUZZ_TARGET(command_file)
{
    using V = QELVariable;
    fuzz::Scratch scratch;
    const QByteArray savedHome = qgetenv("HOME");
    const QString savedCwd = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(scratch.path(QStringLiteral("home"))));
    qputenv("QELHOME", QFile::encodeName(installDir()));
    QDir().mkpath(scratch.path(QStringLiteral("home")));
    QDir::setCurrent(scratch.path(QString()));

    const QString collPath = scratch.path(QStringLiteral("three.qel"));
    if (fixture::createFromSpecs(collPath, {{"Depth", "m", V::DOUBLE, 1}}, QELCF6) == QEL::NoErr) {
        RCollection coll(collPath);
        if (coll.open(QEL::ReadWrite) == QEL::NoErr) {
            RStation st(&coll, 10);
            for (int i = 0; i < 3; ++i)
                fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i + 1), {{10, 20}}, 2);
        }
    }
    {
        FuzzWindow window;
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        if (window.init()) {
            window.collectionManager()->openCollection(collPath, QStringLiteral("$TwoScatterWin$"), QEL::ReadWrite);
            const QString cmd = scratch.write(QStringLiteral("run.cmd"), harmlessInput(input));
            window.processCommandFile(cmd, nullptr, false);
            window.collectionManager()->closeCollection(true, false);
        }
    }
    QDir::setCurrent(savedCwd);
    qputenv("HOME", savedHome);
}
