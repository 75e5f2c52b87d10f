/*
 * Pairs beginWaitIndication in the constructor with endWaitIndication in the destructor, with the
 * same paneMode, so the indication lasts as long as the object.
 */
#include "app/RWaitMessage.h"

#include "app/RWindowServices.h"

RWaitMessage::RWaitMessage(RWindowServices* window, const QString& message, bool paneMode)
    : window(window), paneMode(paneMode)
{
    if (window)
        window->beginWaitIndication(paneMode);
    setMessage(message);
}

RWaitMessage::~RWaitMessage()
{
    if (window)
        window->endWaitIndication(paneMode);
}

void RWaitMessage::setMessage(const QString& message)
{
    if (window)
        window->showWaitText(waitText(message), paneMode);
}
