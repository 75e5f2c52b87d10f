#include "dialogs/variables/VarOrderFile.h"

#include "util/RSaveFile.h"

#include <QFile>
#include <QSet>

#include <climits>

namespace {

constexpr int maxLineLength = 255;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The leading integer of [b, e) after white space; false without digits or beyond the int range.
bool leadingInt(const char* b, const char* e, int& value, bool& blank)
{
    while (b < e && isBlank(*b))
        ++b;
    blank = b == e;
    if (blank)
        return false;
    bool negative = false;
    if (*b == '+' || *b == '-') {
        negative = *b == '-';
        ++b;
    }
    if (b == e || *b < '0' || *b > '9')
        return false;
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; b < e && *b >= '0' && *b <= '9'; ++b) {
        magnitude = magnitude * 10 + (*b - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

} // namespace

QList<int> parseVarOrder(const QByteArray& bytes)
{
    QList<int> ids;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;
        const char* cut = lineEnd - p > maxLineLength ? p + maxLineLength : lineEnd;
        int id = 0;
        bool blank = false;
        if (leadingInt(p, cut, id, blank))
            ids.append(id);
        else if (!blank)
            break;
        p = lineEnd < end ? lineEnd + 1 : end;
    }
    return ids;
}

bool readVarOrderFile(const QString& path, QList<int>* ids)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (ids)
        *ids = parseVarOrder(file.readAll());
    return true;
}

QList<int> mergedVarOrder(const QList<int>& order, const QList<int>& listed)
{
    QList<int> left = order;
    QList<int> merged;
    for (int id : listed) {
        const int at = left.indexOf(id);
        if (at < 0)
            continue;
        left.removeAt(at);
        merged.append(id);
    }
    return merged + left;
}

QByteArray varOrderBytes(const QList<int>& ids)
{
    QByteArray bytes;
    for (int id : ids) {
        bytes += QByteArray::number(id);
        bytes += '\n';
    }
    return bytes;
}

bool writeVarOrderFile(const QString& path, const QList<int>& ids)
{
    return RSaveFile::writeFile(path, varOrderBytes(ids));
}
