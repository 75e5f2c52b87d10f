#pragma once

#include <QMutex>
#include <QThread>

class RField;

// A worker of weighted-average gridding: estimates the grid rows firstRow, firstRow + rowStep, ...
// of a field whose points, tiles and weight table stay unchanged while it runs, then the rows that no
// other thread has taken yet, writing only the rows it took. A stop request is seen between rows.
// Deleting the worker waits until it has finished.
class REstimatorThread : public QThread
{
    Q_OBJECT

public:
    REstimatorThread(QObject* parent, RField* field, int firstRow, int rowStep, double sxFactor, double syFactor);
    ~REstimatorThread() override;

    void stop();
    // Workers that exist at this moment, in the whole program.
    static int liveCount();

protected:
    void run() override;

private:
    QMutex mutex;
    bool stopRequested = false;
    RField* field;
    int firstRow;
    int rowStep;
    int rowCount;
    double sxFactor;
    double syFactor;
};
