#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class P06Converter;
class QELQualityFlagSet;
class RCollection;
class RSdnImportSettings;

// How the contributing values of one sample are combined into a SeaDataNet aggregated or
// harmonised value: only those of the best quality, or all of them with the poorest quality.
enum SdnAggrAlgorithm : int { UseAll = 0, BestOf = 1 };

// "BestOf" or "UseAll", as the export descriptions write it.
QString sdnAggrAlgorithmText(int algorithm);

// One P35 aggregated parameter: its code (SDN:P35::EPC<number>), the P06 code of its unit, its
// preferred label and definition, and the P01 codes of the parameters that contribute to it.
class P35Variable
{
public:
    P35Variable(const QString& varCode, const QString& unitCode, const QString& nameLabel, const QString& description);

    // The contributor count afterwards.
    int appendContributor(const QString& code);
    bool contains(const QString& code) const { return contributors.contains(code); }
    QString contributorCodeAt(int index) const { return contributors.value(index); }
    int size() const { return contributors.size(); }

    QString varCode() const { return code; }
    QString unitCode() const { return unit; }
    QString nameLabel() const { return name; }
    QString description() const { return descr; }
    // The label the settings give the unit code; the code itself without one (or without settings).
    QString unitLabel(const RSdnImportSettings* settings) const;

private:
    QString code;
    QString unit;
    QString name;
    QString descr;
    QStringList contributors;
};

// The P35 vocabulary read from its SKOS/RDF file, keyed by the negated EPC number so that the
// parameters are visited from the highest number to the lowest.
class P35Container
{
public:
    P35Container() = default;
    // settings (borrowed, may be null) give the unit labels of the created variables.
    P35Container(const QString& path, const RSdnImportSettings* settings);
    ~P35Container();
    P35Container(const P35Container&) = delete;
    P35Container& operator=(const P35Container&) = delete;

    // Replaces the vocabulary with the file's concepts that are not deprecated and have an
    // identifier and a unit; the number held. An unreadable file gives an empty vocabulary.
    int load(const QString& path);
    int size() const { return int(variables.size()); }
    void clear();
    // Null for a key without a parameter.
    const P35Variable* variable(int key) const;
    // Ascending: from the highest EPC number to the lowest.
    QList<int> keys() const;

    // The integer of "owl:versionInfo" of the file's collection; -1 when the file, the element
    // or an integer is missing.
    static int versionFromFile(const QString& path);

    // Appends to the collection one derived variable (SDNAGGREGATEDVAR) per parameter whose
    // contributors it holds, their values converted into the parameter's unit by the table.
    // varIds becomes the primary variable, the new variables by ascending EPC number and the
    // stored variables that contribute to none. Missing conversions are listed in messages;
    // description receives the collection's description. The number of variables appended.
    int appendAggregatedVars(RCollection* collection, const P06Converter& converter, const RSdnImportSettings* settings,
                             QELQualityFlagSet* qfSet, int algorithm, int perSampleInfos, QList<int>& varIds,
                             QString& messages, QString& description);

private:
    std::map<int, std::unique_ptr<P35Variable>> variables;
    const RSdnImportSettings* importSettings = nullptr;
};
