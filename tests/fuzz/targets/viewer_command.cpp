// The text viewer command of the program settings, split into the program and its arguments.
#include "FuzzTarget.h"

#include "app/RMainWindow.h"

QUELARA_FUZZ_TARGET(viewer_command)
{
    const QString command = QString::fromUtf8(input);
    const QStringList parts = RMainWindow::splitViewerCommand(command);
    int length = 0;
    for (const QString& part : parts) {
        // No part is empty, and only blanks and the backslashes before them are dropped.
        if (part.isEmpty())
            __builtin_trap();
        length += part.size();
    }
    if (length > command.size())
        __builtin_trap();
}
