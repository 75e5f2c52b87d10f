/*
 * Drives the spreadsheet export command through a scripted main window and checks the questions
 * asked, the message boxes, the remembered directory and the written file. ExportWindow owns the
 * manager, logs each question and answers from fields that a test fills before the export. The
 * command asks for the file, the extended metadata variables, the data variables and the options,
 * then for a sample filter if the options want one. The fixture copies a prepared collection into
 * its own temporary folder, opens it and marks three stations valid. Its helpers read back the
 * settings and the lines of the file that are not comments.
 */
#include "manager/RCollectionManager.h"

#include "collops/CollectionFixture.h"
#include "ScriptedWindow.h"
#include "TestFiles.h"
#include "collops/RCollection.h"
#include "collops/SpreadsheetFixture.h"
#include "dialogs/selection/DlgSampleFilter.h"
#include "dialogs/settings/DlgExportFileProperties.h"
#include "maps/RMapWindow.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QBitArray>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Dlg = DlgExportFileProperties;

// The main window of the export command: it records every question in order and answers the
// file dialog, the choices and the two option dialogs from the test's settings.
class ExportWindow : public ScriptedWindow
{
public:
    // The manager gets a pointer to a window whose other members are not yet built, since manager
    // is the first member declared.
    ExportWindow() : manager(this) { }
    // Closing here, in the destructor body, happens while the members and the overrides of this
    // class still exist. Once the body and the members are gone, virtual calls would end in the
    // base class.
    ~ExportWindow() override { manager.closeCollection(true, true); }
    RCollectionManager* collectionManager() override { return &manager; }
    QString appIdentifierString(bool, bool, bool, bool) override { return QStringLiteral("Quelara 5.2.1 64 bit"); }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwrite, const QString&) override
    {
        // The call with three strings fills %4 to %6 in one pass, so a percent sign inside one of
        // them is not taken for a place marker. The question is logged before it is answered, so a
        // cancelled dialog counts as asked too.
        asked << QStringLiteral("%1 (%2, %3) %4 | %5 | %6").arg(caption).arg(mode).arg(overwrite).arg(filters, startDir, path);
        // An empty path plays the user's cancel and leaves the proposed path unchanged.
        if (chosenPath.isEmpty())
            return false;
        path = chosenPath;
        return true;
    }
    bool selectItems(const QString& title, const QStringList& items, const QList<int>& ids, QList<int>* chosen,
                     int mode) override
    {
        // The ids that come in with chosen are the command's preselection. They are logged before
        // the answer overwrites them, which lets the tests check the proposal apart from the
        // choice.
        QStringList preselected;
        for (int id : *chosen)
            preselected << QString::number(id);
        asked << QStringLiteral("%1 (%2) [%3]").arg(title).arg(mode).arg(preselected.join(','));
        itemTexts << items.join('|');
        (void)ids;
        // A title without an entry accepts the preselection as it stands. The check must come
        // before the lookup because operator[] on a QMap inserts a missing key.
        if (!choices.contains(title))
            return true;
        if (choices[title].size() == 1 && choices[title].first() == -99)
            return false;
        *chosen = choices[title];
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        // The cast tells the two option forms apart. Without an answer function the options form
        // is accepted with its defaults, while the filter form is declined, as is a dialog of
        // another kind.
        if (auto* options = dynamic_cast<Dlg*>(&dialog)) {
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
        return false;
    }

    RCollectionManager manager;
    QString chosenPath;
    // Keyed by the dialog title. A list replaces the preselection, and a title that is not present
    // keeps it.
    QMap<QString, QList<int>> choices; // -99 alone cancels
    QStringList itemTexts;
    std::function<bool(Dlg&)> answerOptions;
    std::function<bool(DlgSampleFilter&)> answerFilter;
    int optionsType = -1;
    QString optionsTitle;
};

class SpreadsheetExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        {
            // The block ends the life of the source collection before the copy is opened, so the
            // manager works on the files in dir alone.
            sheet::SheetCollection made;
            // The collection and its folder move into the test's own folder.
            const QString from = QFileInfo(made.path).absolutePath();
            for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                copyRecursively(from + "/" + entry, dir.filePath("coll/" + entry));
        }
        path = dir.filePath("coll/sheet.qel");
        // A fatal failure in SetUp keeps the test body from running, so the tests need not check
        // for an open collection.
        ASSERT_TRUE(window.manager.openCollection(path, QStringLiteral("$FullScreenMap$"), QEL::ReadWrite));
        setValid({0, 1, 2});
        QDir().mkpath(dir.filePath("exports"));
        window.chosenPath = dir.filePath("exports/out.txt");
    }
    static void copyRecursively(const QString& from, const QString& to)
    {
        // A folder is created with its parents and then filled entry by entry, which also brings
        // along the nested folders with the files that text values refer to.
        if (QFileInfo(from).isDir()) {
            QDir().mkpath(to);
            for (const QString& entry : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
                copyRecursively(from + "/" + entry, to + "/" + entry);
        } else {
            QFile::copy(from, to);
        }
    }
    void setValid(const QVector<int>& ids)
    {
        // The export takes its stations from the current view's map window, so writing the ids
        // there replaces any station selection. The assertion leaves just this helper when it
        // fails, not the calling test.
        RView* view = window.manager.currentView();
        ASSERT_TRUE(view && view->mapWin);
        view->mapWin->validStations.stationIds = ids;
    }
    QString exportDir()
    {
        // The settings file is opened anew on each call, so the value is the one the last export
        // stored. An empty string means that no directory has been remembered.
        const RConfig settings(window.manager.collection()->settingsFilePath(), nullptr, "Recent");
        return settings.getEntry("ExportDir");
    }
    QStringList bodyLines(const QString& file)
    {
        // Header records start with two slashes and are dropped along with blank lines. What
        // remains is the column line first and then the data lines, so a file without data gives
        // one line.
        QStringList lines = QString::fromUtf8(fileBytes(file)).split('\n', Qt::SkipEmptyParts);
        QStringList body;
        for (const QString& line : lines)
            if (!line.startsWith("//"))
                body << line;
        return body;
    }

    // The window is declared after the folder and so destroyed before it, which closes the
    // collection while its files still exist.
    QTemporaryDir dir;
    QString path;
    ExportWindow window;
};

} // namespace

TEST_F(SpreadsheetExportCommand, DataExportAsksInItsOrderAndWritesTheChoices)
{
    RCollection* c = window.manager.collection();
    const QString start = c->rootDir();
    // Depth is left out on purpose of this choice, and the column line checked below must still
    // start its data columns with it.
    window.choices["Select Data Variables for Export"] = {sheet::Temperature, sheet::Count};
    window.answerOptions = [](Dlg& d) {
        d.findChild<QLineEdit*>("LineEdit1")->setText("-999");
        return true;
    };
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 3);
    // The two extended metadata variables are the last ones of the collection, so their ids are
    // the count minus 2 and the count minus 1.
    const int comments = c->metaVarCount() - 2;
    EXPECT_EQ(window.asked,
              QStringList({QStringLiteral("Export to Spreadsheet File ... (3, 1) Spreadsheet Files (*.txt) | %1 | %1"
                                          "data_from_sheet.txt")
                               .arg(start),
                           QStringLiteral("Select Extended Metadata Variables for Export (-1) [%1,%2]")
                               .arg(comments)
                               .arg(comments + 1),
                           "Select Data Variables for Export (-1) [0,1,2,3]", "DlgExportFileProperties"}));
    EXPECT_EQ(window.optionsType, int(Dlg::DataSpreadsheet));
    EXPECT_EQ(window.optionsTitle, QString("Spreadsheet File Properties"));
    EXPECT_EQ(window.boxes, QStringList({QStringLiteral("Export to Spreadsheet File ...: 3 station(s) exported to "
                                                        "file: \n\n%1 (1)")
                                             .arg(shortPath(window.chosenPath, 90, true))}));
    const QString file = window.chosenPath;
    const QByteArray bytes = fileBytes(file);
    EXPECT_TRUE(bytes.contains("//<Software>Quelara 5.2.1 64 bit</Software>\n"));
    EXPECT_TRUE(bytes.contains("//<MissingValueIndicators>-999</MissingValueIndicators>\n"));
    // The primary variable, not chosen, is the first data column all the same.
    const QStringList lines = bodyLines(file);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().endsWith("\tBot. Depth [m]\tDepth [m]\tQF\tTemperature [degC]\tSTANDARD_DEV\t"
                                       "QV:SEADATANET\tINFOS\tCount\tQF\tQV:QEL:SAMPLE"))
        << lines.first().toStdString();
    // The origin record follows every station's own history.
    const QString signature = c->signature(true, true, true);
    // Other history lines may stand in the file too, so the count is limited to those with the
    // export's own tab-separated text. Three exported stations must give three of them.
    int records = 0;
    for (const QString& line : QString::fromUtf8(bytes).split('\n'))
        if (line.startsWith("//<History>") && line.contains("\tEXPORT\tsource: " + signature + "</History>"))
            ++records;
    EXPECT_EQ(records, 3);
    // The remembered directory keeps its closing slash.
    EXPECT_EQ(exportDir(), dir.filePath("exports/"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("exports/out.misc/comments/c1.txt")));

    // The next export starts in the remembered directory.
    window.asked.clear();
    // Without a path the dialog is cancelled right after it has been logged. That is enough to see
    // its start directory, which now comes from the settings instead of the collection's root.
    window.chosenPath.clear();
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 0);
    EXPECT_TRUE(window.asked.value(0).contains(" | " + dir.filePath("exports/") + " | ")) << window.asked.value(0).toStdString();
}

