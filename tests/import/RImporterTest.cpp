/*
 * Builds an importer for numeric action IDs and checks that its names, file filter, settings,
 * folders and reader match the action. Most tests fill the folders and settings file of a
 * ScriptedWindow first and construct the RImporter on it afterwards, so that the importer finds
 * them. Reader resources are static and shared by the whole test program, so importers often sit
 * in inner blocks whose closing brace releases those resources before the next check. Tests of the
 * reader choice and the code tables call static functions and need no importer.
 */
#include "import/RImporter.h"

#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "collection/QELVariable.h"
#include "import/RCoreMetaData.h"
#include "import/RFileReader.h"
#include "import/RPublishedCodeTables.h"
#include "import/netcdf/RArgoProfFileReader.h"
#include "import/netcdf/RArgoTrajFileReader.h"
#include "import/netcdf/RGosudFileReader.h"
#include "import/netcdf/RGtsppFileReader.h"
#include "import/readers/RSdnResources.h"
#include "import/readers/RWhpFileReader.h"
#include "import/readers/RWodResources.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <memory>

namespace {

// Expected filters end with this, also when an action has no format of its own. The filter is then
// this text alone, still starting with its ";;".
const QString filterTail = ";;File List Files (*.lst *.LST);;All Files (*)";

// Which static reader resources exist now.
QStringList liveResources()
{
    // The order of these checks fixes the order of the expected lists, because QStringList
    // compares element by element. {"ArgoProf3", "ArgoTables"} matches, the reverse would not.
    QStringList live;
    // A negative template means that none is loaded. The number goes into the name so that action
    // 121 (ArgoProf3) and action 126 (ArgoProf5) can be told apart.
    if (RArgoProfFileReader::resourceTemplate() >= 0)
        live << QStringLiteral("ArgoProf%1").arg(RArgoProfFileReader::resourceTemplate());
    // One table alone is enough to report, so a single table left behind by an importer is noticed
    // too.
    if (RArgoFileReader::refTable4 || RArgoFileReader::refTable8)
        live << "ArgoTables";
    if (RArgoTrajFileReader::hasArgoTrajResources())
        live << "ArgoTraj";
    if (RGtsppFileReader::hasGtsppResources())
        live << "Gtspp";
    if (RSdnResources::hasSdnResources())
        live << "Sdn";
    if (!RWhpFileReader::whpSettingsFilePath().isEmpty())
        live << "Whp";
    if (RWodResources::hasWodResources())
        live << "Wod";
    if (RGosudFileReader::hasGosudResources())
        live << "Gosud";
    return live;
}

} // namespace

