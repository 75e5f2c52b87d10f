/*
 * Imports stations, writes them out as a spreadsheet text file, imports that file into a second
 * collection and compares the two. The sources are a fixture collection with known contents and
 * sample files taken in by their own readers. compareCollections() does the shared work: it drops
 * the samples the writer leaves out, brings both sides into one order and then compares sample by
 * sample. Tolerances follow the decimals the writer puts out, and texts are compared in the form
 * they have in the file. The source collection must stay open until the comparison is over.
 */
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "import/RImporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "TestFiles.h"
#include "TestPaths.h"
#include "collops/SpreadsheetFixture.h"
#include "import/ImportRunSupport.h"

// Files written by the spreadsheet exchange writer and read back by the spreadsheet import.
namespace {

using V = QELVariable;

// Imports a file in batch mode with the action into a new collection of the window.
RCollection* importInto(runtest::RunWindow& win, int action, const QString& path)
{
    // Closing first makes the result tell about this import alone: a collection left from an
    // earlier one cannot be returned by mistake.
    win.manager.closeCollection(true, true);
    {
        // The block ends the importer before the window is asked for its collection.
        RImporter importer(&win, action);
        importer.importData(path);
    }
    return win.manager.isCollectionOpen() ? win.manager.collection() : nullptr;
}

// The exported variables of a collection, by name.
QELVariable* varNamed(RCollection* c, const QString& name)
{
    // The first variable of that name wins; callers have to handle the null pointer returned when
    // there is none.
    for (QELVariable* v : c->QELCollection::dataVarPtrList())
        if (v->nameLabel() == name)
            return v;
    return nullptr;
}

// Compares every station of the source, its samples that hold a number of the given variables,
// with the stations read back: meta data, values within half a unit of the last written
// decimal, flags of values, error values, info strings and texts. Returns the samples compared.
int compareCollections(RCollection* source, RCollection* back, const QList<int>& varIds)
{
    EXPECT_EQ(back->stationCount(), source->stationCount());
    RStation a(source, 1000);
    RStation b(back, 1000);
    int compared = 0;
    // The bound on both counts keeps the loop going when they differ. The function returns a
    // number, so GoogleTest's fatal assertions cannot be used in it; failures are recorded and the
    // station or variable is skipped.
    for (int id = 0; id < source->stationCount() && id < back->stationCount(); ++id) {
        SCOPED_TRACE(id);
        if (a.readData(id) != QEL::NoErr || b.readData(id) != QEL::NoErr) {
            ADD_FAILURE() << "station not read";
            continue;
        }
        EXPECT_EQ(b.metaStringValue(V::CRUISEID), a.metaStringValue(V::CRUISEID));
        EXPECT_EQ(b.metaStringValue(V::STATIONID), a.metaStringValue(V::STATIONID));
        EXPECT_EQ(b.metaStringStationType(), a.metaStringStationType());
        // The import completes a missing second with 0.
        EXPECT_NEAR(b.metaDecimalDay(), a.metaDecimalDay(), 0.5 / 86400) << a.metaStringIsoDateTime().toStdString();
        const int posDecimals = source->metaVar(V::METALONGITUDE)->decimalCount() + 2;
        // Half a unit of the last written decimal plus a fixed allowance. With no declared
        // decimals, two are written and the tolerance is 0.0051; with three declared, it is
        // 0.000105 and the fixed part outweighs the rest.
        const double posTolerance = 0.5 * std::pow(10.0, -posDecimals) + 1e-4;
        EXPECT_NEAR(b.metaLongitude(), a.metaLongitude(), posTolerance);
        EXPECT_NEAR(b.metaLatitude(), a.metaLatitude(), posTolerance);

        // The import stores the samples in the order of the primary variable.
        std::vector<int> order;
        for (int i = 0; i < a.sampleCount(); ++i) {
            // One number among the given variables is enough to keep the sample. One that holds
            // only texts is dropped, as the writer does not put it out.
            bool kept = false;
            for (int varId : varIds) {
                const QELVariable* v = source->dataVar(varId);
                kept = kept || (v->isNumeric() && a.value(v, i) != QEL::missDOUBLE);
            }
            if (kept)
                order.push_back(i);
        }
        // Samples of equal primary values may come in another order: both sides are ordered by
        // the primary value, then by the other values.
        QList<const QELVariable*> keysA = {source->QELCollection::primaryVar()};
        QList<const QELVariable*> keysB = {back->QELCollection::primaryVar()};
        for (int varId : varIds) {
            const QELVariable* v = source->dataVar(varId);
            // A variable joins both key lists or neither, so that the same position means the same
            // variable on both sides. One missing from the copy is reported later, where the
            // values are compared.
            if (v->isNumeric() && varNamed(back, v->nameLabel())) {
                keysA << v;
                keysB << varNamed(back, v->nameLabel());
            }
        }
        // Keys are compared as written (to their decimals + 3): values that differ only beyond them
        // would otherwise order the two sides differently.
        auto ordered = [](RStation& st, const QList<const QELVariable*>& keys, std::vector<int> samples) {
            std::stable_sort(samples.begin(), samples.end(), [&](int i, int j) {
                for (const QELVariable* key : keys) {
                    // With 2 decimals the scale is 100000: 10.000001 and 10.000004 both round to
                    // 1000000, count as equal here and leave the decision to the next key. If all
                    // keys agree, the stable sort keeps the samples in their former order.
                    const double scale = std::pow(10.0, key->decimalCount() + 3);
                    const double x = std::nearbyint(st.value(key, i) * scale);
                    const double y = std::nearbyint(st.value(key, j) * scale);
                    if (x != y)
                        return x < y;
                }
                return false;
            });
            return samples;
        };
        order = ordered(a, keysA, order);
        std::vector<int> backOrder(size_t(b.sampleCount()));
        for (int i = 0; i < b.sampleCount(); ++i)
            backOrder[size_t(i)] = i;
        backOrder = ordered(b, keysB, backOrder);
        int next = 0;
        for (int i : order) {
            // Keeps the access to backOrder within its range when fewer samples came back than
            // expected; the count check after the loop reports the difference.
            const int k = next < int(backOrder.size()) ? backOrder[size_t(next)] : next;
            for (int varId : varIds) {
                QELVariable* v = source->dataVar(varId);
                QELVariable* w = varNamed(back, v->nameLabel());
                if (!w) {
                    ADD_FAILURE() << "no variable " << v->nameLabel().toStdString();
                    continue;
                }
                SCOPED_TRACE(v->nameLabel().toStdString() + " sample " + std::to_string(i));
                char fa = 0, fb = 0;
                if (!v->isNumeric()) {
                    // The source text goes through the same clean-up as on export, because a tab
                    // or line break inside it cannot come back from a tab-separated file.
                    EXPECT_EQ(b.stringValue(w, k), exportFieldText(a.stringValue(v, i), "\t"));
                    continue;
                }
                const double x = a.value(v, i, &fa);
                const double y = b.value(w, k, &fb);
                // For a missing number only the missing value itself has to come back; the flag,
                // error and info text of such a sample are not compared.
                if (x == QEL::missDOUBLE) {
                    EXPECT_EQ(y, QEL::missDOUBLE);
                    continue;
                }
                // The absolute part covers rounding on writing, the relative part the size of the
                // number. With 2 decimals, a value of 0 may be off by 0.000005, while for 1000 the
                // relative part adds 0.001.
                const double tolerance = 0.5 * std::pow(10.0, -(v->decimalCount() + 3)) + 1e-6 * std::fabs(x);
                EXPECT_NEAR(y, x, tolerance);
                EXPECT_EQ(fb, fa);
                const double ea = a.errorValue(v, i);
                const double eb = b.errorValue(w, k);
                // An error of zero or less counts as no error, so it has to come back as missing
                // rather than as the number.
                if (ea == QEL::missDOUBLE || ea <= 0)
                    EXPECT_EQ(eb, QEL::missDOUBLE);
                else
                    EXPECT_NEAR(eb, ea, tolerance);
                EXPECT_EQ(b.infoStringValue(w, k), exportFieldText(a.infoStringValue(v, i), "\t"));
            }
            ++next;
            ++compared;
        }
        // next has counted the kept samples of the source, so a surplus sample in the copy shows
        // up here even though the loop never reached it.
        EXPECT_EQ(b.sampleCount(), next);
    }
    return compared;
}

// The histories without the importer's own record.
QStringList ownHistory(RStation& st)
{
    QStringList lines;
    for (const QString& h : st.historyStrings())
        if (!h.contains("\tIMPORT"))
            lines << h;
    return lines;
}

} // namespace

