#include "ScriptedWindow.h"
#include "dialogs/views/DlgSelectAxisVar.h"

#include <gtest/gtest.h>

namespace {

// Answers the axis-variable list with a fixed row and flag.
class SelectingWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        if (auto* select = dynamic_cast<DlgSelectAxisVar*>(&dialog)) {
            *select->row = row;
            *select->reversed = reversed;
            return accept;
        }
        return false;
    }
    int row = 0;
    bool reversed = false;
    bool accept = true;
};

} // namespace

TEST(ViewDialogs, AxisVariableChoiceComesBackOnlyWhenAccepted)
{
    const struct
    {
        const char* what;
        bool batch, accept;
        int answer;
        bool answerReversed;
        int accepted, row;
        bool reversed;
    } cases[] = {
        {"a row chosen and reversed", false, true, 2, true, 1, 2, true},
        {"the first row", false, true, 0, false, 1, 0, false},
        {"cancelled", false, false, 2, true, 0, 1, false},
        {"a row outside the list", false, true, 3, true, 0, 1, false},
        {"no row", false, true, -1, true, 0, 1, false},
        {"batch runs ask nothing", true, true, 2, true, 0, 1, false},
    };
    for (const auto& c : cases) {
        SelectingWindow window;
        window.batch = c.batch;
        window.accept = c.accept;
        window.row = c.answer;
        window.reversed = c.answerReversed;
        int row = 1;
        bool reversed = false;
        DlgSelectAxisVar dialog(&window, "X-Axis Variable: Window 1", {"a", "b", "c"}, &row, &reversed);
        EXPECT_EQ(dialog.exec(), c.accepted) << c.what;
        EXPECT_EQ(row, c.row) << c.what;
        EXPECT_EQ(reversed, c.reversed) << c.what;
        EXPECT_EQ(window.asked, c.batch ? QStringList() : QStringList {"DlgSelectAxisVar"}) << c.what;
    }
    int row = 0;
    bool reversed = true;
    EXPECT_EQ(DlgSelectAxisVar(nullptr, "t", {"a"}, &row, &reversed).exec(), 0);
    EXPECT_TRUE(reversed);
}
