/*
 * Checks that a collection's inventory, kept in memory while stations are edited, stays equal to
 * one built anew from the stations on disk. The maintenance tests read a station twice, change and
 * write one copy, report both copies through the apply calls and compare with rebuilt(), which
 * first deletes the inventory file. Other tests cover the text listings, the cruise validity flags
 * under a filter, longitudes moved into a map's range and the progress shown by loads.
 * CountedStorage, FakeReader and PooledStorage replace a collection on disk with numbers that can
 * be worked out by hand.
 */
#include "collection/RCollectionInventory.h"

#include "InventoryTestCollection.h"
#include "collection/PStation.h"
#include "collops/RStationFilter.h"
#include "derived/RMacro.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "maps/RGeographicMap.h"
#include "util/Calendar.h"
#include "util/RMemArea.h"
#include "util/RProgress.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>

using namespace inventorytest;

namespace {
// A file that ends in a line break yields a last, empty element, which the expected lists below
// include.
QStringList lines(const QString& path)
{
    return QString::fromLocal8Bit(fileBytes(path)).split('\n');
}

// A fresh inventory built from the stations as they are on disk now.
std::unique_ptr<RCollectionInventory> rebuilt(InventoryCollection& c)
{
    // A file of the open's load may still be on its way into place.
    PCollectionInventory::finishFileWrites();
    // With the file gone, load() has to go through the stations. Callers that drop the result
    // still use the effect: a new inventory file is then there for read().
    QFile::remove(c.inventoryPath());
    auto inv = std::make_unique<RCollectionInventory>(c.handle.get());
    inv->load(nullptr);
    return inv;
}

// Puts together one row after the cruise label. The ranges and dates come from the info itself, so
// the test pins the counts and the availability as literals and the rest by its place in the row.
QString line(const QELCruiseInfo* info, const char* counts, const char* availability)
{
    return QString::fromLatin1(counts) + '\t' + info->longitudeRangeString() + '\t' + info->latitudeRangeString() + '\t'
        + info->dateString(false, QEL::DayShortMonthYear) + " - " + info->dateString(true, QEL::DayShortMonthYear)
        + '\t' + QString::fromLatin1(availability);
}
} // namespace

TEST(RCollectionInventory, ListingsOfCruisesAndOfCruisesByVariable)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    RCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(nullptr), 3);
    const QString path = c.dir.path() + "/cruises.txt";
    ASSERT_TRUE(inv.writeASCII(path));
    const QStringList cruises = lines(path);
    // One time stamp, the ten rows listed below and nothing else. The size is asserted because the
    // first row is accessed next.
    ASSERT_EQ(cruises.size(), 11);
    EXPECT_TRUE(QDateTime::fromString(cruises[0], Qt::ISODate).isValid()) << cruises[0].toStdString();
    // Cruise and station numbers are shown one higher than the ids, with 0 for the summary.
    // Availability has a digit per variable, the full tenths of samples with a value, at most 9:
    // salinity in AR07 has 7 of 8 samples, 0.875, and shows 8; in all cruises it has 11 of 16,
    // 0.6875, and shows 6. A dash means no value at all.
    const QStringList expected = {
        "Collection: " + c.handle->filePath(),
        "",
        "Cruise Label\tCruise ID\tStation Count\tSample Count\tStation ID Range\tLongitude Range\tLatitude "
        "Range\tTime Period\tAvailability",
        "\t\t\t\t\t\t\t\t",
        "All Cruises (3)\t" + line(inv.summaryCruiseInfo(), "0\t7\t16\t1 - 7", "986"),
        "\t\t\t\t\t\t\t\t",
        "AR07\t" + line(inv.cruiseInfo("AR07"), "1\t3\t8\t1 - 6", "998"),
        "M45\t" + line(inv.cruiseInfo("M45"), "2\t2\t5\t2 - 5", "996"),
        "SO12\t" + line(inv.cruiseInfo("SO12"), "3\t2\t3\t4 - 7", "9-3"),
        "",
    };
    EXPECT_EQ(cruises.mid(1), expected);
    // The dates of a cruise without any date read "unavailable" at both ends.
    EXPECT_EQ(inv.cruiseInfo("SO12")->dateString(false, QEL::DayShortMonthYear), "31 Dec 2010");

    // Lists a row per cruise and variable that has values. SO12 has no temperature, so its rows go
    // from variable 1 to 3; the last column repeats the samples of the whole cruise.
    const QString byVariable = c.dir.path() + "/variables.txt";
    ASSERT_TRUE(inv.writeInventoryByCruiseAndVariable(byVariable));
    const QStringList rows = lines(byVariable);
    EXPECT_TRUE(QDateTime::fromString(rows[0], Qt::ISODate).isValid());
    EXPECT_EQ(rows.mid(1),
              QStringList({"Collection: " + c.handle->filePath(), "",
                           "Cruise Label\tVariable Label\tSample Count\tTotal Sample Count", "AR07\t1: Depth\t8\t8",
                           "AR07\t2: Temperature\t8\t8", "AR07\t3: Salinity\t7\t8", "M45\t1: Depth\t5\t5",
                           "M45\t2: Temperature\t5\t5", "M45\t3: Salinity\t3\t5", "SO12\t1: Depth\t3\t3",
                           "SO12\t3: Salinity\t1\t3", ""}));

    EXPECT_FALSE(inv.writeASCII(c.dir.path() + "/missing/dir/cruises.txt"));
}

