#pragma once

#include <cstdint>

// The additive-feedback sequence of the C library's rand() (values 0..2147483647), private to its
// owner so that drawing numbers never reseeds or advances the process-wide generator.
class RandomSequence
{
public:
    explicit RandomSequence(uint32_t seed = 1);
    void seed(uint32_t seed);
    int next();

private:
    int32_t r[34];
    int pos = 0;
};
