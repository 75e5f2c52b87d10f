/*
 * Turns raw code lists and vocabularies into the tab-separated lists and XML settings files of an
 * import folder. convertAll() drives the work: it reads the inputs below the shared data folder,
 * hands their bytes to a parser or settings builder, and writes each result through
 * writeFileAtomically(). The parsers and builders work on bytes and strings alone, with no file
 * access and no shared state. One rule runs through the code: where a key occurs more than once,
 * the first one read wins, so the order of inputs decides which name is kept.
 */
#include "CodeListConversion.h"

#include "util/RSaveFile.h"
#include "util/TextDecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace CodeLists {

namespace {

// Makes text fit for the double-quoted attributes that the settings builders put together by hand.
QString xmlEscaped(const QString& text)
{
    // The apostrophe comes second: replaced first, the ampersand of its entity would itself be
    // escaped and give &amp;apos;.
    QString out = text.toHtmlEscaped();
    return out.replace(QLatin1Char('\''), QLatin1String("&apos;"));
}

// Joins name and unit into one label: "TEMP" and "C" give "TEMP [C]", while a blank unit gives
// plain "TEMP" without empty brackets.
QString labelOf(const QString& name, const QString& unit)
{
    return unit.trimmed().isEmpty() ? name.trimmed() : QStringLiteral("%1 [%2]").arg(name.trimmed(), unit.trimmed());
}

// True for a whole decimal number that fits an int. This is how wodEntries() passes over heading
// lines, whose first column is a word.
bool isCode(const QString& text)
{
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

// An unreadable file gives the same empty array as an empty one. The parsers turn that into no
// entries, so an absent input does not stop a conversion.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The SQL literal at text[at], which is NULL, a number or a quoted string; at moves past it.
QString sqlValue(const QString& text, int& at)
{
    // The caller makes sure that at lies inside the text.
    if (text.at(at) == QLatin1Char('\'')) {
        QString value;
        for (++at; at < text.size(); ++at) {
            if (text.at(at) == QLatin1Char('\'')) {
                // A doubled quote stands for one quote inside the value, so 'O''Neil' is read as
                // O'Neil; a single quote ends the literal, and at is left just behind it.
                if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\'')) {
                    value += QLatin1Char('\'');
                    ++at;
                    continue;
                }
                ++at;
                break;
            }
            value += text.at(at);
        }
        return value;
    }
    const int start = at;
    while (at < text.size() && text.at(at) != QLatin1Char(',') && text.at(at) != QLatin1Char(')'))
        ++at;
    const QString word = text.mid(start, at - start).trimmed();
    // NULL becomes a null string, which callers see as empty. Only the bare word counts: a quoted
    // 'NULL' has already been returned as ordinary text.
    return word.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : word;
}

} // namespace

// Reads one entry per line in file order and skips lines without a usable key or name. Keys are
// compared as text, so "7" and "07" are two entries.
Entries wodEntries(const QByteArray& raw, WodLayout layout)
{
    Entries entries;
    QSet<QString> keys;
    for (QString line : decodedUtf8OrLatin1(raw).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        QString key;
        QString name;
        // The key is the first two characters, and the size check after trimming rejects blank
        // lines and one-letter keys.
        if (layout == WodLayout::TextKey) {
            key = line.left(2).trimmed();
            name = line.mid(2);
            if (key.size() != 2)
                continue;
        } else {
            // Only the first comma separates, so a name may hold commas itself: "5,SMITH, J" gives
            // key 5 and name "SMITH, J".
            const int comma = line.indexOf(QLatin1Char(','));
            if (comma < 0)
                continue;
            key = line.left(comma).trimmed();
            name = line.mid(comma + 1);
            // Drops the middle column: from "12,345,AURORA" the name part "345,AURORA" becomes
            // "AURORA". A line without that third column ends up with an empty name and is skipped
            // below.
            if (layout == WodLayout::CodeNodcName)
                name = name.section(QLatin1Char(','), 1);
            if (!isCode(key))
                continue;
        }
        // The tab separates key and name in the output of keyTabNameText(), so none may stay in a
        // name.
        name.replace(QLatin1Char('\t'), QLatin1Char(' '));
        name = name.trimmed();
        if (name.isEmpty() || keys.contains(key))
            continue;
        keys.insert(key);
        entries.append(qMakePair(key, name));
    }
    return entries;
}

QByteArray keyTabNameText(const Entries& entries)
{
    QByteArray out;
    for (const auto& e : entries)
        out += e.first.toUtf8() + '\t'
            + QString(e.second).replace(QLatin1Char('\t'), QLatin1Char(' ')).trimmed().toUtf8() + '\n';
    return out;
}

