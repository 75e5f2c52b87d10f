/*
 * Tests the export of WOCE WHP bottle files and CTD archives, from the dialogs through the written
 * bytes to a second reading by a Python parser and by the program's own importer. makeCollection
 * writes StationSpec rows into a new collection, opens it through the manager, sets the key
 * variables and marks all stations valid; exportAs then runs the command. WhpWindow answers the
 * dialogs and fixes the clock, and it must be installed as the main window service while a test
 * runs. Further tests abort the export or run it in a child process under a file size limit, to
 * check that an earlier file survives.
 */
#include "manager/RCollectionManager.h"

#include "ManagerTestWindow.h"
#include "TestCollections.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "dialogs/selection/DlgSampleFilter.h"
#include "dialogs/settings/DlgExportFileProperties.h"
#include "dialogs/settings/DlgWoceWhpExportStamp.h"
#include "import/ImportRunSupport.h"
#include "import/RImporter.h"
#include "maps/RMapWindow.h"
#include "manager/RExportCommand.h"
#include "science/EOS80.h"
#include "util/WriteFailures.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "util/System.h"
#include "views/RView.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

using V = QELVariable;
using Q = QELQualityFlagSet;
constexpr double miss = QEL::missDOUBLE;
// The values are the positions in makeCollection's variable list and serve as variable ids as
// well, so both orders must be changed together.
enum Var { Depth, Temperature, Salinity, Oxygen, Note };

// The main window of the export: the option, filter and stamp dialogs answered by the test, a
// clock that stands still.
class WhpWindow : public ManagerTestWindow
{
public:
    // The fixed time makes the stamp date 20260102 and the creation time in the file comparable
    // with literals.
    QDateTime currentDateTime() override { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); }
    QString appIdentifierString(bool, bool, bool, bool) override { return QStringLiteral("Quelara 5.2.1 64 bit"); }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        // The name is logged before the answer, so the tests see the order of the dialogs
        // including the declined ones.
        dialogs << dialog.dialogName();
        if (auto* options = dynamic_cast<DlgExportFileProperties*>(&dialog)) {
            optionsType = options->type;
            optionsTitle = options->title;
            // An accepted answer ends the form by its OK, which writes the results.
            const bool accepted = answerOptions ? answerOptions(*options) : true;
            if (accepted)
                options->accept();
            return accepted;
        }
        if (auto* filter = dynamic_cast<DlgSampleFilter*>(&dialog))
            return answerFilter ? answerFilter(*filter) : false;
        if (auto* stamp = dynamic_cast<DlgWoceWhpExportStamp*>(&dialog)) {
            // Declining the stamp does not end the export. The file is then written with the bare
            // date and without comment lines.
            if (!stampAccepted)
                return false;
            // The letters are typed in lower case, while the file and the settings are expected to
            // hold them in upper case. The comment has a Windows line break, which must give two
            // comment lines without a stray carriage return.
            stamp->findChild<QLineEdit*>("lineEditDivision")->setText("abc");
            stamp->findChild<QLineEdit*>("lineEditInstitution")->setText("def");
            stamp->findChild<QLineEdit*>("lineEditInitials")->setText("ghi");
            stamp->findChild<QPlainTextEdit*>("textEditComments")->setPlainText("first line\r\nsecond line");
            stamp->accept();
            return true;
        }
        return false;
    }

    QStringList dialogs;
    int optionsType = -1;
    QString optionsTitle;
    std::function<bool(DlgExportFileProperties&)> answerOptions;
    std::function<bool(DlgSampleFilter&)> answerFilter;
    bool stampAccepted = true;
};

// The length of depth sets the number of samples. Shorter value lists are filled up with missing
// values and shorter notes with empty strings.
struct StationSpec
{
    QString cruise;
    QString station;
    double lat;
    // The missing value here means that no bottom depth is stored.
    double bottom;
    std::vector<double> depth;
    std::vector<double> temperature;
    // Used when there is one character for each sample; otherwise all temperatures get the flag
    // '0'.
    QByteArray temperatureFlags;
    // An empty list stores no error values for the station.
    std::vector<double> errors;
    std::vector<double> salinity; // empty: no salinity array
    std::vector<double> oxygen;
    QStringList notes;
    // The WHP import's SECT_ID and CASTNO meta values, where the collection has them.
    QString section;
    QString cast;
};

// The three stations of the fixture at longitude 200: the second without bottom depth and with a
// sample in which every exported value is missing, the third without salinity values (no flags).
std::vector<StationSpec> fixtureStations()
{
    // The flag string 080 marks 3.25 as '8', and the same sample has no error value. The note with
    // a comma checks that the separator inside a text does not split a column. The middle sample
    // of station 2 has no depth, so the three stations give 3 + 2 + 2 = 7 bottle rows.
    return {{"AR07", "1", 0.0, 3000, {1000, 2000, 3000}, {4.5, 3.25, 2.0}, "080", {0.01, miss, 0.02},
             {35.125, 35.0, 34.875}, {5.0, 4.5, 4.0}, {"lf:comments/c1.txt", "", "a, b"}},
            {"AR07", "2", 10.0, miss, {10, miss, 30}, {5.0, miss, 4.0}, "1 1", {}, {35.0, miss, 34.75},
             {6.0, miss, 5.5}, {"", "", ""}},
            {"AR08", "7", -30.0, 500, {5, 15}, {2.0, 1.5}, "00", {}, {}, {7.0, 6.75}, {"x", "y"}}};
}

QJsonObject parseExport(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {testDataDir() + "whp_check.py", path});
    // A timeout, a crash and a nonzero exit code are told apart from a good run before the output
    // is read. ADD_FAILURE is used because the fatal assertions cannot stand in a function that
    // returns a value; callers get an empty object and go on.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        ADD_FAILURE() << "the parser refused " << path.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QStringList texts(const QJsonValue& value)
{
    QStringList list;
    // An element that is not a string becomes an empty string, so the parser has to deliver its
    // numbers as text.
    for (const QJsonValue& v : value.toArray())
        list << v.toString();
    return list;
}

QList<QStringList> rows(const QJsonObject& table)
{
    QList<QStringList> list;
    for (const QJsonValue& row : table["rows"].toArray())
        list << texts(row);
    return list;
}

char woce(const QELVariable* v, char flag)
{
    // The flag is read in the variable's own scheme and turned into the WOCE bottle scheme.
    return v->qfSet().mapTo(flag, Q::WOCEBOTTLE);
}

