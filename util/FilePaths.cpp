#include "util/FilePaths.h"

#include "util/Formatting.h"
#include "util/RFileType.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

bool endsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

bool isUnsafeInName(QChar c)
{
    static const char unsafe[] = "<?*\"|:>/\\";
    const ushort u = c.unicode();
    if (u < 0x20 || u == 0x7F)
        return true;
    for (const char* p = unsafe; *p; ++p)
        if (u == static_cast<uchar>(*p))
            return true;
    return false;
}

} // namespace

void ensureFinalFNS(QString& path)
{
    if (path.isEmpty())
        return;
    if (!endsWithSeparator(path))
        path += QLatin1Char('/');
    path = QDir::fromNativeSeparators(path);
}

void decomposePath(const QString& path, QString& dir, QString& name)
{
    const QFileInfo info(path);
    dir = info.path();
    if (!endsWithSeparator(dir))
        dir += QLatin1Char('/');
    name = info.fileName();
}

void decomposePathEx(const QString& path, QString& dir, QString& base, QString& ext)
{
    QString name;
    decomposePath(path, dir, name);
    if (name.contains(QLatin1Char('.'))) {
        const QFileInfo info(name);
        base = info.completeBaseName();
        const QString suffix = info.suffix();
        ext = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    } else {
        base = name;
        ext.clear();
    }
}

QString absolutePathFromRelative(const QString& path, const QString& baseDir)
{
    return QDir::cleanPath(QDir::isRelativePath(path) ? baseDir + path : path);
}

QString relativePathFromAbsolute(const QString& path, const QString& baseDir)
{
    return path.startsWith(baseDir, Qt::CaseSensitive) ? path.mid(baseDir.size()) : path;
}

QString pathFromName(const QString& root, const QString& subDir, const QString& name, const QString& ext)
{
    QString path = root;
    path += subDir.isEmpty() ? name : subDir + QLatin1Char('/') + name;
    if (!name.isEmpty())
        path += ext;
    return QDir::fromNativeSeparators(path);
}

void validateMacXAppPath(QString& path)
{
    if (path.endsWith(QLatin1String(".app"), Qt::CaseSensitive))
        path += QLatin1String("/Contents/MacOS/") + QFileInfo(path).baseName();
}

QString currentDateTimeAsFileNamePart()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH-mm-ss"));
}

char* rmext(char* name)
{
    const size_t n = std::strlen(name);
    for (size_t i = n; i-- > 1;) {
        if (name[i] == '.') {
            name[i] = '\0';
            return name + i;
        }
        if (name[i] == '/' || name[i] == '\\')
            return name + i;
    }
    return name;
}

void validateFileName(QString& name)
{
    int length = qMin(name.size(), 255);
    // Never leave half of a surrogate pair at the end.
    if (length < name.size() && length > 0 && name.at(length - 1).isHighSurrogate())
        --length;
    name.truncate(length);
    for (QChar& c : name)
        if (isUnsafeInName(c))
            c = QLatin1Char('_');
    // Names that would stand for the folder itself or its parent.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_");
}

void validateFilePath(QString& path)
{
    const QFileInfo info(path);
    QString name = info.completeBaseName();
    validateFileName(name);
    path = info.path() + QLatin1Char('/') + name;
}

