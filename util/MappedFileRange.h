#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of an open file seen in place, read-only: mapped into memory with every page filled at once, which
// costs less than copying them out when they are streamed through once. If another program cuts the file
// short while it is mapped, the pages that went read as zeros instead of stopping this one, and lost() tells
// so: what was read from the view since it was mapped cannot be trusted then.
class MappedFileRange
{
public:
    MappedFileRange() = default;
    MappedFileRange(const MappedFileRange&) = delete;
    MappedFileRange& operator=(const MappedFileRange&) = delete;
    ~MappedFileRange();

    // Maps n bytes from offset of the file open as fd, n > 0; false when they pass the file's end or cannot
    // be mapped (the caller reads them instead). Any earlier range of this view goes first.
    bool map(int fd, int64_t offset, size_t n);
    void unmap();

    const char* data() const { return start; }
    size_t size() const { return bytes; }
    bool isMapped() const { return start != nullptr; }
    // Whether the file was cut short under the view since it was mapped.
    bool lost() const;

private:
    char* mapping = nullptr;
    size_t mappedBytes = 0;
    const char* start = nullptr;
    size_t bytes = 0;
    // The view's place in the table the bus-error handler looks in; -1 while nothing is mapped.
    int slot = -1;
};
