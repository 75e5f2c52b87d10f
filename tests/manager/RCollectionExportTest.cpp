/*
 * Exports the valid stations of an open collection to a new one and checks both what is written
 * and what is left alone. Each test starts with a five-station source open in the manager, a
 * derived ratio variable and stations 0, 2 and 4 marked valid. Answers to the dialogs are queued
 * on the window before the export runs, and the questions and messages it recorded are read
 * afterwards. A finished target is reopened read-only and inspected. For exports that are refused,
 * declined, aborted or failing, directory snapshots from before and after must be equal.
 */
#include "ManagerTestWindow.h"
#include "TestFiles.h"
#include "collection/DirectorySnapshot.h"
#include "collection/PCollectionInventory.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "collops/RStation.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"
#include "maps/RMapWindow.h"
#include "util/FileFaults.h"
#include "util/FilePaths.h"
#include "util/RConfig.h"
#include "views/RView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using V = QELVariable;

// Also the id of the first extended meta variable: in the source, bottom depth is 12, the comments
// link 13 and the ship name 14.
constexpr int mandatoryCount = 12;

// A QELCF6 collection of count stations (cruise "C<i>", depths 10 and 20, temperatures 5 + i
// and 4 + i, salinity 35) with three extended meta variables, bottom depth, a comments link
// to "note.txt" and a ship name, two history texts per station and the linked file; the
// primary variable flags in the Argo scheme.
QString makeSource(const QString& path, int count)
{
    // The mandatory variables go first, which fixes the ids of the extended ones behind them.
    QList<V*> metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF6);
    metas += testcoll::makeVars({{"Bot. Depth", "m", V::METABOTDEPTH, 1, V::FLOAT},
                                 {"Comments", "", V::METACOMMENTSLINK, 0, V::TEXT, 41},
                                 {"Ship", "", V::METABASIC, 0, V::TEXT, 21}});
    const QList<V*> datas = testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                {"Salinity", "psu", V::BASIC, 3, V::FLOAT}});
    datas.first()->setQFSet(QELQualityFlagSet::ARGO);
    EXPECT_EQ(testcoll::createCollection(path, QELCF6, metas, datas, QELCollection::Ocean, QELCollection::Profiles,
                                         QELQualityFlagSet::ARGO),
              QEL::NoErr);
    RCollection coll(path);
    EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 16);
    for (int i = 0; i < count; ++i) {
        // The stations are appended in turn to an empty collection, so station i has index i.
        // Station 2, for example, gets temperatures 7 and 6, bottom depth 102 and ship "Ship 2".
        EXPECT_EQ(fixture::appendStation(coll, st, QString("C%1").arg(i), {{10, 20}, {5.0 + i, 4.0 + i}, {35, 35}}, 2),
                  QEL::NoErr);
        // The record just appended is read back, completed with the extended values and written
        // again under the same index.
        EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
        st.setMetaValue(V::METABOTDEPTH, 100.0 + i, '0');
        st.setMetaValue(V::METACOMMENTSLINK, QString("note.txt"), '0');
        st.setMetaValue(V::METABASIC, QString("Ship %1").arg(i), '0');
        EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        // Only small sources get history texts; the one of 400 stations goes without.
        if (count <= 10) {
            coll.appendHistoryString(st.accessionNumber(), QString("checked %1").arg(i));
            coll.appendHistoryString(st.accessionNumber(), QString("flagged %1").arg(i));
        }
    }
    EXPECT_TRUE(writeFile(coll.commentsDir() + "note.txt", "a note"));
    return path;
}

// A small other collection, the old target.
void makeOldTarget(const QString& path)
{
    // A failed assertion leaves only this helper, not the test that called it. The variable and
    // the cruise name differ from the source's, so remains of the old target would be noticed in a
    // new one.
    ASSERT_EQ(fixture::createFromSpecs(path, {{"Pressure", "db", V::FLOAT, 1}}, QELCF6), QEL::NoErr);
    RCollection coll(path);
    ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
    RStation st(&coll, 16);
    ASSERT_EQ(fixture::appendStation(coll, st, "OLD", {{1, 2, 3}}, 3), QEL::NoErr);
    // Views are not part of the station records; this one later shows that a replacement keeps
    // them.
    ASSERT_TRUE(writeFile(coll.viewsDir() + "old.xview", "<View/>"));
}

