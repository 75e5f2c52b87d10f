#pragma once

#include "collection/PCollection.h"
#include "collection/PGenCollection.h"
#include "util/QEL.h"
#include "collection/QELCollection.h"
#include "collection/QELVariable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

class QELStation;

// Collections for tests: a storage that keeps its stations in memory, and small collections
// made on disk.
namespace testcoll {

using V = QELVariable;
constexpr double miss = -1e10;

// A variable as a test declares it; byteSize only counts for TEXT.
struct Var
{
    const char* name;
    const char* units;
    V::VarType type;
    int decimals;
    V::ValueType valueType;
    int byteSize = 21;
};

// New variables of the declarations; the caller owns them.
QList<V*> makeVars(const std::vector<Var>& vars);

// Cruise, station and type texts, position, date and time: the meta variables a station is
// known by. Tests change single entries (a pooled cruise, a longer type) where they need to.
std::vector<Var> stationMetaVars();

// One data column of a stored station.
struct StoredColumn
{
    std::vector<double> values; // numeric variables; empty: no array
    std::vector<QByteArray> texts; // TEXT variables
    std::vector<uint32_t> codes; // INDEXED_TEXT variables: pool indexes
    QByteArray flags; // empty: '0' for every sample
    std::vector<double> errors; // empty: no error values
};

// One station as the fake storage keeps it, meta values by the variables' types; every meta
// value is flagged '1'.
struct StoredStation
{
    std::map<V::VarType, double> meta; // numbers, and pool indexes of INDEXED_TEXT; absent: missing
    std::map<V::VarType, QString> metaTexts; // TEXT variables; absent: empty
    std::map<int, StoredColumn> data; // by data-variable id
    int sampleCount = 0;
};

// A storage of the given variables (the first data variable is primary) that reads its
// stations from memory, counts reads and writes, and can be made to fail writes.
class FakeStorage : public PCollection
{
public:
    FakeStorage(const std::vector<Var>& metas, const std::vector<Var>& datas, CollectionFormat format = QELCF6);

    // Marks the storage open, as an application collection needs it for its inventory.
    void markOpen() { stateBits = Open; }
    // The meta variable of a type; null when there is none.
    V* meta(V::VarType type) const;

    CollectionFormat collectionFormat() const override { return format; }
    // Answers what a storage of its format would.
    bool loadsInBulk() const override { return format == NETCDF; }
    bool canWriteStations() const override { return format != NETCDF; }
    int maxSampleCount() const override { return format == QELGENERIC ? PGenCollection::maxSamples : -1; }
    int maxValueCount() const override { return format == QELGENERIC ? PGenCollection::maxValues : -1; }
    bool hasNetCdfInventory() const override { return format == NETCDF; }
    bool keepsSampleFlags() const override { return format != QELGENERIC; }
    bool keepsAccessionNumbers() const override { return format == QELCF6; }
    bool keepsErrorValues() const override { return format == QELCF6; }
    bool redefinesInPlace() const override { return format == QELCF5 || format == QELCF6; }
    bool knowsCoverageTolerances() const override { return format != NETCDF; }
    QEL::AccessMode currentAccessMode() const override { return mode; }
    int stationCount() const override { return static_cast<int>(stored.size()); }
    QString stringPoolString(uint32_t index) const override;
    uint32_t insertStringPoolString(const QString& text) override;
    void updateStringPoolString(uint32_t index, const QString& text) override;
    uint32_t stringPoolStringIndex(const QString& text) const override;
    QEL::Status readMetaData(int id, PStation* station) override;
    QEL::Status readData(PStation* station) override;
    // Appends a station of the sample count for a new id; nothing else is kept.
    QEL::Status writeData(int& id, PStation* station, bool checkMeta) override;

    std::vector<StoredStation> stored;
    QStringList pool;
    CollectionFormat format;
    QEL::AccessMode mode = QEL::ReadWrite;
    int metaReads = 0, dataReads = 0, dataWrites = 0;
    bool failWrites = false;
};

// A closed collection on disk, QELCF5 or QELCF6, of the variables, which it deletes afterwards.
QEL::Status createCollection(const QString& path, CollectionFormat format, QList<V*> metas, QList<V*> datas,
                             QELCollection::DataField field = QELCollection::Ocean,
                             QELCollection::DataType type = QELCollection::Profiles,
                             QELQualityFlagSet::QFSetID sampleScheme = QELQualityFlagSet::QEL);

// Sets numeric meta values of a station, each with flag '0'.
void setMetaValues(QELStation& station, std::initializer_list<std::pair<V::VarType, double>> values);
// Sets position, date, time and accession number of a station, each with flag '0'.
void setPositionAndTime(QELStation& station, double lon, double lat, double year, double month, double day,
                        double hour, double minute, double second, double accession);

} // namespace testcoll
