/*
 * Checks how questions to the user behave with and without a window to ask. The first test sends
 * the same calls through the free functions that take a host pointer, once for each row of a
 * table, and a recording subclass shows which of them reached the window. The second test calls
 * the base class directly and checks the answers it gives when nothing overrides them. In both
 * tests the output arguments are preset, so a value left alone can be told from one that was
 * written.
 */
#include "util/host/RMainWindowServices.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRect>
#include <QTemporaryDir>

namespace {

// Answers every question with a fixed answer and records what it was asked.
class AnsweringWindow : public RMainWindowServices
{
public:
    // Returns the flag that a test row sets. When it is true, none of the recording overrides
    // below may be reached.
    bool isBatchMode() override { return batch; }
    void showMessageBox(const QString& title, const QString&, const QString&, int icon) override
    {
        asked << QStringLiteral("box %1 %2").arg(title).arg(icon);
    }
    int yesNoQuery(const QString& title, const QString&, bool*, int, bool withCancel) override
    {
        // The bool is formatted as a number, so withCancel = true is recorded as "yesno Ask 1".
        asked << QStringLiteral("yesno %1 %2").arg(title).arg(withCancel);
        return Yes;
    }
    int confirmation(const QString& title, const QString&) override
    {
        asked << QStringLiteral("confirm %1").arg(title);
        // Differs from ConfirmClosed, the result expected without a window, so the two paths
        // cannot be confused.
        return ConfirmYesToAll;
    }
    bool messageBoxWithDetails(const QString& title, const QString&, const QString& details, bool undo) override
    {
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the title is
        // not taken for a placeholder of the details.
        asked << QStringLiteral("details %1 %2 %3").arg(title, details).arg(undo);
        return true;
    }
    bool getText(const QString& title, const QString&, QString* text) override
    {
        // The text is recorded before it is overwritten, which shows that the caller's preset
        // reached the window.
        asked << QStringLiteral("text %1 %2").arg(title, *text);
        *text = QStringLiteral("typed");
        return true;
    }
    bool getInteger(const QString& title, const QString&, int value, int, int, int, int* result) override
    {
        // Records the start value passed in, not the earlier content of *result.
        asked << QStringLiteral("integer %1 %2").arg(title).arg(value);
        *result = 7;
        return true;
    }
    bool getFileNameDlg(const QString& caption, int mode, const QString&, const QString&, QString& path, bool,
                        const QString&) override
    {
        asked << QStringLiteral("file %1 %2").arg(caption).arg(mode);
        path = QStringLiteral("/d/chosen");
        return true;
    }
    QStringList getOpenFileNames(const QString& caption, const QString&, const QString&, const QString&,
                                 const QList<QUrl>&) override
    {
        asked << QStringLiteral("files %1").arg(caption);
        return {QStringLiteral("/d/a"), QStringLiteral("/d/b")};
    }

    bool batch = false;
    QStringList asked;
};

} // namespace

