/*
 * Checks how RViewDoc stores and restores what a user has selected in a view: the section, the
 * gazetteer, the picked stations and the station filter. SelectionView sets up a window, a
 * five-station collection and a view, and most tests either store from it through stored() or feed
 * hand-written XML to one of the extract functions. Reading is tested on state that differs from
 * the defaults, so that kept, reset and newly read values can be told apart. The last two tests
 * pass whole documents through fromDomDocument, both replacing the view's content and merging a
 * snippet into it.
 */
#include "views/RViewDoc.h"

#include "TestFiles.h"
#include "ViewDocTestCollection.h"
#include "collops/RStationFilter.h"
#include "gobjects/RGazetteer.h"
#include "maps/RMapWindow.h"
#include "maps/RPickStatSet.h"
#include "maps/RSection.h"
#include "views/MapViewSetup.h"
#include "views/RView.h"

#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// A view of five stations on a plain map window, with a main window whose user folder holds the
// gazetteer "Isles.gzt" of two features.
struct SelectionView
{
    // The view takes pointers to window and data.collection, so those members are declared before
    // it. The window is also installed with RMainWindowServices, and the destructor uninstalls it;
    // two SelectionView objects alive at once would therefore disturb each other.
    SelectionView() : data(3, 5), view(&window, &data.collection, QStringLiteral("$FullScreenMap$"))
    {
        installTestMap(view, data.collection);
        RMainWindowServices::install(&window);
        QDir().mkpath(user("gazetteers"));
        QDir().mkpath(user("bathymetry/Deep"));
        writeFile(user("gazetteers/Isles.gzt"), "Isles\nName;Type;Feature;\n(units)\n"
                                                "North Isle;island;1;10;20\nSouth Cape;cape;2;11;21;12;22\n");
    }
    // The body of a destructor runs before the members are destroyed, so the services let go of
    // the window while it still exists.
    ~SelectionView() { RMainWindowServices::install(nullptr); }

    // Paths are joined by plain concatenation, so userDirectory() must end with a separator; the
    // same goes for rootDir() in root().
    QString user(const QString& path) { return window.userDirectory() + path; }
    QString root(const QString& path) const { return data.collection.rootDir() + path; }
    RSection& section() { return view.mapWin->section; }
    RPickStatSet& picks() { return view.mapWin->pickedStations; }
    // view.gazetteer can hold another kind of object, so objType is checked before the cast. Null
    // means either no object or one of another kind.
    RGazetteer* gazetteer() const
    {
        return view.gazetteer && view.gazetteer->objType == otGazetteer ? static_cast<RGazetteer*>(view.gazetteer)
                                                                        : nullptr;
    }
    // The top-level element of the tag in the view's document; null when it is not written.
    QDomElement stored(const QString& tag)
    {
        // The document is kept in a member so that the returned element still belongs to a living
        // tree. The next call replaces it.
        document = RViewDoc::toDomDocument(&view);
        return document.documentElement().firstChildElement(tag);
    }

    viewdoctest::Window window;
    viewdoctest::Collection data;
    RView view;
    QDomDocument document;
};

// The caller supplies the document, which keeps the tree alive while the element is in use.
// Malformed XML is recorded as a failure without ending the test.
QDomElement parsed(const QString& xml, QDomDocument& document)
{
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document.documentElement();
}

// A map sorts by name, so comparisons do not depend on attribute order, and an attribute written
// in excess fails them as well.
QMap<QString, QString> attributesOf(const QDomElement& e)
{
    QMap<QString, QString> map;
    const QDomNamedNodeMap attributes = e.attributes();
    for (int i = 0; i < attributes.count(); ++i)
        map.insert(attributes.item(i).nodeName(), attributes.item(i).nodeValue());
    return map;
}

// Numbers are formatted with Qt's default of six significant digits, which is enough for the nodes
// used here. A section without nodes gives an empty string.
QString nodesOf(const RSection& section)
{
    QStringList parts;
    for (const QPointF& p : section.getSpineNodes())
        parts << QStringLiteral("%1 %2").arg(p.x()).arg(p.y());
    return parts.join(QStringLiteral(", "));
}

} // namespace

