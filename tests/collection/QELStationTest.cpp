/*
 * Checks how a station reads, formats, edits and writes its meta and sample values, using a fake
 * storage whose variables and stored stations are built here. A typical test makes a Fixture,
 * which ties a collection handle, the fake storage and a station together and loads station 0,
 * then changes something and compares results with literals that follow from fixtureStation().
 * Changing a value, flag or pool text there therefore shifts expectations in many tests. Most
 * tables build a new Fixture per row so that edits do not carry over, while a few run their rows
 * in order on one station.
 */
#include "collection/QELStation.h"
#include "collection/PStation.h"
#include "collection/QELCollection.h"
#include "util/Calendar.h"

#include "TestCollections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {
using V = QELVariable;
using testcoll::FakeStorage;
using testcoll::StoredStation;
// Compared with EXPECT_EQ, so it must be exactly the double the station returns for a missing
// number.
constexpr double miss = -1e10;
const QString deg = QString(QChar(0x00B0));

// Meta variables: cruise (TEXT), station (INDEXED_TEXT), type, position, date and
// time, primary-variable range, optionally accession number and CDI/EDMO ids. Data:
// depth (primary), temperature with errors, a TEXT label and an INDEXED_TEXT code.
FakeStorage* fakeCollection(bool accession = true, bool cdi = false)
{
    // The indices used here and later depend on the order of stationMetaVars(): 1 is the station
    // label, and MetaValuesByPositionOrKind takes 0 as the cruise and 4 as the latitude.
    std::vector<testcoll::Var> metas = testcoll::stationMetaVars();
    metas[1].valueType = V::INDEXED_TEXT;
    metas[3].valueType = V::FLOAT;
    // Optional variables are appended behind the standard ones, so the fixed indices stay the same
    // with or without them.
    if (accession)
        metas.push_back({"Accession Number", "", V::METAACCESSIONNUMBER, 0, V::UNSIGNED_INTEGER});
    metas.push_back({"Primary Min", "", V::METAPRIMVARMIN, 1, V::FLOAT});
    metas.push_back({"Primary Max", "", V::METAPRIMVARMAX, 1, V::FLOAT});
    // With both ids present, the identifier texts show them in place of cruise, station and type.
    if (cdi) {
        metas.push_back({"LOCAL_CDI_ID", "", V::METALOCALCDIID, 0, V::TEXT, 21});
        metas.push_back({"EDMO_code", "", V::METAEDMOCODE, 0, V::INTEGER});
    }
    // The pointer goes to QELCollection::setCollection(), and no test deletes it. The order of the
    // data variables gives the ids used by Fixture::data(): 0 depth, 1 temperature, 2 label, 3
    // code.
    auto* fake = new FakeStorage(metas, {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                         {"Temperature", "degC", V::BASIC, 3, V::DOUBLE},
                                         {"Label", "", V::BASIC, 0, V::TEXT, 8},
                                         {"Code", "", V::BASIC, 0, V::INDEXED_TEXT}});
    // INDEXED_TEXT variables store a position in this list. Position 0 is the station label "17",
    // and the codes 1, 2 and 3 stand for alpha, beta and gamma.
    fake->pool = QStringList {"17", "alpha", "beta", "gamma"};
    return fake;
}

// Cruise CR01, station "17" of type b at 30.5 W 12.25 N on 2020-03-01 12:30:15;
// four samples at depths 10, 0, 20 and missing.
StoredStation fixtureStation()
{
    StoredStation s;
    s.metaTexts = {{V::METACRUISE, "CR01"}, {V::METATYPE, "b"}, {V::METALOCALCDIID, "CDI-9"}};
    // The value 0 for METASTATION is a pool position, not a label, and it reads back as "17". The
    // longitude is stored as -30.5, which lets the tests tell the raw value from the folded 329.5.
    s.meta = {{V::METASTATION, 0},     {V::METALONGITUDE, -30.5}, {V::METALATITUDE, 12.25},  {V::METAYEAR, 2020},
              {V::METAMONTH, 3},       {V::METADAY, 1},           {V::METAHOUR, 12},         {V::METAMINUTE, 30},
              {V::METASECOND, 15},     {V::METAPRIMVARMIN, 0},    {V::METAPRIMVARMAX, 20},   {V::METAACCESSIONNUMBER, 42},
              {V::METAEDMOCODE, 486}};
    s.sampleCount = 4;
    // Deliberately unsorted: reading keeps this order, while a successful writeData() leaves the
    // station sorted as 0, 10, 20, missing.
    s.data[0].values = {10, 0, 20, miss};
    s.data[1].values = {5.123456789, 6, 7, 8};
    // Sample 2 has a value but no error, so the two have to be looked up separately.
    s.data[1].errors = {0.1, 0.26, miss, 0.4};
    // One character per sample: sample 1 alone carries flag 1, so a filter that accepts just '0'
    // hides its temperature of 6.
    s.data[1].flags = "0100";
    // The extra blanks show the difference between stringValue(), which gives "a b", and
    // textValue(), which gives the stored bytes.
    s.data[2].texts = {"  a   b", "", "abc", "x"};
    s.data[2].flags = "0301";
    // A missing code must read as an empty text and not be used as a pool position.
    s.data[3].codes = {1, 2, QEL::missUINT32, 3};
    return s;
}

