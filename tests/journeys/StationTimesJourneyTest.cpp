// Station times as the docks and the spreadsheet export show them after an import through the
// Import menu, compared with the time that python3-netcdf4 reads from the source file.

#include "JourneyFixture.h"

#include <QDateTime>
#include <QFileInfo>

class StationTimes : public Journey
{
};

namespace {

// The position time of the profile as the field's reader gives it, to the nearest second.
QString nearestSecondOfProfile(const QString& path, QString* errors)
{
    const char* script = "import sys, datetime, netCDF4\n"
                         "with netCDF4.Dataset(sys.argv[1]) as nc:\n"
                         "    v = nc.variables['JULD_LOCATION']\n"
                         "    t = netCDF4.num2date(float(v[0]), v.units, only_use_cftime_datetimes=False,\n"
                         "                         only_use_python_datetimes=True)\n"
                         "t = t + datetime.timedelta(microseconds=500000)\n"
                         "print(t.replace(microsecond=0).strftime('%Y-%m-%dT%H:%M:%S'))\n";
    return journey::runTool("/usr/bin/python3", {"-c", script, path}, errors).trimmed();
}

} // namespace

// JULD_LOCATION of the profile lies a fraction of a millisecond before a full second: the station
// dock and the spreadsheet export show that full second.
TEST_F(StationTimes, DockAndSpreadsheetShowTheNearestSecondOfAnImportedProfile)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QString source = copyOfSample("argo/BR2902746_001.nc");
    QString errors;
    const QString expected = nearestSecondOfProfile(source, &errors);
    ASSERT_EQ(expected.size(), 19) << errors.toStdString();

    answerFileDialog(source);
    w->dialogScripts["DlgMsgBoxWithDetails"] << journey::clickOk;
    ASSERT_TRUE(choose({"Import", "Argo Formats", "Profiles"}));
    ASSERT_NE(w->currentCollection(), nullptr) << boxesText().toStdString();
    ASSERT_EQ(w->currentCollection()->stationCount(), 1);

    // The dock's date and time rows.
    const QStringList station = dockColumn(RMainWindow::CurrStationDock, 1);
    const QString shownTime = station.filter(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")).value(0);
    const QString shownDate = station.filter(QRegularExpression("^\\d\\d [A-Z][a-z]+ \\d{4}$")).value(0);
    const QDateTime shown = QDateTime::fromString(shownDate + " " + shownTime, "dd MMMM yyyy HH:mm:ss");
    EXPECT_EQ(shown.toString("yyyy-MM-ddTHH:mm:ss").toStdString(), expected.toStdString())
        << station.join(" | ").toStdString();
    saveShot(w, "journey-station-time-dock.png");

    // The spreadsheet export of the station, every choice as proposed.
    answerFileDialog(dir + "times.txt");
    // The extended meta variables, then the data variables, as proposed.
    w->dialogScripts["DlgSelectItems"] << journey::clickOk << journey::clickOk;
    w->dialogScripts["DlgExportFileProperties"] << journey::clickOk;
    ASSERT_TRUE(choose({"Export", "Station Data", "QEL Spreadsheet File"}));
    const QStringList lines = QString::fromUtf8(journey::readAll(dir + "times.txt")).split('\n', Qt::SkipEmptyParts);
    const int header = lines.indexOf(QRegularExpression("^Cruise\t.*"));
    ASSERT_GE(header, 0) << w->asked.join("\n").toStdString() << boxesText().toStdString();
    const int column = lines.at(header).split('\t').indexOf("yyyy-mm-ddThh:mm:ss.sss");
    ASSERT_GE(column, 0) << lines.at(header).toStdString();
    ASSERT_GT(lines.size(), header + 1);
    EXPECT_EQ(lines.at(header + 1).split('\t').value(column).toStdString(), expected.toStdString())
        << lines.at(header + 1).toStdString();
}