TEST(RViewDocSelection, SectionBathymetryStoredRelativeAndRestoredAbsolute)
{
    SelectionView v;
    // Names below the user's bathymetry folder or the collection's root folder lose that prefix;
    // others are stored unchanged, and the default "Station Depths" is left out. Both etopo.nc and
    // relief.gob become bare names yet must return to different folders, so the reader has to find
    // the right one without help from the document. None of these grid files is created by the
    // test.
    struct
    {
        QString bathymetry;
        // Null: left out.
        QString stored;
    } cases[] = {{v.user("bathymetry/Deep/Grid.NC"), "Deep/Grid.NC"},
                 {v.user("bathymetry/etopo.nc"), "etopo.nc"},
                 {v.root("relief.gob"), "relief.gob"},
                 {"/elsewhere/grid.nc", "/elsewhere/grid.nc"},
                 {"(none)", "(none)"},
                 {"Station Depths", QString()}};
    const double lon[] = {-10, 5.5};
    const double lat[] = {20, 30.25};
    for (const auto& c : cases) {
        v.section().setProperties(QString(), "Line", 1, c.bathymetry, 3, 0.2);
        v.section().setSpine(2, lon, lat);
        const QDomElement e = v.stored("Section");
        ASSERT_FALSE(e.isNull());
        // attribute() returns an empty string for an absent attribute as well as for an empty one,
        // so presence is checked separately.
        EXPECT_EQ(e.hasAttribute("bathymetry_name"), !c.stored.isNull()) << c.bathymetry.toStdString();
        EXPECT_EQ(e.attribute("bathymetry_name"), c.stored.isNull() ? QString() : c.stored);

        // Cleared first, so that the values checked below can come from nothing but the stored
        // element.
        v.section().clear();
        RViewDoc::extractSection(&v.view, &v.section(), e);
        QString path, name, bathymetry;
        int kind, color;
        double width;
        v.section().properties(path, name, kind, bathymetry, color, width);
        EXPECT_EQ(bathymetry, c.bathymetry);
        EXPECT_EQ(name, "Line");
        EXPECT_EQ(kind, 1);
        EXPECT_EQ(color, 3);
        EXPECT_EQ(width, 0.2);
        EXPECT_EQ(nodesOf(v.section()), "-10 20, 5.5 30.25");
    }
}

TEST(RViewDocSelection, SectionDefaultsAndMissingFilesAreLeftOut)
{
    SelectionView v;
    const QString sectionFile = v.data.views("Sub/North.sec");
    // The file has to exist for its name to be stored. Gone.sec in the second case is not created,
    // and there just the section name is expected.
    writeFile(sectionFile, "section\n");
    const double lon[] = {1, 2.123456789, 3};
    const double lat[] = {-4, 5, 60};
    struct
    {
        QString filePath;
        QMap<QString, QString> attributes;
    } cases[] = {{sectionFile, {{"section_name", "North"}, {"file_name", "Sub/North.sec"}}},
                 {v.data.views("Gone.sec"), {{"section_name", "North"}}}};
    for (const auto& c : cases) {
        v.section().setProperties(c.filePath, "North", RSection::dfltCoordinate, RSection::dfltBathymetryName,
                                  RSection::dfltBathymetryColor, RSection::dfltWidth);
        v.section().setSpine(3, lon, lat);
        const QDomElement e = v.stored("Section");
        // Kind, bathymetry, color and width were set to their defaults, so none of them may appear
        // among the attributes.
        EXPECT_EQ(attributesOf(e), c.attributes) << c.filePath.toStdString();
        // Nodes are written with six significant digits: 2.123456789 becomes 2.12346.
        EXPECT_EQ(e.firstChildElement("xNodes").text(), "1,2.12346,3");
        EXPECT_EQ(e.firstChildElement("yNodes").text(), "-4,5,60");
    }
    // The stored file name comes back absolute in the views folder.
    v.section().setProperties(sectionFile, "North", 0, RSection::dfltBathymetryName, 17, 0.08);
    const QDomElement e = v.stored("Section");
    v.section().clear();
    RViewDoc::extractSection(&v.view, &v.section(), e);
    // The element holds "Sub/North.sec"; reading puts the views folder back in front of it.
    EXPECT_EQ(v.section().storedFilePath, sectionFile);
    EXPECT_EQ(v.section().bathymetryName, RSection::dfltBathymetryName);
    EXPECT_EQ(v.section().width, 0.08);
    EXPECT_EQ(v.section().bathymetryColor, 17);

    // A section without nodes is not written, so the document has no Section element at all.
    v.section().clear();
    EXPECT_TRUE(v.stored("Section").isNull());
}

