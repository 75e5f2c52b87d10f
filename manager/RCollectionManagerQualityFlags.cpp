// Quality flags of values, samples and stations set from the quality-flag menu.

#include "manager/RCollectionManager.h"

#include "collection/PCollection.h"
#include "collection/PStation.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "maps/RMapWindow.h"
#include "util/Formatting.h"
#include "util/RProgress.h"
#include "util/host/RMainWindowServices.h"
#include "views/RView.h"

#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int scopeCurrentSample = 432;
constexpr int scopeCurrentStation = 433;
constexpr int scopeValidStations = 434;
constexpr int scopeAllStations = 435;
constexpr int scopeFirstWindow = 440;
constexpr int scopeLastWindow = 489;

// Values per change record; the last record of a station holds the rest.
constexpr int recordItems = 20;
// Stations per progress step, and for the window scopes loaded stations per step.
constexpr int stationsPerStep = 1000;
constexpr int windowStationsPerStep = 500;

const QString editFlagsAction = QStringLiteral("EDITFLAGS");

// The flags of one variable in one station at a time, changed where the condition holds, with the
// station's change records kept until the station is written.
class FlagAssignment
{
public:
    FlagAssignment(RCollection* collection, const QELVariable* var, char newFlag, int condition, char compareFlag)
        : coll(collection), var(var), prim(collection->primaryVar()), newFlag(newFlag), condition(condition),
          compareFlag(compareFlag), station(collection, RCollection::dfltStationCapacity),
          primaryHead(var->fullLabel() + QStringLiteral(" @ ") + (prim ? prim->fullLabel() : QString())
                      + QStringLiteral(" = {")),
          sampleIdHead(var->fullLabel() + QStringLiteral(" @ Sample ID = {")),
          tail(QStringLiteral("} -> %1").arg(QLatin1Char(newFlag)))
    {
    }

    // False for a station that cannot be read or holds no flags of the variable.
    bool load(int id)
    {
        // Emptied, not given back: the next station's records take the same room. Records taken over from the
        // station before are its list as well, which stays with it.
        if (records.isDetached())
            records.erase(records.begin(), records.end());
        else
            records = QStringList();
        itemCount = 0;
        stationChanges = 0;
        if (station.readData(id) != QEL::NoErr)
            return false;
        flags = station.qfData(var);
        if (!flags)
            return false;
        hasPrimary = prim && station.dataCount(prim) > 0;
        primDecoded = false;
        primValues = nullptr;
        const RMemArea& raw = station.implementation()->rawDataArea();
        primBytes = hasPrimary ? raw.regionAddress(prim->varID()) : nullptr;
        primByteCount = primBytes ? size_t(raw.regionLength(prim->varID())) : 0;
        return true;
    }
    int sampleCount() const { return station.sampleCount(); }

    void visit(int sample) { visit(sample, sample + 1); }
    // The samples from first to before last in turn.
    void visit(int first, int last)
    {
        const bool whole = first == 0 && last == station.sampleCount() && stationChanges == 0 && itemCount == 0;
        if (whole && repeatsLast())
            return;
        decodePrimary();
        if (whole)
            keepInputs();
        if (condition == 1)
            visitWhere<1>(first, last);
        else if (condition == 2)
            visitWhere<2>(first, last);
        else
            visitWhere<0>(first, last);
    }

    // Writes a changed station back, then its records; a station that cannot be written gets none
    // and its values are not counted.
    void finish(int id)
    {
        closeRecord();
        if (stationChanges > 0) {
            if (station.writeData(id, false, false) == QEL::NoErr) {
                changed += stationChanges;
                coll->writeChangeRecords(editFlagsAction, records, &station, QString());
                if (size_t(id) >= written.size())
                    written.resize(size_t(id) + 1);
                written[size_t(id)] = true;
            } else {
                ++failed;
            }
        }
        if (keeping) {
            // Swapped, so that the next station's records take the room of the ones kept before.
            lastRecords.swap(records);
            lastChanges = stationChanges;
            keeping = false;
        }
        stationChanges = 0;
    }

