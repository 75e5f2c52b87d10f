#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>
#include <QStringList>

// The variable of one axis of a data window, chosen from a list, and whether the axis runs
// reversed. On entry *row holds the current choice (-1 for none) and *reversed the axis's flag;
// the answer leaves the chosen row and flag there. A rejected run, or an answer without a row of
// the list, leaves both as they came in.
class DlgSelectAxisVar : public RScriptedDialog
{
public:
    DlgSelectAxisVar(RMainWindowServices* parent, const QString& title, const QStringList& labels, int* row,
                     bool* reversed)
        : RScriptedDialog(parent), title(title), labels(labels), row(row), reversed(reversed)
    {
    }
    QString dialogName() const override { return QStringLiteral("DlgSelectAxisVar"); }
    // 1 when accepted with a row of the list.
    int exec()
    {
        const int rowIn = row ? *row : -1;
        const bool reversedIn = reversed && *reversed;
        const bool accepted = row && reversed && RScriptedDialog::exec() != 0 && *row >= 0 && *row < labels.size();
        if (accepted)
            return 1;
        if (row)
            *row = rowIn;
        if (reversed)
            *reversed = reversedIn;
        return 0;
    }

    QString title;
    QStringList labels;
    int* row;
    bool* reversed;
};