// Cruise names in station order. A station whose metadata cannot be read adds nothing, so the list
// can be shorter than the station count.
QStringList stationCruises(RCollection& coll)
{
    QStringList cruises;
    RStation st(&coll, 16);
    for (int i = 0; i < coll.stationCount(); ++i)
        if (st.readMetaData(i) == QEL::NoErr)
            cruises << st.metaStringValue(V::METACRUISE);
    return cruises;
}

// Holds the temporary directory, the window and its manager for one test, with the source
// collection already open.
class RCollectionExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The target has a directory of its own, so changes to the source's files do not show in
        // snapshots or listings of it.
        ASSERT_TRUE(QDir().mkpath(outDir));
        makeSource(source, 5);
        ASSERT_TRUE(manager.openCollection(source, "$FullScreenMap$", QEL::ReadWrite));
        QEL::Status status = QEL::NoErr;
        QString message;
        // The ratio divides variable 1 by variable 0, temperature by depth. Its id is only known
        // once it is appended, so it is kept for the tests that choose the variable.
        ratioId = manager.currentView()->drvdVarSet->appendVar(
            new RDrvdVariable(status, message, manager.collection(), "Ratio", "", DRVDVART::RATIO, 3, {1, 0}, {},
                              {}, {}, nullptr),
            QEL::missINT32);
        // The constructor reports through the status reference, so this tells whether the
        // definition was accepted.
        ASSERT_EQ(status, QEL::NoErr);
        // The stations the view's filter passed.
        manager.currentView()->mapWin->validStations.stationIds = {0, 2, 4};
    }

    // Declared first because the paths below are built from it. It is also destroyed after the
    // window, so the directory outlasts the manager working in it.
    QTemporaryDir dir;
    QString outDir = dir.filePath("out/");
    QString source = dir.filePath("src.qel");
    QString target = outDir + "t.qel";
    ManagerTestWindow window;
    RCollectionManager& manager = window.manager;
    int ratioId = -1;
};

TEST_F(RCollectionExportTest, TargetInUseOrDeclinedIsLeftAlone)
{
    makeOldTarget(target);
    {
        // A second program run has it open.
        RCollection holder(target);
        // CollReadOnly is what a successful read-only open returns; the other tests expect it too
        // when they look into a target.
        ASSERT_EQ(holder.open(QEL::ReadOnly), QEL::CollReadOnly);
        // Its open's inventory in place first.
        PCollectionInventory::finishFileWrites();
        // Taken after the pending inventory is written, as a file appearing later would count as a
        // change made by the export.
        const auto before = directorySnapshot(outDir);
        window.fileAnswers = QStringList {target};
        manager.exportAsCollection();
        EXPECT_EQ(directorySnapshot(outDir), before);
        // The target is checked for use before anything else is asked: neither the question about
        // replacing it nor a choice of variables has come up.
        EXPECT_EQ(window.boxes, QStringList {"Export to Collection: Collection " + shortPath(target, 60, true)
                                             + "\nis in use!\n\nExport will be aborted. (2)"});
        EXPECT_TRUE(window.questions.isEmpty());
        EXPECT_TRUE(window.choices.isEmpty());
    }
    // The holder went out of scope above, so the same target is now free and the export gets as
    // far as the question. The message of the first run is cleared to keep the later check exact.
    window.boxes.clear();
    const auto before = directorySnapshot(outDir);
    window.fileAnswers = QStringList {target};
    window.yesNoAnswers = {RMainWindowServices::No};
    manager.exportAsCollection();
    EXPECT_EQ(directorySnapshot(outDir), before);
    EXPECT_EQ(window.questions,
              QStringList {"Export to Collection | Collection  " + shortPath(target, 60, true)
                           + "\nalready exists!\n\nProceed and delete the existing collection? | "
                           + QString::number(RMainWindowServices::Yes) + " | 0"});
    EXPECT_TRUE(window.choices.isEmpty());
    EXPECT_TRUE(window.boxes.isEmpty());
}

