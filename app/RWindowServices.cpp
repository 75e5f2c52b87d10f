/*
 * Bodies that do nothing: wait and abort calls have no effect, and updateProgressBar returns
 * false.
 */
#include "app/RWindowServices.h"

void RWindowServices::beginWaitIndication(bool) { }

void RWindowServices::showWaitText(const QString&, bool) { }

void RWindowServices::endWaitIndication(bool) { }

bool RWindowServices::updateProgressBar(double, RProgress::Task, int, bool)
{
    return false;
}

void RWindowServices::confirmAbortTask(RProgress::Task) { }
