#pragma once

#include <QString>

class RWindowServices;

// Scoped busy indication: the message followed by "  Please wait ..." stays in the window's
// status bar, with the wait cursor, until the object is destroyed. A null window shows nothing.
class RWaitMessage
{
public:
    RWaitMessage(RWindowServices* window, const QString& message, bool paneMode);
    ~RWaitMessage();
    RWaitMessage(const RWaitMessage&) = delete;
    RWaitMessage& operator=(const RWaitMessage&) = delete;

    void setMessage(const QString& message);

    static QString waitText(const QString& message) { return message + QStringLiteral("  Please wait ..."); }

private:
    RWindowServices* window;
    bool paneMode;
};
