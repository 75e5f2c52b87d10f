#include "AllocationWatch.h"
#include "TestFiles.h"

#include "collection/PGenCollection.h"
#include "collection/QELCollection.h"
#include "collection/QELCollectionInventory.h"
#include "collection/QELStation.h"
#include "collection/QELVariable.h"
#include "maps/QELMapDomain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

// Collections of every format whose files were cut short, had bits flipped or claim more than they
// hold: opening and reading every station gives errors, never a crash, a hang, or memory beyond
// what the files hold.

namespace {
using V = QELVariable;
constexpr double miss = -1e10;
// What an opening takes whatever the files hold: definitions, station buffers, file buffers, Qt's own.
constexpr int64_t slack = 4 << 20;

enum class Format { CF5, CF6, Generic, GenericSwapped };

struct FormatCase
{
    Format format;
    const char* name;
    const char* fileName;
    const char* templateText;
};

const FormatCase formats[] = {
    {Format::CF5, "QELCF5", "coll.qel", "New collection as: QELCF5"},
    {Format::CF6, "QELCF6", "coll.qel", ""},
    {Format::Generic, "QEL4.0", "coll.var", "New collection as: QELGENERIC"},
    {Format::GenericSwapped, "QELsol", "coll.var", "New collection as: QELGENERIC"},
};

// Test names carry the format, not the bytes of the case.
void PrintTo(const FormatCase& f, std::ostream* out)
{
    *out << f.name;
}

bool isGeneric(const FormatCase& f)
{
    return f.format == Format::Generic || f.format == Format::GenericSwapped;
}

struct StationIn
{
    const char* cruise;
    const char* station;
    double lon, lat;
    int year, month, day;
    std::vector<double> depth, temp, salt;
};

// The first longitude, stored folded into 0 .. 360, is unique in the files and easy to find.
const StationIn stations[] = {
    {"CR1", "1", -10.5, 54.25, 1990, 6, 15, {1, 2, 3}, {10, 11, 12}, {35.1, 35.2, 35.3}},
    {"CR1", "2", 12, 55, 1990, 6, 16, {5, 10}, {9, miss}, {}},
    {"CR2", "7", 170, -60, 2001, 1, 2, {0.5}, {}, {34.9}},
    {"CR2", "8", 171, -61, 2001, 1, 3, {1, 2, 3, 4}, {3, 4, 5, 6}, {34, 34, 34, 34}},
};
constexpr float firstStoredLongitude = 349.5f;

void writeStation(QELCollection& coll, const StationIn& in, bool extras)
{
    QELStation st(&coll, 16);
    st.initializeMetaVars();
    st.setMetaValue(0, QString(in.cruise), '0');
    st.setMetaValue(1, QString(in.station), '0');
    const double metas[][2] = {
        {3, in.lon}, {4, in.lat}, {5, double(in.year)}, {6, double(in.month)}, {7, double(in.day)}, {8, 12}, {9, 30}};
    for (const auto& m : metas)
        st.setMetaValue(static_cast<int>(m[0]), m[1], '0');
    const std::vector<double>* columns[] = {&in.depth, &in.temp, &in.salt};
    for (int i = 0; i < 3; ++i) {
        if (!columns[i]->empty()) {
            ASSERT_EQ(
                st.setRawValues(coll.dataVar(i), static_cast<int>(columns[i]->size()), columns[i]->data(), nullptr),
                QEL::NoErr);
        }
    }
    if (extras && !in.temp.empty()) {
        ASSERT_EQ(st.setRawErrorValue(coll.dataVar(1), 0, 0.25), QEL::NoErr);
        ASSERT_EQ(st.setInfoStringValue(coll.dataVar(1), 0, QString("bottle ") + in.station, false), QEL::NoErr);
    }
    ASSERT_EQ(st.writeData(-1, false, true), QEL::NoErr);
}

// A generic collection's binary files in the other byte order, as a "QELsol" machine writes them.
void swapGenericFiles(const QString& base, int dataVarCount)
{
    QByteArray header = fileBytes(base + ".hob");
    QByteArray data = fileBytes(base + ".dob");
    const int recordSize = PGenCollection::fixedHeaderSize + 2 * dataVarCount;
    for (int at = 6; at + recordSize <= header.size(); at += recordSize) {
        char* record = header.data() + at;
        int32_t offset = 0, n = 0;
        std::memcpy(&offset, record + PGenCollection::dataOffsetField, 4);
        std::memcpy(&n, record + PGenCollection::valueCountField, 4);
        ASSERT_LE(int64_t(offset) + 4 * n, data.size());
        for (int k = 0; k < n; ++k)
            std::reverse(data.data() + offset + 4 * k, data.data() + offset + 4 * k + 4);
        PGenCollection::swapGenericHeader(record, dataVarCount, true);
    }
    header.replace(0, 6, "QELsol");
    writeFile(base + ".hob", header);
    writeFile(base + ".dob", data);
}

// Copies a collection's files (the access bookkeeping of a run left out) from one folder to another.
void copyCollection(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        if (name == ".access" || name == ".access.lock")
            continue;
        const QString target = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
    }
}

