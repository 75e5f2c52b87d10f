#pragma once

// A QELCF6 collection of ocean casts for the benchmarks of derived variables: FLOAT data variables,
// every sample flagged '0' unless a flag filler says otherwise, written once into a temporary folder and opened read-only with a
// derived-variable set lent to it.

#include "collection/QELCollection.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace castbench {

struct Variable
{
    const char* name;
    const char* units;
};

// Fills the columns (one per variable, of the sample count each) of cast k and sets its position.
using CastFiller = std::function<void(int k, std::vector<std::vector<double>>& columns, double& lon, double& lat)>;
// Sets the flags (one array per variable, all '0' on entry) of cast k.
using FlagFiller = std::function<void(int k, std::vector<QByteArray>& flags)>;

class CastCollection
{
public:
    // type: the station type of every cast ("C" CTD, "B" bottle).
    CastCollection(const std::vector<Variable>& variables, int casts, int samples, const CastFiller& fill,
                   const FlagFiller& flag = FlagFiller(), const char* type = "C")
    {
        const QString path = dir.path() + "/casts.qel";
        if (!write(path, variables, casts, samples, fill, flag, QString::fromLatin1(type)))
            return;
        coll = std::make_unique<RCollection>(path);
        const QEL::Status opened = coll->open(QEL::ReadOnly);
        if (opened != QEL::NoErr && opened != QEL::CollReadOnly) {
            coll.reset();
            return;
        }
        coll->setDerivedVarSet(&set);
    }
    ~CastCollection()
    {
        if (coll)
            coll->setDerivedVarSet(nullptr);
        set.clear(false);
    }
    CastCollection(const CastCollection&) = delete;
    CastCollection& operator=(const CastCollection&) = delete;

    bool isOpen() const { return coll != nullptr; }

    // A derived variable of the collection, held by its set; null when it cannot be made.
    RDrvdVariable* derived(DRVDVART::VarType kind, const QVector<int>& inputs, const QVector<int>& iParams,
                           const QVector<double>& fParams, const QVector<QString>& sParams = {})
    {
        QEL::Status status = QEL::NoErr;
        QString message;
        auto* var = new RDrvdVariable(status, message, coll.get(), "Derived", "", kind, 3, inputs, iParams, fParams,
                                      sParams, nullptr);
        if (status != QEL::NoErr) {
            delete var;
            return nullptr;
        }
        set.appendVar(var, QEL::missINT32);
        return var;
    }

    QTemporaryDir dir;
    std::unique_ptr<RCollection> coll;
    RDrvdVarSet set;

private:
    static bool write(const QString& path, const std::vector<Variable>& variables, int casts, int samples,
                      const CastFiller& fill, const FlagFiller& flag, const QString& type)
    {
        QELCollection handle(path, QString());
        QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        QELVarPtrList datas;
        for (const Variable& v : variables)
            datas.append(new QELVariable(v.name, v.units, QELVariable::BASIC, 3, QELVariable::FLOAT));
        const QEL::Status created = handle.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles,
                                                  QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
        metas.clear();
        datas.clear();
        if (created != QEL::NoErr)
            return false;
        RCollection coll(path);
        if (coll.open(QEL::ReadWrite) != QEL::NoErr)
            return false;
        std::vector<std::vector<double>> columns(variables.size(), std::vector<double>(size_t(samples)));
        const QByteArray good(samples, '0');
        std::vector<QByteArray> flags(variables.size(), good);
        RStation st(&coll, samples);
        for (int k = 0; k < casts; ++k) {
            double lon = 0, lat = 0;
            fill(k, columns, lon, lat);
            if (flag) {
                std::fill(flags.begin(), flags.end(), good);
                flag(k, flags);
            }
            st.initializeMetaVars();
            st.setMetaValue(QELVariable::METACRUISE, QStringLiteral("CR%1").arg(k / 100), '0');
            st.setMetaValue(QELVariable::METASTATION, QString::number(k), '0');
            st.setMetaValue(QELVariable::METATYPE, type, '0');
            st.setMetaValue(QELVariable::METALONGITUDE, lon, '0');
            st.setMetaValue(QELVariable::METALATITUDE, lat, '0');
            for (size_t v = 0; v < columns.size(); ++v)
                if (st.setRawValues(coll.dataVar(int(v)), samples, columns[v].data(), flags[v].constData())
                    != QEL::NoErr)
                    return false;
            if (st.writeData(-1, false, false) != QEL::NoErr)
                return false;
        }
        return true;
    }
};

} // namespace castbench
