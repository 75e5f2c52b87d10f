// Imports from the Import menu compared with the files they read: every value, position, time and
// reference of the file in the new collection, and a file the collection cannot hold refused with
// the reason.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/netcdf/NcTestFiles.h"
#include "import/readers/IndependentCnv.h"
#include "import/readers/SdnNcTestFile.h"
#include "util/Calendar.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>

#include <algorithm>

namespace {

// The names a file dialog lists in its folder under the filter it shows, once the folder is read.
QStringList listedNames(QFileDialog& dialog, const QString& shownOnceRead)
{
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model)
        return {};
    const QModelIndex folder = model->index(dialog.directory().absolutePath());
    QStringList names;
    const auto read = [&] {
        names.clear();
        for (int row = 0; row < model->rowCount(folder); ++row)
            names << model->index(row, 0, folder).data().toString();
        return names.contains(shownOnceRead);
    };
    QTest::qWaitFor(read, 5000);
    return names;
}

// A Sea-Bird file of pressure and temperature columns, each value right-aligned in 11 characters.
QByteArray cnvFile(const QByteArray& header, const QByteArray& scans)
{
    return "* Sea-Bird SBE 9 Data File:\n* NMEA UTC (Time) = Aug 09 2012 06:34:34\n" + header
        + "# name 0 = prDM: Pressure, Digiquartz [db]\n# name 1 = t090C: Temperature [ITS-90, deg C]\n"
          "# name 2 = flag:  0.000e+00\n# bad_flag = -9.990e-29\n*END*\n"
        + scans;
}

} // namespace

