/*
 * Checks RKeyVarInfo, which links key variable roles and free labels to data variable ids. An id
 * comes from the "Key Variables" group of a settings file or, failing that, from a callback that
 * stands in for asking the user. Stored ids from 0 up name a variable, -1 means unknown and -2 not
 * available; a look-up answers both negative ones with QEL::missINT32. Most tests prepare the
 * file, use an info object inside a block, and inspect the file after the block has ended.
 */
#include "collops/RKeyVarInfo.h"

#include "util/QEL.h"
#include "util/RConfig.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// Valid ids are 0 to 9, so the count itself serves as the first id out of range.
constexpr int dataVarCount = 10;
constexpr int leaveId = 999; // the callback does not touch the id

QByteArray readBytes(const QString& path)
{
    // A file that cannot be opened gives the same empty result as an empty file.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A callback that answers as the identification dialog would, and counts the questions.
struct Identifier
{
    bool answer = false;
    int setId = leaveId;
    int asked = 0;
    QString lastLabel;

    // The callback keeps a pointer to this object, so the Identifier must outlive each look-up
    // that uses it.
    RKeyVarInfo::IdentifyCallback callback()
    {
        return RKeyVarInfo::IdentifyCallback([this](const QString label, int* id) {
            ++asked;
            lastLabel = label;
            if (setId != leaveId)
                *id = setId;
            return answer;
        });
    }
};

class RKeyVarInfoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("settings"));
    }
    std::unique_ptr<RKeyVarInfo> open() { return std::make_unique<RKeyVarInfo>(path, dataVarCount); }
    QString entry(const QString& key)
    {
        RConfig config(path, nullptr, QStringLiteral("Key Variables"));
        return config.getEntry(key, QStringLiteral("<none>"));
    }

    QTemporaryDir dir;
    QString path;
};

TEST(RKeyVarInfoCatalogue, LabelsOfEveryRun)
{
    const struct
    {
        KeyVarID id;
        const char* label;
    } cases[] = {
        {KVNumerator, "Numerator"},
        {KVTimeVariable, "Time Variable"},
        {KVOutputPressure, "Variable with output pressure values"},
        {KVConservativeTemperature, "Conservative Temperature [degC]"},
        {KVPressure, "Pressure in Water Column [db]"},
        {KVPotTemperature, "Pot. Temperature [degC] (any ref.)"},
        {KVOxygen, "Oxygen [~$m~#mol/kg]"},
        {KVCH4, "CH4 [nmol/kg]"},
        {KVOxygenPerLitre, "Oxygen [ml/l]"},
        {KVCH4PerLitre, "CH4 [nmol/l]"},
        {KVFCO2, "CO~_2 Fugacity fCO2 [~$m~#Atm]"},
        {KVInputTemperature, "Variable with fCO2, pCO2 or pH input temperature values"},
        {KVConductivity, "Conductivity [mS/cm]"},
        {static_cast<KeyVarID>(-101), ""},
        {static_cast<KeyVarID>(-93), ""},
        {static_cast<KeyVarID>(-51), ""},
        {static_cast<KeyVarID>(-46), ""},
        {static_cast<KeyVarID>(-1), ""},
        {static_cast<KeyVarID>(38), ""},
    };
    // The ids with empty labels lie just outside the three runs of roles: -101 and -93, -51 and
    // -46, -1 and 38.
    for (const auto& c : cases)
        EXPECT_EQ(RKeyVarInfo::label(c.id), QString::fromLatin1(c.label)) << c.id;

    // Three runs without gaps, every label distinct.
    std::map<QString, int> seen;
    for (const auto& run : {std::pair {-100, -94}, std::pair {-50, -47}, std::pair {0, 37}})
        for (int v = run.first; v <= run.second; ++v) {
            const QString text = RKeyVarInfo::label(static_cast<KeyVarID>(v));
            EXPECT_FALSE(text.isEmpty()) << v;
            // emplace reports false for a label already seen. Labels are the keys in the file, so
            // two roles with one label would share an entry.
            EXPECT_TRUE(seen.emplace(text, v).second) << v;
        }
    // 7 + 4 + 38 roles.
    EXPECT_EQ(seen.size(), 49u);
}