// The storage format, and whether the edits start from an inventory read from its file rather than rebuilt: the
// records a reload makes where the file's bytes lie must take every edit as records made by a rebuild do.
class MaintenanceTest : public ::testing::TestWithParam<std::tuple<Format, bool>>
{
};

INSTANTIATE_TEST_SUITE_P(RCollectionInventory, MaintenanceTest,
                         ::testing::Combine(::testing::Values(Format::CF5, Format::CF6), ::testing::Bool()));

TEST_P(MaintenanceTest, MaintainedAfterEditsAsARebuildFindsIt)
{
    const Format format = std::get<0>(GetParam());
    InventoryCollection c(dfltStations(), false, format);
    ASSERT_TRUE(c.opened);
    ASSERT_EQ(c.handle->collection()->collectionFormat(), format == Format::CF5 ? QELCF5 : QELCF6);
    // The returned inventory is dropped; the call is made for the fresh file that read() takes
    // below.
    if (std::get<1>(GetParam()))
        rebuilt(c);
    RCollectionInventory inv(c.handle.get());
    if (std::get<1>(GetParam()))
        ASSERT_EQ(inv.read(c.inventoryPath()), 3);
    else
        ASSERT_EQ(inv.load(nullptr), 3);
    QELCollection* h = c.handle.get();
    const V* temp = h->dataVar(1);
    const V* salt = h->dataVar(2);
    auto meta = [h](V::VarType type) { return h->metaVar(type); };
    using Edit = std::function<void(QELStation&)>;
    const double more[] = {1, 2, 3, 4, 5, 6};

    // The edits build on each other, and the station numbers are those valid at that point. When
    // station 1 has moved to the end, the later ones have moved up by one, so inserting or
    // reordering steps changes which station and cruise the following ones hit.
    const struct
    {
        const char* what;
        int station;
        Edit edit;
        // The expected answers of applyDataChange() and applyMetaDataChange(), and whether writing
        // gives the station another id.
        bool dataChanged, metaChanged, moves;
    } script[] = {
        {"values only", 0,
         [&](QELStation& st) {
             const double t[] = {1, 2, 3};
             // As many values as before, all present: the counts and the availability do not
             // change, so the inventory has nothing to update.
             st.setRawValues(temp, 3, t, nullptr);
         },
         false, false, false},
        {"last temperature deleted", 5,
         [&](QELStation& st) {
             const double t[] = {miss};
             // The missing value takes away the station's last temperature, so its availability
             // bit and the counts of its cruise must change although the station keeps its
             // samples.
             st.setRawValues(temp, 1, t, nullptr);
         },
         true, false, false},
        {"grown station moves to the end", 1, [&](QELStation& st) { st.setRawValues(salt, 2, more, nullptr); }, true,
         false, true},
        {"first station of its cruise grows", 0,
         [&](QELStation& st) { st.implementation()->insertSample(30, '0', false); }, true, false, true},
        {"sample deleted in place", 0, [&](QELStation& st) { st.implementation()->deleteSample(0); }, true, false,
         false},
        {"new cruise label", 3, [&](QELStation& st) { st.setMetaValue(V::METACRUISE, QString("NEW1"), '0'); }, false,
         true, false},
        {"moved into an existing cruise", 2,
         [&](QELStation& st) { st.setMetaValue(V::METACRUISE, QString("AR07"), '0'); }, false, true, false},
        {"position and date", 1,
         [&](QELStation& st) {
             st.setMetaValue(meta(V::METALONGITUDE)->varID(), 355.0, '0');
             st.setMetaValue(meta(V::METALATITUDE)->varID(), 70.0, '0');
             st.setMetaValue(meta(V::METAYEAR)->varID(), 2020.0, '0');
         },
         false, true, false},
        {"position removed", 0, [&](QELStation& st) { st.setMetaValue(meta(V::METALATITUDE)->varID(), miss, '0'); },
         false, true, false},
        {"hour removed", 4, [&](QELStation& st) { st.setMetaValue(meta(V::METAHOUR)->varID(), miss, '0'); }, false,
         true, false},
        {"cruise left without stations", 3,
         [&](QELStation& st) { st.setMetaValue(V::METACRUISE, QString("M45"), '0'); }, false, true, false},
        {"relabelled and grown at once", 2,
         [&](QELStation& st) {
             st.setMetaValue(V::METACRUISE, QString("LAST"), '0');
             st.implementation()->insertSample(99, '0', false);
         },
         true, true, true},
    };
    for (const auto& e : script) {
        SCOPED_TRACE(e.what);
        // The inventory works out the difference between old and new contents, so both copies must
        // be read before the station is written; afterwards the old contents are no longer on
        // disk.
        QELStation before(h, 16), after(h, 16);
        ASSERT_EQ(before.readData(e.station), QEL::NoErr);
        ASSERT_EQ(after.readData(e.station), QEL::NoErr);
        e.edit(after);
        ASSERT_EQ(after.writeData(e.station, false, false), QEL::NoErr);
        EXPECT_EQ(inv.applyDataChange(&after, e.station, &before), e.dataChanged);
        EXPECT_EQ(inv.applyMetaDataChange(&after, e.station, &before), e.metaChanged);
        EXPECT_EQ(after.stationID() != e.station, e.moves);
        // Follows the two apply calls, which still use the old position. Once the order change has
        // been applied, e.station refers to another station.
        if (after.stationID() != e.station)
            inv.applyOrderChange(e.station, PCollectionInventory::cruiseLabelOf(&after));
        // The comparison with script is false for the first element alone. That edit changes
        // nothing the inventory keeps, so the flag must still be unset; from the second edit on it
        // stays set, also after a step that would not set it itself.
        EXPECT_EQ(inv.implementation()->modified, e.dataChanged || e.metaChanged || e.moves || &e != script);
        const auto fresh = rebuilt(c);
        expectSameInventory(inv, *fresh);
    }
    // The removed cruise's id is not handed out again.
    EXPECT_EQ(inv.cruiseInfo("NEW1"), nullptr);
    // NEW1 took id 3 after the loaded ids 0 to 2 and vanished when its one station went to M45, so
    // LAST gets 4.
    EXPECT_EQ(inv.cruiseInfo("LAST")->cruiseID(), 4);

    // Moving the last station moves nothing.
    const std::vector<int32_t> ids(inv.cruiseIdData(), inv.cruiseIdData() + h->stationCount());
    const double sorting = inv.sortingState();
    inv.applyOrderChange(h->stationCount() - 1, "LAST");
    EXPECT_EQ(std::vector<int32_t>(inv.cruiseIdData(), inv.cruiseIdData() + h->stationCount()), ids);
    EXPECT_EQ(inv.sortingState(), sorting);

    // Written when destroyed, and read back as kept.
    const QString path = c.inventoryPath();
    // Together with the inner block this makes sure that the file read below is the one left by
    // the inventory called kept, whose destructor has run by then.
    QFile::remove(path);
    {
        RCollectionInventory kept(c.handle.get());
        kept.load(nullptr);
        QELStation st(h, 16);
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        QELStation changed(h, 16);
        ASSERT_EQ(changed.readData(0), QEL::NoErr);
        changed.setMetaValue(V::METACRUISE, QString("KEPT"), '0');
        ASSERT_EQ(changed.writeData(0, false, false), QEL::NoErr);
        // Nothing else tells this inventory of the new label. If the change were not marked as
        // unsaved, the file would still lack the cruise KEPT.
        ASSERT_TRUE(kept.applyMetaDataChange(&changed, 0, &st));
    }
    RCollectionInventory reread(c.handle.get());
    EXPECT_GT(reread.read(path), 0);
    EXPECT_NE(reread.cruiseInfo("KEPT"), nullptr);
}

