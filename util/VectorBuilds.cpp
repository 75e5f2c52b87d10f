#include "util/VectorBuilds.h"

#include <atomic>

namespace {
bool processorHasAvx2()
{
#ifdef QUELARA_AVX2_BUILD
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<bool>& avx2InUse()
{
    static std::atomic<bool> inUse {processorHasAvx2()};
    return inUse;
}
} // namespace

namespace vectorBuilds {
bool avx2()
{
    return avx2InUse().load(std::memory_order_relaxed);
}

void useAvx2(bool on)
{
    avx2InUse() = on && processorHasAvx2();
}
} // namespace vectorBuilds