TEST(SpreadsheetRoundTrip, ExportedStationsComeBackUnchanged)
{
    sheet::SheetCollection c;
    const QList<int> varIds = {sheet::Depth, sheet::Temperature, sheet::Note, sheet::Count};
    const QString file = c.dir.filePath("export/data_from_sheet.txt");
    QDir().mkpath(c.dir.filePath("export"));
    const std::vector<int> ids = {0, 1, 2};
    // Handed to the export, this line is expected at the end of each station's history, also for
    // the station that had none of its own.
    const QString record = "2026-01-02T03:04:05\ttester@host\tEXPORT\tsource: sheet";
    ASSERT_EQ(c.exportData(file, ids, varIds, record), 3);

    runtest::RunWindow win;
    win.batch = true;
    RCollection* back = importInto(win, RImporter::SpreadsheetAction, file);
    ASSERT_TRUE(back);
    // The second station's first sample holds no number and is not written.
    EXPECT_EQ(compareCollections(c.coll.get(), back, varIds), 5);
    const QStringList expectedHistories[] = {{"checked", record}, {record}, {"first", "second", record}};
    RStation st(back, 16);
    // The order inside each history counts: the station's own lines first, then the export record.
    for (int id = 0; id < 3; ++id) {
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        EXPECT_EQ(ownHistory(st), expectedHistories[id]) << id;
    }
    // Extended meta values and the linked file.
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    const QELVariable* comments = back->metaVar(V::METACOMMENTSLINK);
    ASSERT_TRUE(comments);
    EXPECT_EQ(st.metaStringValue(comments), QString("c1.txt"));
    // The link alone would be useless in the new collection, so the file it names must have
    // arrived under that collection's own folder, with its contents unchanged.
    EXPECT_EQ(fileBytesOrMissing(back->miscDir() + "comments/c1.txt"), "comment one");
    EXPECT_EQ(varNamed(back, "Temperature")->qfSet().setID(), QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(back->QELCollection::primaryVar()->nameLabel(), "Depth");
    win.manager.closeCollection(true, true);
}

TEST(SpreadsheetRoundTrip, TextsWithTabsAndLineBreaksComeBackAsOneValue)
{
    // Both texts hold a tab and a line break followed by //<History>x. If the break reached the
    // file, that part would begin a line of its own and could be taken for a history entry. It has
    // to come back inside the text, and the station's history must still be just "own".
    sheet::SheetCollection c("texts", false);
    c.append({"C1", "1", 10, 10, 1, "", sheet::miss, {1, 2}, {5, 6}, "11", {}, {"i\tone\n//<History>x", ""},
              {"a\tb\n//<History>x", "plain"}, {}, {"own"}});
    const QList<int> varIds = {sheet::Depth, sheet::Temperature, sheet::Note};
    const QString file = c.dir.filePath("texts.txt");
    const std::vector<int> ids = {0};
    // With an empty record the export adds no history line, so only the station's own one is
    // expected below.
    ASSERT_EQ(c.exportData(file, ids, varIds, QString()), 1);
    runtest::RunWindow win;
    win.batch = true;
    RCollection* back = importInto(win, RImporter::SpreadsheetAction, file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->stationCount(), 1);
    RStation st(back, 16);
    ASSERT_EQ(st.readData(0), QEL::NoErr);
    ASSERT_EQ(st.sampleCount(), 2);
    EXPECT_EQ(st.stringValue(varNamed(back, "Note"), 0), QString("a b //<History>x"));
    EXPECT_EQ(st.infoStringValue(varNamed(back, "Temperature"), 0), QString("i one //<History>x"));
    EXPECT_EQ(ownHistory(st), QStringList {"own"});
    win.manager.closeCollection(true, true);
}

TEST(SpreadsheetRoundTrip, RealFilesComeBackWithinTheirWrittenDecimals)
{
    const struct
    {
        int action;
        const char* file;
        bool stations; // false: its reader finds no station in it
    } cases[] = {
        {RImporter::MedatlasAction, "medatlas/2010030170.ctd", true},
        {RImporter::MedatlasAction, "medatlas/coriolis_H10_CO_4900778_20101214_180437.txt", true},
        // Data variables "YEAR" and "MONTH" beside the station's date.
        {RImporter::MedatlasAction, "medatlas/medatlasNonSdn.med", true},
        {RImporter::SeabirdAction, "cnv/sta0860.cnv", true},
        {RImporter::SeabirdAction, "cnv/d201211_0011.cnv.gz", true},
        {RImporter::SeabirdAction, "cnv/ctd.cnv.gz", true},
        // A down and an up cast of equal meta data.
        {RImporter::SeabirdAction, "cnv/PIRA001.cnv", true},
        // Data variables "Latitude" and "Longitude" beside the station's position.
        {RImporter::SeabirdAction, "cnv/g01mcan05c.cnv.gz", true},
        {RImporter::SeabirdAction, "cnv/press-fails.cnv", false},
    };
    // Ties the table to the folders: a sample file added to either of them fails the test until it
    // has a case of its own.
    for (const char* folder : {"medatlas", "cnv"})
        for (const QString& name : QDir(sharedDataDir() + "samples/" + folder).entryList(QDir::Files))
            EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases),
                                    [&](const auto& c) { return QString(folder) + "/" + name == c.file; }))
                << name.toStdString() << " is not compared";
    for (const auto& k : cases) {
        SCOPED_TRACE(k.file);
        const QString sample = sharedDataDir() + "samples/" + k.file;
        // Recorded without leaving the test, so the remaining files are still compared. The fatal
        // checks further down end the whole test instead.
        if (!QFileInfo::exists(sample)) {
            ADD_FAILURE() << "missing sample";
            continue;
        }
        // Declared before the windows, so the folder is removed only after they are gone.
        // Importing a copy also keeps anything created beside the input out of the sample folders
        // listed above.
        QTemporaryDir dir;
        const QString user = dir.filePath(QFileInfo(sample).fileName());
        ASSERT_TRUE(QFile::copy(sample, user));
        runtest::RunWindow win;
        win.batch = true;
        RCollection* source = importInto(win, k.action, user);
        if (!k.stations) {
            // Either outcome is right for such a file: no collection at all, or one without
            // stations.
            EXPECT_TRUE(!source || source->stationCount() == 0);
            win.manager.closeCollection(true, true);
            continue;
        }
        if (!source) {
            ADD_FAILURE() << "not imported by its reader";
            continue;
        }
        // The source stays open in a second run window while the copy is read back.
        const QList<int> varIds = source->dataVarIdList(true, false);
        // The export takes a plain pointer and a count, so the IDs have to lie in a vector that
        // lives through the call.
        std::vector<int> ids;
        for (int id = 0; id < source->stationCount(); ++id)
            ids.push_back(id);
        const QString file = dir.filePath("roundtrip/data.txt");
        QDir().mkpath(dir.filePath("roundtrip"));
        ASSERT_EQ(source->exportAsSpreadsheet(file, "\t", QString(), LonRange0To360, nullptr, true, 3, true, false,
                                              true, true, true, true, {}, varIds, ids.data(), int(ids.size()), "s",
                                              QString()),
                  int(ids.size()));
        runtest::RunWindow other;
        other.batch = true;
        RCollection* back = importInto(other, RImporter::SpreadsheetAction, file);
        ASSERT_TRUE(back);
        // A comparison that found no samples would pass without checking anything; the count rules
        // that out.
        EXPECT_GT(compareCollections(source, back, varIds), 0);
        other.manager.closeCollection(true, true);
        win.manager.closeCollection(true, true);
    }
}
