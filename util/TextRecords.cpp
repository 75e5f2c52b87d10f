#include "util/TextRecords.h"

#include "util/System.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonValue>
#include <QRegExp>
#include <QUrl>

#include <algorithm>

QString singleLineField(QString field)
{
    // One pass without a branch per character for a field without control characters, as most are; tabs and
    // breaks are looked for only in one with such.
    const ushort* units = field.utf16();
    unsigned controls = 0;
    for (int i = 0, n = field.size(); i < n; ++i)
        controls |= unsigned(units[i] <= '\r');
    if (!controls)
        return field;
    for (QChar& c : field)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return field;
}

namespace {

const QRegExp& vocabPattern()
{
    static const QRegExp pattern(QStringLiteral("SDN:*::"), Qt::CaseSensitive, QRegExp::Wildcard);
    return pattern;
}

template<typename It, typename F> QString jsonArray(It begin, It end, F toText)
{
    QString result(QLatin1Char('['));
    for (It it = begin; it != end; ++it) {
        if (it != begin)
            result += QLatin1Char(',');
        result += toText(*it);
    }
    return result + QLatin1Char(']');
}

QString doubleText(double v)
{
    return QString::number(v, 'g', 6);
}

// The local time of the records to the second. Turning the clock into local time reads the zone
// file each time; records come by the thousand per second in bulk edits, so one text serves a second.
QString recordTime()
{
    thread_local qint64 second = -1;
    thread_local QString text;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (now != second) {
        second = now;
        text = QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return text;
}

} // namespace

namespace {
// "<local ISO date-time>\t<user>@<host>\t<category>\t", the fields made single-line; made again only when the
// second or the names change, since bulk edits record thousands of texts a second.
QString logMessageHead(const QString& category, const QString& user)
{
    thread_local QString time, madeFor, madeBy, head;
    const QString now = recordTime();
    if (now != time || category != madeFor || user != madeBy || head.isEmpty()) {
        time = now;
        madeFor = category;
        madeBy = user;
        const QString who = user.isEmpty() ? userName() : user;
        head = now + QLatin1Char('\t') + singleLineField(who) + QLatin1Char('@') + singleLineField(hostName())
             + QLatin1Char('\t') + singleLineField(category) + QLatin1Char('\t');
    }
    return head;
}
} // namespace

QString logMessage(const QString& category, const QString& text, const QString& user)
{
    return logMessageHead(category, user) + singleLineField(text);
}

QStringList logMessages(const QString& category, const QStringList& texts, const QString& user)
{
    const QString head = logMessageHead(category, user);
    // A bulk edit gives station after station the same few texts within a second: the messages made last serve
    // again, without a copy of their texts. Longer lists are not kept.
    constexpr int keptTexts = 64;
    thread_local QString lastHead;
    thread_local QStringList lastTexts, lastMessages;
    if (!texts.isEmpty() && texts.size() <= keptTexts && head == lastHead && texts == lastTexts)
        return lastMessages;
    QStringList messages;
    messages.reserve(texts.size());
    for (const QString& text : texts) {
        // The text is copied and looked at for tabs and breaks in one pass; only one with such is made single-line.
        QString message(head.size() + text.size(), Qt::Uninitialized);
        ushort* field = reinterpret_cast<ushort*>(std::copy(head.constBegin(), head.constEnd(), message.data()));
        const ushort* units = reinterpret_cast<const ushort*>(text.constData());
        unsigned controls = 0;
        for (int i = 0, n = text.size(); i < n; ++i) {
            controls |= unsigned(units[i] <= '\r');
            field[i] = units[i];
        }
        if (controls)
            for (int i = 0, n = text.size(); i < n; ++i)
                if (field[i] == '\t' || field[i] == '\n' || field[i] == '\r')
                    field[i] = ' ';
        messages << message;
    }
    const bool keep = texts.size() <= keptTexts;
    lastHead = keep ? head : QString();
    lastTexts = keep ? texts : QStringList();
    lastMessages = keep ? messages : QStringList();
    return messages;
}

QString jsonEscaped(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            result += QLatin1String("\\\"");
            break;
        case '\\':
            result += QLatin1String("\\\\");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        case '\t':
            result += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                result += c;
        }
    }
    return result;
}

QString jsonStrEntry(const QString& key, const QString& value)
{
    return QStringLiteral("\"%1\":\"%2\"").arg(jsonEscaped(key), jsonEscaped(value));
}

QString jsonMsgEntry(const QString& text)
{
    return jsonStrEntry(QStringLiteral("msg"), text);
}

QString jsonArrayFromDoubleList(const QList<double>& values)
{
    return jsonArray(values.cbegin(), values.cend(), doubleText);
}

QString jsonArrayFromDoubleVals(const double* values, int count)
{
    return values ? jsonArray(values, values + std::max(count, 0), doubleText) : QStringLiteral("[]");
}

QString jsonArrayFromIntList(const QList<int>& values, int offset)
{
    return jsonArray(values.cbegin(), values.cend(), [offset](int v) { return QString::number(v + offset); });
}

QString jsonArrayFromIntVals(const int* values, int count, int offset)
{
    if (!values)
        return QStringLiteral("[]");
    return jsonArray(values, values + std::max(count, 0), [offset](int v) { return QString::number(v + offset); });
}

