// What an import from the Import menu tells when not everything goes in: the variables it found,
// the conversion it offers, the stations it left out, the stations the view hides, a disk that
// fills up, and the files of a multi-file import that gave no station.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "import/netcdf/NcTestFiles.h"
#include "science/EOS80.h"
#include "util/FileFaults.h"

#include "FileSizeLimit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>

#include <cerrno>
#include <cmath>
#include <functional>

namespace {

// One Sea-Bird cast as the SBE 9 software writes it: 11-character columns of scan, pressure,
// temperature, salinity and oxygen, pressure 2 dbar apart. Without a position the NMEA lines are
// left out.
QByteArray cnvCast(int samples, double lat, double lon, bool withPosition = true,
                   const QByteArray& pressureName = "prDM: Pressure, Digiquartz [db]", double offset = 0)
{
    // Degrees and decimal minutes with the hemisphere, as the NMEA lines give them.
    const auto degreesMinutes = [](double v, const char* positive, const char* negative) {
        const double a = std::fabs(v);
        return QByteArray::number(std::floor(a)) + " " + QByteArray::number((a - std::floor(a)) * 60, 'f', 4) + " "
            + (v < 0 ? negative : positive);
    };
    if (lon > 180)
        lon -= 360;
    QByteArray out = "* Sea-Bird SBE 9 Data File:\n";
    if (withPosition)
        out += "* NMEA Latitude = " + degreesMinutes(lat, "N", "S")
            + "\n* NMEA Longitude = " + degreesMinutes(lon, "E", "W") + "\n";
    out += "* NMEA UTC (Time) = Aug 09 2012 06:34:34\n"
           "# nquan = 6\n# nvalues = "
        + QByteArray::number(samples)
        + "\n# units = specified\n"
          "# name 0 = scan: Scan Count\n"
          "# name 1 = "
        + pressureName
        + "\n"
          "# name 2 = t090C: Temperature [ITS-90, deg C]\n"
          "# name 3 = sal00: Salinity, Practical [PSU]\n"
          "# name 4 = sbeox0Mm/Kg: Oxygen, SBE 43 [umol/kg]\n"
          "# name 5 = flag:  0.000e+00\n"
          "# bad_flag = -9.990e-29\n*END*\n";
    for (int k = 0; k < samples; ++k) {
        const double values[]
            = {double(k + 1), 2.0 * (k + 1), 20.0 - 0.01 * k + offset, 35.0 + 0.001 * k, 250.0 - 0.1 * k, 0.0};
        const int decimals[] = {0, 3, 4, 4, 3, 0};
        for (int c = 0; c < 6; ++c)
            out += QByteArray::number(values[c], 'f', decimals[c]).rightJustified(11);
        out += '\n';
    }
    return out;
}

// The cast's columns as the file gives them, for a comparison value by value.
struct CastColumns
{
    std::vector<double> pressure, temperature, salinity, oxygen;
};

CastColumns columnsOf(const QByteArray& file)
{
    CastColumns c;
    const QList<QByteArray> lines = file.mid(file.indexOf("*END*")).split('\n');
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 6)
            continue;
        c.pressure.push_back(f[1].toDouble());
        c.temperature.push_back(f[2].toDouble());
        c.salinity.push_back(f[3].toDouble());
        c.oxygen.push_back(f[4].toDouble());
    }
    return c;
}

// An Argo trajectory of three cycles whose first has no position at all.
const char* trajectoryWithoutFirstPosition = R"(netcdf traj {
dimensions:
    N_CYCLE = 3 ;
    N_MEASUREMENT = UNLIMITED ;
    STRING8 = 8 ;
    STRING32 = 32 ;
    STRING4 = 4 ;
