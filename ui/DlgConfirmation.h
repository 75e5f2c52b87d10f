#pragma once

#include "ui/RScriptedDialog.h"
#include "util/host/RMainWindowServices.h"

#include <QString>

// Yes, Yes to All, No and No to All; the answer 1, 2, 0 or 3, and -1 when the dialog was closed.
class DlgConfirmation : public RScriptedDialog
{
public:
    enum Answer {
        Closed = RMainWindowServices::ConfirmClosed,
        No = RMainWindowServices::ConfirmNo,
        Yes = RMainWindowServices::ConfirmYes,
        YesToAll = RMainWindowServices::ConfirmYesToAll,
        NoToAll = RMainWindowServices::ConfirmNoToAll
    };

    DlgConfirmation(RMainWindowServices* parent, const QString& title, const QString& text, int* answer)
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
