#include "MainWindowFixture.h"
#include "TestCollections.h"
#include "collops/RCollection.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using V = QELVariable;

struct TwoVariables
{
    TwoVariables() : collection(dir.filePath(QStringLiteral("two.qel")))
    {
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(),
                                                  {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                   {"Temperature", "degC", V::BASIC, 3, V::FLOAT}});
        storage->markOpen();
        collection.setCollection(storage);
        collection.allocMembers();
    }
    QTemporaryDir dir;
    RCollection collection;
};

} // namespace

TEST_F(MainWindowTest, ExpressionEditingRunsTheEditor)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    TwoVariables data;
    for (bool batch : {false, true}) {
        window->setBatchMode(batch);
        window->asked.clear();
        window->dialogScripts["DlgExpression"] << [](QDialog& form) {
            form.findChild<QListWidget*>("choicesList")->setCurrentRow(1);
            form.findChild<QPushButton*>("addButton")->click();
            form.findChild<QLineEdit*>("labelEdit")->setText("Twice");
            form.findChild<QPlainTextEdit*>("expressionEdit")->setPlainText("#1 2 *");
            form.findChild<QPushButton*>("okButton")->click();
            return false;
        };
        QString name = "Expression", units = "degC", text = "1";
        int decimals = 3;
        QVector<int> inputs;
        bool saveAs = false;
        EXPECT_EQ(window->editExpression(&data.collection, name, units, decimals, text, &inputs, &saveAs), !batch);
        EXPECT_EQ(window->asked, batch ? QStringList() : QStringList{"DlgExpression"});
        EXPECT_EQ(name, batch ? "Expression" : "Twice");
        EXPECT_EQ(text, batch ? "1" : "#1 2 *");
        EXPECT_EQ(inputs, batch ? QVector<int>() : QVector<int>{1});
        EXPECT_FALSE(saveAs);
        window->dialogScripts.clear();
    }
    window->setBatchMode(false);
}
