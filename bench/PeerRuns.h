#pragma once

// Runs of a benchmark beside a peer that does the same work another way, taken by turns on one core.

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace benchpeer {

// Keeps this process, and the children it starts, on the core it runs on now: both sides get one core.
inline void stayOnOneCore()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Runs ours and the peer by turns, once each per benchmark iteration; each side gives the seconds its own run
// took, so that what a run prepares or removes is timed on neither side, and a negative number when it failed.
// Our time is the iteration's. Sets the counters quelara_ms and <peerName>_ms (medians over the iterations) and
// their ratio. False, with the benchmark skipped, when a side failed.
template<typename Ours, typename Peer>
bool alternateTimed(benchmark::State& state, const char* peerName, Ours ours, Peer peer)
{
    std::vector<double> ourSeconds;
    std::vector<double> peerSeconds;
    for (auto _ : state) {
        ourSeconds.push_back(ours());
        if (ourSeconds.back() < 0) {
            state.SkipWithError("the Quelara side failed");
            return false;
        }
        state.SetIterationTime(ourSeconds.back());
        peerSeconds.push_back(peer());
        if (peerSeconds.back() < 0) {
            state.SkipWithError("the peer failed");
            return false;
        }
    }
    state.counters["quelara_ms"] = 1e3 * median(ourSeconds);
    state.counters[std::string(peerName) + "_ms"] = 1e3 * median(peerSeconds);
    state.counters["ratio"] = median(ourSeconds) / median(peerSeconds);
    return true;
}

} // namespace benchpeer
