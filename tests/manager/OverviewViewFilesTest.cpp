/*
 * Checks the view files and the command file that RCollectionManager::createDefaultViewFiles()
 * writes for an open collection. Each test builds small collections in a temporary directory,
 * opens them through the fixture's window and lets the manager write its files. The results are
 * read back as raw lines for exact text, as XML for structure, and through appendView() to see
 * that the program accepts them. Loading needs the collection still open in the same manager, so a
 * test writes first, loads next and closes last.
 */
#include "manager/RCollectionManager.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "datawindows/RDataWindow.h"
#include "maps/RMapWindow.h"
#include "views/RView.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

#include <vector>

namespace {

using V = QELVariable;

// Gives a scripted window a manager of its own. The destructor closes the collection in its body,
// while the manager member and the window base still exist.
class OverviewWindow : public ScriptedWindow
{
public:
    OverviewWindow() : manager(this) { }
    ~OverviewWindow() override { manager.closeCollection(true, true); }
    RCollectionManager* collectionManager() override { return &manager; }
    RCollectionManager manager;
};

// Reads the bytes without text mode, so a carriage return would stay in its line and fail an exact
// comparison. An unreadable file gives an empty list.
QStringList lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList all = QString::fromUtf8(file.readAll()).split('\n');
    // The newline that ends the last line makes split() return one extra empty string, and only
    // that one is dropped. A file ending in an empty line keeps it: "a\n\n" becomes "a" and "".
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

// A file that cannot be opened or parsed is recorded as a failure with its path, but the test goes
// on with the returned document, since the fatal assertions work only in functions returning void.
QDomDocument document(const QString& path)
{
    QFile file(path);
    QDomDocument doc;
    EXPECT_TRUE(file.open(QIODevice::ReadOnly) && doc.setContent(&file)) << path.toStdString();
    return doc;
}

// The five command lines of a variable overview and the empty line after them.
QStringList variableCommands(const QString& name)
{
    // The name comes without ".xview". The view is loaded, changed and saved back to the same file
    // before the image is exported.
    return {"load_view %VIEWSDIR%/" + name + ".xview",
            "set_axis_full_ranges -1",
            "set_axis_full_ranges 0",
            "save_view %VIEWSDIR%/" + name + ".xview",
            "export_graphics -1, %COLLDIR%/%COLLNAME%_" + name + ".gif, 300",
            ""};
}

// The test framework builds a new fixture for each test, so directory, window and names are never
// shared between tests.
class OverviewViewFiles : public ::testing::Test
{
protected:
    // A QELCF6 collection of the primary "Depth" followed by the variables given by value type.
    QString makeCollection(const QString& name, const QList<V::ValueType>& types,
                           QELCollection::DataType dataType = QELCollection::Profiles)
    {
        // The primary takes index 0 and types[i] follows at index i + 1. Overview file names count
        // from one, which makes it number i + 2: the first listed type is number 2.
        std::vector<testcoll::Var> vars {{"Depth", "m", V::BASIC, 1, V::FLOAT}};
        names.clear();
        for (int i = 0; i < types.size(); ++i)
            names.push_back(QByteArray("Var") + QByteArray::number(i + 1));
        // The entries point into the byte arrays of the names member, so that list is completed
        // first and stays unchanged until the next call clears it.
        for (int i = 0; i < types.size(); ++i)
            vars.push_back({names[size_t(i)].constData(), "u", V::BASIC, 2, types[i]});
        const QString path = dir.filePath(name);
        EXPECT_EQ(testcoll::createCollection(path, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6),
                                             testcoll::makeVars(vars), QELCollection::Ocean, dataType),
                  QEL::NoErr);
        return path;
    }
    // Takes the collection name without its extension, unlike makeCollection(), and ends in a
    // slash so that file names can be appended directly.
    QString viewsDir(const QString& collectionName) { return dir.path() + "/" + collectionName + ".Data/views/"; }
    // Writes the overviews of the collection at path as the command does: from the open collection.
    bool writeOverviews(const QString& path)
    {
        if (!window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite))
            return false;
        RCollection* coll = window.manager.collection();
        window.manager.createDefaultViewFiles(coll->filePath(), coll->collectionInfo());
        return true;
    }
    // The view of the file, current in the manager.
    RView* load(const QString& viewPath)
    {
        return window.manager.appendView(viewPath, QFileInfo(viewPath).completeBaseName(), true);
    }

    // Members are destroyed in reverse order, so the window closes its collection before the
    // temporary directory removes the files. Keep the directory declared first.
    QTemporaryDir dir;
    OverviewWindow window;
    std::vector<QByteArray> names;
};

} // namespace