variables:
    char DATA_TYPE(STRING32) ;
    char FORMAT_VERSION(STRING4) ;
    char PLATFORM_NUMBER(STRING8) ;
    char DATA_MODE(N_CYCLE) ;
    int CYCLE_NUMBER_INDEX(N_CYCLE) ;
        CYCLE_NUMBER_INDEX:_FillValue = 99999 ;
    int CYCLE_NUMBER(N_MEASUREMENT) ;
        CYCLE_NUMBER:_FillValue = 99999 ;
    double JULD(N_MEASUREMENT) ;
        JULD:units = "days since 1950-01-01 00:00:00 UTC" ;
        JULD:_FillValue = 999999. ;
    char JULD_QC(N_MEASUREMENT) ;
    double LATITUDE(N_MEASUREMENT) ;
        LATITUDE:_FillValue = 99999. ;
    double LONGITUDE(N_MEASUREMENT) ;
        LONGITUDE:_FillValue = 99999. ;
    float PRES(N_MEASUREMENT) ;
        PRES:_FillValue = 99999.f ;
    char PRES_QC(N_MEASUREMENT) ;
data:
 DATA_TYPE = "Argo trajectory" ;
 FORMAT_VERSION = "3.1 " ;
 PLATFORM_NUMBER = "6900002" ;
 DATA_MODE = "RDA" ;
 CYCLE_NUMBER_INDEX = 0, 1, 2 ;
 CYCLE_NUMBER = 0, 0, 0, 1, 1, 1, 2, 2, 2 ;
 JULD = 25000, 25000.1, 25000.2, 25001, 25001.1, 25001.2, 25002, 25002.1, 25002.2 ;
 JULD_QC = "111111111" ;
 LATITUDE = 99999, 99999, 99999, 3, 3.1, 3.2, 4, 4.1, 4.2 ;
 LONGITUDE = 99999, 99999, 99999, -3, -3.1, -3.2, -4, -4.1, -4.2 ;
 PRES = 0, 1, 2, 10, 11, 12, 20, 21, 22 ;
 PRES_QC = "111111111" ;
}
)";

// The lines of a text file, each with its line end; the last one too when the file ends whole.
QList<QByteArray> linesWithEnds(const QString& path)
{
    QList<QByteArray> lines;
    const QByteArray bytes = journey::readAll(path);
    int from = 0;
    while (from < bytes.size()) {
        const int end = bytes.indexOf('\n', from);
        lines << bytes.mid(from, end < 0 ? -1 : end - from + 1);
        from = end < 0 ? bytes.size() : end + 1;
    }
    return lines;
}

// The first row of the list whose text, after its marker and number, starts with the label.
int rowOf(QListWidget* list, const QString& label)
{
    for (int i = 0; list && i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        const int colon = text.indexOf(QLatin1String(": "));
        if ((colon >= 0 && colon < 8 ? text.mid(colon + 2) : text.mid(2)).startsWith(label))
            return i;
    }
    return -1;
}

// In the import options, the source and the target variable chosen as a user clicks them.
void choosePair(QDialog& form, const QString& source, const QString& target)
{
    auto* sources = form.findChild<QListWidget*>("sourceList");
    auto* targets = form.findChild<QListWidget*>("targetList");
    ASSERT_TRUE(sources && targets);
    sources->setCurrentRow(rowOf(sources, source));
    targets->setCurrentRow(rowOf(targets, target));
}

} // namespace

