/*
 * Runs the manager's SDN transposed export on small collections built on disk and compares the
 * written bytes, the file dialogs and the message boxes with literal expectations. The
 * decomposition table is a tab-separated file in the user folder; the command reads it when it
 * runs, so a test writes it before exporting. Each output line holds one value of one variable at
 * one sample, with the station's fields repeated in front. The expected text is joined from
 * headerHead, the primary variable's label, headerTail and decomposed(). File answers are used up
 * one for a dialog, while recorded boxes pile up until a test clears them.
 */
#include "SdnTestCollection.h"

#include "util/FilePaths.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace sdnfixture;

// These 18 columns follow the primary variable's label. The text starts without a tab because the
// tests put the label and a tab before it: 22 head columns, 1 label and 18 tail columns give 41
// fields.
const QByteArray headerTail
    = "QV:SEADATANET\tValue\tQV:SEADATANET\tUnits\tP01_conceptid\tP01_preflabel\tS06_preflabel\t"
      "S07_preflabel\tS27_preflabel\tS27_altlabel\tCAS no\tS02_preflabel\tS26_preflabel\t"
      "S25_preflabel\tS03_preflabel\tS04_preflabel\tS05_preflabel\tS21_preflabel\n";
const QByteArray headerHead = "Cruise\tStation\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\t"
                              "Latitude [degrees_north]\tLOCAL_CDI_ID\tEDMO_code\tBot. Depth [m]\tInstrument Info\t"
                              "References\tDatum\tWater depth [m]\tDepth reference\tMinimum instrument depth [m]\t"
                              "Maximum instrument depth [m]\tInstrument / gear type\tStation name\tOriginator\t"
                              "Project name\tEDMED references\tAccess restriction\tCDI-record id\t";

// The decomposition columns in a free order with an extra one; the code is the second field.
QByteArray decompositionLine(const QByteArray& code, const QByteArray& tag)
{
    // The first field repeats the code with its prefix, but the concept id expected in the output
    // is the last field, tagged P01id. The export must therefore find the columns by their header
    // names and not by position.
    QByteArray line = "SDN:P01::" + code + "\t" + code + "\textra";
    for (const char* label :
         {"S21", "S05", "S04", "S03", "S25", "S26", "S02", "CAS", "S27alt", "S27", "S07", "S06", "P01pref", "P01id"})
        line += "\t" + tag + "-" + label;
    return line + "\n";
}

const QByteArray decompositionHeader = "conceptid\tcode\tExtra\tS21_preflabel\tS05_preflabel\tS04_preflabel\t"
                                       "S03_preflabel\tS25_preflabel\tS26_preflabel\tS02_preflabel\tCAS no\t"
                                       "S27_altlabel\tS27_preflabel\tS07_preflabel\tS06_preflabel\tP01_preflabel\t"
                                       "P01_conceptid\n";

// The 14 decomposition fields of decompositionLine in the file's column order.
QByteArray decomposed(const QByteArray& tag)
{
    // A tab precedes each label, so the result can be appended straight to the unit. For the tag
    // temp it runs from temp-P01id to temp-S21.
    QByteArray fields;
    for (const char* label :
         {"P01id", "P01pref", "S06", "S07", "S27", "S27alt", "CAS", "S02", "S26", "S25", "S03", "S04", "S05", "S21"})
        fields += "\t" + tag + "-" + label;
    return fields;
}

class SdnTransposedExportTest : public ::testing::Test
{
protected:
    QString decompositions() const { return window.user + "import/P01_param_decompositions.txt"; }

