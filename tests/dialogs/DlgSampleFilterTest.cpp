/*
 * Drives the sample filter dialog on a small collection made for each test and compares the filter
 * it leaves behind with what was typed, selected or clicked. The fixture writes the collection,
 * opens it through the manager and owns one filter, which the dialogs opened by its helper edit in
 * place; a second dialog therefore starts from the result of the first. Edits reach that filter
 * when the user switches variables, applies or accepts, and a cancel has to take them back. Modal
 * runs need their script queued before exec() or the window command is called. The last test goes
 * through the manager instead, where the window's own filter may change only after OK.
 */
#include "dialogs/selection/DlgSampleFilter.h"

#include "Shots.h"
#include "TestCollections.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"
#include "derived/RDrvdVariable.h"
#include "derived/RIsoVariable.h"
#include "manager/ManagerTestWindow.h"
#include "maps/RMapWindow.h"
#include "util/QEL.h"
#include "views/RView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using V = QELVariable;

// Rows of the pages: the stored variables, then the quality-flag variable of temperature.
enum Row { Depth = 0, Temperature = 1, Salinity = 2, Oxygen = 3, Label = 4, TemperatureFlag = 5 };
// Together 50 samples, the number of points an unfiltered window loads in the last test.
constexpr int stationCount = 5;
constexpr int samplesPerStation = 10;
// One bit for each character code from 0 to 127; all set means that no flag is filtered out.
const QString allSet = QString(128, '1');

// The bit index is the character code itself: "4" clears bit 52, not bit 4. Codes must stay below
// 128.
QBitArray withoutFlags(const QByteArray& flags)
{
    QBitArray bits(128, true);
    for (char c : flags)
        bits.clearBit(c);
    return bits;
}

// Typed by the user, so that the field counts as edited; an empty text deletes what it holds.
void type(QLineEdit* edit, const QString& text)
{
    // With everything selected, the keys replace the old text. Deleting needs a field that holds
    // something, since Delete in an empty one changes nothing and would not mark it as edited. A
    // failing ASSERT returns from this helper only; the calling test runs on.
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
    ASSERT_EQ(edit->text(), text);
    ASSERT_TRUE(edit->isModified());
}

// Finds the row by its "4: " prefix, so callers need not know the order of the scheme. The result
// is null if the scheme lacks the flag, and has to be checked before use where that is possible.
QListWidgetItem* flagRow(QListWidget* list, char flag)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(QStringLiteral("%1: ").arg(QLatin1Char(flag))))
            return list->item(i);
    return nullptr;
}

int selectedRows(const QListWidget* list)
{
    int n = 0;
    for (int i = 0; i < list->count(); ++i)
        n += list->item(i)->isSelected() ? 1 : 0;
    return n;
}

// Variables with a criterion on the page carry a leading "* "; the others start with blanks.
bool marked(const QComboBox* box, int row)
{
    return box->itemText(row).startsWith(QLatin1String("* "));
}

// Every criterion of every listed variable, for deep comparisons.
QStringList criteria(const QELSampleFilter& filter, const QList<int>& ids)
{
    // Gives one line of text per variable, so a failed comparison shows which criterion differs.
    // It covers only the ids passed in.
    QStringList out;
    for (int id : ids) {
        QString bits;
        const QBitArray q = filter.qualityFilter(id);
        for (int i = 0; i < q.size(); ++i)
            bits += q.testBit(i) ? '1' : '0';
        // Seventeen significant digits tell any two different doubles apart, so a bound that was
        // rounded on its way through the dialog shows up.
        const QPair<double, double> r = filter.rangeFilter(id);
        out << QStringLiteral("%1 %2 %3 %4 [%5]")
                   .arg(id)
                   .arg(bits == allSet ? QStringLiteral("all") : bits)
                   .arg(r.first, 0, 'g', 17)
                   .arg(r.second, 0, 'g', 17)
                   .arg(filter.wildCardFilter(id).join('|'));
    }
    return out;
}

