#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class RMessageList;
class RTextFile;

// One semantic-header line of a SeaDataNet or Medatlas file: a column's local name tied to its
// P01 parameter code and P06 units code, optionally with an instrument and a fall rate.
class RSdnSemanticHeaderEntry
{
public:
    RSdnSemanticHeaderEntry() = default;

    // Fills the five texts from one header line; messages may be null.
    bool extract(const QString& line, int lineNumber, RMessageList* messages);
    // The local name without "SDN:LOCAL:" and without units in brackets; empty on failure.
    QString extractSubject(const QString& line, int lineNumber, RMessageList* messages) const;
    // The text between the first "<tag>" and the first "</tag>" (case-sensitive); empty when
    // missing, reported as an error when messages is given.
    static QString extractValue(const QString& tag, const QString& line, int lineNumber, RMessageList* messages);

    // Subject, object and units present, and the subject no standard SeaDataNet meta-column name or label.
    bool isValid() const;

    const QString& subject() const { return subj; }
    const QString& object() const { return obj; }
    const QString& units() const { return unitsCode; }
    const QString& instrument() const { return instr; }
    const QString& fallRate() const { return fall; }

    void setObject(const QString& s) { obj = s; }
    void setUnits(const QString& s) { unitsCode = s; }

private:
    QString subj;
    QString obj;
    QString unitsCode;
    QString instr;
    QString fall;
};

// The semantic header at the top of a SeaDataNet text or Medatlas file, one entry per data column.
class RSdnSemanticHeader
{
public:
    RSdnSemanticHeader() = default;

    // Reads header lines from the file's current position; true when at least one entry was kept.
    // The first line without "<subject>" is consumed; after a "//" line one more line is.
    bool readFrom(RTextFile& file, RMessageList* messages);
    void clear();

    int count() const { return int(items.size()); }
    bool isEmpty() const { return items.empty(); }
    const RSdnSemanticHeaderEntry& at(int i) const { return items.at(size_t(i)); }

    // The first entry whose subject equals label under cs; -1 when none.
    int indexOf(const QString& label, Qt::CaseSensitivity cs) const;
    // " <object> <units>" of entry i: the codes part of a column variable's comment.
    QString codesStringFor(int i) const;
    // The objects of all entries joined by " | ".
    QString p01CodeString() const;
    // Entry i's object with its instrument and fall rate; empty when it has neither.
    QString instrumentInfoStringFor(int i) const;
    // The non-empty instrument texts of all entries joined by " | ".
    QString instrumentInfoString() const;
    // Turns "SDN:P011" objects and "SDN:P061" units into "SDN:P01" and "SDN:P06"; true when any changed.
    bool validateVocabNames();

private:
    std::vector<RSdnSemanticHeaderEntry> items;
};

// One outside-document reference of a SeaDataNet file, from its XLink attributes.
class RSdnReferenceEntry
{
public:
    // From a "<SDN_REFERENCES>" line (href only) or an "<sdn_reference" line; false for other text.
    bool extract(const QString& text);
    // The quoted value after "xlink:<attribute>=" (or prefix:<attribute>=); empty when missing.
    static QString extractValue(const QString& attribute, const QString& text,
                                const QString& prefix = QStringLiteral("xlink"));
    // The non-empty hrefs in order, joined by " | ".
    static QString concatenatedRefs(const QList<RSdnReferenceEntry>& entries);
    // Whether the reference belongs to the station of that LOCAL_CDI_ID and EDMO code: it has no
    // scope, or its scope ("<EDMO_code>:<LOCAL_CDI_ID>", or the identifier alone) names the station.
    // Identifiers are compared without their version suffix; an empty EDMO code matches any.
    bool isInScopeOf(const QString& localCdiId, const QString& edmoCode) const;

    QString href;
    QString type;
    QString role;
    QString scope;
};
