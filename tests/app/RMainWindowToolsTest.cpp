#include "MenuWindowFixture.h"

#include "collection/QELVariable.h"
#include "collection/RCollectionInventory.h"
#include "datawindows/RAnimation.h"
#include "datawindows/RDataWindow.h"
#include "dialogs/calculator/DlgCalculatorUtil.h"
#include "dialogs/variables/DlgEditMetaData.h"
#include "dialogs/variables/DlgEditSampleData.h"
#include "util/Calendar.h"
#include "util/RConfig.h"
#include "util/RProgress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>

#include <functional>
#include <vector>

namespace {

using V = QELVariable;

// The window whose file dialogs, viewer and view-save question are recorded and answered from
// queues. A file answer "*" takes the offered folder and name; a null answer cancels. Dialogs
// without a built form are answered by scripts over the dialog object.
class ToolWindow : public MenuWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString&, const QString& startDir, QString& path, bool,
                        const QString&) override
    {
        fileDialogs << QStringLiteral("%1 | %2 | %3%4").arg(caption).arg(mode).arg(startDir, path);
        if (fileAnswers.isEmpty())
            return false;
        const QString answer = fileAnswers.takeFirst();
        if (answer.isNull())
            return false;
        path = answer == "*" ? startDir + path : answer;
        return true;
    }
    bool spawnViewer(const QString& path, bool) override
    {
        viewed << path;
        return true;
    }
    using LeastAnswer = std::function<bool(RScriptedDialog&)>;
    bool answerDialog(RScriptedDialog& dialog) override
    {
        if (dialog.form())
            return MenuWindow::answerDialog(dialog);
        asked << dialog.dialogName();
        QList<LeastAnswer>& queued = leastAnswers[dialog.dialogName()];
        return !queued.isEmpty() && queued.takeFirst()(dialog);
    }
    int yesNoQueryViewSave(const QStringList& names, const QString& title) override
    {
        asked << QStringLiteral("%1: %2").arg(title, names.join(','));
        return viewSaveAnswer;
    }
    bool getInteger(const QString& title, const QString& label, int value, int min, int max, int, int* result) override
    {
        asked << QStringLiteral("int: %1 | %2 | %3 | %4..%5").arg(title, label).arg(value).arg(min).arg(max);
        if (intAnswers.isEmpty())
            return false;
        *result = intAnswers.takeFirst();
        return true;
    }
    bool getDouble(const QString& title, const QString& label, double, double, double, int, double* result) override
    {
        asked << QStringLiteral("double: %1 | %2").arg(title, label);
        if (doubleAnswers.isEmpty())
            return false;
        *result = doubleAnswers.takeFirst();
        return true;
    }
    void drawCanvas(bool redraw, int markModified) override
    {
        draws << markModified;
        mapHeld << (currentView() && currentView()->isWindowVisible(0));
        MenuWindow::drawCanvas(redraw, markModified);
    }
    int saveAnimation(RAnimation& animation, const QString& frameLabel, const QString& path) override
    {
        if (!recordAnimations)
            return MenuWindow::saveAnimation(animation, frameLabel, path);
        animations << QStringLiteral("%1 | %2 | %3").arg(int(animation.type())).arg(frameLabel).arg(animation.start());
        return framesWritten >= 0 ? framesWritten : animation.frameCount();
    }
    bool scriptsCanvasTools() override { return true; }
    bool getPoints(RWindow*, double* x, double* y, int maxPoints, int* n) override
    {
        *n = std::min(int(points.size()), maxPoints);
        for (int i = 0; i < *n; ++i) {
            x[i] = points[i].x();
            y[i] = points[i].y();
        }
        return true;
    }

    QHash<QString, QList<LeastAnswer>> leastAnswers;
    // With recorded animations: the frames the save reports, else the animation's frame count.
    int framesWritten = -1;
    QStringList fileDialogs;
    QStringList fileAnswers;
    QStringList viewed;
    QList<int> intAnswers;
    QList<double> doubleAnswers;
    QList<int> draws;
    // Whether the map held its pieces when each drawing began.
    QList<bool> mapHeld;
    QList<QPointF> points;
    int viewSaveAnswer = RMainWindowServices::No;
    bool recordAnimations = false;
    QStringList animations;
};

// A station of the fixture collections: position, hour of the day and the temperatures of its
// samples (depths 10, 20, ...).
struct Planted
{
    double lon;
    double lat;
    double hour;
    std::vector<double> temps;
};

class ToolsTest : public MenuWindowTest
{
protected:
    QString plant(const QString& name, const std::vector<Planted>& stations)
    {
        const QString path = dir + name;
        EXPECT_EQ(
            fixture::createFromSpecs(path, {{"Depth", "m", V::DOUBLE, 1}, {"Temp", "degC", V::DOUBLE, 2}}, QELCF6),
            QEL::NoErr);
        RCollection coll(path);
        EXPECT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        RStation st(&coll, 10);
        for (int i = 0; i < int(stations.size()); ++i) {
            const Planted& p = stations[i];
            const int n = int(p.temps.size());
            std::vector<double> depth(n);
            for (int k = 0; k < n; ++k)
                depth[k] = 10.0 * (k + 1);
            EXPECT_EQ(fixture::appendStation(coll, st, QStringLiteral("C%1").arg(i + 1), {depth, p.temps}, n),
                      QEL::NoErr);
            EXPECT_EQ(st.readMetaData(i), QEL::NoErr);
            st.setMetaValue(V::METALONGITUDE, p.lon, '0');
            st.setMetaValue(V::METALATITUDE, p.lat, '0');
            st.setMetaValue(V::METAHOUR, p.hour, '0');
            st.setMetaValue(V::METAMINUTE, 0.0, '0');
            EXPECT_EQ(st.writeMetaData(i), QEL::NoErr);
        }
        return path;
    }
    ToolWindow* startOn(const QString& path, QEL::AccessMode mode = QEL::ReadWrite)
    {
        auto* w = new ToolWindow;
        w->boxSink = &lastBoxes;
        if (!TestMainWindow::start(w))
            return nullptr;
        if (!w->collectionManager()->openCollection(path, "$TwoScatterWin$", mode))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->drawCanvas(true, 0);
        RView* view = w->currentView();
        if (view->mapWin && view->mapWin->validStations.size() > 0)
            view->currentChanged(view->mapWin->validStations.stationId(0), 0, false);
        w->asked.clear();
        w->boxes.clear();
        w->draws.clear();
        return w;
    }
    int count(const ToolWindow* w, const QString& asked) const { return w->asked.count(asked); }

