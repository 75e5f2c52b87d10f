// WHP exchange files from the Import menu into new collections and out again through the Export
// menu: stations of each cast, flags and sample order as the files hold them, and an export that
// an exchange reader takes and the import reads back to the same collection.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "util/ZipDevice.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using V = QELVariable;
constexpr double miss = QEL::missDOUBLE;

// What one stored sample holds of a variable: its value as the file writes it ("" when missing)
// and its flag.
struct Cell
{
    QString value;
    char flag = 0;
    bool operator==(const Cell& o) const { return value == o.value && flag == o.flag; }
};

// A station as stored: labels, time, position, the section and cast meta values and, by variable
// name, every sample's cell.
struct Stored
{
    QString cruise, station, time, section, cast;
    double lat = miss, lon = miss;
    std::map<QString, std::vector<Cell>> cells;
};

QString cellText(double x)
{
    if (x == miss)
        return QString();
    // Four-byte floats, compared as the file's text reads into them.
    return QString::number(float(x), 'g', 7);
}

// The stations of the collection, with the variables that hold data somewhere.
std::vector<Stored> storedStations(RCollection* c)
{
    std::vector<Stored> list;
    RStation st(c, 1000);
    for (int id = 0; id < c->stationCount(); ++id) {
        if (st.readData(id) != QEL::NoErr) {
            ADD_FAILURE() << "station " << id << " not read";
            continue;
        }
        Stored s;
        s.cruise = st.metaStringValue(int(V::CRUISEID));
        s.station = st.metaStringValue(int(V::STATIONID));
        s.time = st.metaStringIsoDateTime();
        s.lat = st.metaLatitude();
        s.lon = st.metaLongitude();
        if (const QELVariable* v = c->metaVarFromName("SECT_ID"))
            s.section = st.metaStringValue(v);
        if (const QELVariable* v = c->metaVarFromName("CASTNO"))
            s.cast = st.metaStringValue(v);
        for (QELVariable* v : c->QELCollection::dataVarPtrList()) {
            std::vector<Cell> cells;
            bool any = false;
            for (int j = 0; j < st.sampleCount(); ++j) {
                Cell cell;
                cell.value = v->isNumeric() ? cellText(st.value(v, j, &cell.flag)) : st.stringValue(v, j, &cell.flag);
                any = any || !cell.value.isEmpty();
                cells.push_back(cell);
            }
            if (any)
                s.cells[v->nameLabel()] = cells;
        }
        list.push_back(s);
    }
    return list;
}

// The exchange file read by the test's own parser, which refuses a column named twice, a flag
// that is no WOCE code and a missing value flagged as measured.
QJsonObject exchange(const QString& path, QString* refusal = nullptr)
{
    QString errors;
    const QString out = journey::runTool("/usr/bin/python3", {testDataDir() + "whp_check.py", path}, &errors);
    if (refusal)
        *refusal = errors;
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

QStringList texts(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        list << v.toString().trimmed();
    return list;
}

std::vector<QStringList> rowsOf(const QJsonObject& table)
{
    std::vector<QStringList> list;
    for (const QJsonValue& row : table["rows"].toArray())
        list.push_back(texts(row));
    return list;
}

// A bottle file of two casts of station 2 eleven hours apart, one cast (number 2) of station 5
// whose pressures are all 0, and flags of missing and present values of every kind.
const QByteArray castsFile = "BOTTLE,20120101WHOI\n"
                             "# made in the test\n"
                             "EXPOCODE,SECT_ID,STNNBR,CASTNO,SAMPNO,BTLNBR,BTLNBR_FLAG_W,DATE,TIME,LATITUDE,LONGITUDE,"
                             "DEPTH,CTDPRS,SALNTY,SALNTY_FLAG_W\n"
                             ",,,,,,,,,,,METERS,DBAR,PSS-78,\n"
                             "33RR2012,P06,2,1,1,101,2,20120115,0930,-32.5,300.0,4000,10.0,34.5,2\n"
                             "33RR2012,P06,2,1,2,102,2,20120115,0930,-32.5,300.0,4000,20.0,-999,1\n"
                             "33RR2012,P06,2,3,1,103,2,20120115,2030,-33.0,301.0,4000,10.0,-999,5\n"
                             "33RR2012,P06,2,3,2,104,2,20120115,2030,-33.0,301.0,4000,20.0,34.7,9\n"
                             "33RR2012,P06,5,2,1,201,2,20120116,0800,-34.0,302.0,3000,0.0,34.1,6\n"
                             "33RR2012,P06,5,2,2,202,2,20120116,0800,-34.0,302.0,3000,0.0,34.2,2\n"
                             "33RR2012,P06,5,2,3,203,2,20120116,0800,-34.0,302.0,3000,0.0,34.3,3\n"
                             "33RR2012,P06,5,2,4,204,9,20120116,0800,-34.0,302.0,3000,0.0,-999,9\n"
                             "END_DATA\n";

} // namespace

