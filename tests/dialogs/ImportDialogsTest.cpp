#include "ScriptedWindow.h"
#include "dialogs/import/DlgImportVarEditor.h"
#include "dialogs/import/DlgSpreadSheetProperties.h"
#include "import/RImporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(ImportDialogs, AnsweredByTheWindowAndNeverInBatchMode)
{
    int out = 0;
    using Make = std::function<std::unique_ptr<RScriptedDialog>(RMainWindowServices*)>;
    const struct
    {
        QString name;
        Make make;
    } cases[] = {
        {"DlgSpreadSheetProperties",
         [&](RMainWindowServices* w) { return std::make_unique<DlgSpreadSheetProperties>(w, nullptr, nullptr); }},
        {"DlgImportVarEditor",
         [&](RMainWindowServices* w) {
             return std::make_unique<DlgImportVarEditor>(w, nullptr, nullptr, nullptr, &out);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ScriptedWindow window;
        EXPECT_EQ(c.make(&window)->dialogName(), c.name);
        EXPECT_EQ(c.make(&window)->exec(), 0);
        window.acceptedDialogs << c.name;
        EXPECT_EQ(c.make(&window)->exec(), 1);
        EXPECT_EQ(window.asked, QStringList({c.name, c.name}));
        window.batch = true;
        EXPECT_EQ(c.make(&window)->exec(), 0);
        EXPECT_EQ(window.asked.size(), 2);
        EXPECT_EQ(c.make(nullptr)->exec(), 0);
    }
}