class WhpExport : public ::testing::Test
{
protected:
    // The folders are made here, while the collection is left to makeCollection, since the tests
    // need different stations and variables.
    void SetUp() override
    {
        path = dir.filePath("coll/whp.qel");
        QDir().mkpath(dir.filePath("coll"));
        QDir().mkpath(dir.filePath("exports"));
        window.fileAnswers.clear();
        target = dir.filePath("exports/data_hy1.csv");
        // The writers take the time from the installed window.
        RMainWindowServices::install(&window);
    }
    void TearDown() override
    {
        // The collection is closed while the window is still installed. The service pointer is
        // cleared afterwards, before the window member is destroyed, so it does not outlive the
        // object.
        window.manager.closeCollection(true, true);
        RMainWindowServices::install(nullptr);
    }

    // Creates the collection with the stations (withSalinity false: without a salinity
    // variable) and opens it through the manager, all stations valid.
    // whp: with the WHP import's SECT_ID and CASTNO meta variables, Temperature flagged in the
    // WOCE CTD scheme and Salinity in the WOCE bottle scheme.
    void makeCollection(const std::vector<StationSpec>& stations, bool withSalinity = true, bool whp = false)
    {
        // The bottom depth and the two WHP variables are added behind the mandatory metadata
        // variables, so append finds SECT_ID and CASTNO by name and not by a fixed id.
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        metas.append(new V("Bot. Depth", "m", V::METABOTDEPTH, 0, V::FLOAT));
        if (whp) {
            metas.append(new V("SECT_ID", "", V::METABASIC, 0, V::INDEXED_TEXT, 4));
            metas.append(new V("CASTNO", "", V::METACASTINFO, 0, V::INDEXED_TEXT, 4));
        }
        std::vector<testcoll::Var> vars = {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                           {"Temperature", "degC", V::BASIC, 4, V::FLOAT},
                                           {"Salinity", "psu", V::BASIC, 3, V::FLOAT},
                                           {"Oxygen", "ml/l", V::BASIC, 2, V::FLOAT},
                                           {"Note", "", V::BASIC, 0, V::TEXT, 21}};
        // Salinity is replaced and not removed, so that Oxygen and Note keep their ids. The
        // salinity numbers of the specs are then stored as conductivity.
        if (!withSalinity)
            vars[Salinity] = {"Conductivity", "mS/cm", V::BASIC, 3, V::FLOAT};
        QList<V*> dataVars = testcoll::makeVars(vars);
        if (whp) {
            // The schemes are set before the collection is created, so the flags that append
            // writes are already codes of these schemes.
            dataVars[Temperature]->setQFSet(Q::WOCECTD);
            dataVars[Salinity]->setQFSet(Q::WOCEBOTTLE);
        }
        ASSERT_EQ(testcoll::createCollection(path, QELCF6, metas, dataVars), QEL::NoErr);
        {
            // This collection object writes the stations and is closed before the manager opens
            // the same file.
            RCollection c(path);
            ASSERT_EQ(c.open(QEL::ReadWrite), QEL::NoErr);
            for (const StationSpec& s : stations)
                append(c, s);
            // This is the file that the note lf:comments/c1.txt refers to. The export has to copy
            // it.
            ASSERT_TRUE(writeFile(c.miscDir() + "comments/c1.txt", "comment one"));
            c.close();
        }
        ASSERT_TRUE(window.manager.openCollection(path, QStringLiteral("$FullScreenMap$"), QEL::ReadWrite));
        RKeyVarInfo* keys = window.manager.collection()->keyVarInfo();
        // The value -2 leaves a key variable unassigned. Without a pressure variable the export
        // has to compute CTDPRS from the depth and the latitude.
        keys->setVarID(KVPressure, -2);
        keys->setVarID(KVDepth, Depth);
        keys->setVarID(KVTemperature, Temperature);
        keys->setVarID(KVSalinity, withSalinity ? Salinity : -2);
        keys->setVarID(KVOxygen, -2);
        // The oxygen is in ml/l and is assigned to the per-litre key alone, so the CTD export has
        // to convert it to UMOL/KG.
        keys->setVarID(KVOxygenPerLitre, Oxygen);
        // Stations get their ids in the order in which they are appended, so 0 to n - 1 covers all
        // of them.
        QVector<int> ids;
        for (int i = 0; i < int(stations.size()); ++i)
            ids << i;
        setValid(ids);
    }
    static void append(RCollection& c, const StationSpec& s)
    {
        RStation st(&c, 16);
        st.initializeMetaVars();
        st.setMetaValue(V::METACRUISE, s.cruise, '0');
        st.setMetaValue(V::METASTATION, s.station, '0');
        st.setMetaValue(V::METATYPE, QStringLiteral("B"), '0');
        // The longitude 200 lies outside -180 to 180 and must come out as -160. Hour 9 and minute
        // 5 must come out as 0905, with the leading zeros.
        testcoll::setMetaValues(st, {{V::METALONGITUDE, 200.0},
                                     {V::METALATITUDE, s.lat},
                                     {V::METAYEAR, 2020.0},
                                     {V::METAMONTH, 6.0},
                                     {V::METADAY, 15.0},
                                     {V::METAHOUR, 9.0},
                                     {V::METAMINUTE, 5.0}});
        if (s.bottom != miss)
            st.setMetaValue(V::METABOTDEPTH, s.bottom, '0');
        // In a collection without the two WHP variables no name matches and the loop stores
        // nothing.
        for (int i = 0; i < c.metaVarCount(); ++i) {
            if (c.metaVar(i)->nameLabel() == "SECT_ID")
                st.setMetaValue(i, s.section, '0');
            if (c.metaVar(i)->nameLabel() == "CASTNO")
                st.setMetaValue(i, s.cast, '0');
        }
        const int n = int(s.depth.size());
        // Builds a list of n values from a shorter or empty one, so setRawValues can read n
        // numbers from the pointer. Extra values are cut off. The returned vector lives until the
        // end of the full call expression.
        auto column = [n](const std::vector<double>& values) {
            std::vector<double> col(size_t(n), miss);
            for (size_t i = 0; i < values.size() && i < col.size(); ++i)
                col[i] = values[i];
            return col;
        };
        const QByteArray plain(n, '0');
        const QByteArray tFlags = s.temperatureFlags.size() == n ? s.temperatureFlags : plain;
        EXPECT_EQ(st.setRawValues(c.dataVar(Depth), n, column(s.depth).data(), plain.constData()), QEL::NoErr);
        EXPECT_EQ(st.setRawValues(c.dataVar(Temperature), n, column(s.temperature).data(), tFlags.constData()),
                  QEL::NoErr);
        if (!s.errors.empty()) {
            EXPECT_EQ(st.setRawErrorValues(c.dataVar(Temperature), n, column(s.errors).data()), QEL::NoErr);
        }
        // With no salinities the variable is not stored for this station at all, which differs
        // from a stored column of missing values.
        if (!s.salinity.empty()) {
            EXPECT_EQ(st.setRawValues(c.dataVar(Salinity), n, column(s.salinity).data(), plain.constData()),
                      QEL::NoErr);
        }
        EXPECT_EQ(st.setRawValues(c.dataVar(Oxygen), n, column(s.oxygen).data(), plain.constData()), QEL::NoErr);
        QStringList notes = s.notes;
        while (notes.size() < n)
            notes << QString();
        EXPECT_EQ(st.setStringValues(c.dataVar(Note), n, notes, plain.constData()), QEL::NoErr);
        EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
    }
    void setValid(const QVector<int>& ids)
    {
        // The export reads the station ids from the current view's map window. They are written in
        // export order.
        RView* view = window.manager.currentView();
        ASSERT_TRUE(view && view->mapWin);
        view->mapWin->validStations.stationIds = ids;
    }
    RCollection* collection() { return window.manager.collection(); }
    QString settingsEntry(const QString& group, const QString& key)
    {
        // Reads the settings file anew, so a test sees what the last export stored.
        const RConfig settings(collection()->settingsFilePath(), nullptr, group);
        return settings.getEntry(key);
    }
    int exportAs(int command, const QString& file)
    {
        // The tests use 157 for the bottle file and 158 for the CTD archive. The assignment
        // replaces answers left over from an earlier call, and the command returns the number of
        // exported stations, 0 on refusal, cancel or failure.
        window.fileAnswers = QStringList(file);
        return window.manager.exportAsWHPX(command);
    }