TEST(RCollectionInventory, RenamedCruiseMovesOrMergesAsARebuildFindsIt)
{
    // Renaming to a new label keeps three cruises, with X99 now sorted behind SO12 instead of
    // between the others. Renaming to a label in use merges two cruises and leaves two.
    const struct
    {
        const char* from;
        const char* to;
        int cruises;
    } cases[] = {{"M45", "X99", 3}, {"SO12", "AR07", 2}};
    for (const auto& k : cases)
    for (const bool reloaded : {false, true}) {
        SCOPED_TRACE(std::string(k.from) + (reloaded ? ", reloaded" : ", rebuilt"));
        InventoryCollection c(dfltStations());
        ASSERT_TRUE(c.opened);
        if (reloaded)
            rebuilt(c);
        RCollectionInventory inv(c.handle.get());
        if (reloaded)
            ASSERT_EQ(inv.read(c.inventoryPath()), 3);
        else
            ASSERT_EQ(inv.load(nullptr), 3);
        QELStation st(c.handle.get(), 16);
        // The stations are relabelled on disk first, without a word to the inventory; the single
        // renameCruise() call afterwards has to bring it in line with them.
        for (int s = 0; s < c.handle->stationCount(); ++s) {
            ASSERT_EQ(st.readData(s), QEL::NoErr);
            if (PCollectionInventory::cruiseLabelOf(&st) != k.from)
                continue;
            st.setMetaValue(V::METACRUISE, QString(k.to), '0');
            ASSERT_EQ(st.writeData(s, false, false), QEL::NoErr);
        }
        EXPECT_TRUE(inv.implementation()->renameCruise(k.from, k.to));
        // The old label is gone after the first call, so a repetition finds nothing to rename.
        EXPECT_FALSE(inv.implementation()->renameCruise(k.from, k.to));
        EXPECT_EQ(inv.cruiseCount(), k.cruises);
        expectSameInventory(inv, *rebuilt(c));
    }
}

TEST(RCollectionInventory, ReloadedInventoryTakesNewAndRelabelledCruisesAsARebuildFindsIt)
{
    // A reload places the cruises without looking any up; the first edits after it must find them all the same.
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    rebuilt(c);
    QELCollection* h = c.handle.get();
    RCollectionInventory inv(h);
    ASSERT_EQ(inv.read(c.inventoryPath()), 3);
    // Each label falls at another place in the sorted order. M45 loses its stations 1 and 4, SO12
    // its stations 3 and 6, so both cruises also have to disappear on the way, leaving A0, AR07,
    // B5 and ZZ.
    const struct
    {
        const char* what;
        int station;
        const char* label;
    } edits[] = {
        {"label before every other", 1, "A0"},
        {"label after every other", 3, "ZZ"},
        {"label between two", 4, "B5"},
        {"into a cruise read from the file", 6, "AR07"},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.what);
        QELStation before(h, 16), after(h, 16);
        ASSERT_EQ(before.readData(e.station), QEL::NoErr);
        ASSERT_EQ(after.readData(e.station), QEL::NoErr);
        after.setMetaValue(V::METACRUISE, QString(e.label), '0');
        ASSERT_EQ(after.writeData(e.station, false, false), QEL::NoErr);
        EXPECT_TRUE(inv.applyMetaDataChange(&after, e.station, &before));
        expectSameInventory(inv, *rebuilt(c));
    }
    // A cruise read from the file merged into one made since.
    QELStation st(h, 16);
    // AR07 holds four stations by now, its own three and station 6. All of them must carry the new
    // label on disk before the merge is compared with a rebuild.
    for (int s = 0; s < h->stationCount(); ++s) {
        ASSERT_EQ(st.readData(s), QEL::NoErr);
        if (PCollectionInventory::cruiseLabelOf(&st) != "AR07")
            continue;
        st.setMetaValue(V::METACRUISE, QStringLiteral("B5"), '0');
        ASSERT_EQ(st.writeData(s, false, false), QEL::NoErr);
    }
    EXPECT_TRUE(inv.implementation()->renameCruise("AR07", "B5"));
    EXPECT_EQ(inv.cruiseInfo(QStringLiteral("AR07")), nullptr);
    expectSameInventory(inv, *rebuilt(c));
}

