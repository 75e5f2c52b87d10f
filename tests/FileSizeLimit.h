#pragma once

#include <sys/resource.h>

#include <csignal>

// While it lives, no file of this process may grow past the given size, as on a small disk: a
// write past it fails with EFBIG instead of ending the process, which ignores the limit's signal.
// Programs started meanwhile inherit both. isSet() is false when the limit could not be set.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &old) != 0)
            return;
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = bytes;
        set = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return set; }
    // Ends the limit before the object does.
    void lift()
    {
        if (!set)
            return;
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        set = false;
    }

private:
    rlimit old {};
    void (*oldHandler)(int) = SIG_DFL;
    bool set = false;
};
