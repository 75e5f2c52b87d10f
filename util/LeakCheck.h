#pragma once

// Builds under AddressSanitizer (gcc or clang) define QUELARA_LSAN and check for leaks at exit.
#ifdef __SANITIZE_ADDRESS__
#define QUELARA_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELARA_LSAN 1
#endif
#endif
#ifdef QUELARA_LSAN
#include <sanitizer/lsan_interface.h>
#endif

// What is allocated while it lives is not counted as leaked: Qt's offscreen platform never frees
// the screen and cursor that the application object makes.
class LeakCheckPause
{
public:
    LeakCheckPause()
    {
#ifdef QUELARA_LSAN
        __lsan_disable();
#endif
    }
    ~LeakCheckPause()
    {
#ifdef QUELARA_LSAN
        __lsan_enable();
#endif
    }
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};
