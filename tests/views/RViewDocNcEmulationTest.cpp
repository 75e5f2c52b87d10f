/*
 * Tests how a netCDF emulation is stored in a view document and applied to a reader again.
 * FakeNetCdfReader stands for the file: the tests set its dimensions, primary variable and meta
 * connections, and it counts some of the calls made on it. For writing, the fixture gives the
 * reader to a collection and renders the resulting element as sorted lines. For reading, XML is
 * applied to a fresh reader whose records are then inspected, and the last tests join both
 * directions.
 */
#include "views/RViewDoc.h"

#include "FakeNetCdfReader.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELVarPtrList.h"
#include "collops/RCollection.h"
#include "collops/RStationFilter.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "views/RView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {
using V = QELVariable;

// Variables of the given decimal counts, named M0, M1, ... or D0, D1, ...
QELVarPtrList variables(const char* prefix, const QList<int>& decimals)
{
    QELVarPtrList list;
    for (int i = 0; i < decimals.size(); ++i)
        list.append(new V(QStringLiteral("%1%2").arg(prefix).arg(i), "", V::BASIC, decimals[i], V::FLOAT));
    return list;
}

// The decimal counts are what the tests vary: the writer puts them out as the two digits_counts
// lists, meta variables first.
QELCollectionInfo description(const QList<int>& metaDecimals, const QList<int>& dataDecimals)
{
    return QELCollectionInfo(variables("M", metaDecimals), variables("D", dataDecimals), 0, {}, QELCollection::Ocean,
                             QELCollection::Profiles, QELQualityFlagSet::QEL, QELQualityFlagSet::QEL);
}

// Each child of the emulation element as "Tag name=value ..." with attributes sorted by name;
// the two digit lists as "Tag digits_counts=...". The element itself comes first.
QStringList rendered(const QDomElement& emulation)
{
    const auto line = [](const QDomElement& e) {
        QStringList attrs;
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.size(); ++i)
            attrs.append(map.item(i).nodeName() + "=" + map.item(i).nodeValue());
        // QDom doesn't promise an order of attributes, so they are sorted to make the lines
        // comparable. This is why the expected lines list their attributes alphabetically.
        std::sort(attrs.begin(), attrs.end());
        return (QStringList {e.tagName()} + attrs).join(' ');
    };
    QStringList lines;
    // A missing element gives an empty list, so a comparison fails with readable text.
    if (emulation.isNull())
        return lines;
    lines.append(line(emulation));
    for (QDomElement e = emulation.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QDomElement digits = e.firstChildElement("digits_counts");
        lines.append(digits.isNull() ? line(e) : e.tagName() + " digits_counts=" + digits.text());
    }
    return lines;
}

class RViewDocNcEmulationTest : public ::testing::Test
{
protected:
    // A netCDF-backed collection of the given decimal counts run by reader, which it takes.
    std::unique_ptr<RCollection> backed(FakeNetCdfReader* reader, const QList<int>& metaDecimals = {0, 4, 4},
                                        const QList<int>& dataDecimals = {1, 3})
    {
        // The collection is opened before it gets its reader. Callers create the reader with new
        // and must not delete it, since the collection takes it over.
        auto coll = std::make_unique<RCollection>(dir.filePath("profiles.nc"));
        coll->open(QEL::ReadOnly);
        QELCollectionInfo definition = description(metaDecimals, dataDecimals);
        // Zero is netCDF's code for no error; it's set before the collection is given the reader.
        reader->ncStatus = 0;
        EXPECT_TRUE(coll->setFileReader(reader, &definition));
        return coll;
    }

    // The emulation element the collection writes into a fresh view document.
    QDomElement store(RCollection* collection)
    {
        // Starts from a new document each time, so an element from an earlier call can't be found
        // again. The returned element lives in this member, and is null if nothing was written.
        document = QDomDocument();
        QDomElement root = document.createElement("View");
        document.appendChild(root);
        RViewDoc::storeNCEmulation(collection, document, root);
        return root.firstChildElement("NetcdfEmulation");
    }

    static QDomDocument parsed(const QString& xml)
    {
        QDomDocument d;
        EXPECT_TRUE(d.setContent(xml)) << xml.toStdString();
        return d;
    }

    QTemporaryDir dir;
    QDomDocument document;
};