TEST(RMainWindowServices, QuestionsAskTheWindowOnlyOutsideBatchMode)
{
    const struct
    {
        bool window;
        bool batch;
        bool asked;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        // A new window for each row keeps the record of one row out of the next.
        AnsweringWindow window;
        window.batch = c.batch;
        // In the last row the window exists but is not passed on, so its record must stay empty.
        RMainWindowServices* host = c.window ? &window : nullptr;
        messageBox(host, "Box", "Text", QString(), RMainWindowServices::Warning);
        // The default is Cancel while the window answers Yes, so the result tells which of them
        // was used.
        const int yesNo = yesNoQuery(host, "Ask", "Text", RMainWindowServices::Cancel, true);
        const int confirmed = confirmation(host, "Replace", "Text");
        const bool detailsAccepted = messageBoxWithDetails(host, "Import", "Text", "/d/log", true);
        QString text = "preset";
        const bool textEntered = getTextDlg(host, "Id", "Label", &text);
        // -1 differs from both the start value 1 and the window's answer 7.
        int value = -1;
        const bool integerEntered = getIntegerDlg(host, "Pick", "Label", 1, 1, 9, 1, &value);
        QString path = "old";
        const bool fileChosen = getFileNameDlg(host, "Save", 3, "X (*.x)", "/d", path, true, QString());
        const QStringList files = getOpenFileNamesDlg(host, "Open", "/d", "X (*.x)", QString(), {});
        if (c.asked) {
            // Comparing the whole list also checks the order and that each call reached the window
            // exactly once.
            EXPECT_EQ(window.asked, QStringList({"box Box 2", "yesno Ask 1", "confirm Replace", "details Import /d/log 1",
                                                 "text Id preset", "integer Pick 1", "file Save 3", "files Open"}));
            EXPECT_EQ(yesNo, RMainWindowServices::Yes);
            EXPECT_EQ(confirmed, RMainWindowServices::ConfirmYesToAll);
            EXPECT_TRUE(detailsAccepted);
            EXPECT_TRUE(textEntered);
            EXPECT_EQ(text, "typed");
            EXPECT_TRUE(integerEntered);
            EXPECT_EQ(value, 7);
            EXPECT_TRUE(fileChosen);
            EXPECT_EQ(path, "/d/chosen");
            EXPECT_EQ(files.size(), 2);
        } else {
            // The default answer, nothing chosen and nothing changed.
            EXPECT_TRUE(window.asked.isEmpty());
            EXPECT_EQ(yesNo, RMainWindowServices::Cancel);
            EXPECT_EQ(confirmed, RMainWindowServices::ConfirmClosed);
            EXPECT_FALSE(detailsAccepted);
            EXPECT_FALSE(textEntered);
            EXPECT_EQ(text, "preset");
            EXPECT_FALSE(integerEntered);
            EXPECT_EQ(value, -1);
            EXPECT_FALSE(fileChosen);
            EXPECT_EQ(path, "old");
            EXPECT_TRUE(files.isEmpty());
        }
    }
}

TEST(RMainWindowServices, HeadlessDefaultsShowNothingAndCancelEveryQuestion)
{
    RMainWindowServices headless;
    EXPECT_FALSE(headless.isBatchMode());
    // The expected answer is the default passed in, here No.
    EXPECT_EQ(headless.yesNoQuery("Ask", "Text", nullptr, RMainWindowServices::No, false), RMainWindowServices::No);
    EXPECT_EQ(headless.confirmation("Replace", "Text"), RMainWindowServices::ConfirmClosed);
    EXPECT_FALSE(headless.messageBoxWithDetails("Import", "Text", QString(), true));
    QString text = "preset";
    EXPECT_FALSE(headless.getText("Id", "Label", &text));
    EXPECT_EQ(text, "preset");
    QString path = "old";
    EXPECT_FALSE(headless.getFileNameDlg("Save", 3, QString(), QString(), path, true, QString()));
    EXPECT_EQ(path, "old");
    // Starts at 5 so that the 0 expected below proves the call wrote it, unlike the text and path
    // above, which must keep their presets.
    int n = 5;
    EXPECT_FALSE(headless.getPoints(nullptr, nullptr, nullptr, 0, &n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(headless.startPointGetter({}, nullptr, nullptr, 0, QRect(), false, 0, 0, nullptr), nullptr);
    EXPECT_EQ(headless.startZoomer({}, 0, 0, 1, 1, nullptr), nullptr);
    EXPECT_FALSE(headless.scriptsCanvasTools());
    EXPECT_FALSE(headless.appendLogRecord(0, "no log"));

    // The identification asks nothing and identifies nothing.
    const RMainWindowServices::IdentifyCallback identify = headless.varIdentificationCallback();
    // ASSERT leaves the test here if the callback is unbound, so it is not invoked below.
    ASSERT_TRUE(identify.isBound());
    int id = 3;
    EXPECT_FALSE(identify("Oxygen", &id));
    EXPECT_EQ(id, 3);

    // Nobody can agree to replace an existing file.
    QTemporaryDir dir;
    const QString existing = dir.filePath("there.txt");
    QFile file(existing);
    // Opening for writing creates the file. Without it the overwrite check below would be asking
    // about a missing path, for which true is expected.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(headless.confirmFileOverWrite(existing));
    EXPECT_TRUE(headless.confirmFileOverWrite(dir.filePath("missing.txt")));
}
