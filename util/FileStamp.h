#pragma once

#include <sys/stat.h>

// One state of a file as the file system tells it without reading it: its identity, its size and
// its change and modification times, in nanoseconds, which every write moves.
struct FileStamp
{
    bool valid = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed {};
    timespec modified {};

    static FileStamp of(const struct stat& st)
    {
        FileStamp stamp;
        stamp.valid = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.changed = st.st_ctim;
        stamp.modified = st.st_mtim;
        return stamp;
    }

    // Whether the file is still in this state.
    bool matches(const struct stat& st) const
    {
        return valid && device == st.st_dev && inode == st.st_ino && size == st.st_size
            && changed.tv_sec == st.st_ctim.tv_sec && changed.tv_nsec == st.st_ctim.tv_nsec
            && modified.tv_sec == st.st_mtim.tv_sec && modified.tv_nsec == st.st_mtim.tv_nsec;
    }
};