class ImportedValues : public Journey
{
protected:
    // The box at the end of an import, closed with OK; its text.
    void acceptSummary(QString* text)
    {
        w->dialogScripts["DlgMsgBoxWithDetails"] << [text](QDialog& form) {
            if (auto* label = form.findChild<QLabel*>("messageText"))
                *text = label->text();
            saveShot(&form, "journey-imported-values-summary.png");
            journey::clickText(form, "OK");
            return false;
        };
    }
    // The import logs the run wrote beside its files, joined.
    QString logs(const QString& pattern) const
    {
        QStringList texts;
        QDirIterator it(dir, {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            texts << QString::fromUtf8(journey::readAll(it.next()));
        return texts.join('\n');
    }
    // Imports the file from the menu entry into a new collection; false when none was made.
    bool importNew(const QStringList& entry, const QString& path, QString* summary)
    {
        if (w->currentCollection())
            choose({"File", "Close"});
        answerFileDialog(path);
        acceptSummary(summary);
        return choose(entry) && w->currentCollection();
    }
};

// The sample whose negative values touch their neighbours, chosen in the Sea-Bird file dialog
// among its plain fellows, gives every scan of the file, value by value.
TEST_F(ImportedValues, SeaBirdScansWhoseValuesTouchAreAllImported)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QString gz = copyOfSample("cnv/g01mcan05c.cnv.gz");
    copyOfSample("cnv/PIRA001.cnv");
    QStringList listed;
    w->standardScripts << [&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        ASSERT_TRUE(files);
        files->setDirectory(dir + "in");
        listed = listedNames(*files, "PIRA001.cnv");
        saveShot(&dialog, "journey-import-cnv-dialog.png");
        files->selectFile(gz);
        if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(gz);
        static_cast<QDialog*>(files)->accept();
    };
    QString summary;
    acceptSummary(&summary);
    ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
    EXPECT_TRUE(listed.contains("g01mcan05c.cnv.gz")) << listed.join(", ").toStdString();
    RCollection* made = w->currentCollection();
    ASSERT_NE(made, nullptr) << boxesText().toStdString();
    EXPECT_FALSE(summary.contains("Problems")) << summary.toStdString();

    QString packed;
    const QByteArray bytes = journey::runTool("gzip", {"-dc", gz}, &packed).toUtf8();
    ASSERT_FALSE(bytes.isEmpty()) << packed.toStdString();
    const IndependentCnv expected(bytes);
    ASSERT_EQ(expected.rows.size(), 13341u);
    ASSERT_EQ(expected.cutRows, 12);
    // Every scan in one of the stations (a split cast's halves share the deepest scan), each of
    // its values as the collection keeps them.
    std::vector<std::vector<float>> want, got;
    for (const std::vector<double>& row : expected.rows) {
        std::vector<float> values;
        for (int k = 0; k < expected.shortNames.size(); ++k)
            if (expected.shortNames[k] != "flag")
                values.push_back(float(row[size_t(k)]));
        want.push_back(values);
    }
    RStation st(made, 20000);
    for (int id = 0; id < made->stationCount(); ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        for (int i = 0; i < st.sampleCount(); ++i) {
            std::vector<float> values;
            for (int k = 0; k < expected.shortNames.size(); ++k) {
                if (expected.shortNames[k] == "flag")
                    continue;
                const QELVariable* v = made->dataVar(made->collectionInfo().dataVarIndexOf(expected.descriptions[k]));
                ASSERT_TRUE(v) << expected.descriptions[k].toStdString();
                values.push_back(float(st.value(v, i)));
            }
            got.push_back(values);
        }
    }
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    // The deepest scan, in both halves, once.
    got.erase(std::unique(got.begin(), got.end()), got.end());
    want.erase(std::unique(want.begin(), want.end()), want.end());
    EXPECT_TRUE(got == want) << got.size() << " rows against " << want.size();
    const QString log = logs("import_log_*.txt");
    EXPECT_TRUE(log.contains("0 station(s) failed")) << log.toStdString();
    EXPECT_FALSE(log.contains("skipped", Qt::CaseInsensitive)) << log.toStdString();
}

// Header positions of degrees and minutes without a hemisphere keep their minutes, on the map too;
// a scan that cannot be read in the header's columns is named in the import log; a file whose scans
// hold another number of values than its columns is refused with the reason.
TEST_F(ImportedValues, SeaBirdPositionsSkippedScansAndRefusedFiles)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    QString summary;
    // Deepest first: one station, not split.
    const QByteArray scans = "      4.000    12.5000  0.000e+00\n      2.000-6300.24114  0.000e+00\n"
                             "      3.000    12.3\n      1.000    12.2000  0.000e+00\n";
    ASSERT_TRUE(importNew({"Import", "Sea-Bird CNV"},
                          inputFile("position.cnv",
                                    cnvFile("** LATITUDE: 43 51.5793\n** LONGITUDE: 58 54.6074\n", scans)),
                          &summary))
        << boxesText().toStdString();
    RCollection* made = w->currentCollection();
    ASSERT_EQ(made->stationCount(), 1);
    RStation st(made, 10);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_NEAR(st.metaLatitude(), 43.859655, 1e-5);
    EXPECT_NEAR(st.metaLongitude(), 58.910123, 1e-5);
    EXPECT_EQ(stationsDrawn(), 1);
    saveShot(canvasPicture(), "journey-import-cnv-position.png");
    // By pressure: 1, 2 and 4 dbar.
    ASSERT_EQ(st.sampleCount(), 3);
    const QELVariable* t = made->dataVar(made->collectionInfo().dataVarIndexOf("Temperature [ITS-90, deg C]"));
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(float(st.value(t, 0)), 12.2f);
    EXPECT_FLOAT_EQ(float(st.value(t, 1)), -6300.24114f);
    EXPECT_FLOAT_EQ(float(st.value(t, 2)), 12.5f);
    EXPECT_TRUE(summary.contains("Problems were encountered")) << summary.toStdString();
    const QString log = logs("import_log_*.txt");
    EXPECT_TRUE(log.contains("Scan skipped (line=12): 2 values where the header names 3 columns."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("SCAN SUMMARY:   Kept=3\tSkipped=1")) << log.toStdString();

    // Four values where the header names three columns.
    choose({"File", "Close"});
    const QString refused
        = inputFile("mismatch.cnv", cnvFile("** Latitude: 44 30 N\n** Longitude: 63 30 W\n", "1.0 10.0 0 7\n"));
    answerFileDialog(refused);
    QString box;
    w->dialogScripts["DlgMsgBoxWithDetails"] << [&box](QDialog& form) {
        if (auto* label = form.findChild<QLabel*>("messageText"))
            box = label->text();
        saveShot(&form, "journey-import-cnv-refused.png");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
    EXPECT_EQ(w->currentCollection(), nullptr);
    EXPECT_TRUE(box.startsWith("None of the selected files can be imported.")) << box.toStdString();
    const QString analysis = logs("analysis_log_*.txt");
    EXPECT_TRUE(analysis.contains("REFUSED FILE: " + refused
                                  + ": The header names 3 columns, but the first scan (line=10) holds 4 values. "
                                    "File discarded."))
        << analysis.toStdString();
}

// A Medatlas time series keeps each record's time to the second.
TEST_F(ImportedValues, MedatlasTimeSeriesKeepsEveryRecordsTime)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QString path = copyOfSample("medatlas/medatlasNonSdn.med");
    QString summary;
    ASSERT_TRUE(importNew({"Import", "MedAtlas Formats"}, path, &summary)) << boxesText().toStdString();
    RCollection* made = w->currentCollection();
    // The records' own date and time columns, station by station.
    const QStringList lines = QString::fromLatin1(journey::readAll(path)).remove('\r').split('\n');
    std::vector<std::vector<double>> want;
    bool inRecords = false;
    for (const QString& line : lines) {
        if (line.startsWith("*YEAR MNTH DAYX TIME")) {
            want.emplace_back();
            inRecords = true;
            continue;
        }
        const QStringList f = line.simplified().split(' ');
        if (line.startsWith('*') || f.size() < 5 || f[0] == "9999")
            inRecords = inRecords && !line.startsWith('*');
        else if (inRecords)
            want.back().push_back(decimalYear(f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt() / 10000,
                                              f[3].toInt() / 100 % 100, f[3].toInt() % 100));
    }
    ASSERT_EQ(made->stationCount(), int(want.size()));
    const QELVariable* time = made->dataVar(made->collectionInfo().dataVarIndexOf("Time [years since 0000-01-01 00:00]"));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->valueByteSize(), 8);
    RStation st(made, 1000);
    for (int id = 0; id < made->stationCount(); ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        std::vector<double> got;
        for (int i = 0; i < st.sampleCount(); ++i)
            got.push_back(st.value(time, i));
        EXPECT_EQ(got, want[size_t(id)]) << "station " << id;
    }
}

