/*
 * Parses two kinds of SeaDataNet header content: the semantic header that ties column names to
 * codes, and references to outside documents. readFrom takes line after line, lets an entry split
 * it into its elements, keeps entries that are valid and unique, and finally renames outdated
 * vocabulary codes. The string builders then turn the kept entries into texts. Reference entries
 * work separately: each is filled from one text and can be tested against a station's identifier
 * and EDMO code.
 */
#include "import/RSdnSemanticHeader.h"

#include "collection/QELCompositeLabel.h"
#include "import/RSpreadSheetFileReader.h"
#include "import/readers/RSdnResources.h"
#include "util/RMessageList.h"
#include "util/RTextFile.h"

namespace {
const QString localPrefix = QStringLiteral("SDN:LOCAL:");
const QString joiner = QStringLiteral(" | ");

// A null list keeps the report silent, which is how extract asks for its optional elements.
void reportExtractionFailure(const QString& tag, int lineNumber, RMessageList* messages)
{
    if (messages)
        messages->appendErrorMsg(
            QStringLiteral("Semantic Header. Extraction of '%1' entry failed (line=%2).").arg(tag).arg(lineNumber));
}
} // namespace

// ---- RSdnSemanticHeaderEntry ----

QString RSdnSemanticHeaderEntry::extractValue(const QString& tag, const QString& line, int lineNumber,
                                              RMessageList* messages)
{
    const QString open = QStringLiteral("<%1>").arg(tag);
    const QString close = QStringLiteral("</%1>").arg(tag);
    QString value;
    const int o = line.indexOf(open);
    const int c = line.indexOf(close);
    // A closing tag that comes before the end of the opening one gives no value. For a units
    // element at position 0 holding SDN:P06::UPDB, the opening tag is 7 long and the closing one
    // starts at 20, so 13 characters are taken from position 7.
    if (o >= 0 && c >= o + open.size())
        value = line.mid(o + open.size(), c - o - open.size());
    if (value.isEmpty())
        reportExtractionFailure(tag, lineNumber, messages);
    return value;
}

QString RSdnSemanticHeaderEntry::extractSubject(const QString& line, int lineNumber, RMessageList* messages) const
{
    const QString tag = QStringLiteral("subject");
    QString value = extractValue(tag, line, lineNumber, messages);
    if (value.isEmpty())
        return value;
    // A missing prefix costs a warning and the name is still used. SDN:LOCAL:Depth [m] loses its
    // prefix here and is reduced to its name label below.
    if (value.startsWith(localPrefix)) {
        value.remove(0, localPrefix.size());
    } else if (messages) {
        messages->appendWarningMsg(
            QStringLiteral("Can't find prefix %1 of %2 element in %3").arg(localPrefix, tag, value));
    }
    if (value.contains(QLatin1Char('[')) && value.contains(QLatin1Char(']')))
        value = QELCompositeLabel(value).nameLabel();
    // Tested again because a bare SDN:LOCAL: passes the first test and is empty now. A missing
    // element was already reported by extractValue.
    if (value.isEmpty())
        reportExtractionFailure(tag, lineNumber, messages);
    return value;
}

bool RSdnSemanticHeaderEntry::extract(const QString& line, int lineNumber, RMessageList* messages)
{
    // Reading does not stop at the first failure, so one call reports every required element that
    // is missing.
    subj = extractSubject(line, lineNumber, messages);
    obj = extractValue(QStringLiteral("object"), line, lineNumber, messages);
    unitsCode = extractValue(QStringLiteral("units"), line, lineNumber, messages);
    // Instrument and fall rate are optional: their absence is no fault.
    instr = extractValue(QStringLiteral("instrument"), line, lineNumber, nullptr);
    fall = extractValue(QStringLiteral("fall_rate"), line, lineNumber, nullptr);
    return isValid();
}