TEST(RImporter, ActionTableGivesNamesFiltersAndResourcesForItsLifetime)
{
    // IDs 120 and 138 lie just outside the range 121 to 137. They and the nameless 135 and 137
    // must still give a usable importer with an empty format name.
    const struct
    {
        int id;
        QString name;
        QString filter;
        QStringList resources;
    } cases[] = {
        {121,
         "Argo_Profile",
         "Argo Profile Files v3.1/v1.0 (*.nc *.NC);;Zipped Argo Profile Files v3.1/v1.0 (*.gz *.GZ *.tgz *.TGZ *.zip "
         "*.ZIP)",
         {"ArgoProf3", "ArgoTables"}},
        {122,
         "Argo_Trajectory",
         "Argo Trajectory Files v3.1 (*.nc *.NC);;Zipped Argo Trajectory Files v3.1 (*.gz *.GZ *.tgz *.TGZ *.zip "
         "*.ZIP)",
         {"ArgoTables", "ArgoTraj"}},
        {123, "GTSPP", "Zipped GTSPP 4.0 Files (*.tgz *.TGZ *.zip *.ZIP *.gz *.GZ);;GTSPP 4.0 Files (*.nc *.NC)", {"Gtspp"}},
        {124, "MedAtlas", "MedAtlas Profile or Time Series Files (*)", {}},
        {125, "QEL", "Collection Files (*.qel *.var)", {}},
        {126, "CORA", "CORA Files v3.0 (*.nc *.NC *.tgz *.TGZ *.gz *.GZ)", {"ArgoProf5", "ArgoTables"}},
        {127, "SeaDataNet", "SeaDataNet Files (*.zip *.txt *.csv *.nc *.gz)", {"Sdn"}},
        {128, "Seabird", "Seabird CNV Files (*.cnv *.CNV *.cnv.gz *.CNV.GZ *.zip *.ZIP)", {}},
        {129, "Spreadsheet", "Spreadsheet Files (*.txt *.csv *.txt.gz *.csv.gz *.zip)", {}},
        {130, "WHP_Bottle", "WHPX Bottle Files (*_hy1.csv *_HY1.CSV *.csv *.CSV *.csv.gz *.CSV.GZ *.zip *.ZIP)", {"Whp"}},
        {131, "WHP_CTD", "WHPX CTD Files (*_ct1.zip *_CT1.ZIP *.zip *.ZIP *_ct1.csv *_CT1.CSV *.csv *.CSV *.csv.gz *.CSV.GZ)", {"Whp"}},
        {132, "WOD", "WOD Data Files (*.nc *.NC *.gz *.GZ)", {"Wod"}},
        {133, "GOSUD", "GOSUD Files v3 (*.nc *.NC *.gz *.GZ *.zip *.ZIP)", {"Gosud"}},
        {134, "GOCD", "GOCD Files v2.0 (*.nc *.NC *.gz *.GZ)", {}},
        {135, "", "", {}},
        {136, "Q4X", "Q4X Files (*.o4x *.O4X *.o4x.gz *.O4X.GZ)", {}},
        {137, "", "", {}},
        {120, "", "", {}},
        {138, "", "", {}},
        {0, "", "", {}},
    };
    // One window serves all rows, so each importer has to replace the title left there by the row
    // before.
    ScriptedWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A resource left over from an earlier row or test stops the test here, before it can be
        // mistaken for one loaded by this row.
        ASSERT_TRUE(liveResources().isEmpty());
        {
            RImporter importer(&window, c.id, QString());
            EXPECT_EQ(importer.importActionID(), c.id);
            EXPECT_EQ(importer.formatName(), c.name);
            EXPECT_EQ(importer.fileFilter(), c.filter + filterTail);
            // No reader has been created at this point, so these resources come from the importer
            // itself.
            EXPECT_EQ(liveResources(), c.resources);
            // Read by people, like the caption: "Argo Profile Data Import".
            EXPECT_EQ(importer.title(), QString(c.name).replace('_', ' ') + " Data Import");
            // The caption is read by people: "Argo Profile", not the format's name "Argo_Profile".
            EXPECT_EQ(importer.caption(), "Select " + QString(c.name).replace('_', ' ') + " File(s)");
            // The expectation above is computed from the table. Comparing one row with fixed text
            // keeps a mistake in that computation from going unnoticed.
            if (c.id == 121)
                EXPECT_EQ(importer.caption(), "Select Argo Profile File(s)");
            // The underscore stays in this name, unlike in title and caption: action 121 gives
            // "Argo_Profile_Collection_" plus the stamp. The stamp is asked from the importer
            // because it differs from run to run.
            EXPECT_EQ(importer.defaultCollectionBaseName(), c.name + "_Collection_" + importer.timeStamp());
            EXPECT_EQ(window.identificationTitle, importer.title());
            EXPECT_EQ(importer.importMode(), RImporter::ADD);
            // The memory area has the same size in every row, unknown actions included.
            EXPECT_EQ(importer.memArea()->allocatedBytes(), 100000);
            EXPECT_EQ(importer.memArea()->directSlotCount(), 100);
            // The factory makes the readers built so far and leaves the file to the reader's analysis.
            const std::unique_ptr<RFileReader> reader(importer.createFileReader("/data/a.txt", QString()));
            // Null is expected for 134, 135 and the IDs outside 121 to 137, while 137 has a reader
            // although it has no format name. The unique_ptr owns the reader and, being declared
            // after the importer, deletes it while the importer still exists.
            EXPECT_EQ(reader != nullptr, c.id == 121 || c.id == 122 || c.id == 123 || c.id == 125 || c.id == 126 || c.id == 128
                                             || c.id == 129 || c.id == 130 || c.id == 131 || c.id == 132 || c.id == 133
                                             || c.id == 124 || c.id == 136 || c.id == 127 || c.id == 137);
        }
        // The importer has just been destroyed, and whatever it loaded must have gone with it.
        EXPECT_TRUE(liveResources().isEmpty());
    }
    // With an empty format name the title keeps the blank that normally follows the name.
    RImporter netcdf(&window, 137, QString());
    EXPECT_EQ(netcdf.title(), " Data Import");
    // Hyphens also separate hours, minutes and seconds, since the stamp serves as a folder name
    // for SeaDataNet output and some file systems reject colons. The anchors rule out additions
    // such as milliseconds or a time zone.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d$").match(netcdf.timeStamp()).hasMatch())
        << netcdf.timeStamp().toStdString();
}