    // Declared before the window, so the folder is deleted after the window is gone.
    QTemporaryDir dir;
    QString path;
    QString target;
    WhpWindow window;
};

} // namespace

TEST_F(WhpExport, BottleFileAsWritten)
{
    makeCollection(fixtureStations());
    RCollection* c = collection();
    EXPECT_EQ(exportAs(157, target), 3);
    EXPECT_EQ(window.fileDialogs.value(0),
              QStringLiteral("Export to WOCE WHP Bottle File ... | 3 | WOCE WHP Bottle Files (*_hy1.csv) | %1 | "
                             "%1data_from_whp_hy1.csv | 1")
                  .arg(c->rootDir()));
    ASSERT_FALSE(window.choices.isEmpty());
    EXPECT_TRUE(window.choices[0].startsWith("Select Variables for Export | -1 | Depth [m], Temperature [degC], "))
        << window.choices[0].toStdString();
    // All five variables are proposed, including the text variable Note.
    EXPECT_EQ(window.preselected.value(0), QList<int>({0, 1, 2, 3, 4}));
    EXPECT_EQ(window.dialogs, QStringList({"DlgExportFileProperties", "DlgWoceWhpExportStamp"}));
    EXPECT_EQ(window.optionsType, int(DlgExportFileProperties::WhpExchange));
    EXPECT_EQ(window.optionsTitle, QString("WHPX File Properties"));
    EXPECT_EQ(window.boxes, QStringList({QStringLiteral("Export to WOCE WHP Bottle File ...: 3 station(s) exported to "
                                                        "file: \n\n%1 (1)")
                                             .arg(shortPath(target, 90, true))}));

    const QByteArray bytes = fileBytes(target);
    // The bottle file ends right after END_DATA without a line break, unlike the files in the CTD
    // archive.
    EXPECT_TRUE(bytes.endsWith("\nEND_DATA"));
    const QStringList lines = QString::fromUtf8(bytes).split('\n');
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines.mid(0, 8),
              QStringList({"BOTTLE,20260102ABCDEFGHI", "#Version: QEL WHPX BOTTLE Implementation V1.0",
                           "#Software: Quelara 5.2.1 64 bit", "#Creator: " + userName() + "@" + hostName(),
                           "#CreateTime: 2026-01-02T03:04:05", "#Source: " + c->signature(true, true, true),
                           "#first line", "#second line"}));
    // Temperature alone has a standard deviation column because it is the one variable with error
    // values. CTDPRS takes the place of the Depth variable, while DEPTH is the station's bottom
    // depth.
    EXPECT_EQ(lines[8], "EXPOCODE,STNNBR,CASTNO,SAMPNO,DATE,TIME,LATITUDE,LONGITUDE,DEPTH,CTDPRS,CTDPRS_FLAG_W,"
                        "Temperature,Temperature_FLAG_W,Temperature_STANDARD_DEV,Salinity,Salinity_FLAG_W,Oxygen,"
                        "Oxygen_FLAG_W,Note,Note_FLAG_W");
    // Flag columns have an empty unit, and the standard deviation repeats the unit of its
    // variable.
    EXPECT_EQ(lines[9], ",,,,,,DEGREES_NORTH,DEGREES_EAST,M,DBAR,,degC,,degC,psu,,ml/l,,,");
    EXPECT_EQ(settingsEntry("Export WHPX", "Division"), "ABC");
    EXPECT_EQ(settingsEntry("Export WHPX", "Institution"), "DEF");
    EXPECT_EQ(settingsEntry("Export WHPX", "Initials"), "GHI");
    EXPECT_EQ(settingsEntry("Recent", "ExportDir"), dir.filePath("exports/"));
    // The file a text value refers to goes beside the export.
    EXPECT_EQ(fileBytes(dir.filePath("exports/data_hy1.misc/comments/c1.txt")), QByteArray("comment one"));

    // The independent parser's table against the collection.
    const QJsonObject table = parseExport(target);
    EXPECT_FALSE(table["endsWithLineEnd"].toBool());
    const QList<QStringList> data = rows(table);
    ASSERT_EQ(data.size(), 7);
    const QStringList first = data[0];
    // The collection has no cast variable here, so CASTNO falls back to 1.
    EXPECT_EQ(first.mid(0, 9), QStringList({"AR07", "1", "1", "1", "20200615", "0905", "0.00000", "-160.00000", "3000.0"}));
    // calPress(1000, 0); python3-gsw's p_from_z(-1000, 0) gives 1007.96438.
    EXPECT_EQ(first[9], QString::number(calPress(1000, 0), 'f', 4));
    // The second check compares with a figure that does not come from calPress, so a mistake
    // shared by the export and calPress would show up.
    EXPECT_NEAR(first[9].toDouble(), 1007.9643846831358, 5e-4);
    // QEL "0" is WOCE "2", "8" is "4"; the text is written as stored.
    EXPECT_EQ(first.mid(10), QStringList({"2", "4.5000000", "2", "0.0100000", "35.125000", "2", "5.00000", "2",
                                          "lf:comments/c1.txt", "2"}));
    EXPECT_EQ(data[1][12], "4");
    // A missing error value is written as an empty field, not as -999.
    EXPECT_EQ(data[1][13], "");
    // The second station: no bottom depth, its second sample left out but counted.
    EXPECT_EQ(data[3].mid(0, 9), QStringList({"AR07", "2", "1", "1", "20200615", "0905", "10.00000", "-160.00000", "-999"}));
    // SAMPNO is the position in the station, so the sample after the dropped one keeps the number
    // 3.
    EXPECT_EQ(data[4][3], "3");
    // The latitude of 10 degrees enters the pressure; station 1 lies on the equator and could not
    // show that.
    EXPECT_NEAR(data[4][9].toDouble(), calPress(30, 10), 1e-4);
    // The third station holds no salinity: missing values flagged "sample not drawn", never with
    // the "acceptable" that the generic scheme's missing flag stands for in WOCE terms.
    const QELVariable* sal = c->dataVar(Salinity);
    EXPECT_EQ(woce(sal, sal->missQfVal()), '2');
    for (int r : {5, 6}) {
        EXPECT_EQ(data[r][14], "-999");
        EXPECT_EQ(data[r][15], "9");
    }
    EXPECT_EQ(data[5][18], "x");
    EXPECT_EQ(data[6][18], "y");
    // The row with the note that contains a comma must have 20 fields as well, which needs correct
    // quoting.
    for (const QStringList& row : data)
        EXPECT_EQ(row.size(), 20);
}