    // Three pairs of duplicates: one pair apart by 0.3 degrees of longitude, one by 0.05 of
    // latitude, one by an hour; and a lone station.
    const std::vector<Planted> duplicates = {
        {10.0, 5.0, 12, {20, 19}}, {10.3, 5.0, 12, {20, 19}}, {30.0, 8.0, 12, {20, 19}}, {30.0, 8.05, 12, {20, 19}},
        {50.0, 9.0, 12, {20, 19}}, {50.0, 9.0, 13, {20, 19}}, {70.0, 20.0, 2, {20, 19}},
    };
    // Two temperatures above 30: the first sample of the first station and the third of the second.
    const std::vector<Planted> warm
        = {{10.0, 5.0, 12, {31, 25, 20}}, {20.0, 10.0, 12, {25, 24, 32.5}}, {30.0, 15.0, 12, {22, 21}}};
};

// Clicks the button of that object name; the form's scripts end it by its buttons.
void click(QDialog& form, const char* name)
{
    auto* button = form.findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// The tolerances in degrees and hours, each a value of its own; no meta variable compared (the
// planted cruise labels all differ).
bool tolerances(QDialog& form)
{
    form.findChild<QListWidget*>("lwMetaVars")->clearSelection();
    form.findChild<QDoubleSpinBox*>("sbLon")->setValue(0.5);
    form.findChild<QDoubleSpinBox*>("sbLat")->setValue(0.1);
    form.findChild<QDoubleSpinBox*>("sbTime")->setValue(2.0);
    click(form, "PBOK");
    return false;
}

ScriptedWindow::DialogScript duplicateResults(bool viewList, bool inspect, bool* offered = nullptr,
                                              QString* text = nullptr)
{
    return [=](QDialog& form) {
        auto* inspectBox = form.findChild<QCheckBox*>("CheckBox2");
        if (offered)
            *offered = inspectBox->isEnabled();
        if (text)
            *text = form.findChild<QLabel*>("TextLabel1")->text();
        form.findChild<QCheckBox*>("CheckBox1")->setChecked(viewList);
        if (inspectBox->isEnabled())
            inspectBox->setChecked(inspect);
        click(form, "PBOK");
        return false;
    };
}

// Merging, answered by the scope's button from where the dialog was moved.
ScriptedWindow::DialogScript duplicateAction(int scope, QStringList* texts)
{
    return [=](QDialog& form) {
        *texts << form.findChild<QLabel*>("tlInfo")->text();
        form.findChild<QRadioButton*>("rbMerge")->setChecked(true);
        form.move(640, 80);
        click(form, scope == QEL::ApplyAll ? "PBApplyToAll" : "PBKeep");
        return false;
    };
}

} // namespace

// Longitude, latitude and time tolerances reach the scan by their meaning: swapping any two loses a pair.
TEST_F(ToolsTest, DuplicateTolerancesReachTheScanByMeaning)
{
    ToolWindow* w = startOn(plant("dups.qel", duplicates));
    ASSERT_NE(w, nullptr);
    w->dialogScripts["DlgDuplicateTol"] << tolerances;
    QString text;
    w->dialogScripts["DlgDuplicateResults"] << duplicateResults(true, false, nullptr, &text);
    w->fileAnswers << "*";
    w->processMenuID(180);
    ASSERT_FALSE(w->fileDialogs.isEmpty());
    const QString misc = w->collection()->miscDir();
    EXPECT_EQ(w->fileDialogs.first(), "Duplicate Station Output File | 3 | " + misc + "duplicates.txt");
    EXPECT_EQ(text, "3 duplicate station(s) in 3 group(s) found.");
    EXPECT_EQ(w->viewed, QStringList {misc + "duplicates.txt"});
    EXPECT_EQ(w->collection()->stationCount(), 7);
}

// A collection opened for reading offers the list but not the inspection; a writable one offers both.
TEST_F(ToolsTest, DuplicateInspectionNeedsAWritableCollection)
{
    const QString path = plant("dups.qel", duplicates);
    for (const QEL::AccessMode mode : {QEL::ReadOnly, QEL::ReadWrite}) {
        ToolWindow* w = startOn(path, mode);
        ASSERT_NE(w, nullptr);
        w->dialogScripts["DlgDuplicateTol"] << tolerances;
        bool offered = false;
        w->dialogScripts["DlgDuplicateResults"] << duplicateResults(false, false, &offered);
        w->fileAnswers << "*";
        w->processMenuID(180);
        EXPECT_EQ(count(w, "DlgDuplicateResults"), 1) << mode;
        EXPECT_EQ(offered, mode == QEL::ReadWrite) << mode;
        delete w;
    }
}