// A loaded station with its collection. The accession and cdi switches decide which optional meta
// variables exist, and with them which identifier the station builds.
struct Fixture
{
    // The comma expression attaches the storage to the handle before the station's constructor
    // receives the handle's address. Without that step the station would be created on an unopened
    // collection and would warn.
    explicit Fixture(bool accession = true, bool cdi = false)
        : fake(fakeCollection(accession, cdi)), station((handle.setCollection(fake), &handle), 16)
    {
        // Two stations are stored so that id 1 can be read as well, while id 5 is out of range.
        // They have to be in place before readData(0).
        fake->stored = {fixtureStation(), fixtureStation()};
        EXPECT_EQ(station.readData(0), QEL::NoErr);
    }
    V* data(int id) { return fake->dataVar(id); }
    V* meta(V::VarType type) { return fake->meta(type); }
    // Drops the returned status, so setting a kind the collection does not have would go unnoticed
    // here.
    void setMeta(V::VarType type, double value) { station.setMetaValue(type, value, QEL::missINT8); }

    // The order of these three members matters. They are initialized as declared, and the
    // station's initializer uses both handle and fake; destruction runs in reverse, so the station
    // goes before the handle.
    QELCollection handle;
    FakeStorage* fake;
    QELStation station;
};

// Kept at namespace scope because qInstallMessageHandler() takes a plain function pointer, which
// cannot carry captured state.
QtMsgType lastType;
QString lastMessage;
void keepMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    lastType = type;
    lastMessage = text;
}
} // namespace

TEST(QELStation, AStationOfAnUnopenedCollectionWarnsAndReadsNothing)
{
    // Covers a handle with no storage at all and one with a bare PCollection that was never
    // opened; both must behave the same.
    for (bool withStorage : {false, true}) {
        QELCollection handle;
        if (withStorage)
            handle.setCollection(new PCollection);
        // Cleared so that the second round cannot pass on the text left by the first.
        lastMessage.clear();
        // The handler is active just while the constructor runs, so messages from the calls below
        // go to the previous handler.
        const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
        QELStation station(&handle, 10);
        qInstallMessageHandler(previous);
        EXPECT_EQ(lastType, QtWarningMsg);
        EXPECT_EQ(lastMessage, "Tried to create Station with unopened collection!");
        EXPECT_EQ(station.metaLongitude(), miss);
        EXPECT_EQ(station.metaValue(V::METATIME), miss);
        // Label and type are both empty, which leaves the blank and the parentheses of the "label
        // (type)" pattern.
        EXPECT_EQ(station.metaName(), " ()");
        EXPECT_EQ(station.sampleQfData(), nullptr);
        EXPECT_EQ(station.readData(0), QEL::StatIDOutOfRange);
        EXPECT_EQ(station.setMetaValue(0, 1.0, '1'), QEL::BadParameter);
    }
}

TEST(QELStation, ReadsByIdAndForwardsMetaValues)
{
    Fixture f;
    EXPECT_EQ(f.station.stationID(), 0);
    EXPECT_EQ(f.station.state(), PStation::MetaLoaded | PStation::DataLoaded);
    EXPECT_EQ(f.station.sampleCount(), 4);
    // A failed read must leave the loaded station alone, so the id checked next is still 0.
    EXPECT_EQ(f.station.readData(5), QEL::StatIDOutOfRange);
    EXPECT_EQ(f.station.stationID(), 0);
    // metaLongitude() folds negative longitudes into 0 to 360: -30.5 + 360 = 329.5.
    EXPECT_EQ(f.station.metaLongitude(), 329.5);
    EXPECT_EQ(f.station.metaLatitude(), 12.25);
    EXPECT_EQ(f.station.metaValue(V::METALONGITUDE), -30.5); // by var type: not folded
    // The collection has no variable of this kind, and the lookup answers with the missing value
    // instead of failing.
    EXPECT_EQ(f.station.metaValue(V::METABOTDEPTH), miss);
    EXPECT_EQ(f.station.metaStringValue(V::METACRUISE), "CR01");
    EXPECT_EQ(f.station.metaStringValue(V::METASTATION), "17");
    EXPECT_EQ(f.station.accessionNumber(), 42u);
    // Reading meta data alone is enough to move the station to another id.
    ASSERT_EQ(f.station.readMetaData(1), QEL::NoErr);
    EXPECT_EQ(f.station.stationID(), 1);
}