TEST_F(WhpExport, OptionsAndStampAnswers)
{
    makeCollection(fixtureStations());
    // The cases turn errors and flags on separately, so a column that follows the wrong option
    // appears in the list. The second case has error values in the data but no column for them.
    const struct
    {
        bool errors;
        bool flags;
        bool stamp;
        QString firstLine;
        QString columns;
    } cases[] = {
        {true, false, false, "BOTTLE,20260102", "CTDPRS,Temperature,Temperature_STANDARD_DEV,Salinity,Oxygen,Note"},
        {false, true, true, "BOTTLE,20260102ABCDEFGHI",
         "CTDPRS,CTDPRS_FLAG_W,Temperature,Temperature_FLAG_W,Salinity,Salinity_FLAG_W,Oxygen,Oxygen_FLAG_W,Note,"
         "Note_FLAG_W"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.firstLine.toStdString());
        window.stampAccepted = k.stamp;
        // The function captures k by reference, so it is valid for the current pass and is set
        // anew in the next one.
        window.answerOptions = [&](DlgExportFileProperties& d) {
            d.findChild<QCheckBox*>("cbErrors")->setChecked(k.errors);
            d.findChild<QCheckBox*>("checkBoxQF")->setChecked(k.flags);
            return true;
        };
        EXPECT_EQ(exportAs(157, target), 3);
        const QStringList lines = QString::fromUtf8(fileBytes(target)).split('\n');
        EXPECT_EQ(lines.value(0), k.firstLine);
        EXPECT_EQ(lines.filter(QRegularExpression("^#(first|second) line$")).size(), k.stamp ? 2 : 0);
        const QString columns = lines.filter(QRegularExpression("^EXPOCODE,")).value(0);
        EXPECT_EQ(columns, "EXPOCODE,STNNBR,CASTNO,SAMPNO,DATE,TIME,LATITUDE,LONGITUDE,DEPTH," + k.columns);
        // The result is dropped. The call matters because a file that the parser refuses is
        // recorded as a failure.
        parseExport(target);
    }
    // Without the vertical variable chosen it is the first column all the same.
    window.answerOptions = nullptr;
    // Depth is not in this choice, yet its pressure and flag must come before Temperature.
    window.choose({Temperature});
    EXPECT_EQ(exportAs(157, target), 3);
    EXPECT_TRUE(fileBytes(target).contains("\nEXPOCODE,STNNBR,CASTNO,SAMPNO,DATE,TIME,LATITUDE,LONGITUDE,DEPTH,CTDPRS,"
                                           "CTDPRS_FLAG_W,Temperature,"));
}

TEST_F(WhpExport, SampleFilterOnlyWhenAccepted)
{
    makeCollection(fixtureStations());
    // The bits are indexed by the flag character's code. Setting just '0' rejects the '8' of the
    // second sample, the reverse of a filter that starts with all bits set.
    QBitArray onlyGood(QELSampleFilter::flagBitCount, false);
    onlyGood.setBit('0');
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        window.dialogs.clear();
        window.answerOptions = [](DlgExportFileProperties& d) {
            d.findChild<QComboBox*>("cbFilter")->setCurrentIndex(1);
            return true;
        };
        window.answerFilter = [&](DlgSampleFilter& d) {
            EXPECT_EQ(d.title, QString("Export Sample Filter Settings"));
            // The filter is changed in both passes, so the declined pass shows that the change is
            // dropped while the export goes on.
            d.filter->setQualityFilter(Temperature, onlyGood);
            return accept;
        };
        EXPECT_EQ(exportAs(157, target), 3);
        EXPECT_EQ(window.dialogs, QStringList({"DlgExportFileProperties", "DlgSampleFilter", "DlgWoceWhpExportStamp"}));
        // The temperature flagged "8" at the first station's second sample is filtered out.
        const QList<QStringList> data = rows(parseExport(target));
        ASSERT_GE(data.size(), 2);
        // A rejected value becomes -999 but its row stays, because the depth passes the filter.
        // Row 1 is therefore the second sample in both passes.
        EXPECT_EQ(data[1][11], accept ? "-999" : "3.2500000");
    }
}

TEST_F(WhpExport, CommandRefusals)
{
    // Neither a depth nor a pressure variable.
    makeCollection(fixtureStations());
    // The key assignment is removed and the variable is renamed as well, so neither the key nor
    // the name points to a depth.
    collection()->keyVarInfo()->setVarID(KVDepth, -2);
    collection()->dataVar(Depth)->setName("Level");
    EXPECT_EQ(exportAs(157, target), 0);
    EXPECT_EQ(window.boxes, QStringList({"Export to WOCE WHP Bottle File ...: Cannot export to WHPX. Depth or pressure "
                                         "variable not found. (2)"}));
    // The refusal comes before the file dialog, so the user is not asked for a path in vain.
    EXPECT_TRUE(window.fileDialogs.isEmpty());
    collection()->keyVarInfo()->setVarID(KVDepth, Depth);

    // CTD without temperature: nothing said, nothing written.
    window.boxes.clear();
    // The key is unset for this one check and restored below, since the later steps need a
    // collection that can be exported.
    collection()->keyVarInfo()->setVarID(KVTemperature, -2);
    const QString archive = dir.filePath("exports/data_ct1.zip");
    EXPECT_EQ(exportAs(158, archive), 0);
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(archive));
    collection()->keyVarInfo()->setVarID(KVTemperature, Temperature);

    // Cancelled variable choice and options: nothing written.
    window.cancelChoice();
    EXPECT_EQ(exportAs(157, target), 0);
    // The variable choice was cancelled in the call before; this call gets past it and is stopped
    // by the options form. Neither may leave a file.
    window.answerOptions = [](DlgExportFileProperties&) { return false; };
    EXPECT_EQ(exportAs(157, target), 0);
    EXPECT_FALSE(QFileInfo::exists(target));

    // A file that cannot be created is reported with the reason; the directory is remembered all the same.
    window.answerOptions = nullptr;
    window.boxes.clear();
    const QString blocked = dir.filePath("exports/missing/x_hy1.csv");
    EXPECT_EQ(exportAs(157, blocked), 0);
    EXPECT_EQ(window.boxes, QStringList({QStringLiteral("Export to WOCE WHP Bottle File ...: Could not open file:\n\n%1 (2)")
                                             .arg(shortPath(blocked, 90, true))}));
    // The texts are not cleared as the boxes are, so the last one is read. value() gives an empty
    // string for an empty list where operator[] would fail.
    EXPECT_EQ(window.informativeTexts.value(window.informativeTexts.size() - 1), QStringLiteral("The folder does not exist. (%1)")
                                                    .arg(qt_error_string(ENOENT)));
    EXPECT_FALSE(QFileInfo::exists(blocked));
    EXPECT_EQ(settingsEntry("Recent", "ExportDir"), dir.filePath("exports/missing/"));
}

