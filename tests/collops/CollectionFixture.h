/*
 * Builds small collections on disk and fills them with stations whose position, date and time are
 * fixed, so that tests can compare results with known input. A collection is made from variable
 * specs and left closed; the caller opens it and passes it, together with a station object, to the
 * appending helper once per station. Failures come back as a status, which the caller has to
 * check.
 */
#pragma once

#include "util/QEL.h"
#include "collection/QELCollection.h"
#include "collection/QELVariable.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

#include "TestCollections.h"

// Collections made on disk for the application collection and station tests.
namespace fixture {

struct VarSpec
{
    const char* name;
    const char* units;
    QELVariable::ValueType type;
    int decimals;
};

// A closed collection of the format with its mandatory meta variables and the data variables given
// (the first is primary).
inline QEL::Status createFromSpecs(const QString& path, const QList<VarSpec>& vars, CollectionFormat format,
                                   QELCollection::DataField field = QELCollection::Ocean,
                                   QELCollection::DataType type = QELCollection::Profiles,
                                   QELQualityFlagSet::QFSetID sampleScheme = QELQualityFlagSet::QEL)
{
    // The order is kept, so the position of a spec in the list is the index that appendStation
    // later uses for its values.
    std::vector<testcoll::Var> datas;
    for (const VarSpec& v : vars)
        datas.push_back({v.name, v.units, QELVariable::BASIC, v.decimals, v.type});
    return testcoll::createCollection(path, format, RMetaVarInfoSet::mandatoryMetaVars(format),
                                      testcoll::makeVars(datas), field, type, sampleScheme);
}

// The same in QELCF5.
inline QEL::Status createCf5(const QString& path, const QList<VarSpec>& vars,
                             QELCollection::DataField field = QELCollection::Ocean,
                             QELCollection::DataType type = QELCollection::Profiles,
                             QELQualityFlagSet::QFSetID sampleScheme = QELQualityFlagSet::QEL)
{
    return createFromSpecs(path, vars, QELCF5, field, type, sampleScheme);
}

// Appends a station at a fixed position; values[k] holds variable k's samples (-1e10 missing, a
// shorter list leaves the rest missing). Texts go to the TEXT variable with index textVar.
inline QEL::Status appendStation(QELCollection& coll, RStation& st, const QString& cruise,
                                 const std::vector<std::vector<double>>& values, int sampleCount, int textVar = -1,
                                 const QStringList& texts = {})
{
    using V = QELVariable;
    // Runs before the setters because callers pass the same st for one station after another.
    st.initializeMetaVars();
    st.setMetaValue(V::METACRUISE, cruise, '0');
    st.setMetaValue(V::METASTATION, QStringLiteral("1"), '0');
    st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
    testcoll::setMetaValues(st,
                            {{V::METALONGITUDE, 350.0},
                             {V::METALATITUDE, 45.5},
                             {V::METAYEAR, 2020.0},
                             {V::METAMONTH, 6.0},
                             {V::METADAY, 15.0},
                             {V::METAHOUR, 12.0},
                             {V::METAMINUTE, 30.0}});
    // One flag per sample, shared by all variables. It is handed on as a bare pointer, so it must
    // hold at least sampleCount entries.
    const QByteArray flags(sampleCount, '0');
    for (int k = 0; k < coll.dataVarCount(); ++k) {
        const QELVariable* v = coll.dataVar(k);
        QEL::Status status = QEL::NoErr;
        // With the default of -1 no index matches and every variable takes the numeric branch. For
        // a match, the entry in values is ignored.
        if (k == textVar) {
            status = st.setStringValues(v, sampleCount, texts, flags.constData());
        } else {
            // Starts out all missing and is then overwritten: sampleCount 4 with {1, 2} gives 1,
            // 2, missing, missing. Values beyond sampleCount are dropped.
            std::vector<double> column(sampleCount, QEL::missDOUBLE);
            if (k < static_cast<int>(values.size()))
                for (int s = 0; s < sampleCount && s < static_cast<int>(values[k].size()); ++s)
                    column[s] = values[k][s];
            status = st.setRawValues(v, sampleCount, column.data(), flags.constData());
        }
        if (status != QEL::NoErr)
            return status;
    }
    // The id -1 appends, so the new station gets the id stationCount() - 1.
    return st.writeData(-1, false, false);
}

// Empty lines are dropped, so a closing line end adds no entry. A file that cannot be opened gives
// the same empty list as an empty file.
inline QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace fixture
