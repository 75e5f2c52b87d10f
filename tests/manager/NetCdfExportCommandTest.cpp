/*
 * Runs RCollectionManager::exportAsNetCDFFile from the first question to the written file. The
 * fixture's open() builds a two-station collection on disk, opens it through the window's manager
 * and fixes the valid stations. The test then queues its answers, runs the command and compares
 * the recorded questions, the message boxes and the stored export directory, and reads the result
 * back with the netCDF library or Python. Answers have to be set after open(), which resets the
 * record of questions and the chosen path.
 */
#include "manager/RCollectionManager.h"

#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "dialogs/selection/DlgSampleFilter.h"
#include "dialogs/settings/DlgExportFileProperties.h"
#include "maps/RMapWindow.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>
#include <netcdf.h>

#include <functional>

namespace {

using V = QELVariable;
using Dlg = DlgExportFileProperties;

// The command's window: the file dialog, the item choices, the options and the sample filter are
// answered by the test and recorded in order.
class ExportWindow : public ScriptedWindow
{
public:
    ExportWindow() : manager(this) { }
    // Closing here, before any member is destroyed, lets the manager still call the window's
    // overrides.
    ~ExportWindow() override { manager.closeCollection(true, true); }
    RCollectionManager* collectionManager() override { return &manager; }
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwriteQuestion, const QString&) override
    {
        asked << QStringLiteral("file: %1 | %2 | %3 | %4 | %5 | %6")
                     .arg(caption)
                     .arg(mode)
                     .arg(filters, startDir, path)
                     .arg(overwriteQuestion);
        // An empty path stands for a cancelled dialog, and path then keeps the name the command
        // proposed.
        if (chosenPath.isEmpty())
            return false;
        path = chosenPath;
        return true;
    }
    bool selectItems(const QString& title, const QStringList& items, const QList<int>& ids, QList<int>* chosen,
                     int mode) override
    {
        QStringList preset;
        // The preselected ids are turned into text before the answer overwrites them, so the
        // record shows what the command offered: ids 0 and 1 become "0 1".
        for (int id : *chosen)
            preset << QString::number(id);
        asked << QStringLiteral("items: %1 | %2 | %3 | %4").arg(title, items.join(", "), preset.join(" ")).arg(mode);
        itemIds << ids;
        // An empty queue cancels, so a test has to queue one answer for each item question it
        // expects to pass.
        if (itemAnswers.isEmpty())
            return false;
        // value(0) gives 0 for an empty list, so an empty answer differs from -99 and really
        // clears the selection, whereas {-99} leaves it untouched.
        const QList<int> answer = itemAnswers.takeFirst();
        // A null first id keeps the preselection.
        if (answer.value(0) != -99)
            *chosen = answer;
        return true;
    }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        // The callback sets the form's widgets first; accept() follows only when it returns true,
        // so the dialog sees the widgets as the callback left them.
        if (auto* options = dynamic_cast<Dlg*>(&dialog)) {
            asked << QStringLiteral("options: %1 | %2").arg(options->title).arg(int(options->type));
            const bool accepted = answerOptions ? answerOptions(*options) : false;
            if (accepted)
                options->accept();
            return accepted;
        }
        if (auto* filter = dynamic_cast<DlgSampleFilter*>(&dialog)) {
            asked << QStringLiteral("filter: %1").arg(filter->title);
            // With no callback set the filter dialog counts as cancelled.
            return answerFilter ? answerFilter(*filter) : false;
        }
        return false;
    }

    RCollectionManager manager;
    QString chosenPath;
    QList<QList<int>> itemAnswers;
    QList<QList<int>> itemIds;
    std::function<bool(Dlg&)> answerOptions = [](Dlg&) { return true; };
    std::function<bool(DlgSampleFilter&)> answerFilter;
};

// Queued as an item answer, this accepts whatever the command preselected.
const QList<int> keep = {-99};

// A derived variable whose values are simple to predict: depths 5 and 10 give 10 and 20. It puts
// an entry beside the two stored variables in the data variable choice.
class TwiceDepth : public RDrvdVariable
{
public:
    // status() and message() are static because they are called before the base class is
    // constructed. The objects they return are function-local statics, which exist from the first
    // call until the program ends.
    TwiceDepth() : RDrvdVariable(status(), message(), nullptr, "Twice Depth", "m", DRVDVART::EXPRESSION, 2, {0}, {}, {}, {}, nullptr) { }
    int calcValues(RStation* station, bool filtered) override
    {
        const int n = station->sampleCount();
        const double* depth = station->data(station->collection()->dataVar(0), filtered);
        // The output array is the station's own storage for this variable, requested with the same
        // filtered flag as the input so that both follow the same sample order.
        double* out = station->data(this, filtered);
        for (int i = 0; i < n; ++i)
            out[i] = 2 * depth[i];
        return n;
    }
    static QEL::Status& status()
    {
        static QEL::Status s = QEL::NoErr;
        return s;
    }
    static QString& message()
    {
        static QString m;
        return m;
    }
};