TEST_F(WhpExport, CtdArchive)
{
    makeCollection(fixtureStations());
    RCollection* c = collection();
    const QString archive = dir.filePath("exports/data_ct1.zip");
    EXPECT_EQ(exportAs(158, archive), 3);
    // The CTD columns are fixed, so the command asks for neither variables nor options and shows
    // just the stamp form.
    EXPECT_EQ(window.dialogs, QStringList({"DlgWoceWhpExportStamp"}));
    EXPECT_TRUE(window.choices.isEmpty());
    EXPECT_EQ(window.fileDialogs.value(0),
              QStringLiteral("Export to WOCE WHP CTD File ... | 3 | WOCE WHP CTD Files (*_ct1.zip) | %1 | "
                             "%1data_from_whp_ct1.zip | 1")
                  .arg(c->rootDir()));
    // A second look by another program, left out where unzip is not installed. The option -Z1
    // prints one entry name on each line.
    if (QFileInfo::exists("/usr/bin/unzip")) {
        QProcess unzip;
        unzip.start("/usr/bin/unzip", {"-Z1", archive});
        ASSERT_TRUE(unzip.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                  QStringList({"data_1_ct1.csv", "data_2_ct1.csv", "data_3_ct1.csv"}));
    }
    const QJsonArray entries = parseExport(archive)["entries"].toArray();
    ASSERT_EQ(entries.size(), 3);
    const QStringList names = {"data_1_ct1.csv", "data_2_ct1.csv", "data_3_ct1.csv"};
    // The second station has no bottom depth and gets -999 in its header.
    const QStringList depths = {"3000.0", "-999", "500.0"};
    const QStringList latitudes = {"0.00000", "10.00000", "-30.00000"};
    const QELVariable* sal = c->dataVar(Salinity);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject e = entries[i].toObject();
        EXPECT_EQ(e["name"].toString(), names[i]);
        // In the ZIP format method 8 is deflate, so the entries must be compressed and not merely
        // stored.
        EXPECT_EQ(e["compressType"].toInt(), 8);
        EXPECT_TRUE(e["endsWithLineEnd"].toBool());
        EXPECT_EQ(e["first"].toString(), "CTD,20260102ABCDEFGHI");
        EXPECT_EQ(texts(e["comments"]).value(0), "#Version: QEL WHPX CTD Implementation V1.0");
        // The first five comment lines are skipped: version, software, creator, creation time and
        // source. The user's lines follow them.
        EXPECT_EQ(texts(e["comments"]).mid(5), QStringList({"#first line", "#second line"}));
        const QJsonObject h = e["headers"].toObject();
        // EXPOCODE, STNNBR, CASTNO, DATE, TIME, LATITUDE, LONGITUDE and DEPTH. A collection with
        // sections has SECT_ID as the ninth.
        EXPECT_EQ(h.size(), 8);
        EXPECT_EQ(h["EXPOCODE"].toString(), i < 2 ? "AR07" : "AR08");
        EXPECT_EQ(h["CASTNO"].toString(), "1");
        EXPECT_EQ(h["DATE"].toString(), "20200615");
        EXPECT_EQ(h["TIME"].toString(), "0905");
        EXPECT_EQ(h["LATITUDE"].toString(), latitudes[i]);
        EXPECT_EQ(h["LONGITUDE"].toString(), "-160.00000");
        EXPECT_EQ(h["DEPTH"].toString(), depths[i]);
        EXPECT_EQ(texts(e["columns"]), QString("CTDPRS,CTDPRS_FLAG_W,CTDTMP,CTDTMP_FLAG_W,CTDSAL,CTDSAL_FLAG_W,CTDOXY,"
                                               "CTDOXY_FLAG_W").split(','));
        EXPECT_EQ(texts(e["units"]), QString("DBAR,,ITS-90,,PSS-78,,UMOL/KG,").split(','));
    }
    const QList<QStringList> first = rows(entries[0].toObject());
    ASSERT_EQ(first.size(), 3);
    // The oxygen of 5 ml/l comes out as 217.85171 UMOL/KG. Temperature errors and notes are not
    // part of a CTD row.
    EXPECT_EQ(first[0], QStringList({QString::number(calPress(1000, 0), 'f', 4), "2", "4.5000000", "2", "35.125000", "2", "217.85171", "2"}));
    EXPECT_EQ(first[1][3], "4");
    // The sample without a depth has no pressure and is left out, so two of three rows remain.
    EXPECT_EQ(rows(entries[1].toObject()).size(), 2);
    const QList<QStringList> third = rows(entries[2].toObject());
    ASSERT_EQ(third.size(), 2);
    // The station without salinities keeps the column, with -999 and the flag 9. The mapped
    // missing flag would be 2, as the check below shows.
    EXPECT_EQ(third[0][4], "-999");
    EXPECT_EQ(third[0][5], "9");
    EXPECT_EQ(woce(sal, sal->missQfVal()), '2');
    const QByteArray text = fileBytes(archive);
    // ZIP keeps entry names uncompressed, so a full path stored as a name could be found in the
    // raw bytes.
    EXPECT_FALSE(text.contains(QFile::encodeName(dir.path())));
}