TEST(RCollectionInventory, CruiseValidityUnderLabelDomainPeriodAndRequiredVariables)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    RCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(nullptr), 3);
    // No flags exist until a validity has been computed; up to then no cruise counts as valid.
    EXPECT_EQ(inv.cruiseValidFlagData(), nullptr);
    for (const QString& label : inv.cruiseNames())
        EXPECT_FALSE(inv.isValid(label));

    QString message;
    QEL::Status status = QEL::NoErr;
    // Temperature without salinity: 1 - 0.
    RMacro onlyTemperature("T", "", "", "#1 #2 -", 2, {}, status, message);
    ASSERT_EQ(status, QEL::NoErr) << message.toStdString();
    const int from = gregorianDay(1999, 1, 1), to = gregorianDay(1999, 12, 31);
    // The whole period of the cruise has to lie inside 1999; an overlap is not enough. M45 is the
    // one that passes.
    auto inPeriod = [&inv, from, to](const QString& label) {
        const QELCruiseInfo* info = inv.cruiseInfo(label);
        return info->minGregorianDay() >= from && info->maxGregorianDay() <= to;
    };

    // SO12 has no temperature, so it fails where both variables are required and passes "or"
    // through its salinity. Variable 7 does not exist (data variables are 0 to 2) and rules out no
    // cruise. An expression takes precedence over the and/or setting, with the ids giving the
    // order of its operands. An unset label function restricts nothing.
    const struct
    {
        const char* what;
        std::function<bool(const QString&)> label;
        QELMapDomain domain;
        QList<int> required;
        bool orLogic;
        RMacro* expression;
        bool useDomain, useRequired;
        const char* valid; // AR07, M45, SO12
    } cases[] = {
        {"everything", {}, {}, {}, false, nullptr, false, false, "111"},
        {"label", [](const QString& l) { return l.startsWith('A'); }, {}, {}, false, nullptr, false, false, "100"},
        {"period", inPeriod, {}, {}, false, nullptr, false, false, "010"},
        {"North Atlantic", {}, QELMapDomain(-40, 0, 50, 70), {}, false, nullptr, true, false, "100"},
        {"domain not asked for", {}, QELMapDomain(-40, 0, 50, 70), {}, false, nullptr, false, false, "111"},
        {"period and domain", inPeriod, QELMapDomain(0, 20, -10, 0), {}, false, nullptr, true, false, "010"},
        {"temperature and salinity", {}, {}, {1, 2}, false, nullptr, false, true, "110"},
        {"temperature or salinity", {}, {}, {1, 2}, true, nullptr, false, true, "111"},
        {"temperature", {}, {}, {1}, true, nullptr, false, true, "110"},
        {"unknown variable", {}, {}, {7}, false, nullptr, false, true, "111"},
        {"expression", {}, {}, {1, 2}, false, &onlyTemperature, false, true, "001"},
        {"required list empty", [](const QString& l) { return l != "M45"; }, {}, {}, false, nullptr, true, true, "101"},
        {"required not asked for", {}, {}, {1, 2}, false, nullptr, false, false, "111"},
    };
    const QStringList labels = {"AR07", "M45", "SO12"};
    for (const auto& k : cases) {
        RCollectionInventory::CruiseFilter filter;
        filter.isValidCruise = k.label;
        filter.mapDomain = k.domain;
        filter.requiredVarIds = k.required;
        filter.useOrLogic = k.orLogic;
        // With a null macro the required ids are judged as a plain list, by useOrLogic.
        filter.requiredVarExpression = RStationFilter::requiredVarPredicate(k.expression);
        // An empty domain of "everything" would meet nothing; a domain is only set where asked.
        if (k.useDomain && k.domain.isEmpty())
            filter.mapDomain.setDomain(0, 360, -90, 90);
        inv.setCruiseValidity(filter, k.useDomain, k.useRequired);
        ASSERT_NE(inv.cruiseValidFlagData(), nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(inv.isValid(labels[i]), k.valid[i] == '1') << k.what << " " << labels[i].toStdString();
            EXPECT_EQ(inv.isValid(inv.cruiseInfo(labels[i])->cruiseID()), k.valid[i] == '1') << k.what;
        }
    }
    EXPECT_FALSE(inv.isValid("unknown"));
    // The ids go from 0 to 2, so 3 lies just past the flags and must give false instead of a read
    // beyond their end.
    EXPECT_FALSE(inv.isValid(3));

    // A relabel after the computation makes a cruise the flags did not know yet.
    QELStation before(c.handle.get(), 16), after(c.handle.get(), 16);
    ASSERT_EQ(before.readData(1), QEL::NoErr);
    ASSERT_EQ(after.readData(1), QEL::NoErr);
    after.setMetaValue(V::METACRUISE, QString("FRESH"), '0');
    // The station is not written, since only the inventory in memory matters here. FRESH gets id
    // 3, for which the flags of the last case have no entry, while the entries of the older
    // cruises remain usable.
    ASSERT_TRUE(inv.applyMetaDataChange(&after, 1, &before));
    EXPECT_EQ(inv.cruiseInfo("FRESH")->cruiseID(), 3);
    EXPECT_FALSE(inv.isValid("FRESH"));
    EXPECT_TRUE(inv.isValid("AR07"));
    inv.clear();
    EXPECT_EQ(inv.cruiseValidFlagData(), nullptr);
}