// Depth, temperature and salinity with SeaDataNet flags, oxygen with Argo flags and a text label;
// five stations of ten samples (temperature 10.0 to 24.5), opened through the manager in a view
// holding a sample-by-sample derived variable (temperature flags) and dynamic height, with one
// scatter window of temperature over depth.
class SampleFilterDialog : public ::testing::Test
{
protected:
    // The order matters: the file is created, filled and closed first, then opened by the manager;
    // stations are selected and derived variables added before the scatter window that uses the
    // collection is appended.
    void SetUp() override
    {
        path = dir.filePath("filter.qel");
        QList<V*> datas = testcoll::makeVars({{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                              {"Temperature", "degC", V::BASIC, 2, V::FLOAT},
                                              {"Salinity", "", V::BASIC, 3, V::FLOAT},
                                              {"Oxygen", "umol/kg", V::BASIC, 1, V::FLOAT},
                                              {"Label", "", V::BASIC, 0, V::TEXT}});
        // Three variables share one scheme and oxygen has another, which lets the tests tell "all
        // variables" from "all variables of this scheme".
        for (int i : {0, 1, 2})
            datas[i]->setQFSet(QELQualityFlagSet::SEADATANET);
        datas[3]->setQFSet(QELQualityFlagSet::ARGO);
        ASSERT_EQ(testcoll::createCollection(path, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6), datas),
                  QEL::NoErr);
        {
            // The block ends the life of this collection object before the manager opens the same
            // file.
            RCollection made(path);
            ASSERT_EQ(made.open(QEL::ReadWrite), QEL::NoErr);
            RStation st(&made, 100);
            for (int s = 0; s < stationCount; ++s) {
                std::vector<double> depth, temp, salt, oxy;
                QStringList labels;
                for (int k = 0; k < samplesPerStation; ++k) {
                    // Sample k = 5 of station s = 2 gets depth 52 and temperature 10 + 7.5 + 0.2 =
                    // 17.7. The temperatures run from 10.0 up to 23.9 at k = 9, s = 4.
                    depth.push_back(10.0 * k + s);
                    temp.push_back(10.0 + 1.5 * k + 0.1 * s);
                    salt.push_back(34.0 + 0.1 * k);
                    oxy.push_back(250.0 - k);
                    labels << QStringLiteral("s%1").arg(k);
                }
                ASSERT_EQ(
                    fixture::appendStation(made, st, "C1", {depth, temp, salt, oxy}, samplesPerStation, Label, labels),
                    QEL::NoErr);
            }
        }
        ASSERT_TRUE(window.manager.openCollection(path, "$FullScreenMap$", QEL::ReadWrite));
        coll = window.manager.collection();
        view = window.manager.currentView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->mapWin, nullptr);
        // Fills the map's list of valid stations, which is checked here because the point counts
        // of the last test rest on all five being in it.
        view->mapWin->selectStations();
        ASSERT_EQ(view->mapWin->validStations.size(), stationCount);
        // Of the two derived variables only this one is expected on the dialog's pages; dynamic
        // height is there to show that it is left out.
        flagVar = appendDerived("QF Temperature", DRVDVART::QUALITYFLAG, {Temperature});
        dynHeight = appendDerived("Dynamic Height", DRVDVART::DYNHEIGHT, {Depth, Temperature, Salinity});
        // The tests reach this window as number 1 of the view.
        scatter = view->appendDataWindow(nullptr, RDataWindow::SCATTER, 10, 2, 10, 2, Temperature, false, Depth, true,
                                         -1, false);
        ASSERT_NE(scatter, nullptr);
        // Comes last, so that the undo test starts from a history that already knows the scatter
        // window.
        view->resetHistory(false);
    }
    // Returns the id under which the collection holds the new variable. A bad status is reported
    // but does not stop the call, because ASSERT cannot be used in a function that returns a
    // value.
    int appendDerived(const char* name, DRVDVART::VarType kind, const QVector<int>& inputs)
    {
        QEL::Status status = QEL::NoErr;
        QString message;
        auto* var = new RDrvdVariable(status, message, coll, name, "", kind, 2, inputs, {}, {}, {}, nullptr);
        EXPECT_EQ(status, QEL::NoErr) << message.toStdString();
        return coll->appendDerivedVar(var, QEL::missINT32);
    }
    // The dialog gets the address of the fixture's filter, so tests read results from it without
    // asking the dialog. Anything the filter should hold at opening must be set before this call.
    std::unique_ptr<DlgSampleFilter> open(const QString& title = QStringLiteral("Sample Filter - Window 1"))
    {
        return std::make_unique<DlgSampleFilter>(&window, &filter, coll, view, title, true, true);
    }
    QList<int> ids() const { return DlgSampleFilter::filterVarIds(coll); }
    // Translates a page row into a variable id; a row beyond the list gives -1. For the stored
    // variables both numbers are equal, for the derived one they need not be.
    int id(int row) const { return ids().value(row, -1); }

    // Declared first and so destroyed last: the folder outlives the window that has the collection
    // file open.
    QTemporaryDir dir;
    ManagerTestWindow window;
    // Declared after the window it points to, so it is destroyed before that window.
    ScriptedWindow::AsMainWindow installed {&window};
    QString path;
    // Collection, view and scatter window are obtained from the manager in SetUp; the fixture does
    // not delete them.
    RCollection* coll = nullptr;
    RView* view = nullptr;
    RDataWindow* scatter = nullptr;
    int flagVar = -1;
    int dynHeight = -1;
    QELSampleFilter filter;
};

} // namespace