class ImportResults : public Journey
{
protected:
    // The next open dialog is answered with these files of one folder, typed as a user types them.
    void answerFilesDialog(const QStringList& paths)
    {
        w->standardScripts << [paths](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_TRUE(files);
            files->setDirectory(QFileInfo(paths.first()).absolutePath());
            QStringList quoted;
            for (const QString& p : paths)
                quoted << '"' + QFileInfo(p).fileName() + '"';
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(' '));
            auto* box = files->findChild<QDialogButtonBox*>();
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    b->click();
        };
    }
    // The box at the end of an import, closed with OK (Undo would take the import back): its text.
    void acceptResult(QString* text, const QString& shot = QString())
    {
        w->dialogScripts["DlgMsgBoxWithDetails"] << [text, shot](QDialog& form) {
            if (auto* label = form.findChild<QLabel*>("messageText"))
                *text = label->text();
            if (!shot.isEmpty())
                saveShot(&form, shot);
            journey::clickText(form, "OK");
            return false;
        };
    }
    // File > New with the standard template of that title, not customised: the collection is open.
    bool newCollection(const QString& path, const QString& templateTitle)
    {
        answerFileDialog(path);
        w->dialogScripts["DlgSelectCollectionTemplate"] << [templateTitle](QDialog& form) {
            auto* list = form.findChild<QListWidget*>();
            const QList<QListWidgetItem*> found = list->findItems(templateTitle, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << templateTitle.toStdString();
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            if (auto* box = form.findChild<QCheckBox*>("mMoreQueriesCheckBox"))
                box->setChecked(false);
            journey::clickText(form, "OK");
            return false;
        };
        return choose({"File", "New"}) && w->currentCollection();
    }
    // The meta association accepted as the program proposes it.
    void acceptMetaAssociation()
    {
        w->dialogScripts["DlgAssociateMetaVars"] << [](QDialog& form) {
            journey::clickText(form, "OK");
            return false;
        };
    }
    // Every value of a data variable of the stations, by station.
    std::vector<std::vector<double>> values(const QString& label)
    {
        std::vector<std::vector<double>> result;
        RCollection* c = w->currentCollection();
        const int id = c->QELCollection::dataVarPtrList().indexOf(label, Qt::CaseSensitive);
        EXPECT_GE(id, 0) << label.toStdString();
        RStation st(c, 100);
        for (int s = 0; s < c->stationCount() && id >= 0; ++s) {
            EXPECT_EQ(st.readData(s), QEL::NoErr);
            const double* v = st.data(c->dataVar(id), false);
            result.emplace_back(v, v + st.sampleCount());
        }
        return result;
    }
};

// A cast of the four CTD quantities goes into a WHP CTD collection: the import options find all
// four under the collection's names, and each value is stored as the file has it.
TEST_F(ImportResults, ASeaBirdCastFindsTheFourVariablesOfAWhpCtdCollection)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    ASSERT_TRUE(newCollection(dir + "ctd.qel", "WOCE WHP CTD")) << boxesText().toStdString();
    const QByteArray file = cnvCast(40, 44.5, -63.5);
    answerFileDialog(inputFile("cast.cnv", file));
    acceptMetaAssociation();
    QString counts;
    QStringList targets;
    w->dialogScripts["DlgImportOptions"] << [&](QDialog& form) {
        counts = form.findChild<QLabel*>("targetCountLabel")->text();
        auto* list = form.findChild<QListWidget*>("targetList");
        for (int i = 0; i < list->count(); ++i)
            targets << list->item(i)->text();
        saveShot(&form, "import-options-whp-ctd.png");
        journey::clickText(form, "OK");
        return false;
    };
    QString result;
    acceptResult(&result);
    ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
    EXPECT_EQ(counts, "All 4 variables associated");
    EXPECT_EQ(targets,
              QStringList({"* CTDPRS [DBAR]", "* CTDTMP [ITS-90]", "* CTDSAL [PSS-78]", "* CTDOXY [UMOL/KG]"}));
    EXPECT_TRUE(result.contains("1 station imported from")) << result.toStdString();

    const CastColumns columns = columnsOf(file);
    const struct
    {
        const char* label;
        const std::vector<double>& expected;
        double tolerance;
    } stored[] = {{"CTDPRS [DBAR]", columns.pressure, 1e-3},
                  {"CTDTMP [ITS-90]", columns.temperature, 1e-4},
                  {"CTDSAL [PSS-78]", columns.salinity, 1e-4},
                  {"CTDOXY [UMOL/KG]", columns.oxygen, 1e-3}};
    for (const auto& s : stored) {
        const auto v = values(s.label);
        ASSERT_EQ(v.size(), 1u) << s.label;
        ASSERT_EQ(v[0].size(), s.expected.size()) << s.label;
        for (size_t k = 0; k < s.expected.size(); ++k)
            EXPECT_NEAR(v[0][k], s.expected[k], s.tolerance) << s.label << " sample " << k;
    }
}

