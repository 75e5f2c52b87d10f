#include "datawindows/REstimatorThread.h"

#include "datawindows/RField.h"

#include <atomic>

#if defined(__SANITIZE_THREAD__)
#define QUELARA_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUELARA_THREAD_SANITIZER 1
#endif
#endif
#ifdef QUELARA_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace {

std::atomic<int> workers {0};

// Holds the stop mutex. The thread library is not built for the race checker, which therefore cannot
// see its locks; the lock is announced to it, so that it also sees the worker's rows ordered before
// whatever the caller reads once the worker has been deleted.
class StopLock
{
public:
    explicit StopLock(QMutex& mutex) : mutex(mutex)
    {
        mutex.lock();
#ifdef QUELARA_THREAD_SANITIZER
        __tsan_acquire(&mutex);
#endif
    }
    ~StopLock()
    {
#ifdef QUELARA_THREAD_SANITIZER
        __tsan_release(&mutex);
#endif
        mutex.unlock();
    }
    StopLock(const StopLock&) = delete;
    StopLock& operator=(const StopLock&) = delete;

private:
    QMutex& mutex;
};

} // namespace

REstimatorThread::REstimatorThread(QObject* parent, RField* field, int firstRow, int rowStep, double sxFactor,
                                   double syFactor)
    : QThread(parent), field(field), firstRow(firstRow), rowStep(rowStep > 0 ? rowStep : 1),
      rowCount(field ? field->ny : 0), sxFactor(sxFactor), syFactor(syFactor)
{
    ++workers;
}

REstimatorThread::~REstimatorThread()
{
    wait();
    const StopLock lock(mutex);
    --workers;
}

void REstimatorThread::stop()
{
    const StopLock lock(mutex);
    stopRequested = true;
}

int REstimatorThread::liveCount()
{
    return workers.load();
}

void REstimatorThread::run()
{
    // Nothing of this object is read once the last row has been announced done.
    RField* const target = field;
    const int count = rowCount, step = rowStep;
    const double sx = sxFactor, sy = syFactor;
    const auto stopped = [this] {
        const StopLock lock(mutex);
        return stopRequested;
    };
    for (int row = firstRow; row < count; row += step) {
        if (!target->takeRow(row))
            continue;
        target->estimateFieldByLine(row, sx, sy);
        if (stopped())
            return;
    }
    target->estimateRemainingRows(sx, sy, stopped);
    // The lock taken once more after the last look at the field's row flags, for the race checker's sake.
    stopped();
}
