#pragma once

#include "ui/RDialog.h"

#include <QString>

class QPlainTextEdit;
class QPushButton;

// Typing of an expression in infix notation. OK is enabled exactly while the text holds more than
// white space and translates completely; OK then gives the caller the postfix translation, Cancel
// leaves the caller's text as it was. The entry starts empty.
class DlgInfixExpression : public RDialog
{
    Q_OBJECT

public:
    DlgInfixExpression(QWidget* parent, QString* postfix);
    QString dialogName() const override { return QStringLiteral("DlgInfixExpression"); }

public slots:
    void accept() override;
    void onExprChanged();

private:
    struct Form
    {
        QPlainTextEdit* exprEdit = nullptr;
        QPushButton* okButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };
    Form form;
    QString* postfix;
};