TEST_F(SampleFilterDialog, ListsTheStoredVariablesThenTheSampleBySampleDerivedOnes)
{
    // Dynamic height has an id in the collection as well, yet must not appear here. A null
    // collection gives an empty list.
    EXPECT_EQ(ids(), QList<int>({0, 1, 2, 3, 4, flagVar}));
    EXPECT_TRUE(DlgSampleFilter::filterVarIds(nullptr).isEmpty());
    auto d = open();
    // Both pages offer the same rows. The number shown is the id plus one, and the unit in
    // brackets is dropped where a variable has none, as for the label.
    for (QComboBox* box : {d->cbVariables1, d->cbVariables2}) {
        ASSERT_EQ(box->count(), 6);
        EXPECT_EQ(box->itemText(Depth), "     1: Depth [m]");
        EXPECT_EQ(box->itemText(Label), "     5: Label");
        EXPECT_TRUE(box->itemText(TemperatureFlag).startsWith("  drvd: ")) << box->itemText(5).toStdString();
    }
}

TEST_F(SampleFilterDialog, AnEmptyFilterOpensOnTheQualityPageAndOkWithoutEditsIsRejected)
{
    auto d = open();
    EXPECT_EQ(d->windowTitle(), "Sample Filter - Window 1");
    // Index 1 is the quality page, the one expected in front when nothing is filtered.
    EXPECT_EQ(d->tabWidget->currentIndex(), 1);
    EXPECT_EQ(d->tabWidget->tabText(0), "&Range");
    EXPECT_EQ(d->tabWidget->tabText(1), "&Quality");
    EXPECT_EQ(d->cbVariables1->currentIndex(), 0);
    EXPECT_EQ(d->cbVariables2->currentIndex(), 0);
    for (int row = 0; row < 6; ++row)
        EXPECT_FALSE(marked(d->cbVariables1, row) || marked(d->cbVariables2, row)) << row;
    const QELQualityFlagSet sdn(QELQualityFlagSet::SEADATANET);
    EXPECT_EQ(d->qfList->count(), sdn.size());
    // An unfiltered variable shows all its flags selected, since a selected row means the flag is
    // kept.
    EXPECT_EQ(selectedRows(d->qfList), sdn.size());
    EXPECT_EQ(d->qfList->item(0)->text(),
              QStringLiteral("%1: %2").arg(QLatin1Char(sdn.qfVal(0))).arg(sdn.qfDescription(0)));
    EXPECT_TRUE(d->rangeLower->text().isEmpty() && d->rangeUpper->text().isEmpty());
    EXPECT_EQ(d->rangeVarLabel->text(), "0 of 6 variables range filtering");
    EXPECT_EQ(d->qfVarLabel->text(), "0 of 6 variables quality filtering");

    // The script waits in a queue under the dialog's class name and runs once exec() has opened
    // the form. An OK that changes nothing must end like a cancel, with 0, so callers can skip the
    // work that follows a change.
    window.dialogScripts["DlgSampleFilter"]
        << [](QDialog& form) { return ScriptedWindow::clickButton(form, "buttonOk"); };
    EXPECT_EQ(d->exec(), 0);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(filter.isEmpty());
}

TEST_F(SampleFilterDialog, DeselectedFlagsClearOnlyTheirCharactersBitsAndAFullSelectionRemovesTheEntry)
{
    auto d = open();
    d->cbVariables2->setCurrentIndex(Temperature);
    ASSERT_NE(flagRow(d->qfList, '4'), nullptr);
    // Only bit 52 is cleared; the other 127 stay set, including those of characters the scheme
    // does not define.
    flagRow(d->qfList, '4')->setSelected(false);
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(filter.qualityFilter(id(Temperature)), withoutFlags("4"));
    EXPECT_EQ(filter.qualityFilterVarIDs(), QList<int>({id(Temperature)}));

    // Reopened, the dialog shows the filtered variable; every row selected again removes it.
    auto again = open();
    EXPECT_EQ(again->cbVariables2->currentIndex(), Temperature);
    EXPECT_TRUE(marked(again->cbVariables2, Temperature));
    EXPECT_EQ(again->qfVarLabel->text(), "1 of 6 variables quality filtering");
    EXPECT_FALSE(flagRow(again->qfList, '4')->isSelected());
    // A full selection has to remove the variable's entry, not store one with all bits set, or the
    // variable would still count as filtered. Removing it is a change, so OK is accepted this
    // time.
    again->qfList->selectAll();
    again->accept();
    EXPECT_EQ(again->result(), QDialog::Accepted);
    EXPECT_FALSE(filter.isQualityFiltering());
}

