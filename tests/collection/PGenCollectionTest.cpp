/*
 * Checks the generic collection format on disk: the bytes that stations and the description
 * become, and what rewriting, renaming, removing, copying, taking over and packaging leave behind.
 * Files of a collection share a base name, with the description in coll.var, station headers in
 * coll.hob and samples in coll.dob. The write helper sends a station through PStation into these
 * files, the expected-bytes functions build the same content independently, and expectStation
 * reads it back. makeCollection returns a closed collection, so a test has to open it before
 * writing.
 */
#include "collection/PGenCollection.h"
#include "collection/PStation.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "TestFiles.h"

namespace {
using V = QELVariable;
// Stands for a missing number; the header keeps it as the float -1e10.
constexpr double miss = -1e10;

std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toStdString();
}

using Bytes = FileImage;

// A station as a caller hands it over, before the write corrects it. An empty temp means that the
// station has no temperatures, and tempFlag applies to each temperature it has.
struct StationIn
{
    const char* cruise;
    const char* station;
    double lon, lat, botDepth;
    double day, minute, month, hour, year;
    std::vector<double> depth, temp;
    char tempFlag;
};

// What the header record holds after the write's corrections.
struct HeaderOut
{
    // Has no counterpart in the input, as the write fills it in.
    const char* type;
    float lon, lat, botDepth, max;
    int16_t day, minute, month, hour, year;
    // Byte position of the station's samples in coll.dob, and the number of values of both
    // variables together.
    int32_t offset, n;
};

// The write turns longitude -10 into 350 and hour 24 of day 15 into hour 0 of day 16. The maximum
// is the largest depth, 3, and n is 3 depths plus 3 temperatures.
const StationIn stationA = {"CR1", "S1", -10, 54.5, miss, 15, 0, 6, 24, 1990, {1, 2, 3}, {10, 11, 12}, '4'};
const HeaderOut headerA = {"B", 350, 54.5f, -1e10f, 3, 16, 0, 6, 0, 1990, 0, 6};
// Covers the gaps: no cruise, which is stored as "unknown", a missing latitude, which stays
// missing, and no temperatures. Its samples start at 30, behind the 6 floats and 6 flag bytes of
// station A.
const StationIn stationB = {"", "S2", 20, miss, 4000, 1, 5, 2, 3, 2001, {5, 6}, {}, '0'};
const HeaderOut headerB = {"B", 20, -1e10f, 4000, 6, 1, 5, 2, 3, 2001, 30, 2};

// One record takes 84 bytes: 44 of text, 16 of floats, 12 of date, 8 for offset and n, 4 for the
// two counts. Behind the magic of 6 bytes the second station thus starts at 90. The cruise is
// passed separately, because the write replaces an empty one.
void expectedHeader(Bytes& out, const StationIn& in, const HeaderOut& h, const char* cruise)
{
    out.text(cruise, 21).text(in.station, 21).text(h.type, 2);
    out.put(h.lon).put(h.lat).put(h.botDepth).put(h.max);
    // A "QELsol" file also exchanges the 16-bit date fields in pairs.
    if (out.swap)
        out.put(h.minute).put(h.day).put(h.hour).put(h.month).put(int16_t(0)).put(h.year);
    else
        out.put(h.day).put(h.minute).put(h.month).put(h.hour).put(h.year).put(int16_t(0));
    // The exchanged date pairs come from reversing 4 bytes at once. On a little-endian machine day
    // 16 and minute 0 are 10 00 00 00, reversed 00 00 00 10, which is the minute first and then
    // the day. The two counts at the end are 16-bit as well but keep their order.
    out.put(h.offset).put(h.n).put(int16_t(in.depth.size())).put(int16_t(in.temp.size()));
}