TEST_F(SpreadsheetExportCommand, PreselectionHoldsTheVariablesWithDataAtValidStations)
{
    // With all three stations valid the proposal is 0 to 3. Station 1 alone has no data for
    // variable 3, which therefore drops out of it.
    setValid({1});
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 1);
    EXPECT_TRUE(window.asked.contains("Select Data Variables for Export (-1) [0,1,2]")) << window.asked.join('\n').toStdString();
}

TEST_F(SpreadsheetExportCommand, MetadataExportAsksNeitherForDataVariablesNorForAFilter)
{
    window.answerOptions = [](Dlg& d) {
        // Index 1 asks for a sample filter. The metadata export must ignore it, and the count of
        // three questions below would show a filter dialog.
        d.findChild<QComboBox*>("cbFilter")->setCurrentIndex(1);
        return true;
    };
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(true), 3);
    ASSERT_EQ(window.asked.size(), 3);
    EXPECT_TRUE(window.asked[0].endsWith("metadata_from_sheet.txt")) << window.asked[0].toStdString();
    EXPECT_TRUE(window.asked[1].startsWith("Select Extended Metadata Variables for Export"));
    EXPECT_EQ(window.asked[2], "DlgExportFileProperties");
    EXPECT_EQ(window.optionsType, int(Dlg::MetadataSpreadsheet));
    EXPECT_TRUE(fileBytes(window.chosenPath).contains("//<Version>QEL Spreadsheet V4.6</Version>"));
    // One column line and one line for each of the three stations.
    EXPECT_EQ(bodyLines(window.chosenPath).size(), 4);
}

TEST_F(SpreadsheetExportCommand, SampleFilterIsUsedOnlyWhenAccepted)
{
    // The bits are indexed by the flag character's code, so clearing '1' clears bit 49. The filter
    // then lets pass every flag but '1', the one on the temperature 4.5.
    QBitArray notGood(QELSampleFilter::flagBitCount, true);
    notGood.clearBit('1');
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        window.asked.clear();
        window.choices["Select Data Variables for Export"] = {sheet::Depth, sheet::Temperature};
        window.answerOptions = [](Dlg& d) {
            d.findChild<QComboBox*>("cbFilter")->setCurrentIndex(1);
            return true;
        };
        window.answerFilter = [&](DlgSampleFilter& d) {
            EXPECT_EQ(d.title, QString("Export Sample Filter Settings"));
            // The filter is changed in both passes, also in the one that declines the dialog. A
            // declined dialog must drop the change but not end the export, which still returns 3.
            d.filter->setQualityFilter(sheet::Temperature, notGood);
            return accept;
        };
        EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 3);
        EXPECT_EQ(window.asked.last(), "DlgSampleFilter");
        // Station 1 keeps its temperature 4.5 flagged good only without the filter.
        const QStringList lines = bodyLines(window.chosenPath);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[1].contains("\t10\t1\t4.5\t"), !accept) << lines[1].toStdString();
    }
}

TEST_F(SpreadsheetExportCommand, HistoryOffWritesNoHistoryLine)
{
    window.answerOptions = [](Dlg& d) {
        d.findChild<QCheckBox*>("cbExportHistory")->setChecked(false);
        return true;
    };
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 3);
    EXPECT_FALSE(fileBytes(window.chosenPath).contains("//<History>"));
}

TEST_F(SpreadsheetExportCommand, CancelledDialogsEndTheCommandAndKeepTheDirectory)
{
    // A null name stands for the file dialog, which is cancelled by an empty path. The other names
    // are matched against the titles and the dialog name that ExportWindow logs.
    const struct
    {
        const char* what;
        QString cancelled;
    } cases[] = {
        {"file", QString()},
        {"extended meta variables", "Select Extended Metadata Variables for Export"},
        {"data variables", "Select Data Variables for Export"},
        {"options", "DlgExportFileProperties"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Answers left from the case before would cancel an earlier dialog and hide the one under
        // test.
        window.choices.clear();
        window.answerOptions = nullptr;
        window.chosenPath = k.cancelled.isNull() ? QString() : dir.filePath("exports/cancelled.txt");
        if (k.cancelled.startsWith("Select"))
            window.choices[k.cancelled] = {-99};
        if (k.cancelled == "DlgExportFileProperties")
            window.answerOptions = [](Dlg&) { return false; };
        EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 0);
        // A cancelled command must not remember the directory, even where the file had already
        // been chosen, as it is in the last three cases.
        EXPECT_TRUE(exportDir().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("exports/cancelled.txt")));
        EXPECT_TRUE(window.boxes.isEmpty());
    }
}