TEST_F(RCollectionExportTest, ChosenVariablesOfTheValidStationsReplaceTheTarget)
{
    makeOldTarget(target);
    // Taken before the export, to be compared with the source text in the history of the exported
    // stations.
    const QString sourceSignature = manager.collection()->signature(true, true, true);
    window.fileAnswers = QStringList {target};
    window.yesNoAnswers = {RMainWindowServices::Yes};
    // Bottom depth and the comments link; the ratio before temperature, without the depth.
    window.choose({12, 13});
    // The answers are used in the order queued, metadata first and data second. The order within
    // an answer is that of the variables in the target, so the ratio becomes variable 0.
    window.choose({ratioId, 1});
    manager.exportAsCollection();

    EXPECT_EQ(window.fileDialogs, QStringList {"Export to Collection | 3 | Collection Files (*.qel) | " + dir.path()
                                               + "/ | data_from_src | 1"});
    ASSERT_EQ(window.choices.size(), 2);
    EXPECT_EQ(window.choices.at(0), "Select Extended Metadata Variables for Export | -1 | "
                                        + manager.collection()->metaVarLabels({12, 13, 14}, false, true).join(", "));
    // All the extended meta variables start out selected; the answer above leaves out the ship
    // name.
    EXPECT_EQ(window.preselected.at(0), (QList<int> {12, 13, 14}));
    EXPECT_TRUE(window.choices.at(1).startsWith("Select Data Variables for Export | -1 | "));
    // The derived variable is offered beside the stored ones but, unlike them, is not preselected.
    EXPECT_EQ(window.offeredIds.at(1), (QList<int> {0, 1, 2, ratioId}));
    EXPECT_EQ(window.preselected.at(1), (QList<int> {0, 1, 2}));
    EXPECT_TRUE(window.errorBoxes.isEmpty()) << window.errorBoxes.join("\n").toStdString();
    EXPECT_EQ(window.boxes, QStringList {"Export to Collection: 3 station(s) exported from collection. (1)"});
    EXPECT_EQ(window.informativeTexts, QStringList {shortPath(target, 90, true)});
    {
        // The directory of the export is remembered in the settings of the source collection, not
        // of the target.
        RConfig settings(manager.collection()->settingsFilePath(), nullptr, "Recent");
        EXPECT_EQ(settings.getEntry("ExportDir"), outDir);
    }

    RCollection out(target);
    ASSERT_EQ(out.open(QEL::ReadOnly), QEL::CollReadOnly);
    EXPECT_EQ(stationCruises(out), (QStringList {"C0", "C2", "C4"}));
    // The mandatory variables come along without being offered, followed by the two chosen ones.
    ASSERT_EQ(out.metaVarCount(), mandatoryCount + 2);
    EXPECT_EQ(out.metaVar(mandatoryCount)->fullLabel(false, false), "Bot. Depth [m]");
    EXPECT_EQ(out.metaVar(mandatoryCount + 1)->fullLabel(false, false), "Comments");
    ASSERT_EQ(out.dataVarCount(), 2);
    EXPECT_EQ(out.dataVar(0)->nameLabel(), "Ratio");
    EXPECT_EQ(out.dataVar(1)->nameLabel(), "Temperature");
    // Without the primary variable the first chosen one is primary; the derived copy flags in its scheme.
    EXPECT_EQ(out.primaryVarID(), 0);
    EXPECT_EQ(out.dataVar(0)->qfSet().setID(), QELQualityFlagSet::ARGO);

    // Four fields parted by tabs: a time, a name with an @, the action and the source. The group
    // captures the source text, to be compared with the signature.
    const QRegularExpression importLine("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\t[^\\t]+@[^\\t]+\\tIMPORT \\(ADD\\)\\t"
                                        "source: (.+ metadata \\(.+\\) data \\(.+\\))$");
    RStation st(&out, 16);
    // Maps target stations to source stations. Target station 1 is source station 2, with
    // temperatures 7 and 6 at depths 10 and 20, so its ratios are 0.7 and 0.3.
    const int sourceIds[] = {0, 2, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(st.readData(i), QEL::NoErr);
        const double* ratio = st.data(out.dataVar(0), false);
        ASSERT_NE(ratio, nullptr);
        EXPECT_NEAR(ratio[0], (5.0 + sourceIds[i]) / 10, 1e-5);
        EXPECT_NEAR(ratio[1], (4.0 + sourceIds[i]) / 20, 1e-5);
        EXPECT_DOUBLE_EQ(st.metaValue(V::METABOTDEPTH), 100.0 + sourceIds[i]);
        // The two texts of the source station come first and in their old order; the export adds
        // its own line as the third.
        const QStringList history = out.historyStrings(st.accessionNumber());
        ASSERT_EQ(history.size(), 3);
        EXPECT_EQ(history.at(0), QString("checked %1").arg(sourceIds[i]));
        EXPECT_EQ(history.at(1), QString("flagged %1").arg(sourceIds[i]));
        const QRegularExpressionMatch match = importLine.match(history.at(2));
        ASSERT_TRUE(match.hasMatch()) << history.at(2).toStdString();
        EXPECT_EQ(match.captured(1), sourceSignature);
        EXPECT_TRUE(sourceSignature.startsWith(source + " metadata ("));
    }
    // The chosen link holds only a file name, so the file itself has to be copied for the link to
    // work in the target.
    EXPECT_EQ(fileBytesOrMissing(out.commentsDir() + "note.txt"), "a note");
    // The old collection's records are gone; its views and settings stay, and no staged file is left.
    EXPECT_TRUE(QFileInfo::exists(out.viewsDir() + "old.xview"));
    EXPECT_EQ(QDir(outDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList {"t.Data", "t.qel"}));
}