    void openProfiles()
    {
        // Flag strings belong to the variables by position: the second, 08, marks 5.5 with 0 and
        // 6.25 with 8. The missing salinity at 20 m, the missing temperature at 30 m and the
        // columns absent from C2 must produce no lines. Temp2 repeats the P01 code of Temp.
        create(source,
               {{"Depth", "m", "SDN:P01::ADEPZZ01 SDN:P06::ULAA", QELQualityFlagSet::SEADATANET, 1},
                {"Temp", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA", QELQualityFlagSet::QEL, 3},
                {"Temp2", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA"},
                {"Sal", "psu", "SDN:P01::PSALST01 SDN:P06::UUUU", QELQualityFlagSet::SEADATANET, 3},
                {"Oxy", "umol/kg", "SDN:P06::KGUM SDN:P01::DOXYZZXX"},
                {"Nitrate", "umol/l", "SDN:P01::NTRAZZXX"},
                {"Other", "", ""}},
               {{"C1",
                 {{10, 20}, {5.5, 6.25}, {1, 2}, {35, miss}, {200, 201}, {3, 4}, {1, 1}},
                 {"12", "08", "11", "11"},
                 2},
                {"C2", {{30}, {miss}, {}, {36}}, {"1", "0", "", "3"}, 1, "CDI-2"}});
        open(window, source);
        // TEMPPR01 is listed twice, and the later line, tagged temp, is the one expected in the
        // output. The line without a code and the blank line must be passed over. The NTRAZZXX
        // line stops at S21_preflabel, so its other 13 fields come out empty and the export
        // reports incomplete decompositions.
        writeFile(decompositions(),
                  decompositionHeader + decompositionLine("TEMPPR01", "old") + "\t\t\tnothing\n\n"
                      + decompositionLine("PSALST01", "sal") + decompositionLine("DOXYZZXX", "oxy")
                      + decompositionLine("TEMPPR01", "temp") + "SDN:P01::NTRAZZXX\tNTRAZZXX\tshort\tS21n\n");
    }

    // The folder is declared first because the paths below are built from it. Members are
    // destroyed in reverse order, so the window goes before the folder is deleted.
    QTemporaryDir dir;
    QString source = dir.filePath("src.qel");
    QString target = dir.filePath("out.txt");
    ManagerTestWindow window;
    RCollectionManager& manager = window.manager;
};

} // namespace

TEST_F(SdnTransposedExportTest, LinesOfTheExportedVariablesWithTheirDecompositions)
{
    openProfiles();
    window.fileAnswers = QStringList {target};
    manager.exportAsSdnTransposedSpreadsht();
    ASSERT_EQ(window.fileDialogs.size(), 1);
    EXPECT_EQ(window.fileDialogs.first(),
              "Export to SDN Transposed Spreadsheet File ... | 3 | Spreadsheet Files (*.txt) | " + dir.path()
                  + "/ | transposed_data_from_src.txt | 1");
    const QByteArray station1
        = "C1\tSt1\t2020-06-15T12:30\t350.250\t45.500\tCDI-1\t\t1500.0\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    const QByteArray station2
        = "C2\tSt2\t2020-06-15T12:30\t350.250\t45.500\tCDI-2\t\t1500.0\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    const QByteArray nitrateTail = "\tumol/l\t\t\t\t\t\t\t\t\t\t\t\t\t\tS21n\n";
    // QEL flags 0 and 8 become SeaDataNet 1 and 4; "Temp2", "Oxy" and "Other" are not exported.
    const QByteArray expected = headerHead + "Depth [m]\t" + headerTail + station1 + "\t10.0\t1\t5.500\t1\tdegC"
        + decomposed("temp") + "\n" + station1 + "\t10.0\t1\t35.000\t1\tpsu" + decomposed("sal") + "\n" + station1
        + "\t10.0\t1\t3.00\t1" + nitrateTail + station1 + "\t20.0\t2\t6.250\t4\tdegC" + decomposed("temp") + "\n"
        + station1 + "\t20.0\t2\t4.00\t1" + nitrateTail + station2 + "\t30.0\t1\t36.000\t3\tpsu" + decomposed("sal")
        + "\n";
    const QByteArray written = fileBytes(target);
    EXPECT_EQ(written.toStdString(), expected.toStdString());
    EXPECT_FALSE(written.contains("***PRIMVAR***"));
    // The file ends with a line break, so the split yields an empty last piece that has no tabs to
    // count.
    for (const QByteArray& line : written.split('\n'))
        if (!line.isEmpty())
            EXPECT_EQ(line.count('\t'), 40) << line.toStdString();
    EXPECT_EQ(
        window.boxes,
        (QStringList {"Export to SDN Transposed Spreadsheet File ...: 2 station(s) exported from collection. (1)",
                      "Export to SDN Transposed Spreadsheet File ...: Some P01 decompositions are incomplete. (2)"}));

    // Python's csv reader finds 41 fields on every line.
    QProcess python;
    // With -c, sys.argv[1] is the target path. Quoting is switched off so that only tabs part the
    // fields. The 7 rows are the header, 3 values at 10 m, 2 at 20 m and 1 at 30 m.
    python.start("/usr/bin/python3",
                 {"-c",
                  "import csv, sys\n"
                  "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', newline=''), delimiter='\\t', "
                  "quoting=csv.QUOTE_NONE))\n"
                  "print(len(rows), sorted(set(len(r) for r in rows)))\n",
                  target});
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "7 [41]");
}