TEST_F(RKeyVarInfoTest, NewInfoWithoutGroupIsUnknownAndWritesNothing)
{
    {
        auto info = open();
        EXPECT_EQ(info->init(), 49);
        EXPECT_EQ(info->load(), 0);
        const RKeyVarInfo::KeyVarMap all = info->keyVarIDMap();
        EXPECT_EQ(all.size(), 49);
        for (int value : all)
            EXPECT_EQ(value, -1);
        EXPECT_TRUE(info->associatedVarIdsByKeyvarIds().isEmpty());
        // With an empty callback nobody can be asked, and an unknown role simply yields the
        // missing value.
        EXPECT_EQ(info->varID(KVPressure, RKeyVarInfo::IdentifyCallback()), QEL::missINT32);
        EXPECT_EQ(info->save(), 0);
    }
    // An unchanged info does not even create the file.
    EXPECT_FALSE(QFile::exists(path));
}

// Every entry saved comes back byte for byte; other groups and labels outside the catalogue
// pass through untouched, roles of one session are not written.
TEST_F(RKeyVarInfoTest, SaveLoadRoundTripIsByteExact)
{
    // Holds a foreign group, a label outside the catalogue, a role with a negative id, and older
    // labels for oxygen and salinity.
    writeFile(path,
               "[Good Coverage]\nMaxGap = 250\n"
               "[Key Variables]\nMy Tracer [units] = 7\nNumerator = 4\nTemperature [degC] = -2\n"
               "Oxygen [umol/kg] = 5\nSalinity [psu] = 6\n");
    {
        auto info = open();
        Identifier who;
        who.answer = true;
        who.setId = 3;
        EXPECT_EQ(info->varID(KVPressure, who.callback()), 3);
        who.setId = 9;
        EXPECT_EQ(info->varID(KVAbsoluteSalinity, who.callback()), 9);
        // Oxygen and salinity are found under their older labels, so the callback is not asked and
        // the count stays at 2.
        EXPECT_EQ(info->varID(KVOxygen, who.callback()), 5);
        EXPECT_EQ(info->varID(KVSalinity, who.callback()), 6);
        EXPECT_EQ(who.asked, 2);
        // 49 - 11 negative roles, and the 3 labels outside the catalogue that were loaded.
        EXPECT_EQ(info->save(), 38 + 3);
    }

    // The map sorts by label, which is also the order of the entries in the saved file, so walking
    // through it gives the expected text.
    std::map<QString, QString> expected
        = {{"My Tracer [units]", "7"}, {"Numerator", "4"}, {"Oxygen [umol/kg]", "5"}, {"Salinity [psu]", "6"}};
    // Roles from 0 up are all written, those without a variable as -1.
    for (int v = 0; v <= 37; ++v)
        expected[RKeyVarInfo::label(static_cast<KeyVarID>(v))] = "-1";
    // The id 9 given to KVAbsoluteSalinity is absent here: it is a role with a negative id and
    // lasts for the session.
    expected["Pressure in Water Column [db]"] = "3";
    expected["Temperature [degC]"] = "-2";
    expected["Oxygen [~$m~#mol/kg]"] = "5";
    expected["Practical Salinity [psu]"] = "6";
    // A blank line precedes each group, the first one included.
    QByteArray text = "\n[Good Coverage]\nMaxGap = 250\n\n[Key Variables]\n";
    for (const auto& e : expected)
        text += (e.first + " = " + e.second + "\n").toLatin1();
    const QByteArray saved = readBytes(path);
    EXPECT_EQ(saved, text);

    // Loading the saved file and saving it again changes no byte.
    {
        auto info = open();
        // One more than was written above: Numerator is not among the entries saved, but it
        // remained in the file and is read again.
        EXPECT_EQ(info->load(), 38 + 4);
        // Sets the id already stored, so the saved content has to stay the same.
        info->setVarID(KVPressure, 3);
        info->save();
    }
    EXPECT_EQ(readBytes(path), saved);
}