// Keeps all of first and appends what only second has: {1 A} with {1 B, 2 C} gives 1 A, 2 C. Only
// the keys of first are checked, so second must be free of duplicates itself, as results of
// wodEntries() are.
Entries unitedEntries(const Entries& first, const Entries& second)
{
    Entries out = first;
    QSet<QString> keys;
    for (const auto& e : first)
        keys.insert(e.first);
    for (const auto& e : second)
        if (!keys.contains(e.first))
            out.append(e);
    return out;
}

// Each item holds the output name, the inputs in order of precedence, and the one layout by which
// all its inputs are parsed.
QList<WodList> wodLists()
{
    return {
        {"WOD_country_list.txt", {"country_list.txt"}, WodLayout::TextKey},
        {"WOD_primary_investigator_list.txt", {"primary_investigator_list.txt"}, WodLayout::CodeName},
        // The newer instrument list first; the older one adds what it lacks.
        {"WOD_v5_instrument_list.txt", {"v_5_instrument.csv", "v_5_instrument.txt"}, WodLayout::CodeName},
        // One table serves the variable and the secondary-header institute codes.
        {"WOD_v4_institute_list.txt", {"v_4_institute.txt", "s_4_institute.txt"}, WodLayout::CodeName},
        {"WOD_project_list.txt", {"s_2_project.txt"}, WodLayout::CodeName},
        {"WOD_method_list.txt", {"v_6_methods.txt"}, WodLayout::CodeName},
        {"WOD_platform_list.txt", {"s_3_platform.txt"}, WodLayout::CodeNodcName},
        {"WOD_depth_fix_list.txt", {"s_54_needs_depth_fix.txt"}, WodLayout::CodeName},
    };
}

// Collects the values of the table's INSERT statements, one row per statement.
// VALUES('TEMP',NULL,3) gives "TEMP", a null string and "3". Rows may differ in length, so callers
// check the size before indexing.
QList<QStringList> sqlRows(const QByteArray& sqlDump, const QString& table)
{
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(sqlDump);
    // A dump may write the table name with or without quotes. Rows of the quoted form come first
    // in the result, whatever their place in the dump.
    const QStringList heads = {QStringLiteral("INSERT INTO \"%1\" VALUES(").arg(table),
                               QStringLiteral("INSERT INTO %1 VALUES(").arg(table)};
    for (const QString& head : heads) {
        for (int from = text.indexOf(head); from >= 0; from = text.indexOf(head, from)) {
            int at = from + head.size();
            QStringList row;
            while (at < text.size()) {
                while (at < text.size() && text.at(at).isSpace())
                    ++at;
                if (at >= text.size())
                    break;
                row << sqlValue(text, at);
                while (at < text.size() && text.at(at).isSpace())
                    ++at;
                if (at >= text.size() || text.at(at) == QLatin1Char(')'))
                    break;
                ++at; // the comma
            }
            rows << row;
            // The search resumes behind the values just read, so the same statement is not found
            // again.
            from = at;
        }
    }
    return rows;
}