class Whp : public Journey
{
protected:
    // The file imported into a new collection from the Import menu (named as asked, when it is); the
    // summary's text.
    QString importFromMenu(const QString& path, bool bottle, const QString& collection = QString())
    {
        if (w->currentCollection())
            EXPECT_TRUE(choose({"File", "Close"}));
        QString summary;
        answerFileDialog(path);
        if (!collection.isEmpty())
            answerFileDialog(collection);
        w->dialogScripts["DlgMsgBoxWithDetails"] << [&summary](QDialog& form) {
            for (QLabel* label : form.findChildren<QLabel*>())
                if (label->text().contains("imported"))
                    summary = label->text();
            journey::clickText(form, "OK");
            return false;
        };
        EXPECT_TRUE(choose({"Import", "WHP Formats", bottle ? "WHP Bottle (exchange format)" : "WHP CTD (exchange format)"}));
        EXPECT_NE(w->currentCollection(), nullptr)
            << boxesText().toStdString() << "\n" << w->asked.join('\n').toStdString();
        return summary;
    }
    // The open collection's valid stations as a bottle file from the Export menu: the stored
    // variables as preselected, the options and the stamp as proposed.
    void exportBottleFromMenu(const QString& path)
    {
        w->boxes.clear();
        answerFileDialog(path);
        w->dialogScripts["DlgSelectItems"] << [](QDialog& form) {
            journey::clickText(form, "OK");
            return false;
        };
        w->dialogScripts["DlgExportFileProperties"] << [](QDialog& form) {
            journey::clickText(form, "OK");
            return false;
        };
        w->dialogScripts["DlgWoceWhpExportStamp"] << [](QDialog& form) {
            journey::clickText(form, "OK");
            return false;
        };
        ASSERT_TRUE(choose({"Export", "Station Data", "WHP Exchange File", "Bottle"}));
        EXPECT_TRUE(boxesText().contains("station(s) exported to file")) << boxesText().toStdString();
    }
};