bool RSdnSemanticHeaderEntry::isValid() const
{
    if (subj.isEmpty() || obj.isEmpty() || unitsCode.isEmpty())
        return false;
    // Header lines of the meta columns are not entries.
    return !RSdnResources::stdMetaVarNames.contains(subj) && !RSdnResources::stdMetaVarLabels.contains(subj);
}

// ---- RSdnSemanticHeader ----

void RSdnSemanticHeader::clear()
{
    items.clear();
}

bool RSdnSemanticHeader::readFrom(RTextFile& file, RMessageList* messages)
{
    clear();
    // Subjects dropped as duplicates stay dropped, so that the warning's promise holds.
    QStringList dropped;
    QString line;
    while (!file.atEnd()) {
        line = file.readLine().trimmed();
        // This test ignores case but extractValue does not, so a line with its tags in capitals is
        // skipped as invalid instead of ending the header.
        if (!line.contains(QLatin1String("<subject>"), Qt::CaseInsensitive))
            break;
        const int lineNumber = file.currentLineNumber();
        RSdnSemanticHeaderEntry entry;
        if (!entry.extract(line, lineNumber, messages)) {
            if (messages)
                messages->appendWarningMsg(QStringLiteral("Invalid semantic header found ('%1', line=%2). Ignored.")
                                               .arg(line)
                                               .arg(lineNumber));
            continue;
        }
        // For TEMP, temp and Temp, the second line removes the first entry and notes the name in
        // dropped, where the third is found; without dropped it would be kept as new.
        const int earlier = indexOf(entry.subject(), Qt::CaseInsensitive);
        if (earlier >= 0 || dropped.contains(entry.subject(), Qt::CaseInsensitive)) {
            if (earlier >= 0) {
                items.erase(items.begin() + earlier);
                dropped.append(entry.subject());
            }
            if (messages)
                messages->appendWarningMsg(QStringLiteral("Duplicate variable name '%1' found (line=%2). None of the "
                                                          "'%1' variables will be imported.")
                                               .arg(entry.subject())
                                               .arg(lineNumber));
            continue;
        }
        items.push_back(entry);
    }
    // This is normally the line that ended the loop. If the file ended first, it holds a header
    // line or nothing, and no further line is read.
    if (line == QLatin1String("//"))
        file.readLine();
    // The call stands first in the condition so that codes are changed even without a message
    // list.
    if (validateVocabNames() && messages)
        messages->appendWarningMsg(QStringLiteral("Invalid P011 and/or P061 code(s) changed to P01 and/or P06."));
    return !items.empty();
}

int RSdnSemanticHeader::indexOf(const QString& label, Qt::CaseSensitivity cs) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].subject().compare(label, cs) == 0)
            return int(i);
    return -1;
}

QString RSdnSemanticHeader::codesStringFor(int i) const
{
    const RSdnSemanticHeaderEntry& e = at(i);
    return QStringLiteral(" %1 %2").arg(e.object(), e.units());
}

// Valid entries have an object, so part i belongs to entry i. instrumentInfoString does not keep
// that relation, because it leaves out empty parts.
QString RSdnSemanticHeader::p01CodeString() const
{
    QStringList objects;
    for (const RSdnSemanticHeaderEntry& e : items)
        objects.append(e.object());
    return objects.join(joiner);
}

QString RSdnSemanticHeader::instrumentInfoStringFor(int i) const
{
    const RSdnSemanticHeaderEntry& e = at(i);
    if (e.instrument().isEmpty() && e.fallRate().isEmpty())
        return QString();
    QString s = e.object();
    if (!e.instrument().isEmpty())
        s += QLatin1Char(' ') + e.instrument();
    if (!e.fallRate().isEmpty())
        s += QLatin1Char(' ') + e.fallRate();
    return s;
}

QString RSdnSemanticHeader::instrumentInfoString() const
{
    QStringList parts;
    for (int i = 0; i < count(); ++i) {
        const QString s = instrumentInfoStringFor(i);
        if (!s.isEmpty())
            parts.append(s);
    }
    return parts.join(joiner);
}