// Connects a netCDF column to a target meta variable. A flagColumn of -1 means no quality flag
// column, and then no qfColID is written; likewise the identity conversion with 1 and 0 leaves out
// the three cnv attributes.
void connectMeta(FakeNetCdfReader& r, int target, int column, int flagColumn, ConversionType type, double factor,
                 double offset)
{
    RImportVariable* v = r.createImportVar(column, "v", 2, V::BASIC, V::FLOAT, 4, QELQualityFlagSet::QEL, "");
    v->setOrigin(column, flagColumn, -1, -1);
    r.connectTargetMetaVar(target, new RVarConnector(v, type, factor, offset, RDateTime(), ""));
}

// Lead dimension N_LEVELS taken as a subset, N_PROF not needed, three meta connections.
void subsetEmulation(FakeNetCdfReader& r)
{
    // The primary variable gets 3 levels, the same number as the subset of its dimension set
    // below.
    r.setPrimaryVarInfo(1, 3, 0);
    r.dimensions[0].isNeeded = 0;
    RNcDimension& levels = r.dimensions[1];
    levels.isLeadDim = 1;
    // Start 2, stride 3 and end 8 take the indices 2, 5 and 8, which is the count of 3. The end is
    // itself part of the subset.
    levels.subsetStart = 2;
    levels.subsetStride = 3;
    levels.subsetEnd = 8;
    levels.count = 3;
    // A connector made from text alone has no netCDF column, so it's written with colID -1 and the
    // text as dfltVal.
    r.connectTargetMetaVar(0, new RVarConnector(QStringLiteral("CR01")));
    connectMeta(r, 3, 2, -1, CnvIdentity, 1, 0);
    connectMeta(r, 4, 3, 6, ConversionType(1), 0.001, 5);
}
} // namespace

