/*
 * Tests the manager's export of geostrophic flows between pairs of stations. A fixture writes a
 * four-station collection into a temporary directory, opens it through the manager owned by a
 * scripted window and lays a section over the stations. The tests then call exportGeostrophicFlows
 * and compare its return value, the files on disk and what the window recorded of dialogs,
 * questions and viewer starts. Replies have to be set on the window before the export is called,
 * because it asks for them while it runs. A section finds its stations in the map's valid list,
 * which the fixture fills by hand.
 */
#include "manager/RCollectionManager.h"

#include "ManagerTestWindow.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RKeyVarInfo.h"
#include "collops/RStation.h"
#include "dialogs/settings/DlgGeostrophyPrms.h"
#include "maps/RMapWindow.h"
#include "maps/RSection.h"
#include "science/GeostrophicVelocity.h"
#include "util/FilePaths.h"
#include "views/RView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
using V = QELVariable;

// Answers the parameter dialog through its widgets and notes what it showed beforehand, so that a
// test can check the offered defaults apart from the reply.
class GeostrophyWindow : public ManagerTestWindow
{
public:
    // The parameter dialog finds its main window installed.
    GeostrophyWindow() { RMainWindowServices::install(this); }
    // Uninstalled again so that the services keep no pointer to a window that is gone once the
    // test ends.
    ~GeostrophyWindow() override { RMainWindowServices::install(nullptr); }
    bool answerDialog(RScriptedDialog& dialog) override
    {
        // The name check has to precede the static_cast below, which does not verify the dialog's
        // type itself.
        if (dialog.dialogName() != "DlgGeostrophyPrms")
            return ManagerTestWindow::answerDialog(dialog);
        // Noted before the reply is decided, so a cancelled dialog counts as asked too.
        asked << dialog.dialogName();
        // Answered through the form as a user would.
        auto& d = static_cast<DlgGeostrophyPrms&>(dialog);
        // The selected row is translated to a variable ID. With nothing selected the index is -1,
        // for which value() returns the fallback -1.
        shownVarId = d.varIds.value(d.findChild<QComboBox*>("cbVar")->currentIndex(), -1);
        auto* value = d.findChild<QLineEdit*>("leVal");
        // Read before the value field is changed, so these are the dialog's own proposals.
        shownTexts = QStringList({value->text(), d.findChild<QLineEdit*>("leDistTol")->text(),
                                  d.findChild<QLineEdit*>("leEquTol")->text()});
        if (!acceptParameters)
            return false;
        // A null string keeps the proposed value, while "" is empty but not null and therefore
        // clears the field.
        if (!valueText.isNull())
            value->setText(valueText);
        // The click runs the dialog's own handling of OK. If that does not accept the input, the
        // result is not Accepted and the export sees a refusal.
        d.findChild<QPushButton*>("pbOK")->click();
        return d.result() == QDialog::Accepted;
    }
    bool spawnViewer(const QString& path, bool create) override
    {
        // The flag becomes 0 or 1 after the path, so a start without create is recorded as the
        // path followed by " 0".
        viewed << QStringLiteral("%1 %2").arg(path).arg(create);
        return true;
    }

    bool acceptParameters = true;
    // Null by default, which leaves the proposed value in place.
    QString valueText;
    int shownVarId = -1;
    QStringList shownTexts;
    QStringList viewed;
};

