/*
 * Unpacks a gzip, zlib or Unix compress stream from one open file into another and reports the
 * outcome as a result code plus a text. The entry point picks the decoder from the first two
 * bytes. The gzip and zlib bodies go through zlib's callback-driven inflateBack, the compress body
 * through the LZW decoder here. Both pull from one shared input state and push to one shared
 * output state. These states remember a read error, a write error or a reached size cap, so a
 * decoder only has to notice that it stopped and the cause is worked out afterwards.
 */
#include "util/CompressedStreams.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>

namespace {

constexpr size_t inputChunk = 65536;
constexpr size_t lzwOutputChunk = 65536;
// The window is 1 << 15 = 32768 bytes, the largest distance deflate can refer back.
constexpr int windowBits = 15;

// Gives null instead of throwing when memory runs out, so callers must test the result. The
// elements are left uninitialised.
template<typename T> std::unique_ptr<T[]> allocate(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

// Buffered reader shared by the header parsing, the LZW decoder and the inflate callback. Unread
// bytes are the avail bytes from buffer + next on; the buffer belongs to the caller.
struct StreamInput
{
    FILE* file = nullptr;
    unsigned char* buffer = nullptr;
    size_t next = 0;
    size_t avail = 0;
    int readErrno = 0; // non-zero once a read failed

    bool fill()
    {
        // Overwrites the whole buffer, so it may run only when avail is 0. A short read still
        // counts as success; only a read of nothing ends the input.
        next = 0;
        avail = fread(buffer, 1, inputChunk, file);
        if (avail == 0 && ferror(file))
            readErrno = errno ? errno : EIO;
        return avail > 0;
    }
    // The next byte, or -1 at the end of the input or after a read error.
    int byte()
    {
        if (avail == 0 && !fill())
            return -1;
        --avail;
        return buffer[next++];
    }
};

struct StreamOutput
{
    FILE* file = nullptr;
    int64_t written = 0;
    // A negative value means no cap.
    int64_t maxBytes = -1;
    int writeErrno = 0;
    bool limitReached = false;

    bool write(const unsigned char* data, size_t length)
    {
        // A block that would pass the cap is refused whole: with a cap of 100 and 90 bytes
        // written, a block of 20 writes nothing and written stays 90.
        if (maxBytes >= 0 && written + int64_t(length) > maxBytes) {
            limitReached = true;
            return false;
        }
        if (length > 0 && fwrite(data, 1, length, file) != length) {
            writeErrno = errno ? errno : EIO;
            return false;
        }
        written += int64_t(length);
        return true;
    }
};

// Input callback of inflateBack: hands over all buffered bytes at once and marks them used.
// Returning 0 makes inflateBack stop with Z_BUF_ERROR.
unsigned inflateInput(void* desc, z_const unsigned char** data)
{
    auto* in = static_cast<StreamInput*>(desc);
    if (in->avail == 0 && !in->fill())
        return 0;
    *data = in->buffer + in->next;
    auto length = unsigned(in->avail);
    in->next += in->avail;
    in->avail = 0;
    return length;
}

// Output callback of inflateBack, where a non-zero return stops the decoding.
int inflateOutput(void* desc, unsigned char* data, unsigned length)
{
    return static_cast<StreamOutput*>(desc)->write(data, length) ? 0 : 1;
}

// The result of a stream that stopped because a read, a write or the output cap failed,
// or because the input ended early.
int incompleteResult(const StreamInput& in, const StreamOutput& out, char* messageBuffer)
{
    // The cap and write errors are looked at before read errors; only when none is recorded was
    // the input simply too short.
    if (out.limitReached) {
        char text[128];
        snprintf(text, sizeof text, "extracted data exceed %lld bytes", static_cast<long long>(out.maxBytes));
        setArchiveMessage(messageBuffer, text);
        return StreamLimitReached;
    }
    if (out.writeErrno != 0)
        setArchiveMessage(messageBuffer, strerror(out.writeErrno));
    else if (in.readErrno != 0)
        setArchiveMessage(messageBuffer, strerror(in.readErrno));
    else
        setArchiveMessage(messageBuffer, "unexpected end of file");
    return StreamIncomplete;
}

int invalid(char* messageBuffer, const char* text)
{
    setArchiveMessage(messageBuffer, text);
    return StreamInvalid;
}

// Skips the gzip header after its two magic bytes; 0 or a result code.
int skipGzipHeader(StreamInput& in, const StreamOutput& out, char* messageBuffer, time_t* modificationTime)
{
    int method = in.byte();
    int flags = in.byte();
    // Tested before the method, so that an input ending here counts as incomplete and not as an
    // unknown method.
    if (flags < 0)
        return incompleteResult(in, out, messageBuffer);
    if (method != 8)
        return invalid(messageBuffer, "unknown compression method");
    if (flags & 0xE0)
        return invalid(messageBuffer, "unknown header flags set");
    uint32_t time = 0;
    for (int i = 0; i < 4; ++i) {
        int b = in.byte();
        if (b < 0)
            return incompleteResult(in, out, messageBuffer);
        // The time is stored low byte first: the bytes 0, 0, 1, 0 give 65536.
        time |= uint32_t(b) << (8 * i);
    }
    if (modificationTime)
        *modificationTime = time_t(time);
    // extra flags and operating system
    if (in.byte() < 0 || in.byte() < 0)
        return incompleteResult(in, out, messageBuffer);
    // The optional fields follow in a fixed order: extra field, name, comment, header checksum.
    // Each must be skipped exactly, or the deflate data would be read from the wrong place.
    if (flags & 0x04) {
        int low = in.byte();
        int high = in.byte();
        if (high < 0)
            return incompleteResult(in, out, messageBuffer);
        for (int n = low | (high << 8); n > 0; --n)
            if (in.byte() < 0)
                return incompleteResult(in, out, messageBuffer);
    }
    for (int bit : {0x08, 0x10}) {
        if (flags & bit) {
            int b;
            // Name and comment each end with a zero byte; the loop also stops at -1, which the
            // next test catches.
            while ((b = in.byte()) > 0) { }
            if (b < 0)
                return incompleteResult(in, out, messageBuffer);
        }
    }
    if (flags & 0x02)
        if (in.byte() < 0 || in.byte() < 0)
            return incompleteResult(in, out, messageBuffer);
    return StreamOk;
}

// Decodes raw deflate data, so the gzip or zlib header must already have been consumed.
int inflateRest(StreamInput& in, StreamOutput& out, char* messageBuffer)
{
    auto window = allocate<unsigned char>(size_t(1) << windowBits);
    if (!window) {
        setArchiveMessage(messageBuffer, "out of memory");
        return StreamNoMemory;
    }
    z_stream strm;
    memset(&strm, 0, sizeof strm);
    if (inflateBackInit(&strm, windowBits, window.get()) != Z_OK) {
        setArchiveMessage(messageBuffer, "not recognized as a valid compressed file");
        return StreamNoEngine;
    }
    // Reading the header usually buffered part of the body too. Those bytes go to zlib directly
    // and are marked used, otherwise the input callback would deliver them a second time.
    strm.next_in = in.buffer + in.next;
    strm.avail_in = unsigned(in.avail);
    in.next += in.avail;
    in.avail = 0;
    int ret = inflateBack(&strm, inflateInput, &in, inflateOutput, &out);
    int result = StreamOk;
    switch (ret) {
    case Z_STREAM_END:
        break;
    // Either callback can cause this code, so the recorded states decide between cap, write error,
    // read error and early end.
    case Z_BUF_ERROR:
        result = incompleteResult(in, out, messageBuffer);
        break;
    case Z_DATA_ERROR:
        result = invalid(messageBuffer, strm.msg ? strm.msg : "invalid data");
        break;
    case Z_MEM_ERROR:
        setArchiveMessage(messageBuffer, "out of memory");
        result = StreamNoMemory;
        break;
    default:
        setArchiveMessage(messageBuffer, "ZLIB error");
        result = StreamZlibError;
        break;
    }
    inflateBackEnd(&strm);
    return result;
}

// Reads the codes of a compress file, least significant bit first, and keeps count of
// the codes read at the current width so that padding up to a group of eight can be skipped.
class LzwCodes
{
public:
    explicit LzwCodes(StreamInput& input) : in(input) { }

    // false at the end of the input
    bool read(unsigned& code)
    {
        // Fewer than width bits are left here, at most 15, so adding a byte cannot overflow the 32
        // bits.
        while (bitCount < width) {
            int b = in.byte();
            if (b < 0)
                return false;
            bits |= uint32_t(b) << bitCount;
            bitCount += 8;
        }
        code = bits & ((1u << width) - 1);
        bits >>= width;
        bitCount -= width;
        ++codesAtWidth;
        return true;
    }
    // Moves on to the end of the current group of eight codes and changes the width.
    void restartGroups(int newWidth)
    {
        // Codes come in groups of eight, which take width bytes. After 3 codes of 9 bits, 45 bits
        // remain to skip: 5 are still in bits and the other 40 are read as 5 bytes.
        int skip = int((8 - codesAtWidth % 8) % 8) * width;
        int dropped = skip < bitCount ? skip : bitCount;
        bits = dropped >= 32 ? 0 : bits >> dropped;
        bitCount -= dropped;
        // groups end on byte boundaries, so what is left is whole bytes
        for (skip -= dropped; skip > 0; skip -= 8)
            if (in.byte() < 0)
                break;
        codesAtWidth = 0;
        width = newWidth;
    }
    int codeWidth() const { return width; }

private:
    StreamInput& in;
    uint32_t bits = 0;
    int bitCount = 0;
    int width = 9;
    unsigned long codesAtWidth = 0;
};

int decodeLzw(StreamInput& in, StreamOutput& out, char* messageBuffer)
{
    int flags = in.byte();
    if (flags < 0)
        return incompleteResult(in, out, messageBuffer);
    if (flags & 0x60)
        return invalid(messageBuffer, "unknown lzw flags set");
    // The low five bits give the largest code width and the top bit enables the clear code: 0x90
    // means 16 bits with block mode.
    int maxWidth = flags & 0x1F;
    if (maxWidth < 9 || maxWidth > 16)
        return invalid(messageBuffer, "lzw bits out of range");
    // A stated maximum of 9 is decoded as 10, so the width can still grow once.
    if (maxWidth == 9)
        maxWidth = 10;
    const bool blockMode = flags & 0x80;

    // With at most 16 bits, every code fits the uint16_t prefix table.
    const size_t entries = size_t(1) << maxWidth;
    auto prefix = allocate<uint16_t>(entries);
    auto suffix = allocate<unsigned char>(entries);
    auto stack = allocate<unsigned char>(entries + 1);
    auto output = allocate<unsigned char>(lzwOutputChunk);
    if (!prefix || !suffix || !stack || !output) {
        setArchiveMessage(messageBuffer, "out of memory");
        return StreamNoMemory;
    }
    size_t outLength = 0;
    auto flush = [&]() {
        bool ok = out.write(output.get(), outLength);
        outLength = 0;
        return ok;
    };

    LzwCodes codes(in);
    unsigned code;
    // No first code means empty data, which is a success unless a read failed.
    if (!codes.read(code))
        return in.readErrno ? incompleteResult(in, out, messageBuffer) : StreamOk;
    if (code > 255)
        return invalid(messageBuffer, "invalid lzw code");
    unsigned mask = 511;
    // In block mode 256 is the clear code, so the first string entry is 257.
    unsigned end = blockMode ? 256 : 255; // last assigned code
    unsigned prev = code;
    unsigned char final = static_cast<unsigned char>(code);
    output[outLength++] = final;

    for (;;) {
        // The width grows before the next read, as soon as the last code of this width is
        // assigned: at end 511 it becomes 10 and mask 1023. At the maximum width the table stays
        // as it is until a clear code.
        if (end >= mask && codes.codeWidth() < maxWidth) {
            codes.restartGroups(codes.codeWidth() + 1);
            mask = (mask << 1) | 1;
        }
        if (!codes.read(code))
            break;
        if (code == 256 && blockMode) {
            codes.restartGroups(9);
            mask = 511;
            // The code after a clear fills entry 256, which cannot be looked up because 256 is
            // taken as the clear code. Real entries thus start at 257 again.
            end = 255;
            continue;
        }
        unsigned current = code;
        size_t depth = 0;
        if (code > end) {
            // a code that refers to the entry being defined: the previous string and its first byte
            if (code != end + 1 || prev > end) {
                flush();
                return invalid(messageBuffer, "invalid lzw code");
            }
            // For "aaa" the codes are 97 and 257. When 257 arrives, end is 256, so the string is
            // that of 97 plus its own first byte: "aa".
            stack[depth++] = final;
            code = prev;
        }
        // Following the prefixes yields the string from its last byte to its first, hence the
        // stack, which is emptied in reverse below.
        while (code >= 256) {
            stack[depth++] = suffix[code];
            code = prefix[code];
        }
        stack[depth++] = static_cast<unsigned char>(code);
        final = static_cast<unsigned char>(code);
        // The new entry is the previous string plus the first byte of the current one.
        if (end < mask) {
            ++end;
            prefix[end] = static_cast<uint16_t>(prev);
            suffix[end] = final;
        }
        prev = current;
        while (depth > 0) {
            if (outLength == lzwOutputChunk && !flush())
                return incompleteResult(in, out, messageBuffer);
            output[outLength++] = stack[--depth];
        }
    }
    // The loop ends the same way at the end of the input and on a read error, so the error is
    // checked here.
    if (!flush() || in.readErrno)
        return incompleteResult(in, out, messageBuffer);
    return StreamOk;
}

} // namespace

void setArchiveMessage(char* messageBuffer, const char* text)
{
    if (!messageBuffer)
        return;
    // The buffer must hold 255 bytes: longer texts are cut to 254 characters plus the terminator.
    size_t length = strlen(text);
    if (length > 254)
        length = 254;
    memcpy(messageBuffer, text, length);
    messageBuffer[length] = '\0';
}

// Both files stay open and belong to the caller. The input is read from its start, the output is
// written from its current position.
int unzip_nonwinfile(FILE* input, FILE* output, char* messageBuffer, time_t* modificationTime, int64_t maxOutputBytes)
{
    if (modificationTime)
        *modificationTime = 0;
    auto buffer = allocate<unsigned char>(inputChunk);
    if (!buffer) {
        setArchiveMessage(messageBuffer, "out of memory");
        return StreamNoMemory;
    }
    StreamInput in;
    in.file = input;
    in.buffer = buffer.get();
    StreamOutput out;
    out.file = output;
    out.maxBytes = maxOutputBytes;
    rewind(input);

    // An empty input is a success with no output.
    int first = in.byte();
    if (first < 0)
        return in.readErrno ? incompleteResult(in, out, messageBuffer) : StreamOk;
    if (first != 0x1F && first != 0x78)
        return invalid(messageBuffer, "incorrect header check");
    int second = in.byte();
    if (second < 0)
        return incompleteResult(in, out, messageBuffer);

    int result = StreamOk;
    if (first == 0x1F && second == 0x8B) {
        result = skipGzipHeader(in, out, messageBuffer, modificationTime);
        if (result == StreamOk)
            result = inflateRest(in, out, messageBuffer);
    } else if (first == 0x1F && second == 0x9D) {
        result = decodeLzw(in, out, messageBuffer);
    } else if (first == 0x78) {
        result = inflateRest(in, out, messageBuffer);
    } else {
        result = invalid(messageBuffer, "incorrect header check");
    }
    // Buffered data may fail to be written only now. An earlier failure keeps its own code and
    // message.
    if (fflush(output) != 0 && result == StreamOk) {
        setArchiveMessage(messageBuffer, strerror(errno));
        result = StreamIncomplete;
    }
    return result;
}