TEST_F(OverviewViewFiles, ProfileCollectionCommandFileAndWindows)
{
    // With the primary this makes 31 variables. Numbers 2 to 28 take the 27 windows of the first
    // file, and 29 to 31 go to a second one.
    const QString path = makeCollection("c.qel", QVector<V::ValueType>(30, V::DOUBLE).toList());
    ASSERT_TRUE(writeOverviews(path));
    const QString views = viewsDir("c");

    QStringList expected {"# Creates full-range overview plots (collection assumed open).",
                          "",
                          "set_var COLLDIR  = " + dir.path(),
                          "set_var COLLNAME = c",
                          "set_var VIEWSDIR = %COLLDIR%/%COLLNAME%.Data/views",
                          "",
                          "load_view %VIEWSDIR%/OVERVIEW_AllStationsMap.xview",
                          "export_graphics -1, %COLLDIR%/%COLLNAME%_OVERVIEW_AllStationsMap.gif, 300",
                          ""};
    expected << variableCommands("OVERVIEW_vars_0002-0028") << variableCommands("OVERVIEW_vars_0029-0031");
    EXPECT_EQ(lines(views + "create_overview_images.cmd"), expected);

    // The first file fills the grid but for the map's cell, the second row 0 only.
    const QDomDocument first = document(views + "OVERVIEW_vars_0002-0028.xview");
    const QDomNodeList windows = first.elementsByTagName("DataWindow");
    ASSERT_EQ(windows.size(), 27);
    QSet<QString> xOffsets, yOffsets;
    for (int i = 0; i < windows.size(); ++i) {
        const QDomElement geometry = windows.at(i).firstChildElement("Window").firstChildElement("Geometry");
        xOffsets << geometry.attribute("x_offset_bb");
        yOffsets << geometry.attribute("y_offset_bb");
        const QDomElement axes = windows.at(i).firstChildElement("AxisVariables");
        // The axes use the zero-based index while the annotation counts from one like the file
        // name: window 0 has var_id 1 and the text "var=2".
        EXPECT_EQ(axes.firstChildElement("xAxis").attribute("var_id"), QString::number(i + 1));
        EXPECT_EQ(axes.firstChildElement("yAxis").attribute("var_id"), "0");
        EXPECT_EQ(axes.firstChildElement("yAxis").attribute("is_reversed"), "T");
        const QDomElement note = windows.at(i).firstChildElement("Window").firstChildElement("GraphicsObjects")
                                     .firstChildElement("GObject").firstChildElement("Annotation");
        EXPECT_EQ(note.attribute("text"), QStringLiteral("var=%1").arg(i + 2));
    }
    // Columns start at 1 + 4.25 * col and rows at 16.9 - 5.15 * row, giving 7 by 4 cells less the
    // map's one. The sets prove that each column and row occurs and no other offset does. Being
    // text, they also fix the number format.
    EXPECT_EQ(xOffsets, (QSet<QString> {"1", "5.25", "9.5", "13.75", "18", "22.25", "26.5"}));
    EXPECT_EQ(yOffsets, (QSet<QString> {"16.9", "11.75", "6.6", "1.45"}));
    const QStringList text = lines(views + "OVERVIEW_vars_0002-0028.xview");
    EXPECT_EQ(text.value(0), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
    EXPECT_EQ(text.value(1), "<View xview=\"0.18\" collection=\"c\">");
    // The list is searched for a whole line, so the expected text matches only if the file has no
    // indentation before it.
    EXPECT_TRUE(text.contains("<!--row=3, col=1-->"));
    EXPECT_FALSE(text.contains("<!--row=3, col=0-->"));
    // This is row 3, column 6: 1 + 6 * 4.25 = 26.5 and 16.9 - 3 * 5.15 = 1.45. The larger value at
    // the bottom belongs to the reversed primary axis.
    EXPECT_TRUE(text.contains("<Geometry x_offset_bb=\"26.5\" x_length_bb=\"3\" x_left=\"0\" x_right=\"10\" "
                              "y_offset_bb=\"1.45\" y_length_bb=\"3.75\" y_bottom=\"5000\" y_top=\"0\"/>"));
    EXPECT_EQ(text.last(), "</View>");

    const QDomNodeList second = document(views + "OVERVIEW_vars_0029-0031.xview").elementsByTagName("DataWindow");
    ASSERT_EQ(second.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second.at(i).firstChildElement("Window").firstChildElement("Geometry").attribute("y_offset_bb"),
                  "16.9");

    // Every file loads into a view with the map and its windows on their variables.
    RView* map = load(views + "OVERVIEW_AllStationsMap.xview");
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->mapWin, nullptr);
    EXPECT_TRUE(map->dataWins.isEmpty());
    RView* vars = load(views + "OVERVIEW_vars_0002-0028.xview");
    ASSERT_NE(vars, nullptr);
    EXPECT_NE(vars->mapWin, nullptr);
    ASSERT_EQ(vars->dataWins.size(), 27);
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(vars->dataWins[i]->axisVarID(RProjector::X), i + 1) << i;
        EXPECT_EQ(vars->dataWins[i]->axisVarID(RProjector::Y), 0) << i;
    }
    RView* rest = load(views + "OVERVIEW_vars_0029-0031.xview");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->dataWins.size(), 3);

    // A second run writes every file anew.
    const QStringList files = QDir(views).entryList({"OVERVIEW_*.xview", "*.cmd"}, QDir::Files);
    EXPECT_EQ(files.size(), 4);
    QMap<QString, QStringList> before;
    // The content is kept and then replaced by a dummy line, so a run that left existing files
    // alone would be noticed. Each QFile closes at the end of its pass, which flushes the dummy
    // line before the manager writes again.
    for (const QString& name : files) {
        before[name] = lines(views + name);
        QFile file(views + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("spoilt\n");
    }
    RCollection* coll = window.manager.collection();
    // The map view stores date and time as expressions, not as results, so the clock cannot make
    // the two runs differ.
    window.manager.createDefaultViewFiles(coll->filePath(), coll->collectionInfo());
    for (const QString& name : files)
        EXPECT_EQ(lines(views + name), before[name]) << name.toStdString();
}

