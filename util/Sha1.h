#pragma once

#include <cstddef>

// SHA-1 digests of short texts, asked for once per appended station (a collection header holds the digest
// of its next accession number). Where the processor has SHA instructions they are used.
namespace sha1 {
constexpr size_t digestSize = 20;

void digest(const void* data, size_t size, unsigned char out[digestSize]);

// Turns the SHA instructions off, or on again where the processor has them; the tests run both ways.
void useProcessorInstructions(bool on);
} // namespace sha1