// Four stations along 30 N; the third has salinity at two depths only, too sparse to be used, and
// the fourth ends at 2500 m.
class GeostrophicFlowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(
            fixture::createFromSpecs(
                path,
                {{"Depth", "m", V::FLOAT, 1}, {"Temperature", "degC", V::FLOAT, 3}, {"Salinity", "psu", V::FLOAT, 3}},
                QELCF6),
            QEL::NoErr);
        ASSERT_TRUE(manager.openCollection(path, QString(), QEL::ReadWrite));
        RCollection* c = manager.collection();
        // The IDs follow the order of the variable specifications above: 0 Depth, 1 Temperature, 2
        // Salinity.
        c->keyVarInfo()->setVarID(KVDepth, 0);
        c->keyVarInfo()->setVarID(KVTemperature, 1);
        c->keyVarInfo()->setVarID(KVSalinity, 2);
        const double lons[] = {2, 5, 8, 11};
        for (int k = 0; k < 4; ++k)
            addStation(lons[k], 30, k, k == 2);
        // Loaded only after the last station is written, because addStation sets positions and
        // labels in a second write.
        c->loadCollectionInventory(true, false);
        target = dir.filePath("GeoVel/pairs.qel");
        QDir().mkpath(dir.filePath("GeoVel"));
    }

    // Appends a station with its profile, then reads it back to give it position and label, and
    // finally lists it as valid on the map.
    void addStation(double lon, double lat, int k, bool sparseSalinity)
    {
        RCollection* coll = manager.collection();
        std::vector<double> depth, temperature, salinity;
        // The last station ends shallower: its pair is extrapolated.
        for (int z = 0; z <= (k == 3 ? 2500 : 3500); z += 100) {
            depth.push_back(z);
            // Profiles shift with k so that neighbours differ in density; identical ones would
            // give no geostrophic shear. At 1000 m station 0 has 15 degrees and station 1 has
            // 15.4.
            temperature.push_back(20 - z / 200.0 + 0.4 * k);
            // The sparse station keeps salinity at 0 and 3500 m only, 2 of its 36 samples.
            const bool have = !sparseSalinity || z == 0 || z == 3500;
            salinity.push_back(have ? 35 + z / 3000.0 - 0.05 * k : QEL::missDOUBLE);
        }
        RStation st(coll, 100);
        ASSERT_EQ(fixture::appendStation(*coll, st, QStringLiteral("C%1").arg(k), {depth, temperature, salinity},
                                         int(depth.size())),
                  QEL::NoErr);
        // The new station is the last one, so the four calls in SetUp yield the IDs 0 to 3.
        const int id = coll->stationCount() - 1;
        ASSERT_EQ(st.readData(id), QEL::NoErr);
        st.setMetaValue(V::METALONGITUDE, lon, '0');
        st.setMetaValue(V::METALATITUDE, lat, '0');
        // Labels run from 10 to 13 and thus differ from the IDs 0 to 3.
        st.setMetaValue(V::METASTATION, QString::number(10 + k), '0');
        ASSERT_EQ(st.writeData(id, false, false), QEL::NoErr);
        manager.currentView()->mapWin->validStations.append(id);
    }

    // Defines a line along 30 N from 0 to 20 E, which spans the stations at 2 to 11 E, and checks
    // that it finds all four in order. The section belongs to the map window, so the pointer is
    // valid only as long as that is. EXPECT is used because gtest's ASSERT macros need a function
    // returning void.
    RSection* implementedSection()
    {
        RMapWindow* mapWin = manager.currentView()->mapWin;
        RSection* s = &mapWin->section;
        s->width = RSection::dfltWidth;
        const double lon[] = {0, 20};
        const double lat[] = {30, 30};
        s->defineSection(lon, lat, 2);
        EXPECT_TRUE(s->implement());
        EXPECT_EQ(s->stationIDs(&mapWin->validStations), (QVector<int> {0, 1, 2, 3}));
        return s;
    }

    QStringList logLines(const QString& logPath) const { return fixture::fileLines(logPath); }
    QString infoPath() const
    {
        // Built for QELCF6, the format in which the source was created.
        return RCollection::baseDirectory(QELCF6, dir.filePath("GeoVel") + '/', "pairs") + "info";
    }

    // Declared first because path is initialised from it, and destroyed last, so the window and
    // its manager are gone before the directory is removed. The manager reference likewise needs
    // the window before it.
    QTemporaryDir dir;
    QString path = dir.filePath("g.qel");
    QString target;
    GeostrophyWindow window;
    RCollectionManager& manager = window.manager;
};