bool RSdnSemanticHeader::validateVocabNames()
{
    const QString badObject = QStringLiteral("SDN:P011");
    const QString badUnits = QStringLiteral("SDN:P061");
    bool changed = false;
    for (RSdnSemanticHeaderEntry& e : items) {
        if (!e.object().startsWith(badObject) && !e.units().startsWith(badUnits))
            continue;
        // Copies are needed because QString::replace works in place and the accessors return const
        // references. SDN:P011::TEMPPR01 becomes SDN:P01::TEMPPR01; a text without the outdated
        // name passes through unchanged.
        QString object = e.object();
        QString units = e.units();
        e.setObject(object.replace(badObject, QStringLiteral("SDN:P01")));
        e.setUnits(units.replace(badUnits, QStringLiteral("SDN:P06")));
        changed = true;
    }
    return changed;
}

// ---- RSdnReferenceEntry ----

bool RSdnReferenceEntry::extract(const QString& text)
{
    const QString tag = QStringLiteral("<SDN_REFERENCES>");
    const int t = text.indexOf(tag);
    // This form sets nothing but the link, and the result is true even if no text follows the tag.
    // concatenatedRefs leaves out such empty links.
    if (t >= 0) {
        href = text.mid(t + tag.size()).simplified();
        return true;
    }
    if (!text.contains(QLatin1String("<sdn_reference")))
        return false;
    href = extractValue(QStringLiteral("href"), text);
    type = extractValue(QStringLiteral("type"), text);
    role = extractValue(QStringLiteral("role"), text);
    // The files write the station's scope in the SeaDataNet namespace.
    scope = extractValue(QStringLiteral("scope"), text, QStringLiteral("sdn"));
    if (scope.isEmpty())
        scope = extractValue(QStringLiteral("scope"), text);
    return true;
}

QString RSdnReferenceEntry::extractValue(const QString& attribute, const QString& text, const QString& prefix)
{
    const int a = text.indexOf(QStringLiteral("%1:%2=").arg(prefix, attribute));
    if (a < 0)
        return QString();
    // The value runs between the first two quotation marks after the attribute name; without a
    // closing one the result is empty.
    const int q1 = text.indexOf(QLatin1Char('"'), a);
    if (q1 < 0)
        return QString();
    const int q2 = text.indexOf(QLatin1Char('"'), q1 + 1);
    return q2 < 0 ? QString() : text.mid(q1 + 1, q2 - q1 - 1);
}

bool RSdnReferenceEntry::isInScopeOf(const QString& localCdiId, const QString& edmoCode) const
{
    const QString named = scope.trimmed();
    if (named.isEmpty())
        return true;
    // EDMO codes are numbers; an identifier may hold a colon of its own.
    const int colon = named.indexOf(QLatin1Char(':'));
    // 486:ABC:1 splits into code 486 and identifier ABC:1, because the text before the first colon
    // is a number. ABC:1 alone stays whole and leaves the code empty, which then matches any
    // station code.
    bool numbered = false;
    if (colon > 0)
        named.left(colon).trimmed().toInt(&numbered);
    const QString local = numbered ? named.mid(colon + 1).trimmed() : named;
    const QString edmo = numbered ? named.left(colon).trimmed() : QString();
    return RSpreadSheetFileReader::chopVersionSuffix(local) == RSpreadSheetFileReader::chopVersionSuffix(localCdiId)
        && (edmo.isEmpty() || edmoCode.isEmpty() || edmo == edmoCode.trimmed());
}

QString RSdnReferenceEntry::concatenatedRefs(const QList<RSdnReferenceEntry>& entries)
{
    QStringList hrefs;
    for (const RSdnReferenceEntry& e : entries)
        if (!e.href.isEmpty())
            hrefs.append(e.href);
    return hrefs.join(joiner);
}