TEST_F(SampleFilterDialog, ApplyToAllCopiesTheFlagsWithinTheSchemeOrClearsEveryVariable)
{
    // The bits from a selection: only the scheme's characters follow it.
    const QELQualityFlagSet argo(QELQualityFlagSet::ARGO);
    // Everything but the first flag is selected, so just that flag's character loses its bit. The
    // empty selection in the second check clears all characters of the scheme and leaves the
    // remaining bits set.
    QList<bool> selection;
    for (int i = 0; i < argo.size(); ++i)
        selection << (i != 0);
    EXPECT_EQ(DlgSampleFilter::flagBits(argo, selection), withoutFlags(QByteArray(1, argo.qfVal(0))));
    EXPECT_EQ(DlgSampleFilter::flagBits(argo, {}), withoutFlags(argo.values().join("").toLatin1()));

    auto d = open();
    d->cbVariables2->setCurrentIndex(Temperature);
    flagRow(d->qfList, '4')->setSelected(false);
    // The button writes to the filter at once; the checks below read it without any accept().
    d->applyToAllQf->click();
    // A derived variable's flags read in the primary variable's scheme, and follow it.
    QList<int> sameScheme;
    // Asks the collection for the scheme shown for each variable instead of listing ids, which
    // brings in the derived flag variable. The comparison below also relies on both lists having
    // the same order.
    for (int v : ids())
        if (coll->shownQfSet(coll->dataVar(v)) == QELQualityFlagSet(QELQualityFlagSet::SEADATANET))
            sameScheme << v;
    ASSERT_EQ(sameScheme.mid(0, 3), QList<int>({id(Depth), id(Temperature), id(Salinity)}));
    EXPECT_TRUE(sameScheme.contains(flagVar));
    EXPECT_EQ(filter.qualityFilterVarIDs(), sameScheme);
    for (int v : sameScheme)
        EXPECT_EQ(filter.qualityFilter(v), withoutFlags("4")) << v;
    // Argo's "4" is another flag: oxygen keeps every flag.
    EXPECT_FALSE(filter.isQualityFiltering(id(Oxygen)));
    EXPECT_TRUE(marked(d->cbVariables2, Depth) && marked(d->cbVariables2, Salinity));
    EXPECT_FALSE(marked(d->cbVariables2, Oxygen));
    // The marks change the item texts of the box, but the chosen variable has to stay chosen.
    EXPECT_EQ(d->cbVariables2->currentIndex(), Temperature);
    // The derived variable offers the primary variable's flags, its bad one unselected.
    d->cbVariables2->setCurrentIndex(ids().indexOf(flagVar));
    const QELQualityFlagSet sdn(QELQualityFlagSet::SEADATANET);
    ASSERT_EQ(d->qfList->count(), sdn.size());
    EXPECT_EQ(d->qfList->item(4)->text(), QStringLiteral("4: %1").arg(sdn.qfDescription(4)));
    EXPECT_FALSE(flagRow(d->qfList, '4')->isSelected());
    saveShot(d.get(), "sample-filter-derived-flags.png");

    // Every flag selected removes the quality criteria of all variables, whatever their scheme.
    filter.setQualityFilter(id(Oxygen), withoutFlags("3"));
    auto all = open();
    // The selection is made on depth, a SeaDataNet variable, while oxygen has just received an
    // entry under the Argo scheme; that entry must go too.
    all->cbVariables2->setCurrentIndex(Depth);
    all->qfList->selectAll();
    all->applyToAllQf->click();
    EXPECT_FALSE(filter.isQualityFiltering());
    EXPECT_EQ(all->qfVarLabel->text(), "0 of 6 variables quality filtering");
}

