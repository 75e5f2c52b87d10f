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
        win.manager.closeCollection();
    }
}