    int changed = 0;
    int failed = 0;
    // By station id; sized for the collection's stations at the start, so that it does not grow station by station.
    std::vector<bool> written;

private:
    // The loop of visit for one condition, its state kept in locals: the bytes it writes could otherwise be any
    // member, read again after each.
    template <int Condition>
    void visitWhere(int first, int last)
    {
        char* const f = flags;
        const double* const p = primValues;
        Number* const texts = numbers.data();
        const char to = newFlag, compare = compareFlag;
        char* e = end;
        int count = itemCount;
        int changes = 0;
        for (int sample = first; sample < last; ++sample) {
            const char old = f[sample];
            if ((Condition == 1 && old != compare) || (Condition == 2 && old == compare))
                continue;
            const double v = p ? p[sample] : QEL::missDOUBLE;
            if (v != QEL::missDOUBLE)
                e = putNumber(e, texts[sample], v);
            else
                e += std::snprintf(e, 16, "#%d", sample + 1);
            // The flag byte is the character of that code, as the record texts have it; every item ends in a
            // blank, the record's last one dropped.
            e[0] = ':';
            e[1] = old;
            e[2] = ' ';
            e += 3;
            f[sample] = to;
            ++changes;
            if (++count == recordItems) {
                end = e;
                itemCount = count;
                closeRecord();
                e = end;
                count = 0;
            }
        }
        end = e;
        itemCount = count;
        stationChanges += changes;
    }

    // Bulk data mostly give station after station the same levels and flags, and so the same records: a station
    // visited whole whose primary values (their bits) and flags are those of the last one visited whole takes
    // that station's records and only changes its flags.
    bool repeatsLast()
    {
        const size_t n = size_t(station.sampleCount());
        // The stored bytes of the primary values where the station holds them, so that a repeating station's
        // values need not be decoded; the decoded values otherwise.
        if (hasPrimary && !primBytes)
            decodePrimary();
        const char* key = primBytes ? primBytes : reinterpret_cast<const char*>(primValues);
        const size_t keySize = primBytes ? primByteCount : primValues ? n * sizeof(double) : 0;
        if (lastChanges < 0 || n != lastFlags.size() || hasPrimary != lastHadPrimary
            || (primBytes != nullptr) != lastKeyStored || keySize != lastPrimary.size()
            || std::memcmp(flags, lastFlags.data(), n) != 0
            || (keySize && std::memcmp(key, lastPrimary.data(), keySize) != 0))
            return false;
        char* const f = flags;
        const char to = newFlag, compare = compareFlag;
        for (size_t s = 0; s < n; ++s)
            if (condition == 0 || (condition == 1 && f[s] == compare) || (condition == 2 && f[s] != compare))
                f[s] = to;
        records = lastRecords;
        stationChanges = lastChanges;
        return true;
    }
    // The flags and primary values of a station visited whole, before its flags change; its records follow in
    // finish.
    void keepInputs()
    {
        const size_t n = size_t(station.sampleCount());
        lastChanges = -1;
        lastFlags.assign(flags, flags + n);
        lastHadPrimary = hasPrimary;
        lastKeyStored = primBytes != nullptr;
        const char* key = primBytes ? primBytes : reinterpret_cast<const char*>(primValues);
        lastPrimary.assign(key, key + (primBytes ? primByteCount : primValues ? n * sizeof(double) : 0));
        keeping = true;
    }
    // The primary values as doubles, once per station: null without primary values or when they cannot be had.
    void decodePrimary()
    {
        if (primDecoded)
            return;
        primDecoded = true;
        primValues = hasPrimary ? station.data(prim, false) : nullptr;
        if (primValues && numbers.size() < size_t(station.sampleCount()))
            numbers.resize(size_t(station.sampleCount()));
    }

    // The text of a sample's primary value, with the value's bits.
    struct Number
    {
        uint64_t bits = 0;
        int length = 0;
        char text[16];
    };

    // A primary value's text, as QString::number(p, 'g', 6) gives it. Stations mostly share their levels: the
    // text of the sample's value in the station before is taken again while the value is the same.
    static char* putNumber(char* to, Number& n, double p)
    {
        uint64_t bits;
        std::memcpy(&bits, &p, sizeof bits);
        if (n.length == 0 || n.bits != bits) {
            int length = shortGeneralNumber(n.text, p);
            if (length < 0) {
                const QByteArray text = QString::number(p, 'g', 6).toLatin1();
                length = std::min(text.size(), int(sizeof n.text));
                std::memcpy(n.text, text.constData(), size_t(length));
            }
            n.bits = bits;
            n.length = length;
        }
        std::memcpy(to, n.text, sizeof n.text);
        return to + n.length;
    }

