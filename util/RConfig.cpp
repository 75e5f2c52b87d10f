/*
 * Reads a text file of bracketed group headers and "key = value" lines into nested maps, answers
 * typed look-ups from them and writes the whole file anew. Look-ups and setters work on one
 * selected group, which setGroup() chooses and read() leaves at the last header. The setters pass
 * through storeValue(), which cleans the text and marks the object modified; writeChanges() and
 * the destructor write only then. refresh() takes a kept copy of the groups while the file's stamp
 * still matches, and otherwise reads the file again.
 */
#include "util/RConfig.h"

#include "util/RSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QtDebug>

#include <cstring>
#include <ctime>

namespace {

// Line breaks would end the line early and let the rest pass for a header or an entry.
QString withoutLineBreaks(QString text)
{
    // One space for each break character, so the length stays: a carriage return and a line feed
    // become two spaces.
    for (QChar& c : text)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

// Strictly earlier: equal times give false, so read() does not keep a file whose time equals the
// current clock tick.
bool before(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// A key must not end before its "=" nor make its line read as a group header.
QString safeKey(const QString& key)
{
    QString k = withoutLineBreaks(key);
    k.replace(QLatin1Char('='), QLatin1Char(' '));
    for (QChar& c : k) {
        if (c.isSpace())
            continue;
        if (c == QLatin1Char('['))
            c = QLatin1Char(' ');
        break;
    }
    return k;
}

// Optional sign and decimal digits only, within the 32-bit range.
bool parseInt(const QString& text, int& result)
{
    // The result is set only on success. Surrounding spaces are refused, so callers trim first.
    int i = 0;
    const int n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return false;
    qint64 v = 0;
    for (; i < n; ++i) {
        const ushort u = text[i].unicode();
        if (u < '0' || u > '9')
            return false;
        v = v * 10 + (u - '0');
        // Checked at every digit, so a long number cannot overflow v. The bound is one above the
        // largest int to let -2147483648 through; without the minus sign the same digits fail the
        // last check.
        if (v > qint64(2147483648LL))
            return false;
    }
    if (negative)
        v = -v;
    if (v > 2147483647LL)
        return false;
    result = static_cast<int>(v);
    return true;
}

} // namespace

// The group is selected after the read, so it finds the entries the file has for it. Without a
// group, the last header in the file stays selected.
RConfig::RConfig(const QString& path, const char* codec, const QString& group)
    : filePath(path), selectedGroup(groups.end())
{
    if (codec)
        std::strncpy(codecName, codec, sizeof(codecName) - 1);
    read();
    if (!group.isEmpty())
        setGroup(group);
}

// A failure of this last write is not reported; a caller that must know calls writeChanges()
// first.
RConfig::~RConfig()
{
    if (modified)
        write();
}

void RConfig::read()
{
    // Invalid until the read has succeeded, so after a missing or unreadable file the next refresh
    // tries again.
    readStamp.valid = false;
    QFile file(filePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        selectedGroup = groups.end();
        return;
    }
    // Only a read into empty groups gives the file's own groups; a file that changed while it was
    // read is not kept either.
    struct stat opened;
    bool stamped = groups.empty() && ::fstat(file.handle(), &opened) == 0;
    const QByteArray bytes = file.readAll();
    struct stat after;
    stamped = stamped && ::fstat(file.handle(), &after) == 0 && FileStamp::of(opened).matches(after);
    file.close();
    // A file changed in the clock tick of this read could change again within it unseen: every
    // later change carries a time of a later tick than one before the read.
    timespec now {};
    stamped = stamped && clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && before(after.st_ctim, now)
        && before(after.st_mtim, now);

    // Written back in the 8-bit codec, text read through a byte-order mark could be lost.
    markedCodec = QTextCodec::codecForUtfText(bytes, nullptr);
    QString text = (markedCodec ? markedCodec : configuredCodec())->toUnicode(bytes);
    // A mark left in the text would keep the first line from starting with "[", and its group
    // would be missed.
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    text.remove(QLatin1Char('\r'));

    selectedGroup = groups.end();
    const QVector<QStringRef> lines = text.splitRef(QLatin1Char('\n'));
    for (const QStringRef& raw : lines) {
        const QStringRef line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            QStringRef name = line.mid(1);
            if (name.endsWith(QLatin1Char(']')))
                name.chop(1);
            // A header seen twice starts its group empty again: only the entries under the later
            // one remain.
            selectedGroup = groups.insert_or_assign(name.toString(), Entries()).first;
            continue;
        }
        // Entries before the first header belong to no group and are dropped; a later write does
        // not bring them back.
        if (selectedGroup == groups.end())
            continue;
        // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c". Lines without
        // one are ignored, and a repeated key keeps its last value.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        selectedGroup->second[line.left(eq).trimmed().toString()] = line.mid(eq + 1).trimmed().toString();
    }
    modified = false;
    if (stamped) {
        readStamp = FileStamp::of(opened);
        readGroups = groups;
        // The last header is kept by name, as an iterator into groups would be of no use once
        // refresh() assigns the copy.
        headerRead = selectedGroup != groups.end();
        lastHeaderRead = headerRead ? selectedGroup->first : QString();
    } else {
        readGroups.clear();
    }
}

// With no groups nothing is written, the path stays as it was and the result is true. Otherwise a
// new path is kept for later reads and writes, even when this write fails.
bool RConfig::write(const QString& newPath)
{
    if (groups.empty())
        return true;
    if (!newPath.isEmpty())
        filePath = newPath;
    // What is written is read again by the next refresh: a written text need not read back as the
    // groups it came from.
    readStamp.valid = false;

    QString text;
    if (markedCodec)
        text += QChar(QChar::ByteOrderMark);
    // Groups without entries are written too, as a header alone.
    for (const auto& group : groups) {
        text += QLatin1String("\n[") + group.first + QLatin1String("]\n");
        for (const auto& entry : group.second)
            text += entry.first + QLatin1String(" = ") + entry.second + QLatin1Char('\n');
    }
    // The mark is in the text already; the codec must not add one of its own.
    QTextEncoder encoder(markedCodec ? markedCodec : configuredCodec(), QTextCodec::IgnoreHeader);

    RSaveFile file(filePath);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Text);
    if (ok) {
        const QByteArray bytes = encoder.fromUnicode(text);
        ok = file.write(bytes) == bytes.size() && file.commit();
    }
    // The modified flag stays set, so writeChanges() or the destructor tries again. No group is
    // selected any more: setters store nothing until setGroup() is called.
    if (!ok) {
        selectedGroup = groups.end();
        return false;
    }
    modified = false;
    return true;
}

