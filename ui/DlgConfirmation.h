#pragma once

#include "ui/RScriptedDialog.h"

#include <QString>

// Yes, Yes to All, No and No to All; the answer 1, 2, 0 or 3, and -1 when the dialog was closed.
class DlgConfirmation : public RScriptedDialog
{
public:
    enum Answer { Closed = -1, No = 0, Yes = 1, YesToAll = 2, NoToAll = 3 };

    DlgConfirmation(RDerivedVarServices* parent, const QString& title, const QString& text, int* answer)
        : RScriptedDialog(parent), title(title), text(text), answer(answer)
    {
        if (answer)
            *answer = Closed;
    }
    QString dialogName() const override { return QStringLiteral("DlgConfirmation"); }

    QString title;
    QString text;
    // Set by the window when it accepts; stays Closed otherwise.
    int* answer;
};