// A missing hour, minute or second counts as zero in the numeric results, but a missing day makes
// decimal year, day of year and decimal day missing. The ISO text instead leaves out the missing
// parts, so "no day" still gives "2020-03T12:30:15".
TEST(QELStation, DateQuantitiesTakeMissingTimePartsAsZero)
{
    struct
    {
        const char* name;
        double hour, minute, second, day;
        QString iso;
    } cases[] = {
        {"full", 12, 30, 15, 1, "2020-03-01T12:30:15"},
        {"no time", miss, miss, miss, 1, "2020-03-01"},
        {"no seconds", 6, 45, miss, 1, "2020-03-01T06:45"},
        {"no day", 12, 30, 15, miss, "2020-03T12:30:15"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.setMeta(V::METAHOUR, c.hour);
        f.setMeta(V::METAMINUTE, c.minute);
        f.setMeta(V::METASECOND, c.second);
        f.setMeta(V::METADAY, c.day);
        const int h = c.hour == miss ? 0 : static_cast<int>(c.hour);
        const int m = c.minute == miss ? 0 : static_cast<int>(c.minute);
        const double s = c.second == miss ? 0.0 : c.second;
        const bool dated = c.day != miss;
        // A marker no call would produce: it shows that the flag is written when a time can be
        // computed and left untouched when it cannot.
        char flag = 'x';
        EXPECT_EQ(f.station.metaValue(V::METATIME, &flag), dated ? decimalYear(2020, 3, 1, h, m, s) : miss) << c.name;
        EXPECT_EQ(flag, dated ? '1' : 'x') << c.name;
        // 2020 is a leap year, so 1 March is day 31 + 29 + 1 = 61.
        EXPECT_EQ(f.station.metaValue(V::METADAYOFYEAR), dated ? 61 : miss) << c.name;
        EXPECT_EQ(f.station.metaDecimalDay(), dated ? gregorianDay(2020, 3, 1) + decimalDay(h, m, s) : miss) << c.name;
        EXPECT_EQ(f.station.metaStringIsoDateTime(), c.iso) << c.name;
    }
}

// The type is shown as one capital letter. "b" becomes "B", while "BX" and "Q" are not accepted
// and leave the parentheses empty. The label is converted to a number just when the whole text is
// one: "17" gives 17, but "St 7" and the empty label give the fallback passed in, here -1.
TEST(QELStation, NamesUseOnlyKnownStationTypes)
{
    struct
    {
        QString type, label, name;
        int labelNumber;
    } cases[] = {
        {"b", "17", "17 (B)", 17},     {"BX", "17", "17 ()", 17}, {"x", "17", "17 (X)", 17},
        {"C", "St 7", "St 7 (C)", -1}, {"Q", "", " ()", -1},
    };
    for (const auto& c : cases) {
        Fixture f;
        ASSERT_EQ(f.station.setMetaValue(V::METATYPE, c.type, '1'), QEL::NoErr);
        ASSERT_EQ(f.station.setMetaValue(V::STATIONID, c.label, '1'), QEL::NoErr);
        EXPECT_EQ(f.station.metaName(), c.name) << c.type.toStdString();
        EXPECT_EQ(f.station.metaFullName(), "CR01 " + c.name) << c.type.toStdString();
        EXPECT_EQ(f.station.stationLabelToInt(-1), c.labelNumber) << c.label.toStdString();
    }
    // The two counts sit on either side of the limit: up to 250 samples give "B", more give "C".
    EXPECT_EQ(QELStation::stationTypeFromSampleCount(250), "B");
    EXPECT_EQ(QELStation::stationTypeFromSampleCount(251), "C");
}

// The decimals argument is an upper limit, since trailing zeros are dropped: -30.5 with 2 decimals
// reads 30.5. With -1 the rows show three decimals. 190 degrees east becomes 360 - 190 = 170 west.
// A missing coordinate turns into a single blank, which is why two blanks stand next to the slash.
TEST(QELStation, PositionAndPrimaryRangeTexts)
{
    struct
    {
        double lon, lat;
        int decimals;
        QString position;
    } cases[] = {
        {-30.123456, 12.256789, 2, "30.12" + deg + "W / 12.26" + deg + "N"},
        {-30.123456, 12.256789, -1, "30.123" + deg + "W / 12.257" + deg + "N"},
        {-30.5, 12.25, 2, "30.5" + deg + "W / 12.25" + deg + "N"},
        {190, -5, 0, "170" + deg + "W / 5" + deg + "S"},
        {miss, -5, 1, "  / 5" + deg + "S"},
        {10, miss, 1, "10" + deg + "E /  "},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.setMeta(V::METALONGITUDE, c.lon);
        f.setMeta(V::METALATITUDE, c.lat);
        EXPECT_EQ(f.station.metaStringPosition(c.decimals), c.position) << c.lon << " " << c.decimals;
    }
    Fixture f;
    EXPECT_EQ(f.station.metaStringPrimVarRange(), "[0.0, 20.0]");
    // A missing limit is shown as one blank, and the brackets and comma stay.
    f.setMeta(V::METAPRIMVARMIN, miss);
    EXPECT_EQ(f.station.metaStringPrimVarRange(), "[ , 20.0]");
}

// The number is the accession number if the collection has that variable, otherwise the station
// id. Angle brackets mark the station id; in the other bracketed rows the brackets are square,
// also when no number is asked for. Header and identifier must choose the same parts, so each row
// checks both.
TEST(QELStation, IdentifiersMatchTheirHeaders)
{
    struct
    {
        bool accession, cdi, withNumber, bracketed;
        QString header, identifier;
    } cases[] = {
        {true, false, true, true, "[Accession Number: Cruise Station (Type)]", "[42: CR01 17 (B)]"},
        {false, false, true, true, "<Station ID: Cruise Station (Type)>", "<0: CR01 17 (B)>"},
        {true, true, false, true, "[LOCAL_CDI_ID EDMO_code]", "[CDI-9 486]"},
        {false, true, true, false, "Station ID: LOCAL_CDI_ID EDMO_code", "0: CDI-9 486"},
        {false, false, false, false, "Cruise Station (Type)", "CR01 17 (B)"},
    };
    for (const auto& c : cases) {
        Fixture f(c.accession, c.cdi);
        EXPECT_EQ(f.station.identifierHeaderString(c.withNumber, c.bracketed), c.header);
        EXPECT_EQ(f.station.identifierString(c.withNumber, c.bracketed), c.identifier);
    }
}

// With decimals -1 the variable's own setting applies, 3 for temperature, and -2 gives 5.12346 for
// 5.123456789. Outside the samples the text is empty and the flag is the variable's missing-value
// flag. A missing value inside them, such as depth 3, keeps its stored flag.
TEST(QELStation, ValuesAndTextsBySample)
{
    Fixture f;
    V* temp = f.data(1);
    struct
    {
        const V* var;
        int sample, decimals;
        double value;
        QString text;
        char flag;
    } cases[] = {
        {temp, 0, -2, 5.123456789, "5.12346", '0'},
        {temp, 0, -1, 5.123456789, "5.123", '0'},
        {temp, 1, 1, 6, "6.0", '1'},
        {temp, 4, -1, miss, "", 'M'}, // at the sample count; M: the missing-value flag
        {temp, -1, -1, miss, "", 'M'},
        {f.data(0), 3, -1, miss, "", '0'},
        {f.data(2), 0, -1, miss, "a b", '0'},
        {f.data(2), 1, -1, miss, "", '3'},
        {f.data(2), 4, -1, miss, "", 'M'},
        {f.data(3), 0, -1, miss, "alpha", '0'},
        {f.data(3), 2, -1, miss, "", '0'},
        {f.meta(V::METASTATION), 0, -1, miss, "17", '1'},
        {f.meta(V::METASTATION), 1, -1, miss, "", 'M'},
        {f.meta(V::METACRUISE), 0, -1, miss, "CR01", '1'},
        {f.meta(V::METAYEAR), 0, -1, miss, "", '1'}, // meta variables have no value arrays
        {nullptr, 0, -1, miss, "", 'x'},
    };
    for (const auto& c : cases) {
        // The last row has a null variable, so the name has to be guarded here.
        const QString where = QString("%1 %2").arg(c.var ? c.var->nameLabel() : "null").arg(c.sample);
        char flag = 'x';
        EXPECT_EQ(f.station.value(c.var, c.sample), c.value) << where.toStdString();
        EXPECT_EQ(f.station.stringValue(c.var, c.sample, &flag, c.decimals), c.text) << where.toStdString();
        // Rows marked 'M' take the expected flag from the variable. The null row is not marked, so
        // its pointer is not dereferenced, and its 'x' shows that the flag was left alone.
        EXPECT_EQ(flag, c.flag == 'M' ? c.var->missQfVal() : c.flag) << where.toStdString();
    }

    // Errors follow the same rules as values: 0.26 with one decimal rounds to "0.3", and a missing
    // error or a sample at the count gives an empty text.
    struct
    {
        int sample, decimals;
        double error;
        QString text;
    } errors[] = {{0, -1, 0.1, "0.100"}, {1, 1, 0.26, "0.3"}, {2, -1, miss, ""}, {4, -1, miss, ""}};
    for (const auto& e : errors) {
        EXPECT_EQ(f.station.errorValue(temp, e.sample), e.error) << e.sample;
        EXPECT_EQ(f.station.errorStringValue(temp, e.sample, e.decimals), e.text) << e.sample;
    }
    EXPECT_EQ(f.station.errorStringValue(f.data(2), 0), "");
    EXPECT_TRUE(f.station.infoStringValues(temp).isEmpty());
    f.station.implementation()->countRawData();
    // Before this call the list is empty. Setting one sample's text makes it as long as the sample
    // count, with empty texts for the others.
    ASSERT_EQ(f.station.setInfoStringValue(temp, 2, "bubble", false), QEL::NoErr);
    EXPECT_EQ(f.station.infoStringValues(temp), (QStringList {"", "", "bubble", ""}));
}

// A filter hides the value of the rejected variable, not the whole sample: at sample 1 the
// temperature disappears because of flag 1, but the code "beta" stays readable.
TEST(QELStation, FilteredReadsHideRejectedFlags)
{
    Fixture f;
    QELSampleFilter filter;
    // Indexed by the flag's character code, so 128 bits cover ASCII and setBit('0') accepts that
    // one flag.
    QBitArray good(128);
    good.setBit('0');
    filter.setQualityFilter(1, good);
    filter.setQualityFilter(2, good);
    ASSERT_TRUE(f.station.setSampleFilter(filter));
    struct
    {
        int var, sample;
        QString filtered, unfiltered;
    } cases[] = {
        {1, 0, "5.123", "5.123"}, {1, 1, "", "6.000"}, {2, 0, "a b", "a b"}, {2, 3, "", "x"}, {3, 1, "beta", "beta"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.station.stringValue(f.data(c.var), c.sample, nullptr, -1, true), c.filtered) << c.var;
        EXPECT_EQ(f.station.stringValue(f.data(c.var), c.sample, nullptr, -1, false), c.unfiltered) << c.var;
    }
    char flag = 0;
    // Here the rejected text comes back as a null pointer rather than an empty string, yet the
    // flag is still reported. Callers must check the pointer before using it.
    EXPECT_EQ(f.station.textValue(f.data(2), 3, &flag, true), nullptr);
    EXPECT_EQ(flag, '1');
}

namespace {
// Not added to a collection, so it sets its own id. TwoSampleStation::data() recognizes it by
// isDerived().
class DerivedVariable : public V
{
public:
    DerivedVariable() : V("Sigma", "", V::DERIVED, 2, V::FLOAT) { setVarID(32001); }
    bool isDerived() const override { return true; }
};

// An application station that computes a derived variable for the first two samples only.
class TwoSampleStation : public QELStation
{
public:
    using QELStation::QELStation;
    // Requests an array of two values from the station's implementation and fills it again at each
    // call, ignoring whether it was just created. Nothing may be written past index 1. Other
    // variables go to the base class.
    double* data(const QELVariable* v, bool filtered) override
    {
        if (!v->isDerived())
            return QELStation::data(v, filtered);
        bool created = false;
        double* values = implementation()->doubleDataPtr(v, 2, filtered, created);
        values[0] = 1.5;
        values[1] = 2.5;
        return values;
    }
};
} // namespace

// The station has four samples but the derived array has two values. Samples 2 and 3 are therefore
// valid for the station but past the end of the array, and must read as missing instead of
// reaching beyond it. Samples 7 and -1 lie outside both.
TEST(QELStation, DerivedValuesAreReadOnlyWithinTheirArray)
{
    QELCollection handle;
    FakeStorage* fake = fakeCollection();
    handle.setCollection(fake);
    fake->stored = {fixtureStation()};
    TwoSampleStation station(&handle, 8);
    ASSERT_EQ(station.readData(0), QEL::NoErr);
    const DerivedVariable derived;
    const struct
    {
        int sample;
        double value;
        QString text;
    } cases[] = {{0, 1.5, "1.50"}, {1, 2.5, "2.50"}, {2, miss, ""}, {3, miss, ""}, {7, miss, ""}, {-1, miss, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(station.value(&derived, c.sample), c.value) << c.sample;
        EXPECT_EQ(station.stringValue(&derived, c.sample), c.text) << c.sample;
        EXPECT_EQ(station.errorValue(&derived, c.sample), miss) << c.sample;
    }
}

TEST(QELStation, FlagsByVariableKindSampleAndStation)
{
    Fixture f;
    // The length is given explicitly: the array holds one character per sample and is not to be
    // read as a terminated string.
    EXPECT_EQ(QByteArray(f.station.qfData(f.data(1)), 4), "0100");
    V* lat = f.meta(V::METALATITUDE);
    // The pointer leads to the station's own flag, so writing '4' through it changes what
    // metaLatitude() reports.
    ASSERT_NE(f.station.qfData(lat), nullptr);
    *f.station.qfData(lat) = '4';
    char flag = 0;
    f.station.metaLatitude(&flag);
    EXPECT_EQ(flag, '4');
    EXPECT_EQ(f.station.qfData(nullptr), nullptr);

    EXPECT_EQ(f.station.sampleQfData(), nullptr);
    // Sample flags do not exist until they are set. Given a count and no source, the call creates
    // them with the default flag.
    f.station.setSampleQfValues(4, nullptr);
    ASSERT_NE(f.station.sampleQfData(), nullptr);
    const char dflt = QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false);
    EXPECT_EQ(QByteArray(f.station.sampleQfData(), 4), QByteArray(4, dflt));
    f.station.setSampleQfValues(4, "abcd");
    EXPECT_EQ(QByteArray(f.station.sampleQfData(), 4), "abcd");

    f.station.setStationQfValue('3');
    EXPECT_EQ(f.station.stationQfValue(), '3');
    // The missing flag means "no change" here, so the '3' set before remains.
    f.station.setStationQfValue(QEL::missINT8);
    EXPECT_EQ(f.station.stationQfValue(), '3');
}

// The rows run in order on one station. Latitude is set to 45 by index and then to 46 by kind, and
// the failing calls after that must not alter it, so 46 is expected at the end.
TEST(QELStation, MetaValuesByPositionOrKind)
{
    Fixture f;
    struct
    {
        const char* name;
        QEL::Status (*set)(QELStation&);
        QEL::Status status;
    } cases[] = {
        {"latitude by index", [](QELStation& s) { return s.setMetaValue(4, 45.0, '1'); }, QEL::NoErr},
        {"latitude by kind", [](QELStation& s) { return s.setMetaValue(V::METALATITUDE, 46.0, '1'); }, QEL::NoErr},
        {"cruise by index", [](QELStation& s) { return s.setMetaValue(0, QString("M1"), '1'); }, QEL::NoErr},
        {"beyond the list", [](QELStation& s) { return s.setMetaValue(40, 1.0, '1'); }, QEL::BadParameter},
        {"absent kind", [](QELStation& s) { return s.setMetaValue(V::METABOTDEPTH, 1.0, '1'); }, QEL::BadParameter},
        {"absent text", [](QELStation& s) { return s.setMetaValue(V::METAPROJECT, QString("p"), '1'); },
         QEL::BadParameter},
        {"text into number", [](QELStation& s) { return s.setMetaValue(4, QString("x"), '1'); }, QEL::NotImplemented},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.set(f.station), c.status) << c.name;
    EXPECT_EQ(f.station.metaLatitude(), 46);
    EXPECT_EQ(f.station.metaStringValue(V::CRUISEID), "M1");

    // Resets more than its name says: the loaded state and the sample data are gone afterwards
    // too, and the station flag is back at its default.
    f.station.initializeMetaVars();
    EXPECT_EQ(f.station.state(), 0);
    EXPECT_EQ(f.station.metaLatitude(), miss);
    EXPECT_EQ(f.station.metaStringValue(V::CRUISEID), "");
    EXPECT_EQ(f.station.metaStringValue(V::STATIONID), "");
    EXPECT_EQ(f.station.dataCount(f.data(1)), 0);
    EXPECT_EQ(f.station.stationQfValue(), QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false));
    EXPECT_EQ(f.fake->pool.size(), 4); // no pool entry for the empty station label
}