bool RConfig::writeChanges()
{
    return !modified || write();
}

// An empty or unknown codec name falls back to the codec of the locale.
QTextCodec* RConfig::configuredCodec() const
{
    QTextCodec* codec = codecName[0] ? QTextCodec::codecForName(codecName) : nullptr;
    return codec ? codec : QTextCodec::codecForLocale();
}

// Changes not yet written are lost on either path. Without a group given, the one last chosen by
// setGroup() is selected again.
void RConfig::refresh(const QString& group)
{
    // Taken before clear(), which empties the selected name.
    QString name = group;
    if (name.isEmpty() && selectedGroup != groups.end())
        name = selectedGroupName;
    // Every writer of these files replaces them, which gives a new inode; one written in place
    // changes its times or its size.
    struct stat now;
    if (readStamp.valid && ::stat(QFile::encodeName(filePath).constData(), &now) == 0 && readStamp.matches(now)) {
        groups = readGroups;
        selectedGroupName.clear();
        // Looked up afresh, since assigning groups leaves the old iterator invalid. This selects
        // the same group as a real read would.
        selectedGroup = headerRead ? groups.find(lastHeaderRead) : groups.end();
        modified = false;
    } else {
        clear();
        read();
    }
    if (!name.isEmpty())
        setGroup(name);
}

void RConfig::clear()
{
    groups.clear();
    selectedGroup = groups.end();
    selectedGroupName.clear();
}

// A missing group is created empty, so later setters have a place to store. That alone does not
// mark the object modified.
void RConfig::setGroup(const QString& name)
{
    selectedGroupName = withoutLineBreaks(name);
    selectedGroup = groups.try_emplace(selectedGroupName).first;
}

bool RConfig::hasGroup(const QString& name) const
{
    return groups.count(name) > 0;
}

QStringList RConfig::groupNames() const
{
    QStringList names;
    names.reserve(static_cast<int>(groups.size()));
    for (const auto& group : groups)
        names << group.first;
    return names;
}

int RConfig::groupEntryCount() const
{
    return selectedGroup == groups.end() ? 0 : static_cast<int>(selectedGroup->second.size());
}

QStringList RConfig::groupEntryKeys() const
{
    QStringList keys;
    if (selectedGroup == groups.end())
        return keys;
    for (const auto& entry : selectedGroup->second)
        keys << entry.first;
    return keys;
}

// The group itself stays selected and its header is still written.
void RConfig::clearGroup()
{
    if (selectedGroup == groups.end()) {
        qWarning("no group set");
        return;
    }
    selectedGroup->second.clear();
    modified = true;
}

bool RConfig::deleteEntry(const QString& key)
{
    if (selectedGroup == groups.end() || selectedGroup->second.erase(key) == 0)
        return false;
    modified = true;
    return true;
}

// Null tells a missing key from an empty value. The pointer leads into the map, so it must not be
// kept across a change or a refresh.
const QString* RConfig::findValue(const QString& key) const
{
    if (selectedGroup == groups.end())
        return nullptr;
    const auto it = selectedGroup->second.find(key);
    return it == selectedGroup->second.end() ? nullptr : &it->second;
}