// For a time series the axes change places: the primary goes on x, not reversed, and the plotted
// variable on y.
TEST_F(OverviewViewFiles, TimeSeriesGroupsOfFifteenAndSkippedVariables)
{
    // A text variable between the numeric ones leaves a gap in the numbers.
    QList<V::ValueType> types = QVector<V::ValueType>(16, V::FLOAT).toList();
    // Position 3 in the list becomes index 4, number 5. The numeric variables are then indices 1
    // to 3 and 5 to 17. The first fifteen end at index 16, number 17, and index 17 is left for a
    // file of its own.
    types.insert(3, V::TEXT);
    const QString path = makeCollection("ts.qel", types, QELCollection::TimeSeries);
    ASSERT_TRUE(writeOverviews(path));
    const QString views = viewsDir("ts");
    const QStringList commands = lines(views + "create_overview_images.cmd");
    // Nine lines of header and map commands come first, then six for each of the two variable
    // files, so their blocks start at 9 and 15.
    ASSERT_EQ(commands.size(), 9 + 12);
    EXPECT_EQ(commands.mid(9, 6), variableCommands("OVERVIEW_vars_0002-0017"));
    EXPECT_EQ(commands.mid(15, 6), variableCommands("OVERVIEW_vars_0018-0018"));

    const QDomNodeList windows = document(views + "OVERVIEW_vars_0002-0017.xview").elementsByTagName("DataWindow");
    ASSERT_EQ(windows.size(), 15);
    QSet<QString> xOffsets;
    QList<int> varIds;
    for (int i = 0; i < windows.size(); ++i) {
        xOffsets << windows.at(i).firstChildElement("Window").firstChildElement("Geometry").attribute("x_offset_bb");
        const QDomElement axes = windows.at(i).firstChildElement("AxisVariables");
        varIds << axes.firstChildElement("yAxis").attribute("var_id").toInt();
        EXPECT_EQ(axes.firstChildElement("xAxis").attribute("var_id"), "0");
        EXPECT_EQ(axes.firstChildElement("yAxis").attribute("is_reversed"), "F");
    }
    // Four columns start at 1.25 + 7.35 * col, the last at 1.25 + 22.05 = 23.3.
    EXPECT_EQ(xOffsets, (QSet<QString> {"1.25", "8.6", "15.95", "23.3"}));
    EXPECT_FALSE(varIds.contains(4));
    EXPECT_EQ(varIds.first(), 1);
    EXPECT_EQ(varIds.last(), 16);
    // A file with a single window repeats its number as both ends of the range.
    EXPECT_EQ(document(views + "OVERVIEW_vars_0018-0018.xview").elementsByTagName("DataWindow").size(), 1);

    RView* view = load(views + "OVERVIEW_vars_0002-0017.xview");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->dataWins.size(), 15);
    EXPECT_EQ(view->dataWins[0]->axisVarID(RProjector::Y), 1);
    EXPECT_EQ(view->dataWins[0]->axisVarID(RProjector::X), 0);
}

