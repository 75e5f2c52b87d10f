/*
 * Checks how an import reader turns the columns it found into the description of a collection, and
 * how files are grouped under such descriptions. Helpers create a reader with ready-made columns
 * and one optional primary variable; the reader then sorts meta from data columns, drops repeats
 * and puts fourteen mandatory meta variables in front. Files with the same primary variable share
 * a description that grows with what later files add. The reader builds its description once and
 * keeps it, so settings and columns have to be in place before the first request.
 */
#include "import/RFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "import/RImportVariable.h"
#include "util/RMessageList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ReaderTestSupport.h"
#include "TestCollections.h"

namespace {
using V = QELVariable;
using QF = QELQualityFlagSet;

// A description starts with these fourteen in this order, so the first meta column of the file's
// own gets index 14.
const char* const mandatoryLabels[] = {"Cruise",
                                       "Station",
                                       "Type",
                                       "Longitude [degrees_east]",
                                       "Latitude [degrees_north]",
                                       "Year",
                                       "Month",
                                       "Day",
                                       "Hour",
                                       "Minute",
                                       "Second",
                                       "Accession Number",
                                       "PrimaryVarMin",
                                       "PrimaryVarMax"};

// One column of an analysed file; METABASIC marks a meta column.
struct Column
{
    // A borrowed pointer: text built at run time has to outlive the call to analysed.
    const char* label;
    V::VarType type = V::BASIC;
};

// A reader whose analysis found the columns; primary is an index into them, -1 for none.
std::unique_ptr<TestReader> analysed(const std::vector<Column>& columns, int primary)
{
    auto reader = std::make_unique<TestReader>(nullptr, "/d/A.txt", QString());
    for (const Column& c : columns) {
        RImportVariable* v
            = reader->createImportVar(reader->importVariables().size(), c.label, 2, c.type, V::FLOAT, 4, QF::QEL, "");
        // primary counts down to the wanted column: 2 is tested as 2, 1, 0 and hits the third. A
        // start of -1 moves away from 0, so no primary variable is set.
        if (primary-- == 0)
            reader->primaryImportVar = v;
    }
    return reader;
}

QStringList labels(const QELVarPtrList& vars)
{
    QStringList list;
    for (const V* v : vars)
        list.append(v->fullLabel());
    return list;
}

// Readable in failure messages.
std::string text(const QStringList& list)
{
    return list.join(" | ").toStdString();
}

QStringList withMandatory(const QStringList& further)
{
    QStringList list;
    for (const char* label : mandatoryLabels)
        list.append(label);
    return list + further;
}
} // namespace

TEST(RFileReaderDescription, FilesAreGroupedByPrimaryVariable)
{
    const struct
    {
        const char* what;
        // Null stands for a file without a primary variable, which gets -1 and adds no
        // description.
        std::vector<const char*> primaries;
        bool newCollection;
        // Position in targets that each file is given. With new collections Depth, Pressure, Depth
        // give 0, 1, 0; with an open collection the files go to 0 whatever their primary variable.
        std::vector<int> indexes;
        int descriptions;
    } cases[] = {
        {"new collections", {"Depth [m]", "Pressure [dbar]", "Depth [m]"}, true, {0, 1, 0}, 2},
        {"an open collection", {"Depth [m]", "Pressure [dbar]", "Depth [m]"}, false, {0, 0, 0}, 1},
        {"letter case counts", {"depth [m]", "Depth [m]"}, true, {0, 1}, 2},
        {"no primary variable", {nullptr, "Depth [m]", nullptr}, true, {-1, 0, -1}, 1},
    };
    for (const auto& c : cases) {
        QList<QELCollectionInfo*> targets;
        int file = 0;
        for (const char* primary : c.primaries) {
            // Each file has a data column of its own after the primary one.
            const QByteArray own = "Var" + QByteArray::number(file) + " [x]";
            // The reader is gone after each round while targets lives on, so the descriptions in
            // the list belong to the caller, who deletes them at the end.
            const auto reader = primary ? analysed({{primary}, {own.constData()}}, 0) : analysed({{"T [c]"}}, -1);
            EXPECT_EQ(reader->categorizeImportFile(targets, c.newCollection), c.indexes[file]) << c.what << file;
            ++file;
        }
        EXPECT_EQ(targets.size(), c.descriptions) << c.what;
        qDeleteAll(targets);
    }

    // The third file's own variable joins the first description, whose primary variable stays.
    QList<QELCollectionInfo*> targets;
    for (const char* primary : {"Depth [m]", "Pressure [dbar]", "Depth [m]"}) {
        // targets grows only when a new primary variable appears, so the three files get Dept own
        // [0], Pres own [1] and Dept own [2].
        const QByteArray own = QByteArray(primary).left(4) + " own [" + QByteArray::number(targets.size()) + "]";
        analysed({{"Ship", V::METABASIC}, {"Temp [degC]"}, {primary}, {own.constData()}}, 2)
            ->categorizeImportFile(targets, true);
    }
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(text(labels(targets[0]->dataVars())),
              text((QStringList {"Temp [degC]", "Depth [m]", "Dept own [0]", "Dept own [2]"})));
    EXPECT_EQ(targets[0]->primaryVarID(), 1);
    EXPECT_EQ(text(labels(targets[0]->metaVars())), text(withMandatory({"Ship"})));
    EXPECT_EQ(text(labels(targets[1]->dataVars())),
              text((QStringList {"Temp [degC]", "Pressure [dbar]", "Pres own [1]"})));
    qDeleteAll(targets);
}