TEST(RCollectionInventory, CruiseValidityUnderAStationFilter)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    RCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(nullptr), 3);

    using Setup = std::function<void(RStationFilter&)>;
    // Returns a setup that holds its own copy of the patterns, so it can be stored in the table
    // and run later. The remaining arguments leave the other criteria wide open.
    const auto cruises = [](QStringList patterns) {
        return [patterns](RStationFilter& f) { f.setNames(patterns, "*", "0", "99999999", 0, 99999999); };
    };
    // The setup checks by itself whether the text compiles, so that a failing expression can stand
    // in the table like the others.
    const auto expression = [](const char* text, bool compiles) {
        return [text, compiles](RStationFilter& f) { EXPECT_EQ(f.setRequiredVarExpression(text), compiles) << text; };
    };
    // The filters below get a pointer to these maps, so the maps are declared first and outlive
    // them.
    RGeographicMap world;
    RGeographicMap northAtlantic(-40, 0, 50, 70);
    // Patterns know "*" and "?": "S?12" matches SO12. An empty pattern list matches no cruise, in
    // contrast to criteria that are not asked for, which let all three pass.
    const struct
    {
        const char* what;
        Setup setup;
        RGeographicMap* map;
        bool useDomain, useRequired;
        const char* valid; // AR07, M45, SO12
    } cases[] = {
        {"relaxed", [](RStationFilter&) {}, &world, true, true, "111"},
        {"cruise patterns", cruises({"AR*", "S?12"}), &world, false, false, "101"},
        {"no cruise pattern", cruises({}), &world, false, false, "000"},
        {"map domain", [](RStationFilter&) {}, &northAtlantic, true, false, "100"},
        {"map domain not asked for", [](RStationFilter&) {}, &northAtlantic, false, false, "111"},
        {"no map: the whole globe", [](RStationFilter&) {}, nullptr, true, false, "111"},
        {"required and",
         [](RStationFilter& f) {
             f.setRequiredVarIDs({1, 2}, false);
         },
         &world, false, true, "110"},
        {"required or",
         [](RStationFilter& f) {
             f.setRequiredVarIDs({1, 2}, true);
         },
         &world, false, true, "111"},
        {"required not asked for",
         [](RStationFilter& f) {
             f.setRequiredVarIDs({1, 2}, false);
         },
         &world, false, false, "111"},
        {"expression", expression("1 .and. 2", true), &world, false, true, "110"},
        {"expression, or", expression("1 .or. 2", true), &world, false, true, "111"},
        // A failed expression leaves its ids as a plain list.
        {"expression that does not compile", expression("1 .and.", false), &world, false, true, "110"},
    };
    const QStringList labels = {"AR07", "M45", "SO12"};
    for (const auto& k : cases) {
        // A new filter for each case, so that no criterion of the case before remains in effect.
        RStationFilter filter(nullptr, k.map);
        k.setup(filter);
        filter.enableChecks();
        inv.setCruiseValidity(&filter, k.useDomain, k.useRequired);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(inv.isValid(labels[i]), k.valid[i] == '1') << k.what << " " << labels[i].toStdString();
    }

    // The hand-over carries the filter's criteria as they are.
    RStationFilter filter(nullptr, &northAtlantic);
    ASSERT_TRUE(filter.setRequiredVarExpression("2 .or. 1"));
    const RCollectionInventory::CruiseFilter handOver = filter.cruiseFilter();
    // The ids keep the order in which they occur in the expression, and the predicate takes its
    // flags in that same order: {false, true} means variable 2 absent and variable 1 present.
    EXPECT_EQ(handOver.requiredVarIds, QList<int>({2, 1}));
    ASSERT_TRUE(handOver.requiredVarExpression);
    EXPECT_TRUE(handOver.requiredVarExpression({false, true}));
    EXPECT_FALSE(handOver.requiredVarExpression({false, false}));
    // The "or" lives in the predicate; the flag belongs to plain lists and stays false.
    EXPECT_FALSE(handOver.useOrLogic);
    EXPECT_TRUE(handOver.mapDomain.intersects(&inv.cruiseInfo("AR07")->nativeMapDomain()));
    EXPECT_FALSE(handOver.mapDomain.intersects(&inv.cruiseInfo("M45")->nativeMapDomain()));
    // No filter restricts nothing.
    inv.setCruiseValidity(nullptr, true, true);
    for (const QString& label : labels)
        EXPECT_TRUE(inv.isValid(label)) << label.toStdString();
}