TEST_F(OverviewViewFiles, OnlyThePrimaryVariableGivesTheMapAlone)
{
    // The text variable gets no window, so no variable file is written and the command file ends
    // after its nine opening lines.
    const QString path = makeCollection("p.qel", {V::TEXT});
    ASSERT_TRUE(writeOverviews(path));
    const QString views = viewsDir("p");
    const QStringList commands = lines(views + "create_overview_images.cmd");
    ASSERT_EQ(commands.size(), 9);
    EXPECT_EQ(commands[6], "load_view %VIEWSDIR%/OVERVIEW_AllStationsMap.xview");
    EXPECT_EQ(QDir(views).entryList({"OVERVIEW_*"}, QDir::Files), QStringList {"OVERVIEW_AllStationsMap.xview"});
    const QStringList map = lines(views + "OVERVIEW_AllStationsMap.xview");
    // Station count, date and time must appear as expressions starting with an equals sign.
    // Attribute order and number format, such as "17.0", are part of the comparison.
    EXPECT_TRUE(map.contains("<Annotation font_size=\"16\" background_color=\"-1\" frame_type=\"0\" text_color=\"0\" "
                             "frame_color=\"-1\" frame_width=\"0\" angle=\"0\" y_coordinate=\"17.0\" "
                             "x_coordinate=\"26.2\" text_alignment=\"4\" text=\"=collectionStationCount() Stations\"/>"));
    EXPECT_TRUE(map.contains("<Annotation y_coordinate=\"0.02\" text=\"=date()T=time()\" font_size=\"7\" "
                             "frame_color=\"-1\" text_color=\"8\" text_alignment=\"4\" frame_type=\"0\" angle=\"0\" "
                             "background_color=\"-1\" x_coordinate=\"29.5\" frame_width=\"-1\"/>"));
}

// One manager serves six collections in turn here, each closed before the next is opened.
TEST_F(OverviewViewFiles, GenericEscapedAndUnsafeCollectionNames)
{
    // A generic collection keeps its views beside its file.
    const QString generic = dir.filePath("generic.var");
    {
        // The handle lives in an inner block, so it is gone before writeOverviews() opens the same
        // file.
        QELCollection handle(generic, QELCollection::genericTemplateText);
        V depth("Depth", "m", V::BASIC, 1);
        V temp("Temp", "degC", V::BASIC, 2);
        ASSERT_EQ(handle.create({}, {&depth, &temp}, 0, QELCollection::Ocean, QELCollection::Profiles,
                                QELQualityFlagSet::QEL, QELQualityFlagSet::QEL),
                  QEL::NoErr);
    }
    ASSERT_TRUE(writeOverviews(generic));
    const QString beside = dir.path() + "/";
    const QStringList commands = lines(beside + "create_overview_images.cmd");
    // VIEWSDIR is the collection's own directory here, so the later commands can keep the same
    // %VIEWSDIR% form.
    EXPECT_EQ(commands.value(4), "set_var VIEWSDIR = %COLLDIR%");
    EXPECT_TRUE(QFile::exists(beside + "OVERVIEW_AllStationsMap.xview"));
    EXPECT_TRUE(QFile::exists(beside + "OVERVIEW_vars_0002-0002.xview"));
    EXPECT_FALSE(QDir(beside + "generic.Data").exists());
    ASSERT_NE(load(beside + "OVERVIEW_vars_0002-0002.xview"), nullptr);
    window.manager.closeCollection(true, true);

    // The name is escaped in the root's attribute and read back as it was.
    const QString amp = makeCollection("a&b.qel", {V::DOUBLE});
    ASSERT_TRUE(writeOverviews(amp));
    const QString ampViews = viewsDir("a&b");
    EXPECT_EQ(lines(ampViews + "OVERVIEW_AllStationsMap.xview").value(1),
              "<View xview=\"0.18\" collection=\"a&amp;b\">");
    EXPECT_EQ(document(ampViews + "OVERVIEW_AllStationsMap.xview").documentElement().attribute("collection"), "a&b");
    // The command file is plain text, so the ampersand stands there unescaped.
    EXPECT_EQ(lines(ampViews + "create_overview_images.cmd").value(3), "set_var COLLNAME = a&b");
    ASSERT_NE(load(ampViews + "OVERVIEW_vars_0002-0002.xview"), nullptr);
    window.manager.closeCollection(true, true);

    // "#" would cut the commands, "," split them, "%" substitute, "=" end a value: views but no
    // command file.
    for (const char* name : {"x#y", "x,y", "x%y", "x=y"}) {
        // The views must still appear for these names. The stream argument tells which name
        // failed.
        const QString unsafe = makeCollection(QString(name) + ".qel", {V::DOUBLE});
        ASSERT_TRUE(writeOverviews(unsafe)) << name;
        const QString unsafeViews = viewsDir(name);
        EXPECT_TRUE(QFile::exists(unsafeViews + "OVERVIEW_AllStationsMap.xview")) << name;
        EXPECT_TRUE(QFile::exists(unsafeViews + "OVERVIEW_vars_0002-0002.xview")) << name;
        EXPECT_FALSE(QFile::exists(unsafeViews + "create_overview_images.cmd")) << name;
        window.manager.closeCollection(true, true);
    }
}