// Pressure into a collection of depths: Convert offers the pressure-to-depth conversion first, and
// taken as offered the depths are the depths of those pressures, not the pressures.
TEST_F(ImportResults, ConvertOffersPressureToDepthForACollectionOfDepths)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    ASSERT_TRUE(newCollection(dir + "wod.qel", "World Ocean Database")) << boxesText().toStdString();
    const QByteArray file = cnvCast(1000, 44.5, -63.5);
    answerFileDialog(inputFile("deep.cnv", file));
    acceptMetaAssociation();
    QString prompt, offered;
    w->dialogScripts["DlgImportOptions"] << [&](QDialog& form) {
        choosePair(form, "Pressure, Digiquartz [db]", "Depth [m]");
        w->standardScripts << [&](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            ASSERT_TRUE(input);
            prompt = input->labelText();
            offered = input->textValue();
            dialog.show();
            saveShot(&dialog, "import-convert-offered.png");
            input->accept();
        };
        journey::clickText(form, "Convert");
        saveShot(&form, "import-options-converted.png");
        journey::clickText(form, "OK");
        return false;
    };
    QString result;
    acceptResult(&result);
    ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
    EXPECT_TRUE(prompt.contains("Pressure, Digiquartz [db] >> Depth [m]")) << prompt.toStdString();
    EXPECT_EQ(offered, "Pressure [dBar] >> Depth [m]");

    const auto depths = values("Depth [m]");
    ASSERT_EQ(depths.size(), 1u) << result.toStdString();
    const CastColumns columns = columnsOf(file);
    ASSERT_EQ(depths[0].size(), columns.pressure.size());
    for (size_t k = 0; k < columns.pressure.size(); k += 97)
        EXPECT_NEAR(depths[0][k], calDepth(columns.pressure[k], 44.5), 0.01) << "sample " << k;
    // At 2000 dbar a depth is 1.3 % less than the pressure's number.
    EXPECT_NEAR(depths[0].back(), calDepth(2000, 44.5), 0.01);
    EXPECT_LT(depths[0].back(), 1980.0);
}

// A trajectory cycle without any position is left out by the collection's rule and named with
// its reason in the result and in the import log.
TEST_F(ImportResults, ATrajectoryCycleWithoutPositionIsNamed)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    QDir().mkpath(dir + "in");
    const QString path = ncgenFile(dir + "in", "traj", trajectoryWithoutFirstPosition);
    ASSERT_FALSE(path.isEmpty());
    answerFileDialog(path);
    QString result;
    acceptResult(&result, "import-result-left-out.png");
    ASSERT_TRUE(choose({"Import", "Argo Formats", "Trajectories"}));
    RCollection* c = w->currentCollection();
    ASSERT_NE(c, nullptr) << result.toStdString();
    EXPECT_EQ(c->stationCount(), 2);
    const QString reason = "no valid position (longitude or latitude missing or out of range)";
    EXPECT_TRUE(result.contains("\n\n1 station(s) not imported:\n\t6900002 0_R")) << result.toStdString();
    EXPECT_TRUE(result.contains(reason)) << result.toStdString();
    const QStringList logs = QDir(c->miscDir()).entryList({"import_log_*.txt"});
    ASSERT_EQ(logs.size(), 1);
    const QString log = QString::fromUtf8(journey::readAll(c->miscDir() + logs.first()));
    EXPECT_TRUE(log.contains(QRegularExpression(
        "ERROR:\tStation 6900002 0_R[^\n]* not imported: " + QRegularExpression::escape(reason) + "\\.\n")))
        << log.toStdString();
}

