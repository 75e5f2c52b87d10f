#include "MainWindowFixture.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "derived/RMacro.h"

#include <QFileDialog>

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
        auto* storage = new testcoll::FakeStorage(
            testcoll::stationMetaVars(),
            {{"Depth", "m", V::BASIC, 1, V::FLOAT}, {"Temperature", "degC", V::BASIC, 3, V::FLOAT}});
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
        EXPECT_EQ(window->asked, batch ? QStringList() : QStringList {"DlgExpression"});
        EXPECT_EQ(name, batch ? "Expression" : "Twice");
        EXPECT_EQ(text, batch ? "1" : "#1 2 *");
        EXPECT_EQ(inputs, batch ? QVector<int>() : QVector<int> {1});
        EXPECT_FALSE(saveAs);
        window->dialogScripts.clear();
    }
    window->setBatchMode(false);
}

TEST_F(MainWindowTest, MacroEditorOpensANewOrAChosenMacro)
{
    TestMainWindow* window = startWindow();
    ASSERT_NE(window, nullptr);
    const QString macros = window->userDirectory() + "macros/";
    QDir().mkpath(macros);
    const QString existing = macros + "Kept.mac";
    {
        RMacro macro;
        macro.name = "Kept";
        ASSERT_EQ(macro.write(existing), QEL::NoErr);
    }
    const struct
    {
        const char* button; // of the first question
        QString chosen; // in the file dialog
        QString title; // of the editor, empty: none opened
    } cases[] = {
        {"Create new macro", "", "Macro Editor - NewMacro.mac[*]"},
        {"Edit existing macro", existing, "Macro Editor - Kept.mac[*]"},
        {"Edit existing macro", "", ""},
        {"Cancel", "", ""},
    };
    for (const auto& k : cases) {
        window->asked.clear();
        window->standardScripts << [&k](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Macro Editor");
            EXPECT_EQ(box->defaultButton()->text(), "Create new macro");
            for (QAbstractButton* b : box->buttons())
                if (b->text() == k.button)
                    b->click();
        };
        if (QByteArray(k.button) == "Edit existing macro")
            window->standardScripts << [&k](QDialog& d) {
                auto* files = qobject_cast<QFileDialog*>(&d);
                ASSERT_NE(files, nullptr);
                EXPECT_EQ(files->windowTitle(), "Select QEL macro ...");
                if (k.chosen.isEmpty())
                    return d.reject();
                files->selectFile(k.chosen);
                d.accept();
            };
        QString title, label;
        window->dialogScripts["DlgMacroEditor"] << [&title, &label](QDialog& form) {
            title = form.windowTitle();
            label = form.findChild<QLineEdit*>("labelEdit")->text();
            form.findChild<QPushButton*>("closeButton")->click();
            return false;
        };
        window->openMacroEditor();
        EXPECT_EQ(title, k.title) << k.button;
        if (!k.title.isEmpty())
            EXPECT_EQ(label, k.chosen.isEmpty() ? "New Macro" : "Kept") << k.button;
        EXPECT_EQ(window->asked.contains("DlgMacroEditor"), !k.title.isEmpty()) << k.button;
        window->dialogScripts.clear();
        window->standardScripts.clear();
    }
}