// A SeaDataNet file of two CDIs: each station has the references of its own scope, its own
// LOCAL_CDI_ID, and those without a scope.
TEST_F(ImportedValues, SeaDataNetStationsKeepTheirOwnReferences)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QByteArray file
        = "//<sdn_reference xlink:href=\"https://csr/1\" xlink:role=\"isObservedBy\" xlink:type=\"SDN:L23::CSR\"/>\n"
          "//<sdn_reference xlink:href=\"https://cdi/A\" xlink:role=\"isDescribedBy\" xlink:type=\"SDN:L23::CDI\" "
          "sdn:scope=\"486:CDI_A\"/>\n"
          "//<sdn_reference xlink:href=\"https://cdi/B\" xlink:role=\"isDescribedBy\" xlink:type=\"SDN:L23::CDI\" "
          "sdn:scope=\"486:CDI_B\"/>\n"
          "//SDN_parameter_mapping\n"
          "//<subject>SDN:LOCAL:DEPTH</subject><object>SDN:P01::ADEPZZ01</object><units>SDN:P06::ULAA</units>\n"
          "//<subject>SDN:LOCAL:TEMP</subject><object>SDN:P01::TEMPPR01</object><units>SDN:P06::UPAA</units>\n"
          "//\n"
          "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
          "LOCAL_CDI_ID\tEDMO_code\tBot. Depth [m]\tDEPTH [m]\tQV:SEADATANET\tTEMP [degC]\tQV:SEADATANET\n"
          "C1\tS1\tB\t2010-03-01T12:00:00.000\t5.5\t43.25\tCDI_A\t486\t100\t0\t1\t13.5\t1\n"
          "\t\t\t\t\t\t\t\t\t10\t1\t13.25\t1\n"
          "C1\tS2\tB\t2010-03-02T06:30:00.000\t6.5\t44.25\tCDI_B\t486\t200\t5\t1\t12\t1\n";
    const QString path = inputFile("two_cdis.txt", file);
    answerFileDialog(path);
    QString summary;
    acceptSummary(&summary);
    ASSERT_TRUE(choose({"Import", "SeaDataNet Formats"}));
    RCollection* made = w->currentCollection();
    ASSERT_NE(made, nullptr) << boxesText().toStdString() << summary.toStdString();
    ASSERT_EQ(made->stationCount(), 2) << summary.toStdString();
    const int refs = made->collectionInfo().metaVarIndexOf(QELVariable::METAREFERENCE);
    const int cdi = made->collectionInfo().metaVarIndexOf(QELVariable::METALOCALCDIID);
    ASSERT_GE(refs, 0);
    ASSERT_GE(cdi, 0);
    const QString expected[][2] = {{"CDI_A", "https://csr/1 | https://cdi/A"}, {"CDI_B", "https://csr/1 | https://cdi/B"}};
    RStation st(made, 10);
    for (int id = 0; id < 2; ++id) {
        ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
        const QString ownId = st.metaStringValue(made->metaVar(cdi));
        const int row = ownId == "CDI_B" ? 1 : 0;
        EXPECT_EQ(ownId.toStdString(), expected[row][0].toStdString());
        EXPECT_EQ(st.metaStringValue(made->metaVar(refs)).toStdString(), expected[row][1].toStdString());
    }
}