TEST(RImporter, ArgoResourcesHoldTheCodeTables)
{
    // A null window is accepted. The importer has to stay in scope during the checks, because the
    // static tables are released with it.
    RImporter importer(nullptr, 121, QString());
    // ASSERT rather than EXPECT, as the pointers are dereferenced below.
    ASSERT_NE(RArgoFileReader::refTable4, nullptr);
    ASSERT_NE(RArgoFileReader::refTable8, nullptr);
    EXPECT_EQ(RArgoFileReader::refTable4->value("IF"), "Ifremer, France");
    EXPECT_EQ(RArgoFileReader::refTable8->value("830"), "CTD");
}

TEST(RImporter, ModesAndVerbs)
{
    EXPECT_EQ(RImporter::importActions, QStringList({"ADD", "MERGE", "UPDATE"}));
    // One importer runs through all three modes, so the verb has to follow the current mode and
    // cannot be fixed at construction.
    RImporter importer;
    const struct
    {
        RImporter::ImportMode mode;
        QString verb;
    } cases[] = {{RImporter::ADD, "imported"}, {RImporter::MERGE, "merged"}, {RImporter::UPDATE, "updated"}};
    for (const auto& c : cases) {
        importer.setImportMode(c.mode);
        EXPECT_EQ(importer.importMode(), c.mode);
        EXPECT_EQ(importer.importActionVerb(), c.verb);
    }
}