TEST(RCollectionInventory, LongitudesOnTheMapsRangeAndProgressOfSmallLoads)
{
    InventoryCollection c(dfltStations());
    ASSERT_TRUE(c.opened);
    int reports = 0;
    RProgress progress(RProgress::Callback([&reports](double, RProgress::Task, int, bool) {
        ++reports;
        return false;
    }));
    RCollectionInventory inv(c.handle.get());
    ASSERT_EQ(inv.load(&progress), 3);
    // Up to 5000 stations load without a progress level.
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(progress.levelCount(), 0);

    // Into the range from the map's own west to its east longitude.
    RGeographicMap atlantic(-60, 20, 0, 80);
    RGeographicMap westOfGreenwich(-40, 0, 50, 70);
    RGeographicMap world;
    RGeographicMap pacific(120, 300, -60, 60);
    const struct
    {
        RGeographicMap* map;
        double lon0, lon1;
    } maps[] = {
        {&atlantic, -30.5, 10.0}, {&westOfGreenwich, -30.5, -350.0}, {&world, -30.5, 10.0}, {&pacific, 329.5, 10.0},
        {nullptr, 329.5, 10.0},
    };
    for (const auto& m : maps) {
        EXPECT_NEAR(inv.longitude(0, m.map), m.lon0, 1e-7);
        EXPECT_NEAR(inv.longitude(1, m.map), m.lon1, 1e-7);
    }
    // A station without position keeps the missing value; shifting it by 360 would turn it into a
    // number that looks valid.
    EXPECT_EQ(inv.longitude(3, &atlantic), miss);
    const int ids[] = {0, 1};
    double lons[2];
    ASSERT_TRUE(inv.longitudes(lons, 2, ids, &atlantic));
    EXPECT_NEAR(lons[0], -30.5, 1e-7);
    EXPECT_NEAR(lons[1], 10.0, 1e-7);
    ASSERT_TRUE(inv.longitudes(lons, 2, ids, &westOfGreenwich));
    EXPECT_NEAR(lons[0], -30.5, 1e-7);
    // Without an array for the results the call refuses instead of writing.
    EXPECT_FALSE(inv.longitudes(nullptr, 2, ids, &atlantic));
}

namespace {
// A storage of n stations of one cruise, without files; with a reader it stands for a netCDF file.
class CountedStorage : public PCollection
{
public:
    CountedStorage(int n, const QString& dir, RNetCdfFileReader* reader) : n(n), reader(reader)
    {
        // A new variable has the id -1. The ids have to match the indexes under which metaVar()
        // and dataVar() return them.
        cruise.setVarID(0);
        for (int i = 0; i < 2; ++i)
            datas[i].setVarID(i);
        rootDirPath = dir + '/';
        baseDirPath = rootDirPath;
        collName = "ctd";
        fileExtension = ".nc";
    }
    // The reader alone decides the format, and with it whether the inventory treats the storage as
    // one netCDF file or as stations with cruise labels.
    CollectionFormat collectionFormat() const override { return reader ? NETCDF : QELCF5; }
    RNetCdfFileReader* netCdfFileReader() const override { return reader; }
    int metaVarCount() const override { return 1; }
    // The interface hands out non-const pointers from a const method, which the cast allows; other
    // indexes give null.
    QELVariable* metaVar(int i) const override { return i == 0 ? const_cast<V*>(&cruise) : nullptr; }
    int metaVarID(V::VarType type) const override { return type == V::METACRUISE ? 0 : QEL::missINT32; }
    int dataVarCount() const override { return 2; }
    QELVariable* dataVar(int id) const override { return id == 0 || id == 1 ? const_cast<V*>(&datas[id]) : nullptr; }
    int stationCount() const override { return n; }
    QEL::AccessMode currentAccessMode() const override { return QEL::ReadOnly; }
    QEL::Status readMetaData(int, PStation* station) override
    {
        RMemArea *values = nullptr, *flags = nullptr;
        stationMetaDataMemAreas(station, &values, &flags);
        // Clears the whole 21-byte field, the length given for the variable below, so that the two
        // characters are followed by zeros and no remains of another label.
        std::memset(values->regionAddress(0), 0, 21);
        std::memcpy(values->regionAddress(0), "C1", 2);
        setDataRecordProperties(station, 0, 0, 0, 10, 0, 0);
        return QEL::NoErr;
    }

private:
    int n;
    RNetCdfFileReader* reader;
    V cruise {"Cruise", "", V::METACRUISE, 0, V::TEXT, 21};
    V datas[2] = {{"Depth", "m", V::BASIC, 1, V::FLOAT}, {"Temperature", "degC", V::BASIC, 3, V::FLOAT}};
};

// A file ctd.nc whose station s is at 350 + s degrees east, s degrees north, on day 730000 + s at 06:00;
// station 2 without time.
class FakeReader : public RNetCdfFileReader
{
public:
    // The fixed length is the sample count per station that the totals use: 4 stations times 7
    // give 28.
    FakeReader() : RNetCdfFileReader(nullptr, QStringLiteral("ctd.nc"), QString()) { primaryVarLength = 7; }
    bool setupEmulation(QELCollectionInfo*) override { return true; }
    // Remembers the station for the position and time calls, which have no station argument of
    // their own, and returns the station's sample count: 5 for station 0, 8 for station 3.
    int setStation(int s) override { return current = s, 5 + s; }
    bool extractMetaValues(QELStation*, int) override { return true; }
    int setHyperSlabCurrStatAllSmpls(int, RNcHyperSlab&) override { return 0; }
    int getData(int, RNcHyperSlab&, int, double*) override { return 0; }
    int getTextData(int, RNcHyperSlab&, int, char*) override { return 0; }
    // Gives longitudes from -10 upwards, which the inventory has to bring into the range 0 to 360:
    // station 0 is expected at 350.
    void getCurrentPos(double* lon, double* lat, RNcHyperSlab&) override
    {
        *lon = -10.0 + current;
        *lat = current;
    }
    // The fraction .25 is 06:00. Station 2 returns the missing value, to show that day and time of
    // day are then both marked as missing.
    double getCurrentTime(RNcHyperSlab&) override { return current == 2 ? miss : 730000.25 + current; }
    int stationCount(int&, int*) override { return 0; }
    QString getNcString(const QELVariable*, int) override { return QString(); }
    int current = 0;
};
} // namespace