TEST_F(RKeyVarInfoTest, IdentificationAskedOnceAndRemembered)
{
    const QString oxygen = RKeyVarInfo::label(KVOxygen);
    // An id is remembered when it is a variable or -2; with -1 or an untouched id the second
    // look-up asks again. Id 10 is remembered for the session and returned, yet not written,
    // because just 0 to 9 exist.
    const struct
    {
        const char* name;
        bool answer;
        int setId;
        int first; // first answer of varID
        int asked; // questions after two look-ups
        const char* file; // entry written, "<none>" when not written
    } cases[] = {
        {"chosen", true, 4, 4, 1, "4"},
        {"not available", false, -2, QEL::missINT32, 1, "-2"},
        {"batch mode leaves the id", false, leaveId, QEL::missINT32, 2, "<none>"},
        {"cancelled", false, -1, QEL::missINT32, 2, "<none>"},
        {"chosen without an id", true, leaveId, QEL::missINT32, 2, "<none>"},
        {"id beyond the variables", true, dataVarCount, dataVarCount, 1, "<none>"},
    };
    for (const auto& c : cases) {
        // Each case starts without stored answers, otherwise the one before would be found.
        QFile::remove(path);
        Identifier who;
        who.answer = c.answer;
        who.setId = c.setId;
        {
            auto info = open();
            EXPECT_EQ(info->varID(KVOxygen, who.callback()), c.first) << c.name;
            // Looks up by label what was first looked up by role; both must reach the same
            // remembered answer.
            EXPECT_EQ(info->varID(oxygen, who.callback()), c.first) << c.name;
            EXPECT_EQ(who.asked, c.asked) << c.name;
            EXPECT_EQ(who.lastLabel, oxygen) << c.name;
        }
        EXPECT_EQ(entry(oxygen), QString::fromLatin1(c.file)) << c.name;
    }
}

TEST_F(RKeyVarInfoTest, GenericRolesAndOutputsAreNotKept)
{
    Identifier who;
    who.answer = true;
    who.setId = 2;
    {
        auto info = open();
        EXPECT_EQ(info->varID(KVNumerator, who.callback()), 2);
        EXPECT_EQ(info->varID(KVNumerator, who.callback()), 2);
        // A generic role such as Numerator can mean another variable each time, so it is asked for
        // again and leaves the info unmodified.
        EXPECT_EQ(who.asked, 2);
        EXPECT_FALSE(info->isModified());

        EXPECT_EQ(info->varID(KVConservativeTemperature, who.callback()), 2);
        EXPECT_EQ(info->varID(KVConservativeTemperature, who.callback()), 2);
        // An output role is asked for once and kept in the map, but the file does not receive it.
        EXPECT_EQ(who.asked, 3);
        EXPECT_EQ(info->keyVarIDMap().value(KVConservativeTemperature), 2);

        // Labels outside the catalogue are remembered like key variables.
        EXPECT_EQ(info->varID(QStringLiteral("Macro Input [x]"), who.callback()), 2);
        EXPECT_EQ(info->varID(QStringLiteral("Macro Input [x]"), who.callback()), 2);
        EXPECT_EQ(who.asked, 4);
        // A value outside the catalogue is nobody's role.
        EXPECT_EQ(info->varID(static_cast<KeyVarID>(-60), who.callback()), QEL::missINT32);
        // The callback would have answered 2, so the missing value and the unchanged count show
        // that it was not called.
        EXPECT_EQ(who.asked, 4);
    }
    EXPECT_EQ(entry(QStringLiteral("Numerator")), QStringLiteral("<none>"));
    EXPECT_EQ(entry(RKeyVarInfo::label(KVConservativeTemperature)), QStringLiteral("<none>"));
    EXPECT_EQ(entry(QStringLiteral("Macro Input [x]")), QStringLiteral("2"));
}

