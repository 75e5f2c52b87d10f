#pragma once

#include "datawindows/RDivaManager.h"

#include <QThread>

// A worker of RDivaManager::runDiva: grids one contiguous block of the window list in order. It
// touches no widget; a failed mesh generation is left in its slot of failedKinds for the caller.
class RDivaManager::RDivaRunThread : public QThread
{
public:
    RDivaRunThread(RDivaManager* manager, QList<RDataWindow*>* windows, int first, int count,
                   std::vector<QString>* failedKinds);
    // Waits until the thread has finished.
    ~RDivaRunThread() override;

protected:
    void run() override;

private:
    RDivaManager* manager;
    QList<RDataWindow*>* windows;
    int first;
    int count;
    std::vector<QString>* failedKinds;
};
