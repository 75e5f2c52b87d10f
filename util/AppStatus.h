#pragma once

#include <QFlags>
#include <QObject>

// The one application status of the running program. The program always holds exactly one
// value; the flag form lets callers test several states with one mask. GUI thread only.
class AppStatus : public QObject
{
    Q_OBJECT

public:
    enum StatusID : quint32 {
        NoCollection = 1,
        Ready = 2,
        Zooming = 4,
        LayoutMode = 8,
        Working = 16,
        Inspecting = 32,
        MovingCanvas = 64,
        MovingGObject = 128,
        PickingPoints = 256,
        Printing = 512
    };
    Q_DECLARE_FLAGS(ID, StatusID)
    Q_FLAG(ID)

    // Created on first use with NoCollection; lives until the process ends.
    static AppStatus* instance();

    // Stores the status; emits statusChanged when it differs from the current one.
    AppStatus& operator=(ID status);
    // The same as the assignment; returns the previous status so that a tool can restore it.
    ID setAppStatus(ID status);

    bool operator==(ID status) const { return current == status; }
    bool operator!=(ID status) const { return current != status; }
    // Non-zero when any of the mask's flags is set.
    ID operator&(ID mask) const { return current & mask; }
    operator ID() const { return current; }

signals:
    // Once per change, after the new value is stored.
    void statusChanged(AppStatus::ID status);

private:
    AppStatus();

    ID current = NoCollection;
    static AppStatus* pInst;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppStatus::ID)
