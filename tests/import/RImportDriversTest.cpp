/*
 * Pins the table of import formats and the look-ups that work on it. The first test compares
 * Driver::table row by row with a written-out copy and collects ids, commands, batch names and
 * file types in sets, so that a value claimed twice shows up. The second asks the look-up
 * functions by batch name, file name and menu command, with unknown input expected to give -1. The
 * third checks which actions carry which capability bit. A format that is added, moved or changed
 * in the table needs the same change in these expectations.
 */
#include "import/RImportDrivers.h"

#include "collection/QELCollection.h"
#include "util/RFileType.h"

#include <QSet>

#include <gtest/gtest.h>

#include <iterator>

namespace {

using Driver = RImporter::ImportDriver;

// Null entries of the batchNames array are skipped, so a driver without names gives an empty list.
// The order of the array is kept, which matters because the caller compares the joined names.
QStringList batchNamesOf(const Driver& driver)
{
    QStringList names;
    for (const char* name : driver.batchNames)
        if (name)
            names << QString::fromLatin1(name);
    return names;
}

// Probes the type values 0 to 63 in rising order. The result is therefore sorted by enum value,
// and the expected lists of the rows have to be written in that order too. A type numbered 64 or
// higher would go unnoticed here.
QList<RFileType::Type> fileTypesOf(const Driver& driver)
{
    QList<RFileType::Type> types;
    for (int t = 0; t < 64; ++t)
        if (driver.takesFileType(RFileType::Type(t)))
            types << RFileType::Type(t);
    return types;
}

} // namespace

// Each format as one row: its command, the names a command file gives it, the template of its
// variable order, the file kinds it takes and the data type of the open collections it imports
// into. Nothing is claimed by two rows.
TEST(RImportDrivers, EveryFormatIsOneRow)
{
    // The rows stand in the order of Driver::table, because the loop below pairs them by index.
    const struct
    {
        RImporter::ImportActionID id;
        int menuCommand;
        const char* batchNames;
        int orderTemplate;
        QList<RFileType::Type> fileTypes;
        // Rows that leave this out expect -1, that is, no fixed data type.
        int dataType = -1;
    } rows[] = {
        {RImporter::ArgoProfileAction, 121, "ARGOPROFILES", -1, {}, QELCollection::Profiles},
        {RImporter::ArgoTrajectoryAction, 122, "ARGOTRAJECTORIES", -1, {}, QELCollection::TimeSeries},
        {RImporter::CoraAction, 126, "CORA", -1, {}, QELCollection::Profiles},
        {RImporter::GtsppAction, 123, "GTSPP", -1, {}, QELCollection::Profiles},
        {RImporter::GocdAction, 134, "GOCD", -1, {}, QELCollection::Profiles},
        {RImporter::GosudAction, 133, "GOSUD", -1, {}, QELCollection::Profiles},
        {RImporter::MedatlasAction, 124, "MEDATLAS MEDATLASPROFILES MEDATLASTIMESERIES MEDATLASSEDIMENTTRAP", -1, {},
         QELCollection::Profiles},
        {RImporter::WodAction, 132, "WORLDOCEANDATABASE", -1, {}, QELCollection::Profiles},
        {RImporter::CollectionAction, 125, "", -1, {}},
        {RImporter::SeaDataNetAction, 127, "", -1, {}},
        {RImporter::SeabirdAction, 128, "", -1, {RFileType::CNV}},
        {RImporter::SpreadsheetAction, 129, "", -1, {RFileType::CSV, RFileType::TXT}},
        {RImporter::WhpBottleAction, 130, "", 18, {RFileType::WHP_BOTTLE}, QELCollection::Profiles},
        {RImporter::WhpCtdAction, 131, "", 19, {RFileType::WHP_CTD}, QELCollection::Profiles},
        {RImporter::ListingAction, 0, "", -1, {RFileType::O4X}},
        {RImporter::NetCdfAction, 0, "", -1, {}},
    };
    // Has to be fatal: the loop indexes both arrays with the same i and would read past the end of
    // a shorter table.
    ASSERT_EQ(size_t(Driver::rowCount), std::size(rows));
    QSet<int> ids, commands, types;
    QSet<QString> names;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Driver& driver = Driver::table[i];
        const auto& row = rows[i];
        SCOPED_TRACE(driver.formatName);
        EXPECT_EQ(driver.id, row.id);
        // Compares addresses, so the look-up must hand out the table row itself and not an equal
        // copy.
        EXPECT_EQ(RImporter::importDriver(row.id), &driver);
        EXPECT_EQ(driver.menuCommand, row.menuCommand);
        EXPECT_EQ(batchNamesOf(driver).join(QLatin1Char(' ')), QLatin1String(row.batchNames));
        EXPECT_EQ(driver.orderTemplate, row.orderTemplate);
        EXPECT_EQ(fileTypesOf(driver), row.fileTypes);
        EXPECT_EQ(driver.dataType, row.dataType);

        EXPECT_FALSE(ids.contains(driver.id));
        ids.insert(driver.id);
        // Command 0 is shared by the listing and the netCDF rows, so only commands other than 0
        // have to be unique.
        if (driver.menuCommand) {
            EXPECT_FALSE(commands.contains(driver.menuCommand));
            commands.insert(driver.menuCommand);
        }
        for (const QString& name : batchNamesOf(driver)) {
            EXPECT_FALSE(name.isEmpty());
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
        }
        for (RFileType::Type type : fileTypesOf(driver)) {
            EXPECT_FALSE(types.contains(type)) << int(type);
            types.insert(type);
        }
        // The formats a command starts have a name and a file dialog.
        if (driver.menuCommand) {
            EXPECT_STRNE(driver.formatName, "");
            EXPECT_STRNE(driver.filter, "");
        }
    }
}