TEST_F(SpreadsheetExportCommand, NoValidStationWritesTheHeaderOnlyAndSaysNothing)
{
    setValid({});
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 0);
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_TRUE(window.errorBoxes.isEmpty());
    // The file is still created and holds the column line. The return value is 0 as after a
    // cancel, but here the directory is remembered.
    EXPECT_EQ(bodyLines(window.chosenPath).size(), 1);
    EXPECT_EQ(exportDir(), dir.filePath("exports/"));
}

TEST_F(SpreadsheetExportCommand, FileThatCannotBeCreatedIsReported)
{
    window.chosenPath = dir.filePath("missing/out.txt");
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 0);
    // The reason in the user's words, and the system's.
    EXPECT_EQ(window.boxes, QStringList({"Export to Spreadsheet File ...: Could not open file:\n\n"
                                         + shortPath(window.chosenPath, 90, true) + " (2)"}));
    EXPECT_EQ(window.informativeTexts, QStringList({"The folder does not exist. (No such file or directory)"}));
    EXPECT_TRUE(window.errorBoxes.isEmpty());
    // The directory is stored although opening the file failed, unlike after a cancelled dialog.
    EXPECT_EQ(exportDir(), dir.filePath("missing/"));
}

TEST(SpreadsheetExportCommandPlain, CollectionWithoutExtendedMetaVariablesAsksNoFirstChoice)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("plain.qel");
    ASSERT_EQ(fixture::createFromSpecs(path, {{"Depth", "m", QELVariable::FLOAT, 1}}, QELCF6), QEL::NoErr);
    {
        // The station is written through a collection of its own, which goes out of scope before
        // the manager opens the same path.
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 4);
        ASSERT_EQ(fixture::appendStation(coll, st, "P1", {{5, 10}}, 2), QEL::NoErr);
    }
    ExportWindow window;
    ASSERT_TRUE(window.manager.openCollection(path, QStringLiteral("$FullScreenMap$"), QEL::ReadWrite));
    window.manager.currentView()->mapWin->validStations.stationIds = {0};
    window.chosenPath = dir.filePath("plain.txt");
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 1);
    // The three questions are the file, the data variables and the options; the one for extended
    // metadata is left out because there is nothing to choose.
    ASSERT_EQ(window.asked.size(), 3);
    EXPECT_EQ(window.asked[1], "Select Data Variables for Export (-1) [0]");
}

// The options as set in the form reach the written file: the missing-value text in the empty
// cells, longitudes in -180..180, the metadata dates as month/day/year.
TEST_F(SpreadsheetExportCommand, OptionsSetInTheFormReachTheFile)
{
    window.choices["Select Data Variables for Export"] = {sheet::Temperature, sheet::Count};
    window.answerOptions = [](Dlg& d) {
        d.findChild<QLineEdit*>("LineEdit1")->setText("-999");
        d.findChild<QComboBox*>("cbLonRange")->setCurrentIndex(1);
        d.findChild<QComboBox*>("cbDateFormat")->setCurrentIndex(1);
        d.findChild<QCheckBox*>("checkBoxFormat")->setChecked(false);
        return true;
    };
    EXPECT_EQ(window.manager.exportAsSpreadsheetFile(false), 3);
    const QStringList lines = bodyLines(window.chosenPath);
    ASSERT_GT(lines.size(), 1);
    const QStringList header = lines.first().split('\t');
    // The columns are looked up by name, because their positions depend on the metadata variables
    // that are exported. The date column carries the chosen format in its name, so finding it
    // already proves that the option arrived.
    int lon = -1, date = -1;
    for (int i = 0; i < header.size(); ++i) {
        if (header[i].startsWith("Lon"))
            lon = i;
        if (header[i].contains("mon/day/yr"))
            date = i;
    }
    ASSERT_GE(lon, 0) << lines.first().toStdString();
    ASSERT_GE(date, 0) << lines.first().toStdString();
    const QRegularExpression monDayYear("^\\d{2}/\\d{2}/\\d{4}");
    int missing = 0, stations = 0;
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split('\t');
        missing += cells.count("-999");
        // Lines without a longitude have no position or date to check. Their missing cells have
        // been counted by then.
        if (cells.value(lon).isEmpty() || cells.value(lon) == "-999")
            continue;
        ++stations;
        bool ok = false;
        const double x = cells.value(lon).toDouble(&ok);
        EXPECT_TRUE(ok && x >= -180 && x <= 180) << line.toStdString();
        EXPECT_TRUE(monDayYear.match(cells.value(date)).hasMatch()) << line.toStdString();
    }
    // Without these two checks the loop could pass on a file in which it found nothing to compare.
    EXPECT_GT(missing, 0);
    EXPECT_GT(stations, 0);
}
