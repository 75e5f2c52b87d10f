#include "util/FilePaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

// Runs one path helper on arguments separated by "|" (names are validated whole)
// and joins its outputs by "|".
std::string run(const std::string& function, const QString& input)
{
    const QStringList a = input.split(QLatin1Char('|'));
    const auto arg = [&a](int i) { return a.value(i); };
    const auto list = [&a](int i) { return a.value(i).split(QLatin1Char(','), Qt::SkipEmptyParts); };
    const std::map<std::string, std::function<QString()>> functions = {
        {"ensureFinalFNS",
         [&] {
             QString p = arg(0);
             ensureFinalFNS(p);
             return p;
         }},
        {"decomposePath",
         [&] {
             QString d, n;
             decomposePath(arg(0), d, n);
             return d + '|' + n;
         }},
        {"decomposePathEx",
         [&] {
             QString d, b, e;
             decomposePathEx(arg(0), d, b, e);
             return d + '|' + b + '|' + e;
         }},
        {"absolutePathFromRelative", [&] { return absolutePathFromRelative(arg(0), arg(1)); }},
        {"relativePathFromAbsolute", [&] { return relativePathFromAbsolute(arg(0), arg(1)); }},
        {"pathFromName", [&] { return pathFromName(arg(0), arg(1), arg(2), arg(3)); }},
        {"validateMacXAppPath",
         [&] {
             QString p = arg(0);
             validateMacXAppPath(p);
             return p;
         }},
        {"rmext",
         [&] {
             QByteArray bytes = arg(0).toLatin1();
             const char* stop = rmext(bytes.data());
             return QString::fromLatin1(bytes.constData()) + '|' + QString::number(stop - bytes.constData());
         }},
        {"validateFileName",
         [&] {
             QString p = input;
             validateFileName(p);
             return p;
         }},
        {"validateFilePath",
         [&] {
             QString p = arg(0);
             validateFilePath(p);
             return p;
         }},
        {"shortPath", [&] { return shortPath(arg(0), arg(1).toInt(), true); }},
        {"compositeFileFilter", [&] { return compositeFileFilter(list(0), list(1)); }},
        {"fileFilterFromExtension", [&] { return fileFilterFromExtension(list(0), list(1), arg(2)); }},
        {"hasOfferedSuffix", [&] { return QString(hasOfferedSuffix(arg(0), arg(1).split(";;")) ? "true" : "false"); }},
        {"autoAppendExtension",
         [&] {
             QString n = arg(0);
             const bool changed = autoAppendExtension(n, arg(1));
             return n + '|' + (changed ? "true" : "false");
         }},
    };
    return functions.at(function)().toStdString();
}

} // namespace

