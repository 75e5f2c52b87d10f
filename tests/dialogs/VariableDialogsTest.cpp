#include "ScriptedWindow.h"
#include "dialogs/variables/DlgCollProperties.h"
#include "dialogs/variables/DlgIdentifyVar.h"

#include <gtest/gtest.h>

namespace {

// Answers the identification with a fixed result code.
class IdentifyingWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        if (auto* identify = dynamic_cast<DlgIdentifyVar*>(&dialog)) {
            *identify->id = answer;
            return accept;
        }
        return false;
    }
    int answer = 0;
    bool accept = false;
};

} // namespace

TEST(VariableDialogs, IdentificationLeavesTheResultCode)
{
    struct
    {
        const char* what;
        bool batch;
        int answer;
        bool accept;
        int entry;
        int accepted;
        int id;
    } cases[] = {
        {"a variable chosen", false, 4, true, -1, 1, 4},
        {"a derived variable chosen", false, 32001, true, 2, 1, 32001},
        {"cancelled", false, 7, false, 2, 0, -1},
        {"not available", false, -2, false, 2, 0, -2},
        {"accepted without a variable", false, -1, true, 3, 0, -1},
        {"batch runs ask nothing", true, 4, true, 3, 0, -1},
    };
    for (const auto& k : cases) {
        IdentifyingWindow window;
        window.batch = k.batch;
        window.answer = k.answer;
        window.accept = k.accept;
        int id = k.entry;
        DlgIdentifyVar dialog(&window, nullptr, "Identify Variable", "Temperature", &id);
        EXPECT_EQ(dialog.exec(), k.accepted) << k.what;
        EXPECT_EQ(id, k.id) << k.what;
        EXPECT_EQ(window.asked, k.batch ? QStringList() : QStringList {"DlgIdentifyVar"}) << k.what;
    }
    int id = 5;
    EXPECT_EQ(DlgIdentifyVar(nullptr, nullptr, "t", "l", &id).exec(), 0);
    EXPECT_EQ(id, -1);
}

TEST(VariableDialogs, CollectionPropertiesAnsweredByTheWindow)
{
    ScriptedWindow window;
    DlgCollProperties creating(&window, nullptr, true);
    EXPECT_TRUE(creating.creating);
    EXPECT_EQ(creating.exec(), 0);
    window.acceptedDialogs << "DlgCollProperties";
    EXPECT_EQ(DlgCollProperties(&window, nullptr).exec(), 1);
    EXPECT_FALSE(DlgCollProperties(&window, nullptr).creating);
    window.batch = true;
    EXPECT_EQ(DlgCollProperties(&window, nullptr).exec(), 0);
}
