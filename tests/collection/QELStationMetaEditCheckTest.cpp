/*
 * Compares the static check of a metadata edit with the edit itself. Each case builds a fresh
 * station over fake storage, asks checkMetaValue for a verdict, then runs updateMetaValue with the
 * same arguments and expects it to succeed exactly when the verdict was "applied". A second test
 * covers variables the check must refuse outright.
 */
#include "collection/QELCollection.h"
#include "collection/QELStation.h"

#include "TestCollections.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
using V = QELVariable;
using Check = QELStation::MetaEditCheck;

// A station of the standard meta variables with a number in each numeric one.
struct MetaStation
{
    MetaStation()
        : fake(new testcoll::FakeStorage(testcoll::stationMetaVars(), {{"Depth", "m", V::BASIC, 1, V::FLOAT}}))
    {
        handle.setCollection(fake);
        // The stored record must be complete and handed to the storage before readData loads it as
        // station 0. Its values are the old texts of the cases below, such as 12.25 for "12.250".
        testcoll::StoredStation s;
        s.sampleCount = 1;
        s.meta = {{V::METALONGITUDE, 329.5}, {V::METALATITUDE, 12.25}, {V::METAYEAR, 2020}, {V::METAMONTH, 3},
                  {V::METADAY, 1},           {V::METAHOUR, 12},        {V::METAMINUTE, 30}, {V::METASECOND, 15}};
        s.metaTexts = {{V::METACRUISE, "CR01"}};
        s.data[0].values = {10};
        fake->stored = {s};
        station = std::make_unique<QELStation>(&handle, 4);
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_EQ(station->readData(0), QEL::NoErr);
    }
    QELCollection handle;
    testcoll::FakeStorage* fake;
    // Declared after handle, whose address it was given, so it is destroyed first.
    std::unique_ptr<QELStation> station;
};

} // namespace

// The check tells in advance what the edit does: it applies exactly the edits the check calls
// applied, and tells a rejected text from one that only changes nothing.
TEST(QELStationMetaEditCheck, AgreesWithTheEditItself)
{
    struct
    {
        V::VarType type;
        const char* newText;
        const char* oldText;
        // The old flag is '1' in all cases, so '4' is a change by itself and the edit applies even
        // with the same text. A new flag does not rescue an invalid text: "95" is rejected as a
        // latitude with either flag.
        char newFlag;
        // Longitudes compare modulo 360: "-30.5" equals the stored 329.5 and changes nothing,
        // while "-10" means 350 and is applied. "361" and "-361" are rejected rather than wrapped.
        Check expected;
    } cases[] = {
        {V::METALATITUDE, "95", "12.250", '1', Check::MetaEditRejected},
        {V::METALATITUDE, "95", "12.250", '4', Check::MetaEditRejected},
        {V::METALATITUDE, "abc", "12.250", '1', Check::MetaEditRejected},
        {V::METALATITUDE, "", "12.250", '4', Check::MetaEditRejected},
        {V::METALATITUDE, "-90", "12.250", '1', Check::MetaEditApplied},
        {V::METALATITUDE, "12.250", "12.250", '4', Check::MetaEditApplied},
        {V::METALATITUDE, "12.250", "12.250", '1', Check::MetaEditUnchanged},
        // The same number in another form changes nothing.
        {V::METALATITUDE, "12.25", "12.250", '1', Check::MetaEditUnchanged},
        {V::METALONGITUDE, "-10", "329.500", '1', Check::MetaEditApplied},
        {V::METALONGITUDE, "-30.5", "329.500", '1', Check::MetaEditUnchanged},
        {V::METALONGITUDE, "361", "329.500", '1', Check::MetaEditRejected},
        {V::METALONGITUDE, "-361", "329.500", '1', Check::MetaEditRejected},
        {V::METAYEAR, "99999", "2020", '1', Check::MetaEditApplied},
        {V::METAMONTH, "13", "3", '1', Check::MetaEditRejected},
        {V::METADAY, "0", "1", '1', Check::MetaEditRejected},
        {V::METAHOUR, "24", "12", '1', Check::MetaEditRejected},
        {V::METAMINUTE, "59", "30", '1', Check::MetaEditApplied},
        {V::METASECOND, "60", "15.0", '1', Check::MetaEditRejected},
        {V::METASECOND, "59.9", "15.0", '1', Check::MetaEditApplied},
        {V::METACRUISE, "", "CR01", '1', Check::MetaEditApplied},
        {V::METACRUISE, "CR01", "CR01", '1', Check::MetaEditUnchanged},
    };
    for (const auto& c : cases) {
        // A new station for each case, since an applied edit alters it and would spoil the old
        // values expected by the next case.
        MetaStation f;
        const V* v = f.fake->meta(c.type);
        const QString label = v->nameLabel(false) + " " + c.newText;
        EXPECT_EQ(QELStation::checkMetaValue(v, c.newText, c.oldText, c.newFlag, '1'), c.expected)
            << label.toStdString();
        QString record;
        // The edit returns only true or false, and false covers both rejected and unchanged. Only
        // the check tells those two apart.
        EXPECT_EQ(f.station->updateMetaValue(v, c.newText, c.oldText, c.newFlag, '1', record, 1),
                  c.expected == Check::MetaEditApplied)
            << label.toStdString();
    }
}

TEST(QELStationMetaEditCheck, RejectsWhatIsNoMetaVariable)
{
    // An ordinary data variable is a valid object but no meta variable, so it is rejected even
    // though "1" would be a plausible number. A null variable gets the same verdict.
    const V data("Depth", "m", 1, QELQualityFlagSet::QEL, V::BASIC, V::FLOAT, 4);
    EXPECT_EQ(QELStation::checkMetaValue(&data, "1", "2", '1', '1'), Check::MetaEditRejected);
    EXPECT_EQ(QELStation::checkMetaValue(nullptr, "1", "2", '1', '1'), Check::MetaEditRejected);
}