    void closeRecord()
    {
        if (itemCount == 0)
            return;
        const QString& head = primValues ? primaryHead : sampleIdHead;
        const int length = int(end - items) - 1;
        QString record(head.size() + length + tail.size(), Qt::Uninitialized);
        QChar* to = record.data();
        std::copy(head.constBegin(), head.constEnd(), to);
        to += head.size();
        for (int i = 0; i < length; ++i)
            to[i] = QLatin1Char(items[i]);
        std::copy(tail.constBegin(), tail.constEnd(), to + length);
        records << record;
        itemCount = 0;
        end = items;
    }

    RCollection* coll;
    const QELVariable* var;
    const QELVariable* prim;
    const char newFlag;
    const int condition;
    const char compareFlag;
    RStation station;
    // The record's start with the primary variable's label, or with sample numbers for a station without
    // primary values.
    const QString primaryHead;
    const QString sampleIdHead;
    const QString tail;
    // The items of the record being made, as Latin-1 bytes: numbers, '#', digits, ':', flag codes and blanks. Room
    // for the items of a record, each at most 16 bytes of number and three more.
    char items[recordItems * 20];
    char* end = items;
    int itemCount = 0;
    std::vector<Number> numbers;
    QStringList records;
    int stationChanges = 0;
    char* flags = nullptr;
    bool hasPrimary = false;
    bool primDecoded = false;
    const double* primValues = nullptr;
    // The primary variable's stored values, null when the station holds none of its own.
    const char* primBytes = nullptr;
    size_t primByteCount = 0;
    // The last station visited whole: its flags before the change, its primary values (stored bytes or decoded
    // values) and its records, with lastChanges -1 while none are known.
    std::vector<char> lastFlags;
    std::vector<char> lastPrimary;
    bool lastHadPrimary = false;
    bool lastKeyStored = false;
    QStringList lastRecords;
    int lastChanges = -1;
    bool keeping = false;
};

// A progress level of steps over a loop of n items when the reporter exists and n exceeds the step;
// removed when the loop ends.
class SteppedProgress
{
public:
    SteppedProgress(RProgress* progress, int n, int perStep)
        : progress(n > perStep ? progress : nullptr), perStep(perStep)
    {
        if (this->progress)
            this->progress->pushLevel(RProgress::AssigningQualityFlags, (n + perStep - 1) / perStep, 1.0);
    }
    ~SteppedProgress()
    {
        if (progress)
            progress->popLevel();
    }
    // True when the user asked to stop.
    bool at(int index) { return progress && index % perStep == 0 && progress->increment(false); }

private:
    RProgress* progress;
    int perStep;
};

// The collection's exclusive write lock, released on every way out.
class WriteLock
{
public:
    explicit WriteLock(RCollection* collection) : coll(collection), held(collection->setAccessLock(true)) { }
    ~WriteLock()
    {
        if (held)
            coll->setAccessLock(false);
    }
    bool isHeld() const { return held; }

private:
    RCollection* coll;
    bool held;
};

} // namespace

int RCollectionManager::assignQF(int varIndex, int scope)
{
    RCollection* coll = collection();
    RView* view = currentView();
    const QELVariable* var = coll && varIndex >= 0 && varIndex < coll->dataVarCount() ? coll->dataVar(varIndex)
                                                                                      : nullptr;
    RStation* work = coll ? coll->station() : nullptr;
    char* flags = var && work ? work->qfData(var) : nullptr;
    if (!flags || !view)
        return 0;

    const QELQualityFlagSet scheme = var->qfSet();
    int preset = -1;
    if (scope == scopeCurrentSample && view->currentSample >= 0 && view->currentSample < work->sampleCount())
        preset = scheme.indexOf(flags[view->currentSample]);
    RMainWindowServices* w = window();
    int newFlag = -1;
    int condition = 0;
    int compareFlag = 0;
    if (!w->assignQFDialog(toQString(var->fullLabel()), scheme, preset, &newFlag, &condition, &compareFlag, true))
        return 0;
    if (scope != scopeCurrentSample && scope != scopeCurrentStation
        && yesNoQuery(w, QStringLiteral("Change Quality Flags"),
                      QStringLiteral("Really want to change and re-write quality flags?"), nullptr,
                      RMainWindowServices::Yes, true)
               != RMainWindowServices::Yes)
        return 0;

    int unwritten = 0;
    const int changed = assignQFCore(varIndex, scope, newFlag, condition, compareFlag, QString(), &unwritten);
    if (unwritten > 0)
        messageBox(w, QStringLiteral("Change Quality Flags"),
                   QStringLiteral("Quality flags of %1 station(s) could not be written.").arg(unwritten), QString(),
                   RMainWindowServices::Warning);
    if (changed > 0)
        respondToQualityFlagChange(varIndex);
    return changed;
}