// Builds the four sections from three tables of the dump. Rows that are too short or lack a needed
// name are left out, and an empty dump still gives a complete document with empty sections.
QByteArray whpSettings(const QByteArray& sqlDump)
{
    QString substitutions, errors, metas, descriptors;
    QSet<QString> seen;
    for (const QStringList& row : sqlRows(sqlDump, QStringLiteral("whp_alias"))) {
        if (row.size() < 4 || row[0].isEmpty() || row[2].isEmpty())
            continue;
        const QString alias = labelOf(row[0], row[1]);
        // Aliases are compared without regard to case and with their unit, so "Temp [C]" after
        // "TEMP [C]" is dropped but "TEMP [K]" is kept.
        if (seen.contains(alias.toUpper()))
            continue;
        seen.insert(alias.toUpper());
        substitutions += QStringLiteral("    <Entry alias=\"%1\" label=\"%2\"/>\n")
                             .arg(xmlEscaped(alias), xmlEscaped(labelOf(row[2], row[3])));
    }
    // The set is used again for parameter names; without clearing, an alias that has no unit would
    // suppress the parameter of the same name.
    seen.clear();
    // whp_names: whp_name, whp_unit, standard_name, nc_name, numeric_min, numeric_max, error_name, ...
    for (const QStringList& row : sqlRows(sqlDump, QStringLiteral("whp_names"))) {
        if (row.size() < 7 || row[0].isEmpty() || row[6].isEmpty() || seen.contains(row[0]))
            continue;
        seen.insert(row[0]);
        errors += QStringLiteral("    <Entry baseNameLabel=\"%1\" errorNameLabel=\"%2\"/>\n")
                      .arg(xmlEscaped(row[0]), xmlEscaped(row[6]));
    }
    // ex_params: whp_name, whp_number, description, note, warning, scope, dtype, flag, ancillary, rank
    QList<QPair<double, QString>> ranked;
    for (const QStringList& row : sqlRows(sqlDump, QStringLiteral("ex_params"))) {
        if (row.size() < 10 || row[0].isEmpty())
            continue;
        // Cruise and profile parameters become meta variables whatever their type. Decimal sample
        // parameters match neither branch and are listed in neither section.
        if (row[5] == QLatin1String("cruise") || row[5] == QLatin1String("profile"))
            ranked.append(qMakePair(row[9].toDouble(), row[0]));
        // Sample numbers, bottle numbers and counters describe a sample rather than measure it.
        else if (row[5] == QLatin1String("sample") && row[6] != QLatin1String("decimal"))
            descriptors += QStringLiteral("    <Entry nameLabel=\"%1\"/>\n").arg(xmlEscaped(row[0]));
    }
    // Lower ranks come first, and the stable sort keeps equal ranks in dump order. A rank that is
    // not a number counts as 0.
    std::stable_sort(
        ranked.begin(), ranked.end(),
        [](const QPair<double, QString>& a, const QPair<double, QString>& b) { return a.first < b.first; });
    for (const auto& r : ranked)
        metas += QStringLiteral("    <Entry nameLabel=\"%1\"/>\n").arg(xmlEscaped(r.second));
    // All four texts go into a single arg() call, which fills the places in one pass; with chained
    // calls, a "%2" inside a label would be taken for a place marker.
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WhpImportSettings>\n"
                                        "  <VarLabelSubstitutions>\n%1  </VarLabelSubstitutions>\n"
                                        "  <ErrorVarLabels>\n%2  </ErrorVarLabels>\n"
                                        "  <MetaVarLabels>\n%3  </MetaVarLabels>\n"
                                        "  <DescriptorVarLabels>\n%4  </DescriptorVarLabels>\n"
                                        "</WhpImportSettings>\n")
                             .arg(substitutions, errors, metas, descriptors);
    return text.toUtf8();
}

// Takes the attributes of every "element" tag at any depth; a missing attribute gives an empty
// string. Reading ends at the first XML error, and the elements found before it are kept.
QList<VocabularyElement> vocabularyElements(const QByteArray& xml)
{
    QList<VocabularyElement> elements;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != QLatin1String("element"))
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        elements.append({a.value(QLatin1String("key")).toString().trimmed(),
                         a.value(QLatin1String("label")).toString().simplified(),
                         a.value(QLatin1String("shortLabel")).toString().simplified()});
    }
    return elements;
}

QString p01VariableName(const QString& label)
{
    // Matches a bracket pair with none of its own kind inside, along with the blanks before it.
    // Nested pairs therefore go from the inside out, one level per pass: "Salinity {a {b} c} of
    // water" becomes "Salinity {a c} of water", then "Salinity of water".
    static const QRegularExpression remarks(QStringLiteral("\\s*(\\{[^{}]*\\}|\\[[^\\[\\]]*\\])"));
    QString name = label;
    // Remarks may nest: "[dissolved {inorganic} phase]".
    for (int pass = 0; pass < 3 && name.contains(remarks); ++pass)
        name.remove(remarks);
    return name.simplified();
}