TEST(RCollectionInventory, ProgressLevelOnlyBeyond5000Stations)
{
    QTemporaryDir dir;
    // One station on each side of the limit: 5000 still load silently, 5001 open a progress level.
    const struct
    {
        int stations;
        int deepestLevel;
    } cases[] = {{5000, 0}, {5001, 1}};
    for (const auto& k : cases) {
        QELCollection handle;
        handle.setCollection(new CountedStorage(k.stations, dir.path(), nullptr));
        int deepest = 0, reports = 0;
        RProgress progress(RProgress::Callback([&](double, RProgress::Task task, int level, bool) {
            // The last report, once the level is gone, is that of no task.
            EXPECT_TRUE(task == RProgress::Done || task == RProgress::LoadingInventory) << task;
            // Keeps the largest level seen, because the final report comes after the level has
            // been closed again.
            deepest = std::max(deepest, level);
            ++reports;
            return false;
        }));
        RCollectionInventory inv(&handle);
        ASSERT_EQ(inv.load(&progress), 1) << k.stations;
        EXPECT_EQ(deepest, k.deepestLevel) << k.stations;
        EXPECT_EQ(reports > 0, k.deepestLevel > 0) << k.stations;
        // The level must be closed on return, or later progress of the caller would be nested one
        // step too deep.
        EXPECT_EQ(progress.levelCount(), 0) << k.stations;
        EXPECT_EQ(inv.cruiseInfo("C1")->stationCount(), k.stations);
    }
}

TEST(RCollectionInventory, NetCdfFileIsOneCruiseAndNeverTouchesTheInventoryFile)
{
    QTemporaryDir dir;
    // A file with contents that are no inventory. It must neither be read nor replaced while the
    // collection is a netCDF file.
    const QString path = dir.path() + "/inventory";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("junk");
    }
    // Declared before the handle and so destroyed after it: the storage keeps a pointer to this
    // reader.
    FakeReader reader;
    QELCollection handle;
    handle.setCollection(new CountedStorage(4, dir.path(), &reader));
    {
        RCollectionInventory inv(&handle);
        // Both answers are true in spite of the junk on disk, and read() gives 0 cruises: for a
        // netCDF file the inventory file plays no part.
        EXPECT_TRUE(inv.isFileValid());
        EXPECT_TRUE(inv.isFileUptoDate());
        EXPECT_EQ(inv.read(path), 0);
        ASSERT_EQ(inv.load(nullptr), 1);
        EXPECT_TRUE(inv.isLoaded());
        EXPECT_EQ(inv.cruiseNames(), QStringList({"ctd.nc"}));
        const QELCruiseInfo* info = inv.cruiseInfo("ctd.nc");
        EXPECT_EQ(info->cruiseID(), 0);
        EXPECT_EQ(info->stationCount(), 4);
        // The total comes from the fixed length, 4 * 7 = 28, and not from the stations' own
        // counts, which add up to 5 + 6 + 7 + 8 = 26.
        EXPECT_EQ(info->sampleCount(), 28);
        EXPECT_EQ(info->minStationID(), 0);
        EXPECT_EQ(info->maxStationID(), 3);
        EXPECT_EQ(info->availabilityString(), "unavailable");
        // The cruise has no period, although the single stations below do have their days.
        EXPECT_EQ(info->dateString(false, QEL::IsoDate), "unavailable");
        EXPECT_EQ(inv.sampleCount(-1), 28);
        EXPECT_EQ(inv.dataCount(1), 28);
        EXPECT_EQ(inv.summaryCruiseInfo()->stationCount(), 4);
        // Every variable counted in every sample says nothing: the listing shows none for all cruises either.
        EXPECT_EQ(inv.summaryCruiseInfo()->availabilityString(), "unavailable");
        const QString listing = dir.path() + "/cruises.txt";
        ASSERT_TRUE(inv.writeASCII(listing));
        // Row 0 is the time stamp, followed by the collection, a blank row, the header and a
        // separator. The summary is therefore row 5 and, after another separator, the cruise row
        // 7.
        const QStringList rows = lines(listing);
        ASSERT_GE(rows.size(), 8);
        EXPECT_TRUE(rows[5].startsWith("All Cruises (1)\t0\t4\t28\t1 - 4\t")) << rows[5].toStdString();
        EXPECT_TRUE(rows[5].endsWith("\tunavailable - unavailable\tunavailable")) << rows[5].toStdString();
        EXPECT_TRUE(rows[7].startsWith("ctd.nc\t1\t4\t28\t1 - 4\t")) << rows[7].toStdString();
        EXPECT_TRUE(rows[7].endsWith("\tunavailable")) << rows[7].toStdString();
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(inv.cruiseID(s), 0);
            EXPECT_EQ(inv.sampleCount(s), 5 + s);
            EXPECT_NEAR(inv.longitude(s), 350.0 + s, 1e-7);
            EXPECT_NEAR(inv.latitude(s), s, 1e-7);
            EXPECT_EQ(inv.gregorianDayData()[s], s == 2 ? QEL::missINT32 : 730000 + s);
            // The time of day is not held in seconds: 06:00 is stored as 3600 and a missing time
            // as -32768.
            EXPECT_EQ(inv.dayTimeData()[s], s == 2 ? -32768 : 3600);
            for (int v = 0; v < 2; ++v)
                EXPECT_TRUE(inv.availabilityData()[static_cast<size_t>(v)].testBit(s));
        }
        // Makes the inventory look changed, so that both write() and the destructor at the end of
        // the block have a reason to save. The contents are compared after the block to cover
        // both.
        inv.implementation()->modified = true;
        EXPECT_EQ(inv.write(path), 1);
    }
    EXPECT_EQ(fileBytes(path), QByteArray("junk"));
}