int RCollectionManager::assignQFCore(int varIndex, int scope, int newFlagIndex, int condition, int compareFlagIndex,
                                     const QString& comment, int* unwritten)
{
    // The records of a bulk assignment carry no comment of their own.
    (void)comment;
    if (unwritten)
        *unwritten = 0;
    RCollection* coll = collection();
    RView* view = currentView();
    const bool windowScope = scope >= scopeFirstWindow && scope <= scopeLastWindow;
    if (!coll || !view || varIndex < 0 || varIndex >= coll->dataVarCount()
        || (!windowScope && (scope < scopeCurrentSample || scope > scopeAllStations)))
        return 0;
    const QELVariable* var = coll->dataVar(varIndex);
    const QELQualityFlagSet scheme = var->qfSet();
    FlagAssignment assignment(coll, var, scheme.qfVal(newFlagIndex), condition, scheme.qfVal(compareFlagIndex));
    assignment.written.resize(size_t(std::max(coll->stationCount(), 0)));

    const WriteLock lock(coll);
    if (!lock.isHeld())
        return 0;
    const RValidStatSet* valid = view->mapWin ? &view->mapWin->validStations : nullptr;

    if (!windowScope) {
        int n = 1;
        if (scope == scopeValidStations)
            n = valid ? valid->size() : 0;
        else if (scope == scopeAllStations)
            n = coll->stationCount();
        SteppedProgress progressSteps(progress(), n, stationsPerStep);
        for (int i = 0; i < n; ++i) {
            if (progressSteps.at(i))
                break;
            int id = view->currentStation;
            if (scope == scopeValidStations)
                id = valid->stationId(i);
            else if (scope == scopeAllStations)
                id = i;
            if (id < 0 || !assignment.load(id))
                continue;
            if (scope == scopeCurrentSample) {
                if (view->currentSample >= 0 && view->currentSample < assignment.sampleCount())
                    assignment.visit(view->currentSample);
            } else {
                assignment.visit(0, assignment.sampleCount());
            }
            assignment.finish(id);
        }
    } else if (RDataWindow* dw = view->dataWindow(scope - scopeFirstWindow + 1)) {
        const RDataPointSet& points = dw->dataPointSet;
        const int stations = points.firstPoint.size();
        int withPoints = 0;
        for (int k = 0; k < stations; ++k)
            if (points.sampleCount(k) > 0)
                ++withPoints;
        SteppedProgress progressSteps(progress(), withPoints, windowStationsPerStep);
        for (int k = 0; k < stations; ++k) {
            if (progressSteps.at(k))
                break;
            const int first = points.firstPoint.at(k);
            const int end = first + points.sampleCount(k);
            int id = -1;
            bool loaded = false;
            for (int p = first; p < end && p < points.px.size() && p < points.py.size(); ++p) {
                if (points.px.at(p) == RPointSet::noPosition || points.py.at(p) == RPointSet::noPosition)
                    continue;
                if (id < 0) {
                    id = valid && k < points.validIndex.size() ? valid->stationId(points.validIndex.at(k)) : -1;
                    loaded = id >= 0 && assignment.load(id);
                    if (!loaded)
                        break;
                }
                const int s = p < points.sampleIndex.size() ? points.sampleIndex.at(p) : -1;
                if (s >= 0 && s < assignment.sampleCount())
                    assignment.visit(s);
            }
            if (loaded)
                assignment.finish(id);
        }
    }

    // The shared work station must not keep the old flags of a station written here: a later write
    // of it would put them back.
    RStation* work = coll->station();
    if (work && work->stationID() >= 0 && size_t(work->stationID()) < assignment.written.size()
        && assignment.written[size_t(work->stationID())]) {
        const int id = work->stationID();
        work->clear();
        work->readData(id);
    }
    if (unwritten)
        *unwritten = assignment.failed;
    return assignment.changed;
}