// A station that the view's station filter leaves out is counted in the result with the filter's
// test that leaves it out; the filter stays as it was.
TEST_F(ImportResults, StationsTheViewsFilterHidesAreCountedWithTheReason)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QString collection = dir + "MapView.qel";
    ASSERT_TRUE(QFile::copy(sampleCollection("MapView"), collection));
    QDir(dir).mkpath("MapView.Data");
    ASSERT_EQ(
        journey::runTool("cp", {"-r", QFileInfo(sampleCollection("MapView")).absolutePath() + "/MapView.Data", dir}),
        QString());
    answerFileDialog(collection);
    ASSERT_TRUE(choose({"File", "Open"})) << boxesText().toStdString();
    ASSERT_NE(w->currentCollection(), nullptr) << boxesText().toStdString();
    ASSERT_NE(map(), nullptr);
    const int before = w->currentCollection()->stationCount();
    // The view shows only stations of the 20th century.
    RStationFilter* filter = view()->stationFilter;
    ASSERT_NE(filter, nullptr);
    filter->setPeriod(1900, 1, 1, 0, 0, 1999, 12, 31, 23, 59);
    map()->setToDo(RMapWindow::SelectStations);
    w->drawCanvas(true, 0);
    QApplication::processEvents();
    ASSERT_EQ(map()->validStations.size(), before);

    // Where the first station lies: on the map.
    RStation first(w->currentCollection(), 100);
    ASSERT_EQ(first.readMetaData(0), QEL::NoErr);
    answerFileDialog(inputFile("new.cnv", cnvCast(50, first.metaLatitude(), first.metaLongitude())));
    acceptMetaAssociation();
    w->dialogScripts["DlgImportOptions"] << [&](QDialog& form) {
        choosePair(form, "Pressure, Digiquartz [db]", "Depth (original) [m]");
        w->standardScripts << [](QDialog& dialog) { qobject_cast<QInputDialog*>(&dialog)->accept(); };
        journey::clickText(form, "Convert");

        journey::clickText(form, "OK");
        return false;
    };
    QString result;
    acceptResult(&result, "import-result-hidden.png");
    ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
    ASSERT_EQ(w->currentCollection()->stationCount(), before + 1) << result.toStdString();
    EXPECT_TRUE(result.contains("\n\n1 of the 1 station(s) imported are not shown: the current view leaves them out "
                                "(period: 1).\nThe view and its station filter stay as they are."))
        << result.toStdString();
    // The filter is the same, and the map still shows the old stations only.
    EXPECT_TRUE(view()->stationFilter->checkPeriod);
    w->drawCanvas(true, 0);
    QApplication::processEvents();
    EXPECT_EQ(map()->validStations.size(), before);
}

