#include "util/RandomSequence.h"

RandomSequence::RandomSequence(uint32_t seed)
{
    this->seed(seed);
}

void RandomSequence::seed(uint32_t s)
{
    if (s == 0)
        s = 1;
    int32_t v = static_cast<int32_t>(s);
    int32_t state[34];
    state[0] = v;
    for (int i = 1; i < 31; ++i) {
        // 16807 * v mod (2^31 - 1) without overflow (Schrage).
        const int32_t hi = v / 127773;
        const int32_t lo = v % 127773;
        v = 16807 * lo - 2836 * hi;
        if (v < 0)
            v += 2147483647;
        state[i] = v;
    }
    for (int i = 31; i < 34; ++i)
        state[i] = state[i - 31];
    for (int i = 0; i < 34; ++i)
        r[i] = state[i];
    pos = 0;
    // The first 310 values of the feedback are discarded.
    for (int i = 0; i < 310; ++i)
        next();
}

int RandomSequence::next()
{
    // r holds the last 34 values in a ring; the new one is r[-31] + r[-3] modulo 2^32.
    const int i31 = (pos + 34 - 31) % 34;
    const int i3 = (pos + 34 - 3) % 34;
    const uint32_t value = static_cast<uint32_t>(r[i31]) + static_cast<uint32_t>(r[i3]);
    r[pos] = static_cast<int32_t>(value);
    pos = (pos + 1) % 34;
    return static_cast<int>(value >> 1);
}