namespace {
// Stations whose cruise label is a pooled text: stations 0 and 2 share pool entry 0 ("A").
class PooledStorage : public PCollection
{
public:
    PooledStorage()
    {
        cruise.setVarID(0);
        depth.setVarID(0);
    }
    int metaVarCount() const override { return 1; }
    QELVariable* metaVar(int i) const override { return i == 0 ? const_cast<V*>(&cruise) : nullptr; }
    int metaVarID(V::VarType type) const override { return type == V::METACRUISE ? 0 : QEL::missINT32; }
    int dataVarCount() const override { return 1; }
    QELVariable* dataVar(int id) const override { return id == 0 ? const_cast<V*>(&depth) : nullptr; }
    int stationCount() const override { return 3; }
    QEL::AccessMode currentAccessMode() const override { return QEL::ReadWrite; }
    // value() returns empty text for an index outside the pool instead of failing.
    QString stringPoolString(uint32_t index) const override { return pool.value(static_cast<int>(index)); }
    // Appends without looking for an equal text, so the index returned is the last one.
    uint32_t insertStringPoolString(const QString& text) override
    {
        pool.append(text);
        return static_cast<uint32_t>(pool.size() - 1);
    }
    // Replaces the entry in place. Every station that holds this index shows the new text at once,
    // without its record being rewritten.
    void updateStringPoolString(uint32_t index, const QString& text) override { pool[static_cast<int>(index)] = text; }
    QEL::Status readMetaData(int id, PStation* station) override
    {
        RMemArea *values = nullptr, *flags = nullptr;
        stationMetaDataMemAreas(station, &values, &flags);
        // Station 1 points to "B", stations 0 and 2 to "A". The record holds these four bytes and
        // not the text, which is looked up in the pool.
        const uint32_t index = id == 1 ? 1 : 0;
        std::memcpy(values->regionAddress(0), &index, 4);
        *flags->regionAddress(0) = '0';
        setDataRecordProperties(station, 0, 0, 0, 2, 0, 0);
        return QEL::NoErr;
    }

    // Public so that the test can compare the pool after the rename.
    QStringList pool = {"A", "B"};

private:
    V cruise {"Cruise", "", V::METACRUISE, 0, V::INDEXED_TEXT};
    V depth {"Depth", "m", V::BASIC, 1, V::FLOAT};
};
} // namespace

TEST(RCollectionInventory, PooledCruiseLabelOfAQelCf6CollectionRenamedForAllItsStations)
{
    InventoryCollection c(dfltStations(), true, Format::CF6);
    ASSERT_TRUE(c.opened);
    QELCollectionInventory* inv = c.handle->collectionInventory();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->stationIDFromAccessionNumber(105), 4);
    QELStation st(c.handle.get(), 16);
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    QString record;
    // Changes the label through station 1 only. Because the text is pooled, station 4, the other
    // one of M45, must carry M46 as well without being written.
    ASSERT_TRUE(st.updateMetaValue(c.handle->metaVar(V::METACRUISE), "M46", "M45", '0', '0', record, 2));
    ASSERT_EQ(st.writeData(1, false, false), QEL::NoErr);
    // The test makes no call to the inventory itself; the collection's own inventory has to have
    // followed the update.
    EXPECT_EQ(inv->cruiseNames(), QStringList({"AR07", "M46", "SO12"}));
    ASSERT_EQ(st.readData(4), QEL::NoErr);
    EXPECT_EQ(PCollectionInventory::cruiseLabelOf(&st), "M46");
    expectSameInventory(*inv, *rebuilt(c));
}

TEST(RCollectionInventory, PooledCruiseLabelRenamedForAllItsStations)
{
    QELCollection handle;
    // The pointer is kept beside the handle, since the test needs the storage again to attach the
    // inventory and to look at the pool.
    PooledStorage* storage = new PooledStorage;
    handle.setCollection(storage);
    RCollectionInventory* inv = new RCollectionInventory(&handle);
    // Without this link the update below would change the pool but could not reach the inventory.
    storage->setCollectionInventory(inv);
    ASSERT_EQ(inv->load(nullptr), 2);
    ASSERT_EQ(handle.collectionInventory(), inv);

    QELStation st(&handle, 4);
    ASSERT_EQ(st.readMetaData(2), QEL::NoErr);
    QString record;
    // Made on station 2, which shares entry 0 with station 0: both change from "A" to "Z", and the
    // cruise is renamed as a whole instead of being split.
    ASSERT_TRUE(st.updateMetaValue(handle.metaVar(0), "Z", "A", '0', '0', record, 2));
    EXPECT_EQ(storage->pool, QStringList({"Z", "B"}));
    // The pool keeps its positions, so "Z" stands first there, while the cruise names are sorted
    // and now begin with "B".
    EXPECT_EQ(inv->cruiseNames(), QStringList({"B", "Z"}));
    RCollectionInventory fresh(&handle);
    ASSERT_EQ(fresh.load(nullptr), 2);
    expectSameInventory(*inv, fresh);
}