// A key present with an empty value gives the empty text, not the default; getNonEmptyEntry()
// gives the default there.
QString RConfig::getEntry(const QString& key, const QString& dflt) const
{
    const QString* value = findValue(key);
    return value ? value->trimmed() : dflt.trimmed();
}

QString RConfig::getNonEmptyEntry(const QString& key, const QString& dflt) const
{
    const QString* value = findValue(key);
    const QString v = value ? value->trimmed() : QString();
    return v.isEmpty() ? dflt : v;
}

// The default stands for a missing or empty value only. Text that is no 32-bit integer, such as
// "12x" or "3000000000", gives 0.
int RConfig::getIntEntry(const QString& key, int dflt) const
{
    const QString* value = findValue(key);
    const QString v = value ? value->trimmed() : QString();
    if (v.isEmpty())
        return dflt;
    int result = 0;
    return parseInt(v, result) ? result : 0;
}

double RConfig::getFloatEntry(const QString& key, double dflt) const
{
    const QString* value = findValue(key);
    const QString v = value ? value->trimmed() : QString();
    if (v.isEmpty())
        return dflt;
    bool ok = false;
    const double result = v.toDouble(&ok); // always the C locale
    return ok ? result : 0.0;
}

QStringList RConfig::getListEntry(const QString& key, QChar separator) const
{
    return getListEntry(key, QString(separator));
}

QStringList RConfig::getListEntry(const QString& key, const QString& separator) const
{
    const QString* value = findValue(key);
    const QString v = value ? value->trimmed() : QString();
    // Splitting an empty text would give a list of one empty string.
    if (v.isEmpty())
        return QStringList();
    // Empty parts are kept: "a,,b" at a comma gives three.
    return v.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// Reads the hex digits that the QByteArray setter stores. An empty array is stored as empty text,
// so it reads back as the default.
QByteArray RConfig::getByteArrayEntry(const QString& key, const QByteArray& dflt) const
{
    const QString* value = findValue(key);
    const QString v = value ? value->trimmed() : QString();
    if (v.isEmpty())
        return dflt;
    return QByteArray::fromHex(v.toLatin1());
}

// The stored path is returned only if it exists at the time of the call; the fallback is returned
// unchecked.
QString RConfig::getFileEntry(const QString& key, const QString& dflt) const
{
    const QString fallback = QDir::fromNativeSeparators(dflt.trimmed());
    const QString* value = findValue(key);
    if (!value)
        return fallback;
    const QString path = QDir::fromNativeSeparators(value->trimmed());
    return !path.isEmpty() && QFileInfo::exists(path) ? path : fallback;
}

bool RConfig::storeValue(const QString& key, const QString& value)
{
    if (selectedGroup == groups.end()) {
        qWarning("no group set");
        return false;
    }
    const QString text = withoutLineBreaks(value);
    const auto entry = selectedGroup->second.try_emplace(safeKey(key));
    // A new key counts as a change even with an empty value, which equals the text just created
    // for it. Storing an equal value again leaves the flag alone and so causes no write.
    if (entry.second || entry.first->second != text) {
        entry.first->second = text;
        modified = true;
    }
    return true;
}

void RConfig::setEntry(const QString& key, const QString& value)
{
    storeValue(key, value);
}

// The bytes are taken as UTF-8 and stored as text, unlike a QByteArray, which is stored as hex.
void RConfig::setEntry(const QString& key, const char* value)
{
    storeValue(key, QString::fromUtf8(value));
}

void RConfig::setEntry(const QString& key, int value)
{
    storeValue(key, QString::number(value));
}

// Six significant digits are kept: 1234567.0 is stored as "1.23457e+06".
void RConfig::setEntry(const QString& key, double value)
{
    storeValue(key, QString::asprintf("%g", value));
}

void RConfig::setEntry(const QString& key, const QStringList& values, QChar separator)
{
    QString text;
    // The separator follows every value, the last too: "a" and "b" with a comma are stored as
    // "a,b,".
    for (const QString& v : values)
        text += v + separator;
    storeValue(key, text);
}

void RConfig::setEntry(const QString& key, const QByteArray& value)
{
    storeValue(key, QString::fromLatin1(value.toHex()));
}

// Counts the values changed, not the occurrences: "x/x" with "x" replaced becomes "y/y" and counts
// once. An empty group name means all groups; keys are left alone.
int RConfig::replaceInValues(const QString& before, const QString& after, const QString& group)
{
    // An empty search text is contained in every value and would match everywhere.
    if (before.isEmpty())
        return 0;
    const QString replacement = withoutLineBreaks(after);
    int count = 0;
    for (auto& g : groups) {
        if (!group.isEmpty() && g.first != group)
            continue;
        for (auto& entry : g.second) {
            if (entry.second.contains(before, Qt::CaseSensitive)) {
                entry.second.replace(before, replacement, Qt::CaseSensitive);
                ++count;
            }
        }
    }
    if (count > 0)
        modified = true;
    return count;
}
