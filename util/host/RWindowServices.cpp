/*
 * Gives the window hooks empty bodies and drives them from a scoped object, whose constructor
 * begins the wait indication and shows the text and whose destructor ends it.
 */
#include "util/host/RWindowServices.h"

void RWindowServices::beginWaitIndication(bool) { }

void RWindowServices::showWaitText(const QString&, bool) { }

void RWindowServices::endWaitIndication(bool) { }

bool RWindowServices::updateProgressBar(double, RProgress::Task, int, bool)
{
    return false;
}

void RWindowServices::confirmAbortTask(RProgress::Task) { }

RBusyIndication::RBusyIndication(RWindowServices* window, const QString& message, bool paneMode)
    : window(window), paneMode(paneMode)
{
    // Begun before the text is set, so that showWaitText meets an indication already under way.
    if (window)
        window->beginWaitIndication(paneMode);
    setMessage(message);
}

RBusyIndication::~RBusyIndication()
{
    if (window)
        window->endWaitIndication(paneMode);
}

void RBusyIndication::setMessage(const QString& message)
{
    if (window)
        window->showWaitText(waitText(message), paneMode);
}