TEST(RImporter, SettingsAreReadAndNeverWritten)
{
    const struct
    {
        int action;
        QByteArray settings; // empty: no settings file
        double positionTolerance;
        double timeTolerance;
        // For action 128 zero stands for no averaging: CNVDoBinAveraging=0 gives 0.0 even with a
        // stored size of 5. With 1 the stored 5 is used, or 1.0 if no size is stored. Actions 129
        // and 132 stay at 1.0 whatever the file says.
        double binSize;
        bool split;
        // Compared for action 132 only; in the other rows the value has no effect. A missing key
        // counts as true, and so does a number other than 1, as the row with 2 shows.
        bool shortCruiseLabels;
    } cases[] = {
        {128, "", 0.1, 1.0, 0.0, true, false},
        {128, "[Import]\nCNVDoBinAveraging=0\nCNVBinAveragingBinSize=5\n", 0.1, 1.0, 0.0, true, false},
        {128, "[Import]\nCNVDoBinAveraging=1\nCNVBinAveragingBinSize=5\nCNVDoSplitUpDownCasts=0\n", 0.1, 1.0, 5.0,
         false, false},
        {128, "[Import]\nCNVDoBinAveraging=1\n", 0.1, 1.0, 1.0, true, false},
        {129, "[Import]\nStationBreakPositionTolerance=0.25\nStationBreakTimeTolerance=6\nCNVDoBinAveraging=1\n", 0.25,
         6.0, 1.0, true, false},
        // Only a Sea-Bird importer reads the CNV settings.
        {129, "[Import]\nCNVDoBinAveraging=0\nCNVDoSplitUpDownCasts=0\n", 0.1, 1.0, 1.0, true, false},
        {132, "", 0.1, 1.0, 1.0, true, true},
        {132, "[Import]\nWODShortCruiseLabels=0\n", 0.1, 1.0, 1.0, true, false},
        {132, "[Import]\nWODShortCruiseLabels=2\n", 0.1, 1.0, 1.0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.toStdString());
        // A new window for each row keeps the settings file of one row out of the next.
        ScriptedWindow window;
        if (!c.settings.isEmpty())
            ASSERT_TRUE(writeFile(window.settingsFile, c.settings));
        {
            RImporter importer(&window, c.action, QString());
            EXPECT_DOUBLE_EQ(importer.stationBreakPositionTolerance(), c.positionTolerance);
            EXPECT_DOUBLE_EQ(importer.stationBreakTimeTolerance(), c.timeTolerance);
            EXPECT_DOUBLE_EQ(importer.cnvBinSize(), c.binSize);
            EXPECT_EQ(importer.cnvSplitUpDownCasts(), c.split);
            // These values are static members of RWodResources, so they are read inside the block
            // while the importer still holds the resources.
            if (c.action == 132) {
                EXPECT_EQ(RWodResources::shortCruiseLabels, c.shortCruiseLabels);
                EXPECT_EQ(RWodResources::resourceIncludeDir(), window.include);
            }
        }
        // Checked after the importer is gone, so that a write from its destructor would show as
        // well. The byte comparison also catches a file that was rewritten with the same keys in
        // another order or layout.
        if (c.settings.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(window.settingsFile));
        else
            EXPECT_EQ(fileBytes(window.settingsFile), c.settings);
    }
}