TEST_F(WhpExport, CtdWithoutSalinity)
{
    makeCollection(fixtureStations(), false);
    const QString archive = dir.filePath("exports/nosal_ct1.zip");
    EXPECT_EQ(exportAs(158, archive), 3);
    const QJsonArray entries = parseExport(archive)["entries"].toArray();
    ASSERT_EQ(entries.size(), 3);
    const QJsonObject e = entries[0].toObject();
    EXPECT_EQ(e["name"].toString(), "nosal_1_ct1.csv");
    // When the collection has no salinity variable the two CTDSAL columns disappear, whereas a
    // station that merely lacks values keeps them with -999.
    EXPECT_EQ(texts(e["columns"]), QString("CTDPRS,CTDPRS_FLAG_W,CTDTMP,CTDTMP_FLAG_W,CTDOXY,CTDOXY_FLAG_W").split(','));
    EXPECT_EQ(texts(e["units"]), QString("DBAR,,ITS-90,,UMOL/KG,").split(','));
    EXPECT_EQ(e["headers"].toObject().size(), 8);
    EXPECT_TRUE(fileBytes(archive).size() > 0);
}

TEST(WhpExportNames, CtdEntryNumbers)
{
    // The position counts from 0 and the number in the name from 1. The number is padded to the
    // digits of count - 1: a count of 10 gives data_1, 11 gives other_02, 100 gives data_01 and
    // 150 gives data_001. The ending _ct1 is taken off the archive name where it is present.
    const struct
    {
        QString archive;
        int position;
        int count;
        QString name;
    } cases[] = {
        {"/a/b/data_ct1.zip", 0, 1, "data_1_ct1.csv"},   {"/a/data_ct1.zip", 0, 10, "data_1_ct1.csv"},
        {"/a/data_ct1.zip", 9, 10, "data_10_ct1.csv"},   {"/a/data_ct1.zip", 0, 100, "data_01_ct1.csv"},
        {"/a/data_ct1.zip", 99, 100, "data_100_ct1.csv"}, {"/a/data_ct1.zip", 0, 150, "data_001_ct1.csv"},
        {"/a/data_ct1.zip", 149, 150, "data_150_ct1.csv"}, {"/a/other.zip", 1, 11, "other_02_ct1.csv"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(RCollection::whpxCtdEntryName(k.archive, k.position, k.count), k.name)
            << k.archive.toStdString() << " " << k.position << "/" << k.count;
}

TEST_F(WhpExport, AbortLeavesNoFileAndOldBytes)
{
    int steps = 0;
    // Returning true asks the export to stop. Just the steps of the station export are counted, so
    // progress of other tasks does not trigger it. The first step goes through and the second
    // aborts.
    window.progress = std::make_unique<RProgress>(RProgress::Callback([&](double, RProgress::Task task, int, bool) {
        if (task == RProgress::ExportingStationData)
            ++steps;
        return steps >= 2;
    }));
    std::vector<StationSpec> many;
    // There must be enough stations for a second progress step; the check of steps in the loop
    // below fails if the reporting becomes coarser.
    for (int i = 0; i < 41; ++i)
        many.push_back({"LONG", QString::number(i + 1), 5.0, 100, {10, 20}, {3, 2}, "00", {}, {35, 34}, {5, 4}, {}});
    makeCollection(many);
    const QString archive = dir.filePath("exports/long_ct1.zip");
    for (const QString& file : {target, archive}) {
        SCOPED_TRACE(file.toStdString());
        steps = 0;
        QFile::remove(file);
        // First there is no earlier file, so nothing may exist after the abort. Then the same
        // export runs over a file with known bytes, which must stay unchanged.
        EXPECT_EQ(exportAs(file == target ? 157 : 158, file), 0);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_GE(steps, 2);
        ASSERT_TRUE(writeFile(file, "old bytes"));
        steps = 0;
        EXPECT_EQ(exportAs(file == target ? 157 : 158, file), 0);
        EXPECT_EQ(fileBytes(file), QByteArray("old bytes"));
        EXPECT_TRUE(window.boxes.isEmpty());
        // Hidden files are listed too, so a temporary file left behind would raise the count above
        // 1.
        EXPECT_EQ(QDir(dir.filePath("exports")).entryList(QDir::Files | QDir::Hidden).size(), 1);
        // Removed so that the count of the second format starts from an empty folder.
        QFile::remove(file);
    }
}

// The files read back by the program's own WHP import.
TEST_F(WhpExport, WhpImportReadsBothBack)
{
    makeCollection(fixtureStations());
    RCollection* c = collection();
    const QString archive = dir.filePath("exports/data_ct1.zip");
    ASSERT_EQ(exportAs(157, target), 3);
    ASSERT_EQ(exportAs(158, archive), 3);
    struct Expected
    {
        QString cruise;
        QString station;
        double lat;
        std::vector<double> pressure;
        std::vector<double> temperature;
    };
    // The expected values are taken from the source collection and not from the files, so a
    // mistake in the export cannot enter both sides.
    std::vector<Expected> expected;
    RStation st(c, 16);
    for (int id = 0; id < 3; ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        Expected e {st.metaStringValue(int(V::CRUISEID)), st.metaStringValue(int(V::STATIONID)), st.metaLatitude(), {}, {}};
        for (int j = 0; j < st.sampleCount(); ++j) {
            const double z = st.value(c->dataVar(Depth), j);
            // The export drops samples without a depth, so they are not expected back. A missing
            // temperature at a known depth stays in the list.
            if (z == miss)
                continue;
            e.pressure.push_back(calPress(z, e.lat));
            e.temperature.push_back(st.value(c->dataVar(Temperature), j));
        }
        expected.push_back(e);
    }
    // Action 130 reads the bottle file and 131 the archive. Each gets its own window and thus its
    // own manager.
    for (int action : {130, 131}) {
        SCOPED_TRACE(action);
        runtest::RunWindow win;
        win.batch = true;
        {
            // The block ends the importer before the collection that it created is examined.
            RImporter importer(&win, action);
            importer.importData(action == 130 ? target : archive);
        }
        ASSERT_TRUE(win.manager.isCollectionOpen());
        RCollection* back = win.manager.collection();
        ASSERT_EQ(back->stationCount(), 3);
        const QELVariable* pressure = nullptr;
        const QELVariable* temperature = nullptr;
        for (QELVariable* v : back->QELCollection::dataVarPtrList()) {
            if (v->nameLabel().compare("CTDPRS", Qt::CaseInsensitive) == 0)
                pressure = v;
            // The bottle file keeps the collection's variable name, while the CTD file uses the
            // fixed name CTDTMP.
            if (v->nameLabel() == (action == 130 ? "Temperature" : "CTDTMP"))
                temperature = v;
        }
        ASSERT_TRUE(pressure && temperature);
        RStation b(back, 16);
        for (int id = 0; id < 3; ++id) {
            SCOPED_TRACE(id);
            ASSERT_EQ(b.readData(id), QEL::NoErr);
            const Expected& e = expected[size_t(id)];
            EXPECT_EQ(b.metaStringValue(int(V::CRUISEID)), e.cruise);
            EXPECT_EQ(b.metaStringValue(int(V::STATIONID)), e.station);
            EXPECT_EQ(b.metaStringDate(QEL::CompactDate), "20200615");
            EXPECT_EQ(b.metaStringTime(QEL::CompactHourMinute), "0905");
            EXPECT_NEAR(b.metaLatitude(), e.lat, 1e-4);
            const double lon = b.metaLongitude();
            // The import may return -160 for the stored 200, so negative longitudes are shifted by
            // 360 before the comparison.
            EXPECT_NEAR(lon < 0 ? lon + 360 : lon, 200.0, 1e-4);
            std::vector<std::pair<double, double>> got;
            for (int j = 0; j < b.sampleCount(); ++j)
                if (b.value(pressure, j) != miss)
                    got.emplace_back(b.value(pressure, j), b.value(temperature, j));
            // Sorting by pressure makes the comparison independent of the sample order after the
            // import. The expected list needs no sorting because the fixture's depths rise.
            std::sort(got.begin(), got.end());
            ASSERT_EQ(got.size(), e.pressure.size());
            for (size_t j = 0; j < got.size(); ++j) {
                EXPECT_NEAR(got[j].first, e.pressure[j], 1e-3);
                // Missing values are compared exactly, since a tolerance has no meaning for the
                // missing marker.
                if (e.temperature[j] == miss) {
                    EXPECT_EQ(got[j].second, miss);
                } else {
                    EXPECT_NEAR(got[j].second, e.temperature[j], 1e-4);
                }
            }
        }
        win.manager.closeCollection(true, true);
    }
}

// A real bottle file imported and exported again keeps its pressures and their flags.
TEST_F(WhpExport, RealBottleFileRoundTrip)
{
    const QString original = sharedDataDir() + "samples/whp/btl_time_span.csv";
    if (!QFileInfo::exists(original))
        GTEST_SKIP() << "no sample " << original.toStdString();
    // A copy: the import writes its collection and logs beside the file it reads.
    const QString copy = dir.filePath("btl_time_span.csv");
    ASSERT_TRUE(QFile::copy(original, copy));
    runtest::RunWindow win;
    win.batch = true;
    {
        RImporter importer(&win, 130);
        importer.importData(copy);
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* c = win.manager.collection();
    ASSERT_EQ(c->stationCount(), 1);
    // Stays at the missing marker if no variable is called CTDPRS, which the assertion below
    // catches before the id is used.
    int vertical = QEL::missINT32;
    for (int id : c->dataVarIdList(true, false))
        if (c->dataVar(id)->nameLabel() == "CTDPRS")
            vertical = id;
    ASSERT_NE(vertical, QEL::missINT32);
    // The vertical variable is already a pressure, so its values are to be written without the
    // conversion from depth.
    const bool isDepth = false;
    const QString out = dir.filePath("exports/again_hy1.csv");
    QList<int> ids = c->dataVarIdList(true, false);
    // The vertical variable has to lead the list. It is taken out first so that it does not appear
    // twice.
    ids.removeAll(vertical);
    ids.prepend(vertical);
    const int station = 0;
    // Calls the collection directly, without the command's dialogs. The station pointer and the
    // count 1 describe a list with a single id.
    ASSERT_EQ(c->exportAsWhpxBottle(out, nullptr, true, true, isDepth, ids, &station, 1, "ABC", QString(), "test",
                                    "Source: test"),
              1);

    const QJsonObject a = parseExport(original);
    const QJsonObject b = parseExport(out);
    // Looks the columns up by name because the original may order them differently. A file without
    // a flag column gives empty flags, which the comparison below treats as unknown.
    const auto pressures = [](const QJsonObject& table) {
        const QStringList columns = texts(table["columns"]);
        const int p = int(columns.indexOf("CTDPRS"));
        const int f = int(columns.indexOf("CTDPRS_FLAG_W"));
        std::vector<std::pair<double, QString>> list;
        for (const QStringList& row : rows(table))
            list.emplace_back(row.value(p).trimmed().toDouble(), f < 0 ? QString() : row.value(f).trimmed());
        std::sort(list.begin(), list.end());
        return list;
    };
    const auto before = pressures(a);
    const auto after = pressures(b);
    ASSERT_EQ(after.size(), before.size());
    RStation st(c, 64);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    const QELVariable* v = c->dataVar(vertical);
    // Holds the mapped flags in sample order, while the exported rows are sorted by pressure.
    // Comparing by index therefore relies on the station keeping its samples in rising pressure.
    std::vector<QString> stored;
    for (int j = 0; j < st.sampleCount(); ++j) {
        char flag = 0;
        if (st.value(v, j, &flag) != miss)
            stored.push_back(QString(QChar(v->qfSet().mapTo(flag, Q::WOCEBOTTLE))));
    }
    for (size_t j = 0; j < before.size(); ++j) {
        EXPECT_NEAR(after[j].first, before[j].first, 1e-4) << j;
        // The original has no flag column: the import's flags come back, mapped as stored.
        if (!before[j].second.isEmpty()) {
            // Where the original has flags they must come back unchanged; otherwise the exported
            // flag is compared with the one the import stored.
            EXPECT_EQ(after[j].second, before[j].second) << j;
        } else if (j < stored.size()) {
            EXPECT_EQ(after[j].second, stored[j]) << j;
        }
    }
    win.manager.closeCollection(true, true);
}

// The WHP import's casts and sections come out as the exchange keeps them: STNNBR without the
// cast, CASTNO of each station, EXPOCODE apart from SECT_ID; flags of the WHP schemes as stored
// (CTD "6" stays "6"), and a missing value never flagged as a measured one.
TEST_F(WhpExport, CastsSectionsAndFlagsAsStoredInBothFormats)
{
    // The cruise P06_33RR2012 must split into the section P06 and the EXPOCODE 33RR2012, and the
    // station 2 cast=1 must lose its cast part. The last station has no cast in its name but 2 in
    // CASTNO. The flags 62 give the missing second temperature a measured flag, which must come
    // out as 9.
    std::vector<StationSpec> stations
        = {{"P06_33RR2012", "2 cast=1", -32.5, 4000, {10, 20}, {4.5, miss}, "62", {}, {35.1, 35.2}, {5, 4}, {}, "P06", "1"},
           {"P06_33RR2012", "2 cast=3", -33.0, 4000, {10}, {4.25}, "1", {}, {35.3}, {5}, {}, "P06", "3"},
           {"P06_33RR2012", "5", -34.0, 3000, {10}, {4.0}, "2", {}, {35.4}, {5}, {}, "P06", "2"}};
    makeCollection(stations, true, true);
    ASSERT_EQ(exportAs(157, target), 3);
    const QJsonObject table = parseExport(target);
    const QStringList columns = texts(table["columns"]);
    ASSERT_EQ(columns.mid(0, 5), QStringList({"EXPOCODE", "SECT_ID", "STNNBR", "CASTNO", "SAMPNO"}));
    const int t = int(columns.indexOf("Temperature"));
    const QList<QStringList> data = rows(table);
    ASSERT_EQ(data.size(), 4);
    const QStringList stnnbr = {"2", "2", "2", "5"}, castno = {"1", "1", "3", "2"};
    // The WHP codes as stored, also CTD "1" of a present value; "9" for the missing temperature.
    const QStringList flags = {"6", "9", "1", "2"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(data[r][0], "33RR2012");
        EXPECT_EQ(data[r][1], "P06");
        EXPECT_EQ(data[r][2], stnnbr[r]);
        EXPECT_EQ(data[r][3], castno[r]);
        // The flag column stands directly behind its variable, hence t + 1.
        EXPECT_EQ(data[r][t + 1], flags[r]);
    }
    EXPECT_EQ(data[1][t], "-999");

    const QString archive = dir.filePath("exports/casts_ct1.zip");
    ASSERT_EQ(exportAs(158, archive), 3);
    const QJsonArray entries = parseExport(archive)["entries"].toArray();
    ASSERT_EQ(entries.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject h = entries[i].toObject()["headers"].toObject();
        // SECT_ID joins the eight headers of a collection without sections.
        EXPECT_EQ(h.size(), 9);
        EXPECT_EQ(h["EXPOCODE"].toString(), "33RR2012");
        EXPECT_EQ(h["SECT_ID"].toString(), "P06");
        EXPECT_EQ(h["STNNBR"].toString(), i < 2 ? "2" : "5");
        EXPECT_EQ(h["CASTNO"].toString(), QStringList({"1", "3", "2"})[i]);
    }
    // In the CTD file the CTD scheme's own codes: "6" and "1" as stored, "9" for the missing one.
    const QList<QStringList> first = rows(entries[0].toObject());
    // The sample without a temperature keeps its row because its depth is known.
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0][3], "6");
    EXPECT_EQ(first[1][2], "-999");
    EXPECT_EQ(first[1][3], "9");
    EXPECT_EQ(rows(entries[1].toObject())[0][3], "1");
}

namespace {
// Files this process holds open.
int openFileCount()
{
    // Reads Linux's list of open descriptors. The System filter adds those that are not regular
    // files, such as pipes. Listing may itself open one, which cancels out when two counts are
    // subtracted.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}
} // namespace

// Run by the full-disk test as a process of its own: the exports of many stations on a file
// system whose files may not grow beyond 16 KiB; what the window showed and what is left.
class WhpExportChildProcess : public WhpExport
{
};

TEST_F(WhpExportChildProcess, ExportsOnAFullDisk)
{
    // The parent test sets this variable. In an ordinary run of all tests the case is skipped,
    // since the limit below would hold for the whole process and hit the tests after it.
    if (qEnvironmentVariableIsEmpty("QUELARA_WHP_FULL_DISK"))
        GTEST_SKIP() << "runs only as the child of the full-disk test";
    // The 120 stations make both outputs larger than the limit, so each export fails while writing
    // and not while opening.
    std::vector<StationSpec> many;
    for (int i = 0; i < 120; ++i)
        many.push_back({"LONG", QString::number(i + 1), 5.0, 100, {10, 20, 30}, {3, 2, 1}, "000", {}, {35, 34, 33},
                        {5, 4, 3}, {"a", "b", "c"}});
    makeCollection(many);
    ASSERT_TRUE(writeFile(target, "old bytes"));
    // Counted after the collection has been opened, so the difference shows what the exports alone
    // leave open.
    const int filesBefore = openFileCount();
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Just the soft limit is lowered. This must come after makeCollection, whose files would
    // otherwise be cut off as well.
    limit.rlim_cur = 16 * 1024;
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write beyond the
    // limit fails with EFBIG and the export can report it.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const int bottle = exportAs(157, target);
    const int ctd = exportAs(158, dir.filePath("exports/long_ct1.zip"));
    QJsonObject out;
    out["bottle"] = bottle;
    out["ctd"] = ctd;
    out["boxes"] = QJsonArray::fromStringList(window.boxes);
    out["reasons"] = QJsonArray::fromStringList(window.informativeTexts);
    out["openedMore"] = openFileCount() - filesBefore;
    out["left"] = QJsonArray::fromStringList(QDir(dir.filePath("exports")).entryList(QDir::Files | QDir::Hidden));
    out["old"] = QString::fromUtf8(fileBytes(target));
    out["target"] = target;
    // One compact line behind a fixed word, so the parent can find it among the test runner's own
    // output. The parent reads through a pipe, to which the file size limit does not apply.
    std::printf("RESULT %s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Both exports to a disk that fills: each says why, leaves nothing half-written (the earlier
// file stays as it was) and closes what it opened.
TEST(WhpExportFullDisk, SaysWhyAndLeavesNothing)
{
    // The child is this same test program, started with a filter for the one case and with the
    // variable that enables it.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELARA_WHP_FULL_DISK"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WhpExportChildProcess.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const int at = output.indexOf("RESULT ");
    // If the child failed before printing, the word is not found and its whole output is shown
    // here.
    ASSERT_GE(at, 0) << output.toStdString() << child.readAllStandardError().toStdString();
    // The word and its space are 7 characters long. The first section up to the line break is the
    // JSON text, without the runner's lines after it.
    const QJsonObject r = QJsonDocument::fromJson(output.mid(at + 7).section('\n', 0, 0).toUtf8()).object();
    EXPECT_EQ(r["bottle"].toInt(), 0);
    EXPECT_EQ(r["ctd"].toInt(), 0);
    const QStringList boxes = texts(r["boxes"]);
    const QStringList reasons = texts(r["reasons"]);
    // The reason is formed in this process by the same function, so the comparison does not depend
    // on the system's language for the error text.
    const QString reason = writeFailureReason(EFBIG);
    EXPECT_TRUE(reason.contains(qt_error_string(EFBIG))) << reason.toStdString();
    EXPECT_EQ(reasons, QStringList({reason, reason}));
    ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
    EXPECT_TRUE(boxes[0].startsWith("Export to WOCE WHP Bottle File ...: Error when writing to file:")) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[1].startsWith("Export to WOCE WHP CTD File ...: Error when writing to file:")) << boxes[1].toStdString();
    for (const QString& box : boxes) {
        EXPECT_TRUE(box.endsWith(" (2)")) << box.toStdString();
    }
    // Just the earlier bottle file may remain. The list includes hidden files, so neither the
    // archive nor a temporary file may be there.
    EXPECT_EQ(texts(r["left"]), QStringList({"data_hy1.csv"}));
    EXPECT_EQ(r["old"].toString(), "old bytes");
    EXPECT_EQ(r["openedMore"].toInt(), 0);
}
