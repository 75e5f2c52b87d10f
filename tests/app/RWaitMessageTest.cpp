/*
 * Checks that a wait message drives its window through a fixed sequence: begin, one text for each
 * message, and end on destruction. A recording window turns each call into a line of text, so
 * order and arguments are compared together. The same window then serves as the receiving end of a
 * progress object, whose abort answer must travel back to the caller.
 */
#include "app/RWaitMessage.h"
#include "util/host/RWindowServices.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Stores calls as text; a pane mode appears as 0 or 1, since the bool is formatted as a number.
class RecordingWindow : public RWindowServices
{
public:
    QStringList calls;
    bool abortAnswer = false;

    void beginWaitIndication(bool paneMode) override { calls << QStringLiteral("begin %1").arg(paneMode); }
    void showWaitText(const QString& text, bool paneMode) override
    {
        calls << QStringLiteral("text %1 %2").arg(paneMode).arg(text);
    }
    void endWaitIndication(bool paneMode) override { calls << QStringLiteral("end %1").arg(paneMode); }
    bool updateProgressBar(double percentage, RProgress::Task task, int level, bool) override
    {
        calls << QStringLiteral("progress %1 %2 %3").arg(percentage).arg(task).arg(level);
        return abortAnswer;
    }
};

} // namespace

TEST(RWaitMessageTest, IndicationLastsForTheObjectsLifetime)
{
    for (bool paneMode : {false, true}) {
        // The window outlives the inner block, so the "end" line written when the message object
        // is destroyed is already in the list when it is compared.
        RecordingWindow window;
        {
            RWaitMessage wait(&window, "Loading", paneMode);
            wait.setMessage("Sorting");
        }
        const int p = paneMode ? 1 : 0;
        const QStringList expected
            = {QStringLiteral("begin %1").arg(p), QStringLiteral("text %1 Loading  Please wait ...").arg(p),
               QStringLiteral("text %1 Sorting  Please wait ...").arg(p), QStringLiteral("end %1").arg(p)};
        EXPECT_EQ(window.calls, expected) << paneMode;
    }
    // Without a window (batch runs, tests) it shows nothing and does not fail.
    RWaitMessage wait(nullptr, "Loading", false);
    wait.setMessage("Sorting");
}

TEST(RWaitMessageTest, ProgressCallbackReachesTheWindow)
{
    RecordingWindow window;
    window.abortAnswer = true;
    RProgress progress(window.progressCallback());
    progress.pushLevel(RProgress::LoadingData, 4, 1);
    // One step of four gives 25 percent, reported for task number 23 at level 1. The true result
    // is the window's abort answer handed back through the callback.
    EXPECT_TRUE(progress.increment(false));
    ASSERT_FALSE(window.calls.isEmpty());
    EXPECT_TRUE(window.calls.last().startsWith("progress 25 23 1")) << window.calls.last().toStdString();

    // The plain services never ask for an abort.
    RWindowServices headless;
    EXPECT_FALSE(headless.progressCallback()(50, RProgress::LoadingData, 1, true));
}