// Follows a complete run with both closing questions declined, then recomputes each pair
// independently and compares it with the written target.
TEST_F(GeostrophicFlowsTest, PairsOfGoodNeighboursWithLogSectionAndQuestions)
{
    RSection* section = implementedSection();
    // Copied as plain numbers before the export, so the later comparison is exact, whereas QPointF
    // compares with a tolerance.
    QVector<QList<double>> sectionNodes;
    for (const QPointF& p : section->getSpineNodes())
        sectionNodes.push_back({p.x(), p.y()});
    // The first answer is for viewing the log, the second for switching to the pair collection.
    window.yesNoAnswers = {RMainWindowServices::No, RMainWindowServices::No};
    ASSERT_TRUE(manager.exportGeostrophicFlows(target, section));

    EXPECT_EQ(window.identificationTitle, "Calculating Geostrophic Transports");
    EXPECT_EQ(window.shownVarId, 0);
    EXPECT_EQ(window.shownTexts, QStringList({"3000", "5", "2.5"}));

    // The target: the source's variables, the four added ones and "Distance" among the meta variables.
    RCollection pairs(target);
    // A read-only status is accepted as well, since the target is only read here.
    const QEL::Status opened = pairs.open(QEL::ReadOnly);
    ASSERT_TRUE(opened == QEL::NoErr || opened == QEL::CollReadOnly) << opened;
    QStringList dataNames;
    for (int i = 0; i < pairs.dataVarCount(); ++i)
        dataNames << pairs.dataVar(i)->nameLabel();
    EXPECT_EQ(dataNames,
              QStringList({"Depth", "Temperature", "Salinity", "Geostr. Vel.", "Geostr. Vel. (north comp.)",
                           "Geostr. Vel. (east comp.)", "Area"}));
    const QELVariable* distance = pairs.metaVar(pairs.metaVarCount() - 1);
    EXPECT_EQ(distance->nameLabel(), "Distance");
    EXPECT_EQ(distance->unitLabel(), "km");
    // Three of the four stations are usable, and three in a row form two pairs.
    ASSERT_EQ(pairs.stationCount(), 2);

    // Each pair station is what the pair computation gives for the same stations: 0 with 1, 1 with 3.
    RCollection* source = manager.collection();
    // Station 2 is rejected as sparse, so station 1 is paired with station 3.
    const int pairOf[2][2] = {{0, 1}, {1, 3}};
    RStation first(source, 1000), second(source, 1000), expected(&pairs, 1000), written(&pairs, 1000);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(first.readData(pairOf[i][0]), QEL::NoErr);
        ASSERT_EQ(second.readData(pairOf[i][1]), QEL::NoErr);
        // The arguments 0, 3000, 5 and 2.5 repeat the defaults the dialog showed; other numbers
        // would give a different reference.
        ASSERT_TRUE(gvCalcPairData(source, &pairs, &first, &second, &expected, nullptr, 0, 1, 2, 0, 3000, 5, 2.5,
                                   "pairs", QString()));
        ASSERT_EQ(written.readData(i), QEL::NoErr);
        EXPECT_DOUBLE_EQ(written.metaLongitude(nullptr, nullptr), expected.metaLongitude(nullptr, nullptr)) << i;
        EXPECT_DOUBLE_EQ(written.metaLatitude(), expected.metaLatitude()) << i;
        EXPECT_DOUBLE_EQ(written.metaValue(pairs.metaVarCount() - 1), expected.metaValue(pairs.metaVarCount() - 1));
        ASSERT_EQ(written.sampleCount(), expected.sampleCount()) << i;
        ASSERT_GT(written.sampleCount(), 0);
        // Variable 3 is "Geostr. Vel.", the first one added after the three of the source.
        const double* velocity = written.data(pairs.dataVar(3), true);
        ASSERT_TRUE(velocity);
        // Without this check, two stations with nothing but missing velocities would agree and the
        // comparison below would prove little.
        EXPECT_GT(
            std::count_if(velocity, velocity + written.sampleCount(), [](double v) { return v != QEL::missDOUBLE; }),
            10)
            << "velocities computed";
        for (int v = 0; v < pairs.dataVarCount(); ++v) {
            const double* a = written.data(pairs.dataVar(v), true);
            const double* b = expected.data(pairs.dataVar(v), true);
            ASSERT_EQ(a == nullptr, b == nullptr) << v;
            std::vector<double> want(b, b + expected.sampleCount());
            // The tolerance is relative above 1 and absolute below: a value of 35 may be off by
            // 0.035, one of 0.02 by 0.001.
            for (int s = 0; a && s < written.sampleCount(); ++s)
                EXPECT_NEAR(a[s], want[size_t(s)], 1e-3 * std::max(1.0, std::fabs(want[size_t(s)]))) << i << " " << v;
        }
    }

    // The log became the info file: lines 1 to 7 in order.
    EXPECT_FALSE(QFile::exists(dir.filePath("GeoVel/pairs.log")));
    const QStringList log = logLines(infoPath());
    // Lines up to index 10 are read below, hence at least 11.
    ASSERT_GE(log.size(), 11);
    EXPECT_TRUE(log[10].startsWith("Warning: Pair '")) << log[10].toStdString();
    EXPECT_TRUE(log[10].contains("Extrapolated from")) << log[10].toStdString();
    // The rejected station is loaded to build the identifier that the log must show for it.
    ASSERT_EQ(source->station()->readData(2), QEL::NoErr);
    const QString identifier = source->station()->identifierString(false, true);
    EXPECT_EQ(log[0], "<Data>Pair data and geostrophic flows.</Data>");
    EXPECT_TRUE(log[1].startsWith("<Creator>") && log[1].contains('@'));
    EXPECT_TRUE(log[2].startsWith("<CreateTime>"));
    EXPECT_TRUE(log[3].startsWith("<Software>"));
    EXPECT_EQ(log[4], "<Source>" + source->filePath() + "</Source>");
    EXPECT_TRUE(log[5].startsWith("<SourceLastModified>"));
    EXPECT_EQ(log[6], "Stations rejected because of sparse data coverage:");
    EXPECT_EQ(log[7], "1: StationID=2 " + identifier);
    EXPECT_EQ(log[8], "Good coverage criteria may be modified via Collection > Good Coverage Criteria.");
    EXPECT_EQ(log[9], "Using 3 of 4 stations.");

    // The section lies in the target's views as "<base>.sec" and reads back with its nodes.
    // Read on the source's map, whose domain the nodes must meet.
    RSection readBack(manager.currentView()->mapWin);
    ASSERT_TRUE(readBack.read(pairs.viewsDir() + "pairs.sec"));
    QVector<QList<double>> readNodes;
    for (const QPointF& p : readBack.getSpineNodes())
        readNodes.push_back({p.x(), p.y()});
    EXPECT_EQ(readNodes, sectionNodes);

    // No to both: nothing shown, the source stays open.
    ASSERT_EQ(window.questions.size(), 2);
    EXPECT_TRUE(window.questions[0].startsWith("Calculating Geostrophic Transports | Geostrophic velocities "
                                               "successfully calculated.\n\nFor details see file:\n "
                                               + shortPath(infoPath(), 90, true) + ".\n\nView log file now?"));
    EXPECT_TRUE(window.questions[1].startsWith(
        "Calculating Geostrophic Transports | Close current collection and open\nQEL session on station-pair data?"));
    EXPECT_TRUE(window.viewed.isEmpty());
    EXPECT_EQ(manager.collection()->filePath(), source->filePath());
}

