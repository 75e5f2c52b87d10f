#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImporter.h"
#include "manager/RCollectionManager.h"
#include "util/FilePaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "TestFiles.h"
#include "import/ImportRunSupport.h"

namespace {

const QByteArray header = "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude "
                          "[degrees_north]\tLOCAL_CDI_ID\tEDMO_code\tBot. Depth [m]\t%1 [m]\tQV:SEADATANET\tTEMP "
                          "[degC]\tQV:SEADATANET\n";

QByteArray sdnText(const QByteArray& subject)
{
    return "//SDN_parameter_mapping\n//<subject>SDN:LOCAL:" + subject
        + "</subject><object>SDN:P01::ADEPZZ01</object><units>SDN:P06::ULAA</units>\n"
          "//<subject>SDN:LOCAL:TEMP</subject><object>SDN:P01::TEMPPR01</object><units>SDN:P06::UPAA</units>\n//\n"
        + QByteArray(header).replace("%1", subject)
        + "C1\tS1\tB\t2010-03-01T12:00:00.000\t5.5\t43.25\tCDI1\t486\t100\t0\t1\t13.5\t1\n"
          "\t\t\t\t\t\t\t\t\t10\t1\t13.25\t1\n"
          "C1\tS2\tB\t2010-03-02T06:30:00.000\t6.5\t44.25\tCDI1\t486\t200\t5\t1\t12\t1\n";
}

} // namespace

TEST(SdnImportRun, FilesAndCdiTablesBecomeCollectionsInsideTheOutputFolder)
{
    const struct
    {
        QByteArray subject;
        QString name;
    } cases[] = {{"DEPTH", "collection_DEPTH"}, {"../x", "collection_.._x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        runtest::RunWindow win;
        win.batch = true;
        ASSERT_TRUE(writeFile(win.include + "import/sdn_csv_settings.txt", "Data set name:INDEXED_TEXT\n"));
        const QString data = win.dir.filePath("in/a.txt");
        const QString table = win.dir.filePath("in/cdi.csv");
        ASSERT_TRUE(writeFile(data, sdnText(c.subject)));
        ASSERT_TRUE(
            writeFile(table, "\"LOCAL_CDI_ID\",\"CDI-partner\",\"Data set name\"\n\"CDI1\",\"486\",\"Cast set\"\n"));
        QString outputDir;
        {
            RImporter importer(&win, 127);
            outputDir = importer.outputDirPath();
            importer.importData(QStringList {table, data});
        }
        ASSERT_TRUE(win.manager.isCollectionOpen());
        RCollection* made = win.manager.collection();
        EXPECT_EQ(QFileInfo(made->filePath()).fileName(), c.name + ".qel");
        EXPECT_TRUE(liesBelow(made->filePath(), outputDir)) << made->filePath().toStdString();
        ASSERT_EQ(made->stationCount(), 2);
        RStation st(made, 100);
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        EXPECT_EQ(st.sampleCount(), 2);
        const int set = made->collectionInfo().metaVarIndexOf("Data set name");
        ASSERT_GE(set, 0);
        EXPECT_EQ(st.metaStringValue(made->QELCollection::metaVar(set)), "Cast set");
        EXPECT_EQ(st.metaStringValue(QELVariable::METALOCALCDIID), "CDI1");
        win.manager.closeCollection(true, true);
    }
}

TEST(SdnImportRun, JulianDateTimeSeriesKeepTheirTimesToTheSecond)
{
    runtest::RunWindow win;
    win.batch = true;
    const QString data = win.dir.filePath("in/ts.txt");
    ASSERT_TRUE(writeFile(
        data,
        "//SDN_parameter_mapping\n//<subject>SDN:LOCAL:Chronological Julian Date</subject>"
        "<object>SDN:P01::CJDY1101</object><units>SDN:P06::UTAA</units>\n"
        "//<subject>SDN:LOCAL:TEMP</subject><object>SDN:P01::TEMPPR01</object><units>SDN:P06::UPAA</units>\n//\n"
        "Cruise\tStation\tType\tyyyy-mm-ddThh:mm:ss.sss\tLongitude [degrees_east]\tLatitude [degrees_north]\t"
        "LOCAL_CDI_ID\tEDMO_code\tBot. Depth [m]\tChronological Julian Date [days]\tQV:SEADATANET\tTEMP [degC]\t"
        "QV:SEADATANET\n"
        "C1\tM1\t*\t1997-03-01T23:01:03.000\t5,5\t43,25\tCDI1\t486\t100\t2450516,459062\t1\t13,5\t1\n"
        "\t\t\t\t\t\t\t\t\t2450516,542396\t1\t13,25\t1\n"
        "\t\t\t\t\t\t\t\t\t2450516,625729\t1\t13\t1\n"));
    {
        RImporter importer(&win, 127);
        importer.importData(QStringList {data});
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* made = win.manager.collection();
    ASSERT_EQ(made->stationCount(), 1);
    const QELVariable* time = made->dataVar(made->primaryVarID());
    ASSERT_TRUE(time);
    EXPECT_EQ(time->valueType(), QELVariable::DOUBLE);
    RStation st(made, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    ASSERT_EQ(st.sampleCount(), 3);
    const double days[3] = {2450516.459062, 2450516.542396, 2450516.625729};
    const QELVariable* temperature = made->dataVar(1);
    for (int s = 0; s < 3; ++s) {
        EXPECT_NEAR(st.value(time, s), days[s], 1e-6) << s;
        EXPECT_EQ(st.value(temperature, s), 13.5 - 0.25 * s) << s;
    }
    win.manager.closeCollection(true, true);
}