// The collection's inventory, made and loaded here for a storage that opens without one.
QELCollectionInventory* inventoryOf(QELCollection& coll, std::unique_ptr<QELCollectionInventory>& own)
{
    if (QELCollectionInventory* inventory = coll.collectionInventory())
        return inventory;
    own.reset(new QELCollectionInventory(&coll));
    own->load();
    return own.get();
}

// Builds a collection of the four stations in root + "src/" and returns its path. The QELCF6 one
// is taken while open with texts and history not yet saved, as a crash leaves it: its pools come
// with their change logs.
QString buildCollection(const QString& root, const FormatCase& f)
{
    const QString build = root + "build/";
    const QString source = root + "src/";
    QDir().mkpath(build);
    QList<V*> metas;
    QELCollection::mandatoryMetaVars(&metas);
    if (f.format != Format::CF6) {
        // Without accession numbers and without a string pool for the cruise labels.
        delete metas.takeLast();
        metas[0]->setValueType(V::TEXT, 21);
    }
    QList<V*> datas = {new V("Depth", "m", V::BASIC, 1, V::FLOAT), new V("Temperature", "degC", V::BASIC, 3, V::FLOAT),
                       new V("Salinity", "psu", V::BASIC, 4, V::DOUBLE)};
    {
        QELCollection coll(build + f.fileName, f.templateText);
        EXPECT_EQ(coll.create(metas, datas, 0, QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::QEL,
                              QELQualityFlagSet::QEL),
                  QEL::NoErr);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        for (const StationIn& in : stations)
            writeStation(coll, in, f.format == Format::CF6);
        if (f.format == Format::CF6)
            coll.appendHistoryString(1, "saved edit");
        coll.close();
        // Opened again, the inventory is rebuilt from the stations and written; the damaged inventory
        // files start from it. A generic collection makes none on opening.
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        {
            std::unique_ptr<QELCollectionInventory> own;
            EXPECT_EQ(inventoryOf(coll, own)->cruiseCount(), 2);
        }
        if (f.format == Format::CF6) {
            coll.appendHistoryString(2, "pending edit");
            writeStation(coll, {"CR3", "9", 20, 21, 2010, 5, 5, {1}, {2}, {3}}, true);
            copyCollection(build, source);
        }
    }
    qDeleteAll(metas);
    qDeleteAll(datas);
    if (f.format != Format::CF6)
        copyCollection(build, source);
    if (f.format == Format::GenericSwapped)
        swapGenericFiles(source + "coll", 3);
    QDir(build).removeRecursively();
    return source + f.fileName;
}

// The files that hold the collection's data, description, inventory and pools.
QStringList dataFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QFileInfo(path).fileName();
        // Text the storages only append to or look up by key.
        if (name == "readme.txt" || name == "logfile" || name == "coll.log" || name == "settings" || name == "info")
            continue;
        files << path;
    }
    files.sort();
    return files;
}

int64_t totalSize(const QString& folder)
{
    int64_t size = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        size += QFileInfo(it.next()).size();
    return size;
}

void readInventory(QELCollection& coll)
{
    std::unique_ptr<QELCollectionInventory> own;
    QELCollectionInventory* inventory = inventoryOf(coll, own);
    double w, e, s, n;
    inventory->nativeMapDomain().domain(w, e, s, n, true);
    for (int id = 0; id < coll.stationCount(); ++id)
        inventory->longitude(id);
}