// Samples lie column by column: the depths, the temperatures, then one flag byte per value in the
// same order. The flag '4' is stored as the number 4, and an empty column adds no bytes.
void expectedData(Bytes& out, const StationIn& in)
{
    for (const auto* column : {&in.depth, &in.temp})
        for (double v : *column)
            out.put(static_cast<float>(v));
    out.raw(QByteArray(static_cast<int>(in.depth.size()), '\0'));
    out.raw(QByteArray(static_cast<int>(in.temp.size()), static_cast<char>(in.tempFlag - '0')));
}

// The placeholder takes the station count. In "8.1" the figure after the dot is the variable's
// number of decimals.
const char* const descriptionOfTwo = "QEL4.0\n"
                                     "Collection: coll.var\n"
                                     "      Type: HYD\n"
                                     "     Nstat: %1\n"
                                     " Variables: 2\n"
                                     "\n"
                                     "Depth [m]                                                    8.1\n"
                                     "Temperature [deg C]                                          8.3\n";

class GenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        path = root + "coll.var";
    }

    // A new collection of depth and temperature, closed.
    std::unique_ptr<PGenCollection> makeCollection(const QString& at)
    {
        auto coll = std::make_unique<PGenCollection>(at);
        const std::unique_ptr<V> depth(new V("Depth", "m", V::BASIC, 1, V::FLOAT));
        // Given as DOUBLE, although the format keeps data variables as FLOAT. Both variables are
        // freed when this function returns, while the collection lives on, so create must not
        // depend on them afterwards.
        const std::unique_ptr<V> temp(new V("Temperature", "deg C", V::BASIC, 3, V::DOUBLE));
        EXPECT_EQ(coll->create({}, {depth.get(), temp.get()}, 0, QELCollection::Ocean, QELCollection::Profiles,
                               QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
        coll->close();
        return coll;
    }

    // Returns nothing, because the ASSERT macros leave a function with a bare return. For the same
    // reason a failure in here ends fill but not its caller.
    static void fill(PStation& st, PGenCollection& coll, const StationIn& d)
    {
        // The 16 is a starting size and no limit, as one test fills 20000 samples through here.
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        st.setStringValue(coll.metaVar(0), 0, d.cruise, '0', false);
        st.setStringValue(coll.metaVar(1), 0, d.station, '0', false);
        // The order is that of the meta variables 3 to 11. Number 6, the maximum of the primary
        // variable, is skipped below because the write works it out; the 0 just holds its place.
        const double metas[] = {d.lon, d.lat, d.botDepth, 0, d.day, d.minute, d.month, d.hour, d.year};
        for (int i = 0; i < 9; ++i)
            if (i != 3)
                st.setRawValue(coll.metaVar(3 + i), 0, metas[i], '0');
        const std::vector<double>* columns[] = {&d.depth, &d.temp};
        const char flags[] = {'0', d.tempFlag};
        for (int i = 0; i < 2; ++i) {
            // Leaves the variable's count at 0, which is not the same as storing missing values.
            if (columns[i]->empty())
                continue;
            const int n = static_cast<int>(columns[i]->size());
            const QByteArray f(n, flags[i]);
            ASSERT_EQ(st.setRawValues(i, V::FLOAT, 4, true, false, n, columns[i]->data(), f.constData(), '0'),
                      QEL::NoErr);
        }
    }

    // An id of -1 appends, another id replaces that station. A station that outgrows its place
    // moves to the end, so newID hands back the id it has after the write.
    static QEL::Status write(PGenCollection& coll, const StationIn& d, int id, int* newID = nullptr)
    {
        PStation st(nullptr, &coll);
        fill(st, coll, d);
        const QEL::Status status = st.writeData(id, true);
        if (newID)
            *newID = st.stationID();
        return status;
    }

    // Header values are compared with the corrected ones in h, but the samples with the input,
    // since the write leaves those as they are.
    static void expectStation(PGenCollection& coll, int id, const StationIn& in, const HeaderOut& h, const char* cruise)
    {
        SCOPED_TRACE(in.station);
        PStation st(nullptr, &coll);
        ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        EXPECT_EQ(st.metaStringValue(coll.metaVar(0)), cruise);
        EXPECT_EQ(st.metaStringValue(coll.metaVar(1)), in.station);
        EXPECT_EQ(st.metaStringValue(coll.metaVar(2)), h.type);
        const double metas[] = {h.lon,           h.lat,          h.botDepth,    h.max, double(h.day), double(h.minute),
                                double(h.month), double(h.hour), double(h.year)};
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(st.metaValue(coll.metaVar(3 + i)), metas[i])
                << coll.metaVar(3 + i)->nameLabel().toStdString();
        ASSERT_EQ(st.sampleCount(), static_cast<int>(in.depth.size()));
        const std::vector<double>* columns[] = {&in.depth, &in.temp};
        const char flags[] = {'0', in.tempFlag};
        for (int i = 0; i < 2; ++i) {
            const double* values = st.data(coll.dataVar(i), false);
            const char* qf = st.qfData(coll.dataVar(i));
            if (columns[i]->empty()) {
                EXPECT_EQ(st.dataCount(coll.dataVar(i)), 0);
                continue;
            }
            ASSERT_TRUE(values && qf);
            for (size_t k = 0; k < columns[i]->size(); ++k) {
                // Exact although the file holds floats, because the samples are small whole
                // numbers. A value such as 0.1 would come back slightly changed and fail here.
                EXPECT_DOUBLE_EQ(values[k], (*columns[i])[k]);
                // In memory a flag is a character such as '4', while the file holds the number 4.
                EXPECT_EQ(qf[k], flags[i]);
            }
        }
    }

    QTemporaryDir dir;
    QString root;
    QString path;
};

TEST_F(GenTest, theDefinitionPutsThePrimaryFirstAndKeepsTheGenericSchemes)
{
    PGenCollection coll(path);
    const std::unique_ptr<V> depth(new V("Depth", "m", V::BASIC, 1, V::FLOAT));
    const std::unique_ptr<V> temp(new V("Temperature", "deg C", V::BASIC, 3, V::DOUBLE));
    ASSERT_EQ(coll.create({}, {depth.get(), temp.get()}, 1, QELCollection::Ocean, QELCollection::Profiles,
                          QELQualityFlagSet::SEADATANET, QELQualityFlagSet::ARGO),
              QEL::NoErr);
    EXPECT_EQ(coll.metaVarCount(), 12);
    // Index 1, Temperature, was asked for as primary. It moves to the front and pushes Depth to 1,
    // and the maximum among the meta variables is named after it.
    EXPECT_EQ(coll.primaryVarIndex(), 0);
    EXPECT_EQ(coll.primaryVar()->nameLabel(), "Temperature");
    EXPECT_EQ(coll.dataVar(1)->nameLabel(), "Depth");
    EXPECT_EQ(coll.dataVar(0)->valueType(), V::FLOAT);
    EXPECT_EQ(coll.metaVarOfType(V::METAPRIMVARMAX)->nameLabel(), "Max Temperature");
    EXPECT_EQ(coll.metaVarID(V::METAPRIMVARMIN), QEL::missINT32);
    // SEADATANET and ARGO were requested, and create reported no error, yet the format stays with
    // its own flag scheme.
    EXPECT_EQ(coll.sampleQfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(coll.stationQfSet().setID(), QELQualityFlagSet::QEL);
    EXPECT_EQ(coll.dataField(), QELCollection::Ocean);
    EXPECT_EQ(coll.dataType(), QELCollection::Profiles);
    // The collection takes ownership of the new variable. The result is its index, which is also
    // its id.
    EXPECT_EQ(coll.appendDataVar(new V("Oxygen", "", V::BASIC, 2, V::FLOAT)), 2);
    EXPECT_EQ(coll.dataVar(2)->varID(), 2);
}

TEST_F(GenTest, stationsAreWrittenByteForByteInBothByteOrdersAndReadBack)
{
    const struct
    {
        const char* magic;
        bool swapped;
    } orders[] = {{"QEL4.0", false}, {"QELsol", true}};
    for (const auto& order : orders) {
        SCOPED_TRACE(order.magic);
        auto coll = makeCollection(path);
        EXPECT_EQ(fileBytesOrMissing(root + "coll.hob"), QByteArray("QEL4.0"));
        EXPECT_EQ(fileBytesOrMissing(root + "coll.dob"), QByteArray());
        EXPECT_EQ(fileBytesOrMissing(path), QString(descriptionOfTwo).arg(0).toLocal8Bit());
        // An empty header file that already carries a magic keeps its byte order.
        writeFile(root + "coll.hob", order.magic);
        ASSERT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);

        int id = -1;
        ASSERT_EQ(write(*coll, stationA, -1, &id), QEL::NoErr);
        EXPECT_EQ(id, 0);
        ASSERT_EQ(write(*coll, stationB, -1, &id), QEL::NoErr);
        EXPECT_EQ(id, 1);

        Bytes header(order.swapped), data(order.swapped);
        header.raw(order.magic);
        expectedHeader(header, stationA, headerA, "CR1");
        expectedHeader(header, stationB, headerB, "unknown");
        expectedData(data, stationA);
        expectedData(data, stationB);
        // Compared as hex text, so that a mismatch shows the bytes. The header file has 6 + 2 * 84
        // = 174 bytes, the data file 30 + 10 = 40.
        EXPECT_EQ(hex(fileBytesOrMissing(root + "coll.hob")), hex(header.b));
        EXPECT_EQ(hex(fileBytesOrMissing(root + "coll.dob")), hex(data.b));
        EXPECT_EQ(coll->sizeOfDataFile(), data.b.size());

        coll->close();
        // The count of stations appended in quick succession reaches the description on closing.
        EXPECT_EQ(fileBytesOrMissing(path), QString(descriptionOfTwo).arg(2).toLocal8Bit());
        ASSERT_EQ(coll->open(QEL::ReadOnly, QByteArray()), QEL::ReadOnly);
        ASSERT_EQ(coll->stationCount(), 2);
        EXPECT_EQ(coll->metaVar(6)->nameLabel(), "Max Depth");
        expectStation(*coll, 0, stationA, headerA, "CR1");
        expectStation(*coll, 1, stationB, headerB, "unknown");
        coll->close();
        // The next byte order has to begin without files, as it checks again what a new collection
        // writes.
        ASSERT_EQ(PGenCollection::removeCollection(path, true), QEL::NoErr);
    }
}

TEST_F(GenTest, descriptionFilesAreCheckedAndDecimalsClamped)
{
    // The label fills 60 columns and a space follows. The 7 in "8.7" then asks for seven decimals,
    // which loading cuts to 4.
    const QString pad = QString("Temperature [deg C]").leftJustified(60);
    const struct
    {
        const char* name;
        QString text; // empty: no file
        QEL::Status status;
        int decimals;
    } cases[] = {
        {"no file", QString(), QEL::FileOpenErr, -1},
        {"other format", "XYZ4.0\nCollection: c\n      Type: HYD\n     Nstat: 0\n Variables: 0\n\n",
         QEL::CollFormatUnsupported, -1},
        {"decimals above 4", "QEL\nCollection: c\n      Type: HYD\n     Nstat: 3\n Variables: 1\n\n" + pad + " 8.7\n",
         QEL::NoErr, 4},
        {"missing variable line",
         "QEL4.0\nCollection: c\n      Type: HYD\n     Nstat: 3\n Variables: 2\n\n" + pad + " 8.2\n", QEL::CollReadErr,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (!c.text.isEmpty())
            writeFile(path, c.text.toLocal8Bit());
        PGenCollection coll(path);
        EXPECT_EQ(coll.loadCollectionFile(), c.status);
        // No coll.hob lies beside the description in these cases, and a read-only open gives no
        // access even where the description itself loads.
        EXPECT_EQ(coll.open(QEL::ReadOnly, QByteArray()), QEL::NoAccess);
        if (c.decimals >= 0) {
            ASSERT_EQ(coll.dataVarCount(), 1);
            EXPECT_EQ(coll.dataVar(0)->fullLabel(), "Temperature [deg C]");
            EXPECT_EQ(coll.dataVar(0)->decimalCount(), c.decimals);
            EXPECT_EQ(coll.stationCount(), 3);
        }
    }
}

TEST_F(GenTest, unknownMagicGivesNoAccess)
{
    makeCollection(path);
    // As long as a valid magic but not one of this format. Opening for writing must leave it
    // alone, or the headers of some other file would be overwritten.
    writeFile(root + "coll.hob", "QELCF5");
    PGenCollection coll(path);
    EXPECT_EQ(coll.open(QEL::ReadWrite, QByteArray()), QEL::NoAccess);
    EXPECT_EQ(fileBytesOrMissing(root + "coll.hob"), QByteArray("QELCF5"));
}

TEST_F(GenTest, grownStationsMoveToTheEndAndOthersKeepTheirPlace)
{
    auto coll = makeCollection(path);
    ASSERT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
    // Takes 10 bytes, a depth and a temperature with their flags. They lie at offset 40, so the
    // data file ends at 50 before the rewriting.
    const StationIn c = {"CR2", "S3", 1, 2, 3, 1, 1, 1, 1, 2000, {7}, {8}, '0'};
    for (const StationIn* s : {&stationA, &stationB, &c})
        ASSERT_EQ(write(*coll, *s, -1), QEL::NoErr);
    const int64_t endBefore = coll->sizeOfDataFile();

    StationIn grownA = stationA;
    // The fourth sample raises the need from 30 to 40 bytes, but B's data begin at 30, so the
    // station no longer fits at its old place.
    grownA.depth.push_back(4);
    grownA.temp.push_back(13);
    StationIn shrunkC = c;
    shrunkC.temp.clear();
    const struct
    {
        const StationIn* station;
        int id;
        int newID;
    } cases[] = {{&grownA, 0, 2}, {&shrunkC, 1, 1}};
    // The order of the two writes matters. Once A has moved to the end, C has id 1, so the second
    // write addresses it by that new id. C shrinks from 10 bytes to 5 and stays where it is.
    for (const auto& w : cases) {
        int id = -1;
        ASSERT_EQ(write(*coll, *w.station, w.id, &id), QEL::NoErr);
        EXPECT_EQ(id, w.newID) << w.station->station;
    }
    ASSERT_EQ(coll->stationCount(), 3);
    // B moved up to id 0, C kept its place and its data sit behind B's; A's lie at the old end.
    PStation st(nullptr, coll.get());
    ASSERT_EQ(st.setupStorage(16), QEL::NoErr);
    const struct
    {
        int id;
        const char* station;
        int samples;
        int64_t offset;
    } expected[] = {{0, "S2", 2, 30}, {1, "S3", 1, 40}, {2, "S1", 4, endBefore}};
    for (const auto& e : expected) {
        ASSERT_EQ(st.readData(e.id), QEL::NoErr);
        EXPECT_EQ(st.metaStringValue(coll->metaVar(1)), e.station);
        EXPECT_EQ(st.sampleCount(), e.samples);
        EXPECT_EQ(st.dataOffset(), e.offset);
    }
    // The loop read id 2 last, so the station object still holds the grown A, and index 3 is the
    // sample that was added.
    EXPECT_DOUBLE_EQ(st.data(coll->dataVar(1), false)[3], 13);

    // Both ids are those from before the deletion. Applied one after the other with renumbering in
    // between, id 1 would hit S1 and leave S3.
    const int ids[] = {0, 1};
    EXPECT_EQ(coll->deleteStations(ids, 2), 2);
    ASSERT_EQ(coll->stationCount(), 1);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.metaStringValue(coll->metaVar(1)), "S1");
    // The new count is in the description while the collection is still open.
    EXPECT_EQ(fileBytesOrMissing(path), QString(descriptionOfTwo).arg(1).toLocal8Bit());
}

TEST_F(GenTest, openingReadWriteNeverTruncatesExistingFiles)
{
    auto coll = makeCollection(path);
    ASSERT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
    ASSERT_EQ(write(*coll, stationA, -1), QEL::NoErr);
    coll->close();
    const QByteArray header = fileBytesOrMissing(root + "coll.hob"), data = fileBytesOrMissing(root + "coll.dob");
    const struct
    {
        int count; // in the description
        bool headerGone;
    } cases[] = {{1, false}, {0, false}, {0, true}};
    // The second and third descriptions claim 0 stations although the data file holds one;
    // starting the files anew on that claim would lose it. The case that deletes the header file
    // comes last, because the others compare with the old header.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        writeFile(path, QString(descriptionOfTwo).arg(c.count).toLocal8Bit());
        if (c.headerGone)
            QFile::remove(root + "coll.hob");
        PGenCollection again(path);
        ASSERT_EQ(again.open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
        again.close();
        // A missing header file comes back as the bare magic, and the data file keeps its 30 bytes
        // even then.
        EXPECT_EQ(fileBytesOrMissing(root + "coll.hob"), c.headerGone ? QByteArray("QEL4.0") : header);
        EXPECT_EQ(fileBytesOrMissing(root + "coll.dob"), data);
    }
    // A count written before the definition is known would empty the variable list.
    PGenCollection unloaded(path);
    EXPECT_EQ(unloaded.writeStationCount(5), QEL::CollWriteErr);
    EXPECT_EQ(fileBytesOrMissing(path), QString(descriptionOfTwo).arg(0).toLocal8Bit());
}

TEST_F(GenTest, stationsBeyondTheSizeLimitAreRefusedWhole)
{
    auto coll = makeCollection(path);
    ASSERT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
    StationIn big = stationB;
    // These depths need 80000 bytes of floats and 20000 of flags, while the count 20000 by itself
    // would still fit the 16-bit field of the header.
    big.depth.assign(20000, 1.0);
    PStation st(nullptr, coll.get());
    fill(st, *coll, big);
    EXPECT_EQ(st.writeData(-1, true), QEL::InvalidStationData);
    // A refused write leaves the samples in memory, and neither the station count nor the data
    // file grows.
    EXPECT_EQ(st.sampleCount(), 20000);
    EXPECT_EQ(coll->stationCount(), 0);
    EXPECT_EQ(coll->sizeOfDataFile(), 0);
}

TEST_F(GenTest, renameRefusesExistingTargetsAndOtherDirectories)
{
    auto coll = makeCollection(path);
    writeFile(root + "coll.info", "info");
    writeFile(root + "coll.inventory", "inventory");
    writeFile(root + "taken.dob", "other");
    QDir().mkpath(root + "sub");
    QString view;
    QStringList views;
    const struct
    {
        QString target;
        bool ok;
    } cases[] = {{root + "taken.var", false},
                 {root + "sub/new.var", false},
                 {root + "coll.var", false},
                 {root + "new.qel", false},
                 {root + "new.var", true}};
    // The refused targets are a name of which just the data file exists, another folder, the
    // collection's own name and another suffix. The valid target comes last, as the files are no
    // longer named coll after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        EXPECT_EQ(coll->rename(c.target, view, views), c.ok);
    }
    EXPECT_EQ(fileBytesOrMissing(root + "taken.dob"), QByteArray("other"));
    for (const char* suffix : {".var", ".hob", ".dob", ".log", ".info", ".inventory"}) {
        EXPECT_FALSE(QFile::exists(root + "coll" + suffix)) << suffix;
        EXPECT_TRUE(QFile::exists(root + "new" + suffix)) << suffix;
    }
    // The object follows its files and can be opened without being built anew.
    EXPECT_EQ(coll->filePath(), root + "new.var");
    EXPECT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
}