// The section is never implemented here, so the export fails after writing the log's six header
// lines, and the log keeps its own name instead of becoming an info file.
TEST_F(GeostrophicFlowsTest, WithoutImplementedSectionTheLogStopsAfterTheSource)
{
    RSection* section = &manager.currentView()->mapWin->section;
    EXPECT_FALSE(manager.exportGeostrophicFlows(target, section));
    const QStringList log = logLines(dir.filePath("GeoVel/pairs.log"));
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[0], "<Data>Pair data and geostrophic flows.</Data>");
    EXPECT_TRUE(log[5].startsWith("<SourceLastModified>"));
    ASSERT_EQ(window.boxes.size(), 1);
    EXPECT_EQ(window.boxes[0], "Calculating Geostrophic Transports: Less than 2 stations with sufficient data! (2)");
    EXPECT_EQ(window.informativeTexts[0], "Abort.");
    EXPECT_FALSE(QFile::exists(target));

    // Again: the log of the earlier run beside the target is kept, the new one goes under a free name.
    EXPECT_FALSE(manager.exportGeostrophicFlows(target, section));
    EXPECT_EQ(logLines(dir.filePath("GeoVel/pairs.log")), log);
    EXPECT_EQ(logLines(dir.filePath("GeoVel/pairs(1).log")).size(), 6);
}

