/*
 * Checks the outer frame of view documents through tables of cases: version ranking, comment text,
 * template names and ids, map geometry and the choice of a default template. The later tests then
 * build real views over a small test collection, write them to a DOM document, and read bare
 * documents back in both values of the last argument of fromDomDocument. Each of those tests makes
 * its own collection before the view that points to it, so the view is destroyed first.
 */
#include "views/RViewDoc.h"

#include "ViewDocTestCollection.h"
#include "collops/RStationFilter.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"
#include "views/RViewDocValues.h"

#include <QMetaEnum>

#include <gtest/gtest.h>

namespace {

// Status and message are local and dropped, so a failed construction would show only in what the
// caller checks. The result is a bare heap pointer that the one caller passes straight to
// appendDerivedVar.
RDrvdVariable* derived(DRVDVART::VarType kind)
{
    QEL::Status status;
    QString message;
    return new RDrvdVariable(status, message, nullptr, "v", "", kind, 2, {}, {}, {}, {}, nullptr);
}

// EXPECT is used because a fatal ASSERT can't stand in a function that returns a value. After
// broken XML the test therefore goes on with an unfilled document.
QDomDocument parsed(const QString& xml)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document;
}

} // namespace

TEST(RViewDocFrame, VersionsCompareByTheirPlaceInTheList)
{
    struct
    {
        const char* version;
        // The place in the list, or -1 for text that isn't in it. Read as a number 0.10 would come
        // before 0.9, yet here it ranks 1 after 0, and "0.2" doesn't stand for "0.20".
        int rank;
        // True for ranks 0 to 7. An unknown version has rank -1, which is below 8 but must still
        // not count as early.
        bool early;
    } cases[] = {{"0.9", 0, true},   {"0.10", 1, true},   {"0.16", 7, true}, {"0.17", 8, false},
                 {"0.20", 11, false}, {"0.2", -1, false}, {"0.21", -1, false}, {"", -1, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(RViewDoc::versionRank(c.version), c.rank) << c.version;
        EXPECT_EQ(RViewDoc::isEarlyVersion(c.version), c.early) << c.version;
    }
    EXPECT_EQ(RViewDoc::supportedVersionList.last(), "0.20");
}

TEST(RViewDocFrame, CommentsKeepNoDoubleHyphen)
{
    struct
    {
        QString text;
        // Pairs are replaced from the left, each "--" becoming "2-". So "-----" gives "2-", "2-"
        // and a leftover "-", which is "2-2--".
        QString comment;
        QString written; // as the label comment of a view document
    } cases[] = {{"a--b", "a2-b", "a2-b"},
                 {"---", "2--", "2- -"},
                 {"----", "2-2-", "2-2-"},
                 {"-----", "2-2--", "2-2- -"},
                 {"T [°C] -- x", "T [°C] 2- x", "T [°C] 2- x"},
                 {"-", "-", "-"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        QString text = c.text;
        // The text is changed in place, so the loop works on a copy of the constant case.
        RViewDoc::validateXmlComment(text);
        EXPECT_EQ(text, c.comment) << c.text.toStdString();
        // The written document must read back.
        QDomDocument document;
        QDomElement root = document.createElement("View");
        document.appendChild(root);
        viewdoc::appendLabelComment(document, root, c.text);
        // XML forbids "--" inside a comment. This element behind the comment shows that the parser
        // found the comment's end where it should and went on reading.
        root.appendChild(document.createElement("After"));
        EXPECT_EQ(root.firstChild().toComment().data(), c.written) << c.text.toStdString();
        QDomDocument back;
        ASSERT_TRUE(back.setContent(document.toString(0))) << text.toStdString();
        EXPECT_FALSE(back.documentElement().firstChildElement("After").isNull());
    }
}

TEST(RViewDocFrame, TemplateNamesAndIds)
{
    struct
    {
        // Dollar signs must come as a pair or not at all, a closed bracket suffix such as "(2
        // windows)" is ignored, and case matters. Paths and scoped names don't match.
        const char* name;
        RViewDoc::ViewTemplateID id;
    } cases[] = {{"$TwoPickWin$", RViewDoc::TwoPickWin},
                 {"TwoPickWin", RViewDoc::TwoPickWin},
                 {"$SixScatterWin(2 windows)$", RViewDoc::SixScatterWin},
                 {"FromFileWin", RViewDoc::FromFileWin},
                 {"$FullScreenMap$", RViewDoc::FullScreenMap},
                 {"twopickwin", RViewDoc::InvalidViewTemplate},
                 {"$TwoPickWin", RViewDoc::InvalidViewTemplate},
                 {"TwoPickWin(", RViewDoc::InvalidViewTemplate},
                 {"RViewDoc::TwoPickWin", RViewDoc::InvalidViewTemplate},
                 {"$InvalidViewTemplate$", RViewDoc::InvalidViewTemplate},
                 {"$$", RViewDoc::InvalidViewTemplate},
                 {"", RViewDoc::InvalidViewTemplate},
                 {"/views/TwoPickWin.xview", RViewDoc::InvalidViewTemplate}};
    for (const auto& c : cases)
        EXPECT_EQ(RViewDoc::viewTemplateID(c.name), c.id) << c.name;

    const QMetaEnum meta = QMetaEnum::fromType<RViewDoc::ViewTemplateID>();
    EXPECT_EQ(meta.keyCount(), 22);
    // Relies on the ids running without gaps from FullScreenMap to FromFileWin; each name must
    // lead back to its own id.
    for (int id = RViewDoc::FullScreenMap; id <= RViewDoc::FromFileWin; ++id) {
        const QString name = RViewDoc::viewTemplateName(RViewDoc::ViewTemplateID(id));
        EXPECT_EQ(RViewDoc::viewTemplateID('$' + name + '$'), id) << name.toStdString();
    }
    EXPECT_EQ(RViewDoc::viewTemplateName(RViewDoc::ElevenIsoSurfaceWin), "ElevenIsoSurfaceWin");
    EXPECT_EQ(RViewDoc::viewTemplateName(RViewDoc::ViewTemplateID(21)), "");
}

TEST(RViewDocFrame, TemplateMapGeometry)
{
    struct
    {
        RViewDoc::ViewTemplateID id;
        // In the order x length, x offset, y length, y offset, which is also the order of the
        // arguments in the call below.
        QList<double> geometry;
    } cases[] = {{RViewDoc::FullScreenMap, {24, 2, 17, 2.5}},        {RViewDoc::SixPickWin, {8, 1.5, 7, 1}},
                 {RViewDoc::OneSectionWin, {13.5, 8, 6.5, 1}},       {RViewDoc::TwoIsoSurfaceWin, {7, 1, 7, 7}},
                 {RViewDoc::ElevenIsoSurfaceWin, {6.8, 1, 4, 0.8}},  {RViewDoc::OneIsoSurfaceOneScatterWin, {7, 1, 7, 1.5}},
                 {RViewDoc::FromFileWin, {-1, -1, -1, -1}},          {RViewDoc::InvalidViewTemplate, {-1, -1, -1, -1}}};
    for (const auto& c : cases) {
        // The starting -1 values are what the rows without a geometry expect, so those rows also
        // pass if the call leaves its arguments alone.
        double xLength = -1, xOffset = -1, yLength = -1, yOffset = -1;
        RViewDoc::templateMapGeometryBB(c.id, xLength, xOffset, yLength, yOffset);
        EXPECT_EQ(QList<double>({xLength, xOffset, yLength, yOffset}), c.geometry) << int(c.id);
    }
}

TEST(RViewDocFrame, DefaultTemplateFollowsStationsAndVariables)
{
    struct
    {
        int stations;
        // Stored and derived variables count together: with stations present, 5 + 2 = 7 still
        // gives TwoPickWin, while 5 + 3 = 8 gives SixPickWin. Without stations even 9 variables
        // give FullScreenMap.
        int stored;
        int derived;
        RViewDoc::ViewTemplateID id;
    } cases[] = {{0, 7, 0, RViewDoc::FullScreenMap},
                 {0, 9, 0, RViewDoc::FullScreenMap},
                 {1, 7, 0, RViewDoc::TwoPickWin},
                 {1, 5, 2, RViewDoc::TwoPickWin},
                 {1, 5, 3, RViewDoc::SixPickWin},
                 {3, 8, 0, RViewDoc::SixPickWin}};
    // The derived column indexes this array, so a case may ask for at most three derived
    // variables.
    const DRVDVART::VarType kinds[] = {DRVDVART::LATITUDE, DRVDVART::LONGITUDE, DRVDVART::DAYOFYEAR};
    for (const auto& c : cases) {
        viewdoctest::Collection data(c.stored, c.stations);
        RView view(nullptr, &data.collection);
        for (int i = 0; i < c.derived; ++i)
            ASSERT_GE(data.collection.appendDerivedVar(derived(kinds[i]), QEL::missINT32), 0);
        EXPECT_EQ(RViewDoc::defaultTemplateID(&data.collection), c.id)
            << c.stations << " stations, " << c.stored << " + " << c.derived << " variables";
    }
    EXPECT_EQ(RViewDoc::defaultTemplateID(nullptr), RViewDoc::FullScreenMap);
}

TEST(RViewDocFrame, NewDocumentFrame)
{
    viewdoctest::Collection data;
    RView view(nullptr, &data.collection, "$FullScreenMap$");
    const QDomDocument document = RViewDoc::toDomDocument(&view);
    // QDom keeps the XML declaration as a processing instruction, and it has to be the first node
    // of the document.
    const QDomProcessingInstruction declaration = document.firstChild().toProcessingInstruction();
    EXPECT_EQ(declaration.target(), "xml");
    EXPECT_EQ(declaration.data(), "version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"");
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), "View");
    EXPECT_EQ(root.attribute("collection"), "views");
    EXPECT_EQ(root.attribute("xview"), "0.20");
    // A relaxed filter is not written; one that selects is.
    ASSERT_NE(view.stationFilter, nullptr);
    EXPECT_TRUE(root.firstChildElement("StationSelectionCriteria").isNull());
    // A lower bound on the station id makes the filter select, so the same view is written a
    // second time with just this changed.
    view.stationFilter->firstStationId = 1;
    const QDomElement filter
        = RViewDoc::toDomDocument(&view).documentElement().firstChildElement("StationSelectionCriteria");
    EXPECT_FALSE(filter.isNull());
}

TEST(RViewDocFrame, WholeViewDocumentsReplaceTheViewAndOthersGiveOnlyTheLayout)
{
    viewdoctest::Collection data;
    RView view(nullptr, &data.collection, "$TwoPickWin$");
    ASSERT_NE(view.mapWin, nullptr);
    view.stationFilter->firstStationId = 1;
    // Held for its address alone, to show that the load put another filter in its place; it isn't
    // dereferenced afterwards.
    const RStationFilter* filter = view.stationFilter;
    view.dataVarShowList = {2, 0};

    // Modify mode keeps the map window and builds the isosurface set on it.
    RViewDoc::fromDomDocument(&view, parsed("<View collection=\"other\" xview=\"0.20\"/>"), true);
    ASSERT_NE(view.mapWin, nullptr);
    ASSERT_NE(view.isoVarSet, nullptr);
    // The expected size comes from a default set built on the same stations and map, so the test
    // doesn't depend on how many default variables there are.
    RIsoVarSet defaults(&data.collection, &view.mapWin->validStations, view.mapWin->geographicMap());
    defaults.setDfltVars();
    EXPECT_EQ(view.isoVarSet->size(), defaults.size());
    // Another collection's document: a fresh station filter and the default display order.
    EXPECT_NE(view.stationFilter, filter);
    ASSERT_NE(view.stationFilter, nullptr);
    EXPECT_TRUE(view.stationFilter->isRelaxed());
    EXPECT_EQ(view.dataVarShowList, view.defaultDataVarShowList());

    view.dataVarShowList = {2, 0};
    // An equally bare document, now without modify mode: as it describes no map, the map window
    // and isosurface set that survived the first load are gone.
    RViewDoc::fromDomDocument(&view, parsed("<View collection=\"views\" xview=\"0.20\"/>"), false);
    EXPECT_EQ(view.mapWin, nullptr);
    EXPECT_EQ(view.isoVarSet, nullptr);
    EXPECT_TRUE(view.dataWins.isEmpty());
    EXPECT_EQ(view.dataVarShowList, view.defaultDataVarShowList());
}
