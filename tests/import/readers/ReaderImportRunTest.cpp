#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImporter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TestPaths.h"
#include "import/ImportRunSupport.h"

// Whole batch imports of real files into new collections: the readers as the import run drives them.
TEST(ReaderImportRun, GzippedSeabirdFileBecomesACollection)
{
    QTemporaryDir dir;
    const QString user = dir.filePath("d201211_0011.cnv.gz");
    ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/cnv/d201211_0011.cnv.gz", user));
    runtest::RunWindow win;
    win.batch = true;
    {
        RImporter importer(&win, 128);
        importer.importData(user);
    }
    ASSERT_TRUE(win.manager.isCollectionOpen());
    RCollection* coll = win.manager.collection();
    // The binned down-cast ends at its deepest scan: one station.
    ASSERT_EQ(coll->stationCount(), 1);
    RStation st(coll, 100);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    EXPECT_EQ(st.metaFullName().contains("BL1"), true) << st.metaFullName().toStdString();
    EXPECT_EQ(st.metaStringIsoDateTime().left(19), "2012-08-09T06:34:34");
    const QELVariable* ship = nullptr;
    for (const QELVariable* v : coll->QELCollection::metaVarPtrList())
        if (v->nameLabel() == "Ship")
            ship = v;
    ASSERT_TRUE(ship);
    EXPECT_EQ(st.metaStringValue(const_cast<QELVariable*>(ship)), "CCGS Louis St-Laurent");
    EXPECT_EQ(st.sampleCount(), 78);
    const QELVarPtrList vars = coll->QELCollection::dataVarPtrList();
    ASSERT_FALSE(vars.isEmpty());
    EXPECT_EQ(coll->QELCollection::primaryVar()->nameLabel(), "Pressure, Digiquartz") << vars.size();
    EXPECT_EQ(st.stringValue(coll->QELCollection::primaryVar(), 0, nullptr, 2), "1.00");
    EXPECT_EQ(st.stringValue(coll->QELCollection::primaryVar(), 77, nullptr, 2), "78.00");
    // The header went to the collection's comments folder.
    ASSERT_FALSE(coll->commentsDir().isEmpty());
    EXPECT_TRUE(fileBytes(coll->commentsDir() + "d201211_0011.txt").startsWith("* Sea-Bird SBE 9 Data File:\n"));
    win.manager.closeCollection(true, true);
}
