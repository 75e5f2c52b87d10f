#pragma once

#include "ui/RDialog.h"
#include "util/host/RMainWindowServices.h"

#include <QString>

class QPushButton;
class QTextEdit;

// Yes, Yes to All, No and No to All for one of a series of items: the answer 1, 2, 0 or 3 in the
// caller's variable, -1 when the dialog was closed. No button is default: Return presses none.
class DlgConfirmation : public RDialog
{
    Q_OBJECT

public:
    enum Answer {
        Closed = RMainWindowServices::ConfirmClosed,
        No = RMainWindowServices::ConfirmNo,
        Yes = RMainWindowServices::ConfirmYes,
        YesToAll = RMainWindowServices::ConfirmYesToAll,
        NoToAll = RMainWindowServices::ConfirmNoToAll
    };

    // The answer variable belongs to the caller and outlives the dialog.
    DlgConfirmation(QWidget* parent, const QString& title, const QString& text, int* answer);
    QString dialogName() const override { return QStringLiteral("DlgConfirmation"); }

public slots:
    void processYes();
    void processYesToAll();
    void processNo();
    void processNoToAll();
    void reject() override;

private:
    void answerWith(int value);

    int* answer;
    QTextEdit* textEdit1;
    QPushButton* pbYes;
    QPushButton* pbYesToAll;
    QPushButton* pbNo;
    QPushButton* pbNoToAll;
};
