#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QELVariable;
class RCollection;
class RGeographicMap;
class RStation;
class RValidStatSet;
struct BoxRetrievalInfo;

// The box retrievals of one run over a collection that does not change meanwhile: one reading station
// for all of them, and the positions and the samples of the stations read so far kept for the next boxes,
// which meet the same stations again (the boxes of one horizontal cell at several depths, overlapping
// boxes). Each retrieval gives what reading every station of its list afresh gives; a kept station is
// not read again. The samples are those of one value and one vertical variable, forgotten when a
// retrieval asks for others; once more than sampleLimit samples are kept (a station's entry counting as
// three, about its size), the next retrieval starts afresh. The default limit keeps about 32 MB.
class RBoxRetrieval
{
public:
    static constexpr int dfltSampleLimit = 2000000;

    explicit RBoxRetrieval(RCollection* collection, int sampleLimit = dfltSampleLimit);
    ~RBoxRetrieval();
    RBoxRetrieval(const RBoxRetrieval&) = delete;
    RBoxRetrieval& operator=(const RBoxRetrieval&) = delete;

    // As RCollection::boxRetrieval.
    int retrieve(RValidStatSet* stations, RGeographicMap* map, BoxRetrievalInfo* info, double rejectFactor,
                 const QString& tablePath);
    // Reads the stations that the next retrievals of these variables will meet (ids ascending, as they are
    // stored), one after another, and keeps them as the retrievals would; nothing when they and their
    // expected samples (the inventory's counts, say) would pass the limit.
    void readAhead(const std::vector<int>& ids, int64_t expectedSamples, int verticalVarId, int valueVarId);
    // Why the first sample table of these retrievals that could not be written was not, in the user's
    // words; empty while every table was written.
    const QString& tableFailure() const { return firstTableFailure; }

    // A sample inside a box: its station's position and time, its values and weight, and whether the
    // means use it.
    struct Sample
    {
        bool used;
        double longitude;
        double latitude;
        double vertical;
        double value;
        double weight;
        double decimalYear;
    };

private:
    enum class State : char { Unreadable, Placed, WithoutSamples, Loaded };
    struct Kept
    {
        State state;
        // As stored, before any map's convention.
        double longitude;
        double latitude;
        double decimalYear;
        // The station's samples with a value, in keptVertical and keptValue.
        int first;
        int count;
    };

    // The kept entry of a station, its meta data read when it is new; valid until the next call.
    Kept& kept(int id);
    // The station's samples with a value of the variables, read when its entry has none yet.
    void loadSamples(int id, Kept& entry, const QELVariable* verticalVar, const QELVariable* valueVar);
    // What is kept, with so many more stations and samples, in samples.
    int64_t keptSize(size_t moreStations, int64_t moreSamples) const;
    // The samples kept are of these variables from now on.
    void useVariables(int verticalVarId, int valueVarId);
    // Every entry back to its position alone.
    void forgetSamples();

    RCollection* coll;
    int limit;
    std::unique_ptr<RStation> station;
    // By station id: 1 + the index of its entry in keptStations, 0 for none.
    std::vector<int> slotOf;
    std::vector<Kept> keptStations;
    Kept unreadable {State::Unreadable, 0, 0, 0, 0, 0};
    std::vector<double> keptVertical;
    std::vector<double> keptValue;
    int keptVerticalVarId = -1;
    int keptValueVarId = -1;
    std::vector<Sample> samples;
    QString firstTableFailure;
};
