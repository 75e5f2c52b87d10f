#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A read cursor over bytes taken from a file: fields in the file's byte order at a 64-bit
// position. A read that would pass the end reads nothing, leaves the position where it was and
// marks the cursor failed, so a sequence of reads needs one check at its end.
class ByteCursor
{
public:
    ByteCursor(const char* data, int64_t size, bool swapped = false)
        : bytes(data), byteCount(data ? std::max<int64_t>(size, 0) : 0), swap(swapped) { }
    explicit ByteCursor(const QByteArray& data, bool swapped = false)
        : ByteCursor(data.constData(), data.size(), swapped) { }

    // Reads an arithmetic field; on failure v is left unchanged.
    template<typename T> bool read(T& v)
    {
        static_assert(std::is_arithmetic<T>::value, "fields are numbers");
        const char* p = view(sizeof(T));
        if (!p)
            return false;
        char c[sizeof(T)];
        std::memcpy(c, p, sizeof(T));
        if (swap && sizeof(T) > 1)
            std::reverse(c, c + sizeof(T));
        std::memcpy(&v, c, sizeof(T));
        return true;
    }
    // The next field, or fallback past the end.
    template<typename T> T take(T fallback = T())
    {
        T v = fallback;
        read(v);
        return v;
    }
    // Copies n raw bytes (no byte-order change).
    bool readBytes(void* dest, int64_t n)
    {
        const char* p = view(n);
        if (!p)
            return false;
        if (n > 0)
            std::memcpy(dest, p, static_cast<size_t>(n));
        return true;
    }
    // The next n bytes in place, advancing past them; null (and failed) when fewer remain.
    const char* view(int64_t n)
    {
        if (n < 0 || n > remaining()) {
            failed = true;
            return nullptr;
        }
        const char* p = bytes + pos;
        pos += n;
        return p;
    }
    bool skip(int64_t n) { return view(n) != nullptr; }
    bool seek(int64_t position)
    {
        if (position < 0 || position > byteCount) {
            failed = true;
            return false;
        }
        pos = position;
        return true;
    }

    int64_t position() const { return pos; }
    int64_t size() const { return byteCount; }
    int64_t remaining() const { return byteCount - pos; }
    // False once any read, skip or seek has failed.
    bool ok() const { return !failed; }
    bool isSwapped() const { return swap; }
    void setSwapped(bool swapped) { swap = swapped; }

private:
    const char* bytes;
    int64_t byteCount;
    int64_t pos = 0;
    bool swap;
    bool failed = false;
};