TEST(RFileReaderDescription, DescriptionOfTheColumns)
{
    const struct
    {
        const char* what;
        std::vector<Column> columns;
        // An index among all columns, whereas primaryID below counts the data variables left after
        // meta columns and repeats are removed. With Ship, Temp and Pres, column 2 becomes
        // variable 1; a repeat points to the first of its kind, and without a primary variable the
        // ID is 0.
        int primary;
        QStringList metaLabels, dataLabels;
        int primaryID;
    } cases[] = {
        {"mandatory ones are not repeated",
         {{"Cruise", V::METABASIC}, {"Depth [m]"}, {"Cruise", V::METABASIC}, {"Colour", V::METABASIC}},
         1,
         withMandatory({"Colour"}),
         {"Depth [m]"},
         0},
        {"catalogue names of positions and dates, a repeated meta column",
         {{"Longitude [degrees_east]", V::METABASIC},
          {"lat [deg]", V::METABASIC},
          {"STNNBR", V::METABASIC},
          {"colour", V::METABASIC},
          {"COLOUR", V::METABASIC},
          {"PrimaryVarMax", V::METABASIC},
          {"Depth [m]"}},
         6,
         withMandatory({"colour"}),
         {"Depth [m]"},
         0},
        {"repeated data column",
         {{"Depth [m]"}, {"Temp [degC]"}, {"temp [DEGC]"}},
         0,
         withMandatory({}),
         {"Depth [m]", "Temp [degC]"},
         0},
        {"primary is the first", {{"Depth [m]"}, {"Depth [m]"}}, 1, withMandatory({}), {"Depth [m]"}, 0},
        {"primary repeats a later column",
         {{"Depth [m]"}, {"Temp [degC]"}, {"Temp [degC]"}},
         2,
         withMandatory({}),
         {"Depth [m]", "Temp [degC]"},
         1},
        {"primary among meta columns",
         {{"Ship", V::METABASIC}, {"Temp [c]"}, {"Pres [dbar]"}},
         2,
         withMandatory({"Ship"}),
         {"Temp [c]", "Pres [dbar]"},
         1},
        {"no primary", {{"Temp [c]"}, {"Pres [dbar]"}}, -1, withMandatory({}), {"Temp [c]", "Pres [dbar]"}, 0},
        {"no columns", {}, -1, withMandatory({}), {}, 0},
    };
    for (const auto& c : cases) {
        const auto reader = analysed(c.columns, c.primary);
        const QELCollectionInfo* info = reader->collectionInfoFromImportFile();
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_EQ(text(labels(info->metaVars())), text(c.metaLabels)) << c.what;
        EXPECT_EQ(text(labels(info->dataVars())), text(c.dataLabels)) << c.what;
        EXPECT_EQ(info->primaryVarID(), c.primaryID) << c.what;
        EXPECT_EQ(info->keyVarAssocCount(), 0) << c.what;
        // The same object comes back, so the reader owns it and callers must not delete it.
        EXPECT_EQ(reader->collectionInfoFromImportFile(), info) << c.what;
    }
}

TEST(RFileReaderDescription, MetaColumnsTakeTheCatalogueType)
{
    // Name and units decide together, without regard to case or the space after the dot: bot.depth
    // [M] is recognised, while Bot. Depth in ft is not and stays METABASIC.
    const struct
    {
        const char* label;
        V::VarType type;
    } cases[] = {
        {"Bot. Depth [m]", V::METABOTDEPTH}, {"bot.depth [M]", V::METABOTDEPTH}, {"LOCAL_CDI_ID", V::METALOCALCDIID},
        {"Bot. Depth [ft]", V::METABASIC},   {"Colour", V::METABASIC},
    };
    for (const auto& c : cases) {
        const auto reader = analysed({{c.label, V::METABASIC}, {"Depth [m]"}}, 1);
        const QELCollectionInfo* info = reader->collectionInfoFromImportFile();
        ASSERT_EQ(info->metaVarCount(), 15) << c.label;
        EXPECT_EQ(info->metaVar(14)->type(), c.type) << c.label;
        // The type is also written back to the column, which was created as METABASIC; the
        // description has to be built before this holds.
        EXPECT_EQ(reader->importVariables().first()->type(), c.type) << c.label;
        EXPECT_EQ(info->metaVar(14)->fullLabel(), reader->importVariables().first()->fullLabel()) << c.label;
    }
    // A data column with a catalogue name stays a data variable.
    const auto reader = analysed({{"Bot. Depth [m]"}, {"Depth [m]"}}, 1);
    EXPECT_EQ(reader->collectionInfoFromImportFile()->dataVarCount(), 2);
    EXPECT_EQ(reader->importVariables().first()->type(), V::BASIC);
}