TEST_F(SampleFilterDialog, RangesAndWildcardsAreStoredAsTyped)
{
    // A null upper text marks a wildcard case, where lower holds the patterns. Otherwise an empty
    // bound is stored as open: missDOUBLE below, largeDOUBLE above. Text that gives no finite
    // number, such as "abc", "nan" or "inf", counts as empty, and two empty bounds remove the
    // entry. The pair 25 and 15 is kept as typed, not swapped.
    const struct
    {
        int row;
        const char* lower;
        const char* upper;
        bool filtering;
        double from, to;
        QStringList patterns;
    } cases[] = {
        {Temperature, "", "", false, QEL::missDOUBLE, QEL::largeDOUBLE, {}},
        {Temperature, "abc", "abc", false, QEL::missDOUBLE, QEL::largeDOUBLE, {}},
        {Temperature, "nan", "inf", false, QEL::missDOUBLE, QEL::largeDOUBLE, {}},
        {Temperature, "15", "", true, 15, QEL::largeDOUBLE, {}},
        {Temperature, "", "20.5", true, QEL::missDOUBLE, 20.5, {}},
        {Temperature, "25", "15", true, 25, 15, {}},
        {Label, "a* || b?", nullptr, true, 0, 0, {"a*", "b?"}},
        {Label, "", nullptr, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lower) + " / " + (c.upper ? c.upper : "(wildcards)"));
        // Every case starts from an entry of its own.
        filter = QELSampleFilter();
        filter.setRangeFilter(id(Temperature), 1, 2);
        filter.setWildCardFilter(id(Label), {"x*"});
        auto d = open();
        d->cbVariables1->setCurrentIndex(c.row);
        const bool numeric = c.upper != nullptr;
        // The dialog is never shown here, so isVisible() would be false for all fields; isHidden()
        // tells which ones were hidden on purpose.
        EXPECT_EQ(d->rangeLower->isHidden(), !numeric);
        EXPECT_EQ(d->label1->isHidden(), !numeric);
        EXPECT_EQ(d->leWildcards->isHidden(), numeric);
        EXPECT_EQ(d->tlWildcards->isHidden(), numeric);
        if (numeric) {
            EXPECT_EQ(d->rangeLower->text(), "1.00");
            type(d->rangeLower, c.lower);
            type(d->rangeUpper, c.upper);
        } else {
            EXPECT_EQ(d->leWildcards->text(), "x*");
            type(d->leWildcards, c.lower);
        }
        d->accept();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        if (numeric) {
            EXPECT_EQ(filter.isRangeFiltering(id(Temperature)), c.filtering);
            EXPECT_EQ(filter.rangeFilter(id(Temperature)), qMakePair(c.from, c.to));
        } else {
            EXPECT_EQ(filter.isWildCardFiltering(id(Label)), c.filtering);
            EXPECT_EQ(filter.wildCardFilter(id(Label)), c.patterns);
        }
    }

    // The separator is " || " with its blanks, so "a*||b?" remains one pattern. Empty parts are
    // dropped: "a* ||  || b?" gives two patterns, not three.
    const struct
    {
        const char* text;
        QStringList parts;
    } splits[] = {{"a* || b?", {"a*", "b?"}},
                  {"", {}},
                  {" || a*", {"a*"}},
                  {"a* ||  || b?", {"a*", "b?"}},
                  {"a*||b?", {"a*||b?"}}};
    for (const auto& s : splits)
        EXPECT_EQ(DlgSampleFilter::splitWildcards(s.text), s.parts) << s.text;
}

