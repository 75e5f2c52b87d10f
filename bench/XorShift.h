#pragma once

#include <cstdint>

namespace benchpeer {

// The benchmarks' reproducible uniform numbers in [0, 1): Marsaglia's xorshift with a fixed seed, so
// every run and its peer see the same data.
class XorShift
{
public:
    double operator()()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return double(state >> 11) / double(1ull << 53);
    }

private:
    std::uint64_t state = 88172645463325252ull;
};

} // namespace benchpeer