class NetCdfExportCommandTest : public ::testing::Test
{
protected:
    // A collection of Depth and Temperature (errors and infos at its first station), with an
    // extended meta variable when asked, opened in a map view whose valid stations are given.
    void open(bool extendedMeta, const QList<int>& valid)
    {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("Cmd.qel");
        // The collection of an earlier round is closed before its files are removed, because tests
        // call open() repeatedly with the same path.
        window.manager.closeCollection(true, false);
        RCollection::removeCollection(path, true);
        QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
        // Appended behind the mandatory variables, so their ids stay the same with and without it.
        if (extendedMeta)
            metas << new V("Bot. Depth", "m", 1, QELQualityFlagSet::QEL, V::METABOTDEPTH, V::FLOAT);
        ASSERT_EQ(testcoll::createCollection(path, QELCF6, metas,
                                             testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                                 {"Temperature", "degC", V::BASIC, 3, V::FLOAT}})),
                  QEL::NoErr);
        {
            // The inner block ends the life of this directly opened collection before the manager
            // opens the same path below.
            RCollection coll(path);
            ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
            for (int s = 0; s < 2; ++s) {
                RStation st(&coll, 16);
                st.initializeMetaVars();
                st.setMetaValue(V::METACRUISE, QStringLiteral("CRUISE"), '0');
                // The second station east of the date line, for the longitude range.
                testcoll::setPositionAndTime(st, s == 0 ? 10 : 200, 50, 2001, 2, 3, 4, 5, 6, 1);
                const double depth[2] = {5, 10}, temp[2] = {3.5, 2.25};
                ASSERT_EQ(st.setRawValues(coll.dataVar(0), 2, depth, "11"), QEL::NoErr);
                ASSERT_EQ(st.setRawValues(coll.dataVar(1), 2, temp, "11"), QEL::NoErr);
                // Errors and infos go to Temperature at one station alone. That is enough for
                // var2_err and var2_info to appear in the file, while Depth gets neither.
                if (s == 0) {
                    const double errors[2] = {0.01, 0.02};
                    ASSERT_EQ(st.setRawErrorValues(coll.dataVar(1), 2, errors), QEL::NoErr);
                    ASSERT_EQ(st.setInfoStringValues(coll.dataVar(1), 2, {"calibrated", ""}), QEL::NoErr);
                }
                ASSERT_EQ(st.writeData(-1, false, false), QEL::NoErr);
            }
        }
        ASSERT_TRUE(window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        RView* view = window.manager.currentView();
        ASSERT_TRUE(view && view->mapWin);
        // The list made by the view is replaced, so a test can also name ids that the collection
        // does not have, such as 7.
        view->mapWin->validStations.clear();
        for (int id : valid)
            view->mapWin->validStations.append(id);
        ASSERT_TRUE(view->drvdVarSet);
        // Added after the view is open, because the set of derived variables belongs to the view.
        view->drvdVarSet->appendVar(new TwiceDepth, QEL::missINT32);
        // Questions recorded while opening are dropped, so that index 0 is the first question of
        // the export.
        window.asked.clear();
        window.chosenPath = dir.filePath("out/chosen.nc");
        // The folder has to exist beforehand, since creating a netCDF file does not create its
        // directory.
        QDir().mkpath(dir.filePath("out"));
    }

    QString exportDir() const
    {
        // A new RConfig is made for each call, so the entry is looked up after the command has run
        // and not taken from an earlier object.
        RConfig settings(window.manager.collection()->settingsFilePath(), nullptr, QStringLiteral("Recent"));
        return settings.getFileEntry(QStringLiteral("ExportDir"));
    }

    // The variable names of the written file, in order.
    QStringList fileVarNames() const
    {
        QStringList names;
        int ncid = -1;
        // A file that cannot be opened gives an empty list, which then fails the comparison in the
        // calling test.
        if (nc_open(QFile::encodeName(window.chosenPath).constData(), NC_NOWRITE, &ncid) != NC_NOERR)
            return names;
        int n = 0;
        nc_inq_nvars(ncid, &n);
        for (int v = 0; v < n; ++v) {
            // NC_MAX_NAME does not count the terminating zero, hence the extra character.
            char name[NC_MAX_NAME + 1];
            nc_inq_varname(ncid, v, name);
            names << name;
        }
        nc_close(ncid);
        return names;
    }

    QTemporaryDir dir;
    ExportWindow window;
};

// The names at the start of the file in the default run. An extended meta variable follows as
// metavar4, and date_time comes after it.
const QStringList metaNames = {"metavar1", "metavar2", "metavar3", "longitude", "latitude"};

} // namespace