TEST_F(SampleFilterDialog, SwitchingVariablesStoresAtOnceAndCancelRestoresEveryCriterion)
{
    filter.setRangeFilter(id(Salinity), 34.2, 34.6);
    filter.setWildCardFilter(id(Label), {"s1", "s[2-4]"});
    filter.setQualityFilter(id(Oxygen), withoutFlags("34"));
    // The state is kept twice: as a copy for the filter's own comparison and as text, which does
    // not depend on that comparison being complete.
    const QELSampleFilter opened = filter;
    const QStringList before = criteria(filter, ids());

    auto d = open();
    // Each page opens on its own filtered variable. Salinity comes before the label, which is
    // filtered too.
    EXPECT_EQ(d->cbVariables1->currentIndex(), Salinity);
    EXPECT_EQ(d->cbVariables2->currentIndex(), Oxygen);
    EXPECT_EQ(d->rangeVarLabel->text(), "2 of 6 variables range filtering");
    // Nothing is stored while typing; leaving the variable stores the bound, and the empty upper
    // field becomes the open value. The count rises to three: temperature, salinity and the label.
    d->cbVariables1->setCurrentIndex(Temperature);
    type(d->rangeLower, "15");
    d->cbVariables1->setCurrentIndex(Depth);
    EXPECT_EQ(filter.rangeFilter(id(Temperature)), qMakePair(15.0, QEL::largeDOUBLE));
    EXPECT_TRUE(marked(d->cbVariables1, Temperature));
    EXPECT_EQ(d->cbVariables1->currentIndex(), Depth);
    EXPECT_EQ(d->rangeVarLabel->text(), "3 of 6 variables range filtering");

    d->cbVariables1->setCurrentIndex(Label);
    type(d->leWildcards, "q*");
    // Makes the same round on the quality page: depth gains an entry when it is left, which with
    // oxygen gives two.
    d->cbVariables2->setCurrentIndex(Depth);
    flagRow(d->qfList, '3')->setSelected(false);
    d->cbVariables2->setCurrentIndex(Oxygen);
    EXPECT_EQ(filter.qualityFilter(id(Depth)), withoutFlags("3"));
    EXPECT_EQ(d->qfVarLabel->text(), "2 of 6 variables quality filtering");
    // This edit is still only in the list when the dialog is cancelled, while the pattern "q*" is
    // stored by the switch on the next line. Cancel has to deal with both kinds.
    flagRow(d->qfList, '3')->setSelected(true);
    d->cbVariables1->setCurrentIndex(Salinity);
    EXPECT_EQ(filter.wildCardFilter(id(Label)), QStringList {"q*"});

    window.dialogScripts["DlgSampleFilter"]
        << [](QDialog& form) { return ScriptedWindow::clickButton(form, "buttonCancel"); };
    // Temperature and depth had no entry at opening and must lose theirs; the label must get its
    // two patterns back.
    EXPECT_EQ(d->exec(), 0);
    EXPECT_EQ(criteria(filter, ids()), before);
    EXPECT_TRUE(filter == opened);
}