TEST(RFileReaderDescription, DescriptionCarriesTheReadersFieldTypeAndSchemes)
{
    const auto reader = analysed({{"Depth [m]"}}, 0);
    // Set before collectionInfoFromImportFile, which takes these values into the description it
    // then keeps.
    reader->dataField = QELCollection::Ocean;
    reader->dataType = QELCollection::TimeSeries;
    reader->sampleQFSetID = QF::ARGO;
    reader->stationQFSetID = QF::WOCEBOTTLE;
    const QELCollectionInfo* info = reader->collectionInfoFromImportFile();
    EXPECT_EQ(info->dataField(), QELCollection::Ocean);
    EXPECT_EQ(info->dataType(), QELCollection::TimeSeries);
    EXPECT_EQ(info->sampleQFSetID(), QF::ARGO);
    EXPECT_EQ(info->stationQFSetID(), QF::WOCEBOTTLE);
}

TEST(RFileReaderDescription, MergingAddsWhatTheTargetLacks)
{
    const auto targetReader = analysed({{"Ship", V::METABASIC}, {"Temp [c]"}, {"a [x]"}}, 1);
    // A copy, so merging leaves the description kept by the reader untouched.
    QELCollectionInfo target(*targetReader->collectionInfoFromImportFile());
    target.setDataType(QELCollection::TimeSeries);
    const auto source = analysed(
        {{"ship", V::METABASIC}, {"Ship", V::METABASIC}, {"Colour", V::METABASIC}, {"A [x]"}, {"Temp [c]"}, {"B [y]"}},
        4);
    QELCollectionInfo* sourceInfo = source->collectionInfoFromImportFile();
    // A mandatory one in the source is never compared.
    sourceInfo->metaVarsPtr()->at(2)->setName("Type of cast");

    // Case counts in a merge: ship is added beside Ship and A [x] beside a [x], while Temp [c] is
    // already there. Within a single file colour and COLOUR are one variable.
    source->updateCollectionInfo(&target, sourceInfo);
    EXPECT_EQ(text(labels(target.metaVars())), text(withMandatory({"Ship", "ship", "Colour"})));
    EXPECT_EQ(text(labels(target.dataVars())), text((QStringList {"Temp [c]", "a [x]", "A [x]", "B [y]"})));
    // The target keeps its own primary variable and data type; the primary variable of the source,
    // Temp, has index 1 there.
    EXPECT_EQ(target.primaryVarID(), 0);
    EXPECT_EQ(target.dataType(), QELCollection::TimeSeries);

    // Merging again adds nothing.
    source->updateCollectionInfo(&target, sourceInfo);
    // Fourteen mandatory variables plus Ship, ship and Colour.
    EXPECT_EQ(target.metaVarCount(), 17);
    EXPECT_EQ(target.dataVarCount(), 4);
}

TEST(RFileReaderDescription, PrimaryVariableMustMatchTheTarget)
{
    QTemporaryDir dir;
    RCollection target(dir.filePath("target.qel"));
    target.setCollection(new testcoll::FakeStorage(
        testcoll::stationMetaVars(), {{"Depth", "m", V::BASIC, 1, V::FLOAT}, {"T", "c", V::BASIC, 2, V::FLOAT}}));
    ASSERT_EQ(target.primaryVar()->fullLabel(), "Depth [m]");

    // The label with %2 shows how the message has to be filled: chained arg() calls would insert
    // the first label and then replace the %2 inside it with the target's.
    const struct
    {
        const char* primary; // null: none
        bool matches;
        const char* message;
    } cases[] = {
        {"Depth [m]", true, nullptr},
        {"DEPTH [M]", true, nullptr},
        {"Pressure [dbar]", false,
         "ERROR:\tPrimary variable Pressure [dbar] not matching target Depth [m]. File will "
         "not be used."},
        {"Depth [%2]", false,
         "ERROR:\tPrimary variable Depth [%2] not matching target Depth [m]. File will not be used."},
        {nullptr, false, "ERROR:\tPrimary variable  not matching target Depth [m]. File will not be used."},
    };
    for (const auto& c : cases) {
        const auto reader = c.primary ? analysed({{c.primary}}, 0) : analysed({{"Depth [m]"}}, -1);
        RMessageList messages;
        EXPECT_EQ(reader->hasMatchingPrimaryVar(&target, &messages), c.matches) << c.primary;
        EXPECT_EQ(messages.lines, c.message ? QStringList {c.message} : QStringList {}) << c.primary;
        EXPECT_EQ(messages.errorCount(), c.message ? 1 : 0);
        // Without a target there is nothing to contradict, so even the reader without a primary
        // variable passes.
        EXPECT_TRUE(reader->hasMatchingPrimaryVar(nullptr, &messages));
        // The message list is optional and has no influence on the result.
        EXPECT_EQ(reader->hasMatchingPrimaryVar(&target, nullptr), c.matches);
    }
}
