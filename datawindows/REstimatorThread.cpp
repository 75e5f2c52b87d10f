#include "datawindows/REstimatorThread.h"

#include "datawindows/RField.h"

#include <QMutexLocker>

#include <atomic>

namespace {

std::atomic<int> workers {0};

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
    // Taking the lock once more orders the last rows before whatever the caller reads next, also
    // for race checkers that cannot see into the thread library's own synchronisation.
    QMutexLocker lock(&mutex);
    --workers;
}

void REstimatorThread::stop()
{
    QMutexLocker lock(&mutex);
    stopRequested = true;
}

int REstimatorThread::liveCount()
{
    return workers.load();
}

void REstimatorThread::run()
{
    for (int row = firstRow; row < rowCount; row += rowStep) {
        field->estimateFieldByLine(row, sxFactor, syFactor);
        QMutexLocker lock(&mutex);
        if (stopRequested)
            break;
    }
}