TEST(RViewDocSelection, SectionReading)
{
    SelectionView v;
    const QString old = "0 0, 1 1";
    // The first seven cases are refused: a single node, lists of unequal length, inf or nan, a
    // word, an empty part and a missing list. Blanks around numbers are allowed. Without a
    // bathymetry_name, type 1 gives GEBCO1.nc in the root folder, -1 gives "(none)" and an unknown
    // type such as 7 the default; a given name wins over the type.
    struct
    {
        const char* xml;
        // Empty: the section stays as it was.
        QString nodes;
        // Not compared in refused cases, nor is filePath: the loop moves on before reaching them.
        QString bathymetry;
        QString filePath;
    } cases[] = {
        {"<Section><xNodes>5</xNodes><yNodes>6</yNodes></Section>", "", "", ""},
        {"<Section><xNodes>5,6</xNodes><yNodes>7</yNodes></Section>", "", "", ""},
        {"<Section><xNodes>5,inf</xNodes><yNodes>7,8</yNodes></Section>", "", "", ""},
        {"<Section><xNodes>5,6</xNodes><yNodes>nan,8</yNodes></Section>", "", "", ""},
        {"<Section><xNodes>5,six</xNodes><yNodes>7,8</yNodes></Section>", "", "", ""},
        {"<Section><xNodes>5,</xNodes><yNodes>7,8</yNodes></Section>", "", "", ""},
        {"<Section><yNodes>7,8</yNodes></Section>", "", "", ""},
        {"<Section><xNodes> 5, 6</xNodes><yNodes>7,8.5</yNodes></Section>", "5 7, 6 8.5", "Station Depths", ""},
        {"<Section bathymetry_type='1'><xNodes>5,6</xNodes><yNodes>7,8</yNodes></Section>", "5 7, 6 8",
         v.root("GEBCO1.nc"), ""},
        {"<Section bathymetry_type='-1'><xNodes>5,6</xNodes><yNodes>7,8</yNodes></Section>", "5 7, 6 8", "(none)",
         ""},
        {"<Section bathymetry_type='7'><xNodes>5,6</xNodes><yNodes>7,8</yNodes></Section>", "5 7, 6 8",
         "Station Depths", ""},
        {"<Section bathymetry_type='1' bathymetry_name='Deep/Grid.nc'><xNodes>5,6</xNodes><yNodes>7,8</yNodes>"
         "</Section>",
         "5 7, 6 8", v.user("bathymetry/Deep/Grid.nc"), ""},
        // Nothing from a document leads out of the folders it is read against.
        {"<Section bathymetry_name='../../secret.nc' file_name='../other/x.sec'><xNodes>5,6</xNodes>"
         "<yNodes>7,8</yNodes></Section>",
         "5 7, 6 8", "Station Depths", ""},
        {"<Section bathymetry_name='Deep\\..\\..\\x.gob' file_name='Sub\\..\\..\\x.sec'><xNodes>5,6</xNodes>"
         "<yNodes>7,8</yNodes></Section>",
         "5 7, 6 8", "Station Depths", ""},
        {"<Section file_name='Sub/a.sec'><xNodes>5,6</xNodes><yNodes>7,8</yNodes></Section>", "5 7, 6 8",
         "Station Depths", v.data.views("Sub/a.sec")},
    };
    const double lon[] = {0, 1};
    // The section starts with values that are not defaults. A refused element must keep them, and
    // an accepted one must replace them all, so attributes it lacks fall back to defaults and not
    // to the old values.
    for (const auto& c : cases) {
        v.section().clear();
        v.section().setProperties("/old.sec", "Old", 2, "(none)", 5, 0.5);
        v.section().setSpine(2, lon, lon);
        QDomDocument document;
        RViewDoc::extractSection(&v.view, &v.section(), parsed(c.xml, document));
        // A refused element must leave the section whole, without taking over a part of it such as
        // the name or the file path.
        if (c.nodes.isEmpty()) {
            EXPECT_EQ(nodesOf(v.section()), old) << c.xml;
            EXPECT_EQ(v.section().name, "Old") << c.xml;
            EXPECT_EQ(v.section().storedFilePath, "/old.sec") << c.xml;
            EXPECT_EQ(v.section().bathymetryName, "(none)") << c.xml;
            continue;
        }
        EXPECT_EQ(nodesOf(v.section()), c.nodes) << c.xml;
        EXPECT_EQ(v.section().bathymetryName, c.bathymetry) << c.xml;
        EXPECT_EQ(v.section().storedFilePath, c.filePath) << c.xml;
        // The accepted cases carry no name, kind, color or width, so these must read as an empty
        // name, 0, 17 and 0.08.
        EXPECT_EQ(v.section().name, "") << c.xml;
        EXPECT_EQ(v.section().coordinateKind, 0) << c.xml;
        EXPECT_EQ(v.section().bathymetryColor, 17) << c.xml;
        EXPECT_EQ(v.section().width, 0.08) << c.xml;
    }
    // Without a stored path the section's own file stays inside the views folder.
    EXPECT_TRUE(v.section().filePath().startsWith(v.data.collection.viewsDir()));
}