TEST_F(GenTest, removalTakesExactNamesAndLeavesPrefixSharingNeighbours)
{
    makeCollection(path);
    makeCollection(root + "coll2.var");
    const char* others[] = {"coll.gob", "coll_a.cfg", "coll.x.xview", "coll.idv", "coll.inventory", "coll.settings"};
    for (const char* name : others)
        writeFile(root + name, "x");
    const struct
    {
        bool all;
        QStringList kept;
    } cases[] = {
        {false, {"coll.log", "coll.gob", "coll_a.cfg", "coll.x.xview"}},
        {true, {"coll.gob", "coll_a.cfg", "coll.x.xview"}},
    };
    // Without the flag the log stays, while idv, inventory and settings go; with it the log goes
    // too. The other three names begin with coll as well but stay in both cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.all);
        // The removal of the round before took these files, so they are laid again.
        makeCollection(path);
        for (const char* name : {"coll.idv", "coll.inventory", "coll.settings"})
            writeFile(root + name, "x");
        ASSERT_EQ(PGenCollection::removeCollection(path, c.all), QEL::NoErr);
        // The patterns do not match coll2, whose files are checked by name below.
        QStringList left = QDir(root).entryList({"coll.*", "coll_*"}, QDir::Files);
        QStringList kept = c.kept;
        left.sort();
        kept.sort();
        EXPECT_EQ(left, kept);
        for (const char* suffix : {".var", ".hob", ".dob", ".log"})
            EXPECT_TRUE(QFile::exists(root + "coll2" + suffix)) << suffix;
        QFile::remove(root + "coll.log");
    }
    EXPECT_EQ(PGenCollection::removeCollection(root + "coll2.qel", true), QEL::UnknownFileTypeErr);
}

