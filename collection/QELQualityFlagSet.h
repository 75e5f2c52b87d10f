#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

class PQualityFlagSet;

// Handle onto one of the built-in quality-flag schemes. Copies share the
// registry's immutable scheme object, so handles are cheap and thread-safe.
class QELQualityFlagSet
{
    Q_GADGET
public:
    // The ids are also the positions in every flag's equivalents text.
    enum QFSetID {
        QEL = 0,
        GTSPP = 1,
        ARGO = 2,
        SEADATANET = 3,
        ESEAS = 4,
        WOD = 5,
        WODSTATION = 6,
        WOCEBOTTLE = 7,
        WOCECTD = 8,
        WOCESAMPLE = 9,
        QARTOD = 10,
        BODC = 11,
        PANGAEA = 12,
        SMHI = 13,
        OCEANSITES = 14,
        IODE = 15
    };
    Q_ENUM(QFSetID)
    static constexpr int setCount = 16;

    QELQualityFlagSet(QFSetID id);
    QELQualityFlagSet(const QELQualityFlagSet& other) = default;
    QELQualityFlagSet& operator=(QFSetID id);
    QELQualityFlagSet& operator=(const QELQualityFlagSet& other) = default;

    QFSetID setID() const;
    bool operator==(const QELQualityFlagSet& other) const;
    bool operator==(QFSetID id) const;
    bool operator!=(const QELQualityFlagSet& other) const { return !(*this == other); }

    QString text() const; // title shown where schemes are chosen
    int size() const; // number of flags

    // Out-of-range indexes and unknown characters stand for the default flag.
    char qfVal(int index) const;
    int indexOf(char flag) const; // -1 for a character that is no flag here
    int safeIndexOf(char flag) const;
    char safeValueOf(char flag) const;
    // By character code, the flag a present value keeps: the character itself when it is a flag of the scheme
    // (the missing-value flag too), else the default flag. 256 entries.
    const char* presentValueFlags() const;
    // The same for a missing value: a flag of the scheme stays, another character becomes the missing-value flag.
    const char* missingValueFlags() const;
    QString qfDescription(int index) const;
    QString qfDescription(char flag) const;

    char goodQfVal() const;
    char badQfVal() const;
    char missQfVal() const;
    char defaultQfVal(bool derived) const;

    // Equivalent flag in another scheme; an unknown flag is taken as the default flag.
    char genericQfVal(char flag) const;
    char mapTo(char flag, QFSetID target) const;
    char mapTo(char flag, const QELQualityFlagSet& target) const;

    // Questionable or bad in the generic scheme.
    bool isOutlierFlag(int index) const;

    QStringList descriptions() const; // "flag: description" per flag
    QString descriptionsAsNcString() const; // netCDF flag_meanings form
    QStringList values() const;
    std::vector<double> valuesAsDouble() const; // character codes

private:
    const PQualityFlagSet* d; // owned by the registry, lives until the program ends
};

// One built-in scheme: its flags, descriptions, roles and equivalents.
class PQualityFlagSet
{
public:
    explicit PQualityFlagSet(QELQualityFlagSet::QFSetID id);

    // Adds a flag whose character is the equivalents text's character at this scheme's id.
    void appendFlag(int count, const char* equivalents, const QString& description);

    char qfMappedVal(int index, QELQualityFlagSet::QFSetID target) const;
    char qfMappedVal(int index, const PQualityFlagSet* target) const;

    int size() const { return static_cast<int>(descriptionList.size()); }
    int safeIndex(int index) const { return index >= 0 && index < size() ? index : defaultQfIndex; }
    int indexOf(char flag) const { return qfIndexes[static_cast<unsigned char>(flag)]; }
    int safeIndexOf(char flag) const;
    char qfVal(int index) const { return qfMappings[safeIndex(index)][setID]; }

    QStringList descriptions() const;
    QString descriptionsAsNcString() const;
    QStringList values() const;
    std::vector<double> valuesAsDouble() const;
    bool isOutlierFlag(int index) const;
    bool operator==(const PQualityFlagSet& other) const { return setID == other.setID; }

    QELQualityFlagSet::QFSetID setID;
    QString text;
    std::vector<QString> descriptionList; // by flag index
    std::vector<std::array<char, QELQualityFlagSet::setCount>> qfMappings; // equivalents text by flag index
    std::array<int, 256> qfIndexes; // flag index by character code, -1 for no flag
    std::array<char, 256> presentFlags; // see QELQualityFlagSet::presentValueFlags
    std::array<char, 256> missingFlags; // see QELQualityFlagSet::missingValueFlags
    int badQfIndex = 0;
    int defaultQfIndex = 0;
    int derivedDefaultQfIndex = 0;
    int goodQfIndex = 0;
    int missQfIndex = 0;
};

// The registry of the built-in schemes, created on first use and read-only afterwards.
class PQualityFlagFamily
{
public:
    static PQualityFlagFamily& instance();
    const PQualityFlagSet* qualityFlagSet(QELQualityFlagSet::QFSetID id) const; // null for an unknown id

    PQualityFlagFamily(const PQualityFlagFamily&) = delete;
    PQualityFlagFamily& operator=(const PQualityFlagFamily&) = delete;

private:
    PQualityFlagFamily();

    std::vector<QELQualityFlagSet::QFSetID> setIDs;
    std::vector<std::unique_ptr<PQualityFlagSet>> sets;
};