TEST(RImporter, SeaDataNetOutputFolderIsMadeUnderTheTimeStamp)
{
    ScriptedWindow window;
    const QString exportDir = window.dir.filePath("exports");
    // The folder for the third row must really exist. The second row names "gone", which is never
    // made, and therefore falls back to the data folder of the user.
    ASSERT_TRUE(QDir().mkpath(exportDir));
    const struct
    {
        QByteArray settings;
        QString base;
    } cases[] = {
        {"", window.user + "data/sdn"},
        {"[Recent]\nSdnExportDir=" + window.dir.filePath("gone").toUtf8() + "\n", window.user + "data/sdn"},
        {"[Recent]\nSdnExportDir=" + exportDir.toUtf8() + "\n", exportDir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        // The window is shared by the rows, so the settings of the previous row have to go. The
        // return value is ignored because the first row has no file to remove.
        QFile::remove(window.settingsFile);
        if (!c.settings.isEmpty())
            ASSERT_TRUE(writeFile(window.settingsFile, c.settings));
        RImporter importer(&window, 127, QString());
        // The path ends with a slash, so a file name can be appended directly.
        EXPECT_EQ(importer.outputDirPath(), c.base + "/" + importer.timeStamp() + "/");
        // The folder exists although no reader has been created or run yet.
        EXPECT_TRUE(QFileInfo(importer.outputDirPath()).isDir());
        EXPECT_EQ(RSdnResources::resourceIncludeDir(), window.include);
        EXPECT_EQ(RSdnResources::resourceUserDir(), window.user);
    }
    // Spreadsheet import has no such folder and reports an empty path. The temporary importer
    // lives until the end of this statement, long enough for the check.
    EXPECT_TRUE(RImporter(&window, 129, QString()).outputDirPath().isEmpty());
}

TEST(RImporter, WhpSettingsFileOfTheUserFolderComesFirst)
{
    ScriptedWindow window;
    for (int action : {130, 131}) {
        SCOPED_TRACE(action);
        // The pass for action 130 leaves a user file behind. Without this removal the pass for 131
        // could not show the fallback to the include folder.
        QFile::remove(window.user + "import/whp_import_settings.xml");
        {
            RImporter importer(&window, action, QString());
            EXPECT_EQ(RWhpFileReader::whpSettingsFilePath(), window.include + "import/whp_import_settings.xml");
        }
        // The user file appears between two importers. The second one must find it, so the path
        // chosen for the first must not be remembered.
        ASSERT_TRUE(writeFile(window.user + "import/whp_import_settings.xml", "<x/>"));
        RImporter importer(&window, action, QString());
        EXPECT_EQ(RWhpFileReader::whpSettingsFilePath(), window.user + "import/whp_import_settings.xml");
    }
}

TEST(RImporter, FactoryChoosesByActionAndSuffix)
{
    // For 127 and 132 the suffix decides between two readers. It is compared without regard to
    // case and as a whole: "X.NC" and "w.Nc" select the netCDF reader, while "X.ncx" selects the
    // text reader.
    const struct
    {
        int action;
        QString path;
        RImporter::ReaderKind kind;
    } cases[] = {
        {127, "X.NC", RImporter::SdnNcReader},
        {127, "/d/x.nc", RImporter::SdnNcReader},
        {127, "X.ncx", RImporter::SdnTxtReader},
        {127, "x.txt", RImporter::SdnTxtReader},
        {132, "w.Nc", RImporter::WodNcReader},
        {132, "w.gz", RImporter::WodTxtReader},
        {121, "a.nc", RImporter::ArgoProfReader},
        {126, "c.nc", RImporter::ArgoProfReader},
        {122, "t.nc", RImporter::ArgoTrajReader},
        {123, "g.nc", RImporter::GtsppReader},
        {124, "m", RImporter::MedatlasReader},
        {125, "c.qel", RImporter::CollectionReader},
        {128, "s.cnv", RImporter::SeabirdReader},
        {129, "s.txt", RImporter::SpreadSheetReader},
        {130, "b_hy1.csv", RImporter::WhpBottleReader},
        {131, "c.zip", RImporter::WhpCtdReader},
        {133, "g.nc", RImporter::GosudReader},
        {134, "g.nc", RImporter::NoReader},
        {135, "x.nc", RImporter::NoReader},
        {136, "q.q4x", RImporter::Q4xReader},
        {137, "n.nc", RImporter::NetCdfReader},
        {140, "n.nc", RImporter::NoReader},
    };
    // The test creates none of these files, so the choice has to come from the action and the text
    // of the path. The NoReader rows 134 and 135 correspond to the null readers in the action
    // table test.
    for (const auto& c : cases)
        EXPECT_EQ(RImporter::readerKind(c.action, c.path), c.kind) << c.action << " " << c.path.toStdString();
}

TEST(RImporter, DefaultMetaValuesAndCoreCompletion)
{
    RImporter importer;
    // The default date is the current day, written without leading zeros: the fifth of a month
    // gives "5", not "05". Hour, minute and second default to "0" instead of the current time.
    const QDate today = QDate::currentDate();
    const struct
    {
        int type;
        QString value;
    } cases[] = {
        {QELVariable::METACRUISE, ""},
        {QELVariable::METASTATION, "1"},
        {QELVariable::METATYPE, "*"},
        {QELVariable::METALONGITUDE, "0"},
        {QELVariable::METALATITUDE, "0"},
        {QELVariable::METADAY, QString::number(today.day())},
        {QELVariable::METAMINUTE, "0"},
        {QELVariable::METAMONTH, QString::number(today.month())},
        {QELVariable::METAHOUR, "0"},
        {QELVariable::METAYEAR, QString::number(today.year())},
        {QELVariable::METASECOND, "0"},
        {QELVariable::METAACCESSIONNUMBER, ""},
        {QELVariable::METAPRIMVARMIN, ""},
        {QELVariable::METAPRIMVARMAX, ""},
        {QELVariable::METABOTDEPTH, "0"},
        {QELVariable::METALOCALCDIID, ""},
        {QELVariable::METAEDMOCODE, ""},
        {QELVariable::METABASIC, ""},
        {1, ""},
    };
    // No reader is set yet, so the cruise has no file name to fall back on and its default is
    // empty.
    for (const auto& c : cases)
        EXPECT_EQ(importer.defaultMetaVarValue(c.type), c.value) << c.type;

    RCoreMetaData empty;
    // The result counts the empty fields that were given a default, not those that end up with
    // text. The cruise receives an empty default here and still counts, which makes 3.
    EXPECT_EQ(importer.autoCompleteCoreMetaData(&empty), 3);
    EXPECT_EQ(empty.cruise, "");
    EXPECT_EQ(empty.station, "1");
    EXPECT_EQ(empty.type, "*");

    // The file need not exist, as only its name is used: "/data/cruise7.txt" gives the cruise
    // "cruise7.txt", without folder but with suffix.
    RFileReader reader(&importer, "/data/cruise7.txt", QString());
    importer.setCurrentFileReader(&reader);
    EXPECT_EQ(importer.defaultMetaVarValue(QELVariable::METACRUISE), "cruise7.txt");
    const struct
    {
        QString cruise, station, type;
        int filled;
        QString cruiseAfter, stationAfter, typeAfter;
    } cores[] = {
        {"", "", "", 3, "cruise7.txt", "1", "*"},
        {"C1", "", "B", 1, "C1", "1", "B"},
        {"C1", "5", "", 1, "C1", "5", "*"},
        {"C1", "5", "B", 0, "C1", "5", "B"},
    };
    // Fields are completed independently and existing values are kept. For "C1", "" and "B" only
    // the station is set, to "1", and the result is 1.
    for (const auto& c : cores) {
        RCoreMetaData core;
        core.cruise = c.cruise;
        core.station = c.station;
        core.type = c.type;
        EXPECT_EQ(importer.autoCompleteCoreMetaData(&core), c.filled);
        EXPECT_EQ(core.cruise, c.cruiseAfter);
        EXPECT_EQ(core.station, c.stationAfter);
        EXPECT_EQ(core.type, c.typeAfter);
    }
    // The reader was declared after the importer and is destroyed before it, so the importer must
    // let go of the pointer first.
    importer.setCurrentFileReader(nullptr);
}

TEST(RImporter, RunFolderHoldsTheSharedTemporaryFolder)
{
    ScriptedWindow window;
    const QString expected = QDir(window.runTmp).absoluteFilePath("qel_import") + '/';
    // This file lies in the folder that the link "back" points to. It would be lost if emptying
    // the import folder followed the link.
    const QString outside = window.dir.filePath("kept.txt");
    ASSERT_TRUE(writeFile(outside, "x"));
    // Stands for the leavings of an earlier run, which the constructor has to clear.
    ASSERT_TRUE(writeFile(expected + "unzip_1/left.txt", "x"));
    // What a folder link inside points to is not emptied with it.
    ASSERT_TRUE(QFile::link(window.dir.path(), expected + "back"));
    {
        RImporter first(&window, 129, QString());
        EXPECT_EQ(first.importTmpDirPath(), expected);
        EXPECT_TRUE(QDir(expected).isEmpty());
        EXPECT_TRUE(QFile::exists(outside));
        // The folder is filled again so that the destructor has to remove one that is not empty.
        ASSERT_TRUE(writeFile(expected + "unzip_2/member.txt", "x"));
    }
    EXPECT_FALSE(QFileInfo::exists(expected));
    {
        // Both importers use the same folder, and the second empties it although the first is
        // still alive. When the block ends the second is destroyed first, so the first must cope
        // with a folder that is already gone.
        RImporter first(&window, 129, QString());
        ASSERT_TRUE(writeFile(expected + "unzip_3/member.txt", "x"));
        // A second importer, as after a crash of the first, starts afresh.
        RImporter second(&window, 129, QString());
        EXPECT_TRUE(QDir(expected).isEmpty());
    }
    EXPECT_TRUE(QFile::exists(outside));
    // A link planted in place of the folder is removed, not followed.
    const QString target = window.dir.filePath("elsewhere");
    // The file must survive both the construction and the destruction of the importer below, hence
    // the final check after the block.
    ASSERT_TRUE(writeFile(target + "/precious.txt", "x"));
    ASSERT_TRUE(QFile::link(target, QDir(window.runTmp).absoluteFilePath("qel_import")));
    {
        RImporter importer(&window, 129, QString());
        // The path is built without the trailing slash of "expected", because with a slash it
        // would name the folder behind the link and not the link itself.
        EXPECT_FALSE(QFileInfo(QDir(window.runTmp).absoluteFilePath("qel_import")).isSymLink());
        EXPECT_TRUE(QDir(expected).isEmpty());
    }
    EXPECT_TRUE(QFile::exists(target + "/precious.txt"));
}

TEST(RImporter, WithoutRunFolderTheFolderIsPrivate)
{
    QTemporaryDir current;
    const QString previous = QDir::currentPath();
    // The test moves into an empty folder of its own. If an empty run folder were taken as a
    // relative path, "qel_import" would turn up there.
    QDir::setCurrent(current.path());
    // A run folder that is not set and one that does not exist must both lead to a private folder.
    for (const QString& runTmp : {QString(), current.filePath("missing")}) {
        SCOPED_TRACE(runTmp.toStdString());
        ScriptedWindow window;
        window.runTmp = runTmp;
        QString tmp;
        QString base;
        {
            RImporter importer(&window, 129, QString());
            tmp = importer.importTmpDirPath();
            EXPECT_TRUE(tmp.endsWith("/qel_import/"));
            EXPECT_TRUE(QFileInfo(tmp).isDir());
            EXPECT_FALSE(tmp.startsWith(current.path() + '/'));
            EXPECT_FALSE(QFileInfo::exists(current.filePath("qel_import")));
            // cleanPath takes off the trailing slash first. Without it absolutePath would return
            // the "qel_import" folder itself: "/t/ab/qel_import/" must give "/t/ab".
            base = QFileInfo(QDir::cleanPath(tmp)).absolutePath();
            // The parent must be a separate folder and not the temporary folder of the system,
            // because it is removed together with the importer.
            EXPECT_NE(QDir::cleanPath(base), QDir::cleanPath(QDir::tempPath()));
            // Masks out the rights of group and others and expects none of them, so only the owner
            // can enter. The owner's own bits are not compared.
            EXPECT_EQ(QFileInfo(base).permissions()
                          & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                             | QFile::WriteOther | QFile::ExeOther),
                      QFileDevice::Permissions());
            // Two importers never share a private folder.
            RImporter other(nullptr, 129, QString());
            EXPECT_NE(other.importTmpDirPath(), tmp);
        }
        // Both levels must go, or each run would leave an empty parent folder behind.
        EXPECT_FALSE(QFileInfo::exists(tmp));
        EXPECT_FALSE(QFileInfo::exists(base));
    }
    // Done before "current" is destroyed, since some platforms cannot delete the working folder of
    // a process. The checks above are all EXPECT, which do not leave the test early, so this line
    // is reached.
    QDir::setCurrent(previous);
}