// An import of many casts into a collection on a disk that fills up: the import stops at the first
// write that fails and says why, counts the files, leaves no side file of the failed station and
// no cut log line; the stations written before are there, whole.
class FullDisk : public ImportResults
{
protected:
    void SetUp() override
    {
        ImportResults::SetUp();
        ASSERT_TRUE(startProgram()) << boxesText().toStdString();
        for (int i = 0; i < 30; ++i)
            casts << inputFile(QStringLiteral("c%1.cnv").arg(i, 2, 10, QLatin1Char('0')),
                             cnvCast(400, 40.0 + 0.1 * i, -60.0));
        answerFilesDialog(casts);
        // Several files into a new collection: its name is asked for.
        answerFileDialog(dir + "casts.qel");
    }
    // The import from the menu while the fault holds, then the checks.
    void importAndCheck(const QString& reason, const std::function<bool()>& importing)
    {
        QString result;
        acceptResult(&result, "import-result-full-disk.png");
        ASSERT_TRUE(importing());
        RCollection* c = w->currentCollection();
        ASSERT_NE(c, nullptr) << result.toStdString();
        const int written = c->stationCount();
        ASSERT_GT(written, 0) << result.toStdString();
        ASSERT_LT(written, 30) << result.toStdString();
        const QRegularExpression stop(
            QStringLiteral("\n\nThe import stopped: Station [^\n]*c%1[^\n]* could not be written into the collection: "
                           "%2\\.\n%3 of 30 file\\(s\\) imported, %4 not imported\\.")
                .arg(written, 2, 10, QLatin1Char('0'))
                .arg(QRegularExpression::escape(reason))
                .arg(written)
                .arg(30 - written));
        EXPECT_TRUE(result.contains(stop)) << result.toStdString();
        EXPECT_TRUE(result.contains("Problems were encountered during import."));
        EXPECT_FALSE(result.contains("No data extractable")) << result.toStdString();
        EXPECT_FALSE(result.contains("not imported:")) << result.toStdString();

        // One comments file per station written, none of the failed one, none empty.
        const QFileInfoList comments = QDir(c->commentsDir()).entryInfoList(QDir::Files);
        EXPECT_EQ(comments.size(), written);
        for (const QFileInfo& f : comments)
            EXPECT_GT(f.size(), 0) << f.fileName().toStdString();
        // Every log line whole: the import log and the collection's log.
        const QStringList logs = QDir(c->miscDir()).entryList({"import_log_*.txt"});
        ASSERT_EQ(logs.size(), 1);
        for (const QString& path : {c->miscDir() + logs.first(), c->logFilePath()}) {
            const QList<QByteArray> lines = linesWithEnds(path);
            ASSERT_FALSE(lines.isEmpty()) << path.toStdString();
            for (const QByteArray& line : lines)
                EXPECT_TRUE(line.endsWith('\n')) << path.toStdString() << ": " << line.toStdString();
        }
        const QString log = QString::fromUtf8(journey::readAll(c->miscDir() + logs.first()));
        EXPECT_TRUE(log.contains(QStringLiteral("ERROR:\tThe import stopped: Station"))) << log.toStdString();
        EXPECT_FALSE(log.contains("No data extractable")) << log.toStdString();
        EXPECT_TRUE(log.contains(
            QStringLiteral("\t%1 of 30 file(s) imported, %2 not imported.\n").arg(written).arg(30 - written)))
            << log.toStdString();
        EXPECT_EQ(QString::fromUtf8(journey::readAll(c->logFilePath())).count("\tIMPORT\t"), written);

        // Closed and opened again: every station written before the failure is whole.
        const QString path = c->filePath();
        ASSERT_TRUE(choose({"File", "Close"}));
        RCollection again(path);
        ASSERT_EQ(again.open(QEL::ReadWrite), QEL::NoErr);
        ASSERT_EQ(again.stationCount(), written);
        RStation st(&again, 500);
        for (int s = 0; s < written; ++s) {
            ASSERT_EQ(st.readData(s), QEL::NoErr);
            EXPECT_EQ(st.sampleCount(), 400);
            EXPECT_TRUE(st.metaFullName().contains(QStringLiteral("c%1").arg(s, 2, 10, QLatin1Char('0'))))
                << st.metaFullName().toStdString();
        }
    }
    QStringList casts;
};

TEST_F(FullDisk, AFileSizeLimitStopsTheImportWithTheSystemsReason)
{
    importAndCheck(qt_error_string(EFBIG), [this] {
        // Writes past 48 KiB fail with EFBIG.
        const FileSizeLimit limit(48 * 1024);
        return limit.isSet() && choose({"Import", "Sea-Bird CNV"});
    });
}

TEST_F(FullDisk, AFullDiskStopsTheImportWithNoSpaceLeftOnDevice)
{
    importAndCheck("No space left on device", [this] {
        // The sixth write into the data file finds the disk full, and so does every later one.
        int writes = 0;
        const FileFaultInjection full(
            [&writes](FileStep step, const QString& path) {
                return step == FileStep::Write && path.endsWith("casts.Data/data") && ++writes >= 6;
            },
            ENOSPC);
        return choose({"Import", "Sea-Bird CNV"});
    });
}

