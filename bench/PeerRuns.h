#pragma once

// Runs of a benchmark beside a peer that does the same work another way, taken by turns on one core.

#include <benchmark/benchmark.h>

#include <sched.h>
#include <time.h>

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

// The processor time this thread has had, in the kernel as well; -1 where the system tells none.
inline double threadCpuSeconds()
{
    timespec t;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0)
        return -1;
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The processor time of the last run a side timed with a Stopwatch, -1 when it did not.
inline double& lastRunCpuSeconds()
{
    thread_local double seconds = -1;
    return seconds;
}

// Times a side's run both by the clock and by the processor time it had. On a loaded machine a run is taken off the
// processor now and then, and more often the longer it lasts, so the clock favours the shorter side; the processor
// time does not, but leaves out waiting for the disk.
class Stopwatch
{
public:
    Stopwatch() : cpuStart(threadCpuSeconds()), start(std::chrono::steady_clock::now()) { }
    // The clock's seconds; the processor seconds go to lastRunCpuSeconds.
    double stop() const
    {
        const double seconds = secondsSince(start);
        const double cpu = threadCpuSeconds();
        lastRunCpuSeconds() = cpuStart >= 0 && cpu >= 0 ? cpu - cpuStart : -1;
        return seconds;
    }

private:
    double cpuStart;
    std::chrono::steady_clock::time_point start;
};

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Runs ours and the peer by turns, once each per benchmark iteration, the peer first in every other iteration so
// that neither side always runs in the other's wake; each side gives the seconds its own run took, so that what a
// run prepares or removes is timed on neither side, and a negative number when it failed. Our time is the
// iteration's. Sets the counters quelara_ms and <peerName>_ms (medians over the iterations), their ratio, and
// turn_ratio, the median of the ratios of the two runs of each iteration: a load that changes between iterations
// moves both runs of one iteration alike, so turn_ratio scatters less from run to run of the benchmark. When both
// sides time themselves with a Stopwatch, the same for their processor times: quelara_cpu_ms, <peerName>_cpu_ms,
// cpu_ratio (of the medians) and cpu_turn_ratio. False, with the benchmark skipped, when a side failed.
template<typename Ours, typename Peer>
bool alternateTimed(benchmark::State& state, const char* peerName, Ours ours, Peer peer)
{
    std::vector<double> ourSeconds;
    std::vector<double> peerSeconds;
    std::vector<double> turnRatios;
    std::vector<double> ourCpu, peerCpu, cpuTurnRatios;
    bool peerFirst = false;
    const auto run = [](auto& side, double& cpu) {
        lastRunCpuSeconds() = -1;
        const double seconds = side();
        cpu = lastRunCpuSeconds();
        return seconds;
    };
    for (auto _ : state) {
        double ourCpuTime = -1, peerCpuTime = -1;
        double peerTime = peerFirst ? run(peer, peerCpuTime) : 0.0;
        const double ourTime = run(ours, ourCpuTime);
        if (ourTime < 0) {
            state.SkipWithError("the Quelara side failed");
            return false;
        }
        state.SetIterationTime(ourTime);
        if (!peerFirst)
            peerTime = run(peer, peerCpuTime);
        if (peerTime < 0) {
            state.SkipWithError("the peer failed");
            return false;
        }
        ourSeconds.push_back(ourTime);
        peerSeconds.push_back(peerTime);
        if (peerTime > 0)
            turnRatios.push_back(ourTime / peerTime);
        if (ourCpuTime >= 0 && peerCpuTime > 0) {
            ourCpu.push_back(ourCpuTime);
            peerCpu.push_back(peerCpuTime);
            cpuTurnRatios.push_back(ourCpuTime / peerCpuTime);
        }
        peerFirst = !peerFirst;
    }
    state.counters["quelara_ms"] = 1e3 * median(ourSeconds);
    state.counters[std::string(peerName) + "_ms"] = 1e3 * median(peerSeconds);
    state.counters["ratio"] = median(ourSeconds) / median(peerSeconds);
    state.counters["turn_ratio"] = median(turnRatios);
    if (!ourCpu.empty() && ourCpu.size() == ourSeconds.size()) {
        state.counters["quelara_cpu_ms"] = 1e3 * median(ourCpu);
        state.counters[std::string(peerName) + "_cpu_ms"] = 1e3 * median(peerCpu);
        state.counters["cpu_ratio"] = median(ourCpu) / median(peerCpu);
        state.counters["cpu_turn_ratio"] = median(cpuTurnRatios);
    }
    return true;
}

} // namespace benchpeer