TEST_F(NetCdfExportCommandTest, DefaultRunAsksInOrderAndExportsCompanionsOfDataVariablesOnly)
{
    open(true, {0, 1});
    const QString start = window.manager.collection()->rootDir();
    // Two answers are needed: one for the extended meta variables and one for the data variables.
    window.itemAnswers = {keep, keep};
    EXPECT_EQ(window.manager.exportAsNetCDFFile(), 2);
    const QString derivedLabel = window.manager.collection()->dataVarLabels(false, true, false, true).value(0);
    ASSERT_EQ(window.asked.size(), 4) << window.asked.join("\n").toStdString();
    // The start directory appears twice, once alone and once in front of the proposed name. They
    // are joined without a slash, so rootDir() has to end with one.
    EXPECT_EQ(window.asked[0], QStringLiteral("file: Export to netCDF File ... | 3 | NetCDF Files (*.nc) | %1 | %1%2 | 1")
                                   .arg(start, "data_from_Cmd.nc"));
    // Id 12 is both the one label offered and the preselection; mandatory meta variables are not
    // up for choice.
    EXPECT_EQ(window.asked[1], "items: Select Extended Metadata Variables for Export | "
                                   + window.manager.collection()->metaVarLabels({12}, false, true).join(", ")
                                   + " | 12 | -1");
    EXPECT_TRUE(window.asked[2].startsWith("items: Select Data Variables for Export | "));
    EXPECT_TRUE(window.asked[2].endsWith(derivedLabel + " | 0 1 | -1")) << window.asked[2].toStdString();
    // The derived variable is offered behind ids 0 and 1, but the preselection checked above is "0
    // 1", so by default it stays out of the file.
    EXPECT_EQ(window.itemIds.value(1), QList<int>({0, 1, RDrvdVarSet::firstDerivedId}));
    EXPECT_EQ(window.asked[3], "options: NetCDF File Properties | 3");
    EXPECT_EQ(window.boxes,
              QStringList({QStringLiteral("Export to netCDF File ...: 2 station(s) exported to file: \n\n%1 (1)")
                               .arg(QDir::toNativeSeparators(window.chosenPath))}));
    // The directory of the chosen file is stored, with a slash at its end, as the export
    // directory.
    EXPECT_EQ(exportDir(), dir.filePath("out") + "/");
    // Data variables get their flags, errors and infos; the metadata none.
    EXPECT_EQ(fileVarNames(),
              metaNames + QStringList({"metavar4", "date_time", "var1", "var1_qc", "var2", "var2_qc", "var2_err",
                                       "var2_info"}));
}