// Each group is asked about with its number and size; Apply to All takes effect only once
// confirmed, a No shows the same group again.
TEST_F(ToolsTest, DuplicateGroupsAndApplyToAll)
{
    ToolWindow* w = startOn(plant("dups.qel", duplicates));
    ASSERT_NE(w, nullptr);
    QStringList texts;
    w->dialogScripts["DlgDuplicateTol"] << tolerances << tolerances;
    w->dialogScripts["DlgDuplicateResults"] << duplicateResults(false, true) << duplicateResults(false, true);
    for (int i = 0; i < 3; ++i)
        w->dialogScripts["DlgDuplicateAction"] << duplicateAction(QEL::ApplyLeave, &texts);
    w->fileAnswers << "*";
    w->processMenuID(180);
    EXPECT_EQ(texts, QStringList({"Group: 1  Station(s) = 2", "Group: 2  Station(s) = 2", "Group: 3  Station(s) = 2"}));
    EXPECT_EQ(w->collection()->stationCount(), 7);

    texts.clear();
    w->asked.clear();
    for (int i = 0; i < 2; ++i)
        w->dialogScripts["DlgDuplicateAction"] << duplicateAction(QEL::ApplyAll, &texts);
    w->yesNoAnswers = {RMainWindowServices::No, RMainWindowServices::Yes};
    w->fileAnswers << "*";
    w->processMenuID(180);
    EXPECT_EQ(texts, QStringList({"Group: 1  Station(s) = 2", "Group: 1  Station(s) = 2"}));
    EXPECT_EQ(count(w, "Confirm Batch Edit Request: Really want to modify all remaining groups?"), 2);
    // Every group merged into one station, the later ones without a question.
    EXPECT_EQ(w->collection()->stationCount(), 4);
    EXPECT_EQ(w->dupsDialogPos, QPoint(640, 80));
    EXPECT_EQ(w->currentView()->currentStation, 0);
}

// In a batch run nobody answers the group's dialog: Apply to All never takes effect.
TEST_F(ToolsTest, BatchRunsNeverApplyToAll)
{
    ToolWindow* w = startOn(plant("dups.qel", duplicates));
    ASSERT_NE(w, nullptr);
    QStringList texts;
    w->dialogScripts["DlgDuplicateAction"] << duplicateAction(QEL::ApplyAll, &texts);
    w->yesNoAnswers = {RMainWindowServices::Yes};
    const bool was = w->setBatchMode(true);
    QEL::ProcessDupsAction action = QEL::DupsMerge;
    QEL::ProcessActionApplyTo scope = QEL::ApplyThis;
    unsigned int number = 1;
    EXPECT_FALSE(w->processDupsAction(1, 2, action, scope, number));
    w->setBatchMode(was);
    EXPECT_EQ(scope, QEL::ApplyThis);
    EXPECT_TRUE(texts.isEmpty());
}

namespace {

// Values of the stored variable outside 0..upper, over every sample (empty fields are open bounds).
ScriptedWindow::DialogScript rangeParameters(int variable, const QString& upper = QStringLiteral("30"))
{
    return [=](QDialog& form) {
        form.findChild<QListWidget*>("ListBox1")->setCurrentRow(variable);
        form.findChild<QLineEdit*>("LineEdit1")->setText("0");
        form.findChild<QLineEdit*>("LineEdit2")->setText(upper);
        form.findChild<QComboBox*>("comboBox1")->setCurrentIndex(0);
        form.findChild<QLineEdit*>("leRangeMin")->clear();
        form.findChild<QLineEdit*>("leRangeMax")->clear();
        click(form, "PBOK");
        return false;
    };
}

ScriptedWindow::DialogScript outlierResults(bool edit, bool* editable, QString* text = nullptr)
{
    return [=](QDialog& form) {
        auto* editBox = form.findChild<QCheckBox*>("CheckBox2");
        *editable = editBox->isEnabled();
        if (text)
            *text = form.findChild<QLabel*>("TextLabel1")->text();
        form.findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        editBox->setChecked(edit && editBox->isEnabled());
        click(form, "PBOK");
        return false;
    };
}

} // namespace

// Two temperatures above 30: both listed, both flagged after Apply to All, each with its history
// record; the windows reload and the canvas redraws.
TEST_F(ToolsTest, RangeCheckFlagsBothOutliers)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    const char flag4 = coll->dataVar(1)->qfSet().qfVal(4);
    w->dialogScripts["DlgOutlierScanPrms"] << rangeParameters(1);
    bool editable = false;
    QString text;
    w->dialogScripts["DlgOutlierResults"] << outlierResults(true, &editable, &text);
    QStringList actions;
    for (int i = 0; i < 2; ++i)
        w->dialogScripts["DlgOutlierAction"] << [&actions, flag4, coll](QDialog& form) {
            actions << form.findChild<QLabel*>("tlInfo")->text();
            form.findChild<QRadioButton*>("rbSetQF")->setChecked(true);
            form.findChild<QComboBox*>("cbQF")->setCurrentIndex(coll->dataVar(1)->qfSet().indexOf(flag4));
            click(form, "PBApplyToAll");
            return false;
        };
    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->fileAnswers << "*";
    w->processMenuID(187);

    const QString list = coll->miscDir() + "outliers.lst";
    ASSERT_FALSE(w->fileDialogs.isEmpty());
    EXPECT_EQ(w->fileDialogs.first(), "Outlier Output File | 3 | " + list);
    EXPECT_EQ(fixture::fileLines(list).size(), 2 + 2) << fixture::fileLines(list).join('\n').toStdString();
    EXPECT_EQ(text, "2 outlier(s) found.");
    EXPECT_TRUE(editable);
    // The first sample of a station is sample 1; one question, confirmed.
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions.first().contains("  Sample=1  Value=31  QF=0")) << actions.first().toStdString();
    EXPECT_EQ(count(w, "Confirm Batch Edit Request: Really want to modify all remaining data?"), 1);

    RStation st(coll, 10);
    const struct
    {
        int station;
        int sample;
    } flagged[] = {{0, 0}, {1, 2}};
    for (const auto& f : flagged) {
        ASSERT_EQ(st.readData(f.station), QEL::NoErr);
        char got = 0;
        st.value(coll->dataVar(1), f.sample, &got);
        EXPECT_EQ(got, flag4) << f.station;
        EXPECT_TRUE(st.historyStrings().join('\n').contains("EDITFLAGS"))
            << st.historyStrings().join('\n').toStdString();
    }
    ASSERT_EQ(st.readData(2), QEL::NoErr);
    EXPECT_FALSE(st.historyStrings().join('\n').contains("EDITFLAGS"));
    EXPECT_FALSE(w->draws.isEmpty());
}

