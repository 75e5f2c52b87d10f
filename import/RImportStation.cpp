/*
 * Keeps one station's data in arrays indexed by variable, sized once from the collection
 * description and reused from station to station. The active variable ids decide which containers
 * get samples and count as data. They have to be set first, which clears the station, then the
 * sample count, then the values; another order would lose what was filled in.
 */
#include "import/RImportStation.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"

RImportStation::RImportStation(const QELCollectionInfo* info) : layout(info), core(info)
{
    const int metaCount = info ? info->metaVarCount() : 0;
    const int dataCount = info ? info->dataVarCount() : 0;
    containers.resize(static_cast<size_t>(dataCount));
    metaDefaultFlags.resize(metaCount);
    for (int i = 0; i < metaCount; ++i) {
        const QELVariable* v = info->metaVar(i);
        metaDefaultFlags[i] = v ? v->defaultQfVal() : '1';
    }
    for (int i = 0; i < metaCount; ++i)
        metaValues.append(QString());
    // Runs last because it sizes the string ids by metaValues and copies the default flags, so
    // both have to be complete.
    clearMetaData();
}

void RImportStation::setActiveTargetVarIDs(const QList<int>& ids)
{
    clearData();
    activeIDs = ids;
}

void RImportStation::setSampleCount(int n)
{
    for (int id : activeIDs) {
        if (!isDataIndex(id))
            continue;
        const QELVariable* v = layout->dataVar(id);
        containers[static_cast<size_t>(id)].initialize(n, v ? v->missQfVal() : '1');
    }
    const char flag = layout ? QELQualityFlagSet(layout->sampleQFSetID()).defaultQfVal(false) : '1';
    if (n >= 0)
        sampleFlags = QByteArray(n, flag);
    else
        sampleFlags.fill(flag);
}

int RImportStation::sampleCount() const
{
    if (activeIDs.isEmpty() || !isDataIndex(activeIDs.first()))
        return 0;
    // The first active container speaks for all, which holds as long as they are sized together by
    // setSampleCount.
    return varDataContainerAt(activeIDs.first()).sampleCount();
}

bool RImportStation::hasData() const
{
    for (int id : activeIDs) {
        if (hasDataFor(id))
            return true;
    }
    return false;
}

bool RImportStation::hasDataFor(int i) const
{
    return isDataIndex(i) && varDataContainerAt(i).nonMissDataCount > 0;
}

void RImportStation::setMetaValue(int i, const QString& text, char flag, const RVarConnector* connector)
{
    if (!isMetaIndex(i))
        return;
    // In the first branch the text goes to the core meta data alone, so metaValue(i) keeps what it
    // held before.
    if (i <= QELVariable::SECONDID && connector)
        core.setMetaValue(layout->metaVar(i)->type(), text, flag, connector);
    else
        metaValues[i] = text;
    metaFlags[i] = flag;
}

char RImportStation::metaQualityFlag(int i) const
{
    return isMetaIndex(i) ? metaFlags.at(i) : '1';
}

uint32_t RImportStation::metaStringID(int i) const
{
    return isMetaIndex(i) ? metaStringIDs[static_cast<size_t>(i)] : QEL::largeUINT32;
}

void RImportStation::setMetaStringID(int i, uint32_t id, char flag)
{
    if (!isMetaIndex(i))
        return;
    metaStringIDs[static_cast<size_t>(i)] = id;
    metaFlags[i] = flag;
}

void RImportStation::clearMetaData()
{
    for (QString& text : metaValues)
        text.clear();
    metaStringIDs.assign(static_cast<size_t>(metaValues.size()), QEL::largeUINT32);
    metaFlags = metaDefaultFlags;
    core.initialize();
}

void RImportStation::clearData()
{
    // The active ids survive, so the next station can be sized without setting them again.
    clearMetaData();
    sampleFlags.clear();
    for (RVarDataContainer& c : containers)
        c.clear();
}

QString RImportStation::metaFullName() const
{
    return QStringLiteral("%1 %2").arg(core.cruise, core.station);
}

QString RImportStation::identifierString(int n, bool brackets) const
{
    const int cdi = layout ? layout->metaVarIndexOf(QELVariable::METALOCALCDIID) : -1;
    const int edmo = layout ? layout->metaVarIndexOf(QELVariable::METAEDMOCODE) : -1;
    // Both texts go in with one arg call, so a percent sign in the first is not taken for a place
    // marker. With n 12 and brackets, cruise A1 and station 7 read [12: A1 7].
    QString text
        = cdi >= 0 && edmo >= 0 ? QStringLiteral("%1 %2").arg(metaValue(cdi), metaValue(edmo)) : metaFullName();
    if (n >= 0)
        text.prepend(QStringLiteral("%1: ").arg(n));
    if (brackets)
        text = QLatin1Char('[') + text + QLatin1Char(']');
    return text;
}
