#include "ui/RStandardDialogs.h"

#include "ScriptedWindow.h"

#include <gtest/gtest.h>

TEST(RStandardDialogs, AskTheWindowOutsideBatchMode)
{
    const struct
    {
        bool window;
        bool batch;
        bool asked;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        ScriptedWindow window;
        window.batch = c.batch;
        window.chosenFiles = QStringList({"/d/a.txt", "/d/b.txt"});
        RDerivedVarServices* parent = c.window ? &window : nullptr;
        const QStringList files = getOpenFileNamesDlg(parent, "Select X File(s)", "/d", "X (*.x)", QString(), {});
        messageBox(parent, "Title", "Text", QString(), QMessageBox::Warning);
        if (c.asked) {
            EXPECT_EQ(files, window.chosenFiles);
            EXPECT_EQ(window.asked, QStringList({"files: Select X File(s) | /d | X (*.x)"}));
            EXPECT_EQ(window.boxes, QStringList({QStringLiteral("Title: Text (%1)").arg(int(QMessageBox::Warning))}));
        } else {
            EXPECT_TRUE(files.isEmpty());
            EXPECT_TRUE(window.asked.isEmpty());
            EXPECT_TRUE(window.boxes.isEmpty());
        }
    }
}