// Editing is offered for a stored variable of a writable collection only: not for one opened
// for reading, nor for a variable beyond the stored ones.
TEST_F(ToolsTest, RangeCheckEditingNeedsAStoredVariableAndWriteAccess)
{
    const QString path = plant("warm.qel", warm);
    const struct
    {
        QEL::AccessMode mode;
        bool editable;
    } cases[] = {{QEL::ReadWrite, true}, {QEL::ReadOnly, false}};
    for (const auto& c : cases) {
        ToolWindow* w = startOn(path, c.mode);
        ASSERT_NE(w, nullptr);
        w->dialogScripts["DlgOutlierScanPrms"] << rangeParameters(1);
        bool editable = !c.editable;
        w->dialogScripts["DlgOutlierResults"] << outlierResults(false, &editable);
        w->fileAnswers << "*";
        w->processMenuID(187);
        EXPECT_EQ(editable, c.editable) << c.mode;
        EXPECT_EQ(count(w, "DlgOutlierAction"), 0);
        delete w;
    }
}

// Nothing found: the message, no results dialog.
TEST_F(ToolsTest, RangeCheckWithoutOutliers)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    w->dialogScripts["DlgOutlierScanPrms"] << rangeParameters(1, QStringLiteral("40"));
    w->fileAnswers << "*";
    w->processMenuID(187);
    EXPECT_TRUE(w->boxes.contains("Identifying outliers: No outliers found! (1)")) << w->boxes.join('\n').toStdString();
    EXPECT_EQ(count(w, "DlgOutlierResults"), 0);
}

// Three vertices make a patch file; two, or a cancelled name, store nothing.
TEST_F(ToolsTest, DefinePatchStoresThreeVerticesOrMore)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    ASSERT_GE(view->dataWinCount(RDataWindow::AnyScope), 1);
    w->patchWindow = view->dataWindow(1);
    const QString patches = w->collection()->patchesDir();
    const struct
    {
        int count;
        QString name; // null cancels
        bool stored;
    } cases[] = {{3, "Three", true}, {2, "Two", false}, {4, QString(), false}};
    for (const auto& c : cases) {
        auto* x = new double[20] {1, 2, 3, 4};
        auto* y = new double[20] {5, 6, 5, 7};
        w->textAnswers = QStringList {c.name};
        w->asked.clear();
        w->definePatch(nullptr, x, y, c.count);
        EXPECT_EQ(w->asked.contains("text: Patch | Enter patch name:"), c.count > 2) << c.count;
        const QString file = patches + (c.name.isNull() ? QStringLiteral("NewPatch") : c.name) + ".ptc";
        EXPECT_EQ(QFileInfo::exists(file), c.stored) << file.toStdString();
    }
    EXPECT_EQ(QDir(patches).entryList({"*.ptc"}), QStringList {"Three.ptc"});
}

// Define Patch over a data window takes the tool's points to the named patch.
TEST_F(ToolsTest, DefinePatchCommandTakesThePointsOfTheTool)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    w->canvasWidget()->currentWinId = 1;
    w->points = {{20, 10}, {22, 10}, {21, 20}};
    w->textAnswers = QStringList {"Warm"};
    w->processMenuID(400);
    for (int i = 0; i < 5 && !QFileInfo::exists(w->collection()->patchesDir() + "Warm.ptc"); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(w->collection()->patchesDir() + "Warm.ptc"));
    // Over the map nothing starts.
    w->canvasWidget()->currentWinId = 0;
    w->asked.clear();
    w->processMenuID(400);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->asked.isEmpty());
}

// The current sample by its number from 1: an unchanged number changes nothing.
TEST_F(ToolsTest, CurrentSampleById)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    view->currentChanged(view->currentStation, 1, false);
    w->intAnswers = {2};
    w->processMenuID(352);
    EXPECT_EQ(w->asked, QStringList {"int: Select Sample by ID | Sample ID: | 2 | 1..3"});
    EXPECT_EQ(view->currentSample, 1);
    w->intAnswers = {3};
    w->processMenuID(352);
    EXPECT_EQ(view->currentSample, 2);
}

// Delete Current Sample: a one-sample station is not asked about; a batch run never deletes.
TEST_F(ToolsTest, DeleteCurrentSample)
{
    ToolWindow* w = startOn(plant("single.qel", {{10.0, 5.0, 12, {20}}, {20.0, 10.0, 12, {21, 22}}}));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    RCollection* coll = w->collection();
    view->currentChanged(0, 0, true);
    w->processMenuID(393);
    EXPECT_TRUE(w->asked.isEmpty());
    EXPECT_EQ(coll->station()->sampleCount(), 1);

    view->currentChanged(1, 0, true);
    const bool was = w->setBatchMode(true);
    w->processMenuID(393);
    w->setBatchMode(was);
    EXPECT_EQ(coll->station()->sampleCount(), 2);

    w->yesNoAnswers = {RMainWindowServices::Yes};
    w->processMenuID(393);
    EXPECT_TRUE(w->asked.contains("Delete Sample: Really want to delete current sample?"));
    RStation st(coll, 10);
    ASSERT_EQ(st.readData(1), QEL::NoErr);
    EXPECT_EQ(st.sampleCount(), 1);
}