QString uniqueFileName(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return path;
    QString dir, base, ext;
    decomposePathEx(path, dir, base, ext);
    for (int i = 1;; ++i) {
        const QString candidate = dir + base + QStringLiteral("(%1)").arg(i) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString resolvedPath(const QString& path)
{
    QString head = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString tail;
    while (!QFileInfo::exists(head)) {
        if (QFileInfo(head).isSymLink())
            return QString();
        const int slash = head.lastIndexOf('/');
        if (slash < 0)
            return QString();
        tail.prepend(head.mid(slash));
        head = slash > 0 ? head.left(slash) : QStringLiteral("/");
    }
    const QString canonical = QFileInfo(head).canonicalFilePath();
    if (canonical.isEmpty())
        return QString();
    return canonical.endsWith('/') ? canonical + tail.mid(1) : canonical + tail;
}

bool liesBelow(const QString& path, const QString& dir)
{
    if (dir.isEmpty() || path.isEmpty())
        return false;
    const QString d = resolvedPath(dir);
    const QString p = resolvedPath(path);
    if (d.isEmpty() || p.isEmpty() || p == d)
        return false;
    return p.startsWith(d.endsWith('/') ? d : d + '/');
}

QString shortPath(const QString& path, int maxLength, bool nativeSeparators)
{
    const bool url = RFileType::isURL(path);
    QString p = QDir::fromNativeSeparators(path);
    const int n = p.size();
    const int m = QFileInfo(p).fileName().size();
    if (n > maxLength) {
        int f = p.indexOf(QLatin1Char('/'), 2);
        if (f >= 0) {
            if (url)
                ++f; // past both characters of "//"
            const int s = p.indexOf(QLatin1Char('/'), qMax(n - qMax(m + 1, 50), f + 1));
            if (s >= 0)
                p = p.left(f + 1) + QLatin1String("...") + p.mid(s);
        }
    }
    if (nativeSeparators && !url)
        p = QDir::toNativeSeparators(p);
    return p;
}

int shortenPath(QString& out, const QString& path, int maxLength, bool nativeSeparators)
{
    out = shortPath(path, maxLength, nativeSeparators);
    return out.size();
}

namespace {
// One filter of a file dialog; patterns may be several, separated by spaces.
QString filterItem(const QString& description, const QString& patterns)
{
    const QString lower = patterns.toLower();
    const QString upper = patterns.toUpper();
    return lower == upper ? QStringLiteral("%1 (%2)").arg(description, patterns)
                          : QStringLiteral("%1 (%2 %3)").arg(description, lower, upper);
}
} // namespace

QString compositeFileFilter(const QStringList& descriptions, const QStringList& patterns)
{
    QStringList items;
    for (int i = 0; i < descriptions.size(); ++i)
        items << filterItem(descriptions[i], patterns.value(i));
    return items.join(QLatin1String(";;"));
}

QString fileFilterFromExtension(const QStringList& descriptions, const QStringList& patterns, const QString& ext)
{
    const QString wanted = QLatin1Char('*') + ext.toLower();
    for (int i = 0; i < patterns.size(); ++i) {
        if (patterns[i].toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(wanted))
            return filterItem(descriptions.value(i), patterns[i]);
    }
    return QString();
}

bool hasOfferedSuffix(const QString& name, const QStringList& filters)
{
    const QString fileName = QFileInfo(name).fileName();
    for (const QString& filter : filters) {
        const int open = filter.lastIndexOf(QLatin1Char('('));
        const int close = filter.lastIndexOf(QLatin1Char(')'));
        if (open < 0 || close < open)
            continue;
        for (const QString& pattern : filter.mid(open + 1, close - open - 1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            // "*" and "*.*" take every name: they name no format.
            if (pattern == QLatin1String("*") || pattern.contains(QLatin1String(".*")))
                continue;
            if (QDir::match(pattern, fileName))
                return true;
        }
    }
    return false;
}

bool autoAppendExtension(QString& name, const QString& filter)
{
    // Filters are short texts of the program's own dialogs; longer ones are cut.
    char text[256];
    const QByteArray bytes = filter.toLocal8Bit();
    const int size = qMin(bytes.size(), int(sizeof(text)) - 1);
    std::memcpy(text, bytes.constData(), size);
    text[size] = '\0';
    char* open = std::strchr(text, '(');
    char* close = std::strchr(text, ')');
    if (!open || !close || close < open)
        return false;
    *close = '\0';
    char* patterns[20];
    const int count = breakLine(open + 1, " ", patterns, 20);
    if (count <= 0)
        return false;

    const QString lowerName = name.toLower();
    for (int i = 0; i < count; ++i) {
        const QString rest = QString::fromLocal8Bit(tStrip(patterns[i])).mid(1);
        if (rest.contains(QLatin1String(".*")))
            continue;
        if (lowerName.contains(rest, Qt::CaseSensitive))
            return false;
    }
    const QString ext = QString::fromLocal8Bit(tStrip(patterns[0])).mid(1);
    if (ext.contains(QLatin1String(".*")))
        return false;
    const int dot = ext.indexOf(QLatin1Char('.'));
    const QString ending = dot < 0 ? QString() : ext.mid(dot);
    if (name.endsWith(ending, Qt::CaseSensitive))
        name.chop(ending.size());
    name += ext;
    return true;
}
