#include "MenuWindowFixture.h"

#include "collops/RCoverageChecker.h"

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

class OrderCommandTest : public MenuWindowTest
{
protected:
    MenuWindow* startOver(const QString& name)
    {
        MenuWindow* w = start();
        if (!w)
            return nullptr;
        if (!open(w, makeCollection(name, {3, 4, 2})))
            return nullptr;
        AppStatus::instance()->setAppStatus(AppStatus::Ready);
        w->asked.clear();
        return w;
    }
};

} // namespace

// Accepted, the new order is an undo step of the view; cancelled, nothing is recorded.
TEST_F(OrderCommandTest, DisplayOrderRecordsAnUndoStep)
{
    MenuWindow* w = startOver("order.qel");
    ASSERT_NE(w, nullptr);
    RView* view = w->currentView();
    const QList<int> before = view->dataVarShowList;
    ASSERT_GE(before.size(), 2);
    const QStringList memos = view->undoMemos();
    const struct
    {
        const char* what;
        const char* button;
        QList<int> order;
        QStringList memos;
    } cases[] = {
        {"cancelled", "cancelButton", before, memos},
        {"moved to the bottom", "okButton", before.mid(1) + before.mid(0, 1),
         memos + QStringList {"Change Variable Display Order"}},
    };
    for (const auto& k : cases) {
        w->dialogScripts["DlgOrderedVarList"] << [&k](QDialog& form) {
            form.findChild<QListWidget*>("listWidget")->setCurrentRow(0);
            form.findChild<QPushButton*>("bottomButton")->click();
            form.findChild<QPushButton*>(k.button)->click();
            return false;
        };
        w->processMenuID(402);
        EXPECT_TRUE(w->asked.contains("DlgOrderedVarList")) << k.what;
        EXPECT_EQ(view->dataVarShowList, k.order) << k.what;
        EXPECT_EQ(view->undoMemos(), k.memos) << k.what;
    }
}

TEST_F(OrderCommandTest, CoverageCriteriaTakeEffectWhenAccepted)
{
    MenuWindow* w = startOver("coverage.qel");
    ASSERT_NE(w, nullptr);
    RCoverageChecker* checker = w->collection()->coverageChecker();
    ASSERT_NE(checker, nullptr);
    const struct
    {
        const char* what;
        const char* button;
        int minVals;
    } cases[] = {{"cancelled", "cancelButton", RCoverageChecker::dfltMinVals}, {"accepted", "okButton", 12}};
    for (const auto& k : cases) {
        w->dialogScripts["DlgGoodCovCriteria"] << [&k](QDialog& form) {
            form.findChild<QSpinBox*>("minValsSpinBox")->setValue(12);
            form.findChild<QPushButton*>(k.button)->click();
            return false;
        };
        w->processMenuID(53);
        EXPECT_TRUE(w->asked.contains("DlgGoodCovCriteria")) << k.what;
        int minVals = 0, minPerc = 0;
        double gapAtMin = 0, gapSlope = 0, gapUpperLimit = 0;
        checker->vals(minVals, minPerc, gapAtMin, gapSlope, gapUpperLimit);
        EXPECT_EQ(minVals, k.minVals) << k.what;
    }
}