// Tries three early stops in a row: a cancelled dialog, an emptied value field and a missing key
// variable. None may leave a target, a log or a message box.
TEST_F(GeostrophicFlowsTest, CancelledOrInvalidParametersAndMissingKeyVariablesStopFirst)
{
    RSection* section = implementedSection();
    window.acceptParameters = false;
    EXPECT_FALSE(manager.exportGeostrophicFlows(target, section));
    window.acceptParameters = true;
    window.valueText = "";
    EXPECT_FALSE(manager.exportGeostrophicFlows(target, section));
    EXPECT_EQ(window.asked.count("DlgGeostrophyPrms"), 2);

    manager.collection()->keyVarInfo()->setVarID(KVSalinity, -2);
    EXPECT_FALSE(manager.exportGeostrophicFlows(target, section));
    // Still 2, so the missing salinity ended the export before the dialog was shown a third time.
    EXPECT_EQ(window.asked.count("DlgGeostrophyPrms"), 2);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(dir.filePath("GeoVel/pairs.log")));
    EXPECT_TRUE(window.boxes.isEmpty());
}

TEST_F(GeostrophicFlowsTest, BatchModeSaysYesToBothAndEndsWithTheTargetOpen)
{
    RSection* section = implementedSection();
    window.setBatchMode(true);
    ASSERT_TRUE(manager.exportGeostrophicFlows(target, section));
    EXPECT_TRUE(window.questions.isEmpty());
    ASSERT_EQ(window.viewed.size(), 1);
    EXPECT_EQ(window.viewed[0], infoPath() + " 0");
    ASSERT_TRUE(manager.collection());
    // Canonical paths are compared, so different spellings of the same file, for instance through
    // a symbolic link, still match.
    EXPECT_EQ(QFileInfo(manager.collection()->filePath()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
    EXPECT_EQ(manager.collection()->stationCount(), 2);
}

TEST_F(GeostrophicFlowsTest, YesToTheSwitchOpensThePairs)
{
    RSection* section = implementedSection();
    window.yesNoAnswers = {RMainWindowServices::Yes, RMainWindowServices::Yes};
    ASSERT_TRUE(manager.exportGeostrophicFlows(target, section));
    EXPECT_EQ(window.viewed.size(), 1);
    // Fetched from the manager anew, because the switch has closed the source collection.
    ASSERT_TRUE(manager.collection());
    EXPECT_EQ(QFileInfo(manager.collection()->filePath()).canonicalFilePath(), QFileInfo(target).canonicalFilePath());
}

} // namespace
