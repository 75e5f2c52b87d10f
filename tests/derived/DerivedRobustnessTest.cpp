/*
 * Feeds random kinds, inputs and parameters to derived variables for 1000 rounds. A round draws
 * its values, passes them through the static helpers, tries to build a variable and then reads the
 * live variables on two stations. Most of what is tested is that the calls return at all; beyond
 * that, reading must give a data pointer and no infinite value. The variables of several rounds
 * stay alive together, so a later one can take an earlier one as input.
 */
#include "derived/RDrvdVariable.h"

#include "DerivedFixture.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

using namespace derived;
using D = DRVDVART::VarType;

// Parameters as a damaged or hostile view file might give them: every kind, any ids and numbers.
TEST(DerivedRobustness, RandomKindsInputsAndParametersNeverCrash)
{
    DerivedCollection c;
    const QString dir = c.dir.path() + "/";
    const QString history = writeHistory(dir + "h.his", 230.0);
    // The columns mix ordinary values with missing ones and with values outside the accepted
    // windows, such as a depth of -200 or a temperature of 95. The texts include an empty and a
    // repeated one.
    const int cast = c.appendStation({{{-200, 0, 10, 500, 2000, 13000}},
                                      {{0, 5, 10, 500, 2000, 13000}, "014901"},
                                      {{20, 15, -5, 4, 2, 95}},
                                      {{35, 34, 50, 34.8, 34.7, 0}},
                                      {{250, 0, 1200, 180, miss, 200}},
                                      {{1, 2, -1, 0.01, 0.001, 200}},
                                      {{2, 3, 1, 0.5, miss, 0}},
                                      {{1000, 1, 100001, 0, 50, -5}}},
                                     6, Position(), {"a", "b", "", "c", "a", "z"});
    // One sample without position or date: there is no neighbour to interpolate or differentiate
    // with, and no latitude for converting depth.
    const int single = c.appendStation({{{5}}, {{5}}, {{10}}, {{35}}}, 1, {miss, miss, miss});

    // Reads the declared values at run time, so a kind added to the enum is drawn here without a
    // change to the test.
    const QMetaEnum meta = QMetaEnum::fromType<DRVDVART::VarType>();
    std::vector<int> kinds;
    for (int i = 0; i < meta.keyCount(); ++i)
        kinds.push_back(meta.value(i));
    // Added as bare numbers whether or not the enum declares them, as a stored kind number may be
    // anything.
    kinds.insert(kinds.end(), {-7, 34, 77, 139, 199, 201, 5000});
    // The kinds that compute values.
    const std::vector<int> computed
        = {0,  1,  2,  5,  6,  7,  8,  9,  12, 13, 14, 15, 16, 24, 25, 26, 27, 28, 29, 30, 31, 32,  33, 40,
           41, 42, 43, 44, 45, 46, 48, 49, 51, 61, 63, 64, 65, 66, 67, 68, 74, 80, 81, 82, 83, 143, 145};
    const std::vector<int> ids
        = {QEL::missINT32, -3,    -1,    0,     1,     2,     3,      4,      5,      6,      7, 8, 9, 10,
           31999,          32000, 32001, 32002, 32003, 32004, 100000, 100001, 200000, INT_MAX};
    // Small numbers reach the real choices, while the extremes expose unchecked indexing and
    // integer overflow.
    const std::vector<int> ints = {QEL::missINT32, INT_MIN, -1, 0, 1, 2, 3, 4, 9, 10, 11, 12, 100, INT_MAX};
    // NaN compares false with both ends of a range, so a test for "outside" lets it through. The
    // very large values do not fit an integer when converted.
    const std::vector<double> reals = {0,
                                       1,
                                       -1,
                                       35,
                                       1000,
                                       1e10,
                                       -1e10,
                                       2e10,
                                       3e10,
                                       1e300,
                                       -1e300,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
    // The usable history is listed twice and so is drawn two times in ten. The rest are missing
    // files, directories, a file used as a directory, and expressions.
    const QVector<QString> texts = {"",
                                    history,
                                    history,
                                    dir,
                                    dir + "missing.his",
                                    "../../etc/",
                                    "/",
                                    dir + "h.his/x",
                                    "#1 #2 / %t +",
                                    "%H #3 * #1 max"};

    const QMap<int, int> roleVars = {{KVPressure, Pressure}, {KVDepth, Depth},   {KVTemperature, Temperature},
                                     {KVSalinity, Salinity}, {KVOxygen, Oxygen}, {KVCFC11, Cfc11},
                                     {KVCH4, Ch4},           {KVSF6, Sf6}};
    // The fixed seed gives the same sequence of numbers in each run, so a failure can be repeated.
    // An added or removed draw changes the rounds after it.
    std::mt19937 random(2022);
    // The list must not be empty, since the index is a remainder by its size.
    const auto pick = [&random](const auto& list) { return list[random() % list.size()]; };
    for (int round = 0; round < 1000; ++round) {
        // Half of the draws come from the kinds that compute, which would otherwise be rare.
        const D kind = static_cast<D>(random() % 2 ? pick(kinds) : pick(computed));
        QVector<int> inputs, iParams;
        QVector<double> fParams;
        QVector<QString> sParams;
        for (int k = int(random() % 6); k > 0; --k)
            iParams.append(pick(ints));
        // Half of the rounds give the inputs the kind expects, so that most computations run.
        QVector<int> roles;
        // The integer parameters have to be drawn before this, because the expected roles may
        // depend on them. A role without an entry in roleVars gets a random id.
        if (RDrvdVariable::inputRoles(kind, iParams, roles) && random() % 2 == 0)
            for (int role : roles)
                inputs.append(roleVars.value(role, pick(ids)));
        // Up to seven more ids follow the expected inputs, or stand alone when those were not
        // given.
        for (int k = int(random() % 8); k > 0; --k)
            inputs.append(pick(ids));
        for (int k = int(random() % 5); k > 0; --k)
            fParams.append(pick(reals));
        for (int k = int(random() % 3); k > 0; --k)
            sParams.append(pick(texts));

        // Validation gets a copy because it may change the list; the variable below is still built
        // from the unchecked inputs.
        QVector<int> checked = inputs;
        RDrvdVariable::validateInputVars(c.coll.get(), kind, iParams, checked, random() % 2 == 0,
                                         random() % 2 ? c.coll.get() : nullptr);
        QStringList refPrompts, keyPrompts, listPrompts;
        QList<int> l1, l2;
        QList<double> defaults;
        RDrvdVariable::getQueryStrings(kind, nullptr, &l1, &l2, &defaults, &refPrompts, &keyPrompts, &listPrompts);

        // A few live variables at a time, so that derived inputs often name one of them.
        if (c.set.size() >= 6)
            c.set.clear(false);
        // A null result means that the combination was refused, which is a valid outcome and ends
        // the round.
        RDrvdVariable* var = c.make(kind, inputs, iParams, fParams, sParams);
        if (!var)
            continue;
        // The copy is invalidated and destroyed within the round, and the original must still be
        // readable after that.
        RDrvdVariable copy(*var, nullptr);
        copy.setInvalid();
        for (int id : {cast, single}) {
            RStation station(c.coll.get(), 4);
            ASSERT_EQ(station.readData(id), QEL::NoErr);
            // Reads the older variables again too, not just the new one.
            for (RDrvdVariable* v : c.set.varPtrList()) {
                const bool filtered = random() % 2 == 0;
                const double* values = station.data(v, filtered);
                ASSERT_NE(values, nullptr);
                // NaN passes this check; only infinite results fail.
                for (int i = 0; i < station.sampleCount(); ++i)
                    EXPECT_FALSE(std::isinf(values[i])) << v->drvdType();
                station.qfData(v);
            }
        }
    }
}