TEST(RImporter, CodeTables)
{
    // The caller owns the returned table, hence the unique_ptr.
    const std::unique_ptr<QHash<QString, QString>> centres(RImporter::tbl_ArgoRefTbl4());
    const QStringList codes = {"AO", "BO", "CI", "CS", "GE", "GT", "HZ", "IF", "IN", "JA", "JM", "KM",
                               "KO", "ME", "NA", "NM", "PM", "RU", "SI", "SP", "UW", "VL", "WH"};
    ASSERT_EQ(centres->size(), 23);
    // QHash keeps no order, so the keys are sorted before they are compared with the sorted list.
    QStringList keys = centres->keys();
    keys.sort();
    EXPECT_EQ(keys, codes);
    EXPECT_EQ(centres->value("AO"), "AOML, USA");
    EXPECT_EQ(centres->value("GT"), "GTS : used for data coming from WMO GTS network");
    EXPECT_EQ(centres->value("VL"),
              "Far Eastern Regional Hydrometeorological Research Institute of Vladivostock, Russia");
    EXPECT_EQ(centres->value("WH"), "Woods Hole Oceanographic Institution, USA");
    EXPECT_FALSE(centres->contains("XX"));

    // The entries are a list with a defined order, so unlike the hash keys they are compared
    // unsorted.
    const QList<QPair<QString, QString>> entries = wmo1770Entries();
    const QString keyText
        = "001 002 011 021 031 032 041 042 051 052 061 071 081 201 202 211 212 221 222 231 241 251 252 261 401 411 421 "
          "431 441 451 461 462 471 481 491 501 510 700 710 720 730 741 742 743 744 745 751 780 781 800 810 820 825 830 "
          "831 835 836 837 838 839 840 841 842 843 844 845 846 847 848 849 850 851 852 853 854 855 856 857 858 859 860 "
          "861 862 863 864 865 866 867 868 870 871 872 873 874 900 901 902 903 904 905 906 907 908 910 995 996";
    QStringList orderedKeys;
    for (const auto& entry : entries) {
        orderedKeys << entry.first;
        EXPECT_FALSE(entry.second.isEmpty()) << entry.first.toStdString();
    }
    EXPECT_EQ(orderedKeys.join(' '), keyText);

    const std::unique_ptr<QHash<QString, QString>> instruments(RImporter::tbl_WMO1770());
    // The key text above also has 106 codes. A code listed twice would collapse into one hash
    // entry and make this number smaller.
    ASSERT_EQ(instruments->size(), 106);
    const struct
    {
        QString code, name;
    } given[] = {
        {"081", "Sippican AXBT (300 m probes)"},
        {"261", "TSK AXBT"},
        {"510", "Sparton 536 AXBT"},
        {"700", "Sippican XCTD Standard"},
        {"741", "TSK XCTD/XCTD-1"},
        {"781", "Sea-Bird SBE45 MicroTSG Thermosalinograph"},
        {"800", "Mechanical BT"},
        {"830", "CTD"},
        {"846", "Webb Research, Sea-Bird conductivity sensor"},
        {"851", "SOLO, Sea-Bird conductivity sensor"},
        {"874", "SOLO_D_MRV"},
        {"901", "Ice-tethered Profiler (ITP), SBE CTD"},
        {"995", "Instrument attached to marine mammals"},
        {"996", "Instrument attached to animals other than marine mammals"},
    };
    for (const auto& g : given)
        EXPECT_EQ(instruments->value(g.code), g.name) << g.code.toStdString();
    // The other rows carry the published names; codes told apart by other columns share one.
    EXPECT_EQ(instruments->value("001"), "SIPPICAN T-4");
    EXPECT_EQ(instruments->value("002"), instruments->value("001"));
    // Uses contains(), because value() returns an empty string for a missing code and so cannot
    // tell it from an empty name.
    EXPECT_FALSE(instruments->contains("000"));
    EXPECT_FALSE(instruments->contains("999"));
    for (const auto& entry : entries)
        EXPECT_EQ(instruments->value(entry.first), entry.second);

    // Each call builds a table of its own.
    const std::unique_ptr<QHash<QString, QString>> again(RImporter::tbl_WMO1770());
    // If both calls returned the same table, the two unique_ptrs would delete it twice.
    EXPECT_NE(again.get(), instruments.get());
    // The inserted code must not appear in the first table, which shows that the contents are
    // separate and not just the pointers.
    again->insert("000", "x");
    EXPECT_FALSE(instruments->contains("000"));
}
