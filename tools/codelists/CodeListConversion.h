#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Conversions of the published code tables into the files the import readers load: the World
// Ocean Database code lists, the WHP exchange import settings and the SeaDataNet import settings.
// Every function takes the raw bytes of a published table and returns the program's form.
namespace CodeLists {

using Entries = QList<QPair<QString, QString>>;

// How a WOD table lays out its lines; header lines (whose key is no integer) are skipped.
enum class WodLayout {
    TextKey, // "CC  NAME": a two-letter key, blanks, the name
    CodeName, // "code,NAME"
    CodeNodcName, // "code,NODC code,NAME": the platform list
};

// The entries of one WOD table, in file order; the first of a key wins.
Entries wodEntries(const QByteArray& raw, WodLayout layout);
// Lines "key TAB name"; names lose any TAB and surrounding blanks.
QByteArray keyTabNameText(const Entries& entries);
// The entries of first, then those of second whose key first lacks.
Entries unitedEntries(const Entries& first, const Entries& second);

// One program list and the published tables it is made of, the first winning.
struct WodList
{
    const char* output;
    QStringList inputs;
    WodLayout layout;
};
QList<WodList> wodLists();

// whp_import_settings.xml from the SQL text dump of the CCHDO parameter database: the aliases
// (old name and unit to current), the measured-value/error-column pairs and the names of the
// cruise and profile parameters.
QByteArray whpSettings(const QByteArray& sqlDump);
// The rows of one table of an SQL text dump, NULL as a null QString.
QList<QStringList> sqlRows(const QByteArray& sqlDump, const QString& table);

// The elements "key, label, shortLabel" of a vocabulary extract, also inside mapping files.
struct VocabularyElement
{
    QString key;
    QString label;
    QString shortLabel;
};
QList<VocabularyElement> vocabularyElements(const QByteArray& xml);
// A P01 preferred label as a variable name: without its "{...}" and "[...]" remarks.
QString p01VariableName(const QString& label);
// sdn_import_settings.xml: unit symbols from P06, variable names from the full P01 vocabularies
// given (any may be empty) and then from the P01 members of the P09 mapping, the readers' own
// labels, and the Julian-date qualifier.
QByteArray sdnSettings(const QByteArray& p06, const QList<QByteArray>& p01Vocabularies, const QByteArray& p09Mapping);

// Writes bytes through a temporary file and a rename; false on failure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

// Converts what sharedDataDir holds (wod/, whp/, sdn/) into importDir; tables that are missing
// leave their files as minimal as the readers accept. Returns false when a file cannot be written.
bool convertAll(const QString& sharedDataDir, const QString& importDir, QStringList& report);

} // namespace CodeLists
