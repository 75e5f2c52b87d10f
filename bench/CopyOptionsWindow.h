#pragma once

#include "../tests/ScriptedWindow.h"
#include "dialogs/settings/DlgWindowDataCopy.h"

// The main window of the clipboard benchmarks: answers the copy options with labels, the tab
// separator and metadata as asked.
class CopyOptionsWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        auto* copy = dynamic_cast<DlgWindowDataCopy*>(&dialog);
        if (!copy)
            return false;
        *copy->labels = true;
        *copy->metadata = metadata;
        return true;
    }

    bool metadata = true;
};