// Each row answers the item questions differently and lists the data variables expected in the
// file, in order. The names var1, var2 follow the order of export and not the ids in the
// collection: in "derived only" the derived variable is var1 and Depth, the primary variable,
// becomes var2.
TEST_F(NetCdfExportCommandTest, ChoicesDecideWhatIsAskedAndExported)
{
    const struct
    {
        const char* name;
        bool extendedMeta;
        QList<QList<int>> itemAnswers;
        int filterChoice;
        bool filterAccepted;
        int itemQuestions;
        QStringList dataNames;
    } cases[] = {
        // Without extended meta variables the first choice is not offered.
        {"no extended meta", false, {keep}, 0, false, 1, {"var1", "var1_qc", "var2", "var2_qc", "var2_err", "var2_info"}},
        // Nothing chosen: the primary variable alone.
        {"nothing chosen", true, {{}, {}}, 0, false, 2, {"var1", "var1_qc"}},
        // The primary variable comes last when it was not chosen.
        {"derived only", false, {{RDrvdVarSet::firstDerivedId}}, 0, false, 1, {"var1", "var1_qc", "var2", "var2_qc"}},
        // The filter dialog accepted without a change: no filter.
        {"filter unchanged", false, {{0}}, 1, true, 1, {"var1", "var1_qc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is used in each round, so a file left by the round before must not be able
        // to pass for this one's result.
        QFile::remove(dir.filePath("out/chosen.nc"));
        open(c.extendedMeta, {0, 1});
        window.itemAnswers = c.itemAnswers;
        // The filter index has to be set inside the callback, because the form exists only while
        // the command is running.
        window.answerOptions = [&c](Dlg& d) {
            d.findChild<QComboBox*>("cbFilter")->setCurrentIndex(c.filterChoice);
            return true;
        };
        bool filterAsked = false;
        window.answerFilter = [&](DlgSampleFilter&) {
            filterAsked = true;
            return c.filterAccepted;
        };
        EXPECT_EQ(window.manager.exportAsNetCDFFile(), 2);
        EXPECT_EQ(window.asked.filter("items: ").size(), c.itemQuestions);
        EXPECT_EQ(filterAsked, c.filterChoice == 1);
        // filterChoice serves as index and as count here: index 0 brings up no filter dialog,
        // index 1 brings up one.
        EXPECT_EQ(window.asked.filter("filter: Export Sample Filter Settings").size(), c.filterChoice);
        const QStringList names = fileVarNames();
        const int first = int(names.indexOf("var1"));
        ASSERT_GE(first, 0);
        // The list is cut at var1, so the names of the metadata in front do not matter to this
        // comparison.
        EXPECT_EQ(names.mid(first), c.dataNames);
        // metavar4 needs both an extended meta variable in the collection and a first choice that
        // is not empty.
        EXPECT_EQ(names.contains("metavar4"), c.extendedMeta && c.itemAnswers.first() != QList<int>());
        if (QString(c.name) == "derived only") {
            int ncid = -1;
            ASSERT_EQ(nc_open(QFile::encodeName(window.chosenPath).constData(), NC_NOWRITE, &ncid), NC_NOERR);
            int var = -1;
            nc_inq_varid(ncid, "var2", &var);
            // nc_get_att_text writes no terminating zero, so the buffer is zeroed to make the text
            // end after the attribute.
            char name[64] = {0};
            nc_get_att_text(ncid, var, "long_name", name);
            EXPECT_STREQ(name, "Depth");
            nc_close(ncid);
        }
    }
}

// Three ways to export nothing, with 0 returned each time. Having no valid station ends silently,
// stations that cannot be read bring an error box with a reason, and a cancelled file dialog ends
// silently too. The stored directory shows how far the command got: it is saved once a file is
// chosen, even if no station follows.
TEST_F(NetCdfExportCommandTest, EndsWithoutMessageOrWithTheReason)
{
    const struct
    {
        const char* name;
        QList<int> valid;
        QString chosen; // relative to the test folder; empty: the dialog is cancelled
        QStringList boxes;
        QStringList informative;
        bool directoryStored;
    } cases[] = {
        {"no valid station", {}, "out/chosen.nc", {}, {}, true},
        {"only unreadable stations", {7}, "out/chosen.nc", {"Export to netCDF File ...: Export failed! (2)"},
         {"No data to export."}, true},
        {"file dialog cancelled", {0}, "", {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(true, c.valid);
        window.chosenPath = c.chosen.isEmpty() ? QString() : dir.filePath(c.chosen);
        window.boxes.clear();
        window.informativeTexts.clear();
        window.itemAnswers = {keep, keep};
        // The entry is emptied first, so a directory found afterwards was stored by this run.
        RConfig(window.manager.collection()->settingsFilePath(), nullptr, QStringLiteral("Recent"))
            .setEntry(QStringLiteral("ExportDir"), QString());
        EXPECT_EQ(window.manager.exportAsNetCDFFile(), 0);
        EXPECT_EQ(window.boxes, c.boxes);
        EXPECT_EQ(window.informativeTexts, c.informative);
        EXPECT_EQ(exportDir(), c.directoryStored ? dir.filePath("out") + "/" : QString());
        EXPECT_FALSE(QFile::exists(dir.filePath("out/chosen.nc")));
    }
}

// The longitude range chosen in the form: python3-netcdf4 reads every longitude within -180..180,
// the station east of the date line at -160.
TEST_F(NetCdfExportCommandTest, LongitudeRangeChosenInTheFormReachesTheFile)
{
    // The stations lie at 10 and 200 degrees. Index 0 leaves 200 as it is; index 1 turns it into
    // 200 - 360 = -160, and 10 is the same in both.
    for (int range : {0, 1}) {
        SCOPED_TRACE(range);
        QFile::remove(dir.filePath("out/chosen.nc"));
        open(false, {0, 1});
        window.itemAnswers = {keep};
        window.answerOptions = [range](Dlg& d) {
            d.findChild<QComboBox*>("cbLonRange")->setCurrentIndex(range);
            return true;
        };
        EXPECT_EQ(window.manager.exportAsNetCDFFile(), 2);
        // The script finds the longitude by its standard_name and not by the variable's name. The
        // %g format prints whole degrees without decimals, so the output can be compared as text.
        const char* script = "import sys, netCDF4\n"
                             "ds = netCDF4.Dataset(sys.argv[1])\n"
                             "v = [x for x in ds.variables.values() if getattr(x, 'standard_name', '') == 'longitude'][0]\n"
                             "print(' '.join('%g' % x for x in v[:].ravel()))\n";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {"-c", script, dir.filePath("out/chosen.nc")});
        // The limit is in milliseconds, two minutes in all.
        ASSERT_TRUE(python.waitForFinished(120000));
        ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // print ends its line with a newline, which is trimmed before the comparison.
        const QString read = QString::fromUtf8(python.readAllStandardOutput()).trimmed();
        EXPECT_EQ(read, range == 1 ? "10 -160" : "10 200");
    }
}