// Add Sample stores the longer station at the end of the collection; the view follows it there.
TEST_F(ToolsTest, AddSampleFollowsTheGrownStation)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    RCollection* coll = w->collection();
    view->currentChanged(0, 0, true);
    const uint32_t accession = coll->station()->accessionNumber();
    w->doubleAnswers = {15.0};
    w->processMenuID(392);
    EXPECT_TRUE(w->asked.contains("double: New Sample | Enter Depth [m] value")) << w->asked.join('\n').toStdString();
    EXPECT_EQ(view->currentStation, coll->stationCount() - 1);
    EXPECT_EQ(view->currentSample, 1);
    EXPECT_EQ(coll->station()->accessionNumber(), accession);
    RStation stored(coll, 10);
    ASSERT_EQ(stored.readData(view->currentStation), QEL::NoErr);
    EXPECT_EQ(stored.accessionNumber(), accession);
    EXPECT_EQ(stored.sampleCount(), 4);
}

// Edit Info Value over an empty info text asks for no scope and records the edit.
TEST_F(ToolsTest, EditInfoValueWithoutOldText)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    RCollection* coll = w->collection();
    view->currentChanged(0, 1, true);
    w->setCurrentVariable(RVarIdentifier(1, RVarIdentifier::DataVar));
    const uint32_t accession = coll->station()->accessionNumber();
    w->textAnswers = QStringList {"bottle 7"};
    int scopeQuestions = 0;
    w->standardScripts << [&scopeQuestions](QDialog&) { ++scopeQuestions; };
    w->processMenuID(398);
    EXPECT_TRUE(w->asked.contains("text: Enter new info value | Info Temp [degC] @ Depth [m] = 20:\t\t\t"))
        << w->asked.join('\n').toStdString();
    EXPECT_EQ(scopeQuestions, 0);
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
    // The write lock is free again.
    RCollection other(coll->filePath());
    EXPECT_NE(other.open(QEL::ReadOnly), QEL::CollOpenErr);
    other.close();
    // The longer station went to the end of the collection; the view follows it there.
    RStation* station = coll->station();
    EXPECT_EQ(view->currentStation, coll->stationCount() - 1);
    EXPECT_EQ(station->stationID(), view->currentStation);
    EXPECT_EQ(station->accessionNumber(), accession);
    EXPECT_EQ(station->infoStringValue(coll->dataVar(1), 1), QStringLiteral("bottle 7"));
    RStation stored(coll, 10);
    ASSERT_EQ(stored.readData(view->currentStation), QEL::NoErr);
    EXPECT_EQ(stored.accessionNumber(), accession);
    EXPECT_EQ(stored.infoStringValue(coll->dataVar(1), 1), QStringLiteral("bottle 7"));
    EXPECT_TRUE(coll->historyStrings(stored.accessionNumber()).join('\n').contains("EDITINFO"))
        << coll->historyStrings(stored.accessionNumber()).join('\n').toStdString();
}

// The station editors run under the collection's write lock, which a cancelled editor gives back.
TEST_F(ToolsTest, StationEditorsReleaseTheWriteLock)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    const QString path = w->collection()->filePath();
    // While the lock is held nobody else may even open the collection for reading.
    const auto othersMayOpen = [&path] {
        RCollection other(path);
        return other.open(QEL::ReadOnly) != QEL::CollOpenErr;
    };
    for (const int id : {389, 397}) {
        const QString name = id == 389 ? "DlgEditMetaData" : "DlgEditSampleData";
        bool openedMeanwhile = true;
        w->dialogScripts[name] << [&](QDialog&) {
            openedMeanwhile = othersMayOpen();
            return false;
        };
        w->processMenuID(id);
        EXPECT_EQ(count(w, name), 1) << id;
        EXPECT_FALSE(openedMeanwhile) << id;
        EXPECT_TRUE(othersMayOpen()) << id;
    }
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
}

// Close This View: the only view closes the collection; Close Other Views answered No closes the
// others unsaved.
TEST_F(ToolsTest, ClosingViews)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RCollectionManager* manager = w->collectionManager();
    const QString first = w->tabTexts().value(0);
    RView* second = manager->appendView("$TwoScatterWin$", "Second", true);
    ASSERT_NE(second, nullptr);
    manager->appendView("$TwoScatterWin$", "Third", true);
    ASSERT_EQ(w->tabTexts().size(), 3);
    for (const QString& name : w->tabTexts())
        manager->selectView(name)->setModified(true);
    manager->selectView(first);
    w->setRememberedTabIndex(w->tabTexts().indexOf(first));
    w->viewSaveAnswer = RMainWindowServices::No;
    w->processMenuID(501);
    EXPECT_EQ(w->tabTexts(), QStringList {first});
    EXPECT_TRUE(w->asked.contains("Closing views...: Second,Third")
                || w->asked.contains("Closing views...: Third,Second"))
        << w->asked.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "Second.xview"));

    w->setRememberedTabIndex(-1);
    w->processMenuID(500);
    EXPECT_EQ(w->collection(), nullptr);
}