// Nine casts at once make three collections by their pressure sensors; the two of the third have
// no position, so their collection goes again. The summary names both files with the reason, and
// the log of the collection that went stays readable under Details.
TEST_F(ImportResults, TheSummaryOfAMultiFileImportNamesTheFilesThatGaveNoStation)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << inputFile(QStringLiteral("digiquartz%1.cnv").arg(i), cnvCast(20, 40.0 + i, -60.0));
    for (int i = 0; i < 3; ++i)
        files << inputFile(QStringLiteral("strain%1.cnv").arg(i),
                         cnvCast(20, 41.0 + i, -61.0, true, "prSM: Pressure, Strain Gauge [db]"));
    for (int i = 0; i < 2; ++i)
        files << inputFile(QStringLiteral("lost%1.cnv").arg(i), cnvCast(20, 0, 0, false, "prdM: Pressure, FGP [db]"));
    answerFilesDialog(files);
    QString summary;
    bool withDetails = false;
    w->dialogScripts["DlgMsgBoxWithDetails"] << [&](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Import Summary");
        summary = form.findChild<QLabel*>("messageText")->text();
        withDetails = form.findChild<QPushButton*>("buttonDetails")->isVisibleTo(&form);
        saveShot(&form, "import-summary-no-station.png");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
    EXPECT_TRUE(summary.startsWith("QEL has created the following collection(s):\n\n\t")) << summary.toStdString();
    EXPECT_EQ(summary.count(".qel"), 2) << summary.toStdString();
    // The reader refuses a cast without position, in its words.
    const QString reason = ": invalid position -1e+10/-1e+10 (lon/lat). Station not used.";
    EXPECT_TRUE(
        summary.contains("\n\n2 file(s) gave no station:\n\t" + files.at(7) + reason + "\n\t" + files.at(8) + reason))
        << summary.toStdString();
    // The reasons as the removed collection's import log gave them, in the log the Details show.
    EXPECT_TRUE(withDetails);
    EXPECT_TRUE(summary.endsWith("\n\nClick 'Details' for further information.")) << summary.toStdString();
    const QStringList logs = QDir(dir + "in").entryList({"analysis_log_*.txt"});
    ASSERT_EQ(logs.size(), 1);
    const QString details = QString::fromUtf8(journey::readAll(dir + "in/" + logs.first()));
    EXPECT_TRUE(details.contains("invalid position -1e+10/-1e+10 (lon/lat). Station not used."))
        << details.toStdString();
    EXPECT_TRUE(details.contains("No data extractable from file " + files.at(7))) << details.toStdString();
    EXPECT_TRUE(details.contains("-----File Import Start")) << details.toStdString();
}

// A command file imports sixty copies of a real Argo profile into a collection, the program run
// under a file-size limit with the signal of the limit ignored: the run says on standard error
// that the import stopped, why and how many files went in, and the collection opens with every
// station written before.
TEST_F(ImportResults, ACommandFileImportStopsAtTheFileSizeLimitAndSaysSo)
{
    QDir().mkpath(dir + "in");
    const QString sample = sharedDataDir() + "samples/argo/D4902337_219.nc";
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QFile::copy(sample, dir + QStringLiteral("in/p%1.nc").arg(i, 2, 10, QLatin1Char('0'))));
    ASSERT_TRUE(journey::writeAll(dir + "run.cmd",
                                  "create_collection " + dir.toUtf8() + "prof.qel, ARGOPROFILES\nopen_collection "
                                      + dir.toUtf8() + "prof.qel\nimport_data " + dir.toUtf8()
                                      + "in/*.nc, ARGOPROFILES\nquit\n"));
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", homePath());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    // The child inherits the limit and the ignored signal; this process keeps them only while it starts.
    FileSizeLimit limit(200 * 1024);
    ASSERT_TRUE(limit.isSet());
    program.start(installDir() + "bin/quelara", {"-q", "-x", dir + "run.cmd"});
    const bool started = program.waitForStarted(30000);
    limit.lift();
    ASSERT_TRUE(started);
    ASSERT_TRUE(program.waitForFinished(170000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 2) << "a line that stopped half-way fails the run";
    EXPECT_TRUE(errors.contains(QRegularExpression(QStringLiteral("l: 3\\. [^\n]*could not be written"))))
        << errors.toStdString();

    const QRegularExpressionMatch stop
        = QRegularExpression(
              QStringLiteral("The import stopped: Station [^\n]+ could not be written into the "
                             "collection: %1\\.\n(\\d+) of 60 file\\(s\\) imported, (\\d+) not imported\\.")
                  .arg(QRegularExpression::escape(qt_error_string(EFBIG))))
              .match(errors);
    ASSERT_TRUE(stop.hasMatch()) << errors.toStdString();
    const int imported = stop.captured(1).toInt();
    EXPECT_GT(imported, 0);
    EXPECT_EQ(imported + stop.captured(2).toInt(), 60);

    RCollection again(dir + "prof.qel");
    ASSERT_EQ(again.open(QEL::ReadWrite), QEL::NoErr);
    ASSERT_GE(again.stationCount(), imported);
    RStation st(&again, 500);
    for (int s = 0; s < again.stationCount(); ++s)
        EXPECT_EQ(st.readData(s), QEL::NoErr) << s;
    const QStringList lines = QString::fromUtf8(journey::readAll(again.logFilePath())).split('\n');
    EXPECT_EQ(lines.filter("\tIMPORT\t").size(), imported);
    EXPECT_TRUE(lines.last().isEmpty()) << "the log ends with a whole line";
}

