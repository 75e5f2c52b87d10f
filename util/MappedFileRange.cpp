#include "util/MappedFileRange.h"

#include <atomic>
#include <mutex>

#include <csignal>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Views mapped at once in the whole program; a view finds no free place only when this many are in use, and
// its bytes are then read instead.
constexpr int slotCount = 64;

// A mapped range as the bus-error handler sees it: begin is set last and cleared first, so that a place the
// handler finds in use always has its end.
struct Slot
{
    std::atomic<uintptr_t> begin {0};
    std::atomic<uintptr_t> end {0};
    std::atomic<bool> lost {false};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free, "the handler reads the slots without locks");

Slot slots[slotCount];
struct sigaction previousAction;
bool handlerInstalled = false;

// A bus error inside a view means its file was cut short under it: the whole view then reads as zeros and is
// marked lost, and the access that failed is made again on them. Any other bus error is handed on.
void onBusError(int signal, siginfo_t* info, void* context)
{
    const uintptr_t at = reinterpret_cast<uintptr_t>(info ? info->si_addr : nullptr);
    for (Slot& slot : slots) {
        const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        if (begin == 0 || at < begin || at >= slot.end.load(std::memory_order_acquire))
            continue;
        const size_t length = slot.end.load(std::memory_order_acquire) - begin;
        void* zeros
            = ::mmap(reinterpret_cast<void*>(begin), length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros != MAP_FAILED) {
            slot.lost.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
        return;
    }
    // One sent by another program is ignored when it was before; a fault never is.
    if (previousAction.sa_handler == SIG_IGN && info && info->si_code <= 0)
        return;
    // As without the handler: the signal comes again, now with its default action, as this one returns.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    ::raise(SIGBUS);
}

bool installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        handlerInstalled = ::sigaction(SIGBUS, &action, &previousAction) == 0;
    });
    return handlerInstalled;
}

int takeSlot(uintptr_t begin, uintptr_t end)
{
    for (int i = 0; i < slotCount; ++i) {
        uintptr_t free = 0;
        Slot& slot = slots[i];
        // Claimed through its end, so that begin still reads 0 to the handler until the place is whole.
        if (!slot.end.compare_exchange_strong(free, end, std::memory_order_acq_rel))
            continue;
        slot.lost.store(false, std::memory_order_relaxed);
        slot.begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

void giveSlot(int i)
{
    slots[i].begin.store(0, std::memory_order_release);
    slots[i].end.store(0, std::memory_order_release);
}
} // namespace

MappedFileRange::~MappedFileRange()
{
    unmap();
}

bool MappedFileRange::map(int fd, int64_t offset, size_t n)
{
    unmap();
    struct stat info;
    if (fd < 0 || offset < 0 || n == 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<uint64_t>(offset) > static_cast<uint64_t>(info.st_size)
        || n > static_cast<uint64_t>(info.st_size - offset) || !installHandler())
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return false;
    const int64_t from = offset / page * page;
    const size_t length = n + static_cast<size_t>(offset - from);
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, from);
    if (p == MAP_FAILED)
        return false;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(p);
    const int place = takeSlot(begin, begin + length);
    if (place < 0) {
        ::munmap(p, length);
        return false;
    }
    mapping = static_cast<char*>(p);
    mappedBytes = length;
    start = mapping + (offset - from);
    bytes = n;
    slot = place;
    return true;
}

void MappedFileRange::unmap()
{
    if (!mapping)
        return;
    giveSlot(slot);
    ::munmap(mapping, mappedBytes);
    mapping = nullptr;
    mappedBytes = 0;
    start = nullptr;
    bytes = 0;
    slot = -1;
}

bool MappedFileRange::lost() const
{
    return slot >= 0 && slots[slot].lost.load(std::memory_order_acquire);
}
