#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>

// Decoding of one compressed stream: a gzip member, a Unix compress (LZW) file or a
// bare zlib stream, recognised by its first two bytes.

// Results of unzip_nonwinfile(); the message buffer gets the matching text.
enum StreamResult {
    StreamOk = 0,
    StreamNoEngine = -102, // "not recognized as a valid compressed file"
    StreamLimitReached = -108, // the output would pass the caller's byte cap
    StreamZlibError = 152, // "ZLIB error"
    StreamIncomplete = 251, // "unexpected end of file", or the system's text of a failed read or write
    StreamNoMemory = 252, // "out of memory"
    StreamInvalid = 253 // a header text or the inflate engine's own text
};

// Decodes the stream of input (read from its start) into output. messageBuffer (at least
// 256 bytes, may be null) gets the failure text; modificationTime (may be null) gets the
// time of a gzip header, else 0. maxOutputBytes below 0 means no cap. Only the first
// stream is decoded; trailers are not verified.
int unzip_nonwinfile(FILE* input, FILE* output, char* messageBuffer, time_t* modificationTime,
                     int64_t maxOutputBytes = -1);

// Copies at most 254 characters of text and a NUL into a caller's message buffer (may be null).
void setArchiveMessage(char* messageBuffer, const char* text);