TEST_F(GenTest, copiesReadBackAndACopyOntoItselfIsRefused)
{
    auto coll = makeCollection(path);
    ASSERT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
    ASSERT_EQ(write(*coll, stationA, -1), QEL::NoErr);
    QStringList views;
    EXPECT_FALSE(coll->copy(path, views, nullptr));
    EXPECT_FALSE(coll->copy(root + "./coll.var", views, nullptr));
    EXPECT_FALSE(coll->copy(root + "copy.qel", views, nullptr));
    ASSERT_EQ(coll->stationCount(), 1);
    // Station A takes 30 bytes. A copy that emptied its target before noticing that it is the
    // source would show 0 here.
    EXPECT_EQ(coll->sizeOfDataFile(), 30);

    ASSERT_TRUE(coll->copy(root + "copy.var", views, nullptr));
    // The collection stays usable after the copy.
    ASSERT_EQ(write(*coll, stationB, -1), QEL::NoErr);
    PGenCollection copy(root + "copy.var");
    ASSERT_EQ(copy.open(QEL::ReadOnly, QByteArray()), QEL::ReadOnly);
    // Station B was written after the copy was made, so the copy holds A alone.
    ASSERT_EQ(copy.stationCount(), 1);
    expectStation(copy, 0, stationA, headerA, "CR1");
    EXPECT_TRUE(fileBytesOrMissing(root + "copy.var").startsWith("QEL4.0\nCollection: copy.var\n"));
}