// Opens read-only and reads everything a station shows; what cannot be read gives an error only.
// Returns the opening's status.
QEL::Status openAndReadEverything(const QString& path, const FormatCase& f, int* stationsRead = nullptr)
{
    QELCollection coll(path, f.templateText);
    const QEL::Status status = coll.open(QEL::ReadOnly);
    int read = 0;
    if (status == QEL::NoErr || status == QEL::CollReadOnly) {
        QELStation st(&coll, 100);
        for (int id = 0; id < coll.stationCount(); ++id) {
            if (st.readMetaData(id) == QEL::NoErr)
                for (int m = 0; m < coll.metaVarCount(); ++m)
                    st.metaStringValue(coll.metaVar(m));
            st.metaStringPosition(2);
            st.historyStrings();
            if (st.readData(id) != QEL::NoErr)
                continue;
            ++read;
            for (int i = 0; i < coll.dataVarCount(); ++i) {
                const V* v = coll.dataVar(i);
                st.data(v, false);
                st.qfData(v);
                st.errorData(v);
                st.infoStringValues(v);
                st.stringValue(v, 0);
            }
        }
        readInventory(coll);
    }
    coll.close();
    if (stationsRead)
        *stationsRead = read;
    return status;
}

struct Mutation
{
    int64_t truncateTo;
    int64_t flipAt;
    int bit;
};

// Cuts at the ends of headers and records and in between; flips the upper bits of the first
// bytes of a binary file, where its header and first record lie, and random bits everywhere.
std::vector<Mutation> mutationsOf(int64_t size, bool binary, uint32_t seed)
{
    std::vector<Mutation> list;
    for (int64_t at : {int64_t(0), int64_t(1), int64_t(5), int64_t(6), int64_t(9), int64_t(10), int64_t(33),
                       int64_t(34), size / 2, size - 1})
        if (at >= 0 && at < size)
            list.push_back({at, -1, 0});
    if (binary)
        for (int64_t at = 0; at < std::min<int64_t>(size, 48); ++at)
            list.push_back({-1, at, 7 - static_cast<int>(at % 3)});
    std::mt19937 random(seed);
    for (int k = 0; k < 24 && size > 0; ++k) {
        const int64_t at = static_cast<int64_t>(random() % static_cast<uint32_t>(size));
        list.push_back({-1, at, static_cast<int>(random() % 8)});
    }
    return list;
}

bool apply(const QString& path, const Mutation& m)
{
    QByteArray bytes = fileBytes(path);
    if (m.truncateTo >= 0)
        bytes.truncate(static_cast<int>(m.truncateTo));
    else
        bytes[static_cast<int>(m.flipAt)] = static_cast<char>(bytes[static_cast<int>(m.flipAt)] ^ (1 << m.bit));
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The variants are many small collections, each opened and closed; on a memory file system, where
// there is one, the file syncs of every opening cost nothing.
QString variantsRoot()
{
    const QFileInfo memory(QStringLiteral("/dev/shm"));
    const QString folder = memory.isDir() && memory.isWritable() ? memory.filePath() : QDir::tempPath();
    return folder + "/quelara-damaged-XXXXXX";
}

class DamagedCollection : public ::testing::TestWithParam<FormatCase>
{
protected:
    DamagedCollection() : dir(variantsRoot()) { }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        sourcePath = buildCollection(root, GetParam());
        sourceFolder = root + "src/";
        variantFolder = root + "variant/";
        variantPath = variantFolder + GetParam().fileName;
    }

    // A fresh copy of the intact collection; false when a file cannot be changed.
    bool prepareVariant(const QString& relativeFile, const Mutation& m)
    {
        copyCollection(sourceFolder, variantFolder);
        return apply(variantFolder + relativeFile, m);
    }

    QTemporaryDir dir;
    QString root, sourcePath, sourceFolder, variantFolder, variantPath;
};

TEST_P(DamagedCollection, IntactCollectionReadsBackWhole)
{
    int read = 0;
    EXPECT_EQ(openAndReadEverything(sourcePath, GetParam(), &read), QEL::CollReadOnly);
    EXPECT_EQ(read, GetParam().format == Format::CF6 ? 5 : 4);
    QELCollection coll(sourcePath, GetParam().templateText);
    ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::CollReadOnly);
    QELStation st(&coll, 16);
    ASSERT_EQ(st.readData(3), QEL::NoErr);
    EXPECT_EQ(st.metaStringValue(1), "8");
    EXPECT_DOUBLE_EQ(st.data(coll.dataVar(1), false)[3], 6);
    if (GetParam().format == Format::CF6) {
        ASSERT_EQ(st.readData(4), QEL::NoErr);
        EXPECT_EQ(st.infoStringValue(coll.dataVar(1), 0), "bottle 9");
        EXPECT_EQ(coll.historyStrings(2).size(), 1);
    }
}