QByteArray sdnSettings(const QByteArray& p06, const QList<QByteArray>& p01Vocabularies, const QByteArray& p09Mapping)
{
    // The readers rely on these names; vocabularies do not override them.
    const Entries forced = {{QStringLiteral("SDN:P01::DTUT8601"), QStringLiteral("time_ISO8601")},
                            {QStringLiteral("SDN:P01::CJDY1101"), QStringLiteral("Chronological Julian Date")},
                            {QStringLiteral("SDN:P06::TISO"), QStringLiteral("years since 0000-01-01")}};
    // Holds the codes already settled. Entering the forced ones first makes add() refuse them from
    // any vocabulary; their own lines are appended at the end.
    QSet<QString> written;
    for (const auto& f : forced)
        written.insert(f.first);
    QString labels;
    const auto add = [&](const QString& list, const QString& key, const QString& value) {
        // Keys are "SDN:P06::UPAA", in mappings "SDN:P01:77:TEMPPR01": the code is the last part.
        const QString code = key.section(QLatin1Char(':'), -1).trimmed();
        // Both key forms lead to the same entry: "SDN:P01:77:TEMPPR01" becomes
        // "SDN:P01::TEMPPR01", so a code is recognised across sources. An empty value does not
        // claim the code, and a later source may still name it.
        const QString entry = QStringLiteral("SDN:%1::%2").arg(list, code);
        if (code.isEmpty() || value.isEmpty() || written.contains(entry))
            return;
        written.insert(entry);
        labels += QStringLiteral("    <Entry code=\"%1\" value=\"%2\"/>\n").arg(xmlEscaped(entry), xmlEscaped(value));
    };
    for (const VocabularyElement& e : vocabularyElements(p06))
        if (e.key.contains(QLatin1String(":P06:")))
            add(QStringLiteral("P06"), e.key, e.shortLabel.isEmpty() ? e.label : e.shortLabel);
    // The mapping goes last, so it only names codes that the P01 vocabularies leave open.
    QList<QByteArray> p01Sources = p01Vocabularies;
    p01Sources << p09Mapping;
    for (const QByteArray& source : qAsConst(p01Sources))
        for (const VocabularyElement& e : vocabularyElements(source))
            if (e.key.contains(QLatin1String(":P01:")))
                add(QStringLiteral("P01"), e.key, p01VariableName(e.label));
    for (const auto& f : forced)
        labels += QStringLiteral("    <Entry code=\"%1\" value=\"%2\"/>\n").arg(f.first, f.second);
    const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SdnImportSettings>\n"
                                        "  <AutoQualifiers>\n"
                                        "    <Entry code=\"Chronological Julian Date [days]\" value=\"DOUBLE\"/>\n"
                                        "  </AutoQualifiers>\n"
                                        "  <Labels>\n%1  </Labels>\n"
                                        "  <PrimaryVarAttributes>\n  </PrimaryVarAttributes>\n"
                                        "</SdnImportSettings>\n")
                             .arg(labels);
    return text.toUtf8();
}

// Creates the target folder first, since a file cannot be written into a folder that does not
// exist.
bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return RSaveFile::writeFile(path, bytes);
}

// Returns false if any output could not be written. Inputs that cannot be read do not change the
// result; for the code lists they show only in the counts added to report.
bool convertAll(const QString& sharedDataDir, const QString& importDir, QStringList& report)
{
    const QDir shared(sharedDataDir);
    const QDir out(importDir);
    bool ok = true;
    for (const WodList& list : wodLists()) {
        Entries entries;
        for (const QString& input : list.inputs)
            entries = unitedEntries(entries, wodEntries(fileBytes(shared.filePath("wod/" + input)), list.layout));
        // The &= evaluates its right side even after a failure, so the remaining outputs are still
        // written.
        ok &= writeFileAtomically(out.filePath(QString::fromLatin1(list.output)), keyTabNameText(entries));
        report << QStringLiteral("%1: %2 codes").arg(QString::fromLatin1(list.output)).arg(entries.size());
    }
    ok &= writeFileAtomically(out.filePath("whp_import_settings.xml"),
                              whpSettings(fileBytes(shared.filePath("whp/params.sqlite3.sql"))));
    QByteArray p06;
    // Sorted by name, so last() takes the file whose name is greatest in text order; the others
    // are ignored.
    const QStringList p06Files = QDir(shared.filePath("sdn")).entryList({"SDN.P06.*.xml"}, QDir::Files, QDir::Name);
    if (!p06Files.isEmpty())
        p06 = fileBytes(shared.filePath("sdn/" + p06Files.last()));
    // A full P01 vocabulary, when one is placed beside the extracts, names every parameter.
    QList<QByteArray> p01;
    // Here all matching files are used, in name order, and the first to name a code wins.
    for (const QString& name : QDir(shared.filePath("sdn")).entryList({"SDN.P01.*.xml"}, QDir::Files, QDir::Name))
        p01 << fileBytes(shared.filePath("sdn/" + name));
    QByteArray mapping;
    const QStringList mappings
        = QDir(shared.filePath("sdn")).entryList({"mapping.SDN.P01.*.SDN.P09.*.xml"}, QDir::Files, QDir::Name);
    if (!mappings.isEmpty())
        mapping = fileBytes(shared.filePath("sdn/" + mappings.last()));
    ok &= writeFileAtomically(out.filePath("sdn_import_settings.xml"), sdnSettings(p06, p01, mapping));
    return ok;
}

} // namespace CodeLists
