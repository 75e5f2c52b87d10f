#pragma once

#include "util/host/RWindowServices.h"

// The main window's busy indication: the message followed by "  Please wait ..." in its status
// bar, with the wait cursor, until the object is destroyed. A null window shows nothing.
class RWaitMessage : public RBusyIndication
{
public:
    using RBusyIndication::RBusyIndication;
};