TEST(RViewDocSelection, GazetteerFoundByFileNameInTheUserFolder)
{
    SelectionView v;
    // Just the last part of file_name counts, whether the separators are slashes or backslashes,
    // and it is looked up in the user's gazetteers folder. Missing attributes give mark type 1,
    // color 6, mark size 0.9 and font size -1, and so does a mark size that is no number.
    struct
    {
        const char* xml;
        // The case with the missing file comes last, after gazetteers were shown, so a null result
        // also proves that the previous one was removed. The numbers in that row are not compared.
        bool shown;
        QString nameFilter;
        QString typeFilter;
        int markType;
        int markColor;
        double markSize;
        double fontSize;
    } cases[] = {
        {"<Gazetteer file_name='/some/where/else/Isles.gzt' name_filter='Isle' type_filter='island' mark_type='3' "
         "mark_color='9' mark_size='1.5' font_size='12'/>",
         true, "Isle", "island", 3, 9, 1.5, 12},
        {"<Gazetteer file_name='C:\\data\\Isles.gzt'/>", true, "", "", 1, 6, 0.9, -1},
        {"<Gazetteer file_name='Isles.gzt' mark_size='x'/>", true, "", "", 1, 6, 0.9, -1},
        {"<Gazetteer file_name='/some/where/Missing.gzt' mark_color='9'/>", false, "", "", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        QDomDocument document;
        RViewDoc::extractGazetteer(&v.view, parsed(c.xml, document));
        RGazetteer* g = v.gazetteer();
        // Stops the test on a mismatch; past this line a null gazetteer was expected, so the rest
        // of the case is skipped.
        ASSERT_EQ(g != nullptr, c.shown) << c.xml;
        if (!g)
            continue;
        QString file, names, types;
        SymbolType type;
        int color;
        double size;
        g->attributes(file, names, types, type, color, size);
        EXPECT_EQ(file, v.user("gazetteers/Isles.gzt")) << c.xml;
        EXPECT_EQ(g->size(), 2);
        EXPECT_EQ(names, c.nameFilter) << c.xml;
        EXPECT_EQ(types, c.typeFilter) << c.xml;
        EXPECT_EQ(int(type), c.markType) << c.xml;
        EXPECT_EQ(color, c.markColor) << c.xml;
        EXPECT_EQ(size, c.markSize) << c.xml;
        EXPECT_EQ(g->fontSize, c.fontSize) << c.xml;
    }

    // An empty file name changes nothing; a file without features gives no gazetteer.
    QDomDocument document;
    // Loaded again because the last case above left the view without a gazetteer, and the next
    // step needs one that it could lose.
    RViewDoc::extractGazetteer(&v.view, parsed("<Gazetteer file_name='Isles.gzt'/>", document));
    ASSERT_NE(v.gazetteer(), nullptr);
    RViewDoc::extractGazetteer(&v.view, parsed("<Gazetteer file_name=''/>", document));
    EXPECT_NE(v.gazetteer(), nullptr);
    // Apart from the header the file has one line, which yields no feature. The gazetteer loaded
    // before must then disappear.
    writeFile(v.user("gazetteers/Empty.gzt"), "Feature;\nskipped\n");
    RViewDoc::extractGazetteer(&v.view, parsed("<Gazetteer file_name='Empty.gzt'/>", document));
    EXPECT_EQ(v.gazetteer(), nullptr);
}

TEST(RViewDocSelection, GazetteerStored)
{
    SelectionView v;
    EXPECT_TRUE(v.stored("Gazetteer").isNull());
    QDomDocument document;
    RViewDoc::extractGazetteer(&v.view, parsed("<Gazetteer file_name='Isles.gzt' font_size='11'/>", document));
    ASSERT_NE(v.gazetteer(), nullptr);
    // The full path is stored, although the document read just above named the bare file. Empty
    // name and type filters are left out.
    const QMap<QString, QString> plain {{"file_name", v.user("gazetteers/Isles.gzt")},
                                        {"mark_type", "1"},
                                        {"mark_color", "6"},
                                        {"mark_size", "0.9"},
                                        {"font_size", "11"}};
    EXPECT_EQ(attributesOf(v.stored("Gazetteer")), plain);
    v.gazetteer()->setAttributes("Cape", "cape", stDiamond, 4, 1.25);
    // insert() overwrites the keys already in the copy, so this is the plain map with two
    // additions and three changes. The font size stays 11, as setAttributes() does not touch it.
    QMap<QString, QString> filtered = plain;
    filtered.insert("name_filter", "Cape");
    filtered.insert("type_filter", "cape");
    filtered.insert("mark_type", "2");
    filtered.insert("mark_color", "4");
    filtered.insert("mark_size", "1.25");
    EXPECT_EQ(attributesOf(v.stored("Gazetteer")), filtered);
}

TEST(RViewDocSelection, PickedStationsKeepOnlyIdsOfTheCollection)
{
    SelectionView v;
    // Sequence ids count from 1 and station ids from 0, so with five stations "1" to "5" become 0
    // to 4. Anything else is dropped without affecting the valid ids beside it, and a repeated id
    // keeps its first place: 3, 1, 3 gives 2, 0.
    struct
    {
        // A null string stands for a Station element without the attribute.
        QStringList sequenceIds;
        QList<int> picked;
    } cases[] = {{{"1"}, {0}},
                 {{"5"}, {4}},
                 {{"0"}, {}},
                 {{"-5"}, {}},
                 {{"6"}, {}},
                 {{"abc"}, {}},
                 {{"1.5"}, {}},
                 {{QString()}, {}},
                 {{"3", "1", "3"}, {2, 0}},
                 {{"2", "99", "4"}, {1, 3}}};
    for (const auto& c : cases) {
        QString xml = "<PickedStations>";
        for (const QString& id : c.sequenceIds)
            xml += id.isNull() ? "<Station/>" : QStringLiteral("<Station sequence_id='%1'/>").arg(id);
        xml += "</PickedStations>";
        v.picks().clear();
        // Puts station 2 in the set beforehand, so the cases without a valid id show that the old
        // picks are removed even when nothing replaces them.
        v.picks().append(2, RTextAlign::LeftTop);
        QDomDocument document;
        RViewDoc::extractPickedStationSet(&v.view, parsed(xml, document));
        EXPECT_EQ(v.picks().stationIds, c.picked) << xml.toStdString();
    }
    // A null element leaves the picks as they are.
    RViewDoc::extractPickedStationSet(&v.view, QDomElement());
    // These are the picks of the last case in the table; a case added after it would change the
    // expected list.
    EXPECT_EQ(v.picks().stationIds, QList<int>({1, 3}));
}

TEST(RViewDocSelection, PickedStationPropertiesDefaultToTheNextPick)
{
    SelectionView v;
    // What the pick set gives a first and a second new pick.
    v.picks().append(0, RTextAlign::LeftTop);
    v.picks().append(1, RTextAlign::LeftTop);
    // Holds the properties of one pick in the order in which properties() hands them out by
    // reference. Its index is the position in the set, not a station id.
    struct Props
    {
        SymbolType symbol;
        int fill;
        LineWidth width;
        int frame;
        int line;
        LineStyle style;
        RTextAlign align;
    } first, second;
    v.picks().properties(0, first.symbol, first.fill, first.width, first.frame, first.line, first.style, first.align);
    v.picks().properties(1, second.symbol, second.fill, second.width, second.frame, second.line, second.style,
                         second.align);

    QDomDocument document;
    // Station 3 occurs twice, with station 1 in between. The two picks made above must be gone
    // before reading, or the new entries would not receive the defaults of a first and a second
    // pick.
    RViewDoc::extractPickedStationSet(
        &v.view, parsed("<PickedStations>"
                        "<Station sequence_id='3' fill_color='2' text_alignment='1'/>"
                        "<Station sequence_id='1' text_alignment='12'/>"
                        "<Station sequence_id='3' frame_color='8' line_color='9' symbol_type='4' frame_width='3' "
                        "line_style='2'/>"
                        "</PickedStations>",
                        document));
    // The repeated entry keeps its first place and adds no third pick.
    ASSERT_EQ(v.picks().stationIds, QList<int>({2, 0}));
    Props p;
    v.picks().properties(0, p.symbol, p.fill, p.width, p.frame, p.line, p.style, p.align);
    // The repeated entry replaced what it names and took the first entry's values as its defaults.
    EXPECT_EQ(int(p.symbol), 4);
    // The repeated entry has no fill_color, so the 2 from the first entry stays.
    EXPECT_EQ(p.fill, 2);
    EXPECT_EQ(int(p.width), 3);
    EXPECT_EQ(p.frame, 8);
    EXPECT_EQ(p.line, 9);
    EXPECT_EQ(int(p.style), 2);
    // Its alignment is its own, with the default 5.
    EXPECT_EQ(p.align.alignment(), RTextAlign::LeftTop);

    // This entry gave nothing but an alignment, so the rest must equal what the set hands to a
    // second new pick, as recorded above.
    v.picks().properties(1, p.symbol, p.fill, p.width, p.frame, p.line, p.style, p.align);
    EXPECT_EQ(p.symbol, second.symbol);
    EXPECT_EQ(p.fill, second.fill);
    EXPECT_EQ(p.width, second.width);
    EXPECT_EQ(p.frame, second.frame);
    EXPECT_EQ(p.line, second.line);
    EXPECT_EQ(p.style, second.style);
    // An alignment code that is none gives the default.
    EXPECT_EQ(p.align.alignment(), RTextAlign::LeftTop);
}

TEST(RViewDocSelection, PickedStationsStoredWithSequenceIds)
{
    SelectionView v;
    EXPECT_TRUE(v.stored("PickedStations").isNull());
    // Station id 4 must be written as sequence id 5. The properties are chosen so that most of the
    // codes differ, which would expose two attributes being swapped.
    v.picks().append(4, stDiamond, 3, lwThinMedium, 7, 8, lsDashed, RTextAlign::RightBottom);
    v.picks().append(0, RTextAlign::CenterTop);
    const QDomElement e = v.stored("PickedStations");
    const QDomElement first = e.firstChildElement("Station");
    const QDomElement second = first.nextSiblingElement("Station");
    EXPECT_TRUE(second.nextSiblingElement().isNull());
    const QMap<QString, QString> expected {{"sequence_id", "5"},
                                           {"fill_color", "3"},
                                           {"frame_color", "7"},
                                           {"line_color", "8"},
                                           {"symbol_type", "2"},
                                           {"frame_width", QString::number(int(lwThinMedium))},
                                           {"line_style", "1"},
                                           {"text_alignment", "4"}};
    EXPECT_EQ(attributesOf(first), expected);
    EXPECT_EQ(second.attribute("sequence_id"), "1");
    EXPECT_EQ(second.attribute("text_alignment"), "1");
    // The second pick was appended with just an alignment, yet its eight attributes are written:
    // defaults are not left out here, unlike with the section.
    EXPECT_EQ(attributesOf(second).size(), 8);
}

TEST(RViewDocSelection, PicksAreValidatedOnceTheMapHasSelectedItsStations)
{
    SelectionView v;
    const QString xml = "<PickedStations><Station sequence_id='1'/><Station sequence_id='2'/>"
                        "<Station sequence_id='3'/></PickedStations>";
    // A new map window selects its stations when it is drawn; the picks wait for that.
    ASSERT_TRUE(v.view.mapWin->isToDo(RMapWindow::SelectStations));
    QDomDocument document;
    RViewDoc::extractPickedStationSet(&v.view, parsed(xml, document));
    EXPECT_EQ(v.picks().stationIds, QList<int>({0, 1, 2}));

    // Imitates a finished drawing by filling in the stations and marking both steps done. Station
    // 1 is not among them, so the same XML now gives 0 and 2 instead of 0, 1 and 2.
    v.view.mapWin->validStations.stationIds = {0, 2, 4};
    v.view.mapWin->setDone(RMapWindow::SelectStations);
    v.view.mapWin->setDone(RMapWindow::DrawLater);
    RViewDoc::extractPickedStationSet(&v.view, parsed(xml, document));
    EXPECT_EQ(v.picks().stationIds, QList<int>({0, 2}));
}

TEST(RViewDocSelection, WholeViewRoundTripAndOtherCollections)
{
    SelectionView v;
    const double lon[] = {-10, 5, 20};
    const double lat[] = {20, 30, 35};
    v.section().setProperties(QString(), "Line", 2, v.user("bathymetry/etopo.nc"), 3, 0.2);
    v.section().setSpine(3, lon, lat);
    QDomDocument scratch;
    RViewDoc::extractGazetteer(&v.view, parsed("<Gazetteer file_name='Isles.gzt' name_filter='Isle'/>", scratch));
    // Picked in descending order, so the check after reading also shows that the order of the
    // picks is kept and not sorted.
    v.picks().append(3, RTextAlign::LeftTop);
    v.picks().append(1, RTextAlign::CenterTop);
    v.view.stationFilter->setNames(RStationFilter::dfltCruises, RStationFilter::dfltType,
                                   RStationFilter::dfltStatNameMin, RStationFilter::dfltStatNameMax, 1, 3);
    // Taken before the filter is altered below, so the document knows nothing of the station type
    // "X" set there.
    const QDomDocument document = RViewDoc::toDomDocument(&v.view);

    // The elements stand between the map window and the data windows.
    QStringList order;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    const int mapWindow = order.indexOf("MapWindow");
    // indexOf() returns -1 for a missing tag, and the slice taken next needs a real position.
    ASSERT_GE(mapWindow, 0);
    EXPECT_EQ(order.mid(mapWindow, 4), QStringList({"MapWindow", "Section", "Gazetteer", "PickedStations"}));

    // What the document does not hold goes with the old filter.
    v.view.stationFilter->setNames(RStationFilter::dfltCruises, "X", RStationFilter::dfltStatNameMin,
                                   RStationFilter::dfltStatNameMax, 1, 3);
    RViewDoc::fromDomDocument(&v.view, document, false);
    // section() and picks() go through view.mapWin, so the test must stop here if reading left no
    // map window.
    ASSERT_NE(v.view.mapWin, nullptr);
    EXPECT_EQ(nodesOf(v.section()), "-10 20, 5 30, 20 35");
    EXPECT_EQ(v.section().bathymetryName, v.user("bathymetry/etopo.nc"));
    ASSERT_NE(v.gazetteer(), nullptr);
    EXPECT_EQ(v.gazetteer()->nameFilter, "Isle");
    EXPECT_EQ(v.picks().stationIds, QList<int>({3, 1}));
    // textAligns runs parallel to stationIds: position 1 belongs to the second pick, station 1.
    EXPECT_EQ(v.picks().textAligns.at(1).alignment(), RTextAlign::CenterTop);
    ASSERT_NE(v.view.stationFilter, nullptr);
    EXPECT_EQ(v.view.stationFilter->stationType, RStationFilter::dfltType);
    EXPECT_EQ(v.view.stationFilter->firstStationId, 1);
    EXPECT_EQ(v.view.stationFilter->lastStationId, 3);
    // The filter must refer to the map of the map window the view has after reading.
    EXPECT_EQ(v.view.stationFilter->map, v.view.mapWin->geographicMap());

    // Another collection's document keeps the layout: section and gazetteer, no picks, no filter.
    QDomDocument other = document.cloneNode(true).toDocument();
    other.documentElement().setAttribute("collection", "other");
    RViewDoc::fromDomDocument(&v.view, other, false);
    ASSERT_NE(v.view.mapWin, nullptr);
    EXPECT_EQ(nodesOf(v.section()), "-10 20, 5 30, 20 35");
    EXPECT_NE(v.gazetteer(), nullptr);
    EXPECT_EQ(v.picks().count(), 0);
    ASSERT_NE(v.view.stationFilter, nullptr);
    // The filter object is still there but restricts nothing: station ranges and picks are tied to
    // the collection they were made for.
    EXPECT_TRUE(v.view.stationFilter->isRelaxed());
}

TEST(RViewDocSelection, SnippetFilterKeepsTheObjectAndResetsSpatialAndMetaCriteria)
{
    SelectionView v;
    RStationFilter* filter = v.view.stationFilter;
    // Brings the filter to the same known state before each reading. The pointer is captured once,
    // which works as long as the snippet keeps the object, and that is itself checked below. A
    // failing ASSERT leaves just the lambda, not the test.
    const auto prepare = [&v, filter]() {
        filter->relax();
        filter->setNames({}, QString(), QString(), QString(), 1, 3);
        filter->setDomain(0, 10, 20, 30);
        const double x[] = {1, 5, 3};
        const double y[] = {21, 21, 25};
        filter->setPolygon(x, y, 3);
        filter->checkPolygon = true;
        filter->appendMetaVarRangeFilter(5, 2000, 2010);
        filter->appendMetaVarStringFilter(0, {"M*"}, Qt::CaseSensitive);
        filter->enableChecks();
        ASSERT_FALSE(filter->polygon.isEmpty());
        ASSERT_NE(filter->lonMin, RStationFilter::dfltWestLon);
        ASSERT_EQ(filter->metaVarRangeFilters.size(), 1);
        ASSERT_EQ(filter->metaVarStringFilters.size(), 1);
    };
    // The criteria a snippet brings: a season.
    RStationFilter incoming(&v.data.collection, v.view.geoMap);
    incoming.setSeason(3, 1, 5, 31);
    QDomDocument snippet;
    QDomElement root = snippet.createElement("View");
    root.setAttribute("collection", v.data.collection.name());
    root.setAttribute("xview", "0.20");
    snippet.appendChild(root);
    root.appendChild(incoming.toDomElement(snippet));

    prepare();
    RViewDoc::fromDomDocument(&v.view, snippet, true);
    // Compares addresses: the criteria must change inside the existing object, not through a
    // replacement.
    EXPECT_EQ(v.view.stationFilter, filter);
    // The snippet names a season and nothing else, yet polygon, domain and metadata criteria must
    // go. The station id range below is not reset.
    EXPECT_TRUE(filter->polygon.isEmpty());
    EXPECT_FALSE(filter->checkPolygon);
    EXPECT_FALSE(filter->checkDomain);
    EXPECT_EQ(filter->lonMin, RStationFilter::dfltWestLon);
    EXPECT_TRUE(filter->metaVarRangeFilters.isEmpty());
    EXPECT_TRUE(filter->metaVarStringFilters.isEmpty());
    EXPECT_NE(filter->seasonStart, RStationFilter::dfltRangeMin);
    // What the snippet does not name stays.
    EXPECT_EQ(filter->firstStationId, 1);
    EXPECT_EQ(filter->lastStationId, 3);

    // A snippet without criteria leaves the filter alone.
    prepare();
    // root refers to the element inside snippet, so removing the child here changes the document
    // passed on the next line.
    root.removeChild(root.firstChildElement("StationSelectionCriteria"));
    RViewDoc::fromDomDocument(&v.view, snippet, true);
    EXPECT_EQ(v.view.stationFilter, filter);
    EXPECT_FALSE(filter->polygon.isEmpty());
    EXPECT_NE(filter->lonMin, RStationFilter::dfltWestLon);
    EXPECT_EQ(filter->metaVarRangeFilters.size(), 1);
    EXPECT_EQ(filter->metaVarStringFilters.size(), 1);

    // Without a filter, or outside modify mode, the view gets a new one.
    v.view.setStationFilter(nullptr);
    RViewDoc::extractStationFilter(&v.view, &v.data.collection, v.view.mapWin, true, QDomElement());
    ASSERT_NE(v.view.stationFilter, nullptr);
    EXPECT_TRUE(v.view.stationFilter->isRelaxed());
    EXPECT_EQ(v.view.stationFilter->map, v.view.mapWin->geographicMap());
    const RStationFilter* kept = v.view.stationFilter;
    RViewDoc::extractStationFilter(&v.view, &v.data.collection, nullptr, false, QDomElement());
    EXPECT_NE(v.view.stationFilter, kept);
    // No map window was passed this time, so the new filter has no map.
    EXPECT_EQ(v.view.stationFilter->map, nullptr);
}