// A SeaDataNet netCDF file whose salinities have no flag variable: they are stored and exported as
// not checked ("0"), never as missing ("9"), as is a temperature whose flag byte is empty; the other
// temperatures keep their file flags, and the fill and the NaN among them the missing flag.
TEST_F(ImportedValues, SeaDataNetValuesWithoutFlagsInTheFileAreNotChecked)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    SdnCdl cdl;
    cdl.instances = 2;
    cdl.samples = 6;
    // The sixth temperature's flag byte is 0: no flag.
    QByteArray text = cdl.text();
    ASSERT_TRUE(text.contains("TEMP_SEADATANET_QC = 49, 49, 51, 49, 49, 49,"));
    text.replace("TEMP_SEADATANET_QC = 49, 49, 51, 49, 49, 49,", "TEMP_SEADATANET_QC = 49, 49, 51, 49, 49, 0,");
    QDir().mkpath(dir + "in");
    const QString path = ncgenFile(dir + "in", "flags", text);
    ASSERT_FALSE(path.isEmpty());
    QString summary;
    ASSERT_TRUE(importNew({"Import", "SeaDataNet Formats"}, path, &summary)) << boxesText().toStdString();
    RCollection* made = w->currentCollection();
    ASSERT_EQ(made->stationCount(), 2) << summary.toStdString();

    answerFileDialog(dir + "flags.txt");
    w->dialogScripts["DlgSelectItems"] << journey::selectAll << journey::selectAll;
    w->dialogScripts["DlgExportFileProperties"] << [](QDialog& form) {
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"Export", "Station Data", "QEL Spreadsheet File"}));
    const QStringList lines = QString::fromUtf8(journey::readAll(dir + "flags.txt")).split('\n', Qt::SkipEmptyParts);
    const int at = lines.indexOf(QRegularExpression("^Cruise\t.*"));
    ASSERT_GE(at, 0) << lines.mid(0, 12).join('\n').toStdString();
    const QStringList header = lines[at].split('\t');
    const QStringList rows = lines.mid(at + 1).filter(QRegularExpression("^(?!//)"));
    ASSERT_EQ(rows.size(), 12);
    // The flags of the variable of a P01 code, a value's flag apart from a missing one's ("-" and
    // the flag).
    const auto flagsOf = [&](const QString& code) {
        int column = -1;
        for (int v = 0; v < made->collectionInfo().dataVarCount(); ++v)
            if (made->dataVar(v)->codesFromCommentLabel().section(' ', 0, 0) == code)
                column = header.indexOf(made->dataVar(v)->fullLabel());
        std::map<std::string, int> counts;
        EXPECT_GE(column, 0) << code.toStdString() << " in " << header.join(" | ").toStdString();
        EXPECT_EQ(header.value(column + 1), "QV:SEADATANET") << code.toStdString();
        for (const QString& row : rows) {
            const QStringList cells = row.split('\t');
            ++counts[(cells.value(column).isEmpty() ? "-" : "") + cells.value(column + 1).toStdString()];
        }
        return counts;
    };
    using Counts = std::map<std::string, int>;
    EXPECT_EQ(flagsOf("SDN:P01::PSALPR01"), (Counts {{"0", 12}}));
    EXPECT_EQ(flagsOf("SDN:P01::TEMPPR01"), (Counts {{"0", 1}, {"1", 8}, {"3", 1}, {"-9", 2}}));
    EXPECT_EQ(flagsOf("SDN:P01::ADEPZZ01"), (Counts {{"1", 12}}));
}