TEST(FilePaths, HelpersGiveTheirResults)
{
    const std::string b60(60, 'b');
    struct
    {
        const char* function;
        std::string input;
        std::string output;
    } cases[] = {
        {"ensureFinalFNS", "a/b", "a/b/"},
        {"ensureFinalFNS", "a/b/", "a/b/"},
        {"ensureFinalFNS", "a\\", "a\\"},
        {"ensureFinalFNS", "", ""},
        {"decomposePath", "a/b/c.txt", "a/b/|c.txt"},
        {"decomposePath", "c.txt", "./|c.txt"},
        {"decomposePath", "/c.txt", "/|c.txt"},
        {"decomposePath", "a/b/", "a/b/|"},
        {"decomposePathEx", "d/archive.tar.gz", "d/|archive.tar|.gz"},
        {"decomposePathEx", "d/name.", "d/|name|"},
        {"decomposePathEx", "d/README", "d/|README|"},
        {"absolutePathFromRelative", "x/../y/./f.txt|/base/", "/base/y/f.txt"},
        {"absolutePathFromRelative", "/abs//f.txt|/base/", "/abs/f.txt"},
        {"relativePathFromAbsolute", "/base/sub/f|/base/", "sub/f"},
        {"relativePathFromAbsolute", "/other/f|/base/", "/other/f"},
        {"relativePathFromAbsolute", "/Base/f|/base/", "/Base/f"},
        {"pathFromName", "/coast/|series|layer|.cdt", "/coast/series/layer.cdt"},
        {"pathFromName", "/coast/||layer|.cdt", "/coast/layer.cdt"},
        {"pathFromName", "/coast/|series||.cdt", "/coast/series/"},
        {"validateMacXAppPath", "/Applications/Quelara.app", "/Applications/Quelara.app/Contents/MacOS/Quelara"},
        {"validateMacXAppPath", "/usr/bin/quelara", "/usr/bin/quelara"},
        {"validateMacXAppPath", "/x/Q.APP", "/x/Q.APP"},
        {"rmext", "dir/file.tar.gz", "dir/file.tar|12"},
        {"rmext", "dir.d/file", "dir.d/file|5"},
        {"rmext", ".hidden", ".hidden|0"},
        {"rmext", "plain", "plain|0"},
        {"validateFileName", "a:b/c", "a_b_c"},
        {"validateFileName", "<?*\"|>\\", "_______"},
        {"validateFileName", std::string("t\tn\nc\001\177e\0", 9), "t_n_c__e_"},
        {"validateFileName", "..", "_"},
        {"validateFileName", ".", "_"},
        {"validateFileName", "", "_"},
        {"validateFileName", "...", "..."},
        {"validateFileName", std::string(300, 'x'), std::string(255, 'x')},
        {"validateFilePath", "d/my:data.txt", "d/my_data"},
        {"validateFilePath", "d/..", "d/_"},
        {"shortPath", "/home/user/data/cruise/station.nc|60", "/home/user/data/cruise/station.nc"},
        {"shortPath", "/aaaa/" + b60 + "/cc/name.txt|60", "/aaaa/.../cc/name.txt"},
        {"shortPath", "https://host.org/" + b60 + "/x.nc|60", "https://.../x.nc"},
        {"shortPath", "/aaaa/" + b60 + "|20", "/aaaa/" + b60}, // no separator to resume at
        {"compositeFileFilter", "Text|*.txt", "Text (*.txt *.TXT)"},
        {"compositeFileFilter", "Text|*", "Text (*)"},
        {"compositeFileFilter", "Text,Data|*.TXT,*.dat", "Text (*.txt *.TXT);;Data (*.dat *.DAT)"},
        {"compositeFileFilter", "|", ""},
        {"fileFilterFromExtension", "Text,Data|*.txt,*.dat|.DAT", "Data (*.dat *.DAT)"},
        {"fileFilterFromExtension", "Text|*.txt|.csv", ""},
        {"compositeFileFilter", "PostScript|*.ps *.eps", "PostScript (*.ps *.eps *.PS *.EPS)"},
        {"fileFilterFromExtension", "PNG,PostScript|*.png,*.ps *.eps|.EPS", "PostScript (*.ps *.eps *.PS *.EPS)"},
        {"fileFilterFromExtension", "PNG,PostScript|*.png,*.ps *.eps|.ps", "PostScript (*.ps *.eps *.PS *.EPS)"},
        {"fileFilterFromExtension", "PNG,PostScript|*.png,*.ps *.eps|.s", ""},
        {"hasOfferedSuffix", "d/canvas.png|GIF (*.gif *.GIF);;PNG (*.png *.PNG)", "true"},
        {"hasOfferedSuffix", "d/x.PS|TIFF (*.tif *.TIF);;PostScript (*.ps *.eps *.PS *.EPS)", "true"},
        {"hasOfferedSuffix", "d.png/canvas|GIF (*.gif);;PNG (*.png)", "false"},
        {"hasOfferedSuffix", "canvas.png.txt|GIF (*.gif);;PNG (*.png)", "false"},
        {"hasOfferedSuffix", "x.csv|Bottle (*_hy1.csv)", "false"},
        {"hasOfferedSuffix", "x_hy1.csv|Bottle (*_hy1.csv)", "true"},
        {"hasOfferedSuffix", "x.dat|All (*.*);;Any (*)", "false"},
        {"hasOfferedSuffix", "x.dat|No patterns", "false"},
        {"autoAppendExtension", "data|Files (*.txt *.dat)", "data.txt|true"},
        {"autoAppendExtension", "Report.TXT|Files (*.txt *.dat)", "Report.TXT|false"},
        {"autoAppendExtension", "x.dat|Files (*.txt *.dat)", "x.dat|false"},
        {"autoAppendExtension", "data|All (*.*)", "data|false"},
        {"autoAppendExtension", "x.csv|Bottle (*_hy1.csv)", "x_hy1.csv|true"},
        {"autoAppendExtension", "x|No patterns", "x|false"},
        {"autoAppendExtension", "data|Files (  *.txt   *.dat )", "data.txt|true"},
        {"autoAppendExtension",
         "y.zz|Many (*.p1 *.p2 *.p3 *.p4 *.p5 *.p6 *.p7 *.p8 *.p9 *.p10 *.p11 *.p12 *.p13 "
         "*.p14 *.p15 *.p16 *.p17 *.p18 *.p19 *.p20 *.zz)",
         "y.zz.p1|true"}, // only the first 20 patterns count
        {"autoAppendExtension", "x|Empty ()", "x|false"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.function, QString::fromStdString(c.input)), c.output) << c.function << " " << c.input;
}