// The casts of one station stay apart, each with its own time and position; flags come as the
// file gives them, of missing values as of present ones; samples of equal pressure keep the
// file's order. The export writes each cast and flag back, and its import gives the same stations.
TEST_F(Whp, BottleCastsFlagsAndOrderComeInAsTheFileHasThemAndGoOutSo)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    importFromMenu(inputFile("casts_hy1.csv", castsFile), true);
    RCollection* c = w->currentCollection();
    ASSERT_NE(c, nullptr);
    const std::vector<Stored> first = storedStations(c);
    ASSERT_EQ(first.size(), 3u);
    const struct
    {
        const char* station;
        const char* cast;
        const char* time;
        double lat;
        double lon;
        std::vector<Cell> salinity;
    } expected[] = {
        {"2 cast=1", "1", "2012-01-15T09:30:00", -32.5, 300.0, {{"34.5", '2'}, {"", '1'}}},
        {"2 cast=3", "3", "2012-01-15T20:30:00", -33.0, 301.0, {{"", '5'}, {"34.7", '9'}}},
        {"5", "2", "2012-01-16T08:00:00", -34.0, 302.0, {{"34.1", '6'}, {"34.2", '2'}, {"34.3", '3'}, {"", '9'}}},
    };
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        const Stored& s = first[i];
        EXPECT_EQ(s.cruise, "P06_33RR2012");
        EXPECT_EQ(s.station, expected[i].station);
        EXPECT_EQ(s.section, "P06");
        EXPECT_EQ(s.cast, expected[i].cast);
        EXPECT_TRUE(s.time.startsWith(expected[i].time)) << s.time.toStdString();
        EXPECT_NEAR(s.lat, expected[i].lat, 1e-4);
        EXPECT_NEAR(std::fmod(s.lon + 360.0, 360.0), expected[i].lon, 1e-4);
        const auto salinity = s.cells.find("SALNTY");
        ASSERT_NE(salinity, s.cells.end());
        for (size_t j = 0; j < expected[i].salinity.size(); ++j) {
            EXPECT_EQ(salinity->second.at(j).value, expected[i].salinity[j].value) << j;
            EXPECT_EQ(salinity->second.at(j).flag, expected[i].salinity[j].flag) << j;
        }
    }
    // Station 5's pressures are all 0: its bottles in the file's order.
    const auto bottles = first[2].cells.find("BTLNBR");
    ASSERT_NE(bottles, first[2].cells.end());
    QStringList order;
    for (const Cell& cell : bottles->second)
        order << cell.value;
    EXPECT_EQ(order, QStringList({"201", "202", "203", "204"}));
    EXPECT_EQ(bottles->second.back().flag, '9');

    const QString out = dir + "casts_out_hy1.csv";
    exportBottleFromMenu(out);
    QString refusal;
    const QJsonObject table = exchange(out, &refusal);
    ASSERT_FALSE(table.isEmpty()) << refusal.toStdString();
    const QStringList columns = texts(table["columns"]);
    const auto col = [&columns](const char* name) { return int(columns.indexOf(name)); };
    EXPECT_EQ(columns.mid(0, 10), QString("EXPOCODE,SECT_ID,STNNBR,CASTNO,SAMPNO,DATE,TIME,LATITUDE,LONGITUDE,DEPTH")
                                      .split(','));
    EXPECT_EQ(columns.count("SAMPNO"), 1);
    EXPECT_FALSE(columns.contains("SAMPNO_FLAG_W"));
    const std::vector<QStringList> rows = rowsOf(table);
    ASSERT_EQ(rows.size(), 8u);
    const QStringList casts = {"1", "1", "3", "3", "2", "2", "2", "2"};
    const QStringList stations = {"2", "2", "2", "2", "5", "5", "5", "5"};
    const QStringList samples = {"1", "2", "1", "2", "1", "2", "3", "4"};
    const std::vector<double> salinities = {34.5, miss, miss, 34.7, 34.1, 34.2, 34.3, miss};
    const QStringList flags = {"2", "1", "5", "9", "6", "2", "3", "9"};
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r][col("EXPOCODE")], "33RR2012");
        EXPECT_EQ(rows[r][col("SECT_ID")], "P06");
        EXPECT_EQ(rows[r][col("STNNBR")], stations[int(r)]);
        EXPECT_EQ(rows[r][col("CASTNO")], casts[int(r)]);
        EXPECT_EQ(rows[r][col("SAMPNO")], samples[int(r)]);
        const QString salinity = rows[r][col("SALNTY")];
        if (salinities[r] == miss) {
            EXPECT_EQ(salinity, "-999");
        } else {
            EXPECT_NEAR(salinity.toDouble(), salinities[r], 1e-5);
        }
        EXPECT_EQ(rows[r][col("SALNTY_FLAG_W")], flags[int(r)]);
        EXPECT_EQ(rows[r][col("BTLNBR")], QString::number((r < 4 ? 101 + int(r) : 197 + int(r))));
    }

    // The export imported again: the same stations, labels, values and flags.
    importFromMenu(out, true);
    ASSERT_NE(w->currentCollection(), nullptr);
    const std::vector<Stored> back = storedStations(w->currentCollection());
    ASSERT_EQ(back.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back[i].cruise, first[i].cruise);
        EXPECT_EQ(back[i].station, first[i].station);
        EXPECT_EQ(back[i].time, first[i].time);
        EXPECT_EQ(back[i].section, first[i].section);
        EXPECT_EQ(back[i].cast, first[i].cast);
        for (const char* name : {"SALNTY", "BTLNBR", "SAMPNO"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(back[i].cells.count(name));
            EXPECT_TRUE(back[i].cells.at(name) == first[i].cells.at(name));
        }
    }
}