QString jsonArrayFromStrList(const QStringList& values)
{
    return jsonArray(values.cbegin(), values.cend(),
                     [](const QString& v) { return QLatin1Char('"') + jsonEscaped(v) + QLatin1Char('"'); });
}

QString jsonDoubleArrayEntry(const QString& key, const QList<double>& values)
{
    return QStringLiteral("\"%1\":%2").arg(jsonEscaped(key), jsonArrayFromDoubleList(values));
}

QString jsonIntArrayEntry(const QString& key, const QList<int>& values, int offset)
{
    return QStringLiteral("\"%1\":%2").arg(jsonEscaped(key), jsonArrayFromIntList(values, offset));
}

QString jsonStrArrayEntry(const QString& key, const QStringList& values)
{
    return QStringLiteral("\"%1\":%2").arg(jsonEscaped(key), jsonArrayFromStrList(values));
}

QString jsonPolygon(const QString& id, const QList<int>& xs, const QList<int>& ys)
{
    return QStringLiteral("{\"id\":\"%1\",\"x_coords\":%2,\"y_coords\":%3}")
        .arg(jsonEscaped(id), jsonArrayFromIntList(xs, 0), jsonArrayFromIntList(ys, 0));
}

void jsonAppendToArray(QString& list, const QString& item)
{
    if (item.isEmpty())
        return;
    if (!list.isEmpty())
        list += QLatin1Char(',');
    list += item;
}

bool intListFromJsonArray(const QJsonArray& array, QList<int>& values, int offset, int minValue, int maxValue,
                          const QString& name, QString& messages)
{
    values.clear();
    for (const QJsonValue element : array) {
        const int v = element.toInt(-1);
        if (v < minValue || (maxValue != -1 && v > maxValue)) {
            messages += jsonMsgEntry(QStringLiteral("Invalid %1=%2.").arg(name).arg(v));
            return false;
        }
        values.append(v + offset);
    }
    return true;
}

QString mediaTypeFromFileExt(const QString& extension)
{
    static const struct
    {
        const char* extension;
        const char* type;
    } types[] = {{"css", "text/css"},
                 {"htm", "text/html"},
                 {"html", "text/html"},
                 {"xml", "text/xml"},
                 {"csv", "text/csv"},
                 {"txt", "text/plain"},
                 {"gif", "image/gif"},
                 {"jpg", "image/jpeg"},
                 {"jpeg", "image/jpeg"},
                 {"png", "image/png"},
                 {"tif", "image/tiff"},
                 {"tiff", "image/tiff"},
                 {"js", "application/javascript"}};
    if (extension.isEmpty())
        return QString();
    for (const auto& t : types)
        if (extension == QLatin1String(t.extension))
            return QString::fromLatin1(t.type);
    return QStringLiteral("application/") + extension;
}

QString mediaTypeFromFilePath(const QString& path)
{
    const QString fileName = QFileInfo(path).fileName();
    const int point = fileName.lastIndexOf(QLatin1Char('.'));
    return mediaTypeFromFileExt(point < 0 ? QString() : fileName.mid(point + 1).toLower());
}

QString filePathToLocalUrl(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
}

bool containsVocabCode(const QString& text)
{
    // Every match begins with the pattern's literal head; most texts are turned away by it alone.
    return text.contains(QLatin1String("SDN:")) && vocabPattern().indexIn(text) >= 0;
}

QStringList vocabURLsFromCodes(const QString& text, const QString& root)
{
    QStringList urls;
    QRegExp pattern = vocabPattern();
    for (int p = pattern.indexIn(text); p >= 0; p = pattern.indexIn(text, p + 4)) {
        const int end = text.indexOf(QLatin1Char(' '), p);
        const QStringList pieces = text.mid(p, end < 0 ? -1 : end - p).split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pieces.size() >= 3)
            urls.append(QStringLiteral("%1%2/current/%3/").arg(root, pieces.at(1), pieces.at(2)));
    }
    return urls;
}

QString codeFromRdfResource(const QString& address)
{
    const QStringList pieces = address.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() <= 2)
        return QString();
    return QStringLiteral("SDN:%1::%2").arg(pieces.at(pieces.size() - 3), pieces.last());
}

bool containsURL(const QString& key, const QString& value)
{
    if (value.isEmpty())
        return false;
    if (key.contains(QLatin1String("doi"), Qt::CaseInsensitive)
        || key.compare(QLatin1String("local_cdi_id"), Qt::CaseInsensitive) == 0
        || key.compare(QLatin1String("edmo_code"), Qt::CaseInsensitive) == 0)
        return true;
    // Every marker but "doi." holds a ':', and ':' and '.' fold to themselves only: most values
    // need no case-blind search, which costs a folding per character.
    if (!value.contains(QLatin1Char(':')))
        return value.contains(QLatin1Char('.')) && value.contains(QLatin1String("doi."), Qt::CaseInsensitive);
    for (const char* marker : {"doi:", "doi.", "http:", "https:", "ftp:"})
        if (value.contains(QLatin1String(marker), Qt::CaseInsensitive))
            return true;
    return false;
}

bool containsDateKeyWords(const QString& label)
{
    return label.contains(QLatin1String(" since "), Qt::CaseInsensitive);
}