TEST_P(DamagedCollection, CutAndFlippedFilesGiveErrorsWithinTheFilesSize)
{
    const QStringList files = dataFiles(sourceFolder);
    ASSERT_GE(files.size(), 4);
    int variants = 0;
    for (const QString& file : files) {
        const QString relative = file.mid(sourceFolder.size());
        const QFileInfo info(file);
        const bool binary = !relative.endsWith(".qel") && !relative.endsWith(".var");
        const std::vector<Mutation> mutations
            = mutationsOf(info.size(), binary, static_cast<uint32_t>(qHash(relative)) ^ 0x5eed);
        for (const Mutation& m : mutations) {
            ASSERT_TRUE(prepareVariant(relative, m));
            const std::string label = relative.toStdString()
                + (m.truncateTo >= 0 ? " cut to " + std::to_string(m.truncateTo)
                                     : " bit " + std::to_string(m.bit) + " of byte " + std::to_string(m.flipAt));
            const int64_t budget = totalSize(variantFolder) + slack;
            {
                AllocationWatch watch;
                openAndReadEverything(variantPath, GetParam());
                EXPECT_LE(watch.peakGrowth(), budget) << label;
                EXPECT_LE(watch.largestBlock(), budget) << label;
            }
            ++variants;
        }
    }
    EXPECT_GT(variants, 100);
}

// The station count in the header (the description for a generic collection) changed.
void setStationCount(const QString& folder, const FormatCase& f, int64_t count)
{
    if (isGeneric(f)) {
        const QString path = folder + "coll.var";
        QByteArray text = fileBytes(path);
        const int at = text.indexOf("Nstat: ");
        ASSERT_GE(at, 0);
        text.replace(at, text.indexOf('\n', at) - at, "Nstat: " + QByteArray::number(static_cast<qlonglong>(count)));
        writeFile(path, text);
        return;
    }
    const QString path = folder + "coll.Data/metadata";
    QByteArray bytes = fileBytes(path);
    const int32_t value = static_cast<int32_t>(count);
    bytes.replace(6, 4, QByteArray(reinterpret_cast<const char*>(&value), 4));
    writeFile(path, bytes);
}

QString headerFileOf(const QString& folder, const FormatCase& f)
{
    return isGeneric(f) ? folder + "coll.hob" : folder + "coll.Data/metadata";
}

// Offset of the first station's record, and the record size.
void firstRecord(const QString& folder, const FormatCase& f, int& offset, int& size)
{
    const int64_t fileSize = QFileInfo(headerFileOf(folder, f)).size();
    offset = isGeneric(f) ? 6 : f.format == Format::CF6 ? 34 : 10;
    const int count = f.format == Format::CF6 ? 5 : 4;
    size = static_cast<int>((fileSize - offset) / count);
}

void patchFirstRecord(const QString& folder, const FormatCase& f, int field, const QByteArray& bytes)
{
    int offset = 0, size = 0;
    firstRecord(folder, f, offset, size);
    const QString path = headerFileOf(folder, f);
    QByteArray file = fileBytes(path);
    // A "QELsol" file holds every number the other way round.
    QByteArray value = bytes;
    if (f.format == Format::GenericSwapped)
        std::reverse(value.begin(), value.end());
    file.replace(offset + field, value.size(), value);
    writeFile(path, file);
}