TEST_F(RCollectionExportTest, WithoutExtendedChoiceOnlyMandatoryMetaVariablesAndUnreadableStationsAreLeftOut)
{
    // Station 99 does not exist in a source of five. The other two stand in descending order,
    // which the target must keep.
    manager.currentView()->mapWin->validStations.stationIds = {3, 99, 1};
    window.fileAnswers = QStringList {target};
    // An empty metadata choice is an answer, not a cancel, so the export goes on. No answer is
    // queued for the data variables, and all three end up in the target.
    window.choose({});
    manager.exportAsCollection();
    EXPECT_TRUE(window.questions.isEmpty());
    // The count is that of the valid stations.
    EXPECT_EQ(window.boxes, QStringList {"Export to Collection: 3 station(s) exported from collection. (1)"});
    RCollection out(target);
    ASSERT_EQ(out.open(QEL::ReadOnly), QEL::CollReadOnly);
    EXPECT_EQ(out.metaVarCount(), mandatoryCount);
    EXPECT_EQ(stationCruises(out), (QStringList {"C3", "C1"}));
    ASSERT_EQ(out.dataVarCount(), 3);
    EXPECT_EQ(out.dataVar(0)->nameLabel(), "Depth");
}

TEST_F(RCollectionExportTest, CancelledDialogsWriteNothing)
{
    const auto before = directorySnapshot(dir.path() + "/");
    // Three runs, each stopped one dialog later: with no file answer at the file dialog, then at
    // the metadata choice, then at the data choice. They show 0, 1 and 2 choices, which makes the
    // 3 expected below.
    manager.exportAsCollection();
    window.fileAnswers = QStringList {target};
    window.cancelChoice();
    manager.exportAsCollection();
    window.fileAnswers = QStringList {target};
    window.choose({12});
    window.cancelChoice();
    manager.exportAsCollection();
    EXPECT_EQ(window.choices.size(), 3);
    EXPECT_FALSE(QFileInfo::exists(outDir + "t.qel"));
    EXPECT_TRUE(window.boxes.isEmpty());
    // The directory is not remembered either, although two of the runs had a file name.
    RConfig settings(manager.collection()->settingsFilePath(), nullptr, "Recent");
    EXPECT_TRUE(settings.getEntry("ExportDir").isEmpty());
}

