#pragma once

#include "ui/RDialog.h"

class QELCollection;
class QLineEdit;

// One line of text for the collection log, as a user comment.
class DlgLogComment : public RDialog
{
    Q_OBJECT
public:
    explicit DlgLogComment(QWidget* parent);
    QString dialogName() const override { return QStringLiteral("DlgLogComment"); }
    // Runs the dialog modally: the entered text when accepted, else an empty text.
    QString extendedExec();

private:
    QLineEdit* lineEdit = nullptr;
};

// The "Add Log File Comment" command: asks for a comment and appends a non-empty one to the open
// collection's log as "USERCOMMENT". Nothing happens without an open collection; a failed write is
// reported to nobody.
void addLogFileComment(QELCollection* collection);
