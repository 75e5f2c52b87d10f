#pragma once

#include "util/RProgress.h"

#include <QString>

// What code below the shell needs of the main window: the busy indication and the progress
// callback. The main window overrides these; this base does nothing, so that downloads and
// long operations also run without a window (batch runs, tests).
class RWindowServices
{
public:
    virtual ~RWindowServices() = default;

    // Busy indication: in pane mode the text goes to the first status pane (its old text comes
    // back at the end), else it is the status bar's message with the panes hidden meanwhile.
    virtual void beginWaitIndication(bool paneMode);
    // The text carries its wait suffix already.
    virtual void showWaitText(const QString& text, bool paneMode);
    // Undoes beginWaitIndication and restores the arrow cursor.
    virtual void endWaitIndication(bool paneMode);

    // The callback bound into RProgress; true asks the running operation to abort.
    virtual bool updateProgressBar(double percentage, RProgress::Task task, int level, bool confirm);
    // May ask the user and change the progress reporter's abort request.
    virtual void confirmAbortTask(RProgress::Task task);

    // The callback for an RProgress reporting to this window.
    RProgress::Callback progressCallback() { return RProgress::Callback(this, &RWindowServices::updateProgressBar); }
};

// Scoped busy indication: the message followed by "  Please wait ..." stays in the window's
// status bar, with the wait cursor, until the object is destroyed. A null window shows nothing.
class RBusyIndication
{
public:
    RBusyIndication(RWindowServices* window, const QString& message, bool paneMode);
    ~RBusyIndication();
    RBusyIndication(const RBusyIndication&) = delete;
    RBusyIndication& operator=(const RBusyIndication&) = delete;

    void setMessage(const QString& message);
    // The window went first: nothing is ended on it.
    void forgetWindow() { window = nullptr; }

    static QString waitText(const QString& message) { return message + QStringLiteral("  Please wait ..."); }

private:
    RWindowServices* window;
    bool paneMode;
};
