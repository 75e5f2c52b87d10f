#include <gtest/gtest.h>

#include "util/LeakCheck.h"

#include <QApplication>
#include <QTextCodec>

#include <clocale>
#include <memory>

#ifdef __SANITIZE_ADDRESS__
// Built into the test programs so that a run started by hand, or by CTest's test discovery at
// build time, checks the same way as the sanitizer preset's test run.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv)
{
    // Painting and widget code is tested headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text is UTF-8 and numbers use "." whatever the machine's locale says.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    auto pause = std::make_unique<LeakCheckPause>();
    QApplication app(argc, argv);
    pause.reset();
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