// Redraw over the canvas drops every kept piece before drawing again; over a data window the map
// keeps its pieces.
TEST_F(ToolsTest, RedrawErasesTheWindowsPieces)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    const struct
    {
        int window;
        bool mapKept;
    } cases[] = {{1, true}, {-1, false}, {0, false}};
    for (const auto& c : cases) {
        w->drawCanvas(true, 0);
        ASSERT_TRUE(w->currentView()->isWindowVisible(0)) << "the map holds no pieces to drop";
        w->canvasWidget()->currentWinId = c.window;
        w->mapHeld.clear();
        w->processMenuID(419);
        EXPECT_EQ(w->mapHeld, QList<bool> {c.mapKept}) << c.window;
    }
}

// Escape during a long operation only asks it to stop; layout mode stays as it is.
TEST_F(ToolsTest, EscapeDuringAnOperationOnlyAborts)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RProgress* progress = w->progressReporter();
    ASSERT_NE(progress, nullptr);
    progress->setAborted(false);
    AppStatus::instance()->setAppStatus(AppStatus::Working);
    w->setLayoutChanged(true);
    w->processMenuID(367);
    EXPECT_TRUE(progress->isAborted());
    EXPECT_TRUE(w->layoutChanged());
    EXPECT_TRUE(*AppStatus::instance() == AppStatus::ID(AppStatus::Working));
    progress->setAborted(false);
    AppStatus::instance()->setAppStatus(AppStatus::Ready);
}

// A new window over the canvas takes the place moved by a quarter centimetre per window there is.
TEST_F(ToolsTest, CreateNewWindowGeometry)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    w->canvasWidget()->currentWinId = -1;
    const int n = view->dataWinCount(RDataWindow::AnyScope);
    w->setLayoutChanged(false);
    w->processMenuID(344);
    ASSERT_EQ(view->dataWinCount(RDataWindow::AnyScope), n + 1);
    RDataWindow* added = view->dataWindow(n + 1);
    ASSERT_NE(added, nullptr);
    EXPECT_DOUBLE_EQ(added->bbXLength, 12.0);
    EXPECT_DOUBLE_EQ(added->bbXOffset, 13.3 + 0.25 * n);
    EXPECT_DOUBLE_EQ(added->bbYLength, 12.0);
    EXPECT_DOUBLE_EQ(added->bbYOffset, 5.3 + 0.25 * n);
    EXPECT_EQ(added->scope, RDataWindow::STATION);
    EXPECT_TRUE(w->layoutChanged());
}

// An animation of no frames says nothing and leaves the remembered image file alone.
TEST_F(ToolsTest, AnimationWithoutFramesKeepsTheImageFile)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RCollection* coll = w->collection();
    {
        RConfig settings(coll->settingsFilePath(), nullptr, "Recent");
        settings.setEntry("ImageFile", dir + "old/earlier.gif");
    }
    w->recordAnimations = true;
    w->framesWritten = 0;
    w->dialogScripts["DlgAnimHeaderTime"] << [](QDialog& form) {
        ScriptedWindow::clickButton(form, "okButton");
        return true;
    };
    w->fileAnswers << dir + "none.gif";
    w->processMenuID(311);
    ASSERT_EQ(w->fileDialogs.size(), 1);
    EXPECT_TRUE(w->fileDialogs.first().startsWith("Specify Animation Output File ... | 3 | " + dir + "old/"))
        << w->fileDialogs.first().toStdString();
    EXPECT_TRUE(w->fileDialogs.first().endsWith("_Animation.gif"));
    EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
    RConfig settings(coll->settingsFilePath(), nullptr, "Recent");
    EXPECT_EQ(settings.getEntry("ImageFile"), dir + "old/earlier.gif");
}

// The time kinds start at the day of the dialog's date, counted as the kind counts; a written
// animation is reported and remembered.
TEST_F(ToolsTest, AnimationKindsAndTheirStarts)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    w->recordAnimations = true;
    QList<int> kinds;
    const auto headerTime = [&kinds](QDialog& form) {
        kinds << (form.windowTitle().endsWith("of the Year") ? 2 : 1);
        form.findChild<QLineEdit*>("leDay")->setText("15");
        form.findChild<QComboBox*>("cbMonth")->setCurrentIndex(5);
        form.findChild<QLineEdit*>("leYear")->setText("2020");
        form.findChild<QSpinBox*>("sbFrames")->setValue(3);
        ScriptedWindow::clickButton(form, "okButton");
        return true;
    };
    w->dialogScripts["DlgAnimHeaderTime"] << headerTime << headerTime;
    w->dialogScripts["DlgAnimRange"] << [](QDialog& form) {
        auto* list = form.findChild<QListWidget*>("lbVariables");
        // The primary variable comes preselected; the second one is taken.
        EXPECT_EQ(list->currentRow(), 0);
        list->setCurrentRow(1);
        emit list->itemClicked(list->item(1));
        form.findChild<QSpinBox*>("sbFrames")->setValue(4);
        form.findChild<QLineEdit*>("leStart")->setText("5");
        ScriptedWindow::clickButton(form, "okButton");
        return true;
    };
    const struct
    {
        int id;
        QString recorded;
    } cases[] = {
        {311, QStringLiteral("1 | Time | %1").arg(gregorianDay(2020, 6, 15))},
        {312, QStringLiteral("2 | Day of Year | %1").arg(gregorianDayOfYear(2020, 6, 15))},
        {314, "4 | Temp [degC] | 5"},
    };
    for (const auto& c : cases) {
        w->animations.clear();
        w->boxes.clear();
        const QString path = dir + QStringLiteral("anim%1.gif").arg(c.id);
        w->fileAnswers << path;
        w->processMenuID(c.id);
        EXPECT_EQ(w->animations.join('\n').toStdString(), c.recorded.toStdString()) << c.id;
        EXPECT_EQ(w->boxes, QStringList {"Save Animation ...: Animation written to file:\n\n" + path + " (1)"}) << c.id;
        RConfig settings(w->collection()->settingsFilePath(), nullptr, "Recent");
        EXPECT_EQ(settings.getEntry("ImageFile"), path) << c.id;
    }
    EXPECT_EQ(kinds, QList<int>({1, 2}));
}

