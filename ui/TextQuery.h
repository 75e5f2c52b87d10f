#pragma once

#include "ui/RDialog.h"

#include <QString>

class QLineEdit;

// The least text question: a label, a line of text, OK and Cancel; answered through the installed
// window like every dialog of the program.
class TextQuery : public RDialog
{
public:
    TextQuery(const QString& title, const QString& label, const QString& text);
    QString dialogName() const override { return QStringLiteral("TextQuery"); }
    QString text() const;
    // One of RMainWindowServices::EchoMode; a password is not shown.
    void setEchoMode(int echoMode);

    QLineEdit* edit = nullptr;
};
