/*
 * Runs one block of windows through the manager's gridBlock; manager, list and failure slots are
 * borrowed, so they must outlive the thread, whose destructor waits.
 */
#include "datawindows/RDivaRunThread.h"

RDivaManager::RDivaRunThread::RDivaRunThread(RDivaManager* manager, QList<RDataWindow*>* windows, int first,
                                             int count, std::vector<QString>* failedKinds)
    : manager(manager), windows(windows), first(first), count(count), failedKinds(failedKinds)
{
}

RDivaManager::RDivaRunThread::~RDivaRunThread()
{
    wait();
}

void RDivaManager::RDivaRunThread::run()
{
    manager->gridBlock(windows, first, count, *failedKinds);
}