// CTD files of one archive: two casts of station 2 stay apart; an empty SECT_ID line gives the
// EXPOCODE alone as cruise label; a record whose pressure is 0 throughout keeps the file's order.
TEST_F(Whp, CtdCastsOfOneArchiveStayApartAndAnEmptySectionAddsNothing)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const auto ctd = [](const char* cast, const char* time, const char* lat, const QByteArray& rows) {
        return "CTD,20100101ABC\n# made in the test\nNUMBER_HEADERS = 10\nEXPOCODE = 18HU2010014\nSECT_ID =\n"
               "STNNBR = 2\nCASTNO = "
            + QByteArray(cast) + "\nDATE = 20100601\nTIME = " + time + "\nLATITUDE = " + lat
            + "\nLONGITUDE = -50.0\nDEPTH = 3000\nCTDPRS,CTDPRS_FLAG_W,CTDTMP,CTDTMP_FLAG_W\nDBAR,,ITS-90,\n" + rows
            + "END_DATA\n";
    };
    QByteArray flat;
    for (int i = 0; i < 12; ++i)
        flat += "0.0,2," + QByteArray::number(10.0 + i) + ",2\n";
    QDir().mkpath(dir + "in");
    ASSERT_TRUE(journey::writeAll(dir + "in/a_ct1.csv", ctd("1", "0100", "40.0", flat)));
    ASSERT_TRUE(journey::writeAll(dir + "in/b_ct1.csv", ctd("2", "1200", "40.5", "5.0,2,9.5,6\n10.0,2,-999,9\n")));
    {
        ZipDevice zip;
        ASSERT_TRUE(zip.openZipFile(dir + "in/casts_ct1.zip", QIODevice::WriteOnly));
        ASSERT_TRUE(zip.addFile("a_ct1.csv", dir + "in/"));
        ASSERT_TRUE(zip.addFile("b_ct1.csv", dir + "in/"));
        zip.close();
    }
    importFromMenu(dir + "in/casts_ct1.zip", false, dir + "casts.qel");
    ASSERT_NE(w->currentCollection(), nullptr);
    std::vector<Stored> stations = storedStations(w->currentCollection());
    ASSERT_EQ(stations.size(), 2u);
    std::sort(stations.begin(), stations.end(), [](const Stored& a, const Stored& b) { return a.station < b.station; });
    EXPECT_EQ(stations[0].station, "2 cast=1");
    EXPECT_EQ(stations[1].station, "2 cast=2");
    for (const Stored& s : stations) {
        EXPECT_EQ(s.cruise, "18HU2010014");
        EXPECT_EQ(s.section, "");
    }
    EXPECT_TRUE(stations[0].time.startsWith("2010-06-01T01:00")) << stations[0].time.toStdString();
    EXPECT_TRUE(stations[1].time.startsWith("2010-06-01T12:00")) << stations[1].time.toStdString();
    EXPECT_NEAR(stations[1].lat, 40.5, 1e-4);
    QStringList temperatures;
    for (const Cell& cell : stations[0].cells.at("CTDTMP"))
        temperatures << cell.value;
    QStringList inFileOrder;
    for (int i = 0; i < 12; ++i)
        inFileOrder << QString::number(10 + i);
    EXPECT_EQ(temperatures, inFileOrder);
    // CTD flag 6 of a present value and 9 of a missing one, as written.
    EXPECT_EQ(stations[1].cells.at("CTDTMP").at(0).flag, '6');
    EXPECT_EQ(stations[1].cells.at("CTDTMP").at(1).flag, '9');

    // One file alone holds one cast of the station: its label is the station number.
    importFromMenu(dir + "in/b_ct1.csv", false, dir + "single.qel");
    ASSERT_NE(w->currentCollection(), nullptr);
    const std::vector<Stored> single = storedStations(w->currentCollection());
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].station, "2");
    EXPECT_EQ(single[0].cast, "2");
}