TEST_F(RKeyVarInfoTest, StoredAnswersAndAlternativeLabels)
{
    // The primary label is tried first, then the older ones from the newest on. An alternative of
    // -1 is passed over, whereas -2 ends the search as an answer. An id found under an older label
    // is copied to the primary entry; one found under the primary label changes nothing.
    const struct
    {
        const char* name;
        const char* stored; // group text
        KeyVarID key;
        int expected;
        int asked;
        const char* primary; // primary entry after save, "<none>" when nothing was saved
    } cases[] = {
        {"not available", "Temperature [degC] = -2\n", KVTemperature, QEL::missINT32, 0, "<none>"},
        {"older label", "ALKALI [UMOL/KG] = 3\n", KVAlkalinity, 3, 0, "3"},
        {"newest alternative first", "TCARBN [UMOL/KG] = 1\nTCO~_2 [~$m~#mol/kg] = 2\n", KVTCO2, 2, 0, "2"},
        {"unknown alternative skipped", "OXYGEN [UMOL/KG] = 6\nOxygen [umol/kg] = -1\n", KVOxygen, 6, 0, "6"},
        {"alternative not available", "Depth [m] = -2\n", KVDepth, QEL::missINT32, 0, "-2"},
        {"primary wins", "Salinity [psu] = 1\nPractical Salinity [psu] = 8\n", KVSalinity, 8, 0, "<none>"},
        {"damaged value is no variable 0", "Practical Salinity [psu] = abc\n", KVSalinity, QEL::missINT32, 1, "<none>"},
    };
    for (const auto& c : cases) {
        writeFile(path, QByteArray("[Key Variables]\n") + c.stored);
        const QByteArray before = readBytes(path);
        // Left at its defaults it refuses and sets no id, so any id returned must come from the
        // file.
        Identifier who;
        {
            auto info = open();
            EXPECT_EQ(info->varID(c.key, who.callback()), c.expected) << c.name;
            // Cannot ask, so it repeats the result without raising the count. The damaged "abc"
            // thus stays at one question and is not taken for variable 0.
            EXPECT_EQ(info->varID(c.key, RKeyVarInfo::IdentifyCallback()), c.expected) << c.name;
        }
        EXPECT_EQ(who.asked, c.asked) << c.name;
        if (QByteArray(c.primary) == "<none>") {
            // Comparing the bytes shows that a look-up without a new answer does not rewrite the
            // file.
            EXPECT_EQ(readBytes(path), before) << c.name;
        } else {
            EXPECT_EQ(entry(RKeyVarInfo::label(c.key)), QString::fromLatin1(c.primary)) << c.name;
            // The older entry stays beside the primary one.
            const QString firstKey = QString::fromLatin1(c.stored).section(QStringLiteral(" = "), 0, 0);
            EXPECT_NE(entry(firstKey), QStringLiteral("<none>")) << c.name;
        }
    }
}

TEST_F(RKeyVarInfoTest, MapsAndReset)
{
    writeFile(path,
               "[Key Variables]\nPressure in Water Column [db] = 0\nDepth in Water Column [m] = -2\n"
               "Numerator = 5\nMy Tracer [units] = 7\n");
    {
        auto info = open();
        const RKeyVarInfo::KeyVarMap all = info->keyVarIDMap();
        EXPECT_EQ(all.size(), 49);
        EXPECT_EQ(all.value(KVPressure), 0);
        EXPECT_EQ(all.value(KVDepth), -2);
        EXPECT_EQ(all.value(KVNumerator), 5);
        EXPECT_EQ(all.value(KVTemperature), -1);
        const RKeyVarInfo::KeyVarMap known = info->associatedVarIdsByKeyvarIds();
        // Holds the roles whose id differs from -1, so -2 is included. The tracer is missing
        // because its label belongs to no role.
        EXPECT_EQ(known, (RKeyVarInfo::KeyVarMap {{KVNumerator, 5}, {KVPressure, 0}, {KVDepth, -2}}));

        info->reset();
        EXPECT_TRUE(info->associatedVarIdsByKeyvarIds().isEmpty());
        // The 38 roles from 0 up and the tracer, whose label is kept with the id -1.
        EXPECT_EQ(info->save(), 38 + 1);
    }
    EXPECT_EQ(entry(QStringLiteral("Pressure in Water Column [db]")), QStringLiteral("-1"));
    EXPECT_EQ(entry(QStringLiteral("Depth in Water Column [m]")), QStringLiteral("-1"));
    EXPECT_EQ(entry(QStringLiteral("My Tracer [units]")), QStringLiteral("-1"));
    // The reset clears Numerator in memory, but roles with negative ids are not written, so the
    // old entry survives in the file.
    EXPECT_EQ(entry(QStringLiteral("Numerator")), QStringLiteral("5"));
}

} // namespace