// The answers the batch names, the file kinds and the menu commands gave before they were rows.
TEST(RImportDrivers, LookUpsByNameFileAndCommand)
{
    // Names match exactly and with their case: "CORA" gives 126, "cora" gives -1. The four
    // MEDATLAS names lead to the one action 124.
    const struct
    {
        const char* name;
        int action;
    } names[] = {{"ARGOPROFILES", 121},
                 {"ARGOTRAJECTORIES", 122},
                 {"CORA", 126},
                 {"GTSPP", 123},
                 {"GOCD", 134},
                 {"GOSUD", 133},
                 {"MEDATLAS", 124},
                 {"MEDATLASPROFILES", 124},
                 {"MEDATLASTIMESERIES", 124},
                 {"MEDATLASSEDIMENTTRAP", 124},
                 {"WORLDOCEANDATABASE", 132},
                 {"", -1},
                 {"cora", -1},
                 {"MEDATLASBOTTLE", -1},
                 {"MEDATLASCTD", -1},
                 {"Seabird", -1},
                 {"QEL", -1},
                 {"WOD", -1}};
    for (const auto& c : names)
        EXPECT_EQ(RImporter::importActionForBatchName(QString::fromLatin1(c.name)), c.action) << c.name;
    // One name per format in table order, so MEDATLAS appears once although four names are
    // accepted for it.
    EXPECT_EQ(RImporter::batchFormatNames(),
              QStringList({"ARGOPROFILES", "ARGOTRAJECTORIES", "CORA", "GTSPP", "GOCD", "GOSUD", "MEDATLAS",
                           "WORLDOCEANDATABASE"}));

    // Case does not matter in file names. An unknown or absent suffix falls back to the
    // spreadsheet import 129, and the endings _hy1.csv and _ct1.csv win over plain .csv. A further
    // .gz or .zip suffix gives -1, even after a name that would be taken without it.
    const struct
    {
        const char* file;
        int action;
    } files[] = {{"a.cnv", 128},       {"A.CNV", 128}, {"a.txt", 129},     {"a.unknownsuffix", 129},
                 {"README", 129},      {"a.csv", 129}, {"a_hy1.csv", 130}, {"A_HY1.CSV", 130},
                 {"a_ct1.csv", 131},   {"a.o4x", 136}, {"A.O4X", 136},     {"a.qel", -1},
                 {"a.var", -1},        {"a.nc", -1},   {"a.zip", -1},      {"a.cnv.gz", -1},
                 {"a.tar.gz", -1},     {"a.cmd", -1},  {"a.lst", -1},      {"a.xml", -1},
                 {"a_ct1.csv.zip", -1}};
    for (const auto& c : files)
        EXPECT_EQ(RImporter::importActionForFileType(RFileType(QString::fromLatin1(c.file))), c.action) << c.file;

    // The range runs past both ends of 121 to 134, so a command just outside, such as 120 or 135,
    // is checked to be refused.
    for (int command = 100; command < 160; ++command) {
        const bool imports = command >= 121 && command <= 134;
        EXPECT_EQ(RImporter::importActionForMenuCommand(command), imports ? command : -1) << command;
        EXPECT_EQ(RImporter::importMenuCommands().contains(command), imports) << command;
    }
}

// The steps of a run that only some formats take, as each format's row says.
TEST(RImportDrivers, CapabilitiesOfTheFormats)
{
    using R = RImporter;
    const struct
    {
        R::Capability capability;
        QList<int> actions;
    } cases[] = {
        {R::PreprocessesFiles, {R::SeaDataNetAction}},
        {R::IndentedFileMessages, {R::SeaDataNetAction}},
        {R::KeepsAnalysisLog, {R::SeaDataNetAction}},
        {R::TargetNamedByVariable, {R::SeaDataNetAction}},
        {R::CountsMissingCdi, {R::SeaDataNetAction}},
        {R::SingleFileNamesTarget, {R::SpreadsheetAction, R::WhpBottleAction, R::ListingAction}},
        {R::DepthsFromPressures, {R::CoraAction}},
        {R::TakesIsoTimes, {R::CollectionAction}},
    };
    // Walks through the actions 0 to 140 for each capability, so a format that gains a bit it is
    // not listed for fails as well as one that loses it.
    for (const auto& c : cases)
        for (int action = 0; action <= 140; ++action) {
            // Null for an action without a row, which counts as not having the capability.
            const Driver* driver = R::importDriver(action);
            const bool has = driver && (driver->capabilities & c.capability) != 0;
            EXPECT_EQ(has, c.actions.contains(action)) << "capability " << c.capability << ", action " << action;
        }
    // The window is null here: asking for a capability must work without one.
    RImporter cora(nullptr, R::CoraAction);
    EXPECT_TRUE(cora.hasCapability(R::DepthsFromPressures));
    EXPECT_FALSE(cora.hasCapability(R::TakesIsoTimes));
    RImporter none(nullptr, 135);
    EXPECT_FALSE(none.hasCapability(R::DepthsFromPressures));
}