// The real bottle sample: every value and flag as an independent reading of the file gives them,
// the samples in the order of their pressures with equal pressures in the file's order; its export
// keeps the bottles' identity and reads back to the same collection.
TEST_F(Whp, TheRealBottleSampleComesInValueByValueAndBackFromItsExport)
{
    const QString sample = sharedDataDir() + "samples/whp/btl_time_span.csv";
    ASSERT_TRUE(QFileInfo::exists(sample));
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QString path = inputFile("btl_time_span.csv", journey::readAll(sample));
    importFromMenu(path, true);
    RCollection* c = w->currentCollection();
    ASSERT_NE(c, nullptr);
    const std::vector<Stored> first = storedStations(c);
    ASSERT_EQ(first.size(), 1u);

    QString refusal;
    const QJsonObject file = exchange(sample, &refusal);
    ASSERT_FALSE(file.isEmpty()) << refusal.toStdString();
    const QStringList labels = texts(file["columns"]);
    const QStringList units = texts(file["units"]);
    std::vector<QStringList> rows = rowsOf(file);
    ASSERT_EQ(rows.size(), 37u);
    const auto col = [&labels](const char* name) { return int(labels.indexOf(name)); };
    // The collection keeps the samples by ascending pressure, equal pressures as the file has them.
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
        return a[col("CTDPRS")].toDouble() < b[col("CTDPRS")].toDouble();
    });
    const Stored& s = first[0];
    EXPECT_EQ(s.cruise, rows[0][col("SECT_ID")] + "_" + rows[0][col("EXPOCODE")]);
    EXPECT_EQ(s.station, rows[0][col("STNNBR")]);
    EXPECT_EQ(s.section, rows[0][col("SECT_ID")]);
    EXPECT_EQ(s.cast, rows[0][col("CASTNO")]);
    EXPECT_TRUE(s.time.startsWith("2012-09-04T23:41")) << s.time.toStdString();
    EXPECT_NEAR(s.lat, rows[0][col("LATITUDE")].toDouble(), 1e-4);
    EXPECT_NEAR(s.lon, rows[0][col("LONGITUDE")].toDouble(), 1e-4);
    const QELQualityFlagSet bottle(QELQualityFlagSet::WOCEBOTTLE);
    int compared = 0;
    for (QELVariable* v : c->QELCollection::dataVarPtrList()) {
        int k = -1;
        for (int i = 0; i < labels.size(); ++i)
            if (labels[i] == v->nameLabel() && units.value(i) == v->unitLabel())
                k = i;
        if (k < 0)
            continue;
        SCOPED_TRACE(v->nameLabel().toStdString());
        ASSERT_TRUE(s.cells.count(v->nameLabel()));
        const std::vector<Cell>& cells = s.cells.at(v->nameLabel());
        ASSERT_EQ(cells.size(), rows.size());
        const int flagColumn = int(labels.indexOf(labels[k] + "_FLAG_W"));
        for (size_t j = 0; j < rows.size(); ++j) {
            const QString field = rows[j][k];
            const bool missing = field.isEmpty() || (v->isNumeric() && field.toDouble() == -999);
            const QString value = missing ? QString() : v->isNumeric() ? cellText(field.toDouble()) : field;
            char flag = missing ? v->missQfVal() : v->defaultQfVal();
            if (flagColumn >= 0)
                flag = bottle.mapTo(rows[j][flagColumn].at(0).toLatin1(), v->qfSet().setID());
            EXPECT_EQ(cells[j].value, value) << j;
            EXPECT_EQ(cells[j].flag, flag) << j;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 4 * 37) << "CTDPRS, BTL_TIME, SAMPNO, BTLNBR";

    // The export: each column once, the file's sample and bottle numbers, EXPOCODE and SECT_ID apart.
    const QString out = dir + "again_hy1.csv";
    exportBottleFromMenu(out);
    const QJsonObject table = exchange(out, &refusal);
    ASSERT_FALSE(table.isEmpty()) << refusal.toStdString();
    const QStringList columns = texts(table["columns"]);
    for (const QString& name : columns)
        EXPECT_EQ(columns.count(name), 1) << name.toStdString();
    const std::vector<QStringList> written = rowsOf(table);
    ASSERT_EQ(written.size(), rows.size());
    const auto at = [&columns](const char* name) { return int(columns.indexOf(name)); };
    for (size_t j = 0; j < written.size(); ++j) {
        SCOPED_TRACE(j);
        for (const char* name : {"EXPOCODE", "SECT_ID", "STNNBR", "CASTNO", "SAMPNO", "BTLNBR", "BTLNBR_FLAG_W"})
            EXPECT_EQ(written[j][at(name)], rows[j][col(name)]) << name;
        EXPECT_NEAR(written[j][at("CTDPRS")].toDouble(), rows[j][col("CTDPRS")].toDouble(), 1e-4);
    }

    // Read back: the same station, labels, values and flags.
    importFromMenu(out, true);
    ASSERT_NE(w->currentCollection(), nullptr);
    const std::vector<Stored> back = storedStations(w->currentCollection());
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].cruise, s.cruise);
    EXPECT_EQ(back[0].station, s.station);
    EXPECT_EQ(back[0].time, s.time);
    EXPECT_EQ(back[0].section, s.section);
    EXPECT_EQ(back[0].cast, s.cast);
    EXPECT_NEAR(back[0].lat, s.lat, 1e-4);
    EXPECT_NEAR(back[0].lon, s.lon, 1e-4);
    for (const auto& [name, cells] : s.cells) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(back[0].cells.count(name));
        EXPECT_TRUE(back[0].cells.at(name) == cells);
    }
}