void RCollectionManager::respondToQualityFlagChange(int varIndex)
{
    RCollection* coll = collection();
    RView* view = currentView();
    RMainWindowServices* w = window();
    bool changed = false;
    if (coll && view) {
        RIsoVarSet* isoVars = view->isoVarSet;
        if (isoVars && isoVars->sampleFilter() && isoVars->sampleFilter()->isQualityFiltering(varIndex)) {
            isoVars->clearValues(-1);
            view->dwRequest(RDataWindow::LoadData, RDataWindow::SURFACE, RVarIdentifier());
            changed = true;
        }
        QVector<int> inputs {varIndex};
        const RDrvdVariable* flagVar = coll->derivedVar(DRVDVART::QUALITYFLAG, &inputs);
        const RVarIdentifier flagId(flagVar ? flagVar->varID() : QEL::missINT32, RVarIdentifier::DataVar);
        const RVarIdentifier varId(varIndex, RVarIdentifier::DataVar);
        for (RDataWindow* dw : qAsConst(view->dataWins)) {
            const bool showsFlags = flagVar && dw->axisID(flagId) != -1;
            const bool filtersVar = dw->axisID(varId) != -1 && dw->sampleFilter.isQualityFiltering(varIndex);
            if (showsFlags || filtersVar) {
                dw->setToDo(RDataWindow::LoadData);
                changed = true;
            }
        }
    }
    if (changed)
        w->drawCanvas(true, 0);
    w->reloadCurrent();
    w->updateDockContents();
}

bool RCollectionManager::assignSampleQF()
{
    RCollection* coll = collection();
    RView* view = currentView();
    RStation* st = coll ? coll->station() : nullptr;
    if (!st || !view)
        return false;
    const QELQualityFlagSet scheme = coll->sampleQfSet();
    const int id = st->stationID();
    const int sample = view->currentSample;
    const int n = st->sampleCount();
    char* sampleFlags = st->sampleQfData();
    if (id < 0 || !sampleFlags || sample < 0 || sample >= n)
        return false;
    const char old = sampleFlags[sample];
    const int preset = scheme.indexOf(old);
    int newFlag = -1;
    int condition = 0;
    int compareFlag = 0;
    if (!window()->assignQFDialog(QStringLiteral("Entire Sample"), scheme, preset, &newFlag, &condition,
                                  &compareFlag, false)
        || newFlag == preset)
        return false;
    const char flag = scheme.qfVal(newFlag);
    QByteArray flags(sampleFlags, n);
    flags[sample] = flag;
    st->setSampleQfValues(n, flags.constData());
    if (st->writeData(id, false, false) != QEL::NoErr) {
        // The shared station must not show a flag that was not stored.
        st->clear();
        st->readData(id);
        return false;
    }
    coll->writeChangeRecord(editFlagsAction,
                            QStringLiteral("Sample Flag @ Sample ID = {#%1:%2} -> %3")
                                .arg(sample + 1)
                                .arg(QLatin1Char(old))
                                .arg(QLatin1Char(flag)),
                            st, QString());
    return true;
}

bool RCollectionManager::assignStationQF()
{
    RCollection* coll = collection();
    RStation* st = coll ? coll->station() : nullptr;
    if (!st || st->stationID() < 0)
        return false;
    const QELQualityFlagSet scheme = coll->stationQfSet();
    const int id = st->stationID();
    const char old = st->stationQfValue();
    const int preset = scheme.indexOf(old);
    int newFlag = -1;
    int condition = 0;
    int compareFlag = 0;
    if (!window()->assignQFDialog(QStringLiteral("Entire Station"), scheme, preset, &newFlag, &condition,
                                  &compareFlag, false)
        || newFlag == preset)
        return false;
    const char flag = scheme.qfVal(newFlag);
    st->setStationQfValue(flag);
    if (st->writeData(id, false, false) != QEL::NoErr) {
        st->clear();
        st->readData(id);
        return false;
    }
    coll->writeChangeRecord(editFlagsAction,
                            QStringLiteral("Station Flag  %1 -> %2").arg(QLatin1Char(old)).arg(QLatin1Char(flag)),
                            st, QString());
    return true;
}