template<typename T> QByteArray bytesOf(T v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

TEST_P(DamagedCollection, HeadersClaimingMoreStationsThanTheFileHoldsAreRefused)
{
    for (int64_t claimed : {int64_t(20000000), int64_t(2147483647)}) {
        copyCollection(sourceFolder, variantFolder);
        setStationCount(variantFolder, GetParam(), claimed);
        const int64_t budget = totalSize(variantFolder) + slack;
        AllocationWatch watch;
        EXPECT_EQ(openAndReadEverything(variantPath, GetParam()), QEL::CollOpenErr) << claimed;
        EXPECT_LE(watch.peakGrowth(), budget) << claimed;
        EXPECT_LE(watch.largestBlock(), budget) << claimed;
    }
}

TEST_P(DamagedCollection, AStationAtAnAbsurdLongitudeOpensWithoutAPosition)
{
    copyCollection(sourceFolder, variantFolder);
    const QString path = headerFileOf(variantFolder, GetParam());
    QByteArray file = fileBytes(path);
    QByteArray stored = bytesOf(firstStoredLongitude);
    QByteArray absurd = bytesOf(-8e18f);
    if (GetParam().format == Format::GenericSwapped) {
        std::reverse(stored.begin(), stored.end());
        std::reverse(absurd.begin(), absurd.end());
    }
    const int at = file.indexOf(stored);
    ASSERT_GT(at, 0);
    file.replace(at, 4, absurd);
    writeFile(path, file);
    // Rebuilt from the records, not taken from the inventory written before.
    QFile::remove(variantFolder + (isGeneric(GetParam()) ? "coll.inventory" : "coll.Data/inventory"));

    const int64_t budget = totalSize(variantFolder) + slack;
    AllocationWatch watch;
    {
        QELCollection coll(variantPath, GetParam().templateText);
        ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::CollReadOnly);
        std::unique_ptr<QELCollectionInventory> own;
        QELCollectionInventory* inventory = inventoryOf(coll, own);
        EXPECT_EQ(inventory->longitude(0), miss);
        EXPECT_NEAR(inventory->longitude(1), 12, 1e-6);
        double w = 0, e = 0, s = 0, n = 0;
        ASSERT_TRUE(inventory->nativeMapDomain().domain(w, e, s, n, false));
        EXPECT_GE(w, -180);
        EXPECT_LE(e, 360);
        // The station itself still reads, with the longitude as stored.
        QELStation st(&coll, 16);
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        EXPECT_FLOAT_EQ(static_cast<float>(st.metaValue(coll.metaVar(3))), -8e18f);
        EXPECT_EQ(st.metaStringValue(1), "1");
    }
    EXPECT_LE(watch.peakGrowth(), budget);
}

TEST_P(DamagedCollection, RecordsNamingMoreThanTheDataFileHoldsAreReadErrors)
{
    const bool generic = isGeneric(GetParam());
    const struct
    {
        int field;
        QByteArray value;
        bool genericOnly, cf6Only;
    } cases[] = {
        // 687 M value bytes; for a generic record, values of 4 bytes each
        {12, bytesOf(uint32_t(687000000)), false, false},
        {76, bytesOf(int32_t(687000000 / 4)), true, false},
        // the largest counts, which overflowed 32-bit sums
        {8, bytesOf(uint32_t(0xFFFFFFF0u)), false, false},
        {16, bytesOf(int32_t(0x7FFFFFFF)), false, false},
        {20, bytesOf(uint32_t(0x7FFFFFFF)), false, true},
        {24, bytesOf(uint32_t(0xFFFFFFFFu)), false, true},
        {76, bytesOf(int32_t(0x7FFFFFFF / 4)), true, false},
        // a block beyond the end of the data file
        {0, bytesOf(int64_t(1) << 40), false, false},
        {72, bytesOf(int32_t(0x7FFFFFF0)), true, false},
    };
    for (const auto& c : cases) {
        if (c.genericOnly != generic || (c.cf6Only && GetParam().format != Format::CF6))
            continue;
        copyCollection(sourceFolder, variantFolder);
        patchFirstRecord(variantFolder, GetParam(), c.field, c.value);
        const int64_t budget = totalSize(variantFolder) + slack;
        AllocationWatch watch;
        {
            QELCollection coll(variantPath, GetParam().templateText);
            ASSERT_EQ(coll.open(QEL::ReadOnly), QEL::CollReadOnly) << c.field;
            QELStation st(&coll, 16);
            EXPECT_EQ(st.readData(0), QEL::CollReadErr) << c.field;
            ASSERT_EQ(st.readData(1), QEL::NoErr) << c.field;
            EXPECT_DOUBLE_EQ(st.data(coll.dataVar(0), false)[1], 10);
        }
        EXPECT_LE(watch.peakGrowth(), budget) << c.field;
        EXPECT_LE(watch.largestBlock(), budget) << c.field;
    }
}

std::string formatName(const ::testing::TestParamInfo<FormatCase>& info)
{
    const char* const names[] = {"QELCF5", "QELCF6", "Generic", "GenericSwapped"};
    return names[static_cast<int>(info.param.format)];
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, DamagedCollection, ::testing::ValuesIn(formats), formatName);
} // namespace