// A station chosen by number becomes current when it is valid; otherwise the current one is
// selected again.
TEST_F(ToolsTest, SelectStationByNumber)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    // The window title tells the mode; the number typed, then Find or Cancel.
    const auto choose = [](int number, const char* button, QString* title) {
        return [number, button, title](QDialog& d) {
            *title = d.windowTitle();
            d.findChild<QSpinBox*>("spinBox")->setValue(number);
            ScriptedWindow::clickButton(d, button);
            return true;
        };
    };
    QString title;
    const int accession = static_cast<int>(w->collection()->collectionInventory()->accessionNumber(2));
    w->dialogScripts["DlgStatNumberSelect"] << choose(accession, "pbFind", &title);
    w->processMenuID(346);
    EXPECT_EQ(title, "Select Station by Accession Number");
    EXPECT_EQ(view->currentStation, 2);
    w->dialogScripts["DlgStatNumberSelect"] << choose(1, "pbCancel", &title);
    w->processMenuID(350);
    EXPECT_EQ(title, "Select Station by ID");
    EXPECT_EQ(view->currentStation, 2);
    w->dialogScripts["DlgStatNumberSelect"] << choose(1, "pbFind", &title);
    w->processMenuID(350);
    EXPECT_EQ(view->currentStation, 0);
}

// One calculator window: shown again while it lives, forgotten once it is gone.
TEST_F(ToolsTest, OneCalculatorWindow)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    w->processMenuID(185);
    DlgCalculatorUtil* first = w->calculatorUtil();
    ASSERT_NE(first, nullptr);
    w->processMenuID(185);
    EXPECT_EQ(w->calculatorUtil(), first);
    delete first;
    EXPECT_EQ(w->calculatorUtil(), nullptr);
}

// Delete Window removes data window w; over the map nothing goes.
TEST_F(ToolsTest, DeleteWindow)
{
    ToolWindow* w = startOn(plant("warm.qel", warm));
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    const int n = view->dataWinCount(RDataWindow::AnyScope);
    ASSERT_GE(n, 2);
    w->setLayoutChanged(false);
    w->canvasWidget()->currentWinId = 0;
    w->processMenuID(343);
    EXPECT_EQ(view->dataWinCount(RDataWindow::AnyScope), n);
    EXPECT_FALSE(w->layoutChanged());
    w->canvasWidget()->currentWinId = 2;
    w->processMenuID(343);
    EXPECT_EQ(view->dataWinCount(RDataWindow::AnyScope), n - 1);
    EXPECT_TRUE(w->layoutChanged());
}