TEST_F(RCollectionExportTest, ProcedureAsksNothingInBatchModeAndWritesTheInfoFile)
{
    // The procedure builds this name itself, from the prefix "sdn_" and the source's base name
    // "src", in the source's directory.
    const QString batchTarget = dir.filePath("sdn_src.qel");
    // The target exists already, so that batch mode is seen to replace it without a question.
    makeOldTarget(batchTarget);
    window.setBatchMode(true);
    RCollection* coll = manager.collection();
    const QList<QELVariable*> metas = coll->metaVarPtrList().mid(0, mandatoryCount);
    // The variables are passed in and no choice is shown. Ids 2 and 0 put salinity before depth in
    // the target.
    EXPECT_EQ(manager.exportAsCollectionProc("Aggregated", "AGGREGATE", "sdn_", "first text", "second text", metas,
                                             {2, 0}),
              batchTarget);
    EXPECT_TRUE(window.fileDialogs.isEmpty());
    EXPECT_TRUE(window.questions.isEmpty());
    EXPECT_TRUE(window.boxes.isEmpty());
    // Each of the two texts becomes a line of the info file in the target's data directory.
    EXPECT_EQ(fixture::fileLines(dir.filePath("sdn_src.Data/info")), (QStringList {"first text", "second text"}));
    {
        RCollection out(batchTarget);
        ASSERT_EQ(out.open(QEL::ReadOnly), QEL::CollReadOnly);
        EXPECT_EQ(stationCruises(out), (QStringList {"C0", "C2", "C4"}));
        ASSERT_EQ(out.dataVarCount(), 2);
        EXPECT_EQ(out.dataVar(0)->nameLabel(), "Salinity");
        RStation st(&out, 16);
        ASSERT_EQ(st.readMetaData(0), QEL::NoErr);
        // The first two entries are the source's own, so the export's line has index 2; the action
        // is its third field, index 2 again. If the entry were missing, value would give an empty
        // string and the check would fail without a crash.
        EXPECT_EQ(out.historyStrings(st.accessionNumber()).value(2).section('\t', 2, 2), "AGGREGATE");
    }

    // Outside batch mode the dialog starts in the collection's directory whatever the last export.
    window.setBatchMode(false);
    // A null name stands for a dialog closed without a choice; the procedure then returns an empty
    // path.
    window.fileAnswers = QStringList {QString()};
    EXPECT_TRUE(manager.exportAsCollectionProc("Aggregated", "AGGREGATE", "sdn_", "a", "b", metas, {0}).isEmpty());
    ASSERT_EQ(window.fileDialogs.size(), 1);
    EXPECT_EQ(window.fileDialogs.first(),
              "Aggregated | 3 | Collection Files (*.qel) | " + dir.path() + "/ | sdn_src | 1");
}

TEST_F(RCollectionExportTest, StagedReplacementLeavesTheOldTargetOnAbortAndFailure)
{
    // The five-station source from SetUp makes way for a larger one, opened once the progress
    // callback is in place.
    manager.closeCollection(true, true);
    const QString big = makeSource(dir.filePath("big.qel"), 400);
    int increments = 0;
    bool abort = false;
    // Returning true asks for an abort. Only steps of writing station data are counted or can
    // abort, so opening the collection passes. Both variables are captured by reference, which
    // lets the test switch aborting on and off between exports.
    window.progress = std::make_unique<RProgress>(RProgress::Callback([&](double, RProgress::Task task, int, bool) {
        if (task != RProgress::ExportingStationData)
            return false;
        ++increments;
        return abort;
    }));
    ASSERT_TRUE(manager.openCollection(big, "$FullScreenMap$", QEL::ReadWrite));
    QVector<int> all;
    for (int i = 0; i < 400; ++i)
        all << i;
    manager.currentView()->mapWin->validStations.stationIds = all;
    makeOldTarget(target);
    // Taken once the old target is complete; both failing exports below must lead back to this
    // state.
    const auto before = directorySnapshot(outDir);

    // Aborted at the first step.
    abort = true;
    window.fileAnswers = QStringList {target};
    window.yesNoAnswers = {RMainWindowServices::Yes};
    manager.exportAsCollection();
    // At least one step shows that the export had begun writing stations when it stopped, rather
    // than ending before.
    EXPECT_GE(increments, 1);
    EXPECT_EQ(directorySnapshot(outDir), before);
    EXPECT_TRUE(window.boxes.isEmpty());

    // The old records cannot be set aside.
    abort = false;
    {
        // Moving the old metadata file is refused only while this object lives, so the fault ends
        // with the block.
        FileFaultInjection refused(FileStep::Move, "t.Data/metadata");
        window.fileAnswers = QStringList {target};
        window.yesNoAnswers = {RMainWindowServices::Yes};
        manager.exportAsCollection();
    }
    EXPECT_EQ(directorySnapshot(outDir), before);
    // This is the only error box of the test, so the aborted run before raised none.
    EXPECT_EQ(window.errorBoxes,
              QStringList {QString("Export to Collection: %1 %2").arg(int(QEL::CollCreateErr)).arg(target)});
    EXPECT_TRUE(window.boxes.isEmpty());
}

} // namespace