// A World Ocean Database file into a GTSPP collection, salinity given as a default value in the
// import options: the default is a value, stored as not checked ("0"), not as missing ("9"); no
// depth of the file is flagged missing.
TEST_F(ImportResults, AWodDefaultValueIsStoredAsNotChecked)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    ASSERT_TRUE(newCollection(dir + "gtspp.qel", "GTSPP (Global Temperature-Salinity Profile Program)"))
        << boxesText().toStdString();
    answerFileDialog(copyOfSample("wod/classic.dat"));
    acceptMetaAssociation();
    w->dialogScripts["TextQuery"] << [](QDialog& form) {
        form.findChild<QLineEdit*>()->setText("35");
        return true;
    };
    QString marked;
    w->dialogScripts["DlgImportOptions"] << [&](QDialog& form) {
        auto* targets = form.findChild<QListWidget*>("targetList");
        if (!targets)
            return false;
        const int salinity = rowOf(targets, "Salinity [psu]");
        targets->setCurrentRow(salinity);
        journey::clickText(form, "Undo");
        journey::clickText(form, "Set Default");
        marked = targets->item(salinity)->text();
        saveShot(&form, "import-options-wod-default.png");
        journey::clickText(form, "OK");
        return false;
    };
    QString result;
    acceptResult(&result);
    ASSERT_TRUE(choose({"Import", "NOAA NCEI Formats", "World Ocean Database"}));
    EXPECT_EQ(marked, "+ Salinity [psu]");
    RCollection* c = w->currentCollection();
    ASSERT_GT(c->stationCount(), 0) << result.toStdString();
    const QELVariable* depth = c->dataVar(0);
    const QELVariable* salinity = c->dataVar(2);
    ASSERT_EQ(salinity->fullLabel(), "Salinity [psu]");
    std::map<char, int> salinityFlags, depthFlags;
    int samples = 0;
    RStation st(c, 100);
    for (int s = 0; s < c->stationCount(); ++s) {
        ASSERT_EQ(st.readData(s), QEL::NoErr);
        samples += st.sampleCount();
        for (int k = 0; k < st.sampleCount(); ++k) {
            char flag = 0;
            EXPECT_EQ(st.value(salinity, k, &flag), 35.0);
            ++salinityFlags[flag];
            st.value(depth, k, &flag);
            ++depthFlags[flag];
        }
    }
    EXPECT_EQ(salinityFlags, (std::map<char, int> {{'0', samples}}));
    EXPECT_EQ(depthFlags.count('9'), 0u);
}