namespace {
// A storage whose definition changes while a station of it lives: meta variables appended, or all of them gone.
class ChangingStorage : public FakeStorage
{
public:
    using FakeStorage::FakeStorage;
    // Lets a row's change function drop the definition while a station still refers to this
    // storage.
    void clearVariables() { clearDefinition(); }

protected:
    bool keepsAppendedVars() const override { return true; }
};
} // namespace

// A meta variable set by kind is the collection's variable of that kind at the time of the call, whatever a call
// before found: the station's image was laid out for the variables it had, so a variable appended since has no
// place there (VarNotFound) and a kind no variable has any longer gives BadParameter.
TEST(QELStation, MetaValuesByKindFollowTheCollectionsVariables)
{
    // In the second row the original latitude variable still exists, yet the appended one of the
    // same kind is the one found, and the call fails with VarNotFound instead of setting the old
    // one.
    const struct
    {
        const char* name;
        V::VarType type;
        std::function<void(ChangingStorage&)> change;
        QEL::Status status;
    } cases[] = {
        {"nothing changed", V::METALATITUDE, [](ChangingStorage&) {}, QEL::NoErr},
        {"another variable of the kind appended", V::METALATITUDE,
         [](ChangingStorage& c) { c.appendMetaVar(new V("Latitude 2", "", V::METALATITUDE, 3, V::FLOAT)); },
         QEL::VarNotFound},
        {"a variable of a kind absent before appended", V::METABOTDEPTH,
         [](ChangingStorage& c) { c.appendMetaVar(new V("Bottom Depth", "m", V::METABOTDEPTH, 1, V::FLOAT)); },
         QEL::VarNotFound},
        {"every variable gone", V::METALATITUDE, [](ChangingStorage& c) { c.clearVariables(); }, QEL::BadParameter},
    };
    for (const auto& c : cases) {
        std::vector<testcoll::Var> metas = testcoll::stationMetaVars();
        auto* storage = new ChangingStorage(metas, {{"Depth", "m", V::BASIC, 1, V::FLOAT}});
        QELCollection handle;
        handle.setCollection(storage);
        QELStation station(&handle, 4);
        // Asked once before the change, as every station before it asked.
        station.setMetaValue(c.type, 10.0, '0');
        c.change(*storage);
        EXPECT_EQ(station.setMetaValue(c.type, 20.0, '0'), c.status) << c.name;
    }
}

