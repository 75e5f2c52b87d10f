/*
 * Collects tab-separated message lines and keeps the warning and error counts in step with
 * appendMsg(); lines changed directly leave the counts as they are.
 */
#include "util/RMessageList.h"

#include "util/TextFiles.h"

#include <algorithm>

void RMessageList::clear()
{
    lines.clear();
    warnings = 0;
    errors = 0;
    prefixStart = 0;
}

void RMessageList::appendMsg(const QString& text, MsgType type)
{
    static const char* const prefixes[] = {"", "INFO:", "WARNING:", "ERROR:"};
    // A type outside the enum is stored as plain, so it raises neither count.
    const int t = (type >= Plain && type <= Error) ? type : Plain;
    lines.append(QLatin1String(prefixes[t]) + QLatin1Char('\t') + text);
    if (type == Warning)
        ++warnings;
    else if (type == Error)
        ++errors;
}

int RMessageList::count(const QString& text, Qt::CaseSensitivity cs) const
{
    return static_cast<int>(
        std::count_if(lines.cbegin(), lines.cend(), [&](const QString& line) { return line.contains(text, cs); }));
}

void RMessageList::setPrefixStartIndex(int index)
{
    prefixStart = (index == -1) ? lines.size() : index;
}

void RMessageList::prefixLastMessages(const QString& prefix)
{
    // A negative start means the first line; one past the end prefixes nothing.
    for (int i = std::max(0, prefixStart); i < lines.size(); ++i)
        lines[i].prepend(prefix);
    prefixStart = lines.size();
}

bool RMessageList::appendMessagesToFile(const QString& path) const
{
    // The lines stay in the list, so a second call without clear() passes them on again.
    return lines.isEmpty() || appendRecords(path, lines, false);
}