TEST_F(SdnTransposedExportTest, TimePrimaryVariableAndEmptyStationSets)
{
    // The primary variable holds decimal years, which the export writes as ISO dates. 2020 has 366
    // days, so 2020.5 lies 183 days after 1 January, which is midnight on 2 July.
    create(source,
           {{"time_ISO8601", "years since 0000-01-01", "", QELQualityFlagSet::SEADATANET, 6},
            {"Temp", "degC", "SDN:P01::TEMPPR01 SDN:P06::UPAA"}},
           {{"C1", {{2020.5}, {7.5}}, {}, 1}});
    open(window, source);
    writeFile(decompositions(), decompositionHeader + decompositionLine("TEMPPR01", "t"));
    window.fileAnswers = QStringList {target};
    manager.exportAsSdnTransposedSpreadsht();
    const QByteArray written = fileBytes(target);
    EXPECT_TRUE(written.startsWith(headerHead + "time_ISO8601\t" + headerTail)) << written.toStdString();
    EXPECT_TRUE(written.endsWith("\t2020-07-02T00:00:00\t1\t7.50\t1\tdegC" + decomposed("t") + "\n"))
        << written.toStdString();
    EXPECT_EQ(written.count('\n'), 2);

    // No valid station: the header alone.
    manager.currentView()->mapWin->validStations.stationIds.clear();
    window.boxes.clear();
    window.fileAnswers = QStringList {target};
    manager.exportAsSdnTransposedSpreadsht();
    // The second export goes to the same path, so equality with the header also proves that the
    // earlier data line is gone.
    EXPECT_EQ(fileBytes(target), headerHead + "time_ISO8601\t" + headerTail);
    EXPECT_EQ(
        window.boxes,
        (QStringList {"Export to SDN Transposed Spreadsheet File ...: 0 station(s) exported from collection. (1)"}));
}

TEST_F(SdnTransposedExportTest, UnreadableTablesAndTargetsAreTold)
{
    openProfiles();
    // A file that cannot be created, then a cancelled dialog: nothing is written.
    window.fileAnswers = QStringList {dir.filePath("missing/out.txt"), QString()};
    // This call uses the first answer, the path in a folder that does not exist. The second call
    // gets the null string, which cancels the dialog.
    manager.exportAsSdnTransposedSpreadsht();
    EXPECT_EQ(window.boxes, (QStringList {"Export to SDN Transposed Spreadsheet File ...: Could not open file:\n\n"
                                          + shortPath(dir.filePath("missing/out.txt"), 90, true) + " (2)"}));
    EXPECT_EQ(window.informativeTexts, QStringList({"The folder does not exist. (No such file or directory)"}));
    window.boxes.clear();
    manager.exportAsSdnTransposedSpreadsht();
    EXPECT_TRUE(window.boxes.isEmpty());
    EXPECT_EQ(window.fileDialogs.size(), 2);

    // Without the decompositions nothing is asked.
    QFile::remove(decompositions());
    manager.exportAsSdnTransposedSpreadsht();
    // The count stays at 2 because the table is checked before the file dialog is opened. The
    // table was readable in the two calls before, so it is not kept from an earlier export.
    EXPECT_EQ(window.fileDialogs.size(), 2);
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_TRUE(
        window.boxes.first().startsWith("Export to SDN Transposed Spreadsheet File ...: The P01 decomposition table "))
        << window.boxes.first().toStdString();
    EXPECT_TRUE(window.boxes.first().endsWith(" cannot be read. (2)"));
    EXPECT_FALSE(QFileInfo::exists(target));
}