TEST_F(SampleFilterDialog, RelaxButtonsRemoveWhatTheyNameAndRefillTheirPage)
{
    filter.setRangeFilter(id(Temperature), 12, 18);
    filter.setRangeFilter(id(Salinity), 34, 35);
    filter.setWildCardFilter(id(Label), {"s1"});
    filter.setQualityFilter(id(Temperature), withoutFlags("34"));
    filter.setQualityFilter(id(Oxygen), withoutFlags("4"));
    auto d = open();
    ASSERT_EQ(d->cbVariables1->currentIndex(), Temperature);
    EXPECT_EQ(d->rangeLower->text(), "12.00");

    // Takes effect at once and only for the current variable: salinity's range and the label's
    // pattern remain, hence "2 of 6".
    d->relaxThisRange->click();
    EXPECT_FALSE(filter.isRangeFiltering(id(Temperature)));
    EXPECT_TRUE(filter.isRangeFiltering(id(Salinity)));
    EXPECT_FALSE(marked(d->cbVariables1, Temperature));
    EXPECT_TRUE(d->rangeLower->text().isEmpty() && d->rangeUpper->text().isEmpty());
    EXPECT_EQ(d->rangeVarLabel->text(), "2 of 6 variables range filtering");

    // Relaxing an unfiltered variable drops what was typed but not stored.
    type(d->rangeUpper, "13");
    d->relaxThisRange->click();
    EXPECT_TRUE(d->rangeUpper->text().isEmpty());

    // Clears ranges and wildcards together, because both belong to this page and its count. The
    // quality entries are still there for the checks below.
    d->relaxAllRange->click();
    EXPECT_FALSE(filter.isRangeFiltering() || filter.isWildCardFiltering());
    EXPECT_EQ(d->rangeVarLabel->text(), "0 of 6 variables range filtering");

    ASSERT_EQ(d->cbVariables2->currentIndex(), Temperature);
    // Drops temperature's entry only, and its list must be filled again with all rows selected.
    d->relaxQf->click();
    EXPECT_EQ(filter.qualityFilterVarIDs(), QList<int>({id(Oxygen)}));
    EXPECT_EQ(selectedRows(d->qfList), d->qfList->count());
    EXPECT_FALSE(marked(d->cbVariables2, Temperature));
    // The relaxing was already stored, but it differs from the state at opening, so OK counts as a
    // change.
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST_F(SampleFilterDialog, BoundsWithMoreDecimalsThanShownSurviveBeingShown)
{
    // The fields show two decimals. If the dialog read them back, 12.3456 would turn into 12.35
    // just by being looked at.
    filter.setRangeFilter(id(Temperature), 12.3456, 19.98765);
    // This list cannot survive the text field either: one pattern contains the separator and would
    // be split into "a" and "b", and the empty one would be dropped.
    filter.setWildCardFilter(id(Label), {"a || b", ""});
    const QELSampleFilter opened = filter;
    auto d = open();
    ASSERT_EQ(d->cbVariables1->currentIndex(), Temperature);
    EXPECT_EQ(d->rangeLower->text(), "12.35");
    EXPECT_EQ(d->rangeUpper->text(), "19.99");
    // Visits the label and returns to temperature, so that both entries are shown and left once
    // without an edit.
    d->cbVariables1->setCurrentIndex(Label);
    d->cbVariables1->setCurrentIndex(Salinity);
    d->cbVariables1->setCurrentIndex(Temperature);
    EXPECT_TRUE(filter == opened);
    EXPECT_EQ(filter.rangeFilter(id(Temperature)), qMakePair(12.3456, 19.98765));
    // No field was edited, so OK stores nothing and ends as rejected.
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(filter == opened);

    // An edited field stores what it holds; the other bound stays as it was.
    auto edited = open();
    // Only the upper field counts as edited. The lower one shows 12.35 at this moment, yet the
    // stored 12.3456 must be kept.
    type(edited->rangeUpper, "19");
    edited->accept();
    EXPECT_EQ(edited->result(), QDialog::Accepted);
    EXPECT_EQ(filter.rangeFilter(id(Temperature)), qMakePair(12.3456, 19.0));
}

TEST_F(SampleFilterDialog, ApplyingGloballyGivesTheFilterToTheIsosurfaceVariablesAndEveryWindow)
{
    RDataWindow* second
        = view->appendDataWindow(nullptr, RDataWindow::SCATTER, 10, 2, 10, 14, Salinity, false, Depth, true, -1, false);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(view->isoVarSet, nullptr);
    QELSampleFilter other;
    other.setRangeFilter(id(Oxygen), 0, 100);
    // Makes this window differ from the fixture's filter, which is empty, and from the first
    // window.
    second->setSampleFilter(other);

    // Only the second window differs from the filter edited.
    auto d = open();
    // The edited filter itself does not change here. OK is accepted all the same, because applying
    // it to all windows changes the second one.
    d->cbApplyAll->setChecked(true);
    d->accept();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_TRUE(second->sampleFilter.isEmpty());

    // Set before the dialog opens, so there is again no edit inside it; the difference lies in the
    // windows and in the isosurface variables.
    filter.setQualityFilter(id(Salinity), withoutFlags("9"));
    auto changed = open();
    changed->cbApplyAll->setChecked(true);
    window.dialogScripts["DlgSampleFilter"]
        << [](QDialog& form) { return ScriptedWindow::clickButton(form, "buttonOk"); };
    EXPECT_EQ(changed->exec(), 1);
    EXPECT_TRUE(*view->isoVarSet->sampleFilter() == filter);
    for (RDataWindow* w : view->dataWins)
        EXPECT_TRUE(w->sampleFilter == filter);

    // Unchecked, the windows are left alone.
    auto alone = open();
    // The typed bound goes into the fixture's filter, while the second window keeps the filter
    // from the step before, so the two must now differ.
    type(alone->rangeUpper, "1");
    alone->accept();
    EXPECT_FALSE(second->sampleFilter == filter);
}

TEST_F(SampleFilterDialog, ExportUseAndACollectionWithoutVariables)
{
    auto d = open(QStringLiteral("Export Sample Filter Settings"));
    EXPECT_EQ(d->windowTitle(), "Export Sample Filter Settings");
    // Leaves one unsaved edit on each page; cancel must let neither reach the filter.
    type(d->rangeLower, "3");
    d->qfList->item(0)->setSelected(false);
    window.dialogScripts["DlgSampleFilter"]
        << [](QDialog& form) { return ScriptedWindow::clickButton(form, "buttonCancel"); };
    EXPECT_EQ(d->exec(), 0);
    EXPECT_TRUE(filter.isEmpty());

    // No variables: empty pages whose buttons do nothing, and OK ends rejected.
    DlgSampleFilter empty(&window, &filter, nullptr, view, QStringLiteral("Export Sample Filter Settings"), true, true);
    EXPECT_EQ(empty.cbVariables1->count(), 0);
    EXPECT_EQ(empty.qfList->count(), 0);
    // A disabled button ignores click(), so the methods behind the buttons are also called
    // directly below. With a null collection there is no current variable for them to work on.
    for (QPushButton* b : {empty.relaxThisRange, empty.relaxAllRange, empty.relaxQf, empty.applyToAllQf})
        b->click();
    empty.relaxRange();
    empty.relaxRanges();
    empty.relaxQuality();
    empty.applyQFtoAll();
    empty.accept();
    EXPECT_EQ(empty.result(), QDialog::Rejected);
    EXPECT_TRUE(filter.isEmpty());
}

TEST_F(SampleFilterDialog, TheWindowCommandChangesPointsOnOkOnlyAndUndoBringsThemBack)
{
    // Loads the unfiltered window first, which gives the full count of 50 that the later counts
    // are measured against.
    ASSERT_EQ(view->dataWindow(1)->loadData(), stationCount * samplesPerStation);
    const QStringList memos = view->undoMemos();
    // Runs inside modifySampleFilter() further down, while the dialog is open. The lambda refers
    // to locals of this test, so it must be used up before the test ends. The cast throws if
    // another dialog turns up.
    window.dialogScripts["DlgSampleFilter"] << [&](QDialog& form) {
        auto& d = dynamic_cast<DlgSampleFilter&>(form);
        EXPECT_EQ(d.windowTitle(), "Sample Filter - Window 1");
        d.cbVariables1->setCurrentIndex(Temperature);
        type(d.rangeLower, "15");
        type(d.rangeUpper, "20");
        // Switching stores into the dialog's filter, not yet into the window.
        d.cbVariables1->setCurrentIndex(Salinity);
        EXPECT_TRUE(d.filter->isRangeFiltering(id(Temperature)));
        EXPECT_TRUE(view->dataWindow(1)->sampleFilter.isEmpty());
        EXPECT_FALSE(view->dataWindow(1)->isToDo(RDataWindow::LoadData));
        return ScriptedWindow::clickButton(form, "buttonOk");
    };
    // Marks the window's steps as done, so that a pending LoadData afterwards can only come from
    // the command.
    view->dataWindow(1)->setDone(RDataWindow::EndOfSteps);
    EXPECT_TRUE(window.manager.modifySampleFilter(1, 52));
    RDataWindow* w = view->dataWindow(1);
    EXPECT_EQ(w->sampleFilter.rangeFilter(id(Temperature)), qMakePair(15.0, 20.0));
    EXPECT_TRUE(w->isToDo(RDataWindow::LoadData));
    // By the formula in SetUp, samples 4 to 6 of each station lie within 15 to 20 (16.0 to 19.4),
    // which is 15 of the 50.
    const int filtered = w->loadData();
    EXPECT_GT(filtered, 0);
    EXPECT_LT(filtered, stationCount * samplesPerStation);
    ASSERT_FALSE(view->undoMemos().isEmpty());
    EXPECT_EQ(view->undoMemos().last(), "Edit Sample Filter - Window 1");

    // The window is fetched from the view again from here on; the pointer w taken before the undo
    // is not used any more.
    view->undo(1);
    EXPECT_EQ(view->undoMemos(), memos);
    ASSERT_NE(view->dataWindow(1), nullptr);
    // The rebuilt map chooses its stations anew, as its first drawing would.
    view->mapWin->selectStations();
    EXPECT_TRUE(view->dataWindow(1)->sampleFilter.isEmpty());
    EXPECT_EQ(view->dataWindow(1)->loadData(), stationCount * samplesPerStation);

    // Cancel records nothing and the window keeps its points.
    window.dialogScripts["DlgSampleFilter"] << [&](QDialog& form) {
        auto& d = dynamic_cast<DlgSampleFilter&>(form);
        d.cbVariables1->setCurrentIndex(Temperature);
        type(d.rangeLower, "15");
        // Switching makes the dialog store the bound before the cancel, which shows that its
        // filter is kept apart from the window's.
        d.cbVariables1->setCurrentIndex(Depth);
        return ScriptedWindow::clickButton(form, "buttonCancel");
    };
    // Needed a second time, as the loading above and the undo may have changed which steps are
    // pending.
    view->dataWindow(1)->setDone(RDataWindow::EndOfSteps);
    EXPECT_FALSE(window.manager.modifySampleFilter(1, 52));
    EXPECT_EQ(view->undoMemos(), memos);
    EXPECT_TRUE(view->dataWindow(1)->sampleFilter.isEmpty());
    EXPECT_FALSE(view->dataWindow(1)->isToDo(RDataWindow::LoadData));
    EXPECT_EQ(view->dataWindow(1)->loadData(), stationCount * samplesPerStation);
}
