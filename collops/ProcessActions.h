#pragma once

// Answers of the per-group and per-value questions of the duplicate and outlier processing,
// filled in by the caller's callbacks.
namespace QEL {

enum ProcessDupsAction {
    DupsNothing = 0,
    // Keep the station numbered in the answer (from 1 in the group) and delete the others.
    DupsKeepOne = 1,
    DupsMerge = 2
};

enum ProcessOutlsAction { OutlsNothing = 0, OutlsAssignFlag = 1, OutlsDelete = 2 };

enum ProcessActionApplyTo {
    ApplyCancel = 0,
    ApplyLeave = 1,
    ApplyThis = 2,
    // This and all remaining ones, without asking again.
    ApplyAll = 3
};

} // namespace QEL