// Collection > Compare Data Availability: a readable collection's report in the viewer; a file that is no
// readable collection, or a report that cannot be written, a message naming the file and why, and no viewer.
TEST_F(ToolsTest, CompareDataAvailabilityShowsTheReportOrSaysWhyNot)
{
    const QString own = plant("warm.qel", warm);
    const QString other = plant("other.qel", {{10.0, 5.0, 12, {20, 19}}});
    const QString notes = dir + "notes.qel";
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("These are notes, not a collection.\n");
    }
    const struct
    {
        const char* name;
        QString chosen;
        bool blockReport;
        QString message;
    } cases[] = {
        {"a collection", other, false, QString()},
        {"a file that is no collection", notes, false,
         "Compare Data Availability: " + QDir::toNativeSeparators(notes)
             + "\ncannot be compared with the current collection: it is not a collection that can be read. (2)"},
        {"a file that does not exist", dir + "missing.qel", false,
         "Compare Data Availability: " + QDir::toNativeSeparators(dir + "missing.qel")
             + "\ncannot be compared with the current collection: it is not a collection that can be read. (2)"},
        {"a report that cannot be written", other, true, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolWindow* w = startOn(own);
        ASSERT_NE(w, nullptr);
        const QString misc = w->collection()->miscDir();
        if (c.blockReport) {
            // A file where the misc folder should be: the report has nowhere to go.
            ASSERT_TRUE(QDir(misc).removeRecursively());
            QFile blocker(QDir::cleanPath(misc));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        const QStringList before = QDir(misc).entryList({"data_availability_comparison_*.csv"}, QDir::Files);
        w->fileAnswers << c.chosen;
        w->action(188)->trigger();
        ASSERT_EQ(w->fileDialogs.size(), 1);
        EXPECT_TRUE(w->fileDialogs.first().startsWith("Select other collection... | 1 | "));
        QStringList reports = QDir(misc).entryList({"data_availability_comparison_*.csv"}, QDir::Files);
        for (const QString& old : before)
            reports.removeAll(old);
        if (QString(c.name) == "a collection") {
            EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
            ASSERT_EQ(w->viewed.size(), 1);
            ASSERT_EQ(reports.size(), 1);
            EXPECT_EQ(w->viewed.first(), misc + reports.first());
        } else {
            EXPECT_TRUE(w->viewed.isEmpty()) << w->viewed.join('\n').toStdString();
            EXPECT_TRUE(reports.isEmpty());
            ASSERT_EQ(w->boxes.size(), 1);
            if (c.blockReport) {
                EXPECT_TRUE(w->boxes.first().startsWith("Compare Data Availability: " + QDir::toNativeSeparators(other)
                                                        + "\ncannot be compared with the current collection: "
                                                          "the report\n"));
                EXPECT_TRUE(w->boxes.first().contains("data_availability_comparison_"));
                // With the reason in the user's words.
                EXPECT_TRUE(w->boxes.first().endsWith("\ncould not be written. A part of the folder's path is not a "
                                                      "folder. (Not a directory) (2)"))
                    << w->boxes.first().toStdString();
            } else {
                EXPECT_EQ(w->boxes.first(), c.message);
            }
        }
        delete w;
    }
}

// Inspecting the outliers of one station value by value: every Apply is stored when it is applied, whatever is
// answered next; Cancel ends the inspection and keeps what was applied. The station is shown (and read again)
// for every value, which must not drop an edit of the value before.
TEST_F(ToolsTest, RangeCheckStoresEveryAppliedEditOfAStation)
{
    // Three temperatures above 30 in the first station: samples 1, 3 and 4.
    const std::vector<Planted> warmStation = {{10.0, 5.0, 12, {31, 25, 33, 34}}, {20.0, 10.0, 12, {25, 24}}};
    enum Answer { Flag, Delete, Cancel };
    const struct
    {
        const char* name;
        std::vector<Answer> answers;
        std::vector<double> values;
        QByteArray flags;
        QStringList records;
    } cases[] = {
        {"flag, then cancel", {Flag, Cancel}, {31, 25, 33, 34}, "3000", {"EDITFLAGS"}},
        {"flag, delete, then cancel", {Flag, Delete, Cancel}, {31, 25, QEL::missDOUBLE, 34}, "3000", {"EDITFLAGS", "DELETEDATA"}},
        {"delete, flag, then cancel", {Delete, Flag, Cancel}, {QEL::missDOUBLE, 25, 33, 34}, "0030", {"DELETEDATA", "EDITFLAGS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = plant(QStringLiteral("station%1.qel").arg(&c - cases), warmStation);
        ToolWindow* w = startOn(path);
        ASSERT_NE(w, nullptr);
        RCollection* coll = w->collection();
        const QELQualityFlagSet scheme = coll->dataVar(1)->qfSet();
        // The scheme's "probably bad" flag, "questionable quality".
        const int probablyBad = scheme.indexOf('4');
        ASSERT_GE(probablyBad, 0);
        ASSERT_TRUE(scheme.qfDescription(probablyBad).contains("questionable"));
        // The expected flags name the new flag '3'.
        QByteArray expectedFlags = c.flags;
        expectedFlags.replace('3', scheme.qfVal(probablyBad));
        const QString arrow = QStringLiteral("-> %1").arg(QLatin1Char(scheme.qfVal(probablyBad)));
        w->dialogScripts["DlgOutlierScanPrms"] << rangeParameters(1);
        bool editable = false;
        w->dialogScripts["DlgOutlierResults"] << outlierResults(true, &editable);
        QStringList shown;
        for (Answer a : c.answers)
            w->dialogScripts["DlgOutlierAction"] << [a, probablyBad, &shown](QDialog& form) {
                shown << form.findChild<QLabel*>("tlInfo")->text();
                if (a == Flag) {
                    form.findChild<QRadioButton*>("rbSetQF")->setChecked(true);
                    form.findChild<QComboBox*>("cbQF")->setCurrentIndex(probablyBad);
                } else if (a == Delete) {
                    form.findChild<QRadioButton*>("rbDelete")->setChecked(true);
                }
                click(form, a == Cancel ? "PBCancel" : "PBApply");
                return false;
            };
        w->fileAnswers << "*";
        w->action(187)->trigger();
        ASSERT_TRUE(editable);
        ASSERT_EQ(shown.size(), int(c.answers.size()));
        EXPECT_TRUE(w->boxes.isEmpty()) << w->boxes.join('\n').toStdString();
        // The window shows the stored station (a missing value has the missing flag, written '0' here).
        RStation* work = coll->station();
        ASSERT_NE(work, nullptr);
        ASSERT_EQ(work->readData(0), QEL::NoErr);
        QByteArray shownFlags;
        for (int k = 0; k < work->sampleCount(); ++k) {
            char flag = 0;
            work->value(coll->dataVar(1), k, &flag, false);
            shownFlags += flag == coll->dataVar(1)->missQfVal() ? '0' : flag;
        }
        EXPECT_EQ(shownFlags, expectedFlags);
        delete w;

        // What the collection holds when opened again, and the station's history.
        RCollection again(path);
        const QEL::Status opened = again.open(QEL::ReadOnly);
        ASSERT_TRUE(opened == QEL::NoErr || opened == QEL::CollReadOnly) << opened;
        RStation st(&again, 10);
        ASSERT_EQ(st.readData(0), QEL::NoErr);
        std::vector<double> values;
        QByteArray flags;
        for (int k = 0; k < st.sampleCount(); ++k) {
            char flag = 0;
            values.push_back(st.value(again.dataVar(1), k, &flag, false));
            flags += flag == again.dataVar(1)->missQfVal() ? '0' : flag;
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(flags, expectedFlags);
        QStringList records;
        for (const QString& line : st.historyStrings()) {
            if (line.contains("EDITFLAGS"))
                records << "EDITFLAGS";
            else if (line.contains("DELETEDATA"))
                records << "DELETEDATA";
        }
        EXPECT_EQ(records, c.records) << st.historyStrings().join('\n').toStdString();
        for (const QString& line : st.historyStrings()) {
            if (line.contains("EDITFLAGS"))
                EXPECT_TRUE(line.contains(arrow)) << line.toStdString();
        }
        again.close();
    }
}