TEST(FilePaths, ValidNamesKeepSurrogatePairsWhole)
{
    QString name = QString(254, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x8C\x8A") + QLatin1String("tail");
    validateFileName(name);
    EXPECT_EQ(name, QString(254, QLatin1Char('x')));
}

TEST(FilePaths, UniqueFileNameCountsPastTakenNames)
{
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    for (const char* name : {"x.txt", "x(1).txt", "noext"}) {
        QFile f(d + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct
    {
        const char* name;
        const char* unique;
    } cases[] = {{"x.txt", "x(2).txt"}, {"free.txt", "free.txt"}, {"noext", "noext(1)"}};
    for (const auto& c : cases)
        EXPECT_EQ(uniqueFileName(d + QLatin1String(c.name)), d + QLatin1String(c.unique)) << c.name;
    EXPECT_EQ(uniqueFileName(QString()), QString());
}

TEST(FilePaths, ResolvedPathFollowsLinksAndRefusesDanglingOnes)
{
    QTemporaryDir dir;
    // The temporary directory itself may lie behind a link.
    const QString d = QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(d + "real/sub"));
    ASSERT_TRUE(QFile::link(d + "real", d + "link"));
    ASSERT_TRUE(QFile::link(d + "gone", d + "dangling"));
    struct
    {
        QString path;
        QString resolved;
    } cases[] = {
        {d + "real/sub", d + "real/sub"},
        {d + "link/sub/new.txt", d + "real/sub/new.txt"},
        {d + "real/sub/../../link/x", d + "real/x"},
        {d + "missing/a/b", d + "missing/a/b"},
        {d + "dangling", QString()},
        {d + "dangling/x.txt", QString()},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolvedPath(c.path), c.resolved) << qPrintable(c.path);

    struct
    {
        QString path, dir;
        bool below;
    } places[] = {
        {d + "real/sub/a.txt", d + "real", true},  {d + "link/sub/a.txt", d + "real/", true},
        {d + "real/sub/../../x", d + "real", false}, {d + "real", d + "real", false},
        {d + "realx/a", d + "real", false},        {d + "dangling/a", d, false},
        {d + "real/a", "", false},                 {"", d, false},
    };
    for (const auto& c : places)
        EXPECT_EQ(liesBelow(c.path, c.dir), c.below) << qPrintable(c.path) << " in " << qPrintable(c.dir);
}

TEST(FilePaths, DateTimeFileNamePart)
{
    const QString part = currentDateTimeAsFileNamePart();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$")).match(part).hasMatch())
        << part.toStdString();
    EXPECT_TRUE(part.startsWith(QDate::currentDate().toString(Qt::ISODate).left(7)));
}