TEST_F(GenTest, takingOverFilesKeepsTheOwnOnesUntilTheMoveSucceeded)
{
    auto coll = makeCollection(path);
    ASSERT_EQ(coll->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
    ASSERT_EQ(write(*coll, stationB, -1), QEL::NoErr);
    const QByteArray ownHeader = fileBytesOrMissing(root + "coll.hob");
    {
        // The inner block destroys this object before the files it had open are moved to the other
        // collection.
        auto sorted = makeCollection(root + "sorted.var");
        ASSERT_EQ(sorted->open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
        ASSERT_EQ(write(*sorted, stationA, -1), QEL::NoErr);
        ASSERT_EQ(write(*sorted, stationB, -1), QEL::NoErr);
    }
    const QByteArray sortedHeader = fileBytesOrMissing(root + "sorted.hob");
    const QByteArray sortedData = fileBytesOrMissing(root + "sorted.dob");

    // Without the other data file nothing moves and the source stays.
    QFile::rename(root + "sorted.dob", root + "aside.dob");
    // The source is named by its base path without a suffix. Its header file is there, so the
    // missing data file has to be noticed before the headers are moved.
    EXPECT_FALSE(coll->useFilesFromColl(root + "sorted", {}));
    EXPECT_EQ(fileBytesOrMissing(root + "coll.hob"), ownHeader);
    EXPECT_EQ(fileBytesOrMissing(root + "sorted.hob"), sortedHeader);
    EXPECT_EQ(coll->stationCount(), 1);

    QFile::rename(root + "aside.dob", root + "sorted.dob");
    ASSERT_TRUE(coll->useFilesFromColl(root + "sorted", {}));
    EXPECT_EQ(fileBytesOrMissing(root + "coll.hob"), sortedHeader);
    EXPECT_EQ(fileBytesOrMissing(root + "coll.dob"), sortedData);
    EXPECT_FALSE(QFile::exists(root + "sorted.var"));
    EXPECT_FALSE(QFile::exists(root + "coll.hob.backup"));
    // Seen without opening again: after the move the collection works on the new files and has
    // their count.
    ASSERT_EQ(coll->stationCount(), 2);
    expectStation(*coll, 0, stationA, headerA, "CR1");
}

TEST_F(GenTest, packagesHoldTheCollectionFiles)
{
    auto coll = makeCollection(path);
    writeFile(root + "coll.info", "info");
    // Shares the beginning of the name but belongs to another collection, so it must not appear in
    // the archive.
    writeFile(root + "coll2.var", "neighbour");
    ASSERT_EQ(coll->package(root + "pack.zip", nullptr), QEL::NoErr);
    QProcess unzip;
    unzip.start("unzip", {"-Z1", root + "pack.zip"});
    ASSERT_TRUE(unzip.waitForFinished());
    QStringList entries = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    entries.sort();
    EXPECT_EQ(entries, QStringList({"coll.dob", "coll.hob", "coll.info", "coll.log", "coll.var"}));
    // The folder for this archive does not exist, and packaging reports an error instead of
    // creating it.
    EXPECT_EQ(coll->package(root + "missing/pack.zip", nullptr), QEL::CollCopyErr);
}
} // namespace

TEST_F(GenTest, logAndSettingsAreNamedAfterTheCollection)
{
    // Two generic collections share a folder, so their companions must not.
    makeCollection(path);
    makeCollection(root + "other.var");
    PGenCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite, QByteArray()), QEL::ReadWrite);
    EXPECT_TRUE(coll.writeLogRecord("TEST", QString(), QString()));
    EXPECT_TRUE(coll.rememberViewFile(root + "a.xview"));
    coll.close();
    EXPECT_TRUE(QFileInfo::exists(root + "coll.log"));
    EXPECT_TRUE(QFileInfo::exists(root + "coll.settings"));
    EXPECT_FALSE(QFileInfo::exists(root + "logfile"));
    EXPECT_FALSE(QFileInfo::exists(root + "settings"));
    // If the two collections shared one settings file, the view remembered for coll would turn up
    // here.
    EXPECT_EQ(PGenCollection(root + "other.var").lastViewFile(), QString());
}
