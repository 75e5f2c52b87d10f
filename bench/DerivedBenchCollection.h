#pragma once

// The collection of the derived-variable benchmarks: a QELCF6 collection of ocean profiles in a temporary
// folder with FLOAT data variables, written once and then opened read-only with a derived-variable set.

#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace derivedbench {

struct Variable
{
    const char* name;
    const char* units;
    int decimals;
};

// One station's samples: a value column per data variable; flags per column, '0' where none are given.
struct Columns
{
    std::vector<std::vector<double>> values;
    std::vector<std::vector<char>> flags;
};

struct Collection
{
    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RDrvdVarSet set;

    ~Collection()
    {
        if (coll)
            coll->setDerivedVarSet(nullptr);
    }

    QString path() const { return dir.path() + "/bench.qel"; }

    // Writes count stations, fill(k, longitude, latitude, columns) giving station k; then opens the
    // collection read-only with the set lent to it. False, with no collection, when anything fails.
    template<typename Fill> bool write(const std::vector<Variable>& variables, int count, int samples, Fill fill)
    {
        if (!create(variables) || !append(count, samples, fill))
            return false;
        coll = std::make_unique<RCollection>(path());
        const QEL::Status opened = coll->open(QEL::ReadOnly);
        if (opened != QEL::NoErr && opened != QEL::CollReadOnly) {
            coll.reset();
            return false;
        }
        coll->setDerivedVarSet(&set);
        return true;
    }

private:
    bool create(const std::vector<Variable>& variables)
    {
        QELCollection handle(path(), QString());
        QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        QELVarPtrList datas;
        for (const Variable& v : variables)
            datas.append(new QELVariable(v.name, v.units, QELVariable::BASIC, v.decimals, QELVariable::FLOAT));
        const QEL::Status created = handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                                  QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        metas.clear();
        datas.clear();
        return created == QEL::NoErr;
    }

    template<typename Fill> bool append(int count, int samples, Fill fill)
    {
        RCollection writable(path());
        if (writable.open(QEL::ReadWrite) != QEL::NoErr)
            return false;
        RStation st(&writable, samples);
        Columns columns;
        const std::vector<char> good(static_cast<size_t>(samples), '0');
        for (int k = 0; k < count; ++k) {
            double lon = 0, lat = 0;
            fill(k, lon, lat, columns);
            st.initializeMetaVars();
            st.setMetaValue(QELVariable::METACRUISE, QStringLiteral("CR%1").arg(k / 100), '0');
            st.setMetaValue(QELVariable::METASTATION, QString::number(k), '0');
            st.setMetaValue(QELVariable::METALONGITUDE, lon, '0');
            st.setMetaValue(QELVariable::METALATITUDE, lat, '0');
            for (int v = 0; v < static_cast<int>(columns.values.size()); ++v) {
                const char* flags = v < static_cast<int>(columns.flags.size()) ? columns.flags[v].data() : good.data();
                if (st.setRawValues(writable.dataVar(v), samples, columns.values[v].data(), flags) != QEL::NoErr)
                    return false;
            }
            if (st.writeData(-1, false, false) != QEL::NoErr)
                return false;
        }
        return true;
    }
};

} // namespace derivedbench