TEST_F(RViewDocNcEmulationTest, WritesWhatDiffersFromTheDefaults)
{
    const QString digits = "MetaVariables digits_counts=0,4,4";
    const QString dataDigits = "Variables digits_counts=1,3";
    struct Case
    {
        const char* name;
        // Runs on the reader after its file has been built and before the collection takes it.
        std::function<void(FakeNetCdfReader&)> setup;
        // The element comes first, then its dimensions, the meta connections and the two digit
        // lists. None of the cases expects the dimension with index 2, which is unused.
        QStringList lines;
    } cases[] = {
        {"whole dimensions, the unused one left out",
         [](FakeNetCdfReader& r) { r.setPrimaryVarInfo(1, 10, 0); },
         {"NetcdfEmulation primaryVarID=1", "Dimension index=0 varID=0", "Dimension index=1 varID=1", digits,
          dataDigits}},
        {"a dimension not needed",
         [](FakeNetCdfReader& r) {
             // The 10 levels are the full length of the dimension, so primaryVarLength is left
             // out. The subset case has 3 and writes it.
             r.setPrimaryVarInfo(1, 10, 0);
             r.dimensions[1].isNeeded = 0;
         },
         {"NetcdfEmulation primaryVarID=1", "Dimension index=0 varID=0", "Dimension index=1 isNeeded=0 varID=1", digits,
          dataDigits}},
        {"subset, lead dimension and meta connections",
         subsetEmulation,
         {"NetcdfEmulation primaryVarID=1 primaryVarLength=3", "Dimension index=0 isNeeded=0 varID=0",
          "Dimension endIDX=8 incIDX=3 index=1 isLeadDim=1 length=3 strtIDX=2 varID=1 ",
          "MetaVariable colID=-1 dfltVal=CR01 index=0 trgVID=0", "MetaVariable colID=2 index=3 trgVID=3",
          "MetaVariable cnvFactor=0.001 cnvOffset=5 cnvType=1 colID=3 index=4 qfColID=6 trgVID=4", digits, dataDigits}},
        {"a primary variable without coordinate dimension keeps its length unwritten",
         [](FakeNetCdfReader& r) { r.setPrimaryVarInfo(2, 7, 0); },
         {"NetcdfEmulation primaryVarID=2", "Dimension index=0 varID=0", "Dimension index=1 varID=1", digits,
          dataDigits}},
        {"dummy primary value",
         [](FakeNetCdfReader& r) { r.setPrimaryVarInfo(-1, 1, 2.5); },
         {"NetcdfEmulation dmyPrimaryVarVal=2.5 primaryVarID=-1", "Dimension index=0 varID=0",
          "Dimension index=1 varID=1", digits, dataDigits}},
        {"time axis with value 0",
         [](FakeNetCdfReader& r) { r.setPrimaryVarInfo(-2, 1, 0); },
         {"NetcdfEmulation primaryVarID=-2", "Dimension index=0 varID=0", "Dimension index=1 varID=1", digits,
          dataDigits}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* reader = new FakeNetCdfReader;
        // Has to come before the setup, which changes entries of the dimensions that this call
        // creates.
        reader->buildProfileFile();
        c.setup(*reader);
        auto coll = backed(reader);
        QStringList expected = c.lines;
        // One expected line carries a trailing blank, which the rendered lines never have.
        for (QString& l : expected)
            l = l.trimmed();
        EXPECT_EQ(rendered(store(coll.get())).join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

TEST_F(RViewDocNcEmulationTest, NothingWithoutNetCdfReader)
{
    RCollection plain(dir.filePath("plain.qel"));
    RView view(nullptr, &plain);
    // The cast gives both entries of the list one pointer type. Each writer call below adds to the
    // same root, so an element from any of them would be noticed.
    for (RCollection* c : {&plain, static_cast<RCollection*>(nullptr)}) {
        QDomDocument d;
        QDomElement root = d.createElement("View");
        RViewDoc::storeNCEmulation(c, d, root);
        RViewDoc::storeNCEmulation(&view, d, root);
        // The cast picks the overload for views; a plain nullptr would fit the one for collections
        // just as well.
        RViewDoc::storeNCEmulation(static_cast<RView*>(nullptr), d, root);
        EXPECT_FALSE(root.hasChildNodes());
    }
}

TEST_F(RViewDocNcEmulationTest, DimensionsTakenOnlyWhenTheyFitTheFile)
{
    struct Case
    {
        // index and varID are both required. The dimension has 10 entries, so endIDX 9 is the last
        // one allowed and 10 is refused, as is a length of 11. The second row takes the last entry
        // alone.
        const char* attributes;
        // One bad attribute rejects the element as a whole; its good attributes aren't applied
        // either.
        bool applied;
    } cases[] = {
        {"index=\"1\" varID=\"1\"", true},
        {"index=\"1\" varID=\"4\" strtIDX=\"9\" endIDX=\"9\" length=\"1\" isLeadDim=\"2\"", true},
        {"varID=\"1\"", false},
        {"index=\"1\"", false},
        {"index=\"-1\" varID=\"1\"", false},
        {"index=\"3\" varID=\"1\"", false},
        {"index=\"1\" varID=\"6\"", false},
        {"index=\"1\" varID=\"-3\"", false},
        {"index=\"1\" varID=\"1\" strtIDX=\"-1\"", false},
        {"index=\"1\" varID=\"1\" incIDX=\"0\"", false},
        {"index=\"1\" varID=\"1\" endIDX=\"10\"", false},
        {"index=\"1\" varID=\"1\" strtIDX=\"5\" endIDX=\"4\"", false},
        {"index=\"1\" varID=\"1\" length=\"11\"", false},
        {"index=\"1\" varID=\"1\" length=\"-2\"", false},
        {"index=\"1\" varID=\"1\" length=\"many\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        FakeNetCdfReader reader;
        reader.buildProfileFile();
        RNcDimension& d = reader.dimensions[1];
        // A state that every applied element changes.
        d.coordVarId = 3;
        d.isNeeded = d.isUsed = 7;
        d.subsetStride = 4;
        // Copies of the whole records, so that a change in any field is found and not just in
        // those named here.
        const RNcDimension before = d;
        const RNcDimension unused = reader.dimensions[2];
        // A value the call can't return for these cases. It must become -1 when no lead dimension
        // is found, even if the element was rejected.
        int lead = 99;
        // The result says whether a NetcdfEmulation element exists, not whether its dimensions
        // were usable, so it's true for the rejected rows too.
        ASSERT_TRUE(RViewDoc::extractNCDimPrms(
            &reader,
            parsed(QStringLiteral("<View><NetcdfEmulation><Dimension %1/></NetcdfEmulation></View>").arg(c.attributes))
                .documentElement(),
            lead));
        EXPECT_EQ(std::memcmp(&reader.dimensions[2], &unused, sizeof unused), 0) << "the unused dimension stays";
        // The used status is worked out once per call, also when no dimension was changed.
        EXPECT_EQ(reader.usedStatusCalls, 1);
        if (!c.applied) {
            EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0);
            EXPECT_EQ(lead, -1);
            continue;
        }
        // Attributes that the document leaves out are set to their defaults instead of keeping the
        // reader's values: isNeeded goes from 7 to 1 and the stride from 4 to 1.
        EXPECT_EQ(d.isNeeded, 1);
        EXPECT_EQ(d.isUsed, 1);
        EXPECT_EQ(d.subsetStride, 1);
        // The index of the lead dimension is returned, here 1. The document's isLeadDim of 2
        // counts as set.
        EXPECT_EQ(lead, d.isLeadDim ? 1 : -1);
        // Holds for both applied rows: the first has no endIDX and gets the last index of 10
        // entries, the second names 9 itself.
        EXPECT_EQ(d.subsetEnd, 9);
    }
    FakeNetCdfReader reader;
    int lead = 5;
    EXPECT_FALSE(RViewDoc::extractNCDimPrms(&reader, parsed("<View><Other/></View>").documentElement(), lead));
    // Without an emulation element the caller's value isn't touched, unlike the reset to -1 above.
    EXPECT_EQ(lead, 5);
}

TEST_F(RViewDocNcEmulationTest, ReadsPrimaryVariableAndSamplesPerStation)
{
    struct Case
    {
        const char* xml;
        int id;
        // One level unless the document says more. A lead dimension supplies its length, and of
        // two that are given, 4 and then 2, the second counts; an explicit primaryVarLength of 7
        // is used as it stands.
        int levels;
        double value;
    } cases[] = {
        {"<NetcdfEmulation primaryVarID=\"1\"><Dimension index=\"1\" varID=\"1\"/></NetcdfEmulation>", 1, 1, 0},
        {"<NetcdfEmulation primaryVarID=\"1\"><Dimension index=\"1\" varID=\"1\" isLeadDim=\"1\" length=\"4\"/>"
         "</NetcdfEmulation>",
         1, 4, 0},
        {"<NetcdfEmulation primaryVarID=\"1\"><Dimension index=\"1\" varID=\"1\" isLeadDim=\"1\" length=\"4\"/>"
         "<Dimension index=\"0\" varID=\"0\" isLeadDim=\"1\" length=\"2\"/></NetcdfEmulation>",
         1, 2, 0},
        {"<NetcdfEmulation primaryVarID=\"1\" primaryVarLength=\"7\"><Dimension index=\"1\" varID=\"1\" "
         "isLeadDim=\"1\"/></NetcdfEmulation>",
         1, 7, 0},
        {"<NetcdfEmulation primaryVarID=\"-1\" dmyPrimaryVarVal=\"2.5\"/>", -1, 1, 2.5},
        {"<NetcdfEmulation/>", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        FakeNetCdfReader reader;
        reader.buildProfileFile();
        // Filled beforehand to prove that the call empties both lists when the document has no
        // digits_counts.
        QList<int> metaDigits {9};
        QList<int> dataDigits {9};
        ASSERT_TRUE(RViewDoc::extractNCEmulation(parsed(QStringLiteral("<View>%1</View>").arg(c.xml)), &reader, nullptr,
                                                 metaDigits, dataDigits));
        EXPECT_EQ(reader.primaryId, c.id);
        EXPECT_EQ(reader.primaryLevels, c.levels);
        EXPECT_EQ(reader.primaryValue, c.value);
        EXPECT_TRUE(metaDigits.isEmpty());
        EXPECT_TRUE(dataDigits.isEmpty());
        // The same three calls in the same order are expected for each case, whatever the document
        // contains.
        EXPECT_EQ(reader.dimTypeCalls, (QList<QPair<int, int>> {{3, 4}, {4, 3}, {5, 1}}));
        EXPECT_EQ(reader.indexingCalls, 1);
    }

    // No document, no emulation, and one nested too deep: the element is found only as a direct
    // child of the root.
    for (const char* xml : {"", "<View/>", "<View><Emulation><NetcdfEmulation/></Emulation></View>"}) {
        FakeNetCdfReader reader;
        QList<int> m, d;
        QDomDocument doc;
        // The result isn't checked because the empty text doesn't parse, which is just the case
        // wanted here.
        doc.setContent(QString(xml));
        EXPECT_FALSE(RViewDoc::extractNCEmulation(doc, &reader, nullptr, m, d)) << xml;
        // A document without an emulation must leave the indexing of the reader alone.
        EXPECT_EQ(reader.indexingCalls, 0);
    }
}

TEST_F(RViewDocNcEmulationTest, ReadsMetaConnectionsAndDigits)
{
    FakeNetCdfReader reader;
    reader.buildProfileFile();
    // Twelve meta variables make 0 to 11 the valid targets, so trgVID 12 below is the first one
    // out of range.
    const QELCollectionInfo twelve = description(QVector<int>(12, 2).toList(), {});
    QList<int> metaDigits, dataDigits;
    ASSERT_TRUE(RViewDoc::extractNCEmulation(
        parsed("<View><NetcdfEmulation primaryVarID=\"1\">"
               "<MetaVariable index=\"3\" trgVID=\"3\" colID=\"2\"/>"
               "<MetaVariable index=\"4\" trgVID=\"4\" colID=\"3\" qfColID=\"5\" cnvType=\"1\" cnvFactor=\"0.001\" "
               "cnvOffset=\"5\"/>"
               "<MetaVariable trgVID=\"0\" colID=\"42\" dfltVal=\"CR01\"/>"
               "<MetaVariable trgVID=\"-5\" colID=\"2\"/><MetaVariable trgVID=\"9999\" colID=\"2\"/>"
               "<MetaVariable trgVID=\"12\" colID=\"2\"/>"
               "<MetaVariables><digits_counts>0,4,4,1,1,1,1,1,1,1,1,1,1,1</digits_counts></MetaVariables>"
               "<Variables><digits_counts>3,2,1,0,5,6,7,8</digits_counts></Variables>"
               "</NetcdfEmulation></View>"),
        &reader, &twelve, metaDigits, dataDigits));
    // The keys come from trgVID; the element for target 0 has no index attribute at all. Targets
    // -5, 9999 and 12 are dropped without making the call fail.
    EXPECT_EQ(reader.metaVarConnections().keys(), (QList<int> {0, 3, 4}));
    // One import variable for each connection kept, including the one that has just a default
    // text.
    EXPECT_EQ(reader.importVariables().size(), 3);

    const RVarConnector* lon = reader.metaVarConnector(3);
    ASSERT_NE(lon->importVariable(), nullptr);
    EXPECT_EQ(lon->importVariable()->fullLabel(), "LONGITUDE [degree_east]");
    EXPECT_EQ(lon->factor(), 1);
    EXPECT_EQ(lon->offset(), 0);
    EXPECT_EQ(lon->conversionType(), CnvIdentity);
    // No qfColID was given, so the flag column is -1.
    EXPECT_EQ(lon->importVariable()->origin2(), -1);
    EXPECT_EQ(lon->referenceDateTime().year, 0);
    EXPECT_EQ(reader.variables[2]->cnvFactor, 1);

    const RVarConnector* lat = reader.metaVarConnector(4);
    EXPECT_EQ(lat->factor(), 0.001);
    EXPECT_EQ(lat->offset(), 5);
    EXPECT_EQ(lat->conversionType(), ConversionType(1));
    EXPECT_EQ(lat->importVariable()->infileID(), 3);
    EXPECT_EQ(lat->importVariable()->origin2(), 5);
    // The 2 decimals of the collection description apply here, not the 1 that digits_counts has at
    // place 4.
    EXPECT_EQ(lat->importVariable()->decimalCount(), 2);
    // The conversion goes to the reader's own record of the netCDF variable as well as to the
    // connector, so the two have to agree.
    EXPECT_EQ(reader.variables[3]->cnvFactor, 0.001);
    EXPECT_EQ(reader.variables[3]->cnvOffset, 5);

    const RVarConnector* cruise = reader.metaVarConnector(0);
    EXPECT_EQ(cruise->importVariable()->fullLabel(), "Default");
    // Column 42 doesn't exist in the file. The connection is kept under the label "Default" with
    // its number unchanged, and the text CR01 supplies the value.
    EXPECT_EQ(cruise->importVariable()->infileID(), 42);
    EXPECT_EQ(cruise->defaultText(), "CR01");

    EXPECT_EQ(metaDigits, QList<int>({0, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1})) << "cut to the meta variables";
    // Eight counts are given but the file has six variables, so the last two, 7 and 8, are cut
    // off.
    EXPECT_EQ(dataDigits, QList<int>({3, 2, 1, 0, 5, 6})) << "cut to the netCDF variables";
}

TEST_F(RViewDocNcEmulationTest, WritingReadingAndWritingAgainGiveTheSameElement)
{
    auto* first = new FakeNetCdfReader;
    first->buildProfileFile();
    subsetEmulation(*first);
    // Five meta variables are needed because the emulation connects targets 3 and 4, and the
    // reader of the document drops targets beyond the description.
    const QList<int> metaDecimals {0, 4, 4, 2, 2};
    auto coll = backed(first, metaDecimals);
    // Called for its effect on the fixture's document, which the next line turns into text and
    // parses, so the test covers the real written form.
    store(coll.get());
    const QDomDocument saved = parsed(document.toString());

    auto* second = new FakeNetCdfReader;
    second->buildProfileFile();
    const QELCollectionInfo definition = description(metaDecimals, {1, 3});
    QList<int> metaDigits, dataDigits;
    ASSERT_TRUE(RViewDoc::extractNCEmulation(saved, second, &definition, metaDigits, dataDigits));
    EXPECT_EQ(metaDigits, metaDecimals);
    EXPECT_EQ(dataDigits, QList<int>({1, 3}));
    // The second reader now belongs to this collection. It gets the same decimal counts, since the
    // digit lists are written from the description.
    auto again = backed(second, metaDecimals);
    const QStringList firstLines = rendered(saved.documentElement().firstChildElement("NetcdfEmulation"));
    // Written as a view of the collection writes it.
    RView view(nullptr, again.get());
    QDomDocument doc;
    QDomElement root = doc.createElement("View");
    doc.appendChild(root);
    RViewDoc::storeNCEmulation(&view, doc, root);
    EXPECT_EQ(rendered(root.firstChildElement("NetcdfEmulation")).join('\n').toStdString(),
              firstLines.join('\n').toStdString());
    // The element, two dimensions, three meta connections and two digit lists make 8 lines. This
    // rules out that the comparison above matched two empty lists.
    EXPECT_EQ(firstLines.size(), 8);
}

TEST_F(RViewDocNcEmulationTest, ViewDocumentsCarryTheEmulationFirstAndApplyItsDimensions)
{
    auto* reader = new FakeNetCdfReader;
    reader->buildProfileFile();
    subsetEmulation(*reader);
    auto coll = backed(reader);
    RView view(nullptr, coll.get());
    view.setStationFilter(new RStationFilter(coll.get(), nullptr));
    // Makes the filter select something, since a relaxed one isn't written and the check for its
    // element would fail.
    view.stationFilter->firstStationId = 1;
    const QDomDocument document = RViewDoc::toDomDocument(&view);
    const QDomElement first = document.documentElement().firstChildElement();
    EXPECT_EQ(first.tagName(), "NetcdfEmulation");
    // The layout's map follows the emulation.
    EXPECT_EQ(first.nextSiblingElement().tagName(), "GeographicMap");
    EXPECT_FALSE(document.documentElement().firstChildElement("StationSelectionCriteria").isNull());

    // Reading the view applies the document's dimension records to the reader again.
    RNcDimension& levels = reader->dimensions[1];
    // Moves the subset away from start 2 and stride 3, so that finding them again proves the
    // document was applied.
    levels.subsetStart = 0;
    levels.subsetStride = 1;
    // Earlier steps may already have raised the counter, so the test compares with its value just
    // before the load and expects exactly one more call.
    const int calls = reader->usedStatusCalls;
    RViewDoc::fromDomDocument(&view, document, false);
    EXPECT_EQ(reader->usedStatusCalls, calls + 1);
    EXPECT_EQ(levels.subsetStart, 2);
    EXPECT_EQ(levels.subsetStride, 3);
}