// The new text is compared with the old one, the value is range-checked, and each accepted change
// appends its own tab-ended entry. Latitude accepts -90 but not 95, month 12 but not 13, minute 59
// but not 60, while the year 99999 passes. Typing -30.5 over 329.500 names the same longitude and
// counts as no change.
TEST(QELStation, MetaEditsCheckRangesAndWriteRecords)
{
    struct
    {
        V::VarType type;
        QString newText, oldText;
        char newFlag, oldFlag;
        int mode;
        bool accepted;
        // Shows that an edited longitude is folded before it is stored, -10 becoming 350, while a
        // rejected edit leaves the raw -30.5.
        double stored; // the value by var type afterwards
        QString record;
    } cases[] = {
        {V::METALATITUDE, "95", "12.250", '1', '1', 0, false, 12.25, ""},
        {V::METALATITUDE, "95", "12.250", '4', '1', 0, false, 12.25, ""},
        {V::METALATITUDE, "-90", "12.250", '1', '1', 0, true, -90, "Latitude 12.250->-90\t"},
        {V::METALATITUDE, "12.250", "12.250", '4', '1', 0, true, 12.25, "Latitude_QF 1->4\t"},
        {V::METALATITUDE, "abc", "12.250", '1', '1', 0, false, 12.25, ""},
        {V::METALATITUDE, "12.250", "12.250", '1', '1', 0, false, 12.25, ""},
        {V::METALONGITUDE, "-10", "329.500", '1', '1', 0, true, 350, "Longitude 329.500->-10\t"},
        {V::METALONGITUDE, "-30.5", "329.500", '1', '1', 0, false, -30.5, ""},
        {V::METALONGITUDE, "361", "329.500", '1', '1', 0, false, -30.5, ""},
        {V::METAYEAR, "99999", "2020", '1', '1', 0, true, 99999, "Year 2020->99999\t"},
        {V::METAMONTH, "13", "3", '1', '1', 0, false, 3, ""},
        {V::METAMONTH, "12", "3", '2', '1', 0, true, 12, "Month 3->12\tMonth_QF 1->2\t"},
        {V::METADAY, "0", "1", '1', '1', 0, false, 1, ""},
        {V::METADAY, "31", "1", '1', '1', 0, true, 31, "Day 1->31\t"},
        {V::METAHOUR, "24", "12", '1', '1', 0, false, 12, ""},
        {V::METAMINUTE, "59", "30", '1', '1', 0, true, 59, "Minute 30->59\t"},
        {V::METAMINUTE, "60", "30", '1', '1', 0, false, 30, ""},
        {V::METASECOND, "60", "15.0", '1', '1', 0, false, 15, ""},
        {V::METASECOND, "59.5", "15.0", '1', '1', 0, true, 59.5, "Second 15.0->59.5\t"},
    };
    for (const auto& c : cases) {
        Fixture f;
        V* v = f.meta(c.type);
        // Starts with some text to show that entries are appended and that a rejected edit leaves
        // the record as it was.
        QString record = "before\t";
        EXPECT_EQ(f.station.updateMetaValue(v, c.newText, c.oldText, c.newFlag, c.oldFlag, record, c.mode), c.accepted)
            << v->nameLabel().toStdString() << " " << c.newText.toStdString();
        EXPECT_EQ(f.station.metaValue(c.type), c.stored) << c.newText.toStdString();
        EXPECT_EQ(record, "before\t" + c.record) << c.newText.toStdString();
        char flag = 0;
        f.station.metaValue(v, &flag);
        // A rejected edit must not change the flag either, as in the row that combines latitude 95
        // with flag 4.
        EXPECT_EQ(flag, c.accepted ? c.newFlag : c.oldFlag) << c.newText.toStdString();
    }

    // A flag edit keeps digits that the value text does not show.
    Fixture f;
    // The text shows 12.123 for this value. Storing the unchanged text again along with the flag
    // would cut it to 12.123.
    f.setMeta(V::METALATITUDE, 12.123456);
    QString record;
    EXPECT_TRUE(f.station.updateMetaValue(f.meta(V::METALATITUDE), "12.123", "12.123", '3', '1', record, 0));
    EXPECT_EQ(f.station.metaLatitude(), 12.123456);
}

