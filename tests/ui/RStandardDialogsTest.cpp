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
        RMainWindowServices* parent = c.window ? &window : nullptr;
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

namespace {

class AnsweringWindow : public ScriptedWindow
{
public:
    bool getFileNameDlg(const QString& caption, int mode, const QString& filters, const QString& startDir,
                        QString& path, bool overwrite, const QString& preset) override
    {
        asked << QStringLiteral("file: %1 %2 %3 %4 %5 %6").arg(caption).arg(mode).arg(filters, startDir).arg(
                     overwrite).arg(preset);
        path = chosenPath;
        return true;
    }
    bool getInteger(const QString& title, const QString& label, int value, int min, int max, int step,
                    int* result) override
    {
        asked << QStringLiteral("integer: %1 %2 %3 %4 %5 %6").arg(title, label).arg(value).arg(min).arg(max).arg(step);
        *result = 3;
        return true;
    }
    QString chosenPath = "/d/out.png";
};

} // namespace

TEST(RStandardDialogs, WidgetFormsAnswerThroughTheInstalledWindow)
{
    for (bool batch : {false, true}) {
        AnsweringWindow window;
        window.batch = batch;
        window.acceptedDialogs = QStringList({"DlgConfirmation"});
        RMainWindowServices::install(&window);
        QWidget* parent = nullptr;
        QString path = "old";
        const bool chosen = getFileNameDlg("Save Image", 3, "PNG (*.png)", parent, "/d", path, true, "PNG (*.png)",
                                           nullptr);
        int value = -1;
        const bool entered = getIntegerDlg(parent, "T", "L", 1, 1, 9, 1, &value);
        messageBox(parent, "Title", "Text", QString(), QMessageBox::Information);
        RMainWindowServices::install(nullptr);
        if (batch) {
            EXPECT_FALSE(chosen);
            EXPECT_FALSE(entered);
            EXPECT_EQ(path, "old");
            EXPECT_TRUE(window.asked.isEmpty());
            EXPECT_TRUE(window.boxes.isEmpty());
        } else {
            EXPECT_TRUE(chosen);
            EXPECT_EQ(path, "/d/out.png");
            EXPECT_TRUE(entered);
            EXPECT_EQ(value, 3);
            EXPECT_EQ(window.asked,
                      QStringList({"file: Save Image 3 PNG (*.png) /d 1 PNG (*.png)", "integer: T L 1 1 9 1"}));
            EXPECT_EQ(window.boxes.size(), 1);
        }
    }
}
