#include "ScriptedWindow.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/DlgSelectNcEmulation.h"
#include "import/RImporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

TEST(ImportDialogs, AnsweredByTheWindowAndNeverInBatchMode)
{
    RImporter importer;
    QString chosen;
    using Make = std::function<std::unique_ptr<RScriptedDialog>(RMainWindowServices*)>;
    const struct
    {
        QString name;
        Make make;
    } cases[] = {
        {"DlgSelectNcEmulation",
         [&](RMainWindowServices* w) {
             return std::make_unique<DlgSelectNcEmulation>(w, QStringList {"a.xview"}, "/views/", &chosen);
         }},
        {"DlgNcEmulation",
         [&](RMainWindowServices* w) { return std::make_unique<DlgNcEmulation>(w, nullptr, &importer); }},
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