// Mode 0 adds "18" to the pool and points this station at it, so other stations still read "17".
// Mode 2 overwrites the pool entry, which changes the label of any station using that position,
// and the record says "all".
TEST(QELStation, MetaTextEditsChangePooledTextsInPlaceOnlyInModeTwo)
{
    struct
    {
        int mode;
        QString record;
        QStringList pool;
    } cases[] = {
        {0, "Station 17->18\t", {"17", "alpha", "beta", "gamma", "18"}},
        {2, "all Station 17->18\t", {"18", "alpha", "beta", "gamma"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        QString record;
        EXPECT_TRUE(f.station.updateMetaValue(f.meta(V::METASTATION), "18", "17", '1', '1', record, c.mode));
        EXPECT_EQ(record, c.record);
        EXPECT_EQ(f.fake->pool, c.pool);
        EXPECT_EQ(f.station.metaStringValue(V::STATIONID), "18");
    }
    Fixture f;
    QString record;
    // Cruise is plain TEXT without a pool entry, but mode 2 still puts "all" in the record.
    EXPECT_TRUE(f.station.updateMetaValue(f.meta(V::METACRUISE), "CR02", "CR01", '1', '1', record, 2));
    EXPECT_EQ(record, "all Cruise CR01->CR02\t");
    EXPECT_EQ(f.station.metaStringValue(V::CRUISEID), "CR02");
}

// A record names the sample by its primary value and gives the old and new text: {0.0:6.000} ->
// 6.5 is the temperature at depth 0. Sample 3 has no depth, so nothing stands before its colon.
// Editing the depth itself quotes the depth from before the edit, 20.0. An invalid value or error
// text rejects the edit and adds nothing.
TEST(QELStation, DataEditsAppendOneRecordPerChange)
{
    struct
    {
        const char* name;
        int var, sample;
        // Changes are detected by comparing these texts with each other, not with the stored
        // numbers. The error texts "0.250" are equal, so the stored 0.26 stays although it would
        // not be shown that way.
        QString newValue, oldValue, newError, oldError;
        char newFlag, oldFlag;
        bool accepted;
        // Parallel lists: an edit of error and flag together yields two actions and two records,
        // error first.
        QStringList actions, records;
        double value, error;
    } cases[] = {
        {"flag only",
         1,
         0,
         "5.123",
         "5.123",
         "0.100",
         "0.100",
         '3',
         '0',
         true,
         {"EDITFLAGS"},
         {"Temperature @ Depth [m] = {10.0:0} -> 3"},
         5.123456789,
         0.1},
        {"value",
         1,
         1,
         "6.5",
         "6.000",
         "0.250",
         "0.250",
         '1',
         '1',
         true,
         {"EDITDATA"},
         {"Temperature @ Depth [m] = {0.0:6.000} -> 6.5"},
         6.5,
         0.26},
        {"value emptied",
         1,
         1,
         "",
         "6.000",
         "0.250",
         "0.250",
         '1',
         '1',
         true,
         {"EDITDATA"},
         {"Temperature @ Depth [m] = {0.0:6.000} -> "},
         miss,
         0.26},
        {"error and flag",
         1,
         3,
         "8.000",
         "8.000",
         "0.5",
         "0.400",
         '4',
         '0',
         true,
         {"EDITERRORDATA", "EDITFLAGS"},
         {"Temperature @ Depth [m] = {:0.400} -> 0.5", "Temperature @ Depth [m] = {:0} -> 4"},
         8,
         0.5},
        {"nothing changed", 1, 0, "5.123", "5.123", "", "", '0', '0', false, {}, {}, 5.123456789, 0.1},
        {"not a number", 1, 0, "5,2", "5.123", "", "", '0', '0', false, {}, {}, 5.123456789, 0.1},
        {"bad error", 1, 0, "5.123", "5.123", "x", "0.100", '0', '0', false, {}, {}, 5.123456789, 0.1},
        {"beyond the samples", 1, 4, "1", "", "", "", '0', '0', false, {}, {}, miss, miss},
        {"primary itself",
         0,
         2,
         "25.0",
         "20.0",
         "",
         "",
         '0',
         '0',
         true,
         {"EDITDATA"},
         {"Depth @ Depth [m] = {20.0:20.0} -> 25.0"},
         25,
         miss},
    };
    for (const auto& c : cases) {
        Fixture f;
        QStringList actions, records;
        const V* v = f.data(c.var);
        EXPECT_EQ(f.station.updateDataValue(v, c.sample, c.newValue, c.oldValue, c.newError, c.oldError, c.newFlag,
                                            c.oldFlag, actions, records),
                  c.accepted)
            << c.name;
        EXPECT_EQ(actions, c.actions) << c.name;
        EXPECT_EQ(records, c.records) << c.name;
        // The flag-only row expects all digits of 5.123456789, so an unchanged text such as
        // "5.123" must not be stored back.
        EXPECT_EQ(f.station.value(v, c.sample), c.value) << c.name;
        EXPECT_EQ(f.station.errorValue(v, c.sample), c.error) << c.name;
    }
}

// A text variable has no errors, so a new error text of "1" alone is not a change and the edit
// reports false.
TEST(QELStation, TextDataEditsIgnoreErrorTexts)
{
    struct
    {
        QString newValue, oldValue, newError;
        char newFlag;
        bool accepted;
        QStringList actions;
        QString text;
        char flag;
    } cases[] = {
        {"a b", "a b", "1", '0', false, {}, "a b", '0'},
        {"zz", "a b", "", '0', true, {"EDITDATA"}, "zz", '0'},
        {"a b", "a b", "", '4', true, {"EDITFLAGS"}, "a b", '4'},
    };
    for (const auto& c : cases) {
        Fixture f;
        QStringList actions, records;
        const V* label = f.data(2);
        EXPECT_EQ(f.station.updateDataValue(label, 0, c.newValue, c.oldValue, c.newError, "", c.newFlag, '0', actions,
                                            records),
                  c.accepted)
            << c.newValue.toStdString();
        EXPECT_EQ(actions, c.actions);
        char flag = 0;
        EXPECT_EQ(f.station.stringValue(label, 0, &flag), c.text);
        EXPECT_EQ(flag, c.flag);
    }
    // A flag edit leaves the stored bytes as they were.
    Fixture f;
    QStringList actions, records;
    f.station.updateDataValue(f.data(2), 0, "a b", "a b", "", "", '4', '0', actions, records);
    EXPECT_STREQ(f.station.textValue(f.data(2), 0), "  a   b");
}

// Without write access or without samples the call must fail before the storage is asked to write,
// hence the expected count of 0.
TEST(QELStation, WritingNeedsWriteAccessAndStoredValues)
{
    struct
    {
        const char* name;
        QEL::AccessMode mode;
        bool empty;
        QEL::Status status;
        int writes;
    } cases[] = {
        {"read-only", QEL::ReadOnly, false, QEL::CollWriteErr, 0},
        {"no samples", QEL::ReadWrite, true, QEL::InvalidStationData, 0},
        {"writable", QEL::ReadWrite, false, QEL::NoErr, 1},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.fake->mode = c.mode;
        if (c.empty)
            f.station.clear();
        EXPECT_EQ(f.station.writeData(0, true, false), c.status) << c.name;
        EXPECT_EQ(f.fake->dataWrites, c.writes) << c.name;
        if (c.status == QEL::NoErr) {
            // Writing sorts the samples by depth with the missing depth last, and the station
            // itself holds the new order afterwards. The other variables move along: the label of
            // old sample 0, at depth 10, is now at sample 1.
            const double* depth = f.station.data(f.data(0), false);
            EXPECT_EQ(std::vector<double>(depth, depth + 4), (std::vector<double> {0, 10, 20, miss})) << c.name;
            EXPECT_EQ(f.station.stringValue(f.data(2), 1), "a b") << c.name;
        }
    }
}

// The next append's station, made again after one whose every meta value and flag was set: the record image and
// flags of a station never used, also after a meta variable of the collection took another flag scheme.
TEST(QELStation, InitializedMetaValuesAreThoseOfAnUnusedStation)
{
    // Takes the whole allocated blocks of values and flags, not single variables, so that a
    // leftover byte anywhere shows up as a difference.
    const auto image = [](const QELStation& s) {
        RMemArea& values = s.implementation()->metaValueArea();
        RMemArea& flags = s.implementation()->metaFlagArea();
        return QByteArray(values.blockAddress(), values.allocatedBytes())
            + QByteArray(flags.blockAddress(), flags.allocatedBytes());
    };
    for (const bool cdi : {false, true}) {
        Fixture f(true, cdi);
        // Rounds 0 and 1 use the original flag scheme. Rounds 2 and 3 follow the change, when a
        // default flag remembered from the earlier rounds would be wrong.
        for (int round = 0; round < 4; ++round) {
            if (round == 2) {
                f.meta(V::METALATITUDE)->setQFSet(QELQualityFlagSet::WOD);
                // If both schemes had the same default flag, the rounds after the change would
                // prove nothing.
                ASSERT_NE(f.meta(V::METALATITUDE)->defaultQfVal(),
                          QELQualityFlagSet(QELQualityFlagSet::QEL).defaultQfVal(false));
            }
            QELStation unused(&f.handle, 16);
            unused.initializeMetaVars();
            f.station.initializeMetaVars();
            EXPECT_EQ(image(f.station), image(unused)) << cdi << round;
            // Every meta variable gets a value and a flag, so one that the next reset skips is
            // noticed.
            for (int i = 0; i < f.fake->metaVarCount(); ++i) {
                if (f.fake->metaVar(i)->isNumeric())
                    f.station.setMetaValue(i, 7.0 + round, '4');
                else
                    f.station.setMetaValue(i, QString("t%1").arg(round), '4');
            }
            f.station.setStationQfValue('4');
            // Confirms that the filling changed the image; otherwise the equality checked in the
            // next round would be empty.
            EXPECT_NE(image(f.station), image(unused)) << cdi << round;
        }
        EXPECT_EQ(f.station.metaStringValue(V::CRUISEID), "t3");
        f.station.initializeMetaVars();
        EXPECT_EQ(f.station.metaLatitude(), miss);
        EXPECT_EQ(f.station.metaStringValue(V::CRUISEID), "");
        // The default flag must be that of the scheme set in round 2, not the one the station
        // started with.
        EXPECT_EQ(f.station.implementation()->metaFlag(f.meta(V::METALATITUDE)),
                  f.meta(V::METALATITUDE)->defaultQfVal());
    }
}
